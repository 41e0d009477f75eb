/*
** Match definitions (definition type 6): the type parts of a definition
** and of its tokens, the speller settings of a token and the speller built
** from them, and the operations the definitions store, the match run and
** the editing calls work through.
**
**   tmmatdef.cc   the definition part: defaults, file sections, copy,
**                 compare, free; the element name of the type
**   tmmattok.cc   the token part: defaults, file sections, copy, compare,
**                 reference check, free
**   tmmatspl.cc   speller settings: defaults, the "Speller" section, copy,
**                 compare, free, and the back ends of the speller calls
**   tmmatglue.cc  the speller glue: character set, creation record, word
**                 lists, spelling, and the table of speller functions
**   tmmatcfg.cc   configuration, the rules kept in step with the tokens,
**                 sizing of candidate codes, rename propagation
**
** Ownership: every library index held here is one counted reference in
** the library manager, taken when the name is registered and given back
** when the part lets the index go (unless a shallow copy or free keeps
** the references). Locking: the store's modify protocol, or the load of a
** locale, holds the knowledge-base write lock around every change.
*/
#ifndef VQI_MATCH_H
#define VQI_MATCH_H

#include <stdint.h>

#include "tamsel.h"
#include "vqi_category.h"
#include "vqi_containers.h"
#include "vqi_defn.h"
#include "vqi_morph.h"
#include "vqi_session.h"
#include "vqi_vocab.h"
#include "vqpm_speller.h"

/* ---- sensitivities ------------------------------------------------------- */

#define VQ_NUM_SENS_VALUES 10
/* 95, 90, ..., 50: slot i holds 95 - 5i. */
extern const uint32_t vq_match_sens_values[VQ_NUM_SENS_VALUES];
/* The first slot whose value is at most sens (slot 9 below 50). */
uint32_t vqi_match_sens_slot(uint32_t sens);

/* Highest position a token may take in a code. */
#define VQ_MATCH_POSITION_MAX 1024
#define VQ_MATCH_CODE_LENGTH_DEFAULT 15u
/* Tokens a configured definition may have (the run's token tables). */
#define VQ_MATCH_ACTIVE_TOKEN_MAX 32u

/* Field sizes, terminator included. */
#define VQ_MATCH_TOKEN_NAME_BUFFER 321
#define VQ_MATCH_CATEGORY_BUFFER 257

/* ---- file sections ------------------------------------------------------- */

#define VQ_MATCH_V70 "7.0"
#define VQ_MATCH_V90 "9.0"
#define VQ_MATCH_V91 "9.1"

/* Catalogue messages of the module. */
#define VQ_MSG_MATCH_SCHEME_COLUMN 131  /* column, definition */
#define VQ_MSG_MATCH_PREPROC 132        /* scheme, definition */
#define VQ_MSG_MATCH_NOISE 133          /* library, token, type name, definition */
#define VQ_MSG_MATCH_REZIZUZ 134        /* library, token, type name, definition */
#define VQ_MSG_MATCH_SENS_COUNT 135     /* token, definition, 10, records found */
#define VQ_MSG_MATCH_SENS_COLUMN 136    /* column, token */
#define VQ_MSG_MATCH_SENS_POSITION 138  /* token, start, end */
#define VQ_MSG_MATCH_SPELLER_SCHEME 148 /* scheme, type name, definition */
#define VQ_MSG_MATCH_SENS_VALUE 214     /* token, value */
#define VQ_MSG_MATCH_TRANS 1542         /* library, token, type name, definition */
#define VQ_MSG_MATCH_KNOWN_WORDS 1754   /* type name, definition, token */
#define VQ_MSG_MATCH_TOKEN_LIMIT 1755   /* definition, limit */
#define VQ_MSG_MATCH_NO_SPELLER 1756    /* token, definition */
#define VQ_MSG_MATCH_LEVEL 1757         /* level */

/* ---- the definition part ------------------------------------------------- */

typedef struct vq_match_sens_range {
  uint32_t sens_low;   /* default 0 */
  uint32_t sens_high;  /* default 100 */
} vq_match_sens_range;

