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
#include <stdio.h>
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

}  // namespace

void rest_json_out::quoted(const char* text, size_t n) {
  if (!plain_text(text, n)) {
    std::string escaped = Json::valueToQuotedString(text);
    put(escaped.data(), escaped.size());
    return;
  }
  char* at = room(n + 2);
  at[0] = '"';
  memcpy(at + 1, text, n);
  at[n + 1] = '"';
  used_ += n + 2;
}

void rest_json_out::new_line() {
  size_t depth = open_.size();
  put(k_lines.data(), 1 + 3 * (depth < k_deepest ? depth : k_deepest));
  for (size_t i = k_deepest; i < depth; i++) put("   ", 3);
}

void rest_json_out::item_start() {
  if (open_.empty()) return; /* the top value */
  level& at = open_.back();
  if (!at.array) return; /* a member's value follows its " : " */
  if (at.count++ > 0) put(',');
  new_line();
}

void rest_json_out::begin_object() {
  item_start();
  put('{');
  open_.push_back(level{false, 0, nullptr});
}

void rest_json_out::end_object() {
  assert(!open_.empty() && !open_.back().array);
  bool empty = open_.back().count == 0;
  open_.pop_back();
  if (!empty) new_line();
  put('}');
}

void rest_json_out::begin_array() {
  assert(!open_.empty() && !open_.back().array);
  put('[');
  open_.push_back(level{true, 0, nullptr});
}

void rest_json_out::end_array() {
  assert(!open_.empty() && open_.back().array);
  bool empty = open_.back().count == 0;
  open_.pop_back();
  if (!empty) new_line();
  put(']');
}

void rest_json_out::key(const char* name, size_t n) {
  assert(!open_.empty() && !open_.back().array);
  level& at = open_.back();
  /* the styled writer sorts members by the bytes of their names */
  assert(at.count == 0 || strcmp(at.last_key, name) < 0);
  assert(plain_text(name, n));
  at.last_key = name;
  if (at.count++ > 0) put(',');
  new_line();
  char* out = room(n + 5);
  out[0] = '"';
  memcpy(out + 1, name, n);
  memcpy(out + 1 + n, "\" : ", 4);
  used_ += n + 5;
}

void rest_json_out::value(const char* text) {
  if (!text) text = "";
  quoted(text, strlen(text));
}

void rest_json_out::value(const std::string& text) {
  assert(!memchr(text.data(), 0, text.size()));
  quoted(text.c_str(), text.size());
}

void rest_json_out::value(int64_t number) {
  char digits[24];
  int n = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(number));
  put(digits, static_cast<size_t>(n));
}

void rest_json_out::finish() {
  put('\n');
  text_->resize(used_);
}

namespace {

/* The fixed texts of a link object whose opening bracket stands at a
** depth: each member's line up to its value, and the closing line. */
struct link_texts {
  std::string href, method, rel, type, uri, close;
};

std::string member_line(const char* lead, size_t depth, const char* name) {
  return std::string(lead) + "\n" + std::string(3 * depth, ' ') + "\"" + name + "\" : ";
}

const link_texts& link_texts_at(size_t depth) {
  static const std::vector<link_texts> k_texts = [] {
    std::vector<link_texts> all(k_deepest);
    for (size_t d = 0; d < k_deepest; d++) {
      all[d].href = member_line("{", d + 1, "href");
      all[d].method = member_line(",", d + 1, "method");
      all[d].rel = member_line(",", d + 1, "rel");
      all[d].type = member_line(",", d + 1, "type");
      all[d].uri = member_line(",", d + 1, "uri");
      all[d].close = "\n" + std::string(3 * d, ' ') + "}";
    }
    return all;
  }();
  return k_texts[depth];
}

}  // namespace

void rest_json_out::link(const std::string& href, const char* rel, const std::string& uri,
                         const char* method, const char* type) {
  size_t depth = open_.size();
  if (depth + 1 >= k_deepest) {
    /* deeper than the fixed texts reach: member by member */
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
    return;
  }
  item_start();
  const link_texts& t = link_texts_at(depth);
  put(t.href.data(), t.href.size());
  value(href);
  put(t.method.data(), t.method.size());
  value(method);
  put(t.rel.data(), t.rel.size());
  value(rel);
  if (type) {
    put(t.type.data(), t.type.size());
    value(type);
  }
  put(t.uri.data(), t.uri.size());
  value(uri);
  put(t.close.data(), t.close.size());
}
