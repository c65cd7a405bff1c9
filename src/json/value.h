// The JSON value: null, boolean, 64-bit integers, double, string, array
// and object (members unique and sorted by key, bytes compared unsigned).
//
// A value is 16 bytes. Scalars and strings of up to 14 bytes live inline;
// longer strings, arrays and objects own one block each, holding the
// elements contiguously. Every block comes from an arena (json/arena.h)
// and starts with a pointer to it: the heap for values that live in no
// document, the document's own arena for the values of a document. A
// container keeps its elements in its own arena: a value put into it from
// elsewhere is copied there (copy_into), one from the same arena is moved.
// A value moved out of a document still uses the document's memory and
// must not outlive it.
//
// A value holds no pointer into itself, so it may be moved by copying its
// bytes (containers grow by moving their items so).
//
// All sixteen bytes zero is null. The bytes of a short string after its
// characters are zero too, so its first eight bytes can be read as one
// number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "json/arena.h"
#include "json/detail/checks.h"

namespace tovrik {

enum class json_kind : uint8_t {
  null_value = 0,
  bool_value,
  int64_value,
  uint64_value,
  double_value,
  short_string,
  long_string,
  array_value,
  object_value,
};

// What a string means beyond its bytes; only integer literals too large for
// 64 bits are tagged.
enum class semantic_tag : uint8_t { none = 0, bigint = 1 };

class json;
struct json_member;

namespace detail {
// The blocks. Each header starts with the arena the block came from and is
// followed directly by its contents.
struct string_rep { // the bytes and a NUL (the size is in the value)
  arena *owner;
  char *data() noexcept { return reinterpret_cast<char *>(this + 1); }
};
struct array_rep { // size, capacity, then the elements
  arena *owner;
  uint32_t size;
  uint32_t capacity;
  inline json *items() noexcept;
};
struct object_rep { // size, capacity, then the members sorted by key
  arena *owner;
  uint32_t size;
  uint32_t capacity;
  inline json_member *items() noexcept;
};
} // namespace detail

class json {
public:
  static constexpr std::size_t max_inline_string = 14;

  // Values are written whole, in one 16-byte store: a value read back soon
  // after (moved on at once, as the reader does) then comes straight from
  // that store instead of waiting for several smaller ones to land.
  json() noexcept { store_words(0, 0); }
  json(std::nullptr_t) noexcept : json() {}
  explicit json(bool b) noexcept { store_words(b ? 1 : 0, kind_word(json_kind::bool_value)); }
  explicit json(int64_t i) noexcept {
    store_words(static_cast<uint64_t>(i), kind_word(json_kind::int64_value));
  }
  explicit json(uint64_t u) noexcept { store_words(u, kind_word(json_kind::uint64_value)); }
  explicit json(int i) noexcept : json(static_cast<int64_t>(i)) {}
  explicit json(double d) noexcept {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    store_words(bits, kind_word(json_kind::double_value));
  }
  // A string in the heap, or in `memory` when it is too long to be inline.
  explicit json(std::string_view s, semantic_tag tag = semantic_tag::none)
      : json(s, arena::heap(), tag) {}
  json(std::string_view s, arena &memory, semantic_tag tag = semantic_tag::none)
      : json() {
    if (s.size() <= max_inline_string) { // most keys and many values
      if (!s.empty())
        std::memcpy(reinterpret_cast<char *>(this), s.data(), s.size());
      inline_length_ = static_cast<uint8_t>(s.size());
      set_kind(json_kind::short_string, tag);
    } else {
      make_long_string(s, tag, memory);
    }
  }
  explicit json(const char *s) : json(std::string_view(s)) {}
  // A string of up to max_inline_string bytes at `data`, from which sixteen
  // bytes may be read: made in registers and written in one store, so a
  // copy of it read right after need not wait for several small stores (the
  // reader makes most keys so).
  static json short_string_over(const char *data, std::size_t n) noexcept;
  explicit json(const std::string &s) : json(std::string_view(s)) {}

