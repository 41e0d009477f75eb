/*
** The rules of a chopper: the flag-name table, the output-flag lists, rule
** creation and the setters of a rule's parts, the "Chopping Rules"
** document of the chopper file and the comparison of two rule lists. The
** back ends of the rule exports are tmchoprlapi.cc's.
**
** Vocabulary references. A vocabulary rule holds one reference on its
** vocabulary library, dropped when the rule changes vocabulary or is
** freed. The names given for the vocabulary and the category are kept
** with the rule, so that a rule whose vocabulary or category did not
** resolve still writes them back when its chopper is saved; such a rule
** keeps its resolution marks and is never tried by the chop.
**
** Tested by chop_rules_test.cc.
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

static const char VQ_MODULE[] = "tmchoprl";

#define NO_INDEX 0xFFFFFFFFu

/* ---- flag names ------------------------------------------------------------ */

/* Every id free, no names. */
void vqi_chopper_flag_table_init(vq_chopper_flag_table* table) {
  memset(table, 0, sizeof *table);
  memset(table->free_ids, 1, sizeof table->free_ids);
}

/* Frees every name; every id free. */
void vqi_chopper_flag_table_free(vq_chopper_flag_table* table) {
  for (uint32_t i = 0; i < VQ_CHOP_FLAG_COUNT; i++) free(table->names[i]);
  vqi_chopper_flag_table_init(table);
}

/* The id of a registered name, or -1. */
int32_t vqi_chopper_flag_find(const vq_chopper_flag_table* table, const char* name) {
  for (uint32_t i = 0; i < VQ_CHOP_FLAG_COUNT; i++)
    if (table->names[i] && strcmp(table->names[i], name) == 0) return (int32_t)i;
  return -1;
}

/* See vqi_chop.h. */
void vqi_chopper_flag_name_cut(char* buffer, const char* name, size_t length) {
  if (length > VQ_CHOP_FLAG_NAME_MAX) length = vqi_utf8_cut(name, VQ_CHOP_FLAG_NAME_MAX);
  memcpy(buffer, name, length);
  buffer[length] = 0;
}

/*
** The id of name (cut to 128 bytes): an existing name keeps its id, a new
** one takes the lowest free id. -601 with message 1476 (the chopper, or
** "[none]") when every id is taken; -600.
*/
int vqi_chopper_flag_id_make(vq_session* h, const vq_chopper* chopper,
                             vq_chopper_flag_table* table, const char* name, uint32_t* id) {
  char cut[VQ_CHOP_FLAG_NAME_MAX + 1];
  vqi_chopper_flag_name_cut(cut, name, strlen(name));
  int32_t found = vqi_chopper_flag_find(table, cut);
  if (found >= 0) {
    *id = (uint32_t)found;
    return 0;
  }
  for (uint32_t i = 0; i < VQ_CHOP_FLAG_COUNT; i++) {
    if (!table->free_ids[i]) continue;
    char* copy = vqi_strdup(cut);
    if (!copy) return VQ_E_MEMORY;
    table->names[i] = copy;
    table->free_ids[i] = 0;
    table->count++;
    *id = i;
    return 0;
  }
  return VQI_ERROR(h, VQ_E_DEPTH, VQ_MSG_CHOP_FLAGS_FULL,
                   chopper ? vqi_chopper_name(chopper) : "[none]");
}

/* 1 when name holds none of blank, tab and ! & ( ) , | (empty is valid). */
int vqi_chopper_flag_name_is_valid(const char* name) {
  if (!name) return 0;
  return strpbrk(name, " \t!&(),|") == NULL;
}

/* 0 and *name of an id; -1 for an id without a name; -802 above 255. */
int vqi_chopper_flag_name_get(const vq_chopper_flag_table* table, uint32_t id,
                              const char** name) {
  *name = NULL;
  if (id >= VQ_CHOP_FLAG_COUNT) return VQ_E_ARG;
  if (!table->names[id]) return VQ_E_GENERIC;
  *name = table->names[id];
  return 0;
}

/* Initial flag, output flags of every rule, flag operands of every program. */
uint32_t vqi_chopper_flag_use_count(const vq_chopper* chopper, uint32_t id) {
  if (id >= VQ_CHOP_FLAG_COUNT) return 0;
  const vq_chopper_rules* rules = &chopper->rules;
  uint32_t count = rules->initial_flags[id] ? 1 : 0;
  for (int32_t r = 0; r < vqi_ptrarray_count(&rules->rules); r++) {
    const vq_chopper_rule* rule = (const vq_chopper_rule*)vqi_ptrarray_get(&rules->rules, r);
    if (rule->output_flags[id]) count++;
    for (uint32_t k = 0; k < rule->prereq_count; k++)
      if (rule->prereq_program[k].type == VQ_CHOP_OP_FLAG &&
          rule->prereq_program[k].value == (int32_t)id)
        count++;
  }
  return count;
}

