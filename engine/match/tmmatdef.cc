/*
** The definition part of match definitions (type 6, "Match") as the
** definitions store calls it: the element name of the type, the defaults,
** the definition-level file sections ("PreProc Schemes", "Combination Rule
** List" with its rules, "Final Score Threshold", "Weight Score By
** Sensitivity"), copy, compare and free; and the small reading helpers the
** token and speller sections share.
**
** Pre-processing schemes hold one reference each on their scheme instance
** (registered with their options word, no match definition and
** sensitivity 0). Tested by matdef_test.cc.
*/
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_match.h"
#include "vqi_mrl.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"

// Moves the match-specific part of a definition between its XML element and memory, and manages
// that memory through copy, compare and release. Reading resets the part to defaults and then
// overlays what each section supplies; writing builds each child document before embedding it in
// its parent. The part hangs on defn->part and owns its scheme index array and its rules with
// their nested arrays. Counts advance as slots are filled, so a part left half built by a failed
// read or copy can still go through the ordinary free path. Small column, field and property
// helpers turn missing input into empty, zero or unchanged values.
static const char VQ_MODULE[] = "tmmatdef";

/* The element name of the type, and its edition form. */
static const char ALGORITHM_NAME[] = "Revidivirer";
// Adjacent string literals are joined at compile time, so both edition macros have to stay plain
// string literals.
static const char ALGORITHM_EDITION[] = "Revidivirer" VQ_DEFN_EDITION_SEPARATOR VQ_DEFN_EDITION_WORD;

/* Sections and their fields. */
static const char S_PREPROC[] = "PreProc Schemes";
// The prefixes tell how a name is looked up: S_ is a section document, C_ a record column and P_ a
// property. Reader and writer share these constants, so changing one alters both the accepted
// input and the output.
static const char C_SCHEME_TYPE[] = "Scheme Type";
static const char C_CASE_INSENSITIVE[] = "Case Insensitive";
static const char S_RULES[] = "Combination Rule List";
static const char S_RULE[] = "Combination Rule";
static const char S_CONDITIONS[] = "Combination Conditions";
static const char P_SKIP_DEFINED[] = "Skip Default If Rule Defined";
static const char P_SKIP_APPLIED[] = "Skip Default If Rule Applied";
static const char P_DEFAULT_WEIGHT[] = "Default Rule Weight";
static const char P_SENS_HIGH[] = "Sens Range High";
static const char P_SENS_LOW[] = "Sens Range Low";
static const char P_WEIGHT[] = "Weight";
static const char P_USED[] = "Used";
// Serves two tables: the conditions document and the position records of the rule document itself.
static const char C_TOKEN[] = "Token";
static const char C_CATEGORY[] = "Condition Category";
static const char C_LIKELIHOOD[] = "Likelihood";
static const char C_NEGATE[] = "Negate";
static const char C_POSITION[] = "Position";
static const char P_THRESHOLD[] = "Final Score Threshold";
static const char P_WEIGHT_BY_SENS[] = "Weight Score By Sensitivity";

// The order must stay descending, because vqi_match_sens_slot takes the first entry that does not
// exceed the given sensitivity.
const uint32_t vq_match_sens_values[VQ_NUM_SENS_VALUES] = {95, 90, 85, 80, 75,
                                                           70, 65, 60, 55, 50};

/* See vqi_match.h. */
uint32_t vqi_match_sens_slot(uint32_t sens) {
  // Rounds down to the nearest listed value: 87 passes over 95 and 90 and stops at 85, which is
  // slot 2. Anything from 95 upward gives slot 0.
  for (uint32_t i = 0; i < VQ_NUM_SENS_VALUES; i++)
    if (vq_match_sens_values[i] <= sens) return i;
  // A sensitivity below 50 matches no entry and shares the last slot, 9, so the result is a valid
  // index for any input.
  return VQ_NUM_SENS_VALUES - 1;
}

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_match_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* See vqi_match.h. */
vq_match_defn_part* vqi_match_defn_part_of(const vq_defn* defn) {
  // The type check comes before the cast because part is untyped here; a definition of another
  // type yields NULL instead of a misread structure.
  if (!defn || defn->type != VQ_DEFN_MATCH) return NULL;
  return (vq_match_defn_part*)defn->part;
}

/* ======================================================================
** Reading helpers
*/

/* See vqi_match.h. */
int32_t vqi_match_col(const vq_xml* doc, const char* name) {
  // A missing document and a missing column both give -1, which the field helpers below accept as
  // "no value". Callers can therefore look up a column once and use the result without a further
  // test.
  int32_t index = -1;
  if (!doc || vqi_xml_col_index_get(doc, name, &index) != 0) return -1;
  return index;
}

