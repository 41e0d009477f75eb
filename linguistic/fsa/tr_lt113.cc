// TR_LT113: the transducer serialised into one byte string, built from a
// byte transducer in three passes, its stored form with the reader's walk
// over every state, the flat copy and the FSOBJECT slots in both protocols.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"
#include "tr_lt113.h"

// ---- the alphabets both compact transducers share ----------------------

extern "C" alph_o* compact_tr_get_alph(FSOBJECT* f, uint32_t tape) {
  // Tape 0 is the input side and tape 1 the output side; a higher tape has no alphabet and answers
  // null.
  if (tape > 1) return nullptr;
  alph_o** slot = tape == 0 ? &f->alph0 : &f->alph1;
  if (*slot == nullptr) {
    alp_ascii_rec* rec = (alp_ascii_rec*)p_calloc(sizeof(alp_ascii_rec));
    // Epsilon is the character '0' (byte 48), not the byte 0.
    rec->epsilon = '0';
    *slot = init_alph_o_ascii(rec);
    // The object's cache counts as a holder of its own, so the alphabet takes a reference under
    // its own owner.
    fso_take_ref(&(*slot)->ref_count, (*slot)->owner);
  }
  return *slot;
}

// The replaced alphabet is the caller's to release.
extern "C" void compact_tr_set_alph(FSOBJECT* f, uint32_t tape, alph_o* alph) {
  alph_o** slot = tape == 0 ? &f->alph0 : &f->alph1;
  *slot = alph;
  // Null empties the slot, and the next compact_tr_get_alph then builds a fresh default alphabet.
  if (alph != nullptr) fso_take_ref(&alph->ref_count, alph->owner);
}

namespace {

// Least significant byte first: the bytes 06 01 00 read as 6 + 256 = 262.
uint32_t get3(const uint8_t* p) { return p[0] | (p[1] << 8) | ((uint32_t)p[2] << 16); }
// Bits above the 24th are dropped, so a value must stay below TR_LT113_LIMIT to read back
// unchanged through get3.
void put3(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
}

// The offset of state s's first transition, or of its end byte.
uint32_t body(const TR_LT113* t, uint32_t s) { return s < t->size && t->bytes[s] == TR_LT113_TERMINAL ? s + 1 : s; }

// 1 when a whole transition starts at p.
int is_trans(const TR_LT113* t, uint32_t p) {
  // The sum is taken in 64 bits so that an offset near the top of the 32-bit range cannot wrap
  // around and pass. The range test must come first, because it guards the read of bytes[p].
  return (uint64_t)p + 5 <= t->size && t->bytes[p] != TR_LT113_END;
}

}  // namespace

extern "C" TR_LT113* init_tr_lt113(uint32_t size) {
  TR_LT113* t = (TR_LT113*)p_calloc(sizeof(TR_LT113));
  t->props = init_props_fso(2);
  t->size = size;
  // An empty string still gets a block of one byte, so bytes is never a request for zero bytes.
  t->bytes = (uint8_t*)p_calloc(size ? size : 1);
  return t;
}

extern "C" void free_tr_lt113(TR_LT113* t, uint32_t owner) {
  if (t == nullptr) return;
  // While others hold the storage, only a caller naming its owner lowers the count; any other
  // owner changes nothing. With a count of 0 or 1 the storage is freed whatever owner is given.
  if (t->ref_count > 1) {
    if (owner == t->owner) t->ref_count--;
    return;
  }
  rm_props_fso(t->props);
  p_free(t->bytes);
  p_free(t->handles);
  p_free(t);
}

