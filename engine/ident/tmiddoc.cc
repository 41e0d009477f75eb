/*
** What the definition types of this folder share (vqi_ident_doc.h):
** reading the cells of embedded list documents, building the records the
** types write, the categorization items' read, the one-time configure and
** the whole-string regex libraries of a run.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_error.h"
#include "vqi_extract.h"
#include "vqi_ident_doc.h"
#include "vqi_encoding.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmiddoc";

int32_t vqi_ident_doc_column(const vq_xml* doc, const char* name) {
  int32_t index = -1;
  if (vqi_xml_col_index_get(doc, name, &index) != 0) return -1;
  return index;
}

/* The field (r, c), or none. */
static const vq_xml_field* cell(const vq_xml* doc, int32_t r, int32_t c) {
  if (c < 0 || c >= doc->width || r < 0 || r >= doc->data_length || !doc->records[r].fields)
    return NULL;
  return &doc->records[r].fields[c];
}

const char* vqi_ident_doc_text(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_field* f = cell(doc, r, c);
  if (f && f->type == VQ_XML_TYPE_STRING && f->text) return f->text;
  return "";
}

uint32_t vqi_ident_doc_u32(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_field* f = cell(doc, r, c);
  if (!f) return 0;
  if (f->type == VQ_XML_TYPE_INT) return (uint32_t)f->number;
  if (f->type == VQ_XML_TYPE_STRING && f->text) return (uint32_t)strtoll(f->text, NULL, 10);
  return 0;
}

int vqi_ident_doc_has_cell(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_field* f = cell(doc, r, c);
  if (!f) return 0;
  return f->type == VQ_XML_TYPE_INT || (f->type == VQ_XML_TYPE_STRING && f->text);
}

const vq_xml* vqi_ident_doc_list(const vq_xml* element, const char* type, int need_records) {
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml* doc = element->includes[i].doc;
    if (element->includes[i].kind != VQ_XML_REF_EMBEDDED || !doc) continue;
    if (strcmp(doc->file_type, type) != 0) continue;
    if (need_records && doc->data_length <= 0) continue;
    return doc;
  }
  return NULL;
}

int vqi_ident_doc_memory_error(vq_session* h, const char* format, const vq_defn* defn) {
  char what[VQ_DEFN_NAME_BUFFER + 96];
  snprintf(what, sizeof what, format, defn->name);
  return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
}

vq_xml_field vqi_ident_doc_text_field(const char* text) {
  vq_xml_field f;
  memset(&f, 0, sizeof f);
  f.type = VQ_XML_TYPE_STRING;
  f.text = (char*)text;
  return f;
}

vq_xml_field vqi_ident_doc_int_field(int32_t number) {
  vq_xml_field f;
  memset(&f, 0, sizeof f);
  f.type = VQ_XML_TYPE_INT;
  f.number = number;
  return f;
}

int vqi_ident_doc_embed(vq_session* h, vq_xml* element, const char* include, vq_xml* doc,
                        int rc) {
  if (rc == 0)
    rc = vqi_xml_addref(h, element, include ? include : doc->file_type, VQ_XML_REF_EMBEDDED, doc);
  else (void)vqx_xml_free(h, doc);
  return rc;
}

const char* vqi_ident_doc_library_name(vq_session* h, uint32_t type, uint32_t index) {
  if (index == VQ_DEFN_NONE) return "";
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, type, index, &stub) != 0 || !stub) return "";
  return stub->name;
}

int vqi_ident_doc_cat_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                                     vq_cat_regexlib*** items, uint32_t* count,
                                     const char* memory_list, const char* memory_item, int* any,
                                     int* noted) {
  const vq_xml* doc = vqi_ident_doc_list(element, "Categorization Regexlibs", 1);
  if (!doc) return 0;
  *items = (vq_cat_regexlib**)calloc((size_t)doc->data_length, sizeof **items);
  if (!*items) return vqi_ident_doc_memory_error(h, memory_list, defn);
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
    if (!item) return vqi_ident_doc_memory_error(h, memory_item, defn);
    vqi_cat_regexlib_init(h, item);
    (*items)[(*count)++] = item;
    VQI_IDENT_NOTE(any, noted, vqi_cat_regexlib_read(h, doc, r, item));
  }
  return 0;
}

