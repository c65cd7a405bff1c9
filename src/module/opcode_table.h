// The opcode table: every row the module gives the host, in order.
#pragma once

#include "host/host.h"

namespace tovrik {

// Registers the table's rows with the host, first to last.
void add_opcode_table(csnd::Csound *cs);

} // namespace tovrik