// The first loop fixes the offset of each state and the second writes the string. They cannot be
// merged, since a transition may lead to a state whose offset is not known yet. The source is only
// read and stays the caller's.
extern "C" TR_LT113* tr_l143_to_tr_lt113(TR_L143* src) {
  uint64_t size = 0;
  bool conflict = false;
  uint32_t* offset = (uint32_t*)p_calloc(4 * (src->nb_states + 1));
  for (uint32_t s = 0; s < src->nb_states; s++) {
    trl143_state* st = src->states[s];
    // The limit applies to where a state starts, not to the length of the string. A last state
    // starting at 16777215 is accepted even though its end byte brings the size to 16777216.
    if (size >= TR_LT113_LIMIT) {
      p_free(offset);
      p_report(0, "Unable to do 3-byte tr_lt113 conversion\n");
      return nullptr;
    }
    offset[s] = (uint32_t)size;
    // A state costs one byte if terminal, five per transition and one end byte. One transition
    // makes 6 bytes; a terminal state without transitions makes 2.
    size += st->type != 0 ? 1 : 0;
    for (trl143_trans* x = st->first; x != nullptr; x = x->next) {
      if (TRL143_INPUT(x) == TR_LT113_END)
        p_fprintf(p_stderr(), "Conflict at state %d with END_TRANSI_TR_LT113.\n", (int)s);
      else if (TRL143_INPUT(x) == TR_LT113_TERMINAL)
        p_fprintf(p_stderr(), "Conflict at state %d with IS_TERMINAL_TR_LT113.\n", (int)s);
      // The conflict is remembered instead of returned at once, so the loop goes on and reports
      // later conflicting inputs too.
      conflict |= TRL143_INPUT(x) == TR_LT113_END || TRL143_INPUT(x) == TR_LT113_TERMINAL;
      size += 5;
    }
    size += 1;
  }
  // A marker byte read as an input ends a state early or makes it terminal,
  // so the string would not read back as the transducer it was made from.
  if (conflict) {
    p_free(offset);
    p_report(0, "Unable to do tr_lt113 conversion: the input bytes 254 and 255 are its state markers\n");
    return nullptr;
  }
  // The loop tests only state starts, so the transitions of the last state are not covered there.
  // This keeps the cast to 32 bits below from cutting the size.
  if (size > 0xFFFFFFFFull) {
    p_free(offset);
    p_report(0, "Unable to do 3-byte tr_lt113 conversion\n");
    return nullptr;
  }
  TR_LT113* t = init_tr_lt113((uint32_t)size);
  copy_props_fso(t->props, src->props);
  t->nb_states = src->nb_states;
  t->nb_transitions = src->nb_transitions;
  uint8_t* p = t->bytes;
  for (uint32_t s = 0; s < src->nb_states; s++) {
    // Only whether the type is nonzero survives: a state of type 5 answers 1 from state_type.
    if (src->states[s]->type != 0) *p++ = TR_LT113_TERMINAL;
    for (trl143_trans* x = src->states[s]->first; x != nullptr; x = x->next) {
      p[0] = (uint8_t)TRL143_INPUT(x);
      // Outputs keep their low byte only, so 300 is stored as 44.
      p[1] = (uint8_t)x->output;
      // State numbers end here: a target is stored as the byte offset of its state, and that
      // offset is the state's name for every slot below.
      put3(p + 2, offset[TRL143_TARGET(x)]);
      p += 5;
    }
    *p++ = TR_LT113_END;
  }
  p_free(offset);
  return t;
}

extern "C" void write_tr_lt113(vstream* vs, TR_LT113* t) {
  write_head_fs(vs, FS_FAMILY, T_TR_LT113);
  write_props_fso(vs, t->props);
  // The number of transitions is not written, so a transducer read back carries nb_transitions 0.
  write_u32_fs(vs, t->nb_states);
  write_u32_fs(vs, t->size);
  write_bytes_fs(vs, t->bytes, t->size);
}

// The string read back walks as the slots walk it: nb_states states one
// after the other, each closed by its end byte, filling it exactly, every
// target the offset of one of them.
static int walks_whole(const TR_LT113* t) {
  // One flag per byte of the string, set where a state starts, to check the targets against.
  uint8_t* starts = (uint8_t*)p_calloc(t->size + 1);
  uint32_t p = 0, states = 0;
  int ok = 1;
  while (ok && p < t->size) {
    starts[p] = 1;
    states++;
    // A transition with fewer than five bytes left fails is_trans and ends the walk as not ok.
    for (p = body(t, p); ok && p < t->size && t->bytes[p] != TR_LT113_END; p += 5) ok = is_trans(t, p);
    // Running out of string before an end byte means the last state was never closed.
    if (p >= t->size) ok = 0;
    p++;
  }
  if (states != t->nb_states) ok = 0;
  // Targets need a second walk because they may point forward to states the first had not marked
  // yet. It runs only if the first succeeded, which proved that each state has its end byte; the
  // inner loop relies on that and tests no bound.
  for (uint32_t s = 0; ok && s < t->size;) {
    for (p = body(t, s); t->bytes[p] != TR_LT113_END; p += 5) {
      uint32_t target = get3(t->bytes + p + 2);
      if (target >= t->size || !starts[target]) ok = 0;
    }
    s = p + 1;
  }
  p_free(starts);
  return ok;
}

