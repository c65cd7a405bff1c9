// Parsing and querying again and again with kept working memory (what the
// control-rate opcodes do): the same values as without it, and, once warm,
// no heap block taken.
#include <gtest/gtest.h>

#include "json/document.h"
#include "json/jsonpath.h"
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
      EXPECT_EQ(to_compact(doc.root()), to_compact(parse(text))) << text;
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
  const json source = parse(R"({"a": [1, {"b": 2}, [3, {"b": 4}]], "c": {"b": 5}})");
  jsonpath::workspace space;
  for (const char *path : {"$..b", "$.a[*]", "$.a[?(@.b > 1)]", "$['a','c']..b",
                           "$.a[0:2]", "$..*", "$.a.length", "$..b^"}) {
    const auto expr = jsonpath::make_expression(path);
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(to_compact(jsonpath::evaluate(expr, source, arena::heap(), space)),
                to_compact(jsonpath::evaluate(expr, source)))
          << path;
  }
}

TEST(Workspace, WarmRunsTakeNoHeapBlock) {
  if (!AllocationCounter::available())
    GTEST_SKIP() << "allocation counting is unavailable in this build";
  parse_workspace workspace;
  document doc;
  const json source = parse(texts[0]);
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
