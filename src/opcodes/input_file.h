// Finding a file an orchestra names for reading, as the host's own file
// opcodes find theirs, and the message given when there is none.
#pragma once

#include <string>

#include "host/host.h"

namespace tovrik {

// The file a name stands for: the name itself when the file is there (an
// absolute name, or one found from the current folder), else what the
// host's search finds (the orchestra's folder, then SSDIR, then INCDIR);
// "" when neither has it.
std::string find_input_file(CSOUND *host, const std::string &name);

// find_input_file, refusing a name that finds nothing (an empty name is
// given back as it is, for the reader to refuse as empty input).
std::string require_input_file(CSOUND *host, const std::string &name);

// Throws the reader's "no such file" error naming what was looked for.
[[noreturn]] void refuse_missing_file(const std::string &name);

} // namespace tovrik
