// The module's entry points and the table of every opcode it offers, in
// the order the host receives them.
#include "host/host.h"
#include "opcodes/arrays.h"
#include "opcodes/insert.h"
#include "opcodes/inspect.h"
#include "opcodes/members.h"
#include "opcodes/path.h"
#include "opcodes/pointer_read.h"
#include "opcodes/pointer_write.h"
#include "opcodes/documents.h"
#include "opcodes/text.h"

namespace tovrik {
namespace {

constexpr uint32_t init_only = csnd::thread::i;
constexpr uint32_t init_and_control = csnd::thread::ik;

// Registers one row; the host's answer is not examined (a refused name
// leaves the others usable).
template <class T>
void reg(csnd::Csound *cs, const char *name, const char *out, const char *in,
         uint32_t rate) {
  csnd::plugin<T>(cs, name, out, in, rate);
}

void register_opcodes(csnd::Csound *cs) {
  reg<NewDocument>(cs, "jsoninit", "i", "", init_only);
  reg<LoadText>(cs, "jsonloads", "i", "S", init_only);
  reg<DumpText>(cs, "jsondumps", "S", "ip", init_only);
  reg<DestroyDocument>(cs, "jsondestroy", "", "i", init_only);
  reg<DumpTextK>(cs, "jsondumpsk", "S", "ip", init_and_control);
  reg<LoadFile>(cs, "jsonload", "i", "S", init_only);
  reg<DumpFile>(cs, "jsondump", "", "iSp", init_only);
  reg<MergeDocuments>(cs, "jsonmerge", "", "iio", init_only);
  reg<TypeCode>(cs, "jsontype", "i", "i", init_only);
  reg<TypeName>(cs, "jsontype.S", "S", "i", init_only);
  reg<Keys>(cs, "jsonkeys", "S[]", "i", init_only);
  reg<KeysK>(cs, "jsonkeysk", "S[]", "i", init_and_control);
  reg<DocumentByKey>(cs, "jsonget.S", "i", "iS", init_only);
  reg<DocumentByIndex>(cs, "jsonget.i", "i", "ii", init_only);
  reg<TextByKey>(cs, "jsongetval.SS", "S", "iS", init_only);
  reg<NumberByKey>(cs, "jsongetval.iS", "i", "iS", init_only);
  reg<TextByIndex>(cs, "jsongetval.Si", "S", "ii", init_only);
  reg<NumberByIndex>(cs, "jsongetval.ii", "i", "ii", init_only);
  reg<TextByKeyK>(cs, "jsongetvalk.SS", "S", "iS", init_and_control);
  reg<NumberByKeyK>(cs, "jsongetvalk.kS", "k", "iS", init_and_control);
  reg<TextByIndexK>(cs, "jsongetvalk.Sk", "S", "ik", init_and_control);
  reg<NumberByIndexK>(cs, "jsongetvalk.kk", "k", "ik", init_and_control);
  reg<Size>(cs, "jsonsize", "i", "i", init_only);
  reg<SizeK>(cs, "jsonsizek", "k", "i", init_and_control);
  reg<InsertDocument>(cs, "jsoninsert", "", "iSi", init_only);
  reg<InsertDocuments>(cs, "jsoninsert.a", "", "iSi[]", init_only);
  reg<InsertText>(cs, "jsoninsertval.S", "", "iSS", init_only);
  reg<InsertTextK>(cs, "jsoninsertvalk.S", "", "iSS", init_and_control);
  reg<InsertNumber>(cs, "jsoninsertval.i", "", "iSi", init_only);
  reg<InsertNumberK>(cs, "jsoninsertvalk", "", "iSk", init_and_control);
  reg<InsertTexts>(cs, "jsoninsertval.Sa", "", "iSS[]", init_only);
  reg<InsertTextsK>(cs, "jsoninsertvalk.Sa", "", "iSS[]", init_and_control);
  reg<InsertNumbers>(cs, "jsoninsertval.ia", "", "iSi[]", init_only);
  reg<InsertNumbersK>(cs, "jsoninsertvalk.a", "", "iSk[]", init_and_control);
  reg<InsertTextPairs>(cs, "jsoninsertval.SaSa", "", "iS[]S[]", init_only);
  reg<InsertTextPairsK>(cs, "jsoninsertvalk.SaSa", "", "iS[]S[]", init_and_control);
  reg<InsertNumberPairs>(cs, "jsoninsertval.Saia", "", "iS[]i[]", init_only);
  reg<InsertNumberPairsK>(cs, "jsoninsertvalk.Saka", "", "iS[]k[]", init_and_control);
  reg<PathQuery>(cs, "jsonpath", "i", "iS", init_only);
  reg<PathReplaceText>(cs, "jsonpathrplval.S", "", "iSS", init_only);
  reg<PathReplaceTextK>(cs, "jsonpathrplvalk.S", "", "iSS", init_and_control);
  reg<PathReplaceNumber>(cs, "jsonpathrplval.i", "", "iSi", init_only);
  reg<PathReplaceNumberK>(cs, "jsonpathrplvalk.i", "", "iSi", init_and_control);
  reg<PointerDocument>(cs, "jsonptr", "i", "iS", init_only);
  reg<PointerHandles>(cs, "jsonptrarr", "i[]", "iS", init_only);
  reg<PointerTexts>(cs, "jsonptrval.Sa", "S[]", "iS", init_only);
  reg<PointerTextsK>(cs, "jsonptrval.Sak", "S[]", "iS", init_and_control);
  reg<PointerText>(cs, "jsonptrval.S", "S", "iS", init_only);
  reg<PointerTextK>(cs, "jsonptrval.Sk", "S", "iS", init_and_control);
  reg<PointerNumber>(cs, "jsonptrval.i", "i", "iS", init_only);
  reg<PointerNumberK>(cs, "jsonptrval.k", "k", "iS", init_and_control);
  reg<PointerNumbers>(cs, "jsonptrval.ia", "i[]", "iS", init_only);
  reg<PointerNumbersK>(cs, "jsonptrval.ka", "k[]", "iS", init_and_control);
  reg<PointerHas>(cs, "jsonptrhas", "i", "iS", init_only);
  reg<PointerHasK>(cs, "jsonptrhask", "k", "iS", init_and_control);
  reg<PointerAddText>(cs, "jsonptraddval.S", "", "iSS", init_only);
  reg<PointerAddTextK>(cs, "jsonptraddvalk.S", "", "iSS", init_and_control);
  reg<PointerAddNumber>(cs, "jsonptraddval.i", "", "iSi", init_only);
  reg<PointerAddNumberK>(cs, "jsonptraddvalk.i", "", "iSk", init_and_control);
  reg<PointerAddDocument>(cs, "jsonptradd", "", "iSi", init_only);
  reg<PointerRemove>(cs, "jsonptrrm", "", "iS", init_only);
  reg<PointerRemoveK>(cs, "jsonptrrmk", "", "iS", init_and_control);
  reg<PointerReplaceText>(cs, "jsonptrrplval.S", "", "iSS", init_only);
  reg<PointerReplaceTextK>(cs, "jsonptrrplvalk.S", "", "iSS", init_and_control);
  reg<PointerReplaceNumber>(cs, "jsonptrrplval.i", "", "iSi", init_only);
  reg<PointerReplaceNumberK>(cs, "jsonptrrplvalk.i", "", "iSk", init_and_control);
  reg<PointerReplaceDocument>(cs, "jsonptrrpl", "", "iSi", init_only);
  reg<ArrayTexts>(cs, "jsonarrval.S", "S[]", "i", init_only);
  reg<ArrayTextsK>(cs, "jsonarrvalk.S", "S[]", "i", init_and_control);
  reg<ArrayNumbers>(cs, "jsonarrval.i", "i[]", "i", init_only);
  reg<ArrayNumbersK>(cs, "jsonarrval.k", "k[]", "i", init_and_control);
  reg<ArrayHandles>(cs, "jsonarr", "i[]", "i", init_only);

  // The control-rate pointer reads once more, under a name of their own.
  // jsonptrval.Sk and jsonptrval.Sak take the same arguments as
  // jsonptrval.S and jsonptrval.Sa, so the host always picks the init-only
  // form for jsonptrval; under jsonptrvalk the reads that follow a document
  // through the note can be reached.
  reg<PointerTextK>(cs, "jsonptrvalk.S", "S", "iS", init_and_control);
  reg<PointerTextsK>(cs, "jsonptrvalk.Sa", "S[]", "iS", init_and_control);
  reg<PointerNumberK>(cs, "jsonptrvalk.k", "k", "iS", init_and_control);
  reg<PointerNumbersK>(cs, "jsonptrvalk.ka", "k[]", "iS", init_and_control);
}

} // namespace
} // namespace tovrik

extern "C" {

PUBLIC int csoundModuleCreate(CSOUND *) { return 0; }

PUBLIC int csoundModuleInit(CSOUND *csound) {
  tovrik::prepare_store(csound);
  tovrik::register_opcodes(reinterpret_cast<csnd::Csound *>(csound));
  return 0;
}

PUBLIC int csoundModuleDestroy(CSOUND *) { return 0; }

} // extern "C"
