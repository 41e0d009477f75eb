/*
** Word acceptance: whether a word stands as it is, for a SPELLER (on its
** lent work record) and for a speller bundle (on the caller's session).
** The order is the fast list, the checking automaton, Roman numerals, the
** ignore list and the user dictionaries, then case and accent readings of
** the word against the checking automaton.
*/
#include <ctype.h>
#include <string.h>

#include "p_error.h"
#include "sp_bundle.h"

namespace {

bool first_upper(uint8_t c, const case_tab* t) { return t != nullptr ? t->upper_flags[c] != 0 : isupper(c) != 0; }

bool has_variant_mark(const char* word, const case_tab* t) {
  for (const uint8_t* p = (const uint8_t*)word; *p; p++)
    if (t->accent_flags[*p]) return true;
  return false;
}

bool roman_numeral(const char* word) {
  for (const char* p = word; *p; p++)
    if (strchr("CDILVX", *p) == nullptr) return false;
  return true;
}

// The lower-case and the upper-case readings of a byte (without
// repetition), for the case variants.
void add_form(uint8_t* forms, uint32_t* n, uint8_t c) {
  if (c == 0) return;
  for (uint32_t i = 0; i < *n; i++)
    if (forms[i] == c) return;
  forms[(*n)++] = c;
}

uint32_t lower_forms(uint8_t c, const case_tab* t, uint8_t* forms) {
  uint32_t n = 0;
  if (t->lower_of[c] != nullptr)
    for (const uint8_t* v = (const uint8_t*)t->lower_of[c]; *v; v++) add_form(forms, &n, *v);
  if (!t->upper_flags[c]) add_form(forms, &n, c);
  return n;
}

uint32_t upper_forms(uint8_t c, const case_tab* t, uint8_t* forms) {
  uint32_t n = 0;
  if (t->upper_flags[c]) add_form(forms, &n, c);
  uint8_t u = t->upper_flags[c] ? c : t->to_upper[c];
  add_form(forms, &n, u);
  if (u != 0 && t->family_of[u] != nullptr)
    for (const uint8_t* v = (const uint8_t*)t->family_of[u]; *v; v++)
      if (t->upper_flags[*v]) add_form(forms, &n, *v);
  return n;
}

// Pops the dearest node of a search heap into out.
void pop_node(heap* h, search_node* out) {
  search_node* top = (search_node*)h->nodes[0];
  *out = *top;
  h->nodes[0] = h->nodes[h->count - 1];
  h->nodes[h->count - 1] = top;
  h->count--;
  sift_down_heap(h, 0);
}

uint32_t budget_of(SPELLER* s) {
  uint32_t m = s->context->maxstates;
  return m > 0 ? m - 1 : 0;
}

// A user-dictionary check that falls back on nothing borrowed.
uint32_t in_user_dics(const char* word, SPELLER* s, search_work* work) {
  return s->context->uses_user_dic == 1 && check_user_dics_sp(word, s, work);
}

uint32_t in_ignore(const char* word, SPELLER* s) {
  if (s->ignore != nullptr) {
    const AT_L13* a = s->ignore;
    uint32_t state = 0;
    for (const uint8_t* p = (const uint8_t*)word; *p; p++) {
      if (state >= a->nb_states) return 0;
      const atl13_trans* x = a->states[state]->first;
      while (x != nullptr && ATL13_LABEL(x) != *p) x = x->next;
      if (x == nullptr) return 0;
      state = ATL13_TARGET(x);
    }
    return state < a->nb_states && a->states[state]->type != 0;
  }
  return s->ignore_table != nullptr && isin_at_tab_l13(word, s->ignore_table) != FSO_NONE;
}

// Steps 1 to 6. Step 2 borrows the lent record, or for a bundle runs on a
// session made for the check (only when it runs); variant_work serves
// steps 5 and 6.
struct acceptance {
  SPELLER* s;
  search_work* variant_work;
  bool bundle;
  speller_session* temporary = nullptr;

  ~acceptance() { free_speller_session(temporary); }

