/*
 * Locates test data under TOVRIK_TEST_DATA and reads whole files into strings.
 */
#include "support/test_data.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tovrik::test {

std::string data_path(const std::string &relative) {
  return std::string(TOVRIK_TEST_DATA) + "/" + relative;
}

std::string read_file(const std::string &path) {
  // Binary mode stops Windows translating line endings.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  // An empty file sets failbit on s, but str() still gives "".
  s << in.rdbuf();
  return s.str();
}

} // namespace tovrik::test