  static json make_array(std::size_t reserve, arena &memory);
  static json make_object(std::size_t reserve, arena &memory);

  // A copy in the heap, written out where it is meant: a value going into
  // a document is made there with copy_into instead.
  explicit json(const json &other);
  // The one way a value goes into other memory: a deep copy made there.
  static json copy_into(const json &value, arena &memory);
  // The containers of a copy still to be filled. A caller that copies
  // many values keeps one, so that its copies take no heap block for it.
  using copy_work = std::vector<std::pair<json *, const json *>>;
  // copy_into with the caller's work list, adding to `values` the number
  // of values copied (each container and each element or member value).
  static json copy_into(const json &value, arena &memory, copy_work &work,
                        std::size_t &values);
  // The value itself when it needs no memory or is in `memory` already,
  // else copy_into(value, memory).
  static json moved_into(json &&value, arena &memory);
  json(json &&other) noexcept {
    store_words(other.word(0), other.word(1));
    other.store_words(0, 0);
  }
  // No copy assignment: the memory of a copy is always chosen (copy_into).
  json &operator=(const json &other) = delete;
  json &operator=(json &&other) noexcept {
    if (this != &other) {
      // Take the value first: `other` may live inside this value's tree.
      json taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  ~json() {
    if (kind() >= json_kind::long_string)
      release();
  }

  // The arena of the value's block; nullptr for values without one.
  arena *memory() const noexcept {
    return kind() >= json_kind::long_string ? *static_cast<arena *const *>(payload_.block)
                                            : nullptr;
  }
  // Where values to be put into this one are best made: its arena, or the
  // heap for a value without one.
  arena &memory_or_heap() const noexcept {
    arena *m = memory();
    return m ? *m : arena::heap();
  }
  // Frees the value's blocks, then leaves null.
  void clear() noexcept {
    if (kind() >= json_kind::long_string)
      release();
    std::memset(static_cast<void *>(this), 0, sizeof(json));
  }

  // Kind and tag.
  json_kind kind() const noexcept {
    return static_cast<json_kind>(kind_tag_ & 0x0f);
  }
  semantic_tag tag() const noexcept {
    return static_cast<semantic_tag>(kind_tag_ >> 4);
  }
  bool is_null() const noexcept { return kind() == json_kind::null_value; }
  bool is_bool() const noexcept { return kind() == json_kind::bool_value; }
  bool is_int64() const noexcept { return kind() == json_kind::int64_value; }
  bool is_uint64() const noexcept { return kind() == json_kind::uint64_value; }
  bool is_double() const noexcept { return kind() == json_kind::double_value; }
  bool is_integer() const noexcept { return is_int64() || is_uint64(); }
  bool is_number() const noexcept {
    return kind() >= json_kind::int64_value &&
           kind() <= json_kind::double_value;
  }
  bool is_string() const noexcept {
    return kind() == json_kind::short_string ||
           kind() == json_kind::long_string;
  }
  bool is_array() const noexcept { return kind() == json_kind::array_value; }
  bool is_object() const noexcept { return kind() == json_kind::object_value; }

  // Scalars; the caller has checked the kind.
  bool bool_value() const noexcept {
    TOVRIK_ASSERT(is_bool());
    return payload_.b;
  }
  int64_t int64_value() const noexcept {
    TOVRIK_ASSERT(is_int64());
    return payload_.i;
  }
  uint64_t uint64_value() const noexcept {
    TOVRIK_ASSERT(is_uint64());
    return payload_.u;
  }
  double double_value() const noexcept {
    TOVRIK_ASSERT(is_double());
    return payload_.d;
  }
  // A number of any kind as a double (nearest value for integers).
  double number_value() const noexcept;
  // The bytes of a string; empty for other kinds.
  std::string_view string_view() const noexcept;
  // A string's first eight bytes as a big-endian number, zero-padded (see
  // key_prefix below); the caller has checked is_string().
  uint64_t string_prefix() const noexcept;

  // Elements of an array or members of an object; 0 for everything else.
  std::size_t size() const noexcept;
  bool empty() const noexcept { return size() == 0; }

  // Arrays. The caller has checked is_array() (or the value is a fresh
  // array). Pointers and references into the elements stay valid until
  // the array changes size.
  json *array_begin() noexcept;
  json *array_end() noexcept { return array_begin() + size(); }
  const json *array_begin() const noexcept;
  const json *array_end() const noexcept { return array_begin() + size(); }
  json &operator[](std::size_t i) noexcept {
    TOVRIK_ASSERT(i < size());
    return array_begin()[i];
  }
  const json &operator[](std::size_t i) const noexcept {
    TOVRIK_ASSERT(i < size());
    return array_begin()[i];
  }
  void reserve(std::size_t n);
  // Values put into a container are moved_into its arena.
  json &push_back(json value);
  json &insert_at(std::size_t pos, json value); // pos <= size()
  void erase_at(std::size_t pos);               // pos < size()
  // Replaces an element of this array or a member value of this object.
  json &replace_child(json &child, json value);

  // Objects, members in ascending key order. The caller has checked
  // is_object().
  json_member *object_begin() noexcept;
  json_member *object_end() noexcept;
  const json_member *object_begin() const noexcept;
  const json_member *object_end() const noexcept;
  // The member with this key or, when there is none, the first with a
  // greater key (object_end() when none is greater): the one key search,
  // by bisection, that every lookup and insertion runs.
  json_member *locate(std::string_view key) noexcept;
  const json_member *locate(std::string_view key) const noexcept;
  // The member value under key, or nullptr.
  json *find(std::string_view key) noexcept;
  const json *find(std::string_view key) const noexcept;
  // Sets the member: an existing key has its value replaced in place,
  // a new key is inserted at its place in key order.
  json &insert_or_assign(std::string_view key, json value);
  // Removes the member; false if there was none.
  bool erase(std::string_view key) noexcept;

  // Builds an object in `memory` from members in any order, keeping the
  // first of equal keys. The members are moved out of [first, last), which
  // may be left reordered.
  static json object_from_unsorted(json_member *first, json_member *last,
                                   arena &memory);
  // The same for members already in strictly ascending key order.
  static json object_from_sorted(json_member *first, json_member *last,
                                 arena &memory);
  // Builds an array by moving the elements out of [first, last).
  static json array_from(json *first, json *last, arena &memory);
  // object_from_sorted and array_from for items whose blocks all come from
  // `memory` already (a reader's): none is looked at to be brought there.
  static json object_from_sorted_in(json_member *first, json_member *last,
                                    arena &memory);
  static json array_from_in(json *first, json *last, arena &memory);

  // Leaves null without giving back the blocks: for a document whose
  // arena is about to be freed whole.
  void abandon() noexcept { std::memset(static_cast<void *>(this), 0, sizeof(json)); }
  // True when every block of the value comes from `memory`.
  bool all_in(const arena &memory) const;

  void swap(json &other) noexcept {
    uint64_t a = word(0), b = word(1);
    store_words(other.word(0), other.word(1));
    other.store_words(a, b);
  }

  // Deep equality; integers and doubles compare by value.
  friend bool operator==(const json &a, const json &b);
  friend bool operator!=(const json &a, const json &b) {
    return !(a == b);
  }

private:
  uint64_t word(int i) const noexcept {
    uint64_t w;
    std::memcpy(&w, reinterpret_cast<const char *>(this) + 8 * i, 8);
    return w;
  }
  void store_words(uint64_t first, uint64_t second) noexcept {
#ifdef __SSE2__
    // Spelled out: from the array below the compiler may make two 8-byte
    // stores, and a 16-byte load of the value right after then waits.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(this),
                     _mm_set_epi64x(static_cast<long long>(second),
                                    static_cast<long long>(first)));
#else
    const uint64_t words[2] = {first, second}; // one 16-byte store
    std::memcpy(static_cast<void *>(this), words, 16);
#endif
  }
  // The second word of a scalar: zeros and the kind in byte 15.
  static constexpr uint64_t kind_word(json_kind k) noexcept {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return uint64_t(static_cast<uint8_t>(k)) << 56;
#else
    return uint64_t(static_cast<uint8_t>(k));
#endif
  }
  void set_kind(json_kind k, semantic_tag t = semantic_tag::none) noexcept {
    kind_tag_ = static_cast<uint8_t>(static_cast<uint8_t>(k) |
                                     (static_cast<uint8_t>(t) << 4));
  }
  void release() noexcept;
  void make_long_string(std::string_view s, semantic_tag tag, arena &memory);
  // The size of a long string, kept in the six bytes after the pointer.
  std::size_t long_size() const noexcept {
    uint32_t low;
    uint16_t high;
    std::memcpy(&low, inline_tail_, 4);
    std::memcpy(&high, inline_tail_ + 4, 2);
    return (std::size_t(high) << 32) | low;
  }
  void set_long_size(std::size_t n) noexcept {
    uint32_t low = static_cast<uint32_t>(n);
    uint16_t high = static_cast<uint16_t>(uint64_t(n) >> 32);
    std::memcpy(inline_tail_, &low, 4);
    std::memcpy(inline_tail_ + 4, &high, 2);
  }
  static std::size_t string_bytes(std::size_t n) noexcept {
    return sizeof(detail::string_rep) + n + 1;
  }
  static std::size_t array_bytes(std::size_t capacity) noexcept;
  static std::size_t object_bytes(std::size_t capacity) noexcept;
  detail::array_rep *array_rep() const noexcept { return payload_.arr; }
  detail::object_rep *object_rep() const noexcept { return payload_.obj; }
  void grow_array(std::size_t min_capacity);
  void grow_object(std::size_t min_capacity);
  static std::size_t copy_top(json *to, const json &from, copy_work &work,
                              arena &memory);
  static void copy_element(json *to, const json &from, copy_work &work,
                           arena &memory);
  arena &owner() const noexcept { return **static_cast<arena *const *>(payload_.block); }

  union payload {
    bool b;
    int64_t i;
    uint64_t u;
    double d;
    void *block;
    detail::string_rep *str;
    detail::array_rep *arr;
    detail::object_rep *obj;
  };
  // Bytes 0..13 hold the characters of a short string (the payload and the
  // six bytes after it), byte 14 its length, byte 15 kind and tag.
  payload payload_;
  char inline_tail_[6];
  uint8_t inline_length_;
  uint8_t kind_tag_;

  friend struct detail::array_rep;
  friend struct detail::object_rep;
};

static_assert(sizeof(json) == 16, "a value is two machine words");

// An object member. The key is held as a string value so that short keys
// need no allocation.
struct json_member {
  json key_value;
  json value;
  std::string_view key() const noexcept { return key_value.string_view(); }
};

// Key order: bytes compared as unsigned, a prefix before any longer key
// (what std::string_view's compare does with char_traits<char>).
inline int compare_keys(std::string_view a, std::string_view b) noexcept {
  return a.compare(b);
}

// The first eight bytes of a key as a big-endian number, zero-padded.
// Keys whose numbers differ are in the numbers' order; keys with equal
// numbers are equal in their first eight bytes, or one of them is at most
// eight bytes long and a prefix of the other.
namespace detail {
// Eight bytes loaded from memory, as a number whose top byte is the first.
inline uint64_t big_endian(uint64_t loaded) noexcept {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_bswap64(loaded);
#else
  return loaded;
#endif
}
} // namespace detail

inline uint64_t key_prefix(const char *data, std::size_t size) noexcept {
  uint64_t x = 0;
  if (size >= 8) {
    std::memcpy(&x, data, 8);
    return detail::big_endian(x);
  }
  for (std::size_t i = 0; i < size; ++i)
    x |= uint64_t(static_cast<unsigned char>(data[i])) << (56 - 8 * i);
  return x;
}

// compare_keys for keys whose prefixes are equal.
inline int compare_key_tails(std::string_view a, std::string_view b) noexcept {
  if (a.size() <= 8 || b.size() <= 8)
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  return compare_keys(a.substr(8), b.substr(8));
}

// The accessors every lookup runs through are inline: a key search or a
// pointer resolution calls them once per step.

namespace detail {
inline json *array_rep::items() noexcept {
  return reinterpret_cast<json *>(this + 1);
}
inline json_member *object_rep::items() noexcept {
  return reinterpret_cast<json_member *>(this + 1);
}
} // namespace detail

inline std::string_view json::string_view() const noexcept {
  if (kind() == json_kind::short_string)
    return {reinterpret_cast<const char *>(this), inline_length_};
  if (kind() == json_kind::long_string)
    return {payload_.str->data(), long_size()};
  return {};
}

inline json json::short_string_over(const char *data, std::size_t n) noexcept {
  TOVRIK_ASSERT(n <= max_inline_string);
  json s;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t low, high;
  std::memcpy(&low, data, 8);
  std::memcpy(&high, data + 8, 8);
  // The bytes past the string are zero: keep the first n.
  auto keep = [](uint64_t w, std::size_t bytes) {
    return bytes >= 8 ? w : bytes == 0 ? 0 : w & ((uint64_t(1) << (8 * bytes)) - 1);
  };
  low = keep(low, n);
  high = keep(high, n > 8 ? n - 8 : 0);
  high |= uint64_t(n) << 48 | uint64_t(json_kind::short_string) << 56;
  s.store_words(low, high);
#else
  s = json(std::string_view(data, n), arena::heap());
#endif
  return s;
}

inline uint64_t json::string_prefix() const noexcept {
  TOVRIK_ASSERT(is_string());
  uint64_t x;
  if (kind() == json_kind::short_string)
    std::memcpy(&x, this, 8);
  else
    std::memcpy(&x, payload_.str->data(), 8); // long: at least 15 bytes
  return detail::big_endian(x);
}

inline std::size_t json::size() const noexcept {
  if (kind() == json_kind::array_value)
    return payload_.arr->size;
  if (kind() == json_kind::object_value)
    return payload_.obj->size;
  return 0;
}

inline json *json::array_begin() noexcept {
  TOVRIK_ASSERT(is_array());
  return payload_.arr->items();
}
inline const json *json::array_begin() const noexcept {
  TOVRIK_ASSERT(is_array());
  return payload_.arr->items();
}
inline json_member *json::object_begin() noexcept {
  TOVRIK_ASSERT(is_object());
  return payload_.obj->items();
}
inline const json_member *json::object_begin() const noexcept {
  TOVRIK_ASSERT(is_object());
  return payload_.obj->items();
}
inline json_member *json::object_end() noexcept {
  return object_begin() + payload_.obj->size;
}
inline const json_member *json::object_end() const noexcept {
  return object_begin() + payload_.obj->size;
}

inline json_member *json::locate(std::string_view key) noexcept {
  // The keys' first eight bytes, read as numbers, decide most steps.
  const uint64_t wanted = key_prefix(key.data(), key.size());
  json_member *first = object_begin();
  std::size_t count = payload_.obj->size;
  while (count > 0) {
    std::size_t half = count / 2;
    const uint64_t have = first[half].key_value.string_prefix();
    int c = have < wanted   ? -1
            : have > wanted ? 1
                            : compare_key_tails(first[half].key(), key);
    if (c == 0)
      return first + half;
    if (c < 0) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

inline const json_member *json::locate(std::string_view key) const noexcept {
  return const_cast<json *>(this)->locate(key);
}

inline json *json::find(std::string_view key) noexcept {
  json_member *m = locate(key);
  return m != object_end() && m->key() == key ? &m->value : nullptr;
}

inline const json *json::find(std::string_view key) const noexcept {
  return const_cast<json *>(this)->find(key);
}

} // namespace tovrik
