/*
** Editing of the extraction type's own settings: the back ends of the
** vq_extraction_defn_ exports of the switches, separator and default
** token, the categorization items, the patterns with their sought
** categories, grammars and parse values, and the known-word schemes.
**
** Every changing back end takes its definition with vqi_defx_change and
** gives it back through vqi_ident_defn_release on every path, so the write
** lock never stays taken; the release also clears `configured` for the
** edits that change what configure prepared or what the analyzer refers
** to ("clear"), so that the next extraction configures again.
*/
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "vqi_datatype.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_extract.h"
#include "vqi_ident_edit.h"
#include "vqi_grammar.h"
#include "vqi_library.h"
#include "vqi_scheme.h"
#include "vqi_upper.h"
#include "vqi_util.h"
#include "vqx.h"

// Reads and edits the part of an extraction definition that is picked by index in a session. A
// typical setter imports the caller's texts into local buffers, takes the definition, checks
// positions and limits, changes the part and hands its result code to the release, while a getter
// looks the part up and has nothing to give back. Schemes, sought categories and the default token
// refer to data-type tokens by position, so deleting a token has to renumber these three. Patterns
// and scheme entries hold registrations of grammars and schemes by index, and an unload must
// balance a registration when its entry is replaced or dropped.
static const char VQ_MODULE[] = "tmextedit";

// Passed to the shared helpers next to the index, which by itself does not say what type of
// definition is meant.
#define TYPE VQ_DEFN_EXTRACTION
/* Buffers of the caller's texts. */
#define ABBR_BUFFER (VQ_EXTRACT_TEXT_MAX + 1)
// Room for 1024 bytes of name and the terminator; the import is given the size less one.
#define GRAMMAR_NAME_BUFFER 1025
/* The version text that a default token needs. */
static const char DEFAULT_TOKEN_VERSION[] = "9.0";

/* The definition for change with its part (release with the post-step). */
static int take(vq_session* h, uint32_t index, vq_defn** defn, vq_extraction_defn_part** part) {
  // Callers treat a nonzero result as "nothing taken" and return at once without a release. After
  // 0, each way out has to go through vqi_ident_defn_release.
  return vqi_ident_edit_take(h, TYPE, index, defn, part);
}

/* The definition for reading with its part. */
static int look(vq_session* h, uint32_t index, vq_defn** defn, const vq_extraction_defn_part** part) {
  // The part comes back as pointer to const, so a reader cannot edit it by mistake. Callers return
  // directly after a look, with no release.
  return vqi_ident_edit_look(h, TYPE, index, defn, part);
}

/* The token count of defn's data type (0 without one). */
static uint32_t datatype_tokens(vq_session* h, const vq_defn* defn) {
  // The error count is remembered because a missing or failing data type is an ordinary answer
  // here, not an error of the caller's request; it is put back below before 0 is returned.
  vq_datatype* dt = NULL;
  uint32_t saved = h->error_count;
  if (defn->datatype_index == VQ_DEFN_NONE ||
      vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt) != 0 ||
      !dt) {
    // With 0 tokens the callers' test "index >= count" refuses even index 0, so a definition
    // without a data type accepts no token reference.
    vqi_defn_errors_put_back(h, saved);
    return 0;
  }
  return dt->token_count;
}

/* A text out of a field: exported into size bytes. */
static int text_out(vq_session* h, const char* text, char* out, uint32_t size) {
  return vqi_string_export(h, text, out, size, VQ_STR_CONVERT);
}

/* See vqi_upper.h: the "clear" post-step of the store forwarders. */
int vqi_extraction_defn_configured_clear(vq_session* h, uint32_t index, int rc) {
  // A failed store call passes straight through without taking the definition, so `configured`
  // keeps its value when the setting was refused.
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  // From here a failure to take replaces the store's result; otherwise rc, which may be a positive
  // warning, goes out through the release.
  int taken = take(h, index, &defn, &part);
  if (taken != 0) return taken;
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, rc);
}

/* ======================================================================
** Store forwarders: the analyzer settings clear `configured`
*/

VQI_DEFX_SETTINGS_EXPORTS(extraction_defn, TYPE)
VQI_DEFX_ANALYZER_EXPORTS(extraction_defn, TYPE, vqi_extraction_defn_configured_clear,
                          vqi_extraction_defn_configured_clear)

/* ======================================================================
** The definition and its tokens
*/

