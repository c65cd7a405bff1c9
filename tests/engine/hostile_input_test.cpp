// Input built to hurt: documents far deeper than any text may nest, texts
// of a megabyte, regexes that backtrack without end. Each gives its result
// or a clear error, without overflowing the stack or stalling.
#include <gtest/gtest.h>

#include <string>

#include "json/jsonpath/jsonpath.h"
#include "json/pointer.h"
#include "json/reader.h"
#include "json/writer.h"

using namespace tovrik;

namespace {

constexpr std::size_t deep = 100000;

std::string repeat(const std::string &part, std::size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i)
    out += part;
  return out;
}

// [[[...[1]...]]], `depth` arrays deep, built the way writes build it.
json deep_array(std::size_t depth) {
  json v = json::make_array(0, arena::heap());
  v.push_back(json(1));
  for (std::size_t i = 1; i < depth; ++i) {
    json outer = json::make_array(1, arena::heap());
    outer.push_back(std::move(v));
    v = std::move(outer);
  }
  return v;
}

// {"a":{"a":...{"a":1}...}}, `depth` objects deep.
json deep_object(std::size_t depth) {
  json v(1);
  for (std::size_t i = 0; i < depth; ++i) {
    json outer = json::make_object(0, arena::heap());
    outer.insert_or_assign("a", std::move(v));
    v = std::move(outer);
  }
  return v;
}

} // namespace

TEST(Hostile, DocumentsFarDeeperThanTextMayNest) {
  for (const json &doc : {deep_array(deep), deep_object(deep)}) {
    // Compact text grows with the depth; the reader refuses it. Pretty text
    // would take 40 GB of indentation and is refused.
    std::string compact = to_compact(doc);
    EXPECT_GT(compact.size(), 2 * deep);
    EXPECT_THROW(parse(compact, arena::heap()), ser_error);
    try {
      to_pretty(doc);
      ADD_FAILURE() << "a document 100,000 deep was written pretty";
    } catch (const ser_error &e) {
      EXPECT_STREQ(e.what(), "Data item nesting exceeds limit in options");
    }
    EXPECT_EQ(to_pretty(deep_array(4096)).back(), ']');
    json copy = json::copy_into(doc, arena::heap());
    EXPECT_TRUE(copy == doc);

    // A pointer as long as the document is deep.
    std::string token = doc.is_array() ? "/0" : "/a";
    std::string to_leaf = repeat(token, deep - (doc.is_array() ? 1 : 0));
    if (doc.is_array())
      to_leaf += "/0";
    EXPECT_TRUE(jsonpointer::get(doc, to_leaf) == json(1));
    jsonpointer::replace(copy, to_leaf, json("leaf"));
    EXPECT_TRUE(jsonpointer::get(copy, to_leaf) == json("leaf"));

    // JSONPath reaches the leaf, and refuses work that grows with the
    // square of the depth.
    EXPECT_EQ(to_compact(jsonpath::json_query(doc, "$..[?(@ == 1)]")), "[1]");
    try {
      jsonpath::json_query(doc, "$..*");
      ADD_FAILURE() << "$..* over a deep document should be refused";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "JSONPath selects too many nodes");
    }
    jsonpath::json_replace(copy, "$..[?(@ == 'leaf')]", json(2));
    EXPECT_TRUE(jsonpointer::get(copy, to_leaf) == json(2));
  } // destruction of both, iteratively
}

TEST(Hostile, WorkThatMultipliesIsRefused) {
  json doc = parse("[0,1,2,3,4,5,6,7,8,9]", arena::heap());
  // Each filter reruns the whole document's query for every element: a
  // `$` after a selector selects nothing new, so only filters (and
  // unions inside them) multiply.
  const char *const paths[] = {
      "$[?($[?($[?($[?($[?($[?($[*,*,*,*,*,*,*,*,*,*])])])])])])]",
      "$[?($[?($[?($[?($[?($[?($[?($[?(@ > -1)])])])])])])])]",
  };
  for (const char *path : paths) {
    json copy = json::copy_into(doc, arena::heap());
    EXPECT_THROW(jsonpath::json_query(doc, path), std::runtime_error) << path;
    EXPECT_THROW(jsonpath::json_replace(copy, path, json(0)), std::runtime_error);
    EXPECT_TRUE(copy == doc) << path;
  }
}

