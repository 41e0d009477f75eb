/*
** The editing steps that identification and extraction definitions share,
** written once over the type's part (Part: its patterns with their
** grammars and parse values, and its categorization items). Each changing
** step takes the definition with vqi_defx_change and gives it back through
** vqi_ident_defn_release on every path, with the caller's post-step for a
** successful edit (ok) and for a failed one (failed).
*/
#ifndef VQI_IDENT_EDIT_H
#define VQI_IDENT_EDIT_H

#include <stdint.h>
#include <stdlib.h>

#include <type_traits>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_ident_doc.h"
#include "vqi_library.h"
#include "vqi_upper.h"

/* The pattern record of Part. */
template <typename Part>
using vqi_ident_edit_pattern_t = std::remove_pointer_t<decltype(Part::patterns)>;

/* The definition of type for change with its part. */
template <typename Part>
int vqi_ident_edit_take(vq_session* h, uint32_t type, uint32_t index, vq_defn** defn,
                        Part** part) {
  void* p = NULL;
  int rc = vqi_defx_change(h, type, index, defn, &p);
  *part = (Part*)p;
  if (rc == 0 && !*part) rc = vqi_defx_release(h, *defn, VQ_E_STATE);
  return rc;
}

/* The definition of type for reading with its part. */
template <typename Part>
int vqi_ident_edit_look(vq_session* h, uint32_t type, uint32_t index, vq_defn** defn,
                        const Part** part) {
  void* p = NULL;
  int rc = vqi_defx_read(h, type, index, defn, &p);
  *part = (const Part*)p;
  return rc == 0 && !*part ? VQ_E_STATE : rc;
}

/* Pattern `pattern` for reading (-800 at or past the count), with its part. */
template <typename Part>
int vqi_ident_edit_pattern_look(vq_session* h, uint32_t type, uint32_t index, uint32_t pattern,
                                const Part** part, const vqi_ident_edit_pattern_t<Part>** out) {
  vq_defn* defn = NULL;
  int rc = vqi_ident_edit_look(h, type, index, &defn, part);
  if (rc != 0) return rc;
  if (pattern >= (*part)->pattern_count) return VQ_E_RANGE;
  *out = &(*part)->patterns[pattern];
  return 0;
}

/* The grammar name of a pattern into name (1024 bytes). */
template <typename Part>
int vqi_ident_edit_grammar_name_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t pattern, char* name) {
  vqi_string_export_clear(h, name);
  const Part* part = NULL;
  const vqi_ident_edit_pattern_t<Part>* p = NULL;
  int rc = vqi_ident_edit_pattern_look(h, type, index, pattern, &part, &p);
  if (rc != 0) return rc;
  return vqi_string_export_short(h, vqi_ident_doc_library_name(h, VQ_LIB_GRAMMAR, p->grammar_index),
                                 name, VQ_STR_CONVERT);
}

/* The grammar of a pattern replaced by the one named name: the new one is
** registered before the old one is given back; when that fails the new one
** goes and the pattern keeps its old grammar. */
template <typename Part>
int vqi_ident_edit_grammar_name_set(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t pattern, const char* name, uint32_t ok) {
  char* grammar = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!grammar) return VQ_E_MEMORY;
  int rc = vqi_defx_library_name_in(h, name, grammar);
  int warning = rc > 0 ? rc : 0;
  vq_defn* defn = NULL;
  Part* part = NULL;
  if (rc >= 0) rc = vqi_ident_edit_take(h, type, index, &defn, &part);
  if (rc != 0) {
    free(grammar);
    return rc;
  }
  if (pattern >= part->pattern_count) {
    free(grammar);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  }
  rc = vqi_ident_grammar_swap(h, &part->patterns[pattern].grammar_index, grammar);
  free(grammar);
  if (rc < 0) return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
  return vqi_ident_defn_release(h, defn, ok, warning);
}

/* One parse value of a pattern (which: VQ_PARSE_OPT_*). */
template <typename Part>
int vqi_ident_edit_opt_get(vq_session* h, uint32_t type, uint32_t index, uint32_t pattern,
                           int which, uint32_t* out) {
  const Part* part = NULL;
  const vqi_ident_edit_pattern_t<Part>* p = NULL;
  int rc = vqi_ident_edit_pattern_look(h, type, index, pattern, &part, &p);
  if (rc != 0) return rc;
  *out = vqi_parse_opt_params_value_get(h, &p->opt_params, which);
  return 0;
}

