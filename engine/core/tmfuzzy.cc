/*
** Fuzzy-lookup parameters of a vocabulary reference: enabled flag,
** threshold in percent (80 by default) and the category abbreviations a
** fuzzy match is restricted to; and their four forms in definition files
** (vocabulary list record, category list record, token record, older
** definition properties). See vqi_fuzzy.h.
**
** Tested by ../libraries/vocab_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqi_fuzzy.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmfuzzy";

/* ---- the record -------------------------------------------------------- */

/* Disabled, threshold 80, no names. 0. */
int vqi_fuzzy_vocab_lookup_params_init(vq_session* h, vq_fuzzy_vocab_lookup_params* params) {
  (void)h;
  if (!params) return VQ_E_ARG;
  params->enabled = 0;
  params->threshold = VQ_FUZZY_VOCAB_THRESHOLD_DEFAULT;
  params->categories = NULL;
  params->category_count = 0;
  return 0;
}

/* Releases the names and their array; count 0. 0. */
int vqi_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h,
                                                  vq_fuzzy_vocab_lookup_params* params) {
  (void)h;
  if (!params) return VQ_E_ARG;
  for (uint32_t i = 0; params->categories && i < params->category_count; i++)
    free(params->categories[i]);
  free(params->categories);
  params->categories = NULL;
  params->category_count = 0;
  return 0;
}

/* The names are released; enabled flag and threshold stay. 0. */
int vqi_fuzzy_vocab_lookup_params_free(vq_session* h, vq_fuzzy_vocab_lookup_params* params) {
  return vqi_fuzzy_vocab_lookup_params_cats_delete_all(h, params);
}

/* Free, then init. 0. */
int vqi_fuzzy_vocab_lookup_params_reset(vq_session* h, vq_fuzzy_vocab_lookup_params* params) {
  vqi_fuzzy_vocab_lookup_params_free(h, params);
  return vqi_fuzzy_vocab_lookup_params_init(h, params);
}

/* The flag and the threshold; the threshold reads 80 while disabled. 0. */
int vqi_fuzzy_vocab_lookup_params_get(vq_session* h, const vq_fuzzy_vocab_lookup_params* params,
                                      uint32_t* enabled, uint32_t* threshold) {
  (void)h;
  if (!params) return VQ_E_ARG;
  if (enabled) *enabled = params->enabled;
  if (threshold)
    *threshold = params->enabled ? params->threshold : VQ_FUZZY_VOCAB_THRESHOLD_DEFAULT;
  return 0;
}

/* Stores the flag; the threshold only when enabling (no range check). 0. */
int vqi_fuzzy_vocab_lookup_params_set(vq_session* h, vq_fuzzy_vocab_lookup_params* params,
                                      uint32_t enabled, uint32_t threshold) {
  (void)h;
  if (!params) return VQ_E_ARG;
  params->enabled = enabled ? 1 : 0;
  if (enabled) params->threshold = threshold;
  return 0;
}

/* Appends a copy of name of length bytes. 0 or -600 (names so far kept). */
static int cat_add_n(vq_fuzzy_vocab_lookup_params* params, const char* name, size_t length) {
  if (params->category_count >= 0x7FFFFFFFu) return VQ_E_MEMORY;
  char* copy = (char*)malloc(length + 1);
  if (!copy) return VQ_E_MEMORY;
  memcpy(copy, name, length);
  copy[length] = '\0';
  char** grown = (char**)realloc(params->categories,
                                 (size_t)(params->category_count + 1) * sizeof *grown);
  if (!grown) {
    free(copy);
    return VQ_E_MEMORY;
  }
  grown[params->category_count++] = copy;
  params->categories = grown;
  return 0;
}

/* Appends a copy of name, unchanged. 0, -802 or -600. */
int vqi_fuzzy_vocab_lookup_params_cat_add(vq_session* h, vq_fuzzy_vocab_lookup_params* params,
                                          const char* name) {
  (void)h;
  if (!params || !name) return VQ_E_ARG;
  return cat_add_n(params, name, strlen(name));
}

int vqi_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h,
                                                const vq_fuzzy_vocab_lookup_params* params,
                                                uint32_t* count) {
  (void)h;
  if (!params || !count) return VQ_E_ARG;
  *count = params->category_count;
  return 0;
}

