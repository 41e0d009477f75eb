/*
** The calls core makes into the layers above it. The definitions store
** registers the libraries a definition names with their kinds, reads and
** writes a definition's vocabulary references, finds a grammar's
** categories for categorization items, clears a parse definition's
** configuration and runs a sub-definition's parse when remapping; the
** library manager asks the scheme kind about file names. Core includes no
** header of those layers, so the few calls it needs are declared here, each
** under the module that defines it, as the definitions store's type
** operations are declared in vqi_defn.h. The layers' own headers include
** this one.
*/
#ifndef VQI_UPPER_H
#define VQI_UPPER_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_defn.h"
#include "vqi_library.h"
#include "vqi_session.h"

struct vq_lock;
struct vq_xml;
struct vq_xml_field;

/* ---- library registration by the kinds (engine/libraries) -------------- */

/* Each registers library name of its kind with its loader (lock may be
** none; convert: the name is in the session encoding); *index. */
int vqi_chopper_instantiate(vq_session* h, const char* name, struct vq_lock* lock,
                            uint32_t* index);                                   /* tmchoplib.cc */
int vqi_grammar_instantiate(vq_session* h, const char* name, struct vq_lock* lock,
                            uint32_t* index);                                   /* tmgram.cc */
int vqi_regexlib_instantiate(vq_session* h, const char* name, struct vq_lock* lock,
                             uint32_t* index, uint32_t convert);                /* tmregx.cc */
int vqi_rezizuz_instantiate(vq_session* h, const char* name, struct vq_lock* lock,
                            uint32_t* index, uint32_t convert);                 /* tmrezizuz.cc */
int vqi_scheme_instantiate(vq_session* h, const char* name, uint32_t options, int32_t mdef,
                           uint32_t sensitivity, struct vq_lock* lock, uint32_t convert,
                           uint32_t* index);                                    /* tmscheme.cc */

/* Forms a vocabulary is registered with. */
enum { VQ_VOCAB_FORM_XML = 0, VQ_VOCAB_FORM_COMPILED = 1 };
int vqi_vocab_instantiate(vq_session* h, const char* name, struct vq_lock* lock, uint32_t form,
                          uint32_t* index);                                     /* tmvocab.cc */

/* 1 when name ends in a scheme file extension (tmscheme.cc). */
int vqi_scheme_name_has_ext(const char* name);

/* ---- vocabulary references in definition files (tmvocab.cc) ------------- */

/* Element "Vocabularies", columns "Name" (text) and "Stop Flag" (number). */
typedef struct vq_vocab_ref {
  uint32_t library;   /* vocabulary index, -1 for none */
  uint32_t stop;      /* stop flag */
} vq_vocab_ref;

/* Declares "Name" and "Stop Flag"; *count (when given) = 2. */
int vqi_vocab_ref_layout_add(vq_session* h, struct vq_xml* doc, uint32_t* count);
/* Reads record of doc: -300 with message 1469 without a "Name"; the name
** is registered in compiled form (message 192 on failure). */
int vqi_vocab_ref_record_read(vq_session* h, const char* type_name, const char* defn_name,
                              const struct vq_xml* doc, int32_t record, vq_vocab_ref* ref);
/* Fills fields[first] (name, empty for -1) and fields[first + 1] (stop). */
int vqi_vocab_ref_record_fill(vq_session* h, const vq_vocab_ref* ref, uint32_t first,
                              struct vq_xml_field* fields);

/* ---- grammars (tmgram.cc) ----------------------------------------------- */

/* Grammar index for change: the knowledge-base write lock is held until
** vqi_grammar_release. On failure nothing is held and *out is none. */
int vqi_grammar_request(vq_session* h, uint32_t index, vq_library_stub** out);
int vqi_grammar_release(vq_session* h, vq_library_stub* grammar);
/* The category record of the grammar's category of that abbreviation
** (matched byte for byte), or none; valid while the grammar is held. */
vq_category* vqi_grammar_category_record(vq_library_stub* grammar, const char* abbreviation);

/* ---- parsing (engine/parse) --------------------------------------------- */

/* Clears the configured flag of the parse definition index of the current
** locale after an edit whose result is rc, so that its next parse
** configures it again: nothing is done when rc is negative; rc is returned
** unless taking the definition for change fails (tmpardefapi.cc). */
int vqi_parse_defn_configured_clear(vq_session* h, uint32_t index, int rc);
/* The same for the extraction definition of that index: its configured
** flag cleared after a successful edit (engine/ident/tmextedit.cc). */
int vqi_extraction_defn_configured_clear(vq_session* h, uint32_t index, int rc);
/* The identification definition of that index after a successful edit:
** "clear" leaves its format level, "raised" also raises it to 8
** (engine/ident/tmidedit.cc). */
int vqi_identification_defn_configured_clear(vq_session* h, uint32_t index, int rc);
int vqi_identification_defn_raised(vq_session* h, uint32_t index, int rc);

/* Parses text (UTF-8, at most 1023 bytes) with the parse definition defn,
** writing one value per token of the definition into the 32 entries of
** tokens (entry k carries the data-type token k) and the definition's
** token count (at most 32) into *count. info may be none; a given info is
** a struct vq_parse_info that no parse has filled yet. A negative code on
** failure; 101 or 102 when no solution was found (tmparse.cc). */
int vqi_parse(vq_session* h, const vq_defn* defn, const char* text, vq_parsed_token* tokens,
              uint32_t* count, void* info);

/* ---- casing (engine/case) ---------------------------------------------- */

struct vq_case_info;
/* Upper-, lower- or propercase text into buffer (max_len bytes) under the
** case definition defn (none: the default casing of the handle's current
** locale). flags VQ_STR_CONVERT: text and result in the session encoding.
** 0, a positive warning of the conversions, or a negative result
** (tmcptl.cc). */
int vqi_uppercase_apply(vq_session* h, const vq_defn* defn, const char* text, char* buffer,
                        uint32_t max_len, uint32_t flags, struct vq_case_info* info);
int vqi_lowercase_apply(vq_session* h, const vq_defn* defn, const char* text, char* buffer,
                        uint32_t max_len, uint32_t flags, struct vq_case_info* info);
int vqi_propercase_apply(vq_session* h, const vq_defn* defn, const char* text, char* buffer,
                         uint32_t max_len, uint32_t flags, struct vq_case_info* info);
/* The target case type of a case definition (0 for none or another type). */
uint32_t vqi_case_defn_target_case(const vq_defn* defn);
/* Runs the extraction definition defn over text (UTF-8) for the match
** run, writing one record per named token found, keyed by its data-type
** token index, into the 32 entries of tokens and their number into
** *count. info is none. 0, a warning or a negative code
** (engine/ident/tmextmatch.cc). */
int vqi_extract_for_match(vq_session* h, const vq_defn* defn, const char* text,
                          vq_parsed_token* tokens, uint32_t* count, void* info);

/* The match codes of text at the num_sens sensitivities into outputs
** ((code length + 1) x 4 bytes each), under the match definition of that
** index in the current locale; flag 1 converts text and codes from and to
** the session encoding, 0 keeps them internal UTF-8. info may be none. 0,
** a warning (101: no parse solution; 116) or a negative code
** (engine/match/tmmatcall.cc). */
struct vq_match_info;
int vqi_match_codes_get_by_index(vq_session* h, uint32_t index, const uint32_t* sens,
                                 uint32_t num_sens, const char* text, uint32_t flag,
                                 char** outputs, struct vq_match_info* info);

#endif /* VQI_UPPER_H */
