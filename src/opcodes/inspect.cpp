#include "opcodes/inspect.h"

namespace tovrik {
namespace {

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
  return -1;
}

const char *type_name(int code) {
  static const char *const names[] = {"null",    "string", "number",
                                      "boolean", "array",  "object"};
  return code >= 0 && code <= 5 ? names[code] : "unknown";
}

} // namespace

void TypeCode::on_init() {
  resolve();
  out()[0] = type_code(document());
}

void TypeName::on_init() {
  resolve();
  write_text_output(host(), out().str_data(0),
                    type_name(type_code(document())));
}

void Keys::on_init() {
  resolve();
  json_keys_to_text_array(host(), document(), array_arg(out()(0)));
}

void KeysK::on_perf() {
  json_keys_to_text_array(host(), document(), array_arg(out()(0)));
}

void Size::on_init() {
  resolve();
  out()[0] = static_cast<MYFLT>(document().size());
}

void SizeK::on_perf() { out()[0] = static_cast<MYFLT>(document().size()); }

} // namespace tovrik
