// TR_LT114: the transducer in parallel slot arrays, each state's
// transitions followed by an end slot; the conversion from a byte
// transducer, the stored form with the reader's checks, the flat copy and
// the FSOBJECT slots the speller walks.
#include <string.h>

#include <initializer_list>

#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"
#include "tr_lt113.h"

namespace {

// Packs a two-tape byte transducer into parallel arrays and serves it through a table of FSOBJECT
// functions. Slot k holds an input byte at labels[2k], an output byte at labels[2k+1] and a target
// state at targets[k]; the walk of state s starts at first[s] and ends at the next input byte of
// 0. Records come from the conversion or from the reader, and are then wrapped in an object whose
// storage they become. The walking functions keep their position as a slot number in a 4-byte
// iterator that the caller holds.
const uint32_t kVersion = 1;

TR_LT114* empty_record(uint32_t nb_states, uint32_t slots) {
  TR_LT114* t = (TR_LT114*)p_calloc(sizeof(TR_LT114));
  t->props = init_props_fso(2);
  t->nb_states = nb_states;
  // A count of 0 still allocates one element, so an empty transducer has an array behind each
  // pointer.
  t->types = (uint32_t*)p_calloc(4 * (nb_states ? nb_states : 1));
  t->first = (uint32_t*)p_calloc(4 * (nb_states ? nb_states : 1));
  t->slot_count = slots;
  t->label_bytes = 2 * slots;
  t->labels = (uint8_t*)p_calloc(2 * (slots ? slots : 1));
  t->targets = (uint32_t*)p_calloc(4 * (slots ? slots : 1));
  return t;
}

void free_arrays(TR_LT114* t) {
  rm_props_fso(t->props);
  for (void* p : {(void*)t->types, (void*)t->first, (void*)t->labels, (void*)t->targets}) p_free(p);
  p_free(t);
}

}  // namespace

// A different owner makes this a no-op. A count above 1 is only lowered; at 0 or 1 the arrays and
// the record are freed.
extern "C" void free_tr_lt114(TR_LT114* t, uint32_t owner) {
  if (t == nullptr || owner != t->owner) return;
  if (t->ref_count > 1) {
    t->ref_count--;
    return;
  }
  free_arrays(t);
}

extern "C" TR_LT114* tr_l143_to_tr_lt114(TR_L143* src) {
  // Every state takes one slot per transition plus one end slot. Two states with 3 and 0
  // transitions need 5 slots: first[0] is 0 with its end slot at 3, and first[1] is 4, itself an
  // end slot. The sum is formed in 64 bits so that it cannot wrap before the comparison.
  uint64_t total = (uint64_t)src->nb_states + src->nb_transitions;
  if (total > 0x7FFFFFFFull) {
    p_report(0, "Incorrect number of transitions in the input\n");
    return nullptr;
  }
  TR_LT114* t = empty_record(src->nb_states, (uint32_t)total);
  copy_props_fso(t->props, src->props);
  t->nb_transitions = src->nb_transitions;
  uint32_t k = 0;
  // Refuses a slot beyond total, because total rests on the source's own count and its lists may
  // hold more. k moves on only after both label bytes and the target are written to the same slot.
  auto put = [&](uint8_t input, uint8_t output, uint32_t target) {
    if (k >= total) return false;
    t->labels[2 * k] = input;
    t->labels[2 * k + 1] = output;
    t->targets[k++] = target;
    return true;
  };
  for (uint32_t s = 0; s < src->nb_states; s++) {
    t->types[s] = src->states[s]->type;
    t->first[s] = k;
    bool fits = true;
    for (trl143_trans* x = src->states[s]->first; x != nullptr && fits; x = x->next)
      fits = put((uint8_t)TRL143_INPUT(x), (uint8_t)x->output, TRL143_TARGET(x));
    // Even a state without transitions needs its end slot, or its walk would run into the slots of
    // the next state. Lists longer than the declared count discard the whole record; shorter ones
    // leave zeroed slots at the tail, which read as end slots.
    if (!fits || !put(0, 0, FSO_NONE)) {
      free_arrays(t);
      p_report(0, "Incorrect number of transitions in the input\n");
      return nullptr;
    }
  }
  return t;
}

// The field order is the stored form and must stay in step with read_tr_lt114. nb_states sizes
// both types and first, while label_bytes and slot_count each stand right before their own array.
extern "C" void write_tr_lt114(vstream* vs, TR_LT114* t) {
  write_u32_fs(vs, T_TR_LT114);
  write_u32_fs(vs, kVersion);
  write_props_fso(vs, t->props);
  write_u32_fs(vs, t->nb_states);
  write_u32_fs(vs, t->nb_transitions);
  write_u32s_fs(vs, t->types, t->nb_states);
  write_u32s_fs(vs, t->first, t->nb_states);
  write_u32_fs(vs, t->label_bytes);
  write_bytes_fs(vs, t->labels, t->label_bytes);
  write_u32_fs(vs, t->slot_count);
  write_u32s_fs(vs, t->targets, t->slot_count);
}

