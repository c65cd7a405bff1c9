// Reading by JSON Pointer: input 1 the document, input 2 the pointer.
// The control-rate forms resolve the document at init and read it afresh
// every period.
#pragma once

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {

// jsonptr: a new document holding a copy of the value.
struct PointerDocument : Opcode<PointerDocument, 1, 2> {
  void on_init();
};

// jsonptrarr: one new document per element of the array found.
struct PointerHandles : Opcode<PointerHandles, 1, 2> {
  void on_init();
};

// jsonptrval.Sa, jsonptrval.Sak: the elements as texts.
struct PointerTexts : Opcode<PointerTexts, 1, 2> {
  void on_init();
};
struct PointerTextsK : ControlOpcode<PointerTextsK, 1, 2> {
  void on_perf();
};

// jsonptrval.S, jsonptrval.Sk: the value as text.
struct PointerText : Opcode<PointerText, 1, 2> {
  void on_init();
};
struct PointerTextK : ControlOpcode<PointerTextK, 1, 2> {
  TextOutputCache text;
  void on_perf();
};

// jsonptrval.i, jsonptrval.k: the value as a number.
struct PointerNumber : Opcode<PointerNumber, 1, 2> {
  void on_init();
};
struct PointerNumberK : ControlOpcode<PointerNumberK, 1, 2> {
  void on_perf();
};

// jsonptrval.ia, jsonptrval.ka: the elements as numbers.
struct PointerNumbers : Opcode<PointerNumbers, 1, 2> {
  void on_init();
};
struct PointerNumbersK : ControlOpcode<PointerNumbersK, 1, 2> {
  void on_perf();
};

// jsonptrhas, jsonptrhask: 1 when the pointer names a value, else 0; a
// malformed pointer is an answer, not an error.
struct PointerHas : Opcode<PointerHas, 1, 2> {
  void on_init();
};
struct PointerHasK : ControlOpcode<PointerHasK, 1, 2> {
  void on_perf();
};

} // namespace tovrik
