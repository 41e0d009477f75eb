/*
** Inside the engine every text is UTF-8 while callers speak their handle's
** session encoding; this module is the border every text crosses, so buffer
** size classes, cutting and failed conversions are decided once for all
** exports.
**
** This file implements the engine's table of twenty encodings, the two
** conversions between an encoding and UTF-8 over the character library,
** the import of caller texts into UTF-8 buffers and the export of UTF-8
** results into caller buffers with their size classes, and the back ends of
** the session-encoding, encoding-by-name and transcoding exports.
** See vqi_encoding.h for the buffer contracts.
**
** Tested by encoding_test.cc.
*/
#include "vqi_encoding.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "syschar.h"
#include "vqi_error.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmenc";

const vq_encoding vqi_encodings[VQ_ENCODING_COUNT] = {
    {0, "ISO-8859-1 (Latin 1)", 1},
    {1, "IBM 1047 (EBCDIC)", 10},
    {2, "ISO-8859-2 (Latin 2)", 2},
    {3, "ISO-8859-7 (Latin Greek)", 4},
    {4, "ISO-8859-11 (Latin Thai)", 6},
    {5, "ISO-8859-5 (Latin Cyrillic)", 3},
    {6, "ISO-8859-9 (Latin 5)", 5},
    {7, "CP1252 (WinLatin-1)", 24},
    {8, "CP1250 (WinLatin-2)", 22},
    {9, "CP1253 (WinGreek)", 25},
    {10, "CP874 (WinThai)", 21},
    {11, "CP1251 (WinCyrillic)", 23},
    {12, "CP1254 (WinTurkish)", 26},
    {13, "UTF-8", 0},
    {14, "UCS-2 Big Endian", 7},
    {15, "UCS-2 Little Endian", 8},
    {16, "UCS-4 Big Endian", 47},
    {17, "UCS-4 Little Endian", 48},
    {18, "UTF-16 Big Endian", 45},
    {19, "UTF-16 Little Endian", 46},
};

/* ======================================================================
** The table
*/

/*
** Looks the display name up in the table (exact byte comparison). Found:
** *id = its id and 0; otherwise *id = 0xFFFFFFFF and -1.
*/
int vqi_encoding_index_get_by_name(const char* name, uint32_t* id) {
  if (name != NULL) {
    for (uint32_t i = 0; i < VQ_ENCODING_COUNT; i++) {
      if (strcmp(vqi_encodings[i].name, name) == 0) {
        if (id) *id = i;
        return VQ_OK;
      }
    }
  }
  if (id) *id = VQ_ENCODING_NONE;
  return VQ_E_GENERIC;
}

/*
** Copies the display name of encoding id into buffer (at most 320 bytes and
** the terminator). -1 for an id not in the table (the buffer is emptied).
*/
int vqi_encoding_name_get(uint32_t id, char* buffer) {
  assert(buffer);
  if (!vqi_encoding_is_valid(id)) {
    buffer[0] = '\0';
    return VQ_E_GENERIC;
  }
  vqi_strlcpy(buffer, vqi_encodings[id].name, VQ_ENCODING_NAME_MAX + 1);
  return VQ_OK;
}

/* 1 when id is an id of the table, else 0. */
int vqi_encoding_is_valid(uint32_t id) { return id < VQ_ENCODING_COUNT ? 1 : 0; }

/*
** Checks encoding id for a conversion: -802 recorded with message 1490 for
** an id not in the table, -700 recorded with message 1491 for an encoding
** the character library does not support; otherwise 0 and *charset.
*/
static int encoding_check(vq_session* h, uint32_t id, int32_t* charset) {
  if (!vqi_encoding_is_valid(id))
    return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_ENCODING_ID, (int)id);
  if (vqi_encodings[id].charset < 0)
    return VQI_ERROR(h, VQ_E_REFUSED, VQ_MSG_ENCODING_UNSUPPORTED, (int)id);
  *charset = vqi_encodings[id].charset;
  return VQ_OK;
}

/* The conversion mode of a charset for the handle's options. */
static int encoding_mode(const vq_session* h, int32_t charset) {
  int mode = charset | VQ_CS_MODE_TERMINATED;
  if (h != NULL && (h->options & VQ_OPT_STRICT_ENCODING)) mode |= VQ_CS_MODE_STRICT;
  return mode;
}

