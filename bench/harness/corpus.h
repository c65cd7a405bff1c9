// The benchmark data in bench/data: the three corpus files and the small
// documents the control-period orchestras load.
#pragma once

#include <string>

namespace tovrik::bench {

inline constexpr const char *corpus_files[] = {"twitter", "citm_catalog",
                                               "canada"};

// The full path of a file under bench/data, e.g. data_path("twitter.json").
// A file of the benchmarks' own data, and one of the shared corpus (the
// copy the tests read).
std::string data_path(const std::string &name);
std::string corpus_path(const std::string &name);
// The text of a corpus file, read once and kept.
const std::string &corpus_text(const std::string &file);

} // namespace tovrik::bench
