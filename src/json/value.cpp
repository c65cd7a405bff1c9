#include "json/value.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

namespace tovrik {
namespace detail {

static_assert(sizeof(string_rep) % alignof(json) == 0, "layout");
static_assert(sizeof(array_rep) % alignof(json) == 0, "layout");
static_assert(sizeof(object_rep) % alignof(json) == 0, "layout");
static_assert(sizeof(array_rep) == sizeof(arena::container_header) &&
                  sizeof(object_rep) == sizeof(arena::container_header),
              "an arena's empty container is laid out as a container header");

// Every empty container made with no room shares its arena's empty block:
// a capacity of 0 marks it, and it is never written, grown in place or
// given back. Empty arrays are common (a third of citm_catalog's
// containers).
template <class Rep> bool is_shared_empty(const Rep *rep) noexcept {
  return rep->capacity == 0;
}

template <class Item> std::size_t container_bytes(std::size_t capacity) noexcept {
  return sizeof(array_rep) + capacity * sizeof(Item);
}

// Array and object blocks: a header, then `capacity` items.
template <class Rep, class Item>
Rep *make_container_rep(std::size_t capacity, arena &memory) {
  if (capacity == 0)
    return reinterpret_cast<Rep *>(memory.empty_container());
  if (capacity > UINT32_MAX)
    throw std::length_error("container too large");
  auto *rep = static_cast<Rep *>(memory.allocate(container_bytes<Item>(capacity)));
  rep->owner = &memory;
  rep->size = 0;
  rep->capacity = static_cast<uint32_t>(capacity);
  return rep;
}

template <class Rep, class Item> void release_container_rep(Rep *rep) noexcept {
  if (!is_shared_empty(rep))
    rep->owner->release(rep, container_bytes<Item>(rep->capacity));
}

// Moves n values by their bytes; the source bytes are left as they were,
// so the caller must not destroy them afterwards.
inline void relocate(void *to, const void *from, std::size_t bytes) noexcept {
  if (bytes)
    std::memmove(to, from, bytes);
}

// Each item's value and key put into `memory` (moved_into), in place.
inline void bring_into(json *first, json *last, arena &memory) {
  for (json *v = first; v != last; ++v)
    if (v->kind() >= json_kind::long_string && v->memory() != &memory)
      *v = json::copy_into(*v, memory);
}
inline void bring_into(json_member *first, json_member *last, arena &memory) {
  for (json_member *m = first; m != last; ++m) {
    bring_into(&m->key_value, &m->key_value + 1, memory);
    bring_into(&m->value, &m->value + 1, memory);
  }
}

#ifndef NDEBUG
inline bool all_in(const json *first, const json *last, const arena &memory) {
  for (const json *v = first; v != last; ++v)
    if (v->kind() >= json_kind::long_string && v->memory() != &memory)
      return false;
  return true;
}
inline bool all_in(const json_member *first, const json_member *last,
                   const arena &memory) {
  for (const json_member *m = first; m != last; ++m)
    if (!all_in(&m->key_value, &m->key_value + 1, memory) ||
        !all_in(&m->value, &m->value + 1, memory))
      return false;
  return true;
}
#endif

// Moves the items of [first, last) by their bytes into the fresh block
// `rep`, made with room for them, and leaves nulls behind; items from
// elsewhere are brought into its memory first unless `in_memory` says
// they all come from there.
template <class Rep, class Item>
void take_items(Rep *rep, Item *first, Item *last, bool in_memory = false) {
  std::size_t n = static_cast<std::size_t>(last - first);
  if (n == 0)
    return; // the shared empty block is never written
  if (in_memory)
    TOVRIK_ASSERT(all_in(first, last, *rep->owner));
  else
    bring_into(first, last, *rep->owner);
  relocate(rep->items(), first, n * sizeof(Item));
  for (Item *i = first; i != last; ++i)
    new (i) Item();
  rep->size = static_cast<uint32_t>(n);
}

} // namespace detail

std::size_t json::array_bytes(std::size_t capacity) noexcept {
  return detail::container_bytes<json>(capacity);
}
std::size_t json::object_bytes(std::size_t capacity) noexcept {
  return detail::container_bytes<json_member>(capacity);
}

void json::make_long_string(std::string_view s, semantic_tag tag, arena &memory) {
  if (uint64_t(s.size()) >> 48)
    throw std::length_error("string too large");
  auto *rep = static_cast<detail::string_rep *>(memory.allocate(string_bytes(s.size())));
  rep->owner = &memory;
  std::memcpy(rep->data(), s.data(), s.size());
  rep->data()[s.size()] = '\0';
  payload_.str = rep;
  set_long_size(s.size());
  set_kind(json_kind::long_string, tag);
}

json json::make_array(std::size_t reserve, arena &memory) {
  json v;
  v.payload_.arr = detail::make_container_rep<detail::array_rep, json>(reserve, memory);
  v.set_kind(json_kind::array_value);
  return v;
}

json json::make_object(std::size_t reserve, arena &memory) {
  json v;
  v.payload_.obj =
      detail::make_container_rep<detail::object_rep, json_member>(reserve, memory);
  v.set_kind(json_kind::object_value);
  return v;
}

json::json(const json &other) : json(copy_into(other, arena::heap())) {}

// Copies and releases walk the tree with an explicit work list rather than
// recursion, so a document nested arbitrarily deep cannot exhaust the
// stack of the thread that copies or frees it.
json json::copy_into(const json &value, arena &memory) {
  copy_work work; // takes no block for a value without one
  std::size_t values = 0;
  return copy_into(value, memory, work, values);
}

json json::copy_into(const json &value, arena &memory, copy_work &work,
                     std::size_t &values) {
  json result;
  ++values;
  if (value.kind() < json_kind::long_string) {
    std::memcpy(static_cast<void *>(&result), &value, sizeof(json));
    return result;
  }
  work.clear();
  try {
    values += copy_top(&result, value, work, memory);
    while (!work.empty()) {
      auto [to, from] = work.back();
      work.pop_back();
      values += copy_top(to, *from, work, memory);
    }
  } catch (...) {
    work.clear();
    result.clear(); // what was built so far is a valid tree
    throw;
  }
  return result;
}

json json::moved_into(json &&value, arena &memory) {
  if (value.kind() < json_kind::long_string || value.memory() == &memory)
    return std::move(value);
  return copy_into(value, memory);
}

// Copies the top level of `from` into the null value `to`; the elements of
// a container are left as nulls, with (element, source) pairs on the list.
// The size counts the elements made so far, so a copy cut short by a
// failed allocation is a valid tree. Gives the number of elements.
std::size_t json::copy_top(json *to, const json &from, copy_work &work, arena &memory) {
  switch (from.kind()) {
  case json_kind::long_string:
    *to = json(from.string_view(), memory, from.tag());
    return 0;
  case json_kind::array_value: {
    std::size_t n = from.size();
    *to = make_array(n, memory);
    detail::array_rep *rep = to->payload_.arr;
    const json *src = from.array_begin();
    json *items = rep->items();
    for (std::size_t i = 0; i < n; ++i) {
      if (src[i].kind() < json_kind::long_string) {
        std::memcpy(static_cast<void *>(&items[i]), &src[i], sizeof(json));
        continue;
      }
      rep->size = static_cast<uint32_t>(i);
      new (&items[i]) json();
      rep->size = static_cast<uint32_t>(i + 1);
      copy_element(&items[i], src[i], work, memory);
    }
    rep->size = static_cast<uint32_t>(n);
    return n;
  }
  case json_kind::object_value: {
    std::size_t n = from.size();
    *to = make_object(n, memory);
    detail::object_rep *rep = to->payload_.obj;
    const json_member *src = from.object_begin();
    for (std::size_t i = 0; i < n; ++i) {
      new (&rep->items()[i]) json_member();
      rep->size = static_cast<uint32_t>(i + 1);
      copy_element(&rep->items()[i].key_value, src[i].key_value, work, memory);
      copy_element(&rep->items()[i].value, src[i].value, work, memory);
    }
    return n;
  }
  default:
    std::memcpy(static_cast<void *>(to), &from, sizeof(json));
    return 0;
  }
}

// Scalars and short strings own nothing and are copied by their bytes at
// once; only containers wait on the work list.
void json::copy_element(json *to, const json &from, copy_work &work, arena &memory) {
  if (from.kind() < json_kind::long_string)
    std::memcpy(static_cast<void *>(to), &from, sizeof(json));
  else if (from.kind() == json_kind::long_string)
    *to = json(from.string_view(), memory, from.tag());
  else
    work.emplace_back(to, &from);
}

namespace {

// The containers of a tree being freed, taken out of their places. The
// first few wait in place, so freeing a small tree takes no heap block.
class release_list {
public:
  bool empty() const noexcept { return size_ == 0; }
  void push(const json &v) noexcept {
    if (size_ < inline_size) {
      std::memcpy(static_cast<void *>(&inline_[size_++]), &v, sizeof(json));
      return;
    }
    try {
      more_.emplace_back();
    } catch (...) {
      return; // out of memory while freeing: leak rather than recurse
    }
    std::memcpy(static_cast<void *>(&more_.back()), &v, sizeof(json));
    ++size_;
  }
  void pop(json &into) noexcept {
    --size_;
    json &from = size_ < inline_size ? inline_[size_] : more_.back();
    std::memcpy(static_cast<void *>(&into), &from, sizeof(json));
    std::memset(static_cast<void *>(&from), 0, sizeof(json));
    if (size_ >= inline_size)
      more_.pop_back();
  }

private:
  static constexpr std::size_t inline_size = 32;
  json inline_[inline_size];
  std::vector<json> more_;
  std::size_t size_ = 0;
};

} // namespace

void json::release() noexcept {
  // Containers are freed iteratively: their blocks go on a list, and each
  // block's nested containers are added to the list before the block
  // itself is given back.
  release_list pending;
  auto take = [&](json &v) {
    if (v.kind() == json_kind::long_string)
      v.payload_.str->owner->release(v.payload_.str, string_bytes(v.long_size()));
    else if (v.kind() >= json_kind::array_value)
      pending.push(v);
    std::memset(static_cast<void *>(&v), 0, sizeof(json));
  };
  take(*this);
  while (!pending.empty()) {
    json v;
    pending.pop(v);
    if (v.is_array()) {
      detail::array_rep *rep = v.payload_.arr;
      for (uint32_t i = 0; i < rep->size; ++i)
        take(rep->items()[i]);
      detail::release_container_rep<detail::array_rep, json>(rep);
    } else {
      detail::object_rep *rep = v.payload_.obj;
      for (uint32_t i = 0; i < rep->size; ++i) {
        take(rep->items()[i].key_value);
        take(rep->items()[i].value);
      }
      detail::release_container_rep<detail::object_rep, json_member>(rep);
    }
    std::memset(static_cast<void *>(&v), 0, sizeof(json));
  }
}

bool json::all_in(const arena &memory) const {
  std::vector<const json *> work{this};
  while (!work.empty()) {
    const json *v = work.back();
    work.pop_back();
    if (v->kind() < json_kind::long_string)
      continue;
    if (v->memory() != &memory)
      return false;
    if (v->is_array())
      for (const json *e = v->array_begin(); e != v->array_end(); ++e)
        work.push_back(e);
    else if (v->is_object())
      for (const json_member *m = v->object_begin(); m != v->object_end(); ++m) {
        work.push_back(&m->key_value);
        work.push_back(&m->value);
      }
  }
  return true;
}

double json::number_value() const noexcept {
  switch (kind()) {
  case json_kind::int64_value:
    return static_cast<double>(payload_.i);
  case json_kind::uint64_value:
    return static_cast<double>(payload_.u);
  case json_kind::double_value:
    return payload_.d;
  default:
    return 0.0;
  }
}


namespace detail {

// A block with room for at least `min_capacity` items: doubled at least,
// the items moved by their bytes into a new block of the same arena, or a
// new block in place of the shared empty one.
template <class Rep, class Item>
Rep *grow_container(Rep *rep, std::size_t min_capacity) {
  if (min_capacity <= rep->capacity)
    return rep;
  std::size_t cap = std::max<std::size_t>(min_capacity, rep->capacity * 2u);
  cap = std::max<std::size_t>(cap, 4);
  if (cap > UINT32_MAX)
    cap = UINT32_MAX;
  if (min_capacity > cap)
    throw std::length_error("container too large");
  Rep *grown = make_container_rep<Rep, Item>(cap, *rep->owner);
  relocate(grown->items(), rep->items(), rep->size * sizeof(Item));
  grown->size = rep->size;
  release_container_rep<Rep, Item>(rep);
  return grown;
}

} // namespace detail

void json::grow_array(std::size_t min_capacity) {
  payload_.arr =
      detail::grow_container<detail::array_rep, json>(payload_.arr, min_capacity);
}

void json::grow_object(std::size_t min_capacity) {
  payload_.obj = detail::grow_container<detail::object_rep, json_member>(
      payload_.obj, min_capacity);
}

void json::reserve(std::size_t n) {
  if (is_array())
    grow_array(n);
  else if (is_object())
    grow_object(n);
}

json &json::push_back(json value) {
  return insert_at(size(), std::move(value));
}

json &json::insert_at(std::size_t pos, json value) {
  TOVRIK_ASSERT(is_array() && pos <= size());
  value = moved_into(std::move(value), owner());
  detail::array_rep *rep = payload_.arr;
  if (rep->size == rep->capacity) {
    grow_array(std::size_t(rep->size) + 1);
    rep = payload_.arr;
  }
  json *items = rep->items();
  detail::relocate(items + pos + 1, items + pos,
                   (rep->size - pos) * sizeof(json));
  new (items + pos) json(std::move(value));
  ++rep->size;
  return items[pos];
}

void json::erase_at(std::size_t pos) {
  TOVRIK_ASSERT(is_array() && pos < size());
  detail::array_rep *rep = payload_.arr;
  json *items = rep->items();
  json removed(std::move(items[pos]));
  detail::relocate(items + pos, items + pos + 1,
                   (rep->size - pos - 1) * sizeof(json));
  --rep->size;
}

namespace detail {
#ifndef NDEBUG
// True when `child` is the value of one of the object's members.
bool is_member_value(const json &object, const json &child) noexcept {
  const char *at = reinterpret_cast<const char *>(&child);
  const char *first = reinterpret_cast<const char *>(object.object_begin());
  const char *last = reinterpret_cast<const char *>(object.object_end());
  return at >= first && at < last &&
         std::size_t(at - first) % sizeof(json_member) == offsetof(json_member, value);
}
#endif
} // namespace detail

json &json::replace_child(json &child, json value) {
  TOVRIK_ASSERT((is_array() && &child >= array_begin() && &child < array_end()) ||
                (is_object() && detail::is_member_value(*this, child)));
  child = moved_into(std::move(value), owner());
  return child;
}

json &json::insert_or_assign(std::string_view key, json value) {
  TOVRIK_ASSERT(is_object());
  value = moved_into(std::move(value), owner());
  json_member *first = object_begin(), *last = object_end();
  json_member *it = locate(key);
  if (it != last && it->key() == key) {
    it->value = std::move(value);
    return it->value;
  }
  std::size_t pos = static_cast<std::size_t>(it - first);
  json key_value(key, owner());
  detail::object_rep *rep = payload_.obj;
  if (rep->size == rep->capacity) {
    grow_object(std::size_t(rep->size) + 1);
    rep = payload_.obj;
  }
  json_member *items = rep->items();
  detail::relocate(items + pos + 1, items + pos,
                   (rep->size - pos) * sizeof(json_member));
  new (&items[pos].key_value) json(std::move(key_value));
  new (&items[pos].value) json(std::move(value));
  ++rep->size;
  return items[pos].value;
}

bool json::erase(std::string_view key) noexcept {
  TOVRIK_ASSERT(is_object());
  json_member *first = object_begin(), *last = object_end();
  json_member *it = locate(key);
  if (it == last || it->key() != key)
    return false;
  {
    json k(std::move(it->key_value));
    json v(std::move(it->value));
  }
  detail::object_rep *rep = payload_.obj;
  std::size_t pos = static_cast<std::size_t>(it - first);
  detail::relocate(first + pos, first + pos + 1,
                   (rep->size - pos - 1) * sizeof(json_member));
  --rep->size;
  return true;
}

json json::object_from_sorted(json_member *first, json_member *last,
                              arena &memory) {
  TOVRIK_ASSERT(std::adjacent_find(first, last, [](const json_member &a, const json_member &b) {
                  return compare_keys(a.key(), b.key()) >= 0;
                }) == last);
  json o = make_object(static_cast<std::size_t>(last - first), memory);
  detail::take_items(o.payload_.obj, first, last);
  return o;
}

json json::object_from_unsorted(json_member *first, json_member *last,
                                arena &memory) {
  std::size_t n = static_cast<std::size_t>(last - first);
  detail::bring_into(first, last, memory);
  auto before = [](const json_member &a, const json_member &b) {
    return compare_keys(a.key(), b.key()) < 0;
  };
  bool ascending = true;
  for (std::size_t i = 1; i < n && ascending; ++i)
    ascending = before(first[i - 1], first[i]);
  if (ascending)
    return object_from_sorted(first, last, memory);
  // A stable sort in place (the first of equal keys stays first): by
  // insertion, moving members by their bytes, for the small objects that
  // are the common case; by merging beyond.
  if (n <= 32) {
    for (std::size_t i = 1; i < n; ++i) {
      alignas(json_member) unsigned char held[sizeof(json_member)];
      std::memcpy(held, &first[i], sizeof(json_member));
      const json_member &m = *reinterpret_cast<const json_member *>(held);
      std::size_t j = i;
      while (j > 0 && before(m, first[j - 1]))
        --j;
      detail::relocate(first + j + 1, first + j, (i - j) * sizeof(json_member));
      std::memcpy(static_cast<void *>(first + j), held, sizeof(json_member));
    }
  } else {
    std::stable_sort(first, last, before);
  }
  // Repeated keys are now side by side: the first one is kept, the others
  // stay in [first, last) for their owner to free.
  json o = make_object(n, memory);
  detail::object_rep *rep = o.payload_.obj;
  json_member *out = rep->items();
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (count > 0 && out[count - 1].key() == first[i].key())
      continue;
    std::memcpy(static_cast<void *>(&out[count]), &first[i], sizeof(json_member));
    std::memset(static_cast<void *>(&first[i]), 0, sizeof(json_member));
    ++count;
  }
  rep->size = static_cast<uint32_t>(count);
  return o;
}

