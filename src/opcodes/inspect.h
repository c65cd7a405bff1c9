// Type, size and keys of a document.
#pragma once

#include "host/host.h"

namespace tovrik {

// The table places the member reads between the type and keys rows and
// the size rows, and the control-rate type after the table's first rows.
void register_types_and_keys(csnd::Csound *cs);
void register_sizes(csnd::Csound *cs);
// jsontypek.
void register_control_type(csnd::Csound *cs);

} // namespace tovrik
