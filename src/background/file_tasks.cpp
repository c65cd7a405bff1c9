/*
 * Does the file work opcodes ask for, on the worker's thread. Loads and saves run inside answer(),
 * which turns any exception into a flag and a message. Line queues compare two counters that only
 * grow, and write all lines between them in one append.
 */
#include "background/file_tasks.h"

#include <exception>

#include "json/files.h"
#include "json/reader.h"
#include "json/writer.h"

namespace tovrik {

template <class Work> void FileTask::answer(Work work) noexcept {
  // Acquire pairs with the release in ask(), so the inputs filled in before it are visible here.
  if (phase_.load(std::memory_order_acquire) != task_asked)
    return;
  phase_.store(task_working, std::memory_order_relaxed);
  succeeded = false;
  error.clear();
  try {
    work();
    succeeded = true;
  } catch (const std::exception &e) {
    // Copying the message can itself throw; the task must still reach task_done.
    try {
      error = e.what();
    } catch (...) {
    }
  } catch (...) {
  }
  phase_.store(task_done, std::memory_order_release);
}

void LoadTask::serve(bool stopping) noexcept {
  // A load for a note that has ended, or a host going away, changes no one's
  // document: it is not started.
  if (stopping || abandoned())
    return;
  answer([this] {
    // The content it held is dropped, its memory kept.
    spare.rebuild([this](arena &memory) { return parse_file(path, memory); });
  });
}

void SaveTask::serve(bool) noexcept {
  answer([this] {
    text_.clear();
    if (pretty)
      write_pretty(copy.root(), text_);
    else
      write_compact(copy.root(), text_);
    save_file(path, text_);
  });
}

LinesTask::LinesTask(std::string path, std::size_t capacity)
    : path_(std::move(path)), slots_(capacity) {
  for (std::string &slot : slots_)
    slot.reserve(128);
}

std::string *LinesTask::next_slot() noexcept {
  const uint64_t head = head_.load(std::memory_order_relaxed);
  // With 4 slots, head 6 and tail 2 the queue is full; at tail 3 the line gets slot 6 % 4 = 2.
  if (head - tail_.load(std::memory_order_acquire) >= slots_.size())
    return nullptr;
  std::string *slot = &slots_[head % slots_.size()];
  slot->clear();
  return slot;
}

void LinesTask::serve(bool) noexcept {
  const uint64_t tail = tail_.load(std::memory_order_relaxed);
  const uint64_t head = head_.load(std::memory_order_acquire);
  if (tail == head)
    return;
  try {
    batch_.clear();
    for (uint64_t n = tail; n != head; ++n)
      batch_ += slots_[n % slots_.size()];
    append_file(path_, batch_);
  } catch (...) {
    failed_.fetch_add(head - tail, std::memory_order_relaxed);
  }
  // Moves on after a failure too, so failed lines are not retried. Stored last, since it lets
  // next_slot() reuse the slots.
  tail_.store(head, std::memory_order_release);
}

bool LinesTask::settled() const noexcept {
  return tail_.load(std::memory_order_relaxed) ==
         head_.load(std::memory_order_acquire);
}

} // namespace tovrik