/* Adds the definition, sets its data type and gives it one token per
** data-type token, named as the data type's (none, -1: no data type and no
** tokens); the first failure is returned and what was added stays. */
int vqx_extraction_defn_add(vq_session* h, const char* name, uint32_t dtype_index,
                            uint32_t* index) {
  int rc = vqi_defn_add(h, TYPE, name, VQ_STR_CONVERT, NULL, index);
  // A positive result of the add is turned into 0 here, so callers of this export see either a
  // failure or 0.
  if (rc < 0 || dtype_index == VQ_DEFN_NONE) return rc < 0 ? rc : 0;
  // *index is already filled in at this point, so after a later failure the caller can still
  // address the partly built definition, for instance to delete it.
  if ((rc = vqi_defn_datatype_index_set(h, TYPE, *index, dtype_index)) < 0) return rc;
  vq_datatype* dt = NULL;
  if ((rc = vqi_datatype_get(h, dtype_index, &dt)) < 0) return rc;
  // The tokens are added in the data type's order, which lets a position in one list stand for the
  // same position in the other. A null dt simply ends the loop before its first round.
  for (uint32_t i = 0; dt && i < dt->token_count; i++) {
    uint32_t token = VQ_DEFN_NONE;
    if ((rc = vqi_defn_token_add(h, TYPE, *index, dt->tokens[i].text, &token)) < 0) return rc;
    if ((rc = vqi_defn_token_name_set(h, TYPE, *index, token, dt->tokens[i].text, 0)) < 0)
      return rc;
  }
  return 0;
}

/* Removes from the last to the first the token references to token of a
** list (remove(i) takes entry i out) and lowers those to later tokens. */
template <typename Entry, typename Remove>
static void token_refs_drop(Entry* entries, uint32_t count, uint32_t Entry::*field, uint32_t token,
                            Remove remove) {
  // Going backwards matters because remove slides the later entries down by one, and those have
  // been handled already; a forward loop would skip the entry that slides into place i. Example
  // with token 1 deleted from references 0, 2, 1, 2: the last becomes 1, the third is removed, the
  // second becomes 1 and the first stays, which leaves 0, 1, 1.
  for (uint32_t i = count; i-- > 0;) {
    uint32_t t = entries[i].*field;
    // The "none" value has to be sorted out before the comparisons, since it is no position and
    // must not be lowered like one.
    if (t == VQ_EXTRACT_NONE || t < token) continue;
    if (t == token) remove(i);
    else entries[i].*field = t - 1;
  }
}

/* The store deletes the token; then schemes, the default token and sought
** categories of the deleted token go and those of later tokens move down. */
int vqx_extraction_defn_token_delete(vq_session* h, uint32_t index, uint32_t token) {
  // The store goes first: if it refuses the deletion, the references below are still untouched and
  // still match the token list.
  int rc = vqi_defn_token_delete(h, TYPE, index, token, 1, NULL);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  if ((rc = take(h, index, &defn, &part)) != 0) return rc;
  // The list's count is passed by value, so the helper walks the original length while the lambda
  // lowers the real count in the part.
  token_refs_drop(part->schemes, part->scheme_count, &vq_extraction_scheme_ref::tok_index, token,
                  [&](uint32_t i) {
                    // The entry owns a registration of its scheme, which has to be given back
                    // before the entry is overwritten by the move. The result is ignored, so the
                    // entry goes even if the unload reports a failure.
                    if (part->schemes[i].scheme_index != VQ_EXTRACT_NONE)
                      (void)vqx_transf_scheme_unload(h, part->schemes[i].scheme_index);
                    // Closes the gap: with 4 entries and i = 1 two entries move down, and for the
                    // last entry the length is 0. The count is lowered afterwards because the
                    // length is worked out from the old one.
                    memmove(part->schemes + i, part->schemes + i + 1,
                            (part->scheme_count - i - 1) * sizeof *part->schemes);
                    part->scheme_count--;
                  });
  // Same rule as for the lists, for a single value: when token 1 is deleted, a default of 1
  // becomes none, 3 becomes 2 and 0 stays.
  if (part->default_token == token) part->default_token = VQ_EXTRACT_NONE;
  else if (part->default_token != VQ_EXTRACT_NONE && part->default_token > token)
    part->default_token--;
  for (uint32_t j = 0; j < part->pattern_count; j++) {
    vq_extraction_pattern* p = &part->patterns[j];
    // Sought categories hold no registration of their own, so removing one is just a move within
    // the array; the pattern itself stays even if its list becomes empty.
    token_refs_drop(p->sought_cats, p->sought_cat_count, &vq_extraction_sought_cat::tok_idx, token,
                    [&](uint32_t i) {
                      memmove(p->sought_cats + i, p->sought_cats + i + 1,
                              (p->sought_cat_count - i - 1) * sizeof *p->sought_cats);
                      p->sought_cat_count--;
                    });
  }
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, 0);
}

/* ======================================================================
** Switches, separator, default token
*/

int vqx_extraction_defn_parser_enabled_get(vq_session* h, uint32_t index, uint32_t* enabled) {
  // The member pointer tells the shared getter which field of the part to read, so the plain
  // getters here need no lookup code of their own.
  return vqi_defx_field_get(h, TYPE, index, &vq_extraction_defn_part::parser_enabled, enabled);
}

