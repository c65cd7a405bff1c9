/*
 * Reduces a parsed path to a flat list of steps and walks a document along it. The take method
 * copies names and positions out of the program, so later walks no longer need the expression;
 * find then follows the steps, asking member for object lookups, which remembers in each step
 * where its key was found. The free functions wrap the node found as a result array and compare
 * two values without recursion.
 */
#include "json/jsonpath/simple_path.h"

#include <cstring>

#include "json/detail/text_scan.h"
#include "json/jsonpath/detail/program.h"

namespace tovrik::jsonpath {

bool simple_path::take(const expression &expr) {
  using detail::step_kind;
  const detail::program &prog = detail::access::of(expr);
  keys_.clear();
  steps_.clear();
  bool simple = prog.top != detail::none;
  for (int32_t i = prog.top; simple && i != detail::none; i = prog.steps[i].next) {
    const detail::step &st = prog.steps[i];
    step s{step::root, false, 0, 0, 0, 0, 0};
    switch (st.kind) {
    case step_kind::root:
      break;
    case step_kind::current: // at the top, the root; later, the node itself
      if (i != prog.top)
        continue;
      break;
    case step_kind::index:
      s.kind = step::index;
      s.position = st.start;
      break;
    case step_kind::name: {
      const std::string_view name = prog.name(st);
      if (name == "length") {
        simple = false;
        break;
      }
      s.kind = step::name;
      s.names_index = text_scan::path_name_index(name, s.position);
      // Offsets rather than views, because keys_ may reallocate as it grows: for $.ab.cde the
      // steps hold offsets 0 and 2 with sizes 2 and 3 over "abcde".
      s.offset = static_cast<uint32_t>(keys_.size());
      s.size = static_cast<uint32_t>(name.size());
      s.prefix = key_prefix(name.data(), name.size());
      keys_.append(name.data(), name.size());
      break;
    }
    default:
      simple = false;
    }
    steps_.push_back(s);
  }
  if (!simple) {
    keys_.clear();
    steps_.clear();
  }
  return simple;
}

const json *simple_path::member(const json &object, step &s) const {
  const std::string_view key(keys_.data() + s.offset, s.size);
  const json_member *first = object.object_begin();
  const std::size_t n = object.size();
  // The remembered place is only a guess: the object may have shrunk or be another one, so the
  // bound and then the key are checked before it is used.
  if (s.found_at < n) {
    const json_member &m = first[s.found_at];
    const std::string_view k = m.key();
    if (k.size() == key.size() && m.key_value.string_prefix() == s.prefix &&
        (key.size() <= 8 || std::memcmp(k.data() + 8, key.data() + 8, key.size() - 8) == 0))
      return &m.value;
  }
  const json_member *m = object.locate(key);
  // The end test comes first, since there is no member at first + n to read a key from. A miss
  // leaves found_at as it was.
  if (m == first + n || m->key() != key)
    return nullptr;
  s.found_at = static_cast<uint32_t>(m - first);
  return &m->value;
}

// The pointer returned leads into `document`. With no steps kept the document itself comes back,
// so call this only after take returned true.
const json *simple_path::find(const json &document) {
  const json *current = &document;
  for (step &s : steps_) {
    const json &v = *current;
    int64_t position = s.position;
    if (s.kind == step::root) {
      current = &document;
      continue;
    }
    if (s.kind == step::name && v.is_object()) {
      if (!(current = member(v, s)))
        return nullptr;
      continue;
    }
    if (!v.is_array() || (s.kind == step::name && !s.names_index))
      return nullptr;
    // A position from the end when negative, as the evaluator reads it.
    const int64_t size = static_cast<int64_t>(v.size());
    // With four elements, -1 becomes 3, while -5 becomes -1 and selects nothing.
    if (position < 0)
      position += size;
    if (position < 0 || position >= size)
      return nullptr;
    current = &v[static_cast<std::size_t>(position)];
  }
  return current;
}

json selection_of(const json *node, arena &memory, json::copy_work &work) {
  json result = json::make_array(node ? 1 : 0, memory);
  if (node) {
    std::size_t values = 0;
    result.push_back(json::copy_into(*node, memory, work, values));
  }
  return result;
}

namespace {
// The scalars and the containers' sizes compared; the contents are left to
// same_value.
bool same_top(const json &a, const json &b) noexcept {
  // A value without a block is its bytes, and a copy of it is the same
  // bytes (copy_into): numbers compare by their bits, so 0.0 and -0.0
  // differ and no flush of the host's touches a subnormal.
  if (a.kind() < json_kind::long_string)
    return std::memcmp(static_cast<const void *>(&a), static_cast<const void *>(&b),
                       sizeof(json)) == 0;
  if (a.kind() != b.kind() || a.tag() != b.tag())
    return false;
  return a.is_string() ? a.string_view() == b.string_view() : a.size() == b.size();
}
} // namespace

bool same_value(const json &a, const json &b, compare_work &work) {
  // Drops pairs left by an earlier call that returned false early.
  work.assign(1, {&a, &b});
  while (!work.empty()) {
    // Copied, not referenced, as pop_back destroys the entry.
    const auto [x, y] = work.back();
    work.pop_back();
    if (!same_top(*x, *y))
      return false;
    if (x->is_array()) {
      // same_top has already found the sizes equal, so x's count bounds y too.
      for (std::size_t i = 0, n = x->size(); i < n; ++i)
        work.emplace_back(&(*x)[i], &(*y)[i]);
    } else if (x->is_object()) {
      const json_member *m = x->object_begin(), *k = y->object_begin();
      for (std::size_t i = 0, n = x->size(); i < n; ++i) {
        if (m[i].key() != k[i].key())
          return false;
        work.emplace_back(&m[i].value, &k[i].value);
      }
    }
  }
  return true;
}

} // namespace tovrik::jsonpath
