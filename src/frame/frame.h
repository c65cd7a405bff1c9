// The frame every opcode stands on: the host's block layout (header,
// outputs, inputs, engine pointer, offset and sample count, then the
// store and the slot of the opcode's document), its type strings, and the
// one error convention.
//
// An operation derives from Operation<Out, In, State>, gives the table
// rows of its forms (init_types when it runs once at init, control_types
// when it runs every control period: type strings and names) and writes
// one work(). Its family's file exports it (Export), and the opcode table
// in src/module/ places its rows. Form<Operation, Rate> is the opcode the
// host runs: at init it resolves the document of handle_input (unless the
// operation makes its document), then an init form does the work once and
// a control form does it every control period. work() reports failure by
// throwing; the frame turns any exception into one host error report whose
// text is the exception's message and a newline. No exception reaches the
// host. What an operation keeps between periods is its State, made at the
// note's first init and destroyed when the note ends; the block itself
// holds only plain values, valid as the zero bytes the host gives. While
// it works, a routine holds the locks of the documents it works on: shared
// when the operation says it only reads (access), alone otherwise, and
// those of its other document inputs (source_input, result_input) with it.
//
// Inputs and outputs are counted from 0, as in() and out() count them.
// Each operation names the inputs it reads (key_input, value_input, ...)
// and reads them by those names.
#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "host/host.h"
#include "host/host_number.h"
#include "host/host_version.h"
#include "store/after_locks.h"
#include "store/document_locks.h"
#include "store/store.h"
#include "frame/note_state.h"
#include "frame/failure.h"
#include "frame/host_reports.h"
#include "frame/rows.h"
#include "frame/running_mark.h"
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

// One form's row of the host's opcode table: its output and input type
// strings and the name it is registered under, with a second name where
// the same form answers to two (a row of its own, at its own table place).
struct Types {
  const char *out;
  const char *in;
  const char *name;
  const char *also = nullptr;
};

// The arguments a type string declares: one per type letter, "[]" marking
// an array of the type before it.
constexpr std::size_t argument_count(const char *types) {
  std::size_t n = 0;
  for (; *types; ++types)
    if (*types != '[' && *types != ']')
      ++n;
  return n;
}

// True when a type string declares an array.
constexpr bool declares_array(const char *types) {
  for (; *types; ++types)
    if (*types == '[')
      return true;
  return false;
}

// The type letter of argument n of a type string, and what follows it (the
// string's end when there is no such argument).
constexpr const char *argument_type(const char *types, std::size_t n) {
  std::size_t seen = 0;
  for (; *types; ++types) {
    if (*types == '[' || *types == ']')
      continue;
    if (seen++ == n)
      return types;
  }
  return types;
}

// True when argument n of a type string is an array.
constexpr bool argument_is_array(const char *types, std::size_t n) {
  const char *type = argument_type(types, n);
  return *type && type[1] == '[';
}

// True when argument n of a type string is a single string ("S").
constexpr bool argument_is_text(const char *types, std::size_t n) {
  const char *type = argument_type(types, n);
  return type[0] == 'S' && type[1] != '[';
}

// How an operation uses the document it works on. Routines that only read
// one document run side by side; one that changes it holds it alone.
enum class Access { read, change };

// State is what the operation keeps between periods (void for nothing):
// any C++ object, reached through state().
template <std::size_t Out, std::size_t In, class State = void>
struct Operation : Arguments<Out, In> {
  static constexpr std::size_t outputs = Out;
  static constexpr std::size_t inputs = In;
  // The input holding the handle of the document the operation works on.
  static constexpr int handle_input = 0;
  // Most operations work on the document handle_input names; those that
  // make their document say false.
  static constexpr bool on_document = true;
  static constexpr bool keeps_state = !std::is_void_v<State>;
  // A control form whose outputs are arrays works once at init too; one
  // that says true here does so whatever its outputs.
  static constexpr bool works_at_init = false;
  // Work that reads, compares or writes numbers of a document runs with the
  // host's flush-to-zero mode off; an operation that never does (a size, a
  // type, keys) says false and saves the switch.
  static constexpr bool handles_numbers = true;
  // An operation that only reads its document says so.
  static constexpr Access access = Access::change;
  // Inputs holding handles of other documents the operation uses while it
  // works on its own, -1 for none: one it copies from (a handle or an
  // array of handles), and one whose document it changes.
  static constexpr int source_input = -1;
  static constexpr int result_input = -1;

