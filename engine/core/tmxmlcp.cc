/*
** Copying, comparing and renaming documents. When definitions, data types
** and libraries move between two knowledge bases, the engine copies their
** documents deeply, compares them, rewrites in a copy the names of the
** objects it refers to, through the caller's metadata items, and stamps a
** library file with its vault name and locale.
**
** Tested by xml_copy_test.cc.
*/
#include <assert.h>
#include <string.h>

#include "vqi_locale_table.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmxmlcp";

/* ---- copy -------------------------------------------------------------- */

/* Copies src's properties, columns, records and includes into the new
** document copy (same handle). 0 or the first failure. */
static int xml_copy_into(vq_session* h, vq_xml* copy, const vq_xml* src) {
  int rc = 0;
  for (int32_t k = 0; rc == 0 && k < src->prop_count; k++)
    rc = vqi_xml_addprop(h, copy, src->props[k].name, src->props[k].value);
  for (int32_t c = 0; rc == 0 && c < src->width; c++)
    rc = vqi_xml_addcol(h, copy, src->columns[c].name, src->columns[c].type);
  if (rc == 0) rc = vqi_xml_recs_reserve(h, copy, src->data_length);
  for (int32_t i = 0; rc == 0 && i < src->data_length; i++) {
    const vq_xml_rec* rec = &src->records[i];
    if (!rec->key) continue; /* an empty slot stays empty */
    rc = vqi_xml_setrec(h, copy, i, rec->key, rec->value, rec->fields);
  }
  if (rc == 0) rc = vqi_xml_refs_reserve(h, copy, src->include_count);
  for (int32_t i = 0; rc == 0 && i < src->include_count; i++) {
    const vq_xml_ref* ref = &src->includes[i];
    if (ref->kind == VQ_XML_REF_EMBEDDED) {
      vq_xml* sub = NULL;
      rc = vqi_xml_copy(h, &sub, ref->doc);
      if (rc == 0) rc = vqi_xml_ref_set(h, copy, i, ref->name, VQ_XML_REF_EMBEDDED, sub);
      if (rc != 0) vqx_xml_free(h, sub);
    } else if (ref->kind == VQ_XML_REF_NAMED) {
      rc = vqi_xml_ref_set(h, copy, i, ref->name, VQ_XML_REF_NAMED,
                           ref->ref_name ? ref->ref_name : "");
    } else {
      rc = vqi_xml_ref_set(h, copy, i, ref->name, ref->kind, NULL);
    }
  }
  /* The records keep their order, so the copy is sorted when src is. */
  if (rc == 0) copy->flags = src->flags;
  return rc;
}

/* See vqi_xmlops.h. The copy keeps the source's whole file type and version
** (a document read from a file may hold one byte more of each than
** vqi_xml_create keeps). */
int vqi_xml_copy(vq_session* h, vq_xml** out, const vq_xml* src) {
  assert(h != NULL);
  if (!out) return VQ_E_ARG;
  if (!src) return 0;
  vq_xml* copy = NULL;
  int rc = vqi_xml_create(h, src->file_type, src->version, &copy);
  if (rc != 0) return rc;
  vqi_xml_name_copy(copy->file_type, sizeof copy->file_type, src->file_type);
  vqi_xml_name_copy(copy->version, sizeof copy->version, src->version);
  *out = copy;
  return xml_copy_into(h, copy, src);
}

/* ---- compare ---------------------------------------------------------------- */

/* 1 when two optional texts differ (none equals only none). */
static int xml_text_differs(const char* a, const char* b) {
  if (!a || !b) return a != b;
  return strcmp(a, b) != 0;
}

/* 1 when two fields differ; a string field without text equals one with the
** empty text, as the file form cannot tell them apart. */
static int xml_field_differs(const vq_xml_field* a, const vq_xml_field* b) {
  if (a->type != b->type) return 1;
  if (a->type == VQ_XML_TYPE_STRING)
    return strcmp(a->text ? a->text : "", b->text ? b->text : "") != 0;
  if (a->type == VQ_XML_TYPE_INT) return a->number != b->number;
  return 0;
}

/* See vqi_xmlops.h. */
int vqi_xml_data_compare(const vq_xml* a, const vq_xml* b) {
  if (!a || !b) return a != b;
  if (a->data_length != b->data_length || a->width != b->width) return 1;
  for (int32_t i = 0; i < a->data_length; i++) {
    const vq_xml_rec* ra = &a->records[i];
    const vq_xml_rec* rb = &b->records[i];
    if (!ra->key || !rb->key) {
      if (ra->key != rb->key) return 1; /* an empty slot against a record */
      continue;
    }
    if (strcmp(ra->key, rb->key) != 0) return 1;
    if (xml_text_differs(ra->value, rb->value)) return 1;
    for (int32_t c = 0; c < a->width; c++) {
      if (a->columns[c].type != b->columns[c].type ||
          strcmp(a->columns[c].name, b->columns[c].name) != 0)
        return 1;
      if (!ra->fields || !rb->fields) {
        if (ra->fields != rb->fields) return 1;
        continue;
      }
      if (xml_field_differs(&ra->fields[c], &rb->fields[c])) return 1;
    }
  }
  return 0;
}

