/*
** The type part of gender-analysis definitions (type 2, "Gender
** Analysis") as the definitions store calls it: the element name and its
** edition form, the gender values ("Gender Values"), their read, write,
** copy, compare and free, and the conversion of a definition to the
** per-token layout. The token part is in tmgdrtok.cc. Tested by
** gdrdef_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_gender.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmgdrdef";

/* The element name of the type and its edition form. */
static const char ALGORITHM_NAME[] = "Vazevovizi";
static const char ALGORITHM_EDITION[] =
    "Vazevovizi" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD;

static const char D_VALUES[] = "Gender Values";
static const char LIST_VERSION[] = "7.0";
static const char C_DESC[] = "Description";
static const char C_VALUE[] = "Value";
static const char C_DEFAULT[] = "Default";

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_gender_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* See vqi_gender.h. */
vq_gender_defn_part* vqi_gender_defn_part_of(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_GENDER) return NULL;
  return (vq_gender_defn_part*)defn->part;
}

/* ======================================================================
** Life cycle
*/

static void values_release(vq_gender_defn_part* part) {
  free(part->values);
  part->values = NULL;
  part->value_count = 0;
}

/* An empty part; the format level starts at 0 (old layout). */
int vqi_gender_defn_part_init(vq_session* h, vq_defn* defn) {
  (void)h;
  if (defn->part) {
    values_release((vq_gender_defn_part*)defn->part);
    free(defn->part);
  }
  defn->part = calloc(1, sizeof(vq_gender_defn_part));
  defn->format_level = 0;
  return defn->part ? 0 : VQ_E_MEMORY;
}

/* The values and the part released; the part is none afterwards. */
int vqi_gender_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  (void)h;
  (void)no_refs;
  vq_gender_defn_part* part = (vq_gender_defn_part*)defn->part;
  if (part) {
    values_release(part);
    free(part);
  }
  defn->part = NULL;
  return 0;
}

/* The values and the format level into the target, whose earlier part
** is released; -600 frees the target's part. */
int vqi_gender_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                              uint32_t no_refs) {
  const vq_gender_defn_part* from = vqi_gender_defn_part_of(source);
  (void)vqi_gender_defn_part_free(h, target, no_refs);
  vq_gender_defn_part* to = (vq_gender_defn_part*)calloc(1, sizeof *to);
  target->part = to;
  if (!to) return VQ_E_MEMORY;
  target->format_level = source->format_level;
  if (!from || from->value_count == 0) return 0;
  to->values = (vq_gender_value*)malloc(from->value_count * sizeof *to->values);
  if (!to->values) {
    (void)vqi_gender_defn_part_free(h, target, 1);
    return VQ_E_MEMORY;
  }
  memcpy(to->values, from->values, from->value_count * sizeof *to->values);
  to->value_count = from->value_count;
  return 0;
}

/* ======================================================================
** Reading
*/

/* See vqi_gender.h. */
int32_t vqi_gender_doc_column(const vq_xml* doc, const char* name) {
  int32_t index = -1;
  if (vqi_xml_col_index_get(doc, name, &index) != 0) return -1;
  return index;
}

/* See vqi_gender.h. */
const char* vqi_gender_doc_text(const vq_xml* doc, int32_t r, int32_t c) {
  if (c < 0 || c >= doc->width || !doc->records[r].fields) return "";
  const vq_xml_field* f = &doc->records[r].fields[c];
  if (f->type == VQ_XML_TYPE_STRING && f->text) return f->text;
  return "";
}

/* Number cell (r, c) as a u32, 0 for none. */
static uint32_t cell_u32(const vq_xml* doc, int32_t r, int32_t c) {
  if (c < 0 || c >= doc->width || !doc->records[r].fields) return 0;
  const vq_xml_field* f = &doc->records[r].fields[c];
  if (f->type == VQ_XML_TYPE_INT) return (uint32_t)f->number;
  if (f->type == VQ_XML_TYPE_STRING && f->text) return (uint32_t)strtoll(f->text, NULL, 10);
  return 0;
}

