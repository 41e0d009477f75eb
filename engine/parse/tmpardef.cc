/*
** The type module of parse definitions (type 7, "Parse", element name
** "Zoridevoda"): the type part of a definition record (vq_parse_defn_part:
** grammar, root category, categorization items, optimisation override,
** no-solution tokens and exclusion categories, and what configure fills:
** the analyzer settings and the pattern set), the per-token part of parse
** tokens (their grammar categories), both read from and written to the
** definition's file, copied, compared and freed through the callbacks the
** definitions store calls, and the configure step that readies a
** definition for its first parse.
**
** Concurrency. Configure runs under the knowledge-base write lock and
** tests the configured flag before and after taking it, so of several
** handles that parse with one unconfigured definition exactly one
** configures it. Taking the write lock gives up the shared lock of the
** public frame while it waits; another handle may then create definitions
** and move the record, so configure re-finds the record by its locale and
** position after each lock change.
**
** Tested by parse_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_category.h"
#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_morph.h"
#include "vqi_mrl.h"
#include "vqi_parse.h"
#include "vqi_parser.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmpardef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Zoridevoda";
static const char ALGORITHM_EDITION[] = "Velquor Zoridevoda";

/* 1 for "Zoridevoda" and its edition variant (whole, case-sensitive), else 0. */
int vqi_parse_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* ======================================================================
** Small helpers
*/

vq_parse_defn_part* vqi_parse_defn_part_of(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_PARSE) return NULL;
  return (vq_parse_defn_part*)defn->part;
}

/* The token part of a parse token, or none when it has no categories. */
const vq_parse_token_part* vqi_parse_token_part_of(const vq_defn_token* token) {
  return token ? (const vq_parse_token_part*)token->part : NULL;
}

/* Copies an abbreviation (at most 128 bytes) and upper-cases it. */
static void abbr_store(vq_session* h, char* target, const char* text) {
  vqi_strlcpy(target, text ? text : "", VQ_PARSE_ABBR_BUFFER);
  vqi_upper(h, target, VQ_PARSE_ABBR_BUFFER);
}

/* The token part of token, made when it has none; none when memory runs
** out. */
static vq_parse_token_part* token_part_make(vq_defn_token* token) {
  if (!token->part) token->part = calloc(1, sizeof(vq_parse_token_part));
  return (vq_parse_token_part*)token->part;
}

/* The record's value text, or "" (records carry the abbreviation as value). */
static const char* record_value(const vq_xml* doc, int32_t r) {
  const vq_xml_rec* rec = &doc->records[r];
  return rec->value ? rec->value : "";
}

/* Number of includes named name. */
static int32_t includes_named(const vq_xml* element, const char* name) {
  int32_t n = 0;
  for (int32_t i = 0; i < element->include_count; i++)
    if (strcmp(element->includes[i].name, name) == 0) n++;
  return n;
}

/* The document of the first include whose document has that file type. */
static const vq_xml* include_by_type(const vq_xml* element, const char* file_type) {
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml* doc = element->includes[i].doc;
    if (doc && strcmp(doc->file_type, file_type) == 0) return doc;
  }
  return NULL;
}

/* ======================================================================
** The per-token part
*/

/* Releases the part: the token has no categories afterwards. 0. */
int vqi_parse_defn_token_reset(vq_session* h, vq_defn_token* token) {
  (void)h;
  free(token->part);
  token->part = NULL;
  return 0;
}

/* dst's part becomes a copy of src's (none for none). 0 or -600. */
int vqi_parse_defn_token_copy(vq_session* h, vq_defn_token* dst, const vq_defn_token* src) {
  (void)h;
  free(dst->part);
  dst->part = NULL;
  if (!src->part) return 0;
  vq_parse_token_part* part = (vq_parse_token_part*)malloc(sizeof *part);
  if (!part) return VQ_E_MEMORY;
  memcpy(part, src->part, sizeof *part);
  dst->part = part;
  return 0;
}

/* The categories of a token document: one record per category, the
** abbreviation as value. More than 32 records: -300 (message 41), no
** categories. A record while the definition has no grammar: -301 (message
** 125). The result passes through the store's load-result note. */
int vqi_parse_defn_token_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                              vq_defn_token* token) {
  (void)vqi_parse_defn_token_reset(h, token);
  const vq_parse_defn_part* dpart = vqi_parse_defn_part_of(defn);
  int rc = 0;
  if (doc->data_length > VQ_PARSE_TOKEN_CATS_MAX) {
    rc = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_PARSE_DEFN_CAT_MAX, VQ_PARSE_TYPE_NAME, defn->name);
  } else if (doc->data_length > 0) {
    vq_datatype* dt = NULL;
    /* The data type of the definition's own locale: while a locale chain
    ** loads, the current locale need not be the one being read. */
    rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
    if (rc == 0 && (!dpart || dpart->grammar_index == VQ_DEFN_NONE))
      rc = VQI_ERROR(h, VQ_E_DEFN_INCOMPLETE, VQ_MSG_PARSE_DEFN_CAT_NO_GRAMMAR, defn->name);
    vq_parse_token_part* part = rc == 0 ? token_part_make(token) : NULL;
    if (rc == 0 && !part) rc = VQ_E_MEMORY;
    for (int32_t r = 0; rc == 0 && r < doc->data_length; r++) {
      abbr_store(h, part->cats[part->cat_count].abbr, record_value(doc, r));
      part->cats[part->cat_count].max_words = 0;
      part->cat_count++;
    }
  }
  int note = 0;
  int critical = vqi_defn_load_result_note(h, (vq_defn*)defn, rc, &note);
  return critical < 0 ? critical : rc;
}

