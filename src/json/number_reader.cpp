#include "json/detail/number_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "json/c_number.h"
#include "json/detail/exact_powers_of_ten.h"
#include "json/detail/parse_messages.h"
#include "json/detail/text_scan.h"

// Number literals are most of many documents (coordinates, samples), so the
// digits are taken eight at a time where the text allows, and the common
// cases are converted without a general decimal reader.

namespace tovrik {

namespace {

using text_scan::is_digit;

// The bytes that may follow a number. A table, not a switch: the byte
// after a number changes from one to the next (',' then ']'), and a
// branch on it is mispredicted.
struct number_end_table {
  bool ends[256];
  constexpr number_end_table() : ends() {
    for (char c : {' ', '\t', '\n', '\r', '/', '}', ']', ','})
      ends[static_cast<unsigned char>(c)] = true;
  }
};
constexpr number_end_table number_ends;

inline bool ends_number(char c) {
  return number_ends.ends[static_cast<unsigned char>(c)];
}

// A zero byte in the result for each byte of x that is an ASCII digit.
inline uint64_t non_digit_bytes(uint64_t x) {
  return ((x & 0xF0F0F0F0F0F0F0F0ull) |
          (((x + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ^
         0x3333333333333333ull;
}

// The number of eight digit values (0 to 9, the first in the lowest byte):
// pairs, then fours, then all eight combined by multiplication.
inline uint64_t eight_digit_value(uint64_t d) {
  d = d * 10 + (d >> 8);
  d = (((d & 0x000000FF000000FFull) * 0x000F424000000064ull) +
       (((d >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >> 32;
  return static_cast<uint32_t>(d);
}

constexpr uint64_t powers_of_ten_to_8[] = {1,      10,      100,      1000,     10000,
                                           100000, 1000000, 10000000, 100000000};

// Takes the digits from q on into `value` (wrapping past 64 bits; the
// caller counts the digits) and gives the first byte that is not one.
// Eight bytes are judged at a time while eight remain; the digits before
// the first other byte are taken as one eight-digit number whose first
// digits are zeros.
inline const char *take_digits(const char *q, const char *end, uint64_t &value) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  while (end - q >= 8) {
    uint64_t x;
    std::memcpy(&x, q, 8);
    uint64_t others = non_digit_bytes(x);
    // Bytes past the first other one may borrow; they are shifted out.
    uint64_t d = x - 0x3030303030303030ull;
    if (!others) {
      value = value * 100000000 + eight_digit_value(d);
      q += 8;
      continue;
    }
    int k = __builtin_ctzll(others) / 8;
    if (k > 0) {
      value = value * powers_of_ten_to_8[k] + eight_digit_value(d << (8 * (8 - k)));
      q += k;
    }
    return q;
  }
#endif
  for (; q != end && is_digit(*q); ++q)
    value = value * 10 + uint64_t(*q - '0');
  return q;
}

// The digits of a number literal: all of them as an integer when they are
// at most 19 once leading zeros are left out (`exact`), and the power of
// ten that scales them.
struct decimal_digits {
  uint64_t mantissa = 0;
  bool exact = true;
  int64_t exponent = 0;
};

// Correctly rounded double of a literal already checked for syntax.
double literal_to_double(const char *first, const char *last,
                         const decimal_digits &digits, bool negative) {
  if (digits.exact) {
    // Eisel and Lemire's method first, for every literal it covers: a
    // second method chosen by the size of the digits is a branch that
    // lists of coordinates mispredict.
    double d = 0;
    if (digits.exponent >= INT32_MIN && digits.exponent <= INT32_MAX &&
        decimal_to_double(digits.mantissa, static_cast<int>(digits.exponent),
                          negative, d))
      return d;
    // At most 2^53 scaled by an exact power of ten: one multiplication or
    // division rounds correctly.
    if (digits.mantissa <= (uint64_t(1) << 53) && digits.exponent >= -22 &&
        digits.exponent <= 22) {
      d = static_cast<double>(digits.mantissa);
      d = digits.exponent < 0 ? d / exact_powers_of_ten[-digits.exponent]
                              : d * exact_powers_of_ten[digits.exponent];
      return negative ? -d : d;
    }
  }
  double d = 0;
  auto result = std::from_chars(first, last, d);
  if (result.ec == std::errc())
    return d;
  // Out of range: strtod gives the infinity or the (sub)normal nearest.
  std::string text(first, last);
  return strtod_c(text.c_str(), nullptr);
}

} // namespace

json read_number(const char *first, const char *end, const char *&stop,
                 reader_errc &error) {
  const char *q = first;
  error = reader_errc::none;
  auto fail = [&](reader_errc code, const char *at) {
    stop = at;
    error = code;
    return json();
  };
  auto fail_eof = [&] { return fail(msg::unexpected_eof, end); };
  bool negative = *q == '-';
  if (negative) {
    if (++q == end)
      return fail_eof();
    if (!is_digit(*q))
      return fail(msg::expected_value, q);
  }
  const char *digits_start = q;
  decimal_digits digits;
  if (*q == '0') {
    ++q;
    if (q != end && is_digit(*q))
      return fail(msg::leading_zero, q);
  } else {
    q = take_digits(q, end, digits.mantissa);
  }
  std::size_t digit_count = static_cast<std::size_t>(q - digits_start);
  bool integer = true;
  if (q != end && *q == '.') {
    integer = false;
    if (++q == end)
      return fail_eof();
    if (!is_digit(*q))
      return fail(msg::invalid_number, q);
    const char *fraction = q;
    q = take_digits(q, end, digits.mantissa);
    digit_count += static_cast<std::size_t>(q - fraction);
    digits.exponent = -static_cast<int64_t>(q - fraction);
  }
  if (digit_count > 19) { // leading zeros do not count
    const char *s = digits_start;
    while (s != q && (*s == '0' || *s == '.'))
      ++s;
    std::size_t significant = 0;
    for (; s != q; ++s)
      significant += *s != '.';
    digits.exact = significant <= 19;
  }
  if (q != end && (*q == 'e' || *q == 'E')) {
    integer = false;
    if (++q == end)
      return fail_eof();
    bool exp_negative = *q == '-';
    if (*q == '+' || *q == '-') {
      if (++q == end)
        return fail_eof();
    }
    if (!is_digit(*q))
      return fail(msg::expected_value, q);
    int e = 0;
    for (; q != end && is_digit(*q); ++q)
      if (e < 100000)
        e = e * 10 + (*q - '0');
    digits.exponent += exp_negative ? -e : e;
  }
  if (q != end && !ends_number(*q))
    return fail(msg::invalid_number, q);
  stop = q;

  if (!integer)
    return json(literal_to_double(first, q, digits, negative));
  uint64_t magnitude = digits.mantissa;
  // 64 bits may still hold twenty digits.
  const bool fits =
      digits.exact ||
      text_scan::plain_digits(std::string_view(digits_start, digit_count), magnitude);
  if (fits && !negative)
    return json(magnitude);
  if (fits && magnitude <= uint64_t(INT64_MAX) + 1)
    return json(static_cast<int64_t>(0 - magnitude));
  return json(std::string_view(first, static_cast<std::size_t>(q - first)),
              semantic_tag::bigint);
}

} // namespace tovrik
