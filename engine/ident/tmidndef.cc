/*
** The type operations of identification-analysis definitions (type 3,
** "Identification Analysis") as the definitions store calls them: the
** element names of the three format levels, the type part (entity values,
** known identities, categorization items, patterns and the analyzer
** settings) read from and written to the definition document, copied,
** compared and freed, the configure step that readies a definition for its
** first identification, and the accessors of the run time.
**
** Levels: "Dovoviraduv V8" (8) gives every pattern its own grammar and
** parse values (columns); "Dovoviraduv V7" (7) and "Dovoviraduv" (5) hold
** one grammar and one set of values for the whole definition (properties),
** copied into every pattern when read. Levels 0 and 5 behave alike.
**
** Concurrency. Configure runs under the knowledge-base write lock and tests
** the configured flag before and after taking it, so of several handles
** that run one unconfigured definition exactly one configures it.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_ident.h"
#include "vqi_ident_doc.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_session.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmidndef";

/* Element names of the type: every name that begins with these bytes. */
#define ALGORITHM_PREFIX "Dovoviraduv"
#define ALGORITHM_PREFIX_LENGTH 11

/* Documents, columns and properties. */
static const char D_VALUES[] = "Entity Values";
static const char D_KNOWN[] = "Known Entities";
static const char D_PATTERNS[] = "Entity Categories";
static const char D_CATREGEX[] = "Categorization Regexlibs";
static const char LIST_VERSION[] = "7.0";
static const char C_DESC[] = "Description";
static const char C_VALUE[] = "Value";
static const char C_DEFAULT[] = "Default";
static const char C_SCHEME[] = "Scheme";
static const char C_CASE[] = "Case Insensitive";
static const char C_ENTITY[] = "Entity";
static const char C_SCHEME_TYPE[] = "Scheme Type";
static const char C_CATEGORY[] = "Category";
static const char C_SOUGHT[] = "Sought Category";
static const char C_WEIGHT[] = "Weight";
static const char C_SEARCH[] = "Search Type";
static const char C_STOP[] = "Stop Flag";
static const char C_GRAMMAR[] = "Grammar";
static const char P_GRAMMAR[] = "Grammar";
/* The version text from which "Scheme Type" is written. */
static const char SCHEME_TYPE_VERSION[] = "9.6";

/* 1 for every name whose first 11 bytes are "Dovoviraduv". */
int vqi_identification_defn_algorithm_check(const char* name) {
  return name && strncmp(name, ALGORITHM_PREFIX, ALGORITHM_PREFIX_LENGTH) == 0;
}

/* See vqi_ident.h. No edition variants are read. */
int32_t vqi_identification_defn_level_from_algorithm(const char* name) {
  if (!name) return 0;
  if (strcmp(name, ALGORITHM_PREFIX " V8") == 0) return 8;
  if (strcmp(name, ALGORITHM_PREFIX " V7") == 0) return 7;
  if (strcmp(name, ALGORITHM_PREFIX) == 0) return 5;
  return 0;
}

/* See vqi_ident.h. */
vq_identification_defn_part* vqi_identification_defn_part_of(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_IDENTIFICATION) return NULL;
  return (vq_identification_defn_part*)defn->part;
}

/* See vqi_ident.h. */
const vq_ident_value* vqi_ident_value_at(const vq_identification_defn_part* part, uint32_t index) {
  if (!part || index >= part->value_count) return NULL;
  return &part->values[index];
}

/* The value name an index stands for, "" for none. */
static const char* value_name(const vq_identification_defn_part* part, uint32_t index) {
  const vq_ident_value* v = vqi_ident_value_at(part, index);
  return v ? v->value : "";
}

/* ======================================================================
** Life cycle
*/

void vqi_ident_pattern_init(vq_ident_pattern* p, uint32_t position) {
  memset(p, 0, sizeof *p);
  p->root_cat_id = VQ_IDENT_NONE;
  p->sought_cat_id = VQ_IDENT_NONE;
  p->grammar_index = VQ_IDENT_NONE;
  p->id_val = VQ_IDENT_NONE;
  p->position = position;
  vqi_parse_opt_params_init(&p->opt_params);
}

