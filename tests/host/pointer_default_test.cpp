// jsonptrfollow: an init-time read with a default and a found flag, which
// never stops the note.
#include <gtest/gtest.h>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::Host;
using tovrik::test::join_numbers;
using tovrik::test::join_texts;
using tovrik::test::no_error;

// A value that cannot be had in the requested type counts as not found: the object at "/o" gives
// the default to a number output but its JSON to a text output, and the number at "/n" gives an
// empty array to an array output. A string again converts by its leading number, "12 tones" to 12.
// Without a default the result is 0, an empty text or an empty array, and a pointer lacking its
// first slash is no error either.
TEST(PointerDefault, ValueOrDefaultWithFoundFlag) {
  struct Case {
    const char *read; // the reading lines, giving a channel "v" and ifound
    const char *value;
    int found;
  } cases[] = {
      {"iv, ifound jsonptrfollow ih, \"/n\", -1\nSv sprintf \"%g\", iv", "3", 1},
      {"iv, ifound jsonptrfollow ih, \"/s\", -1\nSv sprintf \"%g\", iv", "12", 1},
      {"iv, ifound jsonptrfollow ih, \"/missing\", -1\nSv sprintf \"%g\", iv", "-1", 0},
      {"iv, ifound jsonptrfollow ih, \"/o\", -1\nSv sprintf \"%g\", iv", "-1", 0},
      {"iv, ifound jsonptrfollow ih, \"/missing\"\nSv sprintf \"%g\", iv", "0", 0},
      {"iv, ifound jsonptrfollow ih, \"no slash\", 5\nSv sprintf \"%g\", iv", "5", 0},
      {"Sv, ifound jsonptrfollow ih, \"/o\"", "{\"k\":true}", 1},
      {"Sv, ifound jsonptrfollow ih, \"/missing\", \"sine\"", "sine", 0},
      {"Sv, ifound jsonptrfollow ih, \"/missing\"", "", 0},
      {"iv[], ifound jsonptrfollow ih, \"/l\"\n" "X", "1|2|", 1},
      {"iv[], ifound jsonptrfollow ih, \"/n\"\n" "X", "", 0},
      {"Sv[], ifound jsonptrfollow ih, \"/t\"\n" "Y", "a|b|", 1},
      {"Sv[], ifound jsonptrfollow ih, \"/missing\"\n" "Y", "", 0},
  };
  Host host;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.read);
    std::string read = c.read;
    // A final X or Y marks an array case and is replaced by the lines that join the elements into
    // channel "v", each followed by a bar, so [1, 2] is expected as "1|2|". Scalar cases must
    // leave their text in Sv and must not end in either letter.
    if (read.back() == 'X')
      read.replace(read.size() - 1, 1, join_numbers("iv", "v"));
    else if (read.back() == 'Y')
      read.replace(read.size() - 1, 1, join_texts("Sv", "v"));
    else
      read += "\nchnset Sv, \"v\"\n";
    // The line setting "found" is appended directly, so the reading lines have to end with a
    // newline.
    auto out = host.play(R"(ih jsonloads {{ {"n": 3, "s": "12 tones", "o": {"k": true}, "l": [1, 2], "t": ["a", "b"]} }}
)" + read + "chnset ifound, \"found\"\n");
    EXPECT_TRUE(no_error(out)) << out;
    EXPECT_EQ(host.text_channel("v"), c.value);
    EXPECT_EQ(host.channel("found"), c.found);
  }
}

// A handle that names nothing, or a destroyed document, is a default too:
// the note goes on.
TEST(PointerDefault, MissingDocumentsGiveTheDefault) {
  Host host;
  for (const char *lines : {"ih = 77", "ih jsoninit\njsondestroy ih"}) {
    SCOPED_TRACE(lines);
    auto out = host.play(std::string(lines) + R"(
      iv, ifound jsonptrfollow ih, "/n", 9
      chnset iv, "v"
      chnset ifound, "found"
      prints "went on\n"
    )");
    EXPECT_TRUE(no_error(out)) << out;
    // The prints line comes after the read in the same instrument, so its text shows that init was
    // not cut short there.
    EXPECT_NE(out.find("went on"), std::string::npos) << out;
    EXPECT_EQ(host.channel("v"), 9);
    EXPECT_EQ(host.channel("found"), 0);
  }
}
