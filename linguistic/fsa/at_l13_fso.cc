// The FSOBJECT slots of AT_L13. An iterator is one node pointer; an old
// handle is an index (from 1) into the storage's table of node addresses,
// rebuilt whenever the automaton changed since the last handle was made.
#include <string.h>

#include <initializer_list>
#include <vector>

#include "at_l13.h"
#include "fso_handles.h"
#include "fso_rows.h"
#include "p_error.h"
#include "p_track.h"

// The deletions that every class over AT_L13's linked nodes shares.
extern "C" void atl13_del_first_trans(FSOBJECT* f, uint32_t s) {
  AT_L13* a = (AT_L13*)f->storage;
  if (a->states[s]->first == nullptr) return;
  // Only unlinks the node; its memory stays with the pool. The counts in the storage and in the
  // wrapper are lowered together, and an empty list changes neither.
  a->states[s]->first = a->states[s]->first->next;
  a->nb_transitions--;
  f->nb_transitions--;
  a->handles_valid = 0;
}
extern "C" void* atl13_del_next_trans_x(FSOBJECT* f, uint32_t, void* previous, void* current) {
  AT_L13* a = (AT_L13*)f->storage;
  // previous must stand on the node directly before current. With nodes a, b, c, previous on a and
  // current on b, a is linked to c and current moves to c, while previous stays, so the next
  // deletion can follow at once. The result is null when the last node was removed.
  atl13_trans* gone = (*(atl13_trans**)current);
  (*(atl13_trans**)previous)->next = gone->next;
  a->nb_transitions--;
  f->nb_transitions--;
  a->handles_valid = 0;
  (*(atl13_trans**)current) = gone->next;
  return (*(atl13_trans**)current) ? current : nullptr;
}

namespace {

AT_L13* st(FSOBJECT* f) { return (AT_L13*)f->storage; }
// Returns a reference into the iterator's memory, so the slots can both read and move the position
// through it.
atl13_trans*& node(void* it) { return *(atl13_trans**)it; }

uint32_t handle_of(AT_L13* a, atl13_trans* t) { return fso_handle_of(a, t); }
atl13_trans* node_of(AT_L13* a, uint32_t h) { return fso_node_of(a, h); }

uint32_t state_type(FSOBJECT* f, uint32_t s) { return st(f)->states[s]->type; }
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t t) { st(f)->states[s]->type = t; }
// The count is held in the wrapper and in the storage, and both must change together. The table is
// not resized, so n must fit the capacity.
void set_nb_states(FSOBJECT* f, uint32_t n) { f->nb_states = st(f)->nb_states = n; }

