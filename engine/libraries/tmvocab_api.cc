/*
** The back ends of the vocab and vocabulary exports: loading, creating and
** unloading vocabularies, reading words and categories, editing, saving,
** file conversion, the library's properties, the metadata items and the
** likelihood table. Each runs behind the common call frame
** (vq_exports_vocab.def).
**
** Tested by vocab_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

// Works on in-memory vocabulary models, each a table of categories and a table of words whose
// slots refer to categories by table index; callers name a model by its index in the session.
// Readers borrow the model with vqi_vocab_get, while writers keep their change between
// vqi_vocab_get_for_modify and vqi_vocab_release_modify. Editing by hand has an order: size the
// two tables, fill the categories, set the words, then set each word's slots, because each step
// checks what the earlier ones put in place. Saving, converting, copying and replacing pass
// through an XML document built from the model. Errors are negative codes, and many functions hand
// a positive string conversion warning back on success.
static const char VQ_MODULE[] = "tmvocab_api";

// Declared ahead because KIND holds its address, while the body stands further down with the
// saving code.
static int compiled_file_create(vq_session* h, const char* dir, const char* name, vq_lock* lock);

/* ---- the kind's record for the shared services -------------------------------- */

/* Reading and modifying access for the shared services: the vocabulary. */
VQI_LIBKIND_RECORD_ACCESS(vq_vocab, vqi_vocab_get, vqi_vocab_get_for_modify, vqi_vocab_release_modify)

static const vq_libkind KIND = {VQ_LIB_VOCAB,    VQ_VOCAB_DIR,  kind_info,
                                kind_edit_begin, kind_edit_end, compiled_file_create,
                                vqx_vocab_vault_info_set, vqx_vocab_save, 0};

/* ---- load, create and unload ------------------------------------------------ */

