/*
** The type part of language-guess definitions (type 4, "Language Guess")
** as the definitions store calls it: the element name, the defaults, the
** document form ("Window Size", "Scoring Bias", the three option switches
** and the embedded "Training Schemes" and "Known Pattern Regexlibs"),
** copy, compare and free; and the training that builds the definition's
** n-gram profile from its training schemes, with the configuring that
** trains once before the first score.
**
** Every list entry holds one reference to its library, or none (-1) when
** the library could not be loaded or a reading never reached it; releases
** skip such entries. Tested by lngdef_test.cc.
*/
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_lang.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmlngdef";

/* The element name of the type and its edition form. */
static const char ALGORITHM_NAME[] = "Daraduzazo";
static const char ALGORITHM_EDITION[] = "Daraduzazo" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD;

static const char TYPE_NAME[] = "Language Guess";
static const char P_WINDOW[] = "Window Size";
static const char P_BIAS[] = "Scoring Bias";
static const char P_CASE[] = "Case Sensitive";
static const char P_BOOKENDS[] = "Use Bookends";
static const char P_SQUASH[] = "Squash Whitespace";
static const char D_SCHEMES[] = "Training Schemes";
static const char C_SCHEME[] = "Scheme";
static const char D_KNOWN[] = "Known Pattern Regexlibs";
static const char C_REGEXLIB[] = "Regexlib";
static const char C_LIKELIHOOD[] = "Likelihood";
static const char DOC_VERSION[] = "7.0";
static const char NULL_WORD[] = "<null>";

static const char* const LIKELIHOOD_WORDS[VQ_LANG_LIKELIHOOD_COUNT] = {
    "Very High", "High", "Medium", "Low", "Very Low", "Never"};
static const double LIKELIHOOD_WEIGHTS[VQ_LANG_LIKELIHOOD_COUNT] = {4.0, 2.0, 1.0,
                                                                    0.5, 0.25, -4.0};
static const char* const BIAS_WORDS[VQ_LANG_BIAS_COUNT] = {
    "Scheme Only", "Scheme Most", "Scheme Slight", "Equal",
    "Regex Slight", "Regex Most", "Regex Only"};

/* See vqi_lang.h. */
const char* vqi_lang_likelihood_word(uint32_t likelihood) {
  return LIKELIHOOD_WORDS[likelihood < VQ_LANG_LIKELIHOOD_COUNT ? likelihood
                                                                : VQ_LANG_LIKELIHOOD_DEFAULT];
}
double vqi_lang_likelihood_weight(uint32_t likelihood) {
  return LIKELIHOOD_WEIGHTS[likelihood < VQ_LANG_LIKELIHOOD_COUNT ? likelihood
                                                                  : VQ_LANG_LIKELIHOOD_DEFAULT];
}
const char* vqi_lang_bias_word(uint32_t bias) {
  return BIAS_WORDS[bias < VQ_LANG_BIAS_COUNT ? bias : VQ_LANG_BIAS_DEFAULT];
}
int32_t vqi_lang_bias_value(uint32_t bias) {
  return (int32_t)(bias < VQ_LANG_BIAS_COUNT ? bias : VQ_LANG_BIAS_DEFAULT) - 3;
}

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_lang_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* See vqi_lang.h. */
vq_lang_defn_part* vqi_lang_defn_part_of(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_LANG_GUESS) return NULL;
  return (vq_lang_defn_part*)defn->part;
}

/* See vqi_lang.h. */
int64_t vqi_lang_leading_integer(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
  int negative = 0;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; text++)
    value = value > (INT64_MAX - 9) / 10 ? INT64_MAX : value * 10 + (*text - '0');
  return negative ? -value : value;
}

/* ======================================================================
** Releasing list entries
*/

/* See vqi_lang.h. */
int vqi_lang_defn_regexlib_release(vq_session* h, uint32_t index) {
  if (index == VQ_DEFN_NONE) return 0;
  int rc = vqx_regexlib_unload(h, (int32_t)index);
  return rc < 0 ? rc : 0;
}