/* See vqi_match.h. */
const char* vqi_match_field_text(const vq_xml* doc, int32_t r, int32_t col) {
  // Only the column is range-checked; r must already lie within the document's records. The result
  // is never NULL, so callers can pass it straight to strcmp or a copy.
  if (col < 0 || col >= doc->width || !doc->records[r].fields) return "";
  const vq_xml_field* f = &doc->records[r].fields[col];
  if (f->type != VQ_XML_TYPE_STRING || !f->text) return "";
  return f->text;
}

/* See vqi_match.h. */
int32_t vqi_match_field_int(const vq_xml* doc, int32_t r, int32_t col) {
  // Absent columns and records without fields read as 0, so a caller that wants another default
  // has to test the column index first, as rule_read does for the likelihood.
  if (col < 0 || col >= doc->width || !doc->records[r].fields) return 0;
  const vq_xml_field* f = &doc->records[r].fields[col];
  if (f->type == VQ_XML_TYPE_INT) return f->number;
  // Text is converted up to the first character that is not part of a number: "12abc" gives 12 and
  // "abc" gives 0.
  return f->type == VQ_XML_TYPE_STRING && f->text ? (int32_t)strtol(f->text, NULL, 10) : 0;
}

/* See vqi_match.h. */
void vqi_match_prop_u32(vq_session* h, const vq_xml* doc, const char* name, uint32_t* value) {
  const char* text = vqi_xml_getprop(h, doc, name);
  // An empty property leaves *value untouched, so the caller must store its default there
  // beforehand.
  if (text[0]) *value = (uint32_t)strtol(text, NULL, 10);
}

/* See vqi_match.h. */
int vqi_match_prop_decimal(vq_session* h, vq_xml* doc, const char* version, const char* name,
                           double value, int decimals) {
  // The largest double has 309 digits before the decimal point, so 400 bytes leave room for sign,
  // point and a few decimals in plain notation.
  char text[400];
  vqi_decimal_format(value, decimals, text, sizeof text);
  // A NULL version selects the unversioned call; otherwise the version is handed on with the
  // property.
  return version ? vqi_xml_addprop_versioned(h, doc, version, name, text)
                 : vqi_xml_addprop(h, doc, name, text);
}

/* See vqi_match.h. */
int vqi_match_prop_int(vq_session* h, vq_xml* doc, const char* version, const char* name,
                       int64_t value) {
  // The longest 64-bit value takes 20 characters including its sign, which fits with the
  // terminator.
  char text[32];
  snprintf(text, sizeof text, "%lld", (long long)value);
  return version ? vqi_xml_addprop_versioned(h, doc, version, name, text)
                 : vqi_xml_addprop(h, doc, name, text);
}

/* See vqi_match.h. */
int vqi_match_embed(vq_session* h, vq_xml* parent, vq_xml* child) {
  // Takes over the child in either outcome: it is attached on success and freed on failure. A
  // caller must not free it after this call, or a failed attach would free it twice.
  int rc = vqi_xml_addref(h, parent, child->file_type, VQ_XML_REF_EMBEDDED, child);
  if (rc != 0) (void)vqx_xml_free(h, child);
  return rc;
}

/* ======================================================================
** Life cycle
*/

/* Frees the rules' arrays and the rule array; no rules afterwards. */
static void rules_free(vq_match_defn_part* part) {
  // Walks rule_count and not rule_capacity, so a rule has to be counted before its arrays can be
  // released here. free accepts the NULL pointers of rules without conditions or positions.
  for (uint32_t i = 0; i < part->rule_count; i++) {
    free(part->rules[i].conditions);
    free(part->rules[i].positions);
  }
  free(part->rules);
  // Clearing pointer and counts together makes a second call harmless and lets the part be filled
  // again.
  part->rules = NULL;
  part->rule_count = 0;
  part->rule_capacity = 0;
}

/* Gives the pre-processing schemes back (unless keep_refs) and frees the
** list. */
void vqi_match_preproc_schemes_free(vq_session* h, vq_match_defn_part* part, uint32_t keep_refs) {
  // The references must go back before the index array is freed, since the array is the part's
  // record of which schemes it holds. keep_refs is for a part whose indices were stored without
  // taking references.
  if (!keep_refs)
    for (uint32_t i = 0; i < part->preproc_scheme_count; i++)
      vqi_defn_library_unload(h, VQ_LIB_SCHEME, part->preproc_schemes[i]);
  free(part->preproc_schemes);
  part->preproc_schemes = NULL;
  part->preproc_scheme_count = 0;
}

/* The defaults of a part that holds nothing. */
static void part_defaults(vq_match_defn_part* part) {
  // Overwrites pointers without freeing them, so anything the part owns has to be released first.
  // Fields not set below start at zero, such as the switches, the counts and the sensitivity
  // weighting.
  memset(part, 0, sizeof *part);
  part->code_length = VQ_MATCH_CODE_LENGTH_DEFAULT;
  part->default_rule_weight = 100;
  part->final_score_threshold = 0.0;
}

