/*
** Back ends of the vq_xml_* exports: callers of the library build, read,
** change, write and free documents of the engine's XML format themselves,
** and look knowledge-base files up. The frame (tmapi.cc) has checked the
** handle and the pointer arguments marked in vq_exports_xml.def, and records
** every negative result these return.
**
** Texts are imported from the session encoding into short buffers and
** exported into the caller's short buffers (VQ_SHORT_TEXT_SIZE), file names
** are imported as names (at most 1024 characters, else -805). An import
** warning is the result when the operation succeeds.
**
** Tested by xml_api_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_xmlops.h"
#include "vqx.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmxmlapi";

/* The result of an operation after an import: the operation's failure, or
** the import's warning, or 0. */
static int api_result(int import_rc, int rc) { return rc != 0 ? rc : import_rc > 0 ? import_rc : 0; }

/* The first positive of two import results (0 when neither warns). */
static int api_warning(int a, int b) { return a > 0 ? a : b > 0 ? b : 0; }

/* Imports a property's name and value (short size class) into n and v.
** The first positive import result, or the first negative one. */
static int api_import_prop(vq_session* handle, const char* name, const char* value, char* n,
                           char* v) {
  int a = vqi_string_import_short(handle, name, n, VQ_STR_CONVERT);
  if (a < 0) return a;
  int b = vqi_string_import_short(handle, value, v, VQ_STR_CONVERT);
  return b < 0 ? b : api_warning(a, b);
}

/* 1 when doc is root or is held, at any depth, by one of root's includes:
** embedding it into root would make root hold itself. */
static int api_holds(const vq_xml* root, const vq_xml* doc) {
  if (root == doc) return 1;
  for (int32_t i = 0; i < root->include_count; i++)
    if (root->includes[i].doc && api_holds(root->includes[i].doc, doc)) return 1;
  return 0;
}

/* vq_xml_addprop: appends the property. */
int vqx_xml_addprop(vq_session* handle, vq_xml* xml, const char* name, const char* value) {
  char n[VQ_IMPORT_SHORT_BUFFER], v[VQ_IMPORT_SHORT_BUFFER];
  int imported = api_import_prop(handle, name, value, n, v);
  if (imported < 0) return imported;
  return api_result(imported, vqi_xml_addprop(handle, xml, n, v));
}

/* vq_xml_addrec: adds the record with the texts as they are (UTF-8); a
** field type that differs from its column's is refused with -1. */
int vqx_xml_addrec(vq_session* handle, vq_xml* xml, const char* key, const char* value,
                   const vq_xml_field* fields) {
  int rc = vqi_xml_addrec(handle, xml, key, value, fields);
  return rc > 0 ? 0 : rc;
}

/* vq_xml_addref: appends an include; kind 1 embeds the document value (the
** parent takes it over), kind 2 names the file value. A document that
** already holds the parent is refused with -802, as embedding it would make
** the parent hold itself. */
int vqx_xml_addref(vq_session* handle, vq_xml* xml, const char* name, uint32_t kind,
                   void* value) {
  char n[VQ_IMPORT_SHORT_BUFFER];
  int a = vqi_string_import_short(handle, name, n, VQ_STR_CONVERT);
  if (a < 0) return a;
  if (kind == VQ_XML_REF_NAMED) {
    char r[VQ_IMPORT_SHORT_BUFFER];
    int b = vqi_string_import_short(handle, (const char*)value, r, VQ_STR_CONVERT);
    if (b < 0) return b;
    return api_result(api_warning(a, b), vqi_xml_addref(handle, xml, n, kind, r));
  }
  if (kind == VQ_XML_REF_EMBEDDED && api_holds((const vq_xml*)value, xml)) return VQ_E_ARG;
  return api_result(a, vqi_xml_addref(handle, xml, n, kind, value));
}

/* vq_xml_child_get: the document of include index (none for a named
** reference made in memory); -800 past the includes, child unchanged. */
int vqx_xml_child_get(vq_session* handle, vq_xml* file, uint32_t index, vq_xml** child) {
  (void)handle;
  if (index >= (uint32_t)file->include_count) return VQ_E_RANGE;
  *child = file->includes[index].doc;
  return 0;
}

/* vq_xml_create: a new empty document of the handle. */
int vqx_xml_create(vq_session* handle, const char* type, const char* version, vq_xml** xml) {
  char t[VQ_IMPORT_SHORT_BUFFER], v[VQ_IMPORT_SHORT_BUFFER];
  int a = vqi_string_import_short(handle, type, t, VQ_STR_CONVERT);
  if (a < 0) return a;
  int b = vqi_string_import_short(handle, version, v, VQ_STR_CONVERT);
  if (b < 0) return b;
  return api_result(api_warning(a, b), vqi_xml_create(handle, t, v, xml));
}

