// The FSOBJECT slots of MUL_L4. An iterator is one transition pointer. The
// old protocol yields no transition from firstTrans; its handle slots take
// an index (from 1) into the storage's table of transitions in state order,
// rebuilt whenever the automaton changed since the table was made.
#include <string.h>

#include <initializer_list>

#include "mul_l4.h"
#include "p_error.h"
#include "p_track.h"

namespace {

MUL_L4* st(FSOBJECT* f) { return (MUL_L4*)f->storage; }
// Gives a reference to the pointer kept in the iterator's memory, so the slots below can move the
// iterator by assigning to it.
mul_l4_trans*& node(void* it) { return *(mul_l4_trans**)it; }

// Builds the table on the first use after a change, then answers from it. With two transitions in
// state 0 and one in state 1, handle 3 names the latter. Handle 0 and handles above the count give
// nullptr.
mul_l4_trans* node_of(MUL_L4* m, uint32_t h) {
  if (!m->handles_valid) {
    p_free(m->handles);
    m->handles = (mul_l4_trans**)p_alloc((uint32_t)((m->nb_transitions + 1) * sizeof(mul_l4_trans*)));
    m->handle_count = 0;
    for (uint32_t s = 0; s < m->nb_states; s++)
      for (mul_l4_trans* t = m->states[s]->first; t != nullptr && m->handle_count < m->nb_transitions; t = t->next)
        m->handles[m->handle_count++] = t;
    m->handles_valid = 1;
  }
  return h == 0 || h > m->handle_count ? nullptr : m->handles[h - 1];
}

uint32_t space_dim(FSOBJECT* f) { return st(f)->dimension; }
uint32_t state_type(FSOBJECT* f, uint32_t s) { return st(f)->states[s]->type; }
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t t) { st(f)->states[s]->type = t; }
// Sets the count in the wrapper and in the storage together, but does not grow the tables: n has
// to fit the capacity, which adjustToSize can provide beforehand.
void set_nb_states(FSOBJECT* f, uint32_t n) { f->nb_states = st(f)->nb_states = n; }

uint32_t first_trans(FSOBJECT*, uint32_t) {
  p_report(1, "Old protocol\n");
  return FSO_NONE;
}
uint32_t next_trans(FSOBJECT*, uint32_t) { return FSO_NONE; }

