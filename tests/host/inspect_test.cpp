// Type, size and keys of documents, in a real host.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::join_texts;
using tovrik::test::load;
using tovrik::test::no_error;
using tovrik::test::print_texts_k;

// The output variable picks the form of jsontype: an i-variable gets the numeric code, an
// S-variable the name. Two rows mark the edge of the number type: 18446744073709551615, the
// largest unsigned 64-bit integer, is still a number, while the 30-digit integer is reported as a
// string.
TEST(Inspect, TypeAndSize) {
  struct Case {
    const char *text;
    double code;
    const char *name;
    // Counts direct children only, so [1, [2, 3]] gives 2; scalars, long strings included, give 0.
    double size;
  } cases[] = {
      {"null", 0, "null", 0},
      {R"("a long string of many characters")", 1, "string", 0},
      {"123456789012345678901234567890", 1, "string", 0},
      {"1", 2, "number", 0},
      {"1.5", 2, "number", 0},
      {"-3", 2, "number", 0},
      {"18446744073709551615", 2, "number", 0},
      {"true", 3, "boolean", 0},
      {"false", 3, "boolean", 0},
      {"[]", 4, "array", 0},
      {"[1, [2, 3]]", 4, "array", 2},
      {"{}", 5, "object", 0},
      {R"({"a": 1, "b": [1, 2], "c": {}})", 5, "object", 3},
  };
  Host host;
  for (const auto &c : cases) {
    auto out =
        host.play(load(c.text) + "icode jsontype ih\nchnset icode, \"code\"\n"
                                 "Sname jsontype ih\nchnset Sname, \"name\"\n"
                                 "isize jsonsize ih\nchnset isize, \"size\"\n");
    EXPECT_TRUE(no_error(out)) << c.text << ": " << out;
    EXPECT_EQ(host.channel("code"), c.code) << c.text;
    EXPECT_EQ(host.text_channel("name"), c.name) << c.text;
    EXPECT_EQ(host.channel("size"), c.size) << c.text;
  }
}

TEST(Inspect, Keys) {
  struct Case {
    const char *text;
    const char *keys;
  } cases[] = {
      {"{}", ""},
      {R"({"b": 1, "B": 2, "a": 3})", "B|a|b|"},
      {R"({"ab": 1, "a": 2, "\u00e9": 3, "z": 4})", "a|ab|z|\xc3\xa9|"},
      {R"({"x\u0000y": 1})", "x|"},
      {R"({"%d%s": 1})", "%d%s|"},
  };
  Host host;
  for (const auto &c : cases) {
    // The joined text has "|" after each key, so an empty object gives an empty string.
    auto out = host.play(load(c.text) + "Skeys[] jsonkeys ih\n" +
                         join_texts("Skeys", "keys"));
    EXPECT_TRUE(no_error(out)) << c.text << ": " << out;
    EXPECT_EQ(host.text_channel("keys"), c.keys) << c.text;
  }
}

TEST(Inspect, KeysOfNonObjectFail) {
  Host host;
  for (const char *text : {"[1]", R"("text")"}) {
    auto out = host.play(load(text) + "Skeys[] jsonkeys ih\n");
    EXPECT_TRUE(has_init_error(out, "Cannot convert to map")) << text << out;
  }
}

TEST(Inspect, ControlRateFormsFollowTheDocument) {
  Host host;
  // The insert stands after both readers, so period 1 still sees one key and period 2 sees two. In
  // printf the first kc is the trigger; it changes every period, so each period prints its own
  // line.
  auto out = host.play(R"(
    ih jsonloads "{\"b\": 1}"
    ksize init 42
    ksize jsonsizek ih
    chnset(i(ksize), "init")
    Skeys[] jsonkeysk ih
    )" + print_texts_k("Skeys", "K") +
                           R"(
    kc timeinstk
    printf "S%d %d\n", kc, kc, ksize
    if kc == 1 then
      jsoninsertvalk ih, "a", kc
    endif
  )",
                       2);
  EXPECT_TRUE(no_error(out)) << out;
  // jsonsizek leaves its output alone at init, so i(ksize) still reads the 42 set before it.
  EXPECT_EQ(host.channel("init"), 42);
  EXPECT_NE(out.find("S1 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("S2 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("K b|\n"), std::string::npos) << out;
  EXPECT_NE(out.find("K a|b|\n"), std::string::npos) << out;
}

TEST(Inspect, KeysEveryPeriodOfNonObjectFailsInPerformance) {
  Host host;
  auto out = host.play("ih jsonloads \"[1]\"\nSkeys[] jsonkeysk ih\n");
  // The control-rate form checks for an object while performing, so init must pass on the same
  // array that stops jsonkeys.
  EXPECT_FALSE(has_init_error(out, "Cannot convert to map")) << out;
  EXPECT_TRUE(has_perf_error(out, "Cannot convert to map")) << out;
}

TEST(Inspect, ControlRateFormsOfDestroyedDocument) {
  Host host;
  for (const char *line :
       {"ks jsonsizek ih", "Sk[] jsonkeysk ih", "kt jsontypek ih"}) {
    // jsondestroy acts at init but comes last, so the reader initialises on a live document and
    // first meets the destroyed one in performance.
    auto out =
        host.play(std::string("ih jsoninit\n") + line + "\njsondestroy ih\n");
    EXPECT_TRUE(has_perf_error(out, "object has been destroyed")) << out;
  }
}

TEST(Inspect, HandleErrors) {
  Host host;
  for (const char *opcode :
       {"i1 jsontype", "S1 jsontype", "i1 jsonsize", "k1 jsonsizek",
        "S1[] jsonkeys", "S1[] jsonkeysk", "k1 jsontypek"}) {
    // No document is created in this host, so 77 names nothing; the control-rate forms must refuse
    // it at init too.
    auto out = host.play(std::string(opcode) + " 77\n");
    EXPECT_TRUE(has_init_error(out, "cannot obtain data from handle"))
        << opcode << ": " << out;
  }
}
