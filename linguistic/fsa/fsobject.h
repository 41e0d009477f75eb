/*
** The generic finite-state object: a header with counts, sixty operation
** slots filled by the creator of one storage class, the storage record, the
** class's type id and two alphabet caches. Every generic algorithm of the
** library walks automata through these slots only.
*/
#ifndef PM_FSOBJECT_H
#define PM_FSOBJECT_H

#include <stdint.h>

#include "alph_o.h"
#include "containers.h"
#include "fs_frame.h"
#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FSO_NONE 100000000u     /* no state, label or value */
#define FSO_END 100000001u      /* ends a label sequence or a stored list */
#define FSO_WORD_TYPE 5u        /* terminal type of a word without information */
#define FSO_GENERIC 543u        /* marks a generic object inside a file */

/* Type ids of the classes. */
#define T_AT_L13 24u
#define T_TR_LT113 29u
#define T_AT_TAB_L13 147u
#define T_TR_L143 154u
#define T_TR_D143 164u
#define T_AT_LT44 9995u
#define T_AT_LT14 9997u
#define T_MUL_L4 17765u
#define T_AT_LT12 20394u
#define T_MUL_HF 28343u
#define T_AT_DIR_13 486949u
#define T_LAZY_UNION 623490u
#define T_LAZY_INTER 623491u
#define T_LAZY_DET 623492u
#define T_AT_L44 649345u
#define T_MUL_DIR_4 2039843u
#define T_TR_LT114 2308039u
#define T_LOOKUP_WORD 99953u
#define T_SPELLER_WORD 298374839u

typedef props_fso fso_props;
typedef struct FSOBJECT FSOBJECT;

/* The fso_props bytes by their number (flag1 .. flag13). */
#define FSO_FLAG(p, n) (*((n) <= 7 ? &(p)->flags1[(n) - 1] : &(p)->flags2[(n) - 8]))

typedef uint32_t (*fso_u32_fn)(FSOBJECT*);
typedef void (*fso_void_fn)(FSOBJECT*);

