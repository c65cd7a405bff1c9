// JSON Pointer operations on random documents. Input: one operation byte,
// then the document, the pointer and the value as NUL-separated fields.
// Reads agree with each other; a write that fails leaves the document as
// it was, and one that succeeds leaves the value where the pointer names.
#include "fuzz_input.h"
#include "json/pointer.h"

using namespace tovrik;
namespace ptr = tovrik::jsonpointer;

namespace {

void check_reads(const json &document, std::string_view pointer) {
  ptr::errc code = ptr::errc::ok;
  const json *found = ptr::find(document, pointer, code);
  bool contained = ptr::contains(document, pointer);
  if (contained != (found != nullptr) || (found != nullptr) != (code == ptr::errc::ok))
    fuzz::broken("find and contains agree", document, json(pointer));
  try {
    const json &got = ptr::get(document, pointer);
    if (&got != found)
      fuzz::broken("get names what find names", document, json(pointer));
  } catch (const jsonpointer_error &e) {
    if (found || std::string_view(e.what()) != ptr::message(code))
      fuzz::broken("get fails as find does", document, json(pointer));
  }
}

// Runs a write on the document; on failure the document must be unchanged.
template <class Write>
bool write_or_keep(json &document, Write write) {
  json before = json::copy_into(document, arena::heap());
  try {
    write();
    fuzz::expect_whole("a written document stays whole", document);
    return true;
  } catch (const jsonpointer_error &) {
    fuzz::expect_equal("a failed write changes nothing", document, before);
    return false;
  }
}

// Where a write puts its value: a pointer with no tokens writes the member
// with the empty key, not the whole document.
std::string_view written_at(std::string_view pointer) {
  return pointer.empty() || pointer == "#" ? "/" : pointer;
}

// After an add, the pointer names the value, unless its last token is "-"
// (an append), which no read resolves.
void expect_added(const json &document, std::string_view pointer,
                  const json &value) {
  ptr::errc code = ptr::errc::ok;
  const json *found = ptr::find(document, written_at(pointer), code);
  if (found)
    fuzz::expect_equal("add puts the value where the pointer names", *found,
                       value);
  else if (code != ptr::errc::index_exceeds_array_size)
    fuzz::broken("an added value can be found", document, json(pointer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  int op = data[0] % 6;
  std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
  json document = fuzz::document_or(fuzz::next_field(rest), json());
  std::string_view pointer = fuzz::next_field(rest);
  std::string_view value_text = fuzz::next_field(rest);
  json value = fuzz::value_of(value_text);
  bool create = (data[0] / 6) & 1;

  check_reads(document, pointer);
  switch (op) {
  case 0:
    break;
  case 1:
  case 2:
    if (write_or_keep(document, [&] { ptr::add(document, pointer, json::copy_into(value, arena::heap()), create); }))
      expect_added(document, pointer, value);
    break;
  case 3:
  case 4:
    if (write_or_keep(document,
                      [&] { ptr::replace(document, pointer, json::copy_into(value, arena::heap()), create); }))
      fuzz::expect_equal("replace puts the value where the pointer names",
                         ptr::get(document, written_at(pointer)), value);
    break;
  case 5:
    write_or_keep(document, [&] { ptr::remove(document, pointer); });
    break;
  }
  check_reads(document, pointer);
  return 0;
}
