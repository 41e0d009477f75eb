/*
** The weighted edit distance between two byte strings and the phase
** rescoring built on it. The matrix belongs to the caller and only grows.
** Tested by edit_distance_test.cc.
*/
#ifndef PM_EDIT_DISTANCE_H
#define PM_EDIT_DISTANCE_H

#include <stdint.h>

#include "sp_phase.h"

#ifdef __cplusplus
extern "C" {
#endif

#define EDIT_FROM_UP 0u
#define EDIT_FROM_LEFT 1u
#define EDIT_REPLACE 2u
#define EDIT_EQUAL 3u

typedef struct edit_cell {
  uint32_t op;
  float value;
} edit_cell;

typedef struct edit_matrix {
  uint32_t rows;
  uint32_t cols;
  edit_cell** cells;  /* rows arrays of cols cells */
} edit_matrix;

/* 100 rows of 100 cells. */
edit_matrix* init_edit_matrix(void);
void free_edit_matrix(edit_matrix* m);
/* Room for (rows + 1) x (cols + 1) cells; rows that are long enough stay. */
void fit_edit_matrix(edit_matrix* m, uint32_t rows, uint32_t cols);
float weighted_edit_distance(const char* a, const char* b, float insert_cost, float delete_cost,
                             float replace_cost, edit_matrix* m);
/* The rescoring of a phase; rescore_context is the caller's edit_matrix (or
** NULL, which leaves cost unchanged). */
float rescore_phase(const sp_phase* phase, const char* word, const char* suggestion, const char* mapped_word,
                    const char* mapped_suggestion, float cost, void* rescore_context);

#ifdef __cplusplus
}
#endif
#endif /* PM_EDIT_DISTANCE_H */
