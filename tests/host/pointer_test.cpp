// Reading and changing documents by JSON Pointer, in a real host.
#include <gtest/gtest.h>

#include <string>

#include "support/allocation_counter.h"
#include "support/host.h"
#include "support/warm_allocations.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;

namespace {

bool has_error(const std::string &messages) {
  return messages.find("ERROR") != std::string::npos;
}

// A Csound string literal holding `text`.
std::string quoted(const std::string &text) {
  // Only quotes and backslashes get a backslash: {"a":1} becomes "{\"a\":1}" with the outer quotes
  // added.
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      q += '\\';
    q += c;
  }
  return q + "\"";
}

// Loads `doc` as handle ih (kept in channel "doc"), then runs `lines`.
std::string with_document(Host &host, const std::string &doc,
                          const std::string &lines, int periods = 1) {
  // ih is local to the played instrument, so the channel is what lets a later play find the
  // document. It is set before `lines` run, so it holds the right handle even when they fail at
  // init.
  return host.play("ih jsonloads " + quoted(doc) + "\nchnset ih, \"doc\"\n" + lines,
                   periods);
}

// The compact text of the document in channel "doc", as it is now.
std::string dump(Host &host) {
  // This is a play of its own, so it sees the document after the earlier lines have finished,
  // whether or not they failed.
  host.play("ih chnget \"doc\"\nSd jsondumps ih, 0\nchnset Sd, \"dump\"");
  return host.text_channel("dump");
}

// The keys cover what a pointer must escape or treat specially: a slash, a tilde, a space and the
// empty key. They are not in sorted order here, but dumps list them sorted.
const char *const sample =
    R"({"a":[1,2],"m/n":4,"m~n":5,"a b":7,"":6,"s":"text","o":{"b":1}})";

} // namespace

// Escapes are decoded within one step of the pointer: "/m~1n" finds "m/n", "/m~0n" finds "m~n",
// and the "#" form turns %20 into a space. The empty pointer means the whole document, while "/"
// means the member with the empty key, here 6. "-" stands for the place after the last element, so
// reading it fails.
TEST(PointerRead, TextAndPresenceByPointer) {
  struct Case {
    const char *pointer;
    const char *text;  // jsonptrval.S, when error is empty
    const char *error; // "" when the read succeeds
  } cases[] = {
      {"/a/0", "1", ""},
      {"/a/1", "2", ""},
      {"/a/2", "", "Index exceeds array size"},
      {"/a/-", "", "Index exceeds array size"},
      {"/a/01", "", "Invalid array index"},
      {"/a/+1", "", "Invalid array index"},
      {"/a/x", "", "Invalid array index"},
      {"/a/0/b", "", "Expected object or array"},
      {"/b", "", "Key not found"},
      {"", R"({"":6,"a":[1,2],"a b":7,"m/n":4,"m~n":5,"o":{"b":1},"s":"text"})", ""},
      {"/", "6", ""},
      {"a", "", "Expected /"},
      {"/m~1n", "4", ""},
      {"/m~0n", "5", ""},
      {"/m~2n", "", "Expected '0' or '1' after escape character '~'"},
      {"#/a%20b", "7", ""},
      {"#/a%zz", "", "Unknown jsonpointer error"},
      {"/s", "text", ""},
      {"/o", R"({"b":1})", ""},
  };
  Host host;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pointer);
    std::string p = std::string("\"") + c.pointer + "\"";
    // The channel is first set to a known text. A failing jsonptrval ends the instrument at init,
    // so the last chnset does not run and "untouched" stays. jsonptrhas has to come before it for
    // the same reason.
    auto out = with_document(host, sample,
                             "ihas jsonptrhas ih, " + p + "\nchnset ihas, \"has\"\n"
                             "Sv = \"untouched\"\nchnset Sv, \"text\"\n"
                             "Sv jsonptrval ih, " + p + "\nchnset Sv, \"text\"");
    // A malformed pointer, such as "a" without its slash, also gives 0 and not an error; an error
    // would stop the lines that follow.
    EXPECT_EQ(host.channel("has"), *c.error ? 0 : 1);
    if (*c.error) {
      EXPECT_TRUE(has_init_error(out, c.error)) << out;
      EXPECT_EQ(host.text_channel("text"), "untouched");
    } else {
      EXPECT_FALSE(has_error(out)) << out;
      EXPECT_EQ(host.text_channel("text"), c.text);
    }
  }
}

