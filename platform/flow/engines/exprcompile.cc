/*
** The compiler of the expression engine: the lexer and a parser by
** recursive descent that emits postfix code in one pass, for the evaluator
** (expreval.cc) to run over a value stack sized here. Recursion is kept
** for parentheses and calls only (operator chains and unary chains are
** loops), so its depth is bounded by EXP_MAX_DEPTH and a 65 536-byte chain
** of operators costs the compiler no stack; and and or jump over their
** right operand when the left one decides the result. The same parse,
** without code, lists the names an expression needs. Parsed code goes
** through the typed form (exprtyped.cc) unless the test hook asks for it
** as parsed, which is what the tests hold the typed form to.
**
** Bounds. Text EXP_MAX_TEXT bytes, nesting EXP_MAX_DEPTH, arguments
** EXP_MAX_ARGS. Positions are lines and columns from 1, columns counted in
** characters (every byte that does not continue a UTF-8 sequence).
**
** Tested by exprengine_test.cc (compile errors with their positions, the
** condition flag, the bounds of nesting, length, chains and names, the
** symbols an expression needs) and fuzz/fuzz_expression.cc.
*/
#include "exprengine.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "exprengine_internal.h"

namespace exp_detail {
namespace {

// One switch for the whole process, read once per compile in exp_make_pcode, so setting it affects
// later compiles of every engine and leaves code already made as it is.
std::atomic<bool> g_plainCode{false}; /* the test hook's plain compiles */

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

// start and length cover the source spelling, quotes and doubled quotes included, while text holds
// the value. line and column are those of the first byte counted within the text alone; the
// caller's base and shift are added when a position is reported or stored.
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

// Serves one run: the position, nesting and stack height start with the object and are not reset.
// With resolve true, names are looked up in the engine and code is emitted; with resolve false and
// no code, the same grammar only collects names, because emit, constant and patch do nothing when
// code_ is null.
class Compiler {
 public:
  Compiler(exp_engine* engine, const char* text, size_t length, bool resolve, int lineBase, int columnShift)
      : e_(engine), s_(text), n_(length), resolve_(resolve), lineBase_(lineBase), columnShift_(columnShift) {}

  /* Parses the whole text; the code goes to *code (when compiling). */
  Kind run(exp_pcode* code) {
    code_ = code;
    // Primes the one token of lookahead. Each parse method is entered with tok_ on the first token
    // of its part and returns with tok_ on the first token after it.
    next();
    if (tok_.kind == T_END) fail(EXP_ERR_SYNTAX, "the expression is empty", tok_);
    Kind k = parseOr();
    // The grammar stops at the first token it cannot use, so the rest must be checked here: in "1
    // 2" the parse ends before the 2, which is then refused.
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
    // Needs pos_ < n_. For a two-byte character such as 0xC3 0xA9 the first byte raises the column
    // and the second does not, so it counts as one.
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
    // At the end each further call yields T_END again, so the parser may ask for another token
    // without checking.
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
      // The byte after the operator, or '\0' at the end of the text, so the tests for
      // two-character operators below read nothing past it.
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
          // "=" and "==" are the same comparison, as "<>" and "!=" are below.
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
          // A control byte or one beyond ASCII is shown as its number, since a single byte of a
          // longer character would make the message invalid UTF-8.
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
    // Kept for the condition check, which runs when tok_ already stands at the end but reports the
    // start of the expression.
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
    // The length must match too: strncasecmp over the token's length alone would take "an" for
    // "and". A word found here is no longer T_NAME, so it cannot name a symbol or a function in an
    // expression.
    for (const auto& w : k_words)
      if (t.length == strlen(w.word) && strncasecmp(s_ + t.start, w.word, t.length) == 0) t.kind = w.kind;
  }

  void number(Token& t) {
    while (pos_ < n_ && is_digit((unsigned char)s_[pos_])) advance();
    // The point belongs to the number only when a digit follows it; otherwise the number ends
    // before the point.
    if (pos_ + 1 < n_ && s_[pos_] == '.' && is_digit((unsigned char)s_[pos_ + 1])) {
      advance();
      while (pos_ < n_ && is_digit((unsigned char)s_[pos_])) advance();
    }
    // The exponent is looked at through "at" before anything is consumed. "1e+5" is read whole,
    // but in "1e+" pos_ stays on the e, and the check below refuses it as a number that runs into
    // a name.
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
    // The type of the converted value decides between T_INT and T_REAL, not the spelling. A sign
    // never reaches this point: the minus of "-3" is an operator of its own, applied by
    // parseUnary.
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
        // The pair is tested before the closing quote, so 'it''s' gives it's. Line breaks may
        // stand inside a text, and advance keeps the line count right across them.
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
    // The quotes of a text are cut off because the message adds its own; the test for more than 2
    // bytes keeps the empty text '' from giving a length below zero.
    out.append(t.kind == T_TEXT ? shown(s_ + t.start + 1, t.length > 2 ? t.length - 2 : 0) : shown(s_ + t.start, t.length));
    out.push_back('\'');
    return out;
  }

