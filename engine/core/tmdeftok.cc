/*
** This file implements the operations that reach the token lists and the
** vocabulary list of a definition: tokens added (or brought back from the
** shelved list), shelved, deleted, rearranged, named and found by name or
** key, the tokens' regex libraries and schemes, the token request for
** change used by the type modules' token setters, the locale-given token
** reads used for another definition's parse definition, and the
** vocabulary list with one fuzzy-lookup parameter record per vocabulary.
** The list mechanics are tmdeftoklist.cc's, the token record's own operations
** tmdeftokrec.cc's. See vqi_defn.h and vqi_defn_token.h.
**
** Definition-level changes run between vqi_defn_request_modify and
** vqi_defn_release_modify; token-level changes between
** vqi_defn_token_request_modify and vqi_defn_token_release_modify. Each
** is released on every path.
**
** Vocabularies are registered and appended through the definitions
** reader's own calls (vqi_defn_vocabulary_instantiate / _append); the
** fuzzy-lookup parameters are the vocabulary module's record and are
** changed through its calls (vqi_vocab.h).
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_defn_token.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_upper.h"

static const char VQ_MODULE[] = "tmdeftok";

/* Token names are imported in this class. */
#define TOKEN_IMPORT_SIZE VQ_IMPORT_SHORT_SIZE

/* The result of a change: the step's failure, else the release's, else
** the import's positive warning, else 0. */
static int change_result(int rc, int released, int imported) {
  if (rc < 0) return rc;
  if (released < 0) return released;
  return imported > 0 ? imported : 0;
}

/* ======================================================================
** Tokens
*/

/* The active count; -800 when the definition cannot be found. */
int vqi_defn_token_count_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  if (vqi_defn_get(h, type, index, &defn) != 0) return VQ_E_RANGE;
  *count = defn->tokens.count;
  return 0;
}

