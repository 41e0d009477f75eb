/*
** A definition that takes parsed values may expect the tokens of another
** parse definition than the input was parsed with; remapping converts
** between the two layouts, so such a definition can be fed from any parse.
**
** This file implements the parse remapping of gender, match and
** standardization definitions: the items that turn parsed input laid out
** in the tokens of a source parse definition into values of the
** definition's own parse-definition tokens (Parse items parse one incoming
** value with a subsidiary parse definition, Concatenate items join
** incoming values with separators), their editing operations, the
** embedded "Parse Definition Remapping" document in which a definition
** keeps them, the application to parsed input and the parse definitions a
** remapping needs. The record's life cycle (init, copy, free) is in
** tmdefn.cc. See vqi_defn.h.
**
** Tested by defn_remap_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_upper.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdefremap";

/* Document, property and column names. */
#define D_REMAPPING "Parse Definition Remapping"
#define D_ITEM "Parse Definition Remap Item"
#define V_REMAPPING "9.5"
#define P_OTHER "Other Parse Definition"
#define P_ACTION "Action Type"
#define P_EXPECTED "Expected Token"
#define P_INCOMING "Incoming Token"
#define P_SUBSIDIARY "Subsidiary Parse Definition"
#define C_INCOMING "Incoming Token"
#define C_SEPARATOR "Separator"
#define C_SUBSIDIARY "Subsidiary Token"
#define C_EXPECTED "Expected Token"
#define A_PARSE "Parse"
#define A_CONCATENATE "Concatenate"

/* Copies text into a field of size bytes, cut on a character boundary. */
static void field_copy(char* field, size_t size, const char* text) {
  if (!text) text = "";
  size_t length = strlen(text);
  if (length >= size) length = vqi_utf8_cut(text, size - 1);
  memmove(field, text, length);
  field[length] = '\0';
}

/* The result of a change: the step's failure, else the release's. */
static int change_result(int rc, int released) {
  if (rc < 0) return rc;
  return released < 0 ? released : rc;
}

/* The index of a parse definition by name in a locale, found usable or
** not. */
static int parse_defn_find(vq_session* h, int32_t code, const char* name, uint32_t* index) {
  int rc = vqi_defn_index_get_by_name_and_locale(h, VQ_DEFN_PARSE, name, code, VQ_DEFN_FIND_ANY,
                                                 index);
  return rc > 0 ? 0 : rc;
}

/* The name of the parse definition (code, index) into a name buffer. */
static int parse_defn_name(vq_session* h, int32_t code, uint32_t index, char* name) {
  name[0] = '\0';
  vq_defn* parse = NULL;
  int rc = vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, code, index, &parse, NULL);
  if (rc == 0) field_copy(name, VQ_DEFN_NAME_BUFFER, parse->name);
  return rc;
}

/* Grows an array of count records of size bytes by one (zeroed); -600
** with the array unchanged. */
static int grow_one(void** array, uint32_t count, size_t size) {
  if (count >= 0xFFFFu) return VQ_E_MEMORY;
  void* grown = realloc(*array, (size_t)(count + 1) * size);
  if (!grown) return VQ_E_MEMORY;
  memset((char*)grown + (size_t)count * size, 0, size);
  *array = grown;
  return 0;
}

/* ======================================================================
** Editing
*/

/* Appends an item; a Parse item's subsidiary parse definition is looked
** up in the current locale (its failure leaves the list as it was). */
int vqi_defn_parse_remapping_item_add(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t action, const char* token,
                                      const char* subsidiary) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  uint32_t sub = VQ_DEFN_NONE;
  if (action == VQ_DEFN_REMAP_PARSE) {
    int32_t code = VQ_LOCALE_NONE;
    rc = vqi_locale_current_code_get(h, &code);
    if (rc == 0) rc = parse_defn_find(h, code, subsidiary ? subsidiary : "", &sub);
  }
  vq_defn_parse_remap* remap = &defn->parse_remapping;
  if (rc == 0) rc = grow_one((void**)&remap->items, remap->item_count, sizeof *remap->items);
  if (rc == 0) {
    vq_defn_parse_remap_item* item = &remap->items[remap->item_count++];
    item->action = action;
    field_copy(item->token_name, sizeof item->token_name, token);
    item->subsidiary_index = sub;
    item->assignment_count = 0;
    item->assignments = NULL;
  }
  return change_result(rc, vqi_defn_release_modify(h, defn));
}

