// Generic services of FSOBJECT: the type-id reader, loading, releasing,
// completeness checks, transition counts, result objects, copies, path
// insertion, printing and the old transition protocol.
#include "fsobject.h"

#include <string.h>

#include <vector>

#include "alp_dic_d143.h"
#include "at_dir_13.h"
#include "at_l13.h"
#include "at_l44.h"
#include "at_lt12.h"
#include "at_lt14.h"
#include "at_tab_l13.h"
#include "fsobject_lazy.h"
#include "mul_dir_4.h"
#include "mul_hf.h"
#include "mul_l4.h"
#include "fso_pool.h"
#include "p_error.h"
#include "p_track.h"
#include "tool_options.h"
#include "tr_d143.h"
#include "tr_l143.h"
#include "tr_lt113.h"

namespace {

// pool_set2 releases its automaton pools through this layer.
const int fso_pools_registered = (register_fso_pools(), 0);
// and the run time reaches the text alphabets through it.
const int alp_dic_classes_registered = (register_alp_dic_classes(), 0);

// One flag per deprecated call for the whole process, so FSO_firstTrans and FSO_nextTrans each
// warn once, whatever the number of objects or call sites.
uint32_t warned_first_trans = 0;
uint32_t warned_next_trans = 0;

// The flag is set before the report, and the file and line are those of the first caller only;
// later callers pass silently.
void warn_deprecated(uint32_t* warned, const char* call, const char* file, int line) {
  if (*warned) return;
  *warned = 1;
  p_reportf(1, "Using deprecated FSOBJECT function %s at %s:%d. Recommend using the extended FSOBJECT interface instead.",
            call, file, line);
}

// A new empty object of the class a type id names; NULL for a class that
// is never read.
FSOBJECT* empty_of_type(uint32_t type_id) {
  // A class handled here still needs a read method that fills storage, because read_fsobject takes
  // a storage left NULL as a refusal.
  switch (type_id) {
    case T_AT_L13: return init_atl13_fso();
    case T_MUL_L4: return init_mul_l4_fso();
    case T_TR_L143: return init_tr_l143_fso();
    case T_TR_D143: return init_tr_d143_fso();
    case T_AT_L44: return init_at_l44_fso();
    case T_AT_DIR_13: return init_at_dir_13_fso();
    case T_AT_LT12: return init_at_lt12_fso();
    case T_AT_TAB_L13: return init_at_tab_l13_fso();
    case T_TR_LT113: return init_tr_lt113_fso();
    case T_MUL_HF: return init_mul_hf_fso();
    case T_AT_LT14: return init_at_lt14_fso();
    case T_AT_LT44: return init_at_lt44_fso();
    case T_MUL_DIR_4: return init_mul_dir_4_fso();
    case T_TR_LT114: return init_tr_lt114_fso();
    case T_LAZY_DET: return new_dyn_det_fso();
    case T_LAZY_INTER: return new_dyn_inter_fso();
    case T_LAZY_UNION: return new_dyn_union_fso();
    default: return nullptr;
  }
}

// A file holds the class header once when the class writer wrote the file
// alone, twice when a tool wrote the file header before it. The stream is
// left at the header the class reader is to read.
void class_header_once(vstream* vs, uint32_t type_id) {
  // The caller must have consumed exactly the 8 bytes of one header. With two headers the next
  // words repeat FS_FAMILY and the type id, and the position stays at 8. With one header they are
  // class data, and the position goes back from 8 to 0, so the class reader finds its header in
  // both cases.
  uint32_t at = vs->pos;
  uint32_t family = read_u32_fs(vs);
  uint32_t again = read_u32_fs(vs);
  // This look-ahead can run past the end of a very short file. An end mark left standing would
  // make readers that test vs->eof refuse data that is still there after the rewind.
  vs->eof = 0;
  vs->pos = family == FS_FAMILY && again == type_id ? at : at - 8;
}

// States reachable from state 0 in breadth-first order.
std::vector<uint32_t> reachable(FSOBJECT* fso, void* it) {
  // The queue is also the result: states are appended while it is being walked, which is why the
  // loop goes by index. An iterator into the vector would be invalidated by push_back.
  std::vector<uint32_t> queue;
  // The set grows as states are met: lazy objects do not know their state
  // count, and the compressed classes only copy it from a file.
  std::vector<uint8_t> seen(fso->nb_states < 65536 ? (size_t)fso->nb_states + 1 : 65536, 0);
  // State 0 is the root of the walk, so an object without states must leave before it is queued.
  if (fso->nb_states == 0) return queue;
  queue.push_back(0);
  seen[0] = 1;
  for (size_t i = 0; i < queue.size(); i++)
    for (void* t = fso->firstTransX(fso, it, queue[i]); t != nullptr; t = fso->nextTransX(fso, t)) {
      uint32_t u = fso->targetX(fso, t);
      if (u >= seen.size()) seen.resize(u + 1, 0);
      // Marking a state when it is queued, not when it is expanded, keeps a state with several
      // incoming transitions from entering the queue twice and makes cycles end.
      if (!seen[u]) {
        seen[u] = 1;
        queue.push_back(u);
      }
    }
  return queue;
}

// The text buffer is the caller's scratch, emptied for each label. Tapes after the first bring
// their own comma, so labels a and b on two tapes print as "a,b".
void print_label(vstream* vs, FSOBJECT* fso, uint32_t tape, uint32_t label, dstr* text) {
  alph_o* a = fso->getAlph ? fso->getAlph(fso, tape) : nullptr;
  set_dstr(text, "");
  if (a != nullptr && a->ops.getStr != nullptr) a->ops.getStr(a, text, label);
  else sprintf_dstr(text, "(%u)", label);  // a tape without alphabet
  p_fprintf(vs, tape == 0 ? "%s" : ",%s", text->text);
}

// "- ", the labels of every tape, " -> target,".
void print_transition(vstream* vs, FSOBJECT* fso, const uint32_t* labels, uint32_t target, dstr* text) {
  p_fputs("- ", vs);
  uint32_t dim = fso->spaceDim(fso);
  for (uint32_t t = 0; t < dim; t++) print_label(vs, fso, t, labels[t], text);
  p_fprintf(vs, " -> %d,", (int)target);
}

}  // namespace