/* A shelved token of the name comes back to the active list; otherwise a
** new token of the name is appended (removed again when naming fails). At
** most 32 active tokens: one more is refused with -800. */
int vqi_defn_token_add(vq_session* h, uint32_t type, uint32_t index, const char* name,
                       uint32_t* token_index) {
  *token_index = VQ_DEFN_NONE;
  char wanted[TOKEN_IMPORT_SIZE + 1];
  int imported = vqi_string_import(h, name ? name : "", wanted, TOKEN_IMPORT_SIZE, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  uint32_t moved = VQ_DEFN_NONE;
  if (defn->tokens.count >= VQ_DEFN_SHELVED_BASE) rc = VQ_E_RANGE;
  if (rc == 0) rc = vqi_defn_token_move(h, defn, wanted, VQ_DEFN_TOKEN_TO_ACTIVE, &moved);
  if (rc == 0 && moved != VQ_DEFN_NONE) {
    *token_index = moved;
  } else if (rc == 0) {
    uint32_t at = VQ_DEFN_NONE;
    rc = vqi_defn_token_append(h, defn, wanted, &at);
    if (rc < 0 && at != VQ_DEFN_NONE) (void)vqi_defn_token_remove(h, defn, at);
    if (rc >= 0) *token_index = at;
  }
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

/* Permanent: the token is removed (later ones move down). Otherwise an
** active token is shelved; *shelved_position its place there. */
int vqi_defn_token_delete(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                          uint32_t permanent, uint32_t* shelved_position) {
  if (shelved_position) *shelved_position = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  vq_defn_token* token = NULL;
  rc = vqi_defn_token_at(h, defn, token_index, &token);
  if (rc == 0 && permanent) {
    rc = vqi_defn_token_remove(h, defn, token_index);
  } else if (rc == 0) {
    if (token_index >= VQ_DEFN_SHELVED_BASE) {
      rc = VQ_E_RANGE;
    } else {
      char name[VQ_DEFN_TOKEN_NAME_BUFFER];
      memcpy(name, token->name, sizeof name);
      rc = vqi_defn_token_move(h, defn, name, VQ_DEFN_TOKEN_TO_SHELVED, shelved_position);
    }
  }
  return change_result(rc, vqi_defn_release_modify(h, defn), 0);
}

/* The active list becomes order[0], order[1] ...; order must name every
** position 0 .. n-1 exactly once (else -802, nothing changed). */
int vqi_defn_token_rearrange(vq_session* h, uint32_t type, uint32_t index, const uint32_t* order) {
  if (!order) return VQ_E_ARG;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  uint32_t n = defn->tokens.count;
  if (n > 0) {
    unsigned char seen[VQ_DEFN_SHELVED_BASE * 8] = {0};
    for (uint32_t i = 0; i < n && rc == 0; i++) {
      if (order[i] >= n || n > sizeof seen || seen[order[i]]) rc = VQ_E_ARG;
      else seen[order[i]] = 1;
    }
    vq_defn_token* items = NULL;
    if (rc == 0 && !(items = (vq_defn_token*)malloc((size_t)n * sizeof *items))) rc = VQ_E_MEMORY;
    if (rc == 0) {
      for (uint32_t i = 0; i < n; i++) items[i] = defn->tokens.items[order[i]];
      free(defn->tokens.items);
      defn->tokens.items = items;
    }
  }
  return change_result(rc, vqi_defn_release_modify(h, defn), 0);
}

/* The active token names of the definition named defn_name, in order. */
int vqi_defn_token_names_get(vq_session* h, uint32_t type, const char* defn_name, uint32_t flags,
                             char** names, uint32_t* count) {
  *count = 0;
  for (uint32_t i = 0; i < VQ_PARSED_TOKEN_COUNT; i++)
    if (names[i]) vqi_string_export_clear(h, names[i]);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_name(h, type, defn_name, flags, &defn);
  if (rc < 0) return rc;
  int warning = 0;
  for (uint32_t i = 0; i < defn->tokens.count && i < VQ_PARSED_TOKEN_COUNT; i++) {
    if (!names[i]) return VQ_E_ARG;
    int step = vqi_string_export(h, defn->tokens.items[i].name, names[i], VQ_DEFN_NAME_MAX,
                                 flags & VQ_STR_CONVERT);
    if (step < 0) return step;
    if (step > 0) warning = step;
    (*count)++;
  }
  return warning;
}

/* -800 when the definition or the token cannot be found. */
int vqi_defn_token_get(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                       vq_defn_token** token) {
  *token = NULL;
  vq_defn* defn = NULL;
  if (vqi_defn_get(h, type, index, &defn) != 0) return VQ_E_RANGE;
  return vqi_defn_token_at(h, defn, token_index, token) < 0 ? VQ_E_RANGE : 0;
}

int vqi_defn_token_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                            uint32_t flags, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, type, index, token_index, &token);
  if (rc != 0) return rc;
  return vqi_string_export(h, token->name, name, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
}

int vqi_defn_token_name_set(vq_session* h, uint32_t type, uint32_t index, uint32_t token_index,
                            const char* name, uint32_t flags) {
  char wanted[TOKEN_IMPORT_SIZE + 1];
  int imported = vqi_string_import(h, name ? name : "", wanted, TOKEN_IMPORT_SIZE,
                                   flags & VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  vq_defn_token* token = NULL;
  rc = vqi_defn_token_at(h, defn, token_index, &token);
  if (rc == 0) rc = vqi_defn_token_name_resolve(h, wanted, defn, token);
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

/* The key of the first active token whose name matches without regard to
** case; -802 with message 86 when none does. */
static int key_of(vq_session* h, const vq_defn* defn, const char* name, uint32_t* key) {
  for (uint32_t i = 0; i < defn->tokens.count; i++)
    if (vqi_utf8_icompare(defn->tokens.items[i].name, name) == 0) {
      *key = (uint32_t)defn->tokens.items[i].datatype_token_index;
      return 0;
    }
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_TOKEN_NAME_EMPTY, vqi_defn_type_name_get(defn->type),
                   defn->name, name);
}

int vqi_defn_token_key_get_by_name_and_locale(vq_session* h, uint32_t type, uint32_t index,
                                              int32_t code, const char* name, uint32_t flags,
                                              uint32_t* key) {
  *key = VQ_DEFN_NONE;
  char wanted[TOKEN_IMPORT_SIZE + 1];
  int imported = vqi_string_import(h, name ? name : "", wanted, TOKEN_IMPORT_SIZE,
                                   flags & VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &defn, NULL);
  if (rc != 0) return rc;
  rc = key_of(h, defn, wanted, key);
  return rc != 0 ? rc : imported;
}

int vqi_defn_token_key_get_by_name(vq_session* h, uint32_t type, uint32_t index,
                                   const char* name, uint32_t flags, uint32_t* key) {
  *key = VQ_DEFN_NONE;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqi_locale_current_code_get(h, &code);
  if (rc != 0) return rc;
  return vqi_defn_token_key_get_by_name_and_locale(h, type, index, code, name, flags, key);
}

/* The active token of that exact name, else the shelved one (32 plus its
** position); -1 with result 0 when none has it. */
int vqi_defn_shelved_token_index_get(vq_session* h, uint32_t type, uint32_t index,
                                     const char* name, uint32_t* token_index) {
  *token_index = VQ_DEFN_NONE;
  char wanted[TOKEN_IMPORT_SIZE + 1];
  int imported = vqi_string_import(h, name ? name : "", wanted, TOKEN_IMPORT_SIZE, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  if (vqi_defn_get(h, type, index, &defn) != 0) return VQ_E_RANGE;
  for (uint32_t i = 0; i < defn->tokens.count; i++)
    if (strcmp(defn->tokens.items[i].name, wanted) == 0) {
      *token_index = i;
      return imported;
    }
  for (uint32_t i = 0; i < defn->shelved_tokens.count; i++)
    if (strcmp(defn->shelved_tokens.items[i].name, wanted) == 0) {
      *token_index = VQ_DEFN_SHELVED_BASE + i;
      return imported;
    }
  return imported;
}

/* The token for change: write lock, definition of the current locale and
** token; on failure the lock is given back. */
int vqi_defn_token_request_modify(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t token_index, vq_defn_token** token) {
  *token = NULL;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = vqi_defn_token_at(h, defn, token_index, token);
  if (rc != 0) (void)vqi_defn_release_modify(h, defn);
  return rc;
}

int vqi_defn_token_release_modify(vq_session* h, vq_defn_token* token) {
  (void)token;
  return vqi_mrl_write_lock_release(h, h->mrl);
}

/* Runs a token change: the step result, else the release's. */
#define TOKEN_CHANGE(h, type, index, token_index, token, step)                    \
  do {                                                                            \
    vq_defn_token* token = NULL;                                                  \
    int rc_ = vqi_defn_token_request_modify(h, type, index, token_index, &token); \
    if (rc_ != 0) return rc_;                                                     \
    rc_ = (step);                                                                 \
    int released_ = vqi_defn_token_release_modify(h, token);                      \
    return rc_ < 0 ? rc_ : (released_ < 0 ? released_ : rc_);                     \
  } while (0)

int vqi_defn_token_automatic_uppercasing_get(vq_session* h, uint32_t type, uint32_t index,
                                             uint32_t token_index, uint32_t* flag) {
  *flag = 1;
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, type, index, token_index, &token);
  if (rc == 0) *flag = token->automatic_uppercasing;
  return rc;
}

int vqi_defn_token_automatic_uppercasing_set(vq_session* h, uint32_t type, uint32_t index,
                                             uint32_t token_index, uint32_t flag) {
  TOKEN_CHANGE(h, type, index, token_index, token, (token->automatic_uppercasing = flag, 0));
}

int vqi_defn_token_regexlib_add(vq_session* h, uint32_t type, uint32_t index,
                                uint32_t token_index, const char* name, uint32_t flags,
                                uint32_t high, uint32_t low) {
  TOKEN_CHANGE(h, type, index, token_index, token,
               vqi_defn_token_regexlib_append(h, token, name, high, low, flags));
}

int vqi_defn_token_regexlib_count_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t token_index, uint32_t* count) {
  if (!count) return VQ_E_ARG;
  *count = 0;
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, type, index, token_index, &token);
  if (rc == 0) *count = token->regexlib_count;
  return rc;
}

