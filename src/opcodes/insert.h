// Setting object members by key. An existing key has its value replaced.
#pragma once

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {

// jsoninsert: a copy of another document (or of this one, as it was).
struct InsertDocument : Opcode<InsertDocument, 0, 3> {
  void on_init();
};
// jsoninsert.a: an array of copies of documents.
struct InsertDocuments : Opcode<InsertDocuments, 0, 3> {
  void on_init();
};

// jsoninsertval / jsoninsertvalk: a string, number, or array of either.
struct InsertText : Opcode<InsertText, 0, 3> {
  void on_init();
};
struct InsertTextK : ControlOpcode<InsertTextK, 0, 3> {
  void on_perf();
};
struct InsertNumber : Opcode<InsertNumber, 0, 3> {
  void on_init();
};
struct InsertNumberK : ControlOpcode<InsertNumberK, 0, 3> {
  void on_perf();
};
struct InsertTexts : Opcode<InsertTexts, 0, 3> {
  void on_init();
};
struct InsertTextsK : ControlOpcode<InsertTextsK, 0, 3> {
  void on_perf();
};
struct InsertNumbers : Opcode<InsertNumbers, 0, 3> {
  void on_init();
};
struct InsertNumbersK : ControlOpcode<InsertNumbersK, 0, 3> {
  void on_perf();
};

// One member per pair of a key array and a value array; pairs set before a
// failing one stay set.
struct InsertTextPairs : Opcode<InsertTextPairs, 0, 3> {
  void on_init();
};
struct InsertTextPairsK : ControlOpcode<InsertTextPairsK, 0, 3> {
  void on_perf();
};
struct InsertNumberPairs : Opcode<InsertNumberPairs, 0, 3> {
  void on_init();
};
struct InsertNumberPairsK : ControlOpcode<InsertNumberPairsK, 0, 3> {
  void on_perf();
};

} // namespace tovrik