TEST(PointerRead, NumbersAndArrays) {
  Host host;
  // The type of the output variable picks the form of jsonptrval. With the elements 1 and 2 the
  // sum is 1 + 10 * 2 = 21, which would be 12 if they came in the wrong order.
  auto out = with_document(host, sample, R"(
    i1 jsonptrval ih, "/a/1"
    chnset i1, "n"
    iarr[] jsonptrval ih, "/a"
    chnset iarr[0] + 10 * iarr[1], "arr"
    Sarr[] jsonptrval ih, "/a"
    chnset Sarr[1], "sarr"
  )");
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_EQ(host.channel("n"), 2);
  EXPECT_EQ(host.channel("arr"), 21);
  EXPECT_EQ(host.text_channel("sarr"), "2");
  // Each output type has its own failure: text that is no number, an object read as a number, and
  // an object read as an array.
  EXPECT_TRUE(has_init_error(with_document(host, sample, R"(i1 jsonptrval ih, "/s")"),
                             "Convert string to double failed"));
  EXPECT_TRUE(has_init_error(with_document(host, sample, R"(i1 jsonptrval ih, "/o")"),
                             "Not a double"));
  EXPECT_TRUE(has_init_error(with_document(host, sample, R"(i1[] jsonptrval ih, "/o")"),
                             "Cannot convert to vector"));
}

TEST(PointerRead, NewDocumentsAndNoHandleOnFailure) {
  Host host;
  // The source takes handle 0, the copy of the whole document 1, and the three array elements 2 to
  // 4. The source is changed only after the copies are made, so reading 1 and not 9 from iarr[0]
  // shows they are independent.
  auto out = with_document(host, R"({"a":[{"x":1},{"x":2},{"x":3}]})", R"(
    iall jsonptr ih, ""
    iarr[] jsonptrarr ih, "/a"
    jsonptrrplval ih, "/a/0/x", 9
    ix jsonptrval iarr[0], "/x"
    chnset iall, "all"
    chnset iarr[0], "first"
    chnset iarr[2], "last"
    chnset ix, "x"
  )");
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_EQ(host.channel("all"), 1);
  EXPECT_EQ(host.channel("first"), 2);
  EXPECT_EQ(host.channel("last"), 4);
  EXPECT_EQ(host.channel("x"), 1) << "the new document is a copy";
  // Failed reads make no document: the next one made is number 5.
  out = host.play(R"(
    ih chnget "doc"
    i1 jsonptr ih, "/zz"
  )");
  EXPECT_TRUE(has_init_error(out, "Key not found")) << out;
  // The empty pointer is valid here but names the root object, which is not an array.
  out = host.play(R"(
    ih chnget "doc"
    i1[] jsonptrarr ih, ""
  )");
  EXPECT_TRUE(has_init_error(out, "Cannot convert to vector")) << out;
  host.play("inext jsoninit\nchnset inext, \"next\"");
  // Handles 0 to 4 went to the first play; a handle taken by either failed read would push this
  // number up.
  EXPECT_EQ(host.channel("next"), 5);
}

// Adding to an array inserts and shifts: 9 at "/a/0" gives [9,1,2]. Index 2, the size, appends,
// and 3 is out of range. Replacing needs an existing element, yet both forms create missing object
// members, parents included. Adding at the empty pointer sets the member with the empty key and
// keeps the rest. Removing needs an existing target.
TEST(PointerWrite, ChangesAndFailuresLeaveTheDocumentAsItWas) {
  struct Case {
    const char *line;
    const char *after; // when error is empty
    const char *error;
  } cases[] = {
      {R"(jsonptraddval ih, "/a/0", 9)", R"({"a":[9.0,1,2]})", ""},
      {R"(jsonptraddval ih, "/a/2", 9)", R"({"a":[1,2,9.0]})", ""},
      {R"(jsonptraddval ih, "/a/-", 9)", R"({"a":[1,2,9.0]})", ""},
      {R"(jsonptraddval ih, "/a/3", 9)", "", "Index exceeds array size"},
      {R"(jsonptraddval ih, "/a/01", 9)", "", "Invalid array index"},
      {R"(jsonptraddval ih, "/b", "v")", R"({"a":[1,2],"b":"v"})", ""},
      {R"(jsonptraddval ih, "/a", "v")", R"({"a":"v"})", ""},
      {R"(jsonptraddval ih, "/x/y/z", 9)", R"({"a":[1,2],"x":{"y":{"z":9.0}}})", ""},
      {R"(jsonptraddval ih, "", 9)", R"({"":9.0,"a":[1,2]})", ""},
      {R"(jsonptraddval ih, "/a/0/q", 9)", "", "Expected object or array"},
      {R"(jsonptraddval ih, "/x/m~2", 9)", "", "Expected '0' or '1' after escape character '~'"},
      {R"(jsonptrrplval ih, "/a/0", 9)", R"({"a":[9.0,2]})", ""},
      {R"(jsonptrrplval ih, "/a/2", 9)", "", "Index exceeds array size"},
      {R"(jsonptrrplval ih, "/a/-", 9)", "", "Index exceeds array size"},
      {R"(jsonptrrplval ih, "/x/y/z", "v")", R"({"a":[1,2],"x":{"y":{"z":"v"}}})", ""},
      {R"(jsonptrrplval ih, "/c", "{}")", R"({"a":[1,2],"c":"{}"})", ""},
      {R"(jsonptrrm ih, "/a/0")", R"({"a":[2]})", ""},
      {R"(jsonptrrm ih, "/a/-")", "", "Index exceeds array size"},
      {R"(jsonptrrm ih, "/c")", "", "Key not found"},
      {R"(jsonptrrm ih, "/x/y")", "", "Key not found"},
  };
  Host host;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    auto out = with_document(host, R"({"a":[1,2]})", c.line);
    if (*c.error) {
      EXPECT_TRUE(has_init_error(out, c.error)) << out;
      // A failure must leave no partial change: "/x/m~2" fails at its second step, and no "x" may
      // be left behind.
      EXPECT_EQ(dump(host), R"({"a":[1,2]})");
    } else {
      EXPECT_FALSE(has_error(out)) << out;
      EXPECT_EQ(dump(host), c.after);
    }
  }
}