int vqi_defn_token_regexlibs_delete_all(vq_session* h, uint32_t type, uint32_t index,
                                        uint32_t token_index) {
  TOKEN_CHANGE(h, type, index, token_index, token,
               vqi_defn_token_regexlibs_release(h, token, 0));
}

int vqi_defn_token_regexlib_set(vq_session* h, uint32_t type, uint32_t index,
                                uint32_t token_index, uint32_t position, const char* name,
                                uint32_t flags, uint32_t high, uint32_t low) {
  TOKEN_CHANGE(h, type, index, token_index, token,
               vqi_defn_token_regexlib_replace(h, token, position, name, high, low, flags));
}

int vqi_defn_token_regexlib_name_get(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t token_index, uint32_t position, uint32_t flags,
                                     char* name) {
  vqi_string_export_clear(h, name);
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, type, index, token_index, &token);
  if (rc != 0) return rc;
  if (position >= token->regexlib_count) return VQ_E_RANGE;
  vq_library_stub* stub = NULL;
  const char* text = "";
  if (token->regexlibs[position] != VQ_DEFN_NONE) {
    if ((rc = vqi_library_get(h, VQ_LIB_REGEX, token->regexlibs[position], &stub)) != 0)
      return rc;
    text = stub->name;
  }
  return vqi_string_export_name(h, text, name, flags & VQ_STR_CONVERT);
}