typedef struct vq_match_combination_condition {
  char token[VQ_MATCH_TOKEN_NAME_BUFFER];
  char category[VQ_MATCH_CATEGORY_BUFFER];
  uint32_t likelihood;  /* default 50 */
  uint32_t negate;
} vq_match_combination_condition;

typedef struct vq_match_combination_position {
  char position[VQ_MATCH_TOKEN_NAME_BUFFER];  /* the token whose place is filled */
  char token[VQ_MATCH_TOKEN_NAME_BUFFER];     /* the token whose value goes there */
} vq_match_combination_position;

typedef struct vq_match_combination_rule {
  vq_match_combination_condition* conditions;  /* heap, condition_count entries */
  uint32_t condition_count;
  vq_match_combination_position* positions;    /* heap, position_count entries */
  uint32_t position_count;
  uint32_t sens_low;   /* default 0 */
  uint32_t sens_high;  /* default 100 */
  double weight;       /* default 100.0 */
  uint32_t used;       /* default 1 */
} vq_match_combination_rule;

typedef struct vq_match_defn_part {
  uint32_t* preproc_schemes;  /* scheme indexes (library type 4), heap */
  uint32_t preproc_scheme_count;
  uint32_t code_length;       /* 15, raised to every token's last end */
  uint32_t rule_count;        /* rules read or made */
  vq_match_combination_rule* rules;  /* heap; rule_capacity slots */
  uint32_t skip_default_if_rule_defined;
  uint32_t skip_default_if_rule_applied;
  int32_t default_rule_weight;       /* default 100 */
  uint32_t weight_score_by_sensitivity;
  uint32_t configured;
  double final_score_threshold;
  uint32_t rule_capacity;     /* slots of rules (at least rule_count) */
} vq_match_defn_part;

/* ---- speller settings ---------------------------------------------------- */

enum { VQ_SPELLER_HIGH = 0, VQ_SPELLER_MEDIUM = 1, VQ_SPELLER_LOW = 2, VQ_SPELLER_CUSTOM = 3 };
#define VQ_SPELLER_LEVEL_COUNT 4

typedef struct vq_match_speller_settings {
  uint32_t disable_rezizuz;           /* default 1 */
  uint32_t case_insensitive;          /* default 1 */
  vq_match_sens_range* sens_range;    /* owned; default (50, 100) */
  uint32_t phonetic_model_scheme;     /* scheme index, -1 none */
  uint32_t known_words_scheme;        /* scheme index, -1 none */
  uint32_t selected_level;            /* default Medium */
  vq_speller_preset_params presets[VQ_SPELLER_LEVEL_COUNT];
} vq_match_speller_settings;

/* The built speller of a token. */
typedef struct vq_match_speller {
  vqpm_speller* handle;
  uint32_t max_suggestions_per_word;
  uint32_t max_suggestions_total;
  double unknown_word_score;
  double min_suggestion_score;
  uint32_t spell_option;
  double identity_margin;
} vq_match_speller;

/* ---- the token part ------------------------------------------------------ */

typedef struct vq_match_token_part {
  uint32_t sens_positions[VQ_NUM_SENS_VALUES][2];  /* (start, end) by slot */
  uint32_t noise_vocab_count;
  uint32_t* noise_vocabs;                   /* library type 5 */
  vq_match_sens_range* noise_vocab_ranges;
  uint32_t rezizuz_lib_count;
  uint32_t* rezizuz_libs;                   /* library type 2 */
  vq_match_sens_range* rezizuz_lib_ranges;
  uint32_t trans_regexlib_count;
  uint32_t* trans_regexlibs;                /* library type 3 */
  vq_match_sens_range* trans_regexlib_ranges;
  uint32_t cat_regexlib_count;
  vq_match_speller_settings* speller_settings;  /* owned; none: no speller */
  vq_match_speller* speller;                    /* owned; built by configuration */
  vq_morph_analyzer* morph_analyzer;            /* owned */
  uint32_t configured;
  uint32_t cat_auto_uppercase;              /* default 1 */
  uint32_t sort_words;
  uint32_t norm_cat_regexlib_count;
  uint32_t* norm_cat_regexlibs;             /* library type 3 */
  uint32_t vocab_count;
  vq_defn_vocab* vocabs;                    /* (library type 5 or -1, stop flag) */
  vq_fuzzy_vocab_lookup_params* fuzzy_params;  /* one per vocabulary */
  vq_cat_regexlib** cat_regexlibs;          /* owned items, cat_regexlib_count */
  vq_ptrarray* default_cats;                /* owned list of vq_cat_likelihood */
} vq_match_token_part;

