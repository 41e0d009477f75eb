/*
** The back ends of the regex-library exports: loading, creating and
** unloading libraries, matching and replacing, the match info object,
** reading and editing rules, the library's properties and the metadata
** items. Each runs behind the common call frame (vq_exports_regexlib.def).
**
** Tested by regexlib_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_regexlib.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmregxapi";

/* ---- the kind's record for the shared services ------------------------------ */

VQI_LIBKIND_STUB_ACCESS(vq_regexlib, vqi_regexlib_get, vqi_regexlib_data, vqi_regexlib_request,
                        vqi_regexlib_release)

static const vq_libkind KIND = {VQ_LIB_REGEX,    VQ_REGEXLIB_DIR, kind_info,
                                kind_edit_begin, kind_edit_end,   NULL,
                                vqx_regexlib_vault_info_set, vqx_regexlib_save, 0};

/* ---- load, create and unload ------------------------------------------- */

int vqx_regexlib_load(vq_session* handle, const char* name, vq_lock* lock, int32_t* index) {
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_regexlib_instantiate(handle, name, lock, &at, 1);
  *index = (int32_t)at;
  return rc;
}

/* As vqx_regexlib_load; the rules are read and not compiled (they never match). */
int vqx_regexlib_load_no_compile(vq_session* handle, const char* name, vq_lock* lock,
                                 int32_t* index) {
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_regexlib_instantiate_no_compile(handle, name, lock, &at, 1);
  *index = (int32_t)at;
  return rc;
}

/* A new library in memory, emptied; *index -1 on failure. */
int vqx_regexlib_create(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_libkind_create(handle, VQ_LIB_REGEX, name, vqi_string_import_short, 1,
                              vqi_regexlib_unloader, &at);
  if (rc < 0) return rc;
  vq_library_stub* stub = NULL;
  rc = vqi_regexlib_request(handle, at, &stub);
  if (rc < 0) return rc;
  rc = vqi_regexlib_data_init(handle, stub);
  vqi_regexlib_release(handle, stub);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return 0;
}

/* One reference less on the library; the last one unloads it. */
int vqx_regexlib_unload(vq_session* handle, int32_t index) {
  return vqi_libkind_unload(handle, VQ_LIB_REGEX, (uint32_t)index, vqi_regexlib_unref);
}

/* The same as vqx_regexlib_unload. */
int vqx_regexlib_unload_ex(vq_session* handle, int32_t index) {
  return vqx_regexlib_unload(handle, index);
}

/* Releases the file locks of lock when given. 0. */
int vqx_regexlib_close(vq_session* handle, vq_lock* lock) {
  return vqi_libkind_close(handle, lock);
}

