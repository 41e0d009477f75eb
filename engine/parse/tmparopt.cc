/*
** This file implements the parse optimisation parameters: the record that
** holds "Levels To Score", "Resource Limit" and "Input Length" with its
** override flag, its defaults and valid values, its property and record
** file forms, the handle's default and user-override records with their
** three switches, and the back ends of the two public families that read
** and set the calling handle's values. See vqi_parse.h.
**
** The handle keeps its two records behind the void pointers
** parse_opt_defaults and parse_opt_overrides, made with the handle and
** copied into clones (vqi_parse_opt_params_create / _copy / _free of
** vqi_workareas.h). They are private to the handle, so no lock guards them.
**
** Tested by parse_opt_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_parse.h"
#include "vqi_util.h"
#include "vqi_workareas.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmparopt";

/* The valid resource limits. */
static const uint32_t valid_limits[] = {2000u, 2800u, 7000u, 10000u, 25000u, 50000u};

/* ======================================================================
** The record
*/

/* Sets the defaults: override off, 6, 2800, "Short". */
void vqi_parse_opt_params_init(vq_parse_opt_params* params) {
  assert(params);
  params->override_on = 0;
  params->levels_to_score = VQ_PARSE_OPT_LEVELS_DEFAULT;
  params->resource_limit = VQ_PARSE_OPT_LIMIT_DEFAULT;
  params->input_length = VQ_PARSE_OPT_INPUT_SHORT;
}

/* A heap record with the defaults; -600 (*out none) when it cannot be had. */
int vqi_parse_opt_params_record_create(vq_parse_opt_params** out) {
  assert(out);
  *out = (vq_parse_opt_params*)malloc(sizeof **out);
  if (!*out) return VQ_E_MEMORY;
  vqi_parse_opt_params_init(*out);
  return 0;
}

/* Frees a heap record; none is accepted. */
void vqi_parse_opt_params_record_free(vq_parse_opt_params* params) { free(params); }

/* Copies all four fields. */
void vqi_parse_opt_params_record_copy(const vq_parse_opt_params* source,
                                      vq_parse_opt_params* destination) {
  assert(source && destination);
  *destination = *source;
}

/* The handle's forms (vqi_workareas.h): create, copy and free through
** void pointers. */
int vqi_parse_opt_params_create(void** params) {
  vq_parse_opt_params* p = NULL;
  int rc = vqi_parse_opt_params_record_create(&p);
  *params = p;
  return rc;
}

int vqi_parse_opt_params_copy(const void* source, void* target) {
  if (source && target)
    vqi_parse_opt_params_record_copy((const vq_parse_opt_params*)source,
                                     (vq_parse_opt_params*)target);
  return 0;
}

int vqi_parse_opt_params_free(void* params) {
  vqi_parse_opt_params_record_free((vq_parse_opt_params*)params);
  return 0;
}

/* The handle's default and user records. */
vq_parse_opt_params* vqi_parse_opt_defaults(vq_session* h) {
  assert(h && h->parse_opt_defaults);
  return (vq_parse_opt_params*)h->parse_opt_defaults;
}

vq_parse_opt_params* vqi_parse_opt_user(vq_session* h) {
  assert(h && h->parse_opt_overrides);
  return (vq_parse_opt_params*)h->parse_opt_overrides;
}

/* differs 1 when levels, limit or input length differ. */
int vqi_parse_opt_params_compare(vq_session* h, const vq_parse_opt_params* a,
                                 const vq_parse_opt_params* b, uint32_t* differs) {
  (void)h;
  assert(a && b && differs);
  *differs = a->levels_to_score != b->levels_to_score || a->resource_limit != b->resource_limit ||
             a->input_length != b->input_length;
  return 0;
}

/* The effective values of a record: its own when its override is on,
** else the handle's defaults. */
int vqi_parse_opt_params_resolve(vq_session* h, const vq_parse_opt_params* params,
                                 vq_parse_opt_params* out) {
  assert(params && out);
  const vq_parse_opt_params* from = params->override_on ? params : vqi_parse_opt_defaults(h);
  out->override_on = params->override_on;
  out->levels_to_score = from->levels_to_score;
  out->resource_limit = from->resource_limit;
  out->input_length = from->input_length;
  return 0;
}

