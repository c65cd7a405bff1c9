#include "json/c_number.h"

#include <cstdlib>
#include <locale.h>

namespace tovrik {

namespace {

// Created once and never freed: the host may call from any thread, and a
// function-local static is initialised thread-safely.
locale_t c_locale() noexcept {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

} // namespace

double strtod_c(const char *text, char **end) noexcept {
  return strtod_l(text, end, c_locale());
}

} // namespace tovrik
