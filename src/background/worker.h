// The background worker of a host instance: one thread that does the slow
// part of file work (reading and parsing, writing and renaming) so that
// the audio thread never waits on a disk or a large parse.
//
// It shares nothing with the audio thread but its tasks: each task is a
// record one opcode made at init, which that opcode and the worker hand
// back and forth through atomic fields, one side writing what the other
// only reads once the handoff says it may. The worker never touches a
// document of the store: a load parses into the task's own spare
// document, which the opcode swaps in under the document's lock; a save
// writes the copy the opcode made into the task under the document's
// read lock.
//
// The thread is started when the first task is added and stopped and
// joined when the host instance is reset or destroyed; tasks are deleted
// by the worker alone, once their opcode has abandoned them (its note
// ended) and nothing asked of them is left undone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/host.h"

namespace tovrik {

class Task {
public:
  virtual ~Task() = default;
  // On the worker thread: does what the opcode asked for since the last
  // call. `stopping` when the host instance is going away: work that
  // would only change a document is dropped, writes are finished.
  virtual void serve(bool stopping) noexcept = 0;
  // On the worker thread: nothing asked for is left undone.
  virtual bool settled() const noexcept { return true; }

  // By the opcode, once, when its note ends: the task is the worker's to
  // finish and delete, and the opcode never touches it again.
  void abandon() noexcept { abandoned_.store(true, std::memory_order_release); }
  bool abandoned() const noexcept {
    return abandoned_.load(std::memory_order_acquire);
  }

private:
  std::atomic<bool> abandoned_{false};
};

class Worker {
public:
  Worker();
  ~Worker(); // stops and joins the thread, then deletes every task
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;

  // At init: the worker serves the task from now on and owns it.
  void add(Task *task);

  // How often the worker looks at its tasks. The audio thread only ever
  // stores into a task's atomic fields and leaves the worker to find the
  // change: no call into the system, no lock, no wake-up to send.
  static constexpr int look_every_ms = 2;

private:
  void run();
  // Serves every task once and deletes those abandoned and settled.
  void serve_all(bool stopping);

  std::mutex tasks_lock_; // held only to add, list and remove tasks
  std::vector<Task *> tasks_;
  std::vector<Task *> serving_; // the worker's own copy of the list
  std::mutex wake_lock_;
  std::condition_variable woken_;
  bool stopping_ = false; // under wake_lock_
  std::thread thread_;
};

// The worker of a host instance, made with its thread on first use; the
// thread is joined and the worker deleted when the instance is reset or
// destroyed.
Worker &background_worker(CSOUND *host);

} // namespace tovrik
