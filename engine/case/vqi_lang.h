/*
** Language guess: character n-gram profiles (tmngram.cc), the type part of
** language-guess definitions with its training (tmlngdef.cc, editing in
** tmlngapi.cc) and the scorer with its info object (tmlang.cc).
**
** A profile counts the runs of `window` consecutive code points of texts.
** A definition owns one, trained from its training schemes and converted
** to log-probabilities; the scorer collects the n-grams of the text under
** test into the handle's work area and looks them up in the definition's.
*/
#ifndef VQI_LANG_H
#define VQI_LANG_H

#include <stdint.h>

#include "vqi_containers.h"
#include "vqi_defn.h"
#include "vqi_session.h"

/* ---- n-gram profiles ---------------------------------------------------- */

/* Option bits of a profile. */
#define VQ_NGRAM_CASE_SENSITIVE 0x1u    /* the text is taken as it is, not upper-cased */
#define VQ_NGRAM_BOOKENDS 0x2u          /* begin marker 2 before, end marker 3 after */
#define VQ_NGRAM_SQUASH_WHITESPACE 0x4u /* a run of white space counts as one 32 */
#define VQ_NGRAM_DEFAULT_OPTIONS 6u
#define VQ_NGRAM_DEFAULT_WINDOW 3u
#define VQ_NGRAM_BEGIN 2u
#define VQ_NGRAM_END 3u
/* The best value of a profile never converted, and of an empty one. */
#define VQ_NGRAM_NO_BEST (-9999999.0)
/* Code points taken from one text (markers not counted), and the array. */
#define VQ_NGRAM_TEXT_CHARS 256u
#define VQ_NGRAM_CODEPOINTS 260u
/* Texts are worked on in buffers of this many bytes, terminator included. */
#define VQ_NGRAM_TEXT_BUFFER 1025u
#define VQ_NGRAM_TEXT_LIMIT 1024u

enum { VQ_NGRAM_FORM_COUNT = 0, VQ_NGRAM_FORM_LOG = 1 };

/* One group of a profile's packed index (below): one cache line of keys
** and their log-probabilities, filled in slot order. */
#define VQ_NGRAM_NARROW_GROUP 5u
#define VQ_NGRAM_WIDE_GROUP 4u
typedef struct vq_ngram_narrow_group {
  uint32_t keys[VQ_NGRAM_NARROW_GROUP];
  uint32_t unused;
  double values[VQ_NGRAM_NARROW_GROUP];
} vq_ngram_narrow_group;
typedef struct vq_ngram_wide_group {
  uint64_t keys[VQ_NGRAM_WIDE_GROUP];
  double values[VQ_NGRAM_WIDE_GROUP];
} vq_ngram_wide_group;

/* One profile. Entry values: in count form the 32-bit count in the value
** slot, in log form the double's bits. */
typedef struct vq_ngram_profile {
  vq_hash table;  /* byte-string keys of window code points, copied, arena */
  uint32_t total; /* n-gram additions since creation or the last clear */
  uint32_t options;
  uint32_t window;
  double best;
  uint32_t form;
  /* Made by the conversion to log form when every n-gram fits (window of
  ** at most 3, code points below 2^21): an open-addressed copy of the
  ** table, each n-gram packed into one key beside its log-probability,
  ** that lookups probe instead of the table; the n-grams whose code points
  ** are all below 1024 in one part (32-bit keys), the others in the other
  ** (64-bit keys; tmngram.cc). Freed by clear and free; none otherwise. */
  vq_ngram_narrow_group* index_narrow;
  vq_ngram_wide_group* index_wide;
  uint32_t index_narrow_groups; /* groups of one cache line */
  uint32_t index_wide_groups;
  uint32_t index_window; /* window the keys were packed for */
} vq_ngram_profile;

/* The keys of one n-gram of at most three code points into packed indexes,
** with their hashes: made once for a text and looked up in any profile. */
#define VQ_NGRAM_NO_WIDE UINT64_MAX
#define VQ_NGRAM_NO_NARROW UINT32_MAX
typedef struct vq_ngram_key {
  uint64_t wide;        /* VQ_NGRAM_NO_WIDE for a window over 3 */
  uint32_t narrow;      /* VQ_NGRAM_NO_NARROW when a code point is 1024 or more */
  uint32_t wide_hash;   /* picks the key's group */
  uint32_t narrow_hash;
} vq_ngram_key;

