// The file work an opcode hands to the background worker: loading a file
// into a spare document, saving a copy of a document, appending lines to
// a JSON Lines file.
//
// Loads and saves pass through four phases. The opcode moves a task from
// idle to asked (having filled in what the worker reads), the worker from
// asked to working to done (having filled in the result), and the opcode
// from done back to idle (having taken the result). Each side writes its
// fields only in its own phases, so the phase is the whole handoff.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "background/worker.h"
#include "json/document.h"

namespace tovrik {

enum TaskPhase : int { task_idle, task_asked, task_working, task_done };

// Phases and result shared by loads and saves.
class FileTask : public Task {
public:
  int phase() const noexcept { return phase_.load(std::memory_order_acquire); }
  bool busy() const noexcept {
    const int p = phase();
    return p == task_asked || p == task_working;
  }
  // By the opcode: in task_idle, once the inputs are filled in. The
  // worker finds it on its next look.
  void ask() noexcept { phase_.store(task_asked, std::memory_order_release); }
  // By the opcode: in task_done, once the result is taken.
  void take() noexcept { phase_.store(task_idle, std::memory_order_release); }

  // The result, for the opcode to read in task_done: whether the work
  // succeeded, and why not.
  bool succeeded = false;
  std::string error;

protected:
  // Runs `work` when asked, recording its success or its error message.
  template <class Work> void answer(Work work) noexcept;

private:
  std::atomic<int> phase_{task_idle};
};

// Reads and parses a whole file into `spare`, which the opcode then swaps
// with the document it loads into; after the swap `spare` holds the old
// content until the next load reuses its memory. A failed load leaves
// `spare` empty and the opcode's document as it was.
class LoadTask : public FileTask {
public:
  // Filled in by the opcode before it asks.
  std::string path;
  // The opcode's own, never read by the worker: the name last resolved
  // into `path`.
  std::string resolved_name;
  tovrik::document spare;

  void serve(bool stopping) noexcept override;
};

// Writes the copy of a document the opcode made into `copy`, with the
// temporary-file-and-rename save of jsondump.
class SaveTask : public FileTask {
public:
  // Filled in by the opcode before it asks.
  std::string path;
  bool pretty = false;
  tovrik::document copy;
  json::copy_work copying; // the opcode's work list, kept between copies

  void serve(bool stopping) noexcept override;
  bool settled() const noexcept override { return !busy(); }

private:
  std::string text_; // the worker's
};

// A bounded queue of lines for one JSON Lines file, filled by one opcode
// and emptied by the worker: `head` moves only on the opcode's side,
// `tail` only on the worker's. A line that finds the queue full is
// dropped; a line the worker cannot write is counted in `failed`.
class LinesTask : public Task {
public:
  LinesTask(std::string path, std::size_t capacity);

  // By the opcode: the slot of the next line, to be filled with the
  // line and its newline, or null while the queue is full.
  std::string *next_slot() noexcept;
  // By the opcode: the slot given by next_slot() holds its line.
  void push() noexcept { head_.store(head_.load(std::memory_order_relaxed) + 1,
                                     std::memory_order_release); }
  uint64_t failed() const noexcept { return failed_.load(std::memory_order_relaxed); }

  void serve(bool stopping) noexcept override;
  bool settled() const noexcept override;

private:
  const std::string path_;
  std::vector<std::string> slots_;
  std::atomic<uint64_t> head_{0}, tail_{0};
  std::atomic<uint64_t> failed_{0};
  std::string batch_; // the worker's
};

} // namespace tovrik
