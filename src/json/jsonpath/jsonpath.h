// JSONPath: compiling an expression once and running it over documents.
//
// The dialect is Goessner's JSONPath with the extensions users rely on:
// filters with arithmetic, comparisons, regular expressions and functions,
// unions of any bracket items, the parent selector ^ and top-level function
// calls. Compile errors are jsonpath_error, "<message> at line L and
// column C"; a literal in a filter that is not valid JSON reports the
// reader's message at the place where the literal ended.
#pragma once

#include <memory>
#include <string_view>

#include "json/errors.h"
#include "json/value.h"

namespace tovrik::jsonpath {

namespace detail {
struct program;
struct evaluation_state;
struct access;
} // namespace detail

// A compiled expression. Compiling allocates a handful of blocks (the
// node tables and a shared string pool), never one per token. Its program
// is private to the compiler and the evaluator (detail/program.h).
class expression {
public:
  expression();
  expression(expression &&) noexcept;
  expression &operator=(expression &&) noexcept;
  ~expression();

private:
  friend struct detail::access;
  std::unique_ptr<detail::program> program_;
};

expression make_expression(std::string_view text);

// Every value the expression reaches, copied into `memory`, in evaluation
// order, duplicates kept. Empty array when nothing is selected.
json evaluate(const expression &expr, const json &document,
              arena &memory);

// The working memory of evaluations, kept by a caller that runs queries
// period after period (a control-rate opcode), so that a run takes no heap
// block for it once its lists have grown to the queries' size.
class workspace {
public:
  workspace();
  ~workspace();
  workspace(const workspace &) = delete;
  workspace &operator=(const workspace &) = delete;

private:
  friend struct detail::access;
  std::unique_ptr<detail::evaluation_state> state_;
};

// evaluate, with the working memory of `space`.
json evaluate(const expression &expr, const json &document, arena &memory,
              workspace &space);

// Assigns new_value to every node the expression selects, each node once,
// deepest and last paths first so that no assignment invalidates a node
// still to be assigned. Values computed by the expression (a length, a
// function result) are not nodes of the document and are left alone.
void replace(const expression &expr, json &document, const json &new_value);

// replace, with the working memory of `space`, taking new_value for the
// last node it assigns (the others get copies).
void replace(const expression &expr, json &document, json new_value,
             workspace &space);

inline json json_query(const json &document, std::string_view path) {
  return evaluate(make_expression(path), document, arena::heap());
}
inline void json_replace(json &document, std::string_view path,
                         const json &new_value) {
  replace(make_expression(path), document, new_value);
}

} // namespace tovrik::jsonpath
