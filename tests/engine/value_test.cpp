/*
 * Checks the JSON value type by itself, without parser or writer: how it stores texts, orders and
 * looks up members, copies, compares and moves. Containers are built empty on the heap arena and
 * filled through push_back or insert_or_assign, then read back through the accessors. The last two
 * tests cover ownership where it is hardest, in very deep nesting and in a value assigned from its
 * own child.
 */
#include "json/value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using tovrik::json;
using tovrik::json_kind;

TEST(Value, ZeroFilledMemoryIsNull) {
  alignas(json) unsigned char raw[sizeof(json)];
  std::memset(raw, 0, sizeof raw);
  EXPECT_TRUE(reinterpret_cast<json *>(raw)->is_null());
}

TEST(Value, StringsInlineAndOnTheHeap) {
  // The 14 and 15 byte texts sit on either side of the inline limit. The text with a NUL needs its
  // length of 10 given, or std::string would stop after "nul".
  for (std::string s : {std::string(""), std::string("a"), std::string("fourteen bytes"), std::string("fifteen bytes!!"),
                        std::string("nul\0inside", 10), std::string(1000, 'x')}) {
    json v(s);
    EXPECT_TRUE(v.is_string());
    EXPECT_EQ(v.string_view(), s);
    json copy(v);
    EXPECT_EQ(copy.string_view(), s);
  }
}

TEST(Value, ObjectKeepsKeysSortedAndUnique) {
  json o = json::make_object(0, tovrik::arena::heap());
  for (const char *k : {"b", "B", "a", "\xc3\xa9", "ab", "a"})
    o.insert_or_assign(k, json(1.0));
  std::string order;
  for (auto *m = o.object_begin(); m != o.object_end(); ++m)
    order += std::string(m->key()) + ",";
  // Keys sort by unsigned bytes: B (0x42), a (0x61), then 0xC3 last, which signed characters would
  // put first. The second "a" replaces a value and adds no member.
  EXPECT_EQ(order, "B,a,ab,b,\xc3\xa9,");
  ASSERT_NE(o.find("ab"), nullptr);
  EXPECT_EQ(o.find("zz"), nullptr);
  EXPECT_TRUE(o.erase("ab"));
  EXPECT_FALSE(o.erase("ab"));
  EXPECT_EQ(o.size(), 4u);
}

TEST(Value, UnsortedMembersKeepTheFirstOfRepeatedKeys) {
  tovrik::json_member members[4];
  const char *keys[] = {"b", "a", "b", "c"};
  for (int i = 0; i < 4; ++i) {
    members[i].key_value = json(keys[i]);
    // Each value records its input position, so "b", given at 0 and 2, must come out as 0.
    members[i].value = json(static_cast<int64_t>(i));
  }
  json o = json::object_from_unsorted(members, members + 4, tovrik::arena::heap());
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o.find("b")->int64_value(), 0);
  EXPECT_EQ(o.find("a")->int64_value(), 1);
}

TEST(Value, CopiesAreDeepAndIndependent) {
  json a = json::make_array(0, tovrik::arena::heap());
  // push_back returns the stored element, so the member goes into a[0] and not into a temporary.
  a.push_back(json::make_object(0, tovrik::arena::heap())).insert_or_assign("k", json("a long string value here"));
  json b(a);
  b[0].insert_or_assign("k", json(2.0));
  EXPECT_EQ(a[0].find("k")->string_view(), "a long string value here");
  EXPECT_TRUE(b[0].find("k")->is_double());
  EXPECT_NE(a, b);
  b = json::copy_into(a, tovrik::arena::heap());
  EXPECT_EQ(a, b);
}

TEST(Value, NumbersCompareByValue) {
  EXPECT_EQ(json(int64_t(1)), json(1.0));
  EXPECT_EQ(json(uint64_t(5)), json(int64_t(5)));
  // Both hold the same 64 bits, so the comparison has to look at the sign as well.
  EXPECT_NE(json(int64_t(-1)), json(UINT64_MAX));
}

TEST(Value, DeepNestingIsCopiedAndFreedWithoutRecursion) {
  json root = json::make_array(0, tovrik::arena::heap());
  json *at = &root;
  // Each array gets a single element, so the one that at points to is not moved by a later
  // push_back.
  for (int i = 0; i < 200000; ++i)
    at = &at->push_back(json::make_array(0, tovrik::arena::heap()));
  json copy(root);
  EXPECT_EQ(copy.size(), 1u);
}

TEST(Value, MovingAnElementOutOfItsOwnContainer) {
  json a = json::make_array(0, tovrik::arena::heap());
  a.push_back(json::make_array(0, tovrik::arena::heap())).push_back(json("inner value longer than 14"));
  // The source lives inside the storage that a gives up, so it must be taken out before the old
  // contents are freed.
  a = std::move(a[0]);
  ASSERT_TRUE(a.is_array());
  EXPECT_EQ(a[0].string_view(), "inner value longer than 14");
}
