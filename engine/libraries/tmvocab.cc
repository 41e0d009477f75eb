/*
** Vocabularies: the loaded model (word and pair pools, sorted entry and
** category tables), document to model and back, the loader and unloader of
** the library manager, registration and access, exact and fuzzy lookup,
** the incremental prefix search of the chop run time and the vocabulary
** references of definition files. See vqi_vocab.h.
**
** Tested by vocab_test.cc.
*/
#include "vqi_vocab.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_libkind.h"
#include "vqi_locale_table.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_case.h"
#include "vqi_upper.h"

static const char VQ_MODULE[] = "tmvocab";

/* Catalogue messages of texts the model refuses. */
#define VQ_MSG_VOCAB_TOO_LONG 1942   /* vocabulary, text */
#define VQ_MSG_VOCAB_DUPLICATE 1943  /* vocabulary, word */
#define VQ_MSG_VOCAB_EMPTY 1944      /* vocabulary */
#define VQ_MSG_VOCAB_MEMORY 29       /* what failed */

/* The kind's argument block: the form the vocabulary is read in. */
typedef struct vq_vocab_library_arg {
  vq_library_arg base;
  uint32_t form;
} vq_vocab_library_arg;

/* ---- the record in the stub --------------------------------------------- */

vq_vocab* vqi_vocab_data(vq_library_stub* stub) { return (vq_vocab*)vqi_libkind_data(stub); }

