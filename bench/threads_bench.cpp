// Documents under the host's multi-threaded scheduling (-j N): the time of
// one control period of 64 instances, each doing the same JSON work, with
// one thread and with four. On one shared document the readers may run
// side by side and the writers take turns; on separate documents nothing
// is shared. The empty case measures what the host's -j machinery itself
// costs per period, with no opcode at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "support/host.h"

namespace tovrik::bench {
namespace {

using test::Host;
using clock_type = std::chrono::steady_clock;

constexpr int instances = 64;
constexpr int warmup_periods = 50;
constexpr int periods_per_block = 50;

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
  chnset(active(1) + active(2) + active(3), "instances")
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

// Starts the case's instances in a host with `threads` threads; "" or the
// reason it could not.
std::string start_case(Host &host, const Case &c) {
  if (!host.compile(orchestra()))
    return host.take_messages();
  // A long positive duration: held notes (negative p3) of one instrument
  // would tie into a single instance.
  std::string notes;
  for (int i = 0; i < instances; ++i) {
    int instr = c.empty ? 3 : (i < c.writers ? 2 : 1);
    notes += "i " + std::to_string(instr) + " 0 100000 " +
             std::to_string(c.document) + "\n";
  }
  host.score(notes);
  host.score("i 9 0 0.001");
  host.run(warmup_periods);
  if (host.channel("instances") != instances)
    return "not every instance plays";
  return "";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The same case with one thread and with four, in blocks of periods that
// take turns, so a change in the machine's load hits both alike; the
// median block gives the figure.
void threads(benchmark::State &state) {
  const Case &c = cases[state.range(0)];
  state.SetLabel(c.name);
  Host one(32, {"-j1"}), four(32, {"-j4"});
  for (Host *host : {&one, &four}) {
    if (std::string why = start_case(*host, c); !why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
  }
  std::vector<double> one_block, four_block;
  auto time_block = [](Host &host) {
    auto start = clock_type::now();
    host.run(periods_per_block);
    return std::chrono::duration<double>(clock_type::now() - start).count() *
           1e6 / periods_per_block;
  };
  for (auto _ : state) {
    one_block.push_back(time_block(one));
    four_block.push_back(time_block(four));
  }
  for (Host *host : {&one, &four}) {
    std::string messages = host->take_messages();
    if (test::has_init_error(messages, "") || test::has_perf_error(messages, "")) {
      state.SkipWithError(messages.c_str());
      return;
    }
  }
  state.counters["j1_us_per_period"] = median(one_block);
  state.counters["j4_us_per_period"] = median(four_block);
  state.counters["j4_over_j1"] = median(four_block) / median(one_block);
}

BENCHMARK(threads)->DenseRange(0, static_cast<int>(std::size(cases)) - 1)
    ->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace
} // namespace tovrik::bench
