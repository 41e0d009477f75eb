/*
** The locale guess: the text scored under the locale-guess definition of
** one name in every candidate locale, the highest score winning. A
** locale's score chains three pieces of evidence, each a fraction of 1000,
** by a probabilistic or: the score of the language-guess definition it
** names, a known-pattern regex score (how much of the text its regex
** libraries cover, weighted by likelihood) and, with word analysis, a
** pattern score: the text is chopped, the words analysed, and each guess
** pattern counts the words it matches (by category, or through its
** parser for a syntactic root category), weighted by its likelihood.
**
** The last locale of the caller's list breaks ties and is the fallback
** when nothing scores and force choice is on. The caller's current locale
** is switched to each candidate in turn and always restored. A candidate
** whose definition needs configuring is configured under the write lock
** (which gives up the shared lock while it waits); its records are
** fetched again by index afterwards, since they may have moved.
**
** Tested by guess_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_guess.h"
#include "vqi_util.h"
#include "vqi_locale.h"
#include "vqi_workareas.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmguess";

/* Morphological-analysis flags of the run: word texts kept, empty words
** dropped when the definition removes them. */
static uint32_t analysis_flags(const vq_defn* defn) {
  return VQ_MORPH_KEEP_TEXT | (defn->remove_empty_words ? VQ_MORPH_DROP_EMPTY : 0u);
}

/* ======================================================================
** The work area
*/

/* The handle's work area, empty; -600 leaves none. */
int vqi_guess_context_create(void** area) {
  *area = NULL;
  vq_guess_context* c = (vq_guess_context*)calloc(1, sizeof *c);
  if (!c) return VQ_E_MEMORY;
  *area = c;
  return 0;
}

/* Frees the arrays, the solutions left and the area; none is accepted. */
int vqi_guess_context_free(void* area) {
  vq_guess_context* c = (vq_guess_context*)area;
  if (!c) return 0;
  vqi_solution_list_destroy(&c->solutions);
  free(c->locales);
  free(c->defns);
  free(c->indexes);
  free(c->origins);
  free(c);
  return 0;
}

/* Grows the candidate arrays to count; on failure the area keeps arrays
** that are valid (each grown one is kept). */
static int area_grow(vq_guess_context* a, uint32_t count) {
  if (count <= a->capacity) return 0;
  void* p = realloc(a->locales, count * sizeof *a->locales);
  if (!p) return VQ_E_MEMORY;
  a->locales = (int32_t*)p;
  if (!(p = realloc(a->defns, count * sizeof *a->defns))) return VQ_E_MEMORY;
  a->defns = (vq_defn**)p;
  if (!(p = realloc(a->indexes, count * sizeof *a->indexes))) return VQ_E_MEMORY;
  a->indexes = (uint32_t*)p;
  if (!(p = realloc(a->origins, count * sizeof *a->origins))) return VQ_E_MEMORY;
  a->origins = (uint32_t*)p;
  a->capacity = count;
  return 0;
}

/* ======================================================================
** Pattern matching
*/

/* One pattern's matching over the analysed words. */
typedef struct match_state {
  vq_session* h;
  const vq_defn* defn;
  vq_guess_context* area;
  const vq_chop_result* chop;
  const vq_word_list* words;
  uint32_t marked;                  /* min(W, 32) */
  vq_guess_locale_record* locale;   /* none without info */
  vq_guess_pattern_record* record;  /* none without info */
} match_state;

/* 1 when the pattern's root category has rules in its grammar. */
static int root_syntactic(vq_session* h, const vq_guess_pattern* p) {
  if (p->grammar == VQ_DEFN_NONE || p->root_cat_index == VQ_DEFN_NONE) return 0;
  vq_library_stub* grammar = NULL;
  if (vqi_grammar_get(h, p->grammar, &grammar) < 0 || !grammar) return 0;
  const vq_grammar_category* cat = vqi_grammar_category_get(grammar, (int32_t)p->root_cat_index);
  return cat && vqi_grammar_category_is_syntactic(cat);
}

