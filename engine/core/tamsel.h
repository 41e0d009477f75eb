/*
** Public interface of the Tamsel engine library (libtamsl98.so).
**
** Every function returns an int result: 0 for success, a positive warning
** or a negative error code. The handle, vq_session, is opaque; one thread
** uses a handle at a time and further threads get their own with vq_clone.
** Texts cross this interface in the handle's session encoding.
*/
#ifndef TAMSEL_H
#define TAMSEL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VQ_BUILDING_ENGINE)
#define VQ_API __attribute__((visibility("default")))
#else
#define VQ_API
#endif

typedef struct vq_session vq_session;

/* Options word: the caller owns the high 16 bits, the engine the low 16. */
#define VQ_OPT_EDIT_MODE           0x00000100u
#define VQ_OPT_STRICT_ENCODING     0x00040000u
#define VQ_OPT_ENCODING_WARN       0x00080000u
#define VQ_OPT_ALL_SURFACED        0x00100000u
#define VQ_OPT_ALLOW_PARSED_INPUT  0x00200000u
#define VQ_OPT_LOAD_NOW            0x00400000u
#define VQ_OPT_ANY_VERSION         0x00800000u
#define VQ_OPT_NO_LOCKING          0x01000000u
#define VQ_OPT_NO_ERRORS           0x02000000u

/* Sizes of the caller buffers the engine writes into. */
#define VQ_SHORT_TEXT_SIZE   1028   /* ordinary text results */
#define VQ_NAME_TEXT_SIZE    4100   /* descriptions, comments, error texts */
#define VQ_PATH_TEXT_SIZE    16385  /* paths and path lists */
#define VQ_ENCODING_NAME_SIZE 324   /* encoding display names */
#define VQ_VERSION_TEXT_SIZE 65     /* vq_version_get */
#define VQ_ISO_NAME_TEXT_SIZE 24    /* locale ISO names: 20 bytes and a terminator of up to 4 */
#define VQ_LOCALE_DESC_TEXT_SIZE 324 /* locale descriptions: 320 bytes and a terminator */

/* Engine version: major << 8 | minor. */
#define VQ_VERSION_NUMBER 2432

/* Life cycle and settings; these do not run the common call frame. */
VQ_API int vq_init(vq_session** handle, const char* mrl_root);
VQ_API int vq_init2(vq_session** handle, const char* home, const char* mrl_root);
VQ_API int vq_init_edit_mode(vq_session** handle, const char* mrl_root);
VQ_API int vq_clone(vq_session* source, vq_session** result);
VQ_API int vq_close(vq_session* handle);
VQ_API uint32_t vq_options_get(vq_session* handle);
VQ_API uint32_t vq_options_set(vq_session* handle, uint32_t options);
VQ_API int vq_edit_mode_get(vq_session* handle, uint32_t* out);
VQ_API int vq_path_get(vq_session* handle, char* path, uint32_t length);
VQ_API int vq_path_set(vq_session* handle, const char* path);
VQ_API int vq_mrl_path_set(vq_session* handle, const char* path);
VQ_API int vq_root_path_get(vq_session* handle, char* path);
VQ_API int vq_version_get(char* buffer);

/* Error list of the last public call; these do not empty it. */
VQ_API int vq_error_info_get(vq_session* handle, int32_t* error_code, char* error_string);
VQ_API int vq_error_info_get_by_index(vq_session* handle, uint32_t index, int32_t* code, char* text);
VQ_API int vq_error_count_get(vq_session* handle, uint32_t* count);
VQ_API int vq_error_is_critical(int32_t code);

/* Iterators and name filters: records made and freed by the engine, read
** and driven only through the vq_iterator_* and vq_filter_* calls. */
typedef struct vq_iterator vq_iterator;
typedef struct vq_filter vq_filter;

/* Documents of the engine's XML format: records made, read, written and
** freed by the engine on one handle, reached only through the vq_xml_* calls. */
typedef struct vq_xml vq_xml;

/* Column and field types of a document's data section. */
enum { VQ_XML_TYPE_NULL = 0, VQ_XML_TYPE_STRING = 1, VQ_XML_TYPE_INT = 2 };

