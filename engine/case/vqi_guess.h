/*
** The locale guess: which locale of a set a text belongs to, scored with
** the locale-guess definition (type 5) of one name in every candidate
** locale.
**
**   tmlcgdef.cc   the type part (vq_guess_defn_part, core's vqi_defn.h):
**                 patterns, life cycle, copy, compare, configuring, the
**                 data-type defaults and the language-guess rebase
**   tmlcgfile.cc  the definition document: its two format levels
**   tmguess.cc    the run time (candidates, the three pieces of evidence
**                 and their combination) and the run back ends
**   tmguessinfo.cc the info object and its getters
**   tmlcgapi.cc   the editing calls of the type part
**
** A locale's score chains three pieces of evidence by a probabilistic or:
** its language-guess score, its known-pattern regex score and, with word
** analysis, the score of its guess patterns over the analysed words.
*/
#ifndef VQI_GUESS_H
#define VQI_GUESS_H

#include <stdint.h>

#include "vqi_chop.h"
#include "vqi_defn.h"
#include "vqi_lang.h"
#include "vqi_morph.h"
#include "vqi_parse.h"
#include "vqi_parser.h"
#include "vqi_session.h"

#define VQ_GUESS_TYPE_NAME "Locale Guess"
/* Category names of a pattern, without their terminator. */
#define VQ_GUESS_CATEGORY_MAX 128
#define VQ_GUESS_CATEGORY_BUFFER (VQ_GUESS_CATEGORY_MAX + 1)
/* Analysed words that patterns can match (the used-word marks). */
#define VQ_GUESS_MARKED_WORDS 32u
/* The text of a match entry. */
#define VQ_GUESS_ENTRY_TEXT_BUFFER 1032
/* Guess scores run from 0 to this. */
#define VQ_GUESS_SCORE_MAX 1000.0

/* The format levels of the definition document. */
#define VQ_GUESS_LEVEL_OLD 0
#define VQ_GUESS_LEVEL_NEW 8

/* Guess-pattern likelihoods (0 "Always" .. 6 "Never") and the known-pattern
** regex-library likelihoods (0 "Very High" .. 5 "Never"). A stored value
** outside its scale weighs and is written as "Medium". */
#define VQ_GUESS_LIKELIHOOD_COUNT 7u
#define VQ_GUESS_LIKELIHOOD_MEDIUM 3u
#define VQ_GUESS_REGEX_LIKELIHOOD_MEDIUM 2u

/* Pattern modes. */
#define VQ_GUESS_MODE_ELEMENT 0u
#define VQ_GUESS_MODE_PHRASE 1u

/* Kinds of a pattern record of the info. */
#define VQ_GUESS_RECORD_NONE 0u
#define VQ_GUESS_RECORD_PHRASE 1u
#define VQ_GUESS_RECORD_ELEMENT 2u

/* Catalogue messages of the type. */
#define VQ_MSG_GUESS_MEMORY 29          /* what was being allocated */
#define VQ_MSG_GUESS_VOCAB 106          /* vocabulary name, definition name */
#define VQ_MSG_GUESS_REGEXLIB 108       /* regex library name, definition name */
#define VQ_MSG_GUESS_NO_VOCAB 191       /* type name, definition name */
#define VQ_MSG_GUESS_SETTING 200        /* property or column, document type, type name, name */
#define VQ_MSG_GUESS_WORD 1351          /* field, type name, definition name, word */
#define VQ_MSG_GUESS_LANG_DEFN 1390     /* property, type name, definition name, the name */
#define VQ_MSG_GUESS_NO_DEFAULT_CATS 1556 /* type name, definition name */
#define VQ_MSG_GUESS_ROOT_CATEGORY 1844 /* type name, definition name, category */
#define VQ_MSG_GUESS_SOUGHT_CATEGORY 2150 /* type name, definition name, category */
#define VQ_MSG_GUESS_ALGORITHM 2151     /* type name, definition name, level */
#define VQ_MSG_GUESS_NO_PATTERNS 2152   /* type name, definition name */

/* One guess pattern of a definition. */
typedef struct vq_guess_pattern {
  char root_cat[VQ_GUESS_CATEGORY_BUFFER];
  char sought_cat[VQ_GUESS_CATEGORY_BUFFER];
  uint32_t root_cat_index;   /* in the pattern's grammar, -1 */
  uint32_t sought_cat_index; /* -1 */
  uint32_t grammar;          /* grammar library (type 1), -1 for none */
  uint32_t mode;             /* VQ_GUESS_MODE_* */
  uint32_t likelihood;       /* 0..6 as stored */
  uint32_t stop;
  vq_parser* parser;         /* built at configuration for a pattern with a grammar */
  vq_parse_opt_params opt_params;
} vq_guess_pattern;

/* ---- the type part (tmlcgdef.cc) ------------------------------------------ */

/* The part of a type-5 definition, none for another record. */
vq_guess_defn_part* vqi_guess_defn_part_of(const vq_defn* defn);
/* The words and weights of the two scales ("Medium" for a value outside). */
const char* vqi_guess_likelihood_word(uint32_t likelihood);
double vqi_guess_likelihood_weight(uint32_t likelihood);
/* The index of word on the seven-word scale, -1 for another word. */
int32_t vqi_guess_likelihood_parse(const char* word);
double vqi_guess_regex_likelihood_weight(uint32_t likelihood);
const char* vqi_guess_regex_likelihood_word(uint32_t likelihood);
int32_t vqi_guess_regex_likelihood_parse(const char* word);

