// Parsing and writing the corpus files with the engine, and the memory a
// parsed document holds.
#include <benchmark/benchmark.h>

#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "harness/allocations.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

void parse_file_text(benchmark::State &state, const std::string &file) {
  const std::string &text = corpus_text(file);
  {
    UncountedScope timed_alone;
    for (auto _ : state) {
      json doc = parse(text);
      benchmark::DoNotOptimize(doc);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));

  // The memory of one parsed document, against the size of its text.
  HeapCounts before = heap_counts();
  json doc = parse(text);
  HeapCounts after = heap_counts();
  state.counters["bytes_per_text_byte"] =
      static_cast<double>(after.live_bytes - before.live_bytes) / text.size();
  state.counters["allocations"] =
      static_cast<double>(after.allocations - before.allocations);
}

template <void (*Write)(const json &, std::string &)>
void write_file_text(benchmark::State &state, const std::string &file) {
  const json doc = parse(corpus_text(file));
  std::string out;
  {
    UncountedScope timed_alone;
    for (auto _ : state) {
      out.clear();
      Write(doc, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
  state.counters["output_bytes"] = static_cast<double>(out.size());
}

const bool registered = [] {
  for (const char *file : corpus_files) {
    benchmark::RegisterBenchmark(("tovrik/parse/" + std::string(file)).c_str(),
                                 parse_file_text, file);
    benchmark::RegisterBenchmark(("tovrik/write_compact/" + std::string(file)).c_str(),
                                 write_file_text<write_compact>, file);
    benchmark::RegisterBenchmark(("tovrik/write_pretty/" + std::string(file)).c_str(),
                                 write_file_text<write_pretty>, file);
  }
  return true;
}();

} // namespace
} // namespace tovrik::bench