TEST(PointerWrite, NumbersKeepFullPrecision) {
  Host host;
  auto out = with_document(host, "{}", R"(
    jsonptraddval ih, "/v", 0.1
    iv jsonptrval ih, "/v"
    chnset iv, "v"
  )");
  EXPECT_FALSE(has_error(out)) << out;
  // The comparison is exact on purpose. A value that had passed through single precision would
  // read back as 0.10000000149011612.
  EXPECT_EQ(host.channel("v"), 0.1);
}

TEST(PointerWrite, DocumentValues) {
  Host host;
  // The document is added to itself, so the value must be a copy taken before the change; the
  // inner object has no "self" of its own.
  auto out = with_document(host, R"({"a":1})", R"(jsonptradd ih, "/self", ih)");
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_EQ(dump(host), R"({"a":1,"self":{"a":1}})");

  // Here the target is alive and only the value's document is gone, which must still stop the
  // write.
  out = with_document(host, R"({"a":1})", R"(
    iother jsoninit
    jsondestroy iother
    jsonptradd ih, "/x", iother
  )");
  EXPECT_TRUE(has_init_error(out, "object has been destroyed")) << out;
  EXPECT_EQ(dump(host), R"({"a":1})");

  // The array goes in as one value, so element 1 becomes [true] and its contents are not spliced
  // into the outer array.
  out = with_document(host, R"({"a":[1,2]})", R"(
    iother jsonloads "[true]"
    jsonptrrpl ih, "/a/1", iother
  )");
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_EQ(dump(host), R"({"a":[1,[true]]})");
}

TEST(PointerWriteK, AddAppendsEveryPeriod) {
  Host host;
  auto out = with_document(host, R"({"a":[]})", R"(
    kn init 0
    kn += 1
    jsonptraddvalk ih, "/a/-", kn
    chnset kn, "n"
  )", 3);
  EXPECT_FALSE(has_error(out)) << out;
  // The note may run for more periods than asked, so the expected text is built from the count it
  // reports.
  int n = static_cast<int>(host.channel("n"));
  ASSERT_GE(n, 3);
  std::string expected = "{\"a\":[";
  // For n = 3 this builds 1.0,2.0,3.0. The first element is 1.0, so the init pass must not add one
  // of its own.
  for (int i = 1; i <= n; ++i)
    expected += std::to_string(i) + ".0" + (i < n ? "," : "");
  EXPECT_EQ(dump(host), expected + "]}");
}

TEST(PointerWriteK, RemoveUntilEmptyThenPerfError) {
  Host host;
  // Each removal shifts the rest down, so "/a/0" empties the array in three periods. The fourth
  // finds no element, and the six periods asked for leave room for that.
  auto out = with_document(host, R"({"a":[1,2,3]})", R"(jsonptrrmk ih, "/a/0")", 6);
  EXPECT_FALSE(has_init_error(out, "")) << out;
  EXPECT_TRUE(has_perf_error(out, "Index exceeds array size")) << out;
  EXPECT_EQ(dump(host), R"({"a":[]})");
}

