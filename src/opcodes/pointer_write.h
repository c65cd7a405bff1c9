// Adding, removing and replacing by JSON Pointer.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(PointerAddText, 0, 3)
TOVRIK_PENDING_OPCODE(PointerAddTextK, 0, 3)
TOVRIK_PENDING_OPCODE(PointerAddNumber, 0, 3)
TOVRIK_PENDING_OPCODE(PointerAddNumberK, 0, 3)
TOVRIK_PENDING_OPCODE(PointerAddDocument, 0, 3)
TOVRIK_PENDING_OPCODE(PointerRemove, 0, 2)
TOVRIK_PENDING_OPCODE(PointerRemoveK, 0, 2)
TOVRIK_PENDING_OPCODE(PointerReplaceText, 0, 3)
TOVRIK_PENDING_OPCODE(PointerReplaceTextK, 0, 3)
TOVRIK_PENDING_OPCODE(PointerReplaceNumber, 0, 3)
TOVRIK_PENDING_OPCODE(PointerReplaceNumberK, 0, 3)
TOVRIK_PENDING_OPCODE(PointerReplaceDocument, 0, 3)

} // namespace tovrik
