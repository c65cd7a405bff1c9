// Adding, removing and replacing by JSON Pointer: input 1 the document,
// input 2 the pointer, input 3 the value.

#include "convert/convert.h"
#include "frame/frame.h"
#include "json/pointer.h"
#include "opcodes/pointer_input.h"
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

// Places the value of input 3 at the pointer of input 2.
template <void (*Place)(json &, std::string_view, json),
          json (*Value)(Store &, csnd::Param<3> &, const json &)>
struct PointerPlace : Operation<0, 3> {
  void work() {
    json &target = document();
    Place(target, pointer_input(in()), Value(*store, in(), target));
  }
};

// jsonptraddval.S, jsonptraddvalk.S, jsonptraddval.i, jsonptraddvalk.i,
// jsonptradd: add a string, a number, a document.
struct PointerAddText : PointerPlace<add_at, text_value> {
  static constexpr Types init_types{"", "iSS", "jsonptraddval.S"};
  static constexpr Types control_types{"", "iSS", "jsonptraddvalk.S"};
};
struct PointerAddNumber : PointerPlace<add_at, number_value> {
  static constexpr Types init_types{"", "iSi", "jsonptraddval.i"};
  static constexpr Types control_types{"", "iSk", "jsonptraddvalk.i"};
};
struct PointerAddDocument : PointerPlace<add_at, document_value> {
  static constexpr int source_input = 2;
  static constexpr Types init_types{"", "iSi", "jsonptradd"};
};

// jsonptrrplval.S, jsonptrrplvalk.S, jsonptrrplval.i, jsonptrrplvalk.i,
// jsonptrrpl: replace by a string, a number, a document.
struct PointerReplaceText : PointerPlace<replace_at, text_value> {
  static constexpr Types init_types{"", "iSS", "jsonptrrplval.S"};
  static constexpr Types control_types{"", "iSS", "jsonptrrplvalk.S"};
};
struct PointerReplaceNumber : PointerPlace<replace_at, number_value> {
  static constexpr Types init_types{"", "iSi", "jsonptrrplval.i"};
  static constexpr Types control_types{"", "iSk", "jsonptrrplvalk.i"};
};
struct PointerReplaceDocument : PointerPlace<replace_at, document_value> {
  static constexpr int source_input = 2;
  static constexpr Types init_types{"", "iSi", "jsonptrrpl"};
};

// jsonptrrm, jsonptrrmk: remove.
struct PointerRemove : Operation<0, 2> {
  static constexpr Types init_types{"", "iS", "jsonptrrm"};
  static constexpr Types control_types{"", "iS", "jsonptrrmk"};
  void work() { jsonpointer::remove(document(), pointer_input(in())); }
};

template struct Export<PointerAddText>;
template struct Export<PointerAddNumber>;
template struct Export<PointerAddDocument>;
template struct Export<PointerReplaceText>;
template struct Export<PointerReplaceNumber>;
template struct Export<PointerReplaceDocument>;
template struct Export<PointerRemove>;

} // namespace tovrik