TEST(PointerReadK, PresenceFollowsTheDocument) {
  Host host;
  // Periods 1 to 6: /b is added in period 3 and removed in period 5.
  auto out = with_document(host, R"({"a":1})", R"(
    kn init 0
    kacc init 0
    kn += 1
    if kn == 3 then
      jsonptraddvalk ih, "/b", 1
    elseif kn == 5 then
      jsonptrrmk ih, "/b"
    endif
    khas jsonptrhask ih, "/b"
    if kn <= 6 then
      kacc = kacc * 10 + khas
    endif
    chnset kacc, "acc"
  )", 8);
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_EQ(host.channel("acc"), 1100);
}

TEST(PointerReadK, TextFollowsTheDocumentUnderJsonptrvalk) {
  Host host;
  // Each period writes both values and reads them back at once. kbad counts the mismatches, so the
  // final 0 covers every period and not just the last.
  auto out = with_document(host, R"({"p":"start","n":0})", R"(
    kn init 0
    kbad init 0
    kn += 1
    Snew sprintfk "v%d", kn
    jsonptrrplvalk ih, "/p", Snew
    jsonptrrplvalk ih, "/n", kn
    Sv jsonptrvalk ih, "/p"
    kv jsonptrvalk ih, "/n"
    if strcmpk(Sv, Snew) != 0 || kv != kn then
      kbad += 1
    endif
    chnset kbad, "bad"
    chnset kn, "n"
  )", 4);
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_GE(host.channel("n"), 4);
  EXPECT_EQ(host.channel("bad"), 0);
  EXPECT_EQ(dump(host), R"({"n":)" + std::to_string(int(host.channel("n"))) +
                            R"(.0,"p":"v)" + std::to_string(int(host.channel("n"))) + R"("})");
}

TEST(PointerReadK, ArraysFollowTheDocumentUnderJsonptrvalk) {
  Host host;
  // The array grows by one element each period, so index kn - 1 is the newest one and both output
  // arrays have to grow with it. The text form expects "1.0" and not "1", as added numbers are
  // written with a decimal part.
  auto out = with_document(host, R"({"a":[]})", R"(
    kn init 0
    kbad init 0
    kn += 1
    jsonptraddvalk ih, "/a/-", kn
    karr[] jsonptrvalk ih, "/a"
    Sarr[] jsonptrvalk ih, "/a"
    Sexpected sprintfk "%d.0", kn
    if karr[kn - 1] != kn || strcmpk(Sarr[kn - 1], Sexpected) != 0 then
      kbad += 1
    endif
    chnset kbad, "bad"
    chnset kn, "n"
  )", 4);
  EXPECT_FALSE(has_error(out)) << out;
  EXPECT_GE(host.channel("n"), 4);
  EXPECT_EQ(host.channel("bad"), 0);
}

TEST(PointerReadK, DestroyedDocumentIsReportedNotRead) {
  Host host;
  ASSERT_TRUE(host.compile(R"(
    instr 100
      ih jsonloads {{ {"a":5} }}
      chnset ih, "doc"
      kv jsonptrval ih, "/a"
      chnset kv, "v"
    endin
  )"));
  host.take_messages();
  // A negative duration holds the note, so it is still reading when the next play destroys its
  // document.
  host.score("i 100 0 -1");
  host.run(3);
  EXPECT_EQ(host.channel("v"), 5);
  // The destroying instrument gets the handle from the channel that the held note set at its init.
  auto out = host.play("ih chnget \"doc\"\njsondestroy ih", 2);
  EXPECT_TRUE(has_perf_error(out, "object has been destroyed")) << out;
}

TEST(PointerReadK, WarmNumberReadAllocatesNothing) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  Host host;
  // Both names of the control-rate read are measured together, on a path that goes through objects
  // and an array.
  EXPECT_EQ(tovrik::test::warm_allocations(host, R"(
    instr 100
      ih jsonloads "{\"statuses\":[{\"user\":{\"id\":12345,\"name\":\"x\"}}]}"
      kv jsonptrval ih, "/statuses/0/user/id"
      kv2 jsonptrvalk ih, "/statuses/0/user/id"
      chnset kv + kv2, "v"
    endin
  )"), 0u);
  // The sum proves that both reads returned the number, so zero allocations does not mean that
  // nothing was read.
  EXPECT_EQ(host.channel("v"), 2 * 12345);
  // A control for the test itself: jsonptr makes a new document and so must allocate. If the
  // counter missed the plugin's heap use, the zero above would prove nothing. Handle 0 is the
  // document the note loaded.
  tovrik::test::AllocationCounter counter;
  host.play(R"(ix jsonptr 0, "/statuses")");
  EXPECT_GT(counter.count(), 0u) << "the counter sees the plugin's allocations";
}
