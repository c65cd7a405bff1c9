// The module's entry points: the store of each host instance, and the
// opcode table.
#include "host/host.h"
#include "module/opcode_table.h"
#include "store/store.h"

extern "C" {

PUBLIC int csoundModuleCreate(CSOUND *) { return 0; }

PUBLIC int csoundModuleInit(CSOUND *csound) {
  tovrik::prepare_store(csound);
  tovrik::add_opcode_table(reinterpret_cast<csnd::Csound *>(csound));
  return 0;
}

PUBLIC int csoundModuleDestroy(CSOUND *) { return 0; }

} // extern "C"