int vqx_vocabulary_load(vq_session* handle, const char* name, vq_lock* lock, int32_t* index) {
  *index = -1;
  char* buffer = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int warn = vqi_string_import_name(handle, name, buffer, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  // A failed name import leaves its negative code in rc, so the load is skipped but the buffer is
  // still freed on the common path.
  int rc = warn;
  if (warn >= 0) rc = vqi_vocab_instantiate(handle, buffer, lock, VQ_VOCAB_FORM_COMPILED, &at);
  free(buffer);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  // Only the warning of the name import reaches the caller; a positive result of the load itself
  // becomes 0.
  return warn > 0 ? warn : 0;
}

// Registers the library entry first, then takes it for modification to set up its model. The index
// stays -1 until both have worked, so a caller is never handed the index of a half-built
// vocabulary.
int vqx_vocabulary_create(vq_session* handle, int32_t* index) {
  *index = -1;
  vq_library_loader loader;
  // Only the unload callback is given; the remaining members of the loader stay zero.
  memset(&loader, 0, sizeof loader);
  loader.unload = vqi_vocab_unload;
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_library_create(handle, VQ_LIB_VOCAB, "", 1, &loader, &at);
  if (rc < 0) return rc;
  vq_vocab* vocab = NULL;
  rc = vqi_vocab_get_for_modify(handle, at, &vocab);
  if (rc < 0) return rc;
  rc = vqi_vocab_model_init(handle, vocab, 0, 0);
  // Released before rc is tested, so that a failed initialisation also ends the modifying access.
  vqi_vocab_release_modify(handle, vocab);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return 0;
}

// The cast turns a negative index into a very large one (-1 becomes 4294967295), so refusing it is
// left to the shared lookup. The same holds for the casts in the other functions here.
int vqx_vocabulary_unload(vq_session* handle, int32_t index) {
  return vqi_libkind_unload(handle, VQ_LIB_VOCAB, (uint32_t)index, vqi_vocab_unref);
}

int vqx_vocabulary_close(vq_session* handle, vq_lock* lock) {
  return vqi_libkind_close(handle, lock);
}

int vqx_vocab_index_get_by_name(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  char* buffer = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int warn = vqi_string_import_name(handle, name, buffer, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = warn;
  if (warn >= 0) {
    rc = vqi_library_index_get_by_name(handle, VQ_LIB_VOCAB, buffer, &at);
    // Whatever code the lookup gave is replaced by the not-found error. The message quotes the
    // converted name, so it has to be raised before the buffer is freed.
    if (rc < 0) rc = VQI_ERROR(handle, VQ_E_NOT_FOUND_FILE, VQ_MSG_VOCAB_NOT_FOUND, buffer);
  }
  free(buffer);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return warn > 0 ? warn : 0;
}

/* ---- reading ---------------------------------------------------------------- */

/* Exports an abbreviation into the caller's buffer of VQ_VOCAB_ABBREV_MAX
** whole bytes: the text and the session encoding's terminator never take
** more (a longer text is cut as the export cuts). */
static int abbrev_out(vq_session* h, const char* text, char* buffer) {
  // Four bytes are set aside for the terminator when the encoding's unit size cannot be had or is
  // larger than that. Otherwise the real size is used: a two-byte encoding leaves
  // VQ_VOCAB_ABBREV_MAX - 2 bytes for the text.
  uint32_t unit = 4;
  if (vqi_encoding_min_char_size(h, h->encoding, &unit) < 0 || unit > 4) unit = 4;
  return vqi_string_export(h, text, buffer, VQ_VOCAB_ABBREV_MAX - unit, VQ_STR_CONVERT);
}

int vqx_vocab_numwords_get(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  *count = (int32_t)vocab->entry_count;
  return 0;
}

int vqx_vocab_numcats_get(vq_session* handle, int32_t index, int32_t* count) {
  *count = 0;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  *count = (int32_t)vocab->category_count;
  return 0;
}

int vqx_vocab_word_get(vq_session* handle, int32_t index, int32_t word_index, char* word,
                       int32_t* num_cats) {
  // The outputs are reset before the lookup, so every error return leaves an empty word and a
  // count of 0.
  vqi_string_export_clear(handle, word);
  *num_cats = 0;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  // Valid indexes run from 0 to entry_count - 1. Reading past the end gives VQ_E_GENERIC here,
  // while vqx_vocab_category_get and the edit functions answer VQ_E_RANGE; keep the codes apart,
  // as callers can see them.
  if (word_index < 0 || (uint32_t)word_index >= vocab->entry_count) return VQ_E_GENERIC;
  const vq_vocab_word_entry* entry = &vocab->entries[word_index];
  *num_cats = (int32_t)entry->category_count;
  // The word is null for an entry that vqx_vocab_edit_numwords_set made and nobody has filled yet;
  // it reads as empty text.
  return vqi_string_export_short(handle, entry->word ? entry->word : "", word, VQ_STR_CONVERT);
}

int vqx_vocab_wordcat_get(vq_session* handle, int32_t index, int32_t word_index,
                          int32_t category_slot, char* abbrev, int32_t* likelihood) {
  // The likelihood is preset to -1 rather than 0, because 0 is what a slot holds before
  // vqx_vocab_edit_wordcat_set has filled it.
  vqi_string_export_clear(handle, abbrev);
  *likelihood = -1;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  if (word_index < 0 || (uint32_t)word_index >= vocab->entry_count) return VQ_E_GENERIC;
  const vq_vocab_word_entry* entry = &vocab->entries[word_index];
  if (category_slot < 0 || (uint32_t)category_slot >= entry->category_count || !entry->slots)
    return VQ_E_GENERIC;
  const vq_vocab_slot* slot = &entry->slots[category_slot];
  // A slot holds a table index, which may point past the table: a fresh slot says category 0, and
  // that does not exist when the vocabulary has no categories. The test must come before the
  // abbreviation is read.
  if (slot->category >= vocab->category_count) return VQ_E_GENERIC;
  *likelihood = slot->likelihood;
  return abbrev_out(handle, vocab->categories[slot->category].abbreviation, abbrev);
}

int vqx_vocab_category_get(vq_session* handle, int32_t index, int32_t category_index,
                           char* category, char* abbrev) {
  vqi_string_export_clear(handle, category);
  vqi_string_export_clear(handle, abbrev);
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  if (category_index < 0 || (uint32_t)category_index >= vocab->category_count) return VQ_E_RANGE;
  const vq_category* cat = &vocab->categories[category_index];
  int w1 = vqi_string_export_short(handle, cat->name, category, VQ_STR_CONVERT);
  if (w1 < 0) return w1;
  int w2 = abbrev_out(handle, cat->abbreviation, abbrev);
  if (w2 < 0) return w2;
  return vqi_libkind_first_warning(w1, w2);
}

/* ---- editing ----------------------------------------------------------------- */

int vqx_vocab_edit_numcategories_set(vq_session* handle, int32_t index, int32_t count) {
  if (count < 0) return VQ_E_ARG;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  // The table can be sized only once. The flag is tested as well as the count because a size of 0
  // also settles the matter: after a call with 0, a later call with 5 fails with VQ_E_GENERIC
  // although category_count is still 0.
  if (vocab->has_categories || vocab->category_count > 0) {
    rc = VQ_E_GENERIC;
  } else if (count > 0) {
    vq_category* table = (vq_category*)calloc((size_t)count, sizeof *table);
    if (!table) {
      rc = VQ_E_MEMORY;
    } else {
      vocab->categories = table;
      vocab->category_count = (uint32_t)count;
    }
  }
  // Set only on success, so a call that ran out of memory can be repeated.
  if (rc == 0) vocab->has_categories = 1;
  vqi_vocab_release_modify(handle, vocab);
  return rc;
}

// Sizes the word table under the same once-only rule as the category table. The new entries are
// zeroed, which gives them no word, no slots and a category count of 0, a state that the reading
// functions accept.
int vqx_vocab_edit_numwords_set(vq_session* handle, int32_t index, int32_t count) {
  if (count < 0) return VQ_E_ARG;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  if (vocab->has_entries || vocab->entry_count > 0) {
    rc = VQ_E_GENERIC;
  } else if (count > 0) {
    vq_vocab_word_entry* table = (vq_vocab_word_entry*)calloc((size_t)count, sizeof *table);
    if (!table) {
      rc = VQ_E_MEMORY;
    } else {
      vocab->entries = table;
      vocab->entry_count = (uint32_t)count;
    }
  }
  if (rc == 0) vocab->has_entries = 1;
  vqi_vocab_release_modify(handle, vocab);
  return rc;
}

int vqx_vocab_edit_category_set(vq_session* handle, int32_t index, int32_t category_index,
                                const char* abbrev, const char* name) {
  // The import is limited to VQ_VOCAB_ABBREV_MAX, so the array has one byte more than that limit.
  char a[VQ_VOCAB_ABBREV_MAX + 1];
  char* n = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!n) return VQ_E_MEMORY;
  int w1 = vqi_string_import(handle, abbrev, a, VQ_VOCAB_ABBREV_MAX, VQ_STR_CONVERT);
  // The name is imported only when the abbreviation went well; otherwise w2 stays 0 and the first
  // error is the one reported.
  int w2 = w1 >= 0 ? vqi_string_import_short(handle, name, n, VQ_STR_CONVERT) : 0;
  int rc = w1 < 0 ? w1 : w2 < 0 ? w2 : 0;
  vq_vocab* vocab = NULL;
  // The model is taken only after both strings have been converted, so a bad string leaves the
  // vocabulary unchanged.
  if (rc == 0) rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc == 0) {
    if (category_index < 0 || (uint32_t)category_index >= vocab->category_count)
      rc = VQ_E_RANGE;
    else
      rc = vqi_category_init(handle, &vocab->categories[category_index], a, n);
    vqi_vocab_release_modify(handle, vocab);
  }
  free(n);
  if (rc < 0) return rc;
  return vqi_libkind_first_warning(w1, w2);
}

