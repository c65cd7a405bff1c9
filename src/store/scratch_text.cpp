#include "store/scratch_text.h"

#include <cstddef>

namespace tovrik {
namespace {

// A plain pointer: a thread-local object with a destructor in a module the
// host loads and unloads upsets LeakSanitizer. In static TLS: the dynamic
// TLS of a module unloaded since is scanned by LeakSanitizer at exit and,
// depending on the heap's layout, crashes it. The thread that resets the
// host gives its text back then; the host's worker threads keep theirs
// (at most one large text each) as long as they live.
thread_local std::string *thread_text __attribute__((tls_model("initial-exec")));

std::string &own_text() {
  if (!thread_text)
    thread_text = new std::string();
  return *thread_text;
}

} // namespace

std::string &scratch_text() {
  std::string &text = own_text();
  text.clear();
  return text;
}

void trim_scratch_text() {
  std::string &text = own_text();
  if (text.capacity() > (std::size_t{1} << 20))
    std::string().swap(text);
}

void release_scratch_text() {
  delete thread_text;
  thread_text = nullptr;
}

} // namespace tovrik
