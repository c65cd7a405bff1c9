// What a small document costs: on its own, against the same value inside
// a bigger document; through the host, jsonarr putting out one document
// per element of 100,000 small objects; and what a handle made and
// destroyed a million times leaves behind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness/allocations.h"
#include "json/document.h"
#include "json/reader.h"
#include "support/host.h"

namespace tovrik::bench {
namespace {

constexpr const char *small_value = R"({"a":1,"b":"x"})";

std::string array_of(int count, const char *element) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i)
      text += ',';
    text += element;
  }
  return text + "]";
}

// Heap bytes per document of one small value, made as the opcodes make
// one (a copy into a document of its own), against the bytes the same
// value takes as an element of one bigger document.
void small_documents(benchmark::State &state) {
  constexpr int count = 10000;
  const std::string text = array_of(count, small_value);
  double alone = 0, inside = 0;
  for (auto _ : state) {
    HeapCounts before = heap_counts();
    document big = build_document([&](arena &memory) { return parse(text, memory); });
    HeapCounts parsed = heap_counts();
    std::vector<document> documents;
    documents.reserve(count);
    HeapCounts reserved = heap_counts();
    for (const json *e = big.root().array_begin(); e != big.root().array_end(); ++e)
      documents.push_back(
          build_document([&](arena &memory) { return json::copy_into(*e, memory); }));
    HeapCounts made = heap_counts();
    inside = static_cast<double>(parsed.live_bytes - before.live_bytes) / count;
    alone = static_cast<double>(made.live_bytes - reserved.live_bytes) / count +
            sizeof(document); // the record, held in the vector here
  }
  state.counters["bytes_alone"] = alone;
  state.counters["bytes_inside_bigger"] = inside;
  state.counters["ratio"] = alone / inside;
  state.counters["alone_over_2x_inside"] = alone - 2 * inside;
}
BENCHMARK(small_documents)->Name("tovrik/small_document/{\"a\":1,\"b\":\"x\"}")->Iterations(3);

// One document per element through jsonarr, in a real host: the heap of
// the whole process (host included) before and after.
void jsonarr_small_objects(benchmark::State &state) {
  constexpr int count = 100000;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "tovrik_bench_small_objects.json";
  std::ofstream(file) << array_of(count, small_value);
  double megabytes = 0, per_element = 0;
  for (auto _ : state) {
    test::Host host;
    host.compile("gisource jsonload \"" + file.string() + "\"\n" + R"(
instr 2
  ihandles[] jsonarr gisource
  chnset(lenarray(ihandles), "made")
endin
)");
    host.run(1);
    HeapCounts loaded = heap_counts();
    host.score("i 2 0 0.001");
    host.run(2);
    HeapCounts after = heap_counts();
    if (host.channel("made") != count) {
      state.SkipWithError(("jsonarr did not run:\n" + host.take_messages()).c_str());
      break;
    }
    megabytes = static_cast<double>(after.live_bytes - loaded.live_bytes) / 1e6;
    per_element = static_cast<double>(after.live_bytes - loaded.live_bytes) / count;
  }
  std::filesystem::remove(file);
  state.counters["MB_for_100000_documents"] = megabytes;
  state.counters["bytes_per_document"] = per_element;
}
BENCHMARK(jsonarr_small_objects)->Name("host/jsonarr/100000_small_objects")->Iterations(1);

// A document made and destroyed again and again, as notes that each make a
// result document do: the heap held after the first thousand and after a
// million, per handle.
void destroyed_handles(benchmark::State &state) {
  constexpr int first = 1000, total = 1000000;
  double per_handle = 0;
  for (auto _ : state) {
    test::Host host;
    host.compile(R"(
instr 2
  icount = 0
  while icount < p4 do
    ihandle jsonloads {{ {"a":1,"b":"x"} }}
    jsondestroy ihandle
    icount += 1
  od
endin
)");
    host.score("i 2 0 0.001 " + std::to_string(first));
    host.run(1);
    HeapCounts warm = heap_counts();
    host.score("i 2 0 0.001 " + std::to_string(total - first));
    host.run(2);
    HeapCounts after = heap_counts();
    per_handle = static_cast<double>(after.live_bytes - warm.live_bytes) / (total - first);
  }
  state.counters["bytes_per_destroyed_handle"] = per_handle;
}
BENCHMARK(destroyed_handles)->Name("host/destroyed_handles/1000000")->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tovrik::bench
