/*
** Schemes: tables that map data texts to standard texts (library type
** VQ_LIB_SCHEME, file type "scheme", code "sch"). A scheme file is read
** under the options word of whoever registers it, so one file may stand
** in the library table several times, once per instance {options word,
** match definition, sensitivity}. A loaded scheme keeps its entries sorted
** by key (data, or match code for match-code schemes) and then standard;
** runs of equal keys may form numbered groups.
**
** Modules:
**   tmscheme.cc  the record, loading and preparation, files, lookups,
**                registration and requests
**   tmschapp.cc  application to a value, output pools, the handle's scheme
**                work area and options stack, transformation-scheme calls
**   tmschedt.cc  in-memory editing back ends
**   tmschapi.cc  names, owner and metadata-item back ends
**   tmschstub.cc the services the schemes take from other modules, each
**                behind one small function (chopping, chopper
**                registration, match codes); output casing goes through
**                the casing run times
**
** Option 0x1 names an element scheme: a value is chopped into words and
** runs of words are looked up. Without it the scheme is a phrase scheme:
** the whole value is looked up.
*/
#ifndef VQI_SCHEME_H
#define VQI_SCHEME_H

#include <stdint.h>

#include "vqi_libkind.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_lock.h"
#include "vqi_session.h"
#include "vqi_vault.h"

struct vq_xml;
struct vq_zmei_item;

/* ---- the options word ---------------------------------------------------- */

#define VQ_SCHEME_OPT_ELEMENT 0x1u           /* chop, look up runs of words */
#define VQ_SCHEME_OPT_NOCASE 0x2u            /* data and keys upper-cased */
#define VQ_SCHEME_OPT_MATCH_CODE 0x4u        /* keyed by match codes */
#define VQ_SCHEME_OPT_IN_MEMORY 0x8u         /* held for editing; not applied */
#define VQ_SCHEME_OPT_MULTIPLE 0x10u         /* every standard of a key */
#define VQ_SCHEME_OPT_OUT_UPPER 0x20u        /* outputs upper-cased */
#define VQ_SCHEME_OPT_OUT_LOWER 0x40u        /* outputs lower-cased */
#define VQ_SCHEME_OPT_OUT_PROPER 0x80u       /* outputs proper-cased */
#define VQ_SCHEME_OPT_TRANSFORM 0x100u       /* transformation-scheme instance */
#define VQ_SCHEME_OPT_NO_TRIM 0x200u         /* entry data kept untrimmed */
#define VQ_SCHEME_OPT_DUPLICATES 0x400u      /* equal data allowed */
#define VQ_SCHEME_OPT_RAW_HEADER 0x40000000u /* file options, match definition unresolved */
#define VQ_SCHEME_OPT_FILE 0x80000000u       /* the file's own options */

/* Bits that a file's header gives. */
#define VQ_SCHEME_OPT_HEADER_BITS 0x607u
/* Bits of a registration that reading keeps beside the header's. */
#define VQ_SCHEME_OPT_READ_BITS (VQ_SCHEME_OPT_IN_MEMORY | VQ_SCHEME_OPT_RAW_HEADER | VQ_SCHEME_OPT_FILE)

/* ---- sizes, names and codes ---------------------------------------------- */

#define VQ_SCHEME_TEXT_MAX 1024
#define VQ_SCHEME_TEXT_BUFFER (VQ_SCHEME_TEXT_MAX + 1)
#define VQ_SCHEME_MDEF_NAME_MAX 320
#define VQ_SCHEME_OUTPUT_SLOTS 32
#define VQ_SCHEME_MAX_WORDS 64
#define VQ_SCHEME_INITIAL_CAPACITY 128
#define VQ_SCHEME_NO_CHOPPER (-2)
#define VQ_SCHEME_NO_MDEF (-1)
/* Sensitivity kept in the instance record of a scheme made in memory. */
#define VQ_SCHEME_MEMORY_SENSITIVITY 85u

#define VQ_SCHEME_FILE_TYPE "scheme"
#define VQ_SCHEME_FILE_VERSION "7.0"
#define VQ_SCHEME_PROP_VERSION "9.0"
#define VQ_SCHEME_EXT "sch"
#define VQ_SCHEME_DIR "scheme"

/* Standards with a meaning of their own. */
#define VQ_SCHEME_STD_NONE "%"
#define VQ_SCHEME_STD_REMOVE "//Remove"
#define VQ_SCHEME_STD_REMOVE_LOWER "//remove"

/* Results of the kind. */
#define VQ_SCHEME_W_DUPLICATES 112   /* duplicate entries were removed */
#define VQ_SCHEME_E_STACK (-602)     /* no options word on the stack */