  uint32_t in_checking(const char* word) {
    if (bundle) {
      if (temporary == nullptr) temporary = init_speller_session();
      return check_in_checking_automaton(word, s, temporary->work);
    }
    if (!s->work_free) {
      p_report(P_ERROR, "The speller cannot recognize several words simultaneously.");
      return 0;
    }
    s->work_free = 0;
    uint32_t ok = check_in_checking_automaton(word, s, s->work);
    s->work_free = 1;
    return ok;
  }

  uint32_t run(char* word) {
    core_init* c = s->core;
    const case_tab* t = s->cases;
    bool complete = c == nullptr || c->checking_complete != 0;
    // 1. the fast list
    if (c != nullptr && c->complete != nullptr) {
      if (is_dic_word(word, c->complete)) return 1;
      uint32_t ok = 0;
      if (word[0] != 0 && is_all_upper_sp(word, t)) {
        dstr* scratch = init_dstr(100);
        lower_word_sp(scratch, word, t);
        ok = is_dic_word(scratch->text, c->complete);
        rm_dstr(scratch);
      } else if (word[0] != 0 && first_upper((uint8_t)word[0], t)) {
        char first = word[0];
        word[0] = (char)tolower((uint8_t)first);
        ok = is_dic_word(word, c->complete);
        word[0] = first;
      }
      if (ok) return 1;
    }
    // 2. the checking automaton
    if (!complete && in_checking(word)) return 1;
    // 3. Roman numerals
    if (roman_numeral(word)) return 1;
    if (bundle && complete) return 0;
    // 4. the ignore list and the user dictionaries
    search_work* uw = variant_work;
    if (s->context->uses_ignore == 1 && in_ignore(word, s)) return 1;
    if (in_user_dics(word, s, uw)) return 1;
    if (complete) return 0;
    // 5. case and accent readings
    uint32_t ok = 0;
    bool all_upper = is_all_upper_sp(word, t);
    if (all_upper && word[0] != 0) {
      dstr* scratch = init_dstr(100);
      lower_word_sp(scratch, word, t);
      ok = check_in_checking_automaton(scratch->text, s, variant_work);
      if (!ok) {
        first_kept_lower_sp(scratch, word, t);
        if (t != nullptr) scratch->text[0] = word[0];
        ok = check_in_checking_automaton(scratch->text, s, variant_work);
      }
      rm_dstr(scratch);
    } else if (word[0] != 0 && first_upper((uint8_t)word[0], t)) {
      uint8_t first = (uint8_t)word[0];
      if (isupper(first)) {
        word[0] = (char)tolower(first);
        ok = check_in_checking_automaton(word, s, variant_work) || in_user_dics(word, s, uw);
        word[0] = (char)first;
      }
      if (!ok && t != nullptr && t->upper_flags[first]) {
        if (!has_variant_mark(word, t)) {
          ok = check_case_variants(word, s, 1, variant_work);
        } else if (t->lower_of[first] != nullptr && t->lower_of[first][0] != 0) {
          word[0] = t->lower_of[first][0];
          ok = check_in_checking_automaton(word, s, variant_work) || in_user_dics(word, s, uw);
          word[0] = (char)first;
        }
      }
    }
    if (ok) return 1;
    // 6. the case variants of a word in capitals
    if (t != nullptr && all_upper && !has_variant_mark(word, t)) return check_case_variants(word, s, 0, variant_work);
    return 0;
  }
};

// The search over (word position, variant chain, checking state) nodes
// with the work record's heap: a node at the end of the word accepts when
// its checking state is final; else each transition whose label the
// reading allows at the position moves on, an epsilon one stays. Ends at
// the context's node limit.
template <typename Allows>
uint32_t search_checking(const char* word, SPELLER* s, search_work* work, Allows allows) {
  FSOBJECT* f = s->core != nullptr ? s->core->checking : nullptr;
  if (f == nullptr || work == nullptr) return 0;
  uint32_t n = (uint32_t)strlen(word);
  uint32_t eps = f->props(f)->tape_value2[0];
  uint32_t budget = budget_of(s);
  heap* h = &work->nodes;
  h->count = 0;
  uint32_t counter = 0;
  push_search_node(h, counter++, 0, 0, 0.0f, 0);
  uint32_t accepted = 0;
  void* it = f->getTransX(f);
  search_node node;
  while (h->count > 0 && !accepted && counter < budget) {
    pop_node(h, &node);
    if (node.input_pos >= n && f->stateType(f, node.dic_state) != 0) {
      accepted = 1;
      break;
    }
    for (void* x = f->firstTransX(f, it, node.dic_state); x != nullptr; x = f->nextTransX(f, x)) {
      uint32_t l = f->labelX(f, x, 0), chain = node.pending;
      if (node.input_pos < n && l < 256 && allows(node.input_pos, node.pending, (uint8_t)l, &chain))
        push_search_node(h, counter++, node.input_pos + 1u, f->targetX(f, x), 0.0f, (uint8_t)chain);
      else if (l == eps)
        push_search_node(h, counter++, node.input_pos, f->targetX(f, x), 0.0f, node.pending);
    }
  }
  f->freeTransX(f, it);
  h->count = 0;
  return accepted;
}

}  // namespace

