// JSON Lines files: one compact JSON value per line. Reading one into an
// array document, and appending documents to one as lines.

#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/convert.h"
#include "frame/frame.h"
#include "json/files.h"
#include "json/reader.h"
#include "opcodes/input_file.h"

namespace tovrik {
namespace {

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The reader's message for a line, its place counted in the whole file: the
// reader numbers the lines of the text it was given from 1.
[[noreturn]] void refuse_line(const ser_error &e, std::size_t first_line) {
  std::string message = e.what();
  const std::string mark = " at line ";
  const auto at = message.rfind(mark);
  if (at != std::string::npos) {
    const std::size_t digits = at + mark.size();
    char *end = nullptr;
    const unsigned long line = std::strtoul(message.c_str() + digits, &end, 10);
    message.replace(digits, static_cast<std::size_t>(end - message.c_str()) - digits,
                    std::to_string(first_line + line - 1));
  }
  throw ser_error(message);
}

// The values of the text's lines, in order, as elements of one array made
// in `memory`; lines holding only space are skipped.
json parse_lines(std::string_view text, arena &memory) {
  json values = json::make_array(0, memory);
  parse_workspace workspace;
  std::size_t number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (blank(line))
      continue;
    try {
      values.push_back(parse(line, memory, workspace));
    } catch (const ser_error &e) {
      refuse_line(e, number);
    }
  }
  return values;
}

} // namespace

// jsonloadlines: a JSON Lines file, found as jsonload finds its file, into a
// new array document, one element per line; the slot is made only once
// every line has parsed.
struct LoadLines : Operation<1, 1> {
  static constexpr int name_input = 0;
  static constexpr Types init_types{"i", "S", "jsonloadlines"};
  static constexpr bool on_document = false;
  void work() {
    const std::string text = read_file(
        require_input_file(host(), std::string(host_text(in().str_data(name_input)))));
    tovrik::document lines =
        build_document([&](arena &memory) { return parse_lines(text, memory); });
    slot = &store->create(std::move(lines), out()[0]);
  }
};

template struct Export<LoadLines>;

} // namespace tovrik
