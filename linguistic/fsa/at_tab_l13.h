/*
** AT_TAB_L13: the read-only table form of a byte automaton. The packed
** transitions of all states (label byte on top, 24-bit target below) lie in
** one array, state after state, with a start index and a count per state,
** so that a word is looked up without following any list.
*/
#ifndef PM_AT_TAB_L13_H
#define PM_AT_TAB_L13_H

#include <stdint.h>

#include "at_l13.h"
#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AT_TAB_L13_BORROWED 4294967295u  /* keep of a record whose arrays are not its own */

typedef struct AT_TAB_L13 {
  uint32_t ref_count;
  uint32_t keep;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint32_t* types;
  uint32_t* trans_counts;
  uint32_t* first_index;
  uint32_t table_length;
  uint32_t* packed_table;
} AT_TAB_L13;

AT_TAB_L13* atl13_to_at_tab_l13(AT_L13* source);
void write_at_tab_l13(vstream* vs, AT_TAB_L13* t);
AT_TAB_L13* read_at_tab_l13(vstream* vs);
void free_at_tab_l13(AT_TAB_L13* t, uint32_t owner);
/* The terminal type of the word's state, 100000000 when the word has no
** path or ends in a state of type 0. */
uint32_t isin_at_tab_l13(const char* word, AT_TAB_L13* t);
FSOBJECT* init_at_tab_l13_fso(void);
FSOBJECT* at_tab_l13_to_fso(AT_TAB_L13* t);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_TAB_L13_H */
