/*
** The language-guess scorer: how much a text looks like the language of a
** language-guess definition, from 0 to 1000. Two pieces of evidence are
** mixed by the definition's scoring bias: the n-gram score (how probable
** the text's character n-grams are under the definition's trained
** profile, scaled so that all-unseen n-grams give 0 and the profile's best
** give 1000) and the regex score (how much of the text the known-pattern
** regex libraries cover, weighted by their likelihoods). The info object
** records every intermediate value for the getters at the end of this
** file. Tested by lang_test.cc.
*/
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_lang.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_workareas.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmlang";

/* ======================================================================
** The work area and the info object
*/

/* The handle's work area; -600 leaves nothing. */
int vqi_language_guess_context_create(void** area) {
  *area = calloc(1, sizeof(vq_language_guess_context));
  return *area ? 0 : VQ_E_MEMORY;
}

/* Frees the area; none is accepted. 0. */
int vqi_language_guess_context_free(void* area) {
  free(area);
  return 0;
}

/* See vqi_lang.h. */
void vqi_language_guess_info_empty(vq_language_guess_info* info) {
  for (uint32_t i = 0; info->ngrams && i < info->ngram_count; i++) free(info->ngrams[i].codepoints);
  free(info->ngrams);
  free(info->preproc);
  free(info->known);
  memset(info, 0, sizeof *info);
}

/* ======================================================================
** The run
*/

/* See vqi_lang.h: the preprocessing libraries in list order, each output
** the next one's input. */
int vqi_language_guess_preprocess(vq_session* h, vq_defn* defn, const char* text, char* out,
                                  vq_language_guess_info* info) {
  vqi_utf8_copy(out, text, VQ_NGRAM_TEXT_BUFFER);
  uint32_t n = defn->preprocessing_regexlib_count;
  if (n == 0) return 0;
  if (info) {
    info->preproc = (vq_lang_preproc_record*)calloc(n, sizeof *info->preproc);
    if (!info->preproc) return VQ_E_MEMORY;
  }
  char next[VQ_EXPORT_SHORT_BUFFER];
  for (uint32_t i = 0; i < n; i++) {
    vq_library_stub* stub = NULL;
    int rc = vqi_regexlib_get(h, defn->preprocessing_regexlibs[i], &stub);
    if (rc < 0) return rc;
    int status = 0;
    int matched = vqi_regexlib_apply_rc(h, stub, out, next, 0, NULL, &status);
    if (status < 0) return status;
    vqi_utf8_copy(out, next, VQ_NGRAM_TEXT_BUFFER);
    if (info) {
      vqi_utf8_copy(info->preproc[i].text, out, sizeof info->preproc[i].text);
      info->preproc[i].matched = matched ? 1u : 0u;
      if (matched) info->any_preproc_matched = 1;
      info->preproc_count++;
    }
  }
  return 0;
}

/* The sum of the text's n-grams' counts times their log-probabilities (a
** missing n-gram counts the unseen value), in the order of the collection;
** the values are chosen without a branch. Kept out of line, so that the
** sum stays in a register rather than in the caller's frame. */
__attribute__((noinline)) static double ngram_sum(const vq_ngram_text* t, const uint32_t* found, const double* values,
                        double unseen) {
  double sum = 0.0;
  uint64_t unseen_bits;
  memcpy(&unseen_bits, &unseen, sizeof unseen_bits);
  for (uint32_t i = 0; i < t->count; i++) {
    uint64_t bits, known = 0u - (uint64_t)(found[i] != 0);
    memcpy(&bits, &values[i], sizeof bits);
    bits = (bits & known) | (unseen_bits & ~known);
    double v;
    memcpy(&v, &bits, sizeof v);
    sum += (double)t->frequency[i] * v;
  }
  return sum;
}