/* One field of a record, as the caller builds it for vq_xml_addrec and
** vq_xml_setrec: one per column, each of its column's type. */
typedef struct vq_xml_field {
  uint32_t type;               /* VQ_XML_TYPE_STRING or VQ_XML_TYPE_INT */
  union {
    char* text;                /* string field: the text, or none */
    int32_t number;            /* int field */
  };
} vq_xml_field;

/* Lock objects: made, filled and freed by the engine for the handle that
** made them, and used only with that handle. */
typedef struct vq_lock vq_lock;

/* Vault files: one library file or compiled vocabulary opened by name to
** read and change its vault identification and locale; made and freed by
** the engine (vq_mrl_vlt_file_open / _edit / _close) on one handle. */
typedef struct vq_vault_file vq_vault_file;

/* Product and release of a knowledge base (vq_mrl_version_info_get). */
typedef struct vq_mrl_version_info {
  uint32_t product_code;  /* 1 to 17; 0 without metadata or without a product */
  char release_text[6];   /* at most 5 characters; "0000X" without metadata */
} vq_mrl_version_info;

/* Locales: the iterator over the locales whose files a knowledge base
** has (vq_available_locale_code_get_begin / _next / _end), made and freed
** by the engine. */
typedef struct vq_locale_iterator vq_locale_iterator;

/* Metadata items: the objects named for the calls that copy, replace and
** compare objects between two knowledge bases (data types among them). */
typedef struct vq_zmei_item vq_zmei_item;

/* Regex libraries: the match info object that records, per rule of the
** library applied, whether the rule matched and the text after it (made
** by vq_regexlib_match_info_init, freed by vq_regexlib_match_info_free). */
typedef struct vq_regexlib_match_info vq_regexlib_match_info;

/* Installed libraries and locales: the record of one library file and of
** one locale file that the installed scans hand out through their
** iterator (vq_mrl_installed_library_metadata_get / _locale_metadata_get)
** and that vq_mrl_installed_library_md_get fills for one file. Texts are
** in the session encoding, each cut to its field. */
typedef struct vq_mrl_library_md {
  char object_name[1025];  /* "Vault Object Name" */
  char file_path[16385];   /* the path of the file as found */
  char owner[321];         /* "Owner" */
  char description[1025];  /* "Description" */
  int32_t locale_code;     /* "Locale Code"; -1 when the file has none */
} vq_mrl_library_md;

typedef struct vq_mrl_locale_md {
  char iso_code[21];       /* "Locale ISO Code" */
  char description[1025];  /* "Locale Description" */
  char file_path[16385];   /* the path of the file as found */
  int32_t locale_code;     /* "Locale Code"; -1 when the file has none */
} vq_mrl_locale_md;

/* Morphological analysis: the info object of one analysis (made and filled
** by the info variants of the run-time calls, read by the
** vq_morph_analyzer_info_ exports). */
typedef struct vq_morph_analyzer_info vq_morph_analyzer_info;

/* Parse solutions: a rule of a solution's tree handed to the caller by the
** parse info calls and by vq_solution_rule_child_rule_get; the caller walks
** it with the vq_solution_rule_ calls and frees it with
** vq_solution_rule_free. The solution must outlive the rule. */
typedef struct vq_solution_rule vq_solution_rule;

/* Chopping: the chop info object that tells, for every word of the last
** chop it was given, what made the word start where it does (made by
** vq_chop_info_init, freed by vq_chop_info_free). */
typedef struct vq_chop_info vq_chop_info;

/* Pattern analysis: the info object that tells whether a rule of the
** definition's regex library matched in the last analysis made with it
** (made by vq_patrn_info_init, freed by vq_patrn_info_free). */
typedef struct vq_patrn_info vq_patrn_info;

/* Parsing: one token slot of a parse result. The parse calls take an array
** of 32 slots (one per possible data-type token); a slot the parse wrote
** has its own number as index and the token's text (session encoding), a
** slot it did not write has index -1 and empty text. */
#define VQ_PARSE_RESULT_TOKENS 32
typedef struct vq_parse_result_token {
  uint32_t index;
  char text[1028];
} vq_parse_result_token;

