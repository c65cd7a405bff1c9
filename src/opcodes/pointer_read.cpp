#include "opcodes/pointer_read.h"

#include "convert/to_documents.h"
#include "json/pointer.h"
#include "opcodes/pointer_input.h"

namespace tovrik {
namespace {

// The value named, inside the document: converted in place, never copied
// where a copy would change nothing.
const json &pointed(const json &document, csnd::Param<2> &in) {
  return jsonpointer::get(document, pointer_input(in));
}

} // namespace

void PointerDocument::on_init() {
  resolve();
  json copy(pointed(session->document, in()));
  out()[0] = store_document(host(), std::move(copy));
}

void PointerHandles::on_init() {
  resolve();
  json_to_handle_array(host(), pointed(session->document, in()),
                       array_arg(out()(0)));
}

void PointerTexts::on_init() {
  resolve();
  json_to_text_array(host(), pointed(session->document, in()),
                     array_arg(out()(0)));
}

void PointerTextsK::on_perf() {
  json_to_text_array(host(), pointed(document(), in()), array_arg(out()(0)));
}

void PointerText::on_init() {
  resolve();
  write_value_output(host(), out().str_data(0), pointed(session->document, in()),
                   nullptr);
}

void PointerTextK::on_perf() {
  write_value_output(host(), out().str_data(0), pointed(document(), in()), &text);
}

void PointerNumber::on_init() {
  resolve();
  out()[0] = json_to_number(pointed(session->document, in()));
}

void PointerNumberK::on_perf() {
  out()[0] = json_to_number(pointed(document(), in()));
}

void PointerNumbers::on_init() {
  resolve();
  json_to_number_array(host(), pointed(session->document, in()),
                       array_arg(out()(0)));
}

void PointerNumbersK::on_perf() {
  json_to_number_array(host(), pointed(document(), in()), array_arg(out()(0)));
}

void PointerHas::on_init() {
  resolve();
  out()[0] = jsonpointer::contains(session->document, pointer_input(in()));
}

void PointerHasK::on_perf() {
  out()[0] = jsonpointer::contains(document(), pointer_input(in()));
}

} // namespace tovrik