/* See vqi_lang.h. */
int vqi_lang_defn_scheme_release(vq_session* h, uint32_t index) {
  if (index == VQ_DEFN_NONE) return 0;
  int rc = vqx_transf_scheme_unload(h, (int32_t)index);
  return rc < 0 ? rc : 0;
}

/* Releases the training schemes (unless no_refs) and frees the array; the
** first failing release ends it (released entries none). */
static int schemes_release(vq_session* h, vq_lang_defn_part* part, uint32_t no_refs) {
  for (uint32_t i = 0; !no_refs && i < part->training_scheme_count; i++) {
    int rc = vqi_lang_defn_scheme_release(h, part->training_schemes[i]);
    if (rc < 0) return rc;
    part->training_schemes[i] = VQ_DEFN_NONE;
  }
  free(part->training_schemes);
  part->training_schemes = NULL;
  part->training_scheme_count = 0;
  return 0;
}

/* See vqi_lang.h. */
int vqi_lang_defn_training_schemes_release(vq_session* h, vq_defn* defn) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  return part ? schemes_release(h, part, 0) : 0;
}

/* Releases the known-pattern regex libraries (unless no_refs) and frees
** the array; the first failing release ends it (released entries none). */
static int known_release(vq_session* h, vq_lang_defn_part* part, uint32_t no_refs) {
  for (uint32_t i = 0; !no_refs && i < part->known_regexlib_count; i++) {
    int rc = vqi_lang_defn_regexlib_release(h, part->known_regexlibs[i].regexlib_index);
    if (rc < 0) return rc;
    part->known_regexlibs[i].regexlib_index = VQ_DEFN_NONE;
  }
  free(part->known_regexlibs);
  part->known_regexlibs = NULL;
  part->known_regexlib_count = 0;
  return 0;
}

/* ======================================================================
** Life cycle
*/

/* Makes the part with its defaults and an empty profile (an earlier part
** is freed first). 0 or -600 (part none). */
int vqi_lang_defn_part_init(vq_session* h, vq_defn* defn) {
  if (defn->part) (void)vqi_lang_defn_part_free(h, defn, 0);
  vq_lang_defn_part* part = (vq_lang_defn_part*)calloc(1, sizeof *part);
  if (!part) return VQ_E_MEMORY;
  if (vqi_ngram_profile_create(h, &part->profile) < 0) {
    free(part);
    return VQ_E_MEMORY;
  }
  part->window_size = VQ_LANG_WINDOW_DEFAULT;
  part->scoring_bias = VQ_LANG_BIAS_DEFAULT;
  defn->part = part;
  return 0;
}

/*
** Releases every training scheme and known-pattern regex library (unless
** no_refs), frees both arrays and the profile, then the part. The first
** failing release ends the operation with its result, the part kept.
*/
int vqi_lang_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (!part) {
    if (defn && defn->type == VQ_DEFN_LANG_GUESS) defn->part = NULL;
    return 0;
  }
  int rc = schemes_release(h, part, no_refs);
  if (rc == 0) rc = known_release(h, part, no_refs);
  if (rc < 0) return rc;
  vqi_ngram_profile_free(h, part->profile);
  part->profile = NULL;
  part->options = 0;
  part->trained = 0;
  free(part);
  defn->part = NULL;
  return 0;
}

