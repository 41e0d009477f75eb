/*
** Identification analysis: the type part of identification definitions
** (type 3), the handle's identification work area and the info object that
** the with-info calls fill.
**
** An identification answers one entity value for a whole input: a known
** identity (the trimmed input found in a scheme) decides at once; otherwise
** the patterns, in definition order, add their weights to the scores of
** their entity values, either per analysed word that carries the pattern's
** category or per parse of the words that contains the sought category.
** The unique highest positive score wins; else the default value stands.
**
** Entity-value indexes (a known identity's value_index, a pattern's id_val)
** may name no value: all ones, or an index at or past the value count that
** edits left behind. Every reader goes through vqi_ident_value_at, which
** gives none for both.
*/
#ifndef VQI_IDENT_H
#define VQI_IDENT_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_defn.h"
#include "vqi_ident_doc.h"
#include "vqi_morph.h"
#include "vqi_parse.h"
#include "vqi_parser.h"

#define VQ_IDENT_TYPE_NAME "Identification Analysis"
#define VQ_IDENT_DESC_MAX 1024
#define VQ_IDENT_TEXT_MAX 128
#define VQ_IDENT_STRING_MAX 1024
#define VQ_IDENT_STRING_BUFFER 1028
#define VQ_IDENT_NONE 0xFFFFFFFFu
/* An element search looks at no more words than this. */
#define VQ_IDENT_ELEMENT_WORDS 64u

/* Known identities. */
#define VQ_IDENT_SCHEME_ELEMENT 0x1u
#define VQ_IDENT_CASE_INSENSITIVE 0x2u
/* Patterns. */
#define VQ_IDENT_SEARCH_PHRASE 0x1u

/* Catalogue messages. */
#define VQ_MSG_IDENT_VALUES_EMPTY 146    /* definition name */
#define VQ_MSG_IDENT_KNOWN_COLUMN 147    /* column name, definition name */
#define VQ_MSG_IDENT_SCHEME 148          /* scheme name, type name, definition name */
#define VQ_MSG_IDENT_VALUES_COLUMN 149   /* column name, definition name */
#define VQ_MSG_IDENT_DEFAULT_TWICE 150   /* definition name */
#define VQ_MSG_IDENT_GRAMMAR 190         /* grammar name, type name, definition name */
#define VQ_MSG_IDENT_PATTERN_COLUMN 200  /* column, file type, type name, definition name */
#define VQ_MSG_IDENT_CATEGORY 1463       /* grammar name, category text */
#define VQ_MSG_IDENT_ALGORITHM 1466      /* definition name, 0 */
#define VQ_MSG_IDENT_NO_DEFAULT_CATS 1556 /* type name, definition name */
#define VQ_MSG_IDENT_NO_PATTERNS 1557    /* type name, definition name */
#define VQ_MSG_IDENT_PATTERN_PARSE 1850  /* pattern number, code */
#define VQ_MSG_IDENT_MEMORY 29           /* the text below */
/* The warning a level-8 document without "Grammar" column records. */
#define VQ_W_IDENT_NO_GRAMMAR 200

typedef struct vq_ident_value {
  char desc[VQ_IDENT_DESC_MAX + 1];
  char value[VQ_IDENT_TEXT_MAX + 1];
  uint32_t dflt_flag;
} vq_ident_value;

typedef struct vq_ident_known_identity {
  uint32_t value_index;
  uint32_t scheme_index;
  uint32_t options;
} vq_ident_known_identity;

typedef struct vq_ident_pattern {
  char root_cat[VQ_IDENT_TEXT_MAX + 1];
  char sought_cat[VQ_IDENT_TEXT_MAX + 1];
  uint32_t root_cat_id;
  uint32_t sought_cat_id;
  uint32_t grammar_index;
  uint32_t position;
  uint32_t options;
  uint32_t id_val;
  uint32_t weight;
  uint32_t stop;
  vq_parser* parser;
  vq_parse_opt_params opt_params;
} vq_ident_pattern;

typedef struct vq_identification_defn_part {
  uint32_t value_count;
  vq_ident_value* values;
  uint32_t known_identity_count;
  vq_ident_known_identity* known_identities;
  uint32_t cat_regexlib_count;
  vq_cat_regexlib** cat_regexlibs;
  uint32_t pattern_count;
  vq_ident_pattern* patterns;
  vq_morph_analyzer* morph_analyzer;
  uint32_t configured;
  uint32_t configure_runs; /* how often configure ran (for tests) */
} vq_identification_defn_part;

/* The part of an identification definition, or none. */
vq_identification_defn_part* vqi_identification_defn_part_of(const vq_defn* defn);
/* The entity value at index, or none when the index names no value. */
const vq_ident_value* vqi_ident_value_at(const vq_identification_defn_part* part, uint32_t index);
/* "Dovoviraduv V8" 8, "Dovoviraduv V7" 7, "Dovoviraduv" 5, else 0. */
int32_t vqi_identification_defn_level_from_algorithm(const char* name);

