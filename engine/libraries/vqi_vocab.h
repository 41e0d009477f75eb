/*
** Vocabularies: the knowledge-base word lists of library type 5 ("vcb").
** A vocabulary is a table of words sorted by their bytes, each word with up
** to 255 (category, likelihood) pairs, and the table of the categories it
** uses, sorted by abbreviation. It is registered by name with the library
** manager, loaded on its first request and unloaded at its last reference.
** On disk it is a scrambled document of the engine's XML format or a
** compiled file ("mrv", older files "tmv").
**
** Modules:
**   tmvocab.cc        the model, loading, lookups, prefix search, references
**                     in definition files
**   tmvocab_api.cc    back ends of the vocab and vocabulary exports
**   tmvocab_baked.cc  compiled files: compiler, reader, header read and the
**                     in-place rewrite of the vault fields
**
** Lookups run under the knowledge base's shared lock held by the caller;
** every change of a vocabulary runs between vqi_vocab_get_for_modify and
** vqi_vocab_release_modify (write lock).
*/
#ifndef VQI_VOCAB_H
#define VQI_VOCAB_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_fuzzy.h"
#include "vqi_upper.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_session.h"
#include "vqi_vault.h"

struct vq_xml;
struct vq_xml_field;

/* ------------------------------------------------------------------------
** Limits, file forms, names
*/

#define VQ_VOCAB_WORD_MAX 1024           /* bytes of a word */
#define VQ_VOCAB_CATNAME_MAX 1024        /* bytes of a category name as stored in files */
#define VQ_VOCAB_PAIRS_MAX 255           /* pairs of one word */
#define VQ_VOCAB_POOL_BLOCK 8192         /* bytes of one word / pair pool block */
#define VQ_VOCAB_CASINGS 4               /* casings a fuzzy index is kept for */

/* Likelihood scale. */
#define VQ_VOCAB_LIKELIHOOD_MIN 10
#define VQ_VOCAB_LIKELIHOOD_MAX 90

/* The forms a vocabulary is registered with (VQ_VOCAB_FORM_*) and the
** vocabulary references of definition files are in vqi_upper.h. */

/* Document names. */
#define VQ_VOCAB_FILE_TYPE "Vocabulary"
#define VQ_VOCAB_FILE_VERSION "7.0"
#define VQ_VOCAB_CAT_FILE_TYPE "Category"
#define VQ_VOCAB_PROP_VERSION "9.0"
#define VQ_VOCAB_COL_LIKELIHOOD "Likelihood"
#define VQ_VOCAB_COL_ABBREV "CategoryAbbreviation"
#define VQ_VOCAB_COL_CATNAME "CategoryName"
#define VQ_VOCAB_DIR "vocab"

/* Catalogue messages of the kind. */
#define VQ_MSG_VOCAB_RESOLVE 82        /* vocabulary name: locale not resolved */
#define VQ_MSG_VOCAB_PAIRS 83          /* vocabulary, word: more than 255 pairs */
#define VQ_MSG_VOCAB_CATEGORY 84       /* vocabulary, word, abbreviation: unknown category */
#define VQ_MSG_VOCAB_COLUMN 85         /* vocabulary, abbreviation, column missing */
#define VQ_MSG_VOCAB_OPEN 97           /* file name: no compiled file opens */
#define VQ_MSG_VOCAB_REF_NAME 192      /* vocabulary, type name, definition name */
#define VQ_MSG_VOCAB_NOT_FOUND 1404    /* name: no such vocabulary */
#define VQ_MSG_VOCAB_BAKED 1468        /* "Vocabulary", path: damaged compiled file */
#define VQ_MSG_VOCAB_REF_NO_NAME 1469  /* type name, definition name */

/* ------------------------------------------------------------------------
** The model
*/

/* One category slot of a word: the position of a category in the
** vocabulary's category table and a likelihood (10..90). */
typedef struct vq_vocab_slot {
  uint32_t category;
  uint8_t likelihood;
} vq_vocab_slot;

