/*
** The SPELLER: the error-tolerant speller of one language. It holds the
** correction dictionary (a transducer from letters to their phonetic
** labels) with the character mapping that labels words, an optional
** checking dictionary, the search phases (its context), user dictionaries,
** an ignore list, a case table, and the answer and search records it lends
** to one word at a time. This header has every record of the speller core;
** the modules are speller_obj.cc (object, core-init record, case helpers),
** sp_files.cc (the text and binary files), sp_user_dic.cc (user
** dictionaries and the ignore list), sp_phases.cc (answer, work, input
** automaton, drivers) and sp_search.cc (the suggestion search).
*/
#ifndef PM_SPELLER_H
#define PM_SPELLER_H

#include <stdint.h>

#include "at_dir_13.h"
#include "at_l13.h"
#include "at_lt12.h"
#include "at_tab_l13.h"
#include "case_tab.h"
#include "cl_matcher.h"
#include "containers.h"
#include "edit_distance.h"
#include "fsobject.h"
#include "gene_map.h"
#include "heaps.h"
#include "mul_l4.h"
#include "lset.h"
#include "p_file.h"
#include "pools.h"
#include "sp_phase.h"
#include "sp_suggest.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

#define T_SPELLER 32098u
#define CORE_INIT_MAGIC 24343u
#define USER_DIC_MARK 43949283u
#define T_CL_MATCHER 3402938u
#define SP_RESULT_EPSILON 249u
#define SP_BOUNDARY '#'
#define SP_SEARCH_LIMIT 4.0f
#define SP_MAX_SOLUTIONS 50000u
#define SP_HEAP_LIMIT 65536u  /* nodes: what the result automaton can address */

/* ---- core-init record ------------------------------------------------ */

typedef struct core_init {
  uint32_t ref_count;
  uint32_t keep;
  FSOBJECT* correction;
  uint32_t* first_index;   /* 256, without a checking dictionary */
  uint32_t* target_list;   /* positions from 1, groups closed by 100000000 */
  uint32_t target_count;
  GENE_MAP_FSO* mapping;
  FSOBJECT* checking;
  uint32_t* check_first;   /* 256, with a checking dictionary */
  AT_DIR_13* complete;
  uint32_t checking_complete;
} core_init;

/* ---- context ---------------------------------------------------------- */

typedef struct SPELLER_CONTEXT {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t maxstates;
  uint32_t nb_phases;
  sp_phase** phases;
  uint32_t size_phases;
  uint32_t max_suggestions;
  float global_threshold;
  uint8_t uses_user_dic;
  uint8_t uses_ignore;
} SPELLER_CONTEXT;

/* ---- user dictionaries ------------------------------------------------ */

typedef struct user_dic {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t active;
  uint32_t stored;
  dstr* line;
  uint32_t word_count;
  FSOBJECT* automaton;
} user_dic;

typedef struct user_dic_list {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t current;
  uint32_t count;
  user_dic** dics;
  uint32_t capacity;
  uint32_t active_count;
  dstr* marks;
  FSOBJECT* combined;
  lset2* pairs;
} user_dic_list;

typedef struct insertion_cursor {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t none;
  dstr* line;
  void* start;            /* a transition handle of automaton */
  FSOBJECT* automaton;
  uint32_t work[16];
} insertion_cursor;

/* ---- search work, answer, session -------------------------------------- */

typedef struct search_node {
  uint32_t result_state;
  uint16_t input_pos;
  uint32_t dic_state;
  float cost;
  uint8_t pending;
} search_node;

typedef struct search_work {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t none;
  lset2* pairs;
  plmr* pool;
  MUL_L4* input_store;
  FSOBJECT* input;
  AT_LT12* result;
  iarr* renumber;
  dstr* text;
  dstr* mapped_word;
  dstr* mapped_text;
  dstr* context;
  at_lt12_cursor* paths;
  heap nodes;             /* the search heap over 20-byte search_node slots */
  uint32_t* dic_trans;    /* (letter, label, target) triples */
  uint32_t dic_trans_cap; /* u32 entries */
  uint8_t* scratch[6];
} search_work;

