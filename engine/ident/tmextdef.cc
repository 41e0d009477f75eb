/*
** The type operations of extraction definitions (type 1, "Extraction") as
** the definitions store calls them: the element name, the type part (the
** switches, separator and default token, the known-word schemes, the
** categorization items and the extraction patterns with their sought
** categories) read from and written to the definition document, copied,
** compared and freed, the tokens check, and the configure step that
** readies a definition for its first extraction.
**
** Token indexes are stored as the texts of the data type's tokens, never as
** numbers: a read maps each text back through the data type of the
** definition's locale and data-type index.
**
** Concurrency. Configure runs under the knowledge-base write lock and tests
** the configured flag before and after taking it, so of several handles
** that run one unconfigured definition exactly one configures it.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_error.h"
#include "vqi_extract.h"
#include "vqi_grammar.h"
#include "vqi_ident_doc.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_scheme.h"
#include "vqi_session.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

// Moves an extraction definition between its document, its in-memory part and a runnable state.
// Reading turns library names and token texts into indexes, and writing turns those indexes back
// into names. Category ids and parsers stay unset until configure resolves them against the
// grammars, so a definition that was just read or copied cannot run yet. Reading, copying and
// freeing all empty a part through one release routine, whose flag must say whether the part holds
// counted references to its libraries. A read notes most failures and goes on, so a loaded part
// can hold entries whose index is VQ_EXTRACT_NONE.
static const char VQ_MODULE[] = "tmextdef";

/* The element name; the edition form adds the edition separator and word. */
static const char ALGORITHM_NAME[] = "Razaduvevevaz";

/* Documents, columns and properties. */
static const char D_CATREGEX[] = "Categorization Regexlibs";
// The D_ names are the types the list documents are created with and looked up by; the I_ names
// are the ones they are embedded under. A reader that searched for an I_ name would be using the
// wrong one of the pair.
static const char D_SCHEMES[] = "Known Word Scheme";
static const char I_SCHEMES[] = "Known Word Schemes";
static const char D_PATTERNS[] = "Extraction Pattern";
static const char I_PATTERNS[] = "Patterns";
static const char D_SOUGHT[] = "Extraction Pattern Sought Cats";
static const char I_SOUGHT[] = "Pattern Sought Categories";
static const char LIST_VERSION[] = "7.0";
static const char C_CATEGORY[] = "Category";
static const char C_GRAMMAR[] = "Grammar";
static const char C_MODE[] = "Mode";
static const char C_WEIGHT[] = "Weight";
static const char C_MAX_MATCHES[] = "Maximum Matches";
static const char C_PATTERN_INDEX[] = "Pattern Index";
static const char C_NAME[] = "Name";
static const char C_TOKEN[] = "Token";
static const char C_SCHEME[] = "Scheme";
static const char C_CASE[] = "Case Insensitive";
// The scheme list heads its token column "Token Name", while the sought-category list uses
// "Token"; the two are not interchangeable.
static const char C_TOKEN_NAME[] = "Token Name";
static const char P_USE_PARSER[] = "Use Parser";
static const char P_MULTI_TOKEN[] = "Allow Multi-token Extraction";
static const char P_SEPARATOR[] = "Separator";
static const char P_DEFAULT_TOKEN[] = "Default Token";
// Versions handed over with the two versioned properties on writing: 9.2 goes with the multi-token
// switch and 9.0 with the default token.
static const char V_MULTI_TOKEN[] = "9.2";
static const char V_DEFAULT_TOKEN[] = "9.0";
// Reader and writer share these texts and the reader compares them case-sensitively, so changing
// one makes existing documents with the old text report an unknown mode.
static const char MODE_PHRASE[] = "Phrase";
static const char MODE_ELEMENT[] = "Element";
static const char DEFAULT_SEPARATOR[] = " ";

/* "Razaduvevevaz", or "Razaduvevevaz -- " and the edition word (whole,
** case-sensitive). */
int vqi_extraction_defn_algorithm_check(const char* name) {
  // A null name counts as no match, not as an error.
  if (!name) return 0;
  if (strcmp(name, ALGORITHM_NAME) == 0) return 1;
  // The name is spelled out again because only adjacent literals are joined at compile time, not
  // the ALGORITHM_NAME array. A change to one must be made in both.
  static const char EDITION[] = "Razaduvevevaz" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD;
  return strcmp(name, EDITION) == 0;
}

/* See vqi_extract.h. */
vq_extraction_defn_part* vqi_extraction_defn_part_of(const vq_defn* defn) {
  // The cast below holds only for a part of this type, so any other definition gives NULL, which
  // callers treat as having no part.
  if (!defn || defn->type != VQ_DEFN_EXTRACTION) return NULL;
  return (vq_extraction_defn_part*)defn->part;
}

/* See vqi_extract.h. */
void vqi_extraction_pattern_init(vq_extraction_pattern* p, uint32_t position) {
  // Zeroing gives an empty category, weight 0, no parser and no sought list. The index fields then
  // need VQ_EXTRACT_NONE, because a 0 left there would pass the later tests as a real index and
  // could be unloaded without a reference.
  memset(p, 0, sizeof *p);
  p->root_cat_id = VQ_EXTRACT_NONE;
  p->grammar_index = VQ_EXTRACT_NONE;
  // patterns_read relies on this default: the text "Element" and an unknown mode both leave it as
  // it is.
  p->mode = VQ_EXTRACT_MODE_ELEMENT;
  p->position = position;
  p->max_matches = VQ_EXTRACT_MAX_MATCHES_DEFAULT;
  vqi_parse_opt_params_init(&p->opt_params);
}

