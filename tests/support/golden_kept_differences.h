// The golden library's answers that the engine differs from on purpose
// (docs/compatibility.md, "Deliberate differences"): each is told by a
// rule over the input, never by row, and checked by reading the input
// written the plain way, which the library reads as the engine does.
#pragma once

#include <string>
#include <string_view>

namespace tovrik::test {

// The name of the difference a JSONPath text falls under, or nullptr: a
// number with '+' in its exponent inside a filter, or whitespace after a
// slice's ':'.
const char *kept_jsonpath_difference(std::string_view path);
// The same path without what the library refuses: "1e+2" as "1e2", no
// whitespace after a slice's ':'.
std::string plain_jsonpath(std::string_view path);

// The name of the difference a pointer text falls under, or nullptr: an
// escape %00-%0F in the '#' form.
const char *kept_pointer_difference(std::string_view pointer);
// The '#' form decoded into the plain form ("#/a%0A" as "/a\n"); the text
// as it is when an escape cannot be decoded.
std::string plain_pointer(std::string_view pointer);

// An error text without its " at line L and column C".
std::string without_position(const std::string &text);

} // namespace tovrik::test