/* Drops the name of an id and marks it free. */
void vqi_chopper_flag_release(vq_chopper_flag_table* table, uint32_t id) {
  if (id >= VQ_CHOP_FLAG_COUNT) return;
  if (table->names[id]) {
    free(table->names[id]);
    table->names[id] = NULL;
    table->count--;
  }
  table->free_ids[id] = 1;
}

/* Releases every named flag that nothing uses. */
void vqi_chopper_flags_release_unused(vq_chopper* chopper) {
  for (uint32_t id = 0; id < VQ_CHOP_FLAG_COUNT; id++)
    if (chopper->rules.flag_names.names[id] && vqi_chopper_flag_use_count(chopper, id) == 0)
      vqi_chopper_flag_release(&chopper->rules.flag_names, id);
}

/* Copies the 256 flags, or clears them without a source. 0. */
int vqi_chopper_flags_copy(uint8_t* destination, const uint8_t* source) {
  if (source)
    memcpy(destination, source, VQ_CHOP_FLAG_COUNT);
  else
    memset(destination, 0, VQ_CHOP_FLAG_COUNT);
  return 0;
}

int vqi_chop_flags_copy(uint8_t* destination, const uint8_t* source) {
  return vqi_chopper_flags_copy(destination, source);
}

/* The prerequisite expression language is tmchopexpr.cc's. */

static int is_blank(char c) { return c == ' ' || c == '\t'; }
static int is_special(char c) { return c && strchr("!&(),|", c) != NULL; }

/* ---- output flags ---------------------------------------------------------------- */

/*
** Sets in flags (cleared first) the flags named by a comma-separated list:
** blanks and tabs around names and commas, an empty text and a trailing
** comma are allowed. A name that begins with an operator character, two
** names without a comma between them or an empty element give -803 with
** message 1475 (the chopper, the 0-based position, the text); flags is
** then unchanged.
*/
int vqi_chopper_flags_from_text(vq_session* h, vq_chopper* chopper, const char* text,
                                uint8_t* flags) {
  uint8_t set[VQ_CHOP_FLAG_COUNT];
  memset(set, 0, sizeof set);
  if (!text) text = "";
  size_t i = 0;
  int expect_name = 1;
  for (;;) {
    while (is_blank(text[i])) i++;
    char c = text[i];
    if (c == 0) break;
    if (expect_name) {
      if (is_special(c))
        return VQI_ERROR(h, VQ_E_REGEX, VQ_MSG_CHOP_FLAGS_SYNTAX, vqi_chopper_name(chopper),
                         (uint32_t)i, text);
      size_t j = i;
      while (text[j] && !is_blank(text[j]) && text[j] != ',') j++;
      char name[VQ_CHOP_FLAG_NAME_MAX + 1];
      vqi_chopper_flag_name_cut(name, text + i, j - i);
      uint32_t id = 0;
      int rc = vqi_chopper_flag_id_make(h, chopper, &chopper->rules.flag_names, name, &id);
      if (rc < 0) return rc;
      set[id] = 1;
      expect_name = 0;
      i = j;
    } else if (c == ',') {
      expect_name = 1;
      i++;
    } else {
      return VQI_ERROR(h, VQ_E_REGEX, VQ_MSG_CHOP_FLAGS_SYNTAX, vqi_chopper_name(chopper),
                       (uint32_t)i, text);
    }
  }
  memcpy(flags, set, sizeof set);
  return 0;
}

/* The names of the set flags in ascending id order joined by ","; a heap
** text in *text. 0 or -600. */
int vqi_chopper_flags_to_text(const vq_chopper_flag_table* table, const uint8_t* flags,
                              char** text) {
  *text = NULL;
  size_t length = 0;
  for (uint32_t id = 0; id < VQ_CHOP_FLAG_COUNT; id++)
    if (flags[id] && table->names[id]) length += strlen(table->names[id]) + 1;
  char* out = (char*)malloc(length + 1);
  if (!out) return VQ_E_MEMORY;
  size_t p = 0;
  for (uint32_t id = 0; id < VQ_CHOP_FLAG_COUNT; id++) {
    if (!flags[id] || !table->names[id]) continue;
    if (p) out[p++] = ',';
    size_t n = strlen(table->names[id]);
    memcpy(out + p, table->names[id], n);
    p += n;
  }
  out[p] = 0;
  *text = out;
  return 0;
}

/* ---- the rules part ----------------------------------------------------------------- */

