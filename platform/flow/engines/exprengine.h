/*
** Stand-in for the outside expression engine (exprengine) and its add-ons
** (expraddons): a small language of predicates and values over named
** symbols, compiled once into code that is evaluated row after row. The
** monitoring facade uses it to list the symbols of an expression, list
** the functions and check that an expression compiles; the rule engine
** compiles rule expressions with it and evaluates them.
**
** The language. Names are [A-Za-z_$][A-Za-z0-9_$]* (SM$CITY$MEAN is one
** name); names and the keywords and, or, not, true, false, null compare
** without regard to case. Literals: integers, reals (digits, optionally a
** point and digits, optionally an exponent; an integer beyond 64 bits is a
** real, 1e999 is infinity), texts in single quotes with '' for a quote.
** Operators from lowest to highest: or; and; not; the comparisons = == !=
** <> < <= > >=; + - and & (text concatenation); * / %; unary -; then
** function calls and parentheses. Values are null, boolean, integer (64
** bits), real, text and date (a date is its real form, days since
** 1899-12-30 UTC). Logic is three-valued as in SQL, arithmetic with a null
** gives null, integer division gives a real and a division by zero null;
** numbers compare by value, texts byte by byte, a text compared with a
** number compares as a number when it converts and is false otherwise;
** any comparison with null is null.
**
** Bounds. An expression holds at most EXP_MAX_TEXT bytes and nests
** parentheses and calls at most EXP_MAX_DEPTH deep; a function takes at
** most EXP_MAX_ARGS arguments. Evaluation needs no recursion, so neither
** long operator chains nor deep nesting can exhaust the stack.
**
** Threads. An engine and its compiled code are used by one thread at a
** time. Tested by exprengine_test.cc, expraddons_test.cc and
** fuzz/fuzz_expression.cc.
*/
#ifndef PLATFORM_EXPRENGINE_H
#define PLATFORM_EXPRENGINE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- result codes ---- */
#define EXP_OK 0
/* Codes of an expression that does not compile; each comes with a text and
** the line and column (from 1) of the token where it was found. */
#define EXP_ERR_SYNTAX 1            /* a token that cannot stand where it stands */
#define EXP_ERR_UNKNOWN_SYMBOL 2    /* a name that is no symbol of the engine */
#define EXP_ERR_UNKNOWN_FUNCTION 3  /* a call of a name that is no function */
#define EXP_ERR_ARG_COUNT 4         /* a call with too few or too many arguments */
#define EXP_ERR_NOT_CONDITION 5     /* a condition was asked for and this is a value */
#define EXP_ERR_TOO_DEEP 6          /* parentheses and calls nested deeper than EXP_MAX_DEPTH */
#define EXP_ERR_TOO_LONG 7          /* an expression longer than EXP_MAX_TEXT bytes */
#define EXP_ERR_UNTERMINATED_TEXT 8 /* a text without its closing quote */
/* An evaluation that a function ended (a pattern that does not compile, a
** symbol whose value the resolver could not give); the text and the
** position of the call are in exp_error_info. */
#define EXP_ERR_EVAL 9
/* exp_get_next_req_symbol: every symbol has been handed out. */
#define EXP_NO_MORE 100
/* Refusals of a call; the text is in exp_error_info, with no position. */
#define EXP_ERR_ARGUMENT (-1) /* a null handle or argument, a bad name, type or count */
#define EXP_ERR_MEMORY (-2)   /* memory ran out */
#define EXP_ERR_RANGE (-3)    /* an index outside the table */
#define EXP_ERR_EXISTS (-4)   /* a function of that name is registered already */
#define EXP_ERR_REFUSED (-5)  /* refused by the test hook */
#define EXP_ERR_STALE (-6)    /* code compiled before the symbols were erased */

#define EXP_MAX_TEXT 65536
#define EXP_MAX_DEPTH 256
#define EXP_MAX_ARGS 64

/* ---- values ---- */
/* Type codes of values and symbols (the monitoring library's codes). */
#define EXP_NULL 0
#define EXP_BOOL 1
#define EXP_INT 2
#define EXP_REAL 3
#define EXP_TEXT 4
#define EXP_DATE 5

/* A value. A boolean or an integer is in i, a real or a date in r, a text
** is length bytes at text (not terminated, may hold any byte). storage is
** memory the value owns, freed by exp_value_free; only exp_eval's result
** has any. */
typedef struct exp_value {
  int type;
  int64_t i;
  double r;
  const char* text;
  size_t length;
  void* storage;
} exp_value;

