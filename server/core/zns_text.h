/*
** The small text helpers that the server's files share: prefix and suffix
** tests, the bounded copy into a fixed field and the escape of control
** characters in a line of a log, the XML character filter and the names
** of the field types. One definition here
** instead of a private copy in each file. Tested by zns_text_test.cc.
*/
#ifndef SERVER_CORE_ZNS_TEXT_H
#define SERVER_CORE_ZNS_TEXT_H

#include <stdio.h>
#include <string.h>

#include <string>

#include "logcore.h"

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

/* Whether the byte ends or breaks a line of a log (the platform logger's
** rule). */
inline bool zns_is_log_control(unsigned char c) { return vq_log_is_control(c); }

/* Whether text holds a byte that zns_log_escape writes another way. */
inline bool zns_log_needs_escape(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
    if (zns_is_log_control(*p)) return true;
  return false;
}

/* text as one line of a log, as the platform logger writes every message:
** a client's text can never start a line of its own. */
inline std::string zns_log_escape(const char* text) {
  std::string out;
  vq_log_escape_into(&out, text, strlen(text));
  return out;
}

/* Replaces every control byte that XML text cannot hold (0x00 to 0x08,
** 0x0B, 0x0C, 0x0E to 0x1F) by '?', in place; nothing for null. The
** answers of the services go through it when ZMSERVER/SOAP/VALIDATE_XML_CHARS
** is on. */
inline void xml_sanitize_chars(char* text) {
  if (text == nullptr) return;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; p++)
    if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') *p = '?';
}

/* "boolean", "integer", "decimal", "string", "date" for the field types 1
** to 5, else "unknownType". */
inline const char* field_type_name(int type) {
  static const char* const k_names[] = {"boolean", "integer", "decimal", "string", "date"};
  return type >= 1 && type <= 5 ? k_names[type - 1] : "unknownType";
}

#endif /* SERVER_CORE_ZNS_TEXT_H */
