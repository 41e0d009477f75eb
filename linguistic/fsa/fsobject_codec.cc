// Coded-automaton statistics: the value streams of an automaton walked
// through its slots, the codecs and Huffman tables chosen for them, and the
// automaton list record.
#include "fsobject_codec.h"

#include <string.h>

#include <vector>

#include "p_error.h"
#include "p_track.h"

namespace {

// Every transition of every state, states in order, through one iterator.
template <typename F>
void each_transition(FSOBJECT* a, F&& visit) {
  if (a->nb_states == 0 || a->nb_states == FSO_NONE) return;
  void* it = a->getTransX(a);
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (void* x = a->firstTransX(a, it, s); x != nullptr; x = a->nextTransX(a, x)) visit(s, x);
  a->freeTransX(a, it);
}

uint32_t state_count(FSOBJECT* a) { return a->nb_states == FSO_NONE ? 0 : a->nb_states; }

}  // namespace

// The count given to choose_codec is the number of transitions walked, so a
// record whose stored count is wrong cannot make it read past the values.
extern "C" codec_o* target_codec_fso(FSOBJECT* a) {
  std::vector<uint32_t> offsets;
  each_transition(a, [&](uint32_t s, void* x) { offsets.push_back(a->targetX(a, x) - s); });
  return choose_codec(offsets.data(), (uint32_t)offsets.size(), 0);
}

extern "C" huff* type_huff_fso(FSOBJECT* a) {
  uint32_t counts[256] = {0};
  for (uint32_t s = 0; s < state_count(a); s++) {
    uint32_t type = a->stateType(a, s);
    if (type > 255) {
      p_reportf(0, "The type %d of the state %d is bigger than 255 and cannot be encoded with a HF_ASCII code",
                (int)type, (int)s);
      return nullptr;
    }
    counts[type]++;
  }
  return init_huff(counts);
}

extern "C" codec_o* type_codec_fso(FSOBJECT* a) {
  std::vector<uint32_t> types(state_count(a));
  uint32_t wide = 0;
  for (uint32_t s = 0; s < types.size(); s++) wide |= (types[s] = a->stateType(a, s)) > 255;
  if (!wide) {
    codec_o* c = huff_to_codec(type_huff_fso(a));
    c->id = CODEC_HUFF;
    return c;
  }
  return choose_codec(types.data(), (uint32_t)types.size(), 1);
}

// Labels of 256 or more are left out of the counts: they have no code, and
// encoding one reports it.
extern "C" huff* label_huff_fso(FSOBJECT* a, uint32_t tape) {
  uint32_t counts[256] = {0};
  each_transition(a, [&](uint32_t, void* x) {
    uint32_t label = a->labelX(a, x, tape);
    if (label < 256) counts[label]++;
  });
  return init_huff(counts);
}

extern "C" uint32_t labels_fso(iarr* out, FSOBJECT* a, uint32_t tape) {
  uint32_t n = 0;
  each_transition(a, [&](uint32_t, void* x) {
    if (n >= out->capacity) {
      uint32_t want = 2 * out->capacity > n + 1 ? 2 * out->capacity : n + 1;
      resize_iarr(out, want);
    }
    out->data[n++] = a->labelX(a, x, tape);
  });
  return n;
}

// ---- the automaton list --------------------------------------------------

extern "C" fso_list* init_fso_list(void) {
  fso_list* l = (fso_list*)p_calloc(sizeof(fso_list));
  l->automata = init_parr(20);
  l->text = init_dstr(20);
  l->text2 = init_dstr(20);
  l->blocks = init_parr(20);
  l->last = init_parr(20);
  return l;
}

extern "C" void free_fso_list(fso_list* l) {
  if (l == nullptr) return;
  if (l->ref_count >= 2) {
    if (l->owner == 0) l->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < l->count && i < l->automata->capacity; i++) {
    FSOBJECT* f = (FSOBJECT*)l->automata->data[i];
    if (f != nullptr && f->release != nullptr) f->release(f, 0);
  }
  rm_parr(l->automata);
  rm_dstr(l->text);
  for (uint32_t i = 0; i < l->block_count && i < l->blocks->capacity; i++) p_free(l->blocks->data[i]);
  rm_dstr(l->text2);
  rm_parr(l->blocks);
  rm_parr(l->last);
  p_free(l);
}
