// Reading one member by key or position, as a new document, a text or a
// number.

#include <cstdint>

#include "convert/convert.h"
#include "frame/frame.h"
#include "host/host_number.h"
#include "json/access.h"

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

} // namespace

// jsonget.S, jsonget.i: a new document holding a copy of the member.
struct DocumentByKey : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "iS", "jsonget.S"};
  void work() {
    out()[0] = store->add_copy(by_key(document(), in().str_data(1)));
  }
};
struct DocumentByIndex : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "ii", "jsonget.i"};
  void work() {
    out()[0] = store->add_copy(by_index(document(), in()[1]));
  }
};

// jsongetval, jsongetvalk: the member's text or number, once or every
// control period with the key or position of that period.
struct TextByKey : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S", "iS", "jsongetval.SS"};
  static constexpr Types control_types{"S", "iS", "jsongetvalk.SS"};
  TextOutputCache cache;
  void work() {
    write_value_output(*store, out().str_data(0),
                       by_key(document(), in().str_data(1)), &cache);
  }
};
struct NumberByKey : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "iS", "jsongetval.iS"};
  static constexpr Types control_types{"k", "iS", "jsongetvalk.kS"};
  void work() {
    out()[0] = json_to_number(by_key(document(), in().str_data(1)));
  }
};
struct TextByIndex : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S", "ii", "jsongetval.Si"};
  static constexpr Types control_types{"S", "ik", "jsongetvalk.Sk"};
  TextOutputCache cache;
  void work() {
    write_value_output(*store, out().str_data(0),
                       by_index(document(), in()[1]), &cache);
  }
};
struct NumberByIndex : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "ii", "jsongetval.ii"};
  static constexpr Types control_types{"k", "ik", "jsongetvalk.kk"};
  void work() { out()[0] = json_to_number(by_index(document(), in()[1])); }
};

template struct Export<DocumentByKey>;
template struct Export<DocumentByIndex>;
template struct Export<TextByKey>;
template struct Export<NumberByKey>;
template struct Export<TextByIndex>;
template struct Export<NumberByIndex>;

} // namespace tovrik
