/*
** Grammar libraries: the grammar record kept with a stub, its categories
** and rules, the loader and unloader registered with the library manager,
** and reading and writing grammar documents. See vqi_grammar.h; the public
** back ends are in tmgramapi.cc.
**
** Tested by grammar_test.cc.
*/
#include "vqi_grammar.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmgram";

/* ---- the grammar record -------------------------------------------------- */

/* The grammar record kept (by pointer) in the stub's kind part; none before
** one was made. */
vq_grammar* vqi_grammar_data(vq_library_stub* stub) {
  return (vq_grammar*)vqi_libkind_data(stub);
}

/* The same for a stub that is only read. */
const vq_grammar* vqi_grammar_data_const(const vq_library_stub* stub) {
  return (const vq_grammar*)vqi_libkind_data(stub);
}

/* Element free function of rule lists: the right-hand side, then the rule. */
static void rule_destroy(void* element) {
  vq_grammar_rule* rule = (vq_grammar_rule*)element;
  if (!rule) return;
  vqi_grammar_rule_free(rule);
  free(rule);
}

/* Element free function of category lists: the rule list, then the record. */
static void category_destroy(void* element) {
  vq_grammar_category* category = (vq_grammar_category*)element;
  if (!category) return;
  vqi_grammar_category_free(category);
  free(category);
}

/* Frees the category index and every category with its rules; the record
** itself stays (not initialised afterwards). */
static void grammar_contents_free(vq_grammar* g) {
  if (!g || !g->initialised) return;
  vqi_hash_destroy(&g->category_index);
  vqi_ptrarray_destroy(&g->categories);
  g->initialised = 0;
}

/* Makes the stub's record when it has none, then empties it: no
** categories, a new byte-keyed category index, empty vault and locale
** information, next rule id 0. 0 or -600 (the record is then left not
** initialised). */
int vqi_grammar_data_init(vq_session* h, vq_library_stub* stub) {
  (void)h;
  assert(stub != NULL);
  vq_grammar* g = vqi_grammar_data(stub);
  if (!g) {
    g = (vq_grammar*)calloc(1, sizeof *g);
    if (!g) return VQ_E_MEMORY;
    vqi_libkind_data_set(stub, g);
  } else {
    grammar_contents_free(g);
  }
  vqi_vault_info_init(&g->vault);
  vqi_locale_info_init(&g->locale);
  g->next_rule_id = 0;
  if (vqi_ptrarray_init(&g->categories, 0) < 0) return VQ_E_MEMORY;
  vqi_ptrarray_free_fn_set(&g->categories, category_destroy);
  if (vqi_hash_init(&g->category_index, VQ_HASH_BYTES, 1, 0) < 0) {
    vqi_ptrarray_destroy(&g->categories);
    return VQ_E_MEMORY;
  }
  g->initialised = 1;
  return 0;
}

/* The unloader: destroys the category index, frees every category with its
** rule list and the list, then the record. 0. */
int vqi_grammar_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg) {
  (void)h;
  (void)arg;
  if (!stub) return 0;
  vq_grammar* g = vqi_grammar_data(stub);
  if (g) {
    grammar_contents_free(g);
    free(g);
    vqi_libkind_data_set(stub, NULL);
  }
  return 0;
}

/* ---- lookups --------------------------------------------------------------- */

/* The category list of the grammar, or none for a stub without record. */
vq_ptrarray* vqi_grammar_categories_get(vq_library_stub* grammar) {
  vq_grammar* g = vqi_grammar_data(grammar);
  return g && g->initialised ? &g->categories : NULL;
}

/* Number of categories (0 without record). */
uint32_t vqi_grammar_category_count(const vq_library_stub* grammar) {
  const vq_grammar* g = vqi_grammar_data_const(grammar);
  return g && g->initialised ? (uint32_t)g->categories.count : 0;
}

