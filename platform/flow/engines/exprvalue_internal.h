/*
** The operations on values of the expression engine, written once for the
** two places that perform them: the evaluator (expreval.cc), row after
** row, and the folding of constant parts (exprtyped.cc), once at compile
** time. Both call these and no copy of their own, so a folded constant is
** the value the evaluation would have given. What runs on every row of a
** typed expression is inline here, for the evaluator's steps to take in
** place; the conversions and the general orders and arithmetic, which the
** typed form leaves to operands of unknown type, are in exprvalue.cc.
** Nothing outside the expression engine includes this header.
*/
#ifndef PLATFORM_EXPRVALUE_INTERNAL_H
#define PLATFORM_EXPRVALUE_INTERNAL_H

#include <math.h>
#include <stdint.h>
#include <string.h>

#include "exprengine.h"
#include "exprengine_internal.h"

namespace exp_detail {

/* ---- conversions and general operations (exprvalue.cc) ---- */

/* The truth of a value: 1, 0, or -1 for null. A number is true when it is
** not 0; a text by the words true and false (any case) or as a number;
** any other text is false. */
int truth(const exp_value& v);

/* Converts in to type (a value type or a pseudo code) into *out; a value
** that does not convert becomes null. false only when memory ran out. */
bool convert(const exp_value& in, int type, Arena& arena, exp_value* out);

/* Orders two values for a comparison: 1 with *order set, 0 for a null
** result, 2 for a comparison that is false whatever the operator. */
int order(const exp_value& a, const exp_value& b, int* result);

/* Arithmetic op of any two values: both read as numbers first. */
void arithmetic_any(uint32_t op, const exp_value& a, const exp_value& b, Arena& arena, exp_value* out);

/* x & y into the arena; false when memory ran out. */
bool concatenate(const exp_value& a, const exp_value& b, Arena& arena, exp_value* out);

/* ---- what the steps take in place ---- */

inline double real_of(const exp_value& v) { return v.type == EXP_INT || v.type == EXP_BOOL ? (double)v.i : v.r; }

/* truth with its two commonest cases in place. */
[[gnu::always_inline]] inline int truth_of(const exp_value& v) {
  if (v.type == EXP_BOOL) return v.i != 0;
  if (v.type == EXP_NULL) return -1;
  return truth(v);
}

inline void set_truth(exp_value* v, int t) {
  if (t < 0) exp_set_null(v);
  else exp_set_bool(v, t != 0);
}

/* Compares an integer with a real exactly: -1, 0 or 1. */
inline int compare_int_real(int64_t a, double b) {
  if (b >= 9223372036854775808.0) return -1;
  if (b < -9223372036854775808.0) return 1;
  double fa = (double)a;
  if (fa < b) return -1;
  if (fa > b) return 1;
  /* The same double: compare the integer with the real's integer part. */
  int64_t ib = (int64_t)b;
  if (a != ib) return a < ib ? -1 : 1;
  double frac = b - (double)ib;
  return frac > 0 ? -1 : (frac < 0 ? 1 : 0);
}

/* The byte order of two texts: -1, 0 or 1. */
inline int order_texts(const exp_value& a, const exp_value& b) {
  size_t n = a.length < b.length ? a.length : b.length;
  int c = n ? memcmp(a.text, b.text, n) : 0;
  if (c == 0) c = a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

/* A value that is whole already (every stack slot is, from its push on)
** becomes a null, a truth, an integer or a real by its type and payload
** alone; the fields its type does not read keep what they held. */
inline void put_null(exp_value* v) { v->type = EXP_NULL; }
inline void put_bool(exp_value* v, bool b) {
  v->type = EXP_BOOL;
  v->i = b;
}
inline void put_int(exp_value* v, int64_t i) {
  v->type = EXP_INT;
  v->i = i;
}
inline void put_real(exp_value* v, double r) {
  v->type = EXP_REAL;
  v->r = r;
}
inline void put_truth(exp_value* v, int t) {
  if (t < 0) put_null(v);
  else put_bool(v, t != 0);
}

/* order for two numbers (integers, reals or null). */
[[gnu::always_inline]] inline int order_numbers(const exp_value& x, const exp_value& y, int* result) {
  if (x.type == EXP_NULL || y.type == EXP_NULL) return 0;
  bool xi = x.type == EXP_INT, yi = y.type == EXP_INT;
  if (xi && yi) {
    *result = x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    return 1;
  }
  if ((!xi && isnan(x.r)) || (!yi && isnan(y.r))) return 0;
  if (xi) *result = compare_int_real(x.i, y.r);
  else if (yi) *result = -compare_int_real(y.i, x.r);
  else *result = x.r < y.r ? -1 : (x.r > y.r ? 1 : 0);
  return 1;
}

/* The result of comparison op from order's answer r and its order o. */
[[gnu::always_inline]] inline void set_comparison(uint32_t op, int r, int o, exp_value* out) {
  if (r == 0) return put_null(out);
  bool b = false;
  if (r == 1) {
    switch ((Op)op) {
      case OP_EQ: b = o == 0; break;
      case OP_NE: b = o != 0; break;
      case OP_LT: b = o < 0; break;
      case OP_LE: b = o <= 0; break;
      case OP_GT: b = o > 0; break;
      default: b = o >= 0; break;
    }
  }
  put_bool(out, b);
}

/* Comparison op of the value on top and a constant (constant on the right
** when kRight), the result in place of the value; two texts are ordered
** here, as order's first case does. */
[[gnu::always_inline]] inline void compare_with_constant(uint32_t op, exp_value& top, const exp_value& k,
                                                         bool kRight) {
  int o = 0, r = 1;
  bool numbers = (top.type == EXP_INT || top.type == EXP_REAL) && (k.type == EXP_INT || k.type == EXP_REAL);
  if (top.type == EXP_TEXT && k.type == EXP_TEXT && (op == OP_EQ || op == OP_NE)) {
    /* Equal texts are of one length first: most differ there. */
    bool equal = top.length == k.length && (k.length == 0 || memcmp(top.text, k.text, k.length) == 0);
    return put_bool(&top, op == OP_EQ ? equal : !equal);
  }
  if (top.type == EXP_TEXT && k.type == EXP_TEXT) o = kRight ? order_texts(top, k) : order_texts(k, top);
  else if (numbers) r = kRight ? order_numbers(top, k, &o) : order_numbers(k, top, &o); /* what order does for them */
  else r = kRight ? order(top, k, &o) : order(k, top, &o);
  set_comparison(op, r, o, &top);
}

/* Arithmetic op of two reals into *r; false for a division or remainder
** by zero, whose result is null. */
[[gnu::always_inline]] inline bool real_arithmetic(uint32_t op, double x, double y, double* r) {
  switch ((Op)op) {
    case OP_ADD: *r = x + y; return true;
    case OP_SUB: *r = x - y; return true;
    case OP_MUL: *r = x * y; return true;
    case OP_DIV:
      if (y == 0) return false;
      *r = x / y;
      return true;
    default:
      if (y == 0) return false;
      *r = fmod(x, y);
      return true;
  }
}

/* Arithmetic op of two numbers (integers, reals or null); out may be a
** or b (arithmetic reads both before it writes). Values pass by reference
** and are read field by field: a whole copy of a value just stored field
** by field would wait for those stores. */
[[gnu::always_inline]] inline void arithmetic_numbers(uint32_t op, const exp_value& a, const exp_value& b,
                                                      exp_value* out) {
  if (a.type == EXP_NULL || b.type == EXP_NULL) return put_null(out);
  /* arithmetic without dates: integers stay integers unless they
  ** overflow, and a division, or a real operand, gives a real. */
  if (a.type == EXP_INT && b.type == EXP_INT && op != OP_DIV) {
    int64_t r;
    switch ((Op)op) {
      case OP_ADD:
        if (!__builtin_add_overflow(a.i, b.i, &r)) return put_int(out, r);
        break;
      case OP_SUB:
        if (!__builtin_sub_overflow(a.i, b.i, &r)) return put_int(out, r);
        break;
      case OP_MUL:
        if (!__builtin_mul_overflow(a.i, b.i, &r)) return put_int(out, r);
        break;
      default:
        if (b.i == 0) return put_null(out);
        return put_int(out, b.i == -1 ? 0 : a.i % b.i);
    }
  }
  double r;
  if (!real_arithmetic(op, a.type == EXP_INT ? (double)a.i : a.r, b.type == EXP_INT ? (double)b.i : b.r, &r))
    return put_null(out);
  put_real(out, r);
}

/* -a, read as a number first. */
inline void negate(const exp_value& a, Arena& arena, exp_value* out) {
  exp_value n;
  convert(a, k_to_number, arena, &n);
  if (n.type == EXP_INT && n.i != INT64_MIN) exp_set_int(out, -n.i);
  else if (n.type == EXP_INT) exp_set_real(out, -(double)n.i, EXP_REAL);
  else if (n.type == EXP_NULL) exp_set_null(out);
  else exp_set_real(out, -n.r, EXP_REAL);
}

/* and (isAnd) or or of two truths (1, 0, -1 for null), three-valued. */
inline int logic(bool isAnd, int x, int y) {
  if (isAnd) return (x == 0 || y == 0) ? 0 : (x < 0 || y < 0 ? -1 : 1);
  return (x == 1 || y == 1) ? 1 : (x < 0 || y < 0 ? -1 : 0);
}

}  // namespace exp_detail

#endif /* PLATFORM_EXPRVALUE_INTERNAL_H */
