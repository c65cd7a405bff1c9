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

// The member is named by a key or by a position.
constexpr int key_input = 1;
constexpr int position_input = 1;

// jsonget.S, jsonget.i: a new document holding a copy of the member.
struct DocumentByKey : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "iS", "jsonget.S"};
  void work() {
    store->add_copy(by_key(document(), in().str_data(key_input)), out()[0]);
  }
};
struct DocumentByIndex : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "ii", "jsonget.i"};
  void work() {
    store->add_copy(by_index(document(), in()[position_input]), out()[0]);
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
    write_value_output(host(), out().str_data(0),
                       by_key(document(), in().str_data(key_input)), &cache);
  }
};
// Numbers are moved, not computed: only a string's number is read with the
// host's flush of subnormals off, and read_double does that itself.
struct NumberByKey : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr bool handles_numbers = false;
  static constexpr Types init_types{"i", "iS", "jsongetval.iS"};
  static constexpr Types control_types{"k", "iS", "jsongetvalk.kS"};
  void work() {
    out()[0] = json_to_number(by_key(document(), in().str_data(key_input)));
  }
};
struct TextByIndex : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S", "ii", "jsongetval.Si"};
  static constexpr Types control_types{"S", "ik", "jsongetvalk.Sk"};
  TextOutputCache cache;
  void work() {
    write_value_output(host(), out().str_data(0),
                       by_index(document(), in()[position_input]), &cache);
  }
};
struct NumberByIndex : Operation<1, 2> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "ii", "jsongetval.ii"};
  static constexpr Types control_types{"k", "ik", "jsongetvalk.kk"};
  void work() { out()[0] = json_to_number(by_index(document(), in()[position_input])); }
};

template struct Export<DocumentByKey>;
template struct Export<DocumentByIndex>;
template struct Export<TextByKey>;
template struct Export<NumberByKey>;
template struct Export<TextByIndex>;
template struct Export<NumberByIndex>;

} // namespace tovrik
