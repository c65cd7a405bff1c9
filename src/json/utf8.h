// UTF-8 checks and encoding as the reader needs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrik {

enum class utf8_error : uint8_t {
  none,
  over_long,             // a lead byte announcing five or six bytes
                         // (0xF8 to 0xFF)
  expected_continuation, // a byte of the sequence is not 10xxxxxx
  illegal,               // anything else: bad lead byte, out of range,
                         // surrogate, overlong form, or cut short
};

struct utf8_check {
  utf8_error error;
  std::size_t offset; // of the first byte of the offending sequence
};

utf8_check check_utf8(const char *data, std::size_t size) noexcept;

// Appends the UTF-8 form of a code point below 0x110000.
void append_utf8(uint32_t cp, std::string &out);

} // namespace tovrik