/* The parts of a record or token of type 6, or none. */
vq_match_defn_part* vqi_match_defn_part_of(const vq_defn* defn);
vq_match_token_part* vqi_match_token_part_of(const vq_defn_token* token);

/* Largest end position of the token's ten slots. */
uint32_t vqi_match_token_last_end(const vq_match_token_part* part);

/* Gives the definition's pre-processing schemes back (unless keep_refs),
** frees the list and sets its count to 0 (tmmatdef.cc). */
void vqi_match_preproc_schemes_free(vq_session* h, vq_match_defn_part* part, uint32_t keep_refs);

/* The shared library-list steps of the token part (tmmattok.cc). */
void vqi_match_libs_free(vq_session* h, uint32_t type, uint32_t* count, uint32_t** libs,
                         vq_match_sens_range** ranges, uint32_t keep_refs);

/* ---- token operations of type 6 (declared in vqi_defn_token.h) ------------ */

int vqi_match_defn_token_configure(vq_session* h, vq_defn* defn, vq_defn_token* token);
int vqi_match_defn_configure(vq_session* h, vq_defn* defn);

/* ---- speller settings (tmmatspl.cc) --------------------------------------- */

/* A preset of level (0..3) with its defaults and phase_count phases of the
** level's phase defaults; the caller's record is overwritten (its phase
** array is not freed). -600 when the phases cannot be had. */
int vqi_speller_preset_defaults(uint32_t level, uint32_t phase_count,
                                vq_speller_preset_params* preset);
void vqi_speller_phase_defaults(uint32_t level, vq_speller_phase* phase);
/* Frees a preset's phases; phase_count 0. */
void vqi_speller_preset_phases_free(vq_speller_preset_params* preset);
/* Copies source into target (whose phase array is replaced). -600. */
int vqi_speller_preset_copy(const vq_speller_preset_params* source,
                            vq_speller_preset_params* target);

int vqi_match_speller_settings_create(vq_session* h, vq_match_speller_settings** out);
/* Frees the settings; the scheme references are given back unless
** keep_refs. None is accepted. */
void vqi_match_speller_settings_free(vq_session* h, vq_match_speller_settings* s,
                                     uint32_t keep_refs);
/* Gives target the source's settings (replacing any it had); the scheme
** indexes count once more unless keep_refs (then they are shared). */
int vqi_match_speller_settings_copy(vq_session* h, const vq_match_speller_settings* source,
                                    vq_match_speller_settings** target, uint32_t keep_refs);
int vqi_match_speller_settings_compare(vq_session* h, vq_session* other,
                                       const vq_match_speller_settings* a,
                                       const vq_match_speller_settings* b,
                                       struct vq_zmei_item** items, uint32_t item_count,
                                       uint32_t* level);
/* The "Speller" section of a token document (none: no settings). */
int vqi_match_speller_settings_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                                    vq_match_token_part* part, const char* token_name);
int vqi_match_speller_settings_write(vq_session* h, vq_xml* doc,
                                     const vq_match_speller_settings* s);

/* ---- speller glue (tmmatglue.cc) ------------------------------------------ */

/* The seven functions of the linguistic library the match code calls. */
typedef struct vq_match_speller_api {
  int (*create)(vqpm_speller** out, const vqpm_speller_params* params);
  int (*destroy)(vqpm_speller* speller);
  int (*output_init)(vqpm_speller_output* output);
  int (*output_prepare)(vqpm_speller_output* output, uint32_t n);
  int (*output_free)(vqpm_speller_output* output);
  int (*spell)(vqpm_speller* speller, const char* word, double min_score, double kept_score,
               uint32_t max_per_token, uint32_t max_results, uint32_t normalise,
               double char_weight, vqpm_speller_output* output, int* no_suggestions);
  int (*dblcmp_todp)(double a, double b, int n);
} vq_match_speller_api;