/* The stub's record, made (empty) when it has none. 0 or -600. */
static int data_ensure(vq_library_stub* stub, vq_vocab** out) {
  /* Readers holding the library shared may meet a stub without a record
  ** at the same time: the record is published once, atomically, and the
  ** first one published is everyone's. */
  void** slot = (void**)vqi_library_kind_part(stub);
  vq_vocab* vocab = (vq_vocab*)__atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (!vocab) {
    vq_vocab* made = (vq_vocab*)calloc(1, sizeof *made);
    if (!made) return VQ_E_MEMORY;
    vqi_locale_info_init(&made->locale);
    vqi_vault_info_init(&made->vault);
    made->encoding = VQ_ENCODING_UTF8;
    made->stub = stub;
    void* none = NULL;
    if (__atomic_compare_exchange_n(slot, &none, made, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      vocab = made;
    } else {
      free(made);
      vocab = (vq_vocab*)none;
    }
  }
  *out = vocab;
  return 0;
}

/* The vocabulary's name for messages. */
static const char* vocab_name(const vq_vocab* vocab) {
  return vocab && vocab->stub ? vocab->stub->name : "";
}

/* ---- pools --------------------------------------------------------------- */

/* size bytes (8-byte aligned) from the chain; a new block is chained when
** the current one cannot hold them. None for size above a block or when
** memory runs out. */
void* vqi_vocab_pool_alloc(vq_vocab_pool_block** pool, uint32_t size) {
  if (size > VQ_VOCAB_POOL_BLOCK) return NULL;
  uint32_t need = (size + 7u) & ~7u;
  if (need > VQ_VOCAB_POOL_BLOCK) need = VQ_VOCAB_POOL_BLOCK;
  vq_vocab_pool_block* block = *pool;
  if (!block || VQ_VOCAB_POOL_BLOCK - block->used < need) {
    block = (vq_vocab_pool_block*)malloc(sizeof *block);
    if (!block) return NULL;
    block->next = *pool;
    block->used = 0;
    block->reserved = 0;
    *pool = block;
  }
  void* piece = block->data + block->used;
  block->used += need;
  return piece;
}

static void pool_free(vq_vocab_pool_block** pool) {
  vq_vocab_pool_block* block = *pool;
  while (block) {
    vq_vocab_pool_block* next = block->next;
    free(block);
    block = next;
  }
  *pool = NULL;
}

/* A copy of text (length bytes and a terminator) in the word pool. */
static char* pool_word(vq_vocab* vocab, const char* text, size_t length) {
  if (length > VQ_VOCAB_WORD_MAX) return NULL;
  char* copy = (char*)vqi_vocab_pool_alloc(&vocab->word_pool, (uint32_t)length + 1);
  if (!copy) return NULL;
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

/* ---- the model ------------------------------------------------------------ */

static void fuzzy_indexes_drop(vq_vocab* vocab);
static const struct vq_vocab_fuzzy_index* fuzzy_index_get(vq_session* h, const vq_vocab* vocab);

void vqi_vocab_model_free(vq_vocab* vocab) {
  if (!vocab) return;
  fuzzy_indexes_drop(vocab);
  pool_free(&vocab->word_pool);
  pool_free(&vocab->pair_pool);
  free(vocab->entries);
  free(vocab->categories);
  vocab->entries = NULL;
  vocab->categories = NULL;
  vocab->entry_count = 0;
  vocab->category_count = 0;
  vocab->has_entries = 0;
  vocab->has_categories = 0;
}

/* Empties vocab and gives it zeroed tables of the sizes; vault cleared.
** 0 or -600 (the vocabulary is then empty). */
int vqi_vocab_model_init(vq_session* h, vq_vocab* vocab, uint32_t entry_count,
                         uint32_t category_count) {
  (void)h;
  assert(vocab != NULL);
  vqi_vocab_model_free(vocab);
  vqi_vault_info_init(&vocab->vault);
  if (entry_count > 0) {
    vocab->entries = (vq_vocab_word_entry*)calloc(entry_count, sizeof *vocab->entries);
    if (!vocab->entries) return VQ_E_MEMORY;
  }
  if (category_count > 0) {
    vocab->categories = (vq_category*)calloc(category_count, sizeof *vocab->categories);
    if (!vocab->categories) {
      vqi_vocab_model_free(vocab);
      return VQ_E_MEMORY;
    }
  }
  vocab->entry_count = entry_count;
  vocab->category_count = category_count;
  return 0;
}

/* Orders words byte-wise; an unset word goes after every set one. */
static int word_order(const char* a, const char* b) {
  if (!a || !b) return a ? -1 : b ? 1 : 0;
  return strcmp(a, b);
}

static int entry_compare(const void* a, const void* b) {
  return word_order(((const vq_vocab_word_entry*)a)->word, ((const vq_vocab_word_entry*)b)->word);
}

/* Sort key of a category position. */
typedef struct cat_order {
  const vq_category* category;
  uint32_t old;
} cat_order;

static int cat_order_compare(const void* a, const void* b) {
  const cat_order* x = (const cat_order*)a;
  const cat_order* y = (const cat_order*)b;
  int c = strcmp(x->category->abbreviation, y->category->abbreviation);
  if (c) return c;
  return x->old < y->old ? -1 : x->old > y->old;
}

/* Sorts the categories by abbreviation (slots follow their category) and
** the entries by word. 0 or -600 (nothing changed). */
int vqi_vocab_sort(vq_session* h, vq_vocab* vocab) {
  (void)h;
  uint32_t n = vocab->category_count;
  if (n > 1) {
    cat_order* order = (cat_order*)malloc((size_t)n * sizeof *order);
    uint32_t* moved = (uint32_t*)malloc((size_t)n * sizeof *moved);
    vq_category* sorted = (vq_category*)malloc((size_t)n * sizeof *sorted);
    if (!order || !moved || !sorted) {
      free(order);
      free(moved);
      free(sorted);
      return VQ_E_MEMORY;
    }
    for (uint32_t i = 0; i < n; i++) {
      order[i].category = &vocab->categories[i];
      order[i].old = i;
    }
    qsort(order, n, sizeof *order, cat_order_compare);
    for (uint32_t i = 0; i < n; i++) {
      sorted[i] = *order[i].category;
      moved[order[i].old] = i;
    }
    memcpy(vocab->categories, sorted, (size_t)n * sizeof *sorted);
    for (uint32_t e = 0; e < vocab->entry_count; e++) {
      vq_vocab_word_entry* entry = &vocab->entries[e];
      for (uint32_t s = 0; entry->slots && s < entry->category_count; s++)
        if (entry->slots[s].category < n) entry->slots[s].category = moved[entry->slots[s].category];
    }
    free(order);
    free(moved);
    free(sorted);
  }
  if (vocab->entry_count > 1)
    qsort(vocab->entries, vocab->entry_count, sizeof *vocab->entries, entry_compare);
  return 0;
}

/* The embedded category document of doc: the include "Category", else the
** first embedded document of that file type. */
static const vq_xml* category_doc(const vq_xml* doc) {
  const vq_xml* cats = vqi_xml_ref_doc_get(doc, VQ_VOCAB_CAT_FILE_TYPE);
  if (cats) return cats;
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml* d = doc->includes[i].doc;
    if (doc->includes[i].kind == VQ_XML_REF_EMBEDDED && d &&
        strcmp(d->file_type, VQ_VOCAB_CAT_FILE_TYPE) == 0)
      return d;
  }
  return NULL;
}

/* Field c of rec as a text (none when absent). */
static const char* rec_text(const vq_xml* doc, const vq_xml_rec* rec, int32_t c) {
  if (c < 0 || c >= doc->width || !rec->fields) return NULL;
  if (rec->fields[c].type != VQ_XML_TYPE_STRING) return NULL;
  return rec->fields[c].text;
}

/* The body of the model build; the caller frees the model on failure. */
static int model_build(vq_session* h, vq_vocab* vocab, int32_t encoding, const vq_xml* doc) {
  const char* name = vocab_name(vocab);
  vq_library_stub* stub = vocab->stub;
  int rc;
  if (stub) {
    if ((rc = vqi_library_version_read(h, stub, doc)) < 0) return rc;
    int owner_rc = vqi_library_owner_read(h, stub, doc);
    if (owner_rc < 0) return owner_rc;
  }
  const vq_xml* cats = category_doc(doc);
  uint32_t cat_count = 0;
  for (int32_t i = 0; cats && i < cats->data_length; i++)
    if (cats->records[i].key) cat_count++;
  uint32_t entry_count = 0;
  const char* last = NULL;
  for (int32_t i = 0; i < doc->data_length; i++) {
    const char* key = doc->records[i].key;
    if (!key) continue;
    if (!last || strcmp(last, key) != 0) entry_count++;
    last = key;
  }
  if ((rc = vqi_vocab_model_init(h, vocab, entry_count, cat_count)) < 0)
    return VQI_ERROR(h, rc, VQ_MSG_VOCAB_MEMORY, name);
  vocab->encoding = encoding;
  if ((rc = vqi_locale_info_read(h, doc, &vocab->locale)) < 0) return rc;
  vqi_vault_info_read(h, doc, &vocab->vault);

  if (cat_count > 0) {
    int32_t c_name = -1;
    uint32_t at = 0;
    int have_name = vqi_xml_col_index_get(cats, VQ_VOCAB_COL_CATNAME, &c_name) == 0;
    for (int32_t i = 0; i < cats->data_length; i++) {
      const vq_xml_rec* rec = &cats->records[i];
      if (!rec->key) continue;
      if (!have_name)
        return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_COLUMN, name, rec->key,
                         VQ_VOCAB_COL_CATNAME);
      if (rec->key[0] == '\0') return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_EMPTY, name);
      if (strlen(rec->key) > VQ_VOCAB_ABBREV_MAX)
        return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_TOO_LONG, name, rec->key);
      const char* cat_name = rec_text(cats, rec, c_name);
      if ((rc = vqi_category_init(h, &vocab->categories[at], rec->key, cat_name ? cat_name : "")) <
          0)
        return rc;
      at++;
    }
    if ((rc = vqi_vocab_sort(h, vocab)) < 0) return rc;
  }

  int32_t c_like = -1, c_abbrev = -1;
  int no_like = vqi_xml_col_index_get(doc, VQ_VOCAB_COL_LIKELIHOOD, &c_like) != 0;
  int no_abbrev = vqi_xml_col_index_get(doc, VQ_VOCAB_COL_ABBREV, &c_abbrev) != 0;
  if (entry_count > 0 && (no_like || no_abbrev))
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_COLUMN, name, "",
                     no_like ? VQ_VOCAB_COL_LIKELIHOOD : VQ_VOCAB_COL_ABBREV);
  vq_vocab_slot slots[VQ_VOCAB_PAIRS_MAX];
  uint32_t e = 0;
  int32_t i = 0;
  while (i < doc->data_length) {
    const char* word = doc->records[i].key;
    if (!word) {
      i++;
      continue;
    }
    size_t length = strlen(word);
    if (length == 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_EMPTY, name);
    if (length > VQ_VOCAB_WORD_MAX)
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_TOO_LONG, name, "word");
    uint32_t n = 0;
    for (; i < doc->data_length; i++) {
      const vq_xml_rec* rec = &doc->records[i];
      if (!rec->key) continue;
      if (strcmp(rec->key, word) != 0) break;
      if (n >= VQ_VOCAB_PAIRS_MAX) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_PAIRS, name, word);
      const char* abbrev = rec_text(doc, rec, c_abbrev);
      if (!abbrev) abbrev = "";
      int32_t cat = vqi_vocab_category_find(vocab, abbrev);
      if (cat < 0) {
        char upper[VQ_VOCAB_ABBREV_MAX + 1];
        vqi_strlcpy(upper, abbrev, sizeof upper);
        vqi_ascii_case(h, upper, 0);
        cat = vqi_vocab_category_find(vocab, upper);
      }
      if (cat < 0) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_CATEGORY, name, word, abbrev);
      int32_t likelihood = 0;
      if (rec->fields && c_like < doc->width && rec->fields[c_like].type == VQ_XML_TYPE_INT)
        likelihood = rec->fields[c_like].number;
      slots[n].category = (uint32_t)cat;
      slots[n].likelihood = (uint8_t)likelihood;
      n++;
    }
    assert(e < entry_count);
    vq_vocab_word_entry* entry = &vocab->entries[e++];
    entry->word = pool_word(vocab, word, length);
    entry->category_count = n;
    entry->slots = (vq_vocab_slot*)vqi_vocab_pool_alloc(&vocab->pair_pool,
                                                        (uint32_t)(n * sizeof(vq_vocab_slot)));
    if (!entry->word || !entry->slots)
      return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_VOCAB_MEMORY, name);
    memcpy(entry->slots, slots, n * sizeof(vq_vocab_slot));
  }
  assert(e == entry_count);
  /* Entries are searched by binary search: whatever the stored order, make
  ** sure they are sorted and no word repeats. */
  uint32_t sorted = 1;
  for (uint32_t k = 1; k < entry_count && sorted; k++)
    if (strcmp(vocab->entries[k - 1].word, vocab->entries[k].word) >= 0) sorted = 0;
  if (!sorted) {
    qsort(vocab->entries, entry_count, sizeof *vocab->entries, entry_compare);
    for (uint32_t k = 1; k < entry_count; k++)
      if (strcmp(vocab->entries[k - 1].word, vocab->entries[k].word) == 0)
        return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_DUPLICATE, name, vocab->entries[k].word);
  }
  return 0;
}

