/*
** The back ends of the parse definition family (vq_parse_defn_*) that are
** the parse module's own or that forward to the definitions store with the
** parse type: common settings, default categories, fuzzy lookup values of
** the first vocabulary, token categories, grammar and root category,
** categorization regex libraries, the optimisation override, no-solution
** handling and the metadata-item calls between two knowledge bases.
**
** Configured state. A definition's type part keeps a configured flag that
** the parse run time sets once it readied the definition (analyzer
** settings, grammar binding, parser). Every edit of a setting that
** configuration reads clears the flag after the edit succeeded, by taking
** the definition for change once more; the next parse configures again.
** The chopper name, the no-solution settings and the token categories are
** not among them: configuration does not read the first two, and a token
** category is checked only when configuring for another reason.
**
** Texts cross in the session encoding. Output buffers, whole sizes the
** caller provides: category abbreviations 128 bytes, definition and token
** names 324, the module's own results (grammar, root category, data-type
** token texts, metadata file and object names) 1028, library names 4100.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_parse.h"
#include "vqi_regexlib.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmpardefapi";

#define PARSE VQ_DEFN_PARSE

/* Catalogue messages of the family. */
#define MSG_NO_SUCH_TOKEN 1472 /* type name, definition name */
#define MSG_CATS_FULL 1473     /* type name, definition name */

/* Whole sizes of the caller's output buffers. */
#define ABBR_OUT 128u
#define NAME_OUT 324u

/* Bytes of text an import takes for an abbreviation. */
#define ABBR_IN 128u

/* ======================================================================
** Helpers
*/

/* The definition and its part for reading. -603 for a record without a
** part (a definition whose part could not be made). */
static int defn_read(vq_session* h, uint32_t index, vq_defn** defn, vq_parse_defn_part** part) {
  void* p = NULL;
  int rc = vqi_defx_read(h, PARSE, index, defn, &p);
  *part = (vq_parse_defn_part*)p;
  return rc;
}

/* The definition for change (write lock held until vqi_defx_release) and
** its part. On failure nothing is held. */
static int defn_change(vq_session* h, uint32_t index, vq_defn** defn, vq_parse_defn_part** part) {
  void* p = NULL;
  int rc = vqi_defx_change(h, PARSE, index, defn, &p);
  *part = (vq_parse_defn_part*)p;
  return rc;
}

/* See vqi_parse.h. */
int vqi_parse_defn_configured_clear(vq_session* h, uint32_t index, int rc) {
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int taken = defn_change(h, index, &defn, &part);
  if (taken != 0) return taken;
  part->configured = 0;
  int released = vqi_defn_release_modify(h, defn);
  return released < 0 ? released : rc;
}

/* Imports a caller text of at most size bytes into buffer (size + 4
** bytes). The import's warning or failure. */
static int text_in(vq_session* h, const char* text, char* buffer, uint32_t size) {
  return vqi_string_import(h, text, buffer, size, VQ_STR_CONVERT);
}

/* Exports text into the caller's buffer of size whole bytes. */
static int text_out(vq_session* h, const char* text, char* buffer, uint32_t size) {
  assert(size > VQ_EXPORT_TERMINATOR_ROOM);
  vqi_string_export_clear(h, buffer);
  return vqi_string_export(h, text, buffer, size - VQ_EXPORT_TERMINATOR_ROOM, VQ_STR_CONVERT);
}

/* A token name from the caller (short class) into text
** (VQ_IMPORT_SHORT_BUFFER bytes); -802 when it is empty. The import's
** failure or warning, else 0. */
static int token_name_in(vq_session* h, const char* name, char* text) {
  int warn = vqi_string_import_short(h, name, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  return text[0] ? warn : VQ_E_ARG;
}

/* The position of the first definition token named name (byte for byte),
** or -1. */
static int32_t token_by_name(const vq_defn* defn, const char* name) {
  for (uint32_t i = 0; i < defn->tokens.count; i++)
    if (strcmp(defn->tokens.items[i].name, name) == 0) return (int32_t)i;
  return -1;
}

/* The -802 of a name that is no definition token. */
static int no_such_token(vq_session* h, const vq_defn* defn) {
  return VQI_ERROR(h, VQ_E_ARG, MSG_NO_SUCH_TOKEN, VQ_PARSE_TYPE_NAME, defn->name);
}

/* The categories of a token record (definition token or no-solution
** entry), made empty when it has none; none when memory is short. */
static vq_parse_token_part* cats_of(vq_defn_token* token) {
  if (!token->part) token->part = calloc(1, sizeof(vq_parse_token_part));
  return (vq_parse_token_part*)token->part;
}

static uint32_t cat_count_of(const vq_defn_token* token) {
  const vq_parse_token_part* tp = vqi_parse_token_part_of(token);
  return tp ? tp->cat_count : 0;
}

/* ======================================================================
** Common settings
*/

int vqx_parse_defn_automatic_uppercasing_get(vq_session* h, uint32_t index, uint32_t* auto_upper) {
  return vqi_defn_automatic_uppercasing_get(h, PARSE, index, auto_upper);
}

int vqx_parse_defn_automatic_uppercasing_set(vq_session* h, uint32_t index, uint32_t flag) {
  return vqi_parse_defn_configured_clear(h, index,
                                         vqi_defn_automatic_uppercasing_set(h, PARSE, index, flag));
}

/* The chopper a configured definition analyses with stays until something
** else makes it configure again: the configured flag is left alone. */
VQI_DEFX_CHOPPER_EXPORTS(parse_defn, PARSE, vqi_defx_post_none)

/* Comments, data type, deprecation, editable flag, incomplete flag, the
** token separators and the metadata-item names and comparison. */
VQI_DEFX_COMMON_EXPORTS(parse_defn, PARSE)

/* The normalization list emptied, then the one library of that name
** added. */
int vqx_parse_defn_normalization_regexlib_name_set(vq_session* h, uint32_t index,
                                                   const char* name) {
  int rc = vqi_defn_normalization_regexlib_delete_all(h, PARSE, index);
  if (rc >= 0) rc = vqi_defn_normalization_regexlib_add(h, PARSE, index, name, VQ_STR_CONVERT);
  return vqi_parse_defn_configured_clear(h, index, rc);
}

/* ======================================================================
** Default categories and the fuzzy lookup of the first vocabulary
*/

int vqx_parse_defn_default_category_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defn_default_category_count_get(h, PARSE, index, count);
}

