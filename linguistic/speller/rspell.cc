/*
** Ranked spelling of a text. The text is cut into tokens with the
** SPELLER's tokenizer; every token gets its predefined corrections, its
** spelling variations and the suggestions of the error-tolerant search,
** each suggestion weighed by its cost and its word frequency; blacklisted
** suggestions are dropped; compound lists and protected compounds add
** proposals over several tokens; and the ranking of rspell_rank.cc turns
** everything into per-token candidates. The engine's spelling
** (speller_handle.cc) and the ranked-speller tool read the result. Tested
** by rspell_test.cc.
*/
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "fsobject_isin.h"
#include "lset.h"
#include "rspell.h"

/* ---- limits and scratch ------------------------------------------------ */

/* See rspell.h. */
extern "C" rspell_limits* init_rspell_limits(void) {
  // Only the count is set here; keep, min_length and the switches rely on the zero fill. With
  // min_length 0, search() leaves out just the empty tokens.
  rspell_limits* l = (rspell_limits*)p_calloc(sizeof(rspell_limits));
  l->ref_count = 1;
  return l;
}

/* See rspell.h. */
extern "C" void rm_rspell_limits(rspell_limits* l) {
  // A record with keep set is left alone altogether: not even its count goes down.
  if (l == nullptr || l->keep != 0) return;
  if (l->ref_count > 1) {
    l->ref_count--;
    return;
  }
  p_free(l);
}

/* See rspell.h. */
extern "C" rspell_scratch* init_rspell_scratch(void) {
  rspell_scratch* s = (rspell_scratch*)p_calloc(sizeof(rspell_scratch));
  s->ref_count = 1;
  // The slots are shared by convention. 0 is work() and 1 note(); 2 takes the joined blacklist
  // text or the search's texts, 3 decoded information strings, 4 one field, 5 a copy, piece or
  // record, 6 the current suggestion, 7 and 8 the 0xBF handling, 9 the current token, 10 the
  // recorded word and 11 the blacklist copy. Before a step uses a slot, check that no caller up
  // the chain still reads it.
  for (dstr*& d : s->strings) d = init_dstr(100);
  for (iarr*& a : s->arrays) a = init_iarr(100);
  s->tokens = (rspell_token_pool*)p_calloc(sizeof(rspell_token_pool));
  // The lists, in_use and keys containers run in parallel: index i in each of them describes the
  // same token list.
  s->tokens->lists = init_parr(RSPELL_TOKEN_POOL);
  s->tokens->in_use = init_iarr(RSPELL_TOKEN_POOL);
  s->tokens->keys = init_parr(RSPELL_TOKEN_POOL);
  s->session = init_speller_session();
  s->costs = init_farr();
  s->compound_words = init_parr(100);
  s->match_work = init_match_vals();
  s->joined = init_dstr(100);
  s->protected_spans = init_iarr(100);
  s->protected_info = init_stab(100, 100);
  s->recorded_pos = init_iarr(100);
  s->recorded_words = init_stab(100, 100);
  s->suggestions = init_stab(100, 100);
  s->word_automaton = word_to_fso(init_word_storage());
  return s;
}

// Goes over the whole capacity, because slots are filled on first use and no count is consulted;
// rm_stab is therefore also called for slots that were not filled.
static void rm_parr_stabs(parr* p) {
  for (uint32_t i = 0; i < p->capacity; i++) rm_stab((stab*)get_parr(p, i));
  rm_parr(p);
}

// A token state can be freed only through the tokenizer that made it, so maker must be the pool
// key stored at the same index as t.
static void rm_token_list(rspell_tokens* t, tokenizer_o* maker) {
  if (t == nullptr) return;
  rm_stab(t->texts);
  rm_stab(t->seconds);
  rm_iarr(t->spans);
  if (t->state != nullptr && maker != nullptr) maker->freeTokenState(maker, t->state, 0);
  p_free(t);
}

