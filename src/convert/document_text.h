// A document's JSON text, pretty or compact by the orchestra's flag.
#pragma once

#include <string>

#include "convert/convert.h"

namespace tovrik {

// Appends the text: pretty when the flag is exactly 1, else compact.
void serialise(const json &document, MYFLT pretty, std::string &out);

// Serialises into a string output, reusing the output's block through the
// cache when given.
void write_document_text(CSOUND *host, STRINGDAT &out, const json &document,
                         MYFLT pretty, TextOutputCache *cache);

} // namespace tovrik
