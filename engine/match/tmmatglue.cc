/*
** The engine's side of the speller boundary: it turns a token's speller
** settings into the linguistic library's creation record, hands over
** seven word lists read from the token's schemes, keeps the built speller
** in the token, spells one word in the locale's single-byte character set
** and maps the library's result codes.
**
** The match code reaches the linguistic library only through the table of
** seven functions below, which a test may replace (a recording double).
** Tested by matcfg_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_locale_table.h"
#include "vqi_match.h"
#include "vqi_mrl.h"
#include "vqi_scheme.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmmatglue";

/* ======================================================================
** The table of speller functions
*/

static const vq_match_speller_api library_api = {
    vqpm_speller_create,         vqpm_speller_destroy,     vqpm_speller_output_init,
    vqpm_speller_output_prepare, vqpm_speller_output_free, vqpm_speller_spell,
    vqpm_dblcmp_todp,
};
static std::atomic<const vq_match_speller_api*> current_api{&library_api};

/* See vqi_match.h. */
const vq_match_speller_api* vqi_match_speller_api(void) { return current_api.load(); }

/* See vqi_match.h. */
const vq_match_speller_api* vqi_match_speller_api_set(const vq_match_speller_api* api) {
  return current_api.exchange(api ? api : &library_api);
}

/* ======================================================================
** Character sets
*/

/* The speller character set of each engine encoding id, -1 for none. */
static int32_t charset_of(int32_t encoding) {
  switch (encoding) {
    case 0: return 0; /* ISO-8859-1 */
    case 2: return 1; /* ISO-8859-2 */
    case 5: return 2; /* ISO-8859-5 */
    case 3: return 3; /* ISO-8859-7 */
    case 6: return 4; /* ISO-8859-9 */
    case 4: return 5; /* ISO-8859-11 */
    default: return -1;
  }
}

/* The encoding of the current locale. */
static int locale_encoding(vq_session* h, int32_t* encoding) {
  int32_t code = 0;
  int rc = vqi_locale_current_code_get(h, &code);
  if (rc != 0) return rc;
  return vqi_locale_encoding_get_by_code(h, code, encoding);
}

/* See vqi_match.h. -603 for an encoding without a speller character set. */
int vqi_match_speller_charset_get(vq_session* h, uint32_t* charset) {
  int32_t encoding = -1;
  int rc = locale_encoding(h, &encoding);
  if (rc != 0) return rc;
  int32_t cs = charset_of(encoding);
  if (cs < 0) return VQ_E_STATE;
  *charset = (uint32_t)cs;
  return 0;
}

/* See vqi_match.h. Always 0. */
int vqi_match_speller_allowed(vq_session* h, uint32_t* allowed) {
  uint32_t charset = 0;
  uint32_t count = h->error_count;
  *allowed = vqi_match_speller_charset_get(h, &charset) == 0;
  vqi_defn_errors_put_back(h, count);
  return 0;
}

/* ======================================================================
** Word lists
*/

/* The next entry of the reader's scheme: its data text first and its
** standard text second. */
static int reader_next(vqpm_speller_list* list, const char** first, const char** second) {
  vq_speller_list_reader* r = (vq_speller_list_reader*)list;
  if (r->scheme == VQ_DEFN_NONE) return -1;
  vq_library_stub* stub = NULL;
  int rc = vqi_scheme_get(r->handle, r->scheme, &stub, NULL);
  if (rc < 0) {
    r->status = rc;
    return -201;
  }
  const char* data = NULL;
  const char* standard = NULL;
  if (vqi_scheme_entry_get(r->handle, stub, r->cursor, &data, &standard) != 0) return -1;
  r->cursor++;
  *first = data ? data : "";
  *second = standard ? standard : "";
  return 0;
}

static void reader_reset(vqpm_speller_list* list) {
  vq_speller_list_reader* r = (vq_speller_list_reader*)list;
  r->cursor = 0;
  r->status = 0;
}

