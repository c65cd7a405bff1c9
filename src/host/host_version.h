// Where the Csound 6 and Csound 7 hosts differ, in one place. The build is
// for the host whose headers CMake found (CS_VERSION of csound/version.h):
// a plugin built for one is refused by the other.
#pragma once

#include <cstddef>
#include <cstdint>

#include <csound/version.h>

#include "host/host.h"

#if CS_VERSION >= 7
#define TOVRIK_CSOUND_7 1
#else
#define TOVRIK_CSOUND_7 0
#endif

// The host API version a plugin tells the module loader (csoundModuleInfo):
// Csound 6 checks its API number (4.0 for 6.18), Csound 7 its own version
// (7.0). Each refuses a plugin whose major number is not its own.
#if TOVRIK_CSOUND_7
#define TOVRIK_HOST_API_MAJOR CS_VERSION
#define TOVRIK_HOST_API_MINOR CS_SUBVER
#else
#define TOVRIK_HOST_API_MAJOR CS_APIVERSION
#define TOVRIK_HOST_API_MINOR CS_APISUBVER
#endif

namespace tovrik {

// The type of a host string's size field.
#if TOVRIK_CSOUND_7
using text_size_t = std::size_t;
#else
using text_size_t = int;
#endif

// The size field of a string output holding `length` bytes of text. Csound
// 6 stores the length without the terminator (what orchestras have had from
// this plugin); Csound 7 copies a string by its size, so there the size
// counts the terminator, or the copy loses it.
constexpr text_size_t text_output_size(std::size_t length) {
  return static_cast<text_size_t>(TOVRIK_CSOUND_7 ? length + 1 : length);
}

// Marks a string output as written in the block's current control period.
// Csound 7 copies a string at control rate (S2 = Sk) only when the source's
// stamp is the period's; Csound 6 always copies and has no stamp.
inline void stamp_text([[maybe_unused]] STRINGDAT &text,
                       [[maybe_unused]] const OPDS *block) {
#if TOVRIK_CSOUND_7
  text.timestamp = static_cast<int64_t>(block->insdshead->kcounter);
#endif
}

// The description of an output array's member type (its size).
inline CS_VARIABLE *describe_member(CSOUND *host, const ARRAYDAT &array) {
#if TOVRIK_CSOUND_7
  return array.arrayType->createVariable(host, nullptr, nullptr);
#else
  return array.arrayType->createVariable(host, nullptr);
#endif
}

// Adds one row to the host's opcode table for the opcode class T. An init
// form runs once at init; a control form every control period too. An
// opcode that holds resources gets its deinit() called when its note ends.
// Csound 6 calls a row's performance routine only for a control row and
// takes the deinit call per note (register_deinit at init); Csound 7 calls
// any performance routine a row has, so an init row has none, and its table
// carries the deinit routine.
template <class T>
int append_opcode(csnd::Csound *cs, const char *name, bool control,
                  [[maybe_unused]] bool has_deinit) {
#if TOVRIK_CSOUND_7
  CSOUND *host = host_of(cs);
  return host->AppendOpcode(
      host, name, static_cast<int32_t>(sizeof(T)), 0, T::otypes, T::itypes,
      reinterpret_cast<SUBR>(csnd::init<T>),
      control ? reinterpret_cast<SUBR>(csnd::kperf<T>) : nullptr,
      has_deinit ? reinterpret_cast<SUBR>(csnd::deinit<T>) : nullptr);
#else
  return csnd::plugin<T>(cs, name, control ? csnd::thread::ik : csnd::thread::i);
#endif
}

// Asks for the block's deinit() at the end of its note: Csound 6 takes the
// request at init, note by note; Csound 7 has it from the opcode table.
template <class T> void register_deinit([[maybe_unused]] T *block) {
#if !TOVRIK_CSOUND_7
  block->csound->plugin_deinit(block);
#endif
}

} // namespace tovrik
