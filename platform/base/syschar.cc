/*
** Character library stand-in (syschar): conversions between UTF-8 and the
** twenty character sets of syschar.h, UTF-8 character calls and Unicode
** casing.
**
** Conversions run over ICU's converters (ucnv): the one-byte sets through a
** table of each byte read once from ICU, the Unicode sets a character at a
** time. The UTF-8 side is validated here (overlong forms, surrogates and
** values above U+10FFFF are invalid), and so are the code units of the
** four-byte sets and the surrogate units of UCS-2. Bytes that a Windows
** code page leaves undefined, which ICU passes through to C1 controls, are
** refused, and a character ICU would drop (default-ignorable code points
** without a counterpart) has none. A character that is invalid or has no counterpart
** in the target becomes '?' (written in the target set) unless the mode is
** strict, in which case the conversion stops there. Output is always ended by
** a terminator of the target's unit size, counted in the room, and a cut for
** want of room falls on a character boundary and is not a failure.
**
** Casing, white space and case folding come from ICU. There is no shared
** mutable state: the one-byte tables are made once and then only read, and
** the converters of the Unicode sets are cached per thread.
*/
#include "syschar.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <mutex>
#include <unordered_map>

#include <unicode/casemap.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/ustring.h>

namespace {

/* ======================================================================
** Character-set table
*/

/* One character set: its code, ICU converter name, unit size, the bytes of
** '?' in the set, whether its four-byte units are big-endian, whether it
** is UCS-2 (two-byte units of the Basic Multilingual Plane only, no
** surrogates) and, for the one-byte sets, the bytes that the code page
** leaves undefined although ICU's table passes them through (refused both
** ways, as the code page's own tables do). */
struct Charset {
  int code;
  const char* name;
  int unit;              /* code-unit size in bytes: 1, 2 or 4 */
  const char* question;  /* '?' in this set, `unit` bytes (may hold zeros) */
  bool ucs4_big;         /* four-byte units, big-endian (else little-endian) */
  bool ucs2;             /* UCS-2: no surrogates, nothing above U+FFFF */
  const char* undefined; /* one-byte sets: bytes refused, zero-terminated */
};

constexpr Charset kCharsets[] = {
    {NP_CS_UTF8, "UTF-8", 1, "?", false, false, ""},
    {NP_CS_LATIN1, "ISO-8859-1", 1, "?", false, false, ""},
    {NP_CS_LATIN2, "ISO-8859-2", 1, "?", false, false, ""},
    {NP_CS_CYRILLIC, "ISO-8859-5", 1, "?", false, false, ""},
    {NP_CS_GREEK, "ISO-8859-7", 1, "?", false, false, ""},
    {NP_CS_LATIN5, "ISO-8859-9", 1, "?", false, false, ""},
    {NP_CS_THAI, "ISO-8859-11", 1, "?", false, false, ""},
    {NP_CS_UCS2BE, "UTF-16BE", 2, "\0?", false, true, ""},
    {NP_CS_UCS2LE, "UTF-16LE", 2, "?\0", false, true, ""},
    {NP_CS_EBCDIC1047, "ibm-1047", 1, "\x6f", false, false, ""},
    {NP_CS_CP874, "windows-874-2000", 1, "?", false, false,
     "\x81\x82\x83\x84\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f\x90\x98\x99\x9a\x9b\x9c\x9d\x9e"
     "\x9f\xdb\xdc\xdd\xde\xfc\xfd\xfe\xff"},
    {NP_CS_CP1250, "windows-1250", 1, "?", false, false, "\x81\x83\x88\x90\x98"},
    {NP_CS_CP1251, "windows-1251", 1, "?", false, false, "\x98"},
    {NP_CS_CP1252, "windows-1252", 1, "?", false, false, "\x81\x8d\x8f\x90\x9d"},
    {NP_CS_CP1253, "windows-1253", 1, "?", false, false,
     "\x81\x88\x8a\x8c\x8d\x8e\x8f\x90\x98\x9a\x9c\x9d\x9e\x9f\xaa"},
    {NP_CS_CP1254, "windows-1254", 1, "?", false, false,
     "\x81\x8d\x8e\x8f\x90\x9d\x9e"},
    {NP_CS_UTF16BE, "UTF-16BE", 2, "\0?", false, false, ""},
    {NP_CS_UTF16LE, "UTF-16LE", 2, "?\0", false, false, ""},
    {NP_CS_UCS4BE, "UTF-32BE", 4, "\0\0\0?", true, false, ""},
    {NP_CS_UCS4LE, "UTF-32LE", 4, "?\0\0\0", false, false, ""},
};
constexpr int kCharsetCount = (int)(sizeof kCharsets / sizeof kCharsets[0]);

/* The table index of each set code (the mode's low byte); -1 when unknown. */
struct CharsetIndexes {
  signed char of[256];
  constexpr CharsetIndexes() : of() {
    for (int code = 0; code < 256; code++) of[code] = -1;
    for (int i = 0; i < kCharsetCount; i++) of[kCharsets[i].code] = (signed char)i;
  }
};
constexpr CharsetIndexes kCharsetIndexes;

/* The table index of the set in the mode's low byte; -1 when unknown. */
int charset_index(int mode) { return kCharsetIndexes.of[mode & 0xff]; }

/* An ICU converter of a set that stops at the first character it cannot
** convert (no substitution); null when ICU has no such converter. */
UConverter* open_stopping(const char* name) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name, &e);
  if (U_FAILURE(e)) return nullptr;
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  if (U_FAILURE(e)) {
    ucnv_close(cnv);
    return nullptr;
  }
  return cnv;
}