/* The switches and texts at their defaults. */
static void settings_default(vq_extraction_defn_part* part) {
  part->parser_enabled = 0;
  part->multi_token_enabled = 0;
  // Clearing the flag with the settings makes an emptied part go through configure again;
  // otherwise it would count as ready while holding no parsers.
  part->configured = 0;
  vqi_strlcpy(part->separator, DEFAULT_SEPARATOR, sizeof part->separator);
  part->default_token = VQ_EXTRACT_NONE;
}

/* ======================================================================
** Life cycle
*/

/* Empties every list of the part (libraries given back unless keep_refs;
** parsers always); the analyzer record is reset. The first failing
** release. */
static int part_release(vq_session* h, vq_extraction_defn_part* part, uint32_t keep_refs) {
  int rc = 0;
  // The analyzer record is reset and kept, not freed, because a read refills the same part after
  // emptying it. Only the part's own free gives the memory back.
  if (part->morph_analyzer) (void)vqi_morph_analyzer_init(h, part->morph_analyzer);
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, keep_refs);
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_extraction_pattern* p = &part->patterns[i];
    if (p->parser) {
      // The parser goes back before the reference on the grammar it was taken for is dropped. A
      // failing release does not stop the loop, so the remaining patterns are still emptied and
      // only the first negative code is kept.
      int r = vqi_parser_release(h, p->parser);
      if (r < 0 && rc == 0) rc = r;
      p->parser = NULL;
    }
    free(p->sought_cats);
    p->sought_cats = NULL;
    p->sought_cat_count = 0;
    // keep_refs is for a part that took no references of its own, such as a copy made with
    // no_refs; unloading there would drop a reference held by another definition. VQ_EXTRACT_NONE
    // marks a pattern without a grammar or one whose grammar failed to load.
    if (!keep_refs && p->grammar_index != VQ_EXTRACT_NONE)
      vqi_defn_library_unload(h, VQ_LIB_GRAMMAR, p->grammar_index);
    p->grammar_index = VQ_EXTRACT_NONE;
  }
  // Pointer and count are cleared together here and for the schemes, so the part can be refilled
  // or released a second time.
  free(part->patterns);
  part->patterns = NULL;
  part->pattern_count = 0;
  for (uint32_t i = 0; i < part->scheme_count; i++) {
    vq_extraction_scheme_ref* s = &part->schemes[i];
    if (!keep_refs && s->scheme_index != VQ_EXTRACT_NONE)
      vqi_defn_library_unload(h, VQ_LIB_SCHEME, s->scheme_index);
  }
  free(part->schemes);
  part->schemes = NULL;
  part->scheme_count = 0;
  settings_default(part);
  return rc;
}

/* The defaults and an initialised analyzer record. 0 or -600 (part none). */
int vqi_extraction_defn_part_init(vq_session* h, vq_defn* defn) {
  // Zeroed memory means empty lists with null pointers, which is a state part_release accepts. The
  // pointer is stored before the test, so after a failure the definition has no part.
  vq_extraction_defn_part* part = (vq_extraction_defn_part*)calloc(1, sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  if (vqi_ident_analyzer_new(h, &part->morph_analyzer) < 0) {
    free(part);
    defn->part = NULL;
    return VQ_E_MEMORY;
  }
  settings_default(part);
  return 0;
}

/* Releases the part (schemes and grammars unless no_refs; parsers always).
** The first failing release. */
int vqi_extraction_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
  if (!part) {
    if (defn) defn->part = NULL;
    return 0;
  }
  // The memory is freed even when a release failed, so a negative result reports a problem but
  // leaves nothing to retry.
  int rc = part_release(h, part, no_refs);
  free(part->morph_analyzer);
  free(part);
  defn->part = NULL;
  return rc;
}

/* A copy of the source's sought categories into p (which holds none). */
static int sought_copy(const vq_extraction_pattern* from, vq_extraction_pattern* p) {
  // Cleared first so that an early return or a failed allocation leaves a pointer that
  // part_release can free.
  p->sought_cats = NULL;
  p->sought_cat_count = 0;
  if (from->sought_cat_count == 0) return 0;
  // The copy is allocated for exactly its count, unlike a list built by sought_read, which has
  // room for VQ_EXTRACT_MAX_SOUGHT. Nothing may be appended to a copied list without reallocating
  // it.
  p->sought_cats = (vq_extraction_sought_cat*)malloc(from->sought_cat_count * sizeof *p->sought_cats);
  if (!p->sought_cats) return VQ_E_MEMORY;
  memcpy(p->sought_cats, from->sought_cats, from->sought_cat_count * sizeof *p->sought_cats);
  p->sought_cat_count = from->sought_cat_count;
  return 0;
}

