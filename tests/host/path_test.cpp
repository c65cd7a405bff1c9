// JSONPath query and replace, in a real host.
#include <gtest/gtest.h>

#include "json/jsonpath/jsonpath.h"
#include "support/allocation_counter.h"
#include "support/host.h"
#include "support/orchestra.h"
#include "support/warm_allocations.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::orc_string;

namespace {

// Searches the whole message text, so a single error report from anything that ran during the play
// makes this false.
bool no_error(const std::string &out) {
  return out.find("ERROR") == std::string::npos;
}

// The key b sits at two depths, inside a list and inside an object, so "$..b" has two values to
// find, 2 and 3.
constexpr const char *sample = R"({"a": [1, {"b": 2}, "c"], "d": {"b": 3}})";

// Runs the lines on a document made from `text` (handle ih), then dumps the
// handle named by `result` compactly.
std::string dump_after(Host &host, const std::string &text,
                       const std::string &lines, const std::string &result) {
  // All the lines run in one instrument, so `result` can name any variable that `lines` sets. The
  // trailing underscore keeps Sdoc_ apart from names used there.
  auto out = host.play("ih jsonloads " + orc_string(text) + "\n" + lines +
                       "\nSdoc_ jsondumps " + result + ", 0\nchnset Sdoc_, \"doc\"\n");
  // An ASSERT cannot be used here, since it returns without a value and this function returns a
  // string. After a failure the channel may still hold the text of an earlier case, so this check
  // tells a stale text from a real one.
  EXPECT_TRUE(no_error(out)) << lines << ": " << out;
  return host.text_channel("doc");
}

} // namespace

// A query gives an array of the matched values, even for one match or none: a path that finds
// nothing gives [] without an error, and "$" gives the whole document wrapped in an array. In the
// filter case only the object has a member b above 1. Index -1 counts from the end and gives "c".
TEST(Path, Query) {
  struct Case {
    const char *path;
    const char *expected;
  } cases[] = {
      {"$..b", "[2,3]"},
      {"$.a[?(@.b > 1)]", R"([{"b":2}])"},
      {"$.missing", "[]"},
      {"$", R"([{"a":[1,{"b":2},"c"],"d":{"b":3}}])"},
      {"$.a[-1]", R"(["c"])"},
  };
  Host host;
  for (const auto &c : cases)
    EXPECT_EQ(dump_after(host, sample, std::string("iq jsonpath ih, ") +
                                           orc_string(c.path), "iq"),
              c.expected)
        << c.path;
}

// The query result is [{"b":3}], and the second line changes its b to "x". If the result shared
// nodes with the source, the dump of ih would show "x" under d.
TEST(Path, QueryCopiesAndLeavesTheSourceAlone) {
  Host host;
  EXPECT_EQ(dump_after(host, sample,
                       "iq jsonpath ih, \"$.d\"\n"
                       "jsonpathrplval iq, \"$[0].b\", \"x\"",
                       "ih"),
            R"({"a":[1,{"b":2},"c"],"d":{"b":3}})");
}

// Text is stored as a string and not parsed, so "{}" stays a quoted string. Numbers pass through
// single precision: 0.1 becomes 0.10000000149011612, 16777217 (2^24 + 1) rounds to 16777216, and
// 1e300 overflows to infinity, which is written as null. A path without a match leaves the
// document as it was, without an error.
TEST(Path, Replace) {
  struct Case {
    const char *lines;
    const char *expected;
  } cases[] = {
      {R"(jsonpathrplval ih, "$..b", "x")", R"({"a":[1,{"b":"x"},"c"],"d":{"b":"x"}})"},
      {R"(jsonpathrplval ih, "$", "{}")", R"("{}")"},
      {R"(jsonpathrplval ih, "$", 2)", "2.0"},
      {R"(jsonpathrplval ih, "$.d.b", 0.1)", R"({"a":[1,{"b":2},"c"],"d":{"b":0.10000000149011612}})"},
      {R"(jsonpathrplval ih, "$.d.b", 16777217)", R"({"a":[1,{"b":2},"c"],"d":{"b":16777216.0}})"},
      {R"(jsonpathrplval ih, "$.d.b", 1e300)", R"({"a":[1,{"b":2},"c"],"d":{"b":null}})"},
      {R"(jsonpathrplval ih, "$.nothing", "x")", R"({"a":[1,{"b":2},"c"],"d":{"b":3}})"},
      {R"(jsonpathrplval ih, "$.a.length", "x")", R"({"a":[1,{"b":2},"c"],"d":{"b":3}})"},
  };
  Host host;
  // Every case loads its own copy of the sample, so no replacement builds on the one before it.
  for (const auto &c : cases)
    EXPECT_EQ(dump_after(host, sample, c.lines, "ih"), c.expected) << c.lines;
}

