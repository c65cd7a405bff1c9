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

} // namespace

// The member named by key_input takes the value of value_input, made by
// Make before the member is set (see value_of).
template <auto Make> struct InsertValue : Operation<0, 3> {
  static constexpr int key_input = 1;
  static constexpr int value_input = 2;
  void work() {
    json &target = document();
    json value =
        value_of(Make, handles(), in()(value_input), target.memory_or_heap());
    insert_member(target, new_member_key(in().str_data(key_input)),
                  std::move(value));
  }
};

// jsoninsert: a copy of another document (or of this one).
struct InsertDocument : InsertValue<copy_document> {
  static constexpr int source_input = value_input;
  static constexpr Types init_types{"", "iSi", "jsoninsert"};
};
// jsoninsert.a: an array of copies of documents.
struct InsertDocuments : InsertValue<documents_to_json> {
  static constexpr int source_input = value_input;
  static constexpr Types init_types{"", "iSi[]", "jsoninsert.a"};
};

// jsoninsertval / jsoninsertvalk: a string, number, or array of either.
struct InsertText : InsertValue<text_to_json> {
  static constexpr Types init_types{"", "iSS", "jsoninsertval.S"};
  static constexpr Types control_types{"", "iSS", "jsoninsertvalk.S"};
};
struct InsertNumber : InsertValue<number_to_json> {
  static constexpr Types init_types{"", "iSi", "jsoninsertval.i"};
  static constexpr Types control_types{"", "iSk", "jsoninsertvalk"};
};
struct InsertTexts : InsertValue<text_array_to_json> {
  static constexpr Types init_types{"", "iSS[]", "jsoninsertval.Sa"};
  static constexpr Types control_types{"", "iSS[]", "jsoninsertvalk.Sa"};
};
struct InsertNumbers : InsertValue<number_array_to_json> {
  static constexpr Types init_types{"", "iSi[]", "jsoninsertval.ia"};
  static constexpr Types control_types{"", "iSk[]", "jsoninsertvalk.a"};
};

// One member per pair of the key array and the value array: lengths and
// texts checked first, then the pairs in order.
template <json (*Value)(const ARRAYDAT &, int32_t, arena &)>
struct InsertPairs : Operation<0, 3> {
  static constexpr int keys_input = 1;
  static constexpr int values_input = 2;
  void work() {
    const ARRAYDAT &keys = array_arg(in()(keys_input));
    const ARRAYDAT &values = array_arg(in()(values_input));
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
