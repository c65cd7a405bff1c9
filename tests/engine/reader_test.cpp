// Reader behaviour beyond what the golden rows show: line counting, the
// end of a root number, comments, nesting limits, value kinds, files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "json/reader.h"
#include "json/writer.h"

using namespace tovrik;

namespace {

std::string outcome(std::string_view text) {
  try {
    return to_compact(parse(text));
  } catch (const ser_error &e) {
    return e.what();
  }
}

struct reader_case {
  const char *text;
  const char *expected; // compact text or error message
};

} // namespace

TEST(Reader, LinesAndColumns) {
  const reader_case cases[] = {
      {"[1,\r\n  x]", "Expected value at line 2 and column 3"},
      {"[1,\r  x]", "Expected value at line 2 and column 3"},
      {"[1,\n\r\n\nx]", "Expected value at line 4 and column 1"},
      // A CR at the very end has no byte after it and breaks no line.
      {"[1,\r", "Unexpected end of file at line 1 and column 5"},
      {"[/* a\n b */ x]", "Expected value at line 2 and column 7"},
      {"[\"a\rb\"]", "Illegal character in string at line 1 and column 5"},
      {"{\"a\":\n\"\x01\"}", "Illegal control character in string at line 2 and column 3"},
      {"[\"\xe6\x41\x41\"]", "Expected continuation byte at line 1 and column 7"},
      // Positions inside a string count its unescaped bytes.
      {"[\"\\u00e9\xff\"]", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 13"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Reader, EndOfRootValue) {
  const reader_case cases[] = {
      // Reading stops right after a root value; the rest may only be blank.
      {"{} \n ", "{}"},
      {"\"a\" x", "Unexpected non-whitespace character after JSON text at line 1 and column 4"},
      {"true x", "Unexpected non-whitespace character after JSON text at line 1 and column 5"},
      {"{} // c", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      // A root number takes in what ended it: blanks to a line break, a
      // line break, or one comment.
      {"1 x", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1 \n\n x", "Unexpected non-whitespace character after JSON text at line 2 and column 1"},
      {"1/**/", "1"},
      {"1/", "Unexpected end of file at line 1 and column 3"},
      {"1/x", "JSON syntax_error at line 1 and column 3"},
      {"-", "Unexpected end of file at line 1 and column 2"},
      {"1.", "Unexpected end of file at line 1 and column 3"},
      {"1e+", "Unexpected end of file at line 1 and column 4"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Reader, CommentsAndLiterals) {
  const reader_case cases[] = {
      {"// only a comment\n", "Failed to parse json string: Source error"},
      {"/* */", "Failed to parse json string: Source error"},
      {"// unterminated", "Unexpected end of file at line 1 and column 16"},
      {"/* unterminated", "Unexpected end of file at line 1 and column 16"},
      {"[1 /* x */, 2]", "[1,2]"},
      {"{\"a\" /* x */ : // y\n 1}", "{\"a\":1}"},
      {"nulx", "Invalid value at line 1 and column 1"},
      {"nux", "Invalid value at line 1 and column 3"},
      {"[fa", "Unexpected end of file at line 1 and column 4"},
      {"'a'", "JSON syntax_error at line 1 and column 1"},
      {"}", "Unexpected right brace '}' at line 1 and column 1"},
      {"[1}", "Expected comma or right bracket ']' at line 1 and column 3"},
      {"{\"a\":1]", "Expected comma or right brace '}' at line 1 and column 7"},
      {"\xFE\xFF", "Illegal unicode character at line 1 and column 1"},
      {"\xEF\xBB\xBF x", "JSON syntax_error at line 1 and column 2"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(Reader, NestingLimitCountsArraysAndObjects) {
  auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
      text += i % 2 ? "{\"k\":" : "[";
    text += "0";
    for (std::size_t i = depth; i-- > 0;)
      text += i % 2 ? "}" : "]";
    return text;
  };
  EXPECT_NO_THROW(parse(nested(1024)));
  EXPECT_EQ(outcome(nested(1025)),
            "Data item nesting exceeds limit in options at line 1 and column 3074");
  EXPECT_EQ(outcome(std::string(1000000, '[')),
            "Data item nesting exceeds limit in options at line 1 and column 1026");
}

TEST(Reader, NumberKinds) {
  EXPECT_TRUE(parse("0").is_uint64());
  EXPECT_TRUE(parse("-0").is_int64());
  EXPECT_TRUE(parse("18446744073709551615").is_uint64());
  EXPECT_TRUE(parse("-9223372036854775808").is_int64());
  json big = parse("-9223372036854775809");
  EXPECT_TRUE(big.is_string());
  EXPECT_EQ(big.tag(), semantic_tag::bigint);
  EXPECT_EQ(parse("0.1").double_value(), 0.1);
  EXPECT_EQ(parse("2.2250738585072011e-308").double_value(), 2.2250738585072011e-308);
  EXPECT_EQ(parse("4.9406564584124654e-324").double_value(), 4.9406564584124654e-324);
  EXPECT_EQ(parse("123456789012345678901234567890e-10").double_value(), 12345678901234567890.0);
  EXPECT_EQ(parse("-1e-400").double_value(), 0.0);
  // Long runs of zeros: the count of significant digits stays inside the
  // number (a second point after them once read past its end).
  EXPECT_EQ(parse("0.00000000000000000000000000001").double_value(), 1e-29);
  EXPECT_EQ(outcome("[-0." + std::string(40, '0') + "." + std::string(40, '0') + "1]"),
            "Invalid number at line 1 and column 45");
}

TEST(Reader, StreamAndFileFormsSayStream) {
  const char *stream_message = "Failed to parse json stream: Source error";
  EXPECT_EQ(std::string(stream_message), [&] {
    try {
      parse_stream(" \n");
    } catch (const ser_error &e) {
      return std::string(e.what());
    }
    return std::string();
  }());
  for (const char *path : {"/nonexistent/file.json", "/tmp"}) {
    try {
      parse_file(path);
      ADD_FAILURE() << path;
    } catch (const ser_error &e) {
      EXPECT_STREQ(e.what(), stream_message) << path;
    }
  }
  std::string path = ::testing::TempDir() + "reader_test.json";
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("\xEF\xBB\xBF{\"b\":[1,2],\"a\":null}", f);
  std::fclose(f);
  EXPECT_EQ(to_compact(parse_file(path)), "{\"a\":null,\"b\":[1,2]}");
  std::remove(path.c_str());
}
