// Reading members by key and by position, in a real host.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;

namespace {

// The text has its keys out of order on purpose: sorted, they run a, b, n, o, s, w, z. The "z"
// member is a single NUL character and "w" has one in its middle, so both exercise what happens
// where a C string would end.
constexpr const char *sample =
    R"({"b": "two", "a": 1, "n": null, "o": {"y": [1, "x"], "x": 2},)"
    R"( "s": " 3.5abc", "z": "\u0000", "w": "ab\u0000cd"})";

} // namespace

// A string member arrives as its bare text, without quotes, while any other value arrives as
// compact JSON; the object "o" therefore comes back with x before y. Text stops at the first NUL:
// "w" holds five characters but gives "ab", and "z" gives an empty string.
TEST(Members, TextByKey) {
  struct Case {
    const char *key;
    const char *text;
  } cases[] = {
      {"a", "1"},       {"b", "two"},
      {"n", "null"},    {"o", R"({"x":2,"y":[1,"x"]})"},
      {"s", " 3.5abc"}, {"z", ""},
      {"w", "ab"},
  };
  Host host;
  for (const auto &c : cases) {
    // The length is taken by strlen inside the orchestra as well, so the cut at a NUL is checked
    // on the string that Csound itself sees.
    auto out = host.play(load(sample) + "S1 jsongetval ih, \"" + c.key +
                         "\"\n" + "chnset S1, \"out\"\n" + "ilen strlen S1\n" +
                         "chnset ilen, \"len\"\n");
    EXPECT_TRUE(no_error(out)) << c.key << ": " << out;
    EXPECT_EQ(host.text_channel("out"), c.text) << c.key;
    EXPECT_EQ(host.channel("len"), std::string(c.text).size()) << c.key;
  }
}

// A string converts by its leading number, after any blanks, so " 3.5abc" gives 3.5, while "two"
// and the NUL text have no number to start with and fail. Null and objects fail with a different
// message, as they are not text at all. The key "%d%s%n" has to appear unchanged in the message,
// which shows it is not taken as a printf format.
TEST(Members, NumberByKey) {
  struct Case {
    const char *key;
    double number; // ignored when error is set
    const char *error;
  } cases[] = {
      {"a", 1, nullptr},
      {"s", 3.5, nullptr},
      {"n", 0, "Not a double"},
      {"o", 0, "Not a double"},
      {"b", 0, "Convert string to double failed"},
      {"z", 0, "Convert string to double failed"},
      {"missing", 0, "Key not found: 'missing'"},
      {"%d%s%n", 0, "Key not found: '%d%s%n'"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(sample) + "i1 jsongetval ih, \"" + c.key +
                         "\"\n" + "chnset i1, \"out\"\n");
    if (c.error) {
      EXPECT_TRUE(has_init_error(out, c.error)) << c.key << ": " << out;
    } else {
      EXPECT_TRUE(no_error(out)) << c.key << ": " << out;
      EXPECT_EQ(host.channel("out"), c.number) << c.key;
    }
  }
}

