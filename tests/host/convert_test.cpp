// The host conversions on records made here, with a real host's memory.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>

#include "convert/convert.h"
#include "convert/to_documents.h"
#include "support/host.h"
#include "support/host_records.h"
#include "json/errors.h"

using tovrik::json;
using tovrik::TextOutputCache;
using tovrik::test::fresh_array;
using tovrik::test::text_record;

namespace {

// The elements are copied because an initializer_list hands them out as const, so they cannot be
// moved into the array. An element may itself be an array, which gives the nested expectations
// below.
json array_of(std::initializer_list<json> elements) {
  json a = json::make_array(0, tovrik::arena::heap());
  for (const auto &e : elements)
    a.push_back(json::copy_into(e, tovrik::arena::heap()));
  return a;
}

// Members are initialised in the order they are declared: cs comes from host and store is looked
// up with cs, so host has to stay first. The lookup result is dereferenced at once, so the fixture
// needs a host with the plugin loaded.
struct Conversions : ::testing::Test {
  tovrik::test::Host host;
  CSOUND *cs = host.csound();
  // The store the plugin made in this host when it was loaded.
  tovrik::Store &store = *tovrik::find_store(cs);
};

} // namespace

// The size is the length (Csound 6), the length with the terminator
// (Csound 7, which copies strings by their size).
TEST_F(Conversions, TextOutputStopsAtNulAndSizesItForTheHost) {
  STRINGDAT out = text_record();
  // The explicit length 5 carries the NUL and the letters after it into the view; built from the
  // literal alone it would end at "ab" and the cut would not be tested.
  tovrik::write_text_output(cs, out, std::string_view("ab\0cd", 5));
  EXPECT_STREQ(out.data, "ab");
  EXPECT_EQ(out.size, TOVRIK_CSOUND_7 ? 3 : 2);
  tovrik::write_text_output(cs, out, "{}");
  EXPECT_STREQ(out.data, "{}");
  EXPECT_EQ(out.size, TOVRIK_CSOUND_7 ? 3 : 2);
  cs->Free(cs, out.data);
}

TEST_F(Conversions, TextOutputReusesItsOwnBlockOnly) {
  // The host's own first block: never written into, released.
  STRINGDAT out = text_record(static_cast<char *>(cs->Calloc(cs, 256)), 256);
  TextOutputCache cache{nullptr, 0, 0};
  tovrik::write_text_output(cs, out, "a longer first text", &cache);
  char *ours = out.data;
  EXPECT_EQ(cache.data, ours);
  // Five characters fit the block taken for nineteen, so the pointer stays; the size still follows
  // the new text, 6 with the terminator on Csound 7 and 5 on Csound 6.
  tovrik::write_text_output(cs, out, "short", &cache);
  EXPECT_EQ(out.data, ours);
  EXPECT_STREQ(out.data, "short");
  EXPECT_EQ(out.size, TOVRIK_CSOUND_7 ? 6 : 5);
  tovrik::write_text_output(cs, out, "a longer first text!", &cache);
  EXPECT_STREQ(out.data, "a longer first text!");
  EXPECT_EQ(cache.data, out.data);
  // Another opcode stored its own block: ours is no longer the output's.
  out.data = cs->Strdup(cs, const_cast<char *>("other"));
  out.size = 6;
  tovrik::write_text_output(cs, out, "x", &cache);
  EXPECT_STREQ(out.data, "x");
  EXPECT_EQ(cache.data, out.data);
  // A block of another opcode at the very address of ours (freed and taken
  // again) shows by its size: it is replaced, not written into.
  char *same_address = out.data;
  out.size = 0;
  tovrik::write_text_output(cs, out, "y", &cache);
  EXPECT_NE(out.data, same_address);
  EXPECT_STREQ(out.data, "y");
  cs->Free(cs, out.data);
}

TEST_F(Conversions, TextMembersCountTheTerminator) {
  auto out = fresh_array<STRINGDAT>();
  tovrik::json_to_text_array(cs, array_of({json(1), json("a"), json()}), out);
  auto *members = reinterpret_cast<STRINGDAT *>(out.data);
  ASSERT_EQ(out.sizes[0], 3);
  EXPECT_EQ(out.dimensions, 1);
  EXPECT_STREQ(members[0].data, "1");
  // One character and the terminator make 2. Array members count the terminator on both hosts,
  // unlike the single output above, whose size depends on the version.
  EXPECT_EQ(members[0].size, 2);
  EXPECT_STREQ(members[1].data, "a");
  EXPECT_EQ(members[1].size, 2);
  EXPECT_STREQ(members[2].data, "null");
  EXPECT_EQ(members[2].size, 5);
}

TEST_F(Conversions, TextMembersKeepBlocksThatHoldTheNewText) {
  STRINGDAT member = text_record();
  tovrik::write_text_member(cs, member, "abcd");
  char *block = member.data;
  // This needs 3 bytes where "abcd" took 5, so the block is kept and the size drops to 3. "xyz"
  // then needs 4, more than the recorded size, so the test asks only for the right text there, not
  // for the same block.
  tovrik::write_text_member(cs, member, "xy");
  EXPECT_EQ(member.data, block);
  EXPECT_STREQ(member.data, "xy");
  EXPECT_EQ(member.size, 3);
  tovrik::write_text_member(cs, member, "xyz");
  EXPECT_NE(member.data, nullptr);
  EXPECT_STREQ(member.data, "xyz");
  EXPECT_EQ(member.size, 4);
  tovrik::write_text_member(cs, member, std::string_view("a\0b", 3));
  EXPECT_STREQ(member.data, "a");
  EXPECT_EQ(member.size, 2);
  cs->Free(cs, member.data);
}