// Gives the entry a new word and a new set of empty slots. Slots set earlier for this entry are no
// longer reachable from it, so vqx_vocab_edit_wordcat_set has to be called after this function,
// not before.
int vqx_vocab_edit_word_set(vq_session* handle, int32_t index, int32_t word_index,
                            const char* word, int32_t num_cats) {
  if (num_cats < 0 || num_cats > VQ_VOCAB_PAIRS_MAX) return VQ_E_ARG;
  char* w = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!w) return VQ_E_MEMORY;
  int warn = vqi_string_import_short(handle, word, w, VQ_STR_CONVERT);
  int rc = warn < 0 ? warn : 0;
  vq_vocab* vocab = NULL;
  if (rc == 0) rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc == 0) {
    if (word_index < 0 || (uint32_t)word_index >= vocab->entry_count) {
      rc = VQ_E_RANGE;
    } else {
      size_t length = strlen(w);
      // Text and slots come from the vocabulary's pools, not from malloc, so nothing here frees
      // the storage an entry used before; the entry is just pointed at the new blocks.
      char* copy = (char*)vqi_vocab_pool_alloc(&vocab->word_pool, (uint32_t)length + 1);
      vq_vocab_slot* slots = NULL;
      if (copy && num_cats > 0)
        slots = (vq_vocab_slot*)vqi_vocab_pool_alloc(&vocab->pair_pool,
                                                     (uint32_t)(num_cats * sizeof *slots));
      // Null slots are an error only when slots were asked for; a word with num_cats 0 keeps a
      // null array on purpose. The entry is not written until both allocations are known to be
      // good, so a memory failure leaves the old word in place.
      if (!copy || (num_cats > 0 && !slots)) {
        rc = VQ_E_MEMORY;
      } else {
        memcpy(copy, w, length + 1);
        // Until it is filled, a zeroed slot reads as category 0 with likelihood 0.
        if (slots) memset(slots, 0, (size_t)num_cats * sizeof *slots);
        vq_vocab_word_entry* entry = &vocab->entries[word_index];
        entry->word = copy;
        entry->slots = slots;
        entry->category_count = (uint32_t)num_cats;
      }
    }
    vqi_vocab_release_modify(handle, vocab);
  }
  free(w);
  if (rc < 0) return rc;
  return warn > 0 ? warn : 0;
}