/* One word of a vocabulary: the word (in the word pool), its slot count and
** its slots (in the pair pool). */
typedef struct vq_vocab_word_entry {
  char* word;
  uint32_t category_count;
  vq_vocab_slot* slots;
} vq_vocab_word_entry;

/* A chain of pool blocks; requests are carved in order. */
typedef struct vq_vocab_pool_block {
  struct vq_vocab_pool_block* next;
  uint32_t used;
  uint32_t reserved;
  alignas(8) unsigned char data[VQ_VOCAB_POOL_BLOCK];
} vq_vocab_pool_block;

typedef struct vq_vocab {
  vq_locale_info locale;
  vq_vault_info vault;
  vq_vocab_pool_block* word_pool;   /* current block first */
  vq_vocab_pool_block* pair_pool;
  vq_vocab_word_entry* entries;     /* entry_count, sorted by word bytes */
  uint32_t entry_count;
  uint32_t has_entries;             /* 1 once an entry table was made by an edit */
  vq_category* categories;          /* category_count, sorted by abbreviation */
  uint32_t category_count;
  uint32_t has_categories;          /* 1 once a category table was made by an edit */
  int32_t encoding;                 /* encoding the vocabulary was read in */
  vq_library_stub* stub;            /* the stub that holds it */
  /* Upper-cased code points of the words for the fuzzy lookup, one index
  ** per casing (plain, Turkish, Azeri, Lithuanian); made at load or at the
  ** first lookup under a casing, dropped by every change (tmvocab.cc). */
  struct vq_vocab_fuzzy_index* fuzzy_index[VQ_VOCAB_CASINGS];
  /* A hash table of the words for the exact lookup, made at the first
  ** lookup and dropped with the fuzzy indexes (tmvocab.cc). */
  struct vq_vocab_exact_index* exact_index;
} vq_vocab;

/* A word as a caller sees it: the word, and per pair the category record
** (owned by the vocabulary) and the likelihood. */
typedef struct vq_vocab_entry_info {
  const char* word;
  uint32_t pair_count;
  vq_cat_likelihood pairs[VQ_VOCAB_PAIRS_MAX];
} vq_vocab_entry_info;

/* State of an incremental prefix search. */
typedef struct vq_vocab_prefix_state {
  int64_t low;
  int64_t high;
  uint32_t exhausted;
} vq_vocab_prefix_state;

/* ------------------------------------------------------------------------
** Registration and access (tmvocab.cc)
*/

/* The vocabulary kept (by pointer) in a stub's kind part; none before one
** was made. */
vq_vocab* vqi_vocab_data(vq_library_stub* stub);

/* Registers name (a UTF-8 text, at most 1024 bytes) with form and lock
** (may be none); a name already registered gives its index and keeps the
** first form and lock. 0 or a negative code. */
int vqi_vocab_instantiate(vq_session* h, const char* name, vq_lock* lock, uint32_t form,
                          uint32_t* index);
/* The loaded vocabulary of an index, requested and released at once. */
int vqi_vocab_get(vq_session* h, uint32_t index, vq_vocab** out);
/* Read access that is held until vqi_vocab_release (no write lock). */
int vqi_vocab_request(vq_session* h, uint32_t index, vq_vocab** out);
int vqi_vocab_release(vq_session* h, vq_vocab* vocab);
/* Edit access: the knowledge base's write lock is held until
** vqi_vocab_release_modify. */
int vqi_vocab_get_for_modify(vq_session* h, uint32_t index, vq_vocab** out);
int vqi_vocab_release_modify(vq_session* h, vq_vocab* vocab);

/* The library manager's loader and unloader. */
int vqi_vocab_load(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                   vq_library_arg* arg);
int vqi_vocab_unload(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);

/* ------------------------------------------------------------------------
** The model (tmvocab.cc)
*/

