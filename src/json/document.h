// A document: a root value and the arena its values live in.
//
// Every value under the root comes from the document's own arena (the
// containers see to that: what is put into them is copied there), so
// destroying or clearing the document gives the arena's chunks back
// without visiting the values. The arena is made when the first value that
// needs memory arrives; an all-zero document is an empty one.
#pragma once

#include <utility>

#include "json/arena.h"
#include "json/value.h"

namespace tovrik {

class document {
public:
  document() noexcept = default;
  // A document holding a copy of `value` in its own memory (a value
  // without blocks is simply moved in).
  explicit document(json value) { assign(std::move(value)); }
  document(document &&other) noexcept
      : memory_(std::exchange(other.memory_, nullptr)), root_(std::move(other.root_)) {}
  document &operator=(document &&other) noexcept {
    if (this != &other) {
      document taken(std::move(other));
      swap(taken);
    }
    return *this;
  }
  document(const document &) = delete;
  document &operator=(const document &) = delete;
  ~document() { clear(); }

  json &root() noexcept { return root_; }
  const json &root() const noexcept { return root_; }
  // The arena of this document, made on first use.
  arena &memory();

  // Replaces the root; the old values are given back to the arena.
  void assign(json value);
  // Empties the document and gives all its memory back to the heap.
  void clear() noexcept;
  // Empties the document without visiting its values and keeps its memory
  // for the next values (a text read again into the same document).
  void reset() noexcept;
  // Rebuilds the document in place: the old values are dropped as reset()
  // drops them, and the new root is `build(memory())`, made in the memory
  // they leave. When build throws, the document is left empty.
  template <class Build> void rebuild(Build &&build) {
    reset();
    try {
      assign(build(memory()));
    } catch (...) {
      reset();
      throw;
    }
  }

  void swap(document &other) noexcept {
    std::swap(memory_, other.memory_);
    root_.swap(other.root_);
  }

private:
  arena *memory_ = nullptr;
  json root_;
};

// A document whose root `build(arena &)` makes in the document's memory.
template <class Build> document build_document(Build &&build) {
  document d;
  d.assign(build(d.memory()));
  return d;
}

} // namespace tovrik