TEST_F(Conversions, OutputArrayKeepsAndOnlyGrowsItsBlock) {
  auto out = fresh_array<MYFLT>();
  auto fill = [&](int n) {
    json a = json::make_array(0, tovrik::arena::heap());
    for (int i = 0; i < n; ++i)
      a.push_back(json(static_cast<double>(10 + i)));
    tovrik::json_to_number_array(cs, a, out);
  };
  fill(5);
  EXPECT_EQ(out.allocated, 5 * sizeof(MYFLT));
  int *sizes = out.sizes;
  // The first fill left 10 to 14. This one rewrites the first three places with 10 to 12 and
  // lowers the count to 3, while allocated, which is in bytes, still covers five.
  fill(3);
  EXPECT_EQ(out.sizes, sizes);
  EXPECT_EQ(out.sizes[0], 3);
  EXPECT_EQ(out.allocated, 5 * sizeof(MYFLT));
  EXPECT_EQ(out.data[3], 13); // beyond the count, left as it was
  EXPECT_EQ(out.data[4], 14);
  // Grown: the new part starts zeroed, before the members are written.
  MYFLT *grown = static_cast<MYFLT *>(tovrik::prepare_output_array(cs, out, 8));
  EXPECT_EQ(out.allocated, 8 * sizeof(MYFLT));
  EXPECT_EQ(out.sizes[0], 8);
  EXPECT_EQ(grown[4], 14);
  for (int i = 5; i < 8; ++i)
    EXPECT_EQ(grown[i], 0) << i;
}

TEST_F(Conversions, RefilledTextMembersReleaseTheirOldText) {
  auto out = fresh_array<STRINGDAT>();
  tovrik::json_to_text_array(cs, array_of({json("first"), json("second")}),
                             out);
  auto *members = reinterpret_cast<STRINGDAT *>(out.data);
  tovrik::json_to_text_array(cs, array_of({json("third")}), out);
  members = reinterpret_cast<STRINGDAT *>(out.data);
  EXPECT_STREQ(members[0].data, "third");
  EXPECT_STREQ(members[1].data, "second"); // beyond the count, untouched
}

TEST_F(Conversions, NumberMembersReadLikeAtof) {
  auto out = fresh_array<MYFLT>();
  json a =
      array_of({json("1"), json(2), json(true), json(), array_of({json(1)}),
                json("x"), json(" 3.5abc"), json("0x1p3"), json(""),
                json(INFINITY), json(int64_t{-7})});
  // Texts give their leading number, so " 3.5abc" is 3.5 and "0x1p3" is 1 times 2 to the power 3,
  // which is 8. The values true and null, a nested array, a text without a number and infinity
  // give 0.
  const MYFLT expected[] = {1, 2, 0, 0, 0, 0, 3.5, 8, 0, 0, -7};
  // A locale with a decimal comma must not change how texts are read.
  const char *previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, since a later setlocale call may overwrite the string it returned.
  std::string saved = previous ? previous : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  tovrik::json_to_number_array(cs, a, out);
  // The locale belongs to the whole process, so it is put back before the assertion below, which
  // leaves the test when it fails.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_EQ(out.sizes[0], 11);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(out.data[i], expected[i]) << i;
}

TEST_F(Conversions, NonArraysLeaveTheOutputUntouched) {
  for (const json &value : {json::make_object(0, tovrik::arena::heap()), json("text"), json(3)}) {
    auto texts = fresh_array<STRINGDAT>();
    auto numbers = fresh_array<MYFLT>();
    EXPECT_THROW(tovrik::json_to_text_array(cs, value, texts),
                 tovrik::conv_error);
    EXPECT_THROW(tovrik::json_to_number_array(cs, value, numbers),
                 tovrik::conv_error);
    EXPECT_THROW(tovrik::json_to_handle_array(cs, store, value, numbers),
                 tovrik::conv_error);
    // Null sizes and data show that the kind of the value is checked before the output gets any
    // memory.
    EXPECT_EQ(texts.sizes, nullptr);
    EXPECT_EQ(texts.data, nullptr);
    EXPECT_EQ(numbers.dimensions, 0);
    EXPECT_EQ(numbers.data, nullptr);
  }
}

TEST_F(Conversions, HostValuesToJson) {
  char text[] = "ab\0cd";
  STRINGDAT s = text_record(text, 6);
  EXPECT_EQ(tovrik::text_to_json(s, tovrik::arena::heap()), json("ab"));
  EXPECT_EQ(tovrik::member_key(s), "ab");
  EXPECT_TRUE(tovrik::number_to_json(3).is_double());
  STRINGDAT empty = text_record();
  EXPECT_EQ(tovrik::text_to_json(empty, tovrik::arena::heap()), json(""));

  // Two dimensions, 2 by 3: nested arrays, row by row.
  MYFLT numbers[6] = {1, 2, 3, 4, 5, 6};
  int sizes[2] = {2, 3};
  ARRAYDAT a{2, sizes, sizeof(MYFLT), nullptr, numbers, sizeof numbers};
  EXPECT_EQ(tovrik::number_array_to_json(a, tovrik::arena::heap()),
            array_of({array_of({json(1.0), json(2.0), json(3.0)}),
                      array_of({json(4.0), json(5.0), json(6.0)})}));
  // This record borrows sizes, whose first entry is 2, but has no data and nothing allocated, so
  // it counts as no keys against the two rows of a.
  ARRAYDAT keys{1, sizes, sizeof(STRINGDAT), nullptr, nullptr, 0};
  EXPECT_THROW(tovrik::pair_count(keys, a), std::runtime_error); // 0 vs 2
}