/* Clears `configured`: configured with the parser off, the analyzer and
** the parsers were never prepared. */
int vqx_extraction_defn_parser_enabled_set(vq_session* h, uint32_t index, uint32_t enabled) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The value is stored as given; a nonzero value other than 1 is not normalized.
  part->parser_enabled = enabled;
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, 0);
}

int vqx_extraction_defn_multi_token_enabled_get(vq_session* h, uint32_t index, uint32_t* enabled) {
  return vqi_defx_field_get(h, TYPE, index, &vq_extraction_defn_part::multi_token_enabled,
                            enabled);
}

int vqx_extraction_defn_multi_token_enabled_set(vq_session* h, uint32_t index, uint32_t enabled) {
  // Goes through the shared field setter and asks for no clearing of `configured`, unlike the
  // parser switch above. The cast gives the null argument a definite pointer type, since NULL in
  // C++ may be a plain integer constant.
  return vqi_defx_field_set(h, TYPE, index, &vq_extraction_defn_part::multi_token_enabled, enabled,
                            (const char*)NULL);
}

int vqx_extraction_defn_separator_get(vq_session* h, uint32_t index, char* separator) {
  // The caller's buffer is cleared before the lookup, so a failed call does not leave an older
  // text in it.
  vqi_string_export_clear(h, separator);
  vq_defn* defn = NULL;
  const vq_extraction_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  return rc != 0 ? rc : text_out(h, part->separator, separator, VQ_EXTRACT_SEPARATOR_BUFFER);
}

int vqx_extraction_defn_separator_set(vq_session* h, uint32_t index, const char* separator) {
  char text[VQ_EXTRACT_SEPARATOR_BUFFER];
  // The import happens before the definition is taken, so an unusable text returns with nothing to
  // release. A positive result is a warning and is kept for the return value.
  int imported = vqi_string_import(h, separator, text, sizeof text - 1, VQ_STR_CONVERT);
  if (imported < 0) return imported;
  // An import that was cut to the buffer size may end inside a multi-byte character; the text is
  // shortened to a whole character so that the stored separator stays valid UTF-8.
  text[vqi_utf8_cut(text, strnlen(text, sizeof text - 1))] = '\0';
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // Copies by the size of the field, not of the text, so the local buffer must not be made smaller
  // than part->separator.
  memcpy(part->separator, text, sizeof part->separator);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, imported);
}

int vqx_extraction_defn_default_token_get(vq_session* h, uint32_t index, uint32_t* tok_idx) {
  return vqi_defx_field_get(h, TYPE, index, &vq_extraction_defn_part::default_token, tok_idx);
}

/* -1 clears the default token; another value must name a data-type token.
** Setting one raises the version text to "9.0". */
int vqx_extraction_defn_default_token_set(vq_session* h, uint32_t index, uint32_t tok_idx) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The "none" value is tested first because it would fail the range test. With 3 tokens the
  // values 0 to 2 pass and 3 is refused, leaving the old default in place.
  if (tok_idx != VQ_EXTRACT_NONE && tok_idx >= datatype_tokens(h, defn))
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  part->default_token = tok_idx;
  // Clearing the default token skips this step, so the version text is not lowered again once a
  // default token has raised it.
  if (tok_idx != VQ_EXTRACT_NONE) rc = vqi_defn_version_raise(h, defn, DEFAULT_TOKEN_VERSION);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
}

/* ======================================================================
** Categorization items
*/

int vqx_extraction_defn_cat_regexlib_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, TYPE, index, &vq_extraction_defn_part::cat_regexlib_count, count);
}

/* A new item (no grammar); `configured` is cleared also when it is refused. */
int vqx_extraction_defn_cat_regexlib_add(vq_session* h, uint32_t index, const char* cat_abbr,
                                         uint32_t likelihood, const char* rlib_name,
                                         uint32_t stop) {
  return vqi_ident_edit_cat_regexlib_add<vq_extraction_defn_part>(
      h, TYPE, index, cat_abbr, likelihood, rlib_name, stop, VQ_IDENT_POST_CLEAR,
      VQ_IDENT_POST_CLEAR);
}

int vqx_extraction_defn_cat_regexlib_info_get(vq_session* h, uint32_t index, uint32_t position,
                                              char* abbrev, uint32_t* likelihood,
                                              char* rlib_name, uint32_t* stop) {
  return vqi_ident_edit_cat_regexlib_info_get<vq_extraction_defn_part>(
      h, TYPE, index, position, abbrev, likelihood, rlib_name, stop);
}

/* Replaces the item; clears `configured`: the new item's category is bound
** only by configure. */
int vqx_extraction_defn_cat_regexlib_info_set(vq_session* h, uint32_t index, uint32_t position,
                                              const char* cat_abbr, uint32_t likelihood,
                                              const char* rlib_name, uint32_t stop) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // Positions are unsigned, so a caller's -1 arrives as a very large number and is refused by this
  // one test.
  if (position >= part->cat_regexlib_count)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  rc = vqi_cat_regexlib_info_set(h, part->cat_regexlibs[position], cat_abbr, VQ_DEFN_NONE,
                                 likelihood, rlib_name, stop, VQ_STR_CONVERT);
  // `configured` is cleared for a successful replacement, warnings included; after a failed one it
  // is left alone.
  return vqi_ident_defn_release(h, defn, rc < 0 ? VQ_IDENT_POST_NONE : VQ_IDENT_POST_CLEAR, rc);
}