// Every first slot inside the table, every transition's target a state,
// and the last slot an end slot, so that every walk ends inside.
static int slots_fit(const TR_LT114* t) {
  // Has to come first, as the later checks index labels by slot. In 32 bits a slot_count of
  // 0x80000000 would double to 0 and match an empty label table.
  if (t->label_bytes != 2 * (uint64_t)t->slot_count) return 0;
  if (t->slot_count == 0) return t->nb_states == 0;
  if (t->labels[2 * (t->slot_count - 1)] != 0) return 0;
  for (uint32_t s = 0; s < t->nb_states; s++)
    if (t->first[s] >= t->slot_count) return 0;
  // End slots are passed over: the conversion gives them FSO_NONE, not a state, as target.
  for (uint32_t k = 0; k < t->slot_count; k++)
    if (t->labels[2 * k] != 0 && t->targets[k] >= t->nb_states) return 0;
  return 1;
}

extern "C" TR_LT114* read_tr_lt114(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != T_TR_LT114) {
    p_reportf(0, "Incorrect object type (%u)\n", type);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version != kVersion) {
    p_reportf(0, "Unknown version (%u)\n", version);
    return nullptr;
  }
  TR_LT114* t = (TR_LT114*)p_calloc(sizeof(TR_LT114));
  // Common exit for failures after the allocation. free_arrays hands props to rm_props_fso, so a
  // record whose props could not be read gets a fresh one first; arrays not yet read are still
  // null from p_calloc.
  auto fail = [&](const char* text) -> TR_LT114* {
    if (text) p_report(0, text);
    if (t->props == nullptr) t->props = init_props_fso(2);
    free_arrays(t);
    return nullptr;
  };
  const char* cut = "Corrupted transducer: the file ends inside its tables.";
  if ((t->props = read_props_fso(vs)) == nullptr) return fail(nullptr);
  if (t->props->tapes != 2) return fail("Incorrect object type (2308039)\n");
  t->nb_states = read_u32_fs(vs);
  t->nb_transitions = read_u32_fs(vs);
  if ((t->types = read_u32s_fs(vs, t->nb_states, 1)) == nullptr) return fail(cut);
  if ((t->first = read_u32s_fs(vs, t->nb_states, 1)) == nullptr) return fail(cut);
  t->label_bytes = read_u32_fs(vs);
  if ((t->labels = read_bytes_fs(vs, t->label_bytes, 2)) == nullptr) return fail(cut);
  t->slot_count = read_u32_fs(vs);
  if ((t->targets = read_u32s_fs(vs, t->slot_count, 1)) == nullptr) return fail(cut);
  // Must pass before the record is handed out: the walking functions bound slot numbers, but
  // target_x returns a stored target as it is.
  if (!slots_fit(t)) return fail("Corrupted transducer: a slot leads outside its tables.");
  return t;
}

// Has to agree with what tr_lt114_to_buff puts, since mem_size is built on it. The 8 bytes per
// state are types and first, 4 each. With 10 states and 30 transitions there are 40 slots: 80 + 80
// + 160 = 320 bytes besides the record and its props.
static uint64_t storage_flat_size(const TR_LT114* t) {
  return round4_fs(sizeof(TR_LT114)) + props_flat_size_fs(t->props) + 8 * (uint64_t)t->nb_states +
         round4_fs(t->label_bytes) + 4 * (uint64_t)t->slot_count;
}

extern "C" uint64_t tr_lt114_to_buff(TR_LT114* t, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  TR_LT114* c = (TR_LT114*)flat_put_fs(&b, t, sizeof(TR_LT114));
  // The arrays of the copy are parts of one buffer and must not be freed singly; with this owner,
  // free_tr_lt114 returns at once for any other.
  c->owner = FSA_FLAT_KEEP;
  c->props = flat_props_fs(&b, t->props);
  c->types = (uint32_t*)flat_put_fs(&b, t->types, 4 * (uint64_t)t->nb_states);
  c->first = (uint32_t*)flat_put_fs(&b, t->first, 4 * (uint64_t)t->nb_states);
  c->labels = (uint8_t*)flat_put_fs(&b, t->labels, t->label_bytes);
  c->targets = (uint32_t*)flat_put_fs(&b, t->targets, 4 * (uint64_t)t->slot_count);
  return b.at;
}

// ---- FSOBJECT slots ------------------------------------------------------

