// Running a compiled JSONPath program. Paths are applied a step at a time
// to the whole list of nodes reached so far (the same order as following
// each node to the end before the next), over pointers into the document;
// values are copied only when results are collected or a filter needs an
// array of several nodes. Nothing here recurses on the depth of the
// document.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "json/jsonpath/jsonpath.h"
#include "json/jsonpath/detail/functions.h"
#include "json/jsonpath/detail/program.h"
#include "json/detail/text_scan.h"

namespace tovrik::jsonpath {

namespace detail {

// Where a node sits: its parent's entry and its depth. Kept only when the
// program needs paths (the parent selector and replacement).
struct path_entry {
  int32_t parent;
  uint32_t depth; // 0 for the root
  const json *value;
};

struct item {
  const json *value;
  int32_t path;   // entry in the path table, or none
  bool computed;  // a value made by the expression, not a document node
};

// A node a replacement assigns, with its depth.
struct replace_target {
  uint32_t depth;
  json *node;
};

// The working memory of evaluations: lists of items (taken and given back
// in the nested order the steps use them), the path table, values the
// expression computes, the stack of the value count, and the nodes a
// replacement assigns.
struct evaluation_state {
  std::vector<std::vector<item>> free_lists;
  std::vector<path_entry> paths;
  std::deque<json> temps;
  std::vector<const json *> counting;
  std::vector<const json *> containers; // of a `..*` walk
  std::vector<replace_target> targets;
  std::vector<json *> writable; // per path entry, found by writable_node
  std::vector<int32_t> chain;
  json::copy_work copying;

  std::vector<item> take() {
    if (free_lists.empty())
      return {};
    std::vector<item> list = std::move(free_lists.back());
    free_lists.pop_back();
    list.clear();
    return list;
  }
  void give_back(std::vector<item> &&list) { free_lists.push_back(std::move(list)); }
  void clear() noexcept {
    paths.clear();
    temps.clear();
    counting.clear();
    containers.clear();
    targets.clear();
    writable.clear();
  }
};

namespace {

// A list of items from the state, given back when it goes out of scope.
class item_list {
public:
  explicit item_list(evaluation_state &state) : state_(state), items_(state.take()) {}
  ~item_list() { state_.give_back(std::move(items_)); }
  item_list(const item_list &) = delete;
  item_list &operator=(const item_list &) = delete;
  std::vector<item> &operator*() { return items_; }
  std::vector<item> *operator->() { return &items_; }

private:
  evaluation_state &state_;
  std::vector<item> items_;
};

// The work of one evaluation is bounded: every node reached or tried by a
// filter and every value copied costs one unit. Without the bound
// `$..*..*`, a chain of unions or a filter over a deep document takes all
// memory or stalls the host for minutes. The bound grows with the
// document, so that work linear in its size (`$..*` over a wide document
// costs about four units a value) always passes, while work that grows
// with the square of the size or the depth does not.
constexpr std::size_t base_work = std::size_t(1) << 22;
constexpr std::size_t work_per_value = 16;

// An operand: a node or literal by reference, or a value of its own.
struct operand {
  const json *ref = nullptr;
  json own;
  const json &get() const { return ref ? *ref : own; }
};

operand owned(json v) {
  operand o;
  o.own = std::move(v);
  return o;
}

// f for each element of an array or member value of an object, in order.
template <class F> void for_each_child(const json &v, F &&f) {
  if (v.is_array()) {
    for (const json *e = v.array_begin(); e != v.array_end(); ++e)
      f(*e);
  } else if (v.is_object()) {
    for (const json_member *m = v.object_begin(); m != v.object_end(); ++m)
      f(m->value);
  }
}

class evaluator {
public:
  evaluator(const program &prog, const json &root, bool track_paths,
            evaluation_state &state)
      : prog_(prog), root_(root), track_(track_paths || prog.uses_parent),
        state_(state), paths_(state.paths) {
    state_.clear();
    if (track_)
      paths_.push_back(path_entry{none, 0, &root});
  }
  ~evaluator() { state_.clear(); }
  evaluator(const evaluator &) = delete;
  evaluator &operator=(const evaluator &) = delete;

  // Everything the expression selects, into `items`; nothing when a
  // function outside any filter failed.
  void run(std::vector<item> &items) {
    items.assign(1, item{&root_, track_ ? 0 : none, false});
    select(prog_.top, items);
    if (failed_)
      items.clear();
  }

  const path_entry &entry(int32_t i) const { return paths_[i]; }

