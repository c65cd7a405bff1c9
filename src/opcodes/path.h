// JSONPath query and replace.
#pragma once

#include "frame/frame.h"

namespace tovrik {

// jsonpath: a new document holding an array of copies of what the
// expression selects. The handle is made only once the query succeeded.
struct PathQuery : Opcode<PathQuery, 1, 2> {
  void on_init();
};

// jsonpathrplval.S / .i: every selected node becomes the string, or the
// number narrowed to single precision.
struct PathReplaceText : Opcode<PathReplaceText, 0, 3> {
  void on_init();
};
struct PathReplaceNumber : Opcode<PathReplaceNumber, 0, 3> {
  void on_init();
};

// The same every control period, with the expression text of that period,
// on the document resolved at init.
struct PathReplaceTextK : ControlOpcode<PathReplaceTextK, 0, 3> {
  void on_perf();
};
struct PathReplaceNumberK : ControlOpcode<PathReplaceNumberK, 0, 3> {
  void on_perf();
};

} // namespace tovrik
