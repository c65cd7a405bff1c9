#include "opcodes/path.h"

#include <cmath>

#include "convert/convert.h"
#include "json/jsonpath.h"

namespace tovrik {
namespace {

// The number as the nearest single-precision value, kept as a double;
// beyond the single-precision range an infinity of its sign.
json narrowed_number(MYFLT number) {
  const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (number >= overflow)
    return json(HUGE_VAL);
  if (number <= -overflow)
    return json(-HUGE_VAL);
  return json(static_cast<double>(static_cast<float>(number)));
}

// The expression is compiled before the document is touched, so a faulty
// one changes nothing.
void replace_all(json &document, const STRINGDAT &path, const json &value) {
  jsonpath::json_replace(document, host_text(path), value);
}

} // namespace

void PathQuery::on_init() {
  resolve();
  json found = jsonpath::json_query(document(), host_text(in().str_data(1)));
  out()[0] = store_document(host(), std::move(found));
}

void PathReplaceText::on_init() {
  resolve();
  replace_all(document(), in().str_data(1), text_to_json(in().str_data(2)));
}

void PathReplaceNumber::on_init() {
  resolve();
  replace_all(document(), in().str_data(1), narrowed_number(in()[2]));
}

void PathReplaceTextK::on_perf() {
  replace_all(document(), in().str_data(1), text_to_json(in().str_data(2)));
}

void PathReplaceNumberK::on_perf() {
  replace_all(document(), in().str_data(1), narrowed_number(in()[2]));
}

} // namespace tovrik
