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
    return to_compact(parse(text, arena::heap()));
  } catch (const ser_error &e) {
    return e.what();
  }
}

struct reader_case {
  const char *text;
  const char *expected; // compact text or error message
};

template <std::size_t N> void expect_outcomes(const reader_case (&cases)[N]) {
  for (const auto &c : cases)
    EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

} // namespace

TEST(Reader, LinesAndColumns) {
  const reader_case cases[] = {
      {"[1,\r\n  x]", "Expected value at line 2 and column 4"},
      {"[1,\r  x]", "Expected value at line 2 and column 3"},
      {"[1,\n\r\n\nx]", "Expected value at line 4 and column 1"},
      // A CR at the very end has no byte after it and breaks no line.
      {"[1,\r", "Unexpected end of file at line 1 and column 5"},
      {"[/* a\n b */ x]", "Expected value at line 2 and column 7"},
      {"[\"a\rb\"]", "Illegal character in string at line 1 and column 5"},
      {"{\"a\":\n\"\x01\"}", "Illegal control character in string at line 2 and column 3"},
      {"[\"\xe6\x41\x41\"]", "Expected continuation byte at line 1 and column 7"},
      // A UTF-8 error is placed just past the closing quote, then on by
      // its offset in the unescaped bytes.
      {"[\"\\u00e9\xff\"]", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 13"},
      // A bad byte before the first escape is still checked.
      {"[\"\xff\\n\"]", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 7"},
      // 0xFF and a Latin-1 0xE9 start sequences longer than what is left.
      {"[\"\xff\"]", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 5"},
      {"[\"\xfe\"]", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 5"},
      {"[\"\xe9\"]", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 5"},
      {"\"\xe9t\xe9\"", "Expected continuation byte at line 1 and column 6"},
      {"\"x\xff\x80\x80\x80\x80\x80\"", "Over long UTF-8 sequence at line 1 and column 11"},
  };
  expect_outcomes(cases);
}

TEST(Reader, EndOfRootValue) {
  const reader_case cases[] = {
      // Reading stops right after a root value; the rest may only be blank.
      {"{} \n ", "{}"},
      {"\"a\" x", "Unexpected non-whitespace character after JSON text at line 1 and column 4"},
      {"true x", "Unexpected non-whitespace character after JSON text at line 1 and column 5"},
      {"{} // c", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      // A root number takes in what ended it: blanks to a line break, or a
      // line break (more in RootNumberTakesOneByteAfterIt).
      {"1 x", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1 \n\n x", "Unexpected non-whitespace character after JSON text at line 2 and column 1"},
      {"-", "Unexpected end of file at line 1 and column 2"},
      {"1.", "Unexpected end of file at line 1 and column 3"},
      {"1e+", "Unexpected end of file at line 1 and column 4"},
  };
  expect_outcomes(cases);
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
      {"\xFE\xFF", "Illegal unicode character at line 1 and column 1"},
      {"\xEF\xBB\xBF x", "JSON syntax_error at line 1 and column 2"},
  };
  expect_outcomes(cases);
}

TEST(Reader, WrongClosingBracketIsReportedPastItself) {
  const reader_case cases[] = {
      {"[1}", "Expected comma or right bracket ']' at line 1 and column 4"},
      {"{\"a\": 2]", "Expected comma or right brace '}' at line 1 and column 9"},
      {"[\"x\"}", "Expected comma or right bracket ']' at line 1 and column 6"},
      {"[[1]}", "Expected comma or right bracket ']' at line 1 and column 6"},
      {"{\"a\":[]]", "Expected comma or right brace '}' at line 1 and column 9"},
      {"[\n  1}", "Expected comma or right bracket ']' at line 2 and column 5"},
      // Any other byte is reported where it is.
      {"[1 x", "Expected comma or right bracket ']' at line 1 and column 4"},
      {"{\"a\":1 x", "Expected comma or right brace '}' at line 1 and column 8"},
  };
  expect_outcomes(cases);
}

TEST(Reader, LineFeedOfCrLfIsFirstColumnOfNewLine) {
  const reader_case cases[] = {
      {"[1,\r\n x]", "Expected value at line 2 and column 3"},
      {"[1,\r x]", "Expected value at line 2 and column 2"},
      {"[1,\n x]", "Expected value at line 2 and column 2"},
      {"\r\n\r\nx", "JSON syntax_error at line 3 and column 2"},
      {"[1,\r\n\n x]", "Expected value at line 3 and column 2"},
      {"[/*\r\n*/ x]", "Expected value at line 2 and column 5"},
      {"[// c\r\n x]", "Expected value at line 2 and column 3"},
      {"{\r\n\"a\" 1}", "Expected name separator ':' at line 2 and column 6"},
      {"[1,\r\n", "Unexpected end of file at line 2 and column 2"},
  };
  expect_outcomes(cases);
}

TEST(Reader, Utf8ErrorKinds) {
  const reader_case cases[] = {
      // Lead bytes that announce five or six bytes, when that many follow.
      {"\"\xF8\x88\x80\x80\x80\"", "Over long UTF-8 sequence at line 1 and column 8"},
      {"\"\xFC\x84\x80\x80\x80\x80\"", "Over long UTF-8 sequence at line 1 and column 9"},
      {"\"\xFE" "abcde\"", "Over long UTF-8 sequence at line 1 and column 9"},
      {"\"x\xFF" "abcdefg\"", "Over long UTF-8 sequence at line 1 and column 13"},
      {"\"\xE6\x41\x41\"", "Expected continuation byte at line 1 and column 6"},
      // Fewer bytes than announced, surrogates, overlong forms, stray
      // continuation bytes.
      {"\"\xFF" "ab\"", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 6"},
      {"\"\xED\xA0\x80\"", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 6"},
      {"\"\xC0\x80\"", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 5"},
      {"\"\x80\"", "Illegal codepoint (>= 0xd800 && <= 0xdfff) at line 1 and column 4"},
      {"\"\xC3\xA9\xE2\x82\xAC\"", "\"\xC3\xA9\xE2\x82\xAC\""},
  };
  expect_outcomes(cases);
}

TEST(Reader, RootNumberTakesOneByteAfterIt) {
  const reader_case cases[] = {
      // One '/' is taken and starts no comment.
      {"1/", "1"},
      {"0.5/", "0.5"},
      {"1//c", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1/*c*/", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1/x", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      // One CR is taken; its line break is never counted.
      {"1\r", "1"},
      {"1\r\n", "1"},
      {"1\r\nx", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1\rx", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1\nx", "Unexpected non-whitespace character after JSON text at line 2 and column 1"},
      {"1,", "1"},
      {"1,,", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      // After blanks only a line break is taken.
      {"1 /", "Unexpected non-whitespace character after JSON text at line 1 and column 3"},
      {"1 \r\nx", "Unexpected non-whitespace character after JSON text at line 1 and column 4"},
      // Elsewhere a '/' starts a comment as always.
      {"[1/*c*/]", "[1]"},
      {"{\"a\":1//c\n}", "{\"a\":1}"},
      {"\"a\"/", "Unexpected non-whitespace character after JSON text at line 1 and column 4"},
  };
  expect_outcomes(cases);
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
  EXPECT_NO_THROW(parse(nested(1024), arena::heap()));
  EXPECT_EQ(outcome(nested(1025)),
            "Data item nesting exceeds limit in options at line 1 and column 3074");
  EXPECT_EQ(outcome(std::string(1000000, '[')),
            "Data item nesting exceeds limit in options at line 1 and column 1026");
}

TEST(Reader, NumberKinds) {
  EXPECT_TRUE(parse("0", arena::heap()).is_uint64());
  EXPECT_TRUE(parse("-0", arena::heap()).is_int64());
  EXPECT_TRUE(parse("18446744073709551615", arena::heap()).is_uint64());
  EXPECT_TRUE(parse("-9223372036854775808", arena::heap()).is_int64());
  json big = parse("-9223372036854775809", arena::heap());
  EXPECT_TRUE(big.is_string());
  EXPECT_EQ(big.tag(), semantic_tag::bigint);
  EXPECT_EQ(parse("0.1", arena::heap()).double_value(), 0.1);
  EXPECT_EQ(parse("2.2250738585072011e-308", arena::heap()).double_value(), 2.2250738585072011e-308);
  EXPECT_EQ(parse("4.9406564584124654e-324", arena::heap()).double_value(), 4.9406564584124654e-324);
  EXPECT_EQ(parse("123456789012345678901234567890e-10", arena::heap()).double_value(), 12345678901234567890.0);
  EXPECT_EQ(parse("-1e-400", arena::heap()).double_value(), 0.0);
  // Long runs of zeros: the count of significant digits stays inside the
  // number (a second point after them once read past its end).
  EXPECT_EQ(parse("0.00000000000000000000000000001", arena::heap()).double_value(), 1e-29);
  EXPECT_EQ(outcome("[-0." + std::string(40, '0') + "." + std::string(40, '0') + "1]"),
            "Invalid number at line 1 and column 45");
}

// Only the UTF-16 and UTF-32 patterns of the first four bytes make a stream
// wide; NULs elsewhere there are read as the string form reads them.
TEST(Reader, StreamsOfWideTextAreRefusedAtTheirFirstCharacter) {
  using namespace std::string_literals;
  const std::string wide = "Illegal unicode character at line 1 and column 1";
  const struct {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"[\0]\0"s, wide},          // UTF-16LE
      {"\0[\0]"s, wide},          // UTF-16BE
      {"1\0\0\0"s, wide},        // UTF-32LE
      {"\0\0\0\x31"s, wide},    // UTF-32BE
      {"/*\0\0*/1"s, "1"},        // NULs inside a comment
  };
  for (const auto &c : cases) {
    std::string got;
    try {
      got = to_compact(parse_stream(c.bytes, arena::heap()));
    } catch (const ser_error &e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected) << c.expected;
  }
}

TEST(Reader, StreamAndFileFormsSayStream) {
  const char *stream_message = "Failed to parse json stream: Source error";
  EXPECT_EQ(std::string(stream_message), [&] {
    try {
      parse_stream(" \n", arena::heap());
    } catch (const ser_error &e) {
      return std::string(e.what());
    }
    return std::string();
  }());
  for (const char *path : {"/nonexistent/file.json", "/tmp"}) {
    try {
      parse_file(path, arena::heap());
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
  EXPECT_EQ(to_compact(parse_file(path, arena::heap())), "{\"a\":null,\"b\":[1,2]}");
  std::remove(path.c_str());
}
