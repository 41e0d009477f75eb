/*
** The dictionary builders over AT_L44: the incremental minimal automaton
** of a sorted list, with its register of states by signature.
*/
#ifndef PM_AT_L44_DIC_H
#define PM_AT_L44_DIC_H

#include <stdint.h>

#include "at_l44.h"
#include "lset.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct incmin_builder {
  AT_L44* automaton;
  sdic* reg;            /* signature bytes -> registered state */
  dstr* signature;
  iarr* free_marks;     /* 1 for each state currently free */
  uint32_t free_count;
  iarr* free_stack;     /* freed state numbers */
} incmin_builder;

incmin_builder* init_incmin(void);
void free_incmin(incmin_builder* b);
uint32_t replace_or_register_incmin(incmin_builder* b, uint32_t s);
uint32_t signature_incmin(dstr* buf, uint32_t s, incmin_builder* b);
uint32_t new_state_incmin(incmin_builder* b);
/* The term dictionary of a list (mode 1 numbered, 0 plain) over alph. */
AT_L44* lst_nc_at_l44(vstream* vs, char term_sep, char info_sep, uint32_t mode, alph_o* alph);
void read_nc_chunk_at_l44(AT_L44* a, vstream* vs, char term_sep, uint32_t mode, char info_sep, plmr* work);
void merge_chunks_at_l44(AT_L44** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work, plmr* list,
                         lset* tuples);
void merge_all_chunks_at_l44(AT_L44** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work,
                             plmr* list, lset* tuples);
/* NULL after "Unable to open %s." */
/* UTF-16 lists, one label per unit, over a fresh integer alphabet: mode 1
** KEY sep NUMBER (type NUMBER + 1), mode 0 the whole line (type 5). */
AT_L44* mk_dicnum_at_l44(vstream* vs, uint16_t sep, uint32_t mode);
/* One chunk of at most 65536 UTF-16 lines; order is the byte-order flag
** kept across chunks. */
void read_u16_chunk_at_l44(AT_L44* a, vstream* vs, uint32_t mode, uint16_t sep, uint32_t* order);
FSOBJECT* mk_incmin_fso(const char* name, uint32_t to_at_l13);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_L44_DIC_H */