/* Parsing: the parse info that a vq_parse_with_info call fills with what
** every stage of the parse produced (made by vq_parse_info_init, read by
** the vq_parse_info_ getters, freed by vq_parse_info_free). */
typedef struct vq_parse_info vq_parse_info;

/* Standardization: the stand info that the _with_info standardize calls
** fill with every stage each token went through (made by
** vq_stand_info_init, read by the vq_stand_info_ getters, freed by
** vq_stand_info_free). */
typedef struct vq_stand_info vq_stand_info;

/* Match definitions: one spelling phase of a speller preset (switches 0
** or 1, costs as doubles). */
typedef struct vq_speller_phase {
  uint32_t do_insertion;
  uint32_t do_deletion;
  uint32_t do_whitespaceinsertion;
  uint32_t do_whitespaceinsertion_compound;
  uint32_t do_transposition;
  uint32_t do_replacement;
  uint32_t do_phonetics;
  double insert_cost;
  double delete_cost;
  double identity_cost;
  double identity_spell_cost;
  double identity_phon_cost;
  double whitespace_cost;
  double whitespace_compound_cost;
  double transpose_cost;
  double replace_cost;
  double first_letter_to_upper_weight;
  double upper_to_lower_cost;
  double threshold;
  uint32_t maxstates;
} vq_speller_phase;

/* Match definitions: the parameters of one speller preset of a token
** (levels 0 High, 1 Medium, 2 Low, 3 Custom). A record for the caller is
** made by vq_match_defn_token_speller_preset_params_create and freed by
** vq_match_defn_token_speller_preset_params_free; phases is that many
** records, owned by the record. */
typedef struct vq_speller_preset_params {
  uint32_t defined;
  uint32_t phase_count;
  vq_speller_phase* phases;
  uint32_t max_suggestions_per_word;
  uint32_t max_suggestions_total;
  double min_suggestion_score;
  double unknown_word_score;
  double frequency_weight;
  uint32_t min_word_length;
  uint32_t correct_words_with_digits;
} vq_speller_preset_params;

/* Match codes: the info object in which a run with info records every
** intermediate value (made by vq_match_info_init, read by the
** vq_match_info_ getters, freed by vq_match_info_free). Each run with info
** releases what an earlier run left in the object, so one object serves any
** number of runs; a morphological-analysis pointer taken from the object
** (vq_match_info_morph_analyzer_info_get) is valid only until the next run
** with the object, or its free. */
typedef struct vq_match_info vq_match_info;

/* Match codes: one candidate code of a multicode run, and the caller's
** array of them (made by vq_match_multicode_output_create for one match
** definition with as many entries as it needs, freed by
** vq_match_multicode_output_destroy). A definition whose combination rules
** or speller presets change needs a new output. */
typedef struct vq_match_multicode_entry {
  char code[1032];  /* the code, NUL-terminated */
  double score;     /* 0 when the run wrote no scored candidate */
} vq_match_multicode_entry;
typedef vq_match_multicode_entry* vq_match_multicode_output;

/* Every other export runs the common frame; they are listed in one table. */
#define VQ_P_TYPE(check, type, name) type
#define VQ_P_NAME(check, type, name) name
#define VQ_P_DECL(p) , VQ_P_TYPE p VQ_P_NAME p
#include "vq_pp.h"
#define VQ_EXPORT(name, mode, lock, flags, ...) \
  VQ_API int vq_##name(vq_session* handle VQ_PP_FOR_EACH(VQ_P_DECL, __VA_ARGS__));
#include "vq_exports.def"
#undef VQ_EXPORT

/* Iterator readers that return a value instead of a result code. They run
** the shorter call frame: no handle, mode or null checks, nothing
** recorded, no lock, and they still run when 256 calls are already nested
** on the handle. A null handle or iterator reads as failed and finished
** (position -1, error 1, end 1; next does nothing). */
VQ_API int32_t vq_iterator_at(vq_session* handle, vq_iterator* iter);
VQ_API int32_t vq_iterator_error(vq_session* handle, vq_iterator* iter);
VQ_API void vq_iterator_next(vq_session* handle, vq_iterator* iter);
VQ_API uint32_t vq_iterator_off(vq_session* handle, vq_iterator* iter);

#ifdef __cplusplus
}
#endif

#endif /* TAMSEL_H */
