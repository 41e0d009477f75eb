/*
** Compiled vocabulary files ("mrv"; older files "tmv", which end after the
** locale block): the compiler from a vocabulary document, the reader back
** into a document, the header read that the vault-file calls use and the
** rewrite of a file's header and trailer in place.
**
** Layout: four numbers (category count, word record count, category record
** size, word record size) as 8 upper-case hexadecimal digits each; the
** fixed-size category records (abbreviation NUL name NUL, space-padded);
** the fixed-size word records (likelihood in 8 hex digits, word NUL
** abbreviation NUL, space-padded); the locale code, the locale code again,
** an 87-byte locale block (ISO code NUL description NUL); then, in "mrv"
** files, the encoding index, the vault object name and description (1024
** bytes each) and the owner (320 bytes), NUL-padded.
**
** Texts of UTF-8 files are stored in base64; texts of single-byte files go
** through a byte substitution of the encoding. The substitutions swap a
** byte with the byte xor a key of the pair of encodings, except NUL and
** the key itself, so every table is its own inverse and never makes a NUL.
**
** The reader takes the whole file into memory and checks every stored size
** and offset against the file's size: a forged or truncated file gives
** -300 (message 1468), never a read out of bounds.
**
** Tested by vocab_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_locale_table.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vault.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmvocab_baked";

#define VQ_MSG_VOCAB_BAKED_TEXT 1942  /* vocabulary, text too long for the compiled form */
#define VQ_MSG_VOCAB_BAKED_OPEN 1941  /* file name with the "tmv" extension */

/* Fixed sizes of the trailer. */
#define BLOCK_SIZE 87
#define ISO_MAX 5
#define DESC_MAX 80
#define VAULT_FIELD 1024
#define OWNER_FIELD 320
#define HEADER_SIZE 32
#define TRAILER7_SIZE (8 + 8 + BLOCK_SIZE)
#define FILE_SIZE_MAX 0x7FFFFFFFu

/* Bytes of text to keep within max bytes, cut on a character boundary. */
static size_t bounded(const char* text, size_t max) {
  size_t n = strlen(text);
  return n <= max ? n : vqi_utf8_cut(text, max);
}

/* ---- numbers ---------------------------------------------------------------- */

static void hex_put(unsigned char* out, uint32_t value) {
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 7; i >= 0; i--) {
    out[i] = (unsigned char)digits[value & 0xF];
    value >>= 4;
  }
}

/* '0'-'9' and 'A'-'F' give their values, any other byte 0. */
static uint32_t hex_get(const unsigned char* in) {
  uint32_t value = 0;
  for (int i = 0; i < 8; i++) {
    unsigned char c = in[i];
    uint32_t d = c >= '0' && c <= '9' ? (uint32_t)(c - '0') : c >= 'A' && c <= 'F' ? (uint32_t)(c - 'A' + 10) : 0;
    value = (value << 4) | d;
  }
  return value;
}

/* ---- substitution tables ----------------------------------------------------- */

/* The key of an encoding index: pairs (0, 7), (2, 8), (3, 9), (4, 10),
** (5, 11), (6, 12), and 13 for the locale block of UTF-8 files; 0 for an
** index without table. */
static unsigned char substitution_key(uint32_t encoding) {
  switch (encoding) {
    case 0: case 7: return 0x5A;
    case 2: case 8: return 0x3C;
    case 3: case 9: return 0x66;
    case 4: case 10: return 0x2D;
    case 5: case 11: return 0x71;
    case 6: case 12: return 0x47;
    case 13: return 0x1B;
    default: return 0;
  }
}

/* Passes text (up to its NUL, at most size bytes) through the table of the
** encoding. -700 for an encoding without table (text unchanged). */
static int substitute(unsigned char* text, size_t size, uint32_t encoding) {
  unsigned char key = substitution_key(encoding);
  if (!key) return VQ_E_REFUSED;
  for (size_t i = 0; i < size && text[i]; i++)
    if (text[i] != key) text[i] ^= key;
  return 0;
}

/* ---- base64 ----------------------------------------------------------------------- */

static const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static size_t b64_length(size_t n) { return 4 * ((n + 2) / 3); }

