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

#include "cfgfile.h"
#include "cnumber.h"
#include "logcore.h"
#include "msgcat.h"
#include "syschar.h"

/* ======================================================================
** VqbString
*/

int vqbStringFoldCompare(const char* a, const char* b) { return np_uchar_icomp(a, b); }

namespace {
/* Unicode folding for every text compared in a program or library that
** holds this file. */
[[maybe_unused]] const bool k_fold_installed = (VqbString::foldCompare = vqbStringFoldCompare, true);
}  // namespace

size_t VqbString::charLength() const { return np_uchar_length(text_.c_str()); }

size_t VqbString::charOffset(size_t index) const {
  /* Steps as np_uchar_length counts: a lead byte and its continuation
  ** bytes are one character, a stray byte is one. */
  size_t at = 0, n = text_.size();
  for (size_t i = 0; i < index && at < n; i++) {
    unsigned char c = (unsigned char)text_[at];
    size_t len = c < 0x80 ? 1 : (c >= 0xc2 && c < 0xe0) ? 2 : (c >= 0xe0 && c < 0xf0) ? 3
                 : (c >= 0xf0 && c < 0xf5) ? 4 : 1;
    size_t k = 1;
    while (k < len && at + k < n && ((unsigned char)text_[at + k] & 0xc0) == 0x80) k++;
    at += k < len ? 1 : len;
  }
  return at;
}

double VqbString::asDouble() const { return np_atof_c(text_.c_str()); }

/* ======================================================================
** VqbDatavar and VqbReal
*/

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/* The shortest text that reads back to the same double, whatever the
** process locale. */
std::string real_text(double value) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

}  // namespace

VqbString VqbReal::asString() const { return VqbString(real_text(value_)); }

VqbDatavar VqbDatavar::owning(const char* text) {
  VqbDatavar v;
  v.assign(text);
  return v;
}

VqbDatavar::VqbDatavar(const VqbDatavar& other)
    : text_(nullptr), type_(other.type_), int_(other.int_), real_(other.real_) {
  if (other.text_ != nullptr) own(other.text_ == other.owned_.c_str() ? other.owned_ : std::string(other.text_));
}

VqbDatavar& VqbDatavar::operator=(const VqbDatavar& other) {
  if (this == &other) return *this;
  type_ = other.type_, int_ = other.int_, real_ = other.real_;
  if (other.text_ == nullptr) {
    owned_.clear();
    text_ = nullptr;
    borrowed_ = false;
  } else {
    own(other.borrowed_ ? std::string(other.text_) : other.owned_);
  }
  return *this;
}

void VqbDatavar::assign(const char* text) {
  type_ = VQB_TYPE_TEXT, int_ = 0, real_ = 0.0;
  if (text == nullptr) return setNull(VQB_TYPE_TEXT);
  own(text);
}

void VqbDatavar::setBool(bool value) {
  type_ = VQB_TYPE_BOOL, int_ = value, real_ = 0.0;
  own(value ? "true" : "false");
}

void VqbDatavar::setInt(int64_t value) {
  type_ = VQB_TYPE_INT, int_ = value, real_ = 0.0;
  own(std::to_string(value));
}

void VqbDatavar::setReal(double value) {
  type_ = VQB_TYPE_REAL, int_ = 0, real_ = value;
  own(real_text(value));
}

void VqbDatavar::setDate(double days) {
  type_ = VQB_TYPE_DATE, int_ = 0, real_ = days;
  own(VqbDate(days).asString().str());
}

void VqbDatavar::setNull(int type) {
  type_ = type, int_ = 0, real_ = 0.0;
  owned_.clear();
  text_ = nullptr;
  borrowed_ = false;
}

int64_t VqbDatavar::toInt64() const {
  if (text_ == nullptr) return 0;
  switch (type_) {
    case VQB_TYPE_BOOL:
    case VQB_TYPE_INT: return int_;
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE:
      if (!(real_ > -9.2e18 && real_ < 9.2e18)) return 0;
      return (int64_t)real_;
    default: {
      int64_t v = 0;
      double r = 0.0;
      if (asInt64(&v)) return v;
      if (asReal(&r) && r > -9.2e18 && r < 9.2e18) return (int64_t)r;
      return 0;
    }
  }
}