/* category: the caller's 1028 bytes. */
int vqx_parse_defn_default_category_info_get(vq_session* h, uint32_t index, uint32_t position,
                                             char* category, uint32_t* likelihood) {
  return vqi_defn_default_category_info_get(h, PARSE, index, position, VQ_STR_CONVERT, category,
                                            likelihood);
}

int vqx_parse_defn_default_categories_delete_all(vq_session* h, uint32_t index) {
  return vqi_parse_defn_configured_clear(h, index,
                                         vqi_defn_default_categories_delete_all(h, PARSE, index));
}

int vqx_parse_defn_default_category_add(vq_session* h, uint32_t index, uint32_t* cat_index) {
  return vqi_parse_defn_configured_clear(
      h, index, vqi_defn_default_category_add(h, PARSE, index, cat_index));
}

int vqx_parse_defn_default_category_delete(vq_session* h, uint32_t index, uint32_t position) {
  return vqi_parse_defn_configured_clear(
      h, index, vqi_defn_default_category_delete(h, PARSE, index, position));
}

int vqx_parse_defn_default_category_info_set(vq_session* h, uint32_t index, uint32_t position,
                                             const char* category, uint32_t likelihood) {
  return vqi_parse_defn_configured_clear(h, index,
                          vqi_defn_default_category_info_set(h, PARSE, index, position, category,
                                                             likelihood, VQ_STR_CONVERT));
}

int vqx_parse_defn_fuzzy_vocab_lookup_params_get(vq_session* h, uint32_t index, uint32_t* enabled,
                                                 uint32_t* threshold) {
  return vqi_defn_fuzzy_vocab_lookup_params_get_by_index(h, PARSE, index, 0, enabled, threshold);
}

int vqx_parse_defn_fuzzy_vocab_lookup_params_set(vq_session* h, uint32_t index, uint32_t enabled,
                                                 uint32_t threshold) {
  return vqi_parse_defn_configured_clear(
      h, index,
      vqi_defn_fuzzy_vocab_lookup_params_set_by_index(h, PARSE, index, 0, enabled, threshold));
}

/* ======================================================================
** The definition
*/

/*
** Adds a parse definition named name to the current locale for the data
** type dtype_index: the data-type index is set, then one token per
** data-type token is added, in order, named as the data-type token. A
** failure after the definition was added is returned and leaves it with
** the tokens added so far (*index stays its index). Else the name's
** conversion warning or 0.
*/
int vqx_parse_defn_add(vq_session* h, const char* name, uint32_t dtype_index, uint32_t* index) {
  int warn = vqi_defn_add(h, PARSE, name, VQ_STR_CONVERT, NULL, index);
  if (warn < 0) return warn;
  int rc = vqi_defn_datatype_index_set(h, PARSE, *index, dtype_index);
  vq_datatype* dt = NULL;
  if (rc >= 0) rc = vqi_datatype_get(h, dtype_index, &dt);
  uint32_t count = rc >= 0 ? dt->token_count : 0;
  for (uint32_t k = 0; rc >= 0 && k < count; k++) {
    /* Fetched again each time: a token add takes the write lock, while
    ** which another handle may add data types and move the record. */
    if ((rc = vqi_datatype_get(h, dtype_index, &dt)) < 0) break;
    if (k >= dt->token_count) break;
    /* The token add takes its name in the session encoding. */
    char text[VQ_SHORT_TEXT_SIZE];
    if ((rc = vqi_string_export_short(h, dt->tokens[k].text, text, VQ_STR_CONVERT)) < 0) break;
    uint32_t added = VQ_DEFN_NONE;
    rc = vqi_defn_token_add(h, PARSE, *index, text, &added);
  }
  return rc < 0 ? rc : warn;
}

/* ======================================================================
** Tokens and their categories
*/

