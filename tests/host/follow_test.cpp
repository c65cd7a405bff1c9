// jsonptrfollowk: control-rate reads that never stop the note. A follower
// keeps its previous value (or takes its default) and says so in its found
// output while the member is missing or of a kind it cannot convert.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;
using tovrik::test::print_numbers_k;
using tovrik::test::print_texts_k;

namespace {

// A document that changes under the followers: in period 2 the members are
// removed, in period 3 they hold values of another kind, in period 4 they
// are back with new values. The writes come before the followers in the
// instrument, so each period's reads see that period's document.
const char *const changing = R"(
ih jsonloads {{ {"n": 1, "s": "x", "l": [1, 2], "t": ["a"]} }}
knew[] fillarray 4, 5, 6
Snew[] fillarray "c", "d"
kc timeinstk
if kc == 2 then
  jsonptrrmk ih, "/n"
  jsonptrrmk ih, "/s"
  jsonptrrmk ih, "/l"
  jsonptrrmk ih, "/t"
elseif kc == 3 then
  jsonptraddvalk ih, "/n", "seven"
  jsonptraddvalk ih, "/s", 5
  jsonptraddvalk ih, "/l", 3
  jsonptraddvalk ih, "/t", "b"
elseif kc == 4 then
  jsonptrrplvalk ih, "/n", 7
  jsonptrrplvalk ih, "/s", "y"
  jsoninsertvalk ih, "l", knew
  jsoninsertvalk ih, "t", Snew
endif
)";

} // namespace

TEST(Follow, NumbersKeepTheirValueOrTakeTheDefault) {
  Host host;
  auto out = host.play(std::string(changing) + R"(
kv, kf jsonptrfollowk ih, "/n"
kd, kfd jsonptrfollowk ih, "/n", -1
printf "P%d %g %d %g %d\n", kc, kc, kv, kf, kd, kfd
)",
                       4);
  EXPECT_TRUE(no_error(out)) << out;
  for (const char *line : {"P1 1 1 1 1\n", "P2 1 0 -1 0\n", "P3 1 0 -1 0\n",
                           "P4 7 1 7 1\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST(Follow, TextsKeepTheirValueOrTakeTheDefault) {
  Host host;
  auto out = host.play(std::string(changing) + R"(
Sv, kf jsonptrfollowk ih, "/s"
Sd, kfd jsonptrfollowk ih, "/s", "none"
printf "P%d %s %d %s %d\n", kc, kc, Sv, kf, Sd, kfd
)",
                       4);
  EXPECT_TRUE(no_error(out)) << out;
  // A number is a value as text too, as jsonptrval gives it.
  for (const char *line : {"P1 x 1 x 1\n", "P2 x 0 none 0\n",
                           "P3 5.0 1 5.0 1\n", "P4 y 1 y 1\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST(Follow, ArraysKeepTheirMembers) {
  Host host;
  auto out = host.play(std::string(changing) + R"(
kl[], kfl jsonptrfollowk ih, "/l"
St[], kft jsonptrfollowk ih, "/t"
printf "F%d %d %d\n", kc, kc, kfl, kft
)" + print_numbers_k("kl", "L") +
                           print_texts_k("St", "T"),
                       4);
  EXPECT_TRUE(no_error(out)) << out;
  for (const char *line :
       {"F1 1 1\n", "F2 0 0\n", "F3 0 0\n", "F4 1 1\n", "L 1|2|\n",
        "T a|\n", "L 4|5|6|\n", "T c|d|\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_EQ(out.find("L 3"), std::string::npos) << out;
}

// The first read is made at init, so the outputs can be used there.
TEST(Follow, FirstReadAtInit) {
  Host host;
  auto out = host.play(load(R"({"n": 3, "s": "x", "l": [1, 2, 3]})") + R"(
kv, kf jsonptrfollowk ih, "/n"
Sv, kfs jsonptrfollowk ih, "/s"
kl[], kfl jsonptrfollowk ih, "/l"
kmissing[], kfm jsonptrfollowk ih, "/none"
Sinit sprintf "%g %d %s %d %d %d %d", i(kv), i(kf), Sv, i(kfs), lenarray(kl), i(kfl), lenarray(kmissing)
chnset Sinit, "init"
)");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("init"), "3 1 x 1 3 1 0");
}

// Nothing a follower meets stops the note: it goes on and reports 0.
TEST(Follow, NeverStopsTheNote) {
  struct Case {
    const char *lines;
  } cases[] = {
      {"ih jsonloads \"[1]\"\nkv, kf jsonptrfollowk ih, \"no slash\""},
      {"ih jsonloads \"[1]\"\nkv, kf jsonptrfollowk ih, \"/5\""},
      {"ih jsonloads \"[1]\"\nkv, kf jsonptrfollowk ih, \"/0/x\""},
      {"ih jsonloads \"[[1]]\"\nkv, kf jsonptrfollowk ih, \"/0\""},
      {"kv, kf jsonptrfollowk 99, \"/a\""},
      {"kv, kf jsonptrfollowk -1, \"/a\""},
      // Destroyed after the follower found it, and before.
      {"ih jsonloads \"[1]\"\nkv, kf jsonptrfollowk ih, \"/0\"\njsondestroy ih"},
      {"ih jsonloads \"[1]\"\njsondestroy ih\nkv, kf jsonptrfollowk ih, \"/0\""},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(std::string(c.lines) +
                             "\nkc timeinstk\n"
                             "printf \"P%d %d\\n\", kc, kc, kf\n",
                         2);
    EXPECT_TRUE(no_error(out)) << c.lines << ": " << out;
    EXPECT_NE(out.find("P3 0\n"), std::string::npos) << c.lines << ": " << out;
  }
}
