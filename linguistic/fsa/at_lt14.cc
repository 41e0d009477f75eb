// AT_LT14: the row automaton copied from any automaton, its stored form
// with the reader's checks, the flat copy and the FSOBJECT slots.
#include <string.h>

#include <initializer_list>
#include <vector>

#include "at_lt14.h"
#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"

// Copies an automaton into rows: the transitions of state s occupy positions offsets[s] up to, but
// not including, offsets[s + 1] in the parallel label and target arrays. The copy is filled by
// walking the source through its iterator slots, and the reader rebuilds the same record from a
// stream, checking the tables before the slots index them. The slot functions reach the record
// through the object's storage pointer and walk a row with a small caller-held iterator. Labels,
// targets and state types can be changed in place, but rows cannot grow, since a new transition
// would shift the later offsets.
extern "C" AT_LT14* fso_to_at_lt14(FSOBJECT* fso) {
  // A source that gives FSO_NONE as its state count is copied as an empty automaton.
  uint32_t n = fso->nb_states == FSO_NONE ? 0 : fso->nb_states;
  std::vector<uint8_t> labels;
  std::vector<uint32_t> targets;
  AT_LT14* a = (AT_LT14*)p_calloc(sizeof(AT_LT14));
  a->props = init_props_fso(1);
  a->nb_states = n;
  a->word_types = (uint32_t*)p_calloc(4 * (n ? n : 1));
  // The extra entry closes the last row, so a row's end can be read as offsets[s + 1] for the last
  // state too.
  a->offsets = (uint32_t*)p_calloc(4 * (n + 1));
  void* it = fso->getTransX(fso);
  for (uint32_t s = 0; s < n; s++) {
    a->word_types[s] = fso->stateType(fso, s);
    // The offset is taken before the row is appended, so a state without transitions shares its
    // offset with the next one. Three states with transitions only from state 1, three of them,
    // give 0, 0, 3, 3.
    a->offsets[s] = (uint32_t)labels.size();
    for (void* x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x)) {
      // Labels keep their low 8 bits: 353 is stored as 97.
      labels.push_back((uint8_t)fso->labelX(fso, x, 0));
      targets.push_back(fso->targetX(fso, x));
    }
  }
  fso->freeTransX(fso, it);
  a->offsets[n] = (uint32_t)labels.size();
  a->nb_transitions = (uint32_t)labels.size();
  // The added element keeps the request above zero when there are no transitions.
  a->labels = (uint8_t*)p_calloc((uint32_t)labels.size() + 1);
  a->targets = (uint32_t*)p_calloc(4 * ((uint32_t)targets.size() + 1));
  if (!labels.empty()) memcpy(a->labels, labels.data(), labels.size());
  if (!targets.empty()) memcpy(a->targets, targets.data(), 4 * targets.size());
  a->state_capacity = n;
  a->trans_capacity = a->nb_transitions;
  return a;
}

extern "C" void write_at_lt14(vstream* vs, AT_LT14* a) {
  write_head_fs(vs, FS_FAMILY, T_AT_LT14);
  write_props_fso(vs, a->props);
  write_u32_fs(vs, a->nb_states);
  write_u32_fs(vs, a->nb_transitions);
  // A 1 or 0 before each optional type table tells the reader whether the table follows.
  write_u32_fs(vs, a->byte_types ? 1 : 0);
  if (a->byte_types) write_bytes_fs(vs, a->byte_types, a->nb_states);
  write_u32_fs(vs, a->word_types ? 1 : 0);
  if (a->word_types) write_u32s_fs(vs, a->word_types, a->nb_states);
  write_u32s_fs(vs, a->offsets, a->nb_states + 1);
  write_bytes_fs(vs, a->labels, a->nb_transitions);
  write_u32s_fs(vs, a->targets, a->nb_transitions);
}

extern "C" void free_at_lt14(AT_LT14* a) {
  if (a == nullptr) return;
  rm_props_fso(a->props);
  for (void* p : {(void*)a->byte_types, (void*)a->word_types, (void*)a->offsets, (void*)a->labels, (void*)a->targets})
    p_free(p);
  p_free(a);
}

// The rows in order inside the arrays and every target a state.
static int rows_fit(const AT_LT14* a) {
  // With the offsets in rising order, checking the last one against the transition count bounds
  // the rows before it as well. With no states, a single transition is enough to fail, because no
  // target is below zero.
  for (uint32_t s = 0; s < a->nb_states; s++)
    if (a->offsets[s] > a->offsets[s + 1]) return 0;
  if (a->offsets[a->nb_states] > a->nb_transitions) return 0;
  for (uint32_t i = 0; i < a->nb_transitions; i++)
    if (a->targets[i] >= a->nb_states) return 0;
  return 1;
}