/*
** Appends a token (the store's token add: its data-type token index taken
** from the data-type token of the same name) and keeps the no-solution
** list at one entry per token; the list's result is the call's.
*/
int vqx_parse_defn_token_add(vq_session* h, uint32_t index, const char* name,
                             uint32_t* token_index) {
  int rc = vqi_defn_token_add(h, PARSE, index, name, token_index);
  if (rc < 0) return rc;
  return vqi_parse_defn_nosol_tokens_extend(h, index, name);
}

/* name: the caller's 324 bytes. */
int vqx_parse_defn_token_info_get(vq_session* h, uint32_t index, uint32_t token, char* name,
                                  uint32_t* num_cats) {
  vqi_string_export_clear(h, name);
  *num_cats = 0;
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_get(h, PARSE, index, token, &t);
  if (rc != 0) return rc;
  *num_cats = cat_count_of(t);
  return text_out(h, t->name, name, NAME_OUT);
}

/* abbr: the caller's 128 bytes. */
int vqx_parse_defn_token_cat_abbr_get(vq_session* h, uint32_t index, uint32_t token,
                                      uint32_t position, char* abbr) {
  vqi_string_export_clear(h, abbr);
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_get(h, PARSE, index, token, &t);
  if (rc != 0) return rc;
  const vq_parse_token_part* tp = vqi_parse_token_part_of(t);
  if (!tp || position >= tp->cat_count) return VQ_E_RANGE;
  return text_out(h, tp->cats[position].abbr, abbr, ABBR_OUT);
}

/*
** Appends a category to the token's list as given (no upper-casing, no
** check against the grammar: configure checks). A 33rd category gives
** -601 (message 1473). The configured flag is left alone.
*/
int vqx_parse_defn_token_cat_add(vq_session* h, uint32_t index, uint32_t token, const char* abbr) {
  char text[ABBR_IN + VQ_EXPORT_TERMINATOR_ROOM];
  int warn = text_in(h, abbr, text, ABBR_IN);
  if (warn < 0) return warn;
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_request_modify(h, PARSE, index, token, &t);
  if (rc != 0) return rc;
  vq_parse_token_part* tp = cats_of(t);
  if (!tp) {
    rc = VQ_E_MEMORY;
  } else if (tp->cat_count >= VQ_PARSE_TOKEN_CATS_MAX) {
    vq_defn* defn = NULL;
    const char* defn_name = vqi_defn_get(h, PARSE, index, &defn) == 0 ? defn->name : "";
    rc = VQI_ERROR(h, VQ_E_DEPTH, MSG_CATS_FULL, VQ_PARSE_TYPE_NAME, defn_name);
  } else {
    vq_parse_token_cat* cat = &tp->cats[tp->cat_count++];
    vqi_strlcpy(cat->abbr, text, sizeof cat->abbr);
    cat->max_words = 0;
  }
  int released = vqi_defn_token_release_modify(h, t);
  if (rc != 0) return rc;
  return released != 0 ? released : warn;
}

int vqx_parse_defn_token_cat_list_clear(vq_session* h, uint32_t index, uint32_t token) {
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_request_modify(h, PARSE, index, token, &t);
  if (rc != 0) return rc;
  (void)vqi_parse_defn_token_reset(h, t);
  return vqi_defn_token_release_modify(h, t);
}

/* ======================================================================
** Grammar and root category
*/

/* name: the caller's 1028 bytes; empty without a grammar. */
int vqx_parse_defn_grammar_name_get(vq_session* h, uint32_t index, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0 || part->grammar_index == VQ_DEFN_NONE) return rc;
  vq_library_stub* stub = NULL;
  if ((rc = vqi_library_get(h, VQ_LIB_GRAMMAR, part->grammar_index, &stub)) < 0) return rc;
  return vqi_string_export_short(h, stub->name, name, VQ_STR_CONVERT);
}

/*
** Registers the grammar of that name (at most 1024 characters, else -805)
** and lets the old one go. When giving the old one back fails, the new
** registration is given back too and the failure returned. The root
** category name is kept: configure looks it up in the new grammar.
*/
int vqx_parse_defn_grammar_name_set(vq_session* h, uint32_t index, const char* name) {
  char text[VQ_IMPORT_NAME_BUFFER];
  int warn = vqi_defx_library_name_in(h, name, text);
  if (warn < 0) return warn;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  uint32_t grammar = VQ_DEFN_NONE;
  rc = vqi_grammar_instantiate(h, text, NULL, &grammar);
  if (rc >= 0) {
    rc = 0;
    if (part->grammar_index != VQ_DEFN_NONE) {
      int released = vqx_grammar_unload(h, (int32_t)part->grammar_index);
      if (released < 0) {
        (void)vqx_grammar_unload(h, (int32_t)grammar);
        rc = released;
      }
    }
    if (rc == 0) {
      part->grammar_index = grammar;
      part->configured = 0;
    }
  }
  rc = vqi_defx_release(h, defn, rc);
  return rc != 0 ? rc : warn;
}