/* See vqi_gender.h. */
const vq_xml* vqi_gender_doc_embedded(const vq_xml* element, const char* type) {
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml* doc = element->includes[i].doc;
    if (element->includes[i].kind == VQ_XML_REF_EMBEDDED && doc && strcmp(doc->file_type, type) == 0)
      return doc;
  }
  return NULL;
}

/* Step 1: the referenced tokenizing definition must be valid; -704 is
** recorded (message 1842, or 1843 for an extraction definition) and the
** definition made not valid. A failure to find the referenced record is
** returned. */
static int tokenizer_check(vq_session* h, vq_defn* defn) {
  if (defn->tokenize_defn_index == VQ_DEFN_NONE) return 0;
  uint32_t type = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
  vq_defn* ref = NULL;
  int rc = vqi_defn_get_by_locale(h, type, (int32_t)defn->locale_code, defn->tokenize_defn_index,
                                  &ref, NULL);
  if (rc < 0) return rc;
  uint32_t valid = 0;
  (void)vqi_defn_valid_of(h, ref, &valid);
  if (valid) return 0;
  defn->valid_flag_info |= VQ_DEFN_INFO_LOAD_NOTE;
  defn->valid = 0;
  (void)VQI_ERROR(h, VQ_E_INVALID_DEFN,
                  defn->uses_extraction_defn ? VQ_MSG_DEFN_EXTRACT_DT : VQ_MSG_DEFN_PARSE_DT,
                  ref->name, defn->name, VQ_GENDER_TYPE_NAME);
  return 0;
}

/* Step 2: "Gender Values". */
static int values_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                       vq_gender_defn_part* part) {
  const vq_xml* doc = vqi_gender_doc_embedded(element, D_VALUES);
  if (!doc || doc->data_length <= 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GENDER_VALUES, defn->name);
  part->values = (vq_gender_value*)calloc((size_t)doc->data_length, sizeof *part->values);
  if (!part->values) {
    char what[VQ_DEFN_NAME_BUFFER + 96];
    snprintf(what, sizeof what,
             "Allocating memory for gender values of gender analysis definition %s.", defn->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  const char* names[3] = {C_DESC, C_VALUE, C_DEFAULT};
  int32_t cols[3];
  for (int i = 0; i < 3; i++)
    if ((cols[i] = vqi_gender_doc_column(doc, names[i])) < 0) {
      values_release(part);
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GENDER_COLUMN, names[i], doc->file_type, defn->name);
    }
  for (int32_t r = 0; r < doc->data_length; r++) {
    vq_gender_value* v = &part->values[part->value_count++];
    vqi_utf8_copy(v->desc, vqi_gender_doc_text(doc, r, cols[0]), sizeof v->desc);
    vqi_utf8_copy(v->value, vqi_gender_doc_text(doc, r, cols[1]), sizeof v->value);
    v->dflt_flag = cell_u32(doc, r, cols[2]);
  }
  return 0;
}

/* After the common part, before the tokens. 105 when the values noted
** something, else 0; a critical code is returned. */
int vqi_gender_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  vq_gender_defn_part* part = vqi_gender_defn_part_of(defn);
  if (part) {
    values_release(part);
  } else {
    int rc = vqi_gender_defn_part_init(h, defn);
    if (rc < 0) return rc;
    part = (vq_gender_defn_part*)defn->part;
  }
  int rc = tokenizer_check(h, defn);
  if (rc < 0) return rc;
  rc = values_read(h, element, defn, part);
  int critical = vqi_defn_load_result_note(h, defn, rc, NULL);
  if (critical < 0) return critical;
  return rc != 0 ? VQ_W_NOTES : 0;
}

/* ======================================================================
** Writing
*/

