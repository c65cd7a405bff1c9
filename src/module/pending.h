// A registered opcode whose routines are not written yet: it refuses to run.
#pragma once

#include <stdexcept>

#include "module/frame.h"

#define TOVRIK_PENDING_OPCODE(Name, Out, In)                                  \
  struct Name : Opcode<Name, Out, In> {                                       \
    void on_init() { throw std::runtime_error("opcode not available yet"); }  \
  };
