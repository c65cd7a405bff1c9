#include "json/access.h"

#include <cstring>

#include "json/c_number.h"
#include "json/float_modes.h"

namespace tovrik {

double as_double(const json &value) {
  double d;
  if (read_double(value, d))
    return d;
  if (!value.is_string())
    throw json_runtime_error<std::invalid_argument>("Not a double");
  throw json_runtime_error<std::invalid_argument>(
      "Convert string to double failed");
}

bool read_double(const json &value, double &out) noexcept {
  if (value.is_number()) {
    out = value.number_value();
    return true;
  }
  if (!value.is_string())
    return false;
  // Read as C text: reading stops at a NUL byte like at any other byte
  // that cannot continue the number.
  // A long string's block ends in a NUL already; a short one is copied to
  // the stack, so no read takes heap memory.
  std::string_view bytes = value.string_view();
  char local[json::max_inline_string + 1];
  const char *text = bytes.data();
  if (value.kind() == json_kind::short_string) {
    std::memcpy(local, bytes.data(), bytes.size());
    local[bytes.size()] = '\0';
    text = local;
  }
  char *end = nullptr;
  // Subnormals read as themselves even where the host flushes them, so the
  // callers that only move numbers need not switch the mode themselves.
  exact_floats exact;
  double d = strtod_c(text, &end);
  if (end == text)
    return false;
  out = d;
  return true;
}

const json &at_key(const json &value, std::string_view key) {
  return at_key(const_cast<json &>(value), key);
}

json &at_key(json &value, std::string_view key) {
  if (!value.is_object())
    throw not_an_object(key);
  json *found = value.find(key);
  if (!found)
    throw key_not_found(key);
  return *found;
}

const json &at_index(const json &value, std::size_t index) {
  return at_index(const_cast<json &>(value), index);
}

json &at_index(json &value, std::size_t index) {
  if (value.is_array()) {
    if (index >= value.size())
      throw json_runtime_error<std::out_of_range>(invalid_subscript);
    return value[index];
  }
  if (value.is_object()) {
    if (index >= value.size())
      throw json_runtime_error<std::out_of_range>(invalid_subscript);
    return value.object_begin()[index].value;
  }
  throw json_runtime_error<std::domain_error>(
      "Index on non-array value not supported");
}

namespace {

// The target is judged first, with the message of the operation asked for;
// then a source that is not an object cannot be read as one.
void merge_members(json &target, const json &source, bool update,
                   const char *target_message) {
  if (!target.is_object())
    throw json_runtime_error<std::domain_error>(target_message);
  if (!source.is_object())
    throw json_runtime_error<std::domain_error>("Bad object cast");
  if (&target == &source)
    return; // every key is present with its own value already
  for (const json_member *m = source.object_begin(); m != source.object_end();
       ++m) {
    // Copied straight into the target's memory.
    if (update || !target.find(m->key()))
      target.insert_or_assign(m->key(), json::copy_into(m->value, *target.memory()));
  }
}

} // namespace

void merge(json &target, const json &source) {
  merge_members(target, source, false,
                "Attempting to merge a value that is not an object");
}

void merge_or_update(json &target, const json &source) {
  merge_members(target, source, true,
                "Attempting to merge or update a value that is not an object");
}

} // namespace tovrik
