/*
** The locale guess: the locale of a set of locales that a text belongs to,
** and the score of a text for one locale, by a locale-guess definition.
*/
#ifndef VQI_GUESS_H
#define VQI_GUESS_H

#include "vqi_session.h"

int vqi_guess_locale_by_name(vq_session* h, const char* name, const char* data,
                             const int32_t* locale_set, void* info, uint32_t count,
                             int32_t* guessed);
int vqi_guess_locale_by_index(vq_session* h, uint32_t index, const char* data,
                              const int32_t* locale_set, void* info, uint32_t count,
                              int32_t* guessed);
int vqi_guess_locale_score_by_name(vq_session* h, const char* name, const char* data,
                                   int32_t locale, int32_t* score, void* info);
int vqi_guess_locale_score_by_index(vq_session* h, uint32_t index, const char* data,
                                    int32_t locale, int32_t* score, void* info);

#endif /* VQI_GUESS_H */