/* -1 clears the root category; another index must name a category of the
** definition's grammar (loaded for the purpose), else -800. */
int vqx_parse_defn_root_category_index_set(vq_session* h, uint32_t index, uint32_t category) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (category == VQ_DEFN_NONE) {
    part->root_category_index = VQ_DEFN_NONE;
    part->root_category[0] = '\0';
  } else {
    vq_library_stub* grammar = NULL;
    rc = vqi_grammar_get(h, part->grammar_index, &grammar);
    if (rc >= 0) {
      rc = 0;
      const vq_grammar_category* cat =
          category < vqi_grammar_category_count(grammar)
              ? vqi_grammar_category_get(grammar, (int32_t)category)
              : NULL;
      if (!cat) {
        rc = VQ_E_RANGE;
      } else {
        part->root_category_index = category;
        vqi_strlcpy(part->root_category, cat->category.abbreviation, sizeof part->root_category);
      }
    }
  }
  if (rc == 0) part->configured = 0;
  return vqi_defx_release(h, defn, rc);
}

/* name: the caller's 1028 bytes; a conversion warning is not passed on. */
int vqx_parse_defn_root_category_name_get(vq_session* h, uint32_t index, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  rc = vqi_string_export_short(h, part->root_category, name, VQ_STR_CONVERT);
  return rc > 0 ? 0 : rc;
}

/* ======================================================================
** Categorization regex libraries
*/

int vqx_parse_defn_cat_regexlib_add(vq_session* h, uint32_t index, const char* rlib_name,
                                    uint32_t likelihood, const char* cat_abbr, uint32_t stop) {
  char abbr[ABBR_IN + VQ_EXPORT_TERMINATOR_ROOM];
  int warn_abbr = text_in(h, cat_abbr, abbr, ABBR_IN);
  if (warn_abbr < 0) return warn_abbr;
  char* path = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  int warn_path = vqi_string_import_path(h, rlib_name, path, VQ_STR_CONVERT);
  if (warn_path < 0) {
    free(path);
    return warn_path;
  }
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) {
    free(path);
    return rc;
  }
  vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
  vq_cat_regexlib** grown =
      item ? (vq_cat_regexlib**)realloc(part->cat_regexlibs,
                                        (part->cat_regexlib_count + 1) * sizeof *grown)
           : NULL;
  if (!grown) {
    free(item);
    rc = VQ_E_MEMORY;
  } else {
    part->cat_regexlibs = grown;
    vqi_cat_regexlib_init(h, item);
    rc = vqi_cat_regexlib_set(h, item, abbr, part->grammar_index, likelihood, stop, path);
    if (rc < 0) {
      vqi_cat_regexlib_clear(h, item, 0);
      free(item);
    } else {
      part->cat_regexlibs[part->cat_regexlib_count++] = item;
      part->configured = 0;
    }
  }
  free(path);
  rc = vqi_defx_release(h, defn, rc < 0 ? rc : 0);
  if (rc != 0) return rc;
  return warn_abbr ? warn_abbr : warn_path;
}

int vqx_parse_defn_cat_regexlib_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 0;
  return vqi_defx_field_get(h, PARSE, index, &vq_parse_defn_part::cat_regexlib_count, count);
}

int vqx_parse_defn_cat_regexlib_delete(vq_session* h, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->cat_regexlib_count) {
    rc = VQ_E_RANGE;
  } else {
    vqi_cat_regexlib_clear(h, part->cat_regexlibs[position], 0);
    free(part->cat_regexlibs[position]);
    memmove(&part->cat_regexlibs[position], &part->cat_regexlibs[position + 1],
            (part->cat_regexlib_count - position - 1) * sizeof *part->cat_regexlibs);
    if (--part->cat_regexlib_count == 0) {
      free(part->cat_regexlibs);
      part->cat_regexlibs = NULL;
    }
    part->configured = 0;
  }
  return vqi_defx_release(h, defn, rc);
}

/* filename: the caller's 4100 bytes; category: 128 bytes. */
int vqx_parse_defn_cat_regexlib_info_get(vq_session* h, uint32_t index, uint32_t position,
                                         char* filename, char* category, uint32_t* likelihood,
                                         uint32_t* stop) {
  vqi_string_export_clear(h, filename);
  vqi_string_export_clear(h, category);
  *likelihood = 50;
  *stop = 0;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->cat_regexlib_count) return VQ_E_RANGE;
  char abbr[VQ_CATEGORY_ABBREV_BUFFER + VQ_EXPORT_TERMINATOR_ROOM];
  char* path = (char*)malloc(VQ_PATH_TEXT_SIZE);
  if (!path) return VQ_E_MEMORY;
  vqi_string_export_clear(h, abbr);
  vqi_string_export_clear(h, path);
  rc = vqi_cat_regexlib_info_get(h, part->cat_regexlibs[position], abbr, path, likelihood, stop, 0);
  int warn = 0;
  if (rc >= 0) {
    warn = text_out(h, abbr, category, ABBR_OUT);
    int w2 = warn >= 0 ? text_out(h, path, filename, VQ_NAME_TEXT_SIZE) : 0;
    if (w2 < 0 || warn == 0) warn = w2;
  }
  free(path);
  return rc < 0 ? rc : warn;
}