/* Use Rules off, no initial flags, every id free, no rules, next id 0. */
void vqi_chopper_rules_init(vq_chopper_rules* rules) {
  rules->rules_enabled = 0;
  memset(rules->initial_flags, 0, sizeof rules->initial_flags);
  vqi_chopper_flag_table_init(&rules->flag_names);
  memset(&rules->rules, 0, sizeof rules->rules);
  vqi_ptrarray_init(&rules->rules, 0);
  vqi_ptrarray_free_fn_set(&rules->rules, vqi_noop_free);
  rules->next_rule_id = 0;
}

/* The vocabulary stub of an index, or none. */
vq_library_stub* vqi_chopper_vocab_stub(vq_session* h, uint32_t index) {
  if (!h || !h->mrl || index == NO_INDEX) return NULL;
  const vq_library_table* table = &h->mrl->libraries[VQ_LIB_VOCAB];
  return index < table->count ? table->stubs[index] : NULL;
}

/* Drops the rule's vocabulary reference (h none: only forgets it). */
void vqi_chopper_rule_vocab_drop(vq_session* h, vq_chopper_rule* rule) {
  if (rule->vocab != NO_INDEX && h) (void)vqi_vocab_unref(h, vqi_chopper_vocab_stub(h, rule->vocab));
  rule->vocab = NO_INDEX;
}

/* Frees a rule and what it holds, its vocabulary reference included. */
void vqi_chopper_rule_free(vq_session* h, vq_chopper_rule* rule) {
  if (!rule) return;
  vqi_regexlib_rule_texts_free(&rule->regex);
  vqi_chopper_rule_gate_free(&rule->gate);
  vqi_chopper_rule_vocab_drop(h, rule);
  free(rule->prereq_text);
  free(rule->prereq_program);
  free(rule->notes);
  free(rule->vocab_name);
  free(rule->category_name);
  free(rule);
}

/* Frees every rule (their vocabulary references dropped when h is given)
** and the flag names; the part is as after vqi_chopper_rules_init. */
void vqi_chopper_rules_free_h(vq_session* h, vq_chopper_rules* rules) {
  for (int32_t i = 0; i < vqi_ptrarray_count(&rules->rules); i++)
    vqi_chopper_rule_free(h, (vq_chopper_rule*)vqi_ptrarray_get(&rules->rules, i));
  vqi_ptrarray_destroy(&rules->rules);
  vqi_chopper_flag_table_free(&rules->flag_names);
  vqi_chopper_rules_init(rules);
}

void vqi_chopper_rules_free(vq_chopper_rules* rules) { vqi_chopper_rules_free_h(NULL, rules); }

/* The rule with that id, or none. */
vq_chopper_rule* vqi_chopper_rule_get_by_id(const vq_chopper* chopper, uint32_t id) {
  if (!chopper) return NULL;
  const vq_ptrarray* list = &chopper->rules.rules;
  for (int32_t i = 0; i < vqi_ptrarray_count(list); i++) {
    vq_chopper_rule* rule = (vq_chopper_rule*)vqi_ptrarray_get(list, i);
    if (rule->id == id) return rule;
  }
  return NULL;
}

/* Replaces *field by a heap copy of text (none for none). 0 or -600. */
int vqi_chopper_text_replace(char** field, const char* text) {
  char* copy = NULL;
  if (text && !(copy = vqi_strdup(text))) return VQ_E_MEMORY;
  free(*field);
  *field = copy;
  return 0;
}

/* A new regular expression for the rule: compiled first, the old one stays
** on failure. */
int vqi_chopper_rule_regex_set(vq_session* h, vq_chopper_rule* rule, const char* text) {
  vq_regexlib_rule fresh;
  vq_chopper_rule_gate gate;
  int rc = vqi_chopper_rule_regex_compile(h, text, &fresh, &gate);
  if (rc < 0) return rc;
  vqi_chopper_rule_regex_install(rule, &fresh, &gate);
  return 0;
}

int vqi_chopper_rule_regex_compile(vq_session* h, const char* text, vq_regexlib_rule* regex,
                                   vq_chopper_rule_gate* gate) {
  memset(regex, 0, sizeof *regex);
  memset(gate, 0, sizeof *gate);
  int rc = vqi_regexlib_rule_init(h, regex, text, NULL, NULL, 0);
  if (rc < 0) return rc;
  rc = vqi_regexlib_compile(h, regex);
  if (rc >= 0) rc = vqi_chopper_rule_gate_make(h, regex, gate);
  if (rc < 0) vqi_regexlib_rule_texts_free(regex);
  return rc;
}