/*
** *size = the smallest character size in bytes (1, 2 or 4) of encoding id.
** Errors as encoding_check; an encoding the character library does not
** know gives -700 as well.
*/
int vqi_encoding_min_char_size(vq_session* h, uint32_t id, uint32_t* size) {
  int32_t charset = 0;
  int rc = encoding_check(h, id, &charset);
  if (rc != VQ_OK) return rc;
  int n = np_uchar_chsize_min(charset);
  if (n <= 0) return VQI_ERROR(h, VQ_E_REFUSED, VQ_MSG_ENCODING_UNSUPPORTED, (int)id);
  if (size) *size = (uint32_t)n;
  return VQ_OK;
}

/* vqi_encoding_to_utf8; *more (when given) tells whether the conversion
** stopped before the end of the text. */
static int encoding_to_utf8(vq_session* h, uint32_t id, const char* text, char* buffer,
                            uint32_t size, int* more) {
  int32_t charset = 0;
  assert(buffer);
  if (more) *more = 0;
  int rc = encoding_check(h, id, &charset);
  if (rc != VQ_OK) {
    buffer[0] = '\0';
    return rc;
  }
  if (text == NULL) text = "\0\0\0"; /* the empty text in every unit size */
  if (np_uchar_encode_ex(encoding_mode(h, charset), text, buffer, (size_t)size + 1, more) != 0)
    return VQ_E_ENCODING;
  return VQ_OK;
}

/*
** Converts text in encoding id into UTF-8 in buffer, which holds size + 1
** bytes (at most size bytes of text and the terminator; a cut falls on a
** character boundary). With VQ_OPT_STRICT_ENCODING the library stops at the
** first character that cannot convert. Returns -10000 when the text was not
** converted whole (the buffer holds what was converted), -802 / -700 for a
** bad id (recorded; the buffer is emptied), otherwise 0.
*/
int vqi_encoding_to_utf8(vq_session* h, uint32_t id, const char* text, char* buffer,
                         uint32_t size) {
  return encoding_to_utf8(h, id, text, buffer, size, NULL);
}

/* The conversion of vqi_encoding_from_utf8 once the charset is checked and
** its unit size known. */
static int from_utf8_checked(const vq_session* h, int32_t charset, uint32_t unit,
                             const char* text, char* buffer, uint32_t size) {
  if (np_uchar_decode(encoding_mode(h, charset), text ? text : "", buffer,
                      (size_t)size + (size_t)unit) == 0)
    return VQ_OK;
  if (h == NULL) return VQ_OK;
  if (h->options & VQ_OPT_STRICT_ENCODING) return VQ_E_ENCODING;
  if (h->options & VQ_OPT_ENCODING_WARN) return VQ_W_ENCODING;
  return VQ_OK;
}

/*
** Converts the UTF-8 text into encoding id in buffer, which holds size + 4
** bytes (at most size bytes of text and the encoding's terminator, whose
** width is its smallest character size). A text that does not convert
** whole gives -10000 with VQ_OPT_STRICT_ENCODING, else 116 with
** VQ_OPT_ENCODING_WARN, else 0 (always 0 without a handle). -802 / -700 for
** a bad id (recorded; the first byte of the buffer is cleared).
*/
int vqi_encoding_from_utf8(vq_session* h, uint32_t id, const char* text, char* buffer,
                           uint32_t size) {
  int32_t charset = 0;
  assert(buffer);
  int rc = encoding_check(h, id, &charset);
  if (rc != VQ_OK) {
    buffer[0] = '\0';
    return rc;
  }
  int unit = np_uchar_chsize_min(encoding_mode(h, charset));
  if (unit <= 0) {
    buffer[0] = '\0';
    return VQI_ERROR(h, VQ_E_REFUSED, VQ_MSG_ENCODING_UNSUPPORTED, (int)id);
  }
  return from_utf8_checked(h, charset, (uint32_t)unit, text, buffer, size);
}

/*
** The Unicode code point of one byte of the single-byte encoding id; 0 for
** the byte 0; -1 when the id is not in the table, the encoding is not a
** single-byte one, or the byte stands for no character.
*/
int32_t vqi_encoding_char_to_codepoint(uint8_t byte, uint32_t id) {
  enum { CHAR_ROOM = 4 }; /* one character of the BMP and its terminator */
  if (!vqi_encoding_is_valid(id) || vqi_encodings[id].charset < 0) return -1;
  int32_t charset = vqi_encodings[id].charset;
  if (np_uchar_chsize_min(charset) != 1) return -1;
  if (byte == 0) return 0;
  const char in[2] = {(char)byte, '\0'};
  char out[CHAR_ROOM + 1] = {0};
  if (np_uchar_encode(charset | VQ_CS_MODE_TERMINATED, in, out, CHAR_ROOM) != 0) return -1;
  const char* cursor = out;
  uint32_t cp = 0;
  if (vqi_utf8_get_codepoint(&cursor, &cp) != VQ_OK || cp == 0) return -1;
  return (int32_t)cp;
}