/* Document to model. On failure the vocabulary is empty. */
int vqi_vocab_model_build(vq_session* h, vq_vocab* vocab, int32_t encoding, const vq_xml* doc) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!vocab || !doc) return VQ_E_ARG;
  int rc = model_build(h, vocab, encoding, doc);
  if (rc < 0) {
    vqi_vocab_model_free(vocab);
    vqi_locale_info_init(&vocab->locale);
  } else {
    /* Without memory for it the lookups make the index later, or score
    ** without one. */
    (void)fuzzy_index_get(h, vocab);
  }
  return rc < 0 ? rc : 0;
}

/* Pair records: word, then abbreviation bytes, then likelihood. */
static int pair_compare(const vq_xml_rec* a, const vq_xml_rec* b) {
  int c = vqi_xml_rec_key_compare(a, b);
  if (c) return c;
  if (!a->fields || !b->fields) return 0;
  c = strcmp(a->fields[1].text ? a->fields[1].text : "", b->fields[1].text ? b->fields[1].text : "");
  if (c) return c;
  return a->fields[0].number < b->fields[0].number ? -1 : a->fields[0].number > b->fields[0].number;
}

/* Same word and abbreviation. */
static int pair_duplicate(vq_session* h, const vq_xml_rec* rec, const vq_xml_rec* earlier) {
  (void)h;
  if (!rec->key || !earlier->key || strcmp(rec->key, earlier->key) != 0) return 0;
  if (!rec->fields || !earlier->fields) return 0;
  return strcmp(rec->fields[1].text ? rec->fields[1].text : "",
                earlier->fields[1].text ? earlier->fields[1].text : "") == 0;
}

/* Model to a new "Vocabulary" document with its "Category" include; of
** repeated (word, category) pairs the lowest likelihood stays. */
int vqi_vocab_document_build(vq_session* h, vq_vocab* vocab, vq_xml** out) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!vocab || !out) return VQ_E_ARG;
  *out = NULL;
  vq_xml* cats = NULL;
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, VQ_VOCAB_CAT_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &cats);
  if (rc == 0) rc = vqi_xml_create(h, VQ_VOCAB_FILE_TYPE, VQ_VOCAB_FILE_VERSION, &doc);
  vq_library_stub* stub = vocab->stub;
  if (rc == 0 && stub && stub->version[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_VOCAB_PROP_VERSION, "Version", stub->version);
  if (rc == 0 && stub && stub->owner[0])
    rc = vqi_xml_addprop_versioned(h, doc, VQ_VOCAB_PROP_VERSION, "Owner", stub->owner);
  if (rc == 0) rc = vqi_locale_info_write(h, &vocab->locale, doc);
  if (rc == 0) rc = vqi_vault_info_write(h, doc, &vocab->vault);
  if (rc == 0) rc = vqi_xml_addcol(h, cats, VQ_VOCAB_COL_CATNAME, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_VOCAB_COL_LIKELIHOOD, VQ_XML_TYPE_INT);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_VOCAB_COL_ABBREV, VQ_XML_TYPE_STRING);
  for (uint32_t i = 0; rc == 0 && i < vocab->category_count; i++) {
    vq_xml_field field;
    field.type = VQ_XML_TYPE_STRING;
    field.text = vocab->categories[i].name;
    rc = vqi_xml_addrec(h, cats, vocab->categories[i].abbreviation, NULL, &field);
  }
  for (uint32_t e = 0; rc == 0 && e < vocab->entry_count; e++) {
    const vq_vocab_word_entry* entry = &vocab->entries[e];
    if (!entry->word) continue;
    for (uint32_t s = 0; rc == 0 && entry->slots && s < entry->category_count; s++) {
      uint32_t cat = entry->slots[s].category;
      if (cat >= vocab->category_count) continue;
      vq_xml_field fields[2];
      fields[0].type = VQ_XML_TYPE_INT;
      fields[0].number = entry->slots[s].likelihood;
      fields[1].type = VQ_XML_TYPE_STRING;
      fields[1].text = vocab->categories[cat].abbreviation;
      rc = vqi_xml_addrec(h, doc, entry->word, NULL, fields);
    }
  }
  if (rc == 0) rc = vqi_xml_recs_sort(h, cats, NULL);
  if (rc == 0) rc = vqi_xml_recs_sort(h, doc, pair_compare);
  if (rc == 0) {
    int dedup = vqi_xml_recs_dedup(h, doc, pair_duplicate);
    if (dedup < 0) rc = dedup;
  }
  if (rc == 0) {
    rc = vqi_xml_addref(h, doc, VQ_VOCAB_CAT_FILE_TYPE, VQ_XML_REF_EMBEDDED, cats);
    if (rc == 0) cats = NULL;
  }
  if (cats) vqx_xml_free(h, cats);
  if (rc != 0) {
    if (doc) vqx_xml_free(h, doc);
    return rc < 0 ? rc : VQ_E_GENERIC;
  }
  *out = doc;
  return 0;
}

/* ---- loading --------------------------------------------------------------- */

/* name without a trailing ".tmd", ".xml", ".tmv" or ".mrv" (names shorter
** than 5 characters stay). */
static void extension_strip(const char* name, char* out, size_t size) {
  vqi_strlcpy(out, name, size);
  size_t n = strlen(out);
  if (n < 5) return;
  const char* ext = out + n - 4;
  if (strcmp(ext, ".tmd") == 0 || strcmp(ext, ".xml") == 0 || strcmp(ext, ".tmv") == 0 ||
      strcmp(ext, ".mrv") == 0)
    out[n - 4] = '\0';
}

