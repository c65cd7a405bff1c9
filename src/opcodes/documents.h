// jsoninit and jsondestroy: making an empty document and retiring one.
#pragma once

#include "frame/frame.h"

namespace tovrik {

// jsoninit: a new, empty object document.
struct NewDocument : Opcode<NewDocument, 1, 1> {
  void on_init();
};

// jsondestroy: releases the document; the slot stays taken, its handle
// reports "object has been destroyed" from then on.
struct DestroyDocument : Opcode<DestroyDocument, 0, 1> {
  void on_init();
};

} // namespace tovrik
