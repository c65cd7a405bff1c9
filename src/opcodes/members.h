// Reading one member by key or position.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(DocumentByKey, 1, 2)
TOVRIK_PENDING_OPCODE(DocumentByIndex, 1, 2)
TOVRIK_PENDING_OPCODE(TextByKey, 1, 2)
TOVRIK_PENDING_OPCODE(NumberByKey, 1, 2)
TOVRIK_PENDING_OPCODE(TextByIndex, 1, 2)
TOVRIK_PENDING_OPCODE(NumberByIndex, 1, 2)
TOVRIK_PENDING_OPCODE(TextByKeyK, 1, 2)
TOVRIK_PENDING_OPCODE(NumberByKeyK, 1, 2)
TOVRIK_PENDING_OPCODE(TextByIndexK, 1, 2)
TOVRIK_PENDING_OPCODE(NumberByIndexK, 1, 2)

} // namespace tovrik
