/*
** The regular-expression rule: one regular expression with its substitution
** and notes texts and its compiled form, and the four services every regex
** user of the engine goes through (regex libraries, chopper rules, the chop
** run time and the name filters): init, compile, execute and free.
** Implemented in tmregx_rule.cc over PCRE2 (8-bit code units, UTF mode).
**
** Compiling. A rule is compiled with PCRE2_UTF and nothing else, then given
** to the JIT compiler (the engine's "study" step). A JIT failure is not an
** error: the rule then runs in the interpreter. There is therefore no
** study warning: compile gives 0, -600 or -803.
**
** Turkish locales. When the handle's current locale is Turkish (123000
** "TR", 123792 "TRTUR") or Latin-5 (800005 "L5"), case-insensitive parts of
** a pattern follow Turkish casing for the dotted and dotless I: inside a
** scope where (?i) is in force, each literal i or U+0130 (capital dotted I)
** matches exactly {i, U+0130}, and each literal I or U+0131 (small dotless
** i) matches exactly {I, U+0131}. This is done by rewriting those literals,
** before compilation, into the non-capturing and case-sensitive groups
** (?-i:[i\x{130}]) and (?-i:[I\x{131}]), so group numbers do not change.
** The rewrite follows the pattern's own (?i) / (?-i) / (?i:...) / (?^)
** scopes, \Q...\E quoting and (?x) comments; it never touches escapes
** (\x{..}, \N{U+..}, \ci, \p..), group and verb names, callouts or character
** classes: a class such as [a-z], and a back reference, keep PCRE2's
** standard Unicode case folding. Case-sensitive patterns, and all patterns
** outside those locales, compile exactly as written. If the rewritten pattern does not compile,
** the pattern as written is compiled instead (its error, with its offset,
** is what message 51 reports).
**
** Matching. Every match runs under one fixed match context with a match
** limit of VQ_REGEX_MATCH_LIMIT, a depth limit of VQ_REGEX_DEPTH_LIMIT and
** a heap limit of VQ_REGEX_HEAP_LIMIT_KIB, so a pattern with catastrophic
** backtracking cannot hang the engine: hitting a limit is no match (result
** 0) and writes a trace line. A JIT run that exhausts its stack is rerun in
** the interpreter (under the same limits).
**
** The offset vector follows the engine's old rule: a vector of n ints
** holds n / 3 pairs (the engine passes 30: groups 0 to 9); a match that
** sets a capturing group that does not fit is no match. Unset groups have
** the offsets -1.
**
** Threads. A compiled rule is immutable after vqi_regexlib_compile and may
** be matched by any number of threads at once; the match data is per call
** (kept per thread for the engine's 30-int vector).
*/
#ifndef VQI_REGEX_H
#define VQI_REGEX_H

#include <stddef.h>
#include <stdint.h>

#include "vqi_session.h"

struct pcre2_real_code_8;

/* Resource limits of every match. */
#define VQ_REGEX_MATCH_LIMIT 1000000u
#define VQ_REGEX_DEPTH_LIMIT 50000u
#define VQ_REGEX_HEAP_LIMIT_KIB 32768u

/* The engine's offset vector: 30 ints, groups 0 to 9. */
#define VQ_REGEX_OVECTOR_SIZE 30
#define VQ_REGEX_PAIRS 10

/* Locale codes whose rules are compiled with Turkish casing of I. */
#define VQ_LOCALE_CODE_TR 123000
#define VQ_LOCALE_CODE_TRTUR 123792
#define VQ_LOCALE_CODE_L5 800005

/* Encoding of a rule whose texts came from vqi_regexlib_rule_init. */
#define VQ_REGEX_ENCODING_NONE 0xFFFFFFFFu

/* Options of vqi_regexlib_exec. */
#define VQ_REGEX_EXEC_ANCHORED 0x1u          /* match only at the start offset */
#define VQ_REGEX_EXEC_NOTEMPTY 0x2u          /* an empty match is not a match */
#define VQ_REGEX_EXEC_NOTEMPTY_ATSTART 0x4u  /* nor an empty match at the start offset */
#define VQ_REGEX_EXEC_NO_JIT 0x100u          /* run in the interpreter even when JIT-compiled */
/* The caller has checked that the text is well-formed UTF-8 and that the
** start offset begins a character; the match skips its own check. */
#define VQ_REGEX_EXEC_NO_UTF_CHECK 0x200u

/* Catalogue message of a pattern that does not compile: the regular
** expression, the compiler's error text and the error offset (%s, %s, %u). */
#define VQ_MSG_REGEX_COMPILE 51

