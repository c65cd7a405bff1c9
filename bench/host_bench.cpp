// The opcodes in a real host: handle creation, and the cost of one
// control-rate opcode call in an orchestra of many instances, measured
// above the same orchestra without the opcode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "harness/allocations.h"
#include "harness/corpus.h"
#include "support/host.h"

namespace tovrik::bench {
namespace {

using test::Host;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Every error line the host printed, or "" when there was none.
std::string errors_in(const std::string &messages) {
  return test::has_init_error(messages, "") || test::has_perf_error(messages, "")
             ? messages
             : std::string();
}

// In orchestra code "@DATA@" stands for the benchmark data directory and
// "@CORPUS@" for the corpus directory.
std::string with_data_dir(std::string code) {
  for (const auto &[mark, dir] : {std::pair<std::string, std::string>{"@DATA@", data_path("")},
                                  {"@CORPUS@", corpus_path("")}})
    for (auto at = code.find(mark); at != std::string::npos; at = code.find(mark, at))
      code.replace(at, mark.size(), dir);
  return code;
}

// --- Handle creation ------------------------------------------------------

// Instrument 2 makes p4 documents in an init-time loop; instrument 3 runs
// the same loop empty, so the loop itself can be subtracted.
constexpr const char *creation_orchestra = R"(
instr 2
  icount = 0
  while icount < p4 do
    ihandle jsoninit
    icount += 1
  od
endin
instr 3
  icount = 0
  while icount < p4 do
    icount += 1
  od
endin
)";

double time_first_period(Host &host, const std::string &note) {
  host.score(note);
  auto start = clock_type::now();
  host.run(1);
  return seconds_since(start);
}

void create_handles(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  const std::string n = std::to_string(count);
  double made = 0, looped = 0;
  for (auto _ : state) {
    Host host;
    host.compile(creation_orchestra);
    double with_creation = time_first_period(host, "i 2 0 0.001 " + n);
    double loop_only = time_first_period(host, "i 3 0 0.001 " + n);
    if (auto errors = errors_in(host.take_messages()); !errors.empty()) {
      state.SkipWithError(errors.c_str());
      break;
    }
    made += with_creation;
    looped += loop_only;
    state.SetIterationTime(with_creation);
  }
  const double calls = static_cast<double>(state.iterations()) * count;
  state.counters["ns_per_handle"] = (made - looped) * 1e9 / calls;
  state.counters["loop_ns_per_pass"] = looped * 1e9 / calls;
}
BENCHMARK(create_handles)
    ->Name("host/jsoninit_handles")
    ->Arg(1000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// --- One opcode per control period ----------------------------------------

constexpr int instances = 500;
constexpr int periods_per_block = 10;
constexpr int warm_up_periods = 200;

struct PeriodCase {
  const char *name;
  const char *setup; // global code run once: loads the documents
  const char *call;  // the instrument's one line
};

constexpr const char *twitter = R"(gitwitter jsonload "@CORPUS@twitter.json")";

const PeriodCase period_cases[] = {
    // The floor: the host's own read of a short text from a channel.
    {"chnget.S/short text", R"(chnset "a short text", "name")",
     R"(Svalue chnget "name")"},
    {"jsonptrval.k/twitter/statuses/0/user/id", twitter,
     R"(kvalue jsonptrval gitwitter, "/statuses/0/user/id")"},
    {"jsongetvalk.kS/twitter/search_metadata/count",
     R"(gitwitter jsonload "@CORPUS@twitter.json"
gimeta jsonget gitwitter, "search_metadata")",
     R"(kvalue jsongetvalk gimeta, "count")"},
    {"jsongetvalk.SS/twitter/search_metadata/query",
     R"(gitwitter jsonload "@CORPUS@twitter.json"
gimeta jsonget gitwitter, "search_metadata")",
     R"(Svalue jsongetvalk gimeta, "query")"},
    {"jsonptrhask/twitter/statuses/0/user/id", twitter,
     R"(khas jsonptrhask gitwitter, "/statuses/0/user/id")"},
    {"jsonptrrplvalk.i/write.json/a/b",
     R"(gidoc jsonload "@DATA@period/write.json")",
     R"(jsonptrrplvalk gidoc, "/a/b", 2)"},
    {"jsonsizek/twitter", twitter, R"(ksize jsonsizek gitwitter)"},
    {"jsondumpsk/dump150.json",
     R"(gidoc jsonload "@DATA@period/dump150.json")",
     R"(Stext jsondumpsk gidoc, 0)"},
    {"jsonarrval.k/numbers16.json",
     R"(gidoc jsonload "@DATA@period/numbers16.json")",
     R"(knumbers[] jsonarrval gidoc)"},
    {"jsonkeysk/keys10.json",
     R"(gidoc jsonload "@DATA@period/keys10.json")",
     R"(Skeys[] jsonkeysk gidoc)"},
    {"jsonpathrplvalk.S/path.json/$.c",
     R"(gidoc jsonload "@DATA@period/path.json")",
     R"(jsonpathrplvalk gidoc, "$.c", "y")"},
    {"jsonpathrplvalk.i/path.json/$.a",
     R"(gidoc jsonload "@DATA@period/path.json")",
     R"(jsonpathrplvalk gidoc, "$.a", 2)"},
    {"jsonptrrplvalk.S/write.json/a/b/long text",
     R"(gidoc jsonload "@DATA@period/write.json")",
     R"(jsonptrrplvalk gidoc, "/a/b", "a text of more bytes than fit in a value")"},
    {"jsonpathrplvalk.S/path.json/$.c/long text",
     R"(gidoc jsonload "@DATA@period/path.json")",
     R"(jsonpathrplvalk gidoc, "$.c", "a text of more bytes than fit in a value")"},
    {"jsonptraddvalk.i/write.json/c",
     R"(gidoc jsonload "@DATA@period/write.json")",
     R"(jsonptraddvalk gidoc, "/c", 3)"},
    {"jsontypek/twitter", twitter, R"(ktype jsontypek gitwitter)"},
    {"jsonptrfollowk.k/twitter/statuses/0/user/id", twitter,
     R"(kvalue, kfound jsonptrfollowk gitwitter, "/statuses/0/user/id")"},
    {"jsonptrfollowk.k/twitter/missing, default", twitter,
     R"(kvalue, kfound jsonptrfollowk gitwitter, "/statuses/0/user/none", -1)"},
    {"jsonptrfollowk.S/twitter/statuses/0/user/screen_name", twitter,
     R"(Svalue, kfound jsonptrfollowk gitwitter, "/statuses/0/user/screen_name")"},
    {"jsonptrfollowk.ka/numbers16.json",
     R"(gidoc jsonload "@DATA@period/numbers16.json")",
     R"(knumbers[], kfound jsonptrfollowk gidoc, "")"},
    {"jsonptrfollowk.Sa/keys10.json/missing",
     R"(gidoc jsonload "@DATA@period/keys10.json")",
     R"(Stexts[], kfound jsonptrfollowk gidoc, "/none")"},
    // Every instance parses into a document of its own.
    {"jsonloadsk/unchanged text", "",
     R"(idoc jsoninit
kstatus, Serror jsonloadsk idoc, {{ {"cutoff": 800, "notes": [60, 64, 67]} }})"},
    // Two texts of one length taking turns: the host's sprintfk, and its
    // strcpyk on texts of changing length, take a heap block themselves.
    {"jsonloadsk/text changing every period", "",
     R"(idoc jsoninit
kperiod timeinstk
if kperiod % 2 == 0 then
  Stext strcpyk {{ {"cutoff": 800, "notes": [60, 64, 67], "name": "pad"} }}
else
  Stext strcpyk {{ {"cutoff": 1200, "notes": [48, 55], "name": "bass!!"} }}
endif
kstatus, Serror jsonloadsk idoc, Stext)"},
    // Texts of one length taking turns, as for jsonloadsk above.
    {"jsoninsertjsonk/write.json/m/JSON text changing every period",
     R"(gidoc jsonload "@DATA@period/write.json")",
     R"(kperiod timeinstk
if kperiod % 2 == 0 then
  jsoninsertjsonk gidoc, "m", {{ [true, null, {"cutoff": 800}] }}
else
  jsoninsertjsonk gidoc, "m", {{ [false, 1200, {"wave": "saw"}] }}
endif)"},
    {"jsonptrrpljsonk/write.json/a/b/JSON text",
     R"(gidoc jsonload "@DATA@period/write.json")",
     R"(jsonptrrpljsonk gidoc, "/a/b", {{ {"on": true, "steps": [1, 2, 3]} }})"},
    {"jsonptrval.k/nested.json/a/b/3",
     R"(gidoc jsonload "@DATA@period/nested.json")",
     R"(kvalue jsonptrval gidoc, "/a/b/3")"},
    {"jsonpathk/nested.json/$.a.b[3]",
     R"(gidoc jsonload "@DATA@period/nested.json")",
     R"(iresult jsoninit
kcount jsonpathk gidoc, "$.a.b[3]", iresult)"},
    // A container selected: copied into the result every period.
    {"jsonpathk/nested.json/$.a",
     R"(gidoc jsonload "@DATA@period/nested.json")",
     R"(iresult jsoninit
kcount jsonpathk gidoc, "$.a", iresult)"},
    {"jsonpathk/path.json/$..b",
     R"(gidoc jsonload "@DATA@period/path.json")",
     R"(iresult jsoninit
kcount jsonpathk gidoc, "$..b", iresult)"},
};

