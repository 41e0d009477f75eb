/*
** What the files of the expression engine share, and no file outside them
** includes: the operations of compiled code, the records of a function, a
** symbol, compiled code, an engine and a call, the memory of an
** evaluation, the helpers of the language's names, and the calls one file
** makes into another (each declared here with the file that defines it).
**
** What holds the files together. The compiler (exprcompile.cc) emits the
** operations below the typed ones; the typed form (exprtyped.cc) rewrites
** that code once into the same operations and the typed ones; the
** evaluator (expreval.cc) runs both kinds, with a step per operation. The
** operations on values that the evaluator and the folding of constant parts
** both perform are written once (exprvalue_internal.h), so both give the
** same values. Compiled code is immutable once exp_make_pcode has made it:
** what an evaluation changes lives in the evaluation.
*/
#ifndef PLATFORM_EXPRENGINE_INTERNAL_H
#define PLATFORM_EXPRENGINE_INTERNAL_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exprengine.h"

namespace exp_detail {

/* ---- names (exprengine.cc) ---- */

/* Names compare without regard to case; the language's names are ASCII. */
std::string fold(const char* text, size_t length);

inline bool name_start(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}
inline bool name_char(unsigned char c) { return name_start(c) || (c >= '0' && c <= '9'); }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

/* A name or text as it goes into a message: at most 60 characters, cut at
** a character, with "..." when it was longer. */
std::string shown(const char* text, size_t length);

/* ---- compiled code ---- */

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
  /* The typed form (exprtyped.cc); a "number" is an integer, a real or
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
#undef VQ_ARITHMETIC_OPS
#undef VQ_COMPARISON_OPS
  OP_END         /* the end of the code, after its last operation */
};

struct Ins {
  uint8_t op;
  uint32_t a;
  uint32_t b;
  uint32_t c;
};

/* ---- functions and symbols ---- */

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

/* ---- the memory of an evaluation ---- */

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

/* ---- calls between the files ---- */

/* Rewrites parsed code (without its OP_END) into the typed form and sets
** its depth (exprtyped.cc). Throws std::bad_alloc when memory runs out. */
void rewrite_typed(exp_engine* engine, exp_pcode* code);

}  // namespace exp_detail

struct exp_pcode {
  std::vector<exp_detail::Ins> code;
  std::vector<exp_value> constants;
  std::vector<std::unique_ptr<std::string>> texts; /* the constants' texts */
  std::vector<std::pair<int, int>> positions;      /* of the calls, for their errors */
  uint64_t generation = 0;                         /* of the symbols it was compiled against */
  size_t depth = 0;                                /* of the value stack */
};

struct exp_engine {
  std::vector<exp_detail::Function> functions;
  std::unordered_map<std::string, int> functionIndex; /* folded name -> index */
  std::vector<exp_detail::Symbol> symbols;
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
  exp_detail::Arena* arena;
  const char* error; /* exp_call_fail's text, in the arena; none before */
};

#endif /* PLATFORM_EXPRENGINE_INTERNAL_H */