int vqi_defn_parse_remapping_item_assignment_add(vq_session* h, uint32_t type, uint32_t index,
                                                 uint32_t item, const char* first,
                                                 const char* second) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  vq_defn_parse_remap* remap = &defn->parse_remapping;
  if (item >= remap->item_count) rc = VQ_E_ARG;
  if (rc == 0) {
    vq_defn_parse_remap_item* it = &remap->items[item];
    rc = grow_one((void**)&it->assignments, it->assignment_count, sizeof *it->assignments);
    if (rc == 0) {
      vq_defn_parse_remap_assignment* a = &it->assignments[it->assignment_count++];
      field_copy(a->first, sizeof a->first, first);
      field_copy(a->second, sizeof a->second, second);
    }
  }
  return change_result(rc, vqi_defn_release_modify(h, defn));
}

int vqi_defn_parse_remapping_item_assignment_count_get(vq_session* h, uint32_t type,
                                                       uint32_t index, uint32_t item,
                                                       uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  if (item >= defn->parse_remapping.item_count) return VQ_E_ARG;
  *count = defn->parse_remapping.items[item].assignment_count;
  return 0;
}

int vqi_defn_parse_remapping_item_assignment_delete_all(vq_session* h, uint32_t type,
                                                        uint32_t index, uint32_t item) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  if (item >= defn->parse_remapping.item_count) {
    rc = VQ_E_ARG;
  } else {
    vq_defn_parse_remap_item* it = &defn->parse_remapping.items[item];
    free(it->assignments);
    it->assignments = NULL;
    it->assignment_count = 0;
  }
  return change_result(rc, vqi_defn_release_modify(h, defn));
}

int vqi_defn_parse_remapping_item_assignment_get(vq_session* h, uint32_t type, uint32_t index,
                                                 uint32_t item, uint32_t assignment,
                                                 char* first, char* second) {
  vqi_string_export_clear(h, first);
  vqi_string_export_clear(h, second);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  if (item >= defn->parse_remapping.item_count) return VQ_E_ARG;
  const vq_defn_parse_remap_item* it = &defn->parse_remapping.items[item];
  if (assignment >= it->assignment_count) return VQ_E_ARG;
  field_copy(first, VQ_DEFN_NAME_BUFFER, it->assignments[assignment].first);
  field_copy(second, VQ_DEFN_NAME_BUFFER, it->assignments[assignment].second);
  return 0;
}

int vqi_defn_parse_remapping_item_count_get(vq_session* h, uint32_t type, uint32_t index,
                                            uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0) *count = defn->parse_remapping.item_count;
  return rc;
}

/* Drops every item; the source stays. */
int vqi_defn_parse_remapping_item_delete_all(vq_session* h, uint32_t type, uint32_t index) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  uint32_t source = defn->parse_remapping.source_index;
  vqi_defn_parse_remapping_free(&defn->parse_remapping);
  defn->parse_remapping.source_index = source;
  return vqi_defn_release_modify(h, defn);
}

int vqi_defn_parse_remapping_item_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t item, uint32_t* action, char* token,
                                      char* subsidiary, uint32_t* assignment_count) {
  *action = VQ_DEFN_REMAP_NONE;
  vqi_string_export_clear(h, token);
  vqi_string_export_clear(h, subsidiary);
  *assignment_count = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  if (item >= defn->parse_remapping.item_count) return VQ_E_ARG;
  const vq_defn_parse_remap_item* it = &defn->parse_remapping.items[item];
  if (it->action == VQ_DEFN_REMAP_PARSE && it->subsidiary_index != VQ_DEFN_NONE &&
      (rc = parse_defn_name(h, (int32_t)defn->locale_code, it->subsidiary_index, subsidiary)) != 0)
    return rc;
  *action = it->action;
  field_copy(token, VQ_DEFN_NAME_BUFFER, it->token_name);
  *assignment_count = it->assignment_count;
  return 0;
}

int vqi_defn_parse_remapping_src_defn_get(vq_session* h, uint32_t type, uint32_t index,
                                          char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0 || defn->parse_remapping.source_index == VQ_DEFN_NONE) return rc;
  return parse_defn_name(h, (int32_t)defn->locale_code, defn->parse_remapping.source_index, name);
}

/* A failed look-up changes nothing. */
int vqi_defn_parse_remapping_src_defn_set(vq_session* h, uint32_t type, uint32_t index,
                                          const char* name) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  int32_t code = VQ_LOCALE_NONE;
  uint32_t source = VQ_DEFN_NONE;
  rc = vqi_locale_current_code_get(h, &code);
  if (rc == 0) rc = parse_defn_find(h, code, name ? name : "", &source);
  if (rc == 0) defn->parse_remapping.source_index = source;
  return change_result(rc, vqi_defn_release_modify(h, defn));
}

