// Checks of what a caller of the value type must see to, in the manner of
// RapidJSON's asserts: in a debug build a broken precondition stops the
// process with the condition and its place; in a release build (NDEBUG)
// the checks are not compiled at all. A build may define TOVRIK_ASSERT
// itself to report them otherwise.
#pragma once

#ifndef TOVRIK_ASSERT
#ifdef NDEBUG
#define TOVRIK_ASSERT(condition) ((void)0)
#else
#include <cstdio>
#include <cstdlib>

namespace tovrik::detail {
[[noreturn]] inline void broken_precondition(const char *condition, const char *file,
                                             int line) noexcept {
  std::fprintf(stderr, "tovrik: precondition broken: %s (%s:%d)\n", condition, file, line);
  std::abort();
}
} // namespace tovrik::detail

#define TOVRIK_ASSERT(condition)                                                     \
  ((condition) ? (void)0                                                             \
               : ::tovrik::detail::broken_precondition(#condition, __FILE__, __LINE__))
#endif
#endif
