// The yardstick: RapidJSON's DOM parse, Writer and PrettyWriter on the same
// corpus files, measured the same way as the engine.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "harness/allocations.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

template <unsigned Flags>
void parse_file_text(benchmark::State &state, const std::string &file) {
  const std::string &text = corpus_text(file);
  {
    // The inner block ends this scope before the heap figures below are taken; with it still alive
    // both differences would be zero.
    UncountedScope timed_alone;
    for (auto _ : state) {
      // Built and destroyed in each pass, so the time covers the release of the document as well.
      rapidjson::Document doc;
      doc.Parse<Flags>(text.data(), text.size());
      benchmark::DoNotOptimize(doc);
      if (doc.HasParseError())
        state.SkipWithError("rapidjson could not parse the file");
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));

  HeapCounts before = heap_counts();
  {
    rapidjson::Document doc;
    doc.Parse<Flags>(text.data(), text.size());
    // Taken while doc is alive, so live_bytes still includes what it holds: 3,000,000 bytes for a
    // text of 1,000,000 gives 3.0.
    HeapCounts after = heap_counts();
    state.counters["bytes_per_text_byte"] =
        static_cast<double>(after.live_bytes - before.live_bytes) / text.size();
    state.counters["allocations"] =
        static_cast<double>(after.allocations - before.allocations);
  }
}

template <class Writer>
void write_file_text(benchmark::State &state, const std::string &file) {
  // Parsed once outside the loop, so only the writing is timed.
  rapidjson::Document doc;
  doc.Parse(corpus_text(file).c_str());
  rapidjson::StringBuffer out;
  {
    UncountedScope timed_alone;
    for (auto _ : state) {
      // Clear keeps the buffer's capacity, so later passes reuse the memory grown by the first.
      out.Clear();
      // A writer that has finished one root value cannot start another without a reset, so each
      // pass makes its own.
      Writer writer(out);
      doc.Accept(writer);
      benchmark::DoNotOptimize(out.GetString());
    }
  }
  // The buffer still holds the last pass, so the rate is in bytes written, not bytes of the source
  // file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.GetSize()));
  state.counters["output_bytes"] = static_cast<double>(out.GetSize());
}

// Initialising this constant registers the benchmarks during static initialisation.
const bool registered = [] {
  for (const char *file : corpus_files) {
    std::string name(file);
    benchmark::RegisterBenchmark(("rapidjson/parse/" + name).c_str(),
                                 parse_file_text<rapidjson::kParseDefaultFlags>, file);
    // Correctly rounded doubles, as the engine reads them.
    benchmark::RegisterBenchmark(("rapidjson/parse_full_precision/" + name).c_str(),
                                 parse_file_text<rapidjson::kParseFullPrecisionFlag>, file);
    benchmark::RegisterBenchmark(("rapidjson/write_compact/" + name).c_str(),
                                 write_file_text<rapidjson::Writer<rapidjson::StringBuffer>>, file);
    benchmark::RegisterBenchmark(("rapidjson/write_pretty/" + name).c_str(),
                                 write_file_text<rapidjson::PrettyWriter<rapidjson::StringBuffer>>, file);
  }
  return true;
}();

} // namespace
} // namespace tovrik::bench
