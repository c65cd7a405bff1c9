// Refuses one allocation of the host's: loaded into the csound command
// with LD_PRELOAD, it stands in front of malloc, calloc and realloc and
// counts the calls made from the host's library alone (its allocator,
// which every host block comes from). TOVRIK_REFUSE_HOST_ALLOCATION=N
// refuses the Nth of them, once; TOVRIK_COUNT_HOST_ALLOCATIONS=1 prints
// "host allocations: <count>" when the process ends.
#include <errno.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <cstdint>

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);

namespace {

std::uintptr_t host_begin = 0;
std::uintptr_t host_end = 0;
long refuse_at = 0;
bool counting = false;
std::atomic<long> seen{0};

int find_host(dl_phdr_info *info, size_t, void *) {
  if (!info->dlpi_name || !strstr(info->dlpi_name, "libcsound64"))
    return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr) &segment = info->dlpi_phdr[i];
    if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
      host_begin = info->dlpi_addr + segment.p_vaddr;
      host_end = host_begin + segment.p_memsz;
    }
  }
  return 1;
}

__attribute__((constructor)) void start() {
  if (const char *n = getenv("TOVRIK_REFUSE_HOST_ALLOCATION"))
    refuse_at = atol(n);
  counting = getenv("TOVRIK_COUNT_HOST_ALLOCATIONS") != nullptr;
  dl_iterate_phdr(find_host, nullptr);
}

__attribute__((destructor)) void finish() {
  if (counting)
    fprintf(stderr, "host allocations: %ld\n", seen.load());
}

// True for the one call to refuse.
bool refused(void *caller) {
  const auto from = reinterpret_cast<std::uintptr_t>(caller);
  if (from < host_begin || from >= host_end)
    return false;
  if (seen.fetch_add(1) + 1 != refuse_at)
    return false;
  errno = ENOMEM;
  return true;
}

} // namespace

extern "C" void *malloc(size_t size) {
  return refused(__builtin_return_address(0)) ? nullptr : __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) {
  return refused(__builtin_return_address(0)) ? nullptr : __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size) {
  return refused(__builtin_return_address(0)) ? nullptr : __libc_realloc(block, size);
}