/* See rspell.h. */
extern "C" void rm_rspell_scratch(rspell_scratch* s) {
  if (s == nullptr || s->keep != 0) return;
  if (s->ref_count > 1) {
    s->ref_count--;
    return;
  }
  for (dstr* d : s->strings) rm_dstr(d);
  for (iarr* a : s->arrays) rm_iarr(a);
  rspell_token_pool* pool = s->tokens;
  // The keys are plain pointers that hold no reference, so a SPELLER whose tokenizer was used with
  // this scratch has to outlive it.
  for (uint32_t i = 0; i < pool->count; i++)
    rm_token_list((rspell_tokens*)get_parr(pool->lists, i), (tokenizer_o*)get_parr(pool->keys, i));
  rm_parr(pool->lists);
  rm_iarr(pool->in_use);
  rm_parr(pool->keys);
  p_free(pool);
  // This comes after the loop above, since lists made with the fallback tokenizer need it to free
  // their states.
  if (s->fallback_tokenizer != nullptr) s->fallback_tokenizer->release(s->fallback_tokenizer, 0);
  free_speller_session(s->session);
  rm_farr(s->costs);
  rm_match_vals(s->match_work);
  rm_dstr(s->joined);
  rm_iarr(s->protected_spans);
  rm_stab(s->protected_info);
  rm_iarr(s->recorded_pos);
  rm_stab(s->recorded_words);
  rm_stab(s->suggestions);
  if (s->word_automaton != nullptr) s->word_automaton->release(s->word_automaton, 0);
  rm_parr_stabs(s->compound_words);
  p_free(s);
}

/* See rspell.h. */
extern "C" rspell_tokens* get_token_list(rspell_token_pool* pool, tokenizer_o* t) {
  for (uint32_t i = 0; i < pool->count; i++) {
    // Matching is by tokenizer pointer, because a list keeps its token state between texts and
    // that state belongs to one tokenizer.
    if (get_parr(pool->keys, i) != t || pool->in_use->data[i] != 0) continue;
    rspell_tokens* l = (rspell_tokens*)get_parr(pool->lists, i);
    pool->in_use->data[i] = 1;
    // The spans are not emptied: count says how many are valid, and tokenize_into_list overwrites
    // them by index.
    l->count = 0;
    reset_stab(l->texts);
    reset_stab(l->seconds);
    return l;
  }
  rspell_tokens* l = (rspell_tokens*)p_calloc(sizeof(rspell_tokens));
  l->ref_count = 1;
  l->texts = init_stab(100, 100);
  l->seconds = init_stab(10, 10);
  l->spans = init_iarr(100);
  // The index is taken once, so that the three parallel entries agree. The state of a new list
  // stays null until tokenize_into_list makes it.
  uint32_t i = pool->count++;
  set_parr(pool->lists, i, l);
  set_parr(pool->keys, i, t);
  set_iarr(pool->in_use, i, 1);
  return l;
}

/* Gives every token list of the pool back. */
static void release_token_lists(rspell_token_pool* pool) {
  for (uint32_t i = 0; i < pool->count; i++) pool->in_use->data[i] = 0;
}

/* ---- small helpers -------------------------------------------------------- */

namespace {

// The classifier's own lexicon comes first, then the one of its hm; null when it has neither.
const lexicon* classifier_lexicon(const classifier_o* c) {
  return c->lex != nullptr ? c->lex : c->hm != nullptr ? c->hm->lex : nullptr;
}

/* The information string of w's entry into out: 1, or 0 when the
** classifier carries no information strings or w has no entry. */
uint32_t entry_info(dstr* out, const classifier_o* c, const char* w) {
  // Emptied before any test, so a caller that gets 0 finds an empty string and not the result of
  // an earlier lookup.
  setb_dstr(out, "", 0);
  if (c == nullptr || c->coder == nullptr || c->str == nullptr) return 0;
  const lexicon* lex = classifier_lexicon(c);
  if (lex == nullptr || *w == '\0') return 0;
  const bitarr* bits = nullptr;
  // The lookup yields two things the decoding needs together: the index of the entry and, through
  // bits, the bit array it lies in.
  uint32_t at = isin_lexicon(&bits, w, lex);
  if (at == P_NONE) return 0;
  decode_info_cl(out, bits, at, c->str);
  return 1;
}

/* Whether w is an entry: the lexicon, else the path set, else the
** automaton. */
uint32_t has_entry(const classifier_o* c, const char* w) {
  if (c == nullptr || *w == '\0') return 0;
  if (const lexicon* lex = classifier_lexicon(c)) {
    const bitarr* bits = nullptr;
    return isin_lexicon(&bits, w, lex) != P_NONE;
  }
  if (c->path_dic != nullptr) return find_path_val(w, c->path_dic) != 0;
  if (c->fso != nullptr) return isin_fso(w, c->fso, '/', ',', nullptr) != P_NONE;
  return 0;
}

/* The number at the start of w's information string; 0 without one. */
uint32_t entry_number(dstr* work, const classifier_o* c, const char* w, uint32_t* found) {
  *found = 0;
  // found tells an entry whose number is 0 from a missing entry, which both return 0;
  // suggestion_frequency depends on the difference.
  if (!entry_info(work, c, w)) return 0;
  *found = 1;
  const char* p = work->text;
  while (*p == ' ') p++;
  // Digits are taken only while n is below 100000000, so n cannot overflow however long the number
  // is. "1234567890" stops at 123456789 and is then cut to 100000000.
  unsigned long long n = 0;
  while (*p >= '0' && *p <= '9' && n < 100000000ull) n = n * 10 + (uint64_t)(*p++ - '0');
  return (uint32_t)(n > 100000000ull ? 100000000ull : n);
}

}  // namespace

