// Writer behaviour beyond the golden rows: the double layout at its
// boundaries, escapes, and documents nested far deeper than text allows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "json/writer.h"

using namespace tovrik;

TEST(Writer, DoubleLayout) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "0.0"},
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {1e16, "10000000000000000.0"},
      {1.5e16, "15000000000000000.0"},
      {1e17, "1e+17"},
      {1.2345678901234566e17, "1.2345678901234566e+17"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1.25e-5, "1.25e-05"},
      {1e100, "1e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {4.9406564584124654e-324, "5e-324"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(to_compact(json(c.value)), c.text) << c.value;
}

// Between 1e16 and 1e17 the library writes some doubles with "%.15g"
// (9.0071929254741e+16); the engine keeps its rule there too: the shortest
// digits, in plain notation (docs/compatibility.md).
TEST(Writer, DoublesBetween1e16And1e17AreWrittenInPlainDigits) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {9.0071929254741e16, "90071929254741000.0"},
      {9.007199254740993e16, "90071992547409940.0"},
      {1.2345678901234567e16, "12345678901234568.0"},
      {5e16, "50000000000000000.0"},
  };
  for (const auto &c : cases) {
    std::string text = to_compact(json(c.value));
    EXPECT_EQ(text, c.text) << c.value;
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
  }
}

#if defined(__SSE__)
// Audio hosts run with subnormals flushed to zero (inputs and results);
// the writer decides zero and sign from the bits and keeps the digits.
TEST(Writer, SubnormalsWhileTheCallerFlushesThem) {
  const struct {
    double value;
    const char *text;
  } cases[] = {
      {4.9406564584124654e-324, "5e-324"},
      {-4.9406564584124654e-324, "-5e-324"},
      {1e-310, "1e-310"},
      {-1e-310, "-1e-310"},
      {2.225073858507201e-308, "2.225073858507201e-308"},
      {-0.0, "0.0"},
      {-2.5, "-2.5"},
  };
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(saved | 0x8040u);
  std::string texts[std::size(cases)];
  for (std::size_t i = 0; i < std::size(cases); ++i)
    texts[i] = to_compact(json(cases[i].value));
  const unsigned during = _mm_getcsr();
  _mm_setcsr(saved);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(texts[i], cases[i].text) << cases[i].text;
  EXPECT_EQ(during & 0x8040u, 0x8040u) << "the caller's mode is left as it was";
}
#endif

TEST(Writer, Escapes) {
  EXPECT_EQ(to_compact(json(std::string("a\"b\\c/\b\f\n\r\t\x01\x1f\x7f\xc3\xa9", 16))),
            "\"a\\\"b\\\\c/\\b\\f\\n\\r\\t\\u0001\\u001F\\u007F\xc3\xa9\"");
  EXPECT_EQ(to_compact(json(std::string("\0", 1))), "\"\\u0000\"");
  json o = json::make_object(0, arena::heap());
  o.insert_or_assign("k\n", json(1));
  EXPECT_EQ(to_pretty(o), "{\n    \"k\\n\": 1\n}");
}

TEST(Writer, BigIntegerStringsAreQuoted) {
  json big(std::string_view("123456789012345678901234567890"), semantic_tag::bigint);
  EXPECT_EQ(to_compact(big), "\"123456789012345678901234567890\"");
}

namespace {

json nested_arrays(std::size_t depth) {
  json root = json::make_array(0, arena::heap());
  json *inner = &root;
  for (std::size_t i = 1; i < depth; ++i)
    inner = &inner->push_back(json::make_array(0, arena::heap()));
  return root;
}

} // namespace

TEST(Writer, DeepDocumentsNeedNoDeepStack) {
  const std::size_t depth = 100000;
  std::string compact = to_compact(nested_arrays(depth));
  EXPECT_EQ(compact, std::string(depth, '[') + std::string(depth, ']'));
  // Pretty text grows with the square of the depth; a smaller depth shows
  // the same walk.
  std::string pretty = to_pretty(nested_arrays(2000));
  EXPECT_EQ(pretty.compare(0, 7, "[\n    ["), 0);
  EXPECT_EQ(pretty.back(), ']');
}