void vqi_chopper_rule_regex_install(vq_chopper_rule* rule, const vq_regexlib_rule* regex,
                                    const vq_chopper_rule_gate* gate) {
  vqi_regexlib_rule_texts_free(&rule->regex);
  vqi_chopper_rule_gate_free(&rule->gate);
  rule->regex = *regex;
  rule->gate = *gate;
}

/*
** The rule's vocabulary by name: a registered vocabulary of that name, or
** one registered now; it is loaded at once so that a missing or damaged
** vocabulary is known. The name is kept with the rule in every case. On
** failure the rule has no vocabulary and the code is returned.
*/
int vqi_chopper_rule_vocab_set(vq_session* h, vq_chopper_rule* rule, const char* name) {
  int rc = vqi_chopper_text_replace(&rule->vocab_name, name ? name : "");
  if (rc < 0) return rc;
  uint32_t index = NO_INDEX;
  if (!name || !name[0]) {
    vqi_chopper_rule_vocab_drop(h, rule);
    return VQ_E_ARG;
  }
  if (vqi_library_index_get_by_name(h, VQ_LIB_VOCAB, name, &index) == 0 && index != NO_INDEX) {
    rc = vqi_library_ref(h, VQ_LIB_VOCAB, index);
  } else {
    rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, &index);
  }
  if (rc < 0) {
    vqi_chopper_rule_vocab_drop(h, rule);
    return rc;
  }
  vq_vocab* vocab = NULL;
  rc = vqi_vocab_get(h, index, &vocab);
  if (rc < 0) {
    (void)vqi_vocab_unref(h, vqi_chopper_vocab_stub(h, index));
    vqi_chopper_rule_vocab_drop(h, rule);
    return rc;
  }
  vqi_chopper_rule_vocab_drop(h, rule);
  rule->vocab = index;
  rule->errors &= ~(uint32_t)VQ_CHOPPER_RULE_ERR_VOCAB;
  return 0;
}

/*
** The rule's category by abbreviation (none: every category) and the
** use-shortest switch. A text the vocabulary lacks (the empty one
** included), or a rule without a vocabulary, gives -802 and changes
** nothing but the kept name.
*/
int vqi_chopper_rule_category_set(vq_session* h, vq_chopper_rule* rule, const char* category,
                                  uint32_t use_shortest) {
  uint32_t position = NO_INDEX;
  if (category) {
    int rc = vqi_chopper_text_replace(&rule->category_name, category);
    if (rc < 0) return rc;
    if (rule->vocab == NO_INDEX) return VQ_E_ARG;
    vq_vocab* vocab = NULL;
    rc = vqi_vocab_get(h, rule->vocab, &vocab);
    if (rc < 0) return rc;
    int32_t found = category[0] ? vqi_vocab_category_find(vocab, category) : -1;
    if (found < 0) return VQ_E_ARG;
    position = (uint32_t)found;
  } else {
    free(rule->category_name);
    rule->category_name = NULL;
  }
  rule->vocab_category = position;
  rule->use_shortest = use_shortest;
  rule->errors &= ~(uint32_t)VQ_CHOPPER_RULE_ERR_CATEGORY;
  return 0;
}

/*
** A new prerequisite: syntax check (its -803 with *message and *position
** returned to the caller), copy, compilation against the chopper's flag
** table. When compiling fails, unused flag names are released and the old
** prerequisite stays.
*/
int vqi_chopper_rule_prereq_set(vq_session* h, vq_chopper* chopper, vq_chopper_rule* rule,
                                const char* text, int32_t* message, uint32_t* position) {
  if (!text) text = "";
  int rc = vqi_chopper_expr_check(text, message, position);
  if (rc < 0) return rc;
  char* copy = vqi_strdup(text);
  if (!copy) return VQ_E_MEMORY;
  vq_chopper_prereq_op* program = NULL;
  uint32_t count = 0;
  rc = vqi_chopper_expr_compile(h, chopper, &chopper->rules.flag_names, text, &program, &count);
  if (rc < 0) {
    free(copy);
    vqi_chopper_flags_release_unused(chopper);
    return rc;
  }
  free(rule->prereq_text);
  free(rule->prereq_program);
  rule->prereq_text = copy;
  rule->prereq_program = program;
  rule->prereq_count = count;
  return 0;
}

/* Records the -803 of a syntax failure with its message and position. */
int vqi_chopper_expr_failure_record(vq_session* h, int rc, int32_t message, uint32_t position) {
  if (rc == VQ_E_REGEX && message) return VQI_ERROR(h, rc, message, position);
  return rc;
}

