// What filter operators and functions do with values. Wrong kinds of
// operands give null or false for operators, never an error; a function
// given a wrong kind fails, and the caller drops what depended on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "json/jsonpath/detail/program.h"
#include "json/value.h"

namespace tovrik::jsonpath::detail {

struct function_info {
  const char *name;
  function_id id;
  uint32_t arity;
};
// nullptr for a name that is not a function.
const function_info *find_function(std::string_view name);

// false, null, "", [] and {} are false; everything else is true.
bool is_true(const json &value) noexcept;

// Unary minus; null unless a number.
json negate(const json &value);
// * / % + - on two numbers; integers stay integers and wrap around;
// division by zero and the overflowing INT64_MIN / -1 give null.
json arithmetic(op kind, const json &a, const json &b);
// Whether < <= > >= apply: two numbers or two strings.
bool comparable(const json &a, const json &b);
// < <= > >= between two numbers or two strings; false otherwise.
bool ordered(op kind, const json &a, const json &b);

// A function's value; nothing when an argument is of a kind the function
// does not take (the caller decides what a failed call means).
std::optional<json> call_function(function_id id, const json *const *args);

// Number of code points in UTF-8 text.
std::size_t count_code_points(std::string_view text) noexcept;

} // namespace tovrik::jsonpath::detail
