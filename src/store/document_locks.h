// The locks of every document one opcode routine works on, when there is
// more than one: its own document, shared or alone, and the others it
// copies from (shared) or changes (alone). They are taken in address
// order, so two routines that need the same documents never wait on each
// other; a document named twice is locked once, alone if either use asks
// for that. Released when the set goes out of scope. Up to four documents
// take no heap memory, so a control-rate routine can use a set every
// period. The set keeps the slot it found for each handle, so the routine
// resolves each handle once: its work asks the set (resolve()).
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

  // The live slot a handle names, as the set found it when the handle was
  // added; a handle it passed over, or never saw, is resolved by the store
  // (which reports why it names no live document).
  Slot &resolve(Store &store, MYFLT handle) const;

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

  // Each handle added, with the slot found for it (null: passed over), in
  // the order added: the work asks in the same order, so the next one
  // looked for is tried first.
  struct Named {
    MYFLT handle;
    Slot *slot;
  };
  const Named *named_begin() const { return more_named_.empty() ? few_named_ : more_named_.data(); }
  Named few_named_[inline_uses];
  std::vector<Named> more_named_;
  std::size_t named_count_ = 0;
  mutable std::size_t next_named_ = 0;
};

// Where a routine finds the document a handle names: its lock set, which
// found it already, or the store when the routine holds no set.
struct HandleLookup {
  Store &store;
  const DocumentLocks *locks;
  Slot &resolve(MYFLT handle) const {
    return locks ? locks->resolve(store, handle) : store.resolve(handle);
  }
};

} // namespace tovrik