/* ======================================================================
** Import and export
*/

/* The result of a text that did not convert whole, by the handle's options. */
static int encoding_failure(const vq_session* h) {
  if (h->options & VQ_OPT_STRICT_ENCODING) return VQ_E_ENCODING;
  if (h->options & VQ_OPT_ENCODING_WARN) return VQ_W_ENCODING;
  return VQ_OK;
}

/* The longest text that the short paths below copy byte by byte. */
#define ASCII_SHORT_PATH 64

/* The short path of the commonest texts: in a session whose encoding holds
** ASCII bytes as they stand (UTF-8, ISO-8859-1), an ASCII text that fits
** converts, both ways, into the same bytes. Copies text into buffer (room
** bytes with the terminator) and returns 1 when it is such a text of at
** most ASCII_SHORT_PATH bytes; else 0, with the ASCII bytes before the
** first other one copied, which the full conversion writes again. */
static int ascii_short_copy(const vq_session* h, char* buffer, const char* text, size_t room) {
  if (!vqi_encoding_exports_ascii_as_is(h)) return 0;
  size_t most = room - 1 < ASCII_SHORT_PATH ? room - 1 : ASCII_SHORT_PATH;
  for (size_t i = 0;; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == 0) {
      buffer[i] = '\0';
      return 1;
    }
    if (c >= 0x80 || i == most) return 0;
    buffer[i] = (char)c;
  }
}

/* Copies the UTF-8 text into room bytes, never splitting a character.
** Returns the bytes copied. */
static size_t utf8_bounded_copy(char* buffer, const char* text, size_t room) {
  assert(room > 0);
  size_t len = strnlen(text, room - 1);
  len = vqi_utf8_cut(text, len);
  memmove(buffer, text, len);
  buffer[len] = '\0';
  return len;
}

/*
** Imports a caller's text into a UTF-8 buffer of size + 1 bytes. With a
** handle and flags bit 0 set the text is converted from the session
** encoding: 0 on success; when it does not convert whole, -10000 with
** VQ_OPT_STRICT_ENCODING, else 116 with VQ_OPT_ENCODING_WARN, else 0 (the
** converted part is used). Otherwise the text is copied as UTF-8, cut to
** size bytes on a character boundary; 0. A missing text imports as empty.
*/
int vqi_string_import(vq_session* h, const char* text, char* buffer, uint32_t size,
                      uint32_t flags) {
  return vqi_string_import_ex(h, text, buffer, size, flags, NULL);
}

/* See vqi_encoding.h. A converted text was cut when the conversion stopped
** before its end (the room ran out); a copied one when it goes on beyond
** the bytes copied. */
int vqi_string_import_ex(vq_session* h, const char* text, char* buffer, uint32_t size,
                         uint32_t flags, uint32_t* cut) {
  assert(buffer);
  if (cut) *cut = 0;
  if (text == NULL) {
    buffer[0] = '\0';
    return VQ_OK;
  }
  int rc = VQ_OK;
  int went_on = 0;
  if (h != NULL && (flags & VQ_STR_CONVERT)) {
    if (ascii_short_copy(h, buffer, text, (size_t)size + 1)) return VQ_OK;
    rc = encoding_to_utf8(h, h->encoding, text, buffer, size, &went_on);
    if (rc == VQ_E_ENCODING) rc = encoding_failure(h);
    if (rc < 0) return rc;
  } else {
    if (h != NULL) {
      uint32_t unit = 0;
      int checked = vqi_encoding_min_char_size(h, h->encoding, &unit);
      if (checked < 0) return checked;
    }
    went_on = text[utf8_bounded_copy(buffer, text, (size_t)size + 1)] != '\0';
  }
  if (went_on) {
    if (cut) *cut = 1;
    if (h != NULL && !(flags & VQ_STR_LEADING))
      VQI_ERROR(h, VQ_W_TEXT_CUT, VQ_MSG_TEXT_CUT, (unsigned)size, (unsigned)size);
  }
  return rc;
}

/* See vqi_encoding.h. */
int vqi_string_import_short_ex(vq_session* h, const char* text, char* buffer, uint32_t flags,
                               uint32_t* cut) {
  return vqi_string_import_ex(h, text, buffer, VQ_IMPORT_SHORT_SIZE, flags, cut);
}

