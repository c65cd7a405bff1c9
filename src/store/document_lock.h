// The lock of one document: shared by routines that read it, held alone by
// one that changes it. Routines hold it for microseconds, less than a
// thread takes to sleep and be woken, so a routine that finds it taken
// waits on the processor, then gives its turn to other threads, then
// sleeps in short steps if the wait goes on (a routine writing a large
// file can hold it for long). A routine that waits to change the document
// keeps new readers out, so a stream of readers cannot shut it out.
#pragma once

#include <atomic>
#include <cstdint>

namespace tovrik {

class DocumentLock {
public:
  void lock();
  void unlock() { state_.fetch_and(~writer, std::memory_order_release); }
  void lock_shared();
  void unlock_shared() { state_.fetch_sub(1, std::memory_order_release); }

private:
  static constexpr uint32_t writer = 1u << 31;
  static constexpr uint32_t writer_waiting = 1u << 30;

  // Zero: free. Otherwise the writer bit, the waiting bit and the number
  // of readers. All zero in zero-filled memory.
  std::atomic<uint32_t> state_{0};
};

} // namespace tovrik