/* The n-grams of one text, each once, in the order in which a count-form
** profile updated from that text alone lists them (its iterator's order),
** with their counts, where each first occurs and their keys. */
typedef struct vq_ngram_text {
  uint32_t options;
  uint32_t window;
  uint32_t total;                          /* n-gram positions */
  uint32_t count;                          /* distinct n-grams */
  uint32_t length;                         /* code points, markers included */
  uint32_t codepoints[VQ_NGRAM_CODEPOINTS];
  uint16_t start[VQ_NGRAM_CODEPOINTS];     /* first position of each */
  uint32_t frequency[VQ_NGRAM_CODEPOINTS];
  vq_ngram_key keys[VQ_NGRAM_CODEPOINTS];
} vq_ngram_text;

/* The profile walked and the entry the iterator stands at (none past the
** last). It owns nothing. */
typedef struct vq_ngram_iterator {
  vq_ngram_profile* profile;
  vq_hash_entry* entry;
} vq_ngram_iterator;

/* Creation (-600, *out none) and freeing (none accepted). h may be none. */
int vqi_ngram_profile_create(vq_session* h, vq_ngram_profile** out);
int vqi_ngram_profile_free(vq_session* h, vq_ngram_profile* profile);
/* Every entry removed, total 0, count form; options, window, best stay. */
int vqi_ngram_profile_clear(vq_session* h, vq_ngram_profile* profile);
int vqi_ngram_profile_options_get(vq_session* h, const vq_ngram_profile* p, uint32_t* options);
int vqi_ngram_profile_options_set(vq_session* h, vq_ngram_profile* p, uint32_t options);
int vqi_ngram_profile_window_size_get(vq_session* h, const vq_ngram_profile* p, uint32_t* window);
int vqi_ngram_profile_window_size_set(vq_session* h, vq_ngram_profile* p, uint32_t window);
int vqi_ngram_profile_total_count_get(vq_session* h, const vq_ngram_profile* p, uint32_t* count);
int vqi_ngram_profile_unique_count_get(vq_session* h, const vq_ngram_profile* p, uint32_t* count);
int vqi_ngram_profile_form_get(vq_session* h, const vq_ngram_profile* p, uint32_t* form);
/* One occurrence of key (window code points) with weight: its count grows
** by weight (modulo 2^32), total by 1. -1 when it cannot be inserted. */
int vqi_ngram_profile_add(vq_session* h, vq_ngram_profile* p, const uint32_t* key,
                          uint32_t weight);
/* Every n-gram of a UTF-8 text with weight; -10000 (nothing added) for a
** text that is not valid UTF-8, -1 when an n-gram cannot be inserted. */
int vqi_ngram_profile_update(vq_session* h, vq_ngram_profile* p, const char* text,
                             uint32_t weight);
/* The n-grams of a UTF-8 text as vqi_ngram_profile_update would count
** them under options and window, into *out (the text is upper-cased first
** unless the options say case-sensitive); -10000 for a text that is not
** valid UTF-8. */
int vqi_ngram_text_collect(vq_session* h, const char* text, uint32_t options, uint32_t window,
                           vq_ngram_text* out);
/* The lookups of every n-gram of a collected text in a profile in log form
** at once: found[i] 0 or 1 with log[i], as vqi_ngram_profile_lookup gives
** them (none is found when the text was collected for another window).
** log[i] is written for every n-gram, with a value of no meaning for one
** not found. -1 for a profile in count form. */
int vqi_ngram_profile_lookup_text(vq_session* h, const vq_ngram_profile* p,
                                  const vq_ngram_text* text, uint32_t* found, double* log);
/* *found 0 (value untouched) or 1 with the count (count form, *count) or
** the log-probability (log form, *log); either out may be none. -1 for
** another form. */
int vqi_ngram_profile_lookup(vq_session* h, const vq_ngram_profile* p, const uint32_t* key,
                             uint32_t* found, uint32_t* count, double* log);