/* A new pattern at position: no grammar, no categories, no value, the
** parse values unset. */
void vqi_ident_pattern_init(vq_ident_pattern* p, uint32_t position);
/* The format level every edit raises a definition to. */
#define VQ_IDENT_EDIT_LEVEL 8

int vqi_identification_defn_configure(vq_session* h, vq_defn* defn);
int vqi_identification_defn_value_get(vq_session* h, const vq_defn* defn, uint32_t index,
                                      vq_ident_value* out);
int vqi_identification_defn_pattern_get(vq_session* h, const vq_defn* defn, uint32_t index,
                                        vq_ident_pattern* out);
int vqi_identification_defn_value_index_find(vq_session* h, const vq_defn* defn,
                                             const char* name, uint32_t* index);
int vqi_identification_defn_pattern_root_cat_get(vq_session* h, const vq_defn* defn,
                                                 uint32_t index, vq_grammar_category** out);
int vqi_identification_defn_pattern_sought_cat_get(vq_session* h, const vq_defn* defn,
                                                   uint32_t index, vq_grammar_category** out);
int vqi_identification_defn_preproc_count_of(vq_session* h, const vq_defn* defn,
                                             uint32_t* count);
int vqi_identification_defn_preproc_count_get(vq_session* h, uint32_t index, uint32_t* count);
int vqi_identification_defn_preproc_regexlib_get(vq_session* h, const vq_defn* defn,
                                                 uint32_t entry, uint32_t* regexlib);

/* ---- the work area ------------------------------------------------------ */

typedef struct vq_ident_state {
  uint32_t parse_state; /* 0 not parsed, 1 with solutions, 2 without */
  uint32_t match_state; /* 0 undecided, 1 matched, 2 not matched */
} vq_ident_state;

typedef struct vq_ident_context {
  vq_solution_list solutions;
  uint32_t score_count;
  uint32_t score_capacity;
  int32_t* scores;
  uint32_t state_count;
  uint32_t state_capacity;
  vq_ident_state* states;
} vq_ident_context;

/* ---- the info object ---------------------------------------------------- */

typedef vq_preproc_result vq_ident_preproc_result;

typedef struct vq_ident_pattern_record {
  uint32_t pattern_index;
  char root_category[VQ_IDENT_TEXT_MAX + 1];
  char sought_category[VQ_IDENT_TEXT_MAX + 1];
  vq_solution_list solutions;
  int32_t weight;
  uint32_t stop_flag;
  char pattern_string[VQ_IDENT_STRING_BUFFER];
} vq_ident_pattern_record;

typedef struct vq_ident_entity_record {
  char value[VQ_IDENT_TEXT_MAX + 1];
  int32_t score;
  uint32_t stop_flag;
  vq_ident_pattern_record* patterns;
  uint32_t pattern_count;
} vq_ident_entity_record;

struct vq_ident_info {
  char known_identity[VQ_IDENT_TEXT_MAX + 1];
  uint32_t known_identity_index;
  uint32_t preproc_count;
  vq_ident_preproc_result* preproc_results;
  uint32_t preproc_any_matched;
  vq_chop_result chop_result;
  uint32_t chop_made;
  vq_chop_result chopped_copy;
  uint32_t chopped_made;
  vq_word_list* word_list;
  vq_ident_entity_record* entities;
  vq_ident_entity_record** snapshots;
  uint32_t entity_count;
  uint32_t snapshot_count;
  uint32_t* abandoned;
  uint32_t abandoned_count;
  vq_morph_analyzer_info* morph_info;
};
typedef struct vq_ident_info vq_ident_info;

int vqi_ident_info_create(vq_ident_info** out);
void vqi_ident_info_free(vq_session* h, vq_ident_info* info);
/* Releases what a run left and makes one empty entity record per value
** and a new analyzer info. 0 or -600. */
int vqi_ident_info_reset(vq_session* h, vq_ident_info* info, uint32_t value_count);
/* Appends a deep copy of the entity records to the snapshots. */
int vqi_ident_info_snapshot(vq_session* h, vq_ident_info* info);
/* Appends a pattern index to the abandoned list. */
int vqi_ident_info_abandoned_add(vq_ident_info* info, uint32_t pattern);
/* Appends a pattern record to entity k (its solutions copied). */
int vqi_ident_info_record(vq_session* h, vq_ident_info* info, uint32_t entity,
                          const char* value, int32_t score, const vq_ident_pattern* pattern,
                          const vq_solution_list* solutions, const char* pattern_string);

/* ---- the run time ------------------------------------------------------- */

int vqi_identify_prepare(vq_session* h, vq_defn* defn, vq_ident_context* ctx, const char* data,
                         char* result, vq_ident_info* info);
int vqi_identify_run(vq_session* h, const vq_defn* defn, vq_ident_context* ctx, const char* text,
                     vq_ident_info* info, char* result);

#endif /* VQI_IDENT_H */