/* An empty name is refused first (-802); another name replaces the
** library at the position (the old one given back). */
int vqi_defn_token_regexlib_name_set(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t token_index, uint32_t position, uint32_t flags,
                                     const char* name) {
  if (vqi_string_is_empty(h, name, flags)) return VQ_E_ARG;
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_request_modify(h, type, index, token_index, &token);
  if (rc != 0) return rc;
  char* wanted = NULL;
  int imported = 0;
  if (position >= token->regexlib_count) rc = VQ_E_RANGE;
  if (rc == 0 && !(wanted = (char*)malloc(VQ_IMPORT_NAME_BUFFER))) rc = VQ_E_MEMORY;
  if (rc == 0 && (imported = vqi_string_import_name(h, name, wanted, flags & VQ_STR_CONVERT)) < 0)
    rc = imported;
  if (rc == 0) {
    uint32_t* slot = &token->regexlibs[position];
    vq_library_stub* stub = NULL;
    const char* current = "";
    if (*slot != VQ_DEFN_NONE && vqi_library_get(h, VQ_LIB_REGEX, *slot, &stub) == 0)
      current = stub->name;
    if (*slot == VQ_DEFN_NONE || strcmp(current, wanted) != 0) {
      vqi_defn_library_unload(h, VQ_LIB_REGEX, *slot);
      *slot = VQ_DEFN_NONE;
      uint32_t made = VQ_DEFN_NONE;
      rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, wanted, &made);
      if (rc == 0) *slot = made;
    }
  }
  free(wanted);
  return change_result(rc, vqi_defn_token_release_modify(h, token), imported);
}

int vqi_defn_token_scheme_add(vq_session* h, uint32_t type, uint32_t index,
                              uint32_t token_index, const char* name, uint32_t options,
                              uint32_t disable_phonetics, uint32_t high, uint32_t low,
                              uint32_t flags) {
  TOKEN_CHANGE(h, type, index, token_index, token,
               vqi_defn_token_scheme_append(h, token, name, options, disable_phonetics, high,
                                            low, flags));
}

