// Runs a piece of a test in a forked child under a watchdog, for faults
// that hang the host: a regression fails the test instead of stopping the
// suite. The child sends back a short text; the parent kills it when the
// time is up.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

namespace tovrik::test {

struct ChildResult {
  bool finished;      // false when the watchdog killed the child
  std::string report; // what the child's work returned
};

inline ChildResult run_with_watchdog(const std::function<std::string()> &work,
                                     std::chrono::seconds limit) {
  int channel[2];
  if (pipe(channel) != 0)
    return {false, "pipe failed"};
  pid_t child = fork();
  if (child < 0)
    return {false, "fork failed"};
  if (child == 0) {
    close(channel[0]);
    std::string report = work();
    for (std::size_t sent = 0; sent < report.size();) {
      ssize_t n = write(channel[1], report.data() + sent, report.size() - sent);
      if (n <= 0)
        break;
      sent += static_cast<std::size_t>(n);
    }
    // No destructors and no exit handlers: the host's worker threads may
    // still hold what they would tear down.
    _exit(0);
  }
  close(channel[1]);
  ChildResult result{true, ""};
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.finished = false;
      break;
    }
    pollfd wait_for{channel[0], POLLIN, 0};
    if (poll(&wait_for, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char buffer[4096];
    ssize_t n = read(channel[0], buffer, sizeof buffer);
    if (n <= 0)
      break; // the child closed its end: it has finished
    result.report.append(buffer, static_cast<std::size_t>(n));
  }
  close(channel[0]);
  if (!result.finished)
    kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (result.finished && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    result.report += " (child ended abnormally)";
  return result;
}

} // namespace tovrik::test