/*
** Copies the lists and settings of source into target's own new part
** (with no_refs 0 each library counts one more reference); the copy is
** untrained and keeps its own empty profile. A failure gives back only the
** references this copy took: the entries not yet counted become none
** before the target's part is released.
*/
int vqi_lang_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                            uint32_t no_refs) {
  /* The target keeps the part (and profile) of its own initialisation;
  ** one that has none gets a new part. */
  int rc = 0;
  if (!vqi_lang_defn_part_of(target) || vqi_lang_defn_part_of(target)->training_scheme_count ||
      vqi_lang_defn_part_of(target)->known_regexlib_count) {
    (void)vqi_lang_defn_part_free(h, target, 1);
    target->part = NULL;
    rc = vqi_lang_defn_part_init(h, target);
    if (rc < 0) return rc;
  }
  const vq_lang_defn_part* from = vqi_lang_defn_part_of(source);
  vq_lang_defn_part* to = (vq_lang_defn_part*)target->part;
  if (!from) return 0;
  to->window_size = from->window_size;
  to->scoring_bias = from->scoring_bias;
  to->options = from->options;
  to->trained = 0;
  if (from->training_scheme_count) {
    to->training_schemes = (uint32_t*)malloc(from->training_scheme_count * sizeof(uint32_t));
    if (!to->training_schemes) {
      (void)vqi_lang_defn_part_free(h, target, no_refs);
      return VQ_E_MEMORY;
    }
    to->training_scheme_count = from->training_scheme_count;
    for (uint32_t i = 0; i < from->training_scheme_count; i++)
      to->training_schemes[i] = VQ_DEFN_NONE;
    for (uint32_t i = 0; i < from->training_scheme_count; i++) {
      uint32_t index = from->training_schemes[i];
      if (!no_refs && index != VQ_DEFN_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_SCHEME, index)) < 0) {
        (void)vqi_lang_defn_part_free(h, target, no_refs);
        return rc;
      }
      to->training_schemes[i] = index;
    }
  }
  if (from->known_regexlib_count) {
    to->known_regexlibs = (vq_lang_known_regexlib*)malloc(from->known_regexlib_count *
                                                          sizeof(vq_lang_known_regexlib));
    if (!to->known_regexlibs) {
      (void)vqi_lang_defn_part_free(h, target, no_refs);
      return VQ_E_MEMORY;
    }
    to->known_regexlib_count = from->known_regexlib_count;
    for (uint32_t i = 0; i < from->known_regexlib_count; i++) {
      to->known_regexlibs[i].regexlib_index = VQ_DEFN_NONE;
      to->known_regexlibs[i].likelihood = from->known_regexlibs[i].likelihood;
    }
    for (uint32_t i = 0; i < from->known_regexlib_count; i++) {
      uint32_t index = from->known_regexlibs[i].regexlib_index;
      if (!no_refs && index != VQ_DEFN_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_REGEX, index)) < 0) {
        (void)vqi_lang_defn_part_free(h, target, no_refs);
        return rc;
      }
      to->known_regexlibs[i].regexlib_index = index;
    }
  }
  return 0;
}

/*
** Raises *level by the parts of a (in h) and b (in other): 2 when a
** library of b is among the items copied; 1 when a count, a setting or a
** likelihood differs; a library pair's own comparison level. Always 0.
*/
int vqi_lang_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                               const vq_defn* b, struct vq_zmei_item** items, uint32_t item_count,
                               uint32_t* level) {
  const vq_lang_defn_part* pa = vqi_lang_defn_part_of(a);
  const vq_lang_defn_part* pb = vqi_lang_defn_part_of(b);
  if (!h || !other || !level || !pa || !pb) return 0;
  for (uint32_t i = 0; i < pb->known_regexlib_count + pb->training_scheme_count; i++) {
    int known = i < pb->known_regexlib_count;
    uint32_t index = known ? pb->known_regexlibs[i].regexlib_index
                           : pb->training_schemes[i - pb->known_regexlib_count];
    uint32_t hit = 0;
    if (vqi_library_zmei_item_check(other, h, index, known ? VQ_LIB_REGEX : VQ_LIB_SCHEME, items,
                                    item_count, &hit) < 0)
      return 0;
    if (hit) {
      if (*level < 2) *level = 2;
      return 0;
    }
  }
  if ((pa->known_regexlib_count != pb->known_regexlib_count ||
       pa->training_scheme_count != pb->training_scheme_count || pa->options != pb->options ||
       pa->scoring_bias != pb->scoring_bias || pa->window_size != pb->window_size) &&
      *level < 1)
    *level = 1;
  if (pa->known_regexlib_count == pb->known_regexlib_count) {
    for (uint32_t i = 0; i < pa->known_regexlib_count; i++) {
      if (pa->known_regexlibs[i].likelihood != pb->known_regexlibs[i].likelihood && *level < 1)
        *level = 1;
      uint32_t one = 0;
      if (vqi_library_zmei_compare(h, other, pa->known_regexlibs[i].regexlib_index,
                                   pb->known_regexlibs[i].regexlib_index, VQ_LIB_REGEX, items,
                                   item_count, &one) < 0)
        return 0;
      if (one > *level) *level = one;
    }
  }
  if (pa->training_scheme_count == pb->training_scheme_count) {
    for (uint32_t i = 0; i < pa->training_scheme_count; i++) {
      uint32_t one = 0;
      if (vqi_library_zmei_compare(h, other, pa->training_schemes[i], pb->training_schemes[i],
                                   VQ_LIB_SCHEME, items, item_count, &one) < 0)
        return 0;
      if (one > *level) *level = one;
    }
  }
  return 0;
}

