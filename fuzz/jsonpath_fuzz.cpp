// JSONPath compile, evaluate and replace. Input: the document, the path
// and the new value as NUL-separated fields. Evaluation leaves the
// document alone and yields an array; a replacement leaves a whole
// document.
#include "fuzz_input.h"
#include "json/jsonpath/jsonpath.h"

using namespace tovrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char *>(data), size);
  json document = fuzz::document_or(fuzz::next_field(rest), json::make_object(0, arena::heap()));
  std::string_view path = fuzz::next_field(rest);
  std::string_view value_text = fuzz::next_field(rest);
  json value = fuzz::value_of(value_text);

  jsonpath::expression expr;
  try {
    expr = jsonpath::make_expression(path);
  } catch (const std::exception &) {
    // jsonpath_error, or the regex library's message for a bad pattern.
    return 0;
  }
  json before = json::copy_into(document, arena::heap());
  try {
    json result = jsonpath::evaluate(expr, document, arena::heap());
    if (!result.is_array())
      fuzz::broken("a query yields an array", result, document);
    fuzz::expect_whole("a query result is whole", result);
  } catch (const std::exception &) {
    // A computed index that names nothing, bounded regex work and the
    // like: a clear error, nothing changed.
  }
  fuzz::expect_equal("a query changes nothing", document, before);
  try {
    jsonpath::replace(expr, document, value);
  } catch (const std::exception &) {
  }
  fuzz::expect_whole("a replaced document is whole", document);
  return 0;
}