/* Makes the part with its defaults (an earlier part is freed first). 0 or
** -600 (part none). */
int vqi_match_defn_part_init(vq_session* h, vq_defn* defn) {
  if (defn->part) (void)vqi_match_defn_part_free(h, defn, 0);
  vq_match_defn_part* part = (vq_match_defn_part*)malloc(sizeof *part);
  // Stored before the check so that a failed allocation leaves NULL here and not the address of
  // the part just freed.
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part_defaults(part);
  return 0;
}

/* Releases the schemes (unless no_refs) and frees the rules and the part;
** code_length 0 on the way. Nothing for a null handle or part. 0. */
int vqi_match_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!h || !defn || !defn->part) return 0;
  vq_match_defn_part* part = (vq_match_defn_part*)defn->part;
  // no_refs is passed on as keep_refs: non-zero frees the index array but leaves the reference
  // counts in the library alone.
  vqi_match_preproc_schemes_free(h, part, no_refs);
  rules_free(part);
  part->code_length = 0;
  free(part);
  defn->part = NULL;
  return 0;
}

/* Deep copy of rule source into target (which holds nothing). -600. */
static int rule_copy(const vq_match_combination_rule* source, vq_match_combination_rule* target) {
  *target = *source;
  // The structure assignment also copied the source's array pointers. They are cleared before the
  // first allocation that can fail, otherwise freeing a half-copied target would free the source's
  // arrays.
  target->conditions = NULL;
  target->positions = NULL;
  target->condition_count = 0;
  target->position_count = 0;
  if (source->condition_count) {
    size_t n = (size_t)source->condition_count * sizeof *source->conditions;
    target->conditions = (vq_match_combination_condition*)malloc(n);
    if (!target->conditions) return VQ_E_MEMORY;
    memcpy(target->conditions, source->conditions, n);
    // The count is set only once the array exists and is filled, so it never promises entries that
    // are not there.
    target->condition_count = source->condition_count;
  }
  if (source->position_count) {
    size_t n = (size_t)source->position_count * sizeof *source->positions;
    target->positions = (vq_match_combination_position*)malloc(n);
    if (!target->positions) return VQ_E_MEMORY;
    memcpy(target->positions, source->positions, n);
    target->position_count = source->position_count;
  }
  return 0;
}

/*
** Gives the target a part of its own with the source's code length,
** pre-processing schemes (one more reference each unless no_refs), rules,
** switches, default weight and threshold; configured stays 0. -600 or a
** reference's failure; the target's part is then partly filled.
*/
int vqi_match_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                             uint32_t no_refs) {
  /* The store's target holds the part its init made. */
  if (vqi_match_defn_part_of(target)) (void)vqi_match_defn_part_free(h, target, no_refs);
  // Stops the init call below from freeing whatever pointer is still stored here.
  target->part = NULL;
  int rc = vqi_match_defn_part_init(h, target);
  if (rc < 0) return rc;
  const vq_match_defn_part* from = vqi_match_defn_part_of(source);
  vq_match_defn_part* to = (vq_match_defn_part*)target->part;
  // A source without a match part leaves the target with plain defaults, and this counts as
  // success.
  if (!from) return 0;
  to->code_length = from->code_length;
  to->skip_default_if_rule_defined = from->skip_default_if_rule_defined;
  to->skip_default_if_rule_applied = from->skip_default_if_rule_applied;
  to->default_rule_weight = from->default_rule_weight;
  to->weight_score_by_sensitivity = from->weight_score_by_sensitivity;
  to->final_score_threshold = from->final_score_threshold;
  if (from->preproc_scheme_count) {
    to->preproc_schemes = (uint32_t*)malloc(from->preproc_scheme_count * sizeof(uint32_t));
    if (!to->preproc_schemes) return VQ_E_MEMORY;
    for (uint32_t i = 0; i < from->preproc_scheme_count; i++) {
      // The reference is taken before the index is stored and counted. If the third of five fails,
      // the count is 2 and a later free gives back exactly the two references obtained.
      if (!no_refs && (rc = vqi_library_ref(h, VQ_LIB_SCHEME, from->preproc_schemes[i])) < 0)
        return rc;
      to->preproc_schemes[to->preproc_scheme_count++] = from->preproc_schemes[i];
    }
  }
  if (from->rule_count) {
    // Zeroed slots keep the array pointers of rules not yet copied at NULL.
    to->rules = (vq_match_combination_rule*)calloc(from->rule_count, sizeof *to->rules);
    if (!to->rules) return VQ_E_MEMORY;
    to->rule_capacity = from->rule_count;
    for (uint32_t i = 0; i < from->rule_count; i++) {
      rc = rule_copy(&from->rules[i], &to->rules[i]);
      // Counted before the result is checked, so that rules_free also reaches a rule whose
      // conditions were copied but whose positions could not be allocated.
      to->rule_count = i + 1;
      if (rc < 0) return rc;
    }
  }
  return 0;
}

