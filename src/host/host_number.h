// Host numbers used as counts: handles and positions.
#pragma once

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

} // namespace tovrik