/* Catalogue messages of the kind. */
#define VQ_MSG_SCHEME_MDEF_LOOKUP 93  /* match definition name, scheme name */
#define VQ_MSG_SCHEME_NO_SENS 94      /* match definition name, scheme name */
#define VQ_MSG_SCHEME_MC_MULTI 95     /* scheme name */
#define VQ_MSG_SCHEME_NOT_MULTI 1478  /* scheme name */
#define VQ_MSG_SCHEME_LOCALE 1531     /* locale code */

/* ---- records --------------------------------------------------------------- */

/* The instance record: the scheme kind's argument block of a stub. */
typedef vq_scheme_library_arg vq_scheme_instance;

/* One entry. Texts belong to the scheme (its text pool, or heap pieces). */
typedef struct vq_scheme_entry {
  char* data;        /* the lookup key unless keyed by match codes */
  char* standard;    /* "%": no output; "//Remove": an empty output */
  char* match_code;  /* VQ_SCHEME_TEXT_BUFFER bytes; match-code schemes only */
  uint32_t group;    /* 0, or the number of the run of equal keys */
} vq_scheme_entry;

/* A scheme's own data, kept (by pointer) in the kind part of its stub. */
typedef struct vq_scheme {
  vq_vault_info vault;
  vq_locale_info locale;
  uint32_t sorted;                 /* 1 after every sort; cleared by an import */
  uint32_t options;
  int32_t chopper;                 /* chopper library index, -2 for none */
  int32_t mdef;                    /* Match definition index, -1 for none */
  char mdef_name[VQ_SCHEME_MDEF_NAME_MAX + 1];
  uint32_t sensitivity;
  char* text_pool;                 /* every text of a loaded scheme, or none */
  uint32_t text_pool_size;
  uint32_t capacity;
  uint32_t count;
  vq_scheme_entry* entries;
} vq_scheme;

/* 32 output slots; slot 0 always has a buffer, the others one once written. */
typedef struct vq_scheme_output_set {
  char* slots[VQ_SCHEME_OUTPUT_SLOTS];
} vq_scheme_output_set;

/* Sets taken and given back last in, first out, and kept for reuse. */
typedef struct vq_scheme_output_pool {
  vq_scheme_output_set** sets;
  uint32_t allocated;
  uint32_t in_use;
} vq_scheme_output_pool;

/* The handle's scheme work area. */
typedef struct vq_scheme_context {
  vq_scheme_output_pool runs;     /* standards of one run of an element scheme */
  vq_scheme_output_pool outputs;  /* outputs of one application */
  uint32_t runs_ready;
  uint32_t outputs_ready;
} vq_scheme_context;

/* One scheme index's stack of options words. */
typedef struct vq_scheme_options_values {
  uint32_t* values;
  uint32_t count;
  uint32_t capacity;
} vq_scheme_options_values;

/* The handle's options stacks, indexed by scheme index. */
typedef struct vq_scheme_options_stack {
  vq_scheme_options_values** stacks;
  uint32_t size;
} vq_scheme_options_stack;

/* ---- the record (tmscheme.cc) ---------------------------------------------- */

vq_scheme* vqi_scheme_data(const vq_library_stub* stub);
int vqi_scheme_data_init(vq_session* h, vq_library_stub* stub);
/* Frees the entries' texts, match codes, the pool and the array; the
** chopper is unloaded; options, counts and match definition reset. */
int vqi_scheme_contents_free(vq_session* h, vq_scheme* s);
int vqi_scheme_options_check(vq_session* h, const char* name, uint32_t options);

/* ---- registration and requests --------------------------------------------- */

int vqi_scheme_instantiate(vq_session* h, const char* name, uint32_t options, int32_t mdef,
                           uint32_t sensitivity, vq_lock* lock, uint32_t convert,
                           uint32_t* index);
int vqi_scheme_loader(vq_session* h, vq_library_stub* stub, uintptr_t load_arg,
                      vq_library_arg* arg);
int vqi_scheme_unloader(vq_session* h, vq_library_stub* stub, vq_library_arg* arg);
int vqi_scheme_instance_match(vq_session* h, vq_library_stub* stub, const char* wanted,
                              vq_library_arg* arg, uint32_t* found);
int vqi_scheme_instance_match_exact(vq_session* h, vq_library_stub* stub, const char* wanted,
                                    vq_library_arg* arg, uint32_t* found);
/* 1 when the two scheme names are the same, ".sch" or not. */
int vqi_scheme_name_equal(const char* a, const char* b);
/* 1 when name ends in ".sch", or in ".sch" and four more characters. */
int vqi_scheme_name_has_ext(const char* name);

