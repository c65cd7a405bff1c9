#include "json/writer.h"

#include "json/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "json/detail/exact_powers_of_ten.h"
#include "json/detail/word_scan.h"
#include "json/float_modes.h"

// Both writers share one walk over the value (an explicit stack, so depth
// costs heap, not thread stack) and differ only in the encoder that turns
// the walk's events into text.

namespace tovrik {

namespace {

// The text being written, through a raw pointer: the string grows in steps
// that at least double it (each step zero-fills once) and is cut to what
// was written when the writer is done.
class sink {
public:
  explicit sink(std::string &out) : out_(out) {
    std::size_t used = out.size();
    out.resize(used + 256);
    p_ = &out[0] + used;
    end_ = &out[0] + out.size();
  }
  ~sink() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }
  sink(const sink &) = delete;
  sink &operator=(const sink &) = delete;

  // Room for n more bytes at the returned position; advance() past them.
  char *room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - p_) < n)
      grow(n);
    return p_;
  }
  void advance(char *to) { p_ = to; }
  void put(char c) { *room(1) = c, ++p_; }
  void put(const char *s, std::size_t n) {
    std::memcpy(room(n), s, n);
    p_ += n;
  }
  template <std::size_t N> void put(const char (&literal)[N]) {
    put(literal, N - 1);
  }

private:
  void grow(std::size_t n) {
    std::size_t used = static_cast<std::size_t>(p_ - out_.data());
    out_.resize(std::max(out_.size() * 2, used + n + 256));
    p_ = &out_[0] + used;
    end_ = &out_[0] + out_.size();
  }

  std::string &out_;
  char *p_;
  char *end_;
};

// A stack that holds its first levels in place: most documents are shallow
// and a write then allocates nothing for it.
template <class T> class level_stack {
public:
  level_stack() = default;
  level_stack(const level_stack &) = delete;
  level_stack &operator=(const level_stack &) = delete;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T &back() { return base_[size_ - 1]; }
  void push(const T &item) {
    if (size_ == capacity_)
      grow();
    base_[size_++] = item;
  }
  void pop() { --size_; }

private:
  static constexpr std::size_t local_levels = 32;
  void grow() {
    deep_.resize(capacity_ * 2);
    if (base_ == local_)
      std::copy(local_, local_ + size_, deep_.begin());
    base_ = deep_.data();
    capacity_ = deep_.size();
  }
  T local_[local_levels];
  std::vector<T> deep_;
  T *base_ = local_;
  std::size_t size_ = 0;
  std::size_t capacity_ = local_levels;
};

// Bytes written as they are inside a string.
struct verbatim_table {
  bool verbatim[256];
  constexpr verbatim_table() : verbatim() {
    for (int c = 0; c < 256; ++c)
      verbatim[c] = c >= 0x20 && c != '"' && c != '\\' && c != 0x7F;
  }
};
constexpr verbatim_table string_bytes;

// The first byte at or after p that is not written as it is; eight bytes
// are judged at a time while eight remain.
inline const char *skip_verbatim(const char *p, const char *end) {
  while (end - p >= 8) {
    uint64_t x = word::load(p);
    if (word::has_byte(x, '"') | word::has_byte(x, '\\') | word::has_byte(x, 0x7F) |
        word::has_below(x, 0x20))
      break;
    p += 8;
  }
  while (p != end && string_bytes.verbatim[static_cast<unsigned char>(*p)])
    ++p;
  return p;
}

// Writes the escaped bytes (without quotes); gives how many bytes it wrote.
std::size_t write_escaped(std::string_view s, sink &out) {
  std::size_t written = 0;
  const char *p = s.data();
  const char *end = p + s.size();
  for (;;) {
    const char *run = p;
    p = skip_verbatim(p, end);
    out.put(run, static_cast<std::size_t>(p - run));
    written += static_cast<std::size_t>(p - run);
    if (p == end)
      return written;
    unsigned char c = static_cast<unsigned char>(*p++);
    char escape = 0;
    switch (c) {
    case '"':
      escape = '"';
      break;
    case '\\':
      escape = '\\';
      break;
    case '\b':
      escape = 'b';
      break;
    case '\f':
      escape = 'f';
      break;
    case '\n':
      escape = 'n';
      break;
    case '\r':
      escape = 'r';
      break;
    case '\t':
      escape = 't';
      break;
    }
    if (escape) {
      char e[2] = {'\\', escape};
      out.put(e, 2);
      written += 2;
    } else {
      static const char hex[] = "0123456789ABCDEF";
      char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
      out.put(u, 6);
      written += 6;
    }
  }
}