/* ======================================================================
** Reading
*/

/* "PreProc Schemes": one scheme per record, in order. */
static int preproc_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                        vq_match_defn_part* part) {
  const vq_xml* doc = vqi_xml_ref_doc_get(element, S_PREPROC);
  // A missing or empty section is no error; the part simply has no pre-processing schemes.
  if (!doc || doc->data_length <= 0) return 0;
  int32_t type_col = vqi_match_col(doc, C_SCHEME_TYPE);
  if (type_col < 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_SCHEME_COLUMN, C_SCHEME_TYPE, defn->name);
  int32_t case_col = vqi_match_col(doc, C_CASE_INSENSITIVE);
  // Sized for one index per record. Records without a key and schemes that fail are left out, so
  // the final count may be smaller than the allocation. The part must hold no array yet, which the
  // reset in vqi_match_defn_part_read ensures.
  part->preproc_schemes = (uint32_t*)malloc((size_t)doc->data_length * sizeof(uint32_t));
  if (!part->preproc_schemes) {
    char what[VQ_DEFN_NAME_BUFFER + 80];
    snprintf(what, sizeof what, "Allocating memory for scheme indices of match definition %s.",
             defn->name);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
  }
  int last = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    const vq_xml_rec* rec = &doc->records[r];
    if (!rec->key) continue;
    uint32_t options = 0;
    // Without the column every scheme is case-insensitive. With it, only the exact text "Yes" sets
    // the option, so an empty cell or "yes" means case-sensitive.
    if (case_col < 0 || strcmp(vqi_match_field_text(doc, r, case_col), "Yes") == 0)
      options |= VQ_SCHEME_CASE_INSENSITIVE;
    // Anything but "Phrase" counts as an element scheme, an empty cell included. A record with
    // "Phrase" and "No" ends with options 0, one with "Element" and "Yes" has both bits set.
    if (strcmp(vqi_match_field_text(doc, r, type_col), "Phrase") != 0) options |= VQ_SCHEME_ELEMENT;
    uint32_t index = VQ_DEFN_NONE;
    int rc = vqi_scheme_instantiate(h, rec->key, options, -1, 0, NULL, 0, &index);
    // Positive results count as success too: the index is kept and the code is not passed on.
    if (rc >= 0) {
      part->preproc_schemes[part->preproc_scheme_count++] = index;
      continue;
    }
    VQI_ERROR(h, rc, VQ_MSG_MATCH_PREPROC, rec->key, defn->name);
    // Other failures drop just this scheme and reading goes on with the next record. The caller
    // then gets the last such code, not the first.
    if (vqi_error_is_critical(rc) || rc == -200) return rc;
    last = rc;
  }
  return last;
}

