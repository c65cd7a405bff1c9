// Values to JSON text, compact (no whitespace) or pretty (indent 4, line
// limit 120). Both append to `out`. The pretty writer refuses a value
// nested deeper than 4096 levels with ser_error "Data item nesting exceeds
// limit in options", part of its text already appended.
#pragma once

#include <string>

#include "json/value.h"

namespace tovrik {

void write_compact(const json &value, std::string &out);
void write_pretty(const json &value, std::string &out);

inline std::string to_compact(const json &value) {
  std::string out;
  write_compact(value, out);
  return out;
}
inline std::string to_pretty(const json &value) {
  std::string out;
  write_pretty(value, out);
  return out;
}

} // namespace tovrik
