/*
 * Decodes one backslash escape at a time and reads whole strings as integers under several
 * syntaxes. The integer readers build on each other: pointer_index adds a rule to plain_digits,
 * while path_index and path_name_index parse a magnitude and let to_int64 apply the sign. They
 * write their outputs only on success, so a caller's value survives a failed read.
 */
#include "json/detail/text_scan.h"

#include "json/utf8.h"

namespace tovrik::text_scan {

escape_error unescape(const char *&q, const char *end, std::string &out,
                      escape_rules rules) {
  if (q == end)
    return escape_error::end_of_text;
  char e = *q;
  switch (e) {
  case '"':
  case '\\':
  case '/':
    out.push_back(e);
    break;
  case '\'':
    if (!rules.single_quote)
      return escape_error::unknown_escape;
    out.push_back(e);
    break;
  case 'b':
    out.push_back('\b');
    break;
  case 'f':
    out.push_back('\f');
    break;
  case 'n':
    out.push_back('\n');
    break;
  case 'r':
    out.push_back('\r');
    break;
  case 't':
    out.push_back('\t');
    break;
  // This branch returns by itself because read_hex4 already leaves q past the digits; the shared
  // ++q below would skip a byte.
  case 'u': {
    ++q;
    uint32_t cp = 0;
    if (!read_hex4(q, end, cp))
      return q == end ? escape_error::end_of_text : escape_error::expected_hex;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (q == end)
        return escape_error::end_of_text;
      if (*q != '\\')
        return escape_error::expected_low_escape;
      if (++q == end)
        return escape_error::end_of_text;
      if (*q != 'u')
        return escape_error::expected_low_escape;
      ++q;
      uint32_t low = 0;
      if (!read_hex4(q, end, low))
        return q == end ? escape_error::end_of_text : escape_error::expected_hex;
      if (rules.strict_pairs && (low < 0xDC00 || low > 0xDFFF))
        return escape_error::expected_low_unit;
      cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
    }
    // A combined pair is at least 0x10000, so the range test concerns only a lone low surrogate.
    if (rules.strict_pairs || cp < 0xDC00 || cp > 0xDFFF)
      append_utf8(cp, out);
    return escape_error::none; // q is past the digits
  }
  default:
    return escape_error::unknown_escape;
  }
  ++q;
  return escape_error::none;
}

bool plain_digits(std::string_view text, uint64_t &value) noexcept {
  if (text.empty())
    return false;
  uint64_t v = 0;
  for (char c : text) {
    if (!is_digit(c))
      return false;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as the product could wrap. With v at 1844674407370955161 a next
    // digit of 5 gives exactly 2^64 - 1, and 6 is refused.
    if (v > (UINT64_MAX - digit) / 10)
      return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

bool pointer_index(std::string_view text, uint64_t &value) noexcept {
  if (text.size() > 1 && text[0] == '0')
    return false;
  return plain_digits(text, value);
}

bool path_integer(std::string_view text, bool &negative, uint64_t &magnitude) noexcept {
  bool minus = !text.empty() && text[0] == '-';
  if (minus)
    text.remove_prefix(1);
  if (text.empty())
    return false;
  // A lone "0" stays decimal; "08" fails, as 8 is no octal digit.
  unsigned base = (text.size() > 1 && text[0] == '0') ? 8 : 10;
  uint64_t v = 0;
  for (char c : text) {
    // A character below '0' becomes a huge unsigned number, so the one comparison with base
    // rejects it too.
    unsigned digit = static_cast<unsigned>(c - '0');
    if (digit >= base || v > (UINT64_MAX - digit) / base)
      return false;
    v = v * base + digit;
  }
  if (minus && v > uint64_t(INT64_MAX) + 1)
    return false;
  negative = minus;
  magnitude = v;
  return true;
}

namespace {

// A sign and a magnitude as a signed 64-bit integer, when it fits.
bool to_int64(bool negative, uint64_t magnitude, int64_t &value) noexcept {
  // The negative range reaches one further: 2^63 is accepted only with a minus sign, and the
  // unsigned subtraction below turns it into INT64_MIN.
  if (magnitude > uint64_t(INT64_MAX) + (negative ? 1 : 0))
    return false;
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

} // namespace

bool path_index(std::string_view text, int64_t &value) noexcept {
  bool negative = false;
  uint64_t magnitude = 0;
  return path_integer(text, negative, magnitude) && to_int64(negative, magnitude, value);
}

// The sign is removed here because pointer_index takes digits only; a lone "-" leaves empty text,
// which fails.
bool path_name_index(std::string_view text, int64_t &value) noexcept {
  bool negative = !text.empty() && text[0] == '-';
  if (negative)
    text.remove_prefix(1);
  uint64_t magnitude = 0;
  return pointer_index(text, magnitude) && to_int64(negative, magnitude, value);
}

} // namespace tovrik::text_scan
