/*
** This file implements the engine's small text helpers: reading and writing
** UTF-8 by code point over the character library, bounded copies that always
** terminate, the compact formatter of message arguments and file names, the
** positional similarity of two texts used by fuzzy lookups, the tolerant
** comparison of doubles, the locale-independent reading of numbers, the
** comparison of file names without their extension, and the two argument
** checks of the back ends. See vqi_util.h.
**
** Tested by util_test.cc.
*/
#include "vqi_util.h"

#include <assert.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cnumber.h"
#include "vqi_case.h"
#include "vqi_upper.h"
#include "syschar.h"
#include "vqi_encoding.h"
#include "vqi_error.h"

static const char VQ_MODULE[] = "tmbase";

/* ======================================================================
** UTF-8 by code point
*/

/*
** Decodes the character at *cursor into *cp and moves the cursor past it.
** At the terminator *cp is 0 and the cursor stays. A byte sequence that is
** not valid UTF-8 gives *cp = '?' and -10000; the cursor then moves past the
** bad bytes, but never past the terminator. Otherwise 0.
*/
int vqi_utf8_get_codepoint(const char** cursor, uint32_t* cp) {
  uint32_t value = 0;
  if (cursor == NULL || *cursor == NULL) {
    if (cp) *cp = 0;
    return VQ_OK;
  }
  const char* p = *cursor;
  int n = np_uchar_toint(p, &value);
  if (n >= 0) {
    *cursor = p + n;
    if (cp) *cp = (n == 0) ? 0 : value;
    return VQ_OK;
  }
  /* Skip the bad bytes the library names, stopping at the terminator. */
  int skip = -n;
  while (skip-- > 0 && *p != '\0') p++;
  if (p == *cursor && *p != '\0') p++; /* always make progress */
  *cursor = p;
  if (cp) *cp = VQ_REPLACEMENT_CHAR;
  return VQ_E_ENCODING;
}

/*
** Writes cp as UTF-8 at *cursor when it fits in *room bytes, moves the
** cursor and lowers *room by the bytes written. Returns that count: 0 when
** the character does not fit or cp is not a Unicode scalar value. Writes no
** terminator.
*/
uint32_t vqi_utf8_put_codepoint(uint32_t cp, char** cursor, uint32_t* room) {
  assert(cursor && *cursor && room);
  int n = np_uchar_intcopy(cp, *cursor, *room);
  if (n <= 0) return 0;
  *cursor += n;
  *room -= (uint32_t)n;
  return (uint32_t)n;
}

/* 1 when cp is a Unicode scalar value (not a surrogate, not above U+10FFFF). */
static int utf8_is_scalar(uint32_t cp) {
  return cp <= 0x10FFFFu && (cp < 0xD800u || cp > 0xDFFFu);
}

/*
** Writes at most count code points of cps (count < 0: up to the first 0)
** as UTF-8 into buffer of size bytes, stopping at a 0 code point or when
** the next character does not fit, then terminates. A value that is not a
** scalar value is written as '?'. Returns the bytes written without the
** terminator; size 0 writes nothing.
*/
static uint32_t utf8_from_codepoints(const uint32_t* cps, int64_t count, char* buffer,
                                     uint32_t size) {
  if (buffer == NULL || size == 0) return 0;
  char* out = buffer;
  uint32_t room = size - 1; /* keep one byte for the terminator */
  if (cps != NULL) {
    for (int64_t i = 0; count < 0 || i < count; i++) {
      uint32_t cp = cps[i];
      if (cp == 0) break;
      if (!utf8_is_scalar(cp)) cp = VQ_REPLACEMENT_CHAR;
      if (vqi_utf8_put_codepoint(cp, &out, &room) == 0) break;
    }
  }
  *out = '\0';
  return (uint32_t)(out - buffer);
}

/*
** Writes the code points of cps, ended by a 0, as UTF-8 into buffer of size
** bytes until the 0 or until the next character does not fit; always
** terminates (when size > 0). Returns the bytes written without terminator.
*/
uint32_t vqi_utf8_from_codepoints(const uint32_t* cps, char* buffer, uint32_t size) {
  return utf8_from_codepoints(cps, -1, buffer, size);
}

