/*
** The expression engine's add-on sets: the functions that a set's name
** registers on an engine. "MONENG", the monitoring set, holds the null
** tests, text functions (lengths and cases by Unicode characters through
** syschar), searches, regular-expression matches, number reading and
** rounding, and the current date.
**
** matches compiles its pattern with PCRE2 in UTF mode once per distinct
** pattern and engine (a cache of at most k_pattern_cache patterns, emptied
** when it fills) and matches with a match limit of 1 000 000: hitting the
** limit gives null rather than a hang, a pattern that does not compile ends
** the evaluation with PCRE2's text, and a subject that is not valid UTF-8
** is matched by its valid parts only (PCRE2_MATCH_INVALID_UTF).
**
** Every function but isnull and ifnull gives null for a null argument.
** Tested by expraddons_test.cc.
*/
#define PCRE2_CODE_UNIT_WIDTH 8

#include <math.h>
#include <string.h>
#include <time.h>

#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include <pcre2.h>

#include "exprengine.h"
#include "syschar.h"

namespace {

const size_t k_pattern_cache = 1024;
const uint32_t k_match_limit = 1000000;

bool any_null(int argc, const exp_value* argv) {
  for (int i = 0; i < argc; i++)
    if (argv[i].type == EXP_NULL) return true;
  return false;
}

/* A terminated copy of a text in the evaluation's memory. */
char* terminated(exp_call* call, const exp_value& v) {
  char* p = exp_call_alloc(call, v.length + 1);
  if (p == nullptr) return nullptr;
  if (v.length) memcpy(p, v.text, v.length);
  p[v.length] = '\0';
  return p;
}

/* The number of characters of a text: every byte that does not continue a
** UTF-8 sequence. */
size_t characters(const char* text, size_t length) {
  size_t n = 0;
  for (size_t i = 0; i < length; i++)
    if (((unsigned char)text[i] & 0xC0) != 0x80) n++;
  return n;
}

/* The byte offset of character number index (from 0) of a text. */
size_t offset_of(const char* text, size_t length, size_t index) {
  size_t i = 0, seen = 0;
  while (i < length) {
    if (((unsigned char)text[i] & 0xC0) != 0x80) {
      if (seen == index) return i;
      seen++;
    }
    i++;
  }
  return length;
}

/* An integer argument (a real is truncated towards 0 and held in range). */
int64_t whole(const exp_value& v) {
  if (v.type == EXP_INT) return v.i;
  if (isnan(v.r)) return 0;
  if (v.r >= 9.2e18) return INT64_MAX;
  if (v.r <= -9.2e18) return INT64_MIN;
  return (int64_t)v.r;
}

int fn_isnull(exp_call*, void*, int, const exp_value* argv, exp_value* r) {
  exp_set_bool(r, argv[0].type == EXP_NULL);
  return EXP_OK;
}

int fn_ifnull(exp_call*, void*, int, const exp_value* argv, exp_value* r) {
  *r = argv[0].type == EXP_NULL ? argv[1] : argv[0];
  r->storage = nullptr;
  return EXP_OK;
}

int fn_len(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  exp_set_int(r, (int64_t)characters(argv[0].text, argv[0].length));
  return EXP_OK;
}

/* upper and lower of a text that is not all ASCII: through syschar piece
** by piece between NUL bytes (syschar reads terminated texts). Apart, so
** that the ASCII path saves no registers for it. */
[[gnu::noinline]] int change_case_other(exp_call* call, const exp_value& v, bool upper, exp_value* r) {
  char* in = terminated(call, v);
  /* A character grows at most threefold in UTF-8 when its case changes. */
  size_t room = v.length * 3 + 8;
  char* out = in != nullptr ? exp_call_alloc(call, room) : nullptr;
  if (out == nullptr) return exp_call_fail(call, "out of memory");
  size_t used = 0;
  for (size_t at = 0;;) {
    size_t piece = strlen(in + at);
    if (upper) np_uchar_upper(nullptr, in + at, out + used, room - used);
    else np_uchar_lower(nullptr, in + at, out + used, room - used);
    used += strlen(out + used);
    at += piece;
    if (at >= v.length) break;
    out[used++] = '\0'; /* the NUL byte of the text itself */
    at++;
  }
  exp_set_text(r, out, used);
  return EXP_OK;
}

/* upper and lower: ASCII in place here, any other text as above. */
int change_case(exp_call* call, const exp_value& v, bool upper, exp_value* r) {
  /* ASCII in one pass: the bytes are changed while they are checked, eight
  ** at a time (a byte of the other case has bit 5 flipped: the words'
  ** sums mark the bytes from its first letter to its last); a last word
  ** of fewer bytes is read in at most three loads and written whole, its
  ** bytes past the text zero. */
  char* out = exp_call_alloc(call, (v.length + 8) & ~(size_t)7);
  if (out == nullptr) return exp_call_fail(call, "out of memory");
  const unsigned char from = upper ? 'a' : 'A';
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const unsigned char* text = (const unsigned char*)v.text;
  size_t i = 0;
  for (;;) {
    size_t left = v.length - i;
    uint64_t word = 0;
    if (left >= 8) {
      memcpy(&word, text + i, 8);
    } else if (left >= 4) {
      /* Two words of four that overlap in the middle: the bytes they
      ** share are the same. */
      uint32_t low, high;
      memcpy(&low, text + i, 4);
      memcpy(&high, text + i + left - 4, 4);
      word = low | (uint64_t)high << (8 * (left - 4));
    } else if (left > 0) {
      word = text[i] | (uint64_t)text[i + left / 2] << (8 * (left / 2)) | (uint64_t)text[i + left - 1] << (8 * (left - 1));
    } else {
      break;
    }
    if (word & highs) break;
    uint64_t atLeastFirst = word + (0x80 - from) * ones, pastLast = word + (0x80 - (from + 26)) * ones;
    word ^= ((atLeastFirst & ~pastLast) & highs) >> 2;
    memcpy(out + i, &word, 8);
    if (left <= 8) {
      i = v.length;
      break;
    }
    i += 8;
  }
  if (i != v.length) return change_case_other(call, v, upper, r);
  exp_set_text(r, out, v.length);
  return EXP_OK;
}

int fn_upper(exp_call* call, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  return change_case(call, argv[0], true, r);
}

int fn_lower(exp_call* call, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  return change_case(call, argv[0], false, r);
}

/* trim: Unicode white space off both ends. */
int fn_trim(exp_call* call, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  char* in = terminated(call, argv[0]);
  if (in == nullptr) return exp_call_fail(call, "out of memory");
  size_t n = argv[0].length, start = 0, end = 0;
  bool inside = false;
  for (size_t i = 0; i < n;) {
    uint32_t cp;
    int len = np_uchar_toint(in + i, &cp);
    size_t step = len == 0 ? 1 : (size_t)(len < 0 ? -len : len);
    if (i + step > n) step = n - i;
    bool space = len > 0 && np_uchar_isspace(in + i);
    if (!space) {
      if (!inside) start = i;
      inside = true;
      end = i + step;
    }
    i += step;
  }
  exp_set_text(r, in + start, inside ? end - start : 0);
  return EXP_OK;
}

/* substr(text, start[, count]): count characters (all when left out) from
** character start, counted from 1; a start below 1 counts from 1 and a
** count below 0 gives the empty text. */
int fn_substr(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  const exp_value& s = argv[0];
  int64_t start = whole(argv[1]);
  int64_t count = argc > 2 ? whole(argv[2]) : INT64_MAX;
  if (start < 1) start = 1;
  if (count < 0) count = 0;
  size_t from = offset_of(s.text, s.length, (size_t)(start - 1));
  size_t chars_left = characters(s.text + from, s.length - from);
  size_t to = (uint64_t)count >= chars_left ? s.length : from + offset_of(s.text + from, s.length - from, (size_t)count);
  exp_set_text(r, s.text + from, to - from);
  return EXP_OK;
}

bool find(const exp_value& hay, const exp_value& needle) {
  if (needle.length == 0) return true;
  if (needle.length > hay.length) return false;
  return memmem(hay.text, hay.length, needle.text, needle.length) != nullptr;
}

int fn_contains(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  exp_set_bool(r, find(argv[0], argv[1]));
  return EXP_OK;
}

int fn_startswith(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  const exp_value &s = argv[0], &p = argv[1];
  exp_set_bool(r, p.length <= s.length && (p.length == 0 || memcmp(s.text, p.text, p.length) == 0));
  return EXP_OK;
}

int fn_endswith(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  const exp_value &s = argv[0], &p = argv[1];
  exp_set_bool(r, p.length <= s.length && (p.length == 0 || memcmp(s.text + s.length - p.length, p.text, p.length) == 0));
  return EXP_OK;
}

/* The compiled patterns of one engine, by pattern text. */
struct PatternCache {
  std::mutex lock;
  std::unordered_map<std::string, pcre2_code*> patterns;
  pcre2_match_context* context = nullptr;
  ~PatternCache() { clear(); pcre2_match_context_free(context); }
  void clear() {
    for (auto& p : patterns) pcre2_code_free(p.second);
    patterns.clear();
  }
};

void free_cache(void* data) { delete static_cast<PatternCache*>(data); }

int fn_matches(exp_call* call, void* user, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  PatternCache* cache = static_cast<PatternCache*>(user);
  std::lock_guard<std::mutex> hold(cache->lock);
  std::string key(argv[1].text, argv[1].length);
  pcre2_code* code = nullptr;
  auto it = cache->patterns.find(key);
  if (it != cache->patterns.end()) {
    code = it->second;
  } else {
    int error = 0;
    PCRE2_SIZE at = 0;
    code = pcre2_compile((PCRE2_SPTR)key.data(), key.size(), PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &at, nullptr);
    if (code == nullptr) {
      PCRE2_UCHAR text[256];
      pcre2_get_error_message(error, text, sizeof text);
      std::string message = "the pattern does not compile at offset " + std::to_string((size_t)at) + ": " + (const char*)text;
      return exp_call_fail(call, message.c_str());
    }
    if (cache->patterns.size() >= k_pattern_cache) cache->clear();
    cache->patterns.emplace(std::move(key), code);
  }
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (data == nullptr) return exp_call_fail(call, "out of memory");
  int rc = pcre2_match(code, (PCRE2_SPTR)(argv[0].length ? argv[0].text : ""), argv[0].length, 0, 0, data,
                       cache->context);
  pcre2_match_data_free(data);
  if (rc >= 0) exp_set_bool(r, true);
  else if (rc == PCRE2_ERROR_NOMATCH) exp_set_bool(r, false);
  else exp_set_null(r); /* the match limit, or another limit of the matcher */
  return EXP_OK;
}

int fn_isnumeric(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  exp_value n;
  exp_set_bool(r, exp_text_number(argv[0].text, argv[0].length, &n) != 0);
  return EXP_OK;
}

int fn_tonumber(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv) || !exp_text_number(argv[0].text, argv[0].length, r)) exp_set_null(r);
  return EXP_OK;
}