json json::array_from(json *first, json *last, arena &memory) {
  json a = make_array(static_cast<std::size_t>(last - first), memory);
  detail::take_items(a.payload_.arr, first, last);
  return a;
}

json json::array_from_in(json *first, json *last, arena &memory) {
  json a = make_array(static_cast<std::size_t>(last - first), memory);
  detail::take_items(a.payload_.arr, first, last, true);
  return a;
}

json json::object_from_sorted_in(json_member *first, json_member *last,
                                 arena &memory) {
  TOVRIK_ASSERT(std::adjacent_find(first, last, [](const json_member &a, const json_member &b) {
                  return compare_keys(a.key(), b.key()) >= 0;
                }) == last);
  json o = make_object(static_cast<std::size_t>(last - first), memory);
  detail::take_items(o.payload_.obj, first, last, true);
  return o;
}

namespace {

bool numbers_equal(const json &a, const json &b) noexcept {
  if (a.kind() == b.kind()) {
    switch (a.kind()) {
    case json_kind::int64_value:
      return a.int64_value() == b.int64_value();
    case json_kind::uint64_value:
      return a.uint64_value() == b.uint64_value();
    default:
      return a.double_value() == b.double_value();
    }
  }
  if (a.is_integer() && b.is_integer()) {
    const json &s = a.is_int64() ? a : b;
    const json &u = a.is_int64() ? b : a;
    return s.int64_value() >= 0 &&
           static_cast<uint64_t>(s.int64_value()) == u.uint64_value();
  }
  return a.number_value() == b.number_value();
}

} // namespace

