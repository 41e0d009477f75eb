/*
** Small text, number and name helpers that every engine module uses, and
** the two argument checks of the back ends (texts that must not be empty,
** numbers and conditions). Implemented in tmbase.cc.
**
** Every text inside the engine is zero-terminated UTF-8; the conversions at
** the border of the engine are in vqi_encoding.h. Bytes that are not valid
** UTF-8 read as '?' (code point 63) and never stop a walk over a text.
*/
#ifndef VQI_UTIL_H
#define VQI_UTIL_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "vqi_session.h"

/* Code point that stands for every byte sequence that is not valid UTF-8. */
#define VQ_REPLACEMENT_CHAR 63u
/* Two doubles closer than this compare equal in vqi_double_compare. */
#define VQ_DOUBLE_TOLERANCE 0.005
/* Room vqi_int_to_text needs: sign, ten digits and the terminator. */
#define VQ_INT_TEXT_SIZE 12
/* Texts of the argument checks are formatted into this many characters. */
#define VQ_ARG_TEXT_SIZE 4096
/* vqi_utf8_trim works on a buffer of this many bytes. */
#define VQ_TRIM_BUFFER_SIZE 1025
/* vqi_string_similarity looks at most at this many code points per text. */
#define VQ_SIMILARITY_MAX_CHARS 257

/* Flags of the argument checks. */
#define VQ_ARGCHK_ZERO 0x1u      /* vqi_api_arg_zero_check: the value must not be 0 */
#define VQ_ARGCHK_EMPTY 0x2u     /* vqi_api_arg_empty_check: the text must not be empty */
#define VQ_ARGCHK_CONDITION 0x4u /* vqi_api_arg_zero_check: the condition must not hold */
#define VQ_ARGCHK_SESSION 0x8u   /* vqi_api_arg_empty_check: the text is in the session encoding */

/* ---- UTF-8 by code point ---------------------------------------------- */

int vqi_utf8_get_codepoint(const char** cursor, uint32_t* cp);
uint32_t vqi_utf8_put_codepoint(uint32_t cp, char** cursor, uint32_t* room);
uint32_t vqi_utf8_from_codepoints(const uint32_t* cps, char* buffer, uint32_t size);
uint32_t vqi_utf8_from_codepoints_n(const uint32_t* cps, int32_t count, char* buffer,
                                    uint32_t size);
uint32_t vqi_utf8_to_codepoints(const char* text, uint32_t* array, uint32_t n);
int vqi_utf8_length(const char* text, uint32_t* count);
uint32_t vqi_utf8_copy(char* buffer, const char* text, uint32_t size);
int vqi_utf8_is_space(const char* text);
int vqi_utf8_trim(char* text);
int vqi_utf8_icompare(const char* a, const char* b);
/* Length of the longest prefix of text[0..len) that ends on a character
** boundary: a UTF-8 sequence that len would cut is left out whole. */
size_t vqi_utf8_cut(const char* text, size_t len);
/* 1 when text[0..len) is well-formed UTF-8 (no overlong forms, surrogates
** or code points above U+10FFFF), else 0. */
int vqi_utf8_valid(const char* text, size_t len);

/* ---- plain texts ------------------------------------------------------ */

size_t vqi_strlcpy(char* buffer, const char* text, size_t size);
char* vqi_strdup(const char* text);
int vqi_ascii_case(vq_session* h, char* text, int to_lower);
int vqi_has_comma(const char* text);
/* 1 when the text's first character (flags VQ_STR_CONVERT: in the session
** encoding) is the terminator; the emptiness test of every caller's text. */
int vqi_string_is_empty(vq_session* h, const char* text, uint32_t flags);
int vqi_out_clear(vq_session* h, uint32_t* out);
char* vqi_int_to_text(int32_t value, char* buffer);
uint32_t vqi_format(char* buffer, uint32_t size, const char* format, ...);
uint32_t vqi_vformat(char* buffer, uint32_t size, const char* format, va_list args);

/* ---- numbers and names ------------------------------------------------ */

int vqi_double_compare(double a, double b);
double vqi_atof_c(const char* text);
/* The one decimal writer of the engine: value with decimals digits after
** a full stop whatever the process locale, halves rounded away from zero
** on the double's exact value. The length written. */
uint32_t vqi_decimal_format(double value, int decimals, char* buffer, uint32_t size);
int vqi_name_compare_noext(const char* a, const char* b);
double vqi_string_similarity(vq_session* h, int keep_case, const char* a, const char* b);

/* ---- argument checks of back ends ------------------------------------- */

int vqi_api_arg_empty_check(vq_session* h, const char* source, uint32_t line, uint32_t flags,
                            const char* name, const char* text);
int vqi_api_arg_zero_check(vq_session* h, const char* source, uint32_t line, uint32_t flags,
                           const char* name, int64_t value);

#endif /* VQI_UTIL_H */
