// Reading by JSON Pointer. The control-rate forms read the document and
// the pointer every period; the pointer text is read into steps again only
// when it changed (the note keeps them, jsonpointer::kept_pointer).

#include "convert/to_documents.h"
#include "frame/frame.h"
#include "json/access.h"
#include "json/pointer.h"

namespace tovrik {

// The value named, inside the document: converted in place, never copied
// where a copy would change nothing.
struct PointerRead : Operation<1, 2, jsonpointer::kept_pointer> {
  static constexpr int pointer_input = 1;
  static constexpr Access access = Access::read;
  // The value named, or nullptr with the reason in `code`.
  const json *find(jsonpointer::errc &code) {
    jsonpointer::kept_pointer &kept = state();
    kept.use(host_text(in().str_data(pointer_input)));
    return kept.find(document(), code);
  }
  const json &pointed() {
    jsonpointer::errc code;
    const json *found = find(code);
    if (!found)
      throw jsonpointer_error(code);
    return *found;
  }
};

// jsonptr: a new document holding a copy of the value.
struct PointerDocument : PointerRead {
  static constexpr Types init_types{"i", "iS", "jsonptr"};
  void work() {
    store->add_copy(pointed(), out()[0]);
  }
};

// jsonptrarr: one new document per element of the array found.
struct PointerHandles : PointerRead {
  static constexpr Types init_types{"i[]", "iS", "jsonptrarr"};
  void work() { json_to_handle_array(host(), *store, pointed(), array_arg(out()(0))); }
};

// jsonptrval.Sa: the elements as texts (jsonptrval.Sak unreachable).
struct PointerTexts : PointerRead {
  static constexpr Types init_types{"S[]", "iS", "jsonptrval.Sa"};
  static constexpr Types control_types{"S[]", "iS",
                                       "jsonptrval.Sak", "jsonptrvalk.Sa"};
  void work() { json_to_text_array(host(), pointed(), array_arg(out()(0))); }
};

// jsonptrval.S: the value as text (jsonptrval.Sk unreachable).
struct PointerText : PointerRead {
  static constexpr Types init_types{"S", "iS", "jsonptrval.S"};
  static constexpr Types control_types{"S", "iS",
                                       "jsonptrval.Sk", "jsonptrvalk.S"};
  TextOutputCache text;
  void work() {
    write_value_output(host(), out().str_data(0), pointed(), &text);
  }
};

// jsonptrval.i: the value as a number. Only a string's number is read with
// the host's flush of subnormals off (read_double does that itself).
struct PointerNumber : PointerRead {
  static constexpr bool handles_numbers = false;
  static constexpr Types init_types{"i", "iS", "jsonptrval.i"};
  static constexpr Types control_types{"k", "iS",
                                       "jsonptrval.k", "jsonptrvalk.k"};
  void work() { out()[0] = json_to_number(pointed()); }
};

// jsonptrval.ia: the elements as numbers.
struct PointerNumbers : PointerRead {
  static constexpr bool handles_numbers = false; // as for PointerNumber
  static constexpr Types init_types{"i[]", "iS", "jsonptrval.ia"};
  static constexpr Types control_types{"k[]", "iS",
                                       "jsonptrval.ka", "jsonptrvalk.ka"};
  void work() { json_to_number_array(host(), pointed(), array_arg(out()(0))); }
};

// jsonptrhas, jsonptrhask: 1 when the pointer names a value, else 0; a
// malformed pointer is an answer, not an error.
struct PointerHas : PointerRead {
  static constexpr bool handles_numbers = false;
  static constexpr Types init_types{"i", "iS", "jsonptrhas"};
  static constexpr Types control_types{"k", "iS", "jsonptrhask"};
  void work() {
    jsonpointer::errc code;
    out()[0] = find(code) != nullptr;
  }
};

// jsonptrfollowk: a control-rate read that never stops the note; its init
// forms, jsonptrfollow, read once at init the same way. The value output
// takes the value when the pointer names one of a kind it converts to;
// otherwise it keeps what it held (or takes the default of default_input),
// and the found output says which: 1 for a value read this period, else
// 0. A handle that names no live document at init, a document destroyed
// later, a malformed pointer or a missing member all just give 0. The
// first read is made at init.
template <std::size_t In> struct Follow : Operation<2, In, jsonpointer::kept_pointer> {
  static constexpr int pointer_input = 1;
  static constexpr int default_input = 2;
  static constexpr int value_output = 0;
  static constexpr int found_output = 1;
  static constexpr Access access = Access::read;
  static constexpr bool on_document = false;
  static constexpr bool works_at_init = true;

  // The document is looked up once, at init.
  void prepare() { this->resolve_quietly(); }

  // The value the pointer names now, or null.
  const json *followed() {
    if (!this->document_live())
      return nullptr;
    jsonpointer::kept_pointer &kept = this->state();
    kept.use(host_text(this->in().str_data(pointer_input)));
    jsonpointer::errc code;
    return kept.find(Store::document(*this->slot), code);
  }
  bool has_default() {
    return In > default_input && this->in_count() > default_input;
  }
  void found(bool yes) { this->out()[found_output] = yes ? 1 : 0; }
};

// The number form: numbers, and strings that start with one.
struct FollowNumber : Follow<3> {
  static constexpr bool handles_numbers = false; // as for PointerNumber
  static constexpr Types init_types{"ii", "iSo", "jsonptrfollow.i"};
  static constexpr Types control_types{"kk", "iSO", "jsonptrfollowk.k"};
  void work() {
    const json *value = followed();
    double number;
    const bool read = value && read_double(*value, number);
    if (read)
      out()[value_output] = number;
    else if (has_default())
      out()[value_output] = in()[default_input];
    found(read);
  }
};

// The text forms: any value, as jsonptrval gives it; with a default or
// keeping the previous text.
template <std::size_t In> struct FollowTextOf : Follow<In> {
  TextOutputCache text;
  void work() {
    const json *value = this->followed();
    STRINGDAT &out = this->out().str_data(this->value_output);
    if (value)
      write_value_output(this->host(), out, *value, &text);
    else if (this->has_default())
      write_text_output(this->host(), out,
                        host_text(this->in().str_data(this->default_input)),
                        &text);
    this->found(value != nullptr);
  }
};
struct FollowText : FollowTextOf<2> {
  static constexpr Types init_types{"Si", "iS", "jsonptrfollow.S"};
  static constexpr Types control_types{"Sk", "iS", "jsonptrfollowk.S"};
};
struct FollowTextOrDefault : FollowTextOf<3> {
  static constexpr Types init_types{"Si", "iSS", "jsonptrfollow.SS"};
  static constexpr Types control_types{"Sk", "iSS",
                                       "jsonptrfollowk.SS"};
};

// The array forms: an array value; anything else keeps the previous array
// (one never filled is sized to no members).
template <void (*Fill)(CSOUND *, const json &, ARRAYDAT &)>
struct FollowArray : Follow<2> {
  void work() {
    const json *value = followed();
    ARRAYDAT &array = array_arg(out()(value_output));
    const bool read = value && value->is_array();
    if (read)
      Fill(host(), *value, array);
    else if (!array.sizes)
      empty_output_array(host(), array);
    found(read);
  }
};
struct FollowNumbers : FollowArray<json_to_number_array> {
  static constexpr bool handles_numbers = false; // as for PointerNumber
  static constexpr Types init_types{"i[]i", "iS", "jsonptrfollow.ia"};
  static constexpr Types control_types{"k[]k", "iS",
                                       "jsonptrfollowk.ka"};
};
struct FollowTexts : FollowArray<json_to_text_array> {
  static constexpr Types init_types{"S[]i", "iS", "jsonptrfollow.Sa"};
  static constexpr Types control_types{"S[]k", "iS",
                                       "jsonptrfollowk.Sa"};
};

template struct Export<PointerDocument>;
template struct Export<PointerHandles>;
template struct Export<PointerTexts>;
template struct Export<PointerText>;
template struct Export<PointerNumber>;
template struct Export<PointerNumbers>;
template struct Export<PointerHas>;
template struct Export<FollowNumber>;
template struct Export<FollowText>;
template struct Export<FollowTextOrDefault>;
template struct Export<FollowNumbers>;
template struct Export<FollowTexts>;

} // namespace tovrik