/* See rspell.h. */
extern "C" uint32_t suggestion_frequency(rspeller* rs, const char* s, dstr* work, dstr* piece) {
  uint32_t found = 0;
  uint32_t f = entry_number(work, rs->simple_freq, s, &found);
  // An entry for the whole text settles it, even with the number 0; the pieces are tried only when
  // there is none.
  if (found || rs->simple_freq == nullptr) return f;
  uint64_t sum = 0;
  uint32_t pieces = 0;
  const char* p = s;
  // s is read throughout the loop, so it must not lie in work or piece. Without an entry of its
  // own, "new york" with pieces numbered 10 and 21 gives 31 / 2 = 15.
  for (;;) {
    const char* e = p;
    while (*e != '\0' && *e != ' ' && *e != '/') e++;
    setn_dstr(piece, p, (uint32_t)(e - p));
    uint32_t has = 0;
    uint32_t v = entry_number(work, rs->simple_freq, piece->text, &has);
    // One piece without an entry makes the whole frequency 0. This includes an empty piece, as
    // left by two blanks in a row or a blank at the end.
    if (!has) return 0;
    sum += v;
    pieces++;
    if (*e == '\0') break;
    p = e + 1;
  }
  return pieces >= 2 ? (uint32_t)(sum / pieces) : 0;
}

/* See rspell.h. */
extern "C" uint32_t rspell_base_score(float cost) {
  float k = 100.0f * cost;
  // The small shift keeps a float product that lands just short of a whole number from losing a
  // point. Cost 0.15 gives 15 and a score of 85; cost -0.05 gives -5 and a score of 105, so scores
  // above 100 are normal.
  double moved = k >= 0 ? (double)k + 0.00001 : (double)k - 0.00001;
  int64_t t = (int64_t)trunc(moved);
  // Without this test a cost above 1 would make 100 - t negative, and the unsigned result would
  // become a huge score.
  if (t >= 100) return 0;
  return (uint32_t)(100 - t);
}

/* See rspell.h. */
extern "C" int32_t perfect_score(const char* w, SPELLER* s) {
  // With a smallest identity cost of -0.05, "cat" gets (1 + 3 x 0.05) x 100 = 115, which is also
  // what rspell_base_score gives for the cost 3 x -0.05. The two scores are thus on one scale.
  float m = 0.0f;
  bool any = false;
  if (s != nullptr && s->context != nullptr) {
    for (uint32_t i = 0; i < s->context->nb_phases; i++) {
      const sp_phase* p = s->context->phases[i];
      if (p == nullptr) continue;
      if (!any || p->identity_cost < m) m = p->identity_cost;
      any = true;
    }
  }
  // A positive identity cost counts as 0, so a longer word does not score below 100.
  if (m > 0.0f) m = 0.0f;
  return (int32_t)((1.0 - (double)strlen(w) * m) * 100.0);
}

/* ---- the steps of rspell ---------------------------------------------------- */

