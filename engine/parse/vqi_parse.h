/*
** Parsing services that the rest of the engine calls:
**
**   tmparse.cc   the one parse entry (vqi_parse), the handle's parse work
**                area (vq_parse_context) and the back ends of the public
**                parse calls
**   tmpinfo.cc   the public parse info (vq_parse_info) and its getters
**   tmpardef.cc  the type part of parse definitions (vq_parse_defn_part),
**                the per-token part of their tokens, configuring a
**                definition for parsing and the optimisation values of one
**                definition
**   tmparopt.cc  the parse optimisation parameters: the record
**                vq_parse_opt_params with its defaults, checks and its two
**                file forms, and the handle's defaults and user overrides
*/
#ifndef VQI_PARSE_H
#define VQI_PARSE_H

#include <stdint.h>

#include "tamsel.h"
#include "vqi_chop.h"
#include "vqi_defn.h"
#include "vqi_parser.h"
#include "vqi_session.h"

struct vq_xml;

/* ------------------------------------------------------------------------
** Optimisation parameters (tmparopt.cc)
*/

#define VQ_PARSE_OPT_LEVELS_DEFAULT 6u
#define VQ_PARSE_OPT_LEVELS_MIN 5u
#define VQ_PARSE_OPT_LEVELS_MAX 10u
#define VQ_PARSE_OPT_LIMIT_DEFAULT 2800u
#define VQ_PARSE_OPT_INPUT_SHORT 0u
#define VQ_PARSE_OPT_INPUT_LONG 1u
#define VQ_PARSE_OPT_INPUT_AUTOMATIC 2u

/* Property and column names of the file forms. */
#define VQ_PARSE_OPT_P_LEVELS "Levels To Score"
#define VQ_PARSE_OPT_P_LIMIT "Resource Limit"
#define VQ_PARSE_OPT_P_INPUT "Input Length"
#define VQ_PARSE_OPT_C_OVERRIDE "Opt Param Override"

/* Catalogue messages. */
#define VQ_MSG_PARSE_OPT_LEVELS 128 /* value, minimum, maximum */
#define VQ_MSG_PARSE_OPT_LIMIT 129  /* value */
#define VQ_MSG_PARSE_OPT_INPUT 1359 /* value */

/* One set of optimisation values. override: 1 when the record's own
** values apply (not used in the handle's records). */
typedef struct vq_parse_opt_params {
  uint32_t override_on;
  uint32_t levels_to_score;
  uint32_t resource_limit;
  uint32_t input_length;
} vq_parse_opt_params;

/* Heap record with the defaults: 0 or -600 (*out none). The handle's two
** records are made and copied through the void* forms of vqi_workareas.h. */
int vqi_parse_opt_params_record_create(vq_parse_opt_params** out);
void vqi_parse_opt_params_record_free(vq_parse_opt_params* params);
void vqi_parse_opt_params_init(vq_parse_opt_params* params);
void vqi_parse_opt_params_record_copy(const vq_parse_opt_params* source,
                                      vq_parse_opt_params* destination);
/* *differs 1 when a value differs (the override flag is not compared). */
int vqi_parse_opt_params_compare(vq_session* h, const vq_parse_opt_params* a,
                                 const vq_parse_opt_params* b, uint32_t* differs);
/* out: the record's override flag and, per value, the record's when its
** override is on, else the handle's default. */
int vqi_parse_opt_params_resolve(vq_session* h, const vq_parse_opt_params* params,
                                 vq_parse_opt_params* out);
uint32_t vqi_parse_opt_params_levels_to_score_get(vq_session* h, const vq_parse_opt_params* p);
uint32_t vqi_parse_opt_params_resource_limit_get(vq_session* h, const vq_parse_opt_params* p);
uint32_t vqi_parse_opt_params_input_length_get(vq_session* h, const vq_parse_opt_params* p);
/* Turning the override on from off copies the handle's defaults first. */
int vqi_parse_opt_params_override_set(vq_session* h, vq_parse_opt_params* params, uint32_t flag);

/* The checks: 0, or -802 recorded with message 128, 129 or 1359. */
int vqi_parse_opt_params_levels_check(vq_session* h, uint32_t value);
int vqi_parse_opt_params_resource_limit_check(vq_session* h, uint32_t value);
int vqi_parse_opt_params_input_length_check(vq_session* h, uint32_t value);

