/*
** Several layers case texts by locale where no case definition applies
** (category abbreviations, data-type file names, similarity of texts);
** keeping the default casing here, at the bottom, gives them one
** implementation of the Turkish, Azeri and Lithuanian rules.
**
** This file implements the engine's default casing over the character
** library: the special-casing language of a locale, upper-casing a text
** where no case definition applies (with conversion from and to the session
** encoding on request), and the bounded in-place upper- and lower-casing of
** buffers by the handle's current locale or a given one. Case definitions
** hook into vqi_uppercase_apply once the casing engine provides them.
**
** Tested by case_test.cc.
*/
#include "vqi_case.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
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
static int case_in_place(char* buffer, uint32_t limit, const char* lang, int upper) {
  enum { LOCAL_COPY = 1028 };
  char local[LOCAL_COPY];
  if (buffer == NULL || limit == 0) return VQ_OK;
  size_t len = strnlen(buffer, limit - 1);
  len = vqi_utf8_cut(buffer, len);
  char* copy = local;
  if (len + 1 > sizeof local) {
    copy = (char*)malloc(len + 1);
    if (copy == NULL) return VQ_E_MEMORY;
  }
  memcpy(copy, buffer, len);
  copy[len] = '\0';
  if (upper)
    (void)np_uchar_upper(lang, copy, buffer, limit);
  else
    (void)np_uchar_lower(lang, copy, buffer, limit);
  if (copy != local) free(copy);
  return VQ_OK;
}

/*
** Upper-cases text into buffer of size bytes (terminator included) with the
** special casing of the handle's current locale (plain rules without a
** handle or locale). With encoding_flag bit 0 the text is converted from
** the session encoding first and the result into it afterwards; the
** import's and export's codes apply (-10000 under VQ_OPT_STRICT_ENCODING,
** else the warning 116 under VQ_OPT_ENCODING_WARN). Without it text and
** result are UTF-8 and bytes that are not valid UTF-8 become '?'.
**
** case_defn is the hook of case definitions, which the casing engine fills;
** until then a definition gives -802, as do a missing text or buffer and a
** size that cannot hold a terminator. info is used only with a definition.
** Returns 0, a positive warning or a negative code; -600 without memory.
*/
int vqi_uppercase_apply(vq_session* h, const void* case_defn, const char* text, char* buffer,
                        uint32_t size, uint32_t encoding_flag, void* info) {
  (void)info;
  if (case_defn != NULL) return VQ_E_ARG;
  if (text == NULL || buffer == NULL || size == 0) return VQ_E_ARG;
  const char* lang = handle_lang(h);
  if (h == NULL || !(encoding_flag & VQ_STR_CONVERT)) {
    (void)np_uchar_upper(lang, text, buffer, size);
    return VQ_OK;
  }

  uint32_t unit = 0;
  int rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
  if (rc < 0) return rc;
  if (size < unit) return VQ_E_ARG;
  if (size == unit) {
    memset(buffer, 0, unit);
    return VQ_OK;
  }
  /* A character of the session encoding takes at least one byte and one
  ** UTF-8 character at most four: 4 * size bytes hold every text whose
  ** result can fit in the caller's buffer. */
  enum { ROOM_MAX = 0x3FFFFFFF };
  const size_t room = size > ROOM_MAX / 4 ? (size_t)ROOM_MAX : (size_t)size * 4;
  char* utf8 = (char*)malloc(2 * (room + 1));
  if (utf8 == NULL) return VQ_E_MEMORY;
  char* upper = utf8 + room + 1;
  int warning = VQ_OK;
  rc = vqi_string_import(h, text, utf8, (uint32_t)room, VQ_STR_CONVERT);
  if (rc >= 0) {
    warning = rc;
    (void)np_uchar_upper(lang, utf8, upper, room + 1);
    rc = vqi_string_export(h, upper, buffer, size - unit, VQ_STR_CONVERT);
    if (rc > 0) warning = rc;
  }
  free(utf8);
  return rc < 0 ? rc : warning;
}

/*
** Upper-cases the UTF-8 text in buffer in place with the special casing of
** the handle's current locale; the buffer holds limit bytes. No result: the
** buffer is left unchanged when no memory is left.
*/
void vqi_upper(vq_session* h, char* buffer, uint32_t limit) {
  (void)case_in_place(buffer, limit, handle_lang(h), 1);
}

/*
** Lower-cases the UTF-8 text in buffer in place with the special casing of
** locale_code (Turkish, Azeri and Lithuanian codes have their own rules,
** any other code the plain ones); the buffer holds limit bytes.
*/
void vqi_lower_by_locale(vq_session* h, char* buffer, int32_t locale_code, uint32_t limit) {
  (void)h;
  (void)case_in_place(buffer, limit, vqi_case_locale_lang_get(locale_code), 0);
}

/*
** Upper-cases the UTF-8 text in place with the special casing of
** locale_code; the buffer holds size bytes. 0, or -600 (buffer unchanged).
*/
int vqi_upper_by_locale(vq_session* h, char* text, int32_t locale_code, uint32_t size) {
  int rc = case_in_place(text, size, vqi_case_locale_lang_get(locale_code), 1);
  return rc < 0 ? VQI_ERROR(h, rc, vqi_error_msg_id_get(h, rc)) : rc;
}