/* Empties every list of the part (references given back unless
** keep_refs); the analyzer record stays. The first failing release. */
static int part_release(vq_session* h, vq_identification_defn_part* part, uint32_t keep_refs) {
  int rc = 0;
  if (part->morph_analyzer) (void)vqi_morph_analyzer_init(h, part->morph_analyzer);
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, keep_refs);
  free(part->values);
  part->values = NULL;
  part->value_count = 0;
  for (uint32_t i = 0; i < part->known_identity_count; i++) {
    vq_ident_known_identity* k = &part->known_identities[i];
    if (!keep_refs && k->scheme_index != VQ_IDENT_NONE)
      vqi_defn_library_unload(h, VQ_LIB_SCHEME, k->scheme_index);
    k->scheme_index = VQ_IDENT_NONE;
    k->value_index = VQ_IDENT_NONE;
  }
  free(part->known_identities);
  part->known_identities = NULL;
  part->known_identity_count = 0;
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_ident_pattern* p = &part->patterns[i];
    if (p->parser) {
      int r = vqi_parser_release(h, p->parser);
      if (r < 0 && rc == 0) rc = r;
      p->parser = NULL;
    }
    /* Grammars are given back unless the store keeps the references, as
    ** the copy takes none under that flag. */
    if (!keep_refs && p->grammar_index != VQ_IDENT_NONE)
      vqi_defn_library_unload(h, VQ_LIB_GRAMMAR, p->grammar_index);
    p->grammar_index = VQ_IDENT_NONE;
  }
  free(part->patterns);
  part->patterns = NULL;
  part->pattern_count = 0;
  part->configured = 0;
  return rc;
}

/* Counts 0, lists none, configured 0 and an initialised analyzer record.
** 0 or -600 (part none). */
int vqi_identification_defn_part_init(vq_session* h, vq_defn* defn) {
  vq_identification_defn_part* part =
      (vq_identification_defn_part*)calloc(1, sizeof(vq_identification_defn_part));
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  if (vqi_ident_analyzer_new(h, &part->morph_analyzer) < 0) {
    free(part);
    defn->part = NULL;
    return VQ_E_MEMORY;
  }
  return 0;
}

/* Releases the part (schemes and grammars unless no_refs; parsers always)
** and sets the level to 0. The first failing release. */
int vqi_identification_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part) {
    if (defn) defn->part = NULL;
    return 0;
  }
  int rc = part_release(h, part, no_refs);
  free(part->morph_analyzer);
  free(part);
  defn->part = NULL;
  defn->format_level = 0;
  return rc;
}

/* Copies the level, values, known identities, categorization items and
** patterns; parsers are not copied, configured is 0. With no_refs 0 every
** scheme and grammar takes one more reference. A part the target holds is
** freed first. On failure the target part is emptied with the same flag
** and the code returned. */
int vqi_identification_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                                      uint32_t no_refs) {
  /* The store's target usually holds the part its init made. */
  if (vqi_identification_defn_part_of(target)) (void)vqi_identification_defn_part_free(h, target, no_refs);
  target->part = NULL;
  int rc = vqi_identification_defn_part_init(h, target);
  if (rc < 0) return rc;
  vq_identification_defn_part* to = (vq_identification_defn_part*)target->part;
  const vq_identification_defn_part* from = vqi_identification_defn_part_of(source);
  target->format_level = source->format_level;
  if (!from) return 0;
  if (from->value_count) {
    to->values = (vq_ident_value*)malloc(from->value_count * sizeof *to->values);
    if (!to->values) goto fail_memory;
    memcpy(to->values, from->values, from->value_count * sizeof *to->values);
    to->value_count = from->value_count;
  }
  if (from->known_identity_count) {
    to->known_identities = (vq_ident_known_identity*)malloc(from->known_identity_count *
                                                            sizeof *to->known_identities);
    if (!to->known_identities) goto fail_memory;
    for (uint32_t i = 0; i < from->known_identity_count; i++) {
      vq_ident_known_identity k = from->known_identities[i];
      if (!no_refs && k.scheme_index != VQ_IDENT_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_SCHEME, k.scheme_index)) < 0)
        goto fail;
      to->known_identities[to->known_identity_count++] = k;
    }
  }
  if ((rc = vqi_cat_regexlib_list_copy(h, from->cat_regexlibs, from->cat_regexlib_count,
                                       &to->cat_regexlibs, &to->cat_regexlib_count, no_refs)) < 0)
    goto fail;
  if (from->pattern_count) {
    to->patterns = (vq_ident_pattern*)malloc(from->pattern_count * sizeof *to->patterns);
    if (!to->patterns) goto fail_memory;
    for (uint32_t i = 0; i < from->pattern_count; i++) {
      vq_ident_pattern p = from->patterns[i];
      p.parser = NULL;
      if (!no_refs && p.grammar_index != VQ_IDENT_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_GRAMMAR, p.grammar_index)) < 0)
        goto fail;
      to->patterns[to->pattern_count++] = p;
    }
  }
  return 0;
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

