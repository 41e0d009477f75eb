/*
** The back ends of the vq_chopper_rule_ and vq_chopper_rules_ exports:
** each takes chopper index and rule id from the caller, imports the texts,
** holds the chopper for reading or change and uses the rule operations of
** tmchoprl.cc. Split from those operations so the rules themselves read on
** their own. Tested by chop_rules_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmchoprlapi";

#define NO_INDEX 0xFFFFFFFFu

/* ---- back ends of the rule exports ------------------------------------------------------- */

/* The first failure, else the first positive warning, else 0. */
static int combine(int first, int second) {
  if (first < 0) return first;
  if (second < 0) return second;
  return first > 0 ? first : second > 0 ? second : 0;
}

/* The index of the chopper stub of that name, without loading it; -404
** and -1 when none. */
int vqx_chopper_index_get_by_name(vq_session* handle, const char* name, int32_t* index) {
  return vqi_libkind_index_get_by_name(handle, VQ_LIB_CHOPPER, name, index,
                                       vqi_string_import_name);
}

/* Imports count texts into heap buffers of the short class; the first
** failure (buffers freed) or the first positive warning. */
static int import_texts(vq_session* h, const char* const* texts, char** out, int count) {
  int warn = 0;
  for (int i = 0; i < count; i++) out[i] = NULL;
  for (int i = 0; i < count; i++) {
    out[i] = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
    int rc = out[i] ? vqi_string_import_short(h, texts[i] ? texts[i] : "", out[i], VQ_STR_CONVERT)
                    : VQ_E_MEMORY;
    if (rc < 0) {
      for (int k = 0; k <= i; k++) free(out[k]);
      return rc;
    }
    warn = combine(warn, rc);
  }
  return warn;
}

static void free_texts(char** texts, int count) {
  for (int i = 0; i < count; i++) free(texts[i]);
}

/* Requests the chopper for editing and finds the rule; -802 for an
** unknown id (the request is then released). */
static int rule_edit(vq_session* h, int32_t index, int32_t rule_id, vq_chopper** chopper,
                     vq_chopper_rule** rule) {
  int rc = vqi_chopper_request(h, index, chopper);
  if (rc < 0) return rc;
  *rule = vqi_chopper_rule_get_by_id(*chopper, (uint32_t)rule_id);
  if (!*rule) {
    vqi_chopper_release(h, *chopper);
    return VQ_E_ARG;
  }
  return 0;
}

/* Gets the chopper for reading and finds the rule; -802 for an unknown id. */
static int rule_read(vq_session* h, int32_t index, int32_t rule_id, vq_chopper** chopper,
                     vq_chopper_rule** rule) {
  int rc = vqi_chopper_get(h, index, chopper);
  if (rc < 0) return rc;
  *rule = vqi_chopper_rule_get_by_id(*chopper, (uint32_t)rule_id);
  return *rule ? 0 : VQ_E_ARG;
}

/* Any method: a text call that does not depend on the rule's method. */
#define ANY_METHOD NO_INDEX

/* What a rule's text setter does with the imported text, the rule found
** in its chopper held for editing; arg is the setter's own. */
typedef int (*rule_text_fn)(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                            const char* text, void* arg);