/* Empties vocab (keeps the stub pointer) and makes tables of the given
** sizes. 0 or -600 (then the vocabulary is empty). */
int vqi_vocab_model_init(vq_session* h, vq_vocab* vocab, uint32_t entry_count,
                         uint32_t category_count);
/* Frees pools and tables; the vocabulary is empty afterwards. */
void vqi_vocab_model_free(vq_vocab* vocab);
/* Document to model (vocab emptied first). -300 with messages 83, 84, 85
** for malformed documents; on any failure the vocabulary is empty. */
int vqi_vocab_model_build(vq_session* h, vq_vocab* vocab, int32_t encoding,
                          const struct vq_xml* doc);
/* Model to a new "Vocabulary" document with its "Category" include. */
int vqi_vocab_document_build(vq_session* h, vq_vocab* vocab, struct vq_xml** out);
/* Sorts categories by abbreviation and entries by word, both in byte order,
** keeping slots pointing at the same categories. 0 or -600. */
int vqi_vocab_sort(vq_session* h, vq_vocab* vocab);
/* Copies bytes into the word or pair pool; none when memory runs out or
** size exceeds a block. */
void* vqi_vocab_pool_alloc(vq_vocab_pool_block** pool, uint32_t size);

/* ------------------------------------------------------------------------
** Lookups (tmvocab.cc)
*/

/* Exact binary search: *found 1 and *entry (when given) for a word equal
** byte for byte; a null or empty word is never found. */
void vqi_vocab_word_find(const vq_vocab* vocab, const char* word, uint32_t* found,
                         const vq_vocab_word_entry** entry);
/* The similarity (vqi_string_similarity with casing) of word and the word
** of entry as the fuzzy search computes it, from the vocabulary's fuzzy
** index; 0 for a missing vocabulary, entry or word. */
double vqi_vocab_fuzzy_similarity(vq_session* h, const vq_vocab* vocab, uint32_t entry,
                                  const char* word);
/* Similarity search among the words that begin with word's first code
** point; -100 without handle, -802 for a null or empty word, -10000 for
** invalid UTF-8. */
int vqi_vocab_word_find_fuzzy(vq_session* h, const vq_vocab* vocab, const char* word,
                              const vq_fuzzy_vocab_lookup_params* params, uint32_t* found,
                              const vq_vocab_word_entry** entry);
/* Exact search, then (when params are given and the word is not found)
** fuzzy search. */
int vqi_vocab_word_lookup(vq_session* h, const vq_vocab* vocab, const char* word,
                          const vq_fuzzy_vocab_lookup_params* params, uint32_t* found,
                          const vq_vocab_word_entry** entry);
/* The entry as a caller sees it (category records resolved). */
void vqi_vocab_entry_fill(const vq_vocab* vocab, const vq_vocab_word_entry* entry,
                          vq_vocab_entry_info* out);
/* Category position of an abbreviation (exact bytes) or -1. */
int32_t vqi_vocab_category_find(const vq_vocab* vocab, const char* abbreviation);
/* The category record at a position; -800 out of range. */
int vqi_vocab_category_get(const vq_vocab* vocab, uint32_t index, const vq_category** out);

/* Incremental prefix search for a text that grows by one character a
** step (chopper rules: longest / shortest vocabulary word at a position).
** next: *found 1 when text is a word (its entry in *entry when given);
** *exhausted 1 when no word can begin with a longer text. */
int vqi_vocab_prefix_search_begin(const vq_vocab* vocab, vq_vocab_prefix_state* state);
int vqi_vocab_prefix_search_next(const vq_vocab* vocab, vq_vocab_prefix_state* state,
                                 const char* text, uint32_t* found, uint32_t* exhausted,
                                 const vq_vocab_word_entry** entry);
/* 0 when text is a prefix of (or equal to) word, else -1 / 1 by the first
** differing unsigned byte (1 when word ends first). */
int vqi_vocab_prefix_compare(const char* text, const char* word);
/* Convenience over the prefix search: the length in bytes of the longest
** (longest 1) or shortest (longest 0) word of the vocabulary that text
** begins with, 0 when none; *entry receives its entry when given. */
uint32_t vqi_vocab_prefix_match(const vq_vocab* vocab, const char* text, uint32_t longest,
                                const vq_vocab_word_entry** entry);

