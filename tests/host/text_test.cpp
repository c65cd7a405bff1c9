// Parsing, serialising, saving and merging documents, in a real host.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::has_perf_error;
using tovrik::test::Host;
using tovrik::test::load;
using tovrik::test::no_error;

namespace {

// A path that cannot be opened gives an empty string, not an error, so a missing file shows up as
// a failed comparison with the expected text. Binary mode keeps the bytes as they are.
std::string file_text(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// the host next runs. An old file is cut to nothing first; the folder must exist.
void write_file(const std::filesystem::path &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh directory per test, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // The process id keeps test programs running side by side apart, and the test name keeps the
    // tests of one program apart. There must be a running test, since current_test_info() is null
    // outside one.
    path = std::filesystem::temp_directory_path() /
           ("tovrik-text-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would spoil the tests that
    // count directory entries.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  // Gives a string, not a path, so the result can be joined into orchestra text. The slash binds
  // tighter than the plus, so "a" + dir / "x" + "b" makes the full path first and joins
  // afterwards.
  std::string operator/(const std::string &name) const {
    return (path / name).string();
  }
};

} // namespace

TEST(Text, ParseThenSerialise) {
  // The flags 0, 2 and -1 all give the compact form; the indented one comes when the flag is left
  // out. Members come out in byte order of their keys, whatever the input order, so "B" stands
  // before "a" and "a" before "b".
  struct Case {
    const char *text;
    const char *flag; // "" leaves it out
    const char *expected;
  } cases[] = {
      {"[1,2,3]", "0", "[1,2,3]"},
      {"[1, 2, 3]", "", "[\n    1, \n    2, \n    3\n]"},
      {R"({"b": 1, "a": [2]})", "0", R"({"a":[2],"b":1})"},
      {R"({"b": 1, "a": 2})", "", "{\n    \"a\": 2, \n    \"b\": 1\n}"},
      {R"({"b": 1, "a": 2})", "2", R"({"a":2,"b":1})"},
      {R"({"b": 1, "a": 2})", "-1", R"({"a":2,"b":1})"},
      {"{}", "", "{}"},
      {"{}", "0", "{}"},
      {"12", "", "12"},
      {R"("text")", "0", R"("text")"},
      {"null", "", "null"},
      {"[1, // one\n 2 /* two */]", "0", "[1,2]"},
      {R"({"B": 1, "b": 2, "a": 3})", "0", R"({"B":1,"a":3,"b":2})"},
  };
  Host host;
  for (const auto &c : cases) {
    // The comma belongs to the optional part: "2" makes "jsondumps ih, 2", and an empty flag makes
    // "jsondumps ih" with no argument at all.
    std::string flag = *c.flag ? std::string(", ") + c.flag : "";
    auto out = host.play(load(c.text) + "S1 jsondumps ih" + flag +
                         "\nchnset S1, \"out\"\n");
    EXPECT_TRUE(no_error(out)) << c.text << ": " << out;
    EXPECT_EQ(host.text_channel("out"), c.expected) << c.text;
  }
}

// Nine characters stand before the x, and the message gives column 9. Empty text and text of
// blanks alone share one message that has no position.
TEST(Text, ParseErrors) {
  struct Case {
    const char *text;
    const char *error;
  } cases[] = {
      {R"({"a": 1} x)",
       "Unexpected non-whitespace character after JSON text at line 1 and "
       "column 9"},
      {"", "Failed to parse json string: Source error"},
      {"  ", "Failed to parse json string: Source error"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(c.text));
    EXPECT_TRUE(has_init_error(out, c.error)) << c.text << ": " << out;
  }
}

// Both plays use one host, so the document left by the failed note can still be reached from the
// second by its number.
TEST(Text, FailedParseLeavesLiveNullDocument) {
  Host host;
  auto out = host.play(R"(
    ih = -1
    ih jsonloads ""
  )");
  EXPECT_TRUE(has_init_error(out, "Failed to parse json string: Source error"))
      << out;
  // The slot was made before the parse: handle 0 holds null, the next is 1.
  out = host.play(R"(
    S1 jsondumps 0
    chnset S1, "doc"
    inext jsoninit
    chnset inext, "next"
  )");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("doc"), "null");
  EXPECT_EQ(host.channel("next"), 1);
}

TEST(Text, LoadFile) {
  TempDir dir;
  // The comment in the file is accepted just as comments in a string given to jsonloads are. The
  // first document of a fresh host gets handle 0.
  write_file(dir / "doc.json", "{\"b\": [1, 2], // note\n \"a\": true}");
  Host host;
  auto out = host.play("ih jsonload \"" + dir / "doc.json" +
                       "\"\nS1 jsondumps ih, 0\nchnset S1, \"out\"\n"
                       "chnset ih, \"h\"\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("out"), R"({"a":true,"b":[1,2]})");
  EXPECT_EQ(host.channel("h"), 0);
}

// Unlike jsonloads, which leaves a null document behind when it fails, a failed jsonload uses up
// no handle.
TEST(Text, LoadFileFailureCreatesNoSlot) {
  TempDir dir;
  write_file(dir / "empty.json", "");
  Host host;
  // Kept in a variable because the expected message repeats the full path. A file that exists but
  // is empty, and an empty path, get the shorter message.
  const std::string missing = dir / "missing.json";
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {missing, "Failed to parse json stream: Source error (no file \"" +
                    missing + "\")"},
      {dir / "empty.json", "Failed to parse json stream: Source error"},
      {"", "Failed to parse json stream: Source error"},
  };
  for (const auto &c : cases) {
    auto out = host.play("ih = -1\nih jsonload \"" + c.path + "\"\n");
    EXPECT_TRUE(has_init_error(out, c.error)) << c.path << ": " << out;
  }
  // Three loads have failed by now; had one of them made a slot, this handle would not be 0.
  auto out = host.play("ih jsoninit\nchnset ih, \"h\"\n");
  EXPECT_EQ(host.channel("h"), 0) << out;
}

namespace {

// Runs the test from another current folder, restored afterwards.
struct CurrentFolder {
  // This initialiser runs before the constructor's body, so it records the old folder before the
  // change.
  std::filesystem::path saved = std::filesystem::current_path();
  explicit CurrentFolder(const std::filesystem::path &to) {
    std::filesystem::current_path(to);
  }
  ~CurrentFolder() { std::filesystem::current_path(saved); }
};

} // namespace

// A relative name is looked for as the host's own file opcodes look: the
// current folder, then the orchestra's folder, SSDIR and INCDIR.
TEST(Text, LoadFindsRelativeNamesAsTheHostDoes) {
  TempDir dir;
  for (const char *folder : {"orc", "ss", "inc", "cwd"})
    std::filesystem::create_directories(dir.path / folder);
  write_file(dir / "orc/beside.json", "[1]");
  write_file(dir / "ss/in-ss.json", "[2]");
  write_file(dir / "inc/in-inc.json", "[3]");
  write_file(dir / "cwd/here.json", "[4]");
  // The same name lies in two of the searched folders with different contents, so reading [4] and
  // not [5] shows that the current folder comes before SSDIR.
  write_file(dir / "ss/here.json", "[5]");
  std::filesystem::create_directories(dir.path / "cwd/sub");
  write_file(dir / "cwd/sub/deeper.json", "[6]");
  // Declared after dir and so destroyed before it: the process leaves the folder before the tree
  // is removed.
  CurrentFolder in(dir.path / "cwd");
  {
    // The folders are given as the host's own environment options, so the process environment of
    // the test stays as it was.
    Host host(32, {"--env:SSDIR=" + dir / "ss", "--env:INCDIR=" + dir / "inc"});
    struct Case {
      const char *name;
      const char *expected;
    } cases[] = {
        {"in-ss.json", "[2]"},
        {"in-inc.json", "[3]"},
        {"here.json", "[4]"},
        {"sub/deeper.json", "[6]"},
    };
    for (const auto &c : cases) {
      auto out = host.play(std::string("ih jsonload \"") + c.name +
                           "\"\nS1 jsondumps ih, 0\nchnset S1, \"out\"\n");
      EXPECT_TRUE(no_error(out)) << c.name << ": " << out;
      EXPECT_EQ(host.text_channel("out"), c.expected) << c.name;
    }
  }
  // beside.json lies only in the folder of this orchestra, while the current folder is cwd, so
  // finding it proves the search beside the .csd. The load that fails comes last, because an init
  // error ends the note's init pass and the prints line would not run after it.
  write_file(dir / "orc/load.csd", R"(<CsoundSynthesizer>
<CsInstruments>
instr 1
  ih jsonload "beside.json"
  S1 jsondumps ih, 0
  prints "beside: %s\n", S1
  ih2 jsonload "nowhere.json"
endin
</CsInstruments>
<CsScore>
i 1 0 0
</CsScore>
</CsoundSynthesizer>
)");
  // The .csd is performed from its file, since a host given bare orchestra text has no orchestra
  // folder to search.
  auto out = tovrik::test::perform_csd(dir / "orc/load.csd");
  EXPECT_NE(out.find("beside: [1]\n"), std::string::npos) << out;
  EXPECT_TRUE(has_init_error(
      out, "Failed to parse json stream: Source error (no file "
           "\"nowhere.json\" in the current folder, the orchestra's folder, "
           "SSDIR or INCDIR)"))
      << out;
}

TEST(Text, DumpReplacesWholeFile) {
  TempDir dir;
  std::string target = dir / "out.json";
  // The old text is far longer than the new one, 500 characters against 18, so a write over the
  // start of the file would leave a visible tail of x.
  write_file(target, std::string(500, 'x'));
  Host host;
  auto out =
      host.play(load(R"({"b": 1, "a": [true]})") + "jsondump ih, \"" + target +
                "\", 0\n"
                "jsondump ih, \"" +
                dir / "pretty.json" + "\"\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(file_text(target), R"({"a":[true],"b":1})");
  // An array of one element stays on its line in the indented form, while the longer one in
  // ParseThenSerialise is broken up. The space after each comma, before the line break, is part of
  // the expected text.
  EXPECT_EQ(file_text(dir / "pretty.json"),
            "{\n    \"a\": [true], \n    \"b\": 1\n}");
  // Nothing but the two files is left in the directory.
  auto entries = std::distance(std::filesystem::directory_iterator(dir.path),
                               std::filesystem::directory_iterator());
  // The iterator skips the "." and ".." entries, so the count is of real files alone.
  EXPECT_EQ(entries, 2);
}

// Renaming a new file onto the link's own name would turn link.json into a plain file and leave
// "old" in real.json. The two checks at the end rule out both.
TEST(Text, DumpThroughSymlinkReplacesTheRealFile) {
  TempDir dir;
  write_file(dir / "real.json", "old");
  std::filesystem::create_symlink(dir / "real.json", dir / "link.json");
  Host host;
  auto out = host.play("ih jsonloads \"[1]\"\n"
                       "jsondump ih, \"" +
                       dir / "link.json" + "\", 0\n");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
  EXPECT_EQ(file_text(dir / "real.json"), "[1]");
}

// A replaced file keeps its mode, and its owner where the process may set
// it; a hard link to the old file is another name for the old file, which
// the rename leaves with the old text (docs/jsondump.md).
TEST(Text, DumpKeepsModeAndOwnerAndLeavesHardLinksTheOldText) {
  TempDir dir;
  std::string target = dir / "owned.json";
  write_file(target, "old");
  // Set by chmod because the mode of a newly created file depends on the umask.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  // Only root may give a file away, so only then is a foreign owner tried. Otherwise the chown
  // names the process's own ids, and the check is that they stay.
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 4321 : geteuid();
  const gid_t group = root ? 4321 : getegid();
  ASSERT_EQ(chown(target.c_str(), owner, group), 0);
  // Must come before the dump: the link then names the old file's inode, which a rename over the
  // target does not touch.
  std::filesystem::create_hard_link(target, dir / "hard.json");
  Host host;
  auto out = host.play("ih jsonloads \"[1]\"\njsondump ih, \"" + target + "\", 0\n");
  EXPECT_TRUE(no_error(out)) << out;
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(file_text(target), "[1]");
  EXPECT_EQ(file_text(dir / "hard.json"), "old");
}

// Three different causes share the message about opening. A file that opens but cannot take the
// text gives "could not write file" instead, as the next two tests show.
TEST(Text, DumpWhereNoFileCanBeMade) {
  TempDir dir;
  Host host;
  // A missing directory, no path at all, a directory.
  for (const std::string &path :
       {dir / "no/such/x.json", std::string(), dir.path.string()}) {
    auto out = host.play("ih jsoninit\njsondump ih, \"" + path + "\"\n");
    EXPECT_TRUE(has_init_error(out, "could not open file for writing"))
        << path << ": " << out;
  }
}

TEST(Text, DumpToFullDeviceReportsWriteFailure) {
  // This Linux device opens normally and fails each write as if the disk were full, which reaches
  // the write error without filling anything.
  if (!std::filesystem::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  std::filesystem::create_symlink("/dev/full", dir / "full.json");
  Host host;
  auto out = host.play("ih jsonloads \"[1, 2]\"\n"
                       "jsondump ih, \"" +
                       dir / "full.json" + "\"\n");
  EXPECT_TRUE(has_init_error(out, "could not write file")) << out;
  // Neither name may be replaced by a plain file: the link must still be a link, and the device
  // still a device.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "full.json"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(Text, FailedDumpKeepsTheOldFile) {
  TempDir dir;
  std::string target = dir / "keep.json";
  write_file(target, "old content");
  Host host;
  // A file size limit makes the write of a long text fail part-way.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
  // again without privileges.
  rlimit small = saved;
  // The value alone is 200 characters long, so the text cannot fit into 64 bytes.
  small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &small);
  auto out = host.play("ih jsoninit\n"
                       "jsoninsertval ih, \"k\", \"" +
                       std::string(200, 'v') + "\"\njsondump ih, \"" + target +
                       "\"\n");
  // The limit holds for the whole process, so it goes before the checks. It is lifted before the
  // signal gets its default action back, since that action would end the process on an oversized
  // write.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(has_init_error(out, "could not write file")) << out;
  EXPECT_EQ(file_text(target), "old content");
  auto entries = std::distance(std::filesystem::directory_iterator(dir.path),
                               std::filesystem::directory_iterator());
  // The one entry is the old file; a half-written temporary left beside it would make two.
  EXPECT_EQ(entries, 1);
}

TEST(Text, DumpEveryPeriodShowsChangesFromTheNextPeriod) {
  Host host;
  // The dump stands before the insert, so the member added in period 2 is first seen in period 3.
  // Sinit is copied at init and still holds "untouched", which shows that jsondumpsk gives no text
  // until performance. The number comes from a k-variable and is written as 2.0. The first kc
  // after the format is printf's trigger; it changes each period, so each period prints.
  auto out = host.play(R"(
    ih jsoninit
    S1 = "untouched"
    S1 jsondumpsk ih, 0
    Sinit strcpy S1
    chnset Sinit, "init"
    kc timeinstk
    printf "P%d %s\n", kc, kc, S1
    if kc == 2 then
      jsoninsertvalk ih, "k", kc
    endif
  )",
                       3);
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.text_channel("init"), "untouched");
  EXPECT_NE(out.find("P1 {}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("P2 {}\n"), std::string::npos) << out;
  EXPECT_NE(out.find("P3 {\"k\":2.0}\n"), std::string::npos) << out;
}

TEST(Text, DumpEveryPeriodOfDestroyedDocument) {
  Host host;
  // Both run at init: the dump resolves the document, then it is destroyed.
  auto out = host.play(R"(
    ih jsoninit
    S1 jsondumpsk ih
    jsondestroy ih
  )");
  // The error has to come from performance: at init the document was still there when the dump
  // looked it up.
  EXPECT_TRUE(has_perf_error(out, "object has been destroyed")) << out;
}

TEST(Text, Merge) {
  struct Case {
    const char *target;
    const char *source;
    const char *mode; // "" leaves it out
    const char *expected;
  } cases[] = {
      {R"({"a":1})", R"({"a":2,"b":3})", "", R"({"a":1,"b":3})"},
      {R"({"a":1})", R"({"a":2,"b":3})", ", 1", R"({"a":2,"b":3})"},
      {R"({"a":1})", R"({"a":2})", ", 0.9", R"({"a":1})"},
      {R"({"a":1})", R"({"a":2})", ", 2", R"({"a":1})"},
      {R"({"a":1})", "{}", ", 1", R"({"a":1})"},
      {"{}", R"({"a":{"x":1}})", "", R"({"a":{"x":1}})"},
      {R"({"o":{"x":1}})", R"({"o":{"y":2}})", "", R"({"o":{"x":1}})"},
      {R"({"o":{"x":1}})", R"({"o":{"y":2}})", ", 1", R"({"o":{"y":2}})"},
  };
  Host host;
  for (const auto &c : cases) {
    // Here the mode string carries its own comma, so an empty one leaves the argument out.
    auto out = host.play(load(c.target, "it") + load(c.source, "is") +
                         "jsonmerge it, is" + c.mode + "\n" +
                         "S1 jsondumps it, 0\nchnset S1, \"out\"\n" +
                         "S2 jsondumps is, 0\nchnset S2, \"source\"\n");
    EXPECT_TRUE(no_error(out)) << out;
    EXPECT_EQ(host.text_channel("out"), c.expected) << c.target << c.mode;
    // The source must come through unchanged. Its raw text can be compared because the cases write
    // it compact and with sorted keys.
    EXPECT_EQ(host.text_channel("source"), c.source);
  }
}

// Source and target are one document, so the merge reads the object it may be writing to; both
// modes are tried.
TEST(Text, MergeIntoItselfChangesNothing) {
  Host host;
  for (const char *mode : {"0", "1"}) {
    auto out = host.play(load(R"({"a":[1],"b":2})") + "jsonmerge ih, ih, " +
                         mode + "\nS1 jsondumps ih, 0\nchnset S1, \"out\"\n");
    EXPECT_TRUE(no_error(out)) << out;
    EXPECT_EQ(host.text_channel("out"), R"({"a":[1],"b":2})");
  }
}

TEST(Text, MergeErrors) {
  struct Case {
    const char *target;
    const char *source;
    const char *mode;
    const char *error;
  } cases[] = {
      {"[1]", "{}", "0", "Attempting to merge a value that is not an object"},
      {"[1]", "{}", "1",
       "Attempting to merge or update a value that is not an object"},
      // The target is judged first, with its mode's message; then a source
      // that is not an object, in both modes.
      {"{}", "[1]", "0", "Bad object cast"},
      {"{}", "[1]", "1", "Bad object cast"},
      {"3", "[1]", "1",
       "Attempting to merge or update a value that is not an object"},
  };
  Host host;
  for (const auto &c : cases) {
    auto out = host.play(load(c.target, "it") + load(c.source, "is") +
                         "jsonmerge it, is, " + c.mode + "\n");
    EXPECT_TRUE(has_init_error(out, c.error)) << c.target << ": " << out;
  }
  // A destroyed document and a handle that was never given out have different messages. This test
  // makes at most 13 documents, so 999 is far outside the handles in use.
  auto out = host.play("it jsoninit\nis jsoninit\njsondestroy is\n"
                       "jsonmerge it, is\n");
  EXPECT_TRUE(has_init_error(out, "object has been destroyed")) << out;
  out = host.play("it jsoninit\njsonmerge it, 999\n");
  EXPECT_TRUE(has_init_error(out, "cannot obtain data from handle")) << out;
}