extern "C" TR_LT113* read_tr_lt113(vstream* vs) {
  read_u32_fs(vs);
  uint32_t type = read_u32_fs(vs);
  if (type != T_TR_LT113) {
    p_report(0, "Incorrect object type\n");
    // A wrong type leaves through p_throw, while the later failures return null.
    p_throw();
  }
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) return nullptr;
  uint32_t nb_states = read_u32_fs(vs);
  uint32_t size = read_u32_fs(vs);
  // With a tape count other than 2 the bytes are not read at all, and the failure takes the same
  // path as a failed read.
  uint8_t* bytes = props->tapes == 2 ? read_bytes_fs(vs, size, 1) : nullptr;
  if (bytes == nullptr) {
    rm_props_fso(props);
    p_report(0, "Incorrect object type\n");
    return nullptr;
  }
  // From here the record owns props and bytes, so a single free_tr_lt113 releases everything when
  // the walk fails.
  TR_LT113* t = (TR_LT113*)p_calloc(sizeof(TR_LT113));
  t->props = props;
  t->nb_states = nb_states;
  t->size = size;
  t->bytes = bytes;
  if (!walks_whole(t)) {
    free_tr_lt113(t, 0);
    p_report(0, "Corrupted transducer: its states do not walk within the string.");
    return nullptr;
  }
  return t;
}

static uint64_t storage_flat_size(const TR_LT113* t) {
  // The sum must cover the same parts that tr_lt113_to_buff lays down: record, props, bytes. The
  // handle table is left out because it can be rebuilt.
  return round4_fs(sizeof(TR_LT113)) + props_flat_size_fs(t->props) + round4_fs(t->size);
}

extern "C" uint64_t tr_lt113_to_buff(TR_LT113* t, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  TR_LT113* c = (TR_LT113*)flat_put_fs(&b, t, sizeof(TR_LT113));
  c->owner = FSA_FLAT_KEEP;
  // The copy must not share the source's handle table; build_handles makes one for it on first
  // use.
  c->handles = nullptr;
  c->handle_count = 0;
  c->props = flat_props_fs(&b, t->props);
  c->bytes = (uint8_t*)flat_put_fs(&b, t->bytes, t->size);
  return b.at;
}

// ---- FSOBJECT slots ------------------------------------------------------

