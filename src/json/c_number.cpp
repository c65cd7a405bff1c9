#include "json/c_number.h"

#include <cstdlib>
#include <cstring>
#include <locale.h>
#ifdef __APPLE__
#include <xlocale.h> // strtod_l
#endif

namespace tovrik {

namespace {

#ifndef _WIN32
// Created once and never freed: the host may call from any thread, and a
// function-local static is initialised thread-safely.
locale_t c_locale() noexcept {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}
#endif

constexpr int smallest_power_of_ten = -342;
constexpr int largest_power_of_ten = 308;

// 5^q for q from -342 to 308 as 128 bits with the top bit set: the exact
// value truncated for q >= 0, the reciprocal rounded up for q < 0. The rows
// are printed by scripts/make-power-table.
const uint64_t powers_of_five[][2] = {
#include "json/detail/power_table.inc"
};

struct product128 {
  uint64_t high;
  uint64_t low;
};

inline product128 multiply(uint64_t a, uint64_t b) noexcept {
  unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return {static_cast<uint64_t>(r >> 64), static_cast<uint64_t>(r)};
}

} // namespace

#ifndef _WIN32
// Windows has its own, in c_number_windows.cpp.
double strtod_c(const char *text, char **end) noexcept {
  return strtod_l(text, end, c_locale());
}
#endif

bool decimal_to_double(uint64_t digits, int exponent, bool negative,
                       double &out) noexcept {
  if (digits == 0) {
    out = negative ? -0.0 : 0.0;
    return true;
  }
  if (exponent < smallest_power_of_ten || exponent > largest_power_of_ten)
    return false;
  const int leading_zeros = __builtin_clzll(digits);
  const uint64_t w = digits << leading_zeros;
  const uint64_t *power = powers_of_five[exponent - smallest_power_of_ten];
  product128 product = multiply(w, power[0]);
  // 55 bits are kept (52, the hidden bit, one to round and one the product
  // may lack). When the bits below them are all ones, the low half of the
  // power can carry into them.
  constexpr uint64_t below_kept = 0xFFFFFFFFFFFFFFFFull >> 55;
  if ((product.high & below_kept) == below_kept) {
    product128 second = multiply(w, power[1]);
    product.low += second.high;
    if (second.high > product.low)
      ++product.high;
    if ((product.high & below_kept) == below_kept &&
        product.low == 0xFFFFFFFFFFFFFFFFull)
      return false; // still undecided
  }
  const int top = static_cast<int>(product.high >> 63);
  const int shift = top + 64 - 52 - 3;
  uint64_t mantissa = product.high >> shift;
  // floor(log2(10^q)) + 63, plus the exponent bias.
  int binary_exponent = (((152170 + 65536) * exponent) >> 16) + 63 + top -
                        leading_zeros + 1023;
  if (binary_exponent <= 0)
    return false; // subnormal
  // Exactly halfway between two doubles: round to even. Only these powers
  // of ten can put a decimal there.
  if (product.low <= 1 && exponent >= -4 && exponent <= 23 &&
      (mantissa & 3) == 1 && (mantissa << shift) == product.high)
    mantissa &= ~uint64_t(1);
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (uint64_t(2) << 52)) {
    mantissa = uint64_t(1) << 52;
    ++binary_exponent;
  }
  if (binary_exponent >= 0x7FF)
    return false; // overflow
  uint64_t bits = (mantissa & ~(uint64_t(1) << 52)) |
                  uint64_t(binary_exponent) << 52 |
                  (negative ? uint64_t(1) << 63 : 0);
  std::memcpy(&out, &bits, sizeof out);
  return true;
}

} // namespace tovrik