/* Copies the patterns, schemes, categorization items and settings;
** parsers are not copied and configured is 0. The source is found again by
** its name in the current locale first (its lookup failure ends the copy).
** With no_refs 0 every grammar and scheme takes one more reference. On
** failure the target part is emptied with the same flag. */
int vqi_extraction_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                                  uint32_t no_refs) {
  // The old part is released under the same flag as the new copy, so no_refs must describe how the
  // target's present part holds its libraries as well.
  if (vqi_extraction_defn_part_of(target)) (void)vqi_extraction_defn_part_free(h, target, no_refs);
  target->part = NULL;
  int rc = vqi_extraction_defn_part_init(h, target);
  if (rc < 0) return rc;
  vq_extraction_defn_part* to = (vq_extraction_defn_part*)target->part;
  const vq_extraction_defn_part* from = vqi_extraction_defn_part_of(source);
  // A source without an extraction part still succeeds and leaves the target with an empty part at
  // its defaults.
  if (!from) return 0;
  if (from->pattern_count) {
    to->patterns = (vq_extraction_pattern*)calloc(from->pattern_count, sizeof *to->patterns);
    if (!to->patterns) goto fail_memory;
    for (uint32_t i = 0; i < from->pattern_count; i++) {
      const vq_extraction_pattern* f = &from->patterns[i];
      vq_extraction_pattern* p = &to->patterns[i];
      // Setting the pattern up first gives it a null parser and no grammar, so it can be released
      // at any point from here on.
      vqi_extraction_pattern_init(p, f->position);
      memcpy(p->root_cat, f->root_cat, sizeof p->root_cat);
      p->root_cat_id = f->root_cat_id;
      p->mode = f->mode;
      p->weight = f->weight;
      p->max_matches = f->max_matches;
      vqi_parse_opt_params_record_copy(&f->opt_params, &p->opt_params);
      // The pattern is counted before the steps that can fail, so the release on the failure path
      // also frees its sought list.
      to->pattern_count = i + 1;
      if (sought_copy(f, p) < 0) goto fail_memory;
      // The index is stored only once the reference is taken, since the release unloads whatever
      // index it finds. If the third pattern fails here, pattern_count is 3: the first two
      // grammars are unloaded and the third still reads VQ_EXTRACT_NONE and is skipped.
      if (!no_refs && f->grammar_index != VQ_EXTRACT_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_GRAMMAR, f->grammar_index)) < 0)
        goto fail;
      p->grammar_index = f->grammar_index;
    }
  }
  if (from->scheme_count) {
    to->schemes = (vq_extraction_scheme_ref*)malloc(from->scheme_count * sizeof *to->schemes);
    if (!to->schemes) goto fail_memory;
    for (uint32_t i = 0; i < from->scheme_count; i++) {
      vq_extraction_scheme_ref s = from->schemes[i];
      if (!no_refs && s.scheme_index != VQ_EXTRACT_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_SCHEME, s.scheme_index)) < 0)
        goto fail;
      // The count grows only after the reference is held. The array comes from malloc, so entries
      // past scheme_count are uninitialised and must stay out of the release's reach.
      to->schemes[to->scheme_count++] = s;
    }
  }
  if ((rc = vqi_cat_regexlib_list_copy(h, from->cat_regexlibs, from->cat_regexlib_count,
                                       &to->cat_regexlibs, &to->cat_regexlib_count, no_refs)) < 0)
    goto fail;
  to->parser_enabled = from->parser_enabled;
  to->multi_token_enabled = from->multi_token_enabled;
  memcpy(to->separator, from->separator, sizeof to->separator);
  to->default_token = from->default_token;
  // The copy has no parsers, so it has to run configure itself even when its source was already
  // configured.
  to->configured = 0;
  return 0;
// Both exits empty the target but leave its part allocated at the defaults, so it still has to be
// freed with the definition. The release result is discarded to keep the code that caused the
// failure.
fail_memory:
  rc = VQ_E_MEMORY;
fail:
  (void)part_release(h, to, no_refs);
  return rc;
}

/* ======================================================================
** Reading
*/

/* Notes one step's result; a critical one ends the read. */
#define NOTE(expr) VQI_IDENT_NOTE(&any, &noted, expr)

/* The definition's data type, or none (a failed lookup leaves no error:
** the data-type read reported it). */
static const vq_datatype* datatype_of(vq_session* h, const vq_defn* defn) {
  if (defn->datatype_index == VQ_DEFN_NONE) return NULL;
  vq_datatype* dt = NULL;
  // The error count is remembered before the lookup so that errors added by a failed one can be
  // put back to it. The lookup uses the definition's own locale, not the session's current one.
  uint32_t saved = h->error_count;
  if (vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt) != 0 ||
      !dt) {
    vqi_defn_errors_put_back(h, saved);
    return NULL;
  }
  return dt;
}

/* The index of the data-type token whose text is text (first exact match);
** -300 with message 87 when there is none. */
static int token_lookup(vq_session* h, const vq_defn* defn, const char* text, uint32_t* index) {
  *index = VQ_EXTRACT_NONE;
  // Without a data type the loop does not run and the text is reported as unknown with an empty
  // type name. With tokens "A", "B", "B", the text "B" gives 1 and "b" gives the error, with index
  // left at VQ_EXTRACT_NONE.
  const vq_datatype* dt = datatype_of(h, defn);
  for (uint32_t i = 0; dt && i < dt->token_count; i++)
    if (strcmp(dt->tokens[i].text, text) == 0) {
      *index = i;
      return 0;
    }
  return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_EXTRACT_TOKEN, text, dt ? dt->name : "",
                   VQ_EXTRACT_TYPE_NAME, defn->name);
}

/* The text of data-type token index, "" for none. */
static const char* token_text(vq_session* h, const vq_defn* defn, uint32_t index) {
  const vq_datatype* dt = datatype_of(h, defn);
  // An index beyond the token list gives an empty text instead of a read past the array. The
  // returned text belongs to the data type and is not a copy.
  if (!dt || index >= dt->token_count) return "";
  return dt->tokens[index].text;
}

/* A token reference of a record: present (else -300 with 1472) and one of
** the data type's texts (else 87). */
static int token_cell(vq_session* h, const vq_defn* defn, const vq_xml* doc, int32_t r, int32_t c,
                      uint32_t* index) {
  *index = VQ_EXTRACT_NONE;
  // An absent cell and a text that names no token are told apart, so each gets its own message; in
  // both cases index is left at VQ_EXTRACT_NONE.
  if (!vqi_ident_doc_has_cell(doc, r, c))
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_EXTRACT_NO_TOKEN, VQ_EXTRACT_TYPE_NAME, defn->name);
  return token_lookup(h, defn, vqi_ident_doc_text(doc, r, c), index);
}

