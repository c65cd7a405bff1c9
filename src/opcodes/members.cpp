#include "opcodes/members.h"

#include <cstdint>

#include "json/access.h"
#include "host/host_number.h"

namespace tovrik {
namespace {

const json &by_key(const json &document, const STRINGDAT &key_input) {
  std::string_view key = member_key(key_input);
  require_object(document, key);
  return at_key(document, key);
}

// Truncated toward zero to 32 bits (NaN and values out of range become the
// most negative), then taken as unsigned: every negative position is out of
// range.
std::size_t element_index(MYFLT position) {
  int32_t index = INT32_MIN;
  truncate_to_int32(position, index);
  return static_cast<std::size_t>(static_cast<int64_t>(index));
}

const json &by_index(const json &document, MYFLT position) {
  return at_index(document, element_index(position));
}

MYFLT new_document(CSOUND *host, const json &member) {
  json copy(member);
  return store_document(host, std::move(copy));
}

} // namespace

void DocumentByKey::on_init() {
  resolve();
  out()[0] = new_document(host(), by_key(document(), in().str_data(1)));
}

void DocumentByIndex::on_init() {
  resolve();
  out()[0] = new_document(host(), by_index(document(), in()[1]));
}

void TextByKey::on_init() {
  resolve();
  write_value_output(host(), out().str_data(0),
                     by_key(document(), in().str_data(1)));
}

void NumberByKey::on_init() {
  resolve();
  out()[0] = json_to_number(by_key(document(), in().str_data(1)));
}

void TextByIndex::on_init() {
  resolve();
  write_value_output(host(), out().str_data(0), by_index(document(), in()[1]));
}

void NumberByIndex::on_init() {
  resolve();
  out()[0] = json_to_number(by_index(document(), in()[1]));
}

void TextByKeyK::on_perf() {
  write_value_output(host(), out().str_data(0),
                     by_key(document(), in().str_data(1)), &cache);
}

void NumberByKeyK::on_perf() {
  out()[0] = json_to_number(by_key(document(), in().str_data(1)));
}

void TextByIndexK::on_perf() {
  write_value_output(host(), out().str_data(0), by_index(document(), in()[1]),
                     &cache);
}

void NumberByIndexK::on_perf() {
  out()[0] = json_to_number(by_index(document(), in()[1]));
}

} // namespace tovrik
