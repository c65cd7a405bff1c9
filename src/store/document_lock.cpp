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

// The locks the calling thread holds: each entry a lock's address, with its
// lowest bit set when the lock is held alone. The first entries live in the
// thread's own storage, so routines take no heap block for them; a routine
// that holds many documents at once grows a block, kept for the thread.
// Plain data: a thread-local object with a destructor in a module the host
// loads and unloads upsets LeakSanitizer. An entry is made after the lock
// is taken and dropped before it is freed, and a signal fence orders each
// against the count, so the record never claims a hold the thread does not
// have, even when read by a signal handler that interrupted the change.
struct HeldRecord {
  static constexpr uint32_t inline_entries = 8;
  std::uintptr_t few[inline_entries];
  std::uintptr_t *more;
  uint32_t more_capacity;
  uint32_t count;

  std::uintptr_t &at(uint32_t i) {
    return i < inline_entries ? few[i] : more[i - inline_entries];
  }
};
thread_local HeldRecord held __attribute__((tls_model("initial-exec")));

std::uintptr_t entry_of(const DocumentLock *lock, bool alone) {
  return reinterpret_cast<std::uintptr_t>(lock) | (alone ? 1u : 0u);
}

void note_held(std::uintptr_t entry) {
  HeldRecord &record = held;
  if (record.count >= HeldRecord::inline_entries) {
    uint32_t index = record.count - HeldRecord::inline_entries;
    if (index >= record.more_capacity) {
      uint32_t grown = record.more_capacity ? 2 * record.more_capacity : 16;
      void *block = std::realloc(record.more, grown * sizeof(std::uintptr_t));
      if (!block)
        throw std::bad_alloc();
      record.more = static_cast<std::uintptr_t *>(block);
      record.more_capacity = grown;
    }
  }
  record.at(record.count) = entry;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ++record.count;
}

void note_released(std::uintptr_t entry) {
  HeldRecord &record = held;
  // Locks are mostly freed in the reverse order of taking: the entry is
  // found at the top.
  for (uint32_t i = record.count; i-- > 0;)
    if (record.at(i) == entry) {
      record.at(i) = record.at(record.count - 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      --record.count;
      return;
    }
}

template <class Take, class Free> void take_noted(std::uintptr_t entry, Take take, Free free) {
  take();
  try {
    note_held(entry);
  } catch (...) {
    free();
    throw;
  }
}

// The calling thread's holds of one lock.
struct OwnHolds {
  uint32_t shares = 0;
  bool alone = false;
};

OwnHolds own_holds(const DocumentLock *lock) {
  OwnHolds holds;
  HeldRecord &record = held;
  for (uint32_t i = 0; i < record.count; ++i) {
    if (record.at(i) == entry_of(lock, false))
      ++holds.shares;
    else if (record.at(i) == entry_of(lock, true))
      holds.alone = true;
  }
  return holds;
}

} // namespace

void forget_held_locks() {
  std::free(held.more);
  held = HeldRecord{};
}

bool holds_document_lock() { return held.count != 0; }

void DocumentLock::unlock() {
  note_released(entry_of(this, true));
  state_.fetch_and(~writer, std::memory_order_release);
}

void DocumentLock::unlock_shared() {
  note_released(entry_of(this, false));
  state_.fetch_sub(1, std::memory_order_release);
}

bool DocumentLock::take_for_release(std::chrono::steady_clock::time_point deadline) {
  const OwnHolds own = own_holds(this);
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

void DocumentLock::lock() {
  take_noted(entry_of(this, true), [this] { acquire(); },
             [this] { state_.fetch_and(~writer, std::memory_order_release); });
}

void DocumentLock::lock_shared() {
  take_noted(entry_of(this, false), [this] { acquire_shared(); },
             [this] { state_.fetch_sub(1, std::memory_order_release); });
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