/*
** As vqi_utf8_from_codepoints for the first count code points of cps (a 0
** among them still ends the text). A negative count writes nothing.
*/
uint32_t vqi_utf8_from_codepoints_n(const uint32_t* cps, int32_t count, char* buffer,
                                    uint32_t size) {
  return utf8_from_codepoints(cps, count < 0 ? 0 : count, buffer, size);
}

/*
** 1 when the len bytes of text are well-formed UTF-8: every sequence has
** the continuation bytes its lead asks for, is the shortest form of its
** code point, and names no surrogate and nothing above U+10FFFF.
*/
int vqi_utf8_valid(const char* text, size_t len) {
  const unsigned char* p = (const unsigned char*)text;
  size_t i = 0;
  while (i < len) {
    /* Eight ASCII bytes at a time. */
    while (i + 8 <= len) {
      uint64_t word;
      memcpy(&word, p + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= len) break;
    unsigned char c = p[i];
    if (c < 0x80) {
      i++;
      continue;
    }
    size_t extra;
    uint32_t cp, min;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return 0;
    }
    if (len - i <= extra) return 0;
    for (size_t k = 1; k <= extra; k++) {
      if ((p[i + k] & 0xC0) != 0x80) return 0;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    i += extra + 1;
  }
  return 1;
}

/*
** Decodes at most n code points of text into array (invalid sequences as
** '?') and returns how many were stored. The array is not terminated.
*/
uint32_t vqi_utf8_to_codepoints(const char* text, uint32_t* array, uint32_t n) {
  uint32_t count = 0;
  if (text == NULL) return 0;
  while (count < n && *text != '\0') {
    uint32_t cp = 0;
    (void)vqi_utf8_get_codepoint(&text, &cp);
    array[count++] = cp;
  }
  return count;
}

/*
** Counts the code points of text before its terminator into *count (an
** invalid sequence counts as one). Returns -10000 when the first character
** is not valid UTF-8, else 0. A missing text has 0 code points.
*/
int vqi_utf8_length(const char* text, uint32_t* count) {
  uint32_t n = 0;
  int rc = VQ_OK;
  if (text != NULL) {
    while (*text != '\0') {
      uint32_t cp = 0;
      int r = vqi_utf8_get_codepoint(&text, &cp);
      if (r != VQ_OK && n == 0) rc = r;
      n++;
    }
  }
  if (count) *count = n;
  return rc;
}

/*
** Copies the UTF-8 text into buffer of size bytes without splitting a
** character; always terminated when size > 0. Returns the bytes copied.
*/
uint32_t vqi_utf8_copy(char* buffer, const char* text, uint32_t size) {
  if (buffer == NULL || size == 0) return 0;
  if (text == NULL) {
    buffer[0] = '\0';
    return 0;
  }
  return (uint32_t)np_uchar_bufcopy(buffer, text, size);
}

/* 1 when the character at text is white space, else 0. */
int vqi_utf8_is_space(const char* text) {
  if (text == NULL || *text == '\0') return 0;
  return np_uchar_isspace(text) ? 1 : 0;
}

/*
** Removes leading and trailing white space of the text in place. The text
** lives in a buffer of VQ_TRIM_BUFFER_SIZE bytes; it is read no further
** than that. Returns 0.
*/
int vqi_utf8_trim(char* text) {
  char copy[VQ_TRIM_BUFFER_SIZE];
  if (text == NULL) return VQ_OK;
  size_t len = strnlen(text, VQ_TRIM_BUFFER_SIZE - 1);
  len = vqi_utf8_cut(text, len);
  memcpy(copy, text, len);
  copy[len] = '\0';
  (void)np_uchar_trim(text, copy, VQ_TRIM_BUFFER_SIZE);
  return VQ_OK;
}

/*
** Compares two UTF-8 texts without regard to case: negative, 0 or positive.
** A missing text sorts before any other.
*/
int vqi_utf8_icompare(const char* a, const char* b) {
  if (a == NULL || b == NULL) return (a != NULL) - (b != NULL);
  /* While both texts go on in ASCII, case folding only maps A-Z to a-z:
  ** the character library folds from the first other byte on. */
  const unsigned char* pa = (const unsigned char*)a;
  const unsigned char* pb = (const unsigned char*)b;
  while (*pa < 0x80 && *pb < 0x80) {
    unsigned ca = *pa, cb = *pb;
    if (ca - 'A' < 26) ca += 'a' - 'A';
    if (cb - 'A' < 26) cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    pa++;
    pb++;
  }
  return np_uchar_icomp((const char*)pa, (const char*)pb);
}

/*
** Where to cut text so that its first len bytes end on a character
** boundary: text[len] must be readable (the text goes on there, or ends).
** When text[len] continues a multi-byte sequence, the whole sequence is
** left out and the start of its lead byte returned; otherwise len.
*/
size_t vqi_utf8_cut(const char* text, size_t len) {
  const unsigned char* s = (const unsigned char*)text;
  if ((s[len] & 0xC0u) != 0x80u) return len;
  size_t i = len;
  while (i > 0 && len - i < 3 && (s[i] & 0xC0u) == 0x80u) i--;
  /* s[i] leads the sequence that len falls into, when it is a lead byte
  ** whose sequence reaches past len; anything else is not cut further. */
  size_t need = s[i] >= 0xF0u ? 4 : s[i] >= 0xE0u ? 3 : s[i] >= 0xC0u ? 2 : 0;
  return (need > 0 && i + need > len) ? i : len;
}

/* ======================================================================
** Plain texts
*/

/*
** Copies at most size - 1 bytes of text into buffer and always terminates
** it. Returns the length of the whole source text (so a result of size or
** more means the copy was cut); size 0 copies nothing and returns 0. A
** missing text copies as the empty text.
*/
size_t vqi_strlcpy(char* buffer, const char* text, size_t size) {
  if (size == 0 || buffer == NULL) return 0;
  if (text == NULL) {
    buffer[0] = '\0';
    return 0;
  }
  size_t len = strlen(text);
  size_t n = len < size - 1 ? len : size - 1;
  memmove(buffer, text, n);
  buffer[n] = '\0';
  return len;
}

/*
** A heap copy of text that the caller frees with free(); NULL for a missing
** text or when memory runs out.
*/
char* vqi_strdup(const char* text) {
  if (text == NULL) return NULL;
  size_t len = strlen(text);
  char* copy = (char*)malloc(len + 1);
  if (copy == NULL) return NULL;
  memcpy(copy, text, len + 1);
  return copy;
}

/*
** Upper-cases the ASCII letters of text in place, or lower-cases them when
** to_lower is not 0; every other byte stays. Returns 0.
*/
int vqi_ascii_case(vq_session* h, char* text, int to_lower) {
  (void)h;
  if (text == NULL) return VQ_OK;
  for (char* p = text; *p; p++) {
    if (to_lower) {
      if (*p >= 'A' && *p <= 'Z') *p = (char)(*p - 'A' + 'a');
    } else {
      if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
    }
  }
  return VQ_OK;
}

/* -1 when the text contains a comma, else 0. */
int vqi_has_comma(const char* text) {
  return (text != NULL && strchr(text, ',') != NULL) ? -1 : 0;
}

/*
** Whether a caller's text is empty: 1 for a missing text; 0 without a
** handle; otherwise the first character of the text is imported (flags bit
** 0 set: from the session encoding; the rest of the text is no cut, and
** nothing is recorded for it) and the result is 1 when it is the
** terminator, else 0. A caller's text is tested for emptiness through this
** and never by its first byte, which is 0 in every text of a big-endian
** two- or four-byte encoding.
*/
int vqi_string_is_empty(vq_session* h, const char* text, uint32_t flags) {
  enum { FIRST_CHAR_SIZE = 4 };
  char first[FIRST_CHAR_SIZE + 1];
  if (text == NULL) return 1;
  if (h == NULL) return 0;
  memset(first, 0, sizeof first);
  (void)vqi_string_import(h, text, first, FIRST_CHAR_SIZE, (flags & VQ_STR_CONVERT) | VQ_STR_LEADING);
  const char* cursor = first;
  uint32_t cp = 0;
  (void)vqi_utf8_get_codepoint(&cursor, &cp);
  return cp == 0 ? 1 : 0;
}

/* Sets *out to 0; 0. */
int vqi_out_clear(vq_session* h, uint32_t* out) {
  (void)h;
  if (out) *out = 0;
  return VQ_OK;
}

/*
** Writes value in decimal into buffer (VQ_INT_TEXT_SIZE bytes): a minus sign
** for a negative value, the digits, the terminator. Returns buffer.
*/
char* vqi_int_to_text(int32_t value, char* buffer) {
  char digits[VQ_INT_TEXT_SIZE];
  int64_t v = value;
  uint32_t n = 0, pos = 0;
  assert(buffer);
  if (v < 0) {
    buffer[pos++] = '-';
    v = -v;
  }
  do {
    digits[n++] = (char)('0' + (int)(v % 10));
    v /= 10;
  } while (v > 0);
  while (n > 0) buffer[pos++] = digits[--n];
  buffer[pos] = '\0';
  return buffer;
}

/*
** The formatter with a va_list; see vqi_format.
*/
uint32_t vqi_vformat(char* buffer, uint32_t size, const char* format, va_list args) {
  if (buffer == NULL || size == 0) return 0;
  uint32_t pos = 0;
  const uint32_t limit = size - 1; /* room for text; one byte for the terminator */
  const char* p = format ? format : "";
  while (*p != '\0' && pos < limit) {
    if (p[0] != '%' || p[1] == '\0') {
      buffer[pos++] = *p++;
      continue;
    }
    char conversion = p[1];
    p += 2;
    switch (conversion) {
      case 'c': {
        unsigned char c = (unsigned char)(va_arg(args, int) & 0xFF);
        if (c != 0) buffer[pos++] = (char)c;
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s != NULL) {
          size_t n = strnlen(s, limit - pos);
          n = vqi_utf8_cut(s, n); /* a cut text keeps whole characters */
          memcpy(buffer + pos, s, n);
          pos += (uint32_t)n;
        }
        break;
      }
      case 'f':
        (void)va_arg(args, double);
        break;
      default: { /* "d" in practice: a signed 32-bit number */
        char number[VQ_INT_TEXT_SIZE];
        vqi_int_to_text((int32_t)va_arg(args, int), number);
        for (const char* q = number; *q != '\0' && pos < limit; q++) buffer[pos++] = *q;
        break;
      }
    }
  }
  buffer[pos] = '\0';
  return pos;
}