/* One "Combination Rule" document into rule (holding nothing). */
static int rule_read(vq_session* h, const vq_xml* doc, uint32_t number,
                     vq_match_combination_rule* rule) {
  // Clears whatever the slot held, so an already filled rule would lose its arrays. It also makes
  // 0 the default lower sensitivity bound; with the values below, a rule that sets nothing covers
  // 0 to 100, weighs 100 and is used.
  memset(rule, 0, sizeof *rule);
  rule->sens_high = 100;
  rule->weight = 100.0;
  rule->used = 1;
  int last = 0;
  const vq_xml* conds = vqi_xml_ref_doc_get(doc, S_CONDITIONS);
  if (conds && conds->data_length > 0) {
    rule->conditions = (vq_match_combination_condition*)calloc((size_t)conds->data_length,
                                                               sizeof *rule->conditions);
    if (!rule->conditions) {
      char what[64];
      snprintf(what, sizeof what, "Conditions for rule %u", number);
      return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
    }
    int32_t c_token = vqi_match_col(conds, C_TOKEN), c_cat = vqi_match_col(conds, C_CATEGORY),
            c_like = vqi_match_col(conds, C_LIKELIHOOD), c_neg = vqi_match_col(conds, C_NEGATE);
    for (int32_t r = 0; r < conds->data_length; r++) {
      if (!conds->records[r].key) continue;
      // At most one slot is taken per record, so the count cannot pass the allocated data_length.
      // Skipped records leave no gap.
      vq_match_combination_condition* c = &rule->conditions[rule->condition_count++];
      c->likelihood = 50;
      if (c_token >= 0) vqi_utf8_copy(c->token, vqi_match_field_text(conds, r, c_token), sizeof c->token);
      if (c_cat >= 0)
        vqi_utf8_copy(c->category, vqi_match_field_text(conds, r, c_cat), sizeof c->category);
      // The column test protects the default: a missing column keeps 50, while a present column
      // with an empty cell reads as 0.
      if (c_like >= 0) c->likelihood = (uint32_t)vqi_match_field_int(conds, r, c_like);
      if (c_neg >= 0) c->negate = (uint32_t)vqi_match_field_int(conds, r, c_neg);
    }
  }
  // Positions are the rule document's own records, unlike the conditions, which sit in an embedded
  // document.
  if (doc->data_length > 0) {
    rule->positions = (vq_match_combination_position*)calloc((size_t)doc->data_length,
                                                             sizeof *rule->positions);
    if (!rule->positions) {
      char what[64];
      snprintf(what, sizeof what, "Positions for rule %u", number);
      return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, what);
    }
    int32_t c_pos = vqi_match_col(doc, C_POSITION), c_token = vqi_match_col(doc, C_TOKEN);
    for (int32_t r = 0; r < doc->data_length; r++) {
      if (!doc->records[r].key) continue;
      vq_match_combination_position* p = &rule->positions[rule->position_count++];
      if (c_pos >= 0) vqi_utf8_copy(p->position, vqi_match_field_text(doc, r, c_pos), sizeof p->position);
      if (c_token >= 0) vqi_utf8_copy(p->token, vqi_match_field_text(doc, r, c_token), sizeof p->token);
    }
  }
  vqi_match_prop_u32(h, doc, P_SENS_HIGH, &rule->sens_high);
  vqi_match_prop_u32(h, doc, P_SENS_LOW, &rule->sens_low);
  // Read as a floating-point value, whereas the list's default weight is read as a whole number.
  // An empty property keeps 100.0.
  const char* weight = vqi_xml_getprop(h, doc, P_WEIGHT);
  if (weight[0]) rule->weight = vqi_atof_c(weight);
  int used = 1;
  // An unreadable switch leaves the rule in use and is reported through the result; the rest of
  // the rule stays valid.
  if (vqi_xml_getprop_bool(h, doc, P_USED, 1, &used, NULL) < 0)
    last = VQ_E_GENERIC;
  else
    rule->used = (uint32_t)used;
  return last;
}

/* "Combination Rule List": the switches, the default weight and one rule
** per "Combination Rule" document (a slot per embedded document). */
static int rules_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                      vq_match_defn_part* part) {
  (void)defn;
  const vq_xml* list = vqi_xml_ref_doc_get(element, S_RULES);
  if (!list) return 0;
  int last = 0;
  int flag = 0;
  if (vqi_xml_getprop_bool(h, list, P_SKIP_DEFINED, 0, &flag, NULL) < 0)
    last = VQ_E_GENERIC;
  else
    part->skip_default_if_rule_defined = (uint32_t)flag;
  // Reset so that the first switch's value cannot carry over into the second.
  flag = 0;
  if (vqi_xml_getprop_bool(h, list, P_SKIP_APPLIED, 0, &flag, NULL) < 0)
    last = VQ_E_GENERIC;
  else
    part->skip_default_if_rule_applied = (uint32_t)flag;
  const char* weight = vqi_xml_getprop(h, list, P_DEFAULT_WEIGHT);
  if (weight[0]) part->default_rule_weight = (int32_t)strtol(weight, NULL, 10);
  if (list->include_count <= 0) return last;
  // One slot per include is an upper limit, since includes that are not embedded rules are skipped
  // below. With five includes of which three are rules, capacity is 5 and rule_count 3.
  part->rules = (vq_match_combination_rule*)calloc((size_t)list->include_count,
                                                   sizeof *part->rules);
  if (!part->rules) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Token combination rules");
  part->rule_capacity = (uint32_t)list->include_count;
  for (int32_t i = 0; i < list->include_count; i++) {
    const vq_xml_ref* ref = &list->includes[i];
    if (ref->kind != VQ_XML_REF_EMBEDDED || !ref->doc || strcmp(ref->name, S_RULE) != 0) continue;
    vq_match_combination_rule* rule = &part->rules[part->rule_count];
    int rc = rule_read(h, ref->doc, part->rule_count, rule);
    // Counted even when reading failed, so that rules_free finds arrays allocated before the
    // failure. Rules with lesser errors therefore stay in the list, with defaults where a value
    // was not read.
    part->rule_count++;
    if (rc == VQ_E_MEMORY) return rc;
    if (rc != 0) last = rc;
  }
  return last;
}

