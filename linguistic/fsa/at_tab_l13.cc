// AT_TAB_L13: the table copy of a byte automaton, its stored form with the
// reader's checks, lookups, and the FSOBJECT slots (the changing slots and
// the old protocol report instead of acting).
#include "at_tab_l13.h"

#include <initializer_list>

#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Flattens a linked-list automaton into one array of packed transitions and serves it to word
// lookups, to a stored form and to the generic object slots. Conversion and reading build the same
// kind of record; reading also runs table_fits, because the later walks follow starts, counts and
// targets without checking them again. The slots wrap that record as an FSOBJECT and walk it
// through a small iterator that the caller gets from getTransX. The record's own ref_count and
// keep decide when it is released.
const uint32_t kVersion = 2;

// 0x61000001 is label 0x61 ('a') to state 1. A target is at most 16777215, so FSO_NONE (100000000)
// can never be mistaken for one.
uint32_t label_of(uint32_t packed) { return packed >> 24; }
uint32_t target_of(uint32_t packed) { return packed & 0xFFFFFFu; }

AT_TAB_L13* empty_record(uint32_t nb_states, uint32_t length) {
  AT_TAB_L13* t = (AT_TAB_L13*)p_calloc(sizeof(AT_TAB_L13));
  t->props = init_props_fso(1);
  t->nb_states = nb_states;
  // At least one element is allocated, so an automaton without states never asks for zero bytes.
  uint32_t n = nb_states ? nb_states : 1;
  t->types = (uint32_t*)p_calloc(4 * n);
  t->trans_counts = (uint32_t*)p_calloc(4 * n);
  t->first_index = (uint32_t*)p_calloc(4 * n);
  t->table_length = length;
  t->packed_table = (uint32_t*)p_calloc(4 * (length ? length : 1));
  return t;
}

}  // namespace

extern "C" AT_TAB_L13* atl13_to_at_tab_l13(AT_L13* a) {
  // A first pass only counts, because the table is allocated once at its final size.
  uint32_t length = 0;
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (atl13_trans* x = a->states[s]->first; x != nullptr; x = x->next) length++;
  AT_TAB_L13* t = empty_record(a->nb_states, length);
  copy_props_fso(t->props, a->props);
  uint32_t k = 0;
  for (uint32_t s = 0; s < a->nb_states; s++) {
    t->types[s] = a->states[s]->type;
    // A state without transitions also gets the current k, so its start may equal table_length.
    // With a single transition 0 to 1, state 0 has start 0 and count 1, state 1 has start 1 and
    // count 0. States keep their numbers, so packed targets are copied unchanged.
    t->first_index[s] = k;
    for (atl13_trans* x = a->states[s]->first; x != nullptr; x = x->next) t->packed_table[k++] = x->packed;
    t->trans_counts[s] = k - t->first_index[s];
  }
  t->nb_transitions = k;
  return t;
}

extern "C" void write_at_tab_l13(vstream* vs, AT_TAB_L13* t) {
  write_u32_fs(vs, T_AT_TAB_L13);
  write_u32_fs(vs, kVersion);
  write_props_fso(vs, t->props);
  write_u32_fs(vs, t->nb_states);
  write_u32_fs(vs, t->nb_transitions);
  // Counts, starts, types: not the order of the record's fields, but the one read_at_tab_l13
  // relies on.
  write_u32s_fs(vs, t->trans_counts, t->nb_states);
  write_u32s_fs(vs, t->first_index, t->nb_states);
  write_u32s_fs(vs, t->types, t->nb_states);
  write_u32_fs(vs, t->table_length);
  write_u32s_fs(vs, t->packed_table, t->table_length);
}

// Every state's slice inside the table and every target a state.
static int table_fits(const AT_TAB_L13* t) {
  // The sum is taken in 64 bits: a start of 4294967295 with a count of 2 would wrap to 1 in 32
  // bits and pass.
  for (uint32_t s = 0; s < t->nb_states; s++)
    if ((uint64_t)t->first_index[s] + t->trans_counts[s] > t->table_length) return 0;
  // Covers entries outside any state's slice too. With no states, a single entry is enough to
  // fail.
  for (uint32_t i = 0; i < t->table_length; i++)
    if (target_of(t->packed_table[i]) >= t->nb_states) return 0;
  return 1;
}