int vqx_vocab_edit_wordcat_set(vq_session* handle, int32_t index, int32_t word_index,
                               int32_t category_slot, const char* abbrev, int32_t likelihood) {
  char a[VQ_VOCAB_ABBREV_MAX + 1];
  int warn = vqi_string_import(handle, abbrev, a, VQ_VOCAB_ABBREV_MAX, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  // Tested on the full 32-bit value, because the store below narrows it to uint8_t: unchecked, 266
  // would be kept as 10.
  if (likelihood < VQ_VOCAB_LIKELIHOOD_MIN || likelihood > VQ_VOCAB_LIKELIHOOD_MAX) return VQ_E_ARG;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  if (word_index < 0 || (uint32_t)word_index >= vocab->entry_count) {
    rc = VQ_E_RANGE;
  } else {
    vq_vocab_word_entry* entry = &vocab->entries[word_index];
    if (category_slot < 0 || (uint32_t)category_slot >= entry->category_count || !entry->slots) {
      rc = VQ_E_RANGE;
    } else {
      // The abbreviation must already be in the category table, since the slot stores the
      // category's index and not its text. An unknown one gives VQ_E_GENERIC, which tells it apart
      // from a bad word or slot index (VQ_E_RANGE).
      int32_t cat = vqi_vocab_category_find(vocab, a);
      if (cat < 0) {
        rc = VQ_E_GENERIC;
      } else {
        entry->slots[category_slot].category = (uint32_t)cat;
        entry->slots[category_slot].likelihood = (uint8_t)likelihood;
      }
    }
  }
  vqi_vocab_release_modify(handle, vocab);
  if (rc < 0) return rc;
  return warn > 0 ? warn : 0;
}

// Runs the same sort that vqx_vocab_save runs before writing, but writes no file.
int vqx_vocab_edit_prepare(vq_session* handle, int32_t index) {
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc < 0) return rc;
  rc = vqi_vocab_sort(handle, vocab);
  vqi_vocab_release_modify(handle, vocab);
  return rc;
}