/* A tokenizing definition that is not valid makes the match definition
** not valid: -704 with message 1842 or 1843 (reading goes on). */
static int tokenizer_check(vq_session* h, vq_defn* defn) {
  // A definition without a tokenizer has nothing to check.
  if (defn->tokenize_defn_index == VQ_DEFN_NONE) return 0;
  uint32_t kind = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
  vq_defn* tokenizer = NULL;
  // tokenizer is looked at only after a successful lookup. A failed lookup gives 0 here, so this
  // step reports just a definition that was found and is marked not valid.
  if (vqi_defn_get_by_locale(h, kind, (int32_t)defn->locale_code, defn->tokenize_defn_index,
                             &tokenizer, NULL) != 0 ||
      tokenizer->valid)
    return 0;
  return VQI_ERROR(h, VQ_E_INVALID_DEFN,
                   kind == VQ_DEFN_EXTRACTION ? VQ_MSG_DEFN_EXTRACT_DT : VQ_MSG_DEFN_PARSE_DT,
                   tokenizer->name, defn->name, vqi_defn_type_name_get(defn->type));
}

// Evaluates expr once, hands its result to the load notes and returns from the calling function
// when the note comes back negative. It relies on h, defn, any and noted existing under those
// names at the place of use.
#define NOTE(expr)                                                    \
  do {                                                                \
    int note_rc_ = (expr);                                            \
    int crit_ = vqi_defn_load_result_note(h, defn, note_rc_, &noted); \
    if (note_rc_ != 0) any = 1;                                       \
    if (crit_ < 0) return crit_;                                      \
  } while (0)

/*
** Reads the definition-level sections in their order: the tokenizing
** definition's validity, "PreProc Schemes", "Combination Rule List",
** "Final Score Threshold", "Weight Score By Sensitivity". Every step's
** result is noted; the read never stops early but for a critical result.
** 105 when a step noted something, else 0.
*/
int vqi_match_defn_part_read(vq_session* h, const struct vq_xml* element, vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (part) {
    // Both frees must precede part_defaults, which wipes the pointers and counts they work from.
    // Reading the same definition again thus replaces the schemes and rules and does not add to
    // them.
    vqi_match_preproc_schemes_free(h, part, 0);
    rules_free(part);
    part_defaults(part);
  } else {
    int rc = vqi_match_defn_part_init(h, defn);
    if (rc < 0) return rc;
    part = (vq_match_defn_part*)defn->part;
  }
  int any = 0, noted = 0;
  NOTE(tokenizer_check(h, defn));
  NOTE(preproc_read(h, element, defn, part));
  NOTE(rules_read(h, element, defn, part));
  const char* threshold = vqi_xml_getprop(h, element, P_THRESHOLD);
  // An empty property keeps the default of 0.0.
  if (threshold[0]) part->final_score_threshold = vqi_atof_c(threshold);
  int flag = 0;
  if (vqi_xml_getprop_bool(h, element, P_WEIGHT_BY_SENS, 0, &flag, NULL) < 0) {
    NOTE(VQ_E_GENERIC);
  } else {
    part->weight_score_by_sensitivity = (uint32_t)flag;
  }
  // any is set by each non-zero step result, so the caller learns that something was noted even
  // when no step was critical.
  return any ? VQ_W_NOTES : 0;
}
#undef NOTE

/* ======================================================================
** Writing
*/

/* The options word a scheme instance was registered with. */
static uint32_t scheme_options(const vq_library_stub* stub) {
  // Reads the options back from the instance's loader argument, because the part stores only
  // scheme indices. Without an argument the result is 0, which preproc_write turns into "Phrase"
  // and "No".
  const vq_scheme_library_arg* arg = (const vq_scheme_library_arg*)stub->loader.arg;
  return arg ? arg->options : 0;
}

/* "PreProc Schemes", also without schemes. */
static int preproc_write(vq_session* h, vq_xml* element, const vq_match_defn_part* part) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, S_PREPROC, VQ_MATCH_V70, &doc);
  if (rc != 0) return rc;
  rc = vqi_xml_addcol(h, doc, C_SCHEME_TYPE, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_CASE_INSENSITIVE, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < part->preproc_scheme_count; i++) {
    vq_library_stub* stub = NULL;
    rc = vqi_library_get(h, VQ_LIB_SCHEME, part->preproc_schemes[i], &stub);
    if (rc != 0) break;
    uint32_t options = scheme_options(stub);
    vq_xml_field fields[2];
    // The order must follow the addcol calls above: field 0 is the scheme type, field 1 the case
    // switch. The texts are the ones preproc_read compares against.
    fields[0].type = VQ_XML_TYPE_STRING;
    fields[0].text = (char*)((options & VQ_SCHEME_ELEMENT) ? "Element" : "Phrase");
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = (char*)((options & VQ_SCHEME_CASE_INSENSITIVE) ? "Yes" : "No");
    rc = vqi_xml_addrec(h, doc, stub->name, NULL, fields);
  }
  // Until it is embedded the document belongs to this function, so each failure after creation has
  // to free it here.
  if (rc != 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  return vqi_match_embed(h, element, doc);
}

