// A JSONPath expression of member names and array positions only
// ($.a.b[3], $['a'][0], $.list.2): it selects at most one node, which is
// found here without the evaluator, by the evaluator's rules, each member
// first looked for where it was found last time (as jsonpointer's
// kept_pointer does), so that a control-rate query of a document that did
// not change is walked without a key search.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "json/jsonpath/jsonpath.h"
#include "json/value.h"

namespace tovrik::jsonpath {

class simple_path {
public:
  // Keeps the steps of `expr` and returns true when it is such a path;
  // otherwise keeps nothing and returns false. A name the evaluator may
  // compute from ("length") makes the path not simple.
  bool take(const expression &expr);
  // The node the path selects in `document`, or nullptr when it selects
  // nothing. Used by one thread at a time.
  const json *find(const json &document);

private:
  struct step {
    enum kind_type : uint8_t { root, name, index } kind;
    bool names_index;      // name: it also reads as an array position
    uint32_t offset, size; // name: its bytes in keys_
    uint64_t prefix;       // name: key_prefix of its bytes
    int64_t position;      // index, or a name that names_index
    uint32_t found_at;     // name: the member place it was found last
  };
  const json *member(const json &object, step &s) const;
  std::string keys_;
  std::vector<step> steps_;
};

// What evaluate gives for a query that selected `node` alone (nullptr:
// nothing): an array of its copy, made in `memory` with the caller's work
// list.
json selection_of(const json *node, arena &memory, json::copy_work &work);

// The pairs of values same_value has still to compare. A caller that
// compares period after period keeps one, so that it takes no heap block.
using compare_work = std::vector<std::pair<const json *, const json *>>;

// True when `a` and `b` are the same value, kinds, tags, bits and member
// order alike, so that a copy of one is a copy of the other.
bool same_value(const json &a, const json &b, compare_work &work);

} // namespace tovrik::jsonpath