extern "C" uint32_t fso_answer_1(FSOBJECT*) { return 1; }
extern "C" uint32_t fso_answer_0_tape(FSOBJECT*, uint32_t) { return 0; }
extern "C" uint32_t fso_answer_8(FSOBJECT*) { return 8; }
extern "C" uint32_t fso_obsolete(void) {
  p_report(0, "Obsolete function\n");
  return 0;
}

// Only a holder with keep 0 is counted; with any other keep value the count stays as it is.
extern "C" void fso_take_ref(uint32_t* ref_count, uint32_t keep) {
  if (keep == 0) (*ref_count)++;
}

// Returns 1 when the caller must free the record, 0 when it must leave it alone. With count 2,
// keep 0 and owner 0 the first call lowers the count to 1 and returns 0; the second returns 1 and
// leaves the count at 1. While the count is above 1, a keep that differs from the owner changes
// nothing.
extern "C" int fso_release_rule(uint32_t* ref_count, uint32_t keep, uint32_t owner) {
  if (*ref_count > 1) {
    if (owner == keep) (*ref_count)--;
    return 0;
  }
  return 1;
}

// The two counts are copied at this moment, so code that later changes the storage must also bring
// the object's nb_states and nb_transitions up to date.
extern "C" FSOBJECT* fso_wrap(FSOBJECT* f, void* storage, uint32_t* ref_count, uint32_t keep, uint32_t nb_states,
                              uint32_t nb_transitions) {
  f->storage = storage;
  f->nb_states = nb_states;
  f->nb_transitions = nb_transitions;
  fso_take_ref(ref_count, keep);
  return f;
}

