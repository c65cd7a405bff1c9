// What the host tests share: orchestra lines (Csound strings, host arrays
// shown as one text) and a check of the messages a run printed.
#pragma once

#include <string>

namespace tovrik::test {

// True when the host reported no error of any kind.
inline bool no_error(const std::string &messages) {
  return messages.find("ERROR") == std::string::npos &&
         messages.find("COMPILE FAILED") == std::string::npos;
}

// Lines that grow a new document ih by one member every control period and
// dump it every period: its text needs a larger host block each time.
inline const std::string growing_document = R"(
  ih jsoninit
  kn init 0
  kn += 1
  Sk sprintfk "key%d", kn
  jsoninsertvalk ih, Sk, kn
  S1 jsondumpsk ih
)";

// A Csound string literal holding the text exactly.
inline std::string orc_string(const std::string &text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\')
      quoted += '\\';
    if (c == '\n')
      quoted += "\\n";
    else
      quoted += c;
  }
  return quoted + "\"";
}

// The line that parses `text` into a new document with handle `handle`.
inline std::string load(const std::string &text,
                        const std::string &handle = "ih") {
  return handle + " jsonloads " + orc_string(text) + "\n";
}

// Init-time lines joining the members of an array into a string channel,
// each member followed by "|"; `append` is orchestra code adding member
// ijoin_ of the array to Sjoin_.
inline std::string join_members(const std::string &array,
                                const std::string &channel,
                                const std::string &append) {
  return "Sjoin_ = \"\"\n"
         "ijoin_ = 0\n"
         "while ijoin_ < lenarray(" +
         array + ") do\n" + append +
         "  Sjoin_ strcat Sjoin_, \"|\"\n"
         "  ijoin_ += 1\n"
         "od\n"
         "chnset Sjoin_, \"" +
         channel + "\"\n";
}

// The same for an S[] array and for an i[] array (members printed with %g).
inline std::string join_texts(const std::string &array,
                              const std::string &channel) {
  return join_members(array, channel,
                      "  Sjoin_ strcat Sjoin_, " + array + "[ijoin_]\n");
}
inline std::string join_numbers(const std::string &array,
                                const std::string &channel) {
  return join_members(array, channel,
                      "  Snum_ sprintf \"%g\", " + array +
                          "[ijoin_]\n  Sjoin_ strcat Sjoin_, Snum_\n");
}

// Control-rate lines printing an array every period as
// "<tag> <member>|<member>|...", each member appended by `append` (orchestra
// code adding member kjoin_ of the array to Skjoin_).
inline std::string print_members_k(const std::string &array,
                                   const std::string &tag,
                                   const std::string &append) {
  return "Skjoin_ strcpyk \"\"\n"
         "kjoin_ = 0\n"
         "while kjoin_ < lenarray:k(" +
         array + ") do\n" + append +
         "  Skjoin_ strcatk Skjoin_, \"|\"\n"
         "  kjoin_ += 1\n"
         "od\n"
         "kjoinp_ timeinstk\n"
         "printf \"" +
         tag + " %s\\n\", kjoinp_, Skjoin_\n";
}

// The same for an S[] array and for a k[] array.
inline std::string print_texts_k(const std::string &array,
                                 const std::string &tag) {
  return print_members_k(array, tag,
                         "  Skjoin_ strcatk Skjoin_, " + array + "[kjoin_]\n");
}
inline std::string print_numbers_k(const std::string &array,
                                   const std::string &tag) {
  return print_members_k(array, tag,
                         "  Sknum_ sprintfk \"%g\", " + array +
                             "[kjoin_]\n  Skjoin_ strcatk Skjoin_, Sknum_\n");
}

} // namespace tovrik::test