/* The loader: reads the registered file in its form and builds the model;
** a failure leaves no model and releases the lock given. */
int vqi_vocab_load(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                   vq_library_arg* arg) {
  static const char fn[] = "vqi_vocab_load";
  vq_lock* lock = (vq_lock*)load_arg;
  uint32_t form = arg ? ((vq_vocab_library_arg*)arg)->form : (uint32_t)VQ_VOCAB_FORM_COMPILED;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Entry, name=%s, form=%u", stub->name, form);
  char* name = (char*)malloc(VQ_LIBRARY_NAME_SIZE + 1);
  if (!name) return VQ_E_MEMORY;
  extension_strip(stub->name, name, VQ_LIBRARY_NAME_SIZE + 1);
  vq_xml* doc = NULL;
  int32_t encoding = VQ_ENCODING_UTF8;
  int rc;
  if (form == VQ_VOCAB_FORM_XML) {
    rc = vqi_xml_read_locked(h, name, VQ_XML_SCRAMBLED | VQ_XML_SORT, lock, &doc);
    if (rc >= 0 && doc) {
      const char* code = vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_CODE);
      if (vqi_locale_encoding_get_by_code(h, (int32_t)strtol(code, NULL, 10), &encoding) < 0)
        encoding = VQ_ENCODING_UTF8;
    }
  } else {
    rc = vqi_vocab_baked_file_read(h, name, VQ_VOCAB_BAKED_DECODE, lock, &doc, &encoding);
  }
  if (rc >= 0 && !doc) rc = VQ_E_CONTENT;
  vq_vocab* vocab = NULL;
  if (rc >= 0) rc = data_ensure(stub, &vocab);
  if (rc >= 0) {
    rc = vqi_vocab_model_build(h, vocab, encoding, doc);
    if (rc < 0 && vocab->locale.code < 0 && vqi_xml_getprop(h, doc, VQ_LOCALE_PROP_ISO)[0] == 0)
      VQI_ERROR(h, rc, VQ_MSG_VOCAB_RESOLVE, name);
  }
  if (doc) vqx_xml_free(h, doc);
  free(name);
  if (rc < 0) {
    vqi_vocab_unload(h, stub, NULL);
    if (lock) vqi_lock_release(h, lock);
  } else {
    rc = 0;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* The unloader: frees pools, tables and the record. 0. */
int vqi_vocab_unload(vq_session* h, vq_library_stub* stub, vq_library_arg* arg) {
  (void)h;
  (void)arg;
  if (!stub) return 0;
  vq_vocab* vocab = vqi_vocab_data(stub);
  if (vocab) {
    vqi_vocab_model_free(vocab);
    free(vocab);
    vqi_libkind_data_set(stub, NULL);
  }
  return 0;
}

/* ---- registration and access ------------------------------------------------ */

int vqi_vocab_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t form,
                          uint32_t* index) {
  if (index) *index = VQ_LIB_NO_INDEX;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!name || !index) return VQ_E_ARG;
  vq_vocab_library_arg* arg = (vq_vocab_library_arg*)calloc(1, sizeof *arg);
  if (!arg) return VQ_E_MEMORY;
  arg->form = form;
  vq_library_loader loader;
  memset(&loader, 0, sizeof loader);
  loader.load = vqi_vocab_load;
  loader.unload = vqi_vocab_unload;
  loader.arg = &arg->base;
  loader.load_arg = (uintptr_t)lock;
  int rc = vqi_library_instantiate(h, VQ_LIB_VOCAB, name, &loader, index);
  return rc < 0 ? rc : 0;
}

/* The stub's record after a request; an in-memory stub without one gets an
** empty record. Under a read request other threads read the same record:
** nothing of it is written here (its stub was set when it was made). */
static int requested(vq_library_stub* stub, vq_vocab** out) {
  vq_vocab* vocab = NULL;
  int rc = data_ensure(stub, &vocab);
  if (rc < 0) return rc;
  assert(vocab->stub == stub);
  *out = vocab;
  return 0;
}

int vqi_vocab_get(vq_session* h, uint32_t index, vq_vocab** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_VOCAB, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  rc = requested(stub, out);
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  return rc;
}

int vqi_vocab_request(vq_session* h, uint32_t index, vq_vocab** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_VOCAB, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  rc = requested(stub, out);
  if (rc < 0) vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  return rc;
}

int vqi_vocab_release(vq_session* h, vq_vocab* vocab) {
  if (!vocab) return 0;
  return vqi_library_release(h, vocab->stub, VQ_LIB_MODE_READ);
}

int vqi_vocab_get_for_modify(vq_session* h, uint32_t index, vq_vocab** out) {
  *out = NULL;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, VQ_LIB_VOCAB, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  rc = requested(stub, out);
  if (rc < 0) {
    vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
    return rc;
  }
  /* The edit may change any word: the fuzzy indexes are made again at the
  ** next lookup. No lookup runs under the write lock held now. */
  fuzzy_indexes_drop(*out);
  return rc;
}

int vqi_vocab_release_modify(vq_session* h, vq_vocab* vocab) {
  if (!vocab) return 0;
  return vqi_library_release(h, vocab->stub, VQ_LIB_MODE_EDIT);
}

/* ---- lookups ----------------------------------------------------------------- */

/* The exact index: open addressing over a power of two of slots, each the
** hash of a word, its entry's position plus one (0: free) and the word
** itself, so that a probe compares it without reading the entry. It stands
** in for the binary search only over entries sorted strictly by word,
** where both find the one entry of a word; otherwise it is made unusable
** and the search runs as before. */
typedef struct vq_vocab_exact_slot {
  uint32_t hash;
  uint32_t position; /* entry position + 1; 0 for a free slot */
  const char* word;
} vq_vocab_exact_slot;

typedef struct vq_vocab_exact_index {
  uint32_t mask;   /* slots - 1 */
  uint32_t usable; /* 0: the entries are not strictly sorted */
  vq_vocab_exact_slot slots[];
} vq_vocab_exact_index;

/* A hash of the word's bytes, eight at a time. */
static inline uint32_t word_hash(const char* word) {
  size_t n = strlen(word);
  const unsigned char* p = (const unsigned char*)word;
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ n;
  for (;; p += 8, n -= 8) {
    uint64_t v = 0;
    memcpy(&v, p, n < 8 ? n : 8);
    hash = (hash ^ v) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
    if (n <= 8) break;
  }
  hash *= 0xC4CEB9FE1A85EC53ull;
  return (uint32_t)(hash ^ (hash >> 29));
}

