/*
** Phases and the phase driver. A word is corrected phase by phase: each
** phase builds an input automaton from the word (its letters, the other
** case readings, optionally a phonetic label per letter), runs the
** suggestion search over it and merges what it found into one running
** list; the driver finally writes the survivors as text. The SPELLER lends
** its one answer and work record to one word at a time; a speller_session
** owns its own pair for callers that spell concurrently.
*/
#include <ctype.h>
#include <string.h>

#include <initializer_list>

#include "mul_l4.h"
#include "p_error.h"
#include "p_track.h"
#include "pool_set.h"
#include "speller.h"

namespace {

constexpr uint32_t input_capacity = 1000;

// Automaton labels are 32-bit integers, so a weight travels as its bit pattern. memcpy takes the
// bits unchanged, where a cast would cut 0.03 down to 0.
uint32_t bits_of(float f) {
  uint32_t b;
  memcpy(&b, &f, 4);
  return b;
}

uint32_t new_state(FSOBJECT* f) { return f->addState(f) - 1; }

// Tape 0 takes the letter, tape 1 the phonetic label and tape 2 the weight. Tape 1 stays 0 until
// label_phonetic_input overwrites it.
void add_in(FSOBJECT* f, uint32_t from, uint8_t letter, float weight, uint32_t to) {
  uint32_t labels[3] = {letter, 0, bits_of(weight)};
  f->addTrans(f, from, labels, to);
}

bool is_upper(uint8_t c, const case_tab* t) { return t != nullptr ? t->upper_flags[c] != 0 : isupper(c) != 0; }

// The lower-case forms of an upper-case byte: the table's list, or tolower.
void lower_forms(uint8_t c, const case_tab* t, uint8_t* out, uint32_t* n) {
  *n = 0;
  // Without a table there is exactly one form, and a byte tolower does not change comes back as
  // itself.
  if (t == nullptr) {
    out[(*n)++] = (uint8_t)tolower(c);
    return;
  }
  // A byte without a list yields no forms, so the callers' loops over the count add no transition
  // for it.
  if (t->lower_of[c] == nullptr) return;
  // The cap of 255 keeps the writes inside the callers' 256-byte buffer.
  for (const char* p = t->lower_of[c]; *p && *n < 255; p++) out[(*n)++] = (uint8_t)*p;
}

bool any_variant(const char* w, const case_tab* t) {
  if (t == nullptr) return false;
  for (const uint8_t* p = (const uint8_t*)w; *p; p++)
    if (t->accent_flags[*p]) return true;
  return false;
}

void clear_case_flags(speller_answer* a) {
  a->trailing_dot = a->first_upper = a->all_upper = a->second_upper_map = 0;
}

// The case flags are left alone here because build_input_automaton_sp clears and sets them anew
// for each phase.
void reset_answer(speller_answer* a, const char* word) {
  a->state = 0;
  empty_suggestions(a->merged);
  empty_suggestions(a->phase_list);
  set_dstr(a->word, word);
}

// One phase of a driver: input automaton, phonetic labels, search, merge.
uint32_t run_phase(speller_answer* a, SPELLER* s, uint32_t i, void* rescore_context) {
  sp_phase* p = s->context->phases[i];
  if (p == nullptr) return 0;
  // The automaton is rebuilt for each phase, since its weights come from the phase. Rebuilding
  // also puts the phonetic labels back to 0, so phonetic_key_sp has to follow it.
  build_input_automaton_sp(a, a->word->text, s, p);
  if (p->do_phonetics) phonetic_key_sp(a, s);
  uint32_t states = 0;
  uint32_t found = s->germanic ? suggestion_germanic_sp(a, s->combined, a->input, i, s, &states, rescore_context)
                               : suggestion_sp(a, s->combined, a->input, i, s, &states, rescore_context);
  if (speller_display) {
    p_fprintf(p_stdout(), "Suggestions for phase %d (unordered):\n", (int)i);
    dump_suggestions(p_stdout(), a->phase_list);
  }
  // The phase's finds move into the running list before phase_list is emptied for the next phase.
  // The count returned is that of the search, taken before the merge.
  merge_suggestions(a);
  clear_case_flags(a);
  empty_suggestions(a->phase_list);
  return found;
}

void release_work_pool_item(void* item) { free_search_work((search_work*)item); }

// The comma expression runs the registration during static initialisation; the constant itself is
// just 0.
const int speller_work_registered = (set_pool_set2_release(POOL_SET2_SPELLER_WORK, rm_speller_work_pool), 0);

}  // namespace

