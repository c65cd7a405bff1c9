// JSON Lines files: jsonloadlines reads one into an array document.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/host.h"
#include "support/orchestra.h"
#include "support/temporary_file.h"

using tovrik::test::has_init_error;
using tovrik::test::Host;
using tovrik::test::no_error;
using tovrik::test::orc_string;
using tovrik::test::temporary_path;
using tovrik::test::temporary_file;

namespace {

// The array a file's lines give, as compact text, or the init error.
std::string load_lines(Host &host, const std::string &path) {
  auto out = host.play("ih jsonloadlines " + orc_string(path) +
                       "\nSd jsondumps ih, 0\nchnset Sd, \"doc\"\n");
  if (!no_error(out))
    return out;
  return host.text_channel("doc");
}

} // namespace

TEST(JsonLines, EveryLineIsAnElement) {
  struct Case {
    const char *text;
    const char *array;
  } cases[] = {
      {"{\"a\":1}\n[2]\n\"three\"\n", R"([{"a":1},[2],"three"])"},
      {"1\n2", "[1,2]"},                      // no newline at the end
      {"true\r\nnull\r\n", "[true,null]"},    // CRLF
      {"\n  \n{\"a\":1}\n\t\n\n", R"([{"a":1}])"}, // blank lines skipped
      {"", "[]"},
      {"  {\"a\" : [1, 2] }  \n", R"([{"a":[1,2]}])"},
  };
  Host host;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(load_lines(host, temporary_file("lines.jsonl", c.text)), c.array);
  }
}

// A bad line gives the reader's message with its line in the file; a
// missing file gives jsonload's message, word for word.
TEST(JsonLines, RefusalsNameTheLineOrTheFile) {
  Host host;
  auto out = load_lines(host, temporary_file("bad.jsonl", "1\n\n[2,\n3\n"));
  // A line is a text of its own: one that stops short ends there.
  EXPECT_TRUE(has_init_error(out, "Unexpected end of file at line 3 and column 4"))
      << out;
  out = load_lines(host, temporary_file("bad2.jsonl", "{\"a\":1}\n{\"b\": oops}\n"));
  EXPECT_TRUE(has_init_error(out, "Expected value at line 2 and column 7")) << out;

  for (const std::string &name : {std::string("no-such.jsonl"),
                                 temporary_path("no-such.jsonl")}) {
    SCOPED_TRACE(name);
    auto loaded = host.play("ih jsonload " + orc_string(name) + "\n");
    auto lines = host.play("ih jsonloadlines " + orc_string(name) + "\n");
    auto at = loaded.find("INIT ERROR");
    ASSERT_NE(at, std::string::npos) << loaded;
    auto colon = loaded.find(": ", at);
    const std::string message =
        loaded.substr(colon + 2, loaded.find('\n', colon) - colon - 2);
    EXPECT_NE(message.find("no file"), std::string::npos) << message;
    EXPECT_TRUE(has_init_error(lines, message)) << lines;
  }
}
