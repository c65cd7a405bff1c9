// Host strings, numbers, arrays and handles into JSON values and keys.
// Host text is never parsed and host numbers never become integers.
#include "convert/convert.h"

#include <cstring>

#include "json/errors.h"
#include "json/pointer.h"
#include "json/utf8.h"

namespace tovrik {
namespace {

// The array record types its data as numbers, but a string array holds STRINGDAT records there, so
// members are reached through this cast.
const STRINGDAT *text_members(const ARRAYDAT &array) {
  return reinterpret_cast<const STRINGDAT *>(array.data);
}

} // namespace

std::string_view host_text(const STRINGDAT &text) {
  // The view borrows the host's bytes and lasts only as long as that block; a null pointer must
  // not reach the string_view constructor, which would read through it.
  return text.data ? std::string_view(text.data) : std::string_view();
}

namespace {

[[noreturn]] void refuse_utf8(const char *what, std::size_t offset) {
  // The offset counts from 0 and the message from 1, so a bad first byte (offset 0) is reported as
  // byte 1.
  throw std::invalid_argument(std::string(what) +
                              " is not valid UTF-8 at byte " +
                              std::to_string(offset + 1));
}

} // namespace

std::string_view require_utf8(std::string_view text, const char *what) {
  utf8_check check = check_utf8(text.data(), text.size());
  if (check.error != utf8_error::none)
    refuse_utf8(what, check.offset);
  return text;
}

std::string_view require_utf8_pointer(std::string_view pointer) {
  std::size_t offset = jsonpointer::invalid_utf8_at(pointer);
  if (offset != std::string_view::npos)
    refuse_utf8("pointer", offset);
  return pointer;
}

json text_to_json(const STRINGDAT &text, arena &memory) {
  return json(require_utf8(host_text(text), "text"), memory);
}

json number_to_json(MYFLT number) { return json(static_cast<double>(number)); }

json text_array_to_json(const ARRAYDAT &texts, arena &memory) {
  const int32_t n = first_dimension(texts);
  json result = json::make_array(static_cast<std::size_t>(n), memory);
  // A member that is not UTF-8 throws out of the loop, so the caller never gets a partly filled
  // array.
  for (int32_t i = 0; i < n; ++i)
    result.push_back(text_to_json(text_members(texts)[i], memory));
  return result;
}

json number_array_to_json(const ARRAYDAT &numbers, arena &memory) {
  const int32_t n = first_dimension(numbers);
  json result = json::make_array(static_cast<std::size_t>(n), memory);
  for (int32_t i = 0; i < n; ++i)
    result.push_back(number_to_json(numbers.data[i]));
  return result;
}

json copy_document(Store &store, MYFLT handle, arena &memory) {
  // A handle that names no live document makes resolve throw before anything is copied.
  return json::copy_into(store.resolve(handle).document.root(), memory);
}

json documents_to_json(Store &store, const ARRAYDAT &handles, arena &memory) {
  // The array is built aside and returned only once every handle resolved,
  // so one bad handle yields nothing; copies are taken before the caller
  // changes anything.
  const int32_t n = first_dimension(handles);
  json copies = json::make_array(static_cast<std::size_t>(n), memory);
  // A handle listed twice gives two separate copies.
  for (int32_t i = 0; i < n; ++i)
    copies.push_back(copy_document(store, handles.data[i], memory));
  return copies;
}

void require_object(const json &document, std::string_view key) {
  if (!document.is_object())
    throw not_an_object(key);
}

int32_t pair_count(const ARRAYDAT &keys, const ARRAYDAT &values) {
  const int32_t n = first_dimension(keys);
  // Equal lengths let a caller walk both arrays with one index below n; 3 keys with 2 values throw
  // here.
  if (n != first_dimension(values))
    throw std::runtime_error("key and value arrays are not the same size");
  return n;
}


void require_utf8_members(const ARRAYDAT &texts, const char *what) {
  const int32_t n = first_dimension(texts);
  // Stops at the first bad member; the byte in the message counts within that member, and its
  // index is not given.
  for (int32_t i = 0; i < n; ++i)
    require_utf8(host_text(text_members(texts)[i]), what);
}

std::string_view checked_member_key(const ARRAYDAT &keys, int32_t i) {
  // Nothing is checked here: i must be at least 0 and below the array's first dimension.
  return host_text(text_members(keys)[i]);
}

json checked_text_member_to_json(const ARRAYDAT &texts, int32_t i, arena &memory) {
  // Unlike text_to_json this does not check the bytes again, so skipping require_utf8_members
  // would let text that is not UTF-8 into the document.
  return json(host_text(text_members(texts)[i]), memory);
}

} // namespace tovrik
