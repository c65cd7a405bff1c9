// The handle store. Every document lives in a slot, numbered from 0 in
// order of creation and never reused. The orchestra names a document by
// its slot number (a handle). Only the store makes slots, releases them and
// says whether one is live. Slots are 16 bytes and stay for the host's
// lifetime, in blocks of host memory (global variables) that double in
// size, so a released slot costs 16 bytes and a handle is found by
// arithmetic.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "host/host.h"
#include "store/document_lock.h"
#include "json/document.h"
#include "json/value.h"

namespace tovrik {

// The failure of a handle whose document was released.
inline constexpr const char *destroyed_message = "object has been destroyed";

// One slot, made by the store in host memory. Opcodes change the document
// while they hold the slot's lock; the store alone changes `live`.
//
// The host may run instrument instances on several threads (-j N): every
// opcode routine holds the lock of each document it works on, shared when
// it only reads, alone when it changes the document, so readers of one
// document run side by side and work on different documents never waits.
struct Slot {
  tovrik::document document;
  std::atomic<bool> live;
  DocumentLock lock;
};
static_assert(sizeof(Slot) <= 16, "a released slot is kept for the host's lifetime");

// The store of one host instance, made when the module is initialised and
// found once by each opcode at init.
class Store {
public:
  explicit Store(CSOUND *host) : host_(host) {}

  // A new live slot holding `value`; its handle goes into `handle`. A new
  // slot's document is for its maker to fill: no other routine knows its
  // handle before the maker's output gives it.
  Slot &create(json value, MYFLT &handle);
  // The same for a document made in its own memory.
  Slot &create(tovrik::document value, MYFLT &handle);
  // A new live slot holding `value`, its handle written into `handle`.
  // Making a slot calls the host: a routine that holds a document lock has
  // the slot made, and the handle written, once it holds none.
  void add(tovrik::document value, MYFLT &handle);
  // The same for a copy of `value` made in the slot's memory (the copy is
  // made at once).
  void add_copy(const json &value, MYFLT &handle);

  // The live slot a handle names: "cannot obtain data from handle" when
  // there is no such slot (also for NaN and handles outside the 32-bit
  // range), "object has been destroyed" when it was released.
  Slot &resolve(MYFLT handle);
  // The live slot a handle names, or null.
  Slot *find(MYFLT handle);
  // The slot's document, refusing a slot released since it was resolved.
  // The caller holds the slot's lock.
  static json &document(Slot &slot);
  // Frees the document; the slot stays taken and is no longer live. The
  // caller holds the slot's lock alone.
  static void release(Slot &slot);

  // Releases every live document: the host instance is being reset or
  // destroyed.
  void release_all();

private:
  Slot *slot_of(MYFLT handle);
  Slot &slot_at(int32_t number) const noexcept;
  // Block k, made in the host's memory; called with no lock held.
  Slot *make_block(int k);
  void wait_for_block_maker();

  // Block k holds first_block << k slots: 22 blocks reach every 32-bit
  // handle.
  static constexpr int32_t first_block = 1024;
  static constexpr int blocks = 22;

  CSOUND *host_;
  // Held while a slot is numbered, never across a call to the host. Only
  // ever taken last, after any slot lock.
  std::mutex making_;
  // A thread is making a block, and which (under making_).
  bool block_maker_ = false;
  std::thread::id block_maker_thread_;
  // Slots made so far; a slot below it and its block are complete once
  // this count is seen.
  std::atomic<int32_t> count_{0};
  Slot *blocks_[blocks] = {};
};

// The store of a host instance; null only when the module's initialisation
// could not make it.
Store *find_store(CSOUND *host);
// Makes the store and registers the release of every live document when
// the host instance is reset or destroyed.
void prepare_store(CSOUND *host);

} // namespace tovrik