extern "C" AT_LT14* read_at_lt14(vstream* vs) {
  // The first header word is consumed without a check; the second, the type, decides whether to go
  // on.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_AT_LT14) {
    p_report(0, "Incorrect object type\n");
    return nullptr;
  }
  AT_LT14* a = (AT_LT14*)p_calloc(sizeof(AT_LT14));
  // The record starts zeroed, so a failure at any later step can release it while the tables not
  // yet read are null pointers. A null text means that no further message is added here.
  auto fail = [&](const char* text) -> AT_LT14* {
    if (text != nullptr) p_report(0, text);
    free_at_lt14(a);
    return nullptr;
  };
  const char* cut = "Corrupted automaton: the file ends inside its tables.";
  if ((a->props = read_props_fso(vs)) == nullptr) return fail(nullptr);
  // The arrays hold one label per transition, so an automaton with more tapes has no place in this
  // form.
  if (a->props->tapes != 1) return fail("Incorrect object type\n");
  a->nb_states = read_u32_fs(vs);
  a->nb_transitions = read_u32_fs(vs);
  if (read_u32_fs(vs) == 1 && (a->byte_types = read_bytes_fs(vs, a->nb_states, 1)) == nullptr) return fail(cut);
  if (read_u32_fs(vs) == 1 && (a->word_types = read_u32s_fs(vs, a->nb_states, 1)) == nullptr) return fail(cut);
  // With all bits set in nb_states, nb_states + 1 would wrap to 0 and the offsets table would lack
  // the entries rows_fit reads.
  if (a->nb_states == 0xFFFFFFFFu || (a->offsets = read_u32s_fs(vs, a->nb_states + 1, 1)) == nullptr) return fail(cut);
  if ((a->labels = read_bytes_fs(vs, a->nb_transitions, 1)) == nullptr) return fail(cut);
  if ((a->targets = read_u32s_fs(vs, a->nb_transitions, 1)) == nullptr) return fail(cut);
  // This must come last, as it needs the offsets and the targets together. The slots later index
  // with these values without checking them again.
  if (!rows_fit(a)) return fail("Corrupted automaton: a transition lies outside its arrays.");
  a->state_capacity = a->nb_states;
  a->trans_capacity = a->nb_transitions;
  return a;
}

static uint64_t storage_flat_size(const AT_LT14* a) {
  // The terms follow what to_buff places, and the products are widened to 64 bits so that large
  // counts do not wrap. The two type tables count only when present.
  uint64_t n = round4_fs(sizeof(AT_LT14)) + props_flat_size_fs(a->props) + 4 * ((uint64_t)a->nb_states + 1) +
               round4_fs(a->nb_transitions) + 4 * (uint64_t)a->nb_transitions;
  if (a->byte_types) n += round4_fs(a->nb_states);
  if (a->word_types) n += 4 * (uint64_t)a->nb_states;
  return n;
}

// ---- FSOBJECT slots ------------------------------------------------------