/* Encodes n bytes of in into out (b64_length(n) bytes, no terminator). */
static void b64_encode(const unsigned char* in, size_t n, unsigned char* out) {
  size_t o = 0;
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = (uint32_t)in[i] << 16;
    if (i + 1 < n) v |= (uint32_t)in[i + 1] << 8;
    if (i + 2 < n) v |= in[i + 2];
    out[o++] = (unsigned char)B64[(v >> 18) & 63];
    out[o++] = (unsigned char)B64[(v >> 12) & 63];
    out[o++] = i + 1 < n ? (unsigned char)B64[(v >> 6) & 63] : '=';
    out[o++] = i + 2 < n ? (unsigned char)B64[v & 63] : '=';
  }
}

static int b64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

/* Decodes the n base64 characters of in into out (at most max bytes and a
** terminator). The decoded length, or -1 for text that is not base64 or
** decodes to more than max bytes or to a NUL. */
static int64_t b64_decode(const unsigned char* in, size_t n, char* out, size_t max) {
  if (n % 4 != 0) return -1;
  size_t o = 0;
  for (size_t i = 0; i < n; i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; k++) {
      if (in[i + k] == '=' && i + 4 == n && k >= 2) {
        v[k] = 0;
        pad++;
      } else {
        if (pad) return -1;
        v[k] = b64_value(in[i + k]);
        if (v[k] < 0) return -1;
      }
    }
    uint32_t w = ((uint32_t)v[0] << 18) | ((uint32_t)v[1] << 12) | ((uint32_t)v[2] << 6) | (uint32_t)v[3];
    unsigned char bytes[3] = {(unsigned char)(w >> 16), (unsigned char)(w >> 8), (unsigned char)w};
    for (int k = 0; k < 3 - pad; k++) {
      if (o >= max || bytes[k] == 0) return -1;
      out[o++] = (char)bytes[k];
    }
  }
  out[o] = '\0';
  return (int64_t)o;
}

/* ---- an output buffer ---------------------------------------------------------- */

typedef struct out_buffer {
  unsigned char* bytes;
  size_t length;
  size_t capacity;
  int failed;
} out_buffer;

static unsigned char* out_room(out_buffer* out, size_t n) {
  if (out->failed) return NULL;
  if (out->length + n > out->capacity) {
    size_t cap = out->capacity ? out->capacity : 4096;
    while (cap < out->length + n) cap *= 2;
    unsigned char* grown = (unsigned char*)realloc(out->bytes, cap);
    if (!grown) {
      out->failed = 1;
      return NULL;
    }
    out->bytes = grown;
    out->capacity = cap;
  }
  unsigned char* at = out->bytes + out->length;
  out->length += n;
  return at;
}

static void out_hex(out_buffer* out, uint32_t value) {
  unsigned char* at = out_room(out, 8);
  if (at) hex_put(at, value);
}

/* text in a NUL-padded field of size bytes (cut on a character boundary). */
static void out_field(out_buffer* out, const char* text, size_t size) {
  unsigned char* at = out_room(out, size);
  if (!at) return;
  memset(at, 0, size);
  if (!text) return;
  memcpy(at, text, bounded(text, size));
}

/* The locale block: ISO code NUL description NUL, each substituted with the
** table of encoding; the rest fill bytes. */
static void block_make(unsigned char* block, unsigned char fill, const char* iso,
                       const char* description, uint32_t encoding) {
  memset(block, fill, BLOCK_SIZE);
  if (!iso) iso = "";
  if (!description) description = "";
  size_t ni = bounded(iso, ISO_MAX);
  memcpy(block, iso, ni);
  block[ni] = 0;
  size_t nd = bounded(description, DESC_MAX);
  memcpy(block + ni + 1, description, nd);
  block[ni + 1 + nd] = 0;
  (void)substitute(block, ni, encoding);
  (void)substitute(block + ni + 1, nd, encoding);
}

/* ---- the compiler ------------------------------------------------------------------- */

static const char* rec_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return "";
  if (rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text) return "";
  return rec->fields[c].text;
}

static int32_t rec_number(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return 0;
  if (rec->fields[c].type != VQ_XML_TYPE_INT) return 0;
  return rec->fields[c].number;
}

/* How texts are stored: as they are, base64, or converted to a
** single-byte encoding and substituted. */
typedef struct text_mode {
  int kind;           /* 0 plain, 1 base64, 2 single-byte */
  uint32_t encoding;  /* kind 2 */
  vq_session* h;
} text_mode;

