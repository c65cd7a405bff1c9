#include "json/reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "json/files.h"
#include "json/utf8.h"
#include "json/detail/number_reader.h"
#include "json/detail/parse_messages.h"
#include "json/detail/text_scan.h"
#include "json/detail/word_scan.h"

// The reader is one loop over the whole text with an explicit stack of open
// containers, so nesting costs heap, not thread stack. Elements and members
// of open containers wait on two scratch stacks and are moved into their
// container in one block when it closes.
//
// Users compare error positions with what they know from other tools, so
// which message fires and where is kept exactly: a position is the offset
// of the byte being looked at (or just past it where noted), and the column
// counts from the last line break the reader has passed.

namespace tovrik {

namespace {

constexpr std::size_t max_nesting_depth = 1024;


// Bytes that may appear in a string as they are: not '"', not '\\' and
// not below 0x20.
struct plain_table {
  bool plain[256];
  constexpr plain_table() : plain() {
    for (int c = 0; c < 256; ++c)
      plain[c] = c >= 0x20 && c != '"' && c != '\\';
  }
};
constexpr plain_table string_bytes;

// The first byte at or after q that is not plain; `high` gathers the bytes
// seen, so that their top bit tells whether any was not ASCII. Eight bytes
// are judged at a time while eight remain.
inline const char *skip_plain(const char *q, const char *end, uint64_t &high) {
#ifdef __SSE2__
  // Sixteen bytes at a time: the first byte that is '"', '\\' or at most
  // 0x1F ends the run; the top bits of the bytes before it go into `high`.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  while (end - q >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
    __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
        _mm_cmpeq_epi8(_mm_max_epu8(x, last_control), last_control));
    unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(special));
    unsigned tops = static_cast<unsigned>(_mm_movemask_epi8(x));
    if (stops) {
      unsigned before = (stops & (0u - stops)) - 1;
      high |= uint64_t((tops & before) != 0) << 7;
      return q + __builtin_ctz(stops);
    }
    high |= uint64_t(tops != 0) << 7;
    q += 16;
  }
#endif
  while (end - q >= 8) {
    uint64_t x = word::load(q);
    if (word::has_byte(x, '"') | word::has_byte(x, '\\') | word::has_below(x, 0x20))
      break;
    high |= x;
    q += 8;
  }
  while (q != end && string_bytes.plain[static_cast<unsigned char>(*q)]) {
    high |= static_cast<unsigned char>(*q);
    ++q;
  }
  return q;
}

} // namespace

// The reader's scratch stacks, kept by a parse_workspace between texts.
struct parse_workspace::state {
  // The index of its first element or member on the scratch stack, and
  // whether it is an object, in one word: pushed in one store, which a
  // load of the whole right after can take straight from (a flag and an
  // index stored apart made it wait).
  struct open_container {
    uint64_t word;
    static open_container of(bool is_object, uint32_t first) noexcept {
      return {(uint64_t(first) << 1) | uint64_t(is_object)};
    }
    bool is_object() const noexcept { return word & 1; }
    uint32_t first() const noexcept { return static_cast<uint32_t>(word >> 1); }
  };
  struct member_key {
    uint64_t prefix;
    std::string_view key;
    uint32_t index;
  };
  std::vector<open_container> open;
  std::vector<json> elements;
  std::vector<json_member> members;
  std::vector<member_key> keys;        // of the object being closed
  std::vector<json_member> reordered; // its members in key order
  std::vector<uint32_t> kept;         // the indexes that go there
  std::string text;                   // a string being unescaped

  // The key sequence of an object seen before and the members that put it
  // in key order: records in machine-written text repeat their keys in the
  // same order, and matching them costs one predictable pass instead of
  // a sort whose comparisons mispredict.
  struct object_shape {
    std::vector<uint64_t> prefixes; // of each key, in text order
    std::vector<uint32_t> sizes;
    std::string tails; // the bytes of each key after its first eight
    std::vector<uint32_t> kept; // member indexes in key order, repeats dropped

    bool matches(const json_member *first, std::size_t n) const noexcept {
      if (prefixes.size() != n)
        return false;
      const char *tail = tails.data();
      for (std::size_t i = 0; i < n; ++i) {
        std::string_view k = first[i].key();
        if (first[i].key_value.string_prefix() != prefixes[i] || k.size() != sizes[i])
          return false;
        if (k.size() > 8) {
          if (std::memcmp(k.data() + 8, tail, k.size() - 8) != 0)
            return false;
          tail += k.size() - 8;
        }
      }
      return true;
    }
  };
  static constexpr std::size_t shape_count = 8;
  static constexpr std::size_t shaped_from = 9; // members; smaller sort cheaply
  object_shape shapes[shape_count];
  std::size_t next_shape = 0; // the one a new shape replaces