/*
** Formats into buffer of size bytes: the format is copied and each "%"
** followed by one character is replaced by one argument: "%c" an int whose
** low byte is written, "%s" a const char* (nothing for NULL), "%f" a double
** that is consumed and not written, any other character an int written in
** decimal (so "%%" also reads an int). A "%" at the very end is copied.
** Writes at most size - 1 bytes and a terminator (nothing when size is 0);
** a text that does not fit is cut before the character that would not fit.
** Returns the bytes written without the terminator.
*/
uint32_t vqi_format(char* buffer, uint32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  uint32_t n = vqi_vformat(buffer, size, format, args);
  va_end(args);
  return n;
}

/* ======================================================================
** Numbers and names
*/

/*
** Compares two doubles with the tolerance 0.005: 0 when b - a lies strictly
** between -0.005 and 0.005, -1 when b is larger, 1 otherwise.
*/
int vqi_double_compare(double a, double b) {
  double d = b - a;
  if (d > -VQ_DOUBLE_TOLERANCE && d < VQ_DOUBLE_TOLERANCE) return 0;
  return (b > a) ? -1 : 1;
}

/*
** The double that text denotes, read as strtod reads it in the "C" locale
** (a full stop is the decimal mark) whatever the process locale is; the
** process locale is not touched. 0 for a missing text or no number. The
** platform's reader is shared with the linguistic library.
*/
double vqi_atof_c(const char* text) { return np_atof_c(text); }