/* "Short", "Long", "Automatic" (any value above 1). */
const char* vqi_parse_opt_params_input_length_name(uint32_t value);
/* "Long" 1, "Short" 0, any other text 2. */
uint32_t vqi_parse_opt_params_input_length_parse(const char* text);

/* Property form (parse and identification definitions). */
int vqi_parse_opt_params_props_read(vq_session* h, const struct vq_xml* doc,
                                    vq_parse_opt_params* params);
int vqi_parse_opt_params_props_write(vq_session* h, struct vq_xml* doc,
                                     const vq_parse_opt_params* params);
/* Record form (data records of identification, extraction and
** locale-guess definitions). fields: the caller's field array of
** *capacity entries, grown to first + 4 when smaller (-600). */
int vqi_parse_opt_params_layout_add(vq_session* h, struct vq_xml* doc, uint32_t first,
                                    vq_xml_field** fields, uint32_t* capacity, uint32_t* added);
int vqi_parse_opt_params_record_read(vq_session* h, const struct vq_xml* doc, int32_t record,
                                     vq_parse_opt_params* params);
int vqi_parse_opt_params_record_fill(vq_session* h, const vq_parse_opt_params* params,
                                     uint32_t first, vq_xml_field* fields);

/* The handle's values (never none once the handle is made). */
vq_parse_opt_params* vqi_parse_opt_defaults(vq_session* h);
vq_parse_opt_params* vqi_parse_opt_user(vq_session* h);

/* ------------------------------------------------------------------------
** Optimisation values of one parse definition (tmpardef.cc). index: a
** parse definition of the current locale. The setters switch the override
** on (levels and limit checked first) and clear the configured flag.
*/

int vqi_parse_opt_params_defn_override_get(vq_session* h, uint32_t index, uint32_t* flag);
int vqi_parse_opt_params_defn_override_set(vq_session* h, uint32_t index, uint32_t flag);
int vqi_parse_opt_params_defn_levels_get(vq_session* h, uint32_t index, uint32_t* value);
int vqi_parse_opt_params_defn_levels_set(vq_session* h, uint32_t index, uint32_t value);
int vqi_parse_opt_params_defn_resource_limit_get(vq_session* h, uint32_t index, uint32_t* value);
int vqi_parse_opt_params_defn_resource_limit_set(vq_session* h, uint32_t index, uint32_t value);

/* ------------------------------------------------------------------------
** Parse definitions (tmpardef.cc)
*/

/* Token slots of a parse and the rows of the no-solution work. */
#define VQ_PARSE_TOKEN_SLOTS VQ_PARSED_TOKEN_COUNT
#define VQ_PARSE_TEXT_MAX 1024          /* bytes of a token text */
#define VQ_PARSE_TEXT_BUFFER 1028
#define VQ_PARSE_WORDS_MAX 128          /* analysed words of one parse */
#define VQ_PARSE_TOKEN_CATS_MAX 32      /* categories of one token */
#define VQ_PARSE_ABBR_BUFFER 129        /* category abbreviation and terminator */

/* The type name and the element names of the file form. */
#define VQ_PARSE_TYPE_NAME "Parse"
#define VQ_PARSE_P_ROOT "Sought Category"
#define VQ_PARSE_P_GRAMMAR "Grammar"
#define VQ_PARSE_I_CATREGEX "Categorization Regexlibs"
#define VQ_PARSE_T_CATREGEX "Cat Rlib List"
#define VQ_PARSE_P_UNKNOWN "NoSol Unknown Token"
#define VQ_PARSE_I_NOSOL "NoSol Token"
#define VQ_PARSE_T_NOSOL "NoSol Token"
#define VQ_PARSE_P_NOSOL_NAME "Name"
#define VQ_PARSE_C_MAX_WORDS "MaxWords"
#define VQ_PARSE_I_XCATS "NoSol X Cats"
#define VQ_PARSE_T_XCATS "NoSol X Cats"
#define VQ_PARSE_XCATS_VALUE "Exclude Category"
#define VQ_PARSE_DOC_VERSION "7.0"

