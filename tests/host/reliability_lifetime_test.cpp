// Host instances that are made, filled with documents, reset and destroyed
// over and over give all that memory back: the documents still live at a
// reset or at the end are released with the instance. Under
// AddressSanitizer the same run is checked for leaks at exit.
#include <gtest/gtest.h>

#include <csound/csound.h>
#include <malloc.h>

#include <string>

#include "support/allocation_counter.h"
#include "support/host.h"
#include "support/orchestra.h"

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