  /* ---- code ---- */
  void emit(Op op, uint32_t a = 0, uint32_t b = 0, int pushes = 0) {
    if (code_ == nullptr) return;
    code_->code.push_back({op, a, b, 0});
    // pushes is the net change of the stack's height, and the code keeps the highest value
    // reached. "1 + 2 * 3" climbs to 3 with its constants, falls to 2 at the multiplication and to
    // 1 at the addition, so its depth is 3.
    depth_ += pushes;
    if (depth_ > (long)code_->depth) code_->depth = (size_t)depth_;
  }
  void constant(const exp_value& v) {
    if (code_ == nullptr) return;
    code_->constants.push_back(v);
    emit(OP_CONST, (uint32_t)code_->constants.size() - 1, 0, 1);
  }
  size_t here() const { return code_ == nullptr ? 0 : code_->code.size(); }
  // Points the jump at index "at" to the instruction that will be emitted next.
  void patch(size_t at) {
    if (code_ != nullptr) code_->code[at].a = (uint32_t)code_->code.size();
  }

  void enter(const Token& at) {
    // The level is given back when the closing parenthesis is read, so parentheses side by side do
    // not add up; only open ones count.
    if (++nesting_ > EXP_MAX_DEPTH)
      fail(EXP_ERR_TOO_DEEP, "the expression nests parentheses and calls deeper than 256 levels", at);
  }

  /* ---- the grammar ---- */
  Kind parseOr() { return parseLogic(true); }

  /* or over and, and over not: the left operand decides alone when it is
  ** true (or) or false (and), so the right one is jumped over then. */
  Kind parseLogic(bool isOr) {
    // "a or b" becomes a, OR_JUMP, b, OR at indexes 0 to 3, with the jump aimed at 4. The jump
    // leaves the height unchanged, so both ways arrive with one value on the stack. In "a or b or
    // c" the first jump lands on the second OR_JUMP, which tests that value again.
    Kind k = isOr ? parseLogic(false) : parseNot();
    while (tok_.kind == (isOr ? T_OR : T_AND)) {
      next();
      // Taken before the emit, as this is the index the jump is about to get.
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
    // not reaches over a whole comparison: "not a = b" negates the result of a = b. It is accepted
    // only where an operand of and or or begins, so "a = not b" fails in parsePrimary unless the
    // not is put in parentheses.
    Kind k = parseBinary(0);
    for (size_t i = 0; i < nots; i++) emit(OP_NOT);
    return nots ? K_CONDITION : k;
  }

  /* The binary levels, loosest first: comparisons, then + - &, then * / %;
  ** each is a loop over the next, so a chain costs no recursion. */
  static int level(Op op) {
    // Relies on the comparisons standing together in Op, from OP_EQ to OP_GE.
    if (op >= OP_EQ && op <= OP_GE) return 0;
    if (op == OP_ADD || op == OP_SUB || op == OP_CAT) return 1;
    if (op == OP_MUL || op == OP_DIV || op == OP_MOD) return 2;
    return -1;
  }

  Kind parseBinary(int lvl) {
    if (lvl > 2) return parseUnary();
    Kind k = parseBinary(lvl + 1);
    // The loop makes operators of one level group from the left: "10 - 4 - 3" emits 10, 4, SUB, 3,
    // SUB and gives 3. Comparisons chain in the same way, so "1 < 2 < 3" compares the result of 1
    // < 2 with 3.
    while (tok_.kind == T_OP && level(tok_.op) == lvl) {
      Op op = tok_.op;
      next();
      parseBinary(lvl + 1);
      emit(op, 0, 0, -1);
      k = lvl == 0 ? K_CONDITION : K_VALUE;
    }
    return k;
  }

  // Minus binds tighter than any binary operator: "-2 * 3" negates the 2 first. There is no unary
  // plus, so "+1" is refused in parsePrimary.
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
    // A copy, because next() overwrites tok_ while the name and its position are still needed.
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
          // Each string is owned through a pointer so that its bytes stay in place while the
          // vector grows; a short std::string keeps its bytes inside itself and would take them
          // along when moved.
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
        // Parentheses pass the kind through, so "(a = b)" still counts as a condition.
        return k;
      }
      case T_NAME: break;
      default: fail(EXP_ERR_SYNTAX, "unexpected " + describe(t), t);
    }
    next();
    // Only the token after a name tells a call from a symbol, and blanks between are skipped, so
    // "len ('x')" is a call.
    if (tok_.kind == T_LPAREN) return parseCall(t);
    symbol(t);
    return K_VALUE;
  }

