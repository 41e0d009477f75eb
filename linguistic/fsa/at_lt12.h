/*
** AT_LT12: the growable valued byte automaton. States carry a value (a
** byte, a 16-bit number, a u32 or a float); the transitions of all states
** share one slot table with 16-bit targets, each state's transitions a run
** of slots closed by a terminator slot that may link to a further run. It
** is the result automaton of the speller's suggestion search, whose valued
** paths the path cursor lists.
*/
#ifndef PM_AT_LT12_H
#define PM_AT_LT12_H

#include <stdint.h>

#include "fsobject.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AT_LT12_BYTE 0u
#define AT_LT12_U16 1u
#define AT_LT12_U32 2u
#define AT_LT12_FLOAT 3u
/* The 16-bit links hold states 0 .. 65534 and slots up to 65535. */
#define AT_LT12_MAX_STATES 65535u
#define AT_LT12_MAX_SLOT 65535u

typedef struct AT_LT12 {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t nb_states;
  uint32_t nb_transitions;
  fso_props* props;
  uint32_t* first_slot;
  uint32_t state_capacity;
  uint32_t current_state;
  uint32_t last_slot;
  uint8_t* slot_labels;
  uint8_t terminator;
  uint16_t* slot_links;
  uint32_t slot_capacity;
  uint32_t value_kind;
  uint16_t* value_index;
  uint32_t index_capacity;
  uint32_t value_count;
  uint32_t* num_values;
  uint32_t num_capacity;
  float* float_values;
  uint32_t float_capacity;
  uint8_t* byte_values;
  uint32_t byte_capacity;
} AT_LT12;

/* The labels of one path from state 0, one entry per depth. */
typedef struct at_lt12_cursor {
  uint16_t* states;
  uint32_t* slots;
  uint8_t* labels;  /* NUL-terminated */
  uint32_t depth;
  uint32_t capacity;
  uint32_t done;    /* 1 once the listing has ended */
} at_lt12_cursor;

AT_LT12* init_at_lt12(uint32_t value_kind);
void free_at_lt12(AT_LT12* a, uint32_t owner);
/* The new nb_states; 100000000 and nothing added at 65535 states. */
uint32_t add_state_at_lt12(AT_LT12* a);
/* Adds nothing for the terminator label, an unknown state or target, or
** when the slots it needs would pass slot 65535. */
void add_trans_at_lt12(AT_LT12* a, uint32_t state, uint32_t label, uint32_t target);
void set_state_value_at_lt12(AT_LT12* a, uint32_t state, float value);
void set_state_num_at_lt12(AT_LT12* a, uint32_t state, uint32_t value);
/* The state's value as a u32 (a float's 32 bits); 0 when not valued. */
uint32_t state_value_at_lt12(const AT_LT12* a, uint32_t state);
void reset_at_lt12(AT_LT12* a);
void write_at_lt12(vstream* vs, AT_LT12* a);
AT_LT12* read_at_lt12(vstream* vs);
AT_LT12* atl13_to_at_lt12(struct AT_L13* source);
FSOBJECT* init_at_lt12_fso(void);
FSOBJECT* at_lt12_to_fso(AT_LT12* a);

at_lt12_cursor* init_path_cursor_at_lt12(void);
void free_path_cursor_at_lt12(at_lt12_cursor* c);
uint32_t first_path_at_lt12(at_lt12_cursor* c, AT_LT12* a);
uint32_t next_path_at_lt12(at_lt12_cursor* c, AT_LT12* a);
void path_to_dstr_at_lt12(dstr* out, at_lt12_cursor* c, AT_LT12* a);

#ifdef __cplusplus
}
#endif
#endif /* PM_AT_LT12_H */