/* One record per category: empty key, the abbreviation as value. */
int vqi_parse_defn_token_write(vq_session* h, vq_xml* doc, const vq_defn_token* token) {
  const vq_parse_token_part* part = vqi_parse_token_part_of(token);
  for (uint32_t i = 0; part && i < part->cat_count; i++) {
    int rc = vqi_xml_addrec(h, doc, "", part->cats[i].abbr, NULL);
    if (rc != 0) return rc;
  }
  return 0;
}

/* Level 1 unless both parts hold the same categories in the same order. */
int vqi_parse_defn_token_compare(vq_session* h, vq_session* other, const vq_defn_token* token,
                                 const vq_defn_token* other_token, vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)items;
  (void)item_count;
  const vq_parse_token_part* a = vqi_parse_token_part_of(token);
  const vq_parse_token_part* b = vqi_parse_token_part_of(other_token);
  uint32_t na = a ? a->cat_count : 0, nb = b ? b->cat_count : 0;
  int differs = na != nb;
  for (uint32_t i = 0; !differs && i < na; i++)
    differs = strcmp(a->cats[i].abbr, b->cats[i].abbr) != 0 ||
              a->cats[i].max_words != b->cats[i].max_words;
  if (differs && *level < 1) *level = 1;
  return 0;
}

/* The token part refers to no library. */
int vqi_parse_defn_token_refs_check(vq_session* h, vq_session* other, const vq_defn_token* token,
                                    vq_zmei_item** items, uint32_t item_count, uint32_t* flag) {
  (void)h;
  (void)other;
  (void)token;
  (void)items;
  (void)item_count;
  *flag = 0;
  return 0;
}

/* ======================================================================
** The type part: init and free
*/

/* Empties the no-solution list. */
static void nosol_free(vq_session* h, vq_parse_defn_part* part) {
  for (uint32_t i = 0; i < part->nosol_token_count; i++)
    (void)vqi_defn_token_free(h, &part->nosol_tokens[i], 0);
  free(part->nosol_tokens);
  part->nosol_tokens = NULL;
  part->nosol_token_count = 0;
  part->nosol_unknown_token = -1;
}

/* Empties the exclusion categories. */
static void xcats_free(vq_parse_defn_part* part) {
  free(part->nosol_xcats);
  part->nosol_xcats = NULL;
  part->nosol_xcat_count = 0;
}

/* Clears and frees every categorization item (its library reference
** given back unless no_refs) and the array. */
static void cat_regexlibs_free(vq_session* h, vq_parse_defn_part* part, uint32_t no_refs) {
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++) {
    if (!part->cat_regexlibs[i]) continue;
    vqi_cat_regexlib_clear(h, part->cat_regexlibs[i], no_refs);
    free(part->cat_regexlibs[i]);
  }
  free(part->cat_regexlibs);
  part->cat_regexlibs = NULL;
  part->cat_regexlib_count = 0;
}

/* Everything the part holds, released; the part keeps its record and its
** initial values afterwards. */
static int part_release(vq_session* h, vq_parse_defn_part* part, uint32_t no_refs) {
  xcats_free(part);
  nosol_free(h, part);
  cat_regexlibs_free(h, part, no_refs);
  if (part->morph_analyzer) (void)vqi_morph_analyzer_init(h, part->morph_analyzer);
  int rc = 0;
  if (part->parser) {
    rc = vqi_parser_release(h, part->parser);
    part->parser = NULL;
  }
  if (part->grammar_index != VQ_DEFN_NONE) {
    if (!no_refs) (void)vqx_grammar_unload(h, (int32_t)part->grammar_index);
    part->grammar_index = VQ_DEFN_NONE;
  }
  part->root_category_index = VQ_DEFN_NONE;
  part->root_category[0] = '\0';
  vqi_parse_opt_params_init(&part->opt_params);
  part->configured = 0;
  return rc;
}

/* Makes the part with its initial values and an initialised analyzer
** record; 0, or -600 (the part none then). */
int vqi_parse_defn_part_init(vq_session* h, vq_defn* defn) {
  vq_parse_defn_part* part = (vq_parse_defn_part*)calloc(1, sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part->morph_analyzer = (vq_morph_analyzer*)calloc(1, sizeof(vq_morph_analyzer));
  if (!part->morph_analyzer) {
    free(part);
    defn->part = NULL;
    return VQ_E_MEMORY;
  }
  (void)vqi_morph_analyzer_init(h, part->morph_analyzer);
  part->root_category_index = VQ_DEFN_NONE;
  part->grammar_index = VQ_DEFN_NONE;
  part->nosol_unknown_token = -1;
  vqi_parse_opt_params_init(&part->opt_params);
  return 0;
}

/* Releases the part and its record; 0 in any case. */
int vqi_parse_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  if (!part) return 0;
  (void)part_release(h, part, no_refs);
  free(part->morph_analyzer);
  free(part);
  defn->part = NULL;
  return 0;
}

