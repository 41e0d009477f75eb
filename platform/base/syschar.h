/*
** Stand-in for the outside character library (syschar): conversions between
** UTF-8 and the engine's twenty encodings, UTF-8 character calls and Unicode
** casing with the Turkish, Azeri and Lithuanian special rules.
**
** Conversions and casing both go through ICU (ucnv, ucasemap), the one
** character library of the process. The UTF-8 calls stay hand-written: they
** are the small decoder with which every conversion validates and cuts its
** input, counting the bytes of an invalid stretch as the callers skip them,
** on byte texts where ICU's calls work in UTF-16.
*/
#ifndef PLATFORM_SYSCHAR_H
#define PLATFORM_SYSCHAR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Character-set codes. */
enum {
  NP_CS_UTF8 = 0, NP_CS_LATIN1 = 1, NP_CS_LATIN2 = 2, NP_CS_CYRILLIC = 3, NP_CS_GREEK = 4,
  NP_CS_LATIN5 = 5, NP_CS_THAI = 6, NP_CS_UCS2BE = 7, NP_CS_UCS2LE = 8, NP_CS_EBCDIC1047 = 10,
  NP_CS_CP874 = 21, NP_CS_CP1250 = 22, NP_CS_CP1251 = 23, NP_CS_CP1252 = 24, NP_CS_CP1253 = 25,
  NP_CS_CP1254 = 26, NP_CS_UTF16BE = 45, NP_CS_UTF16LE = 46, NP_CS_UCS4BE = 47, NP_CS_UCS4LE = 48
};
/* Mode bits beside the character-set code in the low byte. */
#define NP_UCHAR_MODE_TERMINATED 0x1000 /* input ends at its terminator */
#define NP_UCHAR_MODE_STRICT 0x200      /* stop at the first character that cannot convert */

/* Converts text in the mode's character set (ended by a terminator of the
** set's unit size) into UTF-8 in out, at most room bytes with the terminator.
** Returns 0 when every character was converted, non-zero when a character
** was invalid or had no counterpart (replaced by '?', or the conversion
** stopped there in strict mode). Output that is cut because room ran out is
** cut at a character boundary and is not a failure. */
int np_uchar_encode(int mode, const char* text, char* out, size_t room);
/* As np_uchar_encode; *more (when given) is set to 1 when the conversion
** stopped before the end of the text (the room ran out, or a strict
** conversion stopped at a character), else to 0. */
int np_uchar_encode_ex(int mode, const char* text, char* out, size_t room, int* more);
/* Converts UTF-8 text into the mode's character set; same rules; the output
** is ended by a terminator of the set's unit size, included in room. */
int np_uchar_decode(int mode, const char* text, char* out, size_t room);
/* Smallest character size in bytes of the mode's character set (1, 2 or 4);
** -1 for an unknown set. */
int np_uchar_chsize_min(int mode);

/* Decodes one UTF-8 character: its code point in *cp and its length in bytes
** as the result (0 at the terminator); an invalid sequence gives a negative
** result whose absolute value is the number of bytes to skip (at least 1). */
int np_uchar_toint(const char* text, uint32_t* cp);
/* Writes cp as UTF-8 when it fits in room bytes; returns the bytes written
** (0 when it does not fit or cp is not a scalar value). */
int np_uchar_intcopy(uint32_t cp, char* out, size_t room);
/* Copies UTF-8 text into a buffer of size bytes, never splitting a
** character, always terminated; returns the bytes copied. */
size_t np_uchar_bufcopy(char* buffer, const char* text, size_t size);
/* 1 when the character at text is Unicode white space. */
int np_uchar_isspace(const char* text);
/* Copies text into out (size bytes) without leading and trailing white space. */
int np_uchar_trim(char* out, const char* text, size_t size);
/* Case-insensitive comparison by Unicode simple case folding. */
int np_uchar_icomp(const char* a, const char* b);
/* A hash of a UTF-8 text under the same folding: texts that np_uchar_icomp
** finds equal hash equal. A null text hashes as 0. */
uint64_t np_uchar_ihash(const char* text);

/* Upper- or lower-cases UTF-8 text into out (size bytes, terminated, never
** splitting a character). lang is "tr", "az", "lt" or NULL for the plain
** rules. Returns 0, or non-zero when the text is not valid UTF-8 (invalid
** bytes are copied as '?'). */
int np_uchar_upper(const char* lang, const char* text, char* out, size_t size);
int np_uchar_lower(const char* lang, const char* text, char* out, size_t size);
/* Upper-cases (upper 1) or lower-cases the len ASCII bytes of in into out
** under the plain rules: only a-z or A-Z change, by one bit. out may be in. */
void np_uchar_ascii_case(char* out, const char* in, size_t len, int upper);
/* ASCII classes of a byte, locale-independent: np_uchar_astype_table[b]
** holds these bits for byte b. Bytes from 0x80 on, and control bytes other
** than the white space ones, are in no class. */
#define NP_UCHAR_AS_SPACE 0x01 /* space, tab, line feed, vertical tab, form feed, carriage return */
#define NP_UCHAR_AS_UPPER 0x02 /* A-Z */
#define NP_UCHAR_AS_DIGIT 0x04 /* 0-9 */
#define NP_UCHAR_AS_PUNCT 0x08 /* the 32 printable ASCII characters that are neither letters nor digits */
#define NP_UCHAR_AS_ALPHA 0x10 /* A-Z and a-z */
#define NP_UCHAR_AS_LOWER 0x20 /* a-z */
extern const unsigned char np_uchar_astype_table[256];
/* Each byte's ASCII upper-case form: a-z become A-Z, every other byte is
** itself. */
extern const unsigned char np_uchar_asupper_table[256];
/* The decimal value of the ASCII digits that start text after leading
** white space (reading ends at the first other byte; a null or digitless
** text is 0). A value beyond INT_MAX is held at INT_MAX. */
int np_uchar_as2int(const char* text);
/* Title-cases UTF-8 text into out by words (first letter title case, the
** rest lower case), as np_uchar_upper. */
int np_uchar_title(const char* lang, const char* text, char* out, size_t size);
/* The number of code points of a UTF-8 text (an invalid byte counts one). */
size_t np_uchar_length(const char* text);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SYSCHAR_H */
