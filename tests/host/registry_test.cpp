// The opcode table as the host receives it: every row's name, types and
// rate in registration order, and the reference tables of README.md and
// docs/index.md listing exactly the names registered.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The host's plugin header, for the table entry point a module calls.
#include "host/host_version.h"

#include "support/host.h"

namespace {

struct Row {
  std::string name, out, in;
  bool control; // runs every control period as well as at init
  bool operator==(const Row &o) const {
    return name == o.name && out == o.out && in == o.in && control == o.control;
  }
};

std::ostream &operator<<(std::ostream &os, const Row &r) {
  return os << r.name << " \"" << r.out << "\" \"" << r.in << "\" "
            << (r.control ? "ik" : "i");
}

// The opcode table (src/module/opcode_table.cpp), row by row as the host
// receives it: the 76 rows of its first release, the second names of the
// control-rate pointer reads among them, then the rows added since. Where
// two rows share a name before the dot, the host picks the first whose
// types fit, so this order is part of the behaviour.
const std::vector<Row> expected_rows = {
    {"jsoninit", "i", "", false},
    {"jsonloads", "i", "S", false},
    {"jsondumps", "S", "ip", false},
    {"jsondestroy", "", "i", false},
    {"jsondumpsk", "S", "ip", true},
    {"jsonload", "i", "S", false},
    {"jsondump", "", "iSp", false},
    {"jsonmerge", "", "iio", false},
    {"jsontype", "i", "i", false},
    {"jsontype.S", "S", "i", false},
    {"jsonkeys", "S[]", "i", false},
    {"jsonkeysk", "S[]", "i", true},
    {"jsonget.S", "i", "iS", false},
    {"jsonget.i", "i", "ii", false},
    {"jsongetval.SS", "S", "iS", false},
    {"jsongetval.iS", "i", "iS", false},
    {"jsongetval.Si", "S", "ii", false},
    {"jsongetval.ii", "i", "ii", false},
    {"jsongetvalk.SS", "S", "iS", true},
    {"jsongetvalk.kS", "k", "iS", true},
    {"jsongetvalk.Sk", "S", "ik", true},
    {"jsongetvalk.kk", "k", "ik", true},
    {"jsonsize", "i", "i", false},
    {"jsonsizek", "k", "i", true},
    {"jsoninsert", "", "iSi", false},
    {"jsoninsert.a", "", "iSi[]", false},
    {"jsoninsertval.S", "", "iSS", false},
    {"jsoninsertvalk.S", "", "iSS", true},
    {"jsoninsertval.i", "", "iSi", false},
    {"jsoninsertvalk", "", "iSk", true},
    {"jsoninsertval.Sa", "", "iSS[]", false},
    {"jsoninsertvalk.Sa", "", "iSS[]", true},
    {"jsoninsertval.ia", "", "iSi[]", false},
    {"jsoninsertvalk.a", "", "iSk[]", true},
    {"jsoninsertval.SaSa", "", "iS[]S[]", false},
    {"jsoninsertvalk.SaSa", "", "iS[]S[]", true},
    {"jsoninsertval.Saia", "", "iS[]i[]", false},
    {"jsoninsertvalk.Saka", "", "iS[]k[]", true},
    {"jsonpath", "i", "iS", false},
    {"jsonpathrplval.S", "", "iSS", false},
    {"jsonpathrplvalk.S", "", "iSS", true},
    {"jsonpathrplval.i", "", "iSi", false},
    {"jsonpathrplvalk.i", "", "iSi", true},
    {"jsonptr", "i", "iS", false},
    {"jsonptrarr", "i[]", "iS", false},
    {"jsonptrval.Sa", "S[]", "iS", false},
    {"jsonptrval.Sak", "S[]", "iS", true},
    {"jsonptrval.S", "S", "iS", false},
    {"jsonptrval.Sk", "S", "iS", true},
    {"jsonptrval.i", "i", "iS", false},
    {"jsonptrval.k", "k", "iS", true},
    {"jsonptrval.ia", "i[]", "iS", false},
    {"jsonptrval.ka", "k[]", "iS", true},
    {"jsonptrhas", "i", "iS", false},
    {"jsonptrhask", "k", "iS", true},
    {"jsonptraddval.S", "", "iSS", false},
    {"jsonptraddvalk.S", "", "iSS", true},
    {"jsonptraddval.i", "", "iSi", false},
    {"jsonptraddvalk.i", "", "iSk", true},
    {"jsonptradd", "", "iSi", false},
    {"jsonptrrm", "", "iS", false},
    {"jsonptrrmk", "", "iS", true},
    {"jsonptrrplval.S", "", "iSS", false},
    {"jsonptrrplvalk.S", "", "iSS", true},
    {"jsonptrrplval.i", "", "iSi", false},
    {"jsonptrrplvalk.i", "", "iSk", true},
    {"jsonptrrpl", "", "iSi", false},
    {"jsonarrval.S", "S[]", "i", false},
    {"jsonarrvalk.S", "S[]", "i", true},
    {"jsonarrval.i", "i[]", "i", false},
    {"jsonarrval.k", "k[]", "i", true},
    {"jsonarr", "i[]", "i", false},
    {"jsonptrvalk.S", "S", "iS", true},
    {"jsonptrvalk.Sa", "S[]", "iS", true},
    {"jsonptrvalk.k", "k", "iS", true},
    {"jsonptrvalk.ka", "k[]", "iS", true},

    {"jsonloadsk", "kS", "iS", true},
    {"jsontypek", "k", "i", true},
    {"jsonpathk", "k", "iSi", true},
    {"jsonptrfollowk.k", "kk", "iSO", true},
    {"jsonptrfollowk.S", "Sk", "iS", true},
    {"jsonptrfollowk.SS", "Sk", "iSS", true},
    {"jsonptrfollowk.ka", "k[]k", "iS", true},
    {"jsonptrfollowk.Sa", "S[]k", "iS", true},

    {"jsonptrfollow.i", "ii", "iSo", false},
    {"jsonptrfollow.S", "Si", "iS", false},
    {"jsonptrfollow.SS", "Si", "iSS", false},
    {"jsonptrfollow.ia", "i[]i", "iS", false},
    {"jsonptrfollow.Sa", "S[]i", "iS", false},
    {"jsoninsertjson", "", "iSS", false},
    {"jsoninsertjsonk", "", "iSS", true},
    {"jsonptrrpljson", "", "iSS", false},
    {"jsonptrrpljsonk", "", "iSS", true},
    {"jsonloadlines", "i", "S", false},
    {"jsonloadk", "kS", "iSk", true},
    {"jsondumpk", "kS", "iSkp", true},
    {"jsondumpline", "i", "iSo", false},
    {"jsondumplinek", "k", "iSko", true},
};

std::vector<Row> recorded;

// A control row: thread 3 (init and control) on Csound 6, which names the
// rate; a performance routine on Csound 7, which has no such argument.
#if TOVRIK_CSOUND_7
int record_row(CSOUND *, const char *name, int32_t, int32_t, const char *out,
               const char *in, SUBR, SUBR perf, SUBR) {
  recorded.push_back({name, out, in, perf != nullptr});
  return 0;
}
#else
int record_row(CSOUND *, const char *name, int, int, int thread,
               const char *out, const char *in, int (*)(CSOUND *, void *),
               int (*)(CSOUND *, void *), int (*)(CSOUND *, void *)) {
  recorded.push_back({name, out, in, thread == 3});
  return 0;
}
#endif

// Runs the plugin's initialisation once more, in a host whose table
// records the rows instead of adding them.
std::vector<Row> registered_rows() {
  recorded.clear();
  void *module = dlopen(tovrik::test::plugin_path().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module)
    return {};
  auto module_init = reinterpret_cast<int (*)(CSOUND *)>(
      dlsym(module, "csoundModuleInit"));
  tovrik::test::Host test_host;
  CSOUND *host = test_host.csound();
  auto append = host->AppendOpcode;
  host->AppendOpcode = record_row;
  if (module_init)
    module_init(host);
  host->AppendOpcode = append;
  dlclose(module);
  return recorded;
}

TEST(Registry, RowsInOrderWithTheirTypesAndRates) {
  const std::vector<Row> rows = registered_rows();
  ASSERT_EQ(rows.size(), expected_rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i], expected_rows[i]) << "row " << i;
}

