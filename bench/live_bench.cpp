// The opcodes for live use in a real host, paced as a live performance is
// (one period every ksmps / sr seconds): a large file reloaded into a
// document every second while many instances read it, and the
// control-rate opcodes that hand file work to the background thread. Heap
// blocks are counted on the audio thread alone (the host's performing
// thread: the benchmark's own); the background thread's are its own.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/allocations.h"
#include "support/host.h"

namespace tovrik::bench {
namespace {

using test::Host;
using clock_type = std::chrono::steady_clock;

// Fills in orchestra texts, writes the JSON files they read, then steps a Host one control period
// at a time against absolute deadlines, measuring each step from the calling thread. One benchmark
// splits its periods by the status channel its orchestra publishes, so that swap periods stand
// beside ordinary ones; the other runs a table of opcode cases through one pacing lambda. Both
// leave a warm-up out of their figures. The results are in the counters, because the benchmark's
// own time includes the sleep between periods.
constexpr int ksmps = 32;
constexpr double sample_rate = 44100;
// 32 / 44100 s is about 725.6 microseconds. Only ksmps is passed to Host, so the pacing holds as
// long as the host runs at sample_rate.
const auto period_length = std::chrono::duration_cast<clock_type::duration>(
    std::chrono::duration<double>(ksmps / sample_rate));
// Rounded down: 44100 / 32 = 1378.125 gives 1378. It serves both as the reload interval in the
// orchestra and as the length of a second in the loop.
const int periods_per_second = static_cast<int>(sample_rate / ksmps);

// The processor time the calling thread has used, in microseconds: what a
// period costs the audio thread, without the time the system gave other
// threads meanwhile (the benchmark may share the machine).
double thread_cpu_us() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

// An unset or empty TMPDIR falls back to /tmp. An empty name gives the folder with its trailing
// slash, which live_period puts in place of "@TMP@".
std::string temporary_path(const std::string &name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// An object of `megabytes` MB: presets with names, numbers and lists.
std::string write_large_file(const std::string &path, int megabytes) {
  std::ofstream file(path, std::ios::binary);
  file << "{\"presets\": [";
  std::size_t size = 0;
  // The shift binds before the comparison, so 50 means 52,428,800 bytes. Only the repeated
  // elements count towards the size, and the last one may pass the limit. An element takes about
  // 80 bytes, so even 1 MB holds the presets 7 and 1000 that the readers ask for.
  for (int i = 0; size < static_cast<std::size_t>(megabytes) << 20; ++i) {
    std::string element = "{\"name\": \"preset " + std::to_string(i) +
                          "\", \"cutoff\": " + std::to_string(200 + i % 5000) +
                          ".5, \"notes\": [60, 64, 67, 72], \"on\": true},";
    size += element.size();
    file << element;
  }
  // Every element above ends in a comma; this last one has none and closes the list, which keeps
  // the text valid JSON. "bank" comes after the whole list.
  file << "{\"name\": \"last\", \"cutoff\": 1, \"notes\": [], \"on\": false}], \"bank\": 1}";
  return path;
}

bool has_errors(const std::string &messages) {
  return test::has_init_error(messages, "") || test::has_perf_error(messages, "");
}

// --- A 50 MB file reloaded every second beside 64 readers ----------------

constexpr int readers = 64;

// The trigger is nonzero only in periods divisible by "@EVERY@", and with "@RELOAD@" as 0 it stays
// 0. The measuring loop takes status 2 as a swap, and finds a failure by the printed words "reload
// failed", so these must change together.
const char *const reload_orchestra = R"(
gibank jsonload "@FILE@"

instr 1 ; reloads the bank every second and publishes each swap
  kperiod timeinstk
  kstatus, Serror jsonloadk gibank, "@FILE@", kperiod % @EVERY@ == 0 ? @RELOAD@ : 0
  chnset kstatus, "status"
  if kstatus == -1 then
    printks "reload failed: %s\n", 0, Serror
  endif
endin

instr 2 ; one of the readers
  kcut jsonptrvalk gibank, "/presets/1000/cutoff"
  kbank, kfound jsonptrfollowk gibank, "/bank"
  Sname, knamed jsonptrfollowk gibank, "/presets/7/name"
endin
)";

// Replaces every mark. The search resumes at the start of the inserted text, so `by` must not
// contain `mark`, or the loop would never end.
std::string with(std::string text, const std::string &mark, const std::string &by) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
    text.replace(at, mark.size(), by);
  return text;
}

// With the third argument 0 the file is never reloaded: the same orchestra's
// periods without a load under way or a swap, for comparison.
void reload_while_reading(benchmark::State &state) {
  const int megabytes = static_cast<int>(state.range(0));
  const int seconds = static_cast<int>(state.range(1));
  const bool reloading = state.range(2) != 0;
  const std::string path = write_large_file(temporary_path("tovrik-bench-live.json"), megabytes);
  for (auto _ : state) {
    Host host(ksmps);
    if (!host.compile(with(with(with(reload_orchestra, "@FILE@", path), "@EVERY@",
                                std::to_string(periods_per_second)),
                           "@RELOAD@", reloading ? "1" : "0"))) {
      state.SkipWithError("the orchestra did not compile");
      return;
    }
    host.score("i 1 0 -1");
    for (int i = 0; i < readers; ++i)
      host.score("i 2 0 100000");
    std::vector<double> swap_periods, other_periods, swap_cpu, other_cpu;
    uint64_t warm_allocations = 0;
    int warm_periods = 0, swaps = 0;
    int64_t live_after_first_swap = 0, live_after_last_swap = 0;
    const int total = seconds * periods_per_second;
    // Deadlines advance by a fixed step from this one start. After a late period the next ones run
    // without sleeping until the schedule is caught up, so delays do not add up.
    auto next = clock_type::now();
    for (int period = 0; period < total; ++period) {
      next += period_length;
      const uint64_t before = thread_allocations();
      const double cpu_start = thread_cpu_us();
      const auto start = clock_type::now();
      host.run(1);
      const double took = std::chrono::duration<double, std::micro>(clock_type::now() - start).count();
      const double cpu = thread_cpu_us() - cpu_start;
      // Read before the vectors below can grow, so the benchmark's own allocations stay out of the
      // figure.
      const uint64_t made = thread_allocations() - before;
      const bool swapped = host.channel("status") == 2;
      // Warm once the first swap is done: the spare document has its memory
      // (without reloads, after the first second).
      if (swaps > 0 || (!reloading && period >= periods_per_second)) {
        warm_allocations += made;
        ++warm_periods;
        (swapped ? swap_periods : other_periods).push_back(took);
        (swapped ? swap_cpu : other_cpu).push_back(cpu);
      }
      // Counted after the warm test above, so the first swap's own period is left out: six swaps
      // give five entries in swap_periods.
      if (swapped) {
        ++swaps;
        // Unlike the allocation count, this covers the whole process. It is read just after a swap
        // each time, so the readings compare the same point of the cycle.
        const int64_t live = heap_counts().live_bytes;
        if (swaps == 1)
          live_after_first_swap = live;
        live_after_last_swap = live;
      }
      std::this_thread::sleep_until(next);
    }
    const std::string messages = host.take_messages();
    if (has_errors(messages) || messages.find("reload failed") != std::string::npos) {
      state.SkipWithError(messages.substr(0, 2000).c_str());
      return;
    }
    // Growth needs two swaps to compare. A non-empty other_periods also makes back() and the
    // indexing below valid and warm_periods at least 1.
    if ((reloading && swaps < 2) || other_periods.empty()) {
      state.SkipWithError("fewer than two reloads were swapped in");
      return;
    }
    // Sorted so that back() is the maximum and an index is a percentile.
    std::sort(other_periods.begin(), other_periods.end());
    std::sort(other_cpu.begin(), other_cpu.end());
    // Processor time of the audio thread: the swap's period, every other.
    state.counters["swap_period_cpu_max_us"] =
        swap_cpu.empty() ? 0 : *std::max_element(swap_cpu.begin(), swap_cpu.end());
    state.counters["other_period_cpu_max_us"] = other_cpu.back();
    state.counters["period_cpu_median_us"] = other_cpu[other_cpu.size() / 2];
    state.counters["swaps"] = swaps;
    state.counters["swap_period_max_us"] =
        swap_periods.empty() ? 0 : *std::max_element(swap_periods.begin(), swap_periods.end());
    state.counters["other_period_max_us"] = other_periods.back();
    // With 6,890 periods the index is 6890 * 999 / 1000 = 6883, and it is below the size for any
    // non-empty list.
    state.counters["other_period_p999_us"] =
        other_periods[other_periods.size() * 999 / 1000];
    state.counters["period_median_us"] = other_periods[other_periods.size() / 2];
    state.counters["audio_allocs_per_warm_period"] =
        static_cast<double>(warm_allocations) / warm_periods;
    state.counters["live_MB_first_swap"] = live_after_first_swap / 1048576.0;
    state.counters["live_MB_growth_to_last_swap"] =
        (live_after_last_swap - live_after_first_swap) / 1048576.0;
  }
  std::remove(path.c_str());
}
// The arguments are megabytes, seconds and whether to reload. Six seconds are 6 * 1378 = 8,268
// periods.
BENCHMARK(reload_while_reading)
    ->Name("live/jsonloadk/50MB reloaded every second, 64 readers")
    ->Args({50, 6, 1})
    ->Args({50, 6, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// --- The control-rate opcodes, period by period ---------------------------

struct LiveCase {
  const char *name;
  // Global code placed ahead of instrument 2, so all its instances share the document made here.
  const char *setup;
  const char *call; // the instrument's lines
};

// Each row's file goes to the temporary folder ("@TMP@").
const LiveCase live_cases[] = {
    {"jsonloadk/idle", "gidoc jsonloads \"{\\\"a\\\": 1}\"",
     R"(kstatus, Serror jsonloadk gidoc, "@TMP@tovrik-bench-small.json", 0)"},
    {"jsonloadk/small file every 20 periods", "gidoc jsonloads \"{\\\"a\\\": 1}\"",
     R"(kperiod timeinstk
kstatus, Serror jsonloadk gidoc, "@TMP@tovrik-bench-small.json", kperiod % 20 == 0 ? 1 : 0)"},
    {"jsondumpk/every 20 periods", "gidoc jsonloads \"{\\\"a\\\": [1, 2, {\\\"b\\\": true}]}\"",
     R"(kperiod timeinstk
kstatus, Serror jsondumpk gidoc, "@TMP@tovrik-bench-saved.json", kperiod % 20 == 0 ? 1 : 0)"},
    {"jsondumplinek/every period", "gidoc jsonloads \"{\\\"a\\\": [1, 2, {\\\"b\\\": true}]}\"",
     R"(kdropped jsondumplinek gidoc, "@TMP@tovrik-bench-log.jsonl", 1, 64)"},
    {"init-time opcodes held (jsonptrfollow, jsoninsertjson, jsonptrrpljson, jsonloadlines, jsondumpline)",
     "gidoc jsonloads \"{\\\"a\\\": [1, 2, {\\\"b\\\": true}]}\"",
     R"(ival, ifound jsonptrfollow gidoc, "/a/0", -1
ilines jsonloadlines "@TMP@tovrik-bench-small.jsonl"
idoc jsoninit
jsoninsertjson idoc, "m", "[true, null]"
jsonptrrpljson idoc, "/m/0", "{\"on\": false}"
idropped jsondumpline idoc, "@TMP@tovrik-bench-init-log.jsonl")"},
};

constexpr int case_instances = 16;
// About 2.9 seconds at the paced rate; a case that triggers every 20 periods does so some 200
// times per instance.
constexpr int case_periods = 4000;

void live_period(benchmark::State &state, const LiveCase &c) {
  const std::string tmp = temporary_path("");
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // host opens the file.
  std::ofstream(tmp + "tovrik-bench-small.json") << R"({"a": [1, 2, 3], "b": "text"})";
  std::ofstream(tmp + "tovrik-bench-small.jsonl") << "{\"a\": 1}\n[2, 3]\n\"four\"\n";
  for (auto _ : state) {
    Host host(ksmps);
    const std::string orchestra = with(std::string(c.setup) + "\ninstr 2\n" + c.call + "\nendin\n",
                                       "@TMP@", tmp);
    if (!host.compile(orchestra)) {
      state.SkipWithError(("orchestra did not compile:\n" + orchestra).c_str());
      return;
    }
    for (int i = 0; i < case_instances; ++i)
      host.score("i 2 0 100000");
    auto next = clock_type::now();
    // Takes `next` by reference, so the measured run continues the warm-up's schedule without a
    // gap. Adds to `allocations` and raises `longest` in the caller's variables.
    auto paced = [&](int periods, uint64_t &allocations, double &longest) {
      for (int i = 0; i < periods; ++i) {
        next += period_length;
        const uint64_t before = thread_allocations();
        const auto start = clock_type::now();
        host.run(1);
        longest = std::max(longest, std::chrono::duration<double, std::micro>(
                                        clock_type::now() - start).count());
        allocations += thread_allocations() - before;
        std::this_thread::sleep_until(next);
      }
    };
    uint64_t warming = 0, allocations = 0;
    double ignored = 0, longest = 0;
    // The first 200 periods, about 145 ms, go into variables that are not reported.
    paced(200, warming, ignored);
    const int64_t live_before = heap_counts().live_bytes;
    paced(case_periods, allocations, longest);
    // Read before take_messages, whose returned string could itself change the live bytes.
    const int64_t live_after = heap_counts().live_bytes;
    if (has_errors(host.take_messages())) {
      state.SkipWithError("the host reported an error");
      return;
    }
    state.counters["audio_allocs_per_period"] = static_cast<double>(allocations) / case_periods;
    state.counters["live_bytes_growth"] = static_cast<double>(live_after - live_before);
    state.counters["longest_period_us"] = longest;
  }
  // No single case produces all of these; removing a file that does not exist merely fails, and
  // the result is ignored.
  for (const char *file : {"tovrik-bench-small.json", "tovrik-bench-small.jsonl",
                           "tovrik-bench-saved.json",
                           "tovrik-bench-log.jsonl", "tovrik-bench-init-log.jsonl"})
    std::remove((tmp + file).c_str());
}

// The initializer runs before main, which puts the table's rows among the registered benchmarks in
// time for the run.
const bool registered = [] {
  for (const LiveCase &c : live_cases)
    benchmark::RegisterBenchmark(("live/period/" + std::string(c.name)).c_str(), live_period, c)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  return true;
}();

} // namespace
} // namespace tovrik::bench