/* A position past the end changes nothing and gives 0. */
int vqx_extraction_defn_cat_regexlib_delete(vq_session* h, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position < part->cat_regexlib_count) {
    // The list holds pointers to separately allocated items. The item's contents go first, then
    // the item itself, and only then is its pointer overwritten by the move; another order would
    // lose or reuse the pointer.
    vqi_cat_regexlib_clear(h, part->cat_regexlibs[position], 0);
    free(part->cat_regexlibs[position]);
    // Moves pointers, not items: deleting position 1 of 4 shifts two pointers down. The array is
    // not shrunk, only the count is.
    memmove(part->cat_regexlibs + position, part->cat_regexlibs + position + 1,
            (part->cat_regexlib_count - position - 1) * sizeof *part->cat_regexlibs);
    part->cat_regexlib_count--;
  }
  // Reached for a position past the end as well, so even such a call clears `configured`.
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, 0);
}

int vqx_extraction_defn_cat_regexlib_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, 0);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, 0);
}

/* ======================================================================
** Patterns
*/

int vqx_extraction_defn_pattern_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, TYPE, index, &vq_extraction_defn_part::pattern_count, count);
}

/* The pattern for reading. */
static int pattern_look(vq_session* h, uint32_t index, uint32_t pattern,
                        const vq_extraction_pattern** out) {
  const vq_extraction_defn_part* part = NULL;
  // The part is needed just for the helper's output argument; callers get the pattern alone,
  // pointing into the definition's array.
  return vqi_ident_edit_pattern_look(h, TYPE, index, pattern, &part, out);
}

/* Imports root_cat (128 bytes) and grammar_name (1024 bytes). */
static int pattern_texts_in(vq_session* h, const char* grammar_name, const char* root_cat,
                            char* grammar, char* root, int* warning) {
  // Negative results stop the import, positive ones are warnings. If both texts give a warning,
  // the one of the root category is reported; with 0 for the root and a warning for the grammar
  // name, the latter is.
  int a = vqi_string_import(h, root_cat, root, VQ_EXTRACT_TEXT_MAX, VQ_STR_CONVERT);
  if (a < 0) return a;
  int b = vqi_string_import(h, grammar_name, grammar, GRAMMAR_NAME_BUFFER - 1, VQ_STR_CONVERT);
  if (b < 0) return b;
  *warning = a > 0 ? a : b;
  return 0;
}

/* The grammar of name registered for p, and root looked up in it (root
** empty: not looked up). 0, -802 for a root category the grammar lacks, or
** the registration's failure. */
static int pattern_grammar_set(vq_session* h, vq_extraction_pattern* p, const char* name,
                               const char* root) {
  uint32_t grammar = VQ_EXTRACT_NONE;
  int rc = vqi_grammar_instantiate(h, name, NULL, &grammar);
  if (rc < 0) return rc;
  // Stored before the root category is checked, so that the pattern owns the registration even
  // when the lookup below fails and a later unload through the pattern can give it back.
  p->grammar_index = grammar;
  // root_cat_id is not touched for an empty root, so the caller must have put the pattern into its
  // reset state beforehand.
  if (!root[0]) return 0;
  vq_library_stub* stub = NULL;
  if ((rc = vqi_grammar_get(h, grammar, &stub)) < 0) return rc;
  // Category 0 is a valid id, hence the signed result and the test for less than 0; a grammar that
  // gives no stub ends in the same refusal as an unknown category.
  int32_t id = stub ? vqi_grammar_category_index_get(stub, root) : -1;
  if (id < 0) return VQ_E_ARG;
  p->root_cat_id = (uint32_t)id;
  return 0;
}

