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

#include <memory>
#include <string>
#include <string_view>

#include "json/errors.h"
#include "json/value.h"

namespace tovrik {

json parse(std::string_view text, arena &memory);

// The reader's working memory, kept by a caller that parses text after
// text (a control-rate opcode), so that a parse takes no heap block for it
// once its stacks have grown to the texts' size.
class parse_workspace {
public:
  parse_workspace();
  ~parse_workspace();
  parse_workspace(const parse_workspace &) = delete;
  parse_workspace &operator=(const parse_workspace &) = delete;

  struct state;

private:
  friend json parse(std::string_view, arena &, parse_workspace &);
  std::unique_ptr<state> state_;
};

// parse, with the working memory of `workspace`.
json parse(std::string_view text, arena &memory, parse_workspace &workspace);
json parse_stream(std::string_view text, arena &memory);
// Reads the whole file; a file that cannot be read counts as empty input.
json parse_file(const std::string &path, arena &memory);

} // namespace tovrik
