/*
** User dictionaries and the ignore list. A user dictionary is a word list
** kept as a transducer from letters to their mapped labels, the same shape
** as the correction dictionary, so that the search can walk the union of
** both. The list keeps the union of its active dictionaries; the SPELLER's
** combined dictionary is the correction dictionary united with it.
*/
#include <string.h>

#include <functional>
#include <string>

#include "fsobject_lazy.h"
#include "fsobject_unify.h"
#include "p_error.h"
#include "p_track.h"
#include "sp_tokenizer.h"
#include "speller.h"
#include "tr_l143.h"

namespace {

// Stores user words as paths in automata and keeps two unions in step with them: the list's union
// of its active dictionaries, and the SPELLER's combined dictionary on top of it. A new word goes
// into its own dictionary and, if that is active, into the list's union, while a change of the
// active set makes the unions anew. The calls on a bare list leave the SPELLER's combined
// dictionary alone; the activation calls that take a SPELLER refresh it afterwards. Insertion uses
// the SPELLER's one work record and one cursor, so two insertions must not overlap. Automata are
// shared by reference count.
constexpr uint32_t first_dics = 5;



FSOBJECT* new_word_automaton(void) {
  FSOBJECT* f = tr_l143_to_fso(init_tr_l143(100));
  f->ref_count = 1;
  return f;
}

// a and b united into a fresh automaton of a's kind, or of a new
// transducer when fresh is set.
FSOBJECT* united(user_dic_list* l, FSOBJECT* a, FSOBJECT* b, bool fresh) {
  // The pair buffer is made at the first union and kept in the list for later ones;
  // rm_user_dic_list frees it.
  if (l->pairs == nullptr) l->pairs = init_lset2(100);
  FSOBJECT* r = fresh ? new_word_automaton() : new_empty_fso_like(a);
  unify_fso_buff(r, a, b, l->pairs);
  if (r->ref_count == 0) r->ref_count = 1;  // the list is its first holder
  return r;
}

// The union of the active dictionaries, rebuilt one by one.
void rebuild_list_union(user_dic_list* l) {
  sp_release_fso(l->combined);
  l->combined = nullptr;
  uint32_t seen = 0;
  for (uint32_t i = 0; i < l->count; i++) {
    user_dic* d = l->dics[i];
    if (d == nullptr || !d->active) continue;
    if (seen++ == 0) {
      // With one active dictionary the union is that dictionary's own automaton, held by a further
      // reference and not copied. add_user_dic_word depends on this.
      l->combined = d->automaton;
      sp_take_fso(l->combined);
    } else {
      // seen is 2 for the second active dictionary, which gives a result of the first one's kind,
      // and above 2 from the third on, which gives a new transducer. The old union is an input
      // here, so it is released only afterwards.
      FSOBJECT* r = united(l, l->combined, d->automaton, seen > 2);
      sp_release_fso(l->combined);
      l->combined = r;
    }
  }
}

// The word through one of the SPELLER's byte maps (in place).
void through_map(char* word, const uint8_t* map) {
  if (map == nullptr) return;
  for (char* p = word; *p; p++) *p = (char)map[(uint8_t)*p];
}

// The SPELLER's combined dictionary after a change of the list: the
// correction dictionary united lazily with the list's union.
void rebuild_combined(SPELLER* s) {
  FSOBJECT* correction = s->core != nullptr ? s->core->correction : nullptr;
  FSOBJECT* users = s->user_dics->combined;
  sp_release_fso(s->combined);
  s->combined = nullptr;
  // Only when both sides exist is a union needed. Otherwise the one that exists is shared under a
  // further reference, and with neither the combined dictionary is null.
  if (correction != nullptr && users != nullptr) {
    FSOBJECT* u = lazy_to_fso(new_dyn_union_fso(), init_dyn_union_fso(correction, users, 1, 1, FSO_NONE));
    u->ref_count = 1;
    fso_props* cp = correction->props(correction);
    fso_props* up = u->props(u);
    // Entry 1 belongs to the second tape, so it is carried over only when both automata have one.
    if (cp->tapes > 1 && up->tapes > 1) up->tape_value2[1] = cp->tape_value2[1];
    s->combined = u;
  } else {
    s->combined = correction != nullptr ? correction : users;
    sp_take_fso(s->combined);
  }
  // State 0 is the start in every walk here; FSO_NONE records that there is no dictionary to walk.
  s->start_state = s->combined != nullptr ? 0 : FSO_NONE;
}

// Every token of every non-empty line of vs, handed to add.
template <typename F>
void each_token(SPELLER* s, vstream* vs, F add) {
  dstr* line = init_dstr(100);
  tokenizer_o* t = s->line_tokenizer;
  token_state* k = t->newTokenState(t);
  while (read_line_dstr(line, vs)) {
    if (line->length == 0) continue;
    // The next step overwrites the token's text, so add must be done with the word when it
    // returns.
    for (token_state* x = first_token(t, k, line->text); x != nullptr; x = next_token(t, x, line->text))
      add(x->text->text);
  }
  t->freeTokenState(t, k, 0);
  rm_dstr(line);
}
}  // namespace