  void charge(std::size_t units) {
    if (units > limit_ - work_ && !(raise_limit() && units <= limit_ - work_))
      throw std::runtime_error("JSONPath selects too many nodes");
    work_ += units;
  }

  // A copy of the value, charged one unit per value in it. The charge
  // comes after the copy: one copy is never larger than the document, so
  // a refused evaluation holds at most that much more.
  json copy(const json &v, arena &memory) {
    std::size_t count = 0;
    json result = json::copy_into(v, memory, state_.copying, count);
    charge(count);
    return result;
  }

private:
  // The document's share of the bound is added the first time the fixed
  // part runs out, so that small queries never count the document.
  bool raise_limit() {
    if (raised_)
      return false;
    raised_ = true;
    std::size_t values = count_values(root_);
    limit_ += values > (SIZE_MAX - limit_) / work_per_value ? SIZE_MAX - limit_
                                                            : values * work_per_value;
    return true;
  }

  // The values in v.
  std::size_t count_values(const json &v) {
    std::vector<const json *> &pending = state_.counting;
    std::size_t count = 0;
    pending.assign(1, &v);
    while (!pending.empty()) {
      const json *x = pending.back();
      pending.pop_back();
      ++count;
      for_each_child(*x, [&](const json &c) { pending.push_back(&c); });
    }
    return count;
  }

  static bool is_single(step_kind k) {
    switch (k) {
    case step_kind::wildcard:
    case step_kind::slice:
    case step_kind::descend:
    case step_kind::union_of:
    case step_kind::filter:
      return false;
    default:
      return true;
    }
  }

  item child(const item &parent, const json &v) {
    return item{&v, add_path(parent.path, &v), parent.computed};
  }
  int32_t add_path(int32_t parent, const json *v) {
    if (!track_ || parent == none)
      return none;
    paths_.push_back(path_entry{parent, paths_[parent].depth + 1, v});
    return static_cast<int32_t>(paths_.size() - 1);
  }
  const json *computed(const json &v) {
    state_.temps.push_back(copy(v, arena::heap()));
    return &state_.temps.back();
  }

  // Applies the chain from `first` to every item, in place.
  void select(int32_t first, std::vector<item> &items) {
    item_list next(state_);
    for (int32_t s = first; s != none; s = prog_.steps[s].next) {
      next->clear();
      if (descends_to_children(s)) {
        s = prog_.steps[s].next;
        for (const item &it : items)
          children_below(it, *next);
      } else {
        for (const item &it : items)
          apply(prog_.steps[s], it, *next);
      }
      items.swap(*next);
    }
  }

  // `..*` where no path is kept: the two steps in one walk, which reads
  // each value once instead of once per step.
  bool descends_to_children(int32_t s) const {
    const step &st = prog_.steps[s];
    return !track_ && st.kind == step_kind::descend && st.next != none &&
           prog_.steps[st.next].kind == step_kind::wildcard;
  }

  // The children of the node and of every container below it, container
  // by container in the order the descent visits them, charged as the two
  // steps would be: one unit per container and one per child.
  void children_below(const item &it, std::vector<item> &out) {
    if (!it.value->is_array() && !it.value->is_object())
      return;
    std::vector<const json *> &pending = state_.containers;
    pending.assign(1, it.value);
    while (!pending.empty()) {
      const json &v = *pending.back();
      pending.pop_back();
      charge(1);
      std::size_t first = pending.size();
      for_each_child(v, [&](const json &c) {
        push(out, item{&c, none, it.computed});
        if (c.is_array() || c.is_object())
          pending.push_back(&c);
      });
      std::reverse(pending.begin() + first, pending.end());
    }
  }

  void push(std::vector<item> &out, const item &it) {
    charge(1);
    out.push_back(it);
  }

  // Steps that reach at most one node.
  bool single(const step &st, const item &it, item &out) {
    const json &v = *it.value;
    switch (st.kind) {
    case step_kind::root:
      out = item{&root_, track_ ? 0 : none, false};
      return true;
    case step_kind::current:
      out = it;
      return true;
    case step_kind::name: {
      std::string_view name = prog_.name(st);
      if (v.is_object()) {
        const json_member *m = find_member(v, name);
        if (!m)
          return false;
        out = child(it, m->value);
        return true;
      }
      int64_t n = 0;
      if (v.is_array() && text_scan::path_name_index(name, n)) {
        return element(it, n, out);
      }
      if ((v.is_array() || v.is_string()) && name == "length") {
        uint64_t length = v.is_array() ? v.size() : count_code_points(v.string_view());
        out = item{computed(json(length)), add_path(it.path, nullptr), true};
        return true;
      }
      return false;
    }
    case step_kind::index:
      return v.is_array() && element(it, st.start, out);
    case step_kind::parent: {
      int32_t p = it.path;
      for (uint32_t i = 0; i < st.a && p != none; ++i)
        p = paths_[p].parent;
      if (p == none || !paths_[p].value)
        return false;
      out = item{paths_[p].value, p, it.computed};
      return true;
    }
    case step_kind::index_expr:
      return computed_member(st, it, out);
    case step_kind::function:
      out = item{computed(eval(static_cast<int32_t>(st.a), it).get()), none, true};
      return true;
    default:
      return false;
    }
  }

