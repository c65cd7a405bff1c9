// Documents under the host's threads (-j 4): every routine holds the lock
// of each document it works on, shared to read and alone to change, so a
// shared document stays whole, every counted change is kept, documents of
// their own take no one else's changes, and two documents taken together
// never leave two routines waiting on each other.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <shared_mutex>
#include <string>
#include <thread>

#include "store/document_locks.h"
#include "store/store.h"
#include "support/host.h"
#include "support/orchestra.h"
#include "support/temporary_file.h"
#include "support/watchdog.h"

using tovrik::test::Host;
using tovrik::test::no_error;

// The host's -j machinery never frees its thread records and barriers;
// LeakSanitizer is told so, and still sees every other leak.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:csoundCreateThread\nleak:csoundCreateBarrier\n";
}

namespace {

// Seconds of `periods` control periods at 44100 / 32, for a score line.
std::string seconds_of(int periods) {
  return std::to_string(periods * 32.0 / 44100);
}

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
  chnset(jsonsize(ilist), "list_size")
  chnset(jsonsize(giDoc), "size")
  imade jsonget giDoc, "made"
  chnset(jsonsize(imade), "made_size")
  Sd jsondumps giDoc, 0
  chnset Sd, "dump"
endin
)";

} // namespace

TEST(Threads, SharedDocumentStaysWholeUnderFourThreads) {
  constexpr int writers = 8, appenders = 6, readers = 8, periods = 4000;
  Host host(32, {"-j4"});
  ASSERT_TRUE(host.compile(orchestra)) << host.take_messages();
  std::string length = seconds_of(periods);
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

namespace {

// Every instance changes a document of its own every period: work on
// different documents runs side by side and none of it lands elsewhere.
const char *const own_documents = R"(
giDocs[] init 16

instr 1 ; p4: which document
  ih jsonloads "{\"n\": 0, \"list\": []}"
  giDocs[p4] = ih
  kc init 0
  kc += 1
  jsonptrrplvalk ih, "/n", kc
  jsonptraddvalk ih, "/list/-", kc
  S1 jsondumpsk ih, 0
endin

instr 9 ; counts documents whose list is not 1, 2, ..., n
  ibad = 0
  idoc = 0
  while idoc < 16 do
    ih = giDocs[idoc]
    icount jsonptrval ih, "/n"
    ilist jsonptr ih, "/list"
    ibad += jsonsize(ilist) == icount ? 0 : 1
    ii = 0
    while ii < icount do
      Sp sprintf "/list/%d", ii
      iv jsonptrval ih, Sp
      ibad += iv == ii + 1 ? 0 : 1
      ii += 1
    od
    idoc += 1
  od
  chnset ibad, "bad"
endin
)";

} // namespace

TEST(Threads, DocumentsOfTheirOwnKeepEveryChange) {
  constexpr int periods = 3000;
  Host host(32, {"-j4"});
  ASSERT_TRUE(host.compile(own_documents)) << host.take_messages();
  std::string length = seconds_of(periods);
  for (int i = 0; i < 16; ++i)
    host.score("i 1 0 " + length + " " + std::to_string(i));
  host.score("i 9 " + length + " 0");
  ASSERT_TRUE(host.run(periods + 4));
  std::string out = host.take_messages();
  EXPECT_TRUE(no_error(out)) << out.substr(0, 4000);
  EXPECT_EQ(host.channel("bad"), 0);
}

