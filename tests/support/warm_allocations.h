// The heap blocks a warm orchestra takes: instrument 100 of `orchestra`
// plays held, first for a few periods that may grow what it keeps, then
// for `periods` counted ones.
#pragma once

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "support/allocation_counter.h"
#include "support/host.h"

namespace tovrik::test {

inline std::size_t warm_allocations(Host &host, const std::string &orchestra,
                                    int periods = 1000) {
  if (!host.compile(orchestra)) {
    ADD_FAILURE() << "orchestra did not compile:\n" << orchestra;
    return 0;
  }
  host.score("i 100 0 -1");
  host.run(10);
  AllocationCounter counter;
  host.run(periods);
  return counter.count();
}

} // namespace tovrik::test
