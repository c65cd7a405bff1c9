// Parsing, loading, serialising, saving and merging documents.
#pragma once

#include "module/pending.h"

namespace tovrik {

TOVRIK_PENDING_OPCODE(LoadText, 1, 1)
TOVRIK_PENDING_OPCODE(DumpText, 1, 2)
TOVRIK_PENDING_OPCODE(DumpTextK, 1, 2)
TOVRIK_PENDING_OPCODE(LoadFile, 1, 1)
TOVRIK_PENDING_OPCODE(DumpFile, 0, 3)
TOVRIK_PENDING_OPCODE(MergeDocuments, 0, 3)

} // namespace tovrik