/* Element matching: each unmarked word with the wanted category (any
** category when wanted is none) is marked and counted. */
static int match_elements(match_state* s, const char* wanted, uint32_t* n) {
  for (uint32_t w = 0; w < s->marked; w++) {
    if (s->area->used[w]) continue;
    const vq_cat_item_list* items = vqi_word_list_items_get(s->words, (int32_t)w);
    int32_t count = items ? vqi_cat_item_list_count(items) : 0;
    int hit = !wanted && count > 0;
    for (int32_t i = 0; wanted && !hit && i < count; i++) {
      const vq_cat_likelihood* item = vqi_cat_item_list_get(items, i);
      hit = item && item->category && strcmp(item->category->abbreviation, wanted) == 0;
    }
    if (!hit) continue;
    s->area->used[w] = 1;
    (*n)++;
    if (s->record) {
      int rc = vqi_guess_info_element_record(s->h, s->defn, s->locale, s->record, w);
      if (rc < 0) return rc;
    }
  }
  return 0;
}

/* The work area's solutions released after a parse. */
static void solutions_drop(vq_guess_context* area) {
  vqi_solution_list_destroy(&area->solutions);
  memset(&area->solutions, 0, sizeof area->solutions);
}

/* One parse of words first..last; *found with the words the sought
** category covers in the best solution. */
static int span_parse(match_state* s, const vq_guess_pattern* p, uint32_t first, uint32_t last,
                      vq_solution_find* found) {
  memset(found, 0, sizeof *found);
  memset(&s->area->solutions, 0, sizeof s->area->solutions);
  int rc = vqi_parser_run(s->h, p->parser, s->words, first, last, &s->area->solutions);
  if (rc < 0) return rc;
  if (!vqi_solution_list_nonempty(&s->area->solutions)) return 0;
  vq_solution* best = NULL;
  if ((rc = vqi_solution_best_get(&s->area->solutions, &best)) < 0) return rc;
  if (best && vqi_solution_category_find(best, p->sought_cat, found) < 0) found->found = 0;
  return 0;
}

/* Phrase matching: from each unmarked start, the longest span of
** unmarked words whose best parse holds the sought category; in mode
** Phrase only the first span is tried. */
static int match_phrases(match_state* s, const vq_guess_pattern* p, uint32_t* n) {
  uint32_t start = 0;
  while (start < s->marked) {
    uint32_t next = start + 1;
    if (!s->area->used[start]) {
      uint32_t run_end = start;
      while (run_end + 1 < s->marked && !s->area->used[run_end + 1]) run_end++;
      for (uint32_t end = run_end + 1; end-- > start;) {
        vq_solution_find found;
        int rc = span_parse(s, p, start, end, &found);
        if (rc == 0 && found.found) {
          uint32_t last = found.last_word < s->marked ? found.last_word : s->marked - 1;
          for (uint32_t w = found.first_word; w <= last; w++) s->area->used[w] = 1;
          if (last >= found.first_word) *n += last - found.first_word + 1;
          if (s->record) rc = vqi_guess_info_phrase_record(s->h, s->locale, s->record, &s->area->solutions);
          next = last + 1;
        }
        solutions_drop(s->area);
        if (rc < 0) return rc;
        if (found.found || p->mode == VQ_GUESS_MODE_PHRASE) break;
      }
      if (p->mode == VQ_GUESS_MODE_PHRASE) return 0;
    }
    start = next > start ? next : start + 1;
  }
  return 0;
}

/* The number of words one pattern matches. */
static int pattern_apply(match_state* s, const vq_guess_pattern* p, uint32_t word_count,
                         uint32_t* n) {
  *n = 0;
  if (s->marked == 0) return 0;
  if (p->parser && root_syntactic(s->h, p)) return match_phrases(s, p, n);
  if (p->mode == VQ_GUESS_MODE_PHRASE && word_count > 1) return 0;
  return match_elements(s, p->parser ? p->root_cat : NULL, n);
}