/* Step 2: the properties. */
static int properties_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                           vq_extraction_defn_part* part) {
  // Only the exact text "Yes" turns the parser on; "yes" or anything else leaves it off.
  part->parser_enabled = strcmp(vqi_xml_getprop(h, element, P_USE_PARSER), "Yes") == 0 ? 1 : 0;
  int multi = 0;
  // Leaving here keeps the separator and default token at the defaults that were set when the part
  // was emptied or created.
  if (vqi_xml_getprop_bool(h, element, P_MULTI_TOKEN, 0, &multi, NULL) < 0) return VQ_E_GENERIC;
  part->multi_token_enabled = multi ? 1 : 0;
  vqi_utf8_copy(part->separator, vqi_xml_getprop(h, element, P_SEPARATOR), sizeof part->separator);
  part->default_token = VQ_EXTRACT_NONE;
  const char* name = vqi_xml_getprop(h, element, P_DEFAULT_TOKEN);
  // An empty name means no default token and is no error. An unknown name fails, but by then the
  // switches and the separator are already stored.
  if (!name[0]) return 0;
  return token_lookup(h, defn, name, &part->default_token);
}

/* The first missing column of names in doc: -300 with message 200. */
static int columns_check(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                         const char* const* names, int count, int32_t* columns) {
  // The check stops at the first missing column, so later entries of columns stay unset and
  // callers must not use them after a non-zero result.
  for (int i = 0; i < count; i++)
    if ((columns[i] = vqi_ident_doc_column(doc, names[i])) < 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_EXTRACT_COLUMN, names[i], doc->file_type,
                       VQ_EXTRACT_TYPE_NAME, defn->name);
  return 0;
}

/* Appends the sought-category rows of pattern i in document order. */
static int sought_read(vq_session* h, vq_defn* defn, const vq_xml* doc, const int32_t* cols,
                       uint32_t i, vq_extraction_pattern* p, int* any, int* noted) {
  // The whole document is scanned for each pattern, because rows are tied to it by the number in
  // "Pattern Index" and need not be grouped. Rows numbered 0, 1, 0 give pattern 0 the first and
  // third row, in that order.
  for (int32_t r = 0; r < doc->data_length; r++) {
    if (!doc->records[r].fields || vqi_ident_doc_u32(doc, r, cols[0]) != i) continue;
    // The cap matches the allocation below; matching rows beyond it are passed over without a
    // note.
    if (p->sought_cat_count >= VQ_EXTRACT_MAX_SOUGHT) continue;
    vq_extraction_sought_cat cat;
    memset(&cat, 0, sizeof cat);
    vqi_utf8_copy(cat.cat_abbr, vqi_ident_doc_text(doc, r, cols[1]), sizeof cat.cat_abbr);
    // The abbreviation can be turned into an id only with the grammar at hand, which happens in
    // configure.
    cat.cat_id = VQ_EXTRACT_NONE;
    int rc = token_cell(h, defn, doc, r, cols[2], &cat.tok_idx);
    VQI_IDENT_NOTE(any, noted, rc);
    // A row with a bad token is noted and left out, so a pattern can end up with fewer sought
    // categories than the document lists for it.
    if (rc < 0) continue;
    // Room for the maximum is allocated once, at the first usable row. A pattern without one keeps
    // a null pointer and a count of 0.
    if (!p->sought_cats) {
      p->sought_cats =
          (vq_extraction_sought_cat*)malloc(VQ_EXTRACT_MAX_SOUGHT * sizeof *p->sought_cats);
      if (!p->sought_cats)
        return vqi_ident_doc_memory_error(h, "Allocating memory for patterns of extraction defn %s.",
                                          defn);
    }
    p->sought_cats[p->sought_cat_count++] = cat;
  }
  return 0;
}