/* A new exact index of vocab's entries, at most two thirds full; none when
** memory runs out. */
static vq_vocab_exact_index* exact_index_make(const vq_vocab* vocab) {
  uint32_t count = vocab->entry_count;
  int usable = count < 0x40000000u;
  for (uint32_t i = 0; usable && i < count; i++)
    if (!vocab->entries[i].word || (i && word_order(vocab->entries[i - 1].word,
                                                    vocab->entries[i].word) >= 0))
      usable = 0;
  size_t slots = usable ? 16 : 0;
  while (usable && slots * 2 < (size_t)count * 3) slots *= 2;
  vq_vocab_exact_index* index = (vq_vocab_exact_index*)calloc(
      1, sizeof *index + slots * sizeof(vq_vocab_exact_slot));
  if (!index) return NULL;
  index->usable = (uint32_t)usable;
  index->mask = slots ? (uint32_t)(slots - 1) : 0;
  for (uint32_t i = 0; usable && i < count; i++) {
    uint32_t hash = word_hash(vocab->entries[i].word);
    uint32_t at = hash & index->mask;
    while (index->slots[at].position) at = (at + 1) & index->mask;
    index->slots[at].hash = hash;
    index->slots[at].position = i + 1;
    index->slots[at].word = vocab->entries[i].word;
  }
  return index;
}

/* The exact index of vocab, made now when missing (a lookup that races
** another one keeps whichever was stored first); NULL without memory. */
static const vq_vocab_exact_index* exact_index_get(const vq_vocab* vocab) {
  vq_vocab_exact_index** at = &((vq_vocab*)vocab)->exact_index;
  vq_vocab_exact_index* index = __atomic_load_n(at, __ATOMIC_ACQUIRE);
  if (index) return index;
  vq_vocab_exact_index* made = exact_index_make(vocab);
  if (!made) return NULL;
  vq_vocab_exact_index* expected = NULL;
  if (__atomic_compare_exchange_n(at, &expected, made, false, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE))
    return made;
  free(made);
  return expected;
}