// The alphabet is made on first demand and cached in alph0, which holds a reference that
// fso_free_record gives back. The epsilon argument matters only on the call that creates it; later
// calls return the cached alphabet unchanged.
extern "C" alph_o* fso_byte_alphabet(FSOBJECT* f, uint8_t epsilon) {
  if (f->alph0 == nullptr) {
    alp_ascii_rec* rec = (alp_ascii_rec*)p_calloc(sizeof(alp_ascii_rec));
    rec->epsilon = epsilon;
    f->alph0 = init_alph_o_ascii(rec);
    fso_take_ref(&f->alph0->ref_count, f->alph0->owner);
  }
  return f->alph0;
}

extern "C" void fso_swap_alph(alph_o** slot, alph_o* alph, uint32_t keep) {
  // Setting the alphabet already in place must do nothing: releasing it first could destroy the
  // very object about to be stored.
  if (*slot == alph) return;
  if (*slot != nullptr) (*slot)->ops.release(*slot, keep);
  *slot = alph;
  if (alph != nullptr) fso_take_ref(&alph->ref_count, alph->owner);
}

// Gives back the two cached alphabets and frees the record. The storage is not touched, so its
// reference has to be settled before this call, as free_fso does.
extern "C" void fso_free_record(FSOBJECT* fso) {
  if (fso->alph0 != nullptr) fso->alph0->ops.release(fso->alph0, fso->keep);
  if (fso->alph1 != nullptr) fso->alph1->ops.release(fso->alph1, fso->keep);
  p_free(fso);
}

extern "C" int stored_capacity_fits(uint32_t capacity, uint32_t nb_states, uint32_t room) {
  // A table doubles only when full, so a grown one holds at least half its
  // slots; but a minimized builder result keeps the capacity of the trie or
  // union it was made in (200000 slots per chunk, or the sum of the united
  // automata's states), which a file of its size cannot bound.
  const uint64_t fresh = 2097152;
  // The sum is made in 64 bits so that a large state count from a file cannot wrap it. For 10
  // states and a room of 1000 the limit is 10 + 1 + 2097152 = 2097163; a room of 3000000 raises it
  // to 3000011.
  return (uint64_t)capacity <= (uint64_t)nb_states + 1 + (room > fresh ? room : fresh);
}

extern "C" FSOBJECT* read_fsobject(vstream* vs, uint32_t type_id) {
  FSOBJECT* fso = empty_of_type(type_id);
  if (fso == nullptr) {
    p_report(0,
             "Unknown object type: the link between read_fsobject andfso->read might be missing. You should probably "
             "update thefunction read_fsobject");
    return nullptr;
  }
  fso->read(fso, vs);
  // With no storage there is nothing for a class release to work on, so the data word and the
  // record are freed by hand.
  if (fso->storage == nullptr) {  // the class reader refused the form
    if (fso->data_word != nullptr) rm_dstr(fso->data_word);
    p_free(fso);
    return nullptr;
  }
  return fso;
}

extern "C" FSOBJECT* read_fso(vstream* vs) { return read_fsobject(vs, read_u32_fs(vs)); }

extern "C" FSOBJECT* load_fsobject(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "%s: Cannot open file", name);
    return nullptr;
  }
  read_u32_fs(vs);
  // The position is now 8, just after family and type id. The branches below differ in where their
  // class reader expects to start.
  uint32_t type_id = read_u32_fs(vs);
  FSOBJECT* fso = nullptr;
  if (type_id == T_AT_L13) {
    class_header_once(vs, T_AT_L13);  // the class reader starts at its own header
    fso = atl13_to_fso(read_atl13(vs));
  } else if (type_id == T_AT_TAB_L13) {
    fso = at_tab_l13_to_fso(read_at_tab_l13(vs));  // the class form repeats the type id
  } else if (type_id == T_MUL_L4) {
    // This reader takes the header itself, so both words are given back to the stream.
    vs->pos -= 8;
    fso = mul_l4_to_fso(read_mul_l4(vs));
  } else if (type_id == T_AT_L44) {
    class_header_once(vs, T_AT_L44);
    fso = at_l44_to_fso(read_at_l44(vs));
  } else if (type_id == T_TR_L143) {
    class_header_once(vs, T_TR_L143);
    fso = tr_l143_to_fso(read_tr_l143(vs));
  } else if (type_id == FSO_GENERIC) {
    // In the generic form the second word only marks the container; the real type id is the word
    // after it.
    fso = read_fsobject(vs, read_u32_fs(vs));
  } else {
    // fso stays NULL here, and control still goes on to the common end so that the stream is
    // closed.
    p_reportf(0, "%s: File does not have a compatible file type", name);
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  return fso;
}

