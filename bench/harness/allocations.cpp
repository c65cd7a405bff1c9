// Replaces the C allocator's entry points for the whole process (the
// executable's definitions win over the C library's for every shared
// library, the host's and the plugin's included) and forwards to glibc.
#include "harness/allocations.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
// glibc's own names for the allocator functions; calling malloc or free here instead would enter
// the replacements below and recurse without end.
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void *__libc_memalign(std::size_t, std::size_t);
void __libc_free(void *);
}

namespace {

std::atomic<uint64_t> allocations{0};
std::atomic<int64_t> live_bytes{0};
std::atomic<bool> counting{true};
// In static TLS, without a constructor: malloc may be called before any
// thread's dynamic TLS is set up.
thread_local uint64_t own_allocations __attribute__((tls_model("initial-exec"))) = 0;

bool counting_now() noexcept { return counting.load(std::memory_order_relaxed); }

void *counted(void *p) noexcept {
  if (p)
    ++own_allocations;
  if (p && counting_now()) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    live_bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)),
                         std::memory_order_relaxed);
  }
  return p;
}

void uncount(void *p) noexcept {
  if (p && counting_now())
    live_bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)),
                         std::memory_order_relaxed);
}

} // namespace

namespace tovrik::bench {

uint64_t thread_allocations() noexcept { return own_allocations; }

UncountedScope::UncountedScope() noexcept {
  counting.store(false, std::memory_order_relaxed);
}

UncountedScope::~UncountedScope() { counting.store(true, std::memory_order_relaxed); }

HeapCounts heap_counts() noexcept {
  return {allocations.load(std::memory_order_relaxed),
          live_bytes.load(std::memory_order_relaxed)};
}

} // namespace tovrik::bench

extern "C" {

void *malloc(std::size_t n) { return counted(__libc_malloc(n)); }

void *calloc(std::size_t count, std::size_t n) {
  return counted(__libc_calloc(count, n));
}

void *realloc(void *p, std::size_t n) {
  if (!p)
    return malloc(n);
  if (!counting_now()) {
    ++own_allocations;
    return __libc_realloc(p, n);
  }
  std::size_t before = malloc_usable_size(p);
  void *q = __libc_realloc(p, n);
  if (q || n == 0) {
    live_bytes.fetch_sub(static_cast<int64_t>(before), std::memory_order_relaxed);
    counted(q);
  }
  return q;
}

void free(void *p) {
  // The size query needs a live block, so it comes before the release.
  uncount(p);
  __libc_free(p);
}

void *memalign(std::size_t alignment, std::size_t n) {
  return counted(__libc_memalign(alignment, n));
}

void *aligned_alloc(std::size_t alignment, std::size_t n) {
  return memalign(alignment, n);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t n) {
  // A power of two shares no bit with itself minus one: 64 & 63 is 0, while 24 & 23 is 16 and is
  // refused.
  if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void *p = memalign(alignment, n);
  if (!p)
    return ENOMEM;
  *out = p;
  return 0;
}

} // extern "C"