/* ======================================================================
** Training and configuring
*/

/* See vqi_lang.h. */
uint32_t vqi_lang_defn_training_scheme_options(uint32_t case_sensitive) {
  return case_sensitive ? VQ_SCHEME_OPT_NO_TRIM : (VQ_SCHEME_OPT_NO_TRIM | VQ_SCHEME_OPT_NOCASE);
}

/* See vqi_lang.h. A positive result of the scheme layer is not passed on. */
int vqi_lang_defn_training_scheme_instantiate(vq_session* h, vq_defn* defn, uint32_t position,
                                              const char* name, uint32_t convert) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_scheme_instantiate(
      h, name, vqi_lang_defn_training_scheme_options(part->options & VQ_LANG_OPT_CASE_SENSITIVE),
      -1, 0, NULL, convert, &index);
  if (rc < 0) {
    part->training_schemes[position] = VQ_DEFN_NONE;
    return VQI_ERROR(h, rc, VQ_MSG_LANG_SCHEME, name, TYPE_NAME, defn->name);
  }
  part->training_schemes[position] = index;
  return 0;
}

/*
** Builds the profile from the training schemes: every entry whose data
** text has exactly window-size code points adds its n-gram with the count
** its standard gives (at least 1), then the profile is converted to log
** form and the definition is trained. The first failure leaves it
** untrained. Under the knowledge-base write lock.
*/
int vqi_lang_defn_train(vq_session* h, vq_defn* defn) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  part->trained = 0;
  vqi_ngram_profile_clear(h, part->profile);
  vqi_ngram_profile_window_size_set(h, part->profile, part->window_size);
  for (uint32_t i = 0; rc == 0 && i < part->training_scheme_count; i++) {
    if (part->training_schemes[i] == VQ_DEFN_NONE) continue;
    vq_library_stub* stub = NULL;
    rc = vqi_scheme_get(h, part->training_schemes[i], &stub, NULL);
    if (rc < 0) break;
    rc = 0;
    const vq_scheme* s = vqi_scheme_data(stub);
    for (uint32_t e = 0; s && rc == 0 && e < s->count; e++) {
      const vq_scheme_entry* entry = &s->entries[e];
      if (!entry->data) continue;
      uint32_t cps[VQ_NGRAM_TEXT_CHARS];
      uint32_t n = vqi_utf8_to_codepoints(entry->data, cps, VQ_NGRAM_TEXT_CHARS);
      if (n != part->window_size) continue;
      int64_t count = vqi_lang_leading_integer(entry->standard ? entry->standard : "");
      if (count < 1) count = 1;
      rc = vqi_ngram_profile_add(h, part->profile, cps, (uint32_t)count);
    }
  }
  if (rc == 0) rc = vqi_ngram_profile_finalize(h, part->profile);
  if (rc == 0) part->trained = 1;
  int released = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : (released < 0 ? released : 0);
}

/*
** Trains when untrained and marks the definition configured; on a
** run-time handle the training schemes are released afterwards (the
** profile stands for them). Under the knowledge-base write lock, so a
** definition is trained once however many handles reach it together.
*/
int vqi_lang_defn_configure(vq_session* h, vq_defn* defn) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  if (!part->trained) {
    rc = vqi_lang_defn_train(h, defn);
    if (rc == 0 && !vqi_is_edit(h)) rc = vqi_lang_defn_training_schemes_release(h, defn);
  }
  if (rc == 0) part->configured = 1;
  int released = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : (released < 0 ? released : 0);
}