/* The category at index; none for -1 or out of range. */
vq_grammar_category* vqi_grammar_category_get(vq_library_stub* grammar, int32_t index) {
  vq_ptrarray* list = vqi_grammar_categories_get(grammar);
  if (!list || index < 0) return NULL;
  return (vq_grammar_category*)vqi_ptrarray_get(list, index);
}

/* Index of the category of that abbreviation (byte for byte), or -1. */
int32_t vqi_grammar_category_index_get(const vq_library_stub* grammar, const char* abbreviation) {
  const vq_grammar* g = vqi_grammar_data_const(grammar);
  if (!g || !g->initialised || !abbreviation) return -1;
  void* value = NULL;
  if (!vqi_hash_lookup(&g->category_index, abbreviation, (int32_t)strlen(abbreviation) + 1,
                       &value))
    return -1;
  return (int32_t)(uintptr_t)value;
}

/* The grammar's record of that abbreviation, or none. */
vq_grammar_category* vqi_grammar_category_find(vq_library_stub* grammar, const char* abbreviation) {
  return vqi_grammar_category_get(grammar, vqi_grammar_category_index_get(grammar, abbreviation));
}

/* See vqi_upper.h. */
vq_category* vqi_grammar_category_record(vq_library_stub* grammar, const char* abbreviation) {
  vq_grammar_category* found = vqi_grammar_category_find(grammar, abbreviation);
  return found ? &found->category : NULL;
}

/* The grammar's own record of record->abbreviation, or none. */
vq_grammar_category* vqi_grammar_category_get_by_name(vq_library_stub* grammar,
                                                      const vq_category* record) {
  if (!record) return NULL;
  return vqi_grammar_category_find(grammar, record->abbreviation);
}

/* The rule list, or none. */
vq_ptrarray* vqi_grammar_category_rules_get(vq_grammar_category* category) {
  return category ? category->rules : NULL;
}

/* The rule at index, or none. */
vq_grammar_rule* vqi_grammar_rule_get(vq_grammar_category* category, int32_t index) {
  if (!category || !category->rules || index < 0) return NULL;
  return (vq_grammar_rule*)vqi_ptrarray_get(category->rules, index);
}

/* Rules numbered so far. */
uint32_t vqi_grammar_rule_id_count(const vq_library_stub* grammar) {
  const vq_grammar* g = vqi_grammar_data_const(grammar);
  return g ? g->next_rule_id : 0;
}

/* ---- records ------------------------------------------------------------------ */

/* Fills a category record from the abbreviation (upper-cased, cut to 128
** bytes) and the name (cut to 256) with the registry's id; no rule list,
** minimum word count -1. The registry's failure is returned. */
int vqi_grammar_category_init(vq_session* h, vq_grammar_category* category,
                              const char* abbreviation, const char* name) {
  assert(category != NULL);
  category->rules = NULL;
  category->min_word_count = -1;
  return vqi_category_init(h, &category->category, abbreviation, name);
}

/* Frees the category's rule list with its rules; the record stays. */
void vqi_grammar_category_free(vq_grammar_category* category) {
  if (!category || !category->rules) return;
  vqi_ptrarray_destroy(category->rules);
  free(category->rules);
  category->rules = NULL;
}

/* Initialises a rule (see vqi_grammar.h). 0 or -600. */
int vqi_grammar_rule_init(vq_pool* pool, vq_grammar_rule* rule, uint32_t priority) {
  assert(rule != NULL);
  rule->id = -1;
  rule->priority = priority;
  rule->min_word_count = -1;
  rule->attempts = 0;
  int rc = pool ? vqi_ptrarray_init_pooled(pool, &rule->rhs) : vqi_ptrarray_init(&rule->rhs, 0);
  if (rc < 0) {
    memset(&rule->rhs, 0, sizeof rule->rhs);
    return VQ_E_MEMORY;
  }
  vqi_ptrarray_free_fn_set(&rule->rhs, vqi_noop_free);
  return 0;
}

