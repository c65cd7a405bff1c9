// Parsing, loading, serialising, saving and merging documents.
#pragma once

#include "convert/convert.h"
#include "frame/frame.h"

namespace tovrik {

// jsonloads: the slot is made before the parse, so a bad text still leaves
// the handle written and a live null document.
struct LoadText : Opcode<LoadText, 1, 1> {
  void on_init();
};

// jsondumps: the document's text, pretty unless the flag is other than 1.
struct DumpText : Opcode<DumpText, 1, 2> {
  void on_init();
};

// jsondumpsk: the same every control period.
struct DumpTextK : ControlOpcode<DumpTextK, 1, 2> {
  TextOutputCache cache;
  void on_perf();
};

// jsonload: the slot is made only once the file has parsed.
struct LoadFile : Opcode<LoadFile, 1, 1> {
  void on_init();
};

// jsondump: replaces the file only once the whole text is written.
struct DumpFile : Opcode<DumpFile, 0, 3> {
  void on_init();
};

// jsonmerge: adds the source's members the target lacks; mode 1 also
// replaces those it has.
struct MergeDocuments : Opcode<MergeDocuments, 0, 3> {
  void on_init();
};

} // namespace tovrik
