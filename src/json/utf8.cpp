#include "json/utf8.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tovrik {

namespace {

// Bytes after a lead byte, by the lead byte alone (continuation bytes
// count as single bytes and are judged afterwards; 0xFE and 0xFF announce
// six bytes, like 0xFC and 0xFD).
inline std::size_t trailing_bytes(uint8_t b) noexcept {
  if (b < 0xC0)
    return 0;
  if (b < 0xE0)
    return 1;
  if (b < 0xF0)
    return 2;
  if (b < 0xF8)
    return 3;
  if (b < 0xFC)
    return 4;
  return 5;
}

utf8_error check_sequence(const uint8_t *s, std::size_t length) noexcept {
  if (length > 4)
    return utf8_error::over_long;
  // Continuation bytes are checked from the last one back; `a` ends as the
  // second byte, whose range depends on the lead byte.
  uint8_t a = 0;
  for (std::size_t i = length; i-- > 1;) {
    a = s[i];
    if ((a & 0xC0) != 0x80)
      return utf8_error::expected_continuation;
  }
  // Overlong forms, surrogates and code points above 0x10FFFF show in the
  // second byte.
  if (length >= 2 && ((s[0] == 0xE0 && a < 0xA0) || (s[0] == 0xED && a > 0x9F) ||
                      (s[0] == 0xF0 && a < 0x90) || (s[0] == 0xF4 && a > 0x8F)))
    return utf8_error::illegal;
  if (s[0] >= 0x80 && s[0] < 0xC2)
    return utf8_error::illegal;
  if (s[0] > 0xF4)
    return utf8_error::illegal;
  return utf8_error::none;
}

} // namespace

utf8_check check_utf8(const char *data, std::size_t size) noexcept {
  const uint8_t *s = reinterpret_cast<const uint8_t *>(data);
  std::size_t i = 0;
  while (i < size) {
#ifdef __SSE2__
    if (size - i >= 16) { // ASCII sixteen bytes at a time
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
      if (!_mm_movemask_epi8(x)) {
        i += 16;
        continue;
      }
    }
#endif
    if (size - i >= 8) { // ASCII eight bytes at a time
      uint64_t x;
      std::memcpy(&x, s + i, 8);
      if (!(x & 0x8080808080808080ull)) {
        i += 8;
        continue;
      }
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    // Text in another script is a run of sequences: they are taken one
    // after another until an ASCII byte, without trying the words above.
    // The well-formed two- and three-byte forms are accepted at once;
    // anything else is judged in full.
    do {
      const uint8_t b = s[i];
      if (b >= 0xC2 && b < 0xE0 && size - i >= 2 && (s[i + 1] & 0xC0) == 0x80) {
        i += 2;
        continue;
      }
      if (b >= 0xE0 && b < 0xF0 && size - i >= 3 && (s[i + 1] & 0xC0) == 0x80 &&
          (s[i + 2] & 0xC0) == 0x80) {
        uint32_t cp = uint32_t(b & 0x0F) << 12 | uint32_t(s[i + 1] & 0x3F) << 6 |
                      uint32_t(s[i + 2] & 0x3F);
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
          i += 3;
          continue;
        }
      }
      std::size_t length = trailing_bytes(b) + 1;
      if (length > size - i)
        return {utf8_error::illegal, i};
      utf8_error e = check_sequence(s + i, length);
      if (e != utf8_error::none)
        return {e, i};
      i += length;
    } while (i < size && s[i] >= 0x80);
  }
  return {utf8_error::none, 0};
}

void append_utf8(uint32_t cp, std::string &out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

} // namespace tovrik
