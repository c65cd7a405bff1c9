// How an opcode reports a failure to the host and learns that its note is
// off: the one place that reads or writes the host's own record of a note
// (its instance's actflg and pds) and of an opcode's place in it (nxtp).
// Every error path of the frame comes through here, each field's use with
// its reason beside it, so a port to another host API changes this file.
#pragma once

#include "host/host.h"

namespace tovrik {

// Reports an error through the host with the fixed format "%s\n", so a "%"
// in a key or a path reaches the orchestra unchanged.
int report_init_error(CSOUND *host, const char *message);
// A failed control pass turns the note off and ends its period there, as
// the host's own turnoff does. Under -j N the host's worker loop does not
// stop at an error: it runs the rest of the note, and a second report would
// turn the same note off again, which links it into the host's free list
// twice and makes the host loop for ever. Reports are made one at a time,
// since turning a note off changes lists every thread shares.
int report_perf_error(CSOUND *host, OPDS *block, const char *message);
// True when the note the block belongs to has been turned off during this
// period (by an error of another opcode, ours or the host's); its opcodes
// then do nothing.
bool note_is_off(const OPDS *block);

} // namespace tovrik
