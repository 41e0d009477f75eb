// MUL_L4 storage: states, sorted transition lists, info lists, the stored
// form and the unions over the generic walk.
#include "mul_l4.h"

#include <string.h>

#include <vector>

#include "fsobject_unify.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// Label vectors compared tape by tape from tape 0.
int cmp_vectors(const uint32_t* x, const uint32_t* y, uint32_t dim) {
  // Labels compare as unsigned numbers and the first tape that differs decides: {1, 9, 9} goes
  // before {1, 9, 10} because of tape 2, and both go before {5, 0, 0} because of tape 0.
  for (uint32_t t = 0; t < dim; t++)
    if (x[t] != y[t]) return x[t] < y[t] ? -1 : 1;
  return 0;
}

// State records and info heads for n states, or a report and a throw.
void allocate_tables(MUL_L4* m, uint32_t n) {
  mul_l4_state** states = (mul_l4_state**)p_alloc((uint32_t)((uint64_t)n * sizeof(mul_l4_state*)));
  if (states == nullptr) {
    p_reportf(0, "Cannot allocate memory for %u state pointers\n", n);
    p_throw();
  }
  mul_l4_state* block = (mul_l4_state*)p_calloc((uint32_t)((uint64_t)n * sizeof(mul_l4_state)));
  if (block == nullptr) {
    // m has not been touched yet, so the automaton still has its old tables when this throws.
    p_free(states);
    p_reportf(0, "Cannot allocate memory for %u states\n", n);
    p_throw();
  }
  for (uint32_t s = 0; s < n; s++) states[s] = &block[s];
  // Records are copied by value. Their first pointers lead into the pool, which does not move, so
  // the transition lists survive the change of tables. This has to happen before the old block is
  // freed.
  for (uint32_t s = 0; s < m->nb_states && s < m->capacity; s++) block[s] = *m->states[s];
  p_free(m->block);
  p_free(m->states);
  m->states = states;
  m->block = block;
  for (uint32_t t = 0; t < m->dimension; t++) {
    ilist** heads = (ilist**)p_calloc((uint32_t)((uint64_t)n * sizeof(ilist*)));
    // info[t] is NULL on the first call, when there is nothing to carry over. Later the heads of
    // the existing states are copied and the remaining slots stay empty lists.
    if (m->info[t] != nullptr) memcpy(heads, m->info[t], (size_t)m->nb_states * sizeof(ilist*));
    p_free(m->info[t]);
    m->info[t] = heads;
  }
  m->capacity = n;
}

// Frees without looking at the reference count; that check belongs to the caller. Transitions,
// label vectors and info nodes need no walk, since they go with the pool.
void free_all(MUL_L4* m, uint32_t owner) {
  for (uint32_t t = 0; t < m->dimension; t++) {
    if (m->alphabets[t] != nullptr) m->alphabets[t]->ops.release(m->alphabets[t], owner);
    p_free(m->info[t]);
  }
  p_free(m->alphabets);
  p_free(m->info);
  rm_props_fso(m->props);
  p_free(m->block);
  p_free(m->states);
  rm_plmr(m->pool);
  p_free(m->handles);
  p_free(m);
}

}  // namespace

// The new storage has no states and a reference count of 0: whoever wraps or holds it takes the
// first reference. With a capacity of 0 the state and info tables stay NULL until the first
// resize.
extern "C" MUL_L4* init_mul_l4(uint32_t capacity, uint32_t dimension) {
  MUL_L4* m = (MUL_L4*)p_calloc(sizeof(MUL_L4));
  m->dimension = dimension;
  m->alphabets = (alph_o**)p_calloc((uint32_t)((uint64_t)(dimension + 1) * sizeof(alph_o*)));
  m->info = (ilist***)p_calloc((uint32_t)((uint64_t)(dimension + 1) * sizeof(ilist**)));
  m->props = init_props_fso(dimension);
  m->pool = init_plmr(MUL_L4_POOL_CHUNK);
  if (capacity > 0) allocate_tables(m, capacity);
  return m;
}

// A call with an owner other than the stored one does nothing. Counts of 0 and 1 both free the
// storage, so an automaton that was never wrapped can be given up here too.
extern "C" void free_mul_l4(MUL_L4* m, uint32_t owner) {
  if (m == nullptr || owner != m->owner) return;
  if (m->ref_count > 1) {
    m->ref_count--;
    return;
  }
  free_all(m, owner);
}

extern "C" void destroy_mul_l4(MUL_L4* m) {
  if (m != nullptr) free_all(m, m->owner);
}