/* "Gender Values" with its three columns, always written. */
int vqi_gender_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_gender_defn_part* part = vqi_gender_defn_part_of(defn);
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, D_VALUES, LIST_VERSION, &list);
  if (rc < 0) return rc;
  rc = vqi_xml_addcol(h, list, C_DESC, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, C_VALUE, VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, C_DEFAULT, VQ_XML_TYPE_INT);
  for (uint32_t i = 0; rc >= 0 && part && i < part->value_count; i++) {
    vq_xml_field f[3];
    memset(f, 0, sizeof f);
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = part->values[i].desc;
    f[1].type = VQ_XML_TYPE_STRING;
    f[1].text = part->values[i].value;
    f[2].type = VQ_XML_TYPE_INT;
    f[2].number = (int32_t)part->values[i].dflt_flag;
    rc = vqi_xml_addrec(h, list, NULL, NULL, f);
  }
  if (rc >= 0) rc = vqi_xml_addref(h, doc, D_VALUES, VQ_XML_REF_EMBEDDED, list);
  if (rc < 0) {
    (void)vqx_xml_free(h, list);
    return rc;
  }
  return 0;
}

/* ======================================================================
** Comparing
*/

static int values_agree(const vq_gender_value* a, const vq_gender_value* b) {
  return strcmp(a->value, b->value) == 0 && a->dflt_flag == b->dflt_flag &&
         strcmp(a->desc, b->desc) == 0;
}

/* The values of a and b, in any order: each value of b pairs with one
** value of a that agrees in value, default flag and description. *level
** rises to 1 when they do not pair up. 0. */
int vqi_gender_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                 const vq_defn* b, struct vq_zmei_item** items,
                                 uint32_t item_count, uint32_t* level) {
  (void)h;
  (void)other;
  (void)items;
  (void)item_count;
  const vq_gender_defn_part* pa = vqi_gender_defn_part_of(a);
  const vq_gender_defn_part* pb = vqi_gender_defn_part_of(b);
  uint32_t na = pa ? pa->value_count : 0, nb = pb ? pb->value_count : 0;
  if (na != nb) {
    if (*level < 1) *level = 1;
    return 0;
  }
  if (na == 0) return 0;
  /* Agreement is an equivalence, so taking the first free partner is as
  ** good as any pairing. */
  uint8_t* used = (uint8_t*)calloc(na, 1);
  if (!used) return VQ_E_MEMORY;
  uint32_t paired = 0;
  for (uint32_t j = 0; j < nb; j++)
    for (uint32_t i = 0; i < na; i++)
      if (!used[i] && values_agree(&pa->values[i], &pb->values[j])) {
        used[i] = 1;
        paired++;
        break;
      }
  free(used);
  if (paired != na && *level < 1) *level = 1;
  return 0;
}

/* ======================================================================
** The per-token layout
*/

/* See vqi_gender.h. */
int vqi_gender_defn_layout_raise(vq_session* h, uint32_t index, int32_t level) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, VQ_DEFN_GENDER, index, &defn);
  if (rc < 0) return rc;
  rc = vqi_defn_version_level_raise(h, VQ_DEFN_GENDER, index, level);
  if (rc >= 0) rc = vqi_defn_normalization_regexlib_delete_all(h, VQ_DEFN_GENDER, index);
  if (rc >= 0) rc = vqi_defn_chopper_name_set(h, VQ_DEFN_GENDER, index, "", 0);
  if (rc >= 0) rc = vqi_defn_vocabulary_delete_all(h, VQ_DEFN_GENDER, index);
  if (rc >= 0) {
    for (uint32_t t = 0; t < defn->tokens.count; t++)
      defn->tokens.items[t].format_level = VQ_GENDER_LEVEL_PER_TOKEN;
    for (uint32_t t = 0; t < defn->shelved_tokens.count; t++)
      defn->shelved_tokens.items[t].format_level = VQ_GENDER_LEVEL_PER_TOKEN;
  }
  int released = vqi_defn_release_modify(h, defn);
  if (rc < 0) return rc;
  return released < 0 ? released : 0;
}