// Takes the object's reference off the storage, frees the object record and clears the caller's
// pointer. The storage itself is not freed here, even when its count reaches 0.
extern "C" void free_fso(FSOBJECT** pfso) {
  FSOBJECT* fso = pfso ? *pfso : nullptr;
  if (fso == nullptr) return;
  switch (fso->type_id) {
    case T_AT_L13:
    case T_TR_L143:
    case T_AT_L44:
    case T_MUL_L4:
    case T_TR_LT113:
    case T_MUL_HF:
    case T_AT_LT14:
    case T_AT_LT44:
    case T_MUL_DIR_4: {
      // The count is reached through the storage address, which works only while ref_count is the
      // first field of each of these records. The classes handled below name the field instead.
      uint32_t* count = (uint32_t*)fso->storage;
      if (count != nullptr && *count > 0) (*count)--;
      break;
    }
    case T_TR_D143: {
      TR_D143* d = (TR_D143*)fso->storage;
      if (d != nullptr && d->ref_count > 0) d->ref_count--;
      break;
    }
    case T_AT_DIR_13: {
      AT_DIR_13* d = (AT_DIR_13*)fso->storage;
      if (d != nullptr && d->ref_count > 0) d->ref_count--;
      break;
    }
    // A lazy union is left whole: nothing is freed and the caller's pointer stays set. The same
    // holds for an unknown type, apart from the report.
    case T_LAZY_UNION:
      return;
    default:
      p_reportf(0, "Unknown underlying object type (%u)\n", fso->type_id);
      return;
  }
  if (fso->freeRecord) fso->freeRecord(fso);
  else p_free(fso);
  *pfso = nullptr;
}

extern "C" void check_fso(FSOBJECT* fso) {
  // Casting each slot to a plain pointer lets one table hold function pointers of different types.
  // Every empty slot gets its own report, and the check neither stops the caller nor returns a
  // result.
  const struct {
    const void* slot;
    const char* text;
  } mandatory[] = {
      {(const void*)fso->props, "Incomplete FSO: fso->props\n"},
      {(const void*)fso->getTransX, "Incomplete FSO: fso->getTransX\n"},
      {(const void*)fso->freeTransX, "Incomplete FSO: fso->freeTransX\n"},
      {(const void*)fso->sizeTransX, "Incomplete FSO: fso->sizeTransX\n"},
      {(const void*)fso->firstTransX, "Incomplete FSO: fso->firstTransX\n"},
      {(const void*)fso->nextTransX, "Incomplete FSO: fso->nextTransX\n"},
      {(const void*)fso->getAlph, "Incomplete FSO: fso->getAlph\n"},
      {(const void*)fso->spaceDim, "Incomplete FSO: fso->spaceDim\n"},
      {(const void*)fso->labelsX, "Incomplete FSO: fso->labelsX\n"},
      {(const void*)fso->labelX, "Incomplete FSO: fso->labelX\n"},
  };
  for (const auto& m : mandatory)
    if (m.slot == nullptr) p_report(0, m.text);
}

