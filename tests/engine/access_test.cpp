// Conversions and member access beyond the golden rows.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "json/access.h"
#include "json/reader.h"

using namespace tovrik;

TEST(Access, StringToDoubleFollowsCLocaleRules) {
  const struct {
    const char *text;
    double value;
  } cases[] = {
      {"3.5", 3.5},   {" \t\n3.5x", 3.5}, {"-2e3", -2000.0}, {"+.5", 0.5},
      {"0x10", 16.0}, {"0x1p-1", 0.5},    {"3,5", 3.0},      {"1e", 1.0},
  };
  // Conversion takes the longest numeric prefix after leading white space: "3,5" stops at the
  // comma and gives 3, "1e" drops the exponent that has no digits, and "0x1p-1" is 1 times 2 to
  // the power -1, so 0.5.
  for (const auto &c : cases)
    EXPECT_EQ(as_double(json(c.text)), c.value) << c.text;
  // NaN compares unequal even to itself, so these check for a non-finite result instead of an
  // exact value.
  for (const char *text : {"inf", "-Infinity", "nan", "NAN(123)"})
    EXPECT_FALSE(std::isfinite(as_double(json(text)))) << text;
  // Text without a single digit must throw, not quietly convert to 0.
  for (const char *text : {"", " ", "x1", ".", "-"})
    EXPECT_THROW(as_double(json(text)), std::invalid_argument) << text;
}

// A host may run with a locale whose decimal separator is a comma; reading
// numbers must not change with it.
TEST(Access, StringToDoubleIgnoresProcessLocale) {
  // Copied into a string because a later setlocale call may overwrite the storage behind the
  // returned pointer.
  std::string before = std::setlocale(LC_NUMERIC, nullptr);
  const char *comma_locale = nullptr;
  // Locale names differ between systems. A failed setlocale returns null and leaves the locale
  // alone, so a skipped test has nothing to restore.
  for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE",
                           "German_Germany.1252"})
    if (std::setlocale(LC_NUMERIC, name)) {
      comma_locale = name;
      break;
    }
  if (!comma_locale)
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  // All four conversions run under the comma locale and are compared only after the old one is
  // back. "2,75" must still stop at the comma and give 2, and 0x1.8p1 is 1.5 times 2, so 3.
  double dot = as_double(json("2.75"));
  double comma = as_double(json("2,75"));
  double hexadecimal = as_double(json("0x1.8p1"));
  double parsed = parse("[2.75]", arena::heap())[0].double_value();
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(dot, 2.75);
  EXPECT_EQ(comma, 2.0);
  EXPECT_EQ(hexadecimal, 3.0);
  EXPECT_EQ(parsed, 2.75);
}

TEST(Access, ErrorKinds) {
  json a = parse("[1]", arena::heap()), n = parse("5", arena::heap()), o = parse("{}", arena::heap());
  // Index 1 is one past the end of a one-element array, a range error; indexing a number is a type
  // error instead.
  EXPECT_THROW(at_index(a, 1), std::out_of_range);
  EXPECT_THROW(at_index(n, 0), std::domain_error);
  EXPECT_THROW(at_key(a, "k"), not_an_object);
  EXPECT_THROW(at_key(o, "k"), key_not_found);
  EXPECT_THROW(as_double(a), std::invalid_argument);
  EXPECT_THROW(merge(a, o), std::domain_error);
}

TEST(Access, MergeWithItselfChangesNothing) {
  json doc = parse("{\"a\":{\"b\":1},\"c\":[2]}", arena::heap());
  // A deep copy, so a change made to doc by either merge cannot show up in the expected value too.
  json before = json::copy_into(doc, tovrik::arena::heap());
  merge(doc, doc);
  merge_or_update(doc, doc);
  EXPECT_EQ(doc, before);
}

TEST(Access, MergedMembersAreCopies) {
  json target = parse("{\"a\":1}", arena::heap());
  json source = parse("{\"b\":[1,2]}", arena::heap());
  merge(target, source);
  // Growing the source after the merge exposes shared storage: the target's array would then hold
  // three elements instead of two.
  at_key(source, "b").push_back(json(3));
  EXPECT_EQ(at_key(target, "b").size(), 2u);
}

// The target is judged first, with the message of the mode; then a source
// that is not an object, with the same message in both modes. A failed
// merge leaves the target as it was.
TEST(Access, MergeChecksTargetThenSource) {
  const char *const plain = "Attempting to merge a value that is not an object";
  const char *const update = "Attempting to merge or update a value that is not an object";
  // In the row "5" with "[1]" neither side is an object, so getting the target's message proves
  // which check runs first.
  const struct {
    const char *target;
    const char *source;
    bool update;
    const char *error;
  } cases[] = {
      {"[1]", "{}", false, plain},
      {"[1]", "{}", true, update},
      {"5", "[1]", false, plain},
      {"null", "3", true, update},
      {"{\"a\":1}", "[1]", false, "Bad object cast"},
      {"{\"a\":1}", "[1]", true, "Bad object cast"},
      {"{}", "\"x\"", true, "Bad object cast"},
      {"{}", "null", false, "Bad object cast"},
  };
  for (const auto &c : cases) {
    json target = parse(c.target, arena::heap()), source = parse(c.source, arena::heap());
    json before = json::copy_into(target, tovrik::arena::heap());
    // Stays empty if the merge does not throw, which fails the comparison because every row
    // expects a message.
    std::string error;
    try {
      c.update ? merge_or_update(target, source) : merge(target, source);
    } catch (const std::domain_error &e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.target << " <- " << c.source;
    EXPECT_EQ(target, before) << c.target << " <- " << c.source;
  }
}