namespace {

// The state of one call. All pointers are borrowed from the caller or the scratch and nothing is
// freed here. run() turns each token into items in r and notes the accepted words in the scratch;
// compounds() then builds items over several tokens from those notes. match_compounds_rs enters at
// match_word with limits and tokens null, so that path must not use them.
struct speller_run {
  rspell_result* r;
  rspeller* rs;
  rspell_limits* limits;
  rspell_scratch* sc;
  uint32_t engine_mode;
  rspell_tokens* tokens;
  tokenizer_o* tokenizer;

  dstr* work() { return sc->strings[0]; }
  dstr* note() { return sc->strings[1]; }

  /* The SPELLER's tokenizer, or a default word tokenizer without one. */
  tokenizer_o* pick_tokenizer() {
    SPELLER* s = rs->speller != nullptr ? rs->speller->speller : nullptr;
    if (s != nullptr && s->line_tokenizer != nullptr) return s->line_tokenizer;
    // Made at most once per scratch and reused by later calls; rm_rspell_scratch releases it. The
    // SPELLER's tokenizer is only borrowed.
    if (sc->fallback_tokenizer == nullptr) sc->fallback_tokenizer = init_default_tokenizer_o();
    return sc->fallback_tokenizer;
  }

  /* Tokens of text into list (copies of text, spans, second texts). */
  void tokenize_into_list(rspell_tokens* list, tokenizer_o* t, const char* text) {
    if (list->state == nullptr) list->state = t->newTokenState(t);
    // a byte 0xBF that is a letter of the character set is read as one
    const char* scan = text;
    dstr* copy = nullptr;
    // One byte replaces one byte, so offsets found in the copy are also valid in text.
    if (sc->bf_letter && strchr(text, (char)0xBF) != nullptr) {
      copy = sc->strings[7];
      set_dstr(copy, text);
      for (uint64_t i = 0; i < copy->length; i++)
        if ((unsigned char)copy->text[i] == 0xBF) copy->text[i] = 'A';
      scan = copy->text;
    }
    size_t n = strlen(text);
    for (token_state* k = t->firstToken(t, list->state, scan); k != nullptr; k = t->nextToken(t, list->state, scan)) {
      uint32_t i = list->count++;
      const char* tok = k->text != nullptr ? k->text->text : "";
      if (copy != nullptr) {
        size_t len = strlen(tok);
        // The original bytes go back only when the token is an exact slice of the scanned copy. If
        // the tokenizer changed the token, its offsets do not describe its bytes and its own text
        // stays. char_end is inclusive: a span from 4 to 6 is 3 bytes long.
        if (k->char_start <= k->char_end && k->char_end < n && len == k->char_end - k->char_start + 1 &&
            memcmp(tok, scan + k->char_start, len) == 0) {
          setn_dstr(sc->strings[8], text + k->char_start, (uint32_t)len);
          tok = sc->strings[8]->text;
        }
      }
      set_stab(list->texts, i, tok);
      set_iarr(list->spans, 2 * i, k->char_start);
      set_iarr(list->spans, 2 * i + 1, k->char_end);
      const char* second = k->norm1 != nullptr ? k->norm1->text : "";
      set_stab(list->seconds, i, second);
    }
  }

  /* Token texts joined with '/', a '/' inside a token written " s". */
  void join_tokens_slash(dstr* out, rspell_tokens* list) {
    // Rewriting an inner '/' keeps '/' as a pure token separator, so matches can be counted in
    // tokens: "a/b" and "c" become "a sb/c".
    setb_dstr(out, "", 0);
    for (uint32_t i = 0; i < list->count; i++) {
      if (i > 0) cat_dstr(out, "/");
      for (const char* p = get_stab(nullptr, list->texts, i); *p != '\0'; p++) {
        if (*p == '/')
          cat_dstr(out, " s");
        else
          sp_push_byte(out, *p);
      }
    }
  }

  void record_word(uint32_t position, const char* word) {
    // The index is read before the word is added and used for both containers, which keeps word
    // and position paired. compounds() later goes through these pairs.
    uint32_t i = sc->recorded_words->count;
    set_stab(sc->recorded_words, i, word);
    set_iarr(sc->recorded_pos, i, position);
  }

