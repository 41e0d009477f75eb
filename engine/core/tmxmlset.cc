/*
** Parts of newer versions. An edit handle may edit knowledge-base files that
** hold embedded documents written by a newer engine. When such a file is
** read under a lock, every embedded document whose version is newer than
** the engine's is taken out of the document and kept in the handle's store,
** keyed by where it was; when a document of that file is written, copies of
** the kept parts are put back in their places. The engine never works on
** those parts, yet the files it rewrites keep them. Run-time handles have no
** store and do none of this.
**
** A key is the file's base name (without a known extension) followed by one
** component per include on the way down: 0x01, include name, 0x01, file type, 0x02, part name (see
** vqi_xmlops.h). Keys are built in a growable buffer, so deep paths and long
** "Name" values need no limit. Only embedded documents are walked: a named
** reference is another file, whose parts are kept when that file itself is
** read under a lock. The ordinal of an include that is walked into counts
** only its supported siblings, so that setting an earlier sibling aside
** does not move it. An include whose name, file type or "Name" holds the
** separator bytes 0x01 or 0x02 cannot be keyed: its name falls back to the
** ordinal ("Name"), or the include is left in the document as it is (name,
** file type); either way nothing is lost.
*/
#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_file.h"
#include "vqi_library.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmxmlset";

/* Digits of the ordinal in a part name ("_%010d"). */
#define SET_ORDINAL_DIGITS 10

/* 1 when the version text is not newer than the engine's. */
static int set_version_supported(const char* version) {
  uint32_t flag = 0;
  vqi_version_is_supported(version, &flag);
  return flag != 0;
}

/* 1 when text holds neither separator byte of a key. */
static int set_text_keyable(const char* text) {
  return strchr(text, VQ_XML_KEY_INCLUDE) == NULL && strchr(text, VQ_XML_KEY_PART) == NULL;
}

/* The value of the first of the document's own properties named "Name" when
** it is not empty and can stand in a key; none otherwise. */
static const char* set_doc_name(const vq_xml* doc) {
  for (int32_t k = 0; k < doc->prop_count; k++) {
    if (strcmp(doc->props[k].name, "Name") != 0) continue;
    const char* value = doc->props[k].value;
    return value && value[0] && set_text_keyable(value) ? value : NULL;
  }
  return NULL;
}

/* The ordinal of include i of parent: the includes before it with the same
** include name whose documents have the same file type. An include that is
** walked into (its version is supported) counts only the supported ones
** before it: the newer ones are gone from the document by the time it is
** written, or come back after it, so its ordinal is the same at both ends.
** A newer include counts all, which keeps newer siblings apart. */
static int32_t set_ordinal(const vq_xml* parent, int32_t i) {
  const vq_xml_ref* ref = &parent->includes[i];
  assert(ref->doc != NULL);
  int supported_only = set_version_supported(ref->doc->version);
  int32_t n = 0;
  for (int32_t j = 0; j < i; j++) {
    const vq_xml_ref* other = &parent->includes[j];
    if (other->doc && strcmp(other->name, ref->name) == 0 &&
        strcmp(other->doc->file_type, ref->doc->file_type) == 0 &&
        (!supported_only || set_version_supported(other->doc->version)))
      n++;
  }
  return n;
}

/* ---- keys --------------------------------------------------------------- */

/* A key being built: zero-terminated text of length bytes. */
typedef struct set_key {
  char* data;
  size_t length;
  size_t capacity;
} set_key;

/* Appends n bytes of text. 0 or VQ_E_MEMORY (the key unchanged). */
static int set_key_append(set_key* key, const char* text, size_t n) {
  if (key->length + n + 1 > key->capacity) {
    size_t room = key->capacity < 256 ? 256 : key->capacity;
    while (room < key->length + n + 1) room *= 2;
    char* grown = (char*)realloc(key->data, room);
    if (!grown) return VQ_E_MEMORY;
    key->data = grown;
    key->capacity = room;
  }
  memcpy(key->data + key->length, text, n);
  key->length += n;
  key->data[key->length] = '\0';
  return 0;
}

static int set_key_text(set_key* key, const char* text) {
  return set_key_append(key, text, strlen(text));
}

/* Cuts the key back to length bytes. */
static void set_key_cut(set_key* key, size_t length) {
  assert(length <= key->length);
  key->length = length;
  if (key->data) key->data[length] = '\0';
}

