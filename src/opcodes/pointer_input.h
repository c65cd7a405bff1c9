// The pointer argument (input 2) of the JSON Pointer opcodes.
#pragma once

#include <cstddef>
#include <string_view>

#include "convert/convert.h"

namespace tovrik {

// The text up to its terminating NUL, read afresh on every call.
template <std::size_t N> std::string_view pointer_input(csnd::Param<N> &in) {
  return host_text(in.str_data(1));
}

} // namespace tovrik
