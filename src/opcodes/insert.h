// Setting object members by key.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(InsertDocument, 0, 3)
TOVRIK_PENDING_OPCODE(InsertDocuments, 0, 3)
TOVRIK_PENDING_OPCODE(InsertText, 0, 3)
TOVRIK_PENDING_OPCODE(InsertTextK, 0, 3)
TOVRIK_PENDING_OPCODE(InsertNumber, 0, 3)
TOVRIK_PENDING_OPCODE(InsertNumberK, 0, 3)
TOVRIK_PENDING_OPCODE(InsertTexts, 0, 3)
TOVRIK_PENDING_OPCODE(InsertTextsK, 0, 3)
TOVRIK_PENDING_OPCODE(InsertNumbers, 0, 3)
TOVRIK_PENDING_OPCODE(InsertNumbersK, 0, 3)
TOVRIK_PENDING_OPCODE(InsertTextPairs, 0, 3)
TOVRIK_PENDING_OPCODE(InsertTextPairsK, 0, 3)
TOVRIK_PENDING_OPCODE(InsertNumberPairs, 0, 3)
TOVRIK_PENDING_OPCODE(InsertNumberPairsK, 0, 3)

} // namespace tovrik
