// What the opcode table names: an operation's form at a rate, under its
// first or second name. The table knows the operations only by their
// declared names; each family's file defines its operations and exports
// them (`template struct Export<Operation>;`, see frame.h).
#pragma once

#include "host/host.h"

namespace tovrik {

enum class Rate { init, control };

// Which of a form's names a row registers: most forms answer to one; some
// answer to a second as well, in a row of its own at its own table place.
enum class Name { first, second };

// The rows of one operation, made in its family's file.
// Adds the form of the given rate under the given name; false when the
// operation has no such form or name.
template <class Op> struct Export {
  static bool add(csnd::Csound *cs, Rate rate, Name name);
};

// One row of the opcode table.
struct TableRow {
  bool (*add)(csnd::Csound *, Rate, Name);
  Rate rate;
  Name name;
};

template <class Op>
constexpr TableRow Init{&Export<Op>::add, Rate::init, Name::first};
template <class Op>
constexpr TableRow Control{&Export<Op>::add, Rate::control, Name::first};
template <class Op>
constexpr TableRow ControlSecondName{&Export<Op>::add, Rate::control,
                                     Name::second};

} // namespace tovrik
