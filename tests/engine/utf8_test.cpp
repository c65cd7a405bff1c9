// UTF-8 checking against the well-formed byte sequences of the Unicode
// standard (its table 3-7), over every sequence of two and three bytes.
#include <gtest/gtest.h>

#include "json/utf8.h"

namespace {

// Table 3-7: the ranges of each byte of a well-formed sequence.
bool well_formed(const uint8_t *s, std::size_t n) {
  auto in = [](uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; };
  if (n == 2)
    return in(s[0], 0xC2, 0xDF) && in(s[1], 0x80, 0xBF);
  if (n == 3) {
    uint8_t lo = s[0] == 0xE0 ? 0xA0 : 0x80, hi = s[0] == 0xED ? 0x9F : 0xBF;
    return in(s[0], 0xE0, 0xEF) && in(s[1], lo, hi) && in(s[2], 0x80, 0xBF);
  }
  return false;
}

} // namespace

TEST(Utf8, TwoAndThreeByteSequencesAsTheStandardSays) {
  uint8_t s[3];
  for (int a = 0x80; a < 0x100; ++a)
    for (int b = 0; b < 0x100; ++b) {
      s[0] = uint8_t(a), s[1] = uint8_t(b);
      bool ok = tovrik::check_utf8(reinterpret_cast<char *>(s), 2).error ==
                tovrik::utf8_error::none;
      ASSERT_EQ(ok, well_formed(s, 2)) << a << " " << b;
    }
  for (int a = 0xE0; a < 0xF0; ++a)
    for (int b = 0; b < 0x100; ++b)
      for (int c = 0; c < 0x100; ++c) {
        s[0] = uint8_t(a), s[1] = uint8_t(b), s[2] = uint8_t(c);
        bool ok = tovrik::check_utf8(reinterpret_cast<char *>(s), 3).error ==
                  tovrik::utf8_error::none;
        ASSERT_EQ(ok, well_formed(s, 3)) << a << " " << b << " " << c;
      }
}