extern "C" void resize_mul_l4(MUL_L4* m, uint32_t n) {
  if (n < m->nb_states) {
    p_report(0, "Cannot reduce automaton capacity to less than the current number of states\n");
    return;
  }
  // Tables never shrink: a smaller n that still covers the states leaves the larger capacity in
  // place.
  if (n <= m->capacity) return;
  allocate_tables(m, n);
}

// Walks the state's list to the first larger label vector and links the new node in front of it.
// Equal vectors are passed over, so they keep their order of addition; one with the same target as
// well is returned as it is, with no count changed and the handle table still valid.
extern "C" mul_l4_trans* add_trans_mul_l4(MUL_L4* m, uint32_t state, const uint32_t* labels, uint32_t target) {
  uint32_t dim = m->dimension;
  mul_l4_trans** link = &m->states[state]->first;
  for (; *link != nullptr; link = &(*link)->next) {
    int c = cmp_vectors(labels, (*link)->labels, dim);
    if (c < 0) break;
    if (c == 0 && MUL_L4_TARGET(m, *link) == target) return *link;
  }
  mul_l4_trans* t = (mul_l4_trans*)alloc_plmr(m->pool, sizeof(mul_l4_trans));
  // One word more than there are tapes, because the target is kept right behind the labels, where
  // MUL_L4_TARGET looks for it.
  t->labels = (uint32_t*)alloc_plmr(m->pool, 4 * (dim + 1));
  memcpy(t->labels, labels, 4 * (size_t)dim);
  t->labels[dim] = target;
  t->next = *link;
  *link = t;
  m->nb_transitions++;
  m->handles_valid = 0;
  return t;
}

extern "C" void reset_mul_l4(MUL_L4* m) {
  reset_props_fso(m->props);
  for (uint32_t s = 0; s < m->nb_states; s++) {
    m->states[s]->type = 0;
    m->states[s]->first = nullptr;
    for (uint32_t t = 0; t < m->dimension; t++) m->info[t][s] = nullptr;
  }
  // The pool is emptied only after the heads above were cleared, as they pointed into it. The
  // tables keep their capacity for reuse.
  reset_plmr(m->pool);
  m->nb_states = 0;
  m->nb_transitions = 0;
  m->handles_valid = 0;
}

extern "C" void write_mul_l4(vstream* vs, MUL_L4* m) {
  write_head_fs(vs, FS_FAMILY, T_MUL_L4);
  write_u32_fs(vs, m->nb_transitions);
  write_u32_fs(vs, m->dimension);
  write_u32_fs(vs, m->nb_states);
  write_u32_fs(vs, m->capacity);
  for (uint32_t t = 0; t < m->dimension; t++) {
    // The stored form has an alphabet for every tape, so an unset one is filled in here. This
    // changes m itself, and the reference taken is the one free_all later releases.
    if (m->alphabets[t] == nullptr) {
      m->alphabets[t] = init_alph_o_int(init_weight_kind(1));
      hold_ref(&m->alphabets[t]->ref_count, m->alphabets[t]->owner);
    }
    write_alph_o(vs, m->alphabets[t]);
  }
  write_props_fso(vs, m->props);
  for (uint32_t s = 0; s < m->nb_states; s++) {
    write_u32_fs(vs, m->states[s]->type);
    for (uint32_t t = 0; t < m->dimension; t++) write_ilist(vs, m->info[t][s]);
    uint32_t n = 0;
    for (mul_l4_trans* x = m->states[s]->first; x != nullptr; x = x->next) n++;
    write_u32_fs(vs, n);
    for (mul_l4_trans* x = m->states[s]->first; x != nullptr; x = x->next)
      for (uint32_t k = 0; k <= m->dimension; k++) write_u32_fs(vs, x->labels[k]);
  }
}

