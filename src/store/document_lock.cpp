#include "store/document_lock.h"

#include <chrono>
#include <cstdlib>
#include <new>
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

namespace detail {
thread_local HeldLocks held_locks __attribute__((tls_model("initial-exec")));
} // namespace detail

void forget_held_locks() {
  std::free(detail::held_locks.more);
  detail::held_locks = detail::HeldLocks{};
}

bool holds_document_lock() { return detail::held_locks.count != 0; }

void DocumentLock::note_beyond_inline(bool alone) {
  detail::HeldLocks &held = detail::held_locks;
  uint32_t index = held.count - detail::HeldLocks::inline_entries;
  if (index >= held.more_capacity) {
    uint32_t grown = held.more_capacity ? 2 * held.more_capacity : 16;
    void *block = std::realloc(held.more, grown * sizeof(std::uintptr_t));
    if (!block) {
      if (alone)
        state_.fetch_and(~writer, std::memory_order_release);
      else
        state_.fetch_sub(1, std::memory_order_release);
      throw std::bad_alloc();
    }
    held.more = static_cast<std::uintptr_t *>(block);
    held.more_capacity = grown;
  }
  held.at(held.count) = entry(alone);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ++held.count;
}

void DocumentLock::forget_below_top(bool alone) {
  detail::HeldLocks &held = detail::held_locks;
  for (uint32_t i = held.count; i-- > 0;)
    if (held.at(i) == entry(alone)) {
      held.at(i) = held.at(held.count - 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      --held.count;
      return;
    }
}

// The calling thread's holds of a lock.
DocumentLock::OwnHolds DocumentLock::own_holds() const {
  OwnHolds holds;
  detail::HeldLocks &held = detail::held_locks;
  for (uint32_t i = 0; i < held.count; ++i) {
    if (held.at(i) == entry(false))
      ++holds.shares;
    else if (held.at(i) == entry(true))
      holds.alone = true;
  }
  return holds;
}

bool DocumentLock::take_for_release(std::chrono::steady_clock::time_point deadline) {
  const OwnHolds own = own_holds();
  Backoff backoff;
  for (;;) {
    uint32_t state = state_.load(std::memory_order_acquire);
    const bool others_write = (state & writer) && !own.alone;
    if (!others_write && (state & readers) <= own.shares) {
      if (state_.compare_exchange_weak(state, writer, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return true;
      continue;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    backoff.wait();
  }
}

void DocumentLock::acquire() {
  Backoff backoff;
  for (;;) {
    uint32_t state = state_.load(std::memory_order_relaxed);
    if ((state & ~writer_waiting) == 0) {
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

void DocumentLock::acquire_shared() {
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
