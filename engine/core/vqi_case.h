/*
** The engine's default casing: upper- and lower-casing of UTF-8 texts with
** the special rules of a locale (Turkish, Azeri, Lithuanian), used where no
** case definition applies (category abbreviations, data-type file names,
** similarity of texts). Implemented in tmcase.cc. The run times that case
** under case definitions are declared in vqi_upper.h.
**
** Buffer sizes are whole buffers in bytes, terminator included; a cased
** text that does not fit is cut before the first character that would not
** fit, never inside a UTF-8 character.
*/
#ifndef VQI_CASE_H
#define VQI_CASE_H

#include <stdint.h>

#include "vqi_session.h"

/* The case types (vq_case_type): None, Upper, Lower, Proper. */
typedef uint32_t vq_case_type;
enum { VQ_CASE_NONE = 0, VQ_CASE_UPPER = 1, VQ_CASE_LOWER = 2, VQ_CASE_PROPER = 3 };

/* The ENUSA locale, whose plain rules the data-type file names are cased by. */
#define VQ_LOCALE_ENUSA 29840

/* The special-casing language of a locale: "tr", "az", "lt" or NULL. */
const char* vqi_case_locale_lang_get(int32_t locale_code);

/* In place, with the handle's current locale (buffer of limit bytes). */
void vqi_upper(vq_session* h, char* buffer, uint32_t limit);
void vqi_lower(vq_session* h, char* buffer, uint32_t limit);
/* Title-cases in place with the current locale: 0, or -707 without one. */
int vqi_proper(vq_session* h, char* buffer, uint32_t size);
/* Title-cases in place with the given locale's rules; 0. */
int vqi_proper_by_locale(vq_session* h, char* buffer, int32_t locale_code, uint32_t size);
/* In place, with the given locale's rules (buffer of limit bytes). */
void vqi_lower_by_locale(vq_session* h, char* buffer, int32_t locale_code, uint32_t limit);
/* In place, with the given locale's rules (buffer of size bytes); 0 or -600. */
int vqi_upper_by_locale(vq_session* h, char* text, int32_t locale_code, uint32_t size);

#endif /* VQI_CASE_H */
