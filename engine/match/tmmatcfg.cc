/*
** Configuring match definitions for the run time (categorization items
** bound, analyzers pointed at their token's lists, spellers built), the
** token combination rules kept in step with the token list, the sizing of
** candidate codes, and the propagation of a definition's rename into the
** scheme files that name it.
**
** Configuration changes shared knowledge-base objects and runs under the
** knowledge-base write lock; a token read under VQ_OPT_LOAD_NOW is
** configured inside the load, which holds that lock already. Tested by
** matcfg_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_error.h"
#include "vqi_iter.h"
#include "vqi_locale.h"
#include "vqi_locale_table.h"
#include "vqi_lock.h"
#include "vqi_match.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatcfg";

/* The property of a scheme file that names its match definition. */
static const char P_SCHEME_MDEF[] = "Match Definition";

/* ======================================================================
** Configuration
*/

/* See vqi_match.h. Binds and builds one token: its own category records,
** the analyzer pointed at its lists, its speller. */
int vqi_match_defn_token_configure(vq_session* h, vq_defn* defn, vq_defn_token* token) {
  vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part) return VQ_E_STATE;
  if (part->configured) return 0;
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++) {
    vq_cat_regexlib* item = part->cat_regexlibs[i];
    if (!item || item->pair.category) continue;
    int rc = vqi_cat_regexlib_category_resolve(h, item, VQ_DEFN_NONE);
    if (rc < 0) return rc;
  }
  vqi_morph_analyzer_set(h, part->morph_analyzer, part->norm_cat_regexlib_count,
                         part->norm_cat_regexlibs, part->cat_regexlibs, part->cat_regexlib_count,
                         part->default_cats, 1, part->cat_auto_uppercase, VQ_LIB_NO_INDEX,
                         part->vocab_count, part->vocabs, part->fuzzy_params);
  int rc = vqi_match_speller_build(h, defn, token);
  if (rc < 0) return rc;
  part->configured = 1;
  return 0;
}

/* See vqi_match.h. A configured definition returns at once, without the
** lock; one with more active tokens than a run holds is refused before
** any token is configured. */
int vqi_match_defn_configure(vq_session* h, vq_defn* defn) {
  vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  if (part->configured) return 0;
  if (defn->tokens.count > VQ_MATCH_ACTIVE_TOKEN_MAX)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_TOKEN_LIMIT, defn->name,
                     (unsigned)VQ_MATCH_ACTIVE_TOKEN_MAX);
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    rc = vqi_match_defn_token_configure(h, defn, &defn->tokens.items[i]);
    if (rc < 0) {
      (void)vqi_mrl_write_lock_release(h, h->mrl);
      return rc;
    }
  }
  part->configured = 1;
  return vqi_mrl_write_lock_release(h, h->mrl);
}

/* ======================================================================
** Rules in step with the tokens
*/

/* See vqi_match.h. */
int vqi_match_rules_token_added_to(vq_match_defn_part* part, const char* name) {
  for (uint32_t i = 0; i < part->rule_count; i++) {
    vq_match_combination_rule* rule = &part->rules[i];
    vq_match_combination_position* grown = (vq_match_combination_position*)realloc(
        rule->positions, (rule->position_count + 1) * sizeof *grown);
    if (!grown) return VQ_E_MEMORY;
    rule->positions = grown;
    vq_match_combination_position* p = &grown[rule->position_count++];
    memset(p, 0, sizeof *p);
    vqi_utf8_copy(p->position, name, sizeof p->position);
  }
  return 0;
}

/* See vqi_match.h. */
int vqi_match_rules_token_renamed_in(vq_match_defn_part* part, const char* old_name,
                                     const char* new_name) {
  if (!old_name[0]) return vqi_match_rules_token_added_to(part, new_name);
  for (uint32_t i = 0; i < part->rule_count; i++) {
    vq_match_combination_rule* rule = &part->rules[i];
    for (uint32_t k = 0; k < rule->position_count; k++) {
      vq_match_combination_position* p = &rule->positions[k];
      if (strcmp(p->position, old_name) == 0) vqi_utf8_copy(p->position, new_name, sizeof p->position);
      if (strcmp(p->token, old_name) == 0) vqi_utf8_copy(p->token, new_name, sizeof p->token);
    }
    for (uint32_t k = 0; k < rule->condition_count; k++) {
      vq_match_combination_condition* c = &rule->conditions[k];
      if (strcmp(c->token, old_name) == 0) vqi_utf8_copy(c->token, new_name, sizeof c->token);
    }
  }
  return 0;
}