// Instrument 3 reports how many instances of instrument 2 play.
constexpr const char *instance_count = R"(
instr 3
  chnset(active(2), "instances")
endin
)";

// Compiles the setup and instrument 2 holding `call` (nothing for the
// baseline), starts the instances and runs until warm. Returns the errors
// the host reported, or "".
std::string start_orchestra(Host &host, const PeriodCase &c, bool with_call) {
  std::string orchestra = with_data_dir(c.setup) + "\ninstr 2\n" +
                          (with_call ? std::string(c.call) : std::string()) +
                          "\nendin\n" + instance_count;
  if (!host.compile(orchestra))
    return "orchestra did not compile:\n" + orchestra + "\n" + host.take_messages();
  // A long positive duration: held notes (negative p3) of one instrument
  // would tie into a single instance.
  std::string notes;
  for (int i = 0; i < instances; ++i)
    notes += "i 2 0 100000\n";
  host.score(notes);
  host.score("i 3 0 0.001");
  if (!host.run(warm_up_periods))
    return "the performance ended";
  if (std::string errors = errors_in(host.take_messages()); !errors.empty())
    return errors;
  if (host.channel("instances") != instances)
    return "only " + std::to_string(host.channel("instances")) + " instances play";
  return "";
}

void control_period(benchmark::State &state, const PeriodCase &c) {
  Host measured, baseline;
  for (auto *host : {&measured, &baseline}) {
    std::string errors = start_orchestra(*host, c, host == &measured);
    if (!errors.empty()) {
      state.SkipWithError(errors.c_str());
      return;
    }
  }
  double measured_s = 0, baseline_s = 0;
  uint64_t allocations = 0;
  int64_t growth = 0;
  // Blocks of the two orchestras alternate, so drift of the machine hits
  // both alike.
  for (auto _ : state) {
    HeapCounts before = heap_counts();
    auto start = clock_type::now();
    measured.run(periods_per_block);
    double elapsed = seconds_since(start);
    HeapCounts after = heap_counts();
    allocations += after.allocations - before.allocations;
    growth += after.live_bytes - before.live_bytes;
    measured_s += elapsed;
    state.SetIterationTime(elapsed);

    start = clock_type::now();
    baseline.run(periods_per_block);
    baseline_s += seconds_since(start);
  }
  if (auto errors = errors_in(measured.take_messages()); !errors.empty()) {
    state.SkipWithError(errors.c_str());
    return;
  }
  const double periods = static_cast<double>(state.iterations()) * periods_per_block;
  const double calls = periods * instances;
  state.counters["ns_per_call"] = (measured_s - baseline_s) * 1e9 / calls;
  state.counters["empty_ns_per_instance"] = baseline_s * 1e9 / calls;
  state.counters["allocs_per_period"] = static_cast<double>(allocations) / periods;
  state.counters["growth_bytes_per_call"] = static_cast<double>(growth) / calls;
}

const bool registered = [] {
  for (const PeriodCase &c : period_cases)
    benchmark::RegisterBenchmark(("host/period/" + std::string(c.name)).c_str(),
                                 control_period, c)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  return true;
}();

} // namespace
} // namespace tovrik::bench