/*
** Exports a UTF-8 text into a caller buffer of size + 4 bytes. With a
** handle and flags bit 0 set it is converted into the session encoding
** (at most size bytes and the encoding's terminator); a text that does not
** convert whole, and any failure of the conversion, gives -10000 with
** VQ_OPT_STRICT_ENCODING, else 116 with VQ_OPT_ENCODING_WARN, else 0.
** Otherwise the text is copied as it is, cut to size bytes on a character
** boundary; 0.
*/
int vqi_string_export(vq_session* h, const char* text, char* buffer, uint32_t size,
                      uint32_t flags) {
  assert(buffer);
  if (text == NULL) text = "";
  if (h != NULL && (flags & VQ_STR_CONVERT)) {
    int rc = vqi_encoding_from_utf8(h, h->encoding, text, buffer, size);
    return rc < 0 ? encoding_failure(h) : rc;
  }
  if (h != NULL) {
    uint32_t unit = 0;
    int rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
    if (rc < 0) return rc;
  }
  utf8_bounded_copy(buffer, text, (size_t)size + 1);
  return VQ_OK;
}

/* Imports an ordinary text argument into VQ_IMPORT_SHORT_BUFFER bytes. */
int vqi_string_import_short(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  return vqi_string_import_ex(h, text, buffer, VQ_IMPORT_SHORT_SIZE, flags, NULL);
}

/*
** Imports a name into VQ_IMPORT_NAME_BUFFER bytes; a name of more than 1024
** code points gives -805. Otherwise the import's result.
*/
int vqi_string_import_name(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  int rc = vqi_string_import(h, text, buffer, VQ_IMPORT_NAME_SIZE, flags);
  if (rc < 0) return rc;
  uint32_t count = 0;
  (void)vqi_utf8_length(buffer, &count);
  if (count > VQ_IMPORT_NAME_MAX_CHARS) return VQ_E_NAME_TOO_LONG;
  return rc;
}

/* Imports a path or path list into VQ_IMPORT_PATH_BUFFER bytes. */
int vqi_string_import_path(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  return vqi_string_import(h, text, buffer, VQ_IMPORT_PATH_SIZE, flags);
}

/*
** Exports into a caller buffer of `total` bytes, terminator included: the
** text gets what the session encoding's terminator leaves.
*/
static int export_into(vq_session* h, const char* text, char* buffer, uint32_t total,
                       uint32_t flags) {
  if (h == NULL || !(flags & VQ_STR_CONVERT))
    return vqi_string_export(h, text, buffer, total - 1, flags);
  if (text != NULL && ascii_short_copy(h, buffer, text, total)) return VQ_OK;
  uint32_t unit = 1;
  int rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
  if (rc < 0) {
    buffer[0] = '\0';
    return rc;
  }
  assert(total > unit);
  /* vqi_string_export's conversion, the encoding checked once. */
  rc = from_utf8_checked(h, vqi_encodings[h->encoding].charset, unit, text, buffer, total - unit);
  return rc < 0 ? encoding_failure(h) : rc;
}

/* The width of the session encoding's terminator. */
static size_t export_terminator_size(const vq_session* h) {
  int unit = 1;
  if (h != NULL && vqi_encoding_is_valid(h->encoding) && vqi_encodings[h->encoding].charset >= 0)
    unit = np_uchar_chsize_min(vqi_encodings[h->encoding].charset);
  if (unit <= 0 || unit > VQ_EXPORT_TERMINATOR_ROOM) unit = 1;
  return (size_t)unit;
}

/* Writes a terminator of unit bytes at buffer; a one-byte one, the common
** case, without a call. */
static inline void terminator_put(char* buffer, size_t unit) {
  buffer[0] = '\0';
  if (unit > 1) memset(buffer + 1, 0, unit - 1);
}

/* Empties a text handed to the caller: as many zero bytes as the session
** encoding's terminator has (one without a handle or a usable encoding). */
void vqi_string_export_clear(vq_session* h, char* buffer) {
  terminator_put(buffer, export_terminator_size(h));
}

/* See vqi_encoding.h. */
void vqi_string_export_clear_each(vq_session* h, char* first, uint32_t count, size_t stride) {
  size_t unit = export_terminator_size(h);
  for (uint32_t i = 0; i < count; i++) terminator_put(first + (size_t)i * stride, unit);
}

/* See vqi_encoding.h. */
int vqi_encoding_exports_ascii_as_is(const vq_session* h) {
  if (h == NULL || !vqi_encoding_is_valid(h->encoding)) return 0;
  int32_t charset = vqi_encodings[h->encoding].charset;
  return charset == NP_CS_UTF8 || charset == NP_CS_LATIN1;
}

