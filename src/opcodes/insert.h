// Setting object members by key. An existing key has its value replaced.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_insert(csnd::Csound *cs);

} // namespace tovrik