int vqi_defn_parse_remapping_used_get(vq_session* h, uint32_t type, uint32_t index,
                                      uint32_t* used) {
  *used = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc == 0) *used = defn->parse_remapping.item_count > 0;
  return rc;
}

/* 0 without a source, else 1 plus the number of Parse items. */
int vqi_defn_parse_remapping_prereq_count(vq_session* h, const vq_defn* defn, uint32_t* count) {
  (void)h;
  assert(defn && count);
  *count = 0;
  const vq_defn_parse_remap* remap = &defn->parse_remapping;
  if (remap->source_index == VQ_DEFN_NONE) return 0;
  *count = 1;
  for (uint32_t i = 0; i < remap->item_count; i++)
    if (remap->items[i].action == VQ_DEFN_REMAP_PARSE) (*count)++;
  return 0;
}

/* The source index, then each Parse item's subsidiary index. */
int vqi_defn_parse_remapping_prereqs_get(vq_session* h, const vq_defn* defn, uint32_t* indexes) {
  (void)h;
  assert(defn && indexes);
  const vq_defn_parse_remap* remap = &defn->parse_remapping;
  if (remap->source_index == VQ_DEFN_NONE) return 0;
  uint32_t n = 0;
  indexes[n++] = remap->source_index;
  for (uint32_t i = 0; i < remap->item_count; i++)
    if (remap->items[i].action == VQ_DEFN_REMAP_PARSE)
      indexes[n++] = remap->items[i].subsidiary_index;
  return 0;
}

/* ======================================================================
** Application
*/

/* The key of a token of the parse definition (current locale, no
** conversion); -802 (message 86) for an unknown name or a key that does
** not address an entry of the arrays. */
static int key_in(vq_session* h, uint32_t parse_index, const char* name, uint32_t* key) {
  int rc = vqi_defn_token_key_get_by_name(h, VQ_DEFN_PARSE, parse_index, name, 0, key);
  if (rc < 0) return rc;
  return *key < VQ_PARSED_TOKEN_COUNT ? 0 : VQ_E_ARG;
}

/* Appends text to a joined output text (kept below the join limit by the
** caller). */
static void text_append(char* out, const char* text) {
  size_t have = strlen(out);
  size_t add = strlen(text);
  if (have + add >= VQ_PARSED_TOKEN_TEXT_BUFFER) add = VQ_PARSED_TOKEN_TEXT_BUFFER - 1 - have;
  memcpy(out + have, text, add);
  out[have + add] = '\0';
}

/*
** Remaps input (the source parse definition's values by key) into output
** (values of the definition's own parse-definition tokens, entry i key i
** for each of its n tokens, -1 beyond). *count n. Without a source the
** output stays empty (count 0). A failing key look-up or parse ends the
** application; the output is then not to be used.
*/
int vqi_defn_parse_remapping_apply(vq_session* h, const vq_defn* defn,
                                   const vq_parsed_token* input, vq_parsed_token* output,
                                   uint32_t* count) {
  assert(defn && input && output && count);
  for (uint32_t i = 0; i < VQ_PARSED_TOKEN_COUNT; i++) {
    output[i].key = VQ_DEFN_NONE;
    output[i].text[0] = '\0';
  }
  *count = 0;
  const vq_defn_parse_remap* remap = &defn->parse_remapping;
  if (remap->source_index == VQ_DEFN_NONE) return 0;
  int32_t code = (int32_t)defn->locale_code;
  uint32_t n = 0;
  int rc = vqi_defn_token_count_get_by_locale(h, VQ_DEFN_PARSE, defn->tokenize_defn_index, code,
                                              &n);
  if (rc != 0) return rc;
  if (n > VQ_PARSED_TOKEN_COUNT) n = VQ_PARSED_TOKEN_COUNT;
  for (uint32_t i = 0; i < n; i++) output[i].key = i;
  vq_parsed_token* values = NULL;
  for (uint32_t i = 0; i < remap->item_count && rc == 0; i++) {
    const vq_defn_parse_remap_item* item = &remap->items[i];
    if (item->action == VQ_DEFN_REMAP_PARSE) {
      uint32_t k = 0, parsed = 0;
      vq_defn* sub = NULL;
      rc = key_in(h, remap->source_index, item->token_name, &k);
      if (rc == 0)
        rc = vqi_defn_get_by_locale(h, VQ_DEFN_PARSE, code, item->subsidiary_index, &sub, NULL);
      if (rc == 0 && !values &&
          !(values = (vq_parsed_token*)calloc(VQ_PARSED_TOKEN_COUNT, sizeof *values)))
        rc = VQ_E_MEMORY;
      if (rc == 0) {
        rc = vqi_parse(h, sub, input[k].text, values, &parsed, NULL);
        if (rc > 0) rc = 0;
      }
      for (uint32_t a = 0; a < item->assignment_count && rc == 0; a++) {
        const vq_defn_parse_remap_assignment* as = &item->assignments[a];
        if (as->second[0] == '\0') continue;
        uint32_t s = 0, t = 0;
        rc = key_in(h, item->subsidiary_index, as->first, &s);
        if (rc == 0) rc = key_in(h, defn->tokenize_defn_index, as->second, &t);
        if (rc == 0) field_copy(output[t].text, sizeof output[t].text, values[s].text);
      }
    } else if (item->action == VQ_DEFN_REMAP_CONCATENATE) {
      uint32_t t = 0;
      rc = key_in(h, defn->tokenize_defn_index, item->token_name, &t);
      for (uint32_t a = 0; a < item->assignment_count && rc == 0; a++) {
        const vq_defn_parse_remap_assignment* as = &item->assignments[a];
        uint32_t s = 0;
        rc = key_in(h, remap->source_index, as->first, &s);
        if (rc != 0) break;
        size_t in_len = strnlen(input[s].text, VQ_PARSED_TOKEN_TEXT_BUFFER);
        size_t out_len = strlen(output[t].text);
        size_t sep_len = strlen(as->second);
        if (in_len + out_len + sep_len >= VQ_PARSED_TOKEN_JOIN_LIMIT) continue;
        if (a > 0) text_append(output[t].text, as->second);
        char piece[VQ_PARSED_TOKEN_TEXT_BUFFER];
        memcpy(piece, input[s].text, in_len);
        piece[in_len] = '\0';
        text_append(output[t].text, piece);
      }
    }
  }
  free(values);
  if (rc != 0) return rc;
  *count = n;
  return 0;
}

