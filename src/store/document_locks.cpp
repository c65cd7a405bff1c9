#include "store/document_locks.h"

#include <algorithm>
#include <functional>

namespace tovrik {

void DocumentLocks::add(Slot &slot, bool alone) {
  if (count_ < inline_uses) {
    few_[count_++] = {&slot, alone};
    return;
  }
  if (more_.empty())
    more_.assign(few_, few_ + inline_uses);
  more_.push_back({&slot, alone});
  ++count_;
}

void DocumentLocks::add_handle(Store &store, MYFLT handle, bool alone) {
  if (Slot *slot = store.find(handle))
    add(*slot, alone);
}

void DocumentLocks::lock_all() {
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
