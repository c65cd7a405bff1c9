// The module's entry points and the opcode table: the families' rows in
// table order, which is the order the host receives them. Where two rows
// share a name, the host tries them in that order. Rows added to the table
// later come after its first rows.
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
  register_types_and_keys(cs);
  register_members(cs);
  register_sizes(cs);
  register_insert(cs);
  register_path(cs);
  register_pointer_read(cs);
  register_pointer_write(cs);
  register_arrays(cs);
  register_pointer_read_second_names(cs);

  register_control_parse(cs);
  register_control_type(cs);
  register_control_query(cs);
  register_pointer_follow(cs);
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
