/*
 * One path, held in a function's static, serves every caller. It starts as the build's own and can
 * be replaced from the command line, which must happen before the option text is built for a host.
 */
#include "support/plugin_path.h"

#include <cstring>

namespace tovrik::test {
namespace {

std::string &chosen_path() {
  static std::string path = TOVRIK_PLUGIN_PATH;
  return path;
}

} // namespace

const std::string &plugin_path() { return chosen_path(); }

std::string plugin_option() { return "--opcode-lib=" + plugin_path(); }

void take_plugin_option(int &argc, char **argv) {
  const char prefix[] = "--plugin=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    // Other arguments move down over the removed ones in their order; if the option is repeated,
    // the last one wins.
    if (std::strncmp(argv[i], prefix, sizeof prefix - 1) == 0)
      chosen_path() = argv[i] + sizeof prefix - 1;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
}

} // namespace tovrik::test
