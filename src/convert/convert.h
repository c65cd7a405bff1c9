// Conversions between JSON values and host values, in both directions.
// The only code that knows both the engine and the host's records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"
#include "host/host_number.h"
#include "host/host_version.h"
#include "json/value.h"

namespace tovrik {

struct HandleLookup;

// ---- JSON to host values ----
//
// A routine that holds a document lock never calls the host: an output
// these need a new host block for is written once it holds none (see
// store/after_locks.h); one that fits its block is written at once.

// Integers and doubles; strings as strtod reads them in the "C" locale.
// "Not a double", "Convert string to double failed".
MYFLT json_to_number(const json &value);

// Reusable text block of a control-rate string output: lets an output that
// is refilled every period keep its host block instead of taking a new one.
// Lives in the opcode's zero-filled block.
struct TextOutputCache {
  char *data;           // the block last stored, or null
  std::size_t capacity; // its size in bytes
  text_size_t size;     // the size last stored with it
};

// Stores the text (up to its first NUL) into a string output; size is the
// length without the terminator (with it on Csound 7: text_output_size).
// The previous block is released or reused.
void write_text_output(CSOUND *host, STRINGDAT &out, std::string_view text,
                       TextOutputCache *cache = nullptr);
// write_text_output of the value's text: a string's own bytes (not copied),
// anything else its compact text.
void write_value_output(CSOUND *host, STRINGDAT &out, const json &value,
                        TextOutputCache *cache = nullptr);
// Stores the text into one member of a string array; size is length + 1.
void write_text_member(CSOUND *host, STRINGDAT &member, std::string_view text);
// Readies a one-dimensional output array for n members; keeps and only grows
// its member block. Returns the member block. Calls the host: not for a
// routine that holds a document lock.
void *prepare_output_array(CSOUND *host, ARRAYDAT &out, int32_t n);
// Sizes an output array to no members.
void empty_output_array(CSOUND *host, ARRAYDAT &out);
// "Cannot convert to vector" unless the value is an array.
void require_array(const json &value);
// "Cannot convert to vector" unless the value is an array; the output is
// then untouched.
void json_to_text_array(CSOUND *host, const json &value, ARRAYDAT &out);
void json_to_number_array(CSOUND *host, const json &value, ARRAYDAT &out);
// The member keys in key order; "Cannot convert to map" unless the value is
// an object, the output then untouched.
void json_keys_to_text_array(CSOUND *host, const json &value, ARRAYDAT &out);

// ---- host values to JSON ----

// Text that is to go into a document (a value, a key, a pointer that may
// create members) must be UTF-8, so every saved document can be read back:
// "<what> is not valid UTF-8 at byte N", N counted from 1. Gives the text.
std::string_view require_utf8(std::string_view text, const char *what);
std::string_view require_utf8_pointer(std::string_view pointer);

// A JSON string of the text up to its first NUL; never parsed; refused
// unless it is UTF-8. Made in `memory`, the document it is going into, as
// are the values below: one made elsewhere would be copied again there.
json text_to_json(const STRINGDAT &text, arena &memory);
// A JSON double, also for integral values.
json number_to_json(MYFLT number);
// One JSON string / double per element; an array of several dimensions
// (k[][]) becomes nested arrays, row by row, so no element is lost.
json text_array_to_json(const ARRAYDAT &texts, arena &memory);
json number_array_to_json(const ARRAYDAT &numbers, arena &memory);
// A deep copy of the document a handle names.
json copy_document(const HandleLookup &handles, MYFLT handle, arena &memory);
// A JSON array of deep copies, made only once every handle resolved.
json documents_to_json(const HandleLookup &lookup, const ARRAYDAT &handles,
                       arena &memory);
// A host string's text, up to its first NUL (empty for a record without
// text).
std::string_view host_text(const STRINGDAT &text);
// An object member key: the text up to its first NUL. A key that is to be
// set is refused unless it is UTF-8.
inline std::string_view member_key(const STRINGDAT &key) { return host_text(key); }
inline std::string_view new_member_key(const STRINGDAT &key) {
  return require_utf8(host_text(key), "key");
}
// Throws not_an_object naming the key unless the document is an object.
void require_object(const json &document, std::string_view key);
// "key and value arrays are not the same size" unless both arrays have the
// same first-dimension length; returns that length. Keys come from one
// dimension: a key array of more is refused. A value array of several
// dimensions gives each key its row, as nested arrays.
int32_t pair_count(const ARRAYDAT &keys, const ARRAYDAT &values);
// Refuses the array unless every member is UTF-8 (see require_utf8).
void require_utf8_members(const ARRAYDAT &texts, const char *what);
// Member i of a string array already passed through require_utf8_members,
// as a key to be set and as a JSON string made in the given memory.
std::string_view checked_member_key(const ARRAYDAT &keys, int32_t i);
json checked_text_member_to_json(const ARRAYDAT &texts, int32_t i, arena &memory);
// Member i of a number array (its row, for several dimensions).
json number_member_to_json(const ARRAYDAT &numbers, int32_t i, arena &memory);

// An array argument of an opcode.
inline ARRAYDAT &array_arg(MYFLT *argument) {
  return *reinterpret_cast<ARRAYDAT *>(argument);
}

} // namespace tovrik