// The 8 bytes hold the one node pointer and agree with the size that sizeTransX answers.
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  node(it) = st(f)->states[s]->first;
  return node(it) ? it : nullptr;
}
// The iterator must stand on a node. At the end of the list it is left holding null, so it must
// not be advanced, read or changed again before being placed anew.
void* next_trans_x(FSOBJECT*, void* it) {
  node(it) = node(it)->next;
  return node(it) ? it : nullptr;
}
// Only the low byte of the label counts, so 353 looks for 97. When nothing matches, the iterator
// is left holding null.
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t) {
  atl13_trans* t = st(f)->states[s]->first;
  while (t != nullptr && ATL13_LABEL(t) != (label & 0xFF)) t = t->next;
  node(it) = t;
  return t ? it : nullptr;
}
void* next_label_trans_x(FSOBJECT*, void* it, uint32_t label, uint32_t) {
  atl13_trans* t = node(it)->next;
  while (t != nullptr && ATL13_LABEL(t) != (label & 0xFF)) t = t->next;
  // Unlike first_label_trans_x, a failed search leaves the iterator on its old node, where it can
  // still be read.
  if (t == nullptr) return nullptr;
  node(it) = t;
  return it;
}
void labels_x(FSOBJECT*, uint32_t* out, void* it) { out[0] = ATL13_LABEL(node(it)); }
uint32_t label_x(FSOBJECT*, void* it, uint32_t) { return ATL13_LABEL(node(it)); }
uint32_t target_x(FSOBJECT*, void* it) { return ATL13_TARGET(node(it)); }
// Keeps the label byte and the node's address, so neither the order of the list nor the handle
// table is disturbed.
void chg_target_x(FSOBJECT*, void* it, uint32_t target) {
  node(it)->packed = (node(it)->packed & 0xFF000000u) | (target & 0xFFFFFFu);
}
uint32_t first_trans(FSOBJECT* f, uint32_t s) { return handle_of(st(f), st(f)->states[s]->first); }
uint32_t next_trans(FSOBJECT* f, uint32_t h) {
  atl13_trans* t = node_of(st(f), h);
  // Handle h is stored at handles[h - 1], so handles[h] belongs to handle h + 1. If that entry is
  // the next node, h + 1 is the answer without a lookup: for handle 4, handles[4] is compared. The
  // test against handle_count keeps the index inside the table. The last node of a list gives 0.
  return t == nullptr || t->next == nullptr ? 0 : (h < st(f)->handle_count && st(f)->handles[h] == t->next ? h + 1 : handle_of(st(f), t->next));
}
uint32_t first_label_trans(FSOBJECT* f, uint32_t s, uint32_t label) {
  atl13_trans* t = st(f)->states[s]->first;
  while (t != nullptr && ATL13_LABEL(t) != (label & 0xFF)) t = t->next;
  return handle_of(st(f), t);
}
uint32_t next_label_trans(FSOBJECT* f, uint32_t label, uint32_t, uint32_t h) {
  atl13_trans* t = node_of(st(f), h);
  if (t == nullptr) return 0;
  for (t = t->next; t != nullptr && ATL13_LABEL(t) != (label & 0xFF); t = t->next) {
  }
  return handle_of(st(f), t);
}
// A handle that names no node gives FSO_NONE, as it does in target_old.
uint32_t label_old(FSOBJECT* f, uint32_t h, uint32_t) {
  atl13_trans* t = node_of(st(f), h);
  return t ? ATL13_LABEL(t) : FSO_NONE;
}
void labels_old(FSOBJECT* f, uint32_t* out, uint32_t h) { out[0] = label_old(f, h, 0); }
uint32_t target_old(FSOBJECT* f, uint32_t h) {
  atl13_trans* t = node_of(st(f), h);
  return t ? ATL13_TARGET(t) : FSO_NONE;
}
void chg_label_old(FSOBJECT* f, uint32_t h, uint32_t label, uint32_t) {
  atl13_trans* t = node_of(st(f), h);
  if (t) t->packed = ((label & 0xFF) << 24) | (t->packed & 0xFFFFFFu);
}
void chg_target_old(FSOBJECT* f, uint32_t h, uint32_t target) {
  atl13_trans* t = node_of(st(f), h);
  if (t) t->packed = (t->packed & 0xFF000000u) | (target & 0xFFFFFFu);
}
void label_to_str(char*, FSOBJECT*, uint32_t, uint32_t) { p_report(0, "Erroneous code, please see source file\n"); }
uint32_t tape_epsilon(FSOBJECT* f) { return st(f)->props->tape_value2[0]; }
uint32_t tape_label(FSOBJECT* f) { return st(f)->props->tape_value3[0]; }
uint32_t add_state(FSOBJECT* f) {
  f->nb_states++;
  return add_state_atl13(st(f));
}
// Answers the capacity actually in force, which can be larger than n because the table never
// shrinks.
uint32_t adjust_to_size(FSOBJECT* f, uint32_t n) {
  adjust_to_size_atl13(st(f), n);
  return st(f)->capacity;
}
uint32_t add_trans(FSOBJECT* f, uint32_t s, const uint32_t* labels, uint32_t target) {
  AT_L13* a = st(f);
  add_trans_atl13(a, s, labels[0] & 0xFF, target);
  // A value of 1 was set for the automaton without this transition, so it drops to 3; 0 and 3 stay
  // as they are.
  for (int k : {7, 6})
    if (FSO_FLAG(a->props, k) == 1) FSO_FLAG(a->props, k) = 3;
  f->nb_transitions = a->nb_transitions;
  return 1;
}
// The result has no states yet, only room for as many as f has.
FSOBJECT* new_empty(FSOBJECT* f) { return atl13_to_fso(init_atl13(st(f)->nb_states)); }