  // Empties the stacks and keeps their room. Values an interrupted parse
  // left go back to their arena now, while it still exists.
  void clear() noexcept {
    open.clear();
    elements.clear();
    members.clear();
    keys.clear();
    reordered.clear();
    kept.clear();
    text.clear();
    for (object_shape &shape : shapes)
      shape.prefixes.clear();
  }
};

namespace {

class reader {
  using open_container = parse_workspace::state::open_container;
  using member_key = parse_workspace::state::member_key;

public:
  reader(const char *data, std::size_t size, arena &memory,
         parse_workspace::state &scratch)
      : end_(data + size), p_(data), mark_(data), memory_(memory),
        scratch_(scratch) {
    swap_scratch();
  }
  ~reader() { swap_scratch(); }
  reader(const reader &) = delete;
  reader &operator=(const reader &) = delete;

  // False when the text holds no value at all.
  bool read(json &out);

private:
  enum class expect { root, value_or_end, value, key_or_end, key, colon, comma_or_end };

  [[noreturn]] void fail_at_column(reader_errc code, std::size_t column) const;
  [[noreturn]] void fail(reader_errc code, const char *at) const {
    fail_at_column(code, static_cast<std::size_t>(at - mark_) + 1);
  }
  [[noreturn]] void fail_eof() const { fail(msg::unexpected_eof, end_); }

  void new_line() {
    ++line_;
    mark_ = p_;
  }
  // A CR counts as a line break once the byte after it is looked at; a
  // following LF belongs to the same break and is the first column of the
  // new line.
  void carriage_return() {
    if (p_ != end_) {
      ++line_;
      mark_ = p_;
      if (*p_ == '\n')
        ++p_;
    }
  }
  // Takes in the LF or CR at p_, if there is one.
  bool take_line_break() {
    if (*p_ == '\n') {
      ++p_;
      new_line();
      return true;
    }
    if (*p_ == '\r') {
      ++p_;
      carriage_return();
      return true;
    }
    return false;
  }
  int skip_space();
  void skip_spaces();
  void skip_comment();
  void skip_root_number_tail();
  void finish_root();

  std::string_view read_string();
  [[noreturn]] void fail_escape(text_scan::escape_error e, const char *at) const;
  void validate(std::string_view s) const;
  json read_number();
  // A string read: a short one still in the text, with sixteen bytes of it
  // left to read, is made in registers.
  json make_string(std::string_view s) {
    if (s.size() <= json::max_inline_string && s.data() != text_.data() &&
        end_ - s.data() >= 16)
      return json::short_string_over(s.data(), s.size());
    return json(s, memory_);
  }
  json read_literal(const char *word, std::size_t length, json value);

  // The stacks are the reader's own members while it reads: reached
  // through references, every push and pop reloaded them from memory.
  void swap_scratch() noexcept {
    open_.swap(scratch_.open);
    elements_.swap(scratch_.elements);
    members_.swap(scratch_.members);
    keys_.swap(scratch_.keys);
    reordered_.swap(scratch_.reordered);
    kept_.swap(scratch_.kept);
    text_.swap(scratch_.text);
  }

  void open(bool is_object);
  json build_object(json_member *first, std::size_t n);
  void remember_shape(const json_member *first, std::size_t n);
  json object_in_order(json_member *first, const std::vector<uint32_t> &order);
  json close();
  void place(json value);

