// Paths of names and positions followed without the evaluator: the same
// selection as the evaluator's for every such path, on documents that keep
// and change their keys' places, and the evaluator's own for every other;
// and which results are the same as a new copy would be.
#include <gtest/gtest.h>

#include <string>

#include "json/jsonpath/jsonpath.h"
#include "json/jsonpath/simple_path.h"
#include "json/reader.h"
#include "json/writer.h"

using namespace tovrik;

namespace {

// Documents a kept path reads one after another: keys move, kinds change.
const char *const documents[] = {
    R"({"a": {"b": [0, 1, 2, 3.5, 4]}, "c": "x", "2": "two", "length": 7})",
    R"({"0": 1, "a": {"a": 0, "b": [9, 8], "c": 1}, "b": null})",
    R"({"a": {"b": {"3": "member three", "b": 1}}})",
    R"([{"a": 1}, [10, 20, 30], "s", {"a": {"b": [5, 6, 7, 8]}}])",
    R"({"a": [[1, 2], {"x": -0.0}], "c": {"d": {"e": "a text longer than a short one"}}})",
    R"("text")",
    "[]",
};

// The flag says whether simple_path should accept the path; where it is false, only the refusal is
// checked.
struct Shape {
  const char *path;
  bool simple;
};

// Names and single positions are accepted, even when they select nothing in some documents.
// Wildcards, descent, slices, unions, filters, computed positions, parents and functions are
// refused. So is "length" as a last name, although the first document has a member of that name.
const Shape shapes[] = {
    {"$", true},
    {"$.a.b[3]", true},
    {"$['a']['b'][0]", true},
    {"$[\"a\"].b", true},
    {"$.a.b.3", true},
    {"$.a.b['-1']", true},
    {"$.a.b[-2]", true},
    {"$.a.b[99]", true},
    {"$.2", true},
    {"$[1][2]", true},
    {"$[3].a.b[1]", true},
    {"$.a[1].x", true},
    {"$.c.d.e", true},
    {"$.missing.b", true},
    {"$.a.b.010", true},
    {"@.a", true},
    {"$.a.@.b", true},
    {"$.length", false},
    {"$.a.b.length", false},
    {"$.a.*", false},
    {"$..b", false},
    {"$.a.b[0:2]", false},
    {"$.a.b[0,1]", false},
    {"$.a.b[?(@ > 1)]", false},
    {"$.a.b[(@.length-1)]", false},
    {"$.a.b[0].^", false},
    {"length($.a.b)", false},
};

// The reference answer, as compact text, against which the direct lookup is compared.
std::string evaluated(const jsonpath::expression &e, const json &doc) {
  return to_compact(jsonpath::evaluate(e, doc, arena::heap()));
}

} // namespace

TEST(SimplePath, SelectsWhatTheEvaluatorSelects) {
  for (const Shape &shape : shapes) {
    const jsonpath::expression e = jsonpath::make_expression(shape.path);
    // One object serves all the documents of a path, so places found in one are carried into the
    // next, where the key may have moved or its value changed kind.
    jsonpath::simple_path steps;
    // Stops on a wrong answer, because the lookups below make sense only for a path that was
    // taken.
    ASSERT_EQ(steps.take(e), shape.simple) << shape.path;
    if (!shape.simple)
      continue;
    json::copy_work work;
    // Twice through the documents: the second pass starts from the member
    // places the first one found.
    for (int pass = 0; pass < 2; ++pass)
      for (const char *text : documents) {
        // Each round parses a new document and destroys it at the end, so the steps must not hold
        // on to nodes between rounds. For "$.a.b[3]" the first document selects 3.5, while "b" in
        // the second has only two elements.
        const json doc = parse(text, arena::heap());
        const std::string expected = evaluated(e, doc);
        // The second lookup runs on a document the steps have just been through, with the places
        // still fitting.
        for (int again = 0; again < 2; ++again)
          EXPECT_EQ(to_compact(jsonpath::selection_of(steps.find(doc), arena::heap(), work)),
                    expected)
              << shape.path << " on " << text;
      }
  }
}

TEST(SimplePath, SameValueIsTheSameValueAndBits) {
  struct Pair {
    const char *a, *b;
    bool same;
  };
  // Kind and bits both count: 1 and 1.0 differ, and so do 0.0 and -0.0, which compare equal as
  // doubles. A number too large for 64 bits differs from a string of the same digits. The order in
  // which an object's members are written makes no difference.
  const Pair pairs[] = {
      {"1", "1", true},
      {"1", "1.0", false},
      {"0.0", "-0.0", false},
      {"4.9e-324", "4.9e-324", true},
      {"18446744073709551615", "18446744073709551615", true},
      {"-1", "18446744073709551615", false},
      {"true", "true", true},
      {"true", "false", false},
      {"null", "null", true},
      {"null", "false", false},
      {"\"x\"", "\"x\"", true},
      {"\"x\"", "\"y\"", false},
      {"\"a text longer than a short one\"", "\"a text longer than a short one\"", true},
      {"\"a text longer than a short one\"", "\"a text longer than a short 1ne\"", false},
      {"123456789012345678901234567890", "123456789012345678901234567890", true},
      {"123456789012345678901234567890", "\"123456789012345678901234567890\"", false},
      {"[]", "[]", true},
      {"{}", "{}", true},
      {"[]", "{}", false},
      {"[1, [2, \"x\"]]", "[1, [2, \"x\"]]", true},
      {"[1, [2, \"x\"]]", "[1, [2.0, \"x\"]]", false},
      {"[1, 2]", "[1, 2, 3]", false},
      {"[[]]", "[{}]", false},
      {R"({"a": {"b": [0.5, null]}, "c": true})", R"({"c": true, "a": {"b": [0.5, null]}})", true},
      {R"({"a": {"b": [0.5, null]}})", R"({"a": {"b": [0.5, false]}})", false},
      {R"({"a": 1})", R"({"b": 1})", false},
      {R"({"a long key past eight bytes": 1})", R"({"a long key past eight bytez": 1})", false},
  };
  // Shared by all the pairs, so whatever one comparison leaves behind, even one that found a
  // difference, must not affect the next.
  jsonpath::compare_work work;
  for (const Pair &p : pairs) {
    const json a = parse(p.a, arena::heap());
    const json b = parse(p.b, arena::heap());
    // Declared before the copy, so it is destroyed after the value that uses its memory. The copy
    // in its own arena also shows that the comparison goes by content and not by where the values
    // are stored.
    arena memory;
    const json copy = json::copy_into(a, memory);
    EXPECT_EQ(jsonpath::same_value(copy, b, work), p.same) << p.a << " and " << p.b;
  }
}
