// A broken precondition of the value type stops a debug build at once,
// naming the condition; a release build compiles no check.
#include <gtest/gtest.h>

#include <functional>

#include "json/value.h"

using tovrik::arena;
using tovrik::json;

namespace {

#ifndef NDEBUG
// Compiled in debug builds alone: in a release build these calls are what
// the checks exist to catch.
struct BrokenPrecondition {
  const char *name;
  // Runs in the child process of the death test, so the values it builds and breaks do not reach
  // the test itself.
  std::function<void()> call;
};

const BrokenPrecondition broken[] = {
    {"the number of a string", [] { (void)json("text").double_value(); }},
    {"the integer of a double", [] { (void)json(1.5).int64_value(); }},
    {"the unsigned integer of a signed one", [] { (void)json(int64_t(1)).uint64_value(); }},
    {"the truth of null", [] { (void)json().bool_value(); }},
    {"the elements of an object", [] { (void)json::make_object(0, arena::heap()).array_begin(); }},
    {"the members of an array", [] { (void)json::make_array(0, arena::heap()).object_begin(); }},
    {"an element past the end", [] {
       // The 1 reserves room and adds no element: after one push_back the size is 1, so index 1 is
       // already past the end.
       json a = json::make_array(1, arena::heap());
       a.push_back(json(1));
       (void)a[1];
     }},
    {"an insertion past the end", [] {
       json a = json::make_array(0, arena::heap());
       a.insert_at(1, json(1));
     }},
    {"an erasure at the end", [] {
       // With one element the last valid index is 0. Index 1 equals the size, the nearest position
       // that must be refused.
       json a = json::make_array(0, arena::heap());
       a.push_back(json(1));
       a.erase_at(1);
     }},
    {"a member set in an array", [] {
       json a = json::make_array(0, arena::heap());
       a.insert_or_assign("k", json(1));
     }},
    {"a key looked up in a number", [] { (void)json(1).find("k"); }},
    {"a child of another container replaced", [] {
       // Both arrays hold one element at index 0, so the two children differ by where they are
       // stored, not by index.
       json a = json::make_array(0, arena::heap());
       a.push_back(json(1));
       json b = json::make_array(0, arena::heap());
       b.push_back(json(2));
       a.replace_child(b[0], json(3));
     }},
    {"members out of order taken as sorted", [] {
       tovrik::json_member members[2];
       members[0].key_value = json("b");
       members[1].key_value = json("a");
       (void)json::object_from_sorted(members, members + 2, arena::heap());
     }},
};

TEST(ValueChecks, BrokenPreconditionsStopADebugBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern matches the message's common opening, not the condition it names. A row that dies
  // of something else, or returns normally, fails under its own name.
  for (const BrokenPrecondition &c : broken)
    EXPECT_DEATH(c.call(), "tovrik: precondition broken") << c.name;
}
#endif

TEST(ValueChecks, KeptPreconditionsPassInEveryBuild) {
  json a = json::make_array(0, arena::heap());
  a.push_back(json(1.5));
  // The replacement may change the kind: a double gives way to a signed integer, which int64_value
  // then accepts.
  a.replace_child(a[0], json(int64_t(2)));
  EXPECT_EQ(a[0].int64_value(), 2);
  json o = json::make_object(0, arena::heap());
  o.insert_or_assign("k", json(true));
  o.replace_child(*o.find("k"), json(false));
  EXPECT_FALSE(o.find("k")->bool_value());
}

} // namespace