int vqx_parse_defn_cat_regexlib_info_set(vq_session* h, uint32_t index, uint32_t position,
                                         const char* filename, const char* category,
                                         uint32_t likelihood, uint32_t stop) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->cat_regexlib_count) {
    rc = VQ_E_RANGE;
  } else {
    rc = vqi_cat_regexlib_info_set(h, part->cat_regexlibs[position], category, part->grammar_index,
                                   likelihood, filename, stop, VQ_STR_CONVERT);
    if (rc >= 0) part->configured = 0;
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_parse_defn_cat_regexlibs_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++) {
    vqi_cat_regexlib_clear(h, part->cat_regexlibs[i], 0);
    free(part->cat_regexlibs[i]);
  }
  free(part->cat_regexlibs);
  part->cat_regexlibs = NULL;
  part->cat_regexlib_count = 0;
  part->configured = 0;
  return vqi_defx_release(h, defn, 0);
}

/* ======================================================================
** Optimisation override
*/

int vqx_parse_defn_opt_params_override_get(vq_session* h, uint32_t index, uint32_t* flag) {
  return vqi_parse_opt_params_defn_override_get(h, index, flag);
}

int vqx_parse_defn_opt_params_override_set(vq_session* h, uint32_t index, uint32_t flag) {
  return vqi_parse_opt_params_defn_override_set(h, index, flag);
}

/* The effective value: the definition's while its override is on, else
** the handle's default. what: 0 levels, 1 limit, 2 input length. */
static int opt_get(vq_session* h, uint32_t index, int what, uint32_t* value) {
  *value = 0;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  *value = what == 0   ? vqi_parse_opt_params_levels_to_score_get(h, &part->opt_params)
           : what == 1 ? vqi_parse_opt_params_resource_limit_get(h, &part->opt_params)
                       : vqi_parse_opt_params_input_length_get(h, &part->opt_params);
  return 0;
}

/* Switches the override on (the handle's defaults copied in when it was
** off), then stores the value as given. The override switch's result. */
static int opt_set(vq_session* h, uint32_t index, int what, uint32_t value) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  rc = vqi_parse_opt_params_override_set(h, &part->opt_params, 1);
  if (rc >= 0) {
    if (what == 0) part->opt_params.levels_to_score = value;
    if (what == 1) part->opt_params.resource_limit = value;
    if (what == 2) part->opt_params.input_length = value;
    part->configured = 0;
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_parse_defn_opt_params_scoring_levels_get(vq_session* h, uint32_t index, uint32_t* levels) {
  return opt_get(h, index, 0, levels);
}

int vqx_parse_defn_opt_params_scoring_levels_set(vq_session* h, uint32_t index, uint32_t levels) {
  int rc = opt_set(h, index, 0, levels);
  return rc < 0 ? rc : 0;
}

int vqx_parse_defn_opt_params_resource_limit_get(vq_session* h, uint32_t index, uint32_t* limit) {
  return opt_get(h, index, 1, limit);
}

int vqx_parse_defn_opt_params_resource_limit_set(vq_session* h, uint32_t index, uint32_t limit) {
  return opt_set(h, index, 1, limit);
}

int vqx_parse_defn_opt_params_input_length_get(vq_session* h, uint32_t index, uint32_t* length) {
  return opt_get(h, index, 2, length);
}

int vqx_parse_defn_opt_params_input_length_set(vq_session* h, uint32_t index, uint32_t length) {
  return opt_set(h, index, 2, length);
}

/* ======================================================================
** No-solution handling. None of these clears the configured flag:
** configuration does not read them.
*/

/* Frees the no-solution list: count 0, no unknown token. */
static void nosol_list_free(vq_session* h, vq_parse_defn_part* part) {
  for (uint32_t i = 0; i < part->nosol_token_count; i++)
    (void)vqi_defn_token_free(h, &part->nosol_tokens[i], 0);
  free(part->nosol_tokens);
  part->nosol_tokens = NULL;
  part->nosol_token_count = 0;
  part->nosol_unknown_token = -1;
}

/* Makes the list with one entry per token, each given to no token and
** without categories. 0 or -600. */
static int nosol_list_make(vq_session* h, const vq_defn* defn, vq_parse_defn_part* part) {
  uint32_t n = defn->tokens.count;
  if (n == 0) return 0;
  vq_defn_token* list = (vq_defn_token*)calloc(n, sizeof *list);
  if (!list) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < n; i++) {
    (void)vqi_defn_token_init(h, PARSE, &list[i]);
    list[i].datatype_token_index = VQ_DEFN_TOKEN_UNRESOLVED;
  }
  part->nosol_tokens = list;
  part->nosol_token_count = n;
  return 0;
}

/* The entry of the definition token named text (already imported), for
** change: -802 (message 1472) when there is no such token, -802 without a
** no-solution list or without an entry for the token. */
static int nosol_entry_of(vq_session* h, const vq_defn* defn, const vq_parse_defn_part* part,
                          const char* text, vq_defn_token** entry) {
  *entry = NULL;
  int32_t t = token_by_name(defn, text);
  if (t < 0) return no_such_token(h, defn);
  if (!part->nosol_tokens || (uint32_t)t >= part->nosol_token_count) return VQ_E_ARG;
  *entry = &part->nosol_tokens[t];
  return 0;
}

