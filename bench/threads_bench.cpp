// Documents under the host's multi-threaded scheduling (-j N): the time of
// one control period of 64 instances, each doing the same JSON work, with
// one thread and with four. On one shared document the readers may run
// side by side and the writers take turns; on separate documents nothing
// is shared. The empty case measures what the host's -j machinery itself
// costs per period, with no opcode at all.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "support/host.h"

namespace tovrik::bench {
namespace {

using test::Host;
using clock_type = std::chrono::steady_clock;

constexpr int instances = 64;
constexpr int warmup_periods = 50;
constexpr int measured_periods = 400;

// The document every instance works on: about 4 kB of text, a preset
// with a step sequence and a few voices.
std::string document_text() {
  std::string text = R"({"name": "bank", "gain": 0.5, "note": 60, "steps": [)";
  for (int i = 0; i < 128; ++i)
    text += (i ? ", " : "") + std::to_string(i * 0.125);
  text += R"(], "voices": [)";
  for (int i = 0; i < 12; ++i)
    text += std::string(i ? ", " : "") + R"({"id": )" + std::to_string(i) +
            R"(, "env": {"a": 0.01, "d": 0.1, "s": 0.7, "r": 0.3},)"
            R"( "tags": ["lead", "warm"], "on": true})";
  return text + "]}";
}

// Instrument 1 reads a document: a text dump and two pointer reads.
// Instrument 2 does the same and also replaces a member every period.
// Their p4 chooses the document: 0 the shared one, 1 one of its own.
// Instrument 3 does nothing; instrument 9 counts the instances.
std::string orchestra() {
  return "gSText = {{" + document_text() + " }}\n" + R"(
giShared jsonloads gSText

opcode document_for, i, i
  iown xin
  if iown == 0 then
    ih = giShared
  else
    ih jsonloads gSText
  endif
  xout ih
endop

instr 1
  ih document_for p4
  S1 jsondumpsk ih, 0
  ka jsonptrval ih, "/voices/5/env/s"
  kb jsonptrval ih, "/steps/100"
endin

instr 2
  ih document_for p4
  kc timeinstk
  jsonptrrplvalk ih, "/note", kc
  S1 jsondumpsk ih, 0
  ka jsonptrval ih, "/voices/5/env/s"
endin

instr 3
endin

instr 9
  chnset active(1) + active(2) + active(3), "instances"
endin
)";
}

struct Case {
  const char *name;
  int document; // p4: 0 shared, 1 own
  int writers;  // instances of instrument 2, the rest instrument 1
  bool empty;   // instrument 3 only
};

const Case cases[] = {
    {"shared_reads", 0, 0, false},
    {"shared_one_in_16_writes", 0, instances / 16, false},
    {"shared_all_write", 0, instances, false},
    {"separate_documents", 1, instances / 16, false},
    {"no_opcodes", 0, 0, true},
};

void threads(benchmark::State &state) {
  const Case &c = cases[state.range(0)];
  const int thread_count = static_cast<int>(state.range(1));
  state.SetLabel(std::string(c.name) + " -j" + std::to_string(thread_count));
  double seconds = 0;
  long periods = 0;
  for (auto _ : state) {
    Host host(32, {"-j" + std::to_string(thread_count)});
    if (!host.compile(orchestra())) {
      state.SkipWithError(host.take_messages().c_str());
      return;
    }
    // A long positive duration: held notes (negative p3) of one
    // instrument would tie into a single instance.
    std::string notes;
    for (int i = 0; i < instances; ++i) {
      int instr = c.empty ? 3 : (i < c.writers ? 2 : 1);
      notes += "i " + std::to_string(instr) + " 0 100000 " +
               std::to_string(c.document) + "\n";
    }
    host.score(notes);
    host.score("i 9 0 0.001");
    host.run(warmup_periods);
    if (host.channel("instances") != instances) {
      state.SkipWithError("not every instance plays");
      return;
    }
    auto start = clock_type::now();
    host.run(measured_periods);
    seconds += std::chrono::duration<double>(clock_type::now() - start).count();
    periods += measured_periods;
    std::string messages = host.take_messages();
    if (test::has_init_error(messages, "") || test::has_perf_error(messages, "")) {
      state.SkipWithError(messages.c_str());
      return;
    }
  }
  state.counters["us_per_period"] = seconds * 1e6 / static_cast<double>(periods);
}

void all_cases(benchmark::internal::Benchmark *b) {
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    for (int j : {1, 4})
      b->Args({i, j});
}

BENCHMARK(threads)->Apply(all_cases)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tovrik::bench
