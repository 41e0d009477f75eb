/*
** u32, pointer, float and record arrays, the matrices built from them and
** the indexed string tables (see containers.h). Tested by containers_test.cc.
*/
#include <string.h>

#include "containers.h"
#include "fs_frame.h"
#include "pools.h"

namespace {

// Capacity to ask for so that index i fits: double the old one, or i + 1 if that is more. With
// capacity 100, index 100 gives 200 and index 500 gives 501; capacity 0 and index 0 give 1. The
// sum is done in 64 bits and capped at UINT32_MAX, so it cannot wrap to a small number.
uint32_t grow_index(uint32_t i, uint32_t capacity) {
  uint64_t want = (uint64_t)capacity * 2;
  if (want < (uint64_t)i + 1) want = (uint64_t)i + 1;
  return want > UINT32_MAX ? UINT32_MAX : (uint32_t)want;
}

}  // namespace

/* ======================================================================
** iarr
*/

extern "C" iarr* init_iarr_plmr(uint32_t n, plmr* pool) {
  iarr* a = (iarr*)p_pool_alloc(pool, sizeof(iarr));
  a->growable = 1;
  a->data = (uint32_t*)p_pool_alloc(pool, (uint64_t)n * 4);
  if (n > 0) memset(a->data, 0, (size_t)n * 4);
  a->capacity = n;
  a->pool = pool;
  return a;
}

// A null pool means the heap. The pool kept in the array decides later how its memory is returned,
// and rm_iarr leaves pool arrays alone.
extern "C" iarr* init_iarr(uint32_t n) { return init_iarr_plmr(n, nullptr); }

// Returns 1 when n cells are there and 0 when the array is fixed and too small. Growth is by at
// least 1.3: from 100 cells, a request for 101 gives 130 and one for 200 gives 200. The data may
// move, so cell pointers taken earlier are void after a growth.
extern "C" int resize_iarr(iarr* a, uint32_t n) {
  if (n <= a->capacity) return 1;
  if (!a->growable) return 0;
  uint32_t cap = (uint32_t)(1.3 * (double)a->capacity);
  if (cap < n) cap = n;
  uint32_t* data = (uint32_t*)p_pool_alloc(a->pool, (uint64_t)cap * 4);
  // New cells must read as 0; the string tables take offset 0 to mean that no string is set.
  memset(data, 0, (size_t)cap * 4);
  if (a->capacity > 0) memcpy(data, a->data, (size_t)a->capacity * 4);
  p_pool_free(a->pool, a->data);
  a->data = data;
  a->capacity = cap;
  return 1;
}

extern "C" uint32_t* set_iarr(iarr* a, uint32_t i, uint32_t v) {
  if (i >= a->capacity) resize_iarr(a, grow_index(i, a->capacity));
  // Still too small after the resize means a fixed array, or index UINT32_MAX, which no capacity
  // covers. Callers get null and nothing is written.
  if (i >= a->capacity) return nullptr;
  a->data[i] = v;
  return &a->data[i];
}

// Copies the sequence and its end mark to position i and returns the length without the mark. Two
// values at i = 3 need 3 + 2 + 1 = 6 cells, and the result is 2.
extern "C" uint32_t cpy_seq_iarr(iarr* a, uint32_t i, const uint32_t* seq) {
  uint32_t len = 0;
  while (seq[len] != P_SEQ_END) len++;
  resize_iarr(a, i + len + 1);
  for (uint32_t k = 0; k <= len && i + k < a->capacity; k++) a->data[i + k] = seq[k];
  return len;
}

// The whole capacity is written, not a used length, so unused cells go out as zeros.
extern "C" void write_iarr(vstream* vs, const iarr* a) {
  write_u32_fs(vs, a->capacity);
  for (uint32_t k = 0; k < a->capacity; k++) write_u32_fs(vs, a->data[k]);
}

