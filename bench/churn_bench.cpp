// A document changed every control period for a million periods: a member
// replaced by texts of changing length, a member inserted and removed,
// elements appended and removed. The memory the document holds is read at
// periods 1, 100,000 and 1,000,000; it must not grow, and the periods
// must take no heap block.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "json/document.h"
#include "json/reader.h"
#include "harness/allocations.h"
#include "harness/corpus.h"

namespace tovrik::bench {
namespace {

constexpr int periods = 1000000;

// Texts from 15 bytes (one past the inline size) to 200, in an order
// where neighbours differ in length.
std::vector<std::string> changing_texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < 64; ++i)
    texts.emplace_back(static_cast<std::size_t>(15 + (i * 37) % 186), char('a' + i % 26));
  return texts;
}

void one_period(document &d, const std::vector<std::string> &texts, int n) {
  json &root = d.root();
  arena &memory = d.memory();
  root.insert_or_assign("text", json(texts[static_cast<std::size_t>(n) % texts.size()], memory));
  if (n % 2 == 0)
    root.insert_or_assign("a member that comes and goes", json(static_cast<double>(n)));
  else
    root.erase("a member that comes and goes");
  json &list = *root.find("list");
  if ((n - 1) % 4 < 2) // two appended, then the two removed
    list.push_back(json(texts[static_cast<std::size_t>(n / 4) % texts.size()], memory));
  else
    list.erase_at(list.size() - 1);
}

void churn(benchmark::State &state, bool parsed) {
  const std::vector<std::string> texts = changing_texts();
  for (auto _ : state) {
    document d = parsed ? build_document([](arena &memory) {
      return parse(corpus_text("twitter"), memory);
    })
                        : document(json::make_object(0, arena::heap()));
    d.root().insert_or_assign("list", json::make_array(0, arena::heap()));
    double held[3] = {0, 0, 0};
    HeapCounts warm{}, end{};
    auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= periods; ++n) {
      one_period(d, texts, n);
      if (n == 1)
        held[0] = static_cast<double>(d.memory().bytes_held());
      else if (n == 100000)
        held[1] = static_cast<double>(d.memory().bytes_held());
      else if (n == periods)
        held[2] = static_cast<double>(d.memory().bytes_held());
      if (n == 1000)
        warm = heap_counts();
    }
    end = heap_counts();
    auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    state.counters["bytes_at_1"] = held[0];
    state.counters["bytes_at_1e5"] = held[1];
    state.counters["bytes_at_1e6"] = held[2];
    state.counters["allocs_per_period"] =
        static_cast<double>(end.allocations - warm.allocations) / (periods - 1000);
    state.counters["ns_per_period"] =
        std::chrono::duration<double, std::nano>(elapsed).count() / periods;
  }
}

const bool registered = [] {
  benchmark::RegisterBenchmark("tovrik/churn/1e6_periods/parsed_twitter", churn, true)
      ->Iterations(1)->UseManualTime();
  benchmark::RegisterBenchmark("tovrik/churn/1e6_periods/new_object", churn, false)
      ->Iterations(1)->UseManualTime();
  return true;
}();

} // namespace
} // namespace tovrik::bench