  /* Whether the blacklist has a match among the tokens of text. */
  bool blacklisted(const char* text) {
    if (!rs->has_blacklist || rs->blacklist == nullptr) return false;
    // The list of the spelled text is still marked in use, so the pool hands out another one here
    // and the tokens of the text survive.
    rspell_tokens* list = get_token_list(sc->tokens, tokenizer);
    tokenize_into_list(list, tokenizer, text);
    dstr* joined = sc->strings[2];
    join_tokens_slash(joined, list);
    // the list stays in use until the call ends: mark it free again now
    for (uint32_t i = 0; i < sc->tokens->count; i++)
      if (get_parr(sc->tokens->lists, i) == list) sc->tokens->in_use->data[i] = 0;
    // Without an hm the whole joined text has to be an entry; with one, a match among its tokens
    // is enough.
    if (rs->blacklist->hm == nullptr) return has_entry(rs->blacklist, joined->text) != 0;
    dstr* info = sc->strings[3];
    uint32_t n = match_info_cl(sc->arrays[2], sc->arrays[3], info, joined->text, 0, rs->blacklist, 0, 1,
                               sc->match_work);
    return n > 0;
  }

  /* Step 4: the protected compounds of the whole text. */
  void match_protected() {
    set_iarr(sc->protected_spans, 0, 0);
    // Emptied before the early return below, or else protected_compounds would turn the matches of
    // an earlier text into items.
    reset_stab(sc->protected_info);
    if (engine_mode != 0 || rs->compound_predefined == nullptr || rs->compound_predefined->hm == nullptr) return;
    dstr* info = sc->strings[3];
    uint32_t n = match_info_cl(sc->arrays[2], sc->arrays[3], info, sc->joined->text, 0, rs->compound_predefined, 1,
                               0, sc->match_work);
    const char* p = info->text;
    for (uint32_t k = 0; k < n; k++) {
      // The spans are copied out because the blacklist tests in the token loop write to the same
      // arrays and information string before protected_compounds reads them.
      set_iarr(sc->protected_spans, 2 * k, sc->arrays[2]->data[2 * k]);
      set_iarr(sc->protected_spans, 2 * k + 1, sc->arrays[2]->data[2 * k + 1]);
      set_stab(sc->protected_info, k, p);
      // The information strings lie one after another, each ended by a 0 byte, in the order of the
      // matches.
      p += strlen(p) + 1;
    }
  }

  /* Each ':'-separated field of info, in order. */
  template <typename F>
  static void each_field(const char* info, dstr* field, F f) {
    // "a:b" calls f with "a" and "b", and an empty info calls it once with "". info must not lie
    // in field, and f must not change the string info points into; the callers therefore pass a
    // copy.
    const char* p = info;
    for (;;) {
      const char* e = strchr(p, ':');
      size_t len = e ? (size_t)(e - p) : strlen(p);
      setn_dstr(field, p, (uint32_t)len);
      f(field->text);
      if (e == nullptr) break;
      p = e + 1;
    }
  }

  /* Steps 5.2 and 5.3 for token i. */
  void corrections_and_variations(uint32_t i, const char* w) {
    bool decoded = false;
    dstr* info = sc->strings[3];
    dstr* field = sc->strings[4];
    speller_bundle* b = rs->speller;
    if (b != nullptr && b->predefined != nullptr && entry_info(info, b->predefined, w)) {
      decoded = true;
      dstr* copy = sc->strings[5];
      set_dstr(copy, info->text);
      each_field(copy->text, field, [&](const char* f) {
        record_word(i, f);
        // A predefined correction gets the fixed base 999 and is marked as a candidate; a
        // variation below gets the perfect score of the token and no candidate mark.
        add_word_item(r, i, f, 999, 1, 0, 0.0f, 1, note());
      });
    }
    // For the tool, a token with predefined corrections gets no variations; for the engine it gets
    // both. The search still follows in either mode.
    if (decoded && engine_mode == 0) return;
    if (rs->variations != nullptr && entry_info(info, rs->variations, w)) {
      int32_t perfect = perfect_score(w, b != nullptr ? b->speller : nullptr);
      uint32_t base = perfect < 0 ? 0 : (uint32_t)perfect;
      dstr* copy = sc->strings[5];
      set_dstr(copy, info->text);
      each_field(copy->text, field, [&](const char* f) {
        record_word(i, f);
        add_word_item(r, i, f, base, 0, 0, 0.0f, 0, note());
      });
    }
  }

