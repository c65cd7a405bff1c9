// JSONPath beyond the golden rows: functions, arithmetic edges, limits and
// documents too deep for recursion.
#include <gtest/gtest.h>

#include <string>

#include "json/jsonpath/jsonpath.h"
#include "json/reader.h"
#include "json/writer.h"

using namespace tovrik;

namespace {

// Turns every std::exception from parsing or from the query into text, so one table can hold
// results and failures side by side. A row for a failure starts with "error: " followed by the
// exact message.
std::string query(const std::string &doc, const std::string &path) {
  try {
    return to_compact(jsonpath::json_query(parse(doc, arena::heap()), path));
  } catch (const std::exception &e) {
    return std::string("error: ") + e.what();
  }
}

// One table row: document text, path, and the exact text query() must return for them. Output is
// compared as a string, so 9 and 9.0 count as different.
struct Case {
  const char *doc;
  const char *path;
  const char *expected;
};

// The range is half open, as std::begin and std::end give it. EXPECT_EQ lets the rows after a
// failing one still run, and the message names the path and document because the row has no other
// label.
void run(const Case *first, const Case *last) {
  for (const Case *c = first; c != last; ++c)
    EXPECT_EQ(query(c->doc, c->path), c->expected) << c->path << " on " << c->doc;
}

} // namespace

