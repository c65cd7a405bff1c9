// Counts the heap allocations (malloc, calloc, realloc, and so operator
// new) made in the whole process while an AllocationCounter lives, the
// plugin the host loads included, so a test can show that a warm path
// allocates nothing. Sanitizer builds keep their own allocator; there
// counting is unavailable.
#pragma once

#include <cstddef>

namespace tovrik::test {

class AllocationCounter {
public:
  static bool available();

  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter &) = delete;
  AllocationCounter &operator=(const AllocationCounter &) = delete;

  std::size_t count() const;
};

} // namespace tovrik::test
