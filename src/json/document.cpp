#include "json/document.h"

#include <cstdio>
#include <cstdlib>

namespace tovrik {

document::held &document::record() {
  if (!held_)
    held_ = new held();
  return *held_;
}

const json &document::root() const noexcept {
  static const json empty;
  return held_ ? held_->root : empty;
}

void document::assign(json value) {
  if (!held_ && value.is_null())
    return; // an empty document is null already
  held &h = record();
  if (value.kind() >= json_kind::long_string)
    value = json::moved_into(std::move(value), h.memory);
  h.root = std::move(value);
}

void document::drop_root() noexcept {
  json &root = held_->root;
  if (root.memory() == &held_->memory) {
#ifndef NDEBUG
    // A block from elsewhere under the root would outlive its place here
    // or be leaked: checked in debug builds, where the tests run under the
    // sanitizers.
    if (!root.all_in(held_->memory)) {
      std::fprintf(stderr, "tovrik: a document holds a value from other memory\n");
      std::abort();
    }
#endif
    root.abandon();
  } else {
    root.clear(); // the root is in no arena of ours: freed value by value
  }
}

void document::reset() noexcept {
  if (!held_)
    return;
  drop_root();
  held_->memory.reset();
}

void document::clear() noexcept {
  if (!held_)
    return;
  drop_root();
  delete held_;
  held_ = nullptr;
}

} // namespace tovrik
