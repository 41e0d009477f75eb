/*
** The base class library's values and services. Numbers are read with the
** "C" locale object of cnumber.h, so a process locale with a decimal comma
** changes nothing; texts compare without regard to case through syschar's
** simple case folding. The assertion report writes through logcore.
*/
#include "baseclass.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/random.h>
#include <time.h>

#include <atomic>
#include <charconv>
#include <mutex>

#include "cnumber.h"
#include "logcore.h"
#include "msgcat.h"
#include "syschar.h"

/* ======================================================================
** VqbString
*/

VqbString& VqbString::assign(const char* text) {
  // A null pointer makes the string null, which is a different state from the empty string that ""
  // gives.
  if (text == nullptr) return setNull(), *this;
  text_.assign(text);
  null_ = false;
  return *this;
}

// The length is taken as given, so NUL bytes inside the text are kept.
VqbString& VqbString::assign(const char* text, size_t length) {
  if (text == nullptr) return setNull(), *this;
  text_.assign(text, length);
  null_ = false;
  return *this;
}

VqbString& VqbString::assignInt(int64_t value) {
  text_ = std::to_string(value);
  null_ = false;
  return *this;
}

// Formats in two passes: the first measures, the second writes. The old text is cleared before the
// arguments are read, so no argument may point into this string. A null format, or one that
// vsnprintf rejects, leaves an empty string that is not null.
VqbString& VqbString::format(const char* format, ...) {
  null_ = false;
  text_.clear();
  if (format == nullptr) return *this;
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs a list of its own.
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    // vsnprintf also writes a terminating NUL; the buffer is one byte longer for it and is cut
    // back to n afterwards.
    text_.resize((size_t)n + 1);
    vsnprintf(&text_[0], (size_t)n + 1, format, again);
    text_.resize((size_t)n);
  }
  va_end(again);
  return *this;
}

VqbString& VqbString::append(const char* text) {
  // Appending null changes nothing, so a null string stays null, whereas appending "" turns it
  // into an empty one.
  if (text == nullptr) return *this;
  text_.append(text);
  null_ = false;
  return *this;
}