extern "C" AT_TAB_L13* read_at_tab_l13(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  // A wrong type throws, whereas a wrong version or damaged tables return null. Both header checks
  // come before the allocation, so they have no record to release.
  if (type != T_AT_TAB_L13) {
    p_reportf(0, "Incorrect object type (%u)\n", type);
    p_throw();
  }
  uint32_t version = read_u32_fs(vs);
  if (version != kVersion) {
    p_reportf(0, "Unknown version (%u)\n", version);
    return nullptr;
  }
  AT_TAB_L13* t = (AT_TAB_L13*)p_calloc(sizeof(AT_TAB_L13));
  // Releases what has been read so far: the record starts zeroed, so its keep matches owner 0 and
  // its ref_count does not hold it back.
  auto fail = [&](const char* text) -> AT_TAB_L13* {
    if (text != nullptr) p_report(0, text);
    free_at_tab_l13(t, 0);
    return nullptr;
  };
  const char* cut = "Corrupted automaton: the file ends inside its tables.";
  if ((t->props = read_props_fso(vs)) == nullptr) return fail(nullptr);
  // An entry has room for one label only, so any other number of tapes is refused.
  if (t->props->tapes != 1) return fail("Incorrect object type (147)\n");
  t->nb_states = read_u32_fs(vs);
  t->nb_transitions = read_u32_fs(vs);
  if ((t->trans_counts = read_u32s_fs(vs, t->nb_states, 1)) == nullptr) return fail(cut);
  if ((t->first_index = read_u32s_fs(vs, t->nb_states, 1)) == nullptr) return fail(cut);
  if ((t->types = read_u32s_fs(vs, t->nb_states, 1)) == nullptr) return fail(cut);
  t->table_length = read_u32_fs(vs);
  if ((t->packed_table = read_u32s_fs(vs, t->table_length, 1)) == nullptr) return fail(cut);
  if (!table_fits(t)) return fail("Corrupted automaton: a transition lies outside the table.");
  return t;
}

extern "C" void free_at_tab_l13(AT_TAB_L13* t, uint32_t owner) {
  // Only the owner named in keep may release the record, except that borrowed arrays let any owner
  // do so.
  if (t == nullptr || (t->keep != owner && t->keep != AT_TAB_L13_BORROWED)) return;
  // With a ref_count of 3, two calls count down to 1 and the third frees; 0 or 1 frees at once.
  if (t->ref_count > 1) {
    t->ref_count--;
    return;
  }
  rm_props_fso(t->props);
  // Borrowed arrays stay alive; the props and the record itself still go.
  if (t->keep != AT_TAB_L13_BORROWED)
    for (void* p : {(void*)t->types, (void*)t->trans_counts, (void*)t->first_index, (void*)t->packed_table})
      p_free(p);
  p_free(t);
}

// The target of the first transition of s labelled c; 100000000 when none.
static uint32_t step(const AT_TAB_L13* t, uint32_t s, uint8_t c) {
  const uint32_t* e = t->packed_table + t->first_index[s];
  // A linear scan that needs no order among the labels; if two transitions share a label, the
  // earlier one wins.
  for (uint32_t i = 0; i < t->trans_counts[s]; i++)
    if (label_of(e[i]) == c) return target_of(e[i]);
  return FSO_NONE;
}

extern "C" uint32_t isin_at_tab_l13(const char* word, AT_TAB_L13* t) {
  // The walk starts in state 0, which must exist before its type or slice is read.
  if (t->nb_states == 0) return FSO_NONE;
  uint32_t s = 0;
  for (const unsigned char* p = (const unsigned char*)word; *p != 0; p++)
    if ((s = step(t, s, *p)) == FSO_NONE) return FSO_NONE;
  // The empty word comes straight here and gets the type of state 0.
  return t->types[s] == 0 ? FSO_NONE : t->types[s];
}

// ---- FSOBJECT slots ------------------------------------------------------