namespace {

// Init passes copy between documents (merge, insertion of documents, of
// an array of documents that holds the target itself) in every period,
// between periods whose workers write and read both documents and read a
// large object member by member. Every copy finds its documents whole and
// the writers' members stay in place.
const char *const copies_between_documents = R"(
giA jsonloads "{\"a\": 0, \"big\": {}}"
giB jsonloads "{\"b\": 0}"
giC jsoninit

instr 1 ; a writer and a reader of both documents
  kc timeinstk
  jsonptrrplvalk giA, "/a", kc
  jsonptrrplvalk giB, "/b", kc
  S1 jsondumpsk giA, 0
  S2 jsondumpsk giB, 0
  Sk[] jsonkeysk giA
endin

instr 2 ; copies between the documents, one short note per period
  jsonmerge giA, giB, 1
  jsonmerge giB, giA, 1
  iboth[] fillarray giA, giB
  jsoninsert giC, "both", iboth
  jsonptradd giC, "/b", giB
endin

instr 3 ; a large object: many members, read by many
  ii = 0
  while ii < 200 do
    Sp sprintf "/big/m%03d", ii
    jsonptraddval giA, Sp, ii
    ii += 1
  od
endin

instr 4 ; reads members of the large object every period
  kv jsonptrval giA, "/big/m150"
  Sv jsonptrval giA, "/big"
  ks jsonsizek giA
endin

instr 5 ; driver
  schedkwhen 1, 0, 0, 2, 0, 1/kr
endin

instr 9
  chnset(jsonptrval:i(giA, "/big/m150"), "m150")
  chnset(jsonsize(jsonptr(giA, "/big")), "big_size")
  Sd jsondumps giB, 0
  chnset Sd, "b"
endin
)";

} // namespace

TEST(Threads, CopiesBetweenDocumentsBetweenPeriodsOfWorkers) {
  constexpr int periods = 2000;
  Host host(32, {"-j4"});
  ASSERT_TRUE(host.compile(copies_between_documents)) << host.take_messages();
  std::string length = seconds_of(periods);
  host.score("i 3 0 0");
  for (int i = 0; i < 6; ++i)
    host.score("i 1 0 " + length);
  for (int i = 0; i < 6; ++i)
    host.score("i 4 0.01 " + length);
  host.score("i 5 0.01 " + length);
  host.score("i 9 " + seconds_of(periods + 70) + " 0");
  ASSERT_TRUE(host.run(periods + 200));
  std::string out = host.take_messages();
  EXPECT_TRUE(no_error(out)) << out.substr(0, 4000);
  EXPECT_EQ(host.channel("m150"), 150);
  EXPECT_EQ(host.channel("big_size"), 200);
  // A's members were merged into B beside B's own.
  std::string b = host.text_channel("b");
  EXPECT_EQ(b.find("{\"a\":"), 0u) << b.substr(0, 400);
  EXPECT_NE(b.find("\"b\":"), std::string::npos) << b.substr(0, 400);
  EXPECT_NE(b.find("\"m199\":199"), std::string::npos) << b.substr(0, 400);
}

namespace {

// Routines that take two documents in opposite roles, one that names the
// same document twice, and one that reads alone, all at once. Taken in
// address order the locks never leave two of them waiting on each other,
// and each change made alone is counted once.
std::string lock_two_documents_both_ways() {
  tovrik::Slot first, second;
  long changes_first = 0, changes_second = 0;
  constexpr int rounds = 20000;
  auto change = [&](tovrik::Slot &target, tovrik::Slot &source,
                    long &count) {
    for (int i = 0; i < rounds; ++i) {
      tovrik::DocumentLocks locks;
      locks.add(target, true);
      locks.add(source, false);
      locks.lock_all();
      ++count;
    }
  };
  std::thread one(change, std::ref(first), std::ref(second), std::ref(changes_first));
  std::thread two(change, std::ref(second), std::ref(first), std::ref(changes_second));
  std::thread three(change, std::ref(first), std::ref(first), std::ref(changes_first));
  std::thread four([&] {
    for (int i = 0; i < rounds; ++i) {
      std::shared_lock<tovrik::DocumentLock> reading(second.lock);
    }
  });
  for (auto *t : {&one, &two, &three, &four})
    t->join();
  return std::to_string(changes_first) + " " + std::to_string(changes_second);
}

} // namespace

TEST(Threads, TwoDocumentsLockedInEitherRoleNeverWaitOnEachOther) {
  auto result = tovrik::test::run_with_watchdog(lock_two_documents_both_ways,
                                                std::chrono::seconds(60));
  ASSERT_TRUE(result.finished) << "the routines waited on each other";
  EXPECT_EQ(result.report, "40000 20000");
}

