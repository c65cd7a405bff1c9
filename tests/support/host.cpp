#include "support/host.h"

#include <csound/csound.h>
#include <csound/version.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace tovrik::test {
namespace {

// The host's bundled plugins are not needed by the tests, and loading them
// into hundreds of engines is slow (and has crashed in one of them), so the
// plugin directory is an empty folder.
const char *empty_plugin_directory() {
  static const std::string dir = [] {
    auto path = std::filesystem::temp_directory_path() / "tovrik-no-plugins";
    std::filesystem::create_directories(path);
    setenv("OPCODE6DIR64", path.c_str(), 1);
    setenv("OPCODE7DIR64", path.c_str(), 1);
    csoundInitialize(CSOUNDINIT_NO_SIGNAL_HANDLER | CSOUNDINIT_NO_ATEXIT);
    return path.string();
  }();
  return dir.c_str();
}

// Where the two hosts' APIs differ (Csound 7: every engine is started
// explicitly, compiling and events take a synchronous flag, and
// csoundPerform, csoundStop and csoundCleanup are gone: destroying cleans
// up). Csound 7's csoundCreate takes a plugin folder too, but one given
// there hangs it (the name is copied into its memory before that memory is
// set up), so its folder comes from OPCODE7DIR64, as a user's would.
CSOUND *create_instance(void *host_data) {
  empty_plugin_directory();
#if CS_VERSION >= 7
  return csoundCreate(host_data, nullptr);
#else
  return csoundCreate(host_data);
#endif
}

int compile_orchestra(CSOUND *cs, const char *orchestra) {
#if CS_VERSION >= 7
  return csoundCompileOrc(cs, orchestra, 0);
#else
  return csoundCompileOrc(cs, orchestra);
#endif
}

void send_event(CSOUND *cs, const char *line) {
#if CS_VERSION >= 7
  csoundEventString(cs, line, 0);
#else
  csoundInputMessage(cs, line);
#endif
}

void destroy_instance(CSOUND *cs) {
#if CS_VERSION < 7
  csoundStop(cs);
  csoundCleanup(cs);
#endif
  csoundDestroy(cs);
}

// Compiles a CSD from command-line arguments and performs it to its end.
void perform_arguments(CSOUND *cs, int argc, const char **argv) {
#if CS_VERSION >= 7
  if (csoundCompile(cs, argc, argv) == 0 && csoundStart(cs) == 0)
    while (csoundPerformKsmps(cs) == 0) {
    }
#else
  if (csoundCompile(cs, argc, argv) == 0)
    csoundPerform(cs);
#endif
}

// Csound 6.18 does not wait for its worker threads (-j N, and the init
// thread of --realtime) when an instance is destroyed: a worker still on
// its way back to the start of a period reads the freed instance.
// Instances that started such threads are kept until the process ends.
std::vector<CSOUND *> &kept_instances() {
  static std::vector<CSOUND *> kept;
  return kept;
}

bool starts_worker_threads(const std::vector<std::string> &options) {
  for (const auto &o : options)
    if ((o.rfind("-j", 0) == 0 && std::atoi(o.c_str() + 2) > 1) ||
        o == "--realtime")
      return true;
  return false;
}

} // namespace

Host::Host(int ksmps, std::vector<std::string> options)
    : threaded_(starts_worker_threads(options)) {
  cs_ = create_instance(this);
  if (!cs_)
    throw std::runtime_error("csoundCreate failed");
  csoundSetMessageCallback(cs_, &Host::capture);
  options.insert(options.begin(),
                 {"-n", "-d", "--nodisplays", "-m0",
                  plugin_option(), "--sample-rate=44100",
                  "--ksmps=" + std::to_string(ksmps), "--0dbfs=1"});
  for (const auto &o : options)
    csoundSetOption(cs_, o.c_str());
  compile_orchestra(cs_, "");
  if (csoundStart(cs_) != 0)
    throw std::runtime_error("csoundStart failed:\n" + messages_);
}

