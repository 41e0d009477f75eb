/*
** The scrambled form of knowledge-base documents: the key setting, base64,
** the RC4 keystream, the line scrambler, the lenient line decoder of the
** file scans and the strict reader of whole scrambled texts. See
** vqi_scramble.h for the form. Scrambling obfuscates the file format; it is
** not encryption and keeps nothing secret.
**
** Nothing here allocates or records errors: results are codes, and the
** callers that have a handle record what went wrong.
**
** Tested by scramble_test.cc.
*/
#include <assert.h>
#include <string.h>

#include "syscore.h"
#include "vqi_scramble.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmscram";

/* The built-in key, in force unless TAMSEL_SCRAMBLE_KEY says otherwise. It
** is the one place where the project's own key is written down. */
const uint8_t vqi_scramble_default_key[VQ_SCRAMBLE_KEY_SIZE] = {0x6B, 0xD1, 0x3E, 0x94};

static constexpr char b64_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* The digit of every byte: 0 to 63 for the alphabet, -1 for every other
** byte ("=" included). */
struct b64_digits {
  int8_t of[256];
  constexpr b64_digits() : of() {
    for (int c = 0; c < 256; c++) of[c] = -1;
    for (int d = 0; d < 64; d++) of[(unsigned char)b64_alphabet[d]] = (int8_t)d;
  }
};
static constexpr b64_digits b64_table;

/* Digit of a base64 character, -1 for a character outside the alphabet. */
static inline int b64_digit(unsigned char c) { return b64_table.of[c]; }

/* Digit of a character for the lenient decoders: outside the alphabet, 0. */
static inline uint32_t b64_digit_lenient(unsigned char c) {
  int d = b64_table.of[c];
  return d < 0 ? 0u : (uint32_t)d;
}

/* ---- the key setting ------------------------------------------------------ */

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* See vqi_scramble.h. */
int vqi_scramble_key_parse(const char* text, uint8_t key[VQ_SCRAMBLE_KEY_SIZE]) {
  assert(key != NULL);
  if (!text || strlen(text) != 2 * VQ_SCRAMBLE_KEY_SIZE) return VQ_E_ARG;
  uint8_t parsed[VQ_SCRAMBLE_KEY_SIZE];
  for (int k = 0; k < VQ_SCRAMBLE_KEY_SIZE; k++) {
    int hi = hex_digit(text[2 * k]), lo = hex_digit(text[2 * k + 1]);
    if (hi < 0 || lo < 0) return VQ_E_ARG;
    parsed[k] = (uint8_t)(hi << 4 | lo);
  }
  memcpy(key, parsed, sizeof parsed);
  return 0;
}

/* See vqi_scramble.h. The setting is read at every call, so a change of the
** environment takes effect at the next file read or written. */
int vqi_scramble_key_get(uint8_t key[VQ_SCRAMBLE_KEY_SIZE]) {
  assert(key != NULL);
  memcpy(key, vqi_scramble_default_key, VQ_SCRAMBLE_KEY_SIZE);
  char value[64];
  if (np_env_get(VQ_SCRAMBLE_KEY_VARIABLE, value, sizeof value) != 0 || value[0] == '\0') return 0;
  return vqi_scramble_key_parse(value, key);
}

/* ---- base64 ------------------------------------------------------------------ */

/* Codes one group of 1 to 3 bytes as 4 characters, "="-padded. */
static void b64_group(const uint8_t* in, uint32_t n, char* out) {
  assert(n >= 1 && n <= 3);
  uint32_t v = (uint32_t)in[0] << 16;
  if (n > 1) v |= (uint32_t)in[1] << 8;
  if (n > 2) v |= in[2];
  out[0] = b64_alphabet[(v >> 18) & 63];
  out[1] = b64_alphabet[(v >> 12) & 63];
  out[2] = n > 1 ? b64_alphabet[(v >> 6) & 63] : '=';
  out[3] = n > 2 ? b64_alphabet[v & 63] : '=';
}

/* See vqi_scramble.h. */
uint32_t vqi_base64_encode_n(const uint8_t* bytes, uint32_t n, char* out) {
  uint32_t written = 0, k = 0;
  for (; n - k >= 3; k += 3, written += 4) {
    uint32_t v = (uint32_t)bytes[k] << 16 | (uint32_t)bytes[k + 1] << 8 | bytes[k + 2];
    out[written] = b64_alphabet[v >> 18];
    out[written + 1] = b64_alphabet[(v >> 12) & 63];
    out[written + 2] = b64_alphabet[(v >> 6) & 63];
    out[written + 3] = b64_alphabet[v & 63];
  }
  if (k < n) {
    b64_group(bytes + k, n - k, out + written);
    written += 4;
  }
  return written;
}