/* ======================================================================
** Reading
*/

/* Notes one step's result; a critical one ends the read. */
#define NOTE(expr)                                                     \
  do {                                                                 \
    int note_rc_ = (expr);                                             \
    if (note_rc_ != 0) any = 1;                                        \
    int crit_ = vqi_defn_load_result_note(h, defn, note_rc_, &noted);  \
    if (crit_ < 0) return crit_;                                       \
  } while (0)

/* Registers the "Grammar" of the element; its failure is recorded with
** message 190 and the grammar stays unset. */
static int grammar_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                        vq_parse_defn_part* part) {
  part->grammar_index = VQ_DEFN_NONE;
  char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
  vqi_strlcpy(name, vqi_xml_getprop(h, element, VQ_PARSE_P_GRAMMAR), sizeof name);
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_grammar_instantiate(h, name, NULL, &index);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_PARSE_DEFN_GRAMMAR, name, VQ_PARSE_TYPE_NAME,
                               defn->name);
  part->grammar_index = index;
  return 0;
}

/* The items of the first "Cat Rlib List" document, each read result
** noted; -600 (message 29) when an allocation fails. */
static int cat_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                              vq_parse_defn_part* part, int* any, int* noted) {
  const vq_xml* doc = include_by_type(element, VQ_PARSE_T_CATREGEX);
  if (!doc || doc->data_length <= 0) return 0;
  part->cat_regexlibs =
      (vq_cat_regexlib**)calloc((size_t)doc->data_length, sizeof *part->cat_regexlibs);
  char what[VQ_DEFN_NAME_BUFFER + 64];
  if (!part->cat_regexlibs) {
    vqi_format(what, sizeof what, "Allocating memory for cat regexlibs of parse defn %s.",
               defn->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  part->cat_regexlib_count = (uint32_t)doc->data_length;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
    if (!item) {
      vqi_format(what, sizeof what, "Alloc'ing memory for cat regexlib of parse defn %s.",
                 defn->name);
      return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
    }
    vqi_cat_regexlib_init(h, item);
    part->cat_regexlibs[r] = item;
    int rc = vqi_cat_regexlib_read(h, doc, r, item);
    if (rc != 0) *any = 1;
    int crit = vqi_defn_load_result_note(h, defn, rc, noted);
    if (crit < 0) return crit;
  }
  return 0;
}

/* The data-type token whose text is name, or -1. */
static int32_t datatype_token_find(const vq_datatype* dt, const char* name) {
  for (uint32_t i = 0; i < dt->token_count; i++)
    if (strcmp(dt->tokens[i].text, name) == 0) return (int32_t)i;
  return -1;
}

/* The no-solution list (one entry per data-type token) from the "NoSol
** Token" documents, then the unknown token; the code of the last failure
** (each recorded with its message), or 0. */
static int nosol_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                      vq_parse_defn_part* part) {
  vq_datatype* dt = NULL;
  int rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
  if (rc != 0) return VQI_ERROR(h, rc, VQ_MSG_PARSE_DEFN_NOSOL_DT, defn->name);
  int last = 0;
  if (includes_named(element, VQ_PARSE_I_NOSOL) > 0 && dt->token_count > 0) {
    part->nosol_tokens = (vq_defn_token*)calloc(dt->token_count, sizeof(vq_defn_token));
    if (!part->nosol_tokens) return VQ_E_MEMORY;
    for (uint32_t i = 0; i < dt->token_count; i++)
      (void)vqi_defn_token_init(h, VQ_DEFN_PARSE, &part->nosol_tokens[i]);
    part->nosol_token_count = dt->token_count;
    uint32_t taken = 0;
    for (int32_t i = 0; i < element->include_count && taken < dt->token_count; i++) {
      const vq_xml* doc = element->includes[i].doc;
      if (!doc || strcmp(doc->file_type, VQ_PARSE_T_NOSOL) != 0) continue;
      const char* name = vqi_xml_getprop(h, doc, VQ_PARSE_P_NOSOL_NAME);
      if (!name[0]) {
        last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_PARSE_DEFN_NOSOL_NAME, defn->name);
        continue;
      }
      int32_t at = datatype_token_find(dt, name);
      if (at < 0) {
        last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_PARSE_DEFN_NOSOL_TOKEN, name, defn->name);
        continue;
      }
      vq_defn_token* entry = &part->nosol_tokens[at];
      entry->datatype_token_index = (int32_t)dt->tokens[at].index;
      (void)vqi_parse_defn_token_reset(h, entry);
      if (doc->data_length > VQ_PARSE_TOKEN_CATS_MAX) {
        last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_PARSE_DEFN_NOSOL_CATS, name, defn->name);
        continue;
      }
      int32_t c_max = -1;
      if (vqi_xml_col_index_get(doc, VQ_PARSE_C_MAX_WORDS, &c_max) != 0) c_max = -1;
      for (int32_t r = 0; r < doc->data_length; r++) {
        if (part->grammar_index == VQ_DEFN_NONE) {
          last = VQI_ERROR(h, VQ_E_DEFN_INCOMPLETE, VQ_MSG_PARSE_DEFN_CAT_NO_GRAMMAR, defn->name);
          continue;
        }
        vq_parse_token_part* tp = token_part_make(entry);
        if (!tp) return VQ_E_MEMORY;
        vq_parse_token_cat* cat = &tp->cats[tp->cat_count];
        abbr_store(h, cat->abbr, record_value(doc, r));
        cat->max_words = 0;
        const vq_xml_field* f = doc->records[r].fields;
        if (c_max >= 0 && f && f[c_max].type == VQ_XML_TYPE_INT && f[c_max].number > 0)
          cat->max_words = (uint32_t)f[c_max].number;
        tp->cat_count++;
      }
      taken++;
    }
  }
  const char* unknown = vqi_xml_getprop(h, element, VQ_PARSE_P_UNKNOWN);
  if (unknown[0]) {
    int32_t at = datatype_token_find(dt, unknown);
    if (at < 0)
      last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_PARSE_DEFN_UNKNOWN, unknown, defn->name);
    else
      part->nosol_unknown_token = at;
  }
  return last;
}

