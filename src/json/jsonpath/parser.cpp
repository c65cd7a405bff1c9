// Compiling JSONPath text into a program. A recursive-descent reader over
// the text, with the error texts and error positions users already know:
// the position is where reading stopped, counted in bytes from 1.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "json/jsonpath/jsonpath.h"
#include "json/jsonpath/detail/functions.h"
#include "json/jsonpath/detail/program.h"
#include "json/detail/parse_messages.h"
#include "json/detail/text_scan.h"
#include "json/reader.h"

namespace tovrik::jsonpath {

namespace detail {
namespace {

// Filters inside filters, parentheses, unary operators and operator chains
// all nest evaluation; past this the expression is refused rather than
// risking the host's stack.
constexpr int max_nesting = 100;

constexpr jsonpath_errc syntax_error = jsonpath_errc::syntax_error;
constexpr jsonpath_errc expected_separator = jsonpath_errc::expected_separator;
constexpr jsonpath_errc expected_rbracket = jsonpath_errc::expected_rbracket;
constexpr jsonpath_errc expected_rparen = jsonpath_errc::expected_rparen;
constexpr jsonpath_errc invalid_number = jsonpath_errc::invalid_number;

bool is_unquoted(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_' || u > 127;
}
using text_scan::is_digit;

class parser {
public:
  parser(std::string_view text, program &prog) : in_(text), prog_(prog) {
    prog_.steps.reserve(16);
    prog_.nodes.reserve(16);
  }

  void parse() {
    skip_space();
    if (eof())
      fail(jsonpath_errc::unexpected_eof);
    chain top;
    for (;;) {
      char c = cur();
      if (c == '$' || c == '@') {
        advance();
        top.add(prog_, new_step(c == '$' ? step_kind::root : step_kind::current));
      } else {
        std::string_view name = read_unquoted();
        if (!name.empty())
          skip_space();
        if (eof())
          fail(syntax_error);
        if (cur() != '(')
          fail(jsonpath_errc::expected_root_or_function);
        top.add(prog_, function_step(name));
      }
      parse_steps(top, steps_of::top);
      skip_space();
      if (eof())
        break;
    }
    prog_.top = top.head;
  }

private:
  // A chain being built: the first and the last step.
  struct chain {
    int32_t head = none, tail = none;
    void add(program &prog, int32_t s) {
      if (head == none)
        head = s;
      else
        prog.steps[tail].next = s;
      tail = s;
      while (prog.steps[tail].next != none)
        tail = prog.steps[tail].next;
    }
  };

  struct nesting_guard {
    parser &p;
    explicit nesting_guard(parser &owner) : p(owner) {
      if (++p.nesting_ > max_nesting)
        p.fail(jsonpath_errc::nesting);
    }
    ~nesting_guard() { --p.nesting_; }
  };

  // ---- reading ----

  bool eof() const { return pos_ >= in_.size(); }
  char cur() const { return in_[pos_]; }
  char peek(std::size_t ahead = 1) const {
    return pos_ + ahead < in_.size() ? in_[pos_ + ahead] : '\0';
  }
  void advance() {
    ++pos_;
    ++column_;
  }
  // Over the `length` bytes of a JSON literal. The library counts no line
  // inside one: it ends on the line it began, at its first column plus
  // the bytes after its last line break (the LF of a CRLF counted as a
  // byte of the new line, as the reader counts it).
  void advance_over(std::size_t length) {
    std::string_view text = in_.substr(pos_, length);
    std::size_t last_break = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\r' || (text[i] == '\n' && !(i > 0 && text[i - 1] == '\r')))
        last_break = i;
    column_ += last_break == std::string_view::npos ? length : length - last_break - 1;
    pos_ += length;
  }

  void skip_space() {
    while (!eof()) {
      char c = cur();
      if (c == ' ' || c == '\t') {
        advance();
      } else if (c == '\r' || c == '\n') {
        ++pos_;
        if (c == '\r' && !eof() && cur() == '\n')
          ++pos_;
        ++line_;
        column_ = 1;
      } else {
        break;
      }
    }
  }

  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  bool at_space() const { return !eof() && is_space(cur()); }