/* The pattern score over the analysed words (W of them): each pattern
** adds 1000 x n / W x its weight until a stopping pattern matched; at most
** 1000, no lower bound. */
static int pattern_score(vq_session* h, const vq_defn* defn, vq_guess_context* area,
                         const vq_chop_result* chop, const vq_word_list* words, double* score,
                         uint32_t* total, vq_guess_locale_record* record) {
  const vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  *score = 0.0;
  *total = 0;
  if (record && part->pattern_count) {
    record->patterns =
        (vq_guess_pattern_record*)calloc(part->pattern_count, sizeof *record->patterns);
    if (!record->patterns) return VQ_E_MEMORY;
    record->pattern_capacity = part->pattern_count;
    for (uint32_t i = 0; i < part->pattern_count; i++)
      record->patterns[i].analyzer_info = record->analyzer_info;
  }
  int32_t counted = words ? vqi_word_list_count(words) : 0;
  uint32_t w = counted > 0 ? (uint32_t)counted : 0;
  match_state s;
  memset(&s, 0, sizeof s);
  s.h = h;
  s.defn = defn;
  s.area = area;
  s.chop = chop;
  s.words = words;
  s.marked = w < VQ_GUESS_MARKED_WORDS ? w : VQ_GUESS_MARKED_WORDS;
  s.locale = record;
  memset(area->used, 0, sizeof area->used);
  double sum = 0.0;
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    const vq_guess_pattern* p = &part->patterns[i];
    s.record = record ? &record->patterns[i] : NULL;
    uint32_t n = 0;
    int rc = pattern_apply(&s, p, w, &n);
    if (rc < 0) return rc;
    double contribution = w ? (double)n / (double)w * vqi_guess_likelihood_weight(p->likelihood)
                            : 0.0;
    sum += 1000.0 * contribution;
    *total += n;
    int stopped = n > 0 && p->stop;
    if (s.record) {
      s.record->matched = *total > 0 ? 1u : 0u;
      s.record->stop = stopped ? 1u : 0u;
      s.record->score = 1000.0 * contribution;
      record->pattern_count++;
    }
    if (stopped) break;
  }
  *score = sum > VQ_GUESS_SCORE_MAX ? VQ_GUESS_SCORE_MAX : sum;
  return 0;
}

/* The pattern evidence: chop, analyse, score; the chop and the word list
** are freed on every path. */
static int words_score(vq_session* h, const vq_defn* defn, vq_guess_context* area,
                       const char* text, double* score, vq_guess_locale_record* record) {
  const vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  *score = 0.0;
  vq_chop_result chop;
  memset(&chop, 0, sizeof chop);
  int rc = vqi_chopper_chop(h, NULL, (int32_t)defn->chopper_index, text, &chop);
  if (rc >= 0 && record) {
    rc = vqi_chop_result_copy(h, &chop, &record->chopped);
    if (rc >= 0) {
      record->word_analysis_done = 1;
      rc = vqi_morph_analyzer_info_create(&record->analyzer_info);
    }
  }
  vq_word_list* words = NULL;
  if (rc >= 0)
    rc = vqi_morph_analyze(h, part->morph_analyzer, &chop, analysis_flags(defn), &words,
                           record ? record->analyzer_info : NULL);
  uint32_t total = 0;
  if (rc >= 0) rc = pattern_score(h, defn, area, &chop, words, score, &total, record);
  if (words) (void)vqi_word_list_free(h, words, 0);
  vqi_chop_result_free(&chop);
  return rc < 0 ? rc : 0;
}

