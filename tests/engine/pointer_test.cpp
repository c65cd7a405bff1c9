// JSON Pointer on documents built by hand; the golden rows are checked by
// pointer_golden_test.cpp.
#include "json/pointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "support/allocation_counter.h"

using tovrik::json;
using tovrik::jsonpointer_error;
namespace jsonpointer = tovrik::jsonpointer;

namespace {

// The elements of an initializer_list are const and cannot be moved from, so each one is copied
// into the new array.
json array(std::initializer_list<json> items) {
  json a = json::make_array(0, tovrik::arena::heap());
  for (const json &v : items)
    a.push_back(json::copy_into(v, tovrik::arena::heap()));
  return a;
}

// Members are copied for the same reason as in array(), so nested calls build a document from the
// inside out, each level copying the one below.
json object(std::initializer_list<std::pair<const char *, json>> members) {
  json o = json::make_object(0, tovrik::arena::heap());
  for (const auto &m : members)
    o.insert_or_assign(m.first, json::copy_into(m.second, tovrik::arena::heap()));
  return o;
}

json num(int i) { return json(i); }

// {"a":[1,2],"b":3,"m/n":4,"m~n":5,"":6,"a b":7,"o":{"p":{"q":[10,{"r":11}]}}}
json sample() {
  return object({{"a", array({num(1), num(2)})},
                 {"b", num(3)},
                 {"m/n", num(4)},
                 {"m~n", num(5)},
                 {"", num(6)},
                 {"a b", num(7)},
                 {"o", object({{"p", object({{"q", array({num(10),
                                              object({{"r", num(11)}})})}})}})}});
}

// Returns the message of the jsonpointer_error that the work throws, or "" when it throws nothing.
// The case tables use "" for success too, so the two compare directly. An exception of another
// type passes through and fails the test.
std::string error_of(const std::function<void()> &work) {
  try {
    work();
  } catch (const jsonpointer_error &e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST(JsonPointer, Reads) {
  // Some rows differ in small ways that matter. "/" finds the member with the empty key, 6, while
  // "/a/" stops at the array itself. "/c/m~2n" reports the bad escape although "c" is missing too,
  // so the escape error wins over the missing key. 18446744073709551616 is one more than 64
  // unsigned bits hold, and it counts as an invalid index, not as one past the end.
  struct Case {
    const char *pointer;
    json expected;     // when error is empty
    const char *error; // "" when the read succeeds
  } cases[] = {
      {"/a/0", num(1), ""},
      {"/a/1", num(2), ""},
      {"/a/2", {}, "Index exceeds array size"},
      {"/a/-", {}, "Index exceeds array size"},
      {"/a/01", {}, "Invalid array index"},
      {"/a/+1", {}, "Invalid array index"},
      {"/a/-1", {}, "Invalid array index"},
      {"/a/", array({num(1), num(2)}), ""},
      {"/a/18446744073709551616", {}, "Invalid array index"},
      {"/a/0/b", {}, "Expected object or array"},
      {"/c", {}, "Key not found"},
      {"/", num(6), ""},
      {"/~", num(6), ""},
      {"/m~1n", num(4), ""},
      {"/m~0n", num(5), ""},
      {"/m~2n", {}, "Expected '0' or '1' after escape character '~'"},
      {"/c/m~2n", {}, "Expected '0' or '1' after escape character '~'"},
      {"a", {}, "Expected /"},
      {"~", {}, "Expected /"},
      {"#/a%20b", num(7), ""},
      {"#/a%2", {}, "Key not found"},
      {"#/a%zz", {}, "Unknown jsonpointer error"},
      {"#/m~1n", num(4), ""},
      {"#a", {}, "Expected /"},
      {"/o/p/q/1/r", num(11), ""},
      {"/o//x", {}, "Key not found"},
  };
  const json doc = sample();
  jsonpointer::kept_pointer kept; // kept from one case to the next
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pointer);
    // Both codes start from the same value, so comparing them also works for reads that succeed.
    tovrik::jsonpointer::errc code{};
    const json *found = jsonpointer::find(doc, c.pointer, code);
    // The yes-or-no form must agree with the lookup in every case, failures included.
    EXPECT_EQ(jsonpointer::contains(doc, c.pointer), found != nullptr);
    for (int again = 0; again < 2; ++again) { // the second from what it kept
      tovrik::jsonpointer::errc kept_code{};
      // Setting the same text again before the second lookup must not change the answer.
      kept.use(c.pointer);
      // Addresses are compared, not values: the kept pointer has to reach the very same node, or
      // null when the plain lookup fails.
      EXPECT_EQ(kept.find(doc, kept_code), found);
      EXPECT_EQ(kept_code, code);
    }
    if (*c.error) {
      EXPECT_EQ(found, nullptr);
      // The lookup reports failure through a code and get() through an exception; both must lead
      // to the same message.
      EXPECT_STREQ(jsonpointer::message(code), c.error);
      EXPECT_EQ(error_of([&] { jsonpointer::get(doc, c.pointer); }), c.error);
    } else {
      // Stops here on null, since the next line dereferences the result.
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(*found, c.expected);
      // get() refers into the document and does not return a copy.
      EXPECT_EQ(&jsonpointer::get(doc, c.pointer), found);
    }
  }
}

// A final "~" is dropped, so a pointer ending in "/~" names the member
// with the empty key of what comes before it; a final "/" adds no token.
TEST(JsonPointer, FinalTildeNamesTheEmptyKey) {
  // {"a":{"":1,"b":2},"":{"":3},"l":[{"":4}]}
  json doc = object({{"a", object({{"", num(1)}, {"b", num(2)}})},
                     {"", object({{"", num(3)}})},
                     {"l", array({object({{"", num(4)}})})}});
  // In "/~/~" the last "~" goes and "/~/" is left, where the remaining "~" has no '0' or '1' after
  // it. In "/~0/~" the first token is the key "~", which the document lacks. In "/l/~" the empty
  // token meets an array and is no index.
  const struct {
    const char *pointer;
    json expected;
    const char *error;
  } reads[] = {
      {"/a/~", num(1), ""},
      {"/~0/~", {}, "Key not found"},
      // Only the last "~" of the text is dropped.
      {"/~/~", {}, "Expected '0' or '1' after escape character '~'"},
      {"/l/0/~", num(4), ""},
      {"/a/b~", num(2), ""},
      {"/a/", object({{"", num(1)}, {"b", num(2)}}), ""},
      {"/l/~", {}, "Invalid array index"},
      {"/a/b/~", {}, "Expected object or array"},
      {"/l/-/~", {}, "Index exceeds array size"},
  };
  for (const auto &c : reads) {
    SCOPED_TRACE(c.pointer);
    if (*c.error)
      EXPECT_EQ(error_of([&] { jsonpointer::get(doc, c.pointer); }), c.error);
    else
      EXPECT_EQ(jsonpointer::get(doc, c.pointer), c.expected);
  }
  // The three changes go to one copy and build on each other: the empty key in "a" goes from 1 to
  // 9 and is then removed, which leaves only "b".
  json changed = json::copy_into(doc, tovrik::arena::heap());
  jsonpointer::add(changed, "/a/~", num(9));
  EXPECT_EQ(jsonpointer::get(changed, "/a/"), object({{"", num(9)}, {"b", num(2)}}));
  jsonpointer::replace(changed, "/l/0/~", num(8));
  EXPECT_EQ(jsonpointer::get(changed, "/l/0"), object({{"", num(8)}}));
  jsonpointer::remove(changed, "/a/~");
  EXPECT_EQ(jsonpointer::get(changed, "/a"), object({{"b", num(2)}}));
}

TEST(JsonPointer, EmptyPointerNamesTheDocument) {
  json doc = sample();
  // Equal addresses show that the document itself comes back. This holds for reads only: in the
  // Writes table an empty pointer given to add or remove means the member with the empty key.
  EXPECT_EQ(&jsonpointer::get(doc, ""), &doc);
  EXPECT_EQ(&jsonpointer::get(doc, "#"), &doc);
  // The root needs to be neither an object nor an array.
  EXPECT_TRUE(jsonpointer::contains(json(5), ""));
}

TEST(JsonPointer, LongTokensAndFragmentsBeyondTheInlineBuffer) {
  std::string key(1000, 'k');
  // The key really contains "/" and "~", so a pointer can name it only through the escapes "~1"
  // and "~0". It is 1002 characters long, and its escaped form 1004.
  key += "/~";
  json doc = object({{key.c_str(), num(1)}});
  std::string escaped(1000, 'k');
  escaped += "~1~0";
  EXPECT_EQ(jsonpointer::get(doc, "/" + escaped), num(1));
  // A slash written as %2F does not count as part of a key the way "~1" does, so this lookup fails
  // although the decoded text spells the key. The next check reaches the key with "~1" in a
  // fragment.
  std::string fragment = "#/" + std::string(1000, 'k') + "%2F~0";
  EXPECT_EQ(error_of([&] { jsonpointer::get(doc, fragment); }), "Key not found");
  EXPECT_EQ(jsonpointer::get(doc, "#/" + escaped), num(1));
}

TEST(JsonPointer, Writes) {
  // These names hide nothing the test needs, because the calls below are qualified with
  // jsonpointer.
  enum Op { add, replace, remove };
  // The value written is 9 throughout. With [1,2], add at 0 shifts the others up, add at 2 or "-"
  // appends, and add at 3 is past the end. Replace needs an element that exists, so 2 and "-" both
  // fail there. Since creation is on, replace of a missing member such as "/c" creates it, and
  // "/x/y/z" on an empty object makes "x" and "y" as objects on the way.
  struct Case {
    Op op;
    const char *pointer;
    json before;
    json after;        // when error is empty
    const char *error; // "" when the change succeeds
  } cases[] = {
      {add, "/a/0", object({{"a", array({num(1), num(2)})}}),
       object({{"a", array({num(9), num(1), num(2)})}}), ""},
      {add, "/a/2", object({{"a", array({num(1), num(2)})}}),
       object({{"a", array({num(1), num(2), num(9)})}}), ""},
      {add, "/a/-", object({{"a", array({num(1), num(2)})}}),
       object({{"a", array({num(1), num(2), num(9)})}}), ""},
      {add, "/a/3", object({{"a", array({num(1), num(2)})}}), {}, "Index exceeds array size"},
      {add, "/a/01", object({{"a", array({num(1), num(2)})}}), {}, "Invalid array index"},
      {add, "/b", object({{"b", num(1)}}), object({{"b", num(9)}}), ""},
      {add, "/x/y/z", json::make_object(0, tovrik::arena::heap()),
       object({{"x", object({{"y", object({{"z", num(9)}})}})}}), ""},
      {add, "", json::make_object(0, tovrik::arena::heap()), object({{"", num(9)}}), ""},
      {add, "", array({}), {}, "Invalid array index"},
      {add, "", json(5), {}, "Expected object or array"},
      {add, "/a/0/q", object({{"a", array({num(1)})}}), {}, "Expected object or array"},
      {add, "/a/0/q/r", object({{"a", array({num(1)})}}), {}, "Expected object or array"},
      {add, "/x/m~2", json::make_object(0, tovrik::arena::heap()), {}, "Expected '0' or '1' after escape character '~'"},
      {replace, "/a/0", object({{"a", array({num(1), num(2)})}}),
       object({{"a", array({num(9), num(2)})}}), ""},
      {replace, "/a/2", object({{"a", array({num(1), num(2)})}}), {}, "Index exceeds array size"},
      {replace, "/a/-", object({{"a", array({num(1), num(2)})}}), {}, "Index exceeds array size"},
      {replace, "/c", json::make_object(0, tovrik::arena::heap()), object({{"c", num(9)}}), ""},
      {replace, "/x/y/z", json::make_object(0, tovrik::arena::heap()),
       object({{"x", object({{"y", object({{"z", num(9)}})}})}}), ""},
      {replace, "/0", array({}), {}, "Index exceeds array size"},
      {remove, "/a/0", object({{"a", array({num(1), num(2)})}}),
       object({{"a", array({num(2)})}}), ""},
      {remove, "/a/-", object({{"a", array({num(1), num(2)})}}), {}, "Index exceeds array size"},
      {remove, "/c", json::make_object(0, tovrik::arena::heap()), {}, "Key not found"},
      {remove, "/x/y/z", json::make_object(0, tovrik::arena::heap()), {}, "Key not found"},
      {remove, "", object({{"", num(1)}}), json::make_object(0, tovrik::arena::heap()), ""},
      {remove, "/", array({num(1)}), {}, "Invalid array index"},
  };
  for (const auto &c : cases) {
    // The operation shows as its number in a failure: 0 for add, 1 for replace, 2 for remove.
    SCOPED_TRACE(std::to_string(c.op) + " " + c.pointer);
    // The change works on a copy, because the row's own document is needed afterwards to check
    // that a failure changed nothing.
    json doc = json::copy_into(c.before, tovrik::arena::heap());
    // The last argument, true, allows missing objects to be created. Remove takes no such flag, so
    // a missing member on its way is an error.
    std::string error = error_of([&] {
      if (c.op == add)
        jsonpointer::add(doc, c.pointer, num(9), true);
      else if (c.op == replace)
        jsonpointer::replace(doc, c.pointer, num(9), true);
      else
        jsonpointer::remove(doc, c.pointer);
    });
    EXPECT_EQ(error, c.error);
    // A failed change leaves the document exactly as it was.
    EXPECT_EQ(doc, *c.error ? c.before : c.after);
  }
}

TEST(JsonPointer, WithoutCreationMissingMembersAreErrors) {
  json doc = json::make_object(0, tovrik::arena::heap());
  // Without the flag, add may create the last member but not its parent: "/x/y" fails because "x"
  // is missing, while "/x" succeeds below.
  EXPECT_EQ(error_of([&] { jsonpointer::add(doc, "/x/y", num(1)); }), "Key not found");
  // Replace is stricter than add here, as the member itself must already exist.
  EXPECT_EQ(error_of([&] { jsonpointer::replace(doc, "/x", num(1)); }), "Key not found");
  EXPECT_EQ(doc, json::make_object(0, tovrik::arena::heap()));
  jsonpointer::add(doc, "/x", num(1));
  EXPECT_EQ(doc, object({{"x", num(1)}}));
}

TEST(JsonPointer, CreationGoesThroughExistingMembersThenCreates) {
  json doc = object({{"x", object({{"k", num(1)}})}});
  // "x" exists and keeps its member "k"; only "y" is created inside it.
  jsonpointer::add(doc, "/x/y/z", num(9), true);
  EXPECT_EQ(doc, object({{"x", object({{"k", num(1)}, {"y", object({{"z", num(9)}})}})}}));
  // A failure below a member that exists creates nothing on the way.
  json before = json::copy_into(doc, tovrik::arena::heap());
  // "k" holds the number 1, which can have no members, and creation does not turn it into an
  // object.
  EXPECT_EQ(error_of([&] { jsonpointer::add(doc, "/x/k/z", num(9), true); }),
            "Expected object or array");
  EXPECT_EQ(doc, before);
}

// A kept pointer follows the document as it changes: a member inserted
// before its key, the key removed and put back, a value of another kind.
TEST(JsonPointer, KeptPointerFollowsTheDocument) {
  json doc = sample();
  jsonpointer::kept_pointer kept;
  // The lambda captures this variable by reference, so assigning it later points the same kept
  // pointer at another path.
  const char *text = "/o/p/q/1/r";
  // The kept pointer's answer, checked against a fresh lookup: the number
  // found, or minus the reason.
  auto answer = [&] {
    kept.use(text);
    tovrik::jsonpointer::errc code{}, expected_code{};
    const json *found = kept.find(doc, code);
    EXPECT_EQ(found, jsonpointer::find(doc, text, expected_code));
    EXPECT_EQ(code, expected_code);
    // The numbers looked up in this test are positive, so a negated code cannot be mistaken for
    // one of them.
    return found ? found->int64_value() : -int64_t(code);
  };
  using tovrik::jsonpointer::errc;
  EXPECT_EQ(answer(), 11);
  // Both new keys sort before the ones on the path, "a" before "q" and "a" before "p", so a place
  // remembered from the last lookup no longer fits.
  jsonpointer::add(doc, "/o/p/a", num(1));
  jsonpointer::add(doc, "/o/a", num(1));
  EXPECT_EQ(answer(), 11);
  jsonpointer::remove(doc, "/o/p/q/1/r");
  EXPECT_EQ(answer(), -int64_t(errc::key_not_found));
  // The member returns with 12 instead of 11, so an answer left over from before the removal would
  // show.
  jsonpointer::add(doc, "/o/p/q/1/r", num(12));
  EXPECT_EQ(answer(), 12);
  // The array becomes a number, so the remaining tokens "1" and "r" have nothing to go into.
  jsonpointer::replace(doc, "/o/p/q", num(3));
  EXPECT_EQ(answer(), -int64_t(errc::expected_object_or_array));
  // From here the text changes while the kept pointer stays the same object, so nothing from the
  // longer path may leak into the answer.
  text = "/o/p/q";
  EXPECT_EQ(answer(), 3);
  text = "/o/p/q~"; // a final "~" is dropped
  EXPECT_EQ(answer(), 3);
  text = "/o/x";
  EXPECT_EQ(answer(), -int64_t(errc::key_not_found));
}

TEST(JsonPointer, WarmReadAllocatesNothing) {
  if (!tovrik::test::AllocationCounter::available())
    GTEST_SKIP() << "allocation counting needs the plain allocator";
  {
    // Proves first that the counter notices allocations; otherwise the zero expected below would
    // mean nothing.
    tovrik::test::AllocationCounter counter;
    json long_text(std::string(100, 'x'));
    ASSERT_GT(counter.count(), 0u) << "the counter sees the engine's allocations";
  }
  json doc = object({{"statuses", array({object({{"user", object({{"id", num(7)}})}})})}});
  // The second pointer names the key "us~er", which does not exist, so unescaping and a failed
  // lookup are measured too. The third does the same for the fragment form.
  const char *pointers[] = {"/statuses/0/user/id", "/statuses/0/us~0er", "#/statuses/0/user/id"};
  for (const char *p : pointers) {
    SCOPED_TRACE(p);
    // This call and the first use() of the kept pointer come before the counter is made, so
    // whatever they allocate once is not counted.
    jsonpointer::contains(doc, p);
    jsonpointer::kept_pointer kept;
    kept.use(p);
    tovrik::test::AllocationCounter counter;
    for (int i = 0; i < 100; ++i) {
      tovrik::jsonpointer::errc code{};
      jsonpointer::find(doc, p, code);
      kept.use(p);
      kept.find(doc, code);
    }
    EXPECT_EQ(counter.count(), 0u);
  }
}
