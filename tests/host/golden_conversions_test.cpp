// The golden rows' conversions of a document into host values, made by the
// conversions the opcodes call: its text (as_string), its elements' texts
// (as_vector) and its keys (keys), or the error each gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/convert.h"
#include "json/reader.h"
#include "support/golden_rows.h"
#include "support/host.h"
#include "support/host_records.h"

using namespace tovrik;
using test::has;
using test::text_of;

namespace {

// Host strings end at their first NUL, so a text the library gives with a
// NUL in it reaches the orchestra up to there.
std::string host_string(std::string text) {
  return text.substr(0, text.find('\0'));
}

std::vector<std::string> members_of(const ARRAYDAT &array) {
  std::vector<std::string> texts;
  const auto *members = reinterpret_cast<const STRINGDAT *>(array.data);
  for (int i = 0; array.sizes && i < array.sizes[0]; ++i)
    texts.emplace_back(members[i].data);
  return texts;
}

std::vector<std::string> expected_texts(const json &list) {
  std::vector<std::string> texts;
  for (const json *e = list.array_begin(); e != list.array_end(); ++e)
    texts.push_back(host_string(std::string(e->string_view())));
  return texts;
}

template <class Convert>
std::string error_of(Convert &&convert) {
  try {
    convert();
  } catch (const std::exception &e) {
    return e.what();
  }
  return "(no error)";
}

class GoldenConversions : public ::testing::Test {
protected:
  test::Host host;

  // A row of a document file: the conversions it pins, made on its
  // document.
  void check(const json &row, const json &doc, const std::string &where) {
    if (has(row, "as_string")) {
      STRINGDAT out{};
      write_value_output(host.csound(), out, doc);
      EXPECT_EQ(std::string(out.data), host_string(text_of(row, "as_string")))
          << where;
    }
    auto texts = test::fresh_array<STRINGDAT>();
    std::string failure =
        error_of([&] { json_to_text_array(host.csound(), doc, texts); });
    if (const json *v = row.find("as_vector")) {
      EXPECT_EQ(members_of(texts), expected_texts(*v)) << where;
    }
    if (has(row, "as_vector_error")) {
      EXPECT_EQ(failure, text_of(row, "as_vector_error")) << where;
    }
    auto keys = test::fresh_array<STRINGDAT>();
    failure = error_of(
        [&] { json_keys_to_text_array(host.csound(), doc, keys); });
    if (const json *k = row.find("keys")) {
      EXPECT_EQ(members_of(keys), expected_texts(*k)) << where;
    }
    if (has(row, "keys_error")) {
      EXPECT_EQ(failure, text_of(row, "keys_error")) << where;
    }
  }

  void run(const std::string &file) {
    std::vector<json> rows = test::read_rows(file);
    std::size_t checked = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (has(rows[i], "error"))
        continue;
      const std::string where = test::label(file, i, rows[i]);
      json doc;
      try {
        doc = parse(test::row_input(rows[i]), arena::heap());
      } catch (const std::exception &e) {
        ADD_FAILURE() << where << ": " << e.what();
        continue;
      }
      check(rows[i], doc, where);
      ++checked;
    }
    EXPECT_GT(checked, 0u) << file;
  }
};

TEST_F(GoldenConversions, ParseRows) { run("parse.jsonl"); }
TEST_F(GoldenConversions, ParseGeneratedRows) { run("parse-generated.jsonl"); }
TEST_F(GoldenConversions, EncodeRows) { run("encode.jsonl"); }

} // namespace