// The opcode names of every table whose header starts "| opcode |": the
// text between the first cell's backticks, whatever it links to; with
// each name's rate column ("init" or "k").
std::map<std::string, std::string> documented_opcodes(const std::string &file) {
  std::ifstream in(file);
  std::map<std::string, std::string> names;
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.rfind("| opcode |", 0) == 0) {
      in_table = true;
      continue;
    }
    if (line.empty() || line[0] != '|') {
      in_table = false;
      continue;
    }
    if (!in_table)
      continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');)
      cells.push_back(cell);
    auto open = cells.empty() ? std::string::npos : cells[0].find('`');
    if (open == std::string::npos || cells.size() < 3)
      continue;
    auto close = cells[0].find('`', open + 1);
    std::string rate = cells[2];
    rate.erase(0, rate.find_first_not_of(' '));
    rate.erase(rate.find_last_not_of(' ') + 1);
    names[cells[0].substr(open + 1, close - open - 1)] = rate;
  }
  return names;
}

// A row is documented under its full name, or under the name before the
// dot when that name is not registered itself (one row may stand for the
// forms of an opcode, as jsonptrvalk does). Returns what disagrees.
std::vector<std::string> disagreements(
    const std::map<std::string, std::string> &documented) {
  std::map<std::string, std::string> registered;
  for (const Row &r : expected_rows)
    registered[r.name] = r.control ? "k" : "init";
  std::vector<std::string> found;
  std::set<std::string> used;
  for (const auto &[name, rate] : registered) {
    std::string entry = name;
    const std::string base = name.substr(0, name.find('.'));
    if (!documented.count(name) && !registered.count(base))
      entry = base;
    auto doc = documented.find(entry);
    if (doc == documented.end())
      found.push_back("not documented: " + name);
    else if (doc->second != rate)
      found.push_back("rate of " + name + ": " + doc->second + ", not " + rate);
    used.insert(entry);
  }
  for (const auto &entry : documented)
    if (!used.count(entry.first))
      found.push_back("not registered: " + entry.first);
  return found;
}

TEST(Registry, ReferenceTablesListWhatIsRegistered) {
  for (const char *file : {"/README.md", "/docs/index.md"}) {
    const auto documented =
        documented_opcodes(std::string(TOVRIK_SOURCE_DIR) + file);
    ASSERT_FALSE(documented.empty()) << file;
    EXPECT_EQ(disagreements(documented), std::vector<std::string>()) << file;
  }
}

TEST(Registry, TableCheckSeesAMissingAndAnExtraName) {
  std::map<std::string, std::string> documented;
  for (const Row &r : expected_rows)
    documented[r.name] = r.control ? "k" : "init";
  documented.erase("jsonsizek");
  documented["jsonsizes"] = "init";
  documented["jsonkeysk"] = "init";
  EXPECT_EQ(disagreements(documented),
            (std::vector<std::string>{"rate of jsonkeysk: init, not k",
                                      "not documented: jsonsizek",
                                      "not registered: jsonsizes"}));
}

} // namespace
