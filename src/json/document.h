// A document: a root value and the arena its values live in.
//
// Every value under the root comes from the document's own arena (the
// containers see to that: what is put into them is copied there), so
// destroying or clearing the document gives the arena's chunks back
// without visiting the values. The root and the arena share one record,
// made when the document first holds something, so a document is one
// pointer: the store's record of a destroyed document keeps nothing else.
// An all-zero document is an empty one.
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
  document(document &&other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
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

  // The root, to be changed: an empty document makes its record here
  // (bad_alloc when the heap refuses).
  json &root() { return record().root; }
  const json &root() const noexcept;
  // The arena of this document, made on first use.
  arena &memory() { return record().memory; }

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

  void swap(document &other) noexcept { std::swap(held_, other.held_); }

private:
  struct held {
    arena memory;
    json root;
  };
  held &record();
  // Drops the root without visiting values of the arena (only a root from
  // elsewhere is freed value by value).
  void drop_root() noexcept;

  held *held_ = nullptr;
};

// A document whose root `build(arena &)` makes in the document's memory.
template <class Build> document build_document(Build &&build) {
  document d;
  d.assign(build(d.memory()));
  return d;
}

} // namespace tovrik