/* Step 4: "Extraction Pattern" with "Extraction Pattern Sought Cats". */
static int patterns_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                         vq_extraction_defn_part* part, int* any, int* noted) {
  const vq_xml* doc = vqi_ident_doc_list(element, D_PATTERNS, 0);
  const vq_xml* sought = vqi_ident_doc_list(element, D_SOUGHT, 0);
  // If either document is absent or there are no pattern rows, the definition just has no
  // patterns. That becomes a reported problem only in parser_needs_check, and only with the parser
  // on.
  if (!doc || !sought || doc->data_length <= 0) return 0;
  static const char* const pattern_columns[] = {C_CATEGORY, C_GRAMMAR, C_MODE, C_WEIGHT,
                                                C_MAX_MATCHES};
  static const char* const sought_columns[] = {C_PATTERN_INDEX, C_NAME, C_TOKEN};
  int32_t pc[5], sc[3];
  int rc = columns_check(h, defn, doc, pattern_columns, 5, pc);
  if (rc == 0) rc = columns_check(h, defn, sought, sought_columns, 3, sc);
  if (rc != 0) return rc;
  // Rows beyond the limit are not read. The bounded count also sizes the array, so the loop below
  // must run to count and not to data_length.
  uint32_t count = (uint32_t)doc->data_length;
  if (count > VQ_EXTRACT_MAX_PATTERNS) count = VQ_EXTRACT_MAX_PATTERNS;
  part->patterns = (vq_extraction_pattern*)calloc(count, sizeof *part->patterns);
  if (!part->patterns)
    return vqi_ident_doc_memory_error(h, "Allocating memory for patterns of extraction defn %s.",
                                      defn);
#define STEP(expr) VQI_IDENT_NOTE(any, noted, expr)
  for (uint32_t i = 0; i < count; i++) {
    int32_t r = (int32_t)i;
    vq_extraction_pattern* p = &part->patterns[part->pattern_count];
    vqi_extraction_pattern_init(p, i);
    // The pattern is counted before its fields are read, because a critical step leaves the
    // function at once and the release must then still find the grammar and sought list.
    part->pattern_count++;
    const char* grammar = vqi_ident_doc_text(doc, r, pc[1]);
    if (grammar[0]) {
      uint32_t index = VQ_EXTRACT_NONE;
      rc = vqi_grammar_instantiate(h, grammar, NULL, &index);
      // A pattern whose grammar fails to load keeps its place with VQ_EXTRACT_NONE. Dropping it
      // would shift the later patterns away from the "Pattern Index" numbers that refer to them.
      // Positive codes are not noted.
      if (rc >= 0) p->grammar_index = index;
      STEP(rc < 0 ? rc : 0);
    }
    vqi_utf8_copy(p->root_cat, vqi_ident_doc_text(doc, r, pc[0]), sizeof p->root_cat);
    const char* mode = vqi_ident_doc_text(doc, r, pc[2]);
    if (strcmp(mode, MODE_PHRASE) == 0) {
      p->mode = VQ_EXTRACT_MODE_PHRASE;
    } else if (strcmp(mode, MODE_ELEMENT) != 0) {
      // An unknown mode is reported, and the pattern stays in element mode from its
      // initialisation.
      STEP(VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_EXTRACT_VALUE, C_MODE, VQ_EXTRACT_TYPE_NAME,
                     defn->name, mode));
    }
    p->weight = vqi_ident_doc_u32(doc, r, pc[3]);
    // The value is judged as a signed number, so 0 and anything negative become 1, while 7 stays
    // 7. A pattern read from a document therefore allows at least one match.
    int32_t most = (int32_t)vqi_ident_doc_u32(doc, r, pc[4]);
    p->max_matches = most < 1 ? 1u : (uint32_t)most;
    STEP(vqi_parse_opt_params_record_read(h, doc, r, &p->opt_params));
    // i is both the row number and the pattern's index in the part, which is what the sought rows
    // refer to.
    STEP(sought_read(h, defn, sought, sc, i, p, any, noted));
  }
#undef STEP
  return 0;
}

/* Step 5: "Known Word Scheme". */
static int schemes_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                        vq_extraction_defn_part* part, int* any, int* noted) {
  const vq_xml* doc = vqi_ident_doc_list(element, D_SCHEMES, 1);
  // A definition without known-word schemes is valid, so an absent list is not noted.
  if (!doc) return 0;
  static const char* const names[] = {C_SCHEME, C_CASE, C_TOKEN_NAME};
  int32_t c[3];
  int rc = columns_check(h, defn, doc, names, 3, c);
  if (rc != 0) return rc;
  part->schemes =
      (vq_extraction_scheme_ref*)calloc((size_t)doc->data_length, sizeof *part->schemes);
  if (!part->schemes)
    return vqi_ident_doc_memory_error(h, "Allocating memory for schemes of extraction defn %s.",
                                      defn);
  for (int32_t r = 0; r < doc->data_length; r++) {
    // Each row yields an entry, even if its scheme or token cannot be resolved. This differs from
    // sought_read, which drops such rows, so users of the list must expect VQ_EXTRACT_NONE in
    // either index.
    vq_extraction_scheme_ref* s = &part->schemes[part->scheme_count++];
    s->scheme_index = VQ_EXTRACT_NONE;
    s->tok_index = VQ_EXTRACT_NONE;
    int step = 0;
    if (!vqi_ident_doc_has_cell(doc, r, c[0])) {
      step = VQ_E_CONTENT;
    } else {
      const char* name = vqi_ident_doc_text(doc, r, c[0]);
      const char* nocase = vqi_ident_doc_text(doc, r, c[1]);
      // Zero serves as "neither Yes nor No", in which case the text is reported and the scheme is
      // not loaded at all.
      uint32_t options = 0;
      if (strcmp(nocase, "Yes") == 0) options = VQ_EXTRACT_SCHEME_INSENSITIVE;
      else if (strcmp(nocase, "No") == 0) options = VQ_EXTRACT_SCHEME_SENSITIVE;
      if (!options) {
        step = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_EXTRACT_VALUE, C_CASE, VQ_EXTRACT_TYPE_NAME,
                         defn->name, nocase);
      } else {
        uint32_t index = VQ_EXTRACT_NONE;
        // The case choice goes into the scheme instance and is not stored in the part;
        // schemes_write asks the scheme for it again.
        int got = vqi_scheme_instantiate(h, name, options, -1, 0, NULL, 0, &index);
        if (got < 0)
          step = VQI_ERROR(h, got, VQ_MSG_EXTRACT_SCHEME, name, VQ_EXTRACT_TYPE_NAME, defn->name);
        else
          s->scheme_index = index;
      }
    }
    VQI_IDENT_NOTE(any, noted, step);
    // The token is read even when the scheme failed, so one load reports both problems of a row.
    VQI_IDENT_NOTE(any, noted, token_cell(h, defn, doc, r, c[2], &s->tok_index));
  }
  return 0;
}

/* Step 7: with the parser on, vocabularies, default categories and
** patterns must be there; each missing one is recorded, -708 noted once. */
static int parser_needs_check(vq_session* h, vq_defn* defn, const vq_extraction_defn_part* part) {
  // With the parser off a definition may lack all three. The check has to follow patterns_read,
  // since it looks at the number of patterns that were read.
  if (!part->parser_enabled) return 0;
  int rc = 0;
  if (defn->vocabulary_count == 0)
    rc = VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_EXTRACT_NO_VOCAB, VQ_EXTRACT_TYPE_NAME, defn->name);
  if (vqi_ptrarray_count(&defn->default_categories) == 0)
    rc = VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_EXTRACT_NO_DEFAULTS, VQ_EXTRACT_TYPE_NAME, defn->name);
  if (part->pattern_count == 0)
    rc = VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_EXTRACT_NO_PATTERNS, VQ_EXTRACT_TYPE_NAME, defn->name);
  return rc;
}

