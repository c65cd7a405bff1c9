// Opens a plugin DLL the way Csound does on Windows and looks up the module
// entry points: proves the DLL loads (every DLL it needs is there) and
// exports what Csound calls.
//   load_plugin PATH\tovrik.dll
#include <windows.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: load_plugin PLUGIN.dll\n");
    return 2;
  }
  HMODULE plugin = LoadLibraryA(argv[1]);
  if (!plugin) {
    std::fprintf(stderr, "%s does not load (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  int missing = 0;
  for (const char *name : {"csoundModuleCreate", "csoundModuleInit", "csoundModuleDestroy",
                           "csoundModuleInfo"}) {
    if (GetProcAddress(plugin, name)) {
      std::printf("%s: found\n", name);
    } else {
      std::printf("%s: MISSING\n", name);
      ++missing;
    }
  }
  FreeLibrary(plugin);
  return missing ? 1 : 0;
}