  const char *const end_;
  const char *p_;
  std::size_t line_ = 1;
  const char *mark_; // start of the current line
  arena &memory_;     // where the values are made
  parse_workspace::state &scratch_; // keeps the stacks between texts
  std::vector<open_container> open_;
  std::vector<json> elements_;
  std::vector<json_member> members_;
  static bool in_order(const json_member &a, const json_member &b) {
    const uint64_t x = a.key_value.string_prefix(), y = b.key_value.string_prefix();
    return x != y ? x < y : compare_key_tails(a.key(), b.key()) < 0;
  }
  static bool before(const member_key &a, const member_key &b) {
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return compare_keys(a.key, b.key) < 0;
  }
  std::vector<member_key> keys_;        // of the object being closed
  std::vector<json_member> reordered_; // its members in key order
  std::vector<uint32_t> kept_;          // the indexes that go there
  std::string text_; // a string being unescaped
  json root_;
};

void reader::fail_at_column(reader_errc code, std::size_t column) const {
  throw ser_error(code, line_, column);
}

// Skips space, line breaks and comments; gives the next byte, or -1 at the
// end of the text.
int reader::skip_space() {
  for (;;) {
    if (p_ == end_)
      return -1;
    unsigned char c = static_cast<unsigned char>(*p_);
    if (c > ' ' && c != '/')
      return c;
    if (c == ' ') {
      skip_spaces();
    } else if (c == '\t') {
      ++p_;
    } else if (c == '/') {
      skip_comment();
    } else if (!take_line_break()) {
      fail(msg::illegal_control, p_);
    }
  }
}

// Indentation comes in runs of spaces: sixteen (or eight) bytes are judged
// at a time, and the first that is not a space ends the run.
void reader::skip_spaces() {
#ifdef __SSE2__
  const __m128i space = _mm_set1_epi8(' ');
  while (end_ - p_ >= 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p_));
    unsigned others =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, space))) & 0xFFFFu;
    if (others) {
      p_ += __builtin_ctz(others);
      return;
    }
    p_ += 16;
  }
#endif
  constexpr uint64_t spaces = 0x2020202020202020ull;
  while (end_ - p_ >= 8) {
    if (uint64_t other = word::load(p_) ^ spaces) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      p_ += __builtin_ctzll(other) / 8;
#else
      p_ += __builtin_clzll(other) / 8;
#endif
      return;
    }
    p_ += 8;
  }
  while (p_ != end_ && *p_ == ' ')
    ++p_;
}

void reader::skip_comment() {
  ++p_; // the '/'
  if (p_ == end_)
    fail_eof();
  if (*p_ == '*') {
    ++p_;
    for (;;) {
      if (p_ == end_)
        fail_eof();
      char c = *p_++;
      if (c == '\n') {
        new_line();
      } else if (c == '\r') {
        carriage_return();
      } else if (c == '*') {
        if (p_ == end_)
          fail_eof();
        // The byte after a '*' is taken as it is: "/" closes the comment,
        // anything else (a line break or another '*' too) does not count.
        if (*p_++ == '/')
          return;
      }
    }
  }
  if (*p_ == '/') {
    while (p_ != end_ && *p_ != '\n' && *p_ != '\r')
      ++p_;
    if (p_ == end_)
      fail_eof();
    return;
  }
  fail(msg::syntax_error, p_);
}

// A number at the root ends the text: what ended it is taken in (one run of
// blanks and a line break after it, one line break, one '/' or one comma),
// and reading stops there. A '/' starts no comment here, and a CR is taken
// without counting its line break, since the byte after it is never looked at.
void reader::skip_root_number_tail() {
  if (p_ == end_)
    return;
  bool blanks = false;
  while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) {
    ++p_;
    blanks = true;
  }
  if (p_ == end_)
    return;
  char c = *p_;
  if (c == '\n') {
    ++p_;
    new_line();
  } else if (c == '\r' || (!blanks && (c == '/' || c == ','))) {
    ++p_;
  }
}

// After the value only blanks and line breaks may follow; a position past
// the value is not counted any further.
void reader::finish_root() {
  for (const char *q = p_; q != end_; ++q) {
    char c = *q;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
      fail(msg::extra_character, p_);
  }
}

void reader::fail_escape(text_scan::escape_error e, const char *at) const {
  switch (e) {
  case text_scan::escape_error::unknown_escape:
    fail(msg::illegal_escape, at);
  case text_scan::escape_error::expected_hex:
    fail(msg::expected_hex, at);
  case text_scan::escape_error::expected_low_escape:
  case text_scan::escape_error::expected_low_unit:
    fail(msg::expected_pair, at);
  default:
    fail_eof();
  }
}

// Checks the bytes of a complete string (p_ just past its closing quote);
// the position of an error is counted in the unescaped bytes.
void reader::validate(std::string_view s) const {
  utf8_check check = check_utf8(s.data(), s.size());
  if (check.error == utf8_error::none)
    return;
  const reader_errc code = check.error == utf8_error::over_long
                               ? reader_errc::over_long
                           : check.error == utf8_error::expected_continuation
                               ? reader_errc::expected_continuation
                               : reader_errc::illegal_codepoint;
  fail_at_column(code, static_cast<std::size_t>(p_ - mark_) + check.offset + 1);
}