  bool element(const item &it, int64_t n, item &out) {
    const json &v = *it.value;
    int64_t size = static_cast<int64_t>(v.size());
    if (n < 0)
      n += size;
    if (n < 0 || n >= size)
      return false;
    out = child(it, v[static_cast<std::size_t>(n)]);
    return true;
  }

  static const json_member *find_member(const json &object, std::string_view key) {
    const json_member *m = object.locate(key);
    return m != object.object_end() && m->key() == key ? m : nullptr;
  }

  // [(expr)]: an index for arrays, a key for objects; one that names
  // nothing is an error, as for any access by position or key.
  bool computed_member(const step &st, const item &it, item &out) {
    operand r = eval(static_cast<int32_t>(st.a), it);
    const json &k = r.get();
    const json &v = *it.value;
    bool index = (k.is_uint64() || (k.is_int64() && k.int64_value() >= 0));
    if (index && v.is_array()) {
      uint64_t n = k.is_uint64() ? k.uint64_value() : uint64_t(k.int64_value());
      if (n >= v.size())
        throw json_runtime_error<std::out_of_range>(invalid_subscript);
      out = child(it, v[static_cast<std::size_t>(n)]);
      return true;
    }
    if (k.is_string() && v.is_object()) {
      const json_member *m = find_member(v, k.string_view());
      if (!m)
        throw key_not_found(k.string_view());
      out = child(it, m->value);
      return true;
    }
    return false;
  }

  void apply(const step &st, const item &it, std::vector<item> &out) {
    const json &v = *it.value;
    switch (st.kind) {
    case step_kind::wildcard:
      for_each_child(v, [&](const json &c) { push(out, child(it, c)); });
      return;
    case step_kind::slice:
      if (v.is_array())
        slice(st, it, out);
      return;
    case step_kind::descend:
      descend(it, out);
      return;
    case step_kind::union_of: {
      item_list part(state_);
      for (uint32_t i = 0; i < st.b; ++i) {
        part->assign(1, it);
        select(prog_.union_elements[st.a + i], *part);
        for (const item &p : *part)
          push(out, p);
      }
      return;
    }
    case step_kind::filter: {
      int32_t expr = static_cast<int32_t>(st.a);
      for_each_child(v, [&](const json &c) {
        item element = child(it, c);
        if (passes(expr, element))
          push(out, element);
      });
      return;
    }
    default: {
      item next;
      if (single(st, it, next))
        push(out, next);
      return;
    }
    }
  }

  // Whether a filter selects the element: its value is true and no
  // function failed on the way, whatever the rest of the expression says.
  bool passes(int32_t expr, const item &element) {
    charge(1);
    bool outer = failed_;
    failed_ = false;
    bool selected = is_true(eval(expr, element).get()) && !failed_;
    failed_ = outer;
    return selected;
  }

  // Python slice semantics, bounds clamped to the array.
  void slice(const step &st, const item &it, std::vector<item> &out) {
    const json &v = *it.value;
    int64_t size = static_cast<int64_t>(v.size());
    int64_t stride = st.stride;
    auto resolve = [size](int64_t bound) {
      if (bound < 0)
        bound = bound < -size ? -size - 1 : bound + size;
      return bound < size ? bound : size;
    };
    int64_t start = st.has_start ? resolve(st.start) : (stride > 0 ? 0 : size);
    int64_t stop = st.has_stop ? resolve(st.stop) : (stride > 0 ? size : -1);
    if (stride > 0) {
      if (start < 0)
        start = 0;
      for (int64_t i = start; i < stop; i = i > INT64_MAX - stride ? stop : i + stride)
        push(out, child(it, v[std::size_t(i)]));
    } else {
      if (start >= size)
        start = size - 1;
      if (stop < -1)
        stop = -1;
      for (int64_t i = start; i > stop; i = i < INT64_MIN - stride ? stop : i + stride)
        if (i >= 0 && i < size)
          push(out, child(it, v[std::size_t(i)]));
    }
  }

