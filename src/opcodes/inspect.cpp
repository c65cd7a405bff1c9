// Type, size and keys of a document.

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {
namespace {

// Folds the storage kinds into the six public codes: a short and a long string both give 1, and
// int64, uint64 and double all give 2.
int type_code(const json &value) {
  switch (value.kind()) {
  case json_kind::null_value:
    return 0;
  case json_kind::short_string:
  case json_kind::long_string:
    return 1;
  case json_kind::int64_value:
  case json_kind::uint64_value:
  case json_kind::double_value:
    return 2;
  case json_kind::bool_value:
    return 3;
  case json_kind::array_value:
    return 4;
  case json_kind::object_value:
    return 5;
  }
  // Reached only by a kind with no case above; type_name turns this -1 into "unknown".
  return -1;
}

const char *type_name(int code) {
  // Indexed by type_code's result, so the order must match its codes: true gives 3, which picks
  // "boolean".
  static const char *const names[] = {"null",    "string", "number",
                                      "boolean", "array",  "object"};
  return code >= 0 && code <= 5 ? names[code] : "unknown";
}

} // namespace

// jsontype, jsontypek: 0 null, 1 string, 2 number, 3 boolean, 4 array,
// 5 object.
struct TypeCode : Operation<1, 1> {
  static constexpr bool handles_numbers = false;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "i", "jsontype"};
  static constexpr Types control_types{"k", "i", "jsontypek"};
  void work() { out()[0] = type_code(document()); }
};

// jsontype.S: the name of that type.
struct TypeName : Operation<1, 1> {
  static constexpr bool handles_numbers = false;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S", "i", "jsontype.S"};
  void work() {
    write_text_output(host(), out().str_data(0),
                      type_name(type_code(document())));
  }
};

// jsonkeys, jsonkeysk: the member keys in key order.
struct Keys : Operation<1, 1> {
  static constexpr bool handles_numbers = false;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S[]", "i", "jsonkeys"};
  static constexpr Types control_types{"S[]", "i", "jsonkeysk"};
  void work() {
    json_keys_to_text_array(host(), document(), array_arg(out()(0)));
  }
};

// jsonsize, jsonsizek: elements of an array, members of an object, 0 for
// the rest.
struct Size : Operation<1, 1> {
  static constexpr bool handles_numbers = false;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "i", "jsonsize"};
  static constexpr Types control_types{"k", "i", "jsonsizek"};
  void work() { out()[0] = static_cast<MYFLT>(document().size()); }
};

template struct Export<TypeCode>;
template struct Export<TypeName>;
template struct Export<Keys>;
template struct Export<Size>;

} // namespace tovrik
