/*
** Extraction: the type part of extraction definitions (type 1), the
** handle's extraction work area, the info object that the with-info calls
** fill, and the run time that splits one input into the named tokens of
** the definition's data type.
**
** An extraction first gives the phrases that the known-word schemes find
** to their tokens, then (with the parser switch on) lets the extraction
** patterns look for their sought categories over the runs of words that
** are still free, keeps the best combination of matches that share no
** word (tmextsrch.cc), and finally hands every word that nothing took to
** the default token. Texts that go into one token are joined by the
** definition's separator; a token text never exceeds 1024 bytes and is
** never cut inside a UTF-8 sequence.
*/
#ifndef VQI_EXTRACT_H
#define VQI_EXTRACT_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_chop.h"
#include "vqi_containers.h"
#include "vqi_defn.h"
#include "vqi_ident_doc.h"
#include "vqi_morph.h"
#include "vqi_parse.h"
#include "vqi_parser.h"

#define VQ_EXTRACT_TYPE_NAME "Extraction"
#define VQ_EXTRACT_NONE 0xFFFFFFFFu
/* Field sizes (bytes without the terminator). */
#define VQ_EXTRACT_TEXT_MAX 128
#define VQ_EXTRACT_SEPARATOR_BUFFER 64
#define VQ_EXTRACT_TOKEN_MAX 1024
#define VQ_EXTRACT_TOKEN_BUFFER 1028
/* Limits. */
#define VQ_EXTRACT_MAX_PATTERNS 256u
#define VQ_EXTRACT_MAX_SOUGHT 64u
#define VQ_EXTRACT_MAX_TOKENS 32u
#define VQ_EXTRACT_MAX_WORDS 128u
#define VQ_EXTRACT_RUN_WORDS 64u
#define VQ_EXTRACT_MAX_MATCHES_DEFAULT 0x7FFFFFFFu
/* Pattern modes. */
#define VQ_EXTRACT_MODE_ELEMENT 0u
#define VQ_EXTRACT_MODE_PHRASE 1u
/* Scheme instance options: bit 0x2 is case-insensitive. */
#define VQ_EXTRACT_SCHEME_SENSITIVE 1u
#define VQ_EXTRACT_SCHEME_INSENSITIVE 3u
#define VQ_EXTRACT_SCHEME_NOCASE_BIT 0x2u

/* Catalogue messages. */
#define VQ_MSG_EXTRACT_MEMORY 29         /* the text of what was being allocated */
#define VQ_MSG_EXTRACT_TOKEN 87          /* token text, data-type name, type name, definition name */
#define VQ_MSG_EXTRACT_SCHEME 148        /* scheme name, type name, definition name */
#define VQ_MSG_EXTRACT_NO_VOCAB 191      /* type name, definition name */
#define VQ_MSG_EXTRACT_COLUMN 200        /* column, file type, type name, definition name */
#define VQ_MSG_EXTRACT_VALUE 1351        /* column, type name, definition name, value */
#define VQ_MSG_EXTRACT_NO_TOKEN 1472     /* type name, definition name */
#define VQ_MSG_EXTRACT_MISSING 1555      /* type name, definition name, what is missing */
#define VQ_MSG_EXTRACT_NO_DEFAULTS 1556  /* type name, definition name */
#define VQ_MSG_EXTRACT_NO_PATTERNS 1557  /* type name, definition name */
#define VQ_MSG_EXTRACT_ROOT_CAT 1844     /* type name, definition name, root category */
/* The sought-category text: 1845 of the catalogue is the parse type's slot
** message, whose arguments differ. */
#define VQ_MSG_EXTRACT_SOUGHT_CAT 2200   /* type name, definition name, sought category */
#define VQ_MSG_EXTRACT_TOO_MANY_TOKENS 2201 /* type name, definition name, token count */
/* The code of a category the pattern's grammar does not have. */
#define VQ_E_EXTRACT_CATEGORY (-706)

/* ---- the type part ------------------------------------------------------ */

typedef struct vq_extraction_sought_cat {
  char cat_abbr[VQ_EXTRACT_TEXT_MAX + 1];
  uint32_t cat_id;   /* index in the pattern's grammar, -1 before configure */
  uint32_t tok_idx;  /* data-type token index */
} vq_extraction_sought_cat;