/* Copies name position into buffer (size bytes, terminated). -800 for a
** position at or past the count; -805 when the name does not fit (the
** buffer then holds its cut start). */
int vqi_fuzzy_vocab_lookup_params_cat_get(vq_session* h,
                                          const vq_fuzzy_vocab_lookup_params* params,
                                          uint32_t position, char* buffer, uint32_t size) {
  (void)h;
  if (!params || !buffer || size == 0) return VQ_E_ARG;
  buffer[0] = '\0';
  if (position >= params->category_count) return VQ_E_RANGE;
  const char* name = params->categories[position];
  size_t length = strlen(name);
  if (length >= size) {
    size_t cut = vqi_utf8_cut(name, size - 1);
    memcpy(buffer, name, cut);
    buffer[cut] = '\0';
    return VQ_E_NAME_TOO_LONG;
  }
  memcpy(buffer, name, length + 1);
  return 0;
}

/* Copies flag, threshold and every name; the target's earlier names are
** released first. -600 (names copied so far kept). */
int vqi_fuzzy_vocab_lookup_params_copy(vq_session* h, const vq_fuzzy_vocab_lookup_params* source,
                                       vq_fuzzy_vocab_lookup_params* target) {
  if (!source || !target) return VQ_E_ARG;
  if (source == target) return 0;
  vqi_fuzzy_vocab_lookup_params_free(h, target);
  target->enabled = source->enabled;
  target->threshold = source->threshold;
  for (uint32_t i = 0; i < source->category_count; i++) {
    int rc = cat_add_n(target, source->categories[i], strlen(source->categories[i]));
    if (rc < 0) return rc;
  }
  return 0;
}

/* *differs 0 when both are absent, or both present with equal flags,
** thresholds, counts and every name of a among b's names; else 1. 0. */
int vqi_fuzzy_vocab_lookup_params_compare(const vq_fuzzy_vocab_lookup_params* a,
                                          const vq_fuzzy_vocab_lookup_params* b,
                                          uint32_t* differs) {
  if (!differs) return VQ_E_ARG;
  *differs = 0;
  if (!a && !b) return 0;
  *differs = 1;
  if (!a || !b) return 0;
  if (a->enabled != b->enabled || a->threshold != b->threshold ||
      a->category_count != b->category_count)
    return 0;
  for (uint32_t i = 0; i < a->category_count; i++) {
    uint32_t seen = 0;
    for (uint32_t j = 0; j < b->category_count && !seen; j++)
      seen = strcmp(a->categories[i], b->categories[j]) == 0;
    if (!seen) return 0;
  }
  *differs = 0;
  return 0;
}

/* ---- record forms ------------------------------------------------------- */

/* The record at index, or none. */
static const vq_xml_rec* record_at(const vq_xml* doc, int32_t record) {
  if (!doc || record < 0 || record >= doc->data_length || !doc->records) return NULL;
  return &doc->records[record];
}

/* The text of column c of rec (empty when absent or not a text). */
static const char* field_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (!rec || !rec->fields || c < 0 || c >= doc->width) return "";
  if (rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text) return "";
  return rec->fields[c].text;
}

/* The number of column c of rec (0 when absent or not a number). */
static int32_t field_number(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (!rec || !rec->fields || c < 0 || c >= doc->width) return 0;
  if (rec->fields[c].type != VQ_XML_TYPE_INT) return 0;
  return rec->fields[c].number;
}

/* Form 1: "Yes" enables with the threshold field; any other text leaves
** the parameters disabled with their threshold. -1 when a column is
** missing. */
int vqi_fuzzy_vocab_lookup_params_record_read(vq_session* h, const vq_xml* doc, int32_t record,
                                              vq_fuzzy_vocab_lookup_params* params) {
  (void)h;
  if (!doc || !params) return VQ_E_ARG;
  int32_t c_enabled = -1, c_threshold = -1;
  if (vqi_xml_col_index_get(doc, VQ_FUZZY_COL_ENABLED, &c_enabled) != 0 ||
      vqi_xml_col_index_get(doc, VQ_FUZZY_COL_THRESHOLD, &c_threshold) != 0)
    return VQ_E_GENERIC;
  const vq_xml_rec* rec = record_at(doc, record);
  if (strcmp(field_text(doc, rec, c_enabled), "Yes") == 0) {
    params->enabled = 1;
    params->threshold = (uint32_t)field_number(doc, rec, c_threshold);
  } else {
    params->enabled = 0;
  }
  return 0;
}

