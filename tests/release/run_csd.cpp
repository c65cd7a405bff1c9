// A Csound command line through the host API, as `csound` runs: the
// arm64 tests run the examples with it under qemu-user, since Debian's
// csound program cannot be installed for a second architecture.
#include <csound/csound.h>

int main(int argc, char **argv) {
  csoundInitialize(CSOUNDINIT_NO_ATEXIT);
  CSOUND *cs = csoundCreate(nullptr);
  int result = csoundCompile(cs, argc, const_cast<const char **>(argv));
  if (result == 0)
    result = csoundPerform(cs);
  csoundCleanup(cs);
  csoundDestroy(cs);
  return result >= 0 ? 0 : 1;
}