struct FSOBJECT {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t nb_states;
  uint32_t nb_transitions;
  void* flat_self;
  /* the sixty slots, in their fixed order */
  uint32_t (*spaceDim)(FSOBJECT* fso);                                             /* 1 */
  uint32_t (*stateType)(FSOBJECT* fso, uint32_t state);                            /* 2 */
  void (*setStateType)(FSOBJECT* fso, uint32_t state, uint32_t type);              /* 3 */
  void (*setNbStates)(FSOBJECT* fso, uint32_t n);                                  /* 4 */
  uint32_t (*firstTrans)(FSOBJECT* fso, uint32_t state);                           /* 5 */
  uint32_t (*nextTrans)(FSOBJECT* fso, uint32_t handle);                           /* 6 */
  uint32_t (*sizeTransX)(FSOBJECT* fso);                                           /* 7 */
  void* (*getTransX)(FSOBJECT* fso);                                               /* 8 */
  void (*freeTransX)(FSOBJECT* fso, void* it);                                     /* 9 */
  void* (*firstTransX)(FSOBJECT* fso, void* it, uint32_t state);                   /* 10 */
  void* (*nextTransX)(FSOBJECT* fso, void* it);                                    /* 11 */
  void* (*firstLabelTransX)(FSOBJECT* fso, void* it, uint32_t state, uint32_t label, uint32_t tape); /* 12 */
  void* (*nextLabelTransX)(FSOBJECT* fso, void* it, uint32_t label, uint32_t tape); /* 13 */
  void (*labelsX)(FSOBJECT* fso, uint32_t* out, void* it);                         /* 14 */
  uint32_t (*labelX)(FSOBJECT* fso, void* it, uint32_t tape);                      /* 15 */
  uint32_t (*targetX)(FSOBJECT* fso, void* it);                                    /* 16 */
  void (*prepareLookup)(FSOBJECT* fso, const uint32_t* labels);                    /* 17 */
  void (*chgTargetX)(FSOBJECT* fso, void* it, uint32_t target);                    /* 18 */
  void (*delFirstTrans)(FSOBJECT* fso, uint32_t state);                            /* 19 */
  void* (*delNextTransX)(FSOBJECT* fso, uint32_t state, void* previous, void* current); /* 20 */
  void (*chgLabelX)(FSOBJECT* fso, void* it, uint32_t tape, uint32_t label);       /* 21 */
  uint32_t (*firstLabelTrans)(FSOBJECT* fso, uint32_t state, uint32_t label);      /* 22 */
  uint32_t (*nextLabelTrans)(FSOBJECT* fso, uint32_t label, uint32_t tape, uint32_t handle); /* 23 */
  uint32_t (*label)(FSOBJECT* fso, uint32_t handle, uint32_t tape);                /* 24 */
  void (*labels)(FSOBJECT* fso, uint32_t* out, uint32_t handle);                   /* 25 */
  void (*stateToStr)(FSOBJECT* fso, dstr* out, uint32_t state);                    /* 26 */
  dstr* data_word;                                                                 /* 27 */
  uint32_t (*target)(FSOBJECT* fso, uint32_t handle);                              /* 28 */
  void* empty29;                                                                   /* 29 */
  void (*labelToStr)(char* buffer, FSOBJECT* fso, uint32_t handle, uint32_t tape); /* 30 */
  uint32_t (*tapeEpsilon)(FSOBJECT* fso);                                          /* 31 */
  uint32_t (*tapeLabel)(FSOBJECT* fso);                                            /* 32 */
  uint32_t (*addState)(FSOBJECT* fso);                                             /* 33 */
  uint32_t (*adjustToSize)(FSOBJECT* fso, uint32_t n);                             /* 34 */
  uint32_t (*addTrans)(FSOBJECT* fso, uint32_t state, const uint32_t* labels, uint32_t target); /* 35 */
  FSOBJECT* (*newEmpty)(FSOBJECT* fso);                                            /* 36 */
  FSOBJECT* (*copyToBuff)(FSOBJECT* fso, FSOBJECT* buffer);                        /* 37 */
  uint32_t (*obsolete1)(void);                                                     /* 38 */
  uint32_t (*obsolete2)(void);                                                     /* 39 */
  void (*chgLabel)(FSOBJECT* fso, uint32_t handle, uint32_t label, uint32_t tape); /* 40 */
  void (*chgTarget)(FSOBJECT* fso, uint32_t handle, uint32_t target);              /* 41 */
  alph_o* (*getAlph)(FSOBJECT* fso, uint32_t tape);                                /* 42 */
  void (*setAlph)(FSOBJECT* fso, uint32_t tape, alph_o* alph);                     /* 43 */
  void (*write)(FSOBJECT* fso, vstream* vs);                                       /* 44 */
  void (*read)(FSOBJECT* fso, vstream* vs);                                        /* 45 */
  void (*reset)(FSOBJECT* fso);                                                    /* 46 */
  void (*destroy)(FSOBJECT* fso);                                                  /* 47 */
  void (*release)(FSOBJECT* fso, uint32_t owner);                                  /* 48 */
  void (*freeRecord)(FSOBJECT* fso);                                               /* 49 */
  fso_props* (*props)(FSOBJECT* fso);                                              /* 50 */
  void (*setInfo)(FSOBJECT* fso, uint32_t state, uint32_t tape, uint32_t value);   /* 51 */
  uint32_t (*getInfo)(FSOBJECT* fso, void** out, uint32_t state, uint32_t tape);   /* 52 */
  uint32_t (*nextInfo)(FSOBJECT* fso, void** out, void* handle);                   /* 53 */
  void* empty54;                                                                   /* 54 */
  uint32_t (*tapeFlag)(FSOBJECT* fso, uint32_t tape);                              /* 55 */
  void (*syncCounts)(FSOBJECT* fso);                                               /* 56 */
  uint64_t (*memSize)(FSOBJECT* fso);                                              /* 57 */
  uint64_t (*toBuff)(FSOBJECT* fso, void* buffer);                                 /* 58 */
  void* empty59;                                                                   /* 59 */
  uint32_t (*spare1)(FSOBJECT* fso);                                               /* 60 */
  void* storage;
  uint32_t type_id;
  alph_o* alph0;
  alph_o* alph1;
};

