#include "opcodes/input_file.h"

#include <filesystem>

#include "json/errors.h"
#include "json/files.h"

namespace tovrik {
namespace {

// Where the host's file opcodes look for a file named without a folder
// after the current one: the orchestra's folder (the host adds it to
// these), then SSDIR, then INCDIR.
constexpr const char *search_variables = "SSDIR;INCDIR";

bool is_absolute(const std::string &name) {
  return std::filesystem::path(name).is_absolute();
}

} // namespace

std::string find_input_file(CSOUND *host, const std::string &name) {
  if (name.empty() || file_exists(name))
    return name;
  if (is_absolute(name))
    return std::string();
  char *found = host->FindInputFile(host, name.c_str(), search_variables);
  if (!found)
    return std::string();
  std::string path = found;
  host->Free(host, found);
  return path;
}

std::string require_input_file(CSOUND *host, const std::string &name) {
  std::string path = find_input_file(host, name);
  if (path.empty() && !name.empty())
    refuse_missing_file(name);
  return path;
}

void refuse_missing_file(const std::string &name) {
  if (is_absolute(name))
    throw ser_error(reader_errc::no_stream_value, " (no file \"" + name + "\")");
  throw ser_error(reader_errc::no_stream_value,
                  " (no file \"" + name +
                      "\" in the current folder, the orchestra's folder, SSDIR or INCDIR)");
}

} // namespace tovrik