/* See vqi_scramble.h. */
uint32_t vqi_base64_encode(const uint8_t* bytes, char* out, uint32_t size) {
  if (!out || size == 0) return 0;
  memset(out, 0, size);
  if (!bytes) return 0;
  size_t n = strlen((const char*)bytes);
  uint32_t written = 0;
  for (size_t k = 0; k < n; k += 3) {
    char group[4];
    b64_group(bytes + k, n - k < 3 ? (uint32_t)(n - k) : 3, group);
    for (int c = 0; c < 4; c++) {
      if (written >= size - 1) return written;
      out[written++] = group[c];
    }
  }
  return written;
}

/* See vqi_scramble.h. */
uint32_t vqi_base64_decode(const char* text, uint8_t* out, uint32_t size) {
  if (!out || size == 0) return 0;
  memset(out, 0, size);
  if (!text) return 0;
  uint32_t produced = 0, equals = 0;
  const unsigned char* p = (const unsigned char*)text;
  while (*p) {
    uint32_t v = 0;
    int got = 0;
    for (; got < 4 && p[got]; got++) {
      if (p[got] == '=') equals++;
      v = v << 6 | b64_digit_lenient(p[got]);
    }
    v <<= 6 * (4 - got); /* an incomplete group is completed with zero digits */
    p += got;
    const uint8_t bytes[3] = {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
    for (int b = 0; b < 3 && produced < size - 1; b++) out[produced++] = bytes[b];
  }
  uint32_t count = produced > equals ? produced - equals : 0;
  out[count] = 0;
  return count;
}

/* ---- the keystream ------------------------------------------------------------- */

/* See vqi_scramble.h. The RC4 key schedule over the 4-byte key. */
void vqi_scramble_init_key(vq_scramble_state* state, const uint8_t key[VQ_SCRAMBLE_KEY_SIZE]) {
  assert(state != NULL && key != NULL);
  for (int k = 0; k < 256; k++) state->perm[k] = (uint8_t)k;
  uint8_t j = 0;
  for (int k = 0; k < 256; k++) {
    j = (uint8_t)(j + state->perm[k] + key[k % VQ_SCRAMBLE_KEY_SIZE]);
    uint8_t t = state->perm[k];
    state->perm[k] = state->perm[j];
    state->perm[j] = t;
  }
  state->i = state->j = 0;
  state->pending = 0;
  memset(state->block, 0, sizeof state->block);
}

/* See vqi_scramble.h. */
int vqi_scramble_init(vq_scramble_state* state) {
  uint8_t key[VQ_SCRAMBLE_KEY_SIZE];
  int rc = vqi_scramble_key_get(key);
  vqi_scramble_init_key(state, key);
  return rc;
}

/* See vqi_scramble.h. */
void vqi_rc4_crypt(uint8_t* bytes, uint32_t n, vq_scramble_state* state) {
  assert(state != NULL && (bytes != NULL || n == 0));
  uint8_t i = state->i, j = state->j;
  /* The permutation and the bytes never overlap; saying so lets the
  ** compiler keep the permutation's values in registers across stores. */
  uint8_t* __restrict perm = state->perm;
  uint8_t* __restrict b = bytes;
  for (uint32_t k = 0; k < n; k++) {
    i = (uint8_t)(i + 1);
    uint8_t a = perm[i];
    j = (uint8_t)(j + a);
    uint8_t c = perm[j];
    perm[i] = c; /* the swap */
    perm[j] = a;
    b[k] ^= perm[(uint8_t)(a + c)];
  }
  state->i = i;
  state->j = j;
}

/* ---- the line scrambler ------------------------------------------------------- */

/* Scrambles the pending bytes and writes them as one line with CR LF and a
** terminator; nothing stays pending. */
static void scramble_line_out(vq_scramble_state* state, char* line) {
  uint32_t n = (uint32_t)state->pending;
  assert(n >= 1 && n <= VQ_SCRAMBLE_LINE_BYTES);
  vqi_rc4_crypt(state->block, n, state);
  uint32_t chars = vqi_base64_encode_n(state->block, n, line);
  line[chars] = '\r';
  line[chars + 1] = '\n';
  line[chars + 2] = '\0';
  state->pending = 0;
}

/* See vqi_scramble.h. */
uint32_t vqi_scramble_encode_n(vq_scramble_state* state, const uint8_t* bytes, size_t n,
                               char* line, int* ready) {
  assert(state != NULL && line != NULL && ready != NULL);
  assert(state->pending >= 0 && state->pending < VQ_SCRAMBLE_LINE_BYTES);
  *ready = 0;
  if (!bytes) {
    if (state->pending > 0) {
      scramble_line_out(state, line);
      *ready = 1;
    }
    return 0;
  }
  size_t room = VQ_SCRAMBLE_LINE_BYTES - (size_t)state->pending;
  size_t take = n < room ? n : room;
  memcpy(state->block + state->pending, bytes, take);
  state->pending += (int32_t)take;
  if (state->pending == VQ_SCRAMBLE_LINE_BYTES) {
    scramble_line_out(state, line);
    *ready = 1;
  }
  return (uint32_t)take;
}

/* See vqi_scramble.h. */
uint32_t vqi_scramble_encode(vq_scramble_state* state, const char* text, char* line, int* ready) {
  if (!text) return vqi_scramble_encode_n(state, NULL, 0, line, ready);
  size_t n = strnlen(text, VQ_SCRAMBLE_LINE_BYTES);
  return vqi_scramble_encode_n(state, (const uint8_t*)text, n, line, ready);
}

/* See vqi_scramble.h. */
uint32_t vqi_scramble_line_decode(vq_scramble_state* state, const char* line, uint8_t* out) {
  assert(state != NULL && out != NULL);
  uint32_t length = line ? (uint32_t)strnlen(line, VQ_SCRAMBLE_LINE_CHARS) : 0;
  uint32_t groups = length / 4, equals = 0;
  const unsigned char* p = (const unsigned char*)line;
  for (uint32_t g = 0; g < groups; g++, p += 4) {
    uint32_t v = 0;
    for (int c = 0; c < 4; c++) {
      if (p[c] == '=') equals++;
      v = v << 6 | b64_digit_lenient(p[c]);
    }
    state->block[3 * g] = (uint8_t)(v >> 16);
    state->block[3 * g + 1] = (uint8_t)(v >> 8);
    state->block[3 * g + 2] = (uint8_t)v;
  }
  uint32_t count = 3 * groups > equals ? 3 * groups - equals : 0;
  vqi_rc4_crypt(state->block, count, state);
  memcpy(out, state->block, count);
  out[count] = 0;
  return count;
}

/* ---- strict reading --------------------------------------------------------------- */

/* See vqi_scramble.h. */
const char* vqi_scramble_fault_text(int32_t reason) {
  switch (reason) {
    case VQ_SCRAMBLE_FAULT_LENGTH: return "a line has the wrong length";
    case VQ_SCRAMBLE_FAULT_CHAR: return "a character is not base64";
    case VQ_SCRAMBLE_FAULT_PADDING: return "the padding is out of place";
    case VQ_SCRAMBLE_FAULT_LINE_END: return "a line is not ended by CR LF";
    case VQ_SCRAMBLE_FAULT_TRUNCATED: return "the text ends inside a line";
    default: return "";
  }
}

/* See vqi_scramble.h. */
int vqi_descrambler_init(vq_descrambler* d, const uint8_t* key) {
  assert(d != NULL);
  memset(d, 0, sizeof *d);
  if (key) {
    vqi_scramble_init_key(&d->state, key);
    return 0;
  }
  return vqi_scramble_init(&d->state);
}

/* Records the first fault; VQ_E_CONTENT. */
static int descrambler_fault(vq_descrambler* d, int32_t reason, uint32_t line) {
  if (d->fault.reason == VQ_SCRAMBLE_FAULT_NONE) {
    d->fault.reason = reason;
    d->fault.line = line;
  }
  return VQ_E_CONTENT;
}

/* Checks and decodes the line in hand (its number is d->line + 1) into out;
** *count gets the bytes. 0 or VQ_E_CONTENT. */
static int descrambler_line_end(vq_descrambler* d, uint8_t* out, uint32_t* count) {
  uint32_t number = d->line + 1, length = d->held;
  assert(!d->last_seen);
  if (length == 0 || length % 4 != 0) return descrambler_fault(d, VQ_SCRAMBLE_FAULT_LENGTH, number);
  const unsigned char* p = (const unsigned char*)d->text;
  uint32_t pad = 0;
  if (p[length - 1] == '=') pad = p[length - 2] == '=' ? 2 : 1;
  uint32_t digits[VQ_SCRAMBLE_LINE_CHARS];
  for (uint32_t c = 0; c < length - pad; c++) {
    int v = b64_digit(p[c]);
    if (v < 0)
      return descrambler_fault(d, p[c] == '=' ? VQ_SCRAMBLE_FAULT_PADDING : VQ_SCRAMBLE_FAULT_CHAR,
                               number);
    digits[c] = (uint32_t)v;
  }
  /* The bits that the padding leaves unused must be zero. */
  if ((pad == 2 && (digits[length - 3] & 0x0F) != 0) ||
      (pad == 1 && (digits[length - 2] & 0x03) != 0))
    return descrambler_fault(d, VQ_SCRAMBLE_FAULT_PADDING, number);
  for (uint32_t c = length - pad; c < length; c++) digits[c] = 0;

  uint32_t bytes = 0;
  for (uint32_t c = 0; c < length; c += 4) {
    uint32_t v = digits[c] << 18 | digits[c + 1] << 12 | digits[c + 2] << 6 | digits[c + 3];
    d->state.block[bytes++] = (uint8_t)(v >> 16);
    d->state.block[bytes++] = (uint8_t)(v >> 8);
    d->state.block[bytes++] = (uint8_t)v;
  }
  bytes -= pad;
  assert(bytes >= 1 && bytes <= VQ_SCRAMBLE_LINE_BYTES);
  vqi_rc4_crypt(d->state.block, bytes, &d->state);
  memcpy(out, d->state.block, bytes);
  *count = bytes;
  if (length < VQ_SCRAMBLE_LINE_CHARS || pad > 0) {
    d->last_seen = pad > 0 ? VQ_SCRAMBLE_FAULT_PADDING : VQ_SCRAMBLE_FAULT_LENGTH;
    d->last_line = number;
  }
  d->line = number;
  d->held = 0;
  d->cr = 0;
  return 0;
}

/* Decodes 72 characters of text, all of the alphabet, as one full line
** into out and counts it. 0 (nothing taken) when a character is outside
** the alphabet: the careful path then finds the fault. */
static int descrambler_full_line(vq_descrambler* d, const char* text, uint8_t* out) {
  const unsigned char* p = (const unsigned char*)text;
  uint8_t* block = d->state.block;
  int bad = 0;
  for (int g = 0; g < VQ_SCRAMBLE_LINE_CHARS / 4; g++, p += 4) {
    int a = b64_table.of[p[0]], b = b64_table.of[p[1]], c = b64_table.of[p[2]],
        e = b64_table.of[p[3]];
    bad |= a | b | c | e; /* negative when any is -1 */
    uint32_t v = (uint32_t)a << 18 | (uint32_t)b << 12 | (uint32_t)c << 6 | (uint32_t)e;
    block[3 * g] = (uint8_t)(v >> 16);
    block[3 * g + 1] = (uint8_t)(v >> 8);
    block[3 * g + 2] = (uint8_t)v;
  }
  if (bad < 0) return 0;
  vqi_rc4_crypt(block, VQ_SCRAMBLE_LINE_BYTES, &d->state);
  memcpy(out, block, VQ_SCRAMBLE_LINE_BYTES);
  d->line++;
  return 1;
}

/* See vqi_scramble.h. */
int vqi_descrambler_take(vq_descrambler* d, const char* text, size_t n, size_t* used,
                         uint8_t* out, uint32_t* count) {
  assert(d != NULL && used != NULL && out != NULL && count != NULL && (text || n == 0));
  *used = 0;
  *count = 0;
  if (d->fault.reason != VQ_SCRAMBLE_FAULT_NONE) return VQ_E_CONTENT;
  /* A whole full line in hand: decoded straight from the text. */
  if (d->held == 0 && !d->cr && !d->last_seen && n >= VQ_SCRAMBLE_LINE_CHARS + 2 &&
      text[VQ_SCRAMBLE_LINE_CHARS] == '\r' && text[VQ_SCRAMBLE_LINE_CHARS + 1] == '\n' &&
      descrambler_full_line(d, text, out)) {
    *used = VQ_SCRAMBLE_LINE_CHARS + 2;
    *count = VQ_SCRAMBLE_LINE_BYTES;
    return 0;
  }
  size_t k = 0;
  while (k < n) {
    /* Nothing may follow the last line, a short or padded one. */
    if (d->last_seen) {
      *used = k;
      return descrambler_fault(d, d->last_seen, d->last_line);
    }
    char c = text[k++];
    if (d->cr) {
      if (c != '\n') {
        *used = k;
        return descrambler_fault(d, VQ_SCRAMBLE_FAULT_LINE_END, d->line + 1);
      }
      *used = k;
      return descrambler_line_end(d, out, count);
    }
    if (c == '\r') {
      d->cr = 1;
    } else if (c == '\n') {
      *used = k;
      return descrambler_fault(d, VQ_SCRAMBLE_FAULT_LINE_END, d->line + 1);
    } else if (d->held == VQ_SCRAMBLE_LINE_CHARS) {
      *used = k;
      return descrambler_fault(d, VQ_SCRAMBLE_FAULT_LENGTH, d->line + 1);
    } else {
      d->text[d->held++] = c;
    }
  }
  *used = k;
  return 0;
}

/* See vqi_scramble.h. */
int vqi_descrambler_finish(vq_descrambler* d) {
  assert(d != NULL);
  if (d->fault.reason != VQ_SCRAMBLE_FAULT_NONE) return VQ_E_CONTENT;
  if (d->held > 0 || d->cr) return descrambler_fault(d, VQ_SCRAMBLE_FAULT_TRUNCATED, d->line + 1);
  return 0;
}

/* ---- buffer to buffer --------------------------------------------------------------- */

/* See vqi_scramble.h. */
size_t vqi_scramble_size(size_t n) {
  size_t full = n / VQ_SCRAMBLE_LINE_BYTES, rest = n % VQ_SCRAMBLE_LINE_BYTES;
  size_t size = full * (VQ_SCRAMBLE_LINE_CHARS + 2);
  if (rest) size += (rest + 2) / 3 * 4 + 2;
  return size;
}

/* See vqi_scramble.h. Every line of at least 6 bytes gives at most 54. */
size_t vqi_descramble_size_max(size_t n) {
  return (n / (VQ_SCRAMBLE_LINE_CHARS + 2) + 1) * VQ_SCRAMBLE_LINE_BYTES;
}

/* See vqi_scramble.h. */
int vqi_scramble_bytes(const uint8_t* key, const void* bytes, size_t n, char* out, size_t size,
                       size_t* written) {
  assert(written != NULL && (bytes != NULL || n == 0));
  *written = 0;
  if (!out || size < vqi_scramble_size(n)) return VQ_E_ARG;
  vq_scramble_state state;
  if (key) {
    vqi_scramble_init_key(&state, key);
  } else if (vqi_scramble_init(&state) != 0) {
    return VQ_E_ARG;
  }
  const uint8_t* p = (const uint8_t*)bytes;
  size_t at = 0;
  char line[VQ_SCRAMBLE_LINE_BUFFER];
  int ready = 0;
  for (;;) {
    uint32_t taken = vqi_scramble_encode_n(&state, n ? p : NULL, n, line, &ready);
    if (ready) {
      size_t length = strlen(line);
      memcpy(out + at, line, length);
      at += length;
    }
    if (n == 0) break;
    p += taken;
    n -= taken;
  }
  *written = at;
  return 0;
}

/* See vqi_scramble.h. */
int vqi_descramble_bytes(const uint8_t* key, const char* text, size_t n, void* out, size_t size,
                         size_t* written, vq_scramble_fault* fault) {
  assert(written != NULL && (text != NULL || n == 0));
  *written = 0;
  if (fault) *fault = vq_scramble_fault{VQ_SCRAMBLE_FAULT_NONE, 0};
  if (!out || size < vqi_descramble_size_max(n)) return VQ_E_ARG;
  vq_descrambler d;
  if (vqi_descrambler_init(&d, key) != 0) return VQ_E_ARG;
  uint8_t* o = (uint8_t*)out;
  size_t at = 0;
  int rc = 0;
  while (n > 0) {
    size_t used = 0;
    uint32_t count = 0;
    rc = vqi_descrambler_take(&d, text, n, &used, o + at, &count);
    if (rc != 0) break;
    at += count;
    text += used;
    n -= used;
  }
  if (rc == 0) rc = vqi_descrambler_finish(&d);
  *written = at;
  if (rc != 0 && fault) *fault = d.fault;
  return rc;
}
