/*
** The canonical Huffman code over bytes. Built from 256 byte counts with
** an in-place binary heap whose tie-breaks fix the code lengths, then
** assigned canonically: within a length smaller bytes get smaller codes,
** and shorter codes are numerically larger than the prefixes of longer
** ones, so decoding walks the first codes without a tree. Bits go into bit
** arrays most significant bit first.
*/
#ifndef PM_HUFF_H
#define PM_HUFF_H

#include <stdint.h>

#include "containers.h"
#include "lset.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HUFF_TYPE 181818u
#define HUFF_MAX_LENGTH 32u  /* codes are held in u32 */

typedef struct huff {
  uint32_t n;              /* coded symbols, at least 2 */
  uint32_t* symbol_map;    /* 256: the index of each byte, or 100000000 */
  uint8_t* index_map;      /* n: the byte of each index */
  uint32_t longest;        /* L */
  uint32_t* first;         /* L + 1: first code of each length; [0] 100000000 */
  uint32_t* length_count;  /* L + 1: indices of each length; [0] 0 */
  uint8_t** entry;         /* L + 1: first index of each length in index_table */
  uint8_t* index_table;    /* n: the indices in code order */
  uint32_t* codes;         /* n, or NULL: a code that only decodes */
  uint32_t* lengths;       /* n, or NULL */
} huff;

/* The code of the counts; NULL after the ERROR "Huffman code longer than
** 32 bits" when the counts would need one. */
huff* init_huff(const uint32_t* counts);
void rm_huff(huff* h);
/* Writes the code of byte at pos; its length. A byte without code is
** reported ("Invalid character specified ...") and gives 0. */
uint32_t encode_huff(bitarr* b, uint32_t pos, uint32_t byte, const huff* h);
/* The byte coded at pos; *length receives the bits it took. */
uint32_t decode_huff(const huff* h, const bitarr* b, uint32_t pos, uint32_t* length);
/* Version 1 keeps the code and length tables, version 2 does not. */
void write_huff_v1(vstream* vs, const huff* h);
void write_huff(vstream* vs, const huff* h);
/* A code read back; NULL when the stream ends early or the tables do not
** make a code (reported). */
huff* read_huff(vstream* vs);
/* A heap copy without code and length tables. */
huff* copy_huff(const huff* h);
/* The flat block: the record and every table in one block whose pointers
** point into it. block must be 8-byte aligned. */
uint64_t huff_flat_size(const huff* h);
uint64_t huff_to_buff(void* block, const huff* h);

/* A tokenizer list whose second part is either Huffman coded (the code and
** the coded bits) or plain. */
typedef struct coded_list {
  uint32_t ref_count;
  uint32_t owner;
  iarr* first;
  iarr* second;
  huff* code;      /* NULL for a plain list */
  bitarr* coded;   /* with a code */
  iarr* plain;     /* without one */
} coded_list;

/* Acts only when the list's owner mark equals owner: count 2 or more
** decrements; else frees the arrays, the code or the plain array, and the
** record. */
void rm_coded_list(coded_list* list, uint32_t owner);

#ifdef __cplusplus
}
#endif
#endif /* PM_HUFF_H */
