// A note's hold on its background task: the task is made and handed to the
// host instance's worker at the note's first init, and abandoned to the
// worker (which finishes what was asked of it and deletes it) when the note
// ends. The state of an opcode that hands work to the worker.
#pragma once

#include <memory>
#include <utility>

#include "background/worker.h"

namespace tovrik {

template <class T> class TaskHold {
public:
  TaskHold() = default;
  TaskHold(const TaskHold &) = delete;
  TaskHold &operator=(const TaskHold &) = delete;
  ~TaskHold() {
    if (task_)
      task_->abandon();
  }

  // The task, made with `args` the first time.
  template <class... Args> T &make(CSOUND *host, Args &&...args) {
    if (!task_) {
      auto made = std::make_unique<T>(std::forward<Args>(args)...);
      background_worker(host).add(made.get());
      task_ = made.release();
    }
    return *task_;
  }

private:
  T *task_ = nullptr;
};

} // namespace tovrik
