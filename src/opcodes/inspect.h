// Type, size and keys of a document.
#pragma once

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {

// jsontype: 0 null, 1 string, 2 number, 3 boolean, 4 array, 5 object.
struct TypeCode : Opcode<TypeCode, 1, 1> {
  void on_init();
};

// jsontype.S: the name of that type.
struct TypeName : Opcode<TypeName, 1, 1> {
  void on_init();
};

// jsonkeys: the member keys in key order.
struct Keys : Opcode<Keys, 1, 1> {
  void on_init();
};

struct KeysK : ControlOpcode<KeysK, 1, 1> {
  void on_perf();
};

// jsonsize: elements of an array, members of an object, 0 for the rest.
struct Size : Opcode<Size, 1, 1> {
  void on_init();
};

struct SizeK : ControlOpcode<SizeK, 1, 1> {
  void on_perf();
};

} // namespace tovrik