/* Model of vocab to compiled file path (complete name). */
static int save_compiled(vq_session* h, vq_vocab* vocab, const char* path, uint32_t complete) {
  vq_xml* doc = NULL;
  int rc = vqi_vocab_document_build(h, vocab, &doc);
  if (rc < 0) return rc;
  // vqx_vocab_save asks for VQ_VOCAB_BAKED_OPEN32 because it has a complete path from the lock;
  // vqx_vocab_file_convert bakes without that flag and passes a name whose known extension has
  // been cut.
  rc = vqi_vocab_bake(h, doc, VQ_VOCAB_BAKED_ENCODE | (complete ? VQ_VOCAB_BAKED_OPEN32 : 0), path);
  vqx_xml_free(h, doc);
  return rc;
}

int vqx_vocab_save(vq_session* handle, int32_t index, vq_lock* lock) {
  char* path = (char*)malloc(VQ_LOCK_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  // The target is not a parameter: it is the path that the lock holds, so the lock decides which
  // file is written.
  int rc = vqi_lock_path_get(handle, lock, path);
  vq_vocab* vocab = NULL;
  // Saving needs modifying access because the model is sorted in place before the document is
  // built from it.
  if (rc >= 0) rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &vocab);
  if (rc >= 0) {
    rc = vqi_vocab_sort(handle, vocab);
    if (rc >= 0) rc = save_compiled(handle, vocab, path, 1);
    vqi_vocab_release_modify(handle, vocab);
  }
  free(path);
  return rc < 0 ? rc : 0;
}

/* Creates or empties the compiled file name in dir and locks it for lock
** (when given). */
static int compiled_file_create(vq_session* h, const char* dir, const char* name, vq_lock* lock) {
  if (!name[0]) return VQ_E_ARG;
  char* path = (char*)malloc(VQ_FILE_PATH_BUFFER);
  if (!path) return VQ_E_MEMORY;
  int rc = 0;
  // The join reports the length it needed, so a result equal to the buffer size already means the
  // path was cut, the terminator having no room.
  if (vqi_path_join(dir, name, path, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER) rc = VQ_E_NAME_TOO_LONG;
  vq_file* file = NULL;
  if (rc == 0) rc = vqi_file_open_empty(h, path, VQ_FILE_MRV, &file);
  // The lock is taken while the new file is still open, so its outcome can decide whether the file
  // is committed.
  if (rc == 0 && lock) rc = vqi_lock_acquire(h, path, VQ_FILE_MRV, lock, NULL);
  if (file) {
    // Committed only when everything so far has worked, the lock included; otherwise just closed.
    // An error from closing is reported only if there is no earlier one to hide.
    int close_rc = rc == 0 ? vqi_file_commit(file) : vqi_file_close(file);
    if (rc == 0 && close_rc < 0) rc = close_rc;
  }
  free(path);
  return rc;
}

int vqx_vocab_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock) {
  return vqi_libkind_edit_new(handle, path, name, lock, vqi_string_import_short,
                              vqi_string_import_short, compiled_file_create);
}

