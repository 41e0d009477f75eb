/*
** Match codes from token values: the handle's work area, the code
** encoding, the multicode output, the info object, the single-code path
** (token steps and code building), the exact code and the wildcard
** comparison, and the multicode path with its combination rules.
**
**   tmmatchwork.cc  the work area and the sizing of its candidate tables
**   tmmatenc.cc   the encoding table and routine, the multicode output
**   tmmatinfo.cc  the info object: sizing, reset and the getters
**   tmmatcode.cc  token steps, code building, exact code, comparison
**   tmmatmulti.cc candidates, combination rules and assembly
**
** The run that feeds these (text input, tokenizing, pre-processing) comes
** on top: everything here works on the 32 token records of one run.
*/
#ifndef VQI_MATCH_RUN_H
#define VQI_MATCH_RUN_H

#include <stdint.h>

#include <array>
#include <vector>

#include "vqi_chop.h"
#include "vqi_match.h"
#include "vqi_scheme.h"
#include "vqi_upper.h"

/* Token values of one run; key 0xFFFFFFFF for an unused record. */
#define VQ_MATCH_MAX_TOKENS 32
#define VQ_MATCH_NO_KEY 0xFFFFFFFFu
#define VQ_MATCH_TEXT_MAX 1024
#define VQ_MATCH_TEXT_BUFFER (VQ_MATCH_TEXT_MAX + 1)
/* Code points of a code: the buffer, and the most a code keeps. */
#define VQ_MATCH_CODE_POINTS 256
#define VQ_MATCH_CODE_CHARS_MAX 255
#define VQ_MATCH_SLOT_BLANK 32u
/* Positions of a token not used at a sensitivity. */
#define VQ_MATCH_NO_POSITION 65535u
/* Words a noise step looks at. */
#define VQ_MATCH_NOISE_WORDS 64
/* Code points below this are substituted by the encoding table. */
#define VQ_MATCH_ENCODE_TABLE_SIZE 384
/* Arena blocks of the work area, in KB. */
#define VQ_MATCH_ARENA_KB 512

/* Catalogue messages of the run. */
#define VQ_MSG_MATCH_MEMORY 29   /* Out of memory. %s */
#define VQ_MSG_MATCH_PREPROC_RUN 130  /* definition */
#define VQ_MSG_MATCH_CODE_ROOM 1758   /* characters, bytes */

/* Results of the run. */
#define VQ_W_NO_SOLUTION 101      /* the tokenizing definition found no solution */
#define VQ_E_PARSED_INPUT (-702)  /* parsed input to a definition that refuses it */

/* vq_match_token_record: the public header's record of a key and 1028
** bytes of text. */

/* The handle's match work area. */
typedef struct vq_match_context {
  vq_match_token_record* tokenizing;   /* 32: what tokenizing produced */
  vq_match_token_record* values;       /* 32: the value of each match token */
  vq_scheme_output_pool pool;
  uint32_t pool_ready;
  vq_arena* run_arena;                 /* rule-condition word lists of one run */
  char text[VQ_MATCH_TEXT_BUFFER];
  vq_arena* capacity_arena;            /* the candidate tables below, nothing else */
  uint32_t token_capacity;
  uint32_t rule_capacity;
  uint32_t suggestion_capacity;
  uint32_t combination_capacity;
  uint32_t entry_capacity;
  uint32_t entries_in_use;
  uint32_t* rules;                     /* [rule slots] */
  uint32_t* rule_tokens;               /* [rule slots][tokens] position maps */
  uint32_t* suggestion_texts;          /* [tokens][suggestions][257] code points */
  double* suggestion_refs;             /* [tokens][suggestions] candidate scores */
  char* suggestion_work;               /* [suggestions][1025] final candidate texts */
  uint32_t* combination_texts;         /* [combinations][256] code points */
  vqpm_speller_output speller_output;
  uint32_t speller_ready;              /* 1 while speller_output holds an array */
} vq_match_context;

#define VQ_MATCH_SUGGESTION_POINTS 257

/* ---- the info object ------------------------------------------------------- */

struct vq_match_info_text {
  char s[VQ_MATCH_TEXT_BUFFER];
};

typedef struct vq_match_info_output_entry {
  char unencoded[VQ_MATCH_TEXT_BUFFER];
  char encoded[VQ_MATCH_TEXT_BUFFER];
  double score;
  uint32_t duplicate;
  uint32_t passed;
} vq_match_info_output_entry;

/* Library kinds of a token, in step order. */
enum {
  VQ_MATCH_KIND_NORM = 0,
  VQ_MATCH_KIND_NOISE = 1,
  VQ_MATCH_KIND_STDZ = 2,
  VQ_MATCH_KIND_TRANS = 3,
  VQ_MATCH_KIND_PHTX = 4,
  VQ_MATCH_KIND_COUNT = 5
};

/* One library of a token: per (rule slot, candidate). */
struct vq_match_info_lib {
  std::vector<vq_match_info_text> text;
  std::vector<uint32_t> matched;
  std::vector<uint32_t> all_noise;       /* noise vocabularies only */
  std::vector<uint32_t> filtered_count;  /* noise vocabularies only */
  std::vector<vq_match_info_text> filtered;  /* [slot*cand][64] */
};

