/*
** Alphabets: the objects that map the symbols of one tape (texts) to u32
** labels and back. Automata, transducers, tokenizers and classifiers handle
** every tape through this record and its fixed table of 24 operations; the
** weight protocols fill the same table so that a weight tape is handled
** like a symbol tape. A class leaves the operations it does not fill empty,
** and callers test the type id before they call an optional one (dicView,
** innerDic, flatSize, toBuff and the weight operations).
**
** Reference rule: a holder of an alphabet or a class record adds 1 to its
** count when its owner field is 0. release(owner) with a count of 2 or more
** subtracts 1 when owner equals the alphabet's owner; below 2 it releases
** the class data by the class's rule and frees the alphabet.
*/
#ifndef PM_ALPH_O_H
#define PM_ALPH_O_H

#include <stdint.h>

#include "containers.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Class ids. */
#define ALP_ASCII 72923      /* T_ALP_ASCII: the 256 byte values */
#define ALP_DIC_D143 9977    /* alp_dic_d143 */
#define ALP_ALP4 11112       /* alp4: path alphabets */
#define ALP_INT 77927        /* alp_int_protocol */
#define ALP_FLOAT 77940      /* alp_float_protocol */
#define ALP_CONCAT 9988323   /* alp_concat */
#define ALP_SDIC 8389273     /* alp_sdic */
#define ALP_HDIC 2987832     /* alp_hdic */

#define ALPH_FRAME_MAGIC 8533
#define ALPH_CONCAT_MAGIC 2309483

typedef struct alph_o alph_o;
typedef struct pool_set pool_set;

/* The operations, in their fixed order. */
typedef struct alph_o_ops {
  uint32_t (*nbSymbols)(alph_o* a);
  uint32_t (*getNum)(alph_o* a, const char* text);
  uint32_t (*findNum)(alph_o* a, const char* text, pool_set* pools);
  uint32_t (*getStrBuf)(alph_o* a, char* buffer, uint32_t size, uint32_t label);
  uint32_t (*getStr)(alph_o* a, dstr* out, uint32_t label);
  alph_o* (*getSelf)(alph_o* a);
  void (*write)(alph_o* a, vstream* vs);
  uint32_t (*getEpsilon)(alph_o* a);
  void (*setEpsilon)(alph_o* a, uint32_t label);
  uint32_t (*times)(alph_o* a, uint32_t x, uint32_t y);
  uint32_t (*plus)(alph_o* a, uint32_t x, uint32_t y);
  uint32_t (*minus)(alph_o* a, uint32_t x, uint32_t y);
  alph_o* (*dicView)(alph_o* a);
  alph_o* (*innerDic)(alph_o* a);
  uint32_t (*checkAlph)(alph_o* a);
  void (*release)(alph_o* a, uint32_t owner);
  uint32_t (*setOwner)(alph_o* a, uint32_t owner);
  void (*destroy)(alph_o* a);
  void (*clear)(alph_o* a);
  alph_o* (*newLayer)(alph_o* a);
  void (*lock)(alph_o* a);
  void (*unlock)(alph_o* a);
  uint64_t (*flatSize)(alph_o* a);
  uint64_t (*toBuff)(alph_o* a, void* block);
} alph_o_ops;

struct alph_o {
  uint32_t ref_count;
  uint32_t owner;    /* 0: no owner */
  uint32_t type_id;  /* the class */
  void* data;        /* the class's own record */
  alph_o_ops ops;
};

/* T_ALP_ASCII's record. */
typedef struct alp_ascii_rec {
  uint32_t ref_count;
  uint32_t owner;
  uint8_t epsilon;
} alp_ascii_rec;

/* alp_concat's record: part k's labels follow those of parts 0 to k-1. */
typedef struct alp_concat_rec {
  uint32_t owner;
  uint32_t ref_count;
  uint32_t part_count;
  alph_o** parts;
  uint32_t* cumulative;  /* entry k: labels of parts 0 to k */
} alp_concat_rec;

/* The frozen dictionary behind alp_hdic. */
typedef struct hdic {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  uint32_t* buckets;      /* index in entries of a bucket's first pair, or 100000000 */
  uint32_t bucket_count;
  uint32_t* entries;      /* (string offset, number) pairs per bucket, each run ended by 100000001 */
  uint32_t entries_len;   /* words */
  char* strings;          /* NUL-terminated texts */
  uint32_t strings_size;
  uint32_t values_size;
  char* values;           /* copy of the source's value strings, or NULL */
  uint32_t* numbers;      /* string offset by number, or NULL */
} hdic;

/* The weight kind record of a weight protocol: kinds 0 and 1 are additive
** weights (epsilon 0), 2 multiplicative ones (epsilon 1). */
typedef struct weight_kind {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t kind;
} weight_kind;

