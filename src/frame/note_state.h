// Room in an opcode's block for what its operation keeps from one period
// to the next during a note (a document, a compiled expression, working
// lists). The host allocates the block zero-filled and never constructs
// it, so only plain bytes may live there: the state is begun in place at
// the note's first init and ended at the note's end (deinit). All zero is
// "not begun".
#pragma once

#include <new>

#include "host/host.h"

namespace tovrik {

template <class State> class NoteState {
public:
  bool begun() const { return begun_; }
  // A state begun by an earlier init of the same note is kept: a reinit
  // runs init again within the note.
  void begin() {
    csnd::constr(reinterpret_cast<State *>(bytes_));
    begun_ = true;
  }
  void end() noexcept {
    if (begun_) {
      csnd::destr(&get());
      begun_ = false;
    }
  }
  State &get() { return *std::launder(reinterpret_cast<State *>(bytes_)); }

private:
  alignas(State) unsigned char bytes_[sizeof(State)];
  bool begun_;
};

// An operation that keeps nothing.
template <> class NoteState<void> {};

} // namespace tovrik
