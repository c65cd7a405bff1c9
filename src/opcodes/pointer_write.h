// Adding, removing and replacing by JSON Pointer: input 1 the document,
// input 2 the pointer, input 3 the value.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_pointer_write(csnd::Csound *cs);

} // namespace tovrik
