// The value input (input 2) of the opcodes that set one value in a
// document: made before the document changes, so a document set into
// itself holds itself as it was.
#pragma once

#include "convert/convert.h"

namespace tovrik {

// The text as a string, in the memory of the document it goes into.
inline json text_value(Store &, csnd::Param<3> &in, const json &target) {
  return text_to_json(in.str_data(2), target.memory_or_heap());
}
inline json number_value(Store &, csnd::Param<3> &in, const json &) {
  return number_to_json(in[2]);
}
// A copy of the document the handle names (also when it is the one changed).
inline json document_value(Store &store, csnd::Param<3> &in, const json &target) {
  return copy_document(store, in[2], target.memory_or_heap());
}

} // namespace tovrik
