// Reading numbers from text with the "C" locale's rules, whatever locale
// the host process has set.
#pragma once

namespace tovrik {

// strtod in the "C" locale: `text` is NUL-terminated; `*end` receives the
// first character not used (== text when nothing could be read).
double strtod_c(const char *text, char **end) noexcept;

} // namespace tovrik
