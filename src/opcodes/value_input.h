// The value input of the opcodes that set one value in a document. The
// value is made before the document changes, so a document set into itself
// holds itself as it was, and in `memory`, the memory of the document it
// goes into: one made elsewhere would be copied again there. Each form
// names the conversion of its value's type (text_to_json, copy_document,
// ...); value_of gives that conversion the argument it reads.
#pragma once

#include "convert/convert.h"
#include "store/document_locks.h"

namespace tovrik {

inline json value_of(json (*make)(const STRINGDAT &, arena &), const HandleLookup &,
                     MYFLT *argument, arena &memory) {
  return make(*reinterpret_cast<const STRINGDAT *>(argument), memory);
}
inline json value_of(json (*make)(const ARRAYDAT &, arena &), const HandleLookup &,
                     MYFLT *argument, arena &memory) {
  return make(array_arg(argument), memory);
}
inline json value_of(json (*make)(MYFLT), const HandleLookup &, MYFLT *argument,
                     arena &) {
  return make(*argument);
}
// A handle, or an array of handles, of documents copied.
inline json value_of(json (*make)(const HandleLookup &, MYFLT, arena &),
                     const HandleLookup &handles, MYFLT *argument, arena &memory) {
  return make(handles, *argument, memory);
}
inline json value_of(json (*make)(const HandleLookup &, const ARRAYDAT &, arena &),
                     const HandleLookup &handles, MYFLT *argument, arena &memory) {
  return make(handles, array_arg(argument), memory);
}

} // namespace tovrik