/* Starts a key with the base name of file_name, without a known extension
** ("mrl", "tmd", "xml", ...): a file read as "x.tmd" is written as "x.mrl",
** and writers may name it "x"; all are the same file. 0 or VQ_E_MEMORY. */
static int set_key_start(set_key* key, const char* file_name) {
  memset(key, 0, sizeof *key);
  if (!file_name) file_name = "";
  size_t size = strlen(file_name) + 1;
  char* base = (char*)malloc(2 * size);
  if (!base) return VQ_E_MEMORY;
  char* cut = base + size;
  vqi_path_basename(file_name, base, (uint32_t)size);
  if (vqi_name_known_ext_cut(base, cut, (uint32_t)size) != 0) vqi_strlcpy(cut, base, size);
  int rc = set_key_text(key, cut);
  free(base);
  return rc;
}

/* Appends the component of include i of parent. 0 or VQ_E_MEMORY. */
static int set_key_component(set_key* key, const vq_xml* parent, int32_t i) {
  const vq_xml_ref* ref = &parent->includes[i];
  const char* name = set_doc_name(ref->doc);
  char ordinal[2 + SET_ORDINAL_DIGITS + 8];
  if (!name) {
    snprintf(ordinal, sizeof ordinal, "_%010d", (int)set_ordinal(parent, i));
    name = ordinal;
  }
  const char sep_include[1] = {VQ_XML_KEY_INCLUDE}, sep_part[1] = {VQ_XML_KEY_PART};
  int rc = set_key_append(key, sep_include, 1);
  if (rc == 0) rc = set_key_text(key, ref->name);
  if (rc == 0) rc = set_key_append(key, sep_include, 1);
  if (rc == 0) rc = set_key_text(key, ref->doc->file_type);
  if (rc == 0) rc = set_key_append(key, sep_part, 1);
  if (rc == 0) rc = set_key_text(key, name);
  return rc;
}

/* One component of a key, as pointers into it. */
typedef struct set_component {
  const char* name;
  size_t name_length;
  const char* type;
  size_t type_length;
  const char* part;
  size_t part_length;
  const char* next;   /* the next component's 0x01, or none for the last */
} set_component;

/* Parses the component that starts at p (its first 0x01). 0, or -1 when p
** does not start a well-formed component. */
static int set_component_parse(const char* p, set_component* c) {
  if (!p || *p != VQ_XML_KEY_INCLUDE) return -1;
  c->name = p + 1;
  const char* q = strchr(c->name, VQ_XML_KEY_INCLUDE);
  if (!q) return -1;
  c->name_length = (size_t)(q - c->name);
  c->type = q + 1;
  q = c->type + strcspn(c->type, "\x01\x02");
  if (*q != VQ_XML_KEY_PART) return -1;
  c->type_length = (size_t)(q - c->type);
  c->part = q + 1;
  q = c->part + strcspn(c->part, "\x01\x02");
  if (*q == VQ_XML_KEY_PART) return -1;
  c->part_length = (size_t)(q - c->part);
  c->next = *q ? q : NULL;
  return 0;
}

/* 1 when the name field equals the n bytes of text. */
static int set_field_equal(const char* field, const char* text, size_t n) {
  return strlen(field) == n && memcmp(field, text, n) == 0;
}

/* 1 when include i of parent is the one a component names. */
static int set_component_matches(const vq_xml* parent, int32_t i, const set_component* c) {
  const vq_xml_ref* ref = &parent->includes[i];
  if (!ref->doc || ref->kind != VQ_XML_REF_EMBEDDED) return 0;
  /* Only supported documents were walked into when the parts were set aside. */
  if (!set_version_supported(ref->doc->version)) return 0;
  if (!set_field_equal(ref->name, c->name, c->name_length)) return 0;
  if (!set_field_equal(ref->doc->file_type, c->type, c->type_length)) return 0;
  if (c->part_length == 0) return 1;
  const char* name = set_doc_name(ref->doc);
  if (name) return strlen(name) == c->part_length && memcmp(name, c->part, c->part_length) == 0;
  /* The part name must read as "_" and the include's ordinal. */
  if (c->part[0] != '_' || c->part_length < 2 || c->part_length > 1 + SET_ORDINAL_DIGITS) return 0;
  int64_t n = 0;
  for (size_t k = 1; k < c->part_length; k++) {
    if (c->part[k] < '0' || c->part[k] > '9') return 0;
    n = n * 10 + (c->part[k] - '0');
  }
  return n == set_ordinal(parent, i);
}

/* ---- lists ----------------------------------------------------------------- */

/* See vqi_xmlops.h. */
void vqi_xml_preserved_list_free(vq_session* h, vq_ptrarray* list) {
  if (!list) return;
  for (int32_t k = 0; k < vqi_ptrarray_count(list); k++)
    vqx_xml_free(h, (vq_xml*)vqi_ptrarray_get(list, k));
  vqi_ptrarray_destroy(list);
  vqi_mempool_release(h->mem_pool, list);
}