/* Replaces the names by the ','-separated pieces of text: every piece
** before a ',' (an empty one too) and a non-empty last piece. The text is
** not changed. -600. */
static int cats_split(vq_session* h, vq_fuzzy_vocab_lookup_params* params, const char* text) {
  vqi_fuzzy_vocab_lookup_params_cats_delete_all(h, params);
  const char* p = text;
  for (;;) {
    const char* comma = strchr(p, ',');
    if (!comma) {
      if (*p) return cat_add_n(params, p, strlen(p));
      return 0;
    }
    int rc = cat_add_n(params, p, (size_t)(comma - p));
    if (rc < 0) return rc;
    p = comma + 1;
  }
}

/* Form 2, only into enabled parameters: -1 without the column; else the
** names of the field replace the list. */
int vqi_fuzzy_vocab_lookup_params_cats_record_read(vq_session* h, const vq_xml* doc,
                                                   int32_t record,
                                                   vq_fuzzy_vocab_lookup_params* params) {
  if (!doc || !params) return VQ_E_ARG;
  if (!params->enabled) return 0;
  int32_t c = -1;
  if (vqi_xml_col_index_get(doc, VQ_FUZZY_COL_CATS, &c) != 0) return VQ_E_GENERIC;
  return cats_split(h, params, field_text(doc, record_at(doc, record), c));
}

/* Form 3: forms 1 and 2 from one record; a missing column fails with -1
** (the category column only after a "Yes"). */
int vqi_fuzzy_vocab_lookup_params_record_read_all(vq_session* h, const vq_xml* doc,
                                                  int32_t record,
                                                  vq_fuzzy_vocab_lookup_params* params) {
  int rc = vqi_fuzzy_vocab_lookup_params_record_read(h, doc, record, params);
  if (rc < 0) return rc;
  return vqi_fuzzy_vocab_lookup_params_cats_record_read(h, doc, record, params);
}

/* Form 4: "Fuzzy Vocab Threshold" present and not empty enables with its
** decimal value, else disabled; the records of the embedded element
** "Fuzzy Vocab Category List" are the names (upper-cased, at most 128
** bytes each). -600. */
int vqi_fuzzy_vocab_lookup_params_props_read(vq_session* h, const vq_xml* element,
                                             vq_fuzzy_vocab_lookup_params* params) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !params) return VQ_E_ARG;
  const char* threshold = vqi_xml_getprop(h, element, VQ_FUZZY_COL_THRESHOLD);
  if (threshold && threshold[0]) {
    params->enabled = 1;
    params->threshold = (uint32_t)strtoul(threshold, NULL, 10);
  } else {
    params->enabled = 0;
  }
  const vq_xml* list = vqi_xml_ref_doc_get(element, VQ_FUZZY_COL_CATS);
  if (!list) return 0;
  vqi_fuzzy_vocab_lookup_params_cats_delete_all(h, params);
  for (int32_t i = 0; i < list->data_length; i++) {
    const vq_xml_rec* rec = &list->records[i];
    const char* value = rec->value ? rec->value : rec->key;
    if (!value) continue;
    char name[VQ_VOCAB_ABBREV_MAX + 1];
    size_t cut = strlen(value);
    if (cut > VQ_VOCAB_ABBREV_MAX) cut = vqi_utf8_cut(value, VQ_VOCAB_ABBREV_MAX);
    memcpy(name, value, cut);
    name[cut] = '\0';
    vqi_ascii_case(h, name, 0);
    int rc = cat_add_n(params, name, strlen(name));
    if (rc < 0) return rc;
  }
  return 0;
}