/* See vqi_lang.h. */
int vqi_lang_defn_training_scheme_replace(vq_session* h, vq_defn* defn, const char* current,
                                          uint32_t position, const char* name,
                                          uint32_t case_sensitive) {
  vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  uint32_t wanted = vqi_lang_defn_training_scheme_options(case_sensitive);
  uint32_t index = part->training_schemes[position];
  if (index != VQ_DEFN_NONE) {
    uint32_t have = 0;
    int rc = vqi_scheme_options_get(h, index, &have);
    if (rc < 0) return rc;
    if (have == wanted && current && strcmp(current, name) == 0) {
      part->trained = 0;
      return 0;
    }
    vq_library_stub* stub = NULL;
    rc = vqi_library_get(h, VQ_LIB_SCHEME, index, &stub);
    if (rc >= 0) rc = vqi_scheme_unref(h, stub);
    if (rc < 0) return rc;
    part->training_schemes[position] = VQ_DEFN_NONE;
  }
  uint32_t fresh = VQ_DEFN_NONE;
  int rc = vqi_scheme_instantiate(h, name, wanted, -1, 0, NULL, 0, &fresh);
  if (rc < 0) return rc;
  part->training_schemes[position] = fresh;
  part->trained = 0;
  return 0;
}

/* ======================================================================
** Reading
*/

/* See vqi_lang.h. */
const vq_xml* vqi_lang_doc_embedded(const vq_xml* element, const char* file_type) {
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml_ref* ref = &element->includes[i];
    if (ref->kind == VQ_XML_REF_EMBEDDED && ref->doc &&
        strcmp(ref->doc->file_type, file_type) == 0)
      return ref->doc;
  }
  return NULL;
}

/* See vqi_lang.h. */
int32_t vqi_lang_doc_column(const vq_xml* doc, const char* name) {
  int32_t index = -1;
  if (vqi_xml_col_index_get(doc, name, &index) != 0) return -1;
  return index;
}

/* See vqi_lang.h. */
const char* vqi_lang_doc_text(const vq_xml* doc, int32_t r, int32_t col) {
  const vq_xml_rec* rec = &doc->records[r];
  if (col < 0 || col >= doc->width || !rec->fields) return NULL;
  const vq_xml_field* f = &rec->fields[col];
  if (f->type != VQ_XML_TYPE_STRING) return NULL;
  return f->text;
}

/* A missing or wrong setting: -300 with message 200. */
static int setting_error(vq_session* h, const vq_xml* element, const vq_defn* defn,
                         const char* property) {
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LANG_SETTING, property, element->file_type, TYPE_NAME,
                   defn->name);
}

/* "Window Size", "Scoring Bias" and the three switches; the first failure
** ends the reading. */
static int settings_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                         vq_lang_defn_part* part) {
  const char* window = vqi_xml_getprop(h, element, P_WINDOW);
  if (!window[0]) return setting_error(h, element, defn, P_WINDOW);
  part->window_size = (uint32_t)vqi_lang_leading_integer(window);
  const char* bias = vqi_xml_getprop(h, element, P_BIAS);
  uint32_t b = 0;
  while (b < VQ_LANG_BIAS_COUNT && strcmp(bias, BIAS_WORDS[b]) != 0) b++;
  if (b == VQ_LANG_BIAS_COUNT) return setting_error(h, element, defn, P_BIAS);
  part->scoring_bias = b;
  part->options = 0;
  static const struct {
    const char* name;
    uint32_t bit;
  } switches[] = {{P_CASE, VQ_LANG_OPT_CASE_SENSITIVE},
                  {P_BOOKENDS, VQ_LANG_OPT_USE_BOOKENDS},
                  {P_SQUASH, VQ_LANG_OPT_SQUASH_WHITESPACE}};
  for (const auto& s : switches) {
    int flag = 0;
    if (vqi_xml_getprop_bool(h, element, s.name, 0, &flag, NULL) < 0)
      return setting_error(h, element, defn, s.name);
    if (flag) part->options |= s.bit;
  }
  return 0;
}

/* A word or field of a list record that is missing or unknown: -300 with
** message 1351. */
static int word_error(vq_session* h, const vq_defn* defn, const char* property,
                      const char* word) {
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LANG_WORD, property, TYPE_NAME, defn->name,
                   word ? word : NULL_WORD);
}