int fn_abs(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  const exp_value& v = argv[0];
  if (v.type == EXP_INT && v.i == INT64_MIN) exp_set_real(r, 9223372036854775808.0, EXP_REAL);
  else if (v.type == EXP_INT) exp_set_int(r, v.i < 0 ? -v.i : v.i);
  else exp_set_real(r, fabs(v.r), v.type);
  return EXP_OK;
}

/* round(number[, digits]): half away from zero to digits places (0 when
** left out; a negative count rounds to tens, hundreds...). An integer stays
** an integer. */
int fn_round(exp_call*, void*, int argc, const exp_value* argv, exp_value* r) {
  if (any_null(argc, argv)) return exp_set_null(r), EXP_OK;
  const exp_value& v = argv[0];
  int64_t digits = argc > 1 ? whole(argv[1]) : 0;
  if (digits > 30) digits = 30;
  if (digits < -30) digits = -30;
  if (v.type == EXP_INT) {
    if (digits >= 0) return exp_set_int(r, v.i), EXP_OK;
    if (digits < -18) return exp_set_int(r, 0), EXP_OK;
    int64_t unit = 1;
    for (int64_t i = 0; i < -digits; i++) unit *= 10;
    int64_t q = v.i / unit, rest = v.i % unit;
    if (rest > 0 && rest * 2 >= unit) q++;
    else if (rest < 0 && -rest * 2 >= unit) q--;
    int64_t out;
    if (__builtin_mul_overflow(q, unit, &out)) exp_set_real(r, (double)q * (double)unit, EXP_REAL);
    else exp_set_int(r, out);
    return EXP_OK;
  }
  double scale = pow(10.0, (double)digits);
  double x = v.r * scale;
  double rounded = isfinite(x) ? round(x) / scale : v.r;
  exp_set_real(r, rounded, v.type);
  return EXP_OK;
}