std::size_t write_string(std::string_view s, sink &out) {
  out.put('"');
  std::size_t n = write_escaped(s, out);
  out.put('"');
  return n + 2;
}

// A positive finite double as 0.d1..dn x 10^k: the fewest digits that
// read back as the same double (as std::to_chars chooses them).
struct decimal_form {
  char digits[40]; // 17 at most; the rest is room for block copies
  int n;
  int k;
};

// Values with at most 14 significant digits between 1e-9 and 1e13 (0.5,
// 0.01, 440.0, ...) without the general algorithm: scaled by an exact
// power of ten to an integer m below 10^15, a value that reads back from
// m alone has one such m (the decimals that far apart are spaced wider
// than the double's rounding interval), and that m without its trailing
// zeros is the shortest form.
bool short_decimal(double v, decimal_form &out) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // v is in [2^(e-1), 2^e), and floor(log10(v)) is this estimate or one
  // more (subnormals give a scale out of range).
  const int e = static_cast<int>(bits >> 52) - 1022;
  const int log10_estimate = ((e - 1) * 78913) >> 18;
  const int scale = 13 - log10_estimate;
  if (scale < 0 || scale > 22)
    return false;
  const double scaled = v * exact_powers_of_ten[scale];
  const uint64_t digits = static_cast<uint64_t>(scaled + 0.5);
  const double m = static_cast<double>(digits);
  // A short decimal scales to within 0.2 of its integer: most longer ones
  // are turned away here, before the division.
  if (m >= 1e15 || std::fabs(scaled - m) > 0.25 || m / exact_powers_of_ten[scale] != v)
    return false;
  char *end = std::to_chars(out.digits, out.digits + sizeof out.digits, digits).ptr;
  int length = static_cast<int>(end - out.digits);
  out.k = length - scale;
  while (end[-1] == '0')
    --end;
  out.n = static_cast<int>(end - out.digits);
  return true;
}

void shortest_decimal(double v, decimal_form &out) {
  if (short_decimal(v, out))
    return;
  char sci[32];
  const char *sci_end =
      std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
  // sci: d[.ddd]e(+|-)dd[d], at most 17 digits. The digits after the
  // point are copied as one fixed block; what follows them is not counted.
  const char *e_at = sci_end[-4] == 'e' ? sci_end - 4 : sci_end - 5;
  out.digits[0] = sci[0];
  std::memcpy(out.digits + 1, sci + 2, 16);
  out.n = sci[1] == '.' ? static_cast<int>(e_at - sci) - 1 : 1;
  int e = 0;
  for (const char *p = e_at + 2; p != sci_end; ++p)
    e = e * 10 + (*p - '0');
  out.k = (e_at[1] == '-' ? -e : e) + 1;
}

