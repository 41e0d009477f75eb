/*
** The compilers of the library's rule languages, which lean on each other:
** the table-driven lexer and its builder (tlex.cc), the LR(1) grammar engine
** that reads its tokens from such a lexer (lr_engine.cc), the
** regular-expression compiler whose parser is an LR parser (regex_compile.cc),
** and the three rule languages with the shared record of their compiled
** lexers and parsers (rule_grammars.cc). The packed string list that holds
** a parser's action names is here too (pstr_list.cc).
**
** Nothing here locks: a compiler, a lexer builder and a parse state belong
** to one caller, and the abort flag of the LR engine and the rule-compilers
** record are process-wide, so compilations do not run in two threads at
** once.
*/
#ifndef PM_RULE_COMPILERS_H
#define PM_RULE_COMPILERS_H

#include <stdint.h>

#include "alph_o.h"
#include "at_dir_13.h"
#include "at_l13.h"
#include "containers.h"
#include "fsobject.h"
#include "heaps.h"
#include "lset.h"
#include "mul_l4.h"
#include "sdic.h"
#include "type_hier.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- packed string list --------------------------------------------------- */

#define PSTR_LIST_TAG 9234323u

typedef struct pstr_list {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  uint32_t* offsets;   /* start of each string in the pool */
  uint32_t pool_size;
  char* pool;          /* count NUL-terminated strings */
} pstr_list;

/* Strings 0 to n-1 of table; NULL for n 0. */
pstr_list* init_pstr_list_from_stab(uint32_t n, stab* table);
void write_pstr_list(vstream* vs, const pstr_list* l);
/* NULL after "Incorrect file type (%u)\n" or "Unknown version (%u)\n". */
pstr_list* read_pstr_list(vstream* vs);
/* Record, offsets and pool in one block, padded to 4; the bytes used. */
uint64_t pstr_list_to_buff(void* buffer, const pstr_list* l);
/* String i, or NULL. */
const char* get_pstr_list(const pstr_list* l, uint32_t i);
/* Freed when the owner is 0 and the count below 2; else count - 1. */
void rm_pstr_list(pstr_list* l);

/* ---- lexer builder and lexer ----------------------------------------------- */

#define TLEX_TAG 23897438u

typedef struct tlex_builder_state {
  uint32_t ref_count;
  uint32_t owner;
  AT_L13* aut;
} tlex_builder_state;

typedef struct TLEX_BUILDER {
  uint32_t ref_count;
  uint32_t owner;
  alph_o* types;            /* token-type alphabet: "__DEFAULT" 0, "__text" 1 */
  uint32_t text_type;
  uint32_t ignore_type;
  uint32_t values_declared;
  iarr* values;             /* value by type */
  lset* rules;              /* (next state, type, output id) triples */
  iarr* next_state;         /* by rule number (from 1) */
  iarr* token_type;
  iarr* output_id;
  uint32_t rule_count;
  uint32_t next_output;
  sdic* outputs;            /* output text -> id, "NO_OUTPUT" 0 */
  stab* output_texts;
  uint32_t state_count;
  parr* states;             /* tlex_builder_state by id */
  uint32_t failed;          /* 1 once a regular-expression rule did not compile */
} TLEX_BUILDER;

typedef struct tlex_holder {
  uint32_t ref_count;
  uint32_t owner;
  FSOBJECT* fso;
} tlex_holder;

typedef struct tlex_o {
  uint32_t ref_count;
  uint32_t owner;
  alph_o* types;
  uint32_t type_count;
  uint32_t* type_values;    /* NULL without declared values */
  uint32_t text_type;
  uint32_t ignore_type;
  uint32_t state_count;
  tlex_holder** states;
  uint32_t rule_slots;      /* rules + 1 */
  uint32_t* next_state;
  uint32_t* token_type;
  uint32_t* output_id;
  uint32_t output_count;
  uint32_t* output_offsets;
  uint32_t pool_size;
  char* pool;
} tlex_o;

typedef struct tlex_token {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t type;
  uint32_t value;
  uint32_t start;           /* offset of the first byte */
  uint32_t end;             /* offset of the last byte */
  uint32_t length;
  dstr* text;               /* the matched bytes */
  uint32_t flag;
  dstr* output;             /* the rule's output text */
  const char* input;        /* the text being lexed */
  const char* position;     /* after the last token */
  uint32_t offset;
  uint32_t lex_state;
  uint32_t flag2;
} tlex_token;

typedef struct regex_compiler regex_compiler;

TLEX_BUILDER* init_tlex_builder(void);
void free_tlex_builder(TLEX_BUILDER* b);
void set_tlex_type(TLEX_BUILDER* b, const char* name, uint32_t value);
/* The type number of name, added when new. */
uint32_t tlex_type_num(TLEX_BUILDER* b, const char* name);
uint32_t get_tlex_rule(TLEX_BUILDER* b, uint32_t next_state, uint32_t type, const char* output);
void add_tlex_builder_state(TLEX_BUILDER* b, uint32_t id);
/* The text's bytes as a path of state's automaton ending in rule. */
void add_tlex_text_rule(TLEX_BUILDER* b, uint32_t state, const char* text, uint32_t rule);
void add_tlex_class_rule(TLEX_BUILDER* b, uint32_t state, const char* class_text, uint8_t* table);
void add_tlex_regex_rule(TLEX_BUILDER* b, uint32_t state, const char* expression, uint32_t next_state,
                         const char* type_name, regex_compiler* compiler);