typedef struct speller_answer {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t state;  /* 0 idle, 1 phase list, 2 merged list, 3 both */
  dstr* word;
  FSOBJECT* input;
  uint32_t trailing_dot;
  uint32_t first_upper;
  uint32_t all_upper;
  uint32_t second_upper_map;
  SPELLER_SUGGESTIONS* merged;
  SPELLER_SUGGESTIONS* phase_list;
  SPELLER_SUGGESTIONS* spare;
  search_work* work;
} speller_answer;

typedef struct speller_session {
  uint32_t ref_count;
  uint32_t keep;
  speller_answer* answer;
  search_work* work;
  token_state* token;
  tokenizer_o* token_maker;
  edit_matrix* matrix;
  uint32_t skip_digits;
} speller_session;

/* ---- the SPELLER ------------------------------------------------------- */

typedef struct SPELLER {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t mem;
  uint32_t germanic;
  core_init* core;
  insertion_cursor* cursor;
  user_dic_list* user_dics;
  AT_L13* ignore;
  AT_TAB_L13* ignore_table; /* released with the speller; filled by no operation here */
  SPELLER_CONTEXT* context;
  FSOBJECT* combined;
  uint32_t start_state;
  case_tab* cases;
  speller_answer* answer;
  uint32_t answer_free;
  search_work* work;
  uint32_t work_free;
  tokenizer_o* line_tokenizer;
  tokenizer_o* tex_tokenizer;
  tokenizer_o* word_tokenizer;
  uint8_t* to_dic;         /* 256, or NULL */
  uint8_t* to_local;       /* 256, or NULL */
  cl_matcher_o* matcher;   /* the compound matcher of the context step, or NULL */
  classifier_o* classifier; /* released with the speller; filled by no operation here */
  uint32_t restrict_context;
  uint32_t encoding;
} SPELLER;

/* sp_common.cc: one more holder of an automaton (a fresh object counts
** its first holder as 1), and the release of one holder. */
void sp_take_fso(FSOBJECT* f);
void sp_release_fso(FSOBJECT* f);
/* The same for the compound matcher (NULL: nothing). */
void sp_take_matcher(cl_matcher_o* m);
/* Attaches a compound matcher to the SPELLER (one holder more), releasing
** the one it held. */
void set_speller_matcher(SPELLER* s, cl_matcher_o* m);

/* speller_obj.cc */
SPELLER* init_speller(void);
void rm_speller(SPELLER* s);
speller_answer* lend_speller_records(SPELLER* s);
/* Gives the lent records back (both free flags 1). */
void return_speller_records(SPELLER* s);
/* The record over the parts given, with its first-byte table or index. The
** dictionaries are handed over; the mapping gets one reference more (unless
** its keep flag is set), so the caller still releases its own. */
core_init* make_core_init(FSOBJECT* correction, GENE_MAP_FSO* mapping, FSOBJECT* checking, AT_DIR_13* complete);
void rm_core_init(core_init* c);
/* Points the SPELLER at a core-init record (one reference more) with its
** correction dictionary as the combined dictionary. */
void set_speller_core(SPELLER* s, core_init* c);
uint32_t is_all_upper_sp(const char* word, const case_tab* t);
uint32_t is_all_lower_sp(const char* word, const case_tab* t);
void lower_word_sp(dstr* out, const char* word, const case_tab* t);
void first_kept_lower_sp(dstr* out, const char* word, const case_tab* t);
uint32_t whitespace_filter(const sp_phase* phase, const char* word, const char* suggestion);
/* The 0 to 255 mapped letter of word[pos] ('#' unknown), epsilon kept. */
uint8_t map_letter_sp(SPELLER* s, const char* word, uint32_t pos, dstr* context);
/* A word through the SPELLER's mapping, epsilon kept, '-' deleted. */
void map_word_sp(dstr* out, const char* word, SPELLER* s, dstr* context);

/* sp_files.cc */
SPELLER* init_speller_from_ini(vstream* vs);
core_init* read_core_init(vstream* vs);
core_init* read_core_init_bin(vstream* vs);
void write_core_init_bin(vstream* vs, core_init* c);
sp_phase* init_phase(void);
void free_phase(sp_phase* p);
sp_phase* read_phase_costs(vstream* vs);
void write_phase_bin(vstream* vs, const sp_phase* p);
sp_phase* read_phase_bin(vstream* vs);
void dump_phase(vstream* vs, const sp_phase* p);
SPELLER_CONTEXT* init_speller_context(void);
void rm_speller_context(SPELLER_CONTEXT* c);
void set_speller_phase(SPELLER_CONTEXT* c, uint32_t i, sp_phase* p);
void write_speller_context(vstream* vs, SPELLER_CONTEXT* c);
SPELLER_CONTEXT* read_speller_context(vstream* vs);
void dump_speller_context(vstream* vs, SPELLER_CONTEXT* c);
void write_speller(vstream* vs, SPELLER* s);
SPELLER* read_speller(vstream* vs);