/* One "Combination Rule" document. */
static int rule_write(vq_session* h, vq_xml* list, const vq_match_combination_rule* rule) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, S_RULE, VQ_MATCH_V90, &doc);
  if (rc != 0) return rc;
  rc = vqi_match_prop_int(h, doc, NULL, P_SENS_HIGH, rule->sens_high);
  if (rc == 0) rc = vqi_match_prop_int(h, doc, NULL, P_SENS_LOW, rule->sens_low);
  // Two decimals are kept, so a weight of 33.333 is written as 33.33 and reads back as that.
  if (rc == 0) rc = vqi_match_prop_decimal(h, doc, NULL, P_WEIGHT, rule->weight, 2);
  if (rc == 0) rc = vqi_xml_addprop_bool_versioned(h, doc, VQ_MATCH_V91, P_USED, rule->used != 0, 0);
  // Starts as NULL so that the clean-up below can tell whether the conditions document was ever
  // created.
  vq_xml* conds = NULL;
  if (rc == 0) rc = vqi_xml_create(h, S_CONDITIONS, VQ_MATCH_V90, &conds);
  if (rc == 0) rc = vqi_xml_addcol(h, conds, C_TOKEN, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, conds, C_CATEGORY, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, conds, C_LIKELIHOOD, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, conds, C_NEGATE, VQ_XML_TYPE_INT);
  for (uint32_t i = 0; rc == 0 && i < rule->condition_count; i++) {
    const vq_match_combination_condition* c = &rule->conditions[i];
    // Entries match the column order token, category, likelihood, negate. Text columns fill text,
    // integer columns fill number.
    vq_xml_field f[4];
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = (char*)c->token;
    f[1].type = VQ_XML_TYPE_STRING;
    f[1].text = (char*)c->category;
    f[2].type = VQ_XML_TYPE_INT;
    f[2].number = (int32_t)c->likelihood;
    f[3].type = VQ_XML_TYPE_INT;
    f[3].number = (int32_t)c->negate;
    rc = vqi_xml_addrec(h, conds, "", NULL, f);
  }
  // The conditions document is settled before the rule goes on: embedded when all went well, freed
  // otherwise. Since embedding frees it on failure, the later error exit frees only the rule
  // document.
  if (conds) {
    if (rc == 0)
      rc = vqi_match_embed(h, doc, conds);
    else
      (void)vqx_xml_free(h, conds);
  }
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_POSITION, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_TOKEN, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < rule->position_count; i++) {
    vq_xml_field f[2];
    f[0].type = VQ_XML_TYPE_STRING;
    f[0].text = (char*)rule->positions[i].position;
    f[1].type = VQ_XML_TYPE_STRING;
    f[1].text = (char*)rule->positions[i].token;
    rc = vqi_xml_addrec(h, doc, "", NULL, f);
  }
  if (rc != 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  return vqi_match_embed(h, list, doc);
}

/* "Combination Rule List", only with rules. */
static int rules_write(vq_session* h, vq_xml* element, const vq_match_defn_part* part) {
  // With no rules the two switches and the default weight are not written either, as they are
  // properties of this list.
  if (part->rule_count == 0) return 0;
  vq_xml* list = NULL;
  int rc = vqi_xml_create(h, S_RULES, VQ_MATCH_V90, &list);
  if (rc != 0) return rc;
  rc = vqi_xml_addprop_bool_versioned(h, list, VQ_MATCH_V91, P_SKIP_DEFINED,
                                      part->skip_default_if_rule_defined != 0, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, list, VQ_MATCH_V91, P_SKIP_APPLIED,
                                        part->skip_default_if_rule_applied != 0, 0);
  if (rc == 0)
    rc = vqi_match_prop_int(h, list, VQ_MATCH_V91, P_DEFAULT_WEIGHT, part->default_rule_weight);
  // The loop stops at the first failing rule, and the list with the rules added so far is then
  // freed below.
  for (uint32_t i = 0; rc == 0 && i < part->rule_count; i++) rc = rule_write(h, list, &part->rules[i]);
  if (rc != 0) {
    (void)vqx_xml_free(h, list);
    return rc;
  }
  return vqi_match_embed(h, element, list);
}