/* See vqi_xmlops.h. */
int vqi_xml_compare(const vq_xml* a, const vq_xml* b) {
  if (!a || !b) return a != b;
  if (a->prop_count != b->prop_count || a->include_count != b->include_count ||
      a->data_length != b->data_length || a->width != b->width)
    return 1;
  for (int32_t k = 0; k < a->prop_count; k++) {
    if (strcmp(a->props[k].name, b->props[k].name) != 0) return 1;
    if (strcmp(a->props[k].value ? a->props[k].value : "",
               b->props[k].value ? b->props[k].value : "") != 0)
      return 1;
  }
  if (vqi_xml_data_compare(a, b) != 0) return 1;
  for (int32_t i = 0; i < a->include_count; i++)
    if (vqi_xml_compare(a->includes[i].doc, b->includes[i].doc) != 0) return 1;
  return 0;
}

/* ---- rename ------------------------------------------------------------------- */

/* See vqi_xmlops.h. An item whose new name is empty names no new name: the
** text then keeps its name (an empty value would lose the reference). */
const char* vqi_xml_rename_lookup(struct vq_zmei_item* const* items, uint32_t count,
                                  const char* text, uint32_t locale_code) {
  if (!items || !text) return NULL;
  for (uint32_t k = 0; k < count; k++) {
    const struct vq_zmei_item* item = items[k];
    if (!item || strcmp(item->name, text) != 0) continue;
    if (item->locale_code == VQ_LOCALE_GLOBAL && item->new_locale_code != locale_code) continue;
    return item->new_name[0] ? item->new_name : NULL;
  }
  return NULL;
}

/* The properties whose values are not names of other objects. */
static const char* const xml_rename_kept[] = {
    "Name", "Zoridevoda", "Language Guess Definition", "Rirevivozo", "Postprocessing Rirevivozo",
    "Datatype"};

static int xml_rename_kept_prop(const char* name) {
  for (const char* kept : xml_rename_kept)
    if (strcmp(name, kept) == 0) return 1;
  return 0;
}

/* Replaces the value of property k of doc in its own place (two properties
** may share a name). 0 or VQ_E_MEMORY (the old value stays). */
static int xml_prop_value_replace(vq_xml* doc, int32_t k, const char* value) {
  size_t n = strlen(value);
  char* copy = (char*)vqi_mempool_alloc(doc->mem, n + 1);
  if (!copy) return VQ_E_MEMORY;
  memcpy(copy, value, n + 1);
  if (doc->props[k].value) vqi_mempool_release(doc->mem, doc->props[k].value);
  doc->props[k].value = copy;
  return 0;
}

/* Walks doc and the documents of its includes, rewriting the names that the
** items give new names for. 0 or the first failure. */
static int xml_rename_walk(vq_session* h, struct vq_zmei_item* const* items, uint32_t count,
                           uint32_t locale_code, vq_xml* doc) {
  int rc = 0;
  if (strcmp(doc->file_type, "Token") != 0) {
    for (int32_t k = 0; rc == 0 && k < doc->prop_count; k++) {
      if (xml_rename_kept_prop(doc->props[k].name) || !doc->props[k].value) continue;
      const char* renamed = vqi_xml_rename_lookup(items, count, doc->props[k].value, locale_code);
      if (renamed) rc = xml_prop_value_replace(doc, k, renamed);
    }
  }
  for (int32_t i = 0; rc == 0 && i < doc->data_length; i++) {
    vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    if (rec->value) {
      const char* renamed = vqi_xml_rename_lookup(items, count, rec->value, locale_code);
      if (renamed) rc = vqi_xml_setrec(h, doc, i, rec->key, renamed, rec->fields);
    }
    for (int32_t c = 0; rc == 0 && rec->fields && c < doc->width; c++) {
      if (rec->fields[c].type != VQ_XML_TYPE_STRING || !rec->fields[c].text) continue;
      const char* renamed = vqi_xml_rename_lookup(items, count, rec->fields[c].text, locale_code);
      if (renamed) rc = vqi_xml_setrecstring(h, doc, i, c, renamed);
    }
  }
  for (int32_t i = 0; rc == 0 && i < doc->include_count; i++)
    if (doc->includes[i].doc) rc = xml_rename_walk(h, items, count, locale_code, doc->includes[i].doc);
  return rc;
}

/* See vqi_xmlops.h. */
int vqi_xml_zmei_rename(vq_session* h, const char* new_name, struct vq_zmei_item* const* items,
                        uint32_t count, uint32_t locale_code, vq_xml* doc) {
  assert(h != NULL);
  if (!doc) return 0;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_xml_zmei_rename", "%s items=%u locale=%u",
              new_name ? new_name : "", count, locale_code);
  int rc = new_name ? vqi_xml_setprop(h, doc, "Name", new_name) : 0;
  if (rc == 0 && count > 0 && items) rc = xml_rename_walk(h, items, count, locale_code, doc);
  return rc;
}

/* ---- vault and locale properties ------------------------------------------ */

/* See vqi_xmlops.h. */
int vqi_xml_vault_props_write(vq_session* h, const char* vault_object_name, uint32_t locale_code,
                              vq_xml* doc) {
  assert(h != NULL && doc != NULL);
  int rc = vault_object_name ? vqi_xml_setprop(h, doc, "Vault Object Name", vault_object_name) : 0;
  char text[VQ_LOCALE_DESC_BUFFER];
  if (rc == 0) {
    vqi_format(text, sizeof text, "%u", locale_code);
    rc = vqi_xml_setprop(h, doc, "Locale Code", text);
  }
  if (rc == 0) rc = vqi_locale_iso_name_get_by_code(h, (int32_t)locale_code, text);
  if (rc == 0) rc = vqi_xml_setprop(h, doc, "Locale ISO Code", text);
  if (rc == 0) rc = vqi_locale_description_get_by_code(h, (int32_t)locale_code, text);
  if (rc == 0) rc = vqi_xml_setprop(h, doc, "Locale Description", text);
  return rc;
}