TEST(Hostile, MegabyteTexts) {
  const std::size_t mb = 1 << 20;
  json doc = parse(R"({"a":{"a":[1,2]},"b":"text"})", arena::heap());
  // Each names nothing, so reading fails; so does adding, except where
  // only the last token is missing from an object.
  struct Case {
    std::string pointer;
    const char *error;
    bool add_fails;
  } pointers[] = {
      {repeat("/a", mb / 2), "Invalid array index", true},
      {repeat("~", mb), "Expected /", true},
      {"/" + repeat("~2", mb / 2), "Expected '0' or '1' after escape character '~'", true},
      {"/a/a/" + std::string(mb, '9'), "Invalid array index", true},
      {"/b/" + std::string(mb, 'x'), "Expected object or array", true},
      {"#/" + repeat("%2", mb / 2), "Unknown jsonpointer error", true},
      {"#" + repeat("%2", mb / 2), "Expected /", true},
      {"/" + std::string(mb, 'k') + "/k", "Key not found", true},
      {"/" + std::string(mb, 'k'), "Key not found", false},
  };
  for (const auto &c : pointers) {
    jsonpointer::errc code = jsonpointer::errc::ok;
    EXPECT_EQ(jsonpointer::find(doc, c.pointer, code), nullptr);
    EXPECT_STREQ(jsonpointer::message(code), c.error) << c.pointer.substr(0, 20);
    json copy = json::copy_into(doc, arena::heap());
    if (c.add_fails) {
      EXPECT_THROW(jsonpointer::add(copy, c.pointer, json(1)), jsonpointer_error);
      EXPECT_TRUE(copy == doc);
    } else {
      jsonpointer::add(copy, c.pointer, json(1));
      EXPECT_EQ(copy.size(), doc.size() + 1);
    }
  }

  struct PathCase {
    std::string path;
    const char *result; // nullptr when compiling fails
  } paths[] = {
      {"$" + repeat(".a", mb / 2), "[]"},
      {"$" + repeat("[0]", mb / 3), "[]"},
      {"$" + repeat("..a", mb / 3), "[]"},
      {"$" + repeat("[", mb), nullptr},
      {"$[?(" + repeat("(", mb) + "@)]", nullptr},
      {"$[?(" + repeat("!", mb) + "@)]", nullptr},
      {"$[?(@" + repeat(" || @", mb / 6) + ")]", nullptr},
      {"$['" + std::string(mb, 'k') + "']", "[]"},
  };
  for (const auto &c : paths) {
    if (!c.result) {
      EXPECT_THROW(jsonpath::make_expression(c.path), jsonpath_error)
          << c.path.substr(0, 20);
      continue;
    }
    json result = jsonpath::json_query(doc, c.path);
    EXPECT_EQ(to_compact(result), c.result) << c.path.substr(0, 20);
  }
}

TEST(Hostile, RegexesThatBacktrackWithoutEnd) {
  const std::string subject = std::string(30, 'a');
  const std::string long_subject = std::string(100000, 'a');
  json doc = json::make_array(0, arena::heap());
  doc.push_back(json(subject));
  doc.push_back(json(long_subject + "!"));
  const char *const paths[] = {
      "$[?(@ =~ /(a+)+b/)]",
      "$[?(@ =~ /(a|aa)+b/)]",
      "$[?(@ =~ /(a*)*b/)]",
      "$[?(@ =~ /(.*a){25}b/)]",
      "$[?(@ =~ /^(([a-z])+.)+[A-Z]([a-z])+$/)]",
  };
  for (const char *path : paths) {
    // Either no match or a clear error: never a hang.
    std::string outcome;
    try {
      outcome = to_compact(jsonpath::json_query(doc, path));
    } catch (const std::runtime_error &e) {
      outcome = e.what();
    }
    EXPECT_TRUE(outcome == "[]" || outcome.find("limit") != std::string::npos)
        << path << ": " << outcome;
  }
  // The text docs/errors.md gives for it.
  try {
    jsonpath::json_query(doc, paths[4]);
    ADD_FAILURE() << paths[4] << " should meet the match limit";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Regular expression match failed: match limit exceeded");
  }
}
