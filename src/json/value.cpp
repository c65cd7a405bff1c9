#include "json/value.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

namespace tovrik {
namespace detail {

string_rep *make_string_rep(std::string_view s) {
  auto *rep =
      static_cast<string_rep *>(std::malloc(sizeof(string_rep) + s.size() + 1));
  if (!rep)
    throw std::bad_alloc();
  rep->size = s.size();
  std::memcpy(rep->data(), s.data(), s.size());
  rep->data()[s.size()] = '\0';
  return rep;
}

// Every empty container made with no room shares one block per kind: a
// capacity of 0 marks it, and it is never written, grown in place or
// freed. Empty arrays are common (a third of citm_catalog's containers).
array_rep empty_array = {0, 0};
object_rep empty_object = {0, 0};
inline array_rep *shared_empty(array_rep *) noexcept { return &empty_array; }
inline object_rep *shared_empty(object_rep *) noexcept { return &empty_object; }
template <class Rep> bool is_shared_empty(const Rep *rep) noexcept {
  return rep->capacity == 0;
}

// Array and object blocks: a header of two counts, then `capacity` items.
template <class Rep, class Item> Rep *make_container_rep(std::size_t capacity) {
  if (capacity == 0)
    return shared_empty(static_cast<Rep *>(nullptr));
  if (capacity > UINT32_MAX)
    throw std::length_error("container too large");
  auto *rep = static_cast<Rep *>(std::malloc(sizeof(Rep) + capacity * sizeof(Item)));
  if (!rep)
    throw std::bad_alloc();
  rep->size = 0;
  rep->capacity = static_cast<uint32_t>(capacity);
  return rep;
}

static_assert(sizeof(string_rep) % alignof(json) == 0, "layout");
static_assert(sizeof(array_rep) % alignof(json) == 0, "layout");
static_assert(sizeof(object_rep) % alignof(json) == 0, "layout");

// Moves n values by their bytes; the source bytes are left as they were,
// so the caller must not destroy them afterwards.
inline void relocate(void *to, const void *from, std::size_t bytes) noexcept {
  if (bytes)
    std::memmove(to, from, bytes);
}

// Moves the items of [first, last) by their bytes into the fresh block
// `rep`, made with room for them, and leaves nulls behind.
template <class Rep, class Item> void take_items(Rep *rep, Item *first, Item *last) {
  std::size_t n = static_cast<std::size_t>(last - first);
  if (n == 0)
    return; // the shared empty block is never written
  relocate(rep->items(), first, n * sizeof(Item));
  std::memset(static_cast<void *>(first), 0, n * sizeof(Item));
  rep->size = static_cast<uint32_t>(n);
}

} // namespace detail

void json::make_long_string(std::string_view s, semantic_tag tag) {
  payload_.str = detail::make_string_rep(s);
  set_kind(json_kind::long_string, tag);
}

json json::make_array(std::size_t reserve) {
  json v;
  v.payload_.arr = detail::make_container_rep<detail::array_rep, json>(reserve);
  v.set_kind(json_kind::array_value);
  return v;
}

json json::make_object(std::size_t reserve) {
  json v;
  v.payload_.obj = detail::make_container_rep<detail::object_rep, json_member>(reserve);
  v.set_kind(json_kind::object_value);
  return v;
}

// Copies and releases walk the tree with an explicit work list rather than
// recursion, so a document nested arbitrarily deep cannot exhaust the
// stack of the thread that copies or frees it.
json::json(const json &other) : json() {
  try {
    copy_work work;
    copy_top(this, other, work);
    while (!work.empty()) {
      auto [to, from] = work.back();
      work.pop_back();
      copy_top(to, *from, work);
    }
  } catch (...) {
    release(); // what was built so far is a valid tree
    throw;
  }
}

// Copies the top level of `from` into the null value `to`; the elements of
// a container are left as nulls, with (element, source) pairs on the list.
void json::copy_top(json *to, const json &from, copy_work &work) {
  switch (from.kind()) {
  case json_kind::long_string:
    *to = json(from.string_view(), from.tag());
    return;
  case json_kind::array_value: {
    std::size_t n = from.size();
    *to = make_array(n);
    detail::array_rep *rep = to->payload_.arr;
    if (n == 0)
      return;
    std::memset(static_cast<void *>(rep->items()), 0, n * sizeof(json));
    rep->size = static_cast<uint32_t>(n);
    for (std::size_t i = 0; i < n; ++i)
      copy_element(&rep->items()[i], from[i], work);
    return;
  }
  case json_kind::object_value: {
    std::size_t n = from.size();
    *to = make_object(n);
    detail::object_rep *rep = to->payload_.obj;
    if (n == 0)
      return;
    std::memset(static_cast<void *>(rep->items()), 0, n * sizeof(json_member));
    rep->size = static_cast<uint32_t>(n);
    const json_member *src = from.object_begin();
    for (std::size_t i = 0; i < n; ++i) {
      copy_element(&rep->items()[i].key_value, src[i].key_value, work);
      copy_element(&rep->items()[i].value, src[i].value, work);
    }
    return;
  }
  default:
    std::memcpy(static_cast<void *>(to), &from, sizeof(json));
    return;
  }
}

// Scalars and short strings own nothing and are copied by their bytes at
// once; only containers wait on the work list.
void json::copy_element(json *to, const json &from, copy_work &work) {
  if (from.kind() < json_kind::long_string)
    std::memcpy(static_cast<void *>(to), &from, sizeof(json));
  else if (from.kind() == json_kind::long_string)
    *to = json(from.string_view(), from.tag());
  else
    work.emplace_back(to, &from);
}

json &json::operator=(const json &other) {
  if (this != &other) {
    json copy(other);
    swap(copy);
  }
  return *this;
}

void json::release() noexcept {
  // Containers are freed iteratively: their heap blocks go on a list, and
  // each block's nested containers are added to the list before the block
  // itself is freed.
  std::vector<json> pending;
  auto take = [&](json &v) {
    if (v.kind() == json_kind::long_string) {
      std::free(v.payload_.str);
    } else if (v.kind() >= json_kind::array_value) {
      try {
        pending.push_back(json());
      } catch (...) {
        return; // out of memory while freeing: leak rather than recurse
      }
      std::memcpy(static_cast<void *>(&pending.back()), &v, sizeof(json));
    }
    std::memset(static_cast<void *>(&v), 0, sizeof(json));
  };
  take(*this);
  while (!pending.empty()) {
    json v;
    std::memcpy(static_cast<void *>(&v), &pending.back(), sizeof(json));
    std::memset(static_cast<void *>(&pending.back()), 0, sizeof(json));
    pending.pop_back();
    if (v.is_array()) {
      detail::array_rep *rep = v.payload_.arr;
      for (uint32_t i = 0; i < rep->size; ++i)
        take(rep->items()[i]);
      if (!detail::is_shared_empty(rep))
        std::free(rep);
    } else {
      detail::object_rep *rep = v.payload_.obj;
      for (uint32_t i = 0; i < rep->size; ++i) {
        take(rep->items()[i].key_value);
        take(rep->items()[i].value);
      }
      if (!detail::is_shared_empty(rep))
        std::free(rep);
    }
    std::memset(static_cast<void *>(&v), 0, sizeof(json));
  }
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
// moved by realloc (items are relocatable by their bytes), or a new block
// in place of the shared empty one.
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
  if (is_shared_empty(rep))
    return make_container_rep<Rep, Item>(cap);
  auto *grown =
      static_cast<Rep *>(std::realloc(rep, sizeof(Rep) + cap * sizeof(Item)));
  if (!grown)
    throw std::bad_alloc();
  grown->capacity = static_cast<uint32_t>(cap);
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
  detail::array_rep *rep = payload_.arr;
  json *items = rep->items();
  json removed(std::move(items[pos]));
  detail::relocate(items + pos, items + pos + 1,
                   (rep->size - pos - 1) * sizeof(json));
  --rep->size;
}

json &json::insert_or_assign(std::string_view key, json value) {
  json_member *first = object_begin(), *last = object_end();
  json_member *it = locate(key);
  if (it != last && it->key() == key) {
    it->value = std::move(value);
    return it->value;
  }
  std::size_t pos = static_cast<std::size_t>(it - first);
  json key_value(key);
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

json json::object_from_sorted(json_member *first, json_member *last) {
  json o = make_object(static_cast<std::size_t>(last - first));
  detail::take_items(o.payload_.obj, first, last);
  return o;
}

json json::object_from_unsorted(json_member *first, json_member *last) {
  std::size_t n = static_cast<std::size_t>(last - first);
  auto before = [](const json_member &a, const json_member &b) {
    return compare_keys(a.key(), b.key()) < 0;
  };
  bool ascending = true;
  for (std::size_t i = 1; i < n && ascending; ++i)
    ascending = before(first[i - 1], first[i]);
  if (ascending)
    return object_from_sorted(first, last);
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
  json o = make_object(n);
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

json json::array_from(json *first, json *last) {
  json a = make_array(static_cast<std::size_t>(last - first));
  detail::take_items(a.payload_.arr, first, last);
  return a;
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