extern "C" uint32_t count_transitions_fso(FSOBJECT* fso) {
  // An object offering only the old handle protocol counts as 0 here.
  if (fso->nb_states == 0 || fso->firstTransX == nullptr) return 0;
  void* it = fso->getTransX(fso);
  uint32_t n = 0;
  // Lazy objects, whose states are not known before a walk, are counted
  // over what state 0 reaches.
  if (fso->type_id == T_AT_DIR_13 || fso->type_id == T_MUL_DIR_4 || fso->type_id == T_TR_LT113 ||
      fso->nb_states == FSO_NONE) {
    // The loop evaluates reachable once, so its walk is over before the same iterator is used
    // again for counting.
    for (uint32_t s : reachable(fso, it))
      for (void* t = fso->firstTransX(fso, it, s); t != nullptr; t = fso->nextTransX(fso, t)) n++;
  } else {
    for (uint32_t s = 0; s < fso->nb_states; s++)
      for (void* t = fso->firstTransX(fso, it, s); t != nullptr; t = fso->nextTransX(fso, t)) n++;
  }
  fso->freeTransX(fso, it);
  return n;
}

extern "C" uint32_t check_trans_count_fso(FSOBJECT* fso) {
  uint32_t n = count_transitions_fso(fso);
  // A mismatch is only reported: nb_transitions is not corrected and the answer is 1 either way.
  if (n != fso->nb_transitions)
    p_reportf(1, "<fso> has %u transitions, but fso->nb_transitions == %u\n", n, fso->nb_transitions);
  return 1;
}

// Picks the most specific class the tapes and alphabets allow and falls back to the general one.
// With share set the result holds the given alphabets; otherwise they serve only to choose the
// class and the type of new ones.
extern "C" FSOBJECT* new_mul_l4_fso(uint32_t tapes, alph_o** alphabets, uint32_t share) {
  if (tapes == 1 && alphabets != nullptr && alphabets[0] != nullptr && alphabets[0]->type_id == ALP_ASCII) {
    FSOBJECT* fso = atl13_to_fso(init_atl13(1000));
    if (share) fso->setAlph(fso, 0, alphabets[0]);
    return fso;
  }
  if (tapes == 2 && alphabets != nullptr && alphabets[0] != nullptr && alphabets[1] != nullptr &&
      alphabets[0]->type_id == ALP_ASCII && alphabets[1]->type_id == ALP_ASCII) {
    FSOBJECT* fso = tr_l143_to_fso(init_tr_l143(1000));
    if (share) fso->setAlph(fso, 0, alphabets[0]);
    return fso;
  }
  if (tapes == 1 && alphabets != nullptr && alphabets[0] != nullptr && alphabets[0]->type_id == ALP_DIC_D143) {
    AT_L44* a = init_at_l44(1000, nullptr);
    alph_o* alph = share ? alphabets[0] : init_alph_o_from_type(ALP_DIC_D143);
    // The alphabet is stored straight into the record, past setAlph, so its reference has to be
    // counted by hand.
    a->alphabet = alph;
    fso_take_ref(&alph->ref_count, alph->owner);
    return at_l44_to_fso(a);
  }
  if (tapes == 1 && alphabets != nullptr && alphabets[0] != nullptr && alphabets[0]->type_id == ALP_INT) {
    AT_L44* a = init_at_l44(1000, nullptr);
    alph_o* given = alphabets[0];
    alph_o* alph = share ? given : init_alph_o_from_type(given->type_id);
    if (alph != nullptr) {
      a->alphabet = alph;
      fso_take_ref(&alph->ref_count, alph->owner);
      // The epsilon is asked of the alphabet actually installed, which without share is the new
      // one and not the one given.
      if (alph->ops.getEpsilon != nullptr) a->props->tape_value2[0] = alph->ops.getEpsilon(alph);
    }
    return at_l44_to_fso(a);
  }
  MUL_L4* m = init_mul_l4(1000, tapes);
  for (uint32_t t = 0; t < tapes && alphabets != nullptr; t++) {
    alph_o* given = alphabets[t];
    // A tape without a given alphabet keeps whatever init_mul_l4 set up for it.
    if (given == nullptr) continue;
    alph_o* a = share ? given : init_alph_o_from_type(given->type_id);
    if (a == nullptr) continue;
    m->alphabets[t] = a;
    fso_take_ref(&a->ref_count, a->owner);
    if (a->type_id == ALP_INT && a->ops.getEpsilon != nullptr) m->props->tape_value2[t] = a->ops.getEpsilon(a);
  }
  return mul_l4_to_fso(m);
}