void vqi_vocab_word_find(const vq_vocab* vocab, const char* word, uint32_t* found,
                         const vq_vocab_word_entry** entry) {
  *found = 0;
  if (entry) *entry = NULL;
  if (!vocab || !word || !word[0] || vocab->entry_count == 0) return;
  const vq_vocab_exact_index* index = exact_index_get(vocab);
  if (index && index->usable) {
    uint32_t hash = word_hash(word);
    for (uint32_t at = hash & index->mask; index->slots[at].position;
         at = (at + 1) & index->mask) {
      const vq_vocab_exact_slot* slot = &index->slots[at];
      if (slot->hash == hash && strcmp(slot->word, word) == 0) {
        *found = 1;
        if (entry) *entry = &vocab->entries[slot->position - 1];
        return;
      }
    }
    return;
  }
  int64_t low = 0, high = (int64_t)vocab->entry_count - 1;
  while (low <= high) {
    int64_t mid = low + (high - low) / 2;
    int c = word_order(word, vocab->entries[mid].word);
    if (c == 0) {
      *found = 1;
      if (entry) *entry = &vocab->entries[mid];
      return;
    }
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
}

/* The first code point of text, or 0 for an unset text. */
static uint32_t first_cp(const char* text) {
  if (!text) return 0;
  const char* p = text;
  uint32_t cp = 0;
  if (vqi_utf8_get_codepoint(&p, &cp) < 0) return 0;
  return cp;
}

/* ---- fuzzy lookup ------------------------------------------------------------ */

/*
** The fuzzy lookup scores words by vqi_string_similarity with casing on:
** both texts are upper-cased by the session's casing into 1024 bytes and
** at most VQ_SIMILARITY_MAX_CHARS code points of each are compared. A
** vocabulary keeps those code points of its words, per casing, in a fuzzy
** index, so a lookup upper-cases only the query, once, and compares arrays.
** The index is made at load for the loading session's casing and at the
** first lookup under any other; it is dropped by vqi_vocab_model_free and
** by vqi_vocab_get_for_modify (write lock: no lookup runs then).
*/
enum { FUZZY_CASE_BUFFER = 1024 };

typedef struct vq_vocab_fuzzy_index {
  uint32_t count;       /* entry_count when the index was made */
  const char** words;   /* the word pointer of each entry then */
  uint32_t* start;      /* first code point of each word in cps */
  uint32_t* length;     /* code points of each word (0..VQ_SIMILARITY_MAX_CHARS) */
  uint32_t* first;      /* first_cp of each word as stored (not cased) */
  uint32_t* cps;        /* all code points, word after word */
} vq_vocab_fuzzy_index;

/* The slot of the casing the session upper-cases by: 0 plain, 1 Turkish,
** 2 Azeri, 3 Lithuanian. */
static uint32_t casing_slot(const vq_session* h) {
  const char* lang = h ? vqi_case_locale_lang_get(h->current_locale) : NULL;
  if (!lang) return 0;
  if (strcmp(lang, "tr") == 0) return 1;
  if (strcmp(lang, "az") == 0) return 2;
  return 3;
}

/*
** The code points vqi_string_similarity compares for text under the
** session's casing (at most VQ_SIMILARITY_MAX_CHARS into cps); returns
** their count. A missing text has none. With plain casing a text of ASCII
** bytes only is upper-cased here (a-z to A-Z is all the plain rules do to
** ASCII, and the code point limit cuts such a text long before the 1023
** bytes the case buffer keeps); every other text goes through
** vqi_uppercase_apply as in the measure itself.
*/
static uint32_t similarity_code_points(vq_session* h, uint32_t slot, const char* text,
                                       uint32_t* cps) {
  if (!text) return 0;
  if (slot == 0) {
    const unsigned char* p = (const unsigned char*)text;
    size_t k = 0;
    while (p[k] != 0 && p[k] < 0x80) k++;
    if (p[k] == 0) {
      uint32_t n = k < VQ_SIMILARITY_MAX_CHARS ? (uint32_t)k : VQ_SIMILARITY_MAX_CHARS;
      for (uint32_t j = 0; j < n; j++) {
        uint32_t c = p[j];
        cps[j] = c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
      }
      return n;
    }
  }
  char upper[FUZZY_CASE_BUFFER];
  upper[0] = '\0';
  (void)vqi_uppercase_apply(h, NULL, text, upper, FUZZY_CASE_BUFFER, 0, NULL);
  return vqi_utf8_to_codepoints(upper, cps, VQ_SIMILARITY_MAX_CHARS);
}

static void fuzzy_index_free(vq_vocab_fuzzy_index* index) {
  if (!index) return;
  free(index->words);
  free(index->start);
  free(index->length);
  free(index->first);
  free(index->cps);
  free(index);
}

/* Drops every fuzzy index of vocab, and its exact index; only while no
** lookup can run. */
static void fuzzy_indexes_drop(vq_vocab* vocab) {
  for (uint32_t s = 0; s < VQ_VOCAB_CASINGS; s++) {
    fuzzy_index_free(vocab->fuzzy_index[s]);
    vocab->fuzzy_index[s] = NULL;
  }
  free(vocab->exact_index);
  vocab->exact_index = NULL;
}

/* A new index of vocab's words under the casing of slot (h's casing); none
** when memory runs out. */
static vq_vocab_fuzzy_index* fuzzy_index_make(vq_session* h, const vq_vocab* vocab,
                                              uint32_t slot) {
  uint32_t count = vocab->entry_count;
  vq_vocab_fuzzy_index* index = (vq_vocab_fuzzy_index*)calloc(1, sizeof *index);
  if (!index) return NULL;
  index->count = count;
  size_t slots = (size_t)count + 1;
  size_t room = (size_t)count * 8 + VQ_SIMILARITY_MAX_CHARS;
  index->words = (const char**)malloc(slots * sizeof *index->words);
  index->start = (uint32_t*)malloc(slots * sizeof *index->start);
  index->length = (uint32_t*)malloc(slots * sizeof *index->length);
  index->first = (uint32_t*)malloc(slots * sizeof *index->first);
  index->cps = (uint32_t*)malloc(room * sizeof *index->cps);
  if (!index->words || !index->start || !index->length || !index->first || !index->cps) {
    fuzzy_index_free(index);
    return NULL;
  }
  size_t used = 0;
  for (uint32_t i = 0; i < count; i++) {
    /* Room for the longest word first; offsets stay within 32 bits. */
    if (room - used < VQ_SIMILARITY_MAX_CHARS) {
      size_t grown = room * 2;
      uint32_t* more = grown <= UINT32_MAX ? (uint32_t*)realloc(index->cps, grown * sizeof *more)
                                           : NULL;
      if (!more) {
        fuzzy_index_free(index);
        return NULL;
      }
      index->cps = more;
      room = grown;
    }
    const char* word = vocab->entries[i].word;
    uint32_t n = similarity_code_points(h, slot, word, index->cps + used);
    index->words[i] = word;
    index->start[i] = (uint32_t)used;
    index->length[i] = n;
    index->first[i] = first_cp(word);
    used += n;
  }
  return index;
}

/* The index of h's casing, made now when missing (a lookup that races
** another one keeps whichever was stored first); NULL without memory. */
static const vq_vocab_fuzzy_index* fuzzy_index_get(vq_session* h, const vq_vocab* vocab) {
  uint32_t slot = casing_slot(h);
  vq_vocab_fuzzy_index** at = &((vq_vocab*)vocab)->fuzzy_index[slot];
  vq_vocab_fuzzy_index* index = __atomic_load_n(at, __ATOMIC_ACQUIRE);
  if (index) return index;
  vq_vocab_fuzzy_index* made = fuzzy_index_make(h, vocab, slot);
  if (!made) return NULL;
  vq_vocab_fuzzy_index* expected = NULL;
  if (__atomic_compare_exchange_n(at, &expected, made, false, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE))
    return made;
  fuzzy_index_free(made);
  return expected;
}

/*
** The characters of a that find a partner in b at the same position or one
** further on, each position of b used once, counted as the measure counts
** them: a[i] takes b[i] when it is free and equal, else b[i + 1] when equal.
** Of b only b[i] can already be taken when a[i] comes (by a[i - 1], through
** its "one further on"); b[i + 1] is always free then. So one flag, "b[i]
** was taken by a[i - 1]", is the whole set of marks, and a characters at
** positions m and beyond have no partner to look at.
*/
static uint32_t fuzzy_pass(const uint32_t* a, uint32_t n, const uint32_t* b, uint32_t m) {
  uint32_t marks = 0, limit = n < m ? n : m;
  bool taken = false;
  for (uint32_t i = 0; i < limit; i++) {
    if (!taken && b[i] == a[i]) {
      marks++;
      taken = false;
    } else if (i + 1 < m && b[i + 1] == a[i]) {
      marks++;
      taken = true;
    } else {
      taken = false;
    }
  }
  return marks;
}

/* fuzzy_pass that gives up, returning a count below need, as soon as the
** characters left cannot bring the count up to need (each adds one mark at
** most); otherwise the same count. */
static uint32_t fuzzy_pass_need(const uint32_t* a, uint32_t n, const uint32_t* b, uint32_t m,
                                uint32_t need) {
  uint32_t marks = 0, limit = n < m ? n : m;
  if (limit < need) return 0;
  bool taken = false;
  for (uint32_t i = 0; i < limit; i++) {
    if (marks + (limit - i) < need) return marks;
    if (!taken && b[i] == a[i]) {
      marks++;
      taken = false;
    } else if (i + 1 < m && b[i + 1] == a[i]) {
      marks++;
      taken = true;
    } else {
      taken = false;
    }
  }
  return marks;
}

/* vqi_string_similarity of two texts given by their compared code points,
** with its arithmetic. */
static double fuzzy_similarity(const uint32_t* a, uint32_t n, const uint32_t* b, uint32_t m) {
  if (n == 0 || m == 0) return 0.0;
  uint32_t m1 = fuzzy_pass(a, n, b, m);
  uint32_t m2 = fuzzy_pass(b, m, a, n);
  return ((double)m1 / n + (double)m2 / m) / 2.0;
}

/*
** How many marks m1 the first pass (query of n code points against a word
** of m) must reach for the word still to matter. In the measure m1 counts
** characters of the query (at most n) that each take a distinct position
** of the word (at most m), so m1 <= p = min(n, m); likewise m2 <= p.
** Division and addition of doubles are correctly rounded and so never
** decrease when an operand grows: the score ((double)m1 / n + (double)m2 /
** m) / 2 is at most v(m1) = ((double)m1 / n + (double)p / m) / 2, computed
** the same way, v grows with m1, and multiplying by 100 and truncating keep
** the order. So a word with m1 below the smallest k for which v(k) passes
** best and, times 100 and truncated, meets threshold scores at most best or
** below the threshold. Returns that k, or p + 1 when even v(p) (the highest
** score the two lengths allow) fails.
*/
static uint32_t fuzzy_need(uint32_t n, uint32_t m, double best, uint32_t threshold) {
  uint32_t p = n < m ? n : m;
  if (p == 0) return 1; /* the measure gives 0, which never passes best */
  for (uint32_t k = 0; k <= p; k++) {
    double v = ((double)k / n + (double)p / m) / 2.0;
    if (v > best && (uint32_t)(v * 100.0) >= threshold) return k;
  }
  return p + 1;
}

/* The code points of entry i of vocab under the casing of slot: from index
** when it holds the entry's present word, else made into room. */
static const uint32_t* entry_code_points(vq_session* h, const vq_vocab* vocab,
                                         const vq_vocab_fuzzy_index* index, uint32_t slot,
                                         int64_t i, uint32_t* room, uint32_t* count) {
  const char* word = vocab->entries[i].word;
  if (index && index->words[i] == word) {
    *count = index->length[i];
    return index->cps + index->start[i];
  }
  *count = similarity_code_points(h, slot, word, room);
  return room;
}

double vqi_vocab_fuzzy_similarity(vq_session* h, const vq_vocab* vocab, uint32_t entry,
                                  const char* word) {
  if (!vocab || entry >= vocab->entry_count || !word) return 0.0;
  uint32_t slot = casing_slot(h);
  uint32_t query[VQ_SIMILARITY_MAX_CHARS], room[VQ_SIMILARITY_MAX_CHARS];
  uint32_t n = similarity_code_points(h, slot, word, query);
  const vq_vocab_fuzzy_index* index = fuzzy_index_get(h, vocab);
  if (index && index->count != vocab->entry_count) index = NULL;
  uint32_t m = 0;
  const uint32_t* cps = entry_code_points(h, vocab, index, slot, entry, room, &m);
  return fuzzy_similarity(query, n, cps, m);
}

int vqi_vocab_word_find_fuzzy(vq_session* h, const vq_vocab* vocab, const char* word,
                              const vq_fuzzy_vocab_lookup_params* params, uint32_t* found,
                              const vq_vocab_word_entry** entry) {
  *found = 0;
  if (entry) *entry = NULL;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!word || !word[0]) return VQ_E_ARG;
  if (!vocab || !params || !params->enabled || vocab->entry_count == 0) return 0;
  const char* p = word;
  uint32_t cp = 0;
  int rc = vqi_utf8_get_codepoint(&p, &cp);
  if (rc < 0) return VQ_E_ENCODING;
  int64_t low = 0, high = (int64_t)vocab->entry_count - 1, start = -1;
  while (low <= high) {
    int64_t mid = low + (high - low) / 2;
    const char* w = vocab->entries[mid].word;
    uint32_t c = first_cp(w);
    if (!w || cp < c) {
      high = mid - 1;
    } else if (cp > c) {
      low = mid + 1;
    } else {
      start = mid;
      break;
    }
  }
  if (start < 0) return 0;
  uint32_t slot = casing_slot(h);
  uint32_t query[VQ_SIMILARITY_MAX_CHARS], other[VQ_SIMILARITY_MAX_CHARS];
  uint32_t n = similarity_code_points(h, slot, word, query);
  const vq_vocab_fuzzy_index* index = fuzzy_index_get(h, vocab);
  if (index && index->count != vocab->entry_count) index = NULL;
  /*
  ** The words are scored from start down, then from start + 1 up, and the
  ** first best score wins. A word is skipped when its bound (fuzzy_need)
  ** shows it cannot win: when the bound does not pass the best so far (only
  ** a higher score replaces the best), or when even the bound falls below
  ** the threshold. The latter never changes the outcome: if the best word
  ** meets the threshold, every skipped word scores below it and so was not
  ** the first best; if it does not, nothing is found either way. For the
  ** same reasons the first pass stops once its count cannot reach
  ** fuzzy_need, and the word is skipped.
  */
  double best = 0.0;
  int64_t best_at = start;
  /* fuzzy_need per word length for the present best; -1 until needed. */
  int32_t need[VQ_SIMILARITY_MAX_CHARS + 1];
  for (uint32_t k = 0; k <= VQ_SIMILARITY_MAX_CHARS; k++) need[k] = -1;
  for (int pass = 0; pass < 2; pass++) {
    int64_t i = pass == 0 ? start : start + 1;
    int64_t step = pass == 0 ? -1 : 1;
    for (; i >= 0 && i < (int64_t)vocab->entry_count; i += step) {
      const char* w = vocab->entries[i].word;
      const uint32_t* cps;
      uint32_t m;
      if (index && index->words[i] == w) {
        if (index->first[i] != cp) break;
        cps = index->cps + index->start[i];
        m = index->length[i];
      } else {
        if (first_cp(w) != cp) break;
        cps = entry_code_points(h, vocab, NULL, slot, i, other, &m);
      }
      /* need[m] above min(n, m): not even the lengths allow a win. */
      if (need[m] < 0) need[m] = (int32_t)fuzzy_need(n, m, best, params->threshold);
      if ((uint32_t)need[m] > (n < m ? n : m)) continue;
      uint32_t m1 = fuzzy_pass_need(query, n, cps, m, (uint32_t)need[m]);
      if (m1 < (uint32_t)need[m]) continue;
      uint32_t m2 = fuzzy_pass(cps, m, query, n);
      double s = ((double)m1 / n + (double)m2 / m) / 2.0;
      if (s > best) {
        best = s;
        best_at = i;
        for (uint32_t k = 0; k <= VQ_SIMILARITY_MAX_CHARS; k++) need[k] = -1;
      }
    }
  }
  uint32_t score = (uint32_t)(best * 100.0);
  if (score < params->threshold) return 0;
  const vq_vocab_word_entry* e = &vocab->entries[best_at];
  if (params->category_count > 0) {
    uint32_t allowed = 0;
    for (uint32_t s = 0; s < e->category_count && !allowed; s++) {
      uint32_t cat = e->slots[s].category;
      if (cat >= vocab->category_count) continue;
      for (uint32_t k = 0; k < params->category_count && !allowed; k++)
        allowed = strcmp(vocab->categories[cat].abbreviation, params->categories[k]) == 0;
    }
    if (!allowed) return 0;
  }
  *found = 1;
  if (entry) *entry = e;
  return 0;
}