  // Over an operator of `length` bytes, whitespace inside it included.
  void advance_operator(std::size_t length) {
    for (std::size_t end = pos_ + length; pos_ < end;) {
      if (is_space(cur()))
        skip_space();
      else
        advance();
    }
  }

  [[noreturn]] void fail(jsonpath_errc code) const {
    throw jsonpath_error(code, line_, column_);
  }
  // A JSON literal's failure, with the reader's own code, at this place.
  [[noreturn]] void fail(reader_errc code) const {
    throw jsonpath_error(code, line_, column_);
  }
  void need_more() const {
    if (eof())
      fail(syntax_error);
  }

  std::string_view read_unquoted() {
    std::size_t from = pos_;
    while (!eof() && is_unquoted(cur()))
      advance();
    return in_.substr(from, pos_ - from);
  }

  // A quoted string at the opening quote, escapes resolved, appended to
  // the pool; returns its offset.
  uint32_t read_quoted() {
    char quote = cur();
    advance();
    uint32_t offset = static_cast<uint32_t>(prog_.strings.size());
    std::string &out = prog_.strings;
    for (;;) {
      need_more();
      char c = cur();
      if (c == quote) {
        advance();
        return offset;
      }
      advance();
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      const char *q = in_.data() + pos_;
      text_scan::escape_error e =
          text_scan::unescape(q, in_.data() + in_.size(), out, text_scan::path_name_escapes);
      for (std::size_t n = static_cast<std::size_t>(q - (in_.data() + pos_)); n > 0; --n)
        advance();
      switch (e) {
      case text_scan::escape_error::none:
        break;
      case text_scan::escape_error::end_of_text:
        fail(syntax_error);
      case text_scan::escape_error::unknown_escape:
        fail(jsonpath_errc::illegal_escape);
      default:
        fail(jsonpath_errc::invalid_codepoint);
      }
    }
  }

  // ---- steps ----

  int32_t new_step(step_kind kind) {
    prog_.steps.push_back(step{});
    prog_.steps.back().kind = kind;
    return static_cast<int32_t>(prog_.steps.size() - 1);
  }
  int32_t name_step(uint32_t offset, uint32_t length) {
    int32_t s = new_step(step_kind::name);
    prog_.steps[s].a = offset;
    prog_.steps[s].b = length;
    return s;
  }
  int32_t name_step(std::string_view name) {
    uint32_t offset = static_cast<uint32_t>(prog_.strings.size());
    prog_.strings.append(name);
    return name_step(offset, static_cast<uint32_t>(name.size()));
  }
  int32_t quoted_name_step() {
    uint32_t offset = read_quoted();
    return name_step(offset,
                     static_cast<uint32_t>(prog_.strings.size() - offset));
  }
  // At the '(' after a function name.
  int32_t function_step(std::string_view name) {
    int32_t call = parse_call(name);
    int32_t s = new_step(step_kind::function);
    prog_.steps[s].a = static_cast<uint32_t>(call);
    return s;
  }

  // Steps after a root or current node: dots, brackets and carets.
  // Where a run of selectors stands: the expression's own path, a path
  // inside brackets or a filter, or the value of a literal or a call,
  // which has no parent to select.
  enum class steps_of { top, path, value };

