// Parsing and writing the corpus files with the engine, the memory a
// parsed document holds, and the time its destruction takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "json/document.h"
#include "json/reader.h"
#include "json/writer.h"
#include "harness/allocations.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

document parse_document(const std::string &text) {
  return build_document([&](arena &memory) { return parse(text, memory); });
}

// The bytes of block headers in a document: the arena pointer, size and
// capacity before the items of each container with room (empty ones share
// their arena's), and the arena pointer before each long string's bytes.
double header_bytes(const json &root) {
  double bytes = 0;
  std::vector<const json *> work{&root};
  while (!work.empty()) {
    const json *v = work.back();
    work.pop_back();
    if (v->kind() == json_kind::long_string)
      bytes += sizeof(arena *);
    if (v->is_array()) {
      bytes += v->empty() ? 0 : sizeof(arena::container_header);
      for (const json *e = v->array_begin(); e != v->array_end(); ++e)
        work.push_back(e);
    } else if (v->is_object()) {
      bytes += v->empty() ? 0 : sizeof(arena::container_header);
      for (const json_member *m = v->object_begin(); m != v->object_end(); ++m) {
        work.push_back(&m->key_value);
        work.push_back(&m->value);
      }
    }
  }
  return bytes;
}

// Parsed into a document of its own and destroyed, as jsonloads and
// jsondestroy do it (and as RapidJSON's Document is measured).
void parse_file_text(benchmark::State &state, const std::string &file) {
  const std::string &text = corpus_text(file);
  {
    UncountedScope timed_alone;
    for (auto _ : state) {
      document doc = parse_document(text);
      benchmark::DoNotOptimize(doc.root());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));

  // The memory of one parsed document, against the size of its text.
  HeapCounts before = heap_counts();
  document doc = parse_document(text);
  HeapCounts after = heap_counts();
  state.counters["bytes_per_text_byte"] =
      static_cast<double>(after.live_bytes - before.live_bytes) / text.size();
  state.counters["allocations"] =
      static_cast<double>(after.allocations - before.allocations);
  // What the layout spends on block headers, where RapidJSON keeps size
  // and capacity in the value and no arena pointer at all.
  state.counters["header_bytes_per_text_byte"] = header_bytes(doc.root()) / text.size();
}

// Destroying parsed documents, timed alone.
void destroy_document(benchmark::State &state, const std::string &file) {
  const std::string &text = corpus_text(file);
  UncountedScope timed_alone;
  for (auto _ : state) {
    document doc = parse_document(text);
    auto start = std::chrono::steady_clock::now();
    doc.clear();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

template <void (*Write)(const json &, std::string &)>
void write_file_text(benchmark::State &state, const std::string &file) {
  const document parsed = parse_document(corpus_text(file));
  const json &doc = parsed.root();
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
    benchmark::RegisterBenchmark(("tovrik/destroy/" + std::string(file)).c_str(),
                                 destroy_document, file)
        ->UseManualTime()
        ->Iterations(100); // each needs a parse first, which is not timed
    benchmark::RegisterBenchmark(("tovrik/write_compact/" + std::string(file)).c_str(),
                                 write_file_text<write_compact>, file);
    benchmark::RegisterBenchmark(("tovrik/write_pretty/" + std::string(file)).c_str(),
                                 write_file_text<write_pretty>, file);
  }
  return true;
}();

} // namespace
} // namespace tovrik::bench