namespace {

AT_TAB_L13* st(FSOBJECT* f) { return (AT_TAB_L13*)f->storage; }
// Both fields are absolute positions in packed_table, end being one past the state's last
// transition. get_trans_x allocates exactly these 8 bytes, so a new field needs a larger size
// there and in the sizeTransX slot.
struct tab_iter {
  uint32_t end;
  uint32_t current;
};
tab_iter* iter(void* it) { return (tab_iter*)it; }
uint32_t entry(FSOBJECT* f, void* it) { return st(f)->packed_table[iter(it)->current]; }

uint32_t not_implemented() {
  p_report(0, "Not implemented\n");
  return 0;
}
uint32_t use_x() {
  p_report(0, "Use firstTransX() instead\n");
  return 0;
}

uint32_t state_type(FSOBJECT* f, uint32_t s) { return s < st(f)->nb_states ? st(f)->types[s] : 0; }
void set_state_type(FSOBJECT*, uint32_t, uint32_t) { not_implemented(); }
void set_nb_states(FSOBJECT*, uint32_t) { not_implemented(); }
void reset_slot(FSOBJECT*) { not_implemented(); }
void set_alph(FSOBJECT*, uint32_t, alph_o*) { not_implemented(); }
void chg_label(FSOBJECT*, uint32_t, uint32_t, uint32_t) { not_implemented(); }
void chg_target(FSOBJECT*, uint32_t, uint32_t) { not_implemented(); }
void chg_target_x(FSOBJECT*, void*, uint32_t) { not_implemented(); }
void del_first_trans(FSOBJECT*, uint32_t) { not_implemented(); }
void* del_next_trans_x(FSOBJECT*, uint32_t, void*, void*) {
  not_implemented();
  return nullptr;
}
uint32_t first_trans(FSOBJECT*, uint32_t) { return use_x(); }
uint32_t next_trans(FSOBJECT*, uint32_t) { return use_x(); }
uint32_t first_label_trans(FSOBJECT*, uint32_t, uint32_t) { return use_x(); }
uint32_t next_label_trans(FSOBJECT*, uint32_t, uint32_t, uint32_t) { return use_x(); }
uint32_t label_old(FSOBJECT*, uint32_t, uint32_t) { return use_x(); }
uint32_t target_old(FSOBJECT*, uint32_t) { return use_x(); }
uint32_t add_state(FSOBJECT*) { return use_x(); }
uint32_t adjust_to_size(FSOBJECT*, uint32_t) { return use_x(); }
uint32_t add_trans(FSOBJECT*, uint32_t, const uint32_t*, uint32_t) { return use_x(); }
void labels_old(FSOBJECT*, uint32_t*, uint32_t) { use_x(); }
void label_to_str(char*, FSOBJECT*, uint32_t, uint32_t) { use_x(); }

void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
// Null means an unknown state or one without transitions, and leaves the iterator as it was.
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  AT_TAB_L13* t = st(f);
  if (s >= t->nb_states || t->trans_counts[s] == 0) return nullptr;
  iter(it)->end = t->first_index[s] + t->trans_counts[s];
  iter(it)->current = t->first_index[s];
  return it;
}
void* next_trans_x(FSOBJECT*, void* it) {
  // With end 5 and current 4 the walk is over, and current stays on the last transition.
  if (iter(it)->current + 1 >= iter(it)->end) return nullptr;
  iter(it)->current++;
  return it;
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t) {
  // The search runs on a local copy, so a label that is not found leaves the caller's position
  // untouched.
  tab_iter at;
  if (first_trans_x(f, &at, s) == nullptr) return nullptr;
  for (; at.current < at.end; at.current++)
    if (label_of(st(f)->packed_table[at.current]) == (label & 0xFF)) {
      *iter(it) = at;
      return it;
    }
  return nullptr;
}
void* next_label_trans_x(FSOBJECT* f, void* it, uint32_t label, uint32_t) {
  // Starts after the current entry, so repeated labels are found one by one. Only the low byte of
  // label counts: 0x161 matches 'a'.
  for (uint32_t i = iter(it)->current + 1; i < iter(it)->end; i++)
    if (label_of(st(f)->packed_table[i]) == (label & 0xFF)) {
      iter(it)->current = i;
      return it;
    }
  return nullptr;
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { out[0] = label_of(entry(f, it)); }
uint32_t label_x(FSOBJECT* f, void* it, uint32_t) { return label_of(entry(f, it)); }
uint32_t target_x(FSOBJECT* f, void* it) { return target_of(entry(f, it)); }
uint32_t tape_epsilon(FSOBJECT* f) { return st(f)->props->tape_value2[0]; }
uint32_t tape_label(FSOBJECT* f) { return st(f)->props->tape_value3[0]; }
alph_o* get_alph(FSOBJECT* f, uint32_t) {
  // An object fresh from init_at_tab_l13_fso has no storage yet, so the epsilon is read only when
  // there is one. No epsilon, or one whose low byte is 0, falls back to '0'.
  uint32_t eps = f->storage ? st(f)->props->tape_value2[0] : FSO_NONE;
  return fso_byte_alphabet(f, (eps == FSO_NONE || (eps & 0xFF) == 0) ? '0' : (uint8_t)(eps & 0xFF));
}
void write_slot(FSOBJECT* f, vstream* vs) {
  // The type goes out twice, since write_at_tab_l13 writes it again. The first must be consumed
  // before read_slot runs, or the second would be taken for the version.
  write_u32_fs(vs, T_AT_TAB_L13);
  write_at_tab_l13(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  AT_TAB_L13* t = read_at_tab_l13(vs);
  if (t == nullptr) return;
  fso_wrap(f, t, &t->ref_count, t->keep, t->nb_states, t->nb_transitions)->type_id = T_AT_TAB_L13;
}
void destroy_slot(FSOBJECT* f) {
  // The storage goes first, because st(f) needs the object record. A table with further references
  // only loses one here, while the object is freed regardless.
  free_at_tab_l13(st(f), 0);
  fso_free_record(f);
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  // When the rule says no, neither the table nor the object record is freed.
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  free_at_tab_l13(st(f), owner);
  fso_free_record(f);
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }

}  // namespace

extern "C" FSOBJECT* init_at_tab_l13_fso(void) {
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
  f->delFirstTrans = del_first_trans;
  f->delNextTransX = del_next_trans_x;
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
  f->obsolete1 = fso_obsolete;
  f->obsolete2 = fso_obsolete;
  f->chgLabel = chg_label;
  f->chgTarget = chg_target;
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
  f->type_id = T_AT_TAB_L13;
  return f;
}

extern "C" FSOBJECT* at_tab_l13_to_fso(AT_TAB_L13* t) {
  if (t == nullptr) return nullptr;
  // The object gets the address of the table's own ref_count, not a copy of its value.
  return fso_wrap(init_at_tab_l13_fso(), t, &t->ref_count, t->keep, t->nb_states, t->nb_transitions);
}
