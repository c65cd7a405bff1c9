// The host's own allocation fails while our opcodes work: Csound prints
// "memory allocate failure" and jumps out of the routine it was called
// from, ending the performance. The csound command must then end as it
// does for an orchestra of its own opcodes, its destroy returning. A shim
// (tests/support/refuse_host_allocation.cpp) refuses the host's Nth
// allocation; the Ns are taken among those made during the performance,
// where each period of the orchestra below asks the host for new blocks.
#include <gtest/gtest.h>

#include <string>

#include "support/csound_process.h"
#include "support/orchestra.h"

using namespace tovrik::test;

namespace {

// A document that grows every period, dumped every period: its text needs
// a larger block each time. The host's own orchestra does the same with
// strings.
const std::string our_growth = "instr 1\n" + growing_document + "endin\n";
const std::string host_growth = R"(
instr 1
  Sa init ""
  kn init 0
  kn += 1
  Sk sprintfk "key%d", kn
  Sa strcatk Sa, Sk
  S1 strcpyk Sa
endin
)";
// 275 control periods.
const std::string short_note = "i 1 0 0.2";

Ending run(const std::string &orchestra, const std::string &setting,
           const std::string &value) {
  TempDir dir;
  std::string file = dir.write("growth.csd", csd("-n -d", orchestra, short_note));
  CsoundProcess csound({}, file,
                       {{"LD_PRELOAD", TOVRIK_ALLOCATION_SHIM}, {setting, value}});
  return csound.finish(std::chrono::seconds(30));
}

// The host's allocations in a whole run that refuses none.
long host_allocations(const std::string &orchestra) {
  Ending counted = run(orchestra, "TOVRIK_COUNT_HOST_ALLOCATIONS", "1");
  auto at = counted.output.rfind("host allocations: ");
  return at == std::string::npos ? 0 : std::stol(counted.output.substr(at + 18));
}

Ending refusing(const std::string &orchestra, long n) {
  return run(orchestra, "TOVRIK_REFUSE_HOST_ALLOCATION", std::to_string(n));
}

} // namespace

TEST(HostAllocation, RefusedDuringThePerformanceEndsItAsWithoutOurOpcodes) {
  if (!*csound_command() || !*TOVRIK_ALLOCATION_SHIM)
    GTEST_SKIP() << "no csound command or no allocation shim on this system";
  if (plugin_is_sanitized())
    GTEST_SKIP() << "the csound command cannot load a sanitized plugin";

  const long host_total = host_allocations(host_growth);
  const long our_total = host_allocations(our_growth);
  ASSERT_GT(host_total, 1000);
  ASSERT_GT(our_total, 1000);
  // The last few hundred are made during the performance: about two per
  // period, against a handful at the end.
  Ending host_only = refusing(host_growth, host_total - 300);
  ASSERT_TRUE(host_only.ended && host_only.exited) << host_only.output;
  ASSERT_NE(host_only.output.find("memory allocate failure"), std::string::npos)
      << host_only.output;

  for (long back : {100, 150, 200, 250, 300, 350, 400, 450, 500}) {
    const long n = our_total - back;
    Ending ours = refusing(our_growth, n);
    ASSERT_TRUE(ours.ended) << "N=" << n << ": still running\n" << ours.output;
    EXPECT_TRUE(ours.exited) << "N=" << n << ": ended by signal " << ours.status
                             << "\n" << ours.output;
    EXPECT_EQ(ours.status, host_only.status) << "N=" << n << "\n" << ours.output;
    EXPECT_NE(ours.output.find("memory allocate failure"), std::string::npos)
        << "N=" << n << "\n" << ours.output;
  }
}