/* Sets one parse value of a pattern: the override turned on first (the
** global values copied in when it was off), then the value. */
template <typename Part>
int vqi_ident_edit_opt_set(vq_session* h, uint32_t type, uint32_t index, uint32_t pattern,
                           int which, uint32_t value, uint32_t ok, uint32_t failed) {
  vq_defn* defn = NULL;
  Part* part = NULL;
  int rc = vqi_ident_edit_take(h, type, index, &defn, &part);
  if (rc != 0) return rc;
  if (pattern >= part->pattern_count)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  rc = vqi_parse_opt_params_value_set(h, &part->patterns[pattern].opt_params, which, value);
  return vqi_ident_defn_release(h, defn, rc < 0 ? failed : ok, rc < 0 ? rc : 0);
}

/* The eight parse-value exports of a family: prefix, its Part and TYPE,
** and the post-steps of a set that succeeded and one that failed. */
#define VQI_IDENT_OPT_EXPORTS_ONE(prefix, Part, TYPE, word, arg, which, ok, failed)            \
  int vqx_##prefix##_opt_params_##word##_get(vq_session* h, uint32_t index, uint32_t pattern,  \
                                             uint32_t* arg) {                                  \
    return vqi_ident_edit_opt_get<Part>(h, TYPE, index, pattern, which, arg);                  \
  }                                                                                            \
  int vqx_##prefix##_opt_params_##word##_set(vq_session* h, uint32_t index, uint32_t pattern,  \
                                             uint32_t arg) {                                   \
    return vqi_ident_edit_opt_set<Part>(h, TYPE, index, pattern, which, arg, ok, failed);      \
  }
#define VQI_IDENT_OPT_EXPORTS(prefix, Part, TYPE, ok, failed)                                  \
  VQI_IDENT_OPT_EXPORTS_ONE(prefix, Part, TYPE, override, override, VQ_PARSE_OPT_OVERRIDE, ok, \
                            failed)                                                            \
  VQI_IDENT_OPT_EXPORTS_ONE(prefix, Part, TYPE, scoring_levels, levels, VQ_PARSE_OPT_LEVELS,   \
                            ok, failed)                                                        \
  VQI_IDENT_OPT_EXPORTS_ONE(prefix, Part, TYPE, resource_limit, limit, VQ_PARSE_OPT_LIMIT, ok, \
                            failed)                                                            \
  VQI_IDENT_OPT_EXPORTS_ONE(prefix, Part, TYPE, input_length, length, VQ_PARSE_OPT_LENGTH, ok, \
                            failed)

/* A new categorization item (no grammar) at the end of the list. */
template <typename Part>
int vqi_ident_edit_cat_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                    const char* cat_abbr, uint32_t likelihood,
                                    const char* rlib_name, uint32_t stop, uint32_t ok,
                                    uint32_t failed) {
  vq_defn* defn = NULL;
  Part* part = NULL;
  int rc = vqi_ident_edit_take(h, type, index, &defn, &part);
  if (rc != 0) return rc;
  rc = vqi_ident_cat_regexlib_append(h, &part->cat_regexlibs, &part->cat_regexlib_count, cat_abbr,
                                     likelihood, rlib_name, stop);
  return vqi_ident_defn_release(h, defn, rc < 0 ? failed : ok, rc);
}

/* The caller's outs of categorization item position. */
template <typename Part>
int vqi_ident_edit_cat_regexlib_info_get(vq_session* h, uint32_t type, uint32_t index,
                                         uint32_t position, char* abbrev, uint32_t* likelihood,
                                         char* rlib_name, uint32_t* stop) {
  vq_defn* defn = NULL;
  const Part* part = NULL;
  int rc = vqi_ident_edit_look(h, type, index, &defn, &part);
  if (rc != 0) {
    vqi_string_export_clear(h, abbrev);
    vqi_string_export_clear(h, rlib_name);
    return rc;
  }
  return vqi_ident_cat_regexlib_out(h, part->cat_regexlibs, part->cat_regexlib_count, position,
                                    abbrev, likelihood, rlib_name, stop);
}

#endif
