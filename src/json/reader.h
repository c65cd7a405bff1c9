// JSON text to values.
//
// Exactly one value, with optional space, tab, CR and LF around it; comments
// (/* */ and // to the end of the line) count as whitespace; a UTF-8
// byte-order mark at the start is skipped. Integers that fit 64 bits become
// integers, larger ones strings tagged semantic_tag::bigint; literals with a
// fraction or exponent become correctly rounded doubles. The first of
// repeated keys wins. Nesting deeper than 1024 fails. A number at the top
// level ends the text early: one '/', CR or comma right after it is taken
// in without further meaning ("1/" and "1," read as 1; "1//c" fails): a
// quirk of the reference library kept on purpose (docs/compatibility.md).
//
// The values are made in `memory`: the heap unless a document's arena is
// given.
//
// Errors are ser_error: the description, then " at line L and column C";
// the LF of a CRLF is the first column of its new line.
// Input holding no value at all fails with
// "Failed to parse json string: Source error" (parse) or
// "Failed to parse json stream: Source error" (parse_stream, parse_file).
#pragma once

#include <string>
#include <string_view>

#include "json/errors.h"
#include "json/value.h"

namespace tovrik {

json parse(std::string_view text, arena &memory = arena::heap());
json parse_stream(std::string_view text, arena &memory = arena::heap());
// Reads the whole file; a file that cannot be read counts as empty input.
json parse_file(const std::string &path, arena &memory = arena::heap());

} // namespace tovrik