struct vq_match_info_token {
  vq_match_info_text name, value, normal, noise, stdz, trans, phtx;
  uint32_t all_noise = 0;
  std::vector<vqpm_speller_result> spell;       /* [slot][candidate limit] */
  std::vector<uint32_t> spell_count;            /* [slot] */
  std::vector<vq_match_info_text> upper;        /* [slot][candidate] */
  std::vector<uint32_t> rezizuz_skipped;        /* [slot][candidate] */
  std::vector<vq_match_info_lib> libs[VQ_MATCH_KIND_COUNT];
  vq_chop_result chop{};
  vq_chop_result chop_copy{};
  uint32_t chop_set = 0;
  vq_morph_analyzer_info* morph = nullptr;
};

struct vq_match_info_preproc_rgx {
  char text[VQ_MATCH_TEXT_MAX + 4];
  uint32_t matched;
};

struct vq_match_info {
  char preproc[VQ_MATCH_TEXT_BUFFER];
  uint32_t preproc_rgx_count;
  uint32_t any_preproc_rgx;
  std::vector<vq_match_info_preproc_rgx> preproc_rgx;
  uint32_t preproc_scheme_count;
  std::vector<uint32_t> scheme_matched;
  std::vector<vq_match_info_text> scheme_text;
  uint32_t token_count;
  uint32_t token_slots;
  uint32_t sig_count;
  std::vector<vq_match_info_text> token_names, token_values;
  std::vector<vq_match_info_token> sig;
  uint32_t exact_match;
  uint32_t no_solution;
  uint32_t candidate_limit;
  uint32_t rule_slots;        /* slots allocated (rule_count + 1) */
  uint32_t rule_slot_count;   /* slots the getters see */
  std::vector<uint32_t> rule_matched;
  std::vector<double> rule_score;
  uint32_t default_matched;
  std::vector<std::array<int32_t, VQ_MATCH_MAX_TOKENS>> positions;
  uint32_t output_written;
  std::vector<std::vector<vq_match_info_output_entry>> outputs;  /* [slot], room C */
  std::vector<uint32_t> output_count;
};

/* Releases every list of the info, counts and flags 0, empty first text. */
void vqi_match_info_reset(vq_match_info* info);
int vqi_match_info_preproc_prepare(vq_match_info* info, uint32_t regexlib_count,
                                   uint32_t scheme_count);
/* Sizes every list for one run of defn with record_count tokenizing
** records and token_count match tokens. -600 when memory is short. */
int vqi_match_info_prepare(vq_session* h, vq_match_info* info, uint32_t record_count,
                           uint32_t token_count, const vq_defn* defn);
/* The library entry of (token, kind, library), or none. */
vq_match_info_lib* vqi_match_info_lib_of(vq_match_info* info, uint32_t token, uint32_t kind,
                                         uint32_t library);
/* Index of (slot, candidate) in the per-library lists. */
static inline uint32_t vqi_match_info_sc(const vq_match_info* info, uint32_t slot,
                                         uint32_t candidate) {
  return slot * info->candidate_limit + candidate;
}

/* ---- the work area ----------------------------------------------------------- */

int vqi_match_context_create(void** area);
int vqi_match_context_free(void* area);
void vqi_match_speller_output_init(vq_match_context* ctx);
/* Sizes the candidate tables for defn (the capacity rule). */
int vqi_match_speller_output_prepare(vq_session* h, vq_match_context* ctx, const vq_defn* defn);
void vqi_match_speller_output_free(vq_session* h, const vq_defn* defn, vq_match_context* ctx);

/* ---- encoding and multicode output ----------------------------------------------- */

/* Encodes the code in place; the bytes of the result. None gives 0. */
int vqx_match_encode(char* code);
/* Entries of a multicode output made by vq_match_multicode_output_create;
** 0 for none. */
uint32_t vqi_match_multicode_output_size(const vq_match_multicode_entry* output);

/* ---- single codes, exact code and comparison (tmmatcode.cc) ---------------------- */

int vqi_match_token_sens_positions_get(const vq_defn* defn, uint32_t sens, uint32_t token,
                                       uint16_t* start, uint16_t* end);
int vqi_match_codes_generate(vq_session* h, vq_defn* defn, const uint32_t* sens,
                             uint32_t num_sens, vq_match_token_record* values,
                             uint32_t encoding_flag, char** outputs, vq_match_info* info);
int vqi_match_code_build(vq_session* h, vq_defn* defn, uint32_t sens,
                         const vq_match_token_record* values, char* code, vq_match_info* info);
int vqi_match_noise_words_drop(vq_session* h, const vq_vocab* vocab, const char* value,
                               vq_match_info* info, uint32_t token, uint32_t position,
                               uint32_t slot, uint32_t candidate, char* out);
/* The steps of one value (in and out may be the same buffer). */
int vqi_match_token_normalize(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                              uint32_t slot, uint32_t candidate, const char* in, char* out,
                              vq_match_info* info);
