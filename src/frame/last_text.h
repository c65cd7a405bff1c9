// The text a control-rate opcode last acted on, so that it acts again only
// when the text changes. Lives in the opcode's block: all zero is "nothing
// remembered", and the memory is the opcode's own until release().
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace tovrik {

struct LastText {
  char *data;
  std::size_t size;
  std::size_t capacity;
  bool held;

  bool same(std::string_view text) const {
    return held && text == std::string_view(data, size);
  }
  // Keeps a copy; the block only grows, so texts of a steady length take
  // no memory after the first.
  void remember(std::string_view text) {
    if (text.size() > capacity) {
      void *grown = std::realloc(data, text.size());
      if (!grown)
        throw std::bad_alloc();
      data = static_cast<char *>(grown);
      capacity = text.size();
    }
    if (!text.empty())
      std::memcpy(data, text.data(), text.size());
    size = text.size();
    held = true;
  }
  void forget() { held = false; }
  void release() {
    std::free(data);
    *this = LastText{};
  }
};

} // namespace tovrik
