/*
** The expression engine: symbols, the function catalogue, the compiler and
** the evaluator of the language that exprengine.h describes.
**
** Why a stack machine. The compiler parses by recursive descent but keeps
** recursion for parentheses and calls only (operator chains and unary
** chains are loops), so its depth is bounded by EXP_MAX_DEPTH. It emits
** postfix code in one pass; the evaluator runs that code over a value
** stack sized at compile time, without recursion, so a 65 536-byte chain of
** operators costs neither the compiler nor the evaluator its stack. and and
** or jump over their right operand when the left one decides the result.
**
** Why a typed form. Rules run their expression once per row, so the parsed
** code is rewritten once at compile time (see "the typed form" below): what
** is constant is computed then, and where the operands' types are known
** (typed symbols, constants) the operations skip the conversions that the
** general ones make on every evaluation. The general operations stay for
** the rest and give the same values.
**
** Bounds. Text EXP_MAX_TEXT bytes, nesting EXP_MAX_DEPTH, arguments
** EXP_MAX_ARGS. Positions are lines and columns from 1, columns counted in
** characters (every byte that does not continue a UTF-8 sequence).
**
** Compiled code is immutable: per-evaluation state (the stack and the
** memory of texts made on the way) lives in the evaluation. Tested by
** exprengine_test.cc and fuzz/fuzz_expression.cc.
*/
#include "exprengine.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <charconv>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "baseclass.h"
#include "cnumber.h"

namespace {

std::atomic<unsigned> g_refuse{0}; /* the test hook's armed refusals */
std::atomic<bool> g_plainCode{false}; /* the test hook's plain compiles */

bool take_refusal(unsigned what) { return (g_refuse.fetch_and(~what) & what) != 0; }

/* Names compare without regard to case; the language's names are ASCII. */
std::string fold(const char* text, size_t length) {
  std::string out(text, length);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

bool name_start(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; }
bool name_char(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

bool valid_name(const char* name) {
  if (name == nullptr || !name_start((unsigned char)name[0])) return false;
  for (const char* p = name + 1; *p; p++)
    if (!name_char((unsigned char)*p)) return false;
  return true;
}

/* A name or text as it goes into a message: at most 60 characters, cut at
** a character, with "..." when it was longer. */
std::string shown(const char* text, size_t length) {
  size_t chars = 0, i = 0;
  while (i < length) {
    if (((unsigned char)text[i] & 0xC0) != 0x80) {
      if (chars == 60) break;
      chars++;
    }
    i++;
  }
  std::string out(text, i);
  if (i < length) out += "...";
  return out;
}

/* Operations of the compiled code. */
enum Op : uint8_t {
  OP_CONST,    /* push constant a */
  OP_SYM,      /* push the value of symbol a */
  OP_NEG,
  OP_NOT,
  OP_ADD,
  OP_SUB,
  OP_MUL,
  OP_DIV,
  OP_MOD,
  OP_CAT,
  OP_EQ,
  OP_NE,
  OP_LT,
  OP_LE,
  OP_GT,
  OP_GE,
  OP_AND_JUMP, /* a false top: make it false and jump to a; else keep its truth */
  OP_AND,
  OP_OR_JUMP,  /* a true top: make it true and jump to a; else keep its truth */
  OP_OR,
  OP_CALL,     /* call function a with b arguments; c indexes its position */
  /* The typed form (optimize below); a "number" is an integer, a real or
  ** null. */
  OP_SYM_AS_IS, /* push the value of text symbol a as the resolver gives it */
  OP_SYM_TYPED, /* push the value of symbol a converted to its type b */
  OP_CALL_AS_IS, /* OP_CALL whose arguments are of their parameters' types */
  /* One operation per arithmetic or comparison and operand form, three
  ** forms each: of two numbers on the stack (OP_NUM_ADD), of the number on
  ** top and number constant a (OP_NUM_K_ADD), of number constant a and the
  ** number on top (OP_K_NUM_ADD); for comparisons of any values also with a
  ** constant a on the right (OP_CMP_K_EQ) or on the left (OP_K_CMP_EQ). */
#define VQ_TYPED_ARITHMETIC(X) X(ADD) X(SUB) X(MUL) X(DIV) X(MOD)
#define VQ_TYPED_COMPARISON(X) X(EQ) X(NE) X(LT) X(LE) X(GT) X(GE)
#define VQ_ARITHMETIC_OPS(n) OP_NUM_##n, OP_NUM_K_##n, OP_K_NUM_##n,
#define VQ_COMPARISON_OPS(n) OP_CMP_NUM_##n, OP_CMP_NUM_K_##n, OP_K_CMP_NUM_##n, OP_CMP_K_##n, OP_K_CMP_##n,
  VQ_TYPED_ARITHMETIC(VQ_ARITHMETIC_OPS)
  VQ_TYPED_COMPARISON(VQ_COMPARISON_OPS)
  OP_END         /* the end of the code, after its last operation */
};

struct Ins {
  uint8_t op;
  uint32_t a;
  uint32_t b;
  uint32_t c;
};

struct Function {
  std::string name, parms, description;
  int minp, maxp;
  char ret;
  int retLength;
  exp_function impl;
  void* user;
  /* The conversion target of each argument, by letterType (filled at
  ** registration, so a call reads it without decoding the letters). */
  uint8_t types[EXP_MAX_ARGS];
  /* The conversion target of parameter i. */
  char letter(int i) const {
    if (parms.empty()) return 'a';
    return i < (int)parms.size() ? parms[i] : parms.back();
  }
};

/* Pseudo type codes of conversions beside the value types. */
const int k_to_number = 6; /* an integer or a real (a date stays a date) */
const int k_to_any = 7;

/* The conversion of a parameter letter. */
inline int letterType(char letter) {
  switch (letter) {
    case 's': return EXP_TEXT;
    case 'n': return k_to_number;
    case 'b': return EXP_BOOL;
    case 'd': return EXP_DATE;
    default: return k_to_any;
  }
}

struct Symbol {
  std::string name;
  exp_symbol record;
};

/* Memory of one evaluation: a block in place and heap blocks after it,
** each heap block holding the one before it in its first word (a chain an
** evaluation that needs none never builds). */
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    while (last_ != nullptr) {
      char* before;
      memcpy(&before, last_, sizeof before);
      free(last_);
      last_ = before;
    }
  }
  char* alloc(size_t size) {
    size = (size + 7) & ~(size_t)7;
    if (size <= sizeof local_ - used_) {
      char* p = local_ + used_;
      used_ += size;
      return p;
    }
    if (size <= room_) {
      char* p = top_;
      top_ += size;
      room_ -= size;
      return p;
    }
    size_t block = size > 4096 ? size : 4096;
    if (block > SIZE_MAX - 8) return nullptr;
    char* b = (char*)malloc(block + 8);
    if (b == nullptr) return nullptr;
    memcpy(b, &last_, sizeof last_);
    last_ = b;
    top_ = b + 8 + size;
    room_ = block - size;
    return b + 8;
  }

 private:
  alignas(8) char local_[1024];
  size_t used_ = 0;
  char* last_ = nullptr; /* the newest heap block */
  char* top_ = nullptr;
  size_t room_ = 0;
};

}  // namespace

struct exp_pcode {
  std::vector<Ins> code;
  std::vector<exp_value> constants;
  std::vector<std::unique_ptr<std::string>> texts; /* the constants' texts */
  std::vector<std::pair<int, int>> positions;      /* of the calls, for their errors */
  uint64_t generation = 0;                         /* of the symbols it was compiled against */
  size_t depth = 0;                                /* of the value stack */
};