/*
** The body of the setters of one text of a rule: imports given (short
** class), requests the chopper and finds the rule (-802 unknown id), then
** -700 when the rule's method is not method (ANY_METHOD: any), else
** apply's result; the chopper is released. The first failure, else the
** first positive warning.
*/
static int rule_text_set(vq_session* h, int32_t index, int32_t rule_id, uint32_t method,
                         const char* given, rule_text_fn apply, void* arg) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(h, given, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_edit(h, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  if (method != ANY_METHOD && rule->method != method)
    rc = VQ_E_REFUSED;
  else
    rc = apply(h, chopper, rule, text, arg);
  vqi_chopper_release(h, chopper);
  return combine(rc, warn);
}

/* The text of a rule that a getter exports. */
typedef const char* (*rule_text_of_fn)(vq_session* h, const vq_chopper_rule* rule);

/* The body of the getters of one text of a rule: out emptied first, -802
** for an unknown id, -700 when the rule's method is not method
** (ANY_METHOD: any), else the export of the text (short class). */
static int rule_text_get(vq_session* h, int32_t index, int32_t rule_id, uint32_t method,
                         rule_text_of_fn text_of, char* out) {
  vqi_string_export_clear(h, out);
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_read(h, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  if (method != ANY_METHOD && rule->method != method) return VQ_E_REFUSED;
  return vqi_string_export_short(h, text_of(h, rule), out, VQ_STR_CONVERT);
}

/* The body of the two add calls. */
static int rule_add(vq_session* h, int32_t index, uint32_t method, const char* regex,
                    const char* vocab, const char* category, int32_t shortest, const char* prereq,
                    const char* flags, int32_t options, const char* notes, int32_t* rule_id) {
  if (rule_id) *rule_id = -1;
  const char* given[6] = {regex, vocab, category, prereq, flags, notes};
  char* t[6];
  int warn = import_texts(h, given, t, 6);
  if (warn < 0) return warn;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(h, index, &chopper);
  if (rc >= 0) {
    uint32_t id = 0;
    rc = vqi_chopper_rule_create(h, chopper, method, t[0], t[1], t[2][0] ? t[2] : NULL,
                                 (uint32_t)shortest, t[3], t[4], (uint32_t)options,
                                 t[5], &id);
    if (rc >= 0 && rule_id) *rule_id = (int32_t)id;
    vqi_chopper_release(h, chopper);
  }
  free_texts(t, 6);
  return combine(rc, warn);
}

int vqx_chopper_regex_rule_add(vq_session* handle, int32_t index, const char* regex,
                               const char* prereq, const char* flags, int32_t options,
                               const char* notes, int32_t* rule_id) {
  return rule_add(handle, index, VQ_CHOPPER_METHOD_REGEX, regex, NULL, NULL, 0, prereq, flags,
                  options, notes, rule_id);
}

int vqx_chopper_vocab_rule_add(vq_session* handle, int32_t index, const char* vocab,
                               const char* category, int32_t shortest, const char* prereq,
                               const char* flags, int32_t options, const char* notes,
                               int32_t* rule_id) {
  return rule_add(handle, index, VQ_CHOPPER_METHOD_VOCAB, NULL, vocab, category, shortest,
                  prereq, flags, options, notes, rule_id);
}

int vqx_chopper_rule_method_get(vq_session* handle, int32_t index, int32_t rule_id,
                                int32_t* type) {
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_read(handle, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  *type = (int32_t)rule->method;
  return 0;
}

/* Empties the method part of a rule. */
static void method_clear(vq_session* h, vq_chopper_rule* rule) {
  vqi_regexlib_rule_texts_free(&rule->regex);
  vqi_chopper_rule_gate_free(&rule->gate);
  vqi_chopper_rule_vocab_drop(h, rule);
  rule->vocab_category = NO_INDEX;
  rule->use_shortest = 0;
  rule->errors = 0;
  free(rule->vocab_name);
  free(rule->category_name);
  rule->vocab_name = rule->category_name = NULL;
}

/* Makes the rule a regex rule when text compiles; else it stays. */
static int apply_method_regex(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                              const char* text, void* arg) {
  (void)chopper;
  (void)arg;
  vq_regexlib_rule fresh;
  vq_chopper_rule_gate gate;
  int rc = vqi_chopper_rule_regex_compile(h, text, &fresh, &gate);
  if (rc < 0) return rc;
  method_clear(h, rule);
  rule->method = VQ_CHOPPER_METHOD_REGEX;
  vqi_chopper_rule_regex_install(rule, &fresh, &gate);
  return rc;
}

int vqx_chopper_rule_method_regex_set(vq_session* handle, int32_t index, int32_t rule_id,
                                      const char* regex) {
  return rule_text_set(handle, index, rule_id, ANY_METHOD, regex, apply_method_regex, NULL);
}

int vqx_chopper_rule_method_vocab_set(vq_session* handle, int32_t index, int32_t rule_id,
                                      const char* vocab, const char* category, int32_t shortest) {
  const char* given[2] = {vocab, category};
  char* t[2];
  int warn = import_texts(handle, given, t, 2);
  if (warn < 0) return warn;
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_edit(handle, index, rule_id, &chopper, &rule);
  if (rc >= 0) {
    method_clear(handle, rule);
    rule->method = VQ_CHOPPER_METHOD_VOCAB;
    rc = vqi_chopper_rule_vocab_set(handle, rule, t[0]);
    if (rc < 0) {
      rule->errors |= VQ_CHOPPER_RULE_ERR_VOCAB;
    } else {
      rc = vqi_chopper_rule_category_set(handle, rule, t[1][0] ? t[1] : NULL, (uint32_t)shortest);
    }
    vqi_chopper_release(handle, chopper);
  }
  free_texts(t, 2);
  return combine(rc, warn);
}

static const char* regex_text(vq_session* h, const vq_chopper_rule* rule) {
  (void)h;
  return rule->regex.regex ? rule->regex.regex : "";
}

int vqx_chopper_rule_regex_get(vq_session* handle, int32_t index, int32_t rule_id, char* regex) {
  return rule_text_get(handle, index, rule_id, VQ_CHOPPER_METHOD_REGEX, regex_text, regex);
}

static int apply_regex(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                       const char* text, void* arg) {
  (void)chopper;
  (void)arg;
  return vqi_chopper_rule_regex_set(h, rule, text);
}

int vqx_chopper_rule_regex_set(vq_session* handle, int32_t index, int32_t rule_id,
                               const char* regex) {
  return rule_text_set(handle, index, rule_id, VQ_CHOPPER_METHOD_REGEX, regex, apply_regex, NULL);
}

/* The vocabulary's library name; empty when it did not resolve. */
static const char* resolved_vocab_text(vq_session* h, const vq_chopper_rule* rule) {
  if (rule->errors & VQ_CHOPPER_RULE_ERR_VOCAB) return "";
  vq_library_stub* stub = vqi_chopper_vocab_stub(h, rule->vocab);
  return stub ? stub->name : "";
}

int vqx_chopper_rule_vocab_get(vq_session* handle, int32_t index, int32_t rule_id, char* vocab) {
  return rule_text_get(handle, index, rule_id, VQ_CHOPPER_METHOD_VOCAB, resolved_vocab_text,
                       vocab);
}

/* A new vocabulary; every category, use-shortest off. */
static int apply_vocab(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                       const char* text, void* arg) {
  (void)chopper;
  (void)arg;
  int rc = vqi_chopper_rule_vocab_set(h, rule, text);
  if (rc >= 0) rc = vqi_chopper_rule_category_set(h, rule, NULL, 0);
  return rc;
}

int vqx_chopper_rule_vocab_set(vq_session* handle, int32_t index, int32_t rule_id,
                               const char* vocab) {
  return rule_text_set(handle, index, rule_id, VQ_CHOPPER_METHOD_VOCAB, vocab, apply_vocab, NULL);
}

/* all 1 for every category (nothing else written); else all 0, the
** category's name (empty unresolved) and, resolved, the use-shortest
** switch. */
int vqx_chopper_rule_vocab_category_get(vq_session* handle, int32_t index, int32_t rule_id,
                                        int32_t* all, char* cat, int32_t* shortest) {
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_read(handle, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  if (rule->method != VQ_CHOPPER_METHOD_VOCAB) return VQ_E_REFUSED;
  if (rule->errors & VQ_CHOPPER_RULE_ERR_CATEGORY) {
    *all = 0;
    vqi_string_export_clear(handle, cat);
    return 0;
  }
  if (rule->vocab_category == NO_INDEX) {
    *all = 1;
    return 0;
  }
  *all = 0;
  *shortest = (int32_t)rule->use_shortest;
  return vqi_string_export_short(handle, vqi_chopper_rule_category_text(handle, rule), cat, VQ_STR_CONVERT);
}

/* A new category (arg: the use-shortest switch); on failure the kept
** category name is the one before. */
static int apply_vocab_category(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                                const char* text, void* arg) {
  (void)chopper;
  char* kept = rule->category_name ? vqi_strdup(rule->category_name) : NULL;
  int rc = vqi_chopper_rule_category_set(h, rule, text, *(const uint32_t*)arg);
  if (rc < 0) {
    free(rule->category_name);
    rule->category_name = kept;
  } else {
    free(kept);
  }
  return rc;
}

int vqx_chopper_rule_vocab_category_set(vq_session* handle, int32_t index, int32_t rule_id,
                                        const char* cat, int32_t shortest) {
  uint32_t use_shortest = (uint32_t)shortest;
  return rule_text_set(handle, index, rule_id, VQ_CHOPPER_METHOD_VOCAB, cat,
                       apply_vocab_category, &use_shortest);
}

static const char* prereq_text(vq_session* h, const vq_chopper_rule* rule) {
  (void)h;
  return rule->prereq_text ? rule->prereq_text : "";
}

int vqx_chopper_rule_prereq_get(vq_session* handle, int32_t index, int32_t rule_id,
                                char* prereq) {
  return rule_text_get(handle, index, rule_id, ANY_METHOD, prereq_text, prereq);
}

/* A new prerequisite; a syntax failure is recorded with its message. */
static int apply_prereq(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                        const char* text, void* arg) {
  (void)arg;
  int32_t message = 0;
  uint32_t position = 0;
  int rc = vqi_chopper_rule_prereq_set(h, chopper, rule, text, &message, &position);
  return vqi_chopper_expr_failure_record(h, rc, message, position);
}

int vqx_chopper_rule_prereq_set(vq_session* handle, int32_t index, int32_t rule_id,
                                const char* prereq) {
  return rule_text_set(handle, index, rule_id, ANY_METHOD, prereq, apply_prereq, NULL);
}

/* The ids set in a flag set, ascending. */
static int32_t flags_list(const uint8_t* flags, int32_t* ids) {
  int32_t n = 0;
  for (uint32_t id = 0; id < VQ_CHOP_FLAG_COUNT; id++)
    if (flags[id]) ids[n++] = (int32_t)id;
  return n;
}

int vqx_chopper_rule_output_flags_get(vq_session* handle, int32_t index, int32_t rule_id,
                                      int32_t* flag_ids, int32_t* num_flags) {
  *num_flags = 0;
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_read(handle, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  *num_flags = flags_list(rule->output_flags, flag_ids);
  return 0;
}

/* Sets in flags the flag of name text (imported) of chopper's table, its
** id in *flag_id when given; -802 for an invalid name, the table's
** failure. */
static int flag_add(vq_session* h, vq_chopper* chopper, uint8_t* flags, const char* text,
                    int32_t* flag_id) {
  if (!vqi_chopper_flag_name_is_valid(text)) return VQ_E_ARG;
  uint32_t id = 0;
  int rc = vqi_chopper_flag_id_make(h, chopper, &chopper->rules.flag_names, text, &id);
  if (rc < 0) return rc;
  flags[id] = 1;
  if (flag_id) *flag_id = (int32_t)id;
  return rc;
}

/* Clears flag_id (0..255) in flags; its name goes when nothing uses it. */
static void flag_remove(vq_chopper* chopper, uint8_t* flags, int32_t flag_id) {
  flags[flag_id] = 0;
  if (vqi_chopper_flag_use_count(chopper, (uint32_t)flag_id) == 0)
    vqi_chopper_flag_release(&chopper->rules.flag_names, (uint32_t)flag_id);
}

/* arg: where the new id goes (may be none). */
static int apply_output_flag(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                             const char* text, void* arg) {
  return flag_add(h, chopper, rule->output_flags, text, (int32_t*)arg);
}

int vqx_chopper_rule_output_flag_add(vq_session* handle, int32_t index, int32_t rule_id,
                                     const char* name, int32_t* flag_id) {
  return rule_text_set(handle, index, rule_id, ANY_METHOD, name, apply_output_flag, flag_id);
}

int vqx_chopper_rule_output_flag_remove(vq_session* handle, int32_t index, int32_t rule_id,
                                        int32_t flag_id) {
  if (flag_id < 0 || flag_id > 255) return VQ_E_ARG;
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_edit(handle, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  flag_remove(chopper, rule->output_flags, flag_id);
  vqi_chopper_release(handle, chopper);
  return 0;
}

int vqx_chopper_rule_options_get(vq_session* handle, int32_t index, int32_t rule_id,
                                 int32_t* options) {
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_read(handle, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  *options = (int32_t)rule->options;
  return 0;
}

/* Sets the option bits; an unknown rule id is ignored. */
int vqx_chopper_rule_options_set(vq_session* handle, int32_t index, int32_t rule_id,
                                 int32_t options) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  vq_chopper_rule* rule = vqi_chopper_rule_get_by_id(chopper, (uint32_t)rule_id);
  if (rule) rule->options = (uint32_t)options;
  vqi_chopper_release(handle, chopper);
  return 0;
}

static const char* notes_text(vq_session* h, const vq_chopper_rule* rule) {
  (void)h;
  return rule->notes ? rule->notes : "";
}

int vqx_chopper_rule_notes_get(vq_session* handle, int32_t index, int32_t rule_id,
                               char* notes) {
  return rule_text_get(handle, index, rule_id, ANY_METHOD, notes_text, notes);
}

static int apply_notes(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                       const char* text, void* arg) {
  (void)h;
  (void)chopper;
  (void)arg;
  return vqi_chopper_text_replace(&rule->notes, text);
}

int vqx_chopper_rule_notes_set(vq_session* handle, int32_t index, int32_t rule_id,
                               const char* notes) {
  return rule_text_set(handle, index, rule_id, ANY_METHOD, notes, apply_notes, NULL);
}

int vqx_chopper_rule_errors_get(vq_session* handle, int32_t index, int32_t rule_id,
                                int32_t* errors) {
  vq_chopper* chopper = NULL;
  vq_chopper_rule* rule = NULL;
  int rc = rule_read(handle, index, rule_id, &chopper, &rule);
  if (rc < 0) return rc;
  *errors = (int32_t)rule->errors;
  return 0;
}

/* valid 1 when expr keeps the syntax; a syntax failure gives valid 0 and
** result 0 with nothing recorded; the compilation's failure is returned. */
int vqx_chopper_rule_validate(vq_session* handle, const char* expr, int32_t* valid) {
  *valid = 0;
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, expr, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  int32_t message = 0;
  uint32_t position = 0;
  if (vqi_chopper_expr_check(text, &message, &position) < 0) return 0;
  vq_chopper_flag_table* scratch = (vq_chopper_flag_table*)malloc(sizeof *scratch);
  if (!scratch) return VQ_E_MEMORY;
  vqi_chopper_flag_table_init(scratch);
  vq_chopper_prereq_op* program = NULL;
  uint32_t count = 0;
  int rc = vqi_chopper_expr_compile(handle, NULL, scratch, text, &program, &count);
  free(program);
  vqi_chopper_flag_table_free(scratch);
  free(scratch);
  *valid = 1;
  return combine(rc, warn);
}

int vqx_chopper_rule_flag_name_validate(vq_session* handle, const char* name, int32_t* valid) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, name, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  *valid = vqi_chopper_flag_name_is_valid(text);
  return warn;
}

int vqx_chopper_rules_enabled_get(vq_session* handle, int32_t index, int32_t* enabled) {
  return vqi_chopper_switch_get(handle, index, VQ_CHOPPER_SWITCH_RULES, enabled);
}

int vqx_chopper_rules_enabled_set(vq_session* handle, int32_t index, int32_t enabled) {
  return vqi_chopper_switch_set(handle, index, VQ_CHOPPER_SWITCH_RULES, enabled);
}

/* The id of a flag name; -801 with message 1477 when the chopper has none. */
int vqx_chopper_rules_flag_id_get(vq_session* handle, int32_t index, const char* name,
                                  int32_t* id) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, name, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  int32_t found = vqi_chopper_flag_find(&chopper->rules.flag_names, text);
  if (found < 0)
    return VQI_ERROR(handle, VQ_E_NO_NAME, VQ_MSG_CHOP_FLAG_UNKNOWN, vqi_chopper_name(chopper),
                     text);
  *id = found;
  return warn;
}

int vqx_chopper_rules_flag_name_get(vq_session* handle, int32_t index, int32_t flag_id,
                                    char* name) {
  vqi_string_export_clear(handle, name);
  if (flag_id < 0 || flag_id > 255) return VQ_E_ARG;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  const char* text = NULL;
  rc = vqi_chopper_flag_name_get(&chopper->rules.flag_names, (uint32_t)flag_id, &text);
  if (rc < 0) return rc;
  return vqi_string_export_short(handle, text, name, VQ_STR_CONVERT);
}

int vqx_chopper_rules_init_flag_add(vq_session* handle, int32_t index, const char* name,
                                    int32_t* flag_id) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, name, text, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  rc = flag_add(handle, chopper, chopper->rules.initial_flags, text, flag_id);
  vqi_chopper_release(handle, chopper);
  return combine(rc, warn);
}

int vqx_chopper_rules_init_flag_remove(vq_session* handle, int32_t index, int32_t flag_id) {
  if (flag_id < 0 || flag_id > 255) return VQ_E_ARG;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  flag_remove(chopper, chopper->rules.initial_flags, flag_id);
  vqi_chopper_release(handle, chopper);
  return 0;
}

int vqx_chopper_rules_init_flags_get(vq_session* handle, int32_t index, int32_t* flag_ids,
                                     int32_t* num_flags) {
  *num_flags = 0;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  *num_flags = flags_list(chopper->rules.initial_flags, flag_ids);
  return 0;
}

/* Frees every rule, restarts the ids at 0 and drops unused flag names. */
int vqx_chopper_rules_list_clear(vq_session* handle, int32_t index) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_request(handle, index, &chopper);
  if (rc < 0) return rc;
  vq_ptrarray* list = &chopper->rules.rules;
  for (int32_t i = 0; i < vqi_ptrarray_count(list); i++)
    vqi_chopper_rule_free(handle, (vq_chopper_rule*)vqi_ptrarray_get(list, i));
  list->count = 0;
  chopper->rules.next_rule_id = 0;
  vqi_chopper_flags_release_unused(chopper);
  vqi_chopper_release(handle, chopper);
  return 0;
}

int vqx_chopper_rules_list_count(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  *count = vqi_ptrarray_count(&chopper->rules.rules);
  return 0;
}

int vqx_chopper_rules_list_get(vq_session* handle, int32_t index, int32_t* rule_ids) {
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  if (rc < 0) return rc;
  const vq_ptrarray* list = &chopper->rules.rules;
  for (int32_t i = 0; i < vqi_ptrarray_count(list); i++)
    rule_ids[i] = (int32_t)((const vq_chopper_rule*)vqi_ptrarray_get(list, i))->id;
  return 0;
}