/* The exclusion categories of the first "NoSol X Cats" document; a
** document without records leaves the list absent. 0 or -600. */
static int xcats_read(vq_session* h, const vq_xml* element, vq_parse_defn_part* part) {
  if (includes_named(element, VQ_PARSE_I_XCATS) == 0) return 0;
  const vq_xml* doc = include_by_type(element, VQ_PARSE_T_XCATS);
  if (!doc || doc->data_length <= 0) return 0;
  part->nosol_xcats = (char(*)[VQ_PARSE_ABBR_BUFFER])calloc((size_t)doc->data_length,
                                                           VQ_PARSE_ABBR_BUFFER);
  if (!part->nosol_xcats) return VQ_E_MEMORY;
  for (int32_t r = 0; r < doc->data_length; r++)
    abbr_store(h, part->nosol_xcats[r], record_value(doc, r));
  part->nosol_xcat_count = (uint32_t)doc->data_length;
  return 0;
}

/*
** Fills the part from the definition element: grammar, categorization
** items, optimisation override, root category, no-solution tokens with the
** unknown token, exclusion categories; configured at once under
** VQ_OPT_LOAD_NOW. Every step's result passes through the store's
** load-result note. 0, 105 (read with notes) or a critical result.
*/
int vqi_parse_defn_part_read(vq_session* h, const vq_xml* element, vq_defn* defn) {
  vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  (void)part_release(h, part, 0);
  int any = 0, noted = 0;
  NOTE(grammar_read(h, element, defn, part));
  NOTE(cat_regexlibs_read(h, element, defn, part, &any, &noted));
  NOTE(vqi_parse_opt_params_props_read(h, element, &part->opt_params));
  if (part->grammar_index == VQ_DEFN_NONE) {
    NOTE(VQI_ERROR(h, VQ_E_DEFN_INCOMPLETE, VQ_MSG_PARSE_DEFN_ROOT_NO_GRAMMAR, defn->name));
  } else {
    abbr_store(h, part->root_category, vqi_xml_getprop(h, element, VQ_PARSE_P_ROOT));
  }
  NOTE(nosol_read(h, element, defn, part));
  NOTE(xcats_read(h, element, part));
  if (h->options & VQ_OPT_LOAD_NOW) {
    /* The record cannot move here: the locale is being read under the
    ** write lock. */
    const vq_defn* at = defn;
    NOTE(vqi_parse_defn_configure(h, &at));
  }
  return any ? VQ_W_NOTES : 0;
}
#undef NOTE

/* ======================================================================
** Writing
*/

/* Includes doc under name; doc is freed when that fails. */
static int embed(vq_session* h, vq_xml* parent, const char* name, vq_xml* doc) {
  int rc = vqi_xml_addref(h, parent, name, VQ_XML_REF_EMBEDDED, doc);
  if (rc != 0) (void)vqx_xml_free(h, doc);
  return rc;
}

/* Embeds the categorization items as "Categorization Regexlibs" when
** there are any; 0 or the first failure. */
static int cat_regexlibs_write(vq_session* h, vq_xml* element, const vq_parse_defn_part* part) {
  return vqi_cat_regexlib_list_write(h, element, VQ_PARSE_I_CATREGEX, VQ_PARSE_T_CATREGEX,
                                     VQ_PARSE_DOC_VERSION, part->cat_regexlibs,
                                     part->cat_regexlib_count);
}

