// Making, parsing, loading, serialising, saving, merging and destroying
// whole documents.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_documents(csnd::Csound *cs);
// jsonloadsk.
void register_control_parse(csnd::Csound *cs);

} // namespace tovrik