/* The one way to make a value of each type (a function's result, a
** resolver's answer); a text is borrowed, not copied. */
static inline void exp_set_null(exp_value* v) {
  v->type = EXP_NULL;
  v->i = 0;
  v->r = 0;
  v->text = 0;
  v->length = 0;
  v->storage = 0;
}
static inline void exp_set_bool(exp_value* v, int b) {
  exp_set_null(v);
  v->type = EXP_BOOL;
  v->i = b != 0;
}
static inline void exp_set_int(exp_value* v, int64_t i) {
  exp_set_null(v);
  v->type = EXP_INT;
  v->i = i;
}
/* A real, or with type EXP_DATE a date of that real form. */
static inline void exp_set_real(exp_value* v, double r, int type) {
  exp_set_null(v);
  v->type = type;
  v->r = r;
}
static inline void exp_set_text(exp_value* v, const char* text, size_t length) {
  exp_set_null(v);
  v->type = EXP_TEXT;
  v->text = length ? text : "";
  v->length = length;
}

/* Frees what a value owns and makes it null. */
void exp_value_free(exp_value* value);
/* The number a text denotes, the one reading of the engine: optional blanks
** around an optional sign, digits with an optional point and fraction (at
** least one digit) and an optional exponent. An integer within 64 bits
** gives EXP_INT, any other number EXP_REAL. 1 with *number set, or 0 for a
** text that is no number. */
int exp_text_number(const char* text, size_t length, exp_value* number);

/* ---- engines ---- */
typedef struct exp_engine exp_engine;
typedef struct exp_pcode exp_pcode;
/* The evaluation that calls a function. */
typedef struct exp_call exp_call;

/* A new engine with no symbols and no functions; none when memory runs out
** or the test hook refuses it. */
exp_engine* exp_init(void);
/* Frees the engine, its symbols, functions and every compiled code not yet
** freed, after running the clean-up calls of exp_on_clean (last first). A
** null engine does nothing. */
void exp_clean(exp_engine* engine);
/* Runs fn(data) when the engine is cleaned up: how an add-on frees what it
** keeps per engine. */
int exp_on_clean(exp_engine* engine, void (*fn)(void* data), void* data);

/* The code and text of the last failure of a call on the engine, with the
** line and column of the token it names (0 and 0 for refusals of a call);
** code EXP_OK and "" after a success. The text stays valid until the next
** call on the engine. Any out pointer may be null. */
int exp_error_info(exp_engine* engine, int* code, const char** text, int* line, int* column);

/* Records a refusal with its text as the engine's last failure (no
** position) and returns code: how an add-on set refuses. */
int exp_fail(exp_engine* engine, int code, const char* text);

/* ---- functions ---- */
/* A function's implementation: argc arguments, each already converted to
** the type of its parameter letter ('s' text, 'n' number, 'b' boolean, 'd'
** date; 'a' as it came; a value that does not convert becomes null). It
** sets *result and returns EXP_OK, or returns exp_call_fail's code. Texts
** it gives may be its arguments', its own static ones or memory from
** exp_call_alloc. */
typedef int (*exp_function)(exp_call* call, void* user, int argc, const exp_value* argv, exp_value* result);

/* Registers a function: a name of the language's form, minp to maxp
** arguments (0 <= minp <= maxp <= EXP_MAX_ARGS), one parameter letter per
** parameter (the last letter stands for the parameters past the end of the
** text; an empty text is all 'a'), the return letter ('s', 'n', 'b', 'd'
** or 'a'), the return length (the length of a text result, informational),
** a description, and the implementation with its user data. A function
** without an implementation compiles and evaluates to null. Refused:
** EXP_ERR_ARGUMENT for a bad name, count or letter, EXP_ERR_EXISTS for a
** name taken (without regard to case). */
int exp_register_function(exp_engine* engine, const char* name, int minp, int maxp, const char* parms,
                          char ret, int ret_length, const char* description, exp_function impl, void* user);
/* The number of functions, numbered from 0 in order of registration. */
int exp_get_function_count(exp_engine* engine);
/* What the catalogue tells of function index; the texts belong to the
** engine. EXP_ERR_RANGE outside 0 to count - 1. */
typedef struct exp_function_info {
  const char* name;
  int minp, maxp;
  const char* parms;
  char ret;
  int ret_length;
  const char* description;
} exp_function_info;
int exp_get_function_info(exp_engine* engine, int index, exp_function_info* info);