/*
** Writes value with exactly decimals digits after a full stop (whatever
** the process locale is) into buffer, rounded half away from zero on the
** double's exact value: the exact decimal expansion is formatted first
** (a double has at most 53 - exponent fractional binary digits, so that
** many decimal digits are exact), then cut, with a carry when the first
** dropped digit is 5 or more. So 0.125 gives "0.13" and 2.675, which a
** double holds as 2.67499..., "2.67". Infinities and NaN are written as
** printf writes them. Returns the length of the text (cut to size - 1).
*/
uint32_t vqi_decimal_format(double value, int decimals, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return 0;
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  if (!std::isfinite(value)) return vqi_format(buffer, size, "%f", value);
  int exponent = 0;
  (void)frexp(value, &exponent);
  int exact = 53 - exponent;
  if (exact < decimals + 1) exact = decimals + 1;
  if (exact > 1100) exact = 1100;
  /* Sign, 309 integer digits, the point, the fraction and a carry. */
  char full[1100 + 320];
  full[0] = '\0';
  locale_t loc = np_c_locale();
  locale_t old = loc != (locale_t)0 ? uselocale(loc) : (locale_t)0;
  int n = snprintf(full + 1, sizeof full - 1, "%.*f", exact, value);
  if (old != (locale_t)0) uselocale(old);
  if (n <= 0) {
    buffer[0] = '\0';
    return 0;
  }
  char* text = full + 1;
  char* point = strchr(text, '.');
  if (!point) point = text + strlen(text); /* cannot happen with exact >= 1 */
  char* end = point + 1 + decimals;        /* first digit dropped */
  int up = *end >= '5' && *end <= '9';
  *end = '\0';
  if (decimals == 0) *point = '\0';
  if (up) {
    char* p = (decimals == 0 ? point : end) - 1;
    for (;; p--) {
      if (p >= text && *p == '.') continue;
      if (p < text || *p == '-') {
        /* Carry out of the first digit: one more digit in front. */
        char* first = p < text ? text : p + 1;
        memmove(first + 1, first, strlen(first) + 1);
        *first = '1';
        break;
      }
      if (*p == '9') {
        *p = '0';
        continue;
      }
      (*p)++;
      break;
    }
  }
  vqi_strlcpy(buffer, text, size);
  return (uint32_t)strlen(buffer);
}

