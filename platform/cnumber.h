/*
** The one reader of decimal numbers written with a full stop, whatever the
** process locale says the decimal mark is. Both libraries read the numbers
** of their files through it.
*/
#ifndef PLATFORM_CNUMBER_H
#define PLATFORM_CNUMBER_H

#ifdef __cplusplus
extern "C" {
#endif

/* The double that text denotes, read as strtod reads it in the "C" locale;
** the process locale is not touched. 0 for a missing text or no number. */
double np_atof_c(const char* text);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_CNUMBER_H */
