/*
** Heaps, the priority queue, heap sort and the u32 lists (see heaps.h).
** The record heap and the queue move pointers, never the elements, so a
** node's address stays valid while it is queued. Tested by heaps_test.cc.
*/
#include "heaps.h"

#include <string.h>

#include "fs_frame.h"
#include "stream_left.h"

/* ======================================================================
** Record heap
*/

extern "C" int cmp_cost_node(const void* a, const void* b) {
  // The sign is turned round: the dearer node gives -1, so a sift that lifts positive results
  // keeps the cheapest node at the root. Costs 1.5 and 2.5 give 1. memcpy reads the float without
  // requiring the element to be aligned as one.
  float ca, cb;
  memcpy(&ca, (const char*)a + 12, 4);
  memcpy(&cb, (const char*)b + 12, 4);
  if (ca == cb) return 0;
  return ca > cb ? -1 : 1;
}

namespace {

// elem_size must be set before this runs, since it determines the size of storage and the spacing
// of the pointers. The previous arrays are not released here; resize_heap frees them first.
void make_heap_arrays(heap* h, uint32_t n) {
  h->capacity = n;
  h->count = 0;
  h->nodes = (void**)p_pool_alloc(nullptr, (uint64_t)n * sizeof(void*));
  h->storage = (char*)p_pool_alloc(nullptr, (uint64_t)n * h->elem_size);
  for (uint32_t i = 0; i < n; i++) h->nodes[i] = h->storage + (size_t)h->elem_size * i;
}

void swap_ptr(void** a, uint32_t i, uint32_t j) {
  void* t = a[i];
  a[i] = a[j];
  a[j] = t;
}

}  // namespace

extern "C" void init_heap(heap* h) {
  h->elem_size = 20;
  h->cmp = cmp_cost_node;
  make_heap_arrays(h, 10000);
}

// Growing discards the contents, so a node address taken before the call is dangling afterwards. A
// request within the present capacity leaves both the nodes and count as they were.
extern "C" void resize_heap(heap* h, uint32_t n) {
  if (n <= h->capacity) return;
  p_free(h->nodes);
  p_free(h->storage);
  make_heap_arrays(h, n);
}

extern "C" void free_heap(heap* h) {
  p_free(h->nodes);
  p_free(h->storage);
  h->nodes = nullptr;
  h->storage = nullptr;
  h->capacity = h->count = 0;
}

// Expects both subtrees below i to be heaps already. The larger child under cmp rises until
// neither child beats the node; equal elements stay put, which saves swaps and ends the loop.
extern "C" void sift_down_heap(heap* h, uint32_t i) {
  for (;;) {
    // The child indexes are 64-bit so that doubling a large i cannot wrap round and pass the count
    // test.
    uint64_t l = 2 * (uint64_t)i + 1, r = l + 1;
    uint32_t best = i;
    if (l < h->count && h->cmp(h->nodes[l], h->nodes[i]) >= 1) best = (uint32_t)l;
    if (r < h->count && h->cmp(h->nodes[r], h->nodes[best]) >= 1) best = (uint32_t)r;
    if (best == i) return;
    swap_ptr(h->nodes, i, best);
    i = best;
  }
}

// Builds a heap from any order of nodes, then repeatedly swaps the root behind the shrinking heap.
// Afterwards the root slot holds the least element, so the array must be sifted again before it
// can serve as a heap.
extern "C" void sort_heap(heap* h) {
  uint32_t count = h->count;
  if (count < 2) return;
  // Starts at the middle because later slots have no children. With 8 nodes the sifts run from
  // index 3 down to 0.
  for (uint32_t i = (count + 1) / 2; i-- > 0;) sift_down_heap(h, i);
  for (uint32_t k = count - 1; k >= 1; k--) {
    swap_ptr(h->nodes, 0, k);
    // The lowered count hides the element just placed from the sift; the full count is put back
    // after the loop.
    h->count--;
    sift_down_heap(h, 0);
  }
  h->count = count;
}

/* ======================================================================
** Tuple heap
*/

