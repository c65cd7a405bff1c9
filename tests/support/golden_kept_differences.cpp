/*
 * The same expressions find a JSONPath difference and rewrite it, so any path given a difference
 * name is also changed by its plain form. Pointers are only tested by expression; their escapes
 * are decoded byte by byte.
 */
#include "support/golden_kept_differences.h"

#include <regex>

#include "json/detail/text_scan.h"

namespace tovrik::test {
namespace {

// The lookahead leaves the digit out of the match, so replacing with group 1 drops only the '+'.
const std::regex exponent_plus("([0-9][eE])\\+(?=[0-9])");
// A ':' of a slice: after '[' or ',' and nothing but bounds and colons.
const std::regex slice_colon_space("([\\[,][-0-9: \\t\\r\\n]*:)[ \\t\\r\\n]+");
const std::regex low_escape("%0[0-9A-Fa-f]");

} // namespace

const char *kept_jsonpath_difference(std::string_view path) {
  std::string text(path);
  if (text.find('?') != std::string::npos && std::regex_search(text, exponent_plus))
    return "'+' in the exponent of a number in a filter";
  if (std::regex_search(text, slice_colon_space))
    return "whitespace after ':' in a slice";
  return nullptr;
}

std::string plain_jsonpath(std::string_view path) {
  std::string text = std::regex_replace(std::string(path), exponent_plus, "$1");
  // Each pass removes the space after one colon of a slice.
  for (std::string before; before != text;) {
    // The greedy match runs from '[' to the last spaced colon, so earlier colons need further
    // passes: "[1: 2: 3]" becomes "[1: 2:3]", then "[1:2:3]". A pass that changes nothing ends the
    // loop.
    before = text;
    text = std::regex_replace(before, slice_colon_space, "$1",
                              std::regex_constants::format_first_only);
  }
  return text;
}

const char *kept_pointer_difference(std::string_view pointer) {
  std::string text(pointer);
  if (!text.empty() && text[0] == '#' && std::regex_search(text, low_escape))
    return "escape %00-%0F in the '#' form";
  return nullptr;
}

std::string plain_pointer(std::string_view pointer) {
  std::string out;
  // Index 0 holds the '#', which the plain form drops.
  for (std::size_t i = 1; i < pointer.size(); ++i) {
    if (pointer[i] != '%') {
      out.push_back(pointer[i]);
      continue;
    }
    // A digit beyond the end counts as -1, like a bad one, so a cut-off escape returns the whole
    // input unchanged.
    int high = i + 1 < pointer.size() ? text_scan::hex_digit(pointer[i + 1]) : -1;
    int low = i + 2 < pointer.size() ? text_scan::hex_digit(pointer[i + 2]) : -1;
    if (high < 0 || low < 0)
      return std::string(pointer);
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

std::string without_position(const std::string &text) {
  auto at = text.rfind(" at line ");
  return at == std::string::npos ? text : text.substr(0, at);
}

} // namespace tovrik::test
