#include "opcodes/arrays.h"

#include "convert/to_documents.h"

namespace tovrik {

void ArrayTexts::on_init() {
  resolve();
  json_to_text_array(host(), document(), array_arg(out()(0)));
}

void ArrayTextsK::on_perf() {
  json_to_text_array(host(), document(), array_arg(out()(0)));
}

void ArrayNumbers::on_init() {
  resolve();
  json_to_number_array(host(), document(), array_arg(out()(0)));
}

void ArrayNumbersK::on_perf() {
  json_to_number_array(host(), document(), array_arg(out()(0)));
}

void ArrayHandles::on_init() {
  resolve();
  json_to_handle_array(host(), document(), array_arg(out()(0)));
}

} // namespace tovrik