/* Places text and its NUL at rec + *at; false when it would not fit in
** size bytes or does not convert. */
static int place(unsigned char* rec, size_t size, size_t* at, const char* text,
                 const text_mode* mode) {
  size_t n = strlen(text);
  if (mode->kind == 1) {
    size_t stored = b64_length(n);
    if (*at + stored + 1 > size) return 0;
    b64_encode((const unsigned char*)text, n, rec + *at);
    rec[*at + stored] = 0;
    *at += stored + 1;
    return 1;
  }
  char converted[VQ_VOCAB_WORD_MAX + 8];
  if (mode->kind == 2) {
    if (vqi_encoding_from_utf8(mode->h, mode->encoding, text, converted, VQ_VOCAB_WORD_MAX) < 0)
      return 0;
    n = strlen(converted);
    (void)substitute((unsigned char*)converted, n, mode->encoding);
    text = converted;
  }
  if (*at + n + 1 > size) return 0;
  memcpy(rec + *at, text, n);
  rec[*at + n] = 0;
  *at += n + 1;
  return 1;
}

/* The texts of doc into out; the refusal of an over-long text is recorded
** with message 1942. */
static int bake_body(vq_session* h, const vq_xml* doc, const vq_xml* cats,
                     const text_mode* mode, out_buffer* out) {
  int encode = mode->kind == 1;
  const char* vname = vqi_xml_getprop(h, doc, VQ_VAULT_PROP_OBJECT_NAME);
  int32_t c_name = -1, c_like = -1, c_abbrev = -1;
  (void)vqi_xml_col_index_get(cats, VQ_VOCAB_COL_CATNAME, &c_name);
  (void)vqi_xml_col_index_get(doc, VQ_VOCAB_COL_LIKELIHOOD, &c_like);
  (void)vqi_xml_col_index_get(doc, VQ_VOCAB_COL_ABBREV, &c_abbrev);
  uint32_t c = 0, w = 0;
  size_t A = 0, N = 0, L = 0;
  for (int32_t i = 0; i < cats->data_length; i++) {
    const vq_xml_rec* rec = &cats->records[i];
    if (!rec->key) continue;
    c++;
    size_t a = strlen(rec->key), n = strlen(rec_text(cats, rec, c_name));
    if (a > VQ_VOCAB_ABBREV_MAX) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_TEXT, vname, rec->key);
    if (n > VQ_VOCAB_CATNAME_MAX)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_TEXT, vname, rec->key);
    if (a > A) A = a;
    if (n > N) N = n;
  }
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    w++;
    size_t l = strlen(rec->key), a = strlen(rec_text(doc, rec, c_abbrev));
    if (l > VQ_VOCAB_WORD_MAX) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_TEXT, vname, "word");
    if (a > VQ_VOCAB_ABBREV_MAX)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_TEXT, vname, rec->key);
    if (l > L) L = l;
    if (a > A) A = a;
  }
  uint32_t C = c ? (uint32_t)(4 * (A + N) / 3 + 8) : 0;
  uint32_t W = w ? (uint32_t)(4 * (L + A) / 3 + 16) : 0;
  if (!encode) {
    if (c && C < A + N + 2) C = (uint32_t)(A + N + 2);
    if (w && W < 8 + L + A + 2) W = (uint32_t)(8 + L + A + 2);
  }
  out_hex(out, c);
  out_hex(out, w);
  out_hex(out, C);
  out_hex(out, W);
  for (int32_t i = 0; i < cats->data_length; i++) {
    const vq_xml_rec* rec = &cats->records[i];
    if (!rec->key) continue;
    unsigned char* at = out_room(out, C);
    if (!at) return VQ_E_MEMORY;
    memset(at, ' ', C);
    size_t p = 0;
    if (!place(at, C, &p, rec->key, mode) || !place(at, C, &p, rec_text(cats, rec, c_name), mode))
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_TEXT, vname, rec->key);
  }
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    unsigned char* at = out_room(out, W);
    if (!at) return VQ_E_MEMORY;
    memset(at, ' ', W);
    hex_put(at, (uint32_t)rec_number(doc, rec, c_like));
    size_t p = 8;
    if (!place(at, W, &p, rec->key, mode) || !place(at, W, &p, rec_text(doc, rec, c_abbrev), mode))
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED_TEXT, vname, rec->key);
  }
  return out->failed ? VQ_E_MEMORY : 0;
}

