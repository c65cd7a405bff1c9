// The host tests' main: GoogleTest's, with --plugin=PATH to test another
// build of the plugin than this one's (scripts/release tests its own).
#include <gtest/gtest.h>

#include "support/plugin_path.h"

int main(int argc, char **argv) {
  tovrik::test::take_plugin_option(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