/* Converts to log form and sets best; a profile in log form stays as it
** is. On failure the profile is left in count form with its counts. */
int vqi_ngram_profile_finalize(vq_session* h, vq_ngram_profile* p);

int vqi_ngram_iterator_init(vq_session* h, vq_ngram_profile* p, vq_ngram_iterator* iter);
int vqi_ngram_iterator_done(vq_session* h, const vq_ngram_iterator* iter, uint32_t* done);
/* The current entry's code points (*length of them, at most 256 copied
** into key, which holds 256) and value, then the next entry; -1 at the
** end. */
int vqi_ngram_iterator_next(vq_session* h, vq_ngram_iterator* iter, uint32_t* key,
                            uint32_t* length, uint32_t* count, double* log);

/* ---- the language-guess definition part --------------------------------- */

#define VQ_LANG_OPT_CASE_SENSITIVE 0x1u
#define VQ_LANG_OPT_USE_BOOKENDS 0x2u
#define VQ_LANG_OPT_SQUASH_WHITESPACE 0x4u

/* Likelihoods of known-pattern regex libraries (0..5) and scoring biases
** (0..6); values outside score and are written as these defaults. */
#define VQ_LANG_LIKELIHOOD_COUNT 6u
#define VQ_LANG_LIKELIHOOD_DEFAULT 2u /* "Medium" */
#define VQ_LANG_BIAS_COUNT 7u
#define VQ_LANG_BIAS_DEFAULT 3u /* "Equal" */
#define VQ_LANG_WINDOW_DEFAULT 3u

/* Catalogue messages of the type. */
#define VQ_MSG_LANG_SCHEME 148    /* scheme name, type name, definition name */
#define VQ_MSG_LANG_SETTING 200   /* property, file type, type name, definition name */
#define VQ_MSG_LANG_WORD 1351     /* property, type name, definition name, word */
#define VQ_MSG_LANG_UNTRAINED 1494 /* definition name */

typedef uint32_t vq_regexlib_likelihood;
typedef uint32_t vq_lang_scoring_bias;

typedef struct vq_lang_known_regexlib {
  uint32_t regexlib_index; /* regex library (type 3), -1 for none */
  uint32_t likelihood;     /* a vq_regexlib_likelihood as stored */
} vq_lang_known_regexlib;

typedef struct vq_lang_defn_part {
  uint32_t* training_schemes; /* scheme libraries (type 4), -1 for none */
  uint32_t training_scheme_count;
  uint32_t trained;
  vq_lang_known_regexlib* known_regexlibs;
  uint32_t known_regexlib_count;
  uint32_t window_size;
  uint32_t scoring_bias;
  uint32_t options;
  vq_ngram_profile* profile;
  uint32_t configured;
} vq_lang_defn_part;

/* The part of a type-4 definition, none for another record. */
vq_lang_defn_part* vqi_lang_defn_part_of(const vq_defn* defn);

/* The words and weights of the two scales; "" / the default's for a value
** outside the scale. */
const char* vqi_lang_likelihood_word(uint32_t likelihood);
double vqi_lang_likelihood_weight(uint32_t likelihood);
const char* vqi_lang_bias_word(uint32_t bias);
/* b = bias - 3, 0 for a bias outside the scale. */
int32_t vqi_lang_bias_value(uint32_t bias);

/* A signed decimal number from the start of text (leading white space
** skipped, reading stops at the first other character, no digits give 0),
** held without overflow: values beyond 64 bits stay at the largest. */
int64_t vqi_lang_leading_integer(const char* text);

int vqi_lang_defn_configure(vq_session* h, vq_defn* defn);
int vqi_lang_defn_train(vq_session* h, vq_defn* defn);
int vqi_lang_defn_training_scheme_instantiate(vq_session* h, vq_defn* defn, uint32_t position,
                                              const char* name, uint32_t convert);
uint32_t vqi_lang_defn_training_scheme_options(uint32_t case_sensitive);
int vqi_lang_defn_training_schemes_release(vq_session* h, vq_defn* defn);
int vqi_lang_defn_training_scheme_replace(vq_session* h, vq_defn* defn, const char* current,
                                          uint32_t position, const char* name,
                                          uint32_t case_sensitive);
