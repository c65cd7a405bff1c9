// jsoninsertjson, jsonptrrpljson and their control-rate forms: a member or
// a pointer's target set to any JSON value given as JSON text. A text the
// reader refuses gives the reader's own message and changes nothing.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"
#include "support/warm_allocations.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::no_error;
using tovrik::test::orc_string;

namespace {

struct Case {
  const char *text;
  const char *dumped;
};
// Every kind of value, and the text around it the reader allows.
const Case values[] = {
    {"true", "true"},
    {"false", "false"},
    {"null", "null"},
    {" [1,[2,3]] ", "[1,[2,3]]"},
    {R"({"a":1})", R"({"a":1})"},
    {R"("saw")", R"("saw")"},
    {"-2.5e3", "-2500.0"},
    {"[ ]\t", "[]"},
};

// The member "v" of a one-member object, and the text of the document.
std::string set_and_dump(Host &host, const std::string &lines) {
  host.play(lines + "Sd jsondumps ih, 0\nchnset Sd, \"doc\"\n");
  return host.text_channel("doc");
}

} // namespace

TEST(JsonTextValues, MembersAndPointerTargetsTakeAnyValue) {
  Host host;
  for (const Case &c : values) {
    SCOPED_TRACE(c.text);
    const std::string text = orc_string(c.text);
    EXPECT_EQ(set_and_dump(host, "ih jsonloads \"{\\\"v\\\": 0}\"\n"
                                 "jsoninsertjson ih, \"v\", " + text + "\n"),
              std::string(R"({"v":)") + c.dumped + "}");
    EXPECT_EQ(set_and_dump(host, "ih jsonloads \"[{\\\"v\\\": 0}]\"\n"
                                 "jsonptrrpljson ih, \"/0/v\", " + text + "\n"),
              std::string(R"([{"v":)") + c.dumped + "}]");
  }
  // The pointer form creates what is missing on the way, as jsonptrrplval does.
  EXPECT_EQ(set_and_dump(host, "ih jsoninit\n"
                               "jsonptrrpljson ih, \"/a/b\", \"[true]\"\n"),
            R"({"a":{"b":[true]}})");
}

// The text is refused with exactly what jsonloads says of it, and the
// document keeps its value; a place that cannot be set is refused with
// the message of the existing setters.
TEST(JsonTextValues, RefusalsAtInitLeaveTheDocumentAsItWas) {
  struct Refusal {
    const char *set;     // the setting line, on ih = {"v": 0}
    const char *message; // "" for the message jsonloads gives for `text`
    const char *text;
  } refusals[] = {
      {"jsoninsertjson ih, \"v\", \"{\\\"n\\\": oops}\"", "", R"({"n": oops})"},
      {"jsonptrrpljson ih, \"/v\", \"[1,\"", "", "[1,"},
      {"jsoninsertjson ih, \"v\", \"1 2\"", "", "1 2"},
      {"jsoninsertjson ih, \"v\", \"\"", "", ""},
      {"jsonptrrpljson ih, \"/v/0\", \"true\"", nullptr, nullptr},
      {"ih = 42\njsoninsertjson ih, \"v\", \"true\"",
       "cannot obtain data from handle", nullptr},
  };
  Host host;
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.set);
    std::string expected = r.message ? r.message : "";
    if (r.text) {
      auto parsed = host.play("ix jsonloads " + orc_string(r.text) + "\n");
      // jsonloads reports the reader's message as an init error.
      auto at = parsed.find("INIT ERROR");
      ASSERT_NE(at, std::string::npos) << parsed;
      auto colon = parsed.find(": ", at);
      expected = parsed.substr(colon + 2, parsed.find('\n', colon) - colon - 2);
    }
    auto out = host.play(std::string("ih jsonloads \"{\\\"v\\\": 0}\"\n") +
                         r.set + "\n");
    if (r.message || r.text)
      EXPECT_TRUE(has_init_error(out, expected)) << expected << "\n" << out;
    else
      EXPECT_TRUE(has_init_error(out, "")) << out;
  }
  // The document is unchanged by a refused text.
  ASSERT_TRUE(host.compile("gikept jsonloads \"{\\\"v\\\": 0}\"\n"));
  host.play("jsoninsertjson gikept, \"v\", \"[1,\"\n"
            "jsonptrrpljson gikept, \"/v\", \"[1,\"\n");
  host.play("Sd jsondumps gikept, 0\nchnset Sd, \"kept\"\n");
  EXPECT_EQ(host.text_channel("kept"), R"({"v":0})");
}

// At control rate the member follows the text of each period; a refused
// text stops the note with the reader's message and the document keeps
// the value of the period before.
TEST(JsonTextValues, ControlRateSetsEveryPeriodAndRefusesBadText) {
  Host host;
  ASSERT_TRUE(host.compile("gih jsoninit\n"));
  auto out = host.play(R"(
    kc timeinstk
    if kc % 2 == 1 then
      Son strcpyk "true"
    else
      Son strcpyk "false"
    endif
    if kc == 4 then
      Sv strcpyk "[1, oops]"
    else
      Sv sprintfk "[%d, {\"on\": %s}]", kc, Son
    endif
    jsoninsertjsonk gih, "m", Sv
    jsonptrrpljsonk gih, "/p/q", Sv
    Sd jsondumpsk gih, 0
    printf "P%d %s\n", kc, kc, Sd
  )",
                       5);
  for (const char *line :
       {R"(P1 {"m":[1,{"on":true}],"p":{"q":[1,{"on":true}]}})",
        R"(P2 {"m":[2,{"on":false}],"p":{"q":[2,{"on":false}]}})",
        R"(P3 {"m":[3,{"on":true}],"p":{"q":[3,{"on":true}]}})"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
  EXPECT_EQ(out.find("P4 "), std::string::npos) << out;
  EXPECT_TRUE(has_perf_error(out, "Expected value at line 1 and column 5")) << out;
  out = host.play("Sd jsondumps gih, 0\nchnset Sd, \"doc\"\n");
  EXPECT_EQ(host.text_channel("doc"),
            R"({"m":[3,{"on":true}],"p":{"q":[3,{"on":true}]}})");
}

// Once warm, a control-rate set parses into the document's own memory and
// takes no heap block: containers, long strings, both forms.
TEST(JsonTextValues, WarmControlRateSetsAllocateNothing) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  Host host;
  EXPECT_EQ(tovrik::test::warm_allocations(host, R"(
    instr 100
      ih jsonloads {{ {"list": [], "deep": {"a": [0]} } }}
      ; Texts of the orchestra's own, switched by branches: a text made
      ; every period by sprintfk or a conditional takes a block of the host's.
      kc timeinstk
      if kc % 2 == 0 then
        jsoninsertjsonk ih, "list", "[1, true, null, {\"name\": \"a name long enough to need a block\"}]"
        jsonptrrpljsonk ih, "/deep/a/0", "{\"other\": [false, \"another long text that needs a block\"]}"
      else
        jsoninsertjsonk ih, "list", "{\"other\": [false, \"another long text that needs a block\"]}"
        jsonptrrpljsonk ih, "/deep/a/0", "[1, true, null, {\"name\": \"a name long enough to need a block\"}]"
      endif
      Sdoc jsondumpsk ih, 0
      chnset Sdoc, "doc"
    endin
  )"), 0u);
  EXPECT_NE(host.text_channel("doc").find("a name long enough"), std::string::npos);
}
