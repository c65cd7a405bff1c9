// The locks of every document one opcode routine works on, when there is
// more than one: its own document, shared or alone, and the others it
// copies from (shared) or changes (alone). They are taken in address
// order, so two routines that need the same documents never wait on each
// other; a document named twice is locked once, alone if either use asks
// for that. Released when the set goes out of scope. Up to four documents
// take no heap memory, so a control-rate routine can use a set every
// period.
#pragma once

#include <cstddef>
#include <vector>

#include "host/host.h"
#include "store/store.h"

namespace tovrik {

class DocumentLocks {
public:
  DocumentLocks() = default;
  DocumentLocks(const DocumentLocks &) = delete;
  DocumentLocks &operator=(const DocumentLocks &) = delete;
  ~DocumentLocks();

  void add(Slot &slot, bool alone);
  // The document a handle names. A handle that names no live document is
  // passed over: the routine reports it when it uses it.
  void add_handle(Store &store, MYFLT handle, bool alone);
  void lock_all();

private:
  struct Use {
    Slot *slot;
    bool alone;
  };
  Use *begin() { return more_.empty() ? few_ : more_.data(); }
  Use *end() { return begin() + count_; }

  static constexpr std::size_t inline_uses = 4;
  Use few_[inline_uses];
  std::vector<Use> more_; // all the uses, once there are more than four
  std::size_t count_ = 0;
  bool locked_ = false;
};

} // namespace tovrik