/* A new empty list: the record from the handle's memory pool, its first
** storage from the pool of small blocks; its element free does nothing (the
** documents are freed by vqi_xml_preserved_list_free). None for memory. */
static vq_ptrarray* set_list_create(vq_session* h) {
  vq_ptrarray* list = (vq_ptrarray*)vqi_mempool_alloc(h->mem_pool, sizeof(vq_ptrarray));
  if (!list) return NULL;
  if (vqi_ptrarray_init_pooled(h->pool_160, list) != 0) {
    vqi_mempool_release(h->mem_pool, list);
    return NULL;
  }
  vqi_ptrarray_free_fn_set(list, vqi_noop_free);
  return list;
}

/* ---- the store ------------------------------------------------------------------ */

/* See vqi_xmlops.h. */
int vqi_xml_preserved_store_create(vq_session* h, vq_hash** out) {
  (void)h;
  assert(out != NULL);
  *out = NULL;
  vq_hash* store = (vq_hash*)calloc(1, sizeof(vq_hash));
  if (!store) return VQ_E_MEMORY;
  if (vqi_hash_init(store, VQ_HASH_TEXT, 1, 0) != 0) {
    free(store);
    return VQ_E_MEMORY;
  }
  *out = store;
  return 0;
}

/* See vqi_xmlops.h. */
void vqi_xml_preserved_clear(vq_session* h, vq_hash* store) {
  if (!store) return;
  for (vq_hash_entry* e = store->head; e; e = e->next)
    vqi_xml_preserved_list_free(h, (vq_ptrarray*)e->value);
  vqi_hash_clear(store);
}

/* See vqi_xmlops.h. */
void vqi_xml_preserved_store_free(vq_session* h, vq_hash* store) {
  if (!store) return;
  vqi_xml_preserved_clear(h, store);
  vqi_hash_destroy(store);
  free(store);
}

/* 1 when the key begins with the prefix (n bytes). */
static int set_key_has_prefix(const void* key, const char* prefix, size_t n) {
  return key && strncmp((const char*)key, prefix, n) == 0;
}

/* See vqi_xmlops.h. */
int vqi_xml_preserved_drop(vq_session* h, const char* file_name, vq_hash* store) {
  if (!store) return 0;
  set_key prefix;
  const char sep[1] = {VQ_XML_KEY_INCLUDE};
  int rc = set_key_start(&prefix, file_name);
  if (rc == 0) rc = set_key_append(&prefix, sep, 1);
  if (rc != 0) {
    free(prefix.data);
    return rc;
  }
  vq_hash_entry* next = NULL;
  for (vq_hash_entry* e = store->head; e; e = next) {
    next = e->next;
    if (!set_key_has_prefix(e->key, prefix.data, prefix.length)) continue;
    /* The entry's key goes with it: remove by a copy. */
    char* copy = vqi_strdup((const char*)e->key);
    if (!copy) {
      rc = VQ_E_MEMORY;
      break;
    }
    vq_ptrarray* list = (vq_ptrarray*)vqi_hash_remove(store, copy, 0);
    free(copy);
    vqi_xml_preserved_list_free(h, list);
  }
  free(prefix.data);
  return rc;
}

/* ---- setting aside ------------------------------------------------------------- */

/* vqi_xml_preserved_collect: walks the includes of doc from the last to the
** first with key as the path so far; includes of supported documents are
** walked inside, those of newer documents are detached into the store. So
** the ordinals of the includes still to be visited stay as they were in
** the file. 0 or VQ_E_MEMORY. */
static int vqi_xml_preserved_collect(vq_session* h, vq_hash* store, vq_xml* doc, set_key* key) {
  for (int32_t i = doc->include_count - 1; i >= 0; i--) {
    vq_xml_ref* ref = &doc->includes[i];
    if (!ref->doc || ref->kind != VQ_XML_REF_EMBEDDED) continue;
    if (!set_text_keyable(ref->name) || !set_text_keyable(ref->doc->file_type)) continue;
    size_t saved = key->length;
    int rc = set_key_component(key, doc, i);
    if (rc == 0 && set_version_supported(ref->doc->version)) {
      rc = vqi_xml_preserved_collect(h, store, ref->doc, key);
    } else if (rc == 0) {
      vq_ptrarray* list = (vq_ptrarray*)vqi_hash_get(store, key->data, 0);
      if (!list) {
        list = set_list_create(h);
        if (!list) return VQ_E_MEMORY;
        void* old = NULL;
        if (vqi_hash_put_ex(store, key->data, 0, list, &old) != 0) {
          vqi_xml_preserved_list_free(h, list);
          return VQ_E_MEMORY;
        }
      }
      /* The part leaves the document only once the list holds it. */
      rc = vqi_ptrarray_append(list, ref->doc);
      if (rc == 0) {
        if (VQI_TRACING(h))
          vqi_trace(h, 0, VQ_MODULE, "vqi_xml_preserved_set_aside", "%s \"%s\" version %s",
                    ref->name, ref->doc->file_type, ref->doc->version);
        vqi_xml_ref_detach(doc, i);
      }
    }
    if (rc != 0) return rc;
    set_key_cut(key, saved);
  }
  return 0;
}

