#include "opcodes/pointer_write.h"

#include "convert/convert.h"
#include "json/pointer.h"
#include "opcodes/pointer_input.h"

namespace tovrik {
namespace {

void add_at(json &document, csnd::Param<3> &in, json value) {
  jsonpointer::add(document, require_utf8_pointer(pointer_input(in)),
                   std::move(value), true);
}

void replace_at(json &document, csnd::Param<3> &in, json value) {
  jsonpointer::replace(document, require_utf8_pointer(pointer_input(in)),
                       std::move(value), true);
}

} // namespace

void PointerAddText::on_init() {
  resolve();
  add_at(session->document, in(), text_to_json(in().str_data(2)));
}

void PointerAddTextK::on_perf() {
  add_at(document(), in(), text_to_json(in().str_data(2)));
}

void PointerAddNumber::on_init() {
  resolve();
  add_at(session->document, in(), number_to_json(in()[2]));
}

void PointerAddNumberK::on_perf() {
  add_at(document(), in(), number_to_json(in()[2]));
}

void PointerAddDocument::on_init() {
  resolve();
  add_at(session->document, in(), copy_document(host(), in()[2]));
}

void PointerRemove::on_init() {
  resolve();
  jsonpointer::remove(session->document, pointer_input(in()));
}

void PointerRemoveK::on_perf() {
  jsonpointer::remove(document(), pointer_input(in()));
}

void PointerReplaceText::on_init() {
  resolve();
  replace_at(session->document, in(), text_to_json(in().str_data(2)));
}

void PointerReplaceTextK::on_perf() {
  replace_at(document(), in(), text_to_json(in().str_data(2)));
}

void PointerReplaceNumber::on_init() {
  resolve();
  replace_at(session->document, in(), number_to_json(in()[2]));
}

void PointerReplaceNumberK::on_perf() {
  replace_at(document(), in(), number_to_json(in()[2]));
}

void PointerReplaceDocument::on_init() {
  resolve();
  replace_at(session->document, in(), copy_document(host(), in()[2]));
}

} // namespace tovrik
