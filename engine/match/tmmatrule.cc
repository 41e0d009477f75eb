/*
** Editing calls of the combination rules of a match definition: rules,
** their conditions on token categories, their positions, sensitivity
** bands and weights, and the settings of the default rule.
**
** Getters read the definition; setters take it for change, raise the
** version text while it is still held, and give it back on every path.
** No call here touches the configured state: the multicode run reads the
** rules as they are. Tested by matedit_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_match.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmmatrule";

// Selects the match kind of definition in each vqi_defx call below, so an index counts among match
// definitions only.
#define MATCH VQ_DEFN_MATCH

/* Catalogue message of a rule index out of range: index, definition. */
#define VQ_MSG_MATCH_RULE_INDEX 1544

// Values a newly added rule starts with: band 50 to 100 and weight 100.0. They are applied once,
// when the rule is added, so changing them leaves stored rules alone.
#define RULE_SENS_LOW 50u
#define RULE_SENS_HIGH 100u
#define RULE_WEIGHT 100.0

// The definition and its match part as one call works on them. Both pointers are filled by the
// same lookup. After rules_change, defn has to go back through rules_release, which is why the two
// travel together.
typedef struct rule_edit {
  vq_defn* defn;
  vq_match_defn_part* part;
} rule_edit;

// Looks the definition up for reading. Nothing is taken, so callers return directly afterwards and
// never call rules_release. The cast runs on failure too, so e->part may be used only when the
// result is 0.
static int rules_read(vq_session* h, uint32_t index, rule_edit* e) {
  void* part = NULL;
  int rc = vqi_defx_read(h, MATCH, index, &e->defn, &part);
  e->part = static_cast<vq_match_defn_part*>(part);
  return rc;
}

// Takes the definition for change. A result of 0 obliges the caller to end with rules_release on
// every later path, errors included. Any other result, a positive one too, is returned at once
// without a release.
static int rules_change(vq_session* h, uint32_t index, rule_edit* e) {
  void* part = NULL;
  int rc = vqi_defx_change(h, MATCH, index, &e->defn, &part);
  e->part = static_cast<vq_match_defn_part*>(part);
  return rc;
}

/* Ends a change: on success the version is raised first (when named). */
static int rules_release(vq_session* h, rule_edit* e, int rc, const char* version) {
  // An error in rc skips the raise, so a failed edit does not touch the version text.
  if (rc >= 0 && version) {
    int raised = vqi_defn_version_raise(h, e->defn, version);
    // A negative raise result replaces rc, while a positive one only fills in where rc is 0. With
    // raised 5, rc 0 becomes 5 and rc 3 stays 3; with raised -2 both become -2.
    if (raised != 0) rc = raised < 0 ? raised : (rc > 0 ? rc : raised);
  }
  // The release also runs after a failure. It receives the result so far, and what it returns is
  // the result of the whole edit.
  return vqi_defx_release(h, e->defn, rc);
}

/* The rule of rule_index, or none; with message, a bad index is recorded
** with the rule index and the definition's name. */
static int rule_at(vq_session* h, const rule_edit* e, uint32_t rule_index, int message,
                   vq_match_combination_rule** rule) {
  // Valid indexes run from 0 to rule_count - 1, so a definition without rules refuses index 0 too.
  // The pointer handed out leads into the rules array and goes stale once that array is
  // reallocated or freed.
  if (rule_index < e->part->rule_count) {
    *rule = &e->part->rules[rule_index];
    return 0;
  }
  // The condition and position calls pass 0 and get the bare range error; the sensitivity, use and
  // weight calls pass 1 and have the message recorded.
  if (!message) return VQ_E_RANGE;
  return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_MATCH_RULE_INDEX, (unsigned)rule_index, e->defn->name);
}

