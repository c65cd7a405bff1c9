// JSONPath query and replace.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(PathQuery, 1, 2)
TOVRIK_PENDING_OPCODE(PathReplaceText, 0, 3)
TOVRIK_PENDING_OPCODE(PathReplaceTextK, 0, 3)
TOVRIK_PENDING_OPCODE(PathReplaceNumber, 0, 3)
TOVRIK_PENDING_OPCODE(PathReplaceNumberK, 0, 3)

} // namespace tovrik