/* Frees the right-hand-side list only. */
void vqi_grammar_rule_free(vq_grammar_rule* rule) {
  if (!rule) return;
  vqi_ptrarray_destroy(&rule->rhs);
}

/* Appends a right-hand category. 0 or -600. */
int vqi_grammar_rule_item_append(vq_grammar_rule* rule, vq_grammar_category* category) {
  assert(rule != NULL && category != NULL);
  return vqi_ptrarray_append(&rule->rhs, category) < 0 ? VQ_E_MEMORY : 0;
}

/* Same length and the same abbreviations in the same order. */
int vqi_grammar_rule_equal(const vq_grammar_rule* a, const vq_grammar_rule* b) {
  if (a->rhs.count != b->rhs.count) return 0;
  for (int32_t i = 0; i < a->rhs.count; i++) {
    const vq_grammar_category* x = (const vq_grammar_category*)a->rhs.items[i];
    const vq_grammar_category* y = (const vq_grammar_category*)b->rhs.items[i];
    if (strcmp(x->category.abbreviation, y->category.abbreviation) != 0) return 0;
  }
  return 1;
}

/* A new heap rule with the priority and the right-hand side of source in
** which each category is replaced by the grammar's own record of the same
** abbreviation. -300 (message 1464) when one is missing, -600. */
static int rule_clone(vq_session* h, vq_library_stub* grammar, const vq_grammar_rule* source,
                      vq_grammar_rule** out) {
  *out = NULL;
  for (int32_t i = 0; i < source->rhs.count; i++) {
    const vq_grammar_category* c = (const vq_grammar_category*)source->rhs.items[i];
    if (!vqi_grammar_category_find(grammar, c->category.abbreviation))
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_ITEM, grammar->name);
  }
  vq_grammar_rule* rule = (vq_grammar_rule*)calloc(1, sizeof *rule);
  if (!rule) return VQ_E_MEMORY;
  if (vqi_grammar_rule_init(NULL, rule, source->priority) < 0) {
    free(rule);
    return VQ_E_MEMORY;
  }
  for (int32_t i = 0; i < source->rhs.count; i++) {
    const vq_grammar_category* c = (const vq_grammar_category*)source->rhs.items[i];
    if (vqi_grammar_rule_item_append(rule, vqi_grammar_category_find(grammar,
                                                                     c->category.abbreviation)) < 0) {
      rule_destroy(rule);
      return VQ_E_MEMORY;
    }
  }
  *out = rule;
  return 0;
}

/* A new empty rule list owning its rules, or none. */
static vq_ptrarray* rule_list_new(void) {
  vq_ptrarray* list = (vq_ptrarray*)calloc(1, sizeof *list);
  if (!list) return NULL;
  if (vqi_ptrarray_init(list, 0) < 0) {
    free(list);
    return NULL;
  }
  vqi_ptrarray_free_fn_set(list, rule_destroy);
  return list;
}

/* ---- changes ----------------------------------------------------------------- */

