// Control-rate opcodes must not grow host memory, however long they run.
#include <gtest/gtest.h>

#include <malloc.h>

#include "support/host.h"

using tovrik::test::Host;

namespace {

// Plays instrument 1 for `warm` periods, then for `periods` more, and
// checks that the heap in use did not grow meanwhile and that no error was
// reported. Returns the messages.
std::string expect_flat(Host &host, int warm, int periods) {
  host.score("i 1 0 -1");
  EXPECT_TRUE(host.run(warm));
  auto before = mallinfo2().uordblks;
  EXPECT_TRUE(host.run(periods));
  auto after = mallinfo2().uordblks;
  auto out = host.take_messages();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  // Generous: a leak of one small block per period would be far larger.
  EXPECT_LT(after, before + 64 * 1024) << before << " -> " << after;
  return out;
}

} // namespace

TEST(Memory, ControlRateOutputsStayFlat) {
  Host host;
  ASSERT_TRUE(host.compile(R"(
    instr 1
      ih jsonloads "{\"a\": \"a text value\", \"l\": [\"x\", 1, [2]], \"o\": {\"k\": 1}}"
      il jsonloads "[\"x\", \"y\", 1, [2], {\"z\": null}]"
      kc timeinstk
      S1 jsondumpsk ih
      S2 jsondumpsk ih, 0
      S3 jsongetvalk ih, "a"
      S4 jsongetvalk ih, "o"
      S5 jsongetvalk ih, 1
      Sk[] jsonkeysk ih
      Sa[] jsonarrvalk il
      ka[] jsonarrval il
      ks jsonsizek ih
      Sv sprintfk "v%d", kc % 1000
      jsoninsertvalk ih, "changing", Sv
    endin
  )")) << host.take_messages();
  expect_flat(host, 2000, 20000);
}

// The real-time opcodes over a long run: texts of three sizes parsed in
// turn, a query whose results change size, followers of a member that
// comes and goes.
TEST(Memory, RealTimeOpcodesStayFlat) {
  Host host;
  ASSERT_TRUE(host.compile(R"(
    instr 1
      ih jsoninit
      ir jsoninit
      kc timeinstk
      kturn = kc % 3
      if kturn == 0 then
        Stext strcpyk "[1]"
      elseif kturn == 1 then
        Stext strcpyk {{ {"notes": [60, 64, 67], "name": "a longer text value"} }}
      else
        Stext strcpyk {{ {"notes": [{"n": 1}, {"n": 2}, {"n": 3}, {"n": 4}, {"n": 5}]} }}
      endif
      kstatus, Serror jsonloadsk ih, Stext
      kn jsonpathk ih, "$..n", ir
      kv, kf jsonptrfollowk ih, "/notes/0"
      Sv, kfs jsonptrfollowk ih, "/name", "none"
      kl[], kfl jsonptrfollowk ih, "/notes"
      kt jsontypek ih
      chnset kstatus + kn + kt, "sum"
    endin
  )")) << host.take_messages();
  auto out = expect_flat(host, 3000, 30000);
  // The opcodes ran to the end.
  EXPECT_GT(host.channel("sum"), 1) << out;
}

// A note that reinitialises its opcodes every period (reinit ... rireturn)
// runs their init again and again; what an opcode holds is released once,
// when the note ends, so each init must not leave more behind.
TEST(Memory, ReinitEveryPeriodStaysFlat) {
  Host host;
  ASSERT_TRUE(host.compile(R"(
    gih jsonloads "{\"a\": [1, 2, 3]}"
    gir jsoninit
    gis jsoninit
    instr 1
      reinit again
    again:
      kn jsonpathk gih, "$.a[*]", gir
      kstatus, Serror jsonloadsk gis, "[1, 2, 3]"
      jsonpathrplvalk gis, "$[0]", 1
      chnset kn + kstatus, "sum"
      rireturn
    endin
  )")) << host.take_messages();
  auto out = expect_flat(host, 2000, 20000);
  EXPECT_GT(host.channel("sum"), 1) << out;
}
