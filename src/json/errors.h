// The exception kinds of the JSON engine. Their messages reach the
// orchestra as they are, so the texts are part of the interface. The
// reader, JSON Pointer and JSONPath each give their failures a code; one
// table per component holds the texts (errors.cpp), and a positioned
// message is formatted in one place: "<text> at line L and column C".
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrik {

// The reader's failures.
enum class reader_errc : uint8_t {
  none = 0,
  unexpected_eof,
  syntax_error,
  extra_character,
  nesting,
  single_quote,
  illegal_character,
  extra_comma,
  expected_key,
  expected_value,
  invalid_value,
  expected_colon,
  illegal_control,
  illegal_escape,
  expected_pair,
  expected_hex,
  leading_zero,
  invalid_number,
  expected_brace,
  expected_bracket,
  unexpected_rbrace,
  unexpected_rbracket,
  illegal_unicode,
  over_long,
  expected_continuation,
  illegal_codepoint,
  no_string_value, // a text holding no value at all
  no_stream_value, // a stream holding no value at all
};
const char *message(reader_errc code) noexcept;

// JSONPath's compile failures; a JSON literal in a filter fails with the
// reader's code instead (json_literal).
enum class jsonpath_errc : uint8_t {
  none = 0,
  json_literal,
  syntax_error,
  unexpected_eof,
  expected_root_or_function,
  nesting,
  illegal_escape,
  invalid_codepoint,
  expected_separator,
  expected_rbracket,
  expected_rparen,
  invalid_number,
  expected_name,
  expected_comma_or_rbracket,
  expected_item,
  zero_step,
  expected_or,
  expected_and,
  expected_comparator,
  expected_slash,
  unknown_function,
  expected_comma_or_rparen,
  argument_count,
};
const char *message(jsonpath_errc code) noexcept;

// JSON Pointer's failures.
enum class jsonpointer_errc : uint8_t {
  ok = 0,
  expected_slash,
  expected_0_or_1,
  invalid_uri_escape,
  invalid_index,
  index_exceeds_array_size,
  key_not_found,
  expected_object_or_array,
};
const char *message(jsonpointer_errc code) noexcept;

// "<text> at line L and column C".
std::string positioned(std::string_view text, std::size_t line, std::size_t column);

// Syntax errors of the reader (with their line and column), and
// "Failed to parse json ...: Source error" (without).
class ser_error : public std::runtime_error {
public:
  ser_error(reader_errc code, std::size_t line, std::size_t column)
      : std::runtime_error(positioned(message(code), line, column)), code_(code),
        line_(line), column_(column) {}
  // No position; `detail` follows the text as it is.
  explicit ser_error(reader_errc code, std::string_view detail = {})
      : std::runtime_error(std::string(message(code)) + std::string(detail)),
        code_(code) {}
  reader_errc code() const noexcept { return code_; }
  std::size_t line() const noexcept { return line_; }     // 0 without position
  std::size_t column() const noexcept { return column_; } // 0 without position

private:
  reader_errc code_;
  std::size_t line_ = 0, column_ = 0;
};

// Misuse of a value at run time; Base is the standard kind it belongs to
// (std::out_of_range for a bad position, std::domain_error for indexing a
// scalar, std::invalid_argument for a failed number conversion, ...).
template <class Base> class json_runtime_error : public Base {
public:
  explicit json_runtime_error(const std::string &what) : Base(what) {}
};

// A position outside an array, by index or by a computed subscript.
constexpr const char *invalid_subscript = "Invalid array subscript";

// Conversion of a value into a container it cannot become.
class conv_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class not_an_object : public std::runtime_error {
public:
  explicit not_an_object(std::string_view key)
      : std::runtime_error(
            "Attempting to access a member of a value that is not an object: '" +
            std::string(key) + "'") {}
};

class key_not_found : public std::out_of_range {
public:
  explicit key_not_found(std::string_view key)
      : std::out_of_range("Key not found: '" + std::string(key) + "'") {}
};

class jsonpointer_error : public std::runtime_error {
public:
  explicit jsonpointer_error(jsonpointer_errc code)
      : std::runtime_error(message(code)), code_(code) {}
  jsonpointer_errc code() const noexcept { return code_; }

private:
  jsonpointer_errc code_;
};

// A JSONPath compile failure with its place; for a JSON literal in a
// filter, the reader's code gives the text.
class jsonpath_error : public std::runtime_error {
public:
  jsonpath_error(jsonpath_errc code, std::size_t line, std::size_t column)
      : std::runtime_error(positioned(message(code), line, column)), code_(code),
        line_(line), column_(column) {}
  jsonpath_error(reader_errc literal, std::size_t line, std::size_t column)
      : std::runtime_error(positioned(message(literal), line, column)),
        code_(jsonpath_errc::json_literal), literal_(literal), line_(line),
        column_(column) {}
  jsonpath_errc code() const noexcept { return code_; }
  reader_errc literal_code() const noexcept { return literal_; }
  std::size_t line() const noexcept { return line_; }
  std::size_t column() const noexcept { return column_; }

private:
  jsonpath_errc code_;
  reader_errc literal_ = reader_errc::none;
  std::size_t line_, column_;
};

} // namespace tovrik
