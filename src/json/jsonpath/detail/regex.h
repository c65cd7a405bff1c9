// Regular expressions of filters and tokenize(), on PCRE2 with bounded
// work: a hostile pattern or a huge subject fails with an error instead of
// hanging the host or growing its stack.
#pragma once

#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;

namespace tovrik::jsonpath::detail {

class regex {
public:
  // Throws std::runtime_error with PCRE2's message for an invalid pattern.
  regex(std::string_view pattern, bool ignore_case);
  ~regex();
  regex(const regex &) = delete;
  regex &operator=(const regex &) = delete;

  // True when the pattern matches somewhere in the subject.
  bool search(std::string_view subject) const;
  // The next match at or after `from`: its start and end, or false.
  bool find(std::string_view subject, std::size_t from, std::size_t &begin,
            std::size_t &end) const;

private:
  pcre2_real_code_8 *code_;
  pcre2_real_match_data_8 *match_;
  pcre2_real_match_context_8 *context_;
};

} // namespace tovrik::jsonpath::detail
