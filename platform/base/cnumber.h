/*
** The one reader of decimal numbers written with a full stop, whatever the
** process locale says the decimal mark is. Both libraries read the numbers
** of their files through it.
**
** It reads with strtod_l on a "C" locale object, not std::from_chars,
** because callers rely on strtod's forms that from_chars does not read
** (leading blanks, a leading '+', hexadecimal numbers); from_chars serves
** only when no locale object can be made.
*/
#ifndef PLATFORM_CNUMBER_H
#define PLATFORM_CNUMBER_H

#include <locale.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The "C" locale object, made once for the process (numbers read and
** written with a full stop); (locale_t)0 when it could not be made. */
locale_t np_c_locale(void);

/* The double that text denotes, read as strtod reads it in the "C" locale;
** the process locale is not touched. 0 for a missing text or no number. */
double np_atof_c(const char* text);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_CNUMBER_H */