tlex_o* tlex_builder_to_tlex_o(TLEX_BUILDER* b);
tlex_o* compile_tlex_text(const char* text, regex_compiler* compiler);
void free_tlex_o(tlex_o* l);
void write_tlex_o(vstream* vs, tlex_o* l);
tlex_o* read_tlex_o(vstream* vs);

tlex_token* init_tlex_token(void);
void free_tlex_token(tlex_token* t);
void copy_tlex_token(tlex_token* to, const tlex_token* from);
/* Positions the token at the start of text, lexer state 0. */
void start_tlex_token(tlex_token* t, const char* text);
uint32_t next_tlex_token(tlex_token* t, const tlex_o* l);

/* The lexer-rule context of compile_tlex_text. */
typedef struct tlex_file_context {
  uint32_t ref_count;
  uint32_t owner;
  TLEX_BUILDER* builder;
  regex_compiler* compiler;
  sdic* type_names;
  uint32_t next_type;
} tlex_file_context;

void add_tlex_file_rule(tlex_file_context* c, const tlex_token* start, const tlex_token* pattern,
                        const tlex_token* type, const tlex_token* end, uint32_t kind);

/* ---- LR grammar engine ---------------------------------------------------- */

typedef void* (*lr_action_fn)(void* context, void** children);

typedef struct term_list {
  char* text;
  struct term_list* next;
} term_list;

typedef struct item_set {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;      /* items */
  iarr* items;         /* (rule, dot, look-ahead) triples */
} item_set;

typedef struct lr_state_info {
  uint32_t accepting;  /* 5 or 0 */
  iarr* shifts;        /* (terminal, target) pairs */
  uint32_t shift_count;
  iarr* reduces;       /* (look-ahead, rule) pairs */
  uint32_t reduce_count;
  iarr* gotos;         /* (non-terminal, target) pairs */
  uint32_t goto_count;
} lr_state_info;

typedef struct ty_builder {
  uint32_t ref_count;
  uint32_t owner;
  tlex_o* lexer;
  alph_o* symbols;
  uint32_t symbol_count;
  dstr* terminal;            /* byte per symbol: 1 terminal */
  uint32_t end_symbol;
  uint32_t root_symbol;
  iarr* first_count;         /* FIRST count per symbol */
  imat* first;               /* FIRST rows per symbol */
  imap* first_pairs;        /* (non-terminal x symbol_count + terminal) -> 1 */
  uint32_t rule_count;
  stab_mat* names;           /* per rule its symbol names */
  imat* rules;               /* per rule its symbols, 0 the left side */
  iarr* rhs_length;
  stab* action_names;
  parr* callbacks;
  dstr* pass;                /* byte per rule */
  lr_action_fn final_callback;
  uint32_t state_count;
  parr* states;              /* item_set per state */
  parr* infos;               /* lr_state_info per state */
  imap* expanded;
  tuple_heap* heap;
  uint32_t failed;           /* 1 once a rule was refused */
} ty_builder;

typedef struct lr_parser {
  uint32_t ref_count;
  uint32_t owner;
  tlex_o* lexer;
  uint32_t symbol_count;
  uint32_t end_symbol;
  uint32_t root_symbol;
  uint32_t rule_count;
  uint32_t* rhs_length;
  uint32_t* lhs;
  uint32_t rule_count2;
  pstr_list* action_names;
  lr_action_fn* callbacks;
  uint8_t* pass;
  lr_action_fn final_callback;
  void* (*new_context)(struct lr_parser* p);
  uint32_t (*reset_context)(void* context);
  MUL_L4* table;             /* the two-tape action table */
  alph_o* symbols;           /* the names of the symbols */
} lr_parser;

typedef struct lr_parser_ref {
  uint32_t ref_count;
  uint32_t owner;
  lr_parser* parser;
} lr_parser_ref;

typedef struct value_stack {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t depth;
  iarr* numbers;
  parr* tokens;
  parr* values;
  parr* in_use;
  uint32_t in_use_count;
  parr* free_tokens;
  uint32_t free_count;
  parr* popped;        /* the token records of the last pop */
  uint32_t popped_count;
} value_stack;

typedef struct parse_state_o {
  uint32_t ref_count;
  uint32_t owner;
  void* buffer_holder;
  value_stack* stack;
  parr* children;
  dstr* message;
  uint32_t status;     /* 0 accepted or not run, 1 lexing failure, 2 syntax failure or aborted */
} parse_state_o;

/* Process-wide: an action sets the flag (and the message) to end the parse. */
extern uint32_t lr_abort_flag;
extern dstr* lr_abort_message;
extern uint32_t lr_trace;

