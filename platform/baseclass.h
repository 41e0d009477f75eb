/*
** Stand-in for the base class library's data values: a text read as one of
** the typed values of a data field. The REST result of a service types its
** cells through it, so which texts count as a boolean, an integer or a real
** is decided here and nowhere else. Tested by baseclass_test.cc.
*/
#ifndef PLATFORM_BASECLASS_H
#define PLATFORM_BASECLASS_H

#include <stdint.h>

/* A value held as text; the conversions give false when the text does not
** denote a value of that type (the output is then left alone). */
class VqbDatavar {
 public:
  explicit VqbDatavar(const char* text) : text_(text) {}

  /* "true", "yes" and "1" (any case) are true; "false", "no", "0" and the
  ** empty text are false. */
  bool asBool(bool* out) const;
  /* A whole decimal text with an optional sign, within 64 bits. */
  bool asInt64(int64_t* out) const;
  /* A decimal number (digits, an optional full stop and exponent) read in
  ** the "C" locale; no infinities, no NaN, no hexadecimal. */
  bool asReal(double* out) const;

 private:
  const char* text_;
};

#endif /* PLATFORM_BASECLASS_H */
