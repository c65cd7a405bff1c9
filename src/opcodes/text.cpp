/*
 * Fills documents from text or files, writes them back out, and merges one into another. The two
 * loading routines claim a slot and give its handle as output 0. The others work on a document
 * that already exists, and only the merge changes it.
 */
#include "opcodes/text.h"

#include "convert/document_text.h"
#include "json/files.h"
#include "json/access.h"
#include "json/reader.h"

namespace tovrik {

void LoadText::on_init() {
  MYFLT handle = create_session(host(), &session);
  out()[0] = handle;
  session->live = 1;
  session->document = parse(host_text(in().str_data(0)));
}

void DumpText::on_init() {
  resolve();
  write_document_text(host(), out().str_data(0), document(), in()[1], nullptr);
}

void DumpTextK::on_perf() {
  write_document_text(host(), out().str_data(0), document(), in()[1], &cache);
}

void LoadFile::on_init() {
  // A throw here leaves output 0 unwritten and uses up no slot number.
  json value = parse_file(std::string(host_text(in().str_data(0))));
  MYFLT handle = create_session(host(), &session);
  out()[0] = handle;
  session->live = 1;
  session->document = std::move(value);
}

void DumpFile::on_init() {
  resolve();
  std::string &text = scratch_text(host());
  serialise(document(), in()[2], text);
  save_file(std::string(host_text(in().str_data(1))), text);
  trim_scratch_text(host());
}

void MergeDocuments::on_init() {
  resolve();
  json &target = document();
  const json &source = get_session(host(), in()[1]).document;
  // The engine must not read the members it inserts into: a document merged
  // into itself is merged from a copy.
  json copy;
  const json *from = &source;
  if (from == &target) {
    copy = source;
    from = &copy;
  }
  // Only exactly 1 overwrites members the target has; 0, 2 or 1.5 just adds the missing ones.
  if (in()[2] == 1)
    merge_or_update(target, *from);
  else
    merge(target, *from);
}

} // namespace tovrik
