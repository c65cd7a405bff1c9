// JSON Lines files: one compact JSON value per line. Reading one into an
// array document, and appending documents to one as lines.

#include <string>
#include <string_view>

#include "background/file_tasks.h"
#include "background/task_hold.h"
#include "convert/convert.h"
#include "frame/frame.h"
#include "json/files.h"
#include "json/reader.h"
#include "json/writer.h"
#include "opcodes/input_file.h"

namespace tovrik {
namespace {

bool blank(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The reader's failure for a line, its place counted in the whole file:
// the reader numbers the lines of the text it was given from 1.
[[noreturn]] void refuse_line(const ser_error &e, std::size_t first_line) {
  if (e.line() == 0)
    throw e;
  throw ser_error(e.code(), first_line + e.line() - 1, e.column());
}

// The values of the text's lines, in order, as elements of one array made
// in `memory`; lines holding only space are skipped.
json parse_lines(std::string_view text, arena &memory) {
  json values = json::make_array(0, memory);
  parse_workspace workspace;
  std::size_t number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (blank(line))
      continue;
    try {
      values.push_back(parse(line, memory, workspace));
    } catch (const ser_error &e) {
      refuse_line(e, number);
    }
  }
  return values;
}

} // namespace

// jsonloadlines: a JSON Lines file, found as jsonload finds its file, into a
// new array document, one element per line; the slot is made only once
// every line has parsed.
struct LoadLines : Operation<1, 1> {
  static constexpr int name_input = 0;
  static constexpr Types init_types{"i", "S", "jsonloadlines"};
  static constexpr bool on_document = false;
  void work() {
    const std::string text = read_file(
        require_input_file(host(), std::string(host_text(in().str_data(name_input)))));
    tovrik::document lines =
        build_document([&](arena &memory) { return parse_lines(text, memory); });
    slot = &store->create(std::move(lines), out()[0]);
  }
};

// The lines a queue holds when the orchestra gives no size (or one below 1),
// and the most it may hold.
constexpr std::size_t default_queue = 256;
constexpr std::size_t largest_queue = 65536;

std::size_t queue_size(MYFLT asked) {
  if (!(asked >= 1))
    return default_queue;
  return asked > largest_queue ? largest_queue : static_cast<std::size_t>(asked);
}

// jsondumpline, jsondumplinek: the document as one compact line, queued
// for the host instance's background worker, which appends it to the file
// (created when missing). The queue is the note's own, made at its first
// init with the size of the last input, and the file is the one named
// then. A line that finds the queue full is dropped, and so is one the
// worker cannot write; output 0 counts the note's dropped lines. The
// lines of one note reach the file in their order; nothing waits.

// The note's queue, and the lines it dropped.
struct LineQueue {
  TaskHold<LinesTask> hold;
  MYFLT dropped = 0;
};

template <std::size_t In> struct AppendLine : Operation<1, In, LineQueue> {
  static constexpr Access access = Access::read;
  static constexpr bool handles_numbers = false;
  static constexpr int path_input = 1;
  static constexpr int queue_input = In - 1;
  LinesTask *task;

  // A reinit, or an init-time loop, keeps the note's queue.
  void prepare() {
    TaskHold<LinesTask> &hold = this->state().hold;
    task = &hold.make(this->host(), std::string(host_text(this->in().str_data(path_input))),
                      queue_size(this->in()[queue_input]));
    count();
  }
  void append() {
    if (std::string *line = task->next_slot()) {
      write_compact(this->document(), *line);
      line->push_back('\n');
      task->push();
    } else {
      ++this->state().dropped;
    }
    count();
  }
  void count() {
    this->out()[0] = this->state().dropped + static_cast<MYFLT>(task->failed());
  }
};

struct AppendLineAtInit : AppendLine<3> {
  static constexpr Types init_types{"i", "iSo", "jsondumpline"};
  void work() { append(); }
};

// At control rate, a line in each period whose trigger (input 2) is not 0.
struct AppendLineOnTrigger : AppendLine<4> {
  static constexpr Types control_types{"k", "iSko", "jsondumplinek"};
  static constexpr int trigger_input = 2;
  void work() {
    if (in()[trigger_input] != 0)
      append();
    else
      count();
  }
};

template struct Export<LoadLines>;
template struct Export<AppendLineAtInit>;
template struct Export<AppendLineOnTrigger>;

} // namespace tovrik