/* ---- the generic operations ---------------------------------------------- */

/* A new alphabet of a class: 72923 (epsilon '0') or 77927 (weight kind 1);
** any other id gives NULL after the ERROR "I can't create this type of
** alphabet in init_alph_o_from_type". */
alph_o* init_alph_o_from_type(uint32_t type_id);
/* The alphabet frame: a definition the first time the alphabet goes to a
** stream, a cookie reference afterwards. */
void write_alph_o(vstream* vs, alph_o* a);
/* The alphabet of the next frame (an earlier one again for a reference);
** NULL after an ERROR. */
alph_o* read_alph_o(vstream* vs);
/* 4 plus the class's flat size. */
uint64_t size_alph_o_buff(alph_o* a);
/* The type id, then the class's flat block; 4 plus the block's size
** rounded up to a multiple of 4. */
uint64_t alph_o_to_buff(void* block, alph_o* a);
/* An alphabet record of a class over data, with the class's operations
** (those it does not fill stay empty). */
alph_o* new_alph_o(uint32_t type_id, const alph_o_ops* ops, void* data);
/* Frees the alphabet record alone. */
void free_alph_o(alph_o* a);
/* The common part of every release: 1 when the caller is to release the
** class data and free the alphabet (count below 2), else 0 after lowering
** the count for a matching owner. */
int release_step_alph_o(alph_o* a, uint32_t owner);
/* Adds the holder's reference: count + 1 when owner is 0. */
void hold_ref(uint32_t* ref_count, uint32_t owner);

/* ---- the classes ---------------------------------------------------------- */

alph_o* init_alph_o_ascii(alp_ascii_rec* rec);
/* alp_sdic over d (the alphabet holds a reference). */
alph_o* init_alph_o_sdic(sdic* d);
/* The string-dictionary file form (the class data of alp_sdic). */
void write_sdic_alph(vstream* vs, const sdic* d);
/* The dictionary of that form; NULL after an ERROR. */
sdic* read_sdic_alph(vstream* vs);
/* alp_concat over a record (the alphabet holds a reference). */
alph_o* init_alph_o_concat(alp_concat_rec* rec);
/* The concatenation record of a stream (a definition or a reference). */
alp_concat_rec* read_alp_concat(vstream* vs);
alph_o* init_alph_o_hdic(hdic* h);
/* A frozen copy of d's keys, numbers, value strings and strings by number. */
hdic* sdic_to_hdic(const sdic* d);
void rm_hdic(hdic* h);

alph_o* init_alph_o_int(weight_kind* kind);
alph_o* init_alph_o_float(weight_kind* kind);
/* A new kind record (count 0, owner 0). */
weight_kind* init_weight_kind(uint32_t kind);
/* The kind record's part of a protocol's release. */
void release_weight_kind(weight_kind* kind, uint32_t owner);
/* What both protocols do alike: no symbol count, no lookup without adding,
** the release rule over the kind record, destroy. */
/* The WARNING of setEpsilon when label does not fit additive weights
** (epsilon 0) or multiplicative ones (epsilon 1); the lines are those of
** the protocol's own reports. */
void check_epsilon(uint32_t label, int additive, int multiplicative, const char* source, const char* protocol,
                   int additive_line, int multiplicative_line);
uint32_t protocol_nb(alph_o* a);
uint32_t protocol_find(alph_o* a, const char* text, pool_set* pools);
void protocol_release(alph_o* a, uint32_t owner);
void protocol_destroy(alph_o* a);

/* An alp_dic_d143 alphabet for capacity symbols with the given epsilon
** character; NULL after the unknown-type ERROR when no automaton layer has
** registered the dictionary classes. */
alph_o* new_alph_o_dic_d143(uint32_t capacity, uint32_t epsilon);

/* The dictionary and path alphabets store their symbols in automata, so
** they live in the automaton layer; this layer reaches them through the
** entries that layer registers once at load time. */
typedef struct alph_dic_classes {
  alph_o* (*new_dic)(uint32_t capacity, uint32_t epsilon);  /* 9977 */
  alph_o* (*new_alp4)(void);                                /* 11112 */
  alph_o* (*read_dic)(vstream* vs);   /* the class data of 9977, wrapped; NULL after an ERROR */
  alph_o* (*read_alp4)(vstream* vs);  /* the class data of 11112, wrapped */
  hdic* (*to_hdic)(alph_o* a);        /* the frozen dictionary of a 9977 alphabet */
} alph_dic_classes;
void register_alph_dic_classes(const alph_dic_classes* classes);

#ifdef __cplusplus
}
#endif
#endif /* PM_ALPH_O_H */