/* The start of the calls that name a definition token: the name imported
** into text (its warning in *warn), the definition taken for change and
** the token's position in *t. A failure before the definition is held is
** returned with *defn none; once it is held, 0, or -802 (message 1472)
** with *t -1 when there is no such token. */
static int named_token_change(vq_session* h, uint32_t index, const char* name, char* text,
                              int* warn, vq_defn** defn, vq_parse_defn_part** part, int32_t* t) {
  *defn = NULL;
  *t = -1;
  *warn = token_name_in(h, name, text);
  if (*warn < 0) return *warn;
  int rc = defn_change(h, index, defn, part);
  if (rc != 0) {
    *defn = NULL;
    return rc;
  }
  *t = token_by_name(*defn, text);
  return *t < 0 ? no_such_token(h, *defn) : 0;
}

int vqx_parse_defn_nosol_token_add(vq_session* h, uint32_t index, const char* name,
                                   uint32_t* token_index) {
  *token_index = VQ_DEFN_NONE;
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = 0;
  int32_t t = -1;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = named_token_change(h, index, name, text, &warn, &defn, &part, &t);
  if (!defn) return rc;
  if (rc == 0 && !part->nosol_tokens) rc = nosol_list_make(h, defn, part);
  if (rc == 0 && (uint32_t)t >= part->nosol_token_count) rc = VQ_E_STATE;
  if (rc == 0) {
    vq_defn_token* entry = &part->nosol_tokens[t];
    entry->datatype_token_index = defn->tokens.items[t].datatype_token_index;
    (void)vqi_parse_defn_token_reset(h, entry);
    *token_index = (uint32_t)t;
  }
  return vqi_defx_release(h, defn, rc);
}

/*
** Gives the no-solution entry of the definition token named text (UTF-8)
** back to no token, without categories; when it is the only entry with
** categories the whole list goes (the exclusion list stays). An entry
** without categories is left as it is, as is a definition without a list.
** -802 (message 1472) when there is no such token.
*/
static int nosol_token_unset(vq_session* h, uint32_t index, const char* text) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (part->nosol_tokens) {
    vq_defn_token* entry = NULL;
    rc = nosol_entry_of(h, defn, part, text, &entry);
    if (rc == 0 && cat_count_of(entry) > 0) {
      uint32_t with_cats = 0;
      for (uint32_t i = 0; i < part->nosol_token_count; i++)
        if (cat_count_of(&part->nosol_tokens[i]) > 0) with_cats++;
      if (with_cats == 1) {
        nosol_list_free(h, part);
      } else {
        entry->datatype_token_index = VQ_DEFN_TOKEN_UNRESOLVED;
        (void)vqi_parse_defn_token_reset(h, entry);
      }
    }
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_parse_defn_nosol_token_delete(vq_session* h, uint32_t index, const char* tok_name) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = token_name_in(h, tok_name, text);
  if (warn < 0) return warn;
  int rc = nosol_token_unset(h, index, text);
  return rc != 0 ? rc : warn;
}

/*
** Deletes a definition token for good, keeping the no-solution settings in
** step: the token's no-solution categories go first (as the no-solution
** token delete does), then the token; its entry is dropped from the list
** (the later entries move down one place with their own tokens) and the
** unknown token follows (-1 when it was the deleted one, one less when it
** came later). Each step's failure ends the call with its code.
*/
int vqx_parse_defn_token_delete(vq_session* h, uint32_t index, uint32_t token) {
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_get(h, PARSE, index, token, &t);
  if (rc != 0) return rc;
  char name[VQ_DEFN_NAME_BUFFER];
  vqi_strlcpy(name, t->name, sizeof name);
  if (name[0] && (rc = nosol_token_unset(h, index, name)) < 0) return rc;
  if ((rc = vqi_defn_token_delete(h, PARSE, index, token, 1, NULL)) < 0) return rc;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  if ((rc = defn_change(h, index, &defn, &part)) != 0) return rc;
  if (part->nosol_tokens && token < part->nosol_token_count) {
    (void)vqi_defn_token_free(h, &part->nosol_tokens[token], 0);
    memmove(&part->nosol_tokens[token], &part->nosol_tokens[token + 1],
            (part->nosol_token_count - token - 1) * sizeof *part->nosol_tokens);
    part->nosol_token_count--;
    if (part->nosol_token_count == 0) {
      free(part->nosol_tokens);
      part->nosol_tokens = NULL;
    }
  }
  if (part->nosol_unknown_token == (int32_t)token)
    part->nosol_unknown_token = -1;
  else if (part->nosol_unknown_token > (int32_t)token)
    part->nosol_unknown_token--;
  return vqi_defx_release(h, defn, 0);
}

int vqx_parse_defn_nosol_token_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 0;
  return vqi_defx_field_get(h, PARSE, index, &vq_parse_defn_part::nosol_token_count, count);
}

/* name: the caller's 1028 bytes: the text of the data-type token the entry
** was given to (empty for an entry given to none). */
int vqx_parse_defn_nosol_token_info_get(vq_session* h, uint32_t index, uint32_t entry, char* name,
                                        uint32_t* num_cats) {
  vqi_string_export_clear(h, name);
  *num_cats = 0;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (entry >= part->nosol_token_count) return VQ_E_RANGE;
  const vq_defn_token* e = &part->nosol_tokens[entry];
  if (e->datatype_token_index < 0) return 0;
  vq_datatype* dt = NULL;
  rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
  if (rc < 0) return rc;
  const char* text = NULL;
  for (uint32_t i = 0; i < dt->token_count; i++)
    if (dt->tokens[i].index == (uint32_t)e->datatype_token_index) text = dt->tokens[i].text;
  if (!text) return VQ_E_RANGE;
  *num_cats = cat_count_of(e);
  return vqi_string_export_short(h, text, name, VQ_STR_CONVERT);
}

