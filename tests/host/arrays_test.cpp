// Taking JSON arrays apart into host arrays, in a real host.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::join_numbers;
using tovrik::test::join_texts;
using tovrik::test::load;
using tovrik::test::no_error;
using tovrik::test::print_numbers_k;
using tovrik::test::print_texts_k;

TEST(Arrays, Texts) {
  struct Case {
    const char *text;
    const char *members;
  } cases[] = {
      {"[]", ""},
      {R"([1, "a", null, [2], {"b": 1, "a": "x"}])",
       R"(1|a|null|[2]|{"a":"x","b":1}|)"},
      {R"(["cut\u0000off", 2.5])", "cut|2.5|"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(c.text) + "Sa[] jsonarrval ih\n" +
                         join_texts("Sa", "out"));
    EXPECT_TRUE(no_error(out)) << c.text << ": " << out;
    EXPECT_EQ(host.text_channel("out"), c.members) << c.text;
  }
}

// In a numeric array a string gives the number it starts with: " 3.5abc" is 3.5, "0x10" is 16, and
// "x" is 0. Booleans, null and containers give 0. The largest integers are compared as rounded
// six-digit text, so this row shows their size and sign, not their exact digits.
TEST(Arrays, Numbers) {
  struct Case {
    const char *text;
    const char *members;
  } cases[] = {
      {"[]", ""},
      {R"([1, "2.5", "x", true, null])", "1|2.5|0|0|0|"},
      {R"(["1", 2, true, null, [3], "x"])", "1|2|0|0|0|0|"},
      {R"([" 3.5abc", "0x10", "1e3", "-7", {"a": 1}])", "3.5|16|1000|-7|0|"},
      {"[18446744073709551615, -9007199254740993]", "1.84467e+19|-9.0072e+15|"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(c.text) + "ia[] jsonarrval ih\n" +
                         join_numbers("ia", "out"));
    EXPECT_TRUE(no_error(out)) << c.text << ": " << out;
    EXPECT_EQ(host.text_channel("out"), c.members) << c.text;
  }
}

TEST(Arrays, NotAnArray) {
  Host host;
  for (const char *text : {R"({"a": 1})", R"("text")", "3"}) {
    for (const char *line :
         {"Sa[] jsonarrval ih", "ia[] jsonarrval ih", "ia[] jsonarr ih"}) {
      // Each play loads one document before the failing line, which uses up one handle.
      auto out = host.play(load(text) + line + "\n");
      EXPECT_TRUE(has_init_error(out, "Cannot convert to vector"))
          << text << " " << line << ": " << out;
    }
  }
  // No document was made by the failing jsonarr: 9 documents so far.
  auto out = host.play("ih jsoninit\nchnset ih, \"h\"\n");
  // Handles count up from 0 and carry on from one play to the next in the same host. Three texts
  // times three lines used 0 to 8, so the next is 9; a failed jsonarr that kept a document would
  // push it higher.
  EXPECT_EQ(host.channel("h"), 9) << out;
}

// jsonarr makes a new document for each member. The source takes handle 0 and its three members 1
// to 3, the empty array takes 4 and yields no members, so the last jsoninit gets 5.
TEST(Arrays, Handles) {
  Host host;
  auto out = host.play(R"(
    ih jsonloads "[5, \"a\", {\"x\": 1, \"y\": 2}]"
    ia[] jsonarr ih
    )" + join_numbers("ia", "handles") +
                       R"(
    it0 jsontype ia[0]
    it1 jsontype ia[1]
    it2 jsontype ia[2]
    is2 jsonsize ia[2]
    jsoninsertval ia[2], "z", 3
    S0 jsondumps ih, 0
    S2 jsondumps ia[2], 0
    chnset it0, "t0"
    chnset it1, "t1"
    chnset it2, "t2"
    chnset is2, "s2"
    chnset S0, "source"
    chnset S2, "copy"
    ie jsonloads "[]"
    ib[] jsonarr ie
    chnset(lenarray(ib), "empty")
    inext jsoninit
    chnset inext, "next"
  )");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("handles"), "1|2|3|");
  EXPECT_EQ(host.channel("t0"), 2);
  EXPECT_EQ(host.channel("t1"), 1);
  EXPECT_EQ(host.channel("t2"), 5);
  EXPECT_EQ(host.channel("s2"), 2);
  // The insertion through ia[2] does not show here: the member's document is a copy, not a view
  // into the source.
  EXPECT_EQ(host.text_channel("source"), R"([5,"a",{"x":1,"y":2}])");
  // The host passes 3 as a floating-point number, hence 3.0, while the integers parsed from text
  // keep their form.
  EXPECT_EQ(host.text_channel("copy"), R"({"x":1,"y":2,"z":3.0})");
  EXPECT_EQ(host.channel("empty"), 0);
  EXPECT_EQ(host.channel("next"), 5);
}

