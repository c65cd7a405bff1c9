// Reading numbers from text with the "C" locale's rules, whatever locale
// the host process has set.
#pragma once

#include <cstdint>

namespace tovrik {

// strtod in the "C" locale: `text` is NUL-terminated; `*end` receives the
// first character not used (== text when nothing could be read).
double strtod_c(const char *text, char **end) noexcept;

// The double nearest to digits x 10^exponent (ties to even), by one or two
// 128-bit products (Eisel and Lemire's method). False leaves the rare
// cases it cannot settle, subnormal results and overflow to a full reader.
bool decimal_to_double(uint64_t digits, int exponent, bool negative,
                       double &out) noexcept;

} // namespace tovrik