/* Adds a copy of source to the grammar (see vqi_grammar.h). */
int vqi_grammar_category_add(vq_session* h, vq_library_stub* grammar,
                             const vq_grammar_category* source, uint32_t* index) {
  vq_grammar* g = vqi_grammar_data(grammar);
  assert(g != NULL && g->initialised && source != NULL);
  const char* abbreviation = source->category.abbreviation;
  if (vqi_grammar_category_index_get(grammar, abbreviation) >= 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_CAT_DUPLICATE, grammar->name, abbreviation);
  /* A rule naming such a category could not be written as a "Rule" text
  ** that reads back. */
  if (strchr(abbreviation, VQ_GRAMMAR_RULE_SEPARATOR))
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_CAT_SEPARATOR, abbreviation, grammar->name);
  for (uint32_t r = 0; r < vqi_grammar_category_rule_count(source); r++) {
    const vq_grammar_rule* rule = (const vq_grammar_rule*)source->rules->items[r];
    for (int32_t i = 0; i < rule->rhs.count; i++) {
      const vq_grammar_category* c = (const vq_grammar_category*)rule->rhs.items[i];
      if (!vqi_grammar_category_find(grammar, c->category.abbreviation) &&
          strcmp(c->category.abbreviation, abbreviation) != 0)
        return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_CAT_RULES, grammar->name);
    }
  }
  vq_grammar_category* record = (vq_grammar_category*)calloc(1, sizeof *record);
  if (!record) return VQ_E_MEMORY;
  record->rules = NULL;
  record->min_word_count = -1;
  vqi_category_copy(h, &source->category, &record->category);
  int32_t at = g->categories.count;
  if (vqi_ptrarray_append(&g->categories, record) < 0) {
    free(record);
    return VQ_E_MEMORY;
  }
  void* old = NULL;
  if (vqi_hash_put_ex(&g->category_index, abbreviation, (int32_t)strlen(abbreviation) + 1,
                      (void*)(uintptr_t)at, &old) != 0) {
    vqi_ptrarray_remove(&g->categories, record);
    free(record);
    return VQ_E_MEMORY;
  }
  /* The rules are copied once the record is in place, so that a rule of the
  ** category may name the category itself. */
  if (source->rules) {
    g->changes++;
    record->rules = rule_list_new();
    if (!record->rules) return VQ_E_MEMORY;
    for (uint32_t r = 0; r < vqi_grammar_category_rule_count(source); r++) {
      vq_grammar_rule* copy = NULL;
      int rc = rule_clone(h, grammar, (const vq_grammar_rule*)source->rules->items[r], &copy);
      if (rc < 0) return rc;
      if (vqi_ptrarray_append(record->rules, copy) < 0) {
        rule_destroy(copy);
        return VQ_E_MEMORY;
      }
      copy->id = (int32_t)g->next_rule_id++;
    }
  }
  if (index) *index = (uint32_t)at;
  return 0;
}

/* Adds a copy of rule to the category of that abbreviation (see
** vqi_grammar.h). */
int vqi_grammar_rule_add(vq_session* h, vq_library_stub* grammar, const char* abbreviation,
                         const vq_grammar_rule* rule, vq_grammar_rule** out) {
  if (out) *out = NULL;
  vq_grammar* g = vqi_grammar_data(grammar);
  assert(g != NULL && g->initialised && rule != NULL);
  vq_grammar_category* category = vqi_grammar_category_find(grammar, abbreviation);
  if (!category)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_NO_CAT, grammar->name,
                     abbreviation ? abbreviation : "");
  for (int32_t i = 0; i < rule->rhs.count; i++) {
    const vq_grammar_category* c = (const vq_grammar_category*)rule->rhs.items[i];
    if (!vqi_grammar_category_find(grammar, c->category.abbreviation))
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_ITEM, grammar->name);
  }
  g->changes++;
  if (!category->rules) {
    category->rules = rule_list_new();
    if (!category->rules) return VQ_E_MEMORY;
  } else {
    for (int32_t r = 0; r < category->rules->count; r++)
      if (vqi_grammar_rule_equal((const vq_grammar_rule*)category->rules->items[r], rule))
        return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_DUPLICATE, grammar->name);
  }
  vq_grammar_rule* copy = NULL;
  int rc = rule_clone(h, grammar, rule, &copy);
  if (rc < 0) return rc;
  if (vqi_ptrarray_append(category->rules, copy) < 0) {
    rule_destroy(copy);
    return VQ_E_MEMORY;
  }
  copy->id = (int32_t)g->next_rule_id++;
  if (out) *out = copy;
  return 0;
}

/* ---- writing ------------------------------------------------------------------- */

