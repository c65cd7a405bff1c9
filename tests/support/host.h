// A real Csound instance for tests: no audio (-n), the plugin loaded, the
// orchestra compiled after the engine has started, control periods run on
// demand, and every message the host prints captured so a test can check
// the exact text of an error.
#pragma once

#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#include "support/plugin_path.h"

struct CSOUND_;
typedef struct CSOUND_ CSOUND;

namespace tovrik::test {

class Host {
public:
  // ksmps 32, sr 44100 unless given; extra options are passed as they are.
  explicit Host(int ksmps = 32, std::vector<std::string> options = {});
  ~Host();
  Host(const Host &) = delete;
  Host &operator=(const Host &) = delete;

  // Compiles orchestra code (instruments and global code); false on a
  // compile error.
  bool compile(const std::string &orchestra);
  // Schedules and runs: a score line such as "i 1 0 1".
  void score(const std::string &line);
  // Runs n control periods; false once the performance has ended.
  bool run(int periods = 1);
  // Compiles an instrument 1 from the body, plays it for one period plus
  // `periods` more and returns the messages printed meanwhile.
  std::string play(const std::string &instr_body, int periods = 1);

  double channel(const std::string &name);
  std::string text_channel(const std::string &name);

  // Everything the host printed since the last take_messages().
  std::string take_messages();
  const std::string &messages() const { return messages_; }

  CSOUND *csound() const { return cs_; }

private:
  static void capture(CSOUND *, int, const char *, va_list);
  bool threaded_;
  CSOUND *cs_;
  std::string messages_;
  // With -j N the host prints from its worker threads too.
  std::mutex messages_lock_;
  int next_instr_ = 1;
};

// Runs a CSD file from start to end as the csound command does (with the
// plugin loaded, no audio) and gives everything the host printed.
std::string perform_csd(const std::string &path);

// The lines of `messages` that report errors, as "INIT ERROR ..." or
// "PERF ERROR ..." lines; convenience for assertions.
bool has_init_error(const std::string &messages, const std::string &text);
bool has_perf_error(const std::string &messages, const std::string &text);

} // namespace tovrik::test
