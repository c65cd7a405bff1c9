// The package manifest (risset.json) against what the plugin registers, the
// project's version and the manual: one page per opcode name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <csound/csound.h>

#include "host/host_version.h"
#include "json/reader.h"
#include "support/host.h"

using tovrik::json;
using tovrik::test::Host;

namespace {

const std::string source_dir = TOVRIK_SOURCE_DIR;

json manifest() { return tovrik::parse_file(source_dir + "/risset.json", tovrik::arena::heap()); }

std::string text_member(const json &object, const char *key) {
  const json *member = object.find(key);
  return member && member->is_string() ? std::string(member->string_view())
                                       : std::string();
}

#if TOVRIK_CSOUND_7
// Csound 7 still exports these, but its headers no longer declare them.
extern "C" int32_t csoundNewOpcodeList(CSOUND *, opcodeListEntry **);
extern "C" void csoundDisposeOpcodeList(CSOUND *, opcodeListEntry *);
#endif

// The opcode names the plugin registers, each without its ".suffix". All
// of them begin with "json", and Csound itself has no such opcode.
std::set<std::string> registered_names() {
  Host host;
  opcodeListEntry *list = nullptr;
  int count = csoundNewOpcodeList(host.csound(), &list);
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = list[i].opname;
    if (name.rfind("json", 0) == 0)
      names.insert(name.substr(0, name.find('.')));
  }
  csoundDisposeOpcodeList(host.csound(), list);
  return names;
}

// The members of `a` that `b` lacks, for a readable failure.
std::string missing_from(const std::set<std::string> &a,
                         const std::set<std::string> &b) {
  std::string names;
  for (const std::string &name : a)
    if (!b.count(name))
      names += " " + name;
  return names;
}

} // namespace

TEST(Manifest, OpcodesAreExactlyTheRegisteredNames) {
  json m = manifest();
  const json *opcodes = m.find("opcodes");
  ASSERT_TRUE(opcodes && opcodes->is_array());
  std::set<std::string> listed;
  for (const json *e = opcodes->array_begin(); e != opcodes->array_end(); ++e) {
    ASSERT_TRUE(e->is_string());
    EXPECT_TRUE(listed.insert(std::string(e->string_view())).second)
        << "listed twice: " << e->string_view();
  }
  std::set<std::string> registered = registered_names();
  EXPECT_FALSE(registered.empty());
  EXPECT_EQ(missing_from(registered, listed), "") << "registered, not listed";
  EXPECT_EQ(missing_from(listed, registered), "") << "listed, not registered";
}

TEST(Manifest, VersionAndArchivesFollowTheProject) {
  json m = manifest();
  const std::string version = TOVRIK_VERSION;
  EXPECT_EQ(text_member(m, "version"), version);
  EXPECT_EQ(text_member(m, "name"), "tovrik");
  EXPECT_EQ(text_member(m, "libname"), "tovrik");
  EXPECT_EQ(text_member(m, "license"), "LGPL-2.1-or-later");
  EXPECT_EQ(text_member(m, "doc"), "docs");

  // Each release archive's folder carries this version (risset puts
  // {version} into the urls, not into the paths inside the archives).
  const json *binaries = m.find("binaries");
  ASSERT_TRUE(binaries && binaries->is_array());
  for (const json *b = binaries->array_begin(); b != binaries->array_end(); ++b) {
    const std::string path = text_member(*b, "extractpath");
    EXPECT_EQ(path.rfind("tovrik-" + version + "-csound", 0), 0u) << path;
  }
}

// One page per opcode name (docs/<name>.md, titled with the name), and no
// page of an opcode name the plugin does not have.
TEST(Manifest, ManualHasOnePagePerOpcodeName) {
  std::set<std::string> registered = registered_names();
  std::set<std::string> pages;
  for (const auto &entry :
       std::filesystem::directory_iterator(source_dir + "/docs")) {
    std::string file = entry.path().filename().string();
    if (file.rfind("json", 0) == 0 && entry.path().extension() == ".md")
      pages.insert(entry.path().stem().string());
  }
  EXPECT_EQ(missing_from(registered, pages), "") << "opcode names without a page";
  EXPECT_EQ(missing_from(pages, registered), "") << "pages of no opcode name";
  for (const std::string &name : pages) {
    std::ifstream page(source_dir + "/docs/" + name + ".md");
    std::string title;
    std::getline(page, title);
    EXPECT_EQ(title, "# " + name) << "docs/" << name << ".md";
  }
}
