#include "frame/host_reports.h"

#include <mutex>

namespace tovrik {
namespace {

std::mutex report_lock;

// The host's record of the note: actflg is cleared when the note is turned
// off. Inside a user-defined opcode the block's instance is the opcode's
// own, which the host turns off with the note that called it.
bool instance_active(const OPDS *block) { return block->insdshead->actflg != 0; }

// Ends the note's control period at this block. The host's performance
// loop for a note runs from its pds field along each opcode's nxtp; a
// turned-off note's loop goes on to the next opcode all the same, so pds
// is set to the note's last opcode, as the host's own turnoff opcode does.
void end_period_at(OPDS *block) {
  OPDS *last = block;
  while (last->nxtp)
    last = last->nxtp;
  block->insdshead->pds = last;
}

} // namespace

bool note_is_off(const OPDS *block) { return !instance_active(block); }

int report_init_error(CSOUND *host, const char *message) {
  return host->InitError(host, "%s\n", host->LocalizeString(message));
}

int report_perf_error(CSOUND *host, OPDS *block, const char *message) {
  std::lock_guard<std::mutex> hold(report_lock);
  if (!instance_active(block))
    return OK;
  int result =
      host->PerfError(host, block, "%s\n", host->LocalizeString(message));
  end_period_at(block);
  return result;
}

} // namespace tovrik