// Positions in an object count its members in key order, not in the order of the text: in {"b": 1,
// "a": 2}, position 0 is "a" and gives 2. A fraction is cut toward zero, so 1.9 reads element 1
// and -0.5 reads element 0, whereas -1 is out of range. The case 1e12 lies beyond a 32-bit integer
// and must still be refused, not wrapped to some valid index.
TEST(Members, ByPosition) {
  struct Case {
    const char *text;
    const char *position;
    const char *value; // the member's text; nullptr when error is set
    const char *error;
  } cases[] = {
      {R"({"b": 1, "a": 2})", "0", "2", nullptr},
      {R"({"b": 1, "a": 2})", "1", "1", nullptr},
      {"[10, 11, 12]", "1.9", "11", nullptr},
      {"[10, 11, 12]", "-0.5", "10", nullptr},
      {"[10, [1], 12]", "1", "[1]", nullptr},
      {R"({"b": 1, "a": 2})", "2", nullptr, "Invalid array subscript"},
      {"{}", "0", nullptr, "Invalid array subscript"},
      {"[10, 11, 12]", "-1", nullptr, "Invalid array subscript"},
      {"[10, 11, 12]", "3", nullptr, "Invalid array subscript"},
      {"[10, 11, 12]", "1e12", nullptr, "Invalid array subscript"},
      {"5", "0", nullptr, "Index on non-array value not supported"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(c.text) + "S1 jsongetval ih, " + c.position +
                         "\n" + "chnset S1, \"out\"\n");
    if (c.error) {
      EXPECT_TRUE(has_init_error(out, c.error)) << c.text << c.position << out;
    } else {
      EXPECT_TRUE(no_error(out)) << c.text << c.position << out;
      EXPECT_EQ(host.text_channel("out"), c.value) << c.text << c.position;
    }
  }
  // The same opcode with an i-rate output gives a number by position; 5.5 is exact in binary, so
  // the comparison can be exact too.
  auto out = host.play("ih jsonloads \"[4, 5.5]\"\ni1 jsongetval ih, 1\n"
                       "chnset i1, \"number\"\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.channel("number"), 5.5);
}

TEST(Members, KeyAccessOnNonObject) {
  Host host;
  // The text, number and new-document forms must all refuse a key on an array with the same
  // message, naming the key.
  for (const char *line : {"S1 jsongetval ih, \"a\"", "i1 jsongetval ih, \"a\"",
                           "i1 jsonget ih, \"a\""}) {
    auto out = host.play(std::string("ih jsonloads \"[1]\"\n") + line + "\n");
    EXPECT_TRUE(has_init_error(
        out,
        "Attempting to access a member of a value that is not an object: 'a'"))
        << line << ": " << out;
  }
}

// Two documents are taken from the same member and only the first is changed, so "y" may show up
// in d1 alone, neither in d2 nor in the source. Position 1 is "l", since the keys sort as a, l, n.
// The inserted 2 prints as 2.0 because numbers from the orchestra are stored as floating point.
TEST(Members, NewDocumentsAreIndependentCopies) {
  Host host;
  auto out = host.play(R"(
    ih jsonloads "{\"a\": {\"x\": 1}, \"n\": null, \"l\": [7, 8]}"
    i1 jsonget ih, "a"
    i2 jsonget ih, "a"
    i3 jsonget ih, 1
    i4 jsonget ih, "n"
    jsoninsertval i1, "y", 2
    S0 jsondumps ih, 0
    S1 jsondumps i1, 0
    S2 jsondumps i2, 0
    S3 jsondumps i3, 0
    S4 jsondumps i4, 0
    chnset S0, "d0"
    chnset S1, "d1"
    chnset S2, "d2"
    chnset S3, "d3"
    chnset S4, "d4"
    chnset i1, "h1"
    chnset i2, "h2"
  )");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("d0"), R"({"a":{"x":1},"l":[7,8],"n":null})");
  EXPECT_EQ(host.text_channel("d1"), R"({"x":1,"y":2.0})");
  EXPECT_EQ(host.text_channel("d2"), R"({"x":1})");
  EXPECT_EQ(host.text_channel("d3"), "[7,8]");
  EXPECT_EQ(host.text_channel("d4"), "null");
  // Handles are given out in order from 0, which ih holds, so the first two copies get 1 and 2.
  EXPECT_EQ(host.channel("h1"), 1);
  EXPECT_EQ(host.channel("h2"), 2);
}

TEST(Members, FailedGetCreatesNoDocument) {
  struct Case {
    const char *line;
    const char *error;
  } cases[] = {
      {"i1 jsonget ih, \"missing\"", "Key not found: 'missing'"},
      {"i1 jsonget ih, 9", "Invalid array subscript"},
  };
  // One host has to serve both cases and the final check, because the handle count is what reveals
  // a slot taken by a failed jsonget.
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(std::string("ih jsoninit\n") + c.line + "\n");
    EXPECT_TRUE(has_init_error(out, c.error)) << out;
  }
  // The two documents made above are 0 and 1; no slot was taken meanwhile.
  auto out = host.play("ih jsoninit\nchnset ih, \"h\"\n");
  EXPECT_EQ(host.channel("h"), 2) << out;
}

// The outputs must keep their earlier values through init, which Sinit and i(k1) capture. The
// inserts come after the printf, so period 1 still prints A and 2; period 2 then reads kc = 1 as
// the text "1.0" and 1 + 10 as 11, by key and by position alike.
TEST(Members, ControlRateFormsReadEveryPeriod) {
  Host host;
  auto out = host.play(R"(
    ih jsonloads "{\"a\": \"A\", \"b\": 2, \"l\": [\"x\", 7]}"
    S1 = "untouched"
    S1 jsongetvalk ih, "a"
    k1 init 42
    k1 jsongetvalk ih, "b"
    S2 jsongetvalk ih, 0
    k2 jsongetvalk ih, 1
    Sinit strcpy S1
    chnset Sinit, "initS"
    chnset(i(k1), "initk")
    kc timeinstk
    printf "P%d %s %g %s %g\n", kc, kc, S1, k1, S2, k2
    if kc == 1 then
      jsoninsertvalk ih, "a", kc
      jsoninsertvalk ih, "b", kc + 10
    endif
  )",
                       2);
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("initS"), "untouched");
  EXPECT_EQ(host.channel("initk"), 42);
  EXPECT_NE(out.find("P1 A 2 A 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("P2 1.0 11 1.0 11\n"), std::string::npos) << out;
}

// The position is kc - 1, so period 1 reads element 0 and prints 5, and period 2 asks for element
// 1 of a one-element array. The failure must come as a performance error, leaving the good first
// period intact.
TEST(Members, ControlRateFailureIsReportedForItsPeriod) {
  Host host;
  auto out = host.play(R"(
    ih jsonloads "[5]"
    kc timeinstk
    k1 jsongetvalk ih, kc - 1
    printf "P%d %g\n", kc, kc, k1
  )",
                       2);
  EXPECT_NE(out.find("P1 5\n"), std::string::npos) << out;
  EXPECT_TRUE(has_perf_error(out, "Invalid array subscript")) << out;
}
