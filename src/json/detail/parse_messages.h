// The reader's error codes under the short names its parts use; the texts
// are in the one table of errors.cpp.
#pragma once

#include "json/errors.h"

namespace tovrik {
namespace msg {
// Each name here is a constant of type reader_errc, not a text, so passing one to message() or to
// ser_error picks the reader's overload, and no text is duplicated in this header. A code without
// an alias here, such as over_long or no_string_value, has to be spelled through reader_errc
// itself.
constexpr reader_errc unexpected_eof = reader_errc::unexpected_eof;
constexpr reader_errc syntax_error = reader_errc::syntax_error;
constexpr reader_errc extra_character = reader_errc::extra_character;
constexpr reader_errc nesting = reader_errc::nesting;
constexpr reader_errc single_quote = reader_errc::single_quote;
constexpr reader_errc illegal_character = reader_errc::illegal_character;
constexpr reader_errc extra_comma = reader_errc::extra_comma;
constexpr reader_errc expected_key = reader_errc::expected_key;
constexpr reader_errc expected_value = reader_errc::expected_value;
constexpr reader_errc invalid_value = reader_errc::invalid_value;
constexpr reader_errc expected_colon = reader_errc::expected_colon;
constexpr reader_errc illegal_control = reader_errc::illegal_control;
constexpr reader_errc illegal_escape = reader_errc::illegal_escape;
// An alias carries the enumerator's own value, so msg::expected_pair == reader_errc::expected_pair
// holds and code() of a caught ser_error can be compared with either spelling.
constexpr reader_errc expected_pair = reader_errc::expected_pair;
constexpr reader_errc expected_hex = reader_errc::expected_hex;
constexpr reader_errc leading_zero = reader_errc::leading_zero;
constexpr reader_errc invalid_number = reader_errc::invalid_number;
constexpr reader_errc expected_brace = reader_errc::expected_brace;
constexpr reader_errc expected_bracket = reader_errc::expected_bracket;
constexpr reader_errc unexpected_rbrace = reader_errc::unexpected_rbrace;
constexpr reader_errc unexpected_rbracket = reader_errc::unexpected_rbracket;
constexpr reader_errc illegal_unicode = reader_errc::illegal_unicode;
} // namespace msg
} // namespace tovrik