/* See vqi_match.h. The positions are rebuilt from the tokens the
** definition still has, each keeping the value its old entry named. */
int vqi_match_rules_token_removed_from(const vq_defn* defn, vq_match_defn_part* part,
                                       const char* name) {
  uint32_t n = defn->tokens.count;
  for (uint32_t i = 0; i < part->rule_count; i++) {
    vq_match_combination_rule* rule = &part->rules[i];
    vq_match_combination_position* fresh = NULL;
    if (n) {
      fresh = (vq_match_combination_position*)calloc(n, sizeof *fresh);
      if (!fresh) return VQ_E_MEMORY;
    }
    for (uint32_t t = 0; t < n; t++) {
      const char* token = defn->tokens.items[t].name;
      vqi_utf8_copy(fresh[t].position, token, sizeof fresh[t].position);
      for (uint32_t k = 0; k < rule->position_count; k++) {
        const vq_match_combination_position* old = &rule->positions[k];
        if (strcmp(old->position, token) != 0) continue;
        if (strcmp(old->token, name) != 0)
          vqi_utf8_copy(fresh[t].token, old->token, sizeof fresh[t].token);
        break;
      }
    }
    free(rule->positions);
    rule->positions = fresh;
    rule->position_count = n;
    uint32_t kept = 0;
    for (uint32_t k = 0; k < rule->condition_count; k++)
      if (strcmp(rule->conditions[k].token, name) != 0) rule->conditions[kept++] = rule->conditions[k];
    rule->condition_count = kept;
  }
  return 0;
}

/* The three operations by definition index, under the store's change. */
int vqi_match_rules_token_added(vq_session* h, uint32_t index, const char* name) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_change(h, VQ_DEFN_MATCH, index, &defn, &part);
  if (rc != 0) return rc;
  rc = vqi_match_rules_token_added_to((vq_match_defn_part*)part, name);
  return vqi_defx_release(h, defn, rc);
}

int vqi_match_rules_token_renamed(vq_session* h, uint32_t index, const char* old_name,
                                  const char* new_name) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_change(h, VQ_DEFN_MATCH, index, &defn, &part);
  if (rc != 0) return rc;
  rc = vqi_match_rules_token_renamed_in((vq_match_defn_part*)part, old_name, new_name);
  return vqi_defx_release(h, defn, rc);
}

int vqi_match_rules_token_removed(vq_session* h, uint32_t index, const char* name) {
  vq_defn* defn = NULL;
  void* part = NULL;
  int rc = vqi_defx_change(h, VQ_DEFN_MATCH, index, &defn, &part);
  if (rc != 0) return rc;
  rc = vqi_match_rules_token_removed_from(defn, (vq_match_defn_part*)part, name);
  return vqi_defx_release(h, defn, rc);
}

/* ======================================================================
** Sizing
*/

/* "Max Suggestions Total" of the token's selected preset; 0 without
** settings. */
static uint32_t token_total(const vq_defn_token* token) {
  const vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part || !part->speller_settings) return 0;
  const vq_match_speller_settings* s = part->speller_settings;
  uint32_t level = s->selected_level < VQ_SPELLER_LEVEL_COUNT ? s->selected_level : (uint32_t)VQ_SPELLER_CUSTOM;
  return s->presets[level].max_suggestions_total;
}

/* A count that fits 32 bits, else -600 recorded. */
static int size_store(vq_session* h, const vq_defn* defn, uint64_t value, uint32_t* count) {
  if (value > 0xFFFFFFFFull) {
    char what[VQ_DEFN_NAME_BUFFER + 80];
    snprintf(what, sizeof what, "The candidate codes of match definition %s exceed 4294967295.",
             defn->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  *count = (uint32_t)value;
  return 0;
}

/* The product over the tokens, in 64 bits and stopped once it is too
** large. */
static uint64_t product_of(const vq_defn* defn) {
  uint64_t product = 1;
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    uint64_t total = token_total(&defn->tokens.items[i]);
    if (total == 0) total = 1;
    product *= total;
    if (product > 0xFFFFFFFFull) return product;
  }
  return product;
}

/* See vqi_match.h. */
int vqi_match_speller_suggestion_product(vq_session* h, const vq_defn* defn, uint32_t* count) {
  *count = 1;
  return size_store(h, defn, product_of(defn), count);
}

/* See vqi_match.h. */
int vqi_match_speller_suggestion_max(vq_session* h, const vq_defn* defn, uint32_t* count) {
  (void)h;
  uint32_t most = 1;
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    uint32_t total = token_total(&defn->tokens.items[i]);
    if (total > most) most = total;
  }
  *count = most;
  return 0;
}

/* See vqi_match.h. */
int vqi_match_multicode_max_of(vq_session* h, const vq_defn* defn, uint32_t* count) {
  *count = 1;
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  uint64_t product = product_of(defn);
  if (product > 0xFFFFFFFFull) return size_store(h, defn, product, count);
  return size_store(h, defn, ((uint64_t)part->rule_count + 1) * product, count);
}