/* The unknown token, one "NoSol Token" document per entry with
** categories, and the exclusion list; 0 or the first failure. */
static int nosol_write(vq_session* h, vq_xml* element, const vq_defn* defn,
                       const vq_parse_defn_part* part) {
  int rc = 0;
  if (defn->tokens.count > 0 && part->nosol_unknown_token >= 0 &&
      (uint32_t)part->nosol_unknown_token < defn->tokens.count)
    rc = vqi_xml_addprop(h, element, VQ_PARSE_P_UNKNOWN,
                         defn->tokens.items[part->nosol_unknown_token].name);
  for (uint32_t i = 0; rc == 0 && i < part->nosol_token_count; i++) {
    const vq_parse_token_part* tp = vqi_parse_token_part_of(&part->nosol_tokens[i]);
    if (!tp || tp->cat_count == 0 || i >= defn->tokens.count) continue;
    vq_xml* doc = NULL;
    if ((rc = vqi_xml_create(h, VQ_PARSE_T_NOSOL, VQ_PARSE_DOC_VERSION, &doc)) != 0) break;
    rc = vqi_xml_addprop(h, doc, VQ_PARSE_P_NOSOL_NAME, defn->tokens.items[i].name);
    if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_PARSE_C_MAX_WORDS, VQ_XML_TYPE_INT);
    for (uint32_t c = 0; rc == 0 && c < tp->cat_count; c++) {
      vq_xml_field f;
      f.type = VQ_XML_TYPE_INT;
      f.number = (int32_t)tp->cats[c].max_words < 0 ? 0 : (int32_t)tp->cats[c].max_words;
      rc = vqi_xml_addrec(h, doc, "", tp->cats[c].abbr, &f);
    }
    if (rc != 0) {
      (void)vqx_xml_free(h, doc);
      break;
    }
    rc = embed(h, element, VQ_PARSE_I_NOSOL, doc);
  }
  if (rc != 0 || !part->nosol_xcats) return rc;
  vq_xml* doc = NULL;
  if ((rc = vqi_xml_create(h, VQ_PARSE_T_XCATS, VQ_PARSE_DOC_VERSION, &doc)) != 0) return rc;
  rc = vqi_xml_addprop(h, doc, VQ_PARSE_T_XCATS, VQ_PARSE_XCATS_VALUE);
  for (uint32_t i = 0; rc == 0 && i < part->nosol_xcat_count; i++)
    rc = vqi_xml_addrec(h, doc, "", part->nosol_xcats[i], NULL);
  if (rc != 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  return embed(h, element, VQ_PARSE_I_XCATS, doc);
}

/* Adds the part to the definition's document in the order of the file
** form; 0 or the first failure. */
int vqi_parse_defn_part_write(vq_session* h, vq_xml* doc, const vq_defn* defn) {
  const vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  const char* root = "";
  const char* grammar_name = "";
  if (part->grammar_index != VQ_DEFN_NONE) {
    vq_library_stub* stub = NULL;
    int rc = vqi_grammar_get(h, part->grammar_index, &stub);
    if (rc < 0) return rc;
    if (vqi_grammar_category_index_get(stub, part->root_category) >= 0) root = part->root_category;
    grammar_name = stub->name;
  }
  int rc = vqi_xml_addprop(h, doc, VQ_PARSE_P_ROOT, root);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, VQ_PARSE_P_GRAMMAR, grammar_name);
  if (rc == 0) rc = cat_regexlibs_write(h, doc, part);
  if (rc == 0) rc = vqi_parse_opt_params_props_write(h, doc, &part->opt_params);
  if (rc == 0) rc = nosol_write(h, doc, defn, part);
  return rc;
}

/* ======================================================================
** Copying and comparing
*/

int vqi_parse_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                             uint32_t no_refs) {
  const vq_parse_defn_part* from = vqi_parse_defn_part_of(source);
  vq_parse_defn_part* to = vqi_parse_defn_part_of(target);
  if (!from || !to) return VQ_E_STATE;
  to->root_category_index = from->root_category_index;
  memcpy(to->root_category, from->root_category, sizeof to->root_category);
  to->nosol_unknown_token = from->nosol_unknown_token;
  vqi_parse_opt_params_record_copy(&from->opt_params, &to->opt_params);
  int rc = 0;
  if (from->nosol_tokens && from->nosol_token_count > 0) {
    to->nosol_tokens = (vq_defn_token*)calloc(from->nosol_token_count, sizeof(vq_defn_token));
    if (!to->nosol_tokens) rc = VQ_E_MEMORY;
    for (uint32_t i = 0; rc == 0 && i < from->nosol_token_count; i++) {
      (void)vqi_defn_token_init(h, VQ_DEFN_PARSE, &to->nosol_tokens[i]);
      (void)vqi_defn_token_free(h, &to->nosol_tokens[i], 0);
      rc = vqi_defn_token_copy(h, &to->nosol_tokens[i], &from->nosol_tokens[i], no_refs);
      if (rc == 0) {
        to->nosol_token_count++;
      } else {
        (void)vqi_defn_token_init(h, VQ_DEFN_PARSE, &to->nosol_tokens[i]);
        to->nosol_token_count++;
      }
    }
  }
  if (rc == 0 && from->nosol_xcats && from->nosol_xcat_count > 0) {
    to->nosol_xcats = (char(*)[VQ_PARSE_ABBR_BUFFER])malloc((size_t)from->nosol_xcat_count *
                                                            VQ_PARSE_ABBR_BUFFER);
    if (!to->nosol_xcats) {
      rc = VQ_E_MEMORY;
    } else {
      memcpy(to->nosol_xcats, from->nosol_xcats,
             (size_t)from->nosol_xcat_count * VQ_PARSE_ABBR_BUFFER);
      to->nosol_xcat_count = from->nosol_xcat_count;
    }
  }
  if (rc == 0 && from->grammar_index != VQ_DEFN_NONE) {
    if (!no_refs) rc = vqi_library_ref(h, VQ_LIB_GRAMMAR, from->grammar_index);
    if (rc >= 0) {
      rc = 0;
      to->grammar_index = from->grammar_index;
    }
  }
  if (rc == 0 && from->cat_regexlib_count > 0) {
    to->cat_regexlibs =
        (vq_cat_regexlib**)calloc(from->cat_regexlib_count, sizeof *to->cat_regexlibs);
    if (!to->cat_regexlibs) rc = VQ_E_MEMORY;
    for (uint32_t i = 0; rc == 0 && i < from->cat_regexlib_count; i++) {
      vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
      if (!item) {
        rc = VQ_E_MEMORY;
        break;
      }
      vqi_cat_regexlib_init(h, item);
      to->cat_regexlibs[i] = item;
      to->cat_regexlib_count = i + 1;
      rc = vqi_cat_regexlib_copy(h, from->cat_regexlibs[i], item, no_refs);
    }
  }
  to->configured = 0;
  if (rc != 0) (void)part_release(h, to, no_refs);
  return rc;
}

