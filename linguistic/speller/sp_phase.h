/*
** The phase record of the speller: the costs, switches and limits of one
** pass of the suggestion search, with the rescoring and filter hooks a phase
** may carry. Cost files and the binary phase form fill it (sp_files.cc);
** the search and the suggestion lists read it.
*/
#ifndef PM_SP_PHASE_H
#define PM_SP_PHASE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sp_phase sp_phase;

/* A rescoring function: the new cost of a suggestion. */
typedef float (*sp_rescore_fn)(const sp_phase* phase, const char* word, const char* suggestion,
                               const char* mapped_word, const char* mapped_suggestion, float cost,
                               void* rescore_context);
/* A suggestion filter: 1 keeps the suggestion, 0 drops it. */
typedef uint32_t (*sp_filter_fn)(const sp_phase* phase, const char* word, const char* suggestion);

struct sp_phase {
  uint32_t mandatory;
  float insert_cost;
  float delete_cost;
  float identity_cost;
  float identity_spell_cost;
  float identity_phon_cost;
  float whitespace_cost;
  float whitespace_compound_cost;
  float transpose_cost;
  float replace_cost;
  float first_letter_to_upper_weight;
  float upper_to_lower_cost;
  float variant_weight;  /* always 0.03 */
  uint32_t do_insertion;
  uint32_t do_deletion;
  uint32_t do_identity;
  uint32_t do_whitespaceinsertion;
  uint32_t do_whitespaceinsertion_compound;
  uint32_t do_transposition;
  uint32_t do_replacement;
  uint32_t do_phonetics;
  float threshold;
  uint32_t maxstates;
  uint32_t rescore;
  sp_rescore_fn rescore_fn;
  sp_filter_fn filter_fn;
};

#define SP_VARIANT_WEIGHT 0.03f

/* The rounding to hundredths every cost comparison of the speller makes:
** the integer part of floor(v x 100 + 0.5), in double precision. Inline,
** since the search rounds every move it tests; the floor is taken from the
** truncation (exact below 9e18 in magnitude). */
static inline int64_t sp_round2(double v) {
  double r = v * 100.0 + 0.5;
  if (!(r < 9.0e18)) return INT64_MAX; /* also NaN */
  if (!(r > -9.0e18)) return INT64_MIN;
  int64_t t = (int64_t)r;
  return (double)t > r ? t - 1 : t;
}

/* Appends one byte to a dynamic string (any byte, 0 included). */
struct dstr;
void sp_push_byte(struct dstr* d, int c);

#ifdef __cplusplus
}
#endif
#endif /* PM_SP_PHASE_H */
