// The lock of one document: shared by routines that read it, held alone by
// one that changes it. Routines hold it for microseconds, less than a
// thread takes to sleep and be woken, so a routine that finds it taken
// waits on the processor, then gives its turn to other threads, then
// sleeps in short steps if the wait goes on (a routine writing a large
// file can hold it for long). A routine that waits to change the document
// keeps new readers out, so a stream of readers cannot shut it out.
//
// Each thread keeps a record of the locks it holds. A thread can be taken
// out of a routine that holds one and never come back: the host's signal
// handler destroys the host on the thread it interrupted, and the host
// jumps out of a routine whose allocation fails. Whoever then releases
// every document knows, from the record, which holds are its own thread's
// and need no wait.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstddef>

namespace tovrik {
namespace detail {

// The locks the calling thread holds: each entry a lock's address, with its
// lowest bit set when the lock is held alone. The first entries live in the
// thread's own storage, so routines take no heap block for them; a routine
// that holds many documents at once grows a block, kept for the thread.
// Plain data: a thread-local object with a destructor in a module the host
// loads and unloads upsets LeakSanitizer. An entry is made after the lock
// is taken and dropped before it is freed, and a signal fence orders each
// against the count, so the record never claims a hold the thread does not
// have, even when read by a signal handler that interrupted the change.
struct HeldLocks {
  static constexpr uint32_t inline_entries = 8;
  std::uintptr_t few[inline_entries];
  std::uintptr_t *more;
  uint32_t more_capacity;
  uint32_t count;

  std::uintptr_t &at(uint32_t i) {
    return i < inline_entries ? few[i] : more[i - inline_entries];
  }
};
extern thread_local HeldLocks held_locks __attribute__((tls_model("initial-exec")));

} // namespace detail

class DocumentLock {
public:
  void lock() {
    uint32_t state = 0;
    if (!state_.compare_exchange_weak(state, writer, std::memory_order_acquire,
                                      std::memory_order_relaxed))
      acquire();
    note(true);
  }
  void unlock() {
    forget(true);
    state_.fetch_and(~writer, std::memory_order_release);
  }
  void lock_shared() {
    uint32_t state = state_.load(std::memory_order_relaxed);
    if ((state & (writer | writer_waiting)) ||
        !state_.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                      std::memory_order_relaxed))
      acquire_shared();
    note(false);
  }
  void unlock_shared() {
    forget(false);
    state_.fetch_sub(1, std::memory_order_release);
  }

  // For the release of every document when the host instance goes: takes
  // the lock alone, counting the holds of the calling thread as taken
  // already (its routines that hold them will never return) and waiting
  // for the holds of other threads until `deadline` only. False when
  // another thread still holds the lock then: that thread may still be
  // reading, so nothing under the lock may be freed.
  bool take_for_release(std::chrono::steady_clock::time_point deadline);
  // True while any routine holds the lock (for checks).
  bool held() const { return state_.load(std::memory_order_acquire) & (writer | readers); }
  // Frees the lock whoever holds it: its document has been released.
  void clear() { state_.store(0, std::memory_order_release); }

private:
  void acquire();
  void acquire_shared();

  std::uintptr_t entry(bool alone) const {
    return reinterpret_cast<std::uintptr_t>(this) | (alone ? 1u : 0u);
  }
  void note(bool alone) {
    detail::HeldLocks &held = detail::held_locks;
    if (held.count >= detail::HeldLocks::inline_entries)
      return note_beyond_inline(alone);
    held.few[held.count] = entry(alone);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ++held.count;
  }
  // Locks are mostly freed in the reverse order of taking: the entry is
  // found at the top.
  void forget(bool alone) {
    detail::HeldLocks &held = detail::held_locks;
    if (held.count == 0 || held.count > detail::HeldLocks::inline_entries ||
        held.few[held.count - 1] != entry(alone))
      return forget_below_top(alone);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    --held.count;
  }
  // Grows the thread's record; on failure frees the lock and throws.
  void note_beyond_inline(bool alone);
  void forget_below_top(bool alone);
  struct OwnHolds {
    uint32_t shares = 0;
    bool alone = false;
  };
  OwnHolds own_holds() const;

  static constexpr uint32_t writer = 1u << 31;
  static constexpr uint32_t writer_waiting = 1u << 30;
  static constexpr uint32_t readers = writer_waiting - 1;

  // Zero: free. Otherwise the writer bit, the waiting bit and the number
  // of readers. All zero in zero-filled memory.
  std::atomic<uint32_t> state_{0};
};

// Forgets the calling thread's record of held locks: every document has
// been released, and the routines that held them are gone.
void forget_held_locks();
// True while the calling thread holds a document lock.
bool holds_document_lock();

} // namespace tovrik