int vqi_match_token_noise_remove(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                                 uint32_t slot, uint32_t candidate, const char* in, char* out,
                                 vq_match_info* info);
int vqi_match_token_standardize(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                                uint32_t slot, uint32_t candidate, const char* in, char* out,
                                uint32_t* skip, vq_match_info* info);
int vqi_match_token_transform(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                              uint32_t slot, uint32_t candidate, const char* in, char* out,
                              vq_match_info* info);
int vqi_match_token_rezizuz(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                            uint32_t slot, uint32_t candidate, const char* in, char* out,
                            uint32_t skip, vq_match_info* info);
int vqi_match_exact(vq_session* h, const char* text, uint32_t code_length, char* output,
                    uint32_t no_pad);
int vqi_match_code_compare_wildcard(vq_session* h, const char* a, const char* b);

/* ---- multicodes (tmmatmulti.cc) ---------------------------------------------------- */

int vqi_match_multicodes_generate(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                                  const uint32_t* sens, uint32_t num_sens,
                                  const vq_match_token_record* values, uint32_t encoding_flag,
                                  vq_match_multicode_entry** outputs, uint32_t* counts,
                                  vq_match_info* info);
int32_t vqi_match_token_index_get_by_name(const vq_defn* defn, const char* name);
int vqi_match_output_entry_compare(const vq_match_info_output_entry* a,
                                   const vq_match_info_output_entry* b);

/* ---- the run (tmmatrun.cc) --------------------------------------------------------- */

/* The codes of text (internal UTF-8, at most 1024 bytes) at each of the
** num_sens sensitivities into outputs ((code length + 1) x 4 bytes each); flag
** 1 converts the codes to the session encoding. 0, 101 when the tokenizing
** definition found no solution, or a negative result. */
int match(vq_session* h, vq_defn* defn, vq_match_context* ctx, const uint32_t* sens,
          uint32_t num_sens, const char* text, uint32_t flag, char** outputs,
          vq_match_info* info);
/* The same with candidate lists: each output's entries and each count. */
int vqi_match_multicode_run(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                            const uint32_t* sens, uint32_t num_sens, const char* text,
                            uint32_t flag, vq_match_multicode_entry** outputs, uint32_t* counts,
                            vq_match_info* info);
/* The codes of token records (at most 32, internal text); -702 when the
** definition does not accept parsed input. 0 or a negative result. */
int vqi_match_parsed_run(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                         const uint32_t* sens, uint32_t num_sens,
                         const vq_match_token_record* records, uint32_t count, uint32_t flag,
                         char** outputs, vq_match_info* info);
int vqi_match_parsed_multicode_run(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                                   const uint32_t* sens, uint32_t num_sens,
                                   const vq_match_token_record* records, uint32_t count,
                                   uint32_t flag, vq_match_multicode_entry** outputs,
                                   uint32_t* counts, vq_match_info* info);
/* The definition's pre-processing schemes applied to text (1025 bytes) in
** place; entries of -1 are skipped. */
int vqi_match_preproc_schemes_apply(vq_session* h, const vq_defn* defn, vq_match_context* ctx,
                                    char* text, vq_match_info* info);
/* values[i] (32 records) gets the record whose key is match token i's
** datatype token index (the last of equal keys), else key -1 and "". */
void vqi_match_tokens_map(const vq_defn* defn, const vq_match_token_record* records,
                          uint32_t count, vq_match_token_record* values);
/* ---- the workers of the run calls (tmmatcall.cc) ------------------------------------- */

/* vqi_match_codes_get_by_index is declared in vqi_upper.h for the schemes.
** The others: the definition by index in the current locale, the text or
** records imported with flag (1: from the session encoding), then the run;
** a negative result, else an import warning, else the run's warning. */
int vqi_match_multicode_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                                 uint32_t num_sens, const char* text, uint32_t flag,
                                 vq_match_multicode_entry** outputs, uint32_t* counts,
                                 vq_match_info* info);
int vqi_match_parsed_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                              uint32_t num_sens, const vq_match_token_record* records,
                              uint32_t count, uint32_t flag, char** outputs, vq_match_info* info);
int vqi_match_parsed_multicode_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                                        uint32_t num_sens, const vq_match_token_record* records,
                                        uint32_t count, uint32_t flag,
                                        vq_match_multicode_entry** outputs, uint32_t* counts,
                                        vq_match_info* info);

/* A caller's code output holds (code_length + 1) x 4 bytes: the code's
** text in 4 x code_length bytes (at most 1024), its whole length in every
** session encoding, and the widest terminator after it. The bytes of text,
** the room of vqi_match_code_export. */
uint32_t vqi_match_code_room(uint32_t code_length);
/* Exports an encoded code (UTF-8) into a caller's output with room bytes of
** text and a terminator, converted when flags has VQ_STR_CONVERT: the
** export's result; -800 (message 1758) when the code has more characters
** than room / 4, which the output could not hold whole in every encoding
** (nothing written). */
int vqi_match_code_export(vq_session* h, const char* code, char* output, uint32_t room,
                          uint32_t flags);

#endif /* VQI_MATCH_RUN_H */
