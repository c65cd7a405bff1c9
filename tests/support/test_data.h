// Test data shipped with the project (tests/data).
#pragma once

#include <string>

namespace tovrik::test {

std::string data_path(const std::string &relative);
std::string read_file(const std::string &path);

} // namespace tovrik::test
