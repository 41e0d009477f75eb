/*
** Recycling pools and the two pool sets. A pool keeps every container of
** one kind it ever made, with an in-use byte per item, and hands out the
** lowest free one; items are never removed, so a pool only grows. A pool
** set bundles one pool per kind (and a release list of shared work
** objects) for work that runs many times over; pool_set2 is the smaller
** bundle of the tokenizers.
*/
#ifndef PM_POOL_SET_H
#define PM_POOL_SET_H

#include <stdint.h>

#include "containers.h"
#include "lset.h"
#include "pools.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef recycle_pool pool;

/* An empty pool: count 0, item array and marks of capacity 20. */
pool* init_pool(void);

/* Items for use: the lowest free one, else a new one. Arrays keep their
** old values, strings are emptied, string tables reset. */
iarr* get_iarr_pool(pool* p);
dstr* get_dstr_pool(pool* p);
stab* get_stab_pool(pool* p);

/* Pool releases: count below 2 frees every item with its kind's release,
** the item array, the marks and the pool; else, unless the owner mark is
** set, count - 1. */
void rm_iarr_pool(pool* p);
void rm_imat_pool(pool* p);
void rm_dstr_pool(pool* p);
void rm_stabs_pool(pool* p);
void rm_lset_pool(pool* p);
void rm_imap_pool(pool* p);
void rm_lset2_pool(pool* p);
void rm_istack_pool(pool* p);
void rm_sdic_pool(pool* p);

/* Shared work objects released with a pool set: registration i releases
** objects[indexes[i]] with functions[i]. */
typedef void (*release_fn)(void* object);

typedef struct release_list {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;   /* registrations */
  iarr* indexes;    /* capacity 100 */
  parr* objects;    /* capacity 10000 */
  parr* functions;  /* capacity 1000 */
} release_list;

release_list* init_release_list(void);
/* Keeps object under index and registers fn to release it; the new
** registration count. */
uint32_t add_release_list(release_list* list, uint32_t index, void* object, release_fn fn);
/* The object kept under index, or NULL. */
void* get_release_list(const release_list* list, uint32_t index);
/* Owner mark set: nothing. Count below 2: every registration in order,
** then the arrays and the record. Else count - 1. */
void rm_release_list(release_list* list);

typedef struct pool_set {
  uint32_t ref_count;
  uint32_t owner;
  pool* strings;        /* 1 dstr */
  pool* arrays;         /* 2 iarr */
  pool* arrays2;        /* 3 iarr, the pool of free_iarr_pool */
  pool* arrays3;        /* 4 iarr */
  pool* matrices;       /* 5 imat */
  pool* tables;         /* 6 stab */
  pool* plmrs;          /* 7 plmr */
  pool* lsets;          /* 8 lset */
  pool* imaps;          /* 9 imap */
  pool* sdics;          /* 10 sdic */
  pool* istacks;        /* 11 istack */
  pool* table_holders;  /* 12 records holding one stab */
  release_list* releases;  /* 13 */
  pool* lset2s;         /* 14 lset2 */
} pool_set;

pool_set* init_pool_set(void);
void rm_pool_set(pool_set* ps);
/* Marks the first item of slot 3 equal to a free; nothing when a is not
** there. */
void free_iarr_pool(pool_set* ps, iarr* a);

/* The automaton pools (slots 1 and 2) and the speller work pool (slot 10)
** hold records of the automata and speller layers, which register the
** release of each slot's pool here. A slot without a pool, or without a
** registered release, is left alone. */
#define POOL_SET2_FSO 1
#define POOL_SET2_FSO9997 2
#define POOL_SET2_SPELLER_WORK 10

typedef void (*pool2_release_fn)(void* pool);

/* Registers the release of slot's pools (slot 1, 2 or 10; others ignored). */
void set_pool_set2_release(uint32_t slot, pool2_release_fn fn);
pool2_release_fn get_pool_set2_release(uint32_t slot);

typedef struct pool_set2 {
  uint32_t ref_count;
  uint32_t owner;
  void* fsos;          /* 1 automata, NULL until made */
  void* fsos9997;      /* 2 automata of storage class 9997, NULL until made */
  pool* strings;       /* 3 */
  pool* arrays;        /* 4 */
  pool* plmrs;         /* 5 */
  pool* lsets;         /* 6 */
  pool* lset2s;        /* 7 */
  pool* imaps;         /* 8 */
  pool* istacks;       /* 9 */
  void* speller_work;  /* 10 speller work records, NULL until made */
} pool_set2;

pool_set2* init_pool_set2(void);
void rm_pool_set2(pool_set2* ps);

#ifdef __cplusplus
}
#endif
#endif /* PM_POOL_SET_H */