int vqx_parse_defn_nosol_category_add(vq_session* h, uint32_t index, const char* tname,
                                      const char* cname, uint32_t max_words, uint32_t* cidx) {
  *cidx = VQ_DEFN_NONE;
  char token[VQ_IMPORT_SHORT_BUFFER];
  char abbr[ABBR_IN + VQ_EXPORT_TERMINATOR_ROOM];
  int warn = vqi_string_import_short(h, tname, token, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  int warn2 = text_in(h, cname, abbr, ABBR_IN);
  if (warn2 < 0) return warn2;
  if (!warn) warn = warn2;
  if (!token[0] || !abbr[0]) return VQ_E_ARG;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  vq_defn_token* entry = NULL;
  rc = nosol_entry_of(h, defn, part, token, &entry);
  vq_parse_token_part* tp = rc == 0 ? cats_of(entry) : NULL;
  if (rc == 0 && !tp) rc = VQ_E_MEMORY;
  if (rc == 0 && tp->cat_count >= VQ_PARSE_TOKEN_CATS_MAX)
    rc = VQI_ERROR(h, VQ_E_DEPTH, MSG_CATS_FULL, VQ_PARSE_TYPE_NAME, defn->name);
  if (rc == 0) {
    vq_parse_token_cat* cat = &tp->cats[tp->cat_count];
    vqi_strlcpy(cat->abbr, abbr, sizeof cat->abbr);
    cat->max_words = max_words;
    *cidx = tp->cat_count++;
  }
  rc = vqi_defx_release(h, defn, rc);
  return rc != 0 ? rc : warn;
}

int vqx_parse_defn_nosol_category_delete(vq_session* h, uint32_t index, const char* tname,
                                         uint32_t position) {
  char token[VQ_IMPORT_SHORT_BUFFER];
  int warn = token_name_in(h, tname, token);
  if (warn < 0) return warn;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  vq_defn_token* entry = NULL;
  rc = nosol_entry_of(h, defn, part, token, &entry);
  if (rc == 0 && position >= cat_count_of(entry)) rc = VQ_E_RANGE;
  if (rc == 0) {
    vq_parse_token_part* tp = (vq_parse_token_part*)entry->part;
    memmove(&tp->cats[position], &tp->cats[position + 1],
            (tp->cat_count - position - 1) * sizeof tp->cats[0]);
    tp->cat_count--;
    memset(&tp->cats[tp->cat_count], 0, sizeof tp->cats[0]);
  }
  rc = vqi_defx_release(h, defn, rc);
  return rc != 0 ? rc : warn;
}

/* abbr: the caller's 128 bytes. */
int vqx_parse_defn_nosol_token_cat_info_get(vq_session* h, uint32_t index, uint32_t entry,
                                            uint32_t position, char* abbr, uint32_t* max_words) {
  vqi_string_export_clear(h, abbr);
  *max_words = 0;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (entry >= part->nosol_token_count) return VQ_E_RANGE;
  const vq_parse_token_part* tp = vqi_parse_token_part_of(&part->nosol_tokens[entry]);
  if (!tp || position >= tp->cat_count) return VQ_E_RANGE;
  *max_words = tp->cats[position].max_words;
  return text_out(h, tp->cats[position].abbr, abbr, ABBR_OUT);
}

int vqx_parse_defn_nosol_unknown_token_set(vq_session* h, uint32_t index, const char* name,
                                           uint32_t* token_index) {
  *token_index = VQ_DEFN_NONE;
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = 0;
  int32_t t = -1;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = named_token_change(h, index, name, text, &warn, &defn, &part, &t);
  if (!defn) return rc;
  if (rc == 0) {
    part->nosol_unknown_token = t;
    *token_index = (uint32_t)t;
  }
  rc = vqi_defx_release(h, defn, rc);
  return rc != 0 ? rc : warn;
}

/* name: the caller's 324 bytes. */
int vqx_parse_defn_nosol_unknown_token_info_get(vq_session* h, uint32_t index, char* name,
                                                uint32_t* tidx) {
  vqi_string_export_clear(h, name);
  *tidx = 0;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  int32_t t = part->nosol_unknown_token;
  if (t < 0 || (uint32_t)t >= defn->tokens.count) return 0;
  *tidx = (uint32_t)t;
  return text_out(h, defn->tokens.items[t].name, name, NAME_OUT);
}

int vqx_parse_defn_nosol_xcat_add(vq_session* h, uint32_t index, const char* cname,
                                  uint32_t* cidx) {
  *cidx = VQ_DEFN_NONE;
  char abbr[ABBR_IN + VQ_EXPORT_TERMINATOR_ROOM];
  int warn = text_in(h, cname, abbr, ABBR_IN);
  if (warn < 0) return warn;
  if (!abbr[0]) return VQ_E_ARG;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  char(*grown)[VQ_PARSE_ABBR_BUFFER] = (char(*)[VQ_PARSE_ABBR_BUFFER])realloc(
      part->nosol_xcats, (part->nosol_xcat_count + 1) * sizeof *grown);
  if (!grown) {
    rc = VQ_E_MEMORY;
  } else {
    part->nosol_xcats = grown;
    vqi_strlcpy(grown[part->nosol_xcat_count], abbr, VQ_PARSE_ABBR_BUFFER);
    *cidx = part->nosol_xcat_count++;
  }
  rc = vqi_defx_release(h, defn, rc);
  return rc != 0 ? rc : warn;
}

int vqx_parse_defn_nosol_xcat_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  *count = 0;
  return vqi_defx_field_get(h, PARSE, index, &vq_parse_defn_part::nosol_xcat_count, count);
}

