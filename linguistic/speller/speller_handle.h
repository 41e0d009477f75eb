/*
** Inside the linguistic library: the speller handle behind the opaque
** vqpm_speller of vqpm_speller.h, and the pieces of its making that
** creation and the tests share (speller_handle.cc). Spelling one word is
** vqpm_speller_spell; a handle serves one spelling at a time, its mutex
** serialising the calls that share it.
*/
#ifndef PM_SPELLER_HANDLE_H
#define PM_SPELLER_HANDLE_H

#include <stdint.h>

#include "rspell.h"
#include "rspeller.h"
#include "syscore.h"
#include "vqpm_speller.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Tokens a spelling combines; further tokens reach the results only through
** the tail of the word. */
#define SPELLER_MAX_TOKENS 64u
/* Entries of the score table. */
#define SPELLER_SCORE_TABLE 10001u
/* Most combinations one spelling enumerates. */
#define SPELLER_MAX_COMBINATIONS 1048576u

struct vqpm_speller {
  rspeller* rspeller;             /* loaded from the build's "speller.rs"; NULL: words stay as typed */
  rspell_limits* limits;
  rspell_scratch* scratch;
  rspell_result* result;
  vqpm_speller_result* pool;      /* the candidate pool */
  uint32_t pool_size;             /* records: 64 x max_per_token */
  uint32_t max_per_token;         /* max(1, the creation's max_suggestions) */
  double* score_table;            /* SPELLER_SCORE_TABLE entries */
  np_mutex* lock;                 /* serialises the spellings of this handle */
};

/* A zeroed handle with its candidate pool of 64 x max(1, max_suggestions)
** records, its score table (still zero) and its mutex; NULL when memory or
** the mutex fails (nothing is reported). The blocks are tracked and belong
** to the calling thread until it marks them ownerless. */
vqpm_speller* alloc_speller_handle(uint32_t max_suggestions);
/* Attaches a loaded ranked speller (the handle takes it over; NULL leaves
** every word as typed) and makes the limits, scratch and result records:
** min_word_length goes into the limits, skip_digit_words into the search
** session, and the character set (0 to 5) says whether the byte 0xBF is a
** letter. Tracked allocation: run it inside a protected call and orphan
** the thread's blocks afterwards. */
void attach_rspeller(vqpm_speller* h, rspeller* r, uint32_t charset, uint32_t min_word_length,
                     uint32_t skip_digit_words);
/* Whether byte 0xBF is a letter of the character set (ISO-8859-2, -5, -7
** and -11) rather than a separator. */
uint32_t charset_bf_is_letter(uint32_t charset);
/* Entry i = (exp(i x ln(1 + 0.1 x scale) / 10000) - 1) x 100. */
void fill_score_table(vqpm_speller* h, double scale);
/* Releases whatever parts of the handle exist, then the handle. */
void release_speller_handle(vqpm_speller* h);

/* The arguments of one spelling after their clamping. */
typedef struct spell_args {
  double min_score;
  double kept_score;
  uint32_t max_per_token;   /* 1 to the handle's max_per_token */
  uint32_t max_results;     /* at most the output's capacity */
} spell_args;

/* Combines the per-token candidates of a ranked result r of word (at most
** 1024 bytes) into the prepared output; *no_suggestions 0 when a token got
** suggestions and a result was made, else 1. The candidate pool is h's. */
void combine_spelling(vqpm_speller* h, const char* word, rspell_result* r, const spell_args* a,
                      vqpm_speller_output* output, int* no_suggestions);
/* The order of results: the higher score rounded to hundredths first,
** then the text in unsigned byte order. */
int cmp_spell_result(const void* a, const void* b);

#ifdef __cplusplus
}
#endif
#endif /* PM_SPELLER_HANDLE_H */