/* Catalogue messages of parse definitions. */
#define VQ_MSG_PARSE_DEFN_CAT_MAX 41       /* type name, definition name */
#define VQ_MSG_PARSE_DEFN_ROOT_NO_GRAMMAR 116 /* definition name */
#define VQ_MSG_PARSE_DEFN_NOSOL_DT 118     /* definition name */
#define VQ_MSG_PARSE_DEFN_NOSOL_NAME 119   /* definition name */
#define VQ_MSG_PARSE_DEFN_NOSOL_TOKEN 120  /* name, definition name */
#define VQ_MSG_PARSE_DEFN_NOSOL_CATS 121   /* name, definition name */
#define VQ_MSG_PARSE_DEFN_UNKNOWN 122      /* name, definition name */
#define VQ_MSG_PARSE_DEFN_CAT_NO_GRAMMAR 125 /* definition name */
#define VQ_MSG_PARSE_DEFN_GRAMMAR 190      /* grammar name, type name, definition name */
#define VQ_MSG_PARSE_DEFN_TOKEN_CAT 1474   /* type name, definition name, category */
#define VQ_MSG_PARSE_DEFN_ROOT 1844        /* type name, definition name, root category */
#define VQ_MSG_PARSE_DEFN_SLOTS 1845       /* type name, definition name, slot limit */

/* One category of a parse token: a grammar category abbreviation and, for
** no-solution entries, the most words it may take (0: no limit). */
typedef struct vq_parse_token_cat {
  char abbr[VQ_PARSE_ABBR_BUFFER];
  uint32_t max_words;
} vq_parse_token_cat;

/* The per-token part of a parse token (vq_defn_token.part). A token
** without categories keeps no part (none); read and copy make it. */
typedef struct vq_parse_token_part {
  vq_parse_token_cat cats[VQ_PARSE_TOKEN_CATS_MAX];
  uint32_t cat_count;
} vq_parse_token_part;

struct vq_morph_analyzer;
struct vq_parser;
struct vq_cat_regexlib;

/* The type part of a parse definition (vq_defn.part). */
typedef struct vq_parse_defn_part {
  uint32_t root_category_index;          /* set by configure; -1 */
  char root_category[VQ_PARSE_ABBR_BUFFER];
  uint32_t grammar_index;                /* library type 1; one reference; -1 */
  uint32_t cat_regexlib_count;
  struct vq_cat_regexlib** cat_regexlibs; /* heap items, owned */
  struct vq_morph_analyzer* morph_analyzer; /* filled by configure; owned */
  struct vq_parser* parser;              /* the pattern set; one reference */
  vq_defn_token* nosol_tokens;           /* type-7 token records, owned */
  uint32_t nosol_token_count;            /* 0: no no-solution handling */
  int32_t nosol_unknown_token;           /* -1 for none */
  char (*nosol_xcats)[VQ_PARSE_ABBR_BUFFER]; /* exclusion categories, owned */
  uint32_t nosol_xcat_count;
  vq_parse_opt_params opt_params;
  volatile uint32_t configured;          /* 1 once configure succeeded */
  uint32_t configure_runs;               /* configures that did the work */
} vq_parse_defn_part;

/* The part of a parse definition record (none for another type). */
vq_parse_defn_part* vqi_parse_defn_part_of(const vq_defn* defn);
/* The part of a parse token (none without categories). */
const vq_parse_token_part* vqi_parse_token_part_of(const vq_defn_token* token);

/* Readies the definition for parsing under the knowledge-base write lock
** (grammar and root bound, token categories checked, analyzer settings
** filled, pattern set requested). *defn is re-fetched once the lock is
** back to the state the caller held, since taking the write lock can let
** other handles create definitions and move the record. 0 or the first
** failure (-706 with message 1844 or 1474, -706 with message 1845 for a
** definition whose tokens do not fit the 32 slots). */
int vqi_parse_defn_configure(vq_session* h, const vq_defn** defn);
/* 1 when the definition has no-solution handling, else 0. */
int vqi_parse_defn_nosol_check(const vq_defn* defn);
/* Keeps the no-solution list at one entry per token after a token named
** name (the caller's, in the session encoding) was appended to the
** definition (index in the current locale); -802 for an empty name. */
int vqi_parse_defn_nosol_tokens_extend(vq_session* h, uint32_t index, const char* name);
/* Clears the configured flag of the parse definition index of the current
** locale after an edit whose result is rc, so that its next parse
** configures it again: nothing is done when rc is negative; rc is returned
** unless taking the definition for change fails (tmpardefapi.cc). */
int vqi_parse_defn_configured_clear(vq_session* h, uint32_t index, int rc);

