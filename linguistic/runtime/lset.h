/*
** Sets that number what they hold, and what is built on them: lset gives
** every distinct u32 sequence a number in order of arrival, lset2 does the
** same for pairs, clset is the read-only bit-packed form of a sequence set
** kept in files, path_val_map maps paths of symbols (a/b/c) to values
** through either set, and bitarr is the packed bit store. Both hashed sets
** put a two-hash bit filter in front of an open-addressing table, so that
** most misses end after two bit tests.
*/
#ifndef PM_LSET_H
#define PM_LSET_H

#include <stdint.h>

#include "alph_o.h"
#include "containers.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LSET_TYPE 9002       /* type id of a stored lset */
#define CLSET_MAGIC 3938303  /* magic of a stored clset */
#define PATH_VAL_MAGIC 309384

typedef struct lset {
  uint32_t ref_count;
  uint32_t owner;           /* not 0: a release never lowers the count */
  uint32_t maximum;         /* doubled when count reaches maximum - 1 */
  uint32_t count;           /* sequences stored, numbered 0 to count - 1 */
  uint32_t store_capacity;  /* words */
  uint32_t store_use;       /* words used */
  uint32_t* store;          /* each sequence and its end mark, in number order */
  uint32_t** starts;        /* maximum pointers into the store */
  uint32_t slot_count;      /* trunc(1.4 x maximum) */
  uint32_t* slots;          /* sequence number, or 100000000 */
  uint32_t* filter;         /* slot_count / 8 + 1 words, 16 bits used in each */
  uint32_t* used_slots;     /* slots filled since the last clear, ended by 100000001 */
  uint32_t used_pos;
  uint32_t* filter_words;   /* filter words touched since the last clear */
  uint32_t filter_pos;
} lset;

typedef struct lset2 {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t maximum;
  uint32_t count;
  uint32_t* first;          /* maximum first values */
  uint32_t* second;         /* maximum second values */
  uint32_t slot_count;
  uint32_t* slots;          /* pair number, or 0xFFFFFFFF */
  uint32_t* filter;         /* slot_count / 16 + 1 words */
  uint32_t* used_slots;
  uint32_t used_pos;
  uint32_t* filter_words;
  uint32_t filter_pos;
} lset2;

typedef struct bitarr {
  uint32_t bit_count;   /* highest bit index ever set, plus one */
  uint8_t* bytes;       /* bit i: value 128 >> (i mod 8) of byte i / 8 */
  uint32_t byte_count;
} bitarr;

typedef struct clset {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;         /* sequences */
  uint32_t slot_count;
  uint32_t filter_count;  /* words */
  uint32_t* slots;        /* sequence number, or 100000000 */
  uint32_t* filter;
  uint32_t bits;          /* bits per element */
  uint32_t* starts;       /* element index of each sequence's first element */
  bitarr* elements;       /* each sequence ends with the all-ones element */
} clset;

typedef struct path_val_map {
  uint32_t ref_count;
  uint32_t owner;
  alph_o* alphabet;  /* of the path symbols */
  uint32_t value_count;
  clset* cset;       /* one of the two sets; the other is NULL */
  lset* set;
  uint32_t* values;  /* value i belongs to sequence i */
} path_val_map;

/* ---- lset (seq ends with 100000001) ------------------------------------- */

/* Maximum n, a store of m words; NULL when n or m is 0. */
lset* init_lset(uint32_t n, uint32_t m);
/* The number of seq, adding it when new. */
uint32_t add_lset(lset* l, const uint32_t* seq);
/* The number of seq, or 100000000. */
uint32_t find_lset(const lset* l, const uint32_t* seq);
/* Sequence i and its end mark copied into out; out's data, or NULL when
** there is no sequence i. */
uint32_t* get_seq_lset(iarr* out, const lset* l, uint32_t i);
void clear_lset(lset* l);
void rm_lset(lset* l);
void release_lset(lset* l);
void write_lset(vstream* vs, const lset* l);
/* The set stored, every sequence under its number; NULL after the ERROR
** "The file is of incorrect type." or for a zero maximum or store. */
lset* read_lset(vstream* vs);

/* ---- lset2 -------------------------------------------------------------- */

lset2* init_lset2(uint32_t n);
uint32_t add_lset2(lset2* s, uint32_t a, uint32_t b);
void clear_lset2(lset2* s);
void rm_lset2(lset2* s);

/* ---- clset -------------------------------------------------------------- */

uint32_t find_clset(const uint32_t* seq, const clset* c);
clset* read_clset(vstream* vs);
void write_clset(vstream* vs, const clset* c);
/* The common release rule. */
void release_clset(clset* c);

/* ---- path_val_map ------------------------------------------------------- */

path_val_map* read_path_val_map(vstream* vs);
void write_path_val_map(vstream* vs, const path_val_map* m);
void rm_path_val_map(path_val_map* m, uint32_t owner);
/* The value of a path such as "a/b/c"; 0 when it has none. */
uint32_t find_path_val(const char* path, const path_val_map* m);

/* ---- bitarr ------------------------------------------------------------- */

bitarr* init_bitarr(uint32_t n);
void set_bitarr(bitarr* b, uint32_t i, uint32_t v);
/* Bit i (0 beyond the bytes). */
uint32_t get_bitarr(const bitarr* b, uint64_t i);
/* n bytes, the old ones copied; a smaller n is reported and changes nothing. */
void resize_bitarr(bitarr* b, uint32_t n);
void write_bitarr(vstream* vs, const bitarr* b);
/* NULL (the stream left at its end) when the bytes are not all there. */
bitarr* read_bitarr(vstream* vs);
/* The record and its bytes into buffer; the length rounded up to 4. */
uint32_t bitarr_to_buff(void* buffer, const bitarr* b);
void rm_bitarr(bitarr* b);

#ifdef __cplusplus
}
#endif
#endif /* PM_LSET_H */
