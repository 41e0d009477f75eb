/*
** The evaluator of the expression engine: compiled code run over a value
** stack sized at compile time, without recursion, so that neither a long
** chain of operators nor deep nesting can exhaust the stack of the thread
** that evaluates. It runs both the code as parsed (exprcompile.cc) and its
** typed form (exprtyped.cc); the operations on values it performs are
** those the folding of constant parts performs too (exprvalue_internal.h).
**
** Why a table of steps. Rules run their expression once per row, so the
** dispatch from one operation to the next is a large part of the cost of
** a small expression. Each operation is a step of its own, one row of the table
** below in the order of the operations' numbers (the build checks the
** order); with GCC's labels as values the table makes a label per step,
** and every step jumps straight to the next one's label (one indirect jump
** each, and one place per operation for the branch predictor to learn),
** otherwise a switch in a loop. The steps are inline and work on the
** evaluation's locals, which stay in registers across the steps; what a
** failure says is built out of line.
**
** An evaluation keeps its own state (the stack and the memory of texts
** made on the way); the compiled code is only read.
**
** Tested by exprengine_test.cc (the language, nulls in every position,
** resolvers, functions and their failures), expraddons_test.cc,
** monengine_test.cc and fuzz/fuzz_expression.cc.
*/
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

#include "exprengine.h"
#include "exprengine_internal.h"
#include "exprvalue_internal.h"

