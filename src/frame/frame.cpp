#include "frame/frame.h"

namespace tovrik {
namespace {

std::mutex report_lock;

} // namespace

// Inside a user-defined opcode the block's instance is the opcode's own,
// which the host turns off with the note that called it.
bool note_is_off(const OPDS *block) { return !block->insdshead->actflg; }

int report_init_error(CSOUND *host, const char *message) {
  return host->InitError(host, "%s\n", host->LocalizeString(message));
}

int report_perf_error(CSOUND *host, OPDS *block, const char *message) {
  std::lock_guard<std::mutex> hold(report_lock);
  if (note_is_off(block))
    return OK;
  int result =
      host->PerfError(host, block, "%s\n", host->LocalizeString(message));
  OPDS *last = block;
  while (last->nxtp)
    last = last->nxtp;
  block->insdshead->pds = last;
  return result;
}

} // namespace tovrik