/* Writes the bytes to path (kind 8) as its whole new content: the old
** file is replaced only once all of them are on the disk. */
static int file_put(vq_session* h, const char* path, uint32_t kind, uint32_t flags,
                    const out_buffer* out) {
  vq_file* file = NULL;
  uint32_t mode = VQ_FMODE_WRITE | VQ_FMODE_CREATE | VQ_FMODE_REPLACE |
                  ((flags & VQ_VOCAB_BAKED_OPEN32) ? VQ_FMODE_COMPLETE : 0);
  int rc = vqi_file_open(h, path, kind, mode, &file);
  if (rc < 0) return rc;
  int32_t written = vqi_file_write(file, out->bytes, (uint32_t)out->length);
  if (written < 0)
    rc = written;
  else if ((size_t)written != out->length)
    rc = VQ_E_GENERIC;
  if (rc != 0) {
    (void)vqi_file_close(file); /* the old file stays */
    return rc;
  }
  return vqi_file_commit(file);
}

int vqi_vocab_bake(vq_session* h, const vq_xml* doc, uint32_t flags, const char* path) {
  static const char fn[] = "vocab_bake";
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !path) return VQ_E_ARG;
  if (VQI_TRACING(h)) vqi_trace(h, 0, fn, fn, "Compiling file to '%s'", path);
  const vq_xml* cats = vqi_xml_ref_doc_get(doc, VQ_VOCAB_CAT_FILE_TYPE);
  if (!cats) return VQ_E_GENERIC;
  int encode = (flags & VQ_VOCAB_BAKED_ENCODE) != 0;
  int32_t code = (int32_t)strtol(vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_CODE), NULL, 10);
  text_mode mode;
  mode.h = h;
  mode.kind = encode ? 1 : 0;
  mode.encoding = VQ_ENCODING_UTF8;
  if (flags & VQ_VOCAB_BAKED_FORMAT7) {
    int32_t e = VQ_ENCODING_UTF8;
    if (vqi_locale_encoding_get_by_code(h, code, &e) < 0) e = VQ_ENCODING_UTF8;
    mode.encoding = (uint32_t)e;
    if (e != VQ_ENCODING_UTF8 && encode) mode.kind = 2;
  }
  out_buffer out;
  memset(&out, 0, sizeof out);
  int rc = bake_body(h, doc, cats, &mode, &out);
  if (rc == 0) {
    out_hex(&out, (uint32_t)code);
    out_hex(&out, (uint32_t)code);
    unsigned char* block = out_room(&out, BLOCK_SIZE);
    if (block)
      block_make(block, ' ', vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_ISO),
                 vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_DESC), encode ? mode.encoding : 99);
    if (!(flags & VQ_VOCAB_BAKED_FORMAT7)) {
      out_hex(&out, VQ_ENCODING_UTF8);
      out_field(&out, vqi_xml_getprop(h, doc, VQ_VAULT_PROP_OBJECT_NAME), VAULT_FIELD);
      out_field(&out, vqi_xml_getprop(h, doc, VQ_VAULT_PROP_DESCRIPTION), VAULT_FIELD);
      out_field(&out, vqi_xml_getprop(h, doc, "Owner"), OWNER_FIELD);
    }
    rc = out.failed ? VQ_E_MEMORY : 0;
  }
  if (rc == 0) rc = file_put(h, path, VQ_FILE_MRV, flags, &out);
  free(out.bytes);
  return rc;
}

/* ---- the reader ------------------------------------------------------------------------- */

/* Reads the whole file into a heap piece. */
static int file_take(vq_file* file, unsigned char** bytes, uint64_t* size) {
  *bytes = NULL;
  *size = 0;
  uint64_t end = 0;
  int rc = vqi_file_seek(file, 0, VQ_SEEK_END);
  if (rc == 0) rc = vqi_file_tell(file, &end);
  if (rc == 0) rc = vqi_file_seek(file, 0, VQ_SEEK_SET);
  if (rc < 0) return rc;
  if (end > FILE_SIZE_MAX) return VQ_E_CONTENT;
  unsigned char* data = (unsigned char*)malloc(end ? (size_t)end : 1);
  if (!data) return VQ_E_MEMORY;
  uint64_t got = 0;
  while (got < end) {
    int32_t n = vqi_file_read(file, data + got, (uint32_t)(end - got));
    if (n < 0) {
      free(data);
      return n;
    }
    if (n == 0) break;
    got += (uint64_t)n;
  }
  *bytes = data;
  *size = got;
  return 0;
}