/*
** Makes a rule and appends it with the next id (in *id when given). A
** vocabulary or category that does not resolve does not stop it: the rule
** gets its mark and the failure is recorded (messages 1549, 1550). Any
** other failure discards the rule and is returned: -802 for a method other
** than 0 and 1, the regex compile's code, -803 (messages 754..757 or
** 1475), -601, -600.
*/
int vqi_chopper_rule_create(vq_session* h, vq_chopper* chopper, uint32_t method,
                            const char* regex, const char* vocab_name, const char* category_name,
                            uint32_t use_shortest, const char* prereq, const char* output_flags,
                            uint32_t options, const char* notes, uint32_t* id) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!chopper) return VQ_E_ARG;
  if (method != VQ_CHOPPER_METHOD_REGEX && method != VQ_CHOPPER_METHOD_VOCAB) return VQ_E_ARG;
  vq_chopper_rule* rule = (vq_chopper_rule*)calloc(1, sizeof *rule);
  if (!rule) return VQ_E_MEMORY;
  rule->method = method;
  rule->vocab = NO_INDEX;
  rule->vocab_category = NO_INDEX;
  rule->regex.encoding = VQ_REGEX_ENCODING_NONE;
  int rc = 0;
  if (method == VQ_CHOPPER_METHOD_VOCAB) {
    int v = vqi_chopper_rule_vocab_set(h, rule, vocab_name);
    if (v < 0) {
      rule->errors |= VQ_CHOPPER_RULE_ERR_VOCAB;
      (void)VQI_ERROR(h, v, VQ_MSG_CHOP_RULE_VOCAB, vocab_name ? vocab_name : "",
                      vqi_chopper_name(chopper));
      if (category_name && category_name[0]) {
        rc = vqi_chopper_text_replace(&rule->category_name, category_name);
        rule->errors |= VQ_CHOPPER_RULE_ERR_CATEGORY;
      }
      rule->use_shortest = use_shortest;
    } else {
      const char* cat = category_name && category_name[0] ? category_name : NULL;
      int c = vqi_chopper_rule_category_set(h, rule, cat, use_shortest);
      if (c < 0) {
        rule->errors |= VQ_CHOPPER_RULE_ERR_CATEGORY;
        rule->use_shortest = use_shortest;
        (void)VQI_ERROR(h, c, VQ_MSG_CHOP_RULE_CATEGORY, cat ? cat : "",
                        vqi_chopper_name(chopper));
      }
    }
  } else {
    rc = vqi_chopper_rule_regex_set(h, rule, regex);
  }
  if (rc >= 0) {
    int32_t message = 0;
    uint32_t position = 0;
    rc = vqi_chopper_rule_prereq_set(h, chopper, rule, prereq, &message, &position);
    rc = vqi_chopper_expr_failure_record(h, rc, message, position);
  }
  if (rc >= 0) rc = vqi_chopper_flags_from_text(h, chopper, output_flags, rule->output_flags);
  if (rc >= 0) {
    rule->options = options;
    rc = vqi_chopper_text_replace(&rule->notes, notes && notes[0] ? notes : NULL);
  }
  if (rc >= 0) {
    rule->id = chopper->rules.next_rule_id;
    rc = vqi_ptrarray_append(&chopper->rules.rules, rule);
  }
  if (rc < 0) {
    vqi_chopper_rule_free(h, rule);
    return rc;
  }
  chopper->rules.next_rule_id++;
  if (id) *id = rule->id;
  return 0;
}

int vqi_chopper_rule_add(vq_session* h, vq_chopper* chopper, uint32_t method, const char* regex,
                         const char* vocab_name, const char* category_name,
                         uint32_t use_shortest, const char* prereq, const char* output_flags,
                         uint32_t options, const char* notes, uint32_t* id) {
  return vqi_chopper_rule_create(h, chopper, method, regex, vocab_name, category_name,
                                 use_shortest, prereq, output_flags, options, notes, id);
}

/* ---- the "Chopping Rules" document ---------------------------------------------------- */

#define P_USE_RULES "Use Rules"
#define D_RULES "Chopping Rules"
#define D_INITIAL "Initial Flags"
#define D_LIST "Rule List"
#define D_LIST92 "Rule List 9.2"
#define C_NAME "Name"
#define C_METHOD "Method"
#define C_REGEX "Regex"
#define C_VOCAB "Vocab"
#define C_VOCAB_CAT "Vocab Cat"
#define C_PREREQ "Prerequisite Expression"
#define C_OUTPUT "Output Flags"
#define C_OPTIONS "Options"
#define C_NOTES "Notes"
#define C_SHORTEST "Use Shortest"