// P_NONE stands for an empty stack, so a pushed P_NONE cannot be told from it.
extern "C" uint32_t top_iarr(const istack* s) { return s->count == 0 ? P_NONE : s->values->data[s->count - 1]; }

extern "C" void rm_iarr(iarr* a) {
  if (a == nullptr || a->pool != nullptr) return;
  p_free(a->data);
  p_free(a);
}

/* ======================================================================
** parr, farr, rarr
*/

extern "C" parr* init_parr(uint32_t n) {
  parr* p = (parr*)p_alloc(sizeof(parr));
  p->growable = 1;
  p->data = (void**)p_alloc(n * (uint32_t)sizeof(void*));
  if (n > 0) memset(p->data, 0, (size_t)n * sizeof(void*));
  p->capacity = n;
  p->pool = nullptr;
  return p;
}

// Grows to exactly n. The doubling comes from set_parr through grow_index, so callers that resize
// step by step pay for a copy each time.
extern "C" int resize_parr(parr* p, uint32_t n) {
  if (n <= p->capacity) return 1;
  if (!p->growable) return 0;
  void** data = (void**)p_pool_alloc(p->pool, (uint64_t)n * sizeof(void*));
  memset(data, 0, (size_t)n * sizeof(void*));
  if (p->capacity > 0) memcpy(data, p->data, (size_t)p->capacity * sizeof(void*));
  p_pool_free(p->pool, p->data);
  p->data = data;
  p->capacity = n;
  return 1;
}

// Null for an unset cell and for an index past the end alike, which lets the matrices treat both
// as a row not yet made.
extern "C" void* get_parr(const parr* p, uint32_t i) { return i < p->capacity ? p->data[i] : nullptr; }

extern "C" void* set_parr(parr* p, uint32_t i, void* x) {
  // A fixed array refuses every write, even inside its capacity. The setters of the matrices read
  // the null as failure and free the row they had just made.
  if (!p->growable) return nullptr;
  if (i >= p->capacity) resize_parr(p, grow_index(i, p->capacity));
  p->data[i] = x;
  return x;
}

extern "C" void rm_parr(parr* p) {
  if (p == nullptr || p->pool != nullptr) return;
  p_free(p->data);
  p_free(p);
}

extern "C" farr* init_farr(void) {
  farr* a = (farr*)p_alloc(sizeof(farr));
  a->growable = 1;
  a->capacity = 100;
  a->data = (float*)p_calloc(100 * sizeof(float));
  return a;
}

extern "C" int resize_farr(farr* a, uint32_t n) {
  if (n <= a->capacity) return 1;
  if (!a->growable) return 0;
  float* data = (float*)p_pool_alloc(nullptr, (uint64_t)n * sizeof(float));
  memset(data, 0, (size_t)n * sizeof(float));
  if (a->capacity > 0) memcpy(data, a->data, (size_t)a->capacity * sizeof(float));
  p_free(a->data);
  a->data = data;
  a->capacity = n;
  return 1;
}

extern "C" void rm_farr(farr* a) {
  if (a == nullptr) return;
  p_free(a->data);
  p_free(a);
}

extern "C" rarr* init_rarr(uint32_t size) {
  rarr* a = (rarr*)p_alloc(sizeof(rarr));
  a->growable = 1;
  a->elem_size = size;
  a->capacity = 100;
  // size is in bytes and capacity in elements; resize_rarr copies by size, so the two have to
  // change together.
  a->size = size * 100;
  a->data = p_pool_alloc(nullptr, (uint64_t)size * 100);
  a->pool = nullptr;
  return a;
}

extern "C" int resize_rarr(rarr* a, uint32_t n) {
  if (n <= a->capacity) return 1;
  if (!a->growable) return 0;
  uint64_t bytes = (uint64_t)a->elem_size * n;
  void* data = p_pool_alloc(a->pool, bytes);
  // Only the old bytes are filled; unlike the other resize functions, this one sets no zeros
  // behind them.
  if (a->size > 0) memcpy(data, a->data, a->size);
  p_pool_free(a->pool, a->data);
  a->data = data;
  a->size = (uint32_t)bytes;
  a->capacity = n;
  return 1;
}

