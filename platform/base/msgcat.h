/*
** Stand-in for the outside message catalogue (msgcat): message texts by
** component, number and language, read from the catalogue files of the
** project (one file per component and language, see msgcat.cc).
*/
#ifndef PLATFORM_MSGCAT_H
#define PLATFORM_MSGCAT_H

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Accepts a language the catalogue has texts for ("EN"); negative otherwise. */
int msgcat_set_locale(const char* language);
/* Formats message `number` of `component` in `language` with args into
** buffer (size bytes, always terminated). Returns the text length, or a
** negative value when the catalogue has no such message (buffer empty). */
int msgcat_get_loc_vmessage(const char* source, unsigned line, const char* language,
                            const char* component, int number, char* buffer, size_t size,
                            va_list args);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_MSGCAT_H */
