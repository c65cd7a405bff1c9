// Files a test writes for an orchestra to read, in a folder of the test
// process's own: builds tested at the same time on one machine never
// share a file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace tovrik::test {

// The path of `name` in the process's own temporary folder.
inline std::string temporary_path(const std::string &name) {
  static const std::string folder = [] {
    std::string made = testing::TempDir() + "tovrik-" + std::to_string(getpid()) + "/";
    mkdir(made.c_str(), 0777);
    return made;
  }();
  return folder + name;
}

// Writes the text to the file `name` there; gives its path.
inline std::string temporary_file(const std::string &name, const std::string &text) {
  std::string path = temporary_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

} // namespace tovrik::test
