// Type, size and keys of a document.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_inspect(csnd::Csound *cs);

} // namespace tovrik