/* See vqi_lang.h. */
int vqi_language_guess_ngram_score(vq_session* h, vq_defn* defn, vq_language_guess_context* area,
                                   const char* cased, double* score,
                                   vq_language_guess_info* info) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  *score = 0.0;
  vq_ngram_profile* p = part->profile;
  if (p->total == 0) return 0;
  if (!part->trained) {
    if (!vqi_is_edit(h)) return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_LANG_UNTRAINED, defn->name);
    int rc = vqi_lang_defn_train(h, defn);
    if (rc < 0) return rc;
    if (p->total == 0) return 0;
  }
  double unseen = log(0.5 / (double)p->total);
  vq_ngram_text* t = &area->ngrams;
  uint32_t options = (part->options & VQ_LANG_OPT_USE_BOOKENDS) | VQ_NGRAM_SQUASH_WHITESPACE;
  int rc = 0;
  if (!area->ngrams_filled || t->options != options || t->window != part->window_size ||
      area->ngrams_locale != h->current_locale ||
      strncmp(area->ngrams_source, cased, sizeof area->ngrams_source) != 0) {
    area->ngrams_filled = 0;
    rc = vqi_ngram_text_collect(h, cased, options, part->window_size, t);
    if (rc < 0) return rc;
    vqi_utf8_copy(area->ngrams_source, cased, sizeof area->ngrams_source);
    area->ngrams_locale = h->current_locale;
    area->ngrams_filled = strlen(cased) < sizeof area->ngrams_source;
  }
  if (info && t->count) {
    info->ngrams = (vq_lang_input_ngram*)calloc(t->count, sizeof *info->ngrams);
    if (!info->ngrams) return VQ_E_MEMORY;
  }
  /* The text's n-grams are looked up together, and their contributions
  ** summed in the order of the collection (that of a profile counting the
  ** text), which fixes the rounding of the sum. */
  uint32_t found[VQ_NGRAM_CODEPOINTS];
  double values[VQ_NGRAM_CODEPOINTS];
  if (p->form == VQ_NGRAM_FORM_LOG) {
    rc = vqi_ngram_profile_lookup_text(h, p, t, found, values);
    if (rc < 0) return rc;
  } else {
    /* A profile left with its counts gives its n-grams nothing. */
    for (uint32_t i = 0; i < t->count; i++) {
      values[i] = 0.0;
      found[i] = 0;
      if (t->window == p->window &&
          (rc = vqi_ngram_profile_lookup(h, p, &t->codepoints[t->start[i]], &found[i], NULL,
                                         NULL)) < 0)
        return rc;
    }
  }
  double sum = ngram_sum(t, found, values, unseen);
  for (uint32_t i = 0; info && i < t->count; i++) {
    const uint32_t* key = &t->codepoints[t->start[i]];
    vq_lang_input_ngram* g = &info->ngrams[info->ngram_count];
    uint32_t n = t->window;
    g->codepoints = (uint32_t*)malloc((n ? n : 1) * sizeof(uint32_t));
    if (!g->codepoints) return VQ_E_MEMORY;
    memcpy(g->codepoints, key, n * sizeof(uint32_t));
    vqi_utf8_from_codepoints_n(key, (int32_t)n, g->text, sizeof g->text);
    g->length = n;
    g->frequency = t->frequency[i];
    info->ngram_count++;
  }
  if (t->total == 0) return 0;
  double total = (double)t->total;
  double range = total * p->best - total * unseen;
  /* A profile whose best value is its unseen value gives no scale. */
  *score = range == 0.0 ? 0.0 : 1000.0 * (sum - total * unseen) / range;
  return 0;
}

