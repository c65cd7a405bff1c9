// jsonloadsk: JSON text parsed into an existing document at control rate,
// as it arrives from OSC or a network channel.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::Host;
using tovrik::test::no_error;

// A new text every second period; the one of period 5 is not JSON. The
// status says what happened in each period, the reading after it shows the
// document the handle names.
TEST(ControlParse, ParsesOnlyAChangedTextAndKeepsTheDocumentOnFailure) {
  Host host;
  auto out = host.play(R"(
    ih jsoninit
    kc timeinstk
    kn = int(kc / 2)
    if kc == 5 then
      Stext strcpyk "{\"n\": oops}"
    else
      Stext sprintfk "{\"n\": %d}", kn
    endif
    kstatus, Serror jsonloadsk ih, Stext
    kv jsonptrvalk ih, "/n"
    printf "P%d %d %d [%s]\n", kc, kc, kstatus, kv, Serror
  )",
                       7);
  EXPECT_TRUE(no_error(out)) << out;
  for (const char *line :
       {"P1 0 0 []\n", "P2 1 1 []\n", "P3 0 1 []\n", "P4 1 2 []\n",
        "P5 -1 2 [Expected value at line 1 and column 7]\n",
        "P6 1 3 []\n", "P7 0 3 []\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

// The first text is parsed at init; other notes holding the handle read
// what the last parse left.
TEST(ControlParse, FirstTextAtInitAndSharedByHandle) {
  Host host;
  ASSERT_TRUE(host.compile("gih jsoninit\n"));
  auto out = host.play(R"(
    kstatus, Serror jsonloadsk gih, "[1, 2]"
    chnset(i(kstatus), "status")
    itype jsontype gih
    chnset itype, "type"
    ksize jsonsizek gih
    printf "S%d\n", ksize, ksize
  )");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.channel("status"), 1);
  EXPECT_EQ(host.channel("type"), 4);
  EXPECT_NE(out.find("S2\n"), std::string::npos) << out;
  out = host.play("S1 jsondumps gih, 0\nchnset S1, \"doc\"\n");
  EXPECT_EQ(host.text_channel("doc"), "[1,2]");
}

// Nothing stops the note: a handle that names no document, or a document
// destroyed, is reported in the outputs.
TEST(ControlParse, MissingDocumentsAreReportedNotFatal) {
  struct Case {
    const char *lines;
    const char *error;
  } cases[] = {
      {"ih = 99", "cannot obtain data from handle"},
      {"ih jsoninit\njsondestroy ih", "object has been destroyed"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(std::string(c.lines) + R"(
      kc timeinstk
      Stext sprintfk "[%d]", kc
      kstatus, Serror jsonloadsk ih, Stext
      printf "P%d %d %s\n", kc, kc, kstatus, Serror
    )",
                         2);
    EXPECT_TRUE(no_error(out)) << c.lines << ": " << out;
    EXPECT_NE(out.find("P3 -1 " + std::string(c.error) + "\n"),
              std::string::npos)
        << c.lines << ": " << out;
  }
}

// A document destroyed by another note while the text stays the same is
// reported in the first period after the destroy, and in every later one.
TEST(ControlParse, DestroyedDocumentIsReportedWhileTheTextStaysTheSame) {
  Host host;
  ASSERT_TRUE(host.compile(R"(
gih jsoninit
instr 100
  jsondestroy gih
endin
)"));
  auto out = host.play(R"(
    kc timeinstk
    if kc == 2 then
      event "i", 100, 0, 0
    endif
    kstatus, Serror jsonloadsk gih, "[1]"
    printf "P%d %d [%s]\n", kc, kc, kstatus, Serror
  )",
                       5);
  EXPECT_TRUE(no_error(out)) << out;
  // The destroy runs at the start of period 3, before this note's period.
  for (const char *line : {"P1 0 []\n", "P2 0 []\n", "P3 -1 [object has been destroyed]\n",
                           "P4 -1 [object has been destroyed]\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST(ControlParse, TypeFollowsTheParsedRoot) {
  Host host;
  auto out = host.play(R"(
    ih jsoninit
    kc timeinstk
    Stext strcpyk "{}"
    if kc == 2 then
      Stext strcpyk "\"text\""
    elseif kc == 3 then
      Stext strcpyk "null"
    endif
    kstatus, Serror jsonloadsk ih, Stext
    ktype jsontypek ih
    printf "T%d %d\n", kc, kc, ktype
  )",
                       3);
  EXPECT_TRUE(no_error(out)) << out;
  for (const char *line : {"T1 5\n", "T2 1\n", "T3 0\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}