Host::~Host() {
  if (threaded_) {
    static std::mutex keeping;
    std::lock_guard<std::mutex> hold(keeping);
    csoundSetHostData(cs_, nullptr); // what it prints from now on is dropped
    kept_instances().push_back(cs_);
    return;
  }
  destroy_instance(cs_);
}

void Host::capture(CSOUND *cs, int, const char *format, va_list args) {
  auto *self = static_cast<Host *>(csoundGetHostData(cs));
  if (!self)
    return;
  char buffer[4096];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  if (n < 0)
    return;
  std::lock_guard<std::mutex> hold(self->messages_lock_);
  if (static_cast<size_t>(n) < sizeof buffer) {
    self->messages_.append(buffer, static_cast<size_t>(n));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.pop_back();
    self->messages_ += big;
  }
}

bool Host::compile(const std::string &orchestra) {
  return compile_orchestra(cs_, orchestra.c_str()) == 0;
}

void Host::score(const std::string &line) {
  send_event(cs_, line.c_str());
}

bool Host::run(int periods) {
  for (int i = 0; i < periods; ++i)
    if (csoundPerformKsmps(cs_) != 0)
      return false;
  return true;
}

std::string Host::play(const std::string &instr_body, int periods) {
  int n = next_instr_++;
  take_messages();
  std::string orc = "instr " + std::to_string(n) + "\n" + instr_body +
                    "\nendin\n";
  if (!compile(orc))
    return "COMPILE FAILED\n" + take_messages();
  score("i " + std::to_string(n) + " 0 -1");
  run(1 + periods);
  score("i -" + std::to_string(n) + " 0 0");
  run(1);
  return take_messages();
}

double Host::channel(const std::string &name) {
  int err = 0;
  double v = csoundGetControlChannel(cs_, name.c_str(), &err);
  return v;
}

std::string Host::text_channel(const std::string &name) {
  int size = csoundGetChannelDatasize(cs_, name.c_str());
  if (size <= 0)
    return {};
  std::string s(static_cast<size_t>(size) + 1, '\0');
  csoundGetStringChannel(cs_, name.c_str(), s.data());
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

std::string Host::take_messages() {
  std::string m;
  std::lock_guard<std::mutex> hold(messages_lock_);
  m.swap(messages_);
  return m;
}

namespace {

void append_message(CSOUND *cs, int, const char *format, va_list args) {
  auto *messages = static_cast<std::string *>(csoundGetHostData(cs));
  char buffer[4096];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n > 0)
    messages->append(buffer, std::min<std::size_t>(n, sizeof buffer - 1));
}

} // namespace

std::string perform_csd(const std::string &path) {
  std::string messages;
  CSOUND *cs = create_instance(&messages);
  csoundSetMessageCallback(cs, &append_message);
  const std::string plugin = plugin_option();
  const char *args[] = {"csound", "-n", "-d", "--nodisplays", "-m0",
                        plugin.c_str(), path.c_str()};
  perform_arguments(cs, 7, args);
  destroy_instance(cs);
  return messages;
}

namespace {

// True when a line that starts with `kind` ends with `text`.
bool has_error(const std::string &messages, const char *kind,
               const std::string &text) {
  for (auto at = messages.find(kind); at != std::string::npos;
       at = messages.find(kind, at + 1)) {
    auto end = messages.find('\n', at);
    auto line = messages.substr(at, end == std::string::npos ? end : end - at);
    if (line.size() >= text.size() &&
        line.compare(line.size() - text.size(), text.size(), text) == 0)
      return true;
  }
  return false;
}

} // namespace

bool has_init_error(const std::string &messages, const std::string &text) {
  return has_error(messages, "INIT ERROR", text);
}

bool has_perf_error(const std::string &messages, const std::string &text) {
  return has_error(messages, "PERF ERROR", text);
}

} // namespace tovrik::test
