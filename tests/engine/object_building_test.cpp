// Objects built from members in any order, by the value type and by the
// reader: small and large counts (sorted by insertion and by merging),
// keys sharing their first eight bytes, and repeated keys (the first wins).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

using tovrik::json;

namespace {

// Key i of n, in descending order, with every third key repeated later
// and long keys that differ only after their first eight bytes.
std::vector<std::string> shuffled_keys(int n) {
  std::vector<std::string> keys;
  for (int i = n; i-- > 0;)
    keys.push_back((i % 2 ? "prefix__" : "k") + std::to_string(i));
  for (int i = 0; i < n; i += 3)
    keys.push_back(keys[static_cast<std::size_t>(i)]);
  return keys;
}

// What the object must hold: each key once, with its first position.
std::string expected_text(const std::vector<std::string> &keys) {
  json o = json::make_object(0, tovrik::arena::heap());
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!o.find(keys[i]))
      o.insert_or_assign(keys[i], json(static_cast<int64_t>(i)));
  return tovrik::to_compact(o);
}

} // namespace

TEST(ObjectBuilding, FromUnsortedMembersOfAnyCount) {
  for (int n : {0, 1, 2, 5, 31, 32, 33, 200}) {
    std::vector<std::string> keys = shuffled_keys(n);
    std::vector<tovrik::json_member> members(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      members[i].key_value = json(keys[i]);
      members[i].value = json(static_cast<int64_t>(i));
    }
    json o = json::object_from_unsorted(members.data(), members.data() + members.size(), tovrik::arena::heap());
    EXPECT_EQ(tovrik::to_compact(o), expected_text(keys)) << n;
  }
}

TEST(ObjectBuilding, ReaderKeepsTheFirstOfRepeatedKeys) {
  for (int n : {1, 2, 5, 31, 32, 33, 200}) {
    std::vector<std::string> keys = shuffled_keys(n);
    std::string text = "{";
    for (std::size_t i = 0; i < keys.size(); ++i)
      text += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
    text += "}";
    EXPECT_EQ(tovrik::to_compact(tovrik::parse(text, tovrik::arena::heap())), expected_text(keys)) << n;
  }
}

namespace {

std::string object_text(const std::vector<std::string> &keys) {
  std::string text = "{";
  for (std::size_t i = 0; i < keys.size(); ++i)
    text += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
  return text + "}";
}

} // namespace

// Records that repeat the keys of one before them take the order found
// for it; one that differs anywhere, however little, must be sorted anew.
TEST(ObjectBuilding, RecordsThatRepeatOrAlterAnEarlierKeySequence) {
  const std::vector<std::string> record = {
      "screen_name", "id", "name", "prefix__long_tail_m", "b", "url", "location1",
      "location",    "z",  "prefix__long_tail_p"};
  std::vector<std::vector<std::string>> variants;
  variants.push_back(record);
  auto altered = [&](std::size_t at, const std::string &key) {
    std::vector<std::string> v = record;
    v[at] = key;
    variants.push_back(v);
  };
  altered(3, "prefix__long_tail_z"); // differs after the first eight bytes
  altered(3, "prefix__long_tail");   // shorter
  altered(7, "locationz");           // longer, same first eight bytes
  altered(9, "id");                  // a repeated key: the first wins
  altered(0, "prefix__long_tail_p"); // repeated, long
  std::vector<std::string> longer = record;
  longer.push_back("c");
  variants.push_back(longer);

  tovrik::parse_workspace workspace; // its memory of records outlives a text
  for (int pass = 0; pass < 2; ++pass) {
    std::string text = "[";
    std::string expected = "[";
    for (const std::vector<std::string> &variant : variants) {
      for (const std::vector<std::string> *keys : {&record, &variant}) {
        text += (text.size() > 1 ? "," : "") + object_text(*keys);
        expected += (expected.size() > 1 ? "," : "") + expected_text(*keys);
      }
    }
    text += "]";
    expected += "]";
    tovrik::arena &heap = tovrik::arena::heap();
    EXPECT_EQ(tovrik::to_compact(tovrik::parse(text, heap, workspace)), expected)
        << "pass " << pass;
  }
}
