// Host work that a routine asks for while it holds a document lock, done in
// order once it holds none. The host's allocator, and whatever else of the
// host's may fail, can jump out of the routine (Csound's allocation failure
// does): no C++ unwinding, so a lock held then would stay held for ever.
// So a routine computes under its locks and calls the host after them.
// What the work needs waits in the calling thread's own storage: texts as
// bytes, numbers and new documents. Its memory is kept and reused, so warm
// periods take no heap block; work that needs no host call (a text that
// fits the block its output has) is done at once, under the lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host.h"
#include "json/document.h"

namespace tovrik {

class AfterLocks {
public:
  struct Task;
  using Run = void (*)(CSOUND *host, AfterLocks &waiting, const Task &task);
  // One piece of host work: what it writes (an output record, a store)
  // and the range of kept texts, numbers or documents it writes there.
  struct Task {
    Run run;
    void *target;
    void *extra;
    std::size_t first;
    std::size_t count;
  };

  // True when the calling thread holds a document lock: host work waits.
  static bool needed();
  // The calling thread's waiting work, made on first use.
  static AfterLocks &of_this_thread();
  // Runs the calling thread's waiting work in order, once it holds no
  // document lock, and forgets it; every task is forgotten even when one
  // throws. Next to nothing when there is none.
  static void run_waiting(CSOUND *host);
  // Gives back the calling thread's memory: the host instance goes.
  static void release_this_thread();

  void add(Task task) { tasks_.push_back(task); }
  std::size_t keep_text(std::string_view text);
  std::string_view text(std::size_t i) const;
  std::size_t keep_number(MYFLT number);
  const MYFLT *numbers(std::size_t first) const { return numbers_.data() + first; }
  std::size_t keep_document(document value);
  document &document_at(std::size_t i) { return documents_[i]; }
  // The next index keep_text / keep_number / keep_document gives.
  std::size_t texts_kept() const { return texts_.size(); }
  std::size_t numbers_kept() const { return numbers_.size(); }
  std::size_t documents_kept() const { return documents_.size(); }

private:
  void forget();

  std::vector<Task> tasks_;
  std::string bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> texts_; // offset, size
  std::vector<MYFLT> numbers_;
  std::vector<document> documents_;
};

} // namespace tovrik