/* Memory that lives until the evaluation ends (none when memory ran out). */
char* exp_call_alloc(exp_call* call, size_t size);
/* Ends the evaluation with text as its error; returns EXP_ERR_EVAL. */
int exp_call_fail(exp_call* call, const char* text);

/* ---- symbols ---- */
/* The flag of symbols that the engine's owner adds for itself (a running
** value, say), which listings of a caller's symbols leave out. */
#define EXP_SYMBOL_OWN 0x100
/* A symbol's record: the first word holds the type code in its low four
** bits and the flags; then the size and scale given when it was added. */
typedef struct exp_symbol {
  unsigned int word;
  int size;
  int scale;
} exp_symbol;

/* Adds a symbol of type (EXP_BOOL to EXP_DATE) with its size, scale and
** flags (0 or EXP_SYMBOL_OWN). A name that is there already (without regard
** to case) keeps its first record and answers EXP_OK. A text-typed symbol
** takes a value of any type at evaluation; the others' values are
** converted to their type (null when they do not convert). */
int exp_add_symbol(exp_engine* engine, const char* name, int type, int size, int scale, unsigned flags);
/* The number of symbols, numbered from 0 in order of addition. */
int exp_symbol_count(exp_engine* engine);
int exp_symbol_get(exp_engine* engine, int index, exp_symbol* symbol);
/* The name as it was added; it belongs to the engine. */
int exp_symbol_name_get(exp_engine* engine, int index, const char** name);
/* Erases every symbol; code compiled before cannot be evaluated after. */
int exp_erase_symbols(exp_engine* engine);

/* ---- expressions ---- */
/* Parses an expression (length bytes at text; 0: up to its terminator)
** and keeps the names it uses that are not functions, each once without
** regard to case, in order of first appearance, for
** exp_get_next_req_symbol. Reports the codes 1, 6, 7 and 8; names need not
** be symbols and called names need not be functions. */
int exp_determine_symbols(exp_engine* engine, const char* text, size_t length);
/* The next name kept by exp_determine_symbols (it belongs to the engine),
** or EXP_NO_MORE. */
int exp_get_next_req_symbol(exp_engine* engine, const char** name);

/* Compiles an expression into *code. line_base is the number of the text's
** first line (1) and column_shift is added to the columns of that line (0),
** for a text that stands inside a larger one. With condition set the
** expression must be a comparison, a logical operator, a boolean literal or
** a call of a function that returns 'b' (in parentheses or not). length as
** for exp_determine_symbols. The caller frees the code with exp_free_pcode
** (or leaves it to exp_clean). */
int exp_make_pcode(exp_engine* engine, const char* text, int line_base, int column_shift, int condition,
                   size_t length, exp_pcode** code);
void exp_free_pcode(exp_engine* engine, exp_pcode* code);

/* Gives the value of symbol index (of exp_symbol_get) into *value, whose
** text must stay valid until the evaluation ends; a non-zero answer ends
** the evaluation with EXP_ERR_EVAL. */
typedef int (*exp_resolver)(void* user, int symbol, exp_value* value);
/* Evaluates compiled code with the symbols' values from resolve. *result
** owns its text (exp_value_free). EXP_ERR_EVAL with the text and the
** position of the failing call; EXP_ERR_STALE for code compiled before
** exp_erase_symbols. */
int exp_eval(exp_engine* engine, const exp_pcode* code, exp_resolver resolve, void* user, exp_value* result);

/* ---- add-ons (expraddons.cc) ---- */
/* Registers the add-on set of that name (without regard to case):
** "MONENG" holds isnull, ifnull, len, upper, lower, trim, substr,
** contains, startswith, endswith, matches, isnumeric, tonumber, abs, round
** and now. EXP_ERR_ARGUMENT for another name; a registration's refusal
** stops there with its code. */
int register_expression_addons(exp_engine* engine, const char* name);

/* ---- the test hook ---- */
#define EXP_TEST_REFUSE_INIT 1     /* the next exp_init answers none */
#define EXP_TEST_REFUSE_REGISTER 2 /* the next exp_register_function answers EXP_ERR_REFUSED */
/* Arms the refusals in what (each refuses once); 0 disarms them. */
void exp_test_refuse(unsigned what);
/* With on set, the compiles that follow keep their code as parsed, without
** the typed form and the folding of constant parts (the same results, more
** slowly): what the tests compare the typed form with. */
void exp_test_plain_code(int on);
/* The number of operations of compiled code, for tests of the folding. */
int exp_test_code_length(const exp_pcode* code);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_EXPRENGINE_H */