uint32_t vqi_parse_opt_params_levels_to_score_get(vq_session* h, const vq_parse_opt_params* p) {
  return p->override_on ? p->levels_to_score : vqi_parse_opt_defaults(h)->levels_to_score;
}

uint32_t vqi_parse_opt_params_resource_limit_get(vq_session* h, const vq_parse_opt_params* p) {
  return p->override_on ? p->resource_limit : vqi_parse_opt_defaults(h)->resource_limit;
}

uint32_t vqi_parse_opt_params_input_length_get(vq_session* h, const vq_parse_opt_params* p) {
  return p->override_on ? p->input_length : vqi_parse_opt_defaults(h)->input_length;
}

/* Switching the override on from off starts the record from the handle's
** current defaults; switching it off keeps the values. */
int vqi_parse_opt_params_override_set(vq_session* h, vq_parse_opt_params* params, uint32_t flag) {
  assert(params);
  if (flag && !params->override_on) {
    const vq_parse_opt_params* d = vqi_parse_opt_defaults(h);
    params->levels_to_score = d->levels_to_score;
    params->resource_limit = d->resource_limit;
    params->input_length = d->input_length;
  }
  params->override_on = flag;
  return 0;
}

/* ======================================================================
** Checks and names
*/

/* Levels to score 5 .. 10; else -802 with message 128. */
int vqi_parse_opt_params_levels_check(vq_session* h, uint32_t value) {
  if (value >= VQ_PARSE_OPT_LEVELS_MIN && value <= VQ_PARSE_OPT_LEVELS_MAX) return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_PARSE_OPT_LEVELS, (int)value, (int)VQ_PARSE_OPT_LEVELS_MIN,
                   (int)VQ_PARSE_OPT_LEVELS_MAX);
}

/* One of the six resource limits; else -802 with message 129. */
int vqi_parse_opt_params_resource_limit_check(vq_session* h, uint32_t value) {
  for (size_t i = 0; i < sizeof valid_limits / sizeof valid_limits[0]; i++)
    if (valid_limits[i] == value) return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_PARSE_OPT_LIMIT, (int)value);
}

/* Input length 0 .. 2; else -802 with message 1359. */
int vqi_parse_opt_params_input_length_check(vq_session* h, uint32_t value) {
  if (value <= VQ_PARSE_OPT_INPUT_AUTOMATIC) return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_PARSE_OPT_INPUT, (int)value);
}

const char* vqi_parse_opt_params_input_length_name(uint32_t value) {
  if (value == VQ_PARSE_OPT_INPUT_SHORT) return "Short";
  if (value == VQ_PARSE_OPT_INPUT_LONG) return "Long";
  return "Automatic";
}

uint32_t vqi_parse_opt_params_input_length_parse(const char* text) {
  if (text && strcmp(text, "Long") == 0) return VQ_PARSE_OPT_INPUT_LONG;
  if (text && strcmp(text, "Short") == 0) return VQ_PARSE_OPT_INPUT_SHORT;
  return VQ_PARSE_OPT_INPUT_AUTOMATIC;
}

/* Leading decimal digits of a text (0 when none), kept within 32 bits. */
static uint32_t leading_number(const char* text) {
  uint64_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + (uint64_t)(*p - '0');
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
  }
  return (uint32_t)value;
}

/* ======================================================================
** File forms
*/

/* Each non-empty property switches the override on and sets its value;
** values are not validated. */
int vqi_parse_opt_params_props_read(vq_session* h, const vq_xml* doc, vq_parse_opt_params* params) {
  assert(doc && params);
  const char* levels = vqi_xml_getprop(h, doc, VQ_PARSE_OPT_P_LEVELS);
  const char* limit = vqi_xml_getprop(h, doc, VQ_PARSE_OPT_P_LIMIT);
  const char* input = vqi_xml_getprop(h, doc, VQ_PARSE_OPT_P_INPUT);
  if (levels[0]) {
    params->override_on = 1;
    params->levels_to_score = leading_number(levels);
  }
  if (limit[0]) {
    params->override_on = 1;
    params->resource_limit = leading_number(limit);
  }
  if (input[0]) {
    params->override_on = 1;
    params->input_length = vqi_parse_opt_params_input_length_parse(input);
  }
  return 0;
}

