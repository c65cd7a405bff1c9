#include "json/pointer.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "json/utf8.h"
#include "json/detail/text_scan.h"

namespace tovrik::jsonpointer {
namespace {

// Bytes for a decoded text: on the stack for the pointers people write,
// on the heap only beyond that, so a read allocates nothing.
class scratch {
public:
  char *reserve(std::size_t n) {
    if (n <= sizeof local_)
      return local_;
    heap_.resize(n);
    return heap_.data();
  }

private:
  char local_[256];
  std::string heap_;
};

// Percent escapes of the fragment form. As the library we follow does it
// (docs/compatibility.md), a "%" among the last two bytes is kept as it is.
errc decode_percent(std::string_view text, scratch &into,
                    std::string_view &decoded) {
  if (text.size() < 3) {
    decoded = text;
    return errc::ok;
  }
  char *out = into.reserve(text.size());
  std::size_t n = 0, i = 0;
  while (i < text.size() - 2) {
    if (text[i] == '%') {
      int high = text_scan::hex_digit(text[i + 1]);
      int low = text_scan::hex_digit(text[i + 2]);
      if (high < 0 || low < 0)
        return errc::invalid_uri_escape;
      out[n++] = static_cast<char>(high * 16 + low);
      i += 3;
    } else {
      out[n++] = text[i++];
    }
  }
  for (; i < text.size(); ++i)
    out[n++] = text[i];
  decoded = std::string_view(out, n);
  return errc::ok;
}

// The offset in the fragment text of decoded byte `decoded_offset`.
std::size_t fragment_offset(std::string_view text, std::size_t decoded_offset) {
  std::size_t i = 0;
  for (std::size_t d = 0; d < decoded_offset; ++d)
    i += text[i] == '%' && i + 2 < text.size() ? 3 : 1;
  return i;
}

// The reference tokens of a pointer text, read one at a time over the text
// itself; a token is copied only when it holds an escape.
class token_reader {
public:
  errc open(std::string_view text) {
    if (text.empty() || text == "#")
      return errc::ok;
    if (text[0] == '#') {
      // An escape that cannot be decoded: the text is then read as it
      // is, as the library we follow does, and an error found there wins.
      if (errc e = decode_percent(text, decoded_, text); e != errc::ok) {
        errc undecoded = check(text.substr(1));
        return undecoded != errc::ok ? undecoded : e;
      }
      text.remove_prefix(1);
      if (text.empty())
        return errc::ok;
    }
    if (errc e = check(text); e != errc::ok)
      return e;
    body_ = text.substr(1);
    // A final "/" after a token starts no token of its own; a final "/~"
    // does: the empty key, its "~" dropped.
    if (!body_.empty() && body_.back() == '/')
      body_.remove_suffix(1);
    next_ = 0;
    return errc::ok;
  }

  bool done() const noexcept { return next_ == std::string_view::npos; }

  // The plain form's syntax: a "/" first, every "~" but a final one
  // followed by "0" or "1".
  static errc check(std::string_view text) {
    if (text.empty() || text[0] != '/')
      return errc::expected_slash;
    for (std::size_t i = text.find('~'); i != std::string_view::npos;
         i = text.find('~', i + 2)) {
      if (i + 1 == text.size())
        break; // dropped when the token is read
      if (text[i + 1] != '0' && text[i + 1] != '1')
        return errc::expected_0_or_1;
    }
    return errc::ok;
  }

