// Adding, removing and replacing by JSON Pointer.

#include "convert/convert.h"
#include "frame/frame.h"
#include "json/pointer.h"
#include "opcodes/value_input.h"

namespace tovrik {
namespace {

// Members missing on the way to the place are created as objects by add
// and replace. A change that fails leaves the document as it was.
void add_at(json &document, std::string_view pointer, json value) {
  jsonpointer::add(document, require_utf8_pointer(pointer), std::move(value),
                   true);
}
void replace_at(json &document, std::string_view pointer, json value) {
  jsonpointer::replace(document, require_utf8_pointer(pointer),
                       std::move(value), true);
}

} // namespace

// Places the value of value_input, made by Make (see value_of), at the
// pointer of pointer_input.
template <void (*Place)(json &, std::string_view, json), auto Make>
struct PointerPlace : Operation<0, 3> {
  static constexpr int pointer_input = 1;
  static constexpr int value_input = 2;
  void work() {
    json &target = document();
    json value =
        value_of(Make, handles(), in()(value_input), target.memory_or_heap());
    Place(target, host_text(in().str_data(pointer_input)), std::move(value));
  }
};

// jsonptraddval.S, jsonptraddvalk.S, jsonptraddval.i, jsonptraddvalk.i,
// jsonptradd: add a string, a number, a document.
struct PointerAddText : PointerPlace<add_at, text_to_json> {
  static constexpr Types init_types{"", "iSS", "jsonptraddval.S"};
  static constexpr Types control_types{"", "iSS", "jsonptraddvalk.S"};
};
struct PointerAddNumber : PointerPlace<add_at, number_to_json> {
  static constexpr Types init_types{"", "iSi", "jsonptraddval.i"};
  static constexpr Types control_types{"", "iSk", "jsonptraddvalk.i"};
};
struct PointerAddDocument : PointerPlace<add_at, copy_document> {
  static constexpr int source_input = value_input;
  static constexpr Types init_types{"", "iSi", "jsonptradd"};
};

// jsonptrrplval.S, jsonptrrplvalk.S, jsonptrrplval.i, jsonptrrplvalk.i,
// jsonptrrpl: replace by a string, a number, a document.
struct PointerReplaceText : PointerPlace<replace_at, text_to_json> {
  static constexpr Types init_types{"", "iSS", "jsonptrrplval.S"};
  static constexpr Types control_types{"", "iSS", "jsonptrrplvalk.S"};
};
struct PointerReplaceNumber : PointerPlace<replace_at, number_to_json> {
  static constexpr Types init_types{"", "iSi", "jsonptrrplval.i"};
  static constexpr Types control_types{"", "iSk", "jsonptrrplvalk.i"};
};
struct PointerReplaceDocument : PointerPlace<replace_at, copy_document> {
  static constexpr int source_input = value_input;
  static constexpr Types init_types{"", "iSi", "jsonptrrpl"};
};

// jsonptrrm, jsonptrrmk: remove.
struct PointerRemove : Operation<0, 2> {
  static constexpr int pointer_input = 1;
  static constexpr Types init_types{"", "iS", "jsonptrrm"};
  static constexpr Types control_types{"", "iS", "jsonptrrmk"};
  void work() {
    jsonpointer::remove(document(), host_text(in().str_data(pointer_input)));
  }
};

template struct Export<PointerAddText>;
template struct Export<PointerAddNumber>;
template struct Export<PointerAddDocument>;
template struct Export<PointerReplaceText>;
template struct Export<PointerReplaceNumber>;
template struct Export<PointerReplaceDocument>;
template struct Export<PointerRemove>;

} // namespace tovrik
