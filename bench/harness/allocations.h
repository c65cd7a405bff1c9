// Counts the heap traffic of the whole process (the benchmark, the host and
// the plugin it loads), so a benchmark can report allocations per period
// and the memory a document holds.
#pragma once

#include <cstdint>

namespace tovrik::bench {

struct HeapCounts {
  uint64_t allocations; // malloc, calloc, realloc and aligned calls
  int64_t live_bytes;   // usable bytes of the blocks not yet freed
};

HeapCounts heap_counts() noexcept;
// The allocations the calling thread made (counted or not), so that the
// audio thread's can be told from a background thread's.
uint64_t thread_allocations() noexcept;

// Counting costs two atomic updates and a size query per allocation, which
// the library under test would not pay in a real program. A timed loop that
// reports no heap figures holds one of these: nothing is counted while it
// lives. (Blocks it allocates and frees cancel out; heap figures are taken
// as differences outside such loops.)
class UncountedScope {
public:
  UncountedScope() noexcept;
  ~UncountedScope();
  UncountedScope(const UncountedScope &) = delete;
  UncountedScope &operator=(const UncountedScope &) = delete;
};

} // namespace tovrik::bench
