/*
** The multi-tape list builder and the conversion of two tapes of a
** multi-tape automaton into a byte-to-u32 transducer.
*/
#ifndef PM_MUL_L4_TRST_H
#define PM_MUL_L4_TRST_H

#include <stdint.h>

#include "mul_l4.h"
#include "tr_l143.h"

#ifdef __cplusplus
extern "C" {
#endif

MUL_L4* lst_mul_l4(vstream* vs, uint32_t ignored, char tape_sep, char pos_sep, uint32_t dimension,
                   alph_o** alphabets);
void read_chunk_mul_l4(MUL_L4* m, vstream* vs, char tape_sep, char pos_sep, uint32_t dimension, plmr* pool);
void add_path_mul_l4(MUL_L4* m, uint32_t ignored, const uint32_t* labels);
void merge_stack_mul_l4(MUL_L4** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                        plmr* list_pool, lset* tuples);
void merge_all_mul_l4(MUL_L4** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                      plmr* list_pool, lset* tuples);
/* NULL after errors 0 and 1. */
TR_L143* mul_l4_tr_l143(MUL_L4* m, uint32_t band1, uint32_t band2);

#ifdef __cplusplus
}
#endif
#endif /* PM_MUL_L4_TRST_H */
