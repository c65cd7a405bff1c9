// Making, parsing, loading, serialising, saving, merging and destroying
// whole documents.

#include <optional>

#include "convert/document_text.h"
#include "frame/frame.h"
#include "frame/last_text.h"
#include "json/access.h"
#include "json/files.h"
#include "json/reader.h"
#include "opcodes/input_file.h"
#include "store/scratch_text.h"

namespace tovrik {

// jsoninit: a new, empty object document.
struct NewDocument : Operation<1, 0> {
  static constexpr Types init_types{"i", "", "jsoninit"};
  static constexpr bool on_document = false;
  void work() {
    slot = &store->create(
        build_document([](arena &memory) { return json::make_object(0, memory); }), out()[0]);
  }
};

// jsonloads: the slot is made before the parse, so a bad text still leaves
// the handle written and a live null document.
struct LoadText : Operation<1, 1> {
  static constexpr int text_input = 0;
  static constexpr Types init_types{"i", "S", "jsonloads"};
  static constexpr bool on_document = false;
  void work() {
    slot = &store->create(json(), out()[0]);
    std::string_view text = host_text(in().str_data(text_input));
    slot->document = build_document([&](arena &memory) { return parse(text, memory); });
  }
};

// jsondumps, jsondumpsk: the document's text, pretty unless the flag is
// other than 1.
struct DumpText : Operation<1, 2> {
  static constexpr int pretty_input = 1;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"S", "ip", "jsondumps"};
  static constexpr Types control_types{"S", "ip", "jsondumpsk"};
  TextOutputCache cache;
  void work() {
    write_document_text(host(), out().str_data(0), document(),
                        in()[pretty_input], &cache);
  }
};

// jsondestroy: releases the document; the slot stays taken, its handle
// reports "object has been destroyed" from then on.
struct DestroyDocument : Operation<0, 1> {
  static constexpr Types init_types{"", "i", "jsondestroy"};
  void work() { Store::release(*slot); }
};

// jsonload: the slot is made only once the file has parsed.
struct LoadFile : Operation<1, 1> {
  static constexpr int name_input = 0;
  static constexpr Types init_types{"i", "S", "jsonload"};
  static constexpr bool on_document = false;
  void work() {
    const std::string path = require_input_file(
        host(), std::string(host_text(in().str_data(name_input))));
    tovrik::document value =
        build_document([&](arena &memory) { return parse_file(path, memory); });
    slot = &store->create(std::move(value), out()[0]);
  }
};

// jsonloadsk: parses a text into an existing document at control rate,
// for JSON that arrives every period (OSC, a network channel). Only a text
// that differs from the last one is parsed; the handle stays the same.
// The status output is 1 in a period that parsed a new text into the
// document, 0 when the text was unchanged, -1 when a new text was refused
// (the document then kept as it was); the reason output holds why the
// last text was refused, "" once a text parses. Nothing stops the note. The text is
// parsed into a second document of the opcode's own, which then takes the
// place of the old one, so the two take turns and their memory is reused.
struct ParseState {
  tovrik::document spare;
  // The reader's stacks, made at the first parse and kept between texts.
  std::optional<parse_workspace> workspace;
  LastText last;
};
struct ParseText : Operation<2, 2, ParseState> {
  static constexpr int text_input = 1;
  static constexpr int status_output = 0;
  static constexpr int reason_output = 1;
  static constexpr Types control_types{"kS", "iS", "jsonloadsk"};
  static constexpr bool on_document = false;
  static constexpr bool works_at_init = true;
  TextOutputCache reason;

  void prepare() {
    state().last.forget();
    try {
      resolve();
    } catch (const std::exception &e) {
      slot = nullptr;
      refuse(e.what()); // kept for the rest of the note
    }
  }
  void work() {
    tovrik::document &spare = state().spare;
    std::optional<parse_workspace> &workspace = state().workspace;
    LastText &last = state().last;
    const std::string_view text = host_text(in().str_data(text_input));
    // A document destroyed meanwhile is reported whether or not the text
    // changed, from the first period after the destroy on.
    if (slot && !slot->live) {
      refuse(destroyed_message);
      return;
    }
    if (last.same(text)) {
      out()[status_output] = 0;
      return;
    }
    last.remember(text);
    if (!slot) {
      out()[status_output] = -1;
      return;
    }
    try {
      if (!workspace)
        workspace.emplace();
      spare.rebuild([&](arena &memory) { return parse(text, memory, *workspace); });
    } catch (const std::exception &e) {
      refuse(e.what());
      return;
    }
    slot->document.swap(spare);
    out()[status_output] = 1;
    write_text_output(host(), out().str_data(reason_output), "", &reason);
  }
  void refuse(const char *why) {
    out()[status_output] = -1;
    write_text_output(host(), out().str_data(reason_output), why, &reason);
  }
};

// jsondump: replaces the file only once the whole text is written.
struct DumpFile : Operation<0, 3> {
  static constexpr int name_input = 1;
  static constexpr int pretty_input = 2;
  static constexpr Access access = Access::read;
  static constexpr Types init_types{"", "iSp", "jsondump"};
  void work() {
    std::string &text = scratch_text();
    serialise(document(), in()[pretty_input], text);
    save_file(std::string(host_text(in().str_data(name_input))), text);
    trim_scratch_text();
  }
};

// jsonmerge: adds the source's members the target lacks; mode 1 also
// replaces those it has.
struct MergeDocuments : Operation<0, 3> {
  static constexpr int source_input = 1;
  static constexpr int mode_input = 2;
  static constexpr Types init_types{"", "iio", "jsonmerge"};
  void work() {
    json &target = document();
    const json &source = handles().resolve(in()[source_input]).document.root();
    // The engine must not read the members it inserts into: a document
    // merged into itself is merged from a copy.
    json copy;
    const json *from = &source;
    if (from == &target) {
      copy = json::copy_into(source, arena::heap());
      from = &copy;
    }
    if (in()[mode_input] == 1)
      merge_or_update(target, *from);
    else
      merge(target, *from);
  }
};

template struct Export<NewDocument>;
template struct Export<LoadText>;
template struct Export<DumpText>;
template struct Export<DestroyDocument>;
template struct Export<LoadFile>;
template struct Export<ParseText>;
template struct Export<DumpFile>;
template struct Export<MergeDocuments>;

} // namespace tovrik
