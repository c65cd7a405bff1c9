// Reading by JSON Pointer: input 1 the document, input 2 the pointer.
// The control-rate forms read the document afresh every period.
#pragma once

#include "host/host.h"

namespace tovrik {

void register_pointer_read(csnd::Csound *cs);
// The jsonptrvalk names of the control-rate reads, which the table lists
// after the array rows.
void register_pointer_read_second_names(csnd::Csound *cs);
// jsonptrfollowk.
void register_pointer_follow(csnd::Csound *cs);

} // namespace tovrik