namespace {

/* Lexicographic order of two tuples of w values. */
int cmp_tuple(const uint32_t* a, const uint32_t* b, uint32_t w) {
  for (uint32_t i = 0; i < w; i++)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

void swap_tuple(uint32_t* a, uint32_t* b, uint32_t w) {
  for (uint32_t i = 0; i < w; i++) {
    uint32_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

}  // namespace

extern "C" tuple_heap* init_tuple_heap(uint32_t width) {
  tuple_heap* h = (tuple_heap*)p_calloc(sizeof(tuple_heap));
  h->width = width;
  h->capacity = 100;
  h->tuples = (uint32_t*)p_pool_alloc(nullptr, (uint64_t)h->capacity * width * 4);
  return h;
}

// t must not point into the heap's own array, because growth frees that array before t is copied.
extern "C" void push_tuple_heap(tuple_heap* h, const uint32_t* t) {
  uint32_t w = h->width;
  h->count++;
  // The test counts the new tuple, so the array doubles when it would become full: the hundredth
  // push takes the capacity from 100 to 200.
  if (h->count >= h->capacity) {
    uint64_t cap = 2 * (uint64_t)h->capacity;
    uint32_t* grown = (uint32_t*)p_pool_alloc(nullptr, cap * w * 4);
    memset(grown, 0, (size_t)(cap * w * 4));
    memcpy(grown, h->tuples, (size_t)(h->count - 1) * w * 4);
    p_free(h->tuples);
    h->tuples = grown;
    h->capacity = (uint32_t)cap;
  }
  memcpy(h->tuples + (size_t)(h->count - 1) * w, t, (size_t)w * 4);
  // p counts from 1, which makes the parent p / 2; the slot is p - 1. Tuple 5 is compared with
  // tuple 2, then with tuple 1.
  for (uint32_t p = h->count; p > 1; p /= 2) {
    uint32_t* child = h->tuples + (size_t)(p - 1) * w;
    uint32_t* parent = h->tuples + (size_t)(p / 2 - 1) * w;
    if (cmp_tuple(child, parent, w) >= 0) break;
    swap_tuple(child, parent, w);
  }
}

// Pops the least tuple again and again. Equal tuples leave the heap one after another, so
// comparing with the last one written is enough to drop repeats: (2,1) (1,5) (2,1) (1,2) gives 1 2
// 1 5 2 1 and the end mark.
extern "C" uint32_t sort_uniq_tuple_heap(iarr* out, tuple_heap* h) {
  uint32_t w = h->width;
  // Sized for the case without repeats plus the end mark. Nothing resizes out inside the loop, so
  // last may point into it.
  resize_iarr(out, (uint32_t)(((uint64_t)h->count + 2) * w));
  uint32_t written = 0;
  uint32_t at = 0;  /* next value of out */
  const uint32_t* last = nullptr;
  while (h->count > 0) {
    uint32_t* root = h->tuples;
    if (last == nullptr || cmp_tuple(root, last, w) != 0) {
      memcpy(out->data + at, root, (size_t)w * 4);
      last = out->data + at;
      at += w;
      written++;
    }
    h->count--;
    // With no tuple left, source and destination of the next memcpy would be the same address.
    if (h->count == 0) break;
    memcpy(root, h->tuples + (size_t)h->count * w, (size_t)w * 4);
    for (uint32_t i = 0;;) {
      uint64_t l = 2 * (uint64_t)i + 1, r = l + 1;
      uint64_t lesser = l;
      if (l >= h->count) break;
      if (r < h->count && cmp_tuple(h->tuples + r * w, h->tuples + l * w, w) < 0) lesser = r;
      if (cmp_tuple(h->tuples + lesser * w, h->tuples + (size_t)i * w, w) >= 0) break;
      swap_tuple(h->tuples + lesser * w, h->tuples + (size_t)i * w, w);
      i = (uint32_t)lesser;
    }
  }
  out->data[at] = P_SEQ_END;
  h->count = 0;
  return written;
}

extern "C" void rm_tuple_heap(tuple_heap* h) {
  if (h == nullptr) return;
  p_free(h->tuples);
  p_free(h);
}

/* ======================================================================
** Priority queue
*/

namespace {

// Set only one of cmp and cmp3: this function takes cmp first while sift_down_pqueue takes cmp3
// first, and push and sift must use the same order.
int queue_cmp(const pqueue* q, const void* a, const void* b) {
  return q->cmp ? q->cmp(a, b) : q->cmp3(a, b, q->cmp_data);
}

/* 1 when an element comparing r against its neighbour should go up. */
bool before(const pqueue* q, int r) { return q->order ? r > 0 : r < 0; }

void sift_down_with(pqueue* q, bool three) {
  void** e = q->elems->data;
  for (uint32_t i = 0;;) {
    uint64_t l = 2 * (uint64_t)i + 1, r = l + 1;
    uint32_t best = i;
    auto cmp = [&](const void* a, const void* b) { return three ? q->cmp3(a, b, q->cmp_data) : q->cmp(a, b); };
    if (l < q->count && before(q, cmp(e[l], e[i]))) best = (uint32_t)l;
    if (r < q->count && before(q, cmp(e[r], e[best]))) best = (uint32_t)r;
    if (best == i) return;
    swap_ptr(e, i, best);
    i = best;
  }
}

}  // namespace

// The zeroed record has no owner and a ref_count of 0, so a single rm_pqueue frees it. cmp may be
// NULL here if a comparison is set before the second push, the first that compares.
extern "C" pqueue* init_pqueue(uint32_t n, heap_cmp_fn cmp) {
  pqueue* q = (pqueue*)p_calloc(sizeof(pqueue));
  q->elems = init_parr(n);
  q->cmp = cmp;
  q->order = 1;
  q->scratch = init_dstr(100);
  return q;
}

extern "C" uint32_t push_pqueue(pqueue* q, void* e) {
  set_parr(q->elems, q->count, e);
  uint32_t i = q->count++;
  // Fetched after set_parr, which may have had to enlarge the array.
  void** a = q->elems->data;
  while (i > 0) {
    uint32_t p = (i - 1) / 2;
    int r = queue_cmp(q, a[p], e);
    if (q->order ? r >= 0 : r <= 0) break;
    swap_ptr(a, p, i);
    i = p;
  }
  return q->count;
}

extern "C" void sift_down3_pqueue(pqueue* q) { sift_down_with(q, true); }

extern "C" void sift_down_pqueue(pqueue* q) {
  if (q->cmp3 != nullptr) {
    sift_down3_pqueue(q);
    return;
  }
  sift_down_with(q, false);
}

// An owned queue is left alone and a shared one loses a reference. Otherwise the array and scratch
// go, but the elements pointed to are not freed.
extern "C" void rm_pqueue(pqueue* q) {
  if (q == nullptr || q->owner != 0) return;
  if (q->ref_count > 1) {
    q->ref_count--;
    return;
  }
  rm_parr(q->elems);
  rm_dstr(q->scratch);
  p_free(q);
}

// The queue holds addresses into base, so base must stay unchanged until all elements have been
// copied to scratch. A given queue keeps cmp after the call.
extern "C" void heapsort_pqueue(void* base, uint32_t n, uint32_t size, heap_cmp_fn cmp, pqueue* q) {
  bool made = q == nullptr;
  if (made) q = init_pqueue(n, nullptr);
  q->cmp = cmp;
  char* b = (char*)base;
  for (uint32_t i = 0; i < n; i++) push_pqueue(q, b + (size_t)i * size);
  uint64_t bytes = (uint64_t)n * size;
  resize_dstr(q->scratch, bytes);
  for (uint32_t k = 0; k < n; k++) {
    void** e = q->elems->data;
    const void* top = e[0];
    e[0] = e[q->count - 1];
    q->count--;
    sift_down_pqueue(q);
    // Filled from the back: 3 1 2 pops 3 into slot 2, 2 into slot 1 and 1 into slot 0. With order
    // 0 the least is popped first, which gives descending order.
    memcpy(q->scratch->text + (size_t)(n - 1 - k) * size, top, size);
  }
  if (bytes > 0) memcpy(base, q->scratch->text, (size_t)bytes);
  if (made) rm_pqueue(q);
}

/* ======================================================================
** ilist
*/

namespace {

ilist* new_node(uint32_t v, ilist* next, plmr* pool) {
  ilist* n = (ilist*)(pool ? alloc_plmr(pool, sizeof(ilist)) : p_alloc(sizeof(ilist)));
  n->value = v;
  n->next = next;
  return n;
}

}  // namespace

// Insertion is at the front, so the list is ascending only if values are added from the greatest
// to the least.
extern "C" ilist* add_ilist(ilist* list, uint32_t v, plmr* pool) {
  for (const ilist* n = list; n != nullptr; n = n->next)
    if (n->value == v) return list;
  return new_node(v, list, pool);
}

// One pass over both lists, since link never moves back. src must be strictly ascending: a
// repeated value that *dst lacks would be inserted twice. Into 1 4 7, the list 2 4 puts 2 before 4
// and skips 4.
extern "C" void merge_ilist(ilist** dst, const ilist* src, plmr* pool) {
  ilist** link = dst;
  for (; src != nullptr; src = src->next) {
    while (*link != nullptr && (*link)->value < src->value) link = &(*link)->next;
    if (*link != nullptr && (*link)->value == src->value) continue;
    *link = new_node(src->value, *link, pool);
    link = &(*link)->next;
  }
}

extern "C" void rm_ilist(ilist** list) {
  for (ilist* n = *list; n != nullptr;) {
    ilist* next = n->next;
    p_free(n);
    n = next;
  }
  *list = nullptr;
}

extern "C" void write_ilist(vstream* vs, const ilist* list) {
  uint32_t count = 0;
  for (const ilist* n = list; n != nullptr; n = n->next) count++;
  write_u32_fs(vs, count);
  for (const ilist* n = list; n != nullptr; n = n->next) write_u32_fs(vs, n->value);
}

extern "C" ilist* read_ilist(vstream* vs, plmr* pool) {
  uint32_t count = read_u32_fs(vs);
  bool short_stream = !stream_holds(vs, count, 4);
  // Bounds the loop by the whole words that remain: a count of 4000000000 with 8 bytes left
  // becomes 2.
  if (short_stream) count = stream_left(vs) / 4;
  ilist* first = nullptr;
  // link addresses the pointer to fill next, so nodes are appended in stream order and the first
  // needs no special case.
  ilist** link = &first;
  for (uint32_t i = 0; i < count; i++) {
    *link = new_node(read_u32_fs(vs), nullptr, pool);
    link = &(*link)->next;
  }
  if (short_stream) stream_exhaust(vs);
  return first;
}
