/*
** The small text helpers that the server's files share: prefix and suffix
** tests and the bounded copy into a fixed field. One definition here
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

#endif /* SERVER_CORE_ZNS_TEXT_H */
