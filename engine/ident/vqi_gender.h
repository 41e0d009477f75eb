/*
** Gender analysis: the type part of gender definitions (type 2) and of
** their tokens, the handle's gender work area, the info object that the
** with-info calls fill, and the run time.
**
** A gender definition answers a gender value of at most 4 bytes for a
** name. Its parse definition (or extraction definition) splits the name
** into tokens; every token of the gender definition takes the value of
** the input token of its name, chops it into words and scores each word:
** one point per matching pair of vocabulary category and token category
** in each vocabulary that finds the word, else one point per match regex
** library whose rules match the word as chopped. Scores are kept per first
** byte of a value text. The value with the single highest positive score
** wins; otherwise the default value stands.
**
** Format levels: 0 is the old layout (chopper, normalization regex
** libraries and vocabularies once per definition, copied into every token
** when it is read and not written back by the tokens), 9 the per-token
** layout. The level only rises.
*/
#ifndef VQI_GENDER_H
#define VQI_GENDER_H

#include <stdint.h>

#include "vqi_chop.h"
#include "vqi_defn.h"
#include "vqi_upper.h"

#define VQ_GENDER_TYPE_NAME "Gender Analysis"
#define VQ_GENDER_VALUE_MAX 4
#define VQ_GENDER_VALUE_BUFFER 5
#define VQ_GENDER_DESC_MAX 1024
#define VQ_GENDER_ABBREV_MAX 80
#define VQ_GENDER_TEXT_MAX 1024
#define VQ_GENDER_TEXT_BUFFER 1028
/* The per-token layout's format level. */
#define VQ_GENDER_LEVEL_PER_TOKEN 9
/* Without a parse definition only this many bytes of the input are
** classified. */
#define VQ_GENDER_UNPARSED_MAX 320
/* Input tokens of one run. */
#define VQ_GENDER_TOKENS 32
/* The fuzzy-lookup threshold a fresh record gets. */
#define VQ_GENDER_FUZZY_THRESHOLD 80

/* Parsed input to a definition that does not take it. */
#define VQ_E_GENDER_PARSED_INPUT (-702)

/* Catalogue messages. */
#define VQ_MSG_GENDER_VALUES 153        /* definition name */
#define VQ_MSG_GENDER_COLUMN 154        /* column name, file type, definition name */
#define VQ_MSG_GENDER_MATCH_COLUMN 155  /* column name, file type, definition name, token name */
#define VQ_MSG_GENDER_MATCH_REGEXLIB 156 /* definition name, token name */
#define VQ_MSG_GENDER_NO_DEFN 160       /* the input text */
#define VQ_MSG_GENDER_PARSED_INPUT 2250 /* definition name */
#define VQ_MSG_GENDER_TOO_MANY 2251     /* the limit, the token count */

/* ---- records ------------------------------------------------------------ */

typedef struct vq_gender_value {
  char desc[VQ_GENDER_DESC_MAX + 1];
  char value[VQ_GENDER_VALUE_BUFFER];
  uint32_t dflt_flag;
} vq_gender_value;

typedef struct vq_gender_defn_part {
  uint32_t value_count;
  vq_gender_value* values; /* none when the count is 0 */
} vq_gender_defn_part;

/* A substring category: a vocabulary category abbreviation, kept as
** written, and the gender value it votes for. */
typedef struct vq_gender_category {
  char abbrev[VQ_GENDER_ABBREV_MAX + 1];
  char value[VQ_GENDER_VALUE_BUFFER];
} vq_gender_category;

/* A match regex library and the gender value of a match. */
typedef struct vq_gender_regexlib {
  char value[VQ_GENDER_VALUE_BUFFER];
  uint32_t regexlib; /* -1 for none */
} vq_gender_regexlib;

typedef struct vq_gender_token_part {
  uint32_t stop_flag;
  uint32_t category_count;
  vq_gender_category* categories;
  uint32_t chopper; /* -1 for none */
  uint32_t vocab_count;
  vq_vocab_ref* vocabs;
  vq_fuzzy_vocab_lookup_params* fuzzy_params; /* one per vocabulary */
  uint32_t regexlib_count;
  vq_gender_regexlib* regexlibs;
} vq_gender_token_part;

/* The parts of a gender definition and token, or none. */
vq_gender_defn_part* vqi_gender_defn_part_of(const vq_defn* defn);
vq_gender_token_part* vqi_gender_token_part_of(const vq_defn_token* token);

/* Reading helpers of the two document parts (tmgdrdef.cc): a column's
** index (-1 when absent), a text cell ("" for none) and the first embedded
** document of a file type (none when absent). */
struct vq_xml;
int32_t vqi_gender_doc_column(const struct vq_xml* doc, const char* name);
const char* vqi_gender_doc_text(const struct vq_xml* doc, int32_t record, int32_t column);
const struct vq_xml* vqi_gender_doc_embedded(const struct vq_xml* doc, const char* type);

