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

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

/* A UTF-8 text that may be null. The null text and the empty text are two
** different values: null is the absence of a value (a null property value,
** an unset macro), empty is a value without characters. */
class VqbString {
 public:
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
  size_t length() const { return text_.size(); }

  VqbString& assign(const char* text);
  VqbString& assign(const char* text, size_t length);
  VqbString& operator=(const char* text) { return assign(text); }
  VqbString& operator=(const std::string& text) { return text_ = text, null_ = false, *this; }
  /* The decimal text of a number. */
  VqbString& assignInt(int64_t value);
  /* printf-style assignment; a format fault gives the empty text. */
  VqbString& format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  /* Appends (the null text becomes the text appended). */
  VqbString& append(const char* text);

  /* 0 when the two texts are equal; negative or positive for the order.
  ** exact compares bytes; otherwise without regard to case. A null text is
  ** equal only to a null text and orders before every other text. */
  int compare(const VqbString& other, bool exact = true) const;
  bool equals(const VqbString& other, bool exact = true) const { return compare(other, exact) == 0; }
  bool operator==(const VqbString& other) const { return compare(other, true) == 0; }
  bool operator!=(const VqbString& other) const { return compare(other, true) != 0; }

  /* Removes blanks (space, tab, carriage return, line feed) at both ends;
  ** the null text stays null. */
  VqbString& trim();
  /* The job document's decimal reading: leading blanks, an optional sign,
  ** then digits; anything else ends the number; no digits gives 0. Values
  ** beyond the range of int are held at its limit. */
  int asInt() const;

 private:
  std::string text_;
  bool null_;
};

/* A real number as the data fields carry it. Its raw form, the bytes that
** cross a packed record or a host interface, is three 64-bit words: the
** first holds the IEEE 754 bits of the double, the other two are zero and
** are not read back. */
class VqbReal {
 public:
  static constexpr size_t kRawSize = 24;
  VqbReal() : value_(0.0) {}
  explicit VqbReal(double value) : value_(value) {}
  /* From kRawSize bytes of a raw form. */
  static VqbReal fromRaw(const void* raw);
  /* Writes the raw form into kRawSize bytes at raw. */
  void getRaw(void* raw) const;
  double asDouble() const { return value_; }
  bool operator<(const VqbReal& other) const { return value_ < other.value_; }
  bool operator>(const VqbReal& other) const { return value_ > other.value_; }
  bool operator==(const VqbReal& other) const { return value_ == other.value_; }

 private:
  double value_;
};

/* The kinds of a data value, which are the type codes of field items. */
enum VqbKind {
  VQB_KIND_BOOLEAN = 1,
  VQB_KIND_INTEGER = 2,
  VQB_KIND_REAL = 3,
  VQB_KIND_STRING = 4,
  VQB_KIND_DATE = 5, /* days since 1899-12-30, time of day as the fraction */
};

/* A data value: a kind (type()) and a payload, or null. A string value's
** text is either borrowed (the constructor from a pointer: the caller keeps
** the text alive, as the REST result cells do) or owned (every other way
** of making one, and every copy of an owning value); every other kind holds
** its payload inside. A null value keeps its kind.
**
** Readings of other kinds (asBool, asInt64, asReal, asString) and
** convertTo are the one place where a value changes kind: a string is read
** as the text readings below say; a boolean reads as 0 or 1; an integer as
** a real; a real as an integer only when it has no fraction; a date as its
** day count; any value reads as text (a date as "YYYY-MM-DD HH:MM:SS").
** They give false when the value does not denote a value of that kind (the
** output is then left alone). Tested by baseclass_test.cc. */
class VqbDatavar {
 public:
  /* A null owning string. */
  VqbDatavar() : text_(nullptr), owned_(), raw_{0, 0, 0}, kind_(VQB_KIND_STRING), owning_(true) {}
  explicit VqbDatavar(const char* text)
      : text_(text), owned_(), raw_{0, 0, 0}, kind_(VQB_KIND_STRING), owning_(false) {}
  /* An owning string with a copy of text (null stays null). */
  static VqbDatavar owning(const char* text);
  VqbDatavar(const VqbDatavar& other);
  VqbDatavar& operator=(const VqbDatavar& other);

  /* Makes the value an owned string, a copy of text (null makes it null). */
  void assign(const char* text);
  /* Makes the value one of kind from its raw payload, as getRaw gives it:
  ** a boolean 1 byte, an integer 8 (int64_t), a real VqbReal::kRawSize, a
  ** date 8 (a double), a string length bytes (no terminator). false, the
  ** value untouched, for another kind or length. */
  bool assign(int kind, const void* payload, size_t length);
  void setBool(bool value);
  void setInt64(int64_t value);
  void setReal(double value);
  void setDate(double days);
  /* Null of the present kind; setNull(kind) null of that kind. */
  void setNull();
  void setNull(int kind);