/* ------------------------------------------------------------------------
** Vocabulary references in definition files (tmvocab.cc): element
** "Vocabularies", columns "Name" (text) and "Stop Flag" (number).
*/

#define VQ_VOCAB_REF_COL_NAME "Name"
#define VQ_VOCAB_REF_COL_STOP "Stop Flag"

/* Declares "Name" and "Stop Flag"; *count (when given) = 2. */
int vqi_vocab_ref_layout_add(vq_session* h, struct vq_xml* doc, uint32_t* count);
/* Reads record of doc: -300 with message 1469 without a "Name"; the name
** is registered in compiled form (message 192 on failure). */
int vqi_vocab_ref_record_read(vq_session* h, const char* type_name, const char* defn_name,
                              const struct vq_xml* doc, int32_t record, vq_vocab_ref* ref);
/* Fills fields[first] (name, empty for -1) and fields[first + 1] (stop). */
int vqi_vocab_ref_record_fill(vq_session* h, const vq_vocab_ref* ref, uint32_t first,
                              struct vq_xml_field* fields);

/* ------------------------------------------------------------------------
** Compiled files (tmvocab_baked.cc)
*/

/* Flags. */
#define VQ_VOCAB_BAKED_ENCODE 0x1u   /* encode / decode texts */
#define VQ_VOCAB_BAKED_DECODE 0x3u   /* what the loader passes */
#define VQ_VOCAB_BAKED_OPEN32 0x8u   /* adds 32 to the file layer's open mode */
#define VQ_VOCAB_BAKED_FORMAT7 0x10u /* compiler: the older form, texts in the
                                     ** locale's single-byte encoding, no
                                     ** encoding index nor vault fields */

/* The full header and trailer of a compiled file. */
typedef struct vq_vocab_file_header {
  vq_session* handle;
  uint32_t category_count;
  uint32_t word_count;
  uint32_t category_size;
  uint32_t word_size;
  uint32_t body_size;
  char file_name[4100];
  uint32_t flags;
  uint32_t locale_code;
  char iso[6];
  char description[81];
  char owner[321];
  uint32_t encoding;
  char object_name[1025];
  char vault_description[1025];
  uint32_t format;          /* 8 or 7 */
  uint32_t reserved;
} vq_vocab_file_header;

/* Compiles doc into the format-8 file at path (kind 8). */
int vqi_vocab_bake(vq_session* h, const struct vq_xml* doc, uint32_t flags, const char* path);
/* Reads a format-8 (else format-7) file into a new document. */
int vqi_vocab_baked_load(vq_session* h, const char* path, uint32_t flags, struct vq_xml** out,
                         int32_t* encoding);
/* With a lock object: locks the file (kind 8, else kind 6 unless -401),
** then reads it. */
int vqi_vocab_baked_file_read(vq_session* h, const char* path, uint32_t flags, vq_lock* lock,
                              struct vq_xml** out, int32_t* encoding /* or none */);
/* Full header read (the body bytes into *body, a heap piece, when given). */
int vqi_vocab_baked_file_header_read(vq_session* h, const char* path, uint32_t flags,
                                     vq_vocab_file_header* header, void** body);
/* Reads a compiled file from memory (size bytes) into a new document; the
** reader behind vqi_vocab_baked_load (also used by the fuzz target). */
int vqi_vocab_baked_parse(vq_session* h, const char* name, const void* data, uint64_t size,
                          uint32_t format, uint32_t flags, struct vq_xml** out,
                          int32_t* encoding);
/* The vault-file services (vqi_vault.h) declare vqi_vocab_baked_header_read
** and vqi_vocab_baked_vault_write; their body is one heap piece holding the
** full header and the record bytes, freed with free(). */

#endif /* VQI_VOCAB_H */