/* Exports an ordinary text result into a buffer of VQ_EXPORT_SHORT_BUFFER bytes. */
int vqi_string_export_short(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  return export_into(h, text, buffer, VQ_EXPORT_SHORT_BUFFER, flags);
}

/* Exports a long text (description, comment) into VQ_EXPORT_NAME_BUFFER bytes. */
int vqi_string_export_name(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  return export_into(h, text, buffer, VQ_EXPORT_NAME_BUFFER, flags);
}

/* Exports a path into a buffer of VQ_EXPORT_PATH_BUFFER bytes. */
int vqi_string_export_path(vq_session* h, const char* text, char* buffer, uint32_t flags) {
  return export_into(h, text, buffer, VQ_EXPORT_PATH_BUFFER, flags);
}

/* ======================================================================
** Back ends of the encoding exports. The frame has checked the handle and
** the pointer arguments marked in the export table.
*/

/* The caller buffer size that vq_xcode_session and vq_xcode_utf8 assume. */
#define VQ_XCODE_BUFFER 1024

/* *enc = the session encoding's id; 0. */
int vqx_session_encoding_get(vq_session* handle, uint32_t* enc) {
  *enc = handle->encoding;
  return VQ_OK;
}

/* Makes enc the session encoding; -802 (nothing changed) for an id not in the table. */
int vqx_session_encoding_set(vq_session* handle, uint32_t enc) {
  if (!vqi_encoding_is_valid(enc)) return VQ_E_ARG;
  handle->encoding = enc;
  return VQ_OK;
}

/*
** The display name of the session encoding, exported with size 320 (the
** caller's buffer holds VQ_ENCODING_NAME_SIZE = 324 bytes).
*/
int vqx_session_encoding_name_get(vq_session* handle, char* name) {
  const char* text = vqi_encoding_is_valid(handle->encoding)
                         ? vqi_encodings[handle->encoding].name
                         : "";
  return vqi_string_export(handle, text, name, VQ_ENCODING_NAME_MAX, VQ_STR_CONVERT);
}

/*
** Imports the name (size 320) and looks it up among the display names.
** Found: *enc = its id, result 0 or the import's warning. Not found: *enc =
** 0xFFFFFFFF and -1; an import that failed gives its code.
*/
int vqx_encoding_get_by_name(vq_session* handle, const char* name, uint32_t* enc) {
  char text[VQ_ENCODING_NAME_MAX + 1];
  int rc = vqi_string_import(handle, name, text, VQ_ENCODING_NAME_MAX, VQ_STR_CONVERT);
  if (rc < 0) {
    *enc = VQ_ENCODING_NONE;
    return rc;
  }
  int found = vqi_encoding_index_get_by_name(text, enc);
  return found < 0 ? found : rc;
}

/*
** Converts the UTF-8 text `in` into the session encoding in `out`, a buffer
** of len bytes (terminator included). Results as for an export; -802 when
** len cannot even hold the terminator.
*/
int vqx_xcode_session_len(vq_session* handle, const char* in, char* out, uint32_t len) {
  uint32_t unit = 0;
  int rc = vqi_encoding_min_char_size(handle, handle->encoding, &unit);
  if (rc < 0) return rc;
  if (len < unit) return VQ_E_ARG;
  if (len == unit) {
    memset(out, 0, unit);
    return VQ_OK;
  }
  return vqi_string_export(handle, in, out, len - unit, VQ_STR_CONVERT);
}

/* vq_xcode_session_len for a buffer of 1024 bytes. */
int vqx_xcode_session(vq_session* handle, const char* in, char* out) {
  return vqx_xcode_session_len(handle, in, out, VQ_XCODE_BUFFER);
}

/*
** Converts the text `in` from the session encoding into UTF-8 in `out`, a
** buffer of len bytes (terminator included). -10000 when the text does not
** convert whole, whatever the options; -802 for len 0.
*/
int vqx_xcode_utf8_len(vq_session* handle, const char* in, char* out, uint32_t len) {
  if (len == 0) return VQ_E_ARG;
  return vqi_encoding_to_utf8(handle, handle->encoding, in, out, len - 1);
}

/* vq_xcode_utf8_len for a buffer of 1024 bytes. */
int vqx_xcode_utf8(vq_session* handle, const char* in, char* out) {
  return vqx_xcode_utf8_len(handle, in, out, VQ_XCODE_BUFFER);
}