/* The three properties, only when the override is on. */
int vqi_parse_opt_params_props_write(vq_session* h, vq_xml* doc, const vq_parse_opt_params* params) {
  assert(doc && params);
  if (!params->override_on) return 0;
  char digits[VQ_INT_TEXT_SIZE];
  int rc = vqi_xml_addprop(h, doc, VQ_PARSE_OPT_P_LEVELS,
                           vqi_int_to_text((int32_t)params->levels_to_score, digits));
  if (rc == 0)
    rc = vqi_xml_addprop(h, doc, VQ_PARSE_OPT_P_LIMIT,
                         vqi_int_to_text((int32_t)params->resource_limit, digits));
  if (rc == 0)
    rc = vqi_xml_addprop(h, doc, VQ_PARSE_OPT_P_INPUT,
                         vqi_parse_opt_params_input_length_name(params->input_length));
  return rc;
}

/* The record form's columns and their field types, in order. */
static const struct {
  const char* name;
  uint32_t type;
} record_columns[4] = {{VQ_PARSE_OPT_C_OVERRIDE, VQ_XML_TYPE_STRING},
                       {VQ_PARSE_OPT_P_LEVELS, VQ_XML_TYPE_INT},
                       {VQ_PARSE_OPT_P_LIMIT, VQ_XML_TYPE_INT},
                       {VQ_PARSE_OPT_P_INPUT, VQ_XML_TYPE_STRING}};

/* Appends the four columns and gives their types to fields[first ..
** first + 3], growing the caller's array when it is smaller (-600). */
int vqi_parse_opt_params_layout_add(vq_session* h, vq_xml* doc, uint32_t first,
                                    vq_xml_field** fields, uint32_t* capacity, uint32_t* added) {
  assert(doc && fields && capacity && added);
  *added = 0;
  if (first > 0xFFFFu) return VQ_E_ARG;
  if (*capacity < first + 4) {
    vq_xml_field* grown = (vq_xml_field*)realloc(*fields, (size_t)(first + 4) * sizeof **fields);
    if (!grown) return VQ_E_MEMORY;
    memset(grown + *capacity, 0, (size_t)(first + 4 - *capacity) * sizeof *grown);
    *fields = grown;
    *capacity = first + 4;
  }
  for (uint32_t i = 0; i < 4; i++) {
    int rc = vqi_xml_addcol(h, doc, record_columns[i].name, record_columns[i].type);
    if (rc != 0) return rc;
    (*fields)[first + i].type = record_columns[i].type;
  }
  *added = 4;
  return 0;
}

/* Reads record r: "Yes" in "Opt Param Override" switches the override on
** and takes the three values; any other text only switches it off. -1
** when a column is missing or the record does not exist. */
int vqi_parse_opt_params_record_read(vq_session* h, const vq_xml* doc, int32_t record,
                                     vq_parse_opt_params* params) {
  (void)h;
  assert(doc && params);
  int32_t c[4];
  for (int i = 0; i < 4; i++)
    if (vqi_xml_col_index_get(doc, record_columns[i].name, &c[i]) != 0) return VQ_E_GENERIC;
  if (record < 0 || record >= doc->data_length || !doc->records[record].fields)
    return VQ_E_GENERIC;
  const vq_xml_field* f = doc->records[record].fields;
  const char* flag = f[c[0]].type == VQ_XML_TYPE_STRING && f[c[0]].text ? f[c[0]].text : "";
  if (strcmp(flag, "Yes") != 0) {
    params->override_on = 0;
    return 0;
  }
  params->override_on = 1;
  params->levels_to_score = f[c[1]].type == VQ_XML_TYPE_INT ? (uint32_t)f[c[1]].number : 0;
  params->resource_limit = f[c[2]].type == VQ_XML_TYPE_INT ? (uint32_t)f[c[2]].number : 0;
  params->input_length = vqi_parse_opt_params_input_length_parse(
      f[c[3]].type == VQ_XML_TYPE_STRING && f[c[3]].text ? f[c[3]].text : "");
  return 0;
}

