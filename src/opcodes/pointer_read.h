// Reading by JSON Pointer.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(PointerDocument, 1, 2)
TOVRIK_PENDING_OPCODE(PointerHandles, 1, 2)
TOVRIK_PENDING_OPCODE(PointerTexts, 1, 2)
TOVRIK_PENDING_OPCODE(PointerTextsK, 1, 2)
TOVRIK_PENDING_OPCODE(PointerText, 1, 2)
TOVRIK_PENDING_OPCODE(PointerTextK, 1, 2)
TOVRIK_PENDING_OPCODE(PointerNumber, 1, 2)
TOVRIK_PENDING_OPCODE(PointerNumberK, 1, 2)
TOVRIK_PENDING_OPCODE(PointerNumbers, 1, 2)
TOVRIK_PENDING_OPCODE(PointerNumbersK, 1, 2)
TOVRIK_PENDING_OPCODE(PointerHas, 1, 2)
TOVRIK_PENDING_OPCODE(PointerHasK, 1, 2)

} // namespace tovrik
