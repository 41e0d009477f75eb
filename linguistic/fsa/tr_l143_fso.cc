// The FSOBJECT slots of TR_L143. An iterator, like an old-protocol handle,
// is one node pointer; the deletions are AT_L13's, over the shared layout.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "alp_dic_d143.h"
#include "p_error.h"
#include "p_track.h"
#include "tr_l143.h"

namespace {

// Presents a TR_L143 through the generic function table of FSOBJECT, so that algorithms written
// for any automaton type can run on it. init_tr_l143_fso fills the table, and tr_l143_to_fso or
// read_slot binds it to a record, which the slots reach through storage. Transitions are walked
// with an iterator that the caller gets from getTransX, places with a first call, moves with next
// calls and gives back to freeTransX. The wrapper keeps its own copy of the state and transition
// counts, so a change made directly to the record needs syncCounts afterwards.
TR_L143* st(FSOBJECT* f) { return (TR_L143*)f->storage; }
// Returns a reference, so the slots below both read and move the iterator through it.
trl143_trans*& node(void* it) { return *(trl143_trans**)it; }
// No 32-bit handle can name a node here (firstTrans and nextTrans refuse to
// make one), so the calls on handles find no transition.
trl143_trans* handle_node(uint32_t) { return nullptr; }

uint32_t answer_2(FSOBJECT*) { return 2; }
uint32_t state_type(FSOBJECT* f, uint32_t s) { return st(f)->states[s]->type; }
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t t) { st(f)->states[s]->type = t; }
// Eight bytes hold the one node pointer, the size that sizeTransX reports. It starts as NULL, so a
// first call must place it before any other slot uses it.
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  node(it) = st(f)->states[s]->first;
  return node(it) ? it : nullptr;
}
void* next_trans_x(FSOBJECT*, void* it) {
  // At the end of the list the iterator itself becomes NULL; it must not be advanced or read again
  // until a first call places it anew.
  node(it) = node(it)->next;
  return node(it) ? it : nullptr;
}
bool label_matches(const trl143_trans* t, uint32_t label, uint32_t tape) {
  // On tape 0 only the low byte of the label counts; any other tape compares the full 32-bit
  // output.
  return tape == 0 ? TRL143_INPUT(t) == (label & 0xFF) : t->output == label;
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  trl143_trans* t = st(f)->states[s]->first;
  while (t != nullptr && !label_matches(t, label, tape)) t = t->next;
  node(it) = t;
  return t ? it : nullptr;
}
void* next_label_trans_x(FSOBJECT*, void* it, uint32_t label, uint32_t tape) {
  // The search starts behind the current node, so the iterator must stand on one.
  trl143_trans* t = node(it)->next;
  while (t != nullptr && !label_matches(t, label, tape)) t = t->next;
  // Unlike next_trans_x this leaves the iterator on the last match when no further one exists.
  if (t == nullptr) return nullptr;
  node(it) = t;
  return it;
}
void labels_x(FSOBJECT*, uint32_t* out, void* it) {
  out[0] = TRL143_INPUT(node(it));
  out[1] = node(it)->output;
}
uint32_t label_x(FSOBJECT*, void* it, uint32_t tape) {
  return tape != 0 ? node(it)->output : TRL143_INPUT(node(it));
}
// Tape 0 keeps the target bits, tape 1 is the output; a relabelled state
// may list its transitions out of order.
void chg_label_x(FSOBJECT*, void* it, uint32_t tape, uint32_t label) {
  if (tape == 0) node(it)->packed = ((label & 0xFF) << 24) | (node(it)->packed & 0xFFFFFFu);
  else if (tape == 1) node(it)->output = label;
}
uint32_t target_x(FSOBJECT*, void* it) { return TRL143_TARGET(node(it)); }
void chg_target_x(FSOBJECT*, void* it, uint32_t target) {
  // The top byte is the input label and must survive the new target.
  node(it)->packed = (node(it)->packed & 0xFF000000u) | (target & 0xFFFFFFu);
}