/* Code point of one byte or two- or four-byte unit that has none. */
constexpr uint32_t kNoChar = 0xFFFFFFFFu;

/* ======================================================================
** One-byte sets: the tables ICU gives, read once per set
*/

struct ByteTable {
  bool ok = false;                      /* ICU knows the set */
  uint32_t to[256];                     /* byte to code point, or kNoChar */
  std::unordered_map<uint32_t, unsigned char> from; /* code point to byte */
};

/* The table of one-byte set `index`, made from its ICU converter on first
** use: each byte converted alone, less the set's undefined bytes. A code
** point reached by no byte has no counterpart (ICU's fallbacks and its
** skipping of default-ignorable code points are not taken). */
const ByteTable& byte_table(int index) {
  static ByteTable tables[kCharsetCount];
  static std::once_flag once[kCharsetCount];
  std::call_once(once[index], [index] {
    ByteTable& t = tables[index];
    UConverter* cnv = open_stopping(kCharsets[index].name);
    if (cnv == nullptr) return;
    for (int b = 0; b < 256; b++) {
      t.to[b] = kNoChar;
      if (b != 0 && strchr(kCharsets[index].undefined, b) != nullptr) continue;
      char in = (char)b;
      UChar units[4];
      UErrorCode e = U_ZERO_ERROR;
      int32_t n = ucnv_toUChars(cnv, units, 4, &in, 1, &e);
      ucnv_resetToUnicode(cnv);
      if (U_FAILURE(e) || n < 1) continue;
      UChar32 cp;
      int32_t at = 0;
      U16_NEXT(units, at, n, cp);
      if (at != n || U_IS_SURROGATE(cp)) continue;
      t.to[b] = (uint32_t)cp;
    }
    for (int b = 255; b >= 0; b--)
      if (t.to[b] != kNoChar) t.from[t.to[b]] = (unsigned char)b;
    ucnv_close(cnv);
    t.ok = true;
  });
  return tables[index];
}

/* ======================================================================
** Unicode sets (UCS-2, UTF-16, UCS-4): per-thread ICU converters
*/

/* The converters this thread has opened, closed when the thread ends. */
class ConverterCache {
 public:
  ConverterCache() {
    for (auto& c : cnv_) c = nullptr;
  }
  ~ConverterCache() {
    for (auto& c : cnv_)
      if (c != nullptr) ucnv_close(c);
  }
  ConverterCache(const ConverterCache&) = delete;
  ConverterCache& operator=(const ConverterCache&) = delete;

  /* The converter of set `index`, reset; null when ICU cannot open it. */
  UConverter* get(int index) {
    UConverter*& c = cnv_[index];
    if (c == nullptr) c = open_stopping(kCharsets[index].name);
    if (c != nullptr) ucnv_reset(c);
    return c;
  }

 private:
  UConverter* cnv_[kCharsetCount];
};

UConverter* unicode_converter(int index) {
  thread_local ConverterCache cache;
  return cache.get(index);
}

/* The value of the four-byte unit at s. */
uint32_t ucs4_unit(const Charset& cs, const unsigned char* s) {
  return cs.ucs4_big ? ((uint32_t)s[0] << 24 | (uint32_t)s[1] << 16 | (uint32_t)s[2] << 8 | s[3])
                     : ((uint32_t)s[3] << 24 | (uint32_t)s[2] << 16 | (uint32_t)s[1] << 8 | s[0]);
}

/* Reads one character of a Unicode set at in (end: the end of the text):
** its code point, or kNoChar for an invalid unit or sequence; *len is the
** bytes it takes (one unit when invalid). Units above U+10FFFF and
** surrogates are invalid, and so is, in UCS-2, every surrogate unit. */
uint32_t unicode_next(UConverter* cnv, const Charset& cs, const char* in, const char* end,
                      size_t* len) {
  *len = (size_t)cs.unit;
  if (cs.unit == 4) {
    uint32_t v = ucs4_unit(cs, reinterpret_cast<const unsigned char*>(in));
    if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return kNoChar;
  }
  const char* src = in;
  UErrorCode e = U_ZERO_ERROR;
  UChar32 cp = ucnv_getNextUChar(cnv, &src, end, &e);
  if (U_FAILURE(e)) {
    ucnv_resetToUnicode(cnv);
    return kNoChar;
  }
  if (cs.ucs2 && cp > 0xFFFF) return kNoChar; /* a pair: its first unit is refused alone */
  *len = (size_t)(src - in);
  return (uint32_t)cp;
}

