#include "json/document.h"

#include <cstdio>
#include <cstdlib>

namespace tovrik {

arena &document::memory() {
  if (!memory_)
    memory_ = new arena();
  return *memory_;
}

void document::assign(json value) {
  if (value.kind() >= json_kind::long_string)
    value = json::moved_into(std::move(value), memory());
  root_ = std::move(value);
}

void document::reset() noexcept {
  if (memory_ && root_.memory() == memory_) {
    root_.abandon();
    memory_->reset();
  } else {
    root_.clear();
    if (memory_)
      memory_->reset();
  }
}

void document::clear() noexcept {
  if (memory_ && root_.memory() == memory_) {
#ifndef NDEBUG
    // A block from elsewhere under the root would outlive its place here
    // or be leaked: checked in debug builds, where the tests run under the
    // sanitizers.
    if (!root_.all_in(*memory_)) {
      std::fprintf(stderr, "tovrik: a document holds a value from other memory\n");
      std::abort();
    }
#endif
    root_.abandon();
  } else {
    root_.clear(); // the root is in no arena of ours: freed value by value
  }
  delete memory_;
  memory_ = nullptr;
}

} // namespace tovrik
