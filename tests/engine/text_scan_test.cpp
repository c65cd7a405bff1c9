// The shared pieces of text syntax: escapes in the two dialects, and the
// integer forms each caller accepts.
#include "json/detail/text_scan.h"

#include <gtest/gtest.h>

#include <string>

using namespace tovrik::text_scan;

namespace {

struct escape_case {
  const char *text; // after the backslash
  escape_rules rules;
  escape_error error;
  const char *out;     // appended bytes, when no error
  std::size_t stop;    // where q ends: past the escape, or at the byte to blame
};

} // namespace

TEST(TextScan, Escapes) {
  const escape_case cases[] = {
      {"n", json_text_escapes, escape_error::none, "\n", 1},
      {"/x", json_text_escapes, escape_error::none, "/", 1},
      {"u00e9", json_text_escapes, escape_error::none, "\xC3\xA9", 5},
      {"uD83D\\uDE00", json_text_escapes, escape_error::none, "\xF0\x9F\x98\x80", 11},
      // JSON text: any second unit completes the pair by its low bits, and
      // a lone low surrogate adds nothing.
      {"uD83D\\u0000", json_text_escapes, escape_error::none, "\xF0\x9F\x90\x80", 11},
      {"uDE00", json_text_escapes, escape_error::none, "", 5},
      {"'", json_text_escapes, escape_error::unknown_escape, "", 0},
      {"x", json_text_escapes, escape_error::unknown_escape, "", 0},
      {"u12G4", json_text_escapes, escape_error::expected_hex, "", 3},
      {"u12", json_text_escapes, escape_error::end_of_text, "", 3},
      {"", json_text_escapes, escape_error::end_of_text, "", 0},
      {"uD800x", json_text_escapes, escape_error::expected_low_escape, "", 5},
      {"uD800\\x", json_text_escapes, escape_error::expected_low_escape, "", 6},
      {"uD800", json_text_escapes, escape_error::end_of_text, "", 5},
      // Quoted names in paths.
      {"'", path_name_escapes, escape_error::none, "'", 1},
      {"uD83D\\u0000", path_name_escapes, escape_error::expected_low_unit, "", 11},
      {"uDE00", path_name_escapes, escape_error::none, "\xED\xB8\x80", 5},
  };
  for (const auto &c : cases) {
    std::string text = c.text;
    const char *q = text.data();
    std::string out;
    escape_error e = unescape(q, text.data() + text.size(), out, c.rules);
    EXPECT_EQ(static_cast<int>(e), static_cast<int>(c.error)) << c.text;
    EXPECT_EQ(static_cast<std::size_t>(q - text.data()), c.stop) << c.text;
    if (c.error == escape_error::none) {
      EXPECT_EQ(out, c.out) << c.text;
    }
  }
}

TEST(TextScan, IntegerForms) {
  const struct {
    const char *text;
    bool plain, pointer;
    uint64_t value;
  } cases[] = {
      {"0", true, true, 0},
      {"7", true, true, 7},
      {"007", true, false, 7},
      {"18446744073709551615", true, true, UINT64_MAX},
      {"18446744073709551616", false, false, 0},
      {"", false, false, 0},
      {"-1", false, false, 0},
      {"+1", false, false, 0},
      {"1 ", false, false, 0},
      {"1e3", false, false, 0},
  };
  for (const auto &c : cases) {
    uint64_t value = 0;
    EXPECT_EQ(plain_digits(c.text, value), c.plain) << c.text;
    if (c.plain) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    value = 0;
    EXPECT_EQ(pointer_index(c.text, value), c.pointer) << c.text;
    if (c.pointer) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// The JSONPath integers side by side: to_number's argument, the bracket
// index and slice bound (octal after a leading zero, as the library reads
// them: docs/compatibility.md), and a member name that selects an array
// element (decimal only).
TEST(TextScan, JsonPathIntegerForms) {
  const struct {
    const char *text;
    bool integer, index, name;
    int64_t value; // as index or name, where that reads it
  } cases[] = {
      {"0", true, true, true, 0},
      {"12", true, true, true, 12},
      {"-3", true, true, true, -3},
      {"010", true, true, false, 8},
      {"08", false, false, false, 0},
      {"-0", true, true, true, 0},
      {"9223372036854775807", true, true, true, INT64_MAX},
      {"-9223372036854775808", true, true, true, INT64_MIN},
      {"9223372036854775808", true, false, false, 0},
      {"-9223372036854775809", false, false, false, 0},
      {"18446744073709551615", true, false, false, 0},
      {"18446744073709551616", false, false, false, 0},
      {"", false, false, false, 0},
      {"-", false, false, false, 0},
      {"1-", false, false, false, 0},
      {"+1", false, false, false, 0},
  };
  for (const auto &c : cases) {
    bool negative = false;
    uint64_t magnitude = 0;
    EXPECT_EQ(path_integer(c.text, negative, magnitude), c.integer) << c.text;
    int64_t value = 0;
    EXPECT_EQ(path_index(c.text, value), c.index) << c.text;
    if (c.index) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    value = 0;
    EXPECT_EQ(path_name_index(c.text, value), c.name) << c.text;
    if (c.name) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}
