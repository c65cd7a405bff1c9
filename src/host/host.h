// The host's headers, included in one place. The host's own C++ plugin
// framework lays out every opcode block.
#pragma once

// The host's headers define short macros that clash with parts of the
// standard library, so those parts come first.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <csdl.h>
#include <plugin.h>

namespace tovrik {

// The host's C interface, reached from the framework's engine pointer.
inline CSOUND *host_of(csnd::Csound *engine) {
  return reinterpret_cast<CSOUND *>(engine);
}

} // namespace tovrik
