// Text from the orchestra that is not UTF-8 (bytes made with sprintf "%c",
// Latin-1 read from a file) is refused where it would enter a document, and
// the document stays as it was, so every saved file can be loaded again.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;

namespace {

// Sbad: "ab" then the byte 0xFF; Slatin: "caf" then Latin-1 e-acute (a lead
// byte with nothing after it); Sgood: "caf" then e-acute in UTF-8.
const char *const texts =
    "Sbad sprintf \"ab%c\", 255\n"
    "Slatin sprintf \"caf%c\", 233\n"
    "Sgood sprintf \"caf%c%c\", 195, 169\n";

const char *const start = R"({"a":1,"l":[0]})";

// Runs the lines on the document `start` (handle ih) and gives what the host
// printed; the document's text afterwards, read by a later note, is in
// channel "doc".
std::string run(Host &host, const std::string &lines) {
  auto out = host.play(load(start, "gih") + "ih = gih\n" + texts + lines);
  host.play("Sdoc_ jsondumps gih, 0\nchnset Sdoc_, \"doc\"\n");
  return out;
}

} // namespace

TEST(Utf8Input, RefusedWhereItEntersADocument) {
  struct Case {
    const char *lines;
    const char *error;
  } cases[] = {
      {"jsoninsertval ih, \"k\", Sbad", "text is not valid UTF-8 at byte 3"},
      {"jsoninsertval ih, \"k\", Slatin", "text is not valid UTF-8 at byte 4"},
      {"jsoninsertval ih, Sbad, 1", "key is not valid UTF-8 at byte 3"},
      {"jsoninsertval ih, Slatin, \"v\"", "key is not valid UTF-8 at byte 4"},
      {"iv jsoninit\njsoninsert ih, Sbad, iv", "key is not valid UTF-8 at byte 3"},
      {"Sv[] fillarray \"x\", Sbad\njsoninsertval ih, \"k\", Sv",
       "text is not valid UTF-8 at byte 3"},
      // Nothing of the pairs is set when a later one is refused.
      {"Sk[] fillarray \"x\", Sbad\niv[] fillarray 1, 2\n"
       "jsoninsertval ih, Sk, iv",
       "key is not valid UTF-8 at byte 3"},
      {"Sk[] fillarray \"x\", \"y\"\nSv[] fillarray \"1\", Slatin\n"
       "jsoninsertval ih, Sk, Sv",
       "text is not valid UTF-8 at byte 4"},
      {"jsonptraddval ih, \"/k\", Sbad", "text is not valid UTF-8 at byte 3"},
      {"jsonptrrplval ih, \"/a\", Sbad", "text is not valid UTF-8 at byte 3"},
      {"jsonpathrplval ih, \"$.a\", Sbad", "text is not valid UTF-8 at byte 3"},
      // Appended to a copy of the first text: Csound 7's strcat into
      // another output reads as many bytes of its first input as the
      // output holds.
      {"Sp = \"/\"\nSp strcat Sp, Sbad\njsonptraddval ih, Sp, 1",
       "pointer is not valid UTF-8 at byte 4"},
      {"Sp = \"/n/\"\nSp strcat Sp, Slatin\njsonptrrplval ih, Sp, 1",
       "pointer is not valid UTF-8 at byte 7"},
      // The fragment form is checked once its escapes are decoded; the
      // byte counted is where the escape starts.
      {"jsonptraddval ih, \"#/x%FF\", 1", "pointer is not valid UTF-8 at byte 4"},
      {"iv jsoninit\njsonptradd ih, \"#/n/%C3\", iv",
       "pointer is not valid UTF-8 at byte 5"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = run(host, c.lines);
    EXPECT_TRUE(has_init_error(out, c.error)) << c.lines << ": " << out;
    EXPECT_EQ(host.text_channel("doc"), start) << c.lines;
  }
}

TEST(Utf8Input, RefusedAtControlRateWithoutChangingTheDocument) {
  struct Case {
    const char *lines;
    const char *error;
  } cases[] = {
      {"jsoninsertvalk ih, \"k\", Sbad", "text is not valid UTF-8 at byte 3"},
      {"jsoninsertvalk ih, Slatin, 1", "key is not valid UTF-8 at byte 4"},
      {"jsonptraddvalk ih, \"/k\", Sbad", "text is not valid UTF-8 at byte 3"},
      {"jsonptrrplvalk ih, \"#/a%E9\", 1", "pointer is not valid UTF-8 at byte 4"},
      {"jsonpathrplvalk ih, \"$.a\", Sbad", "text is not valid UTF-8 at byte 3"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = run(host, c.lines);
    EXPECT_TRUE(has_perf_error(out, c.error)) << c.lines << ": " << out;
    EXPECT_EQ(host.text_channel("doc"), start) << c.lines;
  }
}

TEST(Utf8Input, ValidTextStillEnters) {
  Host host;
  auto out = run(host, "jsoninsertval ih, Sgood, Sgood\n"
                       "jsonptraddval ih, \"#/l/-\", \"%C3%A9\"\n"
                       "jsonptraddval ih, \"#/%C3%A9\", 2\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("doc"),
            "{\"a\":1,\"caf\xc3\xa9\":\"caf\xc3\xa9\",\"l\":[0,\"%C3%A9\"],"
            "\"\xc3\xa9\":2.0}");
}

// Reading with such a text changes nothing and is not refused: it names
// nothing, as any unknown key does.
TEST(Utf8Input, ReadsWithSuchTextFindNothing) {
  Host host;
  auto out = run(host, "Sv jsongetval ih, Sbad\n");
  EXPECT_TRUE(has_init_error(out, "Key not found: 'ab\xFF'")) << out;
}