/* vq_xml_data_length_get: the number of records, empty slots included. */
int vqx_xml_data_length_get(vq_session* handle, vq_xml* file, uint32_t* len) {
  (void)handle;
  *len = (uint32_t)file->data_length;
  return 0;
}

/* vq_xml_delref: detaches include index and frees its document; an index
** out of range does nothing. */
int vqx_xml_delref(vq_session* handle, vq_xml* xml, uint32_t index) {
  if (index >= (uint32_t)xml->include_count) return 0;
  vqx_xml_free(handle, vqi_xml_ref_detach(xml, (int32_t)index));
  return 0;
}

/* vq_xml_detach_ref: detaches include index; the caller owns its document
** (none for an index out of range). */
int vqx_xml_detach_ref(vq_session* handle, vq_xml* xml, uint32_t index, vq_xml** ref) {
  (void)handle;
  *ref = index < (uint32_t)xml->include_count ? vqi_xml_ref_detach(xml, (int32_t)index) : NULL;
  return 0;
}

/* Looks a knowledge-base file up through the search path: the scrambled
** kind ("mrl", or "mrv" for a vocabulary), then the other form of the same
** content ("tmd", "tmv"); plain "xml" files are never looked for. 0 and the
** path (found, VQ_FILE_PATH_BUFFER bytes), or -1. */
static int api_file_find(vq_session* h, const char* name, uint32_t vocabulary, char* found) {
  uint32_t first = vocabulary ? VQ_FILE_MRV : VQ_FILE_MRL;
  uint32_t second = vocabulary ? VQ_FILE_TMV : VQ_FILE_TMD;
  if (vqi_file_locate(h, name, first, found, VQ_FILE_PATH_BUFFER) == 0) return 0;
  if (vqi_file_locate(h, name, second, found, VQ_FILE_PATH_BUFFER) == 0) return 0;
  found[0] = '\0';
  return VQ_E_GENERIC;
}

/* vq_xml_file_exists: 0 and, when a buffer is given, the path found
** (VQ_PATH_TEXT_SIZE bytes); -1 when no looked-for kind finds the file. */
int vqx_xml_file_exists(vq_session* handle, const char* file_name, uint32_t vocabulary,
                        char* path) {
  char name[VQ_IMPORT_NAME_BUFFER];
  int a = vqi_string_import_name(handle, file_name, name, VQ_STR_CONVERT);
  if (a < 0) return a;
  char* found = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!found) return VQ_E_MEMORY;
  int rc = api_file_find(handle, name, vocabulary, found);
  if (rc == 0 && path) {
    int e = vqi_string_export_path(handle, found, path, VQ_STR_CONVERT);
    rc = e < 0 ? e : api_warning(a, e);
  } else if (rc == 0) {
    rc = api_warning(a, 0);
  }
  free(found);
  return rc;
}

/* vq_xml_getprop: the value of the property ("" and 0 when there is none). */
int vqx_xml_getprop(vq_session* handle, vq_xml* xml, const char* name, char* value) {
  vqi_string_export_clear(handle, value);
  char n[VQ_IMPORT_SHORT_BUFFER];
  int a = vqi_string_import_short(handle, name, n, VQ_STR_CONVERT);
  if (a < 0) return a;
  int e = vqi_string_export_short(handle, vqi_xml_getprop(handle, xml, n), value, VQ_STR_CONVERT);
  return e < 0 ? e : api_warning(a, e);
}

/* The leading decimal number of text (white space, a sign, digits); 0 when
** it does not start with one. Values beyond 32 bits are cut to the range. */
static int32_t api_leading_number(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  int negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  int64_t n = 0;
  for (; *text >= '0' && *text <= '9'; text++) {
    n = n * 10 + (*text - '0');
    if (n > (int64_t)INT32_MAX + 1) n = (int64_t)INT32_MAX + 1;
  }
  if (negative) n = -n;
  if (n > INT32_MAX) n = INT32_MAX;
  return (int32_t)n;
}

/* vq_xml_locale_code_from_file_get: code -1; the file is looked up as by
** vq_xml_file_exists (-1 when missing) and read in the scrambled form; code
** takes the leading number of its "Locale Code" (0 when missing). Compiled
** vocabularies have no document reader here: with the vocabulary switch the
** result is -1 and code stays -1. */
int vqx_xml_locale_code_from_file_get(vq_session* handle, const char* file_name,
                                      uint32_t vocabulary, int32_t* code) {
  *code = -1;
  char name[VQ_IMPORT_NAME_BUFFER];
  int a = vqi_string_import_name(handle, file_name, name, VQ_STR_CONVERT);
  if (a < 0) return a;
  char* found = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!found) return VQ_E_MEMORY;
  int rc = api_file_find(handle, name, vocabulary, found);
  if (rc == 0 && vocabulary) rc = VQ_E_GENERIC;
  vq_xml* doc = NULL;
  if (rc == 0) rc = vqi_xml_read(handle, found, VQ_XML_SCRAMBLED | VQ_XML_NAME_COMPLETE, &doc);
  if (rc == 0) *code = api_leading_number(vqi_xml_getprop(handle, doc, "Locale Code"));
  vqx_xml_free(handle, doc);
  free(found);
  return api_result(a, rc);
}

