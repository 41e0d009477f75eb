/*
** The locale guess and the back ends of the locale-guess exports. The
** locale-guess engine that scores a text against every candidate locale is
** not part of this build yet: each guess is refused with -700 and a message
** that says so, and no output is written.
**
** Tested by guess_test.cc.
*/
#include "vqi_error.h"
#include "vqi_guess.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmguess";

#define VQ_MSG_GUESS_UNAVAILABLE 1910

/* The one answer of every guess until the engine arrives. */
static int guess_unavailable(vq_session* h) {
  return VQI_ERROR(h, VQ_E_REFUSED, VQ_MSG_GUESS_UNAVAILABLE);
}

int vqi_guess_locale_by_name(vq_session* h, const char*, const char*, const int32_t*, void*,
                             uint32_t, int32_t*) {
  return guess_unavailable(h);
}

int vqi_guess_locale_by_index(vq_session* h, uint32_t, const char*, const int32_t*, void*, uint32_t,
                              int32_t*) {
  return guess_unavailable(h);
}

int vqi_guess_locale_score_by_name(vq_session* h, const char*, const char*, int32_t, int32_t*,
                                   void*) {
  return guess_unavailable(h);
}

int vqi_guess_locale_score_by_index(vq_session* h, uint32_t, const char*, int32_t, int32_t*,
                                    void*) {
  return guess_unavailable(h);
}

/* Back ends: the guess without an info object; a score is written only
** on success. */
int vqx_locale_guess(vq_session* h, const char* name, const char* data, int32_t* locale_set,
                     uint32_t count, int32_t* guessed) {
  return vqi_guess_locale_by_name(h, name, data, locale_set, nullptr, count, guessed);
}

int vqx_locale_guess_by_index(vq_session* h, uint32_t index, const char* data, int32_t* locale_set,
                              uint32_t count, int32_t* guessed) {
  return vqi_guess_locale_by_index(h, index, data, locale_set, nullptr, count, guessed);
}

int vqx_locale_score(vq_session* h, const char* name, const char* data, uint32_t locale,
                     int32_t* score) {
  int32_t value = 0;
  int rc = vqi_guess_locale_score_by_name(h, name, data, (int32_t)locale, &value, nullptr);
  if (rc >= 0) *score = value;
  return rc;
}

int vqx_locale_score_by_index(vq_session* h, uint32_t index, const char* data, uint32_t locale,
                              int32_t* score) {
  int32_t value = 0;
  int rc = vqi_guess_locale_score_by_index(h, index, data, (int32_t)locale, &value, nullptr);
  if (rc >= 0) *score = value;
  return rc;
}