namespace {

// The background file opcodes among the host's threads: a document
// reloaded from a file while readers read it, saved, logged line by line,
// and loads started by short notes that end, or whose document goes,
// before the load is done.
const char *const background_files = R"(
giDoc jsonloads "{\"n\": 0, \"list\": [1, 2, 3]}"

instr 1 ; reloads giDoc from its file every 20 periods, counting the reloads
  kc timeinstk
  kreloads init 0
  kstatus, Serror jsonloadk giDoc, "@DIR@live-a.json", kc % 20 == 1 ? 1 : 0
  if kstatus == -1 then
    printks "load failed: %s\n", 0, Serror
  elseif kstatus == 2 then
    kreloads += 1
    chnset kreloads, "reloads"
  endif
endin

instr 2 ; reads it
  kv jsonptrval giDoc, "/n"
  Sl[] jsonptrvalk giDoc, "/list"
  S1 jsondumpsk giDoc, 0
  kf, kfound jsonptrfollowk giDoc, "/list/2"
endin

instr 3 ; saves and logs it
  kc timeinstk
  kstatus, Serror jsondumpk giDoc, "@DIR@live-saved.json", kc % 10 == 0 ? 1 : 0
  kdropped jsondumplinek giDoc, "@DIR@live-log.jsonl", kc % 3 == 0 ? 1 : 0, 8
endin

instr 4 ; a short note loading into a document it destroys
  ih jsoninit
  kstatus, Serror jsonloadk ih, "@DIR@live-a.json", 1
  jsondestroy ih
  idropped jsondumpline giDoc, "@DIR@live-log.jsonl"
endin

instr 5 ; driver: one short note per period
  schedkwhen 1, 0, 0, 4, 0, 2/kr
endin

instr 9
  chnset(jsonptrval:i(giDoc, "/list/2"), "third")
  chnset(jsonsize(giDoc), "size")
endin
)";

std::string replaced(std::string text, const std::string &mark, const std::string &by) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), by);
  return text;
}

} // namespace

TEST(Threads, BackgroundFileWorkBesideFourThreads) {
  constexpr int periods = 3000;
  const std::string dir = tovrik::test::temporary_path("");
  {
    std::string content = "{\"n\": 1, \"list\": [";
    for (int i = 0; i < 2000; ++i)
      content += std::to_string(i) + ", ";
    content += "0], \"name\": \"reloaded\"}";
    FILE *file = std::fopen((dir + "live-a.json").c_str(), "w");
    ASSERT_TRUE(file);
    std::fputs(content.c_str(), file);
    std::fclose(file);
  }
  Host host(32, {"-j4"});
  ASSERT_TRUE(host.compile(replaced(background_files, "@DIR@", dir))) << host.take_messages();
  std::string length = seconds_of(periods);
  host.score("i 1 0 -1");
  for (int i = 0; i < 6; ++i)
    host.score("i 2 0 " + length);
  host.score("i 3 0 " + length);
  host.score("i 5 0 " + length);
  ASSERT_TRUE(host.run(periods));
  // The periods run as fast as the machine allows, and a loaded machine may
  // not have given the worker its turn yet: the reloader plays on until a
  // reload is in (the bound only catches a worker that never answers).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (host.channel("reloads") < 1 && std::chrono::steady_clock::now() < deadline)
    ASSERT_TRUE(host.run(10));
  ASSERT_GE(host.channel("reloads"), 1) << host.take_messages().substr(0, 4000);
  host.score("i 9 0 0");
  ASSERT_TRUE(host.run(4));
  std::string out = host.take_messages();
  EXPECT_TRUE(no_error(out)) << out.substr(0, 4000);
  EXPECT_EQ(out.find("load failed"), std::string::npos) << out.substr(0, 4000);
  // The reloaded content, whole.
  EXPECT_EQ(host.channel("third"), 2);
  EXPECT_EQ(host.channel("size"), 3);
}
