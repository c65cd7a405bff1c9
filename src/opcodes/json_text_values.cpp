// Setting a member or the target of a JSON Pointer to any JSON value,
// given as JSON text: true, false, null, arrays and objects as well as
// strings and numbers.

#include <optional>

#include "convert/convert.h"
#include "frame/frame.h"
#include "json/pointer.h"
#include "json/reader.h"

namespace tovrik {
namespace {

void set_member(json &document, const STRINGDAT &key, json value) {
  const std::string_view name = new_member_key(key);
  require_object(document, name);
  document.insert_or_assign(name, std::move(value));
}

// A missing member at the end of the pointer, and those on the way to it,
// are created, as jsonptrrplval creates them.
void set_pointer_target(json &document, const STRINGDAT &pointer, json value) {
  jsonpointer::replace(document, require_utf8_pointer(host_text(pointer)),
                       std::move(value), true);
}

} // namespace

// place_input names the place (a key or a pointer), text_input holds the
// JSON text. The text is parsed into the document's own memory before
// anything changes, so a text the reader refuses (with its message) leaves
// the document as it was. The reader's stacks are kept between periods:
// once they have grown to the texts' size a control-rate parse takes no
// heap block, and the values replaced go back to the document's free lists
// for the next ones.
template <void (*Place)(json &, const STRINGDAT &, json)>
struct SetFromText : Operation<0, 3, std::optional<parse_workspace>> {
  static constexpr int place_input = 1;
  static constexpr int text_input = 2;
  void work() {
    json &target = document();
    std::optional<parse_workspace> &workspace = state();
    if (!workspace)
      workspace.emplace();
    json value = parse(host_text(in().str_data(text_input)), target.memory_or_heap(),
                       *workspace);
    Place(target, in().str_data(place_input), std::move(value));
  }
};

struct InsertJson : SetFromText<set_member> {
  static constexpr Types init_types{"", "iSS", "jsoninsertjson"};
  static constexpr Types control_types{"", "iSS", "jsoninsertjsonk"};
};
struct PointerReplaceJson : SetFromText<set_pointer_target> {
  static constexpr Types init_types{"", "iSS", "jsonptrrpljson"};
  static constexpr Types control_types{"", "iSS", "jsonptrrpljsonk"};
};

template struct Export<InsertJson>;
template struct Export<PointerReplaceJson>;

} // namespace tovrik
