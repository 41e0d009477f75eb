/*
** The scrambled form of knowledge-base documents (tmscram.cc).
**
** Scrambling is an obfuscation of the file format, not encryption: the
** plain text of a document is run through the RC4 keystream of a fixed
** 4-byte key and written as lines of base64. Anyone who has the library
** has the key; the form only keeps the knowledge-base files from being read
** or edited by hand. Nothing here protects a secret.
**
** The form: lines, each ended by CR LF. Every line but the last holds
** exactly 72 base64 characters, the coding of 54 scrambled bytes; the last
** line holds the coding of the remaining 1 to 54 bytes, "="-padded to a
** multiple of 4 characters. The keystream runs on from line to line, so the
** lines are read in order from the first. An empty text has no lines.
**
** The key is a setting of the library, read from one place: the
** environment variable TAMSEL_SCRAMBLE_KEY (VQ_SCRAMBLE_KEY_VARIABLE) when
** it holds exactly 8 hexadecimal digits (the four key bytes in order, the
** first two digits giving the first byte); when it is unset or empty, the
** built-in key vqi_scramble_default_key. A value of another form is refused
** (VQ_E_ARG) by every operation that needs the key, rather than falling back
** silently. Files scrambled under one key can be read only with that key.
**
** This module knows nothing of documents: it works on bytes and lines. The
** XML reader and writer reach scrambled files through the source and sink
** of vqi_xmlops.h, which build on it.
*/
#ifndef VQI_SCRAMBLE_H
#define VQI_SCRAMBLE_H

#include <stddef.h>
#include <stdint.h>

#include "vqi_rc.h"

#define VQ_SCRAMBLE_KEY_SIZE 4
/* The setting that replaces the built-in key: exactly 8 hex digits. */
#define VQ_SCRAMBLE_KEY_VARIABLE "TAMSEL_SCRAMBLE_KEY"

/* Plain bytes of a full line and base64 characters that code them. */
#define VQ_SCRAMBLE_LINE_BYTES 54
#define VQ_SCRAMBLE_LINE_CHARS 72
/* A line as handed out: 72 characters, CR LF and the terminator. */
#define VQ_SCRAMBLE_LINE_BUFFER 75
/* Room of the state's block (the decoded bytes of one line while reading). */
#define VQ_SCRAMBLE_BLOCK_SIZE 78

/* The built-in key: the default of the key setting. */
extern const uint8_t vqi_scramble_default_key[VQ_SCRAMBLE_KEY_SIZE];

/* The keystream state of one file being read or written. */
typedef struct vq_scramble_state {
  uint8_t perm[256];                     /* the permutation of the byte values */
  uint8_t i, j;                          /* the two keystream indices */
  uint8_t block[VQ_SCRAMBLE_BLOCK_SIZE]; /* plain bytes of the line in hand */
  int32_t pending;                       /* plain bytes held in block while writing */
} vq_scramble_state;

/* ---- the key setting ---------------------------------------------------- */

/* Puts the key in force into key: the setting's when TAMSEL_SCRAMBLE_KEY is
** set and not empty, else the built-in one. Returns 0, or VQ_E_ARG when the
** setting is not exactly 8 hexadecimal digits (key then holds the built-in
** key, but callers refuse to scramble or descramble with it). */
int vqi_scramble_key_get(uint8_t key[VQ_SCRAMBLE_KEY_SIZE]);

/* Reads 8 hexadecimal digits (either case, nothing else) into key. 0, or
** VQ_E_ARG with key unchanged. */
int vqi_scramble_key_parse(const char* text, uint8_t key[VQ_SCRAMBLE_KEY_SIZE]);

/* ---- base64 --------------------------------------------------------------- */

/* Codes the bytes, up to their first 0 byte, as base64 with "=" padding and
** without line breaks. out (size bytes) is cleared first; characters are
** written while fewer than size - 1 are written, so the text is always
** terminated. Returns the number of characters written. */
uint32_t vqi_base64_encode(const uint8_t* bytes, char* out, uint32_t size);

/* Codes exactly n bytes (zeros included) into out, which must hold
** 4 * ((n + 2) / 3) characters; no terminator is written. Returns the number
** of characters. */
uint32_t vqi_base64_encode_n(const uint8_t* bytes, uint32_t n, char* out);

/* Decodes text up to its terminator, leniently: a character outside the
** alphabet (including "=") counts as the digit 0, an incomplete last group
** is completed with zero digits. out (size bytes) is cleared first; bytes
** are written while fewer than size - 1 are written. Returns the number of
** bytes produced less the number of "=" characters (never below 0), and
** out holds a 0 byte there. */
uint32_t vqi_base64_decode(const char* text, uint8_t* out, uint32_t size);

/* ---- the keystream state and the line scrambler ------------------------- */

/* Starts a state with the key in force (vqi_scramble_key_get). 0, or
** VQ_E_ARG when the key setting is malformed (the state is then started with
** the built-in key). */
int vqi_scramble_init(vq_scramble_state* state);

/* Starts a state with the given 4-byte key. */
void vqi_scramble_init_key(vq_scramble_state* state, const uint8_t key[VQ_SCRAMBLE_KEY_SIZE]);

/* Scrambles or unscrambles n bytes in place (the same operation); the
** keystream runs on in the state. */
void vqi_rc4_crypt(uint8_t* bytes, uint32_t n, vq_scramble_state* state);

