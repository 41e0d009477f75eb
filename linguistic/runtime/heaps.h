/*
** The ordering structures: the record heap of fixed-size elements reached
** through a pointer array (the speller's best-first search keeps its nodes
** in one), the tuple heap that yields u32 tuples sorted and without
** duplicates, the priority queue of pointers with a replaceable comparison
** and the in-place heap sort built on it, and the sorted u32 lists ilist.
*/
#ifndef PM_HEAPS_H
#define PM_HEAPS_H

#include <stdint.h>

#include "containers.h"
#include "pools.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A comparison of two element addresses: positive when the first belongs
** nearer the root. */
typedef int (*heap_cmp_fn)(const void* a, const void* b);
typedef int (*heap_cmp3_fn)(const void* a, const void* b, void* data);

typedef struct heap {
  uint32_t capacity;   /* elements the heap can hold */
  uint32_t count;      /* elements in it */
  void** nodes;        /* one pointer per element slot; the order swaps these */
  char* storage;       /* capacity x elem_size bytes */
  uint32_t elem_size;
  heap_cmp_fn cmp;
} heap;

typedef struct tuple_heap {
  uint32_t width;      /* u32 values per tuple */
  uint32_t* tuples;    /* capacity x width values */
  uint32_t count;
  uint32_t capacity;   /* tuples */
} tuple_heap;

typedef struct pqueue {
  uint32_t ref_count;
  uint32_t owner;      /* not 0: owned by a containing record */
  uint32_t count;
  parr* elems;         /* the heap array of element pointers */
  uint32_t order;      /* 1: the greatest element at the root; 0: the least */
  heap_cmp_fn cmp;
  void* cmp_data;
  heap_cmp3_fn cmp3;
  dstr* scratch;       /* what heapsort_pqueue sorts into */
} pqueue;

typedef struct ilist {
  uint32_t value;
  struct ilist* next;
} ilist;

/* The suggestion nodes' comparison: the float cost in the fourth 4-byte
** field of two 20-byte nodes; equal costs 0, a higher cost of a -1, else 1. */
int cmp_cost_node(const void* a, const void* b);

/* ---- record heap -------------------------------------------------------- */

/* Fills h: 10000 elements of 20 bytes ordered by cmp_cost_node. */
void init_heap(heap* h);
/* A larger n: new arrays for n elements, the heap emptied; else nothing. */
void resize_heap(heap* h, uint32_t n);
void sift_down_heap(heap* h, uint32_t i);
/* The pointer array in ascending order of the comparison; count kept. */
void sort_heap(heap* h);
/* Frees the arrays that init_heap or resize_heap made. */
void free_heap(heap* h);

/* ---- tuple heap --------------------------------------------------------- */

tuple_heap* init_tuple_heap(uint32_t width);
void push_tuple_heap(tuple_heap* h, const uint32_t* t);
/* Empties the heap into out in ascending order without duplicates, ended
** by 100000001; the number of tuples written. */
uint32_t sort_uniq_tuple_heap(iarr* out, tuple_heap* h);
void rm_tuple_heap(tuple_heap* h);

/* ---- priority queue ----------------------------------------------------- */

pqueue* init_pqueue(uint32_t n, heap_cmp_fn cmp);
/* The new count. */
uint32_t push_pqueue(pqueue* q, void* e);
void sift_down_pqueue(pqueue* q);
void sift_down3_pqueue(pqueue* q);
/* The common release rule. */
void rm_pqueue(pqueue* q);
/* Sorts n elements of size bytes at base in ascending order of cmp (in
** descending order with a given queue whose order flag is 0). q may be
** NULL; a given queue is expected empty. */
void heapsort_pqueue(void* base, uint32_t n, uint32_t size, heap_cmp_fn cmp, pqueue* q);

/* ---- ilist -------------------------------------------------------------- */

/* v in front unless the list has it; the first node. */
ilist* add_ilist(ilist* list, uint32_t v, plmr* pool);
/* The values of the ascending src that *dst lacks, inserted in order. */
void merge_ilist(ilist** dst, const ilist* src, plmr* pool);
/* Frees the nodes of a heap list; *list becomes NULL. */
void rm_ilist(ilist** list);
/* u32 node count, then the values in list order. */
void write_ilist(vstream* vs, const ilist* list);
/* The list written; NULL for a count of 0. A count beyond what the stream
** holds reads what is there and leaves the stream at its end. */
ilist* read_ilist(vstream* vs, plmr* pool);

#ifdef __cplusplus
}
#endif
#endif /* PM_HEAPS_H */