// p_ is just past the opening quote; on return just past the closing one.
// The view is valid until the next string is read.
std::string_view reader::read_string() {
  const char *start = p_;
  uint64_t high = 0;
  const char *q = skip_plain(p_, end_, high);
  if (q != end_ && *q == '"') { // nothing to unescape
    p_ = q + 1;
    std::string_view s(start, static_cast<std::size_t>(q - start));
    if (high & 0x8080808080808080ull)
      validate(s);
    return s;
  }

  text_.assign(start, q);
  for (;;) {
    const char *run = q;
    q = skip_plain(q, end_, high);
    text_.append(run, q);
    if (q == end_) {
      p_ = end_;
      fail_eof();
    }
    char c = *q++;
    if (c == '"') {
      p_ = q;
      // What the escapes add is well-formed: only bytes of the text itself
      // need the check.
      if (high & 0x8080808080808080ull)
        validate(text_);
      return text_;
    }
    if (c == '\\') {
      text_scan::escape_error e =
          text_scan::unescape(q, end_, text_, text_scan::json_text_escapes);
      if (e != text_scan::escape_error::none)
        fail_escape(e, q);
      continue;
    }
    // A byte below 0x20; the position is past it.
    if (c == '\n') {
      p_ = q;
      new_line();
      fail(msg::illegal_character, q);
    }
    fail(c == '\t' || c == '\r' ? msg::illegal_character : msg::illegal_control, q);
  }
}

// p_ is at the '-' or first digit; on return at the byte after the number.
json reader::read_number() {
  const char *stop;
  reader_errc error;
  json value = tovrik::read_number(p_, end_, stop, error);
  if (error != reader_errc::none)
    fail(error, stop);
  p_ = stop;
  // An integer too large for 64 bits is a string, made in the heap: every
  // value the reader gives its containers is in the document's memory.
  if (value.kind() == json_kind::long_string)
    value = json::copy_into(value, memory_);
  return value;
}

// p_ is at the first letter. A word that the rest of the text could hold
// in full is compared at once; a shorter tail is compared letter by letter
// so that its end reads as the end of the text.
json reader::read_literal(const char *word, std::size_t length, json value) {
  std::size_t left = static_cast<std::size_t>(end_ - p_);
  if (left >= length) {
    if (std::memcmp(p_ + 1, word + 1, length - 1) != 0)
      fail(msg::invalid_value, p_);
    p_ += length;
    return value;
  }
  for (std::size_t i = 1; i < left; ++i)
    if (p_[i] != word[i])
      fail(msg::invalid_value, p_ + i);
  p_ = end_;
  fail_eof();
}

void reader::open(bool is_object) {
  ++p_;
  if (open_.size() >= max_nesting_depth)
    fail(msg::nesting, p_);
  uint32_t first = static_cast<uint32_t>(is_object ? members_.size()
                                                   : elements_.size());
  open_.push_back(open_container::of(is_object, first));
}

// Builds the object of the n members at `first`: in key order, the first
// of equal keys kept, the others left in place for their owner to free.
// Each key is looked at once here, which makes this cheaper than leaving
// the order to object_from_unsorted.
json reader::build_object(json_member *first, std::size_t n) {
  using object_shape = parse_workspace::state::object_shape;
  // Keys already in order, as small objects often have them, are seen in
  // one pass over the members, without the list of keys.
  std::size_t sorted = 1;
  while (sorted < n && in_order(first[sorted - 1], first[sorted]))
    ++sorted;
  if (sorted >= n)
    return json::object_from_sorted_in(first, first + n, memory_);
  if (n >= parse_workspace::state::shaped_from)
    for (const object_shape &shape : scratch_.shapes)
      if (shape.matches(first, n))
        return object_in_order(first, shape.kept);
  keys_.clear();
  bool ascending = true;
  for (std::size_t i = 0; i < n; ++i) {
    // The first eight bytes as one number decide most comparisons.
    keys_.push_back({first[i].key_value.string_prefix(), first[i].key(),
                     static_cast<uint32_t>(i)});
    if (i > 0 && !before(keys_[i - 1], keys_[i]))
      ascending = false;
  }
  if (ascending)
    return json::object_from_sorted_in(first, first + n, memory_);
  if (n <= 32) { // insertion sort: small objects are the common case
    for (std::size_t i = 1; i < n; ++i) {
      member_key k = keys_[i];
      std::size_t j = i;
      for (; j > 0 && before(k, keys_[j - 1]); --j)
        keys_[j] = keys_[j - 1];
      keys_[j] = k;
    }
  } else {
    // Equal keys keep their order by index, so the first one stays first
    // without the heap buffer a stable sort would take.
    std::sort(keys_.begin(), keys_.end(), [](const member_key &a, const member_key &b) {
      return before(a, b) || (!before(b, a) && a.index < b.index);
    });
  }
  kept_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && keys_[i].prefix == keys_[i - 1].prefix &&
        keys_[i].key == keys_[i - 1].key)
      continue; // a repeated key: the first one wins
    kept_.push_back(keys_[i].index);
  }
  if (n >= parse_workspace::state::shaped_from)
    remember_shape(first, n);
  return object_in_order(first, kept_);
}

