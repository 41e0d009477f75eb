/*
** Suggestion lists: texts with f32 costs, one entry per text, ordered by
** cost rounded to hundredths and then by text. A phase's search fills one
** list, the phase driver merges it into the running list, and the writer
** joins the survivors into one text. Tested by sp_suggest_test.cc.
*/
#ifndef PM_SP_SUGGEST_H
#define PM_SP_SUGGEST_H

#include <stdint.h>

#include "containers.h"
#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct sp_suggestion {
  dstr* text;
  float cost;
} sp_suggestion;

typedef struct SPELLER_SUGGESTIONS {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t nsolutions;
  uint32_t is_ordered;  /* 0 insertion order, 1 sorted pointers, 2 merge order */
  float maxcost;
  float mincost;
  sp_suggestion* solutions;
  uint32_t size_solutions;
  sp_suggestion** sorted;
  uint32_t sorted_capacity;
} SPELLER_SUGGESTIONS;

SPELLER_SUGGESTIONS* init_suggestions(void);
void free_suggestions(SPELLER_SUGGESTIONS* list);
/* Empties the list (count 0); the entries' strings stay for reuse. */
void empty_suggestions(SPELLER_SUGGESTIONS* list);
uint32_t add_suggestion(SPELLER_SUGGESTIONS* list, const char* text, float cost);
int compare_suggestions(const sp_suggestion* a, const sp_suggestion* b);
void sort_suggestions(SPELLER_SUGGESTIONS* list);
/* Entry i in the list's own order (sorted when is_ordered is 1). */
sp_suggestion* suggestion_at(SPELLER_SUGGESTIONS* list, uint32_t i);
/* Merges phase (sorted) into merged through spare, then swaps merged and
** spare; phase and the old merged list are emptied. */
void merge_suggestion_lists(SPELLER_SUGGESTIONS** merged, SPELLER_SUGGESTIONS* phase, SPELLER_SUGGESTIONS** spare);
/* Upper-cases the first byte of every entry (first_upper) or every byte
** (all_upper) through upper (a 256-byte map, or NULL for toupper). */
void restore_case_list(SPELLER_SUGGESTIONS* list, uint32_t first_upper, uint32_t all_upper, const uint8_t* upper);
uint32_t write_suggestions_sp(dstr* out_text, uint32_t* out_offsets, float* out_costs, char separator,
                              SPELLER_SUGGESTIONS* list, uint32_t max_suggestions, float global_threshold);
void dump_suggestions(vstream* vs, SPELLER_SUGGESTIONS* list);

#ifdef __cplusplus
}
#endif
#endif /* PM_SP_SUGGEST_H */