int vqi_vocab_word_lookup(vq_session* h, const vq_vocab* vocab, const char* word,
                          const vq_fuzzy_vocab_lookup_params* params, uint32_t* found,
                          const vq_vocab_word_entry** entry) {
  *found = 0;
  if (entry) *entry = NULL;
  if (!word || !word[0]) return 0;
  vqi_vocab_word_find(vocab, word, found, entry);
  if (*found || !params) return 0;
  return vqi_vocab_word_find_fuzzy(h, vocab, word, params, found, entry);
}

void vqi_vocab_entry_fill(const vq_vocab* vocab, const vq_vocab_word_entry* entry,
                          vq_vocab_entry_info* out) {
  out->word = NULL;
  out->pair_count = 0;
  if (!vocab || !entry) return;
  out->word = entry->word;
  for (uint32_t s = 0; entry->slots && s < entry->category_count && s < VQ_VOCAB_PAIRS_MAX; s++) {
    uint32_t cat = entry->slots[s].category;
    if (cat >= vocab->category_count) continue;
    out->pairs[out->pair_count].likelihood = entry->slots[s].likelihood;
    out->pairs[out->pair_count].category = &((vq_vocab*)vocab)->categories[cat];
    out->pair_count++;
  }
}

int32_t vqi_vocab_category_find(const vq_vocab* vocab, const char* abbreviation) {
  if (!vocab || !abbreviation) return -1;
  int64_t low = 0, high = (int64_t)vocab->category_count - 1;
  while (low <= high) {
    int64_t mid = low + (high - low) / 2;
    int c = strcmp(abbreviation, vocab->categories[mid].abbreviation);
    if (c == 0) return (int32_t)mid;
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return -1;
}

int vqi_vocab_category_get(const vq_vocab* vocab, uint32_t index, const vq_category** out) {
  *out = NULL;
  if (!vocab) return VQ_E_ARG;
  if (index >= vocab->category_count) return VQ_E_RANGE;
  *out = &vocab->categories[index];
  return 0;
}

/* ---- prefix search ----------------------------------------------------------- */

int vqi_vocab_prefix_compare(const char* text, const char* word) {
  const unsigned char* t = (const unsigned char*)text;
  const unsigned char* w = (const unsigned char*)(word ? word : "");
  for (;; t++, w++) {
    if (*t == 0) return 0;
    if (*w == 0) return 1;
    if (*t != *w) return *t < *w ? -1 : 1;
  }
}

int vqi_vocab_prefix_search_begin(const vq_vocab* vocab, vq_vocab_prefix_state* state) {
  if (!state) return VQ_E_ARG;
  state->low = 0;
  state->high = vocab ? (int64_t)vocab->entry_count - 1 : -1;
  state->exhausted = 0;
  return 0;
}

/* The window (low, high) holds the words that begin with the previous
** text; each step narrows it to those that begin with the grown text: the
** first word not below the text, and the last one the text is a prefix of
** (both by binary search, since those words are contiguous). */
int vqi_vocab_prefix_search_next(const vq_vocab* vocab, vq_vocab_prefix_state* state,
                                 const char* text, uint32_t* found, uint32_t* exhausted,
                                 const vq_vocab_word_entry** entry) {
  *found = 0;
  *exhausted = 1;
  if (entry) *entry = NULL;
  if (!vocab || !state || !text) return VQ_E_ARG;
  if (state->exhausted) return 0;
  int64_t low = state->low < 0 ? 0 : state->low;
  int64_t high = state->high;
  if (high >= (int64_t)vocab->entry_count) high = (int64_t)vocab->entry_count - 1;
  int64_t lo = low, hi = high + 1;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (word_order(vocab->entries[mid].word, text) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  int64_t first = lo;
  if (first > high || vqi_vocab_prefix_compare(text, vocab->entries[first].word) != 0) {
    state->exhausted = 1;
    state->low = first;
    state->high = first - 1;
    return 0;
  }
  lo = first;
  hi = high;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo + 1) / 2;
    if (vqi_vocab_prefix_compare(text, vocab->entries[mid].word) == 0)
      lo = mid;
    else
      hi = mid - 1;
  }
  int64_t last = lo;
  state->low = first;
  state->high = last;
  if (word_order(vocab->entries[first].word, text) == 0) {
    *found = 1;
    if (entry) *entry = &vocab->entries[first];
  }
  state->exhausted = (*found && last == first) ? 1 : 0;
  *exhausted = state->exhausted;
  return 0;
}

