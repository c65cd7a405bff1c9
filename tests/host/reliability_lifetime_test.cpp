// Host instances that are made, filled with documents, reset and destroyed
// over and over give all that memory back: the documents still live at a
// reset or at the end are released with the instance. Under
// AddressSanitizer the same run is checked for leaks at exit.
#include <gtest/gtest.h>

#include <csound/csound.h>
#include <malloc.h>

#include <chrono>
#include <string>

#include "support/allocation_counter.h"
#include "support/host.h"
#include "support/orchestra.h"
#include "support/watchdog.h"
#include "store/store.h"

using tovrik::test::Host;
using tovrik::test::no_error;

namespace {

// 200 documents of 100 members each, about 3 MB, none destroyed; one
// control-rate opcode still holding its document when the host stops.
const char *const fill = R"(
  Sv = "a value long enough to need its own block of memory, not inline"
  idoc = 0
  while idoc < 200 do
    ih jsoninit
    ik = 0
    while ik < 100 do
      Sk sprintf "key%d", ik
      jsoninsertval ih, Sk, Sv
      ik += 1
    od
    idoc += 1
  od
  S1 jsondumpsk ih
  jsonptraddvalk ih, "/list", 1
)";

enum class ending { reset_then_destroy, destroy };

void one_host(ending how) {
  Host host;
  std::string out = host.play(fill, 3);
  EXPECT_TRUE(no_error(out) && out.find("COMPILE FAILED") == std::string::npos) << out;
  if (how == ending::reset_then_destroy)
    csoundReset(host.csound());
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

} // namespace

TEST(Lifetime, HostsFilledResetAndDestroyedStayFlat) {
  for (ending how : {ending::reset_then_destroy, ending::destroy}) {
    // The host's own first-use allocations settle in the first rounds.
    for (int i = 0; i < 3; ++i)
      one_host(how);
    std::size_t before = heap_in_use();
    for (int i = 0; i < 20; ++i)
      one_host(how);
    std::size_t after = heap_in_use();
    if (!tovrik::test::AllocationCounter::available())
      continue; // sanitizer allocators: the leak check at exit decides
    // Twenty rounds of kept documents would be some 60 MB.
    EXPECT_LT(after, before + 1024 * 1024)
        << (how == ending::destroy ? "destroy: " : "reset: ") << before
        << " -> " << after;
  }
}

// A reset while a routine of another thread holds a document's lock and
// never lets go (a thread stuck, or gone without unwinding) returns after
// a bounded wait; that document is left unfreed, since its reader might
// still be reading. Run under a watchdog: before, the reset waited for
// ever.
TEST(Lifetime, ResetReturnsWhileALockIsHeldForEver) {
  auto result = tovrik::test::run_with_watchdog(
      [] {
        Host host;
        std::string out = host.play("ih jsonloads \"null\"\nchnset ih, \"h\"\n", 1);
        if (!no_error(out))
          return "errors: " + out;
        tovrik::Store *store = tovrik::find_store(host.csound());
        tovrik::Slot *slot = store ? store->find(host.channel("h")) : nullptr;
        if (!slot)
          return std::string("no document");
        // This program's own copy of the lock code: to the plugin, a hold
        // of another thread.
        slot->lock.lock_shared();
        csoundReset(host.csound());
        return std::string("returned");
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(result.finished) << "the reset never returned";
  EXPECT_EQ(result.report, "returned");
}