int vqi_defn_token_scheme_count_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t token_index, uint32_t* count) {
  *count = 0;
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, type, index, token_index, &token);
  if (rc == 0) *count = token->scheme_count;
  return rc;
}

int vqi_defn_token_scheme_info_get(vq_session* h, uint32_t type, uint32_t index,
                                   uint32_t token_index, uint32_t position, uint32_t flags,
                                   char* name, uint32_t* options) {
  vqi_string_export_clear(h, name);
  *options = 0;
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get(h, type, index, token_index, &token);
  if (rc != 0) return rc;
  return vqi_defn_token_scheme_entry_get(h, token, position, flags, name, options);
}

int vqi_defn_token_scheme_info_set(vq_session* h, uint32_t type, uint32_t index,
                                   uint32_t token_index, uint32_t position, const char* name,
                                   uint32_t options, uint32_t disable_phonetics, uint32_t high,
                                   uint32_t low, uint32_t flags) {
  TOKEN_CHANGE(h, type, index, token_index, token,
               vqi_defn_token_scheme_entry_set(h, token, position, name, options,
                                               disable_phonetics, high, low, flags));
}

int vqi_defn_token_schemes_delete_all(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t token_index) {
  TOKEN_CHANGE(h, type, index, token_index, token, vqi_defn_token_schemes_release(h, token, 0));
}

#undef TOKEN_CHANGE

/* ---- locale-given token reads (another definition's parse definition) -- */

int vqi_defn_token_count_get_by_locale(vq_session* h, uint32_t type, uint32_t index,
                                       int32_t code, uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &defn, NULL);
  if (rc == 0) *count = defn->tokens.count;
  return rc;
}

int vqi_defn_token_get_by_locale(vq_session* h, uint32_t type, uint32_t index, int32_t code,
                                 uint32_t token_index, vq_defn_token** token) {
  *token = NULL;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &defn, NULL);
  if (rc != 0) return rc;
  return vqi_defn_token_at(h, defn, token_index, token);
}

int vqi_defn_parse_defn_token_name_get(vq_session* h, uint32_t type, uint32_t index,
                                       int32_t code, uint32_t token_index, uint32_t flags,
                                       char* name) {
  vqi_string_export_clear(h, name);
  vq_defn_token* token = NULL;
  int rc = vqi_defn_token_get_by_locale(h, type, index, code, token_index, &token);
  if (rc != 0) return rc;
  return vqi_string_export(h, token->name, name, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
}

/* ======================================================================
** Vocabularies
*/

/* The name of a vocabulary of the list ("" for a slot without one). */
static const char* vocab_name(vq_session* h, const vq_defn* defn, uint32_t position) {
  vq_library_stub* stub = NULL;
  uint32_t library = defn->vocabularies[position].library;
  if (library == VQ_DEFN_NONE || vqi_library_get(h, VQ_LIB_VOCAB, library, &stub) != 0) return "";
  return stub->name;
}

int vqi_defn_vocabulary_add(vq_session* h, uint32_t type, uint32_t index, const char* name,
                            uint32_t stop, uint32_t flags) {
  char* wanted = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!wanted) return VQ_E_MEMORY;
  int imported = vqi_string_import_name(h, name ? name : "", wanted, flags & VQ_STR_CONVERT);
  if (imported < 0) {
    free(wanted);
    return imported;
  }
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc == 0) {
    rc = vqi_defn_vocabulary_append(h, defn, wanted, stop);
    rc = change_result(rc, vqi_defn_release_modify(h, defn), imported);
  }
  free(wanted);
  return rc;
}

int vqi_defn_vocabulary_count_get(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0) *count = defn->vocabulary_count;
  return rc;
}