/* ---- shared slot functions ------------------------------------------- */

uint32_t fso_answer_1(FSOBJECT* fso);
uint32_t fso_answer_0_tape(FSOBJECT* fso, uint32_t tape);
uint32_t fso_answer_8(FSOBJECT* fso);
uint32_t fso_obsolete(void);
/* Drops the alphabet caches (owner keep) and frees the record. */
void fso_free_record(FSOBJECT* fso);
/* The shared release rule for records that begin with ref_count and keep:
** 1 when the caller must free the record now. */
int fso_release_rule(uint32_t* ref_count, uint32_t keep, uint32_t owner);
/* setAlph's rule on one alphabet slot: the previous alphabet (when
** another one) released with the object's keep, the new one referenced
** unless its own keep is set. */
void fso_swap_alph(alph_o** slot, alph_o* alph, uint32_t keep);
/* A class's wrap: f around storage with its counts, a reference taken on
** the storage (its count and keep given) unless keep is set. */
FSOBJECT* fso_wrap(FSOBJECT* f, void* storage, uint32_t* ref_count, uint32_t keep, uint32_t nb_states,
                   uint32_t nb_transitions);
/* The byte alphabet a class builds in its tape-0 cache on first demand. */
alph_o* fso_byte_alphabet(FSOBJECT* f, uint8_t epsilon);
/* A reference taken unless keep is set. */
void fso_take_ref(uint32_t* ref_count, uint32_t keep);

/* The check every reader of a stored automaton makes before it sizes its
** state table: 1 when the stored capacity is one a writer can have made for
** nb_states states and the room states the rest of the file could hold. */
int stored_capacity_fits(uint32_t capacity, uint32_t nb_states, uint32_t room);

/* ---- generic services ------------------------------------------------- */

FSOBJECT* read_fsobject(vstream* vs, uint32_t type_id);
FSOBJECT* read_fso(vstream* vs);
FSOBJECT* load_fsobject(const char* name);
void free_fso(FSOBJECT** fso);
void check_fso(FSOBJECT* fso);
uint32_t check_trans_count_fso(FSOBJECT* fso);
uint32_t count_transitions_fso(FSOBJECT* fso);
FSOBJECT* new_mul_l4_fso(uint32_t tapes, alph_o** alphabets, uint32_t share);
FSOBJECT* new_empty_fso_like(FSOBJECT* fso);
/* The compressed automaton of the label sequences of a term list; NULL
** after an ERROR. */
FSOBJECT* mk_nc_complete_fso(const char* name, uint32_t ignored, char term_sep, char info_sep, uint32_t numbers);
void copy_fso(FSOBJECT* target, FSOBJECT* source);
void add_path_fso(FSOBJECT* fso, uint32_t ignored, const uint32_t* labels, uint32_t ignored2, void* it,
                  uint32_t* scratch);
void display_fso(vstream* vs, FSOBJECT* fso, uint32_t ignored);
/* The old protocol, warned about once per process for each call. */
uint32_t fso_first_trans_at(FSOBJECT* fso, uint32_t state, const char* file, int line);
uint32_t fso_next_trans_at(FSOBJECT* fso, uint32_t handle, const char* file, int line);
#define FSO_firstTrans(fso, state) fso_first_trans_at((fso), (state), __FILE__, __LINE__)
#define FSO_nextTrans(fso, handle) fso_next_trans_at((fso), (handle), __FILE__, __LINE__)

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_H */