/* The value index of name (cut to 128 bytes); -1 and none for no value. */
static int value_lookup(const vq_identification_defn_part* part, const char* name,
                        uint32_t* index) {
  char cut[VQ_IDENT_TEXT_MAX + 1];
  vqi_utf8_copy(cut, name, sizeof cut);
  for (uint32_t i = 0; i < part->value_count; i++)
    if (strcmp(part->values[i].value, cut) == 0) {
      *index = i;
      return 0;
    }
  *index = VQ_IDENT_NONE;
  return VQ_E_GENERIC;
}

/* Step 3: "Entity Values". */
static int values_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                       vq_identification_defn_part* part) {
  const vq_xml* doc = vqi_ident_doc_list(element, D_VALUES, 0);
  if (!doc) return 0;
  if (doc->data_length <= 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_VALUES_EMPTY, defn->name);
  const char* names[] = {C_DESC, C_VALUE, C_DEFAULT};
  int32_t cols[3];
  for (int i = 0; i < 3; i++)
    if ((cols[i] = vqi_ident_doc_column(doc, names[i])) < 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_VALUES_COLUMN, names[i], defn->name);
  part->values = (vq_ident_value*)calloc((size_t)doc->data_length, sizeof *part->values);
  if (!part->values)
    return vqi_ident_doc_memory_error(h, "Allocating memory for identity values of identification definition %s.",
                        defn);
  int last = 0, seen_default = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_ident_value* v = &part->values[part->value_count++];
    vqi_utf8_copy(v->desc, vqi_ident_doc_text(doc, r, cols[0]), sizeof v->desc);
    vqi_utf8_copy(v->value, vqi_ident_doc_text(doc, r, cols[1]), sizeof v->value);
    v->dflt_flag = vqi_ident_doc_u32(doc, r, cols[2]);
    if (v->dflt_flag) {
      if (seen_default)
        last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_DEFAULT_TWICE, defn->name);
      seen_default = 1;
    }
  }
  return last;
}

/* Step 4: "Known Entities". */
static int known_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                      vq_identification_defn_part* part) {
  const vq_xml* doc = vqi_ident_doc_list(element, D_KNOWN, 1);
  if (!doc) return 0;
  int32_t c_entity = vqi_ident_doc_column(doc, C_ENTITY), c_scheme = vqi_ident_doc_column(doc, C_SCHEME);
  if (c_entity < 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_KNOWN_COLUMN, C_ENTITY, defn->name);
  if (c_scheme < 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_KNOWN_COLUMN, C_SCHEME, defn->name);
  int32_t c_case = vqi_ident_doc_column(doc, C_CASE), c_type = vqi_ident_doc_column(doc, C_SCHEME_TYPE);
  part->known_identities = (vq_ident_known_identity*)calloc((size_t)doc->data_length,
                                                            sizeof *part->known_identities);
  if (!part->known_identities)
    return vqi_ident_doc_memory_error(h, "Allocating memory for known identities of identification definition %s.",
                        defn);
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_ident_known_identity* k = &part->known_identities[part->known_identity_count++];
    k->scheme_index = VQ_IDENT_NONE;
    if (value_lookup(part, vqi_ident_doc_text(doc, r, c_entity), &k->value_index) < 0) last = VQ_E_GENERIC;
    k->options = 0;
    if (strcmp(vqi_ident_doc_text(doc, r, c_case), "Yes") == 0) k->options |= VQ_IDENT_CASE_INSENSITIVE;
    if (c_type >= 0 && strcmp(vqi_ident_doc_text(doc, r, c_type), "Phrase") != 0)
      k->options |= VQ_IDENT_SCHEME_ELEMENT;
    char name[VQ_CAT_REGEXLIB_NAME_MAX + 1];
    vqi_strlcpy(name, vqi_ident_doc_text(doc, r, c_scheme), sizeof name);
    uint32_t index = VQ_IDENT_NONE;
    int rc = vqi_scheme_instantiate(h, name, k->options, -1, 0, NULL, 0, &index);
    if (rc < 0) {
      last = VQI_ERROR(h, rc, VQ_MSG_IDENT_SCHEME, name, VQ_IDENT_TYPE_NAME, defn->name);
      if (vqi_error_is_critical(rc)) return rc;
      continue;
    }
    k->scheme_index = index;
  }
  return last;
}

/* A grammar instantiation for a pattern; message 190 on failure. */
static int grammar_take(vq_session* h, const vq_defn* defn, const char* name, uint32_t* index) {
  *index = VQ_IDENT_NONE;
  uint32_t got = VQ_IDENT_NONE;
  int rc = vqi_grammar_instantiate(h, name, NULL, &got);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_IDENT_GRAMMAR, name, VQ_IDENT_TYPE_NAME, defn->name);
  *index = got;
  return 0;
}

