// Files loaded and saved while the orchestra plays: jsonloadk and
// jsondumpk hand the reading, parsing and writing to the host instance's
// background worker, so a control period only ever swaps a parsed
// document in or copies one out. Nothing stops the note: failures are
// reported in the outputs.
//
// Output 0 is the status of the period: 0 idle, 1 working (also when a
// trigger arrives then: it is refused, not queued), 2 done in this
// period, -1 failed in this period (or a trigger that could not start).
// Output 1 holds the reason of the last failure, "" once a load or save
// succeeds. A trigger in the period that reports 2 or -1 starts the next
// one.

#include <mutex>
#include <shared_mutex>

#include "background/file_tasks.h"
#include "background/task_hold.h"
#include "convert/convert.h"
#include "frame/frame.h"
#include "json/files.h"
#include "opcodes/input_file.h"

namespace tovrik {

// What the two share: the document, resolved once at init (a handle that
// names no live document is reported in output 1 and makes every trigger
// fail), and the task the worker serves. The frame locks no document
// for them: each takes the lock itself, and only for the swap or the copy.
template <class T, std::size_t In>
struct LiveFile : Operation<2, In, TaskHold<T>> {
  static constexpr bool on_document = false;
  static constexpr bool handles_numbers = false;
  static constexpr int trigger_input = 2;
  Slot *target;
  T *task;
  TextOutputCache reason;

  void prepare() {
    this->out()[0] = 0;
    task = &this->state().make(this->host());
    try {
      target = &this->store->resolve(this->in()[this->handle_input]);
      report("");
    } catch (const std::exception &e) {
      target = nullptr;
      refuse(e.what());
    }
  }
  void report(const char *why) {
    write_text_output(this->host(), this->out().str_data(1), why, &reason);
  }
  void refuse(const char *why) {
    this->out()[0] = -1;
    report(why);
  }
  // The status of the period before any trigger: the result of work done,
  // taken by `finish`, or 1 while the worker is at it.
  template <class Finish> void follow_task(Finish finish) {
    this->out()[0] = 0;
    if (task->phase() == task_done) {
      if (task->succeeded && finish()) {
        this->out()[0] = 2;
        report("");
      } else if (!task->succeeded) {
        refuse(task->error.c_str());
      }
      task->take();
    } else if (task->busy()) {
      this->out()[0] = 1;
    }
  }
  bool triggered() { return this->in()[trigger_input] != 0; }
  // Leaves the task to the worker; the status says so unless it already
  // reports a result of this period.
  void start() {
    task->ask();
    if (this->out()[0] == 0)
      this->out()[0] = 1;
  }
};

// jsonloadk: on a trigger the worker reads and parses the file (found as
// jsonload finds it) into the task's spare document; in the first period
// after it is done the spare is swapped in under the document's lock, so
// every note sees the new content from then on, and the old content goes
// to the worker to be overwritten by the next load. A document destroyed
// meanwhile is not swapped into.
struct LoadFileLive : LiveFile<LoadTask, 3> {
  static constexpr Types control_types{"kS", "iSk", "jsonloadk"};

  void work() {
    follow_task([this] { return swap_in(); });
    if (triggered() && !task->busy())
      load();
  }
  bool swap_in() {
    std::unique_lock<DocumentLock> alone(target->lock);
    try {
      Store::document(*target); // refuses a destroyed document
    } catch (const std::exception &e) {
      refuse(e.what());
      return false;
    }
    target->document.swap(task->spare);
    return true;
  }
  void load() {
    if (!target) {
      out()[0] = -1;
      return;
    }
    try {
      if (!target->live)
        Store::document(*target);
      // A name found before is found again without the host's search,
      // which takes blocks of the heap, unless its file went away.
      const std::string_view name = host_text(in().str_data(1));
      if (name != task->resolved_name || !file_exists(task->path)) {
        task->path = require_input_file(host(), std::string(name));
        task->resolved_name.assign(name.data(), name.size());
      }
    } catch (const std::exception &e) {
      refuse(e.what());
      return;
    }
    start();
  }
};

// jsondumpk: on a trigger the document is copied, under its read lock,
// into the task's document (whose memory serves every copy after the
// first), and the worker writes the copy as jsondump writes a document.
struct SaveFileLive : LiveFile<SaveTask, 4> {
  static constexpr Types control_types{"kS", "iSkp", "jsondumpk"};

  void work() {
    follow_task([] { return true; });
    if (triggered() && !task->busy())
      save();
  }
  void save() {
    if (!target) {
      out()[0] = -1;
      return;
    }
    try {
      std::shared_lock<DocumentLock> reading(target->lock);
      const json &root = Store::document(*target);
      std::size_t values = 0;
      task->copy.rebuild([&](arena &memory) {
        return json::copy_into(root, memory, task->copying, values);
      });
    } catch (const std::exception &e) {
      refuse(e.what());
      return;
    }
    const std::string_view path = host_text(in().str_data(1));
    task->path.assign(path.data(), path.size());
    task->pretty = in()[3] == 1;
    start();
  }
};

template struct Export<LoadFileLive>;
template struct Export<SaveFileLive>;

} // namespace tovrik
