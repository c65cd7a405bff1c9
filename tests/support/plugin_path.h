// The plugin the host tests load: the build's own, or the one named by
// --plugin=PATH on the test program's command line (a release build's).
#pragma once

#include <string>

namespace tovrik::test {

const std::string &plugin_path();

// "--opcode-lib=<plugin_path()>", the option that loads it.
std::string plugin_option();

// Takes --plugin=PATH out of the arguments, before GoogleTest reads them.
void take_plugin_option(int &argc, char **argv);

} // namespace tovrik::test