  void parse_steps(chain &path, steps_of where = steps_of::path) {
    const bool top = where == steps_of::top;
    for (;;) {
      skip_space();
      if (eof())
        return;
      char c = cur();
      if ((c == '$' || c == '@') && top) {
        // In the expression's own path, a root or current selector after
        // a selector selects nothing new: `$.a$` is `$.a`.
        advance();
      } else if (c == '.') {
        advance();
        if (at_space()) {
          skip_space();
          if (eof())
            return; // a dot with only whitespace after it selects the node
          parse_member(path);
          continue;
        }
        need_more();
        if (cur() == '.') {
          advance();
          path.add(prog_, new_step(step_kind::descend));
          parse_after_descend(path);
        } else {
          parse_member(path);
        }
      } else if (c == '[') {
        advance();
        path.add(prog_, parse_bracket());
      } else if (c == '^') {
        if (where == steps_of::value)
          fail(expected_separator);
        uint32_t depth = 0;
        while (!eof() && cur() == '^') {
          ++depth;
          advance();
          skip_space();
        }
        // The character after the carets (and any space) is passed over
        // whatever it is: `$.a^.b` reads as `$.a^b`.
        if (!eof())
          advance();
        int32_t s = new_step(step_kind::parent);
        prog_.steps[s].a = depth;
        prog_.uses_parent = true;
        path.add(prog_, s);
      } else {
        return;
      }
    }
  }

  // After a single dot.
  void parse_member(chain &path) {
    skip_space();
    need_more();
    char c = cur();
    if (c == '*') {
      advance();
      path.add(prog_, new_step(step_kind::wildcard));
    } else if ((c == '\'' || c == '"') && peek() == c) {
      advance(); // an empty quoted name after a dot selects the node
      advance();
    } else if (c == '\'' || c == '"') {
      path.add(prog_, quoted_name_step());
    } else if (c == '[' || c == '.') {
      fail(jsonpath_errc::expected_name);
    } else {
      add_unquoted_name(path);
    }
  }

  // After "..": what follows is applied to every container below.
  void parse_after_descend(chain &path) {
    skip_space();
    if (eof())
      return;
    char c = cur();
    if (c == '*') {
      advance();
      path.add(prog_, new_step(step_kind::wildcard));
    } else if (c == '[') {
      advance();
      path.add(prog_, parse_bracket());
    } else if (c == '\'' || c == '"') {
      path.add(prog_, quoted_name_step());
    } else if (c == '.') {
      fail(jsonpath_errc::expected_name);
    } else {
      // Any other character ends an empty name: `$..^` is `$..['']^`.
      add_unquoted_name(path);
    }
  }

  // A name without quotes, or a function when '(' follows it.
  void add_unquoted_name(chain &path) {
    std::string_view name = read_unquoted();
    if (!eof() && cur() == '(')
      path.add(prog_, function_step(name));
    else
      path.add(prog_, name_step(name));
  }

  // After '['; returns the chain head of what the brackets select. One
  // item stands for itself, several make a union.
  int32_t parse_bracket() {
    nesting_guard guard(*this);
    jsonpath_errc after_error = expected_rbracket;
    int32_t item = parse_bracket_item(after_error);
    if (end_of_item(after_error) == ']')
      return item; // one item stands for itself
    // A union: items of nested unions are collected aside, then appended
    // to the element table as one contiguous run.
    std::vector<int32_t> items{item};
    for (;;) {
      after_error = expected_rbracket;
      items.push_back(union_item(after_error));
      if (end_of_item(after_error) == ']')
        break;
    }
    uint32_t first = static_cast<uint32_t>(prog_.union_elements.size());
    prog_.union_elements.insert(prog_.union_elements.end(), items.begin(),
                                items.end());
    int32_t s = new_step(step_kind::union_of);
    prog_.steps[s].a = first;
    prog_.steps[s].b = static_cast<uint32_t>(items.size());
    return s;
  }

  // An item after a union's comma, and the selectors that may follow it
  // there: `$[*,*.a]` takes the members `a` of every child.
  int32_t union_item(jsonpath_errc &after_error) {
    chain item;
    item.add(prog_, parse_bracket_item(after_error));
    skip_space();
    if (!eof() && (cur() == '.' || cur() == '[' || cur() == '^'))
      parse_steps(item);
    return item.head;
  }

  // Consumes the ',' or ']' after a bracket item and returns it. A filter
  // closed by one parenthesis too many says so.
  char end_of_item(jsonpath_errc error) {
    skip_space();
    need_more();
    char c = cur();
    if (c == ')' && error == expected_separator)
      fail(jsonpath_errc::expected_comma_or_rbracket);
    if (c != ',' && c != ']')
      fail(error);
    advance();
    return c;
  }

