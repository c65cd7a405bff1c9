// The frame every opcode stands on: the host's block layout (header,
// outputs, inputs, engine pointer, offset and sample count, then the
// session of the opcode's document), and the one error convention.
//
// An opcode derives from Opcode<Self, Out, In> and writes on_init() and,
// for control-rate opcodes, on_perf(). Both report failure by throwing;
// the frame turns any exception into one host error report whose text is
// the exception's message and a newline. No exception reaches the host.
#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <string>

#include "host/host.h"
#include "store/session.h"
#include "json/float_modes.h"

namespace tovrik {

// Argument slots: csnd::Plugin for opcodes with outputs, csnd::InPlug for
// those without. in() and out() name them the same way for both.
template <std::size_t Out, std::size_t In>
struct Arguments : csnd::Plugin<Out, In> {
  csnd::Param<In> &in() { return this->inargs; }
  csnd::Param<Out> &out() { return this->outargs; }
};
template <std::size_t In> struct Arguments<0, In> : csnd::InPlug<In> {
  csnd::Param<In> &in() { return this->args; }
};

// Reports an error through the host with the fixed format "%s\n", so a "%"
// in a key or a path reaches the orchestra unchanged.
int report_init_error(CSOUND *host, const char *message);
int report_perf_error(CSOUND *host, OPDS *block, const char *message);

template <class Self, std::size_t Out, std::size_t In>
struct Opcode : Arguments<Out, In> {
  // The document this opcode works on; set at init. The host allocates
  // blocks zero-filled and never constructs them, so fields have no
  // initialisers.
  JsonSession *session;
  // The host instance's document lock, found at init.
  std::mutex *lock;

  CSOUND *host() { return host_of(this->csound); }

  int init() {
    lock = &document_lock(host());
    return guarded(
        [this] { static_cast<Self *>(this)->on_init(); },
        [this](const char *m) { return report_init_error(host(), m); });
  }
  int kperf() {
    return guarded(
        [this] { static_cast<Self *>(this)->on_perf(); },
        [this](const char *m) { return report_perf_error(host(), this, m); });
  }

  // Defaults: nothing to do.
  void on_init() {}
  void on_perf() {}

  // Resolves the handle in input `n` into the session field.
  void resolve(int n = 0) { session = &get_session(host(), this->in()[n]); }

  // The resolved document, refusing one that was destroyed after init.
  json &document() {
    if (!session->live)
      throw std::runtime_error("object has been destroyed");
    return session->document;
  }

private:
  template <class Work, class Report> int guarded(Work work, Report report) {
    try {
      std::lock_guard<std::mutex> hold(*lock);
      // The host performs with subnormals flushed to zero; documents keep
      // every number exactly.
      exact_floats exact;
      work();
      return OK;
    } catch (const std::exception &e) {
      return report(e.what());
    } catch (...) {
      return report("unknown error");
    }
  }
};

// Control-rate opcodes resolve their document at init and do their whole
// work every control period.
template <class Self, std::size_t Out, std::size_t In>
struct ControlOpcode : Opcode<Self, Out, In> {
  void on_init() { this->resolve(); }
};

} // namespace tovrik
