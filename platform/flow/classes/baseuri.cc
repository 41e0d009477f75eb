/*
** The base class library's UUIDs and URIs: random version-4 UUIDs and the
** reader of "scheme:path?query" texts with their percent escapes. They
** keep no state and call nothing but the C library, so the work-table
** library (libvqworktable.so), which names its tables with UUIDs and reads
** work-table URIs, carries a private copy of this module without bringing
** the rest of the base classes (options, loggers, the catalogue) along.
** Declared in baseclass.h; tested by baseclass_test.cc.
*/
#include <errno.h>
#include <string.h>
#include <sys/random.h>

#include "baseclass.h"

#ifndef VQ_BASEURI_PRIVATE
/* Installs vqbStringFoldCompare and vqbStringFoldHash as VqbString's
** folding (idempotent); defined in baseclass.cc, which calls it as a
** program that holds it starts, and declared here alone, for this one
** caller. */
bool vqbInstallFolding();

namespace {
/* In the platform library these bring the rest of the base classes along,
** as they did as a part of baseclass.cc: a program that reads URIs or makes
** UUIDs compares texts with the base classes' Unicode folding. The private
** copy of libvqworktable.so is compiled without. */
[[maybe_unused]] const bool k_with_base_classes = vqbInstallFolding();
}  // namespace
#endif

/* ======================================================================
** UUIDs
*/

namespace {

/* Fills size bytes at buffer from the system's random source; false when
** it gives none. */
bool random_bytes(unsigned char* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = getrandom(buffer + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += (size_t)n;
  }
  return true;
}

/* The 36 characters of the version-4 UUID of 16 random bytes. */
void uuid_text(unsigned char* b, char* text) {
  static const char k_hex[] = "0123456789abcdef";
  b[6] = (unsigned char)((b[6] & 0x0f) | 0x40); /* version 4 */
  b[8] = (unsigned char)((b[8] & 0x3f) | 0x80); /* the RFC 4122 variant */
  char* p = text;
  for (int i = 0; i < 16; i++) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *p++ = '-';
    *p++ = k_hex[b[i] >> 4];
    *p++ = k_hex[b[i] & 0x0f];
  }
}

}  // namespace

bool vqbGetUUID(VqbString* out) {
  if (out == nullptr) return false;
  unsigned char b[16];
  if (!random_bytes(b, sizeof b)) return out->setNull(), false;
  char text[36];
  uuid_text(b, text);
  out->assign(text, sizeof text);
  return true;
}

bool vqbGetUUIDs(size_t count, std::string* out) {
  if (out == nullptr) return false;
  out->clear();
  out->reserve(count * 36);
  unsigned char block[16 * 64];
  char text[36];
  for (size_t done = 0; done < count;) {
    size_t now = count - done < 64 ? count - done : 64;
    if (!random_bytes(block, now * 16)) return out->clear(), false;
    for (size_t i = 0; i < now; i++) {
      uuid_text(block + 16 * i, text);
      out->append(text, sizeof text);
    }
    done += now;
  }
  return true;
}

/* ======================================================================
** URIs
*/

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes the percent escapes of [b, e) into out; false for an escape that
** is not "%" and two hexadecimal digits. */
bool percent_decode(const char* b, const char* e, VqbString* out) {
  std::string text;
  text.reserve((size_t)(e - b));
  for (const char* p = b; p < e; p++) {
    if (*p != '%') {
      text.push_back(*p);
      continue;
    }
    if (e - p < 3 || hex_value(p[1]) < 0 || hex_value(p[2]) < 0) return false;
    text.push_back((char)(hex_value(p[1]) * 16 + hex_value(p[2])));
    p += 2;
  }
  *out = text;
  return true;
}

}  // namespace

bool vqbPercentDecode(const char* text, size_t length, std::string* out) {
  VqbString decoded;
  if (!percent_decode(text, text + length, &decoded)) return false;
  *out = decoded.str();
  return true;
}

const VqbString* VqURI::parameter(const char* name) const {
  VqbString key(name);
  for (const auto& p : params_)
    if (p.first.equals(key, false)) return &p.second;
  return nullptr;
}

VqURI* getURIFromURIString(const char* text) {
  if (text == nullptr) return nullptr;
  const char* p = text;
  if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return nullptr;
  while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
         *p == '+' || *p == '-' || *p == '.')
    p++;
  if (*p != ':') return nullptr;
  VqURI* uri = new VqURI();
  uri->text_ = text;
  uri->scheme_.assign(text, (size_t)(p - text));
  const char* path = p + 1;
  const char* query = strchr(path, '?');
  const char* end = path + strlen(path);
  bool ok = percent_decode(path, query ? query : end, &uri->path_);
  for (const char* q = query ? query + 1 : end; ok && q < end;) {
    const char* amp = strchr(q, '&');
    const char* stop = amp ? amp : end;
    if (stop > q) {
      const char* eq = (const char*)memchr(q, '=', (size_t)(stop - q));
      VqbString name, value;
      ok = percent_decode(q, eq ? eq : stop, &name) && (eq == nullptr || percent_decode(eq + 1, stop, &value));
      if (ok) uri->params_.emplace_back(name, value);
    }
    q = amp ? amp + 1 : end;
  }
  if (!ok) {
    delete uri;
    return nullptr;
  }
  return uri;
}