/* vq_xml_read: reads the file into a new document (flags 1 scrambled, 2
** sorted, 8 name complete). After a failure found while the document was
** built, the partly built document is handed out, for the caller to free. */
int vqx_xml_read(vq_session* handle, const char* file, uint32_t flags, vq_xml** xml) {
  char name[VQ_IMPORT_NAME_BUFFER];
  int a = vqi_string_import_name(handle, file, name, VQ_STR_CONVERT);
  if (a < 0) return a;
  vq_xml* doc = NULL;
  int rc = vqi_xml_read(handle, name, flags & ~VQ_XML_REFS_UNREAD, &doc);
  *xml = doc;
  return api_result(a, rc);
}

/* vq_xml_ref_count_get: the number of includes. */
int vqx_xml_ref_count_get(vq_session* handle, vq_xml* file, uint32_t* count) {
  (void)handle;
  *count = (uint32_t)file->include_count;
  return 0;
}

/* vq_xml_ref_name_get: the name of include index; -800 past the includes. */
int vqx_xml_ref_name_get(vq_session* handle, vq_xml* file, uint32_t index, char* name) {
  if (index >= (uint32_t)file->include_count) return VQ_E_RANGE;
  int e = vqi_string_export_short(handle, file->includes[index].name, name, VQ_STR_CONVERT);
  return e < 0 ? e : api_warning(e, 0);
}

/* vq_xml_setprop: replaces the property's value; nothing when there is none. */
int vqx_xml_setprop(vq_session* handle, vq_xml* xml, const char* name, const char* value) {
  char n[VQ_IMPORT_SHORT_BUFFER], v[VQ_IMPORT_SHORT_BUFFER];
  int imported = api_import_prop(handle, name, value, n, v);
  if (imported < 0) return imported;
  return api_result(imported, vqi_xml_setprop(handle, xml, n, v));
}

/* vq_xml_setrec: replaces record index with the imported key and value;
** -1 for an index out of range or fields that do not match the columns. */
int vqx_xml_setrec(vq_session* handle, vq_xml* xml, uint32_t index, const char* key,
                   const char* value, const vq_xml_field* fields) {
  char k[VQ_IMPORT_SHORT_BUFFER], v[VQ_IMPORT_SHORT_BUFFER];
  int a = vqi_string_import_short(handle, key, k, VQ_STR_CONVERT);
  if (a < 0) return a;
  int b = vqi_string_import_short(handle, value, v, VQ_STR_CONVERT);
  if (b < 0) return b;
  if (index > (uint32_t)INT32_MAX) return VQ_E_GENERIC;
  return api_result(api_warning(a, b), vqi_xml_setrec(handle, xml, (int32_t)index, k, v, fields));
}

/* vq_xml_setrecstring: replaces the text of a string field; -1 when the
** field is not a string field or an index is out of range. */
int vqx_xml_setrecstring(vq_session* handle, vq_xml* xml, uint32_t record_index,
                         uint32_t field_index, const char* value) {
  char v[VQ_IMPORT_SHORT_BUFFER];
  int a = vqi_string_import_short(handle, value, v, VQ_STR_CONVERT);
  if (a < 0) return a;
  if (record_index > (uint32_t)INT32_MAX || field_index > (uint32_t)INT32_MAX)
    return VQ_E_GENERIC;
  return api_result(a, vqi_xml_setrecstring(handle, xml, (int32_t)record_index,
                                            (int32_t)field_index, v));
}

/* vq_xml_type_get: the document's file type. */
int vqx_xml_type_get(vq_session* handle, vq_xml* file, char* type) {
  int e = vqi_string_export_short(handle, file->file_type, type, VQ_STR_CONVERT);
  return e < 0 ? e : api_warning(e, 0);
}

/* vq_xml_write: writes the document (flags 1 scrambled, 2 sorted, 8 name
** complete); the encoding has no effect on the output. */
int vqx_xml_write(vq_session* handle, uint32_t encoding, const char* fname, uint32_t flags,
                  vq_xml* xml) {
  char name[VQ_IMPORT_NAME_BUFFER];
  int a = vqi_string_import_name(handle, fname, name, VQ_STR_CONVERT);
  if (a < 0) return a;
  return api_result(a, vqi_xml_write(handle, encoding, name, flags, xml));
}