/* See vqi_match.h. */
int vqi_speller_list_reader_create(vq_session* h, uint32_t scheme, vq_speller_list_reader** out) {
  *out = NULL;
  vq_speller_list_reader* r = (vq_speller_list_reader*)calloc(1, sizeof *r);
  if (!r) return VQ_E_MEMORY;
  r->list.next = reader_next;
  r->list.reset = reader_reset;
  r->scheme = scheme;
  r->handle = h;
  *out = r;
  return 0;
}

/* See vqi_match.h. */
void vqi_speller_list_reader_free(vq_session* h, vq_speller_list_reader* reader) {
  (void)h;
  free(reader);
}

/* ======================================================================
** Building
*/

/* The selected preset of the settings. */
static const vq_speller_preset_params* selected(const vq_match_speller_settings* s) {
  uint32_t level = s->selected_level < VQ_SPELLER_LEVEL_COUNT ? s->selected_level
                                                               : (uint32_t)VQ_SPELLER_CUSTOM;
  return &s->presets[level];
}

/* See vqi_match.h. The readers and the phase records live only during
** the call. */
int vqi_match_speller_create(vq_session* h, const vq_match_speller_settings* s,
                             vq_match_speller* speller) {
  if (!s || !speller) return VQ_E_ARG;
  const vq_speller_preset_params* preset = selected(s);
  vqpm_speller_params params;
  memset(&params, 0, sizeof params);
  const uint32_t schemes[VQPM_SPELLER_LIST_COUNT] = {
      s->known_words_scheme, s->phonetic_model_scheme, s->known_words_scheme,
      s->known_words_scheme, s->known_words_scheme,    s->known_words_scheme,
      VQ_DEFN_NONE};
  vq_speller_list_reader* readers[VQPM_SPELLER_LIST_COUNT] = {};
  vqpm_speller_phase* phases = NULL;
  int rc = 0;
  for (int i = 0; rc == 0 && i < VQPM_SPELLER_LIST_COUNT; i++) {
    rc = vqi_speller_list_reader_create(h, schemes[i], &readers[i]);
    if (rc == 0) params.lists[i] = &readers[i]->list;
  }
  uint32_t n = preset->phases ? preset->phase_count : 0;
  if (rc == 0 && n) {
    phases = (vqpm_speller_phase*)calloc(n, sizeof *phases);
    if (!phases) rc = VQ_E_MEMORY;
  }
  for (uint32_t i = 0; rc == 0 && i < n; i++) {
    const vq_speller_phase* from = &preset->phases[i];
    vqpm_speller_phase* to = &phases[i];
    to->mandatory = 1;
    to->insert_cost = from->insert_cost;
    to->delete_cost = from->delete_cost;
    to->identity_cost = from->identity_cost;
    to->identity_spell_cost = from->identity_spell_cost;
    to->identity_phon_cost = from->identity_phon_cost;
    to->whitespace_cost = from->whitespace_cost;
    to->whitespace_compound_cost = from->whitespace_compound_cost;
    to->transpose_cost = from->transpose_cost;
    to->replace_cost = from->replace_cost;
    to->first_letter_to_upper_weight = from->first_letter_to_upper_weight;
    to->upper_to_lower_cost = from->upper_to_lower_cost;
    to->do_insertion = from->do_insertion;
    to->do_deletion = from->do_deletion;
    to->do_identity = 1;
    to->do_whitespaceinsertion = from->do_whitespaceinsertion;
    to->do_whitespaceinsertion_compound = from->do_whitespaceinsertion_compound;
    to->do_transposition = from->do_transposition;
    to->do_replacement = from->do_replacement;
    to->do_phonetics = from->do_phonetics;
    to->threshold = from->threshold;
    to->maxstates = from->maxstates;
    to->phase_scale = 0;
  }
  if (rc == 0) {
    params.max_suggestions = preset->max_suggestions_per_word;
    params.work_entries = preset->max_suggestions_total;
    params.min_word_length = preset->min_word_length;
    params.skip_digit_words = preset->correct_words_with_digits == 0;
    params.score_scale = preset->frequency_weight;
    params.extra_switch = 1;
    params.phase_count = n;
    params.phases = phases;
    rc = vqi_match_speller_charset_get(h, &params.charset);
  }
  if (rc == 0) {
    speller->handle = NULL;
    rc = vqi_error_from_speller_rc(vqi_match_speller_api()->create(&speller->handle, &params));
  }
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) vqi_speller_list_reader_free(h, readers[i]);
  free(phases);
  return rc;
}

