// Work on one document in the engine: a JSON Pointer read, a keyed insert
// into a large object, and deep copies of the corpus files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "json/document.h"
#include "json/pointer.h"
#include "json/reader.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

// A number four levels deep, as jsonptrval reads it.
void pointer_number(benchmark::State &state) {
  const json doc = parse(corpus_text("twitter"), arena::heap());
  for (auto _ : state) {
    const json &id = jsonpointer::get(doc, "/statuses/0/user/id");
    benchmark::DoNotOptimize(id.number_value());
  }
}
BENCHMARK(pointer_number)->Name("tovrik/pointer_get_number/twitter/statuses/0/user/id");

json object_of(int members) {
  json object = json::make_object(static_cast<std::size_t>(members), arena::heap());
  char key[16];
  for (int i = 0; i < members; ++i) {
    std::snprintf(key, sizeof key, "key%05d", i * 2);
    object.insert_or_assign(key, json(static_cast<double>(i)));
  }
  return object;
}

// A new key lands in the middle of 10,000 members, then leaves again so
// every iteration sees the same object.
void keyed_insert(benchmark::State &state) {
  json object = object_of(10000);
  for (auto _ : state) {
    object.insert_or_assign("key05001", json(1.0));
    object.erase("key05001");
  }
  state.counters["members"] = static_cast<double>(object.size());
}
BENCHMARK(keyed_insert)->Name("tovrik/object_10000/insert_new_key_then_erase");

// The same through a pointer, as jsonptraddval does it.
void pointer_add(benchmark::State &state) {
  json object = object_of(10000);
  for (auto _ : state) {
    jsonpointer::add(object, "/key05001", json(1.0));
    jsonpointer::remove(object, "/key05001");
  }
}
BENCHMARK(pointer_add)->Name("tovrik/object_10000/pointer_add_then_remove");

void deep_copy(benchmark::State &state, const std::string &file) {
  const std::string &text = corpus_text(file);
  const document parsed =
      build_document([&](arena &memory) { return parse(text, memory); });
  const json &doc = parsed.root();
  // Into a document of its own, as jsonptr and the other copying opcodes
  // make them.
  for (auto _ : state) {
    document copy =
        build_document([&](arena &memory) { return json::copy_into(doc, memory); });
    benchmark::DoNotOptimize(copy.root());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
  for (const char *file : corpus_files)
    benchmark::RegisterBenchmark(("tovrik/deep_copy/" + std::string(file)).c_str(),
                                 deep_copy, file);
  return true;
}();

} // namespace
} // namespace tovrik::bench