/* The loaded scheme (index) for reading; *options (may be none) its
** effective options word. The stub always has a record afterwards. */
int vqi_scheme_get(vq_session* h, uint32_t index, vq_library_stub** out, uint32_t* options);
/* The same for editing: the write lock is held until vqi_scheme_release. */
int vqi_scheme_request(vq_session* h, uint32_t index, vq_library_stub** out, uint32_t* options);
int vqi_scheme_release(vq_session* h, vq_library_stub* stub);
int vqi_scheme_options_get(vq_session* h, uint32_t index, uint32_t* options);
int vqi_scheme_options_get_by_name(vq_session* h, const char* name, uint32_t* options);
int vqi_scheme_index_get_by_name(vq_session* h, const char* name, uint32_t* index);
/* Unloads like vq_transf_scheme_unload: one reference less. */
int vqi_scheme_unload(vq_session* h, uint32_t index);
/* How the shared library-kind services reach schemes (tmschedt.cc): the
** records are read as vqi_scheme_get gives them and edited only when held
** in memory (-501 otherwise). */
extern const vq_libkind vqi_scheme_kind;

/* ---- preparation, lookups and files ------------------------------------------ */

int vqi_scheme_prepare(vq_session* h, vq_library_stub* stub, uint32_t options);
int vqi_scheme_prepare_by_name(vq_session* h, const char* name);
int vqi_scheme_entries_sort(vq_scheme* s, uint32_t by_match_code);
/* Removes duplicate entries; 1 when any was removed, else 0. */
int vqi_scheme_entries_dedupe(vq_session* h, vq_scheme* s, uint32_t options,
                              uint32_t by_match_code);
void vqi_scheme_groups_mark(vq_scheme* s, uint32_t by_match_code);
int vqi_scheme_lookup(vq_session* h, vq_library_stub* stub, uint32_t options, const char* text,
                      const char** standard);
/* The two halves of vqi_scheme_lookup, for a caller that looks one text up
** in several schemes: the key of text under options (copied, upper-cased
** with 0x2) into key (VQ_SCHEME_TEXT_BUFFER bytes), and the exact lookup of
** a key so made: 1 and *standard, else 0. */
void vqi_scheme_key_make(vq_session* h, uint32_t options, const char* text, char* key);
int vqi_scheme_lookup_key(const vq_library_stub* stub, uint32_t options, const char* key,
                          const char** standard);
int vqi_scheme_entry_find(const vq_scheme* s, uint32_t options, uint32_t count, const char* key,
                          uint32_t* index);
int vqi_scheme_entry_find_with_standard(const vq_scheme* s, const char* data, const char* standard,
                                        uint32_t* index);
/* The first entry whose key (match code with by_mc, else data) is key;
** -1 when none. */
int64_t vqi_scheme_key_search(const vq_scheme* s, const char* key, uint32_t by_mc);
int vqi_scheme_entry_get(vq_session* h, vq_library_stub* stub, uint32_t index, const char** data,
                         const char** standard);
/* Appends copies of the two texts (the array doubled when full). 0 or -600. */
int vqi_scheme_entry_append(vq_scheme* s, const char* data, const char* standard);
/* Frees an entry's texts and match code (pool texts are left alone). */
void vqi_scheme_entry_free(vq_scheme* s, vq_scheme_entry* e);
int vqi_scheme_upper_size_get(const char* language, const char* text, uint32_t* length,
                              uint32_t* upper_length);
int vqi_scheme_read(vq_session* h, vq_library_stub* stub, const struct vq_xml* doc,
                    uint32_t options, int32_t mdef, uint32_t sensitivity);
int vqi_scheme_header_read(vq_session* h, vq_library_stub* stub, const struct vq_xml* doc,
                           uint32_t resolve, uint32_t* options);
int vqi_scheme_write(vq_session* h, vq_library_stub* stub, uint32_t options, struct vq_xml** out);
int vqi_scheme_file_create(vq_session* h, const char* dir, const char* name, vq_lock* lock);
/* Renames the "Chopper" property of doc when that chopper is among items. */
int vqi_scheme_chopper_refs_rename(vq_session* h, struct vq_xml* doc,
                                   struct vq_zmei_item* const* items, uint32_t count);

/* ---- application (tmschapp.cc) ------------------------------------------------ */

int vqi_scheme_apply(vq_session* h, vq_library_stub* stub, const char* text, uint32_t wanted,
                     uint32_t output_size, uint32_t sort_words, uint32_t options, uint32_t convert,
                     char** outputs, uint32_t* count, uint32_t* found);
/* The body of vqi_scheme_value_standardize once the key is made (the match
** code, or the text upper-cased under 0x2). */
int vqi_scheme_key_standardize(vq_session* h, vq_library_stub* stub, const char* key,
                               const char* text, uint32_t options, uint32_t wanted,
                               uint32_t output_size, vq_scheme_output_set* slots, uint32_t* found,
                               uint32_t* count);
/* Copies text into a slot, at most size - 1 bytes (never splitting a
** character); cuts a slot's text at size - 1 bytes the same way. */
void vqi_scheme_slot_copy(char* slot, const char* text, uint32_t size);
void vqi_scheme_slot_cut(char* slot, uint32_t size);