/* The id of abbr in the pattern's grammar (loaded now), none when it has
** none or no grammar. */
static uint32_t category_id(vq_session* h, uint32_t grammar_index, const char* abbr) {
  if (grammar_index == VQ_IDENT_NONE) return VQ_IDENT_NONE;
  vq_library_stub* grammar = NULL;
  if (vqi_grammar_get(h, grammar_index, &grammar) < 0 || !grammar) return VQ_IDENT_NONE;
  int32_t id = vqi_grammar_category_index_get(grammar, abbr);
  return id < 0 ? VQ_IDENT_NONE : (uint32_t)id;
}

/* Step 5: "Entity Categories" (a level-8 document without "Grammar" records
** the warning 200, which the read's result does not show). */
static int patterns_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                         vq_identification_defn_part* part) {
  const vq_xml* doc = vqi_ident_doc_list(element, D_PATTERNS, 0);
  if (!doc || doc->data_length <= 0)
    return VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_IDENT_NO_PATTERNS, VQ_IDENT_TYPE_NAME, defn->name);
  const char* required[] = {C_ENTITY, C_CATEGORY, C_WEIGHT};
  for (int i = 0; i < 3; i++)
    if (vqi_ident_doc_column(doc, required[i]) < 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_PATTERN_COLUMN, required[i], doc->file_type,
                       VQ_IDENT_TYPE_NAME, defn->name);
  int32_t c_entity = vqi_ident_doc_column(doc, C_ENTITY), c_cat = vqi_ident_doc_column(doc, C_CATEGORY),
          c_weight = vqi_ident_doc_column(doc, C_WEIGHT), c_sought = vqi_ident_doc_column(doc, C_SOUGHT),
          c_search = vqi_ident_doc_column(doc, C_SEARCH), c_stop = vqi_ident_doc_column(doc, C_STOP),
          c_grammar = vqi_ident_doc_column(doc, C_GRAMMAR);
  int level8 = defn->format_level >= 8;
  if (level8 && c_grammar < 0) {
    /* A warning that leaves the read's result as it is. */
    (void)VQI_ERROR(h, VQ_W_IDENT_NO_GRAMMAR, VQ_MSG_IDENT_PATTERN_COLUMN, C_GRAMMAR,
                    doc->file_type, VQ_IDENT_TYPE_NAME, defn->name);
  }
  part->patterns = (vq_ident_pattern*)calloc((size_t)doc->data_length, sizeof *part->patterns);
  if (!part->patterns)
    return vqi_ident_doc_memory_error(h, "Allocating memory for identity patterns of identification definition %s.",
                        defn);
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_ident_pattern* p = &part->patterns[part->pattern_count];
    vqi_ident_pattern_init(p, part->pattern_count);
    part->pattern_count++;
    if (level8 && c_grammar >= 0 && vqi_ident_doc_text(doc, r, c_grammar)[0]) {
      int rc = grammar_take(h, defn, vqi_ident_doc_text(doc, r, c_grammar), &p->grammar_index);
      if (rc < 0) {
        last = rc;
        if (vqi_error_is_critical(rc)) return rc;
      }
    }
    vqi_utf8_copy(p->root_cat, vqi_ident_doc_text(doc, r, c_cat), sizeof p->root_cat);
    p->root_cat_id = category_id(h, p->grammar_index, p->root_cat);
    if (c_sought >= 0) {
      vqi_utf8_copy(p->sought_cat, vqi_ident_doc_text(doc, r, c_sought), sizeof p->sought_cat);
      p->sought_cat_id = category_id(h, p->grammar_index, p->sought_cat);
    } else {
      memcpy(p->sought_cat, p->root_cat, sizeof p->sought_cat);
      p->sought_cat_id = p->root_cat_id;
    }
    if (value_lookup(part, vqi_ident_doc_text(doc, r, c_entity), &p->id_val) < 0) last = VQ_E_GENERIC;
    if (strcmp(vqi_ident_doc_text(doc, r, c_search), "Phrase") == 0) p->options |= VQ_IDENT_SEARCH_PHRASE;
    p->weight = vqi_ident_doc_u32(doc, r, c_weight);
    p->stop = vqi_ident_doc_u32(doc, r, c_stop) != 0 ? 1 : 0;
    /* Without the parameter columns the pattern keeps the defaults. */
    if (level8) (void)vqi_parse_opt_params_record_read(h, doc, r, &p->opt_params);
  }
  return last;
}