namespace {

TR_LT113* st(FSOBJECT* f) { return (TR_LT113*)f->storage; }
// An iterator of the X protocol is just the byte offset of its current transition, kept in the
// first four bytes of the block from get_trans_x.
uint32_t& at(void* it) { return *(uint32_t*)it; }

// The offsets of every transition in string order, made on first use.
void build_handles(TR_LT113* t) {
  // A table once built stays valid: chg_target_x rewrites target bytes in place and moves no
  // transition.
  if (t->handles != nullptr) return;
  uint32_t n = 0;
  for (uint32_t s = 0; s < t->size;) {
    uint32_t p = body(t, s);
    for (; is_trans(t, p); p += 5) n++;
    s = p + 1;
  }
  t->handles = (uint32_t*)p_calloc(4 * (n + 1));
  t->handle_count = 0;
  for (uint32_t s = 0; s < t->size;) {
    uint32_t p = body(t, s);
    for (; is_trans(t, p); p += 5) t->handles[t->handle_count++] = p;
    s = p + 1;
  }
}
uint32_t handle_of(TR_LT113* t, uint32_t p) {
  build_handles(t);
  uint32_t* end = t->handles + t->handle_count;
  // The walk stored the offsets in rising order, so a binary search works. With handles 0, 5, 10
  // the offset 5 gives handle 2; an offset where no transition starts gives 0.
  uint32_t* h = std::lower_bound(t->handles, end, p);
  return h != end && *h == p ? (uint32_t)(h - t->handles) + 1 : 0;
}
// The offset a handle names; size (no transition) for 0 or a stale one.
uint32_t offset_of(TR_LT113* t, uint32_t h) {
  build_handles(t);
  // The size is never the start of a transition, so is_trans rejects it and callers need no
  // separate test for a bad handle.
  return h == 0 || h > t->handle_count ? t->size : t->handles[h - 1];
}

uint32_t space_dim(FSOBJECT*) { return 2; }
uint32_t state_type(FSOBJECT* f, uint32_t s) { return s < st(f)->size && st(f)->bytes[s] == TR_LT113_TERMINAL; }
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  // The iterator is moved even when the state has no transitions and the answer is null.
  at(it) = body(st(f), s);
  return is_trans(st(f), at(it)) ? it : nullptr;
}
void* next_trans_x(FSOBJECT* f, void* it) {
  at(it) += 5;
  return is_trans(st(f), at(it)) ? it : nullptr;
}
// The answer 0 stands for a bad tape or position as well as for a real byte 0.
uint32_t byte_of(TR_LT113* t, uint32_t p, uint32_t tape) { return tape < 2 && is_trans(t, p) ? t->bytes[p + tape] : 0; }
// From offset p on, the first transition of the state whose byte on the
// tape is the label; size when there is none.
uint32_t scan(TR_LT113* t, uint32_t p, uint32_t label, uint32_t tape) {
  // is_trans stops at the end byte, so the search stays inside one state. The label is cut to its
  // low byte as the converter cuts outputs: 300 finds 44.
  for (; is_trans(t, p); p += 5)
    if (byte_of(t, p, tape) == (label & 0xFF)) return p;
  return t->size;
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  uint32_t p = scan(st(f), body(st(f), s), label, tape);
  // On failure the iterator is left where it was, unlike in next_trans_x.
  if (p == st(f)->size) return nullptr;
  at(it) = p;
  return it;
}
void* next_label_trans_x(FSOBJECT* f, void* it, uint32_t label, uint32_t tape) {
  uint32_t p = scan(st(f), at(it) + 5, label, tape);
  if (p == st(f)->size) return nullptr;
  at(it) = p;
  return it;
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) {
  out[0] = byte_of(st(f), at(it), 0);
  out[1] = byte_of(st(f), at(it), 1);
}
uint32_t label_x(FSOBJECT* f, void* it, uint32_t tape) { return byte_of(st(f), at(it), tape); }
uint32_t target_x(FSOBJECT* f, void* it) {
  return is_trans(st(f), at(it)) ? get3(st(f)->bytes + at(it) + 2) : FSO_NONE;
}
void chg_target_x(FSOBJECT* f, void* it, uint32_t target) {
  // The new target must be the offset of a state's start; the test keeps the write off the end
  // byte.
  if (is_trans(st(f), at(it))) put3(st(f)->bytes + at(it) + 2, target);
}
uint32_t first_trans(FSOBJECT* f, uint32_t s) {
  uint32_t p = body(st(f), s);
  return is_trans(st(f), p) ? handle_of(st(f), p) : 0;
}
uint32_t next_trans(FSOBJECT* f, uint32_t h) {
  uint32_t p = offset_of(st(f), h);
  // Handles run on across states, so h + 1 may belong to the next state. The test at p + 5 finds
  // the end byte and stops there.
  return is_trans(st(f), p) && is_trans(st(f), p + 5) ? h + 1 : 0;
}
uint32_t first_label_trans(FSOBJECT* f, uint32_t s, uint32_t label) {
  uint32_t p = scan(st(f), body(st(f), s), label, 0);
  return p == st(f)->size ? 0 : handle_of(st(f), p);
}
uint32_t next_label_trans(FSOBJECT* f, uint32_t label, uint32_t tape, uint32_t h) {
  uint32_t p = offset_of(st(f), h);
  if (!is_trans(st(f), p)) return 0;
  p = scan(st(f), p + 5, label, tape);
  return p == st(f)->size ? 0 : handle_of(st(f), p);
}
uint32_t label_old(FSOBJECT* f, uint32_t h, uint32_t tape) { return byte_of(st(f), offset_of(st(f), h), tape); }
void labels_old(FSOBJECT* f, uint32_t* out, uint32_t h) {
  out[0] = label_old(f, h, 0);
  out[1] = label_old(f, h, 1);
}
uint32_t target_old(FSOBJECT* f, uint32_t h) {
  uint32_t p = offset_of(st(f), h);
  return is_trans(st(f), p) ? get3(st(f)->bytes + p + 2) : FSO_NONE;
}
void label_to_str(char* buffer, FSOBJECT* f, uint32_t h, uint32_t tape) {
  // The buffer must have room for 1000 bytes; a label of 0 leaves an empty string.
  snprintf(buffer, 1000, "%c", (int)label_old(f, h, tape));
}
uint32_t tape_epsilon(FSOBJECT* f) { return st(f)->props->tape_value2[0]; }
uint32_t tape_label(FSOBJECT* f) { return st(f)->props->tape_value3[0]; }
FSOBJECT* new_empty(FSOBJECT* f) { return tr_lt113_to_fso(init_tr_lt113(st(f)->size)); }
void write_slot(FSOBJECT* f, vstream* vs) {
  // read_slot does not consume this leading type number, so it has to be read before that slot is
  // called.
  write_u32_fs(vs, T_TR_LT113);
  write_tr_lt113(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  TR_LT113* t = read_tr_lt113(vs);
  // A failed read leaves the object as it was.
  if (t == nullptr) return;
  fso_wrap(f, t, &t->ref_count, t->owner, t->nb_states, t->nb_transitions)->type_id = T_TR_LT113;
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  if (f->keep == FSA_FLAT_KEEP) {
    rm_props_fso(st(f)->props);
    p_free(st(f));
    p_free(f);
    return;
  }
  free_tr_lt113(st(f), owner);
  fso_free_record(f);
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
uint64_t mem_size(FSOBJECT* f) { return round4_fs(sizeof(FSOBJECT)) + storage_flat_size(st(f)); }
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  FSOBJECT* fc = flat_object_fs(&b, f);
  // The storage is laid out as a buffer of its own, counted from 0, right where the flat object
  // points, and its length is then added to the total.
  b.at += tr_lt113_to_buff(st(f), fc->storage);
  return round4_fs(b.at);
}

}  // namespace

