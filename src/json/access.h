// Conversions and member access with the error texts users see.
#pragma once

#include <string>
#include <string_view>

#include "json/errors.h"
#include "json/value.h"

namespace tovrik {

// Integers and doubles; strings read as strtod reads them in the "C" locale.
// "Not a double" / "Convert string to double failed"
// (json_runtime_error<std::invalid_argument>).
double as_double(const json &value);
// as_double without an exception: false where as_double would throw, `out`
// then untouched. A string's number is read exactly, subnormals included,
// whatever the floating-point mode of the caller.
bool read_double(const json &value, double &out) noexcept;

// Member by key: not_an_object, key_not_found.
const json &at_key(const json &value, std::string_view key);
json &at_key(json &value, std::string_view key);
// Element by position (array) or member value by position in key order
// (object): "Invalid array subscript" (std::out_of_range kind),
// "Index on non-array value not supported" (std::domain_error kind).
const json &at_index(const json &value, std::size_t index);
json &at_index(json &value, std::size_t index);

// The target is checked first, then the source; both failures are
// json_runtime_error<std::domain_error>.
//
// Adds the members of `source` that `target` lacks. A target that is not an
// object: "Attempting to merge a value that is not an object"; then a
// source that is not one: "Bad object cast".
void merge(json &target, const json &source);
// Adds missing members and replaces existing ones. A target that is not an
// object: "Attempting to merge or update a value that is not an object";
// then a source that is not one: "Bad object cast".
void merge_or_update(json &target, const json &source);

} // namespace tovrik
