/*
** TR_D143: the direct-access form of a TR_L143. A state is a base position
** in three parallel cell arrays (check byte, output, target base); the
** transition of base p with byte b is cell p + b when its check byte is b,
** and a terminal state marks cell p + final_byte.
*/
#ifndef PM_TR_D143_H
#define PM_TR_D143_H

#include <stdint.h>

#include "fsobject.h"
#include "tr_l143.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TR_D143_BORROWED 4294967295u /* owner of a copy whose arrays are not its own */

typedef struct TR_D143 {
  uint32_t ref_count;
  uint32_t owner;
  fso_props* props;
  uint8_t empty_byte;
  uint8_t final_byte;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint32_t cell_count;
  uint8_t* check;
  uint32_t* outputs;
  uint32_t* targets;    /* or */
  uint16_t* targets16;  /* only as read from a file that says so */
} TR_D143;

TR_D143* tr_l143_to_tr_d143(TR_L143* t, uint32_t ignored, uint32_t ignored2);
TR_D143* init_tr_d143(void);
void write_tr_d143(vstream* vs, TR_D143* d);
/* NULL after an ERROR whose callback returns. */
TR_D143* read_tr_d143(vstream* vs);
void free_tr_d143(TR_D143* d);
uint32_t isin_num_tr_d143(uint32_t* out_type, const char* word, TR_D143* d);
uint64_t mem_size_tr_d143(TR_D143* d);
/* The flat copy: the record, its properties and its arrays, each on a
** 4-byte boundary, the copy's references pointing into buffer, which
** holds mem_size_tr_d143 bytes; the bytes used. */
uint64_t tr_d143_to_buff(void* buffer, TR_D143* d);
FSOBJECT* init_tr_d143_fso(void);
FSOBJECT* tr_d143_to_fso(TR_D143* d);

#ifdef __cplusplus
}
#endif
#endif /* PM_TR_D143_H */
