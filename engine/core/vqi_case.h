/*
** The engine's default casing: upper- and lower-casing of UTF-8 texts with
** the special rules of a locale (Turkish, Azeri, Lithuanian), used where no
** case definition applies (category abbreviations, data-type file names,
** similarity of texts). Implemented in tmcase.cc.
**
** Buffer sizes are whole buffers in bytes, terminator included; a cased
** text that does not fit is cut before the first character that would not
** fit, never inside a UTF-8 character.
*/
#ifndef VQI_CASE_H
#define VQI_CASE_H

#include <stdint.h>

#include "vqi_session.h"

/* The ENUSA locale, whose plain rules the data-type file names are cased by. */
#define VQ_LOCALE_ENUSA 29840

/* The special-casing language of a locale: "tr", "az", "lt" or NULL. */
const char* vqi_case_locale_lang_get(int32_t locale_code);

/*
** Upper-cases text into buffer (size bytes). case_defn must be NULL for
** now: the casing engine fills this hook with case definitions; a
** definition gives -802. info is not used without a definition.
*/
int vqi_uppercase_apply(vq_session* h, const void* case_defn, const char* text, char* buffer,
                        uint32_t size, uint32_t encoding_flag, void* info);

/* In place, with the handle's current locale (buffer of limit bytes). */
void vqi_upper(vq_session* h, char* buffer, uint32_t limit);
/* In place, with the given locale's rules (buffer of limit bytes). */
void vqi_lower_by_locale(vq_session* h, char* buffer, int32_t locale_code, uint32_t limit);
/* In place, with the given locale's rules (buffer of size bytes); 0 or -600. */
int vqi_upper_by_locale(vq_session* h, char* text, int32_t locale_code, uint32_t size);

#endif /* VQI_CASE_H */