/* The table in use (the linguistic library's functions unless a test put
** another in place). */
const vq_match_speller_api* vqi_match_speller_api(void);
/* For tests only: puts api in place (none: the library's) and gives the
** previous table back. */
const vq_match_speller_api* vqi_match_speller_api_set(const vq_match_speller_api* api);

/* The engine's word list over one scheme. */
typedef struct vq_speller_list_reader {
  vqpm_speller_list list;  /* next and reset, first */
  uint32_t scheme;         /* scheme index; -1: the list is empty */
  uint32_t cursor;
  vq_session* handle;
  int32_t status;          /* code of the last failure, 0 when none */
} vq_speller_list_reader;

int vqi_speller_list_reader_create(vq_session* h, uint32_t scheme, vq_speller_list_reader** out);
void vqi_speller_list_reader_free(vq_session* h, vq_speller_list_reader* reader);

int vqi_match_speller_charset_get(vq_session* h, uint32_t* charset);
int vqi_match_speller_allowed(vq_session* h, uint32_t* allowed);
int vqi_match_speller_create(vq_session* h, const vq_match_speller_settings* s,
                             vq_match_speller* speller);
int vqi_match_speller_build(vq_session* h, vq_defn* defn, vq_defn_token* token);
int vqi_match_speller_destroy(vq_session* h, vq_defn_token* token);
/* The output's capacity bounds the results asked for. */
int vqi_match_speller_spell(vq_session* h, const vq_match_speller* speller, const char* word,
                            vqpm_speller_output* output, int* no_suggestions);

/* ---- configuration, rules, sizing, rename (tmmatcfg.cc) -------------------- */

int vqi_match_rules_token_added(vq_session* h, uint32_t index, const char* name);
int vqi_match_rules_token_renamed(vq_session* h, uint32_t index, const char* old_name,
                                  const char* new_name);
int vqi_match_rules_token_removed(vq_session* h, uint32_t index, const char* name);
/* The same on a record already held for change. */
int vqi_match_rules_token_added_to(vq_match_defn_part* part, const char* name);
int vqi_match_rules_token_renamed_in(vq_match_defn_part* part, const char* old_name,
                                     const char* new_name);
int vqi_match_rules_token_removed_from(const vq_defn* defn, vq_match_defn_part* part,
                                       const char* name);

/* Sizing: 64-bit, never 0; above 2^32 - 1 gives -600 with a record. */
int vqi_match_speller_suggestion_product(vq_session* h, const vq_defn* defn, uint32_t* count);
int vqi_match_speller_suggestion_max(vq_session* h, const vq_defn* defn, uint32_t* count);
int vqi_match_multicode_max_get(vq_session* h, uint32_t index, uint32_t* count);
int vqi_match_multicode_max_of(vq_session* h, const vq_defn* defn, uint32_t* count);

int vqi_match_defn_rename_propagate(vq_session* h, vq_defn* defn);

/* ---- reading helpers shared by the section readers ------------------------ */

/* The text of field col of record r ("" for none, a number field or a
** column of -1). */
const char* vqi_match_field_text(const vq_xml* doc, int32_t r, int32_t col);
/* The field as an integer: a number field as it is, a text field read as
** a decimal integer (0 when it is none). */
int32_t vqi_match_field_int(const vq_xml* doc, int32_t r, int32_t col);
/* The column's index, or -1 when the document has no such column. */
int32_t vqi_match_col(const vq_xml* doc, const char* name);
/* A decimal integer property: *value when present and not empty. */
void vqi_match_prop_u32(vq_session* h, const vq_xml* doc, const char* name, uint32_t* value);
/* A property written as text made by vqi_decimal_format. */
int vqi_match_prop_decimal(vq_session* h, vq_xml* doc, const char* version, const char* name,
                           double value, int decimals);
/* A property written with "%d" or "%u". */
int vqi_match_prop_int(vq_session* h, vq_xml* doc, const char* version, const char* name,
                       int64_t value);
/* Embeds child under its own file type; child is freed when that fails. */
int vqi_match_embed(vq_session* h, vq_xml* parent, vq_xml* child);

#endif /* VQI_MATCH_H */
