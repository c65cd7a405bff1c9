// Small texts, one parse per control period: each read into a document
// kept between parses, as jsonloadsk keeps its second document, against
// RapidJSON's Parse into a reused Document whose pool is cleared each
// time and simdjson's DOM parser reused.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <simdjson.h>

#include <string>

#include "harness/allocations.h"
#include "json/document.h"
#include "json/reader.h"

namespace tovrik::bench {
namespace {

struct SmallText {
  const char *name;
  const char *text;
};

const SmallText small_texts[] = {
    {"object", R"({"a":123,"b":[1,2,3]})"},
    {"osc", R"({"addr":"/synth/1/freq","args":[440.0,0.5,"saw"],"time":1234.5678})"},
    {"numbers", R"([0.125,0.25,0.5,1,2,4,8,16])"},
};

void report_allocations(benchmark::State &state, uint64_t before) {
  state.counters["allocs_per_parse"] =
      static_cast<double>(heap_counts().allocations - before) /
      static_cast<double>(state.iterations());
}

void tovrik_small(benchmark::State &state, const SmallText &c) {
  const std::string text = c.text;
  document kept;
  parse_workspace workspace;
  kept.rebuild([&](arena &memory) { return parse(text, memory, workspace); });
  const uint64_t before = heap_counts().allocations;
  for (auto _ : state) {
    kept.rebuild([&](arena &memory) { return parse(text, memory, workspace); });
    benchmark::DoNotOptimize(kept.root());
  }
  report_allocations(state, before);
}

void rapidjson_small(benchmark::State &state, const SmallText &c) {
  const std::string text = c.text;
  // The pool's first block is the caller's, so clearing it keeps it. (The
  // parse stack is the Document's own, which it frees after each parse: in
  // a pool instead, it measured five times slower here.)
  alignas(16) static char pool[4096];
  rapidjson::MemoryPoolAllocator<> allocator(pool, sizeof pool);
  rapidjson::Document doc(&allocator);
  doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
  const uint64_t before = heap_counts().allocations;
  for (auto _ : state) {
    doc.SetNull();
    allocator.Clear();
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(doc);
  }
  if (doc.HasParseError())
    state.SkipWithError("rapidjson could not parse the text");
  report_allocations(state, before);
}

void simdjson_small(benchmark::State &state, const SmallText &c) {
  // simdjson reads past the end of the text: the padding is made once.
  const simdjson::padded_string text(std::string(c.text));
  simdjson::dom::parser parser;
  if (parser.parse(text).error()) {
    state.SkipWithError("simdjson could not parse the text");
    return;
  }
  const uint64_t before = heap_counts().allocations;
  for (auto _ : state) {
    simdjson::dom::element root;
    auto error = parser.parse(text).get(root);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(root);
  }
  report_allocations(state, before);
}

const bool registered = [] {
  for (const SmallText &c : small_texts) {
    const std::string name(c.name);
    benchmark::RegisterBenchmark(("small_text/tovrik/" + name).c_str(), tovrik_small, c);
    benchmark::RegisterBenchmark(("small_text/rapidjson/" + name).c_str(), rapidjson_small, c);
    benchmark::RegisterBenchmark(("small_text/simdjson/" + name).c_str(), simdjson_small, c);
  }
  return true;
}();

} // namespace
} // namespace tovrik::bench