/* Raises *level to value. */
static void level_raise(uint32_t* level, uint32_t value) {
  if (value > *level) *level = value;
}

/* Raises *level for differences with the other knowledge base's
** definition (0 same, 1 different, 2 affected by the items being copied).
** A failing sub-comparison only ends the comparison. 0. */
int vqi_parse_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                const vq_defn* b, vq_zmei_item** items, uint32_t item_count,
                                uint32_t* level) {
  const vq_parse_defn_part* pa = vqi_parse_defn_part_of(a);
  const vq_parse_defn_part* pb = vqi_parse_defn_part_of(b);
  if (!pa || !pb) return 0;
  if (pa->grammar_index != VQ_DEFN_NONE) {
    uint32_t flag = 0;
    if (vqi_library_zmei_item_check(h, other, pa->grammar_index, VQ_LIB_GRAMMAR, items,
                                    item_count, &flag) < 0)
      return 0;
    if (flag) {
      level_raise(level, 2);
      return 0;
    }
  }
  if (pa->nosol_token_count != pb->nosol_token_count ||
      (pa->nosol_unknown_token < 0) != (pb->nosol_unknown_token < 0) ||
      pa->cat_regexlib_count != pb->cat_regexlib_count ||
      pa->nosol_xcat_count != pb->nosol_xcat_count ||
      strcmp(pa->root_category, pb->root_category) != 0)
    level_raise(level, 1);
  if (pa->nosol_unknown_token >= 0 && pb->nosol_unknown_token >= 0 &&
      (uint32_t)pa->nosol_unknown_token < a->tokens.count &&
      (uint32_t)pb->nosol_unknown_token < b->tokens.count &&
      strcmp(a->tokens.items[pa->nosol_unknown_token].name,
             b->tokens.items[pb->nosol_unknown_token].name) != 0)
    level_raise(level, 1);
  uint32_t sub = 0;
  if (vqi_cat_regexlib_list_compare(h, other, pa->cat_regexlibs, pa->cat_regexlib_count,
                                    pb->cat_regexlibs, pb->cat_regexlib_count, items,
                                    item_count, &sub) < 0)
    return 0;
  level_raise(level, sub);
  if (pa->grammar_index != VQ_DEFN_NONE && pb->grammar_index != VQ_DEFN_NONE) {
    sub = 0;
    if (vqi_library_zmei_compare(h, other, pa->grammar_index, pb->grammar_index, VQ_LIB_GRAMMAR,
                                 items, item_count, &sub) < 0)
      return 0;
    level_raise(level, sub);
  } else if ((pa->grammar_index == VQ_DEFN_NONE) != (pb->grammar_index == VQ_DEFN_NONE)) {
    level_raise(level, 1);
  }
  for (uint32_t i = 0; i < pa->nosol_xcat_count; i++) {
    int found = 0;
    for (uint32_t k = 0; !found && k < pb->nosol_xcat_count; k++)
      found = strcmp(pa->nosol_xcats[i], pb->nosol_xcats[k]) == 0;
    if (!found) level_raise(level, 1);
  }
  if (pa->nosol_token_count == pb->nosol_token_count) {
    for (uint32_t i = 0; i < pa->nosol_token_count; i++) {
      sub = 0;
      if (vqi_defn_token_zmei_compare(h, other, &pa->nosol_tokens[i], &pb->nosol_tokens[i],
                                      VQ_DEFN_PARSE, items, item_count, &sub) < 0)
        return 0;
      level_raise(level, sub);
    }
  }
  /* The override switch counts as well: with it off the handle's values
  ** apply, so equal stored values need not parse alike. */
  uint32_t differs = 0;
  if (vqi_parse_opt_params_compare(h, &pa->opt_params, &pb->opt_params, &differs) >= 0 &&
      (differs || pa->opt_params.override_on != pb->opt_params.override_on))
    level_raise(level, 1);
  return 0;
}

/* The tokens check: as many active tokens as the data type. */
int vqi_parse_defn_tokens_check(vq_session* h, vq_defn* defn) {
  return vqi_defn_tokens_count_check(h, defn);
}

/* 1 when the definition has no-solution tokens, else 0. */
int vqi_parse_defn_nosol_check(const vq_defn* defn) {
  const vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  return part && part->nosol_token_count != 0 ? 1 : 0;
}

