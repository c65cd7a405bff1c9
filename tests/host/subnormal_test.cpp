// Numbers too small for the normal range, inside a running host. The host
// performs with denormals treated as zero, so every step that reads, holds
// or writes such a number must work from its bits, not from arithmetic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <csound/csound.h>

#include "host/host_version.h"
#include "support/host.h"
#include "support/orchestra.h"
#include "json/reader.h"
#include "json/writer.h"

using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;

namespace {

const char *const tiny_text =
    "[5e-324, -5e-324, 1e-310, -1e-310, 2.225073858507201e-308, "
    "2.2250738585072014e-308, -0.0, 0.0]";
const char *const tiny_compact =
    "[5e-324,-5e-324,1e-310,-1e-310,2.225073858507201e-308,"
    "2.2250738585072014e-308,0.0,0.0]";

} // namespace

// The same text outside the host, as the reference for what the host gives.
TEST(Subnormal, EngineKeepsThemOutsideTheHost) {
  EXPECT_EQ(tovrik::to_compact(tovrik::parse(tiny_text, tovrik::arena::heap())), tiny_compact);
}

TEST(Subnormal, EveryTextOutputKeepsThem) {
  auto path = std::filesystem::temp_directory_path() /
              ("tovrik-subnormal-" + std::to_string(getpid()) + ".json");
  struct Case {
    const char *what;
    std::string body;
    const char *expected;
  } cases[] = {
      {"jsondumps", "S1 jsondumps ih, 0\nchnset S1, \"out\"\n", tiny_compact},
      {"jsondumpsk", "S1 jsondumpsk ih, 0\nchnset S1, \"out\"\n",
       tiny_compact},
      {"jsonptrval.S", "S1 jsonptrval ih, \"/2\"\nchnset S1, \"out\"\n",
       "1e-310"},
      {"jsonptrvalk.S", "S1 jsonptrvalk ih, \"/3\"\nchnset S1, \"out\"\n",
       "-1e-310"},
      {"jsongetval.Si", "S1 jsongetval ih, 1\nchnset S1, \"out\"\n",
       "-5e-324"},
      {"jsonarrval.S",
       "S1[] jsonarrval ih\nS2 strcat S1[0], S1[4]\nchnset S2, \"out\"\n",
       "5e-3242.225073858507201e-308"},
      {"jsondump then jsonload",
       "jsondump ih, \"" + path.string() + "\", 0\n" +
           "ib jsonload \"" + path.string() + "\"\n" +
           "S1 jsondumps ib, 0\nchnset S1, \"out\"\n",
       tiny_compact},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(tiny_text) + c.body);
    EXPECT_TRUE(no_error(out)) << c.what << ": " << out;
    EXPECT_EQ(host.text_channel("out"), c.expected) << c.what;
  }
  std::filesystem::remove(path);
}

// Numbers the orchestra gives arrive as they are: a subnormal computed in
// the orchestra's global code (before performance starts flushing) and
// stored at init keeps its bits.
TEST(Subnormal, NumbersFromTheOrchestraKeepTheirBits) {
#if TOVRIK_CSOUND_7
  GTEST_SKIP() << "Csound 7 flushes the orchestra's own 1e-300 * 1e-10 to 0";
#endif
  Host host;
  ASSERT_TRUE(host.compile("gitiny = 1e-300 * 1e-10\n"
                           "gineg = -1e-300 * 1e-10\n"));
  auto out = host.play("ih jsoninit\n"
                       "jsoninsertval ih, \"a\", gitiny\n"
                       "jsoninsertval ih, \"b\", gineg\n"
                       "S1 jsondumps ih, 0\nchnset S1, \"out\"\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("out"), R"({"a":1e-310,"b":-1e-310})");
}

// The same for subnormals the orchestra reads from channels the host set:
// Csound 7 flushes the orchestra's arithmetic, but a channel's number is
// copied as it is on both hosts.
TEST(Subnormal, NumbersFromChannelsKeepTheirBits) {
  Host host;
  csoundSetControlChannel(host.csound(), "tiny", 1e-310);
  csoundSetControlChannel(host.csound(), "negative", -1e-310);
  auto out = host.play("ih jsoninit\n"
                       "itiny chnget \"tiny\"\n"
                       "ineg chnget \"negative\"\n"
                       "jsoninsertval ih, \"a\", itiny\n"
                       "jsoninsertval ih, \"b\", ineg\n"
                       "S1 jsondumps ih, 0\nchnset S1, \"out\"\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("out"), R"({"a":1e-310,"b":-1e-310})");
}

// Comparisons inside queries see the numbers, not zero.
TEST(Subnormal, QueriesCompareThemExactly) {
  struct Case {
    const char *path;
    const char *expected;
  } cases[] = {
      {"$[?(@ > 0)]",
       "[5e-324,1e-310,2.225073858507201e-308,2.2250738585072014e-308]"},
      {"$[?(@ < 0)]", "[-5e-324,-1e-310]"},
      {"$[?(@ == 0)]", "[0.0,0.0]"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(tiny_text) + "ir jsonpath ih, \"" + c.path +
                         "\"\nS1 jsondumps ir, 0\nchnset S1, \"out\"\n");
    EXPECT_TRUE(no_error(out)) << c.path << ": " << out;
    EXPECT_EQ(host.text_channel("out"), c.expected) << c.path;
  }
}

// Control-rate number reads move the numbers without switching the host's
// mode: a stored subnormal arrives as it is, and one written as a string is
// read exactly all the same.
TEST(Subnormal, ControlRateNumberReadsKeepThem) {
  struct Case {
    const char *what;
    const char *body;
    double expected;
  } cases[] = {
      {"jsonptrval.k", "kv jsonptrval ih, \"/a/0\"\n", 1e-310},
      {"jsonptrval.k of a string", "kv jsonptrval ih, \"/s\"\n", -1e-310},
      {"jsongetvalk.kS", "kv jsongetvalk ih, \"s\"\n", -1e-310},
      {"jsonptrfollowk.k", "kv, kf jsonptrfollowk ih, \"/a/1\"\n", 5e-324},
      {"jsonptrfollowk.k of a string", "kv, kf jsonptrfollowk ih, \"/s\"\n", -1e-310},
      {"jsonptrval.ka", "kvs[] jsonptrval ih, \"/a\"\nkv = kvs[0]\n", 1e-310},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(R"({"a": [1e-310, 5e-324], "s": "-1e-310"})") + c.body +
                             "chnset kv, \"out\"\n",
                         3);
    EXPECT_TRUE(no_error(out)) << c.what << ": " << out;
    EXPECT_EQ(host.channel("out"), c.expected) << c.what;
  }
}
