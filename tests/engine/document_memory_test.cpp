// Documents in their own memory: every value under a document's root comes
// from the document's arena, whichever way it got there, and the arena
// stops growing when the same changes repeat.
#include "json/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "json/access.h"
#include "json/jsonpath/jsonpath.h"
#include "json/pointer.h"
#include "json/reader.h"
#include "json/writer.h"
#include "support/allocation_counter.h"

using tovrik::arena;
using tovrik::build_document;
using tovrik::document;
using tovrik::json;

namespace {

const char *const sample = R"({"name": "a name longer than fourteen bytes",
  "list": [1, "another string past the inline size", {"deep": [[], {}]}],
  "empty": {}, "none": []})";

document parsed(const char *text) {
  return build_document([&](arena &memory) { return tovrik::parse(text, memory); });
}

std::string text_of(const json &v) {
  std::string out;
  tovrik::write_compact(v, out);
  return out;
}

} // namespace

TEST(DocumentMemory, ParsedValuesAreAllInTheDocument) {
  document d = parsed(sample);
  EXPECT_EQ(d.root().memory(), &d.memory());
  EXPECT_TRUE(d.root().all_in(d.memory()));
  EXPECT_GT(d.memory().bytes_held(), 0u);
  EXPECT_EQ(text_of(d.root()), text_of(tovrik::parse(sample, arena::heap())));
  // Integers too large for 64 bits are strings, made in the document too,
  // in a container and at the root.
  for (const char *text : {R"({"big": [123456789012345678901234567890], "k": 1})",
                           "-123456789012345678901234567890"}) {
    document big = parsed(text);
    EXPECT_TRUE(big.root().all_in(big.memory())) << text;
  }
}

// Each way of putting a value into a document, from the heap or from
// another document: afterwards every block is the document's, and the
// source is unchanged.
TEST(DocumentMemory, EveryWayInCopiesIntoTheDocument) {
  const document source = parsed(sample);
  const json &from = source.root();
  const std::string before = text_of(from);
  using change = std::function<void(document &)>;
  const std::vector<std::pair<const char *, change>> changes = {
      {"insert_or_assign", [&](document &d) { d.root().insert_or_assign("k", json(from)); }},
      {"insert_or_assign from a document",
       [&](document &d) { d.root().insert_or_assign("k", json::copy_into(from, source.root().memory() ? *source.root().memory() : arena::heap())); }},
      {"push_back into an empty array made in the document",
       [&](document &d) {
         json &list = d.root().insert_or_assign("new", json::make_array(0, arena::heap()));
         list.push_back(json(std::string(40, 'x')));
         list.push_back(json(from));
       }},
      {"push_back into a parsed empty array",
       [&](document &d) { d.root().find("none")->push_back(json(from)); }},
      {"insert into a parsed empty object",
       [&](document &d) { d.root().find("empty")->insert_or_assign("a long key of many bytes", json(from)); }},
      {"replace_child", [&](document &d) {
         json &list = *d.root().find("list");
         list.replace_child(list[0], json(from));
       }},
      {"pointer add with a new chain",
       [&](document &d) { tovrik::jsonpointer::add(d.root(), "/x/y/z", json(from), true); }},
      {"pointer replace",
       [&](document &d) { tovrik::jsonpointer::replace(d.root(), "/list/1", json(from)); }},
      {"jsonpath replace",
       [&](document &d) { tovrik::jsonpath::json_replace(d.root(), "$..deep", from); }},
      {"merge", [&](document &d) { tovrik::merge_or_update(d.root(), from); }},
      {"root assigned", [&](document &d) { d.assign(json(from)); }},
  };
  for (const auto &[name, apply] : changes) {
    document d = parsed(sample);
    apply(d);
    EXPECT_TRUE(d.root().all_in(d.memory())) << name;
    EXPECT_EQ(text_of(from), before) << name;
  }
}

TEST(DocumentMemory, QueryResultsAreMadeInTheirDocument) {
  const document source = parsed(sample);
  document result = build_document([&](arena &memory) {
    return tovrik::jsonpath::evaluate(tovrik::jsonpath::make_expression("$..*"),
                                      source.root(), memory);
  });
  EXPECT_TRUE(result.root().all_in(result.memory()));
  EXPECT_EQ(result.root(), tovrik::jsonpath::json_query(source.root(), "$..*"));
}

// A value moved between documents' trees by bytes would be left behind when
// its document goes; copy_into makes the second document independent.
TEST(DocumentMemory, ACopyOutlivesItsSource) {
  document target = parsed("{}");
  {
    document source = parsed(sample);
    target.root().insert_or_assign("copy", json::copy_into(source.root(), target.memory()));
  }
  EXPECT_EQ(text_of(*target.root().find("copy")), text_of(tovrik::parse(sample, arena::heap())));
}