/* The language evidence: the score of the named language-guess
** definition (0 without one). */
static int language_score(vq_session* h, const vq_defn* defn, const char* text,
                          uint32_t* score, vq_guess_locale_record* record) {
  *score = 0;
  if (vqi_guess_defn_part_of(defn)->lang_defn_index == VQ_DEFN_NONE) return 0;
  vq_defn* lang = NULL;
  int rc = vqi_guess_defn_lang_defn_get(h, defn, &lang);
  if (rc < 0) return rc;
  vq_language_guess_info* info = NULL;
  if (record) {
    info = record->lang_info = (vq_language_guess_info*)calloc(1, sizeof *info);
    if (!info) return VQ_E_MEMORY;
  }
  rc = vqi_language_guess_run(h, lang, (vq_language_guess_context*)h->language_guess_context,
                              text, score, info);
  return rc < 0 ? rc : 0;
}

/* See vqi_guess.h: the score of text under one locale's definition (the
** current locale switched to it, the definitions configured). */
int vqi_guess_locale_score(vq_session* h, vq_defn* defn, vq_guess_context* area,
                           const char* text, uint32_t* score, vq_guess_locale_record* record) {
  *score = 0;
  const vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part || !area) return VQ_E_STATE;
  uint32_t lang = 0;
  int rc = language_score(h, defn, text, &lang, record);
  if (rc < 0) return rc;
  double regex = 0.0;
  vq_lang_known_record** known = record ? &record->known : NULL;
  uint32_t* known_count = record ? &record->known_count : NULL;
  rc = vqi_lang_known_regexlibs_score(h, (const vq_lang_known_regexlib*)part->known_regexlibs,
                                      part->known_regexlib_count, text, &regex, known,
                                      known_count);
  if (rc < 0) return rc;
  double words = 0.0;
  if (part->word_analysis && (rc = words_score(h, defn, area, text, &words, record)) < 0)
    return rc;
  double l = lang / 1000.0, r = regex / 1000.0, p = words / 1000.0;
  double s1 = l;
  double s2 = s1 + (1.0 - s1) * r;
  double s3 = s2; /* the vocabulary evidence is always 0 */
  double s4 = s3 + (1.0 - s3) * p;
  double final_score = s4 > 0.0 ? 1000.0 * s4 : 0.0;
  *score = (uint32_t)final_score;
  if (record) {
    record->language_score = lang;
    record->regex_score = regex;
    record->vocab_score = 0.0;
    record->pattern_score = words;
    record->language_weighted = lang;
    record->regex_weighted = 1000.0 * (1.0 - s1) * r;
    record->vocab_weighted = 0.0;
    record->pattern_weighted = 1000.0 * (1.0 - s3) * p;
    record->final_score = final_score;
  }
  return 0;
}

/* ======================================================================
** The run
*/

/* The candidates: the caller's locales that hold a definition of that
** name, in order; the others are pruned without a trace in the error
** list. With info, one zeroed record per candidate. */
static int candidates(vq_session* h, const char* name, vq_guess_context* area,
                      const int32_t* locales, uint32_t count, uint32_t* number,
                      vq_guess_info* info) {
  *number = 0;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t errors = h->error_count;
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_LOCALE_GUESS, name, locales[i],
                                                   VQ_DEFN_FIND_ANY, &index);
    if (rc < 0) {
      if (vqi_error_is_critical(rc)) return rc;
      vqi_defn_errors_put_back(h, errors);
      continue;
    }
    vq_defn* defn = NULL;
    rc = vqi_defn_get_by_locale(h, VQ_DEFN_LOCALE_GUESS, locales[i], index, &defn, NULL);
    if (rc < 0) return rc;
    area->locales[*number] = locales[i];
    area->defns[*number] = defn;
    area->indexes[*number] = index;
    area->origins[*number] = i;
    (*number)++;
  }
  if (info) {
    vqi_guess_info_empty(info);
    if (*number) {
      info->locales = (vq_guess_locale_record*)calloc(*number, sizeof *info->locales);
      if (!info->locales) return VQ_E_MEMORY;
    }
    info->locale_count = *number;
  }
  return 0;
}