  // "(" expression ")", at the "(".
  int32_t parse_parenthesised() {
    advance();
    int32_t e = parse_expression();
    skip_space();
    need_more();
    if (cur() != ')')
      fail(expected_rparen);
    advance();
    return e;
  }

  int32_t parse_bracket_item(jsonpath_errc &after_error) {
    skip_space();
    need_more();
    char c = cur();
    switch (c) {
    case '(': {
      // The parenthesis opens an expression that may go on after it, as
      // a filter's does: `[(@.length)-1]`.
      int32_t e = parse_expression();
      after_error = expected_separator;
      int32_t s = new_step(step_kind::index_expr);
      prog_.steps[s].a = static_cast<uint32_t>(e);
      return s;
    }
    case '?': {
      advance();
      int32_t e = parse_expression();
      after_error = expected_separator;
      int32_t s = new_step(step_kind::filter);
      prog_.steps[s].a = static_cast<uint32_t>(e);
      return s;
    }
    case '*':
      advance();
      return new_step(step_kind::wildcard);
    case '\'':
    case '"':
      return quoted_name_step();
    case '$':
    case '@': {
      advance();
      chain path;
      path.add(prog_, new_step(c == '$' ? step_kind::root : step_kind::current));
      parse_steps(path);
      return path.head;
    }
    default:
      if (c == ':' || c == '-' || is_digit(c))
        return parse_index_or_slice();
      fail(jsonpath_errc::expected_item);
    }
  }

  // A bound: an optional '-' and digits, octal after a leading zero,
  // judged where it ends, as the library does: beyond 64 bits, or an 8 or
  // 9 in an octal bound, is an invalid number; so is a lone '-', unless
  // what follows could continue a number ('.', '+', '-'), which is then a
  // misplaced character. False when there is no bound.
  bool read_bound(int64_t &value) {
    std::size_t from = pos_;
    if (!eof() && cur() == '-')
      advance();
    while (!eof() && is_digit(cur()))
      advance();
    std::string_view text = in_.substr(from, pos_ - from);
    if (text.empty())
      return false;
    if (text == "-") {
      need_more();
      char c = cur();
      fail(c == '.' || c == '+' || c == '-' ? expected_rbracket : invalid_number);
    }
    if (!text_scan::path_index(text, value))
      fail(invalid_number);
    return true;
  }

  // The item is complete once ']' or ',' follows.
  bool at_item_end() {
    skip_space();
    need_more();
    return cur() == ']' || cur() == ',';
  }

  int32_t parse_index_or_slice() {
    int64_t start = 0;
    bool has_start = read_bound(start);
    if (at_item_end()) {
      int32_t s = new_step(step_kind::index);
      prog_.steps[s].start = start;
      return s;
    }
    if (cur() != ':')
      fail(expected_rbracket);
    int32_t s = new_step(step_kind::slice);
    prog_.steps[s].has_start = has_start;
    prog_.steps[s].start = start;
    advance();
    skip_space();
    int64_t stop = 0;
    bool has_stop = read_bound(stop);
    if (!at_item_end()) {
      if (cur() != ':')
        fail(expected_rbracket);
      advance();
      skip_space();
      int64_t stride = 0;
      if (read_bound(stride)) {
        if (stride == 0)
          fail(jsonpath_errc::zero_step);
        prog_.steps[s].stride = stride;
      }
      if (!at_item_end())
        fail(expected_rbracket);
    }
    prog_.steps[s].has_stop = has_stop;
    prog_.steps[s].stop = stop;
    return s;
  }

  // ---- filter expressions ----

  int32_t new_node(op kind, int32_t lhs = none, int32_t rhs = none,
                   uint32_t a = 0) {
    uint32_t depth = 1;
    if (lhs != none)
      depth = std::max(depth, depths_[lhs] + 1);
    if (rhs != none)
      depth = std::max(depth, depths_[rhs] + 1);
    if (depth > max_nesting)
      fail(jsonpath_errc::nesting);
    prog_.nodes.push_back(node{kind, a, lhs, rhs, none});
    depths_.push_back(depth);
    return static_cast<int32_t>(prog_.nodes.size() - 1);
  }

