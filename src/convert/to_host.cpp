// JSON values into host strings, numbers and arrays. Everything stored into
// an output record is host memory: the host frees it with the variable.
#include "convert/convert.h"

#include <cmath>
#include <cstring>

#include "json/access.h"
#include "json/writer.h"
#include "store/after_locks.h"
#include "store/scratch_text.h"

namespace tovrik {
namespace {

std::string_view up_to_nul(std::string_view text) {
  auto nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// The text a value shows the host: a string's own bytes, else compact JSON.
std::string_view text_view(const json &value, std::string &buffer) {
  if (value.is_string())
    return value.string_view();
  write_compact(value, buffer);
  return buffer;
}

// What atof gives for the text of an element, without making the text:
// numbers their value (a non-finite one writes null, read as 0), strings
// their leading number, everything else (true, null, [..], {..}) 0.
MYFLT element_number(const json &value) {
  if (value.is_number()) {
    double d = value.number_value();
    return std::isfinite(d) ? d : 0.0;
  }
  double d = 0.0;
  read_double(value, d);
  return d;
}

int32_t member_count(std::size_t n) { return static_cast<int32_t>(n); }

// A new host block with room for the text and its NUL, holding the text,
// in place of `old` (released, if there is one).
char *replace_block(CSOUND *host, char *old, std::string_view text) {
  char *block = static_cast<char *>(host->Malloc(host, text.size() + 1));
  std::memcpy(block, text.data(), text.size());
  if (old)
    host->Free(host, old);
  return block;
}

} // namespace

void require_array(const json &value) {
  if (!value.is_array())
    throw conv_error("Cannot convert to vector");
}

MYFLT json_to_number(const json &value) { return as_double(value); }

namespace {

// True when the text can go into the output's block without the host: only
// a block this opcode stored itself has a known capacity; the host's own
// blocks and those of other opcodes are released, never written into.
// Another opcode may have replaced the block by one at the same address,
// so the size stored with it must be ours too.
bool fits_output(const STRINGDAT &out, std::size_t needed,
                 const TextOutputCache *cache) {
  return cache && out.data && out.data == cache->data &&
         out.size == cache->size && needed <= cache->capacity;
}

// A member's size is never more than its block holds (the host's rule
// too), so a text that fits is written into the block it has: a control
// period that writes the same texts again allocates nothing.
bool fits_member(const STRINGDAT &member, std::size_t needed) {
  return member.data && member.size > 0 &&
         needed <= static_cast<std::size_t>(member.size);
}

// Stores a text already cut at its first NUL into a member: into the
// block it has, or into a new block that holds the text already.
void store_member(STRINGDAT &member, std::string_view text, char *new_block = nullptr) {
  if (new_block)
    member.data = new_block;
  else
    std::memmove(member.data, text.data(), text.size());
  member.data[text.size()] = '\0';
  member.size = static_cast<text_size_t>(text.size() + 1);
}

// True when the array is ready for n members without the host.
bool array_ready(const ARRAYDAT &out, int32_t n) {
  return out.sizes && out.arrayMemberSize > 0 && out.data &&
         out.allocated >= static_cast<std::size_t>(n) *
                              static_cast<std::size_t>(out.arrayMemberSize);
}

// The work the host is called for once the routine holds no document
// lock, on what waited for it.
void later_text_output(CSOUND *host, AfterLocks &waiting, const AfterLocks::Task &task) {
  write_text_output(host, *static_cast<STRINGDAT *>(task.target),
                    waiting.text(task.first),
                    static_cast<TextOutputCache *>(task.extra));
}

void later_text_member(CSOUND *host, AfterLocks &waiting, const AfterLocks::Task &task) {
  write_text_member(host, *static_cast<STRINGDAT *>(task.target),
                    waiting.text(task.first));
}

void later_text_array(CSOUND *host, AfterLocks &waiting, const AfterLocks::Task &task) {
  auto &out = *static_cast<ARRAYDAT *>(task.target);
  auto *members = static_cast<STRINGDAT *>(
      prepare_output_array(host, out, member_count(task.count)));
  for (std::size_t i = 0; i < task.count; ++i)
    write_text_member(host, members[i], waiting.text(task.first + i));
}

void later_number_array(CSOUND *host, AfterLocks &waiting, const AfterLocks::Task &task) {
  auto &out = *static_cast<ARRAYDAT *>(task.target);
  auto *members = static_cast<MYFLT *>(
      prepare_output_array(host, out, member_count(task.count)));
  const MYFLT *numbers = waiting.numbers(task.first);
  for (std::size_t i = 0; i < task.count; ++i)
    members[i] = numbers[i];
}

// Texts of a string array output, one for each i below n: written at once
// when the array and each member's block can take them, else for the host
// once the routine holds no document lock.
template <class TextOf>
void write_text_array(CSOUND *host, ARRAYDAT &out, int32_t n, TextOf text_of) {
  const bool later = AfterLocks::needed();
  if (later && !array_ready(out, n)) {
    AfterLocks &waiting = AfterLocks::of_this_thread();
    const std::size_t first = waiting.texts_kept();
    for (int32_t i = 0; i < n; ++i)
      waiting.keep_text(up_to_nul(text_of(i)));
    waiting.add({later_text_array, &out, nullptr, first, static_cast<std::size_t>(n)});
    return;
  }
  auto *members = static_cast<STRINGDAT *>(prepare_output_array(host, out, n));
  for (int32_t i = 0; i < n; ++i) {
    std::string_view text = up_to_nul(text_of(i));
    if (fits_member(members[i], text.size() + 1)) {
      store_member(members[i], text);
    } else if (later) {
      AfterLocks &waiting = AfterLocks::of_this_thread();
      waiting.add({later_text_member, &members[i], nullptr, waiting.keep_text(text), 1});
    } else {
      store_member(members[i], text, replace_block(host, members[i].data, text));
    }
  }
}

} // namespace

void write_text_output(CSOUND *host, STRINGDAT &out, std::string_view text,
                       TextOutputCache *cache) {
  text = up_to_nul(text);
  const std::size_t needed = text.size() + 1;
  if (fits_output(out, needed, cache)) {
    std::memmove(out.data, text.data(), text.size());
  } else if (AfterLocks::needed()) {
    AfterLocks &waiting = AfterLocks::of_this_thread();
    waiting.add({later_text_output, &out, cache, waiting.keep_text(text), 1});
    return;
  } else {
    out.data = replace_block(host, out.data, text);
    if (cache) {
      cache->data = out.data;
      cache->capacity = needed;
    }
  }
  out.data[text.size()] = '\0';
  out.size = text_output_size(text.size());
  if (cache)
    cache->size = out.size;
}

void write_value_output(CSOUND *host, STRINGDAT &out, const json &value,
                        TextOutputCache *cache) {
  std::string &buffer = scratch_text();
  write_text_output(host, out, text_view(value, buffer), cache);
  trim_scratch_text();
}

void write_text_member(CSOUND *host, STRINGDAT &member, std::string_view text) {
  text = up_to_nul(text);
  if (fits_member(member, text.size() + 1))
    store_member(member, text);
  else
    store_member(member, text, replace_block(host, member.data, text));
}

void *prepare_output_array(CSOUND *host, ARRAYDAT &out, int32_t n) {
  // The sizes list and the member size are asked for once per array: the
  // host allocates a variable description on every createVariable call.
  if (!out.sizes)
    out.sizes = static_cast<int *>(host->Calloc(host, 2 * sizeof(int)));
  out.sizes[0] = n;
  out.dimensions = 1;
  if (out.arrayMemberSize <= 0) {
    CS_VARIABLE *description = describe_member(host, out);
    out.arrayMemberSize = description->memBlockSize;
  }
  const std::size_t bytes = static_cast<std::size_t>(n) *
                            static_cast<std::size_t>(out.arrayMemberSize);
  if (!out.data) {
    out.data = static_cast<MYFLT *>(host->Calloc(host, bytes));
    out.allocated = bytes;
  } else if (out.allocated < bytes) {
    out.data = static_cast<MYFLT *>(host->ReAlloc(host, out.data, bytes));
    std::memset(reinterpret_cast<char *>(out.data) + out.allocated, 0,
                bytes - out.allocated);
    out.allocated = bytes;
  }
  return out.data;
}

void empty_output_array(CSOUND *host, ARRAYDAT &out) {
  if (AfterLocks::needed() && !array_ready(out, 0))
    AfterLocks::of_this_thread().add({later_number_array, &out, nullptr, 0, 0});
  else
    prepare_output_array(host, out, 0);
}

void json_to_text_array(CSOUND *host, const json &value, ARRAYDAT &out) {
  require_array(value);
  const json *elements = value.array_begin();
  write_text_array(host, out, member_count(value.size()), [&](int32_t i) {
    return text_view(elements[i], scratch_text());
  });
  trim_scratch_text();
}

void json_to_number_array(CSOUND *host, const json &value, ARRAYDAT &out) {
  require_array(value);
  const int32_t n = member_count(value.size());
  const json *elements = value.array_begin();
  if (AfterLocks::needed() && !array_ready(out, n)) {
    AfterLocks &waiting = AfterLocks::of_this_thread();
    const std::size_t first = waiting.numbers_kept();
    for (int32_t i = 0; i < n; ++i)
      waiting.keep_number(element_number(elements[i]));
    waiting.add({later_number_array, &out, nullptr, first, static_cast<std::size_t>(n)});
    return;
  }
  auto *members = static_cast<MYFLT *>(prepare_output_array(host, out, n));
  for (int32_t i = 0; i < n; ++i)
    members[i] = element_number(elements[i]);
}

void json_keys_to_text_array(CSOUND *host, const json &value, ARRAYDAT &out) {
  if (!value.is_object())
    throw conv_error("Cannot convert to map");
  const json_member *members = value.object_begin();
  write_text_array(host, out, member_count(value.size()),
                   [&](int32_t i) { return members[i].key(); });
}

} // namespace tovrik
