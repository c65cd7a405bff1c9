/*
 * Stores a copy of each array element as a new document and writes the new handles out in element
 * order.
 */
#include "convert/to_documents.h"

namespace tovrik {

void json_to_handle_array(Store &store, const json &value, ARRAYDAT &out) {
  require_array(value);
  auto *members = static_cast<MYFLT *>(prepare_output_array(
      store.host(), out, static_cast<int32_t>(value.size())));
  std::size_t i = 0;
  for (const json *e = value.array_begin(); e != value.array_end(); ++e, ++i)
    members[i] = store.add_copy(*e);
}

} // namespace tovrik