/* Fills fields[first .. first + 3]: "Yes", levels, limit, the name with
** the override on; "No", 0, 0, "" with it off. The texts are constants. */
int vqi_parse_opt_params_record_fill(vq_session* h, const vq_parse_opt_params* params,
                                     uint32_t first, vq_xml_field* fields) {
  (void)h;
  assert(params && fields);
  vq_xml_field* f = fields + first;
  int on = params->override_on != 0;
  f[0].type = VQ_XML_TYPE_STRING;
  f[0].text = (char*)(on ? "Yes" : "No");
  f[1].type = VQ_XML_TYPE_INT;
  f[1].number = on ? (int32_t)params->levels_to_score : 0;
  f[2].type = VQ_XML_TYPE_INT;
  f[2].number = on ? (int32_t)params->resource_limit : 0;
  f[3].type = VQ_XML_TYPE_STRING;
  f[3].text = (char*)(on ? vqi_parse_opt_params_input_length_name(params->input_length) : "");
  return 0;
}

/* ======================================================================
** Back ends: the handle's defaults and user overrides
*/

int vqx_parse_opt_params_scoring_levels_default_get(vq_session* h, uint32_t* levels) {
  *levels = vqi_parse_opt_defaults(h)->levels_to_score;
  return 0;
}

int vqx_parse_opt_params_scoring_levels_default_set(vq_session* h, uint32_t levels) {
  int rc = vqi_parse_opt_params_levels_check(h, levels);
  if (rc == 0) vqi_parse_opt_defaults(h)->levels_to_score = levels;
  return rc;
}

int vqx_parse_opt_params_scoring_levels_override_get(vq_session* h, uint32_t* is_set,
                                                     uint32_t* levels) {
  *is_set = h->scoring_levels_overridden;
  if (*is_set) *levels = vqi_parse_opt_user(h)->levels_to_score;
  return 0;
}

int vqx_parse_opt_params_scoring_levels_override_set(vq_session* h, uint32_t levels) {
  int rc = vqi_parse_opt_params_levels_check(h, levels);
  if (rc != 0) return rc;
  vqi_parse_opt_user(h)->levels_to_score = levels;
  h->scoring_levels_overridden = 1;
  return 0;
}

int vqx_parse_opt_params_scoring_levels_override_remove(vq_session* h) {
  h->scoring_levels_overridden = 0;
  return 0;
}

int vqx_parse_opt_params_resource_limit_default_get(vq_session* h, uint32_t* limit) {
  *limit = vqi_parse_opt_defaults(h)->resource_limit;
  return 0;
}

int vqx_parse_opt_params_resource_limit_default_set(vq_session* h, uint32_t limit) {
  int rc = vqi_parse_opt_params_resource_limit_check(h, limit);
  if (rc == 0) vqi_parse_opt_defaults(h)->resource_limit = limit;
  return rc;
}

int vqx_parse_opt_params_resource_limit_override_get(vq_session* h, uint32_t* is_set,
                                                     uint32_t* limit) {
  *is_set = h->resource_limit_overridden;
  if (*is_set) *limit = vqi_parse_opt_user(h)->resource_limit;
  return 0;
}

int vqx_parse_opt_params_resource_limit_override_set(vq_session* h, uint32_t limit) {
  int rc = vqi_parse_opt_params_resource_limit_check(h, limit);
  if (rc != 0) return rc;
  vqi_parse_opt_user(h)->resource_limit = limit;
  h->resource_limit_overridden = 1;
  return 0;
}

int vqx_parse_opt_params_resource_limit_override_remove(vq_session* h) {
  h->resource_limit_overridden = 0;
  return 0;
}

int vqx_parse_opt_params_input_length_default_get(vq_session* h, uint32_t* length) {
  *length = vqi_parse_opt_defaults(h)->input_length;
  return 0;
}

int vqx_parse_opt_params_input_length_default_set(vq_session* h, uint32_t length) {
  int rc = vqi_parse_opt_params_input_length_check(h, length);
  if (rc == 0) vqi_parse_opt_defaults(h)->input_length = length;
  return rc;
}