int vqx_extraction_defn_pattern_add(vq_session* h, uint32_t index, const char* grammar_name,
                                    const char* root_cat, uint32_t mode, uint32_t weight,
                                    uint32_t max_matches, uint32_t* pat_idx) {
  // Mode may be 0 or 1, and at least one match must be allowed. Both are checked before any text
  // is imported or the definition is taken; weight is accepted as given.
  if (mode >= 2 || max_matches == 0) return VQ_E_ARG;
  char grammar[GRAMMAR_NAME_BUFFER], root[ABBR_BUFFER];
  int warning = 0;
  // Both texts are in local buffers before the take, so a failed import needs no release and the
  // caller's memory is not read while the definition is held.
  int rc = pattern_texts_in(h, grammar_name, root_cat, grammar, root, &warning);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  if ((rc = take(h, index, &defn, &part)) != 0) return rc;
  // The limit is tested before the array grows; a full list is refused without any change.
  if (part->pattern_count >= VQ_EXTRACT_MAX_PATTERNS)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_DEPTH);
  // The result goes into a separate pointer because a failed realloc leaves the old array valid
  // and still owned by the part. Success may move the array, so pattern pointers obtained earlier
  // must not be used afterwards.
  vq_extraction_pattern* grown = (vq_extraction_pattern*)realloc(
      part->patterns, (part->pattern_count + 1) * sizeof *grown);
  if (!grown) return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_MEMORY);
  part->patterns = grown;
  // The new position is the old count: with 3 patterns the new one is at 3 and the count becomes
  // 4.
  uint32_t at = part->pattern_count++;
  vq_extraction_pattern* p = &grown[at];
  // The new memory from realloc has undefined contents, so the pattern has to be initialized
  // before the grammar step reads or sets its fields.
  vqi_extraction_pattern_init(p, at);
  // Without a grammar name the pattern is added without a grammar, and a given root category is
  // neither looked up nor stored, as its id has a meaning only within a grammar.
  if (grammar[0]) {
    rc = pattern_grammar_set(h, p, grammar, root);
    if (rc == 0 && root[0]) vqi_strlcpy(p->root_cat, root, sizeof p->root_cat);
  }
  if (rc == 0) {
    p->weight = weight;
    p->mode = mode;
    p->max_matches = max_matches;
    *pat_idx = at;
    // The import warning becomes the result only if nothing failed, so a warning cannot hide an
    // error.
    rc = warning;
  }
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, rc);
}

int vqx_extraction_defn_pattern_info_get(vq_session* h, uint32_t index, uint32_t pattern,
                                         char* root_cat, uint32_t* mode, uint32_t* weight,
                                         uint32_t* max_matches) {
  vqi_string_export_clear(h, root_cat);
  const vq_extraction_pattern* p = NULL;
  int rc = pattern_look(h, index, pattern, &p);
  if (rc != 0) return rc;
  *mode = p->mode;
  *weight = p->weight;
  *max_matches = p->max_matches;
  return text_out(h, p->root_cat, root_cat, ABBR_BUFFER);
}

/* Frees the sought categories of p. */
static void sought_clear(vq_extraction_pattern* p) {
  // free accepts a null pointer, so an empty list needs no test. Resetting pointer and count
  // together makes a repeated call harmless and lets a later realloc start from an empty list.
  free(p->sought_cats);
  p->sought_cats = NULL;
  p->sought_cat_count = 0;
}

int vqx_extraction_defn_pattern_info_set(vq_session* h, uint32_t index, uint32_t pattern,
                                         const char* grammar_name, const char* root_cat,
                                         uint32_t mode, uint32_t weight, uint32_t max_matches) {
  if (mode >= 2 || max_matches == 0) return VQ_E_ARG;
  char grammar[GRAMMAR_NAME_BUFFER], root[ABBR_BUFFER];
  int warning = 0;
  int rc = pattern_texts_in(h, grammar_name, root_cat, grammar, root, &warning);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  if ((rc = take(h, index, &defn, &part)) != 0) return rc;
  // Tested while the definition is held, since the array and its count belong to it.
  if (pattern >= part->pattern_count)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  vq_extraction_pattern* p = &part->patterns[pattern];
  int clear_sought = 0;
  // Compares the names, not the indexes, because the new name has no registration yet. A pattern
  // without a grammar takes neither branch and has nothing to unload.
  if (p->grammar_index != VQ_EXTRACT_NONE &&
      strcmp(vqi_ident_doc_library_name(h, VQ_LIB_GRAMMAR, p->grammar_index), grammar) != 0) {
    // A failure to unload the old grammar ends the call before the pattern is changed, so it keeps
    // its grammar, root and sought categories.
    if ((rc = vqx_grammar_unload(h, p->grammar_index)) < 0)
      return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
    // The ids in the sought list were looked up in the old grammar and mean nothing in another
    // one. Changing from grammar "a" to "b" therefore empties the list, while setting "a" again
    // with a new weight keeps it.
    clear_sought = 1;
  } else if (p->grammar_index != VQ_EXTRACT_NONE) {
    /* The same grammar is registered again below: one instantiation less. */
    (void)vqx_grammar_unload(h, p->grammar_index);
  }
  // The old registration is gone by now, so its index must not stay behind if the new registration
  // fails; the root fields are reset for the same reason and because pattern_grammar_set leaves
  // the id alone for an empty root.
  p->grammar_index = VQ_EXTRACT_NONE;
  p->root_cat_id = VQ_EXTRACT_NONE;
  p->root_cat[0] = '\0';
  if (grammar[0]) rc = pattern_grammar_set(h, p, grammar, root);
  // Depends on the change of grammar alone, not on rc: the old ids are outdated even if the new
  // grammar could not be registered.
  if (clear_sought) sought_clear(p);
  if (rc == 0) {
    vqi_strlcpy(p->root_cat, root, sizeof p->root_cat);
    p->weight = weight;
    p->mode = mode;
    p->max_matches = max_matches;
    rc = warning;
  }
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_CLEAR, rc);
}

