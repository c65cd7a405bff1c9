#include "support/allocation_counter.h"

#include <atomic>

// The sanitizers bring their own allocators, which a malloc defined here
// would bypass (ThreadSanitizer crashes at start-up).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVRIK_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOVRIK_COUNT_ALLOCATIONS 0
#endif
#endif
// Only glibc offers its allocator under other names to call through.
#if !defined(TOVRIK_COUNT_ALLOCATIONS) && !defined(__GLIBC__)
#define TOVRIK_COUNT_ALLOCATIONS 0
#endif
#ifndef TOVRIK_COUNT_ALLOCATIONS
#define TOVRIK_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<int> counters_alive{0};
std::atomic<std::size_t> allocations{0};

inline void note_allocation() {
  if (counters_alive.load(std::memory_order_relaxed) > 0)
    allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

#if TOVRIK_COUNT_ALLOCATIONS
// The C library's own entry points; defining malloc here puts a counter in
// front of every allocation of the process.
extern "C" {
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);

void *malloc(std::size_t size) {
  note_allocation();
  return __libc_malloc(size);
}
void *calloc(std::size_t n, std::size_t size) {
  note_allocation();
  return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t size) {
  note_allocation();
  return __libc_realloc(p, size);
}
}
#endif

namespace tovrik::test {

bool AllocationCounter::available() { return TOVRIK_COUNT_ALLOCATIONS; }

AllocationCounter::AllocationCounter() {
  allocations.store(0);
  counters_alive.fetch_add(1);
}

AllocationCounter::~AllocationCounter() { counters_alive.fetch_sub(1); }

std::size_t AllocationCounter::count() const { return allocations.load(); }

} // namespace tovrik::test
