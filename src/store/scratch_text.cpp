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
// Texts in a row that used under a quarter of a large buffer.
thread_local unsigned small_texts __attribute__((tls_model("initial-exec")));

// A buffer that grew past this is given back once it goes unused.
constexpr std::size_t large_buffer = std::size_t{1} << 20;
// Unused: this many texts in a row needed under a quarter of it. A text
// of megabytes written every period keeps its buffer: were it freed after
// each text, every period would take and free heap blocks, and a host
// whose signal handler destroys it in the middle of a routine (csound's
// Ctrl-C) would wait for ever on the heap's lock.
constexpr unsigned small_texts_before_trim = 256;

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
  if (text.capacity() <= large_buffer || text.size() > text.capacity() / 4) {
    small_texts = 0;
    return;
  }
  if (++small_texts >= small_texts_before_trim) {
    std::string().swap(text);
    small_texts = 0;
  }
}

void release_scratch_text() {
  delete thread_text;
  thread_text = nullptr;
}

} // namespace tovrik
