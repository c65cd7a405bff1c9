// Exact IEEE arithmetic for a stretch of code run by a host that flushes
// subnormal numbers to zero (audio hosts do, for speed): while an
// exact_floats lives, subnormals are read, compared and produced as
// themselves; the host's mode returns when it ends.
#pragma once

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace tovrik {

#if defined(__SSE__) || defined(_M_X64)

class exact_floats {
public:
  exact_floats() : saved_(_mm_getcsr()) {
    if (saved_ & flush_bits)
      _mm_setcsr(saved_ & ~flush_bits);
  }
  ~exact_floats() {
    if (saved_ & flush_bits)
      _mm_setcsr(saved_);
  }
  exact_floats(const exact_floats &) = delete;
  exact_floats &operator=(const exact_floats &) = delete;

private:
  // Flush-to-zero (results) and denormals-are-zero (inputs).
  static constexpr unsigned flush_bits = 0x8000u | 0x0040u;
  unsigned saved_;
};

#else

// Hosts on other processors leave the floating-point mode exact.
class exact_floats {};

#endif

} // namespace tovrik
