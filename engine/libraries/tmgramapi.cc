/*
** The back ends of the grammar exports: loading, creating and unloading
** grammars, their categories and rules, the library's properties and the
** metadata items. Each runs behind the common call frame
** (vq_exports_grammar.def). Every back end that requests a grammar for
** editing releases it on every path.
**
** Tested by grammar_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_grammar.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmgramapi";

/* ---- the kind's record for the shared services ------------------------------ */

VQI_LIBKIND_STUB_ACCESS(vq_grammar, vqi_grammar_get, vqi_grammar_data, vqi_grammar_request,
                        vqi_grammar_release)

/* Setting a grammar's locale information answers 0 once the grammar is
** open. */
static const vq_libkind KIND = {VQ_LIB_GRAMMAR,  VQ_GRAMMAR_DIR, kind_info,
                                kind_edit_begin, kind_edit_end,  NULL,
                                vqx_grammar_vault_info_set, vqx_grammar_save,
                                VQ_LIBKIND_LOCALE_SET_QUIET};

/* ---- load, create and unload --------------------------------------------- */

/* Imports name as a library name and registers it; the registration's
** failure, else the import's warning. */
int vqx_grammar_load(vq_session* handle, const char* name, int32_t* index) {
  return vqi_libkind_register(handle, name, NULL, index, vqi_string_import_name,
                              vqi_grammar_instantiate);
}

/* As vqx_grammar_load; loading locks the file for lock. */
int vqx_grammar_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* index) {
  return vqi_libkind_register(handle, name, lock, index, vqi_string_import_name,
                              vqi_grammar_instantiate);
}

/* A new empty grammar in memory; a name already registered gives -407;
** *index -1 on failure. */
int vqx_grammar_create(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  uint32_t at = VQ_LIB_NO_INDEX;
  int warn = vqi_libkind_create(handle, VQ_LIB_GRAMMAR, name, vqi_string_import_name, 0,
                                vqi_grammar_unloader, &at);
  if (warn < 0) return warn;
  vq_library_stub* stub = NULL;
  int rc = vqi_grammar_request(handle, at, &stub);
  if (rc < 0) return rc;
  rc = vqi_grammar_data_init(handle, stub);
  vqi_grammar_release(handle, stub);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return warn > 0 ? warn : 0;
}

/* Creates or empties the grammar file name in directory path, locked for
** lock; the first positive import warning. */
int vqx_grammar_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock) {
  return vqi_libkind_edit_new_name_first(handle, path, name, lock, vqi_string_import_short,
                                         vqi_string_import_short, NULL);
}

/* The index of a registered grammar; -404 when none. */
int vqx_grammar_index_get_by_name(vq_session* handle, const char* name, int32_t* index) {
  return vqi_libkind_index_get_by_name(handle, VQ_LIB_GRAMMAR, name, index,
                                       vqi_string_import_name);
}

/* One reference less; the last one unloads the grammar. */
int vqx_grammar_unload(vq_session* handle, int32_t index) {
  return vqi_libkind_unload(handle, VQ_LIB_GRAMMAR, (uint32_t)index, vqi_grammar_unref);
}