// Loads the source as an ordinary vocabulary of the session, builds its document, writes that in
// the other form and unloads the vocabulary again. Direction 0 goes from XML to compiled,
// direction 1 from compiled to scrambled XML.
int vqx_vocab_file_convert(vq_session* handle, int32_t direction, const char* fromfile,
                           const char* tofile) {
  if (direction != 0 && direction != 1) return VQ_E_ARG;
  char* from = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  char* to = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  int rc = (!from || !to) ? VQ_E_MEMORY : 0;
  int w1 = 0, w2 = 0;
  // Each warning is kept in its own variable while rc steers the flow, because later steps
  // overwrite rc.
  if (rc == 0) rc = w1 = vqi_string_import_name(handle, fromfile, from, VQ_STR_CONVERT);
  if (rc >= 0) rc = w2 = vqi_string_import_name(handle, tofile, to, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  if (rc >= 0)
    rc = vqi_vocab_instantiate(handle, from, NULL,
                               direction == 0 ? VQ_VOCAB_FORM_XML : VQ_VOCAB_FORM_COMPILED, &at);
  if (rc >= 0) {
    vq_vocab* vocab = NULL;
    rc = vqi_vocab_get(handle, at, &vocab);
    vq_xml* doc = NULL;
    if (rc >= 0) rc = vqi_vocab_document_build(handle, vocab, &doc);
    if (rc >= 0) {
      char* target = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
      if (!target) {
        rc = VQ_E_MEMORY;
      } else {
        vqi_strlcpy(target, to, VQ_IMPORT_NAME_BUFFER);
        size_t n = strlen(target);
        // Cuts one known extension, in lower case only: "words.xml" becomes "words", while
        // "words.txt" and "words.XML" stay whole. Requiring five characters keeps at least one
        // before the dot, so "a.tmv" becomes "a" but a bare ".tmv" is left alone.
        if (n >= 5 && (strcmp(target + n - 4, ".tmd") == 0 || strcmp(target + n - 4, ".xml") == 0 ||
                       strcmp(target + n - 4, ".tmv") == 0 || strcmp(target + n - 4, ".mrv") == 0))
          target[n - 4] = '\0';
        if (direction == 0)
          rc = vqi_vocab_bake(handle, doc, VQ_VOCAB_BAKED_ENCODE, target);
        else
          rc = vqi_xml_write(handle, VQ_ENCODING_UTF8, target, VQ_XML_SCRAMBLED, doc);
        free(target);
      }
      vqx_xml_free(handle, doc);
    }
    // The loaded vocabulary is dropped whether or not the conversion worked, and an unload error
    // counts only if nothing failed before it.
    int unload_rc = vqx_vocabulary_unload(handle, (int32_t)at);
    if (rc >= 0 && unload_rc < 0) rc = unload_rc;
  }
  free(from);
  free(to);
  if (rc < 0) return rc;
  return vqi_libkind_first_warning(w1, w2);
}

/* ---- properties ----------------------------------------------------------------- */

/* Owner, locale and vault information (the locale outputs are emptied,
** code -1, before the vocabulary is read), and the metadata items that
** count, name and describe the vocabularies (which need no others). */
VQI_LIBKIND_COMMON_EXPORTS(vocab, VQ_LIB_VOCAB, &KIND, 1, VQ_LIBKIND_VAULT_STRICT)

/* The abbreviation of slot s of an entry, or none for a slot that names
** no category of the table (an edited word whose slots were not all set
** in a vocabulary without categories). Such slots are not compared, as
** they are not saved either. */
static const char* slot_abbrev(const vq_vocab* v, const vq_vocab_word_entry* e, uint32_t s) {
  // Covers both an entry without slots and a slot number past its end, so callers may pass either
  // and get none back.
  if (!e->slots || s >= e->category_count) return NULL;
  uint32_t cat = e->slots[s].category;
  return cat < v->category_count ? v->categories[cat].abbreviation : NULL;
}

/* The number of distinct abbreviations among an entry's slots. */
static uint32_t distinct_slots(const vq_vocab* v, const vq_vocab_word_entry* e) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < e->category_count; i++) {
    if (!slot_abbrev(v, e, i)) continue;
    uint32_t seen = 0;
    // A slot counts only if no earlier slot has the same category. For slots with categories 2, 5,
    // 2 the first two count and the third is found at j = 0, so the result is 2.
    for (uint32_t j = 0; j < i && !seen; j++) seen = e->slots[j].category == e->slots[i].category;
    if (!seen) n++;
  }
  return n;
}

