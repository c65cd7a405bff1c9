// The first failure of a routine, kept past the exception handler that
// caught it: the host's error routines are called outside every handler,
// since a host call may jump out of the routine (no C++ unwinding, which
// would leave the exception behind half-handled).
#pragma once

#include <string>

namespace tovrik {

class Failure {
public:
  void keep(const char *message) noexcept {
    if (failed_)
      return;
    failed_ = true;
    try {
      text_ = message;
    } catch (...) {
      fallback_ = "std::bad_alloc"; // what the copy's own failure says
    }
  }
  explicit operator bool() const { return failed_; }
  const char *text() const { return fallback_ ? fallback_ : text_.c_str(); }

private:
  bool failed_ = false;
  const char *fallback_ = nullptr;
  std::string text_;
};

} // namespace tovrik
