/*
** Casing under case definitions: the case types, the type part of case
** definitions, the info record of one casing run, the handle's casing work
** area and the casing engine with its word and phrase steps. The three run
** times (vqi_uppercase_apply, vqi_lowercase_apply, vqi_propercase_apply)
** are declared in vqi_upper.h, where the lower layers reach them.
**
** Implemented in tmcsedef.cc (the type part), tmcaseng.cc (the engine and
** the work area), tmcptl.cc (the run times), tmcinfo.cc (the info record
** and the casing exports) and tmcrth.cc (the editing exports).
*/
#ifndef VQI_CASING_H
#define VQI_CASING_H

#include <stdint.h>

#include "vqi_case.h"
#include "vqi_defn.h"
#include "vqi_scheme.h"
#include "vqi_session.h"
#include "vqi_upper.h"

/* ---- case types ---------------------------------------------------------- */

#define VQ_CASE_TYPE_NAME_SIZE 7

/* 1 when value is one of the four case types. */
int vqi_case_type_check(uint32_t value);
/* The type's name into name (at least 7 bytes); -1 for no case type. */
int vqi_case_type_name_get(uint32_t type, char* name);
/* The type whose name matches name over its first 6 bytes; -1 for none. */
int vqi_case_type_get_by_name(const char* name, uint32_t* type);

/* ---- messages -------------------------------------------------------------- */

#define VQ_MSG_CASE_TYPE_NAME 90        /* value, type name, definition name */
#define VQ_MSG_CASE_SCHEME 148          /* scheme name, type name, definition name */
#define VQ_MSG_CASE_REGEXLIB 201        /* library name, type name, definition name */
#define VQ_MSG_CASE_NOT_UPPER 203       /* definition name */
#define VQ_MSG_CASE_NOT_LOWER 139       /* definition name */
#define VQ_MSG_CASE_NOT_PROPER 126      /* definition name */
#define VQ_MSG_CASE_SCHEME_LENGTH 1460  /* type name, definition name, standard, data */
#define VQ_MSG_CASE_ARG 57              /* "'%s' is null." and the like */
#define VQ_E_CASE_SCHEME_LENGTH (-706)

/* ---- the type part ---------------------------------------------------------- */

typedef struct vq_case_defn_part {
  uint32_t target_case;                   /* vq_case_type of the public calls */
  uint32_t known_word_scheme;             /* scheme library (type 4), -1 none */
  uint32_t known_pattern_regexlib;        /* regex library (type 3), -1 none */
  uint32_t skip_regexlib_on_scheme_xform; /* non-zero: no regex after a scheme change */
  uint32_t configured;                    /* 1: the scheme needs no check */
  uint32_t unicode_casing;                /* non-zero: Proper title-cases */
} vq_case_defn_part;

/* The case part of a case definition, or none. */
vq_case_defn_part* vqi_case_defn_part_of(const vq_defn* defn);
int vqi_case_defn_part_reset(vq_session* h, vq_defn* defn, uint32_t shared);
/* Checks that every entry of the known-word scheme keeps its length in
** characters; marks the part configured. 0, -706 (message 1460), or the
** lock's or the scheme's failure. */
int vqi_case_defn_configure(vq_session* h, vq_defn* defn);

/* ---- the info record -------------------------------------------------------- */

#define VQ_CASE_TEXT_BUFFER 1025
#define VQ_CASE_STRING_BUFFER 1028
#define VQ_CASE_WORK_BUFFER 1040

typedef struct vq_case_info {
  char preprocessed_string[VQ_CASE_STRING_BUFFER];
  uint32_t chop_word_count;
  char** chop_words;
  uint32_t word_count;
  char** word_input;
  char** word_standard;
  char** word_regexed;
  char** word_final;
  uint32_t* word_scheme_matched;
  uint32_t* word_regex_matched;
  uint32_t preprocessed_matched;
  uint32_t known_word_scheme_matched;
  uint32_t known_pattern_regex_matched;
  uint32_t default_casing_used;
  uint32_t postprocessed_matched;
  char concat_string[VQ_CASE_STRING_BUFFER];
  uint32_t entry_capacity;                /* room of the six arrays */
} vq_case_info;

/* A new empty record, or none without memory. */
vq_case_info* vqi_case_info_new(void);
void vqi_case_info_delete(vq_case_info* info);
/* Appends one entry (texts copied, at most 1024 bytes each); none: 0. */
int vqi_case_info_entry_add(vq_case_info* info, const char* input, uint32_t scheme_matched,
                            uint32_t regex_matched, const char* standard, const char* regexed,
                            const char* final_text);

/* ---- the work area and the engine ------------------------------------------ */

typedef struct vq_case_context {
  vq_scheme_output_pool pool;
  uint32_t pool_ready;
} vq_case_context;

int vqi_case_apply(vq_session* h, const vq_defn* defn, vq_case_context* area, uint32_t type,
                   const char* input, uint32_t max_len, char* output, vq_case_info* info);
int vqi_case_word_apply(vq_session* h, const vq_defn* defn, vq_case_context* area,
                        uint32_t type, const char* word, char* output, vq_case_info* info);

/* The handle's casing work area (made with the handle). */
vq_case_context* vqi_case_context_of(vq_session* h);

#endif /* VQI_CASING_H */
