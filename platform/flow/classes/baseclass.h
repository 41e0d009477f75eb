/*
** Stand-in for the outside base class library: the values, texts, dates and
** ordered maps that cross the interfaces of the class-based libraries, and
** the few services that go with them (UUIDs, URIs, the attribute parser of
** the plain-function entries, the current subject and the assertion
** report).
**
** "Without regard to case" is Unicode simple case folding of UTF-8 texts
** (np_uchar_icomp of syschar.h) everywhere in this library; "exactly" is
** byte equality. Tested by baseclass_test.cc.
*/
#ifndef PLATFORM_BASECLASS_H
#define PLATFORM_BASECLASS_H

#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <charconv>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

/* The order of two texts without regard to case: Unicode simple case
** folding (np_uchar_icomp), and the same over ASCII letters only. */
int vqbStringFoldCompare(const char* a, const char* b);
inline int vqbAsciiFoldCompare(const char* a, const char* b) {
  for (;; a++, b++) {
    int ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}
/* Hashes under the same two foldings: texts that compare equal hash equal. */
uint64_t vqbStringFoldHash(const char* text);
inline uint64_t vqbAsciiFoldHash(const char* text) {
  uint64_t h = 1469598103934665603ull;
  for (; *text != '\0'; text++) {
    int c = (unsigned char)*text;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    h = (h ^ (uint64_t)c) * 1099511628211ull;
  }
  return h;
}

/* A UTF-8 text that may be null. The null text and the empty text are two
** different values: null is the absence of a value (a null property value,
** an unset macro), empty is a value without characters.
**
** Every member is defined here, inline: a host that builds against a
** library's public header and makes, copies, compares and reads texts needs
** no symbol of this library. The comparison without regard to case
** goes through foldCompare: Unicode simple case folding wherever
** baseclass.cc is linked (it installs vqbStringFoldCompare when it is
** loaded), and ASCII folding in a host without it. */
class VqbString {
 public:
  static inline int (*foldCompare)(const char* a, const char* b) = vqbAsciiFoldCompare;
  /* The hash that goes with foldCompare, installed with it. */
  static inline uint64_t (*foldHash)(const char* text) = vqbAsciiFoldHash;

  VqbString() : null_(true) {}
  /* A null pointer gives the null text. */
  VqbString(const char* text) { assign(text); }
  VqbString(const char* text, size_t length) { assign(text, length); }
  VqbString(const std::string& text) : text_(text), null_(false) {}

  bool isNull() const { return null_; }
  /* True for the empty text and for the null text. */
  bool isEmpty() const { return text_.empty(); }
  void setNull() { text_.clear(), null_ = true; }
  /* The characters; "" for the null text, never a null pointer. */
  const char* c_str() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  /* The length in bytes. */
  size_t length() const { return text_.size(); }
  /* The length in characters of the UTF-8 text (an invalid byte counts as
  ** one character), and the byte offset of character index (the length in
  ** bytes for an index at or past the end). */
  size_t charLength() const {
    size_t n = 0;
    for (size_t at = 0; at < text_.size(); n++) at += charSize(at);
    return n;
  }
  size_t charOffset(size_t index) const {
    size_t at = 0;
    for (size_t i = 0; i < index && at < text_.size(); i++) at += charSize(at);
    return at;
  }

  /* (Assigned through a temporary: GCC 12 warns falsely of overlapping
  ** copies when std::string::assign of a literal is inlined.) */
  VqbString& assign(const char* text) {
    if (text == nullptr) return setNull(), *this;
    text_ = std::string(text);
    null_ = false;
    return *this;
  }
  VqbString& assign(const char* text, size_t length) {
    if (text == nullptr) return setNull(), *this;
    text_ = std::string(text, length);
    null_ = false;
    return *this;
  }
  VqbString& operator=(const char* text) { return assign(text); }
  VqbString& operator=(const std::string& text) { return text_ = text, null_ = false, *this; }
  /* The decimal text of a number. */
  VqbString& assignInt(int64_t value) {
    text_ = std::to_string(value);
    null_ = false;
    return *this;
  }
  /* printf-style assignment; a format fault gives the empty text. */
  VqbString& format(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    vformat(format, args);
    va_end(args);
    return *this;
  }
  VqbString& vformat(const char* format, va_list args) {
    null_ = false;
    text_.clear();
    if (format == nullptr) return *this;
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    if (n > 0) {
      text_.resize((size_t)n + 1);
      vsnprintf(&text_[0], (size_t)n + 1, format, again);
      text_.resize((size_t)n);
    }
    va_end(again);
    return *this;
  }
  /* Appends (the null text becomes the text appended). */
  VqbString& append(const char* text) {
    if (text == nullptr) return *this;
    text_.append(text);
    null_ = false;
    return *this;
  }
  VqbString& append(const VqbString& text) {
    if (text.isNull()) return *this;
    text_.append(text.text_);
    null_ = false;
    return *this;
  }

  /* 0 when the two texts are equal; negative or positive for the order.
  ** exact compares bytes; otherwise without regard to case. A null text is
  ** equal only to a null text and orders before every other text. */
  int compare(const VqbString& other, bool exact = true) const {
    if (null_ || other.null_) return null_ && other.null_ ? 0 : (null_ ? -1 : 1);
    if (!exact) return foldCompare(text_.c_str(), other.text_.c_str());
    /* Byte order over the whole length: texts may hold NUL bytes. */
    int c = text_.compare(other.text_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  bool equals(const VqbString& other, bool exact = true) const { return compare(other, exact) == 0; }
  bool operator==(const VqbString& other) const { return compare(other, true) == 0; }
  bool operator!=(const VqbString& other) const { return compare(other, true) != 0; }

  /* Removes blanks (space, tab, carriage return, line feed) at both ends;
  ** the null text stays null. */
  VqbString& trim() {
    size_t b = 0, e = text_.size();
    while (b < e && isBlank(text_[b])) b++;
    while (e > b && isBlank(text_[e - 1])) e--;
    text_ = text_.substr(b, e - b);
    return *this;
  }
  /* The job document's decimal reading: leading blanks, an optional sign,
  ** then digits; anything else ends the number; no digits gives 0. Values
  ** beyond the range of int are held at its limit. */
  int asInt() const {
    const char* p = text_.c_str();
    while (isBlank(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
      v = v * 10 + (*p - '0');
      if (v > (int64_t)INT_MAX + 1) v = (int64_t)INT_MAX + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
  }
  /* The number of the text read in the "C" locale as strtod reads it
  ** (as np_atof_c does): 0.0 for a text that does not begin with a number. */
  double asDouble() const;

 private:
  /* The bytes of the character at byte offset at, stepped as
  ** np_uchar_length steps: a valid sequence whole; an invalid one as one
  ** character that ends before the first byte that does not continue it. */
  size_t charSize(size_t at) const {
    unsigned char b0 = (unsigned char)text_[at];
    if (b0 < 0x80) return 1;
    size_t need;
    unsigned lo = 0x80, hi = 0xBF; /* range of the first continuation byte */
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      if (b0 == 0xE0) lo = 0xA0;      /* no overlong forms */
      else if (b0 == 0xED) hi = 0x9F; /* no surrogates */
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      if (b0 == 0xF0) lo = 0x90;      /* no overlong forms */
      else if (b0 == 0xF4) hi = 0x8F; /* nothing above U+10FFFF */
    } else {
      return 1;
    }
    for (size_t i = 1; i <= need; i++) {
      unsigned b = at + i < text_.size() ? (unsigned char)text_[at + i] : 0;
      if (b < lo || b > hi) return i;
      lo = 0x80, hi = 0xBF;
    }
    return need + 1;
  }
  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string text_;
  bool null_;
};

/* Type codes of VqbDatavar. */
#define VQB_TYPE_NONE 0 /* no type: only a null value carries it */
#define VQB_TYPE_BOOL 1 /* a boolean */
#define VQB_TYPE_INT 2  /* a 64-bit integer */
#define VQB_TYPE_REAL 3 /* a double */
#define VQB_TYPE_TEXT 4 /* a text */
#define VQB_TYPE_DATE 5 /* a date, held as its real form (VqbDate::asDouble) */

/* A typed value that may be null: one of the type codes above and, unless
** null, its value. Each value also has a text form: integers in decimal,
** reals as the shortest text that reads back to the same double ("0.75",
** "1"), booleans "true" and "false", dates as VqbDate::asString gives them
** in local time; a null value has the null text.
**
** A value made from a text is of type text. Its text is either borrowed
** (the constructor from a pointer: the caller keeps the text alive, as the
** REST result cells do) or owned (owning(), assign() and every copy). The
** readings asBool, asInt64 and asReal are the one place where a text becomes
** a boolean, an integer or a real; they give false when the value does not
** denote one (the output is then left alone).
**
** A number's text form is made when it is first asked for (text(), the
** readings, a conversion to text), not when the value is set: values that
** only pass through (a sort, a join, a union) never format. The first
** caller makes it, under an atomic state, so a value that several threads
** read stays safe to read. A text value owns its bytes in a buffer that a
** later assignment reuses. */
class VqbDatavar {
 public:
  /* A null value of no type. */
  VqbDatavar() : type_(VQB_TYPE_NONE) {}
  /* A text value over a borrowed text (null gives a null text value). */
  explicit VqbDatavar(const char* text) : null_(text == nullptr), borrowed_(true), type_(VQB_TYPE_TEXT), text_(text) {}
  /* A text value with a copy of text (null stays null). */
  static VqbDatavar owning(const char* text);
  VqbDatavar(const VqbDatavar& other);
  VqbDatavar& operator=(const VqbDatavar& other);

  /* Makes the value an owned text value with a copy of text (null makes it
  ** a null text value). */
  void assign(const char* text);
  void setBool(bool value);
  void setInt(int64_t value);
  /* The same with the value's text form already at hand (length bytes at
  ** text, exactly what text() would give: no sign but a minus, no leading
  ** zero), which the value then keeps instead of making it. */
  void setInt(int64_t value, const char* text, size_t length);
  void setReal(double value);
  /* A date from its real form. */
  void setDate(double days);
  /* Makes the value null, keeping type as its type. */
  void setNull(int type = VQB_TYPE_NONE);

  bool isNull() const { return null_; }
  int type() const { return type_; }
  /* The text form, or null. */
  const char* text() const {
    if (null_) return nullptr;
    if (form_.load(std::memory_order_acquire) != kFormed) formText();
    return text_;
  }
  VqbString asString() const { return VqbString(text()); }
  /* The value as a 64-bit integer, a double and an int: a number keeps its
  ** value (a real truncated towards 0, held at the int range by asInt), a
  ** boolean is 1 or 0, a date its real form, a text is read as asInt64 or
  ** asReal read it; 0 for a null value and for a text that is no number. */
  int64_t toInt64() const;
  int toInt() const;
  double toReal() const;

  /* "true", "yes" and "1" (any case) are true; "false", "no", "0" and the
  ** empty text are false. */
  bool asBool(bool* out) const;
  /* A whole decimal text with an optional sign, within 64 bits. */
  bool asInt64(int64_t* out) const;
  /* A decimal number (digits, an optional full stop and exponent) read in
  ** the "C" locale; no infinities, no NaN, no hexadecimal. */
  bool asReal(double* out) const;

  /* The value's payload as bytes: a boolean 1 byte (0 or 1), an integer 8
  ** (an int64_t), a real VqbReal::kRawSize (its raw form), a date 8 (its
  ** real form, a double), a text its bytes without a terminator; the length
  ** in *length. Null (length 0) for a null value. The bytes stay valid
  ** until the value changes. */
  const void* getRaw(size_t* length) const;
  /* Makes the value one of type from a payload as getRaw gives it. false,
  ** the value untouched, for another type or length. */
  bool assign(int type, const void* payload, size_t length);
  /* Turns the value into one of type: a text through the readings above
  ** (a date through VqbDate's stamp); a boolean, integer or real by its
  ** number (a real to an integer only when it has no fraction, any number
  ** to a boolean as "not 0"); any value to a text through its text form; a
  ** date to a text only. A null value becomes null of type. false, the
  ** value untouched, when it does not denote a value of type. */
  bool convertTo(int type);
  /* The order of two values: negative, 0 or positive. Nulls come first and
  ** are equal to one another; booleans, integers, reals and dates compare
  ** by their numbers across those types; texts by their bytes (unsigned),
  ** a shorter text before a longer one it begins; a text and a number by
  ** their type codes. */
  int compare(const VqbDatavar& other) const;

 private:
  static constexpr uint8_t kUnformed = 0, kForming = 1, kFormed = 2;
  /* A text value of n bytes at p, owned. */
  void own(const char* p, size_t n) {
    owned_.assign(p, n);
    text_ = owned_.c_str();
    borrowed_ = false;
    null_ = false;
    form_.store(kFormed, std::memory_order_relaxed);
  }
  /* A number of type, its text form to be made. */
  void number(int type, int64_t i, double r) {
    type_ = type, int_ = i, real_ = r;
    null_ = false;
    borrowed_ = false;
    form_.store(kUnformed, std::memory_order_relaxed);
  }
  /* Makes a number's text form (once, whoever asks first). */
  void formText() const;
  /* The bytes of a text value. */
  size_t textLength() const { return borrowed_ ? strlen(text_) : owned_.size(); }

  bool null_ = true;
  bool borrowed_ = false;       /* text_ is the caller's */
  mutable std::atomic<uint8_t> form_{kFormed};
  int type_;
  int64_t int_ = 0;             /* the value of a boolean or an integer */
  double real_ = 0.0;           /* the value of a real or a date */
  mutable const char* text_ = nullptr; /* the text form: owned_ or a borrowed text */
  mutable std::string owned_;   /* the owned text form */
  uint64_t raw_[3] = {0, 0, 0}; /* getRaw's bytes of a boolean or a real */
};

/* A real number with the text form of VqbDatavar. Its raw form, the bytes
** that carry it in a packed record, is three 64-bit words: the IEEE 754
** bits of the double, then two words of zero that are not read back. */
class VqbReal {
 public:
  static constexpr size_t kRawSize = 24;
  VqbReal(double value = 0.0) : value_(value) {}
  double value() const { return value_; }
  /* The shortest text that reads back to the same double. */
  VqbString asString() const;
  /* From kRawSize bytes of a raw form. */
  static VqbReal fromRaw(const void* raw) {
    double v;
    memcpy(&v, raw, sizeof v);
    return VqbReal(v);
  }
  /* Writes the raw form into kRawSize bytes at raw. */
  void getRaw(void* raw) const {
    uint64_t words[3] = {0, 0, 0};
    memcpy(&words[0], &value_, sizeof value_);
    memcpy(raw, words, sizeof words);
  }
  bool operator<(const VqbReal& other) const { return value_ < other.value_; }
  bool operator>(const VqbReal& other) const { return value_ > other.value_; }
  bool operator==(const VqbReal& other) const { return value_ == other.value_; }

 private:
  double value_;
};

/* Key equality of multi_container: operator== in general, without regard
** to case for VqbString keys. */
template <class K>
struct vqb_key_equal {
  bool operator()(const K& a, const K& b) const { return a == b; }
};
template <>
struct vqb_key_equal<VqbString> {
  bool operator()(const VqbString& a, const VqbString& b) const { return a.compare(b, false) == 0; }
};

/* An insertion-ordered map. Entering a key that is present replaces its
** value in place, so the entry keeps its position. Look-ups walk the
** entries in order; a map of text keys that has grown past a few dozen
** entries also keeps a hash index of them (built by the changes only, so
** that readers sharing a map change nothing). */
template <class K, class V>
class multi_container {
 public:
  /* Enters key with value; answers the entry's position. */
  size_t insert(const K& key, const V& value) {
    long at = indexOf(key);
    if (at >= 0) {
      items_[(size_t)at].second = value;
      return (size_t)at;
    }
    items_.emplace_back(key, value);
    size_t pos = items_.size() - 1;
    if (!slots_.empty()) {
      if (items_.size() * 2 > slots_.size() || hashedBy_ != currentHash()) {
        reindex();
      } else {
        place(pos);
      }
    } else if (items_.size() >= kIndexFrom) {
      reindex();
    }
    return pos;
  }
  /* The position of key, or -1. */
  long indexOf(const K& key) const {
    vqb_key_equal<K> eq;
    if (!slots_.empty() && hashedBy_ == currentHash()) {
      size_t mask = slots_.size() - 1;
      for (size_t s = (size_t)hashOf(key) & mask;; s = (s + 1) & mask) {
        size_t at = slots_[s];
        if (at == kEmpty) return -1;
        if (eq(items_[at].first, key)) return (long)at;
      }
    }
    if constexpr (kIndexed) {
      /* a text key is nearly always asked as it was entered: the same
      ** bytes first, which fold no case (keys are unique without regard to
      ** case, so that entry is the only one equal to it) */
      if (!key.isNull())
        for (size_t i = 0; i < items_.size(); i++)
          if (!items_[i].first.isNull() && items_[i].first.str() == key.str()) return (long)i;
    }
    for (size_t i = 0; i < items_.size(); i++)
      if (eq(items_[i].first, key)) return (long)i;
    return -1;
  }
  /* The value of key, or null. */
  V* find(const K& key) {
    long at = indexOf(key);
    return at < 0 ? nullptr : &items_[(size_t)at].second;
  }
  const V* find(const K& key) const {
    long at = indexOf(key);
    return at < 0 ? nullptr : &items_[(size_t)at].second;
  }
  /* Removes key; false when it was not there. */
  bool erase(const K& key) {
    long at = indexOf(key);
    if (at < 0) return false;
    return eraseAt((size_t)at);
  }
  /* Removes the entry at a position; false when there is none. */
  bool eraseAt(size_t index) {
    if (index >= items_.size()) return false;
    items_.erase(items_.begin() + (long)index);
    /* The later entries moved up: the index is made again. */
    if (!slots_.empty()) reindex();
    return true;
  }
  size_t count() const { return items_.size(); }
  /* Entry access by position (index below count()). */
  const K& keyAt(size_t index) const { return items_.at(index).first; }
  V& valueAt(size_t index) { return items_.at(index).second; }
  const V& valueAt(size_t index) const { return items_.at(index).second; }
  void clear() {
    items_.clear();
    slots_.clear();
  }

 private:
  static constexpr size_t kIndexFrom = 32;
  static constexpr size_t kEmpty = (size_t)-1;
  static constexpr bool kIndexed = std::is_same_v<K, VqbString>;
  using Hash = uint64_t (*)(const char*);

  static Hash currentHash() {
    if constexpr (kIndexed) return VqbString::foldHash;
    return nullptr;
  }
  static uint64_t hashOf(const K& key) {
    if constexpr (kIndexed) {
      if (key.isNull()) return 0x9e3779b97f4a7c15ull;
      uint64_t h = VqbString::foldHash(key.c_str());
      return h ^ (h >> 29);
    }
    return 0;
  }
  void place(size_t pos) {
    size_t mask = slots_.size() - 1;
    size_t s = (size_t)hashOf(items_[pos].first) & mask;
    while (slots_[s] != kEmpty) s = (s + 1) & mask;
    slots_[s] = pos;
  }
  /* Makes the index over every entry, at most half full; none for keys that
  ** are not texts or a map that has shrunk below the threshold. */
  void reindex() {
    slots_.clear();
    if (!kIndexed || items_.size() < kIndexFrom) return;
    size_t size = 64;
    while (size < items_.size() * 4) size *= 2;
    slots_.assign(size, kEmpty);
    hashedBy_ = currentHash();
    for (size_t i = 0; i < items_.size(); i++) place(i);
  }

  std::vector<std::pair<K, V>> items_;
  std::vector<size_t> slots_; /* positions by key hash, kEmpty when free */
  Hash hashedBy_ = nullptr;   /* the folding hash the index was made with */
};

/* A date and time to the millisecond. Its real form counts days and
** fractions of a day since 1899-12-30 00:00 UTC, an instant; its calendar
** fields and its text are that instant in local time. */
class VqbDate {
 public:
  /* The current date and time. */
  VqbDate();
  /* The date of a real form (the current date when it is out of range). */
  explicit VqbDate(double days) : VqbDate() { assign(days); }
  static VqbDate now() { return VqbDate(); }
  /* Takes the instant of a real form. false, leaving the date alone, for a
  ** value that is not finite or lies outside the years 1 to 9999. */
  bool assign(double days);
  /* The time stamp text of np_tix_write ("YYYY-MM-DD hh:mm:ss.mmm"; the
  ** milliseconds may be left out), read as local time. false, leaving the
  ** date alone, for another text or an impossible date. */
  bool assign(const char* stamp);
  /* The real form. */
  double asDouble() const;
  /* "YYYY-MM-DD HH:MM:SS" in local time, or in UTC when utc is set. */
  VqbString asString(bool utc = false) const;
  /* The local calendar fields. */
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int millisecond() const { return msec_; }

 private:
  /* Sets the fields from milliseconds since 1970-01-01 00:00 UTC. */
  void setInstant(int64_t ms);
  int64_t instant_; /* milliseconds since 1970-01-01 00:00 UTC */
  int year_, month_, day_, hour_, minute_, second_, msec_;
};

/* ======================================================================
** VqbString's reading of a number, VqbDatavar and VqbReal (defined here so
** that a host needs no symbol)
*/

namespace vqb_detail {

/* The shortest text that reads back to the same double, whatever the
** process locale. */
inline std::string real_text(double value) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

/* The "C" locale, made once: numbers read with a full stop whatever the
** process locale. It is cnumber.h's np_c_locale, repeated inline so that a
** host of a class library needs no symbol for it. */
inline locale_t c_locale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return c;
}

}  // namespace vqb_detail

inline double VqbString::asDouble() const {
  locale_t c = vqb_detail::c_locale();
  return c == (locale_t)0 ? 0.0 : strtod_l(text_.c_str(), nullptr, c);
}

inline VqbString VqbReal::asString() const { return VqbString(vqb_detail::real_text(value_)); }

inline VqbDatavar VqbDatavar::owning(const char* text) {
  VqbDatavar v;
  v.assign(text);
  return v;
}

inline VqbDatavar::VqbDatavar(const VqbDatavar& other) : type_(VQB_TYPE_NONE) { *this = other; }

inline VqbDatavar& VqbDatavar::operator=(const VqbDatavar& other) {
  if (this == &other) return *this;
  type_ = other.type_, int_ = other.int_, real_ = other.real_;
  raw_[0] = other.raw_[0], raw_[1] = other.raw_[1], raw_[2] = other.raw_[2];
  if (other.null_) {
    owned_.clear();
    text_ = nullptr;
    borrowed_ = false;
    null_ = true;
    form_.store(kFormed, std::memory_order_relaxed);
  } else if (other.type_ == VQB_TYPE_TEXT || other.type_ < VQB_TYPE_BOOL || other.type_ > VQB_TYPE_DATE) {
    own(other.text_, other.textLength());
  } else if (other.form_.load(std::memory_order_acquire) == kFormed) {
    /* A number whose text is made: the copy takes it along. */
    own(other.text_, other.owned_.size());
    type_ = other.type_;
  } else {
    number(other.type_, other.int_, other.real_);
  }
  return *this;
}

inline void VqbDatavar::assign(const char* text) {
  type_ = VQB_TYPE_TEXT, int_ = 0, real_ = 0.0;
  if (text == nullptr) return setNull(VQB_TYPE_TEXT);
  own(text, strlen(text));
}

inline void VqbDatavar::setBool(bool value) {
  number(VQB_TYPE_BOOL, value, 0.0);
  raw_[0] = value ? 1 : 0;
}

inline void VqbDatavar::setInt(int64_t value) { number(VQB_TYPE_INT, value, 0.0); }

inline void VqbDatavar::setInt(int64_t value, const char* text, size_t length) {
  own(text, length);
  type_ = VQB_TYPE_INT, int_ = value, real_ = 0.0;
}

inline void VqbDatavar::setReal(double value) {
  number(VQB_TYPE_REAL, 0, value);
  VqbReal(value).getRaw(raw_);
}

inline void VqbDatavar::setDate(double days) { number(VQB_TYPE_DATE, 0, days); }

inline void VqbDatavar::setNull(int type) {
  type_ = type, int_ = 0, real_ = 0.0;
  owned_.clear();
  text_ = nullptr;
  borrowed_ = false;
  null_ = true;
  form_.store(kFormed, std::memory_order_relaxed);
}

inline int64_t VqbDatavar::toInt64() const {
  if (null_) return 0;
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

inline int VqbDatavar::toInt() const {
  int64_t v = toInt64();
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

inline double VqbDatavar::toReal() const {
  if (null_) return 0.0;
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

inline bool VqbDatavar::asBool(bool* out) const {
  const char* text = this->text();
  if (text == nullptr) return false;
  static const char* const k_true[] = {"true", "yes", "1"};
  static const char* const k_false[] = {"false", "no", "0", ""};
  for (const char* t : k_true)
    if (strcasecmp(text, t) == 0) return *out = true, true;
  for (const char* f : k_false)
    if (strcasecmp(text, f) == 0) return *out = false, true;
  return false;
}

inline bool VqbDatavar::asInt64(int64_t* out) const {
  const char* text = this->text();
  if (text == nullptr) return false;
  const char* p = text;
  if (*p == '+' || *p == '-') p++;
  if (*p == '\0') return false;
  for (const char* d = p; *d; d++)
    if (*d < '0' || *d > '9') return false;
  errno = 0;
  char* end = nullptr;
  long long v = strtoll(text, &end, 10);
  if (errno == ERANGE || end == nullptr || *end != '\0') return false;
  *out = static_cast<int64_t>(v);
  return true;
}

inline bool VqbDatavar::asReal(double* out) const {
  const char* text = this->text();
  if (text == nullptr || *text == '\0') return false;
  bool digit = false;
  for (const char* d = text; *d; d++) {
    if (*d >= '0' && *d <= '9') digit = true;
    else if (!strchr("+-.eE", *d)) return false;
  }
  locale_t c = vqb_detail::c_locale();
  if (!digit || c == (locale_t)0) return false;
  errno = 0;
  char* end = nullptr;
  double v = strtod_l(text, &end, c);
  if (end == nullptr || *end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}

/* ======================================================================
** VqbDate
*/

namespace vqb_detail {

inline int days_in_month(int y, int m) {
  static const int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : k_days[m - 1];
}

/* Day number of 1899-12-30, the origin of the base library's date values. */
inline constexpr int64_t k_date_origin = -25569;
/* Milliseconds of a day, and the day of 1970-01-01 in the real form. */
inline constexpr int64_t k_day_ms = 86400000;
inline constexpr double k_unix_day = 25569.0;

}  // namespace vqb_detail

inline VqbDate::VqbDate() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  setInstant((int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

inline void VqbDate::setInstant(int64_t ms) {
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

inline bool VqbDate::assign(double days) {
  /* Year 1 begins 693593 days before the origin, year 10000 2958466 after. */
  if (!std::isfinite(days) || days < -693593.0 || days >= 2958466.0) return false;
  double whole = floor(days);
  int64_t ms = llround((days - whole) * (double)vqb_detail::k_day_ms);
  int64_t instant = ((int64_t)whole + vqb_detail::k_date_origin) * vqb_detail::k_day_ms + ms;
  int64_t secs = instant >= 0 ? instant / 1000 : -((-instant + 999) / 1000);
  time_t t = (time_t)secs;
  struct tm local;
  if (localtime_r(&t, &local) == nullptr || local.tm_year + 1900 < 1 || local.tm_year + 1900 > 9999)
    return false;
  setInstant(instant);
  return true;
}

inline bool VqbDate::assign(const char* stamp) {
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
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > vqb_detail::days_in_month(y, mo) || h > 23 || mi > 59 || s > 59)
    return false;
  struct tm local = {};
  local.tm_year = y - 1900, local.tm_mon = mo - 1, local.tm_mday = d;
  local.tm_hour = h, local.tm_min = mi, local.tm_sec = s, local.tm_isdst = -1;
  time_t t = mktime(&local);
  setInstant((int64_t)t * 1000 + ms);
  return true;
}

inline double VqbDate::asDouble() const { return (double)instant_ / (double)vqb_detail::k_day_ms + vqb_detail::k_unix_day; }

inline VqbString VqbDate::asString(bool utc) const {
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

/* A random version-4 UUID as 36 lower-case characters (8-4-4-4-12) from the
** system's random source. false, with out null, when none can be had. */
bool vqbGetUUID(VqbString* out);
/* count such UUIDs one after the other in out, 36 characters each, from
** one read of the random source per 64 (the per-object copies of a bulk
** copy). false, with out empty, when none can be had. */
bool vqbGetUUIDs(size_t count, std::string* out);
/* The encrypted form of a text ("xcini:" and base64, sysstr.h) under the
** key file of vqs_xcini_key_path; the null text when it cannot be made
** (no usable key file), with the reason in *reason when reason is given.
** There is no built-in key: a text never comes back in the clear. */
VqbString vqbEncryptString(const VqbString& text, VqbString* reason = nullptr);
/* The clear text of an encrypted form; the null text for a text not in
** the form, one whose tag does not verify, or without a usable key. */
VqbString vqbDecryptString(const VqbString& text, VqbString* reason = nullptr);

/* A URI: its scheme, its path and its query parameters in their order,
** percent escapes decoded. A parameter written without "=" has a null
** value. */
class VqURI {
 public:
  const VqbString& scheme() const { return scheme_; }
  const VqbString& path() const { return path_; }
  /* The text the URI was read from. */
  const VqbString& text() const { return text_; }
  size_t parameterCount() const { return params_.size(); }
  const VqbString& parameterName(size_t index) const { return params_.at(index).first; }
  const VqbString& parameterValue(size_t index) const { return params_.at(index).second; }
  /* The value of the first parameter of that name (compared without regard
  ** to case), or null. */
  const VqbString* parameter(const char* name) const;
  void release() { delete this; }

 private:
  friend VqURI* getURIFromURIString(const char* text);
  VqbString scheme_, path_, text_;
  std::vector<std::pair<VqbString, VqbString>> params_;
};

/* "scheme:path?name=value&name2=value2". null for a text without a scheme
** (a letter, then letters, digits, "+", "-" or ".", then ":") and for a
** percent escape that is not two hexadecimal digits. The caller releases
** the result. */
VqURI* getURIFromURIString(const char* text);
/* The percent escapes of length bytes of text decoded into out, as the URI
** reader decodes them; false, out untouched, for an escape that is not "%"
** and two hexadecimal digits. */
bool vqbPercentDecode(const char* text, size_t length, std::string* out);

/* A repository object's URI "vqrepo://<repository name>/<object path>": the
** repository name is the text between "//" and the next '/', the object
** path the rest, '/'-separated as repository folder paths are (a '\\' in it
** reads as '/'). */
class VqbRepositoryURI {
 public:
  const VqbString& repositoryName() const { return repository_; }
  const VqbString& objectPath() const { return path_; }
  void release() { delete this; }

 private:
  friend VqbRepositoryURI* vqbGetRepositoryURI(const char* text);
  VqbString repository_, path_;
};
/* The repository URI of a text read through getURIFromURIString: scheme
** "vqrepo" (any case) and a path that begins with "//"; null for any other
** text. The repository name may be empty ("vqrepo:///x"). The caller
** releases the result. */
VqbRepositoryURI* vqbGetRepositoryURI(const char* text);

/* Named objects shared within the process, each with a count of the
** references handed out. The registry holds one mutex, so that callers on
** several threads may share a name. It never frees an object: the caller
** whose decRef dropped the last reference frees it. */
class VqbSingleton {
 public:
  /* The object of that name with one more reference, or null when none is
  ** registered. */
  static void* getRef(const char* name);
  /* Registers object under name with one reference and answers it. When
  ** another caller registered the name first, that object is answered with
  ** one more reference instead, and object stays the caller's to free. */
  static void* createRef(const char* name, void* object);
  /* Gives one reference back: true when it was the last (the name is then
  ** forgotten), false otherwise and for a name not registered. */
  static bool decRef(const char* name);
};

/* A configuration file read as its entries in file order, each line by the
** rules of vqb_cfg_parse (cfgfile.h), whose line reader it shares. Unlike an
** option table, it keeps the order of the lines and every repeated key. A
** malformed line does not fail read: it becomes an entry that getEntry
** refuses, with the line's reason in getErrorMessage. */
class VqbConfigFile {
 public:
  /* Reads the file; false (with the reason) when it cannot be read. */
  bool read(const char* path);
  int getEntryCount() const { return (int)entries_.size(); }
  /* The entry at index: true with its key (stored form) and value; false
  ** for a malformed line or an index outside the entries. */
  bool getEntry(int index, VqbString& key, VqbString& value);
  const VqbString& getErrorMessage() const { return error_; }

 private:
  struct Entry {
    VqbString key, value, error; /* error: the reason of a malformed line */
  };
  std::vector<Entry> entries_;
  VqbString error_;
};

/* The attribute parser of the plain-function entries that take inputs as
** text: attributes separated by blanks, each name=value or a bare value
** (its name is then empty); a value in double quotes may hold blanks, \"
** and \\. */
class VqbParse {
 public:
  /* Parses text (null is the empty text), replacing earlier results. false
  ** with an error text for an unterminated quote, text right after a
  ** closing quote or an "=" without a name before it; no attributes are
  ** kept then. */
  bool parse(const char* text);
  size_t count() const { return attrs_.size(); }
  const VqbString& name(size_t index) const { return attrs_.at(index).first; }
  const VqbString& value(size_t index) const { return attrs_.at(index).second; }
  const VqbString& lastError() const { return error_; }

 private:
  std::vector<std::pair<VqbString, VqbString>> attrs_;
  VqbString error_;
};

/* A text table of the base library read as a row cursor, with a
** plain-function view for hosts that fill it. Operations 0 to 8 have the
** shape of the workflow row cursor (next: 1 on a row, 0 at the end);
** 9 to 11 write; getVQWFCursor, the eighteenth, gives the view: a record
** whose first word points to a 14-slot table in the cursor layout of the
** workflow plain-function interface (0 addColumn(view, name) -> index,
** 1 addRow(view) -> index, 2 setValue(view, column, row, text) -> 0 or 1,
** 3 answers 1, 4 getColumnName(view, index, &text) -> 0 or 1,
** 5 getLastError(view) -> text, 6 getColumnCount, 7 getRowCount,
** 8 getValue(view, column, &text) -> 0 or 1, 9 answers 1, 10 next -> 0 on
** a row, 1 at the end, 11 release (frees the cursor), 12 answers 1,
** 13 reset -> 0). Texts handed out through the view live in one buffer of
** the view until its next text call. The order of the operations is fixed. */
class VqbTextCursor {
 public:
  virtual void getLastError(VqbString& text) = 0;                    /* 0 */
  virtual void release() = 0;                                        /* 1 */
  virtual int next() = 0;                                            /* 2 */
  virtual int getColumnCount() = 0;                                  /* 3 */
  virtual void getColumnName(VqbString& text, int index) = 0;        /* 4 */
  virtual void getValue(VqbString& text, int column) = 0;            /* 5 */
  virtual bool getRowCount(int& count) = 0;                          /* 6 */
  virtual bool reserved7() = 0;                                      /* 7 */
  virtual bool reset() = 0;                                          /* 8 */
  virtual int addColumn(const VqbString& name) = 0;                  /* 9 */
  virtual int addRow() = 0;                                          /* 10 */
  /* false, with the last error, outside the columns and rows. */
  virtual bool setValue(int column, int row, const VqbString& text) = 0; /* 11 */
  /* The index of a column by name (exactly), -1 when there is none. */
  virtual int findColumn(const VqbString& name) = 0;                 /* 12 */
  /* A cell by position, the null text outside the table. */
  virtual void getCell(VqbString& text, int column, int row) = 0;    /* 13 */
  /* The number of rows (also when the cursor stands on one). */
  virtual int getRowTotal() = 0;                                     /* 14 */
  /* Removes every row; the columns stay. */
  virtual void clearRows() = 0;                                      /* 15 */
  /* The row the cursor stands on, -1 before the first. */
  virtual int getPosition() = 0;                                     /* 16 */
  virtual void* getVQWFCursor() = 0;                                 /* 17 */

 protected:
  ~VqbTextCursor() = default;
};
/* A new empty text cursor (the caller releases it, or the host through the
** view's slot 11), or null when it cannot be allocated. */
VqbTextCursor* createStringVQWFCursor();

/* The authentication subject of the calling process: a name, or none. */
class VqbSubject {
 public:
  const VqbString& name() const { return name_; }

 private:
  friend VqbSubject* vqbSubjectAccess();
  VqbString name_;
};
/* The current subject (the caller gives it back with vqbSubjectRelease), or
** null when the process has none. A job process has none. */
VqbSubject* vqbSubjectAccess();
void vqbSubjectRelease(VqbSubject* subject);
/* Sets the current subject of the process (null: none); for the host that
** authenticated it. */
void vqbSubjectSetCurrent(const char* name);

/* The assertion report: logs "Assertion failed: <text>" with the source
** position at level 5 to the logger "VQ.Assert" and counts the report. It
** never stops the program. */
void vqbAssertFailure(const char* text, const char* source, int line);
/* Reports made in this process. */
uint64_t vqbAssertCount();

/* Runs one program for the caller, as the monitoring library's program
** event asks: the command and its options, then run. Children are started
** with posix_spawn and the attributes of spawnattr.h, with standard input
** from /dev/null.
**
** Without the shell the command is the program (searched in PATH when it
** holds no '/') and each option is one argument, passed as it is. With the
** shell, "/bin/sh -c" gets the command line: the command and the options
** joined by blanks; quoting is then the caller's.
**
** With capture, standard output and standard error go to the output log, up
** to VQB_EXECUTE_LOG_MAX bytes; anything beyond is read and dropped, and a
** closing note says so. Mode -1 waits for the program: exit code 0 is
** success, any other code or a signal a failure. Mode 1 does not wait: a
** short-lived intermediate child starts the program and is reaped at once,
** so no zombie stays behind, and success means the program started; its
** output then goes to /dev/null. Tested by vqbexecute_test.cc. */
#define VQB_EXECUTE_LOG_MAX 65536
class VqbExecute {
 public:
  void setCommand(const VqbString& command) { command_ = command; }
  void addOption(const VqbString& option) { options_.push_back(option); }
  /* true when the program ran (mode -1: ended with code 0; mode 1:
  ** started). Otherwise getErrorMessage says why. */
  bool run(bool shell, bool capture, int mode);
  VqbString getErrorMessage() const { return error_; }
  VqbString getOutputLog() const { return log_; }

 private:
  VqbString command_;
  std::vector<VqbString> options_;
  VqbString error_;
  VqbString log_;
};

struct vqb_cfg;
/* The option table of a name. Every name, the empty one included, gives the
** process's table of cfgfile.h (the server's options in the server). When
** the host loaded no options, the table is read once per process from the
** file that the environment variable VQ_CONFIG_FILE names; without either
** there are no options. A file that cannot be read is reported at level 4
** to the logger "VQ.Base". */
vqb_cfg* vqbGetConfigOptions(const char* name);

/* A catalogue message of component as "<component> <number>: <text>", the
** text formatted with the arguments (in the language "EN"). Catalogue
** fragments (every number of the component "Base Fragment", and the
** numbers that vqbIsMessageFragment names) give their text without that
** prefix. A number the catalogue lacks gives "<component> <number>",
** followed by ": " and the arguments joined by ", " when there are any, so
** that a failure never loses its reason. Catalogue lines write %s for every
** text: a VqbString argument is passed on as its c_str(). */
template <class... A>
VqbString vqb_get_message(const char* component, int number, const char* source, int line,
                          const A&... args);
/* The worker of vqb_get_message: fallback is the arguments already joined. */
VqbString vqb_format_message(const char* component, int number, const char* source, int line,
                             const char* fallback, ...);
/* Whether number of component is a fragment (text without prefix). */
bool vqbIsMessageFragment(const char* component, int number);

inline std::string vqbMessageArgText(const char* text) { return text != nullptr ? text : ""; }
inline std::string vqbMessageArgText(const VqbString& text) { return text.str(); }
inline std::string vqbMessageArgText(int value) { return std::to_string(value); }
inline std::string vqbMessageArgText(long value) { return std::to_string(value); }
inline std::string vqbMessageArgText(long long value) { return std::to_string(value); }
inline std::string vqbMessageArgText(unsigned value) { return std::to_string(value); }
inline const char* vqbMessageArgPass(const char* text) { return text != nullptr ? text : ""; }
inline const char* vqbMessageArgPass(const VqbString& text) { return text.c_str(); }
inline int vqbMessageArgPass(int value) { return value; }
inline long vqbMessageArgPass(long value) { return value; }
inline long long vqbMessageArgPass(long long value) { return value; }
inline unsigned vqbMessageArgPass(unsigned value) { return value; }

template <class... A>
VqbString vqb_get_message(const char* component, int number, const char* source, int line,
                          const A&... args) {
  std::string joined;
  int count = 0;
  ((joined += (count++ ? ", " : "") + vqbMessageArgText(args)), ...);
  return vqb_format_message(component, number, source, line, joined.c_str(),
                            vqbMessageArgPass(args)...);
}

/* The component of the base library's own fragments. */
#define VQB_FRAGMENT_COMPONENT "Base Fragment"

/* The base library's mail. A message (To, From, Subject and Date headers, a
** blank line, the body) is written into a new file of mode 0600 in the
** temporary directory and handed to the mail command on its standard
** input; the file is deleted once the command has ended. The command is
** split into its program and arguments at blanks and started directly
** (posix_spawn, never a shell), so nothing in a message or a configured
** text can become a command. Header texts reach the message with every CR
** and LF replaced by a blank (VqbEmail::headerText): a line end in a
** recipient or a subject would otherwise start a header of its own. Tested
** by baseclass_email_test.cc. */
class VqbEmail {
 public:
  /* Keeps the directory and the command. false with the error text when
  ** the directory is not a writable directory, the command is empty or its
  ** program cannot be found (a name without '/' is searched in PATH). */
  bool initialize(const VqbString& tempDirectory, const VqbString& mailCommand);
  /* The header texts; a null or empty From or Subject writes no header. */
  void setTo(const VqbString& to) { to_ = headerText(to); }
  void setSubject(const VqbString& subject) { subject_ = headerText(subject); }
  void setFrom(const VqbString& from) { from_ = headerText(from); }
  /* Appends text (null adds nothing) to the body. */
  void addMessage(const VqbString& text) { body_ += text.str(); }
  /* Writes the message file, runs the mail command on it, waits for it and
  ** deletes the file. true when the command exits with status 0; otherwise
  ** false with the error text, which names the exit status and the first
  ** line the command wrote to its standard error. */
  bool sendMail();
  /* The text of the last failure (empty when none). */
  VqbString getErrorMessage() const { return error_; }

  /* text with every CR and LF replaced by a blank; null stays null. */
  static VqbString headerText(const VqbString& text);

 private:
  std::string directory_;             /* the temporary directory */
  std::vector<std::string> command_;  /* the program (a path) and its arguments */
  VqbString to_, subject_, from_;
  std::string body_;
  VqbString error_;
};

/* The text form of a number, made by the first caller that asks (inline
** because libvqworktable.so reads values without this library). */
inline void VqbDatavar::formText() const {
  uint8_t state = kUnformed;
  if (!form_.compare_exchange_strong(state, kForming, std::memory_order_acquire)) {
    /* Another thread makes it: wait for it (a few instructions). */
    while (form_.load(std::memory_order_acquire) != kFormed) std::this_thread::yield();
    return;
  }
  switch (type_) {
    case VQB_TYPE_BOOL: owned_.assign(int_ ? "true" : "false"); break;
    case VQB_TYPE_INT: {
      char digits[24];
      auto r = std::to_chars(digits, digits + sizeof digits, int_);
      owned_.assign(digits, (size_t)(r.ptr - digits));
      break;
    }
    case VQB_TYPE_REAL: owned_ = vqb_detail::real_text(real_); break;
    default: owned_ = VqbDate(real_).asString().str(); break;
  }
  text_ = owned_.c_str();
  form_.store(kFormed, std::memory_order_release);
}

#endif /* PLATFORM_BASECLASS_H */
