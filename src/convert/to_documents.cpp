/*
 * Turns a JSON array into new store documents and an array of their handles. If host calls must
 * wait for a document lock, the copies are kept for this thread and a queued task stores them
 * later; otherwise each goes straight into the store.
 */
#include "convert/to_documents.h"

#include "store/after_locks.h"

namespace tovrik {
namespace {

// Makes the kept copies into slots, their handles into the array, once the
// routine holds no document lock.
void later_handle_array(CSOUND *host, AfterLocks &waiting, const AfterLocks::Task &task) {
  auto &out = *static_cast<ARRAYDAT *>(task.target);
  auto &store = *static_cast<Store *>(task.extra);
  auto *members = static_cast<MYFLT *>(
      prepare_output_array(host, out, static_cast<int32_t>(task.count)));
  for (std::size_t i = 0; i < task.count; ++i)
    store.add(std::move(waiting.document_at(task.first + i)), members[i]);
}

document copy_of(const json &value) {
  return build_document([&](arena &memory) { return json::copy_into(value, memory); });
}

} // namespace

void json_to_handle_array(CSOUND *host, Store &store, const json &value, ARRAYDAT &out) {
  require_array(value);
  const auto n = static_cast<int32_t>(value.size());
  if (AfterLocks::needed()) {
    AfterLocks &waiting = AfterLocks::of_this_thread();
    // Other work may already wait on this thread: with 2 documents kept and n = 3, the task takes
    // documents 2, 3 and 4.
    const std::size_t first = waiting.documents_kept();
    // Copied now, as `value` may change once the lock is released.
    for (const json *e = value.array_begin(); e != value.array_end(); ++e)
      waiting.keep_document(copy_of(*e));
    waiting.add({later_handle_array, &out, &store, first, static_cast<std::size_t>(n)});
    return;
  }
  auto *members = static_cast<MYFLT *>(prepare_output_array(host, out, n));
  std::size_t i = 0;
  for (const json *e = value.array_begin(); e != value.array_end(); ++e, ++i)
    store.add(copy_of(*e), members[i]);
}

} // namespace tovrik
