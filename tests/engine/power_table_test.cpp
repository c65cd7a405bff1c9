// The power table the number reader uses is generated: the file kept in the
// tree must be exactly what the script prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string file_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PowerTable, KeptFileIsWhatTheScriptPrints) {
  if (std::system("python3 -c pass > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 is not available";
  const std::string root = TOVRIK_SOURCE_DIR;
  std::string command = "python3 '" + root + "/scripts/make-power-table'";
  FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string printed;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    printed.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0);
  const std::string kept = file_text(root + "/src/json/detail/power_table.inc");
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(printed == kept)
      << "src/json/detail/power_table.inc differs from what "
         "scripts/make-power-table prints; regenerate it";
}

} // namespace