int vqi_ident_note(vq_session* h, vq_defn* defn, int rc, int* any, int* noted) {
  if (rc != 0) *any = 1;
  int crit = vqi_defn_load_result_note(h, defn, rc, noted);
  return crit < 0 ? crit : 0;
}

int vqi_ident_analyzer_new(vq_session* h, vq_morph_analyzer** out) {
  *out = (vq_morph_analyzer*)calloc(1, sizeof **out);
  if (!*out) return VQ_E_MEMORY;
  (void)vqi_morph_analyzer_init(h, *out);
  return 0;
}

int vqi_ident_configure_once(vq_session* h, vq_defn* defn, uint32_t* configured, uint32_t* runs,
                             int (*step)(vq_session* h, vq_defn* defn)) {
  if (*configured) return 0;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  if (!*configured) {
    rc = step(h, defn);
    if (rc == 0) {
      (*runs)++;
      *configured = 1;
    }
  }
  int released = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : released < 0 ? released : 0;
}

int vqi_ident_preprocess(vq_session* h, uint32_t count, const uint32_t* regexlibs, char* text,
                         vq_preproc_result** results, uint32_t* result_count,
                         uint32_t* any_matched) {
  if (count == 0) return 0;
  if (results) {
    *results = (vq_preproc_result*)calloc(count, sizeof **results);
    if (!*results) return VQ_E_MEMORY;
  }
  char* source = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!source) return VQ_E_MEMORY;
  int rc = 0;
  for (uint32_t i = 0; i < count; i++) {
    vq_library_stub* stub = NULL;
    if ((rc = vqi_regexlib_get(h, regexlibs[i], &stub)) < 0) break;
    rc = 0;
    if (!stub) continue;
    vqi_strlcpy(source, text, VQ_IMPORT_SHORT_BUFFER);
    int applied = 0;
    int matched = vqi_regexlib_apply_rc(h, stub, source, text, 0, NULL, &applied);
    if (applied < 0) {
      rc = applied;
      break;
    }
    text[vqi_utf8_cut(text, strnlen(text, VQ_IMPORT_SHORT_SIZE))] = '\0';
    if (results) {
      vq_preproc_result* r = &(*results)[(*result_count)++];
      vqi_strlcpy(r->text, text, VQ_IMPORT_SHORT_SIZE + 1);
      r->matched = matched ? 1 : 0;
      if (matched) *any_matched = 1;
    }
  }
  free(source);
  return rc;
}

int vqi_ident_analyzer_configure(vq_session* h, const vq_defn* defn, vq_morph_analyzer* analyzer,
                                 uint32_t normalization_count, vq_cat_regexlib* const* items,
                                 uint32_t item_count) {
  for (uint32_t i = 0; i < item_count; i++) {
    int rc = vqi_cat_regexlib_category_resolve(h, items[i], VQ_DEFN_NONE);
    if (rc < 0) return rc;
  }
  (void)vqi_morph_analyzer_set(h, analyzer, normalization_count, defn->normalization_regexlibs,
                               items, item_count, &defn->default_categories, 1,
                               defn->automatic_uppercasing, defn->chopper_index,
                               defn->vocabulary_count, defn->vocabularies, defn->fuzzy_params);
  return 0;
}

int vqi_ident_parser_take(vq_session* h, uint32_t grammar_index, uint32_t root_cat_id,
                          const vq_parse_opt_params* params, vq_parser** slot) {
  vq_parse_opt_params effective;
  (void)vqi_parse_opt_params_resolve(h, params, &effective);
  vq_parser* parser = NULL;
  int rc = vqi_parser_request(h, grammar_index, root_cat_id, &effective, &parser);
  if (rc < 0) return rc;
  vq_parser* old = *slot;
  *slot = parser;
  return old ? vqi_parser_release(h, old) : 0;
}

/* See vqi_ident_doc.h. */
int vqi_ident_defn_release(vq_session* h, vq_defn* defn, uint32_t post, int rc) {
  if (defn && post == VQ_IDENT_POST_CLEAR) {
    vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
    if (part) part->configured = 0;
  }
  return vqi_defx_release(h, defn, rc);
}