/* Step 7: below level 8 the definition's "Grammar" and parse values go
** into every pattern, each pattern holding its own instantiation. */
static int legacy_grammar_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                               vq_identification_defn_part* part) {
  vq_parse_opt_params params;
  vqi_parse_opt_params_init(&params);
  if (vqi_parse_opt_params_props_read(h, element, &params) < 0) vqi_parse_opt_params_init(&params);
  char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
  vqi_strlcpy(name, vqi_xml_getprop(h, element, P_GRAMMAR), sizeof name);
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_ident_pattern* p = &part->patterns[i];
    p->grammar_index = VQ_IDENT_NONE;
    vqi_parse_opt_params_record_copy(&params, &p->opt_params);
    if (!name[0]) continue;
    int rc = grammar_take(h, defn, name, &p->grammar_index);
    if (rc < 0) return rc;
    p->root_cat_id = category_id(h, p->grammar_index, p->root_cat);
    p->sought_cat_id = category_id(h, p->grammar_index, p->sought_cat);
  }
  return 0;
}

/* Reads the type part in the order of its steps. 105 when a step noted
** something, else 0; a critical code ends the read. */
int vqi_identification_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (part) {
    (void)part_release(h, part, 0);
  } else {
    int rc = vqi_identification_defn_part_init(h, defn);
    if (rc < 0) return rc;
    part = (vq_identification_defn_part*)defn->part;
  }
  int any = 0, noted = 0;
  defn->format_level = vqi_identification_defn_level_from_algorithm(element->file_type);
  /* The catalogue text of 1466 takes a name and a number; the name is
  ** the definition's. */
  if (defn->format_level == 0)
    NOTE(VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_IDENT_ALGORITHM, defn->name, 0));
  if (defn->format_level >= 8 && vqi_ptrarray_count(&defn->default_categories) == 0)
    NOTE(VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_IDENT_NO_DEFAULT_CATS, VQ_IDENT_TYPE_NAME, defn->name));
  NOTE(values_read(h, element, defn, part));
  NOTE(known_read(h, element, defn, part));
  NOTE(patterns_read(h, element, defn, part));
  NOTE(vqi_ident_doc_cat_regexlibs_read(h, element, defn, &part->cat_regexlibs,
                                        &part->cat_regexlib_count,
                                        "Allocating memory for cat regexlibs of ident defn %s.",
                                        "Alloc'ing memory for cat regexlib of ident defn %s.", &any,
                                        &noted));
  if (defn->format_level < 8) NOTE(legacy_grammar_read(h, element, defn, part));
  if (h->options & VQ_OPT_LOAD_NOW) NOTE(vqi_identification_defn_configure(h, defn));
  return any ? VQ_W_NOTES : 0;
}
#undef NOTE

/* ======================================================================
** Writing
*/


static int values_write(vq_session* h, vq_xml* element, const vq_identification_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_VALUES, LIST_VERSION, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_DESC, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_VALUE, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_DEFAULT, VQ_XML_TYPE_INT);
  for (uint32_t i = 0; rc == 0 && i < part->value_count; i++) {
    vq_xml_field f[3] = {vqi_ident_doc_text_field(part->values[i].desc), vqi_ident_doc_text_field(part->values[i].value),
                         vqi_ident_doc_int_field((int32_t)part->values[i].dflt_flag)};
    rc = vqi_xml_addrec(h, doc, NULL, NULL, f);
  }
  return vqi_ident_doc_embed(h, element, NULL, doc, rc);
}

static int known_write(vq_session* h, vq_xml* element, const vq_defn* defn,
                       const vq_identification_defn_part* part) {
  uint32_t with_type = 0;
  if (defn->version[0]) {
    uint32_t older = 1;
    (void)vqi_version_compare(defn->version, SCHEME_TYPE_VERSION, &older);
    uint32_t same = 0;
    (void)vqi_version_compare(SCHEME_TYPE_VERSION, defn->version, &same);
    with_type = !older || same; /* "9.6" or later */
  }
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_KNOWN, LIST_VERSION, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_SCHEME, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_CASE, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_ENTITY, VQ_XML_TYPE_STRING);
  if (rc == 0 && with_type) rc = vqi_xml_addcol(h, doc, C_SCHEME_TYPE, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->known_identity_count; i++) {
    const vq_ident_known_identity* k = &part->known_identities[i];
    vq_xml_field f[4] = {
        vqi_ident_doc_text_field(vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, k->scheme_index)),
        vqi_ident_doc_text_field((k->options & VQ_IDENT_CASE_INSENSITIVE) ? "Yes" : "No"),
        vqi_ident_doc_text_field(value_name(part, k->value_index)),
        vqi_ident_doc_text_field((k->options & VQ_IDENT_SCHEME_ELEMENT) ? "Element" : "Phrase")};
    rc = vqi_xml_addrec(h, doc, NULL, NULL, f);
  }
  return vqi_ident_doc_embed(h, element, NULL, doc, rc);
}

