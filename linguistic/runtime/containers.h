/*
** The growable containers of the linguistic library: u32, pointer, float
** and record arrays, dynamic byte strings with the message formatter and the
** line reader, UTF-16 line buffers, indexed string tables and the matrices
** built from them. Records and buffers come from the tracked allocator, or
** from a plmr pool when one is given (such containers are never freed one by
** one). A container whose growable flag is 0 is fixed: its resize answers 0
** and its setters store nothing at or beyond the capacity. No container
** takes a lock.
*/
#ifndef PM_CONTAINERS_H
#define PM_CONTAINERS_H

#include <stdarg.h>
#include <stdint.h>

#include "p_file.h"
#include "p_track.h"

#ifdef __cplusplus
extern "C" {
#endif

#define P_NONE 100000000u     /* none, not found or infinite */
#define P_SEQ_END 100000001u  /* ends a u32 sequence */

typedef struct plmr plmr;

typedef struct iarr {
  uint32_t growable;
  uint32_t* data;  /* zeroed at creation */
  uint32_t capacity;
  plmr* pool;      /* NULL on the heap */
} iarr;

typedef struct parr {
  uint32_t growable;
  void** data;     /* NULL at creation */
  uint32_t capacity;
  plmr* pool;
} parr;

typedef struct farr {
  uint32_t growable;
  float* data;     /* zeroed */
  uint32_t capacity;
} farr;

typedef struct rarr {
  uint32_t growable;
  uint32_t elem_size;  /* bytes of one record */
  void* data;          /* not cleared */
  uint32_t size;       /* elem_size x capacity */
  uint32_t capacity;   /* records */
  plmr* pool;
} rarr;

typedef struct ustr {
  uint32_t growable;
  uint16_t* data;
  uint32_t length;    /* units */
  uint32_t capacity;  /* units */
} ustr;

typedef struct dstr {
  uint32_t growable;
  char* text;
  uint64_t length;
  uint64_t capacity;  /* bytes of the buffer, terminator included */
  plmr* pool;
} dstr;

typedef struct istack {
  iarr* values;
  uint32_t count;  /* the top is values[count - 1] */
} istack;

typedef struct iarr_pair {
  uint32_t ref_count;
  uint32_t owner;
  iarr* first;
  iarr* second;
} iarr_pair;

typedef struct imat {
  uint32_t highest;  /* highest row index set */
  parr* rows;        /* iarr rows, NULL for a missing row */
} imat;

typedef struct fmat {
  uint32_t count;    /* highest row index set plus one */
  parr* rows;        /* farr rows */
} fmat;

typedef struct stab {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;     /* highest number set plus one */
  uint32_t pool_use;  /* next free byte of the character pool, 1 when empty */
  uint32_t highest;   /* highest number set */
  iarr* offsets;      /* number -> offset in the character pool */
  dstr* pool;         /* character pool; byte 0 is always 0 */
  dstr* scratch;
} stab;

typedef struct stab_mat {
  uint32_t count;  /* row count */
  parr* rows;      /* stab rows */
} stab_mat;

/* ---- u32, pointer, float and record arrays ---------------------------- */

iarr* init_iarr(uint32_t n);
iarr* init_iarr_plmr(uint32_t n, plmr* pool);
/* n <= capacity: 1. Fixed: 0. Else capacity max(trunc(1.3 x capacity), n),
** new elements 0; 1. */
int resize_iarr(iarr* a, uint32_t n);
/* Stores v at i, growing to max(i+1, 2 x capacity) first when needed; the
** element's address, or NULL when a fixed array has no element i. */
uint32_t* set_iarr(iarr* a, uint32_t i, uint32_t v);
/* Copies the sequence seq (ended by 100000001, copied too) to positions i
** onward; the number of values before the end mark. */
uint32_t cpy_seq_iarr(iarr* a, uint32_t i, const uint32_t* seq);
/* u32 capacity, then every element. */
void write_iarr(vstream* vs, const iarr* a);
/* The top of a stack, or 100000000 when it is empty. */
uint32_t top_iarr(const istack* s);
/* Frees a heap array (NULL and pool-resident arrays are left alone). */
void rm_iarr(iarr* a);

parr* init_parr(uint32_t n);
/* n <= capacity: 1. Fixed: 0. Else exactly n (new slots NULL); 1. */
int resize_parr(parr* p, uint32_t n);
void* get_parr(const parr* p, uint32_t i);
/* Stores x at i (growing like set_iarr) and returns it; NULL for a fixed
** array. */
void* set_parr(parr* p, uint32_t i, void* x);
void rm_parr(parr* p);

/* Capacity 100, zeroed. */
farr* init_farr(void);
int resize_farr(farr* a, uint32_t n);
void rm_farr(farr* a);

/* 100 records of size bytes. */
rarr* init_rarr(uint32_t size);
int resize_rarr(rarr* a, uint32_t n);
void rm_rarr(rarr* a);

/* Common ownership rule: nothing when owned, else count - 1 or free. */
void rm_iarr_pair(iarr_pair* p);

/* ---- matrices ---------------------------------------------------------- */

/* Empty matrices over a pointer array of capacity 100. */
imat* init_imat(void);
fmat* init_fmat(void);
stab_mat* init_stab_mat(void);
void set_imat(imat* m, uint32_t i, uint32_t j, uint32_t v);
void set_fmat(fmat* m, uint32_t i, uint32_t j, float x);
void rm_imat(imat* m);
void rm_fmat(fmat* m);
void set_stab_mat(stab_mat* m, uint32_t i, uint32_t j, const char* s);
void reset_stab_mat(stab_mat* m);
void rm_stab_mat(stab_mat* m);

/* ---- dynamic strings ---------------------------------------------------- */

/* Capacity n + 1, empty. */
dstr* init_dstr(uint32_t n);
/* Record and an n-byte buffer in pool (capacity n); NULL pool: init_dstr. */
dstr* init_dstr_plmr(uint32_t n, plmr* pool);
void rm_dstr(dstr* d);
/* n <= capacity: 1. Else an n-byte zeroed buffer receives the old bytes;
** 1. Ignores the growable flag. */
int resize_dstr(dstr* d, uint64_t n);
void set_dstr(dstr* d, const char* s);
void setn_dstr(dstr* d, const char* s, uint32_t n);
void setb_dstr(dstr* d, const void* buf, uint32_t n);
void cat_dstr(dstr* d, const char* s);
void cat0_dstr(dstr* d, const char* s);
/* Stores byte c at i; the length becomes i when i is beyond it. The byte's
** address, or NULL for a fixed string. */
char* setc_dstr(dstr* d, uint64_t i, int c);
/* The next line without its line end: 1, or 0 at the end of the stream. */
int read_line_dstr(dstr* d, vstream* vs);
/* The whole in-memory file name: 1, or 0 when it is missing or empty. */
int read_file_dstr(dstr* d, const char* name);
/* The estimated length of a formatted text, terminator included. */
uint32_t estimate_fmt_len(const char* fmt, va_list args);
/* Appends a formatted text; never writes past the buffer. */
void vcatf_dstr(dstr* d, const char* fmt, va_list args);
void sprintf_dstr(dstr* d, const char* fmt, ...);
/* init_dstr(100) holding the formatted text; released with rm_dstr. */
dstr* init_dstr_fmt(const char* fmt, ...);

/* ---- UTF-16 lines and hexadecimal digits -------------------------------- */

ustr* init_ustr(uint32_t n);
int resize_ustr(ustr* s, uint32_t n);
void rm_ustr(ustr* s);
/* The next UTF-16 unit in the byte order *order (non-zero little-endian);
** a byte-order mark is skipped (the reversed one flips *order); 0xFFFF with
** eof set when fewer than two bytes remain. */
uint32_t getc_utf16(vstream* vs, uint32_t* order);
/* The next line: its units, a counted zero unit and one more zero unit; 1,
** or 0 at the end of the stream. */
int read_line_ustr(ustr* s, vstream* vs, uint32_t* order);
/* 0 to 9 for digits, 10 to 15 for A to F, -1 for any other byte. */
int hex_digit(int ch);

/* ---- indexed string tables ---------------------------------------------- */

stab* init_stab(uint32_t n, uint32_t m);
/* Stores s under number count; returns that number. */
uint32_t add_stab(stab* st, const char* s);
/* Stores s under number i (in place when the old string is long enough). */
void set_stab(stab* st, uint32_t i, const char* s);
/* String i (the empty text for a number never set); dst receives a copy
** when not NULL. */
const char* get_stab(dstr* dst, stab* st, uint32_t i);
/* Empties the table, keeping its capacities. */
void reset_stab(stab* st);
void rm_stab(stab* st);

#ifdef __cplusplus
}
#endif
#endif /* PM_CONTAINERS_H */
