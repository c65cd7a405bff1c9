/*
 * Joins file names to two base directories and serves corpus texts from a cache that lives as long
 * as the process.
 */
#include "harness/corpus.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace tovrik::bench {

std::string data_path(const std::string &name) {
  return std::string(TOVRIK_BENCH_DATA) + "/" + name;
}

std::string corpus_path(const std::string &name) {
  return std::string(TOVRIK_CORPUS_DIR) + "/" + name;
}

const std::string &corpus_text(const std::string &file) {
  static std::map<std::string, std::string> texts;
  auto found = texts.find(file);
  if (found != texts.end())
    return found->second;
  std::ifstream in(corpus_path(file + ".json"), std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + corpus_path(file + ".json"));
  std::ostringstream text;
  text << in.rdbuf();
  // Inserting into a std::map moves no existing entry, so references returned for earlier files
  // stay valid.
  return texts.emplace(file, text.str()).first->second;
}

} // namespace tovrik::bench
