// Host numbers used as counts: handles, positions and array lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace tovrik {

// The number truncated toward zero to 32 bits; false for NaN and for values
// outside the 32-bit range.
inline bool truncate_to_int32(MYFLT number, int32_t &result) {
  if (!(number > -2147483649.0 && number < 2147483648.0))
    return false;
  result = static_cast<int32_t>(number);
  return true;
}

// Length of the first dimension (0 for an array with no dimensions).
inline int32_t first_dimension(const ARRAYDAT &array) {
  if (array.dimensions <= 0 || !array.sizes || !array.data ||
      array.sizes[0] < 0)
    return 0;
  return array.sizes[0];
}

// Elements in all dimensions together (0 for an array with no dimensions
// or a size that is not positive). Arrays of several dimensions (k[][])
// keep their elements row by row in one block.
inline std::size_t element_count(const ARRAYDAT &array) {
  if (first_dimension(array) == 0)
    return 0;
  std::size_t count = 1;
  for (int32_t d = 0; d < array.dimensions; ++d) {
    if (array.sizes[d] <= 0)
      return 0;
    count *= static_cast<std::size_t>(array.sizes[d]);
  }
  return count;
}

} // namespace tovrik