int vqx_extraction_defn_grammar_name_get(vq_session* h, uint32_t index, uint32_t pattern,
                                         char* name) {
  return vqi_ident_edit_grammar_name_get<vq_extraction_defn_part>(h, TYPE, index, pattern, name);
}

int vqx_extraction_defn_grammar_name_set(vq_session* h, uint32_t index, uint32_t pattern,
                                         const char* name) {
  return vqi_ident_edit_grammar_name_set<vq_extraction_defn_part>(h, TYPE, index, pattern, name,
                                                                  VQ_IDENT_POST_CLEAR);
}

int vqx_extraction_defn_pattern_sought_cat_add(vq_session* h, uint32_t index, uint32_t pattern,
                                               const char* cat_abbr, uint32_t tok_idx) {
  char abbr[ABBR_BUFFER];
  int warning = vqi_string_import(h, cat_abbr, abbr, VQ_EXTRACT_TEXT_MAX, VQ_STR_CONVERT);
  if (warning < 0) return warning;
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // One result code covers both cases: the pattern does not exist, or the token lies outside the
  // data type's tokens.
  if (pattern >= part->pattern_count || tok_idx >= datatype_tokens(h, defn))
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  vq_extraction_pattern* p = &part->patterns[pattern];
  if (p->sought_cat_count >= VQ_EXTRACT_MAX_SOUGHT)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_DEPTH);
  vq_library_stub* grammar = NULL;
  int32_t id = -1;
  // The grammar is requested just for the lookup and released right after it; the id is a plain
  // number and stays usable. No grammar, a failed request and an unknown category all leave id at
  // -1 and are refused alike below.
  if (p->grammar_index != VQ_EXTRACT_NONE &&
      vqi_grammar_request(h, p->grammar_index, &grammar) >= 0 && grammar) {
    id = vqi_grammar_category_index_get(grammar, abbr);
    (void)vqi_grammar_release(h, grammar);
  }
  if (id < 0) return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_ARG);
  // Grown only after the category is known, so a refused one leaves the list as it was. An
  // existing entry with the same category and token is not looked for, so duplicates are possible.
  vq_extraction_sought_cat* grown = (vq_extraction_sought_cat*)realloc(
      p->sought_cats, (p->sought_cat_count + 1) * sizeof *grown);
  if (!grown) return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_MEMORY);
  p->sought_cats = grown;
  vq_extraction_sought_cat* cat = &grown[p->sought_cat_count++];
  // Clears the whole entry first, since realloc leaves the added memory undefined.
  memset(cat, 0, sizeof *cat);
  vqi_strlcpy(cat->cat_abbr, abbr, sizeof cat->cat_abbr);
  cat->cat_id = (uint32_t)id;
  cat->tok_idx = tok_idx;
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, warning);
}

int vqx_extraction_defn_pattern_sought_cat_count_get(vq_session* h, uint32_t index,
                                                     uint32_t pattern, uint32_t* count) {
  const vq_extraction_pattern* p = NULL;
  int rc = pattern_look(h, index, pattern, &p);
  // *count is written on success only; after a failure the caller's variable keeps its old value.
  if (rc == 0) *count = p->sought_cat_count;
  return rc;
}

int vqx_extraction_defn_pattern_sought_cat_info_get(vq_session* h, uint32_t index,
                                                    uint32_t pattern, uint32_t position,
                                                    char* cat_abbr, uint32_t* tok_idx) {
  vqi_string_export_clear(h, cat_abbr);
  const vq_extraction_pattern* p = NULL;
  int rc = pattern_look(h, index, pattern, &p);
  if (rc != 0) return rc;
  // Returns directly although the pattern was found, because a look has nothing to release. The
  // text buffer is already cleared at this point, and *tok_idx is left as it was.
  if (position >= p->sought_cat_count) return VQ_E_RANGE;
  *tok_idx = p->sought_cats[position].tok_idx;
  return text_out(h, p->sought_cats[position].cat_abbr, cat_abbr, ABBR_BUFFER);
}

int vqx_extraction_defn_pattern_sought_cats_clear(vq_session* h, uint32_t index,
                                                  uint32_t pattern) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (pattern >= part->pattern_count)
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  // The pattern keeps its grammar and root category; just the list is emptied.
  sought_clear(&part->patterns[pattern]);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, 0);
}

