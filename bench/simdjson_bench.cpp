// simdjson's DOM parser on the corpus files, the fastest yardstick: one
// parser kept and reused, the text padded once beforehand as it requires.
#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <string>

#include "harness/allocations.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

void parse_file_text(benchmark::State &state, const std::string &file) {
  const simdjson::padded_string text(corpus_text(file));
  simdjson::dom::parser parser;
  if (parser.parse(text).error()) {
    state.SkipWithError("simdjson could not parse the file");
    return;
  }
  {
    UncountedScope timed_alone;
    for (auto _ : state) {
      simdjson::dom::element root;
      auto error = parser.parse(text).get(root);
      benchmark::DoNotOptimize(error);
      benchmark::DoNotOptimize(root);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
  for (const char *file : corpus_files)
    benchmark::RegisterBenchmark(("simdjson/parse/" + std::string(file)).c_str(),
                                 parse_file_text, file);
  return true;
}();

} // namespace
} // namespace tovrik::bench