static int patterns_write(vq_session* h, vq_xml* element,
                          const vq_identification_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_PATTERNS, LIST_VERSION, &doc);
  if (rc != 0) return rc;
  const char* texts[] = {C_CATEGORY, C_SOUGHT, C_ENTITY};
  for (int i = 0; rc == 0 && i < 3; i++) rc = vqi_xml_addcol(h, doc, texts[i], VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_WEIGHT, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_SEARCH, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_STOP, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_GRAMMAR, VQ_XML_TYPE_STRING);
  vq_xml_field* fields = (vq_xml_field*)calloc(7, sizeof *fields);
  uint32_t capacity = 7, added = 0;
  if (!fields && rc == 0) rc = VQ_E_MEMORY;
  if (rc == 0) rc = vqi_parse_opt_params_layout_add(h, doc, 7, &fields, &capacity, &added);
  for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++) {
    const vq_ident_pattern* p = &part->patterns[i];
    fields[0] = vqi_ident_doc_text_field(p->root_cat);
    fields[1] = vqi_ident_doc_text_field(p->sought_cat);
    fields[2] = vqi_ident_doc_text_field(value_name(part, p->id_val));
    fields[3] = vqi_ident_doc_int_field((int32_t)p->weight);
    fields[4] = vqi_ident_doc_text_field((p->options & VQ_IDENT_SEARCH_PHRASE) ? "Phrase" : "Element");
    fields[5] = vqi_ident_doc_int_field((int32_t)p->stop);
    fields[6] = vqi_ident_doc_text_field(vqi_ident_doc_library_name(h, VQ_LIB_GRAMMAR, p->grammar_index));
    rc = vqi_parse_opt_params_record_fill(h, &p->opt_params, 7, fields);
    if (rc == 0) rc = vqi_xml_addrec(h, doc, NULL, NULL, fields);
  }
  free(fields);
  return vqi_ident_doc_embed(h, element, NULL, doc, rc);
}

/* Writes the file form in its order; 0 or the first failure. */
int vqi_identification_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part) return 0;
  int rc = 0;
  if (defn->format_level < 8) {
    for (uint32_t i = 0; i < part->pattern_count; i++)
      if (part->patterns[i].grammar_index != VQ_IDENT_NONE) {
        rc = vqi_xml_addprop(h, doc, P_GRAMMAR,
                             vqi_ident_doc_library_name(h, VQ_LIB_GRAMMAR, part->patterns[i].grammar_index));
        break;
      }
    for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++)
      if (part->patterns[i].opt_params.override_on) {
        rc = vqi_parse_opt_params_props_write(h, doc, &part->patterns[i].opt_params);
        break;
      }
  }
  if (rc == 0)
    rc = vqi_cat_regexlib_list_write(h, doc, D_CATREGEX, D_CATREGEX, LIST_VERSION,
                                     part->cat_regexlibs, part->cat_regexlib_count);
  if (rc == 0) rc = values_write(h, doc, part);
  if (rc == 0) rc = known_write(h, doc, defn, part);
  if (rc == 0) rc = patterns_write(h, doc, part);
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Comparing
*/

static void raise_to(uint32_t* status, uint32_t to) {
  if (to > *status) *status = to;
}

/* 1 when the value names of two indexes differ; an index without value
** differs unless the other has none either. */
static int names_differ(const vq_identification_defn_part* a, uint32_t ia,
                        const vq_identification_defn_part* b, uint32_t ib) {
  const vq_ident_value* va = vqi_ident_value_at(a, ia);
  const vq_ident_value* vb = vqi_ident_value_at(b, ib);
  if (!va || !vb) return !va != !vb;
  return strcmp(va->value, vb->value) != 0;
}

/* Values pair one to one: each value of b matches at most one of a. */
static int values_differ(const vq_identification_defn_part* a,
                         const vq_identification_defn_part* b) {
  if (a->value_count != b->value_count) return 1;
  if (a->value_count == 0) return 0;
  unsigned char* used = (unsigned char*)calloc(b->value_count, 1);
  if (!used) return 1;
  uint32_t pairs = 0;
  for (uint32_t i = 0; i < a->value_count; i++)
    for (uint32_t j = 0; j < b->value_count; j++) {
      if (used[j]) continue;
      const vq_ident_value* x = &a->values[i];
      const vq_ident_value* y = &b->values[j];
      if (strcmp(x->value, y->value) == 0 && x->dflt_flag == y->dflt_flag &&
          strcmp(x->desc, y->desc) == 0) {
        used[j] = 1;
        pairs++;
        break;
      }
    }
  free(used);
  return pairs != a->value_count;
}