/* The candidate's definition (and the language-guess definition it names)
** configured, then fetched afresh. */
static int candidate_ready(vq_session* h, int32_t code, uint32_t index, vq_defn** out) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, VQ_DEFN_LOCALE_GUESS, code, index, &defn, NULL);
  if (rc < 0) return rc;
  vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  int moved = 0;
  if (!part->configured) {
    if ((rc = vqi_defn_runtime_check(h, defn)) < 0) return rc;
    if ((rc = vqi_guess_defn_configure(h, defn)) < 0) return rc;
    moved = 1;
  }
  if (part->lang_defn_index != VQ_DEFN_NONE) {
    if (moved && (rc = vqi_defn_get_by_locale(h, VQ_DEFN_LOCALE_GUESS, code, index, &defn,
                                              NULL)) < 0)
      return rc;
    vq_defn* lang = NULL;
    if ((rc = vqi_guess_defn_lang_defn_get(h, defn, &lang)) < 0) return rc;
    vq_lang_defn_part* lp = vqi_lang_defn_part_of(lang);
    if (lp && (!lp->configured || !lp->trained)) {
      if ((rc = vqi_defn_runtime_check(h, lang)) < 0) return rc;
      if ((rc = vqi_lang_defn_configure(h, lang)) < 0) return rc;
      moved = 1;
    }
  }
  if (moved && (rc = vqi_defn_get_by_locale(h, VQ_DEFN_LOCALE_GUESS, code, index, &defn, NULL)) < 0)
    return rc;
  *out = defn;
  return 0;
}

/* See vqi_guess.h. */
int vqi_guess_locale_run(vq_session* h, vq_defn* defn, vq_guess_context* area, const char* text,
                         const int32_t* locales, const uint32_t* min_scores, uint32_t count,
                         int32_t* guessed, uint32_t* best, vq_guess_info* info) {
  *guessed = (int32_t)VQ_DEFN_NONE;
  *best = 0;
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  const vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part || !area) return VQ_E_STATE;
  /* The definition's record may move while candidates are configured. */
  char name[VQ_DEFN_NAME_BUFFER];
  memcpy(name, defn->name, sizeof name);
  uint32_t force = h->guess_force_choice_overridden ? h->guess_force_choice
                                                    : part->force_guess_choice;
  if ((rc = area_grow(area, count)) < 0) return rc;
  uint32_t number = 0;
  if ((rc = candidates(h, name, area, locales, count, &number, info)) < 0) return rc;
  int32_t saved = 0;
  if ((rc = vqi_locale_current_code_get(h, &saved)) < 0) return rc;
  int32_t choice = (int32_t)VQ_DEFN_NONE;
  uint32_t top = 0;
  for (uint32_t i = 0; i < number && rc >= 0; i++) {
    int32_t code = area->locales[i];
    if ((rc = vqi_locale_current_set(h, code)) < 0) break;
    vq_defn* d = NULL;
    if ((rc = candidate_ready(h, code, area->indexes[i], &d)) < 0) break;
    area->defns[i] = d;
    vq_guess_locale_record* record = info ? &info->locales[i] : NULL;
    if (record) record->locale_code = (uint32_t)code;
    uint32_t s = 0;
    if ((rc = vqi_guess_locale_score(h, d, area, text, &s, record)) < 0) break;
    uint32_t m = min_scores ? min_scores[area->origins[i]] : 0;
    if (s != 0 && s >= top && s >= m && (s > top || code == locales[count - 1])) {
      choice = code;
      top = s;
    }
  }
  int restored = vqi_locale_current_set(h, saved);
  if (rc < 0) return rc;
  if (restored < 0) return restored;
  if (choice == (int32_t)VQ_DEFN_NONE && force && count) choice = locales[count - 1];
  *guessed = choice;
  *best = top;
  return 0;
}

/* ======================================================================
** Back ends of the run exports
*/