struct exp_engine {
  std::vector<Function> functions;
  std::unordered_map<std::string, int> functionIndex; /* folded name -> index */
  std::vector<Symbol> symbols;
  std::unordered_map<std::string, int> symbolIndex;   /* folded name -> index */
  uint64_t generation = 1;                            /* raised by exp_erase_symbols */
  std::unordered_set<exp_pcode*> codes;               /* not yet freed */
  std::vector<std::pair<void (*)(void*), void*>> cleanups;
  std::vector<std::string> required;                  /* of exp_determine_symbols */
  size_t nextRequired = 0;
  int errorCode = EXP_OK;
  std::string errorText;
  int errorLine = 0, errorColumn = 0;

  int ok() {
    errorCode = EXP_OK;
    errorText.clear();
    errorLine = errorColumn = 0;
    return EXP_OK;
  }
  int fail(int code, std::string text, int line = 0, int column = 0) {
    errorCode = code;
    errorText = std::move(text);
    errorLine = line;
    errorColumn = column;
    return code;
  }
};

struct exp_call {
  exp_engine* engine;
  Arena* arena;
  const char* error; /* exp_call_fail's text, in the arena; none before */
};

/* ====================================================================== */
/* Values                                                                  */

namespace {

double real_of(const exp_value& v) { return v.type == EXP_INT || v.type == EXP_BOOL ? (double)v.i : v.r; }

/* The truth of a value: 1, 0, or -1 for null. A number is true when it is
** not 0; a text by the words true and false (any case) or as a number;
** any other text is false. */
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

/* truth with its two commonest cases in place. */
[[gnu::always_inline]] inline int truth_of(const exp_value& v) {
  if (v.type == EXP_BOOL) return v.i != 0;
  if (v.type == EXP_NULL) return -1;
  return truth(v);
}

void set_truth(exp_value* v, int t) {
  if (t < 0) exp_set_null(v);
  else exp_set_bool(v, t != 0);
}

/* The text form of a value into the arena (null stays null). */
bool text_form(const exp_value& v, Arena& arena, exp_value* out) {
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

/* Converts in to type (a value type or a pseudo code) into *out; a value
** that does not convert becomes null. false only when memory ran out. */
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

/* Orders two values for a comparison: 1 with *order set, 0 for a null
** result, 2 for a comparison that is false whatever the operator. */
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


/* ---- the operations, shared by the evaluator and the folding of constant
** parts, so that both give the same values ---- */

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

/* Comparison op of the value on top and a constant (constant on the right
** when kRight), the result in place of the value; two texts are ordered
** here, as order's first case does. */
inline void compare_with_constant(uint32_t op, exp_value& top, const exp_value& k, bool kRight);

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

/* Arithmetic op of two numbers (integers, reals or null); out may be a
** or b (arithmetic reads both before it writes). Values pass by reference
** and are read field by field: a whole copy of a value just stored field
** by field would wait for those stores. */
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

/* One arithmetic operation on two values (neither null, both converted to
** numbers) into *out: of numbers as above; a date moved by a number stays a
** date, and two dates differ by days. */
void arithmetic(Op op, const exp_value& a, const exp_value& b, exp_value* out) {
  bool ad = a.type == EXP_DATE, bd = b.type == EXP_DATE;
  if (!ad && !bd) return arithmetic_numbers(op, a, b, out);
  double r;
  if (!real_arithmetic(op, real_of(a), real_of(b), &r)) return exp_set_null(out);
  int type = EXP_REAL;
  if ((op == OP_ADD && (ad != bd)) || (op == OP_SUB && ad && !bd)) type = EXP_DATE;
  exp_set_real(out, r, type);
}

/* Arithmetic op of any two values: both read as numbers first. */
void arithmetic_any(uint32_t op, const exp_value& a, const exp_value& b, Arena& arena, exp_value* out) {
  exp_value x, y;
  convert(a, k_to_number, arena, &x);
  convert(b, k_to_number, arena, &y);
  if (x.type == EXP_NULL || y.type == EXP_NULL) exp_set_null(out);
  else arithmetic((Op)op, x, y, out);
}

void negate(const exp_value& a, Arena& arena, exp_value* out) {
  exp_value n;
  convert(a, k_to_number, arena, &n);
  if (n.type == EXP_INT && n.i != INT64_MIN) exp_set_int(out, -n.i);
  else if (n.type == EXP_INT) exp_set_real(out, -(double)n.i, EXP_REAL);
  else if (n.type == EXP_NULL) exp_set_null(out);
  else exp_set_real(out, -n.r, EXP_REAL);
}

/* x & y into the arena; false when memory ran out. */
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

/* and (isAnd) or or of two truths (1, 0, -1 for null), three-valued. */
inline int logic(bool isAnd, int x, int y) {
  if (isAnd) return (x == 0 || y == 0) ? 0 : (x < 0 || y < 0 ? -1 : 1);
  return (x == 1 || y == 1) ? 1 : (x < 0 || y < 0 ? -1 : 0);
}

}  // namespace

extern "C" void exp_value_free(exp_value* value) {
  if (value == nullptr) return;
  free(value->storage);
  exp_set_null(value);
}

extern "C" int exp_text_number(const char* text, size_t length, exp_value* number) {
  if (text == nullptr || number == nullptr) return 0;
  size_t i = 0, end = length;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (i < end && blank(text[i])) i++;
  while (end > i && blank(text[end - 1])) end--;
  size_t start = i;
  if (i < end && (text[i] == '+' || text[i] == '-')) i++;
  size_t digits = 0;
  while (i < end && is_digit((unsigned char)text[i])) i++, digits++;
  bool whole = true;
  if (i < end && text[i] == '.') {
    whole = false;
    i++;
    while (i < end && is_digit((unsigned char)text[i])) i++, digits++;
  }
  if (digits == 0) return 0;
  if (i < end && (text[i] == 'e' || text[i] == 'E')) {
    whole = false;
    i++;
    if (i < end && (text[i] == '+' || text[i] == '-')) i++;
    size_t e = 0;
    while (i < end && is_digit((unsigned char)text[i])) i++, e++;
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

/* ====================================================================== */
/* Engines, functions and symbols                                          */

extern "C" exp_engine* exp_init(void) {
  if (take_refusal(EXP_TEST_REFUSE_INIT)) return nullptr;
  return new (std::nothrow) exp_engine();
}

extern "C" void exp_clean(exp_engine* engine) {
  if (engine == nullptr) return;
  for (auto it = engine->cleanups.rbegin(); it != engine->cleanups.rend(); ++it) it->first(it->second);
  for (exp_pcode* code : engine->codes) delete code;
  delete engine;
}

extern "C" int exp_on_clean(exp_engine* engine, void (*fn)(void*), void* data) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (fn == nullptr) return engine->fail(EXP_ERR_ARGUMENT, "no clean-up function was given");
  try {
    engine->cleanups.emplace_back(fn, data);
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_error_info(exp_engine* engine, int* code, const char** text, int* line, int* column) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (code != nullptr) *code = engine->errorCode;
  if (text != nullptr) *text = engine->errorText.c_str();
  if (line != nullptr) *line = engine->errorLine;
  if (column != nullptr) *column = engine->errorColumn;
  return EXP_OK;
}

extern "C" int exp_fail(exp_engine* engine, int code, const char* text) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  return engine->fail(code, text != nullptr ? text : "");
}

extern "C" void exp_test_refuse(unsigned what) { g_refuse.store(what); }

extern "C" void exp_test_plain_code(int on) { g_plainCode.store(on != 0); }

extern "C" int exp_test_code_length(const exp_pcode* code) {
  return code == nullptr ? 0 : (int)code->code.size() - 1; /* without OP_END */
}

extern "C" int exp_register_function(exp_engine* engine, const char* name, int minp, int maxp,
                                     const char* parms, char ret, int ret_length, const char* description,
                                     exp_function impl, void* user) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (take_refusal(EXP_TEST_REFUSE_REGISTER))
    return engine->fail(EXP_ERR_REFUSED, "the registration was refused by the test hook");
  if (!valid_name(name))
    return engine->fail(EXP_ERR_ARGUMENT, "a function name must be a letter, '_' or '$' followed by letters, digits, '_' or '$'");
  if (minp < 0 || maxp < minp || maxp > EXP_MAX_ARGS)
    return engine->fail(EXP_ERR_ARGUMENT, "the parameter counts of " + shown(name, strlen(name)) + " are not 0 <= min <= max <= 64");
  if (parms == nullptr) parms = "";
  for (const char* p = parms; *p; p++)
    if (strchr("snbda", *p) == nullptr)
      return engine->fail(EXP_ERR_ARGUMENT, "the parameter types of " + std::string(name) + " may hold only s, n, b, d and a");
  if (ret == '\0' || strchr("snbda", ret) == nullptr)
    return engine->fail(EXP_ERR_ARGUMENT, "the return type of " + std::string(name) + " must be s, n, b, d or a");
  try {
    std::string key = fold(name, strlen(name));
    if (engine->functionIndex.count(key))
      return engine->fail(EXP_ERR_EXISTS, "a function named " + std::string(name) + " is registered already");
    Function f{name, parms, description != nullptr ? description : "", minp, maxp, ret, ret_length, impl, user, {}};
    for (int i = 0; i < EXP_MAX_ARGS; i++) f.types[i] = (uint8_t)letterType(f.letter(i));
    engine->functions.push_back(std::move(f));
    engine->functionIndex.emplace(std::move(key), (int)engine->functions.size() - 1);
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_get_function_count(exp_engine* engine) {
  return engine == nullptr ? 0 : (int)engine->functions.size();
}

extern "C" int exp_get_function_info(exp_engine* engine, int index, exp_function_info* info) {
  if (engine == nullptr || info == nullptr) return EXP_ERR_ARGUMENT;
  if (index < 0 || index >= (int)engine->functions.size())
    return engine->fail(EXP_ERR_RANGE, "there is no function number " + std::to_string(index));
  const Function& f = engine->functions[(size_t)index];
  info->name = f.name.c_str();
  info->minp = f.minp;
  info->maxp = f.maxp;
  info->parms = f.parms.c_str();
  info->ret = f.ret;
  info->ret_length = f.retLength;
  info->description = f.description.c_str();
  return engine->ok();
}

extern "C" char* exp_call_alloc(exp_call* call, size_t size) {
  return call == nullptr ? nullptr : call->arena->alloc(size == 0 ? 1 : size);
}

extern "C" int exp_call_fail(exp_call* call, const char* text) {
  if (call == nullptr) return EXP_ERR_EVAL;
  call->error = "the function failed";
  if (text != nullptr && *text) {
    size_t n = strlen(text);
    char* kept = call->arena->alloc(n + 1);
    if (kept != nullptr) {
      memcpy(kept, text, n + 1);
      call->error = kept;
    }
  }
  return EXP_ERR_EVAL;
}

extern "C" int exp_add_symbol(exp_engine* engine, const char* name, int type, int size, int scale, unsigned flags) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (name == nullptr || *name == '\0') return engine->fail(EXP_ERR_ARGUMENT, "a symbol needs a name");
  if (type < EXP_BOOL || type > EXP_DATE)
    return engine->fail(EXP_ERR_ARGUMENT, "the type code of a symbol must lie between 1 and 5");
  if ((flags & ~(unsigned)EXP_SYMBOL_OWN) != 0)
    return engine->fail(EXP_ERR_ARGUMENT, "the only flag of a symbol is 0x100");
  try {
    std::string key = fold(name, strlen(name));
    if (engine->symbolIndex.count(key)) return engine->ok();
    Symbol s{name, {(unsigned)type | flags, size, scale}};
    engine->symbols.push_back(std::move(s));
    engine->symbolIndex.emplace(std::move(key), (int)engine->symbols.size() - 1);
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_symbol_count(exp_engine* engine) { return engine == nullptr ? 0 : (int)engine->symbols.size(); }

extern "C" int exp_symbol_get(exp_engine* engine, int index, exp_symbol* symbol) {
  if (engine == nullptr || symbol == nullptr) return EXP_ERR_ARGUMENT;
  if (index < 0 || index >= (int)engine->symbols.size())
    return engine->fail(EXP_ERR_RANGE, "there is no symbol number " + std::to_string(index));
  *symbol = engine->symbols[(size_t)index].record;
  return engine->ok();
}

extern "C" int exp_symbol_name_get(exp_engine* engine, int index, const char** name) {
  if (engine == nullptr || name == nullptr) return EXP_ERR_ARGUMENT;
  if (index < 0 || index >= (int)engine->symbols.size())
    return engine->fail(EXP_ERR_RANGE, "there is no symbol number " + std::to_string(index));
  *name = engine->symbols[(size_t)index].name.c_str();
  return engine->ok();
}

extern "C" int exp_erase_symbols(exp_engine* engine) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  engine->symbols.clear();
  engine->symbolIndex.clear();
  engine->generation++;
  return engine->ok();
}

/* ====================================================================== */
/* The compiler                                                            */

namespace {

enum Tok {
  T_END,
  T_NAME,
  T_INT,
  T_REAL,
  T_TEXT,
  T_TRUE,
  T_FALSE,
  T_NULL,
  T_AND,
  T_OR,
  T_NOT,
  T_OP,     /* an operator; op holds its operation */
  T_LPAREN,
  T_RPAREN,
  T_COMMA
};

struct Token {
  Tok kind = T_END;
  Op op = OP_CONST;
  size_t start = 0, length = 0; /* bytes of the text */
  int line = 1, column = 1;
  int64_t i = 0;
  double r = 0;
  std::string text;             /* of a text literal, quotes undone */
};

/* Thrown to end a compile with the engine's error set. */
struct CompileError {};

/* The kind of a parsed part, for the condition check. */
enum Kind { K_VALUE, K_CONDITION };

class Compiler {
 public:
  Compiler(exp_engine* engine, const char* text, size_t length, bool resolve, int lineBase, int columnShift)
      : e_(engine), s_(text), n_(length), resolve_(resolve), lineBase_(lineBase), columnShift_(columnShift) {}

  /* Parses the whole text; the code goes to *code (when compiling). */
  Kind run(exp_pcode* code) {
    code_ = code;
    next();
    if (tok_.kind == T_END) fail(EXP_ERR_SYNTAX, "the expression is empty", tok_);
    Kind k = parseOr();
    if (tok_.kind != T_END) fail(EXP_ERR_SYNTAX, "unexpected " + describe(tok_), tok_);
    return k;
  }
  const Token& first() const { return first_; }
  std::vector<std::string>& names() { return names_; }

  [[noreturn]] void fail(int code, const std::string& text, const Token& at) {
    int line = at.line + lineBase_ - 1;
    int column = at.column + (at.line == 1 ? columnShift_ : 0);
    e_->fail(code, text, line, column);
    throw CompileError();
  }

 private:
  /* ---- the lexer ---- */
  void advance() {
    unsigned char c = (unsigned char)s_[pos_];
    pos_++;
    if (c == '\n') {
      line_++;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      column_++;
    }
  }

  void next() {
    while (pos_ < n_ && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n' || s_[pos_] == '\f'))
      advance();
    Token t;
    t.start = pos_;
    t.line = line_;
    t.column = column_;
    if (pos_ >= n_) {
      t.kind = T_END;
      setToken(t);
      return;
    }
    unsigned char c = (unsigned char)s_[pos_];
    if (name_start(c)) {
      while (pos_ < n_ && name_char((unsigned char)s_[pos_])) advance();
      t.kind = T_NAME;
      t.length = pos_ - t.start;
      keyword(t);
    } else if (is_digit(c)) {
      number(t);
    } else if (c == '\'') {
      quoted(t);
    } else {
      advance();
      char d = pos_ < n_ ? s_[pos_] : '\0';
      t.kind = T_OP;
      switch (c) {
        case '(': t.kind = T_LPAREN; break;
        case ')': t.kind = T_RPAREN; break;
        case ',': t.kind = T_COMMA; break;
        case '+': t.op = OP_ADD; break;
        case '-': t.op = OP_SUB; break;
        case '&': t.op = OP_CAT; break;
        case '*': t.op = OP_MUL; break;
        case '/': t.op = OP_DIV; break;
        case '%': t.op = OP_MOD; break;
        case '=':
          t.op = OP_EQ;
          if (d == '=') advance();
          break;
        case '!':
          if (d != '=') {
            t.length = 1;
            fail(EXP_ERR_SYNTAX, "unexpected '!'", t);
          }
          advance();
          t.op = OP_NE;
          break;
        case '<':
          t.op = OP_LT;
          if (d == '=') advance(), t.op = OP_LE;
          else if (d == '>') advance(), t.op = OP_NE;
          break;
        case '>':
          t.op = OP_GT;
          if (d == '=') advance(), t.op = OP_GE;
          break;
        default: {
          char shownChar[16];
          if (c >= 0x21 && c < 0x7F) snprintf(shownChar, sizeof shownChar, "'%c'", c);
          else snprintf(shownChar, sizeof shownChar, "byte 0x%02X", c);
          fail(EXP_ERR_SYNTAX, std::string("unexpected character ") + shownChar, t);
        }
      }
      t.length = pos_ - t.start;
    }
    setToken(t);
  }

  void setToken(const Token& t) {
    tok_ = t;
    if (!haveFirst_) {
      first_ = t;
      haveFirst_ = true;
    }
  }

  void keyword(Token& t) {
    static const struct {
      const char* word;
      Tok kind;
    } k_words[] = {{"and", T_AND}, {"or", T_OR}, {"not", T_NOT}, {"true", T_TRUE}, {"false", T_FALSE}, {"null", T_NULL}};
    for (const auto& w : k_words)
      if (t.length == strlen(w.word) && strncasecmp(s_ + t.start, w.word, t.length) == 0) t.kind = w.kind;
  }

  void number(Token& t) {
    while (pos_ < n_ && is_digit((unsigned char)s_[pos_])) advance();
    if (pos_ + 1 < n_ && s_[pos_] == '.' && is_digit((unsigned char)s_[pos_ + 1])) {
      advance();
      while (pos_ < n_ && is_digit((unsigned char)s_[pos_])) advance();
    }
    if (pos_ < n_ && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      size_t at = pos_ + 1;
      if (at < n_ && (s_[at] == '+' || s_[at] == '-')) at++;
      if (at < n_ && is_digit((unsigned char)s_[at])) {
        while (pos_ < at) advance();
        while (pos_ < n_ && is_digit((unsigned char)s_[pos_])) advance();
      }
    }
    t.length = pos_ - t.start;
    if (pos_ < n_ && name_char((unsigned char)s_[pos_])) {
      fail(EXP_ERR_SYNTAX, "a number may not run into a name: " + shown(s_ + t.start, t.length + 1), t);
    }
    exp_value v;
    exp_text_number(s_ + t.start, t.length, &v);
    if (v.type == EXP_INT) {
      t.kind = T_INT;
      t.i = v.i;
    } else {
      t.kind = T_REAL;
      t.r = v.r;
    }
  }

  void quoted(Token& t) {
    advance();
    t.kind = T_TEXT;
    for (;;) {
      if (pos_ >= n_) {
        t.length = pos_ - t.start;
        fail(EXP_ERR_UNTERMINATED_TEXT, "the text that begins here has no closing quote", t);
      }
      char c = s_[pos_];
      if (c == '\'') {
        if (pos_ + 1 < n_ && s_[pos_ + 1] == '\'') {
          t.text += '\'';
          advance();
          advance();
          continue;
        }
        advance();
        break;
      }
      t.text += c;
      advance();
    }
    t.length = pos_ - t.start;
  }

  std::string describe(const Token& t) const {
    if (t.kind == T_END) return "end of the expression";
    std::string out = t.kind == T_NAME ? "name '" : t.kind == T_TEXT ? "text '" : "'";
    out.append(t.kind == T_TEXT ? shown(s_ + t.start + 1, t.length > 2 ? t.length - 2 : 0) : shown(s_ + t.start, t.length));
    out.push_back('\'');
    return out;
  }

  /* ---- code ---- */
  void emit(Op op, uint32_t a = 0, uint32_t b = 0, int pushes = 0) {
    if (code_ == nullptr) return;
    code_->code.push_back({op, a, b, 0});
    depth_ += pushes;
    if (depth_ > (long)code_->depth) code_->depth = (size_t)depth_;
  }
  void constant(const exp_value& v) {
    if (code_ == nullptr) return;
    code_->constants.push_back(v);
    emit(OP_CONST, (uint32_t)code_->constants.size() - 1, 0, 1);
  }
  size_t here() const { return code_ == nullptr ? 0 : code_->code.size(); }
  void patch(size_t at) {
    if (code_ != nullptr) code_->code[at].a = (uint32_t)code_->code.size();
  }

  void enter(const Token& at) {
    if (++nesting_ > EXP_MAX_DEPTH)
      fail(EXP_ERR_TOO_DEEP, "the expression nests parentheses and calls deeper than 256 levels", at);
  }

  /* ---- the grammar ---- */
  Kind parseOr() { return parseLogic(true); }

  /* or over and, and over not: the left operand decides alone when it is
  ** true (or) or false (and), so the right one is jumped over then. */
  Kind parseLogic(bool isOr) {
    Kind k = isOr ? parseLogic(false) : parseNot();
    while (tok_.kind == (isOr ? T_OR : T_AND)) {
      next();
      size_t jump = here();
      emit(isOr ? OP_OR_JUMP : OP_AND_JUMP);
      if (isOr) parseLogic(false);
      else parseNot();
      emit(isOr ? OP_OR : OP_AND, 0, 0, -1);
      patch(jump);
      k = K_CONDITION;
    }
    return k;
  }

  Kind parseNot() {
    size_t nots = 0;
    while (tok_.kind == T_NOT) {
      nots++;
      next();
    }
    Kind k = parseBinary(0);
    for (size_t i = 0; i < nots; i++) emit(OP_NOT);
    return nots ? K_CONDITION : k;
  }

  /* The binary levels, loosest first: comparisons, then + - &, then * / %;
  ** each is a loop over the next, so a chain costs no recursion. */
  static int level(Op op) {
    if (op >= OP_EQ && op <= OP_GE) return 0;
    if (op == OP_ADD || op == OP_SUB || op == OP_CAT) return 1;
    if (op == OP_MUL || op == OP_DIV || op == OP_MOD) return 2;
    return -1;
  }

  Kind parseBinary(int lvl) {
    if (lvl > 2) return parseUnary();
    Kind k = parseBinary(lvl + 1);
    while (tok_.kind == T_OP && level(tok_.op) == lvl) {
      Op op = tok_.op;
      next();
      parseBinary(lvl + 1);
      emit(op, 0, 0, -1);
      k = lvl == 0 ? K_CONDITION : K_VALUE;
    }
    return k;
  }

  Kind parseUnary() {
    size_t minus = 0;
    while (tok_.kind == T_OP && tok_.op == OP_SUB) {
      minus++;
      next();
    }
    Kind k = parsePrimary();
    for (size_t i = 0; i < minus; i++) emit(OP_NEG);
    return minus ? K_VALUE : k;
  }

  Kind parsePrimary() {
    Token t = tok_;
    exp_value v;
    switch (t.kind) {
      case T_INT: exp_set_int(&v, t.i); constant(v); next(); return K_VALUE;
      case T_REAL: exp_set_real(&v, t.r, EXP_REAL); constant(v); next(); return K_VALUE;
      case T_TRUE:
      case T_FALSE: exp_set_bool(&v, t.kind == T_TRUE); constant(v); next(); return K_CONDITION;
      case T_NULL: exp_set_null(&v); constant(v); next(); return K_VALUE;
      case T_TEXT:
        if (code_ != nullptr) {
          code_->texts.push_back(std::make_unique<std::string>(t.text));
          const std::string& kept = *code_->texts.back();
          exp_set_text(&v, kept.data(), kept.size());
          constant(v);
        }
        next();
        return K_VALUE;
      case T_LPAREN: {
        enter(t);
        next();
        Kind k = parseOr();
        if (tok_.kind != T_RPAREN) fail(EXP_ERR_SYNTAX, "expected ')' but found " + describe(tok_), tok_);
        nesting_--;
        next();
        return k;
      }
      case T_NAME: break;
      default: fail(EXP_ERR_SYNTAX, "unexpected " + describe(t), t);
    }
    next();
    if (tok_.kind == T_LPAREN) return parseCall(t);
    symbol(t);
    return K_VALUE;
  }

  void symbol(const Token& t) {
    std::string key = fold(s_ + t.start, t.length);
    if (!resolve_) {
      if (seen_.insert(key).second) names_.emplace_back(s_ + t.start, t.length);
      return;
    }
    auto it = e_->symbolIndex.find(key);
    if (it == e_->symbolIndex.end()) fail(EXP_ERR_UNKNOWN_SYMBOL, "unknown symbol '" + shown(s_ + t.start, t.length) + "'", t);
    emit(OP_SYM, (uint32_t)it->second, 0, 1);
  }

  Kind parseCall(const Token& name) {
    enter(tok_);
    const Function* f = nullptr;
    int index = -1;
    if (resolve_) {
      auto it = e_->functionIndex.find(fold(s_ + name.start, name.length));
      if (it == e_->functionIndex.end())
        fail(EXP_ERR_UNKNOWN_FUNCTION, "unknown function '" + shown(s_ + name.start, name.length) + "'", name);
      index = it->second;
      f = &e_->functions[(size_t)index];
    }
    next();
    int argc = 0;
    if (tok_.kind != T_RPAREN) {
      for (;;) {
        if (argc == EXP_MAX_ARGS) fail(EXP_ERR_ARG_COUNT, "a call may pass at most 64 arguments", tok_);
        parseOr();
        argc++;
        if (tok_.kind == T_COMMA) {
          next();
          continue;
        }
        if (tok_.kind != T_RPAREN) fail(EXP_ERR_SYNTAX, "expected ',' or ')' but found " + describe(tok_), tok_);
        break;
      }
    }
    nesting_--;
    next();
    if (f == nullptr) return K_VALUE;
    if (argc < f->minp || argc > f->maxp) {
      std::string wanted = f->minp == f->maxp ? std::to_string(f->minp) : std::to_string(f->minp) + " to " + std::to_string(f->maxp);
      fail(EXP_ERR_ARG_COUNT, f->name + " takes " + wanted + (f->maxp == 1 && f->minp == 1 ? " argument" : " arguments") +
                                  ", not " + std::to_string(argc), name);
    }
    if (code_ != nullptr) {
      code_->positions.emplace_back(name.line + lineBase_ - 1, name.column + (name.line == 1 ? columnShift_ : 0));
      emit(OP_CALL, (uint32_t)index, (uint32_t)argc, 1 - argc);
      code_->code.back().c = (uint32_t)code_->positions.size() - 1;
    }
    return f->ret == 'b' ? K_CONDITION : K_VALUE;
  }

  exp_engine* e_;
  const char* s_;
  size_t n_;
  bool resolve_;
  int lineBase_, columnShift_;
  size_t pos_ = 0;
  int line_ = 1, column_ = 1;
  Token tok_, first_;
  bool haveFirst_ = false;
  int nesting_ = 0;
  long depth_ = 0;
  exp_pcode* code_ = nullptr;
  std::vector<std::string> names_;
  std::unordered_set<std::string> seen_;
};

/* ---- the typed form ----
** The parsed code is rewritten once, in one pass over it with a stack of
** what is known of each value (its static kind, whether it is a constant
** and where its code begins):
**  - an operation whose operands are all constants is done now and becomes
**    a constant, through the same functions the evaluator uses; and/or
**    with a deciding constant on the left becomes that constant (the
**    evaluation jumps over the right operand then anyway);
**  - arithmetic and comparisons of two numbers (integer and real symbols,
**    number constants, negations and arithmetic of numbers) skip the
**    conversions, and a constant operand is taken from the constants in
**    place of the stack;
**  - a text symbol's value is pushed as the resolver gives it;
**  - a call whose arguments are already of their parameters' types skips
**    their conversion.
** Calls and symbols are never folded. Taking a constant operand out of the
** stack moves the code after it, so the jumps inside it move too: a cost
** bounded by the nesting depth times the code length. */

enum StaticKind { S_ANY, S_NUM, S_TEXT, S_BOOL, S_DATE };

int kindOfValue(const exp_value& v) {
  switch (v.type) {
    case EXP_INT:
    case EXP_REAL: return S_NUM;
    case EXP_TEXT: return S_TEXT;
    case EXP_BOOL: return S_BOOL;
    case EXP_DATE: return S_DATE;
    default: return S_ANY;
  }
}

bool letterTakes(char letter, int kind) {
  switch (letter) {
    case 's': return kind == S_TEXT;
    case 'n': return kind == S_NUM;
    case 'b': return kind == S_BOOL;
    case 'd': return kind == S_DATE;
    default: return true;
  }
}

bool isJump(uint8_t op) { return op == OP_AND_JUMP || op == OP_OR_JUMP; }
bool isArithmetic(uint8_t op) { return op >= OP_ADD && op <= OP_MOD; }
bool isComparison(uint8_t op) { return op >= OP_EQ && op <= OP_GE; }

/* The typed operation of arithmetic op in a form (0 two values, 1 a
** constant on the right, 2 a constant on the left). */
uint8_t numberOperation(uint8_t op, int form) { return (uint8_t)(OP_NUM_ADD + 3 * (op - OP_ADD) + form); }
/* The same of comparison op: forms 0 to 2 of numbers, 3 any value and a
** constant on the right, 4 a constant on the left. */
uint8_t comparisonOperation(uint8_t op, int form) { return (uint8_t)(OP_CMP_NUM_EQ + 5 * (op - OP_EQ) + form); }
/* Whether a typed operation takes its second operand from the constants. */
bool takesConstant(uint8_t op) {
  if (op >= OP_NUM_ADD && op < OP_CMP_NUM_EQ) return (op - OP_NUM_ADD) % 3 != 0;
  if (op >= OP_CMP_NUM_EQ && op <= OP_K_CMP_GE) return (op - OP_CMP_NUM_EQ) % 5 != 0;
  return false;
}

class Optimizer {
 public:
  Optimizer(exp_engine* engine, exp_pcode* code) : e_(engine), code_(code) {}

  void run() {
    const std::vector<Ins> in = code_->code;
    for (const Ins& i : in) step(i);
    code_->code.swap(out_);
    /* The depth of the new code: a jump leaves the depth as falling
    ** through does. */
    long depth = 0, most = 0;
    for (const Ins& i : code_->code) {
      switch ((Op)i.op) {
        case OP_CONST:
        case OP_SYM:
        case OP_SYM_AS_IS:
        case OP_SYM_TYPED: depth++; break;
        case OP_CALL:
        case OP_CALL_AS_IS: depth += 1 - (long)i.b; break;
        case OP_NEG:
        case OP_NOT:
        case OP_AND_JUMP:
        case OP_OR_JUMP: break;
        default:
          /* The other operations take two values and give one. */
          if (!takesConstant(i.op)) depth--;
          break;
      }
      if (depth > most) most = depth;
    }
    code_->depth = (size_t)most;
  }

 private:
  struct Entry {
    int kind;
    bool constant;
    uint32_t value; /* the constant's index */
    size_t start;   /* where its code begins */
  };

  Entry pop() {
    Entry top = stack_.back();
    stack_.pop_back();
    return top;
  }
  void emit(uint8_t op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) { out_.push_back({op, a, b, c}); }
  /* Replaces the code from start on with constant v. */
  void constantFrom(size_t start, const exp_value& v) {
    out_.resize(start);
    exp_value kept = v;
    kept.storage = nullptr;
    if (v.type == EXP_TEXT) {
      code_->texts.push_back(std::make_unique<std::string>(v.text, v.length));
      exp_set_text(&kept, code_->texts.back()->data(), code_->texts.back()->size());
    }
    code_->constants.push_back(kept);
    uint32_t index = (uint32_t)code_->constants.size() - 1;
    emit(OP_CONST, index);
    stack_.push_back({kindOfValue(kept), true, index, start});
  }
  /* Takes the one instruction at the constant out of the code. */
  void dropConstant(const Entry& k) {
    out_.erase(out_.begin() + (long)k.start);
    for (size_t i = k.start; i < out_.size(); i++)
      if (isJump(out_[i].op) && out_[i].a > k.start) out_[i].a--;
  }
  const exp_value& constant(const Entry& k) const { return code_->constants[k.value]; }

  /* op of constant operands into *v; false when it is not done now. */
  bool fold(uint8_t op, const exp_value* args, exp_value* v) {
    Arena arena;
    int o = 0;
    exp_set_null(v);
    switch ((Op)op) {
      case OP_NEG: negate(args[0], arena, v); return true;
      case OP_NOT: {
        int t = truth(args[0]);
        set_truth(v, t < 0 ? -1 : !t);
        return true;
      }
      case OP_ADD:
      case OP_SUB:
      case OP_MUL:
      case OP_DIV:
      case OP_MOD: arithmetic_any(op, args[0], args[1], arena, v); return true;
      case OP_CAT:
        if (!concatenate(args[0], args[1], arena, v)) return false;
        /* The text goes into the code's texts before the arena goes. */
        if (v->type == EXP_TEXT) {
          code_->texts.push_back(std::make_unique<std::string>(v->text, v->length));
          exp_set_text(v, code_->texts.back()->data(), code_->texts.back()->size());
        }
        return true;
      case OP_AND:
      case OP_OR: set_truth(v, logic(op == OP_AND, truth(args[0]), truth(args[1]))); return true;
      default:
        if (!isComparison(op)) return false;
        int r = order(args[0], args[1], &o);
        set_comparison(op, r, o, v);
        return true;
    }
  }

  void step(const Ins& i) {
    switch ((Op)i.op) {
      case OP_CONST:
        emit(OP_CONST, i.a);
        stack_.push_back({kindOfValue(code_->constants[i.a]), true, i.a, out_.size() - 1});
        return;
      case OP_SYM: {
        int type = (int)(e_->symbols[i.a].record.word & 0xF);
        int kind = type == EXP_INT || type == EXP_REAL ? S_NUM : type == EXP_BOOL ? S_BOOL
                                                       : type == EXP_DATE ? S_DATE : S_ANY;
        emit(type == EXP_TEXT ? OP_SYM_AS_IS : OP_SYM_TYPED, i.a, (uint32_t)type);
        stack_.push_back({kind, false, 0, out_.size() - 1});
        return;
      }
      case OP_NEG:
      case OP_NOT: {
        Entry x = pop();
        exp_value v;
        if (x.constant && fold(i.op, &constant(x), &v)) return constantFrom(x.start, v);
        emit(i.op);
        stack_.push_back({i.op == OP_NEG ? S_NUM : S_BOOL, false, 0, x.start});
        return;
      }
      case OP_AND_JUMP:
      case OP_OR_JUMP:
        jumps_.push_back(out_.size());
        emit(i.op);
        return;
      case OP_AND:
      case OP_OR: {
        Entry r = pop(), l = pop();
        size_t jump = jumps_.back();
        jumps_.pop_back();
        exp_value v, args[2];
        if (l.constant) {
          int t = truth(constant(l));
          if (t == (i.op == OP_OR ? 1 : 0)) {
            set_truth(&v, t);
            return constantFrom(l.start, v);
          }
          if (r.constant) {
            args[0] = constant(l), args[1] = constant(r);
            if (fold(i.op, args, &v)) return constantFrom(l.start, v);
          }
        }
        emit(i.op);
        out_[jump].a = (uint32_t)out_.size();
        stack_.push_back({S_BOOL, false, 0, l.start});
        return;
      }
      case OP_CALL:
      case OP_CALL_AS_IS: {
        size_t argc = i.b;
        size_t first = stack_.size() - argc;
        const Function& f = e_->functions[i.a];
        bool asIs = true;
        for (size_t k = 0; k < argc; k++) asIs = asIs && letterTakes(f.letter((int)k), stack_[first + k].kind);
        size_t start = argc ? stack_[first].start : out_.size();
        stack_.resize(first);
        emit(asIs ? OP_CALL_AS_IS : OP_CALL, i.a, i.b, i.c);
        stack_.push_back({S_ANY, false, 0, start});
        return;
      }
      default: break;
    }
    /* The binary operations. */
    Entry r = pop(), l = pop();
    exp_value v, args[2];
    if (l.constant && r.constant) {
      args[0] = constant(l), args[1] = constant(r);
      if (fold(i.op, args, &v)) return constantFrom(l.start, v);
    }
    bool numbers = l.kind == S_NUM && r.kind == S_NUM;
    if (isArithmetic(i.op) && numbers) {
      if (r.constant) {
        out_.resize(r.start);
        emit(numberOperation(i.op, 1), r.value);
      } else if (l.constant) {
        dropConstant(l);
        emit(numberOperation(i.op, 2), l.value);
      } else {
        emit(numberOperation(i.op, 0));
      }
      stack_.push_back({S_NUM, false, 0, l.start});
      return;
    }
    if (isComparison(i.op)) {
      if (r.constant) {
        out_.resize(r.start);
        emit(comparisonOperation(i.op, numbers ? 1 : 3), r.value);
      } else if (l.constant) {
        dropConstant(l);
        emit(comparisonOperation(i.op, numbers ? 2 : 4), l.value);
      } else if (numbers) {
        emit(comparisonOperation(i.op, 0));
      } else {
        emit(i.op);
      }
      stack_.push_back({S_BOOL, false, 0, l.start});
      return;
    }
    emit(i.op);
    stack_.push_back({i.op == OP_CAT ? S_TEXT : S_ANY, false, 0, l.start});
  }

  exp_engine* e_;
  exp_pcode* code_;
  std::vector<Ins> out_;
  std::vector<Entry> stack_;
  std::vector<size_t> jumps_; /* the and/or jumps waiting for their end */
};

/* The text and its length, or the refusal of a text that is too long. */
bool checkText(exp_engine* engine, const char* text, size_t* length) {
  if (*length == 0) *length = strlen(text);
  if (*length > EXP_MAX_TEXT) {
    engine->fail(EXP_ERR_TOO_LONG, "the expression is longer than 65536 bytes", 1, 1);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int exp_determine_symbols(exp_engine* engine, const char* text, size_t length) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  engine->required.clear();
  engine->nextRequired = 0;
  if (text == nullptr) return engine->fail(EXP_ERR_ARGUMENT, "no expression was given");
  if (!checkText(engine, text, &length)) return engine->errorCode;
  try {
    Compiler c(engine, text, length, false, 1, 0);
    c.run(nullptr);
    engine->required = std::move(c.names());
  } catch (const CompileError&) {
    return engine->errorCode;
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_get_next_req_symbol(exp_engine* engine, const char** name) {
  if (engine == nullptr || name == nullptr) return EXP_ERR_ARGUMENT;
  if (engine->nextRequired >= engine->required.size()) return EXP_NO_MORE;
  *name = engine->required[engine->nextRequired++].c_str();
  return EXP_OK;
}

extern "C" int exp_make_pcode(exp_engine* engine, const char* text, int line_base, int column_shift, int condition,
                              size_t length, exp_pcode** code) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (code == nullptr || text == nullptr) return engine->fail(EXP_ERR_ARGUMENT, "no expression or no place for its code was given");
  *code = nullptr;
  if (!checkText(engine, text, &length)) return engine->errorCode;
  std::unique_ptr<exp_pcode> made;
  try {
    made = std::make_unique<exp_pcode>();
    Compiler c(engine, text, length, true, line_base, column_shift);
    Kind k = c.run(made.get());
    if (condition && k != K_CONDITION) c.fail(EXP_ERR_NOT_CONDITION, "the expression is not a condition", c.first());
    if (!g_plainCode.load()) Optimizer(engine, made.get()).run();
    made->code.push_back({OP_END, 0, 0, 0});
    made->generation = engine->generation;
    engine->codes.insert(made.get());
  } catch (const CompileError&) {
    return engine->errorCode;
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  *code = made.release();
  return engine->ok();
}

extern "C" void exp_free_pcode(exp_engine* engine, exp_pcode* code) {
  if (engine == nullptr || code == nullptr) return;
  if (engine->codes.erase(code)) delete code;
}

/* ====================================================================== */
/* The evaluator                                                           */

extern "C" int exp_eval(exp_engine* engine, const exp_pcode* code, exp_resolver resolve, void* user, exp_value* result) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (code == nullptr || result == nullptr) return engine->fail(EXP_ERR_ARGUMENT, "no code or no place for the result was given");
  exp_set_null(result);
  if (code->generation != engine->generation)
    return engine->fail(EXP_ERR_STALE, "the code was compiled against symbols that have been erased");
  Arena arena;
  exp_call call{engine, &arena, nullptr};
  exp_value local[32];
  std::unique_ptr<exp_value[]> heap;
  exp_value* stack = local;
  if (code->depth > 32) {
    heap.reset(new (std::nothrow) exp_value[code->depth]);
    if (!heap) return engine->fail(EXP_ERR_MEMORY, "out of memory");
    stack = heap.get();
  }
  size_t sp = 0; /* values on the stack */
  const Ins* ins = code->code.data();
  const exp_value* constants = code->constants.data();
  /* The code ends with OP_END. With GCC's labels as values every operation
  ** jumps straight to the next one's label (one indirect jump each, and one
  ** place per operation for the branch predictor to learn); otherwise a
  ** switch in a loop. */
  const Ins* in = ins;
#if defined(__GNUC__)
  static const void* const k_labels[] = {
      &&L_OP_CONST, &&L_OP_SYM, &&L_OP_NEG, &&L_OP_NOT, &&L_OP_ADD, &&L_OP_SUB, &&L_OP_MUL, &&L_OP_DIV,
      &&L_OP_MOD, &&L_OP_CAT, &&L_OP_EQ, &&L_OP_NE, &&L_OP_LT, &&L_OP_LE, &&L_OP_GT, &&L_OP_GE,
      &&L_OP_AND_JUMP, &&L_OP_AND, &&L_OP_OR_JUMP, &&L_OP_OR, &&L_OP_CALL, &&L_OP_SYM_AS_IS,
      &&L_OP_SYM_TYPED, &&L_OP_CALL_AS_IS,
#define VQ_ARITHMETIC_LABELS(n) &&L_OP_NUM_##n, &&L_OP_NUM_K_##n, &&L_OP_K_NUM_##n,
#define VQ_COMPARISON_LABELS(n) &&L_OP_CMP_NUM_##n, &&L_OP_CMP_NUM_K_##n, &&L_OP_K_CMP_NUM_##n, &&L_OP_CMP_K_##n, \
                                &&L_OP_K_CMP_##n,
      VQ_TYPED_ARITHMETIC(VQ_ARITHMETIC_LABELS) VQ_TYPED_COMPARISON(VQ_COMPARISON_LABELS) &&L_OP_END};
#undef VQ_ARITHMETIC_LABELS
#undef VQ_COMPARISON_LABELS
  static_assert(sizeof k_labels / sizeof k_labels[0] == OP_END + 1, "one label per operation");
#define VQ_CASE(op) L_##op:
#define VQ_NEXT                 \
  do {                          \
    ++in;                       \
    goto* k_labels[in->op];     \
  } while (0)
  goto* k_labels[in->op];
#else
#define VQ_CASE(op) case op:
#define VQ_NEXT  \
  do {           \
    ++in;        \
    goto dispatch; \
  } while (0)
dispatch:
  switch ((Op)in->op) {
#endif
  VQ_CASE(OP_CONST) {
    stack[sp++] = constants[in->a];
    VQ_NEXT;
  }
  /* The resolver writes the value in place: a copy of what it has just
  ** stored field by field would wait for those stores. The value is null
  ** unless the resolver sets it; the setters it calls write every field, so
  ** only what a partial write could leave unread is set before. A value of
  ** no known type is null. */
#define VQ_RESOLVE(v)                                                  \
  exp_value& v = stack[sp];                                            \
  v.type = EXP_NULL;                                                   \
  v.text = nullptr;                                                    \
  v.length = 0;                                                        \
  if (resolve == nullptr || resolve(user, (int)in->a, &v) != 0) {      \
    const Symbol& s = engine->symbols[in->a];                          \
    return engine->fail(EXP_ERR_EVAL, "the value of " + shown(s.name.data(), s.name.size()) + \
                                          " is not available");        \
  }                                                                    \
  v.storage = nullptr;                                                 \
  sp++;                                                                \
  if ((unsigned)v.type > EXP_DATE) exp_set_null(&v)
  VQ_CASE(OP_SYM_TYPED) {
    VQ_RESOLVE(v);
    int type = (int)in->b;
    if (v.type != type && v.type != EXP_NULL) {
      if (v.type == EXP_TEXT && v.text == nullptr) exp_set_text(&v, "", 0);
      exp_value given = v;
      if (!convert(given, type, arena, &v)) return engine->fail(EXP_ERR_MEMORY, "out of memory");
    }
    VQ_NEXT;
  }
  VQ_CASE(OP_SYM)
  VQ_CASE(OP_SYM_AS_IS) {
    VQ_RESOLVE(v);
    /* A text without bytes is empty. */
    if (v.type == EXP_TEXT && v.text == nullptr) exp_set_text(&v, "", 0);
    if (in->op == OP_SYM_AS_IS) VQ_NEXT;
    int type = (int)(engine->symbols[in->a].record.word & 0xF);
    if (type != EXP_TEXT && v.type != type && v.type != EXP_NULL) {
      exp_value given = v;
      if (!convert(given, type, arena, &v)) return engine->fail(EXP_ERR_MEMORY, "out of memory");
    }
    VQ_NEXT;
  }
#undef VQ_RESOLVE
  VQ_CASE(OP_NEG) {
    negate(stack[sp - 1], arena, &stack[sp - 1]);
    VQ_NEXT;
  }
  VQ_CASE(OP_NOT) {
    int t = truth_of(stack[sp - 1]);
    set_truth(&stack[sp - 1], t < 0 ? -1 : !t);
    VQ_NEXT;
  }
  VQ_CASE(OP_ADD)
  VQ_CASE(OP_SUB)
  VQ_CASE(OP_MUL)
  VQ_CASE(OP_DIV)
  VQ_CASE(OP_MOD) {
    sp--;
    arithmetic_any(in->op, stack[sp - 1], stack[sp], arena, &stack[sp - 1]);
    VQ_NEXT;
  }
  VQ_CASE(OP_CAT) {
    sp--;
    if (!concatenate(stack[sp - 1], stack[sp], arena, &stack[sp - 1]))
      return engine->fail(EXP_ERR_MEMORY, "out of memory");
    VQ_NEXT;
  }
  VQ_CASE(OP_EQ)
  VQ_CASE(OP_NE)
  VQ_CASE(OP_LT)
  VQ_CASE(OP_LE)
  VQ_CASE(OP_GT)
  VQ_CASE(OP_GE) {
    int o = 0;
    sp--;
    int r = order(stack[sp - 1], stack[sp], &o);
    set_comparison(in->op, r, o, &stack[sp - 1]);
    VQ_NEXT;
  }
  /* The typed arithmetic and comparisons, each with its operation fixed. */
#define VQ_ARITHMETIC_CASES(n)                                                \
  VQ_CASE(OP_NUM_##n) {                                                       \
    sp--;                                                                     \
    arithmetic_numbers(OP_##n, stack[sp - 1], stack[sp], &stack[sp - 1]);     \
    VQ_NEXT;                                                                  \
  }                                                                           \
  VQ_CASE(OP_NUM_K_##n) {                                                     \
    arithmetic_numbers(OP_##n, stack[sp - 1], constants[in->a], &stack[sp - 1]); \
    VQ_NEXT;                                                                  \
  }                                                                           \
  VQ_CASE(OP_K_NUM_##n) {                                                     \
    arithmetic_numbers(OP_##n, constants[in->a], stack[sp - 1], &stack[sp - 1]); \
    VQ_NEXT;                                                                  \
  }
#define VQ_COMPARISON_CASES(n)                                                \
  VQ_CASE(OP_CMP_NUM_##n) {                                                   \
    int o = 0;                                                                \
    sp--;                                                                     \
    int r = order_numbers(stack[sp - 1], stack[sp], &o);                      \
    set_comparison(OP_##n, r, o, &stack[sp - 1]);                             \
    VQ_NEXT;                                                                  \
  }                                                                           \
  VQ_CASE(OP_CMP_NUM_K_##n) {                                                 \
    int o = 0;                                                                \
    int r = order_numbers(stack[sp - 1], constants[in->a], &o);               \
    set_comparison(OP_##n, r, o, &stack[sp - 1]);                             \
    VQ_NEXT;                                                                  \
  }                                                                           \
  VQ_CASE(OP_K_CMP_NUM_##n) {                                                 \
    int o = 0;                                                                \
    int r = order_numbers(constants[in->a], stack[sp - 1], &o);               \
    set_comparison(OP_##n, r, o, &stack[sp - 1]);                             \
    VQ_NEXT;                                                                  \
  }                                                                           \
  VQ_CASE(OP_CMP_K_##n) {                                                     \
    compare_with_constant(OP_##n, stack[sp - 1], constants[in->a], true);     \
    VQ_NEXT;                                                                  \
  }                                                                           \
  VQ_CASE(OP_K_CMP_##n) {                                                     \
    compare_with_constant(OP_##n, stack[sp - 1], constants[in->a], false);    \
    VQ_NEXT;                                                                  \
  }
  VQ_TYPED_ARITHMETIC(VQ_ARITHMETIC_CASES)
  VQ_TYPED_COMPARISON(VQ_COMPARISON_CASES)
#undef VQ_ARITHMETIC_CASES
#undef VQ_COMPARISON_CASES
  VQ_CASE(OP_AND_JUMP)
  VQ_CASE(OP_OR_JUMP) {
    int t = truth_of(stack[sp - 1]);
    put_truth(&stack[sp - 1], t);
    if (t == (in->op == OP_OR_JUMP ? 1 : 0)) in = ins + in->a - 1;
    VQ_NEXT;
  }
  VQ_CASE(OP_AND)
  VQ_CASE(OP_OR) {
    int x = truth_of(stack[sp - 2]), y = truth_of(stack[sp - 1]);
    sp--;
    put_truth(&stack[sp - 1], logic(in->op == OP_AND, x, y));
    VQ_NEXT;
  }
  VQ_CASE(OP_CALL)
  VQ_CASE(OP_CALL_AS_IS) {
    const Function& f = engine->functions[in->a];
    int argc = (int)in->b;
    exp_value* argv = stack + sp - argc;
    if (in->op == OP_CALL)
      for (int i = 0; i < argc; i++) {
        int type = f.types[i];
        /* convert's first case, in place: a value of its type stays. */
        int given = argv[i].type;
        if (given == type || given == EXP_NULL || type == k_to_any ||
            (type == k_to_number && (given == EXP_INT || given == EXP_REAL || given == EXP_DATE)))
          continue;
        exp_value converted;
        if (!convert(argv[i], type, arena, &converted)) return engine->fail(EXP_ERR_MEMORY, "out of memory");
        argv[i] = converted;
      }
    /* Null unless the function sets it (its setters write every field). */
    exp_value r;
    r.type = EXP_NULL;
    r.text = nullptr;
    r.length = 0;
    if (f.impl != nullptr && f.impl(&call, f.user, argc, argv, &r) != EXP_OK) {
      const std::pair<int, int>& at = code->positions[in->c];
      return engine->fail(EXP_ERR_EVAL, f.name + ": " + (call.error != nullptr ? call.error : "the function failed"),
                          at.first, at.second);
    }
    sp -= (size_t)argc;
    /* Field by field: the function has just stored them so. */
    exp_value& top = stack[sp++];
    top.type = r.type;
    top.i = r.i;
    top.r = r.r;
    top.text = r.text;
    top.length = r.length;
    top.storage = nullptr;
    VQ_NEXT;
  }
  VQ_CASE(OP_END) {}
#if !defined(__GNUC__)
  }
#endif
#undef VQ_CASE
#undef VQ_NEXT
  if (sp != 1) return engine->fail(EXP_ERR_EVAL, "the code left no single value");
  const exp_value& top = stack[0];
  /* By its type: the payload the operations stored, field by field (a
  ** whole copy would wait for those stores). */
  switch (top.type) {
    case EXP_BOOL: exp_set_bool(result, (int)top.i); break;
    case EXP_INT: exp_set_int(result, top.i); break;
    case EXP_REAL:
    case EXP_DATE: exp_set_real(result, top.r, top.type); break;
    case EXP_TEXT: exp_set_text(result, top.text, top.length); break;
    default: break;
  }
  if (top.type == EXP_TEXT) {
    char* copy = (char*)malloc(top.length + 1);
    if (copy == nullptr) return engine->fail(EXP_ERR_MEMORY, "out of memory");
    if (top.length) memcpy(copy, top.text, top.length);
    copy[top.length] = '\0';
    result->text = copy;
    result->storage = copy;
  }
  return engine->ok();
}
