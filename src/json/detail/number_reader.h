// Number literals of JSON text to values, for the reader.
#pragma once

#include "json/errors.h"
#include "json/value.h"

namespace tovrik {

// Reads the literal at `first` (a '-' or a digit; first < end) and gives its
// value, with `stop` at the byte after it, which is one that may end a
// number (or `end`), and `error` reader_errc::none. On failure `error` is
// the failure and `stop` the position it is reported at. The value is returned, not
// assigned, so that it is built where the caller wants it.
json read_number(const char *first, const char *end, const char *&stop,
                 reader_errc &error);

} // namespace tovrik
