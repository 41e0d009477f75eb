/*
** Morphological analysis: turns the words of a chop result into an analysed
** word list, each word with an ordered list of (likelihood, category) pairs.
** One word is prepared (copied, upper-cased, rewritten by the normalization
** regex libraries) and then looked up in the definition's vocabularies in
** order; a word no vocabulary knows falls back to the categorization regex
** libraries, then to the number check against the chopper's character
** table, then to the definition's default categories.
**
** Each analysing definition owns one vq_morph_analyzer (its arrays are
** borrowed from the definition). The handle owns one work area
** (vq_morph_context) whose arena holds everything an analysis builds: the
** resulting word list stays valid until the next analysis on the handle.
** An optional caller-owned vq_morph_analyzer_info collects every step for
** the morph-analyzer-info exports. Implemented in tmmorph.cc (analysis and
** work area) and tmmorphinfo.cc (the info record and its exports).
**
** At most VQ_MORPH_MAX_WORDS words are analysed per call; later words get
** no entry.
*/
#ifndef VQI_MORPH_H
#define VQI_MORPH_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_containers.h"
#include "vqi_defn.h"
#include "vqi_session.h"
#include "vqi_vocab.h"

struct vq_chop_result;
struct vq_word_list;

/* Words analysed per call, and the prepared-text buffer of each. */
#define VQ_MORPH_MAX_WORDS 128
#define VQ_MORPH_TEXT_MAX 1024
#define VQ_MORPH_TEXT_BUFFER (VQ_MORPH_TEXT_MAX + 1)

/* Arena blocks of the work area. */
#define VQ_MORPH_ARENA_BLOCK 524288u

/* Likelihood of the "NUM" pair a number gets. */
#define VQ_MORPH_NUMBER_LIKELIHOOD 50u

/* Character class of a digit in a chopper's character table. */
#define VQ_MORPH_CLASS_NUMBER 3u

/* Analysis flags (combined by addition). */
#define VQ_MORPH_KEEP_TEXT 1u     /* keep each word's prepared text in the list */
#define VQ_MORPH_DROP_EMPTY 2u    /* drop words prepared to the empty text */

/* Result of analysing with an analyzer that was never set. */
#define VQ_E_MORPH_NOT_SET (-703)

/* Categorization items are the definitions store's vq_cat_regexlib records
** (vqi_category.h): regex library, (likelihood, category) pair, stop flag. */

/* The analysis settings of one definition or match token. */
typedef struct vq_morph_analyzer {
  uint32_t set;                        /* 0 until vqi_morph_analyzer_set */
  uint32_t normalization_count;
  const uint32_t* normalization;       /* regex library indexes, borrowed */
  uint32_t vocab_count;
  const vq_defn_vocab* vocabs;         /* (library, stop flag) pairs, borrowed */
  vq_category number_category;         /* "NUM", "Number", id 0; own */
  const vq_ptrarray* default_categories; /* vq_cat_likelihood*, borrowed; none */
  vq_cat_regexlib* const* cat_items;   /* borrowed; none */
  uint32_t cat_item_count;
  uint32_t number_check;
  uint32_t uppercase;
  uint32_t chopper_index;              /* chopper library; VQ_LIB_NO_INDEX for none */
  const vq_fuzzy_vocab_lookup_params* fuzzy; /* one per vocabulary, borrowed */
} vq_morph_analyzer;

/* The handle's analysis work area. */
typedef struct vq_morph_context {
  uint32_t prepared_count;             /* words prepared by the current analysis */
  char words[VQ_MORPH_MAX_WORDS][VQ_MORPH_TEXT_BUFFER];
  vq_arena arena;
  uint32_t arena_created;
  vq_vocab_entry_info hit;             /* the entry of the current vocabulary hit */
} vq_morph_context;

/* ---- info records ------------------------------------------------------ */

/* Text a normalization regex library left (one per library, in order). */
typedef struct vq_morph_norm_record {
  uint32_t library_position;           /* in the analyzer's normalization list */
  char* text;                          /* own heap copy */
  uint32_t matched;
} vq_morph_norm_record;

/* One (category, likelihood) a vocabulary gave a word. */
typedef struct vq_morph_vocab_record {
  uint32_t vocab_position;
  char* abbreviation;                  /* own heap copy */
  uint32_t likelihood;
} vq_morph_vocab_record;

/* The vocabulary word a fuzzy lookup found. */
typedef struct vq_morph_fuzzy_record {
  uint32_t vocab_position;
  char* word;                          /* own heap copy */
} vq_morph_fuzzy_record;

/* A categorization regex library that matched a word. */
typedef struct vq_morph_catregex_record {
  char* library_name;                  /* own heap copy */
  uint32_t item_position;              /* in the analyzer's categorization list */
  char* abbreviation;                  /* own heap copy */
  uint32_t likelihood;
} vq_morph_catregex_record;

/* A default category given to a word. */
typedef struct vq_morph_default_record {
  char* abbreviation;                  /* own heap copy */
  uint32_t likelihood;
} vq_morph_default_record;

/* Records of one word slot: growable heap arrays with their counts. */
typedef struct vq_morph_word_slot {
  vq_morph_norm_record* norms;
  uint32_t norm_count, norm_capacity;
  vq_morph_vocab_record* vocab;
  uint32_t vocab_count, vocab_capacity;
  vq_morph_fuzzy_record* fuzzy;
  uint32_t fuzzy_count, fuzzy_capacity;
  vq_morph_catregex_record* catregex;
  uint32_t catregex_count, catregex_capacity;
  uint32_t num_check;
  vq_morph_default_record* defaults;
  uint32_t default_count;
} vq_morph_word_slot;