/* Opens path as kind 8, else kind 6 (format out); message 1941 when
** neither opens. */
static int open_either(vq_session* h, const char* path, uint32_t flags, vq_file** file,
                       uint32_t* format) {
  uint32_t mode = VQ_FMODE_READ | ((flags & VQ_VOCAB_BAKED_OPEN32) ? VQ_FMODE_COMPLETE : 0);
  *format = 8;
  int rc = vqi_file_open(h, path, VQ_FILE_MRV, mode, file);
  if (rc == 0) return 0;
  *format = 7;
  rc = vqi_file_open(h, path, VQ_FILE_TMV, mode, file);
  if (rc == 0) return 0;
  char name[VQ_EXPORT_SHORT_BUFFER];
  if (vqi_file_name_make(h, VQ_FILE_TMV, 0, path, name, sizeof name) != 0) vqi_strlcpy(name, path, sizeof name);
  return VQI_ERROR(h, rc, VQ_MSG_VOCAB_BAKED_OPEN, name);
}

/* The parsed header and trailer of a file image. */
typedef struct baked_view {
  uint32_t c, w, C, W;
  uint64_t body;             /* offset of the category records */
  uint64_t body_size;
  uint32_t locale_code;
  uint32_t reserved;
  char iso[21];
  char description[321];
  uint32_t has_encoding;
  uint32_t encoding;
  char object_name[VAULT_FIELD + 1];
  char vault_description[VAULT_FIELD + 1];
  char owner[OWNER_FIELD + 1];
} baked_view;

/* Copies a NUL-padded field (at most size bytes) into out (size + 1). */
static void field_take(char* out, const unsigned char* in, size_t size) {
  size_t n = 0;
  while (n < size && in[n]) n++;
  memcpy(out, in, n);
  out[n] = '\0';
}

/* Checks the frame of the image against its size and reads the trailer.
** -300 for anything that does not fit. */
static int view_make(vq_session* h, const unsigned char* data, uint64_t size, uint32_t decode,
                     baked_view* v) {
  memset(v, 0, sizeof *v);
  if (size < HEADER_SIZE) return VQ_E_CONTENT;
  v->c = hex_get(data);
  v->w = hex_get(data + 8);
  v->C = hex_get(data + 16);
  v->W = hex_get(data + 24);
  if ((v->c && v->C < 2) || (v->w && v->W < 10)) return VQ_E_CONTENT;
  v->body = HEADER_SIZE;
  v->body_size = (uint64_t)v->c * v->C + (uint64_t)v->w * v->W;
  if (v->body_size > size - HEADER_SIZE || size - HEADER_SIZE - v->body_size < TRAILER7_SIZE)
    return VQ_E_CONTENT;
  const unsigned char* t = data + HEADER_SIZE + v->body_size;
  uint64_t left = size - HEADER_SIZE - v->body_size;
  v->locale_code = hex_get(t);
  v->reserved = hex_get(t + 8);
  unsigned char block[BLOCK_SIZE];
  memcpy(block, t + 16, BLOCK_SIZE);
  block[BLOCK_SIZE - 1] = 0;
  size_t ni = 0;
  while (ni < BLOCK_SIZE && block[ni]) ni++;
  size_t iso_n = ni < 20 ? ni : 20;
  memcpy(v->iso, block, iso_n);
  v->iso[iso_n] = '\0';
  if (ni + 1 < BLOCK_SIZE) field_take(v->description, block + ni + 1, BLOCK_SIZE - ni - 1);
  t += TRAILER7_SIZE;
  left -= TRAILER7_SIZE;
  if (left >= 8) {
    v->has_encoding = 1;
    v->encoding = hex_get(t);
    t += 8;
    left -= 8;
    if (left >= VAULT_FIELD) {
      field_take(v->object_name, t, VAULT_FIELD);
      t += VAULT_FIELD;
      left -= VAULT_FIELD;
      if (left >= VAULT_FIELD) {
        field_take(v->vault_description, t, VAULT_FIELD);
        t += VAULT_FIELD;
        left -= VAULT_FIELD;
        if (left >= OWNER_FIELD) field_take(v->owner, t, OWNER_FIELD);
      }
    }
  }
  if (!v->has_encoding) {
    int32_t e = VQ_ENCODING_UTF8;
    if (vqi_locale_encoding_get_by_code(h, (int32_t)v->locale_code, &e) < 0) e = VQ_ENCODING_UTF8;
    v->encoding = (uint32_t)e;
  }
  if (decode) {
    (void)substitute((unsigned char*)v->iso, sizeof v->iso, v->encoding);
    (void)substitute((unsigned char*)v->description, sizeof v->description, v->encoding);
  }
  return 0;
}