// The failing line stops its instrument at init, after the load has already taken a handle. The
// handle count at the end therefore shows whether a failed query took one too.
TEST(Path, FaultyExpressionAllocatesNoHandle) {
  struct Case {
    const char *lines;
    const char *error;
  } cases[] = {
      {R"x(iq jsonpath ih, "$[?(@.a==1)")x", "Syntax error at line 1 and column 12"},
      {R"x(iq jsonpath ih, "$.a[0:3:0]")x", "Slice step cannot be zero at line 1 and column 10"},
      {R"x(iq jsonpath ih, "$[?(@.a =~ /(/)]")x", "missing closing parenthesis"},
      {R"(jsonpathrplval ih, "$.a[", "x")", "Syntax error at line 1 and column 5"},
      {R"x(jsonpathrplval ih, "nope(@)", 1)x", "Unknown function at line 1 and column 5"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(std::string("ih jsonloads \"[]\"\n") + c.lines + "\n");
    EXPECT_TRUE(has_init_error(out, c.error)) << c.lines << ": " << out;
  }
  // One document per case, and not one more.
  host.play("inext jsoninit\nchnset inext, \"next\"\n");
  // Handles count up from 0. The five loads take 0 to 4, so the next is 5; if the three failed
  // jsonpath cases had each taken a handle, it would be 8.
  EXPECT_EQ(host.channel("next"), std::size(cases));
}

TEST(Path, ControlRateReplaceFollowsTheExpression) {
  Host host;
  // The path moves on one element per period, as kc - 1 runs 0, 1, 2 and so on, while "$[5]" is
  // rewritten each time. The first argument of printf is its trigger: it prints only when that
  // value changes, and the rising kc makes it do so in every period.
  auto out = host.play(R"(
    ih jsonloads "[0, 0, 0, 0, 0, 0]"
    kc timeinstk
    Sp sprintfk "$[%d]", kc - 1
    jsonpathrplvalk ih, Sp, "x"
    jsonpathrplvalk ih, "$[5]", 1.1
    S1 jsondumpsk ih, 0
    printf "P%d %s\n", kc, kc, S1
  )", 3);
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_NE(out.find(R"(P1 ["x",0,0,0,0,1.100000023841858])"), std::string::npos) << out;
  // Earlier replacements stay in the document, so by period 4 elements 0 to 3 are "x" and element
  // 4 is still 0.
  EXPECT_NE(out.find(R"(P4 ["x","x","x","x",0,1.100000023841858])"), std::string::npos) << out;
}

TEST(Path, ControlRateReplaceReportsADestroyedDocument) {
  Host host;
  // The handle is global because a second instrument destroys the document while the first still
  // uses it.
  ASSERT_TRUE(host.compile("gih init 0\ninstr 100\njsondestroy gih\nendin\n"));
  // Period 1 works on a live document. The event sent in period 2 starts instrument 100, and the
  // periods after it give the replacement time to meet the destroyed document.
  auto out = host.play(R"(
    gih jsonloads "[1]"
    kc timeinstk
    if kc == 2 then
      event "i", 100, 0, 0.01
    endif
    jsonpathrplvalk gih, "$[0]", "x"
  )", 4);
  EXPECT_TRUE(has_perf_error(out, "object has been destroyed")) << out;
}

// The control form keeps the expression it compiled (a regular expression
// included) while the text stays the same, and follows a changed text at
// once, also back to an earlier one.
TEST(Path, ControlRateReplaceFollowsAChangingText) {
  Host host;
  // The class [av] also matches the replacement texts, which start with v, so the filter still
  // finds elements it has already changed.
  auto out = host.play(R"(
    ih jsonloads "[\"ab\", \"b\", \"ac\"]"
    kc timeinstk
    if kc == 3 then
      Sp strcpyk "$[1]"
    else
      Sp strcpyk "$[?(@ =~ /[av].*/)]"
    endif
    Sv sprintfk "v%d", kc
    jsonpathrplvalk ih, Sp, Sv
    S1 jsondumpsk ih, 0
    printf "P%d %s\n", kc, kc, S1
  )", 3);
  EXPECT_TRUE(no_error(out)) << out;
  // The filter changes elements 0 and 2 in periods 1 and 2, and period 3 changes only element 1.
  // In period 4 the filter is back and all three texts start with v, so all become "v4".
  for (const char *line : {R"(P1 ["v1","b","v1"])", R"(P2 ["v2","b","v2"])",
                           R"(P3 ["v2","v3","v2"])", R"(P4 ["v4","v4","v4"])"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// A text that does not compile in a later period changes nothing, though
// an earlier text had compiled.
TEST(Path, ControlRateReplaceWithAFaultyLaterTextChangesNothing) {
  Host host;
  // The document is dumped by a separate instrument after the failing note, so its handle has to
  // be global.
  ASSERT_TRUE(host.compile(R"(
    gih init 0
    instr 100
      S1 jsondumps gih, 0
      printf_i "after %s\n", 1, S1
    endin
  )"));
  auto out = host.play(R"(
    gih jsonloads "[1, 2]"
    kc timeinstk
    Sp strcpyk "$[0]"
    if kc == 2 then
      Sp strcpyk "$[?("
    endif
    jsonpathrplvalk gih, Sp, "x"
  )", 2);
  EXPECT_TRUE(has_perf_error(out, "")) << out;
  out = host.play("event_i \"i\", 100, 0, 0.01\n", 2);
  // Element 0 was replaced in period 1, and element 2 of the text's history, the faulty period,
  // left the value 2 beside it untouched.
  EXPECT_NE(out.find(R"(after ["x",2])"), std::string::npos) << out;
}

// Once warm, a replacement whose value fits where the old one was takes
// no heap block: numbers over numbers, texts over texts of the same
// length, one node or several, through a filter with a regular expression.
TEST(Path, WarmControlRateReplaceAllocatesNothing) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  Host host;
  // The first period puts the new values in place; after that the fixed paths write the same value
  // over itself, so old and new sizes agree.
  EXPECT_EQ(tovrik::test::warm_allocations(host, R"(
    instr 100
      ih jsonloads {{ {"n": 1, "s": "ab", "t": "a text too long to sit inline", "l": [1, 2, "cd"]} }}
      jsonpathrplvalk ih, "$.n", 2
      jsonpathrplvalk ih, "$.s", "x"
      jsonpathrplvalk ih, "$.t", "another text too long for inline"
      jsonpathrplvalk ih, "$.l[0,1]", 3
      jsonpathrplvalk ih, "$.l[?(@ =~ /c./)]", "a text too long for inline, in a list"
      Sdoc jsondumpsk ih, 0
      chnset Sdoc, "doc"
    endin
  )"), 0u);
  // Checking the text as well shows that the replacements really ran, so the zero does not come
  // from a note that did nothing.
  EXPECT_EQ(host.text_channel("doc"),
            R"({"l":[3.0,3.0,"a text too long for inline, in a list"],"n":2.0,)"
            R"("s":"x","t":"another text too long for inline"})");
}

// jsonpathk: the query every period into an existing result document; the
// expression text may change, the results follow the source.
TEST(Path, ControlRateQueryIntoAResultDocument) {
  Host host;
  // The source is changed before the query in the same period, so period 2 already reads 10. From
  // period 3 the filter keeps only the object whose f is above 5, and the count kn falls from 2 to
  // 1. The results replace those of the period before and are not added to them.
  auto out = host.play(R"(
    ih jsonloads {{ {"v": [{"f": 1}, {"f": 2}]} }}
    ir jsoninit
    kc timeinstk
    Spath strcpyk "$.v[*].f"
    if kc == 2 then
      jsonptrrplvalk ih, "/v/0/f", 10
    elseif kc >= 3 then
      Spath strcpyk "$.v[?(@.f > 5)]"
    endif
    kn jsonpathk ih, Spath, ir
    Sres jsondumpsk ir, 0
    printf "P%d %d %s\n", kc, kc, kn, Sres
  )",
                       3);
  EXPECT_TRUE(no_error(out)) << out;
  for (const char *line : {"P1 2 [1,2]\n", "P2 2 [10.0,2]\n",
                           "P3 1 [{\"f\":10.0}]\n", "P4 1 [{\"f\":10.0}]\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// jsonpathk on a path of names and positions, which it follows without the
// evaluator and whose result it leaves alone while it holds what the path
// selects: the results follow the source, undo what another opcode put into
// the result document, and keep a subnormal number as it is although the
// host flushes subnormals.
TEST(Path, ControlRateSimplePathFollowsSourceAndResult) {
  Host host;
  auto out = host.play(R"(
    ih jsonloads {{ {"a": {"b": [1, 4.9e-324, "x"]} } }}
    ir jsoninit
    iall jsoninit
    kc timeinstk
    if kc == 2 then
      jsonptrrplvalk ih, "/a/b/1", 10
    elseif kc == 3 then
      jsonptrrplvalk ir, "/0", "10"
      jsonptrrplvalk iall, "/0/b/0", 2
    elseif kc == 4 then
      jsonptrrplvalk ih, "/a/b", "gone"
    endif
    kn jsonpathk ih, "$['a'].b[1]", ir
    kall jsonpathk ih, "$.a", iall
    Sres jsondumpsk ir, 0
    Sall jsondumpsk iall, 0
    printf "P%d %d %s %s\n", kc, kc, kn, Sres, Sall
  )",
                       5);
  EXPECT_TRUE(no_error(out)) << out;
  for (const char *line : {"P1 1 [5e-324] [{\"b\":[1,5e-324,\"x\"]}]\n",
                           "P2 1 [10.0] [{\"b\":[1,10.0,\"x\"]}]\n",
                           "P3 1 [10.0] [{\"b\":[1,10.0,\"x\"]}]\n",
                           "P4 0 [] [{\"b\":\"gone\"}]\n", "P5 0 [] [{\"b\":\"gone\"}]\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// In the destroy cases jsondestroy runs at init, after jsonpathk has had its own init with both
// documents alive. The error therefore comes in the control pass, whether the source or the result
// document is gone.
TEST(Path, ControlRateQueryFailures) {
  struct Case {
    const char *lines;
    const char *error;
  } cases[] = {
      {"kn jsonpathk ih, \"$.v[\", ir", "Syntax error at line 1 and column 5"},
      {"kn jsonpathk ih, \"$.v\", ir\njsondestroy ir", "object has been destroyed"},
      {"kn jsonpathk ih, \"$.v\", ir\njsondestroy ih", "object has been destroyed"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(std::string("ih jsonloads \"{\\\"v\\\": 1}\"\n"
                                     "ir jsonloads \"[0]\"\n") +
                         c.lines + "\n");
    EXPECT_TRUE(has_perf_error(out, c.error)) << c.lines << ": " << out;
  }
  // No document has handle 77, so this fails at init, unlike the cases above.
  auto out = host.play("ih jsoninit\nkn jsonpathk ih, \"$\", 77\n");
  EXPECT_TRUE(has_init_error(out, "cannot obtain data from handle")) << out;
}

// A faulty expression in a later period leaves the results of the last
// good one.
TEST(Path, ControlRateQueryKeepsResultsOnFailure) {
  Host host;
  // Made outside the instrument, the result document can be read by the second play below.
  ASSERT_TRUE(host.compile("gir jsoninit\n"));
  auto out = host.play(R"(
    ih jsonloads "[1, 2, 3]"
    kc timeinstk
    Spath strcpyk "$[1:]"
    if kc == 2 then
      Spath strcpyk "$[?("
    endif
    kn jsonpathk ih, Spath, gir
  )",
                       2);
  EXPECT_TRUE(has_perf_error(out, "Syntax error at line 1 and column 5")) << out;
  out = host.play("S1 jsondumps gir, 0\nchnset S1, \"doc\"\n");
  // Period 1 stored [2,3] from "$[1:]". An opcode that emptied the result before compiling the new
  // text would leave [] here.
  EXPECT_EQ(host.text_channel("doc"), "[2,3]");
}

// The control forms compile their expression at init, where its text is
// known: the first period of a note then takes no heap block for it (a
// stream of short notes compiled on the audio thread before). The first
// period of the opcode is held back by a jump, so that it comes in a
// period of its own after the note's init.
TEST(Path, ControlFormsCompileAtInit) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting unavailable in this build";
  // Many regular expressions make the compile costly; the document has no
  // `none`, so the evaluation itself does little.
  std::string path = "$.none[?(@.c =~ /x0.*y/i";
  for (int i = 1; i < 12; ++i)
    path += " || @.c =~ /x" + std::to_string(i) + ".*y/i";
  path += ")].d[0:2]";
  std::size_t compiling = 0;
  {
    tovrik::test::AllocationCounter counter;
    tovrik::jsonpath::make_expression(path);
    compiling = counter.count();
  }
  ASSERT_GT(compiling, 24u);
  struct Case {
    const char *opcode_line;
  } cases[] = {
      {"kn jsonpathk gih, SPATH, gir"},
      {"jsonpathrplvalk gih, SPATH, 1"},
      {"jsonpathrplvalk gih, SPATH, \"x\""},
  };
  for (const auto &c : cases) {
    Host host;
    std::string line = c.opcode_line;
    line.replace(line.find("SPATH"), 5, orc_string(path));
    ASSERT_TRUE(host.compile(R"(
gih jsonloads {{ {"a": [{"b": 2, "c": "xay", "d": [1, 2, 3]}]} }}
gir jsoninit
instr 100
  kc timeinstk
  if kc < 2 kgoto skip
  )" + line + R"(
skip:
endin
)"));
    host.score("i 100 0 -1");
    host.run(1); // the note's init, and a period without the opcode
    std::size_t blocks = 0;
    {
      tovrik::test::AllocationCounter counter;
      host.run(1); // the opcode's first period
      blocks = counter.count();
    }
    EXPECT_LT(blocks, compiling / 2) << line << ": " << blocks << " blocks, compiling takes "
                                 << compiling;
    EXPECT_TRUE(no_error(host.take_messages())) << line;
  }
}