/* A pattern with the defaults: no grammar, empty names, Element, Medium,
** stop off, the default parse values. */
void vqi_guess_pattern_init(vq_guess_pattern* pattern);
/* Releases the pattern's parser and, unless no_refs, its grammar (index
** -1 afterwards). 0 or the first failure. */
int vqi_guess_pattern_free(vq_session* h, vq_guess_pattern* pattern, uint32_t no_refs);
/* A known-word vocabulary or known-pattern regex library given back (none
** for an entry of -1); 0 or the unload's failure. */
int vqi_guess_vocab_release(vq_session* h, uint32_t index);
int vqi_guess_regexlib_release(vq_session* h, uint32_t index);
/* The language-guess definition a locale-guess definition names, or -708
** for none. Its index is one of the definition's own locale, where it was
** looked up, so that an inherited definition names what its own locale
** gives it. */
int vqi_guess_defn_lang_defn_get(vq_session* h, const vq_defn* defn, vq_defn** lang);
/* Prepares the definition for the run (write lock taken and given back). */
int vqi_guess_defn_configure(vq_session* h, vq_defn* defn);

/* ---- the run time (tmguess.cc) ------------------------------------------- */

/* The handle's work area. */
typedef struct vq_guess_context {
  int32_t* locales;          /* candidate locale codes */
  vq_defn** defns;           /* their definitions */
  uint32_t* indexes;         /* their definitions' indexes in their locales */
  uint32_t* origins;         /* the caller's position each came from */
  uint32_t capacity;
  vq_solution_list solutions;
  uint8_t used[VQ_GUESS_MARKED_WORDS];
} vq_guess_context;

struct vq_guess_info;
struct vq_guess_locale_record;

int vqi_guess_locale_run(vq_session* h, vq_defn* defn, vq_guess_context* area, const char* text,
                         const int32_t* locales, const uint32_t* min_scores, uint32_t count,
                         int32_t* guessed, uint32_t* best, struct vq_guess_info* info);
int vqi_guess_locale_score(vq_session* h, vq_defn* defn, vq_guess_context* area,
                           const char* text, uint32_t* score,
                           struct vq_guess_locale_record* record);

/* Back ends of the locale family's four calls (no minimum scores, no info
** passed by those). */
int vqi_guess_locale_by_name(vq_session* h, const char* name, const char* data,
                             const int32_t* locale_set, struct vq_guess_info* info,
                             uint32_t count, int32_t* guessed);
int vqi_guess_locale_by_index(vq_session* h, uint32_t index, const char* data,
                              const int32_t* locale_set, struct vq_guess_info* info,
                              uint32_t count, int32_t* guessed);
int vqi_guess_locale_score_by_name(vq_session* h, const char* name, const char* data,
                                   int32_t locale, int32_t* score, struct vq_guess_info* info);
int vqi_guess_locale_score_by_index(vq_session* h, uint32_t index, const char* data,
                                    int32_t locale, int32_t* score, struct vq_guess_info* info);

/* ---- the info object (tmguessinfo.cc) ------------------------------------- */

/* A known-pattern regex library's record: the language guess's. */
typedef vq_lang_known_record vq_guess_regexlib_record;

typedef struct vq_guess_match_entry {
  char text[VQ_GUESS_ENTRY_TEXT_BUFFER];
  vq_solution_list solutions; /* phrase entries: self-contained copies */
} vq_guess_match_entry;

typedef struct vq_guess_pattern_record {
  uint32_t kind; /* VQ_GUESS_RECORD_* */
  double score;
  uint32_t matched;
  uint32_t stop;
  vq_morph_analyzer_info* analyzer_info; /* the locale record's, borrowed */
  uint32_t entry_count;
  vq_guess_match_entry* entries;
} vq_guess_pattern_record;

typedef struct vq_guess_locale_record {
  uint32_t locale_code;
  vq_language_guess_info* lang_info;
  vq_morph_analyzer_info* analyzer_info;
  uint32_t known_count;
  vq_guess_regexlib_record* known;
  vq_chop_result chopped;
  uint32_t word_analysis_done;
  uint32_t pattern_count;
  vq_guess_pattern_record* patterns;
  uint32_t pattern_capacity; /* records allocated */
  double language_score, regex_score, vocab_score, pattern_score;
  double language_weighted, regex_weighted, vocab_weighted, pattern_weighted;
  double final_score;
} vq_guess_locale_record;

struct vq_guess_info {
  uint32_t locale_count;
  vq_guess_locale_record* locales;
};
typedef struct vq_guess_info vq_guess_info;

/* Frees every record and what it holds; the object stays, empty. */
void vqi_guess_info_empty(vq_guess_info* info);
/* Appends an element match (the chopped word of analysed word) or a phrase
** match (copies of the solutions, the first one's words) to a pattern
** record. 0, -600 or -800. */
int vqi_guess_info_element_record(vq_session* h, const vq_defn* defn,
                                  vq_guess_locale_record* locale, vq_guess_pattern_record* record,
                                  uint32_t word);
int vqi_guess_info_phrase_record(vq_session* h, vq_guess_locale_record* locale,
                                 vq_guess_pattern_record* record,
                                 const vq_solution_list* solutions);

#endif /* VQI_GUESS_H */
