// JSONPath query and replace.

#include <cmath>
#include <functional>
#include <optional>

#include "convert/convert.h"
#include "frame/frame.h"
#include "frame/last_text.h"
#include "json/float_modes.h"
#include "json/jsonpath/jsonpath.h"
#include "json/jsonpath/simple_path.h"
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

  // Compiles the text unless it is the one kept; true when it did.
  bool renew(std::string_view path) {
    if (text.same(path))
      return false;
    text.forget();
    expression = jsonpath::make_expression(path);
    text.remember(path);
    return true;
  }
  const jsonpath::expression &compiled(std::string_view path) {
    renew(path);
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
// into an existing document (results_input) instead of a new one each time; gives
// how many values were selected. The compiled expression is kept while the
// expression text stays the same. The results are made in a second
// document of the opcode's own, which then changes places with the result
// document, so a failing query leaves it as it was and memory is reused.
// A path of names and positions only (jsonpath::simple_path) is followed
// without the evaluator, and a result document that already holds what it
// selects, the same to the bit, or nothing, is left as it is. Only
// compiling and the evaluator run with the host's flush of subnormals off:
// following a path and copying values read no number.
struct QueryIntoState {
  KeptPath path;
  bool simple = false; // path.expression is a simple_path, kept in `steps`
  jsonpath::simple_path steps;
  json::copy_work copying;
  jsonpath::compare_work comparing;
  tovrik::document spare;

  void renew(std::string_view text) {
    if (path.text.same(text))
      return;
    simple = false;
    exact_floats exact;
    path.renew(text);
    simple = steps.take(path.expression);
  }
};

// The locks of jsonpathk's two documents, taken in address order as every
// lock set takes them (store/document_locks.h), without the set's sorting
// and handle lookups, which cost more than the rest of a simple query: the
// source shared, the result alone, one lock held alone when they are one
// document. A result destroyed already is left unlocked, for the work to
// report.
class SourceAndResultLocks {
public:
  SourceAndResultLocks(Slot &source, Slot &result)
      : source_(source), result_(result.live ? &result : nullptr),
        result_first_(result_ && std::less<Slot *>()(result_, &source)) {
    if (result_ == &source_) {
      source_.lock.lock();
      return;
    }
    if (result_first_)
      result_->lock.lock();
    source_.lock.lock_shared();
    if (result_ && !result_first_)
      result_->lock.lock();
  }
  ~SourceAndResultLocks() {
    if (result_ == &source_) {
      source_.lock.unlock();
      return;
    }
    if (result_ && !result_first_)
      result_->lock.unlock();
    source_.lock.unlock_shared();
    if (result_first_)
      result_->lock.unlock();
  }
  SourceAndResultLocks(const SourceAndResultLocks &) = delete;
  SourceAndResultLocks &operator=(const SourceAndResultLocks &) = delete;

private:
  Slot &source_;
  Slot *const result_;
  const bool result_first_;
};

struct PathQueryInto : Operation<1, 3, QueryIntoState> {
  static constexpr int path_input = 1;
  // The document the results go into. Not the frame's result_input: the
  // frame takes no lock here, work() takes both (SourceAndResultLocks).
  static constexpr int results_input = 2;
  static constexpr Access access = Access::read;
  static constexpr bool handles_numbers = false; // see QueryIntoState
  static constexpr bool on_document = false;
  static constexpr Types control_types{"k", "iSi", "jsonpathk"};
  Slot *source;
  Slot *result;

  void prepare() {
    source = &store->resolve(in()[handle_input]);
    result = &store->resolve(in()[results_input]);
    QueryIntoState &s = state();
    const std::string_view text = host_text(in().str_data(path_input));
    exact_floats exact;
    s.path.prepare(text);
    s.simple = s.path.text.same(text) && s.steps.take(s.path.expression);
  }
  void work() {
    QueryIntoState &s = state();
    s.renew(host_text(in().str_data(path_input)));
    SourceAndResultLocks hold(*source, *result);
    const json &from = Store::document(*source);
    json &kept = Store::document(*result); // refuses a result document destroyed since
    if (s.simple) {
      const json *node = s.steps.find(from);
      if (!holds_only(kept, node, s.comparing))
        replace_result([&](arena &memory) {
          return jsonpath::selection_of(node, memory, s.copying);
        });
    } else {
      exact_floats exact;
      replace_result([&](arena &memory) {
        return jsonpath::evaluate(s.path.expression, from, memory,
                                  s.path.workspace());
      });
    }
    out()[0] = static_cast<MYFLT>(result->document.root().size());
  }

private:
  // True when `results` is the array a query that selected `node` alone
  // gives, and can stay.
  static bool holds_only(const json &results, const json *node,
                         jsonpath::compare_work &work) {
    if (!results.is_array() || results.size() != (node ? 1 : 0))
      return false;
    return !node || jsonpath::same_value(results[0], *node, work);
  }
  template <class Build> void replace_result(Build build) {
    tovrik::document &spare = state().spare;
    spare.rebuild(build);
    result->document.swap(spare);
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