int VqbDatavar::toInt() const {
  int64_t v = toInt64();
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

double VqbDatavar::toReal() const {
  if (text_ == nullptr) return 0.0;
  switch (type_) {
    case VQB_TYPE_BOOL:
    case VQB_TYPE_INT: return (double)int_;
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE: return real_;
    default: {
      double r = 0.0;
      return asReal(&r) ? r : 0.0;
    }
  }
}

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

/* ======================================================================
** VqbDate
*/

namespace {

int days_in_month(int y, int m) {
  static const int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : k_days[m - 1];
}

/* Day number of 1899-12-30, the origin of the base library's date values. */
constexpr int64_t k_date_origin = -25569;

}  // namespace

/* Milliseconds of a day, and the day of 1970-01-01 in the real form. */
constexpr int64_t k_day_ms = 86400000;
constexpr double k_unix_day = 25569.0;

VqbDate::VqbDate() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  setInstant((int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void VqbDate::setInstant(int64_t ms) {
  instant_ = ms;
  int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  time_t t = (time_t)secs;
  struct tm local;
  localtime_r(&t, &local);
  year_ = local.tm_year + 1900;
  month_ = local.tm_mon + 1;
  day_ = local.tm_mday;
  hour_ = local.tm_hour;
  minute_ = local.tm_min;
  second_ = local.tm_sec;
  msec_ = (int)(ms - secs * 1000);
}

bool VqbDate::assign(double days) {
  /* Year 1 begins 693593 days before the origin, year 10000 2958466 after. */
  if (!std::isfinite(days) || days < -693593.0 || days >= 2958466.0) return false;
  double whole = floor(days);
  int64_t ms = llround((days - whole) * (double)k_day_ms);
  int64_t instant = ((int64_t)whole + k_date_origin) * k_day_ms + ms;
  int64_t secs = instant >= 0 ? instant / 1000 : -((-instant + 999) / 1000);
  time_t t = (time_t)secs;
  struct tm local;
  if (localtime_r(&t, &local) == nullptr || local.tm_year + 1900 < 1 || local.tm_year + 1900 > 9999)
    return false;
  setInstant(instant);
  return true;
}

bool VqbDate::assign(const char* stamp) {
  if (stamp == nullptr) return false;
  /* Fixed positions: "YYYY-MM-DD hh:mm:ss" and optionally ".mmm". */
  static const char k_shape[] = "dddd-dd-dd dd:dd:dd";
  size_t n = strlen(stamp);
  if (n != 19 && n != 23) return false;
  for (size_t i = 0; i < n; i++) {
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
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || s > 59)
    return false;
  struct tm local = {};
  local.tm_year = y - 1900, local.tm_mon = mo - 1, local.tm_mday = d;
  local.tm_hour = h, local.tm_min = mi, local.tm_sec = s, local.tm_isdst = -1;
  time_t t = mktime(&local);
  setInstant((int64_t)t * 1000 + ms);
  return true;
}

double VqbDate::asDouble() const { return (double)instant_ / (double)k_day_ms + k_unix_day; }

VqbString VqbDate::asString(bool utc) const {
  VqbString out;
  if (!utc) {
    out.format("%04d-%02d-%02d %02d:%02d:%02d", year_, month_, day_, hour_, minute_, second_);
    return out;
  }
  int64_t secs = instant_ >= 0 ? instant_ / 1000 : -((-instant_ + 999) / 1000);
  time_t t = (time_t)secs;
  struct tm u;
  gmtime_r(&t, &u);
  out.format("%04d-%02d-%02d %02d:%02d:%02d", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour,
             u.tm_min, u.tm_sec);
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
    ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out->setNull(), false;
    got += (size_t)n;
  }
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
    if (e - p < 3 || hex_value(p[1]) < 0 || hex_value(p[2]) < 0) return false;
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

const VqbString* VqURI::parameter(const char* name) const {
  VqbString key(name);
  for (const auto& p : params_)
    if (p.first.equals(key, false)) return &p.second;
  return nullptr;
}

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
  for (const char* q = query ? query + 1 : end; ok && q < end;) {
    const char* amp = strchr(q, '&');
    const char* stop = amp ? amp : end;
    if (stop > q) {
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
      p = start;
    }
    if (*p == '"') {
      std::string v;
      for (p++; *p && *p != '"'; p++) {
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
  std::lock_guard<std::mutex> hold(g_subject_mutex);
  if (g_subject.isNull()) return nullptr;
  VqbSubject* s = new VqbSubject();
  s->name_ = g_subject;
  return s;
}

void vqbSubjectRelease(VqbSubject* subject) { delete subject; }

void vqbSubjectSetCurrent(const char* name) {
  std::lock_guard<std::mutex> hold(g_subject_mutex);
  g_subject.assign(name);
}

/* ======================================================================
** The assertion report
*/

void vqbAssertFailure(const char* text, const char* source, int line) {
  g_assert_count.fetch_add(1);
  vq_log_write(vq_log_get_logger("VQ.Assert"), 5, source ? source : "", line, "Assertion failed: %s",
               text ? text : "");
}

uint64_t vqbAssertCount() { return g_assert_count.load(); }

/* ======================================================================
** Options and messages
*/

vqb_cfg* vqbGetConfigOptions(const char* name) {
  (void)name; /* one table for every name */
  static std::once_flag once;
  std::call_once(once, [] {
    char err[1024];
    if (vqb_cfg_read_environment(vqbGetConfigOptions(), err, sizeof err) != 0)
      vq_log_write(vq_log_get_logger("VQ.Base"), 4, __FILE__, __LINE__,
                   "The configuration file named by VQ_CONFIG_FILE was not read: %s", err);
  });
  return vqbGetConfigOptions();
}

bool vqbIsMessageFragment(const char* component, int number) {
  if (component == nullptr) return false;
  if (strcmp(component, VQB_FRAGMENT_COMPONENT) == 0) return true;
  /* The executor's fragments, which its messages embed. */
  return strcmp(component, "Monitor Exec") == 0 && (number == 471 || number == 493 || number == 494);
}

VqbString vqb_format_message(const char* component, int number, const char* source, int line,
                             const char* fallback, ...) {
  if (component == nullptr) component = "";
  std::string text;
  /* msgcat cuts a text that does not fit at a whole UTF-8 character, at
  ** most 3 bytes short of the end: a text that close may have been cut. */
  for (size_t size = 1024;; size *= 4) {
    text.assign(size, '\0');
    va_list args;
    va_start(args, fallback);
    int n = msgcat_get_loc_vmessage(source, (unsigned)(line < 0 ? 0 : line), "EN", component, number,
                                    &text[0], size, args);
    va_end(args);
    if (n < 0) {
      VqbString out;
      out.format("%s %d", component, number);
      if (fallback != nullptr && *fallback) out.append(": ").append(fallback);
      return out;
    }
    if ((size_t)n + 4 < size || size >= (1u << 20)) {
      text.resize((size_t)n);
      break;
    }
  }
  if (vqbIsMessageFragment(component, number)) return VqbString(text);
  VqbString out;
  out.format("%s %d: %s", component, number, text.c_str());
  return out;
}
