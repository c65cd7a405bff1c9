// Hostile orchestra input and hostile files: each gives a clear error (or
// its defined result), and the host goes on working afterwards.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csound/csound.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::has_init_error;
using tovrik::test::Host;
using tovrik::test::no_error;
using tovrik::test::orc_string;

namespace fs = std::filesystem;

namespace {

const double not_a_number = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Passing the value through a channel hands the orchestra the double itself, so NaN, the
// infinities and 1e300 need no spelling as orchestra constants; the code under test picks it up
// with chnget.
void set_channel(Host &host, const char *name, double value) {
  csoundSetControlChannel(host.csound(), name, value);
}

// The host still makes, changes and writes documents.
void expect_unharmed(Host &host) {
  // One pass through parsing, appending at "/-", dumping and destroying, so damage left by the
  // hostile input before it would show in any of these steps.
  std::string out = host.play("i1 jsonloads \"{\\\"a\\\": [1]}\"\n"
                              "jsonptraddval i1, \"/a/-\", 2\n"
                              "S1 jsondumps i1, 0\n"
                              "chnset S1, \"unharmed\"\n"
                              "jsondestroy i1");
  EXPECT_TRUE(no_error(out)) << out;
  // The parsed 1 stays an integer, while the 2 that comes from an opcode argument is stored as a
  // floating-point number and prints as 2.0.
  EXPECT_EQ(host.text_channel("unharmed"), "{\"a\":[1,2.0]}");
}

std::string repeat(const std::string &part, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += part;
  return out;
}

// A fresh directory under the system's temporary one, removed at the end.
struct TempDir {
  // The path depends on the process id alone, so test processes running side by side stay apart,
  // but two of these alive in one process would share, and delete, the same directory.
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() /
           ("tovrik-hostile-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    // The overload with an error code does not throw for a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string file(const std::string &name) const { return (path / name).string(); }
};

std::string read_file(const std::string &path) {
  // A file that cannot be opened reads as an empty string, so a comparison with the expected old
  // contents fails for a lost file as well as for a changed one.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool is_root() { return geteuid() == 0; }

// Mounts a tmpfs of `size` at `dir` (root only); false when that fails.
bool mount_tmpfs(const std::string &dir, const char *size) {
  if (!is_root())
    return false;
  std::string command = "mount -t tmpfs -o size=" + std::string(size) +
                        " tovrik-test " + dir + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}
void unmount(const std::string &dir) {
  std::string command = "umount " + dir + " 2>/dev/null";
  // A directory that is still a mount point cannot be removed by TempDir, so each mount has to be
  // undone before the test ends; a failure here is reported but does not stop the test.
  if (std::system(command.c_str()) != 0)
    ADD_FAILURE() << "could not unmount " << dir;
}

} // namespace

TEST(Hostile, HandlesThatNameNoDocument) {
  // Besides the non-numbers, these are the values just outside the signed 32-bit range, and 2^32,
  // which would turn into handle 0 if it were cut to 32 bits.
  const double handles[] = {not_a_number, inf, -inf, -1, -2147483649.0, 2147483648.0,
                            4294967296.0, 1e300, 99.5};
  const char *const uses[] = {
      "i1 jsonsize ih",
      "S1 jsondumps ih",
      "S1 jsonptrval ih, \"/a\"",
      "jsondestroy ih",
      "i1 jsonpath ih, \"$\"",
      "i1[] jsonarr ih",
      "jsonmerge id, ih",
      "jsoninsert id, \"k\", ih",
      "ihs[] fillarray id, ih\njsoninsert id, \"k\", ihs",
      "k1 jsonsizek ih",
      "S1 jsondumpsk ih",
  };
  // One host serves all 9 handles times 11 uses, and each play makes one document, so handles 0 to
  // 98 exist at the end and 99.5, which truncates to 99, names none. With another handle or use in
  // the tables, 99 would come to exist while it is being tried, so that value must then grow too.
  Host host;
  for (double handle : handles) {
    set_channel(host, "h", handle);
    for (const char *use : uses) {
      // The document in id is valid, so in the uses that take two documents the error can come
      // only from ih. The uses with control-rate opcodes must fail at init as well.
      std::string out = host.play("id jsoninit\nih chnget \"h\"\n" + std::string(use));
      EXPECT_TRUE(has_init_error(out, "cannot obtain data from handle"))
          << handle << " " << use << ":\n" << out;
    }
  }
  expect_unharmed(host);
}

TEST(Hostile, FractionalHandlesTruncate) {
  Host host;
  // The first document of a fresh host has handle 0, which is what 0.0, 0.9 and -0.5 all truncate
  // to; the size 3 shows that it was this document that was found.
  host.play("i0 jsonloads \"[1, 2, 3]\"");
  for (double handle : {0.0, 0.9, -0.5}) {
    set_channel(host, "h", handle);
    std::string out = host.play("ih chnget \"h\"\ni1 jsonsize ih\nchnset i1, \"size\"");
    EXPECT_TRUE(no_error(out)) << out;
    EXPECT_EQ(host.channel("size"), 3) << handle;
  }
}

TEST(Hostile, PositionsBeyondRange) {
  struct Case {
    double position;
    const char *result; // text, or "" for "Invalid array subscript"
  } cases[] = {
      {3, ""}, {-1, ""}, {2147483648.0, ""}, {-2147483649.0, ""},
      {4294967296.0, ""}, {4294967297.0, ""}, {1e300, ""}, {not_a_number, ""},
      {inf, ""}, {-inf, ""}, {1.9, "20"}, {2, "30"}, {-0.5, "10"},
  };
  Host host;
  // The array has positions 0 to 2. 1.9 truncates to 1 and gives "20", and -0.5 truncates to 0 and
  // gives "10", while -1 is refused. 2^32 and 2^32 + 1 would pass as 0 and 1 if they were cut to
  // 32 bits.
  for (const auto &c : cases) {
    set_channel(host, "p", c.position);
    std::string out = host.play("ih jsonloads \"[10, 20, 30]\"\n"
                                "ip chnget \"p\"\n"
                                "S1 jsongetval ih, ip\n"
                                "chnset S1, \"value\"\n"
                                "jsondestroy ih");
    if (*c.result) {
      EXPECT_TRUE(no_error(out)) << c.position << ": " << out;
      EXPECT_EQ(host.text_channel("value"), c.result) << c.position;
    } else {
      EXPECT_TRUE(has_init_error(out, "Invalid array subscript")) << c.position << ": " << out;
    }
  }
  // Pointer indices are read as unsigned 64-bit numbers, not truncated.
  struct PointerCase {
    const char *pointer;
    const char *error;
  } pointers[] = {
      {"/4294967297", "Index exceeds array size"},
      {"/18446744073709551615", "Index exceeds array size"},
      {"/18446744073709551616", "Invalid array index"},
      {"/-1", "Invalid array index"},
  };
  // 4294967297 would be 1 in 32 bits. 2^64 - 1 still fits the index type and is refused only for
  // lying past the array; one more does not fit and so is no index at all, like "-1".
  for (const auto &c : pointers) {
    std::string out = host.play("ih jsonloads \"[10, 20, 30]\"\n"
                                "S1 jsonptrval ih, \"" + std::string(c.pointer) + "\"");
    EXPECT_TRUE(has_init_error(out, c.error)) << c.pointer << ": " << out;
  }
  expect_unharmed(host);
}

TEST(Hostile, EmptyTwoDimensionalAndMismatchedArrays) {
  struct Case {
    const char *lines;    // with id an empty object document
    const char *document; // afterwards
    const char *error;    // "" when none is expected
  } cases[] = {
      {"Se[] jsonkeys id\njsoninsertval id, \"e\", Se", "{\"e\":[]}", ""},
      {"ie[] jsonarrval jsonloads(\"[]\")\njsoninsertval id, \"e\", ie", "{\"e\":[]}", ""},
      {"Sk[] jsonkeys id\nSv[] jsonkeys id\njsoninsertval id, Sk, Sv", "{}", ""},
      {"ie[] jsonarrval jsonloads(\"[]\")\njsoninsert id, \"e\", ie", "{\"e\":[]}", ""},
      {"i2[][] init 2, 3\njsoninsertval id, \"m\", i2",
       "{\"m\":[[0.0,0.0,0.0],[0.0,0.0,0.0]]}", ""},
      {"Sk[] fillarray \"a\", \"b\", \"c\"\nSv[] fillarray \"x\", \"y\"\n"
       "jsoninsertval id, Sk, Sv",
       "{}", "key and value arrays are not the same size"},
      {"Sk[] fillarray \"a\"\niv[] fillarray 1, 2\njsoninsertval id, Sk, iv",
       "{}", "key and value arrays are not the same size"},
  };
  Host host;
  for (const auto &c : cases) {
    host.play("id jsoninit\nchnset id, \"id\"");
    std::string out = host.play("id chnget \"id\"\n" + std::string(c.lines));
    if (*c.error)
      EXPECT_TRUE(has_init_error(out, c.error)) << c.lines << ":\n" << out;
    else
      EXPECT_TRUE(no_error(out)) << c.lines << ":\n" << out;
    // After a refusal the document is as it was.
    host.play("id chnget \"id\"\nS1 jsondumps id, 0\nchnset S1, \"doc\"");
    EXPECT_EQ(host.text_channel("doc"), c.document) << c.lines;
  }
  expect_unharmed(host);
}

TEST(Hostile, DocumentsNestedDeeperThanAnyTextByWrites) {
  // A 1000-deep text, then seven times a copy of the whole document goes
  // into its innermost array: 128,000 levels.
  std::string text = std::string(1000, '[') + std::string(1000, ']');
  std::string orchestra =
      "ih jsonloads " + orc_string(text) + "\n"
      "Sp = \"\"\n"
      "ii = 0\n"
      "while ii < 999 do\n"
      "  Sp strcat Sp, \"/0\"\n"
      "  ii += 1\n"
      "od\n"
      "ii = 0\n"
      "while ii < 7 do\n"
      "  icopy jsonptr ih, \"\"\n"
      // Each text is appended to a copy of the first: Csound 7's strcat
      // into another output reads as many bytes of its first input as the
      // output holds.
      "  Sa = Sp\n"
      "  Sa strcat Sa, \"/-\"\n"
      "  jsonptradd ih, Sa, icopy\n"
      "  jsondestroy icopy\n"
      "  Sn = Sp\n"
      "  Sn strcat Sn, \"/0\"\n"
      "  Sn strcat Sn, Sp\n"
      "  Sp = Sn\n"
      "  ii += 1\n"
      "od\n"
      "chnset(strlen(Sp), \"pointer_length\")\n"
      "Sc jsondumps ih, 0\n"
      "chnset(strlen(Sc), \"compact_length\")\n"
      "icopy jsonptr ih, \"\"\n"
      "ileaf jsonptr icopy, Sp\n"
      "chnset(jsonsize(ileaf), \"leaf_size\")\n"
      "jsondestroy icopy\n"
      "jsondestroy ih\n";
  Host host;
  std::string out = host.play(orchestra);
  EXPECT_TRUE(no_error(out)) << out.substr(0, 2000);
  const double depth = 128000;
  EXPECT_EQ(host.channel("pointer_length"), 2 * (depth - 1));
  EXPECT_EQ(host.channel("compact_length"), 2 * depth);
  EXPECT_EQ(host.channel("leaf_size"), 0);

  // What cannot be done with such a document fails clearly.
  struct Case {
    const char *line;
    const char *error;
  } refused[] = {
      {"S1 jsondumps ih", "Data item nesting exceeds limit in options"},
      {"i1 jsonpath ih, \"$..*\"", "JSONPath selects too many nodes"},
      {"Sc jsondumps ih, 0\ni1 jsonloads Sc",
       "Data item nesting exceeds limit in options at line 1 and column 1026"},
  };
  std::string build = orchestra.substr(0, orchestra.find("chnset(strlen(Sp)"));
  for (const auto &c : refused) {
    out = host.play(build + c.line);
    EXPECT_TRUE(has_init_error(out, c.error)) << c.line << ":\n" << out.substr(0, 2000);
  }
  expect_unharmed(host);
}

TEST(Hostile, MegabytePointerAndPathTexts) {
  // "/a" doubled 19 times: a pointer of 1 MB; "$" and ".a" likewise.
  std::string doubling = "ii = 0\nwhile ii < 19 do\n"
                         "  Sp strcat Sp, Sp\n  Sq strcat Sq, Sq\n  ii += 1\nod\n";
  Host host;
  std::string out = host.play(
      "ih jsonloads \"{\\\"a\\\": {\\\"a\\\": 1}}\"\n"
      "Sp = \"/a\"\nSq = \".a\"\n" + doubling +
      "chnset(strlen(Sp), \"length\")\n"
      "chnset(jsonptrhas(ih, Sp), \"has\")\n"
      // Appended to a copy of "$": Csound 7's strcat reads as many bytes
      // of its first input as its output holds.
      "Sr = \"$\"\nSr strcat Sr, Sq\n"
      "ir jsonpath ih, Sr\n"
      "chnset(jsonsize(ir), \"selected\")\n");
  EXPECT_TRUE(no_error(out)) << out.substr(0, 2000);
  EXPECT_EQ(host.channel("length"), 1 << 20);
  EXPECT_EQ(host.channel("has"), 0);
  EXPECT_EQ(host.channel("selected"), 0);
  out = host.play("ih jsonloads \"{\\\"a\\\": {\\\"a\\\": 1}}\"\n"
                  "Sp = \"/a\"\nSq = \".a\"\n" + doubling +
                  "S1 jsonptrval ih, Sp");
  EXPECT_TRUE(has_init_error(out, "Expected object or array")) << out.substr(0, 2000);
  expect_unharmed(host);
}

TEST(Hostile, RegexThatBacktracksCatastrophically) {
  Host host;
  std::string subject = std::string(5000, 'a');
  // The nested repeats can divide a run of n letters in 2^(n-1) ways, and without a "b" a
  // backtracking engine may try them all before giving up. The second string shows that the
  // expression itself works.
  std::string out = host.play(
      "ih jsonloads " + orc_string("[\"" + subject + "\", \"aab\"]") + "\n"
      "ir jsonpath ih, \"$[?(@ =~ /(a+)+b/)]\"\n"
      "S1 jsondumps ir, 0\n"
      "chnset S1, \"matched\"");
  // The long subject either fails to match within the regex limits or is
  // refused with the engine's message; the short one matches.
  if (no_error(out))
    EXPECT_EQ(host.text_channel("matched"), "[\"aab\"]");
  else
    EXPECT_NE(out.find("limit"), std::string::npos) << out;
  expect_unharmed(host);
}

TEST(Hostile, FilesThatCannotBeLoaded) {
  TempDir dir;
  std::ofstream(dir.file("empty.json")).close();
  ASSERT_EQ(mkfifo(dir.file("pipe.json").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {dir.path.string(), "Failed to parse json stream: Source error"},
      {dir.file("empty.json"), "Failed to parse json stream: Source error"},
      {dir.file("missing.json"),
       "Failed to parse json stream: Source error (no file \"" +
           dir.file("missing.json") + "\")"},
      {"/dev/null", "Failed to parse json stream: Source error"},
      // A pipe nobody writes to reads as empty rather than waiting forever.
      {dir.file("pipe.json"), "Failed to parse json stream: Source error"},
      // An endless device is read only so far; its NULs are the pattern
      // of UTF-32, which a stream refuses at its first character.
      {"/dev/zero", "Illegal unicode character at line 1 and column 1"},
  };
  Host host;
  for (const auto &c : cases) {
    std::string out = host.play("ih jsonload " + orc_string(c.path));
    EXPECT_TRUE(has_init_error(out, c.error)) << c.path << ":\n" << out;
  }
  expect_unharmed(host);
}

TEST(Hostile, HundredMegabyteFileLoads) {
  TempDir dir;
  std::string path = dir.file("big.json");
  const std::size_t count = 10 * 1000 * 1000; // "1234567890," is 11 bytes
  {
    std::ofstream out(path, std::ios::binary);
    std::string chunk = repeat("1234567890,", 100000);
    out << '[';
    for (std::size_t i = 0; i < count / 100000; ++i)
      out << chunk;
    out << "0]";
  }
  EXPECT_GT(fs::file_size(path), 100u * 1000 * 1000);
  Host host;
  std::string out = host.play("ih jsonload " + orc_string(path) +
                              "\nchnset(jsonsize(ih), \"size\")\njsondestroy ih");
  EXPECT_TRUE(no_error(out)) << out;
  EXPECT_EQ(host.channel("size"), count + 1);
  fs::remove(path);
  expect_unharmed(host);
}

TEST(Hostile, DumpThatCannotBeWrittenKeepsTheOldFile) {
  TempDir dir;
  Host host;
  // A document whose text (about 1 MB) is larger than the small disk below.
  std::string make = "ih jsoninit\nSv = \"" + std::string(1000, 'v') + "\"\n"
                     "ii = 0\nwhile ii < 1000 do\n"
                     "  Sk sprintf \"k%d\", ii\n  jsoninsertval ih, Sk, Sv\n  ii += 1\nod\n";
  // Each call builds its own document of 1000 members with 1000 characters each, so no attempt
  // depends on what an earlier failed dump left in the host.
  auto dump_to = [&](const std::string &path) {
    return host.play(make + "jsondump ih, " + orc_string(path) + "\njsondestroy ih");
  };

  // Under a regular file: no directory to write into, even for root.
  std::ofstream(dir.file("plain")) << "plain";
  std::string out = dump_to(dir.file("plain") + "/out.json");
  EXPECT_TRUE(has_init_error(out, "could not open file for writing")) << out;
  EXPECT_EQ(read_file(dir.file("plain")), "plain");

  // A read-only directory: root ignores permissions, so there a read-only
  // mount stands in for it.
  fs::create_directories(dir.file("ro"));
  // True only while a tmpfs is mounted and also read-only; the check and the unmounting below both
  // depend on it.
  bool mounted = false;
  if (is_root()) {
    mounted = mount_tmpfs(dir.file("ro"), "1m");
    if (mounted) {
      // The old file has to be written before the remount, after which nothing can be created
      // there.
      std::ofstream(dir.file("ro/old.json")) << "old";
      std::string ro = "mount -o remount,ro " + dir.file("ro") + " 2>/dev/null";
      mounted = std::system(ro.c_str()) == 0;
      // The flag is now false, so the cleanup further down will pass this mount by; it must be
      // undone here.
      if (!mounted)
        unmount(dir.file("ro"));
    }
  } else {
    std::ofstream(dir.file("ro/old.json")) << "old";
    // The old file can still be read and keeps its own permissions; what is refused is creating
    // anything new in the directory.
    fs::permissions(dir.file("ro"), fs::perms::owner_read | fs::perms::owner_exec);
  }
  // Root without the right to mount, as in many containers, has no way to make a read-only
  // directory and skips this part.
  if (mounted || !is_root()) {
    out = dump_to(dir.file("ro/old.json"));
    EXPECT_TRUE(has_init_error(out, "could not open file for writing")) << out;
    EXPECT_EQ(read_file(dir.file("ro/old.json")), "old");
    // The directory must be writable again before TempDir is destroyed, or the old file in it
    // could not be removed.
    if (mounted)
      unmount(dir.file("ro"));
    else
      fs::permissions(dir.file("ro"), fs::perms::owner_all);
  }

  // A full disk: a small tmpfs when that can be mounted, else /dev/full.
  fs::create_directories(dir.file("small"));
  // Here opening succeeds and the 1 MB text then runs out of its 64 KB, which is why the error
  // expected is the one for writing and not the one for opening.
  if (mount_tmpfs(dir.file("small"), "64k")) {
    std::ofstream(dir.file("small/old.json")) << "old";
    out = dump_to(dir.file("small/old.json"));
    EXPECT_TRUE(has_init_error(out, "could not write file")) << out;
    EXPECT_EQ(read_file(dir.file("small/old.json")), "old");
    // Nothing half-written is left beside it.
    std::size_t files = 0;
    // Any leftover counts, whatever its name, so the single entry allowed is old.json.
    for (const auto &entry : fs::directory_iterator(dir.file("small")))
      (void)entry, ++files;
    EXPECT_EQ(files, 1u);
    unmount(dir.file("small"));
  }
  // This runs whether or not the tmpfs could be mounted. The device accepts being opened and fails
  // each write with "no space left"; removing the directory later deletes the link, not the
  // device.
  fs::create_symlink("/dev/full", dir.file("full.json"));
  out = dump_to(dir.file("full.json"));
  EXPECT_TRUE(has_init_error(out, "could not write file")) << out;
  // A pipe nobody reads from: refused at once instead of waiting forever.
  ASSERT_EQ(mkfifo(dir.file("pipe.json").c_str(), 0600), 0);
  out = dump_to(dir.file("pipe.json"));
  EXPECT_TRUE(has_init_error(out, "could not open file for writing")) << out;
  expect_unharmed(host);
}
