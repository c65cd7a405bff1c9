// JSON Pointer (RFC 6901): reading, testing, adding, removing and replacing
// the value a pointer text names.
//
// Pointer texts: "" and "#" name the whole document; "#..." is the URI
// fragment form (percent escapes decoded first); otherwise the text starts
// with "/" and each "/" starts a reference token, in which "~0" is "~" and
// "~1" is "/". A "/" that ends the text after a token starts no token, and a
// "~" at the very end of the text is dropped, so "/" and "/~" both name the
// member with the empty key, "/a/" names what "/a" names and "/a/~" names
// the member with the empty key inside "/a".
//
// The whole text is checked before the document is looked at, and a write
// that fails leaves the document exactly as it was. Failures raise
// jsonpointer_error with the messages of `message`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/errors.h"
#include "json/value.h"

namespace tovrik::jsonpointer {

// The pointer's failures (json/errors.h) and their texts.
using errc = jsonpointer_errc;
inline const char *message(errc code) noexcept { return tovrik::message(code); }

// The value the pointer names, inside the document.
const json &get(const json &document, std::string_view pointer);
json &get(json &document, std::string_view pointer);

// The same without exceptions: nullptr, with the reason in `code`.
const json *find(const json &document, std::string_view pointer,
                 errc &code);

// Where the bytes a pointer text stands for (the fragment form's escapes
// decoded) stop being UTF-8: the offset in the text of the first offending
// byte, or of the escape that gives it; npos when they are UTF-8 or when an
// escape is malformed (the operations report that).
std::size_t invalid_utf8_at(std::string_view pointer);

// True when the pointer is well formed and names a value.
bool contains(const json &document, std::string_view pointer);

// With create_if_missing, an object lacking the member that a token before
// the last names gets it, holding an empty object, and resolution goes on.
//
// add: into an array at an index up to its size ("-" appends), or sets an
// object member (an existing one is overwritten).
void add(json &document, std::string_view pointer, json value,
         bool create_if_missing = false);
// remove: an existing array element or object member.
void remove(json &document, std::string_view pointer);
// replace: an existing array element, or an object member (a missing one
// is inserted only with create_if_missing).
void replace(json &document, std::string_view pointer, json value,
             bool create_if_missing = false);

// A pointer text read once and kept, for a reader that names the same
// value period after period: while the text stays the same, a lookup walks
// the steps read from it without reading the text again, and each member
// step first tries the place its key was found last time, so a document
// that did not change is walked without a key search. Answers, errors
// included, are those of find(). Used by one thread at a time.
class kept_pointer {
public:
  // Reads `text` unless it is the text kept already.
  void use(std::string_view text);
  // The value the kept pointer names in `document`, or nullptr with the
  // reason in `code`.
  const json *find(const json &document, errc &code);

private:
  struct step {
    uint32_t offset, size; // of the token in keys_
    uint64_t prefix;       // of the token as a key (key_prefix)
    std::size_t index;     // the token as an array index, when index_code is ok
    errc index_code;       // why it is none
    uint32_t found_at;     // the member place where the key was found last
  };
  bool held_ = false;
  std::string text_;
  errc syntax_ = errc::ok;
  std::string keys_; // the tokens, unescaped, one after another
  std::vector<step> steps_;
};

} // namespace tovrik::jsonpointer
