// The reader's error messages, shared by the parts of the reader.
#pragma once

namespace tovrik {
namespace msg {
// Namespace-scope constexpr pointers have internal linkage, so several sources can include this
// header without clashing definitions.
constexpr const char *unexpected_eof = "Unexpected end of file";
constexpr const char *syntax_error = "JSON syntax_error";
constexpr const char *extra_character =
    "Unexpected non-whitespace character after JSON text";
constexpr const char *nesting = "Data item nesting exceeds limit in options";
constexpr const char *single_quote =
    "JSON strings cannot be quoted with single quotes";
constexpr const char *illegal_character = "Illegal character in string";
constexpr const char *extra_comma = "Extra comma";
constexpr const char *expected_key = "Expected object member key";
constexpr const char *expected_value = "Expected value";
constexpr const char *invalid_value = "Invalid value";
constexpr const char *expected_colon = "Expected name separator ':'";
constexpr const char *illegal_control = "Illegal control character in string";
constexpr const char *illegal_escape = "Illegal escaped character in string";
constexpr const char *expected_pair =
    "Invalid codepoint, expected another \\u token to begin the second half "
    "of a codepoint surrogate pair.";
constexpr const char *expected_hex =
    "Invalid codepoint, expected four hexadecimal digits.";
// In JSON 0 and 0.5 are numbers, but 01 is not.
constexpr const char *leading_zero = "A number cannot have a leading zero";
constexpr const char *invalid_number = "Invalid number";
// The brace messages concern objects and the bracket ones arrays, so each pair has to stay in
// step.
constexpr const char *expected_brace = "Expected comma or right brace '}'";
constexpr const char *expected_bracket = "Expected comma or right bracket ']'";
constexpr const char *unexpected_rbrace = "Unexpected right brace '}'";
constexpr const char *unexpected_rbracket = "Unexpected right bracket ']'";
constexpr const char *illegal_unicode = "Illegal unicode character";
} // namespace msg
} // namespace tovrik
