// JSONPath query and replace.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_path(csnd::Csound *cs);
// jsonpathk.
void register_control_query(csnd::Csound *cs);

} // namespace tovrik