// The 8 bytes are what sizeTransX answers as well, and hold the single pointer that node() reads.
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
// An iterator is written only when there is a transition. On an empty state the result is nullptr
// and the iterator keeps what it held.
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  mul_l4_trans* t = st(f)->states[s]->first;
  if (t == nullptr) return nullptr;
  node(it) = t;
  return it;
}
// At the end of the list the iterator stays on the last transition and only the result tells that
// the walk is over.
void* next_trans_x(FSOBJECT*, void* it) {
  mul_l4_trans* t = node(it)->next;
  if (t == nullptr) return nullptr;
  node(it) = t;
  return it;
}
// The list is sorted by the whole vector, so matches on a later tape can lie apart: in 1.9, 2.7,
// 3.9 the label 9 on tape 1 fits the first and the third. The search therefore runs on to the end
// of the list.
mul_l4_trans* with_label(mul_l4_trans* t, uint32_t label, uint32_t tape) {
  while (t != nullptr && t->labels[tape] != label) t = t->next;
  return t;
}
// Unlike the plain walk, a failed search leaves a null pointer in the iterator, so
// next_label_trans_x must not be called after a nullptr result.
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  node(it) = with_label(st(f)->states[s]->first, label, tape);
  return node(it) ? it : nullptr;
}
void* next_label_trans_x(FSOBJECT*, void* it, uint32_t label, uint32_t tape) {
  node(it) = with_label(node(it)->next, label, tape);
  return node(it) ? it : nullptr;
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { memcpy(out, node(it)->labels, 4 * (size_t)st(f)->dimension); }
uint32_t label_x(FSOBJECT*, void* it, uint32_t tape) { return node(it)->labels[tape]; }
uint32_t target_x(FSOBJECT* f, void* it) { return MUL_L4_TARGET(st(f), node(it)); }
// Writes into the node itself. The handle table holds node addresses and so remains valid after
// such a change.
void chg_target_x(FSOBJECT* f, void* it, uint32_t target) { MUL_L4_TARGET(st(f), node(it)) = target; }
void chg_label_x(FSOBJECT*, void* it, uint32_t tape, uint32_t label) { node(it)->labels[tape] = label; }

// The node is only unlinked; its memory stays in the pool until the pool is reset or freed. The
// counts of wrapper and storage go down together.
void del_first_trans(FSOBJECT* f, uint32_t s) {
  MUL_L4* m = st(f);
  if (m->states[s]->first == nullptr) return;
  m->states[s]->first = m->states[s]->first->next;
  m->nb_transitions--;
  f->nb_transitions--;
  m->handles_valid = 0;
}
// previous must stand directly before current in the same list. It does not move, while current
// goes on to the successor, so a run of transitions can be deleted by repeated calls. The first
// transition has no predecessor and needs delFirstTrans.
void* del_next_trans_x(FSOBJECT* f, uint32_t, void* previous, void* current) {
  MUL_L4* m = st(f);
  mul_l4_trans* gone = node(current);
  node(previous)->next = gone->next;
  m->nb_transitions--;
  f->nb_transitions--;
  m->handles_valid = 0;
  node(current) = gone->next;
  return node(current) ? current : nullptr;
}

uint32_t first_label_trans(FSOBJECT*, uint32_t, uint32_t) {
  p_report(0, "Erroneous code -- bad cast\n");
  return FSO_NONE;
}
uint32_t next_label_trans(FSOBJECT*, uint32_t, uint32_t, uint32_t) { return FSO_NONE; }
uint32_t label_old(FSOBJECT* f, uint32_t h, uint32_t tape) {
  mul_l4_trans* t = node_of(st(f), h);
  return t != nullptr && tape < st(f)->dimension ? t->labels[tape] : FSO_NONE;
}
// A handle that names no transition fills out with FSO_NONE on every tape.
void labels_old(FSOBJECT* f, uint32_t* out, uint32_t h) {
  for (uint32_t t = 0; t < st(f)->dimension; t++) out[t] = label_old(f, h, t);
}
uint32_t target_old(FSOBJECT* f, uint32_t h) {
  mul_l4_trans* t = node_of(st(f), h);
  return t != nullptr ? MUL_L4_TARGET(st(f), t) : FSO_NONE;
}
// The label comes before the tape here, the other way round from chg_label_x.
void chg_label_old(FSOBJECT* f, uint32_t h, uint32_t label, uint32_t tape) {
  mul_l4_trans* t = node_of(st(f), h);
  if (t != nullptr && tape < st(f)->dimension) t->labels[tape] = label;
}
void chg_target_old(FSOBJECT* f, uint32_t h, uint32_t target) {
  mul_l4_trans* t = node_of(st(f), h);
  if (t != nullptr) MUL_L4_TARGET(st(f), t) = target;
}
// The buffer is made an empty string first, so it can be read even when the handle, the tape or
// the alphabet gives nothing to print.
void label_to_str(char* buffer, FSOBJECT* f, uint32_t h, uint32_t tape) {
  buffer[0] = 0;
  uint32_t label = label_old(f, h, tape);
  alph_o* a = tape < st(f)->dimension ? st(f)->alphabets[tape] : nullptr;
  if (label != FSO_NONE && a != nullptr && a->ops.getStrBuf != nullptr) a->ops.getStrBuf(a, buffer, 1000, label);
}

// Returns the new number of states, so the state just added has the index one below the result.
// One slot above the count is kept free: with a capacity of 4 the first three states fit and the
// fourth doubles it to 8.
uint32_t add_state(FSOBJECT* f) {
  MUL_L4* m = st(f);
  f->nb_states++;
  m->handles_valid = 0;
  // Zero needs its own case: capacity - 1 would wrap to the largest u32, and doubling zero would
  // give no room.
  if (m->capacity == 0) {
    resize_mul_l4(m, 10);
    m->nb_states = 1;
    return 1;
  }
  if (m->nb_states < m->capacity - 1) return ++m->nb_states;
  resize_mul_l4(m, 2 * m->capacity);
  return ++m->nb_states;
}
// The answer is the capacity in force, which can be larger than n, or unchanged after a refusal.
uint32_t adjust_to_size(FSOBJECT* f, uint32_t n) {
  resize_mul_l4(st(f), n);
  return st(f)->capacity;
}
uint32_t add_trans(FSOBJECT* f, uint32_t s, const uint32_t* labels, uint32_t target) {
  MUL_L4* m = st(f);
  add_trans_mul_l4(m, s, labels, target);
  // A flag known as 1 may no longer hold with one more transition and goes to 3; other values
  // stay.
  for (int k : {6, 7})
    if (FSO_FLAG(m->props, k) == 1) FSO_FLAG(m->props, k) = 3;
  // Copied from the storage instead of counted up, because a duplicate adds nothing there.
  f->nb_transitions = m->nb_transitions;
  return 1;
}
FSOBJECT* new_empty(FSOBJECT* f) { return mul_l4_to_fso(init_mul_l4(f->nb_states, st(f)->dimension)); }
// The type is tested before the buffer is emptied, so a refused buffer keeps its content. The
// buffer must be a different automaton from f, since it is reset before f is read.
FSOBJECT* copy_to_buff(FSOBJECT* f, FSOBJECT* buffer) {
  if (buffer != nullptr && buffer->type_id != T_MUL_L4) {
    p_report(0, "Cannot duplicate an FSO into a buffer of incorrect type\n");
    return nullptr;
  }
  if (buffer != nullptr) buffer->reset(buffer);
  else buffer = mul_l4_to_fso(init_mul_l4(f->nb_states, st(f)->dimension));
  copy_fso(buffer, f);
  return buffer;
}

alph_o* get_alph(FSOBJECT* f, uint32_t tape) { return tape < st(f)->dimension ? st(f)->alphabets[tape] : nullptr; }
void set_alph(FSOBJECT* f, uint32_t tape, alph_o* alph) {
  if (tape < st(f)->dimension) fso_swap_alph(&st(f)->alphabets[tape], alph, f->keep);
}
// The type word stands in front of the storage's own header, which holds the type again. read_slot
// starts behind this first word, so its caller has to have read it.
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_MUL_L4);
  write_mul_l4(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  MUL_L4* m = read_mul_l4(vs);
  f->type_id = T_MUL_L4;
  // On a failed read the storage pointer and the counts stay as they were; only the type is set.
  if (m == nullptr) return;
  f->storage = m;
  fso_take_ref(&m->ref_count, m->owner);
  f->nb_states = m->nb_states;
  f->nb_transitions = m->nb_transitions;
}
void reset_slot(FSOBJECT* f) {
  reset_mul_l4(st(f));
  f->nb_states = 0;
  f->nb_transitions = 0;
}
void destroy_slot(FSOBJECT* f) {
  destroy_mul_l4(st(f));
  p_free(f);
}
// The last reference to the wrapper gives up its reference to the storage too. free_mul_l4 checks
// owner and count itself, so storage shared with another wrapper outlives this one.
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (f->ref_count <= 1) {
    free_mul_l4(st(f), owner);
    p_free(f);
  } else if (owner == f->keep) {
    f->ref_count--;
  }
}
void free_record(FSOBJECT* f) { p_free(f); }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
void set_info(FSOBJECT* f, uint32_t s, uint32_t tape, uint32_t value) {
  MUL_L4* m = st(f);
  m->info[tape][s] = add_ilist(m->info[tape][s], value, m->pool);
}
// The list head comes back through out, and only if there is one: the caller sets *out to NULL
// beforehand to recognise an empty list. The return value is FSO_NONE in both cases.
uint32_t get_info(FSOBJECT* f, void** out, uint32_t s, uint32_t tape) {
  ilist* first = st(f)->info[tape][s];
  if (first != nullptr) *out = first;
  return FSO_NONE;
}
uint32_t next_info(FSOBJECT*, void** out, void* handle) {
  ilist* n = handle != nullptr ? ((ilist*)handle)->next : nullptr;
  if (n != nullptr) *out = n;
  return FSO_NONE;
}
uint64_t mem_size(FSOBJECT* f) { return mem_size_mul_l4(st(f)) + sizeof(FSOBJECT); }

}  // namespace

