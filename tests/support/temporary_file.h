// Files a test writes for an orchestra to read, in the test's temporary
// folder.
#pragma once

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tovrik::test {

// Writes the text to the file `name` in the temporary folder; gives its path.
inline std::string temporary_file(const std::string &name, const std::string &text) {
  std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

} // namespace tovrik::test
