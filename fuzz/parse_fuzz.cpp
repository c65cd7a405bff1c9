// The reader on any bytes, and the writers on whatever it reads:
// compact and pretty text read back to the same value, and writing the
// compact text again gives the same bytes.
#include "fuzz_input.h"

using namespace tovrik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  json value;
  try {
    value = parse(text, arena::heap());
  } catch (const ser_error &) {
    // The stream form fails on the same texts.
    try {
      parse_stream(text, arena::heap());
    } catch (const ser_error &) {
      return 0;
    }
    std::fprintf(stderr, "parse failed but parse_stream read the text\n");
    std::abort();
  }
  fuzz::expect_equal("parse_stream reads what parse reads",
                     parse_stream(text, arena::heap()), value);

  json copy = json::copy_into(value, arena::heap());
  fuzz::expect_equal("a copy equals its source", copy, value);

  json expected = fuzz::written_form(json::copy_into(value, arena::heap()));
  std::string compact = to_compact(value);
  json from_compact = parse(compact, arena::heap());
  fuzz::expect_equal("parse(compact(parse(x))) == parse(x)", from_compact,
                     expected);
  if (to_compact(from_compact) != compact)
    fuzz::broken("compact text is stable", from_compact, value);
  fuzz::expect_equal("pretty text reads back", parse(to_pretty(value), arena::heap()),
                     expected);
  return 0;
}
