/*
** The typed readings of a data value's text. Numbers are read with the
** "C" locale object of cnumber.h, so a process locale with a decimal comma
** changes nothing.
*/
#include "baseclass.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "cnumber.h"

bool VqbDatavar::asBool(bool* out) const {
  if (text_ == nullptr) return false;
  static const char* const k_true[] = {"true", "yes", "1"};
  static const char* const k_false[] = {"false", "no", "0", ""};
  for (const char* t : k_true)
    if (strcasecmp(text_, t) == 0) return *out = true, true;
  for (const char* f : k_false)
    if (strcasecmp(text_, f) == 0) return *out = false, true;
  return false;
}

bool VqbDatavar::asInt64(int64_t* out) const {
  if (text_ == nullptr) return false;
  const char* p = text_;
  if (*p == '+' || *p == '-') p++;
  if (*p == '\0') return false;
  for (const char* d = p; *d; d++)
    if (*d < '0' || *d > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text_, &end, 10);
  if (errno == ERANGE || end == nullptr || *end != '\0') return false;
  *out = static_cast<int64_t>(v);
  return true;
}

bool VqbDatavar::asReal(double* out) const {
  if (text_ == nullptr || *text_ == '\0') return false;
  bool digit = false;
  for (const char* d = text_; *d; d++) {
    if (*d >= '0' && *d <= '9') digit = true;
    else if (!strchr("+-.eE", *d)) return false;
  }
  locale_t c = np_c_locale();
  if (!digit || c == (locale_t)0) return false;
  errno = 0;
  char* end = nullptr;
  double v = strtod_l(text_, &end, c);
  if (end == nullptr || *end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}
