/*
 * Computes filter operators and named functions on json values, keeping no state between calls.
 * find_function turns a name into an id, and call_function dispatches on that id. Arithmetic tries
 * signed integers, then unsigned, then double; ordering compares two integers exactly and uses
 * double only for mixed operands. A null result is an ordinary value to the evaluator, while
 * nullopt from call_function sets its failure flag.
 */
#include "json/jsonpath/detail/functions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/c_number.h"
#include "json/jsonpath/detail/regex.h"
#include "json/detail/text_scan.h"

namespace tovrik::jsonpath::detail {

namespace {

// The last column must agree with call_function, which reads args[1] for the two-argument entries
// without checking that it is there. count shares the id of length, so the two names behave alike.
const function_info functions[] = {
    {"abs", function_id::abs, 1},
    {"avg", function_id::avg, 1},
    {"ceil", function_id::ceil, 1},
    {"contains", function_id::contains, 2},
    {"count", function_id::length, 1},
    {"ends_with", function_id::ends_with, 2},
    {"floor", function_id::floor, 1},
    {"keys", function_id::keys, 1},
    {"length", function_id::length, 1},
    {"max", function_id::max, 1},
    {"min", function_id::min, 1},
    {"prod", function_id::prod, 1},
    {"starts_with", function_id::starts_with, 2},
    {"sum", function_id::sum, 1},
    {"to_number", function_id::to_number, 1},
    {"tokenize", function_id::tokenize, 2},
};

// Integers take part in integer arithmetic as signed when they fit, as
// unsigned when they are not negative.
bool fits_int64(const json &v) {
  return v.is_int64() || (v.is_uint64() && v.uint64_value() <= uint64_t(INT64_MAX));
}
bool fits_uint64(const json &v) {
  return v.is_uint64() || (v.is_int64() && v.int64_value() >= 0);
}
// Call only after fits_int64 has accepted the value; a larger unsigned one would turn negative.
int64_t to_int64(const json &v) {
  return v.is_int64() ? v.int64_value() : static_cast<int64_t>(v.uint64_value());
}
uint64_t to_uint64(const json &v) {
  return v.is_uint64() ? v.uint64_value() : static_cast<uint64_t>(v.int64_value());
}

// Integers are not compared as doubles, since 9007199254740993 and 9007199254740992 would round to
// the same number. Signs are settled first: cast to unsigned, -1 would equal UINT64_MAX instead of
// being below it.
bool numbers_less(const json &a, const json &b) {
  if (a.is_integer() && b.is_integer()) {
    if (a.is_int64() && a.int64_value() < 0)
      return !(b.is_int64() && b.int64_value() < 0) || a.int64_value() < b.int64_value();
    if (b.is_int64() && b.int64_value() < 0)
      return false;
    return to_uint64(a) < to_uint64(b);
  }
  return a.number_value() < b.number_value();
}

// Both operands must be numbers or both strings, which extreme and ordered check first. Strings
// compare byte by byte, which for valid UTF-8 is code point order.
bool less(const json &a, const json &b) {
  if (a.is_number() && b.is_number())
    return numbers_less(a, b);
  return a.string_view() < b.string_view();
}

json text_to_number(std::string_view text) {
  bool negative = false;
  uint64_t magnitude = 0;
  // Subtracting in unsigned arithmetic lets a magnitude of 2^63 become INT64_MIN without signed
  // overflow.
  if (text_scan::path_integer(text, negative, magnitude))
    return negative ? json(static_cast<int64_t>(0 - magnitude)) : json(magnitude);
  // A string_view need not end in a zero byte, so strtod_c gets a terminated copy. It must consume
  // the whole copy: 1.5x stops at the x and gives null.
  std::string copy(text);
  char *end = nullptr;
  double d = strtod_c(copy.c_str(), &end);
  if (copy.empty() || end != copy.c_str() + copy.size())
    return json();
  return json(d);
}

// max and min: null for an empty array; the elements must be all numbers
// or all strings.
std::optional<json> extreme(const json &array, bool want_max) {
  if (!array.is_array())
    return std::nullopt;
  if (array.empty())
    return json();
  const json *best = array.array_begin();
  bool numbers = best->is_number();
  if (!numbers && !best->is_string())
    return std::nullopt;
  for (const json *it = best + 1; it != array.array_end(); ++it) {
    // The first element fixes the kind for the rest. After a string, a null passes the first test
    // but fails the second, because it is neither a number nor a string.
    if (it->is_number() != numbers || it->is_string() == numbers)
      return std::nullopt;
    // The comparison is strict, so among equal elements the first one is kept.
    if (want_max ? less(*best, *it) : less(*it, *best))
      best = it;
  }
  return json::copy_into(*best, arena::heap());
}

json tokenize(const json &text, const json &pattern) {
  if (!text.is_string() || !pattern.is_string())
    return json();
  // An invalid pattern throws from here instead of giving a null or failed result.
  regex re(pattern.string_view(), false);
  std::string_view s = text.string_view();
  json pieces = json::make_array(0, arena::heap());
  std::size_t last = 0, from = 0, begin = 0, end = 0;
  while (from <= s.size() && re.find(s, from, begin, end)) {
    // Only the search position moves on, so the skipped byte stays in the current piece. Splitting
    // a,b by ,* finds an empty match at 0, then the comma at 1 to 2, which yields a; empty matches
    // at 2 and 3 push from past the end, and b is added after the loop.
    if (begin == end) { // an empty match separates nothing
      from = end + 1;
      continue;
    }
    pieces.push_back(json(s.substr(last, begin - last)));
    last = from = end;
  }
  // A separator at the very end leaves no empty piece behind, but one at the start does: ,a gives
  // an empty string and a.
  if (last < s.size())
    pieces.push_back(json(s.substr(last)));
  return pieces;
}

} // namespace

const function_info *find_function(std::string_view name) {
  for (const auto &f : functions)
    if (name == f.name)
      return &f;
  return nullptr;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so C3 A9 counts as one. The
// text is not validated.
std::size_t count_code_points(std::string_view text) noexcept {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
      ++n;
  return n;
}

bool is_true(const json &v) noexcept {
  switch (v.kind()) {
  case json_kind::null_value:
    return false;
  case json_kind::bool_value:
    return v.bool_value();
  case json_kind::short_string:
  case json_kind::long_string:
    return !v.string_view().empty();
  case json_kind::array_value:
  case json_kind::object_value:
    return !v.empty();
  // Numbers land here, zero included, so [?(@.n)] keeps an element whose n is 0.
  default:
    return true;
  }
}

json negate(const json &v) {
  if (fits_int64(v))
    return json(static_cast<int64_t>(0 - static_cast<uint64_t>(to_int64(v))));
  if (v.is_double())
    return json(-v.double_value());
  return json();
}

json arithmetic(op kind, const json &a, const json &b) {
  if (!a.is_number() || !b.is_number())
    return json();
  if (fits_int64(a) && fits_int64(b)) {
    int64_t x = to_int64(a), y = to_int64(b);
    // Signed overflow is undefined in C++, so the sums and products are taken unsigned and cast
    // back: INT64_MAX + 1 becomes INT64_MIN.
    uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    switch (kind) {
    case op::plus: return json(static_cast<int64_t>(ux + uy));
    case op::minus: return json(static_cast<int64_t>(ux - uy));
    case op::multiply: return json(static_cast<int64_t>(ux * uy));
    default:
      if (y == 0 || (x == INT64_MIN && y == -1))
        return json();
      return json(kind == op::divide ? x / y : x % y);
    }
  }
  // Reached when at least one integer is above INT64_MAX and neither is negative. Such a value
  // paired with a negative one, as in 2^63 + -1, falls through to double.
  if (fits_uint64(a) && fits_uint64(b)) {
    uint64_t x = to_uint64(a), y = to_uint64(b);
    switch (kind) {
    case op::plus: return json(x + y);
    case op::minus: return json(x - y);
    case op::multiply: return json(x * y);
    default:
      if (y == 0)
        return json();
      return json(kind == op::divide ? x / y : x % y);
    }
  }
  double x = a.number_value(), y = b.number_value();
  switch (kind) {
  case op::plus: return json(x + y);
  case op::minus: return json(x - y);
  case op::multiply: return json(x * y);
  case op::divide: return json(x / y);
  // fmod takes the sign of the dividend, as integer % does: -7.5 and 2 give -1.5.
  default: return json(std::fmod(x, y));
  }
}

bool comparable(const json &a, const json &b) {
  return (a.is_number() && b.is_number()) || (a.is_string() && b.is_string());
}

bool ordered(op kind, const json &a, const json &b) {
  if (!comparable(a, b))
    return false;
  switch (kind) {
  case op::less: return less(a, b);
  // Written as less or equal rather than as not less(b, a), which would be true whenever an
  // operand is NaN.
  case op::less_equal: return less(a, b) || a == b;
  case op::greater: return less(b, a);
  default: return less(b, a) || a == b;
  }
}

// args[0] must point to a value. Results are computed or copied to the heap, so they do not depend
// on the arguments staying alive.
std::optional<json> call_function(function_id id, const json *const *args) {
  const json &x = *args[0];
  switch (id) {
  case function_id::abs:
    if (x.is_int64() && x.int64_value() < 0)
      return negate(x);
    if (x.is_double())
      return json(std::fabs(x.double_value()));
    if (x.is_number())
      return json::copy_into(x, arena::heap());
    return std::nullopt;
  case function_id::ceil:
  case function_id::floor:
    // Integers also come back as doubles.
    if (x.is_integer())
      return json(x.number_value());
    if (x.is_double())
      return json(id == function_id::ceil ? std::ceil(x.double_value())
                                          : std::floor(x.double_value()));
    return std::nullopt;
  case function_id::sum:
  case function_id::avg:
  case function_id::prod: {
    // An empty array has three outcomes: prod fails here, avg gives null after the loop, and sum
    // gives 0.0. Totals are kept in double even when all elements are integers.
    if (!x.is_array() || (id == function_id::prod && x.empty()))
      return std::nullopt;
    double total = id == function_id::prod ? 1.0 : 0.0;
    for (const json *it = x.array_begin(); it != x.array_end(); ++it) {
      if (!it->is_number())
        return std::nullopt;
      if (id == function_id::prod)
        total *= it->number_value();
      else
        total += it->number_value();
    }
    if (id != function_id::sum && x.empty())
      return json();
    if (id == function_id::avg)
      total /= static_cast<double>(x.size());
    return json(total);
  }
  case function_id::max:
  case function_id::min:
    return extreme(x, id == function_id::max);
  case function_id::length:
    if (x.is_array() || x.is_object())
      return json(static_cast<uint64_t>(x.size()));
    if (x.is_string())
      return json(static_cast<uint64_t>(count_code_points(x.string_view())));
    return std::nullopt;
  case function_id::keys: {
    if (!x.is_object())
      return std::nullopt;
    json keys = json::make_array(x.size(), arena::heap());
    for (const json_member *m = x.object_begin(); m != x.object_end(); ++m)
      keys.push_back(json::copy_into(m->key_value, arena::heap()));
    return keys;
  }
  case function_id::contains: {
    const json &y = *args[1];
    if (x.is_array()) {
      for (const json *it = x.array_begin(); it != x.array_end(); ++it)
        if (*it == y)
          return json(true);
      return json(false);
    }
    if (x.is_string() && y.is_string())
      return json(x.string_view().find(y.string_view()) != std::string_view::npos);
    return std::nullopt;
  }
  case function_id::starts_with:
  case function_id::ends_with: {
    const json &y = *args[1];
    if (!x.is_string() || !y.is_string())
      return std::nullopt;
    std::string_view s = x.string_view(), t = y.string_view();
    // Without this test the subtraction for ends_with would wrap around and compare would throw
    // std::out_of_range.
    if (t.size() > s.size())
      return json(false);
    return json(id == function_id::starts_with
                    ? s.compare(0, t.size(), t) == 0
                    : s.compare(s.size() - t.size(), t.size(), t) == 0);
  }
  case function_id::to_number:
    if (x.is_number())
      return json::copy_into(x, arena::heap());
    if (x.is_string())
      return text_to_number(x.string_view());
    return std::nullopt;
  case function_id::tokenize:
    // Checking the kinds here makes a wrong one a failed call; tokenize itself would return null,
    // which counts as a value.
    if (!x.is_string() || !args[1]->is_string())
      return std::nullopt;
    return tokenize(x, *args[1]);
  }
  return std::nullopt;
}

} // namespace tovrik::jsonpath::detail