/* Writes code point cp in a Unicode set into buf (at least 4 bytes): the
** bytes written, 0 when the set has no form for it (UCS-2 above U+FFFF). */
size_t unicode_put(UConverter* cnv, const Charset& cs, uint32_t cp, char* buf) {
  if (cs.ucs2 && cp > 0xFFFF) return 0;
  UChar units[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(units, n, (UChar32)cp);
  UErrorCode e = U_ZERO_ERROR;
  int32_t written = ucnv_fromUChars(cnv, buf, 4, units, n, &e);
  ucnv_resetFromUnicode(cnv);
  if (U_FAILURE(e) || written <= 0 || written > 4) return 0;
  return (size_t)written;
}

/* ======================================================================
** UTF-8 decoding
*/

/* Decodes the UTF-8 character at s (a terminated text). Returns its length
** 1..4 with *cp set, 0 at the terminator, or minus the length of the
** longest invalid stretch to skip (the lead byte and the continuation bytes
** that could still have begun a valid character). */
int utf8_decode(const unsigned char* s, uint32_t* cp) {
  unsigned b0 = s[0];
  if (b0 == 0) {
    *cp = 0;
    return 0;
  }
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  int need;          /* continuation bytes */
  unsigned lo = 0x80, hi = 0xBF; /* range of the first continuation byte */
  uint32_t value;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;      /* no overlong forms */
    else if (b0 == 0xED) hi = 0x9F; /* no surrogates */
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;      /* no overlong forms */
    else if (b0 == 0xF4) hi = 0x8F; /* nothing above U+10FFFF */
  } else {
    *cp = 0xFFFFFFFFu;
    return -1;
  }
  for (int i = 1; i <= need; i++) {
    unsigned b = s[i]; /* a terminator fails the test, so no read past it */
    if (b < lo || b > hi) {
      *cp = 0xFFFFFFFFu;
      return -i;
    }
    lo = 0x80;
    hi = 0xBF;
    value = (value << 6) | (b & 0x3F);
  }
  *cp = value;
  return need + 1;
}

/* The bytes of the ASCII run at the start of s[0..len). */
size_t ascii_run(const unsigned char* s, size_t len) {
  size_t i = 0;
  while (i + 8 <= len) {
    uint64_t eight;
    memcpy(&eight, s + i, sizeof eight);
    if (eight & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < len && s[i] < 0x80) i++;
  return i;
}

/* Copies the ASCII run at the start of s[0..len) into out, eight bytes at a
** time while they last (the last eight of a run of eight or more taken at
** once, overlapping the ones before); returns its length. */
size_t ascii_copy(char* out, const unsigned char* s, size_t len) {
  const uint64_t high = 0x8080808080808080ull;
  size_t i = 0;
  uint64_t eight;
  while (i + 8 <= len) {
    memcpy(&eight, s + i, sizeof eight);
    if (eight & high) break;
    memcpy(out + i, &eight, sizeof eight);
    i += 8;
  }
  if (i == len) return i;
  if (i + 8 > len && len >= 8) {
    memcpy(&eight, s + len - 8, sizeof eight);
    if (!(eight & high)) {
      memcpy(out + len - 8, &eight, sizeof eight);
      return len;
    }
  }
  for (; i < len && s[i] < 0x80; i++) out[i] = (char)s[i];
  return i;
}

/* Length in bytes of the valid UTF-8 run at s (at most len bytes). */
size_t utf8_valid_run(const unsigned char* s, size_t len) {
  size_t pos = 0;
  while (pos < len) {
    uint32_t cp;
    int n = utf8_decode(s + pos, &cp);
    if (n <= 0) break;
    pos += (size_t)n;
  }
  return pos;
}

/* Copies at most size - 1 bytes of src[0..len) (len SIZE_MAX: up to its
** terminator) into out, never splitting a valid character, and terminates.
** Invalid bytes are copied as they stand. Returns the bytes copied. */
size_t utf8_bounded_copy(char* out, const char* src, size_t len, size_t size) {
  if (size == 0) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  size_t pos = 0;
  while (pos < len) {
    uint32_t cp;
    int n = utf8_decode(s + pos, &cp);
    if (n == 0) break;
    size_t step = (size_t)(n > 0 ? n : -n);
    if (pos + step > size - 1) break;
    pos += step;
  }
  memmove(out, src, pos);
  out[pos] = '\0';
  return pos;
}

/* ======================================================================
** Conversions
*/

/* Length in bytes of a text in units of `unit` bytes, up to (not counting)
** its first all-zero unit. */
size_t unit_text_length(const char* text, int unit) {
  if (unit == 1) return strlen(text);
  size_t pos = 0;
  for (;;) {
    bool zero = true;
    for (int i = 0; i < unit; i++)
      if (text[pos + (size_t)i] != 0) {
        zero = false;
        break;
      }
    if (zero) return pos;
    pos += (size_t)unit;
  }
}

/* The length of the terminated one-byte text, or `bound` when it is at
** least that long: a conversion that can read at most bound - 1 bytes
** before its room runs out never needs to look further. */
size_t bounded_text_length(const char* text, size_t bound) { return strnlen(text, bound); }

/* The bound of bounded_text_length for a conversion into `room` bytes that
** reads at most `per_byte` bytes of input per byte it writes; SIZE_MAX (the
** whole text) when that product does not fit. */
size_t input_bound(size_t room, size_t per_byte) {
  size_t limit = room - 1;
  if (limit > (SIZE_MAX - 8) / per_byte) return SIZE_MAX;
  return limit * per_byte + 8;
}

/* UTF-8 to UTF-8: validates and copies text (len bytes) into out, whose
** `room` (at least 1) includes the terminator. Returns 0 or 1 (an invalid
** sequence was met); *more is 1 when the copy stopped before len. Each
** byte written reads at most three bytes of the text (an invalid sequence
** of three becomes one '?'). */
int utf8_to_utf8(const char* text, size_t len, char* out, size_t room, bool strict, int* more) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t pos = 0, used = 0, limit = room - 1;
  int bad = 0;
  while (pos < len) {
    /* A run of ASCII bytes is copied as it stands, as far as it fits. */
    size_t most = used < limit ? limit - used : 0;
    if (most > len - pos) most = len - pos;
    size_t ascii = ascii_copy(out + used, s + pos, most);
    if (ascii) {
      used += ascii;
      pos += ascii;
      continue;
    }
    uint32_t cp;
    int n = utf8_decode(s + pos, &cp);
    if (n > 0) {
      if (used + (size_t)n > limit) break;
      memcpy(out + used, text + pos, (size_t)n);
      used += (size_t)n;
      pos += (size_t)n;
      continue;
    }
    bad = 1;
    if (strict || used + 1 > limit) break;
    out[used++] = '?';
    pos += (size_t)(-n);
  }
  out[used] = '\0';
  *more = pos < len;
  return bad;
}