/* "Known Pattern Regexlibs": one library and likelihood per record. */
static int known_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                      vq_lang_defn_part* part) {
  const vq_xml* doc = vqi_lang_doc_embedded(element, D_KNOWN);
  if (!doc || doc->data_length <= 0) return 0;
  part->known_regexlibs = (vq_lang_known_regexlib*)malloc((size_t)doc->data_length *
                                                          sizeof(vq_lang_known_regexlib));
  if (!part->known_regexlibs) {
    char what[VQ_DEFN_NAME_BUFFER + 80];
    snprintf(what, sizeof what, "Allocating memory for known regexlibs of lang defn %s.",
             defn->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  for (int32_t r = 0; r < doc->data_length; r++) {
    part->known_regexlibs[r].regexlib_index = VQ_DEFN_NONE;
    part->known_regexlibs[r].likelihood = VQ_LANG_LIKELIHOOD_DEFAULT;
  }
  part->known_regexlib_count = (uint32_t)doc->data_length;
  int32_t c_lib = vqi_lang_doc_column(doc, C_REGEXLIB), c_like = vqi_lang_doc_column(doc, C_LIKELIHOOD);
  int last = 0, noted = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_lang_known_regexlib* entry = &part->known_regexlibs[r];
    if (c_lib < 0) return VQ_E_GENERIC;
    const char* name = vqi_lang_doc_text(doc, r, c_lib);
    if (!name || !name[0]) return word_error(h, defn, C_REGEXLIB, NULL);
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_regexlib_instantiate(h, name, NULL, &index, 0);
    if (rc >= 0) entry->regexlib_index = index;
    int critical = vqi_defn_load_result_note(h, defn, rc, &noted);
    if (critical < 0) return critical;
    if (rc != 0) last = rc;
    if (c_like < 0) return VQ_E_GENERIC;
    const char* word = vqi_lang_doc_text(doc, r, c_like);
    if (!word || !word[0]) return word_error(h, defn, C_LIKELIHOOD, NULL);
    uint32_t l = 0;
    while (l < VQ_LANG_LIKELIHOOD_COUNT && strcmp(word, LIKELIHOOD_WORDS[l]) != 0) l++;
    if (l == VQ_LANG_LIKELIHOOD_COUNT) return word_error(h, defn, C_LIKELIHOOD, word);
    entry->likelihood = l;
  }
  return last;
}

/* "Training Schemes": one scheme per record, instantiated with the
** options the case switch asks for. */
static int schemes_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                        vq_lang_defn_part* part) {
  const vq_xml* doc = vqi_lang_doc_embedded(element, D_SCHEMES);
  if (!doc || doc->data_length <= 0) return 0;
  part->training_schemes = (uint32_t*)malloc((size_t)doc->data_length * sizeof(uint32_t));
  if (!part->training_schemes) {
    char what[VQ_DEFN_NAME_BUFFER + 80];
    snprintf(what, sizeof what, "Allocating memory for training schemes of lang defn %s.",
             defn->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  for (int32_t r = 0; r < doc->data_length; r++) part->training_schemes[r] = VQ_DEFN_NONE;
  part->training_scheme_count = (uint32_t)doc->data_length;
  int32_t col = vqi_lang_doc_column(doc, C_SCHEME);
  if (col < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_LANG_SETTING, C_SCHEME, D_SCHEMES, TYPE_NAME,
                     defn->name);
  for (int32_t r = 0; r < doc->data_length; r++) {
    const char* name = vqi_lang_doc_text(doc, r, col);
    if (!name || !name[0]) return word_error(h, defn, C_SCHEME, NULL);
    int rc = vqi_lang_defn_training_scheme_instantiate(h, defn, (uint32_t)r, name, 0);
    if (rc < 0) return rc;
  }
  return 0;
}

#define NOTE(expr)                                                    \
  do {                                                                \
    int note_rc_ = (expr);                                            \
    int crit_ = vqi_defn_load_result_note(h, defn, note_rc_, &noted); \
    if (note_rc_ != 0) last = note_rc_;                               \
    if (crit_ < 0) return crit_;                                      \
  } while (0)

/*
** Reads the settings, the known-pattern regex libraries and the training
** schemes in that order (the schemes' options follow "Case Sensitive"),
** each noted; under VQ_OPT_LOAD_NOW the definition is configured at once.
** A failure that is not critical leaves the definition loaded but not
** valid. 105 when the last noted result was a warning, else 0.
*/
int vqi_lang_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  int rc = vqi_lang_defn_part_init(h, defn);
  if (rc < 0) return rc;
  vq_lang_defn_part* part = (vq_lang_defn_part*)defn->part;
  int last = 0, noted = 0;
  NOTE(settings_read(h, element, defn, part));
  NOTE(known_read(h, element, defn, part));
  NOTE(schemes_read(h, element, defn, part));
  if (h->options & VQ_OPT_LOAD_NOW) NOTE(vqi_lang_defn_configure(h, defn));
  return last > 0 ? VQ_W_NOTES : 0;
}
#undef NOTE

/* ======================================================================
** Writing
*/

/* A one-column or two-column list document attached to element (kind 1),
** freed when it cannot be made or attached. */
static int list_attach(vq_session* h, vq_xml* element, vq_xml* doc, int rc) {
  if (rc != 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  rc = vqi_xml_addref(h, element, doc->file_type, VQ_XML_REF_EMBEDDED, doc);
  if (rc != 0) (void)vqx_xml_free(h, doc);
  return rc;
}

/* The library's name, "" when the entry holds none. */
static const char* library_name(vq_session* h, uint32_t type, uint32_t index, int* rc) {
  *rc = 0;
  if (index == VQ_DEFN_NONE) return "";
  vq_library_stub* stub = NULL;
  *rc = vqi_library_get(h, type, index, &stub);
  return *rc < 0 || !stub ? "" : stub->name;
}

/* See vqi_lang.h: the three switches. */
static int options_write(vq_session* h, vq_xml* doc, const vq_lang_defn_part* part) {
  int rc = vqi_xml_addprop_bool(h, doc, P_CASE, (part->options & VQ_LANG_OPT_CASE_SENSITIVE) != 0, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool(h, doc, P_BOOKENDS, (part->options & VQ_LANG_OPT_USE_BOOKENDS) != 0, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool(h, doc, P_SQUASH,
                              (part->options & VQ_LANG_OPT_SQUASH_WHITESPACE) != 0, 0);
  return rc;
}

static int schemes_write(vq_session* h, vq_xml* element, const vq_lang_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_SCHEMES, DOC_VERSION, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_SCHEME, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->training_scheme_count; i++) {
    vq_xml_field field;
    field.type = VQ_XML_TYPE_STRING;
    field.text = (char*)library_name(h, VQ_LIB_SCHEME, part->training_schemes[i], &rc);
    if (rc == 0) rc = vqi_xml_addrec(h, doc, "", NULL, &field);
  }
  return list_attach(h, element, doc, rc);
}

static int known_write(vq_session* h, vq_xml* element, const vq_lang_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_KNOWN, DOC_VERSION, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_REGEXLIB, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_LIKELIHOOD, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->known_regexlib_count; i++) {
    vq_xml_field fields[2];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text =
        (char*)library_name(h, VQ_LIB_REGEX, part->known_regexlibs[i].regexlib_index, &rc);
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = (char*)vqi_lang_likelihood_word(part->known_regexlibs[i].likelihood);
    if (rc == 0) rc = vqi_xml_addrec(h, doc, "", NULL, fields);
  }
  return list_attach(h, element, doc, rc);
}

/* Writes the settings and both lists in the document form's order (the
** lists also when empty). 0 or the first failure. */
int vqi_lang_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_lang_defn_part* part = vqi_lang_defn_part_of(defn);
  if (!part) return 0;
  char number[VQ_INT_TEXT_SIZE];
  snprintf(number, sizeof number, "%d", (int)part->window_size);
  int rc = vqi_xml_addprop(h, doc, P_WINDOW, number);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, P_BIAS, vqi_lang_bias_word(part->scoring_bias));
  if (rc == 0) rc = options_write(h, doc, part);
  if (rc == 0) rc = schemes_write(h, doc, part);
  if (rc == 0) rc = known_write(h, doc, part);
  return rc < 0 ? rc : 0;
}
