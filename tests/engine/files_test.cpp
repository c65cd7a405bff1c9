// Reading and saving whole files, on every system the plugin is built for:
// a save replaces the file only once the new text is complete, leaves no
// temporary file behind, and leaves the old file as it was when it fails.
#include "json/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using tovrik::file_exists;
using tovrik::read_file;
using tovrik::save_file;

namespace {

class Files : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tovrik-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_ / "old.json", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }
  // A UTF-8 path below the test's folder.
  std::string path(const std::string &name) const { return (dir_ / fs::u8path(name)).u8string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(dir_))
      found.push_back(entry.path().filename().u8string());
    return found;
  }
  std::string contents(const std::string &name) const {
    std::ifstream in(dir_ / fs::u8path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string failure(const std::string &target, const std::string &text) {
    try {
      save_file(target, text);
    } catch (const std::runtime_error &e) {
      return e.what();
    }
    return "";
  }

  fs::path dir_;
};

TEST_F(Files, SaveCreatesThenReplacesWithNothingLeftBeside) {
  const std::string name = "d\xC3\xA9j\xC3\xA0-\xE2\x99\xAA.json"; // déjà-♪.json
  save_file(path(name), "{\"a\":1}");
  EXPECT_EQ(read_file(path(name)), "{\"a\":1}");
  save_file(path(name), "[]");
  EXPECT_EQ(contents(name), "[]");
  EXPECT_EQ(names(), std::vector<std::string>{name});
}

TEST_F(Files, ReadingWhatCannotBeReadGivesNothing) {
  EXPECT_EQ(read_file(path("missing.json")), "");
  EXPECT_EQ(read_file(dir_.u8string()), "");
}

TEST_F(Files, ExistsForFilesAndFolders) {
  save_file(path("d\xC3\xA9j\xC3\xA0.json"), "1");
  EXPECT_TRUE(file_exists(path("d\xC3\xA9j\xC3\xA0.json")));
  EXPECT_TRUE(file_exists(dir_.u8string()));
  EXPECT_FALSE(file_exists(path("missing.json")));
}

TEST_F(Files, FailedSavesLeaveEverythingAsItWas) {
  struct Case {
    const char *target;
    const char *message;
  } cases[] = {
      {"", "could not open file for writing"},
      {"no-such-folder/x.json", "could not open file for writing"},
      {"folder", "could not open file for writing"},
  };
  fs::create_directory(dir_ / "folder");
  for (const Case &c : cases) {
    std::string target = *c.target ? path(c.target) : "";
    EXPECT_EQ(failure(target, "new"), c.message) << c.target;
  }
#ifdef _WIN32
  // Windows names files in UTF-16: text that is not UTF-8 names none.
  EXPECT_EQ(failure("bad\xFF" "name.json", "new"), "could not open file for writing");
  EXPECT_EQ(read_file("bad\xFF" "name.json"), "");
#endif
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_EQ(names(), std::vector<std::string>{"folder"});
}

TEST_F(Files, ReadOnlyFileIsNotReplaced) {
#ifndef _WIN32
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write any file";
#endif
  save_file(path("old.json"), "old");
  fs::permissions(dir_ / "old.json", fs::perms::owner_read);
  EXPECT_EQ(failure(path("old.json"), "new"), "could not open file for writing");
  EXPECT_EQ(contents("old.json"), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"old.json"});
}

#ifdef _WIN32
// A file another program holds open: one that may not be written is not
// opened; one that may be written but not deleted cannot be replaced, and
// the save fails with the old text kept and the temporary file gone.
TEST_F(Files, FileHeldOpenElsewhereKeepsItsText) {
  struct Case {
    DWORD share;
    const char *message;
  } cases[] = {
      {FILE_SHARE_READ, "could not open file for writing"},
      {FILE_SHARE_READ | FILE_SHARE_WRITE, "could not write file"},
  };
  save_file(path("old.json"), "old");
  for (const Case &c : cases) {
    HANDLE holder = CreateFileW((dir_ / "old.json").wstring().c_str(), GENERIC_READ, c.share,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(failure(path("old.json"), "new"), c.message) << c.share;
    CloseHandle(holder);
    EXPECT_EQ(contents("old.json"), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"old.json"});
  }
}
#endif

} // namespace

// A save killed while it writes leaves its temporary file beside the
// target. The next save to the folder removes those of processes that no
// longer exist, and nothing else: not a save under way in a live process
// (this one or another), not a name that is not quite ours, not a folder.
TEST_F(Files, SaveRemovesLeftoversOfEndedProcessesOnly) {
  const std::string ended = "2147483646"; // no process has this number
  const std::vector<std::string> leftovers = {".tovrik-" + ended + "-0.tmp",
                                              ".tovrik-" + ended + "-15.tmp"};
  // Names differ by more than case: Windows and macOS take names that
  // differ in case alone for one.
  std::vector<std::string> kept = {
      ".tovrik-" + ended + "-x.tmp",     ".tovrik-" + ended + "-.tmp",
      ".tovrik--0.tmp",                  "tovrik-" + ended + "-0.tmp",
      ".tovrik-" + ended + "-0.tmp.bak", ".tovrik-+5-0.tmp"};
#ifdef _WIN32
  kept.push_back(".tovrik-" + std::to_string(GetCurrentProcessId()) + "-3.tmp");
#else
  kept.push_back(".tovrik-" + std::to_string(getpid()) + "-3.tmp");
  kept.push_back(".tovrik-" + std::to_string(getppid()) + "-0.tmp");
#endif
  for (const auto &name : leftovers)
    std::ofstream(path(name)) << "{\"half";
  for (const auto &name : kept)
    std::ofstream(path(name)) << "{}";
  const std::string folder = ".tovrik-" + ended + "-1.tmp";
  fs::create_directory(path(folder));

  save_file(path("out.json"), "[]");
  kept.push_back(folder);
  kept.push_back("out.json");
  std::vector<std::string> found = names();
  std::sort(found.begin(), found.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(found, kept);
}