  // The next token, unescaped; valid until the following call.
  std::string_view next() {
    std::size_t end = body_.find('/', next_);
    std::string_view raw = body_.substr(
        next_, end == std::string_view::npos ? end : end - next_);
    next_ = end == std::string_view::npos ? end : end + 1;
    if (raw.find('~') == std::string_view::npos)
      return raw;
    char *out = token_.reserve(raw.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '~')
        out[n++] = raw[i];
      else if (i + 1 < raw.size())
        out[n++] = raw[++i] == '0' ? '~' : '/';
    }
    return std::string_view(out, n);
  }

private:
  std::string_view body_;
  std::size_t next_ = std::string_view::npos; // start of the next token
  scratch decoded_, token_;
};

errc parse_index(std::string_view token, std::size_t &index) noexcept {
  uint64_t value = 0;
  if (!text_scan::pointer_index(token, value) || value > SIZE_MAX)
    return errc::invalid_index;
  index = static_cast<std::size_t>(value);
  return errc::ok;
}

// The element or member a token names in `value`.
template <class J> J *child(J &value, std::string_view token, errc &code) {
  if (value.is_array()) {
    std::size_t index = 0;
    if (token == "-")
      code = errc::index_exceeds_array_size;
    else if ((code = parse_index(token, index)) == errc::ok &&
             index >= value.size())
      code = errc::index_exceeds_array_size;
    return code == errc::ok ? &value[index] : nullptr;
  }
  if (value.is_object()) {
    J *found = value.find(token);
    code = found ? errc::ok : errc::key_not_found;
    return found;
  }
  code = errc::expected_object_or_array;
  return nullptr;
}

template <class J>
J *resolve_tokens(J &document, std::string_view pointer, errc &code) {
  token_reader tokens;
  if ((code = tokens.open(pointer)) != errc::ok)
    return nullptr;
  J *current = &document;
  while (current && !tokens.done())
    current = child(*current, tokens.next(), code);
  return current;
}

// The common form, "/" then tokens without escapes, in one pass over the
// text with each token a view of it. Anything else, and any text with a
// '~', goes to the token reader, which checks the whole text first.
template <class J>
J *resolve(J &document, std::string_view pointer, errc &code) {
  if (pointer.empty() || pointer[0] != '/')
    return resolve_tokens(document, pointer, code);
  const char *p = pointer.data() + 1;
  const char *end = pointer.data() + pointer.size();
  if (end != p && end[-1] == '/')
    --end; // a final "/" after a token starts no token
  J *current = &document;
  for (;;) {
    const char *q = p;
    while (q != end && *q != '/' && *q != '~')
      ++q;
    if (q != end && *q == '~')
      return resolve_tokens(document, pointer, code);
    current = child(*current, std::string_view(p, static_cast<std::size_t>(q - p)), code);
    if (!current) {
      if (std::string_view(q, static_cast<std::size_t>(end - q)).find('~') !=
          std::string_view::npos)
        return resolve_tokens(document, pointer, code);
      return nullptr;
    }
    if (q == end)
      return current;
    p = q + 1;
  }
}

[[noreturn]] void fail(errc code) { throw jsonpointer_error(code); }

enum class change { add, remove, replace };

// Applies the change to the last token's place in `parent`. Every check
// comes before the document is touched.
void apply(json &parent, std::string_view token, change what, json &&value,
           bool create_if_missing) {
  if (parent.is_array()) {
    std::size_t index = parent.size();
    if (token == "-") {
      if (what != change::add)
        fail(errc::index_exceeds_array_size);
    } else {
      if (errc e = parse_index(token, index); e != errc::ok)
        fail(e);
      std::size_t limit = what == change::add ? parent.size() + 1 : parent.size();
      if (index >= limit)
        fail(errc::index_exceeds_array_size);
    }
    if (what == change::add)
      parent.insert_at(index, std::move(value));
    else if (what == change::remove)
      parent.erase_at(index);
    else
      parent.replace_child(parent[index], std::move(value));
    return;
  }
  if (!parent.is_object())
    fail(errc::expected_object_or_array);
  if (what == change::remove) {
    if (!parent.erase(token))
      fail(errc::key_not_found);
    return;
  }
  if (what == change::replace && !create_if_missing) {
    json *existing = parent.find(token);
    if (!existing)
      fail(errc::key_not_found);
    parent.replace_child(*existing, std::move(value));
    return;
  }
  parent.insert_or_assign(token, std::move(value));
}

// From a missing member on: the rest of the path is made as a detached
// chain of objects and hung into `parent` in one step, so nothing of it
// appears unless all of it is made.
void create_chain(json &parent, std::string_view missing,
                  token_reader &tokens, json &&value) {
  std::string key(missing);
  json chain = json::make_object(0, *parent.memory());
  json *current = &chain;
  std::string_view token = tokens.next();
  while (!tokens.done()) {
    current = &current->insert_or_assign(token, json::make_object(0, current->memory_or_heap()));
    token = tokens.next();
  }
  current->insert_or_assign(token, std::move(value));
  parent.insert_or_assign(key, std::move(chain));
}

void write(json &document, std::string_view pointer, change what,
           json &&value, bool create_if_missing) {
  token_reader tokens;
  if (errc e = tokens.open(pointer); e != errc::ok)
    fail(e);
  bool creates = create_if_missing && what != change::remove;
  json *parent = &document;
  // No tokens: the document is the parent and the empty key the place.
  std::string_view token = tokens.done() ? std::string_view() : tokens.next();
  while (!tokens.done()) {
    if (creates && parent->is_object() && !parent->find(token)) {
      create_chain(*parent, token, tokens, std::move(value));
      return;
    }
    errc code = errc::ok;
    parent = child(*parent, token, code);
    if (!parent)
      fail(code);
    token = tokens.next();
  }
  apply(*parent, token, what, std::move(value), create_if_missing);
}

} // namespace