// The control-rate changes: texts of changing length replacing a member,
// members inserted and removed, elements appended and removed. Freed
// blocks are reused by size, so the arena stops growing.
TEST(DocumentMemory, RepeatedChangesHoldTheMemoryFlat) {
  document d = parsed(sample);
  std::string text;
  auto period = [&](int n) {
    text.assign(static_cast<std::size_t>(15 + n % 90), char('a' + n % 26));
    d.root().insert_or_assign("name", json(text));
    std::string key = "member number " + std::to_string(n % 7);
    if (n % 2)
      d.root().insert_or_assign(key, json(text));
    else
      d.root().erase(key);
    json &list = *d.root().find("list");
    if (n % 4 < 2) // two appended, then two removed
      list.push_back(json(text));
    else
      list.erase_at(list.size() - 1);
  };
  for (int n = 0; n < 2000; ++n)
    period(n);
  const std::size_t warm = d.memory().bytes_held();
  for (int n = 2000; n < 50000; ++n)
    period(n % 2000);
  EXPECT_EQ(d.memory().bytes_held(), warm);
  EXPECT_TRUE(d.root().all_in(d.memory()));
}

TEST(DocumentMemory, WritesThatFitTakeNoHeapBlock) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting is unavailable in this build";
  document d = parsed(sample);
  std::string texts[2] = {std::string(30, 'a'), std::string(31, 'b')};
  for (int n = 0; n < 4; ++n)
    d.root().insert_or_assign("name", json(texts[n % 2], d.memory()));
  tovrik::test::AllocationCounter counter;
  for (int n = 0; n < 100; ++n) {
    d.root().insert_or_assign("name", json(texts[n % 2], d.memory()));
    json &list = *d.root().find("list");
    list.push_back(json(1.5));
    list.erase_at(list.size() - 1);
  }
  EXPECT_EQ(counter.count(), 0u);
}

TEST(DocumentMemory, ClearedDocumentIsEmptyAndReusable) {
  document d = parsed(sample);
  d.clear();
  EXPECT_TRUE(d.root().is_null());
  d.assign(json::make_object(0, arena::heap()));
  d.root().insert_or_assign("a", json(std::string(20, 'z')));
  EXPECT_TRUE(d.root().all_in(d.memory()));
  document moved(std::move(d));
  EXPECT_TRUE(moved.root().all_in(moved.memory()));
  EXPECT_TRUE(d.root().is_null());
}

// A text read again and again into one document after reset() takes its
// blocks from the chunks it kept: the memory stays what the first read took.
TEST(DocumentMemory, ResetKeepsTheChunksForTheNextRead) {
  // Large enough for many chunks and for blocks of their own.
  std::string big = "[";
  for (int i = 0; i < 20000; ++i)
    big += "\"element number " + std::to_string(i) + " of a long array\",";
  big += "{}]";
  document d;
  std::size_t first = 0;
  for (int n = 0; n < 20; ++n) {
    d.reset();
    d.assign(tovrik::parse(n % 2 ? std::string(sample) : big, d.memory()));
    EXPECT_TRUE(d.root().all_in(d.memory()));
    if (n == 1)
      first = d.memory().bytes_held();
  }
  EXPECT_EQ(d.memory().bytes_held(), first);
  EXPECT_EQ(text_of(d.root()), text_of(tovrik::parse(sample, arena::heap())));
}

// The one way to build a document anew in place: what it held is dropped,
// its memory kept for the new root; a build that fails leaves it empty.
TEST(DocumentMemory, RebuildKeepsTheMemoryAndFailsEmpty) {
  document d;
  std::size_t first = 0;
  for (int n = 0; n < 10; ++n) {
    d.rebuild([](arena &memory) { return tovrik::parse(sample, memory); });
    EXPECT_TRUE(d.root().all_in(d.memory()));
    if (n == 0)
      first = d.memory().bytes_held();
  }
  EXPECT_EQ(d.memory().bytes_held(), first);
  EXPECT_THROW(d.rebuild([](arena &memory) { return tovrik::parse("[1, 2", memory); }),
               tovrik::ser_error);
  EXPECT_TRUE(d.root().is_null());
  d.rebuild([](arena &memory) { return tovrik::parse(sample, memory); });
  EXPECT_EQ(text_of(d.root()), text_of(tovrik::parse(sample, arena::heap())));
  EXPECT_EQ(d.memory().bytes_held(), first);
}

// A copy always names its memory: a value is never copied to the heap by
// an assignment or a conversion nobody wrote out.
static_assert(!std::is_copy_assignable_v<json>, "copies name their memory");
static_assert(!std::is_convertible_v<const json &, json>, "copies are written out");
static_assert(std::is_constructible_v<json, const json &>, "the heap copy is kept, by name");

// A document of one small value takes little more than the value: its
// arena is a small record, and its first chunk fits the first block.
TEST(DocumentMemory, SmallDocumentCostsLittleMoreThanItsValue) {
  const std::size_t object_block = 16 + 2 * sizeof(tovrik::json_member);
  document d = parsed(R"({"a":1,"b":"x"})");
  EXPECT_LE(d.memory().bytes_held(), 2 * object_block);
  EXPECT_LE(sizeof(arena), 128u);
}