typedef struct vq_extraction_pattern {
  char root_cat[VQ_EXTRACT_TEXT_MAX + 1];
  uint32_t root_cat_id;
  vq_extraction_sought_cat* sought_cats;  /* heap, sought_cat_count entries */
  uint32_t sought_cat_count;
  uint32_t mode;                          /* VQ_EXTRACT_MODE_* */
  uint32_t weight;
  uint32_t position;
  uint32_t max_matches;                   /* at least 1 */
  uint32_t grammar_index;                 /* grammar library (type 1), -1 none */
  vq_parser* parser;                      /* cached pattern parser, or none */
  vq_parse_opt_params opt_params;
} vq_extraction_pattern;

typedef struct vq_extraction_scheme_ref {
  uint32_t scheme_index;  /* scheme library (type 4), -1 none */
  uint32_t tok_index;     /* data-type token index, -1 none */
} vq_extraction_scheme_ref;

typedef struct vq_extraction_defn_part {
  uint32_t parser_enabled;
  uint32_t multi_token_enabled;
  uint32_t configured;
  char separator[VQ_EXTRACT_SEPARATOR_BUFFER];
  uint32_t default_token;                 /* -1 none */
  uint32_t scheme_count;
  vq_extraction_scheme_ref* schemes;
  vq_morph_analyzer* morph_analyzer;
  uint32_t cat_regexlib_count;
  vq_cat_regexlib** cat_regexlibs;
  uint32_t pattern_count;
  vq_extraction_pattern* patterns;
  uint32_t configure_runs;                /* how often configure ran to the end (tests) */
} vq_extraction_defn_part;

/* The part of an extraction definition, or none. */
vq_extraction_defn_part* vqi_extraction_defn_part_of(const vq_defn* defn);
/* A pattern with its initial values and the given position. */
void vqi_extraction_pattern_init(vq_extraction_pattern* pattern, uint32_t position);
int vqi_extraction_defn_configure(vq_session* h, vq_defn* defn);

/* ---- the combination search (tmextsrch.cc) ------------------------------- */

/* The candidates of one run for the combination search: per candidate the
** words its marks use (bit w for word w of the run) and its score. */
typedef struct vq_extract_candidates {
  uint32_t count;
  const uint64_t* words;
  const int32_t* scores;
} vq_extract_candidates;

/* The sets the search keeps: each a list of candidate indexes, ascending.
** Without multi-token extraction exactly one set (the best); with it every
** maximal set once, in the order of the literal search's first leaf for it,
** and last_set the set that search reaches last. */
typedef struct vq_extract_sets {
  uint32_t count;
  uint32_t capacity;
  uint32_t* first;    /* per set: its first index in members */
  uint32_t* size;     /* per set: its member count */
  int32_t* total;     /* per set: its total score (wrap-around) */
  uint32_t* members;  /* all sets' members, one after another */
  uint32_t member_count;
  uint32_t member_capacity;
  uint32_t last_set;  /* with multi-token: the greedy set of the last candidates */
} vq_extract_sets;

/* Searches the maximal sets of pairwise word-disjoint candidates. sets is
** emptied first (its storage kept). 0 or -600. */
int vqi_extract_sets_search(const vq_extract_candidates* candidates, uint32_t multi,
                            vq_extract_sets* sets);
void vqi_extract_sets_free(vq_extract_sets* sets);

/* ---- the work area ------------------------------------------------------ */

typedef struct vq_extract_context {
  vq_hash mark_table;      /* marks of a match -> its pattern; duplicates kept */
  vq_hash coverage_table;  /* covered words of a combination -> best total */
  vq_parsed_token tokens[VQ_EXTRACT_MAX_TOKENS];
  uint8_t word_states[VQ_EXTRACT_MAX_WORDS];  /* bit 0 taken by patterns, bit 1 known word */
  uint8_t extracted[VQ_EXTRACT_MAX_WORDS];    /* 1: the word went into a token */
  uint32_t run_word_count;
  vq_extract_sets sets;    /* the kept combination(s) of the current run */
  vq_solution_list solutions;
  vq_arena arena;          /* assignment and token arrays, candidate data */
  uint32_t* match_counts;
  uint32_t match_count_capacity;
  uint8_t marks[VQ_EXTRACT_RUN_WORDS];
  uint16_t** assignment_arrays;
  uint32_t assignment_count;
  uint32_t assignment_capacity;
  uint32_t** token_arrays;
  uint32_t token_array_count;
  uint32_t token_array_capacity;
  uint32_t word_tokens[VQ_EXTRACT_RUN_WORDS];  /* per run word: bit t for token t */
  uint32_t token_count;    /* tokens being filled */
} vq_extract_context;