/* Writes the grammar to the file that lock holds (UTF-8, scrambled). */
int vqx_grammar_save(vq_session* handle, int32_t index, vq_lock* lock) {
  vq_library_stub* stub = NULL;
  int rc = vqi_grammar_get(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = vqi_grammar_to_xml(handle, stub, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_write_locked(handle, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, lock, doc);
  vqx_xml_free(handle, doc);
  return rc;
}

/* Releases every file lock of lock. Always 0. */
int vqx_grammar_close(vq_session* handle, vq_lock* lock) {
  return vqi_libkind_close(handle, lock);
}

/* ---- categories -------------------------------------------------------------- */

/* The loaded grammar for reading. */
static int grammar_read(vq_session* h, int32_t index, vq_library_stub** stub) {
  return vqi_grammar_get(h, (uint32_t)index, stub);
}

int vqx_grammar_category_count_get(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_library_stub* stub = NULL;
  int rc = grammar_read(handle, index, &stub);
  if (rc < 0) return rc;
  *count = (int32_t)vqi_grammar_category_count(stub);
  return 0;
}

/* The category at category_index of a read grammar; -800 out of range. */
static int category_at(vq_session* h, int32_t index, int32_t category_index,
                       vq_library_stub** stub, vq_grammar_category** category) {
  *category = NULL;
  int rc = grammar_read(h, index, stub);
  if (rc < 0) return rc;
  if (category_index < 0 || (uint32_t)category_index >= vqi_grammar_category_count(*stub))
    return VQ_E_RANGE;
  *category = vqi_grammar_category_get(*stub, category_index);
  return *category ? 0 : VQ_E_RANGE;
}

/* Abbreviation, name and rule count of a category. */
int vqx_grammar_category_info_get(vq_session* handle, int32_t index, int32_t category_index,
                                  char* abbrev, char* name, int32_t* rule_count) {
  vqi_string_export_clear(handle, abbrev);
  vqi_string_export_clear(handle, name);
  *rule_count = 0;
  vq_library_stub* stub = NULL;
  vq_grammar_category* c = NULL;
  int rc = category_at(handle, index, category_index, &stub, &c);
  if (rc < 0) return rc;
  int w1 = vqi_string_export_short(handle, c->category.abbreviation, abbrev, VQ_STR_CONVERT);
  if (w1 < 0) return w1;
  int w2 = vqi_string_export_short(handle, c->category.name, name, VQ_STR_CONVERT);
  if (w2 < 0) return w2;
  *rule_count = (int32_t)vqi_grammar_category_rule_count(c);
  return vqi_libkind_first_warning(w1, w2);
}

/* Adds a word category. */
int vqx_grammar_category_add(vq_session* handle, int32_t index, const char* abbrev,
                             const char* name) {
  char a[VQ_CATEGORY_ABBREV_BUFFER], n[VQ_CATEGORY_NAME_BUFFER];
  int w1 = vqi_string_import(handle, abbrev, a, VQ_CATEGORY_ABBREV_MAX, VQ_STR_CONVERT);
  if (w1 < 0) return w1;
  int w2 = vqi_string_import(handle, name, n, VQ_CATEGORY_NAME_MAX, VQ_STR_CONVERT);
  if (w2 < 0) return w2;
  vq_library_stub* stub = NULL;
  int rc = vqi_grammar_request(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_grammar_category record;
  rc = vqi_grammar_category_init(handle, &record, a, n);
  if (rc >= 0) rc = vqi_grammar_category_add(handle, stub, &record, NULL);
  vqi_grammar_release(handle, stub);
  if (rc < 0) return rc;
  return vqi_libkind_first_warning(w1, w2);
}

int vqx_grammar_syntactic_category_count_get(vq_session* handle, int32_t index, int32_t* count) {
  return vqx_grammar_category_count_get(handle, index, count);
}

/* Exports text into a caller buffer of whole bytes, terminator included:
** the text is cut so that it and the session encoding's terminator fit. */
static int export_into(vq_session* h, const char* text, char* buffer, uint32_t whole) {
  uint32_t unit = 0;
  if (vqi_encoding_min_char_size(h, h->encoding, &unit) < 0 || unit == 0 ||
      unit > VQ_EXPORT_TERMINATOR_ROOM)
    unit = VQ_EXPORT_TERMINATOR_ROOM;
  return vqi_string_export(h, text, buffer, whole - unit, VQ_STR_CONVERT);
}

/* Abbreviation of a category (128-byte caller buffer). */
int vqx_grammar_syntactic_category_name_get(vq_session* handle, int32_t index,
                                            int32_t category_index, char* name) {
  vqi_string_export_clear(handle, name);
  vq_library_stub* stub = NULL;
  vq_grammar_category* c = NULL;
  int rc = category_at(handle, index, category_index, &stub, &c);
  if (rc < 0) return rc;
  return export_into(handle, c->category.abbreviation, name, VQ_CATEGORY_ABBREV_MAX);
}

/* Name of a category (256-byte caller buffer). */
int vqx_grammar_syntactic_category_desc_get(vq_session* handle, int32_t index,
                                            int32_t category_index, char* desc) {
  vqi_string_export_clear(handle, desc);
  vq_library_stub* stub = NULL;
  vq_grammar_category* c = NULL;
  int rc = category_at(handle, index, category_index, &stub, &c);
  if (rc < 0) return rc;
  return export_into(handle, c->category.name, desc, VQ_CATEGORY_NAME_MAX);
}

/* Abbreviation and whether the category has at least one rule. */
int vqx_grammar_syntactic_category_info_get(vq_session* handle, int32_t index,
                                            int32_t category_index, char* name,
                                            int32_t* derived_flag) {
  vqi_string_export_clear(handle, name);
  *derived_flag = 0;
  vq_library_stub* stub = NULL;
  vq_grammar_category* c = NULL;
  int rc = category_at(handle, index, category_index, &stub, &c);
  if (rc < 0) return rc;
  *derived_flag = vqi_grammar_category_rule_count(c) > 0;
  return export_into(handle, c->category.abbreviation, name, VQ_CATEGORY_ABBREV_MAX);
}

/* ---- rules --------------------------------------------------------------------- */

/* Appends an empty rule of that priority to a category. */
int vqx_grammar_rule_add(vq_session* handle, int32_t index, int32_t category_index,
                         int32_t priority) {
  if (priority < (int32_t)VQ_GRAMMAR_PRIORITY_MIN || priority > (int32_t)VQ_GRAMMAR_PRIORITY_MAX)
    return VQ_E_ARG;
  vq_library_stub* stub = NULL;
  int rc = vqi_grammar_request(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_grammar_category* c = NULL;
  if (category_index < 0 || (uint32_t)category_index >= vqi_grammar_category_count(stub) ||
      !(c = vqi_grammar_category_get(stub, category_index))) {
    vqi_grammar_release(handle, stub);
    return VQ_E_RANGE;
  }
  vq_grammar_rule rule;
  rc = vqi_grammar_rule_init(NULL, &rule, (uint32_t)priority);
  if (rc >= 0) {
    rc = vqi_grammar_rule_add(handle, stub, c->category.abbreviation, &rule, NULL);
    vqi_grammar_rule_free(&rule);
  }
  vqi_grammar_release(handle, stub);
  return rc < 0 ? rc : 0;
}

/* The rule at (category_index, rule_index) of a grammar; -800 for an index
** out of range or a category without rules. */
static int rule_at(vq_library_stub* stub, int32_t category_index, int32_t rule_index,
                   vq_grammar_rule** rule) {
  *rule = NULL;
  if (category_index < 0 || (uint32_t)category_index >= vqi_grammar_category_count(stub))
    return VQ_E_RANGE;
  vq_grammar_category* c = vqi_grammar_category_get(stub, category_index);
  if (!c || !c->rules || rule_index < 0 ||
      (uint32_t)rule_index >= vqi_grammar_category_rule_count(c))
    return VQ_E_RANGE;
  *rule = vqi_grammar_rule_get(c, rule_index);
  return *rule ? 0 : VQ_E_RANGE;
}

/* Appends the category of that abbreviation (as stored) to a rule. An
** abbreviation the grammar does not hold is refused with -300 (message
** 1464); nothing is appended. */
int vqx_grammar_rule_category_add(vq_session* handle, int32_t index, int32_t category_index,
                                  int32_t rule_index, const char* abbrev) {
  char a[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, abbrev, a, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  vq_library_stub* stub = NULL;
  int rc = vqi_grammar_request(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_grammar_rule* rule = NULL;
  rc = rule_at(stub, category_index, rule_index, &rule);
  if (rc >= 0) {
    vq_grammar_category* item = vqi_grammar_category_find(stub, a);
    if (!item)
      rc = VQI_ERROR(handle, VQ_E_CONTENT, VQ_MSG_GRAMMAR_RULE_ITEM, stub->name);
    else {
      vqi_grammar_data(stub)->changes++;
      rc = vqi_grammar_rule_item_append(rule, item);
    }
  }
  vqi_grammar_release(handle, stub);
  if (rc < 0) return rc;
  return warn;
}

/* Priority and number of items of a rule. */
int vqx_grammar_rule_info_get(vq_session* handle, int32_t index, int32_t category_index,
                              int32_t rule_index, int32_t* priority, int32_t* cat_count) {
  *priority = 0;
  *cat_count = 0;
  vq_library_stub* stub = NULL;
  int rc = grammar_read(handle, index, &stub);
  if (rc < 0) return rc;
  vq_grammar_rule* rule = NULL;
  rc = rule_at(stub, category_index, rule_index, &rule);
  if (rc < 0) return rc;
  *priority = (int32_t)rule->priority;
  *cat_count = (int32_t)vqi_grammar_rule_length(rule);
  return 0;
}

/* Abbreviation of the category at item_index of a rule. */
int vqx_grammar_rule_category_abbrev_get(vq_session* handle, int32_t index, int32_t category_index,
                                         int32_t rule_index, int32_t item_index, char* abbrev) {
  vqi_string_export_clear(handle, abbrev);
  vq_library_stub* stub = NULL;
  int rc = grammar_read(handle, index, &stub);
  if (rc < 0) return rc;
  vq_grammar_rule* rule = NULL;
  rc = rule_at(stub, category_index, rule_index, &rule);
  if (rc < 0) return rc;
  vq_grammar_category* item = vqi_grammar_rule_item_get(rule, item_index);
  if (!item) return VQ_E_RANGE;
  return vqi_string_export_short(handle, item->category.abbreviation, abbrev, VQ_STR_CONVERT);
}

/* ---- properties ---------------------------------------------------------------- */

/* Owner, locale and vault information, and the metadata items that count,
** name and describe the grammars (which need no others). */
VQI_LIBKIND_COMMON_EXPORTS(grammar, VQ_LIB_GRAMMAR, &KIND, 0, VQ_LIBKIND_VAULT_STRICT)

/* 1 when the data sections (columns and records) of the two documents
** differ. */
static int rule_records_differ(const vq_xml* a, const vq_xml* b) {
  return vqi_xml_data_compare(a, b) != 0;
}

/* *ret 0 same, 1 different, 2 not comparable (see the grammar module). */
int vqx_grammar_zmei_compare(vq_session* handle, vq_session* other, int32_t index,
                             int32_t other_index, vq_zmei_item** items, int32_t item_count,
                             int32_t* ret) {
  (void)items;
  (void)item_count;
  *ret = 0;
  vq_library_stub *a = NULL, *b = NULL;
  int rc = vqi_libkind_compare_get(handle, other, index, other_index, vqi_grammar_get, &a, &b);
  if (rc < 0) return rc;
  vq_grammar empty;
  memset(&empty, 0, sizeof empty);
  vqi_locale_info_init(&empty.locale);
  const vq_grammar* ga = vqi_grammar_data(a) ? vqi_grammar_data(a) : &empty;
  const vq_grammar* gb = vqi_grammar_data(b) ? vqi_grammar_data(b) : &empty;
  if (vqi_libkind_compare_start(a, b, ga->locale.code, gb->locale.code, ret)) return 0;
  for (uint32_t i = 0; i < vqi_grammar_category_count(a); i++) {
    const vq_grammar_category* c = vqi_grammar_category_get(a, (int32_t)i);
    if (vqi_grammar_category_index_get(b, c->category.abbreviation) < 0) {
      *ret = 2;
      return 0;
    }
  }
  if (ga->next_rule_id != gb->next_rule_id ||
      vqi_grammar_category_count(a) != vqi_grammar_category_count(b)) {
    *ret = 1;
    return 0;
  }
  vq_xml *da = NULL, *db = NULL;
  rc = vqi_grammar_to_xml(handle, a, &da);
  if (rc >= 0) rc = vqi_grammar_to_xml(other, b, &db);
  if (rc >= 0 && rule_records_differ(da, db)) *ret = 1;
  vqx_xml_free(handle, da);
  vqx_xml_free(other, db);
  return rc < 0 ? rc : 0;
}

/* The steps of a copy: the grammar's document, a new grammar, the new
** grammar read from the document. */
static int copy_document_of(vq_session* source, uint32_t index, vq_xml** doc) {
  vq_library_stub* from = NULL;
  int rc = vqi_grammar_get(source, index, &from);
  return rc < 0 ? rc : vqi_grammar_to_xml(source, from, doc);
}

static int copy_fill(vq_session* h, uint32_t index, const vq_xml* doc) {
  vq_library_stub* to = NULL;
  int rc = vqi_grammar_request(h, index, &to);
  if (rc < 0) return rc;
  rc = vqi_grammar_from_xml(h, to, doc);
  if (rc < 0) vqi_grammar_data_init(h, to);
  vqi_grammar_release(h, to);
  return rc;
}

/* The grammar emptied, its version and owner with it, then read again. */
static int copy_refill(vq_session* h, uint32_t index, const vq_xml* doc) {
  vq_library_stub* to = NULL;
  int rc = vqi_grammar_request(h, index, &to);
  if (rc < 0) return rc;
  vqi_grammar_unloader(h, to, NULL);
  rc = vqi_grammar_data_init(h, to);
  if (rc >= 0) {
    to->version[0] = 0;
    to->owner[0] = 0;
    rc = vqi_grammar_from_xml(h, to, doc);
  }
  vqi_grammar_release(h, to);
  return rc;
}

static const vq_libkind_copy_ops COPY = {copy_document_of, vqx_grammar_create, copy_fill,
                                         copy_refill};

/* Copy, replace and save-as of grammars: the replace also clears the
** version and owner, and answers 0 for a warning. */
VQI_LIBKIND_DOCUMENT_EXPORTS(grammar, VQ_LIB_GRAMMAR, &COPY, &KIND, 0)
