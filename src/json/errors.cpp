/*
 * Turns failure codes into the fixed texts that the exception classes carry, and adds a position
 * where there is one. The overload of message() is chosen by the enum's type, so equal enumerator
 * names, such as expected_slash in two of the enums, can have different texts. The exception
 * constructors call message() first and, for a failure with a place, pass the result to
 * positioned(). The tables share no state and return string literals, so the pointers stay valid
 * for the whole run and are never freed.
 */
#include "json/errors.h"

#include <cstdio>

namespace tovrik {

// The switch has no default label, which lets a compiler that checks enum switches point out an
// enumerator added without a text.
const char *message(reader_errc code) noexcept {
  switch (code) {
  // Empty rather than null, because the exception constructors build a std::string or a
  // string_view from the result.
  case reader_errc::none: return "";
  case reader_errc::unexpected_eof: return "Unexpected end of file";
  case reader_errc::syntax_error: return "JSON syntax_error";
  case reader_errc::extra_character:
    return "Unexpected non-whitespace character after JSON text";
  case reader_errc::nesting: return "Data item nesting exceeds limit in options";
  case reader_errc::single_quote:
    return "JSON strings cannot be quoted with single quotes";
  case reader_errc::illegal_character: return "Illegal character in string";
  case reader_errc::extra_comma: return "Extra comma";
  case reader_errc::expected_key: return "Expected object member key";
  case reader_errc::expected_value: return "Expected value";
  case reader_errc::invalid_value: return "Invalid value";
  case reader_errc::expected_colon: return "Expected name separator ':'";
  case reader_errc::illegal_control: return "Illegal control character in string";
  case reader_errc::illegal_escape: return "Illegal escaped character in string";
  case reader_errc::expected_pair:
    return "Invalid codepoint, expected another \\u token to begin the second half "
           "of a codepoint surrogate pair.";
  case reader_errc::expected_hex:
    return "Invalid codepoint, expected four hexadecimal digits.";
  case reader_errc::leading_zero: return "A number cannot have a leading zero";
  case reader_errc::invalid_number: return "Invalid number";
  case reader_errc::expected_brace: return "Expected comma or right brace '}'";
  case reader_errc::expected_bracket: return "Expected comma or right bracket ']'";
  case reader_errc::unexpected_rbrace: return "Unexpected right brace '}'";
  case reader_errc::unexpected_rbracket: return "Unexpected right bracket ']'";
  case reader_errc::illegal_unicode: return "Illegal unicode character";
  case reader_errc::over_long: return "Over long UTF-8 sequence";
  case reader_errc::expected_continuation: return "Expected continuation byte";
  case reader_errc::illegal_codepoint:
    return "Illegal codepoint (>= 0xd800 && <= 0xdfff)";
  case reader_errc::no_string_value: return "Failed to parse json string: Source error";
  case reader_errc::no_stream_value: return "Failed to parse json stream: Source error";
  }
  // Reached for a value that matches no enumerator, such as static_cast<reader_errc>(200).
  return "Unknown JSON error";
}

const char *message(jsonpath_errc code) noexcept {
  switch (code) {
  case jsonpath_errc::none: return "";
  // The jsonpath_error constructor that takes a reader_errc sets this code but builds its text
  // from the reader's table, so what() then names the literal's own failure.
  case jsonpath_errc::json_literal: return "JSON syntax_error";
  case jsonpath_errc::syntax_error: return "Syntax error";
  case jsonpath_errc::unexpected_eof:
    return "Unexpected EOF while parsing jsonpath expression";
  case jsonpath_errc::expected_root_or_function:
    return "Expected '$' or function expression";
  case jsonpath_errc::nesting: return "Expression nesting exceeds limit";
  case jsonpath_errc::illegal_escape: return "Illegal escaped character";
  case jsonpath_errc::invalid_codepoint: return "Invalid codepoint";
  case jsonpath_errc::expected_separator: return "Expected dot or left bracket separator";
  case jsonpath_errc::expected_rbracket: return "Expected ]";
  case jsonpath_errc::expected_rparen: return "Expected )";
  case jsonpath_errc::invalid_number: return "Invalid number";
  case jsonpath_errc::expected_name:
    return "Expected unquoted string, or single or double quoted string, or index or '*'";
  case jsonpath_errc::expected_comma_or_rbracket: return "Expected comma or right bracket";
  case jsonpath_errc::expected_item:
    return "Expected index, single or double quoted name, expression, filter, absolute "
           "('$') path or relative ('@') path";
  case jsonpath_errc::zero_step: return "Slice step cannot be zero";
  case jsonpath_errc::expected_or: return "Expected operator '||'";
  case jsonpath_errc::expected_and: return "Expected operator '&&'";
  case jsonpath_errc::expected_comparator: return "Expected comparator";
  case jsonpath_errc::expected_slash: return "Invalid path filter, expected '/'";
  case jsonpath_errc::unknown_function: return "Unknown function";
  case jsonpath_errc::expected_comma_or_rparen: return "Expected comma or right parenthesis";
  case jsonpath_errc::argument_count: return "Incorrect number of arguments";
  }
  return "Unknown JSONPath error";
}

const char *message(jsonpointer_errc code) noexcept {
  switch (code) {
  // Unlike the zero codes of the other two tables, this one has a text, so an empty result can't
  // serve as the test for success here.
  case jsonpointer_errc::ok:
    return "Success";
  case jsonpointer_errc::expected_slash:
    return "Expected /";
  case jsonpointer_errc::expected_0_or_1:
    return "Expected '0' or '1' after escape character '~'";
  case jsonpointer_errc::invalid_index:
    return "Invalid array index";
  case jsonpointer_errc::index_exceeds_array_size:
    return "Index exceeds array size";
  case jsonpointer_errc::key_not_found:
    return "Key not found";
  case jsonpointer_errc::expected_object_or_array:
    return "Expected object or array";
  // Leaves the switch for the final return, so this code shares its text with unknown values; only
  // code() tells them apart.
  case jsonpointer_errc::invalid_uri_escape:
    break; // the library we follow has no text of its own for it (docs/compatibility.md)
  }
  return "Unknown jsonpointer error";
}

std::string positioned(std::string_view text, std::size_t line, std::size_t column) {
  // Large enough for any two 64-bit numbers: 9 and 12 characters of fixed text, twice 20 digits
  // and the terminator make 62. Longer wording here needs a new count, since snprintf would cut
  // the end off.
  char where[64];
  std::snprintf(where, sizeof where, " at line %zu and column %zu", line, column);
  // The text is copied by its length, so it need not be null-terminated. This allocates and can
  // throw, hence no noexcept as on the tables.
  return std::string(text) + where;
}

} // namespace tovrik
