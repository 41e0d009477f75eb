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

/* Language guess: a character n-gram profile and an iterator over its
** n-grams (vq_ngram_profile_create, vq_ngram_iterator_create), and the info
** object of one language-guess score (vq_language_guess_info_init, freed
** by vq_language_guess_info_free). */
typedef struct vq_ngram_profile vq_ngram_profile;
typedef struct vq_ngram_iterator vq_ngram_iterator;
typedef struct vq_language_guess_info vq_language_guess_info;

/* Locale guess: the info object that the vq_guess_locale_with_info and
** _score_with_info calls fill for every candidate locale (made by
** vq_guess_info_init, read by the vq_guess_info_ getters, freed by
** vq_guess_info_free). */
typedef struct vq_guess_info vq_guess_info;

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

/* Casing: the record of one casing run, with every intermediate value
** (made by vq_case_info_init, vq_ucase_info_init or vq_lcase_info_init,
** read by their getters, freed by the family's free call). */
typedef struct vq_case_info vq_case_info;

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

/* Identification: the info that the vq_identify_with_info calls fill with
** every intermediate value of one identification (made by
** vq_ident_info_init, read by the vq_ident_info_ getters, freed by
** vq_ident_info_free). */
typedef struct vq_ident_info vq_ident_info;

/* Gender analysis: the info that the vq_gender_determine_with_info calls
** fill with every intermediate value of one determination (made by
** vq_gender_info_init, read by the vq_gender_info_ getters without the
** knowledge-base lock, freed by vq_gender_info_free). */
typedef struct vq_gender_info vq_gender_info;

/* Gender analysis: one parsed token of the vq_gender_determine_parsed
** calls, keyed by the data-type token index of its parse-definition token
** (0xFFFFFFFF for none); at most 32 per call. */
typedef struct vq_token_value {
  uint32_t key;
  char value[1028];  /* at most 1024 bytes of text, NUL-terminated */
} vq_token_value;

/* Extraction: the info object that a with-info extraction fills with every
** intermediate value of its run (made by vq_extract_info_init, read by the
** vq_extract_info_ getters, freed by vq_extract_info_free). */
typedef struct vq_extract_info vq_extract_info;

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

/* Match codes: one token value of a parsed run, keyed by its data-type
** token index (0xFFFFFFFF for an unused record); at most 32 per call. */
typedef struct vq_match_token_record {
  uint32_t key;
  char text[1028];  /* NUL-terminated */
} vq_match_token_record;

/* Every other export runs the common call frame: the handle is checked
** (-100 for none), the error list of the previous call is emptied, the
** handle's mode is checked, pointer arguments marked in the export table
** are checked (-802 for a null one), the call nests one level on the handle
** (-601 past 256) and, where the row says so, holds the knowledge base's
** shared lock. Each returns 0, a positive warning or a negative code; the
** comment above each declaration says what the export does, the handles it
** runs on, the lock, the arguments refused when null and what it fills. */
/* ---- Export list: written by tamsel_gen.py from vq_exports*.def; edit the rows, then run it. ---- */

/* ======== vq_exports_encoding.def ======== */
/* Export rows: session encoding, encoding by name and transcoding. _session_encoding_set makes
** enc the session encoding (-802, nothing changed, for an id not in the table);
** _session_encoding_name_get fills name (324 bytes) with its display name; _encoding_get_by_name
** fills enc with the id of the encoding of that display name (0xFFFFFFFF and -1 when none has
** it). _xcode_session_len converts the UTF-8 text in into the session encoding in out, a buffer
** of len bytes with its terminator (-802 when len cannot even hold the terminator; a positive
** warning when the text was cut); _xcode_utf8_len the other way; the forms without _len take a
** buffer of 1024 bytes. */
/* vq_session_encoding_get: Gives the handle's session encoding, the encoding in which every
** other export reads and writes its texts. Any handle, no lock, keeps the previous error list.
** Null enc: -802. Fills enc. */
VQ_API int vq_session_encoding_get(vq_session* handle, uint32_t* enc);
/* vq_session_encoding_set: Sets the session encoding. Any handle, no lock, keeps the previous
** error list. Returns 0 or a code. */
VQ_API int vq_session_encoding_set(vq_session* handle, uint32_t enc);
/* vq_session_encoding_name_get: Reads the session encoding name. Any handle, no lock. Null name:
** -802. Returns 0 and fills name, or a code. */
VQ_API int vq_session_encoding_name_get(vq_session* handle, char* name);
/* vq_encoding_get_by_name: Reads the encoding by name. Any handle, no lock. Null name, enc:
** -802. Returns 0 and fills enc, or a code. */
VQ_API int vq_encoding_get_by_name(vq_session* handle, const char* name, uint32_t* enc);
/* vq_xcode_session: Transcodes a UTF-8 text into the session encoding (out: 1024 bytes). Any
** handle, no lock. Null in, out: -802. Returns 0 and fills out, or a code. */
VQ_API int vq_xcode_session(vq_session* handle, const char* in, char* out);
/* vq_xcode_session_len: Transcodes a UTF-8 text into the session encoding, out of len bytes. Any
** handle, no lock. Null in, out: -802. Returns 0 and fills out, or a code. */
VQ_API int vq_xcode_session_len(vq_session* handle, const char* in, char* out, uint32_t len);
/* vq_xcode_utf8: Transcodes a text in the session encoding into UTF-8 (out: 1024 bytes). Any
** handle, no lock. Null in, out: -802. Returns 0 and fills out, or a code. */
VQ_API int vq_xcode_utf8(vq_session* handle, const char* in, char* out);
/* vq_xcode_utf8_len: Transcodes a text in the session encoding into UTF-8, out of len bytes. Any
** handle, no lock. Null in, out: -802. Returns 0 and fills out, or a code. */
VQ_API int vq_xcode_utf8_len(vq_session* handle, const char* in, char* out, uint32_t len);
/* ======== vq_exports_iterator.def ======== */
/* Export rows: iterators and name filters. The readers vq_iterator_at, _error, _next and _off
** return values and are written out in tmiter.cc. _iterator_reset goes back to before the first
** step; _iterator_destroy frees the iterator and what its maker holds (when that fails its code
** is returned and the iterator stays). _filter_create makes an empty filter of mode (include or
** exclude; -600 without memory); _filter_append adds and compiles one more pattern (-802 empty,
** -803 with message 51 when it does not compile; the filter then keeps its earlier patterns);
** _filter_apply fills result 1 when input passes (include: a pattern matches; exclude: none
** does; -603 for another mode); _filter_destroy frees the filter. */
/* vq_iterator_rc: Gives the last result of the scan behind the iterator as the call's own
** result: 0, a warning, or the negative code a step met (recorded in the error list like any
** failure). Any handle, no lock. Null iter: -802. */
VQ_API int vq_iterator_rc(vq_session* handle, vq_iterator* iter);
/* vq_iterator_reset: Resets the iterator. Any handle, no lock. Null iter: -802. Returns 0 or a
** code. */
VQ_API int vq_iterator_reset(vq_session* handle, vq_iterator* iter);
/* vq_iterator_destroy: Destroys the iterator. Any handle, no lock. Null iter: -802. Returns 0 or
** a code. */
VQ_API int vq_iterator_destroy(vq_session* handle, vq_iterator* iter);
/* vq_filter_create: Creates the filter. Any handle, no lock. Null filter: -802. Returns 0 and
** fills filter, or a code. */
VQ_API int vq_filter_create(vq_session* handle, uint32_t mode, vq_filter** filter);
/* vq_filter_append: Appends the filter. Any handle, no lock. Null filter, pattern: -802. Returns
** 0 or a code. */
VQ_API int vq_filter_append(vq_session* handle, vq_filter* filter, const char* pattern);
/* vq_filter_apply: Applies the filter. Any handle, no lock. Null filter, input, result: -802.
** Returns 0 and fills result, or a code. */
VQ_API int vq_filter_apply(vq_session* handle, vq_filter* filter, const char* input, uint32_t* result);
/* vq_filter_destroy: Destroys the filter. Any handle, no lock. Null filter: -802. Returns 0 or a
** code. */
VQ_API int vq_filter_destroy(vq_session* handle, vq_filter* filter);
/* ======== vq_exports_mrl.def ======== */
/* Lock objects and loaded libraries. _lock_init makes a new unlocked lock object owned by the
** handle (-600 without memory); _lock_create locks the file fname gives (path class, session
** encoding) with the kind into lock; _lock_free releases a locked object, then frees it (none:
** 0; -802 with message 1493 for another handle's object). */
/* vq_mrl_file_is_loaded: Tells whether a library of that name (at most 4099 bytes) is loaded in
** the knowledge base under any type: 0 when it is, -1 when it is not, the conversion's code for
** a name that cannot be read. Any handle, shared lock. Null filename: -802. */
VQ_API int vq_mrl_file_is_loaded(vq_session* handle, const char* filename);
/* vq_lock_init: Makes the lock. Any handle, no lock. Null lock: -802. Returns 0 and fills lock,
** or a code. */
VQ_API int vq_lock_init(vq_session* handle, vq_lock** lock);
/* vq_lock_create: Creates the lock. Edit handles only (-501), no lock. Null fname, lock: -802.
** Returns 0 and fills path_out, or a code. */
VQ_API int vq_lock_create(vq_session* handle, const char* fname, uint32_t kind, vq_lock* lock, char* path_out);
/* vq_lock_free: Frees the lock. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_lock_free(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_mrl.def ======== */
/* Version information and product codes. _product_code_get_by_abbrev fills the code (1 to 17) of
** the product whose two-letter abbreviation is abbr, _by_name the code of the product whose
** seven-letter name word is name (exact match; -1 when none, code unchanged).
** _mrl_version_info_get fills info with the product code and release text of the handle's
** knowledge base (code 0 and "0000X" when no metadata was read, code 0 when it names no
** product). */
/* vq_mrl_product_code_get_by_abbrev: Reads the knowledge base product code by abbrev. Any
** handle, shared lock. Null abbr, code: -802. Returns 0 and fills code, or a code. */
VQ_API int vq_mrl_product_code_get_by_abbrev(vq_session* handle, const char* abbr, uint32_t* code);
/* vq_mrl_product_code_get_by_name: Reads the knowledge base product code by name. Any handle,
** shared lock. Null name, code: -802. Returns 0 and fills code, or a code. */
VQ_API int vq_mrl_product_code_get_by_name(vq_session* handle, const char* name, uint32_t* code);
/* vq_mrl_version_info_get: Reads the knowledge base version info. Any handle, shared lock. Null
** info: -802. Returns 0 and fills info, or a code. */
VQ_API int vq_mrl_version_info_get(vq_session* handle, vq_mrl_version_info* info);
/* ======== vq_exports_mrl.def ======== */
/* Vault files: one library document or compiled vocabulary opened by name (at most 1024
** characters) to read or change its vault object name, description and locale. _vlt_file_open
** opens it for reading (a quick scan of the file's first lines, the whole document read when
** that fails or something changes), _vlt_file_edit for editing (locked with the object's lock
** and read whole); both hand the object out even when reading failed, with the failure (-600 and
** no object when it cannot be made), and the caller closes it. _close releases the file lock and
** frees the object (-802 for an object of another handle, which stays open). _obj_name_get and
** _desc_get fill 1025 bytes, _obj_name_set and _desc_set change them in the object, _locale_get
** fills the numeric locale code (-1 without one), _stdtype_get the "std_type" of a library
** document (-1 for another kind or an empty property). _write rewrites a compiled vocabulary's
** header in place, else writes the document scrambled to the path of the object's file lock
** (-802 for an object opened for reading). Texts other than the file name are used as they
** stand. _vlt_library_name_check answers 0 for a name of at most 256 characters, -805 for a
** longer one. */
/* vq_mrl_vlt_file_open: Opens the knowledge base vault file. Any handle, shared lock. Null
** filename, outhandle: -802. Returns 0 and fills outhandle, or a code. */
VQ_API int vq_mrl_vlt_file_open(vq_session* handle, const char* filename, uint32_t kind, vq_vault_file** outhandle);
/* vq_mrl_vlt_file_edit: Opens for editing the knowledge base vault file. Any handle, shared
** lock. Null filename, outhandle: -802. Returns 0 and fills outhandle, or a code. */
VQ_API int vq_mrl_vlt_file_edit(vq_session* handle, const char* filename, uint32_t kind, vq_vault_file** outhandle);
/* vq_mrl_vlt_file_close: Closes the knowledge base vault file. Any handle, shared lock. Null
** hnd: -802. Returns 0 or a code. */
VQ_API int vq_mrl_vlt_file_close(vq_session* handle, vq_vault_file* hnd);
/* vq_mrl_vlt_file_obj_name_get: Reads the knowledge base vault file obj name. Any handle, shared
** lock. Null hnd, obj_name: -802. Returns 0 and fills obj_name, or a code. */
VQ_API int vq_mrl_vlt_file_obj_name_get(vq_session* handle, vq_vault_file* hnd, char* obj_name);
/* vq_mrl_vlt_file_obj_name_set: Sets the knowledge base vault file obj name. Any handle, shared
** lock. Null hnd, obj_name: -802. Returns 0 or a code. */
VQ_API int vq_mrl_vlt_file_obj_name_set(vq_session* handle, vq_vault_file* hnd, const char* obj_name);
/* vq_mrl_vlt_file_desc_get: Reads the knowledge base vault file description. Any handle, shared
** lock. Null hnd, desc: -802. Returns 0 and fills desc, or a code. */
VQ_API int vq_mrl_vlt_file_desc_get(vq_session* handle, vq_vault_file* hnd, char* desc);
/* vq_mrl_vlt_file_desc_set: Sets the knowledge base vault file description. Any handle, shared
** lock. Null hnd, desc: -802. Returns 0 or a code. */
VQ_API int vq_mrl_vlt_file_desc_set(vq_session* handle, vq_vault_file* hnd, const char* desc);
/* vq_mrl_vlt_file_locale_get: Reads the knowledge base vault file locale. Any handle, shared
** lock. Null hnd, locale: -802. Returns 0 and fills locale, or a code. */
VQ_API int vq_mrl_vlt_file_locale_get(vq_session* handle, vq_vault_file* hnd, int32_t* locale);
/* vq_mrl_vlt_file_stdtype_get: Reads the knowledge base vault file stdtype. Any handle, shared
** lock. Null hnd, stdtype: -802. Returns 0 and fills stdtype, or a code. */
VQ_API int vq_mrl_vlt_file_stdtype_get(vq_session* handle, vq_vault_file* hnd, char* stdtype);
/* vq_mrl_vlt_file_write: Writes the knowledge base vault file. Any handle, shared lock. Null
** hnd: -802. Returns 0 or a code. */
VQ_API int vq_mrl_vlt_file_write(vq_session* handle, vq_vault_file* hnd);
/* vq_mrl_vlt_library_name_check: Checks the knowledge base vault library name. Any handle,
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_mrl_vlt_library_name_check(vq_session* handle, const char* name);
/* ======== vq_exports_mrl.def ======== */
/* Installed libraries and locales: scans of the knowledge base's directories that load nothing,
** and the per-file records they give. _installed_library_scan makes an iterator over the library
** files of one type 0 to 5, of all six (-1), or those an exclude filter of "*" lets pass (-2);
** -804 for another type. _installed_locale_scan makes one over the files that pass fltr, read as
** locale files. _installed_library_metadata_get and _installed_locale_metadata_get fill md with
** the iterator's current record (the iterator's own code; -604 at its end; -802 for an iterator
** of the other kind). _installed_library_md_get fills md for one library file by the property
** scan of its base name (vocab_flag: read as a compiled vocabulary). */
/* vq_mrl_installed_library_md_get: Reads the knowledge base installed library metadata. Any
** handle, no lock. Null path, md: -802. Returns 0 and fills md, or a code. */
VQ_API int vq_mrl_installed_library_md_get(vq_session* handle, const char* path, uint32_t vocab_flag, vq_mrl_library_md* md);
/* vq_mrl_installed_library_metadata_get: Reads the knowledge base installed library metadata.
** Any handle, no lock. Null iter, md: -802. Returns 0 and fills md, or a code. */
VQ_API int vq_mrl_installed_library_metadata_get(vq_session* handle, vq_iterator* iter, vq_mrl_library_md* md);
/* vq_mrl_installed_library_scan: Scans the knowledge base installed library. Any handle, no
** lock. Null iter: -802. Returns 0 and fills iter, or a code. */
VQ_API int vq_mrl_installed_library_scan(vq_session* handle, uint32_t type, vq_iterator** iter);
/* vq_mrl_installed_locale_metadata_get: Reads the knowledge base installed locale metadata. Any
** handle, no lock. Null iter, md: -802. Returns 0 and fills md, or a code. */
VQ_API int vq_mrl_installed_locale_metadata_get(vq_session* handle, vq_iterator* iter, vq_mrl_locale_md* md);
/* vq_mrl_installed_locale_scan: Scans the knowledge base installed locale. Any handle, no lock.
** Null fltr, iter: -802. Returns 0 and fills iter, or a code. */
VQ_API int vq_mrl_installed_locale_scan(vq_session* handle, vq_filter* fltr, vq_iterator** iter);
/* ======== vq_exports_mrl.def ======== */
/* Metadata items: plain records, without the knowledge-base lock. Names are of the 16384-byte
** class, in the session encoding. _zmei_item_create makes a zero-filled item (empty names,
** flags, kind and locale code 0, new locale code -1; -600 without memory), _zmei_item_free frees
** one (none: 0). _name_get/_set and _new_name_get/_set read and set the item's name and the name
** it gets in a copy (16384-byte class); _flags, _type, _locale_code and _new_locale_code are
** stored without a check and read back as stored. */
/* vq_zmei_item_create: Creates the zmei item. Any handle, no lock. Null item: -802. Returns 0
** and fills item, or a code. */
VQ_API int vq_zmei_item_create(vq_session* handle, vq_zmei_item** item);
/* vq_zmei_item_free: Frees the zmei item. Any handle, no lock. Null item: -802. Returns 0 or a
** code. */
VQ_API int vq_zmei_item_free(vq_session* handle, vq_zmei_item* item);
/* vq_zmei_item_name_get: Reads the zmei item name. Any handle, no lock. Null item, name: -802.
** Returns 0 and fills name, or a code. */
VQ_API int vq_zmei_item_name_get(vq_session* handle, vq_zmei_item* item, char* name);
/* vq_zmei_item_name_set: Sets the zmei item name. Any handle, no lock. Null item, name: -802.
** Returns 0 or a code. */
VQ_API int vq_zmei_item_name_set(vq_session* handle, vq_zmei_item* item, const char* name);
/* vq_zmei_item_new_name_get: Reads the zmei item new name. Any handle, no lock. Null item,
** new_name: -802. Returns 0 and fills new_name, or a code. */
VQ_API int vq_zmei_item_new_name_get(vq_session* handle, vq_zmei_item* item, char* new_name);
/* vq_zmei_item_new_name_set: Sets the zmei item new name. Any handle, no lock. Null item,
** new_name: -802. Returns 0 or a code. */
VQ_API int vq_zmei_item_new_name_set(vq_session* handle, vq_zmei_item* item, const char* new_name);
/* vq_zmei_item_flags_get: Reads the zmei item flags. Any handle, no lock. Null item, flags:
** -802. Returns 0 and fills flags, or a code. */
VQ_API int vq_zmei_item_flags_get(vq_session* handle, vq_zmei_item* item, uint32_t* flags);
/* vq_zmei_item_flags_set: Sets the zmei item flags. Any handle, no lock. Null item: -802.
** Returns 0 or a code. */
VQ_API int vq_zmei_item_flags_set(vq_session* handle, vq_zmei_item* item, uint32_t flags);
/* vq_zmei_item_type_get: Reads the zmei item type. Any handle, no lock. Null item, type: -802.
** Returns 0 and fills type, or a code. */
VQ_API int vq_zmei_item_type_get(vq_session* handle, vq_zmei_item* item, uint32_t* type);
/* vq_zmei_item_type_set: Sets the zmei item type. Any handle, no lock. Null item: -802. Returns
** 0 or a code. */
VQ_API int vq_zmei_item_type_set(vq_session* handle, vq_zmei_item* item, uint32_t type);
/* vq_zmei_item_locale_code_get: Reads the zmei item locale code. Any handle, no lock. Null item,
** code: -802. Returns 0 and fills code, or a code. */
VQ_API int vq_zmei_item_locale_code_get(vq_session* handle, vq_zmei_item* item, uint32_t* code);
/* vq_zmei_item_locale_code_set: Sets the zmei item locale code. Any handle, no lock. Null item:
** -802. Returns 0 or a code. */
VQ_API int vq_zmei_item_locale_code_set(vq_session* handle, vq_zmei_item* item, uint32_t code);
/* vq_zmei_item_new_locale_code_get: Reads the zmei item new locale code. Any handle, no lock.
** Null item, code: -802. Returns 0 and fills code, or a code. */
VQ_API int vq_zmei_item_new_locale_code_get(vq_session* handle, vq_zmei_item* item, uint32_t* code);
/* vq_zmei_item_new_locale_code_set: Sets the zmei item new locale code. Any handle, no lock.
** Null item: -802. Returns 0 or a code. */
VQ_API int vq_zmei_item_new_locale_code_set(vq_session* handle, vq_zmei_item* item, uint32_t code);
/* ======== vq_exports_locale.def ======== */
/* Export rows: the locale catalogue. Supported locales, lookups by code, ISO name and
** description, ancestry, step children and locale file names. An ISO name comes back in at most
** 20 bytes and a description in at most 320, each followed by the session encoding's terminator
** (up to 4 bytes); a file name fills at most the caller's 4100 bytes. The three lookups on the
** static table itself run without the knowledge-base lock. */
/* vq_supported_locale_count_get: Gives the number of rows of the locale catalogue (511), the
** indexes that vq_supported_locale_code_get and its siblings take. Any handle, shared lock. Null
** count: -802. Fills count. */
VQ_API int vq_supported_locale_count_get(vq_session* handle, uint32_t* count);
/* vq_supported_locale_code_get: Reads the supported locale code. Any handle, shared lock. Null
** locale: -802. Returns 0 and fills locale, or a code. */
VQ_API int vq_supported_locale_code_get(vq_session* handle, uint32_t index, int32_t* locale);
/* vq_supported_locale_info_get: Reads the supported locale info. Any handle, shared lock. Null
** iso_code_name, description: -802. Returns 0 and fills iso_code_name, description, or a code. */
VQ_API int vq_supported_locale_info_get(vq_session* handle, uint32_t index, char* iso_code_name, char* description);
/* vq_supported_locale_parent_get: Reads the supported locale parent. Any handle, shared lock.
** Null parent: -802. Returns 0 and fills parent, or a code. */
VQ_API int vq_supported_locale_parent_get(vq_session* handle, int32_t code, int32_t* parent);
/* vq_locale_code_get_by_iso_name: Reads the locale code by iso name. Any handle, no lock. Null
** iso_name, locale: -802. Returns 0 and fills locale, or a code. */
VQ_API int vq_locale_code_get_by_iso_name(vq_session* handle, const char* iso_name, int32_t* locale);
/* vq_locale_code_get_by_description: Reads the locale code by description. Any handle, no lock.
** Null desc, locale: -802. Returns 0 and fills locale, or a code. */
VQ_API int vq_locale_code_get_by_description(vq_session* handle, const char* desc, int32_t* locale);
/* vq_locale_iso_name_get_by_code: Reads the locale iso name by code. Any handle, no lock. Null
** name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_locale_iso_name_get_by_code(vq_session* handle, int32_t code, char* name);
/* vq_locale_description_get_by_code: Reads the locale description by code. Any handle, shared
** lock. Null desc: -802. Returns 0 and fills desc, or a code. */
VQ_API int vq_locale_description_get_by_code(vq_session* handle, int32_t code, char* desc);
/* vq_locale_ancestry_get_by_iso_name: Reads the locale ancestry by iso name. Any handle, shared
** lock. Null iso_name: -802. Returns 0 and fills code, parent, second, third, step_parent, or a
** code. */
VQ_API int vq_locale_ancestry_get_by_iso_name(vq_session* handle, const char* iso_name, int32_t* code, int32_t* parent, int32_t* second, int32_t* third, int32_t* step_parent);
/* vq_locale_step_children_get: Reads the locale step children. Any handle, shared lock. Null
** stepchildren, count: -802. Returns 0 and fills stepchildren, count, or a code. */
VQ_API int vq_locale_step_children_get(vq_session* handle, int32_t code, int32_t* stepchildren, uint32_t* count);
/* vq_locale_get_file_name: Reads the locale file name. Any handle, shared lock. Null iso_name,
** filename: -802. Returns 0 and fills filename, or a code. */
VQ_API int vq_locale_get_file_name(vq_session* handle, const char* iso_name, char* filename);
/* vq_locale_get_iso_name_from_filename: Reads the locale iso name from filename. Any handle,
** shared lock. Null filename, iso_name: -802. Returns 0 and fills iso_name, or a code. */
VQ_API int vq_locale_get_iso_name_from_filename(vq_session* handle, const char* filename, char* iso_name);
/* ======== vq_exports_locale.def ======== */
/* Loaded locales and the current locale. _locale_get fills the current locale's code (-1 and
** -707 without one); _locale_set makes a loaded locale current (-707 not loaded, -802 unknown
** code). _parent_locale_get fills the code of the parent entry of a loaded locale (-1 when it
** has none; -707 or -802 as for a lookup, parent -1 then).
** _parent_locale_nonloaded_get_from_file reads the locale file the ISO name names without
** loading it and fills parent_iso (20 bytes) with the ISO name of its "Parent Locale" (-1 when
** the property is empty; -802 for a name that cannot be part of a file name).
** _available_locale_code_get_begin makes an iterator over the catalogue codes whose locale file
** the search path finds (-600 without memory), _get_next fills the next code (-1 after the
** last), _get_end frees it. _locale_import loads the data types and definitions of a "Locale
** Settings" document into the current locale (-707 without one): a critical failure at once,
** else the last non-zero result of the parts. _locale_write writes the locale file of a loaded
** locale to the file the lock object covers (the scrambled form; -405 when it covers neither
** form, -802 for an unknown code) and makes the locale current. */
/* vq_locale_get: Reads the locale. Any handle, shared lock. Null locale: -802. Returns 0 and
** fills locale, or a code. */
VQ_API int vq_locale_get(vq_session* handle, int32_t* locale);
/* vq_locale_set: Sets the locale. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_locale_set(vq_session* handle, int32_t code);
/* vq_parent_locale_get: Reads the parent locale. Any handle, shared lock. Null parent: -802.
** Returns 0 and fills parent, or a code. */
VQ_API int vq_parent_locale_get(vq_session* handle, int32_t code, int32_t* parent);
/* vq_parent_locale_nonloaded_get_from_file: Reads the parent locale nonloaded from file. Any
** handle, shared lock. Null iso, parent_iso: -802. Returns 0 and fills parent_iso, or a code. */
VQ_API int vq_parent_locale_nonloaded_get_from_file(vq_session* handle, const char* iso, char* parent_iso);
/* vq_available_locale_code_get_begin: Starts the available locale code get. Any handle, shared
** lock. Null locale_handle_ptr: -802. Returns 0 and fills locale_handle_ptr, or a code. */
VQ_API int vq_available_locale_code_get_begin(vq_session* handle, vq_locale_iterator** locale_handle_ptr);
/* vq_available_locale_code_get_next: Steps the available locale code get. Any handle, shared
** lock. Null code: -802. Returns 0 and fills code, or a code. */
VQ_API int vq_available_locale_code_get_next(vq_session* handle, vq_locale_iterator* iterator, int32_t* code);
/* vq_available_locale_code_get_end: Ends the available locale code get. Any handle, shared lock.
** Returns 0 or a code. */
VQ_API int vq_available_locale_code_get_end(vq_session* handle, vq_locale_iterator* iterator);
/* vq_locale_import: Loads the data types and definitions of a settings document into the current
** locale. Any handle, shared lock. Null settings: -802. Returns 0 or a code. */
VQ_API int vq_locale_import(vq_session* handle, vq_xml* settings);
/* vq_locale_write: Writes the locale. Any handle, shared lock. Null lock: -802. Returns 0 or a
** code. */
VQ_API int vq_locale_write(vq_session* handle, int32_t code, vq_lock* lock);
/* ======== vq_exports_locale.def ======== */
/* Loading and unloading locales into the knowledge base. A load names the parts it reads with
** the mask bits 0x2 (data types) and 0x4 to 0x800 (the ten definition types); the locale it asks
** for becomes the handle's current locale. _mrl_locale_load loads the locale of locale_code with
** its parents (a locale loaded already becomes current only when the handle has none): 0, 104,
** or the failure; _load_edit does the same with the lock object taking the file locks of the
** locale's files. _mrl_locale_unload and _unload_edit unload it (the latter releasing the lock
** object's locks). _mrl_locale_create_empty makes the locale files of an empty locale of code in
** this knowledge base and loads it for editing under lock, writing from source_handle's entries
** the files of its ancestors this knowledge base lacks (-802 for an unknown code, -407 when the
** locale file exists). _mrl_locale_is_locked fills is_locked 1 when another holder has the
** locale's file locked (-802 with message 144 for an unknown code). */
/* vq_mrl_locale_load: Loads the knowledge base locale. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_mrl_locale_load(vq_session* handle, uint32_t locale_code, uint32_t load_mask);
/* vq_mrl_locale_load_edit: Opens for editing the knowledge base locale load. Edit handles only
** (-501), shared lock. Null lock: -802. Returns 0 or a code. */
VQ_API int vq_mrl_locale_load_edit(vq_session* handle, uint32_t locale_code, uint32_t load_mask, vq_lock* lock);
/* vq_mrl_locale_unload: Unloads the knowledge base locale. Any handle, shared lock. Returns 0 or
** a code. */
VQ_API int vq_mrl_locale_unload(vq_session* handle, uint32_t locale_code);
/* vq_mrl_locale_unload_edit: Opens for editing the knowledge base locale unload. Edit handles
** only (-501), shared lock. Null lock: -802. Returns 0 or a code. */
VQ_API int vq_mrl_locale_unload_edit(vq_session* handle, uint32_t locale_code, vq_lock* lock);
/* vq_mrl_locale_create_empty: Creates the knowledge base locale empty. Edit handles only (-501),
** shared lock. Null lock: -802. Returns 0 or a code. */
VQ_API int vq_mrl_locale_create_empty(vq_session* handle, vq_session* source_handle, uint32_t locale_code, vq_lock* lock);
/* vq_mrl_locale_is_locked: Tells whether the knowledge base locale is locked. Any handle, shared
** lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_mrl_locale_is_locked(vq_session* handle, uint32_t locale_code, uint32_t* is_locked);
/* ======== vq_exports_locale.def ======== */
/* Locale guess: the locale of a set that data belongs to, and its score for one locale, by a
** locale-guess definition. _locale_guess_by_index does the same with the definition at index
** (-800 out of range); _locale_score and _locale_score_by_index fill score (0 to 1000) with how
** well data fits one locale under the definition, with the failures of vq_guess_locale. */
/* vq_locale_guess: Guesses which of the count locales of locale_set data is written in, under
** the locale-guess definition of that name (no minimum scores and no info): vq_guess_locale's
** run and failures; *guessed_locale is written on success only. Any handle, shared lock. Null
** guess_defn_name, data, locale_set, guessed_locale: -802. Fills locale_set, guessed_locale. */
VQ_API int vq_locale_guess(vq_session* handle, const char* guess_defn_name, const char* data, int32_t* locale_set, uint32_t count, int32_t* guessed_locale);
/* vq_locale_guess_by_index: Guesses the locale of a value, naming the definition by index. Any
** handle, shared lock. Null data, locale_set, guessed_locale: -802. Returns 0 and fills
** locale_set, guessed_locale, or a code. */
VQ_API int vq_locale_guess_by_index(vq_session* handle, uint32_t index, const char* data, int32_t* locale_set, uint32_t count, int32_t* guessed_locale);
/* vq_locale_score: Scores how well a value fits a locale, definition by name. Any handle, shared
** lock. Null guess_defn_name, data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_locale_score(vq_session* handle, const char* guess_defn_name, const char* data, uint32_t locale, int32_t* score);
/* vq_locale_score_by_index: Scores how well a value fits a locale, definition by index. Any
** handle, shared lock. Null data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_locale_score_by_index(vq_session* handle, uint32_t index, const char* data, uint32_t locale, int32_t* score);
/* ======== vq_exports_locale.def ======== */
/* The locale of a vault file opened with vq_mrl_vlt_file_open or _edit, without loading it.
** _noload_get fills iso (at most 20 bytes) with the file's locale ISO code (for a compiled
** vocabulary the catalogue's ISO name of its header's code, else the document's "Locale ISO
** Code", or the scanned one, or empty). _noload_set sets the file's locale from an ISO code of
** the catalogue (the header's code, ISO code and description, or the document's three locale
** properties, reading the document first when needed); the catalogue's failure ends the call.
** vq_mrl_vlt_file_write then writes the change. */
/* vq_locale_props_noload_get: Reads the locale properties noload. Any handle, shared lock. Null
** hnd, iso: -802. Returns 0 and fills iso, or a code. */
VQ_API int vq_locale_props_noload_get(vq_session* handle, vq_vault_file* hnd, char* iso);
/* vq_locale_props_noload_set: Sets the locale properties noload. Any handle, shared lock. Null
** hnd, iso: -802. Returns 0 or a code. */
VQ_API int vq_locale_props_noload_set(vq_session* handle, vq_vault_file* hnd, const char* iso);
/* ======== vq_exports_xml.def ======== */
/* Export rows: documents of the engine's XML format (vq_xml_*). None takes the knowledge-base
** lock; all run on either kind of handle. The back end of xml_free is the model's vqx_xml_free
** (tmxml.cc); the others are in tmxmlapi.cc. _xml_create makes a new empty document of that type
** and version; _xml_read reads a file into a new document (flags 1 scrambled, 2 sorted, 8 name
** complete; after a failure met while building, the partly built document is handed out for the
** caller to free); _xml_write writes one (the same flags); _xml_free frees it. Properties:
** _getprop fills the value (empty and 0 when there is none), _setprop replaces it (nothing when
** there is none), _addprop appends one. Records: _addrec appends one (-1 for a field type that
** differs from its column's), _setrec replaces record index and _setrecstring one string field
** (-1 for an index out of range or fields that do not match), _data_length_get fills the number
** of records. Includes: _addref appends one (kind 1 embeds the document value, which the parent
** takes over, kind 2 names a file; -802 for a document that holds the parent), _ref_count_get
** fills their number, _ref_name_get the name and _child_get the document of include index (-800
** past the includes), _delref frees one (out of range: nothing), _detach_ref hands one over to
** the caller. _type_get fills the file type. _file_exists finds a document's file by name and
** fills path when given (-1 when none is found); _locale_code_from_file_get reads that file and
** fills code with its "Locale Code" (-1 first; -1 for a missing file or a compiled vocabulary). */
/* vq_xml_addprop: Appends a property (name, value) to the document. The texts are read in the
** session encoding; the conversion's code when one cannot be read. Any handle, no lock. Null
** xml, name, value: -802. */
VQ_API int vq_xml_addprop(vq_session* handle, vq_xml* xml, const char* name, const char* value);
/* vq_xml_addrec: Adds the document. Any handle, no lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_xml_addrec(vq_session* handle, vq_xml* xml, const char* key, const char* value, const vq_xml_field* fields);
/* vq_xml_addref: Adds a reference to another document. Any handle, no lock. Null xml, name,
** value: -802. Returns 0 or a code. */
VQ_API int vq_xml_addref(vq_session* handle, vq_xml* xml, const char* name, uint32_t kind, void* value);
/* vq_xml_child_get: Reads the document child. Any handle, no lock. Null file, child: -802.
** Returns 0 and fills child, or a code. */
VQ_API int vq_xml_child_get(vq_session* handle, vq_xml* file, uint32_t index, vq_xml** child);
/* vq_xml_create: Creates the document. Any handle, no lock. Null type, version, xml: -802.
** Returns 0 and fills xml, or a code. */
VQ_API int vq_xml_create(vq_session* handle, const char* type, const char* version, vq_xml** xml);
/* vq_xml_data_length_get: Reads the document data length. Any handle, no lock. Null file, len:
** -802. Returns 0 and fills len, or a code. */
VQ_API int vq_xml_data_length_get(vq_session* handle, vq_xml* file, uint32_t* len);
/* vq_xml_delref: Deletes a reference to another document. Any handle, no lock. Null xml: -802.
** Returns 0 or a code. */
VQ_API int vq_xml_delref(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_xml_detach_ref: Detaches a referenced document, which the caller then owns. Any handle, no
** lock. Null xml, ref: -802. Returns 0 and fills ref, or a code. */
VQ_API int vq_xml_detach_ref(vq_session* handle, vq_xml* xml, uint32_t index, vq_xml** ref);
/* vq_xml_file_exists: Finds the file of a document by name (-1 when there is none). Any handle,
** no lock. Null file_name: -802. Returns 0 and fills path, or a code. */
VQ_API int vq_xml_file_exists(vq_session* handle, const char* file_name, uint32_t vocabulary, char* path);
/* vq_xml_free: Frees the document. Any handle, no lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_xml_free(vq_session* handle, vq_xml* xml);
/* vq_xml_getprop: Reads the document. Any handle, no lock. Null xml, name, value: -802. Returns
** 0 and fills value, or a code. */
VQ_API int vq_xml_getprop(vq_session* handle, vq_xml* xml, const char* name, char* value);
/* vq_xml_locale_code_from_file_get: Reads the document locale code from file. Any handle, no
** lock. Null file_name, code: -802. Returns 0 and fills code, or a code. */
VQ_API int vq_xml_locale_code_from_file_get(vq_session* handle, const char* file_name, uint32_t vocabulary, int32_t* code);
/* vq_xml_read: Reads the document. Any handle, no lock. Null file, xml: -802. Returns 0 and
** fills xml, or a code. */
VQ_API int vq_xml_read(vq_session* handle, const char* file, uint32_t flags, vq_xml** xml);
/* vq_xml_ref_count_get: Counts the document ref. Any handle, no lock. Null file, count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_xml_ref_count_get(vq_session* handle, vq_xml* file, uint32_t* count);
/* vq_xml_ref_name_get: Reads the document ref name. Any handle, no lock. Null file, name: -802.
** Returns 0 and fills name, or a code. */
VQ_API int vq_xml_ref_name_get(vq_session* handle, vq_xml* file, uint32_t index, char* name);
/* vq_xml_setprop: Sets the document. Any handle, no lock. Null xml, name, value: -802. Returns 0
** or a code. */
VQ_API int vq_xml_setprop(vq_session* handle, vq_xml* xml, const char* name, const char* value);
/* vq_xml_setrec: Sets the document. Any handle, no lock. Null xml, key, value: -802. Returns 0
** or a code. */
VQ_API int vq_xml_setrec(vq_session* handle, vq_xml* xml, uint32_t index, const char* key, const char* value, const vq_xml_field* fields);
/* vq_xml_setrecstring: Replaces the text of one string field of a record. Any handle, no lock.
** Null xml, value: -802. Returns 0 or a code. */
VQ_API int vq_xml_setrecstring(vq_session* handle, vq_xml* xml, uint32_t record_index, uint32_t field_index, const char* value);
/* vq_xml_type_get: Reads the document type. Any handle, no lock. Null file, type: -802. Returns
** 0 and fills type, or a code. */
VQ_API int vq_xml_type_get(vq_session* handle, vq_xml* file, char* type);
/* vq_xml_write: Writes the document. Any handle, no lock. Null fname, xml: -802. Returns 0 or a
** code. */
VQ_API int vq_xml_write(vq_session* handle, uint32_t encoding, const char* fname, uint32_t flags, vq_xml* xml);
/* ======== vq_exports_xml.def ======== */
/* A new "Locale Settings" document for the current locale (back end in tmlocld.cc). The document
** gets the catalogue's ISO name, description and code of the current locale (-707 without one),
** its "Parent Locale" and "Encoding"; the caller owns it. */
/* vq_xml_locale_file_create: Creates the document locale file. Any handle, no lock. Null file:
** -802. Returns 0 and fills file, or a code. */
VQ_API int vq_xml_locale_file_create(vq_session* handle, vq_xml** file);
/* ======== vq_exports_datatype.def ======== */
/* Export rows: data types of the current locale. Names come back in the caller's 320 bytes,
** examples, owners, token texts and the metadata-item names in 1028 bytes, all in the session
** encoding. A lock argument is a reference to the caller's lock object: when it holds none, the
** call makes one and hands it out. The metadata-item calls that compare or replace run without
** the knowledge-base lock; those that report names take it. */
/* vq_datatype_add: Appends an empty data type of that name (trimmed) to the current locale under
** the knowledge base's write lock and gives its index. -802 for an empty name, -707 without a
** current locale, -407 when a data type already bears the name. Edit handles only (-501), shared
** lock. Null name, index: -802. Fills index. */
VQ_API int vq_datatype_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_datatype_comments_get: Reads the datatype comments. Any handle, shared lock. Null comments:
** -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_datatype_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_datatype_comments_set: Sets the datatype comments. Edit handles only (-501), shared lock.
** Null comments: -802. Returns 0 or a code. */
VQ_API int vq_datatype_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_datatype_copy: Copies the datatype. Edit handles only (-501), shared lock. Null source,
** dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_datatype_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_datatype_count_get: Counts the datatype. Run-time handles only (-500), shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_datatype_count_get(vq_session* handle, uint32_t* count);
/* vq_datatype_count_get_by_locale: Counts the datatype by locale. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_datatype_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_datatype_delete: Deletes the datatype. Edit handles only (-501), shared lock. Returns 0 or
** a code. */
VQ_API int vq_datatype_delete(vq_session* handle, uint32_t index);
/* vq_datatype_editable_flag_get: Reads the datatype editable flag. Any handle, shared lock. Null
** flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_datatype_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_datatype_example_get: Reads the datatype example. Any handle, shared lock. Null example:
** -802. Returns 0 and fills example, or a code. */
VQ_API int vq_datatype_example_get(vq_session* handle, uint32_t index, char* example);
/* vq_datatype_example_set: Sets the datatype example. Edit handles only (-501), shared lock.
** Null example: -802. Returns 0 or a code. */
VQ_API int vq_datatype_example_set(vq_session* handle, uint32_t index, const char* example);
/* vq_datatype_index_get_by_name: Reads the datatype index by name. Any handle, shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_datatype_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_datatype_is_locked: Tells whether the datatype is locked. Any handle, shared lock. Null
** is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_datatype_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_datatype_lock: Locks the datatype. Edit handles only (-501), shared lock. Null lock: -802.
** Returns 0 and fills lock, or a code. */
VQ_API int vq_datatype_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_datatype_name_check: Checks the datatype name. Edit handles only (-501), shared lock. Null
** name: -802. Returns 0 or a code. */
VQ_API int vq_datatype_name_check(vq_session* handle, const char* name);
/* vq_datatype_name_get_by_index: Reads the datatype name by index. Any handle, shared lock. Null
** name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_datatype_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_datatype_name_set: Sets the datatype name. Edit handles only (-501), shared lock. Null
** name: -802. Returns 0 or a code. */
VQ_API int vq_datatype_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_datatype_owner_get: Reads the datatype owner. Any handle, shared lock. Null owner: -802.
** Returns 0 and fills owner, or a code. */
VQ_API int vq_datatype_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_datatype_owner_set: Sets the datatype owner. Edit handles only (-501), shared lock. Null
** owner: -802. Returns 0 or a code. */
VQ_API int vq_datatype_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_datatype_reload: Reloads the datatype. Edit handles only (-501), shared lock. Null on_disk:
** -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_datatype_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_datatype_save: Saves the datatype. Edit handles only (-501), shared lock. Null lock: -802.
** Returns 0 and fills lock, or a code. */
VQ_API int vq_datatype_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_datatype_token_add: Adds the datatype token. Edit handles only (-501), shared lock. Null
** token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_datatype_token_add(vq_session* handle, uint32_t index, uint32_t* token_index);
/* vq_datatype_token_count_get: Counts the datatype token. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_datatype_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_datatype_token_delete: Deletes the datatype token. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_datatype_token_delete(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_datatype_token_value_check: Checks the datatype token value. Edit handles only (-501),
** shared lock. Null value: -802. Returns 0 or a code. */
VQ_API int vq_datatype_token_value_check(vq_session* handle, uint32_t index, const char* value);
/* vq_datatype_token_value_get: Reads the datatype token value. Any handle, shared lock. Null
** value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_datatype_token_value_get(vq_session* handle, uint32_t index, uint32_t token_index, char* value);
/* vq_datatype_token_value_set: Sets the datatype token value. Edit handles only (-501), shared
** lock. Null value: -802. Returns 0 or a code. */
VQ_API int vq_datatype_token_value_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* value);
/* vq_datatype_unload: Unloads the datatype. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_datatype_unload(vq_session* handle, uint32_t index);
/* vq_datatype_unlock: Unlocks the datatype. Edit handles only (-501), shared lock. Null lock:
** -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_datatype_unlock(vq_session* handle, vq_lock** lock);
/* vq_datatype_write: Writes the datatype. Edit handles only (-501), shared lock. Null xml: -802.
** Returns 0 or a code. */
VQ_API int vq_datatype_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_datatype_zmei_compare: Compares the datatype zmei. Any handle, no lock. Null result: -802.
** Returns 0 and fills items, result, or a code. */
VQ_API int vq_datatype_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_datatype_zmei_copy: Copies the datatype zmei. Edit handles only (-501), shared lock. Null
** file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_datatype_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_datatype_zmei_filename_get: Reads the datatype zmei filename. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_datatype_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_datatype_zmei_objname_get: Reads the datatype zmei objname. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_datatype_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_datatype_zmei_prereqs_free: Frees the datatype zmei prereqs. Any handle, no lock. Returns 0
** or a code. */
VQ_API int vq_datatype_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_datatype_zmei_prereqs_get: Reads the datatype zmei prereqs. Any handle, shared lock. Null
** arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_datatype_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_datatype_zmei_replace: Replaces the datatype zmei. Any handle, no lock. Returns 0 and fills
** items, or a code. */
VQ_API int vq_datatype_zmei_replace(vq_session* handle, vq_session* source, uint32_t dst_index, uint32_t src_index, vq_zmei_item** items, uint32_t item_count);
/* ======== vq_exports_defn.def ======== */
/* Export rows: the definitions of the ten kinds (case, extraction, gender, identification, lang,
** guess, match, parse, patrn, stdzn) as a whole: their file locks, reload, save, unload and
** writing into a document, and their counts and look-up by name. Each kind's back end passes its
** type number to the generic operation of the definitions store. All take the shared
** knowledge-base lock. Unload runs on both kinds of handle, except for extraction definitions
** (edit handles only). Of the definition at index of the current locale (-800 for an index that
** names none, -707 without a current locale): _lock locks its own file (or its locale's when it
** has none) into a lock object made when lock holds none (-401 when another holder has it; a
** definition that is not stored locks nothing, 0); _unlock releases every file lock of the lock
** object (0); _is_locked fills locked 1 when another holder has the file locked (this handle's
** own locks do not count). _reload reads the definition again from the locale's file, filling
** on_disk 1 when an element of its name was found (105 when that read noted anything; 0 and
** on_disk 0 with the record unchanged when none matched). _save writes its own file under the
** lock and the locale's file that refers to it as one change of that file (a failed save leaves
** every old file as it was). _unload empties its slot (-802 for index -1; a second unload frees
** nothing). _write embeds it into the caller's document under its element name (nothing for a
** definition without a name). _count_get fills the number of own and inherited definitions of
** the kind in the current locale (-500 on an edit handle), _count_get_by_locale the own count in
** the locale of code (either kind of handle); _index_get_by_name fills the index of the
** definition of that name (own first, then inherited): -801 for an empty name or when none
** matches, -701 (message 175) for one that is not surfaced. */
/* vq_case_defn_lock: Locks the file of the case definition at index for editing and gives the
** lock object, which vq_case_defn_save and vq_case_defn_unlock take. -800 for an index out of
** range, -401 when another lock object holds the file. Edit handles only (-501), shared lock.
** Null lock: -802. Fills lock. */
VQ_API int vq_case_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_case_defn_unlock: Unlocks the case definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_case_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_case_defn_is_locked: Tells whether the case definition is locked. Any handle, shared lock.
** Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_case_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_case_defn_reload: Reloads the case definition. Edit handles only (-501), shared lock. Null
** on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_case_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_case_defn_save: Saves the case definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_case_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_case_defn_unload: Unloads the case definition. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_case_defn_unload(vq_session* handle, uint32_t index);
/* vq_case_defn_write: Writes the case definition. Edit handles only (-501), shared lock. Null
** xml: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_case_defn_count_get: Counts the case definition. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_case_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_case_defn_count_get_by_locale: Counts the case definition by locale. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_case_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_case_defn_index_get_by_name: Reads the case definition index by name. Any handle, shared
** lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_case_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_extraction_defn_lock: Locks the extraction definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_extraction_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_extraction_defn_unlock: Unlocks the extraction definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_extraction_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_extraction_defn_is_locked: Tells whether the extraction definition is locked. Any handle,
** shared lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_extraction_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_extraction_defn_reload: Reloads the extraction definition. Edit handles only (-501), shared
** lock. Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_extraction_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_extraction_defn_save: Saves the extraction definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_extraction_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_extraction_defn_unload: Unloads the extraction definition. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_unload(vq_session* handle, uint32_t index);
/* vq_extraction_defn_write: Writes the extraction definition. Edit handles only (-501), shared
** lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_extraction_defn_count_get: Counts the extraction definition. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_extraction_defn_count_get_by_locale: Counts the extraction definition by locale. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_extraction_defn_index_get_by_name: Reads the extraction definition index by name. Any
** handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_extraction_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_gender_defn_lock: Locks the gender definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_gender_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_gender_defn_unlock: Unlocks the gender definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_gender_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_gender_defn_is_locked: Tells whether the gender definition is locked. Any handle, shared
** lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_gender_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_gender_defn_reload: Reloads the gender definition. Edit handles only (-501), shared lock.
** Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_gender_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_gender_defn_save: Saves the gender definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_gender_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_gender_defn_unload: Unloads the gender definition. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_gender_defn_unload(vq_session* handle, uint32_t index);
/* vq_gender_defn_write: Writes the gender definition. Edit handles only (-501), shared lock.
** Null xml: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_gender_defn_count_get: Counts the gender definition. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_gender_defn_count_get_by_locale: Counts the gender definition by locale. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_gender_defn_index_get_by_name: Reads the gender definition index by name. Any handle,
** shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_gender_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_identification_defn_lock: Locks the identification definition. Edit handles only (-501),
** shared lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_identification_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_identification_defn_unlock: Unlocks the identification definition. Edit handles only
** (-501), shared lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_identification_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_identification_defn_is_locked: Tells whether the identification definition is locked. Any
** handle, shared lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_identification_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_identification_defn_reload: Reloads the identification definition. Edit handles only
** (-501), shared lock. Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_identification_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_identification_defn_save: Saves the identification definition. Edit handles only (-501),
** shared lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_identification_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_identification_defn_unload: Unloads the identification definition. Any handle, shared lock.
** Returns 0 or a code. */
VQ_API int vq_identification_defn_unload(vq_session* handle, uint32_t index);
/* vq_identification_defn_write: Writes the identification definition. Edit handles only (-501),
** shared lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_identification_defn_count_get: Counts the identification definition. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_identification_defn_count_get_by_locale: Counts the identification definition by locale.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_identification_defn_index_get_by_name: Reads the identification definition index by name.
** Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_identification_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_lang_defn_lock: Locks the language-guess definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_lang_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_lang_defn_unlock: Unlocks the language-guess definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_lang_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_lang_defn_is_locked: Tells whether the language-guess definition is locked. Any handle,
** shared lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_lang_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_lang_defn_reload: Reloads the language-guess definition. Edit handles only (-501), shared
** lock. Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_lang_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_lang_defn_save: Saves the language-guess definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_lang_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_lang_defn_unload: Unloads the language-guess definition. Any handle, shared lock. Returns 0
** or a code. */
VQ_API int vq_lang_defn_unload(vq_session* handle, uint32_t index);
/* vq_lang_defn_write: Writes the language-guess definition. Edit handles only (-501), shared
** lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_lang_defn_count_get: Counts the language-guess definition. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_lang_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_lang_defn_count_get_by_locale: Counts the language-guess definition by locale. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_lang_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_lang_defn_index_get_by_name: Reads the language-guess definition index by name. Any handle,
** shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_lang_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_guess_defn_lock: Locks the locale-guess definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_guess_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_guess_defn_unlock: Unlocks the locale-guess definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_guess_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_guess_defn_is_locked: Tells whether the locale-guess definition is locked. Any handle,
** shared lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_guess_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_guess_defn_reload: Reloads the locale-guess definition. Edit handles only (-501), shared
** lock. Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_guess_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_guess_defn_save: Saves the locale-guess definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_guess_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_guess_defn_unload: Unloads the locale-guess definition. Any handle, shared lock. Returns 0
** or a code. */
VQ_API int vq_guess_defn_unload(vq_session* handle, uint32_t index);
/* vq_guess_defn_write: Writes the locale-guess definition. Edit handles only (-501), shared
** lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_guess_defn_count_get: Counts the locale-guess definition. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_guess_defn_count_get_by_locale: Counts the locale-guess definition by locale. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_guess_defn_index_get_by_name: Reads the locale-guess definition index by name. Any handle,
** shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_guess_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_match_defn_lock: Locks the match definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_match_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_match_defn_unlock: Unlocks the match definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_match_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_match_defn_is_locked: Tells whether the match definition is locked. Any handle, shared
** lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_match_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_match_defn_reload: Reloads the match definition. Edit handles only (-501), shared lock.
** Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_match_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_match_defn_save: Saves the match definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_match_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_match_defn_unload: Unloads the match definition. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_match_defn_unload(vq_session* handle, uint32_t index);
/* vq_match_defn_write: Writes the match definition. Edit handles only (-501), shared lock. Null
** xml: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_match_defn_count_get: Counts the match definition. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_match_defn_count_get_by_locale: Counts the match definition by locale. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_match_defn_index_get_by_name: Reads the match definition index by name. Any handle, shared
** lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_match_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_parse_defn_lock: Locks the parse definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_parse_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_parse_defn_unlock: Unlocks the parse definition. Edit handles only (-501), shared lock.
** Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_parse_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_parse_defn_is_locked: Tells whether the parse definition is locked. Any handle, shared
** lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_parse_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_parse_defn_reload: Reloads the parse definition. Edit handles only (-501), shared lock.
** Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_parse_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_parse_defn_save: Saves the parse definition. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_parse_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_parse_defn_unload: Unloads the parse definition. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_parse_defn_unload(vq_session* handle, uint32_t index);
/* vq_parse_defn_write: Writes the parse definition. Edit handles only (-501), shared lock. Null
** xml: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_parse_defn_count_get: Counts the parse definition. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_parse_defn_count_get_by_locale: Counts the parse definition by locale. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_parse_defn_index_get_by_name: Reads the parse definition index by name. Any handle, shared
** lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_parse_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_patrn_defn_lock: Locks the pattern-analysis definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_patrn_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_patrn_defn_unlock: Unlocks the pattern-analysis definition. Edit handles only (-501),
** shared lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_patrn_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_patrn_defn_is_locked: Tells whether the pattern-analysis definition is locked. Any handle,
** shared lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_patrn_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_patrn_defn_reload: Reloads the pattern-analysis definition. Edit handles only (-501),
** shared lock. Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_patrn_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_patrn_defn_save: Saves the pattern-analysis definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_patrn_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_patrn_defn_unload: Unloads the pattern-analysis definition. Any handle, shared lock.
** Returns 0 or a code. */
VQ_API int vq_patrn_defn_unload(vq_session* handle, uint32_t index);
/* vq_patrn_defn_write: Writes the pattern-analysis definition. Edit handles only (-501), shared
** lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_patrn_defn_count_get: Counts the pattern-analysis definition. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_patrn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_patrn_defn_count_get_by_locale: Counts the pattern-analysis definition by locale. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_patrn_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_patrn_defn_index_get_by_name: Reads the pattern-analysis definition index by name. Any
** handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_patrn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_stdzn_defn_lock: Locks the standardization definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_stdzn_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_stdzn_defn_unlock: Unlocks the standardization definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_stdzn_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_stdzn_defn_is_locked: Tells whether the standardization definition is locked. Any handle,
** shared lock. Null is_locked: -802. Returns 0 and fills is_locked, or a code. */
VQ_API int vq_stdzn_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_stdzn_defn_reload: Reloads the standardization definition. Edit handles only (-501), shared
** lock. Null on_disk: -802. Returns 0 and fills on_disk, or a code. */
VQ_API int vq_stdzn_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_stdzn_defn_save: Saves the standardization definition. Edit handles only (-501), shared
** lock. Null lock: -802. Returns 0 and fills lock, or a code. */
VQ_API int vq_stdzn_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_stdzn_defn_unload: Unloads the standardization definition. Any handle, shared lock. Returns
** 0 or a code. */
VQ_API int vq_stdzn_defn_unload(vq_session* handle, uint32_t index);
/* vq_stdzn_defn_write: Writes the standardization definition. Edit handles only (-501), shared
** lock. Null xml: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_stdzn_defn_count_get: Counts the standardization definition. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stdzn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_stdzn_defn_count_get_by_locale: Counts the standardization definition by locale. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stdzn_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_stdzn_defn_index_get_by_name: Reads the standardization definition index by name. Any
** handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_stdzn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* ======== vq_exports_defn.def ======== */
/* Editing and attributes of the definitions of every kind: add, copy and delete (edit handles),
** the name with its check, owner, valid and surface flags, the layouts document and its
** user-modified flag; the surfaced family (run-time handles) and the look-up by name that finds
** definitions that are not surfaced. Names come back in the caller's 324 bytes, in the session
** encoding. The layouts document handed out stays the definition's. Of the definition at index
** of the current locale (-800 for an index that names none, -707 without a current locale): _add
** appends a new, empty, editable definition of that name (trimmed; -802 with message 174 when
** empty, -807 when taken, -801 for a comma, '/' or '\') and fills index; _copy copies the
** definition named source (own or inherited) into a new own one named name (references counted,
** layouts and comments duplicated; index -1 on failure, which removes the copy); _delete removes
** it from its locale's file as one change of that file (the record stays loaded, its own file on
** disk). _name_check answers 0 for a name a new definition may take (-805 past 80 characters,
** -806 empty after trimming, -801 for '/' or '\' or a comma, -807 taken). _name_get_by_index
** fills the name (-701 with message 175 for a definition that is not surfaced),
** _name_get_by_index_ex the name of any; _name_set renames it under the same rules.
** _owner_get/_set read and set the owner text (stored trimmed; the setter raises the version
** text to "9.0"). _valid_get/_set read and set its valid flag, _valid_flag_info the word of
** notes its load left (0 for none); _surface_flag_get/_set whether it is offered to run-time
** handles; _layouts_get hands out the record's own layouts document (not a copy), _layouts_set
** frees the old one and keeps the given one when it has an include (else the caller keeps it);
** _layout_user_modified_get/_set read and set the flag that the layouts were changed by a user.
** The surfaced rows (run-time handles) address the flagged and valid definitions by position:
** _count_get fills their number in the current locale (-500 on an edit handle),
** _count_get_by_locale in the locale of code, _name_get the name at position (-800 at or past
** the count). _nonsurfaced_..._index_get_by_name fills the index of the definition of that name,
** surfaced or not (-801 when there is none). */
/* vq_case_defn_copy: Copies the case definition. Edit handles only (-501), shared lock. Null
** source, dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_case_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_case_defn_delete: Deletes the case definition. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_case_defn_delete(vq_session* handle, uint32_t index);
/* vq_case_defn_name_check: Checks the case definition name. Edit handles only (-501), shared
** lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_name_check(vq_session* handle, const char* name);
/* vq_case_defn_name_get_by_index: Reads the case definition name by index. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_case_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_name_get_by_index_ex: Reads the case definition name by index ex. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_case_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_name_set: Sets the case definition name. Edit handles only (-501), shared lock.
** Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_owner_get: Reads the case definition owner. Any handle, shared lock. Null owner:
** -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_case_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_case_defn_owner_set: Sets the case definition owner. Edit handles only (-501), shared lock.
** Null owner: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_case_defn_valid_get: Reads the case definition valid. Any handle, shared lock. Null valid:
** -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_case_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_case_defn_valid_set: Sets the case definition valid. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_case_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_case_defn_valid_flag_info_get: Reads the case definition valid flag info. Any handle,
** shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_case_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_case_defn_valid_flag_info_set: Sets the case definition valid flag info. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_case_defn_surface_flag_get: Reads the case definition surface flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_case_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_case_defn_surface_flag_set: Sets the case definition surface flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_case_defn_layouts_get: Reads the case definition layouts. Any handle, shared lock. Null
** layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_case_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_case_defn_layouts_set: Sets the case definition layouts. Edit handles only (-501), shared
** lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_case_defn_layout_user_modified_get: Reads the case definition layout user modified. Any
** handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a code. */
VQ_API int vq_case_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_case_defn_layout_user_modified_set: Sets the case definition layout user modified. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_case_defn_count_get: Counts the surfaced case definition. Run-time handles only
** (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_case_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_case_defn_count_get_by_locale: Counts the surfaced case definition by locale.
** Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_surfaced_case_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_case_defn_name_get: Reads the surfaced case definition name. Run-time handles only
** (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_case_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_case_defn_index_get_by_name: Reads the nonsurfaced case definition index by
** name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_nonsurfaced_case_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_extraction_defn_copy: Copies the extraction definition. Edit handles only (-501), shared
** lock. Null sname, dname, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_extraction_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_extraction_defn_delete: Deletes the extraction definition. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_delete(vq_session* handle, uint32_t index);
/* vq_extraction_defn_name_check: Checks the extraction definition name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_name_check(vq_session* handle, const char* name);
/* vq_extraction_defn_name_get_by_index: Reads the extraction definition name by index. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_extraction_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_name_get_by_index_ex: Reads the extraction definition name by index ex. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_extraction_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_name_set: Sets the extraction definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_owner_get: Reads the extraction definition owner. Any handle, shared lock.
** Null owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_extraction_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_extraction_defn_owner_set: Sets the extraction definition owner. Edit handles only (-501),
** shared lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_extraction_defn_valid_get: Reads the extraction definition valid. Any handle, shared lock.
** Null valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_extraction_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_extraction_defn_valid_set: Sets the extraction definition valid. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_extraction_defn_valid_flag_info_get: Reads the extraction definition valid flag info. Any
** handle, shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_extraction_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_extraction_defn_valid_flag_info_set: Sets the extraction definition valid flag info. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_extraction_defn_surface_flag_get: Reads the extraction definition surface flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_extraction_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_extraction_defn_surface_flag_set: Sets the extraction definition surface flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_extraction_defn_layouts_get: Reads the extraction definition layouts. Any handle, shared
** lock. Null layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_extraction_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_extraction_defn_layouts_set: Sets the extraction definition layouts. Edit handles only
** (-501), shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_extraction_defn_layout_user_modified_get: Reads the extraction definition layout user
** modified. Any handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a
** code. */
VQ_API int vq_extraction_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_extraction_defn_layout_user_modified_set: Sets the extraction definition layout user
** modified. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_extraction_defn_count_get: Counts the surfaced extraction definition. Run-time
** handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_extraction_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_extraction_defn_count_get_by_locale: Counts the surfaced extraction definition by
** locale. Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_surfaced_extraction_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_extraction_defn_name_get: Reads the surfaced extraction definition name. Run-time
** handles only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_extraction_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_extraction_defn_index_get_by_name: Reads the nonsurfaced extraction definition
** index by name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or
** a code. */
VQ_API int vq_nonsurfaced_extraction_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_gender_defn_copy: Copies the gender definition. Edit handles only (-501), shared lock. Null
** source, dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_gender_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_gender_defn_delete: Deletes the gender definition. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_gender_defn_delete(vq_session* handle, uint32_t index);
/* vq_gender_defn_name_check: Checks the gender definition name. Edit handles only (-501), shared
** lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_name_check(vq_session* handle, const char* name);
/* vq_gender_defn_name_get_by_index: Reads the gender definition name by index. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_name_get_by_index_ex: Reads the gender definition name by index ex. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_name_set: Sets the gender definition name. Edit handles only (-501), shared
** lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_gender_defn_owner_get: Reads the gender definition owner. Any handle, shared lock. Null
** owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_gender_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_gender_defn_owner_set: Sets the gender definition owner. Edit handles only (-501), shared
** lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_gender_defn_valid_get: Reads the gender definition valid. Any handle, shared lock. Null
** valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_gender_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_gender_defn_valid_set: Sets the gender definition valid. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_gender_defn_valid_flag_info_get: Reads the gender definition valid flag info. Any handle,
** shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_gender_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_gender_defn_valid_flag_info_set: Sets the gender definition valid flag info. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_gender_defn_surface_flag_get: Reads the gender definition surface flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_gender_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_gender_defn_surface_flag_set: Sets the gender definition surface flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_gender_defn_layouts_get: Reads the gender definition layouts. Any handle, shared lock. Null
** layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_gender_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_gender_defn_layouts_set: Sets the gender definition layouts. Edit handles only (-501),
** shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_gender_defn_layout_user_modified_get: Reads the gender definition layout user modified. Any
** handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a code. */
VQ_API int vq_gender_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_gender_defn_layout_user_modified_set: Sets the gender definition layout user modified. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_gender_defn_count_get: Counts the surfaced gender definition. Run-time handles
** only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_gender_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_gender_defn_count_get_by_locale: Counts the surfaced gender definition by locale.
** Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_surfaced_gender_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_gender_defn_name_get: Reads the surfaced gender definition name. Run-time handles
** only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_gender_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_gender_defn_index_get_by_name: Reads the nonsurfaced gender definition index by
** name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_nonsurfaced_gender_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_identification_defn_copy: Copies the identification definition. Edit handles only (-501),
** shared lock. Null sname, dname, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_identification_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_identification_defn_delete: Deletes the identification definition. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_delete(vq_session* handle, uint32_t index);
/* vq_identification_defn_name_check: Checks the identification definition name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_name_check(vq_session* handle, const char* name);
/* vq_identification_defn_name_get_by_index: Reads the identification definition name by index.
** Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_name_get_by_index_ex: Reads the identification definition name by index
** ex. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_name_set: Sets the identification definition name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_owner_get: Reads the identification definition owner. Any handle,
** shared lock. Null owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_identification_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_identification_defn_owner_set: Sets the identification definition owner. Edit handles only
** (-501), shared lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_identification_defn_valid_get: Reads the identification definition valid. Any handle,
** shared lock. Null valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_identification_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_identification_defn_valid_set: Sets the identification definition valid. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_identification_defn_valid_flag_info_get: Reads the identification definition valid flag
** info. Any handle, shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a
** code. */
VQ_API int vq_identification_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_identification_defn_valid_flag_info_set: Sets the identification definition valid flag
** info. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_identification_defn_surface_flag_get: Reads the identification definition surface flag. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_identification_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_identification_defn_surface_flag_set: Sets the identification definition surface flag. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_identification_defn_layouts_get: Reads the identification definition layouts. Any handle,
** shared lock. Null layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_identification_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_identification_defn_layouts_set: Sets the identification definition layouts. Edit handles
** only (-501), shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_identification_defn_layout_user_modified_get: Reads the identification definition layout
** user modified. Any handle, shared lock. Null modified: -802. Returns 0 and fills modified, or
** a code. */
VQ_API int vq_identification_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_identification_defn_layout_user_modified_set: Sets the identification definition layout
** user modified. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_identification_defn_count_get: Counts the surfaced identification definition.
** Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_surfaced_identification_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_identification_defn_count_get_by_locale: Counts the surfaced identification
** definition by locale. Run-time handles only (-500), shared lock. Null count: -802. Returns 0
** and fills count, or a code. */
VQ_API int vq_surfaced_identification_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_identification_defn_name_get: Reads the surfaced identification definition name.
** Run-time handles only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a
** code. */
VQ_API int vq_surfaced_identification_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_identification_defn_index_get_by_name: Reads the nonsurfaced identification
** definition index by name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills
** index, or a code. */
VQ_API int vq_nonsurfaced_identification_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_guess_defn_copy: Copies the locale-guess definition. Edit handles only (-501), shared lock.
** Null sname, dname, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_guess_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_guess_defn_delete: Deletes the locale-guess definition. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_delete(vq_session* handle, uint32_t index);
/* vq_guess_defn_name_check: Checks the locale-guess definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_name_check(vq_session* handle, const char* name);
/* vq_guess_defn_name_get_by_index: Reads the locale-guess definition name by index. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_guess_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_name_get_by_index_ex: Reads the locale-guess definition name by index ex. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_guess_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_name_set: Sets the locale-guess definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_owner_get: Reads the locale-guess definition owner. Any handle, shared lock.
** Null owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_guess_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_guess_defn_owner_set: Sets the locale-guess definition owner. Edit handles only (-501),
** shared lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_guess_defn_valid_get: Reads the locale-guess definition valid. Any handle, shared lock.
** Null valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_guess_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_guess_defn_valid_set: Sets the locale-guess definition valid. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_guess_defn_valid_flag_info_get: Reads the locale-guess definition valid flag info. Any
** handle, shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_guess_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_guess_defn_valid_flag_info_set: Sets the locale-guess definition valid flag info. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_surface_flag_get: Reads the locale-guess definition surface flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_guess_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_guess_defn_surface_flag_set: Sets the locale-guess definition surface flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_guess_defn_layouts_get: Reads the locale-guess definition layouts. Any handle, shared lock.
** Null layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_guess_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_guess_defn_layouts_set: Sets the locale-guess definition layouts. Edit handles only (-501),
** shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_guess_defn_layout_user_modified_get: Reads the locale-guess definition layout user
** modified. Any handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a
** code. */
VQ_API int vq_guess_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_guess_defn_layout_user_modified_set: Sets the locale-guess definition layout user modified.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_guess_defn_count_get: Counts the surfaced locale-guess definition. Run-time
** handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_guess_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_guess_defn_count_get_by_locale: Counts the surfaced locale-guess definition by
** locale. Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_surfaced_guess_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_guess_defn_name_get: Reads the surfaced locale-guess definition name. Run-time
** handles only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_guess_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_guess_defn_index_get_by_name: Reads the nonsurfaced locale-guess definition
** index by name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or
** a code. */
VQ_API int vq_nonsurfaced_guess_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_match_defn_copy: Copies the match definition. Edit handles only (-501), shared lock. Null
** source, dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_match_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_match_defn_delete: Deletes the match definition. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_match_defn_delete(vq_session* handle, uint32_t index);
/* vq_match_defn_name_check: Checks the match definition name. Edit handles only (-501), shared
** lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_name_check(vq_session* handle, const char* name);
/* vq_match_defn_name_get_by_index: Reads the match definition name by index. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_name_get_by_index_ex: Reads the match definition name by index ex. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_name_set: Sets the match definition name. Edit handles only (-501), shared lock.
** Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_match_defn_owner_get: Reads the match definition owner. Any handle, shared lock. Null
** owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_match_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_match_defn_owner_set: Sets the match definition owner. Edit handles only (-501), shared
** lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_match_defn_valid_get: Reads the match definition valid. Any handle, shared lock. Null
** valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_match_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_match_defn_valid_set: Sets the match definition valid. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_match_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_match_defn_valid_flag_info_get: Reads the match definition valid flag info. Any handle,
** shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_match_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_match_defn_valid_flag_info_set: Sets the match definition valid flag info. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_match_defn_surface_flag_get: Reads the match definition surface flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_match_defn_surface_flag_set: Sets the match definition surface flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_match_defn_layouts_get: Reads the match definition layouts. Any handle, shared lock. Null
** layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_match_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_match_defn_layouts_set: Sets the match definition layouts. Edit handles only (-501), shared
** lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_match_defn_layout_user_modified_get: Reads the match definition layout user modified. Any
** handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a code. */
VQ_API int vq_match_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_match_defn_layout_user_modified_set: Sets the match definition layout user modified. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_match_defn_count_get: Counts the surfaced match definition. Run-time handles only
** (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_match_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_match_defn_count_get_by_locale: Counts the surfaced match definition by locale.
** Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_surfaced_match_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_match_defn_name_get: Reads the surfaced match definition name. Run-time handles
** only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_match_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_match_defn_index_get_by_name: Reads the nonsurfaced match definition index by
** name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_nonsurfaced_match_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_parse_defn_copy: Copies the parse definition. Edit handles only (-501), shared lock. Null
** source, dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_parse_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_parse_defn_delete: Deletes the parse definition. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_parse_defn_delete(vq_session* handle, uint32_t index);
/* vq_parse_defn_name_check: Checks the parse definition name. Edit handles only (-501), shared
** lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_name_check(vq_session* handle, const char* name);
/* vq_parse_defn_name_get_by_index: Reads the parse definition name by index. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_name_get_by_index_ex: Reads the parse definition name by index ex. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_name_set: Sets the parse definition name. Edit handles only (-501), shared lock.
** Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_owner_get: Reads the parse definition owner. Any handle, shared lock. Null
** owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_parse_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_parse_defn_owner_set: Sets the parse definition owner. Edit handles only (-501), shared
** lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_parse_defn_valid_get: Reads the parse definition valid. Any handle, shared lock. Null
** valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_parse_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_parse_defn_valid_set: Sets the parse definition valid. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_parse_defn_valid_flag_info_get: Reads the parse definition valid flag info. Any handle,
** shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_parse_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_parse_defn_valid_flag_info_set: Sets the parse definition valid flag info. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_parse_defn_surface_flag_get: Reads the parse definition surface flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_parse_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_parse_defn_surface_flag_set: Sets the parse definition surface flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_parse_defn_layouts_get: Reads the parse definition layouts. Any handle, shared lock. Null
** layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_parse_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_parse_defn_layouts_set: Sets the parse definition layouts. Edit handles only (-501), shared
** lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_parse_defn_layout_user_modified_get: Reads the parse definition layout user modified. Any
** handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a code. */
VQ_API int vq_parse_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_parse_defn_layout_user_modified_set: Sets the parse definition layout user modified. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_parse_defn_count_get: Counts the surfaced parse definition. Run-time handles only
** (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_parse_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_parse_defn_count_get_by_locale: Counts the surfaced parse definition by locale.
** Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_surfaced_parse_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_parse_defn_name_get: Reads the surfaced parse definition name. Run-time handles
** only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_parse_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_parse_defn_index_get_by_name: Reads the nonsurfaced parse definition index by
** name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_nonsurfaced_parse_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_patrn_defn_copy: Copies the pattern-analysis definition. Edit handles only (-501), shared
** lock. Null source, dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_patrn_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_patrn_defn_delete: Deletes the pattern-analysis definition. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_delete(vq_session* handle, uint32_t index);
/* vq_patrn_defn_name_check: Checks the pattern-analysis definition name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_name_check(vq_session* handle, const char* name);
/* vq_patrn_defn_name_get_by_index: Reads the pattern-analysis definition name by index. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_patrn_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_patrn_defn_name_get_by_index_ex: Reads the pattern-analysis definition name by index ex.
** Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_patrn_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_patrn_defn_name_set: Sets the pattern-analysis definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_patrn_defn_owner_get: Reads the pattern-analysis definition owner. Any handle, shared lock.
** Null owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_patrn_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_patrn_defn_owner_set: Sets the pattern-analysis definition owner. Edit handles only (-501),
** shared lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_patrn_defn_valid_get: Reads the pattern-analysis definition valid. Any handle, shared lock.
** Null valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_patrn_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_patrn_defn_valid_set: Sets the pattern-analysis definition valid. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_patrn_defn_valid_flag_info_get: Reads the pattern-analysis definition valid flag info. Any
** handle, shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_patrn_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_patrn_defn_valid_flag_info_set: Sets the pattern-analysis definition valid flag info. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_patrn_defn_surface_flag_get: Reads the pattern-analysis definition surface flag. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_patrn_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_patrn_defn_surface_flag_set: Sets the pattern-analysis definition surface flag. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_patrn_defn_layouts_get: Reads the pattern-analysis definition layouts. Any handle, shared
** lock. Null layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_patrn_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_patrn_defn_layouts_set: Sets the pattern-analysis definition layouts. Edit handles only
** (-501), shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_patrn_defn_layout_user_modified_get: Reads the pattern-analysis definition layout user
** modified. Any handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a
** code. */
VQ_API int vq_patrn_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_patrn_defn_layout_user_modified_set: Sets the pattern-analysis definition layout user
** modified. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_patrn_defn_count_get: Counts the surfaced pattern-analysis definition. Run-time
** handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_patrn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_patrn_defn_count_get_by_locale: Counts the surfaced pattern-analysis definition by
** locale. Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_surfaced_patrn_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_patrn_defn_name_get: Reads the surfaced pattern-analysis definition name. Run-time
** handles only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_patrn_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_patrn_defn_index_get_by_name: Reads the nonsurfaced pattern-analysis definition
** index by name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or
** a code. */
VQ_API int vq_nonsurfaced_patrn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_stdzn_defn_copy: Copies the standardization definition. Edit handles only (-501), shared
** lock. Null source, dest, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_stdzn_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_stdzn_defn_delete: Deletes the standardization definition. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_delete(vq_session* handle, uint32_t index);
/* vq_stdzn_defn_name_check: Checks the standardization definition name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_name_check(vq_session* handle, const char* name);
/* vq_stdzn_defn_name_get_by_index: Reads the standardization definition name by index. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_name_get_by_index_ex: Reads the standardization definition name by index ex. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_name_set: Sets the standardization definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_stdzn_defn_owner_get: Reads the standardization definition owner. Any handle, shared lock.
** Null owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_stdzn_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_stdzn_defn_owner_set: Sets the standardization definition owner. Edit handles only (-501),
** shared lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_stdzn_defn_valid_get: Reads the standardization definition valid. Any handle, shared lock.
** Null valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_stdzn_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_stdzn_defn_valid_set: Sets the standardization definition valid. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_stdzn_defn_valid_flag_info_get: Reads the standardization definition valid flag info. Any
** handle, shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_stdzn_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_stdzn_defn_valid_flag_info_set: Sets the standardization definition valid flag info. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_stdzn_defn_surface_flag_get: Reads the standardization definition surface flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_stdzn_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_stdzn_defn_surface_flag_set: Sets the standardization definition surface flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_stdzn_defn_layouts_get: Reads the standardization definition layouts. Any handle, shared
** lock. Null layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_stdzn_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_stdzn_defn_layouts_set: Sets the standardization definition layouts. Edit handles only
** (-501), shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_stdzn_defn_layout_user_modified_get: Reads the standardization definition layout user
** modified. Any handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a
** code. */
VQ_API int vq_stdzn_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_stdzn_defn_layout_user_modified_set: Sets the standardization definition layout user
** modified. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_stdzn_defn_count_get: Counts the surfaced standardization definition. Run-time
** handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_stdzn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_stdzn_defn_count_get_by_locale: Counts the surfaced standardization definition by
** locale. Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_surfaced_stdzn_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_stdzn_defn_name_get: Reads the surfaced standardization definition name. Run-time
** handles only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_stdzn_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_stdzn_defn_index_get_by_name: Reads the nonsurfaced standardization definition
** index by name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or
** a code. */
VQ_API int vq_nonsurfaced_stdzn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_case_defn_add: Adds the case definition. Edit handles only (-501), shared lock. Null name,
** index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_case_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_gender_defn_add: Adds the gender definition. Edit handles only (-501), shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_gender_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_identification_defn_add: Adds the identification definition. Edit handles only (-501),
** shared lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_identification_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_lang_defn_add: Adds the language-guess definition. Edit handles only (-501), shared lock.
** Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_lang_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_guess_defn_add: Adds the locale-guess definition. Edit handles only (-501), shared lock.
** Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_guess_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_match_defn_add: Adds the match definition. Edit handles only (-501), shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_match_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_patrn_defn_add: Adds the pattern-analysis definition. Edit handles only (-501), shared
** lock. Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_patrn_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_stdzn_defn_add: Adds the standardization definition. Edit handles only (-501), shared lock.
** Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_stdzn_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_parse_defn_add: Adds a parse definition of that name to the current locale for the data
** type at dtype_index and fills index: the data-type index is set, then one token per data-type
** token is added, in order, named as the data-type token. A failure after the definition was
** added is returned and leaves it with the tokens added so far (index stays its index); the name
** is refused as for the other kinds' _add (-802 empty, -807 taken, -801 comma, '/' or '\'). Else
** the name's conversion warning or 0. Edit handles only (-501), shared lock. Null name, index:
** -802. Fills index. */
VQ_API int vq_parse_defn_add(vq_session* handle, const char* name, uint32_t dtype_index, uint32_t* index);
/* ======== vq_exports_defn.def ======== */
/* Flags some kinds have: parsed input (gender, match, stdzn, also by surfaced position) and the
** removal of empty words. Of the definition at index (-800 for an index that names none):
** _parsed_input_flag_get/_set read and set whether the definition takes input already parsed;
** the surfaced row reads it of the definition at a surfaced position (-800 at or past the
** count). _remove_empty_words_get fills whether empty words are dropped (1 when the look-up
** fails), _set stores it (a parse or extraction definition then configures again). */
/* vq_gender_defn_parsed_input_flag_get: Reads the gender definition parsed input flag. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_gender_defn_parsed_input_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_gender_defn_parsed_input_flag_set: Sets the gender definition parsed input flag. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_parsed_input_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_gender_defn_parsed_input_flag_get: Reads the surfaced gender definition parsed
** input flag. Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_surfaced_gender_defn_parsed_input_flag_get(vq_session* handle, uint32_t position, uint32_t* flag);
/* vq_match_defn_parsed_input_flag_get: Reads the match definition parsed input flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_defn_parsed_input_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_match_defn_parsed_input_flag_set: Sets the match definition parsed input flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_parsed_input_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_match_defn_parsed_input_flag_get: Reads the surfaced match definition parsed input
** flag. Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_surfaced_match_defn_parsed_input_flag_get(vq_session* handle, uint32_t position, uint32_t* flag);
/* vq_stdzn_defn_parsed_input_flag_get: Reads the standardization definition parsed input flag.
** Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_stdzn_defn_parsed_input_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_stdzn_defn_parsed_input_flag_set: Sets the standardization definition parsed input flag.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_parsed_input_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_stdzn_defn_parsed_input_flag_get: Reads the surfaced standardization definition
** parsed input flag. Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a
** code. */
VQ_API int vq_surfaced_stdzn_defn_parsed_input_flag_get(vq_session* handle, uint32_t position, uint32_t* flag);
/* vq_extraction_defn_remove_empty_words_get: Reads the extraction definition remove empty words.
** Any handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a code. */
VQ_API int vq_extraction_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_extraction_defn_remove_empty_words_set: Sets the extraction definition remove empty words.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_gender_defn_remove_empty_words_get: Reads the gender definition remove empty words. Any
** handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a code. */
VQ_API int vq_gender_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_gender_defn_remove_empty_words_set: Sets the gender definition remove empty words. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_identification_defn_remove_empty_words_get: Reads the identification definition remove
** empty words. Any handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a
** code. */
VQ_API int vq_identification_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_identification_defn_remove_empty_words_set: Sets the identification definition remove empty
** words. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_guess_defn_remove_empty_words_get: Reads the locale-guess definition remove empty words.
** Any handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a code. */
VQ_API int vq_guess_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_guess_defn_remove_empty_words_set: Sets the locale-guess definition remove empty words.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_match_defn_remove_empty_words_get: Reads the match definition remove empty words. Any
** handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a code. */
VQ_API int vq_match_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_match_defn_remove_empty_words_set: Sets the match definition remove empty words. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_parse_defn_remove_empty_words_get: Reads the parse definition remove empty words. Any
** handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a code. */
VQ_API int vq_parse_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_parse_defn_remove_empty_words_set: Sets the parse definition remove empty words. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_stdzn_defn_remove_empty_words_get: Reads the standardization definition remove empty words.
** Any handle, shared lock. Null remove: -802. Returns 0 and fills remove, or a code. */
VQ_API int vq_stdzn_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_stdzn_defn_remove_empty_words_set: Sets the standardization definition remove empty words.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* ======== vq_exports_defn.def ======== */
/* Regex libraries of a definition. Library names come back in the caller's 4100 bytes. The
** normalization rows of locale-guess definitions are named norm_rgx. Of the definition at index
** (-800 for an index that names none): _add registers the named library and appends it (an empty
** name empties the normalization list; the registration's failure leaves the list as it was,
** -600 when it cannot grow); _count_get fills the number of libraries; _delete_all releases and
** drops them; _name_get_by_index fills the name at position (-800 at or past the count);
** _name_set_by_index replaces it (position 0 with an empty name empties the list, the same name
** changes nothing; the normalization list unloads the old library first). A parse or extraction
** definition then configures again. */
/* vq_extraction_defn_normalization_regexlib_add: Adds the extraction definition normalization
** regex library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_normalization_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_normalization_regexlib_count_get: Counts the extraction definition
** normalization regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_extraction_defn_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_normalization_regexlib_delete_all: Deletes the extraction definition
** normalization regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_normalization_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_normalization_regexlib_name_get_by_index: Reads the extraction definition
** normalization regex library name by index. Any handle, shared lock. Null name: -802. Returns 0
** and fills name, or a code. */
VQ_API int vq_extraction_defn_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_extraction_defn_normalization_regexlib_name_set_by_index: Sets the extraction definition
** normalization regex library name by index. Edit handles only (-501), shared lock. Null name:
** -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_identification_defn_normalization_regexlib_add: Adds the identification definition
** normalization regex library. Edit handles only (-501), shared lock. Null name: -802. Returns 0
** or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_normalization_regexlib_count_get: Counts the identification definition
** normalization regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_normalization_regexlib_delete_all: Deletes the identification
** definition normalization regex library all. Edit handles only (-501), shared lock. Returns 0
** or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_normalization_regexlib_name_get_by_index: Reads the identification
** definition normalization regex library name by index. Any handle, shared lock. Null name:
** -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_identification_defn_normalization_regexlib_name_set_by_index: Sets the identification
** definition normalization regex library name by index. Edit handles only (-501), shared lock.
** Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_parse_defn_normalization_regexlib_add: Adds the parse definition normalization regex
** library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_normalization_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_normalization_regexlib_count_get: Counts the parse definition normalization
** regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_parse_defn_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_normalization_regexlib_delete_all: Deletes the parse definition normalization
** regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_normalization_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_normalization_regexlib_name_get_by_index: Reads the parse definition
** normalization regex library name by index. Any handle, shared lock. Null name: -802. Returns 0
** and fills name, or a code. */
VQ_API int vq_parse_defn_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_parse_defn_normalization_regexlib_name_set_by_index: Sets the parse definition
** normalization regex library name by index. Edit handles only (-501), shared lock. Null name:
** -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_guess_defn_norm_rgx_add: Adds the locale-guess definition norm rgx. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_norm_rgx_add(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_norm_rgx_count_get: Counts the locale-guess definition norm rgx. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_norm_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_norm_rgx_delete_all: Deletes the locale-guess definition norm rgx all. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_norm_rgx_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_norm_rgx_name_get_by_index: Reads the locale-guess definition norm rgx name by
** index. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_guess_defn_norm_rgx_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_guess_defn_norm_rgx_name_set_by_index: Sets the locale-guess definition norm rgx name by
** index. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_norm_rgx_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* ======== vq_exports_defn.def ======== */
/* The first library's name; extraction definitions have no such call. The preprocessing list of
** a definition reads as the normalization list above (its _add appends even an empty name;
** _name_set_by_index registers the new library first and keeps the old one when that fails);
** _normalization_regexlib_name_get and _preprocessing_regexlib_name_get fill the first library's
** name (empty for an empty list); _preprocessing_regexlib_name_set makes the named library the
** list's only one (an empty name empties it). _postprocessing_regexlib_name_get (and postproc_)
** fills the postprocessing library's name (empty without one); _set replaces it (the old one
** unloaded), keeps it for the same name and drops it for an empty name. */
/* vq_identification_defn_normalization_regexlib_name_get: Reads the identification definition
** normalization regex library name. Any handle, shared lock. Null name: -802. Returns 0 and
** fills name, or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_normalization_regexlib_name_get: Reads the parse definition normalization regex
** library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_normalization_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_norm_rgx_name_get: Reads the locale-guess definition norm rgx name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_guess_defn_norm_rgx_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_preprocessing_regexlib_add: Adds the extraction definition preprocessing
** regex library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_preprocessing_regexlib_delete_all: Deletes the extraction definition
** preprocessing regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_preprocessing_regexlib_name_get_by_index: Reads the extraction definition
** preprocessing regex library name by index. Any handle, shared lock. Null name: -802. Returns 0
** and fills name, or a code. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_extraction_defn_preprocessing_regexlib_name_set_by_index: Sets the extraction definition
** preprocessing regex library name by index. Edit handles only (-501), shared lock. Null name:
** -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_identification_defn_preprocessing_regexlib_add: Adds the identification definition
** preprocessing regex library. Edit handles only (-501), shared lock. Null name: -802. Returns 0
** or a code. */
VQ_API int vq_identification_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_preprocessing_regexlib_delete_all: Deletes the identification
** definition preprocessing regex library all. Edit handles only (-501), shared lock. Returns 0
** or a code. */
VQ_API int vq_identification_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_preprocessing_regexlib_name_get_by_index: Reads the identification
** definition preprocessing regex library name by index. Any handle, shared lock. Null name:
** -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_identification_defn_preprocessing_regexlib_name_set_by_index: Sets the identification
** definition preprocessing regex library name by index. Edit handles only (-501), shared lock.
** Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_lang_defn_preprocessing_regexlib_add: Adds the language-guess definition preprocessing
** regex library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_lang_defn_preprocessing_regexlib_delete_all: Deletes the language-guess definition
** preprocessing regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_lang_defn_preprocessing_regexlib_name_get_by_index: Reads the language-guess definition
** preprocessing regex library name by index. Any handle, shared lock. Null name: -802. Returns 0
** and fills name, or a code. */
VQ_API int vq_lang_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_lang_defn_preprocessing_regexlib_name_set_by_index: Sets the language-guess definition
** preprocessing regex library name by index. Edit handles only (-501), shared lock. Null name:
** -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_match_defn_preprocessing_regexlib_add: Adds the match definition preprocessing regex
** library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_match_defn_preprocessing_regexlib_delete_all: Deletes the match definition preprocessing
** regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_match_defn_preprocessing_regexlib_name_get_by_index: Reads the match definition
** preprocessing regex library name by index. Any handle, shared lock. Null name: -802. Returns 0
** and fills name, or a code. */
VQ_API int vq_match_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_match_defn_preprocessing_regexlib_name_set_by_index: Sets the match definition
** preprocessing regex library name by index. Edit handles only (-501), shared lock. Null name:
** -802. Returns 0 or a code. */
VQ_API int vq_match_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_parse_defn_preprocessing_regexlib_add: Adds the parse definition preprocessing regex
** library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_preprocessing_regexlib_delete_all: Deletes the parse definition preprocessing
** regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_preprocessing_regexlib_name_get_by_index: Reads the parse definition
** preprocessing regex library name by index. Any handle, shared lock. Null name: -802. Returns 0
** and fills name, or a code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_parse_defn_preprocessing_regexlib_name_set_by_index: Sets the parse definition
** preprocessing regex library name by index. Edit handles only (-501), shared lock. Null name:
** -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_extraction_defn_preprocessing_regexlib_count_get: Counts the extraction definition
** preprocessing regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_lang_defn_preprocessing_regexlib_count_get: Counts the language-guess definition
** preprocessing regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_lang_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_preprocessing_regexlib_count_get: Counts the match definition preprocessing
** regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_match_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_preprocessing_regexlib_count_get: Counts the parse definition preprocessing
** regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_case_defn_preprocessing_regexlib_name_get: Reads the case definition preprocessing regex
** library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_case_defn_preprocessing_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_preprocessing_regexlib_name_set: Sets the case definition preprocessing regex
** library name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_preprocessing_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_preprocessing_regexlib_name_get: Reads the parse definition preprocessing regex
** library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_preprocessing_regexlib_name_set: Sets the parse definition preprocessing regex
** library name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_postprocessing_regexlib_name_get: Reads the case definition postprocessing regex
** library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_case_defn_postprocessing_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_postprocessing_regexlib_name_set: Sets the case definition postprocessing regex
** library name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_postprocessing_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_stdzn_defn_postproc_regexlib_name_get: Reads the standardization definition postproc regex
** library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_postproc_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_postproc_regexlib_name_set: Sets the standardization definition postproc regex
** library name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_postproc_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* ======== vq_exports_defn.def ======== */
/* The tokenizing definition of a match definition, and the parse definition of gender, match and
** standardization definitions with its tokens (read in the definition's own locale). Of the
** definition at index (-800 for an index that names none): _tokenize_defn_index_get fills
** is_extract (1 an extraction, else a parse definition) and the index of the tokenizing
** definition (-708 when it cannot be found); _set names another (gaining or losing one frees
** both token lists, a change from one to another keeps them). _parse_defn_index_get/_set read
** and set the index of the parse definition; _parse_defn_name_get fills its name (empty, 0,
** without one); _parse_defn_token_name_get the name of its token token_index (-800 out of
** range); _parse_defn_surfaced_get whether it is surfaced; _parse_defn_token_count_get its
** number of tokens and _parse_defn_token_key_get_by_name the key of its token of that name. */
/* vq_match_defn_tokenize_defn_index_get: Reads the match definition tokenize definition index.
** Any handle, shared lock. Null is_extract, embed_index: -802. Returns 0 and fills is_extract,
** embed_index, or a code. */
VQ_API int vq_match_defn_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* embed_index);
/* vq_match_defn_tokenize_defn_index_set: Sets the match definition tokenize definition index.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_tokenize_defn_index_set(vq_session* handle, uint32_t index, uint32_t is_extract, uint32_t embed_index);
/* vq_gender_defn_parse_defn_index_get: Reads the gender definition parse definition index. Any
** handle, shared lock. Null prthm_index: -802. Returns 0 and fills prthm_index, or a code. */
VQ_API int vq_gender_defn_parse_defn_index_get(vq_session* handle, uint32_t index, uint32_t* prthm_index);
/* vq_gender_defn_parse_defn_index_set: Sets the gender definition parse definition index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_parse_defn_index_set(vq_session* handle, uint32_t index, uint32_t prthm_index);
/* vq_gender_defn_parse_defn_name_get: Reads the gender definition parse definition name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_parse_defn_token_name_get: Reads the gender definition parse definition token
** name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_match_defn_parse_defn_index_get: Reads the match definition parse definition index. Any
** handle, shared lock. Null prthm_index: -802. Returns 0 and fills prthm_index, or a code. */
VQ_API int vq_match_defn_parse_defn_index_get(vq_session* handle, uint32_t index, uint32_t* prthm_index);
/* vq_match_defn_parse_defn_index_set: Sets the match definition parse definition index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_parse_defn_index_set(vq_session* handle, uint32_t index, uint32_t prthm_index);
/* vq_match_defn_parse_defn_name_get: Reads the match definition parse definition name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_parse_defn_token_name_get: Reads the match definition parse definition token
** name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_stdzn_defn_parse_defn_index_get: Reads the standardization definition parse definition
** index. Any handle, shared lock. Null prthm_index: -802. Returns 0 and fills prthm_index, or a
** code. */
VQ_API int vq_stdzn_defn_parse_defn_index_get(vq_session* handle, uint32_t index, uint32_t* prthm_index);
/* vq_stdzn_defn_parse_defn_index_set: Sets the standardization definition parse definition
** index. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_parse_defn_index_set(vq_session* handle, uint32_t index, uint32_t prthm_index);
/* vq_stdzn_defn_parse_defn_name_get: Reads the standardization definition parse definition name.
** Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_parse_defn_token_name_get: Reads the standardization definition parse definition
** token name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_match_defn_parse_defn_surfaced_get: Reads the match definition parse definition surfaced.
** Any handle, shared lock. Null surfaced: -802. Returns 0 and fills surfaced, or a code. */
VQ_API int vq_match_defn_parse_defn_surfaced_get(vq_session* handle, uint32_t index, uint32_t* surfaced);
/* vq_match_defn_parse_defn_token_count_get: Counts the match definition parse definition token.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_parse_defn_token_key_get_by_name: Reads the match definition parse definition
** token key by name. Any handle, shared lock. Null name, key: -802. Returns 0 and fills key, or
** a code. */
VQ_API int vq_match_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* ======== vq_exports_defn.def ======== */
/* Parse remapping of gender, match and standardization definitions. Texts go in and come back in
** the caller's 1028 bytes, in the session encoding. The remapping turns the values of a source
** parse definition into the tokens of the definition's own parse definition through a list of
** items, each an action on a token (a Parse item naming a subsidiary parse definition) with its
** assignments (first, second). Of the definition at index (-800 for an index that names none):
** _item_add appends an item (a Parse item's subsidiary is looked up in the current locale, its
** failure leaving the list as it was); _item_count_get fills their number; _item_get fills type,
** token, subsidiary name and number of assignments of item; _item_delete_all drops every item
** (the source stays); _item_assignment_add appends an assignment to item,
** _item_assignment_count_get fills their number, _item_assignment_get the two texts of one,
** _item_assignment_delete_all drops them (an item or assignment out of range: -802).
** _src_defn_get fills the source parse definition's name (empty without one), _src_defn_set
** names it (a failed look-up changes nothing); _used_get fills 1 when the remapping has items. */
/* vq_gender_defn_parse_remapping_item_add: Adds the gender definition parse remapping item. Edit
** handles only (-501), shared lock. Null token, subsidiary: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_add(vq_session* handle, uint32_t index, uint32_t action, const char* token, const char* subsidiary);
/* vq_gender_defn_parse_remapping_item_assignment_add: Adds the gender definition parse remapping
** item assignment. Edit handles only (-501), shared lock. Null first, second: -802. Returns 0 or
** a code. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_add(vq_session* handle, uint32_t index, uint32_t item, const char* first, const char* second);
/* vq_gender_defn_parse_remapping_item_assignment_count_get: Counts the gender definition parse
** remapping item assignment. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_count_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* count);
/* vq_gender_defn_parse_remapping_item_assignment_delete_all: Deletes the gender definition parse
** remapping item assignment all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_delete_all(vq_session* handle, uint32_t index, uint32_t item);
/* vq_gender_defn_parse_remapping_item_assignment_get: Reads the gender definition parse
** remapping item assignment. Any handle, shared lock. Null first, second: -802. Returns 0 and
** fills first, second, or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first, char* second);
/* vq_gender_defn_parse_remapping_item_count_get: Counts the gender definition parse remapping
** item. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_parse_remapping_item_delete_all: Deletes the gender definition parse remapping
** item all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index);
/* vq_gender_defn_parse_remapping_item_get: Reads the gender definition parse remapping item. Any
** handle, shared lock. Null type, token, subsidiary, num_assignments: -802. Returns 0 and fills
** type, token, subsidiary, num_assignments, or a code. */
VQ_API int vq_gender_defn_parse_remapping_item_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* type, char* token, char* subsidiary, uint32_t* num_assignments);
/* vq_gender_defn_parse_remapping_src_defn_get: Reads the gender definition parse remapping src
** definition. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_parse_remapping_src_defn_set: Sets the gender definition parse remapping src
** definition. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index, const char* name);
/* vq_gender_defn_parse_remapping_used_get: Reads the gender definition parse remapping used. Any
** handle, shared lock. Null used: -802. Returns 0 and fills used, or a code. */
VQ_API int vq_gender_defn_parse_remapping_used_get(vq_session* handle, uint32_t index, uint32_t* used);
/* vq_match_defn_parse_remapping_item_add: Adds the match definition parse remapping item. Edit
** handles only (-501), shared lock. Null token, subsidiary: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_parse_remapping_item_add(vq_session* handle, uint32_t index, uint32_t action, const char* token, const char* subsidiary);
/* vq_match_defn_parse_remapping_item_assignment_add: Adds the match definition parse remapping
** item assignment. Edit handles only (-501), shared lock. Null first, second: -802. Returns 0 or
** a code. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_add(vq_session* handle, uint32_t index, uint32_t item, const char* first, const char* second);
/* vq_match_defn_parse_remapping_item_assignment_count_get: Counts the match definition parse
** remapping item assignment. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_count_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* count);
/* vq_match_defn_parse_remapping_item_assignment_delete_all: Deletes the match definition parse
** remapping item assignment all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_delete_all(vq_session* handle, uint32_t index, uint32_t item);
/* vq_match_defn_parse_remapping_item_assignment_get: Reads the match definition parse remapping
** item assignment. Any handle, shared lock. Null first, second: -802. Returns 0 and fills first,
** second, or a code. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first, char* second);
/* vq_match_defn_parse_remapping_item_count_get: Counts the match definition parse remapping
** item. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_parse_remapping_item_delete_all: Deletes the match definition parse remapping
** item all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index);
/* vq_match_defn_parse_remapping_item_get: Reads the match definition parse remapping item. Any
** handle, shared lock. Null type, token, subsidiary, num_assignments: -802. Returns 0 and fills
** type, token, subsidiary, num_assignments, or a code. */
VQ_API int vq_match_defn_parse_remapping_item_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* type, char* token, char* subsidiary, uint32_t* num_assignments);
/* vq_match_defn_parse_remapping_src_defn_get: Reads the match definition parse remapping src
** definition. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_parse_remapping_src_defn_set: Sets the match definition parse remapping src
** definition. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index, const char* name);
/* vq_match_defn_parse_remapping_used_get: Reads the match definition parse remapping used. Any
** handle, shared lock. Null used: -802. Returns 0 and fills used, or a code. */
VQ_API int vq_match_defn_parse_remapping_used_get(vq_session* handle, uint32_t index, uint32_t* used);
/* vq_stdzn_defn_parse_remapping_item_add: Adds the standardization definition parse remapping
** item. Edit handles only (-501), shared lock. Null token, subsidiary: -802. Returns 0 or a
** code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_add(vq_session* handle, uint32_t index, uint32_t action, const char* token, const char* subsidiary);
/* vq_stdzn_defn_parse_remapping_item_assignment_add: Adds the standardization definition parse
** remapping item assignment. Edit handles only (-501), shared lock. Null first, second: -802.
** Returns 0 or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_add(vq_session* handle, uint32_t index, uint32_t item, const char* first, const char* second);
/* vq_stdzn_defn_parse_remapping_item_assignment_count_get: Counts the standardization definition
** parse remapping item assignment. Any handle, shared lock. Null count: -802. Returns 0 and
** fills count, or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_count_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* count);
/* vq_stdzn_defn_parse_remapping_item_assignment_delete_all: Deletes the standardization
** definition parse remapping item assignment all. Edit handles only (-501), shared lock. Returns
** 0 or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_delete_all(vq_session* handle, uint32_t index, uint32_t item);
/* vq_stdzn_defn_parse_remapping_item_assignment_get: Reads the standardization definition parse
** remapping item assignment. Any handle, shared lock. Null first, second: -802. Returns 0 and
** fills first, second, or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first, char* second);
/* vq_stdzn_defn_parse_remapping_item_count_get: Counts the standardization definition parse
** remapping item. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_stdzn_defn_parse_remapping_item_delete_all: Deletes the standardization definition parse
** remapping item all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index);
/* vq_stdzn_defn_parse_remapping_item_get: Reads the standardization definition parse remapping
** item. Any handle, shared lock. Null type, token, subsidiary, num_assignments: -802. Returns 0
** and fills type, token, subsidiary, num_assignments, or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_item_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* type, char* token, char* subsidiary, uint32_t* num_assignments);
/* vq_stdzn_defn_parse_remapping_src_defn_get: Reads the standardization definition parse
** remapping src definition. Any handle, shared lock. Null name: -802. Returns 0 and fills name,
** or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_parse_remapping_src_defn_set: Sets the standardization definition parse
** remapping src definition. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or
** a code. */
VQ_API int vq_stdzn_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index, const char* name);
/* vq_stdzn_defn_parse_remapping_used_get: Reads the standardization definition parse remapping
** used. Any handle, shared lock. Null used: -802. Returns 0 and fills used, or a code. */
VQ_API int vq_stdzn_defn_parse_remapping_used_get(vq_session* handle, uint32_t index, uint32_t* used);
/* ======== vq_exports_defn.def ======== */
/* Tokens of extraction, gender, match, parse and standardization definitions. Token names come
** back in the caller's 324 bytes; the names of token_names_get go into 32 caller buffers of 324
** bytes. Extraction and parse definitions delete tokens for good; the others can shelve a token
** (the shelved position out, which may be null). Of the definition at index (-800 for an index
** or a token that names none): _token_count_get fills the number of active tokens; _token_add
** brings a shelved token of the name back, else appends a new one, and fills token_index (at
** most 32 active tokens, one more: -800); _token_name_get/_set read and set the name of
** token_index; _token_key_get_by_name fills the key of the first active token whose name matches
** without regard to case (-802 with message 86 when none does); _token_name_get_by_key the name
** of a key; _token_names_get writes the active token names of the definition named defn_name, in
** order, and fills count; _token_delete removes a token for good (later ones move down) or,
** permanent 0, shelves it; _shelved_token_index_get fills the index of the active token of that
** exact name, else 32 plus the shelved one's position (-1, result 0, when none has it);
** _token_rearrange reorders the active tokens by order, which must name every position once
** (else -802, nothing changed). */
/* vq_extraction_defn_token_count_get: Counts the extraction definition token. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_token_add: Adds the extraction definition token. Edit handles only (-501),
** shared lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_extraction_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_extraction_defn_token_name_get: Reads the extraction definition token name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_extraction_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_extraction_defn_token_name_set: Sets the extraction definition token name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_extraction_defn_token_key_get_by_name: Reads the extraction definition token key by name.
** Any handle, shared lock. Null name, key: -802. Returns 0 and fills key, or a code. */
VQ_API int vq_extraction_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_gender_defn_token_count_get: Counts the gender definition token. Any handle, shared lock.
** Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_token_add: Adds the gender definition token. Edit handles only (-501), shared
** lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_gender_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_gender_defn_token_name_get: Reads the gender definition token name. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_gender_defn_token_name_set: Sets the gender definition token name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_gender_defn_token_key_get_by_name: Reads the gender definition token key by name. Any
** handle, shared lock. Null name, key: -802. Returns 0 and fills key, or a code. */
VQ_API int vq_gender_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_match_defn_token_count_get: Counts the match definition token. Any handle, shared lock.
** Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_token_add: Adds the match definition token. Edit handles only (-501), shared
** lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_match_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_match_defn_token_name_get: Reads the match definition token name. Any handle, shared lock.
** Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_match_defn_token_name_set: Sets the match definition token name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_match_defn_token_key_get_by_name: Reads the match definition token key by name. Any handle,
** shared lock. Null name, key: -802. Returns 0 and fills key, or a code. */
VQ_API int vq_match_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_parse_defn_token_count_get: Counts the parse definition token. Any handle, shared lock.
** Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_token_add: Adds the parse definition token. Edit handles only (-501), shared
** lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_parse_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_parse_defn_token_name_get: Reads the parse definition token name. Any handle, shared lock.
** Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_parse_defn_token_name_set: Sets the parse definition token name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_parse_defn_token_key_get_by_name: Reads the parse definition token key by name. Any handle,
** shared lock. Null name, key: -802. Returns 0 and fills key, or a code. */
VQ_API int vq_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_stdzn_defn_token_count_get: Counts the standardization definition token. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stdzn_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_stdzn_defn_token_add: Adds the standardization definition token. Edit handles only (-501),
** shared lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_stdzn_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_stdzn_defn_token_name_get: Reads the standardization definition token name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_stdzn_defn_token_name_set: Sets the standardization definition token name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_stdzn_defn_token_key_get_by_name: Reads the standardization definition token key by name.
** Any handle, shared lock. Null name, key: -802. Returns 0 and fills key, or a code. */
VQ_API int vq_stdzn_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_extraction_defn_token_names_get: Reads the extraction definition token names. Any handle,
** shared lock. Null defn_name, names, count: -802. Returns 0 and fills names, count, or a code. */
VQ_API int vq_extraction_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_extraction_defn_token_name_get_by_key: Reads the extraction definition token name by key.
** Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_extraction_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_gender_defn_token_names_get: Reads the gender definition token names. Any handle, shared
** lock. Null defn_name, names, count: -802. Returns 0 and fills names, count, or a code. */
VQ_API int vq_gender_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_gender_defn_token_name_get_by_key: Reads the gender definition token name by key. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_match_defn_token_names_get: Reads the match definition token names. Any handle, shared
** lock. Null defn_name, names, count: -802. Returns 0 and fills names, count, or a code. */
VQ_API int vq_match_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_match_defn_token_name_get_by_key: Reads the match definition token name by key. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_parse_defn_token_names_get: Reads the parse definition token names. Any handle, shared
** lock. Null defn_name, names, count: -802. Returns 0 and fills names, count, or a code. */
VQ_API int vq_parse_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_parse_defn_token_name_get_by_key: Reads the parse definition token name by key. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_gender_defn_token_delete: Deletes the gender definition token. Edit handles only (-501),
** shared lock. Returns 0 and fills shelved_index, or a code. */
VQ_API int vq_gender_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t permanent, uint32_t* shelved_index);
/* vq_gender_defn_shelved_token_index_get: Reads the gender definition shelved token index. Any
** handle, shared lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_gender_defn_shelved_token_index_get(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_match_defn_token_delete: Deletes the match definition token. Edit handles only (-501),
** shared lock. Returns 0 and fills shelved_index, or a code. */
VQ_API int vq_match_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t permanent, uint32_t* shelved_index);
/* vq_match_defn_shelved_token_index_get: Reads the match definition shelved token index. Any
** handle, shared lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_match_defn_shelved_token_index_get(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_stdzn_defn_token_delete: Deletes the standardization definition token. Edit handles only
** (-501), shared lock. Returns 0 and fills shelved_index, or a code. */
VQ_API int vq_stdzn_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t permanent, uint32_t* shelved_index);
/* vq_stdzn_defn_shelved_token_index_get: Reads the standardization definition shelved token
** index. Any handle, shared lock. Null name, token_index: -802. Returns 0 and fills token_index,
** or a code. */
VQ_API int vq_stdzn_defn_shelved_token_index_get(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_extraction_defn_token_delete: Deletes the extraction definition token. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_parse_defn_token_delete: Deletes the parse definition token. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_rearrange: Rearranges the gender definition token. Edit handles only
** (-501), shared lock. Null order: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_rearrange(vq_session* handle, uint32_t index, const uint32_t* order);
/* vq_stdzn_defn_token_rearrange: Rearranges the standardization definition token. Edit handles
** only (-501), shared lock. Null order: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_rearrange(vq_session* handle, uint32_t index, const uint32_t* order);
/* ======== vq_exports_defn.def ======== */
/* Token switches, regex libraries (each with a sensitivity range high, low; a standardization
** token's libraries are added with the range 0, 0) and standardization schemes (scheme options
** word, phonetics switch, range). Library and scheme names come back in the caller's 4100 bytes.
** Of token token_index of the definition at index (-800 for an index or a token that names
** none): _automatic_uppercasing_get/_set read and set whether the token's value is upper-cased
** first. _token_regexlib_add (and _token_normalization_regexlib_add) registers the named library
** and appends it with its range (a failure leaves the list as it was; -805 for a name past 1024
** characters); _count_get fills their number; _delete_all releases and drops them; _name_get
** (and _name_get_by_index) fills the name at position, _set and _name_set register another
** library into that entry before the old one is given back (-802 for an empty name, -800 at or
** past the count). The standardization token's schemes: _scheme_add registers the named scheme
** with its options word and appends it with the phonetics switch and range; _scheme_count_get
** fills their number; _scheme_info_get the name and options word in effect at position (-800 at
** or past the count); _scheme_info_set replaces them; _schemes_delete_all drops them. */
/* vq_match_defn_automatic_uppercasing_get: Reads the match definition automatic uppercasing. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* flag);
/* vq_match_defn_automatic_uppercasing_set: Sets the match definition automatic uppercasing. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_stdzn_defn_automatic_uppercasing_get: Reads the standardization definition automatic
** uppercasing. Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_stdzn_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* flag);
/* vq_stdzn_defn_automatic_uppercasing_set: Sets the standardization definition automatic
** uppercasing. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_gender_defn_token_automatic_uppercasing_get: Reads the gender definition token automatic
** uppercasing. Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_gender_defn_token_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* flag);
/* vq_gender_defn_token_automatic_uppercasing_set: Sets the gender definition token automatic
** uppercasing. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_match_defn_token_regexlib_add: Adds the match definition token regex library. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t high, uint32_t low);
/* vq_match_defn_token_regexlib_count_get: Counts the match definition token regex library. Any
** handle, shared lock. Null token_regexlib_count_get: -802. Returns 0 and fills
** token_regexlib_count_get, or a code. */
VQ_API int vq_match_defn_token_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* token_regexlib_count_get);
/* vq_match_defn_token_regexlibs_delete_all: Deletes the match definition token regexlibs all.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_stdzn_defn_token_regexlib_add: Adds the standardization definition token regex library.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_stdzn_defn_token_regexlib_count_get: Counts the standardization definition token regex
** library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stdzn_defn_token_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_stdzn_defn_token_regexlibs_delete_all: Deletes the standardization definition token
** regexlibs all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_normalization_regexlib_add: Adds the gender definition token
** normalization regex library. Edit handles only (-501), shared lock. Null name: -802. Returns 0
** or a code. */
VQ_API int vq_gender_defn_token_normalization_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_gender_defn_token_normalization_regexlib_count_get: Counts the gender definition token
** normalization regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_gender_defn_token_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_normalization_regexlib_delete_all: Deletes the gender definition token
** normalization regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_normalization_regexlib_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_regexlib_set: Sets the match definition token regex library. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_regexlib_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t high, uint32_t low);
/* vq_gender_defn_token_normalization_regexlib_name_set_by_index: Sets the gender definition
** token normalization regex library name by index. Edit handles only (-501), shared lock. Null
** name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name);
/* vq_stdzn_defn_token_regexlib_name_get: Reads the standardization definition token regex
** library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_token_regexlib_name_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name);
/* vq_gender_defn_token_normalization_regexlib_name_get_by_index: Reads the gender definition
** token normalization regex library name by index. Any handle, shared lock. Null name: -802.
** Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_token_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name);
/* vq_stdzn_defn_token_regexlib_name_set: Sets the standardization definition token regex library
** name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_regexlib_name_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name);
/* vq_stdzn_defn_token_scheme_add: Adds the standardization definition token scheme. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_scheme_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t options, uint32_t disable_phonetics, uint32_t high, uint32_t low);
/* vq_stdzn_defn_token_scheme_count_get: Counts the standardization definition token scheme. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stdzn_defn_token_scheme_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_stdzn_defn_token_scheme_info_get: Reads the standardization definition token scheme info.
** Any handle, shared lock. Null name, options: -802. Returns 0 and fills name, options, or a
** code. */
VQ_API int vq_stdzn_defn_token_scheme_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* options);
/* vq_stdzn_defn_token_scheme_info_set: Sets the standardization definition token scheme info.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_scheme_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t options, uint32_t disable_phonetics, uint32_t high, uint32_t low);
/* vq_stdzn_defn_token_schemes_delete_all: Deletes the standardization definition token schemes
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_schemes_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* ======== vq_exports_defn.def ======== */
/* Vocabularies of extraction, identification, locale-guess and parse definitions, each with its
** stop flag and fuzzy-lookup parameters. Vocabulary names come back in the caller's 4100 bytes
** (the single name in 16385), category texts in 1028. The locale-guess rows are named
** parse_vocab. Of the definition at index (-800 for an index that names none): _vocabulary_add
** registers the named vocabulary and appends it with its stop flag; _vocabulary_count_get fills
** their number; _vocabulary_delete_all releases and drops them; _info_get_by_index fills the
** name and stop flag at position (-800 at or past the count); _info_set_by_index replaces the
** vocabulary there (the old one given back first; the same name keeps it; position 0 with an
** empty name empties the list) and stores the stop flag. _vocabulary_name_get fills the first
** vocabulary's name (empty for an empty list); _vocabulary_name_set makes the named one the only
** one (stop 0; an empty name empties the list). _fuzzy_vocab_lookup_params_get_by_index fills
** the fuzzy-lookup switch and threshold of the vocabulary at position (80 while disabled;
** disabled and 80 when the call fails), _set_by_index stores the switch and, enabled, the
** threshold; the categories a lookup keeps to are appended by _cat_add, counted by
** _cat_count_get, read by _cat_get (-800 beyond) and dropped by _cats_delete_all. A parse or
** extraction definition then configures again. */
/* vq_extraction_defn_vocabulary_add: Adds the extraction definition vocabulary. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_vocabulary_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_extraction_defn_vocabulary_delete_all: Deletes the extraction definition vocabulary all.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_vocabulary_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_vocabulary_info_get_by_index: Reads the extraction definition vocabulary
** info by index. Any handle, shared lock. Null name, stop: -802. Returns 0 and fills name, stop,
** or a code. */
VQ_API int vq_extraction_defn_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_extraction_defn_vocabulary_info_set_by_index: Sets the extraction definition vocabulary
** info by index. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_identification_defn_vocabulary_add: Adds the identification definition vocabulary. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_vocabulary_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_identification_defn_vocabulary_delete_all: Deletes the identification definition vocabulary
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_vocabulary_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_vocabulary_info_get_by_index: Reads the identification definition
** vocabulary info by index. Any handle, shared lock. Null name, stop: -802. Returns 0 and fills
** name, stop, or a code. */
VQ_API int vq_identification_defn_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_identification_defn_vocabulary_info_set_by_index: Sets the identification definition
** vocabulary info by index. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or
** a code. */
VQ_API int vq_identification_defn_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_parse_defn_vocabulary_add: Adds the parse definition vocabulary. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_vocabulary_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_parse_defn_vocabulary_delete_all: Deletes the parse definition vocabulary all. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_vocabulary_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_vocabulary_info_get_by_index: Reads the parse definition vocabulary info by
** index. Any handle, shared lock. Null name, stop: -802. Returns 0 and fills name, stop, or a
** code. */
VQ_API int vq_parse_defn_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_parse_defn_vocabulary_info_set_by_index: Sets the parse definition vocabulary info by
** index. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_guess_defn_parse_vocab_add: Adds the locale-guess definition parse vocabulary. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_parse_vocab_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_guess_defn_parse_vocab_delete_all: Deletes the locale-guess definition parse vocabulary
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_parse_vocab_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_parse_vocab_info_get: Reads the locale-guess definition parse vocabulary info.
** Any handle, shared lock. Null name, stop: -802. Returns 0 and fills name, stop, or a code. */
VQ_API int vq_guess_defn_parse_vocab_info_get(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_guess_defn_parse_vocab_info_set: Sets the locale-guess definition parse vocabulary info.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_parse_vocab_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_extraction_defn_vocabulary_count_get: Counts the extraction definition vocabulary. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_vocabulary_count_get: Counts the identification definition vocabulary.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_vocabulary_count_get: Counts the parse definition vocabulary. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_vocabulary_name_get: Reads the identification definition vocabulary
** name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_vocabulary_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_vocabulary_name_set: Sets the identification definition vocabulary
** name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_vocabulary_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_vocabulary_name_get: Reads the parse definition vocabulary name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_vocabulary_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_vocabulary_name_set: Sets the parse definition vocabulary name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_vocabulary_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_get_by_index: Reads the extraction definition
** fuzzy vocabulary lookup params by index. Any handle, shared lock. Null enabled, threshold:
** -802. Returns 0 and fills enabled, threshold, or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_set_by_index: Sets the extraction definition
** fuzzy vocabulary lookup params by index. Edit handles only (-501), shared lock. Returns 0 or a
** code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cat_add: Adds the extraction definition fuzzy
** vocabulary lookup params category. Edit handles only (-501), shared lock. Null abbr: -802.
** Returns 0 or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* abbr);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cat_count_get: Counts the extraction definition
** fuzzy vocabulary lookup params category. Any handle, shared lock. Null count: -802. Returns 0
** and fills count, or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cat_get: Reads the extraction definition fuzzy
** vocabulary lookup params category. Any handle, shared lock. Null abbr: -802. Returns 0 and
** fills abbr, or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* abbr);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cats_delete_all: Deletes the extraction
** definition fuzzy vocabulary lookup params categories all. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* vq_identification_defn_fuzzy_vocab_lookup_params_get_by_index: Reads the identification
** definition fuzzy vocabulary lookup params by index. Any handle, shared lock. Null enabled,
** threshold: -802. Returns 0 and fills enabled, threshold, or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_identification_defn_fuzzy_vocab_lookup_params_set_by_index: Sets the identification
** definition fuzzy vocabulary lookup params by index. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cat_add: Adds the identification definition
** fuzzy vocabulary lookup params category. Edit handles only (-501), shared lock. Null abbr:
** -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* abbr);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cat_count_get: Counts the identification
** definition fuzzy vocabulary lookup params category. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cat_get: Reads the identification definition
** fuzzy vocabulary lookup params category. Any handle, shared lock. Null abbr: -802. Returns 0
** and fills abbr, or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* abbr);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cats_delete_all: Deletes the identification
** definition fuzzy vocabulary lookup params categories all. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_fuzzy_vocab_lookup_params_get_by_index: Reads the locale-guess definition fuzzy
** vocabulary lookup params by index. Any handle, shared lock. Null enabled, threshold: -802.
** Returns 0 and fills enabled, threshold, or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_guess_defn_fuzzy_vocab_lookup_params_set_by_index: Sets the locale-guess definition fuzzy
** vocabulary lookup params by index. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cat_add: Adds the locale-guess definition fuzzy
** vocabulary lookup params category. Edit handles only (-501), shared lock. Null category: -802.
** Returns 0 or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* category);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cat_count_get: Counts the locale-guess definition
** fuzzy vocabulary lookup params category. Any handle, shared lock. Null count: -802. Returns 0
** and fills count, or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cat_get: Reads the locale-guess definition fuzzy
** vocabulary lookup params category. Any handle, shared lock. Null category: -802. Returns 0 and
** fills category, or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* category);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cats_delete_all: Deletes the locale-guess definition
** fuzzy vocabulary lookup params categories all. Edit handles only (-501), shared lock. Returns
** 0 or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index: Reads the parse definition fuzzy
** vocabulary lookup params by index. Any handle, shared lock. Null enabled, threshold: -802.
** Returns 0 and fills enabled, threshold, or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index: Sets the parse definition fuzzy
** vocabulary lookup params by index. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cat_add: Adds the parse definition fuzzy vocabulary
** lookup params category. Edit handles only (-501), shared lock. Null category: -802. Returns 0
** or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* category);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cat_count_get: Counts the parse definition fuzzy
** vocabulary lookup params category. Any handle, shared lock. Null count: -802. Returns 0 and
** fills count, or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cat_get: Reads the parse definition fuzzy vocabulary
** lookup params category. Any handle, shared lock. Null category: -802. Returns 0 and fills
** category, or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* category);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cats_delete_all: Deletes the parse definition fuzzy
** vocabulary lookup params categories all. Edit handles only (-501), shared lock. Returns 0 or a
** code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* ======== vq_exports_defn.def ======== */
/* Calls of other families whose back ends only forward: whether a locale-guess definition is
** implemented for a locale (always), a parse definition's optimisation values, and the calling
** handle's parse optimisation defaults and user overrides (the opt_params rows take no
** knowledge-base lock). _guess_defn_implemented_for_locale fills imp 1. Of the parse definition
** at index: _optimization_params_get fills the override flag, then the levels and limit in
** effect; _optimization_params_set stores levels and limit (each turning the override on;
** turning it on copies the handle's defaults first); _remove turns the override off. Of the
** calling handle: _parse_opt_params_<value>_default_get/_set read and set the default scoring
** levels, resource limit and input length (a value the check refuses: -802 with message 128, 129
** or 1359, nothing changed); _override_get fills is_set and, when set, the user's override;
** _override_set sets it (same check); _override_remove drops it and _override_remove_all drops
** all three. The parse_optimization_params_ rows read and set the levels and limit together:
** _default_get fills both, _default_set sets the levels, then the limit; _user_get fills both
** overrides with their flags; _user_set sets those flagged; _user_remove drops those flagged. */
/* vq_guess_defn_implemented_for_locale: Tells whether the locale-guess definition serves the
** locale. Any handle, shared lock. Null imp: -802. Returns 0 and fills imp, or a code. */
VQ_API int vq_guess_defn_implemented_for_locale(vq_session* handle, uint32_t index, uint32_t locale, uint32_t* imp);
/* vq_parse_defn_optimization_params_get: Reads the parse definition optimization params. Any
** handle, shared lock. Null override_on, levels, limit: -802. Returns 0 and fills override_on,
** levels, limit, or a code. */
VQ_API int vq_parse_defn_optimization_params_get(vq_session* handle, uint32_t index, uint32_t* override_on, uint32_t* levels, uint32_t* limit);
/* vq_parse_defn_optimization_params_remove: Removes the parse definition optimization params.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_optimization_params_remove(vq_session* handle, uint32_t index);
/* vq_parse_defn_optimization_params_set: Sets the parse definition optimization params. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_optimization_params_set(vq_session* handle, uint32_t index, uint32_t levels, uint32_t limit);
/* vq_parse_optimization_params_default_get: Reads the parse optimization params default. Any
** handle, shared lock. Null levels_to_score, resource_limit: -802. Returns 0 and fills
** levels_to_score, resource_limit, or a code. */
VQ_API int vq_parse_optimization_params_default_get(vq_session* handle, uint32_t* levels_to_score, uint32_t* resource_limit);
/* vq_parse_optimization_params_default_set: Sets the parse optimization params default. Any
** handle, shared lock. Returns 0 or a code. */
VQ_API int vq_parse_optimization_params_default_set(vq_session* handle, uint32_t levels, uint32_t limit);
/* vq_parse_optimization_params_user_get: Reads the parse optimization params user. Any handle,
** shared lock. Null score_levels_set, score_levels, resource_limit_set, resource_limit: -802.
** Returns 0 and fills score_levels_set, score_levels, resource_limit_set, resource_limit, or a
** code. */
VQ_API int vq_parse_optimization_params_user_get(vq_session* handle, uint32_t* score_levels_set, uint32_t* score_levels, uint32_t* resource_limit_set, uint32_t* resource_limit);
/* vq_parse_optimization_params_user_remove: Removes the parse optimization params user. Any
** handle, shared lock. Returns 0 or a code. */
VQ_API int vq_parse_optimization_params_user_remove(vq_session* handle, uint32_t remove_levels, uint32_t remove_limit);
/* vq_parse_optimization_params_user_set: Sets the parse optimization params user. Any handle,
** shared lock. Returns 0 or a code. */
VQ_API int vq_parse_optimization_params_user_set(vq_session* handle, uint32_t set_levels, uint32_t levels, uint32_t set_limit, uint32_t limit);
/* vq_parse_opt_params_scoring_levels_default_get: Reads the parse opt params scoring levels
** default. Any handle, no lock. Null levels: -802. Returns 0 and fills levels, or a code. */
VQ_API int vq_parse_opt_params_scoring_levels_default_get(vq_session* handle, uint32_t* levels);
/* vq_parse_opt_params_scoring_levels_default_set: Sets the parse opt params scoring levels
** default. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_scoring_levels_default_set(vq_session* handle, uint32_t levels);
/* vq_parse_opt_params_scoring_levels_override_get: Reads the parse opt params scoring levels
** override. Any handle, no lock. Null is_set, levels: -802. Returns 0 and fills is_set, levels,
** or a code. */
VQ_API int vq_parse_opt_params_scoring_levels_override_get(vq_session* handle, uint32_t* is_set, uint32_t* levels);
/* vq_parse_opt_params_scoring_levels_override_set: Sets the parse opt params scoring levels
** override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_scoring_levels_override_set(vq_session* handle, uint32_t levels);
/* vq_parse_opt_params_scoring_levels_override_remove: Removes the parse opt params scoring
** levels override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_scoring_levels_override_remove(vq_session* handle);
/* vq_parse_opt_params_resource_limit_default_get: Reads the parse opt params resource limit
** default. Any handle, no lock. Null limit: -802. Returns 0 and fills limit, or a code. */
VQ_API int vq_parse_opt_params_resource_limit_default_get(vq_session* handle, uint32_t* limit);
/* vq_parse_opt_params_resource_limit_default_set: Sets the parse opt params resource limit
** default. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_resource_limit_default_set(vq_session* handle, uint32_t limit);
/* vq_parse_opt_params_resource_limit_override_get: Reads the parse opt params resource limit
** override. Any handle, no lock. Null is_set, limit: -802. Returns 0 and fills is_set, limit, or
** a code. */
VQ_API int vq_parse_opt_params_resource_limit_override_get(vq_session* handle, uint32_t* is_set, uint32_t* limit);
/* vq_parse_opt_params_resource_limit_override_set: Sets the parse opt params resource limit
** override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_resource_limit_override_set(vq_session* handle, uint32_t limit);
/* vq_parse_opt_params_resource_limit_override_remove: Removes the parse opt params resource
** limit override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_resource_limit_override_remove(vq_session* handle);
/* vq_parse_opt_params_input_length_default_get: Reads the parse opt params input length default.
** Any handle, no lock. Null length: -802. Returns 0 and fills length, or a code. */
VQ_API int vq_parse_opt_params_input_length_default_get(vq_session* handle, uint32_t* length);
/* vq_parse_opt_params_input_length_default_set: Sets the parse opt params input length default.
** Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_input_length_default_set(vq_session* handle, uint32_t length);
/* vq_parse_opt_params_input_length_override_get: Reads the parse opt params input length
** override. Any handle, no lock. Null is_set, length: -802. Returns 0 and fills is_set, length,
** or a code. */
VQ_API int vq_parse_opt_params_input_length_override_get(vq_session* handle, uint32_t* is_set, uint32_t* length);
/* vq_parse_opt_params_input_length_override_set: Sets the parse opt params input length
** override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_input_length_override_set(vq_session* handle, uint32_t length);
/* vq_parse_opt_params_input_length_override_remove: Removes the parse opt params input length
** override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_input_length_override_remove(vq_session* handle);
/* vq_parse_opt_params_override_remove_all: Removes the parse opt params override all. Any
** handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_opt_params_override_remove_all(vq_session* handle);
/* ======== vq_exports_regexlib.def ======== */
/* Export rows: regex libraries. Loading, creating and unloading libraries; matching and
** replacing through a library's rules, with the match info object; reading and editing rules;
** the library's properties; and the metadata items that compare and copy libraries between
** knowledge bases. _regexlib_load_no_compile loads as vq_regexlib_load without compiling the
** rules (they never match); _regexlib_create makes a new empty library in memory and fills index
** (-1 on failure); _regexlib_unload and _unload_ex drop one reference (the last one unloads it);
** _regexlib_close releases the lock object's file locks (0); _regexlib_index_get_by_name fills
** the index of the registered library of that name (-404 when none). */
/* vq_regexlib_load: Loads the regex library of that name from the knowledge base (or finds it
** already loaded), compiling its rules, and gives its index; lock, when given, is the lock
** object under whose file lock the file is read. *index is written in every case (-1 on
** failure). -404 when no library file bears the name, -803 when a rule does not compile, -300
** for a malformed file. Any handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_regexlib_load(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_regexlib_load_no_compile: Compiles the regex library load no. Any handle, shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_regexlib_load_no_compile(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_regexlib_create: Creates the regex library. Edit handles only (-501), shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_regexlib_create(vq_session* handle, const char* name, int32_t* index);
/* vq_regexlib_unload: Unloads the regex library. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_regexlib_unload(vq_session* handle, int32_t index);
/* vq_regexlib_unload_ex: Unloads the regex library ex. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_regexlib_unload_ex(vq_session* handle, int32_t index);
/* vq_regexlib_close: Closes the regex library. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_regexlib_close(vq_session* handle, vq_lock* lock);
/* vq_regexlib_index_get_by_name: Reads the regex library index by name. Any handle, shared lock.
** Null name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_regexlib_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* ======== vq_exports_regexlib.def ======== */
/* Matching with the library at index (loaded on first use). _match fills matched with 1 when a
** rule of the library matches s, else 0; _match_and_replace applies every rule in order to s and
** writes the result into r (at most 1028 bytes, session encoding), matched 1 when any rule
** matched; _with_info also records each rule's outcome in info (see below). An import or export
** failure of the texts is returned with matched 0. _regex_compile compiles regex as a rule would
** and gives 0, or -803 (message 51) when it does not compile. */
/* vq_regexlib_match: Matches the regex library. Any handle, shared lock. Null s, matched: -802.
** Returns 0 and fills matched, or a code. */
VQ_API int vq_regexlib_match(vq_session* handle, int32_t index, const char* s, int32_t* matched);
/* vq_regexlib_match_and_replace: Replaces the regex library match and. Any handle, shared lock.
** Null s, r, matched: -802. Returns 0 and fills r, matched, or a code. */
VQ_API int vq_regexlib_match_and_replace(vq_session* handle, int32_t index, const char* s, char* r, int32_t* matched);
/* vq_regexlib_match_and_replace_with_info: Replaces the regex library match and with info. Any
** handle, shared lock. Null s, r, matched: -802. Returns 0 and fills r, matched, or a code. */
VQ_API int vq_regexlib_match_and_replace_with_info(vq_session* handle, int32_t index, const char* s, char* r, int32_t* matched, vq_regexlib_match_info* info);
/* vq_regexlib_regex_compile: Compiles the regex library regex. Any handle, shared lock. Null
** regex: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_regex_compile(vq_session* handle, const char* regex);
/* ======== vq_exports_regexlib.def ======== */
/* The match info: made by _init (-600 without memory) and freed with all it holds by _free; a
** _match_and_replace_with_info call fills it with one outcome per rule. _rule_count_get fills
** the number of rules of the last call that filled it; _rule_result_get fills the matched flag
** of rule rule_index and the text after it (session encoding), -800 when the index is not below
** the rule count. */
/* vq_regexlib_match_info_init: Makes the regex library match info. Any handle, no lock. Null
** info: -802. Returns 0 and fills info, or a code. */
VQ_API int vq_regexlib_match_info_init(vq_session* handle, vq_regexlib_match_info** info);
/* vq_regexlib_match_info_rule_count_get: Counts the regex library match info rule. Any handle,
** no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_regexlib_match_info_rule_count_get(vq_session* handle, vq_regexlib_match_info* info, uint64_t* count);
/* vq_regexlib_match_info_rule_result_get: Reads the regex library match info rule result. Any
** handle, no lock. Null info, matched, transf: -802. Returns 0 and fills matched, transf, or a
** code. */
VQ_API int vq_regexlib_match_info_rule_result_get(vq_session* handle, vq_regexlib_match_info* info, int32_t rule_index, int32_t* matched, char* transf);
/* vq_regexlib_match_info_free: Frees the regex library match info. Any handle, no lock. Null
** info: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_match_info_free(vq_session* handle, vq_regexlib_match_info* info);
/* ======== vq_exports_regexlib.def ======== */
/* Reading the rules of the library at index: _rule_count_get fills the number of rules (0 for a
** library without any); _element_info_get empties regex, sub and notes, then fills them with the
** pattern, the substitution and the notes of rule element_index (-800 outside the rules; else
** the first export warning). */
/* vq_regexlib_rule_count_get: Counts the regex library rule. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_regexlib_rule_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_regexlib_element_info_get: Reads the regex library element info. Any handle, shared lock.
** Null regex, sub, notes: -802. Returns 0 and fills regex, sub, notes, or a code. */
VQ_API int vq_regexlib_element_info_get(vq_session* handle, int32_t index, int32_t element_index, char* regex, char* sub, char* notes);
/* ======== vq_exports_regexlib.def ======== */
/* Editing rules and saving (edit handles; -800 for an index that names no loaded regex library).
** _element_array_size_set drops every rule of the library and makes size empty rules (-802 for a
** negative size, -600 without memory). _element_info_set sets the regex, substitution and notes
** of rule element_index and compiles it: -800 out of range, -802 (message 98) for an empty
** regex, -803 (message 51) when it does not compile (the rule then never matches); else the
** first positive import warning. _name_set renames the library (on failure the name stays).
** _save writes it, scrambled, to the file that lock holds. _edit_new creates or empties the
** library file name in directory path and takes its lock into lock when one is given. */
/* vq_regexlib_element_array_size_set: Sets the regex library element array size. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_regexlib_element_array_size_set(vq_session* handle, int32_t index, int32_t size);
/* vq_regexlib_element_info_set: Sets the regex library element info. Edit handles only (-501),
** shared lock. Null regex, sub, notes: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_element_info_set(vq_session* handle, int32_t index, int32_t element_index, const char* regex, const char* sub, const char* notes);
/* vq_regexlib_name_set: Sets the regex library name. Edit handles only (-501), shared lock. Null
** name: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_name_set(vq_session* handle, int32_t index, const char* name);
/* vq_regexlib_save: Saves the regex library. Edit handles only (-501), shared lock. Null lock:
** -802. Returns 0 or a code. */
VQ_API int vq_regexlib_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_regexlib_edit_new: Makes the regex library edit. Edit handles only (-501), shared lock.
** Null path, name: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* ======== vq_exports_regexlib.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it).
** _owner_get fills owner with the library's owner text in the session encoding and _owner_set
** replaces it (at most 320 bytes). _locale_info_get fills the locale's ISO code, description and
** code of the library's vault record (empty texts and code -1 for a library without one);
** _locale_info_set sets the three. _vault_info_set sets the object name and description of the
** vault record. The setters change the library held in memory. */
/* vq_regexlib_owner_get: Reads the regex library owner. Any handle, shared lock. Null owner:
** -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_regexlib_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_regexlib_owner_set: Sets the regex library owner. Edit handles only (-501), shared lock.
** Null owner: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_regexlib_locale_info_get: Reads the regex library locale info. Any handle, shared lock.
** Null iso, desc, code: -802. Returns 0 and fills iso, desc, code, or a code. */
VQ_API int vq_regexlib_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_regexlib_locale_info_set: Sets the regex library locale info. Edit handles only (-501),
** shared lock. Null iso, desc: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_regexlib_vault_info_set: Sets the regex library vault info. Edit handles only (-501),
** shared lock. Null name, desc: -802. Returns 0 or a code. */
VQ_API int vq_regexlib_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_regexlib.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). _count_get fills the table's
** size. _filename_get, _objname_get and _desc_get empty buf, then fill it in the session
** encoding (at most 1028 bytes) with the registered name, and the object name and description of
** the library's vault record (empty for a library without one); _locale_get fills the record's
** locale code (-1 without one). _prereqs_get fills arr and sz with the objects the library
** needs, an array that _prereqs_free frees (none and 0 for a kind that needs nothing). _compare
** reads library index of the handle and other_index of other and fills ret: 0 alike, 1 different
** contents or version, 2 not comparable (another locale, or a part one of them lacks); -802
** without other. _copy makes a new library of the handle from source_index of source under the
** file and object names and the locale code and fills index_dst (-1 first); _replace gives
** library index the contents of source_index of source; _saveas creates file_name in the kind's
** directory of the root, locks it into lock and saves the library there with the vault
** information (-805 for a path too long). */
/* vq_regexlib_zmei_count_get: Counts the regex library zmei. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_regexlib_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_regexlib_zmei_filename_get: Reads the regex library zmei filename. Any handle, shared lock.
** Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_regexlib_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_regexlib_zmei_objname_get: Reads the regex library zmei objname. Any handle, shared lock.
** Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_regexlib_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_regexlib_zmei_desc_get: Reads the regex library zmei description. Any handle, shared lock.
** Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_regexlib_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_regexlib_zmei_locale_get: Reads the regex library zmei locale. Any handle, shared lock.
** Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_regexlib_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_regexlib_zmei_prereqs_get: Reads the regex library zmei prereqs. Any handle, shared lock.
** Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_regexlib_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_regexlib_zmei_prereqs_free: Frees the regex library zmei prereqs. Any handle, no lock.
** Returns 0 or a code. */
VQ_API int vq_regexlib_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_regexlib_zmei_compare: Compares the regex library zmei. Any handle, no lock. Null ret:
** -802. Returns 0 and fills items, ret, or a code. */
VQ_API int vq_regexlib_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_regexlib_zmei_copy: Copies the regex library zmei. Edit handles only (-501), shared lock.
** Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_regexlib_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_regexlib_zmei_replace: Replaces the regex library zmei. Edit handles only (-501), shared
** lock. Returns 0 and fills items, or a code. */
VQ_API int vq_regexlib_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_regexlib_zmei_saveas: Saves under another name the regex library zmei. Edit handles only
** (-501), shared lock. Null file_name, object_name, description, lock: -802. Returns 0 or a
** code. */
VQ_API int vq_regexlib_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_vocab.def ======== */
/* Load, create and unload. */
/* vq_vocabulary_load: Loads the compiled vocabulary of that name (or finds it already loaded)
** and gives its index; lock, when given, is the lock object under whose file lock the file is
** read. *index is -1 first. -404 when no vocabulary file bears the name, -300 for a malformed
** file, the conversion's code for a name that cannot be read. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_vocabulary_load(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* ======== vq_exports_vocab.def ======== */
/* _vocabulary_create makes a new, empty vocabulary held in memory (no file) and fills index (-1
** first). _vocabulary_unload drops one reference (the last unloads it); _vocabulary_close
** releases the lock object's file locks. _vocab_index_get_by_name fills the index of the loaded
** vocabulary of that name (-404 with its message when none is). */
/* vq_vocabulary_create: Creates the vocabulary. Edit handles only (-501), shared lock. Null
** index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_vocabulary_create(vq_session* handle, int32_t* index);
/* vq_vocabulary_unload: Unloads the vocabulary. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_vocabulary_unload(vq_session* handle, int32_t index);
/* vq_vocabulary_close: Closes the vocabulary. Any handle, shared lock. Null lock: -802. Returns
** 0 or a code. */
VQ_API int vq_vocabulary_close(vq_session* handle, vq_lock* lock);
/* vq_vocab_index_get_by_name: Reads the vocabulary index by name. Any handle, shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_vocab_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* ======== vq_exports_vocab.def ======== */
/* Reading the vocabulary at index (-800 for an index that names no loaded vocabulary; texts
** emptied first, then exported in the session encoding). _numwords_get and _numcats_get fill the
** number of words and of categories. _word_get fills word word_index (1028 bytes) and its number
** of categories; _wordcat_get fills the abbreviation and likelihood of its category_slot
** (likelihood -1 first); both give -1 for a word or slot out of range. _category_get fills the
** name and abbreviation of category category_index (-800 out of range). */
/* vq_vocab_numwords_get: Reads the vocabulary numwords. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_vocab_numwords_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_vocab_numcats_get: Reads the vocabulary numcats. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_vocab_numcats_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_vocab_word_get: Reads the vocabulary word. Any handle, shared lock. Null word, num_cats:
** -802. Returns 0 and fills word, num_cats, or a code. */
VQ_API int vq_vocab_word_get(vq_session* handle, int32_t index, int32_t word_index, char* word, int32_t* num_cats);
/* vq_vocab_wordcat_get: Reads the vocabulary wordcat. Any handle, shared lock. Null abbrev,
** likelihood: -802. Returns 0 and fills abbrev, likelihood, or a code. */
VQ_API int vq_vocab_wordcat_get(vq_session* handle, int32_t index, int32_t word_index, int32_t category_slot, char* abbrev, int32_t* likelihood);
/* vq_vocab_category_get: Reads the vocabulary category. Any handle, shared lock. Null category,
** abbrev: -802. Returns 0 and fills category, abbrev, or a code. */
VQ_API int vq_vocab_category_get(vq_session* handle, int32_t index, int32_t category_index, char* category, char* abbrev);
/* ======== vq_exports_vocab.def ======== */
/* Editing the vocabulary at index (held for change). _edit_numcategories_set and
** _edit_numwords_set make the category table and the word list of that size, once each (-1 when
** they were made already, -802 for a negative count). _edit_category_set sets abbreviation and
** name of a category, _edit_word_set a word and its number of category slots (-802 beyond the
** largest number), _edit_wordcat_set the category (by abbreviation) and likelihood (-802 outside
** the likelihood range) of one slot of a word; an index out of range gives -800. _edit_prepare
** sorts the words for lookups; _save sorts them and writes the compiled vocabulary to the file
** that lock holds. */
/* vq_vocab_edit_numcategories_set: Sets the vocabulary edit numcategories. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_vocab_edit_numcategories_set(vq_session* handle, int32_t index, int32_t count);
/* vq_vocab_edit_numwords_set: Sets the vocabulary edit numwords. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_vocab_edit_numwords_set(vq_session* handle, int32_t index, int32_t count);
/* vq_vocab_edit_category_set: Sets the vocabulary edit category. Edit handles only (-501),
** shared lock. Null abbrev, name: -802. Returns 0 or a code. */
VQ_API int vq_vocab_edit_category_set(vq_session* handle, int32_t index, int32_t category_index, const char* abbrev, const char* name);
/* vq_vocab_edit_word_set: Sets the vocabulary edit word. Edit handles only (-501), shared lock.
** Null word: -802. Returns 0 or a code. */
VQ_API int vq_vocab_edit_word_set(vq_session* handle, int32_t index, int32_t word_index, const char* word, int32_t num_cats);
/* vq_vocab_edit_wordcat_set: Sets the vocabulary edit wordcat. Edit handles only (-501), shared
** lock. Null abbrev: -802. Returns 0 or a code. */
VQ_API int vq_vocab_edit_wordcat_set(vq_session* handle, int32_t index, int32_t word_index, int32_t category_slot, const char* abbrev, int32_t likelihood);
/* vq_vocab_edit_prepare: Prepares the vocabulary edit. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_vocab_edit_prepare(vq_session* handle, int32_t index);
/* vq_vocab_save: Saves the vocabulary. Edit handles only (-501), shared lock. Null lock: -802.
** Returns 0 or a code. */
VQ_API int vq_vocab_save(vq_session* handle, int32_t index, vq_lock* lock);
/* ======== vq_exports_vocab.def ======== */
/* Vocabulary files. _edit_new creates or empties the compiled file name in directory path and
** takes its lock into lock when one is given (-805 for a path too long). _file_convert reads
** fromfile and writes tofile in the other form: direction 0 a document into a compiled file, 1 a
** compiled file into a scrambled document (-802 for another direction); a known extension of
** tofile is dropped first. */
/* vq_vocab_edit_new: Makes the vocabulary edit. Edit handles only (-501), shared lock. Null
** path, name: -802. Returns 0 or a code. */
VQ_API int vq_vocab_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_vocab_file_convert: Runs the vocabulary file convert. Edit handles only (-501), shared
** lock. Null fromfile, tofile: -802. Returns 0 or a code. */
VQ_API int vq_vocab_file_convert(vq_session* handle, int32_t direction, const char* fromfile, const char* tofile);
/* ======== vq_exports_vocab.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it).
** _owner_get fills owner with the library's owner text in the session encoding and _owner_set
** replaces it (at most 320 bytes). _locale_info_get fills the locale's ISO code, description and
** code of the library's vault record (empty texts and code -1 for a library without one);
** _locale_info_set sets the three. _vault_info_set sets the object name and description of the
** vault record. The setters change the library held in memory. */
/* vq_vocab_owner_get: Reads the vocabulary owner. Any handle, shared lock. Null owner: -802.
** Returns 0 and fills owner, or a code. */
VQ_API int vq_vocab_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_vocab_owner_set: Sets the vocabulary owner. Edit handles only (-501), shared lock. Null
** owner: -802. Returns 0 or a code. */
VQ_API int vq_vocab_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_vocab_locale_info_get: Reads the vocabulary locale info. Any handle, shared lock. Null iso,
** desc, code: -802. Returns 0 and fills iso, desc, code, or a code. */
VQ_API int vq_vocab_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_vocab_locale_info_set: Sets the vocabulary locale info. Edit handles only (-501), shared
** lock. Null iso, desc: -802. Returns 0 or a code. */
VQ_API int vq_vocab_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_vocab_vault_info_set: Sets the vocabulary vault info. Edit handles only (-501), shared
** lock. Null name, desc: -802. Returns 0 or a code. */
VQ_API int vq_vocab_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_vocab.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). _count_get fills the table's
** size. _filename_get, _objname_get and _desc_get empty buf, then fill it in the session
** encoding (at most 1028 bytes) with the registered name, and the object name and description of
** the library's vault record (empty for a library without one); _locale_get fills the record's
** locale code (-1 without one). _prereqs_get fills arr and sz with the objects the library
** needs, an array that _prereqs_free frees (none and 0 for a kind that needs nothing). _compare
** reads library index of the handle and other_index of other and fills ret: 0 alike, 1 different
** contents or version, 2 not comparable (another locale, or a part one of them lacks); -802
** without other. _copy makes a new library of the handle from source_index of source under the
** file and object names and the locale code and fills index_dst (-1 first); _replace gives
** library index the contents of source_index of source; _saveas creates file_name in the kind's
** directory of the root, locks it into lock and saves the library there with the vault
** information (-805 for a path too long). */
/* vq_vocab_zmei_count_get: Counts the vocabulary zmei. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_vocab_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_vocab_zmei_filename_get: Reads the vocabulary zmei filename. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_vocab_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_vocab_zmei_objname_get: Reads the vocabulary zmei objname. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_vocab_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_vocab_zmei_desc_get: Reads the vocabulary zmei description. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_vocab_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_vocab_zmei_locale_get: Reads the vocabulary zmei locale. Any handle, shared lock. Null buf:
** -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_vocab_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_vocab_zmei_prereqs_get: Reads the vocabulary zmei prereqs. Any handle, shared lock. Null
** arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_vocab_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_vocab_zmei_prereqs_free: Frees the vocabulary zmei prereqs. Any handle, no lock. Returns 0
** or a code. */
VQ_API int vq_vocab_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_vocab_zmei_compare: Compares the vocabulary zmei. Any handle, no lock. Null ret: -802.
** Returns 0 and fills items, ret, or a code. */
VQ_API int vq_vocab_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_vocab_zmei_copy: Copies the vocabulary zmei. Edit handles only (-501), shared lock. Null
** file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_vocab_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_vocab_zmei_replace: Replaces the vocabulary zmei. Edit handles only (-501), shared lock.
** Returns 0 and fills items, or a code. */
VQ_API int vq_vocab_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_vocab_zmei_saveas: Saves under another name the vocabulary zmei. Edit handles only (-501),
** shared lock. Null file_name, object_name, description, lock: -802. Returns 0 or a code. */
VQ_API int vq_vocab_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_vocab.def ======== */
/* The five likelihood names and their values: "Very Low" 10, "Low" 30, "Medium" 50, "High" 70,
** "Very High" 90. _count_get fills 5; _info_get fills name and value of likelihood_index (-802
** outside 0 to 4); _name_get_by_value fills the name of a value (-802 for another value);
** _value_get_by_name fills the value of a name (0 for an unknown name). */
/* vq_vocabulary_likelihood_count_get: Counts the vocabulary likelihood. Any handle, shared lock.
** Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_vocabulary_likelihood_count_get(vq_session* handle, int32_t* count);
/* vq_vocabulary_likelihood_info_get: Reads the vocabulary likelihood info. Any handle, shared
** lock. Null name, value: -802. Returns 0 and fills name, value, or a code. */
VQ_API int vq_vocabulary_likelihood_info_get(vq_session* handle, int32_t likelihood_index, char* name, int32_t* value);
/* vq_vocabulary_likelihood_name_get_by_value: Reads the vocabulary likelihood name by value. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_vocabulary_likelihood_name_get_by_value(vq_session* handle, int32_t value, char* name);
/* vq_vocabulary_likelihood_value_get_by_name: Reads the vocabulary likelihood value by name. Any
** handle, shared lock. Null name, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_vocabulary_likelihood_value_get_by_name(vq_session* handle, const char* name, int32_t* value);
/* ======== vq_exports_chop.def ======== */
/* Chopping a caller's string and the chop info object. _chop_string_with_info chops as
** vq_chop_string and records in chop_info where each word came from (-802 for no buffers);
** _chop_info_init makes an empty info (-600 without memory), _chop_info_free frees it;
** _chop_info_source_type_get and _source_data_get fill how word index was split off (0 none, 1 a
** separator, 2 a rule, 3 an implicit split) and its data (the separator's code point, the rule
** id, the code point split at; -800 out of range). */
/* vq_chop_string: Chops in_string into words with the chopper at index, writing the words in
** order into the caller's buffers out_strings (1028 bytes each): *num_out_strings gives the
** number of buffers going in and of words written coming out, words past the last buffer being
** dropped. -800 for an index that names no loaded chopper, the conversion's code when in_string
** cannot be read; a positive warning when a word was cut to its buffer. Any handle, shared lock.
** Null in_string, out_strings, num_out_strings: -802. Fills out_strings, num_out_strings. */
VQ_API int vq_chop_string(vq_session* handle, int32_t index, const char* in_string, char** out_strings, int32_t* num_out_strings);
/* vq_chop_string_with_info: Chops string with info. Any handle, shared lock. Null in_string,
** out_strings, num_out_strings, chop_info: -802. Returns 0 and fills out_strings,
** num_out_strings, or a code. */
VQ_API int vq_chop_string_with_info(vq_session* handle, int32_t index, const char* in_string, char** out_strings, int32_t* num_out_strings, vq_chop_info* chop_info);
/* vq_chop_info_init: Makes the chop info. Any handle, no lock. Null chop_info: -802. Returns 0
** and fills chop_info, or a code. */
VQ_API int vq_chop_info_init(vq_session* handle, vq_chop_info** chop_info);
/* vq_chop_info_free: Frees the chop info. Any handle, no lock. Null chop_info: -802. Returns 0
** or a code. */
VQ_API int vq_chop_info_free(vq_session* handle, vq_chop_info* chop_info);
/* vq_chop_info_source_type_get: Reads the chop info source type. Any handle, no lock. Null
** chop_info, type: -802. Returns 0 and fills type, or a code. */
VQ_API int vq_chop_info_source_type_get(vq_session* handle, vq_chop_info* chop_info, int32_t index, int32_t* type);
/* vq_chop_info_source_data_get: Reads the chop info source data. Any handle, no lock. Null
** chop_info, data: -802. Returns 0 and fills data, or a code. */
VQ_API int vq_chop_info_source_data_get(vq_session* handle, vq_chop_info* chop_info, int32_t index, int32_t* data);
/* ======== vq_exports_chop.def ======== */
/* Choppers: create, load, edit, save, unload, close; properties. _chopper_create makes a new
** chopper in memory named name, with the current locale's information (an existing name is not
** refused), and fills index. _chopper_load registers the chopper file of that name (read as a
** path) and fills index (-1 first; the import's or the load's failure); _chopper_edit does the
** same under lock. _chopper_edit_new creates or empties the chopper file name in directory path
** and takes its file lock into lock when one is given. _chopper_save writes the chopper at index
** to the file that lock holds; _chopper_close releases the lock object's file locks (0);
** _chopper_unload drops one reference (the last one unloads it). The built-ins (index below 0)
** cannot be saved or unloaded: -800. Of the chopper at index, _owner_get fills the owner text,
** _owner_set replaces it (at most 320 bytes), _locale_info_get fills the ISO code, description
** and code of its vault record's locale (empty texts and -1 without one), _locale_info_set sets
** the three, _vault_info_set sets the vault object name and description. */
/* vq_chopper_create: Creates the chopper. Edit handles only (-501), shared lock. Null name,
** index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_chopper_create(vq_session* handle, const char* name, int32_t* index);
/* vq_chopper_load: Loads the chopper. Any handle, shared lock. Null name, index: -802. Returns 0
** and fills index, or a code. */
VQ_API int vq_chopper_load(vq_session* handle, const char* name, int32_t* index);
/* vq_chopper_edit: Opens for editing the chopper. Edit handles only (-501), shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_chopper_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_chopper_edit_new: Makes the chopper edit. Edit handles only (-501), shared lock. Null path,
** name: -802. Returns 0 or a code. */
VQ_API int vq_chopper_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_chopper_save: Saves the chopper. Edit handles only (-501), shared lock. Null lock: -802.
** Returns 0 or a code. */
VQ_API int vq_chopper_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_chopper_close: Closes the chopper. Any handle, shared lock. Null lock: -802. Returns 0 or a
** code. */
VQ_API int vq_chopper_close(vq_session* handle, vq_lock* lock);
/* vq_chopper_unload: Unloads the chopper. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_chopper_unload(vq_session* handle, int32_t index);
/* vq_chopper_owner_get: Reads the chopper owner. Any handle, shared lock. Null owner: -802.
** Returns 0 and fills owner, or a code. */
VQ_API int vq_chopper_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_chopper_owner_set: Sets the chopper owner. Edit handles only (-501), shared lock. Null
** owner: -802. Returns 0 or a code. */
VQ_API int vq_chopper_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_chopper_locale_info_get: Reads the chopper locale info. Any handle, shared lock. Null iso,
** desc, code: -802. Returns 0 and fills iso, desc, code, or a code. */
VQ_API int vq_chopper_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_chopper_locale_info_set: Sets the chopper locale info. Edit handles only (-501), shared
** lock. Null iso, desc: -802. Returns 0 or a code. */
VQ_API int vq_chopper_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_chopper_vault_info_set: Sets the chopper vault info. Edit handles only (-501), shared lock.
** Null name, desc: -802. Returns 0 or a code. */
VQ_API int vq_chopper_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_chop.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). _count_get fills the table's
** size. _filename_get, _objname_get and _desc_get empty buf, then fill it in the session
** encoding (at most 1028 bytes) with the registered name, and the object name and description of
** the library's vault record (empty for a library without one); _locale_get fills the record's
** locale code (-1 without one). _prereqs_get fills arr and sz with the objects the library
** needs, an array that _prereqs_free frees (none and 0 for a kind that needs nothing). _compare
** reads library index of the handle and other_index of other and fills ret: 0 alike, 1 different
** contents or version, 2 not comparable (another locale, or a part one of them lacks); -802
** without other. _copy makes a new library of the handle from source_index of source under the
** file and object names and the locale code and fills index_dst (-1 first); _replace gives
** library index the contents of source_index of source; _saveas creates file_name in the kind's
** directory of the root, locks it into lock and saves the library there with the vault
** information (-805 for a path too long). */
/* vq_chopper_zmei_count_get: Counts the chopper zmei. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_chopper_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_chopper_zmei_filename_get: Reads the chopper zmei filename. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_chopper_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_chopper_zmei_objname_get: Reads the chopper zmei objname. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_chopper_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_chopper_zmei_desc_get: Reads the chopper zmei description. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_chopper_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_chopper_zmei_locale_get: Reads the chopper zmei locale. Any handle, shared lock. Null buf:
** -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_chopper_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_chopper_zmei_prereqs_get: Fills arr and sz with one item (kind 5) per vocabulary rule of
** the chopper, in rule order (none and 0 without such rules); -800 for an index outside the
** table. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_chopper_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_chopper_zmei_prereqs_free: Frees the chopper zmei prereqs. Any handle, no lock. Returns 0
** or a code. */
VQ_API int vq_chopper_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_chopper_zmei_compare: Compares the chopper zmei. Any handle, no lock. Null ret: -802.
** Returns 0 and fills items, ret, or a code. */
VQ_API int vq_chopper_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_chopper_zmei_copy: Copies the chopper zmei. Edit handles only (-501), shared lock. Null
** file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_chopper_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_chopper_zmei_replace: Replaces the chopper zmei. Edit handles only (-501), shared lock.
** Returns 0 and fills items, or a code. */
VQ_API int vq_chopper_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_chopper_zmei_saveas: Saves under another name the chopper zmei. Edit handles only (-501),
** shared lock. Null file_name, object_name, description, lock: -802. Returns 0 or a code. */
VQ_API int vq_chopper_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* vq_chopper_index_get_by_name: Reads the chopper index by name. Any handle, shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_chopper_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* ======== vq_exports_chop.def ======== */
/* Chopping rules of the chopper at index (the built-ins, index below 0, read only; -800 for an
** index that names no chopper, or a built-in given to a call that changes it). Rules are named
** by rule_id, given by _regex_rule_add and _vocab_rule_add (which fill it, -1 on failure, after
** the rule's texts are imported and compiled); an unknown id: -802, where _options_set alone
** does nothing and answers 0. _rules_enabled_get/_set read and set the chopper's rules switch;
** _rules_list_count fills the number of rules, _rules_list_get writes their ids in order into
** rule_ids (room for the count); _rules_list_clear frees every rule, restarts the ids at 0 and
** drops flag names nothing uses. Of one rule, _method_get fills the method (regex or
** vocabulary); _method_regex_set makes it a regex rule when the text compiles (else it stays and
** the compile failure is returned), _method_vocab_set a vocabulary rule of that vocabulary and
** category (empty: every category). The getters and setters of its regex (regex rules only) and
** of its vocabulary and category (vocabulary rules only; the other method: -700) empty the out
** text first and export it in the session encoding (up to 1028 bytes); _vocab_set also widens
** the rule to every category; _vocab_category_get fills all 1 for every category, else all 0,
** the category name and the use-shortest switch. _prereq_get/_set read and set the prerequisite
** expression (a syntax failure is recorded with its message and position), _notes_get/_set the
** notes, _options_get/_set the option bits, _errors_get the bits of what did not resolve (1 the
** vocabulary, 2 the category). Flags (ids 0 to 255, -802 outside): the output flags a rule sets
** (_output_flags_get writes the ids ascending into flag_ids and their number into num_flags;
** _output_flag_add makes or finds the named flag and sets it, filling flag_id; an invalid name:
** -802; _output_flag_remove clears it, the name going when nothing uses it), and the same for
** the chopper's initial flags (_init_flag_add, _init_flag_remove, _init_flags_get).
** _rules_flag_id_get fills the id of a flag name (-801 when the chopper has none),
** _rules_flag_name_get the name of an id. _rule_validate fills valid 1 when expr keeps the
** prerequisite syntax (0 otherwise, still answering 0), _rule_flag_name_validate valid 1 for a
** well-formed flag name. Texts are imported in the session encoding; a text cut to its buffer
** gives a positive warning. */
/* vq_chopper_rules_enabled_get: Reads the chopper rules enabled. Any handle, shared lock. Null
** enabled: -802. Returns 0 and fills enabled, or a code. */
VQ_API int vq_chopper_rules_enabled_get(vq_session* handle, int32_t index, int32_t* enabled);
/* vq_chopper_rules_enabled_set: Sets the chopper rules enabled. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_chopper_rules_enabled_set(vq_session* handle, int32_t index, int32_t enabled);
/* vq_chopper_rules_list_count: Counts the rules of the chopper. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_chopper_rules_list_count(vq_session* handle, int32_t index, int32_t* count);
/* vq_chopper_rules_list_get: Reads the chopper rules list. Any handle, shared lock. Null
** rule_ids: -802. Returns 0 and fills rule_ids, or a code. */
VQ_API int vq_chopper_rules_list_get(vq_session* handle, int32_t index, int32_t* rule_ids);
/* vq_chopper_rules_list_clear: Clears the chopper rules list. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_chopper_rules_list_clear(vq_session* handle, int32_t index);
/* vq_chopper_regex_rule_add: Adds the chopper regex rule. Edit handles only (-501), shared lock.
** Null regex, prereq, flags, notes: -802. Returns 0 and fills rule_id, or a code. */
VQ_API int vq_chopper_regex_rule_add(vq_session* handle, int32_t index, const char* regex, const char* prereq, const char* flags, int32_t options, const char* notes, int32_t* rule_id);
/* vq_chopper_vocab_rule_add: Adds the chopper vocabulary rule. Edit handles only (-501), shared
** lock. Null vocab, category, prereq, flags, notes: -802. Returns 0 and fills rule_id, or a
** code. */
VQ_API int vq_chopper_vocab_rule_add(vq_session* handle, int32_t index, const char* vocab, const char* category, int32_t shortest, const char* prereq, const char* flags, int32_t options, const char* notes, int32_t* rule_id);
/* vq_chopper_rule_method_get: Reads the chopper rule method. Any handle, shared lock. Null type:
** -802. Returns 0 and fills type, or a code. */
VQ_API int vq_chopper_rule_method_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* type);
/* vq_chopper_rule_method_regex_set: Sets the chopper rule method regex. Edit handles only
** (-501), shared lock. Null regex: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_method_regex_set(vq_session* handle, int32_t index, int32_t rule_id, const char* regex);
/* vq_chopper_rule_method_vocab_set: Sets the chopper rule method vocabulary. Edit handles only
** (-501), shared lock. Null vocab, category: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_method_vocab_set(vq_session* handle, int32_t index, int32_t rule_id, const char* vocab, const char* category, int32_t shortest);
/* vq_chopper_rule_regex_get: Reads the chopper rule regex. Any handle, shared lock. Null regex:
** -802. Returns 0 and fills regex, or a code. */
VQ_API int vq_chopper_rule_regex_get(vq_session* handle, int32_t index, int32_t rule_id, char* regex);
/* vq_chopper_rule_regex_set: Sets the chopper rule regex. Edit handles only (-501), shared lock.
** Null regex: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_regex_set(vq_session* handle, int32_t index, int32_t rule_id, const char* regex);
/* vq_chopper_rule_vocab_get: Reads the chopper rule vocabulary. Any handle, shared lock. Null
** vocab: -802. Returns 0 and fills vocab, or a code. */
VQ_API int vq_chopper_rule_vocab_get(vq_session* handle, int32_t index, int32_t rule_id, char* vocab);
/* vq_chopper_rule_vocab_set: Sets the chopper rule vocabulary. Edit handles only (-501), shared
** lock. Null vocab: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_vocab_set(vq_session* handle, int32_t index, int32_t rule_id, const char* vocab);
/* vq_chopper_rule_vocab_category_get: Reads the chopper rule vocabulary category. Any handle,
** shared lock. Null all, cat, shortest: -802. Returns 0 and fills all, cat, shortest, or a code. */
VQ_API int vq_chopper_rule_vocab_category_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* all, char* cat, int32_t* shortest);
/* vq_chopper_rule_vocab_category_set: Sets the chopper rule vocabulary category. Edit handles
** only (-501), shared lock. Null cat: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_vocab_category_set(vq_session* handle, int32_t index, int32_t rule_id, const char* cat, int32_t shortest);
/* vq_chopper_rule_prereq_get: Reads the chopper rule prereq. Any handle, shared lock. Null
** prereq: -802. Returns 0 and fills prereq, or a code. */
VQ_API int vq_chopper_rule_prereq_get(vq_session* handle, int32_t index, int32_t rule_id, char* prereq);
/* vq_chopper_rule_prereq_set: Sets the chopper rule prereq. Edit handles only (-501), shared
** lock. Null prereq: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_prereq_set(vq_session* handle, int32_t index, int32_t rule_id, const char* prereq);
/* vq_chopper_rule_output_flags_get: Reads the chopper rule output flags. Any handle, shared
** lock. Null flag_ids, num_flags: -802. Returns 0 and fills flag_ids, num_flags, or a code. */
VQ_API int vq_chopper_rule_output_flags_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* flag_ids, int32_t* num_flags);
/* vq_chopper_rule_output_flag_add: Adds the chopper rule output flag. Edit handles only (-501),
** shared lock. Null name, flag_id: -802. Returns 0 and fills flag_id, or a code. */
VQ_API int vq_chopper_rule_output_flag_add(vq_session* handle, int32_t index, int32_t rule_id, const char* name, int32_t* flag_id);
/* vq_chopper_rule_output_flag_remove: Removes the chopper rule output flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_chopper_rule_output_flag_remove(vq_session* handle, int32_t index, int32_t rule_id, int32_t flag_id);
/* vq_chopper_rule_options_get: Reads the chopper rule options. Any handle, shared lock. Null
** options: -802. Returns 0 and fills options, or a code. */
VQ_API int vq_chopper_rule_options_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* options);
/* vq_chopper_rule_options_set: Sets the chopper rule options. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_chopper_rule_options_set(vq_session* handle, int32_t index, int32_t rule_id, int32_t options);
/* vq_chopper_rule_notes_get: Reads the chopper rule notes. Any handle, shared lock. Null notes:
** -802. Returns 0 and fills notes, or a code. */
VQ_API int vq_chopper_rule_notes_get(vq_session* handle, int32_t index, int32_t rule_id, char* notes);
/* vq_chopper_rule_notes_set: Sets the chopper rule notes. Edit handles only (-501), shared lock.
** Null notes: -802. Returns 0 or a code. */
VQ_API int vq_chopper_rule_notes_set(vq_session* handle, int32_t index, int32_t rule_id, const char* notes);
/* vq_chopper_rule_errors_get: Reads the chopper rule errors. Any handle, shared lock. Null
** errors: -802. Returns 0 and fills errors, or a code. */
VQ_API int vq_chopper_rule_errors_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* errors);
/* vq_chopper_rule_validate: Validates the chopper rule. Any handle, shared lock. Null expr,
** valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_chopper_rule_validate(vq_session* handle, const char* expr, int32_t* valid);
/* vq_chopper_rule_flag_name_validate: Validates the chopper rule flag name. Any handle, shared
** lock. Null name, valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_chopper_rule_flag_name_validate(vq_session* handle, const char* name, int32_t* valid);
/* vq_chopper_rules_flag_id_get: Reads the chopper rules flag id. Any handle, shared lock. Null
** name, id: -802. Returns 0 and fills id, or a code. */
VQ_API int vq_chopper_rules_flag_id_get(vq_session* handle, int32_t index, const char* name, int32_t* id);
/* vq_chopper_rules_flag_name_get: Reads the chopper rules flag name. Any handle, shared lock.
** Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_chopper_rules_flag_name_get(vq_session* handle, int32_t index, int32_t flag_id, char* name);
/* vq_chopper_rules_init_flag_add: Adds the chopper rules init flag. Edit handles only (-501),
** shared lock. Null name, flag_id: -802. Returns 0 and fills flag_id, or a code. */
VQ_API int vq_chopper_rules_init_flag_add(vq_session* handle, int32_t index, const char* name, int32_t* flag_id);
/* vq_chopper_rules_init_flag_remove: Removes the chopper rules init flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_chopper_rules_init_flag_remove(vq_session* handle, int32_t index, int32_t flag_id);
/* vq_chopper_rules_init_flags_get: Reads the chopper rules init flags. Any handle, shared lock.
** Null flag_ids, num_flags: -802. Returns 0 and fills flag_ids, num_flags, or a code. */
VQ_API int vq_chopper_rules_init_flags_get(vq_session* handle, int32_t index, int32_t* flag_ids, int32_t* num_flags);
/* ======== vq_exports_chop.def ======== */
/* The character table of the chopper at index: the class and the operation of each code point
** (-800 for an index that names no chopper, or a built-in given to a setter). _table_enabled_get
** and _set read and set the table switch, _impsep_flag_get and _set the implicit-separator
** switch (1 for any value but 0; it also selects the class matrix the chopper uses).
** _char_count_get fills the number of entries and _char_metadata_get_by_index the code point,
** class and operation of the entry at entry_index (-802 beyond the count); both answer -500
** while the table is being edited. _char_metadata_get_by_codepoint fills the class and operation
** the chopper gives a code point, listed or not. Editing runs between _char_metadata_set_begin
** (opening it again is allowed) and _char_metadata_set_end, which rebuilds the lookup of the
** table and closes the editing; _char_metadata_set sets the description, class and operation of
** one code point; the last two answer -501 outside an editing. The public classes and operations
** are listed by _char_classif_count_get / _classif_get_by_index and _char_oper_count_get /
** _oper_get_by_index (-1 past the end) and named by _classif_name_get and _oper_name_get (the
** name in the session encoding; -802 for an unknown code). */
/* vq_chopper_table_enabled_get: Reads the chopper table enabled. Any handle, shared lock. Null
** enabled: -802. Returns 0 and fills enabled, or a code. */
VQ_API int vq_chopper_table_enabled_get(vq_session* handle, int32_t index, int32_t* enabled);
/* vq_chopper_table_enabled_set: Sets the chopper table enabled. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_chopper_table_enabled_set(vq_session* handle, int32_t index, int32_t enabled);
/* vq_chopper_table_impsep_flag_get: Reads the chopper table impsep flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_chopper_table_impsep_flag_get(vq_session* handle, int32_t index, int32_t* flag);
/* vq_chopper_table_impsep_flag_set: Sets the chopper table impsep flag. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_chopper_table_impsep_flag_set(vq_session* handle, int32_t index, int32_t flag);
/* vq_chopper_table_char_count_get: Counts the chopper table char. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_chopper_table_char_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_chopper_table_char_metadata_get_by_index: Reads the chopper table char metadata by index.
** Any handle, shared lock. Null codepoint, clsfn, oprn: -802. Returns 0 and fills codepoint,
** clsfn, oprn, or a code. */
VQ_API int vq_chopper_table_char_metadata_get_by_index(vq_session* handle, int32_t index, int32_t entry_index, int32_t* codepoint, int32_t* clsfn, int32_t* oprn);
/* vq_chopper_table_char_metadata_get_by_codepoint: Reads the chopper table char metadata by
** codepoint. Any handle, shared lock. Null clsfn, oprn: -802. Returns 0 and fills clsfn, oprn,
** or a code. */
VQ_API int vq_chopper_table_char_metadata_get_by_codepoint(vq_session* handle, int32_t index, int32_t codepoint, int32_t* clsfn, int32_t* oprn);
/* vq_chopper_table_char_metadata_set_begin: Starts the chopper table char metadata set. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_chopper_table_char_metadata_set_begin(vq_session* handle, int32_t index);
/* vq_chopper_table_char_metadata_set: Sets the chopper table char metadata. Edit handles only
** (-501), shared lock. Null desc: -802. Returns 0 or a code. */
VQ_API int vq_chopper_table_char_metadata_set(vq_session* handle, int32_t index, int32_t codepoint, const char* desc, int32_t classif, int32_t oper);
/* vq_chopper_table_char_metadata_set_end: Ends the chopper table char metadata set. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_chopper_table_char_metadata_set_end(vq_session* handle, int32_t index);
/* vq_chopper_table_char_classif_count_get: Counts the chopper table char classif. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_chopper_table_char_classif_count_get(vq_session* handle, int32_t* count);
/* vq_chopper_table_char_classif_get_by_index: Reads the chopper table char classif by index. Any
** handle, shared lock. Null classif: -802. Returns 0 and fills classif, or a code. */
VQ_API int vq_chopper_table_char_classif_get_by_index(vq_session* handle, int32_t index, int32_t* classif);
/* vq_chopper_table_char_classif_name_get: Reads the chopper table char classif name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_chopper_table_char_classif_name_get(vq_session* handle, int32_t classif, char* name);
/* vq_chopper_table_char_oper_count_get: Counts the chopper table char oper. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_chopper_table_char_oper_count_get(vq_session* handle, int32_t* count);
/* vq_chopper_table_char_oper_get_by_index: Reads the chopper table char oper by index. Any
** handle, shared lock. Null oper: -802. Returns 0 and fills oper, or a code. */
VQ_API int vq_chopper_table_char_oper_get_by_index(vq_session* handle, int32_t index, int32_t* oper);
/* vq_chopper_table_char_oper_name_get: Reads the chopper table char oper name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_chopper_table_char_oper_name_get(vq_session* handle, int32_t oper, char* name);
/* ======== vq_exports_scheme.def ======== */
/* Export rows of the family: Schemes and transformation schemes. Row format: vq_exports.def.
** Creating, loading and unloading schemes; the entries of a scheme held in memory; its
** properties and writing; the metadata items; and the transformation-scheme instances applied by
** callers. */
/* vq_scheme_create_in_memory: Makes a new, empty scheme held in memory in the current locale
** (its own options are options with 0x8 set) and gives its index; *index is -1 on failure. -802
** for an empty name, -805 for a name of more than 1024 characters, -707 without a current
** locale. Any handle, shared lock. Null scheme_name, index: -802. Fills index. */
VQ_API int vq_scheme_create_in_memory(vq_session* handle, const char* scheme_name, int32_t options, int32_t* index);
/* ======== vq_exports_scheme.def ======== */
/* Scheme files and instances. _create_file creates or empties the scheme file scheme_name in
** directory path, taking its lock into lock when one is given; _create makes the scheme in
** memory, then its file (either failing leaves no scheme) and fills index. _load_edit loads the
** named scheme held in memory (options 0x8) for editing under lock and fills index (-1 on
** failure; found already loaded: 0). _index_get_by_name fills the index of a registered scheme,
** _name_get_by_index the registered name at index (without loading; -800 out of range).
** _unload_edit unloads the scheme, then closes the lock object; _close releases the lock
** object's file locks (0). */
/* vq_scheme_create_file: Creates the scheme file. Edit handles only (-501), shared lock. Null
** path, scheme_name: -802. Returns 0 or a code. */
VQ_API int vq_scheme_create_file(vq_session* handle, const char* path, const char* scheme_name, vq_lock* lock);
/* vq_scheme_create: Creates the scheme. Any handle, shared lock. Null path, scheme_name, lock,
** index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_scheme_create(vq_session* handle, const char* path, const char* scheme_name, int32_t options, vq_lock* lock, int32_t* index);
/* vq_scheme_load_edit: Opens for editing the scheme load. Any handle, shared lock. Null
** scheme_name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_scheme_load_edit(vq_session* handle, const char* scheme_name, vq_lock* lock, int32_t* index);
/* vq_scheme_index_get_by_name: Reads the scheme index by name. Any handle, shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_scheme_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* vq_scheme_name_get_by_index: Reads the scheme name by index. Any handle, shared lock. Null
** name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_scheme_name_get_by_index(vq_session* handle, int32_t index, char* name);
/* vq_scheme_unload_edit: Opens for editing the scheme unload. Any handle, shared lock. Returns 0
** or a code. */
VQ_API int vq_scheme_unload_edit(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_scheme_close: Closes the scheme. Any handle, shared lock. Null lock: -802. Returns 0 or a
** code. */
VQ_API int vq_scheme_close(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_scheme.def ======== */
/* Entries of the scheme at index, each a data text and its standard; every row needs a scheme
** held in memory (options 0x8; -501 otherwise; -800 for an index that names no loaded scheme).
** _element_count_get fills the number of entries, _element_data_get and _element_standard_get
** the data and standard of entry element_index (1028 bytes; -802 out of range). _entry_add adds
** an entry (data trimmed unless 0x200) and sorts again: -407 for data already there unless the
** scheme allows duplicates (0x400); empty data adds nothing. _entry_delete removes every entry
** with the data, _entry_with_standard_delete the one with the data and standard (empty data:
** nothing removed, 0). An import runs between _import_begin and _import_end: _import_record
** appends without sorting (empty data skipped with 0), _import_end sorts, removes duplicates
** unless 0x10 (warning 112 when any was) and prepares the scheme. _merge adds the entries of
** source_index whose data the scheme lacked, then sorts; _clear drops every entry and the
** chopper; _finalize_in_memory takes 0x8 from the scheme's own options and prepares it for
** lookups. */
/* vq_scheme_element_count_get: Counts the scheme element. Any handle, shared lock. Null count:
** -802. Returns 0 and fills count, or a code. */
VQ_API int vq_scheme_element_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_scheme_element_data_get: Reads the scheme element data. Any handle, shared lock. Null data:
** -802. Returns 0 and fills data, or a code. */
VQ_API int vq_scheme_element_data_get(vq_session* handle, int32_t index, int32_t element_index, char* data);
/* vq_scheme_element_standard_get: Reads the scheme element standard. Any handle, shared lock.
** Null standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_scheme_element_standard_get(vq_session* handle, int32_t index, int32_t element_index, char* standard);
/* vq_scheme_entry_add: Adds the scheme entry. Any handle, shared lock. Null data, standard:
** -802. Returns 0 or a code. */
VQ_API int vq_scheme_entry_add(vq_session* handle, int32_t index, const char* data, const char* standard);
/* vq_scheme_entry_delete: Deletes the scheme entry. Any handle, shared lock. Null data: -802.
** Returns 0 or a code. */
VQ_API int vq_scheme_entry_delete(vq_session* handle, int32_t index, const char* data);
/* vq_scheme_entry_with_standard_delete: Deletes the scheme entry with standard. Any handle,
** shared lock. Null data, std: -802. Returns 0 or a code. */
VQ_API int vq_scheme_entry_with_standard_delete(vq_session* handle, int32_t index, const char* data, const char* std);
/* vq_scheme_import_begin: Starts the scheme import. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_scheme_import_begin(vq_session* handle, int32_t index);
/* vq_scheme_import_record: Imports one record into the scheme. Any handle, shared lock. Null
** data, standard: -802. Returns 0 or a code. */
VQ_API int vq_scheme_import_record(vq_session* handle, int32_t index, const char* data, const char* standard);
/* vq_scheme_import_end: Ends the scheme import. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_scheme_import_end(vq_session* handle, int32_t index);
/* vq_scheme_merge: Adds the entries of another scheme that the scheme lacks, then sorts it. Any
** handle, shared lock. Returns 0 or a code. */
VQ_API int vq_scheme_merge(vq_session* handle, int32_t index, int32_t source_index);
/* vq_scheme_clear: Clears the scheme. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_scheme_clear(vq_session* handle, int32_t index);
/* vq_scheme_finalize_in_memory: Prepares a scheme held in memory for lookups. Any handle, shared
** lock. Returns 0 or a code. */
VQ_API int vq_scheme_finalize_in_memory(vq_session* handle, int32_t index);
/* ======== vq_exports_scheme.def ======== */
/* Properties of the scheme at index (-800 for an index that names no loaded scheme).
** _chopper_name_get fills the name of the scheme's chopper (-708 without one), _chopper_name_set
** replaces it by the chopper library of that name (a null or empty name removes it). _locale_set
** gives the scheme the locale of code from the locale table (-700 with message 1531 for a code
** it lacks); _locale_info_get fills the ISO code, description and code of the scheme's locale,
** _locale_info_set sets the three. _owner_get/_set read and replace the owner text (at most 320
** bytes), _vault_info_set the vault object name and description. _write writes the scheme (held
** in memory) to the file that lock holds. */
/* vq_scheme_chopper_name_get: Reads the scheme chopper name. Any handle, shared lock. Null name:
** -802. Returns 0 and fills name, or a code. */
VQ_API int vq_scheme_chopper_name_get(vq_session* handle, int32_t index, char* name);
/* vq_scheme_chopper_name_set: Sets the scheme chopper name. Any handle, shared lock. Returns 0
** or a code. */
VQ_API int vq_scheme_chopper_name_set(vq_session* handle, int32_t index, const char* name);
/* vq_scheme_locale_set: Sets the scheme locale. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_scheme_locale_set(vq_session* handle, int32_t index, int32_t locale_code);
/* vq_scheme_locale_info_get: Reads the scheme locale info. Any handle, shared lock. Null iso,
** desc, code: -802. Returns 0 and fills iso, desc, code, or a code. */
VQ_API int vq_scheme_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_scheme_locale_info_set: Sets the scheme locale info. Any handle, shared lock. Null iso,
** desc: -802. Returns 0 or a code. */
VQ_API int vq_scheme_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_scheme_owner_get: Reads the scheme owner. Any handle, shared lock. Null owner: -802.
** Returns 0 and fills owner, or a code. */
VQ_API int vq_scheme_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_scheme_owner_set: Sets the scheme owner. Any handle, shared lock. Null owner: -802. Returns
** 0 or a code. */
VQ_API int vq_scheme_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_scheme_vault_info_set: Sets the scheme vault info. Any handle, shared lock. Null name,
** desc: -802. Returns 0 or a code. */
VQ_API int vq_scheme_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* vq_scheme_write: Writes the scheme. Any handle, shared lock. Null lock: -802. Returns 0 or a
** code. */
VQ_API int vq_scheme_write(vq_session* handle, int32_t index, vq_lock* lock);
/* ======== vq_exports_scheme.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). _count_get fills the table's
** size. _filename_get, _objname_get and _desc_get empty buf, then fill it in the session
** encoding (at most 1028 bytes) with the registered name, and the object name and description of
** the library's vault record (empty for a library without one); _locale_get fills the record's
** locale code (-1 without one). _prereqs_get fills arr and sz with the objects the library
** needs, an array that _prereqs_free frees (none and 0 for a kind that needs nothing). _compare
** reads library index of the handle and other_index of other and fills ret: 0 alike, 1 different
** contents or version, 2 not comparable (another locale, or a part one of them lacks); -802
** without other. _copy makes a new library of the handle from source_index of source under the
** file and object names and the locale code and fills index_dst (-1 first); _replace gives
** library index the contents of source_index of source; _saveas creates file_name in the kind's
** directory of the root, locks it into lock and saves the library there with the vault
** information (-805 for a path too long). */
/* vq_scheme_zmei_count_get: Counts the scheme zmei. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_scheme_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_scheme_zmei_filename_get: Reads the scheme zmei filename. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_scheme_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_scheme_zmei_objname_get: Reads the scheme zmei objname. Any handle, shared lock. Null buf:
** -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_scheme_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_scheme_zmei_desc_get: Reads the scheme zmei description. Any handle, shared lock. Null buf:
** -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_scheme_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_scheme_zmei_locale_get: Reads the scheme zmei locale. Any handle, shared lock. Null buf:
** -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_scheme_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_scheme_zmei_prereqs_get: Fills arr and sz with the scheme's match definition (when it is
** keyed by match codes) and its chopper, in that order; none and 0 when it needs neither. Any
** handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_scheme_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_scheme_zmei_prereqs_free: Frees the scheme zmei prereqs. Any handle, no lock. Returns 0 or
** a code. */
VQ_API int vq_scheme_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_scheme_zmei_compare: Compares the scheme zmei. Any handle, no lock. Null ret: -802. Returns
** 0 and fills items, ret, or a code. */
VQ_API int vq_scheme_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_scheme_zmei_copy: Copies the scheme zmei. Edit handles only (-501), shared lock. Null file,
** obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_scheme_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_scheme_zmei_replace: Replaces the scheme zmei. Edit handles only (-501), shared lock.
** Returns 0 and fills items, or a code. */
VQ_API int vq_scheme_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_scheme_zmei_saveas: Saves under another name the scheme zmei. Edit handles only (-501),
** shared lock. Null file_name, object_name, description: -802. Returns 0 or a code. */
VQ_API int vq_scheme_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description);
/* ======== vq_exports_scheme.def ======== */
/* Transformation schemes: instances of a scheme that callers apply to values.
** _transf_scheme_load loads the named scheme with the options (0x4: keyed by the match codes of
** match definition mdefn_index at sensitivity sens) and fills index (-1 on failure; already
** loaded: 0). _transf_scheme_apply rewrites data through the scheme into out (out_size clamped
** to 0 to 1025 bytes) and fills num_trans with the number of replacements; _apply_mult_out
** writes up to num_bufs outputs of buf_size bytes into out_bufs and fills num_out (-705 for a
** scheme that does not give several outputs, 0x10). _options_get fills the options in effect
** and, under 0x4, the match definition and sensitivity (else -1 and 0); _options_set sets the
** lookup options of a scheme held in memory (-501 otherwise). _transf_scheme_unload drops one
** reference to the scheme. */
/* vq_transf_scheme_load: Loads the transf scheme. Any handle, shared lock. Null scheme_name,
** index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_transf_scheme_load(vq_session* handle, const char* scheme_name, int32_t options, int32_t mdefn_index, int32_t sens, int32_t* index);
/* vq_transf_scheme_apply: Applies the transf scheme. Any handle, shared lock. Null data, out,
** num_trans: -802. Returns 0 and fills out, num_trans, or a code. */
VQ_API int vq_transf_scheme_apply(vq_session* handle, int32_t index, const char* data, char* out, int32_t out_size, int32_t* num_trans);
/* vq_transf_scheme_apply_mult_out: Applies the transf scheme mult out. Any handle, shared lock.
** Null data, out_bufs, num_out: -802. Returns 0 and fills out_bufs, num_out, or a code. */
VQ_API int vq_transf_scheme_apply_mult_out(vq_session* handle, int32_t index, const char* data, int32_t num_bufs, int32_t buf_size, char** out_bufs, int32_t* num_out);
/* vq_transf_scheme_options_get: Reads the transf scheme options. Any handle, shared lock. Null
** options, mdefn_index, sens: -802. Returns 0 and fills options, mdefn_index, sens, or a code. */
VQ_API int vq_transf_scheme_options_get(vq_session* handle, int32_t index, int32_t* options, int32_t* mdefn_index, int32_t* sens);
/* vq_transf_scheme_options_set: Sets the transf scheme options. Any handle, shared lock. Returns
** 0 or a code. */
VQ_API int vq_transf_scheme_options_set(vq_session* handle, int32_t index, int32_t options, int32_t mdefn_index, int32_t sens);
/* vq_transf_scheme_unload: Unloads the transf scheme. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_transf_scheme_unload(vq_session* handle, int32_t index);
/* ======== vq_exports_rezizuz.def ======== */
/* Loading, creating and unloading libraries. _rezizuz_edit loads as vq_rezizuz_load under the
** lock object's file lock and keeps the rules as read (edit handles); _rezizuz_create makes a
** new empty library in memory and fills index (-1 when it cannot be made; an existing name is
** not refused); _rezizuz_edit_new creates or empties the library file name in directory path,
** taking its lock into lock when one is given; _rezizuz_save writes the library to the file that
** lock holds; _rezizuz_unload drops one reference (the last one unloads it and its edit record);
** _rezizuz_close releases the lock object's file locks (0). */
/* vq_rezizuz_load: Loads the phonetics rule set of that name (or finds it already loaded) and
** gives its index, written in every case (-1 on failure). -404 when no rule-set file bears the
** name, -300 for a malformed file. Any handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_rezizuz_load(vq_session* handle, const char* name, int32_t* index);
/* vq_rezizuz_edit: Opens for editing the phonetics rule set. Edit handles only (-501), shared
** lock. Null name, idx: -802. Returns 0 and fills idx, or a code. */
VQ_API int vq_rezizuz_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* idx);
/* vq_rezizuz_create: Creates the phonetics rule set. Edit handles only (-501), shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_rezizuz_create(vq_session* handle, const char* name, int32_t* index);
/* vq_rezizuz_edit_new: Makes the phonetics rule set edit. Edit handles only (-501), shared lock.
** Null path, name: -802. Returns 0 or a code. */
VQ_API int vq_rezizuz_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_rezizuz_unload: Unloads the phonetics rule set. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_rezizuz_unload(vq_session* handle, int32_t index);
/* vq_rezizuz_save: Saves the phonetics rule set. Edit handles only (-501), shared lock. Null
** lock: -802. Returns 0 or a code. */
VQ_API int vq_rezizuz_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_rezizuz_close: Closes the phonetics rule set. Any handle, shared lock. Null lock: -802.
** Returns 0 or a code. */
VQ_API int vq_rezizuz_close(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_rezizuz.def ======== */
/* Rules and rewriting. _rule_add appends a rule (its text, replacement, priority kept within 10
** to 90, and flags) to the open library at index and fills rule_index with the number of rules
** less one (-1 on failure); a positive import warning when a text was cut. _prepare builds the
** check tree of an open library (-603 with message 1488 when it is compiled already). _execute
** rewrites input into result, writing at most result_size bytes (never more than 1024): -1 for a
** library not prepared; the run's warnings 114 and 115 stay in the error list. */
/* vq_rezizuz_rule_add: Adds the phonetics rule set rule. Edit handles only (-501), shared lock.
** Null rule_text, replace_text, rule_index: -802. Returns 0 and fills rule_index, or a code. */
VQ_API int vq_rezizuz_rule_add(vq_session* handle, int32_t index, const char* rule_text, const char* replace_text, int32_t priority, int32_t flags, int32_t* rule_index);
/* vq_rezizuz_prepare: Prepares the phonetics rule set. Any handle, shared lock. Returns 0 or a
** code. */
VQ_API int vq_rezizuz_prepare(vq_session* handle, int32_t index);
/* vq_rezizuz_execute: Rewrites a value through the phonetics rule set into its sound code. Any
** handle, shared lock. Null input, result: -802. Returns 0 and fills result, or a code. */
VQ_API int vq_rezizuz_execute(vq_session* handle, int32_t index, const char* input, char* result, int32_t result_size);
/* ======== vq_exports_rezizuz.def ======== */
/* The rules of the library at index as they were read, kept in its edit record (edit handles;
** -800 without a record). _edit_rule_count_get fills their number; _edit_rule_get fills the rule
** text, replacement, priority and flags of rule_index (texts emptied, priority 50 and flags 0
** first; -800 at or past the count); _edit_locale_info_get fills the ISO code, description and
** code of the locale kept with the record (texts cleared and code 0 first). */
/* vq_rezizuz_edit_rule_count_get: Counts the phonetics rule set edit rule. Edit handles only
** (-501), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_rezizuz_edit_rule_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_rezizuz_edit_rule_get: Reads the phonetics rule set edit rule. Edit handles only (-501),
** shared lock. Null rule_text, replace_text, priority, flags: -802. Returns 0 and fills
** rule_text, replace_text, priority, flags, or a code. */
VQ_API int vq_rezizuz_edit_rule_get(vq_session* handle, int32_t index, int32_t rule_index, char* rule_text, char* replace_text, int32_t* priority, int32_t* flags);
/* vq_rezizuz_edit_locale_info_get: Reads the phonetics rule set edit locale info. Edit handles
** only (-501), shared lock. Null iso, desc, code: -802. Returns 0 and fills iso, desc, code, or
** a code. */
VQ_API int vq_rezizuz_edit_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* ======== vq_exports_rezizuz.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it).
** _owner_get fills owner with the library's owner text in the session encoding and _owner_set
** replaces it (at most 320 bytes). _locale_info_get fills the locale's ISO code, description and
** code of the library's vault record (empty texts and code -1 for a library without one);
** _locale_info_set sets the three. _vault_info_set sets the object name and description of the
** vault record. The setters change the library held in memory. */
/* vq_rezizuz_owner_get: Reads the phonetics rule set owner. Any handle, shared lock. Null owner:
** -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_rezizuz_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_rezizuz_owner_set: Sets the phonetics rule set owner. Edit handles only (-501), shared
** lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_rezizuz_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_rezizuz_locale_info_get: Reads the phonetics rule set locale info. Any handle, shared lock.
** Null iso, desc, code: -802. Returns 0 and fills iso, desc, code, or a code. */
VQ_API int vq_rezizuz_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_rezizuz_locale_info_set: Sets the phonetics rule set locale info. Edit handles only (-501),
** shared lock. Null iso, desc: -802. Returns 0 or a code. */
VQ_API int vq_rezizuz_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_rezizuz_vault_info_set: Sets the phonetics rule set vault info. Edit handles only (-501),
** shared lock. Null name, desc: -802. Returns 0 or a code. */
VQ_API int vq_rezizuz_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_rezizuz.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). _count_get fills the table's
** size. _filename_get, _objname_get and _desc_get empty buf, then fill it in the session
** encoding (at most 1028 bytes) with the registered name, and the object name and description of
** the library's vault record (empty for a library without one); _locale_get fills the record's
** locale code (-1 without one). _prereqs_get fills arr and sz with the objects the library
** needs, an array that _prereqs_free frees (none and 0 for a kind that needs nothing). _compare
** reads library index of the handle and other_index of other and fills ret: 0 alike, 1 different
** contents or version, 2 not comparable (another locale, or a part one of them lacks); -802
** without other. _copy makes a new library of the handle from source_index of source under the
** file and object names and the locale code and fills index_dst (-1 first); _replace gives
** library index the contents of source_index of source; _saveas creates file_name in the kind's
** directory of the root, locks it into lock and saves the library there with the vault
** information (-805 for a path too long). */
/* vq_rezizuz_zmei_count_get: Counts the phonetics rule set zmei. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_rezizuz_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_rezizuz_zmei_filename_get: Reads the phonetics rule set zmei filename. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_rezizuz_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_rezizuz_zmei_objname_get: Reads the phonetics rule set zmei objname. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_rezizuz_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_rezizuz_zmei_desc_get: Reads the phonetics rule set zmei description. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_rezizuz_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_rezizuz_zmei_locale_get: Reads the phonetics rule set zmei locale. Any handle, shared lock.
** Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_rezizuz_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_rezizuz_zmei_prereqs_get: Reads the phonetics rule set zmei prereqs. Any handle, shared
** lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_rezizuz_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_rezizuz_zmei_prereqs_free: Frees the phonetics rule set zmei prereqs. Any handle, no lock.
** Returns 0 or a code. */
VQ_API int vq_rezizuz_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_rezizuz_zmei_compare: Compares the phonetics rule set zmei. Any handle, no lock. Null ret:
** -802. Returns 0 and fills items, ret, or a code. */
VQ_API int vq_rezizuz_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_rezizuz_zmei_copy: Copies the phonetics rule set zmei. Edit handles only (-501), shared
** lock. Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_rezizuz_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_rezizuz_zmei_replace: Replaces the phonetics rule set zmei. Edit handles only (-501),
** shared lock. Returns 0 and fills items, or a code. */
VQ_API int vq_rezizuz_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_rezizuz_zmei_saveas: Saves under another name the phonetics rule set zmei. Edit handles
** only (-501), shared lock. Null file_name, object_name, description, lock: -802. Returns 0 or a
** code. */
VQ_API int vq_rezizuz_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_grammar.def ======== */
/* Export rows of the family: Grammar libraries. Row format: vq_exports.def. Loading, creating
** and unloading grammars; their categories and rules; the library's properties; and the metadata
** items that compare and copy grammars between knowledge bases. _grammar_edit loads as
** vq_grammar_load, locking the file for lock; _grammar_create makes a new empty grammar in
** memory and fills index (-407 for a name already registered, -1 on failure); _grammar_edit_new
** creates or empties the grammar file name in directory path under lock;
** _grammar_index_get_by_name fills the index of a registered grammar (-404 when none);
** _grammar_unload drops one reference (the last one unloads it); _grammar_save writes it,
** scrambled, to the file that lock holds; _grammar_close releases the lock object's file locks
** (0). */
/* vq_grammar_load: Registers the grammar of that name in the knowledge base and gives its index;
** the file is read when a parse first needs it. The registration's failure, else the name's
** conversion warning. Any handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_grammar_load(vq_session* handle, const char* name, int32_t* index);
/* vq_grammar_edit: Opens for editing the grammar. Edit handles only (-501), shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_grammar_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_grammar_create: Creates the grammar. Edit handles only (-501), shared lock. Null name,
** index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_grammar_create(vq_session* handle, const char* name, int32_t* index);
/* vq_grammar_edit_new: Makes the grammar edit. Edit handles only (-501), shared lock. Null path,
** name: -802. Returns 0 or a code. */
VQ_API int vq_grammar_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_grammar_index_get_by_name: Reads the grammar index by name. Any handle, shared lock. Null
** name, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_grammar_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* vq_grammar_unload: Unloads the grammar. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_grammar_unload(vq_session* handle, int32_t index);
/* vq_grammar_save: Saves the grammar. Edit handles only (-501), shared lock. Null lock: -802.
** Returns 0 or a code. */
VQ_API int vq_grammar_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_grammar_close: Closes the grammar. Edit handles only (-501), shared lock. Null lock: -802.
** Returns 0 or a code. */
VQ_API int vq_grammar_close(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_grammar.def ======== */
/* Categories of the grammar at index (-800 for an index that names no loaded grammar; texts
** emptied first, then exported in the session encoding, a text cut to its buffer giving a
** positive warning). _category_count_get and _syntactic_category_count_get fill the number of
** categories; _category_info_get fills the abbreviation, name (1028 bytes each) and rule count
** of category_index (-800 out of range); _category_add adds a word category of that abbreviation
** and name (the grammar held for change). _syntactic_category_name_get fills the abbreviation
** (128-byte buffer), _desc_get the name (256-byte buffer), _info_get the abbreviation and
** derived_flag 1 when the category has at least one rule. */
/* vq_grammar_category_count_get: Counts the grammar category. Any handle, shared lock. Null
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_grammar_category_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_grammar_category_info_get: Reads the grammar category info. Any handle, shared lock. Null
** abbrev, name, rule_count: -802. Returns 0 and fills abbrev, name, rule_count, or a code. */
VQ_API int vq_grammar_category_info_get(vq_session* handle, int32_t index, int32_t category_index, char* abbrev, char* name, int32_t* rule_count);
/* vq_grammar_category_add: Adds the grammar category. Edit handles only (-501), shared lock.
** Null abbrev, name: -802. Returns 0 or a code. */
VQ_API int vq_grammar_category_add(vq_session* handle, int32_t index, const char* abbrev, const char* name);
/* vq_grammar_syntactic_category_count_get: Counts the grammar syntactic category. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_grammar_syntactic_category_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_grammar_syntactic_category_name_get: Reads the grammar syntactic category name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_grammar_syntactic_category_name_get(vq_session* handle, int32_t index, int32_t category_index, char* name);
/* vq_grammar_syntactic_category_desc_get: Reads the grammar syntactic category description. Any
** handle, shared lock. Null desc: -802. Returns 0 and fills desc, or a code. */
VQ_API int vq_grammar_syntactic_category_desc_get(vq_session* handle, int32_t index, int32_t category_index, char* desc);
/* vq_grammar_syntactic_category_info_get: Reads the grammar syntactic category info. Any handle,
** shared lock. Null name, derived_flag: -802. Returns 0 and fills name, derived_flag, or a code. */
VQ_API int vq_grammar_syntactic_category_info_get(vq_session* handle, int32_t index, int32_t category_index, char* name, int32_t* derived_flag);
/* ======== vq_exports_grammar.def ======== */
/* Rules of category category_index of the grammar at index (-800 for a category or rule index
** out of range, or a category without rules). _rule_add appends an empty rule of that priority
** (-802 for a priority outside 10 to 90); _rule_category_add appends to rule rule_index the
** category of that abbreviation (-300 with message 1464 when the grammar holds none, nothing
** appended); _rule_info_get fills the rule's priority and number of items;
** _rule_category_abbrev_get fills the abbreviation of its item item_index (1028 bytes; -800
** beyond). */
/* vq_grammar_rule_add: Adds the grammar rule. Edit handles only (-501), shared lock. Returns 0
** or a code. */
VQ_API int vq_grammar_rule_add(vq_session* handle, int32_t index, int32_t category_index, int32_t priority);
/* vq_grammar_rule_category_add: Adds the grammar rule category. Edit handles only (-501), shared
** lock. Null abbrev: -802. Returns 0 or a code. */
VQ_API int vq_grammar_rule_category_add(vq_session* handle, int32_t index, int32_t category_index, int32_t rule_index, const char* abbrev);
/* vq_grammar_rule_info_get: Reads the grammar rule info. Any handle, shared lock. Null priority,
** cat_count: -802. Returns 0 and fills priority, cat_count, or a code. */
VQ_API int vq_grammar_rule_info_get(vq_session* handle, int32_t index, int32_t category_index, int32_t rule_index, int32_t* priority, int32_t* cat_count);
/* vq_grammar_rule_category_abbrev_get: Reads the grammar rule category abbrev. Any handle,
** shared lock. Null abbrev: -802. Returns 0 and fills abbrev, or a code. */
VQ_API int vq_grammar_rule_category_abbrev_get(vq_session* handle, int32_t index, int32_t category_index, int32_t rule_index, int32_t item_index, char* abbrev);
/* ======== vq_exports_grammar.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it).
** _owner_get fills owner with the library's owner text in the session encoding and _owner_set
** replaces it (at most 320 bytes). _locale_info_get fills the locale's ISO code, description and
** code of the library's vault record (empty texts and code -1 for a library without one);
** _locale_info_set sets the three. _vault_info_set sets the object name and description of the
** vault record. The setters change the library held in memory. */
/* vq_grammar_owner_get: Reads the grammar owner. Any handle, shared lock. Null owner: -802.
** Returns 0 and fills owner, or a code. */
VQ_API int vq_grammar_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_grammar_owner_set: Sets the grammar owner. Edit handles only (-501), shared lock. Null
** owner: -802. Returns 0 or a code. */
VQ_API int vq_grammar_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_grammar_locale_info_get: Reads the grammar locale info. Any handle, shared lock. Null iso,
** desc, code: -802. Returns 0 and fills iso, desc, code, or a code. */
VQ_API int vq_grammar_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_grammar_locale_info_set: Sets the grammar locale info. Edit handles only (-501), shared
** lock. Null iso, desc: -802. Returns 0 or a code. */
VQ_API int vq_grammar_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_grammar_vault_info_set: Sets the grammar vault info. Edit handles only (-501), shared lock.
** Null name, desc: -802. Returns 0 or a code. */
VQ_API int vq_grammar_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_grammar.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). _count_get fills the table's
** size. _filename_get, _objname_get and _desc_get empty buf, then fill it in the session
** encoding (at most 1028 bytes) with the registered name, and the object name and description of
** the library's vault record (empty for a library without one); _locale_get fills the record's
** locale code (-1 without one). _prereqs_get fills arr and sz with the objects the library
** needs, an array that _prereqs_free frees (none and 0 for a kind that needs nothing). _compare
** reads library index of the handle and other_index of other and fills ret: 0 alike, 1 different
** contents or version, 2 not comparable (another locale, or a part one of them lacks); -802
** without other. _copy makes a new library of the handle from source_index of source under the
** file and object names and the locale code and fills index_dst (-1 first); _replace gives
** library index the contents of source_index of source; _saveas creates file_name in the kind's
** directory of the root, locks it into lock and saves the library there with the vault
** information (-805 for a path too long). */
/* vq_grammar_zmei_count_get: Counts the grammar zmei. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_grammar_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_grammar_zmei_filename_get: Reads the grammar zmei filename. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_grammar_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_grammar_zmei_objname_get: Reads the grammar zmei objname. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_grammar_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_grammar_zmei_desc_get: Reads the grammar zmei description. Any handle, shared lock. Null
** buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_grammar_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_grammar_zmei_locale_get: Reads the grammar zmei locale. Any handle, shared lock. Null buf:
** -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_grammar_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_grammar_zmei_prereqs_get: Reads the grammar zmei prereqs. Any handle, shared lock. Null
** arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_grammar_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_grammar_zmei_prereqs_free: Frees the grammar zmei prereqs. Any handle, no lock. Returns 0
** or a code. */
VQ_API int vq_grammar_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_grammar_zmei_compare: Compares the grammar zmei. Any handle, no lock. Null ret: -802.
** Returns 0 and fills items, ret, or a code. */
VQ_API int vq_grammar_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_grammar_zmei_copy: Copies the grammar zmei. Edit handles only (-501), shared lock. Null
** file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_grammar_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_grammar_zmei_replace: Replaces the grammar zmei. Edit handles only (-501), shared lock.
** Returns 0 and fills items, or a code. */
VQ_API int vq_grammar_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_grammar_zmei_saveas: Saves under another name the grammar zmei. Edit handles only (-501),
** shared lock. Null file_name, object_name, description, lock: -802. Returns 0 or a code. */
VQ_API int vq_grammar_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_morph.def ======== */
/* Reading the info object of a morphological analysis; the object is the caller's, so no call
** takes the knowledge-base lock. The info tells what one analysis did to every word. A word
** index counts the chopped words (-800 at or past their number); per-word records exist for the
** first 128 words only, a later word reading as one without records (empty text or 0, result 0).
** Texts are emptied first and exported in the session encoding (1028 bytes). Of word:
** _analyzed_word_string_get the chopped text, _uppercased_word_get its upper-cased form,
** _analyzed_word_norm_get the text normalization left (_per_regexlib_get: after one library),
** _analyzed_word_fuzzy_get the fuzzy find (_per_vocab_get: in one vocabulary),
** _analyzed_word_cat_count_get, _cat_abbr_get and _cat_like_get its vocabulary categories with
** their likelihoods (_per_vocab_get: of one vocabulary), _cat_regex_info_get the categorization
** match (_per_regexlib_get: of one library), _default_cats_count_get and _default_cats_info_get
** its default categories, _num_check_flag_get its number-check flag. Of the analysis:
** _analyzed_word_list_count_get the number of words, _vocab_count_get,
** _normalization_regexlib_count_get and _categorization_regexlib_count_get the number of
** libraries it used, _fuzzy_enabled_get whether vocabulary vocab was looked up fuzzily (-800
** beyond the vocabularies), and _any_vocab_found_get, _any_normalization_regexlib_matched_get
** and _any_categorization_regexlib_matched_get whether any matched. */
/* vq_morph_analyzer_info_analyzed_word_list_count_get: Gives the number of words the
** morphological analysis behind the info analyzed: 0 when the info holds no analysis yet. Any
** handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_morph_analyzer_info_analyzed_word_list_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_analyzed_word_string_get: Reads the morphology analyzer info analyzed
** word string. Any handle, no lock. Null info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_string_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t index, char* word);
/* vq_morph_analyzer_info_uppercased_word_get: Reads the morphology analyzer info uppercased
** word. Any handle, no lock. Null info, buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_morph_analyzer_info_uppercased_word_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, char* buf);
/* vq_morph_analyzer_info_analyzed_word_norm_get: Reads the morphology analyzer info analyzed
** word norm. Any handle, no lock. Null info, norm: -802. Returns 0 and fills norm, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_norm_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, char* norm);
/* vq_morph_analyzer_info_analyzed_word_norm_per_regexlib_get: Reads the morphology analyzer info
** analyzed word norm per regex library. Any handle, no lock. Null info, norm, matched: -802.
** Returns 0 and fills norm, matched, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_norm_per_regexlib_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t regexlib, char* norm, uint32_t* matched);
/* vq_morph_analyzer_info_analyzed_word_fuzzy_get: Reads the morphology analyzer info analyzed
** word fuzzy. Any handle, no lock. Null info, fuzzy: -802. Returns 0 and fills fuzzy, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_fuzzy_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, char* fuzzy);
/* vq_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get: Reads the morphology analyzer info
** analyzed word fuzzy per vocabulary. Any handle, no lock. Null info, fuzzy: -802. Returns 0 and
** fills fuzzy, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t vocab, char* fuzzy);
/* vq_morph_analyzer_info_analyzed_word_cat_count_get: Counts the morphology analyzer info
** analyzed word category. Any handle, no lock. Null info, count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t* count);
/* vq_morph_analyzer_info_analyzed_word_cat_abbr_get: Reads the morphology analyzer info analyzed
** word category abbr. Any handle, no lock. Null info, abbr: -802. Returns 0 and fills abbr, or a
** code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_abbr_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, char* abbr);
/* vq_morph_analyzer_info_analyzed_word_cat_like_get: Reads the morphology analyzer info analyzed
** word category like. Any handle, no lock. Null info, likelihood: -802. Returns 0 and fills
** likelihood, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_like_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, uint32_t* likelihood);
/* vq_morph_analyzer_info_analyzed_word_cat_count_per_vocab_get: Reads the morphology analyzer
** info analyzed word category count per vocabulary. Any handle, no lock. Null info, count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_count_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t vocab, uint32_t* count);
/* vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get: Reads the morphology analyzer
** info analyzed word category abbr per vocabulary. Any handle, no lock. Null info, abbr: -802.
** Returns 0 and fills abbr, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, uint32_t vocab, char* abbr);
/* vq_morph_analyzer_info_analyzed_word_cat_like_per_vocab_get: Reads the morphology analyzer
** info analyzed word category like per vocabulary. Any handle, no lock. Null info, likelihood:
** -802. Returns 0 and fills likelihood, or a code. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_like_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, uint32_t vocab, uint32_t* likelihood);
/* vq_morph_analyzer_info_any_vocab_found_get: Reads the morphology analyzer info any vocabulary
** found. Any handle, no lock. Null info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_morph_analyzer_info_any_vocab_found_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* matched);
/* vq_morph_analyzer_info_any_normalization_regexlib_matched_get: Reads the morphology analyzer
** info any normalization regex library matched. Any handle, no lock. Null info, matched: -802.
** Returns 0 and fills matched, or a code. */
VQ_API int vq_morph_analyzer_info_any_normalization_regexlib_matched_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* matched);
/* vq_morph_analyzer_info_any_categorization_regexlib_matched_get: Reads the morphology analyzer
** info any categorization regex library matched. Any handle, no lock. Null info, matched: -802.
** Returns 0 and fills matched, or a code. */
VQ_API int vq_morph_analyzer_info_any_categorization_regexlib_matched_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* matched);
/* vq_morph_analyzer_info_vocab_count_get: Counts the morphology analyzer info vocabulary. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_morph_analyzer_info_vocab_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_fuzzy_enabled_get: Reads the morphology analyzer info fuzzy enabled.
** Any handle, no lock. Null info, fuzzy: -802. Returns 0 and fills fuzzy, or a code. */
VQ_API int vq_morph_analyzer_info_fuzzy_enabled_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t vocab, uint32_t* fuzzy);
/* vq_morph_analyzer_info_normalization_regexlib_count_get: Counts the morphology analyzer info
** normalization regex library. Any handle, no lock. Null info, count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_morph_analyzer_info_normalization_regexlib_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_categorization_regexlib_count_get: Counts the morphology analyzer info
** categorization regex library. Any handle, no lock. Null info, count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_morph_analyzer_info_categorization_regexlib_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_cat_regex_info_get: Reads the morphology analyzer info category regex
** info. Any handle, no lock. Null info, regex_name, cat, like: -802. Returns 0 and fills cat,
** like, or a code. */
VQ_API int vq_morph_analyzer_info_cat_regex_info_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, const char* regex_name, char* cat, uint32_t* like);
/* vq_morph_analyzer_info_cat_regex_info_per_regexlib_get: Reads the morphology analyzer info
** category regex info per regex library. Any handle, no lock. Null info, cat, like: -802.
** Returns 0 and fills cat, like, or a code. */
VQ_API int vq_morph_analyzer_info_cat_regex_info_per_regexlib_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t regexlib, char* cat, uint32_t* like);
/* vq_morph_analyzer_info_default_cats_count_get: Counts the morphology analyzer info default
** categories. Any handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_morph_analyzer_info_default_cats_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t* count);
/* vq_morph_analyzer_info_default_cats_info_get: Reads the morphology analyzer info default
** categories info. Any handle, no lock. Null info, cat, like: -802. Returns 0 and fills cat,
** like, or a code. */
VQ_API int vq_morph_analyzer_info_default_cats_info_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, char* cat, uint32_t* like);
/* vq_morph_analyzer_info_num_check_flag_get: Reads the morphology analyzer info number check
** flag. Any handle, no lock. Null ma_info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_morph_analyzer_info_num_check_flag_get(vq_session* handle, vq_morph_analyzer_info* ma_info, uint32_t index, uint32_t* flag);
/* ======== vq_exports_parse.def ======== */
/* Solution rules: walking the tree of a parse solution. Of one rule: _cat_count_get fills its
** number of categories, _cat_abbr_get the abbreviation of category index (-800 beyond),
** _cat_get_likelihood its likelihood, _priority_get its grammar priority, _is_terminal whether
** it is a leaf, _child_rule_count_get its number of child rules and _child_rule_get makes the
** rule object of child index (none on failure; -1 for a rule of an unknown kind),
** _parent_abbr_get fills the abbreviation of the category it derives. _solution_rule_free frees
** a rule object (the solution stays; none: 0; -1 for an unknown kind). */
/* vq_solution_rule_cat_count_get: Gives the number of categories of one rule of a parse solution
** (a rule comes from vq_parse_info_solution_rule_get or vq_solution_rule_child_rule_get). Any
** handle, no lock. Null rule, count: -802. Fills count. */
VQ_API int vq_solution_rule_cat_count_get(vq_session* handle, vq_solution_rule* rule, uint32_t* count);
/* vq_solution_rule_cat_abbr_get: Reads the solution rule category abbr. Any handle, no lock.
** Null rule, abbr: -802. Returns 0 and fills abbr, or a code. */
VQ_API int vq_solution_rule_cat_abbr_get(vq_session* handle, vq_solution_rule* rule, uint32_t index, char* abbr);
/* vq_solution_rule_cat_get_likelihood: Reads the solution rule category likelihood. Any handle,
** no lock. Null rule, likelihood: -802. Returns 0 and fills likelihood, or a code. */
VQ_API int vq_solution_rule_cat_get_likelihood(vq_session* handle, vq_solution_rule* rule, uint32_t* likelihood);
/* vq_solution_rule_priority_get: Reads the solution rule priority. Any handle, no lock. Null
** rule, priority: -802. Returns 0 and fills priority, or a code. */
VQ_API int vq_solution_rule_priority_get(vq_session* handle, vq_solution_rule* rule, uint32_t* priority);
/* vq_solution_rule_is_terminal: Tells whether the solution rule is terminal. Any handle, no
** lock. Null rule, terminal: -802. Returns 0 and fills terminal, or a code. */
VQ_API int vq_solution_rule_is_terminal(vq_session* handle, vq_solution_rule* rule, uint32_t* terminal);
/* vq_solution_rule_child_rule_count_get: Counts the solution rule child rule. Any handle, no
** lock. Null rule, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_solution_rule_child_rule_count_get(vq_session* handle, vq_solution_rule* rule, uint32_t* count);
/* vq_solution_rule_child_rule_get: Reads the solution rule child rule. Any handle, no lock. Null
** rule, child: -802. Returns 0 and fills child, or a code. */
VQ_API int vq_solution_rule_child_rule_get(vq_session* handle, vq_solution_rule* rule, uint32_t index, vq_solution_rule** child);
/* vq_solution_rule_parent_abbr_get: Reads the solution rule parent abbr. Any handle, no lock.
** Null rule, abbr: -802. Returns 0 and fills abbr, or a code. */
VQ_API int vq_solution_rule_parent_abbr_get(vq_session* handle, vq_solution_rule* rule, char* abbr);
/* vq_solution_rule_free: Frees the solution rule. Any handle, no lock. Null rule: -802. Returns
** 0 or a code. */
VQ_API int vq_solution_rule_free(vq_session* handle, vq_solution_rule* rule);
/* ======== vq_exports_parse.def ======== */
/* Parsing a value into the tokens of a parse definition. The variants of the first row:
** _by_index takes the definition's index in the current locale (-800 out of range), _nonsurfaced
** finds the definition of that name surfaced or not, _with_info also fills the caller's info
** object (none accepted); each fills the same outputs and fails as the first row does. */
/* vq_parse: Splits data into the tokens of the surfaced parse definition of that name in the
** current locale. The 32 slots of tokens and *num_tokens are emptied first; on success slot i
** holds the text of token i with i as its index and *num_tokens the definition's token count (at
** most 32). -801 when no surfaced definition bears the name, -301 when the definition lacks a
** part its run needs, the conversion's code when data cannot be read in the session encoding; a
** positive warning when the search was abandoned at its limit and the best solution found so far
** was kept. Any handle, shared lock. Null parse_defn, data, tokens, num_tokens: -802. Fills
** tokens, num_tokens. */
VQ_API int vq_parse(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_parse_by_index: Parses by index. Any handle, shared lock. Null data, tokens, num_tokens:
** -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_parse_by_index(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_parse_nonsurfaced: Parses nonsurfaced. Any handle, shared lock. Null parse_defn, data,
** tokens, num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_parse_nonsurfaced(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_parse_with_info: Parses with info. Any handle, shared lock. Null parse_defn, data, tokens,
** num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_parse_with_info(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_parse_info* parse_info);
/* vq_parse_with_info_by_index: Parses with info by index. Any handle, shared lock. Null data,
** tokens, num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_parse_with_info_by_index(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_parse_info* parse_info);
/* vq_parse_with_info_nonsurfaced: Parses with info nonsurfaced. Any handle, shared lock. Null
** parse_defn, data, tokens, num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_parse_with_info_nonsurfaced(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_parse_info* parse_info);
/* ======== vq_exports_parse.def ======== */
/* The parse info: a record of the caller's, made by _init and freed by _free, that a _with_info
** parse fills: the abandoned flag, the pre-processed values and whether a pre-processing regex
** library matched, the chopped words, the morphological analysis, the solutions with their
** scores and rules, the best solution (index -1 when there is none) and the token names. Each
** getter reads one part of the last parse into its out-parameters and changes nothing: numbers
** as they are, texts emptied first and then written in the session encoding (at most 1028
** bytes); the morphological analysis as a pointer into the info, and each solution's rule as a
** new record that the caller frees with vq_solution_rule_free before the info. An index outside
** what the parse recorded: -800, the text left empty or the rule null. */
/* vq_parse_info_init: Makes the parse info. Any handle, no lock. Null parse_info: -802. Returns
** 0 and fills parse_info, or a code. */
VQ_API int vq_parse_info_init(vq_session* handle, vq_parse_info** parse_info);
/* vq_parse_info_free: Frees the parse info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_parse_info_free(vq_session* handle, vq_parse_info* parse_info);
/* vq_parse_info_abandoned_flag_get: Reads the parse info abandoned flag. Any handle, no lock.
** Null parse_info, abandoned: -802. Returns 0 and fills abandoned, or a code. */
VQ_API int vq_parse_info_abandoned_flag_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* abandoned);
/* vq_parse_info_any_preprocessing_regexlib_matched_get: Reads the parse info any preprocessing
** regex library matched. Any handle, no lock. Null parse_info, matched: -802. Returns 0 and
** fills matched, or a code. */
VQ_API int vq_parse_info_any_preprocessing_regexlib_matched_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* matched);
/* vq_parse_info_preprocessed_string_get: Reads the parse info preprocessed string. Any handle,
** no lock. Null parse_info, preprocessed_string: -802. Returns 0 and fills preprocessed_string,
** or a code. */
VQ_API int vq_parse_info_preprocessed_string_get(vq_session* handle, vq_parse_info* parse_info, char* preprocessed_string);
/* vq_parse_info_preprocessed_info_get: Reads the parse info preprocessed info. Any handle, no
** lock. Null parse_info, preprocessed_string, matched: -802. Returns 0 and fills
** preprocessed_string, matched, or a code. */
VQ_API int vq_parse_info_preprocessed_info_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, char* preprocessed_string, uint32_t* matched);
/* vq_parse_info_chopped_word_list_count_get: Counts the parse info chopped word list. Any
** handle, no lock. Null parse_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_info_chopped_word_list_count_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* count);
/* vq_parse_info_chopped_word_get: Reads the parse info chopped word. Any handle, no lock. Null
** parse_info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_parse_info_chopped_word_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, char* word);
/* vq_parse_info_morph_analyzer_info_get: Reads the parse info morphology analyzer info. Any
** handle, no lock. Null parse_info, morph_info: -802. Returns 0 and fills morph_info, or a code. */
VQ_API int vq_parse_info_morph_analyzer_info_get(vq_session* handle, vq_parse_info* parse_info, vq_morph_analyzer_info** morph_info);
/* vq_parse_info_solution_list_count_get: Counts the parse info solution list. Any handle, no
** lock. Null parse_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_info_solution_list_count_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* count);
/* vq_parse_info_solution_score_get: Reads the parse info solution score. Any handle, no lock.
** Null parse_info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_parse_info_solution_score_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, int32_t* score);
/* vq_parse_info_solution_rule_get: Reads the parse info solution rule. Any handle, no lock. Null
** parse_info, rule: -802. Returns 0 and fills rule, or a code. */
VQ_API int vq_parse_info_solution_rule_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, vq_solution_rule** rule);
/* vq_parse_info_best_solution_index_get: Reads the parse info best solution index. Any handle,
** no lock. Null parse_info, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_parse_info_best_solution_index_get(vq_session* handle, vq_parse_info* parse_info, int32_t* index);
/* vq_parse_info_best_solution_score_get: Reads the parse info best solution score. Any handle,
** no lock. Null parse_info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_parse_info_best_solution_score_get(vq_session* handle, vq_parse_info* parse_info, int32_t* score);
/* vq_parse_info_best_solution_rule_get: Reads the parse info best solution rule. Any handle, no
** lock. Null parse_info, rule: -802. Returns 0 and fills rule, or a code. */
VQ_API int vq_parse_info_best_solution_rule_get(vq_session* handle, vq_parse_info* parse_info, vq_solution_rule** rule);
/* vq_parse_info_token_name_get: Reads the parse info token name. Any handle, no lock. Null
** parse_info, name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_info_token_name_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, char* name);
/* vq_parse_solution_rule_string_get: Reads the parse solution rule string. Any handle, no lock.
** Null parse_info, rule, rule_string: -802. Returns 0 and fills rule_string, or a code. */
VQ_API int vq_parse_solution_rule_string_get(vq_session* handle, vq_parse_info* parse_info, vq_solution_rule* rule, char* rule_string);
/* ======== vq_exports_parsedefn.def ======== */
/* The parse definition family's own rows: the rows every kind has are in vq_exports_defn.def.
** Output buffers (whole sizes): category abbreviations 128 bytes, definition and token names
** 324, separators 68, default categories, grammar and root names, data-type token texts and
** metadata file and object names 1028, library and chopper names 4100. The edits of settings
** that configuration reads clear the definition's configured state. */
/* vq_parse_defn_automatic_uppercasing_get: Gives whether the parse definition at index
** upper-cases the value before it parses it (1) or not (0). -800 for an index out of range. Any
** handle, shared lock. Null auto_upper: -802. Fills auto_upper. */
VQ_API int vq_parse_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_parse_defn_automatic_uppercasing_set: Sets the parse definition automatic uppercasing. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t auto_upper);
/* vq_parse_defn_chopper_name_get: Reads the parse definition chopper name. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_chopper_name_set: Sets the parse definition chopper name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_comments_get: Reads the parse definition comments. Any handle, shared lock. Null
** comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_parse_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_parse_defn_comments_set: Sets the parse definition comments. Edit handles only (-501),
** shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_parse_defn_datatype_index_get: Reads the parse definition datatype index. Any handle,
** shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_parse_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_parse_defn_datatype_index_set: Sets the parse definition datatype index. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_parse_defn_deprecated_info_get: Reads the parse definition deprecated info. Any handle,
** shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated, replacement,
** or a code. */
VQ_API int vq_parse_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_parse_defn_deprecated_info_set: Sets the parse definition deprecated info. Edit handles
** only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_parse_defn_editable_flag_get: Reads the parse definition editable flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_parse_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_parse_defn_incomplete_get: Reads the parse definition incomplete. Any handle, shared lock.
** Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_parse_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_parse_defn_incomplete_set: Sets the parse definition incomplete. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_parse_defn_normalization_regexlib_name_set: Sets the parse definition normalization regex
** library name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_normalization_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_default_category_count_get: Counts the parse definition default category. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_default_category_info_get: Reads the parse definition default category info. Any
** handle, shared lock. Null category, likelihood: -802. Returns 0 and fills category,
** likelihood, or a code. */
VQ_API int vq_parse_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_parse_defn_default_categories_delete_all: Deletes the parse definition default categories
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_default_category_add: Adds the parse definition default category. Edit handles
** only (-501), shared lock. Null cat_index: -802. Returns 0 and fills cat_index, or a code. */
VQ_API int vq_parse_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_parse_defn_default_category_delete: Deletes the parse definition default category. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_default_category_info_set: Sets the parse definition default category info. Edit
** handles only (-501), shared lock. Null category: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_parse_defn_fuzzy_vocab_lookup_params_get: Reads the parse definition fuzzy vocabulary
** lookup params. Any handle, shared lock. Null enabled, threshold: -802. Returns 0 and fills
** enabled, threshold, or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_parse_defn_fuzzy_vocab_lookup_params_set: Sets the parse definition fuzzy vocabulary lookup
** params. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* vq_parse_defn_token_info_get: Reads the parse definition token info. Any handle, shared lock.
** Null name, num_cats: -802. Returns 0 and fills name, num_cats, or a code. */
VQ_API int vq_parse_defn_token_info_get(vq_session* handle, uint32_t index, uint32_t token, char* name, uint32_t* num_cats);
/* vq_parse_defn_token_cat_abbr_get: Reads the parse definition token category abbr. Any handle,
** shared lock. Null abbr: -802. Returns 0 and fills abbr, or a code. */
VQ_API int vq_parse_defn_token_cat_abbr_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t position, char* abbr);
/* vq_parse_defn_token_cat_add: Adds the parse definition token category. Edit handles only
** (-501), shared lock. Null abbr: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_token_cat_add(vq_session* handle, uint32_t index, uint32_t token, const char* abbr);
/* vq_parse_defn_token_cat_list_clear: Clears the parse definition token category list. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_token_cat_list_clear(vq_session* handle, uint32_t index, uint32_t token);
/* vq_parse_defn_token_sep_get: Reads the parse definition token sep. Any handle, shared lock.
** Null sep: -802. Returns 0 and fills sep, or a code. */
VQ_API int vq_parse_defn_token_sep_get(vq_session* handle, uint32_t index, uint32_t token, char* sep);
/* vq_parse_defn_token_sep_set: Sets the parse definition token sep. Edit handles only (-501),
** shared lock. Null sep: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_token_sep_set(vq_session* handle, uint32_t index, uint32_t token, const char* sep);
/* vq_parse_defn_token_use_sep_flag_get: Reads the parse definition token use sep flag. Any
** handle, shared lock. Null use_sep: -802. Returns 0 and fills use_sep, or a code. */
VQ_API int vq_parse_defn_token_use_sep_flag_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* use_sep);
/* vq_parse_defn_token_use_sep_flag_set: Sets the parse definition token use sep flag. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_token_use_sep_flag_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t flag);
/* vq_parse_defn_grammar_name_get: Reads the parse definition grammar name. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_grammar_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_grammar_name_set: Sets the parse definition grammar name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_grammar_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_root_category_index_set: Sets the parse definition root category index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_root_category_index_set(vq_session* handle, uint32_t index, uint32_t category);
/* vq_parse_defn_root_category_name_get: Reads the parse definition root category name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_parse_defn_root_category_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_cat_regexlib_add: Adds the parse definition category regex library. Edit handles
** only (-501), shared lock. Null rlib_name, cat_abbr: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* rlib_name, uint32_t likelihood, const char* cat_abbr, uint32_t stop);
/* vq_parse_defn_cat_regexlib_count_get: Counts the parse definition category regex library. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_cat_regexlib_delete: Deletes the parse definition category regex library. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_cat_regexlib_info_get: Reads the parse definition category regex library info.
** Any handle, shared lock. Null filename, category, likelihood, stop: -802. Returns 0 and fills
** filename, category, likelihood, stop, or a code. */
VQ_API int vq_parse_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* filename, char* category, uint32_t* likelihood, uint32_t* stop);
/* vq_parse_defn_cat_regexlib_info_set: Sets the parse definition category regex library info.
** Edit handles only (-501), shared lock. Null filename, category: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* filename, const char* category, uint32_t likelihood, uint32_t stop);
/* vq_parse_defn_cat_regexlibs_delete_all: Deletes the parse definition category regexlibs all.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_cat_regexlibs_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_opt_params_override_get: Reads the parse definition opt params override. Any
** handle, shared lock. Null override_on: -802. Returns 0 and fills override_on, or a code. */
VQ_API int vq_parse_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t* override_on);
/* vq_parse_defn_opt_params_override_set: Sets the parse definition opt params override. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t override_on);
/* vq_parse_defn_opt_params_scoring_levels_get: Reads the parse definition opt params scoring
** levels. Any handle, shared lock. Null levels: -802. Returns 0 and fills levels, or a code. */
VQ_API int vq_parse_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t* levels);
/* vq_parse_defn_opt_params_scoring_levels_set: Sets the parse definition opt params scoring
** levels. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t levels);
/* vq_parse_defn_opt_params_resource_limit_get: Reads the parse definition opt params resource
** limit. Any handle, shared lock. Null limit: -802. Returns 0 and fills limit, or a code. */
VQ_API int vq_parse_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t* limit);
/* vq_parse_defn_opt_params_resource_limit_set: Sets the parse definition opt params resource
** limit. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t limit);
/* vq_parse_defn_opt_params_input_length_get: Reads the parse definition opt params input length.
** Any handle, shared lock. Null length: -802. Returns 0 and fills length, or a code. */
VQ_API int vq_parse_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t* length);
/* vq_parse_defn_opt_params_input_length_set: Sets the parse definition opt params input length.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t length);
/* ======== vq_exports_parsedefn.def ======== */
/* No-solution handling of the parse definition at index: what a parse without a solution gives
** each token. Each definition token may have an entry with the categories (and the largest
** number of words of each) that go to it; a token named by name that the definition lacks: -802
** (message 1472). _nosol_token_add gives the named token its entry (the list made first, one
** entry per token) and fills token_index; _nosol_token_delete gives the entry back to no token
** without categories (the whole list goes when it was the only one with categories);
** _nosol_token_count_get fills the number of entries; _nosol_token_info_get fills the name of
** the data-type token of entry (empty for none) and its number of categories (-800 beyond).
** _nosol_category_add appends category cname with max_words to token tname and fills cidx (-802
** for an empty name, -601 when the token's categories are full); _nosol_category_delete takes
** out the one at position (-800 beyond); _nosol_token_cat_info_get fills the abbreviation (128
** bytes) and max_words of category position of entry. _nosol_unknown_token_set names the token
** that takes the unknown words and fills its index, _unknown_token_info_get fills its name (324
** bytes) and index (empty and 0 without one). The excluded categories: _xcat_add appends one
** (-802 for an empty one) and fills cidx, _xcat_count_get fills their number, _xcat_info_get the
** abbreviation at position (-800 beyond), _xcat_delete takes one out, _xcat_delete_all empties
** them. _nosol_delete_all drops the whole no-solution setting. */
/* vq_parse_defn_nosol_token_add: Adds the parse definition nosol token. Edit handles only
** (-501), shared lock. Null name, token_index: -802. Returns 0 and fills token_index, or a code. */
VQ_API int vq_parse_defn_nosol_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_parse_defn_nosol_token_delete: Deletes the parse definition nosol token. Edit handles only
** (-501), shared lock. Null tok_name: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_nosol_token_delete(vq_session* handle, uint32_t index, const char* tok_name);
/* vq_parse_defn_nosol_token_count_get: Counts the parse definition nosol token. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_nosol_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_nosol_token_info_get: Reads the parse definition nosol token info. Any handle,
** shared lock. Null name, num_cats: -802. Returns 0 and fills name, num_cats, or a code. */
VQ_API int vq_parse_defn_nosol_token_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* name, uint32_t* num_cats);
/* vq_parse_defn_nosol_category_add: Adds the parse definition nosol category. Edit handles only
** (-501), shared lock. Null tname, cname, cidx: -802. Returns 0 and fills cidx, or a code. */
VQ_API int vq_parse_defn_nosol_category_add(vq_session* handle, uint32_t index, const char* tname, const char* cname, uint32_t max_words, uint32_t* cidx);
/* vq_parse_defn_nosol_category_delete: Deletes the parse definition nosol category. Edit handles
** only (-501), shared lock. Null tname: -802. Returns 0 or a code. */
VQ_API int vq_parse_defn_nosol_category_delete(vq_session* handle, uint32_t index, const char* tname, uint32_t position);
/* vq_parse_defn_nosol_token_cat_info_get: Reads the parse definition nosol token category info.
** Any handle, shared lock. Null abbr, max_words: -802. Returns 0 and fills abbr, max_words, or a
** code. */
VQ_API int vq_parse_defn_nosol_token_cat_info_get(vq_session* handle, uint32_t index, uint32_t entry, uint32_t position, char* abbr, uint32_t* max_words);
/* vq_parse_defn_nosol_unknown_token_set: Sets the parse definition nosol unknown token. Edit
** handles only (-501), shared lock. Null name, token_index: -802. Returns 0 and fills
** token_index, or a code. */
VQ_API int vq_parse_defn_nosol_unknown_token_set(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_parse_defn_nosol_unknown_token_info_get: Reads the parse definition nosol unknown token
** info. Any handle, shared lock. Null name, tidx: -802. Returns 0 and fills name, tidx, or a
** code. */
VQ_API int vq_parse_defn_nosol_unknown_token_info_get(vq_session* handle, uint32_t index, char* name, uint32_t* tidx);
/* vq_parse_defn_nosol_xcat_add: Adds the parse definition nosol xcat. Edit handles only (-501),
** shared lock. Null cname, cidx: -802. Returns 0 and fills cidx, or a code. */
VQ_API int vq_parse_defn_nosol_xcat_add(vq_session* handle, uint32_t index, const char* cname, uint32_t* cidx);
/* vq_parse_defn_nosol_xcat_count_get: Counts the parse definition nosol xcat. Any handle, shared
** lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_parse_defn_nosol_xcat_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_nosol_xcat_delete: Deletes the parse definition nosol xcat. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_nosol_xcat_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_nosol_xcat_delete_all: Deletes the parse definition nosol xcat all. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_nosol_xcat_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_nosol_xcat_info_get: Reads the parse definition nosol xcat info. Any handle,
** shared lock. Null abbr: -802. Returns 0 and fills abbr, or a code. */
VQ_API int vq_parse_defn_nosol_xcat_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbr);
/* vq_parse_defn_nosol_delete_all: Deletes the parse definition nosol all. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_parse_defn_nosol_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_parsedefn.def ======== */
/* Between two knowledge bases. The second handle and the item arrays are not null-checked (a
** null array is taken as no items). Compare and prereqs_free take no knowledge-base lock (the
** host keeps both knowledge bases unchanged while compare runs); the file and object names are
** single-handle reads under the shared lock. */
/* vq_parse_defn_zmei_prereqs_get: Reads the parse definition zmei prereqs. Any handle, shared
** lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_parse_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_parse_defn_zmei_prereqs_free: Frees the parse definition zmei prereqs. Any handle, no lock.
** Returns 0 or a code. */
VQ_API int vq_parse_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_parse_defn_zmei_copy: Copies the parse definition zmei. Edit handles only (-501), shared
** lock. Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_parse_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_parse_defn_zmei_replace: Replaces the parse definition zmei. Edit handles only (-501),
** shared lock. Returns 0 and fills items, or a code. */
VQ_API int vq_parse_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_parse_defn_zmei_compare: Compares the parse definition zmei. Any handle, no lock. Null
** result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_parse_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_parse_defn_zmei_filename_get: Reads the parse definition zmei filename. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_parse_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_parse_defn_zmei_objname_get: Reads the parse definition zmei objname. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_parse_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_stdzn.def ======== */
/* Standardize run time and stand info. The eleven standardize calls: by name (surfaced only, or
** surfaced and not), by index, each with and without a stand info (which may be none), for a
** string or for parsed input (at most 32 vq_parse_result_token records). The standard form comes
** back in the caller's 1028 bytes, in the session encoding. The stand info calls read the record
** of the last run made with the object. The variants of vq_standardize: _nonsurfaced finds the
** definition surfaced or not, _by_index takes its index (-800 out of range), _with_info also
** fills the stand info, _parsed takes parse result tokens instead of a text; each fails as
** vq_standardize does. _stand_info_init makes an empty stand info (-600 without memory),
** _stand_info_free frees it (none: 0). The getters read the last run made with it (texts emptied
** first, then in the session encoding; a token, library, scheme or regex index at or past its
** count: -800): _token_count_get and _tokenize_token_count_get the number of tokens standardized
** and of the tokenizer's tokens, _token_name_get and _token_get the name and text of token
** index, then per token its trimmed, upper-cased, normalized (_per_regexlib: after one library),
** standardized (_per_scheme: after one scheme), transformed (_per_regex: after one
** transformation library) and cased text (with applied), each list's count and whether any of it
** matched; of the whole value the text before casing (_precased_get), the postprocessing
** library's output and whether it matched, the text before post-casing, and whether the whole
** string was standardized at once. */
/* vq_standardize: Standardizes data under the surfaced standardization definition of that name
** in the current locale and writes the standard form into standard (1028 bytes, session
** encoding). -801 when no surfaced definition bears the name, -301 when the definition lacks a
** part its run needs (its parse definition, a scheme), the conversion's code when data cannot be
** read; a positive warning when a text was converted or cut. Any handle, shared lock. Null
** stdzn_defn, data, standard: -802. Fills standard. */
VQ_API int vq_standardize(vq_session* handle, const char* stdzn_defn, const char* data, char* standard);
/* vq_standardize_nonsurfaced: Standardizes nonsurfaced. Any handle, shared lock. Null
** stdzn_defn, data, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_nonsurfaced(vq_session* handle, const char* stdzn_defn, const char* data, char* standard);
/* vq_standardize_by_index: Standardizes by index. Any handle, shared lock. Null data, standard:
** -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_by_index(vq_session* handle, uint32_t index, const char* data, char* standard);
/* vq_standardize_with_info: Standardizes with info. Any handle, shared lock. Null stdzn_defn,
** data, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_with_info(vq_session* handle, const char* stdzn_defn, const char* data, char* standard, vq_stand_info* stand_info);
/* vq_standardize_with_info_nonsurfaced: Standardizes with info nonsurfaced. Any handle, shared
** lock. Null stdzn_defn, data, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_with_info_nonsurfaced(vq_session* handle, const char* stdzn_defn, const char* data, char* standard, vq_stand_info* stand_info);
/* vq_standardize_by_index_with_info: Standardizes by index with info. Any handle, shared lock.
** Null data, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_by_index_with_info(vq_session* handle, uint32_t index, const char* data, char* standard, vq_stand_info* stand_info);
/* vq_standardize_parsed: Standardizes parsed. Any handle, shared lock. Null stdzn_defn,
** input_array, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_parsed(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard);
/* vq_standardize_parsed_nonsurfaced: Standardizes parsed nonsurfaced. Any handle, shared lock.
** Null stdzn_defn, input_array, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_parsed_nonsurfaced(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard);
/* vq_standardize_parsed_by_index: Standardizes parsed by index. Any handle, shared lock. Null
** input_array, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_parsed_by_index(vq_session* handle, uint32_t index, const vq_parse_result_token* input_array, uint32_t count, char* standard);
/* vq_standardize_parsed_with_info: Standardizes parsed with info. Any handle, shared lock. Null
** stdzn_defn, input_array, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_standardize_parsed_with_info(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard, vq_stand_info* stand_info);
/* vq_standardize_parsed_with_info_nonsurfaced: Standardizes parsed with info nonsurfaced. Any
** handle, shared lock. Null stdzn_defn, input_array, standard: -802. Returns 0 and fills
** standard, or a code. */
VQ_API int vq_standardize_parsed_with_info_nonsurfaced(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard, vq_stand_info* stand_info);
/* vq_stand_info_init: Makes the stand info. Any handle, no lock. Null stand_info: -802. Returns
** 0 and fills stand_info, or a code. */
VQ_API int vq_stand_info_init(vq_session* handle, vq_stand_info** stand_info);
/* vq_stand_info_free: Frees the stand info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_stand_info_free(vq_session* handle, vq_stand_info* stand_info);
/* vq_stand_info_token_count_get: Counts the stand info token. Any handle, no lock. Null
** stand_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stand_info_token_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t* count);
/* vq_stand_info_tokenize_token_count_get: Counts the stand info tokenize token. Any handle, no
** lock. Null stand_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stand_info_tokenize_token_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t* count);
/* vq_stand_info_token_name_get: Reads the stand info token name. Any handle, no lock. Null
** stand_info, name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stand_info_token_name_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* name);
/* vq_stand_info_token_get: Reads the stand info token. Any handle, no lock. Null stand_info,
** val: -802. Returns 0 and fills val, or a code. */
VQ_API int vq_stand_info_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* val);
/* vq_stand_info_trimmed_token_get: Reads the stand info trimmed token. Any handle, no lock. Null
** stand_info, buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_stand_info_trimmed_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* buf);
/* vq_stand_info_uppercased_token_get: Reads the stand info uppercased token. Any handle, no
** lock. Null stand_info, buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_stand_info_uppercased_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* buf);
/* vq_stand_info_regexlib_count_get: Counts the stand info regex library. Any handle, no lock.
** Null stand_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stand_info_regexlib_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* count);
/* vq_stand_info_norm_token_get_per_regexlib: Reads the stand info norm token per regexlib. Any
** handle, no lock. Null stand_info, matched, norm: -802. Returns 0 and fills matched, norm, or a
** code. */
VQ_API int vq_stand_info_norm_token_get_per_regexlib(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t regexlib_index, uint32_t* matched, char* norm);
/* vq_stand_info_token_any_regexlib_matched_get: Reads the stand info token any regex library
** matched. Any handle, no lock. Null stand_info, matched: -802. Returns 0 and fills matched, or
** a code. */
VQ_API int vq_stand_info_token_any_regexlib_matched_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* matched);
/* vq_stand_info_norm_token_get: Reads the stand info norm token. Any handle, no lock. Null
** stand_info, norm: -802. Returns 0 and fills norm, or a code. */
VQ_API int vq_stand_info_norm_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* norm);
/* vq_stand_info_scheme_count_get: Counts the stand info scheme. Any handle, no lock. Null
** stand_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stand_info_scheme_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* count);
/* vq_stand_info_stdz_token_get_per_scheme: Reads the stand info stdz token per scheme. Any
** handle, no lock. Null stand_info, matched, norm: -802. Returns 0 and fills matched, norm, or a
** code. */
VQ_API int vq_stand_info_stdz_token_get_per_scheme(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t scheme_index, uint32_t* matched, char* norm);
/* vq_stand_info_token_any_scheme_matched_get: Reads the stand info token any scheme matched. Any
** handle, no lock. Null stand_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_stand_info_token_any_scheme_matched_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* matched);
/* vq_stand_info_stdz_token_get: Reads the stand info stdz token. Any handle, no lock. Null
** stand_info, standard: -802. Returns 0 and fills standard, or a code. */
VQ_API int vq_stand_info_stdz_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* standard);
/* vq_stand_info_token_trans_regex_count_get: Counts the stand info token trans regex. Any
** handle, no lock. Null stdzn_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_stand_info_token_trans_regex_count_get(vq_session* handle, vq_stand_info* stdzn_info, uint32_t index, uint32_t* count);
/* vq_stand_info_trans_token_value_get_per_regex: Reads the stand info trans token value per
** regex. Any handle, no lock. Null stand_info, matched, value: -802. Returns 0 and fills
** matched, value, or a code. */
VQ_API int vq_stand_info_trans_token_value_get_per_regex(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t trans_index, uint32_t* matched, char* value);
/* vq_stand_info_token_any_trans_regex_matched_get: Reads the stand info token any trans regex
** matched. Any handle, no lock. Null stdzn_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_stand_info_token_any_trans_regex_matched_get(vq_session* handle, vq_stand_info* stdzn_info, uint32_t index, uint32_t* value);
/* vq_stand_info_trans_token_get: Reads the stand info trans token. Any handle, no lock. Null
** stand_info, trans: -802. Returns 0 and fills trans, or a code. */
VQ_API int vq_stand_info_trans_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* trans);
/* vq_stand_info_cased_token_get: Reads the stand info cased token. Any handle, no lock. Null
** stand_info, applied, cased: -802. Returns 0 and fills applied, cased, or a code. */
VQ_API int vq_stand_info_cased_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* applied, char* cased);
/* vq_stand_info_precased_get: Reads the stand info precased. Any handle, no lock. Null
** stand_info, val: -802. Returns 0 and fills val, or a code. */
VQ_API int vq_stand_info_precased_get(vq_session* handle, vq_stand_info* stand_info, char* val);
/* vq_stand_info_postproc_rgx_output_get: Reads the stand info postproc rgx output. Any handle,
** no lock. Null stand_info, val, matched: -802. Returns 0 and fills val, matched, or a code. */
VQ_API int vq_stand_info_postproc_rgx_output_get(vq_session* handle, vq_stand_info* stand_info, char* val, uint32_t* matched);
/* vq_stand_info_pre_postcased_get: Reads the stand info pre postcased. Any handle, no lock. Null
** stand_info, val: -802. Returns 0 and fills val, or a code. */
VQ_API int vq_stand_info_pre_postcased_get(vq_session* handle, vq_stand_info* stand_info, char* val);
/* vq_stand_info_whole_string_stdzn_flag_get: Reads the stand info whole string standardization
** flag. Any handle, no lock. Null info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_stand_info_whole_string_stdzn_flag_get(vq_session* handle, vq_stand_info* info, uint32_t* flag);
/* ======== vq_exports_stdzn.def ======== */
/* Standardization definitions: the family's own rows (the rows every kind has are in
** vq_exports_defn.def). Output buffers (whole sizes): names 324 bytes, separators 68, library
** names 4100, metadata file and object names 1028. The second handle and the item arrays of the
** zmei rows are not null-checked (a null array is taken as no items); compare and prereqs_free
** take no knowledge-base lock (the host keeps both knowledge bases unchanged while compare
** runs); the file and object names are single-handle reads under the shared lock. Of the
** standardization definition at index (-800 for an index or token that names none):
** _case_get/_set and _post_case_get/_set read and set the case type applied to the standard form
** and after postprocessing (-802 for an unknown case type); _case_defn_index_get/_set and
** _post_case_defn_index_get/_set the case definitions that do it (-1 none; another index must
** name a case definition of the current locale), whose names _case_defn_name_get and
** _post_case_defn_name_get fill (empty for none); per token, _token_case_get/_set and
** _token_case_defn_index_get/_set its own case, _token_trim_get/_set its trim switch,
** _token_trans_regexlib_add, _count_get, _name_get, _name_set (-800 beyond) and _delete_all its
** transformation regex libraries, _token_sep_get/_set its separator (68 bytes) and
** _token_use_sep_flag_get/_set whether it is used. The settings every definition has and the
** parse-definition rows read and set as the other kinds'; the zmei rows compare (0, 1 or 2),
** copy (index_dst, -1 on failure), replace and list the prerequisites. */
/* vq_stdzn_defn_case_get: Reads the standardization definition case. Any handle, shared lock.
** Null scase: -802. Returns 0 and fills scase, or a code. */
VQ_API int vq_stdzn_defn_case_get(vq_session* handle, uint32_t index, uint32_t* scase);
/* vq_stdzn_defn_case_set: Sets the standardization definition case. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_case_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_stdzn_defn_case_defn_index_get: Reads the standardization definition case definition index.
** Any handle, shared lock. Null cdefn_index: -802. Returns 0 and fills cdefn_index, or a code. */
VQ_API int vq_stdzn_defn_case_defn_index_get(vq_session* handle, uint32_t index, uint32_t* cdefn_index);
/* vq_stdzn_defn_case_defn_index_set: Sets the standardization definition case definition index.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_case_defn_index_set(vq_session* handle, uint32_t index, uint32_t cdefn_index);
/* vq_stdzn_defn_case_defn_name_get: Reads the standardization definition case definition name.
** Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_stdzn_defn_case_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_post_case_get: Reads the standardization definition post case. Any handle,
** shared lock. Null scase: -802. Returns 0 and fills scase, or a code. */
VQ_API int vq_stdzn_defn_post_case_get(vq_session* handle, uint32_t index, uint32_t* scase);
/* vq_stdzn_defn_post_case_set: Sets the standardization definition post case. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_post_case_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_stdzn_defn_post_case_defn_index_get: Reads the standardization definition post case
** definition index. Any handle, shared lock. Null cdefn_index: -802. Returns 0 and fills
** cdefn_index, or a code. */
VQ_API int vq_stdzn_defn_post_case_defn_index_get(vq_session* handle, uint32_t index, uint32_t* cdefn_index);
/* vq_stdzn_defn_post_case_defn_index_set: Sets the standardization definition post case
** definition index. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_post_case_defn_index_set(vq_session* handle, uint32_t index, uint32_t cdefn_index);
/* vq_stdzn_defn_post_case_defn_name_get: Reads the standardization definition post case
** definition name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a
** code. */
VQ_API int vq_stdzn_defn_post_case_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_token_case_get: Reads the standardization definition token case. Any handle,
** shared lock. Null scase: -802. Returns 0 and fills scase, or a code. */
VQ_API int vq_stdzn_defn_token_case_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* scase);
/* vq_stdzn_defn_token_case_set: Sets the standardization definition token case. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_case_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t value);
/* vq_stdzn_defn_token_case_defn_index_get: Reads the standardization definition token case
** definition index. Any handle, shared lock. Null cdefn_index: -802. Returns 0 and fills
** cdefn_index, or a code. */
VQ_API int vq_stdzn_defn_token_case_defn_index_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* cdefn_index);
/* vq_stdzn_defn_token_case_defn_index_set: Sets the standardization definition token case
** definition index. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_case_defn_index_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t cdefn_index);
/* vq_stdzn_defn_token_trim_get: Reads the standardization definition token trim. Any handle,
** shared lock. Null trim: -802. Returns 0 and fills trim, or a code. */
VQ_API int vq_stdzn_defn_token_trim_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* trim);
/* vq_stdzn_defn_token_trim_set: Sets the standardization definition token trim. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_trim_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t value);
/* vq_stdzn_defn_token_trans_regexlib_add: Adds the standardization definition token trans regex
** library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_add(vq_session* handle, uint32_t index, uint32_t token, const char* name);
/* vq_stdzn_defn_token_trans_regexlib_count_get: Counts the standardization definition token
** trans regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or
** a code. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* count);
/* vq_stdzn_defn_token_trans_regexlib_name_get: Reads the standardization definition token trans
** regex library name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a
** code. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_name_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t position, char* name);
/* vq_stdzn_defn_token_trans_regexlib_name_set: Sets the standardization definition token trans
** regex library name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a
** code. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_name_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t position, const char* name);
/* vq_stdzn_defn_token_trans_regexlibs_delete_all: Deletes the standardization definition token
** trans regexlibs all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_trans_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token);
/* vq_stdzn_defn_comments_get: Reads the standardization definition comments. Any handle, shared
** lock. Null comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_stdzn_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_stdzn_defn_comments_set: Sets the standardization definition comments. Edit handles only
** (-501), shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_stdzn_defn_datatype_index_get: Reads the standardization definition datatype index. Any
** handle, shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_stdzn_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_stdzn_defn_datatype_index_set: Sets the standardization definition datatype index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_stdzn_defn_deprecated_info_get: Reads the standardization definition deprecated info. Any
** handle, shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated,
** replacement, or a code. */
VQ_API int vq_stdzn_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_stdzn_defn_deprecated_info_set: Sets the standardization definition deprecated info. Edit
** handles only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_stdzn_defn_editable_flag_get: Reads the standardization definition editable flag. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_stdzn_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_stdzn_defn_incomplete_get: Reads the standardization definition incomplete. Any handle,
** shared lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_stdzn_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_stdzn_defn_incomplete_set: Sets the standardization definition incomplete. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_stdzn_defn_incoming_tokenize_defn_index_get: Reads the standardization definition incoming
** tokenize definition index. Any handle, shared lock. Null is_extract, tok_def_idx: -802.
** Returns 0 and fills is_extract, tok_def_idx, or a code. */
VQ_API int vq_stdzn_defn_incoming_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* tok_def_idx);
/* vq_stdzn_defn_parse_defn_token_count_get: Counts the standardization definition parse
** definition token. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_stdzn_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_stdzn_defn_parse_defn_token_key_get_by_name: Reads the standardization definition parse
** definition token key by name. Any handle, shared lock. Null name, key: -802. Returns 0 and
** fills key, or a code. */
VQ_API int vq_stdzn_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_stdzn_defn_token_sep_get: Reads the standardization definition token sep. Any handle,
** shared lock. Null sep: -802. Returns 0 and fills sep, or a code. */
VQ_API int vq_stdzn_defn_token_sep_get(vq_session* handle, uint32_t index, uint32_t token, char* sep);
/* vq_stdzn_defn_token_sep_set: Sets the standardization definition token sep. Edit handles only
** (-501), shared lock. Null sep: -802. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_sep_set(vq_session* handle, uint32_t index, uint32_t token, const char* sep);
/* vq_stdzn_defn_token_use_sep_flag_get: Reads the standardization definition token use sep flag.
** Any handle, shared lock. Null use_sep: -802. Returns 0 and fills use_sep, or a code. */
VQ_API int vq_stdzn_defn_token_use_sep_flag_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* use_sep);
/* vq_stdzn_defn_token_use_sep_flag_set: Sets the standardization definition token use sep flag.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_token_use_sep_flag_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t flag);
/* vq_stdzn_defn_zmei_compare: Compares the standardization definition zmei. Any handle, no lock.
** Null result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_stdzn_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_stdzn_defn_zmei_copy: Copies the standardization definition zmei. Edit handles only (-501),
** shared lock. Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_stdzn_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_stdzn_defn_zmei_replace: Replaces the standardization definition zmei. Edit handles only
** (-501), shared lock. Returns 0 and fills items, or a code. */
VQ_API int vq_stdzn_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_stdzn_defn_zmei_prereqs_get: Reads the standardization definition zmei prereqs. Any handle,
** shared lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_stdzn_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_stdzn_defn_zmei_prereqs_free: Frees the standardization definition zmei prereqs. Any
** handle, no lock. Returns 0 or a code. */
VQ_API int vq_stdzn_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_stdzn_defn_zmei_filename_get: Reads the standardization definition zmei filename. Any
** handle, shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_stdzn_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_stdzn_defn_zmei_objname_get: Reads the standardization definition zmei objname. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_stdzn_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_patrn.def ======== */
/* Export rows of the family: Pattern analysis. Row format: vq_exports.def. The definition
** family's common operations (add, copy, delete, names, owner, flags, layouts, locks, reload,
** save, unload, write, counts and look-ups) are the per-kind rows of vq_exports_defn.def; the
** rows here are the common settings (comments, data type, deprecation, editable and incomplete
** flags) and the ones that do more than forward with the type number: the regex library of a
** definition, the metadata-item calls, the analysis calls and the info object. Of the definition
** at index (-800 for an index that names none): each settings _get fills its value (the comments
** document is the record's own), each _set stores it; _regexlib_name_get fills the name of the
** regex library the definition names (empty without one), _regexlib_name_set drops the old
** reference and registers the named library (its failure leaves the definition without one). The
** zmei rows read as the other kinds' (compare fills result 0, 1 or 2; copy fills index_dst, -1
** on failure; prereqs_get fills arr and sz, freed by prereqs_free). */
/* vq_patrn_defn_comments_get: Gives the comments document of the pattern-analysis definition at
** index; the document stays the definition's and must not be freed. -800 for an index out of
** range. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_patrn_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_patrn_defn_comments_set: Sets the pattern-analysis definition comments. Edit handles only
** (-501), shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_patrn_defn_datatype_index_get: Reads the pattern-analysis definition datatype index. Any
** handle, shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_patrn_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_patrn_defn_datatype_index_set: Sets the pattern-analysis definition datatype index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_patrn_defn_deprecated_info_get: Reads the pattern-analysis definition deprecated info. Any
** handle, shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated,
** replacement, or a code. */
VQ_API int vq_patrn_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_patrn_defn_deprecated_info_set: Sets the pattern-analysis definition deprecated info. Edit
** handles only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_patrn_defn_editable_flag_get: Reads the pattern-analysis definition editable flag. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_patrn_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_patrn_defn_incomplete_get: Reads the pattern-analysis definition incomplete. Any handle,
** shared lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_patrn_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_patrn_defn_incomplete_set: Sets the pattern-analysis definition incomplete. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_patrn_defn_regexlib_name_get: Reads the pattern-analysis definition regex library name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_patrn_defn_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_patrn_defn_regexlib_name_set: Sets the pattern-analysis definition regex library name. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_patrn_defn_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_patrn_defn_zmei_compare: Compares the pattern-analysis definition zmei. Any handle, no
** lock. Null result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_patrn_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_patrn_defn_zmei_copy: Copies the pattern-analysis definition zmei. Edit handles only
** (-501), shared lock. Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or
** a code. */
VQ_API int vq_patrn_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_patrn_defn_zmei_filename_get: Reads the pattern-analysis definition zmei filename. Any
** handle, no lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_patrn_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_patrn_defn_zmei_objname_get: Reads the pattern-analysis definition zmei objname. Any
** handle, no lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_patrn_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_patrn_defn_zmei_prereqs_free: Frees the pattern-analysis definition zmei prereqs. Any
** handle, no lock. Returns 0 or a code. */
VQ_API int vq_patrn_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_patrn_defn_zmei_prereqs_get: Reads the pattern-analysis definition zmei prereqs. Any
** handle, shared lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_patrn_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_patrn_defn_zmei_replace: Replaces the pattern-analysis definition zmei. Edit handles only
** (-501), shared lock. Returns 0 and fills items, or a code. */
VQ_API int vq_patrn_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* ======== vq_exports_patrn.def ======== */
/* The analysis: by name (surfaced only, or surfaced and not), by index, and by index with the
** info object (which may be none). The pattern comes back in the caller's 1028 bytes, in the
** session encoding. Each analyzes data under the pattern-analysis definition and writes its
** character pattern into pattern (-801 when no definition bears the name, -701 when the plain
** call finds one that is not surfaced, -800 for an index out of range, the conversion's code
** when data cannot be read). _by_index_with_info sets the info's matched flag when the
** definition names a regex library. _patrn_info_init makes an info object (matched 0; -600
** without memory), _patrn_info_matched_get fills matched, _patrn_info_free frees it. */
/* vq_pattern_analyze: Analyzes the pattern. Any handle, shared lock. Null patrn_defn, data,
** pattern: -802. Returns 0 and fills pattern, or a code. */
VQ_API int vq_pattern_analyze(vq_session* handle, const char* patrn_defn, const char* data, char* pattern);
/* vq_pattern_analyze_nonsurfaced: Analyzes the pattern nonsurfaced. Any handle, shared lock.
** Null patrn_defn, data, pattern: -802. Returns 0 and fills pattern, or a code. */
VQ_API int vq_pattern_analyze_nonsurfaced(vq_session* handle, const char* patrn_defn, const char* data, char* pattern);
/* vq_pattern_analyze_by_index: Analyzes the pattern by index. Any handle, shared lock. Null
** data, pattern: -802. Returns 0 and fills pattern, or a code. */
VQ_API int vq_pattern_analyze_by_index(vq_session* handle, uint32_t index, const char* data, char* pattern);
/* vq_pattern_analyze_by_index_with_info: Analyzes the pattern by index with info. Any handle,
** shared lock. Null data, pattern: -802. Returns 0 and fills pattern, or a code. */
VQ_API int vq_pattern_analyze_by_index_with_info(vq_session* handle, uint32_t index, const char* data, char* pattern, vq_patrn_info* info);
/* vq_patrn_info_init: Makes the pattern-analysis info. Any handle, no lock. Null patrn_info:
** -802. Returns 0 and fills patrn_info, or a code. */
VQ_API int vq_patrn_info_init(vq_session* handle, vq_patrn_info** patrn_info);
/* vq_patrn_info_matched_get: Reads the pattern-analysis info matched. Any handle, no lock. Null
** info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_patrn_info_matched_get(vq_session* handle, vq_patrn_info* info, uint32_t* matched);
/* vq_patrn_info_free: Frees the pattern-analysis info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_patrn_info_free(vq_session* handle, vq_patrn_info* info);
/* ======== vq_exports_match.def ======== */
/* Speller settings of match tokens. The definition and the token are addressed by index in the
** current locale; scheme names come back in the caller's 4100 bytes, in the session encoding.
** Preset levels are 0 High, 1 Medium, 2 Low and 3 Custom. The setters refuse a run-time handle
** and raise the definition's version to at least "9.1". */
/* vq_match_defn_speller_allowed_get: Gives whether match definitions may use the speller in this
** process (1) or not (0): the speller subsystem started and a speller configured. The first
** argument is not used. Any handle, shared lock. Null value: -802. Fills value. */
VQ_API int vq_match_defn_speller_allowed_get(vq_session* handle, uint32_t unused, uint32_t* value);
/* vq_match_defn_token_speller_case_insensitive_get: Reads the match definition token speller
** case insensitive. Any handle, shared lock. Null value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_match_defn_token_speller_case_insensitive_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* value);
/* vq_match_defn_token_speller_case_insensitive_set: Sets the match definition token speller case
** insensitive. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_case_insensitive_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t value);
/* vq_match_defn_token_speller_disable_rezizuz_get: Reads the match definition token speller
** disable phonetics rule set. Any handle, shared lock. Null value: -802. Returns 0 and fills
** value, or a code. */
VQ_API int vq_match_defn_token_speller_disable_rezizuz_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* value);
/* vq_match_defn_token_speller_disable_rezizuz_set: Sets the match definition token speller
** disable phonetics rule set. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_disable_rezizuz_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t value);
/* vq_match_defn_token_speller_known_words_scheme_get: Reads the match definition token speller
** known words scheme. Any handle, shared lock. Null sch_name: -802. Returns 0 and fills
** sch_name, or a code. */
VQ_API int vq_match_defn_token_speller_known_words_scheme_get(vq_session* handle, uint32_t index, uint32_t token_index, char* sch_name);
/* vq_match_defn_token_speller_known_words_scheme_set: Sets the match definition token speller
** known words scheme. Edit handles only (-501), shared lock. Null sch_name: -802. Returns 0 or a
** code. */
VQ_API int vq_match_defn_token_speller_known_words_scheme_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* sch_name);
/* vq_match_defn_token_speller_phonetic_model_scheme_get: Reads the match definition token
** speller phonetic model scheme. Any handle, shared lock. Null sch_name: -802. Returns 0 and
** fills sch_name, or a code. */
VQ_API int vq_match_defn_token_speller_phonetic_model_scheme_get(vq_session* handle, uint32_t index, uint32_t token_index, char* sch_name);
/* vq_match_defn_token_speller_phonetic_model_scheme_set: Sets the match definition token speller
** phonetic model scheme. Edit handles only (-501), shared lock. Null sch_name: -802. Returns 0
** or a code. */
VQ_API int vq_match_defn_token_speller_phonetic_model_scheme_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* sch_name);
/* vq_match_defn_token_speller_preset_params_create: Creates the match definition token speller
** preset params. Edit handles only (-501), shared lock. Null p: -802. Returns 0 and fills p, or
** a code. */
VQ_API int vq_match_defn_token_speller_preset_params_create(vq_session* handle, uint32_t phase_count, vq_speller_preset_params** p);
/* vq_match_defn_token_speller_preset_params_free: Frees the match definition token speller
** preset params. Edit handles only (-501), shared lock. Null p: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_preset_params_free(vq_session* handle, vq_speller_preset_params* p);
/* vq_match_defn_token_speller_preset_params_get: Reads the match definition token speller preset
** params. Any handle, shared lock. Null params: -802. Returns 0 and fills params, or a code. */
VQ_API int vq_match_defn_token_speller_preset_params_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t level, vq_speller_preset_params* params);
/* vq_match_defn_token_speller_preset_params_set: Sets the match definition token speller preset
** params. Edit handles only (-501), shared lock. Null params: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_preset_params_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t level, const vq_speller_preset_params* params);
/* vq_match_defn_token_speller_selected_preset_level_get: Reads the match definition token
** speller selected preset level. Any handle, shared lock. Null level: -802. Returns 0 and fills
** level, or a code. */
VQ_API int vq_match_defn_token_speller_selected_preset_level_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* level);
/* vq_match_defn_token_speller_selected_preset_level_set: Sets the match definition token speller
** selected preset level. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_selected_preset_level_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t level);
/* vq_match_defn_token_speller_sens_range_get: Reads the match definition token speller sens
** range. Any handle, shared lock. Null low, high: -802. Returns 0 and fills low, high, or a
** code. */
VQ_API int vq_match_defn_token_speller_sens_range_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* low, uint32_t* high);
/* vq_match_defn_token_speller_sens_range_set: Sets the match definition token speller sens
** range. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_sens_range_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t low, uint32_t high);
/* vq_match_defn_token_speller_used_get: Reads the match definition token speller used. Any
** handle, shared lock. Null value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_defn_token_speller_used_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* value);
/* vq_match_defn_token_speller_used_set: Sets the match definition token speller used. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_speller_used_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t value);
/* ======== vq_exports_match.def ======== */
/* The match info object: made by match_info_init, filled by the runs with info, read by the
** getters below and freed by match_info_free. No knowledge-base lock is taken. A getter first
** writes its start value, then gives -800 at the first index out of range. Texts come back in
** the caller's 1028 bytes (the two code texts: 1024), in the session encoding. */
/* vq_match_info_init: Makes the match info. Any handle, no lock. Null match_info: -802. Returns
** 0 and fills match_info, or a code. */
VQ_API int vq_match_info_init(vq_session* handle, vq_match_info** match_info);
/* vq_match_info_free: Frees the match info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_match_info_free(vq_session* handle, vq_match_info* match_info);
/* vq_match_info_preproc_string_get: Reads the match info preproc string. Any handle, no lock.
** Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_preproc_string_get(vq_session* handle, vq_match_info* match_info, char* value);
/* vq_match_info_preproc_rgx_info_get: Reads the match info preproc rgx info. Any handle, no
** lock. Null match_info, preprocessed_string, matched: -802. Returns 0 and fills
** preprocessed_string, matched, or a code. */
VQ_API int vq_match_info_preproc_rgx_info_get(vq_session* handle, vq_match_info* match_info, uint32_t regexlib, char* preprocessed_string, uint32_t* matched);
/* vq_match_info_any_preproc_rgx_matched_get: Reads the match info any preproc rgx matched. Any
** handle, no lock. Null match_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_match_info_any_preproc_rgx_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* matched);
/* vq_match_info_preproc_scheme_count_get: Counts the match info preproc scheme. Any handle, no
** lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_preproc_scheme_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_preproc_string_get_per_scheme: Reads the match info preproc string per scheme.
** Any handle, no lock. Null match_info, matched, value: -802. Returns 0 and fills matched,
** value, or a code. */
VQ_API int vq_match_info_preproc_string_get_per_scheme(vq_session* handle, vq_match_info* match_info, uint32_t scheme, uint32_t* matched, char* value);
/* vq_match_info_any_preproc_scheme_matched_get: Reads the match info any preproc scheme matched.
** Any handle, no lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_any_preproc_scheme_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* value);
/* vq_match_info_exact_match_flag_get: Reads the match info exact match flag. Any handle, no
** lock. Null info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_info_exact_match_flag_get(vq_session* handle, vq_match_info* info, uint32_t* flag);
/* vq_match_info_no_solution_flag_get: Reads the match info no solution flag. Any handle, no
** lock. Null info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_info_no_solution_flag_get(vq_session* handle, vq_match_info* info, uint32_t* flag);
/* vq_match_info_token_count_get: Counts the match info token. Any handle, no lock. Null
** match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_token_name_get: Reads the match info token name. Any handle, no lock. Null
** match_info, name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_info_token_name_get(vq_session* handle, vq_match_info* match_info, uint32_t token, char* name);
/* vq_match_info_token_value_get: Reads the match info token value. Any handle, no lock. Null
** match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t token, char* value);
/* vq_match_info_sig_token_count_get: Counts the match info sig token. Any handle, no lock. Null
** match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_sig_token_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_sig_token_name_get: Reads the match info sig token name. Any handle, no lock.
** Null match_info, name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_match_info_sig_token_name_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* name);
/* vq_match_info_sig_token_value_get: Reads the match info sig token value. Any handle, no lock.
** Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_sig_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_normal_token_value_get: Reads the match info normal token value. Any handle, no
** lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_normal_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_noise_token_value_get: Reads the match info noise token value. Any handle, no
** lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_noise_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_token_all_noise_flag_get: Reads the match info token all noise flag. Any handle,
** no lock. Null match_info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_info_token_all_noise_flag_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* flag);
/* vq_match_info_stdz_token_value_get: Reads the match info stdz token value. Any handle, no
** lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_stdz_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_trans_token_value_get: Reads the match info trans token value. Any handle, no
** lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_trans_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_phtx_token_value_get: Reads the match info phtx token value. Any handle, no
** lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_phtx_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_morph_analyzer_info_get: Reads the match info morphology analyzer info. Any
** handle, no lock. Null match_info, info: -802. Returns 0 and fills info, or a code. */
VQ_API int vq_match_info_morph_analyzer_info_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, vq_morph_analyzer_info** info);
/* vq_match_info_token_norm_regex_count_get: Counts the match info token norm regex. Any handle,
** no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_norm_regex_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_noise_vocab_count_get: Counts the match info token noise vocabulary. Any
** handle, no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_noise_vocab_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_stdz_scheme_count_get: Counts the match info token stdz scheme. Any
** handle, no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_stdz_scheme_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_trans_regex_count_get: Counts the match info token trans regex. Any
** handle, no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_trans_regex_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_rezizuz_count_get: Counts the match info token phonetics rule set. Any
** handle, no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_rezizuz_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_spell_suggestion_count_get: Counts the match info spell suggestion. Any handle,
** no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_spell_suggestion_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t* count);
/* vq_match_info_spell_token_value_get: Reads the match info spell token value. Any handle, no
** lock. Null match_info, value, prewt, score: -802. Returns 0 and fills value, prewt, score, or
** a code. */
VQ_API int vq_match_info_spell_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t candidate, char* value, double* prewt, double* score);
/* vq_match_info_match_uppercased_token_value_get: Reads the match info match uppercased token
** value. Any handle, no lock. Null match_info, value, score: -802. Returns 0 and fills value,
** score, or a code. */
VQ_API int vq_match_info_match_uppercased_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t candidate, char* value, double* score);
/* vq_match_info_token_rezizuz_skipped_get: Reads the match info token phonetics rule set
** skipped. Any handle, no lock. Null match_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_match_info_token_rezizuz_skipped_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t candidate, uint32_t* value);
/* vq_match_info_normal_token_value_get_per_regex: Reads the match info normal token value per
** regex. Any handle, no lock. Null match_info, matched, value, score: -802. Returns 0 and fills
** matched, value, score, or a code. */
VQ_API int vq_match_info_normal_token_value_get_per_regex(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t regexlib, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_noise_token_value_get_per_vocab: Reads the match info noise token value per
** vocab. Any handle, no lock. Null match_info, matched, value, score: -802. Returns 0 and fills
** matched, value, score, or a code. */
VQ_API int vq_match_info_noise_token_value_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_token_all_noise_flag_get_per_vocab: Reads the match info token all noise flag
** per vocab. Any handle, no lock. Null match_info, flag: -802. Returns 0 and fills flag, or a
** code. */
VQ_API int vq_match_info_token_all_noise_flag_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t* flag);
/* vq_match_info_filtered_word_count_get_per_vocab: Counts the match info filtered word per
** vocab. Any handle, no lock. Null match_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_match_info_filtered_word_count_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t* value);
/* vq_match_info_filtered_word_get_per_vocab: Reads the match info filtered word per vocab. Any
** handle, no lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_filtered_word_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t word, char* value);
/* vq_match_info_stdz_token_value_get_per_scheme: Reads the match info stdz token value per
** scheme. Any handle, no lock. Null match_info, matched, value, score: -802. Returns 0 and fills
** matched, value, score, or a code. */
VQ_API int vq_match_info_stdz_token_value_get_per_scheme(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t scheme, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_trans_token_value_get_per_regex: Reads the match info trans token value per
** regex. Any handle, no lock. Null match_info, matched, value, score: -802. Returns 0 and fills
** matched, value, score, or a code. */
VQ_API int vq_match_info_trans_token_value_get_per_regex(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t regexlib, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_phtx_token_value_get_per_rezizuz: Reads the match info phtx token value per
** rezizuz. Any handle, no lock. Null match_info, matched, value, score: -802. Returns 0 and
** fills matched, value, score, or a code. */
VQ_API int vq_match_info_phtx_token_value_get_per_rezizuz(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t library, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_any_regex_matched_per_token_get: Reads the match info any regex matched per
** token. Any handle, no lock. Null match_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_match_info_any_regex_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_noise_vocab_matched_per_token_get: Reads the match info any noise vocabulary
** matched per token. Any handle, no lock. Null match_info, value: -802. Returns 0 and fills
** value, or a code. */
VQ_API int vq_match_info_any_noise_vocab_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_stdz_scheme_matched_per_token_get: Reads the match info any stdz scheme
** matched per token. Any handle, no lock. Null match_info, value: -802. Returns 0 and fills
** value, or a code. */
VQ_API int vq_match_info_any_stdz_scheme_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_trans_regex_matched_per_token_get: Reads the match info any trans regex
** matched per token. Any handle, no lock. Null match_info, value: -802. Returns 0 and fills
** value, or a code. */
VQ_API int vq_match_info_any_trans_regex_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_phtx_matched_per_token_get: Reads the match info any phtx matched per token.
** Any handle, no lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_any_phtx_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_token_rule_count_get: Counts the match info token rule. Any handle, no lock.
** Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_token_rule_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_token_rule_info_get: Reads the match info token rule info. Any handle, no lock.
** Null match_info, matched, score: -802. Returns 0 and fills matched, score, or a code. */
VQ_API int vq_match_info_token_rule_info_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t* matched, double* score);
/* vq_match_info_any_token_rule_matched_get: Reads the match info any token rule matched. Any
** handle, no lock. Null match_info, nondefault_matched, default_matched: -802. Returns 0 and
** fills nondefault_matched, default_matched, or a code. */
VQ_API int vq_match_info_any_token_rule_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* nondefault_matched, uint32_t* default_matched);
/* vq_match_info_token_default_rule_matched_get: Reads the match info token default rule matched.
** Any handle, no lock. Null match_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_match_info_token_default_rule_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* matched);
/* vq_match_info_position_get: Reads the match info position. Any handle, no lock. Null
** match_info, replace: -802. Returns 0 and fills replace, or a code. */
VQ_API int vq_match_info_position_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t sig_token, int32_t* replace);
/* vq_match_info_output_suggestion_count_get: Counts the match info output suggestion. Any
** handle, no lock. Null match_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_info_output_suggestion_count_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t* count);
/* vq_match_info_unencoded_string_get: Reads the match info unencoded string. Any handle, no
** lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_unencoded_string_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, char* value);
/* vq_match_info_encoded_string_get: Reads the match info encoded string. Any handle, no lock.
** Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_encoded_string_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, char* value);
/* vq_match_info_encoded_string_isdup_get: Reads the match info encoded string isdup. Any handle,
** no lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_encoded_string_isdup_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, uint32_t* value);
/* vq_match_info_match_string_passed_get: Reads the match info match string passed. Any handle,
** no lock. Null match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_match_string_passed_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, uint32_t* value);
/* vq_match_info_string_score_get: Reads the match info string score. Any handle, no lock. Null
** match_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_match_info_string_score_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, double* value);
/* ======== vq_exports_match.def ======== */
/* Match codes: the encoding of a code in place (the result is its length in bytes), and the
** caller's multicode output of a definition found by name, surfaced or not. _match_encode
** encodes matchcode in place and answers the bytes of the result (0 for none).
** _match_multicode_output_create makes an output with room for every entry the definition named
** match_defn can give and fills output (-600 with its message without memory; the definition's
** look-up failure otherwise); _match_multicode_output_destroy frees it (none: 0). */
/* vq_match_encode: Matches encode. Any handle, shared lock. Null matchcode: -802. Returns 0 and
** fills matchcode, or a code. */
VQ_API int vq_match_encode(vq_session* handle, char* matchcode);
/* vq_match_multicode_output_create: Creates the match multicode output. Any handle, shared lock.
** Null match_defn, output: -802. Returns 0 and fills output, or a code. */
VQ_API int vq_match_multicode_output_create(vq_session* handle, const char* match_defn, vq_match_multicode_output* output);
/* vq_match_multicode_output_destroy: Destroys the match multicode output. Any handle, shared
** lock. Returns 0 or a code. */
VQ_API int vq_match_multicode_output_destroy(vq_session* handle, vq_match_multicode_output output);
/* ======== vq_exports_match.def ======== */
/* Editing of match definitions: the common settings, the threshold, the code length (four times
** the definition's length in characters) and the sort-words flag, the tokens' sensitivity table,
** category upper-casing and default categories (abbreviations in the caller's 128 bytes), and
** the combination rules (texts in and out through 1028 bytes). The used and weight setters of a
** rule also run on a run-time handle. Of the match definition at index (-800 for an index,
** token, rule, condition or entry that names none): each _get fills its value (texts emptied
** first), each _set stores it under the definition's write lock and raises its version as the
** setting needs (a failed raise leaves the value as it was). _matchcode_length_get fills the
** code length; _token_sensitivity_info_set changes one row of a token's sensitivity table and
** the code length follows the largest stop of every active token; the default-category rows keep
** the get/set/count/add/delete pattern; _token_combination_rule_add appends an empty rule and
** fills rule_index, _condition_add appends a token and category condition to a rule, the other
** rule rows read and set its conditions, position, sensitivity range, used switch and weight. */
/* vq_match_defn_comments_get: Reads the match definition comments. Any handle, shared lock. Null
** comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_match_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_match_defn_comments_set: Sets the match definition comments. Edit handles only (-501),
** shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_match_defn_datatype_index_get: Reads the match definition datatype index. Any handle,
** shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_match_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_match_defn_datatype_index_set: Sets the match definition datatype index. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_match_defn_deprecated_info_get: Reads the match definition deprecated info. Any handle,
** shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated, replacement,
** or a code. */
VQ_API int vq_match_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_match_defn_deprecated_info_set: Sets the match definition deprecated info. Edit handles
** only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_match_defn_editable_flag_get: Reads the match definition editable flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_match_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_match_defn_incomplete_get: Reads the match definition incomplete. Any handle, shared lock.
** Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_match_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_match_defn_incomplete_set: Sets the match definition incomplete. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_match_defn_incoming_tokenize_defn_index_get: Reads the match definition incoming tokenize
** definition index. Any handle, shared lock. Null is_extract, tok_def_idx: -802. Returns 0 and
** fills is_extract, tok_def_idx, or a code. */
VQ_API int vq_match_defn_incoming_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* tok_def_idx);
/* vq_match_defn_final_score_threshold_get: Reads the match definition final score threshold. Any
** handle, shared lock. Null thresh: -802. Returns 0 and fills thresh, or a code. */
VQ_API int vq_match_defn_final_score_threshold_get(vq_session* handle, uint32_t index, double* thresh);
/* vq_match_defn_final_score_threshold_set: Sets the match definition final score threshold. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_final_score_threshold_set(vq_session* handle, uint32_t index, double thresh);
/* vq_match_defn_matchcode_length_get: Reads the match definition matchcode length. Any handle,
** shared lock. Null len: -802. Returns 0 and fills len, or a code. */
VQ_API int vq_match_defn_matchcode_length_get(vq_session* handle, uint32_t index, uint32_t* len);
/* vq_match_defn_sort_words_flag_get: Reads the match definition sort words flag. Any handle,
** shared lock. Null sort_words: -802. Returns 0 and fills sort_words, or a code. */
VQ_API int vq_match_defn_sort_words_flag_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* sort_words);
/* vq_match_defn_sort_words_flag_set: Sets the match definition sort words flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_sort_words_flag_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_match_defn_weight_score_by_sensitivity_get: Reads the match definition weight score by
** sensitivity. Any handle, shared lock. Null val: -802. Returns 0 and fills val, or a code. */
VQ_API int vq_match_defn_weight_score_by_sensitivity_get(vq_session* handle, uint32_t index, uint32_t* val);
/* vq_match_defn_weight_score_by_sensitivity_set: Sets the match definition weight score by
** sensitivity. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_weight_score_by_sensitivity_set(vq_session* handle, uint32_t index, uint32_t val);
/* vq_match_defn_token_sensitivity_info_get: Reads the match definition token sensitivity info.
** Any handle, shared lock. Null sense, start, stop: -802. Returns 0 and fills sense, start,
** stop, or a code. */
VQ_API int vq_match_defn_token_sensitivity_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t sens_index, uint32_t* sense, uint32_t* start, uint32_t* stop);
/* vq_match_defn_token_sensitivity_info_set: Sets the match definition token sensitivity info.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_sensitivity_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t sens_index, uint32_t start, uint32_t stop);
/* vq_match_defn_token_cat_automatic_uppercasing_get: Reads the match definition token category
** automatic uppercasing. Any handle, shared lock. Null auto_upper: -802. Returns 0 and fills
** auto_upper, or a code. */
VQ_API int vq_match_defn_token_cat_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* auto_upper);
/* vq_match_defn_token_cat_automatic_uppercasing_set: Sets the match definition token category
** automatic uppercasing. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t auto_upper);
/* vq_match_defn_token_default_category_add: Adds the match definition token default category.
** Edit handles only (-501), shared lock. Null cat_idx: -802. Returns 0 and fills cat_idx, or a
** code. */
VQ_API int vq_match_defn_token_default_category_add(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* cat_idx);
/* vq_match_defn_token_default_category_count_get: Counts the match definition token default
** category. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_default_category_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_default_category_delete: Deletes the match definition token default
** category. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_default_category_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_default_category_info_get: Reads the match definition token default
** category info. Any handle, shared lock. Null abbrev, like: -802. Returns 0 and fills abbrev,
** like, or a code. */
VQ_API int vq_match_defn_token_default_category_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* abbrev, uint32_t* like);
/* vq_match_defn_token_default_category_info_set: Sets the match definition token default
** category info. Edit handles only (-501), shared lock. Null abbrev: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_default_category_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* abbrev, uint32_t like);
/* vq_match_defn_token_default_categories_delete_all: Deletes the match definition token default
** categories all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_default_categories_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_combination_rule_add: Adds the match definition token combination rule.
** Edit handles only (-501), shared lock. Null rule_index: -802. Returns 0 and fills rule_index,
** or a code. */
VQ_API int vq_match_defn_token_combination_rule_add(vq_session* handle, uint32_t index, uint32_t* rule_index);
/* vq_match_defn_token_combination_rule_count_get: Counts the match definition token combination
** rule. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_combination_rule_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_token_combination_rules_delete_all: Deletes the match definition token
** combination rules all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_rules_delete_all(vq_session* handle, uint32_t index);
/* vq_match_defn_token_combination_rule_condition_add: Adds the match definition token
** combination rule condition. Edit handles only (-501), shared lock. Null token, cat,
** cond_index: -802. Returns 0 and fills cond_index, or a code. */
VQ_API int vq_match_defn_token_combination_rule_condition_add(vq_session* handle, uint32_t index, uint32_t rule_index, const char* token, const char* cat, uint32_t like, uint32_t negate, uint32_t* cond_index);
/* vq_match_defn_token_combination_rule_condition_get: Reads the match definition token
** combination rule condition. Any handle, shared lock. Null token, cat, like, negate: -802.
** Returns 0 and fills token, cat, like, negate, or a code. */
VQ_API int vq_match_defn_token_combination_rule_condition_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t cond_index, char* token, char* cat, uint32_t* like, uint32_t* negate);
/* vq_match_defn_token_combination_rule_condition_set: Sets the match definition token
** combination rule condition. Edit handles only (-501), shared lock. Null token, cat: -802.
** Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_rule_condition_set(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t cond_index, const char* token, const char* cat, uint32_t like, uint32_t negate);
/* vq_match_defn_token_combination_rule_conditions_count_get: Counts the match definition token
** combination rule conditions. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_match_defn_token_combination_rule_conditions_count_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t* count);
/* vq_match_defn_token_combination_rule_conditions_delete_all: Deletes the match definition token
** combination rule conditions all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_rule_conditions_delete_all(vq_session* handle, uint32_t index, uint32_t rule_index);
/* vq_match_defn_token_combination_rule_position_get: Reads the match definition token
** combination rule position. Any handle, shared lock. Null position, token: -802. Returns 0 and
** fills token, or a code. */
VQ_API int vq_match_defn_token_combination_rule_position_get(vq_session* handle, uint32_t index, uint32_t rule_index, const char* position, char* token);
/* vq_match_defn_token_combination_rule_position_set: Sets the match definition token combination
** rule position. Edit handles only (-501), shared lock. Null position, token: -802. Returns 0 or
** a code. */
VQ_API int vq_match_defn_token_combination_rule_position_set(vq_session* handle, uint32_t index, uint32_t rule_index, const char* position, const char* token);
/* vq_match_defn_token_combination_rule_sensitivities_get: Reads the match definition token
** combination rule sensitivities. Any handle, shared lock. Null sens_lo, sens_hi: -802. Returns
** 0 and fills sens_lo, sens_hi, or a code. */
VQ_API int vq_match_defn_token_combination_rule_sensitivities_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t* sens_lo, uint32_t* sens_hi);
/* vq_match_defn_token_combination_rule_sensitivities_set: Sets the match definition token
** combination rule sensitivities. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_rule_sensitivities_set(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t sens_lo, uint32_t sens_hi);
/* vq_match_defn_token_combination_rule_used_get: Reads the match definition token combination
** rule used. Any handle, shared lock. Null val: -802. Returns 0 and fills val, or a code. */
VQ_API int vq_match_defn_token_combination_rule_used_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t* val);
/* vq_match_defn_token_combination_rule_used_set: Sets the match definition token combination
** rule used. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_rule_used_set(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t val);
/* vq_match_defn_token_combination_rule_weight_get: Reads the match definition token combination
** rule weight. Any handle, shared lock. Null wt: -802. Returns 0 and fills wt, or a code. */
VQ_API int vq_match_defn_token_combination_rule_weight_get(vq_session* handle, uint32_t index, uint32_t rule_index, double* wt);
/* vq_match_defn_token_combination_rule_weight_set: Sets the match definition token combination
** rule weight. Any handle, shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_rule_weight_set(vq_session* handle, uint32_t index, uint32_t rule_index, double wt);
/* vq_match_defn_token_combination_default_rule_weight_get: Reads the match definition token
** combination default rule weight. Any handle, shared lock. Null val: -802. Returns 0 and fills
** val, or a code. */
VQ_API int vq_match_defn_token_combination_default_rule_weight_get(vq_session* handle, uint32_t index, uint32_t* val);
/* vq_match_defn_token_combination_default_rule_weight_set: Sets the match definition token
** combination default rule weight. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_default_rule_weight_set(vq_session* handle, uint32_t index, uint32_t val);
/* vq_match_defn_token_combination_skip_default_app_get: Reads the match definition token
** combination skip default app. Any handle, shared lock. Null def: -802. Returns 0 and fills
** def, or a code. */
VQ_API int vq_match_defn_token_combination_skip_default_app_get(vq_session* handle, uint32_t index, uint32_t* def);
/* vq_match_defn_token_combination_skip_default_app_set: Sets the match definition token
** combination skip default app. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_skip_default_app_set(vq_session* handle, uint32_t index, uint32_t def);
/* vq_match_defn_token_combination_skip_default_def_get: Reads the match definition token
** combination skip default def. Any handle, shared lock. Null def: -802. Returns 0 and fills
** def, or a code. */
VQ_API int vq_match_defn_token_combination_skip_default_def_get(vq_session* handle, uint32_t index, uint32_t* def);
/* vq_match_defn_token_combination_skip_default_def_set: Sets the match definition token
** combination skip default def. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_combination_skip_default_def_set(vq_session* handle, uint32_t index, uint32_t def);
/* ======== vq_exports_match.def ======== */
/* Match-code runs. Each computes the match codes of a text (or of parsed token records) under a
** match definition named surfaced, by any name or by index in the current locale, at one or more
** sensitivities; codes come back encoded in the session encoding in buffers of (code length + 1)
** x 4 bytes, or as candidate lists in multicode outputs. 101: the text had no parse solution.
** Also the exact code of a text and the highest sensitivity at which two texts share a code. The
** variants of vq_match and vq_match_multicode: _nonsurfaced finds the definition surfaced or
** not; _by_index takes the definition's index (-800 out of range); _with_info also fills the
** caller's info object; _multiple_sens writes one code per sensitivity into matchcodes; _parsed
** codes token records (token_count of them) instead of a text, its by-name forms passing no
** warning on. The failures are those of vq_match. _match_exact writes the exact code of data cut
** or padded to code_length (_no_pad: not padded). _match_sensitivity_threshold_get fills sens
** with the highest sensitivity from 95 down to 50 in steps of 5 at which data1 and data2 get the
** same code (with wildcard, codes equal but for wildcard positions) and writes that code into
** matchcode when one is given (sens 0 when none). */
/* vq_match: Writes the match code of data at one sensitivity under the surfaced match definition
** of that name into matchcode (1028 bytes hold any definition's code), after filling it with the
** placeholder. -801 when no surfaced definition bears the name, -301 when the definition lacks a
** part its run needs, -800 when the code does not fit, the conversion's code when data cannot be
** read. Any handle, shared lock. Null match_defn, data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode);
/* vq_match_nonsurfaced: Matches nonsurfaced. Any handle, shared lock. Null match_defn, data,
** matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode);
/* vq_match_by_index: Matches by index. Any handle, shared lock. Null data, matchcode: -802.
** Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_by_index(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, char* matchcode);
/* vq_match_with_info: Matches with info. Any handle, shared lock. Null match_defn, data,
** matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_with_info(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode, vq_match_info* match_info);
/* vq_match_with_info_nonsurfaced: Matches with info nonsurfaced. Any handle, shared lock. Null
** match_defn, data, matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_with_info_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode, vq_match_info* match_info);
/* vq_match_by_index_with_info: Matches by index with info. Any handle, shared lock. Null data,
** matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_by_index_with_info(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, char* matchcode, vq_match_info* match_info);
/* vq_match_multiple_sens: Matches multiple sens. Any handle, shared lock. Null match_defn,
** sensitivities, data, matchcodes: -802. Returns 0 and fills matchcodes, or a code. */
VQ_API int vq_match_multiple_sens(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const char* data, char** matchcodes);
/* vq_match_multiple_sens_by_index: Matches multiple sens by index. Any handle, shared lock. Null
** sensitivities, data, matchcodes: -802. Returns 0 and fills matchcodes, or a code. */
VQ_API int vq_match_multiple_sens_by_index(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const char* data, char** matchcodes);
/* vq_match_multicode: As vq_match, giving every code the definition's rules make (one per
** combination of token candidates) in the output made by vq_match_multicode_output_create, *num
** the entries written. -802 when the output is smaller than the definition's entries in use; the
** failures of vq_match otherwise. Any handle, shared lock. Null match_defn, data, matchcodes,
** num: -802. Fills matchcodes, num. */
VQ_API int vq_match_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_multicode_nonsurfaced: Matches multicode nonsurfaced. Any handle, shared lock. Null
** match_defn, data, matchcodes, num: -802. Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_by_index_multicode: Matches by index multicode. Any handle, shared lock. Null data,
** matchcodes, num: -802. Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_by_index_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_with_info_multicode: Matches with info multicode. Any handle, shared lock. Null
** match_defn, data, matchcodes, num: -802. Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_with_info_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_with_info_multicode_nonsurfaced: Matches with info multicode nonsurfaced. Any handle,
** shared lock. Null match_defn, data, matchcodes, num: -802. Returns 0 and fills matchcodes,
** num, or a code. */
VQ_API int vq_match_with_info_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_by_index_with_info_multicode: Matches by index with info multicode. Any handle,
** shared lock. Null data, matchcodes, num: -802. Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_by_index_with_info_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_multiple_sens_multicode: Matches multiple sens multicode. Any handle, shared lock.
** Null match_defn, sensitivities, data, matchcodes, num: -802. Returns 0 and fills matchcodes,
** num, or a code. */
VQ_API int vq_match_multiple_sens_multicode(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_multiple_sens_by_index_multicode: Matches multiple sens by index multicode. Any
** handle, shared lock. Null sensitivities, data, matchcodes, num: -802. Returns 0 and fills
** matchcodes, num, or a code. */
VQ_API int vq_match_multiple_sens_by_index_multicode(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed: Matches parsed. Any handle, shared lock. Null match_defn, input_array,
** matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_parsed(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode);
/* vq_match_parsed_nonsurfaced: Matches parsed nonsurfaced. Any handle, shared lock. Null
** match_defn, input_array, matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_parsed_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode);
/* vq_match_parsed_by_index: Matches parsed by index. Any handle, shared lock. Null input_array,
** matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_parsed_by_index(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode);
/* vq_match_parsed_with_info: Matches parsed with info. Any handle, shared lock. Null match_defn,
** input_array, matchcode: -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_parsed_with_info(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode, vq_match_info* match_info);
/* vq_match_parsed_with_info_nonsurfaced: Matches parsed with info nonsurfaced. Any handle,
** shared lock. Null match_defn, input_array, matchcode: -802. Returns 0 and fills matchcode, or
** a code. */
VQ_API int vq_match_parsed_with_info_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode, vq_match_info* match_info);
/* vq_match_parsed_multicode: Matches parsed multicode. Any handle, shared lock. Null match_defn,
** input_array, matchcodes, num: -802. Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_parsed_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed_multicode_nonsurfaced: Matches parsed multicode nonsurfaced. Any handle,
** shared lock. Null match_defn, input_array, matchcodes, num: -802. Returns 0 and fills
** matchcodes, num, or a code. */
VQ_API int vq_match_parsed_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed_by_index_multicode: Matches parsed by index multicode. Any handle, shared
** lock. Null input_array, matchcodes, num: -802. Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_parsed_by_index_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed_with_info_multicode: Matches parsed with info multicode. Any handle, shared
** lock. Null match_defn, input_array, matchcodes, num: -802. Returns 0 and fills matchcodes,
** num, or a code. */
VQ_API int vq_match_parsed_with_info_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_parsed_with_info_multicode_nonsurfaced: Matches parsed with info multicode
** nonsurfaced. Any handle, shared lock. Null match_defn, input_array, matchcodes, num: -802.
** Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_parsed_with_info_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_multiple_sens_parsed: Matches multiple sens parsed. Any handle, shared lock. Null
** match_defn, sensitivities, token_array, matchcodes: -802. Returns 0 and fills matchcodes, or a
** code. */
VQ_API int vq_match_multiple_sens_parsed(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, char** matchcodes);
/* vq_match_multiple_sens_parsed_by_index: Matches multiple sens parsed by index. Any handle,
** shared lock. Null sensitivities, token_array, matchcodes: -802. Returns 0 and fills
** matchcodes, or a code. */
VQ_API int vq_match_multiple_sens_parsed_by_index(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, char** matchcodes);
/* vq_match_multiple_sens_parsed_multicode: Matches multiple sens parsed multicode. Any handle,
** shared lock. Null match_defn, sensitivities, token_array, matchcodes, num: -802. Returns 0 and
** fills matchcodes, num, or a code. */
VQ_API int vq_match_multiple_sens_parsed_multicode(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_multiple_sens_parsed_by_index_multicode: Matches multiple sens parsed by index
** multicode. Any handle, shared lock. Null sensitivities, token_array, matchcodes, num: -802.
** Returns 0 and fills matchcodes, num, or a code. */
VQ_API int vq_match_multiple_sens_parsed_by_index_multicode(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_exact: Matches exact. Any handle, shared lock. Null data, matchcode: -802. Returns 0
** and fills matchcode, or a code. */
VQ_API int vq_match_exact(vq_session* handle, const char* data, uint32_t code_length, char* matchcode);
/* vq_match_exact_no_pad: Matches exact no pad. Any handle, shared lock. Null data, matchcode:
** -802. Returns 0 and fills matchcode, or a code. */
VQ_API int vq_match_exact_no_pad(vq_session* handle, const char* data, uint32_t code_length, char* matchcode);
/* vq_match_sensitivity_threshold_get: Reads the match sensitivity threshold. Any handle, shared
** lock. Null data1, data2, sens: -802. Returns 0 and fills sens, matchcode, or a code. */
VQ_API int vq_match_sensitivity_threshold_get(vq_session* handle, uint32_t defn_index, const char* data1, const char* data2, int wildcard, uint32_t* sens, char* matchcode);
/* ======== vq_exports_match.def ======== */
/* The library lists of a match token: noise vocabularies, phonetics rule sets, transformation
** regex libraries and standardization schemes, each with a sensitivity range (high before low in
** the add and set calls; 0 to 100 read where there is none), vocabularies with their stop flags
** and fuzzy-lookup parameters and categories, and the categorization and
** categorization-normalization regex libraries. Library names go in through at most 1024
** characters and come back in the caller's 4100 bytes (categorization items: 16385), fuzzy
** categories in 1028 and category abbreviations in 128, all in the session encoding. Unknown
** library names give -400; an index past a list gives -800. */
/* vq_match_defn_token_noise_vocab_add: Adds the match definition token noise vocabulary. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_noise_vocab_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_noise_vocab_count_get: Counts the match definition token noise vocabulary.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_noise_vocab_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_noise_vocab_info_get: Reads the match definition token noise vocabulary
** info. Any handle, shared lock. Null name, sens_hi, sens_lo: -802. Returns 0 and fills name,
** sens_hi, sens_lo, or a code. */
VQ_API int vq_match_defn_token_noise_vocab_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_noise_vocab_info_set: Sets the match definition token noise vocabulary
** info. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_noise_vocab_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_noise_vocabs_delete_all: Deletes the match definition token noise vocabs
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_noise_vocabs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_rezizuz_lib_add: Adds the match definition token phonetics rule set lib.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_rezizuz_lib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_rezizuz_lib_count_get: Counts the match definition token phonetics rule
** set lib. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_rezizuz_lib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_rezizuz_lib_info_get: Reads the match definition token phonetics rule set
** lib info. Any handle, shared lock. Null name, sens_hi, sens_lo: -802. Returns 0 and fills
** name, sens_hi, sens_lo, or a code. */
VQ_API int vq_match_defn_token_rezizuz_lib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_rezizuz_lib_info_set: Sets the match definition token phonetics rule set
** lib info. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_rezizuz_lib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_rezizuz_libs_delete_all: Deletes the match definition token phonetics rule
** set libs all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_rezizuz_libs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_regexlib_info_get: Reads the match definition token regex library info.
** Any handle, shared lock. Null name, sens_hi, sens_lo: -802. Returns 0 and fills name, sens_hi,
** sens_lo, or a code. */
VQ_API int vq_match_defn_token_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_trans_regexlib_add: Adds the match definition token trans regex library.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_trans_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_trans_regexlib_count_get: Counts the match definition token trans regex
** library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_trans_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_trans_regexlib_info_get: Reads the match definition token trans regex
** library info. Any handle, shared lock. Null name, sens_hi, sens_lo: -802. Returns 0 and fills
** name, sens_hi, sens_lo, or a code. */
VQ_API int vq_match_defn_token_trans_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_trans_regexlib_info_set: Sets the match definition token trans regex
** library info. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_trans_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_trans_regexlib_delete_all: Deletes the match definition token trans regex
** library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_trans_regexlib_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_stdz_scheme_add: Adds the match definition token stdz scheme. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_stdz_scheme_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t options, uint32_t disable_phtx, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_stdz_scheme_count_get: Counts the match definition token stdz scheme. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_stdz_scheme_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_stdz_scheme_info_get: Reads the match definition token stdz scheme info.
** Any handle, shared lock. Null name, options, disable_phtx, sens_hi, sens_lo: -802. Returns 0
** and fills name, options, disable_phtx, sens_hi, sens_lo, or a code. */
VQ_API int vq_match_defn_token_stdz_scheme_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* options, uint32_t* disable_phtx, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_stdz_scheme_info_set: Sets the match definition token stdz scheme info.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_stdz_scheme_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t options, uint32_t disable_phtx, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_stdz_schemes_delete_all: Deletes the match definition token stdz schemes
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_stdz_schemes_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_vocabulary_add: Adds the match definition token vocabulary. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_vocabulary_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t stop, uint32_t fuzzy_enabled, uint32_t fuzzy_threshold);
/* vq_match_defn_token_vocabulary_count_get: Counts the match definition token vocabulary. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_vocabulary_info_get: Reads the match definition token vocabulary info. Any
** handle, shared lock. Null name, stop, fuzzy_enabled, fuzzy_threshold: -802. Returns 0 and
** fills name, stop, fuzzy_enabled, fuzzy_threshold, or a code. */
VQ_API int vq_match_defn_token_vocabulary_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* stop, uint32_t* fuzzy_enabled, uint32_t* fuzzy_threshold);
/* vq_match_defn_token_vocabulary_info_set: Sets the match definition token vocabulary info. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_vocabulary_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t stop, uint32_t fuzzy_enabled, uint32_t fuzzy_threshold);
/* vq_match_defn_token_vocabulary_delete: Deletes the match definition token vocabulary. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_vocabulary_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_vocabulary_delete_all: Deletes the match definition token vocabulary all.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_vocabulary_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add: Adds the match definition token fuzzy
** vocabulary lookup params category. Edit handles only (-501), shared lock. Null abbr: -802.
** Returns 0 or a code. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index, const char* abbr);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get: Counts the match definition token
** fuzzy vocabulary lookup params category. Any handle, shared lock. Null count: -802. Returns 0
** and fills count, or a code. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index, uint32_t* count);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get: Reads the match definition token fuzzy
** vocabulary lookup params category. Any handle, shared lock. Null abbr: -802. Returns 0 and
** fills abbr, or a code. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index, uint32_t cat_index, char* abbr);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cats_delete_all: Deletes the match definition
** token fuzzy vocabulary lookup params categories all. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index);
/* vq_match_defn_token_cat_regexlib_add: Adds the match definition token category regex library.
** Edit handles only (-501), shared lock. Null abbrev, name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* abbrev, uint32_t like, const char* name, uint32_t stop);
/* vq_match_defn_token_cat_regexlib_count_get: Counts the match definition token category regex
** library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_token_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_cat_regexlib_info_get: Reads the match definition token category regex
** library info. Any handle, shared lock. Null name, abbrev, like, stop: -802. Returns 0 and
** fills name, abbrev, like, stop, or a code. */
VQ_API int vq_match_defn_token_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, char* abbrev, uint32_t* like, uint32_t* stop);
/* vq_match_defn_token_cat_regexlib_info_set: Sets the match definition token category regex
** library info. Edit handles only (-501), shared lock. Null abbrev, name: -802. Returns 0 or a
** code. */
VQ_API int vq_match_defn_token_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* abbrev, uint32_t like, const char* name, uint32_t stop);
/* vq_match_defn_token_cat_regexlib_delete: Deletes the match definition token category regex
** library. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_cat_regexlibs_delete_all: Deletes the match definition token category
** regexlibs all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_cat_norm_regexlib_add: Adds the match definition token category norm regex
** library. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_match_defn_token_cat_norm_regexlib_count_get: Counts the match definition token category
** norm regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_cat_norm_regexlib_info_get: Reads the match definition token category norm
** regex library info. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a
** code. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name);
/* vq_match_defn_token_cat_norm_regexlib_info_set: Sets the match definition token category norm
** regex library info. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a
** code. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name);
/* vq_match_defn_token_cat_norm_regexlib_delete: Deletes the match definition token category norm
** regex library. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_cat_norm_regexlibs_delete_all: Deletes the match definition token category
** norm regexlibs all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_token_cat_norm_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* ======== vq_exports_match.def ======== */
/* The pre-processing schemes of a match definition: each registered by name with its options
** word (bit 0 element scheme, bit 1 case-insensitive) when added; names come back in the
** caller's 4100 bytes, in the session encoding. An index past the list gives -800. Of the match
** definition at index: _add registers the named scheme with its options and appends it;
** _count_get fills their number; _info_get fills the name and options at position; _set replaces
** them (the new scheme registered before the old one goes); _delete_all drops them. */
/* vq_match_defn_scheme_add: Adds the match definition scheme. Edit handles only (-501), shared
** lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_scheme_add(vq_session* handle, uint32_t index, const char* name, uint32_t options);
/* vq_match_defn_scheme_count_get: Counts the match definition scheme. Any handle, shared lock.
** Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_match_defn_scheme_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_scheme_info_get: Reads the match definition scheme info. Any handle, shared
** lock. Null name, options: -802. Returns 0 and fills name, options, or a code. */
VQ_API int vq_match_defn_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* options);
/* vq_match_defn_scheme_info_set: Sets the match definition scheme info. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_match_defn_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t options);
/* vq_match_defn_schemes_delete_all: Deletes the match definition schemes all. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_match_defn_schemes_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_match.def ======== */
/* Match definitions between two knowledge bases: the objects a definition needs (an array of
** metadata items the caller gives back with prereqs_free), the file and object that hold it (the
** caller's 1028 bytes), its copy from another handle into this handle's current locale under a
** new name (names renamed through the items), the replacement of one of this handle's
** definitions by another handle's, and the comparison of the two (0 the same, 1 different, 2 a
** referenced object is among the items). The other handle is used without a frame of its own:
** its caller must not run calls on it meanwhile, nor change either knowledge base during a
** compare, which takes no lock. */
/* vq_match_defn_zmei_prereqs_get: Reads the match definition zmei prereqs. Any handle, shared
** lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_match_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_match_defn_zmei_prereqs_free: Frees the match definition zmei prereqs. Any handle, no lock.
** Returns 0 or a code. */
VQ_API int vq_match_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_match_defn_zmei_filename_get: Reads the match definition zmei filename. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_match_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_match_defn_zmei_objname_get: Reads the match definition zmei objname. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_match_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_match_defn_zmei_copy: Copies the match definition zmei. Edit handles only (-501), shared
** lock. Null source, file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a
** code. */
VQ_API int vq_match_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_match_defn_zmei_replace: Replaces the match definition zmei. Edit handles only (-501),
** shared lock. Null source: -802. Returns 0 and fills items, or a code. */
VQ_API int vq_match_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_match_defn_zmei_compare: Compares the match definition zmei. Any handle, no lock. Null
** other, result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_match_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* ======== vq_exports_ident.def ======== */
/* Identification: one entity value for a whole input. The variants of the first row: _by_index
** takes the definition's index in the current locale (-800 out of range), _nonsurfaced finds the
** definition of that name surfaced or not, _with_info also fills the caller's info object (none
** accepted); each fills the same outputs and fails as the first row does. */
/* vq_identify: Gives the identity of data (the category text, such as a personal or an
** organization name) under the surfaced identification definition of that name, in result (1028
** bytes). result is emptied first. -801 when no surfaced definition bears the name, -301 when
** the definition lacks its vocabularies or grammar, the conversion's code when data cannot be
** read. Any handle, shared lock. Null ident_defn, data, result: -802. Fills result. */
VQ_API int vq_identify(vq_session* handle, const char* ident_defn, const char* data, char* result);
/* vq_identify_by_index: Runs the identify by index. Any handle, shared lock. Null data, result:
** -802. Returns 0 and fills result, or a code. */
VQ_API int vq_identify_by_index(vq_session* handle, uint32_t index, const char* data, char* result);
/* vq_identify_nonsurfaced: Runs the identify nonsurfaced. Any handle, shared lock. Null
** ident_defn, data, result: -802. Returns 0 and fills result, or a code. */
VQ_API int vq_identify_nonsurfaced(vq_session* handle, const char* ident_defn, const char* data, char* result);
/* vq_identify_with_info: Runs the identify with info. Any handle, shared lock. Null ident_defn,
** data, result, ident_info: -802. Returns 0 and fills result, or a code. */
VQ_API int vq_identify_with_info(vq_session* handle, const char* ident_defn, const char* data, char* result, vq_ident_info* ident_info);
/* vq_identify_with_info_nonsurfaced: Runs the identify with info nonsurfaced. Any handle, shared
** lock. Null ident_defn, data, result, ident_info: -802. Returns 0 and fills result, or a code. */
VQ_API int vq_identify_with_info_nonsurfaced(vq_session* handle, const char* ident_defn, const char* data, char* result, vq_ident_info* ident_info);
/* ======== vq_exports_ident.def ======== */
/* The identification info: a record of the caller's, made by _init and freed by _free, that a
** _with_info identification fills: the known identity found (and its index), the pre-processed
** values and whether a pre-processing regex library matched, the chopped words, the
** morphological analysis (a pointer into the info), the patterns whose parse was abandoned, the
** identified entities (below) and the snapshots. Each getter reads one part of the last
** identification into its out-parameters and changes nothing: numbers as they are, texts emptied
** first and then written in the session encoding (at most 1028 bytes). An index outside what the
** identification recorded: -800, the text left empty or 0. */
/* vq_ident_info_init: Makes the ident info. Any handle, no lock. Null ident_info: -802. Returns
** 0 and fills ident_info, or a code. */
VQ_API int vq_ident_info_init(vq_session* handle, vq_ident_info** ident_info);
/* vq_ident_info_free: Frees the ident info. Any handle, no lock. Null ident_info: -802. Returns
** 0 or a code. */
VQ_API int vq_ident_info_free(vq_session* handle, vq_ident_info* ident_info);
/* vq_ident_info_known_identity_get: Reads the ident info known identity. Any handle, no lock.
** Null ident_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ident_info_known_identity_get(vq_session* handle, vq_ident_info* ident_info, char* value);
/* vq_ident_info_known_identity_index_get: Reads the ident info known identity index. Any handle,
** no lock. Null ident_info, idx: -802. Returns 0 and fills idx, or a code. */
VQ_API int vq_ident_info_known_identity_index_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* idx);
/* vq_ident_info_any_preprocessing_regexlib_matched_get: Reads the ident info any preprocessing
** regex library matched. Any handle, no lock. Null ident_info, matched: -802. Returns 0 and
** fills matched, or a code. */
VQ_API int vq_ident_info_any_preprocessing_regexlib_matched_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* matched);
/* vq_ident_info_preprocessed_info_get: Reads the ident info preprocessed info. Any handle, no
** lock. Null ident_info, preprocessed_string, matched: -802. Returns 0 and fills
** preprocessed_string, matched, or a code. */
VQ_API int vq_ident_info_preprocessed_info_get(vq_session* handle, vq_ident_info* ident_info, uint32_t index, char* preprocessed_string, uint32_t* matched);
/* vq_ident_info_chopped_word_list_count_get: Counts the ident info chopped word list. Any
** handle, no lock. Null ident_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_chopped_word_list_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* count);
/* vq_ident_info_chopped_word_get: Reads the ident info chopped word. Any handle, no lock. Null
** ident_info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_ident_info_chopped_word_get(vq_session* handle, vq_ident_info* ident_info, uint32_t index, char* word);
/* vq_ident_info_morph_analyzer_info_get: Reads the ident info morphology analyzer info. Any
** handle, no lock. Null ident_info, morph_info: -802. Returns 0 and fills morph_info, or a code. */
VQ_API int vq_ident_info_morph_analyzer_info_get(vq_session* handle, vq_ident_info* ident_info, vq_morph_analyzer_info** morph_info);
/* vq_ident_info_pat_parse_abandoned_get: Reads the ident info pat parse abandoned. Any handle,
** no lock. Null ident_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ident_info_pat_parse_abandoned_get(vq_session* handle, vq_ident_info* ident_info, uint32_t index, uint32_t* value);
/* vq_ident_info_id_count_get: Counts the ident info id. Any handle, no lock. Null ident_info,
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_id_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* count);
/* vq_ident_info_snapshot_count_get: Counts the ident info snapshot. Any handle, no lock. Null
** ident_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_snapshot_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* count);
/* ======== vq_exports_ident.def ======== */
/* Identified entities of the last run given ident_info: the entity records whose score is not 0,
** id_index k naming the (k+1)-th of them in definition order. _id_value_get fills the entity
** value (at most 128 bytes), _id_score_get its score, _id_stop_flag_get its stop flag,
** _id_pattern_count_get the number of its evaluated patterns; of pattern pattern_index of it,
** _root_cat_get and _sought_cat_get fill the root and sought categories (128 bytes), _string_get
** the pattern's text (1028 bytes), _weight_get, _stop_flag_get and _solution_count_get its
** weight, stop flag and number of solutions; _solution_score_get fills the score of solution
** solution_index and _solution_rule_get makes its solution rule (the caller frees it with
** vq_solution_rule_free); _solution_rule_string_get writes the text a rule covers (empty when
** the run chopped nothing). Outputs are cleared first; an entity, pattern or solution index out
** of range: -800 (checked in that order). */
/* vq_ident_info_id_value_get: Reads the ident info id value. Any handle, no lock. Null
** ident_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ident_info_id_value_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, char* value);
/* vq_ident_info_id_score_get: Reads the ident info id score. Any handle, no lock. Null
** ident_info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_ident_info_id_score_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, int32_t* score);
/* vq_ident_info_id_stop_flag_get: Reads the ident info id stop flag. Any handle, no lock. Null
** ident_info, stop_flag: -802. Returns 0 and fills stop_flag, or a code. */
VQ_API int vq_ident_info_id_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t* stop_flag);
/* vq_ident_info_id_pattern_count_get: Counts the ident info id pattern. Any handle, no lock.
** Null ident_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_id_pattern_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t* count);
/* vq_ident_info_id_pattern_root_cat_get: Reads the ident info id pattern root category. Any
** handle, no lock. Null ident_info, cat: -802. Returns 0 and fills cat, or a code. */
VQ_API int vq_ident_info_id_pattern_root_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_id_pattern_sought_cat_get: Reads the ident info id pattern sought category. Any
** handle, no lock. Null ident_info, cat: -802. Returns 0 and fills cat, or a code. */
VQ_API int vq_ident_info_id_pattern_sought_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_id_pattern_string_get: Reads the ident info id pattern string. Any handle, no
** lock. Null ident_info, pat_string: -802. Returns 0 and fills pat_string, or a code. */
VQ_API int vq_ident_info_id_pattern_string_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, char* pat_string);
/* vq_ident_info_id_pattern_weight_get: Reads the ident info id pattern weight. Any handle, no
** lock. Null ident_info, weight: -802. Returns 0 and fills weight, or a code. */
VQ_API int vq_ident_info_id_pattern_weight_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, int32_t* weight);
/* vq_ident_info_id_pattern_stop_flag_get: Reads the ident info id pattern stop flag. Any handle,
** no lock. Null ident_info, stop_flag: -802. Returns 0 and fills stop_flag, or a code. */
VQ_API int vq_ident_info_id_pattern_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, uint32_t* stop_flag);
/* vq_ident_info_id_pattern_solution_count_get: Counts the ident info id pattern solution. Any
** handle, no lock. Null ident_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_id_pattern_solution_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, uint32_t* count);
/* vq_ident_info_id_pattern_solution_score_get: Reads the ident info id pattern solution score.
** Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_ident_info_id_pattern_solution_score_get(vq_session* handle, vq_ident_info* info, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, int32_t* score);
/* vq_ident_info_id_pattern_solution_rule_get: Reads the ident info id pattern solution rule. Any
** handle, no lock. Null ident_info, rule: -802. Returns 0 and fills rule, or a code. */
VQ_API int vq_ident_info_id_pattern_solution_rule_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, vq_solution_rule** rule);
/* vq_ident_info_id_pattern_solution_rule_string_get: Reads the ident info id pattern solution
** rule string. Any handle, no lock. Null ident_info, rule, rule_string: -802. Returns 0 and
** fills rule_string, or a code. */
VQ_API int vq_ident_info_id_pattern_solution_rule_string_get(vq_session* handle, vq_ident_info* ident_info, vq_solution_rule* rule, char* rule_string);
/* ======== vq_exports_ident.def ======== */
/* Snapshots of the last run given ident_info: a copy of the entity records taken after each
** evaluated pattern (vq_ident_info_snapshot_count_get gives their number). Each row reads as its
** identified-entities twin above, within snapshot snapshot_index: _id_count_get fills the number
** of identified entities in it, then the value, score, stop flag, patterns (with
** _pat_index_in_defn_get filling the pattern's index in the definition), solutions, their scores
** and rules. Index checks run snapshot, entity, pattern, solution, each giving -800; outputs are
** cleared first, except those of _id_pattern_count_get and _pat_index_in_defn_get, which stay as
** they were on failure. */
/* vq_ident_info_snapshot_id_count_get: Counts the ident info snapshot id. Any handle, no lock.
** Null ident_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_snapshot_id_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t* count);
/* vq_ident_info_snapshot_id_value_get: Reads the ident info snapshot id value. Any handle, no
** lock. Null ident_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ident_info_snapshot_id_value_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, char* value);
/* vq_ident_info_snapshot_id_score_get: Reads the ident info snapshot id score. Any handle, no
** lock. Null ident_info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_ident_info_snapshot_id_score_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, int32_t* score);
/* vq_ident_info_snapshot_id_stop_flag_get: Reads the ident info snapshot id stop flag. Any
** handle, no lock. Null ident_info, stop_flag: -802. Returns 0 and fills stop_flag, or a code. */
VQ_API int vq_ident_info_snapshot_id_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t* stop_flag);
/* vq_ident_info_snapshot_id_pattern_count_get: Counts the ident info snapshot id pattern. Any
** handle, no lock. Null ident_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t* count);
/* vq_ident_info_snapshot_id_pattern_pat_index_in_defn_get: Reads the ident info snapshot id
** pattern pat index in definition. Any handle, no lock. Null ident_info, pat_ind_defn: -802.
** Returns 0 and fills pat_ind_defn, or a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_pat_index_in_defn_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t* pat_ind_defn);
/* vq_ident_info_snapshot_id_pattern_root_cat_get: Reads the ident info snapshot id pattern root
** category. Any handle, no lock. Null ident_info, cat: -802. Returns 0 and fills cat, or a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_root_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_snapshot_id_pattern_sought_cat_get: Reads the ident info snapshot id pattern
** sought category. Any handle, no lock. Null ident_info, cat: -802. Returns 0 and fills cat, or
** a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_sought_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_snapshot_id_pattern_string_get: Reads the ident info snapshot id pattern string.
** Any handle, no lock. Null ident_info, pat_string: -802. Returns 0 and fills pat_string, or a
** code. */
VQ_API int vq_ident_info_snapshot_id_pattern_string_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, char* pat_string);
/* vq_ident_info_snapshot_id_pattern_weight_get: Reads the ident info snapshot id pattern weight.
** Any handle, no lock. Null ident_info, weight: -802. Returns 0 and fills weight, or a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_weight_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, int32_t* weight);
/* vq_ident_info_snapshot_id_pattern_stop_flag_get: Reads the ident info snapshot id pattern stop
** flag. Any handle, no lock. Null ident_info, stop_flag: -802. Returns 0 and fills stop_flag, or
** a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t* stop_flag);
/* vq_ident_info_snapshot_id_pattern_solution_count_get: Counts the ident info snapshot id
** pattern solution. Any handle, no lock. Null ident_info, count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_solution_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t* count);
/* vq_ident_info_snapshot_id_pattern_solution_score_get: Reads the ident info snapshot id pattern
** solution score. Any handle, no lock. Null ident_info, score: -802. Returns 0 and fills score,
** or a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_solution_score_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, int32_t* score);
/* vq_ident_info_snapshot_id_pattern_solution_rule_get: Reads the ident info snapshot id pattern
** solution rule. Any handle, no lock. Null ident_info, rule: -802. Returns 0 and fills rule, or
** a code. */
VQ_API int vq_ident_info_snapshot_id_pattern_solution_rule_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, vq_solution_rule** rule);
/* ======== vq_exports_gender.def ======== */
/* Gender analysis: a gender value of at most 4 bytes for a name. The variants of the first row:
** _by_index takes the definition's index in the current locale (-800 out of range), _nonsurfaced
** finds the definition of that name surfaced or not, _with_info also fills the caller's info
** object (none accepted); each fills the same outputs and fails as the first row does. The
** _parsed rows take the values of an already parsed name (as vq_gender_determine_parsed) with
** the same variants. */
/* vq_gender_determine: Gives the gender code of a name under the gender definition defn_name
** (null or empty: the locale's default definition) in gender. gender is emptied first. -801 when
** no surfaced definition bears the name, -301 when the definition lacks a part its run needs,
** the conversion's code when the name cannot be read. Any handle, shared lock. Null name,
** gender: -802. Fills gender. */
VQ_API int vq_gender_determine(vq_session* handle, const char* defn_name, const char* name, char* gender);
/* vq_gender_determine_nonsurfaced: Runs the gender determine nonsurfaced. Any handle, shared
** lock. Null name, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_nonsurfaced(vq_session* handle, const char* defn_name, const char* name, char* gender);
/* vq_gender_determine_by_index: Runs the gender determine by index. Any handle, shared lock.
** Null name, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_by_index(vq_session* handle, uint32_t defn_index, const char* name, char* gender);
/* vq_gender_determine_with_info: Runs the gender determine with info. Any handle, shared lock.
** Null name, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_with_info(vq_session* handle, const char* defn_name, const char* name, char* gender, vq_gender_info* gender_info);
/* vq_gender_determine_with_info_nonsurfaced: Runs the gender determine with info nonsurfaced.
** Any handle, shared lock. Null name, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_with_info_nonsurfaced(vq_session* handle, const char* defn_name, const char* name, char* gender, vq_gender_info* gender_info);
/* vq_gender_determine_parsed: As vq_gender_determine on a value already parsed: tokens carries
** up to 32 token values keyed by the parse definition's token numbers. More than 32 tokens are
** refused with -802 before anything is read. Any handle, shared lock. Null tokens, gender: -802.
** Fills gender. */
VQ_API int vq_gender_determine_parsed(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender);
/* vq_gender_determine_parsed_nonsurfaced: Runs the gender determine parsed nonsurfaced. Any
** handle, shared lock. Null tokens, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_parsed_nonsurfaced(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender);
/* vq_gender_determine_parsed_by_index: Runs the gender determine parsed by index. Any handle,
** shared lock. Null tokens, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_parsed_by_index(vq_session* handle, uint32_t defn_index, const vq_token_value* tokens, uint32_t num_tokens, char* gender);
/* vq_gender_determine_parsed_with_info: Runs the gender determine parsed with info. Any handle,
** shared lock. Null tokens, gender: -802. Returns 0 and fills gender, or a code. */
VQ_API int vq_gender_determine_parsed_with_info(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender, vq_gender_info* gender_info);
/* vq_gender_determine_parsed_with_info_nonsurfaced: Runs the gender determine parsed with info
** nonsurfaced. Any handle, shared lock. Null tokens, gender: -802. Returns 0 and fills gender,
** or a code. */
VQ_API int vq_gender_determine_parsed_with_info_nonsurfaced(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender, vq_gender_info* gender_info);
/* ======== vq_exports_gender.def ======== */
/* The gender info: a record of the caller's, made by _init (null first, -600 without memory) and
** freed by _free, that a _with_info run fills with what the run went through: the parsed tokens
** and their values, the significant tokens, the words of each token with their normalized, fuzzy
** and gender values, the vocabulary categories, regex libraries and fuzzy matches of each word,
** the stop and no-solution flags, and the gender values with their scores. Each getter reads one
** part of the last run into its out-parameters and changes nothing: numbers and flags as they
** are, texts emptied first and then written in the session encoding (at most 1028 bytes; a
** gender value at most 4). A token, word or item index outside what the run recorded: -800, the
** out-parameters left empty or 0; a text that cannot be converted: the conversion's code. */
/* vq_gender_info_init: Makes the gender info. Any handle, no lock. Null gender_info: -802.
** Returns 0 and fills gender_info, or a code. */
VQ_API int vq_gender_info_init(vq_session* handle, vq_gender_info** gender_info);
/* vq_gender_info_free: Frees the gender info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_gender_info_free(vq_session* handle, vq_gender_info* gender_info);
/* vq_gender_info_stop_flag_get: Reads the gender info stop flag. Any handle, no lock. Null
** gender_info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_gender_info_stop_flag_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* flag);
/* vq_gender_info_no_solution_flag_get: Reads the gender info no solution flag. Any handle, no
** lock. Null gender_info, flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_gender_info_no_solution_flag_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* flag);
/* vq_gender_info_token_count_get: Counts the gender info token. Any handle, no lock. Null
** gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_token_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_token_info_get: Reads the gender info token info. Any handle, no lock. Null
** gender_info, name, value: -802. Returns 0 and fills name, value, or a code. */
VQ_API int vq_gender_info_token_info_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, char* name, char* value);
/* vq_gender_info_token_skipped_flag_get: Reads the gender info token skipped flag. Any handle,
** no lock. Null gender_info, skipped: -802. Returns 0 and fills skipped, or a code. */
VQ_API int vq_gender_info_token_skipped_flag_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* skipped);
/* vq_gender_info_sig_token_count_get: Counts the gender info sig token. Any handle, no lock.
** Null gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_sig_token_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_sig_token_info_get: Reads the gender info sig token info. Any handle, no lock.
** Null gender_info, name, value: -802. Returns 0 and fills name, value, or a code. */
VQ_API int vq_gender_info_sig_token_info_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, char* name, char* value);
/* vq_gender_info_word_count_get: Counts the gender info word. Any handle, no lock. Null
** gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_word_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_word_info_get: Reads the gender info word info. Any handle, no lock. Null
** gender_info, value, norm, fuzzy, gender: -802. Returns 0 and fills value, norm, fuzzy, gender,
** or a code. */
VQ_API int vq_gender_info_word_info_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, char* value, char* norm, char* fuzzy, char* gender);
/* vq_gender_info_word_count_per_token_get: Reads the gender info word count per token. Any
** handle, no lock. Null gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_word_count_per_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* count);
/* vq_gender_info_word_get_by_token: Reads the gender info word by token. Any handle, no lock.
** Null gender_info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_gender_info_word_get_by_token(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, char* word);
/* vq_gender_info_word_uppercased_get_by_token: Reads the gender info word uppercased by token.
** Any handle, no lock. Null gender_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_gender_info_word_uppercased_get_by_token(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, char* value);
/* vq_gender_info_norm_regexlib_count_get: Counts the gender info norm regex library. Any handle,
** no lock. Null gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_norm_regexlib_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* count);
/* vq_gender_info_any_norm_regexlib_matched_get: Reads the gender info any norm regex library
** matched. Any handle, no lock. Null gender_info, matched: -802. Returns 0 and fills matched, or
** a code. */
VQ_API int vq_gender_info_any_norm_regexlib_matched_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* matched);
/* vq_gender_info_word_norm_get_by_token: Reads the gender info word norm by token. Any handle,
** no lock. Null gender_info, word, matched: -802. Returns 0 and fills word, matched, or a code. */
VQ_API int vq_gender_info_word_norm_get_by_token(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t norm_index, char* word, uint32_t* matched);
/* vq_gender_info_normalized_string_get: Reads the gender info normalized string. Any handle, no
** lock. Null gender_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_gender_info_normalized_string_get(vq_session* handle, vq_gender_info* gender_info, char* value);
/* vq_gender_info_vocab_count_get: Counts the gender info vocabulary. Any handle, no lock. Null
** gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_vocab_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* count);
/* vq_gender_info_vocab_cat_by_token_count_get: Counts the gender info vocabulary category by
** token. Any handle, no lock. Null gender_info, count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_gender_info_vocab_cat_by_token_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t vocab_index, uint32_t* count);
/* vq_gender_info_vocab_cat_by_token_get: Reads the gender info vocabulary category by token. Any
** handle, no lock. Null gender_info, cat, gender: -802. Returns 0 and fills cat, gender, or a
** code. */
VQ_API int vq_gender_info_vocab_cat_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t record_index, uint32_t vocab_index, char* cat, char* gender);
/* vq_gender_info_fuzzy_match_by_token_get: Reads the gender info fuzzy match by token. Any
** handle, no lock. Null gender_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_gender_info_fuzzy_match_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t vocab_index, char* value);
/* vq_gender_info_cat_regexlib_info_by_token_get: Reads the gender info category regex library
** info by token. Any handle, no lock. Null gender_info, value: -802. Returns 0 and fills value,
** or a code. */
VQ_API int vq_gender_info_cat_regexlib_info_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t regexlib_index, char* value);
/* vq_gender_info_any_cat_regexlib_matched_by_token_get: Reads the gender info any category regex
** library matched by token. Any handle, no lock. Null gender_info, matched: -802. Returns 0 and
** fills matched, or a code. */
VQ_API int vq_gender_info_any_cat_regexlib_matched_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* matched);
/* vq_gender_info_cat_regexlibs_skipped_by_token_get: Reads the gender info category regexlibs
** skipped by token. Any handle, no lock. Null gender_info, skipped: -802. Returns 0 and fills
** skipped, or a code. */
VQ_API int vq_gender_info_cat_regexlibs_skipped_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* skipped);
/* vq_gender_info_gender_value_count_get: Counts the gender info gender value. Any handle, no
** lock. Null gender_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_info_gender_value_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_score_get: Reads the gender info score. Any handle, no lock. Null gender_info,
** score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_gender_info_score_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, int32_t* score);
/* ======== vq_exports_gender_defn.def ======== */
/* Settings answered through the definitions store for the gender definition at index of the
** current locale (-800 for an index that names none): each _get fills its value (texts emptied
** first), each _set stores it under the definition's write lock: the comments document (the
** record's own), the data type index, the deprecation flag with its replacement name, the
** editable flag (read only) and the incomplete flag. _index_get_default fills the index of the
** definition named "Name", else of the one named "Gender" (-801 when there is neither).
** _incoming_tokenize_defn_index_get fills the tokenizing definition of the parsed input (with
** is_extract 1 when it is an extraction definition), _parse_defn_token_count_get the token count
** of the parse definition of the parsed input and _parse_defn_token_key_get_by_name the key of
** its token of that name (the lookup's failure for an unknown name; -708 without a parse
** definition). */
/* vq_gender_defn_comments_get: Gives the comments document of the gender definition at index;
** the document stays the definition's and must not be freed. -800 for an index out of range. Any
** handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_gender_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_gender_defn_comments_set: Sets the gender definition comments. Edit handles only (-501),
** shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_gender_defn_datatype_index_get: Reads the gender definition datatype index. Any handle,
** shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_gender_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_gender_defn_datatype_index_set: Sets the gender definition datatype index. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_gender_defn_deprecated_info_get: Reads the gender definition deprecated info. Any handle,
** shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated, replacement,
** or a code. */
VQ_API int vq_gender_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_gender_defn_deprecated_info_set: Sets the gender definition deprecated info. Edit handles
** only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_gender_defn_editable_flag_get: Reads the gender definition editable flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_gender_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_gender_defn_incomplete_get: Reads the gender definition incomplete. Any handle, shared
** lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_gender_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_gender_defn_incomplete_set: Sets the gender definition incomplete. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_gender_defn_incoming_tokenize_defn_index_get: Reads the gender definition incoming tokenize
** definition index. Any handle, shared lock. Null is_extract, tok_def_idx: -802. Returns 0 and
** fills is_extract, tok_def_idx, or a code. */
VQ_API int vq_gender_defn_incoming_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* tok_def_idx);
/* vq_gender_defn_index_get_default: Reads the gender definition index default. Any handle,
** shared lock. Null index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_gender_defn_index_get_default(vq_session* handle, uint32_t* index);
/* vq_gender_defn_parse_defn_token_count_get: Counts the gender definition parse definition
** token. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_parse_defn_token_key_get_by_name: Reads the gender definition parse definition
** token key by name. Any handle, shared lock. Null name, key: -802. Returns 0 and fills key, or
** a code. */
VQ_API int vq_gender_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* ======== vq_exports_gender_defn.def ======== */
/* The gender values of the gender definition at index. _value_add appends a value (at most 4
** bytes, cut on a character boundary) with its description and default flag (-802 for an empty
** value); _value_count_get fills their number; _value_info_get fills value, description and
** default flag of the value at entry (-800 at or past the count); _values_delete_all empties the
** list. A text cut to its buffer gives a positive warning. */
/* vq_gender_defn_value_add: Adds the gender definition value. Edit handles only (-501), shared
** lock. Null value, desc: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_value_add(vq_session* handle, uint32_t index, const char* value, const char* desc, uint32_t dflt_flag);
/* vq_gender_defn_value_count_get: Counts the gender definition value. Any handle, shared lock.
** Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_value_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_value_info_get: Reads the gender definition value info. Any handle, shared
** lock. Null value, desc, dflt_flag: -802. Returns 0 and fills value, desc, dflt_flag, or a
** code. */
VQ_API int vq_gender_defn_value_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* value, char* desc, uint32_t* dflt_flag);
/* vq_gender_defn_values_delete_all: Deletes the gender definition values all. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_values_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_gender_defn.def ======== */
/* Of token token_index of the gender definition at index (-800 for a token out of range):
** substring categories, each an abbreviation with the gender value it gives. _category_add
** appends one (-802 for an empty abbreviation or value), _category_count_get fills their number,
** _category_info_get the abbreviation and value at entry (-800 beyond), _categories_delete_all
** empties them. _chopper_name_get fills the name of the token's chopper (empty without one),
** _chopper_name_set registers the chopper of that name for the token (the registration's failure
** leaves the old one). _stop_flag_get and _set read and set the token's stop flag. The chopper,
** like the vocabularies and regex libraries below, moves an old definition to the per-token
** layout on a successful change. */
/* vq_gender_defn_token_category_add: Adds the gender definition token category. Edit handles
** only (-501), shared lock. Null abbrev, value: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_category_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* abbrev, const char* value);
/* vq_gender_defn_token_category_count_get: Counts the gender definition token category. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_token_category_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_category_info_get: Reads the gender definition token category info. Any
** handle, shared lock. Null abbrev, value: -802. Returns 0 and fills abbrev, value, or a code. */
VQ_API int vq_gender_defn_token_category_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, char* abbrev, char* value);
/* vq_gender_defn_token_categories_delete_all: Deletes the gender definition token categories
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_categories_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_chopper_name_get: Reads the gender definition token chopper name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_gender_defn_token_chopper_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_gender_defn_token_chopper_name_set: Sets the gender definition token chopper name. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_chopper_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_gender_defn_token_stop_flag_get: Reads the gender definition token stop flag. Any handle,
** shared lock. Null stop_flag: -802. Returns 0 and fills stop_flag, or a code. */
VQ_API int vq_gender_defn_token_stop_flag_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* stop_flag);
/* vq_gender_defn_token_stop_flag_set: Sets the gender definition token stop flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_stop_flag_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t stop_flag);
/* ======== vq_exports_gender_defn.def ======== */
/* Vocabularies of token token_index of the gender definition at index, each with its stop flag
** and fuzzy-lookup parameters (entry: the vocabulary's position; -800 at or past the count).
** _vocabulary_add registers the named vocabulary and appends it with fuzzy lookup off (message
** 192 with the registration's failure); _count_get fills their number; _info_get_by_index fills
** the name (4100 bytes) and stop flag of one, _info_set_by_index registers another name or sets
** the stop flag; _delete_all releases and drops them. _fuzzy_vocab_lookup_params_get_by_index
** fills the switch and threshold of a vocabulary's fuzzy lookup, _set_by_index stores them; the
** categories it is limited to are appended by _cat_add (-802 for an abbreviation longer than a
** vocabulary category's), counted by _cat_count_get, read by _cat_get (the abbreviation of
** category, -800 beyond) and emptied by _cats_delete_all. */
/* vq_gender_defn_token_vocabulary_add: Adds the gender definition token vocabulary. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_vocabulary_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t stop);
/* vq_gender_defn_token_vocabulary_count_get: Counts the gender definition token vocabulary. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_token_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_vocabulary_info_get_by_index: Reads the gender definition token
** vocabulary info by index. Any handle, shared lock. Null name, stop: -802. Returns 0 and fills
** name, stop, or a code. */
VQ_API int vq_gender_defn_token_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, char* name, uint32_t* stop);
/* vq_gender_defn_token_vocabulary_info_set_by_index: Sets the gender definition token vocabulary
** info by index. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, const char* name, uint32_t stop);
/* vq_gender_defn_token_vocabulary_delete_all: Deletes the gender definition token vocabulary
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_vocabulary_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index: Reads the gender definition token
** fuzzy vocabulary lookup params by index. Any handle, shared lock. Null enabled, threshold:
** -802. Returns 0 and fills enabled, threshold, or a code. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t* enabled, uint32_t* threshold);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index: Sets the gender definition token
** fuzzy vocabulary lookup params by index. Edit handles only (-501), shared lock. Returns 0 or a
** code. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t enabled, uint32_t threshold);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_add: Adds the gender definition token fuzzy
** vocabulary lookup params category. Edit handles only (-501), shared lock. Null abbr: -802.
** Returns 0 or a code. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, const char* abbr);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get: Counts the gender definition
** token fuzzy vocabulary lookup params category. Any handle, shared lock. Null count: -802.
** Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t* count);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_get: Reads the gender definition token
** fuzzy vocabulary lookup params category. Any handle, shared lock. Null abbr: -802. Returns 0
** and fills abbr, or a code. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t category, char* abbr);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cats_delete_all: Deletes the gender definition
** token fuzzy vocabulary lookup params categories all. Edit handles only (-501), shared lock.
** Returns 0 or a code. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry);
/* ======== vq_exports_gender_defn.def ======== */
/* Match regex libraries of token token_index of the gender definition at index, each with the
** gender value a match gives. _regexlib_add registers the named library and appends it with the
** value (-802 for an empty name or value; 100 when the library was registered already);
** _count_get fills their number; _info_get fills the library's name (16385 bytes) and value at
** entry (-800 beyond), _info_set replaces them (-800 beyond); _regexlibs_delete_all releases and
** drops them. */
/* vq_gender_defn_token_regexlib_add: Adds the gender definition token regex library. Edit
** handles only (-501), shared lock. Null name, value: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, const char* value);
/* vq_gender_defn_token_regexlib_count_get: Counts the gender definition token regex library. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_gender_defn_token_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_regexlib_info_get: Reads the gender definition token regex library info.
** Any handle, shared lock. Null name, value: -802. Returns 0 and fills name, value, or a code. */
VQ_API int vq_gender_defn_token_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, char* name, char* value);
/* vq_gender_defn_token_regexlib_info_set: Sets the gender definition token regex library info.
** Edit handles only (-501), shared lock. Null name, value: -802. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, const char* name, const char* value);
/* vq_gender_defn_token_regexlibs_delete_all: Deletes the gender definition token regexlibs all.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* ======== vq_exports_gender_defn.def ======== */
/* Metadata items of the gender definition at index between two knowledge bases. _zmei_compare
** fills result with the level of the definition against other_index of other, each in its
** handle's current locale (0 the same, 1 different settings or lists, 2 a different structure or
** a referenced object that differs; runs without the knowledge-base lock). _zmei_copy copies
** source_index of source into the current locale as a new definition named obj (empty: the
** source's name), carrying the data type over and rewriting the names the items rename, and
** fills index_dst (-1 on failure; file is not used). _zmei_replace reads source_index of source
** into the existing definition index (no renaming). _zmei_filename_get and _zmei_objname_get
** empty buf, then fill it (1028 bytes, session encoding) with the file name of the locale that
** holds the definition and the definition's name. _zmei_prereqs_get fills arr and sz with the
** objects the definition needs: its data type and parse definition, then per token its chopper,
** normalization regex libraries, vocabularies and match regex libraries, last the parse
** definitions of the remapping (-600 when the array cannot be made), an array that
** _zmei_prereqs_free frees. */
/* vq_gender_defn_zmei_compare: Compares the gender definition zmei. Any handle, no lock. Null
** other, result: -802. Returns 0 and fills arr, result, or a code. */
VQ_API int vq_gender_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** arr, uint32_t sz, uint32_t* result);
/* vq_gender_defn_zmei_copy: Copies the gender definition zmei. Edit handles only (-501), shared
** lock. Null source, file, obj, index_dst: -802. Returns 0 and fills arr, index_dst, or a code. */
VQ_API int vq_gender_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** arr, uint32_t sz, uint32_t* index_dst);
/* vq_gender_defn_zmei_replace: Replaces the gender definition zmei. Edit handles only (-501),
** shared lock. Null source: -802. Returns 0 and fills arr, or a code. */
VQ_API int vq_gender_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** arr, uint32_t sz);
/* vq_gender_defn_zmei_filename_get: Reads the gender definition zmei filename. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_gender_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_gender_defn_zmei_objname_get: Reads the gender definition zmei objname. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_gender_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_gender_defn_zmei_prereqs_get: Reads the gender definition zmei prereqs. Any handle, shared
** lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_gender_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_gender_defn_zmei_prereqs_free: Frees the gender definition zmei prereqs. Any handle, no
** lock. Returns 0 or a code. */
VQ_API int vq_gender_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* ======== vq_exports_extract.def ======== */
/* Extraction: the named tokens of a free-form value. The variants of the first row: _by_index
** takes the definition's index in the current locale (-800 out of range), _nonsurfaced finds the
** definition of that name surfaced or not, _with_info also fills the caller's info object (none
** accepted); each fills the same outputs and fails as the first row does. */
/* vq_extract: Extracts the tokens of the surfaced extraction definition of that name from free
** text: *num_tokens is 0 first; on success the slots of tokens hold each token's words found in
** data, with the token number as index, and *num_tokens the definition's token count. -801 when
** no surfaced definition bears the name, -301 when the definition lacks its vocabularies or
** patterns, the conversion's code when data cannot be read. Any handle, shared lock. Null
** defn_name, data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_extract(vq_session* handle, const char* defn_name, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_extract_by_index: Runs the extract by index. Any handle, shared lock. Null data, tokens,
** num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_extract_by_index(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_extract_by_index_with_info: Runs the extract by index with info. Any handle, shared lock.
** Null data, tokens, num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_extract_by_index_with_info(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_extract_info* info);
/* vq_extract_with_info: Runs the extract with info. Any handle, shared lock. Null defn_name,
** data, tokens, num_tokens: -802. Returns 0 and fills tokens, num_tokens, or a code. */
VQ_API int vq_extract_with_info(vq_session* handle, const char* defn_name, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_extract_info* info);
/* vq_extract_with_info_nonsurfaced: Runs the extract with info nonsurfaced. Any handle, shared
** lock. Null extract_defn, data, tokens, num_tokens: -802. Returns 0 and fills tokens,
** num_tokens, or a code. */
VQ_API int vq_extract_with_info_nonsurfaced(vq_session* handle, const char* extract_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_extract_info* info);
/* ======== vq_exports_extract.def ======== */
/* The extraction info: a record of the caller's, made by _init and freed by _free, that a
** _with_info extraction fills: the pre-processed values and whether a pre-processing regex
** library matched, the chopped input and its words, the known words with the schemes that found
** them, and one iteration per run of the pattern search and a final one (below). Each getter
** reads one part of the last extraction into its out-parameters and changes nothing: numbers as
** they are, texts emptied first and then written in the session encoding (at most 1028 bytes).
** An index outside what the extraction recorded: -800, the text left empty or 0. */
/* vq_extract_info_init: Makes the extract info. Any handle, no lock. Null info: -802. Returns 0
** and fills info, or a code. */
VQ_API int vq_extract_info_init(vq_session* handle, vq_extract_info** info);
/* vq_extract_info_free: Frees the extract info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_extract_info_free(vq_session* handle, vq_extract_info* info);
/* vq_extract_info_preproc_rgx_count_get: Counts the extract info preproc rgx. Any handle, no
** lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_preproc_rgx_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_preprocessed_info_get: Reads the extract info preprocessed info. Any handle,
** no lock. Null info, preprocessed_string, matched: -802. Returns 0 and fills
** preprocessed_string, matched, or a code. */
VQ_API int vq_extract_info_preprocessed_info_get(vq_session* handle, vq_extract_info* info, uint32_t index, char* preprocessed_string, uint32_t* matched);
/* vq_extract_info_any_preprocessing_regexlib_matched_get: Reads the extract info any
** preprocessing regex library matched. Any handle, no lock. Null info, matched: -802. Returns 0
** and fills matched, or a code. */
VQ_API int vq_extract_info_any_preprocessing_regexlib_matched_get(vq_session* handle, vq_extract_info* info, uint32_t* matched);
/* vq_extract_info_chopped_input_info_get: Reads the extract info chopped input info. Any handle,
** no lock. Null info, chopped_input_string: -802. Returns 0 and fills chopped_input_string, or a
** code. */
VQ_API int vq_extract_info_chopped_input_info_get(vq_session* handle, vq_extract_info* info, char* chopped_input_string);
/* vq_extract_info_chopped_word_count_get: Counts the extract info chopped word. Any handle, no
** lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_chopped_word_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_chopped_word_list_count_get: Counts the extract info chopped word list. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_chopped_word_list_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_chopped_word_get: Reads the extract info chopped word. Any handle, no lock.
** Null info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_extract_info_chopped_word_get(vq_session* handle, vq_extract_info* info, uint32_t index, char* word);
/* vq_extract_info_known_word_count_get: Counts the extract info known word. Any handle, no lock.
** Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_known_word_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_known_word_used_count_get: Counts the extract info known word used. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_known_word_used_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_known_word_get: Reads the extract info known word. Any handle, no lock. Null
** info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_extract_info_known_word_get(vq_session* handle, vq_extract_info* info, uint32_t index, char* word);
/* vq_extract_info_known_word_info_get: Reads the extract info known word info. Any handle, no
** lock. Null info, used, scheme_name, scheme_idx, token_index, start_index, end_index: -802.
** Returns 0 and fills used, scheme_name, scheme_idx, token_index, start_index, end_index, or a
** code. */
VQ_API int vq_extract_info_known_word_info_get(vq_session* handle, vq_extract_info* info, uint32_t index, uint32_t* used, char* scheme_name, uint32_t* scheme_idx, uint32_t* token_index, uint32_t* start_index, uint32_t* end_index);
/* ======== vq_exports_extract.def ======== */
/* Iterations: one per run of the pattern search, then a final one. Each iteration is addressed
** by its index (it), a pattern of it (p), a match of that pattern (k) and a solution of that
** match (s), every index outside what the iteration recorded giving -800. The morphological
** analysis comes as a pointer into the info; a solution's rule as a new record that the caller
** frees with vq_solution_rule_free before the info (null when the match has no solutions; -700
** for a match that is not a parse match); texts emptied first and then written in the session
** encoding. */
/* vq_extract_info_iteration_count_get: Counts the extract info iteration. Any handle, no lock.
** Null extract_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_iteration_count_get(vq_session* handle, vq_extract_info* extract_info, uint32_t* count);
/* vq_extract_info_iteration_morph_analyzer_info_get: Reads the extract info iteration morphology
** analyzer info. Any handle, no lock. Null extract_info, ma_info: -802. Returns 0 and fills
** ma_info, or a code. */
VQ_API int vq_extract_info_iteration_morph_analyzer_info_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, vq_morph_analyzer_info** ma_info);
/* vq_extract_info_iteration_matched_count_get: Counts the extract info iteration matched. Any
** handle, no lock. Null extract_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_iteration_matched_count_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t* count);
/* vq_extract_info_iteration_pattern_index_get_by_winner: Reads the extract info iteration
** pattern index by winner. Any handle, no lock. Null info, pat_idx: -802. Returns 0 and fills
** pat_idx, or a code. */
VQ_API int vq_extract_info_iteration_pattern_index_get_by_winner(vq_session* handle, vq_extract_info* info, uint32_t it, uint32_t w, uint32_t* pat_idx);
/* vq_extract_info_iteration_matched_soln_set_count_get: Counts the extract info iteration
** matched soln set. Any handle, no lock. Null info, count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_extract_info_iteration_matched_soln_set_count_get(vq_session* handle, vq_extract_info* info, uint32_t it, uint32_t p, uint32_t* count);
/* vq_extract_info_iteration_matched_info_get: Reads the extract info iteration matched info. Any
** handle, no lock. Null extract_info, phrase, sol_type, sol_count: -802. Returns 0 and fills
** phrase, sol_type, sol_count, or a code. */
VQ_API int vq_extract_info_iteration_matched_info_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, char* phrase, uint32_t* sol_type, uint32_t* sol_count);
/* vq_extract_info_iteration_pattern_best_solution_rule_get: Reads the extract info iteration
** pattern best solution rule. Any handle, no lock. Null extract_info, rule: -802. Returns 0 and
** fills rule, or a code. */
VQ_API int vq_extract_info_iteration_pattern_best_solution_rule_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, uint32_t s, vq_solution_rule** rule);
/* vq_extract_info_iteration_pattern_solution_rule_get: Reads the extract info iteration pattern
** solution rule. Any handle, no lock. Null extract_info, rule: -802. Returns 0 and fills rule,
** or a code. */
VQ_API int vq_extract_info_iteration_pattern_solution_rule_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, uint32_t s, vq_solution_rule** rule);
/* vq_extract_info_iteration_pattern_solution_score_get: Reads the extract info iteration pattern
** solution score. Any handle, no lock. Null extract_info, score: -802. Returns 0 and fills
** score, or a code. */
VQ_API int vq_extract_info_iteration_pattern_solution_score_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, uint32_t s, int32_t* score);
/* vq_extract_info_iteration_pattern_solution_rule_string_get: Reads the extract info iteration
** pattern solution rule string. Any handle, no lock. Null extract_info, rule, str: -802. Returns
** 0 and fills str, or a code. */
VQ_API int vq_extract_info_iteration_pattern_solution_rule_string_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, vq_solution_rule* rule, char* str);
/* vq_extract_info_iteration_state_string_get: Reads the extract info iteration state string. Any
** handle, no lock. Null extract_info, result: -802. Returns 0 and fills result, or a code. */
VQ_API int vq_extract_info_iteration_state_string_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, char* result);
/* vq_extract_info_iteration_state_word_count_get: Counts the extract info iteration state word.
** Any handle, no lock. Null extract_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extract_info_iteration_state_word_count_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t* count);
/* vq_extract_info_iteration_state_word_info_get: Reads the extract info iteration state word
** info. Any handle, no lock. Null extract_info, status, begin_idx, end_idx: -802. Returns 0 and
** fills status, begin_idx, end_idx, or a code. */
VQ_API int vq_extract_info_iteration_state_word_info_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t w, uint32_t* status, uint32_t* begin_idx, uint32_t* end_idx);
/* ======== vq_exports_extdefn.def ======== */
/* A new definition with the tokens of its data type. */
/* vq_extraction_defn_add: Adds an extraction definition of that name to the current locale with
** the data type at dtype_index and one token per data-type token, named as the data type's
** (dtype_index -1: no data type and no tokens), and gives its index. The first failure is
** returned and what was added stays: -407 when the name is taken, -800 for a data type out of
** range. Edit handles only (-501), shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_extraction_defn_add(vq_session* handle, const char* name, uint32_t dtype_index, uint32_t* index);
/* ======== vq_exports_extdefn.def ======== */
/* Of the extraction definition at index of the current locale (a definition index that names
** none: the lookup's failure, -800 out of range): each _get fills its out value, each _set
** stores the new one under the definition's write lock, given back on every path.
** _parser_enabled (setting it also makes the next extraction configure again) and
** _multi_token_enabled are switches; _separator_get empties separator and fills it in the
** session encoding, _separator_set stores the text cut at a whole character to the separator's
** buffer (a positive warning when cut). _default_token_get fills the default token's index (-1
** none); _default_token_set takes -1 to clear it, else a token of the data type (-800 beyond its
** tokens) and raises the definition's version text to "9.0". */
/* vq_extraction_defn_parser_enabled_get: Reads the extraction definition parser enabled. Any
** handle, shared lock. Null enabled: -802. Returns 0 and fills enabled, or a code. */
VQ_API int vq_extraction_defn_parser_enabled_get(vq_session* handle, uint32_t index, uint32_t* enabled);
/* vq_extraction_defn_parser_enabled_set: Sets the extraction definition parser enabled. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_parser_enabled_set(vq_session* handle, uint32_t index, uint32_t enabled);
/* vq_extraction_defn_multi_token_enabled_get: Reads the extraction definition multi token
** enabled. Any handle, shared lock. Null enabled: -802. Returns 0 and fills enabled, or a code. */
VQ_API int vq_extraction_defn_multi_token_enabled_get(vq_session* handle, uint32_t index, uint32_t* enabled);
/* vq_extraction_defn_multi_token_enabled_set: Sets the extraction definition multi token
** enabled. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_multi_token_enabled_set(vq_session* handle, uint32_t index, uint32_t enabled);
/* vq_extraction_defn_separator_get: Reads the extraction definition separator. Any handle,
** shared lock. Null separator: -802. Returns 0 and fills separator, or a code. */
VQ_API int vq_extraction_defn_separator_get(vq_session* handle, uint32_t index, char* separator);
/* vq_extraction_defn_separator_set: Sets the extraction definition separator. Edit handles only
** (-501), shared lock. Null separator: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_separator_set(vq_session* handle, uint32_t index, const char* separator);
/* vq_extraction_defn_default_token_get: Reads the extraction definition default token. Any
** handle, shared lock. Null tok_idx: -802. Returns 0 and fills tok_idx, or a code. */
VQ_API int vq_extraction_defn_default_token_get(vq_session* handle, uint32_t index, uint32_t* tok_idx);
/* vq_extraction_defn_default_token_set: Sets the extraction definition default token. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_default_token_set(vq_session* handle, uint32_t index, uint32_t tok_idx);
/* ======== vq_exports_extdefn.def ======== */
/* Categorization items of the extraction definition at index: a category abbreviation with its
** likelihood, the regex library that finds it and its stop switch. _add appends one (its
** category is bound when the definition is next configured, which the add and _info_set call
** for, even when refused); _count_get fills their number; _info_get fills the abbreviation,
** likelihood, library name and stop switch of the item at position, _info_set replaces it (-800
** for a position at or past the count). _delete takes out the item at position (past the end:
** nothing changes, 0); _delete_all empties the list. Texts are in the session encoding. */
/* vq_extraction_defn_cat_regexlib_add: Adds the extraction definition category regex library.
** Edit handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_extraction_defn_cat_regexlib_count_get: Counts the extraction definition category regex
** library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_cat_regexlib_info_get: Reads the extraction definition category regex
** library info. Any handle, shared lock. Null abbrev, likelihood, rlib_name, stop: -802. Returns
** 0 and fills abbrev, likelihood, rlib_name, stop, or a code. */
VQ_API int vq_extraction_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbrev, uint32_t* likelihood, char* rlib_name, uint32_t* stop);
/* vq_extraction_defn_cat_regexlib_info_set: Sets the extraction definition category regex
** library info. Edit handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. Returns 0
** or a code. */
VQ_API int vq_extraction_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_extraction_defn_cat_regexlib_delete: Deletes the extraction definition category regex
** library. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_extraction_defn_cat_regexlib_delete_all: Deletes the extraction definition category regex
** library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_cat_regexlib_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_extdefn.def ======== */
/* Patterns of the extraction definition at index: a grammar with its root category, a mode (0 or
** 1), a weight and a largest number of matches, each with the categories it seeks and the token
** each fills. _pattern_add registers the named grammar, looks the root category up in it (-802
** when the grammar lacks it, or for a mode above 1 or max_matches 0), appends the pattern and
** fills pat_idx; -601 past the largest number of patterns. _pattern_count_get fills their
** number; _pattern_info_get fills root category, mode, weight and max_matches of a pattern,
** _pattern_info_set replaces its grammar and values (dropping its sought categories);
** _grammar_name_get/_set read and set only its grammar. _sought_cat_add appends a category
** (abbreviation) with the data-type token it fills (-800 for a pattern or token out of range,
** -601 past the largest number, -802 for a category the grammar lacks); _sought_cat_count_get
** fills their number, _sought_cat_info_get the abbreviation and token at position (-800 beyond);
** _sought_cats_clear empties them; _patterns_delete_all drops every pattern. Every change makes
** the next extraction configure again; a pattern index out of range gives -800. */
/* vq_extraction_defn_pattern_add: Adds the extraction definition pattern. Edit handles only
** (-501), shared lock. Null grammar_name, root_cat, pat_idx: -802. Returns 0 and fills pat_idx,
** or a code. */
VQ_API int vq_extraction_defn_pattern_add(vq_session* handle, uint32_t index, const char* grammar_name, const char* root_cat, uint32_t mode, uint32_t weight, uint32_t max_matches, uint32_t* pat_idx);
/* vq_extraction_defn_pattern_count_get: Counts the extraction definition pattern. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_pattern_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_pattern_info_get: Reads the extraction definition pattern info. Any handle,
** shared lock. Null root_cat, mode, weight, max_matches: -802. Returns 0 and fills root_cat,
** mode, weight, max_matches, or a code. */
VQ_API int vq_extraction_defn_pattern_info_get(vq_session* handle, uint32_t index, uint32_t pattern, char* root_cat, uint32_t* mode, uint32_t* weight, uint32_t* max_matches);
/* vq_extraction_defn_pattern_info_set: Sets the extraction definition pattern info. Edit handles
** only (-501), shared lock. Null grammar_name, root_cat: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_pattern_info_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* grammar_name, const char* root_cat, uint32_t mode, uint32_t weight, uint32_t max_matches);
/* vq_extraction_defn_grammar_name_get: Reads the extraction definition grammar name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_extraction_defn_grammar_name_get(vq_session* handle, uint32_t index, uint32_t pattern, char* name);
/* vq_extraction_defn_grammar_name_set: Sets the extraction definition grammar name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_grammar_name_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* name);
/* vq_extraction_defn_pattern_sought_cat_add: Adds the extraction definition pattern sought
** category. Edit handles only (-501), shared lock. Null cat_abbr: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_pattern_sought_cat_add(vq_session* handle, uint32_t index, uint32_t pattern, const char* cat_abbr, uint32_t tok_idx);
/* vq_extraction_defn_pattern_sought_cat_count_get: Counts the extraction definition pattern
** sought category. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_extraction_defn_pattern_sought_cat_count_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* count);
/* vq_extraction_defn_pattern_sought_cat_info_get: Reads the extraction definition pattern sought
** category info. Any handle, shared lock. Null cat_abbr, tok_idx: -802. Returns 0 and fills
** cat_abbr, tok_idx, or a code. */
VQ_API int vq_extraction_defn_pattern_sought_cat_info_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t position, char* cat_abbr, uint32_t* tok_idx);
/* vq_extraction_defn_pattern_sought_cats_clear: Clears the extraction definition pattern sought
** categories. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_pattern_sought_cats_clear(vq_session* handle, uint32_t index, uint32_t pattern);
/* vq_extraction_defn_patterns_delete_all: Deletes the extraction definition patterns all. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_patterns_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_extdefn.def ======== */
/* The parse values of pattern of the extraction definition at index: whether the pattern
** overrides the session's values (_override), and the scoring levels, resource limit and input
** length. Each getter fills the value in effect: the pattern's own when its override is on, else
** the handle's global one; each setter turns the override on, stores the value and makes the
** next extraction configure again. -800 for a pattern out of range. */
/* vq_extraction_defn_opt_params_override_get: Reads the extraction definition opt params
** override. Any handle, shared lock. Null override: -802. Returns 0 and fills override, or a
** code. */
VQ_API int vq_extraction_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* override);
/* vq_extraction_defn_opt_params_override_set: Sets the extraction definition opt params
** override. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t override);
/* vq_extraction_defn_opt_params_scoring_levels_get: Reads the extraction definition opt params
** scoring levels. Any handle, shared lock. Null levels: -802. Returns 0 and fills levels, or a
** code. */
VQ_API int vq_extraction_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* levels);
/* vq_extraction_defn_opt_params_scoring_levels_set: Sets the extraction definition opt params
** scoring levels. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t levels);
/* vq_extraction_defn_opt_params_resource_limit_get: Reads the extraction definition opt params
** resource limit. Any handle, shared lock. Null limit: -802. Returns 0 and fills limit, or a
** code. */
VQ_API int vq_extraction_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* limit);
/* vq_extraction_defn_opt_params_resource_limit_set: Sets the extraction definition opt params
** resource limit. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t limit);
/* vq_extraction_defn_opt_params_input_length_get: Reads the extraction definition opt params
** input length. Any handle, shared lock. Null length: -802. Returns 0 and fills length, or a
** code. */
VQ_API int vq_extraction_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* length);
/* vq_extraction_defn_opt_params_input_length_set: Sets the extraction definition opt params
** input length. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t length);
/* ======== vq_exports_extdefn.def ======== */
/* Known-word schemes of the extraction definition at index: a scheme (by name) with the token it
** fills and its sensitivity. _scheme_add registers the named scheme with the options of
** extraction_sens and appends it (-802 with "'sch_name' is empty." for an empty name, -805 for
** one past 1024 characters, -800 for a token beyond the data type's, the registration's failure
** with message 148); _scheme_count_get fills their number; _scheme_info_get fills token, name
** and sensitivity of the entry at position (-800 beyond); _scheme_info_set replaces them (the
** same scheme and sensitivity only move it to the new token; a failed registration leaves the
** entry as it was); _schemes_delete_all unloads and drops them all. */
/* vq_extraction_defn_scheme_add: Adds the extraction definition scheme. Edit handles only
** (-501), shared lock. Null sch_name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_scheme_add(vq_session* handle, uint32_t index, uint32_t tok_index, const char* sch_name, uint32_t extraction_sens);
/* vq_extraction_defn_scheme_count_get: Counts the extraction definition scheme. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_scheme_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_scheme_info_get: Reads the extraction definition scheme info. Any handle,
** shared lock. Null tok_index, sch_name, extraction_sens: -802. Returns 0 and fills tok_index,
** sch_name, extraction_sens, or a code. */
VQ_API int vq_extraction_defn_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* tok_index, char* sch_name, uint32_t* extraction_sens);
/* vq_extraction_defn_scheme_info_set: Sets the extraction definition scheme info. Edit handles
** only (-501), shared lock. Null sch_name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position, uint32_t tok_index, const char* sch_name, uint32_t extraction_sens);
/* vq_extraction_defn_schemes_delete_all: Deletes the extraction definition schemes all. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_schemes_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_extdefn.def ======== */
/* Settings that every definition has, answered by the definitions store for the extraction
** definition at index (-800 for an index that names none): each _get fills its value (texts
** emptied first, then in the session encoding), each _set stores it. automatic uppercasing, the
** chopper's name, the comments document (the getter hands out the record's own, not a copy; the
** setter frees the old one), the data type index, the deprecation flag and replacement name, the
** editable flag (read only), the incomplete flag, the fuzzy vocabulary lookup switch and
** threshold, and the default categories (_add appends one and fills cat_index, _count_get,
** _info_get/_set of the category name and likelihood at position, -800 beyond; _delete,
** _delete_all). The settings the analyzer reads make the next extraction configure again. */
/* vq_extraction_defn_automatic_uppercasing_get: Reads the extraction definition automatic
** uppercasing. Any handle, shared lock. Null auto_upper: -802. Returns 0 and fills auto_upper,
** or a code. */
VQ_API int vq_extraction_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_extraction_defn_automatic_uppercasing_set: Sets the extraction definition automatic
** uppercasing. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_extraction_defn_chopper_name_get: Reads the extraction definition chopper name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_extraction_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_chopper_name_set: Sets the extraction definition chopper name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_comments_get: Reads the extraction definition comments. Any handle, shared
** lock. Null comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_extraction_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_extraction_defn_comments_set: Sets the extraction definition comments. Edit handles only
** (-501), shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_extraction_defn_datatype_index_get: Reads the extraction definition datatype index. Any
** handle, shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_extraction_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_extraction_defn_datatype_index_set: Sets the extraction definition datatype index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_extraction_defn_deprecated_info_get: Reads the extraction definition deprecated info. Any
** handle, shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated,
** replacement, or a code. */
VQ_API int vq_extraction_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_extraction_defn_deprecated_info_set: Sets the extraction definition deprecated info. Edit
** handles only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_extraction_defn_editable_flag_get: Reads the extraction definition editable flag. Any
** handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_extraction_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_extraction_defn_incomplete_get: Reads the extraction definition incomplete. Any handle,
** shared lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_extraction_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_extraction_defn_incomplete_set: Sets the extraction definition incomplete. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_extraction_defn_default_category_add: Adds the extraction definition default category. Edit
** handles only (-501), shared lock. Null cat_index: -802. Returns 0 and fills cat_index, or a
** code. */
VQ_API int vq_extraction_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_extraction_defn_default_category_count_get: Counts the extraction definition default
** category. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_extraction_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_default_category_delete: Deletes the extraction definition default
** category. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_extraction_defn_default_categories_delete_all: Deletes the extraction definition default
** categories all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_default_category_info_get: Reads the extraction definition default category
** info. Any handle, shared lock. Null category, likelihood: -802. Returns 0 and fills category,
** likelihood, or a code. */
VQ_API int vq_extraction_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_extraction_defn_default_category_info_set: Sets the extraction definition default category
** info. Edit handles only (-501), shared lock. Null category: -802. Returns 0 or a code. */
VQ_API int vq_extraction_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_get: Reads the extraction definition fuzzy
** vocabulary lookup params. Any handle, shared lock. Null enabled, threshold: -802. Returns 0
** and fills enabled, threshold, or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_set: Sets the extraction definition fuzzy
** vocabulary lookup params. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* ======== vq_exports_extdefn.def ======== */
/* Metadata items of the extraction definition at index between two knowledge bases.
** _zmei_compare fills result with the level of the definition against other_index of other, each
** in its handle's current locale (0 the same, 1 different settings or lists, 2 a different
** structure or a referenced object that differs; runs without the knowledge-base lock).
** _zmei_copy copies source_index of source into the current locale as a new definition named obj
** (empty: the source's name), carrying the data type over and rewriting the names the items
** rename, and fills index_dst (-1 on failure; file is not used). _zmei_replace reads
** source_index of source into the existing definition index (no renaming). _zmei_filename_get
** and _zmei_objname_get empty buf, then fill it (1028 bytes, session encoding) with the file
** name of the locale that holds the definition and the definition's name. _zmei_prereqs_get
** fills arr and sz with the objects the definition needs: its data type, schemes, regex
** libraries, chopper, vocabularies and grammars (entries without a library skipped; -600 when
** the array cannot be made), an array that _zmei_prereqs_free frees. */
/* vq_extraction_defn_zmei_compare: Compares the extraction definition zmei. Any handle, no lock.
** Null other, result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_extraction_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_extraction_defn_zmei_copy: Copies the extraction definition zmei. Edit handles only (-501),
** shared lock. Null source, file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or
** a code. */
VQ_API int vq_extraction_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_extraction_defn_zmei_replace: Replaces the extraction definition zmei. Edit handles only
** (-501), shared lock. Null source: -802. Returns 0 and fills items, or a code. */
VQ_API int vq_extraction_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_extraction_defn_zmei_filename_get: Reads the extraction definition zmei filename. Any
** handle, shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_extraction_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_extraction_defn_zmei_objname_get: Reads the extraction definition zmei objname. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_extraction_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_extraction_defn_zmei_prereqs_get: Reads the extraction definition zmei prereqs. Any handle,
** shared lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_extraction_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_extraction_defn_zmei_prereqs_free: Frees the extraction definition zmei prereqs. Any
** handle, no lock. Returns 0 or a code. */
VQ_API int vq_extraction_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* ======== vq_exports_identdefn.def ======== */
/* The format level. Every changing row below takes the identification definition at index of the
** current locale for change and gives it back on every path (an index that names none: the
** lookup's failure, -800 out of range). A successful edit raises the definition's format level
** to 8 and makes the next identification configure again; a failed edit leaves level and state
** as they were. _touch raises the format level alone (only a failure is returned). */
/* vq_identification_defn_version_get: Gives the format level of the identification definition at
** index (0 on failure). -800 for an index out of range. Any handle, shared lock. Null value:
** -802. Fills value. */
VQ_API int vq_identification_defn_version_get(vq_session* handle, uint32_t index, int32_t* value);
/* vq_identification_defn_touch: Runs the identification definition touch. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_touch(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Settings every definition has, answered by the definitions store for the identification
** definition at index: each _get fills its value (texts emptied first, then in the session
** encoding), each _set stores it and raises the level: automatic uppercasing, the chopper's
** name, the comments document (the record's own, not a copy), the data type index
** (_datatype_index_set_no_upcast stores it without raising the level), the deprecation flag with
** the replacement name, the editable flag (read only) and the incomplete flag. */
/* vq_identification_defn_automatic_uppercasing_get: Reads the identification definition
** automatic uppercasing. Any handle, shared lock. Null auto_upper: -802. Returns 0 and fills
** auto_upper, or a code. */
VQ_API int vq_identification_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_identification_defn_automatic_uppercasing_set: Sets the identification definition automatic
** uppercasing. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_identification_defn_chopper_name_get: Reads the identification definition chopper name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_chopper_name_set: Sets the identification definition chopper name. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_comments_get: Reads the identification definition comments. Any handle,
** shared lock. Null comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_identification_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_identification_defn_comments_set: Sets the identification definition comments. Edit handles
** only (-501), shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_identification_defn_datatype_index_get: Reads the identification definition datatype index.
** Any handle, shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_identification_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_identification_defn_datatype_index_set: Sets the identification definition datatype index.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_identification_defn_datatype_index_set_no_upcast: Sets the identification definition
** datatype index no upcast. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_datatype_index_set_no_upcast(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_identification_defn_deprecated_info_get: Reads the identification definition deprecated
** info. Any handle, shared lock. Null deprecated, replacement: -802. Returns 0 and fills
** deprecated, replacement, or a code. */
VQ_API int vq_identification_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_identification_defn_deprecated_info_set: Sets the identification definition deprecated
** info. Edit handles only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_identification_defn_editable_flag_get: Reads the identification definition editable flag.
** Any handle, shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_identification_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_identification_defn_incomplete_get: Reads the identification definition incomplete. Any
** handle, shared lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_identification_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_identification_defn_incomplete_set: Sets the identification definition incomplete. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* ======== vq_exports_identdefn.def ======== */
/* Default categories of the identification definition at index: _add appends an empty one and
** fills cat_index, _count_get fills their number, _info_get fills the category name and
** likelihood at position and _info_set replaces them (-800 at or past the count), _delete takes
** one out, _delete_all empties the list. _fuzzy_vocab_lookup_params_get fills the switch and
** threshold of the fuzzy lookup of the first vocabulary, _set stores them. */
/* vq_identification_defn_default_category_add: Adds the identification definition default
** category. Edit handles only (-501), shared lock. Null cat_index: -802. Returns 0 and fills
** cat_index, or a code. */
VQ_API int vq_identification_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_identification_defn_default_category_count_get: Counts the identification definition
** default category. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_identification_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_default_category_delete: Deletes the identification definition default
** category. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_identification_defn_default_categories_delete_all: Deletes the identification definition
** default categories all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_default_category_info_get: Reads the identification definition default
** category info. Any handle, shared lock. Null category, likelihood: -802. Returns 0 and fills
** category, likelihood, or a code. */
VQ_API int vq_identification_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_identification_defn_default_category_info_set: Sets the identification definition default
** category info. Edit handles only (-501), shared lock. Null category: -802. Returns 0 or a
** code. */
VQ_API int vq_identification_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_identification_defn_fuzzy_vocab_lookup_params_get: Reads the identification definition
** fuzzy vocabulary lookup params. Any handle, shared lock. Null enabled, threshold: -802.
** Returns 0 and fills enabled, threshold, or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_identification_defn_fuzzy_vocab_lookup_params_set: Sets the identification definition fuzzy
** vocabulary lookup params. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* ======== vq_exports_identdefn.def ======== */
/* Below format level 6 a definition keeps its preprocessing library in the normalization list.
** _normalization_regexlib_name_set leaves that list holding just the named library;
** _preprocessing_regexlib_count_get fills the number of preprocessing libraries, read from the
** normalization list below level 6. */
/* vq_identification_defn_normalization_regexlib_name_set: Sets the identification definition
** normalization regex library name. Edit handles only (-501), shared lock. Null name: -802.
** Returns 0 or a code. */
VQ_API int vq_identification_defn_normalization_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_preprocessing_regexlib_count_get: Counts the identification definition
** preprocessing regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_identification_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* ======== vq_exports_identdefn.def ======== */
/* Entity values of the identification definition at index. _value_add imports value (at most 128
** bytes) and description first, then appends them with the default flag (-802 for an empty
** value); _value_count_get fills their number; _value_info_get fills value, description and
** default flag at entry (-800 at or past the count); _values_delete_all empties the list. A text
** cut to its buffer gives a positive warning. */
/* vq_identification_defn_value_add: Adds the identification definition value. Edit handles only
** (-501), shared lock. Null value, desc: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_value_add(vq_session* handle, uint32_t index, const char* value, const char* desc, uint32_t dflt_flag);
/* vq_identification_defn_value_count_get: Counts the identification definition value. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_value_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_value_info_get: Reads the identification definition value info. Any
** handle, shared lock. Null value, desc, dflt_flag: -802. Returns 0 and fills value, desc,
** dflt_flag, or a code. */
VQ_API int vq_identification_defn_value_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* value, char* desc, uint32_t* dflt_flag);
/* vq_identification_defn_values_delete_all: Deletes the identification definition values all.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_values_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Known identities of the identification definition at index: a scheme with its options and the
** entity value its entries identify. _known_identity_add registers the scheme and appends the
** entry (a scheme that cannot be registered takes the entry out again and gives the failure; an
** Element scheme raises the version text to "9.6" so that the scheme type is written; an entity
** value the definition lacks: -1); _count_get fills their number; _info_get fills scheme,
** options and value at entry (-800 at or past the count); _info_set registers the new scheme
** before the old one is released (when that fails the entry keeps its old scheme and options);
** _known_identities_delete_all releases and drops them. */
/* vq_identification_defn_known_identity_add: Adds the identification definition known identity.
** Edit handles only (-501), shared lock. Null scheme, identity: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_known_identity_add(vq_session* handle, uint32_t index, const char* scheme, uint32_t options, const char* identity);
/* vq_identification_defn_known_identity_count_get: Counts the identification definition known
** identity. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_known_identity_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_known_identity_info_get: Reads the identification definition known
** identity info. Any handle, shared lock. Null scheme, options, value: -802. Returns 0 and fills
** scheme, options, value, or a code. */
VQ_API int vq_identification_defn_known_identity_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* scheme, uint32_t* options, char* value);
/* vq_identification_defn_known_identity_info_set: Sets the identification definition known
** identity info. Edit handles only (-501), shared lock. Null scheme, identity: -802. Returns 0
** or a code. */
VQ_API int vq_identification_defn_known_identity_info_set(vq_session* handle, uint32_t index, uint32_t entry, const char* scheme, uint32_t options, const char* identity);
/* vq_identification_defn_known_identities_delete_all: Deletes the identification definition
** known identities all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_known_identities_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Patterns of the identification definition at index: a grammar with root and sought categories,
** options, the entity value it gives, a weight and a stop switch. _pattern_add registers the
** grammar and looks both categories up in it (-802 when the grammar lacks one; an entity value
** the definition lacks: -1) and appends the pattern; _pattern_count_get fills their number;
** _pattern_info_get fills root and sought category, options, value, weight and stop of a
** pattern; _pattern_info_set replaces them (once a grammar of another name is released the
** definition must configure again, also when a later step fails); _patterns_delete_all drops
** them; _grammar_name_get/_set read and set only a pattern's grammar. The parse values
** (_opt_params_override, _scoring_levels, _resource_limit, _input_length): each getter fills the
** value in effect (the pattern's own with its override on, else the handle's global one), each
** setter turns the override on and stores it. A pattern out of range: -800. */
/* vq_identification_defn_pattern_add: Adds the identification definition pattern. Edit handles
** only (-501), shared lock. Null grammar_name, root_cat, sought_cat, id_val: -802. Returns 0 or
** a code. */
VQ_API int vq_identification_defn_pattern_add(vq_session* handle, uint32_t index, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t options, const char* id_val, uint32_t weight, uint32_t stop);
/* vq_identification_defn_pattern_count_get: Counts the identification definition pattern. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_identification_defn_pattern_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_pattern_info_get: Reads the identification definition pattern info. Any
** handle, shared lock. Null root_cat, sought_cat, options, id_val, weight, stop: -802. Returns 0
** and fills root_cat, sought_cat, options, id_val, weight, stop, or a code. */
VQ_API int vq_identification_defn_pattern_info_get(vq_session* handle, uint32_t index, uint32_t pattern, char* root_cat, char* sought_cat, uint32_t* options, char* id_val, uint32_t* weight, uint32_t* stop);
/* vq_identification_defn_pattern_info_set: Sets the identification definition pattern info. Edit
** handles only (-501), shared lock. Null grammar_name, root_cat, sought_cat, id_val: -802.
** Returns 0 or a code. */
VQ_API int vq_identification_defn_pattern_info_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t options, const char* id_val, uint32_t weight, uint32_t stop);
/* vq_identification_defn_patterns_delete_all: Deletes the identification definition patterns
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_patterns_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_grammar_name_get: Reads the identification definition grammar name. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_identification_defn_grammar_name_get(vq_session* handle, uint32_t index, uint32_t pattern, char* name);
/* vq_identification_defn_grammar_name_set: Sets the identification definition grammar name. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_identification_defn_grammar_name_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* name);
/* vq_identification_defn_opt_params_override_get: Reads the identification definition opt params
** override. Any handle, shared lock. Null override: -802. Returns 0 and fills override, or a
** code. */
VQ_API int vq_identification_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* override);
/* vq_identification_defn_opt_params_override_set: Sets the identification definition opt params
** override. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t override);
/* vq_identification_defn_opt_params_scoring_levels_get: Reads the identification definition opt
** params scoring levels. Any handle, shared lock. Null levels: -802. Returns 0 and fills levels,
** or a code. */
VQ_API int vq_identification_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* levels);
/* vq_identification_defn_opt_params_scoring_levels_set: Sets the identification definition opt
** params scoring levels. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t levels);
/* vq_identification_defn_opt_params_resource_limit_get: Reads the identification definition opt
** params resource limit. Any handle, shared lock. Null limit: -802. Returns 0 and fills limit,
** or a code. */
VQ_API int vq_identification_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* limit);
/* vq_identification_defn_opt_params_resource_limit_set: Sets the identification definition opt
** params resource limit. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t limit);
/* vq_identification_defn_opt_params_input_length_get: Reads the identification definition opt
** params input length. Any handle, shared lock. Null length: -802. Returns 0 and fills length,
** or a code. */
VQ_API int vq_identification_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* length);
/* vq_identification_defn_opt_params_input_length_set: Sets the identification definition opt
** params input length. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t length);
/* ======== vq_exports_identdefn.def ======== */
/* Categorization items of the identification definition at index: a category abbreviation with
** its likelihood, the regex library that finds it and a stop switch. _cat_regexlib_add appends
** one, _count_get fills their number, _info_get fills abbreviation, likelihood, library name and
** stop at position, _info_set replaces them (-800 at or past the count; the level is raised also
** after a failed set); _cat_identification_delete takes the item at position out, the later ones
** moving down (-800 beyond); _cat_regexlib_delete_all empties the list. */
/* vq_identification_defn_cat_regexlib_add: Adds the identification definition category regex
** library. Edit handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. Returns 0 or a
** code. */
VQ_API int vq_identification_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_identification_defn_cat_regexlib_count_get: Counts the identification definition category
** regex library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_identification_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_cat_regexlib_info_get: Reads the identification definition category
** regex library info. Any handle, shared lock. Null abbrev, likelihood, rlib_name, stop: -802.
** Returns 0 and fills abbrev, likelihood, rlib_name, stop, or a code. */
VQ_API int vq_identification_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbrev, uint32_t* likelihood, char* rlib_name, uint32_t* stop);
/* vq_identification_defn_cat_regexlib_info_set: Sets the identification definition category
** regex library info. Edit handles only (-501), shared lock. Null cat_abbr, rlib_name: -802.
** Returns 0 or a code. */
VQ_API int vq_identification_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_identification_defn_cat_identification_delete: Deletes the identification definition
** category identification. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_cat_identification_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_identification_defn_cat_regexlib_delete_all: Deletes the identification definition category
** regex library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_cat_regexlib_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Metadata items of the identification definition at index between two knowledge bases.
** _zmei_compare fills result with the level of the definition against other_index of other, each
** in its handle's current locale (0 the same, 1 different settings or lists, 2 a different
** structure or a referenced object that differs; runs without the knowledge-base lock).
** _zmei_copy copies source_index of source into the current locale as a new definition named obj
** (empty: the source's name), carrying the data type over and rewriting the names the items
** rename, and fills index_dst (-1 on failure; file is not used). _zmei_replace reads
** source_index of source into the existing definition index (no renaming). _zmei_filename_get
** and _zmei_objname_get empty buf, then fill it (1028 bytes, session encoding) with the file
** name of the locale that holds the definition and the definition's name. _zmei_prereqs_get
** fills arr and sz with the objects the definition needs: its data type, schemes, regex
** libraries, chopper, vocabularies and grammars (entries without a library skipped; -600 when
** the array cannot be made), an array that _zmei_prereqs_free frees. */
/* vq_identification_defn_zmei_compare: Compares the identification definition zmei. Any handle,
** no lock. Null other, result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_identification_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_identification_defn_zmei_copy: Copies the identification definition zmei. Edit handles only
** (-501), shared lock. Null source, file, obj, index_dst: -802. Returns 0 and fills items,
** index_dst, or a code. */
VQ_API int vq_identification_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_identification_defn_zmei_replace: Replaces the identification definition zmei. Edit handles
** only (-501), shared lock. Null source: -802. Returns 0 and fills items, or a code. */
VQ_API int vq_identification_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_identification_defn_zmei_filename_get: Reads the identification definition zmei filename.
** Any handle, shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_identification_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_identification_defn_zmei_objname_get: Reads the identification definition zmei objname. Any
** handle, shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_identification_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_identification_defn_zmei_prereqs_get: Reads the identification definition zmei prereqs. Any
** handle, shared lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_identification_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_identification_defn_zmei_prereqs_free: Frees the identification definition zmei prereqs.
** Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_identification_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* ======== vq_exports_identdefn.def ======== */
/* The entity values of the identification definition surfaced at position (run-time handles): as
** _value_count_get and _value_info_get of the definition it maps to; -800 for a position at or
** past the number of surfaced identification definitions (outputs cleared). */
/* vq_surfaced_identification_defn_value_count_get: Counts the surfaced identification definition
** value. Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills count,
** or a code. */
VQ_API int vq_surfaced_identification_defn_value_count_get(vq_session* handle, uint32_t position, uint32_t* count);
/* vq_surfaced_identification_defn_value_info_get: Reads the surfaced identification definition
** value info. Run-time handles only (-500), shared lock. Null value, desc, dflt_flag: -802.
** Returns 0 and fills value, desc, dflt_flag, or a code. */
VQ_API int vq_surfaced_identification_defn_value_info_get(vq_session* handle, uint32_t position, uint32_t entry, char* value, char* desc, uint32_t* dflt_flag);
/* ======== vq_exports_lang.def ======== */
/* Character n-gram profiles counted from the caller's texts: every call but the iterator's
** allocation and release runs on edit handles only. Texts go in, and n-grams come back in the
** caller's 1028 bytes, in the session encoding; an exported profile stays in count form.
** _ngram_profile_free frees a profile (none accepted); _clear removes every entry (total 0;
** options and window stay); _options_get/_set read and set the options (0x1 case-sensitive, 0x2
** bookends, 0x4 squashed white space), _window_size_set the n-gram length; _total_count_get and
** _unique_count_get fill the number of n-grams counted and of distinct ones; _update counts
** every n-gram of data with weight (-10000, nothing added, for a text that does not convert; -1
** when an n-gram cannot be inserted). _ngram_iterator_create makes an iterator (-600 without
** memory), _free frees it; _init sets it on a profile's first entry, _done fills done 1 past the
** last, _next fills the current n-gram and its count and steps on (-1 at the end). */
/* vq_ngram_profile_create: Makes an empty n-gram profile for training a language-guess
** definition; free it with vq_ngram_profile_free. -600 when memory runs out. Edit handles only
** (-501), shared lock. Null profile: -802. Fills profile. */
VQ_API int vq_ngram_profile_create(vq_session* handle, vq_ngram_profile** profile);
/* vq_ngram_profile_free: Frees the ngram profile. Edit handles only (-501), shared lock. Null
** profile: -802. Returns 0 or a code. */
VQ_API int vq_ngram_profile_free(vq_session* handle, vq_ngram_profile* profile);
/* vq_ngram_profile_clear: Clears the ngram profile. Edit handles only (-501), shared lock. Null
** profile: -802. Returns 0 or a code. */
VQ_API int vq_ngram_profile_clear(vq_session* handle, vq_ngram_profile* profile);
/* vq_ngram_profile_options_get: Reads the ngram profile options. Edit handles only (-501),
** shared lock. Null profile, options: -802. Returns 0 and fills options, or a code. */
VQ_API int vq_ngram_profile_options_get(vq_session* handle, vq_ngram_profile* profile, uint32_t* options);
/* vq_ngram_profile_options_set: Sets the ngram profile options. Edit handles only (-501), shared
** lock. Null profile: -802. Returns 0 or a code. */
VQ_API int vq_ngram_profile_options_set(vq_session* handle, vq_ngram_profile* profile, uint32_t options);
/* vq_ngram_profile_window_size_set: Sets the ngram profile window size. Edit handles only
** (-501), shared lock. Null profile: -802. Returns 0 or a code. */
VQ_API int vq_ngram_profile_window_size_set(vq_session* handle, vq_ngram_profile* profile, uint32_t window_size);
/* vq_ngram_profile_total_count_get: Counts the ngram profile total. Edit handles only (-501),
** shared lock. Null profile, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ngram_profile_total_count_get(vq_session* handle, vq_ngram_profile* profile, uint32_t* count);
/* vq_ngram_profile_unique_count_get: Counts the ngram profile unique. Edit handles only (-501),
** shared lock. Null profile, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ngram_profile_unique_count_get(vq_session* handle, vq_ngram_profile* profile, uint32_t* count);
/* vq_ngram_profile_update: Runs the ngram profile update. Edit handles only (-501), shared lock.
** Null profile, data: -802. Returns 0 or a code. */
VQ_API int vq_ngram_profile_update(vq_session* handle, vq_ngram_profile* profile, const char* data, uint32_t weight);
/* vq_ngram_iterator_create: Creates the ngram iterator. Any handle, shared lock. Null iter:
** -802. Returns 0 and fills iter, or a code. */
VQ_API int vq_ngram_iterator_create(vq_session* handle, vq_ngram_iterator** iter);
/* vq_ngram_iterator_free: Frees the ngram iterator. Any handle, shared lock. Null iter: -802.
** Returns 0 or a code. */
VQ_API int vq_ngram_iterator_free(vq_session* handle, vq_ngram_iterator* iter);
/* vq_ngram_iterator_init: Makes the ngram iterator. Edit handles only (-501), shared lock. Null
** profile, iter: -802. Returns 0 or a code. */
VQ_API int vq_ngram_iterator_init(vq_session* handle, vq_ngram_profile* profile, vq_ngram_iterator* iter);
/* vq_ngram_iterator_done: Runs the ngram iterator done. Edit handles only (-501), shared lock.
** Null iter, done: -802. Returns 0 and fills done, or a code. */
VQ_API int vq_ngram_iterator_done(vq_session* handle, vq_ngram_iterator* iter, uint32_t* done);
/* vq_ngram_iterator_next: Steps the ngram iterator. Edit handles only (-501), shared lock. Null
** iter, ngram, data: -802. Returns 0 and fills ngram, data, or a code. */
VQ_API int vq_ngram_iterator_next(vq_session* handle, vq_ngram_iterator* iter, char* ngram, uint32_t* data);
/* ======== vq_exports_lang.def ======== */
/* Language-guess scores from 0 to 1000 of a text under one definition of the current locale, by
** name (unsurfaced definitions found alike by the plain and the nonsurfaced calls) or by index;
** the text is imported from the session encoding. The info calls fill a caller's info object
** (which may be null). Any handle, shared lock. */
/* vq_language_guess_score: Scores how well data fits the language profile of the language-guess
** definition of that name (surfaced or not), 0 to 100, in *score. -801 when no definition bears
** the name, -301 when the definition has no profile, the conversion's code when data cannot be
** read. Any handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_language_guess_score(vq_session* handle, const char* name, const char* data, uint32_t* score);
/* vq_language_guess_score_nonsurfaced: Runs the language locale-guess score nonsurfaced. Any
** handle, shared lock. Null name, data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_score_nonsurfaced(vq_session* handle, const char* name, const char* data, uint32_t* score);
/* vq_language_guess_score_with_info: Runs the language locale-guess score with info. Any handle,
** shared lock. Null name, data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_score_with_info(vq_session* handle, const char* name, const char* data, uint32_t* score, vq_language_guess_info* info);
/* vq_language_guess_score_with_info_nonsurfaced: Runs the language locale-guess score with info
** nonsurfaced. Any handle, shared lock. Null name, data, score: -802. Returns 0 and fills score,
** or a code. */
VQ_API int vq_language_guess_score_with_info_nonsurfaced(vq_session* handle, const char* name, const char* data, uint32_t* score, vq_language_guess_info* info);
/* vq_language_guess_score_by_index: Runs the language locale-guess score by index. Any handle,
** shared lock. Null data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_score_by_index(vq_session* handle, uint32_t index, const char* data, uint32_t* score);
/* vq_language_guess_score_by_index_with_info: Runs the language locale-guess score by index with
** info. Any handle, shared lock. Null data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_score_by_index_with_info(vq_session* handle, uint32_t index, const char* data, uint32_t* score, vq_language_guess_info* info);
/* ======== vq_exports_lang.def ======== */
/* The info object of one score: made zeroed, freed with all it holds (null accepted), and read
** without the knowledge-base lock, except the two input n-gram details, which read the
** definition and its training schemes under the shared lock. Texts come back in the caller's
** 1028 bytes, in the session encoding; an index not below its count gives -800. */
/* vq_language_guess_info_init: Makes the language locale-guess info. Any handle, no lock. Null
** info: -802. Returns 0 and fills info, or a code. */
VQ_API int vq_language_guess_info_init(vq_session* handle, vq_language_guess_info** info);
/* vq_language_guess_info_free: Frees the language locale-guess info. Any handle, no lock.
** Returns 0 or a code. */
VQ_API int vq_language_guess_info_free(vq_session* handle, vq_language_guess_info* info);
/* vq_language_guess_info_preproc_regexlibs_count_get: Counts the language locale-guess info
** preproc regexlibs. Any handle, no lock. Null info, count: -802. Returns 0 and fills count, or
** a code. */
VQ_API int vq_language_guess_info_preproc_regexlibs_count_get(vq_session* handle, vq_language_guess_info* info, uint32_t* count);
/* vq_language_guess_info_preproc_info_get: Reads the language locale-guess info preproc info.
** Any handle, no lock. Null info, result, matched: -802. Returns 0 and fills result, matched, or
** a code. */
VQ_API int vq_language_guess_info_preproc_info_get(vq_session* handle, vq_language_guess_info* info, uint32_t index, char* result, uint32_t* matched);
/* vq_language_guess_info_any_preproc_regexlib_matched_get: Reads the language locale-guess info
** any preproc regex library matched. Any handle, no lock. Null info, matched: -802. Returns 0
** and fills matched, or a code. */
VQ_API int vq_language_guess_info_any_preproc_regexlib_matched_get(vq_session* handle, vq_language_guess_info* info, uint32_t* matched);
/* vq_language_guess_info_cased_string_get: Reads the language locale-guess info cased string.
** Any handle, no lock. Null info, result: -802. Returns 0 and fills result, or a code. */
VQ_API int vq_language_guess_info_cased_string_get(vq_session* handle, vq_language_guess_info* info, char* result);
/* vq_language_guess_info_ngram_count_get: Counts the language locale-guess info ngram. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_language_guess_info_ngram_count_get(vq_session* handle, vq_language_guess_info* info, uint32_t* count);
/* vq_language_guess_info_input_ngram_info_get: Reads the language locale-guess info input ngram
** info. Any handle, shared lock. Null info, ngram, first_pos, frequency, weight: -802. Returns 0
** and fills ngram, first_pos, frequency, weight, or a code. */
VQ_API int vq_language_guess_info_input_ngram_info_get(vq_session* handle, vq_language_guess_info* info, uint32_t index, char* ngram, uint32_t* first_pos, uint32_t* frequency, uint32_t* weight);
/* vq_language_guess_info_input_ngram_info_get_by_lib: Reads the language locale-guess info input
** ngram info by lib. Any handle, shared lock. Null info, ngram, first_pos, freq, weight: -802.
** Returns 0 and fills ngram, first_pos, freq, weight, or a code. */
VQ_API int vq_language_guess_info_input_ngram_info_get_by_lib(vq_session* handle, vq_language_guess_info* info, uint32_t index, uint32_t lib_index, char* ngram, uint32_t* first_pos, uint32_t* freq, uint32_t* weight);
/* vq_language_guess_info_known_regexlib_count_get: Counts the language locale-guess info known
** regex library. Any handle, no lock. Null info, count: -802. Returns 0 and fills count, or a
** code. */
VQ_API int vq_language_guess_info_known_regexlib_count_get(vq_session* handle, vq_language_guess_info* info, uint32_t* count);
/* vq_language_guess_info_known_regexlib_info_get: Reads the language locale-guess info known
** regex library info. Any handle, no lock. Null info, regexlib, likelihood, num_matches, score:
** -802. Returns 0 and fills regexlib, likelihood, num_matches, score, or a code. */
VQ_API int vq_language_guess_info_known_regexlib_info_get(vq_session* handle, vq_language_guess_info* info, uint32_t index, char* regexlib, uint32_t* likelihood, uint32_t* num_matches, double* score);
/* vq_language_guess_info_ngram_raw_score_get: Reads the language locale-guess info ngram raw
** score. Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_info_ngram_raw_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_ngram_weighted_score_get: Reads the language locale-guess info ngram
** weighted score. Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a
** code. */
VQ_API int vq_language_guess_info_ngram_weighted_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_ngram_bias_get: Reads the language locale-guess info ngram bias. Any
** handle, no lock. Null info, bias: -802. Returns 0 and fills bias, or a code. */
VQ_API int vq_language_guess_info_ngram_bias_get(vq_session* handle, vq_language_guess_info* info, double* bias);
/* vq_language_guess_info_regex_raw_score_get: Reads the language locale-guess info regex raw
** score. Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_info_regex_raw_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_regex_weighted_score_get: Reads the language locale-guess info regex
** weighted score. Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a
** code. */
VQ_API int vq_language_guess_info_regex_weighted_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_regex_bias_get: Reads the language locale-guess info regex bias. Any
** handle, no lock. Null info, bias: -802. Returns 0 and fills bias, or a code. */
VQ_API int vq_language_guess_info_regex_bias_get(vq_session* handle, vq_language_guess_info* info, double* bias);
/* vq_language_guess_info_regex_final_score_get: Reads the language locale-guess info regex final
** score. Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_language_guess_info_regex_final_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* ======== vq_exports_lang.def ======== */
/* The type part of language-guess definitions: the known-pattern regex libraries with their
** likelihoods, the training schemes, the window size (2 to 4), the scoring bias, the options and
** training; positions count from 0. Library names go in and come back in the caller's 4100
** bytes, in the session encoding; likelihoods and biases are stored as given. */
/* vq_lang_defn_known_ptrn_rgx_add: Adds the language-guess definition known ptrn rgx. Edit
** handles only (-501), shared lock. Null rlib_name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_known_ptrn_rgx_add(vq_session* handle, uint32_t index, uint32_t likelihood, const char* rlib_name);
/* vq_lang_defn_known_ptrn_rgx_count_get: Counts the language-guess definition known ptrn rgx.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_lang_defn_known_ptrn_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_lang_defn_known_ptrn_rgx_delete: Deletes the language-guess definition known ptrn rgx. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_known_ptrn_rgx_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_lang_defn_known_ptrn_rgx_delete_all: Deletes the language-guess definition known ptrn rgx
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_known_ptrn_rgx_delete_all(vq_session* handle, uint32_t index);
/* vq_lang_defn_known_ptrn_rgx_info_get: Reads the language-guess definition known ptrn rgx info.
** Any handle, shared lock. Null likelihood, rlib_name: -802. Returns 0 and fills likelihood,
** rlib_name, or a code. */
VQ_API int vq_lang_defn_known_ptrn_rgx_info_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* likelihood, char* rlib_name);
/* vq_lang_defn_known_ptrn_rgx_info_set: Sets the language-guess definition known ptrn rgx info.
** Edit handles only (-501), shared lock. Null rlib_name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_known_ptrn_rgx_info_set(vq_session* handle, uint32_t index, uint32_t position, uint32_t likelihood, const char* rlib_name);
/* vq_lang_defn_options_get: Reads the language-guess definition options. Any handle, shared
** lock. Null options: -802. Returns 0 and fills options, or a code. */
VQ_API int vq_lang_defn_options_get(vq_session* handle, uint32_t index, uint32_t* options);
/* vq_lang_defn_options_set: Sets the language-guess definition options. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_options_set(vq_session* handle, uint32_t index, uint32_t options);
/* vq_lang_defn_scoring_bias_get: Reads the language-guess definition scoring bias. Any handle,
** shared lock. Null bias: -802. Returns 0 and fills bias, or a code. */
VQ_API int vq_lang_defn_scoring_bias_get(vq_session* handle, uint32_t index, uint32_t* bias);
/* vq_lang_defn_scoring_bias_set: Sets the language-guess definition scoring bias. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_scoring_bias_set(vq_session* handle, uint32_t index, uint32_t bias);
/* vq_lang_defn_train: Runs the language-guess definition train. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_train(vq_session* handle, uint32_t index);
/* vq_lang_defn_training_scheme_add: Adds the language-guess definition training scheme. Edit
** handles only (-501), shared lock. Null sch_name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_training_scheme_add(vq_session* handle, uint32_t index, const char* sch_name);
/* vq_lang_defn_training_scheme_count_get: Counts the language-guess definition training scheme.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_lang_defn_training_scheme_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_lang_defn_training_scheme_info_get: Reads the language-guess definition training scheme
** info. Any handle, shared lock. Null sch_name: -802. Returns 0 and fills sch_name, or a code. */
VQ_API int vq_lang_defn_training_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position, char* sch_name);
/* vq_lang_defn_training_scheme_info_set: Sets the language-guess definition training scheme
** info. Edit handles only (-501), shared lock. Null sch_name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_training_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* sch_name);
/* vq_lang_defn_training_schemes_delete_all: Deletes the language-guess definition training
** schemes all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_training_schemes_delete_all(vq_session* handle, uint32_t index);
/* vq_lang_defn_window_size_get: Reads the language-guess definition window size. Any handle,
** shared lock. Null size: -802. Returns 0 and fills size, or a code. */
VQ_API int vq_lang_defn_window_size_get(vq_session* handle, uint32_t index, uint32_t* size);
/* vq_lang_defn_window_size_set: Sets the language-guess definition window size. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_window_size_set(vq_session* handle, uint32_t index, uint32_t size);
/* ======== vq_exports_lang.def ======== */
/* The common settings of language-guess definitions, forwarded to the definitions store:
** comments, data type, deprecation, editable and incomplete flags. Of the language-guess
** definition at index (-800 for an index that names none): each _get fills its value (texts
** emptied first, then in the session encoding), each _set stores it under the definition's write
** lock; the editable flag is read only. */
/* vq_lang_defn_comments_get: Reads the language-guess definition comments. Any handle, shared
** lock. Null comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_lang_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_lang_defn_comments_set: Sets the language-guess definition comments. Edit handles only
** (-501), shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_lang_defn_datatype_index_get: Reads the language-guess definition datatype index. Any
** handle, shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_lang_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_lang_defn_datatype_index_set: Sets the language-guess definition datatype index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_lang_defn_deprecated_info_get: Reads the language-guess definition deprecated info. Any
** handle, shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated,
** replacement, or a code. */
VQ_API int vq_lang_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_lang_defn_deprecated_info_set: Sets the language-guess definition deprecated info. Edit
** handles only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_lang_defn_editable_flag_get: Reads the language-guess definition editable flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_lang_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_lang_defn_incomplete_get: Reads the language-guess definition incomplete. Any handle,
** shared lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_lang_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_lang_defn_incomplete_set: Sets the language-guess definition incomplete. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* ======== vq_exports_lang.def ======== */
/* Between two knowledge bases. The second handle is checked by the back ends (-802 when null);
** item arrays are not (a null array is taken as no items). Compare and prereqs_free take no
** knowledge-base lock; the file and object names are single-handle reads under the shared lock;
** names come back in the caller's 1028 bytes. */
/* vq_lang_defn_zmei_prereqs_get: Reads the language-guess definition zmei prereqs. Any handle,
** shared lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_lang_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_lang_defn_zmei_prereqs_free: Frees the language-guess definition zmei prereqs. Any handle,
** no lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_lang_defn_zmei_copy: Copies the language-guess definition zmei. Edit handles only (-501),
** shared lock. Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_lang_defn_zmei_copy(vq_session* handle, vq_session* other, uint32_t other_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_lang_defn_zmei_replace: Replaces the language-guess definition zmei. Edit handles only
** (-501), shared lock. Returns 0 and fills items, or a code. */
VQ_API int vq_lang_defn_zmei_replace(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count);
/* vq_lang_defn_zmei_compare: Compares the language-guess definition zmei. Any handle, no lock.
** Null result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_lang_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_lang_defn_zmei_filename_get: Reads the language-guess definition zmei filename. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_lang_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_lang_defn_zmei_objname_get: Reads the language-guess definition zmei objname. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_lang_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_lang.def ======== */
/* Editing and attributes of language-guess definitions as every kind has them (copy, delete,
** names, owner, flags, layouts, the surfaced family), with the copy's own argument names; the
** back ends are the generic ones of the definitions store. Of the definition at index (-800 for
** an index that names none, -707 without a current locale): _copy copies the definition named
** sname into a new own one named dname (trimmed; -802 empty, -807 taken, -801 for a comma, '/'
** or '\') and fills its index (-1 when the copy fails); _delete removes it from its locale's
** file (the record stays loaded); _name_check answers 0 for a name a new definition may take;
** _name_get_by_index fills the name (-701 for one that is not surfaced; _ex: of any), _name_set
** renames it; _owner_get/_set, _valid_get/_set, _valid_flag_info_get/_set,
** _surface_flag_get/_set and _layout_user_modified_get/_set read and set those attributes;
** _layouts_get hands out the record's own layouts document. The surfaced rows (run-time handles)
** count the surfaced definitions (-500 on an edit handle) and fill the name at a surfaced
** position (-800 beyond); the nonsurfaced look-up fills the index of the definition of that
** name, surfaced or not (-801 when there is none). */
/* vq_lang_defn_copy: Copies the language-guess definition. Edit handles only (-501), shared
** lock. Null sname, dname, index: -802. Returns 0 and fills index, or a code. */
VQ_API int vq_lang_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_lang_defn_delete: Deletes the language-guess definition. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_delete(vq_session* handle, uint32_t index);
/* vq_lang_defn_name_check: Checks the language-guess definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_name_check(vq_session* handle, const char* name);
/* vq_lang_defn_name_get_by_index: Reads the language-guess definition name by index. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_lang_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_lang_defn_name_get_by_index_ex: Reads the language-guess definition name by index ex. Any
** handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_lang_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_lang_defn_name_set: Sets the language-guess definition name. Edit handles only (-501),
** shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_lang_defn_owner_get: Reads the language-guess definition owner. Any handle, shared lock.
** Null owner: -802. Returns 0 and fills owner, or a code. */
VQ_API int vq_lang_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_lang_defn_owner_set: Sets the language-guess definition owner. Edit handles only (-501),
** shared lock. Null owner: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_lang_defn_valid_get: Reads the language-guess definition valid. Any handle, shared lock.
** Null valid: -802. Returns 0 and fills valid, or a code. */
VQ_API int vq_lang_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_lang_defn_valid_set: Sets the language-guess definition valid. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_lang_defn_valid_flag_info_get: Reads the language-guess definition valid flag info. Any
** handle, shared lock. Null valid_info: -802. Returns 0 and fills valid_info, or a code. */
VQ_API int vq_lang_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_lang_defn_valid_flag_info_set: Sets the language-guess definition valid flag info. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_lang_defn_surface_flag_get: Reads the language-guess definition surface flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_lang_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_lang_defn_surface_flag_set: Sets the language-guess definition surface flag. Edit handles
** only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_lang_defn_layouts_get: Reads the language-guess definition layouts. Any handle, shared
** lock. Null layouts: -802. Returns 0 and fills layouts, or a code. */
VQ_API int vq_lang_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_lang_defn_layouts_set: Sets the language-guess definition layouts. Edit handles only
** (-501), shared lock. Null layouts: -802. Returns 0 or a code. */
VQ_API int vq_lang_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_lang_defn_layout_user_modified_get: Reads the language-guess definition layout user
** modified. Any handle, shared lock. Null modified: -802. Returns 0 and fills modified, or a
** code. */
VQ_API int vq_lang_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_lang_defn_layout_user_modified_set: Sets the language-guess definition layout user
** modified. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_lang_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_lang_defn_count_get: Counts the surfaced language-guess definition. Run-time
** handles only (-500), shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_surfaced_lang_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_lang_defn_count_get_by_locale: Counts the surfaced language-guess definition by
** locale. Run-time handles only (-500), shared lock. Null count: -802. Returns 0 and fills
** count, or a code. */
VQ_API int vq_surfaced_lang_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_lang_defn_name_get: Reads the surfaced language-guess definition name. Run-time
** handles only (-500), shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_surfaced_lang_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_lang_defn_index_get_by_name: Reads the nonsurfaced language-guess definition
** index by name. Any handle, shared lock. Null name, index: -802. Returns 0 and fills index, or
** a code. */
VQ_API int vq_nonsurfaced_lang_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* ======== vq_exports_guess.def ======== */
/* The locale of a caller's list of locale codes that a text belongs to, by the locale-guess
** definition of a name (the plain calls find surfaced definitions only, the nonsurfaced calls
** every one; -701 for none) or of an index of the current locale (-800 out of range), with
** optional minimum scores (one per locale, may be null) and an optional info object; and the
** score from 0 to 1000 of one locale alone. The guessed locale is all bits set when none is
** chosen. Outputs are written on success only. Any handle, shared lock. */
/* vq_guess_locale: Guesses which of num_locales locales (locales; a minimum score for each in
** min_scores, or none) data is written in, under the surfaced locale-guess definition of that
** name. On success *guessed holds the chosen locale, or the definition's choice when none
** reaches its minimum; nothing is written on failure. -701 when no surfaced definition bears the
** name, the conversion's code when data cannot be read. Any handle, shared lock. Null name,
** data, locales, guessed: -802. Fills locales, min_scores, guessed. */
VQ_API int vq_guess_locale(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed);
/* vq_guess_locale_nonsurfaced: Runs the locale-guess locale nonsurfaced. Any handle, shared
** lock. Null name, data, locales, guessed: -802. Returns 0 and fills locales, min_scores,
** guessed, or a code. */
VQ_API int vq_guess_locale_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed);
/* vq_guess_locale_with_info: Runs the locale-guess locale with info. Any handle, shared lock.
** Null name, data, locales, guessed: -802. Returns 0 and fills locales, min_scores, guessed, or
** a code. */
VQ_API int vq_guess_locale_with_info(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed, vq_guess_info* info);
/* vq_guess_locale_with_info_nonsurfaced: Runs the locale-guess locale with info nonsurfaced. Any
** handle, shared lock. Null name, data, locales, guessed: -802. Returns 0 and fills locales,
** min_scores, guessed, or a code. */
VQ_API int vq_guess_locale_with_info_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed, vq_guess_info* info);
/* vq_guess_locale_by_index: Runs the locale-guess locale by index. Any handle, shared lock. Null
** data, locale_set, guessed: -802. Returns 0 and fills locale_set, min_scores, guessed, or a
** code. */
VQ_API int vq_guess_locale_by_index(vq_session* handle, uint32_t index, const char* data, int32_t* locale_set, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed);
/* vq_guess_locale_by_index_with_info: Runs the locale-guess locale by index with info. Any
** handle, shared lock. Null data, locale_set, guessed_locale: -802. Returns 0 and fills
** locale_set, min_scores, guessed_locale, or a code. */
VQ_API int vq_guess_locale_by_index_with_info(vq_session* handle, uint32_t index, const char* data, int32_t* locale_set, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed_locale, vq_guess_info* info);
/* vq_guess_locale_score: Runs the locale-guess locale score. Any handle, shared lock. Null name,
** data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_guess_locale_score(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score);
/* vq_guess_locale_score_nonsurfaced: Runs the locale-guess locale score nonsurfaced. Any handle,
** shared lock. Null name, data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_guess_locale_score_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score);
/* vq_guess_locale_score_with_info: Runs the locale-guess locale score with info. Any handle,
** shared lock. Null name, data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_guess_locale_score_with_info(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score, vq_guess_info* info);
/* vq_guess_locale_score_with_info_nonsurfaced: Runs the locale-guess locale score with info
** nonsurfaced. Any handle, shared lock. Null name, data, score: -802. Returns 0 and fills score,
** or a code. */
VQ_API int vq_guess_locale_score_with_info_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score, vq_guess_info* info);
/* vq_guess_locale_score_by_index: Runs the locale-guess locale score by index. Any handle,
** shared lock. Null data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_guess_locale_score_by_index(vq_session* handle, uint32_t index, const char* data, int32_t locale, int32_t* score);
/* vq_guess_locale_score_by_index_with_info: Runs the locale-guess locale score by index with
** info. Any handle, shared lock. Null data, score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_guess_locale_score_by_index_with_info(vq_session* handle, uint32_t index, const char* data, int32_t locale, int32_t* score, vq_guess_info* info);
/* ======== vq_exports_guess.def ======== */
/* The handle's force-choice override: set to a value (0 off, else on) for every definition, or
** removed so that each definition's own switch decides again. No lock. Both answer 0. */
/* vq_guess_locale_force_choice_override_set: Sets the locale-guess locale force choice override.
** Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_guess_locale_force_choice_override_set(vq_session* handle, uint32_t value);
/* vq_guess_locale_force_choice_override_remove: Removes the locale-guess locale force choice
** override. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_guess_locale_force_choice_override_remove(vq_session* handle);
/* ======== vq_exports_guess.def ======== */
/* The info object of a locale guess: made empty, freed with all it holds (null accepted), and
** read without the knowledge-base lock; one record per candidate locale that was not pruned, in
** the caller's order. Texts come back in the caller's 1028 bytes, in the session encoding; an
** index not below its count gives -800; the phrase-solution calls give -700 on a pattern record
** that holds no phrase matches. A solution rule handed out is freed with vq_solution_rule_free
** before the info object. */
/* vq_guess_info_init: Makes the locale-guess info. Any handle, no lock. Null info: -802. Returns
** 0 and fills info, or a code. */
VQ_API int vq_guess_info_init(vq_session* handle, vq_guess_info** info);
/* vq_guess_info_free: Frees the locale-guess info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_guess_info_free(vq_session* handle, vq_guess_info* info);
/* vq_guess_info_pruned_locales_count_get: Counts the locale-guess info pruned locales. Any
** handle, no lock. Null info, num_locales: -802. Returns 0 and fills num_locales, or a code. */
VQ_API int vq_guess_info_pruned_locales_count_get(vq_session* handle, vq_guess_info* info, uint32_t* num_locales);
/* vq_guess_info_pruned_locale_get: Reads the locale-guess info pruned locale. Any handle, no
** lock. Null info, locale: -802. Returns 0 and fills locale, or a code. */
VQ_API int vq_guess_info_pruned_locale_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, int32_t* locale);
/* vq_guess_info_score_get: Reads the locale-guess info score. Any handle, no lock. Null info,
** score: -802. Returns 0 and fills score, or a code. */
VQ_API int vq_guess_info_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score);
/* vq_guess_info_language_guess_score_get: Reads the locale-guess info language locale-guess
** score. Any handle, no lock. Null info, score, wt_score: -802. Returns 0 and fills score,
** wt_score, or a code. */
VQ_API int vq_guess_info_language_guess_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_language_guess_info_get: Reads the locale-guess info language locale-guess info.
** Any handle, no lock. Null info, lang_info: -802. Returns 0 and fills lang_info, or a code. */
VQ_API int vq_guess_info_language_guess_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, vq_language_guess_info** lang_info);
/* vq_guess_info_known_regexlib_score_get: Reads the locale-guess info known regex library score.
** Any handle, no lock. Null info, score, wt_score: -802. Returns 0 and fills score, wt_score, or
** a code. */
VQ_API int vq_guess_info_known_regexlib_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_known_regexlib_count_get: Counts the locale-guess info known regex library. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_info_known_regexlib_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* count);
/* vq_guess_info_known_regexlib_info_get: Reads the locale-guess info known regex library info.
** Any handle, no lock. Null info, name, likelihood, num_matches, score: -802. Returns 0 and
** fills name, likelihood, num_matches, score, or a code. */
VQ_API int vq_guess_info_known_regexlib_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t known_regexlib_index, char* name, uint32_t* likelihood, uint32_t* num_matches, double* score);
/* vq_guess_info_known_vocab_score_get: Reads the locale-guess info known vocabulary score. Any
** handle, no lock. Null info, score, wt_score: -802. Returns 0 and fills score, wt_score, or a
** code. */
VQ_API int vq_guess_info_known_vocab_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_discarded_get: Reads the locale-guess info discarded. Any handle, no lock. Null
** info, discarded: -802. Returns 0 and fills discarded, or a code. */
VQ_API int vq_guess_info_discarded_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* discarded);
/* vq_guess_info_morph_analyzer_info_get: Reads the locale-guess info morphology analyzer info.
** Any handle, no lock. Null info, ma_info: -802. Returns 0 and fills ma_info, or a code. */
VQ_API int vq_guess_info_morph_analyzer_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, vq_morph_analyzer_info** ma_info);
/* vq_guess_info_chopped_word_list_count_get: Counts the locale-guess info chopped word list. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_info_chopped_word_list_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* count);
/* vq_guess_info_chopped_word_get: Reads the locale-guess info chopped word. Any handle, no lock.
** Null info, word: -802. Returns 0 and fills word, or a code. */
VQ_API int vq_guess_info_chopped_word_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t word_index, char* word);
/* vq_guess_info_pattern_score_get: Reads the locale-guess info pattern score. Any handle, no
** lock. Null info, score, wt_score: -802. Returns 0 and fills score, wt_score, or a code. */
VQ_API int vq_guess_info_pattern_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_pattern_count_get: Counts the locale-guess info pattern. Any handle, no lock.
** Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_info_pattern_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* count);
/* vq_guess_info_pattern_info_get: Reads the locale-guess info pattern info. Any handle, no lock.
** Null info, matched, stop, sol_type, score: -802. Returns 0 and fills matched, stop, sol_type,
** score, or a code. */
VQ_API int vq_guess_info_pattern_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t* matched, uint32_t* stop, uint32_t* sol_type, double* score);
/* vq_guess_info_pattern_phrase_count_get: Counts the locale-guess info pattern phrase. Any
** handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_info_pattern_phrase_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t* count);
/* vq_guess_info_pattern_phrase_string_get: Reads the locale-guess info pattern phrase string.
** Any handle, no lock. Null info, str: -802. Returns 0 and fills str, or a code. */
VQ_API int vq_guess_info_pattern_phrase_string_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, char* str);
/* vq_guess_info_pattern_phrase_solution_count_get: Counts the locale-guess info pattern phrase
** solution. Any handle, no lock. Null info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_info_pattern_phrase_solution_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, uint32_t* count);
/* vq_guess_info_pattern_phrase_solution_score_get: Reads the locale-guess info pattern phrase
** solution score. Any handle, no lock. Null info, score: -802. Returns 0 and fills score, or a
** code. */
VQ_API int vq_guess_info_pattern_phrase_solution_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, uint32_t solution_index, uint32_t* score);
/* vq_guess_info_pattern_phrase_solution_rule_get: Reads the locale-guess info pattern phrase
** solution rule. Any handle, no lock. Null info, rule: -802. Returns 0 and fills rule, or a
** code. */
VQ_API int vq_guess_info_pattern_phrase_solution_rule_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, uint32_t solution_index, vq_solution_rule** rule);
/* vq_guess_info_pattern_best_phrase_solution_rule_get: Reads the locale-guess info pattern best
** phrase solution rule. Any handle, no lock. Null info, rule: -802. Returns 0 and fills rule, or
** a code. */
VQ_API int vq_guess_info_pattern_best_phrase_solution_rule_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, vq_solution_rule** rule);
/* vq_guess_info_pattern_phrase_solution_rule_string_get: Reads the locale-guess info pattern
** phrase solution rule string. Any handle, no lock. Null info, rule, rule_string: -802. Returns
** 0 and fills rule_string, or a code. */
VQ_API int vq_guess_info_pattern_phrase_solution_rule_string_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, vq_solution_rule* rule, char* rule_string);
/* ======== vq_exports_guess.def ======== */
/* Locale-guess definitions: the settings every definition has, forwarded to the definitions
** store (the kind rows, copy, names, flags, layouts, the normalization and parse-vocabulary
** lists and the fuzzy lookup are with the other kinds'). Library names come back in the caller's
** 4100 bytes, category texts in 1028, in the session encoding. An edit that changes what
** configuring prepares makes the next guess configure the definition again; most edits raise its
** format level to 8. */
/* vq_guess_defn_automatic_uppercasing_get: Reads the locale-guess definition automatic
** uppercasing. Any handle, shared lock. Null auto_upper: -802. Returns 0 and fills auto_upper,
** or a code. */
VQ_API int vq_guess_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_guess_defn_automatic_uppercasing_set: Sets the locale-guess definition automatic
** uppercasing. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_guess_defn_chopper_name_get: Reads the locale-guess definition chopper name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_guess_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_chopper_name_set: Sets the locale-guess definition chopper name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_comments_get: Reads the locale-guess definition comments. Any handle, shared
** lock. Null comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_guess_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_guess_defn_comments_set: Sets the locale-guess definition comments. Edit handles only
** (-501), shared lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_guess_defn_datatype_index_get: Reads the locale-guess definition datatype index. Any
** handle, shared lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_guess_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_guess_defn_datatype_index_set: Sets the locale-guess definition datatype index. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_guess_defn_default_category_add: Adds the locale-guess definition default category. Edit
** handles only (-501), shared lock. Null cat_index: -802. Returns 0 and fills cat_index, or a
** code. */
VQ_API int vq_guess_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_guess_defn_default_category_count_get: Counts the locale-guess definition default category.
** Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_default_category_delete: Deletes the locale-guess definition default category.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_default_categories_delete_all: Deletes the locale-guess definition default
** categories all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_default_category_info_get: Reads the locale-guess definition default category
** info. Any handle, shared lock. Null category, likelihood: -802. Returns 0 and fills category,
** likelihood, or a code. */
VQ_API int vq_guess_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_guess_defn_default_category_info_set: Sets the locale-guess definition default category
** info. Edit handles only (-501), shared lock. Null category: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_guess_defn_deprecated_info_get: Reads the locale-guess definition deprecated info. Any
** handle, shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated,
** replacement, or a code. */
VQ_API int vq_guess_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_guess_defn_deprecated_info_set: Sets the locale-guess definition deprecated info. Edit
** handles only (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_guess_defn_editable_flag_get: Reads the locale-guess definition editable flag. Any handle,
** shared lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_guess_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_guess_defn_incomplete_get: Reads the locale-guess definition incomplete. Any handle, shared
** lock. Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_guess_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_guess_defn_incomplete_set: Sets the locale-guess definition incomplete. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_guess_defn_norm_rgx_name_set: Sets the locale-guess definition norm rgx name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_norm_rgx_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_parse_vocab_count_get: Counts the locale-guess definition parse vocabulary. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_parse_vocab_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_fuzzy_vocab_lookup_params_get: Reads the locale-guess definition fuzzy
** vocabulary lookup params. Any handle, shared lock. Null enabled, threshold: -802. Returns 0
** and fills enabled, threshold, or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_guess_defn_fuzzy_vocab_lookup_params_set: Sets the locale-guess definition fuzzy vocabulary
** lookup params. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* ======== vq_exports_guess.def ======== */
/* The type part of locale-guess definitions: the format level (0 or 8), word analysis and force
** guess choice, the language-guess definition (an index of the store, -1 for none), the
** known-word vocabularies, the known-pattern regex libraries with their likelihoods (0 "Very
** High" to 5 "Never"), the categorization items (likelihood 10 to 90, else -802) and the guess
** patterns (mode 0 Element or 1 Phrase, else -802; likelihood 0 "Always" to 6 "Never"; a
** grammar, root and sought category and parse values of their own). Positions count from 0; one
** at or past its list's count gives -800. Likelihoods and stop switches are stored as given.
** Names go in in the session encoding (new vocabulary and grammar names of the name_set calls at
** most 1024 characters, else -805) and come back in the caller's 4100 bytes (libraries), 1028
** (grammars), 132 (categories). */
/* vq_guess_defn_version_get: Reads the locale-guess definition version. Any handle, shared lock.
** Null value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_guess_defn_version_get(vq_session* handle, uint32_t index, uint32_t* value);
/* vq_guess_defn_touch: Runs the locale-guess definition touch. Edit handles only (-501), shared
** lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_touch(vq_session* handle, uint32_t index);
/* vq_guess_defn_word_analysis_enabled_get: Reads the locale-guess definition word analysis
** enabled. Any handle, shared lock. Null enabled: -802. Returns 0 and fills enabled, or a code. */
VQ_API int vq_guess_defn_word_analysis_enabled_get(vq_session* handle, uint32_t index, uint32_t* enabled);
/* vq_guess_defn_word_analysis_enabled_set: Sets the locale-guess definition word analysis
** enabled. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_word_analysis_enabled_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_force_guess_choice_get: Reads the locale-guess definition force locale-guess
** choice. Any handle, shared lock. Null force: -802. Returns 0 and fills force, or a code. */
VQ_API int vq_guess_defn_force_guess_choice_get(vq_session* handle, uint32_t index, uint32_t* force);
/* vq_guess_defn_force_guess_choice_set: Sets the locale-guess definition force locale-guess
** choice. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_force_guess_choice_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_lang_defn_index_get: Reads the locale-guess definition language-guess definition
** index. Any handle, shared lock. Null lang_idx: -802. Returns 0 and fills lang_idx, or a code. */
VQ_API int vq_guess_defn_lang_defn_index_get(vq_session* handle, uint32_t index, uint32_t* lang_idx);
/* vq_guess_defn_lang_defn_index_set: Sets the locale-guess definition language-guess definition
** index. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_lang_defn_index_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_known_word_vocab_count_get: Counts the locale-guess definition known word
** vocabulary. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_known_word_vocab_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_known_word_vocab_add: Adds the locale-guess definition known word vocabulary.
** Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_word_vocab_add(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_known_word_vocab_name_get: Reads the locale-guess definition known word
** vocabulary name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a
** code. */
VQ_API int vq_guess_defn_known_word_vocab_name_get(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_guess_defn_known_word_vocab_name_set: Sets the locale-guess definition known word
** vocabulary name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_word_vocab_name_set(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_guess_defn_known_word_vocab_delete: Deletes the locale-guess definition known word
** vocabulary. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_word_vocab_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_known_word_vocab_delete_all: Deletes the locale-guess definition known word
** vocabulary all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_word_vocab_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_known_ptrn_rgx_count_get: Counts the locale-guess definition known ptrn rgx. Any
** handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_known_ptrn_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_known_ptrn_rgx_add: Adds the locale-guess definition known ptrn rgx. Edit
** handles only (-501), shared lock. Null rlib_name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_ptrn_rgx_add(vq_session* handle, uint32_t index, uint32_t likelihood, const char* rlib_name);
/* vq_guess_defn_known_ptrn_rgx_info_get: Reads the locale-guess definition known ptrn rgx info.
** Any handle, shared lock. Null rlib_name, likelihood: -802. Returns 0 and fills rlib_name,
** likelihood, or a code. */
VQ_API int vq_guess_defn_known_ptrn_rgx_info_get(vq_session* handle, uint32_t index, uint32_t position, char* rlib_name, uint32_t* likelihood);
/* vq_guess_defn_known_ptrn_rgx_info_set: Sets the locale-guess definition known ptrn rgx info.
** Edit handles only (-501), shared lock. Null rlib_name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_ptrn_rgx_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* rlib_name, uint32_t likelihood);
/* vq_guess_defn_known_ptrn_rgx_delete: Deletes the locale-guess definition known ptrn rgx. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_ptrn_rgx_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_known_ptrn_rgx_delete_all: Deletes the locale-guess definition known ptrn rgx
** all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_known_ptrn_rgx_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_cat_regexlib_count_get: Counts the locale-guess definition category regex
** library. Any handle, shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_cat_regexlib_add: Adds the locale-guess definition category regex library. Edit
** handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_guess_defn_cat_regexlib_info_get: Reads the locale-guess definition category regex library
** info. Any handle, shared lock. Null abbrev, likelihood, rlib_name, stop: -802. Returns 0 and
** fills abbrev, likelihood, rlib_name, stop, or a code. */
VQ_API int vq_guess_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbrev, uint32_t* likelihood, char* rlib_name, uint32_t* stop);
/* vq_guess_defn_cat_regexlib_info_set: Sets the locale-guess definition category regex library
** info. Edit handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. Returns 0 or a
** code. */
VQ_API int vq_guess_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_guess_defn_cat_regexlib_delete: Deletes the locale-guess definition category regex library.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_cat_regexlib_delete_all: Deletes the locale-guess definition category regex
** library all. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_cat_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_pattern_count_get: Counts the locale-guess definition pattern. Any handle,
** shared lock. Null count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_guess_defn_pattern_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_pattern_add: Adds the locale-guess definition pattern. Edit handles only (-501),
** shared lock. Null grammar_name, root_cat, sought_cat: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_pattern_add(vq_session* handle, uint32_t index, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t mode, uint32_t likelihood, uint32_t stop);
/* vq_guess_defn_pattern_info_get: Reads the locale-guess definition pattern info. Any handle,
** shared lock. Null root_cat, sought_cat, mode, likelihood, stop: -802. Returns 0 and fills
** root_cat, sought_cat, mode, likelihood, stop, or a code. */
VQ_API int vq_guess_defn_pattern_info_get(vq_session* handle, uint32_t index, uint32_t pattern, char* root_cat, char* sought_cat, uint32_t* mode, uint32_t* likelihood, uint32_t* stop);
/* vq_guess_defn_pattern_info_set: Sets the locale-guess definition pattern info. Edit handles
** only (-501), shared lock. Null grammar_name, root_cat, sought_cat: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_pattern_info_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t mode, uint32_t likelihood, uint32_t stop);
/* vq_guess_defn_patterns_delete_all: Deletes the locale-guess definition patterns all. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_patterns_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_grammar_name_get: Reads the locale-guess definition grammar name. Any handle,
** shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_guess_defn_grammar_name_get(vq_session* handle, uint32_t index, uint32_t pattern, char* name);
/* vq_guess_defn_grammar_name_set: Sets the locale-guess definition grammar name. Edit handles
** only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_guess_defn_grammar_name_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* name);
/* vq_guess_defn_opt_params_override_get: Reads the locale-guess definition opt params override.
** Any handle, shared lock. Null override: -802. Returns 0 and fills override, or a code. */
VQ_API int vq_guess_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* override);
/* vq_guess_defn_opt_params_override_set: Sets the locale-guess definition opt params override.
** Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t flag);
/* vq_guess_defn_opt_params_scoring_levels_get: Reads the locale-guess definition opt params
** scoring levels. Any handle, shared lock. Null levels: -802. Returns 0 and fills levels, or a
** code. */
VQ_API int vq_guess_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* levels);
/* vq_guess_defn_opt_params_scoring_levels_set: Sets the locale-guess definition opt params
** scoring levels. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t value);
/* vq_guess_defn_opt_params_resource_limit_get: Reads the locale-guess definition opt params
** resource limit. Any handle, shared lock. Null limit: -802. Returns 0 and fills limit, or a
** code. */
VQ_API int vq_guess_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* limit);
/* vq_guess_defn_opt_params_resource_limit_set: Sets the locale-guess definition opt params
** resource limit. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t value);
/* vq_guess_defn_opt_params_input_length_get: Reads the locale-guess definition opt params input
** length. Any handle, shared lock. Null length: -802. Returns 0 and fills length, or a code. */
VQ_API int vq_guess_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* length);
/* vq_guess_defn_opt_params_input_length_set: Sets the locale-guess definition opt params input
** length. Edit handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t value);
/* ======== vq_exports_guess.def ======== */
/* Between two knowledge bases. The second handle is checked by the frame (-802); item arrays are
** not (a null array is taken as no items). Compare and prereqs_free take no knowledge-base lock;
** the file and object names are single-handle reads under the shared lock, in the caller's 1028
** bytes. A copy whose language-guess definition is among the items under a new name names the
** new one; the copy is the last definition of the handle's current locale. */
/* vq_guess_defn_zmei_prereqs_get: Reads the locale-guess definition zmei prereqs. Any handle,
** shared lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_guess_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_guess_defn_zmei_prereqs_free: Frees the locale-guess definition zmei prereqs. Any handle,
** no lock. Returns 0 or a code. */
VQ_API int vq_guess_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_guess_defn_zmei_copy: Copies the locale-guess definition zmei. Edit handles only (-501),
** shared lock. Null source, file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or
** a code. */
VQ_API int vq_guess_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_guess_defn_zmei_replace: Replaces the locale-guess definition zmei. Edit handles only
** (-501), shared lock. Null source: -802. Returns 0 and fills items, or a code. */
VQ_API int vq_guess_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_guess_defn_zmei_compare: Compares the locale-guess definition zmei. Any handle, no lock.
** Null other, result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_guess_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_guess_defn_zmei_filename_get: Reads the locale-guess definition zmei filename. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_guess_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_guess_defn_zmei_objname_get: Reads the locale-guess definition zmei objname. Any handle,
** shared lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_guess_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_case.def ======== */
/* Export rows of the family: casing. Row format: vq_exports.def. The uppercasing, lowercasing
** and propercasing calls and the calls that case with a case definition's own target case run on
** both kinds of handle under the shared knowledge-base lock; the definition name, index and info
** record may be null or none. The output parameter of the nonsurfaced calls is named "up_str"
** whatever the case type. vq_uppercase, vq_lowercase and vq_propercase case in_str into their
** case under the surfaced case definition of that name, writing at most max_len bytes (1024 at
** most) into their output (-701 when no surfaced definition bears the name); _by_index takes the
** definition's index (-800 out of range), _nonsurfaced finds it surfaced or not, _with_info also
** fills the info record. */
/* vq_uppercase: Upper-cases in_str under the surfaced case definition of that name, writing at
** most max_len bytes into up_str. -701 when no surfaced definition bears the name, the
** conversion's code when in_str cannot be read. Any handle, shared lock. Null in_str, up_str:
** -802. Fills up_str. */
VQ_API int vq_uppercase(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_uppercase_by_index: Runs the uppercase by index. Any handle, shared lock. Null in_str,
** up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_uppercase_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* up_str, uint32_t max_len);
/* vq_uppercase_nonsurfaced: Runs the uppercase nonsurfaced. Any handle, shared lock. Null
** in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_uppercase_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_uppercase_with_info: Runs the uppercase with info. Any handle, shared lock. Null in_str,
** up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_uppercase_with_info(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* vq_uppercase_with_info_nonsurfaced: Runs the uppercase with info nonsurfaced. Any handle,
** shared lock. Null in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_uppercase_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* vq_lowercase: Runs the lowercase. Any handle, shared lock. Null in_str, low_str: -802. Returns
** 0 and fills low_str, or a code. */
VQ_API int vq_lowercase(vq_session* handle, const char* case_defn, const char* in_str, char* low_str, uint32_t max_len);
/* vq_lowercase_by_index: Runs the lowercase by index. Any handle, shared lock. Null in_str,
** low_str: -802. Returns 0 and fills low_str, or a code. */
VQ_API int vq_lowercase_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* low_str, uint32_t max_len);
/* vq_lowercase_nonsurfaced: Runs the lowercase nonsurfaced. Any handle, shared lock. Null
** in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_lowercase_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_lowercase_with_info: Runs the lowercase with info. Any handle, shared lock. Null in_str,
** low_str: -802. Returns 0 and fills low_str, or a code. */
VQ_API int vq_lowercase_with_info(vq_session* handle, const char* case_defn, const char* in_str, char* low_str, uint32_t max_len, vq_case_info* info);
/* vq_lowercase_with_info_nonsurfaced: Runs the lowercase with info nonsurfaced. Any handle,
** shared lock. Null in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_lowercase_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* vq_propercase: Runs the propercase. Any handle, shared lock. Null in_str, prop_str: -802.
** Returns 0 and fills prop_str, or a code. */
VQ_API int vq_propercase(vq_session* handle, const char* case_defn, const char* in_str, char* prop_str, uint32_t max_len);
/* vq_propercase_by_index: Runs the propercase by index. Any handle, shared lock. Null in_str,
** prop_str: -802. Returns 0 and fills prop_str, or a code. */
VQ_API int vq_propercase_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* prop_str, uint32_t max_len);
/* vq_propercase_nonsurfaced: Runs the propercase nonsurfaced. Any handle, shared lock. Null
** in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_propercase_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_propercase_with_info: Runs the propercase with info. Any handle, shared lock. Null in_str,
** prop_str: -802. Returns 0 and fills prop_str, or a code. */
VQ_API int vq_propercase_with_info(vq_session* handle, const char* case_defn, const char* in_str, char* prop_str, uint32_t max_len, vq_case_info* info);
/* vq_propercase_with_info_nonsurfaced: Runs the propercase with info nonsurfaced. Any handle,
** shared lock. Null in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_propercase_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* ======== vq_exports_case.def ======== */
/* Casing with the definition's own target case, or with a given case type and no definition.
** _case_by_index cases with the definition at case_defn_index (-800 out of range, nothing
** cased), _case_nonsurfaced and _case_with_info_nonsurfaced with the definition of that name
** surfaced or not (the latter also filling the info record), _case_no_defn with case_type and no
** definition; each writes at most max_len bytes into its output as vq_case does. */
/* vq_case: Cases in_str under the surfaced case definition of that name into its target case,
** writing at most max_len bytes (1024 at most) into out_str, the text cut to fit. -701 when no
** surfaced definition bears the name, the conversion's code when in_str cannot be read. Any
** handle, shared lock. Null case_defn, in_str, out_str: -802. Fills out_str. */
VQ_API int vq_case(vq_session* handle, const char* case_defn, const char* in_str, char* out_str, uint32_t max_len);
/* vq_case_by_index: Runs the case by index. Any handle, shared lock. Null in_str, out_str: -802.
** Returns 0 and fills out_str, or a code. */
VQ_API int vq_case_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* out_str, uint32_t max_len);
/* vq_case_no_defn: Runs the case no definition. Any handle, shared lock. Null in_str, out_str:
** -802. Returns 0 and fills out_str, or a code. */
VQ_API int vq_case_no_defn(vq_session* handle, uint32_t case_type, const char* in_str, char* out_str, uint32_t max_len);
/* vq_case_nonsurfaced: Runs the case nonsurfaced. Any handle, shared lock. Null case_defn,
** in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_case_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_case_with_info_nonsurfaced: Runs the case with info nonsurfaced. Any handle, shared lock.
** Null case_defn, in_str, up_str: -802. Returns 0 and fills up_str, or a code. */
VQ_API int vq_case_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* ======== vq_exports_case.def ======== */
/* The info records of casing runs: three families over one record type, which differ in the
** names their null checks report. No lock: the record is the caller's. _info_init makes an empty
** record (-600 without memory), _info_free frees it with all it holds. A casing call given the
** record fills it with the stages of its last run, which the getters read (texts emptied first,
** then exported into the caller's 1028 bytes in the session encoding): _chop_word_count_get and
** _chop_word_get the words the chopper gave; _word_count_get the number of cased words and, of
** word index, _word_info_get its input, standard, regex-rewritten and final text,
** _final_word_get the final text, _known_pattern_regex_word_get the regex-rewritten text and
** whether a known-pattern library matched it, _known_word_scheme_word_get the input and the
** scheme's standard, _known_word_scheme_word_matched_get whether the scheme held the word; an
** index at or past its count gives -800. Of the whole run, _preprocessed_info_get (and
** _preprocessed_string_get) fill the preprocessed text and whether a preprocessing library
** matched, _concat_string_get the joined result, _default_casing_used_get whether default casing
** was used, and _known_pattern_regex_matched_get, _known_word_scheme_matched_get and
** _postprocessed_matched_get whether any known-pattern library, known-word scheme or
** postprocessing library matched. */
/* vq_case_info_init: Makes the case info. Any handle, no lock. Null case_info: -802. Returns 0
** and fills case_info, or a code. */
VQ_API int vq_case_info_init(vq_session* handle, vq_case_info** case_info);
/* vq_case_info_free: Frees the case info. Any handle, no lock. Null case_info: -802. Returns 0
** or a code. */
VQ_API int vq_case_info_free(vq_session* handle, vq_case_info* case_info);
/* vq_case_info_chop_word_count_get: Counts the case info chop word. Any handle, no lock. Null
** case_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_case_info_chop_word_count_get(vq_session* handle, vq_case_info* case_info, uint32_t* count);
/* vq_case_info_chop_word_get: Reads the case info chop word. Any handle, no lock. Null
** case_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_case_info_chop_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_case_info_concat_string_get: Reads the case info concat string. Any handle, no lock. Null
** case_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_case_info_concat_string_get(vq_session* handle, vq_case_info* case_info, char* value);
/* vq_case_info_default_casing_used_get: Reads the case info default casing used. Any handle, no
** lock. Null case_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_case_info_default_casing_used_get(vq_session* handle, vq_case_info* case_info, uint32_t* value);
/* vq_case_info_final_word_get: Reads the case info final word. Any handle, no lock. Null
** case_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_case_info_final_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_case_info_known_pattern_regex_matched_get: Reads the case info known pattern regex matched.
** Any handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_case_info_known_pattern_regex_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_case_info_known_pattern_regex_word_get: Reads the case info known pattern regex word. Any
** handle, no lock. Null case_info, value, matched: -802. Returns 0 and fills value, matched, or
** a code. */
VQ_API int vq_case_info_known_pattern_regex_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, uint32_t* matched);
/* vq_case_info_known_word_scheme_matched_get: Reads the case info known word scheme matched. Any
** handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_case_info_known_word_scheme_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_case_info_known_word_scheme_word_get: Reads the case info known word scheme word. Any
** handle, no lock. Null case_info, input, value: -802. Returns 0 and fills input, value, or a
** code. */
VQ_API int vq_case_info_known_word_scheme_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* input, char* value);
/* vq_case_info_known_word_scheme_word_matched_get: Reads the case info known word scheme word
** matched. Any handle, no lock. Null case_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_case_info_known_word_scheme_word_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t index, uint32_t* value);
/* vq_case_info_postprocessed_matched_get: Reads the case info postprocessed matched. Any handle,
** no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_case_info_postprocessed_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_case_info_preprocessed_info_get: Reads the case info preprocessed info. Any handle, no
** lock. Null case_info, value, matched: -802. Returns 0 and fills value, matched, or a code. */
VQ_API int vq_case_info_preprocessed_info_get(vq_session* handle, vq_case_info* case_info, char* value, uint32_t* matched);
/* vq_case_info_word_count_get: Counts the case info word. Any handle, no lock. Null case_info,
** count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_case_info_word_count_get(vq_session* handle, vq_case_info* case_info, uint32_t* count);
/* vq_case_info_word_info_get: Reads the case info word info. Any handle, no lock. Null
** case_info, value, standard, regexed, final: -802. Returns 0 and fills value, standard,
** regexed, final, or a code. */
VQ_API int vq_case_info_word_info_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, char* standard, char* regexed, char* final);
/* vq_ucase_info_init: Makes the ucase info. Any handle, no lock. Null ucase_info: -802. Returns
** 0 and fills ucase_info, or a code. */
VQ_API int vq_ucase_info_init(vq_session* handle, vq_case_info** ucase_info);
/* vq_ucase_info_free: Frees the ucase info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_ucase_info_free(vq_session* handle, vq_case_info* ucase_info);
/* vq_ucase_info_chop_word_count_get: Counts the ucase info chop word. Any handle, no lock. Null
** ucase_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ucase_info_chop_word_count_get(vq_session* handle, vq_case_info* ucase_info, uint32_t* count);
/* vq_ucase_info_chop_word_get: Reads the ucase info chop word. Any handle, no lock. Null
** case_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ucase_info_chop_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_ucase_info_concat_string_get: Reads the ucase info concat string. Any handle, no lock. Null
** ucase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ucase_info_concat_string_get(vq_session* handle, vq_case_info* ucase_info, char* value);
/* vq_ucase_info_default_casing_used_get: Reads the ucase info default casing used. Any handle,
** no lock. Null ucase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ucase_info_default_casing_used_get(vq_session* handle, vq_case_info* ucase_info, uint32_t* value);
/* vq_ucase_info_final_word_get: Reads the ucase info final word. Any handle, no lock. Null
** ucase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ucase_info_final_word_get(vq_session* handle, vq_case_info* ucase_info, uint32_t index, char* value);
/* vq_ucase_info_known_pattern_regex_matched_get: Reads the ucase info known pattern regex
** matched. Any handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a
** code. */
VQ_API int vq_ucase_info_known_pattern_regex_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_ucase_info_known_pattern_regex_word_get: Reads the ucase info known pattern regex word. Any
** handle, no lock. Null case_info, value, matched: -802. Returns 0 and fills value, matched, or
** a code. */
VQ_API int vq_ucase_info_known_pattern_regex_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, uint32_t* matched);
/* vq_ucase_info_known_word_scheme_matched_get: Reads the ucase info known word scheme matched.
** Any handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_ucase_info_known_word_scheme_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_ucase_info_known_word_scheme_word_get: Reads the ucase info known word scheme word. Any
** handle, no lock. Null case_info, input, value: -802. Returns 0 and fills input, value, or a
** code. */
VQ_API int vq_ucase_info_known_word_scheme_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* input, char* value);
/* vq_ucase_info_known_word_scheme_word_matched_get: Reads the ucase info known word scheme word
** matched. Any handle, no lock. Null ucase_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_ucase_info_known_word_scheme_word_matched_get(vq_session* handle, vq_case_info* ucase_info, uint32_t index, uint32_t* value);
/* vq_ucase_info_postprocessed_matched_get: Reads the ucase info postprocessed matched. Any
** handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_ucase_info_postprocessed_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_ucase_info_preprocessed_info_get: Reads the ucase info preprocessed info. Any handle, no
** lock. Null case_info, value, matched: -802. Returns 0 and fills value, matched, or a code. */
VQ_API int vq_ucase_info_preprocessed_info_get(vq_session* handle, vq_case_info* case_info, char* value, uint32_t* matched);
/* vq_ucase_info_preprocessed_string_get: Reads the ucase info preprocessed string. Any handle,
** no lock. Null ucase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_ucase_info_preprocessed_string_get(vq_session* handle, vq_case_info* ucase_info, char* value);
/* vq_ucase_info_word_count_get: Counts the ucase info word. Any handle, no lock. Null
** ucase_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_ucase_info_word_count_get(vq_session* handle, vq_case_info* ucase_info, uint32_t* count);
/* vq_ucase_info_word_info_get: Reads the ucase info word info. Any handle, no lock. Null
** ucase_info, value, standard, regexed, final: -802. Returns 0 and fills value, standard,
** regexed, final, or a code. */
VQ_API int vq_ucase_info_word_info_get(vq_session* handle, vq_case_info* ucase_info, uint32_t index, char* value, char* standard, char* regexed, char* final);
/* vq_lcase_info_init: Makes the lcase info. Any handle, no lock. Null lcase_info: -802. Returns
** 0 and fills lcase_info, or a code. */
VQ_API int vq_lcase_info_init(vq_session* handle, vq_case_info** lcase_info);
/* vq_lcase_info_free: Frees the lcase info. Any handle, no lock. Returns 0 or a code. */
VQ_API int vq_lcase_info_free(vq_session* handle, vq_case_info* lcase_info);
/* vq_lcase_info_chop_word_count_get: Counts the lcase info chop word. Any handle, no lock. Null
** lcase_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_lcase_info_chop_word_count_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* count);
/* vq_lcase_info_chop_word_get: Reads the lcase info chop word. Any handle, no lock. Null
** case_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_lcase_info_chop_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_lcase_info_concat_string_get: Reads the lcase info concat string. Any handle, no lock. Null
** lcase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_lcase_info_concat_string_get(vq_session* handle, vq_case_info* lcase_info, char* value);
/* vq_lcase_info_default_casing_used_get: Reads the lcase info default casing used. Any handle,
** no lock. Null lcase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_lcase_info_default_casing_used_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* value);
/* vq_lcase_info_final_word_get: Reads the lcase info final word. Any handle, no lock. Null
** lcase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_lcase_info_final_word_get(vq_session* handle, vq_case_info* lcase_info, uint32_t index, char* value);
/* vq_lcase_info_known_pattern_regex_matched_get: Reads the lcase info known pattern regex
** matched. Any handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a
** code. */
VQ_API int vq_lcase_info_known_pattern_regex_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_lcase_info_known_pattern_regex_word_get: Reads the lcase info known pattern regex word. Any
** handle, no lock. Null case_info, value, matched: -802. Returns 0 and fills value, matched, or
** a code. */
VQ_API int vq_lcase_info_known_pattern_regex_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, uint32_t* matched);
/* vq_lcase_info_known_word_scheme_matched_get: Reads the lcase info known word scheme matched.
** Any handle, no lock. Null lcase_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_lcase_info_known_word_scheme_matched_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* matched);
/* vq_lcase_info_known_word_scheme_word_get: Reads the lcase info known word scheme word. Any
** handle, no lock. Null case_info, input, value: -802. Returns 0 and fills input, value, or a
** code. */
VQ_API int vq_lcase_info_known_word_scheme_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* input, char* value);
/* vq_lcase_info_known_word_scheme_word_matched_get: Reads the lcase info known word scheme word
** matched. Any handle, no lock. Null case_info, value: -802. Returns 0 and fills value, or a
** code. */
VQ_API int vq_lcase_info_known_word_scheme_word_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t index, uint32_t* value);
/* vq_lcase_info_postprocessed_matched_get: Reads the lcase info postprocessed matched. Any
** handle, no lock. Null case_info, matched: -802. Returns 0 and fills matched, or a code. */
VQ_API int vq_lcase_info_postprocessed_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_lcase_info_preprocessed_info_get: Reads the lcase info preprocessed info. Any handle, no
** lock. Null case_info, value, matched: -802. Returns 0 and fills value, matched, or a code. */
VQ_API int vq_lcase_info_preprocessed_info_get(vq_session* handle, vq_case_info* case_info, char* value, uint32_t* matched);
/* vq_lcase_info_preprocessed_string_get: Reads the lcase info preprocessed string. Any handle,
** no lock. Null lcase_info, value: -802. Returns 0 and fills value, or a code. */
VQ_API int vq_lcase_info_preprocessed_string_get(vq_session* handle, vq_case_info* lcase_info, char* value);
/* vq_lcase_info_word_count_get: Counts the lcase info word. Any handle, no lock. Null
** lcase_info, count: -802. Returns 0 and fills count, or a code. */
VQ_API int vq_lcase_info_word_count_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* count);
/* vq_lcase_info_word_info_get: Reads the lcase info word info. Any handle, no lock. Null
** lcase_info, value, standard, regexed, final: -802. Returns 0 and fills value, standard,
** regexed, final, or a code. */
VQ_API int vq_lcase_info_word_info_get(vq_session* handle, vq_case_info* lcase_info, uint32_t index, char* value, char* standard, char* regexed, char* final);
/* ======== vq_exports_case.def ======== */
/* The settings every case definition keeps, answered through the definitions store: the chopper
** (its name in 4100 bytes), the comments document (handed out, it stays the definition's), the
** data type, the deprecation with its replacement (324 bytes), the editable and incomplete
** flags. Of the case definition at index (-800 for an index that names none): each _get fills
** its value (texts emptied first, then in the session encoding), each _set stores it under the
** definition's write lock; the editable flag is read only. */
/* vq_case_defn_chopper_name_get: Reads the case definition chopper name. Any handle, shared
** lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_case_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_chopper_name_set: Sets the case definition chopper name. Edit handles only
** (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_comments_get: Reads the case definition comments. Any handle, shared lock. Null
** comments: -802. Returns 0 and fills comments, or a code. */
VQ_API int vq_case_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_case_defn_comments_set: Sets the case definition comments. Edit handles only (-501), shared
** lock. Null comments: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_case_defn_datatype_index_get: Reads the case definition datatype index. Any handle, shared
** lock. Null dtype_index: -802. Returns 0 and fills dtype_index, or a code. */
VQ_API int vq_case_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_case_defn_datatype_index_set: Sets the case definition datatype index. Edit handles only
** (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_case_defn_deprecated_info_get: Reads the case definition deprecated info. Any handle,
** shared lock. Null deprecated, replacement: -802. Returns 0 and fills deprecated, replacement,
** or a code. */
VQ_API int vq_case_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_case_defn_deprecated_info_set: Sets the case definition deprecated info. Edit handles only
** (-501), shared lock. Null replacement: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_case_defn_editable_flag_get: Reads the case definition editable flag. Any handle, shared
** lock. Null flag: -802. Returns 0 and fills flag, or a code. */
VQ_API int vq_case_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_case_defn_incomplete_get: Reads the case definition incomplete. Any handle, shared lock.
** Null incomplete: -802. Returns 0 and fills incomplete, or a code. */
VQ_API int vq_case_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_case_defn_incomplete_set: Sets the case definition incomplete. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* ======== vq_exports_case.def ======== */
/* The case part of case definitions. Names are exported in 4100 bytes; the standard and data
** outputs of the scheme check take 1028. Of the case definition at index (-800 for an index that
** names none): _target_case_get/_set read and set the case it gives (-802 for an unknown case
** type); _skip_regexlib_flag_get/_set whether the regex libraries are skipped on a word the
** scheme rewrote; _unicode_casing_flag_get/_set whether casing follows the full Unicode rules;
** _known_patrn_rgx_name_get fills the known-pattern regex library's name (empty without one),
** _set releases the old one and registers the named one (an empty name leaves none);
** _known_word_scheme_info_get fills the known-word scheme's name and its options in effect, _set
** releases the old one, registers the named one with the options and checks it (when the check
** fails the scheme stays set and every run gives -706 until it is replaced). _check_scheme_legal
** loads the scheme file and fills legal 1 when every entry's standard has as many characters as
** its data, else legal 0, -706 and the first entry that differs in standard and data. */
/* vq_case_defn_target_case_get: Reads the case definition target case. Any handle, shared lock.
** Null target_case: -802. Returns 0 and fills target_case, or a code. */
VQ_API int vq_case_defn_target_case_get(vq_session* handle, uint32_t index, uint32_t* target_case);
/* vq_case_defn_target_case_set: Sets the case definition target case. Edit handles only (-501),
** shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_target_case_set(vq_session* handle, uint32_t index, uint32_t target_case);
/* vq_case_defn_skip_regexlib_flag_get: Reads the case definition skip regex library flag. Any
** handle, shared lock. Null skip_regexlib_flag: -802. Returns 0 and fills skip_regexlib_flag, or
** a code. */
VQ_API int vq_case_defn_skip_regexlib_flag_get(vq_session* handle, uint32_t index, uint32_t* skip_regexlib_flag);
/* vq_case_defn_skip_regexlib_flag_set: Sets the case definition skip regex library flag. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_skip_regexlib_flag_set(vq_session* handle, uint32_t index, uint32_t skip_regexlib_flag);
/* vq_case_defn_unicode_casing_flag_get: Reads the case definition unicode casing flag. Any
** handle, shared lock. Null unicode_casing_flag: -802. Returns 0 and fills unicode_casing_flag,
** or a code. */
VQ_API int vq_case_defn_unicode_casing_flag_get(vq_session* handle, uint32_t index, uint32_t* unicode_casing_flag);
/* vq_case_defn_unicode_casing_flag_set: Sets the case definition unicode casing flag. Edit
** handles only (-501), shared lock. Returns 0 or a code. */
VQ_API int vq_case_defn_unicode_casing_flag_set(vq_session* handle, uint32_t index, uint32_t unicode_casing_flag);
/* vq_case_defn_known_patrn_rgx_name_get: Reads the case definition known pattern-analysis rgx
** name. Any handle, shared lock. Null name: -802. Returns 0 and fills name, or a code. */
VQ_API int vq_case_defn_known_patrn_rgx_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_known_patrn_rgx_name_set: Sets the case definition known pattern-analysis rgx
** name. Edit handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_known_patrn_rgx_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_known_word_scheme_info_get: Reads the case definition known word scheme info. Any
** handle, shared lock. Null name, options: -802. Returns 0 and fills name, options, or a code. */
VQ_API int vq_case_defn_known_word_scheme_info_get(vq_session* handle, uint32_t index, char* name, uint32_t* options);
/* vq_case_defn_known_word_scheme_info_set: Sets the case definition known word scheme info. Edit
** handles only (-501), shared lock. Null name: -802. Returns 0 or a code. */
VQ_API int vq_case_defn_known_word_scheme_info_set(vq_session* handle, uint32_t index, const char* name, uint32_t options);
/* vq_case_defn_check_scheme_legal: Checks the case definition scheme legal. Edit handles only
** (-501), shared lock. Null filename, legal, standard, data: -802. Returns 0 and fills legal,
** standard, data, or a code. */
VQ_API int vq_case_defn_check_scheme_legal(vq_session* handle, const char* filename, uint32_t* legal, char* standard, char* data);
/* ======== vq_exports_case.def ======== */
/* Between two knowledge bases. Compare and prereqs_free take no lock, the file and object names
** are read under the shared lock. As the other definition kinds' zmei rows: _zmei_compare fills
** result (0 the same, 1 different settings or lists, 2 a different structure or referenced
** object), _zmei_copy copies source_index of source into the current locale as a new definition
** named obj and fills index_dst (-1 on failure), _zmei_replace reads it into the existing
** definition index, _zmei_filename_get and _zmei_objname_get fill the locale file's and the
** definition's names, _zmei_prereqs_get fills arr and sz with the data type, preprocessing,
** known-pattern and postprocessing regex libraries, chopper and known-word scheme that are set,
** in that order (freed by _zmei_prereqs_free). */
/* vq_case_defn_zmei_compare: Compares the case definition zmei. Any handle, no lock. Null
** result: -802. Returns 0 and fills items, result, or a code. */
VQ_API int vq_case_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_case_defn_zmei_copy: Copies the case definition zmei. Edit handles only (-501), shared
** lock. Null file, obj, index_dst: -802. Returns 0 and fills items, index_dst, or a code. */
VQ_API int vq_case_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_case_defn_zmei_replace: Replaces the case definition zmei. Edit handles only (-501), shared
** lock. Returns 0 and fills items, or a code. */
VQ_API int vq_case_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_case_defn_zmei_filename_get: Reads the case definition zmei filename. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_case_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_case_defn_zmei_objname_get: Reads the case definition zmei objname. Any handle, shared
** lock. Null buf: -802. Returns 0 and fills buf, or a code. */
VQ_API int vq_case_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_case_defn_zmei_prereqs_get: Reads the case definition zmei prereqs. Any handle, shared
** lock. Null arr, sz: -802. Returns 0 and fills arr, sz, or a code. */
VQ_API int vq_case_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_case_defn_zmei_prereqs_free: Frees the case definition zmei prereqs. Any handle, no lock.
** Returns 0 or a code. */
VQ_API int vq_case_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_surfaced_case_defn_target_case_get: Fills target_case with the target case of the case
** definition surfaced at position (run-time handles); -800 at or past the number of surfaced
** case definitions. Run-time handles only (-500), shared lock. Null target_case: -802. Fills
** target_case. */
VQ_API int vq_surfaced_case_defn_target_case_get(vq_session* handle, uint32_t position, uint32_t* target_case);

/* ---- End of the export list. ---- */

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