/* ======================================================================
** File form
*/

/* The texts of column c of record r, "" when missing. */
static const char* cell(const vq_xml* doc, int32_t r, int32_t c) {
  const vq_xml_rec* rec = &doc->records[r];
  if (!rec->fields) return "";
  const vq_xml_field* f = &rec->fields[c];
  return f->type == VQ_XML_TYPE_STRING && f->text ? f->text : "";
}

/* Reads the assignments of an item from the two text columns of its data
** section (none when either is missing). */
static int assignments_read(const vq_xml* doc, const char* first, const char* second,
                            vq_defn_parse_remap_item* item) {
  int32_t c1 = 0, c2 = 0;
  if (vqi_xml_col_index_get(doc, first, &c1) != 0 || vqi_xml_col_index_get(doc, second, &c2) != 0)
    return 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    int rc = grow_one((void**)&item->assignments, item->assignment_count,
                      sizeof *item->assignments);
    if (rc != 0) return rc;
    vq_defn_parse_remap_assignment* a = &item->assignments[item->assignment_count++];
    field_copy(a->first, sizeof a->first, cell(doc, r, c1));
    field_copy(a->second, sizeof a->second, cell(doc, r, c2));
  }
  return 0;
}

/*
** Reads the child "Parse Definition Remapping" of a definition element
** into the record (any earlier remapping freed). Parse definitions are
** looked up in the record's locale; one that cannot be found is recorded
** with message 193 and returned.
*/
int vqi_defn_parse_remapping_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  assert(defn && element);
  vqi_defn_parse_remapping_free(&defn->parse_remapping);
  const vq_xml* doc = NULL;
  for (int32_t i = 0; i < element->include_count && !doc; i++)
    if (element->includes[i].doc && strcmp(element->includes[i].name, D_REMAPPING) == 0)
      doc = element->includes[i].doc;
  if (!doc) return 0;
  int32_t code = (int32_t)defn->locale_code;
  const char* tname = vqi_defn_type_name_get(defn->type);
  vq_defn_parse_remap* remap = &defn->parse_remapping;
  char name[VQ_DEFN_NAME_BUFFER];
  field_copy(name, sizeof name, vqi_xml_getprop(h, doc, P_OTHER));
  if (name[0]) {
    uint32_t source = VQ_DEFN_NONE;
    int rc = parse_defn_find(h, code, name, &source);
    if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_PARSE_REF, name, tname, defn->name);
    remap->source_index = source;
  }
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml* child = doc->includes[i].doc;
    if (!child || strcmp(doc->includes[i].name, D_ITEM) != 0) continue;
    int rc = grow_one((void**)&remap->items, remap->item_count, sizeof *remap->items);
    if (rc != 0) return rc;
    vq_defn_parse_remap_item* item = &remap->items[remap->item_count++];
    item->action = VQ_DEFN_REMAP_NONE;
    item->subsidiary_index = VQ_DEFN_NONE;
    const char* action = vqi_xml_getprop(h, child, P_ACTION);
    if (strcmp(action, A_PARSE) == 0) item->action = VQ_DEFN_REMAP_PARSE;
    else if (strcmp(action, A_CONCATENATE) == 0) item->action = VQ_DEFN_REMAP_CONCATENATE;
    if (item->action == VQ_DEFN_REMAP_CONCATENATE) {
      field_copy(item->token_name, sizeof item->token_name, vqi_xml_getprop(h, child, P_EXPECTED));
      rc = assignments_read(child, C_INCOMING, C_SEPARATOR, item);
    } else if (item->action == VQ_DEFN_REMAP_PARSE) {
      field_copy(item->token_name, sizeof item->token_name, vqi_xml_getprop(h, child, P_INCOMING));
      field_copy(name, sizeof name, vqi_xml_getprop(h, child, P_SUBSIDIARY));
      if (name[0]) {
        uint32_t sub = VQ_DEFN_NONE;
        rc = parse_defn_find(h, code, name, &sub);
        if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_PARSE_REF, name, tname, defn->name);
        item->subsidiary_index = sub;
      }
      rc = assignments_read(child, C_SUBSIDIARY, C_EXPECTED, item);
    }
    if (rc != 0) return rc;
  }
  return 0;
}

