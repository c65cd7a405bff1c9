// What the fuzz targets share: splitting an input into NUL-separated
// fields, and the checks that abort the run when an invariant breaks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/utf8.h"
#include "json/value.h"
#include "json/writer.h"

namespace tovrik::fuzz {

// The next field of `rest`, up to a NUL or the end; `rest` moves past it.
inline std::string_view next_field(std::string_view &rest) {
  std::size_t end = rest.find('\0');
  std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

// Parses a field as a document, or gives `fallback` when it is not JSON.
inline json document_or(std::string_view text, json fallback) {
  try {
    return parse(text, arena::heap());
  } catch (const ser_error &) {
    return fallback;
  }
}

// A field as a value: its JSON when it is JSON, else the field as a string.
// Host text is put into documents unchecked, but bytes that are not UTF-8
// make a text that does not read back, so those give null instead.
inline json value_of(std::string_view text) {
  json value = document_or(text, json());
  if (value.is_null() && text != "null" &&
      check_utf8(text.data(), text.size()).error == utf8_error::none)
    value = json(text);
  return value;
}

[[noreturn]] inline void broken(const char *what, const json &a,
                                const json &b) {
  std::fprintf(stderr, "invariant broken: %s\n  %s\n  %s\n", what,
               to_compact(a).substr(0, 2000).c_str(),
               to_compact(b).substr(0, 2000).c_str());
  std::abort();
}

inline void expect_equal(const char *what, const json &a, const json &b) {
  if (!(a == b))
    broken(what, a, b);
}

// Infinite doubles (from literals like 1e400) are written as null, so the
// value a text reads back to has null in their place.
inline json written_form(json value) {
  std::vector<json *> work{&value};
  while (!work.empty()) {
    json *v = work.back();
    work.pop_back();
    if (v->is_double() && !std::isfinite(v->double_value()))
      *v = json();
    else if (v->is_array())
      for (json *e = v->array_begin(); e != v->array_end(); ++e)
        work.push_back(e);
    else if (v->is_object())
      for (json_member *m = v->object_begin(); m != v->object_end(); ++m)
        work.push_back(&m->value);
  }
  return value;
}

// How many containers deep the value goes.
inline std::size_t nesting(const json &value) {
  std::size_t deepest = 0;
  std::vector<std::pair<const json *, std::size_t>> work{{&value, 0}};
  while (!work.empty()) {
    auto [v, depth] = work.back();
    work.pop_back();
    if (!v->is_array() && !v->is_object())
      continue;
    deepest = std::max(deepest, depth + 1);
    if (v->is_array())
      for (const json *e = v->array_begin(); e != v->array_end(); ++e)
        work.emplace_back(e, depth + 1);
    else
      for (const json_member *m = v->object_begin(); m != v->object_end(); ++m)
        work.emplace_back(&m->value, depth + 1);
  }
  return deepest;
}

// A value is still whole after a change: its text reads back to it.
// Keys and strings taken from host text (a pointer's tokens) are not
// checked for UTF-8 and are written as they are; such a text is not JSON
// and is only required to be written.
// Writes can also nest a document deeper than the reader reads.
inline void expect_whole(const char *what, const json &value) {
  std::string text = to_compact(value);
  if (check_utf8(text.data(), text.size()).error == utf8_error::none &&
      nesting(value) <= 1024)
    expect_equal(what, parse(text, arena::heap()), written_form(json::copy_into(value, arena::heap())));
}

} // namespace tovrik::fuzz
