// Host strings, numbers, arrays and handles into JSON values and keys.
// Host text is never parsed and host numbers never become integers.
#include "convert/convert.h"

#include <cstring>

#include "json/errors.h"
#include "json/pointer.h"
#include "json/utf8.h"
#include "store/document_locks.h"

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

namespace {

// Elements of one index of `dimension` and of all the dimensions after it.
std::size_t elements_below(const ARRAYDAT &array, int32_t dimension) {
  std::size_t count = 1;
  for (int32_t d = dimension; d < array.dimensions; ++d)
    count *= static_cast<std::size_t>(array.sizes[d]);
  return count;
}

// The elements of `dimension` and below, from element `first` on, as
// nested JSON arrays, row by row: a 2x3 array is [[a,b,c],[d,e,f]]. The
// nesting follows the number of dimensions, never the data.
template <class Element>
json nested(const ARRAYDAT &array, int32_t dimension, std::size_t first, arena &memory,
            Element &element) {
  const auto n = static_cast<std::size_t>(array.sizes[dimension]);
  json result = json::make_array(n, memory);
  if (dimension + 1 == array.dimensions) {
    for (std::size_t i = 0; i < n; ++i)
      result.push_back(element(first + i));
    return result;
  }
  const std::size_t stride = elements_below(array, dimension + 1);
  for (std::size_t i = 0; i < n; ++i)
    result.push_back(nested(array, dimension + 1, first + i * stride, memory, element));
  return result;
}

// A whole host array of any number of dimensions.
template <class Element>
json whole_array(const ARRAYDAT &array, arena &memory, Element element) {
  if (element_count(array) == 0)
    return json::make_array(0, memory);
  return nested(array, 0, 0, memory, element);
}

// Member i of the first dimension: one element, or for an array of
// several dimensions the nested arrays of its row.
template <class Element>
json row(const ARRAYDAT &array, int32_t i, arena &memory, Element element) {
  if (array.dimensions <= 1)
    return element(static_cast<std::size_t>(i));
  return nested(array, 1, static_cast<std::size_t>(i) * elements_below(array, 1), memory,
                element);
}

} // namespace

json text_array_to_json(const ARRAYDAT &texts, arena &memory) {
  return whole_array(texts, memory, [&](std::size_t k) {
    return text_to_json(text_members(texts)[k], memory);
  });
}

json number_array_to_json(const ARRAYDAT &numbers, arena &memory) {
  return whole_array(numbers, memory,
                     [&](std::size_t k) { return number_to_json(numbers.data[k]); });
}

json copy_document(const HandleLookup &handles, MYFLT handle, arena &memory) {
  return json::copy_into(handles.resolve(handle).document.root(), memory);
}

json documents_to_json(const HandleLookup &lookup, const ARRAYDAT &handles, arena &memory) {
  // The array is built aside and returned only once every handle resolved,
  // so one bad handle yields nothing; copies are taken before the caller
  // changes anything.
  return whole_array(handles, memory, [&](std::size_t k) {
    return copy_document(lookup, handles.data[k], memory);
  });
}

void require_object(const json &document, std::string_view key) {
  if (!document.is_object())
    throw not_an_object(key);
}

int32_t pair_count(const ARRAYDAT &keys, const ARRAYDAT &values) {
  if (keys.dimensions > 1)
    throw std::runtime_error("a key array has one dimension, this one has " +
                             std::to_string(keys.dimensions));
  const int32_t n = first_dimension(keys);
  if (n != first_dimension(values))
    throw std::runtime_error("key and value arrays are not the same size");
  return n;
}


void require_utf8_members(const ARRAYDAT &texts, const char *what) {
  const std::size_t n = element_count(texts);
  for (std::size_t i = 0; i < n; ++i)
    require_utf8(host_text(text_members(texts)[i]), what);
}

std::string_view checked_member_key(const ARRAYDAT &keys, int32_t i) {
  // Nothing is checked here: i must be at least 0 and below the array's first dimension.
  return host_text(text_members(keys)[i]);
}

json checked_text_member_to_json(const ARRAYDAT &texts, int32_t i, arena &memory) {
  return row(texts, i, memory, [&](std::size_t k) {
    return json(host_text(text_members(texts)[k]), memory);
  });
}

json number_member_to_json(const ARRAYDAT &numbers, int32_t i, arena &memory) {
  return row(numbers, i, memory,
             [&](std::size_t k) { return number_to_json(numbers.data[k]); });
}

} // namespace tovrik
