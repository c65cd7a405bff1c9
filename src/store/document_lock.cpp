/*
 * Waits on one atomic word until it can be swapped from free to held, or from n readers to n + 1.
 * Both lock calls back off between looks at a taken lock. A waiting writer also raises a bit that
 * turns new readers away.
 */
#include "store/document_lock.h"

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#endif

namespace tovrik {
namespace {

// One step of waiting: first a pause on the processor, then a yield, then
// a short sleep.
class Backoff {
public:
  void wait() {
    // Counted afresh for each lock call: steps 1 to 1999 pause, 2000 to 2199 yield, and from 2200
    // on each sleeps.
    ++steps_;
    if (steps_ < spin_steps)
      relax();
    else if (steps_ < spin_steps + yield_steps)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }

private:
  static constexpr int spin_steps = 2000;
  static constexpr int yield_steps = 200;

  static void relax() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
    _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
  }

  int steps_ = 0;
};

} // namespace

void DocumentLock::lock() {
  Backoff backoff;
  for (;;) {
    uint32_t state = state_.load(std::memory_order_relaxed);
    if ((state & ~writer_waiting) == 0) {
      // Success stores the writer bit alone, which clears the waiting bit; another writer still
      // waiting sets it again on its next round.
      if (state_.compare_exchange_weak(state, writer, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return;
      continue;
    }
    if (!(state & writer_waiting))
      state_.fetch_or(writer_waiting, std::memory_order_relaxed);
    backoff.wait();
  }
}

void DocumentLock::lock_shared() {
  Backoff backoff;
  for (;;) {
    uint32_t state = state_.load(std::memory_order_relaxed);
    if (!(state & (writer | writer_waiting))) {
      if (state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return;
      continue;
    }
    backoff.wait();
  }
}

} // namespace tovrik
