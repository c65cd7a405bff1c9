// Tests on eight bytes at once, read as one 64-bit word, for the loops
// that scan text in the reader and the writers.
#pragma once

#include <cstdint>
#include <cstring>

namespace tovrik::word {

constexpr uint64_t ones = 0x0101010101010101ull;
constexpr uint64_t tops = 0x8080808080808080ull;

inline uint64_t load(const char *p) noexcept {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// Nonzero when some byte of x is `byte`. A byte is zero where its
// subtraction borrows into a top bit that the byte itself does not have.
inline uint64_t has_byte(uint64_t x, unsigned char byte) noexcept {
  uint64_t y = x ^ (ones * byte);
  return (y - ones) & ~y & tops;
}

// Nonzero when some byte of x is below n (n at most 0x80).
inline uint64_t has_below(uint64_t x, unsigned char n) noexcept {
  return (x - ones * n) & ~x & tops;
}

} // namespace tovrik::word
