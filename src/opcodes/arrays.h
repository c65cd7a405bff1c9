// Taking a JSON array apart into a host array.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(ArrayTexts, 1, 1)
TOVRIK_PENDING_OPCODE(ArrayTextsK, 1, 1)
TOVRIK_PENDING_OPCODE(ArrayNumbers, 1, 1)
TOVRIK_PENDING_OPCODE(ArrayNumbersK, 1, 1)
TOVRIK_PENDING_OPCODE(ArrayHandles, 1, 1)

} // namespace tovrik
