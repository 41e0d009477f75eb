/*
** Weighted edit distance and phase rescoring. A phase with rescoring
** replaces the search cost of each suggestion by a score from two
** distances: word against suggestion, and their mapped forms against each
** other. The tie-break of the cells is fixed (up, then left, then
** replacement, then the equal diagonal) so that the recorded operations
** are the same on every platform.
*/
#include "edit_distance.h"

#include <math.h>
#include <string.h>

#include "p_track.h"

extern "C" {

edit_matrix* init_edit_matrix(void) {
  edit_matrix* m = (edit_matrix*)p_calloc(sizeof(edit_matrix));
  fit_edit_matrix(m, 99, 99);
  return m;
}

void free_edit_matrix(edit_matrix* m) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < m->rows; i++) p_free(m->cells[i]);
  p_free(m->cells);
  p_free(m);
}

void fit_edit_matrix(edit_matrix* m, uint32_t rows, uint32_t cols) {
  uint32_t need_rows = rows + 1, need_cols = cols + 1;
  if (need_cols > m->cols) {
    /* every row is too short: reallocate the rows that exist */
    for (uint32_t i = 0; i < m->rows; i++) {
      p_free(m->cells[i]);
      m->cells[i] = (edit_cell*)p_calloc(need_cols * sizeof(edit_cell));
    }
    m->cols = need_cols;
  }
  if (need_rows > m->rows) {
    edit_cell** rows_new = (edit_cell**)p_calloc(need_rows * sizeof(edit_cell*));
    if (m->cells != nullptr) memcpy(rows_new, m->cells, m->rows * sizeof(edit_cell*));
    for (uint32_t i = m->rows; i < need_rows; i++) rows_new[i] = (edit_cell*)p_calloc(m->cols * sizeof(edit_cell));
    p_free(m->cells);
    m->cells = rows_new;
    m->rows = need_rows;
  }
}

float weighted_edit_distance(const char* a, const char* b, float insert_cost, float delete_cost,
                             float replace_cost, edit_matrix* m) {
  uint32_t la = (uint32_t)strlen(a), lb = (uint32_t)strlen(b);
  fit_edit_matrix(m, la, lb);
  edit_cell** c = m->cells;
  for (uint32_t i = 0; i <= la; i++) c[i][0] = {EDIT_FROM_UP, (float)i * insert_cost};
  for (uint32_t j = 0; j <= lb; j++) c[0][j] = {EDIT_FROM_LEFT, (float)j * delete_cost};
  for (uint32_t i = 1; i <= la; i++) {
    for (uint32_t j = 1; j <= lb; j++) {
      float up = c[i - 1][j].value + insert_cost;
      float left = c[i][j - 1].value + delete_cost;
      float match, replace;
      if (a[i - 1] == b[j - 1]) {
        match = c[i - 1][j - 1].value;
        replace = 10000.0f;
      } else {
        match = 10000.0f;
        replace = c[i - 1][j - 1].value + replace_cost;
      }
      if (up <= left && up <= match && up <= replace)
        c[i][j] = {EDIT_FROM_UP, up};
      else if (left <= up && left <= match && left <= replace)
        c[i][j] = {EDIT_FROM_LEFT, left};
      else if (match > replace)
        c[i][j] = {EDIT_REPLACE, replace};
      else
        c[i][j] = {EDIT_EQUAL, match};
    }
  }
  return c[la][lb].value;
}

float rescore_phase(const sp_phase* phase, const char* word, const char* suggestion, const char* mapped_word,
                    const char* mapped_suggestion, float cost, void* rescore_context) {
  edit_matrix* m = (edit_matrix*)rescore_context;
  if (m == nullptr) return cost;
  float d1 = weighted_edit_distance(word, suggestion, phase->insert_cost, phase->delete_cost,
                                    phase->replace_cost, m);
  float d2 = weighted_edit_distance(mapped_word, mapped_suggestion, phase->insert_cost, phase->delete_cost,
                                    phase->replace_cost, m);
  int64_t lw = (int64_t)strlen(word), ls = (int64_t)strlen(suggestion);
  /* the whole insertions d1 stands for; a zero insert cost counts none */
  double whole = phase->insert_cost != 0.0f ? trunc((double)d1 / (double)phase->insert_cost) : 0.0;
  int64_t longer = lw > ls ? lw : ls;
  int64_t k = whole >= (double)longer ? 0 : longer - (int64_t)whole;
  if (k < 0) k = 0;
  float head;
  if ((double)d2 <= 0.001) {
    head = (float)k * phase->identity_cost + (d1 >= 0.4f ? phase->insert_cost : 0.5f * phase->insert_cost);
  } else if ((double)d2 <= 0.25) {
    head = (float)k * phase->identity_cost + (d1 < 0.4f ? phase->insert_cost : 2.0f * phase->insert_cost);
  } else {
    return d1 - phase->insert_cost;
  }
  return (float)((double)head + (double)d1 * 0.01);
}

}  // extern "C"
