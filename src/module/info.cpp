// What Csound's module loader checks before it starts the plugin: the
// host API version the plugin was built against (major << 16, minor << 8)
// and the size of MYFLT. A host of another major version, or of an older
// minor one, refuses the plugin with its own message instead of calling
// into structures laid out differently.
#include "host/host_version.h"

#ifndef TOVRIK_MODULE_API_VERSION
#define TOVRIK_MODULE_API_VERSION TOVRIK_HOST_API_MAJOR
#endif

extern "C" PUBLIC int csoundModuleInfo(void) {
  return (TOVRIK_MODULE_API_VERSION << 16) + (TOVRIK_HOST_API_MINOR << 8) +
         static_cast<int>(sizeof(MYFLT));
}
