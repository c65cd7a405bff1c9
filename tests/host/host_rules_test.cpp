// What the host does with the plugin's rows and outputs, where Csound 6
// and Csound 7 have different rules: an init form runs once a note, a
// string output copied by the orchestra arrives whole, and a control-rate
// string output is seen as changed every period.
#include <gtest/gtest.h>

#include <string>

#include "host/host_version.h"
#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;

// An init form does its work once, however many periods its note plays
// (Csound 7 would run any performance routine an init row had).
TEST(HostRules, InitFormsWorkOncePerNote) {
  Host host;
  ASSERT_TRUE(host.compile("gilist jsonloads \"[]\"\n"));
  auto out = host.play("jsonptraddval gilist, \"/-\", 1\n"
                       "chnset(jsonsize(gilist), \"size\")\n",
                       20);
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.channel("size"), 1);
  out = host.play("S1 jsondumps gilist, 0\nchnset S1, \"list\"\n", 20);
  EXPECT_EQ(host.text_channel("list"), "[1.0]");
}

// The orchestra copies the plugin's string outputs (Csound 7 copies by the
// size, which must count the terminator, into a new block when the text is
// longer than the 64 bytes a string variable starts with): the copy is the
// text, no more.
TEST(HostRules, CopiedTextOutputsEndWithTheText) {
  const std::string long_text(100, 'x');
  const std::string document = "{\"a\":[\"" + long_text + "\"]}";
  Host host;
  auto out = host.play(load(document) +
                       "S1 jsondumps ih, 0\n"
                       "S2 = S1\n"
                       "chnset(strlen(S2), \"copy_length\")\n"
                       "chnset S2, \"copy\"\n"
                       "Sv jsonptrval ih, \"/a\"\n"
                       "S3 = Sv\n"
                       "chnset(strlen(S3), \"value_length\")\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("copy"), document);
  EXPECT_EQ(host.channel("copy_length"), document.size());
  EXPECT_EQ(host.channel("value_length"), long_text.size() + 4);
}

// A control-rate string output assigned to another variable every period
// is followed there (Csound 7 copies only a string stamped in the period).
TEST(HostRules, ControlRateTextOutputsAreFollowedByAssignment) {
#if !TOVRIK_CSOUND_7
  GTEST_SKIP() << "Csound 6 assigns a string with = at init only";
#endif
  Host host;
  ASSERT_TRUE(host.compile("gidoc jsonloads \"{\\\"n\\\": 0}\"\n"));
  auto out = host.play("kn init 0\n"
                       "kn += 1\n"
                       "jsonptrrplvalk gidoc, \"/n\", kn\n"
                       "Sk jsondumpsk gidoc, 0\n"
                       "Scopy = Sk\n"
                       "printf \"copy %s\\n\", kn, Scopy\n",
                       3);
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_NE(out.find("copy {\"n\":1.0}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("copy {\"n\":3.0}\n"), std::string::npos) << out;
}
