// JSONPath on the corpus files: compiling an expression, and evaluating
// wide queries (a full descent, every grandchild), a filter and recursive
// name queries (with the copies of the selected values that the result
// holds).
#include <benchmark/benchmark.h>

#include <string>

#include "json/document.h"
#include "json/jsonpath/jsonpath.h"
#include "json/reader.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

struct PathCase {
  const char *file;
  const char *name;
  const char *expression;
};

const PathCase path_cases[] = {
    {"twitter", "all", "$..*"},
    {"citm_catalog", "all", "$..*"},
    {"canada", "all", "$..*"},
    {"twitter", "filter_retweeted", "$.statuses[?(@.retweet_count > 0)]"},
    {"citm_catalog", "filter_prices", "$.performances[?(@.prices[0].amount > 50000)]"},
    {"canada", "filter_points", "$.features[0].geometry.coordinates[*][?(@[0] > -70)]"},
    {"twitter", "recursive_id", "$..id"},
    {"citm_catalog", "recursive_id", "$..id"},
    {"canada", "recursive_type", "$..type"},
    {"twitter", "recursive_name", "$..name"},
    {"citm_catalog", "recursive_name", "$..name"},
    {"canada", "recursive_name", "$..name"},
    {"twitter", "grandchildren", "$.*.*"},
    {"citm_catalog", "grandchildren", "$.*.*"},
    {"canada", "grandchildren", "$.*.*"},
    {"twitter", "all_elements", "$..[*]"},
    {"citm_catalog", "all_elements", "$..[*]"},
    {"canada", "all_elements", "$..[*]"},
};

void compile_expression(benchmark::State &state, const PathCase &c) {
  for (auto _ : state) {
    auto expression = jsonpath::make_expression(c.expression);
    benchmark::DoNotOptimize(expression);
  }
}

void evaluate_expression(benchmark::State &state, const PathCase &c) {
  const std::string &text = corpus_text(c.file);
  const document doc = build_document([&](arena &memory) { return parse(text, memory); });
  auto expression = jsonpath::make_expression(c.expression);
  std::size_t selected = 0;
  // The result in a document of its own, as the jsonpath opcode makes it.
  for (auto _ : state) {
    document result = build_document([&](arena &memory) {
      return jsonpath::evaluate(expression, doc.root(), memory);
    });
    selected = result.root().size();
    benchmark::DoNotOptimize(result.root());
  }
  // Bytes of the document searched, to set beside the parse figures.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["selected"] = static_cast<double>(selected);
}

const bool registered = [] {
  for (const PathCase &c : path_cases) {
    std::string name = std::string(c.file) + "/" + c.name;
    benchmark::RegisterBenchmark(("tovrik/jsonpath_compile/" + name).c_str(),
                                 compile_expression, c);
    benchmark::RegisterBenchmark(("tovrik/jsonpath_evaluate/" + name).c_str(),
                                 evaluate_expression, c);
  }
  return true;
}();

} // namespace
} // namespace tovrik::bench
