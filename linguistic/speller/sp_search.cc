/*
** The suggestion search: a best-first walk over the correction dictionary
** and the input automaton together, each node a pair of states with the
** cost of the edit moves that led there. Every accepted move becomes one
** new state of the result automaton, a tree whose paths spell candidate
** words; a node where both the dictionary and the input end is a
** suggestion. The heap's tie rules fix the order among equal costs. Both
** variants (default and germanic) run the same moves through one walker.
*/
#include <math.h>
#include <string.h>

#include <vector>

#include "fsobject_prune.h"
#include "p_track.h"
#include "speller.h"

namespace {

static_assert(sizeof(search_node) == 20, "search nodes are the heap's 20-byte elements");
static_assert(offsetof(search_node, cost) == 12, "the heap compares the cost at offset 12");

float weight_of(uint32_t bits) {
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

// A scratch list of the work record doubled until it holds need entries
// (only a state with more transitions than any before grows it).
void make_room(uint32_t** list, uint32_t* cap, uint32_t need) {
  if (need <= *cap) return;
  uint32_t grown_cap = *cap;
  while (grown_cap < need) grown_cap *= 2;
  uint32_t* grown = (uint32_t*)p_alloc(grown_cap * 4);
  memcpy(grown, *list, *cap * 4);
  p_free(*list);
  *list = grown;
  *cap = grown_cap;
}

float cost_of(void* n) { return ((const search_node*)n)->cost; }

// The search heap's sift-down with its comparison written out: a child
// moves up when the comparison of the heap (cmp_cost_node) puts it above,
// i.e. when its cost is not at least the other's.
void sift_down_nodes(heap* h, uint32_t i) {
  void** a = h->nodes;
  const uint32_t n = h->count;
  for (;;) {
    uint64_t l = 2 * (uint64_t)i + 1, r = l + 1;
    uint32_t best = i;
    if (l < n && !(cost_of(a[l]) >= cost_of(a[i]))) best = (uint32_t)l;
    if (r < n && !(cost_of(a[r]) >= cost_of(a[best]))) best = (uint32_t)r;
    if (best == i) return;
    void* t = a[i];
    a[i] = a[best];
    a[best] = t;
    i = best;
  }
}

struct walker {
  speller_answer* a;
  FSOBJECT* dic;
  FSOBJECT* in;
  const sp_phase* ph;
  search_work* w;
  AT_LT12* r;
  heap* h;
  bool germanic;
  float best = 8.0f;
  uint32_t solutions = 0, created = 0, rejected = 0, first_solution = 0;
  uint32_t budget;
  int64_t limit_r, threshold_r;  // the rounded search limit and threshold
  bool fast_heap;                 // the heap orders by cmp_cost_node
  bool full = false;  // the result automaton cannot take another state
  uint32_t dic_eps, in_eps, start;
  void* dit;
  void* iit;
  void* tit;
  search_node node;

  // accept_cost_sp with the limit and the threshold rounded once.
  bool accepts(float cost) const {
    if (sp_round2(cost) > limit_r) return false;
    float above = cost - best;
    return sp_round2(above) <= threshold_r;
  }

  // Tests one move; an accepted one becomes a node, a state and a transition.
  void move(float cost, uint32_t pos, uint32_t dic_state, uint8_t pending, uint32_t label) {
    if (!accepts(cost)) {
      rejected++;
      return;
    }
    take(cost, pos, dic_state, pending, label);
  }

  void take(float cost, uint32_t pos, uint32_t dic_state, uint8_t pending, uint32_t label) {
    if (created >= budget || full) return;
    if (r->nb_states + 1 >= AT_LT12_MAX_STATES || r->last_slot + 4 >= AT_LT12_MAX_SLOT) {
      full = true;
      return;
    }
    created++;
    push_search_node(h, created, pos, dic_state, cost, pending);
    add_state_at_lt12(r);
    add_trans_at_lt12(r, node.result_state, label, created);
  }

  // The dictionary transitions of s as (letter, label, target) triples.
  uint32_t list_dic(uint32_t s) {
    uint32_t n = 0;
    for (void* x = dic->firstTransX(dic, dit, s); x != nullptr; x = dic->nextTransX(dic, x)) {
      make_room(&w->dic_trans, &w->dic_trans_cap, 3 * n + 4);
      uint32_t* t = w->dic_trans + 3 * n++;
      t[0] = dic->labelX(dic, x, 0);
      t[1] = dic->spaceDim(dic) > 1 ? dic->labelX(dic, x, 1) : FSO_NONE;
      t[2] = dic->targetX(dic, x);
    }
    w->dic_trans[3 * n] = FSO_END;
    return n;
  }

  // The input transitions of every input state reachable from 0, listed
  // once per search as (letter, label, weight bits, target) quadruples in
  // the automaton's order, each list closed by FSO_END: the moves and the
  // transpositions read them for every node.
  struct input_lists {
    std::vector<uint32_t> at;    // per input state: 1 + the start of its list, 0 for none yet
    std::vector<uint32_t> data;  // the lists one after another
  };
  input_lists* ins = nullptr;

  void list_inputs() {
    ins->at.assign(1, 0);
    ins->data.clear();
    std::vector<uint32_t> todo{0};
    ins->at[0] = 1;
    while (!todo.empty()) {
      uint32_t p = todo.back();
      todo.pop_back();
      ins->at[p] = (uint32_t)ins->data.size() + 1;
      for (void* x = in->firstTransX(in, iit, p); x != nullptr; x = in->nextTransX(in, x)) {
        uint32_t q = in->targetX(in, x);
        ins->data.insert(ins->data.end(), {in->labelX(in, x, 0), in->labelX(in, x, 1), in->labelX(in, x, 2), q});
        if (q >= ins->at.size()) ins->at.resize((size_t)q + 1, 0);
        if (ins->at[q] == 0) {
          ins->at[q] = 1;  // queued; its start is set when it is listed
          todo.push_back(q);
        }
      }
      ins->data.push_back(FSO_END);
    }
  }

  // The listed input transitions of p, closed by FSO_END.
  const uint32_t* inputs_at(uint32_t p) const {
    static const uint32_t none = FSO_END;
    return p < ins->at.size() && ins->at[p] != 0 ? ins->data.data() + ins->at[p] - 1 : &none;
  }

  // The listed input transitions of p and their number.
  const uint32_t* inputs(uint32_t p, uint32_t* n) const {
    const uint32_t* x = inputs_at(p);
    uint32_t k = 0;
    while (x[4 * k] != FSO_END) k++;
    *n = k;
    return x;
  }

  void expand() {
    const float c = node.cost;
    const uint32_t pos = node.input_pos, ds = node.dic_state;
    uint32_t nd = list_dic(ds);
    if (node.pending != 0) {
      if (!ph->do_transposition) return;
      for (uint32_t k = 0; k < nd; k++) {
        uint32_t* d = w->dic_trans + 3 * k;
        if (d[0] == node.pending) move(c, pos, d[2], 0, node.pending);
      }
      return;
    }
    if (ph->do_whitespaceinsertion && dic->stateType(dic, ds) != 0) move(c + ph->whitespace_cost, pos, start, 0, ' ');
    uint32_t ni = 0;
    const uint32_t* xs = inputs(pos, &ni);
    if (in_eps != FSO_NONE)
      for (uint32_t j = 0; j < ni; j++) {
        const uint32_t* x = xs + 4 * j;
        if (x[1] == in_eps) move(c + weight_of(x[2]), x[3], ds, 0, SP_RESULT_EPSILON);
      }
    if (ph->do_deletion)
      for (uint32_t j = 0; j < ni; j++) {
        const uint32_t* x = xs + 4 * j;
        if (x[0] != SP_BOUNDARY) move((c + ph->delete_cost) + weight_of(x[2]), x[3], ds, 0, SP_RESULT_EPSILON);
      }
    for (uint32_t k = 0; k < nd; k++) {
      const uint32_t l = w->dic_trans[3 * k], m = w->dic_trans[3 * k + 1], t = w->dic_trans[3 * k + 2];
      for (uint32_t j = 0; j < ni; j++) {
        const uint32_t* x = xs + 4 * j;
        const uint32_t xl = x[0], e = x[1], q = x[3];
        const float wt = weight_of(x[2]);
        if (ph->do_identity) {
          if (!ph->do_phonetics) {
            if (l == xl) move((wt + c) + ph->identity_cost, q, t, 0, l);
          } else {
            bool by_epsilon = dic_eps != FSO_NONE && m == dic_eps && e == in_eps;
            bool agree = m == e || by_epsilon;
            bool agree_p3 = (m == e && (germanic || m != SP_BOUNDARY)) || by_epsilon;
            if (l == xl && agree) move((wt + c) + ph->identity_cost, q, t, 0, l);
            else if (l == xl) move((c + ph->identity_spell_cost) + wt, q, t, 0, l);
            else if (agree_p3) move((wt + c) + ph->identity_phon_cost, q, t, 0, l);
          }
        }
        if (ph->do_replacement && l != xl && l != SP_BOUNDARY && xl != SP_BOUNDARY)
          move((wt + c) + ph->replace_cost, q, t, 0, l);
        if (ph->do_transposition && xl != SP_BOUNDARY)
          for (const uint32_t* y = inputs_at(q); y[0] != FSO_END; y += 4) {
            if (y[0] != l) continue;
            float w2 = weight_of(y[2]);
            move(((w2 + c) + wt) + ph->transpose_cost, y[3], t, (uint8_t)xl, l);
          }
      }
      if (ph->do_phonetics && dic_eps != FSO_NONE && m == dic_eps && (germanic || dic_eps != SP_BOUNDARY))
        move(c + ph->identity_phon_cost, pos, t, 0, l);
      if ((ph->do_insertion || ph->do_whitespaceinsertion_compound) && pos != 0) {
        bool allowed = l == ' ' ? ph->do_whitespaceinsertion_compound != 0 : ph->do_insertion != 0;
        float cost = c + (l == ' ' ? ph->whitespace_compound_cost : ph->insert_cost);
        if (!allowed || !accepts(cost)) rejected++;
        else if (l != SP_BOUNDARY) take(cost, pos, t, 0, l);
      }
      if (germanic && pos != 0) {
        float cost = c + 0.2f;
        if (!accepts(cost)) rejected++;
        else if (l == SP_BOUNDARY) take(cost, pos, t, 0, SP_RESULT_EPSILON);
      }
    }
  }

  void run() {
    while (h->count > 0) {
      if (solutions >= SP_MAX_SOLUTIONS || rejected + created >= budget || full) break;
      search_node* top = (search_node*)h->nodes[0];
      node = *top;  // the slot is reused by the next push
      h->nodes[0] = h->nodes[h->count - 1];
      h->nodes[h->count - 1] = top;
      h->count--;
      if (fast_heap) sift_down_nodes(h, 0);
      else sift_down_heap(h, 0);
      if ((germanic || node.pending == 0) && dic->stateType(dic, node.dic_state) != 0 &&
          in->stateType(in, node.input_pos) != 0) {
        set_state_value_at_lt12(r, node.result_state, node.cost == 0.0f ? 0.0001f : node.cost);
        if (node.cost < best) best = node.cost;
        if (solutions++ == 0) first_solution = created;
      }
      expand();
    }
  }
};

uint32_t search(speller_answer* a, FSOBJECT* dic, FSOBJECT* in, uint32_t pi, SPELLER* s, uint32_t* out_states,
                void* rescore_context, bool germanic) {
  walker k;
  k.a = a;
  k.dic = dic;
  k.in = in;
  k.ph = s->context->phases[pi];
  k.w = a->work;
  k.r = k.w->result;
  k.h = &k.w->nodes;
  k.germanic = germanic;
  k.budget = k.ph->maxstates > 0 ? k.ph->maxstates - 1 : 0;
  k.limit_r = sp_round2(SP_SEARCH_LIMIT);
  k.threshold_r = sp_round2(k.ph->threshold);
  k.fast_heap = k.h->cmp == cmp_cost_node;
  k.start = s->start_state != FSO_NONE ? s->start_state : 0;
  fso_props* dp = dic != nullptr ? dic->props(dic) : nullptr;
  k.dic_eps = dp != nullptr && dp->tapes > 1 ? dp->tape_value2[1] : FSO_NONE;
  fso_props* ip = in->props(in);
  k.in_eps = ip->tapes > 1 ? ip->tape_value2[1] : FSO_NONE;
  // 1. start
  reset_at_lt12(k.r);
  k.r->props->tape_value2[0] = SP_RESULT_EPSILON;
  FSO_FLAG(k.r->props, 7) = 1;
  k.h->count = 0;
  add_state_at_lt12(k.r);
  if (dic != nullptr) {
    push_search_node(k.h, 0, 0, k.start, 0.0f, 0);
    k.dit = dic->getTransX(dic);
    k.iit = in->getTransX(in);
    k.tit = in->getTransX(in);
    void* spare = in->getTransX(in);  // the fourth iterator of the search's contract
    thread_local walker::input_lists lists;  // reused, so that a search seldom allocates
    k.ins = &lists;
    k.list_inputs();
    // 2.-6. the loop
    k.run();
    in->freeTransX(in, spare);
    dic->freeTransX(dic, k.dit);
    in->freeTransX(in, k.iit);
    in->freeTransX(in, k.tit);
  }
  // 7. the end
  FSO_FLAG(k.r->props, 1) = 3;
  *out_states = k.r->nb_states;
  if (speller_display) {
    p_fprintf(p_stdout(), "%d States.\n", (int)k.r->nb_states);
    p_fprintf(p_stdout(), "First Solution State: %d.\n", (int)k.first_solution);
  }
  FSOBJECT* f = at_lt12_to_fso(k.r);
  prune_fso(nullptr, f, k.w->renumber, 1);
  if (k.r->ref_count > 0) k.r->ref_count--;
  fso_free_record(f);
  collect_suggestions_sp(a->phase_list, k.ph, a, k.r, s, rescore_context);
  a->state = a->state == 2 ? 3 : 1;
  reset_at_lt12(k.r);
  return a->phase_list->nsolutions;
}

// The '-' bytes of a string deleted.
void drop_dashes(dstr* d) {
  uint64_t n = 0;
  for (uint64_t i = 0; i < d->length; i++)
    if (d->text[i] != '-') d->text[n++] = d->text[i];
  d->length = n;
  d->text[n] = 0;
}

}  // namespace

extern "C" {

uint32_t accept_cost_sp(const sp_phase* phase, float cost, float limit, float best) {
  if (sp_round2(cost) > sp_round2(limit)) return 0;
  float above = cost - best;
  return sp_round2(above) <= sp_round2(phase->threshold);
}

void push_search_node(heap* h, uint32_t result_state, uint32_t input_pos, uint32_t dic_state, float cost,
                      uint8_t pending) {
  if (h->count >= h->capacity) return;
  search_node* n = (search_node*)h->nodes[h->count];
  n->result_state = result_state;
  n->input_pos = (uint16_t)input_pos;
  n->dic_state = dic_state;
  n->cost = cost;
  n->pending = pending;
  uint32_t i = h->count++;
  const bool by_cost = h->cmp == cmp_cost_node;
  while (i > 0) {
    uint32_t parent = (i - 1) / 2;
    // the parent is not dearer (cmp_cost_node written out when it orders)
    if (by_cost ? !(cost_of(h->nodes[parent]) > cost) : h->cmp(h->nodes[parent], h->nodes[i]) >= 0) break;
    void* t = h->nodes[parent];
    h->nodes[parent] = h->nodes[i];
    h->nodes[i] = t;
    i = parent;
  }
}

uint32_t suggestion_sp(speller_answer* a, FSOBJECT* dictionary, FSOBJECT* input, uint32_t phase_index, SPELLER* s,
                       uint32_t* out_states, void* rescore_context) {
  return search(a, dictionary, input, phase_index, s, out_states, rescore_context, false);
}

uint32_t suggestion_germanic_sp(speller_answer* a, FSOBJECT* dictionary, FSOBJECT* input, uint32_t phase_index,
                                SPELLER* s, uint32_t* out_states, void* rescore_context) {
  return search(a, dictionary, input, phase_index, s, out_states, rescore_context, true);
}

void collect_suggestions_sp(SPELLER_SUGGESTIONS* list, const sp_phase* phase, speller_answer* a, AT_LT12* result,
                            SPELLER* s, void* rescore_context) {
  search_work* w = a->work;
  if (result->nb_states > 0) {
    for (uint32_t v = first_path_at_lt12(w->paths, result); v != FSO_NONE; v = next_path_at_lt12(w->paths, result)) {
      path_to_dstr_at_lt12(w->text, w->paths, result);
      w->text->length = strlen(w->text->text);
      if (phase->filter_fn != nullptr && !phase->filter_fn(phase, a->word->text, w->text->text)) continue;
      float cost;
      memcpy(&cost, &v, 4);
      add_suggestion(list, w->text->text, cost);
    }
  }
  if (phase->rescore_fn != nullptr) {
    dstr* word = a->word;
    bool dot = word->length > 0 && word->text[word->length - 1] == '.';
    if (dot) word->text[--word->length] = 0;
    map_word_sp(w->mapped_word, word->text, s, w->context);
    drop_dashes(w->mapped_word);
    for (uint32_t i = 0; i < list->nsolutions; i++) {
      dstr* t = list->solutions[i].text;
      bool tdot = t->length > 0 && t->text[t->length - 1] == '.';
      if (tdot) t->text[--t->length] = 0;
      map_word_sp(w->mapped_text, t->text, s, w->context);
      drop_dashes(w->mapped_text);
      list->solutions[i].cost = phase->rescore_fn(phase, word->text, t->text, w->mapped_word->text,
                                                  w->mapped_text->text, list->solutions[i].cost, rescore_context);
      if (tdot) sp_push_byte(t, '.');
    }
    if (dot) sp_push_byte(word, '.');
  }
  sort_suggestions(list);
  restore_case_suggestions(list, a, s);
}

void restore_case_suggestions(SPELLER_SUGGESTIONS* list, speller_answer* a, SPELLER* s) {
  const uint8_t* upper = nullptr;
  if (s->cases != nullptr) upper = a->second_upper_map ? s->cases->base_upper : s->cases->to_upper;
  uint8_t table[256];
  if (upper != nullptr) {
    // bytes the table does not map stay as they are
    for (int c = 0; c < 256; c++) table[c] = upper[c] != 0 ? upper[c] : (uint8_t)c;
    upper = table;
  }
  restore_case_list(list, a->first_upper, a->all_upper, upper);
}

void merge_suggestions(speller_answer* a) {
  merge_suggestion_lists(&a->merged, a->phase_list, &a->spare);
  a->state = 2;
}

}  // extern "C"
