// Reading the golden rows of tests/data/golden: one JSON object per line.
#pragma once

#include <string>
#include <vector>

#include "json/value.h"

namespace tovrik::test {

std::vector<json> read_rows(const std::string &name);
// A field as text: a string's bytes, anything else its compact text; ""
// when the row lacks it.
std::string text_of(const json &row, const char *name);
bool has(const json &row, const std::string &name);
// The text a document row parses: "text", "text_base64" (for texts that
// are not valid UTF-8), "stream_base64" (bytes read as a file is read) or
// the file named by "file".
std::string row_input(const json &row);
// True for a row whose bytes are read from a file, as jsonload reads them.
bool is_stream_row(const json &row);
// What a failure message names a row by.
std::string label(const std::string &file, std::size_t index, const json &row);

} // namespace tovrik::test
