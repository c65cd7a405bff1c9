#include "opcodes/insert.h"

namespace tovrik {
namespace {

void insert_member(json &document, std::string_view key, json value) {
  require_object(document, key);
  document.insert_or_assign(key, std::move(value));
}

void insert_member(json &document, const STRINGDAT &key, json value) {
  insert_member(document, new_member_key(key), std::move(value));
}

void insert_text(json &document, csnd::Param<3> &in) {
  insert_member(document, in.str_data(1), text_to_json(in.str_data(2)));
}

void insert_number(json &document, csnd::Param<3> &in) {
  insert_member(document, in.str_data(1), number_to_json(in[2]));
}

void insert_texts(json &document, csnd::Param<3> &in) {
  json values = text_array_to_json(array_arg(in(2)));
  insert_member(document, in.str_data(1), std::move(values));
}

void insert_numbers(json &document, csnd::Param<3> &in) {
  json values = number_array_to_json(array_arg(in(2)));
  insert_member(document, in.str_data(1), std::move(values));
}

json number_member_to_json(const ARRAYDAT &values, int32_t i) {
  return number_to_json(values.data[i]);
}

// The member-set step: lengths checked first, then the pairs in order.
template <json (*Value)(const ARRAYDAT &, int32_t)>
void insert_pairs(json &document, csnd::Param<3> &in) {
  const ARRAYDAT &keys = array_arg(in(1));
  const ARRAYDAT &values = array_arg(in(2));
  const int32_t n = pair_count(keys, values);
  // Every text is checked before the first member is set.
  require_utf8_members(keys, "key");
  if (Value == text_member_to_json)
    require_utf8_members(values, "text");
  for (int32_t i = 0; i < n; ++i)
    insert_member(document, text_member_key(keys, i), Value(values, i));
}

} // namespace

void InsertDocument::on_init() {
  resolve();
  // Copied before the change, so a document inserted into itself holds
  // itself as it was.
  json copy = copy_document(host(), in()[2]);
  insert_member(document(), in().str_data(1), std::move(copy));
}

void InsertDocuments::on_init() {
  resolve();
  json copies = documents_to_json(host(), array_arg(in()(2)));
  insert_member(document(), in().str_data(1), std::move(copies));
}

void InsertText::on_init() {
  resolve();
  insert_text(document(), in());
}
void InsertTextK::on_perf() { insert_text(document(), in()); }

void InsertNumber::on_init() {
  resolve();
  insert_number(document(), in());
}
void InsertNumberK::on_perf() { insert_number(document(), in()); }

void InsertTexts::on_init() {
  resolve();
  insert_texts(document(), in());
}
void InsertTextsK::on_perf() { insert_texts(document(), in()); }

void InsertNumbers::on_init() {
  resolve();
  insert_numbers(document(), in());
}
void InsertNumbersK::on_perf() { insert_numbers(document(), in()); }

void InsertTextPairs::on_init() {
  resolve();
  insert_pairs<text_member_to_json>(document(), in());
}
void InsertTextPairsK::on_perf() {
  insert_pairs<text_member_to_json>(document(), in());
}

void InsertNumberPairs::on_init() {
  resolve();
  insert_pairs<number_member_to_json>(document(), in());
}
void InsertNumberPairsK::on_perf() {
  insert_pairs<number_member_to_json>(document(), in());
}

} // namespace tovrik