/* ------------------------------------------------------------------------
** The parse entry (tmparse.cc)
*/

struct vq_parse_info;

/* Parses text (UTF-8, at most 1023 bytes) with the parse definition defn,
** writing one value per token of the definition into the 32 entries of
** tokens (entry k carries the data-type token k) and the definition's
** token count (at most 32) into *count. info may be none; a given info is
** a struct vq_parse_info that no parse has filled yet. A negative code on
** failure; 101 or 102 when no solution was found. */
int vqi_parse(vq_session* h, const vq_defn* defn, const char* text, vq_parsed_token* tokens,
              uint32_t* count, void* info);

/* The handle's parse work area (h->parse_context). */
typedef struct vq_parse_context {
  vq_parsed_token tokens[VQ_PARSE_TOKEN_SLOTS]; /* the slots the public calls export */
  vq_solution_list solutions;                   /* the current parse's solutions */
  uint32_t word_taken[VQ_PARSE_WORDS_MAX];      /* no-solution work, per analysed word */
  /* no-solution work: per token, the chopped word given to it, by word */
  vq_chop_piece* token_words[VQ_PARSE_TOKEN_SLOTS][VQ_PARSE_WORDS_MAX];
  uint32_t (*cat_counters)[VQ_PARSE_TOKEN_CATS_MAX]; /* per no-solution token, per category */
  uint32_t cat_counter_capacity;                /* rows of cat_counters; 8 at creation */
} vq_parse_context;

/* One pre-processing step as a parse info records it. */
typedef struct vq_parse_preprocessed_entry {
  char text[VQ_PARSE_TEXT_BUFFER];
  uint32_t matched;
} vq_parse_preprocessed_entry;

/* The public parse info (vq_parse_info in tamsel.h). It owns everything it
** points at: the solutions are copies in storage of their own, so neither
** a later run on the handle nor freeing the info touches the other. */
struct vq_parse_info {
  uint32_t filled;                           /* 1 once a parse filled it */
  uint32_t abandoned;
  char preprocessed_string[VQ_PARSE_TEXT_BUFFER];
  uint32_t preprocessed_count;
  uint32_t any_preprocessing_matched;
  vq_parse_preprocessed_entry* preprocessed; /* one per pre-processing library */
  vq_chop_result chop_result;                /* the chop the tokens were built from */
  uint32_t chop_result_made;
  vq_chop_result chopped;                    /* the chop before analysis */
  uint32_t chopped_made;
  vq_solution_list solutions;                /* own copies */
  uint32_t solutions_made;
  int32_t best_index;                        /* position of the best solution, -1 */
  char (*token_names)[VQ_PARSE_TEXT_BUFFER - 3]; /* 1025 bytes each */
  uint32_t token_name_count;
  struct vq_morph_analyzer_info* morph_info; /* owned */
};
typedef struct vq_parse_info vq_parse_info;

/* The work area's life cycle (vqi_workareas.h forms). */
int vqi_parse_context_create(void** area);
int vqi_parse_context_free(void* area);

/* The info's life cycle (tmpinfo.cc). create: every field empty and a new
** analysis record; 0 or -600 (nothing left). free: none accepted. */
int vqi_parse_info_create(vq_parse_info** out);
void vqi_parse_info_free(vq_parse_info* info);
/* Empties what a parse filled in (a new analysis record replaces the old
** one); the info can then be filled again. */
void vqi_parse_info_reset(vq_parse_info* info);
/* Keeps the run's solution list in the info as copies and its best
** solution's position; 0 or -600. */
int vqi_parse_info_solutions_keep(vq_session* h, vq_parse_info* info,
                                  const vq_solution_list* list, const vq_solution* best);

#endif /* VQI_PARSE_H */