extern "C" {

// A shared pool loses one reference. The last holder releases the items through free_search_work,
// so a record with further references outlives the pool.
void rm_speller_work_pool(void* pool) {
  speller_work_pool* p = (speller_work_pool*)pool;
  if (p == nullptr) return;
  if (p->ref_count > 1) {
    p->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < p->count; i++) release_work_pool_item(get_parr(p->items, i));
  rm_parr(p->items);
  p_free(p);
}

void resize_search_heap(heap* h, uint32_t n) {
  if (n > SP_HEAP_LIMIT) n = SP_HEAP_LIMIT;
  resize_heap(h, n);
}

speller_answer* init_speller_answer(void) {
  speller_answer* a = (speller_answer*)p_calloc(sizeof(speller_answer));
  a->ref_count = 1;
  a->word = init_dstr(100);
  a->merged = init_suggestions();
  a->phase_list = init_suggestions();
  a->spare = init_suggestions();
  return a;
}

// The work record is borrowed and is not freed here; its owner does that. With keep set, a shared
// answer does not even lose a reference.
void free_speller_answer(speller_answer* a) {
  if (a == nullptr) return;
  if (a->ref_count > 1) {
    if (!a->keep) a->ref_count--;
    return;
  }
  rm_dstr(a->word);
  // Gives back the reference build_input_automaton_sp took; the work record holds its own.
  if (a->input != nullptr) a->input->release(a->input, 0);
  free_suggestions(a->merged);
  free_suggestions(a->phase_list);
  free_suggestions(a->spare);
  p_free(a);
}

search_work* init_search_work(void) {
  search_work* w = (search_work*)p_calloc(sizeof(search_work));
  w->ref_count = 1;
  w->none = FSO_NONE;
  w->pairs = init_lset2(100);
  w->pool = init_plmr(2000);
  w->input_store = init_mul_l4(input_capacity, 3);
  w->input = mul_l4_to_fso(w->input_store);
  w->input->ref_count = 1;
  w->result = init_at_lt12(AT_LT12_FLOAT);
  w->renumber = init_iarr(1000);
  w->text = init_dstr(50);
  w->mapped_word = init_dstr(50);
  w->mapped_text = init_dstr(50);
  w->context = init_dstr(50);
  w->paths = init_path_cursor_at_lt12();
  init_heap(&w->nodes);
  // The capacity counts 32-bit entries, not bytes: 1024 entries fill 4096 bytes.
  w->dic_trans_cap = 4096 / 4;
  w->dic_trans = (uint32_t*)p_alloc(w->dic_trans_cap * 4);
  for (auto& b : w->scratch) b = (uint8_t*)p_calloc(2048);
  return w;
}

void reset_search_work(search_work* w) {
  reset_at_lt12(w->result);
  reset_mul_l4(w->input_store);
  // The FSOBJECT keeps its own counts beside the store, so resetting the store alone would leave
  // it reporting the previous word's states.
  w->input->nb_states = 0;
  w->input->nb_transitions = 0;
  clear_lset2(w->pairs);
  reset_plmr(w->pool);
  for (dstr* d : {w->text, w->mapped_word, w->mapped_text, w->context}) set_dstr(d, "");
  w->nodes.count = 0;
}

void free_search_work(search_work* w) {
  if (w == nullptr) return;
  if (w->ref_count > 1) {
    if (!w->keep) w->ref_count--;
    return;
  }
  rm_lset2(w->pairs);
  rm_plmr(w->pool);
  w->input->release(w->input, 0);
  free_at_lt12(w->result, 0);
  rm_iarr(w->renumber);
  for (dstr* d : {w->text, w->mapped_word, w->mapped_text, w->context}) rm_dstr(d);
  free_path_cursor_at_lt12(w->paths);
  free_heap(&w->nodes);
  p_free(w->dic_trans);
  for (auto& b : w->scratch) p_free(b);
  p_free(w);
}

speller_session* init_speller_session(void) {
  speller_session* s = (speller_session*)p_calloc(sizeof(speller_session));
  s->ref_count = 1;
  s->answer = init_speller_answer();
  s->work = init_search_work();
  // The answer borrows the session's work record without raising its reference count.
  s->answer->work = s->work;
  s->matrix = init_edit_matrix();
  return s;
}

void free_speller_session(speller_session* s) {
  if (s == nullptr) return;
  if (s->ref_count > 1) {
    if (!s->keep) s->ref_count--;
    return;
  }
  // Detached first, so that an answer someone else still holds is not left pointing at a freed
  // work record.
  s->answer->work = nullptr;
  free_speller_answer(s->answer);
  free_search_work(s->work);
  // The token state can be freed only through the object that made it, hence the test for both.
  if (s->token != nullptr && s->token_maker != nullptr) s->token_maker->freeTokenState(s->token_maker, s->token, 0);
  free_edit_matrix(s->matrix);
  p_free(s);
}

// States 0 to n spell the word, with n accepting, and other readings are added as parallel paths
// ending in n. "IBM" (n = 3) gets the extra states 4 and 5: "ibm" runs 0, 4, 5, 3 and "Ibm" runs
// 0, 1, 5, 3. State numbers are computed, not looked up, so the states must be created in this
// order from an emptied automaton.
void build_input_automaton_sp(speller_answer* a, const char* word, SPELLER* s, const sp_phase* phase) {
  search_work* w = a->work;
  FSOBJECT* f = w->input;
  const case_tab* t = s->cases;
  clear_case_flags(a);
  reset_mul_l4(w->input_store);
  f->nb_states = 0;
  f->nb_transitions = 0;
  uint32_t n = (uint32_t)strlen(word);
  const uint8_t* b = (const uint8_t*)word;
  // 1. the word itself
  for (uint32_t i = 0; i <= n; i++) new_state(f);
  for (uint32_t i = 0; i < n; i++) add_in(f, i, b[i], 0, i + 1);
  f->setStateType(f, n, FSO_WORD_TYPE);
  // A final dot may belong to the word or end a sentence, so the state before it accepts too:
  // "etc." can also be read as "etc".
  if (n > 0 && b[n - 1] == '.') {
    f->setStateType(f, n - 1, FSO_WORD_TYPE);
    a->trailing_dot = 1;
  }
  uint8_t forms[256];
  uint32_t count = 0;
  // A single capital letter counts as all capitals, so it takes this branch and not the one for
  // capitalised words.
  bool all_caps = n >= 1;
  for (uint32_t i = 0; i < n && all_caps; i++)
    all_caps = t != nullptr ? t->upper_flags[b[i]] != 0 : isalpha(b[i]) && !islower(b[i]);
  if (all_caps) {
    // 2. the lowered chain n+1 .. 2n-1, and the capitalised reading
    a->all_upper = 1;
    if (any_variant(word, t)) a->second_upper_map = 1;
    for (uint32_t i = 1; i < n; i++) new_state(f);
    for (uint32_t i = 0; i < n; i++) {
      uint32_t from = i == 0 ? 0 : n + i;
      uint32_t to = i + 1 == n ? n : n + i + 1;
      lower_forms(b[i], t, forms, &count);
      // The cost is charged on the first letter alone, so lowering a whole word costs the same
      // whatever its length.
      for (uint32_t k = 0; k < count; k++) add_in(f, from, forms[k], i == 0 ? phase->upper_to_lower_cost : 0, to);
    }
    // The capitalised reading leaves the original path after its first letter and joins the
    // lowered chain. With two letters there is no chain state left to join, so it goes straight to
    // n.
    if (n >= 2) {
      uint32_t to = n == 2 ? n : n + 2;
      lower_forms(b[1], t, forms, &count);
      for (uint32_t k = 0; k < count; k++) add_in(f, 1, forms[k], phase->upper_to_lower_cost, to);
    }
  } else if (n > 0 && is_upper(b[0], t)) {
    // 3. a capitalised word: its lower-case reading
    a->first_upper = 1;
    if (any_variant(word, t)) a->second_upper_map = 1;
    lower_forms(b[0], t, forms, &count);
    // Lowering the first letter of a capitalised word is free, unlike the lowered reading of an
    // all-capitals word.
    for (uint32_t k = 0; k < count; k++) add_in(f, 0, forms[k], 0, 1);
  }
  bool no_upper = true;
  // With a table, digits and signs do not stop the upper-case readings. Without one, every byte
  // must be a lower-case letter, so "abc1" gets none.
  for (uint32_t i = 0; i < n && no_upper; i++)
    no_upper = t != nullptr ? t->upper_flags[b[i]] == 0 : islower(b[i]) != 0;
  if (no_upper && n > 0) {
    // 4. the upper-case readings
    for (uint32_t i = 0; i < n; i++) {
      // Later letters turn to upper case at no cost, so "nato" reads as "NATO" for the first
      // letter's weight alone.
      float first = i == 0 ? phase->first_letter_to_upper_weight : 0;
      if (t == nullptr) {
        add_in(f, i, (uint8_t)toupper(b[i]), first, i + 1);
        continue;
      }
      uint8_t u = t->to_upper[b[i]], U = t->base_upper[b[i]];
      if (u == 0) continue;
      if (t->lower_of[u] != nullptr)
        for (const uint8_t* v = (const uint8_t*)t->lower_of[u]; *v; v++)
          if (*v != b[i]) add_in(f, i, *v, phase->variant_weight, i + 1);
      if (U != 0) add_in(f, i, U, first, i + 1);
      if (t->family_of[u] != nullptr)
        for (const uint8_t* v = (const uint8_t*)t->family_of[u]; *v; v++)
          if (*v != U) add_in(f, i, *v, i == 0 ? first + phase->variant_weight : phase->variant_weight, i + 1);
    }
  }
  // 5. attached to the answer
  if (a->input != f) {
    // Runs when the answer does not yet hold this automaton. Taking a reference on every rebuild
    // would raise the count phase by phase and the automaton would never be freed.
    if (a->input != nullptr) a->input->release(a->input, 0);
    a->input = f;
    f->ref_count++;
  }
}

void phonetic_key_sp(speller_answer* a, SPELLER* s) {
  search_work* w = a->work;
  dstr* lower = w->mapped_text;
  set_dstr(lower, a->word->text);
  // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
  // accept.
  for (uint64_t i = 0; i < lower->length; i++) lower->text[i] = (char)tolower((uint8_t)lower->text[i]);
  dstr* key = w->mapped_word;
  set_dstr(key, "");
  // One key byte is pushed per letter, so an index in the key is also a position in the word.
  for (uint32_t p = 0; p < lower->length; p++) sp_push_byte(key, map_letter_sp(s, lower->text, p, w->context));
  label_phonetic_input(a, key->text, s);
}

// A state's mark is its distance from the start plus one, and its outgoing transitions get the key
// byte at mark - 1. In "IBM", states 1 and 4 both carry mark 2, so "B" and "b" share key byte 1.
// One pass in number order is enough because the builder's numbering lets a state be marked before
// its turn comes.
void label_phonetic_input(speller_answer* a, const char* key, SPELLER* s) {
  FSOBJECT* f = a->input;
  uint32_t n = f->nb_states;
  uint32_t keylen = (uint32_t)strlen(key);
  iarr* marks = a->work->renumber;
  resize_iarr(marks, n + 1);
  for (uint32_t i = 0; i < n; i++) marks->data[i] = 0;
  if (n > 0) marks->data[0] = 1;
  void* it = f->getTransX(f);
  for (uint32_t st = 0; st < n; st++) {
    uint32_t m = marks->data[st];
    if (!(m > 0 && m < n + 10)) continue;
    for (void* x = f->firstTransX(f, it, st); x != nullptr; x = f->nextTransX(f, x)) {
      uint32_t to = f->targetX(f, x);
      if (to < n && marks->data[to] == 0) marks->data[to] = m + 1;
      f->chgLabelX(f, x, 1, m - 1 < keylen ? (uint8_t)key[m - 1] : 0);
    }
    // Lifts the mark out of the range tested above: with 6 states, mark 1 becomes 16, the first
    // value refused.
    marks->data[st] += n + 9;
  }
  f->freeTransX(f, it);
  FSOBJECT* d = s->core != nullptr ? s->core->correction : nullptr;
  fso_props* ip = f->props(f);
  if (d != nullptr && ip->tapes > 1) {
    fso_props* dp = d->props(d);
    // Tape 1 of the input takes over the setting of the correction dictionary's tape 1, or
    // FSO_NONE if the dictionary has no such tape.
    ip->tape_value2[1] = dp->tapes > 1 ? dp->tape_value2[1] : FSO_NONE;
  }
}

uint32_t suggest_word_sp(dstr* out_text, uint32_t* out_offsets, char separator, const char* word, SPELLER* s) {
  speller_answer* a = lend_speller_records(s);
  if (a == nullptr) return 0;
  if (a->work == nullptr) {
    s->answer_free = 1;
    return 0;
  }
  reset_answer(a, word);
  bool found = false;
  SPELLER_CONTEXT* c = s->context;
  for (uint32_t i = 0; i < c->nb_phases; i++) {
    sp_phase* p = c->phases[i];
    // Once something is found, the loop ends at the first phase that is not mandatory. A mandatory
    // phase behind it is not run either.
    if (found && (p == nullptr || !p->mandatory)) break;
    if (run_phase(a, s, i, nullptr) != 0) found = true;
  }
  uint32_t n = write_suggestions_sp(out_text, out_offsets, nullptr, separator, a->merged, c->max_suggestions,
                                    c->global_threshold);
  // The text is already written, so the lists can go. The clearing comes before the records are
  // returned, as another word may claim them from then on.
  reset_search_work(s->work);
  empty_suggestions(a->merged);
  empty_suggestions(a->phase_list);
  empty_suggestions(a->spare);
  set_dstr(a->word, "");
  a->state = 0;
  return_speller_records(s);
  return n;
}

// Unlike suggest_word_sp, this runs every phase whatever was found, and works on the caller's
// answer, which must have a work record attached. Nothing is cleared at the end: the merged list
// stays readable until the next call resets it.
uint32_t spell_word_sp(dstr* out_text, uint32_t* out_offsets, float* out_costs, char separator, const char* word,
                       SPELLER* s, speller_answer* a, void* rescore_context) {
  SPELLER_CONTEXT* c = s->context;
  uint32_t most = 0;
  for (uint32_t i = 0; i < c->nb_phases; i++)
    if (c->phases[i] != nullptr && c->phases[i]->maxstates > most) most = c->phases[i]->maxstates;
  // The heap is sized once for the most demanding phase, within SP_HEAP_LIMIT.
  resize_search_heap(&a->work->nodes, most);
  reset_answer(a, word);
  for (uint32_t i = 0; i < c->nb_phases; i++) run_phase(a, s, i, rescore_context);
  return write_suggestions_sp(out_text, out_offsets, out_costs, separator, a->merged, c->max_suggestions,
                              c->global_threshold);
}

}  // extern "C"
