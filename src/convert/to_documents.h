// Conversions that create documents: each value they take apart becomes a
// new slot of the store.
#pragma once

#include "convert/convert.h"
#include "store/store.h"

namespace tovrik {

// One new document (a deep copy) per element; the handles go into `out`.
// "Cannot convert to vector" unless the value is an array, the output then
// untouched.
void json_to_handle_array(CSOUND *host, Store &store, const json &value, ARRAYDAT &out);

} // namespace tovrik