alph_o* get_alph(FSOBJECT* f, uint32_t) {
  uint32_t eps = f->storage ? st(f)->props->tape_value2[0] : FSO_NONE;
  // The low byte of the epsilon value is used, and '0' takes its place when the value is FSO_NONE
  // or that byte is 0: 0x141 gives 'A', 256 gives '0'.
  return fso_byte_alphabet(f, (eps == FSO_NONE || (eps & 0xFF) == 0) ? '0' : (uint8_t)(eps & 0xFF));
}
void set_alph(FSOBJECT* f, uint32_t, alph_o* alph) { fso_swap_alph(&f->alph0, alph, f->keep); }
void write_slot(FSOBJECT* f, vstream* vs) {
  // This word precedes the head that write_atl13 writes itself. read_slot does not consume it, so
  // it must have been read before that slot is called.
  write_u32_fs(vs, T_AT_L13);
  write_atl13(vs, st(f));
}
// Overwrites the storage pointer, so f must come in without an automaton of its own. The wrapper's
// counts are copied from what was read.
void read_slot(FSOBJECT* f, vstream* vs) {
  AT_L13* a = read_atl13(vs);
  f->storage = a;
  fso_take_ref(&a->ref_count, a->keep);
  f->nb_states = a->nb_states;
  f->nb_transitions = a->nb_transitions;
  f->type_id = T_AT_L13;
}
void reset_slot(FSOBJECT* f) {
  f->nb_states = 0;
  f->nb_transitions = 0;
  reset_atl13(st(f));
}
// Frees the automaton whatever its reference count says, unlike release_slot, so no other wrapper
// may still use it.
void destroy_slot(FSOBJECT* f) {
  free_atl13(st(f));
  fso_free_record(f);
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  AT_L13* a = st(f);
  if (a != nullptr && a->keep == 0) {
    // A count of 0 or 1 means no other holder is left. With 3 holders the count drops to 2 and the
    // automaton stays. One with keep set is neither freed nor counted down.
    if (a->ref_count < 2) free_atl13(a);
    else a->ref_count--;
  }
  fso_free_record(f);
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }

}  // namespace

// The record has its slots but no storage; atl13_to_fso or the read slot supplies it. Most slots
// use the storage without a test and must not be called before that.
extern "C" FSOBJECT* init_atl13_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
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
  f->delFirstTrans = atl13_del_first_trans;
  f->delNextTransX = atl13_del_next_trans_x;
  f->firstLabelTrans = first_label_trans;
  f->nextLabelTrans = next_label_trans;
  f->label = label_old;
  f->labels = labels_old;
  f->target = target_old;
  f->labelToStr = label_to_str;
  f->tapeEpsilon = tape_epsilon;
  f->tapeLabel = tape_label;
  f->addState = add_state;
  f->adjustToSize = adjust_to_size;
  f->addTrans = add_trans;
  f->newEmpty = new_empty;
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
  f->freeRecord = fso_free_record;
  f->props = props_slot;
  f->tapeFlag = fso_answer_0_tape;
  f->spare1 = fso_answer_1;
  f->type_id = T_AT_L13;
  return f;
}

// The wrapper takes copies of the two counts, so changes made directly to a afterwards do not show
// in it. Null gives null.
extern "C" FSOBJECT* atl13_to_fso(AT_L13* a) {
  if (a == nullptr) return nullptr;
  return fso_wrap(init_atl13_fso(), a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions);
}

extern "C" int atl13_fso_add_rows(FSOBJECT* f, uint32_t state, const uint32_t* labels, uint32_t dim,
                                  const uint32_t* targets, uint32_t n) {
  // The slot is compared as well as the type, so an object whose addTrans was replaced is turned
  // away. On 0 the caller has to add the rows itself.
  if (f == nullptr || f->type_id != T_AT_L13 || f->addTrans != add_trans || f->storage == nullptr) return 0;
  AT_L13* a = st(f);
  if (dim == 1) {
    add_trans_batch_atl13(a, state, labels, targets, n);
  } else {
    std::vector<uint32_t> first(n);
    // Takes the first word of each row: with dim 3, row 2 starts at labels[6]. The product is
    // formed in size_t so that it does not wrap at 32 bits on a 64-bit platform.
    for (uint32_t i = 0; i < n; i++) first[i] = labels[(size_t)i * dim];
    add_trans_batch_atl13(a, state, first.data(), targets, n);
  }
  // With no rows the flags stay as they are, just as after no call of add_trans.
  if (n > 0)
    for (int k : {7, 6})
      if (FSO_FLAG(a->props, k) == 1) FSO_FLAG(a->props, k) = 3;
  f->nb_transitions = a->nb_transitions;
  return 1;
}

bool atl13_fso_append_rows(FSOBJECT* f, uint32_t s, fso_flat_rows* out) {
  // On false nothing has been added to out, so the caller can gather the rows another way. On
  // success the rows go behind those already there, and labels and targets stay equally long.
  if (f->firstTransX != first_trans_x || f->storage == nullptr || out->dim != 1) return false;
  for (const atl13_trans* t = st(f)->states[s]->first; t != nullptr; t = t->next) {
    out->labels.push_back(ATL13_LABEL(t));
    out->targets.push_back(ATL13_TARGET(t));
  }
  return true;
}
