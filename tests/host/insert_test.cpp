// Setting members by key, in a real host.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;

namespace {

// Runs the lines on a document made from `text` (handle ih) and returns its
// compact text afterwards; `dump` is jsondumpsk for control-rate lines.
std::string after(Host &host, const std::string &text, const std::string &lines,
                  const std::string &dump = "jsondumps") {
  // The dump stands after the lines in the same instrument, so it sees what they wrote. With
  // jsondumps it runs at init and would miss control-rate writes, which is when jsondumpsk is
  // passed.
  auto out = host.play(load(text) + lines + "\nSdoc_ " + dump +
                       " ih, 0\nchnset Sdoc_, \"doc\"\n");
  // Channels outlive a note, so after a failed note "doc" could still hold the text of an earlier
  // case; this check makes that visible.
  EXPECT_TRUE(no_error(out)) << lines << ": " << out;
  return host.text_channel("doc");
}

} // namespace

// Texts stay texts even when they look like numbers or JSON, and an empty key is accepted. With
// keys "a", "b", "a" and values "1", "2", "3" the last pair wins, so a is "3". Two empty arrays
// touch no member, which is why the document 5 gives no error.
TEST(Insert, Values) {
  struct Case {
    const char *document;
    const char *lines;
    // Compared as exact text: members come out sorted by key, and a number from the orchestra is a
    // double, written 2.0, while a number parsed from the document, such as 3, stays an integer.
    const char *expected;
  } cases[] = {
      {"{}", R"(jsoninsertval ih, "n", 2)", R"({"n":2.0})"},
      {"{}", R"(jsoninsertval ih, "s", "2")", R"({"s":"2"})"},
      {"{}", R"(jsoninsertval ih, "s", "")", R"({"s":""})"},
      {"{}", R"(jsoninsertval ih, "s", "{\"a\":[true]}")",
       R"({"s":"{\"a\":[true]}"})"},
      {"{}", R"(jsoninsertval ih, "", 1)", R"({"":1.0})"},
      {"{}",
       "jsoninsertval ih, \"c\", 1\njsoninsertval ih, \"a\", 2\n"
       "jsoninsertval ih, \"b\", 3",
       R"({"a":2.0,"b":3.0,"c":1.0})"},
      {R"({"a": 1, "b": 2, "c": 3})",
       "iv[] fillarray 1, 2\njsoninsertval ih, \"b\", iv",
       R"({"a":1,"b":[1.0,2.0],"c":3})"},
      {"{}", "Sv[] fillarray \"x\", \"1\"\njsoninsertval ih, \"t\", Sv",
       R"({"t":["x","1"]})"},
      {"{}",
       "ie jsonloads \"[]\"\niv[] jsonarrval ie\njsoninsertval ih, \"e\", iv",
       R"({"e":[]})"},
      {"{}", "iv[][] init 2, 3\njsoninsertval ih, \"m\", iv",
       R"({"m":[[0.0,0.0,0.0],[0.0,0.0,0.0]]})"},
      {"{}",
       "Sk[] fillarray \"a\", \"b\", \"a\"\nSv[] fillarray \"1\", \"2\", "
       "\"3\"\n"
       "jsoninsertval ih, Sk, Sv",
       R"({"a":"3","b":"2"})"},
      {"{}",
       "Sk[] fillarray \"y\", \"x\"\niv[] fillarray 1, 2\n"
       "jsoninsertval ih, Sk, iv",
       R"({"x":2.0,"y":1.0})"},
      {"5",
       "ie jsonloads \"[]\"\nSk[] jsonarrval ie\niv[] jsonarrval ie\n"
       "jsoninsertval ih, Sk, iv",
       "5"},
  };
  Host host;
  for (const auto &c : cases)
    EXPECT_EQ(after(host, c.document, c.lines), c.expected) << c.lines;
}

// Handles are replaced by the contents of their documents, copied as they are at the insert. A
// document put into itself therefore gains one level, {"a":1,"self":{"a":1}}, and no cycle; the
// same handle twice in an array gives two copies.
TEST(Insert, Documents) {
  struct Case {
    const char *lines;
    const char *expected;
  } cases[] = {
      {"iv jsonloads \"[1]\"\njsoninsert ih, \"d\", iv", R"({"a":1,"d":[1]})"},
      {"jsoninsert ih, \"self\", ih", R"({"a":1,"self":{"a":1}})"},
      {"iv jsonloads \"[1]\"\nih2[] fillarray iv, iv, ih\n"
       "jsoninsert ih, \"l\", ih2",
       R"({"a":1,"l":[[1],[1],{"a":1}]})"},
      {"ie jsonloads \"[]\"\nia[] jsonarrval ie\njsoninsert ih, \"l\", ia",
       R"({"a":1,"l":[]})"},
  };
  Host host;
  for (const auto &c : cases)
    EXPECT_EQ(after(host, R"({"a": 1})", c.lines), c.expected) << c.lines;
}