/* See vqi_match.h. */
int vqi_match_speller_build(vq_session* h, vq_defn* defn, vq_defn_token* token) {
  (void)defn;
  int rc = vqi_match_speller_destroy(h, token);
  if (rc < 0) return rc;
  vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part || !part->speller_settings) return 0;
  const vq_speller_preset_params* preset = selected(part->speller_settings);
  vq_match_speller* sp = (vq_match_speller*)calloc(1, sizeof *sp);
  if (!sp) return VQ_E_MEMORY;
  sp->max_suggestions_per_word = preset->max_suggestions_per_word;
  sp->max_suggestions_total = preset->max_suggestions_total;
  sp->unknown_word_score = preset->unknown_word_score;
  sp->min_suggestion_score = preset->min_suggestion_score;
  sp->spell_option = 1;
  double smallest = 0.0;
  for (uint32_t i = 0; preset->phases && i < preset->phase_count; i++)
    if (preset->phases[i].identity_cost < smallest) smallest = preset->phases[i].identity_cost;
  sp->identity_margin = -smallest;
  rc = vqi_match_speller_create(h, part->speller_settings, sp);
  if (rc < 0) {
    free(sp);
    return rc;
  }
  part->speller = sp;
  return 0;
}

/* See vqi_match.h. */
int vqi_match_speller_destroy(vq_session* h, vq_defn_token* token) {
  (void)h;
  vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part || !part->speller) return 0;
  int rc = vqi_error_from_speller_rc(vqi_match_speller_api()->destroy(part->speller->handle));
  if (rc < 0) return rc;
  free(part->speller);
  part->speller = NULL;
  return 0;
}

/* ======================================================================
** Spelling
*/

/* See vqi_match.h. */
int vqi_match_speller_spell(vq_session* h, const vq_match_speller* speller, const char* word,
                            vqpm_speller_output* output, int* no_suggestions) {
  const vq_match_speller_api* api = vqi_match_speller_api();
  if (!speller)
    return vqi_error_from_speller_rc(
        api->spell(NULL, word, 0.0, 0.0, 0, 0, 0, 0.0, output, no_suggestions));
  int32_t encoding = -1;
  int rc = locale_encoding(h, &encoding);
  if (rc != 0) return rc;
  char converted[VQPM_SPELLER_TEXT_MAX + VQ_EXPORT_TERMINATOR_ROOM];
  rc = vqi_encoding_from_utf8(h, (uint32_t)encoding, word, converted, VQPM_SPELLER_TEXT_MAX);
  if (rc != 0) return rc;
  /* Never more results than the output can hold. */
  uint32_t total = speller->max_suggestions_total;
  if (output && total > output->capacity) total = output->capacity;
  int spelled = api->spell(speller->handle, converted, speller->min_suggestion_score,
                           speller->unknown_word_score, speller->max_suggestions_per_word, total,
                           speller->spell_option, speller->identity_margin, output,
                           no_suggestions);
  for (uint32_t i = 0; output && i < output->count && i < output->capacity; i++) {
    char back[VQPM_SPELLER_TEXT_MAX + VQ_EXPORT_TERMINATOR_ROOM];
    rc = vqi_encoding_to_utf8(h, (uint32_t)encoding, output->results[i].text, back,
                              VQPM_SPELLER_TEXT_MAX);
    if (rc != 0) return rc;
    vqi_utf8_copy(output->results[i].text, back, sizeof output->results[i].text);
  }
  return vqi_error_from_speller_rc(spelled);
}