int VqbString::compare(const VqbString& other, bool exact) const {
  // Null sorts before every text, the empty one included, and two nulls are equal.
  if (null_ || other.null_) return null_ && other.null_ ? 0 : (null_ ? -1 : 1);
  if (exact) {
    /* Byte order over the whole length: texts may hold NUL bytes. */
    int c = text_.compare(other.text_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return np_uchar_icomp(text_.c_str(), other.text_.c_str());
}

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

VqbString& VqbString::trim() {
  // b and e close in on the part to keep. When the text is all blanks they meet, and the result is
  // empty.
  size_t b = 0, e = text_.size();
  while (b < e && is_blank(text_[b])) b++;
  while (e > b && is_blank(text_[e - 1])) e--;
  text_ = text_.substr(b, e - b);
  return *this;
}

// Reads leading blanks, a sign and digits, and stops at the first other character: "12abc" gives
// 12 and a text without digits gives 0. Values out of range saturate instead of failing.
int VqbString::asInt() const {
  const char* p = text_.c_str();
  while (is_blank(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Holding v at 2147483648 keeps the next multiplication far inside int64_t however many digits
    // follow. That value is one above INT_MAX so that its negation is exactly INT_MIN:
    // "-99999999999" gives -2147483648 and "99999999999" gives 2147483647.
    if (v > (int64_t)INT_MAX + 1) v = (int64_t)INT_MAX + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return (int)v;
}

/* ======================================================================
** VqbDatavar
*/

/* ---- VqbReal ---- */

VqbReal VqbReal::fromRaw(const void* raw) {
  // Reads the first eight bytes of the raw form; copying them lets raw have any alignment.
  double v;
  memcpy(&v, raw, sizeof v);
  return VqbReal(v);
}

void VqbReal::getRaw(void* raw) const {
  // The raw form is 24 bytes, with the double in the first eight and zeros in the rest. The
  // caller's buffer must hold all 24.
  uint64_t words[3] = {0, 0, 0};
  memcpy(&words[0], &value_, sizeof value_);
  memcpy(raw, words, sizeof words);
}

/* ---- VqbDatavar ---- */

VqbDatavar VqbDatavar::owning(const char* text) {
  VqbDatavar v;
  v.assign(text);
  return v;
}

VqbDatavar::VqbDatavar(const VqbDatavar& other)
    : text_(other.text_), owned_(), raw_{other.raw_[0], other.raw_[1], other.raw_[2]},
      kind_(other.kind_), owning_(other.owning_), null_(other.null_) {
  // An owning string's text_ points into its own owned_, so the copy must point at its own buffer
  // or it would dangle once other goes. A borrowed text keeps the same pointer, and its owner must
  // outlive the copy too.
  if (kind_ == VQB_KIND_STRING && owning_ && other.text_ != nullptr) {
    owned_ = other.owned_;
    text_ = owned_.c_str();
  }
}

VqbDatavar& VqbDatavar::operator=(const VqbDatavar& other) {
  if (this == &other) return *this;
  kind_ = other.kind_;
  owning_ = other.owning_;
  null_ = other.null_;
  // A number's rendered text is not taken over; text() makes it again when it is asked for.
  shown_ = false;
  memcpy(raw_, other.raw_, sizeof raw_);
  if (kind_ == VQB_KIND_STRING && owning_ && other.text_ != nullptr) {
    owned_ = other.owned_;
    text_ = owned_.c_str();
  } else {
    owned_.clear();
    text_ = kind_ == VQB_KIND_STRING ? other.text_ : nullptr;
  }
  return *this;
}

/* Leaves the value a non-null one of a kind other than string, payload to
** be written by the caller. */
void VqbDatavar::setKind(int kind) {
  kind_ = (unsigned char)kind;
  text_ = nullptr;
  owning_ = true;
  null_ = false;
  shown_ = false;
  owned_.clear();
  // Clearing all three words matters for a boolean, which writes one byte of them, and leaves
  // nothing of the previous payload behind.
  raw_[0] = raw_[1] = raw_[2] = 0;
}

void VqbDatavar::assign(const char* text) {
  kind_ = VQB_KIND_STRING;
  owning_ = true;
  null_ = false;
  shown_ = false;
  // A null string is marked by text_ being null while null_ stays false; null_ is set for null
  // values of the other kinds.
  if (text == nullptr) {
    owned_.clear();
    text_ = nullptr;
    return;
  }
  owned_.assign(text);
  text_ = owned_.c_str();
}

// Takes a value in the form getRaw hands out. The length must fit the kind exactly: 1 for a
// boolean, 8 for an integer or a date, VqbReal::kRawSize for a real. A refused call leaves the old
// value as it was.
bool VqbDatavar::assign(int kind, const void* payload, size_t length) {
  switch (kind) {
    case VQB_KIND_BOOLEAN:
      if (length != 1) return false;
      setBool(*(const unsigned char*)payload != 0);
      return true;
    case VQB_KIND_INTEGER:
    case VQB_KIND_DATE:
      if (length != 8) return false;
      setKind(kind);
      memcpy(&raw_[0], payload, 8);
      return true;
    case VQB_KIND_REAL:
      if (length != VqbReal::kRawSize) return false;
      setReal(VqbReal::fromRaw(payload).asDouble());
      return true;
    case VQB_KIND_STRING:
      // No payload with length 0 is an empty string here, not a null one as in assign(const
      // char*).
      if (payload == nullptr && length != 0) return false;
      kind_ = VQB_KIND_STRING;
      owning_ = true;
      null_ = false;
      shown_ = false;
      owned_.assign(payload ? (const char*)payload : "", length);
      // text_ is set after owned_ has changed, because the assignment may move the buffer.
      text_ = owned_.c_str();
      return true;
    default:
      return false;
  }
}

void VqbDatavar::setBool(bool value) {
  setKind(VQB_KIND_BOOLEAN);
  // The boolean lives in the first byte of raw_, where raw_bool and getRaw look for it, whatever
  // the machine's byte order.
  unsigned char b = value ? 1 : 0;
  memcpy(&raw_[0], &b, 1);
}

void VqbDatavar::setInt64(int64_t value) {
  setKind(VQB_KIND_INTEGER);
  memcpy(&raw_[0], &value, 8);
}

void VqbDatavar::setReal(double value) {
  setKind(VQB_KIND_REAL);
  VqbReal(value).getRaw(raw_);
}

void VqbDatavar::setDate(double days) {
  setKind(VQB_KIND_DATE);
  memcpy(&raw_[0], &days, 8);
}

// Keeps the kind, so the result is, for example, a null integer or a null date.
void VqbDatavar::setNull() { setNull(kind_); }

void VqbDatavar::setNull(int kind) {
  if (kind == VQB_KIND_STRING) {
    assign((const char*)nullptr);
    return;
  }
  setKind(kind);
  // This has to follow setKind, which marks the value as not null.
  null_ = true;
}

namespace {

int64_t raw_int(const uint64_t* raw) {
  int64_t v;
  memcpy(&v, raw, 8);
  return v;
}

double raw_double(const uint64_t* raw) {
  double v;
  memcpy(&v, raw, 8);
  return v;
}

bool raw_bool(const uint64_t* raw) { return *(const unsigned char*)raw != 0; }

/* The largest magnitude below which every whole double is an int64_t. */
constexpr double k_int64_limit = 9223372036854775808.0;

}  // namespace

// For a kind other than string the text is rendered on first use and kept in owned_, so the
// pointer holds until the value is changed or destroyed. Though const, the method writes owned_
// and shown_, so threads sharing one value need a lock. A date outside the range of VqbDate shows
// as empty text.
const char* VqbDatavar::text() const {
  if (kind_ == VQB_KIND_STRING) return text_;
  if (null_) return nullptr;
  if (!shown_) {
    asString(&owned_);
    shown_ = true;
  }
  return owned_.c_str();
}

// The pointer leads into this value or to the borrowed text and is not a copy. For null it returns
// a null pointer and length 0, which tells null apart from an empty string.
const void* VqbDatavar::getRaw(size_t* length) const {
  if (isNull()) return *length = 0, nullptr;
  switch (kind_) {
    case VQB_KIND_BOOLEAN: *length = 1; break;
    case VQB_KIND_REAL: *length = VqbReal::kRawSize; break;
    case VQB_KIND_STRING:
      *length = owning_ ? owned_.size() : strlen(text_);
      return text_;
    default: *length = 8; break;
  }
  return raw_;
}

// On false, out is left untouched. Dates have no truth value, and a string must be one of the
// listed words, in either case and without blanks around it: "Yes" is true, "2" and " yes" are
// refused.
bool VqbDatavar::asBool(bool* out) const {
  if (isNull()) return false;
  switch (kind_) {
    case VQB_KIND_BOOLEAN: return *out = raw_bool(raw_), true;
    case VQB_KIND_INTEGER: return *out = raw_int(raw_) != 0, true;
    case VQB_KIND_REAL: return *out = raw_double(raw_) != 0.0, true;
    case VQB_KIND_STRING: break;
    default: return false;
  }
  static const char* const k_true[] = {"true", "yes", "1"};
  static const char* const k_false[] = {"false", "no", "0", ""};
  for (const char* t : k_true)
    if (strcasecmp(text_, t) == 0) return *out = true, true;
  for (const char* f : k_false)
    if (strcasecmp(text_, f) == 0) return *out = false, true;
  return false;
}

bool VqbDatavar::asInt64(int64_t* out) const {
  if (isNull()) return false;
  switch (kind_) {
    case VQB_KIND_BOOLEAN: return *out = raw_bool(raw_) ? 1 : 0, true;
    case VQB_KIND_INTEGER: return *out = raw_int(raw_), true;
    case VQB_KIND_REAL: {
      double d = raw_double(raw_);
      // Refuses what the integer cannot hold exactly: 3.0 gives 3, 3.5 fails. The upper bound is
      // strict because 2^63 itself is a double but not an int64_t. The range test is negated as a
      // whole so that a NaN, which fails both comparisons, is refused before the cast.
      if (!(d >= -k_int64_limit && d < k_int64_limit) || d != floor(d)) return false;
      return *out = (int64_t)d, true;
    }
    case VQB_KIND_STRING: break;
    default: return false;
  }
  // The characters are checked by hand because strtoll would also take leading blanks and would
  // stop quietly at trailing text.
  const char* p = text_;
  if (*p == '+' || *p == '-') p++;
  if (*p == '\0') return false;
  for (const char* d = p; *d; d++)
    if (*d < '0' || *d > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text_, &end, 10);
  // ERANGE catches digits beyond the range, so "9223372036854775808" fails here instead of
  // becoming the largest integer.
  if (errno == ERANGE || end == nullptr || *end != '\0') return false;
  *out = static_cast<int64_t>(v);
  return true;
}

bool VqbDatavar::asReal(double* out) const {
  if (isNull()) return false;
  switch (kind_) {
    case VQB_KIND_BOOLEAN: return *out = raw_bool(raw_) ? 1.0 : 0.0, true;
    case VQB_KIND_INTEGER: return *out = (double)raw_int(raw_), true;
    case VQB_KIND_REAL:
    // A date reads as its day count; convertTo is stricter and does not turn a date into a real.
    case VQB_KIND_DATE: return *out = raw_double(raw_), true;
    default: break;
  }
  if (*text_ == '\0') return false;
  // Letting through just digits, signs, the point and the exponent letter keeps out the blanks,
  // "inf", "nan" and hexadecimal forms that strtod accepts. Order is left to strtod: "1-2" passes
  // this loop and fails because the parse ends before the text does.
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

// A failed conversion and a true zero look alike here; asReal tells them apart.
double VqbDatavar::asDouble() const {
  double v = 0.0;
  return asReal(&v) ? v : 0.0;
}

bool VqbDatavar::asString(std::string* out) const {
  if (isNull()) return false;
  char buffer[64];
  switch (kind_) {
    case VQB_KIND_STRING: {
      size_t n = 0;
      const char* t = (const char*)getRaw(&n);
      out->assign(t, n);
      return true;
    }
    case VQB_KIND_BOOLEAN: out->assign(raw_bool(raw_) ? "true" : "false"); return true;
    case VQB_KIND_INTEGER: {
      // to_chars ignores the locale and writes no terminating NUL, so the end comes from r.ptr. 64
      // bytes are ample for an int64_t as well as for a double.
      auto r = std::to_chars(buffer, buffer + sizeof buffer, raw_int(raw_));
      out->assign(buffer, r.ptr);
      return true;
    }
    case VQB_KIND_REAL: {
      // Writes the shortest text that reads back as the same double, so 0.1 gives "0.1".
      auto r = std::to_chars(buffer, buffer + sizeof buffer, raw_double(raw_));
      out->assign(buffer, r.ptr);
      return true;
    }
    // The date text stops at whole seconds, so a date converted to a string and back loses its
    // milliseconds.
    case VQB_KIND_DATE: {
      VqbDate date;
      if (!date.assign(raw_double(raw_))) return false;
      out->assign(date.asString().str());
      return true;
    }
    default: return false;
  }
}

// Changes the kind in place. The new value is worked out in a local first, so a failed conversion
// leaves the old one intact.
bool VqbDatavar::convertTo(int kind) {
  if (kind == kind_) return true;
  if (isNull()) {
    // A null value has nothing to convert and just takes the new kind. The range test relies on
    // the kinds being numbered without gaps from VQB_KIND_BOOLEAN to VQB_KIND_DATE.
    if (kind < VQB_KIND_BOOLEAN || kind > VQB_KIND_DATE) return false;
    return setNull(kind), true;
  }
  switch (kind) {
    case VQB_KIND_BOOLEAN: {
      bool b;
      if (kind_ == VQB_KIND_DATE || !asBool(&b)) return false;
      return setBool(b), true;
    }
    case VQB_KIND_INTEGER: {
      int64_t i;
      if (kind_ == VQB_KIND_DATE || !asInt64(&i)) return false;
      return setInt64(i), true;
    }
    case VQB_KIND_REAL: {
      double d;
      if (kind_ == VQB_KIND_DATE || !asReal(&d)) return false;
      return setReal(d), true;
    }
    case VQB_KIND_STRING: {
      std::string t;
      if (!asString(&t)) return false;
      return assign(VQB_KIND_STRING, t.data(), t.size());
    }
    case VQB_KIND_DATE: {
      VqbDate date;
      // A date can be made from a string alone, and the string must have the fixed form that
      // VqbDate::assign reads.
      if (kind_ != VQB_KIND_STRING || !date.assign(text_)) return false;
      return setDate(date.days()), true;
    }
    default: return false;
  }
}

// Gives one order over values of mixed kinds: nulls first, texts among themselves by bytes, a text
// against a number by kind, and numbers by value.
int VqbDatavar::compare(const VqbDatavar& other) const {
  bool a_null = isNull(), b_null = other.isNull();
  if (a_null || b_null) return a_null && b_null ? 0 : (a_null ? -1 : 1);
  bool a_text = kind_ == VQB_KIND_STRING, b_text = other.kind_ == VQB_KIND_STRING;
  if (a_text && b_text) {
    size_t na = 0, nb = 0;
    const void* a = getRaw(&na);
    const void* b = other.getRaw(&nb);
    int c = memcmp(a, b, na < nb ? na : nb);
    if (c != 0) return c < 0 ? -1 : 1;
    // When one text is the beginning of the other, the shorter sorts first.
    return na < nb ? -1 : (na > nb ? 1 : 0);
  }
  // Just one side is a text, so the kinds differ and their numbers decide; the contents are not
  // looked at.
  if (a_text || b_text) return kind_ < other.kind_ ? -1 : 1;
  /* Two numbers: integers against integers exactly, the rest as doubles. */
  if (kind_ != VQB_KIND_REAL && kind_ != VQB_KIND_DATE && other.kind_ != VQB_KIND_REAL &&
      other.kind_ != VQB_KIND_DATE) {
    // As doubles, 9007199254740992 and 9007199254740993 would come out equal, so integers and
    // booleans are compared as int64_t. Neither call can fail for these kinds.
    int64_t a = 0, b = 0;
    asInt64(&a), other.asInt64(&b);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  double a = asDouble(), b = other.asDouble();
  return a < b ? -1 : (a > b ? 1 : 0);
}

/* ======================================================================
** Catalogue messages
*/

VqbString vqb_get_vmessage(const char* source, int line, const char* component, int number, va_list args) {
  char buffer[2048];
  int n = msgcat_get_loc_vmessage(source, (unsigned)line, "EN", component, number, buffer,
                                  sizeof buffer, args);
  VqbString text;
  // A negative result selects a fixed sentence, so the caller gets a readable text in either case.
  // It is built from number and component, as args may already be used up.
  if (n < 0)
    text.format("Message %d of component \"%s\" is not in the message catalogue.", number,
                component ? component : "");
  else
    text.assign(buffer);
  return text;
}

VqbString vqb_get_message(const char* source, int line, const char* component, int number, ...) {
  va_list args;
  va_start(args, number);
  VqbString text = vqb_get_vmessage(source, line, component, number, args);
  va_end(args);
  return text;
}

/* ======================================================================
** VqbDate
*/

namespace {

/* The civil date of a day count from 1970-01-01. */
void civil_from_days(int64_t z, int* y, int* m, int* d) {
  // Moves the origin to 0000-03-01. With years starting in March the leap day is the last day of a
  // year, so it does not disturb the month arithmetic.
  z += 719468;
  // The calendar repeats every 146097 days, which is 400 years. The adjustment makes the division
  // round down for negative counts, so that doe stays within 0 to 146096.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // Removes the leap days before dividing by 365. For 1970-01-01, z is 719468, era 4 and doe
  // 135080, which gives yoe 369, doy 306 and mp 10: day 1 of January. As January belongs to the
  // March year before, one is added: 369 + 1600 + 1 = 1970.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = (int)(doy - (153 * mp + 2) / 5 + 1);
  *m = (int)(mp < 10 ? mp + 3 : mp - 9);
  *y = (int)(yoe + era * 400 + (*m <= 2));
}

int days_in_month(int y, int m) {
  static const int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // m indexes the table, so callers must have checked that it lies within 1 to 12.
  return m == 2 && leap ? 29 : k_days[m - 1];
}

/* Day number of 1899-12-30, the origin of the base library's date values. */
constexpr int64_t k_date_origin = -25569;

}  // namespace

VqbDate::VqbDate() {
  struct timespec now;
  struct tm local;
  // One clock reading supplies both the local time and the milliseconds, so the two cannot belong
  // to different seconds.
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &local);
  year_ = local.tm_year + 1900;
  month_ = local.tm_mon + 1;
  day_ = local.tm_mday;
  hour_ = local.tm_hour;
  minute_ = local.tm_min;
  second_ = local.tm_sec;
  msec_ = (int)(now.tv_nsec / 1000000);
}

bool VqbDate::assign(double days) {
  /* Year 1 begins 693593 days before the origin, year 10000 2958466 after. */
  if (!std::isfinite(days) || days < -693593.0 || days >= 2958466.0) return false;
  // floor keeps the time of day positive before the origin too: -1.25 is day -2 plus 0.75, hence
  // 1899-12-28 18:00.
  double whole = floor(days);
  int64_t ms = llround((days - whole) * 86400000.0);
  int64_t day = (int64_t)whole;
  // Rounding can fill up the whole day: 0.999999999999 gives 86400000 ms, which becomes 00:00 of
  // the next day rather than hour 24.
  if (ms >= 86400000) ms -= 86400000, day++;
  int y, m, d;
  civil_from_days(day + k_date_origin, &y, &m, &d);
  // That carry can step from the last day of 9999 into year 10000, so the year is tested again.
  // The fields are written after this, and a refused value leaves the date unchanged.
  if (y < 1 || y > 9999) return false;
  year_ = y, month_ = m, day_ = d;
  hour_ = (int)(ms / 3600000);
  minute_ = (int)(ms / 60000 % 60);
  second_ = (int)(ms / 1000 % 60);
  msec_ = (int)(ms % 1000);
  return true;
}

bool VqbDate::assign(const char* stamp) {
  if (stamp == nullptr) return false;
  /* Fixed positions: "YYYY-MM-DD hh:mm:ss" and optionally ".mmm". */
  static const char k_shape[] = "dddd-dd-dd dd:dd:dd";
  size_t n = strlen(stamp);
  if (n != 19 && n != 23) return false;
  for (size_t i = 0; i < n; i++) {
    // A 'd' in the shape stands for a digit and other characters for themselves; past the
    // nineteenth come the point and three digits.
    char want = i < 19 ? k_shape[i] : (i == 19 ? '.' : 'd');
    if (want == 'd' ? !(stamp[i] >= '0' && stamp[i] <= '9') : stamp[i] != want) return false;
  }
  auto num = [stamp](size_t at, size_t len) {
    int v = 0;
    for (size_t i = 0; i < len; i++) v = v * 10 + (stamp[at + i] - '0');
    return v;
  };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), s = num(17, 2);
  int ms = n == 23 ? num(20, 3) : 0;
  // The month is tested before days_in_month uses it as an index. "2024-02-29" passes and
  // "2023-02-29" does not; second 60 is refused.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || s > 59)
    return false;
  year_ = y, month_ = mo, day_ = d, hour_ = h, minute_ = mi, second_ = s, msec_ = ms;
  return true;
}

double VqbDate::days() const {
  /* Days from 1970-01-01 of the civil date (the inverse of civil_from_days). */
  int y = year_ - (month_ <= 2);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Day of the March-based year, where (153 * m + 2) / 5 counts the days before month m: 0 for
  // March, 31 for April.
  int64_t doy = (153 * (month_ + (month_ > 2 ? -3 : 9)) + 2) / 5 + day_ - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 this is 4 * 146097 + 135080 - 719468 + 25569 = 25569; at noon days() returns
  // 25569.5.
  int64_t day = era * 146097 + doe - 719468 - k_date_origin;
  double ms = ((hour_ * 60.0 + minute_) * 60.0 + second_) * 1000.0 + msec_;
  return (double)day + ms / 86400000.0;
}

// Milliseconds are left out. The result has the 19 characters that assign(const char*) accepts.
VqbString VqbDate::asString() const {
  VqbString out;
  out.format("%04d-%02d-%02d %02d:%02d:%02d", year_, month_, day_, hour_, minute_, second_);
  return out;
}

/* ======================================================================
** UUIDs
*/

bool vqbGetUUID(VqbString* out) {
  if (out == nullptr) return false;
  unsigned char b[16];
  size_t got = 0;
  while (got < sizeof b) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
    // on until all 16 are there. Another failure makes out null, so no partly random identifier
    // gets out.
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out->setNull(), false;
    got += (size_t)n;
  }
  // The upper four bits become the version and the lower four stay random: 0xab turns into 0x4b.
  b[6] = (unsigned char)((b[6] & 0x0f) | 0x40); /* version 4 */
  b[8] = (unsigned char)((b[8] & 0x3f) | 0x80); /* the RFC 4122 variant */
  out->format("%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
              b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
              b[15]);
  return true;
}

/* ======================================================================
** URIs
*/

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Decodes the percent escapes of [b, e) into out; false for an escape that
** is not "%" and two hexadecimal digits. */
bool percent_decode(const char* b, const char* e, VqbString* out) {
  std::string text;
  text.reserve((size_t)(e - b));
  for (const char* p = b; p < e; p++) {
    if (*p != '%') {
      text.push_back(*p);
      continue;
    }
    // The length is tested first so that the two digits are read within the range; "%4" at the end
    // is refused.
    if (e - p < 3 || hex_value(p[1]) < 0 || hex_value(p[2]) < 0) return false;
    // "%41" gives 4 * 16 + 1 = 65, an 'A'. A '+' has no special meaning and is copied like other
    // characters.
    text.push_back((char)(hex_value(p[1]) * 16 + hex_value(p[2])));
    p += 2;
  }
  *out = text;
  return true;
}

}  // namespace

bool vqbPercentDecode(const char* text, size_t length, std::string* out) {
  VqbString decoded;
  if (!percent_decode(text, text + length, &decoded)) return false;
  *out = decoded.str();
  return true;
}

// Names compare without regard to case and the first match wins when a name is repeated. The
// result points into the URI and goes with it.
const VqbString* VqURI::parameter(const char* name) const {
  VqbString key(name);
  for (const auto& p : params_)
    if (p.first.equals(key, false)) return &p.second;
  return nullptr;
}

// Splits the text into scheme, path and query parameters. The caller owns the result; null means
// no valid scheme or a bad percent escape somewhere.
VqURI* getURIFromURIString(const char* text) {
  if (text == nullptr) return nullptr;
  const char* p = text;
  if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) return nullptr;
  while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
         *p == '+' || *p == '-' || *p == '.')
    p++;
  if (*p != ':') return nullptr;
  VqURI* uri = new VqURI();
  uri->text_ = text;
  uri->scheme_.assign(text, (size_t)(p - text));
  const char* path = p + 1;
  const char* query = strchr(path, '?');
  const char* end = path + strlen(path);
  bool ok = percent_decode(path, query ? query : end, &uri->path_);
  // The query is cut at '&' and '=' before decoding, so an escaped %26 or %3D stays part of a name
  // or value.
  for (const char* q = query ? query + 1 : end; ok && q < end;) {
    const char* amp = strchr(q, '&');
    const char* stop = amp ? amp : end;
    // Empty pieces are skipped: "a=1&&b=2" has two parameters.
    if (stop > q) {
      // The first '=' divides, so "a=b=c" has the value "b=c". Without one, value keeps its
      // default-constructed state.
      const char* eq = (const char*)memchr(q, '=', (size_t)(stop - q));
      VqbString name, value;
      ok = percent_decode(q, eq ? eq : stop, &name) && (eq == nullptr || percent_decode(eq + 1, stop, &value));
      if (ok) uri->params_.emplace_back(name, value);
    }
    q = amp ? amp + 1 : end;
  }
  if (!ok) {
    delete uri;
    return nullptr;
  }
  return uri;
}