// The wrapper has no storage yet. Slots that go through st() can be used only after read or
// fso_wrap has set it.
extern "C" FSOBJECT* init_mul_l4_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = space_dim;
  f->stateType = state_type;
  f->setStateType = set_state_type;
  f->setNbStates = set_nb_states;
  f->firstTrans = first_trans;
  f->nextTrans = next_trans;
  f->sizeTransX = fso_answer_8;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = next_label_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->chgTargetX = chg_target_x;
  f->delFirstTrans = del_first_trans;
  f->delNextTransX = del_next_trans_x;
  f->chgLabelX = chg_label_x;
  f->firstLabelTrans = first_label_trans;
  f->nextLabelTrans = next_label_trans;
  f->label = label_old;
  f->labels = labels_old;
  f->target = target_old;
  f->labelToStr = label_to_str;
  f->addState = add_state;
  f->adjustToSize = adjust_to_size;
  f->addTrans = add_trans;
  f->newEmpty = new_empty;
  f->copyToBuff = copy_to_buff;
  f->obsolete1 = fso_obsolete;
  f->obsolete2 = fso_obsolete;
  f->chgLabel = chg_label_old;
  f->chgTarget = chg_target_old;
  f->getAlph = get_alph;
  f->setAlph = set_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->reset = reset_slot;
  f->destroy = destroy_slot;
  f->release = release_slot;
  f->freeRecord = free_record;
  f->props = props_slot;
  f->setInfo = set_info;
  f->getInfo = get_info;
  f->nextInfo = next_info;
  f->tapeFlag = fso_answer_0_tape;
  f->memSize = mem_size;
  f->type_id = T_MUL_L4;
  return f;
}

// The wrapper takes a reference to m and starts with copies of its counts. Later changes made
// through another wrapper of the same storage do not reach these copies.
extern "C" FSOBJECT* mul_l4_to_fso(MUL_L4* m) {
  if (m == nullptr) return nullptr;
  return fso_wrap(init_mul_l4_fso(), m, &m->ref_count, m->owner, m->nb_states, m->nb_transitions);
}
