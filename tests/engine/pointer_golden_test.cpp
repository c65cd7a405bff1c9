// Every row of tests/data/golden/pointer.jsonl and pointer-generated.jsonl:
// get, has, add, replace and remove on a document, with the result (compact
// text) or error expected.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "json/pointer.h"
#include "json/reader.h"
#include "json/writer.h"
#include "support/golden_kept_differences.h"
#include "support/test_data.h"

using tovrik::json;
namespace jsonpointer = tovrik::jsonpointer;

namespace {

// A missing member reads as an empty string, the same as a member that holds one, so callers need
// no check of their own.
std::string field(const json &row, const char *name) {
  const json *v = row.find(name);
  return v ? std::string(v->string_view()) : std::string();
}

// The row's outcome in the golden file's own terms: "result: ..." or
// "error: ...".
std::string expected_outcome(const json &row) {
  // An "error" member decides the outcome before "result" is looked at.
  if (const json *error = row.find("error"))
    return "error: " + std::string(error->string_view());
  // A row without "error" must have a "result", because the lookup is dereferenced unchecked.
  const json &result = *row.find("result");
  // Rows for "has" keep a JSON true or false; other results are strings that already hold the
  // compact text.
  if (result.is_bool())
    return std::string("result: ") + (result.bool_value() ? "true" : "false");
  return "result: " + std::string(result.string_view());
}

// Parses the row's document afresh on each call, so run_rows can ask twice about one row, with two
// spellings of the pointer, and the second call sees no change made by the first.
std::string actual_outcome(const json &row, const std::string &pointer) {
  std::string op = field(row, "op");
  json doc = tovrik::parse(field(row, "doc"), tovrik::arena::heap());
  try {
    if (op == "get")
      return "result: " + tovrik::to_compact(jsonpointer::get(doc, pointer));
    if (op == "has")
      return std::string("result: ") +
             (jsonpointer::contains(doc, pointer) ? "true" : "false");
    json before = json::copy_into(doc, tovrik::arena::heap());
    // The inner handler checks that a failed change left no trace, then rethrows to the outer one,
    // which turns the message into an outcome.
    try {
      if (op == "add")
        jsonpointer::add(doc, pointer, tovrik::parse(field(row, "value"), tovrik::arena::heap()), true);
      else if (op == "replace")
        jsonpointer::replace(doc, pointer, tovrik::parse(field(row, "value"), tovrik::arena::heap()), true);
      else if (op == "remove")
        jsonpointer::remove(doc, pointer);
      else
        return "unknown op " + op;
    } catch (const tovrik::jsonpointer_error &) {
      // This text begins with neither "result: " nor "error: ", so it can match no expected
      // outcome and the row fails.
      if (doc != before)
        return "document changed by a failed " + op;
      throw;
    }
    return "result: " + tovrik::to_compact(doc);
  } catch (const tovrik::jsonpointer_error &e) {
    return std::string("error: ") + e.what();
  }
}

void run_rows(const std::string &file) {
  std::istringstream lines(
      tovrik::test::read_file(tovrik::test::data_path("golden/" + file)));
  std::string line;
  int rows = 0, passed = 0, kept = 0;
  std::map<std::string, std::pair<int, int>> classes; // passed, seen
  while (std::getline(lines, line)) {
    if (line.empty())
      continue;
    ++rows;
    json row = tovrik::parse(line, tovrik::arena::heap());
    std::string pointer = field(row, "pointer");
    std::string expected = expected_outcome(row), actual = actual_outcome(row, pointer);
    // A documented difference: the engine answers as for the pointer
    // written in the plain form.
    const char *rule = tovrik::test::kept_pointer_difference(pointer);
    // A rule alone excuses nothing: the outcome must also equal the one for the plain pointer.
    // Such rows count as kept, not as passed, and stay out of the class totals. A row that has a
    // rule but matches anyway is counted as usual.
    if (actual != expected && rule) {
      EXPECT_EQ(actual, actual_outcome(row, tovrik::test::plain_pointer(pointer)))
          << line << " (" << rule << ")";
      ++kept;
      continue;
    }
    EXPECT_EQ(actual, expected) << line;
    passed += actual == expected;
    if (row.find("class")) {
      // The first row of a class creates its pair as {0, 0}.
      std::pair<int, int> &c = classes[field(row, "class")];
      c.first += actual == expected;
      ++c.second;
    }
  }
  // Without this, a file with no rows would pass having checked nothing.
  EXPECT_GT(rows, 0);
  std::cout << "[golden] " << file << ": " << passed << " of " << rows
            << " rows pass, " << kept << " differ as documented\n";
  for (const auto &[name, c] : classes)
    std::cout << "[golden] " << file << " class " << name << ": " << c.first << " of "
              << c.second << " rows pass\n";
}

} // namespace

TEST(PointerGolden, EveryRow) { run_rows("pointer.jsonl"); }

TEST(PointerGolden, EveryGeneratedRow) { run_rows("pointer-generated.jsonl"); }

TEST(PointerGolden, EveryFuzzedRow) { run_rows("pointer-fuzzed.jsonl"); }
