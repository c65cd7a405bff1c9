// jsonloadk, jsondumpk, jsondumpline and jsondumplinek: file work handed to
// the host instance's background thread. The thread's progress is not
// tied to the periods a test runs, so the tests run periods until what
// they wait for is reported, with a bound that only a hang reaches.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/host.h"
#include "support/orchestra.h"
#include "support/temporary_file.h"

using tovrik::test::Host;
using tovrik::test::no_error;
using tovrik::test::orc_string;
using tovrik::test::temporary_path;
using tovrik::test::temporary_file;

namespace {

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file of about `megabytes` MB: an array of small objects.
std::string large_file(const std::string &name, int megabytes) {
  std::string text = "[";
  const std::string element = R"({"id": 12345, "name": "an element", "values": [1.5, 2.5, 3.5]},)";
  while (text.size() < static_cast<std::size_t>(megabytes) << 20)
    text += element;
  text += "0]";
  return temporary_file(name, text);
}

// Runs periods, giving the background thread time between them, until the
// channel holds `value`; false when a minute's worth of waiting did not do.
bool run_until(Host &host, const std::string &channel, double value) {
  for (int i = 0; i < 600000; ++i) {
    if (host.channel(channel) == value)
      return true;
    host.run(1);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// What jsonload reports for the file: the message of its init error.
std::string jsonload_message(Host &host, const std::string &path) {
  auto out = host.play("ix jsonload " + orc_string(path) + "\n");
  auto at = out.find("INIT ERROR");
  if (at == std::string::npos)
    return "jsonload did not fail: " + out;
  auto colon = out.find(": ", at);
  return out.substr(colon + 2, out.find('\n', colon) - colon - 2);
}

// Instrument 10 loads `path` into gidoc on a trigger in its first period
// and publishes what it reports: "status" the last status other than 0
// and 1, "loading" 1 once a period said 1, "error" the error text.
std::string loader(const std::string &path) {
  return R"(
instr 10
  ktrigger init 1
  kstatus, Serror jsonloadk gidoc, )" + orc_string(path) + R"(, ktrigger
  ktrigger = 0
  if kstatus == 1 then
    chnset 1, "loading"
  elseif kstatus != 0 then
    chnset kstatus, "status"
    chnset Serror, "error"
  endif
endin
)";
}

std::string document_text(Host &host, const std::string &handle) {
  host.play("Sd_ jsondumps " + handle + ", 0\nchnset Sd_, \"doc\"\n");
  return host.text_channel("doc");
}

} // namespace

// The file's content replaces the document's under the same handle, and a
// follower holding the handle reads it from the next period on.
TEST(LiveLoad, FileReplacesTheDocumentFollowersHold) {
  Host host;
  const std::string path =
      temporary_file("live.json", R"({"v": 7, "list": [1, 2]})");
  ASSERT_TRUE(host.compile("gidoc jsonloads \"{\\\"v\\\": 0}\"\n" + loader(path) + R"(
instr 11
  kv, kfound jsonptrfollowk gidoc, "/v"
  chnset kv, "v"
endin
)"));
  host.score("i 11 0 -1");
  host.score("i 10 0 -1");
  ASSERT_TRUE(run_until(host, "status", 2)) << host.take_messages();
  host.run(1);
  EXPECT_TRUE(no_error(host.take_messages()));
  EXPECT_EQ(host.channel("loading"), 1);
  EXPECT_EQ(host.text_channel("error"), "");
  EXPECT_EQ(host.channel("v"), 7);
  EXPECT_EQ(document_text(host, "gidoc"), R"({"list":[1,2],"v":7})");
}

// A file that does not parse or is not there gives the message jsonload
// gives for it, and the document stays as it was.
TEST(LiveLoad, FailuresGiveJsonloadsMessageAndKeepTheDocument) {
  const std::string cases[] = {
      temporary_file("bad.json", R"({"v": oops})"),
      temporary_file("two.json", "1 2"),
      temporary_file("empty.json", ""),
      "no-such-file.json",
      temporary_path("no-such-file.json"),
  };
  for (const std::string &path : cases) {
    SCOPED_TRACE(path);
    Host host;
    const std::string message = jsonload_message(host, path);
    ASSERT_TRUE(host.compile("gidoc jsonloads \"{\\\"v\\\": 0}\"\n" + loader(path)));
    host.score("i 10 0 -1");
    ASSERT_TRUE(run_until(host, "status", -1)) << host.take_messages();
    EXPECT_TRUE(no_error(host.take_messages()));
    EXPECT_EQ(host.text_channel("error"), message);
    EXPECT_EQ(document_text(host, "gidoc"), R"({"v":0})");
  }
}

// A trigger held while a large file loads is refused: one load, one swap.
TEST(LiveLoad, TriggerDuringALoadIsRefusedNotQueued) {
  Host host;
  const std::string path = large_file("large.json", 16);
  ASSERT_TRUE(host.compile("gidoc jsoninit\n" R"(
instr 10
  kperiod timeinstk
  kstatus, Serror jsonloadk gidoc, )" + orc_string(path) + R"(, kperiod <= 3 ? 1 : 0
  kswaps init 0
  if kstatus == 2 then
    kswaps += 1
  endif
  if kperiod > 1 && kperiod <= 3 then
    chnset kstatus, "status_while_loading"
  endif
  chnset kswaps, "swaps"
endin
)"));
  host.score("i 10 0 -1");
  ASSERT_TRUE(run_until(host, "swaps", 1)) << host.take_messages();
  host.run(200);
  EXPECT_TRUE(no_error(host.take_messages()));
  EXPECT_EQ(host.channel("status_while_loading"), 1);
  EXPECT_EQ(host.channel("swaps"), 1);  std::remove(path.c_str());
}

// A document destroyed during a load is not loaded into; a note that ends,
// or a host that goes, during a load leaves no thread behind and no
// document touched.
TEST(LiveLoad, DestroyedDocumentsEndedNotesAndHostsAreLeftAlone) {
  const std::string path = large_file("large2.json", 16);
  {
    Host host;
    ASSERT_TRUE(host.compile("gidoc jsonloads \"[0]\"\n" + loader(path) +
                             "instr 12\njsondestroy gidoc\nendin\n"));
    host.score("i 10 0 -1");
    host.run(1);
    host.score("i 12 0 0");
    ASSERT_TRUE(run_until(host, "status", -1)) << host.take_messages();
    EXPECT_EQ(host.text_channel("error"), "object has been destroyed");
    EXPECT_TRUE(no_error(host.take_messages()));
  }
  {
    Host host;
    ASSERT_TRUE(host.compile("gidoc jsonloads \"[0]\"\n" + loader(path)));
    host.score("i 10 0 0.001"); // ends while the file is read
    host.run(100);
    EXPECT_EQ(document_text(host, "gidoc"), "[0]");
    EXPECT_EQ(host.channel("status"), 0);
  }
  {
    Host host; // goes with the load under way
    ASSERT_TRUE(host.compile("gidoc jsonloads \"[0]\"\n" + loader(path)));
    host.score("i 10 0 -1");
    host.run(2);
  }
  std::remove(path.c_str());
}

TEST(LiveLoad, HandleNamingNoDocumentIsReported) {
  Host host;
  ASSERT_TRUE(host.compile("gidoc = 99\n" + loader("whatever.json")));
  host.score("i 10 0 -1");
  host.run(3);
  EXPECT_TRUE(no_error(host.take_messages()));
  EXPECT_EQ(host.channel("status"), -1);
  EXPECT_EQ(host.text_channel("error"), "cannot obtain data from handle");
}

namespace {

// Instrument 20 saves gidoc to `path` on a trigger in its first period,
// then changes the document, and publishes what the save reports.
std::string saver(const std::string &path, const std::string &pretty) {
  return R"(
instr 20
  ktrigger init 1
  kstatus, Serror jsondumpk gidoc, )" + orc_string(path) + ", ktrigger" + pretty + R"(
  ktrigger = 0
  jsonptrrplvalk gidoc, "/v", 2
  if kstatus != 0 && kstatus != 1 then
    chnset kstatus, "status"
    chnset Serror, "error"
  endif
endin
)";
}

} // namespace

// The file holds the document as it was in the trigger's period, written
// as jsondump writes it.
TEST(LiveSave, WritesTheDocumentAsItWasWhenTriggered) {
  struct Case {
    const char *pretty;
    const char *text;
  } cases[] = {
      {"", "{\n    \"v\": 1\n}"},
      {", 1", "{\n    \"v\": 1\n}"},
      {", 0", R"({"v":1})"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pretty);
    Host host;
    const std::string path = temporary_path("saved.json");
    std::remove(path.c_str());
    ASSERT_TRUE(host.compile("gidoc jsonloads \"{\\\"v\\\": 1}\"\n" + saver(path, c.pretty)));
    host.score("i 20 0 -1");
    ASSERT_TRUE(run_until(host, "status", 2)) << host.take_messages();
    EXPECT_TRUE(no_error(host.take_messages()));
    EXPECT_EQ(host.text_channel("error"), "");
    EXPECT_EQ(file_text(path), c.text);
    // jsondump's own text, for comparison.
    host.play(std::string("iv jsonloads \"{\\\"v\\\": 1}\"\njsondump iv, ") +
              orc_string(path) + c.pretty + "\n");
    EXPECT_EQ(file_text(path), c.text);
  }
}

TEST(LiveSave, FailuresAreReportedAndLeaveTheNoteGoing) {
  {
    Host host;
    ASSERT_TRUE(host.compile("gidoc jsonloads \"{\\\"v\\\": 1}\"\n" +
                             saver(temporary_path("no/such/folder/x.json"), "")));
    host.score("i 20 0 -1");
    ASSERT_TRUE(run_until(host, "status", -1)) << host.take_messages();
    EXPECT_EQ(host.text_channel("error"), "could not open file for writing");
    EXPECT_TRUE(no_error(host.take_messages()));
  }
  {
    Host host;
    ASSERT_TRUE(host.compile("gidoc jsonloads \"{}\"\n" R"(
instr 20
  kperiod timeinstk
  kstatus, Serror jsondumpk gidoc, )" + orc_string(temporary_path("x.json")) +
                             R"(, kperiod == 3 ? 1 : 0
  chnset kstatus, "status"
  chnset Serror, "error"
endin
instr 21
  jsondestroy gidoc
endin
)"));
    host.score("i 20 0 -1");
    host.run(1);
    host.score("i 21 0 0");
    ASSERT_TRUE(run_until(host, "status", -1)) << host.take_messages();
    EXPECT_EQ(host.text_channel("error"), "object has been destroyed");
  }
}

// Lines queued by notes are all in the file, in order, once the host is
// gone; a note's lines beyond its queue are dropped and counted, never
// waited for.
TEST(LiveLines, EveryLineQueuedIsWrittenOrCounted) {
  const std::string path = temporary_path("log.jsonl");
  std::remove(path.c_str());
  constexpr int periods = 300;
  {
    Host host;
    ASSERT_TRUE(host.compile(R"(
instr 1
  idoc jsoninit
  jsoninsertval idoc, "note", p4
  idropped jsondumpline idoc, )" + orc_string(path) + R"(
  chnset idropped, "init_dropped"
endin
instr 2
  idoc jsoninit
  kperiod timeinstk
  jsoninsertvalk idoc, "period", kperiod
  kdropped jsondumplinek idoc, )" + orc_string(path) + R"(, 1, 4
  chnset kdropped, "dropped"
endin
)"));
    for (int note = 1; note <= 3; ++note)
      host.score("i 1 0 0 " + std::to_string(note));
    host.run(2);
    host.score("i 2 0 -1");
    host.run(periods);
    EXPECT_TRUE(no_error(host.take_messages()));
    EXPECT_EQ(host.channel("init_dropped"), 0);
  }
  // The host is gone: every queued line is in the file.
  std::istringstream lines(file_text(path));
  std::string line;
  int notes = 0, logged = 0, last_period = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("{\"note\":", 0) == 0) {
      EXPECT_EQ(line, "{\"note\":" + std::to_string(++notes) + ".0}");
      continue;
    }
    ASSERT_EQ(line.rfind("{\"period\":", 0), 0u) << line;
    const int period = std::stoi(line.substr(10));
    EXPECT_GT(period, last_period) << "lines out of order";
    last_period = period;
    ++logged;
  }
  EXPECT_EQ(notes, 3);
  EXPECT_GT(logged, 0);
  EXPECT_LE(logged, periods + 1);
}

TEST(LiveLines, LinesThatCannotBeWrittenAreCounted) {
  Host host;
  ASSERT_TRUE(host.compile(R"(
instr 2
  idoc jsoninit
  kperiod timeinstk
  kdropped jsondumplinek idoc, )" + orc_string(temporary_path("no/such/folder/log.jsonl")) +
                           R"(, kperiod <= 10 ? 1 : 0
  chnset kdropped, "dropped"
endin
)"));
  host.score("i 2 0 -1");
  ASSERT_TRUE(run_until(host, "dropped", 10)) << host.take_messages();
  host.run(100);
  EXPECT_EQ(host.channel("dropped"), 10);
  EXPECT_TRUE(no_error(host.take_messages()));
}

// The appenders read their document as the other readers do: a handle that
// names nothing stops the note at init, a document destroyed while the
// note plays stops it in the next line's period, with the store's messages.
TEST(LiveLines, HandlesThatNameNoDocumentStopTheNote) {
  const std::string path = temporary_path("unused.jsonl");
  Host host;
  auto out = host.play("idropped jsondumpline 99, " + orc_string(path) + "\n");
  EXPECT_TRUE(tovrik::test::has_init_error(out, "cannot obtain data from handle")) << out;
  out = host.play("ih jsoninit\njsondestroy ih\nidropped jsondumpline ih, " +
                  orc_string(path) + "\n");
  EXPECT_TRUE(tovrik::test::has_init_error(out, "object has been destroyed")) << out;
  ASSERT_TRUE(host.compile("gidoc jsoninit\ninstr 31\njsondestroy gidoc\nendin\n"));
  out = host.play("kperiod timeinstk\n"
                  "kdropped jsondumplinek gidoc, " + orc_string(path) + ", 1\n"
                  "if kperiod == 2 then\n  event \"i\", 31, 0, 0\nendif\n",
                  4);
  EXPECT_TRUE(tovrik::test::has_perf_error(out, "object has been destroyed")) << out;
}
