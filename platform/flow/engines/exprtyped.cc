/*
** The typed form of compiled code. Rules run their expression once per
** row, so the code as parsed is rewritten once at compile time: what is
** constant is computed then, and where the operands' types are known
** (typed symbols, constants) the operations skip the conversions that the
** general ones make on every evaluation. The general operations stay for
** the rest and give the same values.
**
** What holds the typed form to the code as parsed: a folded constant is
** computed by the same operations on values as the evaluator's
** (exprvalue_internal.h), and every typed operation does what its general
** one does for operands of its types. exp_test_plain_code compiles without
** this rewrite, and the tests and the fuzz target compare the two.
**
** Tested by exprengine_test.cc (the typed form against the code as parsed
** over 4 000 random expressions of typed symbols, and its folding of
** constant parts) and fuzz/fuzz_expression.cc.
*/
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "exprengine.h"
#include "exprengine_internal.h"
#include "exprvalue_internal.h"

namespace exp_detail {
namespace {

/* The parsed code is rewritten once, in one pass over it with a stack of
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

}  // namespace

/* See exprengine_internal.h. */
void rewrite_typed(exp_engine* engine, exp_pcode* code) { Optimizer(engine, code).run(); }

}  // namespace exp_detail
