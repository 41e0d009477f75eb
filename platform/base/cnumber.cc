/*
** Locale-independent number reading (see cnumber.h): strtod_l on a "C"
** locale object made once for the process. Tested by cnumber_test.cc.
*/
#include "cnumber.h"

#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>

/* See cnumber.h. */
extern "C" locale_t np_c_locale(void) {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return loc;
}

extern "C" double np_atof_c(const char* text) {
  if (text == NULL) return 0.0;
  locale_t loc = np_c_locale();
  if (loc != (locale_t)0) return strtod_l(text, NULL, loc);
  /* No locale object: from_chars reads the same plain forms. */
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
  if (*text == '+') text++;
  double value = 0.0;
  (void)std::from_chars(text, text + strlen(text), value);
  return value;
}