  // The node and every container below it, depth first, in document
  // order; scalars are not visited.
  void descend(const item &it, std::vector<item> &out) {
    item_list list(state_);
    std::vector<item> &pending = *list;
    pending.assign(1, it);
    while (!pending.empty()) {
      item n = pending.back();
      pending.pop_back();
      const json &v = *n.value;
      if (v.is_array()) {
        push(out, n);
        for (std::size_t i = v.size(); i-- > 0;)
          if (v[i].is_array() || v[i].is_object())
            pending.push_back(child(n, v[i]));
      } else if (v.is_object()) {
        push(out, n);
        for (const json_member *m = v.object_end(); m-- != v.object_begin();)
          if (m->value.is_array() || m->value.is_object())
            pending.push_back(child(n, m->value));
      }
    }
  }

  // Inside an expression, the length of an empty array or string is
  // nothing, so that `[?(@.length)]` skips empty ones.
  bool empty_length(const step &st, const json &v) const {
    return st.kind == step_kind::name && prog_.name(st) == "length" &&
           ((v.is_array() && v.empty()) || (v.is_string() && v.string_view().empty()));
  }

  // A path inside a filter: the node it reaches while every step reaches
  // at most one (null when one reaches none), else an array of copies of
  // everything reached.
  operand eval_path(int32_t first, const item &start) {
    item it = start;
    for (int32_t s = first; s != none; s = prog_.steps[s].next) {
      const step &st = prog_.steps[s];
      if (!is_single(st.kind)) {
        item_list items(state_);
        items->assign(1, it);
        select(s, *items);
        json all = json::make_array(items->size(), arena::heap());
        for (const item &i : *items)
          all.push_back(copy(*i.value, arena::heap()));
        return owned(std::move(all));
      }
      item next;
      if (empty_length(st, *it.value) || !single(st, it, next))
        return operand{};
      it = next;
    }
    operand o;
    o.ref = it.value;
    return o;
  }

  operand eval(int32_t n, const item &current) {
    const node &nd = prog_.nodes[n];
    switch (nd.kind) {
    case op::literal: {
      operand o;
      o.ref = &prog_.literals[nd.a];
      return o;
    }
    case op::path:
      return eval_path(static_cast<int32_t>(nd.a), current);
    case op::call: {
      operand args[2];
      const json *pointers[2] = {nullptr, nullptr};
      int count = 0;
      for (int32_t a = nd.lhs; a != none && count < 2; a = prog_.nodes[a].next_arg) {
        args[count] = eval(a, current);
        pointers[count] = &args[count].get();
        ++count;
      }
      std::optional<json> value = call_function(static_cast<function_id>(nd.a), pointers);
      if (!value) {
        failed_ = true;
        return operand{};
      }
      return owned(std::move(*value));
    }
    case op::select: {
      operand value = eval(nd.lhs, current);
      const json *v = computed(value.get());
      return eval_path(static_cast<int32_t>(nd.a), item{v, none, true});
    }
    case op::negate:
      return owned(negate(eval(nd.lhs, current).get()));
    case op::not_:
      return owned(json(!is_true(eval(nd.lhs, current).get())));
    case op::regex: {
      operand l = eval(nd.lhs, current);
      const json &s = l.get();
      // Like ordering, a match on anything but a string is null.
      if (!s.is_string())
        return operand{};
      return owned(json(prog_.regexes[nd.a]->search(s.string_view())));
    }
    default:
      break;
    }
    operand l = eval(nd.lhs, current);
    operand r = eval(nd.rhs, current);
    const json &a = l.get();
    const json &b = r.get();
    switch (nd.kind) {
    case op::and_:
      return is_true(a) ? std::move(r) : std::move(l);
    case op::or_:
      return is_true(a) ? std::move(l) : std::move(r);
    case op::equal:
      return owned(json(a == b));
    case op::not_equal:
      return owned(json(a != b));
    case op::less:
    case op::less_equal:
    case op::greater:
    case op::greater_equal:
      return owned(comparable(a, b) ? json(ordered(nd.kind, a, b)) : json());
    default:
      return owned(arithmetic(nd.kind, a, b));
    }
  }

