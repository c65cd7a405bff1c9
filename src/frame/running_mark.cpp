#include "frame/running_mark.h"

#include <chrono>
#include <thread>

namespace tovrik {
namespace {

// The address of a byte of the calling thread's own: names the thread.
const void *this_thread() {
  static thread_local char byte __attribute__((tls_model("initial-exec")));
  return &byte;
}

// Routines run for microseconds, a large dump for milliseconds.
constexpr std::chrono::milliseconds longest_wait{500};

} // namespace

bool RunningMark::enter() {
  // Plain stores and loads, as cheap as any field of the block: a routine
  // under way is seen by end() long before it finishes. One that starts
  // within nanoseconds of the end may miss it, as the host's own opcodes
  // of the note would; the seq_cst pair that closes that window cost 8 ns
  // a call, half of what a small control-rate routine costs.
  runner_.store(this_thread(), std::memory_order_relaxed);
  if (ended_.load(std::memory_order_relaxed)) {
    leave();
    return false;
  }
  return true;
}

void RunningMark::end() {
  ended_.store(true, std::memory_order_seq_cst);
  const void *self = this_thread();
  const auto deadline = std::chrono::steady_clock::now() + longest_wait;
  for (;;) {
    const void *runner = runner_.load(std::memory_order_seq_cst);
    if (!runner || runner == self || std::chrono::steady_clock::now() >= deadline)
      return;
    std::this_thread::yield();
  }
}

} // namespace tovrik
