// No routine calls the host while it holds a document lock. The host's
// allocator, its error routines and its global variables may jump out of
// the routine when they fail (Csound's allocation failure does): no C++
// unwinding, so a lock held then stays held, and every later use of the
// document waits for ever. The test puts a check in front of the host's
// routines that opcodes call, and runs opcodes that need new host blocks
// in every period, at init and at control rate.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "store/store.h"
#include "support/host.h"
#include "support/orchestra.h"

using tovrik::test::growing_document;
using tovrik::test::Host;
using tovrik::test::no_error;

namespace {

CSOUND *checked = nullptr;
CSOUND original;
std::string calls_under_lock;

// True when a routine holds the lock of a document: the host runs one
// thread here (no -j), so that routine is the caller.
bool a_document_is_locked() {
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "::jsonsession%d", n);
    auto *slot =
        static_cast<tovrik::Slot *>(original.QueryGlobalVariable(checked, name));
    if (!slot)
      return false;
    if (slot->lock.held())
      return true;
  }
}

void note(const char *routine) {
  if (a_document_is_locked())
    calls_under_lock += std::string(routine) + " ";
}

void *checked_malloc(CSOUND *cs, size_t n) {
  note("Malloc");
  return original.Malloc(cs, n);
}
void *checked_calloc(CSOUND *cs, size_t n) {
  note("Calloc");
  return original.Calloc(cs, n);
}
void *checked_realloc(CSOUND *cs, void *p, size_t n) {
  note("ReAlloc");
  return original.ReAlloc(cs, p, n);
}
void checked_free(CSOUND *cs, void *p) {
  note("Free");
  original.Free(cs, p);
}
int checked_create_global(CSOUND *cs, const char *name, size_t n) {
  note("CreateGlobalVariable");
  return original.CreateGlobalVariable(cs, name, n);
}
int checked_perf_error(CSOUND *cs, OPDS *h, const char *format, ...) {
  note("PerfError");
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return original.PerfError(cs, h, "%s", text);
}
int checked_init_error(CSOUND *cs, const char *format, ...) {
  note("InitError");
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return original.InitError(cs, "%s", text);
}

void check_host_calls(CSOUND *cs) {
  checked = cs;
  original = *cs;
  cs->Malloc = checked_malloc;
  cs->Calloc = checked_calloc;
  cs->ReAlloc = checked_realloc;
  cs->Free = checked_free;
  cs->CreateGlobalVariable = checked_create_global;
  cs->PerfError = checked_perf_error;
  cs->InitError = checked_init_error;
}

} // namespace

TEST(HostCalls, NoneWhileADocumentIsLocked) {
  struct Case {
    const char *what;
    std::string body;
  } cases[] = {
      {"a growing text every period", growing_document + R"(
        Sv jsonptrvalk ih, "/key1"
      )"},
      {"growing arrays every period", R"(
        ih jsoninit
        kn init 0
        kn += 1
        Sk sprintfk "key%d", kn
        jsoninsertvalk ih, Sk, kn
        Skeys[] jsonkeysk ih
        ia jsonloads "[]"
        Sl sprintfk "/%d", kn - 1
        jsonptraddvalk ia, "/-", kn
        kv[] jsonarrval ia
        Sv[] jsonarrvalk ia
      )"},
      {"new documents from a document at init", R"(
        ih jsonloads "{\"a\": [1, {\"b\": 2}, \"three\"], \"c\": {\"d\": 4}}"
        i1 jsonget ih, "a"
        i2 jsonget i1, 1
        i3 jsonptr ih, "/c"
        i4 jsonpath ih, "$..d"
        i5[] jsonarr i1
        i6[] jsonptrarr ih, "/a"
        S7 jsondumps ih
        S8[] jsonkeys ih
      )"},
      {"the opcodes for live use", R"(
        ih jsonloads "{\"a\": [1, 2]}"
        iv, ifound jsonptrfollow ih, "/missing", 3
        Sv, ifound2 jsonptrfollow ih, "/a"
        jsoninsertjson ih, "b", "[true, null]"
        kc timeinstk
        jsoninsertjsonk ih, "c", "{\"d\": false}"
        jsonptrrpljsonk ih, "/a/0", "[3]"
        ks1, Se1 jsonloadk ih, "no-such-file.json", 1
        ks2, Se2 jsondumpk ih, "no/such/folder/x.json", 1
        kd jsondumplinek ih, "no/such/folder/x.jsonl", 1, 4
      )"},
      {"errors reported", R"(
        ih jsonloads "{\"a\": 1}"
        S1 jsonptrvalk ih, "/missing"
      )"},
  };
  for (const Case &c : cases) {
    calls_under_lock.clear();
    Host host;
    check_host_calls(host.csound());
    std::string out = host.play(c.body, 20);
    EXPECT_EQ(calls_under_lock, "") << c.what << "\n" << out;
    EXPECT_TRUE(out.find("COMPILE FAILED") == std::string::npos) << out;
  }
}