// Sets the result to 0 when no difference is found, 1 when something differs, and 2 when a
// category of the first vocabulary is missing from the second. The return code tells only whether
// the comparison could be made.
int vqx_vocab_zmei_compare(vq_session* handle, vq_session* other, int32_t index,
                           int32_t other_index, vq_zmei_item** items, int32_t item_count,
                           int32_t* ret) {
  (void)items;
  (void)item_count;
  *ret = 0;
  vq_vocab *a = NULL, *b = NULL;
  int rc = vqi_libkind_compare_get(handle, other, index, other_index, vqi_vocab_get, &a, &b);
  if (rc < 0) return rc;
  // The shared start may settle the result from the stubs and locales alone, in which case the
  // contents are not looked at.
  if (vqi_libkind_compare_start(a->stub, b->stub, a->locale.code, b->locale.code, ret)) return 0;
  for (uint32_t i = 0; i < a->category_count; i++) {
    int32_t j = vqi_vocab_category_find(b, a->categories[i].abbreviation);
    if (j < 0) {
      *ret = 2;
      return 0;
    }
    // A differing name is noted without leaving the loop, because a missing category further on
    // must still raise the result to 2. If category 0 differs in name and category 3 is missing,
    // the answer is 2, not 1.
    if (strcmp(a->categories[i].name, b->categories[j].name) != 0) *ret = 1;
  }
  if (*ret != 0) return 0;
  // By now each category of the first is known to be in the second, so unequal counts show what
  // only one side has; such extra categories give 1, not 2.
  if (a->category_count != b->category_count || a->entry_count != b->entry_count) {
    *ret = 1;
    return 0;
  }
  for (uint32_t e = 0; e < a->entry_count; e++) {
    const vq_vocab_word_entry* x = &a->entries[e];
    uint32_t found = 0;
    const vq_vocab_word_entry* y = NULL;
    // Words are paired by lookup rather than by position, so a different word order is not itself
    // a difference.
    vqi_vocab_word_find(b, x->word, &found, &y);
    // The search below runs only from x to y. Equal distinct counts are needed to notice a
    // category that y has and x lacks. The found test comes first because y cannot be used without
    // it.
    if (!found || distinct_slots(a, x) != distinct_slots(b, y)) {
      *ret = 1;
      return 0;
    }
    for (uint32_t s = 0; s < x->category_count; s++) {
      const char* abbrev = slot_abbrev(a, x, s);
      if (!abbrev) continue;
      uint32_t match = 0;
      for (uint32_t t = 0; t < y->category_count && !match; t++) {
        const char* there = slot_abbrev(b, y, t);
        // Slots are matched by abbreviation and likelihood, not by category index, since the two
        // tables may number the same category differently, say 0 in one and 3 in the other.
        match = there && y->slots[t].likelihood == x->slots[s].likelihood &&
                strcmp(there, abbrev) == 0;
      }
      if (!match) {
        *ret = 1;
        return 0;
      }
    }
  }
  return 0;
}

// Copies by way of a document: the source model is written to XML, the vault and locale properties
// are changed there, and a new vocabulary in the destination session is built from the result. The
// new index is handed out only after the last step, the naming, has worked.
int vqx_vocab_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index,
                        const char* file, const char* obj, int32_t locale_code,
                        vq_zmei_item** items, int32_t item_count, int32_t* index_dst) {
  (void)items;
  (void)item_count;
  *index_dst = -1;
  int rc = vqi_libkind_copy_check(source, VQ_LIB_VOCAB, source_index);
  if (rc < 0) return rc;
  char* name = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  char* object = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  rc = (!name || !object) ? VQ_E_MEMORY : 0;
  if (rc == 0) rc = vqi_string_import_name(handle, file, name, VQ_STR_CONVERT);
  if (rc >= 0) rc = vqi_string_import_short(handle, obj, object, VQ_STR_CONVERT);
  vq_vocab* from = NULL;
  vq_xml* doc = NULL;
  if (rc >= 0) rc = vqi_vocab_get(source, (uint32_t)source_index, &from);
  // Built with the source session, which holds the model; the later steps work for the destination
  // session.
  if (rc >= 0) rc = vqi_vocab_document_build(source, from, &doc);
  /* The source's vault and locale properties take the copy's values (only
  ** properties the document has are written, so they are not dropped). */
  if (rc >= 0) rc = vqi_xml_vault_props_write(handle, object, (uint32_t)locale_code, doc);
  int32_t at = -1;
  if (rc >= 0) rc = vqx_vocabulary_create(handle, &at);
  if (rc >= 0) {
    vq_vocab* to = NULL;
    rc = vqi_vocab_get_for_modify(handle, (uint32_t)at, &to);
    if (rc >= 0) {
      rc = vqi_vocab_model_build(handle, to, VQ_ENCODING_UTF8, doc);
      vqi_vocab_release_modify(handle, to);
    }
    if (rc >= 0) rc = vqi_library_name_set(handle, VQ_LIB_VOCAB, (uint32_t)at, name);
  }
  // Failures fall through to this point, so the document may not have been built yet.
  if (doc) vqx_xml_free(handle, doc);
  free(name);
  free(object);
  if (rc < 0) return rc;
  *index_dst = at;
  return 0;
}

