// Failures carry their code and place; the text users see is made from the
// component's one table of texts and the place, in one way for all.
#include <gtest/gtest.h>

#include <string>

#include "json/errors.h"
#include "json/jsonpath/jsonpath.h"
#include "json/reader.h"

using namespace tovrik;

TEST(ErrorCodes, ReaderFailuresCarryCodeLineAndColumn) {
  try {
    parse("[1,\n  x]", arena::heap());
    FAIL() << "no error";
  } catch (const ser_error &e) {
    EXPECT_EQ(e.code(), reader_errc::expected_value);
    EXPECT_EQ(e.line(), 2u);
    EXPECT_EQ(e.column(), 3u);
    EXPECT_STREQ(e.what(), "Expected value at line 2 and column 3");
  }
  try {
    parse(" ", arena::heap());
    FAIL() << "no error";
  } catch (const ser_error &e) {
    EXPECT_EQ(e.code(), reader_errc::no_string_value);
    EXPECT_EQ(e.line(), 0u);
    EXPECT_STREQ(e.what(), "Failed to parse json string: Source error");
  }
}

TEST(ErrorCodes, JsonPathFailuresCarryCodeLineAndColumn) {
  try {
    jsonpath::make_expression("$[?(@ > 1)");
    FAIL() << "no error";
  } catch (const jsonpath_error &e) {
    EXPECT_EQ(e.code(), jsonpath_errc::syntax_error);
    EXPECT_EQ(e.line(), 1u);
    EXPECT_EQ(e.column(), 11u);
    EXPECT_STREQ(e.what(), "Syntax error at line 1 and column 11");
  }
  // A JSON literal's failure keeps the reader's code, at the path's place.
  try {
    jsonpath::make_expression("$[?(@ == [1,])]");
    FAIL() << "no error";
  } catch (const jsonpath_error &e) {
    EXPECT_EQ(e.code(), jsonpath_errc::json_literal);
    EXPECT_EQ(e.literal_code(), reader_errc::extra_comma);
    EXPECT_EQ(std::string(e.what()),
              positioned(message(reader_errc::extra_comma), e.line(), e.column()));
  }
}

TEST(ErrorCodes, EveryCodeHasAText) {
  for (int c = 1; c <= static_cast<int>(reader_errc::no_stream_value); ++c)
    EXPECT_NE(std::string(message(static_cast<reader_errc>(c))), "Unknown JSON error") << c;
  for (int c = 1; c <= static_cast<int>(jsonpath_errc::argument_count); ++c)
    EXPECT_NE(std::string(message(static_cast<jsonpath_errc>(c))), "Unknown JSONPath error")
        << c;
}
