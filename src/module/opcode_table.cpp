// The opcode table, whole and in order: one row per form and name, naming
// the operation each family's file defines and exports. The order is
// behaviour: where two rows share a name before the dot, the host takes
// the first whose types fit. The 76 rows of the first release come first,
// the rows added since after them.
//
// A new opcode is an operation defined and exported in its family's file
// (`template struct Export<Operation>;`), declared below and given its rows
// at the end of the table; then its manual page in docs/, its tests (the
// host's row list in tests/host/registry_test.cpp among them), and the
// lists users read: README.md, docs/index.md and risset.json.
#include "module/opcode_table.h"

#include "frame/rows.h"

namespace tovrik {

// src/opcodes/documents.cpp
struct NewDocument;
struct LoadText;
struct DumpText;
struct DestroyDocument;
struct LoadFile;
struct ParseText;
struct DumpFile;
struct MergeDocuments;
// src/opcodes/inspect.cpp
struct TypeCode;
struct TypeName;
struct Keys;
struct Size;
// src/opcodes/members.cpp
struct DocumentByKey;
struct DocumentByIndex;
struct TextByKey;
struct NumberByKey;
struct TextByIndex;
struct NumberByIndex;
// src/opcodes/insert.cpp
struct InsertDocument;
struct InsertDocuments;
struct InsertText;
struct InsertNumber;
struct InsertTexts;
struct InsertNumbers;
struct InsertTextPairs;
struct InsertNumberPairs;
// src/opcodes/path.cpp
struct PathQuery;
struct PathQueryInto;
struct PathReplaceText;
struct PathReplaceNumber;
// src/opcodes/pointer_read.cpp
struct PointerDocument;
struct PointerHandles;
struct PointerTexts;
struct PointerText;
struct PointerNumber;
struct PointerNumbers;
struct PointerHas;
struct FollowNumber;
struct FollowText;
struct FollowTextOrDefault;
struct FollowNumbers;
struct FollowTexts;
// src/opcodes/pointer_write.cpp
struct PointerAddText;
struct PointerAddNumber;
struct PointerAddDocument;
struct PointerReplaceText;
struct PointerReplaceNumber;
struct PointerReplaceDocument;
struct PointerRemove;
// src/opcodes/arrays.cpp
struct ArrayTexts;
struct ArrayNumbers;
struct ArrayHandles;
// src/opcodes/json_text_values.cpp
struct InsertJson;
struct PointerReplaceJson;
// src/opcodes/json_lines.cpp
struct LoadLines;
struct AppendLineAtInit;
struct AppendLineOnTrigger;
// src/opcodes/live_files.cpp
struct LoadFileLive;
struct SaveFileLive;

namespace {

constexpr TableRow opcode_table[] = {
    // Whole documents.
    Init<NewDocument>,
    Init<LoadText>,
    Init<DumpText>,
    Init<DestroyDocument>,
    Control<DumpText>,
    Init<LoadFile>,
    Init<DumpFile>,
    Init<MergeDocuments>,
    // Type and keys, members, size.
    Init<TypeCode>,
    Init<TypeName>,
    Init<Keys>,
    Control<Keys>,
    Init<DocumentByKey>,
    Init<DocumentByIndex>,
    Init<TextByKey>,
    Init<NumberByKey>,
    Init<TextByIndex>,
    Init<NumberByIndex>,
    Control<TextByKey>,
    Control<NumberByKey>,
    Control<TextByIndex>,
    Control<NumberByIndex>,
    Init<Size>,
    Control<Size>,
    // Members set by key.
    Init<InsertDocument>,
    Init<InsertDocuments>,
    Init<InsertText>,
    Control<InsertText>,
    Init<InsertNumber>,
    Control<InsertNumber>,
    Init<InsertTexts>,
    Control<InsertTexts>,
    Init<InsertNumbers>,
    Control<InsertNumbers>,
    Init<InsertTextPairs>,
    Control<InsertTextPairs>,
    Init<InsertNumberPairs>,
    Control<InsertNumberPairs>,
    // JSONPath.
    Init<PathQuery>,
    Init<PathReplaceText>,
    Control<PathReplaceText>,
    Init<PathReplaceNumber>,
    Control<PathReplaceNumber>,
    // JSON Pointer reads. jsonptrval.Sak and jsonptrval.Sk take the same
    // arguments as jsonptrval.Sa and jsonptrval.S, placed before them, so
    // the host always picks the init form there: those two rows are
    // unreachable, and kept because the table of the first release has
    // them. Their second names, jsonptrvalk, follow the array rows.
    Init<PointerDocument>,
    Init<PointerHandles>,
    Init<PointerTexts>,
    Control<PointerTexts>,
    Init<PointerText>,
    Control<PointerText>,
    Init<PointerNumber>,
    Control<PointerNumber>,
    Init<PointerNumbers>,
    Control<PointerNumbers>,
    Init<PointerHas>,
    Control<PointerHas>,
    // JSON Pointer changes.
    Init<PointerAddText>,
    Control<PointerAddText>,
    Init<PointerAddNumber>,
    Control<PointerAddNumber>,
    Init<PointerAddDocument>,
    Init<PointerRemove>,
    Control<PointerRemove>,
    Init<PointerReplaceText>,
    Control<PointerReplaceText>,
    Init<PointerReplaceNumber>,
    Control<PointerReplaceNumber>,
    Init<PointerReplaceDocument>,
    // Arrays taken apart.
    Init<ArrayTexts>,
    Control<ArrayTexts>,
    Init<ArrayNumbers>,
    Control<ArrayNumbers>,
    Init<ArrayHandles>,
    // The control-rate pointer reads under jsonptrvalk, where the host can
    // always reach them.
    ControlSecondName<PointerText>,
    ControlSecondName<PointerTexts>,
    ControlSecondName<PointerNumber>,
    ControlSecondName<PointerNumbers>,

    // Added since the first release.
    Control<ParseText>,
    Control<TypeCode>,
    Control<PathQueryInto>,
    Control<FollowNumber>,
    Control<FollowText>,
    Control<FollowTextOrDefault>,
    Control<FollowNumbers>,
    Control<FollowTexts>,
    // For live use: reads with a default at init, any JSON value set from
    // its text, JSON Lines files.
    Init<FollowNumber>,
    Init<FollowText>,
    Init<FollowTextOrDefault>,
    Init<FollowNumbers>,
    Init<FollowTexts>,
    Init<InsertJson>,
    Control<InsertJson>,
    Init<PointerReplaceJson>,
    Control<PointerReplaceJson>,
    Init<LoadLines>,
    // For live use: files loaded, saved and appended to by the background
    // worker.
    Control<LoadFileLive>,
    Control<SaveFileLive>,
    Init<AppendLineAtInit>,
    Control<AppendLineOnTrigger>,
};

} // namespace

void add_opcode_table(csnd::Csound *cs) {
  for (const TableRow &row : opcode_table)
    row.add(cs, row.rate, row.name);
}

} // namespace tovrik
