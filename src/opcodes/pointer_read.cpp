#include "opcodes/pointer_read.h"

#include "convert/to_documents.h"
#include "frame/frame.h"
#include "json/pointer.h"
#include "opcodes/pointer_input.h"

namespace tovrik {
namespace {

// The value named, inside the document: converted in place, never copied
// where a copy would change nothing.
struct PointerRead : Operation<1, 2> {
  const json &pointed() {
    return jsonpointer::get(document(), pointer_input(in()));
  }
};

// jsonptr: a new document holding a copy of the value.
struct PointerDocument : PointerRead {
  static constexpr Types init_types{"i", "iS"};
  void work() {
    out()[0] = store->add_copy(pointed());
  }
};

// jsonptrarr: one new document per element of the array found.
struct PointerHandles : PointerRead {
  static constexpr Types init_types{"i[]", "iS"};
  void work() { json_to_handle_array(*store, pointed(), array_arg(out()(0))); }
};

// jsonptrval.Sa: the elements as texts.
struct PointerTexts : PointerRead {
  static constexpr Types init_types{"S[]", "iS"};
  static constexpr Types control_types{"S[]", "iS"};
  void work() { json_to_text_array(*store, pointed(), array_arg(out()(0))); }
};

// jsonptrval.S: the value as text.
struct PointerText : PointerRead {
  static constexpr Types init_types{"S", "iS"};
  static constexpr Types control_types{"S", "iS"};
  TextOutputCache text;
  void work() {
    write_value_output(*store, out().str_data(0), pointed(), &text);
  }
};

// jsonptrval.i: the value as a number.
struct PointerNumber : PointerRead {
  static constexpr Types init_types{"i", "iS"};
  static constexpr Types control_types{"k", "iS"};
  void work() { out()[0] = json_to_number(pointed()); }
};

// jsonptrval.ia: the elements as numbers.
struct PointerNumbers : PointerRead {
  static constexpr Types init_types{"i[]", "iS"};
  static constexpr Types control_types{"k[]", "iS"};
  void work() { json_to_number_array(host(), pointed(), array_arg(out()(0))); }
};

// jsonptrhas, jsonptrhask: 1 when the pointer names a value, else 0; a
// malformed pointer is an answer, not an error.
struct PointerHas : PointerRead {
  static constexpr Types init_types{"i", "iS"};
  static constexpr Types control_types{"k", "iS"};
  void work() {
    out()[0] = jsonpointer::contains(document(), pointer_input(in()));
  }
};

} // namespace

void register_pointer_read(csnd::Csound *cs) {
  row<PointerDocument, Rate::init>(cs, "jsonptr");
  row<PointerHandles, Rate::init>(cs, "jsonptrarr");
  row<PointerTexts, Rate::init>(cs, "jsonptrval.Sa");
  // Unreachable under this name: jsonptrval.Sak and jsonptrval.Sk take the
  // same arguments as jsonptrval.Sa and jsonptrval.S, registered before
  // them, so the host always picks the init-only form for jsonptrval. They
  // are kept because the opcode table lists them; jsonptrvalk below reaches
  // these forms.
  row<PointerTexts, Rate::control>(cs, "jsonptrval.Sak");
  row<PointerText, Rate::init>(cs, "jsonptrval.S");
  row<PointerText, Rate::control>(cs, "jsonptrval.Sk");
  row<PointerNumber, Rate::init>(cs, "jsonptrval.i");
  row<PointerNumber, Rate::control>(cs, "jsonptrval.k");
  row<PointerNumbers, Rate::init>(cs, "jsonptrval.ia");
  row<PointerNumbers, Rate::control>(cs, "jsonptrval.ka");
  row<PointerHas, Rate::init>(cs, "jsonptrhas");
  row<PointerHas, Rate::control>(cs, "jsonptrhask");

  // The control-rate reads once more, under a name of their own, where the
  // host can reach them.
  row<PointerText, Rate::control>(cs, "jsonptrvalk.S");
  row<PointerTexts, Rate::control>(cs, "jsonptrvalk.Sa");
  row<PointerNumber, Rate::control>(cs, "jsonptrvalk.k");
  row<PointerNumbers, Rate::control>(cs, "jsonptrvalk.ka");
}

} // namespace tovrik