TEST(Insert, CopiesAreIndependent) {
  Host host;
  auto out = host.play(R"(
    ih jsoninit
    iv jsonloads "{\"x\": 1}"
    jsoninsert ih, "v", iv
    jsoninsertval iv, "x", 2
    S1 jsondumps ih, 0
    chnset S1, "doc"
  )");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("doc"), R"({"v":{"x":1}})");
}

// A failed insert leaves the document as it was: three keys against two values leave {} and not a
// partly filled object, and so does an array whose last handle is destroyed. The key "k%s" has to
// come back in the message unchanged, which shows it is not expanded as a format.
TEST(Insert, Errors) {
  struct Case {
    const char *document;
    const char *lines;
    const char *error;
    const char *left; // the document afterwards
  } cases[] = {
      {"[1]", R"(jsoninsertval ih, "k", 1)",
       "Attempting to access a member of a value that is not an object: 'k'",
       "[1]"},
      {"null", R"(jsoninsertval ih, "k%s", "v")",
       "Attempting to access a member of a value that is not an object: 'k%s'",
       "null"},
      {"5", "Sk[] fillarray \"p\"\niv[] fillarray 1\njsoninsertval ih, Sk, iv",
       "Attempting to access a member of a value that is not an object: 'p'",
       "5"},
      {"{}",
       "Sk[] fillarray \"a\", \"b\", \"c\"\niv[] fillarray 1, 2\n"
       "jsoninsertval ih, Sk, iv",
       "key and value arrays are not the same size", "{}"},
      {"{}", "jsoninsert ih, \"k\", 99", "cannot obtain data from handle",
       "{}"},
      {"{}",
       "i1 jsoninit\ni2 jsoninit\ni3 jsoninit\njsondestroy i3\n"
       "ia[] fillarray i1, i2, i3\njsoninsert ih, \"k\", ia",
       "object has been destroyed", "{}"},
      {"{}", "i1 jsoninit\njsondestroy i1\njsoninsert ih, \"k\", i1",
       "object has been destroyed", "{}"},
  };
  Host host;
  for (const auto &c : cases) {
    // The document is kept in a global so that it can be read after the
    // failing instrument.
    auto out =
        host.play(load(c.document) + "chnset ih, \"h\"\n" + c.lines + "\n");
    EXPECT_TRUE(has_init_error(out, c.error)) << c.lines << ": " << out;
    // The handle's number was put in channel "h" ahead of the failing line, because an init error
    // ends the note's init there. Written as a literal into a second note, it still names the
    // document, which outlives the note that made it.
    auto handle = std::to_string(static_cast<int>(host.channel("h")));
    host.play("S1 jsondumps " + handle + ", 0\nchnset S1, \"doc\"\n");
    EXPECT_EQ(host.text_channel("doc"), c.left) << c.lines;
  }
}

TEST(Insert, ControlRateFormsSetEveryPeriod) {
  Host host;
  auto out = host.play(R"(
    ih jsoninit
    kc timeinstk
    S1 jsondumpsk ih, 0
    chnset S1, "doc"
    printf "P%d %s\n", kc, kc, S1
    jsoninsertvalk ih, "n", kc
    Sv sprintfk "t%d", kc
    jsoninsertvalk ih, "s", Sv
    kv[] init 2
    kv[0] = kc
    jsoninsertvalk ih, "a", kv
    Sa[] fillarray "x"
    jsoninsertvalk ih, "sa", Sa
    Sk[] fillarray "p", "q"
    jsoninsertvalk ih, Sk, kv
  )",
                       3);
  EXPECT_TRUE(no_error(out)) << out;
  // Nothing is set at init: the first period's dump shows an empty object.
  EXPECT_NE(out.find("P1 {}\n"), std::string::npos) << out;
  // The dump runs above the inserts, so period 4 prints what period 3 set: n is 3.0, s is t3, and
  // kv is [3.0,0.0], both whole under a and split over the keys p and q.
  EXPECT_NE(
      out.find(
          R"(P4 {"a":[3.0,0.0],"n":3.0,"p":3.0,"q":0.0,"s":"t3","sa":["x"]})"),
      std::string::npos)
      << out;
}

TEST(Insert, ControlRatePairsFailInPerformance) {
  Host host;
  auto out = host.play(R"(
    ih jsoninit
    Sk[] fillarray "a", "b"
    Sv[] fillarray "x"
    jsoninsertvalk ih, Sk, Sv
  )");
  // Two keys against one value: the counts are compared when the opcode runs in a period, so init
  // passes and the error belongs to performance.
  EXPECT_FALSE(has_init_error(out, "same size")) << out;
  EXPECT_TRUE(has_perf_error(out, "key and value arrays are not the same size"))
      << out;
}