/* ======================================================================
** VqbParse
*/

bool VqbParse::parse(const char* text) {
  // Results and error of an earlier parse go first, so one object can be used again. A null text
  // counts as having no attributes.
  attrs_.clear();
  error_.setNull();
  if (text == nullptr) return true;
  const char* p = text;
  for (;;) {
    while (is_blank(*p)) p++;
    if (*p == '\0') return true;
    const char* start = p;
    VqbString name(""), value("");
    /* A name runs up to "=", a blank or a quote. */
    while (*p && !is_blank(*p) && *p != '=' && *p != '"') p++;
    if (*p == '=') {
      if (p == start) {
        error_.format("Attribute %zu has no name before '='.", attrs_.size() + 1);
        break;
      }
      name.assign(start, (size_t)(p - start));
      p++;
      start = p;
    } else {
      // No '=' follows, so the word is a value without a name and is read again from its start.
      p = start;
    }
    if (*p == '"') {
      std::string v;
      for (p++; *p && *p != '"'; p++) {
        // A backslash escapes just a quote or another backslash; before other characters it is
        // kept, so "C:\dir" comes through unchanged.
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) p++;
        v.push_back(*p);
      }
      if (*p != '"') {
        error_.format("Attribute %zu has an unterminated quoted value.", attrs_.size() + 1);
        break;
      }
      p++;
      if (*p && !is_blank(*p)) {
        error_.format("Attribute %zu has text after its closing quote.", attrs_.size() + 1);
        break;
      }
      value = v;
    } else {
      while (*p && !is_blank(*p)) p++;
      value.assign(start, (size_t)(p - start));
    }
    attrs_.emplace_back(name, value);
  }
  // The errors above break out to here: the attributes already read are dropped, and the caller
  // gets either the whole list or none.
  attrs_.clear();
  return false;
}

