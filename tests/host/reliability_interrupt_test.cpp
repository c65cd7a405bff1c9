// Ctrl-C (SIGINT) or SIGTERM stops a performance while control-rate
// opcodes work, as it stops one without them: the csound command's signal
// handler destroys the host on the thread it interrupted, which may be in
// the middle of one of our routines holding a document's lock, while under
// -j N the other threads carry on with their period. The command must end
// at once, with the exit status and the closing messages of an orchestra
// made of the host's own opcodes.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host_version.h"
#include "support/csound_process.h"

using namespace tovrik::test;

namespace {

// Heavy control-rate work: four notes each dump a 2 MB document every
// period (milliseconds each), or the host's own loop in its place.
const std::string our_work = R"(
instr 1
  ih jsonload ")" TOVRIK_TEST_DATA R"(/corpus/canada.json"
  S1 jsondumpsk ih, 1
  printks "performing\n", 1000
endin
)";
const std::string host_work = R"(
instr 1
  kn = 0
  while kn < 20000 do
    kn += 1
  od
  printks "performing\n", 1000
endin
)";
const std::string four_notes = "i 1 0 1000\ni 1 0 1000\ni 1 0 1000\ni 1 0 1000";

// What the host prints from the signal on, without the timings. Under -j N
// the host's destroy frees its notes while its worker threads still run
// them, and the orchestra of its own opcodes too ends with some number of
// "Segmentation fault" lines (from none to three, varying from run to
// run), and its workers may print the orchestra's marker after the signal;
// those lines are the host's and are left out of the comparison.
// The colour codes the host puts around its messages are left out too:
// where they fall depends on how lines of several threads meet.
std::vector<std::string> closing_lines(const std::string &output) {
  std::vector<std::string> lines;
  auto from = output.find("csound command:");
  if (from == std::string::npos)
    return lines;
  std::string text = output.substr(from);
  for (auto code = text.find("\x1B["); code != std::string::npos;
       code = text.find("\x1B[", code))
    text.erase(code, text.find('m', code) + 1 - code);
  // A worker's marker may also land inside one of the host's lines.
  const std::string marker = "performing\n";
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
    text.erase(at, marker.size());
  std::istringstream rest(text);
  for (std::string line; std::getline(rest, line);)
    if (!line.empty() && line.find("Elapsed time") == std::string::npos &&
        line.find("Segmentation fault") == std::string::npos)
      lines.push_back(line);
  return lines;
}

Ending interrupted(const std::string &orchestra, const std::string &threads,
                   int signal_number) {
  TempDir dir;
  std::string file =
      dir.write("interrupt.csd", csd("-n -d", orchestra, four_notes));
  CsoundProcess csound({"-j", threads}, file);
  EXPECT_TRUE(csound.wait_for("performing", std::chrono::seconds(60)));
  csound.signal(signal_number);
  return csound.finish(std::chrono::seconds(30));
}

class Interrupt : public ::testing::TestWithParam<std::tuple<std::string, int>> {
protected:
  void SetUp() override {
    if (!*csound_command())
      GTEST_SKIP() << "no csound command";
    if (plugin_is_sanitized())
      GTEST_SKIP() << "the csound command cannot load a sanitized plugin";
  }
};

TEST_P(Interrupt, EndsThePerformanceAsWithoutOurOpcodes) {
  const auto &[threads, signal_number] = GetParam();
#if TOVRIK_CSOUND_7
  if (threads != "1")
    GTEST_SKIP() << "Csound 7's csound command destroys the host inside its "
                    "signal handler: under -j 4 the signal often lands while "
                    "the interrupted thread is inside malloc (the first "
                    "periods' dumps), and the handler's free then waits on "
                    "malloc's lock for ever";
#endif
  // The host's own orchestra, to compare with. Its signal handler destroys
  // the host on the thread it interrupts, so a signal that lands inside
  // malloc leaves even an orchestra of the host's opcodes waiting for ever
  // on the heap's lock (seen about once in a few hundred runs): that run
  // says nothing of ours, so it is made again.
  Ending host_only;
  for (int attempt = 0; attempt < 3 && !host_only.ended; ++attempt)
    host_only = interrupted(host_work, threads, signal_number);
  if (!host_only.ended)
    GTEST_SKIP() << "the host's own orchestra did not end after the signal "
                    "in three runs\n"
                 << host_only.output;
  // Rounds, since where the signal lands differs from run to run: it hung
  // in every round before the fix.
  for (int round = 0; round < 3; ++round) {
    Ending ours = interrupted(our_work, threads, signal_number);
    ASSERT_TRUE(ours.ended) << "still running after the signal\n" << ours.output;
    EXPECT_EQ(ours.exited, host_only.exited) << ours.output;
    EXPECT_EQ(ours.status, host_only.status) << ours.output;
    EXPECT_EQ(closing_lines(ours.output), closing_lines(host_only.output))
        << ours.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reliability, Interrupt,
    ::testing::Combine(::testing::Values("1", "4"), ::testing::Values(SIGINT, SIGTERM)),
    [](const auto &info) {
      return "j" + std::get<0>(info.param) +
             (std::get<1>(info.param) == SIGINT ? "_sigint" : "_sigterm");
    });

} // namespace
