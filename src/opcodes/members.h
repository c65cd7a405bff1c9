// Reading one member by key or position, as a new document, a text or a
// number.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_members(csnd::Csound *cs);

} // namespace tovrik