  static int binding(op kind) {
    switch (kind) {
    case op::or_: return 1;
    case op::and_: return 2;
    case op::equal: case op::not_equal: return 3;
    case op::less: case op::less_equal: case op::greater:
    case op::greater_equal: return 4;
    case op::plus: case op::minus: return 5;
    case op::multiply: case op::divide: case op::modulus: return 6;
    case op::regex: return 7;
    default: return 0;
    }
  }

  // The binary operator at the current position, without consuming it;
  // false at a character that ends an operand list. Fails on a character
  // that can neither continue nor end the expression.
  // A two-character operator: `next` must be `second`, else `message`.
  bool operator_pair(char next, char second, op pair, jsonpath_errc message,
                     op &kind, std::size_t &length) {
    if (next != second) {
      advance();
      fail(eof() ? syntax_error : message);
    }
    kind = pair;
    length = 2;
    return true;
  }

  bool peek_operator(op &kind, std::size_t &length) {
    length = 1;
    char c = cur();
    char n = peek();
    switch (c) {
    case '|':
      return operator_pair(n, '|', op::or_, jsonpath_errc::expected_or, kind, length);
    case '&':
      return operator_pair(n, '&', op::and_, jsonpath_errc::expected_and, kind, length);
    case '=': {
      // The second character of `==` and `=~` may come after whitespace:
      // `@ = =1` reads as `@ == 1`.
      std::size_t second = pos_ + 1;
      while (second < in_.size() && is_space(in_[second]))
        ++second;
      char after = second < in_.size() ? in_[second] : '\0';
      if (after == '=' || after == '~') {
        kind = after == '=' ? op::equal : op::regex;
        length = second - pos_ + 1;
        return true;
      }
    }
      // A lone '=' is passed over: `@.a = > 1` reads as `@.a > 1`.
      advance();
      kind = op::select;
      length = 0;
      return true;
    case '!':
      return operator_pair(n, '=', op::not_equal, jsonpath_errc::expected_comparator, kind, length);
    case '<':
    case '>':
      if (n == '=') {
        kind = c == '<' ? op::less_equal : op::greater_equal;
        length = 2;
      } else {
        kind = c == '<' ? op::less : op::greater;
      }
      return true;
    case '+': kind = op::plus; return true;
    case '-': kind = op::minus; return true;
    case '*': kind = op::multiply; return true;
    case '/': kind = op::divide; return true;
    case '%': kind = op::modulus; return true;
    case ')': case ']': case ',':
      return false;
    default:
      fail(expected_separator);
    }
  }

  int32_t parse_expression(int min_binding = 1) {
    nesting_guard guard(*this);
    int32_t lhs = parse_unary();
    for (;;) {
      skip_space();
      if (eof())
        return lhs;
      if (at_selector(lhs)) {
        lhs = selectors_after(lhs);
        continue;
      }
      op kind;
      std::size_t length;
      if (!peek_operator(kind, length))
        return lhs;
      if (kind == op::select) {
        // A lone '=', passed over; a caret cannot follow it.
        skip_space();
        if (!eof() && cur() == '^')
          fail(expected_separator);
        continue;
      }
      if (binding(kind) < min_binding)
        return lhs;
      advance_operator(length);
      if (kind == op::regex) {
        lhs = new_node(op::regex, lhs, none, parse_regex());
        continue;
      }
      int32_t rhs = parse_expression(binding(kind));
      lhs = new_node(kind, lhs, rhs);
    }
  }

  // True at a selector that continues the operand `lhs`. A parent
  // selector needs a node: after a literal or a ')' the caret is out of
  // place.
  bool at_selector(int32_t lhs) {
    char c = cur();
    if (c == '^' && (prog_.nodes[lhs].kind != op::path || after_parenthesis()))
      fail(expected_separator);
    return c == '.' || c == '[' || c == '^';
  }

