// Reading one member by key or position, as a new document, a text or a
// number.
#pragma once

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {

// jsonget.S, jsonget.i: a new document holding a copy of the member.
struct DocumentByKey : Opcode<DocumentByKey, 1, 2> {
  void on_init();
};
struct DocumentByIndex : Opcode<DocumentByIndex, 1, 2> {
  void on_init();
};

// jsongetval: the member's text or number, once.
struct TextByKey : Opcode<TextByKey, 1, 2> {
  void on_init();
};
struct NumberByKey : Opcode<NumberByKey, 1, 2> {
  void on_init();
};
struct TextByIndex : Opcode<TextByIndex, 1, 2> {
  void on_init();
};
struct NumberByIndex : Opcode<NumberByIndex, 1, 2> {
  void on_init();
};

// jsongetvalk: the same every control period, with the key or position of
// that period.
struct TextByKeyK : ControlOpcode<TextByKeyK, 1, 2> {
  TextOutputCache cache;
  void on_perf();
};
struct NumberByKeyK : ControlOpcode<NumberByKeyK, 1, 2> {
  void on_perf();
};
struct TextByIndexK : ControlOpcode<TextByIndexK, 1, 2> {
  TextOutputCache cache;
  void on_perf();
};
struct NumberByIndexK : ControlOpcode<NumberByIndexK, 1, 2> {
  void on_perf();
};

} // namespace tovrik