int vqx_vocab_zmei_replace(vq_session* handle, vq_session* source, int32_t index,
                           int32_t source_index, vq_zmei_item** items, int32_t item_count) {
  (void)items;
  (void)item_count;
  if (!source) return VQ_E_ARG;
  vq_vocab* from = NULL;
  int rc = vqi_vocab_get(source, (uint32_t)source_index, &from);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  // The whole document is built before the target is taken for modification, so a source that
  // cannot be read leaves the target as it was.
  rc = vqi_vocab_document_build(source, from, &doc);
  if (rc < 0) return rc;
  vq_vocab* to = NULL;
  rc = vqi_vocab_get_for_modify(handle, (uint32_t)index, &to);
  if (rc >= 0) {
    // Unlike vqx_vocab_zmei_copy, the document goes in unaltered, without new vault or locale
    // properties.
    rc = vqi_vocab_model_build(handle, to, VQ_ENCODING_UTF8, doc);
    vqi_vocab_release_modify(handle, to);
  }
  vqx_xml_free(handle, doc);
  return rc;
}

int vqx_vocab_zmei_saveas(vq_session* handle, int32_t index, const char* file_name,
                          const char* object_name, const char* description, vq_lock* lock) {
  return vqi_libkind_zmei_saveas(handle, &KIND, index, file_name, object_name, description, lock);
}

/* ---- likelihood table ------------------------------------------------------------ */

static const struct {
  // The number of rows is also written out in the functions below: the count 5, the highest index
  // 4 and both loop limits. Adding or removing a row means changing all of them together.
  const char* name;
  int32_t value;
} likelihoods[5] = {{"Very Low", 10}, {"Low", 30}, {"Medium", 50}, {"High", 70}, {"Very High", 90}};

int vqx_vocabulary_likelihood_count_get(vq_session* handle, int32_t* count) {
  (void)handle;
  *count = 5;
  return 0;
}

int vqx_vocabulary_likelihood_info_get(vq_session* handle, int32_t likelihood_index, char* name,
                                       int32_t* value) {
  vqi_string_export_clear(handle, name);
  *value = 0;
  // Indexes run from 0 to 4; index 2, for example, gives "Medium" and 50.
  if (likelihood_index < 0 || likelihood_index > 4) return VQ_E_ARG;
  *value = likelihoods[likelihood_index].value;
  (void)vqi_string_export_short(handle, likelihoods[likelihood_index].name, name, VQ_STR_CONVERT);
  // The result of the name export is dropped on purpose, so a warning or error from it does not
  // reach the caller, who still gets the value.
  return 0;
}

// Only the exact table values have a name: 50 gives "Medium", while 55 is not rounded to a
// neighbour and returns VQ_E_ARG.
int vqx_vocabulary_likelihood_name_get_by_value(vq_session* handle, int32_t value, char* name) {
  vqi_string_export_clear(handle, name);
  for (int i = 0; i < 5; i++)
    if (likelihoods[i].value == value) {
      (void)vqi_string_export_short(handle, likelihoods[i].name, name, VQ_STR_CONVERT);
      return 0;
    }
  return VQ_E_ARG;
}

// An unknown name is not an error: the call succeeds and the value stays 0, which no row of the
// table uses. The match is exact, so "very low" in lower case also yields 0.
int vqx_vocabulary_likelihood_value_get_by_name(vq_session* handle, const char* name,
                                                int32_t* value) {
  *value = 0;
  char buffer[VQ_IMPORT_SHORT_BUFFER];
  int warn = vqi_string_import_short(handle, name, buffer, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  for (int i = 0; i < 5; i++)
    if (strcmp(likelihoods[i].name, buffer) == 0) *value = likelihoods[i].value;
  return warn > 0 ? warn : 0;
}
