/*
** The engine's XML document in memory (vq_xml): making and freeing
** documents, their properties and property documents, includes, columns and
** records, the string pool of record texts, sorting and duplicate removal.
** The reader (tmxmlrd.cc) and the writer (tmxmlwr.cc) build on it.
**
** Every piece of a document comes from the memory pool of the handle that
** made it; the document keeps that pool in `mem`, so operations without a
** handle can still free what they remove, and a document embedded in
** another is freed with the pool it came from. Tables grow geometrically
** and keep their room in the *_capacity fields; entries past the count are
** always zero.
**
** Tested by xml_test.cc.
*/
#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "basecore.h"
#include "vqi_containers.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmxml";

/* The text that lookups give for a property that is not there. */
static const char xml_empty_text[] = "";

/* ------------------------------------------------------------------------
** Pieces, names and tables
*/

/* A piece of size bytes from the memory pool, none when it gives none. */
static void* xml_piece(vqi_mempool* mem, size_t size) {
  if (!mem) return NULL;
  return vqi_mempool_alloc(mem, size);
}

/* Gives a piece back to the memory pool; none is ignored. */
static void xml_release(vqi_mempool* mem, void* piece) {
  if (mem && piece) vqi_mempool_release(mem, piece);
}

/* A copy of text (none copies as the empty text) in a piece of its own. */
static char* xml_strdup(vqi_mempool* mem, const char* text) {
  if (!text) text = "";
  size_t n = strlen(text);
  char* copy = (char*)xml_piece(mem, n + 1);
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

/* See vqi_xml.h. A text longer than the field is cut where a character
** ends, so a cut name is still valid UTF-8. */
void vqi_xml_name_copy(char* field, size_t size, const char* text) {
  assert(field != NULL && size > 0);
  if (!text) text = "";
  size_t n = strnlen(text, size);
  if (n > size - 1) n = vqi_utf8_cut(text, size - 1);
  memcpy(field, text, n);
  field[n] = '\0';
}

/* Compares a name field with a name given by a caller, the caller's name cut
** as it would have been cut when stored. */
static int xml_name_equal(const char* field, const char* name) {
  char cut[VQ_XML_NAME_SIZE];
  vqi_xml_name_copy(cut, sizeof cut, name);
  return strcmp(field, cut) == 0;
}

/* See vqi_xml.h. New entries are zeroed; the room at least doubles. */
int vqi_xml_table_reserve(vq_xml* doc, void** table, int32_t* capacity, int64_t need,
                          size_t size) {
  assert(doc != NULL && table != NULL && capacity != NULL && size > 0);
  if (need <= *capacity) return 0;
  if (need > INT32_MAX || (uint64_t)need > SIZE_MAX / size) return VQ_E_MEMORY;
  int64_t room = *capacity < 4 ? 4 : (int64_t)*capacity * 2;
  if (room < need) room = need;
  if (room > INT32_MAX) room = INT32_MAX;
  if ((uint64_t)room > SIZE_MAX / size) room = need;
  /* A new table is zeroed below, entry by entry, like a grown one. */
  void* grown = *table ? vqi_mempool_realloc(doc->mem, *table, (size_t)room * size)
                       : vqi_mempool_alloc_unzeroed(doc->mem, (size_t)room * size);
  if (!grown) return VQ_E_MEMORY;
  memset((char*)grown + (size_t)*capacity * size, 0, (size_t)(room - *capacity) * size);
  *table = grown;
  *capacity = (int32_t)room;
  return 0;
}

#define XML_RESERVE(doc, table, capacity, need) \
  vqi_xml_table_reserve((doc), (void**)&(doc)->table, &(doc)->capacity, (need), sizeof(*(doc)->table))

/* Bit of vq_xml.flags kept with the sorted flag when the records were sorted
** by key order, which the binary search of vqi_xml_rec_find relies on. */
#define XML_FLAG_KEY_ORDER 0x2u

/* Clears the sorted flag (and the key order it implied). */
static void xml_unsorted(vq_xml* doc) { doc->flags &= ~(VQ_XML_FLAG_SORTED | XML_FLAG_KEY_ORDER); }

/* ------------------------------------------------------------------------
** The string pool
*/

/* Data bytes of the first block of a document's pool. */
#define XML_POOL_FIRST_BLOCK 2048

/* See vqi_xml.h. Requests up to a block are rounded to 8 bytes and cut from
** the last block, or from a new one chained after it; larger ones get a
** piece of their own on the list of big allocations. */
void* vqi_xml_pool_alloc(vq_xml* doc, size_t size) {
  assert(doc != NULL);
  vq_xml_pool* pool = &doc->pool;
  if (size > VQ_XML_POOL_BLOCK_SIZE) {
    if (size > SIZE_MAX - sizeof(vq_xml_pool_big)) return NULL;
    vq_xml_pool_big* big = (vq_xml_pool_big*)xml_piece(doc->mem, sizeof(vq_xml_pool_big) + size);
    if (!big) return NULL;
    big->next = NULL;
    big->size = size;
    if (pool->last_big)
      pool->last_big->next = big;
    else
      pool->first_big = big;
    pool->last_big = big;
    return big + 1;
  }
  size_t rounded = (size + 7) & ~(size_t)7;
  if (rounded == 0) rounded = 8;
  vq_xml_pool_block* block = pool->last_block;
  if (!block || block->reserved - block->used < rounded) {
    /* Blocks start small (most documents hold a few hundred bytes of
    ** text) and double up to the full block size. Every piece of a block
    ** is written by the caller it is handed to. */
    size_t room = block ? (size_t)block->reserved * 2 : XML_POOL_FIRST_BLOCK;
    if (room > VQ_XML_POOL_BLOCK_SIZE) room = VQ_XML_POOL_BLOCK_SIZE;
    while (room < rounded) room *= 2;
    block = doc->mem ? (vq_xml_pool_block*)vqi_mempool_alloc_unzeroed(
                           doc->mem, offsetof(vq_xml_pool_block, data) + room)
                     : NULL;
    if (!block) return NULL;
    block->next = NULL;
    block->used = 0;
    block->reserved = (uint32_t)room;
    if (pool->last_block)
      pool->last_block->next = block;
    else
      pool->first_block = block;
    pool->last_block = block;
  }
  void* piece = block->data + block->used;
  block->used += (uint32_t)rounded;
  return piece;
}

/* See vqi_xml.h. */
char* vqi_xml_pool_strndup(vq_xml* doc, const char* text, size_t length) {
  if (length == SIZE_MAX) return NULL;
  char* copy = (char*)vqi_xml_pool_alloc(doc, length + 1);
  if (!copy) return NULL;
  if (length) memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

/* Copies a text of a caller into the pool. */
static char* xml_pool_strdup(vq_xml* doc, const char* text) {
  return vqi_xml_pool_strndup(doc, text, strlen(text));
}

/* Frees every block and big allocation of the pool and empties it. */
static void xml_pool_free(vq_xml* doc) {
  vq_xml_pool* pool = &doc->pool;
  for (vq_xml_pool_block* b = pool->first_block; b;) {
    vq_xml_pool_block* next = b->next;
    xml_release(doc->mem, b);
    b = next;
  }
  for (vq_xml_pool_big* b = pool->first_big; b;) {
    vq_xml_pool_big* next = b->next;
    xml_release(doc->mem, b);
    b = next;
  }
  memset(pool, 0, sizeof *pool);
}

/* ------------------------------------------------------------------------
** Making and freeing documents
*/

/* Makes an empty document whose pieces come from mem; the texts are cut to
** the given lengths. */
static int xml_create(vqi_mempool* mem, const char* file_type, size_t type_max,
                      const char* version, size_t version_max, vq_xml** out) {
  assert(out != NULL);
  *out = NULL;
  vq_xml* doc = mem ? (vq_xml*)vqi_mempool_alloc_unzeroed(mem, sizeof(vq_xml)) : NULL;
  if (!doc) return VQ_E_MEMORY;
  memset(doc, 0, sizeof *doc);
  doc->mem = mem;
  vqi_xml_name_copy(doc->file_type, type_max + 1, file_type);
  vqi_xml_name_copy(doc->version, version_max + 1, version);
  *out = doc;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_create(vq_session* h, const char* file_type, const char* version, vq_xml** out) {
  assert(h != NULL);
  return xml_create(h->mem_pool, file_type, VQ_XML_CREATE_TYPE_MAX, version,
                    VQ_XML_CREATE_VERSION_MAX, out);
}

/* See vqi_xml.h. Embedded and referenced documents are freed the same way,
** each with its own memory pool. */
void vqi_xml_free_direct(vq_xml* doc) {
  if (!doc) return;
  vqi_mempool* mem = doc->mem;
  for (int32_t i = 0; i < doc->prop_count; i++) xml_release(mem, doc->props[i].value);
  xml_release(mem, doc->props);
  for (int32_t i = 0; i < doc->include_count; i++) {
    xml_release(mem, doc->includes[i].ref_name);
    vqi_xml_free_direct(doc->includes[i].doc);
  }
  xml_release(mem, doc->includes);
  xml_release(mem, doc->columns);
  xml_release(mem, doc->records);
  xml_pool_free(doc);
  xml_release(mem, doc);
}

/* The record of a free through the morphed call. */
typedef struct xml_free_call {
  void (*worker)(void* record); /* first member: the base library calls it */
  vq_session* handle;
  vq_xml* doc;
  int result;
} xml_free_call;

static void xml_free_worker(void* record) {
  xml_free_call* call = (xml_free_call*)record;
  vqi_xml_free_direct(call->doc);
  call->result = 0;
}

/* See vqi_xml.h. */
int vqx_xml_free(vq_session* h, vq_xml* doc) {
  if (!doc) return 0;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, "vqx_xml_free", "%s", doc->file_type);
  xml_free_call call = {xml_free_worker, h, doc, 0};
  if (vqThreadMorphedCall(0, &call) != 0) xml_free_worker(&call);
  return call.result;
}

/* ------------------------------------------------------------------------
** Properties
*/

/* Finds the property of the name: the document's own first, then those of
** its property documents in include order. *owner and *index (when given)
** receive the document that holds it and its place there. */
static vq_xml_prop* xml_prop_find(const vq_xml* doc, const char* name, vq_xml** owner,
                                  int32_t* index) {
  if (!doc || !name) return NULL;
  char cut[VQ_XML_NAME_SIZE];
  vqi_xml_name_copy(cut, sizeof cut, name);
  for (int32_t i = 0; i < doc->prop_count; i++) {
    if (strcmp(doc->props[i].name, cut) == 0) {
      if (owner) *owner = (vq_xml*)doc;
      if (index) *index = i;
      return &doc->props[i];
    }
  }
  for (int32_t r = 0; r < doc->include_count; r++) {
    vq_xml* sub = doc->includes[r].doc;
    if (!sub || strcmp(sub->file_type, VQ_XML_PROPERTIES) != 0) continue;
    for (int32_t i = 0; i < sub->prop_count; i++) {
      if (strcmp(sub->props[i].name, cut) == 0) {
        if (owner) *owner = sub;
        if (index) *index = i;
        return &sub->props[i];
      }
    }
  }
  return NULL;
}

/* See vqi_xml.h. */
int vqi_xml_addprop(vq_session* h, vq_xml* doc, const char* name, const char* value) {
  (void)h;
  assert(doc != NULL);
  if (XML_RESERVE(doc, props, prop_capacity, (int64_t)doc->prop_count + 1) != 0) return VQ_E_MEMORY;
  char* copy = xml_strdup(doc->mem, value);
  if (!copy) return VQ_E_MEMORY;
  vq_xml_prop* prop = &doc->props[doc->prop_count];
  vqi_xml_name_copy(prop->name, sizeof prop->name, name);
  prop->value = copy;
  doc->prop_count++;
  return 0;
}

/* The property document of exactly that version among the includes. */
static vq_xml* xml_propdoc_find(const vq_xml* doc, const char* version) {
  char cut[VQ_XML_VERSION_SIZE];
  vqi_xml_name_copy(cut, VQ_XML_CREATE_VERSION_MAX + 1, version);
  for (int32_t r = 0; r < doc->include_count; r++) {
    vq_xml* sub = doc->includes[r].doc;
    if (!sub || strcmp(sub->file_type, VQ_XML_PROPERTIES) != 0) continue;
    if (strcmp(sub->version, version) == 0 || strcmp(sub->version, cut) == 0) return sub;
  }
  return NULL;
}

/* See vqi_xml.h. */
int vqi_xml_addprop_versioned(vq_session* h, vq_xml* doc, const char* version, const char* name,
                              const char* value) {
  assert(doc != NULL);
  if (!version || !*version) return vqi_xml_addprop(h, doc, name, value);
  vq_xml* target = xml_propdoc_find(doc, version);
  if (!target) {
    int rc = xml_create(doc->mem, VQ_XML_PROPERTIES, VQ_XML_CREATE_TYPE_MAX, version,
                        VQ_XML_CREATE_VERSION_MAX, &target);
    if (rc != 0) return rc;
    rc = vqi_xml_addref(h, doc, VQ_XML_PROPERTIES, VQ_XML_REF_EMBEDDED, target);
    if (rc != 0) {
      vqi_xml_free_direct(target);
      return rc;
    }
  }
  return vqi_xml_addprop(h, target, name, value);
}

/* The text of a Yes/No property value. */
static const char* xml_bool_text(int flag, int is_short) {
  if (is_short) return flag ? "Y" : "N";
  return flag ? "Yes" : "No";
}

/* See vqi_xml.h. */
int vqi_xml_addprop_bool(vq_session* h, vq_xml* doc, const char* name, int flag, int is_short) {
  int rc = vqi_xml_addprop(h, doc, name, xml_bool_text(flag, is_short));
  return rc > 0 ? 0 : rc;
}

/* See vqi_xml.h. */
int vqi_xml_addprop_bool_versioned(vq_session* h, vq_xml* doc, const char* version,
                                   const char* name, int flag, int is_short) {
  int rc = vqi_xml_addprop_versioned(h, doc, version, name, xml_bool_text(flag, is_short));
  return rc > 0 ? 0 : rc;
}

/* See vqi_xml.h. */
const char* vqi_xml_getprop(vq_session* h, const vq_xml* doc, const char* name) {
  (void)h;
  vq_xml_prop* prop = xml_prop_find(doc, name, NULL, NULL);
  return prop && prop->value ? prop->value : xml_empty_text;
}

/* See vqi_xml.h. */
int vqi_xml_getprop_bool(vq_session* h, const vq_xml* doc, const char* name, int deflt,
                         int* value, const char** text) {
  assert(value != NULL);
  const char* found = vqi_xml_getprop(h, doc, name);
  if (text) *text = found;
  if (strcmp(found, "Yes") == 0 || strcmp(found, "Y") == 0)
    *value = 1;
  else if (strcmp(found, "No") == 0 || strcmp(found, "N") == 0)
    *value = 0;
  else if (*found == '\0')
    *value = deflt;
  else
    return VQ_E_GENERIC;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_setprop(vq_session* h, vq_xml* doc, const char* name, const char* value) {
  (void)h;
  vq_xml* owner = NULL;
  vq_xml_prop* prop = xml_prop_find(doc, name, &owner, NULL);
  if (!prop) return 0;
  char* copy = xml_strdup(owner->mem, value);
  if (!copy) return VQ_E_MEMORY;
  xml_release(owner->mem, prop->value);
  prop->value = copy;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_prop_exists(const vq_xml* doc, const char* name) {
  return xml_prop_find(doc, name, NULL, NULL) != NULL;
}

/* See vqi_xml.h. */
int vqi_xml_delprop(vq_session* h, vq_xml* doc, const char* name) {
  (void)h;
  vq_xml* owner = NULL;
  int32_t i = 0;
  vq_xml_prop* prop = xml_prop_find(doc, name, &owner, &i);
  if (!prop) return 0;
  xml_release(owner->mem, prop->value);
  memmove(&owner->props[i], &owner->props[i + 1],
          (size_t)(owner->prop_count - i - 1) * sizeof(vq_xml_prop));
  owner->prop_count--;
  memset(&owner->props[owner->prop_count], 0, sizeof(vq_xml_prop));
  return 0;
}

/* ------------------------------------------------------------------------
** Includes
*/

/* Fills ref as vqi_xml_addref builds an include. Returns 0 or VQ_E_MEMORY
** (ref then unchanged). */
static int xml_ref_build(vq_xml* doc, vq_xml_ref* ref, const char* name, uint32_t kind,
                         const void* value) {
  char* ref_name = NULL;
  if (kind == VQ_XML_REF_NAMED) {
    ref_name = xml_strdup(doc->mem, (const char*)value);
    if (!ref_name) return VQ_E_MEMORY;
  }
  ref->kind = kind;
  vqi_xml_name_copy(ref->name, sizeof ref->name, name);
  ref->ref_name = ref_name;
  ref->doc = kind == VQ_XML_REF_EMBEDDED ? (vq_xml*)value : NULL;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_addref(vq_session* h, vq_xml* doc, const char* name, uint32_t kind,
                   const void* value) {
  (void)h;
  assert(doc != NULL);
  if (XML_RESERVE(doc, includes, include_capacity, (int64_t)doc->include_count + 1) != 0)
    return VQ_E_MEMORY;
  int rc = xml_ref_build(doc, &doc->includes[doc->include_count], name, kind, value);
  if (rc != 0) return rc;
  doc->include_count++;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_refs_reserve(vq_session* h, vq_xml* doc, int32_t n) {
  (void)h;
  assert(doc != NULL);
  if (n < 1) return 0;
  if (XML_RESERVE(doc, includes, include_capacity, (int64_t)doc->include_count + n) != 0)
    return VQ_E_MEMORY;
  /* The new entries are zero: kind 0, empty name, nothing held. */
  doc->include_count += n;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_ref_set(vq_session* h, vq_xml* doc, int32_t i, const char* name, uint32_t kind,
                    const void* value) {
  (void)h;
  assert(doc != NULL);
  if (i < 0 || i >= doc->include_count) return VQ_E_GENERIC;
  vq_xml_ref old = doc->includes[i];
  int rc = xml_ref_build(doc, &doc->includes[i], name, kind, value);
  if (rc != 0) return rc;
  xml_release(doc->mem, old.ref_name);
  if (old.doc && old.doc != doc->includes[i].doc) vqi_xml_free_direct(old.doc);
  return 0;
}

/* Removes include i from the table, moving the later ones down. */
static void xml_ref_remove(vq_xml* doc, int32_t i) {
  memmove(&doc->includes[i], &doc->includes[i + 1],
          (size_t)(doc->include_count - i - 1) * sizeof(vq_xml_ref));
  doc->include_count--;
  memset(&doc->includes[doc->include_count], 0, sizeof(vq_xml_ref));
}

/* See vqi_xml.h. */
void vqi_xml_ref_move(vq_xml* doc, int32_t from, int32_t to) {
  if (!doc || from < 0 || to < 0 || from >= doc->include_count || to >= doc->include_count ||
      from == to)
    return;
  vq_xml_ref moved = doc->includes[from];
  if (from > to)
    memmove(&doc->includes[to + 1], &doc->includes[to], (size_t)(from - to) * sizeof(vq_xml_ref));
  else
    memmove(&doc->includes[from], &doc->includes[from + 1], (size_t)(to - from) * sizeof(vq_xml_ref));
  doc->includes[to] = moved;
}

/* See vqi_xml.h. */
vq_xml* vqi_xml_ref_detach(vq_xml* doc, int32_t i) {
  if (!doc || i < 0 || i >= doc->include_count) return NULL;
  vq_xml* sub = doc->includes[i].doc;
  xml_release(doc->mem, doc->includes[i].ref_name);
  xml_ref_remove(doc, i);
  return sub;
}

/* See vqi_xml.h. */
int vqi_xml_ref_exists(const vq_xml* doc, const char* name, const char* ref_name) {
  if (!doc || !name || !ref_name) return 0;
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml_ref* ref = &doc->includes[i];
    if (ref->kind == VQ_XML_REF_NAMED && ref->ref_name && xml_name_equal(ref->name, name) &&
        strcmp(ref->ref_name, ref_name) == 0)
      return 1;
  }
  return 0;
}

/* See vqi_xml.h. The include's document and reference name are the
** document's, so they go with the include. */
int vqi_xml_delref_by_refname(vq_xml* doc, const char* ref_name) {
  if (!doc || !ref_name) return 0;
  for (int32_t i = 0; i < doc->include_count; i++) {
    vq_xml_ref* ref = &doc->includes[i];
    if (!ref->ref_name || strcmp(ref->ref_name, ref_name) != 0) continue;
    vq_xml* sub = ref->doc;
    xml_release(doc->mem, ref->ref_name);
    xml_ref_remove(doc, i);
    vqi_xml_free_direct(sub);
    return 0;
  }
  return 0;
}

/* See vqi_xml.h. */
vq_xml* vqi_xml_ref_doc_get(const vq_xml* doc, const char* name) {
  if (!doc || !name) return NULL;
  for (int32_t i = 0; i < doc->include_count; i++)
    if (xml_name_equal(doc->includes[i].name, name)) return doc->includes[i].doc;
  return NULL;
}

/* See vqi_xml.h. A named reference built in memory holds no document but is
** kept: only includes that hold nothing are dropped. */
int vqi_xml_refs_trim(vq_session* h, vq_xml* doc) {
  (void)h;
  assert(doc != NULL);
  while (doc->include_count > 0) {
    vq_xml_ref* last = &doc->includes[doc->include_count - 1];
    if (last->doc || last->ref_name) break;
    doc->include_count--;
    memset(last, 0, sizeof *last);
  }
  return 0;
}

/* See vqi_xml.h. The new document comes from the source's memory pool, so
** the include table can move over as it is. */
int vqi_xml_refs_move(vq_session* h, vq_xml** out, vq_xml* src) {
  (void)h;
  if (!out) return VQ_E_ARG;
  if (!src) return 0;
  vq_xml* doc = NULL;
  int rc = xml_create(src->mem, src->file_type, VQ_XML_NAME_SIZE - 1, src->version,
                      VQ_XML_VERSION_SIZE - 1, &doc);
  if (rc != 0) return rc;
  doc->includes = src->includes;
  doc->include_count = src->include_count;
  doc->include_capacity = src->include_capacity;
  src->includes = NULL;
  src->include_count = 0;
  src->include_capacity = 0;
  *out = doc;
  return 0;
}

/* ------------------------------------------------------------------------
** Columns
*/

/* See vqi_xml.h. Types other than NULL, string and int are refused: the
** file form has no name for them. */
int vqi_xml_addcol(vq_session* h, vq_xml* doc, const char* name, uint32_t type) {
  (void)h;
  assert(doc != NULL);
  if (doc->data_length > 0 || type > VQ_XML_TYPE_INT) return VQ_E_GENERIC;
  if (XML_RESERVE(doc, columns, column_capacity, (int64_t)doc->width + 1) != 0) return VQ_E_MEMORY;
  vq_xml_col* col = &doc->columns[doc->width];
  col->type = type;
  vqi_xml_name_copy(col->name, sizeof col->name, name);
  doc->width++;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_delcol(vq_xml* doc, const char* name) {
  assert(doc != NULL);
  if (doc->data_length > 0) return VQ_E_GENERIC;
  if (!name) return 0;
  for (int32_t i = 0; i < doc->width; i++) {
    if (!xml_name_equal(doc->columns[i].name, name)) continue;
    memmove(&doc->columns[i], &doc->columns[i + 1],
            (size_t)(doc->width - i - 1) * sizeof(vq_xml_col));
    doc->width--;
    memset(&doc->columns[doc->width], 0, sizeof(vq_xml_col));
    return 0;
  }
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_col_index_get(const vq_xml* doc, const char* name, int32_t* index) {
  assert(index != NULL);
  *index = 0;
  if (!doc || !name) return VQ_E_GENERIC;
  for (int32_t i = doc->width - 1; i >= 0; i--) {
    if (xml_name_equal(doc->columns[i].name, name)) {
      *index = i;
      return 0;
    }
  }
  return VQ_E_GENERIC;
}

/* ------------------------------------------------------------------------
** Records
*/

/* 1 when every field has its column's type. */
static int xml_fields_match(const vq_xml* doc, const vq_xml_field* fields) {
  for (int32_t c = 0; c < doc->width; c++)
    if (fields[c].type != doc->columns[c].type) return 0;
  return 1;
}

/* A pool copy of fields (one per column), string texts copied; none for a
** document without columns. *rc is 0 or VQ_E_MEMORY. */
static vq_xml_field* xml_fields_copy(vq_xml* doc, const vq_xml_field* fields, int* rc) {
  *rc = 0;
  if (doc->width == 0) return NULL;
  vq_xml_field* copy =
      (vq_xml_field*)vqi_xml_pool_alloc(doc, (size_t)doc->width * sizeof(vq_xml_field));
  if (!copy) {
    *rc = VQ_E_MEMORY;
    return NULL;
  }
  for (int32_t c = 0; c < doc->width; c++) {
    copy[c].type = fields[c].type;
    if (fields[c].type == VQ_XML_TYPE_STRING) {
      copy[c].text = NULL;
      if (fields[c].text && !(copy[c].text = xml_pool_strdup(doc, fields[c].text))) {
        *rc = VQ_E_MEMORY;
        return NULL;
      }
    } else {
      copy[c].number = fields[c].number;
    }
  }
  return copy;
}

/* See vqi_xml.h. The record goes after the last record that has a key: into
** the empty slot there, or at the end of the table. */
int vqi_xml_addrec(vq_session* h, vq_xml* doc, const char* key, const char* value,
                   const vq_xml_field* fields) {
  (void)h;
  assert(doc != NULL);
  if (fields && !xml_fields_match(doc, fields)) return VQ_E_GENERIC;
  int32_t slot = doc->data_length;
  while (slot > 0 && doc->records[slot - 1].key == NULL) slot--;
  if (slot == doc->data_length &&
      XML_RESERVE(doc, records, record_capacity, (int64_t)doc->data_length + 1) != 0)
    return VQ_E_MEMORY;
  xml_unsorted(doc);
  int rc = 0;
  char* key_copy = xml_pool_strdup(doc, key ? key : "");
  char* value_copy = value ? xml_pool_strdup(doc, value) : NULL;
  vq_xml_field* fields_copy = fields ? xml_fields_copy(doc, fields, &rc) : NULL;
  if (!key_copy || (value && !value_copy) || rc != 0) return VQ_E_MEMORY;
  vq_xml_rec* rec = &doc->records[slot];
  rec->key = key_copy;
  rec->value = value_copy;
  rec->fields = fields_copy;
  if (slot == doc->data_length) doc->data_length++;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_recs_reserve(vq_session* h, vq_xml* doc, int32_t n) {
  (void)h;
  assert(doc != NULL);
  if (n < 1) return 0;
  if (XML_RESERVE(doc, records, record_capacity, (int64_t)doc->data_length + n) != 0)
    return VQ_E_MEMORY;
  doc->data_length += n; /* the new slots are zero: empty */
  return 0;
}

/* See vqi_xml.h. Texts that are the record's own stay where they are. */
int vqi_xml_setrec(vq_session* h, vq_xml* doc, int32_t i, const char* key, const char* value,
                   const vq_xml_field* fields) {
  (void)h;
  assert(doc != NULL);
  if (i < 0 || i >= doc->data_length) return VQ_E_GENERIC;
  if (fields && !xml_fields_match(doc, fields)) return VQ_E_GENERIC;
  vq_xml_rec* rec = &doc->records[i];
  xml_unsorted(doc);
  int rc = 0;
  char* key_copy = key == rec->key && key ? rec->key : xml_pool_strdup(doc, key ? key : "");
  char* value_copy =
      value == rec->value ? rec->value : (value ? xml_pool_strdup(doc, value) : NULL);
  vq_xml_field* fields_copy =
      fields == rec->fields ? rec->fields : (fields ? xml_fields_copy(doc, fields, &rc) : NULL);
  if (!key_copy || (value && !value_copy) || rc != 0) return VQ_E_MEMORY;
  rec->key = key_copy;
  rec->value = value_copy;
  rec->fields = fields_copy;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_setrecstring(vq_session* h, vq_xml* doc, int32_t i, int32_t c, const char* text) {
  (void)h;
  assert(doc != NULL);
  if (i < 0 || i >= doc->data_length || c < 0 || c >= doc->width) return VQ_E_GENERIC;
  vq_xml_rec* rec = &doc->records[i];
  if (!rec->fields || rec->fields[c].type != VQ_XML_TYPE_STRING) return VQ_E_GENERIC;
  vq_xml_field* field = &rec->fields[c];
  if (!text) {
    field->text = NULL;
    return 0;
  }
  size_t n = strlen(text);
  if (field->text && n <= strlen(field->text)) {
    memmove(field->text, text, n + 1);
    return 0;
  }
  char* copy = vqi_xml_pool_strndup(doc, text, n);
  if (!copy) return VQ_E_MEMORY;
  field->text = copy;
  return 0;
}

/* See vqi_xml.h. Bytes compare as unsigned values; records without a key
** come last. */
int vqi_xml_rec_key_compare(const vq_xml_rec* a, const vq_xml_rec* b) {
  if (!a->key || !b->key) return (a->key == NULL) - (b->key == NULL);
  int d = strcmp(a->key, b->key);
  return (d > 0) - (d < 0);
}

static void xml_rec_swap(vq_xml_rec* a, vq_xml_rec* b) {
  vq_xml_rec t = *a;
  *a = *b;
  *b = t;
}

/* Sorts records lo to hi (inclusive): quicksort with the median of the
** first, middle and last record as pivot, insertion sort for ranges of at
** most three. Every scan is bounded by the range, so a comparator that is
** not a consistent order gives some order but never reads outside it. */
static void xml_rec_sort(vq_xml_rec* a, int32_t lo, int32_t hi, vq_xml_rec_compare_fn cmp) {
  while (hi - lo + 1 > 3) {
    int32_t mid = lo + (hi - lo) / 2;
    if (cmp(&a[mid], &a[lo]) < 0) xml_rec_swap(&a[mid], &a[lo]);
    if (cmp(&a[hi], &a[lo]) < 0) xml_rec_swap(&a[hi], &a[lo]);
    if (cmp(&a[hi], &a[mid]) < 0) xml_rec_swap(&a[hi], &a[mid]);
    /* a[lo] <= a[mid] <= a[hi]: keep the pivot beside the last record. */
    xml_rec_swap(&a[mid], &a[hi - 1]);
    vq_xml_rec pivot = a[hi - 1];
    int32_t i = lo, j = hi - 1;
    for (;;) {
      while (++i < hi - 1 && cmp(&a[i], &pivot) < 0) {
      }
      while (--j > lo && cmp(&pivot, &a[j]) < 0) {
      }
      if (i >= j) break;
      xml_rec_swap(&a[i], &a[j]);
    }
    xml_rec_swap(&a[i], &a[hi - 1]);
    /* Recurse into the smaller side, loop on the larger. */
    if (i - lo < hi - i) {
      xml_rec_sort(a, lo, i - 1, cmp);
      lo = i + 1;
    } else {
      xml_rec_sort(a, i + 1, hi, cmp);
      hi = i - 1;
    }
  }
  for (int32_t i = lo + 1; i <= hi; i++)
    for (int32_t j = i; j > lo && cmp(&a[j], &a[j - 1]) < 0; j--) xml_rec_swap(&a[j], &a[j - 1]);
}

/* See vqi_xml.h. */
int vqi_xml_recs_sort(vq_session* h, vq_xml* doc, vq_xml_rec_compare_fn compare) {
  (void)h;
  assert(doc != NULL);
  if (doc->flags & VQ_XML_FLAG_SORTED) return 0;
  if (doc->data_length > 1)
    xml_rec_sort(doc->records, 0, doc->data_length - 1, compare ? compare : vqi_xml_rec_key_compare);
  doc->flags |= VQ_XML_FLAG_SORTED;
  if (!compare || compare == vqi_xml_rec_key_compare) doc->flags |= XML_FLAG_KEY_ORDER;
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_recs_dedup(vq_session* h, vq_xml* doc, vq_xml_rec_dup_fn is_duplicate) {
  assert(doc != NULL && is_duplicate != NULL);
  if (!(doc->flags & VQ_XML_FLAG_SORTED)) return VQ_E_XML_NOT_SORTED;
  int emptied = 0;
  for (int32_t i = doc->data_length - 1; i > 0; i--) {
    vq_xml_rec* rec = &doc->records[i];
    if (!rec->key) continue;
    int32_t j = i - 1;
    while (j >= 0 && !doc->records[j].key) j--;
    if (j < 0) break;
    if (is_duplicate(h, rec, &doc->records[j])) {
      rec->key = rec->value = NULL;
      rec->fields = NULL;
      emptied = 1;
    }
  }
  return emptied ? VQ_XML_DEDUP_DONE : 0;
}

/* See vqi_xml.h. */
int vqi_xml_data_clear(vq_session* h, vq_xml* doc) {
  (void)h;
  assert(doc != NULL);
  xml_release(doc->mem, doc->records);
  doc->records = NULL;
  doc->record_capacity = 0;
  doc->data_length = 0;
  doc->flags = 0;
  xml_pool_free(doc);
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_recs_trim(vq_session* h, vq_xml* doc) {
  (void)h;
  assert(doc != NULL);
  while (doc->data_length > 0 && !doc->records[doc->data_length - 1].key) doc->data_length--;
  return 0;
}

/* See vqi_xml.h. The binary search needs the key order; records sorted with
** another comparator are searched in order. */
int vqi_xml_rec_find(const vq_xml* doc, const char* key, int32_t* index) {
  assert(index != NULL);
  *index = -1;
  if (!doc || !key) return VQ_E_GENERIC;
  if ((doc->flags & VQ_XML_FLAG_SORTED) && (doc->flags & XML_FLAG_KEY_ORDER)) {
    vq_xml_rec probe = {(char*)key, NULL, NULL};
    int32_t lo = 0, hi = doc->data_length; /* first record not below key */
    while (lo < hi) {
      int32_t mid = lo + (hi - lo) / 2;
      if (vqi_xml_rec_key_compare(&doc->records[mid], &probe) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < doc->data_length && doc->records[lo].key && strcmp(doc->records[lo].key, key) == 0) {
      *index = lo;
      return 0;
    }
    return VQ_E_GENERIC;
  }
  for (int32_t i = 0; i < doc->data_length; i++) {
    if (doc->records[i].key && strcmp(doc->records[i].key, key) == 0) {
      *index = i;
      return 0;
    }
  }
  return VQ_E_GENERIC;
}

/* See vqi_xml.h. */
int vqi_xml_rec_clear(vq_xml* doc, int32_t i) {
  assert(doc != NULL);
  if (i < 0 || i >= doc->data_length) return VQ_E_GENERIC;
  vq_xml_rec* rec = &doc->records[i];
  rec->key = rec->value = NULL;
  rec->fields = NULL;
  xml_unsorted(doc);
  return 0;
}

/* See vqi_xml.h. */
int vqi_xml_rec_clear_by_key(vq_xml* doc, const char* key) {
  int32_t i = -1;
  if (vqi_xml_rec_find(doc, key, &i) != 0) return VQ_E_GENERIC;
  return vqi_xml_rec_clear(doc, i);
}