/* See vqi_lang.h. */
int vqi_lang_known_regexlibs_score(vq_session* h, const vq_lang_known_regexlib* entries,
                                   uint32_t k, const char* text, double* score,
                                   vq_lang_known_record** records, uint32_t* record_count) {
  *score = 0.0;
  vq_lang_known_record* out = NULL;
  if (records && k) {
    out = *records = (vq_lang_known_record*)calloc(k, sizeof *out);
    if (!out) return VQ_E_MEMORY;
  }
  double sum = 0.0;
  for (uint32_t i = 0; i < k; i++) {
    const vq_lang_known_regexlib* entry = &entries[i];
    uint32_t covered = 0, length = 0;
    const char* name = "";
    if (entry->regexlib_index != VQ_DEFN_NONE) {
      vq_library_stub* stub = NULL;
      int rc = vqi_regexlib_get(h, entry->regexlib_index, &stub);
      if (rc < 0) return rc;
      rc = vqi_regexlib_matches_count(h, stub, text, NULL, &covered, &length);
      if (rc < 0) return rc;
      name = stub->name;
    }
    double contribution =
        length ? (double)covered * vqi_lang_likelihood_weight(entry->likelihood) / (double)length
               : 0.0;
    sum += contribution;
    if (out) {
      vq_lang_known_record* r = &out[(*record_count)++];
      vqi_utf8_copy(r->name, name, sizeof r->name);
      r->likelihood = entry->likelihood;
      r->covered = covered;
      r->score = contribution * 1000.0;
    }
  }
  *score = k ? 1000.0 * sum / (double)k : 0.0;
  if (*score > 1000.0) *score = 1000.0;
  return 0;
}

/* See vqi_lang.h. */
int vqi_language_guess_regex_score(vq_session* h, vq_defn* defn, const char* text, double* score,
                                   vq_language_guess_info* info) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  return vqi_lang_known_regexlibs_score(h, part->known_regexlibs, part->known_regexlib_count, text,
                                        score, info ? &info->known : NULL,
                                        info ? &info->known_count : NULL);
}

/* See vqi_lang.h. */
int vqi_language_guess_run(vq_session* h, vq_defn* defn, vq_language_guess_context* area,
                           const char* text, uint32_t* score, vq_language_guess_info* info) {
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (!part || !area) return VQ_E_STATE;
  if (!part->configured || !part->trained) {
    rc = vqi_lang_defn_configure(h, defn);
    if (rc < 0) return rc;
  }
  if (info) {
    vqi_language_guess_info_empty(info);
    rc = vqi_defn_index_get_by_name(h, VQ_DEFN_LANG_GUESS, defn->name, VQ_DEFN_FIND_ANY,
                                    &info->defn_index);
    if (rc < 0) return rc;
  }
  char pre[VQ_NGRAM_TEXT_BUFFER];
  rc = vqi_language_guess_preprocess(h, defn, text, pre, info);
  if (rc < 0) return rc;
  char folded[VQ_NGRAM_TEXT_BUFFER];
  const char* cased = pre;
  if (!(part->options & VQ_LANG_OPT_CASE_SENSITIVE)) {
    if (area->folded_filled && area->folded_locale == h->current_locale &&
        strcmp(area->folded_source, pre) == 0) {
      cased = area->folded_text;
    } else {
      memcpy(folded, pre, sizeof folded);
      /* Upper-casing would mend bad bytes; such a text is refused. */
      if (!vqi_utf8_valid(folded, strlen(folded))) return VQ_E_ENCODING;
      vqi_upper(h, folded, VQ_NGRAM_TEXT_LIMIT);
      cased = folded;
      memcpy(area->folded_source, pre, sizeof area->folded_source);
      memcpy(area->folded_text, folded, sizeof area->folded_text);
      area->folded_locale = h->current_locale;
      area->folded_filled = 1;
    }
  }
  if (info) {
    vqi_utf8_copy(info->cased, cased, sizeof info->cased);
    info->codepoint_count = vqi_utf8_to_codepoints(cased, info->codepoints, VQ_NGRAM_TEXT_CHARS);
  }
  int32_t b = vqi_lang_bias_value(part->scoring_bias);
  double ngram = 0.0, regex = 0.0;
  if (b != 3 && (rc = vqi_language_guess_ngram_score(h, defn, area, cased, &ngram, info)) < 0)
    return rc;
  if (b != -3 && (rc = vqi_language_guess_regex_score(h, defn, pre, &regex, info)) < 0) return rc;
  double ngram_weighted = ngram * (3.0 - b) / 3.0 * 0.5;
  double regex_weighted = regex * (3.0 + b) / 3.0 * 0.5;
  double final_score = ngram_weighted + regex_weighted;
  if (final_score > 1000.0) final_score = 1000.0;
  if (final_score < 0.0) final_score = 0.0;
  *score = (uint32_t)final_score;
  if (info) {
    info->ngram_raw = ngram;
    info->regex_raw = regex;
    info->ngram_bias = (3.0 - b) / 6.0;
    info->regex_bias = (3.0 + b) / 6.0;
    info->ngram_weighted = ngram_weighted;
    info->regex_weighted = regex_weighted;
    info->final_score = final_score;
  }
  return 0;
}