int vqx_parse_opt_params_input_length_override_get(vq_session* h, uint32_t* is_set,
                                                   uint32_t* length) {
  *is_set = h->input_length_overridden;
  if (*is_set) *length = vqi_parse_opt_user(h)->input_length;
  return 0;
}

int vqx_parse_opt_params_input_length_override_set(vq_session* h, uint32_t length) {
  int rc = vqi_parse_opt_params_input_length_check(h, length);
  if (rc != 0) return rc;
  vqi_parse_opt_user(h)->input_length = length;
  h->input_length_overridden = 1;
  return 0;
}

int vqx_parse_opt_params_input_length_override_remove(vq_session* h) {
  h->input_length_overridden = 0;
  return 0;
}

int vqx_parse_opt_params_override_remove_all(vq_session* h) {
  h->scoring_levels_overridden = 0;
  h->resource_limit_overridden = 0;
  h->input_length_overridden = 0;
  return 0;
}

/* Both defaults; a rejected levels value leaves the limit unchanged. */
int vqx_parse_optimization_params_default_get(vq_session* h, uint32_t* levels_to_score,
                                              uint32_t* resource_limit) {
  *levels_to_score = vqi_parse_opt_defaults(h)->levels_to_score;
  *resource_limit = vqi_parse_opt_defaults(h)->resource_limit;
  return 0;
}

int vqx_parse_optimization_params_default_set(vq_session* h, uint32_t levels, uint32_t limit) {
  int rc = vqx_parse_opt_params_scoring_levels_default_set(h, levels);
  if (rc == 0) rc = vqx_parse_opt_params_resource_limit_default_set(h, limit);
  return rc;
}

int vqx_parse_optimization_params_user_get(vq_session* h, uint32_t* score_levels_set,
                                           uint32_t* score_levels, uint32_t* resource_limit_set,
                                           uint32_t* resource_limit) {
  int rc = vqx_parse_opt_params_scoring_levels_override_get(h, score_levels_set, score_levels);
  if (rc == 0)
    rc = vqx_parse_opt_params_resource_limit_override_get(h, resource_limit_set, resource_limit);
  return rc;
}

int vqx_parse_optimization_params_user_set(vq_session* h, uint32_t set_levels, uint32_t levels,
                                           uint32_t set_limit, uint32_t limit) {
  int rc = 0;
  if (set_levels) rc = vqx_parse_opt_params_scoring_levels_override_set(h, levels);
  if (rc == 0 && set_limit) rc = vqx_parse_opt_params_resource_limit_override_set(h, limit);
  return rc;
}

int vqx_parse_optimization_params_user_remove(vq_session* h, uint32_t remove_levels,
                                              uint32_t remove_limit) {
  if (remove_levels) (void)vqx_parse_opt_params_scoring_levels_override_remove(h);
  if (remove_limit) (void)vqx_parse_opt_params_resource_limit_override_remove(h);
  return 0;
}

/* ======================================================================
** Back ends: one parse definition's values (forwarded)
*/

/* The override flag, then the effective levels and limit; the first
** failure ends the call. */
int vqx_parse_defn_optimization_params_get(vq_session* h, uint32_t index, uint32_t* override_on,
                                           uint32_t* levels, uint32_t* limit) {
  int rc = vqi_parse_opt_params_defn_override_get(h, index, override_on);
  if (rc >= 0) rc = vqi_parse_opt_params_defn_levels_get(h, index, levels);
  if (rc >= 0) rc = vqi_parse_opt_params_defn_resource_limit_get(h, index, limit);
  return rc;
}

/* Switches the definition's override off; a positive result counts as 0. */
int vqx_parse_defn_optimization_params_remove(vq_session* h, uint32_t index) {
  int rc = vqi_parse_opt_params_defn_override_set(h, index, 0);
  return rc > 0 ? 0 : rc;
}

/* The levels, then the limit (each switches the override on). */
int vqx_parse_defn_optimization_params_set(vq_session* h, uint32_t index, uint32_t levels,
                                           uint32_t limit) {
  int rc = vqi_parse_opt_params_defn_levels_set(h, index, levels);
  if (rc >= 0) rc = vqi_parse_opt_params_defn_resource_limit_set(h, index, limit);
  return rc > 0 ? 0 : rc;
}
