/*
** The standardize run time: turning a value into its standard form with a
** standardization definition (type 9), either from a string that the
** definition's incoming parse definition splits into tokens, or from
** tokens the caller already has ("parsed input").
**
**   tmstand.cc      the handle's work area, the two runs and their steps
**                   (token mapping, per-token pipeline, join, whole-string
**                   and post-processing casing)
**   tmstandinfo.cc  the caller's stand info object: emptying, sizing and
**                   recording for the runs, and the getters' back ends
**   tmstandapi.cc   the by-index workers and the back ends of the eleven
**                   standardize calls
**
** Texts inside the run are UTF-8 in buffers of VQ_STAND_TEXT_BUFFER bytes
** (at most 1024 bytes and the terminator); caller texts are in the session
** encoding and converted at the back ends.
*/
#ifndef VQI_STAND_H
#define VQI_STAND_H

#include <stdint.h>

#include "vqi_defn.h"
#include "vqi_session.h"
#include "../libraries/vqi_scheme.h"

struct vq_datatype_token;

/* Longest text of the run and its internal buffer. */
#define VQ_STAND_TEXT_MAX 1024
#define VQ_STAND_TEXT_BUFFER (VQ_STAND_TEXT_MAX + 1)
/* Token slots of the run: one per possible data-type token. */
#define VQ_STAND_TOKENS VQ_PARSED_TOKEN_COUNT

/* Results of the run. */
#define VQ_E_NO_PARSED_INPUT (-702) /* the definition does not take parsed input */
#define VQ_W_PARSE_NO_SOLUTION 101  /* the parse found no solution */
#define VQ_W_PARSE_LIMIT 102        /* the parser stopped at its resource limit */
#define VQ_W_STAND_UNCHANGED 103    /* the output equals the input */

/* Catalogue messages of the run. */
#define VQ_MSG_STAND_PARSED_INPUT 1972 /* definition name */
#define VQ_MSG_STAND_TOKEN_COUNT 1973  /* record count, the most allowed */
#define VQ_MSG_STAND_TOKEN_INDEX 1974  /* record position, its token index */

/*
** The handle's standardization work area (h->stand_context). Made with
** the handle, reused by every run of that handle, freed with it; between
** runs its records are scratch.
*/
typedef struct vq_stand_context {
  vq_parsed_token* parse_slots;   /* VQ_STAND_TOKENS: the parse's output */
  vq_parsed_token* tokens;        /* VQ_STAND_TOKENS: text of token i while it runs */
  vq_scheme_output_pool pool;     /* one output set per token with schemes */
  uint32_t pool_ready;            /* 1 once the pool was initialised */
} vq_stand_context;

/*
** The caller's record of one run (vq_stand_info in tamsel.h). Counts 0 and
** every pointer none while no run filled it. Arrays hold token_count
** entries (the tokenize lists tokenize_token_count); the per-library
** arrays of token i hold as many entries as the token has libraries or
** schemes; every text is a separate VQ_STAND_TEXT_BUFFER allocation.
*/
struct vq_stand_info {
  uint32_t token_count;          /* tokens of the definition */
  uint32_t tokenize_token_count; /* tokens the tokenizer delivered */
  uint32_t* regexlib_counts;
  uint32_t* trans_counts;
  uint32_t* scheme_counts;
  uint32_t** regexlib_matched;
  uint32_t** trans_matched;
  uint32_t** scheme_matched;
  uint32_t* case_applied;
  char*** regexlib_texts;
  char*** trans_texts;
  char*** scheme_texts;
  char** cased;
  char** tokenize_names;
  char** tokenize_values;
  char** trimmed;
  char** uppercased;
  char** normalized;
  char** transformed;
  char** standardized;
  char precased[VQ_STAND_TEXT_BUFFER];
  uint32_t postproc_matched;
  char postproc_output[VQ_STAND_TEXT_BUFFER];
  char pre_postcased[VQ_STAND_TEXT_BUFFER];
  uint32_t whole_string;
};
typedef struct vq_stand_info vq_stand_info;

/* ---- the runs (tmstand.cc) ---------------------------------------------- */

/* The string run: input and output are internal buffers of
** VQ_STAND_TEXT_BUFFER bytes (output may not be input). info may be none.
** 0, 101, 102 or 103, or the first failure. */
int vqi_stdzn_run(vq_session* h, const vq_defn* defn, vq_stand_context* area, const char* input,
                  char* output, vq_stand_info* info);
/* The parsed run over count records (at most VQ_STAND_TOKENS, each token
** index -1 or below VQ_STAND_TOKENS, texts imported). 0 or a failure. */
int vqi_stdzn_parsed_run(vq_session* h, const vq_defn* defn, vq_stand_context* area,
                         const vq_parsed_token* records, uint32_t count, char* output,
                         vq_stand_info* info);

/* The steps. tokens_map: buffers take the text of the record whose token
** index is the standardization token's key (empty when none). */
int vqi_stdzn_tokens_map(const vq_defn* defn, const vq_parsed_token* records, uint32_t count,
                         vq_parsed_token* buffers);
int vqi_stdzn_token_process(vq_session* h, const vq_defn* defn, vq_stand_context* area,
                            vq_parsed_token* buffers, const vq_parsed_token* records,
                            uint32_t tokenize_count, vq_stand_info* info);
int vqi_stdzn_tokens_join(const vq_defn* defn, const vq_parsed_token* buffers, uint32_t count,
                          char* output, vq_stand_info* info);
int vqi_stdzn_whole_string_case(vq_session* h, const vq_defn* defn, const char* text,
                                char* output);

/* Copies one data-type token (index and text). 0. */
int vqi_datatype_token_copy(const struct vq_datatype_token* source,
                            struct vq_datatype_token* target);

/* ---- the by-index workers (tmstandapi.cc) --------------------------------- */

/* standard: the caller's VQ_EXPORT_SHORT_BUFFER bytes; convert: VQ_STR_CONVERT
** when caller texts are in the session encoding. */
int vqi_stdzn_by_index(vq_session* h, uint32_t index, const char* data, char* standard,
                       uint32_t convert, vq_stand_info* info);
int vqi_stdzn_parsed_by_index(vq_session* h, uint32_t index, const void* input_array,
                              uint32_t count, uint32_t convert, char* standard,
                              vq_stand_info* info);

/* ---- the stand info (tmstandinfo.cc) ------------------------------------- */

/* Releases everything a run allocated and empties the record. */
void vqi_stand_info_clear(vq_stand_info* info);
/* Sizes the arrays for the definition's tokens (count of them, at most
** VQ_STAND_TOKENS) and tokenize_count tokenizer tokens; -600 when memory
** runs out (the record is emptied then). */
int vqi_stand_info_size(vq_stand_info* info, const vq_defn* defn, uint32_t count,
                        uint32_t tokenize_count);
/* Copies text into an allocated slot (no-op for none). */
void vqi_stand_info_text_set(char* slot, const char* text);

#endif /* VQI_STAND_H */