extern "C" {

uint32_t check_in_checking_automaton(const char* word, SPELLER* s, search_work* work) {
  const uint8_t* b = (const uint8_t*)word;
  return search_checking(word, s, work, [b](uint32_t pos, uint32_t, uint8_t c, uint32_t* chain) {
    *chain = 0;
    return c == b[pos];
  });
}

uint32_t check_case_variants(const char* word, SPELLER* s, uint32_t first_only, search_work* work) {
  FSOBJECT* f = s->core != nullptr ? s->core->checking : nullptr;
  const case_tab* t = s->cases;
  if (f == nullptr || t == nullptr || work == nullptr) return 0;
  uint32_t n = (uint32_t)strlen(word);
  if (n == 0) return 0;
  const uint8_t* b = (const uint8_t*)word;
  // The variant states: position i of the word on the upper chain (pending
  // 1) or the lower chain (pending 0); the first-only automaton reads its
  // later bytes literally (pending 2).
  auto allows = [&](uint32_t pos, uint32_t chain, uint8_t c, uint32_t* next_chain) -> bool {
    uint8_t forms[64];
    if (first_only) {
      *next_chain = 2;
      if (pos > 0) return c == b[pos];
      uint32_t k = upper_forms(b[0], t, forms);
      for (uint32_t i = 0; i < k; i++)
        if (forms[i] == c) return true;
      k = lower_forms(b[0], t, forms);
      for (uint32_t i = 0; i < k; i++)
        if (forms[i] == c) return true;
      return false;
    }
    bool up = pos == 0 || chain == 1;
    if (up) {
      uint32_t k = upper_forms(b[pos], t, forms);
      for (uint32_t i = 0; i < k; i++)
        if (forms[i] == c) {
          *next_chain = 1;
          return true;
        }
    }
    if (pos == 0 || chain == 0 || pos == 1) {  // the lower chain, and the capitalised reading
      uint32_t k = lower_forms(b[pos], t, forms);
      for (uint32_t i = 0; i < k; i++)
        if (forms[i] == c) {
          *next_chain = 0;
          return true;
        }
    }
    return false;
  };
  return search_checking(word, s, work, allows);
}

uint32_t accept_word_sp(char* word, SPELLER* s) {
  acceptance a{s, s->work, false};
  // steps 5 and 6 run on the lent record too
  if (!s->work_free) a.variant_work = nullptr;
  return a.run(word);
}

uint32_t accept_word_with_bundle(char* word, speller_bundle* b, speller_session* session) {
  if (b->excluded != nullptr && find_sdic(word, b->excluded) != FSO_NONE) return 1;
  if (b->dic != nullptr && is_dic_word(word, b->dic->words)) return 1;
  if (b->speller == nullptr) return 0;
  acceptance a{b->speller, session->work, true};
  return a.run(word);
}

}  // extern "C"
