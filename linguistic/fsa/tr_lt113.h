/*
** TR_LT113 and TR_LT114: the compact read-only forms of a byte transducer
** whose outputs are bytes. TR_LT113 is one byte string (a state is its
** offset; 5 bytes per transition: input, output, 3-byte target offset);
** TR_LT114 keeps parallel slot arrays (input and output byte, u32 target)
** with each state's terminal type and first slot, every state's slots
** closed by an end slot of input 0.
*/
#ifndef PM_TR_LT113_H
#define PM_TR_LT113_H

#include <stdint.h>

#include "fsobject.h"
#include "tr_l143.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TR_LT113_END 254u        /* END_TRANSI_TR_LT113: ends a state */
#define TR_LT113_TERMINAL 255u   /* IS_TERMINAL_TR_LT113: opens a terminal state */
#define TR_LT113_LIMIT 16777216u /* offsets must fit three bytes */

typedef struct TR_LT113 {
  uint32_t ref_count;
  uint32_t owner;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint8_t* bytes;
  uint32_t size;
  uint32_t* handles;      /* old-protocol handle h names the transition at handles[h - 1] */
  uint32_t handle_count;
} TR_LT113;

typedef struct TR_LT114 {
  uint32_t ref_count;
  uint32_t owner;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  uint32_t* types;
  uint32_t* first;
  uint32_t label_bytes;   /* 2 x slot_count */
  uint8_t* labels;        /* input, output per slot */
  uint32_t slot_count;
  uint32_t* targets;
} TR_LT114;

TR_LT113* init_tr_lt113(uint32_t size);
void free_tr_lt113(TR_LT113* t, uint32_t owner);
/* NULL after an ERROR when the string would pass 3-byte offsets or when an
** input is one of the marker bytes 254 and 255 (each such input reported
** on standard error first). */
TR_LT113* tr_l143_to_tr_lt113(TR_L143* source);
void write_tr_lt113(vstream* vs, TR_LT113* t);
TR_LT113* read_tr_lt113(vstream* vs);
uint64_t tr_lt113_to_buff(TR_LT113* t, void* buffer);
FSOBJECT* init_tr_lt113_fso(void);
FSOBJECT* tr_lt113_to_fso(TR_LT113* t);

void free_tr_lt114(TR_LT114* t, uint32_t owner);
TR_LT114* tr_l143_to_tr_lt114(TR_L143* source);
void write_tr_lt114(vstream* vs, TR_LT114* t);
TR_LT114* read_tr_lt114(vstream* vs);
uint64_t tr_lt114_to_buff(TR_LT114* t, void* buffer);
FSOBJECT* init_tr_lt114_fso(void);
FSOBJECT* tr_lt114_to_fso(TR_LT114* t);

/* The alphabets both compact transducers hand out: a byte alphabet per
** tape (epsilon '0') made on first demand in the object's caches. */
alph_o* compact_tr_get_alph(FSOBJECT* f, uint32_t tape);
void compact_tr_set_alph(FSOBJECT* f, uint32_t tape, alph_o* alph);

#ifdef __cplusplus
}
#endif
#endif /* PM_TR_LT113_H */