/* The category abbreviation of a resolved rule, else the kept name. */
const char* vqi_chopper_rule_category_text(vq_session* h, const vq_chopper_rule* rule) {
  if (rule->vocab_category != NO_INDEX && rule->vocab != NO_INDEX &&
      !(rule->errors & VQ_CHOPPER_RULE_ERR_CATEGORY)) {
    vq_vocab* vocab = NULL;
    const vq_category* cat = NULL;
    if (vqi_vocab_get(h, rule->vocab, &vocab) == 0 &&
        vqi_vocab_category_get(vocab, rule->vocab_category, &cat) == 0 && cat)
      return cat->abbreviation;
  }
  return rule->category_name ? rule->category_name : "";
}

/* The library name of a rule's vocabulary, else the kept name. */
static const char* rule_vocab_text(vq_session* h, const vq_chopper_rule* rule) {
  if (!(rule->errors & VQ_CHOPPER_RULE_ERR_VOCAB)) {
    vq_library_stub* stub = vqi_chopper_vocab_stub(h, rule->vocab);
    if (stub) return stub->name;
  }
  return rule->vocab_name ? rule->vocab_name : "";
}

/* Adds a string field. */
static void field_string(vq_xml_field* f, const char* text) {
  f->type = VQ_XML_TYPE_STRING;
  f->text = (char*)(text ? text : "");
}

/* Adds an int field. */
static void field_int(vq_xml_field* f, int32_t value) {
  f->type = VQ_XML_TYPE_INT;
  f->number = value;
}

/*
** Writes "Use Rules" into doc and embeds "Chopping Rules" with "Initial
** Flags", "Rule List" and, when some vocabulary rule takes the shortest
** match, "Rule List 9.2". The documents made are freed on failure.
*/
int vqi_chopper_rules_write(vq_session* h, const vq_chopper* chopper, vq_xml* doc) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!chopper || !doc) return VQ_E_ARG;
  const vq_chopper_rules* rules = &chopper->rules;
  int rc = vqi_xml_addprop(h, doc, P_USE_RULES, rules->rules_enabled == 1 ? "Yes" : "No");
  if (rc < 0) return rc;
  int32_t n = vqi_ptrarray_count(&rules->rules);
  int shortest = 0;
  for (int32_t i = 0; i < n; i++) {
    const vq_chopper_rule* r = (const vq_chopper_rule*)vqi_ptrarray_get(&rules->rules, i);
    if (r->method == VQ_CHOPPER_METHOD_VOCAB && r->use_shortest) shortest = 1;
  }
  vq_xml *top = NULL, *initial = NULL, *list = NULL, *list92 = NULL;
  rc = vqi_xml_create(h, D_RULES, "1.0", &top);
  if (rc >= 0) rc = vqi_xml_create(h, D_INITIAL, "1.0", &initial);
  if (rc >= 0) rc = vqi_xml_create(h, D_LIST, "1.0", &list);
  if (rc >= 0 && shortest) rc = vqi_xml_create(h, D_LIST92, "9.2", &list92);
  if (rc >= 0) rc = vqi_xml_addcol(h, initial, C_NAME, VQ_XML_TYPE_STRING);
  static const char* const kStringCols[] = {C_METHOD, C_REGEX, C_VOCAB, C_VOCAB_CAT, C_PREREQ,
                                            C_OUTPUT};
  for (size_t i = 0; rc >= 0 && i < 6; i++)
    rc = vqi_xml_addcol(h, list, kStringCols[i], VQ_XML_TYPE_STRING);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, C_OPTIONS, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, list, C_NOTES, VQ_XML_TYPE_STRING);
  if (rc >= 0 && list92) rc = vqi_xml_addcol(h, list92, C_SHORTEST, VQ_XML_TYPE_INT);
  for (uint32_t id = 0; rc >= 0 && id < VQ_CHOP_FLAG_COUNT; id++) {
    if (!rules->initial_flags[id]) continue;
    vq_xml_field f;
    field_string(&f, rules->flag_names.names[id]);
    rc = vqi_xml_addrec(h, initial, "", "", &f);
  }
  for (int32_t i = 0; rc >= 0 && i < n; i++) {
    const vq_chopper_rule* r = (const vq_chopper_rule*)vqi_ptrarray_get(&rules->rules, i);
    int vocab = r->method == VQ_CHOPPER_METHOD_VOCAB;
    char* flags = NULL;
    rc = vqi_chopper_flags_to_text(&rules->flag_names, r->output_flags, &flags);
    if (rc < 0) break;
    vq_xml_field f[8];
    field_string(&f[0], vocab ? "Vocab" : "Regex");
    field_string(&f[1], vocab ? "" : r->regex.regex);
    field_string(&f[2], vocab ? rule_vocab_text(h, r) : "");
    field_string(&f[3], vocab ? vqi_chopper_rule_category_text(h, r) : "");
    field_string(&f[4], r->prereq_text);
    field_string(&f[5], flags);
    field_int(&f[6], (int32_t)r->options);
    field_string(&f[7], r->notes);
    rc = vqi_xml_addrec(h, list, "", "", f);
    free(flags);
    if (rc >= 0 && list92) {
      vq_xml_field s;
      field_int(&s, vocab ? (int32_t)r->use_shortest : 0);
      rc = vqi_xml_addrec(h, list92, "", "", &s);
    }
  }
  if (rc >= 0) {
    rc = vqi_xml_addref(h, top, D_INITIAL, VQ_XML_REF_EMBEDDED, initial);
    if (rc >= 0) initial = NULL;
  }
  if (rc >= 0) {
    rc = vqi_xml_addref(h, top, D_LIST, VQ_XML_REF_EMBEDDED, list);
    if (rc >= 0) list = NULL;
  }
  if (rc >= 0 && list92) {
    rc = vqi_xml_addref(h, top, D_LIST92, VQ_XML_REF_EMBEDDED, list92);
    if (rc >= 0) list92 = NULL;
  }
  if (rc >= 0) {
    rc = vqi_xml_addref(h, doc, D_RULES, VQ_XML_REF_EMBEDDED, top);
    if (rc >= 0) top = NULL;
  }
  vqx_xml_free(h, initial);
  vqx_xml_free(h, list);
  vqx_xml_free(h, list92);
  vqx_xml_free(h, top);
  return rc < 0 ? rc : 0;
}