// Host arrays of several dimensions (k[][], S[][], i[][]): every element
// reaches the document, as nested arrays row by row, or the array is
// refused with an error.
namespace {

// A 2x3 array named `name` of type `kind` (k, i or S) holding 1..6 row by
// row (as texts for S).
std::string two_by_three(const std::string &kind, const std::string &name) {
  std::string lines = kind + name + "[][] init 2, 3\n";
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // Counts row by row from 1: row 1, column 0 gives 1 * 3 + 0 + 1 = 4, so for kind k and name
      // v the line is kv[1][0] = 4, and for S the 4 is quoted.
      std::string value = std::to_string(r * 3 + c + 1);
      lines += kind + name + "[" + std::to_string(r) + "][" + std::to_string(c) +
               "] = " + (kind == "S" ? "\"" + value + "\"" : value) + "\n";
    }
  return lines;
}

} // namespace

TEST(Insert, ArraysOfSeveralDimensionsAreWrittenRowByRow) {
  struct Case {
    const char *what;
    std::string lines;
    // The nesting follows the dimensions, outermost first: sizes 2, 1, 2 with iv[1][0][1] = 7 give
    // [[[0.0,0.0]],[[0.0,7.0]]]. With a key array the first dimension is paired with the keys, so
    // two keys and a 2 by 3 array match, and each key gets a row of three.
    const char *expected;
  } cases[] = {
      {"jsoninsertvalk k[][]", two_by_three("k", "v") + "jsoninsertvalk ih, \"m\", kv",
       R"({"m":[[1.0,2.0,3.0],[4.0,5.0,6.0]]})"},
      {"jsoninsertval i[][]", two_by_three("i", "v") + "jsoninsertval ih, \"m\", iv",
       R"({"m":[[1.0,2.0,3.0],[4.0,5.0,6.0]]})"},
      {"jsoninsertval S[][]", two_by_three("S", "v") + "jsoninsertval ih, \"m\", Sv",
       R"({"m":[["1","2","3"],["4","5","6"]]})"},
      {"jsoninsertvalk S[][]", two_by_three("S", "v") + "jsoninsertvalk ih, \"m\", Sv",
       R"({"m":[["1","2","3"],["4","5","6"]]})"},
      {"jsoninsertval i[][][]",
       "iv[][][] init 2, 1, 2\niv[1][0][1] = 7\njsoninsertval ih, \"m\", iv",
       R"({"m":[[[0.0,0.0]],[[0.0,7.0]]]})"},
      {"keys S[] with values i[][]: each key its row",
       two_by_three("i", "v") + "Sk[] fillarray \"a\", \"b\"\njsoninsertval ih, Sk, iv",
       R"({"a":[1.0,2.0,3.0],"b":[4.0,5.0,6.0]})"},
      {"keys S[] with values k[][]",
       two_by_three("k", "v") + "Sk[] fillarray \"a\", \"b\"\njsoninsertvalk ih, Sk, kv",
       R"({"a":[1.0,2.0,3.0],"b":[4.0,5.0,6.0]})"},
      {"keys S[] with values S[][]",
       two_by_three("S", "v") + "Sk[] fillarray \"a\", \"b\"\njsoninsertval ih, Sk, Sv",
       R"({"a":["1","2","3"],"b":["4","5","6"]})"},
      {"jsoninsert i[][] of handles",
       "i1 jsonloads \"[1]\"\ni2 jsonloads \"{}\"\nid[][] init 2, 1\n"
       "id[0][0] = i1\nid[1][0] = i2\njsoninsert ih, \"d\", id",
       R"({"d":[[[1]],[{}]]})"},
  };
  Host host;
  for (const auto &c : cases)
    EXPECT_EQ(after(host, "{}", c.lines, "jsondumpsk"), c.expected) << c.what;
}

TEST(Insert, KeysOfSeveralDimensionsAreRefused) {
  Host host;
  // Two keys and two values agree in count, so the refusal rests on the dimensions alone; the 2 in
  // the message is the number of dimensions, not of keys.
  auto out = host.play(load("{}") +
                       "Sk[][] init 2, 1\nSk[0][0] = \"a\"\nSk[1][0] = \"b\"\n"
                       "iv[] fillarray 1, 2\njsoninsertval ih, Sk, iv\n");
  EXPECT_TRUE(has_init_error(out, "a key array has one dimension, this one has 2")) << out;
  out = host.play(load("{}") +
                  "Sk[][] init 2, 1\nSk[0][0] = \"a\"\nSk[1][0] = \"b\"\n"
                  "kv[] fillarray 1, 2\njsoninsertvalk ih, Sk, kv\n");
  EXPECT_TRUE(has_perf_error(out, "a key array has one dimension, this one has 2")) << out;
}

TEST(Insert, EveryHandleOfSeveralDimensionsIsChecked) {
  // A destroyed document past the first dimension's length is found.
  Host host;
  // The array id is 1 by 2, so a check of as many handles as its first length would see only the
  // live i1 and miss i2.
  auto out = host.play(load("{}") +
                       "i1 jsoninit\ni2 jsoninit\njsondestroy i2\nid[][] init 1, 2\n"
                       "id[0][0] = i1\nid[0][1] = i2\njsoninsert ih, \"d\", id\n");
  EXPECT_TRUE(has_init_error(out, "object has been destroyed")) << out;
}
