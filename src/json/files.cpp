#include "json/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The system's file calls are all in the POSIX and Windows sections below.

namespace tovrik {
namespace {

constexpr std::size_t max_special_read = std::size_t(64) << 20;

// The process a name of ours for a temporary file was made by: a save
// writes ".tovrik-<process>-<n>.tmp" beside its target. False for any
// other name.
bool temporary_of(std::string_view name, unsigned long long &process) {
  constexpr std::string_view prefix = ".tovrik-", suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() ||
      name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - suffix.size()) != suffix)
    return false;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size() ||
      dash > 10)
    return false;
  process = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == dash)
      continue;
    if (c < '0' || c > '9')
      return false;
    if (i < dash)
      process = process * 10 + static_cast<unsigned long long>(c - '0');
  }
  return process != 0;
}

[[noreturn]] void cannot_open() {
  throw std::runtime_error("could not open file for writing");
}
[[noreturn]] void cannot_write() {
  throw std::runtime_error("could not write file");
}

#ifndef _WIN32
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

// Removes the temporary files a save of ours left in the folder when its
// process ended before it could rename or remove them (a kill during the
// save): only files of our names, regular files of the user this process
// runs as, made by a process that no longer exists. Nothing else is
// touched, and a failure to remove one is no failure of the save.
void remove_leftovers(const std::string &folder) {
  DIR *dir = opendir(folder.c_str());
  if (!dir)
    return;
  const auto self = static_cast<unsigned long long>(getpid());
  while (const dirent *entry = readdir(dir)) {
    unsigned long long process = 0;
    if (!temporary_of(entry->d_name, process) || process == self ||
        process > static_cast<unsigned long long>(INT_MAX))
      continue;
    // Alive, or not ours to signal (another user's): left alone.
    if (kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH)
      continue;
    const std::string name = folder + "/" + entry->d_name;
    struct stat info;
    if (lstat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == geteuid())
      unlink(name.c_str());
  }
  closedir(dir);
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

  remove_leftovers(directory_of(target));
  std::string temporary;
  int fd = create_temporary(target, temporary);
  if (fd < 0)
    cannot_open();
  bool written = write_all(fd, text);
  // The new file takes the old one's owner where the process may give it
  // (root may; others only their own user and groups), then its mode,
  // since a change of owner clears the set-ID bits.
  if (exists) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0)
      (void)!fchown(fd, static_cast<uid_t>(-1), info.st_gid);
    fchmod(fd, info.st_mode & 07777);
  }
  if (close(fd) != 0 || !written ||
      rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    cannot_write();
  }
}

void append_file_posix(const std::string &path, std::string_view text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                0666);
  if (fd < 0)
    cannot_open();
  bool written = write_all(fd, text);
  if (close(fd) != 0 || !written)
    cannot_write();
}

#else
// ---- Windows ----
// Paths are UTF-8, given to the wide-character calls. The same guarantees
// as on POSIX: the new text goes to a temporary file beside the target,
// which replaces the target (MoveFileExW) only once it is fully written and
// closed, so the old file survives any failed write; a symbolic link keeps
// its link and has its real file replaced; devices and pipes are written in
// place, and neither reading nor writing ever waits on a pipe.

// False for text that is not UTF-8 (no file can have that name).
bool widen(const std::string &path, std::wstring &wide) {
  if (path.size() > static_cast<std::size_t>(INT_MAX))
    return false;
  const int length = static_cast<int>(path.size());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
  if (n <= 0)
    return false;
  wide.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, &wide[0], n) == n;
}

class handle {
public:
  explicit handle(HANDLE h) : h_(h) {}
  handle(const handle &) = delete;
  handle &operator=(const handle &) = delete;
  ~handle() {
    if (valid())
      CloseHandle(h_);
  }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }
  // Closes now, telling whether that worked.
  bool close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

private:
  HANDLE h_;
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Bytes a pipe holds now: reading no more than that never waits.
DWORD available(HANDLE pipe) {
  DWORD bytes = 0;
  return PeekNamedPipe(pipe, nullptr, 0, nullptr, &bytes, nullptr) ? bytes : 0;
}

std::string read_file_windows(const std::string &path) {
  std::string text;
  std::wstring wide;
  if (!widen(path, wide))
    return text;
  handle file(CreateFileW(wide.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    return text;
  const DWORD type = GetFileType(file.get());
  if (type == FILE_TYPE_CHAR)
    return text; // a console or another device that could wait for input
  const bool regular = type == FILE_TYPE_DISK;
  LARGE_INTEGER size;
  if (regular && GetFileSizeEx(file.get(), &size) && size.QuadPart > 0)
    text.reserve(static_cast<std::size_t>(size.QuadPart));
  char buffer[65536];
  while (regular || text.size() < max_special_read) {
    DWORD wanted = sizeof buffer;
    if (!regular) {
      wanted = std::min<DWORD>(wanted, available(file.get()));
      if (wanted == 0)
        break;
    }
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, wanted, &n, nullptr) || n == 0)
      break;
    text.append(buffer, n);
  }
  return text;
}

