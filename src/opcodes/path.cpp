// JSONPath query and replace.

#include <cmath>
#include <optional>

#include "convert/convert.h"
#include "frame/frame.h"
#include "frame/last_text.h"
#include "json/jsonpath/jsonpath.h"
#include "opcodes/value_input.h"

namespace tovrik {
namespace {

// The number as the nearest single-precision value, kept as a double;
// beyond the single-precision range an infinity of its sign.
json narrowed_number(MYFLT number) {
  const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (number >= overflow)
    return json(HUGE_VAL);
  if (number <= -overflow)
    return json(-HUGE_VAL);
  return json(static_cast<double>(static_cast<float>(number)));
}

} // namespace

// jsonpath: a new document holding an array of copies of what the
// expression selects. The handle is made only once the query succeeded.
struct PathQuery : Operation<1, 2> {
  static constexpr int path_input = 1;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"i", "iS", "jsonpath"};
  void work() {
    const json &source = document();
    std::string_view path = host_text(in().str_data(path_input));
    store->add(build_document([&](arena &memory) {
                 return jsonpath::evaluate(jsonpath::make_expression(path), source, memory);
               }),
               out()[0]);
  }
};

// The expression compiled from the text of the last period, regular
// expressions included, kept while the text stays the same, with the
// evaluator's working lists.
struct KeptPath {
  LastText text;
  jsonpath::expression expression;
  std::optional<jsonpath::workspace> space;

  const jsonpath::expression &compiled(std::string_view path) {
    if (!text.same(path)) {
      text.forget();
      expression = jsonpath::make_expression(path);
      text.remember(path);
    }
    return expression;
  }
  jsonpath::workspace &workspace() {
    if (!space)
      space.emplace();
    return *space;
  }
  // At init, where the text of a control form is usually known already:
  // compiles it and makes the working lists, so that the first period
  // takes no heap block for them. A text that does not compile yet (a
  // string the note sets later) is left to the first period, which
  // reports it as before.
  void prepare(std::string_view path) {
    text.forget();
    workspace();
    try {
      compiled(path);
    } catch (const std::exception &) {
      text.forget();
    }
  }
};

// jsonpathk: the query of jsonpath every control period, its results put
// into an existing document (result_input) instead of a new one each time; gives
// how many values were selected. The compiled expression is kept while the
// expression text stays the same. The results are made in a second
// document of the opcode's own, which then changes places with the result
// document, so a failing query leaves it as it was and memory is reused.
struct QueryIntoState {
  KeptPath path;
  tovrik::document spare;
};
struct PathQueryInto : Operation<1, 3, QueryIntoState> {
  static constexpr int path_input = 1;
  static constexpr int result_input = 2;
  static constexpr Access access = Access::read;
  static constexpr Types control_types{"k", "iSi", "jsonpathk"};
  Slot *result;

  void prepare() {
    result = &store->resolve(in()[result_input]);
    state().path.prepare(host_text(in().str_data(path_input)));
  }
  void work() {
    KeptPath &path = state().path;
    tovrik::document &spare = state().spare;
    const jsonpath::expression &compiled =
        path.compiled(host_text(in().str_data(path_input)));
    const json &source = document();
    Store::document(*result); // refuses a result document destroyed since
    spare.rebuild([&](arena &memory) {
      return jsonpath::evaluate(compiled, source, memory, path.workspace());
    });
    result->document.swap(spare);
    out()[0] = static_cast<MYFLT>(result->document.root().size());
  }
};

// Every node path_input selects becomes the value of value_input (see
// value_of). The expression is compiled before the document is touched,
// so a faulty one changes nothing. The control forms take the expression text of each period and
// compile it again only when it changed.
template <auto Make> struct PathReplace : Operation<0, 3, KeptPath> {
  static constexpr int path_input = 1;
  static constexpr int value_input = 2;
  void prepare() { state().prepare(host_text(in().str_data(path_input))); }
  void work() {
    KeptPath &path = state();
    json &target = document();
    const jsonpath::expression &compiled =
        path.compiled(host_text(in().str_data(path_input)));
    json value =
        value_of(Make, handles(), in()(value_input), target.memory_or_heap());
    jsonpath::replace(compiled, target, std::move(value), path.workspace());
  }
};

// jsonpathrplval.S / .i: the string, or the number narrowed to single
// precision.
struct PathReplaceText : PathReplace<text_to_json> {
  static constexpr Types init_types{"", "iSS", "jsonpathrplval.S"};
  static constexpr Types control_types{"", "iSS", "jsonpathrplvalk.S"};
};
struct PathReplaceNumber : PathReplace<narrowed_number> {
  static constexpr Types init_types{"", "iSi", "jsonpathrplval.i"};
  static constexpr Types control_types{"", "iSi", "jsonpathrplvalk.i"};
};

template struct Export<PathQuery>;
template struct Export<PathQueryInto>;
template struct Export<PathReplaceText>;
template struct Export<PathReplaceNumber>;

} // namespace tovrik
