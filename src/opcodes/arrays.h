// Taking a JSON array apart into a host array.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_arrays(csnd::Csound *cs);

} // namespace tovrik