/* Status 0 same, 1 differs, 2 a library of b is among the items copied.
** Always 0 unless a library check fails. */
int vqi_identification_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                         const vq_defn* b, struct vq_zmei_item** items,
                                         uint32_t item_count, uint32_t* level) {
  const vq_identification_defn_part* pa = vqi_identification_defn_part_of(a);
  const vq_identification_defn_part* pb = vqi_identification_defn_part_of(b);
  if (!h || !other || !level) return 0;
  if (!pa || !pb) {
    if (!pa != !pb) raise_to(level, 1);
    return 0;
  }
  uint32_t status = 0;
  for (uint32_t i = 0; i < pb->pattern_count + pb->known_identity_count; i++) {
    int is_pattern = i < pb->pattern_count;
    uint32_t index = is_pattern ? pb->patterns[i].grammar_index
                                : pb->known_identities[i - pb->pattern_count].scheme_index;
    if (index == VQ_IDENT_NONE) continue;
    uint32_t hit = 0;
    int rc = vqi_library_zmei_item_check(other, h, index, is_pattern ? VQ_LIB_GRAMMAR : VQ_LIB_SCHEME,
                                         items, item_count, &hit);
    if (rc < 0) return rc;
    if (hit) {
      raise_to(level, 2);
      return 0;
    }
  }
  if (pa->value_count != pb->value_count || pa->known_identity_count != pb->known_identity_count ||
      pa->pattern_count != pb->pattern_count || a->format_level != b->format_level)
    raise_to(&status, 1);
  uint32_t cat = 0;
  int rc = vqi_cat_regexlib_list_compare(h, other, pa->cat_regexlibs, pa->cat_regexlib_count,
                                         pb->cat_regexlibs, pb->cat_regexlib_count, items,
                                         item_count, &cat);
  if (rc < 0) return rc;
  raise_to(&status, cat);
  if (values_differ(pa, pb)) raise_to(&status, 1);
  if (pa->known_identity_count == pb->known_identity_count) {
    for (uint32_t i = 0; i < pa->known_identity_count; i++) {
      const vq_ident_known_identity* x = &pa->known_identities[i];
      const vq_ident_known_identity* y = &pb->known_identities[i];
      if (x->options != y->options || names_differ(pa, x->value_index, pb, y->value_index))
        raise_to(&status, 1);
      uint32_t one = 0;
      rc = vqi_library_zmei_compare(h, other, x->scheme_index, y->scheme_index, VQ_LIB_SCHEME,
                                    items, item_count, &one);
      if (rc < 0) return rc;
      raise_to(&status, one);
    }
  }
  if (pa->pattern_count == pb->pattern_count) {
    for (uint32_t i = 0; i < pa->pattern_count; i++) {
      const vq_ident_pattern* x = &pa->patterns[i];
      const vq_ident_pattern* y = &pb->patterns[i];
      if (x->options != y->options || x->stop != y->stop || x->weight != y->weight ||
          strcmp(x->root_cat, y->root_cat) != 0 || strcmp(x->sought_cat, y->sought_cat) != 0 ||
          names_differ(pa, x->id_val, pb, y->id_val))
        raise_to(&status, 1);
      uint32_t differs = 0;
      if (vqi_parse_opt_params_compare(h, &x->opt_params, &y->opt_params, &differs) >= 0 &&
          differs)
        raise_to(&status, 1);
      uint32_t one = 0;
      rc = vqi_library_zmei_compare(h, other, x->grammar_index, y->grammar_index, VQ_LIB_GRAMMAR,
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

/* Steps 2 to 4, under the write lock. */
static int configure_locked(vq_session* h, vq_defn* defn, vq_identification_defn_part* part) {
  uint32_t normalization = defn->format_level >= 7 ? defn->normalization_regexlib_count : 0;
  int rc = vqi_ident_analyzer_configure(h, defn, part->morph_analyzer, normalization,
                                        part->cat_regexlibs, part->cat_regexlib_count);
  if (rc < 0) return rc;
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_ident_pattern* p = &part->patterns[i];
    if (p->grammar_index == VQ_IDENT_NONE) continue;
    vq_library_stub* grammar = NULL;
    if ((rc = vqi_grammar_get(h, p->grammar_index, &grammar)) < 0) return rc;
    const char* texts[2] = {p->root_cat, p->sought_cat};
    uint32_t* ids[2] = {&p->root_cat_id, &p->sought_cat_id};
    for (int t = 0; t < 2; t++) {
      int32_t id = vqi_grammar_category_index_get(grammar, texts[t]);
      if (id < 0) return VQI_ERROR(h, VQ_E_NOT_FOUND, VQ_MSG_IDENT_CATEGORY, grammar->name, texts[t]);
      *ids[t] = (uint32_t)id;
    }
    rc = vqi_ident_parser_take(h, p->grammar_index, p->root_cat_id, &p->opt_params, &p->parser);
    if (rc < 0) return rc;
  }
  return 0;
}

/* The locked steps of configure for the shared one-time run. */
static int configure_step(vq_session* h, vq_defn* defn) {
  return configure_locked(h, defn, vqi_identification_defn_part_of(defn));
}

/* See vqi_ident.h. */
int vqi_identification_defn_configure(vq_session* h, vq_defn* defn) {
  vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  return vqi_ident_configure_once(h, defn, &part->configured, &part->configure_runs,
                                  configure_step);
}

/* ======================================================================
** Accessors of the run time
*/

int vqi_identification_defn_value_get(vq_session* h, const vq_defn* defn, uint32_t index,
                                      vq_ident_value* out) {
  (void)h;
  const vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part || !out) return VQ_E_ARG;
  if (index >= part->value_count) return VQ_E_RANGE;
  *out = part->values[index];
  return 0;
}

int vqi_identification_defn_pattern_get(vq_session* h, const vq_defn* defn, uint32_t index,
                                        vq_ident_pattern* out) {
  (void)h;
  const vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part || !out) return VQ_E_ARG;
  if (index >= part->pattern_count) return VQ_E_RANGE;
  *out = part->patterns[index];
  return 0;
}

/* The first value of that name byte for byte; -1 and none otherwise. */
int vqi_identification_defn_value_index_find(vq_session* h, const vq_defn* defn,
                                             const char* name, uint32_t* index) {
  if (!h) return VQ_E_NULL_HANDLE;
  const vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part || !name || !index) return VQ_E_ARG;
  for (uint32_t i = 0; i < part->value_count; i++)
    if (strcmp(part->values[i].value, name) == 0) {
      *index = i;
      return 0;
    }
  *index = VQ_IDENT_NONE;
  return VQ_E_GENERIC;
}