extern "C" void rm_rarr(rarr* a) {
  if (a == nullptr || a->pool != nullptr) return;
  p_free(a->data);
  p_free(a);
}

extern "C" void rm_iarr_pair(iarr_pair* p) {
  if (p == nullptr || p->owner != 0) return;
  // Counts 0 and 1 both mean the last holder, so an object that was never held is freed at the
  // first call. A nonzero owner keeps it from being freed or counted down here.
  if (p->ref_count > 1) {
    p->ref_count--;
    return;
  }
  rm_iarr(p->first);
  rm_iarr(p->second);
  p_free(p);
}

/* ======================================================================
** Matrices
*/

extern "C" imat* init_imat(void) {
  imat* m = (imat*)p_alloc(sizeof(imat));
  m->highest = 0;
  m->rows = init_parr(100);
  return m;
}

extern "C" fmat* init_fmat(void) {
  fmat* m = (fmat*)p_alloc(sizeof(fmat));
  m->count = 0;
  m->rows = init_parr(100);
  return m;
}

extern "C" stab_mat* init_stab_mat(void) {
  stab_mat* m = (stab_mat*)p_alloc(sizeof(stab_mat));
  m->count = 0;
  m->rows = init_parr(100);
  return m;
}

extern "C" void set_imat(imat* m, uint32_t i, uint32_t j, uint32_t v) {
  iarr* row = (iarr*)get_parr(m->rows, i);
  if (row == nullptr) {
    row = init_iarr(100);
    if (set_parr(m->rows, i, row) == nullptr) {
      rm_iarr(row);
      return;
    }
    // highest is an index and not a count, so it is 0 both for an empty matrix and for one with
    // row 0 alone.
    if (i > m->highest) m->highest = i;
  }
  set_iarr(row, j, v);
}

extern "C" void set_fmat(fmat* m, uint32_t i, uint32_t j, float x) {
  farr* row = (farr*)get_parr(m->rows, i);
  if (row == nullptr) {
    row = init_farr();
    if (set_parr(m->rows, i, row) == nullptr) {
      rm_farr(row);
      return;
    }
    if (i + 1 > m->count) m->count = i + 1;
  }
  if (!row->growable) return;
  // A float row starts with 100 cells, so column 250 takes it to 251, as doubling gives just 200.
  if (j >= row->capacity) resize_farr(row, grow_index(j, row->capacity));
  row->data[j] = x;
}

extern "C" void rm_imat(imat* m) {
  if (m == nullptr) return;
  // The bound is inclusive because highest is the last row's index. Rows skipped by the setter
  // come back null, which rm_iarr accepts.
  for (uint32_t i = 0; i <= m->highest; i++) rm_iarr((iarr*)get_parr(m->rows, i));
  rm_parr(m->rows);
  p_free(m);
}

extern "C" void rm_fmat(fmat* m) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < m->count; i++) rm_farr((farr*)get_parr(m->rows, i));
  rm_parr(m->rows);
  p_free(m);
}

extern "C" void set_stab_mat(stab_mat* m, uint32_t i, uint32_t j, const char* s) {
  stab* row = (stab*)get_parr(m->rows, i);
  if (row == nullptr) {
    row = init_stab(100, 100);
    if (set_parr(m->rows, i, row) == nullptr) {
      rm_stab(row);
      return;
    }
    if (i + 1 > m->count) m->count = i + 1;
  }
  set_stab(row, j, s);
}

extern "C" void reset_stab_mat(stab_mat* m) {
  for (uint32_t i = 0; i < m->count; i++) {
    stab* row = (stab*)get_parr(m->rows, i);
    // Rows are emptied but kept, and count stays, so a matrix that is filled again reuses their
    // memory.
    if (row != nullptr) reset_stab(row);
  }
}