extern "C" MUL_L4* read_mul_l4(vstream* vs) {
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_MUL_L4) {
    p_report(0, "Incorrect object type\n");
    return nullptr;
  }
  read_u32_fs(vs);  // the transitions are counted again as they are added
  uint32_t dim = read_u32_fs(vs);
  uint32_t nb_states = read_u32_fs(vs);
  uint32_t capacity = read_u32_fs(vs);
  // Every tape has an alphabet frame of at least four words, and every
  // state a type, one count per tape and a transition count.
  if (vs->eof || dim == 0 || !stream_holds(vs, dim, 16) ||
      !stream_holds(vs, nb_states, 8 + 4 * dim)) {
    p_report(0, "Incorrect object type\n");
    return nullptr;
  }
  if (!stored_capacity_fits(capacity, nb_states, stream_left(vs) / (8 + 4 * dim))) {
    p_reportf(0, "Corrupted automaton: a capacity of %u states is more than the file can hold.", capacity);
    return nullptr;
  }
  // Leaves at least one slot above the stored states, the same reserve that addState keeps.
  if (capacity < nb_states + 1) capacity = nb_states + 1;
  MUL_L4* m = init_mul_l4(capacity, dim);
  // Works at any stage of the reading: alphabets not yet read are still NULL and free_all passes
  // over them.
  auto fail = [&](MUL_L4* m) -> MUL_L4* {
    destroy_mul_l4(m);
    return nullptr;
  };
  for (uint32_t t = 0; t < dim; t++) {
    m->alphabets[t] = read_alph_o(vs);
    if (m->alphabets[t] == nullptr) return fail(m);
    m->alphabets[t]->ref_count++;
  }
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) return fail(m);
  rm_props_fso(m->props);
  m->props = props;
  if (props->tapes != dim) {
    p_report(0, "Incorrect object type\n");
    return fail(m);
  }
  std::vector<uint32_t> labels(dim + 1);
  m->nb_states = nb_states;
  for (uint32_t s = 0; s < nb_states; s++) {
    m->states[s]->type = read_u32_fs(vs);
    for (uint32_t t = 0; t < dim; t++) m->info[t][s] = read_ilist(vs, m->pool);
    uint32_t n = read_u32_fs(vs);
    if (vs->eof || !stream_holds(vs, n, 4 * (dim + 1))) {
      p_report(0, "Incorrect object type\n");
      return fail(m);
    }
    for (uint32_t i = 0; i < n; i++) {
      for (uint32_t k = 0; k <= dim; k++) labels[k] = read_u32_fs(vs);
      // Targets index the state table during later walks, so one outside it ends the reading.
      if (labels[dim] >= nb_states) {
        p_reportf(0, "Corrupted automaton: target %u of state %u is not a state.", labels[dim], s);
        return fail(m);
      }
      // Recounts the transitions and sorts them in, so a file with repeated or unordered entries
      // still gives a sorted list without duplicates.
      add_trans_mul_l4(m, s, labels.data(), labels[dim]);
    }
  }
  return m;
}

// The wrappers fa and fb last only for this call; a and b stay with the caller. The result comes
// back as bare storage, or NULL when unify_fso gives nothing.
extern "C" MUL_L4* unify_mul_l4(MUL_L4* a, MUL_L4* b) {
  FSOBJECT* fa = mul_l4_to_fso(a);
  FSOBJECT* fb = mul_l4_to_fso(b);
  FSOBJECT* r = unify_fso(fa, fb);
  MUL_L4* out = nullptr;
  if (r != nullptr && r->type_id == T_MUL_L4) {
    out = (MUL_L4*)r->storage;
    free_fso(&r);
  } else if (r != nullptr) {
    // A one-tape byte union comes back as a byte automaton: copied over.
    out = init_mul_l4(r->nb_states + 1, a->dimension);
    FSOBJECT* buffer = mul_l4_to_fso(out);
    copy_fso(buffer, r);
    free_fso(&buffer);
    r->release(r, 0);
  }
  free_fso(&fa);
  free_fso(&fb);
  return out;
}

// The union goes straight into the storage of result through a passing wrapper, so nothing has to
// be copied back.
extern "C" void unify_mul_l4_buff(MUL_L4* result, MUL_L4* a, MUL_L4* b, lset2* extra) {
  FSOBJECT* fr = mul_l4_to_fso(result);
  FSOBJECT* fa = mul_l4_to_fso(a);
  FSOBJECT* fb = mul_l4_to_fso(b);
  unify_fso_buff(fr, fa, fb, extra);
  free_fso(&fr);
  free_fso(&fa);
  free_fso(&fb);
}

// Computed in 64 bits from the capacity, not from the states in use. The third term rounds the
// tape count up to a multiple of 4: 3 tapes give 4, 5 give 8.
extern "C" uint64_t mem_size_mul_l4(MUL_L4* m) {
  uint64_t t = m->props->tapes;
  uint64_t d = m->dimension;
  uint64_t c = m->capacity;
  return 72 + 80 + ((t + 3) / 4) * 4 + 12 * t + 16 * d + 24 * c + 8 * d * d * c + m->pool->reserved_bytes;
}