bool is_separator(wchar_t c) { return c == L'/' || c == L'\\'; }

// The folder part of a path with its last separator ("" for a bare name).
std::wstring folder_of(const std::wstring &path) {
  std::size_t i = path.size();
  while (i > 0 && !is_separator(path[i - 1]) && path[i - 1] != L':')
    --i;
  return path.substr(0, i);
}

// True while the process runs (or may: one we may not open is left alone).
bool process_alive(DWORD process) {
  HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, process);
  if (!opened)
    return GetLastError() != ERROR_INVALID_PARAMETER;
  const bool running = WaitForSingleObject(opened, 0) == WAIT_TIMEOUT;
  CloseHandle(opened);
  return running;
}

// As on POSIX: our own temporary files whose process no longer exists.
// `folder` ends with its separator (or is empty: the current folder).
void remove_leftovers(const std::wstring &folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L".tovrik-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  do {
    std::string name;
    for (const wchar_t *c = found.cFileName; *c; ++c) {
      if (*c > 127) {
        name.clear();
        break;
      }
      name += static_cast<char>(*c);
    }
    unsigned long long process = 0;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !temporary_of(name, process) || process > 0xFFFFFFFFull ||
        process == GetCurrentProcessId() || process_alive(static_cast<DWORD>(process)))
      continue;
    DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// The path of the file itself when `path` names a symbolic link; the path
// as given when it cannot be told.
std::wstring final_path(const std::wstring &path, HANDLE file) {
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, &final[0], static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED);
  if (n >= final.size()) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleW(file, &final[0], static_cast<DWORD>(final.size()),
                                  FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= final.size())
    return path;
  final.resize(n);
  return final;
}

bool write_all(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file, text.data(), chunk, &n, nullptr) || n == 0)
      return false;
    text.remove_prefix(n);
  }
  return true;
}

// A pipe takes no more than it has room for: a write that would wait fails.
void write_in_place(HANDLE file, DWORD type, std::string_view text) {
  if (type == FILE_TYPE_PIPE) {
    DWORD mode = PIPE_NOWAIT;
    SetNamedPipeHandleState(file, &mode, nullptr, nullptr);
  }
  if (!write_all(file, text))
    cannot_write();
}

bool file_exists_windows(const std::string &path) {
  std::wstring wide;
  return widen(path, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void append_file_windows(const std::string &path, std::string_view text) {
  std::wstring wide;
  if (!widen(path, wide))
    cannot_open();
  handle file(CreateFileW(wide.c_str(), FILE_APPEND_DATA, share_all, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    cannot_open();
  const DWORD type = GetFileType(file.get());
  if (type == FILE_TYPE_PIPE) {
    DWORD mode = PIPE_NOWAIT;
    SetNamedPipeHandleState(file.get(), &mode, nullptr, nullptr);
  }
  bool written = write_all(file.get(), text);
  if (!file.close() || !written)
    cannot_write();
}

void save_file_windows(const std::string &path, std::string_view text) {
  std::wstring target;
  if (!widen(path, target))
    cannot_open();
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
      cannot_open();
    // Opening for writing tells a file we may not change, which must not
    // be replaced either, and what kind of file it is.
    handle existing(CreateFileW(target.c_str(), GENERIC_WRITE, share_all, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!existing.valid() || (attributes & FILE_ATTRIBUTE_READONLY))
      cannot_open();
    const DWORD type = GetFileType(existing.get());
    if (type != FILE_TYPE_DISK)
      return write_in_place(existing.get(), type, text);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
      target = final_path(target, existing.get());
  }

  remove_leftovers(folder_of(target));
  static std::atomic<unsigned> counter{0};
  const std::wstring stem =
      folder_of(target) + L".tovrik-" + std::to_wstring(GetCurrentProcessId()) + L"-";
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = stem + std::to_wstring(counter++) + L".tmp";
    created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      cannot_open();
  }
  handle file(created);
  if (!file.valid())
    cannot_open();
  bool written = write_all(file.get(), text);
  if (!file.close() || !written ||
      !MoveFileExW(temporary.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
    cannot_write();
  }
}

#endif

} // namespace

std::string read_file(const std::string &path) {
#ifdef _WIN32
  return read_file_windows(path);
#else
  return read_file_posix(path);
#endif
}

bool file_exists(const std::string &path) {
#ifdef _WIN32
  return file_exists_windows(path);
#else
  return file_exists_posix(path);
#endif
}

void save_file(const std::string &path, std::string_view text) {
  if (path.empty())
    cannot_open();
#ifdef _WIN32
  save_file_windows(path, text);
#else
  save_file_posix(path, text);
#endif
}

void append_file(const std::string &path, std::string_view text) {
  if (path.empty())
    cannot_open();
#ifdef _WIN32
  append_file_windows(path, text);
#else
  append_file_posix(path, text);
#endif
}

} // namespace tovrik
