#include "json/files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The system's file calls are all in the POSIX section below, kept apart
// so that another system's calls can sit beside them.

namespace tovrik {
namespace {

constexpr std::size_t max_special_read = std::size_t(64) << 20;

[[noreturn]] void cannot_open() {
  throw std::runtime_error("could not open file for writing");
}
[[noreturn]] void cannot_write() {
  throw std::runtime_error("could not write file");
}

// ---- POSIX ----

std::string read_file_posix(const std::string &path) {
  std::string text;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return text;
  struct stat info;
  bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (regular && info.st_size > 0)
    text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  // A directory opens but reads nothing: it counts as empty input.
  while (regular || text.size() < max_special_read) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EINTR)
      continue;
    else
      break;
  }
  ::close(fd);
  return text;
}

bool file_exists_posix(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string directory_of(const std::string &path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, following symlinks (also dangling ones,
// whose target is then created); bounded like the kernel's own lookup.
std::string follow_links(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return path;
    char link[PATH_MAX];
    ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    if (n <= 0)
      return path;
    std::string target(link, static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : directory_of(path) + "/" + target;
  }
  cannot_open();
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes into the file itself: for devices, pipes and the like, which a
// rename would replace instead of writing to. Never waits: a pipe with no
// reader is refused, and one that is full fails the write.
void write_in_place(const std::string &path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    cannot_open();
  bool written = write_all(fd, text);
  if (close(fd) != 0 || !written)
    cannot_write();
}

// A new file beside `target`, with a name no other file has.
int create_temporary(const std::string &target, std::string &name) {
  static std::atomic<unsigned> counter{0};
  const std::string stem =
      directory_of(target) + "/.tovrik-" + std::to_string(getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + std::to_string(counter++) + ".tmp";
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

void save_file_posix(const std::string &path, std::string_view text) {
  const std::string target = follow_links(path);
  struct stat info;
  const bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode))
    return write_in_place(target, text);
  // A file we could not open for writing must not be replaced either.
  if (exists && access(target.c_str(), W_OK) != 0)
    cannot_open();

  std::string temporary;
  int fd = create_temporary(target, temporary);
  if (fd < 0)
    cannot_open();
  bool written = write_all(fd, text);
  if (exists)
    fchmod(fd, info.st_mode & 07777);
  if (close(fd) != 0 || !written ||
      rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    cannot_write();
  }
}

} // namespace

std::string read_file(const std::string &path) { return read_file_posix(path); }

bool file_exists(const std::string &path) { return file_exists_posix(path); }

void save_file(const std::string &path, std::string_view text) {
  if (path.empty())
    cannot_open();
  save_file_posix(path, text);
}

} // namespace tovrik
