/*
** Editing calls of match definitions: the common settings, the threshold,
** code length and sort-words settings of a definition, and its tokens
** (add, shelve, rename, sensitivity table, category upper-casing, default
** categories, score weighting).
**
** A change takes the definition or token from the store (write lock),
** changes it, gives it back on every path, then raises the version text
** where the format needs it. Edits of what configuration builds from then
** clear the configured state of the definition and the token, so that the
** next run configures them again. Tested by matedit_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_category.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_match.h"
#include "vqi_match_edit.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatedit";

#define MATCH VQ_DEFN_MATCH

#define DEFAULT_CAT_LIKELIHOOD 50u
#define DEFAULT_CAT_ABBREV_BUFFER 128u

VQI_DEFX_SETTINGS_EXPORTS(match_defn, MATCH)

/* ======================================================================
** Shared steps
*/

/* The first failure, else the first warning, else 0. */
int vqi_match_first_of(int rc, int later) {
  if (rc < 0) return rc;
  if (later < 0) return later;
  return rc > 0 ? rc : later;
}

/* Clears the configured state of definition index and, with token_too, of
** its token token_index, each taken for change and given back (the
** definition first). */
int vqi_match_mark_changed(vq_session* h, uint32_t index, uint32_t token_index, int token_too) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_change(h, MATCH, index, &defn, &part);
  if (rc != 0) return rc;
  vq_defn_token* token = NULL;
  if (token_too) {
    rc = vqi_defn_token_request_modify(h, MATCH, index, token_index, &token);
    if (rc != 0) return vqi_defx_release(h, defn, rc);
  }
  static_cast<vq_match_defn_part*>(part)->configured = 0;
  if (token) {
    vq_match_token_part* tp = vqi_match_token_part_of(token);
    if (tp) tp->configured = 0;
  }
  rc = vqi_defx_release(h, defn, 0);
  return token ? vqi_defx_token_release(h, token, rc) : rc;
}

/* The token part of token_index, read or taken for change. */
int vqi_match_token_read(vq_session* h, uint32_t index, uint32_t token_index,
                      vq_match_token_part** part) {
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, MATCH, index, token_index, &token);
  if (rc != 0) return rc;
  *part = vqi_match_token_part_of(token);
  return *part ? 0 : VQ_E_STATE;
}

int vqi_match_token_change(vq_session* h, uint32_t index, uint32_t token_index,
                        vq_defn_token** token, vq_match_token_part** part) {
  int rc = vqi_defn_token_request_modify(h, MATCH, index, token_index, token);
  if (rc != 0) return rc;
  *part = vqi_match_token_part_of(*token);
  if (*part) return 0;
  return vqi_defx_token_release(h, *token, VQ_E_STATE);
}

/* ======================================================================
** Definition settings
*/

int vqx_match_defn_final_score_threshold_get(vq_session* h, uint32_t index, double* thresh) {
  return vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::final_score_threshold, thresh);
}

/* Raised while held, so that a failed raise leaves the threshold as it
** was; the configured state stays. */
int vqx_match_defn_final_score_threshold_set(vq_session* h, uint32_t index, double thresh) {
  return vqi_defx_field_set(h, MATCH, index, &vq_match_defn_part::final_score_threshold, thresh,
                            VQ_MATCH_V91);
}

int vqx_match_defn_matchcode_length_get(vq_session* h, uint32_t index, uint32_t* len) {
  *len = 0;
  uint32_t chars = 0;
  int rc = vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::code_length, &chars);
  if (rc == 0) *len = 4 * chars;
  return rc;
}

int vqx_match_defn_sort_words_flag_get(vq_session* h, uint32_t index, uint32_t token_index,
                                       uint32_t* sort_words) {
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc == 0) *sort_words = part->sort_words;
  return rc;
}

/* The flag stays stored when the version raise or the clearing fails. */
int vqx_match_defn_sort_words_flag_set(vq_session* h, uint32_t index, uint32_t token_index,
                                       uint32_t flag) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  part->sort_words = flag;
  rc = vqi_defx_token_release(h, token, 0);
  if (rc < 0) return rc;
  rc = vqi_defn_version_raise_by_index(h, MATCH, index, VQ_MATCH_V90);
  if (rc < 0) return rc;
  return vqi_match_mark_changed(h, index, token_index, 1);
}

int vqx_match_defn_incoming_tokenize_defn_index_get(vq_session* h, uint32_t index,
                                                    uint32_t* is_extract, uint32_t* tok_def_idx) {
  return vqi_defn_incoming_tokenize_defn_index_get(h, MATCH, index, is_extract, tok_def_idx);
}

int vqx_match_defn_weight_score_by_sensitivity_get(vq_session* h, uint32_t index, uint32_t* val) {
  return vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::weight_score_by_sensitivity,
                            val);
}

int vqx_match_defn_weight_score_by_sensitivity_set(vq_session* h, uint32_t index, uint32_t val) {
  return vqi_defx_field_set(h, MATCH, index, &vq_match_defn_part::weight_score_by_sensitivity,
                            val, NULL);
}