TEST(JsonPath, Functions) {
  // The members of "o" are written y before x, yet keys() must give x first. The string holds an
  // empty field between two commas, which tokenize() has to keep.
  const char *doc = R"({"n": [3, 1.5, -2], "s": "a,b,,c", "o": {"y": 1, "x": 2}, "w": ["b", "a"]})";
  // sum, avg and prod answer with doubles: 3 + 1.5 - 2 is 2.5, and 3 * 1.5 * -2 prints as -9.0.
  // max and min give back the element itself, so 3 stays an integer. In the last two rows the
  // column is that of the closing parenthesis for a bad argument count and of the opening one for
  // an unknown name.
  const Case cases[] = {
      {doc, "sum($.n[*])", "[2.5]"},
      {doc, "avg($.n[*])", "[0.8333333333333334]"},
      {doc, "prod($.n[*])", "[-9.0]"},
      {doc, "max($.n[*])", "[3]"},
      {doc, "min($.n[*])", "[-2]"},
      {doc, "max($.w)", R"(["b"])"},
      {doc, "min($.s)", "[]"},
      {doc, "keys($.o)", R"([["x","y"]])"},
      {doc, "length($.s)", "[6]"},
      {doc, "count($.o)", "[2]"},
      {doc, "length($.n[0])", "[]"},
      {doc, "tokenize($.s, ',')", R"([["a","b","","c"]])"},
      {doc, "to_number('12')", "[12]"},
      {doc, "to_number('-1.5')", "[-1.5]"},
      {doc, "to_number('x')", "[null]"},
      {doc, "abs($.n[2])", "[2]"},
      {doc, "ceil($.n[1])", "[2.0]"},
      {doc, "floor($.n[1])", "[1.0]"},
      {doc, "$[?(contains(@, 'b'))]", R"(["a,b,,c",["b","a"]])"},
      {doc, "$[?(starts_with(@, 'a,'))]", R"(["a,b,,c"])"},
      {doc, "$[?(ends_with(@, ',c'))]", R"(["a,b,,c"])"},
      {doc, "$.n[?(abs(@) > 1.5)]", "[3,-2]"},
      {doc, "$.n.length()", "error: Incorrect number of arguments at line 1 and column 12"},
      {doc, "$[?(nope(@))]", "error: Unknown function at line 1 and column 9"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(JsonPath, Arithmetic) {
  // Both ends of the int64 range, a small integer and a double. The double is missing from the
  // rows that divide by zero, because only integer division by zero gives null.
  const char *doc = R"([{"a": 9223372036854775807}, {"a": -9223372036854775808}, {"a": 7}, {"a": 2.5}])";
  // Each filter keeps whole objects and the trailing .a shows which ones passed. Integer division
  // truncates, so 7 / 2 equals 3, while 2.5 * 2 is compared with the integer 5 by value and
  // matches. Arithmetic or ordering between a number and a string selects nothing.
  const Case cases[] = {
      // Integers wrap around.
      {doc, "$[?(@.a + 1 == -9223372036854775808)].a", "[9223372036854775807]"},
      // Division by zero and INT64_MIN / -1 give null instead of a trap.
      {doc, "$[?(@.a / 0 == null)].a", "[9223372036854775807,-9223372036854775808,7]"},
      {doc, "$[?(@.a % 0 == null)].a", "[9223372036854775807,-9223372036854775808,7]"},
      {doc, "$[?(@.a / -1 == null)].a", "[-9223372036854775808]"},
      {doc, "$[?(@.a / 2 == 3)].a", "[7]"},
      {doc, "$[?(@.a % 4 == 3)].a", "[9223372036854775807,7]"},
      {doc, "$[?(@.a * 2 == 5)].a", "[2.5]"},
      {doc, "$[?(-@.a == -7)].a", "[7]"},
      {doc, "$[?(@.a + 'x')]", "[]"},
      {doc, "$[?(@.a > 'x')]", "[]"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(JsonPath, Regex) {
  const char *doc = R"(["Hello", "help", "yellow", 5])";
  // Patterns are searched for anywhere in the string unless anchored, so "yellow" matches through
  // its "lo". In the third row the path holds \/, which keeps the slash from ending the pattern.
  // An error from the pattern itself carries no line or column, unlike one from the path around
  // it.
  const Case cases[] = {
      {doc, "$[?(@ =~ /^hel/)]", R"(["help"])"},
      {doc, "$[?(@ =~ /^hel/i)]", R"(["Hello","help"])"},
      {doc, "$[?(@ =~ /l\\/?o/)]", R"(["Hello","yellow"])"},
      {doc, "$[?(@ =~ /(/)]", "error: missing closing parenthesis"},
      {doc, "$[?(@ =~ 'x')]", "error: Invalid path filter, expected '/' at line 1 and column 10"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(JsonPath, CompileErrors) {
  // Columns count from 1, and an error met at the end of the text names the column after the last
  // character: three spaces fail at column 4. Doubled backslashes are C++ escapes, so the path in
  // the fourth row holds a single one before the q.
  const Case cases[] = {
      {"[]", "$[?(@.a ! 1)]", "error: Expected comparator at line 1 and column 10"},
      {"[]", "$[?(@.a & 1)]", "error: Expected operator '&&' at line 1 and column 10"},
      {"[]", "$[?(@.a | 1)]", "error: Expected operator '||' at line 1 and column 10"},
      {"[]", "$['\\q']", "error: Illegal escaped character at line 1 and column 5"},
      {"[]", "$['\\u12g4']", "error: Invalid codepoint at line 1 and column 8"},
      {"[]", "$[08]", "error: Invalid number at line 1 and column 5"},
      {"[]", "$[?(length(@ @))]", "error: Expected dot or left bracket separator at line 1 and column 14"},
      {"[]", "$[?(length(@]", "error: Expected comma or right parenthesis at line 1 and column 13"},
      {"[]", "$[?((@.a]", "error: Expected ) at line 1 and column 9"},
      {"[]", "   ", "error: Unexpected EOF while parsing jsonpath expression at line 1 and column 4"},
      {"[]", "$['a", "error: Syntax error at line 1 and column 5"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(JsonPath, Selectors) {
  const char *doc = R"({"a": [10, 20, 30], "b": {"c": "héllo"}})";
  // A quoted number selects from an array by index, counted from the end when negative. The length
  // of "héllo" is 5 although é takes two bytes. A computed subscript of @.length - 3 is 0 here,
  // while @.length alone is 3, one past the last index, and raises an error. In the union, @.x
  // finds nothing on an array and adds nothing, which leaves only index 0.
  const Case cases[] = {
      {doc, "$.a['1']", "[20]"},
      {doc, "$.a['-1']", "[30]"},
      {doc, "$.b.c.length", "[5]"},
      {doc, "$.a[(@.length - 3)]", "[10]"},
      {doc, "$.a[(@.length)]", "error: Invalid array subscript"},
      {doc, "$.b[('c')]", R"(["héllo"])"},
      {doc, "$.a[0]^", "[[10,20,30]]"},
      {doc, "$.a[0]^^", R"([{"a":[10,20,30],"b":{"c":"héllo"}}])"},
      {doc, "$.a[@.x, 0]", "[10]"},
      {doc, "$[?(@.c)].c", R"(["héllo"])"},
  };
  run(std::begin(cases), std::end(cases));
}

// A function given an argument of a kind it does not take fails: at the
// top level the result is empty; in a filter the element is not selected,
// whatever the rest of the expression says. Empty inputs are not failures.
TEST(JsonPath, FailingFunctions) {
  const char *doc = R"({"a": [1, "x", -2], "s": "p q", "o": {"k": 1}, "e": []})";
  // The `|| true` rows show that a failing abs or ceil drops "x" even where the rest of the filter
  // would accept it. For an empty array sum gives 0.0, avg and max give null, and prod gives no
  // result at all. A string that is not a number makes to_number return null, which is still a
  // result.
  const Case cases[] = {
      {doc, "sum($.s)", "[]"},
      {doc, "abs($.o)", "[]"},
      {doc, "length($.missing)", "[]"},
      {doc, "keys($.a)[0]", "[]"},
      {doc, "max($.a)", "[]"},
      {doc, "prod($.e)", "[]"},
      {doc, "avg($.e)", "[null]"},
      {doc, "max($.e)", "[null]"},
      {doc, "sum($.e)", "[0.0]"},
      {doc, "to_number($.s)", "[null]"},
      {doc, "$.a[?(abs(@) > 0 || true)]", "[1,-2]"},
      {doc, "$.a[?(!starts_with(@, 'y'))]", R"(["x"])"},
      {doc, "$.a[?(true || ceil(@) == null)]", "[1,-2]"},
      // A failure inside an inner filter drops only the inner element.
      {R"([[1, "x"], ["y"]])", "$[?(@[?(abs(@) > 0)])]", R"([[1,"x"]])"},
      {doc, "sum($.a[?(abs(@) > 1)])", "[-2.0]"},
  };
  run(std::begin(cases), std::end(cases));
}

// Dots, brackets and carets may follow any operand of a filter: a function
// call, a literal, a parenthesised expression. In an expression, the length
// of an empty array or string is nothing.
TEST(JsonPath, SelectorsAfterOperands) {
  const char *doc = R"([{"a": "x y", "b": []}, {"a": "y x", "b": [1]}, {"a": "", "b": "zz"}])";
  // The rows with keys(@), 'ab' and [5, 6] do not depend on differing data, so they select all
  // three objects. The pair of .length filters and the `$[*].b.length` row belong together: an
  // empty array has no length inside a filter, but outside one it reports 0.
  const Case cases[] = {
      {doc, "$[?(tokenize(@.a, ' ')[0] == 'x')].a", R"(["x y"])"},
      {doc, "$[?(keys(@).length == 2)].a", R"(["x y","y x",""])"},
      {doc, "$[?(('ab').length == 2)].a", R"(["x y","y x",""])"},
      {doc, "$[?([5, 6][1] == 6)].a", R"(["x y","y x",""])"},
      {doc, "$[?(@.b.length)].a", R"(["y x",""])"},
      {doc, "$[?(@.a.length)].a", R"(["x y","y x"])"},
      {doc, "$[*].b.length", "[0,1,2]"},
      {doc, "tokenize($[1].a, ' ')[1]", R"(["x"])"},
      {doc, "tokenize($[1].a, ' ')[5]", "[]"},
  };
  run(std::begin(cases), std::end(cases));
}

// Ordering between values that are not two numbers or two strings, and a
// match on anything but a string, are neither true nor false: null.
TEST(JsonPath, OrderingAndMatchOfUnlikeValuesAreNull) {
  // Comparing the outcome with null and with false separately tells the two apart, which a plain
  // filter could not, since neither selects. The last row shows that negating null gives true: 2
  // and [1] are selected, and "x" is not because "x" >= 'a' holds.
  const Case cases[] = {
      {R"([2, "x", "y"])", "$[?((@ =~ /x/) == null)]", "[2]"},
      {R"([2, "x", "y"])", "$[?((@ =~ /x/) == false)]", R"(["y"])"},
      {R"([2, "x", [1]])", "$[?((@ > 1) == null)]", R"(["x",[1]])"},
      {R"([2, "x", [1]])", "$[?((@ > 1) == false)]", "[]"},
      {R"([2, "x", [1]])", "$[?(!(@ >= 'a'))]", "[2,[1]]"},
  };
  run(std::begin(cases), std::end(cases));
}

// The character after a run of carets (and the space after them) is passed
// over; whatever follows is read from there.
TEST(JsonPath, CaretPassesOverTheNextCharacter) {
  const char *doc = R"({"a": [10, 20], "b": 5})";
  // In `^^..b` the first dot is the character passed over and .b is then read from the root; in `^
  // ^  x.b` it is the x. The same rule explains the errors: in `$[?(@^)]` the closing parenthesis
  // is swallowed, so the parser still wants one when it reaches the bracket at column 8.
  const Case cases[] = {
      {doc, "$.a[0]^", "[[10,20]]"},
      {doc, "$.a[0]^^", R"([{"a":[10,20],"b":5}])"},
      {doc, "$.a[0]^^..b", "[5]"},
      {doc, "$.a[0]^ ^  x.b", "[5]"},
      {doc, "$^.a", "error: Syntax error at line 1 and column 5"},
      {doc, "$^.a.b", "error: Expected '$' or function expression at line 1 and column 5"},
      {doc, "$^[0]", "error: Expected '$' or function expression at line 1 and column 5"},
      {doc, "$[?(@^)]", "error: Expected ) at line 1 and column 8"},
      {doc, "$[?(@^ > 1)]", "error: Expected dot or left bracket separator at line 1 and column 10"},
      {doc, "max($^)", "error: Syntax error at line 1 and column 8"},
  };
  run(std::begin(cases), std::end(cases));
}

// Messages and columns for malformed expressions.
TEST(JsonPath, CompileErrorPositions) {
  // A zero slice step is reported at the character after the zero, even when that is a space. For
  // a lone '=' the column is that of the operand behind it, since the sign itself is skipped.
  const Case cases[] = {
      {"[]", "$.a[?(@ > 1))]", "error: Expected comma or right bracket at line 1 and column 13"},
      {"[]", "$[?@ > 1)]", "error: Expected comma or right bracket at line 1 and column 9"},
      {"[]", "$[::0&]", "error: Slice step cannot be zero at line 1 and column 6"},
      {"[]", "$[1:2:0 ]", "error: Slice step cannot be zero at line 1 and column 8"},
      {"[]", "$[?(@ == tru", "error: Syntax error at line 1 and column 13"},
      {"[]", "$[?(@ == 12", "error: Syntax error at line 1 and column 12"},
      {"[]", "$[?(@ == tru)]", "error: Unexpected end of file at line 1 and column 13"},
      {"[]", "$[?(@ |", "error: Syntax error at line 1 and column 8"},
      {"[]", "$[?(@ &", "error: Syntax error at line 1 and column 8"},
      {"[]", "$[?(@.a = 1)]", "error: Expected dot or left bracket separator at line 1 and column 11"},
      {"[]", "$[?(@.a ='x')]", "error: Expected dot or left bracket separator at line 1 and column 10"},
  };
  run(std::begin(cases), std::end(cases));
}

// A lone '=' is passed over; a name made of digits selects an element only
// when it is written without a leading zero.
TEST(JsonPath, LoneEqualsAndDigitNames) {
  // Eleven elements make the two readings of 010 differ: as decimal it would select 110, while the
  // unquoted subscript is read as octal 8 and selects 90.
  const char *doc = R"({"a": [10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110]})";
  const Case cases[] = {
      {doc, "$.a[?(@ = > 95)]", "[100,110]"},
      {doc, "$.a[?(@ = - 100 == 0)]", "[100]"},
      {doc, "$.a.1", "[20]"},
      {doc, "$.a.010", "[]"},
      {doc, "$.a.08", "[]"},
      {doc, "$.a.0", "[10]"},
      {doc, "$.a['-1']", "[110]"},
      {doc, "$.a['010']", "[]"},
      {doc, "$.a[010]", "[90]"},
  };
  run(std::begin(cases), std::end(cases));
}

TEST(JsonPath, ReplaceAssignsEachNodeOnceDeepestFirst) {
  json doc = parse(R"({"a": {"b": [1, 2]}, "c": 3})", arena::heap());
  // The selection holds a, c and also nodes inside a. Going deepest first, b and its elements are
  // assigned while a still contains them; assigning a first would destroy nodes still waiting for
  // their turn.
  jsonpath::json_replace(doc, "$..*", json("x"));
  EXPECT_EQ(to_compact(doc), R"({"a":"x","c":"x"})");
  doc = parse("[1, 2, 3]", arena::heap());
  // In an array of three, -3 is index 0 again, so the first element is named three times but is
  // one node.
  jsonpath::json_replace(doc, "$[0,0,-3,1]", json(int64_t(9)));
  EXPECT_EQ(to_compact(doc), "[9,9,3]");
  doc = parse("[[1, 2], [3]]", arena::heap());
  // The caret moves from each match to its parent: 2 selects the first inner array and 3 the
  // second, so both are replaced whole.
  jsonpath::json_replace(doc, "$[*][?(@ > 1)]^", json(false));
  EXPECT_EQ(to_compact(doc), "[false,false]");
}

// Every node a replace selects gets its own copy of the new value, long
// strings, arrays and objects included: changing one later leaves the
// others as they were.
TEST(JsonPath, ReplaceGivesEveryNodeItsOwnCopy) {
  const json values[] = {
      json("a string long enough to live outside the value"),
      parse(R"([1, [2, 3], {"k": "v"}])", arena::heap()),
      parse(R"({"k": [1, 2], "m": "another long string of text"})", arena::heap()),
  };
  // The value is placed at four nodes by two separate calls, so sharing would show both within one
  // replace and between two.
  for (const json &value : values) {
    json doc = parse(R"({"a": [0, 0, 0], "b": {"c": 0}})", arena::heap());
    jsonpath::json_replace(doc, "$.a[*]", value);
    jsonpath::json_replace(doc, "$.b.c", value);
    json *a = doc.find("a");
    for (std::size_t i = 0; i < a->size(); ++i)
      EXPECT_EQ((*a)[i], value) << to_compact(value);
    json &first = (*a)[0];
    // Arrays and objects are changed in place, through their own storage, because that is where a
    // shared buffer would show up in the other nodes. A string is overwritten as a whole.
    if (first.is_array())
      first.push_back(json(true));
    else if (first.is_object())
      first.insert_or_assign("k", json(false));
    else
      first = json("changed");
    EXPECT_EQ((*a)[1], value) << to_compact(value);
    EXPECT_EQ((*a)[2], value) << to_compact(value);
    EXPECT_EQ(*doc.find("b")->find("c"), value) << to_compact(value);
  }
}

TEST(JsonPath, DeepDocumentsAndExpressions) {
  constexpr int depth = 100000;
  json doc = json::make_array(0, arena::heap());
  // Wraps an empty array, so the document contains no number and the search for 1 below has to
  // visit every level without a match.
  for (int i = 0; i < depth; ++i) {
    json outer = json::make_array(0, arena::heap());
    outer.push_back(std::move(doc));
    doc = std::move(outer);
  }
  EXPECT_EQ(to_compact(jsonpath::json_query(doc, "$..[?(@ == 1)]")), "[]");
  // Compares the nearly 100,000-level element with itself, so equality must not use stack for each
  // level. The outer array has one element, hence one result.
  EXPECT_EQ(jsonpath::json_query(doc, "$[?(@ == @)]").size(), 1u);
  // Selects the first element at every level. The outermost assignment comes last and leaves a
  // single true.
  jsonpath::json_replace(doc, "$..[0]", json(true));
  EXPECT_EQ(to_compact(doc), "[true]");

  std::string nested = "$[?(" + std::string(1000, '(') + "1" + std::string(1000, ')') + ")]";
  EXPECT_NE(query("[1]", nested).find("Expression nesting exceeds limit"), std::string::npos);
  // Operators of one level group from the right, so 1+1+1 means 1+(1+1) and a flat chain nests as
  // deeply as parentheses do.
  std::string chain = "$[?(1";
  for (int i = 0; i < 1000; ++i)
    chain += "+1";
  EXPECT_NE(query("[1]", chain + ")]").find("Expression nesting exceeds limit"), std::string::npos);
  EXPECT_NE(query("[1]", "$[?(" + std::string(1000, '!') + "@)]").find("nesting"), std::string::npos);
}

namespace {

// {"events": [{"n": 60, "t": 0.0, "v": "on"}, ...]}
json events_document(std::size_t count) {
  // The count passed here adds no elements of its own; the array ends up with exactly the events
  // pushed below.
  json events = json::make_array(count, arena::heap());
  for (std::size_t i = 0; i < count; ++i) {
    json event = json::make_object(0, arena::heap());
    event.insert_or_assign("t", json(static_cast<double>(i) * 0.25));
    // n runs through 60 to 71 and starts over, so exactly one event in twelve has n equal to 71.
    // Event 13, for example, has n 61 and t 3.25.
    event.insert_or_assign("n", json(int64_t(60 + i % 12)));
    event.insert_or_assign("v", json("on"));
    events.push_back(std::move(event));
  }
  json doc = json::make_object(0, arena::heap());
  doc.insert_or_assign("events", std::move(events));
  return doc;
}

} // namespace

// The work allowed grows with the document: queries whose work is linear
// in its size pass on a large one, while one that tries every event for
// every event is still refused.
TEST(JsonPath, WorkLimitScalesWithTheDocument) {
  // A multiple of 12, so count / 12 below is exact: 75,000 events have n equal to 71.
  constexpr std::size_t count = 900000;
  json doc = events_document(count);
  EXPECT_EQ(jsonpath::json_query(doc, "$.events[*]").size(), count);
  // The events array itself, then for every event the object and its three members: 1 + 4 *
  // 900,000 nodes.
  EXPECT_EQ(jsonpath::json_query(doc, "$..*").size(), 1 + 4 * count);
  EXPECT_EQ(jsonpath::json_query(doc, "$.events[?(@.n == 71)].t").size(), count / 12);
  jsonpath::json_replace(doc, "$..v", json("off"));
  EXPECT_EQ(to_compact(jsonpath::json_query(doc, "$.events[-1].v")), R"(["off"])");

  doc = events_document(10000);
  try {
    // The inner filter starts again from the root for every outer event, so 10,000 events mean 100
    // million inner tests.
    jsonpath::json_query(doc, "$.events[?($.events[?(@.n == @.t)])]");
    ADD_FAILURE() << "work that grows with the square of the size passed";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "JSONPath selects too many nodes");
  }
}

TEST(JsonPath, HostileRegexFailsInsteadOfHanging) {
  json doc = json::make_array(0, arena::heap());
  // The closing b makes a full match impossible, and the nested repeats allow a huge number of
  // ways to split the run of a's before that is known. Both an empty result and an error about
  // matching are accepted.
  doc.push_back(json(std::string(1 << 20, 'a') + "b"));
  try {
    json r = jsonpath::json_query(doc, "$[?(@ =~ /^(a+)+$/)]");
    EXPECT_EQ(r.size(), 0u);
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("match"), std::string::npos) << e.what();
  }
}

// Operators of one level group from the right, as the golden library's
// do (its fuzzed rows show it for `*`, `/` and `==`).
TEST(JsonPath, OperatorsOfOneLevelGroupFromTheRight) {
  // Grouped from the right, 8 / (4 / 2) is 4 where the other grouping gives 1, and 1 - (1 - 1) is
  // 1. In the last row 0 * -3.5 is computed first, giving the double -0.0, so the quotient is
  // minus infinity instead of null.
  const struct {
    const char *filter;
    bool selects;
  } cases[] = {
      {"8 / 4 / 2 == 4", true},
      {"8 / 4 / 2 == 1", false},
      {"1 - 1 - 1 == 1", true},
      {"0 == 0 == 0", false},
      {"3 / 0 * -3.5 < 0", true}, // 3 / -0.0, not a division by zero
  };
  // The filters never mention @, so the single element is selected exactly when the constant
  // expression is true.
  json doc = parse("[1]", arena::heap());
  for (const auto &c : cases) {
    std::string path = std::string("$[?(") + c.filter + ")]";
    EXPECT_EQ(to_compact(jsonpath::evaluate(jsonpath::make_expression(path), doc,
                                            arena::heap())),
              c.selects ? "[1]" : "[]")
        << c.filter;
  }
}
