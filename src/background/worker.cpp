#include "background/worker.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace tovrik {

Worker::Worker() : thread_([this] { run(); }) {}

Worker::~Worker() {
  {
    std::lock_guard<std::mutex> hold(wake_lock_);
    stopping_ = true;
  }
  woken_.notify_one();
  thread_.join();
  for (Task *task : tasks_)
    delete task;
}

void Worker::add(Task *task) {
  std::lock_guard<std::mutex> hold(tasks_lock_);
  tasks_.push_back(task);
}

void Worker::run() {
  const auto look_again = std::chrono::milliseconds(look_every_ms);
  std::unique_lock<std::mutex> waiting(wake_lock_);
  while (!stopping_) {
    woken_.wait_for(waiting, look_again, [this] { return stopping_; });
    waiting.unlock();
    serve_all(false);
    waiting.lock();
  }
  waiting.unlock();
  // What was asked before the host instance went away is written out.
  serve_all(true);
}

void Worker::serve_all(bool stopping) {
  {
    std::lock_guard<std::mutex> hold(tasks_lock_);
    serving_ = tasks_;
  }
  std::vector<Task *> finished;
  for (Task *task : serving_) {
    // Read before serving: a task abandoned after this look is served
    // once more before it is deleted.
    const bool abandoned = task->abandoned();
    task->serve(stopping);
    if (abandoned && task->settled())
      finished.push_back(task);
  }
  if (finished.empty())
    return;
  {
    std::lock_guard<std::mutex> hold(tasks_lock_);
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                                [&](Task *t) {
                                  return std::find(finished.begin(), finished.end(),
                                                   t) != finished.end();
                                }),
                 tasks_.end());
  }
  for (Task *task : finished)
    delete task;
}

namespace {

// The workers of the host instances that use one. Found at init only, so
// a lock and a short list serve.
std::mutex workers_lock;
std::vector<std::pair<CSOUND *, Worker *>> workers;

// Runs when the host instance is reset or destroyed, after its notes have
// ended (and abandoned their tasks).
int stop_worker(CSOUND *host, void *) {
  Worker *stopped = nullptr;
  {
    std::lock_guard<std::mutex> hold(workers_lock);
    for (auto it = workers.begin(); it != workers.end(); ++it)
      if (it->first == host) {
        stopped = it->second;
        workers.erase(it);
        break;
      }
  }
  delete stopped;
  return 0;
}

} // namespace

Worker &background_worker(CSOUND *host) {
  std::lock_guard<std::mutex> hold(workers_lock);
  for (auto &entry : workers)
    if (entry.first == host)
      return *entry.second;
  auto *made = new Worker();
  workers.emplace_back(host, made);
  host->RegisterResetCallback(host, nullptr, stop_worker);
  return *made;
}

} // namespace tovrik
