/*
** The XML escaper: one pass over the bytes, copying each run that needs
** nothing at once and writing the entity, reference or '?' that the rules
** give for the others. See xmlescape.h for the rules. Tested by
** xmlescape_test.cc.
*/
#include "xmlescape.h"

#include <string.h>

size_t vqbXmlCharLength(const unsigned char* s, size_t n) {
  unsigned char c = s[0];
  size_t len;
  unsigned cp;
  if (c < 0xC2) return 0; /* ASCII, a continuation byte or an overlong lead */
  if (c < 0xE0) len = 2, cp = c & 0x1F;
  else if (c < 0xF0) len = 3, cp = c & 0x0F;
  else if (c < 0xF5) len = 4, cp = c & 0x07;
  else return 0;
  if (n < len) return 0;
  for (size_t i = 1; i < len; i++) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return 0;
  return len;
}

/* What the rules write for the byte c below 0x80, or null when it is
** copied. */
static const char* replacement(unsigned char c, unsigned rules) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return (rules & VQB_XML_GT) ? "&gt;" : nullptr;
    case '"': return (rules & VQB_XML_QUOT) ? "&quot;" : nullptr;
    case '\'': return (rules & VQB_XML_APOS) ? "&apos;" : nullptr;
    case '\t': return (rules & VQB_XML_SPACES) ? "&#9;" : nullptr;
    case '\n': return (rules & VQB_XML_SPACES) ? "&#10;" : nullptr;
    case '\r': return (rules & VQB_XML_CR) ? "&#13;" : nullptr;
    default: return c < 0x20 && (rules & VQB_XML_CONTROLS) ? "?" : nullptr;
  }
}

void vqbXmlEscape(std::string& out, const char* data, size_t size, unsigned rules) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
  size_t run = 0; /* start of the bytes copied as they are */
  for (size_t i = 0; i < size;) {
    unsigned char c = s[i];
    const char* with;
    size_t used = 1;
    if (c < 0x80) {
      with = replacement(c, rules);
    } else if (rules & VQB_XML_UTF8) {
      used = vqbXmlCharLength(s + i, size - i);
      with = used == 0 ? "?" : nullptr;
      if (used == 0) used = 1;
    } else {
      with = nullptr;
    }
    if (with != nullptr) {
      out.append(data + run, i - run);
      out += with;
      run = i + used;
    }
    i += used;
  }
  out.append(data + run, size - run);
}

void vqbXmlEscapeText(std::string& out, const char* text, unsigned rules) {
  if (text != nullptr) vqbXmlEscape(out, text, strlen(text), rules);
}
