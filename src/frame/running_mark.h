// Whether a control-rate routine of one opcode is running, and on which
// thread. The host may end a note on another thread while its routine
// still runs: its destroy does, on the thread its signal handler
// interrupted, while the worker threads of -j N carry on with their
// period. The end of the note waits for the routine before the host frees
// the opcode's block and its outputs, and no routine starts after it
// (bar one that starts as it ends: see enter()).
// Lives in the opcode's block: all zero is "not running, note not ended".
#pragma once

#include <atomic>

namespace tovrik {

class RunningMark {
public:
  // A new note begins (init): routines may run.
  void begin() { ended_.store(false, std::memory_order_seq_cst); }
  // False once the note has ended: the routine then does nothing.
  bool enter();
  void leave() { runner_.store(nullptr, std::memory_order_release); }
  // The note ends: waits for a routine running on another thread, for a
  // bounded time (a thread that never comes back is not waited for long).
  // A routine of the calling thread is not waited for: the end comes from
  // within it (its own error report) or its thread was taken out of it.
  void end();

private:
  std::atomic<const void *> runner_;
  std::atomic<bool> ended_;
};

// Runs work between enter() and leave(); false when the note has ended.
class Running {
public:
  explicit Running(RunningMark &mark) : mark_(mark), entered_(mark.enter()) {}
  ~Running() {
    if (entered_)
      mark_.leave();
  }
  Running(const Running &) = delete;
  Running &operator=(const Running &) = delete;
  explicit operator bool() const { return entered_; }

private:
  RunningMark &mark_;
  bool entered_;
};

} // namespace tovrik