  uint32_t frequency_of(const char* s) { return suggestion_frequency(rs, s, work(), sc->strings[5]); }

  /* Whether a suggestion with a blank passes the restrict-whitespace rule. */
  bool whitespace_allowed(const char* s) {
    // Each compound classifier that is present has to hold the suggestion. With neither present, a
    // suggestion with a blank passes.
    if (!rs->restrict_whitespace || strchr(s, ' ') == nullptr) return true;
    if (rs->compound_freq != nullptr && !has_entry(rs->compound_freq, s)) return false;
    if (rs->user_compound_freq != nullptr && !has_entry(rs->user_compound_freq, s)) return false;
    return true;
  }

  /* Steps 5.4 to 5.7 for token i. */
  void search(uint32_t i, const char* w) {
    speller_bundle* b = rs->speller;
    if (b == nullptr || b->speller == nullptr) return;
    if (strlen(w) <= limits->min_length) return;
    if (sc->session->skip_digits && strpbrk(w, "0123456789") != nullptr) return;
    SPELLER* s = b->speller;
    // Both buffers are sized before the search because it is handed their raw data pointers. A
    // limit of 5 suggestions gives room for 7.
    uint32_t room = (s->context != nullptr ? s->context->max_suggestions : 0) + 2;
    resize_iarr(sc->arrays[0], room);
    resize_farr(sc->costs, room);
    dstr* texts = sc->strings[2];
    uint32_t n = spell_word_sp(texts, sc->arrays[0]->data, sc->costs->data, '\0', w, s, sc->session->answer,
                               sc->session->matrix);
    reset_search_work(sc->session->work);
    // the blacklist test below reuses the text buffer: keep the suggestions
    reset_stab(sc->suggestions);
    for (uint32_t k = 0; k < n; k++) set_stab(sc->suggestions, k, texts->text + sc->arrays[0]->data[k]);
    for (uint32_t k = 0; k < n; k++) {
      dstr* sug = sc->strings[6];
      set_dstr(sug, get_stab(nullptr, sc->suggestions, k));
      const char* text = sug->text;
      uint32_t has = 0;
      uint32_t u = entry_number(work(), rs->user_simple_freq, text, &has);
      uint32_t f = frequency_of(text);
      float c = sc->costs->data[k];
      uint32_t base = rspell_base_score(c);
      // The text is in slot 6, which the blacklist test does not write. A suggestion dropped here
      // or by the next test is not recorded either, so it cannot become part of a compound.
      if (blacklisted(text)) continue;
      if (!whitespace_allowed(text)) continue;
      record_word(i, text);
      // A frequency of 0 counts as missing and the other one is taken whole. With both, the user's
      // weighs slightly more: f = 100 and u = 200 give 45 + 110 = 155.
      uint32_t freq = u == 0 ? f : f == 0 ? u : (uint32_t)(0.45 * f + 0.55 * u);
      add_word_item(r, i, text, base, freq, u, c, 1, note());
    }
  }

  /* Step 6 for one recorded word r at position p, with the information
  ** string of classifier c (user says which frequency F goes to). */
  void compound_records(const char* word, uint32_t p, const char* info, bool user) {
    dstr* record = sc->strings[5];
    stab* words = get_compound_words();
    const char* q = info;
    for (;;) {
      const char* e = strchr(q, ':');
      size_t len = e ? (size_t)(e - q) : strlen(q);
      setn_dstr(record, q, (uint32_t)len);
      use_record(word, p, record->text, words, user);
      if (e == nullptr) break;
      q = e + 1;
    }
  }

  stab* get_compound_words() {
    // One table, made on first use and kept in slot 0, serves all records. Each call empties it,
    // so the words of an earlier caller are gone.
    stab* w = (stab*)get_parr(sc->compound_words, 0);
    if (w == nullptr) {
      w = init_stab(20, 100);
      set_parr(sc->compound_words, 0, w);
    }
    reset_stab(w);
    return w;
  }