// The arrays start with lengths 2 and 4, both wrong for three members, so the opcode has to grow
// one and shrink the other at init. The printed lines then show what the performance passes hold.
TEST(Arrays, ControlRateFormsFillAtInitAndEveryPeriod) {
  Host host;
  auto out = host.play(R"(
    ih jsonloads "[\"a\", 2, [3]]"
    Sa[] init 2
    Sa[] jsonarrvalk ih
    ka[] init 4
    ka[] jsonarrval ih
    chnset(lenarray(Sa), "initS")
    chnset(lenarray(ka), "initk")
    )" + print_texts_k("Sa", "S") +
                           print_numbers_k("ka", "K"),
                       2);
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.channel("initS"), 3);
  EXPECT_EQ(host.channel("initk"), 3);
  EXPECT_NE(out.find("S a|2|[3]|\n"), std::string::npos) << out;
  EXPECT_NE(out.find("K 0|2|0|\n"), std::string::npos) << out;
}

// Control-rate array outputs are filled once at init too, as the host's
// own array opcodes size theirs, so the instrument can measure and index
// them at init; every period fills them again.
TEST(Arrays, ControlRateArrayOutputsAreFilledAtInit) {
  struct Case {
    const char *line;  // makes SX[] or kX[]
    int length;        // lenarray at init
    // For jsonkeysk this is a key, and "l" comes first because it sorts before "t".
    const char *first; // member 0 at init, as text
  } cases[] = {
      {"SX[] jsonarrvalk it", 2, "x"},
      {"kX[] jsonarrval il", 3, "1"},
      {"SX[] jsonkeysk ih", 2, "l"},
      {"kX[] jsonptrval ih, \"/l\"", 3, "1"},
      {"kX[] jsonptrvalk ih, \"/l\"", 3, "1"},
      {"SX[] jsonptrvalk ih, \"/t\"", 2, "x"},
  };
  Host host;
  for (const auto &c : cases) {
    // The first letter of the line tells which array it makes, and so which name to measure and
    // how to read member 0.
    const bool texts = c.line[0] == 'S';
    const std::string array = texts ? "SX" : "kX";
    // i(kX, 0) reads the control-rate element at init, so the value must already be there before
    // the first period.
    const std::string first =
        texts ? "Sf = SX[0]\n" : "Sf sprintf \"%g\", i(kX, 0)\n";
    auto out = host.play(load(R"({"l": [1, 2, 3], "t": ["x", "y"]})") +
                         "il jsonptr ih, \"/l\"\nit jsonptr ih, \"/t\"\n" +
                         c.line + "\nchnset(lenarray(" + array +
                         "), \"len\")\n" + first + "chnset Sf, \"first\"\n");
    EXPECT_TRUE(no_error(out)) << c.line << ": " << out;
    EXPECT_EQ(host.channel("len"), c.length) << c.line;
    EXPECT_EQ(host.text_channel("first"), c.first) << c.line;
  }
}

// A wrong kind of document is reported in performance alone, even though these forms also run at
// init; the init pass has to stay silent.
TEST(Arrays, ControlRateFormsFailInPerformance) {
  Host host;
  for (const char *line : {"ka[] jsonarrval ih", "Sa[] jsonarrvalk ih"}) {
    auto out = host.play(std::string("ih jsonloads \"{}\"\n") + line + "\n");
    EXPECT_FALSE(has_init_error(out, "Cannot convert to vector")) << out;
    EXPECT_TRUE(has_perf_error(out, "Cannot convert to vector")) << out;
  }
  // jsondestroy runs at init, after the array opcode's own init pass has read the document. The
  // handle is therefore already dead when the first period reads it again.
  for (const char *line : {"ka[] jsonarrval ih", "Sa[] jsonarrvalk ih"}) {
    auto out = host.play(std::string("ih jsonloads \"[1]\"\n") + line +
                         "\njsondestroy ih\n");
    EXPECT_TRUE(has_perf_error(out, "object has been destroyed")) << out;
  }
}