const json *find(const json &document, std::string_view pointer,
                 errc &code) {
  return resolve(document, pointer, code);
}

const json &get(const json &document, std::string_view pointer) {
  errc code = errc::ok;
  const json *found = resolve(document, pointer, code);
  if (!found)
    fail(code);
  return *found;
}

json &get(json &document, std::string_view pointer) {
  errc code = errc::ok;
  json *found = resolve(document, pointer, code);
  if (!found)
    fail(code);
  return *found;
}

std::size_t invalid_utf8_at(std::string_view pointer) {
  std::string_view bytes = pointer;
  scratch decoded;
  const bool fragment = !pointer.empty() && pointer[0] == '#';
  if (fragment && decode_percent(pointer, decoded, bytes) != errc::ok)
    return std::string_view::npos;
  utf8_check check = check_utf8(bytes.data(), bytes.size());
  if (check.error == utf8_error::none)
    return std::string_view::npos;
  return fragment ? fragment_offset(pointer, check.offset) : check.offset;
}

bool contains(const json &document, std::string_view pointer) {
  errc code = errc::ok;
  return resolve(document, pointer, code) != nullptr;
}

void add(json &document, std::string_view pointer, json value,
         bool create_if_missing) {
  write(document, pointer, change::add, std::move(value), create_if_missing);
}

void remove(json &document, std::string_view pointer) {
  write(document, pointer, change::remove, json(), false);
}

void replace(json &document, std::string_view pointer, json value,
             bool create_if_missing) {
  write(document, pointer, change::replace, std::move(value),
        create_if_missing);
}

void kept_pointer::use(std::string_view text) {
  if (held_ && text == text_)
    return;
  held_ = false;
  text_.assign(text.data(), text.size());
  keys_.clear();
  steps_.clear();
  token_reader tokens;
  syntax_ = tokens.open(text_);
  while (syntax_ == errc::ok && !tokens.done()) {
    std::string_view token = tokens.next();
    step s{static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(token.size()),
           key_prefix(token.data(), token.size()), 0, errc::ok, 0};
    s.index_code = token == "-" ? errc::index_exceeds_array_size : parse_index(token, s.index);
    keys_.append(token.data(), token.size());
    steps_.push_back(s);
  }
  held_ = true;
}

namespace {
// True when the member's key is `key`, whose prefix is `prefix`.
bool has_key(const json_member &m, std::string_view key, uint64_t prefix) noexcept {
  std::string_view k = m.key();
  return k.size() == key.size() && m.key_value.string_prefix() == prefix &&
         (key.size() <= 8 || std::memcmp(k.data() + 8, key.data() + 8, key.size() - 8) == 0);
}
} // namespace

const json *kept_pointer::find(const json &document, errc &code) {
  if ((code = syntax_) != errc::ok)
    return nullptr;
  const json *current = &document;
  for (step &s : steps_) {
    if (current->is_object()) {
      const std::string_view key(keys_.data() + s.offset, s.size);
      const json_member *first = current->object_begin();
      const std::size_t n = current->size();
      if (s.found_at < n && has_key(first[s.found_at], key, s.prefix)) {
        current = &first[s.found_at].value;
        continue;
      }
      const json_member *m = current->locate(key);
      if (m == first + n || m->key() != key) {
        code = errc::key_not_found;
        return nullptr;
      }
      s.found_at = static_cast<uint32_t>(m - first);
      current = &m->value;
    } else if (current->is_array()) {
      if ((code = s.index_code) == errc::ok && s.index >= current->size())
        code = errc::index_exceeds_array_size;
      if (code != errc::ok)
        return nullptr;
      current = &(*current)[s.index];
    } else {
      code = errc::expected_object_or_array;
      return nullptr;
    }
  }
  return current;
}

} // namespace tovrik::jsonpointer
