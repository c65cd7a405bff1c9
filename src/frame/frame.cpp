#include "frame/frame.h"

namespace tovrik {

int report_init_error(CSOUND *host, const char *message) {
  std::string text(message);
  return host->InitError(host, "%s\n", host->LocalizeString(text.c_str()));
}

int report_perf_error(CSOUND *host, OPDS *block, const char *message) {
  std::string text(message);
  return host->PerfError(host, block, "%s\n",
                         host->LocalizeString(text.c_str()));
}

} // namespace tovrik