/* Reads the type part in the order of its steps. 105 when a step noted
** something, else 0; a critical code ends the read. */
int vqi_extraction_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
  // A part that is already there is emptied with its references given back, so reading again is
  // meant for a part that owns its references. The analyzer record is reused.
  if (part) {
    (void)part_release(h, part, 0);
  } else {
    int rc = vqi_extraction_defn_part_init(h, defn);
    if (rc < 0) return rc;
    part = (vq_extraction_defn_part*)defn->part;
  }
  int any = 0, noted = 0;
  // A missing chopper is noted first, but the rest is still read so that further problems show up
  // in the same load.
  if (defn->chopper_index == VQ_DEFN_NONE)
    NOTE(VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_EXTRACT_MISSING, VQ_EXTRACT_TYPE_NAME, defn->name,
                   "Chopper"));
  NOTE(properties_read(h, element, defn, part));
  NOTE(vqi_ident_doc_cat_regexlibs_read(h, element, defn, &part->cat_regexlibs,
                                        &part->cat_regexlib_count,
                                        "Allocating memory for cat regexlibs of xtrac defn %s.",
                                        "Alloc'ing memory for cat regexlib of xtrac defn %s.", &any,
                                        &noted));
  NOTE(patterns_read(h, element, defn, part, &any, &noted));
  NOTE(schemes_read(h, element, defn, part, &any, &noted));
  // Immediate configuring has to wait until the categorization items and patterns are read,
  // because it resolves categories and takes parsers from them. Its failure is noted like that of
  // any other step.
  if (h->options & VQ_OPT_LOAD_NOW) NOTE(vqi_extraction_defn_configure(h, defn));
  NOTE(parser_needs_check(h, defn, part));
  return any ? VQ_W_NOTES : 0;
}
#undef NOTE

/* An extraction definition must have as many active tokens as its data type:
** -300 with message 1403 otherwise. */
int vqi_extraction_defn_tokens_check(vq_session* h, vq_defn* defn) {
  return vqi_defn_tokens_count_check(h, defn);
}

/* ======================================================================
** Writing
*/

static int schemes_write(vq_session* h, vq_xml* element, const vq_defn* defn,
                         const vq_extraction_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_SCHEMES, LIST_VERSION, &doc);
  // No document exists yet at this point, so the function can simply return. After this, a failure
  // is carried in rc to the embed call, which gets the document and the code together.
  if (rc != 0) return rc;
  const char* names[] = {C_SCHEME, C_CASE, C_TOKEN_NAME};
  for (int i = 0; rc == 0 && i < 3; i++) rc = vqi_xml_addcol(h, doc, names[i], VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->scheme_count; i++) {
    const vq_extraction_scheme_ref* s = &part->schemes[i];
    uint32_t options = 0;
    // The case setting comes from the loaded scheme. An entry without one keeps options at 0 and
    // is written as "No".
    if (s->scheme_index != VQ_EXTRACT_NONE) (void)vqi_scheme_options_get(h, s->scheme_index, &options);
    // The fields must stand in the same order as the columns added above: scheme, case, token.
    vq_xml_field f[3] = {
        vqi_ident_doc_text_field(vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, s->scheme_index)),
        vqi_ident_doc_text_field((options & VQ_EXTRACT_SCHEME_NOCASE_BIT) ? "Yes" : "No"),
        vqi_ident_doc_text_field(token_text(h, defn, s->tok_index))};
    rc = vqi_xml_addrec(h, doc, NULL, NULL, f);
  }
  return vqi_ident_doc_embed(h, element, I_SCHEMES, doc, rc);
}

// Writes one row per pattern: five fixed columns, then the parse option columns. Row order is list
// order, which the reader turns back into positions and which sought_write's "Pattern Index"
// refers to.
static int patterns_write(vq_session* h, vq_xml* element, const vq_extraction_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_PATTERNS, LIST_VERSION, &doc);
  if (rc != 0) return rc;
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_CATEGORY, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_GRAMMAR, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_MODE, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_WEIGHT, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_MAX_MATCHES, VQ_XML_TYPE_INT);
  uint32_t capacity = 5, added = 0;
  vq_xml_field* fields = (vq_xml_field*)calloc(capacity, sizeof *fields);
  if (!fields && rc == 0) rc = VQ_E_MEMORY;
  // The parse options start at column 5, behind the fixed ones. The call gets the array and its
  // capacity by address and may replace the array, so no pointer into fields may be kept from
  // before it.
  if (rc == 0) rc = vqi_parse_opt_params_layout_add(h, doc, 5, &fields, &capacity, &added);
  for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++) {
    const vq_extraction_pattern* p = &part->patterns[i];
    fields[0] = vqi_ident_doc_text_field(p->root_cat);
    fields[1] = vqi_ident_doc_text_field(vqi_ident_doc_library_name(h, VQ_LIB_GRAMMAR, p->grammar_index));
    fields[2] = vqi_ident_doc_text_field(p->mode == VQ_EXTRACT_MODE_PHRASE ? MODE_PHRASE : MODE_ELEMENT);
    fields[3] = vqi_ident_doc_int_field((int32_t)p->weight);
    fields[4] = vqi_ident_doc_int_field((int32_t)p->max_matches);
    // Slots 0 to 4 are set above and the options go in from slot 5, matching the column order. The
    // same array is reused for each record.
    rc = vqi_parse_opt_params_record_fill(h, &p->opt_params, 5, fields);
    if (rc == 0) rc = vqi_xml_addrec(h, doc, NULL, NULL, fields);
  }
  free(fields);
  return vqi_ident_doc_embed(h, element, I_PATTERNS, doc, rc);
}