  void use_record(const char* word, uint32_t p, const char* rec, stab* words, bool user) {
    // A record is a list of words split by '/', then ';' and a frequency, where "_x" stands for
    // the recorded word. For "york" at position 3, "new/_x;12" gives the words "new" and "york", x
    // = 1, the tokens 2 to 3 and F = 12. A record without ';' or without a digit right after it is
    // skipped.
    const char* semi = strchr(rec, ';');
    if (semi == nullptr) return;
    const char* d = semi + 1;
    if (*d < '0' || *d > '9') return;
    uint64_t F = 0;
    while (*d >= '0' && *d <= '9' && F < 100000000ull) F = F * 10 + (uint64_t)(*d++ - '0');
    if (F > 100000000ull) F = 100000000ull;
    reset_stab(words);
    uint32_t n = 0, x = P_NONE;
    dstr* one = sc->strings[4];
    const char* a = rec;
    // The last word ends at semi, which moves a to semi + 1 and ends the loop.
    while (a <= semi) {
      const char* e = a;
      while (e < semi && *e != '/') e++;
      setn_dstr(one, a, (uint32_t)(e - a));
      if (strcmp(one->text, "_x") == 0) {
        // Only the first "_x" fixes the alignment; further ones are just replaced by the word.
        if (x == P_NONE) x = n;
        set_stab(words, n++, word);
      } else {
        set_stab(words, n++, one->text);
      }
      a = e + 1;
    }
    // Without an "_x" the record cannot be placed, and with p < x it would begin before token 0
    // and p - x would wrap around.
    if (x == P_NONE || n == 0 || p < x) return;
    uint32_t first = p - x;
    // The sum is made in 64 bits so that it cannot wrap and slip past the test. The last covered
    // token has to exist.
    if ((uint64_t)first + n - 1 >= r->token_count) return;
    uint32_t sum = 0;
    for (uint32_t k = 0; k < n; k++) {
      const char* wk = get_stab(nullptr, words, k);
      if (!word_at_position(wk, first + k, r)) return;
    }
    // Runs only after all words were found at their positions. The base of the compound is the sum
    // of the scores of its words.
    for (uint32_t k = 0; k < n; k++) sum += item_score_at(get_stab(nullptr, words, k), first + k, r);
    if (rs->has_blacklist && rs->blacklist != nullptr) {
      // This reuses the string that rec and semi point into, so neither may be read from here on;
      // F and the words were taken out before.
      dstr* joined = sc->strings[5];
      setb_dstr(joined, "", 0);
      for (uint32_t k = 0; k < n; k++) {
        if (k > 0) cat_dstr(joined, "/");
        cat_dstr(joined, get_stab(nullptr, words, k));
      }
      if (blacklisted_joined(joined->text)) return;
    }
    add_span_item(r, first, first + n - 1, words, sum, user ? 0 : (uint32_t)F, user ? (uint32_t)F : 0, 0.0f, note());
  }

  bool blacklisted_joined(const char* joined) {
    if (rs->blacklist->hm == nullptr) return has_entry(rs->blacklist, joined) != 0;
    // These words are already split and joined, so unlike blacklisted() there is no tokenizing.
    // The match overwrites slot 3 and the work arrays 2 and 3.
    dstr* copy = sc->strings[11];
    set_dstr(copy, joined);
    return match_info_cl(sc->arrays[2], sc->arrays[3], sc->strings[3], copy->text, 0, rs->blacklist, 0, 1,
                         sc->match_work) > 0;
  }

  /* match_compounds_rs for the recorded word at position p (word is not
  ** one of the work strings the records use). */
  void match_word(const char* word, uint32_t p) {
    dstr* info = sc->strings[3];
    dstr* copy = sc->joined;  // the joined text is not needed any more
    if (entry_info(info, rs->compound_freq, word)) {
      // The records are read from a copy because the blacklist test inside use_record writes to
      // slot 3, where info lies.
      set_dstr(copy, info->text);
      compound_records(word, p, copy->text, false);
    }
    if (rs->user_compound_freq != nullptr && entry_info(info, rs->user_compound_freq, word)) {
      set_dstr(copy, info->text);
      compound_records(word, p, copy->text, true);
    }
  }