/* One rule. Fields in this order; all texts heap UTF-8 owned by the rule. */
typedef struct vq_regexlib_rule {
  struct pcre2_real_code_8* code; /* compiled pattern; null when not compiled */
  uint32_t jit;                   /* 1 when the JIT compiler took the pattern */
  char* regex;                    /* never empty once initialised */
  char* substitution;             /* "" when none */
  char* notes;                    /* "" when none */
  uint32_t options;               /* kept for the library file; not used here */
  uint32_t encoding;              /* encoding index of the texts; not used here */
} vq_regexlib_rule;

/*
** Stores heap copies of regex, substitution and notes in the rule (a null
** substitution or notes becomes an empty text), clears the compiled form,
** sets options and sets the encoding to VQ_REGEX_ENCODING_NONE. Whatever the
** rule held before is overwritten, not freed. A null or empty regex gives
** -802, a failed allocation -600; on failure the rule holds no texts.
** Nothing is recorded.
*/
int vqi_regexlib_rule_init(vq_session* h, vq_regexlib_rule* rule, const char* regex,
                           const char* substitution, const char* notes, uint32_t options);

/*
** Compiles the rule's regex (replacing an earlier compiled form) and gives
** it to the JIT compiler. 0 on success. A pattern that does not compile
** gives -803, recorded with message 51; the rule is then left without
** compiled form and never matches. -600 when the compiler runs out of
** memory; -802 for a null rule or a rule without regex. h may be null (no
** Turkish casing, nothing recorded or traced).
*/
int vqi_regexlib_compile(vq_session* h, vq_regexlib_rule* rule);

/*
** The same, the pattern anchored where every match starts (as the exec
** option VQ_REGEX_EXEC_ANCHORED would anchor it), so that the JIT compiler
** runs anchored matches too.
*/
int vqi_regexlib_compile_anchored(vq_session* h, vq_regexlib_rule* rule);

/*
** Runs the compiled rule on text[0..length) (length < 0: up to the
** terminator) from byte offset start, with the VQ_REGEX_EXEC_* options.
** ovector (may be null) receives ovector_size / 3 offset pairs, -1 for
** unset groups; rc_out (may be null) receives the matcher's value: above
** 0 a match (one more than the highest group set), 0 a match whose groups
** do not fit the vector, below 0 no match or a failure (PCRE2's codes).
** Returns 1 when that value is above 0, else 0. A null rule, a rule without
** compiled form or a null text gives 0 without running (rc_out is then set
** to -1, ovector untouched). A start outside the text, a text that is not
** valid UTF-8, a start inside a character, and a match that hits a
** resource limit are no match; hitting a limit writes a trace line.
*/
int vqi_regexlib_exec(vq_session* h, const vq_regexlib_rule* rule, const char* text,
                      int32_t length, int32_t start, int* ovector, int ovector_size,
                      int* rc_out, uint32_t options);

/* A rule made ready to run over one text from several starts, as
** vqi_regexlib_exec runs it with a vector of VQ_REGEX_OVECTOR_SIZE ints and
** the same options: the match data, limits and options are taken once. It
** holds the thread's match data: no other match runs between its calls on
** the same thread. */
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
typedef struct vq_regexlib_matcher {
  const vq_regexlib_rule* rule;
  struct pcre2_real_match_data_8* data;
  struct pcre2_real_match_context_8* context;
  uint32_t options; /* the matcher's own */
  bool straight;    /* straight into the compiled code */
} vq_regexlib_matcher;
/* Makes m ready for rule with the VQ_REGEX_EXEC_* options: 1, or 0 when the
** rule is null or not compiled, or memory runs out (rc_out, may be null, as
** vqi_regexlib_exec sets it then). */
int vqi_regexlib_matcher_ready(vq_regexlib_matcher* m, const vq_regexlib_rule* rule,
                               uint32_t options, int* rc_out);
/* vqi_regexlib_exec of the ready rule over text[0..size) from start, into
** ovector (VQ_REGEX_OVECTOR_SIZE ints, may be null). */
int vqi_regexlib_matcher_exec(vq_session* h, const vq_regexlib_matcher* m, const char* text,
                              size_t size, int32_t start, int* ovector, int* rc_out);

/* Frees the rule's three texts and its compiled form and clears them; the
** options and encoding stay. A null rule is accepted. 0. */
int vqi_regexlib_rule_texts_free(vq_regexlib_rule* rule);

/* The same as vqi_regexlib_rule_texts_free. */
int vqi_regexlib_rule_free(vq_regexlib_rule* rule);

#endif /* VQI_REGEX_H */