  // True when the last character before the current one, whitespace
  // aside, closes a parenthesis.
  bool after_parenthesis() const {
    std::size_t i = pos_;
    while (i > 0) {
      char c = in_[--i];
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
        return c == ')';
    }
    return false;
  }

  // Selectors after an operand apply to its value; after a path they
  // continue the path.
  int32_t selectors_after(int32_t operand) {
    std::size_t first_node = prog_.nodes.size();
    chain path;
    bool extends = prog_.nodes[operand].kind == op::path;
    if (extends) {
      path.head = path.tail = static_cast<int32_t>(prog_.nodes[operand].a);
      while (prog_.steps[path.tail].next != none)
        path.tail = prog_.steps[path.tail].next;
    }
    parse_steps(path, extends ? steps_of::path : steps_of::value);
    int32_t n = extends ? operand : new_node(op::select, operand);
    prog_.nodes[n].a = static_cast<uint32_t>(path.head);
    deepen(n, first_node);
    return n;
  }

  // A node that evaluates the nodes from first_node on is deeper than
  // all of them.
  void deepen(int32_t n, std::size_t first_node) {
    for (std::size_t i = first_node; i < prog_.nodes.size(); ++i)
      if (static_cast<int32_t>(i) != n)
        depths_[n] = std::max(depths_[n], depths_[i] + 1);
    if (depths_[n] > max_nesting)
      fail(jsonpath_errc::nesting);
  }

  // After "=~": /pattern/ and flags.
  uint32_t parse_regex() {
    skip_space();
    need_more();
    if (cur() != '/')
      fail(jsonpath_errc::expected_slash);
    advance();
    std::string pattern;
    for (;;) {
      need_more();
      char c = cur();
      if (c == '/')
        break;
      if (c == '\\') {
        advance();
        need_more();
        if (cur() != '/')
          pattern.push_back('\\');
        pattern.push_back(cur());
      } else {
        pattern.push_back(c);
      }
      advance();
    }
    advance();
    bool ignore_case = false;
    while (!eof() && cur() == 'i') {
      ignore_case = true;
      advance();
    }
    prog_.regexes.push_back(std::make_unique<regex>(pattern, ignore_case));
    return static_cast<uint32_t>(prog_.regexes.size() - 1);
  }

  int32_t parse_unary() {
    nesting_guard guard(*this);
    skip_space();
    need_more();
    char c = cur();
    if (c == '!') {
      // The negation takes its operand with the selectors after it, as
      // the library does: `!4[10]` is `!(4[10])`.
      advance();
      int32_t operand = parse_unary();
      for (skip_space(); !eof() && at_selector(operand); skip_space())
        operand = selectors_after(operand);
      return new_node(op::not_, operand);
    }
    if (c == '-' && !is_digit(peek())) {
      advance();
      return new_node(op::negate, parse_unary());
    }
    return parse_primary();
  }

  int32_t literal(json value) {
    prog_.literals.push_back(std::move(value));
    return new_node(op::literal, none, none,
                    static_cast<uint32_t>(prog_.literals.size() - 1));
  }

  // JSON text of a literal, parsed by the JSON reader; its error is
  // reported at the current position.
  json parse_json(std::string_view text) {
    try {
      return tovrik::parse(text, arena::heap());
    } catch (const ser_error &e) {
      fail(e.code());
    }
  }

