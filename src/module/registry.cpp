// The module's entry points and the table of every opcode family it
// offers. Each family registers its own rows in its own order; where two
// rows share a name, the host tries them in that order.
#include "host/host.h"
#include "opcodes/arrays.h"
#include "opcodes/documents.h"
#include "opcodes/insert.h"
#include "opcodes/inspect.h"
#include "opcodes/members.h"
#include "opcodes/path.h"
#include "opcodes/pointer_read.h"
#include "opcodes/pointer_write.h"
#include "store/session.h"

namespace tovrik {
namespace {

void register_opcodes(csnd::Csound *cs) {
  register_documents(cs);
  register_inspect(cs);
  register_members(cs);
  register_insert(cs);
  register_path(cs);
  register_pointer_read(cs);
  register_pointer_write(cs);
  register_arrays(cs);
}

} // namespace
} // namespace tovrik

extern "C" {

PUBLIC int csoundModuleCreate(CSOUND *) { return 0; }

PUBLIC int csoundModuleInit(CSOUND *csound) {
  tovrik::prepare_store(csound);
  tovrik::register_opcodes(reinterpret_cast<csnd::Csound *>(csound));
  return 0;
}

PUBLIC int csoundModuleDestroy(CSOUND *) { return 0; }

} // extern "C"
