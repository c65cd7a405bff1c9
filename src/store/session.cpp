#include "store/session.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "host/host.h"
#include "host/host_number.h"

namespace tovrik {
namespace {

constexpr const char *slot_prefix = "jsonsession";
// The number the next creation tries first. Slots are only ever added, so
// every number below it is taken; it is verified by lookup all the same,
// and creation scans on from it, so the numbering is exactly that of a
// scan from slot 0.
constexpr const char *next_slot_name = "::jsonsession.next";
constexpr const char *shared_name = "::jsonsession.shared";

// What every opcode routine of one host instance shares, under the lock.
struct HostShared {
  std::mutex lock;
  std::string text; // scratch text on the way to an output or a file
};

HostShared &host_shared(CSOUND *host) {
  auto *shared =
      static_cast<HostShared *>(host->QueryGlobalVariable(host, shared_name));
  if (!shared) {
    // Only if the module's initialisation could not make it.
    static HostShared fallback;
    return fallback;
  }
  return *shared;
}

void slot_name(char (&name)[32], int32_t number) {
  std::snprintf(name, sizeof name, "::%s%d", slot_prefix, number);
}

JsonSession *find_slot(CSOUND *host, int32_t number) {
  char name[32];
  slot_name(name, number);
  return static_cast<JsonSession *>(host->QueryGlobalVariable(host, name));
}

int32_t *next_slot_hint(CSOUND *host) {
  void *hint = host->QueryGlobalVariable(host, next_slot_name);
  if (!hint) {
    host->CreateGlobalVariable(host, next_slot_name, sizeof(int32_t));
    hint = host->QueryGlobalVariable(host, next_slot_name);
  }
  return static_cast<int32_t *>(hint);
}

// Runs when the host instance is reset or destroyed: a long-running host
// that recompiles orchestras must not keep the documents of earlier runs.
int release_documents(CSOUND *host, void *) {
  int32_t *hint = static_cast<int32_t *>(
      host->QueryGlobalVariable(host, next_slot_name));
  int32_t count = hint ? *hint : 0;
  for (int32_t n = 0; n < count; ++n) {
    if (JsonSession *slot = find_slot(host, n)) {
      slot->document = json();
      slot->live = 0;
    }
  }
  std::string().swap(host_shared(host).text);
  return 0;
}

} // namespace

void prepare_store(CSOUND *host) {
  if (!host->QueryGlobalVariable(host, shared_name)) {
    host->CreateGlobalVariable(host, shared_name, sizeof(HostShared));
    if (void *memory = host->QueryGlobalVariable(host, shared_name))
      new (memory) HostShared();
    host->RegisterResetCallback(host, nullptr, release_documents);
  }
}

std::mutex &document_lock(CSOUND *host) { return host_shared(host).lock; }

std::string &scratch_text(CSOUND *host) {
  std::string &text = host_shared(host).text;
  text.clear();
  return text;
}

void trim_scratch_text(CSOUND *host) {
  std::string &text = host_shared(host).text;
  if (text.capacity() > (std::size_t{1} << 20))
    std::string().swap(text);
}

MYFLT create_session(CSOUND *host, JsonSession **slot) {
  int32_t *hint = next_slot_hint(host);
  int32_t number = hint ? *hint : 0;
  while (find_slot(host, number)) {
    if (number == INT32_MAX)
      throw std::runtime_error("no document slot left");
    ++number;
  }
  char name[32];
  slot_name(name, number);
  host->CreateGlobalVariable(host, name, sizeof(JsonSession));
  JsonSession *made = find_slot(host, number);
  if (!made)
    throw std::runtime_error("could not create document slot");
  if (hint && number < INT32_MAX)
    *hint = number + 1;
  *slot = made;
  return static_cast<MYFLT>(number);
}

MYFLT store_document(CSOUND *host, json value) {
  JsonSession *slot = nullptr;
  MYFLT handle = create_session(host, &slot);
  slot->live = 1;
  slot->document = std::move(value);
  return handle;
}

JsonSession &get_session(CSOUND *host, MYFLT handle) {
  // NaN and values outside the 32-bit range name no slot.
  int32_t number = 0;
  JsonSession *slot =
      truncate_to_int32(handle, number) ? find_slot(host, number) : nullptr;
  if (!slot)
    throw std::runtime_error("cannot obtain data from handle");
  if (!slot->live)
    throw std::runtime_error("object has been destroyed");
  return *slot;
}

} // namespace tovrik