/* The text of a record at [from, end): up to its NUL (none when there is
** no NUL before end), decoded into out (at most max bytes). *next is the
** byte after the NUL. -1 when refused. */
static int record_text(vq_session* h, const unsigned char* from, const unsigned char* end,
                       uint32_t encoding, uint32_t decode, char* out, size_t max,
                       const unsigned char** next) {
  const unsigned char* nul = (const unsigned char*)memchr(from, 0, (size_t)(end - from));
  if (!nul) return -1;
  size_t n = (size_t)(nul - from);
  *next = nul + 1;
  if (encoding == VQ_ENCODING_UTF8) {
    if (!decode) {
      if (n > max) return -1;
      memcpy(out, from, n);
      out[n] = '\0';
      return 0;
    }
    return b64_decode(from, n, out, max) < 0 ? -1 : 0;
  }
  if (n > VQ_VOCAB_WORD_MAX) return -1;
  char raw[VQ_VOCAB_WORD_MAX + 1];
  memcpy(raw, from, n);
  raw[n] = '\0';
  if (decode) (void)substitute((unsigned char*)raw, n, encoding);
  if (vqi_encoding_to_utf8(h, encoding, raw, out, (uint32_t)max) < 0) return -1;
  return 0;
}

int vqi_vocab_baked_parse(vq_session* h, const char* name, const void* bytes, uint64_t size,
                          uint32_t format, uint32_t flags, vq_xml** out, int32_t* encoding) {
  (void)format;
  *out = NULL;
  if (encoding) *encoding = VQ_ENCODING_UTF8;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!bytes && size) return VQ_E_ARG;
  const unsigned char* data = (const unsigned char*)bytes;
  const char* shown = name ? name : "";
  uint32_t decode = (flags & VQ_VOCAB_BAKED_ENCODE) != 0;
  baked_view v;
  if (view_make(h, data, size, decode, &v) < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED, VQ_VOCAB_FILE_TYPE, shown);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vocab_baked_load", "Cats %d, Entries %d, sizeof cat %d, sizeof entry %d\n",
              (int)v.c, (int)v.w, (int)v.C, (int)v.W);
  vq_xml* doc = NULL;
  vq_xml* cats = NULL;
  int rc = vqi_xml_create(h, VQ_VOCAB_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &doc);
  if (rc == 0) rc = vqi_xml_create(h, VQ_VOCAB_CAT_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &cats);
  if (rc == 0) rc = vqi_xml_addcol(h, cats, VQ_VOCAB_COL_CATNAME, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_VOCAB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_VOCAB_COL_ABBREV, VQ_XML_TYPE_STRING);
  char* key = (char*)malloc(VQ_VOCAB_WORD_MAX + 1);
  char* text = (char*)malloc(VQ_VOCAB_WORD_MAX + 1);
  if (rc == 0 && (!key || !text)) rc = VQ_E_MEMORY;
  int bad = 0;
  if (rc == 0 && v.c > 0 && VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vocab_baked_load", "Reading cats from compiled\n");
  const unsigned char* p = data + v.body;
  for (uint32_t i = 0; rc == 0 && !bad && i < v.c; i++, p += v.C) {
    const unsigned char* end = p + v.C;
    const unsigned char* next = NULL;
    if (record_text(h, p, end, v.encoding, decode, key, VQ_VOCAB_ABBREV_MAX, &next) < 0 ||
        record_text(h, next, end, v.encoding, decode, text, VQ_VOCAB_CATNAME_MAX, &next) < 0) {
      bad = 1;
      break;
    }
    vq_xml_field field;
    field.type = VQ_XML_TYPE_STRING;
    field.text = text;
    rc = vqi_xml_addrec(h, cats, key, NULL, &field);
  }
  for (uint32_t i = 0; rc == 0 && !bad && i < v.w; i++, p += v.W) {
    const unsigned char* end = p + v.W;
    const unsigned char* next = NULL;
    if (record_text(h, p + 8, end, v.encoding, decode, key, VQ_VOCAB_WORD_MAX, &next) < 0 ||
        record_text(h, next, end, v.encoding, decode, text, VQ_VOCAB_ABBREV_MAX, &next) < 0) {
      bad = 1;
      break;
    }
    vq_xml_field fields[2];
    fields[0].type = VQ_XML_TYPE_INT;
    fields[0].number = (int32_t)hex_get(p);
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = text;
    rc = vqi_xml_addrec(h, doc, key, NULL, fields);
  }
  free(key);
  free(text);
  if (rc == 0 && !bad) {
    char number[VQ_INT_TEXT_SIZE];
    char description[VQ_LOCALE_DESC_BUFFER];
    vqi_strlcpy(description, v.description, sizeof description);
    if (vqi_locale_desc_get_by_code((int32_t)v.locale_code))
      vqi_locale_description_get_by_code(h, (int32_t)v.locale_code, description);
    rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_CODE, vqi_int_to_text((int32_t)v.locale_code, number));
    if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_ISO, v.iso);
    if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_LOCALE_PROP_DESC, description);
    if (rc == 0 && v.has_encoding) {
      rc = vqi_xml_addprop(h, doc, VQ_VAULT_PROP_OBJECT_NAME, v.object_name);
      if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_VAULT_PROP_DESCRIPTION, v.vault_description);
    }
  }
  if (rc == 0 && !bad) {
    rc = vqi_xml_addref(h, doc, VQ_VOCAB_CAT_FILE_TYPE, VQ_XML_REF_EMBEDDED, cats);
    if (rc == 0) cats = NULL;
  }
  if (cats) vqx_xml_free(h, cats);
  if (rc != 0 || bad) {
    vqx_xml_free(h, doc);
    if (bad) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_BAKED, VQ_VOCAB_FILE_TYPE, shown);
    return rc < 0 ? rc : VQ_E_GENERIC;
  }
  *out = doc;
  if (encoding) *encoding = (int32_t)v.encoding;
  return 0;
}

