// The text a control-rate opcode last acted on, so that it acts again only
// when the text changes. Part of an operation's State.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

class LastText {
public:
  bool same(std::string_view text) const { return held_ && text == text_; }
  // Keeps a copy; the copy's memory only grows, so texts of a steady
  // length take no memory after the first.
  void remember(std::string_view text) {
    text_.assign(text.data(), text.size());
    held_ = true;
  }
  void forget() { held_ = false; }

private:
  std::string text_;
  bool held_ = false;
};

} // namespace tovrik