extern "C" {

user_dic_list* init_user_dic_list(void) {
  user_dic_list* l = (user_dic_list*)p_calloc(sizeof(user_dic_list));
  l->ref_count = 1;
  // FSO_NONE means that no dictionary is current, since 0 is a valid index.
  l->current = FSO_NONE;
  l->capacity = first_dics;
  l->dics = (user_dic**)p_calloc(first_dics * sizeof(user_dic*));
  l->marks = init_dstr(first_dics);
  return l;
}

void rm_user_dic_list(user_dic_list* l) {
  if (l == nullptr) return;
  if (l->ref_count > 1) {
    if (!l->keep) l->ref_count--;
    return;
  }
  // Removed dictionaries leave null slots, which rm_user_dic accepts.
  for (uint32_t i = 0; i < l->count; i++) rm_user_dic(l->dics[i]);
  p_free(l->dics);
  rm_dstr(l->marks);
  if (l->pairs != nullptr) rm_lset2(l->pairs);
  sp_release_fso(l->combined);
  p_free(l);
}

// Takes a reference of its own unless keep is set, so the caller still releases the one it holds.
// The returned index stays valid because slots are never closed up. A full array grows by ten: 5,
// 15, 25.
uint32_t add_user_dic(user_dic_list* l, user_dic* d) {
  if (l->count == l->capacity) {
    user_dic** grown = (user_dic**)p_calloc((l->capacity + 10) * sizeof(user_dic*));
    memcpy(grown, l->dics, l->capacity * sizeof(user_dic*));
    p_free(l->dics);
    l->dics = grown;
    l->capacity += 10;
  }
  if (!d->keep) d->ref_count++;
  l->dics[l->count] = d;
  // marks holds one byte per slot, so it must grow together with dics.
  sp_push_byte(l->marks, 0);
  return l->count++;
}

uint32_t remove_user_dic(user_dic_list* l, uint32_t i) {
  if (i >= l->count || l->dics[i] == nullptr || !l->dics[i]->active) return 0;
  // Deactivation reads the record and rebuilds the union without it, so it has to come before the
  // release, which may free the dictionary.
  deactivate_user_dic(l, i);
  rm_user_dic(l->dics[i]);
  l->dics[i] = nullptr;
  return 0;
}

user_dic* init_user_dic(void) {
  user_dic* d = (user_dic*)p_calloc(sizeof(user_dic));
  d->ref_count = 1;
  d->line = init_dstr(100);
  d->automaton = new_word_automaton();
  return d;
}

void rm_user_dic(user_dic* d) {
  if (d == nullptr) return;
  if (d->ref_count > 1) {
    if (!d->keep) d->ref_count--;
    return;
  }
  rm_dstr(d->line);
  sp_release_fso(d->automaton);
  p_free(d);
}

user_dic* read_user_dic(vstream* vs) {
  // This number is read only to step over it; the next one goes to read_fsobject.
  read_u32_fs(vs);
  FSOBJECT* a = read_fsobject(vs, read_u32_fs(vs));
  if (a == nullptr) return nullptr;
  a->ref_count = 1;
  user_dic* d = init_user_dic();
  // init_user_dic has already made an empty automaton, which must be released before the stored
  // one takes its place. word_count stays 0 and so counts only words added later.
  sp_release_fso(d->automaton);
  d->automaton = a;
  d->stored = 1;
  return d;
}

user_dic* read_user_dic_words(vstream* vs, SPELLER* s) {
  user_dic* d = init_user_dic();
  // Borrows the cursor's line buffer; add_user_dic_word uses other fields of the cursor, so the
  // line survives each insertion.
  dstr* line = s->cursor->line;
  while (read_line_dstr(line, vs))
    if (line->length > 0) add_user_dic_word(d, line->text, s);
  return d;
}

// Returns the dictionary's word count, which is unchanged when the work record is busy and rises
// even for a word that is already stored.
uint32_t add_user_dic_word(user_dic* d, const char* word, SPELLER* s) {
  dstr* w = init_dstr((uint32_t)strlen(word) + 1);
  set_dstr(w, word);
  through_map(w->text, s->to_dic);
  if (!s->work_free) {
    rm_dstr(w);
    p_report(P_ERROR, "The speller cannot recognize several words simultaneously.");
    return d->word_count;
  }
  search_work* work = s->work;
  // The work record is held only while the letters are mapped, and it is given back before the
  // path is inserted.
  s->work_free = 0;
  uint32_t n = (uint32_t)w->length;
  // Each byte gives two labels, itself and its mapped letter, and FSO_END closes the list: zebra
  // needs 2 * 5 + 1 = 11.
  uint32_t* labels = (uint32_t*)p_alloc((2 * n + 1) * sizeof(uint32_t));
  set_dstr(work->mapped_word, "");
  for (uint32_t i = 0; i < n; i++) {
    uint8_t g = map_letter_sp(s, w->text, i, work->context);
    sp_push_byte(work->mapped_word, g);
    labels[2 * i] = (uint8_t)w->text[i];
    labels[2 * i + 1] = g;
  }
  labels[2 * n] = FSO_END;
  s->work_free = 1;
  insertion_cursor* c = s->cursor;
  if (c->automaton != d->automaton) {  // the start handle of the automaton being changed
    // The old handle goes back through the automaton that made it, so this must precede the
    // release of that automaton.
    if (c->start != nullptr) c->automaton->freeTransX(c->automaton, c->start);
    sp_release_fso(c->automaton);
    c->automaton = d->automaton;
    sp_take_fso(c->automaton);
    c->start = c->automaton->getTransX(c->automaton);
  }
  add_path_fso(d->automaton, 0, labels, 0, c->start, c->work);
  d->word_count++;
  FSOBJECT* combined = s->user_dics->combined;
  // With a single active dictionary the union is d's own automaton and already has the path. With
  // several it is a separate automaton that needs the word too. The active flag is taken to mean
  // active in this SPELLER's list.
  if (d->active && combined != nullptr && combined != d->automaton) {
    void* it = combined->getTransX(combined);
    add_path_fso(combined, 0, labels, 0, it, c->work);
    combined->freeTransX(combined, it);
  }
  p_free(labels);
  rm_dstr(w);
  return d->word_count;
}

void activate_user_dic(user_dic_list* l, uint32_t i) {
  if (i >= l->count || l->dics[i] == nullptr || l->dics[i]->active) return;
  user_dic* d = l->dics[i];
  d->active = 1;
  if (l->active_count == 0) {
    l->combined = d->automaton;
    sp_take_fso(l->combined);
  } else {
    // active_count has not been raised yet, so it is 1 for the second dictionary and 2 for the
    // third, the same split as in rebuild_list_union.
    FSOBJECT* r = united(l, l->combined, d->automaton, l->active_count > 1);
    sp_release_fso(l->combined);
    l->combined = r;
  }
  l->marks->text[i] = 1;
  l->active_count++;
}

// Returns 1 when the dictionary is inactive afterwards, even if it was so before, and 0 when the
// slot is empty or outside the list.
uint32_t deactivate_user_dic(user_dic_list* l, uint32_t i) {
  if (i >= l->count || l->dics[i] == nullptr) return 0;
  user_dic* d = l->dics[i];
  if (!d->active) return 1;
  // The role of current passes to the first other active dictionary, or to none.
  if (l->current == i) {
    l->current = FSO_NONE;
    for (uint32_t k = 0; k < l->count; k++)
      if (k != i && l->dics[k] != nullptr && l->dics[k]->active) {
        l->current = k;
        break;
      }
  }
  d->active = 0;
  l->marks->text[i] = 0;
  l->active_count--;
  // Words cannot simply be taken out of a union, as another dictionary may hold them too, so it is
  // built again. The rebuild goes by the active flag, which must be cleared first.
  rebuild_list_union(l);
  return 1;
}

void activate_user_dic_sp(SPELLER* s, uint32_t i) {
  user_dic_list* l = s->user_dics;
  if (i >= l->count || l->dics[i] == nullptr || l->dics[i]->active) return;
  activate_user_dic(l, i);
  rebuild_combined(s);
  // Deactivation does not reset this flag; check_user_dics_sp looks at active_count for itself.
  s->context->uses_user_dic = 1;
}

uint32_t deactivate_user_dic_sp(SPELLER* s, uint32_t i) {
  user_dic_list* l = s->user_dics;
  if (i >= l->count || l->dics[i] == nullptr) return 0;
  if (!l->dics[i]->active) return 1;
  deactivate_user_dic(l, i);
  rebuild_combined(s);
  return 1;
}

void add_user_word_sp(SPELLER* s, const char* word) {
  user_dic_list* l = s->user_dics;
  if (l->count == 0) {
    user_dic* d = init_user_dic();
    uint32_t k = add_user_dic(l, d);
    // The list now has its own reference, so this one can go.
    rm_user_dic(d);
    activate_user_dic_sp(s, k);
    l->current = k;
  } else if (l->current == FSO_NONE) {
    // Does nothing if slot 0 is empty, which the null test below then catches.
    activate_user_dic_sp(s, 0);
    l->current = 0;
  }
  if (l->dics[l->current] == nullptr) return;
  add_user_dic_word(l->dics[l->current], word, s);
  // Called after the insertion so that it sees the new word; an automaton kind may have no such
  // function.
  if (s->combined != nullptr && s->combined->prepareLookup != nullptr) s->combined->prepareLookup(s->combined, nullptr);
}


void add_user_words_sp(SPELLER* s, vstream* vs) {
  each_token(s, vs, [s](const char* w) { add_user_word_sp(s, w); });
}

void add_user_words_to_sp(uint32_t i, SPELLER* s, vstream* vs) {
  user_dic_list* l = s->user_dics;
  if (i >= l->count || l->dics[i] == nullptr) return;
  user_dic* d = l->dics[i];
  // Words go into dictionary i even while it is inactive; lookups find them once it is activated.
  each_token(s, vs, [s, d](const char* w) { add_user_dic_word(d, w, s); });
}

void add_ignore_word_sp(SPELLER* s, const char* word) {
  dstr* w = init_dstr((uint32_t)strlen(word) + 1);
  set_dstr(w, word);
  through_map(w->text, s->to_dic);
  if (s->ignore == nullptr) s->ignore = init_atl13(100);
  // Unlike a user dictionary, the ignore list stores the plain bytes of the word, without mapped
  // letters.
  add_path_atl13(s->ignore, 0, w->text, FSO_WORD_TYPE);
  s->context->uses_ignore = 1;
  rm_dstr(w);
}

// Walks pairs of position and state breadth first, with the node heap used as a plain queue: push
// appends and the loop reads forward. The word is compared as given, without the byte maps, so it
// must be in the dictionary's bytes.
uint32_t check_user_dics_sp(const char* word, SPELLER* s, search_work* work) {
  FSOBJECT* f = s->user_dics->combined;
  if (s->user_dics->active_count == 0 || f == nullptr) return 0;
  bool borrowed = false;
  if (work == nullptr) {
    if (!s->work_free) {
      p_report(P_ERROR, "The speller cannot recognize several words simultaneously.");
      return 0;
    }
    s->work_free = 0;
    work = s->work;
    borrowed = true;
  }
  uint32_t n = (uint32_t)strlen(word);
  // An arc with this label changes the state without using up a byte of the word.
  uint32_t eps = f->props(f)->tape_value2[0];
  // Once the budget or the heap is full, further entries are dropped and the word may count as not
  // found; with maxstates 0 the answer is 0. As visited pairs are not remembered, the limit is
  // also what ends a cycle of such empty arcs.
  uint32_t budget = s->context->maxstates > 0 ? s->context->maxstates - 1 : 0;
  // (position, state) entries in the work record's node heap, made in order
  heap* h = &work->nodes;
  h->count = 0;
  auto entry = [h](uint32_t i) { return (search_node*)h->nodes[i]; };
  auto push = [&](uint32_t pos, uint32_t state) {
    if (h->count >= budget || h->count >= h->capacity) return;
    search_node* e = entry(h->count++);
    e->input_pos = (uint16_t)(pos > 0xFFFF ? 0xFFFF : pos);
    // input_pos has 16 bits and is capped, so the walk reads the full position from result_state.
    e->result_state = pos;
    e->dic_state = state;
  };
  push(0, 0);
  uint32_t found = 0;
  void* it = f->getTransX(f);
  for (uint32_t k = 0; k < h->count && !found; k++) {
    uint32_t pos = entry(k)->result_state, state = entry(k)->dic_state;
    if (pos == n) {
      if (f->stateType(f, state) != 0) found = 1;
      continue;
    }
    for (void* t = f->firstTransX(f, it, state); t != nullptr; t = f->nextTransX(f, t)) {
      uint32_t l = f->labelX(f, t, 0);
      if (l == (uint8_t)word[pos]) push(pos + 1, f->targetX(f, t));
      else if (l == eps) push(pos, f->targetX(f, t));
    }
  }
  f->freeTransX(f, it);
  h->count = 0;
  // Only a record borrowed here is marked free again; one passed in remains the caller's concern.
  if (borrowed) s->work_free = 1;
  return found;
}

void dump_user_dic(vstream* vs, user_dic* d) {
  if (d == nullptr || d->automaton == nullptr || d->automaton->nb_states == 0) return;
  FSOBJECT* f = d->automaton;
  std::string text;
  // depth first over the accepted paths, tape 0 written
  std::function<void(uint32_t)> walk = [&](uint32_t s) {
    if (f->stateType(f, s) != 0 && !text.empty()) p_fprintf(vs, "%s\n", text.c_str());
    // Every level of the recursion has its own handle, so the inner walk leaves the outer one's
    // place alone. The recursion ends only if the automaton has no cycle, which holds for a word
    // list.
    void* it = f->getTransX(f);
    for (void* t = f->firstTransX(f, it, s); t != nullptr; t = f->nextTransX(f, t)) {
      uint32_t to = f->targetX(f, t);
      text.push_back((char)f->labelX(f, t, 0));
      void* saved = t;
      walk(to);
      (void)saved;
      text.pop_back();
    }
    f->freeTransX(f, it);
  };
  walk(0);
}

void set_speller_byte_maps(SPELLER* s, const uint8_t* dictionary, const uint8_t* local) {
  if (s->to_dic == nullptr) s->to_dic = (uint8_t*)p_alloc(256);
  if (s->to_local == nullptr) s->to_local = (uint8_t*)p_alloc(256);
  for (int c = 0; c < 256; c++) s->to_dic[c] = s->to_local[c] = (uint8_t)c;  // no entry: the byte stays
  for (int c = 0; c < 256; c++) {
    // An A on either side marks an unused pair. The index only ties the two arrays together:
    // local[0] = x and dictionary[0] = k give to_dic[x] = k and to_local[k] = x. If a byte occurs
    // in two pairs, the later one wins.
    if (local[c] == 'A' || dictionary[c] == 'A') continue;
    s->to_dic[local[c]] = dictionary[c];
    s->to_local[dictionary[c]] = local[c];
  }
}

}  // extern "C"