/* Reading list documents, shared by the two guess types: the first
** embedded document of a file type (none), a column's index (-1 for
** none), a record's text field (none when the record lacks it). */
const struct vq_xml* vqi_lang_doc_embedded(const struct vq_xml* element, const char* file_type);
int32_t vqi_lang_doc_column(const struct vq_xml* doc, const char* name);
const char* vqi_lang_doc_text(const struct vq_xml* doc, int32_t r, int32_t col);
/* Gives one list entry's library back (nothing for an entry of none); 0
** or the release's failure. */
int vqi_lang_defn_regexlib_release(vq_session* h, uint32_t index);
int vqi_lang_defn_scheme_release(vq_session* h, uint32_t index);

/* ---- the scorer ----------------------------------------------------------- */

typedef struct vq_lang_preproc_record {
  char text[VQ_NGRAM_TEXT_BUFFER];
  uint32_t matched;
} vq_lang_preproc_record;

typedef struct vq_lang_input_ngram {
  char text[VQ_NGRAM_TEXT_BUFFER];
  uint32_t* codepoints; /* heap copy */
  uint32_t length;
  uint32_t frequency;
} vq_lang_input_ngram;

typedef struct vq_lang_known_record {
  char name[VQ_NGRAM_TEXT_BUFFER];
  uint32_t likelihood;
  uint32_t covered;
  double score; /* contribution x 1000 */
} vq_lang_known_record;

typedef struct vq_language_guess_info {
  uint32_t defn_index;
  uint32_t preproc_count;
  vq_lang_preproc_record* preproc;
  uint32_t any_preproc_matched;
  char cased[VQ_NGRAM_TEXT_BUFFER];
  uint32_t codepoints[VQ_NGRAM_TEXT_CHARS];
  uint32_t codepoint_count;
  vq_lang_input_ngram* ngrams;
  uint32_t ngram_count;
  vq_lang_known_record* known;
  uint32_t known_count;
  double ngram_raw;
  double regex_raw;
  double ngram_bias;
  double regex_bias;
  double ngram_weighted;
  double regex_weighted;
  double final_score;
} vq_language_guess_info;

/* The handle's work area: the n-grams of the last text scored, and what
** they were collected from. They depend only on the text, the options and
** window and the current locale's casing, so scoring the same text under
** several definitions collects it once. */
typedef struct vq_language_guess_context {
  vq_ngram_text ngrams;
  uint32_t ngrams_filled;                  /* 1 when ngrams hold the text below */
  int32_t ngrams_locale;                   /* current locale they were cased in */
  char ngrams_source[VQ_NGRAM_TEXT_BUFFER]; /* the cased text they came from */
  /* The last text upper-cased for a run, and its upper-cased form. */
  uint32_t folded_filled;
  int32_t folded_locale;
  char folded_source[VQ_NGRAM_TEXT_BUFFER];
  char folded_text[VQ_NGRAM_TEXT_BUFFER];
} vq_language_guess_context;

/* Releases what the info object holds and zeroes it (kept allocated). */
void vqi_language_guess_info_empty(vq_language_guess_info* info);

int vqi_language_guess_run(vq_session* h, vq_defn* defn, vq_language_guess_context* area,
                           const char* text, uint32_t* score, vq_language_guess_info* info);
int vqi_language_guess_preprocess(vq_session* h, vq_defn* defn, const char* text, char* out,
                                  vq_language_guess_info* info);
int vqi_language_guess_ngram_score(vq_session* h, vq_defn* defn, vq_language_guess_context* area,
                                   const char* cased, double* score,
                                   vq_language_guess_info* info);
int vqi_language_guess_regex_score(vq_session* h, vq_defn* defn, const char* text, double* score,
                                   vq_language_guess_info* info);
/* The regex score of k known-pattern entries over text: 1000 x the mean of
** covered bytes x weight / length, at most 1000, 0 without entries. With
** records, one record per entry is allocated into *records and counted
** into *record_count (-600 when memory is short). */
int vqi_lang_known_regexlibs_score(vq_session* h, const vq_lang_known_regexlib* entries,
                                   uint32_t k, const char* text, double* score,
                                   vq_lang_known_record** records, uint32_t* record_count);

#endif /* VQI_LANG_H */