int vqi_vocab_baked_load(vq_session* h, const char* path, uint32_t flags, vq_xml** out,
                         int32_t* encoding) {
  static const char fn[] = "vocab_baked_load";
  if (out) *out = NULL;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!path || !out) return VQ_E_ARG;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Load baked vocab file '%s'", path);
  vq_file* file = NULL;
  uint32_t format = 8;
  int rc = open_either(h, path, flags, &file, &format);
  if (rc < 0) return rc;
  unsigned char* data = NULL;
  uint64_t size = 0;
  rc = file_take(file, &data, &size);
  char* where = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (where) vqi_strlcpy(where, vqi_file_path(file), VQ_FILE_PATH_BUFFER);
  vqi_file_close(file);
  if (rc == VQ_E_CONTENT)
    rc = VQI_ERROR(h, rc, VQ_MSG_VOCAB_BAKED, VQ_VOCAB_FILE_TYPE, where ? where : path);
  if (rc == 0) rc = vqi_vocab_baked_parse(h, where ? where : path, data, size, format, flags, out, encoding);
  free(where);
  free(data);
  return rc;
}

int vqi_vocab_baked_file_read(vq_session* h, const char* path, uint32_t flags, vq_lock* lock,
                              vq_xml** out, int32_t* encoding) {
  if (out) *out = NULL;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!path || !out) return VQ_E_ARG;
  if (lock) {
    int rc = vqi_lock_acquire(h, path, VQ_FILE_MRV, lock, NULL);
    if (rc < 0 && rc != VQ_E_FILE_IN_USE) rc = vqi_lock_acquire(h, path, VQ_FILE_TMV, lock, NULL);
    if (rc < 0) return rc;
  }
  int32_t e = VQ_ENCODING_UTF8;
  int rc = vqi_vocab_baked_load(h, path, flags, out, &e);
  if (encoding) *encoding = e;
  return rc;
}

/* ---- header read and rewrite ----------------------------------------------------------- */