// The record has its slots but no storage yet; read_slot or tr_lt113_to_fso supplies it, and most
// slots must not be called before that.
extern "C" FSOBJECT* init_tr_lt113_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = space_dim;
  f->stateType = state_type;
  f->firstTrans = first_trans;
  f->nextTrans = next_trans;
  // The announced iterator size must agree with the 8 bytes that get_trans_x allocates.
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
  f->firstLabelTrans = first_label_trans;
  f->nextLabelTrans = next_label_trans;
  f->label = label_old;
  f->labels = labels_old;
  f->target = target_old;
  f->labelToStr = label_to_str;
  f->tapeEpsilon = tape_epsilon;
  f->tapeLabel = tape_label;
  f->newEmpty = new_empty;
  f->getAlph = compact_tr_get_alph;
  f->setAlph = compact_tr_set_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->release = release_slot;
  f->props = props_slot;
  f->tapeFlag = fso_answer_0_tape;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_TR_LT113;
  return f;
}

extern "C" FSOBJECT* tr_lt113_to_fso(TR_LT113* t) {
  // Null passes through, so the result of a failed conversion or read can be handed in directly.
  if (t == nullptr) return nullptr;
  // nb_states is only a count here: states are named by offsets, so counting from 0 up to it does
  // not visit them.
  return fso_wrap(init_tr_lt113_fso(), t, &t->ref_count, t->owner, t->nb_states, t->nb_transitions);
}
