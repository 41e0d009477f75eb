/*
** The alphabets whose symbols are arbitrary texts: the dictionary alphabet
** alp_dic_d143 (class 9977), the alphabet of word and token tapes, and the
** path alphabet alp4 (class 11112), whose symbols are separator-joined paths
** of parts kept as sequences of part labels.
**
** A dictionary may sit on a frozen base numbering (a direct-access
** numbering transducer, or a counted automaton whose word w is label w + 1)
** and hands out its own labels above it; the texts it adds itself live in a
** byte trie whose states hold label + 1 where a text ends. Its labels also
** carry the string weights: times (append a byte), plus (longest common
** prefix) and minus (residual).
*/
#ifndef PM_ALP_DIC_D143_H
#define PM_ALP_DIC_D143_H

#include <stdint.h>

#include "alph_o.h"
#include "at_l13.h"
#include "at_l44.h"
#include "fsobject.h"
#include "tr_d143.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ALP_DIC_LOOKUP_KIND 12438u  /* the pool set's kept lookup handle */
#define ALP4_KINDS_MARK 923434u

typedef struct alp_dic_d143 {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t locked;        /* 1: adding symbols is refused */
  uint32_t shared_base;   /* 1: the base numbering belongs to another dictionary */
  uint32_t string_weight; /* non-zero: dicView gives the alphabet itself */
  uint32_t epsilon;       /* the label of the empty text */
  uint32_t epsilon_char;  /* the byte times treats as nothing */
  uint32_t next_label;
  uint32_t base_count;    /* labels below it come from the base numbering */
  TR_D143* numbering;     /* base numbering by transducer, or NULL */
  FSOBJECT* counted;      /* base numbering by a counted automaton, or NULL */
  iarr* scratch;
  uint32_t stored;        /* labels kept in the trie arrays */
  AT_L13* trie;
  iarr* kinds;            /* per stored label (label - base count) */
  iarr* offsets;          /* per stored label: offset of its text in the pool */
  dstr* pool;             /* the texts, NUL-separated */
  dstr* work1;
  dstr* work2;
} alp_dic_d143;

typedef struct alp4 {
  uint32_t ref_count;
  uint32_t owner;
  alp_dic_d143* parts;
  uint8_t separator;
  uint32_t next_label;
  uint32_t base_count;
  uint32_t stored;
  void* reserved;
  AT_L44* trie;           /* over part labels; its alphabet wraps parts */
  iarr* kinds;            /* per label: 5, or NULL */
  iarr* offsets;          /* per label: offset of its sequence in the pool */
  uint32_t pool_length;
  iarr* seq_pool;         /* each sequence's part labels, then 100000001 */
  iarr* scratch;
  dstr* part;
} alp4;

alp_dic_d143* init_alp_dic_d143(uint32_t n);
/* The alphabet over the record (a reference is taken). */
alph_o* init_alph_o_from_dic_d143(alp_dic_d143* d);
void rm_alp_dic_d143(alp_dic_d143* d, uint32_t owner);
/* The unconditional free, after its WARNING. */
void destroy_alp_dic_d143(alp_dic_d143* d);
/* The label of text, added when new; *kind in gives the stored kind (5
** when kind is NULL) and out the kind of a found label. */
uint32_t add_str_alp_dic_d143(uint32_t* kind, const char* text, alp_dic_d143* d);
/* The label of text, or 100000000; never adds. */
uint32_t find_alp_dic_d143(const char* text, alp_dic_d143* d, pool_set* pools);
/* The text of label into out: 0 for the empty and base labels, 1 for a
** stored one, 100000000 beyond (or for a base without a counted automaton). */
uint32_t get_str_alp_dic_d143(dstr* out, uint32_t label, alp_dic_d143* d);
void write_alp_dic_d143(vstream* vs, alp_dic_d143* d);
/* After the class header: the record (an earlier one for a cookie
** reference), or NULL after an ERROR. */
alp_dic_d143* read_alp_dic_d143(vstream* vs);
/* A dictionary over the counted automaton's words. */
alp_dic_d143* init_alp_dic_d143_fso(FSOBJECT* fso);
hdic* alp_dic_d143_to_hdic(alp_dic_d143* d);
uint64_t mem_size_alp_dic_d143(alp_dic_d143* d);

alp4* init_alp4(void);
alph_o* init_alph_o_alp4(alp4* p);
void rm_alp4(alp4* p, uint32_t owner);
uint32_t get_num_alp4(alp4* p, const char* text);
uint32_t find_num_alp4(alp4* p, const char* text);
uint32_t get_str_alp4(dstr* out, uint32_t label, alp4* p);
void write_alp4(vstream* vs, alp4* p);
alp4* read_alp4(vstream* vs);

/* What read makes of the stream, run inside a protected call: NULL when a
** report or a nested reader ended it (the caller then frees what it
** holds before it ends the call in turn). */
void* guarded_read(void* (*read)(vstream* vs), vstream* vs);

/* Registers both classes with the run time's alphabet creator and reader. */
void register_alp_dic_classes(void);

#ifdef __cplusplus
}
#endif
#endif /* PM_ALP_DIC_D143_H */
