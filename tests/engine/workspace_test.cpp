// Parsing and querying again and again with kept working memory (what the
// control-rate opcodes do): the same values as without it, and, once warm,
// no heap block taken.
#include <gtest/gtest.h>

#include "json/document.h"
#include "json/jsonpath/jsonpath.h"
#include "json/reader.h"
#include "json/writer.h"
#include "support/allocation_counter.h"

using namespace tovrik;
using tovrik::test::AllocationCounter;

namespace {

const char *const texts[] = {
    R"({"b": [1, 2, {"c": "x"}], "a": null})",
    "[[[[]]], {}, \"\\u00e9\\n\", 1e400, 12345678901234567890123]",
    R"({"k": 1, "k": 2, "j": [true, false]})",
};

} // namespace

TEST(Workspace, ParseGivesWhatParseGives) {
  parse_workspace workspace;
  document doc;
  for (int round = 0; round < 2; ++round)
    for (const char *text : texts) {
      doc.assign(json());
      doc.assign(parse(text, doc.memory(), workspace));
      EXPECT_EQ(to_compact(doc.root()), to_compact(parse(text, arena::heap()))) << text;
    }
}

// A text that fails part-way leaves nothing behind for the next one, even
// when the memory it was parsed into is gone.
TEST(Workspace, ParseAfterAFailure) {
  parse_workspace workspace;
  {
    document gone;
    EXPECT_THROW(parse(R"({"a": [1, {"b": "x", "c": [2, )", gone.memory(), workspace),
                 ser_error);
  }
  document doc;
  doc.assign(parse(texts[0], doc.memory(), workspace));
  EXPECT_EQ(to_compact(doc.root()), R"({"a":null,"b":[1,2,{"c":"x"}]})");
}

TEST(Workspace, QueryGivesWhatQueryGives) {
  const json source = parse(R"({"a": [1, {"b": 2}, [3, {"b": 4}]], "c": {"b": 5}})", arena::heap());
  jsonpath::workspace space;
  for (const char *path : {"$..b", "$.a[*]", "$.a[?(@.b > 1)]", "$['a','c']..b",
                           "$.a[0:2]", "$..*", "$.a.length", "$..b^"}) {
    const auto expr = jsonpath::make_expression(path);
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(to_compact(jsonpath::evaluate(expr, source, arena::heap(), space)),
                to_compact(jsonpath::evaluate(expr, source, arena::heap())))
          << path;
  }
}

TEST(Workspace, WarmRunsTakeNoHeapBlock) {
  if (!AllocationCounter::available())
    GTEST_SKIP() << "allocation counting is unavailable in this build";
  parse_workspace workspace;
  document doc;
  const json source = parse(texts[0], arena::heap());
  // Results that hold no nested container: copying one that does takes a
  // work list of its own.
  const auto expr = jsonpath::make_expression("$..b[?(@.c || @ > 1)]");
  jsonpath::workspace space;
  document results;
  // The kept lists are taken in a changing order at first, so they grow
  // for a few rounds.
  std::size_t last = 1;
  for (int round = 0; round < 8; ++round) {
    AllocationCounter counter;
    doc.assign(json());
    doc.assign(parse(texts[0], doc.memory(), workspace));
    results.assign(json());
    results.assign(jsonpath::evaluate(expr, source, results.memory(), space));
    last = counter.count();
  }
  EXPECT_EQ(last, 0u);
}

namespace {

const char *const replace_source =
    R"({"n": 1, "s": "ab", "t": "a text of more bytes than one value holds",)"
    R"( "list": [1, "xy", {"t": "another text too long to sit inline"}]})";

struct ReplaceCase {
  const char *path;
  json value;
};

// Numbers over numbers, texts over texts of the same or shorter length,
// several nodes at once, a filter with a regular expression.
std::vector<ReplaceCase> replace_cases() {
  return {
      {"$.n", json(2.5)},
      {"$.s", json("c")},
      {"$.t", json("a text of more bytes than one value holds")},
      {"$.t", json("a shorter text, still long")},
      {"$.list[0,1]", json(int64_t(7))},
      {"$..t", json("a text over both long texts")},
      {"$..[?(@ =~ /a.*text.*/)]", json("a text the filter chose")},
  };
}

} // namespace

TEST(Workspace, ReplaceGivesWhatReplaceGives) {
  jsonpath::workspace space;
  for (const ReplaceCase &c : replace_cases()) {
    const auto expr = jsonpath::make_expression(c.path);
    json expected = parse(replace_source, arena::heap());
    jsonpath::replace(expr, expected, c.value);
    document doc;
    for (int round = 0; round < 2; ++round) {
      doc.assign(parse(replace_source, doc.memory()));
      jsonpath::replace(expr, doc.root(), json::copy_into(c.value, doc.memory()), space);
      EXPECT_EQ(to_compact(doc.root()), to_compact(expected)) << c.path;
    }
  }
}

// Each node selected gets a value of its own: changing one leaves the
// others as they were.
TEST(Workspace, ReplacedNodesHoldTheirOwnCopies) {
  jsonpath::workspace space;
  document doc;
  doc.assign(parse(R"([[0], [0], [0]])", doc.memory()));
  json value = json::make_array(0, doc.memory());
  value.push_back(json("a text too long to sit inline, shared by none"));
  jsonpath::replace(jsonpath::make_expression("$[*]"), doc.root(), std::move(value), space);
  doc.root()[1].push_back(json(int64_t(1)));
  doc.root()[2][0] = json("x");
  EXPECT_EQ(to_compact(doc.root()),
            R"([["a text too long to sit inline, shared by none"],)"
            R"(["a text too long to sit inline, shared by none",1],["x"]])");
}

TEST(Workspace, WarmReplacesTakeNoHeapBlock) {
  if (!AllocationCounter::available())
    GTEST_SKIP() << "allocation counting is unavailable in this build";
  const std::vector<ReplaceCase> cases = replace_cases();
  std::vector<jsonpath::expression> expressions;
  for (const ReplaceCase &c : cases)
    expressions.push_back(jsonpath::make_expression(c.path));
  jsonpath::workspace space;
  document doc;
  doc.assign(parse(replace_source, doc.memory()));
  // Each round runs every case, texts of several lengths taking turns; the
  // first rounds grow the kept lists and fill the arena's free blocks.
  std::size_t last = 1;
  for (int round = 0; round < 8; ++round) {
    AllocationCounter counter;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const json &value = cases[i].value;
      json made = value.is_string() ? json(value.string_view(), doc.memory()) : value;
      jsonpath::replace(expressions[i], doc.root(), std::move(made), space);
    }
    last = counter.count();
  }
  EXPECT_EQ(last, 0u);
}