/* ======================================================================
** Configure
*/

/* Where a record lies: its locale code and its position in that locale's
** own array of parse definitions. */
typedef struct defn_place {
  int32_t code;
  uint32_t position;
} defn_place;

/* The locale and position of a record of a locale's own array; -603
** for a record that no locale holds. */
static int place_of(vq_session* h, const vq_defn* defn, defn_place* place) {
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(h, (int32_t)defn->locale_code, &entry);
  if (rc != 0) return rc;
  vq_defn* own = NULL;
  uint32_t count = 0;
  (void)vqi_defn_own_list_get(h, VQ_DEFN_PARSE, entry, &own, &count);
  if (!own || defn < own || defn >= own + count) return VQ_E_STATE;
  place->code = entry->code;
  place->position = (uint32_t)(defn - own);
  return 0;
}

/* The record at a place, under the lock the caller holds now. */
static int place_fetch(vq_session* h, const defn_place* place, const vq_defn** out) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, place->code, place->position, &defn, NULL);
  if (rc == 0 && !vqi_parse_defn_part_of(defn)) rc = VQ_E_STATE;
  if (rc == 0) *out = defn;
  return rc;
}

/* The tokens must fit the 32 slots of a parse: at most 32 tokens, each
** standing for a data-type token below 32. */
static int slots_check(vq_session* h, const vq_defn* defn, const vq_parse_defn_part* part) {
  int fits = defn->tokens.count <= VQ_PARSE_TOKEN_SLOTS &&
             part->nosol_token_count <= VQ_PARSE_TOKEN_SLOTS;
  for (uint32_t i = 0; fits && i < defn->tokens.count; i++)
    fits = defn->tokens.items[i].datatype_token_index < VQ_PARSE_TOKEN_SLOTS;
  if (fits) return 0;
  return VQI_ERROR(h, VQ_E_PARSER_ITEM, VQ_MSG_PARSE_DEFN_SLOTS, VQ_PARSE_TYPE_NAME, defn->name,
                   (int)VQ_PARSE_TOKEN_SLOTS);
}

/* Steps 5 to 10 of configure, under the write lock. */
static int configure_locked(vq_session* h, const vq_defn* defn, vq_parse_defn_part* part) {
  vq_library_stub* grammar = NULL;
  int rc = vqi_grammar_get(h, part->grammar_index, &grammar);
  if (rc < 0) return rc;
  int32_t root = vqi_grammar_category_index_get(grammar, part->root_category);
  if (root < 0)
    return VQI_ERROR(h, VQ_E_PARSER_ITEM, VQ_MSG_PARSE_DEFN_ROOT, VQ_PARSE_TYPE_NAME, defn->name,
                     part->root_category);
  part->root_category_index = (uint32_t)root;
  for (uint32_t t = 0; t < defn->tokens.count; t++) {
    const vq_parse_token_part* tp = vqi_parse_token_part_of(&defn->tokens.items[t]);
    for (uint32_t c = 0; tp && c < tp->cat_count; c++)
      if (!vqi_grammar_category_find(grammar, tp->cats[c].abbr))
        return VQI_ERROR(h, VQ_E_PARSER_ITEM, VQ_MSG_PARSE_DEFN_TOKEN_CAT, VQ_PARSE_TYPE_NAME,
                         defn->name, tp->cats[c].abbr);
  }
  if ((rc = slots_check(h, defn, part)) != 0) return rc;
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++)
    if ((rc = vqi_cat_regexlib_category_resolve(h, part->cat_regexlibs[i], part->grammar_index)) <
        0)
      return rc;
  (void)vqi_morph_analyzer_set(h, part->morph_analyzer, defn->normalization_regexlib_count,
                               defn->normalization_regexlibs, part->cat_regexlibs,
                               part->cat_regexlib_count, &defn->default_categories, 1,
                               defn->automatic_uppercasing, defn->chopper_index,
                               defn->vocabulary_count, defn->vocabularies, defn->fuzzy_params);
  vq_parser* detached = part->parser;
  part->parser = NULL;
  vq_parser* parser = NULL;
  rc = vqi_parser_request(h, part->grammar_index, part->root_category_index, &part->opt_params,
                          &parser);
  if (rc < 0) {
    (void)vqi_parser_release(h, detached);
    return rc;
  }
  part->parser = parser;
  if (detached && (rc = vqi_parser_release(h, detached)) < 0) return rc;
  return 0;
}

/* See vqi_parse.h. Traces "Entry, configured=%d" and "Exit, rc=%d". */
int vqi_parse_defn_configure(vq_session* h, const vq_defn** defn) {
  static const char fn[] = "vqi_parse_defn_configure";
  assert(defn && *defn);
  vq_parse_defn_part* part = vqi_parse_defn_part_of(*defn);
  if (!part) return VQ_E_STATE;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, configured=%d", (int)part->configured);
  if (part->configured) return 0;
  /* A record that no locale holds (a caller's own copy) cannot move and
  ** is configured where it is. */
  defn_place place = {-1, 0};
  int placed = place_of(h, *defn, &place) == 0;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc != 0) return rc;
  /* The shared lock was given up while waiting: the record may have moved. */
  if (placed) rc = place_fetch(h, &place, defn);
  if (rc == 0) {
    part = vqi_parse_defn_part_of(*defn);
    if (!part->configured) {
      rc = configure_locked(h, *defn, part);
      if (rc == 0) {
        part->configure_runs++;
        part->configured = 1;
      }
    }
  }
  (void)vqi_mrl_write_lock_release(h, h->mrl);
  /* And again after the lock went back to the caller's state. */
  if (rc == 0 && placed) rc = place_fetch(h, &place, defn);
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* ======================================================================
** The no-solution list and the token list
*/