  // The host instance's store, found at init, and the slot of the
  // document this opcode works on.
  Store *store;
  Slot *slot;
  NoteState<State> note_state;
  // The lock set of the routine under way, while it holds one (null
  // otherwise): it found the slots of the other document inputs already.
  const DocumentLocks *locks;

  // Where the work finds the documents its other handle inputs name, each
  // resolved once per run.
  HandleLookup handles() const { return {*store, locks}; }

  template <class S = State> S &state() { return note_state.get(); }

  CSOUND *host() { return host_of(this->csound); }

  // Init-time set-up of an operation's own, run after the document is
  // resolved and before any work.
  void prepare() {}

  // Resolves the handle in input `n` into the slot field.
  void resolve(int n = handle_input) {
    slot = &store->resolve(this->in()[n]);
  }
  // The same for an operation that never stops the note: a handle that
  // names no live document leaves the slot null.
  void resolve_quietly(int n = handle_input) {
    try {
      resolve(n);
    } catch (const std::exception &) {
      slot = nullptr;
    }
  }
  // True while the resolved document is there to use.
  bool document_live() const { return slot && slot->live; }

  // The resolved document, refusing one that was destroyed after init.
  json &document() { return Store::document(*slot); }
};

template <class Op, Rate R> constexpr Types types_of() {
  if constexpr (R == Rate::init)
    return Op::init_types;
  else
    return Op::control_types;
}

template <class Op, Rate R> struct Form : Op {
  // The host allocates the block zero-filled and never constructs it.
  static_assert(std::is_trivially_copyable_v<Op> &&
                    std::is_trivially_destructible_v<Op>,
                "an opcode's block holds only plain values; objects go in "
                "its State");
  static constexpr const char *otypes = types_of<Op, R>().out;
  static constexpr const char *itypes = types_of<Op, R>().in;
  static_assert(argument_count(otypes) == Op::outputs,
                "output types disagree with the output count");
  static_assert(argument_count(itypes) == Op::inputs,
                "input types disagree with the input count");

  int init() {
    this->store = find_store(this->host());
    if (!this->store)
      return report_init_error(this->host(), "no document store");
    if constexpr (Op::keeps_state || R == Rate::control)
      register_note_end();
    if constexpr (R == Rate::control)
      running.begin();
    return guarded(
        [this] {
          if constexpr (Op::keeps_state)
            begin_note_state();
          // A block is reused by later notes: nothing of an earlier note's
          // document is kept.
          this->slot = nullptr;
          if constexpr (Op::on_document)
            this->resolve();
          this->prepare();
          holding_documents([this] {
            if constexpr (R == Rate::init)
              this->work();
            else if constexpr (declares_array(otypes) || Op::works_at_init)
              fill_once();
          });
        },
        [this](const char *m) { return report_init_error(this->host(), m); });
  }
  int kperf() {
    if (note_is_off(this))
      return OK;
    Running routine(running);
    if (!routine)
      return OK;
    return guarded(
        [this] {
          holding_documents([this] { this->work(); });
          stamp_text_outputs(std::make_index_sequence<Op::outputs>());
        },
        [this](const char *m) {
          return report_perf_error(this->host(), this, m);
        });
  }
  // The note has ended: its state goes, and the block may serve a later
  // note, whose first init makes the state anew.
  // A control form's routine that still runs on another thread is waited
  // for first. (Csound 7 calls this for every block whose row has it, also
  // where this note's init never reached the block.)
  int deinit() {
    if (!note_end_registered)
      return OK;
    if constexpr (R == Rate::control)
      running.end();
    if constexpr (Op::keeps_state)
      this->note_state.end();
    note_end_registered = false;
    return OK;
  }

private:
  // Whether this form's routine runs; zero-filled in a new block.
  RunningMark running;
  // Whether the end of this note is registered with the host: once per
  // note, since the host forgets it once the note ends and each
  // registration takes a block of the host's until then; a reinit, which
  // runs init again within the note, registers nothing.
  bool note_end_registered;

  void register_note_end() {
    if (note_end_registered)
      return;
    note_end_registered = true;
    register_deinit(this);
  }

  // Every string output counts as written in this period (see stamp_text).
  template <std::size_t... N>
  void stamp_text_outputs(std::index_sequence<N...>) {
    ((argument_is_text(otypes, N) ? stamp_text(this->out().str_data(N), this)
                                  : void()),
     ...);
  }

  // Made once per note; a reinit keeps the state as it is.
  void begin_note_state() {
    if (!this->note_state.begun())
      this->note_state.begin();
  }

  // A control form's array outputs are filled at init too, as the host's
  // own array opcodes size theirs, so the instrument can measure and index
  // them from the start. A failure here is left for the first period to
  // report: the note starts, as it did before.
  void fill_once() {
    try {
      this->work();
    } catch (const std::exception &) {
    }
  }

  // Runs the work holding the locks of the documents it works on: the one
  // resolved at init (none for an operation that makes its document: nobody
  // else knows the new handle yet) and those of its other document inputs.
  template <class Work> void holding_documents(Work work) {
    constexpr bool alone = Op::access == Access::change;
    if constexpr (Op::source_input >= 0 || Op::result_input >= 0) {
      DocumentLocks locks;
      if (this->slot)
        locks.add(*this->slot, alone);
      if constexpr (Op::source_input >= 0)
        add_sources(locks);
      if constexpr (Op::result_input >= 0)
        locks.add_handle(*this->store, this->in()[Op::result_input], true);
      locks.lock_all();
      struct Lent {
        const DocumentLocks *&to;
        ~Lent() { to = nullptr; }
      } lent{this->locks};
      this->locks = &locks;
      work();
    } else if (!this->slot) {
      work();
    } else if constexpr (alone) {
      std::unique_lock<DocumentLock> hold(this->slot->lock);
      work();
    } else {
      std::shared_lock<DocumentLock> hold(this->slot->lock);
      work();
    }
  }

  void add_sources(DocumentLocks &locks) {
    MYFLT *input = this->in()(Op::source_input);
    if constexpr (argument_is_array(itypes, Op::source_input)) {
      const ARRAYDAT &handles = *reinterpret_cast<const ARRAYDAT *>(input);
      for (std::size_t i = 0, n = element_count(handles); i < n; ++i)
        locks.add_handle(*this->store, handles.data[i], false);
    } else {
      locks.add_handle(*this->store, *input, false);
    }
  }

  // Runs the work, then the host work it left for after its locks (see
  // store/after_locks.h), then reports the first failure of either, outside
  // every lock and every exception handler.
  template <class Work, class Report> int guarded(Work work, Report report) {
    Failure failure;
    try {
      // The host performs with subnormals flushed to zero; documents keep
      // every number exactly.
      if constexpr (Op::handles_numbers) {
        exact_floats exact;
        work();
      } else {
        work();
      }
    } catch (const std::exception &e) {
      failure.keep(e.what());
    } catch (...) {
      failure.keep("unknown error");
    }
    try {
      AfterLocks::run_waiting(this->host());
    } catch (const std::exception &e) {
      failure.keep(e.what());
    } catch (...) {
      failure.keep("unknown error");
    }
    return failure ? report(failure.text()) : OK;
  }

};