void reader::remember_shape(const json_member *first, std::size_t n) {
  parse_workspace::state::object_shape &shape = scratch_.shapes[scratch_.next_shape];
  scratch_.next_shape = (scratch_.next_shape + 1) % parse_workspace::state::shape_count;
  shape.prefixes.clear();
  shape.sizes.clear();
  shape.tails.clear();
  for (std::size_t i = 0; i < n; ++i) {
    std::string_view k = first[i].key();
    shape.prefixes.push_back(first[i].key_value.string_prefix());
    shape.sizes.push_back(static_cast<uint32_t>(k.size()));
    if (k.size() > 8)
      shape.tails.append(k.data() + 8, k.size() - 8);
  }
  shape.kept = kept_;
}

// Members move by their bytes; the slots they leave become nulls.
json reader::object_in_order(json_member *first, const std::vector<uint32_t> &order) {
  std::size_t count = order.size();
  reordered_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    json_member &m = first[order[i]];
    std::memcpy(static_cast<void *>(&reordered_[i]), &m, sizeof(json_member));
    std::memset(static_cast<void *>(&m), 0, sizeof(json_member));
  }
  json o = json::object_from_sorted_in(reordered_.data(), reordered_.data() + count,
                                    memory_);
  reordered_.clear(); // nulls now
  return o;
}

// Closes the innermost container (p_ at its bracket) and gives its value.
json reader::close() {
  ++p_;
  open_container c = open_.back();
  open_.pop_back();
  if (c.is_object()) {
    std::size_t n = members_.size() - c.first();
    json o = build_object(members_.data() + c.first(), n);
    members_.resize(c.first()); // nulls, or repeated keys that were dropped
    return o;
  }
  json a = json::array_from_in(elements_.data() + c.first(),
                            elements_.data() + elements_.size(), memory_);
  elements_.resize(c.first());
  return a;
}

// The place of a value is null until it comes: it is written over, with
// nothing to give back first.
void reader::place(json value) {
  if (open_.empty())
    new (&root_) json(std::move(value));
  else if (open_.back().is_object())
    new (&members_.back().value) json(std::move(value));
  else
    elements_.push_back(std::move(value));
}