/* The string field of column c ("" when none). */
static const char* cell_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return "";
  if (rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text) return "";
  return rec->fields[c].text;
}

/* The int field of column c (0 when none). */
static int32_t cell_int(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return 0;
  return rec->fields[c].type == VQ_XML_TYPE_INT ? rec->fields[c].number : 0;
}

/* 1 for a slot that holds a record. */
static int rec_used(const vq_xml_rec* rec) { return rec->key || rec->fields; }

/*
** Reads the rules of a chopper file's main document into chopper's rules
** part. Without "Chopping Rules", "Initial Flags" or "Rule List" the rule
** pass is off and nothing is read. A missing column gives -1; a failing
** rule creation ends the read with its code (earlier rules stay).
*/
int vqi_chopper_rules_read(vq_session* h, vq_chopper* chopper, const vq_xml* doc) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!chopper || !doc) return VQ_E_ARG;
  vq_chopper_rules* rules = &chopper->rules;
  rules->rules_enabled = strcmp(vqi_xml_getprop(h, doc, P_USE_RULES), "Yes") == 0 ? 1 : 0;
  const vq_xml* top = vqi_xml_ref_doc_get(doc, D_RULES);
  const vq_xml* initial = top ? vqi_xml_ref_doc_get(top, D_INITIAL) : NULL;
  const vq_xml* list = top ? vqi_xml_ref_doc_get(top, D_LIST) : NULL;
  const vq_xml* list92 = top ? vqi_xml_ref_doc_get(top, D_LIST92) : NULL;
  if (!top || !initial || !list) {
    rules->rules_enabled = 0;
    return 0;
  }
  int32_t c_name = -1;
  if (vqi_xml_col_index_get(initial, C_NAME, &c_name) != 0) return VQ_E_GENERIC;
  for (int32_t i = 0; i < initial->data_length; i++) {
    const vq_xml_rec* rec = &initial->records[i];
    if (!rec_used(rec)) continue;
    uint32_t id = 0;
    int rc = vqi_chopper_flag_id_make(h, chopper, &rules->flag_names,
                                      cell_text(initial, rec, c_name), &id);
    if (rc < 0) return rc;
    rules->initial_flags[id] = 1;
  }
  int32_t c[8];
  static const char* const kCols[8] = {C_METHOD, C_REGEX, C_VOCAB, C_VOCAB_CAT,
                                       C_PREREQ, C_OUTPUT, C_OPTIONS, C_NOTES};
  for (int k = 0; k < 8; k++)
    if (vqi_xml_col_index_get(list, kCols[k], &c[k]) != 0) return VQ_E_GENERIC;
  int32_t c_short = -1;
  if (list92 && vqi_xml_col_index_get(list92, C_SHORTEST, &c_short) != 0) return VQ_E_GENERIC;
  int32_t position = 0;
  for (int32_t i = 0; i < list->data_length; i++) {
    const vq_xml_rec* rec = &list->records[i];
    if (!rec_used(rec)) continue;
    int32_t at = position++;
    const char* method = cell_text(list, rec, c[0]);
    uint32_t m;
    if (strcmp(method, "Regex") == 0)
      m = VQ_CHOPPER_METHOD_REGEX;
    else if (strcmp(method, "Vocab") == 0)
      m = VQ_CHOPPER_METHOD_VOCAB;
    else
      continue;
    uint32_t shortest = 0;
    if (list92) {
      int32_t seen = 0;
      for (int32_t j = 0; j < list92->data_length; j++) {
        if (!rec_used(&list92->records[j])) continue;
        if (seen++ == at) {
          shortest = (uint32_t)cell_int(list92, &list92->records[j], c_short);
          break;
        }
      }
    }
    const char* cat = cell_text(list, rec, c[3]);
    int rc = vqi_chopper_rule_create(h, chopper, m, cell_text(list, rec, c[1]),
                                     cell_text(list, rec, c[2]), cat[0] ? cat : NULL, shortest,
                                     cell_text(list, rec, c[4]), cell_text(list, rec, c[5]),
                                     (uint32_t)cell_int(list, rec, c[6]),
                                     cell_text(list, rec, c[7]), NULL);
    if (rc < 0) return rc;
  }
  return 0;
}