int fn_now(exp_call*, void*, int, const exp_value*, exp_value* r) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  /* The real form: days since 1899-12-30 UTC, 1970-01-01 being day 25569. */
  double days = 25569.0 + ((double)now.tv_sec + (double)now.tv_nsec / 1e9) / 86400.0;
  exp_set_real(r, days, EXP_DATE);
  return EXP_OK;
}

struct Addon {
  exp_function_info info;
  exp_function impl;
  bool cache; /* takes the engine's pattern cache as its user data */
};

const Addon k_moneng[] = {
    {{"isnull", 1, 1, "a", 'b', 0, "True when the value is null."}, fn_isnull, false},
    {{"ifnull", 2, 2, "aa", 'a', 0, "The first value, or the second when the first is null."}, fn_ifnull, false},
    {{"len", 1, 1, "s", 'n', 0, "The number of characters of the text."}, fn_len, false},
    {{"upper", 1, 1, "s", 's', 255, "The text in upper case."}, fn_upper, false},
    {{"lower", 1, 1, "s", 's', 255, "The text in lower case."}, fn_lower, false},
    {{"trim", 1, 1, "s", 's', 255, "The text without white space at its start and end."}, fn_trim, false},
    {{"substr", 2, 3, "snn", 's', 255,
     "The characters of the text from the position of the second parameter (from 1), as many as the third "
     "parameter says or all that follow."}, fn_substr, false},
    {{"contains", 2, 2, "ss", 'b', 0, "True when the second text occurs in the first."}, fn_contains, false},
    {{"startswith", 2, 2, "ss", 'b', 0, "True when the first text begins with the second."}, fn_startswith, false},
    {{"endswith", 2, 2, "ss", 'b', 0, "True when the first text ends with the second."}, fn_endswith, false},
    {{"matches", 2, 2, "ss", 'b', 0,
     "True when the regular expression of the second parameter matches the first text; null when matching "
     "takes too long."}, fn_matches, true},
    {{"isnumeric", 1, 1, "s", 'b', 0, "True when the text is a number."}, fn_isnumeric, false},
    {{"tonumber", 1, 1, "s", 'n', 0, "The number the text denotes, or null."}, fn_tonumber, false},
    {{"abs", 1, 1, "n", 'n', 0, "The absolute value of the number."}, fn_abs, false},
    {{"round", 1, 2, "nn", 'n', 0, "The number rounded to the given count of decimals (0 when left out)."}, fn_round, false},
    {{"now", 0, 0, "", 'd', 0, "The current date and time."}, fn_now, false},
};

}  // namespace

extern "C" int register_expression_addons(exp_engine* engine, const char* name) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (name == nullptr || strcasecmp(name, "MONENG") != 0)
    return exp_fail(engine, EXP_ERR_ARGUMENT, "there is no add-on set of that name");
  PatternCache* cache = new (std::nothrow) PatternCache();
  if (cache != nullptr) cache->context = pcre2_match_context_create(nullptr);
  if (cache == nullptr || cache->context == nullptr) {
    delete cache;
    return exp_fail(engine, EXP_ERR_MEMORY, "out of memory");
  }
  pcre2_set_match_limit(cache->context, k_match_limit);
  int rc = exp_on_clean(engine, free_cache, cache);
  if (rc != EXP_OK) {
    delete cache;
    return rc;
  }
  for (const Addon& a : k_moneng) {
    const exp_function_info& f = a.info;
    rc = exp_register_function(engine, f.name, f.minp, f.maxp, f.parms, f.ret, f.ret_length, f.description, a.impl,
                               a.cache ? cache : nullptr);
    if (rc != EXP_OK) return rc;
  }
  return EXP_OK;
}