/* Field c of rec as text (none when absent or not a text). */
static const char* field_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return NULL;
  if (rec->fields[c].type != VQ_XML_TYPE_STRING) return NULL;
  return rec->fields[c].text;
}

/* Field c of rec as a number (0 when absent or not a number). */
static int32_t field_number(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return 0;
  if (rec->fields[c].type != VQ_XML_TYPE_INT) return 0;
  return rec->fields[c].number;
}

/* Column numbers of the rule records, fixed by the writer. */
enum { COL_PRIORITY = 0, COL_QTY = 1, COL_RULE = 2 };

/* Rule record order: key, CategoryQty, Rule text (bytes), Priority. */
static int rule_record_compare(const vq_xml_rec* a, const vq_xml_rec* b) {
  int c = strcmp(a->key ? a->key : "", b->key ? b->key : "");
  if (c) return c;
  int32_t qa = a->fields ? a->fields[COL_QTY].number : 0;
  int32_t qb = b->fields ? b->fields[COL_QTY].number : 0;
  if (qa != qb) return qa < qb ? -1 : 1;
  const char* ra = a->fields && a->fields[COL_RULE].text ? a->fields[COL_RULE].text : "";
  const char* rb = b->fields && b->fields[COL_RULE].text ? b->fields[COL_RULE].text : "";
  c = strcmp(ra, rb);
  if (c) return c;
  int32_t pa = a->fields ? a->fields[COL_PRIORITY].number : 0;
  int32_t pb = b->fields ? b->fields[COL_PRIORITY].number : 0;
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

/* Builds the "Rule" text of a rule into *buffer (grown as needed). 0 or
** -600. */
static int rule_text_build(const vq_grammar_rule* rule, char** buffer, size_t* size) {
  size_t used = 0;
  (*buffer)[0] = 0;
  for (int32_t i = 0; i < rule->rhs.count; i++) {
    const char* abbreviation =
        ((const vq_grammar_category*)rule->rhs.items[i])->category.abbreviation;
    size_t n = strlen(abbreviation);
    if (used + n + 2 > *size) {
      size_t grown = *size + n + VQ_GRAMMAR_FIELD_MAX;
      char* bigger = (char*)realloc(*buffer, grown);
      if (!bigger) return VQ_E_MEMORY;
      *buffer = bigger;
      *size = grown;
    }
    memcpy(*buffer + used, abbreviation, n);
    used += n;
    (*buffer)[used++] = VQ_GRAMMAR_RULE_SEPARATOR;
    (*buffer)[used] = 0;
  }
  return 0;
}

/* Builds the embedded "Category" document. */
static int categories_to_xml(vq_session* h, const vq_grammar* g, vq_xml** out) {
  *out = NULL;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_GRAMMAR_CATEGORY_FILE_TYPE, VQ_GRAMMAR_CATEGORY_VERSION, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_addcol(h, doc, VQ_GRAMMAR_COL_CAT_PREF, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_GRAMMAR_COL_CAT_NAME, VQ_XML_TYPE_STRING);
  for (int32_t i = 0; rc >= 0 && i < g->categories.count; i++) {
    const vq_grammar_category* c = (const vq_grammar_category*)g->categories.items[i];
    vq_xml_field fields[2];
    fields[0].type = VQ_XML_TYPE_INT;
    fields[0].number = 0;
    fields[1].type = VQ_XML_TYPE_STRING;
    fields[1].text = (char*)c->category.name;
    rc = vqi_xml_addrec(h, doc, c->category.abbreviation, NULL, fields);
  }
  if (rc >= 0) rc = vqi_xml_recs_sort(h, doc, NULL);
  if (rc < 0) {
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* Builds the grammar's document (see vqi_grammar.h). */
int vqi_grammar_to_xml(vq_session* h, vq_library_stub* grammar, vq_xml** out) {
  *out = NULL;
  vq_grammar* g = vqi_grammar_data(grammar);
  if (!g || !g->initialised) {
    int rc = vqi_grammar_data_init(h, grammar);
    if (rc < 0) return rc;
    g = vqi_grammar_data(grammar);
  }
  vq_xml* cats = NULL;
  int rc = categories_to_xml(h, g, &cats);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = vqi_xml_create(h, VQ_GRAMMAR_FILE_TYPE, VQ_GRAMMAR_FILE_VERSION, &doc);
  if (rc < 0) {
    vqx_xml_free(h, cats);
    return rc;
  }
  if (grammar->version[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_GRAMMAR_PROP_VERSION, "Version", grammar->version);
  if (rc >= 0 && grammar->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_GRAMMAR_PROP_VERSION, "Owner", grammar->owner);
  if (rc >= 0) rc = vqi_locale_info_write(h, &g->locale, doc);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_GRAMMAR_COL_PRIORITY, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_GRAMMAR_COL_QTY, VQ_XML_TYPE_INT);
  if (rc >= 0) rc = vqi_xml_addcol(h, doc, VQ_GRAMMAR_COL_RULE, VQ_XML_TYPE_STRING);
  size_t size = VQ_GRAMMAR_FIELD_MAX + 1;
  char* text = (char*)malloc(size);
  if (!text && rc >= 0) rc = VQ_E_MEMORY;
  for (int32_t i = 0; rc >= 0 && i < g->categories.count; i++) {
    const vq_grammar_category* c = (const vq_grammar_category*)g->categories.items[i];
    for (uint32_t r = 0; rc >= 0 && r < vqi_grammar_category_rule_count(c); r++) {
      const vq_grammar_rule* rule = (const vq_grammar_rule*)c->rules->items[r];
      rc = rule_text_build(rule, &text, &size);
      if (rc < 0) break;
      vq_xml_field fields[3];
      fields[COL_PRIORITY].type = VQ_XML_TYPE_INT;
      fields[COL_PRIORITY].number = (int32_t)rule->priority;
      fields[COL_QTY].type = VQ_XML_TYPE_INT;
      fields[COL_QTY].number = rule->rhs.count;
      fields[COL_RULE].type = VQ_XML_TYPE_STRING;
      fields[COL_RULE].text = text;
      rc = vqi_xml_addrec(h, doc, c->category.abbreviation, NULL, fields);
    }
  }
  free(text);
  if (rc >= 0) rc = vqi_xml_recs_sort(h, doc, rule_record_compare);
  if (rc >= 0) {
    rc = vqi_xml_addref(h, doc, VQ_GRAMMAR_CATEGORY_INCLUDE, VQ_XML_REF_EMBEDDED, cats);
    if (rc >= 0) cats = NULL; /* the document owns it now */
  }
  if (rc >= 0) rc = vqi_vault_info_write(h, doc, &g->vault);
  if (rc < 0) {
    vqx_xml_free(h, cats);
    vqx_xml_free(h, doc);
    return rc;
  }
  *out = doc;
  return 0;
}

/* Writes the grammar to path (UTF-8, scrambled kind). */
int vqi_grammar_file_write(vq_session* h, vq_library_stub* grammar, const char* path) {
  vq_xml* doc = NULL;
  int rc = vqi_grammar_to_xml(h, grammar, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_write(h, VQ_ENCODING_UTF8, path, VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, doc);
  vqx_xml_free(h, doc);
  return rc;
}

/* ---- reading -------------------------------------------------------------------- */

/* Reads the categories of the embedded "Category" document. */
static int categories_from_xml(vq_session* h, vq_library_stub* grammar, const vq_xml* doc) {
  const vq_xml* cats = NULL;
  /* The embedded document of file type "Category": the "Properties"
  ** document that holds "Version" and "Owner" is embedded before it. */
  for (int32_t i = 0; i < doc->include_count && !cats; i++)
    if (doc->includes[i].kind == VQ_XML_REF_EMBEDDED && doc->includes[i].doc &&
        strcmp(doc->includes[i].doc->file_type, VQ_GRAMMAR_CATEGORY_FILE_TYPE) == 0)
      cats = doc->includes[i].doc;
  if (!cats) return 0;
  int32_t c_name = -1;
  if (vqi_xml_col_index_get(cats, VQ_GRAMMAR_COL_CAT_NAME, &c_name) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_COLUMN, VQ_GRAMMAR_COL_CAT_NAME,
                     grammar->name);
  for (int32_t i = 0; i < cats->data_length; i++) {
    const vq_xml_rec* rec = &cats->records[i];
    if (!rec->key) continue;
    char abbreviation[VQ_GRAMMAR_FIELD_MAX + 1], name[VQ_GRAMMAR_FIELD_MAX + 1];
    vqi_utf8_copy(abbreviation, rec->key, sizeof abbreviation);
    const char* n = field_text(cats, rec, c_name);
    vqi_utf8_copy(name, n ? n : "", sizeof name);
    vq_grammar_category record;
    int rc = vqi_grammar_category_init(h, &record, abbreviation, name);
    if (rc < 0) return rc;
    rc = vqi_grammar_category_add(h, grammar, &record, NULL);
    if (rc < 0) return rc;
  }
  return 0;
}

/* Takes the next "|"-closed name of *cursor into name (at most
** VQ_GRAMMAR_FIELD_MAX bytes). 0, or -1 when no closed name is left or it
** is too long. */
static int rule_name_next(const char** cursor, char* name) {
  const char* end = strchr(*cursor, VQ_GRAMMAR_RULE_SEPARATOR);
  if (!end) return -1;
  size_t n = (size_t)(end - *cursor);
  if (n > VQ_GRAMMAR_FIELD_MAX) return -1;
  memcpy(name, *cursor, n);
  name[n] = 0;
  *cursor = end + 1;
  return 0;
}

/* Reads one rule record into a rule of the key's category. */
static int rule_from_record(vq_session* h, vq_library_stub* grammar, const vq_xml* doc,
                            const vq_xml_rec* rec, const int32_t* cols, int32_t number) {
  char key[VQ_GRAMMAR_FIELD_MAX + 1];
  vqi_utf8_copy(key, rec->key, sizeof key);
  vqi_upper(h, key, sizeof key);
  int32_t priority = field_number(doc, rec, cols[COL_PRIORITY]);
  int32_t qty = field_number(doc, rec, cols[COL_QTY]);
  const char* text = field_text(doc, rec, cols[COL_RULE]);
  if (!text) text = "";
  vq_grammar_rule rule;
  if (vqi_grammar_rule_init(NULL, &rule, (uint32_t)priority) < 0) return VQ_E_MEMORY;
  int rc = 0;
  const char* cursor = text;
  for (int32_t i = 0; rc >= 0 && i < qty; i++) {
    char name[VQ_GRAMMAR_FIELD_MAX + 1];
    if (rule_name_next(&cursor, name) < 0) {
      /* Fewer closed names than the count says, or a name too long. */
      rc = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_TEXT, grammar->name, number);
      break;
    }
    vqi_upper(h, name, sizeof name);
    vq_grammar_category* c = vqi_grammar_category_find(grammar, name);
    if (!c) {
      rc = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_ITEM, grammar->name);
      break;
    }
    rc = vqi_grammar_rule_item_append(&rule, c);
  }
  if (rc >= 0) rc = vqi_grammar_rule_add(h, grammar, key, &rule, NULL);
  vqi_grammar_rule_free(&rule);
  return rc;
}

/* Fills an initialised grammar from doc (see vqi_grammar.h). */
int vqi_grammar_from_xml(vq_session* h, vq_library_stub* grammar, const vq_xml* doc) {
  vq_grammar* g = vqi_grammar_data(grammar);
  assert(g != NULL && g->initialised && doc != NULL);
  int rc = vqi_library_version_read(h, grammar, doc);
  if (rc < 0) return rc;
  rc = vqi_library_owner_read(h, grammar, doc);
  if (rc < 0) return rc;
  rc = vqi_locale_info_read(h, doc, &g->locale);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_GRAMMAR_LOCALE, grammar->name);
  rc = categories_from_xml(h, grammar, doc);
  if (rc < 0) return rc;
  static const char* const names[3] = {VQ_GRAMMAR_COL_PRIORITY, VQ_GRAMMAR_COL_QTY,
                                       VQ_GRAMMAR_COL_RULE};
  int32_t cols[3];
  for (int i = 0; i < 3; i++)
    if (vqi_xml_col_index_get(doc, names[i], &cols[i]) != 0)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_GRAMMAR_COLUMN, names[i], grammar->name);
  int32_t number = 0;
  for (int32_t i = 0; i < doc->data_length; i++) {
    const vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    number++;
    rc = rule_from_record(h, grammar, doc, rec, cols, number);
    if (rc < 0) return rc;
  }
  return vqi_vault_info_read(h, doc, &g->vault);
}

