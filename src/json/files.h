// Whole files in and out: reading a text to parse, saving a text without
// ever leaving a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

// The whole content of the file; a file that cannot be read gives "". A
// device or pipe may never end (/dev/zero), so no more than 64 MB is read
// from one, and it is opened without waiting: a pipe with no writer reads
// as empty instead of stopping the host.
std::string read_file(const std::string &path);

// True when something (a file, a device, a folder) is there under the name.
bool file_exists(const std::string &path);

// Writes the text to a new file beside the target and renames it over the
// target only once it is fully written and closed; a symlinked target keeps
// its link and has its real file replaced. Devices and other special files
// are written in place. Throws std::runtime_error: "could not open file for
// writing" when the file cannot be created; "could not write file" when
// writing fails, the old file then left as it was.
void save_file(const std::string &path, std::string_view text);

// Appends the text to the end of the file, creating it when it is missing
// (a JSON Lines log). Never waits: a pipe with no reader is refused, and
// one that is full fails the write. Throws as save_file does.
void append_file(const std::string &path, std::string_view text);

} // namespace tovrik
