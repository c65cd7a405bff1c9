// The handle store. Every document lives in a slot: a host global variable
// named "::jsonsession<N>", numbered from 0 in order of creation and never
// reused. The orchestra names a document by its slot number (a handle).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "json/value.h"
#include "host/host.h"

namespace tovrik {

// One slot, in zero-filled host memory: a zero-filled record is a null
// document that is not live.
struct JsonSession {
  json document;
  uint8_t live;
};

// Allocates the next slot; returns its number and stores the record's
// address in `slot`. The document is null and the slot not yet live.
MYFLT create_session(CSOUND *host, JsonSession **slot);

// Creates a slot, marks it live and moves `value` into it; returns the handle.
MYFLT store_document(CSOUND *host, json value);

// The live slot a handle names: "cannot obtain data from handle" when there
// is no such slot (also for NaN and handles outside the 32-bit range),
// "object has been destroyed" when it was released.
JsonSession &get_session(CSOUND *host, MYFLT handle);

// Documents are shared between instrument instances that the host may run
// on several threads (-j N), so every opcode routine holds this lock of its
// host instance while it runs. Made when the module is initialised.
std::mutex &document_lock(CSOUND *host);
// A text buffer of the host instance, returned empty, for texts on their way
// to an output or a file: a control-rate output takes no heap block per
// period once it has grown. Used under the lock. trim_scratch_text() gives
// back the memory of one very large text.
std::string &scratch_text(CSOUND *host);
void trim_scratch_text(CSOUND *host);
// Makes the lock and registers the release of every live document when the
// host instance is reset or destroyed.
void prepare_store(CSOUND *host);

} // namespace tovrik
