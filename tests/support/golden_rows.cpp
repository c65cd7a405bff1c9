/*
 * Golden files are split into lines and each line is parsed into a JSON value. The other functions
 * look fields up by name in such a row, to get the input under test or to name the row in a
 * failure message.
 */
#include "support/golden_rows.h"

#include <cstdint>

#include "json/reader.h"
#include "json/writer.h"
#include "support/test_data.h"

namespace tovrik::test {
namespace {

std::string from_base64(const std::string &text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z')
      return c - 'A';
    if (c >= 'a' && c <= 'z')
      return c - 'a' + 26;
    if (c >= '0' && c <= '9')
      return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0)
      continue; // padding
    // Each character adds 6 bits, and a byte leaves once 8 are waiting. For "TW", 19 * 64 + 22 =
    // 1238 holds 12 bits; 1238 >> 4 is 77, 'M', and 4 bits stay. Older bits shifted out of the
    // unsigned word were already written.
    bits = (bits << 6) | uint32_t(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

} // namespace

std::vector<json> read_rows(const std::string &name) {
  std::string text = read_file(data_path("golden/" + name));
  std::vector<json> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    // Empty lines give no row, so an index into the result counts rows, not lines of the file.
    if (end > start)
      rows.push_back(parse(std::string_view(text).substr(start, end - start), arena::heap()));
    start = end + 1;
  }
  return rows;
}

std::string text_of(const json &row, const char *name) {
  const json *v = row.find(name);
  if (!v)
    return std::string();
  return v->is_string() ? std::string(v->string_view()) : to_compact(*v);
}

bool has(const json &row, const std::string &name) {
  return row.find(name) != nullptr;
}

std::string row_input(const json &row) {
  // The first field present in this order wins; "file" is read only when the other three are
  // absent.
  return has(row, "text")            ? text_of(row, "text")
         : has(row, "text_base64")   ? from_base64(text_of(row, "text_base64"))
         : has(row, "stream_base64") ? from_base64(text_of(row, "stream_base64"))
                                     : read_file(data_path(text_of(row, "file")));
}

bool is_stream_row(const json &row) { return has(row, "stream_base64"); }

std::string label(const std::string &file, std::size_t index, const json &row) {
  std::string what = has(row, "file") ? text_of(row, "file") : to_compact(row);
  if (what.size() > 160)
    what = what.substr(0, 160) + "...";
  // The index counts from 0, the printed row number from 1.
  return file + " row " + std::to_string(index + 1) + ": " + what;
}

} // namespace tovrik::test