uint32_t vqi_vocab_prefix_match(const vq_vocab* vocab, const char* text, uint32_t longest,
                                const vq_vocab_word_entry** entry) {
  if (entry) *entry = NULL;
  if (!vocab || !text) return 0;
  vq_vocab_prefix_state state;
  vqi_vocab_prefix_search_begin(vocab, &state);
  char piece[VQ_VOCAB_WORD_MAX + 1];
  uint32_t best = 0;
  size_t total = strlen(text);
  size_t at = 0;
  while (at < total) {
    size_t step = 1;
    while (at + step < total && ((unsigned char)text[at + step] & 0xC0) == 0x80) step++;
    if (at + step > VQ_VOCAB_WORD_MAX) break;
    at += step;
    memcpy(piece, text, at);
    piece[at] = '\0';
    uint32_t found = 0, exhausted = 0;
    const vq_vocab_word_entry* hit = NULL;
    vqi_vocab_prefix_search_next(vocab, &state, piece, &found, &exhausted, &hit);
    if (found) {
      best = (uint32_t)at;
      if (entry) *entry = hit;
      if (!longest) break;
    }
    if (exhausted) break;
  }
  return best;
}

/* ---- references in definition files ---------------------------------------- */

int vqi_vocab_ref_layout_add(vq_session* h, vq_xml* doc, uint32_t* count) {
  if (count) *count = 0;
  int rc = vqi_xml_addcol(h, doc, VQ_VOCAB_REF_COL_NAME, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, VQ_VOCAB_REF_COL_STOP, VQ_XML_TYPE_INT);
  if (rc == 0 && count) *count = 2;
  return rc;
}

int vqi_vocab_ref_record_read(vq_session* h, const char* type_name, const char* defn_name,
                              const vq_xml* doc, int32_t record, vq_vocab_ref* ref) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!doc || !ref) return VQ_E_ARG;
  ref->library = VQ_LIB_NO_INDEX;
  ref->stop = 0;
  const char* tn = type_name ? type_name : "";
  const char* dn = defn_name ? defn_name : "";
  int32_t c_name = -1, c_stop = -1;
  const vq_xml_rec* rec = record >= 0 && record < doc->data_length ? &doc->records[record] : NULL;
  const char* name = NULL;
  if (rec && vqi_xml_col_index_get(doc, VQ_VOCAB_REF_COL_NAME, &c_name) == 0)
    name = rec_text(doc, rec, c_name);
  if (!name) return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_VOCAB_REF_NO_NAME, tn, dn);
  if (vqi_xml_col_index_get(doc, VQ_VOCAB_REF_COL_STOP, &c_stop) == 0 && rec->fields &&
      rec->fields[c_stop].type == VQ_XML_TYPE_INT)
    ref->stop = (uint32_t)rec->fields[c_stop].number;
  uint32_t index = VQ_LIB_NO_INDEX;
  int rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, &index);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_VOCAB_REF_NAME, name, tn, dn);
  ref->library = index;
  return 0;
}

int vqi_vocab_ref_record_fill(vq_session* h, const vq_vocab_ref* ref, uint32_t first,
                              vq_xml_field* fields) {
  if (!ref || !fields) return VQ_E_ARG;
  const char* name = "";
  vq_library_stub* stub = NULL;
  if (ref->library != VQ_LIB_NO_INDEX &&
      vqi_library_get(h, VQ_LIB_VOCAB, ref->library, &stub) == 0 && stub)
    name = stub->name;
  fields[first].type = VQ_XML_TYPE_STRING;
  fields[first].text = (char*)name;
  fields[first + 1].type = VQ_XML_TYPE_INT;
  fields[first + 1].number = (int32_t)ref->stop;
  return 0;
}