int vqi_vocab_baked_file_header_read(vq_session* h, const char* path, uint32_t flags,
                                     vq_vocab_file_header* header, void** body) {
  if (body) *body = NULL;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!path || !header) return VQ_E_ARG;
  memset(header, 0, sizeof *header);
  header->handle = h;
  header->flags = flags;
  vq_file* file = NULL;
  uint32_t format = 8;
  int rc = open_either(h, path, flags, &file, &format);
  if (rc < 0) return rc;
  header->format = format;
  vqi_strlcpy(header->file_name, vqi_file_path(file), sizeof header->file_name);
  unsigned char* data = NULL;
  uint64_t size = 0;
  rc = file_take(file, &data, &size);
  vqi_file_close(file);
  baked_view v;
  if (rc == 0 && view_make(h, data, size, 1, &v) < 0) rc = VQ_E_CONTENT;
  if (rc == VQ_E_CONTENT) rc = VQI_ERROR(h, rc, VQ_MSG_VOCAB_BAKED, VQ_VOCAB_FILE_TYPE, header->file_name);
  if (rc == 0) {
    header->category_count = v.c;
    header->word_count = v.w;
    header->category_size = v.C;
    header->word_size = v.W;
    header->body_size = (uint32_t)v.body_size;
    header->locale_code = v.locale_code;
    header->reserved = v.reserved;
    vqi_strlcpy(header->iso, v.iso, sizeof header->iso);
    size_t nd = bounded(v.description, DESC_MAX);
    memcpy(header->description, v.description, nd);
    header->description[nd] = '\0';
    vqi_strlcpy(header->owner, v.owner, sizeof header->owner);
    header->encoding = v.encoding;
    vqi_strlcpy(header->object_name, v.object_name, sizeof header->object_name);
    vqi_strlcpy(header->vault_description, v.vault_description, sizeof header->vault_description);
    if (body) {
      void* piece = malloc(v.body_size ? (size_t)v.body_size : 1);
      if (!piece)
        rc = VQ_E_MEMORY;
      else {
        memcpy(piece, data + v.body, (size_t)v.body_size);
        *body = piece;
      }
    }
  }
  free(data);
  return rc;
}

/* The piece the vault-file calls keep: the full header and the body. */
typedef struct vault_piece {
  vq_vocab_file_header header;
  unsigned char body[1];
} vault_piece;

int vqi_vocab_baked_header_read(vq_session* h, const char* file_name, uint32_t flags,
                                vq_vocab_baked_header* header, void** body) {
  if (header) {
    memset(header, 0, sizeof *header);
    header->locale_code = -1;
  }
  if (body) *body = NULL;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!file_name || !header) return VQ_E_ARG;
  vq_vocab_file_header* full = (vq_vocab_file_header*)malloc(sizeof *full);
  if (!full) return VQ_E_MEMORY;
  void* bytes = NULL;
  int rc = vqi_vocab_baked_file_header_read(h, file_name, flags, full, body ? &bytes : NULL);
  if (rc == 0) {
    header->locale_code = (int32_t)full->locale_code;
    vqi_strlcpy(header->locale_iso, full->iso, sizeof header->locale_iso);
    vqi_strlcpy(header->locale_description, full->description, sizeof header->locale_description);
    vqi_strlcpy(header->owner, full->owner, sizeof header->owner);
    vqi_strlcpy(header->object_name, full->object_name, sizeof header->object_name);
    vqi_strlcpy(header->description, full->vault_description, sizeof header->description);
    if (body) {
      vault_piece* piece = (vault_piece*)malloc(sizeof(vault_piece) + full->body_size);
      if (!piece) {
        rc = VQ_E_MEMORY;
      } else {
        piece->header = *full;
        memcpy(piece->body, bytes, full->body_size);
        *body = piece;
      }
    }
  }
  free(bytes);
  free(full);
  return rc;
}

int vqi_vocab_baked_vault_write(vq_session* h, const vq_vocab_baked_header* header, void* body) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!header || !body) return VQ_E_ARG;
  const vault_piece* piece = (const vault_piece*)body;
  const vq_vocab_file_header* full = &piece->header;
  if (!vqi_locale_code_is_valid(header->locale_code)) return VQ_E_NOT_FOUND;
  out_buffer out;
  memset(&out, 0, sizeof out);
  out_hex(&out, full->category_count);
  out_hex(&out, full->word_count);
  out_hex(&out, full->category_size);
  out_hex(&out, full->word_size);
  unsigned char* at = out_room(&out, full->body_size);
  if (at) memcpy(at, piece->body, full->body_size);
  out_hex(&out, (uint32_t)header->locale_code);
  out_hex(&out, (uint32_t)header->locale_code);
  unsigned char* block = out_room(&out, BLOCK_SIZE);
  if (block) block_make(block, 0, header->locale_iso, header->locale_description, full->encoding);
  out_hex(&out, full->encoding);
  out_field(&out, header->object_name, VAULT_FIELD);
  out_field(&out, header->description, VAULT_FIELD);
  out_field(&out, header->owner, OWNER_FIELD);
  int rc = out.failed ? VQ_E_MEMORY : 0;
  if (rc == 0)
    rc = file_put(h, full->file_name, full->format == 8 ? VQ_FILE_MRV : VQ_FILE_TMV,
                  VQ_VOCAB_BAKED_OPEN32, &out);
  free(out.bytes);
  return rc;
}