/*
** Compares two file or library names byte by byte where the first full stop
** ends a name: 0 when both reach a full stop or both end at the same place,
** otherwise the difference of the first differing bytes (the end counts as
** 0, a full stop as itself). So "abc.x" equals "abc.y" but "abc" differs
** from "abc.y".
*/
int vqi_name_compare_noext(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)(a ? a : "");
  const unsigned char* y = (const unsigned char*)(b ? b : "");
  for (;; x++, y++) {
    if (*x != *y) return (int)*x - (int)*y;
    if (*x == '\0' || *x == '.') return 0;
  }
}

/*
** Counts the characters of a that find a partner in b at the same position
** or one further on, each position of b used once.
*/
static uint32_t similarity_pass(const uint32_t* a, uint32_t n, const uint32_t* b, uint32_t m) {
  bool marked[VQ_SIMILARITY_MAX_CHARS] = {false};
  uint32_t marks = 0;
  for (uint32_t i = 0; i < n; i++) {
    for (uint32_t k = i; k < i + 2 && k < m; k++) {
      if (!marked[k] && b[k] == a[i]) {
        marked[k] = true;
        marks++;
        break;
      }
    }
  }
  return marks;
}

/*
** The positional similarity of two UTF-8 texts, from 0 to 1: unless
** keep_case is set both are first upper-cased with the engine's default
** casing; of each text at most 257 code points are compared. The share of
** the characters of a that find a partner in b (at the same position or one
** further on) and the share of b that find one in a are averaged. 0 when
** either text is empty or missing.
*/
double vqi_string_similarity(vq_session* h, int keep_case, const char* a, const char* b) {
  enum { CASE_BUFFER_SIZE = 1024 };
  char upper_a[CASE_BUFFER_SIZE], upper_b[CASE_BUFFER_SIZE];
  uint32_t cps_a[VQ_SIMILARITY_MAX_CHARS], cps_b[VQ_SIMILARITY_MAX_CHARS];
  if (a == NULL || b == NULL) return 0.0;
  if (!keep_case) {
    upper_a[0] = upper_b[0] = '\0';
    (void)vqi_uppercase_apply(h, NULL, a, upper_a, CASE_BUFFER_SIZE, 0, NULL);
    (void)vqi_uppercase_apply(h, NULL, b, upper_b, CASE_BUFFER_SIZE, 0, NULL);
    a = upper_a;
    b = upper_b;
  }
  uint32_t n = vqi_utf8_to_codepoints(a, cps_a, VQ_SIMILARITY_MAX_CHARS);
  uint32_t m = vqi_utf8_to_codepoints(b, cps_b, VQ_SIMILARITY_MAX_CHARS);
  if (n == 0 || m == 0) return 0.0;
  uint32_t m1 = similarity_pass(cps_a, n, cps_b, m);
  uint32_t m2 = similarity_pass(cps_b, m, cps_a, n);
  return ((double)m1 / n + (double)m2 / m) / 2.0;
}