  int type() const { return kind_; }
  bool isNull() const { return kind_ == VQB_KIND_STRING ? text_ == nullptr : null_; }
  /* The text of a string value, or null. For the other kinds the text of
  ** asString, kept in the value until it changes. */
  const char* text() const;
  /* The raw payload (see assign) and its length in *length; null for a null
  ** value. */
  const void* getRaw(size_t* length) const;

  /* A string: "true", "yes" and "1" (any case) are true; "false", "no",
  ** "0" and the empty text are false. An integer or real: not zero. */
  bool asBool(bool* out) const;
  /* A string: a whole decimal text with an optional sign, within 64 bits. */
  bool asInt64(int64_t* out) const;
  /* A string: a decimal number (digits, an optional full stop and
  ** exponent) read in the "C" locale; no infinities, no NaN, no
  ** hexadecimal. */
  bool asReal(double* out) const;
  /* The value as a double: asReal where it reads, else 0. */
  double asDouble() const;
  /* The text of any value: a boolean "true" or "false", numbers in the
  ** shortest form that reads back, a date "YYYY-MM-DD HH:MM:SS". */
  bool asString(std::string* out) const;
  /* Turns the value into one of kind through the readings above; a null
  ** value becomes null of kind. false, the value untouched, when it does
  ** not denote a value of that kind or kind is no kind. */
  bool convertTo(int kind);

  /* The order of two values: negative, 0 or positive. Nulls come first and
  ** are equal to one another; booleans, integers, reals and dates compare
  ** by their numeric values across those kinds; strings by their bytes
  ** (unsigned), a shorter string before a longer one it begins; a string
  ** and a number by their kinds. */
  int compare(const VqbDatavar& other) const;

 private:
  void setKind(int kind);
  const char* text_;     /* string: the text, or null */
  mutable std::string owned_; /* string: the owned text; other kinds: the text shown */
  uint64_t raw_[3];      /* other kinds: the payload, as getRaw gives it */
  unsigned char kind_;
  bool owning_;
  bool null_ = false;    /* other kinds: null */
  mutable bool shown_ = false; /* other kinds: owned_ holds the text */
};

/* The text of catalogue message number of component, in English, filled
** in printf-style with the arguments; source and line name the caller's
** place (kept by the catalogue for its traces). A number the catalogue does
** not hold gives a text that says so with both names. */
VqbString vqb_get_message(const char* source, int line, const char* component, int number, ...);
VqbString vqb_get_vmessage(const char* source, int line, const char* component, int number, va_list args);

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
** entries in order. */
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
    return items_.size() - 1;
  }
  /* The position of key, or -1. */
  long indexOf(const K& key) const {
    vqb_key_equal<K> eq;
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
    items_.erase(items_.begin() + at);
    return true;
  }
  /* Removes the entry at a position; false when there is none. */
  bool eraseAt(size_t index) {
    if (index >= items_.size()) return false;
    items_.erase(items_.begin() + (long)index);
    return true;
  }
  size_t count() const { return items_.size(); }
  /* Entry access by position (index below count()). */
  const K& keyAt(size_t index) const { return items_.at(index).first; }
  V& valueAt(size_t index) { return items_.at(index).second; }
  const V& valueAt(size_t index) const { return items_.at(index).second; }
  void clear() { items_.clear(); }

 private:
  std::vector<std::pair<K, V>> items_;
};

/* A local date and time to the millisecond. */
class VqbDate {
 public:
  /* The current local date and time. */
  VqbDate();
  /* Days since 1899-12-30 00:00 with the time of day as the fraction (the
  ** base library's date value). false, leaving the date alone, for a value
  ** that is not finite or lies outside the years 1 to 9999. */
  bool assign(double days);
  /* The time stamp text of np_tix_write ("YYYY-MM-DD hh:mm:ss.mmm"; the
  ** milliseconds may be left out). false, leaving the date alone, for
  ** another text or an impossible date. */
  bool assign(const char* stamp);
  /* "YYYY-MM-DD HH:MM:SS". */
  VqbString asString() const;
  /* Days since 1899-12-30 with the time of day as the fraction. */
  double days() const;
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int millisecond() const { return msec_; }

 private:
  int year_, month_, day_, hour_, minute_, second_, msec_;
};

/* A random version-4 UUID as 36 lower-case characters (8-4-4-4-12) from the
** system's random source. false, with out null, when none can be had. */
bool vqbGetUUID(VqbString* out);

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

#endif /* PLATFORM_BASECLASS_H */
