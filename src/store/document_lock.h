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

namespace tovrik {

class DocumentLock {
public:
  void lock();
  void unlock();
  void lock_shared();
  void unlock_shared();

  // For the release of every document when the host instance goes: takes
  // the lock alone, counting the holds of the calling thread as taken
  // already (its routines that hold them will never return) and waiting
  // for the holds of other threads until `deadline` only. False when
  // another thread still holds the lock then: that thread may still be
  // reading, so nothing under the lock may be freed.
  bool take_for_release(std::chrono::steady_clock::time_point deadline);
  // Frees the lock whoever holds it: its document has been released.
  void clear() { state_.store(0, std::memory_order_release); }

private:
  void acquire();
  void acquire_shared();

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
