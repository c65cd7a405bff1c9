// Decimal literals read as the nearest double, checked against the
// standard library's correctly rounded reading on many generated texts:
// shortest forms of random doubles, long forms, and random digit strings
// with random exponents (halfway cases, subnormals and overflow included).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "json/reader.h"

using namespace tovrik;

namespace {

uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// The reader's double for a literal, or the error text.
void expect_nearest(const std::string &literal) {
  double expected = 0;
  auto r = std::from_chars(literal.data(), literal.data() + literal.size(), expected);
  if (r.ec != std::errc())
    expected = std::strtod(literal.c_str(), nullptr);
  json value = parse(literal, arena::heap());
  ASSERT_TRUE(value.is_double()) << literal;
  EXPECT_EQ(bits_of(value.double_value()), bits_of(expected)) << literal;
}

} // namespace

TEST(NumberReading, ShortestAndLongFormsOfRandomDoubles) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    double d;
    uint64_t b = random();
    std::memcpy(&d, &b, sizeof d);
    if (!std::isfinite(d))
      continue;
    char text[64];
    char *end = std::to_chars(text, text + sizeof text, d, std::chars_format::scientific).ptr;
    expect_nearest(std::string(text, end));
    std::snprintf(text, sizeof text, "%.*e", int(random() % 19), d);
    expect_nearest(text);
  }
}

TEST(NumberReading, RandomDigitsAndExponents) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 40000; ++i) {
    int count = 1 + int(random() % 19);
    std::string digits;
    for (int k = 0; k < count; ++k)
      digits.push_back(char('0' + random() % 10));
    if (digits[0] == '0')
      digits[0] = '1';
    int exponent = int(random() % 700) - 350;
    std::string literal = (random() % 2 ? "-" : "") + digits.substr(0, 1) + "." +
                          digits.substr(1) + "0e" + std::to_string(exponent);
    expect_nearest(literal);
  }
}

TEST(NumberReading, HalfwayAndEdgeCases) {
  const char *const literals[] = {
      "9007199254740993.0",   "9007199254740995.0",  "1.00000000000000011102230246251565e0",
      "2.2250738585072011e-308", "2.2250738585072014e-308", "4.9406564584124654e-324",
      "1.7976931348623157e308",  "1.7976931348623159e308",  "1e-400",
      "0.0e0",  "-0.0",  "1e23",  "8.98846567431158e307",  "123456789012345678.9",
      "0.30000000000000004",  "5e-324",  "2.4703282292062327e-324",
  };
  for (const char *literal : literals)
    expect_nearest(literal);
}