// The old protocol names a transition by a 32-bit number, which cannot hold a node pointer; the
// four refused calls report this and answer FSO_NONE, so a caller's loop over transitions ends at
// once.
uint32_t refused_first(FSOBJECT*, uint32_t) {
  p_report(0, "Do not use this function\n");
  return FSO_NONE;
}
uint32_t refused_next(FSOBJECT*, uint32_t) {
  p_report(0, "Do not use this function\n");
  return FSO_NONE;
}
uint32_t refused_first_label(FSOBJECT*, uint32_t, uint32_t) {
  p_report(0, "Do not use this function\n");
  return FSO_NONE;
}
uint32_t refused_next_label(FSOBJECT*, uint32_t, uint32_t, uint32_t) {
  p_report(0, "Do not use this function\n");
  return FSO_NONE;
}
uint32_t get_info(FSOBJECT* f, void** out, uint32_t s, uint32_t tape) {
  // The list head is still handed out through out, although the call reports and returns FSO_NONE;
  // a tape above 1 gives NULL.
  if (out != nullptr) *out = tape < 2 ? (void*)st(f)->info[tape][s] : nullptr;
  p_report(0, "Do not use this function\n");
  return FSO_NONE;
}
uint32_t next_info(FSOBJECT*, void** out, void* handle) {
  if (out != nullptr) *out = handle ? (void*)((ilist*)handle)->next : nullptr;
  p_report(0, "Do not use this function\n");
  return FSO_NONE;
}
uint32_t label_old(FSOBJECT*, uint32_t h, uint32_t tape) {
  trl143_trans* t = handle_node(h);
  if (t == nullptr) return 0;
  return tape == 0 ? TRL143_INPUT(t) : tape == 1 ? t->output : 0;
}
void labels_old(FSOBJECT*, uint32_t* out, uint32_t h) {
  trl143_trans* t = handle_node(h);
  // The caller's array is left as it was when the handle finds nothing.
  if (t == nullptr) return;
  out[0] = TRL143_INPUT(t);
  out[1] = t->output;
}
void chg_label_old(FSOBJECT*, uint32_t h, uint32_t value, uint32_t tape) {
  trl143_trans* t = handle_node(h);
  if (t == nullptr) return;
  if (tape == 0) t->packed = ((value & 0xFF) << 24) | (t->packed & 0xFFFFFFu);
  else if (tape == 1) t->output = value;
}
uint32_t target_old(FSOBJECT*, uint32_t h) {
  trl143_trans* t = handle_node(h);
  return t ? TRL143_TARGET(t) : FSO_NONE;
}
void chg_target_old(FSOBJECT*, uint32_t h, uint32_t target) {
  trl143_trans* t = handle_node(h);
  if (t) t->packed = (t->packed & 0xFF000000u) | (target & 0xFFFFFFu);
}
alph_o* get_alph(FSOBJECT* f, uint32_t tape);
void label_to_str(char* buffer, FSOBJECT* f, uint32_t h, uint32_t tape) {
  trl143_trans* t = handle_node(h);
  // Set first, so the caller gets an empty string when there is no transition.
  buffer[0] = 0;
  if (t == nullptr) return;
  if (tape == 0) {
    sprintf(buffer, "%c", (int)TRL143_INPUT(t));
    return;
  }
  uint32_t kind = st(f)->output_kind;
  if (kind == ALP_ASCII) sprintf(buffer, "%c", (int)(t->output & 0xFF));
  else if (kind == ALP_INT) sprintf(buffer, "%d", (int)t->output);
  else {
    alph_o* a = get_alph(f, 1);
    if (a != nullptr && a->ops.getStrBuf != nullptr) a->ops.getStrBuf(a, buffer, 100, t->output);
  }
}
uint32_t tape_epsilon(FSOBJECT* f) { return st(f)->props->tape_value2[0]; }
uint32_t tape_label(FSOBJECT* f) { return st(f)->props->tape_value3[0]; }
uint32_t add_state(FSOBJECT* f) {
  // Kept in step with the record by hand. The value returned is the new number of states, so the
  // new state's index is one less.
  f->nb_states++;
  return add_state_trl143(st(f));
}
uint32_t add_trans(FSOBJECT* f, uint32_t s, const uint32_t* labels, uint32_t target) {
  TR_L143* t = st(f);
  add_trans_tr_l143(t, s, labels[0] & 0xFF, labels[1], target);
  // A value of 1 in either flag no longer holds for certain after an addition. Flag 7, for one, is
  // what atl13_to_tr_l143 takes as proof of being acyclic, and a new transition may close a cycle.
  // Other values stay as they are.
  for (int k : {6, 7})
    if (FSO_FLAG(t->props, k) == 1) FSO_FLAG(t->props, k) = 3;
  // Copied and not incremented, because add_trans_tr_l143 may return an existing transition
  // without adding one.
  f->nb_transitions = t->nb_transitions;
  return 1;
}
// Only the capacity carries over; the new record has fresh properties, the ASCII output kind and
// no alphabet or dictionary.
FSOBJECT* new_empty(FSOBJECT* f) { return tr_l143_to_fso(init_tr_l143(st(f)->capacity)); }

