// A note whose control pass fails while the host runs on several threads
// (-j 4). The host's worker loop goes on through the rest of a note after
// an error, and a second error report turns the same note off again, which
// corrupts the host's list of instances: the next notes of the instrument
// then make it loop for ever. So an opcode that fails ends its note's
// period, and an opcode whose note is already off does nothing. Each case
// runs in a forked child under a watchdog, so a regression fails instead
// of hanging the suite.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/watchdog.h"

using tovrik::test::Host;
using tovrik::test::run_with_watchdog;

namespace {

// Failing control-rate reads: ours of a destroyed document, the host's of
// an array member out of range. In the first note (p4 0) both fail from
// the period the document is destroyed on; the later notes (p4 1) read a
// live document and a member in range.
const char *const ours = "  kv jsonptrval ih, \"/b\"\n";
const char *const host_read = "  kv = kArr[kix]\n";
const char *const ours_in_opcode = "  two_reads ih\n";

std::string orchestra(const std::vector<const char *> &reads) {
  std::string body;
  for (const char *line : reads)
    body += line;
  return R"(
giGone jsonloads "{\"b\": 2}"
giLive jsonloads "{\"b\": 2}"
gkGone init 0

opcode two_reads, 0, i
  ih xin
  kv1 jsonptrval ih, "/b"
  kv2 jsonptrval ih, "/b"
endop

instr 1
  ih = p4 == 0 ? giGone : giLive
  kix = (p4 == 0 && gkGone == 1) ? 5 : 0
  kArr[] fillarray 1, 2
)" + body + R"(
  kone = 1
  Splayed sprintf "played%d", p5
  chnset kone, Splayed
endin

instr 2
  jsondestroy giGone
  gkGone init 1
endin
)";
}

// Plays the failing note, destroys its document while it plays, then starts
// three more notes of the same instrument. Reports the number of error
// reports and which later notes reached their last line.
std::string play(const std::string &orc, int threads) {
  auto *host = new Host(32, {"-j" + std::to_string(threads)});
  if (!host->compile(orc))
    return "compile failed: " + host->take_messages();
  host->score("i 1 0 0.5 0 0");
  host->score("i 2 0.05 0");
  for (int n = 1; n <= 3; ++n)
    host->score("i 1 " + std::to_string(0.05 + 0.05 * n) + " 0.2 1 " +
                std::to_string(n));
  host->run(900); // 0.65 s
  std::string messages = host->take_messages();
  int errors = 0;
  for (auto at = messages.find("PERF ERROR"); at != std::string::npos;
       at = messages.find("PERF ERROR", at + 1))
    ++errors;
  std::string report = "errors " + std::to_string(errors) + ", played";
  for (int n = 1; n <= 3; ++n)
    report += " " + std::to_string(static_cast<int>(
                        host->channel("played" + std::to_string(n))));
  // The host is left as it is: the child ends without tearing it down.
  return report;
}

struct FailingNote {
  const char *name;
  std::vector<const char *> reads;
};

const FailingNote failing_notes[] = {
    {"two of ours", {ours, ours}},
    {"three of ours", {ours, ours, ours}},
    {"ours after the host's", {host_read, ours}},
    {"the host's after ours", {ours, host_read}},
    {"in a user-defined opcode", {ours_in_opcode, ours}},
};

TEST(FailingNotes, UnderFourThreadsEndAsUnderOne) {
  for (const auto &c : failing_notes) {
    SCOPED_TRACE(c.name);
    std::string orc = orchestra(c.reads);
    auto one = run_with_watchdog([&] { return play(orc, 1); },
                                 std::chrono::seconds(20));
    ASSERT_TRUE(one.finished);
    // One report for the failing note, and every later note played.
    EXPECT_EQ(one.report, "errors 1, played 1 1 1");
    auto four = run_with_watchdog([&] { return play(orc, 4); },
                                  std::chrono::seconds(20));
    EXPECT_TRUE(four.finished) << "the host hung";
    EXPECT_EQ(four.report, one.report);
  }
}

} // namespace
