// Taking a JSON array apart into a host array.

#include "convert/to_documents.h"
#include "frame/frame.h"

namespace tovrik {

// jsonarrval.S, jsonarrvalk.S: each element's text.
struct ArrayTexts : Operation<1, 1> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S[]", "i", "jsonarrval.S"};
  static constexpr Types control_types{"S[]", "i", "jsonarrvalk.S"};
  void work() { json_to_text_array(host(), document(), array_arg(out()(0))); }
};

// jsonarrval.i, jsonarrval.k: each element's number.
struct ArrayNumbers : Operation<1, 1> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i[]", "i", "jsonarrval.i"};
  static constexpr Types control_types{"k[]", "i", "jsonarrval.k"};
  void work() {
    json_to_number_array(host(), document(), array_arg(out()(0)));
  }
};

// jsonarr: one new document per element.
struct ArrayHandles : Operation<1, 1> {
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i[]", "i", "jsonarr"};
  void work() {
    json_to_handle_array(host(), *store, document(), array_arg(out()(0)));
  }
};

template struct Export<ArrayTexts>;
template struct Export<ArrayNumbers>;
template struct Export<ArrayHandles>;

} // namespace tovrik