/* The conversion to the per-token layout of the definition index of the
** current locale (level: at least this format level). 0 or the first
** failure; the change is always ended. */
int vqi_gender_defn_layout_raise(vq_session* h, uint32_t index, int32_t level);

/* ---- the work area ------------------------------------------------------ */

/* Per handle, made zero-filled with it. The buffers of one run live here
** so that a run without an info allocates nothing but the chop result. */
typedef struct vq_gender_context {
  vq_parsed_token parse_tokens[VQ_GENDER_TOKENS]; /* the last parse */
  int32_t scores[256];                             /* by first byte of a value */
  vq_parsed_token input[VQ_GENDER_TOKENS];         /* the run's input tokens */
  vq_parsed_token by_key[VQ_GENDER_TOKENS];        /* the input by key, for remapping */
  vq_parsed_token remapped[VQ_GENDER_TOKENS];
  char input_names[VQ_GENDER_TOKENS][VQ_DEFN_TOKEN_NAME_BUFFER];
  char text[VQ_GENDER_TEXT_BUFFER];   /* the imported input */
  char value[VQ_GENDER_TEXT_BUFFER];  /* the current token's value */
  char w0[VQ_GENDER_TEXT_BUFFER];     /* the word as chopped */
  char w[VQ_GENDER_TEXT_BUFFER];      /* the word uppercased, trimmed, normalised */
  char out[VQ_GENDER_TEXT_BUFFER];    /* a normalization regex library's output */
  vq_chop_result chop;
} vq_gender_context;

/* ---- the info object ---------------------------------------------------- */

struct vq_gender_info;
typedef struct vq_gender_info vq_gender_info;

/* The run's records into an info (tmgdrinfo.cc). Each returns 0, or -600
** when memory runs out; positions out of range are ignored. */
/* Replaces the arrays: the input tokens (count names and values), one
** record per definition token, one score per gender value. */
int vqi_gender_info_begin(vq_gender_info* info, uint32_t count, char (*names)[VQ_DEFN_TOKEN_NAME_BUFFER],
                          const vq_parsed_token* values, uint32_t defn_tokens, uint32_t value_count);
void vqi_gender_info_no_solution_set(vq_gender_info* info);
int vqi_gender_info_sig_add(vq_gender_info* info, const char* name, const char* value);
/* Token t's per-word arrays for its counts. */
int vqi_gender_info_token_prepare(vq_gender_info* info, uint32_t t, uint32_t words,
                                  uint32_t vocabs, uint32_t norms, uint32_t cat_regexlibs);
/* upper: 0 the word as chopped, 1 the uppercased word. */
int vqi_gender_info_word_set(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t upper,
                             const char* text);
int vqi_gender_info_norm_add(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t position,
                             const char* text, uint32_t matched);
int vqi_gender_info_word_record_add(vq_gender_info* info, const char* value, const char* norm,
                                    const char* fuzzy, const char* gender);
int vqi_gender_info_vocab_cat_add(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t v,
                                  const char* category, const char* gender);
int vqi_gender_info_fuzzy_add(vq_gender_info* info, uint32_t t, uint32_t w, uint32_t v,
                              const char* word);
/* A match of match regex library c on word w of token t. */
void vqi_gender_info_cat_regexlib_set(vq_gender_info* info, uint32_t t, uint32_t c, uint32_t w,
                                      const char* value);
void vqi_gender_info_cat_regexlibs_skipped_set(vq_gender_info* info, uint32_t t);
void vqi_gender_info_score_set(vq_gender_info* info, uint32_t g, int32_t score);
/* The run stopped at token t: every later token is skipped. */
void vqi_gender_info_stop(vq_gender_info* info, uint32_t t);

/* ---- the run time ------------------------------------------------------- */

int vqi_gender_string_run_by_index(vq_session* h, uint32_t index, const char* text, char* result,
                                   vq_gender_info* info);
int vqi_gender_parsed_run_by_index(vq_session* h, uint32_t index, const vq_parsed_token* tokens,
                                   uint32_t count, char* result, vq_gender_info* info);
int vqi_gender_string_run(vq_session* h, const vq_defn* defn, vq_gender_context* ctx,
                          const char* text, char* result, vq_gender_info* info);
int vqi_gender_run(vq_session* h, const vq_defn* defn, vq_gender_context* ctx,
                   const vq_parsed_token* tokens, uint32_t count, uint32_t convert, char* result,
                   vq_gender_info* info);

#endif /* VQI_GENDER_H */