/* The run of definition index of the current locale; outputs written on
** success only. score: the best score (may be none). */
static int guess_by_index(vq_session* h, uint32_t index, const char* data, const int32_t* locales,
                          const uint32_t* min_scores, uint32_t count, int32_t* guessed,
                          int32_t* score, vq_guess_info* info) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int rc = vqi_string_import_short(h, data, text, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  if ((rc = vqi_defn_get(h, VQ_DEFN_LOCALE_GUESS, index, &defn)) < 0) return rc;
  int32_t choice = 0;
  uint32_t best = 0;
  rc = vqi_guess_locale_run(h, defn, (vq_guess_context*)h->guess_context, text, locales,
                            min_scores, count, &choice, &best, info);
  if (rc < 0) return rc;
  if (guessed) *guessed = choice;
  if (score) *score = (int32_t)best;
  return 0;
}

/* By name in the current locale: surfaced definitions only, or any. */
static int guess_by_name(vq_session* h, const char* name, uint32_t any, const char* data,
                         const int32_t* locales, const uint32_t* min_scores, uint32_t count,
                         int32_t* guessed, int32_t* score, vq_guess_info* info) {
  uint32_t index = VQ_DEFN_NONE;
  uint32_t errors = h->error_count;
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_LOCALE_GUESS, name,
                                      VQ_DEFN_FIND_CONVERT | (any ? VQ_DEFN_FIND_ANY : 0u), &index);
  /* A name that no definition has is -701 here, as for one not found
  ** usable. */
  if (rc == VQ_E_NO_NAME && !vqi_string_is_empty(h, name, VQ_STR_CONVERT)) {
    vqi_defn_errors_put_back(h, errors);
    char shown[VQ_DEFN_NAME_BUFFER];
    return VQI_ERROR(h, VQ_E_NOT_SURFACED, VQ_MSG_DEFN_NOT_FOUND,
                     vqi_defn_name_shown(h, name, VQ_DEFN_FIND_CONVERT, shown));
  }
  if (rc < 0) return rc;
  return guess_by_index(h, index, data, locales, min_scores, count, guessed, score, info);
}

int vqi_guess_locale_by_name(vq_session* h, const char* name, const char* data,
                             const int32_t* locale_set, vq_guess_info* info, uint32_t count,
                             int32_t* guessed) {
  return guess_by_name(h, name, 0, data, locale_set, NULL, count, guessed, NULL, info);
}

int vqi_guess_locale_by_index(vq_session* h, uint32_t index, const char* data,
                              const int32_t* locale_set, vq_guess_info* info, uint32_t count,
                              int32_t* guessed) {
  return guess_by_index(h, index, data, locale_set, NULL, count, guessed, NULL, info);
}

int vqi_guess_locale_score_by_name(vq_session* h, const char* name, const char* data,
                                   int32_t locale, int32_t* score, vq_guess_info* info) {
  return guess_by_name(h, name, 0, data, &locale, NULL, 1, NULL, score, info);
}

int vqi_guess_locale_score_by_index(vq_session* h, uint32_t index, const char* data,
                                    int32_t locale, int32_t* score, vq_guess_info* info) {
  return guess_by_index(h, index, data, &locale, NULL, 1, NULL, score, info);
}

/* The locale family's four calls: no minimum scores and no info. */
int vqx_locale_guess(vq_session* h, const char* name, const char* data, int32_t* locale_set,
                     uint32_t count, int32_t* guessed) {
  return vqi_guess_locale_by_name(h, name, data, locale_set, NULL, count, guessed);
}

int vqx_locale_guess_by_index(vq_session* h, uint32_t index, const char* data, int32_t* locale_set,
                              uint32_t count, int32_t* guessed) {
  return vqi_guess_locale_by_index(h, index, data, locale_set, NULL, count, guessed);
}

int vqx_locale_score(vq_session* h, const char* name, const char* data, uint32_t locale,
                     int32_t* score) {
  return vqi_guess_locale_score_by_name(h, name, data, (int32_t)locale, score, NULL);
}

int vqx_locale_score_by_index(vq_session* h, uint32_t index, const char* data, uint32_t locale,
                              int32_t* score) {
  return vqi_guess_locale_score_by_index(h, index, data, (int32_t)locale, score, NULL);
}