/* ======================================================================
** Back ends of the score exports
*/

/*
** Definition index of the current locale scored with the handle's work
** area. A definition that needs configuring is configured first (under
** the write lock, which gives up the shared lock while it waits) and then
** fetched again by its index, since its record may have moved meanwhile.
*/
static int score_by_index(vq_session* h, uint32_t index, const char* data, uint32_t* score,
                          vq_language_guess_info* info) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int rc = vqi_string_import_short(h, data, text, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  rc = vqi_defn_get(h, VQ_DEFN_LANG_GUESS, index, &defn);
  if (rc < 0) return rc;
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (part && (!part->configured || !part->trained)) {
    rc = vqi_defn_runtime_check(h, defn);
    if (rc < 0) return rc;
    rc = vqi_lang_defn_configure(h, defn);
    if (rc < 0) return rc;
    rc = vqi_defn_get(h, VQ_DEFN_LANG_GUESS, index, &defn);
    if (rc < 0) return rc;
  }
  rc = vqi_language_guess_run(h, defn, (vq_language_guess_context*)h->language_guess_context,
                              text, score, info);
  return rc < 0 ? rc : 0;
}

/* By name: plain and nonsurfaced variants find unsurfaced definitions
** alike. */
static int score_by_name(vq_session* h, const char* name, const char* data, uint32_t* score,
                         vq_language_guess_info* info) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_LANG_GUESS, name,
                                      VQ_DEFN_FIND_CONVERT | VQ_DEFN_FIND_ANY, &index);
  if (rc < 0) return rc;
  return score_by_index(h, index, data, score, info);
}

int vqx_language_guess_score(vq_session* handle, const char* name, const char* data,
                             uint32_t* score) {
  return score_by_name(handle, name, data, score, NULL);
}

int vqx_language_guess_score_nonsurfaced(vq_session* handle, const char* name, const char* data,
                                         uint32_t* score) {
  return score_by_name(handle, name, data, score, NULL);
}

int vqx_language_guess_score_with_info(vq_session* handle, const char* name, const char* data,
                                       uint32_t* score, vq_language_guess_info* info) {
  return score_by_name(handle, name, data, score, info);
}

int vqx_language_guess_score_with_info_nonsurfaced(vq_session* handle, const char* name,
                                                   const char* data, uint32_t* score,
                                                   vq_language_guess_info* info) {
  return score_by_name(handle, name, data, score, info);
}

int vqx_language_guess_score_by_index(vq_session* handle, uint32_t index, const char* data,
                                      uint32_t* score) {
  return score_by_index(handle, index, data, score, NULL);
}

int vqx_language_guess_score_by_index_with_info(vq_session* handle, uint32_t index,
                                                const char* data, uint32_t* score,
                                                vq_language_guess_info* info) {
  return score_by_index(handle, index, data, score, info);
}

/* ======================================================================
** Back ends of the info exports
*/