static void xcats_free(vq_parse_defn_part* part) {
  free(part->nosol_xcats);
  part->nosol_xcats = NULL;
  part->nosol_xcat_count = 0;
}

int vqx_parse_defn_nosol_xcat_delete(vq_session* h, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->nosol_xcat_count) {
    rc = VQ_E_RANGE;
  } else {
    memmove(part->nosol_xcats[position], part->nosol_xcats[position + 1],
            (part->nosol_xcat_count - position - 1) * sizeof part->nosol_xcats[0]);
    if (--part->nosol_xcat_count == 0) xcats_free(part);
  }
  return vqi_defx_release(h, defn, rc);
}

int vqx_parse_defn_nosol_xcat_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  xcats_free(part);
  return vqi_defx_release(h, defn, 0);
}

/* abbr: the caller's 128 bytes. */
int vqx_parse_defn_nosol_xcat_info_get(vq_session* h, uint32_t index, uint32_t position,
                                       char* abbr) {
  vqi_string_export_clear(h, abbr);
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (!part->nosol_xcats || position >= part->nosol_xcat_count) return VQ_E_RANGE;
  return text_out(h, part->nosol_xcats[position], abbr, ABBR_OUT);
}

int vqx_parse_defn_nosol_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  nosol_list_free(h, part);
  xcats_free(part);
  return vqi_defx_release(h, defn, 0);
}

/* ======================================================================
** Metadata items between two knowledge bases
*/

/* A library of the definition; indexes that name no library (-1,
** built-in choppers) give no item. */
static int library_add(vq_session* h, vq_defx_prereqs* list, uint32_t type, uint32_t index) {
  if ((int32_t)index < 0) return 0;
  return vqi_defx_prereq_library_add(h, list, type, index);
}

/*
** The items the definition needs in another knowledge base, in order: its
** data type, each preprocessing regex library, its chopper, each
** normalization regex library, each vocabulary, the regex library of each
** categorization item, its grammar. The array has room for every possible
** item (the unused slots empty); *sz the number filled.
*/
int vqx_parse_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                    uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  vq_defn* defn = NULL;
  vq_parse_defn_part* part = NULL;
  int rc = defn_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  uint32_t cap = 3 + defn->preprocessing_regexlib_count + defn->normalization_regexlib_count +
                 defn->vocabulary_count + part->cat_regexlib_count;
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating items.");
  rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  for (uint32_t i = 0; rc >= 0 && i < defn->preprocessing_regexlib_count; i++)
    rc = library_add(h, &list, VQ_LIB_REGEX, defn->preprocessing_regexlibs[i]);
  if (rc >= 0) rc = library_add(h, &list, VQ_LIB_CHOPPER, defn->chopper_index);
  for (uint32_t i = 0; rc >= 0 && i < defn->normalization_regexlib_count; i++)
    rc = library_add(h, &list, VQ_LIB_REGEX, defn->normalization_regexlibs[i]);
  for (uint32_t i = 0; rc >= 0 && i < defn->vocabulary_count; i++)
    rc = library_add(h, &list, VQ_LIB_VOCAB, defn->vocabularies[i].library);
  for (uint32_t i = 0; rc >= 0 && i < part->cat_regexlib_count; i++)
    if (part->cat_regexlibs[i])
      rc = library_add(h, &list, VQ_LIB_REGEX, part->cat_regexlibs[i]->regexlib);
  if (rc >= 0) rc = library_add(h, &list, VQ_LIB_GRAMMAR, part->grammar_index);
  if (rc < 0) {
    (void)vqx_parse_defn_zmei_prereqs_free(h, list.items, list.cap);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  return 0;
}

/* None is accepted; with a count of 0 only the array is freed. A failure
** to free an item ends the call and leaves the array. */
int vqx_parse_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {
  return vqi_defx_prereqs_free(h, arr, sz);
}

/* The file argument is checked by the frame and not used. */
int vqx_parse_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                             const char* file, const char* obj, vq_zmei_item** items,
                             uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  *index_dst = VQ_DEFN_NONE;
  if (!source) return VQ_E_NULL_HANDLE;
  if (!items) item_count = 0;
  return vqi_defn_zmei_copy(h, source, PARSE, source_index, obj, items, item_count, index_dst);
}

/* The items are not used. */
int vqx_parse_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t index,
                                uint32_t source_index, vq_zmei_item** items,
                                uint32_t item_count) {
  (void)items;
  (void)item_count;
  if (!source) return VQ_E_NULL_HANDLE;
  return vqi_defn_zmei_replace(h, source, PARSE, index, source_index);
}