extern "C" FSOBJECT* new_empty_fso_like(FSOBJECT* fso) {
  // The byte automaton takes over only the alphabet; the other branches copy the properties as
  // well.
  if (fso->type_id == T_AT_L13) {
    FSOBJECT* out = atl13_to_fso(init_atl13(1000));
    out->setAlph(out, 0, fso->getAlph(fso, 0));
    return out;
  }
  if (fso->type_id == T_AT_L44) {
    FSOBJECT* out = fso->newEmpty(fso);
    copy_props_fso(out->props(out), fso->props(fso));
    return out;
  }
  if (fso->type_id == T_TR_L143) {
    TR_L143* t = init_tr_l143(1000);
    share_output_tr_l143(t, (TR_L143*)fso->storage);
    FSOBJECT* out = tr_l143_to_fso(t);
    out->setAlph(out, 0, fso->getAlph(fso, 0));
    copy_props_fso(out->props(out), fso->props(fso));
    return out;
  }
  uint32_t tapes = fso->spaceDim(fso);
  std::vector<alph_o*> alphs(tapes);
  for (uint32_t t = 0; t < tapes; t++) alphs[t] = fso->getAlph(fso, t);
  // The class follows from the tapes and alphabets, not from the source: a one-tape source over an
  // ALP_ASCII alphabet yields a T_AT_L13 object whatever its own class.
  FSOBJECT* out = new_mul_l4_fso(tapes, alphs.data(), 1);
  if (out != nullptr) copy_props_fso(out->props(out), fso->props(fso));
  return out;
}

// Copies alphabets, state types and transitions, but not the properties. The two objects must be
// different, since target is reset before source is read, and source needs a real state count
// because the loop runs up to nb_states.
extern "C" void copy_fso(FSOBJECT* target, FSOBJECT* source) {
  target->reset(target);
  uint32_t tapes = source->spaceDim(source);
  for (uint32_t t = 0; t < tapes; t++) target->setAlph(target, t, source->getAlph(source, t));
  uint32_t* labels = (uint32_t*)p_alloc(tapes * 4);
  void* it = source->getTransX(source);
  for (uint32_t s = 0; s < source->nb_states; s++) {
    // States are added in source order to an emptied target, so state s has the same number in
    // both. A transition may name a higher state that is added only in a later round.
    target->addState(target);
    target->setStateType(target, s, source->stateType(source, s));
    for (void* x = source->firstTransX(source, it, s); x != nullptr; x = source->nextTransX(source, x)) {
      for (uint32_t t = 0; t < tapes; t++) labels[t] = source->labelX(source, x, t);
      target->addTrans(target, s, labels, source->targetX(source, x));
    }
  }
  source->freeTransX(source, it);
  p_free(labels);
}

