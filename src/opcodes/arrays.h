// Taking a JSON array apart into a host array.
#pragma once

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {

// jsonarrval.S: each element's text.
struct ArrayTexts : Opcode<ArrayTexts, 1, 1> {
  void on_init();
};

struct ArrayTextsK : ControlOpcode<ArrayTextsK, 1, 1> {
  void on_perf();
};

// jsonarrval.i: each element's number.
struct ArrayNumbers : Opcode<ArrayNumbers, 1, 1> {
  void on_init();
};

struct ArrayNumbersK : ControlOpcode<ArrayNumbersK, 1, 1> {
  void on_perf();
};

// jsonarr: one new document per element.
struct ArrayHandles : Opcode<ArrayHandles, 1, 1> {
  void on_init();
};

} // namespace tovrik