bool reader::read(json &out) {
  expect state = expect::root;
  for (;;) {
    int c = skip_space();
    if (c < 0) {
      if (state == expect::root)
        return false;
      fail_eof();
    }
    switch (state) {
    case expect::root:
    case expect::value_or_end:
    case expect::value: {
      bool at_root = state == expect::root;
      switch (c) {
      case '{':
        open(true);
        state = expect::key_or_end;
        continue;
      case '[':
        open(false);
        state = expect::value_or_end;
        continue;
      case '"': {
        ++p_;
        std::string_view s = read_string();
        place(make_string(s));
        break;
      }
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        place(read_number());
        if (at_root)
          skip_root_number_tail();
        break;
      case 't':
        place(read_literal("true", 4, json(true)));
        break;
      case 'f':
        place(read_literal("false", 5, json(false)));
        break;
      case 'n':
        place(read_literal("null", 4, json()));
        break;
      case ']':
        if (state == expect::value_or_end) {
          place(close());
          break;
        }
        if (at_root)
          fail(msg::unexpected_rbracket, p_);
        ++p_;
        fail(open_.back().is_object() ? msg::expected_value : msg::extra_comma, p_);
      case '}':
        fail(at_root ? msg::unexpected_rbrace : msg::expected_value, p_);
      case '\'':
        fail(at_root ? msg::syntax_error : msg::single_quote, p_);
      default:
        fail(at_root ? msg::syntax_error : msg::expected_value, p_);
      }
      break;
    }
    case expect::key_or_end:
    case expect::key:
      if (c == '"') {
        ++p_;
        std::string_view k = read_string();
        members_.emplace_back();
        new (&members_.back().key_value) json(make_string(k));
        state = expect::colon;
        continue;
      }
      if (c == '}') {
        if (state == expect::key)
          fail(msg::extra_comma, p_);
        place(close());
        break;
      }
      fail(c == '\'' ? msg::single_quote : msg::expected_key, p_);
    case expect::colon:
      if (c != ':')
        fail(msg::expected_colon, p_);
      ++p_;
      state = expect::value;
      continue;
    case expect::comma_or_end: {
      bool in_object = open_.back().is_object();
      if (c == ',') {
        ++p_;
        state = in_object ? expect::key : expect::value;
        continue;
      }
      if (c == (in_object ? '}' : ']')) {
        place(close());
        break;
      }
      // A closing bracket of the other kind is reported past itself.
      fail(in_object ? msg::expected_brace : msg::expected_bracket,
           c == '}' || c == ']' ? p_ + 1 : p_);
    }
    }
    // A value is complete.
    if (open_.empty()) {
      finish_root();
      out = std::move(root_);
      return true;
    }
    state = expect::comma_or_end;
  }
}

json parse_text(std::string_view text, reader_errc no_value,
                arena &memory, parse_workspace::state &scratch) {
  const char *data = text.data();
  std::size_t size = text.size();
  auto starts_with = [&](const char *bom, std::size_t n) {
    return size >= n && std::memcmp(data, bom, n) == 0;
  };
  if (starts_with("\xEF\xBB\xBF", 3)) {
    data += 3;
    size -= 3;
  } else if (starts_with("\xFF\xFE", 2) || starts_with("\xFE\xFF", 2) ||
             starts_with("\x00\x00\xFE\xFF", 4)) {
    throw ser_error(msg::illegal_unicode, 1, 1);
  }
  scratch.clear();
  json value;
  try {
    reader r(data, size, memory, scratch);
    if (!r.read(value))
      throw ser_error(no_value);
  } catch (...) {
    scratch.clear();
    throw;
  }
  return value;
}

constexpr reader_errc no_string_value = reader_errc::no_string_value;
constexpr reader_errc no_stream_value = reader_errc::no_stream_value;

// A stream is first looked at for the NUL patterns of UTF-16 and UTF-32
// in its first four bytes (a text file saved as Windows "Unicode"), which
// the reader refuses at its first character: `[` NUL `]` NUL is UTF-16LE.
// The patterns are the four of RFC 4627 (00 00 00 xx, 00 xx 00 xx,
// xx 00 00 00, xx 00 xx 00); any other bytes are read as UTF-8, so
// `/*` NUL NUL `*/1` reads as 1 from a file as from a string.
bool looks_wide(std::string_view text) {
  if (text.size() < 4)
    return false;
  auto nul = [&](std::size_t i) { return text[i] == '\0'; };
  bool utf32be = nul(0) && nul(1) && nul(2);
  bool utf16be = nul(0) && nul(2);
  bool utf32le = nul(1) && nul(2) && nul(3);
  bool utf16le = nul(1) && nul(3);
  return utf32be || utf16be || utf32le || utf16le;
}

} // namespace

parse_workspace::parse_workspace() : state_(new state()) {}
parse_workspace::~parse_workspace() = default;

json parse(std::string_view text, arena &memory, parse_workspace &workspace) {
  return parse_text(text, no_string_value, memory, *workspace.state_);
}

json parse(std::string_view text, arena &memory) {
  parse_workspace::state scratch;
  return parse_text(text, no_string_value, memory, scratch);
}

json parse_stream(std::string_view text, arena &memory) {
  if (looks_wide(text))
    throw ser_error(msg::illegal_unicode, 1, 1);
  parse_workspace::state scratch;
  return parse_text(text, no_stream_value, memory, scratch);
}

json parse_file(const std::string &path, arena &memory) {
  return parse_stream(read_file(path), memory);
}

} // namespace tovrik