alph_o* get_alph(FSOBJECT* f, uint32_t tape) {
  if (tape == 0) return fso_byte_alphabet(f, '0');
  TR_L143* t = st(f);
  // An alphabet attached to the record takes precedence over one built from the output kind.
  if (t != nullptr && t->out_alph != nullptr) return t->out_alph;
  // Built on first use and kept in alph1, so later calls return the same object. If the output
  // kind offers nothing to build from, the answer stays NULL.
  if (f->alph1 == nullptr && t != nullptr) {
    alph_o* a = nullptr;
    if (t->output_kind == ALP_ASCII) {
      alp_ascii_rec* rec = (alp_ascii_rec*)p_calloc(sizeof(alp_ascii_rec));
      rec->epsilon = '0';
      a = init_alph_o_ascii(rec);
    } else if (t->output_kind == ALP_INT) {
      a = init_alph_o_from_type(ALP_INT);
    } else if (t->output_kind == ALP_DIC_D143 && t->out_dic != nullptr) {
      a = init_alph_o_from_dic_d143((alp_dic_d143*)t->out_dic);
    }
    if (a != nullptr) fso_take_ref(&a->ref_count, a->owner);
    f->alph1 = a;
  }
  return f->alph1;
}
// An output alphabet is held by the record. A dictionary alphabet becomes
// the output dictionary itself, so that the stored form carries it.
void set_alph(FSOBJECT* f, uint32_t tape, alph_o* alph) {
  if (tape == 0) {
    fso_swap_alph(&f->alph0, alph, f->keep);
  } else if (alph != nullptr && alph->type_id == ALP_DIC_D143) {
    // get_alph would go on answering with the attached alphabet if it were left in place beside
    // the dictionary.
    set_output_alph_tr_l143(st(f), nullptr);
    set_output_dic_tr_l143(st(f), (alp_dic_d143*)alph->data);
    fso_swap_alph(&f->alph1, alph, f->keep);
  } else {
    // alph1 needs no change, since get_alph looks at the record's alphabet first. A NULL here
    // detaches it.
    set_output_alph_tr_l143(st(f), alph);
  }
}
void write_slot(FSOBJECT* f, vstream* vs) {
  // This type word stands in front of the record's own head. read_slot starts at that head, so its
  // caller must have consumed this word already.
  write_u32_fs(vs, T_TR_L143);
  write_tr_l143(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  TR_L143* t = read_tr_l143(vs);
  fso_wrap(f, t, &t->ref_count, t->owner, t->nb_states, t->nb_transitions);
  f->type_id = T_TR_L143;
}
void reset_slot(FSOBJECT* f) {
  f->nb_states = 0;
  f->nb_transitions = 0;
  reset_tr_l143(st(f));
}
void destroy_slot(FSOBJECT* f) {
  // Goes through destroy_tr_l143, so the record disappears even if others still hold references to
  // it.
  destroy_tr_l143(st(f));
  fso_free_record(f);
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  // The wrapper has its own reference count; unless this release ends it, the record is not
  // touched.
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  // free_tr_l143 applies the record's own owner and count, so a record held elsewhere outlives
  // this wrapper.
  if (st(f) != nullptr) free_tr_l143(st(f), owner);
  fso_free_record(f);
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
void set_info(FSOBJECT* f, uint32_t s, uint32_t tape, uint32_t value) {
  TR_L143* t = st(f);
  // The returned list becomes the new head. Its nodes come from the record's pool and vanish with
  // the transitions on a reset; a tape above 1 is ignored.
  if (tape < 2) t->info[tape][s] = add_ilist(t->info[tape][s], value, t->pool);
}
// Needed after calls that change the record without passing through add_state or add_trans, such
// as add_path_tr_l143.
void sync_counts(FSOBJECT* f) {
  f->nb_states = st(f)->nb_states;
  f->nb_transitions = st(f)->nb_transitions;
}
uint64_t mem_size(FSOBJECT* f) { return mem_size_tr_l143(st(f)); }

}  // namespace

extern "C" FSOBJECT* init_tr_l143_fso(void) {
  // Zeroed memory leaves the slots not assigned below as NULL, toBuff among them, so a caller must
  // test such a slot before using it.
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = answer_2;
  f->stateType = state_type;
  f->setStateType = set_state_type;
  f->firstTrans = refused_first;
  f->nextTrans = refused_next;
  f->sizeTransX = fso_answer_8;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = next_label_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->chgLabelX = chg_label_x;
  f->targetX = target_x;
  f->chgTargetX = chg_target_x;
  // These functions see the record as an AT_L13, which holds only while the layouts agree; the
  // static assertions in tr_l143.cc check that.
  f->delFirstTrans = atl13_del_first_trans;
  f->delNextTransX = atl13_del_next_trans_x;
  f->firstLabelTrans = refused_first_label;
  f->nextLabelTrans = refused_next_label;
  f->label = label_old;
  f->labels = labels_old;
  f->target = target_old;
  f->labelToStr = label_to_str;
  f->tapeEpsilon = tape_epsilon;
  f->tapeLabel = tape_label;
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
  f->freeRecord = fso_free_record;
  f->props = props_slot;
  f->setInfo = set_info;
  f->getInfo = get_info;
  f->nextInfo = next_info;
  f->tapeFlag = fso_answer_0_tape;
  f->syncCounts = sync_counts;
  f->memSize = mem_size;
  f->spare1 = fso_answer_1;
  f->type_id = T_TR_L143;
  return f;
}

// The wrapper counts as one holder of the record, and its release gives that share back. NULL
// yields no wrapper.
extern "C" FSOBJECT* tr_l143_to_fso(TR_L143* t) {
  if (t == nullptr) return nullptr;
  return fso_wrap(init_tr_l143_fso(), t, &t->ref_count, t->owner, t->nb_states, t->nb_transitions);
}