/* A text out in the session encoding; a positive warning is not passed on. */
static int text_out(vq_session* h, const char* text, char* out) {
  int rc = vqi_string_export_short(h, text, out, VQ_STR_CONVERT);
  return rc < 0 ? rc : 0;
}

int vqx_language_guess_info_init(vq_session* handle, vq_language_guess_info** info) {
  (void)handle;
  *info = (vq_language_guess_info*)calloc(1, sizeof **info);
  return *info ? 0 : VQ_E_MEMORY;
}

int vqx_language_guess_info_free(vq_session* handle, vq_language_guess_info* info) {
  (void)handle;
  if (!info) return 0;
  vqi_language_guess_info_empty(info);
  free(info);
  return 0;
}

int vqx_language_guess_info_preproc_regexlibs_count_get(vq_session* handle,
                                                        vq_language_guess_info* info,
                                                        uint32_t* count) {
  (void)handle;
  *count = info->preproc_count;
  return 0;
}

int vqx_language_guess_info_preproc_info_get(vq_session* handle, vq_language_guess_info* info,
                                             uint32_t index, char* result, uint32_t* matched) {
  if (index >= info->preproc_count) return VQ_E_RANGE;
  *matched = info->preproc[index].matched;
  return text_out(handle, info->preproc[index].text, result);
}

int vqx_language_guess_info_any_preproc_regexlib_matched_get(vq_session* handle,
                                                             vq_language_guess_info* info,
                                                             uint32_t* matched) {
  (void)handle;
  *matched = info->any_preproc_matched;
  return 0;
}

int vqx_language_guess_info_cased_string_get(vq_session* handle, vq_language_guess_info* info,
                                             char* result) {
  return text_out(handle, info->cased, result);
}

int vqx_language_guess_info_ngram_count_get(vq_session* handle, vq_language_guess_info* info,
                                            uint32_t* count) {
  (void)handle;
  *count = info->ngram_count;
  return 0;
}

/* The 1-based position of the record's n-gram in the info's code points;
** an n-gram of a marker that the text does not hold stands before the
** first (0) or at the last position. */
static uint32_t first_position(const vq_language_guess_info* info, const vq_lang_input_ngram* g) {
  if (g->frequency == 0 || g->length == 0) return 0;
  uint32_t l = info->codepoint_count, w = g->length;
  uint32_t last = l >= w ? l - w : 0;
  for (uint32_t s = 0; s <= last; s++) {
    uint32_t k = 0;
    while (k < w && s + k < l && info->codepoints[s + k] == g->codepoints[k]) k++;
    if (k == w) return s + 1;
  }
  if (g->codepoints[0] == VQ_NGRAM_BEGIN) return 0;
  if (g->codepoints[w - 1] == VQ_NGRAM_END) return l >= w ? l - w + 1 : 0;
  return 0;
}

