/*
** Values of the expression engine: the one reading of a text as a number,
** the truth of a value, the conversions a parameter letter or a typed
** symbol asks for, the order of two values of any types, the arithmetic
** that reads its operands as numbers (with dates) and the concatenation of
** texts. These are the slow paths of the language: the typed form
** (exprtyped.cc) sends operands of known types past them, and the
** evaluator (expreval.cc) reaches them only for the rest, with the same
** results. The folding of constant parts calls them too, so a folded
** constant is what the evaluation gives (exprvalue_internal.h). Texts made
** here live in the evaluation's arena.
**
** Tested by exprengine_test.cc (the language as a table with nulls in
** every position of every operator, 10 000 random predicates against
** SQLite's WHERE) and fuzz/fuzz_expression.cc.
*/
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <charconv>
#include <string>

#include "baseclass.h"
#include "cnumber.h"
#include "exprengine.h"
#include "exprengine_internal.h"
#include "exprvalue_internal.h"

namespace exp_detail {

/* See exprvalue_internal.h. */
int truth(const exp_value& v) {
  switch (v.type) {
    case EXP_NULL: return -1;
    case EXP_BOOL:
    case EXP_INT: return v.i != 0;
    case EXP_REAL:
    case EXP_DATE: return v.r != 0 && !isnan(v.r);
    default: break;
  }
  if (v.length == 4 && strncasecmp(v.text, "true", 4) == 0) return 1;
  if (v.length == 5 && strncasecmp(v.text, "false", 5) == 0) return 0;
  exp_value n;
  if (exp_text_number(v.text, v.length, &n)) return truth(n);
  return 0;
}

/* The text form of a value into the arena (null stays null). */
static bool text_form(const exp_value& v, Arena& arena, exp_value* out) {
  char buffer[64];
  const char* p = buffer;
  size_t n = 0;
  std::string date;
  switch (v.type) {
    case EXP_NULL: exp_set_null(out); return true;
    case EXP_TEXT: *out = v; return true;
    case EXP_BOOL: p = v.i ? "true" : "false"; n = strlen(p); break;
    case EXP_INT: n = (size_t)(std::to_chars(buffer, buffer + sizeof buffer, v.i).ptr - buffer); break;
    case EXP_REAL: n = (size_t)(std::to_chars(buffer, buffer + sizeof buffer, v.r).ptr - buffer); break;
    case EXP_DATE: {
      /* A real form outside the years 1 to 9999 shows as its number. */
      VqbDate stamp;
      if (stamp.assign(v.r)) {
        date = stamp.asString().str();
        p = date.c_str();
        n = date.size();
      } else {
        n = (size_t)(std::to_chars(buffer, buffer + sizeof buffer, v.r).ptr - buffer);
      }
      break;
    }
    default: exp_set_null(out); return true;
  }
  char* copy = arena.alloc(n + 1);
  if (copy == nullptr) return false;
  memcpy(copy, p, n);
  copy[n] = '\0';
  exp_set_text(out, copy, n);
  return true;
}

/* See exprvalue_internal.h. */
bool convert(const exp_value& in, int type, Arena& arena, exp_value* out) {
  if (in.type == EXP_NULL || type == k_to_any || in.type == type) {
    *out = in;
    out->storage = nullptr;
    return true;
  }
  if (type == EXP_TEXT) return text_form(in, arena, out);
  if (type == EXP_BOOL) {
    /* A text that is neither a word of truth nor a number is no boolean. */
    exp_value n;
    bool word = in.type == EXP_TEXT && ((in.length == 4 && strncasecmp(in.text, "true", 4) == 0) ||
                                        (in.length == 5 && strncasecmp(in.text, "false", 5) == 0));
    if (in.type == EXP_TEXT && !word && !exp_text_number(in.text, in.length, &n)) exp_set_null(out);
    else set_truth(out, truth(in));
    return true;
  }
  exp_value n = in;
  if (in.type == EXP_TEXT && !exp_text_number(in.text, in.length, &n)) {
    exp_set_null(out);
    return true;
  }
  switch (type) {
    case k_to_number:
      if (n.type == EXP_BOOL) exp_set_int(out, n.i);
      else *out = n;
      break;
    case EXP_INT:
      if (n.type == EXP_INT || n.type == EXP_BOOL) exp_set_int(out, n.i);
      else if (n.type == EXP_REAL && n.r == floor(n.r) && n.r >= -9223372036854775808.0 && n.r < 9223372036854775808.0)
        exp_set_int(out, (int64_t)n.r);
      else exp_set_null(out);
      break;
    case EXP_REAL: exp_set_real(out, real_of(n), EXP_REAL); break;
    case EXP_DATE: exp_set_real(out, real_of(n), EXP_DATE); break;
    default: exp_set_null(out); break;
  }
  out->storage = nullptr;
  return true;
}

/* See exprvalue_internal.h. */
int order(const exp_value& a, const exp_value& b, int* result) {
  if (a.type == EXP_NULL || b.type == EXP_NULL) return 0;
  if (a.type == EXP_TEXT && b.type == EXP_TEXT) {
    *result = order_texts(a, b);
    return 1;
  }
  exp_value x = a, y = b;
  if (x.type == EXP_TEXT || y.type == EXP_TEXT) {
    exp_value& t = x.type == EXP_TEXT ? x : y;
    const exp_value& other = x.type == EXP_TEXT ? y : x;
    if (other.type == EXP_BOOL) {
      int tr = -1;
      if (t.length == 4 && strncasecmp(t.text, "true", 4) == 0) tr = 1;
      else if (t.length == 5 && strncasecmp(t.text, "false", 5) == 0) tr = 0;
      if (tr >= 0) {
        exp_set_bool(&t, tr);
      } else if (!exp_text_number(t.text, t.length, &t)) {
        return 2;
      }
    } else if (!exp_text_number(t.text, t.length, &t)) {
      return 2;
    }
  }
  bool xi = x.type == EXP_INT || x.type == EXP_BOOL, yi = y.type == EXP_INT || y.type == EXP_BOOL;
  if (xi && yi) {
    *result = x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    return 1;
  }
  double rx = real_of(x), ry = real_of(y);
  if ((!xi && isnan(rx)) || (!yi && isnan(ry))) return 0;
  if (xi) *result = compare_int_real(x.i, ry);
  else if (yi) *result = -compare_int_real(y.i, rx);
  else *result = rx < ry ? -1 : (rx > ry ? 1 : 0);
  return 1;
}

/* One arithmetic operation on two values (neither null, both converted to
** numbers) into *out: of numbers as arithmetic_numbers does; a date moved
** by a number stays a date, and two dates differ by days. */
static void arithmetic(Op op, const exp_value& a, const exp_value& b, exp_value* out) {
  bool ad = a.type == EXP_DATE, bd = b.type == EXP_DATE;
  if (!ad && !bd) return arithmetic_numbers(op, a, b, out);
  double r;
  if (!real_arithmetic(op, real_of(a), real_of(b), &r)) return exp_set_null(out);
  int type = EXP_REAL;
  if ((op == OP_ADD && (ad != bd)) || (op == OP_SUB && ad && !bd)) type = EXP_DATE;
  exp_set_real(out, r, type);
}

/* See exprvalue_internal.h. */
void arithmetic_any(uint32_t op, const exp_value& a, const exp_value& b, Arena& arena, exp_value* out) {
  exp_value x, y;
  convert(a, k_to_number, arena, &x);
  convert(b, k_to_number, arena, &y);
  if (x.type == EXP_NULL || y.type == EXP_NULL) exp_set_null(out);
  else arithmetic((Op)op, x, y, out);
}

/* See exprvalue_internal.h. */
bool concatenate(const exp_value& a, const exp_value& b, Arena& arena, exp_value* out) {
  exp_value x, y;
  if (!text_form(a, arena, &x) || !text_form(b, arena, &y)) return false;
  if (x.type == EXP_NULL || y.type == EXP_NULL) {
    exp_set_null(out);
    return true;
  }
  char* joined = arena.alloc(x.length + y.length + 1);
  if (joined == nullptr) return false;
  if (x.length) memcpy(joined, x.text, x.length);
  if (y.length) memcpy(joined + x.length, y.text, y.length);
  joined[x.length + y.length] = '\0';
  exp_set_text(out, joined, x.length + y.length);
  return true;
}

}  // namespace exp_detail

