/*
** Ranked spelling of a text with a ranked speller: the limits and scratch
** records a caller keeps per speller (rspell.cc), and the result record
** into which the tokens, the proposals (items) and, after the ranking, the
** candidates of every token go (rspell_rank.cc). The listing is the
** printable copy of a result that the ranked-speller tool shows.
*/
#ifndef PM_RSPELL_H
#define PM_RSPELL_H

#include <stdint.h>

#include "classifier.h"
#include "containers.h"
#include "rspeller.h"
#include "sdic.h"
#include "speller.h"
#include "word_fso.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- limits and scratch ------------------------------------------------ */

typedef struct rspell_limits {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t min_length;       /* tokens of at most this many bytes are not searched */
  uint32_t no_extras;        /* the three further switches: always 0 */
  uint32_t join_previous;
  uint32_t search_digits;
} rspell_limits;

/* One pooled token list: the tokens of one text made by one tokenizer. */
typedef struct rspell_tokens {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  stab* texts;               /* token i's text */
  iarr* spans;               /* 2i, 2i+1: first and last character offset */
  stab* seconds;             /* a second text when the tokenizer gives one */
  token_state* state;        /* the tokenizer's token state */
} rspell_tokens;

/* The token-list pool: lists, in-use flags and tokenizer keys in parallel. */
typedef struct rspell_token_pool {
  parr* lists;
  iarr* in_use;
  parr* keys;
  uint32_t count;
} rspell_token_pool;

#define RSPELL_TOKEN_POOL 20u

typedef struct rspell_scratch {
  uint32_t ref_count;
  uint32_t keep;
  dstr* strings[12];         /* work strings, reused by every call */
  iarr* arrays[4];           /* work arrays: offsets, match spans */
  rspell_token_pool* tokens;
  speller_session* session;  /* the search session; its skip_digits is the engine's switch */
  farr* costs;               /* suggestion costs */
  parr* compound_words;      /* compound records split into words (stab each) */
  match_vals* match_work;    /* work area of the phrase matcher */
  dstr* joined;              /* the token texts joined with '/' */
  iarr* protected_spans;     /* step 4: first and last token of each match */
  stab* protected_info;      /* step 4: information string of each match */
  iarr* recorded_pos;        /* recorded words: position */
  stab* recorded_words;      /* recorded words: text, same index */
  stab* suggestions;         /* the search's suggestions of one token */
  tokenizer_o* fallback_tokenizer; /* without a SPELLER: a default word tokenizer */
  uint32_t bf_letter;        /* the byte 0xBF is a letter of the character set */
  FSOBJECT* word_automaton;  /* the word automaton over a 300-byte word storage */
} rspell_scratch;

rspell_limits* init_rspell_limits(void);
/* One reference less; freed at the last one unless keep is set. */
void rm_rspell_limits(rspell_limits* l);
rspell_scratch* init_rspell_scratch(void);
void rm_rspell_scratch(rspell_scratch* s);

/* A free token list of the pool made for tokenizer t (marked in use,
** emptied), or a new one. */
rspell_tokens* get_token_list(rspell_token_pool* pool, tokenizer_o* t);

/* ---- result record ------------------------------------------------------ */

typedef struct rspell_result {
  uint32_t ref_count;
  uint32_t keep;
  dstr* input;               /* copy of the spelled text */
  uint32_t token_count;
  iarr* token_spans;         /* 2i, 2i+1: first and last character of token i */
  uint32_t candidate_total;
  iarr* group_order;         /* entry i = i after every call */
  iarr* group_chars;         /* read only by the listing */
  iarr* group_tokens;        /* read only by the listing */
  imat* cand_tokens;         /* row t: 2j, 2j+1 first and last token of candidate j */
  imat* cand_chars;          /* row t: 2j, 2j+1 first and last character */
  const double* score_table; /* set by the caller: T[f] */
  uint32_t score_table_size;
  uint32_t normalise;
  double char_weight;
  fmat* cand_scores;
  iarr* item_heap;           /* the ranking order of the items */
  iarr* cand_counts;         /* candidates per first token */
  imat* cand_base;
  imat* cand_freq;
  imat* cand_user_freq;
  fmat* cand_costs;
  stab_mat* cand_texts;
  sdic* cand_keys;           /* "%d %d %s" of every candidate of the call */
  uint32_t item_count;
  iarr* item_first;
  iarr* item_last;
  stab_mat* item_words;      /* row = item, column k = word text of token first + k */
  iarr* item_base;
  iarr* item_freq;
  iarr* item_user_freq;
  iarr* item_tokens;
  farr* item_cost;
  dstr* item_candidate;      /* one byte per item */
  sdic* word_positions;      /* word -> "3,7": the positions it was noted at */
  dstr* work[3];             /* work strings of the lookups and the ranking */
} rspell_result;

