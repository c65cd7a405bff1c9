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

} // namespace tovrik::bench