int vqi_defn_vocabulary_delete_all(vq_session* h, uint32_t type, uint32_t index) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  vqi_defn_vocabularies_free(h, defn, 0);
  return vqi_defn_release_modify(h, defn);
}

int vqi_defn_vocabulary_info_get_by_index(vq_session* h, uint32_t type, uint32_t index,
                                          uint32_t position, uint32_t flags, char* name,
                                          uint32_t* stop) {
  vqi_string_export_clear(h, name);
  *stop = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  if (position >= defn->vocabulary_count) return VQ_E_RANGE;
  *stop = defn->vocabularies[position].info;
  return vqi_string_export_name(h, vocab_name(h, defn, position), name, flags & VQ_STR_CONVERT);
}

/* Position 0 with an empty name empties the list; another name replaces
** the vocabulary (the old one given back first); the same name keeps it.
** The stop flag is stored while the entry exists. */
int vqi_defn_vocabulary_info_set_by_index(vq_session* h, uint32_t type, uint32_t index,
                                          uint32_t position, uint32_t flags, const char* name,
                                          uint32_t stop) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  char* wanted = NULL;
  int imported = 0;
  if (position >= defn->vocabulary_count) rc = VQ_E_RANGE;
  if (rc == 0 && !(wanted = (char*)malloc(VQ_IMPORT_NAME_BUFFER))) rc = VQ_E_MEMORY;
  if (rc == 0 &&
      (imported = vqi_string_import_name(h, name ? name : "", wanted, flags & VQ_STR_CONVERT)) < 0)
    rc = imported;
  if (rc == 0 && position == 0 && wanted[0] == '\0') {
    vqi_defn_vocabularies_free(h, defn, 0);
  } else if (rc == 0) {
    vq_defn_vocab* entry = &defn->vocabularies[position];
    if (entry->library == VQ_DEFN_NONE || strcmp(vocab_name(h, defn, position), wanted) != 0) {
      vqi_defn_library_unload(h, VQ_LIB_VOCAB, entry->library);
      entry->library = VQ_DEFN_NONE;
      uint32_t library = VQ_DEFN_NONE;
      rc = vqi_defn_vocabulary_instantiate(h, defn, wanted, &library);
      if (rc == 0) entry->library = library;
    }
    entry->info = stop;
  }
  free(wanted);
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

/* The first vocabulary's name, empty for an empty list. */
int vqi_defn_vocabulary_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                                 char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0 || defn->vocabulary_count == 0) return rc;
  return vqi_string_export_path(h, vocab_name(h, defn, 0), name, flags & VQ_STR_CONVERT);
}

/* Makes the vocabulary of name the only one (stop 0); an empty name
** empties the list; the same single name keeps it. */
int vqi_defn_vocabulary_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name,
                                 uint32_t flags) {
  char* path = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  char* wanted = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  int rc = path && wanted ? 0 : VQ_E_MEMORY;
  int imported = 0;
  if (rc == 0 && (imported = vqi_string_import_path(h, name ? name : "", path,
                                                    flags & VQ_STR_CONVERT)) < 0)
    rc = imported;
  if (rc == 0 && (rc = vqi_string_import_name(h, name ? name : "", wanted,
                                              flags & VQ_STR_CONVERT)) > 0)
    rc = 0;
  vq_defn* defn = NULL;
  if (rc == 0) rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) {
    free(path);
    free(wanted);
    return rc;
  }
  if (wanted[0] == '\0') {
    vqi_defn_vocabularies_free(h, defn, 0);
  } else if (defn->vocabulary_count == 1 && strcmp(vocab_name(h, defn, 0), wanted) == 0) {
    /* the same vocabulary stays */
  } else {
    vqi_defn_vocabularies_free(h, defn, 0);
    rc = vqi_defn_vocabulary_append(h, defn, wanted, 0);
  }
  free(path);
  free(wanted);
  return change_result(rc, vqi_defn_release_modify(h, defn), imported);
}

