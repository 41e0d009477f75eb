/*
** TR_L143: the modifiable two-tape transducer. Tape 0 carries one input
** byte per transition, tape 1 a u32 output; a transition packs its input
** byte and a 24-bit target in one word, as AT_L13 does, and the record
** begins like an AT_L13 so that both share their transition deletions.
** Every transition and info node comes from one pool.
*/
#ifndef PM_TR_L143_H
#define PM_TR_L143_H

#include <stdint.h>

#include "at_l13.h"
#include "fsobject.h"
#include "heaps.h"
#include "lset.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAX_TR_L143_STATES 2147483547u
/* The states a 24-bit target can name. */
#define TR_L143_ADDRESSABLE 16777215u
#define TR_L143_POOL_CHUNK 10000u
#define TR_L143_CHUNK_LINES 65536u
#define TR_L143_SLOTS 1000u

typedef struct trl143_trans {
  uint32_t packed;  /* input << 24 | target */
  uint32_t output;
  struct trl143_trans* next;
} trl143_trans;

typedef struct trl143_state {
  uint32_t type;
  trl143_trans* first;
} trl143_state;

typedef struct TR_L143 {
  uint32_t ref_count;
  uint32_t owner;
  fso_props* props;
  uint32_t nb_states;
  uint32_t nb_transitions;
  trl143_state** states;
  uint32_t capacity;
  plmr* pool;
  trl143_state* block;      /* the entries behind states */
  void* handles;            /* unused; keeps the AT_L13 layout */
  uint32_t handle_count;
  uint32_t handles_valid;
  ilist** info[2];          /* per tape, capacity list heads */
  uint32_t output_kind;     /* 72923, 77927, 9977 or 8533 */
  alph_o* out_alph;         /* kind 8533 */
  void* out_dic;            /* kind 9977: an alp_dic_d143 record */
} TR_L143;

#define TRL143_INPUT(t) ((t)->packed >> 24)
#define TRL143_TARGET(t) ((t)->packed & 0xFFFFFFu)

TR_L143* init_tr_l143(uint32_t capacity);
void free_tr_l143(TR_L143* t, uint32_t owner);
void destroy_tr_l143(TR_L143* t);
void reset_tr_l143(TR_L143* t);
uint32_t add_state_trl143(TR_L143* t);
void adjust_to_size_trl143(TR_L143* t, uint32_t n);
trl143_trans* add_trans_tr_l143(TR_L143* t, uint32_t state, uint32_t input, uint32_t output, uint32_t target);
void write_tr_l143(vstream* vs, TR_L143* t);
TR_L143* read_tr_l143(vstream* vs);
uint32_t atl13_to_tr_l143(TR_L143* t, AT_L13* a);
uint32_t str_to_num_tr_l143(const char* word, TR_L143* t);
char* num_to_str_tr_l143(dstr* d, uint32_t n, TR_L143* t);
void app_trans_tr_l143(vstream* out, vstream* in, TR_L143* t, char sep);
void add_path_tr_l143(TR_L143* t, uint32_t ignored, const char* bytes, const uint32_t* outputs);
void unify_tr_l143_buff(TR_L143* result, TR_L143* a, TR_L143* b, lset2* pairs);
void minimize_tr_l143(TR_L143* t, plmr* work_pool, plmr* list_pool, lset* tuples);
uint64_t mem_size_tr_l143(TR_L143* t);
/* The output dictionary, held by the record (the one it replaces is
** released); the output kind becomes 9977. */
void set_output_dic_tr_l143(TR_L143* t, struct alp_dic_d143* d);
/* The attached output alphabet, held by the record likewise. */
void set_output_alph_tr_l143(TR_L143* t, alph_o* a);
/* dst's outputs mean what src's mean: the same output kind, and src's
** dictionary or attached alphabet shared. */
void share_output_tr_l143(TR_L143* dst, TR_L143* src);
FSOBJECT* init_tr_l143_fso(void);
FSOBJECT* tr_l143_to_fso(TR_L143* t);

/* The list builders. */
TR_L143* lst_tr_l143(vstream* vs, uint32_t ignored, char sep, char epsilon);
TR_L143* lst_tr_l143_aligned(vstream* vs, uint32_t ignored, char sepband, char sep_label, uint32_t output_kind,
                             uint32_t ignored2, void* dictionary);
void lst_tr_l143_buff(TR_L143* t, vstream* vs, char sep, char epsilon, plmr* pool);
void lst_mul_l4_buff(TR_L143* t, vstream* vs, char sepband, char sep_label, uint32_t output_kind, plmr* pool);
void merge_stack_tr_l143(TR_L143** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                         plmr* list_pool, lset* tuples);
void merge_all_tr_l143(TR_L143** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                       plmr* list_pool, lset* tuples);

#ifdef __cplusplus
}
#endif
#endif /* PM_TR_L143_H */