/* The info object of one analysis (vq_morph_analyzer_info in tamsel.h);
** caller-owned. */
struct vq_morph_analyzer_info {
  struct vq_chop_result* chop;         /* own deep copy of the chop result, or none */
  uint32_t word_count;                 /* words of the chop copy */
  uint32_t flags;                      /* the analysis flags */
  uint32_t normalization_count;
  uint32_t any_normalization_matched;
  char** uppercased;                   /* uppercased_count heap texts, or none */
  uint32_t uppercased_count;
  uint32_t vocab_count;
  uint32_t any_vocab_found;
  uint32_t* fuzzy_used;                /* vocab_count flags, or none */
  uint32_t categorization_count;
  uint32_t any_categorization_matched;
  vq_morph_word_slot slots[VQ_MORPH_MAX_WORDS];
  struct vq_word_list* words;          /* own heap copy of the final list, or none */
};
typedef struct vq_morph_analyzer_info vq_morph_analyzer_info;

/* ---- analyzers ---------------------------------------------------------- */

/* Clears an analyzer: not set, counts 0, arrays none, number check 1,
** uppercase 1, chopper none, number category "NUM". Also its release. 0. */
int vqi_morph_analyzer_init(vq_session* h, vq_morph_analyzer* analyzer);
/* Stores the settings (arrays borrowed) and marks the analyzer set. 0. */
int vqi_morph_analyzer_set(vq_session* h, vq_morph_analyzer* analyzer,
                           uint32_t normalization_count, const uint32_t* normalization,
                           vq_cat_regexlib* const* cat_items, uint32_t cat_item_count,
                           const vq_ptrarray* default_categories, uint32_t number_check,
                           uint32_t uppercase, uint32_t chopper_index, uint32_t vocab_count,
                           const vq_defn_vocab* vocabs,
                           const vq_fuzzy_vocab_lookup_params* fuzzy);

/* ---- analysis ----------------------------------------------------------- */

/* Analyses the first 128 words of chop into *out (a list in the handle's
** work-area arena, valid until the next analysis on the handle). flags:
** VQ_MORPH_KEEP_TEXT, VQ_MORPH_DROP_EMPTY (the emptied words are also
** removed from chop). info (or none) receives every step. -703 for an
** analyzer not set, -600, or a library's failure. */
int vqi_morph_analyze(vq_session* h, const vq_morph_analyzer* analyzer,
                      struct vq_chop_result* chop, uint32_t flags, struct vq_word_list** out,
                      vq_morph_analyzer_info* info);
/* Prepares the first 128 words only (work-area buffers, vqi_morph_word_get)
** and with VQ_MORPH_DROP_EMPTY removes the empty ones from chop. */
int vqi_morph_words_normalize(vq_session* h, const vq_morph_analyzer* analyzer,
                              struct vq_chop_result* chop, uint32_t flags);
/* The prepared text of word i of the last analysis or normalization on the
** handle, or none past the prepared count. */
const char* vqi_morph_word_get(vq_session* h, uint32_t i);
/* Number of words the last analysis prepared. */
uint32_t vqi_morph_prepared_count(vq_session* h);

/* ---- info --------------------------------------------------------------- */

/* A new, empty info (0 or -600); frees every record, text, the chop copy
** and the word-list copy, then the record (none accepted). An info that
** received an analysis holds pieces of its handle's pools: free it before
** the handle is closed. */
int vqi_morph_analyzer_info_create(vq_morph_analyzer_info** out);
int vqi_morph_analyzer_info_free(vq_morph_analyzer_info* info);
/* Chopped word index of a final-list position (see tmmorphinfo.cc); -1 for
** a position that does not fit a signed 32-bit integer. */
int32_t vqi_morph_analyzer_info_chop_index_get(vq_session* h, uint32_t flags,
                                               const vq_morph_analyzer_info* info,
                                               uint32_t position);

/* The analysis's own recording into an info (tmmorphinfo.cc): begin
** replaces the arrays of an earlier run and clears its records; the _add
** calls append one record to word slot word (< 128); defaults_set replaces
** the word's default-category records by those of list (or defaults);
** finish keeps a heap copy of the final list. 0 or -600. */
int vqi_morph_info_begin(vq_session* h, const vq_morph_analyzer* analyzer,
                         const struct vq_chop_result* chop, uint32_t flags,
                         vq_morph_analyzer_info* info);
int vqi_morph_info_norm_add(vq_morph_analyzer_info* info, uint32_t word, uint32_t position,
                            const char* text, uint32_t matched);
int vqi_morph_info_vocab_add(vq_morph_analyzer_info* info, uint32_t word, uint32_t position,
                             const char* abbreviation, uint32_t likelihood);
int vqi_morph_info_fuzzy_add(vq_morph_analyzer_info* info, uint32_t word, uint32_t position,
                             const char* entry_word);
int vqi_morph_info_catregex_add(vq_morph_analyzer_info* info, uint32_t word, const char* name,
                                uint32_t position, const char* abbreviation,
                                uint32_t likelihood);
int vqi_morph_info_defaults_set(vq_morph_analyzer_info* info, uint32_t word,
                                const vq_ptrarray* list, const vq_ptrarray* defaults);
int vqi_morph_info_finish(vq_session* h, vq_morph_analyzer_info* info,
                          const struct vq_word_list* list);

#endif /* VQI_MORPH_H */