/* ---- fuzzy-lookup parameters --------------------------------------------- */

/* The definition for reading or (modify) for change and the position's
** parameters; -800 beyond the vocabulary count (a change is released). */
static int fuzzy_params_of(vq_session* h, uint32_t type, uint32_t index, uint32_t position,
                           int modify, vq_defn** defn, vq_fuzzy_vocab_lookup_params** params) {
  *params = NULL;
  int rc = modify ? vqi_defn_request_modify(h, type, index, defn)
                  : vqi_defn_get(h, type, index, defn);
  if (rc != 0) return rc;
  if (position >= (*defn)->vocabulary_count) {
    if (modify) (void)vqi_defn_release_modify(h, *defn);
    return VQ_E_RANGE;
  }
  *params = &(*defn)->fuzzy_params[position];
  return 0;
}

/* The flag and the threshold as the parameters' own getter reads them (80
** while disabled); disabled and 80 when the call fails. */
int vqi_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* h, uint32_t type, uint32_t index,
                                                    uint32_t position, uint32_t* enabled,
                                                    uint32_t* threshold) {
  *enabled = 0;
  *threshold = VQ_FUZZY_VOCAB_THRESHOLD_DEFAULT;
  vq_defn* defn = NULL;
  vq_fuzzy_vocab_lookup_params* own = NULL;
  int rc = fuzzy_params_of(h, type, index, position, 0, &defn, &own);
  if (rc != 0) return rc;
  return vqi_fuzzy_vocab_lookup_params_get(h, own, enabled, threshold);
}

/* Stores enabled and, only when enabled, the threshold. */
int vqi_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* h, uint32_t type, uint32_t index,
                                                    uint32_t position, uint32_t enabled,
                                                    uint32_t threshold) {
  vq_defn* defn = NULL;
  vq_fuzzy_vocab_lookup_params* own = NULL;
  int rc = fuzzy_params_of(h, type, index, position, 1, &defn, &own);
  if (rc != 0) return rc;
  (void)vqi_fuzzy_vocab_lookup_params_set(h, own, enabled, threshold);
  return vqi_defn_release_modify(h, defn);
}

int vqi_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* h, uint32_t type, uint32_t index,
                                               uint32_t position, const char* text) {
  vq_defn* defn = NULL;
  vq_fuzzy_vocab_lookup_params* own = NULL;
  int rc = fuzzy_params_of(h, type, index, position, 1, &defn, &own);
  if (rc != 0) return rc;
  rc = vqi_fuzzy_vocab_lookup_params_cat_add(h, own, text ? text : "");
  return change_result(rc, vqi_defn_release_modify(h, defn), 0);
}

int vqi_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h, uint32_t type,
                                                     uint32_t index, uint32_t position,
                                                     uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  vq_fuzzy_vocab_lookup_params* own = NULL;
  int rc = fuzzy_params_of(h, type, index, position, 0, &defn, &own);
  if (rc == 0) *count = own->category_count;
  return rc;
}

int vqi_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* h, uint32_t type, uint32_t index,
                                               uint32_t position, uint32_t category,
                                               char* text) {
  vqi_string_export_clear(h, text);
  vq_defn* defn = NULL;
  vq_fuzzy_vocab_lookup_params* own = NULL;
  int rc = fuzzy_params_of(h, type, index, position, 0, &defn, &own);
  if (rc != 0) return rc;
  if (category >= own->category_count) return VQ_E_RANGE;
  return vqi_string_export_short(h, own->categories[category], text, VQ_STR_CONVERT);
}

int vqi_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h, uint32_t type,
                                                       uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_fuzzy_vocab_lookup_params* own = NULL;
  int rc = fuzzy_params_of(h, type, index, position, 1, &defn, &own);
  if (rc != 0) return rc;
  (void)vqi_fuzzy_vocab_lookup_params_cats_delete_all(h, own);
  return vqi_defn_release_modify(h, defn);
}