/* Writes the `unit`-byte terminator at out. */
void put_terminator(char* out, int unit) {
  out[0] = '\0';
  if (unit > 1) memset(out + 1, 0, (size_t)unit - 1);
}

/* ISO-8859-1 is the first 256 code points: converted here rather than
** through a table, since it is the encoding of every new handle. Results and
** stops as the other paths: a character goes out whole or not at all.
** Each byte written reads at most one byte of the text. */
int latin1_to_utf8(const char* text, size_t len, char* out, size_t room, int* more) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t o = 0, left = room - 1, i = 0;
  for (; i < len; i++) {
    unsigned char b = s[i];
    if (b < 0x80) {
      if (left - o < 1) break;
      out[o++] = (char)b;
    } else {
      if (left - o < 2) break;
      out[o++] = (char)(0xC0 | (b >> 6));
      out[o++] = (char)(0x80 | (b & 0x3F));
    }
  }
  out[o] = '\0';
  *more = i < len;
  return 0;
}

/* Each byte written reads at most four bytes of the text (a character
** beyond U+00FF becomes one '?'). */
int utf8_to_latin1(const char* text, size_t len, char* out, size_t room, bool strict) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t pos = 0, o = 0, left = room - 1;
  int bad = 0;
  while (pos < len && o < left) {
    unsigned char b = s[pos];
    if (b < 0x80) {
      out[o++] = (char)b;
      pos++;
      continue;
    }
    uint32_t cp = 0;
    int n = utf8_decode(s + pos, &cp);
    if (n > 0 && cp <= 0xFF) {
      out[o++] = (char)cp;
      pos += (size_t)n;
      continue;
    }
    /* An invalid sequence, or a character without a Latin-1 form. */
    bad = 1;
    if (strict) break;
    out[o++] = '?';
    pos += (size_t)(n > 0 ? n : (n < 0 ? -n : 1));
  }
  out[o] = '\0';
  return bad;
}

}  // namespace

/* ======================================================================
** Public conversions
*/

/*
** Converts the terminated text in the mode's set into UTF-8 in out (room
** bytes including the terminator). Returns 0 when every character
** converted, 1 when one was invalid or unmappable (replaced by '?', or the
** end of the output in strict mode), -1 for an unknown set (out emptied).
*/
extern "C" int np_uchar_encode(int mode, const char* text, char* out, size_t room) {
  return np_uchar_encode_ex(mode, text, out, room, nullptr);
}

/* As np_uchar_encode; *more (when given) tells whether the conversion
** stopped before the end of the text. UTF-8 and ISO-8859-1 texts are read
** only as far as the room can take them. */
extern "C" int np_uchar_encode_ex(int mode, const char* text, char* out, size_t room,
                                  int* more) {
  int ignored = 0;
  if (more == nullptr) more = &ignored;
  *more = 0;
  int index = charset_index(mode);
  if (room == 0 || out == nullptr) {
    *more = index >= 0 && text != nullptr && text[0] != '\0';
    return index < 0 ? -1 : 0;
  }
  out[0] = '\0';
  if (index < 0) return -1;
  if (text == nullptr) return 0;
  const Charset& cs = kCharsets[index];
  bool strict = (mode & NP_UCHAR_MODE_STRICT) != 0;
  if (cs.code == NP_CS_UTF8)
    return utf8_to_utf8(text, bounded_text_length(text, input_bound(room, 3)), out, room, strict,
                        more);
  if (cs.code == NP_CS_LATIN1)
    return latin1_to_utf8(text, bounded_text_length(text, input_bound(room, 1)), out, room, more);
  size_t len = unit_text_length(text, cs.unit);

  const ByteTable* table = nullptr;
  UConverter* cnv = nullptr;
  if (cs.unit == 1) {
    table = &byte_table(index);
    if (!table->ok) return -1;
  } else if ((cnv = unicode_converter(index)) == nullptr) {
    return -1;
  }
  const char* in = text;
  const char* end = text + len;
  char* op = out;
  size_t outleft = room - 1;
  int bad = 0;
  while (in < end) {
    size_t step = 1;
    uint32_t cp = table != nullptr ? table->to[(unsigned char)*in] : unicode_next(cnv, cs, in, end, &step);
    char utf8[4];
    int n = cp != kNoChar ? np_uchar_intcopy(cp, utf8, sizeof utf8) : 0;
    if (n > 0) {
      if ((size_t)n > outleft) break; /* a character goes out whole or not at all */
      memcpy(op, utf8, (size_t)n);
      op += n;
      outleft -= (size_t)n;
      in += step;
      continue;
    }
    /* The character at `in` is invalid or has no UTF-8 form. */
    bad = 1;
    if (strict || outleft < 1) break;
    *op++ = '?';
    outleft--;
    in += cs.unit;
    if (in > end) in = end;
  }
  *op = '\0';
  *more = in < end;
  return bad;
}