namespace {

TR_LT114* st(FSOBJECT* f) { return (TR_LT114*)f->storage; }
uint32_t& slot(void* it) { return *(uint32_t*)it; }

uint32_t space_dim(FSOBJECT*) { return 2; }
uint32_t state_type(FSOBJECT* f, uint32_t s) { return s < st(f)->nb_states ? st(f)->types[s] : 0; }
uint32_t size_trans_x(FSOBJECT*) { return 4; }
void* get_trans_x(FSOBJECT*) { return p_calloc(4); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
uint32_t is_trans(const TR_LT114* t, uint32_t k) { return k < t->slot_count && t->labels[2 * k] != 0; }
uint32_t byte_at(const TR_LT114* t, uint32_t k, uint32_t tape) {
  uint64_t i = 2 * (uint64_t)k + tape;
  return i < t->label_bytes ? t->labels[i] : 0;
}
// Gives nullptr both for a state number out of range and for a state whose first slot is already
// its end slot.
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  if (s >= st(f)->nb_states) return nullptr;
  slot(it) = st(f)->first[s];
  return is_trans(st(f), slot(it)) ? it : nullptr;
}
// The iterator moves even when the walk ends, and then stands on the end slot. The caller must
// stop at nullptr, since one more call would step into the slots of the next state.
void* next_trans_x(FSOBJECT* f, void* it) {
  slot(it)++;
  return is_trans(st(f), slot(it)) ? it : nullptr;
}
// Scans slot by slot from k to the end slot, so transitions need no order. Only the low byte of
// label counts: 0x161 finds 0x61. The iterator changes only on a match, and tape must be 0 for
// input or 1 for output.
void* label_from(FSOBJECT* f, void* it, uint32_t k, uint32_t label, uint32_t tape) {
  for (; is_trans(st(f), k); k++)
    if (byte_at(st(f), k, tape) == (label & 0xFF)) {
      slot(it) = k;
      return it;
    }
  return nullptr;
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  return s < st(f)->nb_states ? label_from(f, it, st(f)->first[s], label, tape) : nullptr;
}
// Starts one slot after the last match, so repeated calls bring up further transitions with the
// same label, one by one.
void* next_label_trans_x(FSOBJECT* f, void* it, uint32_t label, uint32_t tape) {
  return label_from(f, it, slot(it) + 1, label, tape);
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) {
  out[0] = byte_at(st(f), slot(it), 0);
  out[1] = byte_at(st(f), slot(it), 1);
}
uint32_t label_x(FSOBJECT* f, void* it, uint32_t tape) { return byte_at(st(f), slot(it), tape); }
uint32_t target_x(FSOBJECT* f, void* it) { return slot(it) < st(f)->slot_count ? st(f)->targets[slot(it)] : FSO_NONE; }
// Writes into the storage itself, so other objects over the same record see the change. The target
// is stored unchecked; the caller has to pass an existing state.
void chg_target_x(FSOBJECT* f, void* it, uint32_t target) {
  if (slot(it) < st(f)->slot_count) st(f)->targets[slot(it)] = target;
}
// Here h is the slot number itself, not a pointer to an iterator.
uint32_t target_old(FSOBJECT* f, uint32_t h) { return h < st(f)->slot_count ? st(f)->targets[h] : FSO_NONE; }
uint32_t tape_epsilon(FSOBJECT* f) { return st(f)->props->tape_value2[0]; }
uint32_t tape_label(FSOBJECT* f) { return st(f)->props->tape_value3[0]; }
// The type word goes out twice, here and in write_tr_lt114. read_slot takes in only the second, so
// the first must have been read before it is called.
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_TR_LT114);
  write_tr_lt114(vs, st(f));
}
// After a failed read f is left as it was, without new storage.
void read_slot(FSOBJECT* f, vstream* vs) {
  TR_LT114* t = read_tr_lt114(vs);
  if (t == nullptr) return;
  fso_wrap(f, t, &t->ref_count, t->owner, t->nb_states, t->nb_transitions)->type_id = T_TR_LT114;
}
// The storage is released before the record, because it is reached through f.
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  free_tr_lt114(st(f), owner);
  fso_free_record(f);
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
uint64_t mem_size(FSOBJECT* f) { return round4_fs(sizeof(FSOBJECT)) + storage_flat_size(st(f)); }
// The object goes first and the transducer is laid out at the storage address set in the copy, so
// the total is the sum of both parts.
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  FSOBJECT* fc = flat_object_fs(&b, f);
  b.at += tr_lt114_to_buff(st(f), fc->storage);
  return round4_fs(b.at);
}

}  // namespace

// The object has no storage yet. Slots that go through st, such as stateType or firstTransX, may
// be called only after read or tr_lt114_to_fso has set it.
extern "C" FSOBJECT* init_tr_lt114_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = space_dim;
  f->stateType = state_type;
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
  f->chgTargetX = chg_target_x;
  f->target = target_old;
  f->tapeEpsilon = tape_epsilon;
  f->tapeLabel = tape_label;
  f->getAlph = compact_tr_get_alph;
  f->setAlph = compact_tr_set_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->release = release_slot;
  f->props = props_slot;
  f->tapeFlag = fso_answer_0_tape;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_TR_LT114;
  return f;
}

// Passes nullptr through, so the result of a failed read or conversion can be handed over
// directly.
extern "C" FSOBJECT* tr_lt114_to_fso(TR_LT114* t) {
  if (t == nullptr) return nullptr;
  return fso_wrap(init_tr_lt114_fso(), t, &t->ref_count, t->owner, t->nb_states, t->nb_transitions);
}
