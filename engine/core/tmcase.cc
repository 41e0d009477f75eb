/*
** Several layers case texts by locale where no case definition applies
** (category abbreviations, data-type file names, similarity of texts);
** keeping the default casing here, at the bottom, gives them one
** implementation of the Turkish, Azeri and Lithuanian rules.
**
** This file implements the engine's default casing over the character
** library: the special-casing language of a locale, upper-casing a text
** where no case definition applies (with conversion from and to the session
** encoding on request), and the bounded in-place upper-, lower- and
** title-casing of buffers by the handle's current locale or a given one.
** Casing under case definitions is engine/case's.
**
** Tested by ../case/case_test.cc.
*/
#include "vqi_case.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "syschar.h"

static const char VQ_MODULE[] = "tmcase";

/*
** The special-casing language of a locale code: "tr" for the Turkish
** locales, "az" for the Azeri ones, "lt" for the Lithuanian ones, NULL (the
** plain rules) for every other code, -1 included.
*/
const char* vqi_case_locale_lang_get(int32_t locale_code) {
  switch (locale_code) {
    case 123000:
    case 123792:
    case 800005:
      return "tr";
    case 800430:
    case 800440:
      return "az";
    case 803220:
    case 803230:
      return "lt";
    default:
      return NULL;
  }
}

/* The special-casing language of the handle's current locale (NULL: plain). */
static const char* handle_lang(const vq_session* h) {
  return h != NULL ? vqi_case_locale_lang_get(h->current_locale) : NULL;
}

/*
** Cases the UTF-8 text in buffer in place: the text (read no further than
** limit - 1 bytes) is upper-cased (upper != 0) or lower-cased with the rules
** of lang and written back into the limit bytes of buffer, cut before the
** first character that does not fit. Returns 0, or -600 when no copy of the
** text could be made (the buffer is then unchanged).
*/
enum { CASE_IN_UPPER, CASE_IN_LOWER, CASE_IN_TITLE };
static int case_in_place(char* buffer, uint32_t limit, const char* lang, int op) {
  enum { LOCAL_COPY = 1028 };
  char local[LOCAL_COPY];
  if (buffer == NULL || limit == 0) return VQ_OK;
  if (lang == NULL && op != CASE_IN_TITLE) {
    /* ASCII under the plain rules: only a-z or A-Z change, one bit each,
    ** and the text keeps its length, as the character library cases it. */
    size_t n = 0;
    unsigned char any = 0;
    for (; n < limit - 1 && buffer[n]; n++) any |= (unsigned char)buffer[n];
    if (any < 0x80) {
      np_uchar_ascii_case(buffer, buffer, n, op == CASE_IN_UPPER);
      buffer[n] = '\0';
      return VQ_OK;
    }
  }
  size_t len = strnlen(buffer, limit - 1);
  len = vqi_utf8_cut(buffer, len);
  char* copy = local;
  if (len + 1 > sizeof local) {
    copy = (char*)malloc(len + 1);
    if (copy == NULL) return VQ_E_MEMORY;
  }
  memcpy(copy, buffer, len);
  copy[len] = '\0';
  if (op == CASE_IN_UPPER)
    (void)np_uchar_upper(lang, copy, buffer, limit);
  else if (op == CASE_IN_LOWER)
    (void)np_uchar_lower(lang, copy, buffer, limit);
  else
    (void)np_uchar_title(lang, copy, buffer, limit);
  if (copy != local) free(copy);
  return VQ_OK;
}

/*
** Upper-cases the UTF-8 text in buffer in place with the special casing of
** the handle's current locale; the buffer holds limit bytes. No result: the
** buffer is left unchanged when no memory is left.
*/
void vqi_upper(vq_session* h, char* buffer, uint32_t limit) {
  if (VQI_TRACING(h))
    vqi_trace(h, 0, "vqi_upper", "vqi_upper", "Entry, len=%d, s=|%s|", (int)limit,
              buffer ? buffer : "");
  (void)case_in_place(buffer, limit, handle_lang(h), CASE_IN_UPPER);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, "vqi_upper", "vqi_upper", "Exit, s=|%s|", buffer ? buffer : "");
}

/* Lower-cases the buffer in place with the handle's current locale. */
void vqi_lower(vq_session* h, char* buffer, uint32_t limit) {
  (void)case_in_place(buffer, limit, handle_lang(h), CASE_IN_LOWER);
}

/* Title-cases the buffer in place with the given locale's rules; 0. */
int vqi_proper_by_locale(vq_session* h, char* buffer, int32_t locale_code, uint32_t size) {
  (void)h;
  (void)case_in_place(buffer, size, vqi_case_locale_lang_get(locale_code), CASE_IN_TITLE);
  return VQ_OK;
}

/* Title-cases the buffer in place with the current locale's rules: 0, or
** -707 without a current locale (the buffer untouched). */
int vqi_proper(vq_session* h, char* buffer, uint32_t size) {
  if (h == NULL || h->current_locale < 0) return VQ_E_NO_LOCALE;
  return vqi_proper_by_locale(h, buffer, h->current_locale, size);
}

/*
** Lower-cases the UTF-8 text in buffer in place with the special casing of
** locale_code (Turkish, Azeri and Lithuanian codes have their own rules,
** any other code the plain ones); the buffer holds limit bytes.
*/
void vqi_lower_by_locale(vq_session* h, char* buffer, int32_t locale_code, uint32_t limit) {
  (void)h;
  (void)case_in_place(buffer, limit, vqi_case_locale_lang_get(locale_code), CASE_IN_LOWER);
}

/*
** Upper-cases the UTF-8 text in place with the special casing of
** locale_code; the buffer holds size bytes. 0, or -600 (buffer unchanged).
*/
int vqi_upper_by_locale(vq_session* h, char* text, int32_t locale_code, uint32_t size) {
  if (VQI_TRACING(h))
    vqi_trace(h, 0, "vqi_upper_by_locale", "vqi_upper_by_locale",
              "Entry, locale=%d, len=%d, s=|%s|", (int)locale_code, (int)size, text ? text : "");
  int rc = case_in_place(text, size, vqi_case_locale_lang_get(locale_code), CASE_IN_UPPER);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, "vqi_upper_by_locale", "vqi_upper_by_locale", "Exit, s=|%s|",
              text ? text : "");
  return rc < 0 ? VQI_ERROR(h, rc, vqi_error_msg_id_get(h, rc)) : rc;
}
