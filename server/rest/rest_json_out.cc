/*
** The streaming writer of the styled JSON layout (rest_json_out.h). The
** layout rules are those of JsonCpp's styled writer for objects and for
** arrays of non-empty objects: an opening bracket stays on the line of its
** member name or item indent, every member and item starts a new line one
** level in, a closing bracket of a non-empty container starts a line at the
** container's level, an empty one follows its opening bracket.
*/
#include "rest_json_out.h"

#include <assert.h>
#include <string.h>

#include <json/json.h>

namespace {

/* A line feed and the blanks of up to k_deepest levels, three a level. */
const size_t k_deepest = 16;
const std::string k_lines = "\n" + std::string(3 * k_deepest, ' ');

/* 1 when a byte of the eight is one the styled writer escapes in a text:
** a control character, the quote, the backslash or a byte of a multi-byte
** character. */
inline bool escapes_in(uint64_t w) {
  const uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
  uint64_t found = (w - ones * 0x20) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | w;
  return (found & highs) != 0;
}

inline bool escapes(unsigned char c) { return c < 0x20 || c >= 0x80 || c == '"' || c == '\\'; }

/* 1 when the styled writer writes the n bytes between quotes unchanged. */
bool plain_text(const char* text, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    memcpy(&w, text + i, 8);
    if (escapes_in(w)) return false;
  }
  for (; i < n; i++)
    if (escapes(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

void quoted(std::string* out, const char* text, size_t n) {
  if (!plain_text(text, n)) {
    out->append(Json::valueToQuotedString(text));
    return;
  }
  out->push_back('"');
  out->append(text, n);
  out->push_back('"');
}

}  // namespace

void rest_json_out::new_line() {
  size_t depth = open_.size();
  text_->append(k_lines, 0, 1 + 3 * (depth < k_deepest ? depth : k_deepest));
  for (size_t i = k_deepest; i < depth; i++) text_->append("   ");
}

void rest_json_out::item_start() {
  if (open_.empty()) return; /* the top value */
  level& at = open_.back();
  if (!at.array) return; /* a member's value follows its " : " */
  if (at.count++ > 0) text_->push_back(',');
  new_line();
}

void rest_json_out::begin_object() {
  item_start();
  text_->push_back('{');
  open_.push_back(level{false, 0, std::string()});
}

void rest_json_out::end_object() {
  assert(!open_.empty() && !open_.back().array);
  bool empty = open_.back().count == 0;
  open_.pop_back();
  if (!empty) new_line();
  text_->push_back('}');
}

void rest_json_out::begin_array() {
  assert(!open_.empty() && !open_.back().array);
  text_->push_back('[');
  open_.push_back(level{true, 0, std::string()});
}

void rest_json_out::end_array() {
  assert(!open_.empty() && open_.back().array);
  bool empty = open_.back().count == 0;
  open_.pop_back();
  if (!empty) new_line();
  text_->push_back(']');
}

void rest_json_out::key(const char* name) {
  assert(!open_.empty() && !open_.back().array);
  level& at = open_.back();
  /* the styled writer sorts members by the bytes of their names */
  assert(at.count == 0 || at.last_key.compare(name) < 0);
#ifndef NDEBUG
  at.last_key = name;
#endif
  if (at.count++ > 0) text_->push_back(',');
  new_line();
  /* member names are the resources' own words: nothing to escape */
  size_t n = strlen(name);
  assert(plain_text(name, n));
  text_->push_back('"');
  text_->append(name, n);
  text_->append("\" : ");
}

void rest_json_out::value(const char* text) {
  if (!text) text = "";
  quoted(text_, text, strlen(text));
}

void rest_json_out::value(const std::string& text) {
  assert(!memchr(text.data(), 0, text.size()));
  quoted(text_, text.c_str(), text.size());
}

void rest_json_out::value(int64_t number) { text_->append(std::to_string(number)); }

void rest_json_out::link(const std::string& href, const char* rel, const std::string& uri,
                         const char* method, const char* type) {
  begin_object();
  key("href");
  value(href);
  key("method");
  value(method);
  key("rel");
  value(rel);
  if (type) {
    key("type");
    value(type);
  }
  key("uri");
  value(uri);
  end_object();
}
