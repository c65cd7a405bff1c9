#include "opcodes/arrays.h"

#include "convert/to_documents.h"
#include "frame/frame.h"

namespace tovrik {
namespace {

// jsonarrval.S, jsonarrvalk.S: each element's text.
struct ArrayTexts : Operation<1, 1> {
  static constexpr Types init_types{"S[]", "i"};
  static constexpr Types control_types{"S[]", "i"};
  void work() { json_to_text_array(*store, document(), array_arg(out()(0))); }
};

// jsonarrval.i, jsonarrval.k: each element's number.
struct ArrayNumbers : Operation<1, 1> {
  static constexpr Types init_types{"i[]", "i"};
  static constexpr Types control_types{"k[]", "i"};
  void work() {
    json_to_number_array(host(), document(), array_arg(out()(0)));
  }
};

// jsonarr: one new document per element.
struct ArrayHandles : Operation<1, 1> {
  static constexpr Types init_types{"i[]", "i"};
  void work() {
    json_to_handle_array(*store, document(), array_arg(out()(0)));
  }
};

} // namespace

void register_arrays(csnd::Csound *cs) {
  row<ArrayTexts, Rate::init>(cs, "jsonarrval.S");
  row<ArrayTexts, Rate::control>(cs, "jsonarrvalk.S");
  row<ArrayNumbers, Rate::init>(cs, "jsonarrval.i");
  row<ArrayNumbers, Rate::control>(cs, "jsonarrval.k");
  row<ArrayHandles, Rate::init>(cs, "jsonarr");
}

} // namespace tovrik
