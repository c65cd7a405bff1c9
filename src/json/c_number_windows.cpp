// strtod in the "C" locale on Windows. The C runtime's _strtod_l takes a
// locale but reads neither hexadecimal numbers nor "inf" and "nan" (it
// gives 0 for them); MinGW's strtod reads those but follows the process
// locale's decimal point. Decimal numbers go to _strtod_l; the rest is read
// here, hexadecimal ones by strtod given the locale's decimal point.
#ifdef _WIN32

#include "json/c_number.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace tovrik {
namespace {

_locale_t c_locale() noexcept {
  static const _locale_t loc = _create_locale(LC_ALL, "C");
  return loc;
}

bool starts_with_word(const char *p, const char *word) noexcept {
  for (; *word; ++p, ++word)
    if (std::tolower(static_cast<unsigned char>(*p)) != *word)
      return false;
  return true;
}

// "inf", "infinity" or "nan" with an optional "(chars)", any case, at p.
const char *special_end(const char *p, double &value, bool negative) noexcept {
  if (starts_with_word(p, "inf")) {
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return p + (starts_with_word(p, "infinity") ? 8 : 3);
  }
  if (starts_with_word(p, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    if (negative)
      value = -value;
    const char *q = p + 3;
    if (*q == '(') {
      const char *r = q + 1;
      while (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')
        ++r;
      if (*r == ')')
        return r + 1;
    }
    return q;
  }
  return nullptr;
}

// A hexadecimal number at text (sign and "0x" included), its '.' given as
// the process locale's decimal point to MinGW's strtod.
double read_hexadecimal(const char *text, char **end) noexcept {
  const char *p = text;
  std::string copy;
  const char point = *std::localeconv()->decimal_point;
  for (; *p; ++p) {
    char c = *p;
    bool part = std::isxdigit(static_cast<unsigned char>(c)) || c == 'x' || c == 'X' ||
                c == 'p' || c == 'P' || c == '.' || c == '+' || c == '-' ||
                std::isspace(static_cast<unsigned char>(c));
    if (!part)
      break;
    copy.push_back(c == '.' ? point : c);
  }
  char *copy_end = nullptr;
  double value = std::strtod(copy.c_str(), &copy_end);
  if (end)
    *end = const_cast<char *>(text) + (copy_end - copy.c_str());
  return value;
}

} // namespace

double strtod_c(const char *text, char **end) noexcept {
  const char *p = text;
  while (std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  bool negative = *p == '-';
  const char *digits = p + (*p == '-' || *p == '+');
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') &&
      (std::isxdigit(static_cast<unsigned char>(digits[2])) ||
       (digits[2] == '.' && std::isxdigit(static_cast<unsigned char>(digits[3])))))
    return read_hexadecimal(text, end);
  double special = 0;
  if (const char *q = special_end(digits, special, negative)) {
    if (end)
      *end = const_cast<char *>(q);
    return special;
  }
  return _strtod_l(text, end, c_locale());
}

} // namespace tovrik

#endif