// labels holds one tuple of dim words per step, closed by FSO_END where the next tuple would
// begin; scratch needs room for dim words. The longest existing prefix is followed and the rest
// appended as new states. This suits tree-shaped automata: where paths share a state, extending or
// marking it changes all of them.
extern "C" void add_path_fso(FSOBJECT* fso, uint32_t, const uint32_t* labels, uint32_t, void* it, uint32_t* scratch) {
  fso_props* p = fso->props(fso);
  if (fso->nb_states == 0) fso->addState(fso);
  // An empty path makes sure state 0 exists and sets the flag, but leaves the type of state 0 as
  // it was.
  if (labels[0] == FSO_END) {
    FSO_FLAG(p, 6) = 1;
    return;
  }
  uint32_t dim = fso->spaceDim(fso);
  uint32_t cur = 0;
  const uint32_t* tuple = labels;
  while (tuple[0] != FSO_END) {
    void* found = nullptr;
    for (void* x = fso->firstTransX(fso, it, cur); x != nullptr; x = fso->nextTransX(fso, x)) {
      fso->labelsX(fso, scratch, x);
      // All tapes must agree. The first match is taken without backtracking, so among equal labels
      // only the earliest transition is followed.
      if (memcmp(scratch, tuple, dim * 4) == 0) {
        found = x;
        break;
      }
    }
    if (found == nullptr) break;
    // The target is read before the next firstTransX reuses the iterator that found belongs to.
    cur = fso->targetX(fso, found);
    tuple += dim;
  }
  if (tuple[0] == FSO_END) {
    fso->setStateType(fso, cur, FSO_WORD_TYPE);
    FSO_FLAG(p, 6) = 1;
    return;
  }
  while (tuple[0] != FSO_END) {
    // nb_states is the number the next addState will give. With states 0, 1, 2 for "ab", adding
    // "ac" stops in state 1, links it to 3 and then creates state 3.
    fso->addTrans(fso, cur, tuple, fso->nb_states);
    fso->addState(fso);
    cur = fso->nb_states - 1;
    tuple += dim;
  }
  fso->setStateType(fso, cur, FSO_WORD_TYPE);
  FSO_FLAG(p, 6) = 1;
}

extern "C" void display_fso(vstream* vs, FSOBJECT* fso, uint32_t) {
  if (log_calls) p_fprintf(p_stderr(), "display_fso(FILE,FSO,%d)\n", 1);
  uint32_t dim = fso->spaceDim(fso);
  p_fprintf(vs, "FSOBJECT of dimension: %d\n", (int)dim);
  // Both counts are printed before the walk, as stored in the object, and as signed numbers:
  // 4294967295 shows as -1.
  p_fprintf(vs, "\nNUMBER OF STATES  : %d.\n", (int)fso->nb_states);
  p_fprintf(vs, "NUMBER OF TRANSITIONS : %d.\n", (int)fso->nb_transitions);
  dstr* text = init_dstr(16);
  if (fso->firstTransX != nullptr) {
    p_fputs("DYNAMIC OBJECT: The object is created while being displayed.\n", vs);
    void* it = fso->getTransX(fso);
    uint32_t* labels = (uint32_t*)p_alloc(dim * 4);
    // States come out in breadth-first order and unreachable ones are missing, while the
    // old-protocol branch below lists every state by number.
    for (uint32_t s : reachable(fso, it)) {
      p_fprintf(vs, "[%d,%d]:", (int)s, (int)fso->stateType(fso, s));
      for (void* x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x)) {
        fso->labelsX(fso, labels, x);
        print_transition(vs, fso, labels, fso->targetX(fso, x), text);
      }
      p_fputs("\n", vs);
    }
    p_free(labels);
    fso->freeTransX(fso, it);
  } else if (fso->firstTrans != nullptr) {
    uint32_t* labels = (uint32_t*)p_alloc(dim * 4);
    for (uint32_t s = 0; s < fso->nb_states; s++) {
      p_fprintf(vs, "[%d,%d]:", (int)s, (int)fso->stateType(fso, s));
      for (uint32_t h = FSO_firstTrans(fso, s); h != 0; h = FSO_nextTrans(fso, h)) {
        fso->labels(fso, labels, h);
        print_transition(vs, fso, labels, fso->target(fso, h), text);
      }
      p_fputs("\n", vs);
    }
    p_free(labels);
  }
  rm_dstr(text);
}

extern "C" uint32_t fso_first_trans_at(FSOBJECT* fso, uint32_t state, const char* file, int line) {
  warn_deprecated(&warned_first_trans, "FSO_firstTrans", file, line);
  return fso->firstTrans(fso, state);
}

// Has its own flag, so a loop over the old protocol gives two warnings in all, one for each call.
extern "C" uint32_t fso_next_trans_at(FSOBJECT* fso, uint32_t handle, const char* file, int line) {
  warn_deprecated(&warned_next_trans, "FSO_nextTrans", file, line);
  return fso->nextTrans(fso, handle);
}