/* See vqi_xmlops.h. */
int vqi_xml_preserved_set_aside(vq_session* h, const char* file_name, vq_hash* store,
                                vq_xml* doc) {
  assert(h != NULL);
  if (!doc) return 0;
  if (!set_version_supported(doc->version)) return VQ_E_NEWER;
  if (!store) return 0;
  set_key key;
  int rc = set_key_start(&key, file_name);
  if (rc == 0) rc = vqi_xml_preserved_collect(h, store, doc, &key);
  free(key.data);
  return rc;
}

/* ---- putting back ---------------------------------------------------------------- */

/* See vqi_xmlops.h. */
vq_xml* vqi_xml_preserved_parent_find(vq_xml* doc, const char* key) {
  if (!doc || !key) return NULL;
  set_component c;
  if (set_component_parse(strchr(key, VQ_XML_KEY_INCLUDE), &c) != 0) return NULL;
  vq_xml* current = doc;
  while (c.next) {
    vq_xml* found = NULL;
    for (int32_t i = 0; i < current->include_count && !found; i++)
      if (set_component_matches(current, i, &c)) found = current->includes[i].doc;
    if (!found) return NULL;
    current = found;
    if (set_component_parse(c.next, &c) != 0) return NULL;
  }
  return current;
}

/* See vqi_xmlops.h. */
int vqi_xml_preserved_key_split(const char* key, char* include_name, char* file_type) {
  assert(include_name != NULL && file_type != NULL);
  include_name[0] = file_type[0] = '\0';
  set_component c;
  if (!key || set_component_parse(strchr(key, VQ_XML_KEY_INCLUDE), &c) != 0) return -1;
  while (c.next)
    if (set_component_parse(c.next, &c) != 0) return -1;
  size_t n = c.name_length < VQ_XML_NAME_SIZE - 1 ? c.name_length : VQ_XML_NAME_SIZE - 1;
  memcpy(include_name, c.name, n);
  include_name[n] = '\0';
  n = c.type_length < VQ_XML_NAME_SIZE - 1 ? c.type_length : VQ_XML_NAME_SIZE - 1;
  memcpy(file_type, c.type, n);
  file_type[n] = '\0';
  return 0;
}

/* See vqi_xmlops.h. A part whose place cannot be found is not written; it
** stays in the store. */
int vqi_xml_preserved_put_back(vq_session* h, const char* file_name, vq_hash* store,
                               vq_xml* doc) {
  assert(h != NULL);
  if (!store || !doc || store->count == 0) return 0;
  set_key prefix;
  const char sep[1] = {VQ_XML_KEY_INCLUDE};
  int rc = set_key_start(&prefix, file_name);
  size_t base_length = prefix.length;
  if (rc == 0) rc = set_key_append(&prefix, sep, 1);
  for (vq_hash_entry* e = store->head; rc == 0 && e; e = e->next) {
    vq_ptrarray* list = (vq_ptrarray*)e->value;
    if (!list || vqi_ptrarray_count(list) == 0) continue;
    if (!set_key_has_prefix(e->key, prefix.data, prefix.length)) continue;
    const char* key = (const char*)e->key;
    vq_xml* parent = vqi_xml_preserved_parent_find(doc, key + base_length);
    if (!parent) continue;
    char include_name[VQ_XML_NAME_SIZE], file_type[VQ_XML_NAME_SIZE];
    if (vqi_xml_preserved_key_split(key + base_length, include_name, file_type) != 0) continue;
    for (int32_t k = 0; rc == 0 && k < vqi_ptrarray_count(list); k++) {
      vq_xml* copy = NULL;
      rc = vqi_xml_copy(h, &copy, (const vq_xml*)vqi_ptrarray_get(list, k));
      if (rc == 0) rc = vqi_xml_addref(h, parent, include_name, VQ_XML_REF_EMBEDDED, copy);
      if (rc != 0) vqx_xml_free(h, copy);
    }
  }
  free(prefix.data);
  return rc;
}