  int32_t parse_primary() {
    char c = cur();
    if (c == '$' || c == '@') {
      advance();
      chain path;
      path.add(prog_, new_step(c == '$' ? step_kind::root : step_kind::current));
      std::size_t first_node = prog_.nodes.size();
      parse_steps(path);
      int32_t n = new_node(op::path, none, none, static_cast<uint32_t>(path.head));
      deepen(n, first_node);
      return n;
    }
    if (c == '(')
      return parse_parenthesised();
    if (c == '\'' || c == '"') {
      uint32_t offset = read_quoted();
      json text(std::string_view(prog_.strings).substr(offset));
      prog_.strings.resize(offset);
      return literal(std::move(text));
    }
    if (is_digit(c) || c == '-') {
      std::size_t from = pos_;
      advance();
      while (!eof()) {
        char d = cur();
        char before = in_[pos_ - 1];
        // The library's number takes digits, '.', 'e', 'E' and '-' in any
        // order; a '+' it refuses even in an exponent, which the engine
        // takes there (docs/compatibility.md).
        bool exponent_plus = d == '+' && (before == 'e' || before == 'E');
        if (!(is_digit(d) || d == '.' || d == 'e' || d == 'E' || d == '-' || exponent_plus))
          break;
        advance();
      }
      need_more();
      return literal(parse_json(in_.substr(from, pos_ - from)));
    }
    if (c == '[' || c == '{') {
      std::size_t length = json_extent();
      json value = parse_json(in_.substr(pos_, length));
      advance_over(length);
      return literal(std::move(value));
    }
    // A function name or a bare JSON word (true, false, null); the first
    // character is taken whatever it is, so that stray text is reported by
    // the JSON reader.
    std::size_t from = pos_;
    advance();
    read_unquoted();
    std::string_view word = in_.substr(from, pos_ - from);
    // A byte-order mark opens no JSON literal here, though the reader
    // would skip one at the start of a text: the library refuses it.
    if (word.substr(0, 3) == "\xEF\xBB\xBF")
      fail(msg::syntax_error);
    need_more();
    if (cur() == '(')
      return parse_call(word);
    // The library's JSON reader stops after the value: what follows a
    // word literal in the same word is passed over (`truei` is true).
    if (word.substr(0, 4) == "true")
      return literal(json(true));
    if (word.substr(0, 5) == "false")
      return literal(json(false));
    if (word.substr(0, 4) == "null")
      return literal(json());
    return literal(parse_json(word));
  }

  // Length of the JSON array or object text starting here: up to its
  // matching bracket, strings skipped; the rest of the input if unmatched.
  std::size_t json_extent() const {
    int depth = 0;
    std::size_t i = pos_;
    while (i < in_.size()) {
      char c = in_[i++];
      if (c == '"') {
        while (i < in_.size() && in_[i] != '"')
          i += in_[i] == '\\' ? 2 : 1;
        ++i;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (--depth == 0)
          return i - pos_;
      }
    }
    return in_.size() - pos_;
  }

  // At the '(' after a function name.
  int32_t parse_call(std::string_view name) {
    const function_info *f = find_function(name);
    if (!f)
      fail(jsonpath_errc::unknown_function);
    advance();
    int32_t first = none, last = none;
    uint32_t count = 0;
    skip_space();
    need_more();
    if (cur() != ')') {
      for (;;) {
        int32_t arg = parse_expression();
        ++count;
        if (first == none)
          first = arg;
        else
          prog_.nodes[last].next_arg = arg;
        last = arg;
        skip_space();
        need_more();
        if (cur() == ',') {
          advance();
          continue;
        }
        if (cur() == ')')
          break;
        fail(jsonpath_errc::expected_comma_or_rparen);
      }
    }
    if (count != f->arity)
      fail(jsonpath_errc::argument_count);
    advance();
    int32_t n = new_node(op::call, first, none, static_cast<uint32_t>(f->id));
    for (int32_t a = first; a != none; a = prog_.nodes[a].next_arg)
      depths_[n] = std::max(depths_[n], depths_[a] + 1);
    return n;
  }

  std::string_view in_;
  program &prog_;
  std::vector<uint32_t> depths_; // evaluation depth of each node
  std::size_t pos_ = 0;
  std::size_t line_ = 1, column_ = 1;
  int nesting_ = 0;
};

} // namespace
} // namespace detail

expression make_expression(std::string_view text) {
  auto prog = std::make_unique<detail::program>();
  detail::parser(text, *prog).parse();
  return detail::access::make(std::move(prog));
}

expression::expression() = default;
expression::expression(expression &&) noexcept = default;
expression &expression::operator=(expression &&) noexcept = default;
expression::~expression() = default;

} // namespace tovrik::jsonpath