/* See exprengine.h. */
extern "C" void exp_value_free(exp_value* value) {
  if (value == nullptr) return;
  free(value->storage);
  exp_set_null(value);
}

/* See exprengine.h. */
extern "C" int exp_text_number(const char* text, size_t length, exp_value* number) {
  if (text == nullptr || number == nullptr) return 0;
  size_t i = 0, end = length;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < end && blank(text[i])) i++;
  while (end > i && blank(text[end - 1])) end--;
  size_t start = i;
  if (i < end && (text[i] == '+' || text[i] == '-')) i++;
  size_t digits = 0;
  while (i < end && exp_detail::is_digit((unsigned char)text[i])) i++, digits++;
  bool whole = true;
  if (i < end && text[i] == '.') {
    whole = false;
    i++;
    while (i < end && exp_detail::is_digit((unsigned char)text[i])) i++, digits++;
  }
  if (digits == 0) return 0;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    whole = false;
    i++;
    if (i < end && (text[i] == '+' || text[i] == '-')) i++;
    size_t e = 0;
    while (i < end && exp_detail::is_digit((unsigned char)text[i])) i++, e++;
    if (e == 0) return 0;
  }
  if (i != end) return 0;
  if (whole) {
    const char* p = text + start;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') p++;
    uint64_t v = 0;
    bool fits = true;
    for (; p < text + end; p++) {
      if (v > (UINT64_MAX - 9) / 10) fits = false;
      v = v * 10 + (uint64_t)(*p - '0');
    }
    if (fits && (negative ? v <= (uint64_t)INT64_MAX + 1 : v <= (uint64_t)INT64_MAX)) {
      exp_set_int(number, negative ? (int64_t)(0 - v) : (int64_t)v);
      return 1;
    }
  }
  std::string copy(text + start, end - start);
  locale_t c = np_c_locale();
  exp_set_real(number, c == (locale_t)0 ? 0.0 : strtod_l(copy.c_str(), nullptr, c), EXP_REAL);
  return 1;
}

