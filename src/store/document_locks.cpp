/*
 * Gathers the documents one routine needs, locks them together and unlocks them on destruction.
 * Uses and named handles are kept separately: lock_all() sorts and merges the uses, while the
 * handles keep their order for resolve(). Every add must come before lock_all(), which rearranges
 * the uses.
 */
#include "store/document_locks.h"

#include <algorithm>
#include <functional>

namespace tovrik {

void DocumentLocks::add(Slot &slot, bool alone) {
  if (count_ < inline_uses) {
    few_[count_++] = {&slot, alone};
    return;
  }
  // The fifth use copies the first four across, because begin() switches to the vector once it
  // holds anything.
  if (more_.empty())
    more_.assign(few_, few_ + inline_uses);
  more_.push_back({&slot, alone});
  ++count_;
}

void DocumentLocks::add_handle(Store &store, MYFLT handle, bool alone) {
  Slot *slot = store.find(handle);
  if (named_count_ < inline_uses) {
    few_named_[named_count_++] = {handle, slot};
  } else {
    if (more_named_.empty())
      more_named_.assign(few_named_, few_named_ + inline_uses);
    more_named_.push_back({handle, slot});
    ++named_count_;
  }
  if (slot)
    add(*slot, alone);
}

Slot &DocumentLocks::resolve(Store &store, MYFLT handle) const {
  const Named *named = named_begin();
  for (std::size_t tried = 0; tried < named_count_; ++tried) {
    // With handles A, B, A added, the third request starts at index 2 and matches at once. An
    // empty set skips the loop, so the modulo never divides by zero.
    const std::size_t i = (next_named_ + tried) % named_count_;
    // A slot released between the finding and the locking is the store's
    // to report.
    if (named[i].handle == handle && named[i].slot && named[i].slot->live) {
      next_named_ = i + 1;
      return *named[i].slot;
    }
  }
  return store.resolve(handle);
}

void DocumentLocks::lock_all() {
  // std::less orders pointers into separate blocks, where a plain < gives no guaranteed order.
  std::sort(begin(), end(), [](const Use &a, const Use &b) {
    return std::less<Slot *>()(a.slot, b.slot);
  });
  // One use per document, alone when any use of it is.
  Use *kept = begin();
  for (Use *use = begin(); use != end(); ++use) {
    if (kept != begin() && kept[-1].slot == use->slot)
      kept[-1].alone = kept[-1].alone || use->alone;
    else
      *kept++ = *use;
  }
  count_ = static_cast<std::size_t>(kept - begin());
  for (Use *use = begin(); use != end(); ++use) {
    if (use->alone)
      use->slot->lock.lock();
    else
      use->slot->lock.lock_shared();
  }
  locked_ = true;
}

DocumentLocks::~DocumentLocks() {
  // Without lock_all() nothing is held, so nothing may be unlocked.
  if (!locked_)
    return;
  for (Use *use = end(); use != begin();) {
    --use;
    if (use->alone)
      use->slot->lock.unlock();
    else
      use->slot->lock.unlock_shared();
  }
}

} // namespace tovrik
