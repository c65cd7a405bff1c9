// Setting object members by key. An existing key has its value replaced.

#include "convert/convert.h"
#include "frame/frame.h"
#include "opcodes/value_input.h"

namespace tovrik {
namespace {

void insert_member(json &document, std::string_view key, json value) {
  require_object(document, key);
  document.insert_or_assign(key, std::move(value));
}

json number_member_to_json(const ARRAYDAT &values, int32_t i, arena &) {
  return number_to_json(values.data[i]);
}

} // namespace

// Input 1 the key, input 2 the value; the value is made before the member
// is set, so a document inserted into itself holds itself as it was.
template <json (*Value)(Store &, csnd::Param<3> &, const json &)>
struct InsertValue : Operation<0, 3> {
  void work() {
    json &target = document();
    json value = Value(*store, in(), target);
    insert_member(target, new_member_key(in().str_data(1)), std::move(value));
  }
};

namespace {

json texts_value(Store &, csnd::Param<3> &in, const json &target) {
  return text_array_to_json(array_arg(in(2)), target.memory_or_heap());
}
json numbers_value(Store &, csnd::Param<3> &in, const json &target) {
  return number_array_to_json(array_arg(in(2)), target.memory_or_heap());
}
json documents_value(Store &store, csnd::Param<3> &in, const json &target) {
  return documents_to_json(store, array_arg(in(2)), target.memory_or_heap());
}

} // namespace

// jsoninsert: a copy of another document (or of this one).
struct InsertDocument : InsertValue<document_value> {
  static constexpr int source_input = 2;
  static constexpr Types init_types{"", "iSi", "jsoninsert"};
};
// jsoninsert.a: an array of copies of documents.
struct InsertDocuments : InsertValue<documents_value> {
  static constexpr int source_input = 2;
  static constexpr Types init_types{"", "iSi[]", "jsoninsert.a"};
};

// jsoninsertval / jsoninsertvalk: a string, number, or array of either.
struct InsertText : InsertValue<text_value> {
  static constexpr Types init_types{"", "iSS", "jsoninsertval.S"};
  static constexpr Types control_types{"", "iSS", "jsoninsertvalk.S"};
};
struct InsertNumber : InsertValue<number_value> {
  static constexpr Types init_types{"", "iSi", "jsoninsertval.i"};
  static constexpr Types control_types{"", "iSk", "jsoninsertvalk"};
};
struct InsertTexts : InsertValue<texts_value> {
  static constexpr Types init_types{"", "iSS[]", "jsoninsertval.Sa"};
  static constexpr Types control_types{"", "iSS[]", "jsoninsertvalk.Sa"};
};
struct InsertNumbers : InsertValue<numbers_value> {
  static constexpr Types init_types{"", "iSi[]", "jsoninsertval.ia"};
  static constexpr Types control_types{"", "iSk[]", "jsoninsertvalk.a"};
};

// One member per pair of a key array (input 1) and a value array (input 2):
// lengths and texts checked first, then the pairs in order.
template <json (*Value)(const ARRAYDAT &, int32_t, arena &)>
struct InsertPairs : Operation<0, 3> {
  void work() {
    const ARRAYDAT &keys = array_arg(in()(1));
    const ARRAYDAT &values = array_arg(in()(2));
    json &target = document();
    const int32_t n = pair_count(keys, values);
    // Every text is checked once, before the first member is set.
    require_utf8_members(keys, "key");
    if (Value == checked_text_member_to_json)
      require_utf8_members(values, "text");
    arena &memory = target.memory_or_heap();
    for (int32_t i = 0; i < n; ++i)
      insert_member(target, checked_member_key(keys, i), Value(values, i, memory));
  }
};
struct InsertTextPairs : InsertPairs<checked_text_member_to_json> {
  static constexpr Types init_types{"", "iS[]S[]", "jsoninsertval.SaSa"};
  static constexpr Types control_types{"", "iS[]S[]", "jsoninsertvalk.SaSa"};
};
struct InsertNumberPairs : InsertPairs<number_member_to_json> {
  static constexpr Types init_types{"", "iS[]i[]", "jsoninsertval.Saia"};
  static constexpr Types control_types{"", "iS[]k[]", "jsoninsertvalk.Saka"};
};

template struct Export<InsertDocument>;
template struct Export<InsertDocuments>;
template struct Export<InsertText>;
template struct Export<InsertNumber>;
template struct Export<InsertTexts>;
template struct Export<InsertNumbers>;
template struct Export<InsertTextPairs>;
template struct Export<InsertNumberPairs>;

} // namespace tovrik