/* Writes the definition-level sections in their order. 0 or the first
** failure. */
int vqi_match_defn_part_write(vq_session* h, struct vq_xml* doc, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !defn) return VQ_E_ARG;
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part) return 0;
  int rc = preproc_write(h, doc, part);
  if (rc == 0) rc = rules_write(h, doc, part);
  // Written only when it differs from the read default of 0.0, so leaving it out reads back as the
  // same value. Four decimals are kept.
  if (rc == 0 && part->final_score_threshold != 0.0)
    rc = vqi_match_prop_decimal(h, doc, VQ_MATCH_V91, P_THRESHOLD, part->final_score_threshold, 4);
  if (rc == 0 && part->weight_score_by_sensitivity)
    rc = vqi_xml_addprop_bool_versioned(h, doc, VQ_MATCH_V91, P_WEIGHT_BY_SENS, 1, 0);
  // Positive results are reported as 0; only negative codes reach the caller.
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Comparing
*/

/* 1 when two rules differ in any field, condition or position. */
static int rule_differs(const vq_match_combination_rule* a, const vq_match_combination_rule* b) {
  // Comparing the counts first is what allows the loops below to index both rules with one bound.
  // Weights are compared exactly, without tolerance.
  if (a->condition_count != b->condition_count || a->position_count != b->position_count ||
      a->sens_low != b->sens_low || a->sens_high != b->sens_high || a->used != b->used ||
      a->weight != b->weight)
    return 1;
  // Order matters: the same conditions in another sequence count as a difference.
  for (uint32_t i = 0; i < a->condition_count; i++) {
    const vq_match_combination_condition* x = &a->conditions[i];
    const vq_match_combination_condition* y = &b->conditions[i];
    if (strcmp(x->category, y->category) != 0 || x->likelihood != y->likelihood ||
        x->negate != y->negate || strcmp(x->token, y->token) != 0)
      return 1;
  }
  for (uint32_t i = 0; i < a->position_count; i++)
    if (strcmp(a->positions[i].position, b->positions[i].position) != 0 ||
        strcmp(a->positions[i].token, b->positions[i].token) != 0)
      return 1;
  return 0;
}

/*
** Raises *level by the parts of a (in h) and b (in other): 2 when a
** pre-processing scheme of b is among the items copied; 1 when a setting,
** a rule or a scheme pair differs. A failing library check ends the
** comparison with its code.
*/
int vqi_match_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                const vq_defn* b, struct vq_zmei_item** items, uint32_t item_count,
                                uint32_t* level) {
  const vq_match_defn_part* pa = vqi_match_defn_part_of(a);
  const vq_match_defn_part* pb = vqi_match_defn_part_of(b);
  if (!h || !other || !level) return 0;
  if (!pa || !pb) {
    // Exactly one missing part is a difference of level 1; two missing parts are equal.
    if (!pa != !pb && *level < 1) *level = 1;
    return 0;
  }
  for (uint32_t i = 0; i < pb->preproc_scheme_count; i++) {
    uint32_t hit = 0;
    // The sessions are swapped on purpose of the arguments: the scheme index belongs to b, whose
    // session is other.
    int rc = vqi_library_zmei_item_check(other, h, pb->preproc_schemes[i], VQ_LIB_SCHEME, items,
                                         item_count, &hit);
    if (rc < 0) return rc;
    if (hit) {
      // 2 is the highest level set here directly, so the remaining comparison is skipped. The
      // level is only ever raised, and a higher value from the caller stays.
      if (*level < 2) *level = 2;
      return 0;
    }
  }
  uint32_t status = 0;
  if (pa->default_rule_weight != pb->default_rule_weight ||
      pa->final_score_threshold != pb->final_score_threshold ||
      pa->code_length != pb->code_length || pa->rule_count != pb->rule_count ||
      pa->preproc_scheme_count != pb->preproc_scheme_count ||
      pa->skip_default_if_rule_defined != pb->skip_default_if_rule_defined ||
      pa->skip_default_if_rule_applied != pb->skip_default_if_rule_applied ||
      pa->weight_score_by_sensitivity != pb->weight_score_by_sensitivity)
    status = 1;
  // Equal counts are required before pairing rules by index. The loop does not run when a setting
  // already differs, since a rule could add nothing beyond level 1.
  if (pa->rule_count == pb->rule_count)
    for (uint32_t i = 0; status == 0 && i < pa->rule_count; i++)
      if (rule_differs(&pa->rules[i], &pb->rules[i])) status = 1;
  if (status > *level) *level = status;
  if (pa->preproc_scheme_count == pb->preproc_scheme_count) {
    // Schemes are paired by position, each index belonging to its own session. The pair's result
    // may raise the level further, so this runs even when the settings already differ.
    for (uint32_t i = 0; i < pa->preproc_scheme_count; i++) {
      uint32_t one = 0;
      int rc = vqi_library_zmei_compare(h, other, pa->preproc_schemes[i], pb->preproc_schemes[i],
                                        VQ_LIB_SCHEME, items, item_count, &one);
      if (rc < 0) return rc;
      if (one > *level) *level = one;
    }
  }
  return 0;
}