/* The grammar category of a pattern's root (which 0) or sought (1) id. */
static int pattern_cat_get(vq_session* h, const vq_defn* defn, uint32_t index, int which,
                           vq_grammar_category** out) {
  const vq_identification_defn_part* part = vqi_identification_defn_part_of(defn);
  if (!part || !out) return VQ_E_ARG;
  *out = NULL;
  if (index >= part->pattern_count) return VQ_E_RANGE;
  const vq_ident_pattern* p = &part->patterns[index];
  if (p->grammar_index == VQ_IDENT_NONE) return 0;
  vq_library_stub* grammar = NULL;
  int rc = vqi_grammar_get(h, p->grammar_index, &grammar);
  if (rc < 0) return rc;
  uint32_t id = which ? p->sought_cat_id : p->root_cat_id;
  *out = id == VQ_IDENT_NONE ? NULL : vqi_grammar_category_get(grammar, (int32_t)id);
  return 0;
}

int vqi_identification_defn_pattern_root_cat_get(vq_session* h, const vq_defn* defn,
                                                 uint32_t index, vq_grammar_category** out) {
  return pattern_cat_get(h, defn, index, 0, out);
}

int vqi_identification_defn_pattern_sought_cat_get(vq_session* h, const vq_defn* defn,
                                                   uint32_t index, vq_grammar_category** out) {
  return pattern_cat_get(h, defn, index, 1, out);
}

/* The whole-string list: normalization below level 6, else preprocessing. */
static uint32_t preproc_count(const vq_defn* defn) {
  return defn->format_level < 6 ? defn->normalization_regexlib_count
                                : defn->preprocessing_regexlib_count;
}

int vqi_identification_defn_preproc_count_of(vq_session* h, const vq_defn* defn,
                                             uint32_t* count) {
  (void)h;
  if (!defn || !count) return VQ_E_ARG;
  *count = preproc_count(defn);
  return 0;
}

int vqi_identification_defn_preproc_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_IDENTIFICATION, index, &defn);
  if (rc != 0) return rc;
  return vqi_identification_defn_preproc_count_of(h, defn, count);
}

int vqi_identification_defn_preproc_regexlib_get(vq_session* h, const vq_defn* defn,
                                                 uint32_t entry, uint32_t* regexlib) {
  (void)h;
  if (!defn || !regexlib) return VQ_E_ARG;
  if (entry == VQ_IDENT_NONE) {
    *regexlib = VQ_IDENT_NONE;
    return 0;
  }
  if (entry >= preproc_count(defn)) return VQ_E_RANGE;
  *regexlib = defn->format_level < 6 ? defn->normalization_regexlibs[entry]
                                     : defn->preprocessing_regexlibs[entry];
  return 0;
}
