/*
** The small text helpers that the server's files share: prefix and suffix
** tests, the bounded copy into a fixed field and the escape of control
** characters in a line of a log. One definition here
** instead of a private copy in each file. Tested by zns_text_test.cc.
*/
#ifndef SERVER_CORE_ZNS_TEXT_H
#define SERVER_CORE_ZNS_TEXT_H

#include <stdio.h>
#include <string.h>

#include <string>

/* True when text begins with head (an empty head begins every text). */
inline bool zns_starts_with(const char* text, const char* head) {
  return strncmp(text, head, strlen(head)) == 0;
}
inline bool zns_starts_with(const char* text, const std::string& head) {
  return strncmp(text, head.c_str(), head.size()) == 0;
}

/* True when text ends with tail. */
inline bool zns_ends_with(const char* text, const char* tail) {
  size_t n = strlen(text), m = strlen(tail);
  return n >= m && strcmp(text + n - m, tail) == 0;
}

/* Copies text into the field out of size bytes, cut to size - 1 bytes and
** always ended; nothing when out is null or size is 0. */
inline void zns_copy_cut(char* out, size_t size, const char* text) {
  if (out == nullptr || size == 0) return;
  size_t n = strnlen(text, size - 1);
  memcpy(out, text, n);
  out[n] = '\0';
}

/* Whether the byte ends or breaks a line of a log: a control character
** other than the tab, or DEL. */
inline bool zns_is_log_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

/* Whether text holds a byte that zns_log_escape writes another way. */
inline bool zns_log_needs_escape(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
    if (zns_is_log_control(*p)) return true;
  return false;
}

/* text as one line of a log: a line feed becomes "\n", a carriage return
** "\r" and every other control character "\xNN", so that text from a
** client can never start a line of its own. */
inline std::string zns_log_escape(const char* text) {
  static const char k_hex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (!zns_is_log_control(*p)) {
      out += static_cast<char>(*p);
    } else if (*p == '\n') {
      out += "\\n";
    } else if (*p == '\r') {
      out += "\\r";
    } else {
      out += "\\x";
      out += k_hex[*p >> 4];
      out += k_hex[*p & 15];
    }
  }
  return out;
}

#endif /* SERVER_CORE_ZNS_TEXT_H */