/* ---- the info object ---------------------------------------------------- */

typedef vq_preproc_result vq_extract_preproc_result;

typedef struct vq_extract_known_word {
  uint32_t used;
  uint32_t scheme_index;   /* the library that found it, -1 none */
  char scheme_name[VQ_EXTRACT_TOKEN_MAX + 1];
  uint32_t scheme_position;
  uint32_t token;
  char phrase[VQ_EXTRACT_TOKEN_MAX + 1];
  uint32_t first_word;
  uint32_t last_word;
} vq_extract_known_word;

/* Match record kinds. */
#define VQ_EXTRACT_MATCH_PARSE 1u
#define VQ_EXTRACT_MATCH_WORD 2u

typedef struct vq_extract_match_record {
  uint32_t kind;
  vq_solution_list solutions;  /* copies; empty for a word match */
  char text[VQ_EXTRACT_TOKEN_MAX + 1];
} vq_extract_match_record;

typedef struct vq_extract_pattern_result {
  uint32_t pattern_index;
  vq_extract_match_record* matches;
  uint32_t match_count;
  uint32_t winner;
} vq_extract_pattern_result;

typedef struct vq_extract_iteration {
  vq_morph_analyzer_info* morph_info;  /* none in the final record */
  vq_chop_result run_chop;
  uint32_t run_chop_made;
  vq_extract_pattern_result* pattern_results;
  uint32_t pattern_result_count;
  uint32_t* word_status;               /* one per word of the chopped input */
  uint32_t word_status_count;
} vq_extract_iteration;

struct vq_extract_info {
  uint32_t preproc_count;
  vq_extract_preproc_result* preproc_results;
  uint32_t preproc_any_matched;
  vq_chop_result chopped_input;
  uint32_t chopped_made;
  vq_chop_result remaining_words;
  uint32_t remaining_made;
  uint32_t known_word_count;
  vq_extract_known_word* known_words;
  uint32_t known_word_used_count;
  vq_extract_iteration* iterations;
  uint32_t iteration_count;
};
typedef struct vq_extract_info vq_extract_info;

int vqi_extract_info_create(vq_extract_info** out);
void vqi_extract_info_free(vq_extract_info* info);
/* Releases whatever an earlier run left; the info is empty afterwards. */
void vqi_extract_info_reset(vq_extract_info* info);
/* Appends an iteration record whose word statuses (count entries, all 0)
** and pattern results (patterns entries, each its index) are made; *out
** points at it. 0 or -600. */
int vqi_extract_info_iteration_add(vq_extract_info* info, uint32_t word_count, uint32_t patterns,
                                   vq_extract_iteration** out);
/* Appends a match record to a pattern result: kind, text and, for a parse,
** copies of the solutions. 0 or -600. */
int vqi_extract_info_match_add(vq_session* h, vq_extract_pattern_result* result, uint32_t kind,
                               const char* text, const vq_solution_list* solutions);

/* ---- the run time ------------------------------------------------------- */

/* Runs the extraction of defn over input with the work area ctx. flags
** VQ_STR_CONVERT: input and token texts in the session encoding; 0:
** internal UTF-8. tokens: room for the definition's token count (at most
** 32). *num_tokens: the records written. info may be none. */
int vqi_extract_run(vq_session* h, vq_defn* defn, vq_extract_context* ctx, const char* input,
                    uint32_t flags, vq_parsed_token* tokens, uint32_t* num_tokens,
                    vq_extract_info* info);
/* Appends text to token t of the work area: the separator first when the
** token has text; cut at 1024 bytes on a character boundary. */
void vqi_extract_token_append(vq_extract_context* ctx, const vq_extraction_defn_part* part,
                              uint32_t t, const char* text);
/* The pattern search over the chopped input (tmextsrch.cc). */
int vqi_extract_patterns_run(vq_session* h, const vq_defn* defn, vq_extract_context* ctx,
                             const vq_chop_result* chopped, vq_extract_info* info);

#endif /* VQI_EXTRACT_H */