/* One item's document. */
static int item_write(vq_session* h, const vq_defn* defn, const vq_defn_parse_remap_item* item,
                      vq_xml* doc) {
  int rc = 0;
  int concatenate = item->action == VQ_DEFN_REMAP_CONCATENATE;
  if (item->action != VQ_DEFN_REMAP_PARSE && !concatenate) return 0;
  rc = vqi_xml_addprop(h, doc, P_ACTION, concatenate ? A_CONCATENATE : A_PARSE);
  if (rc == 0 && item->token_name[0])
    rc = vqi_xml_addprop(h, doc, concatenate ? P_EXPECTED : P_INCOMING, item->token_name);
  if (rc == 0 && !concatenate && item->subsidiary_index != VQ_DEFN_NONE) {
    char name[VQ_DEFN_NAME_BUFFER];
    rc = parse_defn_name(h, (int32_t)defn->locale_code, item->subsidiary_index, name);
    if (rc == 0) rc = vqi_xml_addprop(h, doc, P_SUBSIDIARY, name);
  }
  if (rc == 0) rc = vqi_xml_addcol(h, doc, concatenate ? C_INCOMING : C_SUBSIDIARY,
                                   VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, concatenate ? C_SEPARATOR : C_EXPECTED,
                                   VQ_XML_TYPE_STRING);
  for (uint32_t a = 0; a < item->assignment_count && rc == 0; a++) {
    const vq_defn_parse_remap_assignment* as = &item->assignments[a];
    if (!concatenate && as->second[0] == '\0') continue;
    vq_xml_field fields[2];
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = (char*)as->first;
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = (char*)as->second;
    rc = vqi_xml_addrec(h, doc, NULL, NULL, fields);
  }
  return rc;
}

/* Embeds the remapping into the definition's document; nothing without
** items. */
int vqi_defn_parse_remapping_write(vq_session* h, const vq_defn* defn, vq_xml* element) {
  assert(defn && element);
  const vq_defn_parse_remap* remap = &defn->parse_remapping;
  if (remap->item_count == 0) return 0;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, D_REMAPPING, V_REMAPPING, &doc);
  if (rc != 0) return VQ_E_MEMORY;
  char name[VQ_DEFN_NAME_BUFFER] = "";
  if (remap->source_index != VQ_DEFN_NONE)
    rc = parse_defn_name(h, (int32_t)defn->locale_code, remap->source_index, name);
  if (rc == 0) rc = vqi_xml_addprop(h, doc, P_OTHER, name);
  for (uint32_t i = 0; i < remap->item_count && rc == 0; i++) {
    vq_xml* child = NULL;
    rc = vqi_xml_create(h, D_ITEM, V_REMAPPING, &child);
    if (rc != 0) break;
    rc = item_write(h, defn, &remap->items[i], child);
    if (rc == 0) rc = vqi_xml_addref(h, doc, D_ITEM, VQ_XML_REF_EMBEDDED, child);
    if (rc != 0) (void)vqx_xml_free(h, child);
  }
  if (rc == 0) rc = vqi_xml_addref(h, element, D_REMAPPING, VQ_XML_REF_EMBEDDED, doc);
  if (rc != 0) (void)vqx_xml_free(h, doc);
  return rc < 0 ? rc : 0;
}