/* ======================================================================
** Tokens and the rules that follow them
*/

/* A run holds at most VQ_MATCH_ACTIVE_TOKEN_MAX active tokens, so a
** definition never gets more: refused before anything changes, also when
** the token would come back from the shelf. */
int vqx_match_defn_token_add(vq_session* h, uint32_t index, const char* name,
                             uint32_t* token_index) {
  *token_index = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, MATCH, index, &defn);
  if (rc != 0) return rc;
  if (defn->tokens.count >= VQ_MATCH_ACTIVE_TOKEN_MAX)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_TOKEN_LIMIT, defn->name,
                     (unsigned)VQ_MATCH_ACTIVE_TOKEN_MAX);
  rc = vqi_defn_token_add(h, MATCH, index, name, token_index);
  if (rc < 0) return rc;
  vq_defn_token* token = NULL;
  rc = vqi_defn_token_get(h, MATCH, index, *token_index, &token);
  if (rc == 0) rc = vqi_match_rules_token_added(h, index, token->name);
  if (rc < 0) return rc;
  return vqi_match_mark_changed(h, index, *token_index, 1);
}

/* The stored name of token token_index, kept in name. */
static int token_name_kept(vq_session* h, uint32_t index, uint32_t token_index, char* name) {
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, MATCH, index, token_index, &token);
  if (rc == 0) memcpy(name, token->name, VQ_DEFN_TOKEN_NAME_BUFFER);
  return rc;
}

int vqx_match_defn_token_delete(vq_session* h, uint32_t index, uint32_t token_index,
                                uint32_t permanent, uint32_t* shelved_index) {
  if (shelved_index) *shelved_index = VQ_DEFN_NONE;
  char name[VQ_DEFN_TOKEN_NAME_BUFFER];
  int rc = token_name_kept(h, index, token_index, name);
  if (rc != 0) return rc;
  rc = vqi_defn_token_delete(h, MATCH, index, token_index, permanent, shelved_index);
  if (rc < 0) return rc;
  rc = vqi_match_rules_token_removed(h, index, name);
  int cleared = vqi_match_mark_changed(h, index, 0, 0);
  return rc < 0 ? rc : (cleared < 0 ? cleared : rc);
}

int vqx_match_defn_token_name_set(vq_session* h, uint32_t index, uint32_t token_index,
                                  const char* name) {
  char old_name[VQ_DEFN_TOKEN_NAME_BUFFER];
  char new_name[VQ_DEFN_TOKEN_NAME_BUFFER];
  int rc = token_name_kept(h, index, token_index, old_name);
  if (rc != 0) return rc;
  rc = vqi_defn_token_name_set(h, MATCH, index, token_index, name, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  if ((rc = token_name_kept(h, index, token_index, new_name)) != 0) return rc;
  return vqi_match_rules_token_renamed(h, index, old_name, new_name);
}

/* ======================================================================
** The sensitivity table
*/

int vqx_match_defn_token_sensitivity_info_get(vq_session* h, uint32_t index,
                                              uint32_t token_index, uint32_t sens_index,
                                              uint32_t* sense, uint32_t* start, uint32_t* stop) {
  if (sens_index >= VQ_NUM_SENS_VALUES) return VQ_E_RANGE;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc != 0) return rc;
  *sense = vq_match_sens_values[sens_index];
  *start = part->sens_positions[sens_index][0];
  *stop = part->sens_positions[sens_index][1];
  return 0;
}

/* The code length follows the largest stop of every active token, never
** below the default. */
int vqx_match_defn_token_sensitivity_info_set(vq_session* h, uint32_t index,
                                              uint32_t token_index, uint32_t sens_index,
                                              uint32_t start, uint32_t stop) {
  vq_defn* defn = NULL;
  void* dpart = NULL;
  int rc = vqi_defx_change(h, MATCH, index, &defn, &dpart);
  if (rc != 0) return rc;
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  if ((rc = vqi_match_token_change(h, index, token_index, &token, &part)) != 0)
    return vqi_defx_release(h, defn, rc);
  if (sens_index >= VQ_NUM_SENS_VALUES) {
    rc = VQ_E_RANGE;
  } else {
    part->sens_positions[sens_index][0] = start;
    part->sens_positions[sens_index][1] = stop;
    vq_match_defn_part* d = static_cast<vq_match_defn_part*>(dpart);
    d->code_length = VQ_MATCH_CODE_LENGTH_DEFAULT;
    for (uint32_t i = 0; i < defn->tokens.count; i++) {
      const vq_match_token_part* tp = vqi_match_token_part_of(&defn->tokens.items[i]);
      if (!tp) {
        rc = VQ_E_STATE;
        break;
      }
      for (uint32_t s = 0; s < VQ_NUM_SENS_VALUES; s++)
        if (tp->sens_positions[s][1] > d->code_length) d->code_length = tp->sens_positions[s][1];
    }
  }
  rc = vqi_defx_token_release(h, token, rc);
  return vqi_defx_release(h, defn, rc);
}

