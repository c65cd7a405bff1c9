/*
 * Turns a document into JSON text by way of a scratch buffer.
 */
#include "convert/document_text.h"

#include "json/writer.h"
#include "store/scratch_text.h"

namespace tovrik {

void serialise(const json &document, MYFLT pretty, std::string &out) {
  // An exact comparison: 0, 2 and 0.5 all give compact text.
  if (pretty == 1)
    write_pretty(document, out);
  else
    write_compact(document, out);
}

void write_document_text(CSOUND *host, STRINGDAT &out, const json &document,
                         MYFLT pretty, TextOutputCache *cache) {
  std::string &text = scratch_text();
  serialise(document, pretty, text);
  write_text_output(host, out, text, cache);
  // Comes last because `text` refers to the scratch buffer itself.
  trim_scratch_text();
}

} // namespace tovrik
