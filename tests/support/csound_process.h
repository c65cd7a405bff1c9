// The csound command run as a user runs it, in a child process, with the
// plugin loaded: for faults that only the command shows (its signal
// handler, its memory failure). Everything it prints is captured. The
// waits are limits that detect a hang, never measures: a test that waits
// for a process that hangs fails instead of stopping the suite.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tovrik::test {

// The csound command the tests run, or empty when none was found.
const char *csound_command();
// True when the plugin was built with a sanitizer: the csound command,
// built without one, cannot load it.
bool plugin_is_sanitized();

// A directory of the test's own, removed with the object.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }
  // Writes a file into the directory; returns its path.
  std::string write(const std::string &name, const std::string &text) const;

private:
  std::string path_;
};

// A CSD running an orchestra with the given options, no audio.
std::string csd(const std::string &options, const std::string &orchestra,
                const std::string &score);

struct Ending {
  bool ended = false;  // false: it was still running at the limit (killed)
  bool exited = false; // ended by exit(), not by a signal
  int status = 0;      // the exit status, or the signal that ended it
  std::string output;  // stdout and stderr, as printed
};

class CsoundProcess {
public:
  // Runs `csound <options> <csd>` with the plugin loaded and the extra
  // environment variables set.
  CsoundProcess(const std::vector<std::string> &options, const std::string &csd,
                const std::vector<std::pair<std::string, std::string>> &env = {});
  ~CsoundProcess();
  CsoundProcess(const CsoundProcess &) = delete;
  CsoundProcess &operator=(const CsoundProcess &) = delete;

  // Reads output until `text` has been printed; false if the process ended
  // or the limit passed first.
  bool wait_for(const std::string &text, std::chrono::seconds limit);
  void signal(int number);
  // Waits for the process to end, killing it at the limit.
  Ending finish(std::chrono::seconds limit);

private:
  bool read_some(int timeout_ms);

  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::string output_;
};

} // namespace tovrik::test
