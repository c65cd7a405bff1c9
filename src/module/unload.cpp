// Static objects of the plugin, the C++ runtime's among them, must be
// destroyed when Csound unloads the plugin, not at exit when their code
// is gone. The start files of GCC and Clang arrange that; zig's linker,
// the release builds' on Linux, brings none, so those builds
// (TOVRIK_RUN_FINALIZERS) run the plugin's own finalizers here.
#if defined(TOVRIK_RUN_FINALIZERS)
extern "C" {
void __cxa_finalize(void *);
extern void *__dso_handle;
}

namespace {
__attribute__((destructor)) void run_finalizers() { __cxa_finalize(&__dso_handle); }
} // namespace
#endif