  const program &prog_;
  const json &root_;
  bool track_;
  evaluation_state &state_;
  std::vector<path_entry> &paths_;
  std::size_t work_ = 0;
  std::size_t limit_ = base_work;
  bool raised_ = false;
  bool failed_ = false; // a function failed since the last filter began
};

} // namespace
} // namespace detail

workspace::workspace() : state_(new detail::evaluation_state()) {}
workspace::~workspace() = default;

json evaluate(const expression &expr, const json &document, arena &memory,
              workspace &space) {
  detail::evaluation_state &state = detail::access::of(space);
  detail::evaluator ev(detail::access::of(expr), document, false, state);
  detail::item_list items(state);
  ev.run(*items);
  json result = json::make_array(items->size(), memory);
  for (const detail::item &it : *items)
    result.push_back(ev.copy(*it.value, memory));
  return result;
}

json evaluate(const expression &expr, const json &document, arena &memory) {
  workspace space;
  return evaluate(expr, document, memory, space);
}

namespace detail {
namespace {

// Where `child`, a child of `parent`, sits among its children.
std::size_t child_position(const json &parent, const json *child) {
  if (parent.is_array())
    return static_cast<std::size_t>(child - parent.array_begin());
  // Members lie in one block in key order, so their addresses ascend.
  const json_member *first = parent.object_begin();
  const json_member *found = std::lower_bound(
      first, parent.object_end(), child, [](const json_member &m, const json *v) {
        return std::less<const json *>()(&m.value, v);
      });
  return static_cast<std::size_t>(found - first);
}

// The node of path entry `e`, reached from the writable document through
// each entry's position in its parent; entries found are kept, so every
// entry is walked once.
json *writable_node(json &document, int32_t e, const evaluator &ev,
                    evaluation_state &state) {
  std::vector<json *> &found = state.writable;
  if (found.size() <= static_cast<std::size_t>(e))
    found.resize(static_cast<std::size_t>(e) + 1, nullptr);
  found[0] = &document;
  std::vector<int32_t> &chain = state.chain;
  chain.clear();
  for (int32_t i = e; !found[static_cast<std::size_t>(i)]; i = ev.entry(i).parent)
    chain.push_back(i);
  for (auto i = chain.rbegin(); i != chain.rend(); ++i) {
    const path_entry &entry = ev.entry(*i);
    json &parent = *found[static_cast<std::size_t>(entry.parent)];
    const json &seen = *ev.entry(entry.parent).value;
    std::size_t at = child_position(seen, entry.value);
    found[static_cast<std::size_t>(*i)] =
        parent.is_array() ? &parent[at] : &(parent.object_begin() + at)->value;
  }
  return found[static_cast<std::size_t>(e)];
}

} // namespace
} // namespace detail

void replace(const expression &expr, json &document, json new_value,
             workspace &space) {
  detail::evaluation_state &state = detail::access::of(space);
  detail::evaluator ev(detail::access::of(expr), document, true, state);
  detail::item_list items(state);
  ev.run(*items);
  std::vector<detail::replace_target> &targets = state.targets;
  // The selected nodes are reached again from the writable document:
  // the evaluation saw it only as constant.
  for (const detail::item &it : *items)
    if (!it.computed && it.path != detail::none)
      targets.push_back(detail::replace_target{
          ev.entry(it.path).depth, detail::writable_node(document, it.path, ev, state)});
  // Deepest first: a node is assigned before any of its ancestors, so no
  // assignment frees a node still to be assigned. Nodes in disjoint
  // subtrees are independent, so this order gives the same document as
  // assigning in descending path order. A node selected twice is
  // assigned once.
  using target = detail::replace_target;
  std::sort(targets.begin(), targets.end(), [](const target &a, const target &b) {
    return a.depth != b.depth ? a.depth > b.depth : a.node < b.node;
  });
  targets.erase(std::unique(targets.begin(), targets.end(),
                            [](const target &a, const target &b) { return a.node == b.node; }),
                targets.end());
  if (targets.empty())
    return;
  // Every node below the root is in the root's memory; the root alone may
  // be a value without memory. Each node but the last gets a copy of its
  // own; the last takes the value itself, so a replacement that selects
  // one node copies nothing.
  arena &memory = document.memory_or_heap();
  std::size_t copied = 0;
  for (std::size_t i = 0; i + 1 < targets.size(); ++i)
    *targets[i].node = json::copy_into(new_value, memory, state.copying, copied);
  *targets.back().node = json::moved_into(std::move(new_value), memory);
}

void replace(const expression &expr, json &document, const json &new_value) {
  workspace space;
  replace(expr, document, json::copy_into(new_value, document.memory_or_heap()), space);
}

} // namespace tovrik::jsonpath