/* The guess family. */
int vqx_guess_locale(vq_session* h, const char* name, const char* data, int32_t* locales,
                     uint32_t* min_scores, uint32_t num_locales, int32_t* guessed) {
  return guess_by_name(h, name, 0, data, locales, min_scores, num_locales, guessed, NULL, NULL);
}

int vqx_guess_locale_nonsurfaced(vq_session* h, const char* name, const char* data,
                                 int32_t* locales, uint32_t* min_scores, uint32_t num_locales,
                                 int32_t* guessed) {
  return guess_by_name(h, name, 1, data, locales, min_scores, num_locales, guessed, NULL, NULL);
}

int vqx_guess_locale_with_info(vq_session* h, const char* name, const char* data,
                               int32_t* locales, uint32_t* min_scores, uint32_t num_locales,
                               int32_t* guessed, vq_guess_info* info) {
  return guess_by_name(h, name, 0, data, locales, min_scores, num_locales, guessed, NULL, info);
}

int vqx_guess_locale_with_info_nonsurfaced(vq_session* h, const char* name, const char* data,
                                           int32_t* locales, uint32_t* min_scores,
                                           uint32_t num_locales, int32_t* guessed,
                                           vq_guess_info* info) {
  return guess_by_name(h, name, 1, data, locales, min_scores, num_locales, guessed, NULL, info);
}

int vqx_guess_locale_by_index(vq_session* h, uint32_t index, const char* data,
                              int32_t* locale_set, uint32_t* min_scores, uint32_t num_locales,
                              int32_t* guessed) {
  return guess_by_index(h, index, data, locale_set, min_scores, num_locales, guessed, NULL, NULL);
}

int vqx_guess_locale_by_index_with_info(vq_session* h, uint32_t index, const char* data,
                                        int32_t* locale_set, uint32_t* min_scores,
                                        uint32_t num_locales, int32_t* guessed_locale,
                                        vq_guess_info* info) {
  return guess_by_index(h, index, data, locale_set, min_scores, num_locales, guessed_locale, NULL,
                        info);
}

int vqx_guess_locale_score(vq_session* h, const char* name, const char* data, int32_t locale,
                           int32_t* score) {
  return guess_by_name(h, name, 0, data, &locale, NULL, 1, NULL, score, NULL);
}

int vqx_guess_locale_score_nonsurfaced(vq_session* h, const char* name, const char* data,
                                       int32_t locale, int32_t* score) {
  return guess_by_name(h, name, 1, data, &locale, NULL, 1, NULL, score, NULL);
}

int vqx_guess_locale_score_with_info(vq_session* h, const char* name, const char* data,
                                     int32_t locale, int32_t* score, vq_guess_info* info) {
  return guess_by_name(h, name, 0, data, &locale, NULL, 1, NULL, score, info);
}

int vqx_guess_locale_score_with_info_nonsurfaced(vq_session* h, const char* name,
                                                 const char* data, int32_t locale,
                                                 int32_t* score, vq_guess_info* info) {
  return guess_by_name(h, name, 1, data, &locale, NULL, 1, NULL, score, info);
}

int vqx_guess_locale_score_by_index(vq_session* h, uint32_t index, const char* data,
                                    int32_t locale, int32_t* score) {
  return guess_by_index(h, index, data, &locale, NULL, 1, NULL, score, NULL);
}

int vqx_guess_locale_score_by_index_with_info(vq_session* h, uint32_t index, const char* data,
                                              int32_t locale, int32_t* score,
                                              vq_guess_info* info) {
  return guess_by_index(h, index, data, &locale, NULL, 1, NULL, score, info);
}

/* The handle's force-choice override. */
int vqx_guess_locale_force_choice_override_set(vq_session* h, uint32_t value) {
  h->guess_force_choice = value;
  h->guess_force_choice_overridden = 1;
  return 0;
}

int vqx_guess_locale_force_choice_override_remove(vq_session* h) {
  h->guess_force_choice_overridden = 0;
  return 0;
}
