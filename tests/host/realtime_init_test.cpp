// With --realtime the host runs init passes on a thread of its own, beside
// the performance: a large jsonload at init then runs while other notes go
// on reading and changing their documents every control period, and both
// sides find every document whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "support/host.h"
#include "support/orchestra.h"
#include "support/temporary_file.h"

using tovrik::test::Host;
using tovrik::test::no_error;
using tovrik::test::orc_string;
using tovrik::test::temporary_path;

TEST(Realtime, LargeLoadAtInitBesideControlRateReaders) {
  const std::string path = temporary_path("realtime-large.json");
  constexpr int elements = 400000;
  {
    std::ofstream file(path, std::ios::binary);
    file << "{\"items\": [";
    for (int i = 0; i < elements; ++i)
      file << "{\"i\": " << i << ", \"name\": \"item number " << i << "\"},";
    file << "null]}";
  }
  Host host(32, {"--realtime"});
  // The channels are made before the performance: the test reads them while
  // the init thread runs, and a channel made then would change the host's
  // table of channels under the reading.
  ASSERT_TRUE(host.compile(R"(
chn_k "wrong", 3
chn_k "periods", 3
chn_k "loading", 3
chn_k "loaded", 3
chn_k "items", 3
chn_S "last", 3
giState jsonloads "{\"n\": 0}"

; Changes its document and reads it back every period: a period that
; found another value counts as wrong.
instr 1
  kc timeinstk
  jsonptrrplvalk giState, "/n", kc
  kn jsonptrvalk giState, "/n"
  kwrong init 0
  kwrong += kn == kc ? 0 : 1
  chnset kwrong, "wrong"
  chnset kc, "periods"
endin

instr 2
  chnset 1, "loading"
  ibig jsonload )" + orc_string(path) + R"(
  chnset(jsonsize(jsonptr(ibig, "/items")), "items")
  Slast jsonptrval ibig, "/items/399999/name"
  chnset Slast, "last"
  chnset 1, "loaded"
endin
)"));
  host.score("i 1 0 -1");
  // The readers play before the load starts and while it runs.
  for (int i = 0; i < 200 && host.channel("periods") < 10; ++i) {
    host.run(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.score("i 2 0 0");
  double periods_before = 0;
  for (int i = 0; i < 600000 && host.channel("loaded") != 1; ++i) {
    host.run(1);
    if (host.channel("loading") != 1)
      periods_before = host.channel("periods");
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const double periods_during = host.channel("periods") - periods_before;
  host.run(10);
  EXPECT_TRUE(no_error(host.take_messages()));
  ASSERT_EQ(host.channel("loaded"), 1);
  EXPECT_EQ(host.channel("items"), elements + 1);
  EXPECT_EQ(host.text_channel("last"), "item number 399999");
  EXPECT_EQ(host.channel("wrong"), 0);
  // Periods went on while the file was read and parsed (at init without
  // --realtime, the load holds up the period it starts in).
  EXPECT_GT(periods_during, 1) << "the performance waited for the load";
  std::remove(path.c_str());
}