/* ======================================================================
** Argument checks of back ends
*/

/*
** Records -802 with message 57 and the text made from format and name,
** reported from source and line. Returns -802.
*/
static int arg_check_fail(vq_session* h, const char* source, uint32_t line, const char* format,
                          const char* name) {
  char text[VQ_ARG_TEXT_SIZE + 1];
  vqi_format(text, sizeof text, format, name ? name : "");
  if (h != NULL) {
    h->pending_file = source ? source : VQ_MODULE;
    h->pending_line = line;
  }
  (void)vqi_set_error(h, VQ_E_ARG, VQ_MSG_NULL_ARG, text);
  return VQ_E_ARG;
}

/*
** With flags bit 1 (VQ_ARGCHK_EMPTY) set and an empty or missing text,
** records -802 with "'<name>' is empty." and returns -802; otherwise 0.
** With bit 3 (VQ_ARGCHK_SESSION) the text is a caller's, in the session
** encoding, and empty when its first character is the terminator.
*/
int vqi_api_arg_empty_check(vq_session* h, const char* source, uint32_t line, uint32_t flags,
                            const char* name, const char* text) {
  if (!(flags & VQ_ARGCHK_EMPTY)) return VQ_OK;
  const int empty = (flags & VQ_ARGCHK_SESSION) ? vqi_string_is_empty(h, text, VQ_STR_CONVERT)
                                                : (text == NULL || text[0] == '\0');
  return empty ? arg_check_fail(h, source, line, "'%s' is empty.", name) : VQ_OK;
}

/*
** With flags bit 0 (VQ_ARGCHK_ZERO) and a value of 0, records -802 with
** "'<name>' is 0."; with flags bit 2 (VQ_ARGCHK_CONDITION) and a value that
** is not 0, name is the text of a condition that must not hold and -802 is
** recorded with "'<name>' is false.". Returns -802 then; otherwise 0.
*/
int vqi_api_arg_zero_check(vq_session* h, const char* source, uint32_t line, uint32_t flags,
                           const char* name, int64_t value) {
  if ((flags & VQ_ARGCHK_ZERO) && value == 0)
    return arg_check_fail(h, source, line, "'%s' is 0.", name);
  if ((flags & VQ_ARGCHK_CONDITION) && value != 0)
    return arg_check_fail(h, source, line, "'%s' is false.", name);
  return VQ_OK;
}
