// Doubles are written with the shortest digits that read back as the same
// double (std::to_chars' choice), whichever way the writer finds them:
// checked on random short decimals and on random bit patterns.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "json/reader.h"
#include "json/writer.h"

using tovrik::json;

namespace {

// The significant digits of a decimal text: digits before any exponent,
// without leading and trailing zeros.
std::string significant_digits(const std::string &text) {
  std::string digits;
  for (char c : text) {
    if (c == 'e' || c == 'E')
      break;
    if (c >= '0' && c <= '9')
      digits.push_back(c);
  }
  digits.erase(0, digits.find_first_not_of('0'));
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

void expect_shortest(double d) {
  std::string written = tovrik::to_compact(json(d));
  char sci[64];
  char *end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  EXPECT_EQ(significant_digits(written), significant_digits(std::string(sci, end)))
      << written << " for " << std::string(sci, end);
  EXPECT_EQ(tovrik::parse(written, tovrik::arena::heap()).number_value(), d) << written;
}

} // namespace

TEST(DoubleWriting, ShortDecimalsOfEveryMagnitude) {
  std::mt19937_64 random(440);
  for (int i = 0; i < 200000; ++i) {
    int digits = 1 + int(random() % 17);
    uint64_t m = random() % 100000000000000000ull;
    for (int k = digits; k < 17; ++k)
      m /= 10;
    int exponent = int(random() % 50) - 30;
    double d = std::stod(std::to_string(m) + "e" + std::to_string(exponent));
    if (d != 0)
      expect_shortest(random() % 2 ? d : -d);
  }
  for (double d : {0.5, 0.01, 0.1, 0.7, 440.0, 1e-9, 9.999999999999999e-10, 1e13,
                   99999999999999.0, 999999999999999.0, 0.3, 2.675, 1.0 / 3})
    expect_shortest(d);
}

TEST(DoubleWriting, RandomBitPatterns) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d) && d != 0)
      expect_shortest(d);
  }
}
