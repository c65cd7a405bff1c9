/*
 * Runs the csound command as a child process with the plugin loaded, and gathers what it prints. A
 * text built by csd is saved through TempDir::write, and the path goes to the constructor as the
 * last argument. The parent keeps the reading end of a pipe, and wait_for and finish move its
 * contents into one shared buffer, so output is taken only while one of them runs. Signals belong
 * between the start and finish, which reaps the child and gives up its pid.
 */
#include "support/csound_process.h"
#include "support/plugin_path.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tovrik::test {

const char *csound_command() { return TOVRIK_CSOUND_COMMAND; }

// The answer follows the flags this file is compiled with.
bool plugin_is_sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tovrik-test-XXXXXX").string();
  // mkdtemp writes the final name over the six X characters in place.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports failure without throwing, as a destructor needs.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const std::string &text) const {
  std::string file = path_ + "/" + name;
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string csd(const std::string &options, const std::string &orchestra,
                const std::string &score) {
  // The header fixes the period at 32 samples of 44100 per second, about 0.73 ms.
  return "<CsoundSynthesizer>\n<CsOptions>\n" + options +
         "\n</CsOptions>\n<CsInstruments>\nsr = 44100\nksmps = 32\nnchnls = 1\n"
         "0dbfs = 1\n" +
         orchestra + "\n</CsInstruments>\n<CsScore>\n" + score +
         "\n</CsScore>\n</CsoundSynthesizer>\n";
}

CsoundProcess::CsoundProcess(const std::vector<std::string> &options,
                             const std::string &csd,
                             const std::vector<std::pair<std::string, std::string>> &env) {
  std::vector<std::string> words{csound_command()};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(plugin_option());
  words.push_back(csd);
  // Filled only once words is complete, because adding a word could move the strings these
  // pointers refer to.
  std::vector<char *> argv;
  for (std::string &w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);

  int channel[2];
  if (pipe(channel) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0)
    throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(channel[1], 1);
    dup2(channel[1], 2);
    close(channel[0]);
    close(channel[1]);
    // Set after the fork, so the test's own environment is untouched.
    for (const auto &[name, value] : env)
      setenv(name.c_str(), value.c_str(), 1);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test program.
    _exit(127);
  }
  // While the parent held a writing end, the pipe would never report its end.
  close(channel[1]);
  output_fd_ = channel[0];
  fcntl(output_fd_, F_SETFL, fcntl(output_fd_, F_GETFL) | O_NONBLOCK);
}

CsoundProcess::~CsoundProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_fd_ >= 0)
    close(output_fd_);
}

// Reads what is there; false once the process has closed its output.
bool CsoundProcess::read_some(int timeout_ms) {
  pollfd wait_for{output_fd_, POLLIN, 0};
  if (poll(&wait_for, 1, timeout_ms) <= 0)
    return true;
  char buffer[4096];
  ssize_t n = read(output_fd_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  // Zero means closed; a negative result, such as nothing to read yet, lets the caller try again.
  return n < 0;
}

bool CsoundProcess::wait_for(const std::string &text, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // Searches everything gathered so far, so text printed before the call counts too.
  while (output_.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !read_some(100))
      return false;
  }
  return true;
}

void CsoundProcess::signal(int number) { kill(pid_, number); }

Ending CsoundProcess::finish(std::chrono::seconds limit) {
  Ending ending;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // Reading goes on during the wait, since a child blocked on a full pipe would never end.
    read_some(50);
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ending.ended = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
  }
  // Keeps the destructor from signalling a pid that is already reaped.
  pid_ = -1;
  // What the process printed last, until its output closes.
  for (char buffer[4096];;) {
    pollfd more{output_fd_, POLLIN, 0};
    if (poll(&more, 1, 100) <= 0)
      break;
    ssize_t n = read(output_fd_, buffer, sizeof buffer);
    if (n <= 0)
      break;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  ending.exited = WIFEXITED(status);
  // Holds the exit code or, for a process ended by a signal, the signal's number.
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
  ending.output = output_;
  return ending;
}

} // namespace tovrik::test