// Adds one row of the host's opcode table: form F under `name`, run once
// at init or at init and then every control period. Every row the module
// registers is made here. A form that keeps state (F::keeps_state)
// registers its deinit itself, once per note, when it makes the state; the
// others need none. The host's answer is not examined (a refused name
// leaves the others usable).
template <class F>
void add_host_row(csnd::Csound *cs, const char *name, Rate rate) {
  const bool control = rate == Rate::control;
  append_opcode<F>(cs, name, control, F::keeps_state || control);
}

template <class Op, class = void> struct has_init_form : std::false_type {};
template <class Op>
struct has_init_form<Op, std::void_t<decltype(Op::init_types)>>
    : std::true_type {};
template <class Op, class = void> struct has_control_form : std::false_type {};
template <class Op>
struct has_control_form<Op, std::void_t<decltype(Op::control_types)>>
    : std::true_type {};

template <class Op, Rate R> bool add_form(csnd::Csound *cs, Name which) {
  constexpr Types types = types_of<Op, R>();
  const char *name = which == Name::second ? types.also : types.name;
  if (!name)
    return false;
  add_host_row<Form<Op, R>>(cs, name, R);
  return true;
}

// A family's file exports each operation it defines with
// `template struct Export<Operation>;`, which makes these rows there.
template <class Op>
bool Export<Op>::add(csnd::Csound *cs, Rate rate, Name name) {
  if (rate == Rate::init) {
    if constexpr (has_init_form<Op>::value)
      return add_form<Op, Rate::init>(cs, name);
  } else {
    if constexpr (has_control_form<Op>::value)
      return add_form<Op, Rate::control>(cs, name);
  }
  return false;
}

} // namespace tovrik
