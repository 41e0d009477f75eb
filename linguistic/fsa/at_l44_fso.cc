// The FSOBJECT slots of AT_L44. An iterator is one node pointer; an old
// handle is an index (from 1) into a per-object table of the transition
// records, rebuilt whenever the automaton changed since the last handle.
#include <string.h>

#include <initializer_list>

#include "at_l44.h"
#include "fso_handles.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Lets generic code work on an AT_L44 through the function table of an FSOBJECT. The automaton
// sits in storage and owns the transitions, alphabet and properties, while the wrapper keeps its
// own counts of states and transitions, so slots that change the structure update both sides.
// Iterator slots move a node pointer along a state's linked list; the older slots turn a handle
// into a node first. Deleting a transition clears handles_valid, as the handle table no longer
// matches the lists.
AT_L44* st(FSOBJECT* f) { return (AT_L44*)f->storage; }
// Returns a reference to the pointer kept in the iterator's memory, so assigning to node(it) moves
// the iterator.
atl44_trans*& node(void* it) { return *(atl44_trans**)it; }

uint32_t handle_of(AT_L44* a, atl44_trans* t) { return fso_handle_of(a, t); }
atl44_trans* node_of(AT_L44* a, uint32_t h) { return fso_node_of(a, h); }

uint32_t state_type(FSOBJECT* f, uint32_t s) { return st(f)->states[s]->type; }
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t t) { st(f)->states[s]->type = t; }
// The report is only a notice: the handle is still computed and returned.
uint32_t first_trans(FSOBJECT* f, uint32_t s) {
  p_report(1,
           "This function should not be used anymore; it is not 64 bit compatible. Use firstTransX_at_l44() "
           "instead.\n");
  return handle_of(st(f), st(f)->states[s]->first);
}
uint32_t next_trans(FSOBJECT* f, uint32_t h) {
  atl44_trans* t = node_of(st(f), h);
  return t == nullptr ? 0 : handle_of(st(f), t->next);
}
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
// Returns the caller's own iterator, not a new one, or null for a state without transitions. The
// iterator memory has to come from get_trans_x or be as large.
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  node(it) = st(f)->states[s]->first;
  return node(it) ? it : nullptr;
}
// At the end of the list the iterator holds null, so a caller must stop at the null result; one
// more call would follow a null pointer.
void* next_trans_x(FSOBJECT*, void* it) {
  node(it) = node(it)->next;
  return node(it) ? it : nullptr;
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t) {
  atl44_trans* t = st(f)->states[s]->first;
  while (t != nullptr && t->label != label) t = t->next;
  node(it) = t;
  return t ? it : nullptr;
}
// Moves the iterator only on a match. After a null result it still stands on the last transition
// found, unlike in next_trans_x.
void* next_label_trans_x(FSOBJECT*, void* it, uint32_t label, uint32_t) {
  atl44_trans* t = node(it)->next;
  while (t != nullptr && t->label != label) t = t->next;
  if (t == nullptr) return nullptr;
  node(it) = t;
  return it;
}
void labels_x(FSOBJECT*, uint32_t* out, void* it) { out[0] = node(it)->label; }
uint32_t label_x(FSOBJECT*, void* it, uint32_t) { return node(it)->label; }
uint32_t target_x(FSOBJECT*, void* it) { return node(it)->target; }
void chg_target_x(FSOBJECT*, void* it, uint32_t target) { node(it)->target = target; }
// Handles the one transition that has no predecessor; del_next_trans_x takes the others.
void del_first_trans(FSOBJECT* f, uint32_t s) {
  AT_L44* a = st(f);
  if (a->states[s]->first == nullptr) return;  // nothing to unlink
  a->states[s]->first = a->states[s]->first->next;
  a->nb_transitions--;
  f->nb_transitions--;
  a->handles_valid = 0;
}
// previous must stand directly before current. With labels 3, 4, 5, previous on 3 and current on
// 4, the call links 3 to 5 and leaves current on 5, so a deleting loop goes on without another
// step. previous stays where it is.
void* del_next_trans_x(FSOBJECT* f, uint32_t, void* previous, void* current) {
  AT_L44* a = st(f);
  atl44_trans* gone = node(current);
  node(previous)->next = gone->next;
  a->nb_transitions--;
  f->nb_transitions--;
  a->handles_valid = 0;
  node(current) = gone->next;
  return node(current) ? current : nullptr;
}
// Relabels in place without moving the node, so a caller who relies on ascending labels has to
// choose one that fits between the neighbours.
void chg_label_x(FSOBJECT*, void* it, uint32_t, uint32_t label) { node(it)->label = label; }
// A handle without a node answers FSO_NONE here and in target_old, while the old setters ignore
// it.
uint32_t label_old(FSOBJECT* f, uint32_t h, uint32_t) {
  atl44_trans* t = node_of(st(f), h);
  return t ? t->label : FSO_NONE;
}
void labels_old(FSOBJECT* f, uint32_t* out, uint32_t h) { out[0] = label_old(f, h, 0); }
uint32_t target_old(FSOBJECT* f, uint32_t h) {
  atl44_trans* t = node_of(st(f), h);
  return t ? t->target : FSO_NONE;
}
void chg_target_old(FSOBJECT* f, uint32_t h, uint32_t target) {
  atl44_trans* t = node_of(st(f), h);
  if (t) t->target = target;
}
void chg_label_old(FSOBJECT* f, uint32_t h, uint32_t label, uint32_t) {
  p_report(1,
           "Use chgLabelX_at_l44() instead (and check the order of the parameters, i.e. <let> vs. <pos>)\n");
  atl44_trans* t = node_of(st(f), h);
  if (t) t->label = label;
}
void label_to_str(char* buffer, FSOBJECT* f, uint32_t h, uint32_t) {
  // Emptied first, so a missing node, alphabet or getStrBuf leaves an empty string.
  buffer[0] = 0;
  atl44_trans* t = node_of(st(f), h);
  alph_o* a = st(f)->alphabet;
  if (t != nullptr && a != nullptr && a->ops.getStrBuf != nullptr) a->ops.getStrBuf(a, buffer, 1000, t->label);
}
// Returns the new number of states, not the new state's number as add_state_at_l44 does: with 3
// states the new one is number 3 and the result is 4.
uint32_t add_state(FSOBJECT* f) {
  f->nb_states++;
  add_state_at_l44(st(f));
  return st(f)->nb_states;
}
uint32_t add_trans(FSOBJECT* f, uint32_t s, const uint32_t* labels, uint32_t target) {
  AT_L44* a = st(f);
  add_trans_at_l44(a, s, labels[0], target);
  // Only a value of 1 changes, to 3; other values of these two flags survive the new transition.
  for (int k : {7, 6})
    if (FSO_FLAG(a->props, k) == 1) FSO_FLAG(a->props, k) = 3;
  f->nb_transitions = a->nb_transitions;
  return 1;
}
// The new automaton starts without states, has room for as many as f has, and shares f's alphabet.
// A hold is counted only for an alphabet whose owner is 0.
FSOBJECT* new_empty(FSOBJECT* f) {
  AT_L44* a = init_at_l44(f->nb_states, nullptr);
  a->alphabet = st(f)->alphabet;
  if (a->alphabet != nullptr && a->alphabet->owner == 0) a->alphabet->ref_count++;
  return at_l44_to_fso(a);
}
alph_o* get_alph(FSOBJECT* f, uint32_t) { return st(f)->alphabet; }
void set_alph(FSOBJECT* f, uint32_t, alph_o* alph) {
  AT_L44* a = st(f);
  // Without this return, setting the same alphabet again would release it first and might store a
  // pointer to freed memory.
  if (a->alphabet == alph) return;
  if (a->alphabet != nullptr) a->alphabet->ops.release(a->alphabet, f->keep);
  a->alphabet = alph;
  if (alph != nullptr && alph->owner == f->keep) alph->ref_count++;
}
// Writes the type number ahead of the automaton. read_slot does not consume that number, so
// whoever calls it must have read it already, normally to choose the table.
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_AT_L44);
  write_at_l44(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  AT_L44* a = read_at_l44(vs);
  fso_wrap(f, a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions);
  f->type_id = T_AT_L44;
}
void reset_slot(FSOBJECT* f) {
  f->nb_states = 0;
  f->nb_transitions = 0;
  reset_at_l44(st(f));
}
void destroy_slot(FSOBJECT* f) {
  destroy_at_l44(st(f));
  p_free(f);
}
// The last reference frees automaton and wrapper together. Otherwise the count drops only if the
// given owner matches keep; with another owner the call does nothing.
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (f->ref_count < 2) {
    free_at_l44(st(f));
    p_free(f);
  } else if (f->keep == owner) {
    f->ref_count--;
  }
}
// Frees the wrapper alone and leaves the automaton to its other holders.
void free_record(FSOBJECT* f) { p_free(f); }
// The properties belong to the automaton, so a change made through one wrapper is seen by others
// on the same storage.
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }

}  // namespace

extern "C" FSOBJECT* init_at_l44_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
  f->stateType = state_type;
  f->setStateType = set_state_type;
  f->firstTrans = first_trans;
  f->nextTrans = next_trans;
  // Has to agree with the 8 bytes that get_trans_x allocates, the size of the one pointer an
  // iterator holds.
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
  f->label = label_old;
  f->labels = labels_old;
  f->target = target_old;
  f->labelToStr = label_to_str;
  f->addState = add_state;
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
  f->freeRecord = free_record;
  f->props = props_slot;
  f->tapeFlag = fso_answer_0_tape;
  f->type_id = T_AT_L44;
  return f;
}

// The counts are taken at this moment. States added directly to the automaton later do not show in
// the wrapper, so wrap after building.
extern "C" FSOBJECT* at_l44_to_fso(AT_L44* a) {
  if (a == nullptr) return nullptr;
  return fso_wrap(init_at_l44_fso(), a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions);
}