/* The integer value of text's standard in one training scheme, 0 when the
** scheme lacks it. */
static int scheme_weight(vq_session* h, uint32_t scheme, const char* text, int64_t* weight) {
  *weight = 0;
  if (scheme == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  uint32_t options = 0;
  int rc = vqi_scheme_get(h, scheme, &stub, &options);
  if (rc < 0) return rc;
  const char* standard = NULL;
  if (vqi_scheme_lookup(h, stub, options, text, &standard) > 0 && standard)
    *weight = vqi_lang_leading_integer(standard);
  return 0;
}

/* The four outputs of one input n-gram record; weight summed over every
** training scheme on an edit handle (0 on a run-time handle). */
static int ngram_details(vq_session* h, vq_language_guess_info* info, uint32_t index,
                         char* ngram, uint32_t* first_pos, uint32_t* frequency, uint32_t* weight,
                         vq_defn** defn) {
  *defn = NULL;
  if (index >= info->ngram_count) return VQ_E_RANGE;
  const vq_lang_input_ngram* g = &info->ngrams[index];
  *frequency = g->frequency;
  *first_pos = first_position(info, g);
  *weight = 0;
  int rc = text_out(h, g->text, ngram);
  if (rc < 0) return rc;
  rc = vqi_defn_get(h, VQ_DEFN_LANG_GUESS, info->defn_index, defn);
  if (rc < 0) return rc;
  if (!vqi_is_edit(h)) return 0;
  const vq_lang_defn_part* part = vqi_lang_defn_part_of(*defn);
  uint32_t total = 0;
  for (uint32_t i = 0; part && i < part->training_scheme_count; i++) {
    int64_t one = 0;
    rc = scheme_weight(h, part->training_schemes[i], g->text, &one);
    if (rc < 0) return rc;
    total += (uint32_t)one;
  }
  *weight = total;
  return 0;
}

int vqx_language_guess_info_input_ngram_info_get(vq_session* handle,
                                                 vq_language_guess_info* info, uint32_t index,
                                                 char* ngram, uint32_t* first_pos,
                                                 uint32_t* frequency, uint32_t* weight) {
  vq_defn* defn = NULL;
  return ngram_details(handle, info, index, ngram, first_pos, frequency, weight, &defn);
}

int vqx_language_guess_info_input_ngram_info_get_by_lib(vq_session* handle,
                                                        vq_language_guess_info* info,
                                                        uint32_t index, uint32_t lib_index,
                                                        char* ngram, uint32_t* first_pos,
                                                        uint32_t* freq, uint32_t* weight) {
  if (index >= info->ngram_count) return VQ_E_RANGE;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(handle, VQ_DEFN_LANG_GUESS, info->defn_index, &defn);
  if (rc < 0) return rc;
  const vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (!part || lib_index >= part->training_scheme_count) return VQ_E_RANGE;
  rc = ngram_details(handle, info, index, ngram, first_pos, freq, weight, &defn);
  if (rc < 0) return rc;
  part = vqi_lang_defn_part_of(defn);
  int64_t one = 0;
  rc = scheme_weight(handle, part->training_schemes[lib_index], info->ngrams[index].text, &one);
  if (rc < 0) return rc;
  *weight = (uint32_t)one;
  return 0;
}

int vqx_language_guess_info_known_regexlib_count_get(vq_session* handle,
                                                     vq_language_guess_info* info,
                                                     uint32_t* count) {
  (void)handle;
  *count = info->known_count;
  return 0;
}

int vqx_language_guess_info_known_regexlib_info_get(vq_session* handle,
                                                    vq_language_guess_info* info, uint32_t index,
                                                    char* regexlib, uint32_t* likelihood,
                                                    uint32_t* num_matches, double* score) {
  if (index >= info->known_count) return VQ_E_RANGE;
  const vq_lang_known_record* r = &info->known[index];
  *likelihood = r->likelihood;
  *num_matches = r->covered;
  *score = r->score;
  return text_out(handle, r->name, regexlib);
}

/* The doubles of the info object. */
#define INFO_DOUBLE_GETTER(export_name, field, out_name)                                   \
  int vqx_language_guess_info_##export_name(vq_session* handle, vq_language_guess_info* info, \
                                            double* out_name) {                            \
    (void)handle;                                                                          \
    *out_name = info->field;                                                               \
    return 0;                                                                              \
  }
INFO_DOUBLE_GETTER(ngram_raw_score_get, ngram_raw, score)
INFO_DOUBLE_GETTER(ngram_weighted_score_get, ngram_weighted, score)
INFO_DOUBLE_GETTER(ngram_bias_get, ngram_bias, bias)
INFO_DOUBLE_GETTER(regex_raw_score_get, regex_raw, score)
INFO_DOUBLE_GETTER(regex_weighted_score_get, regex_weighted, score)
INFO_DOUBLE_GETTER(regex_bias_get, regex_bias, bias)
INFO_DOUBLE_GETTER(regex_final_score_get, final_score, score)
#undef INFO_DOUBLE_GETTER