/* See vqi_match.h. */
int vqi_match_multicode_max_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 1;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_MATCH, index, &defn);
  if (rc != 0) return rc;
  return vqi_match_multicode_max_of(h, defn, count);
}

/* ======================================================================
** Rename propagation
*/

/* 1 when a scheme of the locale of code is looked at for a definition of
** the locale def_code: the definition's locale is the scheme's or one of
** its ancestors, or both chains reach a root locale. */
static int scheme_in_scope(vq_session* h, int32_t def_code, int32_t code) {
  int32_t chain[5] = {code, -1, -1, -1, -1};
  (void)vqi_locale_ancestors_get(h, code, &chain[1], &chain[2], &chain[3], &chain[4]);
  int reaches_root = 0;
  for (int i = 0; i < 5; i++) {
    if (chain[i] == -1) continue;
    if (chain[i] == def_code) return 1;
    if (vqi_locale_is_root(chain[i])) reaches_root = 1;
  }
  return vqi_locale_is_root(def_code) && reaches_root;
}

/* Whether the scheme's "Match Definition" may take the new name: its old
** name resolves, in the scheme's locale, to no match definition, or to the
** renamed definition's locale. */
static int name_free_for(vq_session* h, const vq_defn* defn, int32_t code, int* free_for) {
  *free_for = 0;
  uint32_t errors = h->error_count;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_MATCH, defn->loaded_name, code,
                                                 VQ_DEFN_FIND_ANY, &index);
  if (rc == VQ_E_NO_NAME || rc == VQ_E_NO_LOCALE || rc == VQ_E_ARG) {
    /* Nothing of that name is loaded there. */
    vqi_defn_errors_put_back(h, errors);
    *free_for = 1;
    return 0;
  }
  if (rc < 0) return rc;
  vq_defn* found = NULL;
  vq_mrl_locale* holder = NULL;
  if ((rc = vqi_defn_get_by_locale(h, VQ_DEFN_MATCH, code, index, &found, &holder)) != 0) return rc;
  *free_for = found->locale_code == defn->locale_code;
  return 0;
}

/* One scheme file: rewritten under its lock when it named the old name
** and may take the new one. */
static int scheme_file_rename(vq_session* h, const vq_defn* defn, const char* path,
                              int32_t code) {
  vq_lock lock;
  memset(&lock, 0, sizeof lock);
  lock.owner = h;
  vq_xml* doc = NULL;
  int rc = vqi_xml_read_under_lock(h, path, VQ_XML_SCRAMBLED, &lock, &doc);
  if (rc == 0 && strcmp(vqi_xml_getprop(h, doc, P_SCHEME_MDEF), defn->loaded_name) == 0) {
    int free_for = 0;
    rc = name_free_for(h, defn, code, &free_for);
    if (rc == 0 && free_for) {
      rc = vqi_xml_setprop(h, doc, P_SCHEME_MDEF, defn->name);
      if (rc == 0) rc = vqi_xml_write_locked(h, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, &lock, doc);
    }
  }
  if (doc) (void)vqx_xml_free(h, doc);
  int released = lock.locked ? vqi_lock_release(h, &lock) : 0;
  return rc < 0 ? rc : released;
}

/* See vqi_match.h. Scheme files that named the definition's old name in
** "Match Definition" name the new one afterwards, within the locales the
** definition serves; then the new name is the name it was saved under.
** The first failure ends the propagation. */
int vqi_match_defn_rename_propagate(vq_session* h, vq_defn* defn) {
  if (!defn->loaded_name[0] || strcmp(defn->loaded_name, defn->name) == 0) {
    memcpy(defn->loaded_name, defn->name, sizeof defn->loaded_name);
    return 0;
  }
  vq_iterator* it = NULL;
  int rc = vqx_mrl_installed_library_scan(h, VQ_LIB_SCHEME, &it);
  if (rc < 0) return rc;
  vq_mrl_library_md* md = (vq_mrl_library_md*)malloc(sizeof *md);
  if (!md) rc = VQ_E_MEMORY;
  if (rc >= 0) rc = vqx_iterator_reset(h, it);
  for (; rc >= 0 && vqx_iterator_off(h, it) == 0; vqx_iterator_next(h, it)) {
    rc = vqx_mrl_installed_library_metadata_get(h, it, md);
    if (rc < 0) break;
    if (md->locale_code == -1 || !scheme_in_scope(h, (int32_t)defn->locale_code, md->locale_code))
      continue;
    rc = scheme_file_rename(h, defn, md->file_path, md->locale_code);
  }
  free(md);
  (void)vqx_iterator_destroy(h, it);
  if (rc < 0) return rc;
  memcpy(defn->loaded_name, defn->name, sizeof defn->loaded_name);
  return 0;
}
