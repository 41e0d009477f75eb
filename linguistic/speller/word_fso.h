/*
** The word automaton: one word presented as a linear automaton through the
** generic slots, state i reading byte i of the word into state i + 1, the
** last state the only final one. A transition handle is the number of its
** source state. Tested by word_fso_test.cc.
*/
#ifndef PM_WORD_FSO_H
#define PM_WORD_FSO_H

#include <stdint.h>

#include "containers.h"
#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct word_storage {
  uint32_t ref_count;
  uint32_t owner;
  dstr* word;
  uint32_t length;
  fso_props* props;
} word_storage;

/* An empty storage (word capacity 300). */
word_storage* init_word_storage(void);
/* Sets the storage's word (the automaton's counts follow word_to_fso). */
void set_word_storage(word_storage* w, const char* word);
FSOBJECT* init_word_fso(void);
FSOBJECT* word_to_fso(word_storage* w);

#ifdef __cplusplus
}
#endif
#endif /* PM_WORD_FSO_H */
