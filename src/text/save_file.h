// Saving a text as a file without ever leaving a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

// Writes the text to a new file beside the target and renames it over the
// target only once it is fully written and closed; a symlinked target keeps
// its link and has its real file replaced. Devices and other special files
// are written in place. "could not open file for writing" when the file
// cannot be created; "could not write file" when writing fails, the old
// file then left as it was.
void save_file(const std::string &path, std::string_view text);

} // namespace tovrik