  void symbol(const Token& t) {
    std::string key = fold(s_ + t.start, t.length);
    if (!resolve_) {
      // The folded key finds repeats, while the list keeps the first spelling: "Rate + RATE"
      // yields "Rate" once.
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
    // Looked up before the arguments are parsed, so an unknown function is reported ahead of
    // errors inside its parentheses.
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
        // Tested before parsing, so the error points at the first token of the argument that is
        // one too many.
        if (argc == EXP_MAX_ARGS) fail(EXP_ERR_ARG_COUNT, "a call may pass at most 64 arguments", tok_);
        // After a comma an argument must follow: "f(1,)" fails here on the closing parenthesis.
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
    // When only names are wanted the arguments have been parsed for their symbols; the function's
    // own name is not listed and its argument count is not checked.
    if (f == nullptr) return K_VALUE;
    if (argc < f->minp || argc > f->maxp) {
      std::string wanted = f->minp == f->maxp ? std::to_string(f->minp) : std::to_string(f->minp) + " to " + std::to_string(f->maxp);
      fail(EXP_ERR_ARG_COUNT, f->name + " takes " + wanted + (f->maxp == 1 && f->minp == 1 ? " argument" : " arguments") +
                                  ", not " + std::to_string(argc), name);
    }
    if (code_ != nullptr) {
      // Stored with the same base and shift that fail applies, so the position refers to the
      // caller's surroundings and not to the bare text.
      code_->positions.emplace_back(name.line + lineBase_ - 1, name.column + (name.line == 1 ? columnShift_ : 0));
      // The arguments leave the stack and one result arrives: three arguments lower it by 2, none
      // raise it by 1. b holds the count actually passed, which may lie anywhere between minp and
      // maxp.
      emit(OP_CALL, (uint32_t)index, (uint32_t)argc, 1 - argc);
      code_->code.back().c = (uint32_t)code_->positions.size() - 1;
    }
    // Only a declared 'b' makes a call a condition; a function returning 'a' is a value even if it
    // happens to yield a boolean.
    return f->ret == 'b' ? K_CONDITION : K_VALUE;
  }

  exp_engine* e_;
  const char* s_;
  size_t n_;
  bool resolve_;
  int lineBase_, columnShift_;
  // pos_, line_ and column_ describe the next unread byte, which lies just after tok_.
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

/* The text and its length, or the refusal of a text that is too long. */
bool checkText(exp_engine* engine, const char* text, size_t* length) {
  // Length 0 means that the text ends at its NUL, so a caller with an unterminated buffer must
  // pass the real length. A text of exactly EXP_MAX_TEXT bytes is accepted.
  if (*length == 0) *length = strlen(text);
  if (*length > EXP_MAX_TEXT) {
    engine->fail(EXP_ERR_TOO_LONG, "the expression is longer than 65536 bytes", 1, 1);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace exp_detail

using exp_detail::checkText;
using exp_detail::CompileError;
using exp_detail::Compiler;
using exp_detail::K_CONDITION;
using exp_detail::Kind;

extern "C" void exp_test_plain_code(int on) { exp_detail::g_plainCode.store(on != 0); }

extern "C" int exp_test_code_length(const exp_pcode* code) {
  return code == nullptr ? 0 : (int)code->code.size() - 1; /* without OP_END */
}

extern "C" int exp_determine_symbols(exp_engine* engine, const char* text, size_t length) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  // Cleared before any check and filled only after a complete parse, so after a failure
  // exp_get_next_req_symbol finds no names, neither old nor partial ones.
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
  // At the end *name is left untouched. The pointers handed out belong to the engine's list and
  // end with the next exp_determine_symbols.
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
  // Owns the code until release() below, so every error path frees it.
  std::unique_ptr<exp_pcode> made;
  try {
    made = std::make_unique<exp_pcode>();
    Compiler c(engine, text, length, true, line_base, column_shift);
    Kind k = c.run(made.get());
    if (condition && k != K_CONDITION) c.fail(EXP_ERR_NOT_CONDITION, "the expression is not a condition", c.first());
    // The rewrite comes before OP_END is appended. In code as parsed a jump may aim one past the
    // last instruction, as in "a or b", and OP_END is what it then lands on.
    if (!exp_detail::g_plainCode.load()) exp_detail::rewrite_typed(engine, made.get());
    made->code.push_back({exp_detail::OP_END, 0, 0, 0});
    made->generation = engine->generation;
    // Entered while "made" still owns the code: if the insertion throws, the code is freed once
    // and the engine holds no pointer to it. Afterwards exp_free_pcode or exp_clean deletes it.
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
  // Deletes only what the engine's set still holds, so a code that belongs to another engine is
  // left alone.
  if (engine->codes.erase(code)) delete code;
}