/* ---- element schemes (tmschwords.cc) ------------------------------------------ */

/* The element-scheme path: the text is chopped; from each word on, the
** longest run of words (of the first 64) that the scheme knows is replaced
** by its standards, combining with the combinations so far; a word in no
** known run is carried over. With no run found slot 0 holds the text
** itself; else every combination is cut and trimmed, its words joined by
** single spaces. *found the runs replaced, *count the combinations.
**
** Why the keys are made as they are: a value of w words asks the scheme
** for up to w (w + 1) / 2 runs, longest first from each word. Under a
** case-insensitive scheme (0x2 without match codes) the plain way would
** upper-case every run anew, casing each word up to w times; instead each
** word is upper-cased once and a run's key is joined from those by single
** spaces, as the run itself is joined. The plain way (the run upper-cased
** whole by vqi_scheme_value_standardize) stays for schemes without 0x2 and
** for match-code schemes, whose key of a run is not made of its words'.
** scheme_test.cc covers case-insensitive element schemes and
** fuzz/fuzz_scheme.cc applies every scheme it reads as one; no fuzz target
** compares the two key makings. */
int vqi_scheme_words_apply(vq_session* h, vq_library_stub* stub, vq_scheme_output_pool* pool,
                           const char* text, uint32_t options, uint32_t wanted,
                           uint32_t output_size, vq_scheme_output_set* slots, uint32_t* found,
                           uint32_t* count);
int vqi_scheme_value_standardize(vq_session* h, vq_library_stub* stub, const char* text,
                                 uint32_t options, uint32_t run_mode, uint32_t wanted,
                                 uint32_t output_size, vq_scheme_output_set* slots,
                                 uint32_t* found, uint32_t* count);
int vqi_scheme_outputs_get(vq_session* h, vq_library_stub* stub, const char* key,
                           const char* text, uint32_t options, uint32_t wanted,
                           uint32_t output_size, vq_scheme_output_set* slots, uint32_t* count);
int vqi_scheme_group_range_get(const vq_scheme* s, uint32_t index, uint32_t* first,
                               uint32_t* last);
uint32_t vqi_scheme_group_best_get(vq_session* h, const vq_scheme* s, uint32_t index,
                                   const char* text);

int vqi_scheme_context_create(void** area);
int vqi_scheme_context_free(void* area);
int vqi_scheme_output_pool_init(vq_scheme_output_pool* pool);
int vqi_scheme_output_pool_take(vq_scheme_output_pool* pool, vq_scheme_output_set** set);
int vqi_scheme_output_pool_give(vq_scheme_output_pool* pool);
int vqi_scheme_output_pool_free(vq_scheme_output_pool* pool);
/* Gives slot i of the set a buffer when it has none. 0 or -600. */
int vqi_scheme_output_slot_ensure(vq_scheme_output_set* set, uint32_t i);

int vqi_scheme_options_stack_create(void** table);
int vqi_scheme_options_stack_free(void* table);
int vqi_scheme_options_stack_copy(const void* source, void* target);
int vqi_scheme_options_push(vq_scheme_options_stack* stack, uint32_t index, uint32_t options);
int vqi_scheme_options_pop(vq_scheme_options_stack* stack, uint32_t index, uint32_t* options);
int vqi_scheme_options_top(const vq_scheme_options_stack* stack, uint32_t index,
                           uint32_t* options);
int vqi_scheme_options_depth_get(const vq_scheme_options_stack* stack, uint32_t index,
                                 uint32_t* count);
/* The handle's options stacks. */
static inline vq_scheme_options_stack* vqi_scheme_options_stack_of(vq_session* h) {
  return (vq_scheme_options_stack*)h->scheme_options;
}

/* ---- services of other modules (tmschstub.cc) -------------------------------- */

/* The words of a chopped text: byte starts and lengths in the text. */
typedef struct vq_scheme_words {
  uint32_t count;
  uint32_t start[VQ_SCHEME_TEXT_MAX];
  uint32_t length[VQ_SCHEME_TEXT_MAX];
} vq_scheme_words;

int vqi_scheme_chop(vq_session* h, int32_t chopper, const char* text, vq_scheme_words* words);
int vqi_scheme_chopper_register(vq_session* h, const char* name, int32_t* index);
int vqi_scheme_chopper_drop(vq_session* h, int32_t index);
const char* vqi_scheme_chopper_name(vq_session* h, int32_t index);
int32_t vqi_scheme_chopper_locale(vq_session* h, int32_t index);
int vqi_scheme_match_code_get(vq_session* h, int32_t mdef, uint32_t sensitivity,
                              const char* text, char* out /* VQ_SCHEME_TEXT_BUFFER */);

#endif /* VQI_SCHEME_H */