// Shortest digits that read back as the same double, laid out as
// 0.d1..dn x 10^K dictates (see the writer's documentation), straight
// into the text.
void write_double(double d, sink &out) {
  if (!std::isfinite(d)) {
    out.put("null");
    return;
  }
  // Zero and sign come from the bits: a host that treats subnormals as
  // zero would see 5e-324 compare equal to 0.
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  const bool negative = bits >> 63;
  bits &= ~(uint64_t(1) << 63);
  if (bits == 0) {
    out.put("0.0");
    return;
  }
  double magnitude;
  std::memcpy(&magnitude, &bits, sizeof magnitude);
  decimal_form f;
  if (bits >> 52 == 0) {
    // Digits of a subnormal need exact arithmetic whatever the caller's mode.
    exact_floats exact;
    shortest_decimal(magnitude, f);
  } else {
    shortest_decimal(magnitude, f);
  }
  const char *digits = f.digits;
  const int n = f.n, k = f.k;
  // Digits are copied in fixed blocks of 16 that may run past the ones
  // wanted, into room that is written over next or left unused.
  char *o = out.room(64);
  if (negative)
    *o++ = '-';
  auto put_digits = [&](int from, int to) {
    if (from < to) {
      std::memcpy(o, digits + from, 16);
      if (to - from > 16)
        o[16] = digits[from + 16];
      o += to - from;
    }
  };
  if (n <= k && k <= 17) {
    put_digits(0, n);
    std::memset(o, '0', static_cast<std::size_t>(k - n));
    o += k - n;
    *o++ = '.';
    *o++ = '0';
  } else if (0 < k && k <= 17) {
    put_digits(0, k);
    *o++ = '.';
    put_digits(k, n);
  } else if (-4 < k && k <= 0) {
    *o++ = '0';
    *o++ = '.';
    std::memset(o, '0', static_cast<std::size_t>(-k));
    o += -k;
    put_digits(0, n);
  } else {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = '.';
      put_digits(1, n);
    }
    int x = k - 1;
    *o++ = 'e';
    *o++ = x < 0 ? '-' : '+';
    if (x < 0)
      x = -x;
    if (x < 10)
      *o++ = '0';
    o = std::to_chars(o, o + 8, x).ptr;
  }
  out.advance(o);
}

// Writes a scalar; gives the columns it advances (a finite double's digits
// count none, as users of the pretty layout have come to expect).
std::size_t write_scalar(const json &v, sink &out) {
  switch (v.kind()) {
  case json_kind::null_value:
    out.put("null");
    return 4;
  case json_kind::bool_value:
    if (v.bool_value()) {
      out.put("true");
      return 4;
    }
    out.put("false");
    return 5;
  case json_kind::int64_value: {
    char *o = out.room(24);
    char *e = std::to_chars(o, o + 24, v.int64_value()).ptr;
    out.advance(e);
    return static_cast<std::size_t>(e - o);
  }
  case json_kind::uint64_value: {
    char *o = out.room(24);
    char *e = std::to_chars(o, o + 24, v.uint64_value()).ptr;
    out.advance(e);
    return static_cast<std::size_t>(e - o);
  }
  case json_kind::double_value:
    write_double(v.double_value(), out);
    return std::isfinite(v.double_value()) ? 0 : 4;
  default:
    return write_string(v.string_view(), out);
  }
}

// Writes may nest a document deeper than any text may. Its pretty text
// grows with the square of the depth (100,000 levels would be 40 GB of
// indentation), so the pretty writer refuses depths beyond this one, whose
// text stays near 64 MB; compact text grows only with the depth.
constexpr std::size_t max_pretty_depth = 4096;
constexpr std::size_t no_depth_limit = SIZE_MAX;

// Walks the value depth first, in order, telling the encoder what it meets.
template <class Encoder>
void walk(const json &root, Encoder &encoder, std::size_t max_depth) {
  struct level {
    const json *container;
    std::size_t next;
  };
  level_stack<level> stack;
  auto visit = [&](const json &v) {
    if ((v.is_array() || v.is_object()) && stack.size() == max_depth)
      throw ser_error(reader_errc::nesting);
    if (v.is_array()) {
      encoder.begin_array();
      stack.push({&v, 0});
    } else if (v.is_object()) {
      encoder.begin_object();
      stack.push({&v, 0});
    } else {
      encoder.scalar(v);
    }
  };
  visit(root);
  while (!stack.empty()) {
    level &top = stack.back();
    const json &c = *top.container;
    std::size_t i = top.next;
    if (i == c.size()) {
      stack.pop();
      if (c.is_array())
        encoder.end_array();
      else
        encoder.end_object();
      continue;
    }
    top.next = i + 1;
    if (c.is_array()) {
      visit(c[i]);
    } else {
      const json_member &m = c.object_begin()[i];
      encoder.key(m.key());
      visit(m.value);
    }
  }
}

// A comma goes before every key and every value that is not the first in
// its container; a key's value is not the first.
class compact_encoder {
public:
  explicit compact_encoder(sink &out) : out_(out) {}

