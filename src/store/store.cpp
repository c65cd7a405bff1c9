#include "store/store.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <thread>

#include "host/host_number.h"
#include "store/after_locks.h"
#include "store/scratch_text.h"

namespace tovrik {
namespace {

constexpr const char *block_prefix = "::jsonsession.slots";
constexpr const char *store_name = "::jsonsession.shared";
// How long the release of every document waits, in all, for routines of
// other threads to let go of their documents.
constexpr std::chrono::milliseconds release_wait{250};
// How long a slot waits for another thread to make the block it falls in.
constexpr std::chrono::seconds block_wait{10};

// Runs when the host instance is reset or destroyed: a long-running host
// that recompiles orchestras must not keep the documents of earlier runs.
int release_documents(CSOUND *host, void *) {
  if (Store *store = find_store(host))
    store->release_all();
  return 0;
}

void require_live(const Slot &slot) {
  if (!slot.live)
    throw std::runtime_error(destroyed_message);
}

} // namespace

void prepare_store(CSOUND *host) {
  if (!host->QueryGlobalVariable(host, store_name)) {
    host->CreateGlobalVariable(host, store_name, sizeof(Store));
    if (void *memory = host->QueryGlobalVariable(host, store_name))
      new (memory) Store(host);
    host->RegisterResetCallback(host, nullptr, release_documents);
  }
}

Store *find_store(CSOUND *host) {
  return static_cast<Store *>(host->QueryGlobalVariable(host, store_name));
}

Slot &Store::create(json value, MYFLT &handle) {
  return create(tovrik::document(std::move(value)), handle);
}

// Block k starts at slot first_block * (2^k - 1).
Slot &Store::slot_at(int32_t number) const noexcept {
  const uint64_t from_one = uint64_t(number) / first_block + 1;
  const int k = 63 - __builtin_clzll(from_one);
  const uint64_t start = uint64_t(first_block) * ((uint64_t(1) << k) - 1);
  return blocks_[k][uint64_t(number) - start];
}

// The host is called with no lock of ours held: a host that jumps out of
// its allocator (out of memory) would leave a held mutex behind, and every
// later slot would wait on it for ever. The slot's number is taken under
// the lock once its block is there, so handles number as they always did.
Slot &Store::create(tovrik::document value, MYFLT &handle) {
  for (;;) {
    int k;
    bool another_makes_it = false;
    {
      std::lock_guard<std::mutex> making(making_);
      const int32_t number = count_.load(std::memory_order_relaxed);
      if (number == INT32_MAX)
        throw std::runtime_error("no document slot left");
      k = 63 - __builtin_clzll(uint64_t(number) / first_block + 1);
      if (blocks_[k]) {
        Slot *made = new (&slot_at(number)) Slot();
        made->document = std::move(value);
        made->live = true;
        count_.store(number + 1, std::memory_order_release);
        handle = static_cast<MYFLT>(number);
        return *made;
      }
      // One thread makes a block; another that needs it meanwhile waits.
      // A maker of this very thread was taken out of the host's call by a
      // jump, and its block is made anew.
      const auto self = std::this_thread::get_id();
      another_makes_it = block_maker_ && block_maker_thread_ != self;
      block_maker_ = true;
      block_maker_thread_ = self;
    }
    if (another_makes_it) {
      wait_for_block_maker();
      continue;
    }
    Slot *block = nullptr;
    try {
      block = make_block(k);
    } catch (...) {
      std::lock_guard<std::mutex> making(making_);
      block_maker_ = false;
      throw;
    }
    std::lock_guard<std::mutex> making(making_);
    blocks_[k] = block;
    block_maker_ = false;
  }
}

Slot *Store::make_block(int k) {
  // Zero bytes are free slots: empty documents, not live, locks free.
  char name[32];
  std::snprintf(name, sizeof name, "%s%d", block_prefix, k);
  const std::size_t bytes = sizeof(Slot) * (std::size_t(first_block) << k);
  if (host_->CreateGlobalVariable(host_, name, bytes) != 0)
    throw std::runtime_error("could not create document slot");
  auto *block = static_cast<Slot *>(host_->QueryGlobalVariable(host_, name));
  if (!block)
    throw std::runtime_error("could not create document slot");
  return block;
}

void Store::wait_for_block_maker() {
  // Making a block takes the host microseconds; a maker that has not
  // finished by the deadline was taken out of the host's call (the host
  // is ending the performance), and the slot is refused instead of
  // waited for without end.
  const auto deadline = std::chrono::steady_clock::now() + block_wait;
  for (;;) {
    {
      std::lock_guard<std::mutex> making(making_);
      if (!block_maker_)
        return;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      throw std::runtime_error("could not create document slot");
    std::this_thread::yield();
  }
}

void Store::add_copy(const json &value, MYFLT &handle) {
  add(build_document([&](arena &memory) { return json::copy_into(value, memory); }),
      handle);
}

namespace {
void add_kept(CSOUND *, AfterLocks &waiting, const AfterLocks::Task &task) {
  static_cast<Store *>(task.extra)
      ->create(std::move(waiting.document_at(task.first)),
               *static_cast<MYFLT *>(task.target));
}
} // namespace

void Store::add(tovrik::document value, MYFLT &handle) {
  if (!AfterLocks::needed()) {
    create(std::move(value), handle);
    return;
  }
  AfterLocks &later = AfterLocks::of_this_thread();
  const std::size_t kept = later.keep_document(std::move(value));
  later.add({add_kept, &handle, this, kept, 1});
}

Slot *Store::slot_of(MYFLT handle) {
  // NaN and values outside the 32-bit range name no slot.
  int32_t number = 0;
  if (!truncate_to_int32(handle, number) || number < 0 ||
      number >= count_.load(std::memory_order_acquire))
    return nullptr;
  return &slot_at(number);
}

Slot &Store::resolve(MYFLT handle) {
  Slot *slot = slot_of(handle);
  if (!slot)
    throw std::runtime_error("cannot obtain data from handle");
  require_live(*slot);
  return *slot;
}

Slot *Store::find(MYFLT handle) {
  Slot *slot = slot_of(handle);
  return slot && slot->live ? slot : nullptr;
}

json &Store::document(Slot &slot) {
  require_live(slot);
  return slot.document.root();
}

void Store::release(Slot &slot) {
  slot.live = false;
  slot.document.clear();
}

void Store::release_all() {
  const int32_t count = count_.load(std::memory_order_acquire);
  // The host may destroy itself on a thread it took out of one of our
  // routines (its signal handler does), or after jumping out of one: those
  // holds are this thread's and are not waited for. Other threads finish
  // their routine within microseconds; one that has not by the deadline
  // may be gone or stuck, and may also still be reading, so its document
  // is left as it is, no longer live, and its memory is not freed.
  const auto deadline = std::chrono::steady_clock::now() + release_wait;
  for (int32_t n = 0; n < count; ++n) {
    Slot &slot = slot_at(n);
    if (slot.lock.take_for_release(deadline)) {
      release(slot);
      slot.lock.clear();
    } else {
      slot.live = false;
    }
  }
  forget_held_locks();
  AfterLocks::release_this_thread();
  release_scratch_text();
}

} // namespace tovrik