// Writes the sought categories of all patterns into one flat list, tied to their patterns by
// number. The abbreviation is written and not the id, because ids exist only after configure.
static int sought_write(vq_session* h, vq_xml* element, const vq_defn* defn,
                        const vq_extraction_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_SOUGHT, LIST_VERSION, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_PATTERN_INDEX, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_NAME, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_TOKEN, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++) {
    const vq_extraction_pattern* p = &part->patterns[i];
    for (uint32_t k = 0; rc == 0 && k < p->sought_cat_count; k++) {
      // The number is the pattern's place in the list, not its position field, since the reader
      // compares it with row numbers. Two categories on pattern 0 and one on pattern 2 give rows
      // numbered 0, 0, 2.
      vq_xml_field f[3] = {vqi_ident_doc_int_field((int32_t)i),
                           vqi_ident_doc_text_field(p->sought_cats[k].cat_abbr),
                           vqi_ident_doc_text_field(token_text(h, defn, p->sought_cats[k].tok_idx))};
      rc = vqi_xml_addrec(h, doc, NULL, NULL, f);
    }
  }
  return vqi_ident_doc_embed(h, element, I_SOUGHT, doc, rc);
}

/* Writes the file form in its order; 0 or the first failure. */
int vqi_extraction_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
  // A definition without an extraction part writes nothing and succeeds.
  if (!part) return 0;
  int rc = vqi_cat_regexlib_list_write(h, doc, D_CATREGEX, D_CATREGEX, LIST_VERSION,
                                       part->cat_regexlibs, part->cat_regexlib_count);
  if (rc == 0) rc = schemes_write(h, doc, defn, part);
  if (rc == 0) rc = patterns_write(h, doc, part);
  if (rc == 0) rc = sought_write(h, doc, defn, part);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, P_USE_PARSER, part->parser_enabled ? "Yes" : "No");
  if (rc == 0)
    rc = vqi_xml_addprop_versioned(h, doc, V_MULTI_TOKEN, P_MULTI_TOKEN,
                                   part->multi_token_enabled ? "Yes" : "No");
  if (rc == 0) rc = vqi_xml_addprop(h, doc, P_SEPARATOR, part->separator);
  // No default token means no property at all; the reader takes an empty value as none.
  if (rc == 0 && part->default_token != VQ_EXTRACT_NONE)
    rc = vqi_xml_addprop_versioned(h, doc, V_DEFAULT_TOKEN, P_DEFAULT_TOKEN,
                                   token_text(h, defn, part->default_token));
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Comparing
*/

static void raise_to(uint32_t* status, uint32_t to) {
  // The level can only rise, so the strongest finding wins whatever the order of the checks.
  if (to > *status) *status = to;
}

/* The name of token index in d's data type, none when it has none. */
static const char* token_name_or_none(vq_session* h, const vq_defn* d, uint32_t index) {
  const vq_datatype* dt = datatype_of(h, d);
  if (!dt || index >= dt->token_count) return NULL;
  return dt->tokens[index].text;
}

