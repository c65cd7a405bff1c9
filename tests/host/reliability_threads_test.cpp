// Documents shared by many instruments while the host runs them on several
// threads (-j 4): every routine holds its host instance's document lock, so
// the shared document stays whole and every counted change is kept.
#include <gtest/gtest.h>

#include <string>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::Host;
using tovrik::test::no_error;

// The host's -j machinery never frees its thread records and barriers;
// LeakSanitizer is told so, and still sees every other leak.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:csoundCreateThread\nleak:csoundCreateBarrier\n";
}

namespace {

// One shared document; writers set their own member and the shared counter,
// appenders add to and remove from one list, readers dump, list and query
// it, and a driver starts a short note every period that creates documents,
// builds them, inserts one into the shared document and destroys them.
const char *const orchestra = R"(
giDoc jsonloads "{\"counter\": 0, \"list\": [], \"made\": null, \"text\": \"\"}"

instr 1 ; writer p4
  Skey sprintf "w%d", p4
  kc timeinstk
  jsoninsertvalk giDoc, Skey, kc
  jsonptrrplvalk giDoc, "/counter", kc
  Sv sprintfk "v%d", kc
  jsoninsertvalk giDoc, "text", Sv
endin

instr 2 ; appender p4
  kc timeinstk
  jsonptraddvalk giDoc, "/list/-", kc
  jsonptraddvalk giDoc, "/list/0", p4
  jsonptrrmk giDoc, "/list/0"
  jsonptrrmk giDoc, "/list/0"
endin

instr 3 ; reader p4
  S1 jsondumpsk giDoc, 0
  S2 jsondumpsk giDoc, 1
  ks jsonsizek giDoc
  Sk[] jsonkeysk giDoc
  kv jsonptrval giDoc, "/counter"
  kh jsonptrhask giDoc, "/list/0"
  Sw jsongetvalk giDoc, "text"
  Sl[] jsonptrvalk giDoc, "/list"
endin

instr 4 ; creator, one short note per period
  ih jsonloads "{\"a\": [1, 2, 3], \"b\": {\"c\": \"d\"}}"
  jsoninsertval ih, "note", p4
  ia jsonget ih, "a"
  ip jsonptr ih, "/b"
  jsonptraddval ia, "/-", p4
  jsoninsert giDoc, "made", ih
  S1 jsondumps ip, 0
  jsondestroy ip
  jsondestroy ia
  jsondestroy ih
endin

instr 5 ; driver
  kn init 0
  kn += 1
  schedkwhen 1, 0, 0, 4, 0, 1/kr, kn
endin

instr 9 ; the state at the end
  ilist jsonptr giDoc, "/list"
  chnset jsonsize(ilist), "list_size"
  chnset jsonsize(giDoc), "size"
  imade jsonget giDoc, "made"
  chnset jsonsize(imade), "made_size"
  Sd jsondumps giDoc, 0
  chnset Sd, "dump"
endin
)";

} // namespace

TEST(Threads, SharedDocumentStaysWholeUnderFourThreads) {
  constexpr int writers = 8, appenders = 6, readers = 8, periods = 4000;
  Host host(32, {"-j4"});
  ASSERT_TRUE(host.compile(orchestra)) << host.take_messages();
  // Seconds of `periods` control periods at 44100 / 32.
  std::string length = std::to_string(periods * 32.0 / 44100);
  auto start = [&](int instr, int count) {
    for (int i = 1; i <= count; ++i)
      host.score("i " + std::to_string(instr) + " 0 " + length + " " +
                 std::to_string(i));
  };
  start(1, writers);
  start(2, appenders);
  start(3, readers);
  start(5, 1);
  host.score("i 9 " + length + " 0");
  ASSERT_TRUE(host.run(periods + 4));

  std::string out = host.take_messages();
  EXPECT_TRUE(no_error(out)) << out.substr(0, 4000);
  // Every append was matched by its removal; no change was lost or doubled.
  EXPECT_EQ(host.channel("list_size"), 0) << host.text_channel("dump");
  // counter, list, made, text and one member per writer.
  EXPECT_EQ(host.channel("size"), 4 + writers) << host.text_channel("dump");
  EXPECT_EQ(host.channel("made_size"), 3) << host.text_channel("dump");
}
