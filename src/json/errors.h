// The exception kinds of the JSON engine. Their messages reach the
// orchestra as they are, so the texts are part of the interface.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrik {

// Syntax errors of the reader, and "Failed to parse json ...: Source error".
class ser_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Misuse of a value at run time; Base is the standard kind it belongs to
// (std::out_of_range for a bad position, std::domain_error for indexing a
// scalar, std::invalid_argument for a failed number conversion, ...).
template <class Base> class json_runtime_error : public Base {
public:
  explicit json_runtime_error(const std::string &what) : Base(what) {}
};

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
  using std::runtime_error::runtime_error;
};

class jsonpath_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace tovrik
