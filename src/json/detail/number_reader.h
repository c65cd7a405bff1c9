// Number literals of JSON text to values, for the reader.
#pragma once

#include "json/value.h"

namespace tovrik {

// Reads the literal at `first` (a '-' or a digit; first < end). On success
// gives nullptr, the value in `out` and, in `stop`, the byte after the
// literal, which is one that may end a number (or `end`). On failure gives
// the message and, in `stop`, the position it is reported at.
const char *read_number(const char *first, const char *end, json &out,
                        const char *&stop);

} // namespace tovrik