/* ======================================================================
** Category upper-casing and default categories
*/

int vqx_match_defn_token_cat_automatic_uppercasing_get(vq_session* h, uint32_t index,
                                                       uint32_t token_index,
                                                       uint32_t* auto_upper) {
  *auto_upper = 1;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc == 0) *auto_upper = part->cat_auto_uppercase;
  return rc;
}

/* Ends a token edit: the token given back, the version raised when one is
** named, and the definition and token marked for configuration. */
int vqi_match_token_edit_end(vq_session* h, uint32_t index, uint32_t token_index,
                          vq_defn_token* token, int rc, const char* version) {
  rc = vqi_defx_token_release(h, token, rc);
  if (rc < 0) return rc;
  if (version) {
    int raised = vqi_defn_version_raise_by_index(h, MATCH, index, version);
    if (raised < 0) return raised;
  }
  return vqi_match_first_of(rc, vqi_match_mark_changed(h, index, token_index, 1));
}

int vqx_match_defn_token_cat_automatic_uppercasing_set(vq_session* h, uint32_t index,
                                                       uint32_t token_index,
                                                       uint32_t auto_upper) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  part->cat_auto_uppercase = auto_upper;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, VQ_MATCH_V90);
}

static uint32_t default_cat_count(const vq_match_token_part* part) {
  return part->default_cats ? (uint32_t)vqi_ptrarray_count(part->default_cats) : 0;
}

static vq_cat_likelihood* default_cat_at(const vq_match_token_part* part, uint32_t i) {
  return static_cast<vq_cat_likelihood*>(vqi_ptrarray_get(part->default_cats, (int32_t)i));
}

/* Appends a pair with the default likelihood and no category yet. */
int vqx_match_defn_token_default_category_add(vq_session* h, uint32_t index,
                                              uint32_t token_index, uint32_t* cat_idx) {
  *cat_idx = VQ_DEFN_NONE;
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  if (!part->default_cats ||
      vqi_default_cat_list_append(h, part->default_cats, "", DEFAULT_CAT_LIKELIHOOD) < 0) {
    rc = VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY,
                   "Adding new default category to match defn token.");
    return vqi_defx_token_release(h, token, rc);
  }
  *cat_idx = default_cat_count(part) - 1;
  return vqi_match_token_edit_end(h, index, token_index, token, 0, NULL);
}

int vqx_match_defn_token_default_category_count_get(vq_session* h, uint32_t index,
                                                    uint32_t token_index, uint32_t* count) {
  *count = 0;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc == 0) *count = default_cat_count(part);
  return rc;
}

int vqx_match_defn_token_default_category_delete(vq_session* h, uint32_t index,
                                                 uint32_t token_index, uint32_t position) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  if (position >= default_cat_count(part)) return vqi_defx_token_release(h, token, VQ_E_RANGE);
  rc = vqi_default_cat_list_delete(h, part->default_cats, (int32_t)position);
  return vqi_match_token_edit_end(h, index, token_index, token, rc, NULL);
}

int vqx_match_defn_token_default_category_info_get(vq_session* h, uint32_t index,
                                                   uint32_t token_index, uint32_t position,
                                                   char* abbrev, uint32_t* like) {
  abbrev[0] = '\0';
  *like = DEFAULT_CAT_LIKELIHOOD;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_read(h, index, token_index, &part);
  if (rc != 0) return rc;
  if (position >= default_cat_count(part)) return VQ_E_RANGE;
  const vq_cat_likelihood* pair = default_cat_at(part, position);
  const char* text = pair->category ? pair->category->abbreviation : "";
  rc = vqi_string_export(h, text, abbrev, DEFAULT_CAT_ABBREV_BUFFER, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  *like = pair->likelihood;
  return rc;
}

int vqx_match_defn_token_default_category_info_set(vq_session* h, uint32_t index,
                                                   uint32_t token_index, uint32_t position,
                                                   const char* abbrev, uint32_t like) {
  char text[DEFAULT_CAT_ABBREV_BUFFER];
  int imported = vqi_string_import(h, abbrev, text, sizeof text - 1, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  if (position >= default_cat_count(part)) return vqi_defx_token_release(h, token, VQ_E_RANGE);
  rc = vqi_default_cat_set(h, default_cat_at(part, position), text, like);
  if (rc < 0) return vqi_defx_token_release(h, token, rc);
  return vqi_match_first_of(imported, vqi_match_token_edit_end(h, index, token_index, token, 0, NULL));
}

int vqx_match_defn_token_default_categories_delete_all(vq_session* h, uint32_t index,
                                                       uint32_t token_index) {
  vq_defn_token* token = NULL;
  vq_match_token_part* part = NULL;
  int rc = vqi_match_token_change(h, index, token_index, &token, &part);
  if (rc != 0) return rc;
  if (part->default_cats) rc = vqi_default_cat_list_clear(h, part->default_cats);
  return vqi_match_token_edit_end(h, index, token_index, token, rc, NULL);
}
