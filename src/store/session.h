// The handle store. Every document lives in a slot: a host global variable
// named "::jsonsession<N>", numbered from 0 in order of creation and never
// reused. The orchestra names a document by its slot number (a handle).
// Only the store makes slots, releases them and says whether one is live.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "host/host.h"
#include "json/document.h"
#include "json/value.h"

namespace tovrik {

// One slot, in zero-filled host memory: a zero-filled record is a null
// document that is not live. Opcodes change the document; the store alone
// changes `live`.
struct JsonSession {
  tovrik::document document;
  uint8_t live;
};

// The store of one host instance, made when the module is initialised and
// found once by each opcode at init.
class Store {
public:
  explicit Store(CSOUND *host) : host_(host) {}

  // Documents are shared between instrument instances that the host may
  // run on several threads (-j N), so every opcode routine holds this lock
  // while it runs.
  std::mutex &lock() { return lock_; }
  CSOUND *host() const { return host_; }

  // A new live slot holding `value`; its handle goes into `handle`.
  JsonSession &create(json value, MYFLT &handle);
  // A new live slot holding `value`; returns its handle.
  MYFLT add(json value);
  // The same for a document made in its own memory.
  JsonSession &create(tovrik::document value, MYFLT &handle);
  MYFLT add(tovrik::document value);
  // A new live slot holding a copy of `value` made in the slot's memory.
  MYFLT add_copy(const json &value);

  // The live slot a handle names: "cannot obtain data from handle" when
  // there is no such slot (also for NaN and handles outside the 32-bit
  // range), "object has been destroyed" when it was released.
  JsonSession &resolve(MYFLT handle);
  // The slot's document, refusing a slot released since it was resolved.
  static json &document(JsonSession &slot);
  // Frees the document; the slot stays taken and is no longer live.
  static void release(JsonSession &slot);

  // A text buffer, returned empty, for texts on their way to an output or
  // a file: a control-rate output takes no heap block per period once it
  // has grown. Used under the lock. trim_scratch_text() gives back the
  // memory of one very large text.
  std::string &scratch_text();
  void trim_scratch_text();

  // Releases every live document and the scratch text: the host instance
  // is being reset or destroyed.
  void release_all();

private:
  CSOUND *host_;
  std::mutex lock_;
  std::string text_;
};

// The store of a host instance; null only when the module's initialisation
// could not make it.
Store *find_store(CSOUND *host);
// Makes the store and registers the release of every live document when
// the host instance is reset or destroyed.
void prepare_store(CSOUND *host);

} // namespace tovrik