int vqx_extraction_defn_patterns_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // A failure does not stop the loop: the first one is kept in rc and the remaining patterns are
  // still cleaned up. If patterns 0 and 2 both fail, the caller gets the result of pattern 0.
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_extraction_pattern* p = &part->patterns[i];
    // The parser is released before the pattern's grammar is unloaded; keep this order.
    if (p->parser) {
      int r = vqi_parser_release(h, p->parser);
      if (r < 0 && rc == 0) rc = r;
    }
    sought_clear(p);
    if (p->grammar_index != VQ_EXTRACT_NONE) {
      int r = vqx_grammar_unload(h, p->grammar_index);
      if (r < 0 && rc == 0) rc = r;
    }
  }
  // Runs even after failures above, so the definition ends up without patterns whatever the result
  // is. Pointer and count are reset together so that a later add starts with a fresh array.
  free(part->patterns);
  part->patterns = NULL;
  part->pattern_count = 0;
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
}

/* ======================================================================
** Parse values of a pattern
*/

/* The getters give the effective value (the pattern's own with its
** override on, else the handle's global one); the setters turn the
** override on first and clear `configured`. */
VQI_IDENT_OPT_EXPORTS(extraction_defn, vq_extraction_defn_part, TYPE, VQ_IDENT_POST_CLEAR,
                      VQ_IDENT_POST_CLEAR)

/* ======================================================================
** Known-word schemes
*/

int vqx_extraction_defn_scheme_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, TYPE, index, &vq_extraction_defn_part::scheme_count, count);
}

/* An empty name: -802 with "'sch_name' is empty."; the name imported
** (at most 1024 characters, else -805) into buffer. */
static int scheme_name_in(vq_session* h, const char* sch_name, char* buffer) {
  // The check for an empty name comes before the import, so that the caller gets the message
  // naming the argument.
  int rc = vqi_api_arg_empty_check(h, VQ_MODULE, __LINE__, 2, "sch_name", sch_name);
  if (rc < 0) return rc;
  return vqi_defx_library_name_in(h, sch_name, buffer);
}

/* Registers the scheme of name with the options of extraction_sens;
** message 148 on failure. */
static int scheme_register(vq_session* h, const vq_defn* defn, const char* name,
                           uint32_t extraction_sens, uint32_t* index) {
  // The sensitivity is not a field of the entry: it lives in the options of the registered scheme,
  // which is why changing it means registering anew.
  uint32_t options = extraction_sens ? VQ_EXTRACT_SCHEME_SENSITIVE : VQ_EXTRACT_SCHEME_INSENSITIVE;
  int rc = vqi_scheme_instantiate(h, name, options, -1, 0, NULL, 0, index);
  if (rc < 0)
    return VQI_ERROR(h, rc, VQ_MSG_EXTRACT_SCHEME, name, VQ_EXTRACT_TYPE_NAME, defn->name);
  return 0;
}

int vqx_extraction_defn_scheme_add(vq_session* h, uint32_t index, uint32_t tok_index,
                                   const char* sch_name, uint32_t extraction_sens) {
  // The name buffer is on the heap, so every return below has to free it first.
  char* name = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!name) return VQ_E_MEMORY;
  int rc = scheme_name_in(h, sch_name, name);
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  // The definition is taken only for a usable name, and the result of the take replaces a positive
  // import warning. A nonzero rc after this line therefore means that nothing is held.
  if (rc >= 0) rc = take(h, index, &defn, &part);
  if (rc != 0) {
    free(name);
    return rc;
  }
  uint32_t scheme = VQ_EXTRACT_NONE;
  vq_extraction_scheme_ref* grown = NULL;
  // From here on the steps are chained through rc instead of returning, so that the buffer is
  // freed and the definition released in one place at the end.
  if (tok_index >= datatype_tokens(h, defn)) rc = VQ_E_RANGE;
  if (rc == 0) rc = scheme_register(h, defn, name, extraction_sens, &scheme);
  if (rc == 0) {
    // The scheme is already registered at this point; if the list cannot grow, the registration is
    // undone, since no entry would own it.
    grown = (vq_extraction_scheme_ref*)realloc(part->schemes,
                                               (part->scheme_count + 1) * sizeof *grown);
    if (!grown) {
      (void)vqx_transf_scheme_unload(h, scheme);
      rc = VQ_E_MEMORY;
    }
  }
  if (rc == 0) {
    part->schemes = grown;
    // The values are assigned by position, scheme first and token second, so the order must follow
    // the members of the structure.
    part->schemes[part->scheme_count++] = {scheme, tok_index};
  }
  // Freed after the registration because its error message still uses the name.
  free(name);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
}

int vqx_extraction_defn_scheme_info_get(vq_session* h, uint32_t index, uint32_t position,
                                        uint32_t* tok_index, char* sch_name,
                                        uint32_t* extraction_sens) {
  vqi_string_export_clear(h, sch_name);
  vq_defn* defn = NULL;
  const vq_extraction_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc != 0) return rc;
  if (position >= part->scheme_count) return VQ_E_RANGE;
  const vq_extraction_scheme_ref* s = &part->schemes[position];
  uint32_t options = 0;
  // An entry without a scheme keeps options at 0; as the no-case bit is then missing, it is
  // reported as sensitive, that is 1.
  if (s->scheme_index != VQ_EXTRACT_NONE) (void)vqi_scheme_options_get(h, s->scheme_index, &options);
  *tok_index = s->tok_index;
  *extraction_sens = (options & VQ_EXTRACT_SCHEME_NOCASE_BIT) ? 0 : 1;
  return vqi_string_export_name(h, vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, s->scheme_index),
                                sch_name, VQ_STR_CONVERT);
}

