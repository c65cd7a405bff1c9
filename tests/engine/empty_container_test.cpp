// Empty arrays and objects share one block per kind until something is
// put in them: each still behaves as a container of its own.
#include <gtest/gtest.h>

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

using tovrik::json;

TEST(EmptyContainers, GrowCopyAndFreeIndependently) {
  json a = json::make_array(0, tovrik::arena::heap()), b = json::make_array(0, tovrik::arena::heap());
  json o = json::make_object(0, tovrik::arena::heap()), p = json::make_object(0, tovrik::arena::heap());
  json copy_a(a), copy_o(o);
  a.push_back(json(1));
  o.insert_or_assign("k", json(2));
  EXPECT_EQ(a.size(), 1u);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(copy_a.empty());
  EXPECT_EQ(o.size(), 1u);
  EXPECT_TRUE(p.empty());
  EXPECT_TRUE(copy_o.empty());
  EXPECT_FALSE(p.erase("k"));
  b.reserve(10);
  b.insert_at(0, json("x"));
  EXPECT_EQ(tovrik::to_compact(b), "[\"x\"]");
  a.erase_at(0);
  EXPECT_TRUE(a.empty());
}

TEST(EmptyContainers, ParsedEmptiesAreIndependent) {
  json doc = tovrik::parse(R"({"a":[],"b":[],"c":{},"d":[[],{}]})", tovrik::arena::heap());
  json copy(doc);
  doc.find("a")->push_back(json(1));
  doc.find("c")->insert_or_assign("x", json());
  EXPECT_EQ(tovrik::to_compact(doc), R"({"a":[1],"b":[],"c":{"x":null},"d":[[],{}]})");
  EXPECT_EQ(tovrik::to_compact(copy), R"({"a":[],"b":[],"c":{},"d":[[],{}]})");
}