/*
** Converts the terminated UTF-8 text into the mode's set in out (room bytes
** including a terminator of the set's unit size; a room below the unit size
** gets only zero bytes). Results as np_uchar_encode.
*/
extern "C" int np_uchar_decode(int mode, const char* text, char* out, size_t room) {
  int index = charset_index(mode);
  if (index < 0) {
    if (out != nullptr && room > 0) out[0] = '\0';
    return -1;
  }
  if (out == nullptr || room == 0) return 0;
  const Charset& cs = kCharsets[index];
  size_t unit = (size_t)cs.unit;
  if (room < unit) {
    memset(out, 0, room);
    return 0;
  }
  put_terminator(out, cs.unit);
  if (text == nullptr) return 0;
  bool strict = (mode & NP_UCHAR_MODE_STRICT) != 0;
  int more = 0;
  if (cs.code == NP_CS_UTF8)
    return utf8_to_utf8(text, bounded_text_length(text, input_bound(room, 3)), out, room, strict,
                        &more);
  if (cs.code == NP_CS_LATIN1)
    return utf8_to_latin1(text, bounded_text_length(text, input_bound(room, 4)), out, room, strict);
  size_t len = strlen(text);

  const ByteTable* table = nullptr;
  UConverter* cnv = nullptr;
  if (cs.unit == 1) {
    table = &byte_table(index);
    if (!table->ok) return -1;
  } else if ((cnv = unicode_converter(index)) == nullptr) {
    return -1;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t pos = 0;
  char* op = out;
  size_t outleft = room - unit;
  int bad = 0;
  while (pos < len) {
    uint32_t cp;
    int n = utf8_decode(s + pos, &cp);
    /* A valid character is looked at only while the smallest unit fits. */
    if (n > 0 && outleft < unit) break;
    char bytes[4];
    size_t put = 0;
    if (n > 0) {
      if (table != nullptr) {
        auto it = table->from.find(cp);
        if (it != table->from.end()) {
          bytes[0] = (char)it->second;
          put = 1;
        }
      } else {
        put = unicode_put(cnv, cs, cp, bytes);
      }
    }
    if (put > 0) {
      if (put > outleft) break; /* a character goes out whole or not at all */
      memcpy(op, bytes, put);
      op += put;
      outleft -= put;
      pos += (size_t)n;
      continue;
    }
    /* A language tag (U+E0000 to U+E007F) without a counterpart is left
    ** out, not refused. */
    if (n > 0 && (cp >> 7) == (0xE0000u >> 7)) {
      pos += (size_t)n;
      continue;
    }
    /* At pos: a valid character with no counterpart or an invalid UTF-8
    ** sequence. */
    bad = 1;
    if (strict || outleft < unit) break;
    memcpy(op, cs.question, unit);
    op += unit;
    outleft -= unit;
    pos += (size_t)(n > 0 ? n : (n < 0 ? -n : 1));
  }
  put_terminator(op, cs.unit);
  return bad;
}

/* Smallest character size of the mode's set: 1, 2 or 4; -1 when unknown. */
extern "C" int np_uchar_chsize_min(int mode) {
  int index = charset_index(mode);
  return index < 0 ? -1 : kCharsets[index].unit;
}

/* ======================================================================
** UTF-8 character calls
*/

/* Decodes one character; see syschar.h. A null text reads as the terminator.
** On an invalid sequence *cp is 0xFFFFFFFF. cp may be null. */
extern "C" int np_uchar_toint(const char* text, uint32_t* cp) {
  uint32_t value = 0;
  int n = text ? utf8_decode(reinterpret_cast<const unsigned char*>(text), &value) : 0;
  if (cp) *cp = value;
  return n;
}

/* Writes cp as UTF-8 (no terminator) when it fits in room; returns the
** bytes written, 0 when it does not fit or is no scalar value. */
extern "C" int np_uchar_intcopy(uint32_t cp, char* out, size_t room) {
  if (out == nullptr || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  unsigned char b[4];
  size_t n;
  if (cp < 0x80) {
    b[0] = (unsigned char)cp;
    n = 1;
  } else if (cp < 0x800) {
    b[0] = (unsigned char)(0xC0 | (cp >> 6));
    b[1] = (unsigned char)(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = (unsigned char)(0xE0 | (cp >> 12));
    b[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    b[2] = (unsigned char)(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = (unsigned char)(0xF0 | (cp >> 18));
    b[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
    b[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    b[3] = (unsigned char)(0x80 | (cp & 0x3F));
    n = 4;
  }
  if (n > room) return 0;
  memcpy(out, b, n);
  return (int)n;
}

/* Bounded copy that never splits a character; returns the bytes copied. A
** null text copies as the empty text. Buffer and text may overlap. */
extern "C" size_t np_uchar_bufcopy(char* buffer, const char* text, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  if (text == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  /* A text that fits is copied whole: no character of it can be split. */
  size_t length = strnlen(text, size);
  if (length < size) {
    memmove(buffer, text, length);
    buffer[length] = '\0';
    return length;
  }
  return utf8_bounded_copy(buffer, text, (size_t)-1, size);
}

/* 1 when the character at text has the Unicode White_Space property. */
extern "C" int np_uchar_isspace(const char* text) {
  uint32_t cp;
  if (np_uchar_toint(text, &cp) <= 0) return 0;
  return u_isUWhiteSpace((UChar32)cp) ? 1 : 0;
}

/* Copies text without its leading and trailing white space into out (size
** bytes, terminated, cut at a character boundary). Returns the bytes
** written without the terminator. */
extern "C" int np_uchar_trim(char* out, const char* text, size_t size) {
  if (out == nullptr || size == 0) return 0;
  if (text == nullptr) {
    out[0] = '\0';
    return 0;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t pos = 0, start = 0, end = 0;
  bool seen = false; /* a character that is not white space was met */
  for (;;) {
    uint32_t cp;
    int n = utf8_decode(s + pos, &cp);
    if (n == 0) break;
    size_t step = (size_t)(n > 0 ? n : -n);
    bool space = n > 0 && u_isUWhiteSpace((UChar32)cp);
    if (!space) {
      if (!seen) start = pos;
      seen = true;
      end = pos + step;
    }
    pos += step;
  }
  if (!seen) {
    out[0] = '\0';
    return 0;
  }
  return (int)utf8_bounded_copy(out, text + start, end - start, size);
}

/* Compares two UTF-8 texts by simple case folding of each code point.
** Invalid bytes compare by value after every code point; a null text comes
** before every other. Returns negative, 0 or positive. */
extern "C" int np_uchar_icomp(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : (a == nullptr ? -1 : 1);
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  for (;;) {
    uint32_t ca, cb;
    int na = utf8_decode(pa, &ca);
    int nb = utf8_decode(pb, &cb);
    int64_t va = na > 0 ? (int64_t)u_foldCase((UChar32)ca, U_FOLD_CASE_DEFAULT)
                        : (na == 0 ? -1 : 0x110000 + (int64_t)*pa);
    int64_t vb = nb > 0 ? (int64_t)u_foldCase((UChar32)cb, U_FOLD_CASE_DEFAULT)
                        : (nb == 0 ? -1 : 0x110000 + (int64_t)*pb);
    if (va != vb) return va < vb ? -1 : 1;
    if (na == 0) return 0;
    pa += na > 0 ? na : 1;
    pb += nb > 0 ? nb : 1;
  }
}

/* FNV-1a over the values np_uchar_icomp compares, so that equal texts
** hash equal. */
extern "C" uint64_t np_uchar_ihash(const char* text) {
  if (text == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  uint64_t h = 1469598103934665603ull;
  for (;;) {
    uint32_t c;
    int n = utf8_decode(p, &c);
    if (n == 0) return h;
    uint64_t v = n > 0 ? (uint64_t)u_foldCase((UChar32)c, U_FOLD_CASE_DEFAULT) : 0x110000u + *p;
    h = (h ^ v) * 1099511628211ull;
    p += n > 0 ? n : 1;
  }
}

/* ======================================================================
** Casing
*/

namespace {

/* The ICU locale for a special-casing language: "tr", "az" or "lt" (also
** with a region, as "tr_TR"), otherwise the root locale "". */
const char* casing_locale(const char* lang) {
  static const char* const kSpecial[] = {"tr", "az", "lt"};
  if (lang == nullptr) return "";
  for (const char* special : kSpecial) {
    char c0 = (char)(lang[0] | 0x20), c1 = lang[0] ? (char)(lang[1] | 0x20) : 0;
    if (c0 == special[0] && c1 == special[1] &&
        (lang[2] == '\0' || lang[2] == '_' || lang[2] == '-'))
      return special;
  }
  return "";
}

extern "C" void np_uchar_ascii_case(char* out, const char* in, size_t len, int upper) {
  const unsigned char from = upper ? 'a' : 'A';
  for (size_t i = 0; i < len; i++) {
    unsigned char c = (unsigned char)in[i];
    out[i] = (char)((unsigned char)(c - from) < 26 ? c ^ 0x20 : c);
  }
}

/* ASCII classes and upper-case forms, one row per 16 bytes (the bits are
** the NP_UCHAR_AS_ ones of syschar.h). */
extern "C" const unsigned char np_uchar_astype_table[256] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00,  /* 00 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* 10 */
    0x01, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,  /* 20 */
    0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,  /* 30 */
    0x08, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12,  /* 40 */
    0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x08, 0x08, 0x08, 0x08, 0x08,  /* 50 */
    0x08, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30,  /* 60 */
    0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x08, 0x08, 0x08, 0x08, 0x00,  /* 70 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* 80 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* 90 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* A0 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* B0 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* C0 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* D0 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* E0 */
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  /* F0 */
};
extern "C" const unsigned char np_uchar_asupper_table[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,  /* 00 */
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,  /* 10 */
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f,  /* 20 */
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f,  /* 30 */
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f,  /* 40 */
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x5b, 0x5c, 0x5d, 0x5e, 0x5f,  /* 50 */
    0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x4b, 0x4c, 0x4d, 0x4e, 0x4f,  /* 60 */
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x7b, 0x7c, 0x7d, 0x7e, 0x7f,  /* 70 */
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x8b, 0x8c, 0x8d, 0x8e, 0x8f,  /* 80 */
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0x9b, 0x9c, 0x9d, 0x9e, 0x9f,  /* 90 */
    0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xab, 0xac, 0xad, 0xae, 0xaf,  /* A0 */
    0xb0, 0xb1, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xbb, 0xbc, 0xbd, 0xbe, 0xbf,  /* B0 */
    0xc0, 0xc1, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xcb, 0xcc, 0xcd, 0xce, 0xcf,  /* C0 */
    0xd0, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xdb, 0xdc, 0xdd, 0xde, 0xdf,  /* D0 */
    0xe0, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xeb, 0xec, 0xed, 0xee, 0xef,  /* E0 */
    0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff,  /* F0 */
};

extern "C" int np_uchar_as2int(const char* text) {
  if (text == nullptr) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (np_uchar_astype_table[*s] & NP_UCHAR_AS_SPACE) s++;
  long long v = 0;
  for (; np_uchar_astype_table[*s] & NP_UCHAR_AS_DIGIT; s++) {
    v = v * 10 + (*s - '0');
    if (v > INT_MAX) v = INT_MAX;
  }
  return (int)v;
}

enum CaseOp { CASE_UPPER, CASE_LOWER, CASE_TITLE };

/* One UTF-8 case map per special-casing language ("", "tr", "az", "lt"),
** made on first use and kept for the life of the process; a const case map
** may be used by several threads at once. Title-casing goes through the
** case-map class with a word break iterator made per call, which keeps it
** free of shared state. */
const UCaseMap* case_map(const char* locale) {
  static const char* const kLocales[] = {"", "tr", "az", "lt"};
  static UCaseMap* maps[4];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 4; i++) {
      UErrorCode err = U_ZERO_ERROR;
      maps[i] = ucasemap_open(kLocales[i], 0, &err);
      if (U_FAILURE(err)) maps[i] = nullptr;
    }
  });
  for (int i = 0; i < 4; i++)
    if (strcmp(kLocales[i], locale) == 0) return maps[i];
  return maps[0];
}

/* Runs op on src[0..len) into dest (cap bytes); the cased length, or -1
** with *overflow set when dest is too small, or -1 on a failure. */
int32_t case_run(CaseOp op, const char* locale, const char* src, int32_t len, char* dest,
                 int32_t cap, bool* overflow) {
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = 0;
  if (op == CASE_TITLE) {
    n = icu::CaseMap::utf8ToTitle(locale, 0, nullptr, src, len, dest, cap, nullptr, err);
  } else {
    const UCaseMap* map = case_map(locale);
    if (map == nullptr) return -1;
    n = op == CASE_UPPER ? ucasemap_utf8ToUpper(map, dest, cap, src, len, &err)
                         : ucasemap_utf8ToLower(map, dest, cap, src, len, &err);
  }
  *overflow = err == U_BUFFER_OVERFLOW_ERROR;
  if (U_FAILURE(err)) return -1;
  return n;
}

/* The plain upper- and lower-case forms of the code points below 256 (the
** first 256 of Unicode, Latin-1's), as the root case map gives each alone.
** Under the plain rules none of these maps by its context, so a text of
** such characters is cased one character at a time by the table. Made on
** first use; none when a form could not be made. */
struct Latin1Form {
  char bytes[7];
  uint8_t length;
};
struct Latin1Forms {
  Latin1Form upper[256], lower[256];
};
const Latin1Forms* latin1_forms() {
  static Latin1Forms forms;
  static bool usable = false;
  static std::once_flag once;
  std::call_once(once, [] {
    usable = true;
    for (uint32_t cp = 1; cp < 256 && usable; cp++) {
      char one[3];
      int32_t n = cp < 0x80 ? 1 : 2;
      if (cp < 0x80) {
        one[0] = (char)cp;
      } else {
        one[0] = (char)(0xC0 | (cp >> 6));
        one[1] = (char)(0x80 | (cp & 0x3F));
      }
      for (int upper = 0; upper < 2 && usable; upper++) {
        Latin1Form& f = upper ? forms.upper[cp] : forms.lower[cp];
        bool overflow = false;
        int32_t got = case_run(upper ? CASE_UPPER : CASE_LOWER, "", one, n, f.bytes,
                               (int32_t)sizeof f.bytes, &overflow);
        if (got <= 0) usable = false;
        f.length = (uint8_t)(got > 0 ? got : 0);
      }
    }
  });
  return usable ? &forms : nullptr;
}

/* Cases s[0..len) into dest (cap bytes) by the table when every character
** of it is below 256; the cased length, or -1 when some character is not
** or the result does not fit. */
int32_t latin1_case(CaseOp op, const unsigned char* s, size_t len, char* dest, size_t cap) {
  const Latin1Forms* forms = latin1_forms();
  if (forms == nullptr) return -1;
  const Latin1Form* table = op == CASE_UPPER ? forms->upper : forms->lower;
  size_t pos = 0, out = 0;
  while (pos < len) {
    uint32_t cp = s[pos];
    if (cp >= 0x80) {
      if ((cp != 0xC2 && cp != 0xC3) || pos + 1 >= len || (s[pos + 1] & 0xC0) != 0x80) return -1;
      cp = ((cp & 0x1F) << 6) | (s[pos + 1] & 0x3F);
      pos += 2;
    } else {
      pos++;
    }
    const Latin1Form& f = table[cp];
    if (out + f.length > cap) return -1;
    memcpy(dest + out, f.bytes, f.length);
    out += f.length;
  }
  return (int32_t)out;
}

/* Cases text into out (size bytes) by op with the rules of lang: at most
** size - 1 bytes and the terminator, cut before the first character that
** does not fit. Invalid bytes are cased as '?'. 0, 1 when bytes were
** replaced, -1 on a null out or an internal failure (out empty). */
int change_case(CaseOp op, const char* lang, const char* text, char* out, size_t size) {
  if (out == nullptr) return -1;
  if (size == 0) return 0;
  if (text == nullptr || text[0] == '\0') {
    out[0] = '\0';
    return 0;
  }
  size_t len = strlen(text);
  if (len > (size_t)INT32_MAX / 4) {
    out[0] = '\0';
    return -1;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const char* locale = casing_locale(lang);
  /* A cased character takes at most three times the bytes of its source;
  ** short texts are cased on the stack. ASCII and Latin-1 texts (valid by
  ** their make) are cased by table under the plain rules. */
  char local[4096];
  int32_t n = -1;
  if (op != CASE_TITLE && locale[0] == '\0' && len <= sizeof local) {
    if (ascii_run(s, len) == len) {
      np_uchar_ascii_case(local, text, len, op == CASE_UPPER);
      n = (int32_t)len;
    } else {
      n = latin1_case(op, s, len, local, sizeof local);
    }
  }
  if (n >= 0) {
    if ((size_t)n < size) {
      memcpy(out, local, (size_t)n);
      out[n] = '\0';
    } else {
      utf8_bounded_copy(out, local, (size_t)n, size);
    }
    return 0;
  }
  std::string clean;
  int replaced = 0;
  if (utf8_valid_run(s, len) != len) {
    clean.reserve(len);
    size_t pos = 0;
    while (pos < len) {
      uint32_t cp;
      int step = utf8_decode(s + pos, &cp);
      if (step > 0) {
        clean.append(text + pos, (size_t)step);
        pos += (size_t)step;
      } else {
        clean.push_back('?');
        pos += (size_t)(step < 0 ? -step : 1);
        replaced = 1;
      }
    }
    text = clean.data();
    len = clean.size();
  }
  std::vector<char> heap;
  char* dest = local;
  int32_t cap = (int32_t)sizeof local;
  bool overflow = false;
  n = case_run(op, locale, text, (int32_t)len, dest, cap, &overflow);
  while (n < 0 && overflow) {
    heap.resize(heap.empty() ? len * 3 + 16 : heap.size() * 2);
    dest = heap.data();
    cap = (int32_t)heap.size();
    n = case_run(op, locale, text, (int32_t)len, dest, cap, &overflow);
  }
  if (n < 0) {
    out[0] = '\0';
    return -1;
  }
  utf8_bounded_copy(out, dest, (size_t)n, size);
  return replaced;
}

}  // namespace

/* Upper-cases text into out with the special-casing rules of lang; see
** syschar.h. Returns 0, 1 when invalid bytes were replaced by '?', -1 on a
** null out or an internal failure (out empty). */
extern "C" int np_uchar_upper(const char* lang, const char* text, char* out, size_t size) {
  return change_case(CASE_UPPER, lang, text, out, size);
}

/* Lower-cases text into out; as np_uchar_upper. */
extern "C" int np_uchar_lower(const char* lang, const char* text, char* out, size_t size) {
  return change_case(CASE_LOWER, lang, text, out, size);
}

/* Title-cases text into out (each word's first letter in title case, the
** rest lower-cased); as np_uchar_upper. */
extern "C" int np_uchar_title(const char* lang, const char* text, char* out, size_t size) {
  return change_case(CASE_TITLE, lang, text, out, size);
}

/* The number of code points of text (an invalid byte counts as one). */
extern "C" size_t np_uchar_length(const char* text) {
  if (text == nullptr) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t count = 0, pos = 0;
  while (s[pos]) {
    uint32_t cp;
    int n = utf8_decode(s + pos, &cp);
    pos += (size_t)(n > 0 ? n : (n < 0 ? -n : 1));
    count++;
  }
  return count;
}