/* The same scheme and sensitivity only move the entry to the new token;
** otherwise the new scheme is registered before the old one goes, and a
** failed registration leaves the entry as it was. */
int vqx_extraction_defn_scheme_info_set(vq_session* h, uint32_t index, uint32_t position,
                                        uint32_t tok_index, const char* sch_name,
                                        uint32_t extraction_sens) {
  char* name = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!name) return VQ_E_MEMORY;
  int rc = scheme_name_in(h, sch_name, name);
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  if (rc >= 0) rc = take(h, index, &defn, &part);
  if (rc != 0) {
    free(name);
    return rc;
  }
  // The definition is held from here on, so this exit needs both the free and the release, unlike
  // the one above.
  if (position >= part->scheme_count || tok_index >= datatype_tokens(h, defn)) {
    free(name);
    return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, VQ_E_RANGE);
  }
  vq_extraction_scheme_ref* s = &part->schemes[position];
  uint32_t options = 0;
  if (s->scheme_index != VQ_EXTRACT_NONE) (void)vqi_scheme_options_get(h, s->scheme_index, &options);
  uint32_t wanted = extraction_sens ? VQ_EXTRACT_SCHEME_SENSITIVE : VQ_EXTRACT_SCHEME_INSENSITIVE;
  const char* current = vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, s->scheme_index);
  // Name and options must both match. The same name with the other sensitivity goes to the other
  // branch, because it needs a registration with different options.
  if (s->scheme_index != VQ_EXTRACT_NONE && options == wanted && strcmp(current, name) == 0) {
    s->tok_index = tok_index;
  } else {
    uint32_t fresh = VQ_EXTRACT_NONE;
    // Registering into a local variable first keeps the entry's old index intact until the new one
    // is certain.
    rc = scheme_register(h, defn, name, extraction_sens, &fresh);
    if (rc == 0) {
      // The result of the unload is ignored: the entry already has its replacement and must switch
      // to it.
      if (s->scheme_index != VQ_EXTRACT_NONE) (void)vqx_transf_scheme_unload(h, s->scheme_index);
      s->scheme_index = fresh;
      s->tok_index = tok_index;
    }
  }
  free(name);
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
}

int vqx_extraction_defn_schemes_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_extraction_defn_part* part = NULL;
  int rc = take(h, index, &defn, &part);
  if (rc != 0) return rc;
  // Entries without a scheme have nothing to unload. A failed unload is remembered if it is the
  // first, and the loop goes on, so one bad entry does not keep the others registered.
  for (uint32_t i = 0; i < part->scheme_count; i++) {
    if (part->schemes[i].scheme_index == VQ_EXTRACT_NONE) continue;
    int r = vqx_transf_scheme_unload(h, part->schemes[i].scheme_index);
    if (r < 0 && rc == 0) rc = r;
  }
  // The array goes in every case, also when an unload failed; the result then tells of the failure
  // although the list is empty.
  free(part->schemes);
  part->schemes = NULL;
  part->scheme_count = 0;
  return vqi_ident_defn_release(h, defn, VQ_IDENT_POST_NONE, rc);
}

/* ======================================================================
** Metadata items between two knowledge bases
*/

VQI_DEFX_ZMEI_NAME_EXPORTS(extraction_defn, TYPE)

int vqx_extraction_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                         uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  // The outputs are set to an empty list before the lookup, so a caller that gets an error finds a
  // null array and size 0.
  vq_defn* defn = NULL;
  const vq_extraction_defn_part* part = NULL;
  int rc = look(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The helper wants plain index arrays, so the indexes are copied out of the entries. Entries
  // without a scheme or grammar are passed along as "none" and repeated ones are not merged here.
  std::vector<uint32_t> schemes, grammars;
  for (uint32_t i = 0; i < part->scheme_count; i++) schemes.push_back(part->schemes[i].scheme_index);
  for (uint32_t i = 0; i < part->pattern_count; i++)
    grammars.push_back(part->patterns[i].grammar_index);
  // The vectors live until this function returns, which is long enough for the call but not for
  // keeping their data pointers.
  return vqi_ident_prereqs_make(h, defn, 0, schemes.data(), (uint32_t)schemes.size(),
                                part->cat_regexlibs, part->cat_regexlib_count, grammars.data(),
                                (uint32_t)grammars.size(), arr, sz);
}

VQI_IDENT_ZMEI_EXPORTS(extraction_defn, TYPE)
