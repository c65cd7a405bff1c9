// Documents by handle, in a real host.
#include <gtest/gtest.h>

#include <csound/csound.h>

#include "support/host.h"

using tovrik::test::has_init_error;
using tovrik::test::Host;

// Destroying i1 does not free its number: the fourth document gets 3, not 1, so a stale handle
// can't come to name a newer document.
TEST(Store, HandlesNumberFromZeroAndAreNeverReused) {
  Host host;
  auto out = host.play(R"(
    i0 jsoninit
    i1 jsoninit
    i2 jsoninit
    jsondestroy i1
    i3 jsoninit
    chnset i0, "h0"
    chnset i1, "h1"
    chnset i2, "h2"
    chnset i3, "h3"
  )");
  EXPECT_EQ(host.channel("h0"), 0);
  EXPECT_EQ(host.channel("h1"), 1);
  EXPECT_EQ(host.channel("h2"), 2);
  EXPECT_EQ(host.channel("h3"), 3);
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
}

TEST(Store, HandleResolution) {
  struct Case {
    const char *handle;
    const char *error; // nullptr: resolves
  } cases[] = {
      {"1.9", nullptr},
      {"-0.5", nullptr},
      {"-1", "cannot obtain data from handle"},
      {"7", "cannot obtain data from handle"},
      {"1e12", "cannot obtain data from handle"},
      {"-1e12", "cannot obtain data from handle"},
      {"2", "object has been destroyed"},
  };
  Host host;
  host.play("i0 jsoninit\ni1 jsoninit\ni2 jsoninit\njsondestroy i2");
  for (const auto &c : cases) {
    auto out = host.play(std::string("jsondestroy ") + c.handle + "\n");
    if (c.error)
      EXPECT_TRUE(has_init_error(out, c.error)) << c.handle << ": " << out;
    else
      EXPECT_EQ(out.find("ERROR"), std::string::npos) << c.handle << ": " << out;
    // Each successful destroy consumed one document; make them again.
    host.play("i0 jsoninit");
  }
}

TEST(Store, DestroyTwiceReportsDestroyed) {
  Host host;
  auto out = host.play("i0 jsoninit\njsondestroy i0\njsondestroy i0");
  EXPECT_TRUE(has_init_error(out, "object has been destroyed")) << out;
}

// NaN compares false with every number, so a range check that only looks for too small or too
// large would let it through.
TEST(Store, NaNHandleNamesNoSlot) {
  Host host;
  auto out = host.play("i0 jsoninit\ninan = 0/0\njsondestroy inan");
  EXPECT_TRUE(has_init_error(out, "cannot obtain data from handle")) << out;
}

TEST(Store, NewDocumentIsAnEmptyObject) {
  Host host;
  auto out = host.play(R"(
    i0 jsoninit
    S0 jsondumps i0, 0
    chnset S0, "text"
    itype jsontype i0
    chnset itype, "type"
  )");
  EXPECT_EQ(host.text_channel("text"), "{}") << out;
  EXPECT_EQ(host.channel("type"), 5);
}

TEST(Store, ResetReleasesDocumentsAndStartsNumberingAgain) {
  Host host;
  host.play("i0 jsonloads \"[1, 2, 3]\"\ni1 jsoninit");
  // The reset also drops the host's options, so both are set again before the start; without the
  // plugin option the json opcodes would be unknown.
  csoundReset(host.csound());
  csoundSetOption(host.csound(), "-n");
  csoundSetOption(host.csound(), tovrik::test::plugin_option().c_str());
  ASSERT_EQ(csoundStart(host.csound()), 0);
  auto out = host.play("i0 jsoninit\nchnset i0, \"h\"");
  // Numbers 0 and 1 were in use before the reset; a store that outlived it would answer 2.
  EXPECT_EQ(host.channel("h"), 0) << out;
}