namespace {

AT_LT14* st(FSOBJECT* f) { return (AT_LT14*)f->storage; }
// Three 32-bit words, 12 bytes, which is the size that size_trans_x and get_trans_x use; a new
// field means changing both. The range runs from current up to, but not including, end.
struct row_iter {
  uint32_t state;
  uint32_t current;
  uint32_t end;
};
row_iter* iter(void* it) { return (row_iter*)it; }
// Marks the iterator as finished, which next_label_trans_x recognises by current being FSO_NONE.
void* none(void* it) {
  *iter(it) = {FSO_NONE, FSO_NONE, FSO_NONE};
  return nullptr;
}

uint32_t state_type(FSOBJECT* f, uint32_t s) {
  AT_LT14* a = st(f);
  if (s >= a->nb_states) return 0;
  // Byte types take precedence over word types, and without either table the type is 0.
  return a->byte_types ? a->byte_types[s] : a->word_types ? a->word_types[s] : 0;
}
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t type) {
  AT_LT14* a = st(f);
  if (s >= a->nb_states) return;
  if (a->byte_types) a->byte_types[s] = (uint8_t)type;
  else if (a->word_types) a->word_types[s] = type;
}
uint32_t size_trans_x(FSOBJECT*) { return 12; }
void* get_trans_x(FSOBJECT*) { return p_calloc(12); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  AT_LT14* a = st(f);
  // Equal neighbouring offsets mean an empty row. For offsets 0, 0, 3, 3, state 1 starts as {1, 0,
  // 3} and states 0 and 2 give null.
  if (s >= a->nb_states || a->offsets[s] == a->offsets[s + 1]) return none(it);
  *iter(it) = {s, a->offsets[s], a->offsets[s + 1]};
  return it;
}
void* next_trans_x(FSOBJECT*, void* it) {
  if (iter(it)->current + 1 >= iter(it)->end) return none(it);
  iter(it)->current++;
  return it;
}
// Scans linearly from i, so the row needs no sorting by label. The sought label is cut to 8 bits
// like the stored ones: a search for 353 finds 97.
void* label_from(FSOBJECT* f, void* it, uint32_t i, uint32_t end, uint32_t s, uint32_t label) {
  for (; i < end; i++)
    if (st(f)->labels[i] == (label & 0xFF)) {
      *iter(it) = {s, i, end};
      return it;
    }
  return none(it);
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t) {
  if (s >= st(f)->nb_states) return none(it);
  return label_from(f, it, st(f)->offsets[s], st(f)->offsets[s + 1], s, label);
}
void* next_label_trans_x(FSOBJECT* f, void* it, uint32_t label, uint32_t) {
  if (iter(it)->current == FSO_NONE) return nullptr;
  // Resumes one past the last match within the same row, so repeated calls go through the
  // duplicates of a label.
  return label_from(f, it, iter(it)->current + 1, iter(it)->end, iter(it)->state, label);
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { out[0] = st(f)->labels[iter(it)->current]; }
uint32_t label_x(FSOBJECT* f, void* it, uint32_t) { return st(f)->labels[iter(it)->current]; }
uint32_t target_x(FSOBJECT* f, void* it) { return st(f)->targets[iter(it)->current]; }
void chg_label_x(FSOBJECT* f, void* it, uint32_t, uint32_t label) { st(f)->labels[iter(it)->current] = (uint8_t)label; }
void chg_target_x(FSOBJECT* f, void* it, uint32_t target) { st(f)->targets[iter(it)->current] = target; }
alph_o* get_alph(FSOBJECT*, uint32_t) { return nullptr; }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
void write_slot(FSOBJECT* f, vstream* vs) {
  // The type word is written ahead of the record's own header, which carries the type again;
  // read_slot starts at that inner header.
  write_u32_fs(vs, T_AT_LT14);
  write_at_lt14(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  AT_LT14* a = read_at_lt14(vs);
  // After a failed read the object is left without a new storage record.
  if (a == nullptr) return;
  fso_wrap(f, a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions)->type_id = T_AT_LT14;
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  AT_LT14* a = st(f);
  if (a != nullptr) {
    // The record may be shared by several objects. The last reference frees it; otherwise the
    // count drops only for an owner equal to keep.
    if (a->ref_count < 2) free_at_lt14(a);
    else if (a->keep == owner) a->ref_count--;
  }
  fso_free_record(f);
}
uint64_t mem_size(FSOBJECT* f) { return round4_fs(sizeof(FSOBJECT)) + storage_flat_size(st(f)); }
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  FSOBJECT* fc = flat_object_fs(&b, f);
  AT_LT14* a = st(f);
  AT_LT14* c = (AT_LT14*)flat_put_fs(&b, a, sizeof(AT_LT14));
  // The copied record still holds the source's pointers, so each table that is placed gets its new
  // address in the block. The order of the calls fixes the layout.
  fc->storage = c;
  c->keep = FSA_FLAT_KEEP;
  c->props = flat_props_fs(&b, a->props);
  if (a->byte_types) c->byte_types = (uint8_t*)flat_put_fs(&b, a->byte_types, a->nb_states);
  if (a->word_types) c->word_types = (uint32_t*)flat_put_fs(&b, a->word_types, 4 * (uint64_t)a->nb_states);
  c->offsets = (uint32_t*)flat_put_fs(&b, a->offsets, 4 * ((uint64_t)a->nb_states + 1));
  c->labels = (uint8_t*)flat_put_fs(&b, a->labels, a->nb_transitions);
  c->targets = (uint32_t*)flat_put_fs(&b, a->targets, 4 * (uint64_t)a->nb_transitions);
  return b.at;
}

}  // namespace

extern "C" FSOBJECT* init_at_lt14_fso(void) {
  // The record is zeroed, so slots not assigned below, such as addState and firstTrans, are null
  // at this point.
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
  f->stateType = state_type;
  f->setStateType = set_state_type;
  f->sizeTransX = size_trans_x;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = next_label_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->chgLabelX = chg_label_x;
  f->chgTargetX = chg_target_x;
  f->getAlph = get_alph;
  f->props = props_slot;
  f->write = write_slot;
  f->read = read_slot;
  f->release = release_slot;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_AT_LT14;
  return f;
}

extern "C" FSOBJECT* at_lt14_to_fso(AT_LT14* a) {
  // Null passes through, so the result of a failed read can be wrapped directly.
  if (a == nullptr) return nullptr;
  return fso_wrap(init_at_lt14_fso(), a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions);
}
