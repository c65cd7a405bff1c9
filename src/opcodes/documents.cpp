#include "opcodes/documents.h"

namespace tovrik {

void NewDocument::on_init() {
  MYFLT handle = create_session(host(), &session);
  out()[0] = handle;
  session->live = 1;
  session->document = json::make_object();
}

void DestroyDocument::on_init() {
  resolve();
  session->document = json();
  session->live = 0;
}

} // namespace tovrik
