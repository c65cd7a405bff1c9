#include "store/after_locks.h"

#include "store/document_lock.h"

namespace tovrik {
namespace {

// A plain pointer in static TLS, as the scratch text is: the
// thread that destroys the host gives its memory back then, the host's
// worker threads keep theirs as long as they live.
thread_local AfterLocks *waiting __attribute__((tls_model("initial-exec")));

// Memory beyond this is given back once the work is done, so one very
// large text does not stay held by the thread.
constexpr std::size_t kept_bytes = std::size_t{1} << 20;

} // namespace

bool AfterLocks::needed() { return holds_document_lock(); }

AfterLocks &AfterLocks::of_this_thread() {
  if (!waiting)
    waiting = new AfterLocks();
  return *waiting;
}

void AfterLocks::run_waiting(CSOUND *host) {
  AfterLocks *work = waiting;
  if (!work || work->tasks_.empty())
    return;
  struct Forget {
    AfterLocks &work;
    ~Forget() { work.forget(); }
  } forget{*work};
  // A task may add none: nothing of the calling thread is locked now.
  for (std::size_t i = 0; i < work->tasks_.size(); ++i) {
    const Task task = work->tasks_[i];
    task.run(host, *work, task);
  }
}

void AfterLocks::release_this_thread() {
  delete waiting;
  waiting = nullptr;
}

void AfterLocks::forget() {
  tasks_.clear();
  texts_.clear();
  numbers_.clear();
  documents_.clear();
  if (bytes_.capacity() > kept_bytes)
    std::string().swap(bytes_);
  else
    bytes_.clear();
}

std::size_t AfterLocks::keep_text(std::string_view text) {
  texts_.emplace_back(bytes_.size(), text.size());
  bytes_.append(text.data(), text.size());
  return texts_.size() - 1;
}

std::string_view AfterLocks::text(std::size_t i) const {
  return std::string_view(bytes_.data() + texts_[i].first, texts_[i].second);
}

std::size_t AfterLocks::keep_number(MYFLT number) {
  numbers_.push_back(number);
  return numbers_.size() - 1;
}

std::size_t AfterLocks::keep_document(document value) {
  documents_.push_back(std::move(value));
  return documents_.size() - 1;
}

} // namespace tovrik