/* sp_user_dic.cc */
user_dic_list* init_user_dic_list(void);
void rm_user_dic_list(user_dic_list* l);
uint32_t add_user_dic(user_dic_list* l, user_dic* d);
uint32_t remove_user_dic(user_dic_list* l, uint32_t i);
user_dic* init_user_dic(void);
void rm_user_dic(user_dic* d);
user_dic* read_user_dic(vstream* vs);
user_dic* read_user_dic_words(vstream* vs, SPELLER* s);
uint32_t add_user_dic_word(user_dic* d, const char* word, SPELLER* s);
void activate_user_dic(user_dic_list* l, uint32_t i);
uint32_t deactivate_user_dic(user_dic_list* l, uint32_t i);
void activate_user_dic_sp(SPELLER* s, uint32_t i);
uint32_t deactivate_user_dic_sp(SPELLER* s, uint32_t i);
void add_user_word_sp(SPELLER* s, const char* word);
void add_user_words_sp(SPELLER* s, vstream* vs);
void add_user_words_to_sp(uint32_t i, SPELLER* s, vstream* vs);
void add_ignore_word_sp(SPELLER* s, const char* word);
uint32_t check_user_dics_sp(const char* word, SPELLER* s, search_work* work);
void dump_user_dic(vstream* vs, user_dic* d);
void set_speller_byte_maps(SPELLER* s, const uint8_t* dictionary, const uint8_t* local);

/* sp_phases.cc */
speller_answer* init_speller_answer(void);
void free_speller_answer(speller_answer* a);
search_work* init_search_work(void);
void reset_search_work(search_work* w);
void free_search_work(search_work* w);
speller_session* init_speller_session(void);
void free_speller_session(speller_session* s);
void build_input_automaton_sp(speller_answer* a, const char* word, SPELLER* s, const sp_phase* phase);
void phonetic_key_sp(speller_answer* a, SPELLER* s);
void label_phonetic_input(speller_answer* a, const char* key, SPELLER* s);
uint32_t suggest_word_sp(dstr* out_text, uint32_t* out_offsets, char separator, const char* word, SPELLER* s);
uint32_t spell_word_sp(dstr* out_text, uint32_t* out_offsets, float* out_costs, char separator, const char* word,
                       SPELLER* s, speller_answer* a, void* rescore_context);
/* Grows a search heap to n nodes (at most SP_HEAP_LIMIT); contents dropped. */
void resize_search_heap(heap* h, uint32_t n);
/* The release of pool_set2's speller work slot: a pool of search_work. */
typedef struct speller_work_pool {
  uint32_t ref_count;
  uint32_t owner;
  parr* items;
  uint32_t count;
} speller_work_pool;
void rm_speller_work_pool(void* pool);
/* The display switch of the search and the drivers (process-wide). */
extern uint32_t speller_display;

/* sp_search.cc */
uint32_t suggestion_sp(speller_answer* a, FSOBJECT* dictionary, FSOBJECT* input, uint32_t phase_index, SPELLER* s,
                       uint32_t* out_states, void* rescore_context);
uint32_t suggestion_germanic_sp(speller_answer* a, FSOBJECT* dictionary, FSOBJECT* input, uint32_t phase_index,
                                SPELLER* s, uint32_t* out_states, void* rescore_context);
uint32_t accept_cost_sp(const sp_phase* phase, float cost, float limit, float best);
void push_search_node(heap* h, uint32_t result_state, uint32_t input_pos, uint32_t dic_state, float cost,
                      uint8_t pending);
void collect_suggestions_sp(SPELLER_SUGGESTIONS* list, const sp_phase* phase, speller_answer* a, AT_LT12* result,
                            SPELLER* s, void* rescore_context);
void restore_case_suggestions(SPELLER_SUGGESTIONS* list, speller_answer* a, SPELLER* s);
void merge_suggestions(speller_answer* a);

#ifdef __cplusplus
}
#endif
#endif /* PM_SPELLER_H */