  void compounds() {
    uint32_t count = sc->recorded_words->count;
    // A text of one token has nothing to combine, and without recorded words there is nothing to
    // start from.
    if (r->token_count < 2 || count == 0) return;
    dstr* word = sc->strings[10];
    for (uint32_t k = 0; k < count; k++) {
      set_dstr(word, get_stab(nullptr, sc->recorded_words, k));
      match_word(word->text, sc->recorded_pos->data[k]);
    }
  }

  void protected_compounds() {
    stab* words = get_compound_words();
    dstr* field = sc->strings[4];
    for (uint32_t m = 0; m < sc->protected_info->count; m++) {
      uint32_t first = sc->protected_spans->data[2 * m], last = sc->protected_spans->data[2 * m + 1];
      // A span that is reversed or reaches past the last token is skipped, which also keeps last -
      // first from wrapping.
      if (last < first || last >= r->token_count) continue;
      dstr* copy = sc->strings[5];
      set_dstr(copy, get_stab(nullptr, sc->protected_info, m));
      each_field(copy->text, field, [&](const char* f) {
        reset_stab(words);
        set_stab(words, 0, f);
        // The replacement text stands in the first column and each further token gets a blank: a
        // span from 2 to 4 gives the text, " " and " ". The base 1000 lies just above the 999 of a
        // predefined correction.
        for (uint32_t k = 1; k <= last - first; k++) set_stab(words, k, " ");
        add_span_item(r, first, last, words, 1000, 0, 0, 0.0f, note());
      });
    }
  }

  void run(const char* text) {
    reset_rspell_result(r);
    set_dstr(r->input, text);
    reset_stab(sc->recorded_words);
    tokenizer = pick_tokenizer();
    // This list stays in use until the end of the call, because the token loop reads it while
    // blacklisted() draws further lists from the pool.
    tokens = get_token_list(sc->tokens, tokenizer);
    tokenize_into_list(tokens, tokenizer, text);
    r->token_count = tokens->count;
    // Has to come before match_protected, which reads the joined text; match_word later overwrites
    // that string.
    join_tokens_slash(sc->joined, tokens);
    match_protected();
    dstr* w = sc->strings[9];
    for (uint32_t i = 0; i < tokens->count; i++) {
      // the token's own copy: the lookups below reuse the work strings
      set_dstr(w, get_stab(nullptr, tokens->texts, i));
      // Noting the token as written lets a compound record match it at its position, besides the
      // words proposed for it.
      note_word_position(r, w->text, i, note());
      set_iarr(r->token_spans, 2 * i, tokens->spans->data[2 * i]);
      set_iarr(r->token_spans, 2 * i + 1, tokens->spans->data[2 * i + 1]);
      corrections_and_variations(i, w->text);
      search(i, w->text);
    }
    // Needs the finished loop: a record may cover tokens after the recorded word, and their words
    // must have been noted by then. The ranking follows once all items are in.
    compounds();
    protected_compounds();
    rank_items(r, sc);
    for (uint32_t t = 0; t < r->token_count; t++) set_iarr(r->group_order, t, t);
    release_token_lists(sc->tokens);
  }
};

}  // namespace

/* See rspell.h. */
extern "C" void match_compounds_rs(rspell_result* r, rspell_scratch* scratch, rspeller* rs, const char* word,
                                   uint32_t position) {
  // r must already hold the token count and the noted words of a text, since the records are
  // checked against them. The joined text of the scratch is overwritten.
  speller_run run{r, rs, nullptr, scratch, 1, nullptr, nullptr};
  run.tokenizer = run.pick_tokenizer();
  // Copied to slot 10, which match_word does not write, so the caller's word may itself lie in one
  // of the other work strings.
  set_dstr(scratch->strings[10], word);
  run.match_word(scratch->strings[10]->text, position);
}

/* See rspell.h. */
extern "C" uint32_t rspell(rspell_result* r, const char* text, rspeller* rs, rspell_limits* limits,
                           rspell_scratch* scratch, uint32_t engine_mode) {
  // With a null argument the call also returns 1 and leaves r as it was, so the return value does
  // not show whether a text was spelled.
  if (r == nullptr || text == nullptr || rs == nullptr || limits == nullptr || scratch == nullptr) return 1;
  speller_run run{r, rs, limits, scratch, engine_mode, nullptr, nullptr};
  run.run(text);
  return 1;
}