/* Reads the grammar's file under lock (when given). */
int vqi_grammar_file_read(vq_session* h, vq_library_stub* grammar, vq_lock* lock, vq_xml** out) {
  *out = NULL;
  int rc = vqi_xml_read_locked(h, grammar->name, VQ_XML_SCRAMBLED, lock, out);
  if (rc >= 0 && !*out) rc = VQ_E_CONTENT;
  return rc;
}

/* ---- registration and requests ------------------------------------------------ */

/* The loader: reads the file (locked for the lock object when one is given)
** into a fresh record. On failure the record is freed, the failure recorded
** with message 157 and returned; the stub stays not loaded. */
int vqi_grammar_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                       vq_library_arg* arg) {
  static const char fn[] = "vqi_grammar_loader";
  (void)arg;
  vq_lock* lock = (vq_lock*)load_arg;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s", stub->name);
  int rc = vqi_grammar_data_init(h, stub);
  vq_xml* doc = NULL;
  if (rc >= 0) rc = vqi_grammar_file_read(h, stub, lock, &doc);
  if (rc >= 0) rc = vqi_grammar_from_xml(h, stub, doc);
  vqx_xml_free(h, doc);
  if (rc < 0) {
    vqi_grammar_unloader(h, stub, NULL);
    VQI_ERROR(h, rc, VQ_MSG_GRAMMAR_LOAD, stub->name);
  } else {
    rc = 0;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* Registers the grammar (see vqi_grammar.h). */
int vqi_grammar_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t* index) {
  vq_library_loader loader;
  memset(&loader, 0, sizeof loader);
  loader.load = vqi_grammar_loader;
  loader.unload = vqi_grammar_unloader;
  loader.load_arg = (uintptr_t)lock;
  int rc = vqi_library_instantiate(h, VQ_LIB_GRAMMAR, name, &loader, index);
  return rc < 0 ? rc : 0;
}

/* Read-mode request released at once; a stub without record gets an empty
** one (a grammar made in memory). */
int vqi_grammar_get(vq_session* h, uint32_t index, vq_library_stub** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_GRAMMAR, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  *out = stub;
  return 0;
}

/* Edit-mode request; the stub always has an initialised record afterwards. */
int vqi_grammar_request(vq_session* h, uint32_t index, vq_library_stub** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_GRAMMAR, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  const vq_grammar* g = vqi_grammar_data(stub);
  if (!g || !g->initialised) {
    rc = vqi_grammar_data_init(h, stub);
    if (rc < 0) {
      vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
      return rc;
    }
  }
  *out = stub;
  return 0;
}

/* Ends an edit-mode request. */
int vqi_grammar_release(vq_session* h, vq_library_stub* grammar) {
  return vqi_library_release(h, grammar, VQ_LIB_MODE_EDIT);
}
