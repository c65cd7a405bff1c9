/*
 * Compiles a PCRE2 pattern once and runs it on any number of subjects under limits on matching
 * work, depth and heap. The constructor builds the compiled code, a result block and a limit
 * context, which the object owns until it is destroyed. find writes to that result block although
 * it is const, so one object must not match on two threads at once.
 */
#include "json/jsonpath/detail/regex.h"

#include <pcre2.h>

#include <stdexcept>
#include <string>

namespace tovrik::jsonpath::detail {

namespace {

// Enough for any sensible filter over long strings, small enough that the
// worst pattern gives up within milliseconds. PCRE2 backtracks on the heap,
// so the depth limit bounds memory, not the machine stack.
constexpr uint32_t match_limit = 1000000;
constexpr uint32_t depth_limit = 10000;
constexpr uint32_t heap_limit_kib = 16 * 1024;

std::string error_text(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char *>(buffer);
}

} // namespace

regex::regex(std::string_view pattern, bool ignore_case)
    : code_(nullptr), match_(nullptr), context_(nullptr) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // With PCRE2_DOLLAR_ENDONLY, b$ matches ab but not ab followed by a newline.
  uint32_t options = PCRE2_DOLLAR_ENDONLY | (ignore_case ? PCRE2_CASELESS : 0);
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                        pattern.size(), options, &error, &offset, nullptr);
  if (!code_)
    throw std::runtime_error(error_text(error));
  match_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  context_ = pcre2_match_context_create(nullptr);
  // The destructor does not run when the constructor throws, so whatever was created is freed
  // here.
  if (!match_ || !context_) {
    pcre2_match_context_free(context_);
    pcre2_match_data_free(match_);
    pcre2_code_free(code_);
    throw std::bad_alloc();
  }
  pcre2_set_match_limit(context_, match_limit);
  pcre2_set_depth_limit(context_, depth_limit);
  pcre2_set_heap_limit(context_, heap_limit_kib);
}

regex::~regex() {
  pcre2_match_context_free(context_);
  pcre2_match_data_free(match_);
  pcre2_code_free(code_);
}

bool regex::find(std::string_view subject, std::size_t from,
                 std::size_t &begin, std::size_t &end) const {
  // The offset is passed on instead of a shortened subject, so ^ still means the real start and
  // lookbehind can see the text before from.
  int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                       subject.size(), from, 0, match_, context_);
  if (rc == PCRE2_ERROR_NOMATCH)
    return false;
  if (rc < 0)
    throw std::runtime_error("Regular expression match failed: " +
                             error_text(rc));
  PCRE2_SIZE *ovector = pcre2_get_ovector_pointer(match_);
  begin = ovector[0];
  end = ovector[1];
  return true;
}

bool regex::search(std::string_view subject) const {
  std::size_t begin = 0, end = 0;
  return find(subject, 0, begin, end);
}

} // namespace tovrik::jsonpath::detail