int vqi_parse_defn_nosol_tokens_extend(vq_session* h, uint32_t index, const char* name) {
  if (vqi_string_is_empty(h, name, VQ_STR_CONVERT)) return VQ_E_ARG;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, VQ_DEFN_PARSE, index, &defn);
  if (rc != 0) return rc;
  vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  if (part && part->nosol_tokens && part->nosol_token_count < defn->tokens.count) {
    vq_defn_token* grown = (vq_defn_token*)realloc(part->nosol_tokens,
                                                   defn->tokens.count * sizeof *grown);
    if (!grown) {
      rc = VQ_E_MEMORY;
    } else {
      part->nosol_tokens = grown;
      while (part->nosol_token_count < defn->tokens.count) {
        vq_defn_token* entry = &grown[part->nosol_token_count++];
        (void)vqi_defn_token_init(h, VQ_DEFN_PARSE, entry);
        const vq_defn_token* added = &defn->tokens.items[part->nosol_token_count - 1];
        entry->datatype_token_index = added->datatype_token_index;
      }
      part->configured = 0;
    }
  }
  int released = vqi_defn_release_modify(h, defn);
  return rc != 0 ? rc : released;
}

/* ======================================================================
** Optimisation values of one definition
*/

/* The part of the definition index of the current locale for reading. */
static int part_get(vq_session* h, uint32_t index, vq_parse_defn_part** out) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_PARSE, index, &defn);
  if (rc != 0) return rc;
  *out = vqi_parse_defn_part_of(defn);
  return *out ? 0 : VQ_E_STATE;
}

/* The definition's override flag. */
int vqi_parse_opt_params_defn_override_get(vq_session* h, uint32_t index, uint32_t* flag) {
  *flag = 0;
  vq_parse_defn_part* part = NULL;
  int rc = part_get(h, index, &part);
  if (rc == 0) *flag = part->opt_params.override_on;
  return rc;
}

/* The levels to score the definition's parser uses. */
int vqi_parse_opt_params_defn_levels_get(vq_session* h, uint32_t index, uint32_t* value) {
  *value = 0;
  vq_parse_defn_part* part = NULL;
  int rc = part_get(h, index, &part);
  if (rc == 0) *value = vqi_parse_opt_params_levels_to_score_get(h, &part->opt_params);
  return rc;
}

/* The resource limit the definition's parser uses. */
int vqi_parse_opt_params_defn_resource_limit_get(vq_session* h, uint32_t index, uint32_t* value) {
  *value = 0;
  vq_parse_defn_part* part = NULL;
  int rc = part_get(h, index, &part);
  if (rc == 0) *value = vqi_parse_opt_params_resource_limit_get(h, &part->opt_params);
  return rc;
}

/* Changes the definition's optimisation record under a definition request:
** what 0 the override flag, 1 the levels, 2 the limit. */
static int opt_change(vq_session* h, uint32_t index, int what, uint32_t value) {
  int rc = what == 1 ? vqi_parse_opt_params_levels_check(h, value)
           : what == 2 ? vqi_parse_opt_params_resource_limit_check(h, value)
                       : 0;
  if (rc != 0) return rc;
  vq_defn* defn = NULL;
  if ((rc = vqi_defn_request_modify(h, VQ_DEFN_PARSE, index, &defn)) != 0) return rc;
  vq_parse_defn_part* part = vqi_parse_defn_part_of(defn);
  if (!part) {
    rc = VQ_E_STATE;
  } else if (what == 0) {
    rc = vqi_parse_opt_params_override_set(h, &part->opt_params, value);
  } else {
    rc = vqi_parse_opt_params_override_set(h, &part->opt_params, 1);
    if (rc >= 0 && what == 1) part->opt_params.levels_to_score = value;
    if (rc >= 0 && what == 2) part->opt_params.resource_limit = value;
  }
  if (part) part->configured = 0;
  int released = vqi_defn_release_modify(h, defn);
  return rc != 0 ? rc : released;
}

/* Switches the override on or off; the definition is configured again. */
int vqi_parse_opt_params_defn_override_set(vq_session* h, uint32_t index, uint32_t flag) {
  return opt_change(h, index, 0, flag ? 1u : 0u);
}

/* Checks and stores the levels (override on). */
int vqi_parse_opt_params_defn_levels_set(vq_session* h, uint32_t index, uint32_t value) {
  return opt_change(h, index, 1, value);
}

/* Checks and stores the resource limit (override on). */
int vqi_parse_opt_params_defn_resource_limit_set(vq_session* h, uint32_t index, uint32_t value) {
  return opt_change(h, index, 2, value);
}