ty_builder* init_ty_builder(void);
void free_ty_builder(ty_builder* b);
void reset_ty_builder(ty_builder* b);
void attach_tlex_to_builder(ty_builder* b, tlex_o* lexer);
void set_grammar_root(ty_builder* b, const char* name);
void set_rule_lhs(ty_builder* b, uint32_t rule, const char* name);
void set_rule_rhs(ty_builder* b, uint32_t rule, uint32_t position, const char* name);
/* A rule with a callback function bound (pass-through 0). */
void set_rule_callback(ty_builder* b, uint32_t rule, const char* action_name, lr_action_fn fn);
void add_rule_with_callback(ty_builder* b, const char* lhs, const term_list* terms, const char* callback);
term_list* new_term_list(const char* text);
term_list* prepend_term_list(term_list* list, const char* text);
void free_term_list(term_list* list);
uint32_t build_lr_states(ty_builder* b);
/* The parser; the builder is released. NULL when the grammar was refused. */
lr_parser* build_lr_parser(ty_builder* b);
void free_lr_parser(lr_parser* p);
lr_parser_ref* init_lr_parser_ref(lr_parser* p);
void free_lr_parser_ref(lr_parser_ref* r);

parse_state_o* init_parse_state_o(void);
void free_parse_state_o(parse_state_o* s);
uint32_t lr_parse(void* context, const char* text, lr_parser* parser, parse_state_o* state);

value_stack* init_value_stack(void);
void free_value_stack(value_stack* s);
void reset_value_stack(value_stack* s);
void push_value_stack(value_stack* s, uint32_t number, const tlex_token* token, void* value);
uint32_t pop_value_stack(parr* children, uint32_t n, value_stack* s);
uint32_t top_state_value_stack(const value_stack* s);
/* Gives the token records of the last pop back to the free list, except
** keep (the value a reduction made of one of them). */
void recycle_popped_value_stack(value_stack* s, const void* keep);
void dump_lr_items(vstream* vs, ty_builder* b, uint32_t state);
void dump_lr_actions(vstream* vs, ty_builder* b, uint32_t state);

/* ---- regular expressions -------------------------------------------------- */

typedef struct treg_context {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t text_type;
  type_hier* tree;
  uint32_t start_anchor;
  uint32_t end_anchor;
} treg_context;

typedef struct regex_o {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t state;         /* 1 once a text is stored */
  dstr* text;
  treg_context* context;
  uint32_t determinized;
  FSOBJECT* result;
  dstr* failure;          /* why the last tree did not compile, empty when it did */
} regex_o;

typedef struct regex_options {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t no_markers;
  uint32_t use_allowed;
  uint8_t* allowed;       /* 256 entries, NULL until set */
} regex_options;

struct regex_compiler {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t pooled;
  parr* pool;             /* regex_o */
  dstr* in_use;
  lr_parser_ref* parser;  /* the pelm_regex parser, NULL until the first parse */
  parse_state_o* state;
};

extern uint32_t treg_trace;

FSOBJECT* compile_regex_fso(const char* text, regex_options* options, regex_compiler* compiler);
AT_L13* compile_regex_atl13(const char* text, regex_compiler* compiler);
uint32_t build_regex_o(regex_o* r, regex_options* options, regex_compiler* compiler);
uint32_t parse_regex_o(regex_o* r, regex_compiler* compiler);
void treg_tree_to_fso(regex_o* r, regex_options* options);
regex_compiler* init_regex_compiler(void);
void free_regex_compiler(regex_compiler* c);
regex_o* get_regex_o(regex_compiler* c);
void put_regex_o(regex_compiler* c, regex_o* r);
regex_o* init_regex_o(void);
void free_regex_o(regex_o* r);
regex_options* init_regex_options(void);
void free_regex_options(regex_options* o);
void set_regex_allowed_bytes(regex_options* o);
uint32_t parse_class_masked(uint8_t* table, const char* class_text, const regex_options* options);
treg_context* new_treg_context(lr_parser* p);
uint32_t reset_treg_context(void* context);
void free_treg_context(treg_context* c);

/* ---- rule languages and the shared record of their compilers ------------- */

typedef struct rule_compilers {
  uint32_t ref_count;
  uint32_t owner;
  tlex_o* regex_lexer;
  lr_parser_ref* regex_parser;
  tlex_o* lex_file_lexer;
  lr_parser_ref* lex_file_parser;
  tlex_o* rule_file_lexer;
  lr_parser_ref* rule_file_parser;
} rule_compilers;

extern rule_compilers* the_rule_compilers;
extern uint32_t rule_compilers_users;
extern const char rule_file_lexer_text[];

uint32_t init_rule_compilers(void);
void release_rule_compilers(void);
void free_rule_compilers(void);
tlex_o* init_regex_tlex_o(void);
tlex_o* init_lex_file_tlex_o(regex_compiler* compiler);
lr_parser_ref* init_pelm_regex_grammar(void);
lr_parser_ref* init_lex_file_grammar(regex_compiler* compiler);
lr_parser_ref* init_rule_file_grammar(regex_compiler* compiler);

#ifdef __cplusplus
}
#endif
#endif /* PM_RULE_COMPILERS_H */
