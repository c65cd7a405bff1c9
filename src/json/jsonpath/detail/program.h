// The compiled form of a JSONPath expression: flat tables of steps and
// expression nodes linked by index, names in one string pool, literals and
// regular expressions in their own tables. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/jsonpath/detail/regex.h"
#include "json/jsonpath/jsonpath.h"
#include "json/value.h"

namespace tovrik::jsonpath::detail {

constexpr int32_t none = -1;

enum class step_kind : uint8_t {
  root,       // the document root
  current,    // the node itself
  name,       // member by name; on arrays a decimal index or "length"
  index,      // array element, negative from the end
  wildcard,   // every element or member value
  slice,      // Python slice of an array
  descend,    // the node and every container below it, depth first
  union_of,   // the results of several paths, in order
  filter,     // elements or member values for which an expression is true
  index_expr, // element or member named by an expression's value
  parent,     // the ancestor `depth` levels up
  function,   // a function's value, with the node as @
};

// A step of a path; paths are chains of steps linked by `next`.
struct step {
  step_kind kind;
  bool has_start, has_stop;
  int32_t next = none;
  // name: offset and length in the string pool; union_of: first element
  // (a chain head in `union_elements`) and count; filter, index_expr,
  // function: the expression node; parent: the depth.
  uint32_t a = 0, b = 0;
  int64_t start = 0, stop = 0, stride = 1; // index uses start
};

enum class op : uint8_t {
  literal, // literals[a]
  path,    // chain head a
  call,    // function a, arguments linked from lhs through `next_arg`
  negate, not_,
  regex, // lhs =~ regexes[a]
  multiply, divide, modulus, plus, minus,
  less, less_equal, greater, greater_equal,
  equal, not_equal,
  and_, or_,
  select, // lhs, then the steps of chain a applied to its value
};

enum class function_id : uint8_t {
  abs, avg, ceil, contains, ends_with, floor, keys, length, max, min, prod,
  starts_with, sum, to_number, tokenize,
};

struct node {
  op kind;
  uint32_t a = 0;
  int32_t lhs = none, rhs = none;
  int32_t next_arg = none;
};

struct program {
  std::string strings;
  std::vector<step> steps;
  std::vector<int32_t> union_elements; // chain heads, each union contiguous
  std::vector<node> nodes;
  std::vector<json> literals;
  std::vector<std::unique_ptr<regex>> regexes;
  int32_t top = none;  // chain of the whole expression
  bool uses_parent = false;

  std::string_view name(const step &s) const {
    return std::string_view(strings).substr(s.a, s.b);
  }
};

// What the compiler and the evaluator reach inside the public types.
struct access {
  static const program &of(const expression &e) { return *e.program_; }
  static evaluation_state &of(workspace &w) { return *w.state_; }
  static expression make(std::unique_ptr<program> p) {
    expression e;
    e.program_ = std::move(p);
    return e;
  }
};

} // namespace tovrik::jsonpath::detail
