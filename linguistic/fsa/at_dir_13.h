/*
** AT_DIR_13: the read-only compressed form of a deterministic byte
** automaton. All states share one table indexed by state offset plus label;
** an entry holds a check byte and a target, so a transition costs one
** addition and one comparison.
*/
#ifndef PM_AT_DIR_13_H
#define PM_AT_DIR_13_H

#include <stdint.h>

#include "at_l13.h"
#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AT_DIR_13_BORROWED 4294967295u  /* keep of a record whose arrays are not its own */

typedef struct AT_DIR_13 {
  uint32_t reserved;
  uint32_t ref_count;
  uint32_t keep;
  uint32_t nb_states;
  uint32_t nb_transitions;
  fso_props* props;
  uint8_t empty_mark;
  uint8_t final_mark;
  uint8_t* checks;
  uint32_t* targets32;
  uint16_t* targets16;
  uint32_t table_size;
} AT_DIR_13;

/* NULL after the unused-character ERROR when its callback returns. */
AT_DIR_13* atl13_to_at_dir_13(AT_L13* a, uint32_t ignored, uint32_t wide);
void write_at_dir_13(vstream* vs, AT_DIR_13* d);
/* NULL after an ERROR. */
AT_DIR_13* read_at_dir_13(vstream* vs);
void free_at_dir_13(AT_DIR_13* d);
/* The target entry i of either width. */
uint32_t at_dir_13_target(const AT_DIR_13* d, uint32_t i);
FSOBJECT* init_at_dir_13_fso(void);
FSOBJECT* at_dir_13_to_fso(AT_DIR_13* d);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_DIR_13_H */
