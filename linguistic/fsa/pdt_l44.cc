// PDT_L44: the four-tape object with a bottom symbol, copied from a
// four-tape automaton into sorted transition lists, and its writer.
#include <string.h>

#include "mul_dir_4.h"
#include "p_error.h"
#include "p_track.h"

namespace {

const uint32_t kPoolChunk = 10000;

// -1, 0 or 1 as the four labels of a compare with those of b.
int compare(const uint32_t* a, const uint32_t* b) {
  for (int k = 0; k < 4; k++)
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  return 0;
}

}  // namespace

extern "C" PDT_L44* init_pdt_l44(uint32_t capacity) {
  PDT_L44* p = (PDT_L44*)p_calloc(sizeof(PDT_L44));
  p->props = init_props_fso(4);
  p->bottom = FSO_NONE;
  p->capacity = capacity;
  p->states = (pdt_l44_state*)p_calloc((uint32_t)(sizeof(pdt_l44_state) * (capacity ? capacity : 1)));
  p->pool = init_plmr(kPoolChunk);
  return p;
}

extern "C" void free_pdt_l44(PDT_L44* p) {
  if (p == nullptr) return;
  rm_props_fso(p->props);
  p_free(p->states);
  rm_plmr(p->pool);
  p_free(p);
}

extern "C" pdt_l44_trans* add_trans_pdt_l44(PDT_L44* p, uint32_t state, uint32_t l0, uint32_t l1, uint32_t l2,
                                            uint32_t l3, uint32_t target) {
  if (state >= p->capacity) return nullptr;
  const uint32_t labels[4] = {l0, l1, l2, l3};
  pdt_l44_state* s = &p->states[state];
  auto fresh = [&]() {
    pdt_l44_trans* t = (pdt_l44_trans*)alloc_plmr(p->pool, sizeof(pdt_l44_trans));
    t->target = target;
    memcpy(t->labels, labels, sizeof labels);
    t->next = nullptr;
    p->nb_transitions++;
    return t;
  };
  if (s->first == nullptr || compare(labels, s->first->labels) < 0) {
    pdt_l44_trans* t = fresh();
    t->next = s->first;
    s->first = t;
    return t;
  }
  pdt_l44_trans* at = s->first;
  while (compare(at->labels, labels) < 0 && at->next != nullptr) at = at->next;
  for (pdt_l44_trans* same = at; same != nullptr && compare(same->labels, labels) == 0; same = same->next)
    if (same->target == target) return same;
  pdt_l44_trans* t = fresh();
  t->next = at->next;
  at->next = t;
  return t;
}

extern "C" PDT_L44* fso_to_pdt_l44(FSOBJECT* src, const char* bottom) {
  if (src->spaceDim(src) != 4) {
    p_report(0, "The input object should be of dimension 4");
    return nullptr;
  }
  uint32_t n = src->nb_states == FSO_NONE ? 0 : src->nb_states;
  PDT_L44* p = init_pdt_l44(n);
  fso_props* sp = src->props(src);
  for (uint32_t t = 0; t < 4; t++) {
    p->alphabets[t] = src->getAlph ? src->getAlph(src, t) : nullptr;
    if (t < sp->tapes) {
      p->props->tape_value2[t] = sp->tape_value2[t];
      p->props->tape_value3[t] = sp->tape_value3[t];
    }
  }
  uint32_t labels[4];
  void* it = src->getTransX(src);
  for (uint32_t s = 0; s < n; s++) {
    p->states[s].type = src->stateType(src, s);
    for (void* x = src->firstTransX(src, it, s); x != nullptr; x = src->nextTransX(src, x)) {
      src->labelsX(src, labels, x);
      add_trans_pdt_l44(p, s, labels[0], labels[1], labels[2], labels[3], src->targetX(src, x));
    }
  }
  src->freeTransX(src, it);
  p->nb_states = n;
  alph_o* a2 = p->alphabets[2];
  if (bottom != nullptr && a2 != nullptr && a2->ops.getNum != nullptr) p->bottom = a2->ops.getNum(a2, bottom);
  return p;
}

extern "C" void write_pdt_l44(vstream* vs, PDT_L44* p) {
  write_head_fs(vs, FS_FAMILY, T_PDT_L44);
  write_props_fso(vs, p->props);
  write_u32_fs(vs, p->nb_states);
  write_u32_fs(vs, p->nb_transitions);
  write_u32_fs(vs, p->capacity);
  write_u32_fs(vs, ALPH_FRAME_MAGIC);
  for (uint32_t t = 0; t < 4; t++) {
    alph_o* a = p->alphabets[t];
    uint32_t earlier = FSO_NONE;
    for (uint32_t k = 0; k < t && earlier == FSO_NONE; k++)
      if (a != nullptr && p->alphabets[k] == a) earlier = k;
    if (a == nullptr || (t == 1 && p->alphabets[0] == nullptr)) {
      write_u32_fs(vs, FSO_NONE);
    } else if (earlier != FSO_NONE) {
      write_u32_fs(vs, earlier);
    } else {
      write_u32_fs(vs, ALPH_FRAME_MAGIC);
      write_alph_o(vs, a);
    }
  }
  for (uint32_t s = 0; s < p->nb_states; s++) {
    write_u32_fs(vs, p->states[s].type);
    for (pdt_l44_trans* t = p->states[s].first; t != nullptr; t = t->next) {
      for (uint32_t l : t->labels) write_u32_fs(vs, l);
      write_u32_fs(vs, t->target);
    }
    write_u32_fs(vs, FSO_END);
  }
  write_u32_fs(vs, p->bottom);
}
