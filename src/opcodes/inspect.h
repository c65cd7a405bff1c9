// Type, size and keys of a document.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(TypeCode, 1, 1)
TOVRIK_PENDING_OPCODE(TypeName, 1, 1)
TOVRIK_PENDING_OPCODE(Keys, 1, 1)
TOVRIK_PENDING_OPCODE(KeysK, 1, 1)
TOVRIK_PENDING_OPCODE(Size, 1, 1)
TOVRIK_PENDING_OPCODE(SizeK, 1, 1)

} // namespace tovrik