/* The line scrambler. With a text: takes its bytes (up to its 0 byte) into
** the state until 54 are held; then the line (72 characters, CR LF, a
** terminator) is written into line, *ready is 1 and nothing stays pending;
** otherwise *ready is 0. Returns the number of bytes taken: the caller calls
** again with the rest until all of it is taken, writing each line handed
** out. With no text (the end of the file): hands out the pending bytes as
** the last, "="-padded line (*ready 1), or *ready 0 when none are pending.
** line holds VQ_SCRAMBLE_LINE_BUFFER bytes. */
uint32_t vqi_scramble_encode(vq_scramble_state* state, const char* text, char* line, int* ready);

/* The same for exactly n bytes (which may hold zeros); bytes none means the
** end of the file. */
uint32_t vqi_scramble_encode_n(vq_scramble_state* state, const uint8_t* bytes, size_t n,
                               char* line, int* ready);

/* Decodes one line leniently: at most 72 characters up to its terminator;
** every complete group of 4 gives 3 bytes, characters after the last group
** (such as the line end) are ignored, and the count is 3 times the groups
** less the "=" characters among them (never below 0). Unscrambles that many
** bytes into out (VQ_SCRAMBLE_LINE_BYTES + 1 bytes), adds a 0 byte and
** returns the count. */
uint32_t vqi_scramble_line_decode(vq_scramble_state* state, const char* line, uint8_t* out);

/* ---- strict reading of scrambled text ------------------------------------ */

/* What is wrong with a scrambled text. */
enum {
  VQ_SCRAMBLE_FAULT_NONE = 0,
  VQ_SCRAMBLE_FAULT_LENGTH = 1,   /* a line is not 72 characters (or, last, 4 to 72 in groups of 4) */
  VQ_SCRAMBLE_FAULT_CHAR = 2,     /* a character outside the base64 alphabet */
  VQ_SCRAMBLE_FAULT_PADDING = 3,  /* "=" out of place, or padding bits that are not zero */
  VQ_SCRAMBLE_FAULT_LINE_END = 4, /* a line not ended by CR LF */
  VQ_SCRAMBLE_FAULT_TRUNCATED = 5 /* the text ends inside a line */
};

/* The first fault found: its reason and the line (from 1) it was found in. */
typedef struct vq_scramble_fault {
  int32_t reason;
  uint32_t line;
} vq_scramble_fault;

/* A short English description of a fault reason ("" for none). */
const char* vqi_scramble_fault_text(int32_t reason);

/* A strict reader of scrambled text that takes its characters in pieces of
** any size. Lines must be ended by CR LF; every line but the last holds
** exactly 72 characters and no padding; the last holds 4 to 72 characters
** in groups of 4, with "=" only as the last one or two characters and with
** zero padding bits. Nothing of a faulty text is trusted: after a fault the
** reader takes nothing more. */
typedef struct vq_descrambler {
  vq_scramble_state state;
  uint32_t line;                          /* lines taken whole */
  uint32_t held;                          /* characters of the line in hand */
  char text[VQ_SCRAMBLE_LINE_CHARS];      /* the characters of the line in hand */
  int32_t cr;                             /* its CR came; LF must follow */
  int32_t last_seen;                      /* a short or padded line was taken: the
                                          ** fault (LENGTH or PADDING) if another follows */
  uint32_t last_line;                     /* its number */
  vq_scramble_fault fault;                /* the first fault; reason 0 while none */
} vq_descrambler;

/* Starts a reader with the given key, or with the key in force when key is
** none. 0, or VQ_E_ARG when the key setting is malformed. */
int vqi_descrambler_init(vq_descrambler* d, const uint8_t* key);

/* Takes characters of text (n bytes) until one line is complete or the
** text is used up; *used receives the number taken. When a line was
** completed, its unscrambled bytes are in out (room for
** VQ_SCRAMBLE_LINE_BYTES) and *count is their number (1 to 54); otherwise
** *count is 0. Returns 0, or VQ_E_CONTENT once the text is found faulty
** (d->fault tells where and why). A line shorter than 72 characters or
** padded is the last: when d->last_seen is set after a line, its bytes are
** sound only if the text ends there, which the next take (any character is
** a fault) or vqi_descrambler_finish tells. */
int vqi_descrambler_take(vq_descrambler* d, const char* text, size_t n, size_t* used,
                         uint8_t* out, uint32_t* count);

/* Ends the text: VQ_E_CONTENT when it ended inside a line, or when a fault
** was found before; else 0. */
int vqi_descrambler_finish(vq_descrambler* d);

/* ---- buffer to buffer ------------------------------------------------------ */

/* Bytes of the scrambled form of n plain bytes (CR LF included). */
size_t vqi_scramble_size(size_t n);

/* Most plain bytes that a scrambled text of n bytes can give. */
size_t vqi_descramble_size_max(size_t n);

/* Scrambles n plain bytes into out (size bytes, at least
** vqi_scramble_size(n)); *written gets the number of bytes. key none: the
** key in force. 0; VQ_E_ARG for a malformed key setting or too small an
** out (nothing is written then). No terminator is added. */
int vqi_scramble_bytes(const uint8_t* key, const void* bytes, size_t n, char* out, size_t size,
                       size_t* written);

/* Reads n bytes of scrambled text strictly into out (size bytes, at least
** vqi_descramble_size_max(n)); *written gets the plain bytes. key none: the
** key in force. 0; VQ_E_CONTENT for a faulty text (fault, when given, tells
** where and why; out then holds the bytes of the lines before the fault);
** VQ_E_ARG for a malformed key setting or too small an out. */
int vqi_descramble_bytes(const uint8_t* key, const char* text, size_t n, void* out, size_t size,
                         size_t* written, vq_scramble_fault* fault);

#endif /* VQI_SCRAMBLE_H */