// Scalars compared; containers only by kind and size, their contents
// left to the caller.
static bool same_top(const json &a, const json &b) noexcept {
  if (a.is_number() && b.is_number())
    return numbers_equal(a, b);
  if (a.is_string() && b.is_string())
    return a.string_view() == b.string_view();
  if (a.kind() != b.kind())
    return false;
  switch (a.kind()) {
  case json_kind::null_value:
    return true;
  case json_kind::bool_value:
    return a.bool_value() == b.bool_value();
  case json_kind::array_value:
  case json_kind::object_value:
    return a.size() == b.size();
  default:
    return false;
  }
}

// Iterative, with a work list, as documents may nest far deeper than the
// thread stack allows recursion.
bool operator==(const json &a, const json &b) {
  if (!same_top(a, b))
    return false;
  if (!a.is_array() && !a.is_object())
    return true;
  std::vector<std::pair<const json *, const json *>> work{{&a, &b}};
  while (!work.empty()) {
    auto [x, y] = work.back();
    work.pop_back();
    if (x->is_array()) {
      for (std::size_t i = 0; i < x->size(); ++i) {
        if (!same_top((*x)[i], (*y)[i]))
          return false;
        if ((*x)[i].is_array() || (*x)[i].is_object())
          work.emplace_back(&(*x)[i], &(*y)[i]);
      }
    } else {
      const json_member *m = x->object_begin(), *n = y->object_begin();
      for (std::size_t i = 0; i < x->size(); ++i) {
        if (m[i].key() != n[i].key() || !same_top(m[i].value, n[i].value))
          return false;
        if (m[i].value.is_array() || m[i].value.is_object())
          work.emplace_back(&m[i].value, &n[i].value);
      }
    }
  }
  return true;
}

} // namespace tovrik
