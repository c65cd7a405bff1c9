// Valid input that the golden library refuses and the engine reads as
// written (docs/compatibility.md, "Deliberate differences"). The golden
// runners meet such rows by the same rules (support/golden_kept_differences).
#include <gtest/gtest.h>

#include <string>

#include "json/jsonpath/jsonpath.h"
#include "json/pointer.h"
#include "json/reader.h"
#include "json/writer.h"
#include "support/golden_kept_differences.h"

using namespace tovrik;

namespace {

// Exceptions are not caught here: the input is valid, so a throw has to fail the test.
std::string query(const char *doc, const std::string &path) {
  return to_compact(jsonpath::json_query(parse(doc, arena::heap()), path));
}

} // namespace

TEST(KeptDifferences, PlusInAFilterExponentIsANumber) {
  // The last element is written as a double and prints as 100.0, which tells it apart from the
  // integer 100; both satisfy <= 100.
  const char *doc = "[50,100,150,1e2]";
  EXPECT_EQ(query(doc, "$[?(@ <= 1e+2)]"), "[50,100,100.0]");
  EXPECT_EQ(query(doc, "$[?(@ <= 1E+2)]"), query(doc, "$[?(@ <= 1e2)]"));
  EXPECT_STREQ(test::kept_jsonpath_difference("$[?(@ <= 1e+2)]"),
               "'+' in the exponent of a number in a filter");
}

TEST(KeptDifferences, WhitespaceAfterASliceColonIsSkipped) {
  const char *doc = "[0,1,2,3,4]";
  // Each spelling must select what its form without the whitespace selects, so the loop needs no
  // expected values of its own.
  for (const char *path : {"$[0: 2]", "$[0:\t2]", "$[0:\n2]", "$[0: 4: 2]"})
    EXPECT_EQ(query(doc, path), query(doc, test::plain_jsonpath(path))) << path;
  EXPECT_EQ(query(doc, "$[0: 2]"), "[0,1]");
  EXPECT_EQ(test::plain_jsonpath("$[0: 4: 2]"), "$[0:4:2]");
}

TEST(KeptDifferences, LowPercentEscapesInTheFragmentFormDecode) {
  // The reader decodes these escapes into control characters. The second key contains a NUL, so
  // lookup must compare whole keys and not stop there.
  json doc = parse("{\"a\\n\":1,\"b\\u0000c\":2,\"d\\u000f\":3}", arena::heap());
  EXPECT_EQ(to_compact(jsonpointer::get(doc, "#/a%0A")), "1");
  EXPECT_EQ(to_compact(jsonpointer::get(doc, "#/b%00c")), "2");
  EXPECT_EQ(to_compact(jsonpointer::get(doc, "#/d%0f")), "3");
  EXPECT_EQ(test::plain_pointer("#/a%0A"), "/a\n");
}