  void begin_array() { open('['); }
  void begin_object() { open('{'); }
  void end_array() { close(']'); }
  void end_object() { close('}'); }
  void key(std::string_view k) {
    separate();
    write_string(k, out_);
    out_.put(':');
    comma_ = false;
  }
  void scalar(const json &v) {
    separate();
    write_scalar(v, out_);
    comma_ = true;
  }

private:
  void separate() {
    if (comma_)
      out_.put(',');
  }
  void open(char bracket) {
    separate();
    out_.put(bracket);
    comma_ = false;
  }
  void close(char bracket) {
    out_.put(bracket);
    comma_ = true;
  }

  sink &out_;
  bool comma_ = false;
};

// Indent 4, line limit 120. A container is laid out by where it stands:
// the root and every object on many lines, an array in an object on the
// same line, an array in an array starting on a new line.
class pretty_encoder {
public:
  explicit pretty_encoder(sink &out) : out_(out) {}

  void begin_object() {
    if (!open_.empty() && !open_.back().is_object) {
      separate_element();
      break_line();
    }
    open(true, layout::multi_line);
    out_.put('{');
    ++column_;
  }
  void begin_array() {
    layout l = layout::multi_line;
    if (!open_.empty()) {
      if (open_.back().is_object) {
        l = layout::same_line;
      } else {
        separate_element();
        break_line();
        l = layout::new_line;
      }
    }
    open(false, l);
    out_.put('[');
    ++column_;
  }
  void end_object() { close('}'); }
  void end_array() { close(']'); }
  void key(std::string_view k) {
    container &c = open_.back();
    if (c.count > 0) {
      out_.put(", ");
      column_ += 2;
    }
    break_line();
    column_ += write_string(k, out_) + 2;
    out_.put(": ");
  }
  void scalar(const json &v) {
    if (!open_.empty()) {
      container &c = open_.back();
      if (!c.is_object) {
        separate_element();
        if (c.lines == layout::multi_line)
          break_line();
      }
      if (c.lines != layout::multi_line && column_ >= line_limit)
        break_line();
    }
    column_ += write_scalar(v, out_);
    end_value();
  }

private:
  static constexpr std::size_t indent_step = 4;
  static constexpr std::size_t line_limit = 120;
  enum class layout : uint8_t { multi_line, same_line, new_line };
  struct container {
    bool is_object;
    layout lines;
    bool close_on_new_line;
    std::size_t count;
  };

  void separate_element() {
    if (open_.back().count > 0) {
      out_.put(", ");
      column_ += 2;
    }
  }
  // Breaks the line inside the innermost container, which then closes on
  // a line of its own.
  void break_line() {
    open_.back().close_on_new_line = true;
    new_line();
  }
  void new_line() {
    // Spaces go in fixed blocks, which may run past the indent into room
    // that is written over next.
    static const char spaces[] = "                                ";
    constexpr std::size_t block = sizeof spaces - 1;
    char *o = out_.room(indent_ + 1 + block);
    *o = '\n';
    for (std::size_t i = 0; i < indent_; i += block)
      std::memcpy(o + 1 + i, spaces, block);
    out_.advance(o + 1 + indent_);
    column_ = indent_;
  }
  void open(bool is_object, layout l) {
    open_.push({is_object, l, false, 0});
    indent_ += indent_step;
  }
  void close(char bracket) {
    indent_ -= indent_step;
    if (open_.back().close_on_new_line)
      new_line();
    open_.pop();
    out_.put(bracket);
    ++column_;
    end_value();
  }
  void end_value() {
    if (!open_.empty())
      ++open_.back().count;
  }

  sink &out_;
  level_stack<container> open_;
  std::size_t indent_ = 0;
  std::size_t column_ = 0;
};

} // namespace

void write_compact(const json &value, std::string &out) {
  sink text(out);
  compact_encoder encoder(text);
  walk(value, encoder, no_depth_limit);
}

void write_pretty(const json &value, std::string &out) {
  sink text(out);
  pretty_encoder encoder(text);
  walk(value, encoder, max_pretty_depth);
}

} // namespace tovrik
