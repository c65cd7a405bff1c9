// A text buffer of the calling thread, for texts on their way to an output
// or a file: a control-rate output takes no heap block per period once the
// buffer has grown. Routines of one thread run one after another, so each
// thread needs one.
#pragma once

#include <string>

namespace tovrik {

// The buffer, returned empty.
std::string &scratch_text();
// After a text is used: gives back the memory of a very large text once
// the texts after it have long needed far less.
void trim_scratch_text();
// Gives back the calling thread's buffer: the host instance goes.
void release_scratch_text();

} // namespace tovrik
