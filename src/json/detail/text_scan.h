// Small pieces of text syntax that more than one reader needs: digits,
// hexadecimal digits, backslash escapes and the integer forms that JSON
// Pointer and JSONPath accept. Each caller maps the failures to its own
// messages and positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik::text_scan {

inline bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit (either case), or -1.
inline int hex_digit(char c) noexcept {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Four hexadecimal digits from `q` on, as one UTF-16 code unit. False
// leaves `q` at the first byte that is not a digit (`end` when the text
// ended first).
inline bool read_hex4(const char *&q, const char *end, uint32_t &unit) noexcept {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i, ++q) {
    if (q == end)
      return false;
    int d = hex_digit(*q);
    if (d < 0)
      return false;
    value = value * 16 + uint32_t(d);
  }
  unit = value;
  return true;
}

// ---- backslash escapes ----

enum class escape_error : uint8_t {
  none,
  end_of_text,      // the text ended inside the escape
  unknown_escape,   // the byte after the backslash names no escape
  expected_hex,     // a byte of \uXXXX is not a hexadecimal digit
  expected_low_escape, // a high surrogate is not followed by "\u"
  expected_low_unit,   // (strict pairs) the second \uXXXX is no low surrogate
};

// Where the dialects of JSON text and of quoted names in JSONPath differ.
struct escape_rules {
  bool single_quote; // \' is an escape
  // A high surrogate must be followed by a low one, and a lone low one is
  // kept. Otherwise the low ten bits of whatever unit follows complete the
  // pair, and a lone low surrogate (which has no UTF-8 form) adds nothing.
  bool strict_pairs;
};
constexpr escape_rules json_text_escapes{false, false};
constexpr escape_rules path_name_escapes{true, true};

// One escape: `q` just past the backslash. Appends its UTF-8 bytes to `out`
// and leaves `q` past the escape; on failure `q` is at the byte to blame
// (the letter of an unknown escape, the byte that is not a hexadecimal
// digit or not the "\u" of the second half, the end of the second unit
// that is no low surrogate, `end` when the text ended).
escape_error unescape(const char *&q, const char *end, std::string &out,
                      escape_rules rules);

// ---- integers, in the syntax each place accepts ----
//
// Every form reads the whole text; false when anything else is there or
// the value does not fit.

// One or more decimal digits, nothing else, up to 2^64 - 1.
bool plain_digits(std::string_view text, uint64_t &value) noexcept;

// JSON Pointer array index: "0", or digits without a leading zero.
bool pointer_index(std::string_view text, uint64_t &value) noexcept;

// JSONPath function argument read as an integer (to_number): an optional
// '-', then decimal digits, or octal ones after a leading 0 ("010" is 8);
// up to 2^64 - 1, down to -2^63. `magnitude` is the value without its sign.
bool path_integer(std::string_view text, bool &negative, uint64_t &magnitude) noexcept;

// JSONPath bracket index and slice bound: the same text, in the signed
// 64-bit range.
bool path_index(std::string_view text, int64_t &value) noexcept;

// JSONPath member name that selects an array element (`$.a.2`,
// `$.a['-1']`): an optional '-', then a pointer index, in the signed 64-bit
// range. "010" selects nothing.
bool path_name_index(std::string_view text, int64_t &value) noexcept;

} // namespace tovrik::text_scan
