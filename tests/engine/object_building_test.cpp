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
  json o = json::make_object();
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
    json o = json::object_from_unsorted(members.data(), members.data() + members.size());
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
    EXPECT_EQ(tovrik::to_compact(tovrik::parse(text)), expected_text(keys)) << n;
  }
}
