#include "json/writer.h"

#include "json/errors.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

// Both writers share one walk over the value (an explicit stack, so depth
// costs heap, not thread stack) and differ only in the encoder that turns
// the walk's events into text.

namespace tovrik {

namespace {

// Bytes written as they are inside a string.
struct verbatim_table {
  bool verbatim[256];
  constexpr verbatim_table() : verbatim() {
    for (int c = 0; c < 256; ++c)
      verbatim[c] = c >= 0x20 && c != '"' && c != '\\' && c != 0x7F;
  }
};
constexpr verbatim_table string_bytes;

// Writes the escaped bytes (without quotes); gives how many bytes it wrote.
std::size_t write_escaped(std::string_view s, std::string &out) {
  std::size_t before = out.size();
  const char *p = s.data();
  const char *end = p + s.size();
  while (p != end) {
    const char *run = p;
    while (p != end && string_bytes.verbatim[static_cast<unsigned char>(*p)])
      ++p;
    out.append(run, p);
    if (p == end)
      break;
    unsigned char c = static_cast<unsigned char>(*p++);
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default: {
      static const char hex[] = "0123456789ABCDEF";
      char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
      out.append(u, 6);
    }
    }
  }
  return out.size() - before;
}

std::size_t write_string(std::string_view s, std::string &out) {
  out.push_back('"');
  std::size_t n = write_escaped(s, out);
  out.push_back('"');
  return n + 2;
}

// Shortest digits that read back as the same double, laid out as
// 0.d1..dn x 10^K dictates (see the writer's documentation).
void write_double(double d, std::string &out) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += "0.0";
    return;
  }
  char sci[32];
  char *sci_end =
      std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  // sci: [-]d[.ddd]e(+|-)dd[d]
  const char *p = sci;
  char buf[40];
  char *o = buf;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  char digits[20];
  int n = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.')
      digits[n++] = *p;
  ++p; // 'e'
  bool exp_negative = *p == '-';
  ++p;
  int e = 0;
  for (; p != sci_end; ++p)
    e = e * 10 + (*p - '0');
  int k = (exp_negative ? -e : e) + 1;

  auto put_digits = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      *o++ = digits[i];
  };
  if (n <= k && k <= 17) {
    put_digits(0, n);
    for (int i = n; i < k; ++i)
      *o++ = '0';
    *o++ = '.';
    *o++ = '0';
  } else if (0 < k && k <= 17) {
    put_digits(0, k);
    *o++ = '.';
    put_digits(k, n);
  } else if (-4 < k && k <= 0) {
    *o++ = '0';
    *o++ = '.';
    for (int i = 0; i < -k; ++i)
      *o++ = '0';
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
    o = std::to_chars(o, buf + sizeof buf, x).ptr;
  }
  out.append(buf, o);
}

// Writes a scalar; gives the columns it advances (a finite double's digits
// count none, as users of the pretty layout have come to expect).
std::size_t write_scalar(const json &v, std::string &out) {
  char buf[24];
  switch (v.kind()) {
  case json_kind::null_value:
    out += "null";
    return 4;
  case json_kind::bool_value:
    if (v.bool_value()) {
      out += "true";
      return 4;
    }
    out += "false";
    return 5;
  case json_kind::int64_value: {
    char *e = std::to_chars(buf, buf + sizeof buf, v.int64_value()).ptr;
    out.append(buf, e);
    return static_cast<std::size_t>(e - buf);
  }
  case json_kind::uint64_value: {
    char *e = std::to_chars(buf, buf + sizeof buf, v.uint64_value()).ptr;
    out.append(buf, e);
    return static_cast<std::size_t>(e - buf);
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
  std::vector<level> stack;
  auto visit = [&](const json &v) {
    if ((v.is_array() || v.is_object()) && stack.size() == max_depth)
      throw ser_error("Data item nesting exceeds limit in options");
    if (v.is_array()) {
      encoder.begin_array();
      stack.push_back({&v, 0});
    } else if (v.is_object()) {
      encoder.begin_object();
      stack.push_back({&v, 0});
    } else {
      encoder.scalar(v);
    }
  };
  visit(root);
  while (!stack.empty()) {
    const json &c = *stack.back().container;
    std::size_t i = stack.back().next;
    if (i == c.size()) {
      stack.pop_back();
      if (c.is_array())
        encoder.end_array();
      else
        encoder.end_object();
      continue;
    }
    stack.back().next = i + 1;
    if (c.is_array()) {
      visit(c[i]);
    } else {
      const json_member &m = c.object_begin()[i];
      encoder.key(m.key());
      visit(m.value);
    }
  }
}

class compact_encoder {
public:
  explicit compact_encoder(std::string &out) : out_(out) {}

  void begin_array() { open('['); }
  void begin_object() { open('{'); }
  void end_array() { close(']'); }
  void end_object() { close('}'); }
  void key(std::string_view k) {
    if (first_.back())
      first_.back() = false;
    else
      out_.push_back(',');
    write_string(k, out_);
    out_.push_back(':');
  }
  void scalar(const json &v) {
    before_value();
    write_scalar(v, out_);
  }

private:
  // Elements of an array are separated here; members in key().
  void before_value() {
    if (!first_.empty() && !in_object_.back()) {
      if (first_.back())
        first_.back() = false;
      else
        out_.push_back(',');
    }
  }
  void open(char bracket) {
    before_value();
    out_.push_back(bracket);
    first_.push_back(true);
    in_object_.push_back(bracket == '{');
  }
  void close(char bracket) {
    first_.pop_back();
    in_object_.pop_back();
    out_.push_back(bracket);
  }

  std::string &out_;
  std::vector<bool> first_;
  std::vector<bool> in_object_;
};

// Indent 4, line limit 120. A container is laid out by where it stands:
// the root and every object on many lines, an array in an object on the
// same line, an array in an array starting on a new line.
class pretty_encoder {
public:
  explicit pretty_encoder(std::string &out) : out_(out) {}

  void begin_object() {
    if (!open_.empty() && !open_.back().is_object) {
      separate_element();
      break_line();
    }
    open(true, layout::multi_line);
    out_.push_back('{');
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
    out_.push_back('[');
    ++column_;
  }
  void end_object() { close('}'); }
  void end_array() { close(']'); }
  void key(std::string_view k) {
    container &c = open_.back();
    if (c.count > 0) {
      out_ += ", ";
      column_ += 2;
    }
    break_line();
    column_ += write_string(k, out_) + 2;
    out_ += ": ";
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
      out_ += ", ";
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
    out_.push_back('\n');
    out_.append(indent_, ' ');
    column_ = indent_;
  }
  void open(bool is_object, layout l) {
    open_.push_back({is_object, l, false, 0});
    indent_ += indent_step;
  }
  void close(char bracket) {
    indent_ -= indent_step;
    if (open_.back().close_on_new_line)
      new_line();
    open_.pop_back();
    out_.push_back(bracket);
    ++column_;
    end_value();
  }
  void end_value() {
    if (!open_.empty())
      ++open_.back().count;
  }

  std::string &out_;
  std::vector<container> open_;
  std::size_t indent_ = 0;
  std::size_t column_ = 0;
};

} // namespace

void write_compact(const json &value, std::string &out) {
  compact_encoder encoder(out);
  walk(value, encoder, no_depth_limit);
}

void write_pretty(const json &value, std::string &out) {
  pretty_encoder encoder(out);
  walk(value, encoder, max_pretty_depth);
}

} // namespace tovrik