/* ---- comparison ---------------------------------------------------------------------- */

/* 1 when two optional texts differ (none reads as empty). */
static int texts_differ(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "") != 0;
}

/*
** Compares the rule lists of h's chopper (rules) and other's (other_rules)
** under the metadata items being copied: *result 2 when a vocabulary of
** the other's rules is copied under another name, 1 when switches,
** initial flags, flag names, the rule count or a rule differ, else 0. -1
** for a flag id without a name; a vocabulary comparison's failure.
*/
int vqi_chopper_rules_compare(vq_session* h, vq_session* other, const vq_chopper_rules* rules,
                              const vq_chopper_rules* other_rules,
                              struct vq_zmei_item* const* items, uint32_t count,
                              uint32_t* result) {
  *result = 0;
  int32_t n = vqi_ptrarray_count(&rules->rules);
  int32_t m = vqi_ptrarray_count(&other_rules->rules);
  for (int32_t i = 0; i < m; i++) {
    const vq_chopper_rule* r = (const vq_chopper_rule*)vqi_ptrarray_get(&other_rules->rules, i);
    if (r->method != VQ_CHOPPER_METHOD_VOCAB || r->vocab == NO_INDEX) continue;
    uint32_t flag = 0;
    int rc = vqi_library_zmei_item_check(other, h, r->vocab, VQ_LIB_VOCAB, items, count, &flag);
    if (rc < 0) return rc;
    if (flag) {
      *result = 2;
      return 0;
    }
  }
  if (rules->rules_enabled != other_rules->rules_enabled ||
      rules->next_rule_id != other_rules->next_rule_id ||
      memcmp(rules->initial_flags, other_rules->initial_flags, VQ_CHOP_FLAG_COUNT) != 0 ||
      n != m)
    *result = 1;
  if (rules->flag_names.count == other_rules->flag_names.count && rules->flag_names.count > 0) {
    for (uint32_t id = 0; id < rules->flag_names.count; id++) {
      const char* a = rules->flag_names.names[id];
      const char* b = other_rules->flag_names.names[id];
      if (!a || !b) return VQ_E_GENERIC;
      if (strcmp(a, b) != 0) *result = 1;
    }
  }
  if (n != m) return 0;
  for (int32_t i = 0; i < n; i++) {
    const vq_chopper_rule* a = (const vq_chopper_rule*)vqi_ptrarray_get(&rules->rules, i);
    const vq_chopper_rule* b = (const vq_chopper_rule*)vqi_ptrarray_get(&other_rules->rules, i);
    if (a->method != b->method || texts_differ(a->prereq_text, b->prereq_text) ||
        memcmp(a->output_flags, b->output_flags, VQ_CHOP_FLAG_COUNT) != 0 ||
        a->options != b->options || texts_differ(a->notes, b->notes)) {
      if (*result < 1) *result = 1;
      continue;
    }
    if (a->method == VQ_CHOPPER_METHOD_VOCAB) {
      if (a->vocab != NO_INDEX && b->vocab != NO_INDEX) {
        uint32_t level = 0;
        int rc = vqi_library_zmei_compare(h, other, a->vocab, b->vocab, VQ_LIB_VOCAB, items,
                                          count, &level);
        if (rc < 0) return rc;
        if (level > *result) *result = level;
      } else if (a->vocab != b->vocab) {
        if (*result < 1) *result = 1;
      }
      if (a->vocab_category != b->vocab_category || a->use_shortest != b->use_shortest)
        if (*result < 1) *result = 1;
    } else if (texts_differ(a->regex.regex, b->regex.regex)) {
      if (*result < 1) *result = 1;
    }
  }
  return 0;
}