/* ======================================================================
** The current subject
*/

namespace {
std::mutex g_subject_mutex;
VqbString g_subject; /* null: the process has no subject */
std::atomic<uint64_t> g_assert_count{0};
}  // namespace

VqbSubject* vqbSubjectAccess() {
  // The name is copied under the lock, so the returned object is unaffected by a later
  // vqbSubjectSetCurrent. The caller hands it back through vqbSubjectRelease.
  std::lock_guard<std::mutex> hold(g_subject_mutex);
  if (g_subject.isNull()) return nullptr;
  VqbSubject* s = new VqbSubject();
  s->name_ = g_subject;
  return s;
}

void vqbSubjectRelease(VqbSubject* subject) { delete subject; }

void vqbSubjectSetCurrent(const char* name) {
  std::lock_guard<std::mutex> hold(g_subject_mutex);
  // A null name makes g_subject null, after which vqbSubjectAccess returns null.
  g_subject.assign(name);
}

/* ======================================================================
** The assertion report
*/

void vqbAssertFailure(const char* text, const char* source, int line) {
  // Counted before the report is written; the counter is atomic, so failures on several threads
  // are all counted.
  g_assert_count.fetch_add(1);
  vq_log_write(vq_log_get_logger("VQ.Assert"), 5, source ? source : "", line, "Assertion failed: %s",
               text ? text : "");
}

uint64_t vqbAssertCount() { return g_assert_count.load(); }