rspell_result* init_rspell_result(void);
void rm_rspell_result(rspell_result* r);
void reset_rspell_result(rspell_result* r);

/* The frequency's entry of the score table, the last entry for a frequency
** beyond it (0 without a table). */
double rspell_table_score(const rspell_result* r, uint32_t frequency);

void add_word_item(rspell_result* r, uint32_t token, const char* text, uint32_t base_score, uint32_t frequency,
                   uint32_t user_frequency, float cost, uint32_t candidate, dstr* scratch);
void add_span_item(rspell_result* r, uint32_t first, uint32_t last, stab* texts, uint32_t base_score,
                   uint32_t frequency, uint32_t user_frequency, float cost, dstr* scratch);
void note_word_position(rspell_result* r, const char* word, uint32_t position, dstr* scratch);
uint32_t word_at_position(const char* word, uint32_t position, rspell_result* r);
uint32_t item_score_at(const char* word, uint32_t position, rspell_result* r);
/* The score of item i before it is pushed: base + T[frequency], normalised
** into 0 to 100 when the record says so. */
double rspell_item_score(rspell_result* r, uint32_t item);
/* Order of two items with their scores: negative when a ranks first. */
int cmp_ranked_items(rspell_result* r, double score_a, uint32_t a, double score_b, uint32_t b);
void rank_items(rspell_result* r, rspell_scratch* scratch);
void candidate_input_text(dstr* out, uint32_t token, uint32_t j, rspell_result* r);

/* Accessors of candidate j of token t (valid below the token's count). */
uint32_t rspell_candidate_count(const rspell_result* r, uint32_t t);
const char* rspell_candidate_text(rspell_result* r, uint32_t t, uint32_t j);
float rspell_candidate_score(const rspell_result* r, uint32_t t, uint32_t j);
uint32_t rspell_candidate_first(const rspell_result* r, uint32_t t, uint32_t j);
uint32_t rspell_candidate_last(const rspell_result* r, uint32_t t, uint32_t j);
uint32_t rspell_candidate_char_first(const rspell_result* r, uint32_t t, uint32_t j);
uint32_t rspell_candidate_char_last(const rspell_result* r, uint32_t t, uint32_t j);

/* ---- ranked spelling ------------------------------------------------------ */

/* Spells text: afterwards r holds the tokens and each token's candidates,
** best first. engine_mode 1 for the engine, 0 for the tool. 1 always. */
uint32_t rspell(rspell_result* r, const char* text, rspeller* rs, rspell_limits* limits, rspell_scratch* scratch,
                uint32_t engine_mode);
/* (1 - n x m) x 100 truncated, m the smallest identity cost of the
** SPELLER's phases (0 when that is above 0), n the byte length of w. */
int32_t perfect_score(const char* w, SPELLER* s);
/* The frequency of a suggestion: the number of its entry in the
** simple-frequency classifier; without an entry, the mean (whole-number
** division) of the numbers of its pieces between blanks and '/' when there
** are at least two and every piece has one; else 0. */
uint32_t suggestion_frequency(rspeller* rs, const char* s, dstr* work, dstr* piece);
/* The compound step for one recorded word at a position: every record of
** its compound-frequency entries (then its user compound-frequency
** entries) whose words are noted at the positions they would cover
** becomes an item over those tokens. */
void match_compounds_rs(rspell_result* r, rspell_scratch* scratch, rspeller* rs, const char* word,
                        uint32_t position);
/* The base score of a search cost: 100 - trunc(100c moved 0.00001 away
** from 0), 0 from cost 1.0 on. */
uint32_t rspell_base_score(float cost);

/* ---- the listing ---------------------------------------------------------- */

typedef struct rspell_listing {
  dstr* input;
  uint32_t group_count;
  iarr* group_chars;         /* 2g, 2g+1 */
  iarr* group_tokens;        /* 2g, 2g+1 */
  iarr* group_counts;        /* candidates of group g */
  iarr* group_first;         /* index of its first candidate */
  dstr* texts;               /* candidate texts, each ended by a 0 byte */
  iarr* text_offsets;        /* candidate k's text starts here */
  iarr* bases;
  iarr* frequencies;
  farr* costs;
} rspell_listing;

rspell_listing* init_rspell_listing(void);
void rm_rspell_listing(rspell_listing* l);
void result_to_listing(rspell_listing* l, rspell_result* r);
/* Candidate text in the case of the input text, as the tool prints it. */
void listing_candidate_text(dstr* out, const char* input, const char* candidate);
void print_rspell_listing(vstream* out, rspell_listing* l);

/* The ranked-speller tool. */
int _rspeller(int argc, char** argv);

#ifdef __cplusplus
}
#endif
#endif /* PM_RSPELL_H */
