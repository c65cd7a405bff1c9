// SHA-256 of a byte string, as lower-case hex (for golden fields given as
// a digest).
#pragma once

#include <string>
#include <string_view>

namespace tovrik::test {

std::string sha256_hex(std::string_view data);

} // namespace tovrik::test