namespace exp_detail {
namespace {

/* What the steps of one evaluation work on: the locals of exp_eval. The
** steps are inlined into its dispatch, where these stay in registers as
** long as no call that is not inlined takes the machine itself. */
struct Machine {
  exp_engine* engine;
  const exp_pcode* code;
  const Ins* ins;             /* the code's first operation, for jumps */
  const exp_value* constants;
  exp_resolver resolve;
  void* user;
  Arena* arena;               /* the texts made on the way */
  exp_call* call;             /* what a function is called with */
  exp_value* stack;
  size_t sp;                  /* values on the stack */
};

/* ---- failures, out of line ---- */

[[gnu::cold, gnu::noinline]] int out_of_memory(exp_engine* engine) {
  return engine->fail(EXP_ERR_MEMORY, "out of memory");
}

/* The resolver had no value for symbol index. */
[[gnu::cold, gnu::noinline]] int symbol_unavailable(exp_engine* engine, uint32_t index) {
  const Symbol& s = engine->symbols[index];
  return engine->fail(EXP_ERR_EVAL, "the value of " + shown(s.name.data(), s.name.size()) + " is not available");
}

/* Function f failed at the call whose position is number at, with the
** text of exp_call_fail or none. */
[[gnu::cold, gnu::noinline]] int call_failed(exp_engine* engine, const exp_pcode* code, const Function& f,
                                             uint32_t at, const char* error) {
  const std::pair<int, int>& where = code->positions[at];
  return engine->fail(EXP_ERR_EVAL, f.name + ": " + (error != nullptr ? error : "the function failed"),
                      where.first, where.second);
}

/* ---- the steps: each runs the operation at in and returns EXP_OK, or the
** code of the failure it recorded in the engine ---- */

[[gnu::always_inline]] inline int step_constant(Machine& m, const Ins*& in) {
  m.stack[m.sp++] = m.constants[in->a];
  return EXP_OK;
}

/* Pushes the value that the resolver writes in place for symbol in->a and
** returns it, or none (with the engine's error) when it has none. The
** resolver writes in place: a copy of what it has just stored field by
** field would wait for those stores. The value is null unless the resolver
** sets it; the setters it calls write every field, so only what a partial
** write could leave unread is set before. A value of no known type is
** null. */
[[gnu::always_inline]] inline exp_value* resolve_symbol(Machine& m, const Ins* in) {
  exp_value& v = m.stack[m.sp];
  v.type = EXP_NULL;
  v.text = nullptr;
  v.length = 0;
  if (m.resolve == nullptr || m.resolve(m.user, (int)in->a, &v) != 0) {
    symbol_unavailable(m.engine, in->a);
    return nullptr;
  }
  v.storage = nullptr;
  m.sp++;
  if ((unsigned)v.type > EXP_DATE) exp_set_null(&v);
  return &v;
}

/* v converted to type in its place. */
[[gnu::always_inline]] inline int convert_in_place(Machine& m, exp_value& v, int type) {
  exp_value given = v;
  if (!convert(given, type, *m.arena, &v)) return out_of_memory(m.engine);
  return EXP_OK;
}

[[gnu::always_inline]] inline int step_symbol_typed(Machine& m, const Ins*& in) {
  exp_value* slot = resolve_symbol(m, in);
  if (slot == nullptr) return EXP_ERR_EVAL;
  exp_value& v = *slot;
  int type = (int)in->b;
  if (v.type != type && v.type != EXP_NULL) {
    if (v.type == EXP_TEXT && v.text == nullptr) exp_set_text(&v, "", 0);
    return convert_in_place(m, v, type);
  }
  return EXP_OK;
}

[[gnu::always_inline]] inline int step_symbol_as_is(Machine& m, const Ins*& in) {
  exp_value* slot = resolve_symbol(m, in);
  if (slot == nullptr) return EXP_ERR_EVAL;
  /* A text without bytes is empty. */
  if (slot->type == EXP_TEXT && slot->text == nullptr) exp_set_text(slot, "", 0);
  return EXP_OK;
}

/* A symbol of the code as parsed: as the resolver gives it, converted to
** the symbol's type unless that is text. */
[[gnu::always_inline]] inline int step_symbol(Machine& m, const Ins*& in) {
  if (int rc = step_symbol_as_is(m, in)) return rc;
  exp_value& v = m.stack[m.sp - 1];
  int type = (int)(m.engine->symbols[in->a].record.word & 0xF);
  if (type != EXP_TEXT && v.type != type && v.type != EXP_NULL) return convert_in_place(m, v, type);
  return EXP_OK;
}

/* The forms of the operands of a binary operation: two values on the
** stack, the value on top and constant a, constant a and the value on
** top. */
enum Form { F_TWO, F_TOP_K, F_K_TOP };

/* The operands of form kForm into x and y; the result of the operation
** goes on top after them (the form of two values takes one off). */
template <Form kForm>
[[gnu::always_inline]] inline void operands(Machine& m, const Ins* in, const exp_value*& x, const exp_value*& y) {
  if (kForm == F_TWO) {
    m.sp--;
    x = &m.stack[m.sp - 1];
    y = &m.stack[m.sp];
  } else if (kForm == F_TOP_K) {
    x = &m.stack[m.sp - 1];
    y = &m.constants[in->a];
  } else {
    x = &m.constants[in->a];
    y = &m.stack[m.sp - 1];
  }
}

[[gnu::always_inline]] inline int step_negate(Machine& m, const Ins*&) {
  negate(m.stack[m.sp - 1], *m.arena, &m.stack[m.sp - 1]);
  return EXP_OK;
}

[[gnu::always_inline]] inline int step_not(Machine& m, const Ins*&) {
  int t = truth_of(m.stack[m.sp - 1]);
  set_truth(&m.stack[m.sp - 1], t < 0 ? -1 : !t);
  return EXP_OK;
}

/* Arithmetic kOp of any two values. */
template <Op kOp>
[[gnu::always_inline]] inline int step_arithmetic(Machine& m, const Ins*& in) {
  const exp_value *x, *y;
  operands<F_TWO>(m, in, x, y);
  arithmetic_any(kOp, *x, *y, *m.arena, &m.stack[m.sp - 1]);
  return EXP_OK;
}

[[gnu::always_inline]] inline int step_concatenate(Machine& m, const Ins*& in) {
  const exp_value *x, *y;
  operands<F_TWO>(m, in, x, y);
  if (!concatenate(*x, *y, *m.arena, &m.stack[m.sp - 1])) return out_of_memory(m.engine);
  return EXP_OK;
}

/* Comparison kOp of any two values (kNumbers false) or of two numbers. */
template <Op kOp, bool kNumbers, Form kForm>
[[gnu::always_inline]] inline void compare(Machine& m, const Ins* in) {
  const exp_value *x, *y;
  operands<kForm>(m, in, x, y);
  int o = 0;
  int r = kNumbers ? order_numbers(*x, *y, &o) : order(*x, *y, &o);
  set_comparison(kOp, r, o, &m.stack[m.sp - 1]);
}

template <Op kOp>
[[gnu::always_inline]] inline int step_compare(Machine& m, const Ins*& in) {
  compare<kOp, false, F_TWO>(m, in);
  return EXP_OK;
}

/* The typed arithmetic and comparisons, each with its operation and its
** form fixed: of numbers, and comparisons of any value on top with a
** constant (step_cmp_k). */
template <Op kOp, Form kForm>
[[gnu::always_inline]] inline int step_num(Machine& m, const Ins*& in) {
  const exp_value *x, *y;
  operands<kForm>(m, in, x, y);
  arithmetic_numbers(kOp, *x, *y, &m.stack[m.sp - 1]);
  return EXP_OK;
}
template <Op kOp, Form kForm>
[[gnu::always_inline]] inline int step_cmp_num(Machine& m, const Ins*& in) {
  compare<kOp, true, kForm>(m, in);
  return EXP_OK;
}
template <Op kOp, Form kForm>
[[gnu::always_inline]] inline int step_cmp_k(Machine& m, const Ins*& in) {
  compare_with_constant(kOp, m.stack[m.sp - 1], m.constants[in->a], kForm == F_TOP_K);
  return EXP_OK;
}

/* The left operand of and (OP_AND_JUMP) or or (OP_OR_JUMP) becomes its
** truth; when it decides the result, the evaluation goes on at a. */
template <Op kOp>
[[gnu::always_inline]] inline int step_jump(Machine& m, const Ins*& in) {
  int t = truth_of(m.stack[m.sp - 1]);
  put_truth(&m.stack[m.sp - 1], t);
  if (t == (kOp == OP_OR_JUMP ? 1 : 0)) in = m.ins + in->a - 1;
  return EXP_OK;
}

/* and (OP_AND) or or (OP_OR) of the two truths on top. */
template <Op kOp>
[[gnu::always_inline]] inline int step_logic(Machine& m, const Ins*&) {
  int x = truth_of(m.stack[m.sp - 2]), y = truth_of(m.stack[m.sp - 1]);
  m.sp--;
  put_truth(&m.stack[m.sp - 1], logic(kOp == OP_AND, x, y));
  return EXP_OK;
}

/* Calls function in->a with the in->b values on top, which it replaces
** with its result. */
[[gnu::always_inline]] inline int step_call_as_is(Machine& m, const Ins*& in) {
  const Function& f = m.engine->functions[in->a];
  int argc = (int)in->b;
  exp_value* argv = m.stack + m.sp - argc;
  /* Null unless the function sets it (its setters write every field). */
  exp_value r;
  r.type = EXP_NULL;
  r.text = nullptr;
  r.length = 0;
  if (f.impl != nullptr && f.impl(m.call, f.user, argc, argv, &r) != EXP_OK) return call_failed(m.engine, m.code, f, in->c, m.call->error);
  m.sp -= (size_t)argc;
  /* Field by field: the function has just stored them so. */
  exp_value& top = m.stack[m.sp++];
  top.type = r.type;
  top.i = r.i;
  top.r = r.r;
  top.text = r.text;
  top.length = r.length;
  top.storage = nullptr;
  return EXP_OK;
}

/* The call of the code as parsed: each argument converted to its
** parameter's type first. */
[[gnu::always_inline]] inline int step_call(Machine& m, const Ins*& in) {
  const Function& f = m.engine->functions[in->a];
  int argc = (int)in->b;
  exp_value* argv = m.stack + m.sp - argc;
  for (int i = 0; i < argc; i++) {
    int type = f.types[i];
    /* convert's first case, in place: a value of its type stays. */
    int given = argv[i].type;
    if (given == type || given == EXP_NULL || type == k_to_any ||
        (type == k_to_number && (given == EXP_INT || given == EXP_REAL || given == EXP_DATE)))
      continue;
    exp_value converted;
    if (!convert(argv[i], type, *m.arena, &converted)) return out_of_memory(m.engine);
    argv[i] = converted;
  }
  return step_call_as_is(m, in);
}

/* The table of steps: a row per operation, in the order of their numbers
** (OP_END ends the code and has none). A step with two template arguments
** stands in parentheses. */
#define VQ_ARITHMETIC_STEPS(n)                             \
  VQ_STEP(OP_NUM_##n, (step_num<OP_##n, F_TWO>))           \
  VQ_STEP(OP_NUM_K_##n, (step_num<OP_##n, F_TOP_K>))       \
  VQ_STEP(OP_K_NUM_##n, (step_num<OP_##n, F_K_TOP>))
#define VQ_COMPARISON_STEPS(n)                                 \
  VQ_STEP(OP_CMP_NUM_##n, (step_cmp_num<OP_##n, F_TWO>))       \
  VQ_STEP(OP_CMP_NUM_K_##n, (step_cmp_num<OP_##n, F_TOP_K>))   \
  VQ_STEP(OP_K_CMP_NUM_##n, (step_cmp_num<OP_##n, F_K_TOP>))   \
  VQ_STEP(OP_CMP_K_##n, (step_cmp_k<OP_##n, F_TOP_K>))         \
  VQ_STEP(OP_K_CMP_##n, (step_cmp_k<OP_##n, F_K_TOP>))
#define VQ_STEPS                                     \
  VQ_STEP(OP_CONST, step_constant)                   \
  VQ_STEP(OP_SYM, step_symbol)                       \
  VQ_STEP(OP_NEG, step_negate)                       \
  VQ_STEP(OP_NOT, step_not)                          \
  VQ_STEP(OP_ADD, step_arithmetic<OP_ADD>)           \
  VQ_STEP(OP_SUB, step_arithmetic<OP_SUB>)           \
  VQ_STEP(OP_MUL, step_arithmetic<OP_MUL>)           \
  VQ_STEP(OP_DIV, step_arithmetic<OP_DIV>)           \
  VQ_STEP(OP_MOD, step_arithmetic<OP_MOD>)           \
  VQ_STEP(OP_CAT, step_concatenate)                  \
  VQ_STEP(OP_EQ, step_compare<OP_EQ>)                \
  VQ_STEP(OP_NE, step_compare<OP_NE>)                \
  VQ_STEP(OP_LT, step_compare<OP_LT>)                \
  VQ_STEP(OP_LE, step_compare<OP_LE>)                \
  VQ_STEP(OP_GT, step_compare<OP_GT>)                \
  VQ_STEP(OP_GE, step_compare<OP_GE>)                \
  VQ_STEP(OP_AND_JUMP, step_jump<OP_AND_JUMP>)       \
  VQ_STEP(OP_AND, step_logic<OP_AND>)                \
  VQ_STEP(OP_OR_JUMP, step_jump<OP_OR_JUMP>)         \
  VQ_STEP(OP_OR, step_logic<OP_OR>)                  \
  VQ_STEP(OP_CALL, step_call)                        \
  VQ_STEP(OP_SYM_AS_IS, step_symbol_as_is)           \
  VQ_STEP(OP_SYM_TYPED, step_symbol_typed)           \
  VQ_STEP(OP_CALL_AS_IS, step_call_as_is)            \
  VQ_TYPED_ARITHMETIC(VQ_ARITHMETIC_STEPS)           \
  VQ_TYPED_COMPARISON(VQ_COMPARISON_STEPS)

/* The operations of the table's rows, for the check of their order. */
#define VQ_STEP(op, step) op,
constexpr uint8_t k_step_order[] = {VQ_STEPS};
#undef VQ_STEP
constexpr bool steps_in_order() {
  for (size_t i = 0; i < sizeof k_step_order; i++)
    if (k_step_order[i] != i) return false;
  return sizeof k_step_order == OP_END;
}
static_assert(steps_in_order(), "the table of steps has a row per operation, in the order of their numbers");

/* The stack of an evaluation of code: local when the code needs no more
** values than it holds, else on the heap (held by heap); none when memory
** ran out. */
template <size_t kLocal>
exp_value* value_stack(const exp_pcode* code, exp_value (&local)[kLocal], std::unique_ptr<exp_value[]>& heap) {
  if (code->depth <= kLocal) return local;
  heap.reset(new (std::nothrow) exp_value[code->depth]);
  return heap.get();
}

/* The one value the code left on the stack (sp values) into *result,
** which owns a copy of its text. */
int take_result(exp_engine* engine, const exp_value* stack, size_t sp, exp_value* result) {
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
    if (copy == nullptr) return out_of_memory(engine);
    if (top.length) memcpy(copy, top.text, top.length);
    copy[top.length] = '\0';
    result->text = copy;
    result->storage = copy;
  }
  return engine->ok();
}

}  // namespace
}  // namespace exp_detail

/* Checks the call, makes the stack, runs the code from its first step to
** OP_END, and takes the value it left. */
extern "C" int exp_eval(exp_engine* engine, const exp_pcode* code, exp_resolver resolve, void* user, exp_value* result) {
  using namespace exp_detail;
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (code == nullptr || result == nullptr) return engine->fail(EXP_ERR_ARGUMENT, "no code or no place for the result was given");
  exp_set_null(result);
  if (code->generation != engine->generation)
    return engine->fail(EXP_ERR_STALE, "the code was compiled against symbols that have been erased");
  Arena arena;
  exp_call call{engine, &arena, nullptr};
  exp_value local[32];
  std::unique_ptr<exp_value[]> heap;
  exp_value* stack = value_stack(code, local, heap);
  if (stack == nullptr) return out_of_memory(engine);
  Machine m{engine, code, code->code.data(), code->constants.data(), resolve, user, &arena, &call, stack, 0};
  const Ins* in = m.ins;
  /* A row of the table of steps runs its step and goes on to the next
  ** operation; the code ends with OP_END. */
#define VQ_RUN(step)                   \
  if (int rc = step(m, in)) return rc; \
  VQ_NEXT
#if defined(__GNUC__)
  /* A label per row, in the order of the operations' numbers. */
#define VQ_STEP(op, step) &&L_##op,
  static const void* const k_labels[] = {VQ_STEPS &&L_OP_END};
#undef VQ_STEP
#define VQ_NEXT             \
  do {                      \
    ++in;                   \
    goto* k_labels[in->op]; \
  } while (0)
#define VQ_STEP(op, step) \
  L_##op : VQ_RUN(step);
  goto* k_labels[in->op];
  VQ_STEPS
L_OP_END:
#else
#define VQ_NEXT    \
  do {             \
    ++in;          \
    goto dispatch; \
  } while (0)
#define VQ_STEP(op, step) \
  case op:                \
    VQ_RUN(step);
dispatch:
  switch ((Op)in->op) {
    VQ_STEPS
    case OP_END: break;
  }
#endif
#undef VQ_STEP
#undef VQ_NEXT
#undef VQ_RUN
  return take_result(engine, m.stack, m.sp, result);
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