/* The index of the registered library name; -404 when none. */
int vqx_regexlib_index_get_by_name(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  char* buffer = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int rc = vqi_string_import_path(handle, name, buffer, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  if (rc >= 0) rc = vqi_library_index_get_by_name(handle, VQ_LIB_REGEX, buffer, &at);
  free(buffer);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return 0;
}

/* ---- matching ------------------------------------------------------------ */

int vqx_regexlib_match(vq_session* handle, int32_t index, const char* s, int32_t* matched) {
  *matched = 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_get(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  int conv = 0;
  *matched = vqi_regexlib_match_rc(handle, stub, s, 1, &conv);
  return conv < 0 ? conv : 0;
}

/* Applies every rule to s into r; *matched 1 when any rule matched; info
** (may be none) records every rule. An import or export failure is returned
** with *matched 0. */
int vqx_regexlib_match_and_replace_with_info(vq_session* handle, int32_t index, const char* s,
                                             char* r, int32_t* matched,
                                             vq_regexlib_match_info* info) {
  *matched = 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_get(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  int conv = 0;
  *matched = vqi_regexlib_apply_rc(handle, stub, s, r, 1, info, &conv);
  return conv < 0 ? conv : 0;
}

/* vqx_regexlib_match_and_replace_with_info without info object. */
int vqx_regexlib_match_and_replace(vq_session* handle, int32_t index, const char* s, char* r,
                                   int32_t* matched) {
  return vqx_regexlib_match_and_replace_with_info(handle, index, s, r, matched, NULL);
}

/* 0 when regex compiles as a rule would; -803 (message 51) when not. */
int vqx_regexlib_regex_compile(vq_session* handle, const char* regex) {
  char buffer[VQ_IMPORT_SHORT_BUFFER];
  int rc = vqi_string_import_short(handle, regex, buffer, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  vq_regexlib_rule rule;
  memset(&rule, 0, sizeof rule);
  rc = vqi_regexlib_rule_init(handle, &rule, buffer, NULL, NULL, 1);
  if (rc < 0) return rc;
  rc = vqi_regexlib_compile(handle, &rule);
  vqi_regexlib_rule_texts_free(&rule);
  return rc;
}

/* ---- match info objects -------------------------------------------------- */

int vqx_regexlib_match_info_init(vq_session* handle, vq_regexlib_match_info** info) {
  (void)handle;
  *info = (vq_regexlib_match_info*)calloc(1, sizeof **info);
  return *info ? 0 : VQ_E_MEMORY;
}

/* The rule count of the last call that filled info. */
int vqx_regexlib_match_info_rule_count_get(vq_session* handle, vq_regexlib_match_info* info,
                                           uint64_t* count) {
  (void)handle;
  *count = info->rule_count;
  return 0;
}

/* The matched flag and the text after rule rule_index; -800 when the
** index is not below the rule count. */
int vqx_regexlib_match_info_rule_result_get(vq_session* handle, vq_regexlib_match_info* info,
                                            int32_t rule_index, int32_t* matched, char* transf) {
  if (rule_index < 0 || (uint64_t)rule_index >= info->rule_count) return VQ_E_RANGE;
  *matched = (int32_t)info->matched[rule_index];
  const char* text = info->results[rule_index] ? info->results[rule_index] : "";
  return vqi_string_export_short(handle, text, transf, VQ_STR_CONVERT);
}

/* Frees info and everything it holds. 0. */
int vqx_regexlib_match_info_free(vq_session* handle, vq_regexlib_match_info* info) {
  (void)handle;
  for (uint64_t i = 0; info->results && i < info->capacity; i++) free(info->results[i]);
  free(info->results);
  free(info->matched);
  free(info);
  return 0;
}

/* ---- reading rules ------------------------------------------------------- */

int vqx_regexlib_rule_count_get(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_get(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  const vq_regexlib* lib = vqi_regexlib_data(stub);
  *count = lib ? (int32_t)lib->rule_count : 0;
  return 0;
}

/* The three texts of rule element_index; -800 out of range; else the
** first positive export warning. */
int vqx_regexlib_element_info_get(vq_session* handle, int32_t index, int32_t element_index,
                                  char* regex, char* sub, char* notes) {
  vqi_string_export_clear(handle, regex);
  vqi_string_export_clear(handle, sub);
  vqi_string_export_clear(handle, notes);
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_get(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  const vq_regexlib* lib = vqi_regexlib_data(stub);
  if (!lib || element_index < 0 || (uint32_t)element_index >= lib->rule_count) return VQ_E_RANGE;
  const vq_regexlib_rule* rule = &lib->rules[element_index];
  int warn = 0;
  const char* texts[3] = {rule->regex, rule->substitution, rule->notes};
  char* outs[3] = {regex, sub, notes};
  for (int i = 0; i < 3; i++) {
    rc = vqi_string_export_short(handle, texts[i] ? texts[i] : "", outs[i], VQ_STR_CONVERT);
    if (rc < 0) return rc;
    warn = vqi_libkind_first_warning(warn, rc);
  }
  return warn;
}

/* ---- editing ------------------------------------------------------------- */

int vqx_regexlib_element_array_size_set(vq_session* handle, int32_t index, int32_t size) {
  if (size < 0) return VQ_E_ARG;
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_request(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_regexlib* lib = vqi_regexlib_data(stub);
  vqi_regexlib_rules_free(lib);
  if (size > 0) {
    lib->rules = (vq_regexlib_rule*)calloc((size_t)size, sizeof *lib->rules);
    if (!lib->rules) {
      rc = VQ_E_MEMORY;
    } else {
      for (int32_t i = 0; i < size; i++) {
        lib->rules[i].options = 1;
        lib->rules[i].encoding = VQ_REGEX_ENCODING_NONE;
      }
      lib->rule_count = (uint32_t)size;
    }
  }
  vqi_regexlib_release(handle, stub);
  return rc;
}

/* Sets the texts of rule element_index and compiles it: -800 out of
** range, -802 (message 98) for an empty regex, -803 (message 51) when it
** does not compile (the rule then never matches); else the first positive
** import warning. */
int vqx_regexlib_element_info_set(vq_session* handle, int32_t index, int32_t element_index,
                                  const char* regex, const char* sub, const char* notes) {
  char texts[3][VQ_IMPORT_SHORT_BUFFER];
  const char* given[3] = {regex, sub, notes};
  int warn = 0;
  for (int i = 0; i < 3; i++) {
    int rc = vqi_string_import_short(handle, given[i], texts[i], VQ_STR_CONVERT);
    if (rc < 0) return rc;
    warn = vqi_libkind_first_warning(warn, rc);
  }
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_request(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_regexlib* lib = vqi_regexlib_data(stub);
  if (element_index < 0 || (uint32_t)element_index >= lib->rule_count) {
    vqi_regexlib_release(handle, stub);
    return VQ_E_RANGE;
  }
  vq_regexlib_rule* rule = &lib->rules[element_index];
  vqi_regexlib_rule_texts_free(rule);
  rc = vqi_regexlib_rule_init(handle, rule, texts[0], texts[1], texts[2], 1);
  if (rc == VQ_E_ARG) rc = VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_REGEXLIB_EMPTY,
                                     VQ_REGEXLIB_COL_REGEX, stub->name, element_index + 1);
  if (rc >= 0) {
    rule->encoding = handle->encoding;
    rc = vqi_regexlib_compile(handle, rule);
  }
  vqi_regexlib_release(handle, stub);
  if (rc < 0) return rc;
  return warn;
}

/* The rename's failure is passed on (the name then stays). */
int vqx_regexlib_name_set(vq_session* handle, int32_t index, const char* name) {
  char buffer[VQ_IMPORT_NAME_BUFFER];
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_request(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  rc = vqi_string_import_name(handle, name, buffer, VQ_STR_CONVERT);
  if (rc >= 0) {
    int set = vqi_library_name_set(handle, VQ_LIB_REGEX, (uint32_t)index, buffer);
    if (set < 0) rc = set;
  }
  vqi_regexlib_release(handle, stub);
  return rc;
}

/* Writes the library to the file that lock holds (scrambled form). */
int vqx_regexlib_save(vq_session* handle, int32_t index, vq_lock* lock) {
  vq_library_stub* stub = NULL;
  int rc = vqi_regexlib_get(handle, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  rc = vqi_regexlib_write(handle, stub, &doc);
  if (rc < 0) return rc;
  rc = vqi_xml_write_locked(handle, VQ_XML_SCRAMBLED, VQ_ENCODING_UTF8, lock, doc);
  vqx_xml_free(handle, doc);
  return rc;
}

/* Creates or empties the library file name in directory path and takes
** its lock into lock when given; the first positive import warning. */
int vqx_regexlib_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock) {
  return vqi_libkind_edit_new(handle, path, name, lock, vqi_string_import_short,
                              vqi_string_import_short, NULL);
}

/* ---- properties ---------------------------------------------------------- */

/* Owner, locale and vault information, and the metadata items that count,
** name and describe the regex libraries (which need no others). */
VQI_LIBKIND_COMMON_EXPORTS(regexlib, VQ_LIB_REGEX, &KIND, 0, VQ_LIBKIND_VAULT_STRICT)

/* 1 when the two texts differ byte-wise (none reads as empty). */
static int texts_differ(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "") != 0;
}

/* *ret 0 same, 1 different (version, rule count, a rule's notes, options,
** regex or substitution), 2 not comparable (other locale). */
int vqx_regexlib_zmei_compare(vq_session* handle, vq_session* other, int32_t index,
                              int32_t other_index, vq_zmei_item** items, int32_t item_count,
                              int32_t* ret) {
  (void)items;
  (void)item_count;
  *ret = 1;
  vq_library_stub *a = NULL, *b = NULL;
  int rc = vqi_libkind_compare_get(handle, other, index, other_index, vqi_regexlib_get, &a, &b);
  if (rc < 0) return rc;
  uint32_t differs = 0;
  vqi_library_version_differs(a, b->version, &differs);
  if (differs) return 0;
  const vq_regexlib* la = vqi_regexlib_data(a);
  const vq_regexlib* lb = vqi_regexlib_data(b);
  int32_t ca = la ? la->locale.code : -1, cb = lb ? lb->locale.code : -1;
  if (ca != cb) {
    *ret = 2;
    return 0;
  }
  uint32_t na = la ? la->rule_count : 0, nb = lb ? lb->rule_count : 0;
  if (na != nb) return 0;
  for (uint32_t i = 0; i < na; i++) {
    const vq_regexlib_rule* x = &la->rules[i];
    const vq_regexlib_rule* y = &lb->rules[i];
    if (texts_differ(x->notes, y->notes) || x->options != y->options ||
        texts_differ(x->regex, y->regex) || texts_differ(x->substitution, y->substitution))
      return 0;
  }
  *ret = 0;
  return 0;
}

/* The steps of a copy: the library's document, a new library, the new
** library read from the document and its rules compiled. */
static int copy_document_of(vq_session* source, uint32_t index, vq_xml** doc) {
  vq_library_stub* from = NULL;
  int rc = vqi_regexlib_get(source, index, &from);
  return rc < 0 ? rc : vqi_regexlib_write(source, from, doc);
}

static int copy_fill(vq_session* h, uint32_t index, const vq_xml* doc) {
  vq_library_stub* to = NULL;
  int rc = vqi_regexlib_request(h, index, &to);
  if (rc < 0) return rc;
  rc = vqi_regexlib_read(h, to, doc);
  if (rc >= 0) rc = vqi_regexlib_compile_all(h, vqi_regexlib_data(to));
  if (rc < 0) vqi_regexlib_data_init(h, to);
  vqi_regexlib_release(h, to);
  return rc;
}

/* The library emptied, read again and its rules compiled. */
static int copy_refill(vq_session* h, uint32_t index, const vq_xml* doc) {
  vq_library_stub* to = NULL;
  int rc = vqi_regexlib_request(h, index, &to);
  if (rc < 0) return rc;
  rc = vqi_regexlib_data_init(h, to);
  if (rc >= 0) rc = vqi_regexlib_read(h, to, doc);
  if (rc >= 0) rc = vqi_regexlib_compile_all(h, vqi_regexlib_data(to));
  vqi_regexlib_release(h, to);
  return rc;
}

static const vq_libkind_copy_ops COPY = {copy_document_of, vqx_regexlib_create, copy_fill,
                                         copy_refill};

/* Copy, replace and save-as of regex libraries: the copy and the replace
** compile the rules read; the replace passes warnings on. */
VQI_LIBKIND_DOCUMENT_EXPORTS(regexlib, VQ_LIB_REGEX, &COPY, &KIND, 1)