/* Writes "Fuzzy Vocab Threshold" (decimal) when enabled. */
int vqi_fuzzy_vocab_lookup_params_props_write(vq_session* h, vq_xml* element,
                                              const vq_fuzzy_vocab_lookup_params* params) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !params) return VQ_E_ARG;
  if (!params->enabled) return 0;
  char number[VQ_INT_TEXT_SIZE];
  return vqi_xml_addprop(h, element, VQ_FUZZY_COL_THRESHOLD,
                         vqi_int_to_text((int32_t)params->threshold, number));
}

int vqi_fuzzy_vocab_lookup_params_layout_add(vq_session* h, vq_xml* doc, uint32_t* count) {
  if (count) *count = 0;
  int rc = vqi_xml_addcol(h, doc, VQ_FUZZY_COL_ENABLED, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_FUZZY_COL_THRESHOLD, VQ_XML_TYPE_INT);
  if (rc == 0 && count) *count = 2;
  return rc;
}

int vqi_fuzzy_vocab_lookup_params_cats_layout_add(vq_session* h, vq_xml* doc, uint32_t* count) {
  if (count) *count = 0;
  int rc = vqi_xml_addcol(h, doc, VQ_FUZZY_COL_CATS, VQ_XML_TYPE_STRING);
  if (rc == 0 && count) *count = 1;
  return rc;
}

int vqi_fuzzy_vocab_lookup_params_layout_add_all(vq_session* h, vq_xml* doc, uint32_t* count) {
  uint32_t a = 0, b = 0;
  int rc = vqi_fuzzy_vocab_lookup_params_layout_add(h, doc, &a);
  if (rc == 0) rc = vqi_fuzzy_vocab_lookup_params_cats_layout_add(h, doc, &b);
  if (count) *count = a + b;
  return rc;
}

/* "Yes" and the threshold when enabled, "No" and 0 when not. */
int vqi_fuzzy_vocab_lookup_params_record_fill(vq_session* h, vq_xml* doc,
                                              const vq_fuzzy_vocab_lookup_params* params,
                                              uint32_t first, vq_xml_field* fields) {
  (void)h;
  (void)doc;
  if (!params || !fields) return VQ_E_ARG;
  fields[first].type = VQ_XML_TYPE_STRING;
  fields[first].text = (char*)(params->enabled ? "Yes" : "No");
  fields[first + 1].type = VQ_XML_TYPE_INT;
  fields[first + 1].number = params->enabled ? (int32_t)params->threshold : 0;
  return 0;
}

/* The names joined by ',' (sized from their real lengths, in doc's string
** pool); empty when disabled or without names. -600. */
int vqi_fuzzy_vocab_lookup_params_cats_record_fill(vq_session* h, vq_xml* doc,
                                                   const vq_fuzzy_vocab_lookup_params* params,
                                                   uint32_t first, vq_xml_field* fields) {
  if (!doc || !params || !fields) return VQ_E_ARG;
  fields[first].type = VQ_XML_TYPE_STRING;
  fields[first].text = (char*)"";
  if (!params->enabled || params->category_count == 0) return 0;
  size_t length = 1;
  for (uint32_t i = 0; i < params->category_count; i++)
    length += strlen(params->categories[i]) + 1;
  char* joined = (char*)vqi_xml_pool_alloc(doc, length);
  if (!joined) return VQI_ERROR(h, VQ_E_MEMORY, 29, "Fuzzy Vocab Category List");
  size_t used = 0;
  for (uint32_t i = 0; i < params->category_count; i++) {
    if (i > 0) joined[used++] = ',';
    size_t n = strlen(params->categories[i]);
    memcpy(joined + used, params->categories[i], n);
    used += n;
  }
  assert(used < length);
  joined[used] = '\0';
  fields[first].text = joined;
  return 0;
}

int vqi_fuzzy_vocab_lookup_params_record_fill_all(vq_session* h, vq_xml* doc,
                                                  const vq_fuzzy_vocab_lookup_params* params,
                                                  uint32_t first, vq_xml_field* fields) {
  int rc = vqi_fuzzy_vocab_lookup_params_record_fill(h, doc, params, first, fields);
  if (rc == 0) rc = vqi_fuzzy_vocab_lookup_params_cats_record_fill(h, doc, params, first + 2, fields);
  return rc;
}