extern "C" void rm_stab_mat(stab_mat* m) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < m->count; i++) {
    stab* row = (stab*)get_parr(m->rows, i);
    if (row != nullptr) rm_stab(row);
  }
  rm_parr(m->rows);
  p_free(m);
}

/* ======================================================================
** Indexed string tables
*/

extern "C" stab* init_stab(uint32_t n, uint32_t m) {
  stab* st = (stab*)p_alloc(sizeof(stab));
  st->ref_count = 0;
  st->owner = 0;
  st->count = 0;
  // Offset 0 is kept to mean "no string", so the first string goes to offset 1.
  st->pool_use = 1;
  st->highest = 0;
  st->offsets = init_iarr(n);
  st->pool = init_dstr(m);
  st->scratch = init_dstr(100);
  return st;
}

/* Copies s (len bytes and its terminator) to the end of the pool; the
** offset it went to. */
static uint32_t append_to_pool(stab* st, const char* s, uint32_t len) {
  // The sum is taken in 64 bits so that it cannot wrap. With 1 byte used, a 5-letter string and
  // capacity 10, 10 < 16 asks for 2 * 6 + 20 = 32.
  if (st->pool->capacity < (uint64_t)st->pool_use + len + 10)
    resize_dstr(st->pool, 2 * ((uint64_t)st->pool_use + len) + 20);
  uint32_t at = st->pool_use;
  memcpy(st->pool->text + at, s, (size_t)len + 1);
  st->pool_use += len + 1;
  return at;
}

extern "C" uint32_t add_stab(stab* st, const char* s) {
  uint32_t number = st->count;
  uint32_t at = append_to_pool(st, s, (uint32_t)strlen(s));
  set_iarr(st->offsets, number, at);
  if (number > st->highest) st->highest = number;
  st->count++;
  return number;
}

extern "C" void set_stab(stab* st, uint32_t i, const char* s) {
  uint32_t len = (uint32_t)strlen(s);
  get_stab(st->scratch, st, i);
  // A text no longer than the current one is overwritten in place; otherwise it is appended and
  // the old bytes stay unused until a reset. Setting "word", then "ab", then "abc" appends the
  // last, since the length compared is that of "ab".
  if (i <= st->highest && strlen(st->scratch->text) >= len) {
    uint32_t at = i < st->offsets->capacity ? st->offsets->data[i] : 0;
    // With offset 0 the slot was unset, and only the empty string can get here; it stays unset and
    // reads back as empty.
    if (at != 0) memcpy(st->pool->text + at, s, (size_t)len + 1);
  } else {
    uint32_t at = append_to_pool(st, s, len);
    set_iarr(st->offsets, i, at);
    if (i > st->highest) st->highest = i;
  }
  if (i + 1 > st->count) st->count = i + 1;
}

// The returned pointer lies in the pool and holds only until the pool next grows; pass dst to get
// a copy that lasts.
extern "C" const char* get_stab(dstr* dst, stab* st, uint32_t i) {
  uint32_t at = i < st->offsets->capacity ? st->offsets->data[i] : 0;
  if (dst != nullptr) set_dstr(dst, i <= st->highest ? st->pool->text + at : "");
  return st->pool->text + at;
}

extern "C" void reset_stab(stab* st) {
  st->count = 0;
  st->pool_use = 1;
  st->pool->length = 0;
  st->pool->text[0] = '\0';
  st->highest = 0;
  // Old offsets have to go: once highest rises again, a slot skipped on the way would otherwise
  // show whatever text now lies at its former offset.
  if (st->offsets->capacity > 0) memset(st->offsets->data, 0, (size_t)st->offsets->capacity * 4);
}

extern "C" void rm_stab(stab* st) {
  if (st == nullptr || st->owner != 0) return;
  if (st->ref_count > 1) {
    st->ref_count--;
    return;
  }
  rm_dstr(st->pool);
  rm_dstr(st->scratch);
  rm_iarr(st->offsets);
  p_free(st);
}