/* Status 0 same, 1 differs, 2 a library of b is among the items copied.
** 0 or the first failing library comparison. */
int vqi_extraction_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                     const vq_defn* b, struct vq_zmei_item** items,
                                     uint32_t item_count, uint32_t* level) {
  const vq_extraction_defn_part* pa = vqi_extraction_defn_part_of(a);
  const vq_extraction_defn_part* pb = vqi_extraction_defn_part_of(b);
  if (!h || !other || !level) return 0;
  // One missing part counts as a difference; if both are missing, the level stays as the caller
  // passed it.
  if (!pa || !pb) {
    if (!pa != !pb) raise_to(level, 1);
    return 0;
  }
  // One loop covers b's patterns and then its schemes: with 3 patterns and 2 schemes, i = 4 is
  // scheme 1. The indexes belong to b, so they are checked in the other session. A hit sets the
  // highest level, 2, which makes the detailed comparison below unnecessary.
  for (uint32_t i = 0; i < pb->pattern_count + pb->scheme_count; i++) {
    int is_pattern = i < pb->pattern_count;
    uint32_t index = is_pattern ? pb->patterns[i].grammar_index
                                : pb->schemes[i - pb->pattern_count].scheme_index;
    if (index == VQ_EXTRACT_NONE) continue;
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(other, h, index, is_pattern ? VQ_LIB_GRAMMAR : VQ_LIB_SCHEME,
                                         items, item_count, &hit);
    if (rc < 0) return rc;
    if (hit) {
      raise_to(level, 2);
      return 0;
    }
  }
  // Findings collect in a local status and reach the caller's level only at the end, so a failing
  // library comparison leaves that level unchanged.
  uint32_t status = 0;
  if (pa->cat_regexlib_count != pb->cat_regexlib_count || pa->pattern_count != pb->pattern_count ||
      pa->scheme_count != pb->scheme_count)
    raise_to(&status, 1);
  else if (strcmp(pa->separator, pb->separator) != 0 ||
           (pa->parser_enabled != 0) != (pb->parser_enabled != 0) ||
           (pa->multi_token_enabled != 0) != (pb->multi_token_enabled != 0))
    raise_to(&status, 1);
  const char* ta = token_name_or_none(h, a, pa->default_token);
  const char* tb = token_name_or_none(other, b, pb->default_token);
  // Two unset default tokens are equal and one unset token is a difference. Set ones are compared
  // by text, because the same token may have another index in the other knowledge base: index 2
  // and index 5 match if both read "City". An index that resolves to no token counts as a
  // difference.
  if ((pa->default_token == VQ_EXTRACT_NONE) != (pb->default_token == VQ_EXTRACT_NONE) ||
      (pa->default_token != VQ_EXTRACT_NONE && (!ta || !tb || strcmp(ta, tb) != 0)))
    raise_to(&status, 1);
  // Lists are compared pair by pair only when the counts agree, here and below; unequal counts
  // have already raised the status to 1 and would lead past the shorter list.
  if (pa->cat_regexlib_count == pb->cat_regexlib_count && pa->cat_regexlib_count) {
    uint32_t cat = 0;
    int rc = vqi_cat_regexlib_list_compare(h, other, pa->cat_regexlibs, pa->cat_regexlib_count,
                                           pb->cat_regexlibs, pb->cat_regexlib_count, items,
                                           item_count, &cat);
    if (rc < 0) return rc;
    raise_to(&status, cat);
  }
  if (pa->pattern_count == pb->pattern_count) {
    for (uint32_t i = 0; i < pa->pattern_count; i++) {
      const vq_extraction_pattern* x = &pa->patterns[i];
      const vq_extraction_pattern* y = &pb->patterns[i];
      if (x->position != y->position || x->max_matches != y->max_matches || x->mode != y->mode ||
          x->sought_cat_count != y->sought_cat_count || x->weight != y->weight ||
          strcmp(x->root_cat, y->root_cat) != 0)
        raise_to(&status, 1);
      uint32_t one = 0;
      // The grammars are compared even after a difference was found, so that a failure or a higher
      // level still reaches the caller.
      int rc = vqi_library_zmei_compare(h, other, x->grammar_index, y->grammar_index,
                                        VQ_LIB_GRAMMAR, items, item_count, &one);
      if (rc < 0) return rc;
      raise_to(&status, one);
    }
  }
  if (pa->scheme_count == pb->scheme_count) {
    for (uint32_t i = 0; i < pa->scheme_count; i++) {
      const vq_extraction_scheme_ref* x = &pa->schemes[i];
      const vq_extraction_scheme_ref* y = &pb->schemes[i];
      if (x->tok_index != y->tok_index) raise_to(&status, 1);
      uint32_t one = 0;
      int rc = vqi_library_zmei_compare(h, other, x->scheme_index, y->scheme_index, VQ_LIB_SCHEME,
                                        items, item_count, &one);
      if (rc < 0) return rc;
      raise_to(&status, one);
    }
  }
  raise_to(level, status);
  return 0;
}

/* ======================================================================
** Configure
*/

/* Steps 4 to 7, under the write lock. */
static int configure_locked(vq_session* h, vq_defn* defn, vq_extraction_defn_part* part) {
  int rc = vqi_ident_analyzer_configure(h, defn, part->morph_analyzer,
                                        defn->normalization_regexlib_count, part->cat_regexlibs,
                                        part->cat_regexlib_count);
  if (rc < 0) return rc;
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_extraction_pattern* p = &part->patterns[i];
    vq_library_stub* grammar = NULL;
    if ((rc = vqi_grammar_get(h, p->grammar_index, &grammar)) < 0) return rc;
    // A lookup that reports success without giving a grammar is treated as a state error, since
    // the category lookups below need one.
    if (!grammar) return VQ_E_STATE;
    int32_t id = vqi_grammar_category_index_get(grammar, p->root_cat);
    // An unknown root category ends the configure with a message, and so does an unknown sought
    // category below. The read accepted both as plain text, so a misspelt category first shows up
    // here.
    if (id < 0)
      return VQI_ERROR(h, VQ_E_EXTRACT_CATEGORY, VQ_MSG_EXTRACT_ROOT_CAT, VQ_EXTRACT_TYPE_NAME,
                       defn->name, p->root_cat);
    p->root_cat_id = (uint32_t)id;
    for (uint32_t k = 0; k < p->sought_cat_count; k++) {
      vq_extraction_sought_cat* cat = &p->sought_cats[k];
      int32_t cid = vqi_grammar_category_index_get(grammar, cat->cat_abbr);
      if (cid < 0)
        return VQI_ERROR(h, VQ_E_EXTRACT_CATEGORY, VQ_MSG_EXTRACT_SOUGHT_CAT, VQ_EXTRACT_TYPE_NAME,
                         defn->name, cat->cat_abbr);
      cat->cat_id = (uint32_t)cid;
    }
    // The root category must be resolved first, because its id is an argument here. The parser
    // then stays with the pattern until part_release gives it back.
    rc = vqi_ident_parser_take(h, p->grammar_index, p->root_cat_id, &p->opt_params, &p->parser);
    if (rc < 0) return rc;
  }
  return 0;
}

/* The locked steps: nothing is prepared with the parser off. */
static int configure_step(vq_session* h, vq_defn* defn) {
  vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
  // With the parser off the step succeeds without doing anything, so such a definition can still
  // become configured. The part is not tested for null because configure has already done so.
  return part->parser_enabled ? configure_locked(h, defn, part) : 0;
}

/* See vqi_extract.h. 0 or a negative code (configured stays 0 then). */
int vqi_extraction_defn_configure(vq_session* h, vq_defn* defn) {
  vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  // The shared helper gets the flag and run counter by address and calls configure_step for the
  // work, so the step itself neither tests nor sets the flag.
  return vqi_ident_configure_once(h, defn, &part->configured, &part->configure_runs,
                                  configure_step);
}
