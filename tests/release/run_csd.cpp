// A Csound command line through the host API, as `csound` runs: the
// arm64 tests run the examples with it under qemu-user, since Debian's
// csound program cannot be installed for a second architecture.
#include <csound/csound.h>
#include <csound/version.h>

int main(int argc, char **argv) {
  csoundInitialize(CSOUNDINIT_NO_ATEXIT);
#if CS_VERSION >= 7
  // Csound 7: the engine is started by hand, there is no csoundPerform,
  // and destroying cleans up.
  CSOUND *cs = csoundCreate(nullptr, nullptr);
  int result = csoundCompile(cs, argc, const_cast<const char **>(argv));
  if (result == 0)
    result = csoundStart(cs);
  while (result == 0)
    result = csoundPerformKsmps(cs);
#else
  CSOUND *cs = csoundCreate(nullptr);
  int result = csoundCompile(cs, argc, const_cast<const char **>(argv));
  if (result == 0)
    result = csoundPerform(cs);
  csoundCleanup(cs);
#endif
  csoundDestroy(cs);
  return result >= 0 ? 0 : 1;
}
