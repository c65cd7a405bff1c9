// Adding, removing and replacing by JSON Pointer: input 1 the document,
// input 2 the pointer, input 3 the value. Members missing on the way to the
// place are created as objects by add and replace. A change that fails
// leaves the document as it was.
#pragma once

#include "frame/frame.h"

namespace tovrik {

// jsonptraddval.S, jsonptraddvalk.S: add a string.
struct PointerAddText : Opcode<PointerAddText, 0, 3> {
  void on_init();
};
struct PointerAddTextK : ControlOpcode<PointerAddTextK, 0, 3> {
  void on_perf();
};

// jsonptraddval.i, jsonptraddvalk.i: add a number.
struct PointerAddNumber : Opcode<PointerAddNumber, 0, 3> {
  void on_init();
};
struct PointerAddNumberK : ControlOpcode<PointerAddNumberK, 0, 3> {
  void on_perf();
};

// jsonptradd: add a copy of the document of input 3, taken before the
// change (also when it is the document changed).
struct PointerAddDocument : Opcode<PointerAddDocument, 0, 3> {
  void on_init();
};

// jsonptrrm, jsonptrrmk: remove.
struct PointerRemove : Opcode<PointerRemove, 0, 2> {
  void on_init();
};
struct PointerRemoveK : ControlOpcode<PointerRemoveK, 0, 2> {
  void on_perf();
};

// jsonptrrplval.S, jsonptrrplvalk.S: replace by a string.
struct PointerReplaceText : Opcode<PointerReplaceText, 0, 3> {
  void on_init();
};
struct PointerReplaceTextK : ControlOpcode<PointerReplaceTextK, 0, 3> {
  void on_perf();
};

// jsonptrrplval.i, jsonptrrplvalk.i: replace by a number.
struct PointerReplaceNumber : Opcode<PointerReplaceNumber, 0, 3> {
  void on_init();
};
struct PointerReplaceNumberK : ControlOpcode<PointerReplaceNumberK, 0, 3> {
  void on_perf();
};

// jsonptrrpl: replace by a copy of the document of input 3.
struct PointerReplaceDocument : Opcode<PointerReplaceDocument, 0, 3> {
  void on_init();
};

} // namespace tovrik