/* Runs f on the rule of rule_index, read (no version) or taken for change
** (version raised after f succeeds); with message, a bad index is recorded
** as rule_at does. */
template <typename F>
static int rule_read_do(vq_session* h, uint32_t index, uint32_t rule_index, int message, F f) {
  rule_edit e;
  int rc = rules_read(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  // An error up to this point skips f, so the caller's outputs keep their contents unless the
  // calling routine cleared them first.
  if ((rc = rule_at(h, &e, rule_index, message, &rule)) != 0) return rc;
  return f(rule);
}

// f runs while the definition is held, and before this function returns, so the lambdas may
// capture by reference. A negative result of f suppresses the version, but nothing f has already
// stored is rolled back; an f that can fail has to do so before it writes.
template <typename F>
static int rule_change_do(vq_session* h, uint32_t index, uint32_t rule_index, int message,
                          const char* version, F f) {
  rule_edit e;
  int rc = rules_change(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  if ((rc = rule_at(h, &e, rule_index, message, &rule)) != 0) return rules_release(h, &e, rc, NULL);
  rc = f(rule);
  return rules_release(h, &e, rc, rc < 0 ? NULL : version);
}

/* A caller text imported into 1024 bytes. */
static int text_in(vq_session* h, const char* text, char* buffer) {
  // A negative result is a failed import. A positive one is a warning, which callers keep until
  // the edit is over and then report through warning_of.
  return vqi_string_import(h, text, buffer, VQ_IMPORT_SHORT_SIZE, VQ_STR_CONVERT);
}

/* A stored text out through 1028 bytes into the caller's buffer. */
static int text_out(vq_session* h, const char* text, char* out) {
  // Exporting into a local buffer first leaves the caller's buffer untouched when the export
  // fails.
  char buffer[VQ_SHORT_TEXT_SIZE];
  int rc = vqi_string_export(h, text, buffer, sizeof buffer, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  // No size is known for out, so it must hold the exported text with its terminator, up to
  // VQ_SHORT_TEXT_SIZE bytes.
  memcpy(out, buffer, strlen(buffer) + 1);
  return rc;
}

/* The warning of the first text, else that of the second, else rc. */
static int warning_of(int first, int second, int rc) {
  // An error in rc beats both warnings. With rc 0, first 3 and second 5 give 3, and first 0 and
  // second 5 give 5; with rc -1 the result is -1.
  if (rc < 0) return rc;
  if (first > 0) return first;
  if (second > 0) return second;
  return rc;
}

/* ======================================================================
** Rules
*/

int vqx_match_defn_token_combination_rule_add(vq_session* h, uint32_t index,
                                              uint32_t* rule_index) {
  *rule_index = VQ_DEFN_NONE;
  // The output already holds VQ_DEFN_NONE and gets a real index only after every allocation has
  // succeeded.
  rule_edit e;
  int rc = rules_change(h, index, &e);
  if (rc != 0) return rc;
  vq_match_defn_part* p = e.part;
  // The capacity goes 0, 4, 8, 16 and so on, so the fifth rule moves the array from 4 to 8 slots.
  // Only the first rule_count slots hold rules; the others are uninitialised.
  if (p->rule_count >= p->rule_capacity) {
    uint32_t capacity = p->rule_capacity ? p->rule_capacity * 2 : 4;
    vq_match_combination_rule* grown = static_cast<vq_match_combination_rule*>(
        realloc(p->rules, (size_t)capacity * sizeof *grown));
    // A failed realloc leaves the old array intact and still owned by the part, so p->rules must
    // not be overwritten before this test.
    if (!grown) return rules_release(h, &e, VQ_E_MEMORY, NULL);
    p->rules = grown;
    p->rule_capacity = capacity;
  }
  vq_match_combination_rule rule;
  // Zeroing gives the rule a condition count of 0 and null arrays, which the later realloc and
  // free calls accept.
  memset(&rule, 0, sizeof rule);
  uint32_t n = e.defn->tokens.count;
  // One entry for each token the definition has at this moment. The names are copied, and calloc
  // leaves the token of each entry empty until position_set fills it. Without tokens the array
  // stays null and position_find has nothing to search.
  if (n > 0) {
    rule.positions =
        static_cast<vq_match_combination_position*>(calloc(n, sizeof *rule.positions));
    // An array grown above stays in place on this path; rule_count has not moved, so the set of
    // rules is the same as before.
    if (!rule.positions) return rules_release(h, &e, VQ_E_MEMORY, NULL);
    for (uint32_t i = 0; i < n; i++)
      vqi_utf8_copy(rule.positions[i].position, e.defn->tokens.items[i].name,
                    sizeof rule.positions[i].position);
  }
  rule.position_count = n;
  rule.sens_low = RULE_SENS_LOW;
  rule.sens_high = RULE_SENS_HIGH;
  rule.weight = RULE_WEIGHT;
  rule.used = 1;
  // The struct is copied flat, so the positions array now belongs to the stored rule, and
  // rule_free releases it. The local copy must not free it.
  p->rules[p->rule_count] = rule;
  *rule_index = p->rule_count++;
  return rules_release(h, &e, 0, VQ_MATCH_V90);
}

int vqx_match_defn_token_combination_rule_count_get(vq_session* h, uint32_t index,
                                                    uint32_t* count) {
  *count = 0;
  return vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::rule_count, count);
}

// Frees the two arrays a rule owns and zeroes the rule, so a second call would only free null
// pointers. The slot itself belongs to the rules array.
static void rule_free(vq_match_combination_rule* rule) {
  free(rule->conditions);
  free(rule->positions);
  memset(rule, 0, sizeof *rule);
}

int vqx_match_defn_token_combination_rules_delete_all(vq_session* h, uint32_t index) {
  rule_edit e;
  int rc = rules_change(h, index, &e);
  if (rc != 0) return rc;
  // The arrays inside the rules go first, because they can be reached only through the array that
  // is freed next.
  for (uint32_t i = 0; i < e.part->rule_count; i++) rule_free(&e.part->rules[i]);
  free(e.part->rules);
  // Pointer, count and capacity are reset together. With capacity 0 the next added rule calls
  // realloc on a null pointer, which allocates a fresh array of 4 slots.
  e.part->rules = NULL;
  e.part->rule_count = 0;
  e.part->rule_capacity = 0;
  return rules_release(h, &e, 0, VQ_MATCH_V90);
}

/* ======================================================================
** Conditions
*/

/* Imports token and category and stores them cut to their fields. */
static int condition_fill(vq_session* h, vq_match_combination_condition* c, const char* token,
                          const char* cat, uint32_t like, uint32_t negate, int* token_rc,
                          int* cat_rc) {
  char tbuf[VQ_IMPORT_SHORT_BUFFER];
  char cbuf[VQ_IMPORT_SHORT_BUFFER];
  // Both texts are imported before c is touched, so a failed import leaves it unchanged. Warnings
  // go out through token_rc and cat_rc, while the function itself returns 0 or a negative error.
  if ((*token_rc = text_in(h, token, tbuf)) < 0) return *token_rc;
  if ((*cat_rc = text_in(h, cat, cbuf)) < 0) return *cat_rc;
  vqi_utf8_copy(c->token, tbuf, sizeof c->token);
  vqi_utf8_copy(c->category, cbuf, sizeof c->category);
  c->likelihood = like;
  c->negate = negate;
  return 0;
}

// Appends a condition and reports its index, which is the old condition count. The imports and the
// allocation come before the rule is touched, so a failure in any of them leaves its conditions as
// they were.
int vqx_match_defn_token_combination_rule_condition_add(vq_session* h, uint32_t index,
                                                        uint32_t rule_index, const char* token,
                                                        const char* cat, uint32_t like,
                                                        uint32_t negate, uint32_t* cond_index) {
  *cond_index = 0;
  rule_edit e;
  int rc = rules_change(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  if ((rc = rule_at(h, &e, rule_index, 0, &rule)) != 0) return rules_release(h, &e, rc, NULL);
  vq_match_combination_condition c;
  memset(&c, 0, sizeof c);
  int token_rc = 0, cat_rc = 0;
  if ((rc = condition_fill(h, &c, token, cat, like, negate, &token_rc, &cat_rc)) < 0)
    return rules_release(h, &e, rc, NULL);
  // There is no spare capacity: the array grows by one each time. With 3 conditions it is
  // reallocated for 4 and the new one gets index 3; the first condition starts from a null
  // pointer.
  vq_match_combination_condition* grown = static_cast<vq_match_combination_condition*>(
      realloc(rule->conditions, (size_t)(rule->condition_count + 1) * sizeof *grown));
  if (!grown) return rules_release(h, &e, VQ_E_MEMORY, NULL);
  rule->conditions = grown;
  grown[rule->condition_count] = c;
  *cond_index = rule->condition_count++;
  // The release is evaluated as an argument, so the definition has been given back before a
  // conversion warning is chosen as the result.
  return warning_of(token_rc, cat_rc, rules_release(h, &e, 0, VQ_MATCH_V90));
}

int vqx_match_defn_token_combination_rule_condition_get(vq_session* h, uint32_t index,
                                                        uint32_t rule_index, uint32_t cond_index,
                                                        char* token, char* cat, uint32_t* like,
                                                        uint32_t* negate) {
  rule_edit e;
  int rc = rules_read(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  if ((rc = rule_at(h, &e, rule_index, 0, &rule)) != 0) return rc;
  if (cond_index >= rule->condition_count) return VQ_E_RANGE;
  const vq_match_combination_condition* c = &rule->conditions[cond_index];
  int token_rc = text_out(h, c->token, token);
  if (token_rc < 0) return token_rc;
  // The texts go out one after the other. If the category fails to export, token has already been
  // written, while like and negate are still untouched.
  int cat_rc = text_out(h, c->category, cat);
  if (cat_rc < 0) return cat_rc;
  *like = c->likelihood;
  *negate = c->negate;
  return warning_of(token_rc, cat_rc, 0);
}

int vqx_match_defn_token_combination_rule_condition_set(vq_session* h, uint32_t index,
                                                        uint32_t rule_index, uint32_t cond_index,
                                                        const char* token, const char* cat,
                                                        uint32_t like, uint32_t negate) {
  rule_edit e;
  int rc = rules_change(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  if ((rc = rule_at(h, &e, rule_index, 0, &rule)) != 0) return rules_release(h, &e, rc, NULL);
  if (cond_index >= rule->condition_count) return rules_release(h, &e, VQ_E_RANGE, NULL);
  // The edit works on a copy that is stored whole after both imports succeed, so a failed call
  // keeps the old condition complete.
  vq_match_combination_condition c = rule->conditions[cond_index];
  int token_rc = 0, cat_rc = 0;
  if ((rc = condition_fill(h, &c, token, cat, like, negate, &token_rc, &cat_rc)) < 0)
    return rules_release(h, &e, rc, NULL);
  rule->conditions[cond_index] = c;
  return warning_of(token_rc, cat_rc, rules_release(h, &e, 0, VQ_MATCH_V90));
}

// The count is cleared before the lookup, so an unknown definition or rule leaves 0 next to the
// error.
int vqx_match_defn_token_combination_rule_conditions_count_get(vq_session* h, uint32_t index,
                                                               uint32_t rule_index,
                                                               uint32_t* count) {
  *count = 0;
  return rule_read_do(h, index, rule_index, 0, [&](vq_match_combination_rule* rule) {
    *count = rule->condition_count;
    return 0;
  });
}

int vqx_match_defn_token_combination_rule_conditions_delete_all(vq_session* h, uint32_t index,
                                                                uint32_t rule_index) {
  return rule_change_do(h, index, rule_index, 0, VQ_MATCH_V90,
                        [&](vq_match_combination_rule* rule) {
                          free(rule->conditions);
                          // The pointer has to become null along with the count, because the next
                          // added condition passes it to realloc.
                          rule->conditions = NULL;
                          rule->condition_count = 0;
                          return 0;
                        });
}

/* ======================================================================
** Positions
*/

/* The first entry whose position is exactly name, or none. */
static vq_match_combination_position* position_find(vq_match_combination_rule* rule,
                                                    const char* name) {
  // The comparison is byte for byte, so case and spaces count. When two tokens share a name, the
  // entry with the lower index is found.
  for (uint32_t i = 0; i < rule->position_count; i++)
    if (strcmp(rule->positions[i].position, name) == 0) return &rule->positions[i];
  return NULL;
}

int vqx_match_defn_token_combination_rule_position_get(vq_session* h, uint32_t index,
                                                       uint32_t rule_index, const char* position,
                                                       char* token) {
  rule_edit e;
  int rc = rules_read(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  if ((rc = rule_at(h, &e, rule_index, 0, &rule)) != 0) return rc;
  char wanted[VQ_IMPORT_SHORT_BUFFER];
  int imported = text_in(h, position, wanted);
  if (imported < 0) return imported;
  const vq_match_combination_position* entry = position_find(rule, wanted);
  // An unknown position is an argument error here, whereas position_set passes over it.
  if (!entry) return VQ_E_ARG;
  rc = text_out(h, entry->token, token);
  // Import warning 5 with export result 0 or 7 gives 5, but export result -1 gives -1.
  return imported > 0 && rc >= 0 ? imported : rc;
}

/* An index out of range, a position without an entry or a failed import
** change nothing and still give 0. */
int vqx_match_defn_token_combination_rule_position_set(vq_session* h, uint32_t index,
                                                       uint32_t rule_index, const char* position,
                                                       const char* token) {
  rule_edit e;
  int rc = rules_change(h, index, &e);
  if (rc != 0) return rc;
  vq_match_combination_rule* rule = NULL;
  char wanted[VQ_IMPORT_SHORT_BUFFER];
  char value[VQ_IMPORT_SHORT_BUFFER];
  int position_rc = 0, token_rc = 0;
  vq_match_combination_position* entry = NULL;
  // The tests stop at the first failure and leave entry null; that one pointer then decides
  // whether anything is stored.
  if (rule_at(h, &e, rule_index, 0, &rule) == 0 && (position_rc = text_in(h, position, wanted)) >= 0)
    entry = position_find(rule, wanted);
  if (entry && (token_rc = text_in(h, token, value)) >= 0) {
    vqi_utf8_copy(entry->token, value, sizeof entry->token);
    rc = rules_release(h, &e, 0, VQ_MATCH_V90);
  } else {
    // Nothing was changed, so the definition goes back without a version raise.
    rc = rules_release(h, &e, 0, NULL);
  }
  if (rc < 0) return rc;
  // Negative import results drop out here, because warning_of takes only positive values from its
  // first two arguments.
  return warning_of(position_rc, token_rc, 0);
}

/* ======================================================================
** Sensitivities, use and weight of a rule
*/

int vqx_match_defn_token_combination_rule_sensitivities_get(vq_session* h, uint32_t index,
                                                            uint32_t rule_index,
                                                            uint32_t* sens_lo, uint32_t* sens_hi) {
  return rule_read_do(h, index, rule_index, 1, [&](vq_match_combination_rule* rule) {
    *sens_lo = rule->sens_low;
    *sens_hi = rule->sens_high;
    return 0;
  });
}

// Replaces both ends of the band in one edit, so the version is raised once for the pair.
int vqx_match_defn_token_combination_rule_sensitivities_set(vq_session* h, uint32_t index,
                                                            uint32_t rule_index, uint32_t sens_lo,
                                                            uint32_t sens_hi) {
  return rule_change_do(h, index, rule_index, 1, VQ_MATCH_V90,
                        [&](vq_match_combination_rule* rule) {
                          rule->sens_low = sens_lo;
                          rule->sens_high = sens_hi;
                          return 0;
                        });
}

int vqx_match_defn_token_combination_rule_used_get(vq_session* h, uint32_t index,
                                                   uint32_t rule_index, uint32_t* val) {
  return rule_read_do(h, index, rule_index, 1, [&](vq_match_combination_rule* rule) {
    *val = rule->used;
    return 0;
  });
}

// The only setter here that names VQ_MATCH_V91; the other rule edits raise to VQ_MATCH_V90.
int vqx_match_defn_token_combination_rule_used_set(vq_session* h, uint32_t index,
                                                   uint32_t rule_index, uint32_t val) {
  return rule_change_do(h, index, rule_index, 1, VQ_MATCH_V91,
                        [&](vq_match_combination_rule* rule) {
                          rule->used = val;
                          return 0;
                        });
}

int vqx_match_defn_token_combination_rule_weight_get(vq_session* h, uint32_t index,
                                                     uint32_t rule_index, double* wt) {
  return rule_read_do(h, index, rule_index, 1, [&](vq_match_combination_rule* rule) {
    *wt = rule->weight;
    return 0;
  });
}

int vqx_match_defn_token_combination_rule_weight_set(vq_session* h, uint32_t index,
                                                     uint32_t rule_index, double wt) {
  return rule_change_do(h, index, rule_index, 1, VQ_MATCH_V90,
                        [&](vq_match_combination_rule* rule) {
                          rule->weight = wt;
                          return 0;
                        });
}

/* ======================================================================
** The default rule
*/

int vqx_match_defn_token_combination_default_rule_weight_get(vq_session* h, uint32_t index,
                                                             uint32_t* val) {
  // The field is a signed 32-bit value while the call deals in unsigned ones, hence the local.
  // *val is written only when the result is 0. A stored -1 is handed out as 4294967295, which the
  // setter turns back into -1.
  int32_t weight = 0;
  int rc = vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::default_rule_weight, &weight);
  if (rc == 0) *val = (uint32_t)weight;
  return rc;
}

int vqx_match_defn_token_combination_default_rule_weight_set(vq_session* h, uint32_t index,
                                                             uint32_t val) {
  return vqi_defx_field_set(h, MATCH, index, &vq_match_defn_part::default_rule_weight,
                            (int32_t)val, NULL);
}

// Stored in a field of its own, apart from skip_default_if_rule_defined, so changing one of the
// two settings leaves the other as it is.
int vqx_match_defn_token_combination_skip_default_app_get(vq_session* h, uint32_t index,
                                                          uint32_t* def) {
  return vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::skip_default_if_rule_applied,
                            def);
}

int vqx_match_defn_token_combination_skip_default_app_set(vq_session* h, uint32_t index,
                                                          uint32_t def) {
  return vqi_defx_field_set(h, MATCH, index, &vq_match_defn_part::skip_default_if_rule_applied,
                            def, NULL);
}

int vqx_match_defn_token_combination_skip_default_def_get(vq_session* h, uint32_t index,
                                                          uint32_t* def) {
  return vqi_defx_field_get(h, MATCH, index, &vq_match_defn_part::skip_default_if_rule_defined,
                            def);
}

int vqx_match_defn_token_combination_skip_default_def_set(vq_session* h, uint32_t index,
                                                          uint32_t def) {
  return vqi_defx_field_set(h, MATCH, index, &vq_match_defn_part::skip_default_if_rule_defined,
                            def, NULL);
}
