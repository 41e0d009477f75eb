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
/* Export rows: session encoding, encoding by name and transcoding. Ids are the rows of the
** encoding table; texts come back with the session encoding's terminator (up to 4 bytes). */
/* vq_session_encoding_get: Gives the handle's session encoding, the encoding in which every
** other export reads and writes its texts. Any handle, no lock, keeps the previous error list.
** Null enc: -802. Fills enc. */
VQ_API int vq_session_encoding_get(vq_session* handle, uint32_t* enc);
/* vq_session_encoding_set: Makes enc the handle's session encoding, the encoding every later
** export reads and writes its texts in. -802, nothing changed, for an id not in the encoding
** table. Any handle, no lock, keeps the previous error list. */
VQ_API int vq_session_encoding_set(vq_session* handle, uint32_t enc);
/* vq_session_encoding_name_get: Writes the display name of the session encoding into name (324
** bytes, terminator included), in the session encoding. Any handle, no lock. Null name: -802.
** Fills name. */
VQ_API int vq_session_encoding_name_get(vq_session* handle, char* name);
/* vq_encoding_get_by_name: Looks the display name up in the encoding table and writes the id of
** its encoding into enc: -1 with enc 0xFFFFFFFF when no encoding bears it, the conversion's code
** when the name cannot be read. Any handle, no lock. Null name, enc: -802. Fills enc. */
VQ_API int vq_encoding_get_by_name(vq_session* handle, const char* name, uint32_t* enc);
/* vq_xcode_session: Converts the UTF-8 text in into the session encoding in out, a buffer of
** 1024 bytes with its terminator; a positive warning when the text was cut to fit, the
** conversion's code when it cannot be converted. Any handle, no lock. Null in, out: -802. Fills
** out. */
VQ_API int vq_xcode_session(vq_session* handle, const char* in, char* out);
/* vq_xcode_session_len: Converts the UTF-8 text in into the session encoding in out, a buffer of
** len bytes with its terminator: -802 when len cannot even hold the terminator, a positive
** warning when the text was cut to fit, the conversion's code when it cannot be converted. Any
** handle, no lock. Null in, out: -802. Fills out. */
VQ_API int vq_xcode_session_len(vq_session* handle, const char* in, char* out, uint32_t len);
/* vq_xcode_utf8: Converts the text in from the session encoding into UTF-8 in out, a buffer of
** 1024 bytes with its terminator; -10000 when the text does not convert whole, whatever the
** options. Any handle, no lock. Null in, out: -802. Fills out. */
VQ_API int vq_xcode_utf8(vq_session* handle, const char* in, char* out);
/* vq_xcode_utf8_len: Converts the text in from the session encoding into UTF-8 in out, a buffer
** of len bytes with its terminator: -802 for len 0, -10000 when the text does not convert whole,
** whatever the options. Any handle, no lock. Null in, out: -802. Fills out. */
VQ_API int vq_xcode_utf8_len(vq_session* handle, const char* in, char* out, uint32_t len);
/* ======== vq_exports_iterator.def ======== */
/* Export rows: iterators and name filters. The readers vq_iterator_at, _error, _next and _off
** return values and are written out in tmiter.cc. Iterators are made by the scans of other
** families; filters by vq_filter_create. Neither takes the knowledge-base lock: the record is
** the caller's. */
/* vq_iterator_rc: Gives the last result of the scan behind the iterator as the call's own
** result: 0, a warning, or the negative code a step met (recorded in the error list like any
** failure). Any handle, no lock. Null iter: -802. */
VQ_API int vq_iterator_rc(vq_session* handle, vq_iterator* iter);
/* vq_iterator_reset: Puts the iterator back before its first step, clears its result and end
** mark and resets its maker's scan; the maker's code when that reset fails. Any handle, no lock.
** Null iter: -802. */
VQ_API int vq_iterator_reset(vq_session* handle, vq_iterator* iter);
/* vq_iterator_destroy: Frees the iterator and what its maker holds for it; when the maker cannot
** free its part, its code is returned and the iterator stays allocated and unchanged. Any
** handle, no lock. Null iter: -802. */
VQ_API int vq_iterator_destroy(vq_session* handle, vq_iterator* iter);
/* vq_filter_create: Makes a new empty name filter of mode (include or exclude; the mode is
** checked when the filter is applied) and hands it to the caller, who frees it with
** vq_filter_destroy; -600 with filter null when memory runs out. Any handle, no lock. Null
** filter: -802. Fills filter. */
VQ_API int vq_filter_create(vq_session* handle, uint32_t mode, vq_filter** filter);
/* vq_filter_append: Adds pattern as one more regular expression of the filter and compiles it:
** -802 for an empty pattern, -803 with message 51 for one that does not compile, -600 without
** memory, the conversion's code for a text that cannot be read; after a failure the filter keeps
** exactly its earlier patterns. Any handle, no lock. Null filter, pattern: -802. */
VQ_API int vq_filter_append(vq_session* handle, vq_filter* filter, const char* pattern);
/* vq_filter_apply: Sets result to 1 when input passes the filter (include mode: one of its
** patterns matches; exclude mode: none does), else 0. -603, result unchanged, for a filter of
** another mode; the conversion's code for an input that cannot be read. Any handle, no lock.
** Null filter, input, result: -802. Fills result. */
VQ_API int vq_filter_apply(vq_session* handle, vq_filter* filter, const char* input, uint32_t* result);
/* vq_filter_destroy: Frees the filter with every pattern it holds (texts and compiled forms);
** the filter is invalid afterwards. Any handle, no lock. Null filter: -802. */
VQ_API int vq_filter_destroy(vq_session* handle, vq_filter* filter);
/* ======== vq_exports_mrl.def ======== */
/* Lock objects and loaded libraries. A lock object belongs to the handle that made it and is
** used with that handle only. */
/* vq_mrl_file_is_loaded: Tells whether a library of that name (at most 4099 bytes) is loaded in
** the knowledge base under any type: 0 when it is, -1 when it is not, the conversion's code for
** a name that cannot be read. Any handle, shared lock. Null filename: -802. */
VQ_API int vq_mrl_file_is_loaded(vq_session* handle, const char* filename);
/* vq_lock_init: Makes a new, unlocked lock object owned by the handle, which the caller frees
** with vq_lock_free; -600 with lock null when memory runs out. Any handle, no lock. Null lock:
** -802. Fills lock. */
VQ_API int vq_lock_init(vq_session* handle, vq_lock** lock);
/* vq_lock_create: Locks the file that fname names (found through the search path; the name read
** in the session encoding, at most a path's length) with the kind into the lock object, and
** copies the resolved path into path_out when given. -404 and the other lookup failures of the
** file, -401 when another holder has the file or its "lck" companion locked (message 1503), -405
** when access is refused, -802 for another handle's lock object (message 1493), -600. Edit
** handles only (-501), no lock. Null fname, lock: -802. Fills path_out. */
VQ_API int vq_lock_create(vq_session* handle, const char* fname, uint32_t kind, vq_lock* lock, char* path_out);
/* vq_lock_free: Releases a locked lock object's locks, then frees it; null gives 0. -802 with
** message 1493, nothing freed, for another handle's object. Any handle, no lock. */
VQ_API int vq_lock_free(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_mrl.def ======== */
/* Version information and product codes, from the metadata file the knowledge base was opened
** with. */
/* vq_mrl_product_code_get_by_abbrev: Writes into code the product code (1 to 17) of the product
** whose two-letter abbreviation is exactly abbr; -1, code unchanged, when none has it. Any
** handle, shared lock. Null abbr, code: -802. Fills code. */
VQ_API int vq_mrl_product_code_get_by_abbrev(vq_session* handle, const char* abbr, uint32_t* code);
/* vq_mrl_product_code_get_by_name: Writes into code the product code (1 to 17) of the product
** whose seven-letter name word is exactly name; -1, code unchanged, when none has it. Any
** handle, shared lock. Null name, code: -802. Fills code. */
VQ_API int vq_mrl_product_code_get_by_name(vq_session* handle, const char* name, uint32_t* code);
/* vq_mrl_version_info_get: Fills info with the product code and release text of the handle's
** knowledge base: code 0 and release "0000X" when no metadata file was read, code 0 when the
** metadata names no product. Any handle, shared lock. Null info: -802. Fills info. */
VQ_API int vq_mrl_version_info_get(vq_session* handle, vq_mrl_version_info* info);
/* ======== vq_exports_mrl.def ======== */
/* Vault files: one library document or compiled vocabulary opened by name to read or change its
** vault object name, description and locale. An object belongs to the handle that opened it
** (-802 on another). Texts other than the file name are used as they stand. */
/* vq_mrl_vlt_file_open: Opens a library document or compiled vocabulary by name (at most 1024
** characters) for reading its vault texts: a quick scan of the file's first lines, the whole
** document read when that scan fails. The object is handed out even when reading failed, with
** that failure; the caller closes it with vq_mrl_vlt_file_close. -600 or the name's conversion
** code with no object. Any handle, shared lock. Null filename, outhandle: -802. Fills outhandle. */
VQ_API int vq_mrl_vlt_file_open(vq_session* handle, const char* filename, uint32_t kind, vq_vault_file** outhandle);
/* vq_mrl_vlt_file_edit: Opens a library document or compiled vocabulary by name (at most 1024
** characters) for editing its vault texts: the file is locked with the object's own lock and
** read whole. The object is handed out even when locking or reading failed, with that failure;
** the caller closes it with vq_mrl_vlt_file_close. -600 or the name's conversion code with no
** object. Any handle, shared lock. Null filename, outhandle: -802. Fills outhandle. */
VQ_API int vq_mrl_vlt_file_edit(vq_session* handle, const char* filename, uint32_t kind, vq_vault_file** outhandle);
/* vq_mrl_vlt_file_close: Releases the file lock of an object opened for editing and frees the
** object with its document and texts; the object is invalid afterwards. -802, the object left
** open, for an object of another handle. Any handle, shared lock. Null hnd: -802. */
VQ_API int vq_mrl_vlt_file_close(vq_session* handle, vq_vault_file* hnd);
/* vq_mrl_vlt_file_obj_name_get: Writes the vault object name of the opened file into obj_name
** (1025 bytes; emptied first): the compiled vocabulary's header field, the document's property,
** or the scanned text. -802 for an object of another handle. Any handle, shared lock. Null hnd,
** obj_name: -802. Fills obj_name. */
VQ_API int vq_mrl_vlt_file_obj_name_get(vq_session* handle, vq_vault_file* hnd, char* obj_name);
/* vq_mrl_vlt_file_obj_name_set: Sets the vault object name in the opened object, kept to its
** first 1024 bytes and used as it stands: in a compiled vocabulary's header, else as the
** document's property (the document read first when needed). vq_mrl_vlt_file_write stores it.
** -802 for an object of another handle, the document's read failure. Any handle, shared lock.
** Null hnd, obj_name: -802. */
VQ_API int vq_mrl_vlt_file_obj_name_set(vq_session* handle, vq_vault_file* hnd, const char* obj_name);
/* vq_mrl_vlt_file_desc_get: Writes the vault description of the opened file into desc (1025
** bytes; emptied first), from the header, the document or the scan. -802 for an object of
** another handle. Any handle, shared lock. Null hnd, desc: -802. Fills desc. */
VQ_API int vq_mrl_vlt_file_desc_get(vq_session* handle, vq_vault_file* hnd, char* desc);
/* vq_mrl_vlt_file_desc_set: Sets the vault description in the opened object, kept to its first
** 1024 bytes, in the header or as the document's property (the document read first when needed);
** vq_mrl_vlt_file_write stores it. -802 for an object of another handle, the document's read
** failure. Any handle, shared lock. Null hnd, desc: -802. */
VQ_API int vq_mrl_vlt_file_desc_set(vq_session* handle, vq_vault_file* hnd, const char* desc);
/* vq_mrl_vlt_file_locale_get: Writes the numeric locale code of the opened file into locale, -1
** when it has none. -802 for an object of another handle. Any handle, shared lock. Null hnd,
** locale: -802. Fills locale. */
VQ_API int vq_mrl_vlt_file_locale_get(vq_session* handle, vq_vault_file* hnd, int32_t* locale);
/* vq_mrl_vlt_file_stdtype_get: Writes the "std_type" property of an opened library document into
** stdtype (1025 bytes; emptied first); -1 for a file of another kind or an empty property, -802
** for an object of another handle. Any handle, shared lock. Null hnd, stdtype: -802. Fills
** stdtype. */
VQ_API int vq_mrl_vlt_file_stdtype_get(vq_session* handle, vq_vault_file* hnd, char* stdtype);
/* vq_mrl_vlt_file_write: Stores the vault texts of an object opened for editing: a compiled
** vocabulary's header is rewritten in place, a document (read first when needed) is written
** whole, scrambled, to the locked path. -802 with message 1493 for an object opened for reading
** or of another handle; the write's failure. Any handle, shared lock. Null hnd: -802. */
VQ_API int vq_mrl_vlt_file_write(vq_session* handle, vq_vault_file* hnd);
/* vq_mrl_vlt_library_name_check: Checks the length of a library name: 0 (or the conversion's
** warning) for at most 256 characters, -805 for a longer one, the conversion's code for a name
** that cannot be read. Any handle, shared lock. Null name: -802. */
VQ_API int vq_mrl_vlt_library_name_check(vq_session* handle, const char* name);
/* ======== vq_exports_mrl.def ======== */
/* Installed libraries and locales: scans of the knowledge base's directories that load nothing,
** and the per-file records they give. */
/* vq_mrl_installed_library_md_get: Fills md with the record of one installed library file, found
** by the property scan of its base name without loading it (vocab_flag: read as a compiled
** vocabulary); the scan's failure for a file that cannot be read. Any handle, no lock. Null
** path, md: -802. Fills md. */
VQ_API int vq_mrl_installed_library_md_get(vq_session* handle, const char* path, uint32_t vocab_flag, vq_mrl_library_md* md);
/* vq_mrl_installed_library_metadata_get: Fills md with the current record of an iterator made by
** vq_mrl_installed_library_scan: the iterator's own code, -604 at its end, -802 for an iterator
** of another kind. Any handle, no lock. Null iter, md: -802. Fills md. */
VQ_API int vq_mrl_installed_library_metadata_get(vq_session* handle, vq_iterator* iter, vq_mrl_library_md* md);
/* vq_mrl_installed_library_scan: Makes an iterator over the installed library files of type 0 to
** 5, of all six types (-1), or those an exclude filter of "*" lets pass (-2), loading none of
** them; type 5 reads each file as a compiled vocabulary. The caller frees the iterator with
** vq_iterator_destroy. -804 for another type, a filter or scan failure. Any handle, no lock.
** Null iter: -802. Fills iter. */
VQ_API int vq_mrl_installed_library_scan(vq_session* handle, uint32_t type, vq_iterator** iter);
/* vq_mrl_installed_locale_metadata_get: Fills md with the current record of an iterator made by
** vq_mrl_installed_locale_scan: the iterator's own code, -604 at its end, -802 for an iterator
** of another kind. Any handle, no lock. Null iter, md: -802. Fills md. */
VQ_API int vq_mrl_installed_locale_metadata_get(vq_session* handle, vq_iterator* iter, vq_mrl_locale_md* md);
/* vq_mrl_installed_locale_scan: Makes an iterator over the files of the locale directory that
** pass fltr, each read as a locale file without loading it; the caller frees it with
** vq_iterator_destroy. A scan failure. Any handle, no lock. Null fltr, iter: -802. Fills iter. */
VQ_API int vq_mrl_installed_locale_scan(vq_session* handle, vq_filter* fltr, vq_iterator** iter);
/* ======== vq_exports_mrl.def ======== */
/* Metadata items: plain records, without the knowledge-base lock. Names are of the 16384-byte
** class, in the session encoding. */
/* vq_zmei_item_create: Makes a metadata item with empty names, flags, kind and locale code 0 and
** new locale code -1, which the caller frees with vq_zmei_item_free; -600 with item null without
** memory. Any handle, no lock. Null item: -802. Fills item. */
VQ_API int vq_zmei_item_create(vq_session* handle, vq_zmei_item** item);
/* vq_zmei_item_free: Frees a metadata item; the item is invalid afterwards. Any handle, no lock.
** Null item: -802. */
VQ_API int vq_zmei_item_free(vq_session* handle, vq_zmei_item* item);
/* vq_zmei_item_name_get: Writes the item's name (the name of the object it stands for) into
** name, a buffer of VQ_PATH_TEXT_SIZE (16385) bytes, in the session encoding. Any handle, no
** lock. Null item, name: -802. Fills name. */
VQ_API int vq_zmei_item_name_get(vq_session* handle, vq_zmei_item* item, char* name);
/* vq_zmei_item_name_set: Sets the item's name (at most 16384 bytes, in the session encoding);
** the conversion's code for a name that cannot be read. Any handle, no lock. Null item, name:
** -802. */
VQ_API int vq_zmei_item_name_set(vq_session* handle, vq_zmei_item* item, const char* name);
/* vq_zmei_item_new_name_get: Writes the name the item's object gets in a copy into new_name, a
** buffer of VQ_PATH_TEXT_SIZE (16385) bytes, in the session encoding. Any handle, no lock. Null
** item, new_name: -802. Fills new_name. */
VQ_API int vq_zmei_item_new_name_get(vq_session* handle, vq_zmei_item* item, char* new_name);
/* vq_zmei_item_new_name_set: Sets the name the item's object gets in a copy (at most 16384
** bytes); the conversion's code for a name that cannot be read. Any handle, no lock. Null item,
** new_name: -802. */
VQ_API int vq_zmei_item_new_name_set(vq_session* handle, vq_zmei_item* item, const char* new_name);
/* vq_zmei_item_flags_get: Writes the item's flags into flags, as they were stored. Any handle,
** no lock. Null item, flags: -802. Fills flags. */
VQ_API int vq_zmei_item_flags_get(vq_session* handle, vq_zmei_item* item, uint32_t* flags);
/* vq_zmei_item_flags_set: Stores the item's flags without a check. Any handle, no lock. Null
** item: -802. */
VQ_API int vq_zmei_item_flags_set(vq_session* handle, vq_zmei_item* item, uint32_t flags);
/* vq_zmei_item_type_get: Writes the item's kind into type, as it was stored. Any handle, no
** lock. Null item, type: -802. Fills type. */
VQ_API int vq_zmei_item_type_get(vq_session* handle, vq_zmei_item* item, uint32_t* type);
/* vq_zmei_item_type_set: Stores the item's kind without a check. Any handle, no lock. Null item:
** -802. */
VQ_API int vq_zmei_item_type_set(vq_session* handle, vq_zmei_item* item, uint32_t type);
/* vq_zmei_item_locale_code_get: Writes the item's locale code into code, as it was stored. Any
** handle, no lock. Null item, code: -802. Fills code. */
VQ_API int vq_zmei_item_locale_code_get(vq_session* handle, vq_zmei_item* item, uint32_t* code);
/* vq_zmei_item_locale_code_set: Stores the item's locale code without a check. Any handle, no
** lock. Null item: -802. */
VQ_API int vq_zmei_item_locale_code_set(vq_session* handle, vq_zmei_item* item, uint32_t code);
/* vq_zmei_item_new_locale_code_get: Writes the locale code the item's object gets in a copy into
** code (-1 for a new item). Any handle, no lock. Null item, code: -802. Fills code. */
VQ_API int vq_zmei_item_new_locale_code_get(vq_session* handle, vq_zmei_item* item, uint32_t* code);
/* vq_zmei_item_new_locale_code_set: Stores the locale code the item's object gets in a copy,
** without a check. Any handle, no lock. Null item: -802. */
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
/* vq_supported_locale_code_get: Writes the locale code of catalogue row index into locale; -800
** with locale -1 for an index of 511 or more. Any handle, shared lock. Null locale: -802. Fills
** locale. */
VQ_API int vq_supported_locale_code_get(vq_session* handle, uint32_t index, int32_t* locale);
/* vq_supported_locale_info_get: Writes the ISO name (at most 20 bytes) and the description (at
** most 320 bytes) of catalogue row index into iso_code_name and description; -800 for an index
** of 511 or more, a positive warning when a text was cut. Any handle, shared lock. Null
** iso_code_name, description: -802. Fills iso_code_name, description. */
VQ_API int vq_supported_locale_info_get(vq_session* handle, uint32_t index, char* iso_code_name, char* description);
/* vq_supported_locale_parent_get: Writes the catalogue's parent code of the locale of code into
** parent (-1 for a root); -802 with message 144 and parent -1 for an unknown code. Any handle,
** shared lock. Null parent: -802. Fills parent. */
VQ_API int vq_supported_locale_parent_get(vq_session* handle, int32_t code, int32_t* parent);
/* vq_locale_code_get_by_iso_name: Writes the catalogue code of the locale of that ISO name into
** locale; -802 with message 1470 and locale -1 when the catalogue has no such name, the
** conversion's code for a name that cannot be read. Any handle, no lock. Null iso_name, locale:
** -802. Fills locale. */
VQ_API int vq_locale_code_get_by_iso_name(vq_session* handle, const char* iso_name, int32_t* locale);
/* vq_locale_code_get_by_description: Writes the catalogue code of the locale of that description
** into locale; -802 with message 1471 and locale -1 when the catalogue has no such description,
** the conversion's code for a text that cannot be read. Any handle, no lock. Null desc, locale:
** -802. Fills locale. */
VQ_API int vq_locale_code_get_by_description(vq_session* handle, const char* desc, int32_t* locale);
/* vq_locale_iso_name_get_by_code: Writes the catalogue's ISO name of the locale of code into
** name; -802 with message 144, name empty, for an unknown code. Any handle, no lock. Null name:
** -802. Fills name. */
VQ_API int vq_locale_iso_name_get_by_code(vq_session* handle, int32_t code, char* name);
/* vq_locale_description_get_by_code: Writes the catalogue's description of the locale of code
** into desc; -802 with message 144, desc empty, for an unknown code. Any handle, shared lock.
** Null desc: -802. Fills desc. */
VQ_API int vq_locale_description_get_by_code(vq_session* handle, int32_t code, char* desc);
/* vq_locale_ancestry_get_by_iso_name: Writes the code of the locale of that ISO name and its
** parent, second and third ancestors and step parent into the pointers given (each may be null;
** -1 for none); -802 with message 1470 and every given one -1 for a name the catalogue lacks.
** Any handle, shared lock. Null iso_name: -802. Fills code, parent, second, third, step_parent. */
VQ_API int vq_locale_ancestry_get_by_iso_name(vq_session* handle, const char* iso_name, int32_t* code, int32_t* parent, int32_t* second, int32_t* third, int32_t* step_parent);
/* vq_locale_step_children_get: Writes into stepchildren, in catalogue order, the code of every
** locale whose step parent is code, and their number into count; the array holds as many codes
** as the locale has step children (at most 510). -802 with message 144 and count 0 for an
** unknown code. Any handle, shared lock. Null stepchildren, count: -802. Fills stepchildren,
** count. */
VQ_API int vq_locale_step_children_get(vq_session* handle, int32_t code, int32_t* stepchildren, uint32_t* count);
/* vq_locale_get_file_name: Writes the locale file name of an ISO name into filename
** (VQ_NAME_TEXT_SIZE bytes); the name need not be in the catalogue. The conversion's code for a
** name that cannot be read or exported. Any handle, shared lock. Null iso_name, filename: -802.
** Fills filename. */
VQ_API int vq_locale_get_file_name(vq_session* handle, const char* iso_name, char* filename);
/* vq_locale_get_iso_name_from_filename: Writes the ISO name of a locale file name (at most 1024
** characters, -805 beyond) into iso_name, cut to 20 bytes; empty when the name does not end in
** ".loc" in any letter case. Any handle, shared lock. Null filename, iso_name: -802. Fills
** iso_name. */
VQ_API int vq_locale_get_iso_name_from_filename(vq_session* handle, const char* filename, char* iso_name);
/* ======== vq_exports_locale.def ======== */
/* Loaded locales and the current locale of the handle. */
/* vq_locale_get: Writes the code of the handle's current locale into locale; -707 with locale -1
** when the handle has none. Any handle, shared lock. Null locale: -802. Fills locale. */
VQ_API int vq_locale_get(vq_session* handle, int32_t* locale);
/* vq_locale_set: Makes a loaded locale the handle's current locale, the one every definition
** call works in: -707 when the locale is not loaded, -802 for a code the catalogue lacks. Any
** handle, shared lock. */
VQ_API int vq_locale_set(vq_session* handle, int32_t code);
/* vq_parent_locale_get: Writes the code of the parent entry of a loaded locale into parent (-1
** when it has none): -707 with message 1727 when the locale is not loaded, -802 with message 144
** for an unknown code, parent -1 then. Any handle, shared lock. Null parent: -802. Fills parent. */
VQ_API int vq_parent_locale_get(vq_session* handle, int32_t code, int32_t* parent);
/* vq_parent_locale_nonloaded_get_from_file: Reads the locale file of the ISO name iso (scrambled
** form first) without loading it and writes the ISO name of its "Parent Locale" into parent_iso
** (20 bytes): -1 when that property is empty, -802 with message 1735 for a name that cannot be
** part of a file name ('/', '\' or ".."), the reader's failure for a file that cannot be read.
** Any handle, shared lock. Null iso, parent_iso: -802. Fills parent_iso. */
VQ_API int vq_parent_locale_nonloaded_get_from_file(vq_session* handle, const char* iso, char* parent_iso);
/* vq_available_locale_code_get_begin: Makes an iterator over the catalogue codes, in catalogue
** order, whose locale file the handle's search path finds (scrambled or plain), freed with
** vq_available_locale_code_get_end; -600 with locale_handle_ptr null without memory. Any handle,
** shared lock. Null locale_handle_ptr: -802. Fills locale_handle_ptr. */
VQ_API int vq_available_locale_code_get_begin(vq_session* handle, vq_locale_iterator** locale_handle_ptr);
/* vq_available_locale_code_get_next: Writes the iterator's next locale code into code, -1 after
** the last; -802 for a null iterator. Any handle, shared lock. Null code: -802. Fills code. */
VQ_API int vq_available_locale_code_get_next(vq_session* handle, vq_locale_iterator* iterator, int32_t* code);
/* vq_available_locale_code_get_end: Frees an iterator of vq_available_locale_code_get_begin;
** null gives 0. The iterator is invalid afterwards. Any handle, shared lock. */
VQ_API int vq_available_locale_code_get_end(vq_session* handle, vq_locale_iterator* iterator);
/* vq_locale_import: Loads the data types and the definitions of every type of a "Locale
** Settings" document into the current locale under the write lock, each followed by its
** inherited lists: -707 without a current locale, a critical failure at once, else the last
** non-zero result of the parts. The document stays the caller's. Any handle, shared lock. Null
** settings: -802. */
VQ_API int vq_locale_import(vq_session* handle, vq_xml* settings);
/* vq_locale_write: Writes the locale file of a loaded locale to the file the lock object covers,
** as the scrambled file or else the plain one (a covered plain file is written as its scrambled
** twin, which the lock object then also locks), and makes the locale current. -405 with message
** 1733 when the lock covers neither, -802 for an unknown code, the write's failure. Any handle,
** shared lock. Null lock: -802. */
VQ_API int vq_locale_write(vq_session* handle, int32_t code, vq_lock* lock);
/* ======== vq_exports_locale.def ======== */
/* Loading and unloading locales into the knowledge base. A load names the parts it reads with
** the mask bits 0x2 (data types) and 0x4 to 0x800 (the ten definition types); the locale it asks
** for becomes the handle's current locale. The _edit forms and the creation take the file locks
** of the locale's files into the caller's lock object. */
/* vq_mrl_locale_load: Loads the locale of locale_code with its parents, the parts the load_mask
** bits name, and makes it the handle's current locale (a locale loaded already only when the
** handle has none): 0, 104 when parts of it failed to load, or the failure. Any handle, no lock. */
VQ_API int vq_mrl_locale_load(vq_session* handle, uint32_t locale_code, uint32_t load_mask);
/* vq_mrl_locale_load_edit: Loads the locale of locale_code with its parents for editing, the
** parts the load_mask bits name, the lock object taking the file locks of its files, and makes
** it the handle's current locale: 0, 104 when parts of it failed to load, -401 when another
** holder has a file locked, -802 with message 1493 for a lock object of another handle, or the
** failure. Edit handles only (-501), shared lock. Null lock: -802. */
VQ_API int vq_mrl_locale_load_edit(vq_session* handle, uint32_t locale_code, uint32_t load_mask, vq_lock* lock);
/* vq_mrl_locale_unload: Unloads the locale of locale_code once when it was loaded by request
** (its explicit-load count is above 0); a locale not loaded, or held only as an ancestor of
** others, stays as it is. 0, or the unload's failure. Any handle, shared lock. */
VQ_API int vq_mrl_locale_unload(vq_session* handle, uint32_t locale_code);
/* vq_mrl_locale_unload_edit: Unloads the locale of locale_code as vq_mrl_locale_unload does and
** releases the file locks the lock object holds on its files; -802 with message 1493 for a lock
** object of another handle. Edit handles only (-501), shared lock. Null lock: -802. */
VQ_API int vq_mrl_locale_unload_edit(vq_session* handle, uint32_t locale_code, vq_lock* lock);
/* vq_mrl_locale_create_empty: Makes the locale files of an empty locale of locale_code in this
** knowledge base and loads it for editing under lock. The files of its ancestors this knowledge
** base lacks are written from source_handle's loaded entries when it has the locale, else from
** the catalogue. -802 for a null source handle or an unknown code, -407 with message 1734 when
** the locale's file exists already. Edit handles only (-501), shared lock. Null lock: -802. */
VQ_API int vq_mrl_locale_create_empty(vq_session* handle, vq_session* source_handle, uint32_t locale_code, vq_lock* lock);
/* vq_mrl_locale_is_locked: Sets is_locked to 1 when another holder has the file of the locale of
** locale_code locked (scrambled, else plain), else 0; -802 with message 144 for an unknown code,
** the test's failure. Any handle, shared lock. Null is_locked: -802. Fills is_locked. */
VQ_API int vq_mrl_locale_is_locked(vq_session* handle, uint32_t locale_code, uint32_t* is_locked);
/* ======== vq_exports_locale.def ======== */
/* Locale guess: the locale of a set that data belongs to, and its score for one locale, by a
** locale-guess definition of the current locale, without minimum scores and without an info
** record. */
/* vq_locale_guess: Guesses which of the count locales of locale_set data is written in, under
** the locale-guess definition of that name (no minimum scores and no info): vq_guess_locale's
** run and failures; *guessed_locale is written on success only. Any handle, shared lock. Null
** guess_defn_name, data, locale_set, guessed_locale: -802. Fills locale_set, guessed_locale. */
VQ_API int vq_locale_guess(vq_session* handle, const char* guess_defn_name, const char* data, int32_t* locale_set, uint32_t count, int32_t* guessed_locale);
/* vq_locale_guess_by_index: Guesses which of the count locales of locale_set data is written in,
** as vq_locale_guess does, under the locale-guess definition at index of the current locale:
** -800 for an index out of range, the run's failures; guessed_locale is written on success only.
** Any handle, shared lock. Null data, locale_set, guessed_locale: -802. Fills locale_set,
** guessed_locale. */
VQ_API int vq_locale_guess_by_index(vq_session* handle, uint32_t index, const char* data, int32_t* locale_set, uint32_t count, int32_t* guessed_locale);
/* vq_locale_score: Writes into score (0 to 1000) how well data fits the one locale under the
** surfaced locale-guess definition of that name: -701 when no surfaced definition bears the
** name, the conversion's code when data cannot be read, the run's failures; score is written on
** success only. Any handle, shared lock. Null guess_defn_name, data, score: -802. Fills score. */
VQ_API int vq_locale_score(vq_session* handle, const char* guess_defn_name, const char* data, uint32_t locale, int32_t* score);
/* vq_locale_score_by_index: Writes into score (0 to 1000) how well data fits the one locale
** under the locale-guess definition at index: -800 for an index out of range, the run's
** failures; score is written on success only. Any handle, shared lock. Null data, score: -802.
** Fills score. */
VQ_API int vq_locale_score_by_index(vq_session* handle, uint32_t index, const char* data, uint32_t locale, int32_t* score);
/* ======== vq_exports_locale.def ======== */
/* The locale of a vault file opened with vq_mrl_vlt_file_open or _edit, without loading it;
** vq_mrl_vlt_file_write writes a change. */
/* vq_locale_props_noload_get: Writes the locale ISO code of an opened vault file into iso (at
** most 20 bytes): for a compiled vocabulary the catalogue's ISO name of its header's code, else
** the document's "Locale ISO Code", the scanned one, or empty. -802 for an object of another
** handle, the catalogue's failure. Any handle, shared lock. Null hnd, iso: -802. Fills iso. */
VQ_API int vq_locale_props_noload_get(vq_session* handle, vq_vault_file* hnd, char* iso);
/* vq_locale_props_noload_set: Sets the locale of an opened vault file from an ISO code of the
** catalogue: a compiled vocabulary's header code, ISO code and description, or the document's
** three locale properties (the document read first when needed); vq_mrl_vlt_file_write stores
** it. -802 for an object of another handle, the catalogue's failure for an unknown ISO code. Any
** handle, shared lock. Null hnd, iso: -802. */
VQ_API int vq_locale_props_noload_set(vq_session* handle, vq_vault_file* hnd, const char* iso);
/* ======== vq_exports_xml.def ======== */
/* Export rows: documents of the engine's XML format (vq_xml_*). None takes the knowledge-base
** lock; all run on either kind of handle. The back end of xml_free is the model's vqx_xml_free
** (tmxml.cc); the others are in tmxmlapi.cc. Texts are read and written in the session encoding
** unless a row says otherwise; a document belongs to whoever made or was handed it, until
** vq_xml_free. */
/* vq_xml_addprop: Appends a property (name, value) to the document. The texts are read in the
** session encoding; the conversion's code when one cannot be read. Any handle, no lock. Null
** xml, name, value: -802. */
VQ_API int vq_xml_addprop(vq_session* handle, vq_xml* xml, const char* name, const char* value);
/* vq_xml_addrec: Appends a record with the key, value and fields given, their texts taken as
** UTF-8; -1 for a field whose type differs from its column's. Any handle, no lock. Null xml:
** -802. */
VQ_API int vq_xml_addrec(vq_session* handle, vq_xml* xml, const char* key, const char* value, const vq_xml_field* fields);
/* vq_xml_addref: Appends an include to the document: kind 1 embeds the document value, which the
** parent then owns and frees, kind 2 names the file value. -802 for a document that holds the
** parent already, which would make the parent hold itself. Any handle, no lock. Null xml, name,
** value: -802. */
VQ_API int vq_xml_addref(vq_session* handle, vq_xml* xml, const char* name, uint32_t kind, void* value);
/* vq_xml_child_get: Writes the document of include index into child (null for a named reference
** made in memory); it stays the parent's. -800, child unchanged, past the includes. Any handle,
** no lock. Null file, child: -802. Fills child. */
VQ_API int vq_xml_child_get(vq_session* handle, vq_xml* file, uint32_t index, vq_xml** child);
/* vq_xml_create: Makes a new empty document of that type and version on the handle, which the
** caller frees with vq_xml_free; the conversion's code for a text that cannot be read. Any
** handle, no lock. Null type, version, xml: -802. Fills xml. */
VQ_API int vq_xml_create(vq_session* handle, const char* type, const char* version, vq_xml** xml);
/* vq_xml_data_length_get: Writes the number of records of the document's data section into len,
** empty slots included. Any handle, no lock. Null file, len: -802. Fills len. */
VQ_API int vq_xml_data_length_get(vq_session* handle, vq_xml* file, uint32_t* len);
/* vq_xml_delref: Detaches include index from the document and frees its document; an index out
** of range does nothing. Any handle, no lock. Null xml: -802. */
VQ_API int vq_xml_delref(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_xml_detach_ref: Detaches include index from the document and hands its document to the
** caller, who frees it with vq_xml_free; ref null for an index out of range. Any handle, no
** lock. Null xml, ref: -802. Fills ref. */
VQ_API int vq_xml_detach_ref(vq_session* handle, vq_xml* xml, uint32_t index, vq_xml** ref);
/* vq_xml_file_exists: Looks the file of a document up by name through the search path
** (vocabulary: as a compiled vocabulary) and copies its path into path when given
** (VQ_PATH_TEXT_SIZE bytes); -1 when no form of the file is found. Any handle, no lock. Null
** file_name: -802. Fills path. */
VQ_API int vq_xml_file_exists(vq_session* handle, const char* file_name, uint32_t vocabulary, char* path);
/* vq_xml_free: Frees the document with everything it holds, embedded includes among them; the
** document is invalid afterwards. Any handle, no lock. Null xml: -802. */
VQ_API int vq_xml_free(vq_session* handle, vq_xml* xml);
/* vq_xml_getprop: Writes the value of the property of that name into value (VQ_SHORT_TEXT_SIZE
** bytes); empty and 0 when the document has none. The conversion's code for a text that cannot
** be read or exported. Any handle, no lock. Null xml, name, value: -802. Fills value. */
VQ_API int vq_xml_getprop(vq_session* handle, vq_xml* xml, const char* name, char* value);
/* vq_xml_locale_code_from_file_get: Looks the file up as vq_xml_file_exists does, reads it
** (scrambled form) and writes the leading number of its "Locale Code" into code (0 when the
** property is missing). code is -1 first; -1 for a missing file, and with the vocabulary switch,
** which has no document to read. Any handle, no lock. Null file_name, code: -802. Fills code. */
VQ_API int vq_xml_locale_code_from_file_get(vq_session* handle, const char* file_name, uint32_t vocabulary, int32_t* code);
/* vq_xml_read: Reads a file into a new document that the caller frees with vq_xml_free (flags 1
** scrambled, 2 sorted, 8 name complete). After a failure met while the document was built, the
** partly built document is handed out with the failure, for the caller to free. Any handle, no
** lock. Null file, xml: -802. Fills xml. */
VQ_API int vq_xml_read(vq_session* handle, const char* file, uint32_t flags, vq_xml** xml);
/* vq_xml_ref_count_get: Writes the number of includes of the document into count. Any handle, no
** lock. Null file, count: -802. Fills count. */
VQ_API int vq_xml_ref_count_get(vq_session* handle, vq_xml* file, uint32_t* count);
/* vq_xml_ref_name_get: Writes the name of include index into name; -800 past the includes. Any
** handle, no lock. Null file, name: -802. Fills name. */
VQ_API int vq_xml_ref_name_get(vq_session* handle, vq_xml* file, uint32_t index, char* name);
/* vq_xml_setprop: Replaces the value of the property of that name; nothing when the document has
** none. The conversion's code for a text that cannot be read. Any handle, no lock. Null xml,
** name, value: -802. */
VQ_API int vq_xml_setprop(vq_session* handle, vq_xml* xml, const char* name, const char* value);
/* vq_xml_setrec: Replaces record index with the key, value and fields given (key and value read
** in the session encoding); -1 for an index out of range or fields that do not match the
** columns. Any handle, no lock. Null xml, key, value: -802. */
VQ_API int vq_xml_setrec(vq_session* handle, vq_xml* xml, uint32_t index, const char* key, const char* value, const vq_xml_field* fields);
/* vq_xml_setrecstring: Replaces the text of string field field_index of record record_index; -1
** when the field is not a string field or an index is out of range. Any handle, no lock. Null
** xml, value: -802. */
VQ_API int vq_xml_setrecstring(vq_session* handle, vq_xml* xml, uint32_t record_index, uint32_t field_index, const char* value);
/* vq_xml_type_get: Writes the document's file type into type. Any handle, no lock. Null file,
** type: -802. Fills type. */
VQ_API int vq_xml_type_get(vq_session* handle, vq_xml* file, char* type);
/* vq_xml_write: Writes the document to fname (flags 1 scrambled, 2 sorted, 8 name complete); the
** encoding argument has no effect on the output. The write's failure (-402 and the other file
** codes). Any handle, no lock. Null fname, xml: -802. */
VQ_API int vq_xml_write(vq_session* handle, uint32_t encoding, const char* fname, uint32_t flags, vq_xml* xml);
/* ======== vq_exports_xml.def ======== */
/* A new "Locale Settings" document for the current locale (back end in tmlocld.cc). The document
** gets the catalogue's ISO name, description and code of the current locale (-707 without one),
** its "Parent Locale" and "Encoding"; the caller owns it. */
/* vq_xml_locale_file_create: Makes a new "Locale Settings" document for the current locale with
** the catalogue's ISO name, description and code, its "Parent Locale" and "Encoding", which the
** caller frees with vq_xml_free; -707 without a current locale. Any handle, no lock. Null file:
** -802. Fills file. */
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
/* vq_datatype_comments_get: Hands out the comments document of the data type at index (null when
** it has none); it stays the data type's and must not be freed. -800 for an index that names no
** data type, -707 without a current locale. Any handle, shared lock. Null comments: -802. Fills
** comments. */
VQ_API int vq_datatype_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_datatype_comments_set: Makes comments the data type's comments document, freeing the old
** one: the data type takes the document over when it holds a data record, else it keeps none and
** the caller keeps the document. -800 for an index that names no data type. Edit handles only
** (-501), shared lock. Null comments: -802. */
VQ_API int vq_datatype_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_datatype_copy: Appends to the current locale a data type named dest (trimmed) with the
** example, owner and tokens of the data type named source (the locale's own, else an
** ancestor's), and gives its index. -802 for an empty name, -807 when dest is taken, -801 when
** source is found nowhere or dest holds a comma, -707 without a current locale; a failure leaves
** the locale as it was. Edit handles only (-501), shared lock. Null source, dest, index: -802.
** Fills index. */
VQ_API int vq_datatype_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_datatype_count_get: Writes into count the number of data types of the current locale, its
** own and those it inherits. -707 without a current locale. Run-time handles only (-500), shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_datatype_count_get(vq_session* handle, uint32_t* count);
/* vq_datatype_count_get_by_locale: Writes into count the number of the own data types of the
** loaded locale of that code; the lookup's failure (-707 not loaded, -802 unknown code). Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_datatype_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_datatype_delete: Removes the data type at index from the locale file, as one change of that
** file under its lock: every entry that holds it goes, what other handles saved meanwhile stays.
** The data type stays in memory and its own file on disk. -800 for an index that names no data
** type, -401 when the locale file is locked by another holder, the write's failure. Edit handles
** only (-501), shared lock. */
VQ_API int vq_datatype_delete(vq_session* handle, uint32_t index);
/* vq_datatype_editable_flag_get: Sets flag to 1 when the data type at index may be edited, else
** 0; -800 for an index that names no data type. Any handle, shared lock. Null flag: -802. Fills
** flag. */
VQ_API int vq_datatype_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_datatype_example_get: Writes the example text of the data type at index into example
** (VQ_SHORT_TEXT_SIZE bytes); -800 for an index that names no data type. Any handle, shared
** lock. Null example: -802. Fills example. */
VQ_API int vq_datatype_example_get(vq_session* handle, uint32_t index, char* example);
/* vq_datatype_example_set: Sets the example text of the data type at index (at most 1024 bytes);
** -800 for an index that names no data type, the conversion's code for a text that cannot be
** read. Edit handles only (-501), shared lock. Null example: -802. */
VQ_API int vq_datatype_example_set(vq_session* handle, uint32_t index, const char* example);
/* vq_datatype_index_get_by_name: Writes into index the index of the data type of that name in
** the current locale (any letter case, not trimmed): its own first, then an ancestor's (on an
** edit handle as the ancestor's address). -801 with message for a name no data type bears, -800
** for an ancestor's data type that has no address, -707 without a current locale. Any handle,
** shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_datatype_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_datatype_is_locked: Sets is_locked to 1 when the file of the stored data type at index (its
** own file, else its locale's) has a lock companion, this handle's own locks included; 0 for a
** data type that is not stored. -800 for an index that names no data type. Any handle, shared
** lock. Null is_locked: -802. Fills is_locked. */
VQ_API int vq_datatype_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_datatype_lock: Locks the file of the stored data type at index (its own file, else its
** locale's) into *lock, making the lock object when *lock is null (the caller frees it with
** vq_lock_free); a data type that is not stored locks nothing. -800 for an index that names no
** data type, -401 when another holder has the file locked. Edit handles only (-501), shared
** lock. Null lock: -802. Fills lock. */
VQ_API int vq_datatype_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_datatype_name_check: Runs the checks a new data type name must pass in the current locale
** without changing anything: -805 for more than 80 characters, -806 for an empty name, -807 when
** a data type already bears it, -801 for a name with a comma, -707 without a current locale.
** Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_datatype_name_check(vq_session* handle, const char* name);
/* vq_datatype_name_get_by_index: Writes the name of the data type at index into name (320
** bytes); -800 for an index that names no data type. Any handle, shared lock. Null name: -802.
** Fills name. */
VQ_API int vq_datatype_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_datatype_name_set: Renames the data type at index (the name trimmed and cut to 320 bytes)
** after the name checks against the locale that holds it; the name is stored only when they
** pass. -802 for an empty name, -807 when it is taken, -801 for one with a comma, -800 for an
** index that names no data type. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_datatype_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_datatype_owner_get: Writes the owner text of the data type at index into owner
** (VQ_SHORT_TEXT_SIZE bytes); -800 for an index that names no data type. Any handle, shared
** lock. Null owner: -802. Fills owner. */
VQ_API int vq_datatype_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_datatype_owner_set: Sets the owner text of the data type at index (at most 320 bytes); -800
** for an index that names no data type. Edit handles only (-501), shared lock. Null owner: -802. */
VQ_API int vq_datatype_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_datatype_reload: Reads the data type at index again from the data type at the same position
** of the current locale's file; nothing changes when the file holds fewer or the reading fails.
** on_disk is set to 1 once the locale file was read without a failure. The read's failure. Edit
** handles only (-501), shared lock. Null on_disk: -802. Fills on_disk. */
VQ_API int vq_datatype_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_datatype_save: Writes the data type at index to its own file and the locale file that
** refers to it, as one change of the locale file under its lock, into *lock (made when null);
** what other handles saved meanwhile stays. When the locale file cannot be locked nothing is
** written; a failed save leaves every old file as it was. -800 for an index that names no data
** type or an unloaded one, -802 or -805 for a name that cannot be a file name, -401, the write's
** failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_datatype_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_datatype_token_add: Appends an empty token to the data type at index and gives its position
** in token_index; -300 with message when the data type has 32 tokens already, -800 for an index
** that names no data type. Edit handles only (-501), shared lock. Null token_index: -802. Fills
** token_index. */
VQ_API int vq_datatype_token_add(vq_session* handle, uint32_t index, uint32_t* token_index);
/* vq_datatype_token_count_get: Writes the number of tokens of the data type at index into count;
** -800 for an index that names no data type. Any handle, shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_datatype_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_datatype_token_delete: Deletes token token_index of the data type at index; the tokens
** after it move down one position. -800 for either index out of range. Edit handles only (-501),
** shared lock. */
VQ_API int vq_datatype_token_delete(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_datatype_token_value_check: Runs the checks a token text must pass for the data type at
** index without changing anything: -806 for an empty text, -805 for more than 80 characters,
** -807 when another token has the text, -801 for a text with a comma; index -1 checks the length
** and commas only. -800 for an index that names no data type. Edit handles only (-501), shared
** lock. Null value: -802. */
VQ_API int vq_datatype_token_value_check(vq_session* handle, uint32_t index, const char* value);
/* vq_datatype_token_value_get: Writes the text of token token_index of the data type at index
** into value (VQ_SHORT_TEXT_SIZE bytes); -800 for either index out of range. Any handle, shared
** lock. Null value: -802. Fills value. */
VQ_API int vq_datatype_token_value_get(vq_session* handle, uint32_t index, uint32_t token_index, char* value);
/* vq_datatype_token_value_set: Sets the text (trimmed, at most 1024 bytes) of token token_index
** of the data type at index after checking it against the other tokens; it is stored only when
** it passes. -807 when another token has it, -801 for a text with a comma, -800 for either index
** out of range. Edit handles only (-501), shared lock. Null value: -802. */
VQ_API int vq_datatype_token_value_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* value);
/* vq_datatype_unload: Empties the data type at index in place, freeing what it holds; the other
** indexes do not change. -800 for an index that names no data type. Any handle, shared lock. */
VQ_API int vq_datatype_unload(vq_session* handle, uint32_t index);
/* vq_datatype_unlock: Releases every file lock the lock object *lock holds; the object itself
** stays the caller's. Always 0. Edit handles only (-501), shared lock. Null lock: -802. Fills
** lock. */
VQ_API int vq_datatype_unlock(vq_session* handle, vq_lock** lock);
/* vq_datatype_write: Embeds the document of the data type at index into the caller's document
** xml as one more include; -800 for an index that names no data type. Edit handles only (-501),
** shared lock. Null xml: -802. */
VQ_API int vq_datatype_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_datatype_zmei_compare: Compares the data type at index with the data type at other_index of
** the other handle's current locale and sets result to 2 when their tokens differ (in number, or
** a text without a byte-equal one among the other's), else 0 or 1 by their comments documents;
** names, examples, owners and flags do not count. -802 for a null other handle, -800 for an
** index that names no data type. Any handle, no lock. Null result: -802. Fills items, result. */
VQ_API int vq_datatype_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_datatype_zmei_copy: Loads the data type at source_index of the source handle's current
** locale into this handle's current locale under the name obj, as a locale document would load
** it, and gives its index in index_dst (-1 on failure); it is not stored until saved. -802 for a
** null source handle, -800 for an index that names no data type, the load's failure. Edit
** handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_datatype_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_datatype_zmei_filename_get: Writes the file name of the locale that holds the data type at
** index into buf (VQ_SHORT_TEXT_SIZE bytes); -800 for an index that names no data type. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_datatype_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_datatype_zmei_objname_get: Writes the name of the data type at index into buf
** (VQ_SHORT_TEXT_SIZE bytes); -800 for an index that names no data type. Any handle, shared
** lock. Null buf: -802. Fills buf. */
VQ_API int vq_datatype_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_datatype_zmei_prereqs_free: Frees an array of metadata items of
** vq_datatype_zmei_prereqs_get with its sz items; null is accepted. Any handle, no lock. */
VQ_API int vq_datatype_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_datatype_zmei_prereqs_get: Hands out the objects the data type at index needs in a copy: a
** data type needs none, so arr is null and sz 0. Any handle, shared lock. Null arr, sz: -802.
** Fills arr, sz. */
VQ_API int vq_datatype_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_datatype_zmei_replace: Reads the data type at dst_index of the current locale again from
** the data type at src_index of the source handle's current locale, in place. -802 for a null
** source handle, -800 for an index that names no data type. Any handle, no lock. Fills items. */
VQ_API int vq_datatype_zmei_replace(vq_session* handle, vq_session* source, uint32_t dst_index, uint32_t src_index, vq_zmei_item** items, uint32_t item_count);
/* ======== vq_exports_defn.def ======== */
/* Export rows: the definitions of the ten kinds (case, extraction, gender, identification, lang,
** guess, match, parse, patrn, stdzn) as a whole: their file locks, reload, save, unload and
** writing into a document, and their counts and look-up by name. Each kind's back end passes its
** type number to the generic operation of the definitions store. All take the shared
** knowledge-base lock. Unload runs on both kinds of handle, except for extraction definitions
** (edit handles only). An index addresses a definition of the current locale: its own first,
** then on run-time handles the inherited ones, on edit handles an ancestor's by its address. */
/* vq_case_defn_lock: Locks the file of the case definition at index (its own file, or its
** locale's when it has none) into *lock, making the lock object when *lock is null (vq_lock_free
** frees it); vq_case_defn_save writes under it. A case definition that is not stored locks
** nothing. -800 for an index that names none, -707 without a current locale, -401 when another
** holder has the file locked. Edit handles only (-501), shared lock. Null lock: -802. Fills
** lock. */
VQ_API int vq_case_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_case_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_case_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only (-501),
** shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_case_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_case_defn_is_locked: Sets is_locked to 1 when another holder has the file of the case
** definition at index locked (its own file, else its locale's), else 0; this handle's own locks
** do not count. -800 for an index that names none. Any handle, shared lock. Null is_locked:
** -802. Fills is_locked. */
VQ_API int vq_case_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_case_defn_reload: Reads the case definition at index again from the current locale's file
** and sets on_disk to 1 when an element of its name was found there; 105 when that read noted
** problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for an index
** that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills on_disk. */
VQ_API int vq_case_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_case_defn_save: Writes the case definition at index to its own file under the lock object
** *lock (made when null) and the locale file that refers to it, as one change of that file: what
** other handles saved meanwhile stays, and a failed save leaves every old file as it was. -800
** for an index that names none, -401 when another holder has a file locked, the write's failure.
** Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_case_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_case_defn_unload: Empties the slot of the case definition at index, giving back what it
** holds; the other indexes do not change and a second unload frees nothing. -802 for index -1,
** -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_case_defn_unload(vq_session* handle, uint32_t index);
/* vq_case_defn_write: Embeds the case definition at index into the caller's document xml under
** its element name; nothing for a definition without a name. -800 for an index that names none,
** -707 without a current locale. Edit handles only (-501), shared lock. Null xml: -802. */
VQ_API int vq_case_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_case_defn_count_get: Writes into count the number of case definitions of the current
** locale, its own and those it inherits; -500 on an edit handle, -707 without a current locale.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_case_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_case_defn_count_get_by_locale: Writes into count the number of the own case definitions of
** the loaded locale of that code, on either kind of handle; the lookup's failure for a locale
** that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_case_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_case_defn_index_get_by_name: Writes into index the index of the case definition of that
** name in the current locale, its own first, then inherited: -801 for an empty name or when none
** bears it, -701 with message 175 for one that is not surfaced. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_case_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_extraction_defn_lock: Locks the file of the extraction definition at index (its own file,
** or its locale's when it has none) into *lock, making the lock object when *lock is null
** (vq_lock_free frees it); vq_extraction_defn_save writes under it. A extraction definition that
** is not stored locks nothing. -800 for an index that names none, -707 without a current locale,
** -401 when another holder has the file locked. Edit handles only (-501), shared lock. Null
** lock: -802. Fills lock. */
VQ_API int vq_extraction_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_extraction_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_extraction_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_extraction_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_extraction_defn_is_locked: Sets is_locked to 1 when another holder has the file of the
** extraction definition at index locked (its own file, else its locale's), else 0; this handle's
** own locks do not count. -800 for an index that names none. Any handle, shared lock. Null
** is_locked: -802. Fills is_locked. */
VQ_API int vq_extraction_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_extraction_defn_reload: Reads the extraction definition at index again from the current
** locale's file and sets on_disk to 1 when an element of its name was found there; 105 when that
** read noted problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for
** an index that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills
** on_disk. */
VQ_API int vq_extraction_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_extraction_defn_save: Writes the extraction definition at index to its own file under the
** lock object *lock (made when null) and the locale file that refers to it, as one change of
** that file: what other handles saved meanwhile stays, and a failed save leaves every old file
** as it was. -800 for an index that names none, -401 when another holder has a file locked, the
** write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_extraction_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_extraction_defn_unload: Empties the slot of the extraction definition at index, giving back
** what it holds; the other indexes do not change and a second unload frees nothing. -802 for
** index -1, -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_unload(vq_session* handle, uint32_t index);
/* vq_extraction_defn_write: Embeds the extraction definition at index into the caller's document
** xml under its element name; nothing for a definition without a name. -800 for an index that
** names none, -707 without a current locale. Edit handles only (-501), shared lock. Null xml:
** -802. */
VQ_API int vq_extraction_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_extraction_defn_count_get: Writes into count the number of extraction definitions of the
** current locale, its own and those it inherits; -500 on an edit handle, -707 without a current
** locale. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_extraction_defn_count_get_by_locale: Writes into count the number of the own extraction
** definitions of the loaded locale of that code, on either kind of handle; the lookup's failure
** for a locale that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_extraction_defn_index_get_by_name: Writes into index the index of the extraction definition
** of that name in the current locale, its own first, then inherited: -801 for an empty name or
** when none bears it, -701 with message 175 for one that is not surfaced. Any handle, shared
** lock. Null name, index: -802. Fills index. */
VQ_API int vq_extraction_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_gender_defn_lock: Locks the file of the gender definition at index (its own file, or its
** locale's when it has none) into *lock, making the lock object when *lock is null (vq_lock_free
** frees it); vq_gender_defn_save writes under it. A gender definition that is not stored locks
** nothing. -800 for an index that names none, -707 without a current locale, -401 when another
** holder has the file locked. Edit handles only (-501), shared lock. Null lock: -802. Fills
** lock. */
VQ_API int vq_gender_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_gender_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_gender_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_gender_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_gender_defn_is_locked: Sets is_locked to 1 when another holder has the file of the gender
** definition at index locked (its own file, else its locale's), else 0; this handle's own locks
** do not count. -800 for an index that names none. Any handle, shared lock. Null is_locked:
** -802. Fills is_locked. */
VQ_API int vq_gender_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_gender_defn_reload: Reads the gender definition at index again from the current locale's
** file and sets on_disk to 1 when an element of its name was found there; 105 when that read
** noted problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for an
** index that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills
** on_disk. */
VQ_API int vq_gender_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_gender_defn_save: Writes the gender definition at index to its own file under the lock
** object *lock (made when null) and the locale file that refers to it, as one change of that
** file: what other handles saved meanwhile stays, and a failed save leaves every old file as it
** was. -800 for an index that names none, -401 when another holder has a file locked, the
** write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_gender_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_gender_defn_unload: Empties the slot of the gender definition at index, giving back what it
** holds; the other indexes do not change and a second unload frees nothing. -802 for index -1,
** -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_gender_defn_unload(vq_session* handle, uint32_t index);
/* vq_gender_defn_write: Embeds the gender definition at index into the caller's document xml
** under its element name; nothing for a definition without a name. -800 for an index that names
** none, -707 without a current locale. Edit handles only (-501), shared lock. Null xml: -802. */
VQ_API int vq_gender_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_gender_defn_count_get: Writes into count the number of gender definitions of the current
** locale, its own and those it inherits; -500 on an edit handle, -707 without a current locale.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_gender_defn_count_get_by_locale: Writes into count the number of the own gender definitions
** of the loaded locale of that code, on either kind of handle; the lookup's failure for a locale
** that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_gender_defn_index_get_by_name: Writes into index the index of the gender definition of that
** name in the current locale, its own first, then inherited: -801 for an empty name or when none
** bears it, -701 with message 175 for one that is not surfaced. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_gender_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_identification_defn_lock: Locks the file of the identification definition at index (its own
** file, or its locale's when it has none) into *lock, making the lock object when *lock is null
** (vq_lock_free frees it); vq_identification_defn_save writes under it. A identification
** definition that is not stored locks nothing. -800 for an index that names none, -707 without a
** current locale, -401 when another holder has the file locked. Edit handles only (-501), shared
** lock. Null lock: -802. Fills lock. */
VQ_API int vq_identification_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_identification_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_identification_defn_lock or _save; the object stays the caller's. Always 0. Edit handles
** only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_identification_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_identification_defn_is_locked: Sets is_locked to 1 when another holder has the file of the
** identification definition at index locked (its own file, else its locale's), else 0; this
** handle's own locks do not count. -800 for an index that names none. Any handle, shared lock.
** Null is_locked: -802. Fills is_locked. */
VQ_API int vq_identification_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_identification_defn_reload: Reads the identification definition at index again from the
** current locale's file and sets on_disk to 1 when an element of its name was found there; 105
** when that read noted problems, 0 with on_disk 0 and the definition unchanged when none
** matched. -800 for an index that names none. Edit handles only (-501), shared lock. Null
** on_disk: -802. Fills on_disk. */
VQ_API int vq_identification_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_identification_defn_save: Writes the identification definition at index to its own file
** under the lock object *lock (made when null) and the locale file that refers to it, as one
** change of that file: what other handles saved meanwhile stays, and a failed save leaves every
** old file as it was. -800 for an index that names none, -401 when another holder has a file
** locked, the write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills
** lock. */
VQ_API int vq_identification_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_identification_defn_unload: Empties the slot of the identification definition at index,
** giving back what it holds; the other indexes do not change and a second unload frees nothing.
** -802 for index -1, -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_identification_defn_unload(vq_session* handle, uint32_t index);
/* vq_identification_defn_write: Embeds the identification definition at index into the caller's
** document xml under its element name; nothing for a definition without a name. -800 for an
** index that names none, -707 without a current locale. Edit handles only (-501), shared lock.
** Null xml: -802. */
VQ_API int vq_identification_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_identification_defn_count_get: Writes into count the number of identification definitions
** of the current locale, its own and those it inherits; -500 on an edit handle, -707 without a
** current locale. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_identification_defn_count_get_by_locale: Writes into count the number of the own
** identification definitions of the loaded locale of that code, on either kind of handle; the
** lookup's failure for a locale that is not loaded. Any handle, shared lock. Null count: -802.
** Fills count. */
VQ_API int vq_identification_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_identification_defn_index_get_by_name: Writes into index the index of the identification
** definition of that name in the current locale, its own first, then inherited: -801 for an
** empty name or when none bears it, -701 with message 175 for one that is not surfaced. Any
** handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_identification_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_lang_defn_lock: Locks the file of the language-guess definition at index (its own file, or
** its locale's when it has none) into *lock, making the lock object when *lock is null
** (vq_lock_free frees it); vq_lang_defn_save writes under it. A language-guess definition that
** is not stored locks nothing. -800 for an index that names none, -707 without a current locale,
** -401 when another holder has the file locked. Edit handles only (-501), shared lock. Null
** lock: -802. Fills lock. */
VQ_API int vq_lang_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_lang_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_lang_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only (-501),
** shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_lang_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_lang_defn_is_locked: Sets is_locked to 1 when another holder has the file of the
** language-guess definition at index locked (its own file, else its locale's), else 0; this
** handle's own locks do not count. -800 for an index that names none. Any handle, shared lock.
** Null is_locked: -802. Fills is_locked. */
VQ_API int vq_lang_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_lang_defn_reload: Reads the language-guess definition at index again from the current
** locale's file and sets on_disk to 1 when an element of its name was found there; 105 when that
** read noted problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for
** an index that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills
** on_disk. */
VQ_API int vq_lang_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_lang_defn_save: Writes the language-guess definition at index to its own file under the
** lock object *lock (made when null) and the locale file that refers to it, as one change of
** that file: what other handles saved meanwhile stays, and a failed save leaves every old file
** as it was. -800 for an index that names none, -401 when another holder has a file locked, the
** write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_lang_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_lang_defn_unload: Empties the slot of the language-guess definition at index, giving back
** what it holds; the other indexes do not change and a second unload frees nothing. -802 for
** index -1, -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_lang_defn_unload(vq_session* handle, uint32_t index);
/* vq_lang_defn_write: Embeds the language-guess definition at index into the caller's document
** xml under its element name; nothing for a definition without a name. -800 for an index that
** names none, -707 without a current locale. Edit handles only (-501), shared lock. Null xml:
** -802. */
VQ_API int vq_lang_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_lang_defn_count_get: Writes into count the number of language-guess definitions of the
** current locale, its own and those it inherits; -500 on an edit handle, -707 without a current
** locale. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_lang_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_lang_defn_count_get_by_locale: Writes into count the number of the own language-guess
** definitions of the loaded locale of that code, on either kind of handle; the lookup's failure
** for a locale that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_lang_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_lang_defn_index_get_by_name: Writes into index the index of the language-guess definition
** of that name in the current locale, its own first, then inherited: -801 for an empty name or
** when none bears it, -701 with message 175 for one that is not surfaced. Any handle, shared
** lock. Null name, index: -802. Fills index. */
VQ_API int vq_lang_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_guess_defn_lock: Locks the file of the locale-guess definition at index (its own file, or
** its locale's when it has none) into *lock, making the lock object when *lock is null
** (vq_lock_free frees it); vq_guess_defn_save writes under it. A locale-guess definition that is
** not stored locks nothing. -800 for an index that names none, -707 without a current locale,
** -401 when another holder has the file locked. Edit handles only (-501), shared lock. Null
** lock: -802. Fills lock. */
VQ_API int vq_guess_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_guess_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_guess_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_guess_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_guess_defn_is_locked: Sets is_locked to 1 when another holder has the file of the
** locale-guess definition at index locked (its own file, else its locale's), else 0; this
** handle's own locks do not count. -800 for an index that names none. Any handle, shared lock.
** Null is_locked: -802. Fills is_locked. */
VQ_API int vq_guess_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_guess_defn_reload: Reads the locale-guess definition at index again from the current
** locale's file and sets on_disk to 1 when an element of its name was found there; 105 when that
** read noted problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for
** an index that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills
** on_disk. */
VQ_API int vq_guess_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_guess_defn_save: Writes the locale-guess definition at index to its own file under the lock
** object *lock (made when null) and the locale file that refers to it, as one change of that
** file: what other handles saved meanwhile stays, and a failed save leaves every old file as it
** was. -800 for an index that names none, -401 when another holder has a file locked, the
** write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_guess_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_guess_defn_unload: Empties the slot of the locale-guess definition at index, giving back
** what it holds; the other indexes do not change and a second unload frees nothing. -802 for
** index -1, -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_guess_defn_unload(vq_session* handle, uint32_t index);
/* vq_guess_defn_write: Embeds the locale-guess definition at index into the caller's document
** xml under its element name; nothing for a definition without a name. -800 for an index that
** names none, -707 without a current locale. Edit handles only (-501), shared lock. Null xml:
** -802. */
VQ_API int vq_guess_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_guess_defn_count_get: Writes into count the number of locale-guess definitions of the
** current locale, its own and those it inherits; -500 on an edit handle, -707 without a current
** locale. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_guess_defn_count_get_by_locale: Writes into count the number of the own locale-guess
** definitions of the loaded locale of that code, on either kind of handle; the lookup's failure
** for a locale that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_guess_defn_index_get_by_name: Writes into index the index of the locale-guess definition of
** that name in the current locale, its own first, then inherited: -801 for an empty name or when
** none bears it, -701 with message 175 for one that is not surfaced. Any handle, shared lock.
** Null name, index: -802. Fills index. */
VQ_API int vq_guess_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_match_defn_lock: Locks the file of the match definition at index (its own file, or its
** locale's when it has none) into *lock, making the lock object when *lock is null (vq_lock_free
** frees it); vq_match_defn_save writes under it. A match definition that is not stored locks
** nothing. -800 for an index that names none, -707 without a current locale, -401 when another
** holder has the file locked. Edit handles only (-501), shared lock. Null lock: -802. Fills
** lock. */
VQ_API int vq_match_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_match_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_match_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_match_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_match_defn_is_locked: Sets is_locked to 1 when another holder has the file of the match
** definition at index locked (its own file, else its locale's), else 0; this handle's own locks
** do not count. -800 for an index that names none. Any handle, shared lock. Null is_locked:
** -802. Fills is_locked. */
VQ_API int vq_match_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_match_defn_reload: Reads the match definition at index again from the current locale's file
** and sets on_disk to 1 when an element of its name was found there; 105 when that read noted
** problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for an index
** that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills on_disk. */
VQ_API int vq_match_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_match_defn_save: Writes the match definition at index to its own file under the lock object
** *lock (made when null) and the locale file that refers to it, as one change of that file: what
** other handles saved meanwhile stays, and a failed save leaves every old file as it was. -800
** for an index that names none, -401 when another holder has a file locked, the write's failure.
** Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_match_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_match_defn_unload: Empties the slot of the match definition at index, giving back what it
** holds; the other indexes do not change and a second unload frees nothing. -802 for index -1,
** -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_match_defn_unload(vq_session* handle, uint32_t index);
/* vq_match_defn_write: Embeds the match definition at index into the caller's document xml under
** its element name; nothing for a definition without a name. -800 for an index that names none,
** -707 without a current locale. Edit handles only (-501), shared lock. Null xml: -802. */
VQ_API int vq_match_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_match_defn_count_get: Writes into count the number of match definitions of the current
** locale, its own and those it inherits; -500 on an edit handle, -707 without a current locale.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_match_defn_count_get_by_locale: Writes into count the number of the own match definitions
** of the loaded locale of that code, on either kind of handle; the lookup's failure for a locale
** that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_match_defn_index_get_by_name: Writes into index the index of the match definition of that
** name in the current locale, its own first, then inherited: -801 for an empty name or when none
** bears it, -701 with message 175 for one that is not surfaced. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_match_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_parse_defn_lock: Locks the file of the parse definition at index (its own file, or its
** locale's when it has none) into *lock, making the lock object when *lock is null (vq_lock_free
** frees it); vq_parse_defn_save writes under it. A parse definition that is not stored locks
** nothing. -800 for an index that names none, -707 without a current locale, -401 when another
** holder has the file locked. Edit handles only (-501), shared lock. Null lock: -802. Fills
** lock. */
VQ_API int vq_parse_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_parse_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_parse_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_parse_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_parse_defn_is_locked: Sets is_locked to 1 when another holder has the file of the parse
** definition at index locked (its own file, else its locale's), else 0; this handle's own locks
** do not count. -800 for an index that names none. Any handle, shared lock. Null is_locked:
** -802. Fills is_locked. */
VQ_API int vq_parse_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_parse_defn_reload: Reads the parse definition at index again from the current locale's file
** and sets on_disk to 1 when an element of its name was found there; 105 when that read noted
** problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for an index
** that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills on_disk. */
VQ_API int vq_parse_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_parse_defn_save: Writes the parse definition at index to its own file under the lock object
** *lock (made when null) and the locale file that refers to it, as one change of that file: what
** other handles saved meanwhile stays, and a failed save leaves every old file as it was. -800
** for an index that names none, -401 when another holder has a file locked, the write's failure.
** Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_parse_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_parse_defn_unload: Empties the slot of the parse definition at index, giving back what it
** holds; the other indexes do not change and a second unload frees nothing. -802 for index -1,
** -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_parse_defn_unload(vq_session* handle, uint32_t index);
/* vq_parse_defn_write: Embeds the parse definition at index into the caller's document xml under
** its element name; nothing for a definition without a name. -800 for an index that names none,
** -707 without a current locale. Edit handles only (-501), shared lock. Null xml: -802. */
VQ_API int vq_parse_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_parse_defn_count_get: Writes into count the number of parse definitions of the current
** locale, its own and those it inherits; -500 on an edit handle, -707 without a current locale.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_parse_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_parse_defn_count_get_by_locale: Writes into count the number of the own parse definitions
** of the loaded locale of that code, on either kind of handle; the lookup's failure for a locale
** that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_parse_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_parse_defn_index_get_by_name: Writes into index the index of the parse definition of that
** name in the current locale, its own first, then inherited: -801 for an empty name or when none
** bears it, -701 with message 175 for one that is not surfaced. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_parse_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_patrn_defn_lock: Locks the file of the pattern-analysis definition at index (its own file,
** or its locale's when it has none) into *lock, making the lock object when *lock is null
** (vq_lock_free frees it); vq_patrn_defn_save writes under it. A pattern-analysis definition
** that is not stored locks nothing. -800 for an index that names none, -707 without a current
** locale, -401 when another holder has the file locked. Edit handles only (-501), shared lock.
** Null lock: -802. Fills lock. */
VQ_API int vq_patrn_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_patrn_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_patrn_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_patrn_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_patrn_defn_is_locked: Sets is_locked to 1 when another holder has the file of the
** pattern-analysis definition at index locked (its own file, else its locale's), else 0; this
** handle's own locks do not count. -800 for an index that names none. Any handle, shared lock.
** Null is_locked: -802. Fills is_locked. */
VQ_API int vq_patrn_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_patrn_defn_reload: Reads the pattern-analysis definition at index again from the current
** locale's file and sets on_disk to 1 when an element of its name was found there; 105 when that
** read noted problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for
** an index that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills
** on_disk. */
VQ_API int vq_patrn_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_patrn_defn_save: Writes the pattern-analysis definition at index to its own file under the
** lock object *lock (made when null) and the locale file that refers to it, as one change of
** that file: what other handles saved meanwhile stays, and a failed save leaves every old file
** as it was. -800 for an index that names none, -401 when another holder has a file locked, the
** write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_patrn_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_patrn_defn_unload: Empties the slot of the pattern-analysis definition at index, giving
** back what it holds; the other indexes do not change and a second unload frees nothing. -802
** for index -1, -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_patrn_defn_unload(vq_session* handle, uint32_t index);
/* vq_patrn_defn_write: Embeds the pattern-analysis definition at index into the caller's
** document xml under its element name; nothing for a definition without a name. -800 for an
** index that names none, -707 without a current locale. Edit handles only (-501), shared lock.
** Null xml: -802. */
VQ_API int vq_patrn_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_patrn_defn_count_get: Writes into count the number of pattern-analysis definitions of the
** current locale, its own and those it inherits; -500 on an edit handle, -707 without a current
** locale. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_patrn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_patrn_defn_count_get_by_locale: Writes into count the number of the own pattern-analysis
** definitions of the loaded locale of that code, on either kind of handle; the lookup's failure
** for a locale that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_patrn_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_patrn_defn_index_get_by_name: Writes into index the index of the pattern-analysis
** definition of that name in the current locale, its own first, then inherited: -801 for an
** empty name or when none bears it, -701 with message 175 for one that is not surfaced. Any
** handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_patrn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_stdzn_defn_lock: Locks the file of the standardization definition at index (its own file,
** or its locale's when it has none) into *lock, making the lock object when *lock is null
** (vq_lock_free frees it); vq_stdzn_defn_save writes under it. A standardization definition that
** is not stored locks nothing. -800 for an index that names none, -707 without a current locale,
** -401 when another holder has the file locked. Edit handles only (-501), shared lock. Null
** lock: -802. Fills lock. */
VQ_API int vq_stdzn_defn_lock(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_stdzn_defn_unlock: Releases every file lock the lock object *lock holds, taken by
** vq_stdzn_defn_lock or _save; the object stays the caller's. Always 0. Edit handles only
** (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_stdzn_defn_unlock(vq_session* handle, vq_lock** lock);
/* vq_stdzn_defn_is_locked: Sets is_locked to 1 when another holder has the file of the
** standardization definition at index locked (its own file, else its locale's), else 0; this
** handle's own locks do not count. -800 for an index that names none. Any handle, shared lock.
** Null is_locked: -802. Fills is_locked. */
VQ_API int vq_stdzn_defn_is_locked(vq_session* handle, uint32_t index, uint32_t* is_locked);
/* vq_stdzn_defn_reload: Reads the standardization definition at index again from the current
** locale's file and sets on_disk to 1 when an element of its name was found there; 105 when that
** read noted problems, 0 with on_disk 0 and the definition unchanged when none matched. -800 for
** an index that names none. Edit handles only (-501), shared lock. Null on_disk: -802. Fills
** on_disk. */
VQ_API int vq_stdzn_defn_reload(vq_session* handle, uint32_t index, uint32_t* on_disk);
/* vq_stdzn_defn_save: Writes the standardization definition at index to its own file under the
** lock object *lock (made when null) and the locale file that refers to it, as one change of
** that file: what other handles saved meanwhile stays, and a failed save leaves every old file
** as it was. -800 for an index that names none, -401 when another holder has a file locked, the
** write's failure. Edit handles only (-501), shared lock. Null lock: -802. Fills lock. */
VQ_API int vq_stdzn_defn_save(vq_session* handle, uint32_t index, vq_lock** lock);
/* vq_stdzn_defn_unload: Empties the slot of the standardization definition at index, giving back
** what it holds; the other indexes do not change and a second unload frees nothing. -802 for
** index -1, -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_stdzn_defn_unload(vq_session* handle, uint32_t index);
/* vq_stdzn_defn_write: Embeds the standardization definition at index into the caller's document
** xml under its element name; nothing for a definition without a name. -800 for an index that
** names none, -707 without a current locale. Edit handles only (-501), shared lock. Null xml:
** -802. */
VQ_API int vq_stdzn_defn_write(vq_session* handle, vq_xml* xml, uint32_t index);
/* vq_stdzn_defn_count_get: Writes into count the number of standardization definitions of the
** current locale, its own and those it inherits; -500 on an edit handle, -707 without a current
** locale. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_stdzn_defn_count_get_by_locale: Writes into count the number of the own standardization
** definitions of the loaded locale of that code, on either kind of handle; the lookup's failure
** for a locale that is not loaded. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_count_get_by_locale(vq_session* handle, int32_t locale, uint32_t* count);
/* vq_stdzn_defn_index_get_by_name: Writes into index the index of the standardization definition
** of that name in the current locale, its own first, then inherited: -801 for an empty name or
** when none bears it, -701 with message 175 for one that is not surfaced. Any handle, shared
** lock. Null name, index: -802. Fills index. */
VQ_API int vq_stdzn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* ======== vq_exports_defn.def ======== */
/* Editing and attributes of the definitions of every kind: add, copy and delete (edit handles),
** the name with its check, owner, valid and surface flags, the layouts document and its
** user-modified flag; the surfaced family (run-time handles), which addresses the surfaced and
** valid definitions by position, and the look-up by name that finds definitions that are not
** surfaced. Names come back in the caller's 324 bytes, in the session encoding. A setter refuses
** the emptied slot of an unloaded definition (-603, message 172) before it changes anything. */
/* vq_case_defn_copy: Copies the case definition named source (the locale's own or inherited)
** into a new own one named dest (trimmed) and gives its index: library references counted again,
** layouts and comments duplicated. dest is refused as by vq_case_defn_add, -801 when no case
** definition bears source; on failure index is -1 and the copy is removed. Edit handles only
** (-501), shared lock. Null source, dest, index: -802. Fills index. */
VQ_API int vq_case_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_case_defn_delete: Removes the case definition at index from its locale's file as one change
** of that file under its lock; the record stays loaded and its own file on disk. -800 for an
** index that names none, -401 when another holder has the locale file locked, the write's
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_case_defn_delete(vq_session* handle, uint32_t index);
/* vq_case_defn_name_check: Answers 0 when a new case definition of the current locale may take
** the name, changing nothing: -805 past 80 characters, -806 when empty after trimming, -801 for
** a comma, '/' or '\', -807 when a case definition bears it already. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_case_defn_name_check(vq_session* handle, const char* name);
/* vq_case_defn_name_get_by_index: Writes the name of the case definition at index into name (324
** bytes); -701 with message 175 for a definition that is not surfaced, -800 for an index that
** names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_case_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_name_get_by_index_ex: Writes the name of the case definition at index into name
** (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_case_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_name_set: Renames the case definition at index (the name trimmed; the same name
** changes nothing) under the rules of vq_case_defn_add: -802 for an empty name, -807 when it is
** taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with message 172
** for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_case_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_owner_get: Writes the owner text of the case definition at index into owner (324
** bytes); -800 for an index that names none. Any handle, shared lock. Null owner: -802. Fills
** owner. */
VQ_API int vq_case_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_case_defn_owner_set: Stores the owner text of the case definition at index, trimmed and cut
** to 320 bytes, and raises its version text to "9.0"; -800 for an index that names none, -603
** with message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null owner:
** -802. */
VQ_API int vq_case_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_case_defn_valid_get: Sets valid to the valid flag of the case definition at index (1: its
** load found it usable); -800 for an index that names none. Any handle, shared lock. Null valid:
** -802. Fills valid. */
VQ_API int vq_case_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_case_defn_valid_set: Sets the valid flag of the case definition at index; -800 for an index
** that names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared
** lock. */
VQ_API int vq_case_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_case_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the case definition at index left (0 for none); -800 for an index that names none. Any handle,
** shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_case_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_case_defn_valid_flag_info_set: Sets the word of load notes of the case definition at index
** to value; -800 for an index that names none, -603 with message 172 for an unloaded slot. Edit
** handles only (-501), shared lock. */
VQ_API int vq_case_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_case_defn_surface_flag_get: Sets flag to 1 when the case definition at index is offered to
** run-time handles (surfaced), else 0; -800 for an index that names none. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_case_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_case_defn_surface_flag_set: Sets whether the case definition at index is offered to
** run-time handles (surfaced); -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_case_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_case_defn_layouts_get: Hands out the layouts document of the case definition at index (null
** without one); it is the record's own, not a copy, and must not be freed. -800 for an index
** that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_case_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_case_defn_layouts_set: Makes layouts the layouts document of the case definition at index,
** freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_case_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_case_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the case definition at index, else 0; -800 for an index that names none. Any handle, shared
** lock. Null modified: -802. Fills modified. */
VQ_API int vq_case_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_case_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** case definition at index; -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_case_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_case_defn_count_get: Writes into count the number of surfaced and valid case
** definitions of the current locale, the positions that vq_surfaced_case_defn_name_get takes;
** -500 on an edit handle, -707 without a current locale. Run-time handles only (-500), shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_case_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_case_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** case definitions of the loaded locale of that code; the lookup's failure for a locale that is
** not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_case_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_case_defn_name_get: Writes into name (324 bytes) the name of the surfaced case
** definition at position of the current locale; -800 at or past
** vq_surfaced_case_defn_count_get's count. Run-time handles only (-500), shared lock. Null name:
** -802. Fills name. */
VQ_API int vq_surfaced_case_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_case_defn_index_get_by_name: Writes into index the index of the case definition
** of that name in the current locale, surfaced or not, its own first, then inherited; -801 for
** an empty name or when none bears it. Any handle, shared lock. Null name, index: -802. Fills
** index. */
VQ_API int vq_nonsurfaced_case_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_extraction_defn_copy: Copies the extraction definition named sname (the locale's own or
** inherited) into a new own one named dname (trimmed) and gives its index: library references
** counted again, layouts and comments duplicated. dname is refused as by vq_extraction_defn_add,
** -801 when no extraction definition bears sname; on failure index is -1 and the copy is
** removed. Edit handles only (-501), shared lock. Null sname, dname, index: -802. Fills index. */
VQ_API int vq_extraction_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_extraction_defn_delete: Removes the extraction definition at index from its locale's file
** as one change of that file under its lock; the record stays loaded and its own file on disk.
** -800 for an index that names none, -401 when another holder has the locale file locked, the
** write's failure. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_delete(vq_session* handle, uint32_t index);
/* vq_extraction_defn_name_check: Answers 0 when a new extraction definition of the current
** locale may take the name, changing nothing: -805 past 80 characters, -806 when empty after
** trimming, -801 for a comma, '/' or '\', -807 when a extraction definition bears it already.
** Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_name_check(vq_session* handle, const char* name);
/* vq_extraction_defn_name_get_by_index: Writes the name of the extraction definition at index
** into name (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for
** an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_name_get_by_index_ex: Writes the name of the extraction definition at index
** into name (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_name_set: Renames the extraction definition at index (the name trimmed; the
** same name changes nothing) under the rules of vq_extraction_defn_add: -802 for an empty name,
** -807 when it is taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603
** with message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_owner_get: Writes the owner text of the extraction definition at index into
** owner (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner:
** -802. Fills owner. */
VQ_API int vq_extraction_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_extraction_defn_owner_set: Stores the owner text of the extraction definition at index,
** trimmed and cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that
** names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock.
** Null owner: -802. */
VQ_API int vq_extraction_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_extraction_defn_valid_get: Sets valid to the valid flag of the extraction definition at
** index (1: its load found it usable); -800 for an index that names none. Any handle, shared
** lock. Null valid: -802. Fills valid. */
VQ_API int vq_extraction_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_extraction_defn_valid_set: Sets the valid flag of the extraction definition at index; -800
** for an index that names none, -603 with message 172 for an unloaded slot. Edit handles only
** (-501), shared lock. */
VQ_API int vq_extraction_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_extraction_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load
** of the extraction definition at index left (0 for none); -800 for an index that names none.
** Any handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_extraction_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_extraction_defn_valid_flag_info_set: Sets the word of load notes of the extraction
** definition at index to value; -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_extraction_defn_surface_flag_get: Sets flag to 1 when the extraction definition at index is
** offered to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle,
** shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_extraction_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_extraction_defn_surface_flag_set: Sets whether the extraction definition at index is
** offered to run-time handles (surfaced); -800 for an index that names none, -603 with message
** 172 for an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_extraction_defn_layouts_get: Hands out the layouts document of the extraction definition at
** index (null without one); it is the record's own, not a copy, and must not be freed. -800 for
** an index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_extraction_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_extraction_defn_layouts_set: Makes layouts the layouts document of the extraction
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_extraction_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_extraction_defn_layout_user_modified_get: Sets modified to 1 when a user changed the
** layouts of the extraction definition at index, else 0; -800 for an index that names none. Any
** handle, shared lock. Null modified: -802. Fills modified. */
VQ_API int vq_extraction_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_extraction_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of
** the extraction definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_extraction_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_extraction_defn_count_get: Writes into count the number of surfaced and valid
** extraction definitions of the current locale, the positions that
** vq_surfaced_extraction_defn_name_get takes; -500 on an edit handle, -707 without a current
** locale. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_extraction_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_extraction_defn_count_get_by_locale: Writes into count the number of surfaced and
** valid extraction definitions of the loaded locale of that code; the lookup's failure for a
** locale that is not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_surfaced_extraction_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_extraction_defn_name_get: Writes into name (324 bytes) the name of the surfaced
** extraction definition at position of the current locale; -800 at or past
** vq_surfaced_extraction_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_extraction_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_extraction_defn_index_get_by_name: Writes into index the index of the
** extraction definition of that name in the current locale, surfaced or not, its own first, then
** inherited; -801 for an empty name or when none bears it. Any handle, shared lock. Null name,
** index: -802. Fills index. */
VQ_API int vq_nonsurfaced_extraction_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_gender_defn_copy: Copies the gender definition named source (the locale's own or inherited)
** into a new own one named dest (trimmed) and gives its index: library references counted again,
** layouts and comments duplicated. dest is refused as by vq_gender_defn_add, -801 when no gender
** definition bears source; on failure index is -1 and the copy is removed. Edit handles only
** (-501), shared lock. Null source, dest, index: -802. Fills index. */
VQ_API int vq_gender_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_gender_defn_delete: Removes the gender definition at index from its locale's file as one
** change of that file under its lock; the record stays loaded and its own file on disk. -800 for
** an index that names none, -401 when another holder has the locale file locked, the write's
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_delete(vq_session* handle, uint32_t index);
/* vq_gender_defn_name_check: Answers 0 when a new gender definition of the current locale may
** take the name, changing nothing: -805 past 80 characters, -806 when empty after trimming, -801
** for a comma, '/' or '\', -807 when a gender definition bears it already. Edit handles only
** (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_name_check(vq_session* handle, const char* name);
/* vq_gender_defn_name_get_by_index: Writes the name of the gender definition at index into name
** (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_name_get_by_index_ex: Writes the name of the gender definition at index into
** name (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_gender_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_name_set: Renames the gender definition at index (the name trimmed; the same
** name changes nothing) under the rules of vq_gender_defn_add: -802 for an empty name, -807 when
** it is taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with
** message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_gender_defn_owner_get: Writes the owner text of the gender definition at index into owner
** (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner: -802.
** Fills owner. */
VQ_API int vq_gender_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_gender_defn_owner_set: Stores the owner text of the gender definition at index, trimmed and
** cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that names none,
** -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null owner:
** -802. */
VQ_API int vq_gender_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_gender_defn_valid_get: Sets valid to the valid flag of the gender definition at index (1:
** its load found it usable); -800 for an index that names none. Any handle, shared lock. Null
** valid: -802. Fills valid. */
VQ_API int vq_gender_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_gender_defn_valid_set: Sets the valid flag of the gender definition at index; -800 for an
** index that names none, -603 with message 172 for an unloaded slot. Edit handles only (-501),
** shared lock. */
VQ_API int vq_gender_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_gender_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the gender definition at index left (0 for none); -800 for an index that names none. Any
** handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_gender_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_gender_defn_valid_flag_info_set: Sets the word of load notes of the gender definition at
** index to value; -800 for an index that names none, -603 with message 172 for an unloaded slot.
** Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_gender_defn_surface_flag_get: Sets flag to 1 when the gender definition at index is offered
** to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_gender_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_gender_defn_surface_flag_set: Sets whether the gender definition at index is offered to
** run-time handles (surfaced); -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_gender_defn_layouts_get: Hands out the layouts document of the gender definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_gender_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_gender_defn_layouts_set: Makes layouts the layouts document of the gender definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_gender_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_gender_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the gender definition at index, else 0; -800 for an index that names none. Any handle, shared
** lock. Null modified: -802. Fills modified. */
VQ_API int vq_gender_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_gender_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** gender definition at index; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_gender_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_gender_defn_count_get: Writes into count the number of surfaced and valid gender
** definitions of the current locale, the positions that vq_surfaced_gender_defn_name_get takes;
** -500 on an edit handle, -707 without a current locale. Run-time handles only (-500), shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_gender_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_gender_defn_count_get_by_locale: Writes into count the number of surfaced and
** valid gender definitions of the loaded locale of that code; the lookup's failure for a locale
** that is not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_gender_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_gender_defn_name_get: Writes into name (324 bytes) the name of the surfaced gender
** definition at position of the current locale; -800 at or past
** vq_surfaced_gender_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_gender_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_gender_defn_index_get_by_name: Writes into index the index of the gender
** definition of that name in the current locale, surfaced or not, its own first, then inherited;
** -801 for an empty name or when none bears it. Any handle, shared lock. Null name, index: -802.
** Fills index. */
VQ_API int vq_nonsurfaced_gender_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_identification_defn_copy: Copies the identification definition named sname (the locale's
** own or inherited) into a new own one named dname (trimmed) and gives its index: library
** references counted again, layouts and comments duplicated. dname is refused as by
** vq_identification_defn_add, -801 when no identification definition bears sname; on failure
** index is -1 and the copy is removed. Edit handles only (-501), shared lock. Null sname, dname,
** index: -802. Fills index. */
VQ_API int vq_identification_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_identification_defn_delete: Removes the identification definition at index from its
** locale's file as one change of that file under its lock; the record stays loaded and its own
** file on disk. -800 for an index that names none, -401 when another holder has the locale file
** locked, the write's failure. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_delete(vq_session* handle, uint32_t index);
/* vq_identification_defn_name_check: Answers 0 when a new identification definition of the
** current locale may take the name, changing nothing: -805 past 80 characters, -806 when empty
** after trimming, -801 for a comma, '/' or '\', -807 when a identification definition bears it
** already. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_name_check(vq_session* handle, const char* name);
/* vq_identification_defn_name_get_by_index: Writes the name of the identification definition at
** index into name (324 bytes); -701 with message 175 for a definition that is not surfaced, -800
** for an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_name_get_by_index_ex: Writes the name of the identification definition
** at index into name (324 bytes), surfaced or not; -800 for an index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_name_set: Renames the identification definition at index (the name
** trimmed; the same name changes nothing) under the rules of vq_identification_defn_add: -802
** for an empty name, -807 when it is taken, -801 for a comma, '/' or '\'. -800 for an index that
** names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock.
** Null name: -802. */
VQ_API int vq_identification_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_owner_get: Writes the owner text of the identification definition at
** index into owner (324 bytes); -800 for an index that names none. Any handle, shared lock. Null
** owner: -802. Fills owner. */
VQ_API int vq_identification_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_identification_defn_owner_set: Stores the owner text of the identification definition at
** index, trimmed and cut to 320 bytes, and raises its version text to "9.0"; -800 for an index
** that names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared
** lock. Null owner: -802. */
VQ_API int vq_identification_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_identification_defn_valid_get: Sets valid to the valid flag of the identification
** definition at index (1: its load found it usable); -800 for an index that names none. Any
** handle, shared lock. Null valid: -802. Fills valid. */
VQ_API int vq_identification_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_identification_defn_valid_set: Sets the valid flag of the identification definition at
** index; -800 for an index that names none, -603 with message 172 for an unloaded slot. Edit
** handles only (-501), shared lock. */
VQ_API int vq_identification_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_identification_defn_valid_flag_info_get: Writes into valid_info the word of notes that the
** load of the identification definition at index left (0 for none); -800 for an index that names
** none. Any handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_identification_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_identification_defn_valid_flag_info_set: Sets the word of load notes of the identification
** definition at index to value; -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_identification_defn_surface_flag_get: Sets flag to 1 when the identification definition at
** index is offered to run-time handles (surfaced), else 0; -800 for an index that names none.
** Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_identification_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_identification_defn_surface_flag_set: Sets whether the identification definition at index
** is offered to run-time handles (surfaced); -800 for an index that names none, -603 with
** message 172 for an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_identification_defn_layouts_get: Hands out the layouts document of the identification
** definition at index (null without one); it is the record's own, not a copy, and must not be
** freed. -800 for an index that names none. Any handle, shared lock. Null layouts: -802. Fills
** layouts. */
VQ_API int vq_identification_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_identification_defn_layouts_set: Makes layouts the layouts document of the identification
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_identification_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_identification_defn_layout_user_modified_get: Sets modified to 1 when a user changed the
** layouts of the identification definition at index, else 0; -800 for an index that names none.
** Any handle, shared lock. Null modified: -802. Fills modified. */
VQ_API int vq_identification_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_identification_defn_layout_user_modified_set: Sets the flag that a user changed the layouts
** of the identification definition at index; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_identification_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_identification_defn_count_get: Writes into count the number of surfaced and valid
** identification definitions of the current locale, the positions that
** vq_surfaced_identification_defn_name_get takes; -500 on an edit handle, -707 without a current
** locale. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_identification_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_identification_defn_count_get_by_locale: Writes into count the number of surfaced
** and valid identification definitions of the loaded locale of that code; the lookup's failure
** for a locale that is not loaded. Run-time handles only (-500), shared lock. Null count: -802.
** Fills count. */
VQ_API int vq_surfaced_identification_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_identification_defn_name_get: Writes into name (324 bytes) the name of the
** surfaced identification definition at position of the current locale; -800 at or past
** vq_surfaced_identification_defn_count_get's count. Run-time handles only (-500), shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_surfaced_identification_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_identification_defn_index_get_by_name: Writes into index the index of the
** identification definition of that name in the current locale, surfaced or not, its own first,
** then inherited; -801 for an empty name or when none bears it. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_nonsurfaced_identification_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_guess_defn_copy: Copies the locale-guess definition named sname (the locale's own or
** inherited) into a new own one named dname (trimmed) and gives its index: library references
** counted again, layouts and comments duplicated. dname is refused as by vq_guess_defn_add, -801
** when no locale-guess definition bears sname; on failure index is -1 and the copy is removed.
** Edit handles only (-501), shared lock. Null sname, dname, index: -802. Fills index. */
VQ_API int vq_guess_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_guess_defn_delete: Removes the locale-guess definition at index from its locale's file as
** one change of that file under its lock; the record stays loaded and its own file on disk. -800
** for an index that names none, -401 when another holder has the locale file locked, the write's
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_delete(vq_session* handle, uint32_t index);
/* vq_guess_defn_name_check: Answers 0 when a new locale-guess definition of the current locale
** may take the name, changing nothing: -805 past 80 characters, -806 when empty after trimming,
** -801 for a comma, '/' or '\', -807 when a locale-guess definition bears it already. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_name_check(vq_session* handle, const char* name);
/* vq_guess_defn_name_get_by_index: Writes the name of the locale-guess definition at index into
** name (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for an
** index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_guess_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_name_get_by_index_ex: Writes the name of the locale-guess definition at index
** into name (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_guess_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_name_set: Renames the locale-guess definition at index (the name trimmed; the
** same name changes nothing) under the rules of vq_guess_defn_add: -802 for an empty name, -807
** when it is taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with
** message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_owner_get: Writes the owner text of the locale-guess definition at index into
** owner (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner:
** -802. Fills owner. */
VQ_API int vq_guess_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_guess_defn_owner_set: Stores the owner text of the locale-guess definition at index,
** trimmed and cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that
** names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock.
** Null owner: -802. */
VQ_API int vq_guess_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_guess_defn_valid_get: Sets valid to the valid flag of the locale-guess definition at index
** (1: its load found it usable); -800 for an index that names none. Any handle, shared lock.
** Null valid: -802. Fills valid. */
VQ_API int vq_guess_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_guess_defn_valid_set: Sets the valid flag of the locale-guess definition at index; -800 for
** an index that names none, -603 with message 172 for an unloaded slot. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_guess_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the locale-guess definition at index left (0 for none); -800 for an index that names none. Any
** handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_guess_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_guess_defn_valid_flag_info_set: Sets the word of load notes of the locale-guess definition
** at index to value; -800 for an index that names none, -603 with message 172 for an unloaded
** slot. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_surface_flag_get: Sets flag to 1 when the locale-guess definition at index is
** offered to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle,
** shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_guess_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_guess_defn_surface_flag_set: Sets whether the locale-guess definition at index is offered
** to run-time handles (surfaced); -800 for an index that names none, -603 with message 172 for
** an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_guess_defn_layouts_get: Hands out the layouts document of the locale-guess definition at
** index (null without one); it is the record's own, not a copy, and must not be freed. -800 for
** an index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_guess_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_guess_defn_layouts_set: Makes layouts the layouts document of the locale-guess definition
** at index, freeing the old one: the record keeps the document (and frees it later) when it has
** an include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_guess_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_guess_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the locale-guess definition at index, else 0; -800 for an index that names none. Any handle,
** shared lock. Null modified: -802. Fills modified. */
VQ_API int vq_guess_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_guess_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** locale-guess definition at index; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_guess_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_guess_defn_count_get: Writes into count the number of surfaced and valid
** locale-guess definitions of the current locale, the positions that
** vq_surfaced_guess_defn_name_get takes; -500 on an edit handle, -707 without a current locale.
** Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_guess_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_guess_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** locale-guess definitions of the loaded locale of that code; the lookup's failure for a locale
** that is not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_guess_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_guess_defn_name_get: Writes into name (324 bytes) the name of the surfaced
** locale-guess definition at position of the current locale; -800 at or past
** vq_surfaced_guess_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_guess_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_guess_defn_index_get_by_name: Writes into index the index of the locale-guess
** definition of that name in the current locale, surfaced or not, its own first, then inherited;
** -801 for an empty name or when none bears it. Any handle, shared lock. Null name, index: -802.
** Fills index. */
VQ_API int vq_nonsurfaced_guess_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_match_defn_copy: Copies the match definition named source (the locale's own or inherited)
** into a new own one named dest (trimmed) and gives its index: library references counted again,
** layouts and comments duplicated. dest is refused as by vq_match_defn_add, -801 when no match
** definition bears source; on failure index is -1 and the copy is removed. Edit handles only
** (-501), shared lock. Null source, dest, index: -802. Fills index. */
VQ_API int vq_match_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_match_defn_delete: Removes the match definition at index from its locale's file as one
** change of that file under its lock; the record stays loaded and its own file on disk. -800 for
** an index that names none, -401 when another holder has the locale file locked, the write's
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_delete(vq_session* handle, uint32_t index);
/* vq_match_defn_name_check: Answers 0 when a new match definition of the current locale may take
** the name, changing nothing: -805 past 80 characters, -806 when empty after trimming, -801 for
** a comma, '/' or '\', -807 when a match definition bears it already. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_match_defn_name_check(vq_session* handle, const char* name);
/* vq_match_defn_name_get_by_index: Writes the name of the match definition at index into name
** (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_match_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_name_get_by_index_ex: Writes the name of the match definition at index into name
** (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_match_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_name_set: Renames the match definition at index (the name trimmed; the same name
** changes nothing) under the rules of vq_match_defn_add: -802 for an empty name, -807 when it is
** taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with message 172
** for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_match_defn_owner_get: Writes the owner text of the match definition at index into owner
** (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner: -802.
** Fills owner. */
VQ_API int vq_match_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_match_defn_owner_set: Stores the owner text of the match definition at index, trimmed and
** cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that names none,
** -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null owner:
** -802. */
VQ_API int vq_match_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_match_defn_valid_get: Sets valid to the valid flag of the match definition at index (1: its
** load found it usable); -800 for an index that names none. Any handle, shared lock. Null valid:
** -802. Fills valid. */
VQ_API int vq_match_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_match_defn_valid_set: Sets the valid flag of the match definition at index; -800 for an
** index that names none, -603 with message 172 for an unloaded slot. Edit handles only (-501),
** shared lock. */
VQ_API int vq_match_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_match_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the match definition at index left (0 for none); -800 for an index that names none. Any
** handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_match_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_match_defn_valid_flag_info_set: Sets the word of load notes of the match definition at
** index to value; -800 for an index that names none, -603 with message 172 for an unloaded slot.
** Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_match_defn_surface_flag_get: Sets flag to 1 when the match definition at index is offered
** to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_match_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_match_defn_surface_flag_set: Sets whether the match definition at index is offered to
** run-time handles (surfaced); -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_match_defn_layouts_get: Hands out the layouts document of the match definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_match_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_match_defn_layouts_set: Makes layouts the layouts document of the match definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_match_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_match_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the match definition at index, else 0; -800 for an index that names none. Any handle, shared
** lock. Null modified: -802. Fills modified. */
VQ_API int vq_match_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_match_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** match definition at index; -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_match_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_match_defn_count_get: Writes into count the number of surfaced and valid match
** definitions of the current locale, the positions that vq_surfaced_match_defn_name_get takes;
** -500 on an edit handle, -707 without a current locale. Run-time handles only (-500), shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_match_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_match_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** match definitions of the loaded locale of that code; the lookup's failure for a locale that is
** not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_match_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_match_defn_name_get: Writes into name (324 bytes) the name of the surfaced match
** definition at position of the current locale; -800 at or past
** vq_surfaced_match_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_match_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_match_defn_index_get_by_name: Writes into index the index of the match
** definition of that name in the current locale, surfaced or not, its own first, then inherited;
** -801 for an empty name or when none bears it. Any handle, shared lock. Null name, index: -802.
** Fills index. */
VQ_API int vq_nonsurfaced_match_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_parse_defn_copy: Copies the parse definition named source (the locale's own or inherited)
** into a new own one named dest (trimmed) and gives its index: library references counted again,
** layouts and comments duplicated. dest is refused as by vq_parse_defn_add, -801 when no parse
** definition bears source; on failure index is -1 and the copy is removed. Edit handles only
** (-501), shared lock. Null source, dest, index: -802. Fills index. */
VQ_API int vq_parse_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_parse_defn_delete: Removes the parse definition at index from its locale's file as one
** change of that file under its lock; the record stays loaded and its own file on disk. -800 for
** an index that names none, -401 when another holder has the locale file locked, the write's
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_delete(vq_session* handle, uint32_t index);
/* vq_parse_defn_name_check: Answers 0 when a new parse definition of the current locale may take
** the name, changing nothing: -805 past 80 characters, -806 when empty after trimming, -801 for
** a comma, '/' or '\', -807 when a parse definition bears it already. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_parse_defn_name_check(vq_session* handle, const char* name);
/* vq_parse_defn_name_get_by_index: Writes the name of the parse definition at index into name
** (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_name_get_by_index_ex: Writes the name of the parse definition at index into name
** (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_parse_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_name_set: Renames the parse definition at index (the name trimmed; the same name
** changes nothing) under the rules of vq_parse_defn_add: -802 for an empty name, -807 when it is
** taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with message 172
** for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_owner_get: Writes the owner text of the parse definition at index into owner
** (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner: -802.
** Fills owner. */
VQ_API int vq_parse_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_parse_defn_owner_set: Stores the owner text of the parse definition at index, trimmed and
** cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that names none,
** -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null owner:
** -802. */
VQ_API int vq_parse_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_parse_defn_valid_get: Sets valid to the valid flag of the parse definition at index (1: its
** load found it usable); -800 for an index that names none. Any handle, shared lock. Null valid:
** -802. Fills valid. */
VQ_API int vq_parse_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_parse_defn_valid_set: Sets the valid flag of the parse definition at index; -800 for an
** index that names none, -603 with message 172 for an unloaded slot. Edit handles only (-501),
** shared lock. */
VQ_API int vq_parse_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_parse_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the parse definition at index left (0 for none); -800 for an index that names none. Any
** handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_parse_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_parse_defn_valid_flag_info_set: Sets the word of load notes of the parse definition at
** index to value; -800 for an index that names none, -603 with message 172 for an unloaded slot.
** Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_parse_defn_surface_flag_get: Sets flag to 1 when the parse definition at index is offered
** to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_parse_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_parse_defn_surface_flag_set: Sets whether the parse definition at index is offered to
** run-time handles (surfaced); -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_parse_defn_layouts_get: Hands out the layouts document of the parse definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_parse_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_parse_defn_layouts_set: Makes layouts the layouts document of the parse definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_parse_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_parse_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the parse definition at index, else 0; -800 for an index that names none. Any handle, shared
** lock. Null modified: -802. Fills modified. */
VQ_API int vq_parse_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_parse_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** parse definition at index; -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_parse_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_parse_defn_count_get: Writes into count the number of surfaced and valid parse
** definitions of the current locale, the positions that vq_surfaced_parse_defn_name_get takes;
** -500 on an edit handle, -707 without a current locale. Run-time handles only (-500), shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_parse_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_parse_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** parse definitions of the loaded locale of that code; the lookup's failure for a locale that is
** not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_parse_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_parse_defn_name_get: Writes into name (324 bytes) the name of the surfaced parse
** definition at position of the current locale; -800 at or past
** vq_surfaced_parse_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_parse_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_parse_defn_index_get_by_name: Writes into index the index of the parse
** definition of that name in the current locale, surfaced or not, its own first, then inherited;
** -801 for an empty name or when none bears it. Any handle, shared lock. Null name, index: -802.
** Fills index. */
VQ_API int vq_nonsurfaced_parse_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_patrn_defn_copy: Copies the pattern-analysis definition named source (the locale's own or
** inherited) into a new own one named dest (trimmed) and gives its index: library references
** counted again, layouts and comments duplicated. dest is refused as by vq_patrn_defn_add, -801
** when no pattern-analysis definition bears source; on failure index is -1 and the copy is
** removed. Edit handles only (-501), shared lock. Null source, dest, index: -802. Fills index. */
VQ_API int vq_patrn_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_patrn_defn_delete: Removes the pattern-analysis definition at index from its locale's file
** as one change of that file under its lock; the record stays loaded and its own file on disk.
** -800 for an index that names none, -401 when another holder has the locale file locked, the
** write's failure. Edit handles only (-501), shared lock. */
VQ_API int vq_patrn_defn_delete(vq_session* handle, uint32_t index);
/* vq_patrn_defn_name_check: Answers 0 when a new pattern-analysis definition of the current
** locale may take the name, changing nothing: -805 past 80 characters, -806 when empty after
** trimming, -801 for a comma, '/' or '\', -807 when a pattern-analysis definition bears it
** already. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_patrn_defn_name_check(vq_session* handle, const char* name);
/* vq_patrn_defn_name_get_by_index: Writes the name of the pattern-analysis definition at index
** into name (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for
** an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_patrn_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_patrn_defn_name_get_by_index_ex: Writes the name of the pattern-analysis definition at
** index into name (324 bytes), surfaced or not; -800 for an index that names none. Any handle,
** shared lock. Null name: -802. Fills name. */
VQ_API int vq_patrn_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_patrn_defn_name_set: Renames the pattern-analysis definition at index (the name trimmed;
** the same name changes nothing) under the rules of vq_patrn_defn_add: -802 for an empty name,
** -807 when it is taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603
** with message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_patrn_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_patrn_defn_owner_get: Writes the owner text of the pattern-analysis definition at index
** into owner (324 bytes); -800 for an index that names none. Any handle, shared lock. Null
** owner: -802. Fills owner. */
VQ_API int vq_patrn_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_patrn_defn_owner_set: Stores the owner text of the pattern-analysis definition at index,
** trimmed and cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that
** names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock.
** Null owner: -802. */
VQ_API int vq_patrn_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_patrn_defn_valid_get: Sets valid to the valid flag of the pattern-analysis definition at
** index (1: its load found it usable); -800 for an index that names none. Any handle, shared
** lock. Null valid: -802. Fills valid. */
VQ_API int vq_patrn_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_patrn_defn_valid_set: Sets the valid flag of the pattern-analysis definition at index; -800
** for an index that names none, -603 with message 172 for an unloaded slot. Edit handles only
** (-501), shared lock. */
VQ_API int vq_patrn_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_patrn_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the pattern-analysis definition at index left (0 for none); -800 for an index that names none.
** Any handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_patrn_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_patrn_defn_valid_flag_info_set: Sets the word of load notes of the pattern-analysis
** definition at index to value; -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_patrn_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_patrn_defn_surface_flag_get: Sets flag to 1 when the pattern-analysis definition at index
** is offered to run-time handles (surfaced), else 0; -800 for an index that names none. Any
** handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_patrn_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_patrn_defn_surface_flag_set: Sets whether the pattern-analysis definition at index is
** offered to run-time handles (surfaced); -800 for an index that names none, -603 with message
** 172 for an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_patrn_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_patrn_defn_layouts_get: Hands out the layouts document of the pattern-analysis definition
** at index (null without one); it is the record's own, not a copy, and must not be freed. -800
** for an index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_patrn_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_patrn_defn_layouts_set: Makes layouts the layouts document of the pattern-analysis
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_patrn_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_patrn_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the pattern-analysis definition at index, else 0; -800 for an index that names none. Any
** handle, shared lock. Null modified: -802. Fills modified. */
VQ_API int vq_patrn_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_patrn_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** pattern-analysis definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_patrn_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_patrn_defn_count_get: Writes into count the number of surfaced and valid
** pattern-analysis definitions of the current locale, the positions that
** vq_surfaced_patrn_defn_name_get takes; -500 on an edit handle, -707 without a current locale.
** Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_patrn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_patrn_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** pattern-analysis definitions of the loaded locale of that code; the lookup's failure for a
** locale that is not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_surfaced_patrn_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_patrn_defn_name_get: Writes into name (324 bytes) the name of the surfaced
** pattern-analysis definition at position of the current locale; -800 at or past
** vq_surfaced_patrn_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_patrn_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_patrn_defn_index_get_by_name: Writes into index the index of the
** pattern-analysis definition of that name in the current locale, surfaced or not, its own
** first, then inherited; -801 for an empty name or when none bears it. Any handle, shared lock.
** Null name, index: -802. Fills index. */
VQ_API int vq_nonsurfaced_patrn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_stdzn_defn_copy: Copies the standardization definition named source (the locale's own or
** inherited) into a new own one named dest (trimmed) and gives its index: library references
** counted again, layouts and comments duplicated. dest is refused as by vq_stdzn_defn_add, -801
** when no standardization definition bears source; on failure index is -1 and the copy is
** removed. Edit handles only (-501), shared lock. Null source, dest, index: -802. Fills index. */
VQ_API int vq_stdzn_defn_copy(vq_session* handle, const char* source, const char* dest, uint32_t* index);
/* vq_stdzn_defn_delete: Removes the standardization definition at index from its locale's file
** as one change of that file under its lock; the record stays loaded and its own file on disk.
** -800 for an index that names none, -401 when another holder has the locale file locked, the
** write's failure. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_delete(vq_session* handle, uint32_t index);
/* vq_stdzn_defn_name_check: Answers 0 when a new standardization definition of the current
** locale may take the name, changing nothing: -805 past 80 characters, -806 when empty after
** trimming, -801 for a comma, '/' or '\', -807 when a standardization definition bears it
** already. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_name_check(vq_session* handle, const char* name);
/* vq_stdzn_defn_name_get_by_index: Writes the name of the standardization definition at index
** into name (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for
** an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_name_get_by_index_ex: Writes the name of the standardization definition at index
** into name (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_name_set: Renames the standardization definition at index (the name trimmed; the
** same name changes nothing) under the rules of vq_stdzn_defn_add: -802 for an empty name, -807
** when it is taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with
** message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_stdzn_defn_owner_get: Writes the owner text of the standardization definition at index into
** owner (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner:
** -802. Fills owner. */
VQ_API int vq_stdzn_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_stdzn_defn_owner_set: Stores the owner text of the standardization definition at index,
** trimmed and cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that
** names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock.
** Null owner: -802. */
VQ_API int vq_stdzn_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_stdzn_defn_valid_get: Sets valid to the valid flag of the standardization definition at
** index (1: its load found it usable); -800 for an index that names none. Any handle, shared
** lock. Null valid: -802. Fills valid. */
VQ_API int vq_stdzn_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_stdzn_defn_valid_set: Sets the valid flag of the standardization definition at index; -800
** for an index that names none, -603 with message 172 for an unloaded slot. Edit handles only
** (-501), shared lock. */
VQ_API int vq_stdzn_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_stdzn_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the standardization definition at index left (0 for none); -800 for an index that names none.
** Any handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_stdzn_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_stdzn_defn_valid_flag_info_set: Sets the word of load notes of the standardization
** definition at index to value; -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_stdzn_defn_surface_flag_get: Sets flag to 1 when the standardization definition at index is
** offered to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle,
** shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_stdzn_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_stdzn_defn_surface_flag_set: Sets whether the standardization definition at index is
** offered to run-time handles (surfaced); -800 for an index that names none, -603 with message
** 172 for an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_stdzn_defn_layouts_get: Hands out the layouts document of the standardization definition at
** index (null without one); it is the record's own, not a copy, and must not be freed. -800 for
** an index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_stdzn_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_stdzn_defn_layouts_set: Makes layouts the layouts document of the standardization
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_stdzn_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_stdzn_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the standardization definition at index, else 0; -800 for an index that names none. Any
** handle, shared lock. Null modified: -802. Fills modified. */
VQ_API int vq_stdzn_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_stdzn_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** standardization definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_stdzn_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_stdzn_defn_count_get: Writes into count the number of surfaced and valid
** standardization definitions of the current locale, the positions that
** vq_surfaced_stdzn_defn_name_get takes; -500 on an edit handle, -707 without a current locale.
** Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_stdzn_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_stdzn_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** standardization definitions of the loaded locale of that code; the lookup's failure for a
** locale that is not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_surfaced_stdzn_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_stdzn_defn_name_get: Writes into name (324 bytes) the name of the surfaced
** standardization definition at position of the current locale; -800 at or past
** vq_surfaced_stdzn_defn_count_get's count. Run-time handles only (-500), shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_surfaced_stdzn_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_stdzn_defn_index_get_by_name: Writes into index the index of the
** standardization definition of that name in the current locale, surfaced or not, its own first,
** then inherited; -801 for an empty name or when none bears it. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_nonsurfaced_stdzn_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* vq_case_defn_add: Appends a new, empty, editable case definition of that name (trimmed) to the
** current locale and gives its index: -802 with message 174 for an empty name, -807 when a case
** definition bears it already, -801 for a name with a comma, '/' or '\', -707 without a current
** locale. Edit handles only (-501), shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_case_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_gender_defn_add: Appends a new, empty, editable gender definition of that name (trimmed) to
** the current locale and gives its index: -802 with message 174 for an empty name, -807 when a
** gender definition bears it already, -801 for a name with a comma, '/' or '\', -707 without a
** current locale. Edit handles only (-501), shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_gender_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_identification_defn_add: Appends a new, empty, editable identification definition of that
** name (trimmed) to the current locale and gives its index: -802 with message 174 for an empty
** name, -807 when a identification definition bears it already, -801 for a name with a comma,
** '/' or '\', -707 without a current locale. Edit handles only (-501), shared lock. Null name,
** index: -802. Fills index. */
VQ_API int vq_identification_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_lang_defn_add: Appends a new, empty, editable language-guess definition of that name
** (trimmed) to the current locale and gives its index: -802 with message 174 for an empty name,
** -807 when a language-guess definition bears it already, -801 for a name with a comma, '/' or
** '\', -707 without a current locale. Edit handles only (-501), shared lock. Null name, index:
** -802. Fills index. */
VQ_API int vq_lang_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_guess_defn_add: Appends a new, empty, editable locale-guess definition of that name
** (trimmed) to the current locale and gives its index: -802 with message 174 for an empty name,
** -807 when a locale-guess definition bears it already, -801 for a name with a comma, '/' or
** '\', -707 without a current locale. Edit handles only (-501), shared lock. Null name, index:
** -802. Fills index. */
VQ_API int vq_guess_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_match_defn_add: Appends a new, empty, editable match definition of that name (trimmed) to
** the current locale and gives its index: -802 with message 174 for an empty name, -807 when a
** match definition bears it already, -801 for a name with a comma, '/' or '\', -707 without a
** current locale. Edit handles only (-501), shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_match_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_patrn_defn_add: Appends a new, empty, editable pattern-analysis definition of that name
** (trimmed) to the current locale and gives its index: -802 with message 174 for an empty name,
** -807 when a pattern-analysis definition bears it already, -801 for a name with a comma, '/' or
** '\', -707 without a current locale. Edit handles only (-501), shared lock. Null name, index:
** -802. Fills index. */
VQ_API int vq_patrn_defn_add(vq_session* handle, const char* name, uint32_t* index);
/* vq_stdzn_defn_add: Appends a new, empty, editable standardization definition of that name
** (trimmed) to the current locale and gives its index: -802 with message 174 for an empty name,
** -807 when a standardization definition bears it already, -801 for a name with a comma, '/' or
** '\', -707 without a current locale. Edit handles only (-501), shared lock. Null name, index:
** -802. Fills index. */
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
** removal of empty words. */
/* vq_gender_defn_parsed_input_flag_get: Sets flag to 1 when the gender definition at index takes
** input that is parsed already, else 0; -800 for an index that names none. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_gender_defn_parsed_input_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_gender_defn_parsed_input_flag_set: Sets whether the gender definition at index takes input
** that is parsed already; -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_parsed_input_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_gender_defn_parsed_input_flag_get: Sets flag to 1 when the surfaced gender
** definition at position takes input that is parsed already, else 0; -800 at or past the
** surfaced count. Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_surfaced_gender_defn_parsed_input_flag_get(vq_session* handle, uint32_t position, uint32_t* flag);
/* vq_match_defn_parsed_input_flag_get: Sets flag to 1 when the match definition at index takes
** input that is parsed already, else 0; -800 for an index that names none. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_match_defn_parsed_input_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_match_defn_parsed_input_flag_set: Sets whether the match definition at index takes input
** that is parsed already; -800 for an index that names none, -603 with message 172 for an
** unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_parsed_input_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_match_defn_parsed_input_flag_get: Sets flag to 1 when the surfaced match
** definition at position takes input that is parsed already, else 0; -800 at or past the
** surfaced count. Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_surfaced_match_defn_parsed_input_flag_get(vq_session* handle, uint32_t position, uint32_t* flag);
/* vq_stdzn_defn_parsed_input_flag_get: Sets flag to 1 when the standardization definition at
** index takes input that is parsed already, else 0; -800 for an index that names none. Any
** handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_stdzn_defn_parsed_input_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_stdzn_defn_parsed_input_flag_set: Sets whether the standardization definition at index
** takes input that is parsed already; -800 for an index that names none, -603 with message 172
** for an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_parsed_input_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_stdzn_defn_parsed_input_flag_get: Sets flag to 1 when the surfaced standardization
** definition at position takes input that is parsed already, else 0; -800 at or past the
** surfaced count. Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_surfaced_stdzn_defn_parsed_input_flag_get(vq_session* handle, uint32_t position, uint32_t* flag);
/* vq_extraction_defn_remove_empty_words_get: Sets remove to 1 when the extraction definition at
** index drops empty words before its run, else 0; remove is 1 when the lookup fails (-800 for an
** index that names none). Any handle, shared lock. Null remove: -802. Fills remove. */
VQ_API int vq_extraction_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_extraction_defn_remove_empty_words_set: Sets whether the extraction definition at index
** drops empty words before its run; -800 for an index that names none. The extraction definition
** then configures again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_gender_defn_remove_empty_words_get: Sets remove to 1 when the gender definition at index
** drops empty words before its run, else 0; remove is 1 when the lookup fails (-800 for an index
** that names none). Any handle, shared lock. Null remove: -802. Fills remove. */
VQ_API int vq_gender_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_gender_defn_remove_empty_words_set: Sets whether the gender definition at index drops empty
** words before its run; -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_gender_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_identification_defn_remove_empty_words_get: Sets remove to 1 when the identification
** definition at index drops empty words before its run, else 0; remove is 1 when the lookup
** fails (-800 for an index that names none). Any handle, shared lock. Null remove: -802. Fills
** remove. */
VQ_API int vq_identification_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_identification_defn_remove_empty_words_set: Sets whether the identification definition at
** index drops empty words before its run; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_guess_defn_remove_empty_words_get: Sets remove to 1 when the locale-guess definition at
** index drops empty words before its run, else 0; remove is 1 when the lookup fails (-800 for an
** index that names none). Any handle, shared lock. Null remove: -802. Fills remove. */
VQ_API int vq_guess_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_guess_defn_remove_empty_words_set: Sets whether the locale-guess definition at index drops
** empty words before its run; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_guess_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_match_defn_remove_empty_words_get: Sets remove to 1 when the match definition at index
** drops empty words before its run, else 0; remove is 1 when the lookup fails (-800 for an index
** that names none). Any handle, shared lock. Null remove: -802. Fills remove. */
VQ_API int vq_match_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_match_defn_remove_empty_words_set: Sets whether the match definition at index drops empty
** words before its run; -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_match_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_parse_defn_remove_empty_words_get: Sets remove to 1 when the parse definition at index
** drops empty words before its run, else 0; remove is 1 when the lookup fails (-800 for an index
** that names none). Any handle, shared lock. Null remove: -802. Fills remove. */
VQ_API int vq_parse_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_parse_defn_remove_empty_words_set: Sets whether the parse definition at index drops empty
** words before its run; -800 for an index that names none. The parse definition then configures
** again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_stdzn_defn_remove_empty_words_get: Sets remove to 1 when the standardization definition at
** index drops empty words before its run, else 0; remove is 1 when the lookup fails (-800 for an
** index that names none). Any handle, shared lock. Null remove: -802. Fills remove. */
VQ_API int vq_stdzn_defn_remove_empty_words_get(vq_session* handle, uint32_t index, uint32_t* remove);
/* vq_stdzn_defn_remove_empty_words_set: Sets whether the standardization definition at index
** drops empty words before its run; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_stdzn_defn_remove_empty_words_set(vq_session* handle, uint32_t index, uint32_t flag);
/* ======== vq_exports_defn.def ======== */
/* Regex libraries of a definition: the normalization list. Library names come back in the
** caller's 4100 bytes. The normalization rows of locale-guess definitions are named norm_rgx. A
** change that a parse or extraction definition's configuring reads makes it configure again. */
/* vq_extraction_defn_normalization_regexlib_add: Registers the regex library of that name and
** appends it to the normalization list of the extraction definition at index; an empty name
** empties the list. The registration's failure leaves the list as it was, -600 when it cannot
** grow, -800 for an index that names none. The extraction definition then configures again on
** its next run. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_normalization_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_normalization_regexlib_count_get: Writes the number of normalization regex
** libraries of the extraction definition at index into count; -800 for an index that names none.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_normalization_regexlib_delete_all: Gives back and drops every normalization
** regex library of the extraction definition at index; -800 for an index that names none. The
** extraction definition then configures again on its next run. Edit handles only (-501), shared
** lock. */
VQ_API int vq_extraction_defn_normalization_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_normalization_regexlib_name_get_by_index: Writes into name
** (VQ_NAME_TEXT_SIZE bytes) the name of the normalization regex library at position of the
** extraction definition at index; -800 at or past the count or for an index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_extraction_defn_normalization_regexlib_name_set_by_index: Replaces the normalization regex
** library at position of the extraction definition at index with the one of that name, the old
** one unloaded first (the same name changes nothing; position 0 with an empty name empties the
** list); -800 at or past the count or for an index that names none, the registration's failure.
** The extraction definition then configures again on its next run. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_identification_defn_normalization_regexlib_add: Registers the regex library of that name
** and appends it to the normalization list of the identification definition at index; an empty
** name empties the list. The registration's failure leaves the list as it was, -600 when it
** cannot grow, -800 for an index that names none. Edit handles only (-501), shared lock. Null
** name: -802. */
VQ_API int vq_identification_defn_normalization_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_normalization_regexlib_count_get: Writes the number of normalization
** regex libraries of the identification definition at index into count; -800 for an index that
** names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_normalization_regexlib_delete_all: Gives back and drops every
** normalization regex library of the identification definition at index; -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_normalization_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_normalization_regexlib_name_get_by_index: Writes into name
** (VQ_NAME_TEXT_SIZE bytes) the name of the normalization regex library at position of the
** identification definition at index; -800 at or past the count or for an index that names none.
** Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_identification_defn_normalization_regexlib_name_set_by_index: Replaces the normalization
** regex library at position of the identification definition at index with the one of that name,
** the old one unloaded first (the same name changes nothing; position 0 with an empty name
** empties the list); -800 at or past the count or for an index that names none, the
** registration's failure. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_parse_defn_normalization_regexlib_add: Registers the regex library of that name and appends
** it to the normalization list of the parse definition at index; an empty name empties the list.
** The registration's failure leaves the list as it was, -600 when it cannot grow, -800 for an
** index that names none. The parse definition then configures again on its next run. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_normalization_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_normalization_regexlib_count_get: Writes the number of normalization regex
** libraries of the parse definition at index into count; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_parse_defn_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_normalization_regexlib_delete_all: Gives back and drops every normalization
** regex library of the parse definition at index; -800 for an index that names none. The parse
** definition then configures again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_normalization_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_normalization_regexlib_name_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE
** bytes) the name of the normalization regex library at position of the parse definition at
** index; -800 at or past the count or for an index that names none. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_parse_defn_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_parse_defn_normalization_regexlib_name_set_by_index: Replaces the normalization regex
** library at position of the parse definition at index with the one of that name, the old one
** unloaded first (the same name changes nothing; position 0 with an empty name empties the
** list); -800 at or past the count or for an index that names none, the registration's failure.
** The parse definition then configures again on its next run. Edit handles only (-501), shared
** lock. Null name: -802. */
VQ_API int vq_parse_defn_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_guess_defn_norm_rgx_add: Registers the regex library of that name and appends it to the
** normalization list of the locale-guess definition at index; an empty name empties the list.
** The registration's failure leaves the list as it was, -600 when it cannot grow, -800 for an
** index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_norm_rgx_add(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_norm_rgx_count_get: Writes the number of normalization regex libraries of the
** locale-guess definition at index into count; -800 for an index that names none. Any handle,
** shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_norm_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_norm_rgx_delete_all: Gives back and drops every normalization regex library of
** the locale-guess definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_norm_rgx_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_norm_rgx_name_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name
** of the normalization regex library at position of the locale-guess definition at index; -800
** at or past the count or for an index that names none. Any handle, shared lock. Null name:
** -802. Fills name. */
VQ_API int vq_guess_defn_norm_rgx_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_guess_defn_norm_rgx_name_set_by_index: Replaces the normalization regex library at position
** of the locale-guess definition at index with the one of that name, the old one unloaded first
** (the same name changes nothing; position 0 with an empty name empties the list); -800 at or
** past the count or for an index that names none, the registration's failure. Edit handles only
** (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_norm_rgx_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* ======== vq_exports_defn.def ======== */
/* The first normalization library's name, and the preprocessing and postprocessing regex
** libraries of a definition. Library names come back in the caller's 4100 bytes. */
/* vq_identification_defn_normalization_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE
** bytes) the name of the first normalization regex library of the identification definition at
** index, empty for an empty list; -800 for an index that names none. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_identification_defn_normalization_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_normalization_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the
** name of the first normalization regex library of the parse definition at index, empty for an
** empty list; -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills
** name. */
VQ_API int vq_parse_defn_normalization_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_norm_rgx_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of the
** first normalization regex library of the locale-guess definition at index, empty for an empty
** list; -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_guess_defn_norm_rgx_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_preprocessing_regexlib_add: Registers the regex library of that name and
** appends it to the preprocessing list of the extraction definition at index, even for an empty
** name; the registration's failure leaves the list as it was, -600 when it cannot grow, -800 for
** an index that names none. The extraction definition then configures again on its next run.
** Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_preprocessing_regexlib_delete_all: Gives back and drops every preprocessing
** regex library of the extraction definition at index; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_preprocessing_regexlib_name_get_by_index: Writes into name
** (VQ_NAME_TEXT_SIZE bytes) the name of the preprocessing regex library at position of the
** extraction definition at index; -800 at or past the count or for an index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_extraction_defn_preprocessing_regexlib_name_set_by_index: Replaces the preprocessing regex
** library at position of the extraction definition at index: the new one is registered first and
** the old one kept when that fails (the same name changes nothing; position 0 with an empty name
** empties the list). -800 at or past the count or for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_identification_defn_preprocessing_regexlib_add: Registers the regex library of that name
** and appends it to the preprocessing list of the identification definition at index, even for
** an empty name; the registration's failure leaves the list as it was, -600 when it cannot grow,
** -800 for an index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_preprocessing_regexlib_delete_all: Gives back and drops every
** preprocessing regex library of the identification definition at index; -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_preprocessing_regexlib_name_get_by_index: Writes into name
** (VQ_NAME_TEXT_SIZE bytes) the name of the preprocessing regex library at position of the
** identification definition at index; -800 at or past the count or for an index that names none.
** Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_identification_defn_preprocessing_regexlib_name_set_by_index: Replaces the preprocessing
** regex library at position of the identification definition at index: the new one is registered
** first and the old one kept when that fails (the same name changes nothing; position 0 with an
** empty name empties the list). -800 at or past the count or for an index that names none. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_lang_defn_preprocessing_regexlib_add: Registers the regex library of that name and appends
** it to the preprocessing list of the language-guess definition at index, even for an empty
** name; the registration's failure leaves the list as it was, -600 when it cannot grow, -800 for
** an index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_lang_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_lang_defn_preprocessing_regexlib_delete_all: Gives back and drops every preprocessing regex
** library of the language-guess definition at index; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_lang_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_lang_defn_preprocessing_regexlib_name_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE
** bytes) the name of the preprocessing regex library at position of the language-guess
** definition at index; -800 at or past the count or for an index that names none. Any handle,
** shared lock. Null name: -802. Fills name. */
VQ_API int vq_lang_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_lang_defn_preprocessing_regexlib_name_set_by_index: Replaces the preprocessing regex
** library at position of the language-guess definition at index: the new one is registered first
** and the old one kept when that fails (the same name changes nothing; position 0 with an empty
** name empties the list). -800 at or past the count or for an index that names none. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_lang_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_match_defn_preprocessing_regexlib_add: Registers the regex library of that name and appends
** it to the preprocessing list of the match definition at index, even for an empty name; the
** registration's failure leaves the list as it was, -600 when it cannot grow, -800 for an index
** that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_match_defn_preprocessing_regexlib_delete_all: Gives back and drops every preprocessing
** regex library of the match definition at index; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_match_defn_preprocessing_regexlib_name_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE
** bytes) the name of the preprocessing regex library at position of the match definition at
** index; -800 at or past the count or for an index that names none. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_match_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_match_defn_preprocessing_regexlib_name_set_by_index: Replaces the preprocessing regex
** library at position of the match definition at index: the new one is registered first and the
** old one kept when that fails (the same name changes nothing; position 0 with an empty name
** empties the list). -800 at or past the count or for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_parse_defn_preprocessing_regexlib_add: Registers the regex library of that name and appends
** it to the preprocessing list of the parse definition at index, even for an empty name; the
** registration's failure leaves the list as it was, -600 when it cannot grow, -800 for an index
** that names none. The parse definition then configures again on its next run. Edit handles only
** (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_preprocessing_regexlib_add(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_preprocessing_regexlib_delete_all: Gives back and drops every preprocessing
** regex library of the parse definition at index; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_parse_defn_preprocessing_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_preprocessing_regexlib_name_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE
** bytes) the name of the preprocessing regex library at position of the parse definition at
** index; -800 at or past the count or for an index that names none. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_parse_defn_preprocessing_regexlib_name_set_by_index: Replaces the preprocessing regex
** library at position of the parse definition at index: the new one is registered first and the
** old one kept when that fails (the same name changes nothing; position 0 with an empty name
** empties the list). -800 at or past the count or for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_extraction_defn_preprocessing_regexlib_count_get: Writes the number of preprocessing regex
** libraries of the extraction definition at index into count; -800 for an index that names none.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_lang_defn_preprocessing_regexlib_count_get: Writes the number of preprocessing regex
** libraries of the language-guess definition at index into count; -800 for an index that names
** none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_lang_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_preprocessing_regexlib_count_get: Writes the number of preprocessing regex
** libraries of the match definition at index into count; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_preprocessing_regexlib_count_get: Writes the number of preprocessing regex
** libraries of the parse definition at index into count; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_parse_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_case_defn_preprocessing_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the
** name of the first preprocessing regex library of the case definition at index, empty for an
** empty list; -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills
** name. */
VQ_API int vq_case_defn_preprocessing_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_preprocessing_regexlib_name_set: Makes the regex library of that name the only
** preprocessing library of the case definition at index (an empty name empties the list); the
** registration's failure leaves the list as it was, -800 for an index that names none. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_case_defn_preprocessing_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_preprocessing_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the
** name of the first preprocessing regex library of the parse definition at index, empty for an
** empty list; -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills
** name. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_preprocessing_regexlib_name_set: Makes the regex library of that name the only
** preprocessing library of the parse definition at index (an empty name empties the list); the
** registration's failure leaves the list as it was, -800 for an index that names none. The parse
** definition then configures again on its next run. Edit handles only (-501), shared lock. Null
** name: -802. */
VQ_API int vq_parse_defn_preprocessing_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_postprocessing_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the
** name of the postprocessing regex library of the case definition at index, empty without one;
** -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_case_defn_postprocessing_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_postprocessing_regexlib_name_set: Replaces the postprocessing regex library of
** the case definition at index with the one of that name, the old one unloaded (the same name
** keeps it, an empty name drops it); the registration's failure leaves it as it was, -800 for an
** index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_case_defn_postprocessing_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_stdzn_defn_postproc_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name
** of the postprocessing regex library of the standardization definition at index, empty without
** one; -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_postproc_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_postproc_regexlib_name_set: Replaces the postprocessing regex library of the
** standardization definition at index with the one of that name, the old one unloaded (the same
** name keeps it, an empty name drops it), and raises the definition's version to "9.6"; the
** registration's failure leaves it as it was, -800 for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_postproc_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* ======== vq_exports_defn.def ======== */
/* The tokenizing definition of a match definition, and the parse definition of gender, match and
** standardization definitions with its tokens (read in the definition's own locale). */
/* vq_match_defn_tokenize_defn_index_get: Writes into embed_index the index of the definition
** that tokenizes the input of the match definition at index, and into is_extract 1 when it is an
** extraction definition, 0 for a parse definition; -708 when it cannot be found, -800 for an
** index that names none. Any handle, shared lock. Null is_extract, embed_index: -802. Fills
** is_extract, embed_index. */
VQ_API int vq_match_defn_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* embed_index);
/* vq_match_defn_tokenize_defn_index_set: Makes the extraction (is_extract 1) or parse definition
** at embed_index the one that tokenizes the input of the match definition at index; gaining or
** losing one frees both token lists, a change from one to another keeps them. -800 for an index
** that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_tokenize_defn_index_set(vq_session* handle, uint32_t index, uint32_t is_extract, uint32_t embed_index);
/* vq_gender_defn_parse_defn_index_get: Writes into prthm_index the index of the parse definition
** the gender definition at index runs on (-1 without one); -800 for an index that names none.
** Any handle, shared lock. Null prthm_index: -802. Fills prthm_index. */
VQ_API int vq_gender_defn_parse_defn_index_get(vq_session* handle, uint32_t index, uint32_t* prthm_index);
/* vq_gender_defn_parse_defn_index_set: Makes the parse definition at prthm_index of the current
** locale the one the gender definition at index runs on; -800 for an index that names none or an
** index that names no parse definition. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_parse_defn_index_set(vq_session* handle, uint32_t index, uint32_t prthm_index);
/* vq_gender_defn_parse_defn_name_get: Writes into name (324 bytes) the name of the parse
** definition the gender definition at index runs on, empty with 0 without one; -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_parse_defn_token_name_get: Writes into name (324 bytes) the name of token
** token_index of the parse definition the gender definition at index runs on, read in the
** definition's own locale; -708 without a parse definition, -800 for a token or index that names
** none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_match_defn_parse_defn_index_get: Writes into prthm_index the index of the parse definition
** the match definition at index runs on (-1 without one); -800 for an index that names none. Any
** handle, shared lock. Null prthm_index: -802. Fills prthm_index. */
VQ_API int vq_match_defn_parse_defn_index_get(vq_session* handle, uint32_t index, uint32_t* prthm_index);
/* vq_match_defn_parse_defn_index_set: Makes the parse definition at prthm_index of the current
** locale the one the match definition at index runs on; -800 for an index that names none or an
** index that names no parse definition. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_parse_defn_index_set(vq_session* handle, uint32_t index, uint32_t prthm_index);
/* vq_match_defn_parse_defn_name_get: Writes into name (324 bytes) the name of the parse
** definition the match definition at index runs on, empty with 0 without one; -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_match_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_parse_defn_token_name_get: Writes into name (324 bytes) the name of token
** token_index of the parse definition the match definition at index runs on, read in the
** definition's own locale; -708 without a parse definition, -800 for a token or index that names
** none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_match_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_stdzn_defn_parse_defn_index_get: Writes into prthm_index the index of the parse definition
** the standardization definition at index runs on (-1 without one); -800 for an index that names
** none. Any handle, shared lock. Null prthm_index: -802. Fills prthm_index. */
VQ_API int vq_stdzn_defn_parse_defn_index_get(vq_session* handle, uint32_t index, uint32_t* prthm_index);
/* vq_stdzn_defn_parse_defn_index_set: Makes the parse definition at prthm_index of the current
** locale the one the standardization definition at index runs on; -800 for an index that names
** none or an index that names no parse definition. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_parse_defn_index_set(vq_session* handle, uint32_t index, uint32_t prthm_index);
/* vq_stdzn_defn_parse_defn_name_get: Writes into name (324 bytes) the name of the parse
** definition the standardization definition at index runs on, empty with 0 without one; -800 for
** an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_parse_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_parse_defn_token_name_get: Writes into name (324 bytes) the name of token
** token_index of the parse definition the standardization definition at index runs on, read in
** the definition's own locale; -708 without a parse definition, -800 for a token or index that
** names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_match_defn_parse_defn_surfaced_get: Sets surfaced to 1 when the parse definition that the
** match definition at index runs on is surfaced in the match definition's own locale, else 0
** (the current locale is restored on every path); -301 without a parse definition, -800 for an
** index that names none. Any handle, shared lock. Null surfaced: -802. Fills surfaced. */
VQ_API int vq_match_defn_parse_defn_surfaced_get(vq_session* handle, uint32_t index, uint32_t* surfaced);
/* vq_match_defn_parse_defn_token_count_get: Writes into count the number of tokens of the parse
** definition that the match definition at index runs on, in the match definition's locale; -708
** without a parse definition, -800 for an index that names none. Any handle, shared lock. Null
** count: -802. Fills count. */
VQ_API int vq_match_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_parse_defn_token_key_get_by_name: Writes into key the key of the token of that
** name of the parse definition that the match definition at index runs on, in the match
** definition's locale; -708 without a parse definition, -802 with message 86 when no token bears
** the name. Any handle, shared lock. Null name, key: -802. Fills key. */
VQ_API int vq_match_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* ======== vq_exports_defn.def ======== */
/* Parse remapping of gender, match and standardization definitions. Texts go in and come back in
** the caller's 1028 bytes, in the session encoding. The remapping turns the values of a source
** parse definition into the tokens of the definition's own parse definition through a list of
** items, each an action on a token (a Parse item naming a subsidiary parse definition) with its
** assignments (first, second). */
/* vq_gender_defn_parse_remapping_item_add: Appends an item (action on token; a Parse item names
** its subsidiary parse definition, looked up in the current locale) to the parse remapping of
** the gender definition at index; a failed look-up leaves the list as it was. -800 for an index
** that names none, a conversion warning on success. Edit handles only (-501), shared lock. Null
** token, subsidiary: -802. */
VQ_API int vq_gender_defn_parse_remapping_item_add(vq_session* handle, uint32_t index, uint32_t action, const char* token, const char* subsidiary);
/* vq_gender_defn_parse_remapping_item_assignment_add: Appends the assignment (first, second) to
** item of the parse remapping of the gender definition at index; -802 for an item out of range,
** -800 for an index that names none. Edit handles only (-501), shared lock. Null first, second:
** -802. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_add(vq_session* handle, uint32_t index, uint32_t item, const char* first, const char* second);
/* vq_gender_defn_parse_remapping_item_assignment_count_get: Writes into count the number of
** assignments of item of the parse remapping of the gender definition at index; -802 for an item
** out of range, -800 for an index that names none. Any handle, shared lock. Null count: -802.
** Fills count. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_count_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* count);
/* vq_gender_defn_parse_remapping_item_assignment_delete_all: Drops every assignment of item of
** the parse remapping of the gender definition at index; -802 for an item out of range, -800 for
** an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_delete_all(vq_session* handle, uint32_t index, uint32_t item);
/* vq_gender_defn_parse_remapping_item_assignment_get: Writes the two texts of assignment of item
** of the parse remapping of the gender definition at index into first and second
** (VQ_SHORT_TEXT_SIZE bytes each); -802 for an item or assignment out of range, -800 for an
** index that names none. Any handle, shared lock. Null first, second: -802. Fills first, second. */
VQ_API int vq_gender_defn_parse_remapping_item_assignment_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first, char* second);
/* vq_gender_defn_parse_remapping_item_count_get: Writes into count the number of items of the
** parse remapping of the gender definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_parse_remapping_item_delete_all: Drops every item of the parse remapping of the
** gender definition at index; the source parse definition stays. -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index);
/* vq_gender_defn_parse_remapping_item_get: Fills type, token, subsidiary (VQ_SHORT_TEXT_SIZE
** bytes each) and num_assignments with the action, token, subsidiary parse definition's name and
** number of assignments of item of the parse remapping of the gender definition at index; -802
** for an item out of range, -800 for an index that names none. Any handle, shared lock. Null
** type, token, subsidiary, num_assignments: -802. Fills type, token, subsidiary,
** num_assignments. */
VQ_API int vq_gender_defn_parse_remapping_item_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* type, char* token, char* subsidiary, uint32_t* num_assignments);
/* vq_gender_defn_parse_remapping_src_defn_get: Writes into name (VQ_SHORT_TEXT_SIZE bytes) the
** name of the source parse definition of the parse remapping of the gender definition at index,
** empty without one; -800 for an index that names none. Any handle, shared lock. Null name:
** -802. Fills name. */
VQ_API int vq_gender_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index, char* name);
/* vq_gender_defn_parse_remapping_src_defn_set: Names the source parse definition of the parse
** remapping of the gender definition at index, looked up in the current locale; a failed look-up
** changes nothing. -800 for an index that names none. Edit handles only (-501), shared lock.
** Null name: -802. */
VQ_API int vq_gender_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index, const char* name);
/* vq_gender_defn_parse_remapping_used_get: Sets used to 1 when the parse remapping of the gender
** definition at index has items, else 0; -800 for an index that names none. Any handle, shared
** lock. Null used: -802. Fills used. */
VQ_API int vq_gender_defn_parse_remapping_used_get(vq_session* handle, uint32_t index, uint32_t* used);
/* vq_match_defn_parse_remapping_item_add: Appends an item (action on token; a Parse item names
** its subsidiary parse definition, looked up in the current locale) to the parse remapping of
** the match definition at index; a failed look-up leaves the list as it was. -800 for an index
** that names none, a conversion warning on success. Edit handles only (-501), shared lock. Null
** token, subsidiary: -802. */
VQ_API int vq_match_defn_parse_remapping_item_add(vq_session* handle, uint32_t index, uint32_t action, const char* token, const char* subsidiary);
/* vq_match_defn_parse_remapping_item_assignment_add: Appends the assignment (first, second) to
** item of the parse remapping of the match definition at index; -802 for an item out of range,
** -800 for an index that names none. Edit handles only (-501), shared lock. Null first, second:
** -802. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_add(vq_session* handle, uint32_t index, uint32_t item, const char* first, const char* second);
/* vq_match_defn_parse_remapping_item_assignment_count_get: Writes into count the number of
** assignments of item of the parse remapping of the match definition at index; -802 for an item
** out of range, -800 for an index that names none. Any handle, shared lock. Null count: -802.
** Fills count. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_count_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* count);
/* vq_match_defn_parse_remapping_item_assignment_delete_all: Drops every assignment of item of
** the parse remapping of the match definition at index; -802 for an item out of range, -800 for
** an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_delete_all(vq_session* handle, uint32_t index, uint32_t item);
/* vq_match_defn_parse_remapping_item_assignment_get: Writes the two texts of assignment of item
** of the parse remapping of the match definition at index into first and second
** (VQ_SHORT_TEXT_SIZE bytes each); -802 for an item or assignment out of range, -800 for an
** index that names none. Any handle, shared lock. Null first, second: -802. Fills first, second. */
VQ_API int vq_match_defn_parse_remapping_item_assignment_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first, char* second);
/* vq_match_defn_parse_remapping_item_count_get: Writes into count the number of items of the
** parse remapping of the match definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_parse_remapping_item_delete_all: Drops every item of the parse remapping of the
** match definition at index; the source parse definition stays. -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index);
/* vq_match_defn_parse_remapping_item_get: Fills type, token, subsidiary (VQ_SHORT_TEXT_SIZE
** bytes each) and num_assignments with the action, token, subsidiary parse definition's name and
** number of assignments of item of the parse remapping of the match definition at index; -802
** for an item out of range, -800 for an index that names none. Any handle, shared lock. Null
** type, token, subsidiary, num_assignments: -802. Fills type, token, subsidiary,
** num_assignments. */
VQ_API int vq_match_defn_parse_remapping_item_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* type, char* token, char* subsidiary, uint32_t* num_assignments);
/* vq_match_defn_parse_remapping_src_defn_get: Writes into name (VQ_SHORT_TEXT_SIZE bytes) the
** name of the source parse definition of the parse remapping of the match definition at index,
** empty without one; -800 for an index that names none. Any handle, shared lock. Null name:
** -802. Fills name. */
VQ_API int vq_match_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index, char* name);
/* vq_match_defn_parse_remapping_src_defn_set: Names the source parse definition of the parse
** remapping of the match definition at index, looked up in the current locale; a failed look-up
** changes nothing. -800 for an index that names none. Edit handles only (-501), shared lock.
** Null name: -802. */
VQ_API int vq_match_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index, const char* name);
/* vq_match_defn_parse_remapping_used_get: Sets used to 1 when the parse remapping of the match
** definition at index has items, else 0; -800 for an index that names none. Any handle, shared
** lock. Null used: -802. Fills used. */
VQ_API int vq_match_defn_parse_remapping_used_get(vq_session* handle, uint32_t index, uint32_t* used);
/* vq_stdzn_defn_parse_remapping_item_add: Appends an item (action on token; a Parse item names
** its subsidiary parse definition, looked up in the current locale) to the parse remapping of
** the standardization definition at index; a failed look-up leaves the list as it was. -800 for
** an index that names none, a conversion warning on success. Edit handles only (-501), shared
** lock. Null token, subsidiary: -802. */
VQ_API int vq_stdzn_defn_parse_remapping_item_add(vq_session* handle, uint32_t index, uint32_t action, const char* token, const char* subsidiary);
/* vq_stdzn_defn_parse_remapping_item_assignment_add: Appends the assignment (first, second) to
** item of the parse remapping of the standardization definition at index; -802 for an item out
** of range, -800 for an index that names none. Edit handles only (-501), shared lock. Null
** first, second: -802. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_add(vq_session* handle, uint32_t index, uint32_t item, const char* first, const char* second);
/* vq_stdzn_defn_parse_remapping_item_assignment_count_get: Writes into count the number of
** assignments of item of the parse remapping of the standardization definition at index; -802
** for an item out of range, -800 for an index that names none. Any handle, shared lock. Null
** count: -802. Fills count. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_count_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* count);
/* vq_stdzn_defn_parse_remapping_item_assignment_delete_all: Drops every assignment of item of
** the parse remapping of the standardization definition at index; -802 for an item out of range,
** -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_delete_all(vq_session* handle, uint32_t index, uint32_t item);
/* vq_stdzn_defn_parse_remapping_item_assignment_get: Writes the two texts of assignment of item
** of the parse remapping of the standardization definition at index into first and second
** (VQ_SHORT_TEXT_SIZE bytes each); -802 for an item or assignment out of range, -800 for an
** index that names none. Any handle, shared lock. Null first, second: -802. Fills first, second. */
VQ_API int vq_stdzn_defn_parse_remapping_item_assignment_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t assignment, char* first, char* second);
/* vq_stdzn_defn_parse_remapping_item_count_get: Writes into count the number of items of the
** parse remapping of the standardization definition at index; -800 for an index that names none.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_parse_remapping_item_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_stdzn_defn_parse_remapping_item_delete_all: Drops every item of the parse remapping of the
** standardization definition at index; the source parse definition stays. -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_parse_remapping_item_delete_all(vq_session* handle, uint32_t index);
/* vq_stdzn_defn_parse_remapping_item_get: Fills type, token, subsidiary (VQ_SHORT_TEXT_SIZE
** bytes each) and num_assignments with the action, token, subsidiary parse definition's name and
** number of assignments of item of the parse remapping of the standardization definition at
** index; -802 for an item out of range, -800 for an index that names none. Any handle, shared
** lock. Null type, token, subsidiary, num_assignments: -802. Fills type, token, subsidiary,
** num_assignments. */
VQ_API int vq_stdzn_defn_parse_remapping_item_get(vq_session* handle, uint32_t index, uint32_t item, uint32_t* type, char* token, char* subsidiary, uint32_t* num_assignments);
/* vq_stdzn_defn_parse_remapping_src_defn_get: Writes into name (VQ_SHORT_TEXT_SIZE bytes) the
** name of the source parse definition of the parse remapping of the standardization definition
** at index, empty without one; -800 for an index that names none. Any handle, shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_stdzn_defn_parse_remapping_src_defn_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_parse_remapping_src_defn_set: Names the source parse definition of the parse
** remapping of the standardization definition at index, looked up in the current locale; a
** failed look-up changes nothing. -800 for an index that names none. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_parse_remapping_src_defn_set(vq_session* handle, uint32_t index, const char* name);
/* vq_stdzn_defn_parse_remapping_used_get: Sets used to 1 when the parse remapping of the
** standardization definition at index has items, else 0; -800 for an index that names none. Any
** handle, shared lock. Null used: -802. Fills used. */
VQ_API int vq_stdzn_defn_parse_remapping_used_get(vq_session* handle, uint32_t index, uint32_t* used);
/* ======== vq_exports_defn.def ======== */
/* Tokens of extraction, gender, match, parse and standardization definitions. Token names come
** back in the caller's 324 bytes. A definition has at most 32 active tokens. Extraction and
** parse definitions delete tokens for good; the others can shelve a token, which a later add of
** its name brings back. */
/* vq_extraction_defn_token_count_get: Writes into count the number of active tokens of the
** extraction definition at index; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_token_add: Brings back a shelved token of that name of the extraction
** definition at index, else appends a new one, and gives its position in token_index; -800 past
** 32 active tokens or for an index that names none. Edit handles only (-501), shared lock. Null
** name, token_index: -802. Fills token_index. */
VQ_API int vq_extraction_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_extraction_defn_token_name_get: Writes into name (324 bytes) the name of token token_index
** of the extraction definition at index; -800 for a token or index that names none. Any handle,
** shared lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_extraction_defn_token_name_set: Renames token token_index of the extraction definition at
** index; -800 for a token or index that names none, -603 with message 172 for an unloaded slot.
** Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_extraction_defn_token_key_get_by_name: Writes into key the key of the first active token of
** the extraction definition at index whose name matches without regard to case; -802 with
** message 86 when none does, -800 for an index that names none. Any handle, shared lock. Null
** name, key: -802. Fills key. */
VQ_API int vq_extraction_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_gender_defn_token_count_get: Writes into count the number of active tokens of the gender
** definition at index; -800 for an index that names none. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_gender_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_token_add: Brings back a shelved token of that name of the gender definition at
** index, else appends a new one, and gives its position in token_index; -800 past 32 active
** tokens or for an index that names none. Edit handles only (-501), shared lock. Null name,
** token_index: -802. Fills token_index. */
VQ_API int vq_gender_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_gender_defn_token_name_get: Writes into name (324 bytes) the name of token token_index of
** the gender definition at index; -800 for a token or index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_gender_defn_token_name_set: Renames token token_index of the gender definition at index;
** -800 for a token or index that names none, -603 with message 172 for an unloaded slot. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_gender_defn_token_key_get_by_name: Writes into key the key of the first active token of the
** gender definition at index whose name matches without regard to case; -802 with message 86
** when none does, -800 for an index that names none. Any handle, shared lock. Null name, key:
** -802. Fills key. */
VQ_API int vq_gender_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_match_defn_token_count_get: Writes into count the number of active tokens of the match
** definition at index; -800 for an index that names none. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_match_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_token_add: Brings back a shelved token of that name of the match definition at
** index, else appends a new one, and gives its position in token_index; -800 past 32 active
** tokens or for an index that names none. Edit handles only (-501), shared lock. Null name,
** token_index: -802. Fills token_index. */
VQ_API int vq_match_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_match_defn_token_name_get: Writes into name (324 bytes) the name of token token_index of
** the match definition at index; -800 for a token or index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_match_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_match_defn_token_name_set: Renames token token_index of the match definition at index; -800
** for a token or index that names none, -603 with message 172 for an unloaded slot. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_match_defn_token_key_get_by_name: Writes into key the key of the first active token of the
** match definition at index whose name matches without regard to case; -802 with message 86 when
** none does, -800 for an index that names none. Any handle, shared lock. Null name, key: -802.
** Fills key. */
VQ_API int vq_match_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_parse_defn_token_count_get: Writes into count the number of active tokens of the parse
** definition at index; -800 for an index that names none. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_token_add: Brings back a shelved token of that name of the parse definition at
** index, else appends a new one, and gives its position in token_index; -800 past 32 active
** tokens or for an index that names none. Edit handles only (-501), shared lock. Null name,
** token_index: -802. Fills token_index. */
VQ_API int vq_parse_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_parse_defn_token_name_get: Writes into name (324 bytes) the name of token token_index of
** the parse definition at index; -800 for a token or index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_parse_defn_token_name_set: Renames token token_index of the parse definition at index; -800
** for a token or index that names none, -603 with message 172 for an unloaded slot. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_parse_defn_token_key_get_by_name: Writes into key the key of the first active token of the
** parse definition at index whose name matches without regard to case; -802 with message 86 when
** none does, -800 for an index that names none. Any handle, shared lock. Null name, key: -802.
** Fills key. */
VQ_API int vq_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_stdzn_defn_token_count_get: Writes into count the number of active tokens of the
** standardization definition at index; -800 for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_stdzn_defn_token_add: Brings back a shelved token of that name of the standardization
** definition at index, else appends a new one, and gives its position in token_index; -800 past
** 32 active tokens or for an index that names none. Edit handles only (-501), shared lock. Null
** name, token_index: -802. Fills token_index. */
VQ_API int vq_stdzn_defn_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_stdzn_defn_token_name_get: Writes into name (324 bytes) the name of token token_index of
** the standardization definition at index; -800 for a token or index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_token_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_stdzn_defn_token_name_set: Renames token token_index of the standardization definition at
** index; -800 for a token or index that names none, -603 with message 172 for an unloaded slot.
** Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_stdzn_defn_token_key_get_by_name: Writes into key the key of the first active token of the
** standardization definition at index whose name matches without regard to case; -802 with
** message 86 when none does, -800 for an index that names none. Any handle, shared lock. Null
** name, key: -802. Fills key. */
VQ_API int vq_stdzn_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_extraction_defn_token_names_get: Writes the active token names of the extraction definition
** named defn_name (surfaced or not), in order, into the caller's 32 buffers of 324 bytes at
** names and their number into count; -801 when no extraction definition bears the name. Any
** handle, shared lock. Null defn_name, names, count: -802. Fills names, count. */
VQ_API int vq_extraction_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_extraction_defn_token_name_get_by_key: Writes into name (324 bytes) the name of the token
** with that key of the extraction definition at index; -800 for a key or index that names none.
** Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_gender_defn_token_names_get: Writes the active token names of the gender definition named
** defn_name (surfaced or not), in order, into the caller's 32 buffers of 324 bytes at names and
** their number into count; -801 when no gender definition bears the name. Any handle, shared
** lock. Null defn_name, names, count: -802. Fills names, count. */
VQ_API int vq_gender_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_gender_defn_token_name_get_by_key: Writes into name (324 bytes) the name of the token with
** that key of the gender definition at index; -800 for a key or index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_match_defn_token_names_get: Writes the active token names of the match definition named
** defn_name (surfaced or not), in order, into the caller's 32 buffers of 324 bytes at names and
** their number into count; -801 when no match definition bears the name. Any handle, shared
** lock. Null defn_name, names, count: -802. Fills names, count. */
VQ_API int vq_match_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_match_defn_token_name_get_by_key: Writes into name (324 bytes) the name of the token with
** that key of the match definition at index; -800 for a key or index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_match_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_parse_defn_token_names_get: Writes the active token names of the parse definition named
** defn_name (surfaced or not), in order, into the caller's 32 buffers of 324 bytes at names and
** their number into count; -801 when no parse definition bears the name. Any handle, shared
** lock. Null defn_name, names, count: -802. Fills names, count. */
VQ_API int vq_parse_defn_token_names_get(vq_session* handle, const char* defn_name, char** names, uint32_t* count);
/* vq_parse_defn_token_name_get_by_key: Writes into name (324 bytes) the name of the token with
** that key of the parse definition at index; -800 for a key or index that names none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_token_name_get_by_key(vq_session* handle, uint32_t index, uint32_t key, char* name);
/* vq_gender_defn_token_delete: Removes token token_index of the gender definition at index for
** good (later tokens move down) or, with permanent 0, shelves it and gives its shelved position
** in shelved_index when given; -800 for a token or index that names none. Edit handles only
** (-501), shared lock. Fills shelved_index. */
VQ_API int vq_gender_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t permanent, uint32_t* shelved_index);
/* vq_gender_defn_shelved_token_index_get: Writes into token_index the index of the active token
** of the gender definition at index of exactly that name, else 32 plus the position of the
** shelved one; -1 with result 0 when none has it. -800 for an index that names none. Any handle,
** shared lock. Null name, token_index: -802. Fills token_index. */
VQ_API int vq_gender_defn_shelved_token_index_get(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_match_defn_token_delete: Removes token token_index of the match definition at index for
** good (later tokens move down) or, with permanent 0, shelves it and gives its shelved position
** in shelved_index when given; -800 for a token or index that names none. Edit handles only
** (-501), shared lock. Fills shelved_index. */
VQ_API int vq_match_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t permanent, uint32_t* shelved_index);
/* vq_match_defn_shelved_token_index_get: Writes into token_index the index of the active token
** of the match definition at index of exactly that name, else 32 plus the position of the
** shelved one; -1 with result 0 when none has it. -800 for an index that names none. Any handle,
** shared lock. Null name, token_index: -802. Fills token_index. */
VQ_API int vq_match_defn_shelved_token_index_get(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_stdzn_defn_token_delete: Removes token token_index of the standardization definition at
** index for good (later tokens move down) or, with permanent 0, shelves it and gives its shelved
** position in shelved_index when given; -800 for a token or index that names none. Edit handles
** only (-501), shared lock. Fills shelved_index. */
VQ_API int vq_stdzn_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t permanent, uint32_t* shelved_index);
/* vq_stdzn_defn_shelved_token_index_get: Writes into token_index the index of the active token
** of the standardization definition at index of exactly that name, else 32 plus the position of
** the shelved one; -1 with result 0 when none has it. -800 for an index that names none. Any
** handle, shared lock. Null name, token_index: -802. Fills token_index. */
VQ_API int vq_stdzn_defn_shelved_token_index_get(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_extraction_defn_token_delete: Removes token token_index of the extraction definition at
** index for good; later tokens move down one position. -800 for a token or index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_parse_defn_token_delete: Removes token token_index of the parse definition at index for
** good; later tokens move down one position. -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_parse_defn_token_delete(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_rearrange: Reorders the active tokens of the gender definition at index:
** order names the old position of each new one and must name every position once, else -802 with
** nothing changed. -800 for an index that names none. Edit handles only (-501), shared lock.
** Null order: -802. */
VQ_API int vq_gender_defn_token_rearrange(vq_session* handle, uint32_t index, const uint32_t* order);
/* vq_stdzn_defn_token_rearrange: Reorders the active tokens of the standardization definition at
** index: order names the old position of each new one and must name every position once, else
** -802 with nothing changed. -800 for an index that names none. Edit handles only (-501), shared
** lock. Null order: -802. */
VQ_API int vq_stdzn_defn_token_rearrange(vq_session* handle, uint32_t index, const uint32_t* order);
/* ======== vq_exports_defn.def ======== */
/* Token switches, regex libraries (each with a sensitivity range high, low; a standardization
** token's libraries are added with the range 0, 0) and standardization schemes (scheme options
** word, phonetics switch, range). Library and scheme names come back in the caller's 4100 bytes. */
/* vq_match_defn_automatic_uppercasing_get: Sets flag to 1 when the value of token token_index of
** the match definition at index is upper-cased before its run, else 0; -800 for a token or index
** that names none. Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_match_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* flag);
/* vq_match_defn_automatic_uppercasing_set: Sets whether the value of token token_index of the
** match definition at index is upper-cased before its run; -800 for a token or index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_stdzn_defn_automatic_uppercasing_get: Sets flag to 1 when the value of token token_index of
** the standardization definition at index is upper-cased before its run, else 0; -800 for a
** token or index that names none. Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_stdzn_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* flag);
/* vq_stdzn_defn_automatic_uppercasing_set: Sets whether the value of token token_index of the
** standardization definition at index is upper-cased before its run; -800 for a token or index
** that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_gender_defn_token_automatic_uppercasing_get: Sets flag to 1 when the value of token
** token_index of the gender definition at index is upper-cased before its run, else 0; -800 for
** a token or index that names none. Any handle, shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_gender_defn_token_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* flag);
/* vq_gender_defn_token_automatic_uppercasing_set: Sets whether the value of token token_index of
** the gender definition at index is upper-cased before its run; -800 for a token or index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_token_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_match_defn_token_regexlib_add: Registers the regex library of that name and appends it to
** token token_index of the match definition at index with the sensitivity range high to low; a
** failure leaves the list as it was, -805 for a name past 1024 characters, -800 for a token or
** index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t high, uint32_t low);
/* vq_match_defn_token_regexlib_count_get: Writes into token_regexlib_count_get the number of
** regex libraries of token token_index of the match definition at index; -800 for a token or
** index that names none. Any handle, shared lock. Null token_regexlib_count_get: -802. Fills
** token_regexlib_count_get. */
VQ_API int vq_match_defn_token_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* token_regexlib_count_get);
/* vq_match_defn_token_regexlibs_delete_all: Gives back and drops every regex library of token
** token_index of the match definition at index; -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_stdzn_defn_token_regexlib_add: Registers the regex library of that name and appends it to
** token token_index of the standardization definition at index, with the range 0, 0; a failure
** leaves the list as it was, -805 for a name past 1024 characters, -800 for a token or index
** that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_stdzn_defn_token_regexlib_count_get: Writes into count the number of regex libraries of
** token token_index of the standardization definition at index; -800 for a token or index that
** names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_token_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_stdzn_defn_token_regexlibs_delete_all: Gives back and drops every regex library of token
** token_index of the standardization definition at index; -800 for a token or index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_normalization_regexlib_add: Registers the regex library of that name and
** appends it to the normalization libraries of token token_index of the gender definition at
** index, then converts the definition to the per-token layout; a failure leaves the list as it
** was, -800 for a token or index that names none. Edit handles only (-501), shared lock. Null
** name: -802. */
VQ_API int vq_gender_defn_token_normalization_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_gender_defn_token_normalization_regexlib_count_get: Writes into count the number of
** normalization regex libraries of token token_index of the gender definition at index; -800 for
** a token or index that names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_token_normalization_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_normalization_regexlib_delete_all: Gives back and drops every
** normalization regex library of token token_index of the gender definition at index, then
** converts the definition to the per-token layout; -800 for a token or index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_token_normalization_regexlib_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_regexlib_set: Replaces the regex library at position of token token_index
** of the match definition at index with the one of that name and the range high to low (the new
** one taken before the old one goes, so a failure leaves the entry as it was); -800 at or past
** the count or for an entry without a library, -802 for an empty name. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_regexlib_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t high, uint32_t low);
/* vq_gender_defn_token_normalization_regexlib_name_set_by_index: Replaces the normalization
** regex library at position of token token_index of the gender definition at index with the one
** of that name (the new one registered before the old one is given back), then converts the
** definition to the per-token layout; -802 for an empty name, -800 at or past the count. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_token_normalization_regexlib_name_set_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name);
/* vq_stdzn_defn_token_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of
** the regex library at position of token token_index of the standardization definition at index;
** -800 at or past the count or for a token or index that names none. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_token_regexlib_name_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name);
/* vq_gender_defn_token_normalization_regexlib_name_get_by_index: Writes into name
** (VQ_NAME_TEXT_SIZE bytes) the name of the normalization regex library at position of token
** token_index of the gender definition at index; -800 at or past the count or for a token or
** index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_token_normalization_regexlib_name_get_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name);
/* vq_stdzn_defn_token_regexlib_name_set: Replaces the regex library at position of token
** token_index of the standardization definition at index with the one of that name (the new one
** registered before the old one is given back); -802 for an empty name, -800 at or past the
** count. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_regexlib_name_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name);
/* vq_stdzn_defn_token_scheme_add: Registers the scheme of that name with its options word and
** appends it to token token_index of the standardization definition at index with the phonetics
** switch disable_phonetics and the range high to low; a failure leaves the list as it was, -800
** for a token or index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_scheme_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t options, uint32_t disable_phonetics, uint32_t high, uint32_t low);
/* vq_stdzn_defn_token_scheme_count_get: Writes into count the number of schemes of token
** token_index of the standardization definition at index; -800 for a token or index that names
** none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_token_scheme_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_stdzn_defn_token_scheme_info_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) and options
** the name and options word in effect of the scheme at position of token token_index of the
** standardization definition at index; -800 at or past the count or for a token or index that
** names none. Any handle, shared lock. Null name, options: -802. Fills name, options. */
VQ_API int vq_stdzn_defn_token_scheme_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* options);
/* vq_stdzn_defn_token_scheme_info_set: Replaces the scheme at position of token token_index of
** the standardization definition at index with the one of that name and its options, phonetics
** switch and range; -802 for an empty name, -800 at or past the count. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_scheme_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t options, uint32_t disable_phonetics, uint32_t high, uint32_t low);
/* vq_stdzn_defn_token_schemes_delete_all: Gives back and drops every scheme of token token_index
** of the standardization definition at index; -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_token_schemes_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* ======== vq_exports_defn.def ======== */
/* Vocabularies of extraction, identification, locale-guess and parse definitions, each with its
** stop flag and fuzzy-lookup parameters. Vocabulary names come back in the caller's 4100 bytes
** (the single name in 16385), category texts in 1028. The locale-guess rows are named
** parse_vocab. */
/* vq_extraction_defn_vocabulary_add: Registers the vocabulary of that name (its compiled form)
** and appends it with its stop flag to the vocabularies of the extraction definition at index;
** the registration's failure (message 192) leaves the list as it was, -800 for an index that
** names none. The extraction definition then configures again on its next run. Edit handles only
** (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_vocabulary_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_extraction_defn_vocabulary_delete_all: Gives back and drops every vocabulary of the
** extraction definition at index; -800 for an index that names none. The extraction definition
** then configures again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_vocabulary_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_vocabulary_info_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE bytes)
** and stop the name and stop flag of the vocabulary at position of the extraction definition at
** index; -800 at or past the count or for an index that names none. Any handle, shared lock.
** Null name, stop: -802. Fills name, stop. */
VQ_API int vq_extraction_defn_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_extraction_defn_vocabulary_info_set_by_index: Replaces the vocabulary at position of the
** extraction definition at index with the one of that name, the old one given back first (the
** same name keeps it; position 0 with an empty name empties the list), and stores the stop flag;
** -800 at or past the count or for an index that names none, the registration's failure. The
** extraction definition then configures again on its next run. Edit handles only (-501), shared
** lock. Null name: -802. */
VQ_API int vq_extraction_defn_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_identification_defn_vocabulary_add: Registers the vocabulary of that name (its compiled
** form) and appends it with its stop flag to the vocabularies of the identification definition
** at index; the registration's failure (message 192) leaves the list as it was, -800 for an
** index that names none. The definition's format level is raised and it configures again on its
** next run. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_vocabulary_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_identification_defn_vocabulary_delete_all: Gives back and drops every vocabulary of the
** identification definition at index; -800 for an index that names none. The definition's format
** level is raised and it configures again on its next run. Edit handles only (-501), shared
** lock. */
VQ_API int vq_identification_defn_vocabulary_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_vocabulary_info_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE
** bytes) and stop the name and stop flag of the vocabulary at position of the identification
** definition at index; -800 at or past the count or for an index that names none. Any handle,
** shared lock. Null name, stop: -802. Fills name, stop. */
VQ_API int vq_identification_defn_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_identification_defn_vocabulary_info_set_by_index: Replaces the vocabulary at position of
** the identification definition at index with the one of that name, the old one given back first
** (the same name keeps it; position 0 with an empty name empties the list), and stores the stop
** flag; -800 at or past the count or for an index that names none, the registration's failure.
** The definition's format level is raised and it configures again on its next run. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_parse_defn_vocabulary_add: Registers the vocabulary of that name (its compiled form) and
** appends it with its stop flag to the vocabularies of the parse definition at index; the
** registration's failure (message 192) leaves the list as it was, -800 for an index that names
** none. The parse definition then configures again on its next run. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_parse_defn_vocabulary_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_parse_defn_vocabulary_delete_all: Gives back and drops every vocabulary of the parse
** definition at index; -800 for an index that names none. The parse definition then configures
** again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_vocabulary_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_vocabulary_info_get_by_index: Writes into name (VQ_NAME_TEXT_SIZE bytes) and
** stop the name and stop flag of the vocabulary at position of the parse definition at index;
** -800 at or past the count or for an index that names none. Any handle, shared lock. Null name,
** stop: -802. Fills name, stop. */
VQ_API int vq_parse_defn_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_parse_defn_vocabulary_info_set_by_index: Replaces the vocabulary at position of the parse
** definition at index with the one of that name, the old one given back first (the same name
** keeps it; position 0 with an empty name empties the list), and stores the stop flag; -800 at
** or past the count or for an index that names none, the registration's failure. The parse
** definition then configures again on its next run. Edit handles only (-501), shared lock. Null
** name: -802. */
VQ_API int vq_parse_defn_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_guess_defn_parse_vocab_add: Registers the vocabulary of that name (its compiled form) and
** appends it with its stop flag to the vocabularies of the locale-guess definition at index; the
** registration's failure (message 192) leaves the list as it was, -800 for an index that names
** none. The definition configures again on its next run and its format level is raised. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_parse_vocab_add(vq_session* handle, uint32_t index, const char* name, uint32_t stop);
/* vq_guess_defn_parse_vocab_delete_all: Gives back and drops every vocabulary of the
** locale-guess definition at index; -800 for an index that names none. The definition configures
** again on its next run and its format level is raised. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_parse_vocab_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_parse_vocab_info_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) and stop the
** name and stop flag of the vocabulary at position of the locale-guess definition at index; -800
** at or past the count or for an index that names none. Any handle, shared lock. Null name,
** stop: -802. Fills name, stop. */
VQ_API int vq_guess_defn_parse_vocab_info_get(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* stop);
/* vq_guess_defn_parse_vocab_info_set: Replaces the vocabulary at position of the locale-guess
** definition at index with the one of that name, the old one given back first (the same name
** keeps it; position 0 with an empty name empties the list), and stores the stop flag; -800 at
** or past the count or for an index that names none, the registration's failure. The definition
** configures again on its next run and its format level is raised. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_guess_defn_parse_vocab_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t stop);
/* vq_extraction_defn_vocabulary_count_get: Writes the number of vocabularies of the extraction
** definition at index into count; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_vocabulary_count_get: Writes the number of vocabularies of the
** identification definition at index into count; -800 for an index that names none. Any handle,
** shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_vocabulary_count_get: Writes the number of vocabularies of the parse definition
** at index into count; -800 for an index that names none. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_parse_defn_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_vocabulary_name_get: Writes into name (VQ_PATH_TEXT_SIZE bytes) the
** name of the first vocabulary of the identification definition at index, empty for an empty
** list; -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_vocabulary_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_vocabulary_name_set: Makes the vocabulary of that name the only
** vocabulary of the identification definition at index, with stop flag 0 (an empty name empties
** the list); the registration's failure leaves the list as it was, -800 for an index that names
** none. The definition's format level is raised and it configures again on its next run. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_vocabulary_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_vocabulary_name_get: Writes into name (VQ_PATH_TEXT_SIZE bytes) the name of the
** first vocabulary of the parse definition at index, empty for an empty list; -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_vocabulary_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_vocabulary_name_set: Makes the vocabulary of that name the only vocabulary of
** the parse definition at index, with stop flag 0 (an empty name empties the list); the
** registration's failure leaves the list as it was, -800 for an index that names none. The parse
** definition then configures again on its next run. Edit handles only (-501), shared lock. Null
** name: -802. */
VQ_API int vq_parse_defn_vocabulary_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_get_by_index: Writes into enabled and threshold
** the fuzzy-lookup switch and threshold of the vocabulary at position of the extraction
** definition at index (80 while disabled; disabled and 80 when the call fails); -800 at or past
** the vocabulary count or for an index that names none. Any handle, shared lock. Null enabled,
** threshold: -802. Fills enabled, threshold. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_set_by_index: Stores the fuzzy-lookup switch of
** the vocabulary at position of the extraction definition at index and, when enabled, its
** threshold; -800 at or past the vocabulary count or for an index that names none. The
** extraction definition then configures again on its next run. Edit handles only (-501), shared
** lock. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cat_add: Appends the category abbr to those a
** fuzzy lookup of the vocabulary at position of the extraction definition at index keeps to;
** -800 at or past the vocabulary count or for an index that names none. The extraction
** definition then configures again on its next run. Edit handles only (-501), shared lock. Null
** abbr: -802. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* abbr);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cat_count_get: Writes into count the number of
** categories a fuzzy lookup of the vocabulary at position of the extraction definition at index
** keeps to; -800 at or past the vocabulary count or for an index that names none. Any handle,
** shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cat_get: Writes into abbr (VQ_SHORT_TEXT_SIZE
** bytes) the category at category_position of those a fuzzy lookup of the vocabulary at position
** of the extraction definition at index keeps to; -800 beyond either count or for an index that
** names none. Any handle, shared lock. Null abbr: -802. Fills abbr. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* abbr);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_cats_delete_all: Drops every category a fuzzy
** lookup of the vocabulary at position of the extraction definition at index keeps to; -800 at
** or past the vocabulary count or for an index that names none. The extraction definition then
** configures again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* vq_identification_defn_fuzzy_vocab_lookup_params_get_by_index: Writes into enabled and
** threshold the fuzzy-lookup switch and threshold of the vocabulary at position of the
** identification definition at index (80 while disabled; disabled and 80 when the call fails);
** -800 at or past the vocabulary count or for an index that names none. Any handle, shared lock.
** Null enabled, threshold: -802. Fills enabled, threshold. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_identification_defn_fuzzy_vocab_lookup_params_set_by_index: Stores the fuzzy-lookup switch
** of the vocabulary at position of the identification definition at index and, when enabled, its
** threshold; -800 at or past the vocabulary count or for an index that names none. The
** definition's format level is raised and it configures again on its next run. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cat_add: Appends the category abbr to those a
** fuzzy lookup of the vocabulary at position of the identification definition at index keeps to;
** -800 at or past the vocabulary count or for an index that names none. The definition's format
** level is raised and it configures again on its next run. Edit handles only (-501), shared
** lock. Null abbr: -802. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* abbr);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cat_count_get: Writes into count the number
** of categories a fuzzy lookup of the vocabulary at position of the identification definition at
** index keeps to; -800 at or past the vocabulary count or for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cat_get: Writes into abbr (VQ_SHORT_TEXT_SIZE
** bytes) the category at category_position of those a fuzzy lookup of the vocabulary at position
** of the identification definition at index keeps to; -800 beyond either count or for an index
** that names none. Any handle, shared lock. Null abbr: -802. Fills abbr. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* abbr);
/* vq_identification_defn_fuzzy_vocab_lookup_params_cats_delete_all: Drops every category a fuzzy
** lookup of the vocabulary at position of the identification definition at index keeps to; -800
** at or past the vocabulary count or for an index that names none. The definition's format level
** is raised and it configures again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_fuzzy_vocab_lookup_params_get_by_index: Writes into enabled and threshold the
** fuzzy-lookup switch and threshold of the vocabulary at position of the locale-guess definition
** at index (80 while disabled; disabled and 80 when the call fails); -800 at or past the
** vocabulary count or for an index that names none. Any handle, shared lock. Null enabled,
** threshold: -802. Fills enabled, threshold. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_guess_defn_fuzzy_vocab_lookup_params_set_by_index: Stores the fuzzy-lookup switch of the
** vocabulary at position of the locale-guess definition at index and, when enabled, its
** threshold; -800 at or past the vocabulary count or for an index that names none. The
** definition configures again on its next run and its format level is raised. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cat_add: Appends the category category to those a
** fuzzy lookup of the vocabulary at position of the locale-guess definition at index keeps to;
** -800 at or past the vocabulary count or for an index that names none. The definition
** configures again on its next run and its format level is raised. Edit handles only (-501),
** shared lock. Null category: -802. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* category);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cat_count_get: Writes into count the number of
** categories a fuzzy lookup of the vocabulary at position of the locale-guess definition at
** index keeps to; -800 at or past the vocabulary count or for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cat_get: Writes into category (VQ_SHORT_TEXT_SIZE
** bytes) the category at category_position of those a fuzzy lookup of the vocabulary at position
** of the locale-guess definition at index keeps to; -800 beyond either count or for an index
** that names none. Any handle, shared lock. Null category: -802. Fills category. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* category);
/* vq_guess_defn_fuzzy_vocab_lookup_params_cats_delete_all: Drops every category a fuzzy lookup
** of the vocabulary at position of the locale-guess definition at index keeps to; -800 at or
** past the vocabulary count or for an index that names none. The definition configures again on
** its next run and its format level is raised. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index: Writes into enabled and threshold the
** fuzzy-lookup switch and threshold of the vocabulary at position of the parse definition at
** index (80 while disabled; disabled and 80 when the call fails); -800 at or past the vocabulary
** count or for an index that names none. Any handle, shared lock. Null enabled, threshold: -802.
** Fills enabled, threshold. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t* enabled, uint32_t* threshold);
/* vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index: Stores the fuzzy-lookup switch of the
** vocabulary at position of the parse definition at index and, when enabled, its threshold; -800
** at or past the vocabulary count or for an index that names none. The parse definition then
** configures again on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t position, uint32_t enabled, uint32_t threshold);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cat_add: Appends the category category to those a
** fuzzy lookup of the vocabulary at position of the parse definition at index keeps to; -800 at
** or past the vocabulary count or for an index that names none. The parse definition then
** configures again on its next run. Edit handles only (-501), shared lock. Null category: -802. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t position, const char* category);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cat_count_get: Writes into count the number of
** categories a fuzzy lookup of the vocabulary at position of the parse definition at index keeps
** to; -800 at or past the vocabulary count or for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* count);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cat_get: Writes into category (VQ_SHORT_TEXT_SIZE
** bytes) the category at category_position of those a fuzzy lookup of the vocabulary at position
** of the parse definition at index keeps to; -800 beyond either count or for an index that names
** none. Any handle, shared lock. Null category: -802. Fills category. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t category_position, char* category);
/* vq_parse_defn_fuzzy_vocab_lookup_params_cats_delete_all: Drops every category a fuzzy lookup
** of the vocabulary at position of the parse definition at index keeps to; -800 at or past the
** vocabulary count or for an index that names none. The parse definition then configures again
** on its next run. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t position);
/* ======== vq_exports_defn.def ======== */
/* Calls of other families whose back ends only forward: whether a locale-guess definition is
** implemented for a locale, a parse definition's optimisation values, and the calling handle's
** parse optimisation defaults and user overrides (the opt_params rows take no knowledge-base
** lock). A user override wins over a definition's values, which win over the handle's defaults. */
/* vq_guess_defn_implemented_for_locale: Sets imp to 1: every locale-guess definition serves
** every locale, whatever index and locale are. Any handle, shared lock. Null imp: -802. Fills
** imp. */
VQ_API int vq_guess_defn_implemented_for_locale(vq_session* handle, uint32_t index, uint32_t locale, uint32_t* imp);
/* vq_parse_defn_optimization_params_get: Fills override_on with whether the parse definition at
** index overrides the handle's optimisation defaults, then levels and limit with the scoring
** levels and resource limit in effect for it; the first failure ends the call (-800 for an index
** that names none). Any handle, shared lock. Null override_on, levels, limit: -802. Fills
** override_on, levels, limit. */
VQ_API int vq_parse_defn_optimization_params_get(vq_session* handle, uint32_t index, uint32_t* override_on, uint32_t* levels, uint32_t* limit);
/* vq_parse_defn_optimization_params_remove: Turns the optimisation override of the parse
** definition at index off, so that it runs with the handle's values again; -800 for an index
** that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_optimization_params_remove(vq_session* handle, uint32_t index);
/* vq_parse_defn_optimization_params_set: Stores the scoring levels (5 to 10) and then the
** resource limit of the parse definition at index, each turning its override on (turning it on
** copies the handle's defaults first); -802 with message 128 or 129 for a value refused, -800
** for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_optimization_params_set(vq_session* handle, uint32_t index, uint32_t levels, uint32_t limit);
/* vq_parse_optimization_params_default_get: Writes the handle's default scoring levels and
** resource limit into levels_to_score and resource_limit. Any handle, shared lock. Null
** levels_to_score, resource_limit: -802. Fills levels_to_score, resource_limit. */
VQ_API int vq_parse_optimization_params_default_get(vq_session* handle, uint32_t* levels_to_score, uint32_t* resource_limit);
/* vq_parse_optimization_params_default_set: Sets the handle's default scoring levels (5 to 10),
** then its default resource limit (2000, 2800, 7000, 10000, 25000 or 50000): -802 with message
** 128 or 129 for a value refused; a refused levels value leaves the limit unchanged. Any handle,
** shared lock. */
VQ_API int vq_parse_optimization_params_default_set(vq_session* handle, uint32_t levels, uint32_t limit);
/* vq_parse_optimization_params_user_get: Fills score_levels_set and resource_limit_set with
** whether the handle's user overrides of the scoring levels and resource limit are set, and
** score_levels and resource_limit with each override that is. Any handle, shared lock. Null
** score_levels_set, score_levels, resource_limit_set, resource_limit: -802. Fills
** score_levels_set, score_levels, resource_limit_set, resource_limit. */
VQ_API int vq_parse_optimization_params_user_get(vq_session* handle, uint32_t* score_levels_set, uint32_t* score_levels, uint32_t* resource_limit_set, uint32_t* resource_limit);
/* vq_parse_optimization_params_user_remove: Drops the handle's user override of the scoring
** levels when remove_levels is set and of the resource limit when remove_limit is set; always 0.
** Any handle, shared lock. */
VQ_API int vq_parse_optimization_params_user_remove(vq_session* handle, uint32_t remove_levels, uint32_t remove_limit);
/* vq_parse_optimization_params_user_set: Sets the handle's user override of the scoring levels
** (5 to 10) when set_levels is set, then of the resource limit when set_limit is set; -802 with
** message 128 or 129 for a value refused, which ends the call. Any handle, shared lock. */
VQ_API int vq_parse_optimization_params_user_set(vq_session* handle, uint32_t set_levels, uint32_t levels, uint32_t set_limit, uint32_t limit);
/* vq_parse_opt_params_scoring_levels_default_get: Writes the handle's default number of levels
** that parsing scores into levels. Any handle, no lock. Null levels: -802. Fills levels. */
VQ_API int vq_parse_opt_params_scoring_levels_default_get(vq_session* handle, uint32_t* levels);
/* vq_parse_opt_params_scoring_levels_default_set: Sets the handle's default number of levels
** that parsing scores; -802 with message 128, nothing changed, outside 5 to 10. Any handle, no
** lock. */
VQ_API int vq_parse_opt_params_scoring_levels_default_set(vq_session* handle, uint32_t levels);
/* vq_parse_opt_params_scoring_levels_override_get: Sets is_set to 1 when the handle's user
** override of the scoring levels is set, and then writes it into levels (left alone otherwise).
** Any handle, no lock. Null is_set, levels: -802. Fills is_set, levels. */
VQ_API int vq_parse_opt_params_scoring_levels_override_get(vq_session* handle, uint32_t* is_set, uint32_t* levels);
/* vq_parse_opt_params_scoring_levels_override_set: Sets the handle's user override of the
** scoring levels, which wins over the default and the definitions' values; -802 with message
** 128, nothing changed, outside 5 to 10. Any handle, no lock. */
VQ_API int vq_parse_opt_params_scoring_levels_override_set(vq_session* handle, uint32_t levels);
/* vq_parse_opt_params_scoring_levels_override_remove: Drops the handle's user override of the
** scoring levels; always 0. Any handle, no lock. */
VQ_API int vq_parse_opt_params_scoring_levels_override_remove(vq_session* handle);
/* vq_parse_opt_params_resource_limit_default_get: Writes the handle's default parse resource
** limit into limit. Any handle, no lock. Null limit: -802. Fills limit. */
VQ_API int vq_parse_opt_params_resource_limit_default_get(vq_session* handle, uint32_t* limit);
/* vq_parse_opt_params_resource_limit_default_set: Sets the handle's default parse resource
** limit; -802 with message 129, nothing changed, for a value other than 2000, 2800, 7000, 10000,
** 25000 and 50000. Any handle, no lock. */
VQ_API int vq_parse_opt_params_resource_limit_default_set(vq_session* handle, uint32_t limit);
/* vq_parse_opt_params_resource_limit_override_get: Sets is_set to 1 when the handle's user
** override of the resource limit is set, and then writes it into limit (left alone otherwise).
** Any handle, no lock. Null is_set, limit: -802. Fills is_set, limit. */
VQ_API int vq_parse_opt_params_resource_limit_override_get(vq_session* handle, uint32_t* is_set, uint32_t* limit);
/* vq_parse_opt_params_resource_limit_override_set: Sets the handle's user override of the parse
** resource limit; -802 with message 129, nothing changed, for a value other than 2000, 2800,
** 7000, 10000, 25000 and 50000. Any handle, no lock. */
VQ_API int vq_parse_opt_params_resource_limit_override_set(vq_session* handle, uint32_t limit);
/* vq_parse_opt_params_resource_limit_override_remove: Drops the handle's user override of the
** parse resource limit; always 0. Any handle, no lock. */
VQ_API int vq_parse_opt_params_resource_limit_override_remove(vq_session* handle);
/* vq_parse_opt_params_input_length_default_get: Writes the handle's default input length class
** into length: 0 short, 1 long, 2 automatic. Any handle, no lock. Null length: -802. Fills
** length. */
VQ_API int vq_parse_opt_params_input_length_default_get(vq_session* handle, uint32_t* length);
/* vq_parse_opt_params_input_length_default_set: Sets the handle's default input length class (0
** short, 1 long, 2 automatic); -802 with message 1359, nothing changed, for another value. Any
** handle, no lock. */
VQ_API int vq_parse_opt_params_input_length_default_set(vq_session* handle, uint32_t length);
/* vq_parse_opt_params_input_length_override_get: Sets is_set to 1 when the handle's user
** override of the input length class is set, and then writes it into length (left alone
** otherwise). Any handle, no lock. Null is_set, length: -802. Fills is_set, length. */
VQ_API int vq_parse_opt_params_input_length_override_get(vq_session* handle, uint32_t* is_set, uint32_t* length);
/* vq_parse_opt_params_input_length_override_set: Sets the handle's user override of the input
** length class (0 short, 1 long, 2 automatic); -802 with message 1359, nothing changed, for
** another value. Any handle, no lock. */
VQ_API int vq_parse_opt_params_input_length_override_set(vq_session* handle, uint32_t length);
/* vq_parse_opt_params_input_length_override_remove: Drops the handle's user override of the
** input length class; always 0. Any handle, no lock. */
VQ_API int vq_parse_opt_params_input_length_override_remove(vq_session* handle);
/* vq_parse_opt_params_override_remove_all: Drops all three of the handle's user overrides
** (scoring levels, resource limit, input length); always 0. Any handle, no lock. */
VQ_API int vq_parse_opt_params_override_remove_all(vq_session* handle);
/* ======== vq_exports_regexlib.def ======== */
/* Export rows: regex libraries. Loading, creating and unloading libraries; matching and
** replacing through a library's rules, with the match info object; reading and editing rules;
** the library's properties; and the metadata items that compare and copy libraries between
** knowledge bases. */
/* vq_regexlib_load: Loads the regex library of that name from the knowledge base (or finds it
** already loaded), compiling its rules, and gives its index; lock, when given, is the lock
** object under whose file lock the file is read. *index is written in every case (-1 on
** failure). -404 when no library file bears the name, -803 when a rule does not compile, -300
** for a malformed file. Any handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_regexlib_load(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_regexlib_load_no_compile: Loads the regex library of that name as vq_regexlib_load does,
** its rules read and not compiled (they never match), and gives its index (-1 on failure); -404
** when no library file bears the name, -300 for a malformed file. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_regexlib_load_no_compile(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_regexlib_create: Makes a new, empty regex library of that name in memory and gives its
** index (-1 on failure); the conversion's code for a name that cannot be read. Edit handles only
** (-501), shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_regexlib_create(vq_session* handle, const char* name, int32_t* index);
/* vq_regexlib_unload: Drops one reference to the regex library at index; the last one unloads
** it. -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_regexlib_unload(vq_session* handle, int32_t index);
/* vq_regexlib_unload_ex: Drops one reference to the regex library at index, as
** vq_regexlib_unload does; -800 for an index that names none. Any handle, shared lock. */
VQ_API int vq_regexlib_unload_ex(vq_session* handle, int32_t index);
/* vq_regexlib_close: Releases the file locks of lock when given; the object stays the caller's.
** Always 0. Any handle, shared lock. */
VQ_API int vq_regexlib_close(vq_session* handle, vq_lock* lock);
/* vq_regexlib_index_get_by_name: Writes into index the index of the registered regex library of
** that name, without loading it; -404 when none has it. Any handle, shared lock. Null name,
** index: -802. Fills index. */
VQ_API int vq_regexlib_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* ======== vq_exports_regexlib.def ======== */
/* Matching with the library at index (loaded on first use); texts in and out in the session
** encoding. */
/* vq_regexlib_match: Sets matched to 1 when a rule of the regex library at index (loaded on
** first use) matches s, else 0; the conversion's code with matched 0 when s cannot be read, -800
** for an index that names none. Any handle, shared lock. Null s, matched: -802. Fills matched. */
VQ_API int vq_regexlib_match(vq_session* handle, int32_t index, const char* s, int32_t* matched);
/* vq_regexlib_match_and_replace: Applies every rule of the regex library at index in order to s
** and writes the result into r (VQ_SHORT_TEXT_SIZE bytes), matched 1 when any rule matched; a
** conversion failure of either text is returned with matched 0, -800 for an index that names
** none. Any handle, shared lock. Null s, r, matched: -802. Fills r, matched. */
VQ_API int vq_regexlib_match_and_replace(vq_session* handle, int32_t index, const char* s, char* r, int32_t* matched);
/* vq_regexlib_match_and_replace_with_info: Applies the rules as vq_regexlib_match_and_replace
** does and, when info is given, records each rule's outcome in it; a conversion failure is
** returned with matched 0, -800 for an index that names none. Any handle, shared lock. Null s,
** r, matched: -802. Fills r, matched. */
VQ_API int vq_regexlib_match_and_replace_with_info(vq_session* handle, int32_t index, const char* s, char* r, int32_t* matched, vq_regexlib_match_info* info);
/* vq_regexlib_regex_compile: Compiles regex as a rule of a regex library would, keeping nothing:
** 0, or -803 with message 51 when it does not compile. Any handle, shared lock. Null regex:
** -802. */
VQ_API int vq_regexlib_regex_compile(vq_session* handle, const char* regex);
/* ======== vq_exports_regexlib.def ======== */
/* The match info: one outcome per rule of the last vq_regexlib_match_and_replace_with_info call
** given it; the caller's. */
/* vq_regexlib_match_info_init: Makes an empty match info object, which
** vq_regexlib_match_and_replace_with_info fills and the caller frees with
** vq_regexlib_match_info_free; -600 with info null without memory. Any handle, no lock. Null
** info: -802. Fills info. */
VQ_API int vq_regexlib_match_info_init(vq_session* handle, vq_regexlib_match_info** info);
/* vq_regexlib_match_info_rule_count_get: Writes into count the number of rules of the last call
** that filled the match info. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_regexlib_match_info_rule_count_get(vq_session* handle, vq_regexlib_match_info* info, uint64_t* count);
/* vq_regexlib_match_info_rule_result_get: Writes the matched flag of rule rule_index of the last
** call that filled the match info into matched and the text after that rule into transf
** (VQ_SHORT_TEXT_SIZE bytes); -800 when the index is not below the rule count. Any handle, no
** lock. Null info, matched, transf: -802. Fills matched, transf. */
VQ_API int vq_regexlib_match_info_rule_result_get(vq_session* handle, vq_regexlib_match_info* info, int32_t rule_index, int32_t* matched, char* transf);
/* vq_regexlib_match_info_free: Frees the match info with everything it holds; it is invalid
** afterwards. Any handle, no lock. Null info: -802. */
VQ_API int vq_regexlib_match_info_free(vq_session* handle, vq_regexlib_match_info* info);
/* ======== vq_exports_regexlib.def ======== */
/* Reading the rules of the library at index. */
/* vq_regexlib_rule_count_get: Writes the number of rules of the regex library at index into
** count (0 for a library without any); -800 for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_regexlib_rule_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_regexlib_element_info_get: Writes the pattern, substitution and notes of rule element_index
** of the regex library at index into regex, sub and notes (VQ_SHORT_TEXT_SIZE bytes each;
** emptied first); -800 outside the rules, else the first export warning. Any handle, shared
** lock. Null regex, sub, notes: -802. Fills regex, sub, notes. */
VQ_API int vq_regexlib_element_info_get(vq_session* handle, int32_t index, int32_t element_index, char* regex, char* sub, char* notes);
/* ======== vq_exports_regexlib.def ======== */
/* Editing rules and saving (edit handles; -800 for an index that names no loaded regex library). */
/* vq_regexlib_element_array_size_set: Drops every rule of the regex library at index and makes
** size empty rules; -802 for a negative size, -600 without memory, -800 for an index that names
** no loaded library. Edit handles only (-501), shared lock. */
VQ_API int vq_regexlib_element_array_size_set(vq_session* handle, int32_t index, int32_t size);
/* vq_regexlib_element_info_set: Sets the regex, substitution and notes of rule element_index of
** the regex library at index and compiles it: -800 out of range, -802 with message 98 for an
** empty regex, -803 with message 51 when it does not compile (the rule then never matches); else
** the first positive conversion warning. Edit handles only (-501), shared lock. Null regex, sub,
** notes: -802. */
VQ_API int vq_regexlib_element_info_set(vq_session* handle, int32_t index, int32_t element_index, const char* regex, const char* sub, const char* notes);
/* vq_regexlib_name_set: Renames the regex library at index; on failure the name stays. -800 for
** an index that names no loaded library. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_regexlib_name_set(vq_session* handle, int32_t index, const char* name);
/* vq_regexlib_save: Writes the regex library at index, scrambled, to the file that lock holds;
** -800 for an index that names no loaded library, the write's failure. Edit handles only (-501),
** shared lock. Null lock: -802. */
VQ_API int vq_regexlib_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_regexlib_edit_new: Creates or empties the regex library file name in directory path and
** takes its file lock into lock when given; the write's failure, else the first conversion
** warning. Edit handles only (-501), shared lock. Null path, name: -802. */
VQ_API int vq_regexlib_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* ======== vq_exports_regexlib.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it):
** owner, locale and vault record. The setters change the library held in memory; its save writes
** them. */
/* vq_regexlib_owner_get: Writes the owner text of the regex library at index into owner (321
** bytes), loading it when needed; -800 for an index that names no regex library. Any handle,
** shared lock. Null owner: -802. Fills owner. */
VQ_API int vq_regexlib_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_regexlib_owner_set: Sets the owner text of the regex library at index (at most 320 bytes);
** a text that cannot be read leaves the owner as it was. -800 for an index that names no regex
** library. Edit handles only (-501), shared lock. Null owner: -802. */
VQ_API int vq_regexlib_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_regexlib_locale_info_get: Writes the ISO code (24 bytes), description (324 bytes) and code
** of the locale of the regex library at index's vault record into iso, desc and code; empty
** texts and -1 without a record. -800 for an index that names no regex library. Any handle,
** shared lock. Null iso, desc, code: -802. Fills iso, desc, code. */
VQ_API int vq_regexlib_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_regexlib_locale_info_set: Sets the locale ISO code (at most 20 bytes), description (at most
** 320 bytes) and code of the regex library at index; a text that cannot be read leaves them as
** they were. -800 for an index that names no regex library. Edit handles only (-501), shared
** lock. Null iso, desc: -802. */
VQ_API int vq_regexlib_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_regexlib_vault_info_set: Sets the vault object name and description of the regex library at
** index; a text that cannot be read changes nothing. -800 for an index that names no regex
** library. Edit handles only (-501), shared lock. Null name, desc: -802. */
VQ_API int vq_regexlib_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_regexlib.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). Texts come back in the session
** encoding, at most 1028 bytes. */
/* vq_regexlib_zmei_count_get: Writes into count the size of the knowledge base's table of regex
** libraries, loaded or not: the indexes the other metadata-item calls of the kind take. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_regexlib_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_regexlib_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** registered name of the regex library at index of the table, without loading it; -800 outside
** the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_regexlib_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_regexlib_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** vault object name of the regex library at index of the table, loading it when needed (empty
** without a vault record); -800 outside the table. Any handle, shared lock. Null buf: -802.
** Fills buf. */
VQ_API int vq_regexlib_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_regexlib_zmei_desc_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** description of the regex library at index of the table, loading it when needed (empty without
** a vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_regexlib_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_regexlib_zmei_locale_get: Writes into buf the locale code of the vault record of the regex
** library at index of the table, loading it when needed (-1 without one); -800 outside the
** table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_regexlib_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_regexlib_zmei_prereqs_get: Hands out the objects the regex library at index needs in
** another knowledge base: a regex library needs none, so arr is null and sz 0. Any handle,
** shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_regexlib_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_regexlib_zmei_prereqs_free: Frees an array of vq_regexlib_zmei_prereqs_get with its sz
** items; null does nothing. Any handle, no lock. */
VQ_API int vq_regexlib_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_regexlib_zmei_compare: Compares the regex library at index with the one at other_index of
** the handle other and sets ret to 0 (alike), 1 (different contents or version) or 2 (not
** comparable: another locale, or a part one of them lacks); -802 for a null other, -800 for an
** index outside either table. Any handle, no lock. Null ret: -802. Fills items, ret. */
VQ_API int vq_regexlib_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_regexlib_zmei_copy: Makes a new regex library of this handle named file from the one at
** source_index of the handle source, with the vault object name obj and locale_code written into
** it, and gives its index in index_dst (-1 on failure); it is saved with
** vq_regexlib_zmei_saveas. -802 for a null source, -800 for a source index outside its table,
** the import's or a step's failure. Edit handles only (-501), shared lock. Null file, obj,
** index_dst: -802. Fills items, index_dst. */
VQ_API int vq_regexlib_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_regexlib_zmei_replace: Gives the regex library at index the contents of the one at
** source_index of the handle source, emptied first; -802 for a null source, -800 for an index
** outside either table. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_regexlib_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_regexlib_zmei_saveas: Creates file_name in the knowledge base root's directory of the kind,
** locks it into lock, sets the vault object name and description of the regex library at index
** and saves it there; -802 without a knowledge-base root, -805 for a path too long, the first
** failing step's result. Edit handles only (-501), shared lock. Null file_name, object_name,
** description, lock: -802. */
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
/* Vocabularies held in memory, their references and their file locks. */
/* vq_vocabulary_create: Makes a new, empty vocabulary held in memory (no file) and gives its
** index (-1 first); -600 without memory. Edit handles only (-501), shared lock. Null index:
** -802. Fills index. */
VQ_API int vq_vocabulary_create(vq_session* handle, int32_t* index);
/* vq_vocabulary_unload: Drops one reference to the vocabulary at index; the last one unloads it.
** -800 for an index that names no vocabulary. Any handle, shared lock. */
VQ_API int vq_vocabulary_unload(vq_session* handle, int32_t index);
/* vq_vocabulary_close: Releases the file locks that lock holds; the object stays the caller's.
** Any handle, shared lock. Null lock: -802. */
VQ_API int vq_vocabulary_close(vq_session* handle, vq_lock* lock);
/* vq_vocab_index_get_by_name: Writes into index the index of the loaded vocabulary of that name;
** -404 with its message when none is. Any handle, shared lock. Null name, index: -802. Fills
** index. */
VQ_API int vq_vocab_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* ======== vq_exports_vocab.def ======== */
/* Reading the vocabulary at index (-800 for an index that names no loaded vocabulary; texts
** emptied first, then exported in the session encoding). */
/* vq_vocab_numwords_get: Writes the number of words of the vocabulary at index into count; -800
** for an index that names no loaded vocabulary. Any handle, shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_vocab_numwords_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_vocab_numcats_get: Writes the number of categories of the vocabulary at index into count;
** -800 for an index that names no loaded vocabulary. Any handle, shared lock. Null count: -802.
** Fills count. */
VQ_API int vq_vocab_numcats_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_vocab_word_get: Writes word word_index of the vocabulary at index into word
** (VQ_SHORT_TEXT_SIZE bytes; emptied first) and its number of categories into num_cats; -1 for a
** word out of range, -800 for an index that names no loaded vocabulary. Any handle, shared lock.
** Null word, num_cats: -802. Fills word, num_cats. */
VQ_API int vq_vocab_word_get(vq_session* handle, int32_t index, int32_t word_index, char* word, int32_t* num_cats);
/* vq_vocab_wordcat_get: Writes the abbreviation and likelihood (-1 first) of category slot
** category_slot of word word_index of the vocabulary at index; -1 for a word or slot out of
** range. Any handle, shared lock. Null abbrev, likelihood: -802. Fills abbrev, likelihood. */
VQ_API int vq_vocab_wordcat_get(vq_session* handle, int32_t index, int32_t word_index, int32_t category_slot, char* abbrev, int32_t* likelihood);
/* vq_vocab_category_get: Writes the name and abbreviation of category category_index of the
** vocabulary at index; -800 for either index out of range. Any handle, shared lock. Null
** category, abbrev: -802. Fills category, abbrev. */
VQ_API int vq_vocab_category_get(vq_session* handle, int32_t index, int32_t category_index, char* category, char* abbrev);
/* ======== vq_exports_vocab.def ======== */
/* Editing the vocabulary at index (held for change); an index out of range gives -800. */
/* vq_vocab_edit_numcategories_set: Makes the category table of the vocabulary at index count
** entries long, once: -1 when it was made already, -802 for a negative count. Edit handles only
** (-501), shared lock. */
VQ_API int vq_vocab_edit_numcategories_set(vq_session* handle, int32_t index, int32_t count);
/* vq_vocab_edit_numwords_set: Makes the word list of the vocabulary at index count entries long,
** once: -1 when it was made already, -802 for a negative count. Edit handles only (-501), shared
** lock. */
VQ_API int vq_vocab_edit_numwords_set(vq_session* handle, int32_t index, int32_t count);
/* vq_vocab_edit_category_set: Sets the abbreviation and name of category category_index of the
** vocabulary at index; -800 for an index out of range. Edit handles only (-501), shared lock.
** Null abbrev, name: -802. */
VQ_API int vq_vocab_edit_category_set(vq_session* handle, int32_t index, int32_t category_index, const char* abbrev, const char* name);
/* vq_vocab_edit_word_set: Sets word word_index of the vocabulary at index and its number of
** category slots; -802 beyond the largest number of slots, -800 for an index out of range. Edit
** handles only (-501), shared lock. Null word: -802. */
VQ_API int vq_vocab_edit_word_set(vq_session* handle, int32_t index, int32_t word_index, const char* word, int32_t num_cats);
/* vq_vocab_edit_wordcat_set: Sets the category (by abbreviation) and likelihood of slot
** category_slot of word word_index of the vocabulary at index; -802 for a likelihood outside the
** range, -800 for an index out of range. Edit handles only (-501), shared lock. Null abbrev:
** -802. */
VQ_API int vq_vocab_edit_wordcat_set(vq_session* handle, int32_t index, int32_t word_index, int32_t category_slot, const char* abbrev, int32_t likelihood);
/* vq_vocab_edit_prepare: Sorts the words of the vocabulary at index for lookups; -800 for an
** index that names no loaded vocabulary. Edit handles only (-501), shared lock. */
VQ_API int vq_vocab_edit_prepare(vq_session* handle, int32_t index);
/* vq_vocab_save: Sorts the words of the vocabulary at index and writes the compiled vocabulary
** to the file that lock holds; -800 for an index that names no loaded vocabulary, the write's
** failure. Edit handles only (-501), shared lock. Null lock: -802. */
VQ_API int vq_vocab_save(vq_session* handle, int32_t index, vq_lock* lock);
/* ======== vq_exports_vocab.def ======== */
/* Vocabulary files in their two forms, document and compiled. */
/* vq_vocab_edit_new: Creates or empties the compiled vocabulary file name in directory path and
** takes its file lock into lock when given; -805 for a path too long, the write's failure. Edit
** handles only (-501), shared lock. Null path, name: -802. */
VQ_API int vq_vocab_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_vocab_file_convert: Reads fromfile and writes tofile in the other form: direction 0 a
** document into a compiled file, 1 a compiled file into a scrambled document (a known extension
** of tofile dropped first); -802 for another direction, the read's or the write's failure. Edit
** handles only (-501), shared lock. Null fromfile, tofile: -802. */
VQ_API int vq_vocab_file_convert(vq_session* handle, int32_t direction, const char* fromfile, const char* tofile);
/* ======== vq_exports_vocab.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it):
** owner, locale and vault record. The setters change the library held in memory; its save writes
** them. */
/* vq_vocab_owner_get: Writes the owner text of the vocabulary at index into owner (321 bytes),
** loading it when needed; -800 for an index that names no vocabulary. Any handle, shared lock.
** Null owner: -802. Fills owner. */
VQ_API int vq_vocab_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_vocab_owner_set: Sets the owner text of the vocabulary at index (at most 320 bytes); a text
** that cannot be read leaves the owner as it was. -800 for an index that names no vocabulary.
** Edit handles only (-501), shared lock. Null owner: -802. */
VQ_API int vq_vocab_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_vocab_locale_info_get: Writes the ISO code (24 bytes), description (324 bytes) and code of
** the locale of the vocabulary at index's vault record into iso, desc and code; empty texts and
** -1 without a record. -800 for an index that names no vocabulary. Any handle, shared lock. Null
** iso, desc, code: -802. Fills iso, desc, code. */
VQ_API int vq_vocab_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_vocab_locale_info_set: Sets the locale ISO code (at most 20 bytes), description (at most
** 320 bytes) and code of the vocabulary at index; a text that cannot be read leaves them as they
** were. -800 for an index that names no vocabulary. Edit handles only (-501), shared lock. Null
** iso, desc: -802. */
VQ_API int vq_vocab_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_vocab_vault_info_set: Sets the vault object name and description of the vocabulary at
** index; a text that cannot be read changes nothing. -800 for an index that names no vocabulary.
** Edit handles only (-501), shared lock. Null name, desc: -802. */
VQ_API int vq_vocab_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_vocab.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). Texts come back in the session
** encoding, at most 1028 bytes. */
/* vq_vocab_zmei_count_get: Writes into count the size of the knowledge base's table of
** vocabularies, loaded or not: the indexes the other metadata-item calls of the kind take. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_vocab_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_vocab_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** registered name of the vocabulary at index of the table, without loading it; -800 outside the
** table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_vocab_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_vocab_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** object name of the vocabulary at index of the table, loading it when needed (empty without a
** vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_vocab_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_vocab_zmei_desc_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** description of the vocabulary at index of the table, loading it when needed (empty without a
** vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_vocab_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_vocab_zmei_locale_get: Writes into buf the locale code of the vault record of the
** vocabulary at index of the table, loading it when needed (-1 without one); -800 outside the
** table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_vocab_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_vocab_zmei_prereqs_get: Hands out the objects the vocabulary at index needs in another
** knowledge base: a vocabulary needs none, so arr is null and sz 0. Any handle, shared lock.
** Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_vocab_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_vocab_zmei_prereqs_free: Frees an array of vq_vocab_zmei_prereqs_get with its sz items;
** null does nothing. Any handle, no lock. */
VQ_API int vq_vocab_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_vocab_zmei_compare: Compares the vocabulary at index with the one at other_index of the
** handle other and sets ret to 0 (alike), 1 (different contents or version) or 2 (not
** comparable: another locale, or a part one of them lacks); -802 for a null other, -800 for an
** index outside either table. Any handle, no lock. Null ret: -802. Fills items, ret. */
VQ_API int vq_vocab_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_vocab_zmei_copy: Makes a new vocabulary of this handle named file from the one at
** source_index of the handle source, with the vault object name obj and locale_code written into
** it, and gives its index in index_dst (-1 on failure); it is saved with vq_vocab_zmei_saveas.
** -802 for a null source, -800 for a source index outside its table, the import's or a step's
** failure. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_vocab_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_vocab_zmei_replace: Gives the vocabulary at index the contents of the one at source_index
** of the handle source, emptied first; -802 for a null source, -800 for an index outside either
** table. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_vocab_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_vocab_zmei_saveas: Creates file_name in the knowledge base root's directory of the kind,
** locks it into lock, sets the vault object name and description of the vocabulary at index and
** saves it there; -802 without a knowledge-base root, -805 for a path too long, the first
** failing step's result. Edit handles only (-501), shared lock. Null file_name, object_name,
** description, lock: -802. */
VQ_API int vq_vocab_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_vocab.def ======== */
/* The five likelihood names and their values: "Very Low" 10, "Low" 30, "Medium" 50, "High" 70,
** "Very High" 90. */
/* vq_vocabulary_likelihood_count_get: Writes the number of likelihood names into count: 5. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_vocabulary_likelihood_count_get(vq_session* handle, int32_t* count);
/* vq_vocabulary_likelihood_info_get: Writes the name and value of likelihood likelihood_index
** ("Very Low" 10, "Low" 30, "Medium" 50, "High" 70, "Very High" 90); -802 outside 0 to 4. Any
** handle, shared lock. Null name, value: -802. Fills name, value. */
VQ_API int vq_vocabulary_likelihood_info_get(vq_session* handle, int32_t likelihood_index, char* name, int32_t* value);
/* vq_vocabulary_likelihood_name_get_by_value: Writes the likelihood name of value into name (10,
** 30, 50, 70 or 90); -802 for another value. Any handle, shared lock. Null name: -802. Fills
** name. */
VQ_API int vq_vocabulary_likelihood_name_get_by_value(vq_session* handle, int32_t value, char* name);
/* vq_vocabulary_likelihood_value_get_by_name: Writes the value of a likelihood name into value;
** 0 for an unknown name. Any handle, shared lock. Null name, value: -802. Fills value. */
VQ_API int vq_vocabulary_likelihood_value_get_by_name(vq_session* handle, const char* name, int32_t* value);
/* ======== vq_exports_chop.def ======== */
/* Chopping a caller's string and the chop info object, which the caller owns and the chop fills. */
/* vq_chop_string: Chops in_string into words with the chopper at index, writing the words in
** order into the caller's buffers out_strings (1028 bytes each): *num_out_strings gives the
** number of buffers going in and of words written coming out, words past the last buffer being
** dropped. -800 for an index that names no loaded chopper, the conversion's code when in_string
** cannot be read; a positive warning when a word was cut to its buffer. Any handle, shared lock.
** Null in_string, out_strings, num_out_strings: -802. Fills out_strings, num_out_strings. */
VQ_API int vq_chop_string(vq_session* handle, int32_t index, const char* in_string, char** out_strings, int32_t* num_out_strings);
/* vq_chop_string_with_info: Chops in_string as vq_chop_string does and records in chop_info
** where each word came from (vq_chop_info_source_type_get); -802 for a num_out_strings of 0 or
** less, -800 for an index that names no loaded chopper, the conversion's code when in_string
** cannot be read. Any handle, shared lock. Null in_string, out_strings, num_out_strings,
** chop_info: -802. Fills out_strings, num_out_strings. */
VQ_API int vq_chop_string_with_info(vq_session* handle, int32_t index, const char* in_string, char** out_strings, int32_t* num_out_strings, vq_chop_info* chop_info);
/* vq_chop_info_init: Makes an empty chop info object, which vq_chop_string_with_info fills and
** the caller frees with vq_chop_info_free; -600 with chop_info null without memory. Any handle,
** no lock. Null chop_info: -802. Fills chop_info. */
VQ_API int vq_chop_info_init(vq_session* handle, vq_chop_info** chop_info);
/* vq_chop_info_free: Frees the chop info object; it is invalid afterwards. Any handle, no lock.
** Null chop_info: -802. */
VQ_API int vq_chop_info_free(vq_session* handle, vq_chop_info* chop_info);
/* vq_chop_info_source_type_get: Writes into type how word index of the last chop was split off:
** 0 none, 1 a separator, 2 a rule, 3 an implicit split; -800 for an index outside the words. Any
** handle, no lock. Null chop_info, type: -802. Fills type. */
VQ_API int vq_chop_info_source_type_get(vq_session* handle, vq_chop_info* chop_info, int32_t index, int32_t* type);
/* vq_chop_info_source_data_get: Writes into data what split word index of the last chop off: the
** separator's code point, the rule id or the code point split at; -800 for an index outside the
** words. Any handle, no lock. Null chop_info, data: -802. Fills data. */
VQ_API int vq_chop_info_source_data_get(vq_session* handle, vq_chop_info* chop_info, int32_t index, int32_t* data);
/* ======== vq_exports_chop.def ======== */
/* Choppers: create, load, edit, save, unload, close; properties. The built-ins (index below 0)
** cannot be changed, saved or unloaded: -800. */
/* vq_chopper_create: Makes a new chopper in memory named name, with the current locale's
** information, and gives its index; an existing name is not refused. The conversion's code for a
** name that cannot be read. Edit handles only (-501), shared lock. Null name, index: -802. Fills
** index. */
VQ_API int vq_chopper_create(vq_session* handle, const char* name, int32_t* index);
/* vq_chopper_load: Registers the chopper file of that name (read as a path, loaded when first
** used) and gives its index (-1 first); the conversion's or the load's failure. Any handle,
** shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_chopper_load(vq_session* handle, const char* name, int32_t* index);
/* vq_chopper_edit: Registers the chopper file of that name for editing, its file lock taken into
** lock when given, and gives its index (-1 first); -401 when another holder has it locked, the
** load's failure. Edit handles only (-501), shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_chopper_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_chopper_edit_new: Creates (or empties) the chopper file name in directory path, scrambled,
** and takes its file lock into lock when given; the write's failure. Edit handles only (-501),
** shared lock. Null path, name: -802. */
VQ_API int vq_chopper_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_chopper_save: Writes the chopper at index to the file that lock holds; -800 for a built-in
** (index below 0) or an index that names no chopper, the write's failure. Edit handles only
** (-501), shared lock. Null lock: -802. */
VQ_API int vq_chopper_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_chopper_close: Releases the file locks that lock holds; the object stays the caller's.
** Always 0. Any handle, shared lock. Null lock: -802. */
VQ_API int vq_chopper_close(vq_session* handle, vq_lock* lock);
/* vq_chopper_unload: Drops one reference to the chopper at index; the last one unloads it. -800
** for a built-in (index below 0) or an index that names no chopper. Any handle, shared lock. */
VQ_API int vq_chopper_unload(vq_session* handle, int32_t index);
/* vq_chopper_owner_get: Writes the owner text of the chopper at index into owner (321 bytes),
** loading it when needed; -800 for an index that names no chopper. Any handle, shared lock. Null
** owner: -802. Fills owner. */
VQ_API int vq_chopper_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_chopper_owner_set: Sets the owner text of the chopper at index (at most 320 bytes); a text
** that cannot be read leaves the owner as it was. -800 for an index that names no chopper. Edit
** handles only (-501), shared lock. Null owner: -802. */
VQ_API int vq_chopper_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_chopper_locale_info_get: Writes the ISO code (24 bytes), description (324 bytes) and code
** of the locale of the chopper at index's vault record into iso, desc and code; empty texts and
** -1 without a record. -800 for an index that names no chopper. Any handle, shared lock. Null
** iso, desc, code: -802. Fills iso, desc, code. */
VQ_API int vq_chopper_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_chopper_locale_info_set: Sets the locale ISO code (at most 20 bytes), description (at most
** 320 bytes) and code of the chopper at index; a text that cannot be read leaves them as they
** were. -800 for an index that names no chopper. Edit handles only (-501), shared lock. Null
** iso, desc: -802. */
VQ_API int vq_chopper_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_chopper_vault_info_set: Sets the vault object name and description of the chopper at index;
** the first conversion warning is returned. -800 for an index that names no chopper. Edit
** handles only (-501), shared lock. Null name, desc: -802. */
VQ_API int vq_chopper_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_chop.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). Texts come back in the session
** encoding, at most 1028 bytes. */
/* vq_chopper_zmei_count_get: Writes into count the size of the knowledge base's table of
** choppers, loaded or not: the indexes the other metadata-item calls of the kind take. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_chopper_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_chopper_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** registered name of the chopper at index of the table, without loading it; -800 outside the
** table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_chopper_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_chopper_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** vault object name of the chopper at index of the table, loading it when needed (empty without
** a vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_chopper_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_chopper_zmei_desc_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** description of the chopper at index of the table, loading it when needed (empty without a
** vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_chopper_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_chopper_zmei_locale_get: Writes into buf the locale code of the vault record of the chopper
** at index of the table, loading it when needed (-1 without one); -800 outside the table. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_chopper_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_chopper_zmei_prereqs_get: Hands out in arr and sz one metadata item (kind 5) per vocabulary
** rule of the chopper at index, in rule order (null and 0 without such rules), the vocabularies
** it needs in another knowledge base; freed with vq_chopper_zmei_prereqs_free. -800 for an index
** outside the table. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_chopper_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_chopper_zmei_prereqs_free: Frees an array of vq_chopper_zmei_prereqs_get with its sz items;
** null does nothing. Any handle, no lock. */
VQ_API int vq_chopper_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_chopper_zmei_compare: Compares the chopper at index with the one at other_index of the
** handle other and sets ret to 0 (alike), 1 (different contents or version) or 2 (not
** comparable: another locale or a vocabulary copied under a new name); -802 for a null other,
** -800 for an index outside either table. Any handle, no lock. Null ret: -802. Fills items, ret. */
VQ_API int vq_chopper_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_chopper_zmei_copy: Makes a new chopper of this handle named file from the one at
** source_index of the handle source, with the vault object name obj and locale_code written into
** it, and gives its index in index_dst (-1 on failure); it is saved with vq_chopper_zmei_saveas.
** -802 for a null source, -800 for a source index outside its table, the import's or a step's
** failure. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_chopper_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_chopper_zmei_replace: Gives the chopper at index the contents of the one at source_index of
** the handle source, emptied first; -802 for a null source, -800 for an index outside either
** table. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_chopper_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_chopper_zmei_saveas: Creates file_name in the knowledge base root's directory of the kind,
** locks it into lock, sets the vault object name and description of the chopper at index and
** saves it there; -802 without a knowledge-base root, -805 for a path too long, the first
** failing step's result. Edit handles only (-501), shared lock. Null file_name, object_name,
** description, lock: -802. */
VQ_API int vq_chopper_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* vq_chopper_index_get_by_name: Writes into index the index of the registered chopper of that
** name, without loading it; -404 with index -1 when none has it. Any handle, shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_chopper_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* ======== vq_exports_chop.def ======== */
/* Chopping rules of the chopper at index (the built-ins, index below 0, read only; -800 for an
** index that names no chopper, or a built-in given to a call that changes it). Rules are named
** by the rule_id that their add gave; flags by ids 0 to 255. Texts are imported in the session
** encoding; a text cut to its buffer gives a positive warning. */
/* vq_chopper_rules_enabled_get: Sets enabled to 1 when the chopper at index applies its rules,
** else 0; -800 for an index that names no chopper. Any handle, shared lock. Null enabled: -802.
** Fills enabled. */
VQ_API int vq_chopper_rules_enabled_get(vq_session* handle, int32_t index, int32_t* enabled);
/* vq_chopper_rules_enabled_set: Sets whether the chopper at index applies its rules; -800 for a
** built-in or an index that names no chopper. Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_rules_enabled_set(vq_session* handle, int32_t index, int32_t enabled);
/* vq_chopper_rules_list_count: Writes the number of rules of the chopper at index into count;
** -800 for an index that names no chopper. Any handle, shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_chopper_rules_list_count(vq_session* handle, int32_t index, int32_t* count);
/* vq_chopper_rules_list_get: Writes the ids of the rules of the chopper at index, in order, into
** rule_ids, which has room for vq_chopper_rules_list_count's count; -800 for an index that names
** no chopper. Any handle, shared lock. Null rule_ids: -802. Fills rule_ids. */
VQ_API int vq_chopper_rules_list_get(vq_session* handle, int32_t index, int32_t* rule_ids);
/* vq_chopper_rules_list_clear: Frees every rule of the chopper at index, restarts the rule ids
** at 0 and drops the flag names nothing uses; -800 for a built-in or an index that names no
** chopper. Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_rules_list_clear(vq_session* handle, int32_t index);
/* vq_chopper_regex_rule_add: Appends a regex rule (regex, prerequisite expression, output flags,
** option bits, notes) to the chopper at index once its texts are read and compiled, and gives
** its id in rule_id (-1 on failure); the compile's failure, a prerequisite syntax failure with
** its message and position, -800 for a built-in. Edit handles only (-501), shared lock. Null
** regex, prereq, flags, notes: -802. Fills rule_id. */
VQ_API int vq_chopper_regex_rule_add(vq_session* handle, int32_t index, const char* regex, const char* prereq, const char* flags, int32_t options, const char* notes, int32_t* rule_id);
/* vq_chopper_vocab_rule_add: Appends a vocabulary rule (vocabulary, category, empty for every
** one, the use-shortest switch, prerequisite expression, output flags, option bits, notes) to
** the chopper at index and gives its id in rule_id (-1 on failure); a prerequisite syntax
** failure, -800 for a built-in. Edit handles only (-501), shared lock. Null vocab, category,
** prereq, flags, notes: -802. Fills rule_id. */
VQ_API int vq_chopper_vocab_rule_add(vq_session* handle, int32_t index, const char* vocab, const char* category, int32_t shortest, const char* prereq, const char* flags, int32_t options, const char* notes, int32_t* rule_id);
/* vq_chopper_rule_method_get: Writes into type the method of rule rule_id of the chopper at
** index (regex or vocabulary); -802 for an unknown rule id. Any handle, shared lock. Null type:
** -802. Fills type. */
VQ_API int vq_chopper_rule_method_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* type);
/* vq_chopper_rule_method_regex_set: Makes rule rule_id of the chopper at index a regex rule of
** regex when it compiles; otherwise the rule stays as it was and the compile's failure is
** returned. -802 for an unknown rule id, -800 for a built-in. Edit handles only (-501), shared
** lock. Null regex: -802. */
VQ_API int vq_chopper_rule_method_regex_set(vq_session* handle, int32_t index, int32_t rule_id, const char* regex);
/* vq_chopper_rule_method_vocab_set: Makes rule rule_id of the chopper at index a vocabulary rule
** of vocab and category (empty: every category) with the use-shortest switch; -802 for an
** unknown rule id, -800 for a built-in. Edit handles only (-501), shared lock. Null vocab,
** category: -802. */
VQ_API int vq_chopper_rule_method_vocab_set(vq_session* handle, int32_t index, int32_t rule_id, const char* vocab, const char* category, int32_t shortest);
/* vq_chopper_rule_regex_get: Writes the regex of rule rule_id of the chopper at index into regex
** (VQ_SHORT_TEXT_SIZE bytes; emptied first); -700 for a vocabulary rule, -802 for an unknown
** rule id. Any handle, shared lock. Null regex: -802. Fills regex. */
VQ_API int vq_chopper_rule_regex_get(vq_session* handle, int32_t index, int32_t rule_id, char* regex);
/* vq_chopper_rule_regex_set: Replaces the regex of regex rule rule_id of the chopper at index
** when it compiles (else the compile's failure); -700 for a vocabulary rule, -802 for an unknown
** rule id. Edit handles only (-501), shared lock. Null regex: -802. */
VQ_API int vq_chopper_rule_regex_set(vq_session* handle, int32_t index, int32_t rule_id, const char* regex);
/* vq_chopper_rule_vocab_get: Writes the vocabulary name of rule rule_id of the chopper at index
** into vocab (VQ_SHORT_TEXT_SIZE bytes; emptied first); -700 for a regex rule, -802 for an
** unknown rule id. Any handle, shared lock. Null vocab: -802. Fills vocab. */
VQ_API int vq_chopper_rule_vocab_get(vq_session* handle, int32_t index, int32_t rule_id, char* vocab);
/* vq_chopper_rule_vocab_set: Replaces the vocabulary of vocabulary rule rule_id of the chopper
** at index and widens the rule to every category; -700 for a regex rule, -802 for an unknown
** rule id. Edit handles only (-501), shared lock. Null vocab: -802. */
VQ_API int vq_chopper_rule_vocab_set(vq_session* handle, int32_t index, int32_t rule_id, const char* vocab);
/* vq_chopper_rule_vocab_category_get: Sets all to 1 when vocabulary rule rule_id of the chopper
** at index takes every category (nothing else written); else all 0, the category's name in cat
** (empty when unresolved) and, resolved, the use-shortest switch. -700 for a regex rule, -802
** for an unknown rule id. Any handle, shared lock. Null all, cat, shortest: -802. Fills all,
** cat, shortest. */
VQ_API int vq_chopper_rule_vocab_category_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* all, char* cat, int32_t* shortest);
/* vq_chopper_rule_vocab_category_set: Sets the category (empty: every category) and the
** use-shortest switch of vocabulary rule rule_id of the chopper at index; -700 for a regex rule,
** -802 for an unknown rule id. Edit handles only (-501), shared lock. Null cat: -802. */
VQ_API int vq_chopper_rule_vocab_category_set(vq_session* handle, int32_t index, int32_t rule_id, const char* cat, int32_t shortest);
/* vq_chopper_rule_prereq_get: Writes the prerequisite expression of rule rule_id of the chopper
** at index into prereq (VQ_SHORT_TEXT_SIZE bytes; emptied first); -802 for an unknown rule id.
** Any handle, shared lock. Null prereq: -802. Fills prereq. */
VQ_API int vq_chopper_rule_prereq_get(vq_session* handle, int32_t index, int32_t rule_id, char* prereq);
/* vq_chopper_rule_prereq_set: Replaces the prerequisite expression of rule rule_id of the
** chopper at index; a syntax failure is recorded with its message and position and leaves it as
** it was. -802 for an unknown rule id. Edit handles only (-501), shared lock. Null prereq: -802. */
VQ_API int vq_chopper_rule_prereq_set(vq_session* handle, int32_t index, int32_t rule_id, const char* prereq);
/* vq_chopper_rule_output_flags_get: Writes the ids of the output flags that rule rule_id of the
** chopper at index sets, ascending, into flag_ids and their number into num_flags; -802 for an
** unknown rule id. Any handle, shared lock. Null flag_ids, num_flags: -802. Fills flag_ids,
** num_flags. */
VQ_API int vq_chopper_rule_output_flags_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* flag_ids, int32_t* num_flags);
/* vq_chopper_rule_output_flag_add: Makes or finds the flag of that name in the chopper at index,
** makes rule rule_id set it and gives its id (0 to 255) in flag_id; -802 for an invalid flag
** name or an unknown rule id. Edit handles only (-501), shared lock. Null name, flag_id: -802.
** Fills flag_id. */
VQ_API int vq_chopper_rule_output_flag_add(vq_session* handle, int32_t index, int32_t rule_id, const char* name, int32_t* flag_id);
/* vq_chopper_rule_output_flag_remove: Stops rule rule_id of the chopper at index from setting
** flag flag_id; the flag's name goes when nothing uses it any more. -802 for an id outside 0 to
** 255 or an unknown rule id. Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_rule_output_flag_remove(vq_session* handle, int32_t index, int32_t rule_id, int32_t flag_id);
/* vq_chopper_rule_options_get: Writes the option bits of rule rule_id of the chopper at index
** into options; -802 for an unknown rule id. Any handle, shared lock. Null options: -802. Fills
** options. */
VQ_API int vq_chopper_rule_options_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* options);
/* vq_chopper_rule_options_set: Sets the option bits of rule rule_id of the chopper at index; an
** unknown rule id does nothing and answers 0. Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_rule_options_set(vq_session* handle, int32_t index, int32_t rule_id, int32_t options);
/* vq_chopper_rule_notes_get: Writes the notes of rule rule_id of the chopper at index into notes
** (VQ_SHORT_TEXT_SIZE bytes; emptied first); -802 for an unknown rule id. Any handle, shared
** lock. Null notes: -802. Fills notes. */
VQ_API int vq_chopper_rule_notes_get(vq_session* handle, int32_t index, int32_t rule_id, char* notes);
/* vq_chopper_rule_notes_set: Replaces the notes of rule rule_id of the chopper at index; -802
** for an unknown rule id. Edit handles only (-501), shared lock. Null notes: -802. */
VQ_API int vq_chopper_rule_notes_set(vq_session* handle, int32_t index, int32_t rule_id, const char* notes);
/* vq_chopper_rule_errors_get: Writes into errors the bits of what rule rule_id of the chopper at
** index could not resolve: 1 its vocabulary, 2 its category; -802 for an unknown rule id. Any
** handle, shared lock. Null errors: -802. Fills errors. */
VQ_API int vq_chopper_rule_errors_get(vq_session* handle, int32_t index, int32_t rule_id, int32_t* errors);
/* vq_chopper_rule_validate: Sets valid to 1 when expr keeps the prerequisite syntax, else 0
** (still answering 0, nothing recorded); the compilation's failure is returned. Any handle,
** shared lock. Null expr, valid: -802. Fills valid. */
VQ_API int vq_chopper_rule_validate(vq_session* handle, const char* expr, int32_t* valid);
/* vq_chopper_rule_flag_name_validate: Sets valid to 1 when name is a well-formed flag name, else
** 0. Any handle, shared lock. Null name, valid: -802. Fills valid. */
VQ_API int vq_chopper_rule_flag_name_validate(vq_session* handle, const char* name, int32_t* valid);
/* vq_chopper_rules_flag_id_get: Writes into id the id of the flag of that name of the chopper at
** index; -801 with message 1477 when the chopper has none of that name. Any handle, shared lock.
** Null name, id: -802. Fills id. */
VQ_API int vq_chopper_rules_flag_id_get(vq_session* handle, int32_t index, const char* name, int32_t* id);
/* vq_chopper_rules_flag_name_get: Writes the name of flag flag_id of the chopper at index into
** name (VQ_SHORT_TEXT_SIZE bytes); -802 for an id outside 0 to 255. Any handle, shared lock.
** Null name: -802. Fills name. */
VQ_API int vq_chopper_rules_flag_name_get(vq_session* handle, int32_t index, int32_t flag_id, char* name);
/* vq_chopper_rules_init_flag_add: Makes or finds the flag of that name in the chopper at index,
** sets it among the flags a chop starts with and gives its id in flag_id; -802 for an invalid
** flag name. Edit handles only (-501), shared lock. Null name, flag_id: -802. Fills flag_id. */
VQ_API int vq_chopper_rules_init_flag_add(vq_session* handle, int32_t index, const char* name, int32_t* flag_id);
/* vq_chopper_rules_init_flag_remove: Clears flag flag_id among the flags a chop with the chopper
** at index starts with; the name goes when nothing uses it. -802 for an id outside 0 to 255.
** Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_rules_init_flag_remove(vq_session* handle, int32_t index, int32_t flag_id);
/* vq_chopper_rules_init_flags_get: Writes the ids of the flags a chop with the chopper at index
** starts with, ascending, into flag_ids and their number into num_flags. Any handle, shared
** lock. Null flag_ids, num_flags: -802. Fills flag_ids, num_flags. */
VQ_API int vq_chopper_rules_init_flags_get(vq_session* handle, int32_t index, int32_t* flag_ids, int32_t* num_flags);
/* ======== vq_exports_chop.def ======== */
/* The character table of the chopper at index: the class and the operation of each code point
** (-800 for an index that names no chopper, or a built-in given to a setter), edited between
** _char_metadata_set_begin and _char_metadata_set_end. */
/* vq_chopper_table_enabled_get: Sets enabled to 1 when the chopper at index uses its character
** table, else 0; -800 for an index that names no chopper. Any handle, shared lock. Null enabled:
** -802. Fills enabled. */
VQ_API int vq_chopper_table_enabled_get(vq_session* handle, int32_t index, int32_t* enabled);
/* vq_chopper_table_enabled_set: Sets whether the chopper at index uses its character table; -800
** for a built-in or an index that names no chopper. Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_table_enabled_set(vq_session* handle, int32_t index, int32_t enabled);
/* vq_chopper_table_impsep_flag_get: Sets flag to 1 when the chopper at index splits implicitly
** between character classes, else 0; -800 for an index that names no chopper. Any handle, shared
** lock. Null flag: -802. Fills flag. */
VQ_API int vq_chopper_table_impsep_flag_get(vq_session* handle, int32_t index, int32_t* flag);
/* vq_chopper_table_impsep_flag_set: Sets the implicit-separator switch of the chopper at index
** (1 for any value but 0), which also selects the class matrix it uses; -800 for a built-in.
** Edit handles only (-501), shared lock. */
VQ_API int vq_chopper_table_impsep_flag_set(vq_session* handle, int32_t index, int32_t flag);
/* vq_chopper_table_char_count_get: Writes the number of entries of the character table of the
** chopper at index into count; -500 while the table is being edited. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_chopper_table_char_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_chopper_table_char_metadata_get_by_index: Writes the code point, class and operation of
** entry entry_index of the character table of the chopper at index; -802 beyond the count, -500
** while the table is being edited. Any handle, shared lock. Null codepoint, clsfn, oprn: -802.
** Fills codepoint, clsfn, oprn. */
VQ_API int vq_chopper_table_char_metadata_get_by_index(vq_session* handle, int32_t index, int32_t entry_index, int32_t* codepoint, int32_t* clsfn, int32_t* oprn);
/* vq_chopper_table_char_metadata_get_by_codepoint: Writes the class and operation that the
** chopper at index gives a code point, listed in its table or not; -800 for an index that names
** no chopper. Any handle, shared lock. Null clsfn, oprn: -802. Fills clsfn, oprn. */
VQ_API int vq_chopper_table_char_metadata_get_by_codepoint(vq_session* handle, int32_t index, int32_t codepoint, int32_t* clsfn, int32_t* oprn);
/* vq_chopper_table_char_metadata_set_begin: Opens the editing of the character table of the
** chopper at index (opening it again is allowed); -800 for a built-in. Edit handles only (-501),
** shared lock. */
VQ_API int vq_chopper_table_char_metadata_set_begin(vq_session* handle, int32_t index);
/* vq_chopper_table_char_metadata_set: Sets the description, class and operation of one code
** point in the character table of the chopper at index; -501 outside an editing opened by
** vq_chopper_table_char_metadata_set_begin. Edit handles only (-501), shared lock. Null desc:
** -802. */
VQ_API int vq_chopper_table_char_metadata_set(vq_session* handle, int32_t index, int32_t codepoint, const char* desc, int32_t classif, int32_t oper);
/* vq_chopper_table_char_metadata_set_end: Rebuilds the lookup of the character table of the
** chopper at index and closes the editing; -501 outside an editing. Edit handles only (-501),
** shared lock. */
VQ_API int vq_chopper_table_char_metadata_set_end(vq_session* handle, int32_t index);
/* vq_chopper_table_char_classif_count_get: Writes the number of public character classes into
** count. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_chopper_table_char_classif_count_get(vq_session* handle, int32_t* count);
/* vq_chopper_table_char_classif_get_by_index: Writes the public character class at position
** index into classif; -1 with 8 beyond the last. Any handle, shared lock. Null classif: -802.
** Fills classif. */
VQ_API int vq_chopper_table_char_classif_get_by_index(vq_session* handle, int32_t index, int32_t* classif);
/* vq_chopper_table_char_classif_name_get: Writes the name of a character class code into name
** (VQ_SHORT_TEXT_SIZE bytes); -802 for an unknown code. Any handle, shared lock. Null name:
** -802. Fills name. */
VQ_API int vq_chopper_table_char_classif_name_get(vq_session* handle, int32_t classif, char* name);
/* vq_chopper_table_char_oper_count_get: Writes the number of public character operations into
** count. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_chopper_table_char_oper_count_get(vq_session* handle, int32_t* count);
/* vq_chopper_table_char_oper_get_by_index: Writes the public character operation at position
** index into oper; -1 with 4 beyond the last. Any handle, shared lock. Null oper: -802. Fills
** oper. */
VQ_API int vq_chopper_table_char_oper_get_by_index(vq_session* handle, int32_t index, int32_t* oper);
/* vq_chopper_table_char_oper_name_get: Writes the name of an operation code into name
** (VQ_SHORT_TEXT_SIZE bytes); -802 for an unknown code. Any handle, shared lock. Null name:
** -802. Fills name. */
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
/* Scheme files and instances. */
/* vq_scheme_create_file: Creates or empties the scheme file scheme_name in directory path, its
** file lock taken into lock when given; the write's failure, else the first conversion warning
** (the path's first). Edit handles only (-501), shared lock. Null path, scheme_name: -802. */
VQ_API int vq_scheme_create_file(vq_session* handle, const char* path, const char* scheme_name, vq_lock* lock);
/* vq_scheme_create: Makes a new scheme held in memory with options (as
** vq_scheme_create_in_memory), then its file in directory path under lock (as
** vq_scheme_create_file), and gives its index; either failing leaves no scheme, with index -1.
** Any handle, shared lock. Null path, scheme_name, lock, index: -802. Fills index. */
VQ_API int vq_scheme_create(vq_session* handle, const char* path, const char* scheme_name, int32_t options, vq_lock* lock, int32_t* index);
/* vq_scheme_load_edit: Loads the named scheme held in memory (options 0x8) for editing, its file
** read under the file lock of lock when given, and gives its index (-1 on failure; 0 when found
** loaded already); -404 when no scheme file bears the name, -401 when another holder has it
** locked. Any handle, shared lock. Null scheme_name, index: -802. Fills index. */
VQ_API int vq_scheme_load_edit(vq_session* handle, const char* scheme_name, vq_lock* lock, int32_t* index);
/* vq_scheme_index_get_by_name: Writes into index the index of the registered scheme of that
** name, without loading it; -404 when none has it. Any handle, shared lock. Null name, index:
** -802. Fills index. */
VQ_API int vq_scheme_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* vq_scheme_name_get_by_index: Writes into name (VQ_SHORT_TEXT_SIZE bytes) the registered name
** of the scheme at index of the table, without loading it; -800 out of range. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_scheme_name_get_by_index(vq_session* handle, int32_t index, char* name);
/* vq_scheme_unload_edit: Unloads the scheme at index, then releases the file locks of lock when
** given; -800 for an index that names no loaded scheme. Any handle, shared lock. */
VQ_API int vq_scheme_unload_edit(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_scheme_close: Releases the file locks that lock holds; the object stays the caller's.
** Always 0. Any handle, shared lock. Null lock: -802. */
VQ_API int vq_scheme_close(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_scheme.def ======== */
/* Entries of the scheme at index, each a data text and its standard; every row needs a scheme
** held in memory (options 0x8; -501 otherwise; -800 for an index that names no loaded scheme). */
/* vq_scheme_element_count_get: Writes the number of entries of the scheme at index into count;
** -501 for a scheme not held in memory, -800 for an index that names no loaded scheme. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_scheme_element_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_scheme_element_data_get: Writes the data text of entry element_index of the scheme at index
** into data (VQ_SHORT_TEXT_SIZE bytes); -802 out of range, -501 for a scheme not held in memory.
** Any handle, shared lock. Null data: -802. Fills data. */
VQ_API int vq_scheme_element_data_get(vq_session* handle, int32_t index, int32_t element_index, char* data);
/* vq_scheme_element_standard_get: Writes the standard of entry element_index of the scheme at
** index into standard (VQ_SHORT_TEXT_SIZE bytes); -802 out of range, -501 for a scheme not held
** in memory. Any handle, shared lock. Null standard: -802. Fills standard. */
VQ_API int vq_scheme_element_standard_get(vq_session* handle, int32_t index, int32_t element_index, char* standard);
/* vq_scheme_entry_add: Adds the entry (data, trimmed unless option 0x200, and its standard) to
** the scheme at index and sorts again; -407 for data already there unless the scheme allows
** duplicates (0x400), nothing added for empty data, -501 for a scheme not held in memory. Any
** handle, shared lock. Null data, standard: -802. */
VQ_API int vq_scheme_entry_add(vq_session* handle, int32_t index, const char* data, const char* standard);
/* vq_scheme_entry_delete: Removes every entry with that data from the scheme at index; empty
** data removes nothing (0). -501 for a scheme not held in memory. Any handle, shared lock. Null
** data: -802. */
VQ_API int vq_scheme_entry_delete(vq_session* handle, int32_t index, const char* data);
/* vq_scheme_entry_with_standard_delete: Removes the entry with that data and standard from the
** scheme at index; empty data removes nothing (0). -501 for a scheme not held in memory. Any
** handle, shared lock. Null data, std: -802. */
VQ_API int vq_scheme_entry_with_standard_delete(vq_session* handle, int32_t index, const char* data, const char* std);
/* vq_scheme_import_begin: Opens an import into the scheme at index, which
** vq_scheme_import_record fills and vq_scheme_import_end closes; -501 for a scheme not held in
** memory. Any handle, shared lock. */
VQ_API int vq_scheme_import_begin(vq_session* handle, int32_t index);
/* vq_scheme_import_record: Appends one entry (data and standard) to the import into the scheme
** at index without sorting; empty data (before or after the trim) is skipped with 0. -501 for a
** scheme not held in memory. Any handle, shared lock. Null data, standard: -802. */
VQ_API int vq_scheme_import_record(vq_session* handle, int32_t index, const char* data, const char* standard);
/* vq_scheme_import_end: Ends the import into the scheme at index: the entries are sorted,
** duplicates removed unless option 0x10 (warning 112 when any was) and the scheme prepared for
** lookups. -501 for a scheme not held in memory. Any handle, shared lock. */
VQ_API int vq_scheme_import_end(vq_session* handle, int32_t index);
/* vq_scheme_merge: Adds to the scheme at index the entries of the scheme at source_index whose
** data it did not hold (every entry with option 0x400), then sorts it; a scheme not in memory is
** prepared again. -800 for an index that names no loaded scheme. Any handle, shared lock. */
VQ_API int vq_scheme_merge(vq_session* handle, int32_t index, int32_t source_index);
/* vq_scheme_clear: Drops every entry of the scheme at index and its chopper; -501 for a scheme
** not held in memory. Any handle, shared lock. */
VQ_API int vq_scheme_clear(vq_session* handle, int32_t index);
/* vq_scheme_finalize_in_memory: Takes option 0x8 away from the own options of the scheme at
** index and prepares it for lookups under the result; -501 for a scheme not held in memory. Any
** handle, shared lock. */
VQ_API int vq_scheme_finalize_in_memory(vq_session* handle, int32_t index);
/* ======== vq_exports_scheme.def ======== */
/* Properties of the scheme at index (-800 for an index that names no loaded scheme). */
/* vq_scheme_chopper_name_get: Writes the name of the chopper of the scheme at index into name
** (VQ_NAME_TEXT_SIZE bytes); -708 without one, -800 for an index that names no loaded scheme.
** Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_scheme_chopper_name_get(vq_session* handle, int32_t index, char* name);
/* vq_scheme_chopper_name_set: Replaces the chopper of the scheme at index by the chopper library
** of that name; a null or empty name removes it. The registration's failure, -800 for an index
** that names no loaded scheme. Any handle, shared lock. */
VQ_API int vq_scheme_chopper_name_set(vq_session* handle, int32_t index, const char* name);
/* vq_scheme_locale_set: Gives the scheme at index the locale of code from the locale table; -700
** with message 1531 for a code the table does not hold. Any handle, shared lock. */
VQ_API int vq_scheme_locale_set(vq_session* handle, int32_t index, int32_t locale_code);
/* vq_scheme_locale_info_get: Writes the ISO code (24 bytes), description (324 bytes) and code of
** the locale of the scheme at index's vault record into iso, desc and code; empty texts and -1
** without a record. -800 for an index that names no scheme. Any handle, shared lock. Null iso,
** desc, code: -802. Fills iso, desc, code. */
VQ_API int vq_scheme_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_scheme_locale_info_set: Sets the locale ISO code (at most 20 bytes), description (at most
** 320 bytes) and code of the scheme at index; a text that cannot be read leaves them as they
** were. -800 for an index that names no scheme. Any handle, shared lock. Null iso, desc: -802. */
VQ_API int vq_scheme_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_scheme_owner_get: Writes the owner text of the scheme at index into owner (321 bytes),
** loading it when needed; -800 for an index that names no scheme. Any handle, shared lock. Null
** owner: -802. Fills owner. */
VQ_API int vq_scheme_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_scheme_owner_set: Sets the owner text of the scheme at index (at most 320 bytes); a text
** that cannot be read leaves the owner as it was. -800 for an index that names no scheme. Any
** handle, shared lock. Null owner: -802. */
VQ_API int vq_scheme_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_scheme_vault_info_set: Sets the vault object name and description of the scheme at index; a
** text that cannot be read changes nothing. -800 for an index that names no scheme. Any handle,
** shared lock. Null name, desc: -802. */
VQ_API int vq_scheme_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* vq_scheme_write: Writes the scheme at index, held in memory, to the file that lock holds; -501
** for a scheme not held in memory, the write's failure. Any handle, shared lock. Null lock:
** -802. */
VQ_API int vq_scheme_write(vq_session* handle, int32_t index, vq_lock* lock);
/* ======== vq_exports_scheme.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). Texts come back in the session
** encoding, at most 1028 bytes. */
/* vq_scheme_zmei_count_get: Writes into count the size of the knowledge base's table of schemes,
** loaded or not: the indexes the other metadata-item calls of the kind take. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_scheme_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_scheme_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** registered name of the scheme at index of the table, without loading it; -800 outside the
** table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_scheme_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_scheme_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** vault object name of the scheme at index of the table, loading it when needed (empty without a
** vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_scheme_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_scheme_zmei_desc_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** description of the scheme at index of the table, loading it when needed (empty without a vault
** record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_scheme_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_scheme_zmei_locale_get: Writes into buf the locale code of the vault record of the scheme
** at index of the table, loading it when needed (-1 without one); -800 outside the table. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_scheme_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_scheme_zmei_prereqs_get: Hands out in arr and sz the objects the scheme at index needs in
** another knowledge base: its match definition when it is keyed by match codes, then its chopper
** (null and 0 when it needs neither); freed with vq_scheme_zmei_prereqs_free. -800 for an index
** outside the table. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_scheme_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_scheme_zmei_prereqs_free: Frees an array of vq_scheme_zmei_prereqs_get with its sz items;
** null does nothing. Any handle, no lock. */
VQ_API int vq_scheme_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_scheme_zmei_compare: Compares the scheme at index with the one at other_index of the handle
** other and sets ret to 0 (alike), 1 (different contents or version) or 2 (not comparable:
** another locale, or a part one of them lacks); -802 for a null other, -800 for an index outside
** either table. Any handle, no lock. Null ret: -802. Fills items, ret. */
VQ_API int vq_scheme_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_scheme_zmei_copy: Makes a new scheme held in memory named file from the one at source_index
** of the handle source (its chopper reference renamed by the items), with the vault object name
** obj and locale_code, and gives its index in index_dst (-1 on failure); -802 for a null source,
** -800 for a source index outside its table. Edit handles only (-501), shared lock. Null file,
** obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_scheme_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_scheme_zmei_replace: Replaces the content of the scheme at index by the one at source_index
** of the handle source, read under the source's options (its match definition looked up in this
** knowledge base); a scheme held in memory stays so. -802 for a null source, -800 for an index
** outside either table. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_scheme_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_scheme_zmei_saveas: Sets the vault object name and description of the scheme at index and
** writes it as file_name in the knowledge base root's "scheme" directory, through the lock given
** at its registration or one made for the call; -603 without a knowledge-base root, -805 for a
** path too long. Edit handles only (-501), shared lock. Null file_name, object_name,
** description: -802. */
VQ_API int vq_scheme_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description);
/* ======== vq_exports_scheme.def ======== */
/* Transformation schemes: instances of a scheme that callers apply to values. */
/* vq_transf_scheme_load: Loads the named scheme as a transformation scheme with options (0x4:
** keyed by the match codes of match definition mdefn_index at sensitivity sens) and gives its
** index (-1 on failure; 0 when loaded already); -404 when no scheme file bears the name. Any
** handle, shared lock. Null scheme_name, index: -802. Fills index. */
VQ_API int vq_transf_scheme_load(vq_session* handle, const char* scheme_name, int32_t options, int32_t mdefn_index, int32_t sens, int32_t* index);
/* vq_transf_scheme_apply: Rewrites data through the transformation scheme at index into out
** (out_size clamped to 0 to 1025 bytes) and writes the number of replacements into num_trans;
** -800 for an index that names no loaded scheme, the conversion's code. Any handle, shared lock.
** Null data, out, num_trans: -802. Fills out, num_trans. */
VQ_API int vq_transf_scheme_apply(vq_session* handle, int32_t index, const char* data, char* out, int32_t out_size, int32_t* num_trans);
/* vq_transf_scheme_apply_mult_out: Rewrites data through the transformation scheme at index into
** up to num_bufs outputs of buf_size bytes at out_bufs and writes their number into num_out;
** -705 for a scheme that does not give several outputs (option 0x10). Any handle, shared lock.
** Null data, out_bufs, num_out: -802. Fills out_bufs, num_out. */
VQ_API int vq_transf_scheme_apply_mult_out(vq_session* handle, int32_t index, const char* data, int32_t num_bufs, int32_t buf_size, char** out_bufs, int32_t* num_out);
/* vq_transf_scheme_options_get: Writes the options in effect of the transformation scheme at
** index into options and, under 0x4, its match definition and sensitivity (else -1 and 0); -800
** for an index that names no loaded scheme. Any handle, shared lock. Null options, mdefn_index,
** sens: -802. Fills options, mdefn_index, sens. */
VQ_API int vq_transf_scheme_options_get(vq_session* handle, int32_t index, int32_t* options, int32_t* mdefn_index, int32_t* sens);
/* vq_transf_scheme_options_set: Sets the lookup options, match definition and sensitivity of the
** transformation scheme at index in its own options word (its other bits stay); -501 for a
** scheme not held in memory. Any handle, shared lock. */
VQ_API int vq_transf_scheme_options_set(vq_session* handle, int32_t index, int32_t options, int32_t mdefn_index, int32_t sens);
/* vq_transf_scheme_unload: Drops one reference to the transformation scheme at index; the last
** one unloads it. -800 for an index that names no loaded scheme. Any handle, shared lock. */
VQ_API int vq_transf_scheme_unload(vq_session* handle, int32_t index);
/* ======== vq_exports_rezizuz.def ======== */
/* Loading, creating and unloading phonetics libraries (RezizuZ rule sets). */
/* vq_rezizuz_load: Loads the phonetics rule set of that name (or finds it already loaded) and
** gives its index, written in every case (-1 on failure). -404 when no rule-set file bears the
** name, -300 for a malformed file. Any handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_rezizuz_load(vq_session* handle, const char* name, int32_t* index);
/* vq_rezizuz_edit: Loads the phonetics library of that name as vq_rezizuz_load does, the file
** read under the file lock of lock when given, keeping its rules as read in an edit record, and
** gives its index in idx (-1 on failure); -404, -300, -401 when another holder has the file
** locked. Edit handles only (-501), shared lock. Null name, idx: -802. Fills idx. */
VQ_API int vq_rezizuz_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* idx);
/* vq_rezizuz_create: Makes a new, empty phonetics library of that name in memory (an existing
** name is not refused) and gives its index (-1 when it cannot be made); the initialisation's
** failure, else the name's conversion warning. Edit handles only (-501), shared lock. Null name,
** index: -802. Fills index. */
VQ_API int vq_rezizuz_create(vq_session* handle, const char* name, int32_t* index);
/* vq_rezizuz_edit_new: Creates or empties the phonetics library file name in directory path,
** scrambled, and takes its file lock into lock; the write's failure, else the first conversion
** warning. Edit handles only (-501), shared lock. Null path, name: -802. */
VQ_API int vq_rezizuz_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_rezizuz_unload: Drops one reference to the phonetics library at index without loading it;
** the last one unloads it and drops its edit record. -800 for an index that names none. Any
** handle, shared lock. */
VQ_API int vq_rezizuz_unload(vq_session* handle, int32_t index);
/* vq_rezizuz_save: Writes the phonetics library at index to the file that lock holds; -800 for
** an index that names no loaded library, the write's failure. Edit handles only (-501), shared
** lock. Null lock: -802. */
VQ_API int vq_rezizuz_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_rezizuz_close: Releases every file lock that lock holds; the object stays the caller's.
** Always 0. Any handle, shared lock. Null lock: -802. */
VQ_API int vq_rezizuz_close(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_rezizuz.def ======== */
/* Rules and rewriting: rules are added to an open library, which is then prepared once and run. */
/* vq_rezizuz_rule_add: Appends a rule (its text, replacement, priority kept within 10 to 90, and
** flags) to the open phonetics library at index and gives the number of rules less one in
** rule_index (-1 on failure); a positive conversion warning when a text was cut, -800 for an
** index that names no loaded library. Edit handles only (-501), shared lock. Null rule_text,
** replace_text, rule_index: -802. Fills rule_index. */
VQ_API int vq_rezizuz_rule_add(vq_session* handle, int32_t index, const char* rule_text, const char* replace_text, int32_t priority, int32_t flags, int32_t* rule_index);
/* vq_rezizuz_prepare: Builds the check tree of the open phonetics library at index, after which
** vq_rezizuz_execute can run it; -603 with message 1488 when it is compiled already. Any handle,
** shared lock. */
VQ_API int vq_rezizuz_prepare(vq_session* handle, int32_t index);
/* vq_rezizuz_execute: Rewrites input through the prepared phonetics library at index into its
** sound code in result, writing at most result_size bytes (never more than 1024): -1 for a
** library not prepared (vq_rezizuz_prepare), -800 for an index that names none; the run's
** warnings 114 and 115 stay in the error list and are not returned, else the conversion's
** warning. Any handle, shared lock. Null input, result: -802. Fills result. */
VQ_API int vq_rezizuz_execute(vq_session* handle, int32_t index, const char* input, char* result, int32_t result_size);
/* ======== vq_exports_rezizuz.def ======== */
/* The rules of the library at index as they were read, kept in its edit record (edit handles;
** -800 without a record). */
/* vq_rezizuz_edit_rule_count_get: Writes into count the number of rules of the phonetics library
** at index as they were read, kept in its edit record; -800 without an edit record. Edit handles
** only (-501), shared lock. Null count: -802. Fills count. */
VQ_API int vq_rezizuz_edit_rule_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_rezizuz_edit_rule_get: Writes the rule text, replacement, priority and flags of rule
** rule_index of the phonetics library at index as read (texts emptied, priority 50 and flags 0
** first); -800 without an edit record or at or past the count. Edit handles only (-501), shared
** lock. Null rule_text, replace_text, priority, flags: -802. Fills rule_text, replace_text,
** priority, flags. */
VQ_API int vq_rezizuz_edit_rule_get(vq_session* handle, int32_t index, int32_t rule_index, char* rule_text, char* replace_text, int32_t* priority, int32_t* flags);
/* vq_rezizuz_edit_locale_info_get: Writes the ISO code, description and code of the locale kept
** in the edit record of the phonetics library at index (texts emptied and code 0 first); -800
** without an edit record. Edit handles only (-501), shared lock. Null iso, desc, code: -802.
** Fills iso, desc, code. */
VQ_API int vq_rezizuz_edit_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* ======== vq_exports_rezizuz.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it):
** owner, locale and vault record. The setters change the library held in memory; its save writes
** them. */
/* vq_rezizuz_owner_get: Writes the owner text of the phonetics library at index into owner (321
** bytes), loading it when needed; -800 for an index that names no phonetics library. Any handle,
** shared lock. Null owner: -802. Fills owner. */
VQ_API int vq_rezizuz_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_rezizuz_owner_set: Sets the owner text of the phonetics library at index (at most 320
** bytes); a text that cannot be read leaves the owner as it was. -800 for an index that names no
** phonetics library. Edit handles only (-501), shared lock. Null owner: -802. */
VQ_API int vq_rezizuz_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_rezizuz_locale_info_get: Writes the ISO code (24 bytes), description (324 bytes) and code
** of the locale of the phonetics library at index's vault record into iso, desc and code; empty
** texts and -1 without a record. -800 for an index that names no phonetics library. Any handle,
** shared lock. Null iso, desc, code: -802. Fills iso, desc, code. */
VQ_API int vq_rezizuz_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_rezizuz_locale_info_set: Sets the locale ISO code (at most 20 bytes), description (at most
** 320 bytes) and code of the phonetics library at index; a text that cannot be read leaves them
** as they were. -800 for an index that names no phonetics library. Edit handles only (-501),
** shared lock. Null iso, desc: -802. */
VQ_API int vq_rezizuz_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_rezizuz_vault_info_set: Sets the vault object name and description of the phonetics library
** at index; a text that cannot be read leaves the information as it was, with 0. -800 for an
** index that names no phonetics library. Edit handles only (-501), shared lock. Null name, desc:
** -802. */
VQ_API int vq_rezizuz_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_rezizuz.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). Texts come back in the session
** encoding, at most 1028 bytes. */
/* vq_rezizuz_zmei_count_get: Writes into count the size of the knowledge base's table of
** phonetics libraries, loaded or not: the indexes the other metadata-item calls of the kind
** take. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_rezizuz_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_rezizuz_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** registered name of the phonetics library at index of the table, without loading it; -800
** outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_rezizuz_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_rezizuz_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** vault object name of the phonetics library at index of the table, loading it when needed
** (empty without a vault record); -800 outside the table. Any handle, shared lock. Null buf:
** -802. Fills buf. */
VQ_API int vq_rezizuz_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_rezizuz_zmei_desc_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** description of the phonetics library at index of the table, loading it when needed (empty
** without a vault record); -800 outside the table. Any handle, shared lock. Null buf: -802.
** Fills buf. */
VQ_API int vq_rezizuz_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_rezizuz_zmei_locale_get: Writes into buf the locale code of the vault record of the
** phonetics library at index of the table, loading it when needed (-1 without one); -800 outside
** the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_rezizuz_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_rezizuz_zmei_prereqs_get: Hands out the objects the phonetics library at index needs in
** another knowledge base: a phonetics library needs none, so arr is null and sz 0. Any handle,
** shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_rezizuz_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_rezizuz_zmei_prereqs_free: Frees an array of vq_rezizuz_zmei_prereqs_get with its sz items;
** null does nothing. Any handle, no lock. */
VQ_API int vq_rezizuz_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_rezizuz_zmei_compare: Compares the phonetics library at index with the one at other_index
** of the handle other and sets ret to 0 (alike), 1 (different contents or version) or 2 (not
** comparable: another locale, or a part one of them lacks); -802 for a null other, -800 for an
** index outside either table. Any handle, no lock. Null ret: -802. Fills items, ret. */
VQ_API int vq_rezizuz_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_rezizuz_zmei_copy: Makes a new phonetics library of this handle named file from the one at
** source_index of the handle source, with the vault object name obj and locale_code written into
** it, and gives its index in index_dst (-1 on failure); it is saved with vq_rezizuz_zmei_saveas.
** -802 for a null source, -800 for a source index outside its table, the import's or a step's
** failure. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_rezizuz_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_rezizuz_zmei_replace: Gives the phonetics library at index the contents of the one at
** source_index of the handle source, emptied first; -802 for a null source, -800 for an index
** outside either table. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_rezizuz_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_rezizuz_zmei_saveas: Creates file_name in the knowledge base root's directory of the kind,
** locks it into lock, sets the vault object name and description of the phonetics library at
** index and saves it there; -802 without a knowledge-base root, -805 for a path too long, the
** first failing step's result. Edit handles only (-501), shared lock. Null file_name,
** object_name, description, lock: -802. */
VQ_API int vq_rezizuz_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_grammar.def ======== */
/* Export rows of the family: Grammar libraries. Row format: vq_exports.def. Loading, creating
** and unloading grammars; their categories and rules; the library's properties; and the metadata
** items that compare and copy grammars between knowledge bases. */
/* vq_grammar_load: Registers the grammar of that name in the knowledge base and gives its index;
** the file is read when a parse first needs it. The registration's failure, else the name's
** conversion warning. Any handle, shared lock. Null name, index: -802. Fills index. */
VQ_API int vq_grammar_load(vq_session* handle, const char* name, int32_t* index);
/* vq_grammar_edit: Registers the grammar of that name as vq_grammar_load does, the file read
** under the file lock of lock when given, and gives its index; -401 when another holder has the
** file locked, the registration's failure. Edit handles only (-501), shared lock. Null name,
** index: -802. Fills index. */
VQ_API int vq_grammar_edit(vq_session* handle, const char* name, vq_lock* lock, int32_t* index);
/* vq_grammar_create: Makes a new empty grammar of that name in memory and gives its index (-1 on
** failure); -407 for a name already registered. Edit handles only (-501), shared lock. Null
** name, index: -802. Fills index. */
VQ_API int vq_grammar_create(vq_session* handle, const char* name, int32_t* index);
/* vq_grammar_edit_new: Creates or empties the grammar file name in directory path, its file lock
** taken into lock when given; the write's failure, else the first conversion warning. Edit
** handles only (-501), shared lock. Null path, name: -802. */
VQ_API int vq_grammar_edit_new(vq_session* handle, const char* path, const char* name, vq_lock* lock);
/* vq_grammar_index_get_by_name: Writes into index the index of the registered grammar of that
** name, without loading it; -404 when none has it. Any handle, shared lock. Null name, index:
** -802. Fills index. */
VQ_API int vq_grammar_index_get_by_name(vq_session* handle, const char* name, int32_t* index);
/* vq_grammar_unload: Drops one reference to the grammar at index; the last one unloads it. -800
** for an index that names no grammar. Any handle, shared lock. */
VQ_API int vq_grammar_unload(vq_session* handle, int32_t index);
/* vq_grammar_save: Writes the grammar at index, UTF-8 and scrambled, to the file that lock
** holds; -800 for an index that names no loaded grammar, the write's failure. Edit handles only
** (-501), shared lock. Null lock: -802. */
VQ_API int vq_grammar_save(vq_session* handle, int32_t index, vq_lock* lock);
/* vq_grammar_close: Releases every file lock that lock holds; the object stays the caller's.
** Always 0. Edit handles only (-501), shared lock. Null lock: -802. */
VQ_API int vq_grammar_close(vq_session* handle, vq_lock* lock);
/* ======== vq_exports_grammar.def ======== */
/* Categories of the grammar at index (-800 for an index that names no loaded grammar; texts
** emptied first, then exported in the session encoding, a text cut to its buffer giving a
** positive warning). */
/* vq_grammar_category_count_get: Writes the number of categories of the grammar at index into
** count; -800 for an index that names no loaded grammar. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_grammar_category_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_grammar_category_info_get: Writes the abbreviation and name (1028 bytes each) and the rule
** count of category category_index of the grammar at index; -800 for either index out of range.
** Any handle, shared lock. Null abbrev, name, rule_count: -802. Fills abbrev, name, rule_count. */
VQ_API int vq_grammar_category_info_get(vq_session* handle, int32_t index, int32_t category_index, char* abbrev, char* name, int32_t* rule_count);
/* vq_grammar_category_add: Adds a word category of that abbreviation and name to the grammar at
** index, held for change; -800 for an index that names no loaded grammar. Edit handles only
** (-501), shared lock. Null abbrev, name: -802. */
VQ_API int vq_grammar_category_add(vq_session* handle, int32_t index, const char* abbrev, const char* name);
/* vq_grammar_syntactic_category_count_get: Writes the number of categories of the grammar at
** index into count, as vq_grammar_category_count_get does; -800 for an index that names no
** loaded grammar. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_grammar_syntactic_category_count_get(vq_session* handle, int32_t index, int32_t* count);
/* vq_grammar_syntactic_category_name_get: Writes the abbreviation of category category_index of
** the grammar at index into name (128 bytes); -800 for either index out of range. Any handle,
** shared lock. Null name: -802. Fills name. */
VQ_API int vq_grammar_syntactic_category_name_get(vq_session* handle, int32_t index, int32_t category_index, char* name);
/* vq_grammar_syntactic_category_desc_get: Writes the name of category category_index of the
** grammar at index into desc (256 bytes); -800 for either index out of range. Any handle, shared
** lock. Null desc: -802. Fills desc. */
VQ_API int vq_grammar_syntactic_category_desc_get(vq_session* handle, int32_t index, int32_t category_index, char* desc);
/* vq_grammar_syntactic_category_info_get: Writes the abbreviation of category category_index of
** the grammar at index into name (128 bytes) and sets derived_flag to 1 when it has at least one
** rule; -800 for either index out of range. Any handle, shared lock. Null name, derived_flag:
** -802. Fills name, derived_flag. */
VQ_API int vq_grammar_syntactic_category_info_get(vq_session* handle, int32_t index, int32_t category_index, char* name, int32_t* derived_flag);
/* ======== vq_exports_grammar.def ======== */
/* Rules of category category_index of the grammar at index (-800 for a category or rule index
** out of range, or a category without rules). */
/* vq_grammar_rule_add: Appends an empty rule of that priority to category category_index of the
** grammar at index; -802 for a priority outside 10 to 90, -800 for either index out of range.
** Edit handles only (-501), shared lock. */
VQ_API int vq_grammar_rule_add(vq_session* handle, int32_t index, int32_t category_index, int32_t priority);
/* vq_grammar_rule_category_add: Appends the category of that abbreviation (as stored) to rule
** rule_index of category category_index of the grammar at index; -300 with message 1464, nothing
** appended, when the grammar holds no such category, -800 for an index out of range. Edit
** handles only (-501), shared lock. Null abbrev: -802. */
VQ_API int vq_grammar_rule_category_add(vq_session* handle, int32_t index, int32_t category_index, int32_t rule_index, const char* abbrev);
/* vq_grammar_rule_info_get: Writes the priority and the number of items of rule rule_index of
** category category_index of the grammar at index; -800 for an index out of range or a category
** without rules. Any handle, shared lock. Null priority, cat_count: -802. Fills priority,
** cat_count. */
VQ_API int vq_grammar_rule_info_get(vq_session* handle, int32_t index, int32_t category_index, int32_t rule_index, int32_t* priority, int32_t* cat_count);
/* vq_grammar_rule_category_abbrev_get: Writes the abbreviation of item item_index of rule
** rule_index of category category_index of the grammar at index into abbrev (1028 bytes); -800
** for an index out of range. Any handle, shared lock. Null abbrev: -802. Fills abbrev. */
VQ_API int vq_grammar_rule_category_abbrev_get(vq_session* handle, int32_t index, int32_t category_index, int32_t rule_index, int32_t item_index, char* abbrev);
/* ======== vq_exports_grammar.def ======== */
/* Library properties, of the library at index of the knowledge base's table (-800 outside it):
** owner, locale and vault record. The setters change the library held in memory; its save writes
** them. */
/* vq_grammar_owner_get: Writes the owner text of the grammar at index into owner (321 bytes),
** loading it when needed; -800 for an index that names no grammar. Any handle, shared lock. Null
** owner: -802. Fills owner. */
VQ_API int vq_grammar_owner_get(vq_session* handle, int32_t index, char* owner);
/* vq_grammar_owner_set: Sets the owner text of the grammar at index (at most 320 bytes); a text
** that cannot be read leaves the owner as it was. -800 for an index that names no grammar. Edit
** handles only (-501), shared lock. Null owner: -802. */
VQ_API int vq_grammar_owner_set(vq_session* handle, int32_t index, const char* owner);
/* vq_grammar_locale_info_get: Writes the ISO code (24 bytes), description (324 bytes) and code
** of the locale of the grammar at index's vault record into iso, desc and code; empty texts and
** -1 without a record. -800 for an index that names no grammar. Any handle, shared lock. Null
** iso, desc, code: -802. Fills iso, desc, code. */
VQ_API int vq_grammar_locale_info_get(vq_session* handle, int32_t index, char* iso, char* desc, int32_t* code);
/* vq_grammar_locale_info_set: Sets the locale ISO code (at most 20 bytes), description (at most
** 320 bytes) and code of the grammar at index; a text that cannot be read leaves them as they
** were. -800 for an index that names no grammar. Edit handles only (-501), shared lock. Null
** iso, desc: -802. */
VQ_API int vq_grammar_locale_info_set(vq_session* handle, int32_t index, const char* iso, const char* desc, int32_t code);
/* vq_grammar_vault_info_set: Sets the vault object name and description of the grammar at index;
** a text that cannot be read changes nothing. -800 for an index that names no grammar. Edit
** handles only (-501), shared lock. Null name, desc: -802. */
VQ_API int vq_grammar_vault_info_set(vq_session* handle, int32_t index, const char* name, const char* desc);
/* ======== vq_exports_grammar.def ======== */
/* Metadata items of the family's libraries, each addressed by its index in the knowledge base's
** table of the kind (loaded or not; an index outside it: -800). Texts come back in the session
** encoding, at most 1028 bytes. */
/* vq_grammar_zmei_count_get: Writes into count the size of the knowledge base's table of
** grammars, loaded or not: the indexes the other metadata-item calls of the kind take. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_grammar_zmei_count_get(vq_session* handle, int32_t* count);
/* vq_grammar_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** registered name of the grammar at index of the table, without loading it; -800 outside the
** table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_grammar_zmei_filename_get(vq_session* handle, int32_t index, char* buf);
/* vq_grammar_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the
** vault object name of the grammar at index of the table, loading it when needed (empty without
** a vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_grammar_zmei_objname_get(vq_session* handle, int32_t index, char* buf);
/* vq_grammar_zmei_desc_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes; emptied first) the vault
** description of the grammar at index of the table, loading it when needed (empty without a
** vault record); -800 outside the table. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_grammar_zmei_desc_get(vq_session* handle, int32_t index, char* buf);
/* vq_grammar_zmei_locale_get: Writes into buf the locale code of the vault record of the grammar
** at index of the table, loading it when needed (-1 without one); -800 outside the table. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_grammar_zmei_locale_get(vq_session* handle, int32_t index, int32_t* buf);
/* vq_grammar_zmei_prereqs_get: Hands out the objects the grammar at index needs in another
** knowledge base: a grammar needs none, so arr is null and sz 0. Any handle, shared lock. Null
** arr, sz: -802. Fills arr, sz. */
VQ_API int vq_grammar_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr, int32_t* sz);
/* vq_grammar_zmei_prereqs_free: Frees an array of vq_grammar_zmei_prereqs_get with its sz items;
** null does nothing. Any handle, no lock. */
VQ_API int vq_grammar_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, int32_t sz);
/* vq_grammar_zmei_compare: Compares the grammar at index with the one at other_index of the
** handle other and sets ret to 0 (alike), 1 (different contents or version) or 2 (not
** comparable: another locale, or a part one of them lacks); -802 for a null other, -800 for an
** index outside either table. Any handle, no lock. Null ret: -802. Fills items, ret. */
VQ_API int vq_grammar_zmei_compare(vq_session* handle, vq_session* other, int32_t index, int32_t other_index, vq_zmei_item** items, int32_t item_count, int32_t* ret);
/* vq_grammar_zmei_copy: Makes a new grammar of this handle named file from the one at
** source_index of the handle source, with the vault object name obj and locale_code written into
** it, and gives its index in index_dst (-1 on failure); it is saved with vq_grammar_zmei_saveas.
** -802 for a null source, -800 for a source index outside its table, the import's or a step's
** failure. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_grammar_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index, const char* file, const char* obj, int32_t locale_code, vq_zmei_item** items, int32_t item_count, int32_t* index_dst);
/* vq_grammar_zmei_replace: Gives the grammar at index the contents of the one at source_index of
** the handle source, emptied first; -802 for a null source, -800 for an index outside either
** table. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_grammar_zmei_replace(vq_session* handle, vq_session* source, int32_t index, int32_t source_index, vq_zmei_item** items, int32_t item_count);
/* vq_grammar_zmei_saveas: Creates file_name in the knowledge base root's directory of the kind,
** locks it into lock, sets the vault object name and description of the grammar at index and
** saves it there; -802 without a knowledge-base root, -805 for a path too long, the first
** failing step's result. Edit handles only (-501), shared lock. Null file_name, object_name,
** description, lock: -802. */
VQ_API int vq_grammar_zmei_saveas(vq_session* handle, int32_t index, const char* file_name, const char* object_name, const char* description, vq_lock* lock);
/* ======== vq_exports_morph.def ======== */
/* Reading the info object of a morphological analysis; the object is the caller's, so no call
** takes the knowledge-base lock. The info tells what one analysis did to every word. A word
** index counts the chopped words (-800 at or past their number); per-word records exist for the
** first 128 words only, a later word reading as one without records (empty text or 0, result 0).
** Texts are emptied first and exported in the session encoding (1028 bytes). */
/* vq_morph_analyzer_info_analyzed_word_list_count_get: Writes into count the number of chopped
** words of the analysis behind the info. Any handle, no lock. Null info, count: -802. Fills
** count. */
VQ_API int vq_morph_analyzer_info_analyzed_word_list_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_analyzed_word_string_get: Writes the chopped text of word index into
** word; -800 at or past the word count. Any handle, no lock. Null info, word: -802. Fills word. */
VQ_API int vq_morph_analyzer_info_analyzed_word_string_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t index, char* word);
/* vq_morph_analyzer_info_uppercased_word_get: Writes the upper-cased form of word word into buf;
** -800 at or past the word count. Any handle, no lock. Null info, buf: -802. Fills buf. */
VQ_API int vq_morph_analyzer_info_uppercased_word_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, char* buf);
/* vq_morph_analyzer_info_analyzed_word_norm_get: Writes into norm the text that normalization
** left of word word; -800 at or past the word count. Any handle, no lock. Null info, norm: -802.
** Fills norm. */
VQ_API int vq_morph_analyzer_info_analyzed_word_norm_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, char* norm);
/* vq_morph_analyzer_info_analyzed_word_norm_per_regexlib_get: Writes into norm the text of word
** word after normalization regex library regexlib and sets matched to 1 when that library
** matched it; -800 at or past the word count. Any handle, no lock. Null info, norm, matched:
** -802. Fills norm, matched. */
VQ_API int vq_morph_analyzer_info_analyzed_word_norm_per_regexlib_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t regexlib, char* norm, uint32_t* matched);
/* vq_morph_analyzer_info_analyzed_word_fuzzy_get: Writes into fuzzy the word that a fuzzy lookup
** found for word word (empty when none); -800 at or past the word count. Any handle, no lock.
** Null info, fuzzy: -802. Fills fuzzy. */
VQ_API int vq_morph_analyzer_info_analyzed_word_fuzzy_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, char* fuzzy);
/* vq_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get: Writes into fuzzy the word that a
** fuzzy lookup in vocabulary vocab found for word word (empty when none); -800 at or past the
** word count. Any handle, no lock. Null info, fuzzy: -802. Fills fuzzy. */
VQ_API int vq_morph_analyzer_info_analyzed_word_fuzzy_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t vocab, char* fuzzy);
/* vq_morph_analyzer_info_analyzed_word_cat_count_get: Writes into count the number of vocabulary
** categories of word word; -800 at or past the word count. Any handle, no lock. Null info,
** count: -802. Fills count. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t* count);
/* vq_morph_analyzer_info_analyzed_word_cat_abbr_get: Writes into abbr the abbreviation of
** vocabulary category index of word word; -800 at or past the word count. Any handle, no lock.
** Null info, abbr: -802. Fills abbr. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_abbr_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, char* abbr);
/* vq_morph_analyzer_info_analyzed_word_cat_like_get: Writes into likelihood the likelihood of
** vocabulary category index of word word; -800 at or past the word count. Any handle, no lock.
** Null info, likelihood: -802. Fills likelihood. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_like_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, uint32_t* likelihood);
/* vq_morph_analyzer_info_analyzed_word_cat_count_per_vocab_get: Writes into count the number of
** categories of word word in vocabulary vocab; -800 at or past the word count. Any handle, no
** lock. Null info, count: -802. Fills count. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_count_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t vocab, uint32_t* count);
/* vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get: Writes into abbr the abbreviation
** of category index of word word in vocabulary vocab; -800 at or past the word count. Any
** handle, no lock. Null info, abbr: -802. Fills abbr. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_abbr_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, uint32_t vocab, char* abbr);
/* vq_morph_analyzer_info_analyzed_word_cat_like_per_vocab_get: Writes into likelihood the
** likelihood of category index of word word in vocabulary vocab; -800 at or past the word count.
** Any handle, no lock. Null info, likelihood: -802. Fills likelihood. */
VQ_API int vq_morph_analyzer_info_analyzed_word_cat_like_per_vocab_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, uint32_t vocab, uint32_t* likelihood);
/* vq_morph_analyzer_info_any_vocab_found_get: Sets matched to 1 when any vocabulary of the
** analysis found a word, else 0. Any handle, no lock. Null info, matched: -802. Fills matched. */
VQ_API int vq_morph_analyzer_info_any_vocab_found_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* matched);
/* vq_morph_analyzer_info_any_normalization_regexlib_matched_get: Sets matched to 1 when any
** normalization regex library of the analysis matched, else 0. Any handle, no lock. Null info,
** matched: -802. Fills matched. */
VQ_API int vq_morph_analyzer_info_any_normalization_regexlib_matched_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* matched);
/* vq_morph_analyzer_info_any_categorization_regexlib_matched_get: Sets matched to 1 when any
** categorization regex library of the analysis matched, else 0. Any handle, no lock. Null info,
** matched: -802. Fills matched. */
VQ_API int vq_morph_analyzer_info_any_categorization_regexlib_matched_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* matched);
/* vq_morph_analyzer_info_vocab_count_get: Writes into count the number of vocabularies the
** analysis used. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_morph_analyzer_info_vocab_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_fuzzy_enabled_get: Sets fuzzy to 1 when vocabulary vocab was looked up
** fuzzily in the analysis, else 0; -800 beyond the vocabularies. Any handle, no lock. Null info,
** fuzzy: -802. Fills fuzzy. */
VQ_API int vq_morph_analyzer_info_fuzzy_enabled_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t vocab, uint32_t* fuzzy);
/* vq_morph_analyzer_info_normalization_regexlib_count_get: Writes into count the number of
** normalization regex libraries the analysis used. Any handle, no lock. Null info, count: -802.
** Fills count. */
VQ_API int vq_morph_analyzer_info_normalization_regexlib_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_categorization_regexlib_count_get: Writes into count the number of
** categorization regex libraries the analysis used. Any handle, no lock. Null info, count: -802.
** Fills count. */
VQ_API int vq_morph_analyzer_info_categorization_regexlib_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t* count);
/* vq_morph_analyzer_info_cat_regex_info_get: Writes into cat and like the category and
** likelihood of the last categorization match of word word by the regex library named regex_name
** (empty and 0 when none); -800 at or past the word count, the conversion's code for a name that
** cannot be read. Any handle, no lock. Null info, regex_name, cat, like: -802. Fills cat, like. */
VQ_API int vq_morph_analyzer_info_cat_regex_info_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, const char* regex_name, char* cat, uint32_t* like);
/* vq_morph_analyzer_info_cat_regex_info_per_regexlib_get: Writes into cat and like the category
** and likelihood of the last categorization match of word word by categorization item regexlib
** (empty and 0 when none); -800 at or past the word count. Any handle, no lock. Null info, cat,
** like: -802. Fills cat, like. */
VQ_API int vq_morph_analyzer_info_cat_regex_info_per_regexlib_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t regexlib, char* cat, uint32_t* like);
/* vq_morph_analyzer_info_default_cats_count_get: Writes into count the number of default
** categories given to word word; -800 at or past the word count. Any handle, no lock. Null info,
** count: -802. Fills count. */
VQ_API int vq_morph_analyzer_info_default_cats_count_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t* count);
/* vq_morph_analyzer_info_default_cats_info_get: Writes into cat and like the abbreviation and
** likelihood of default category index of word word (empty and 0 for a word without any); -800
** at or past the word count or the default categories. Any handle, no lock. Null info, cat,
** like: -802. Fills cat, like. */
VQ_API int vq_morph_analyzer_info_default_cats_info_get(vq_session* handle, vq_morph_analyzer_info* info, uint32_t word, uint32_t index, char* cat, uint32_t* like);
/* vq_morph_analyzer_info_num_check_flag_get: Writes into flag the number-check flag of word
** index; -800 at or past the word count. Any handle, no lock. Null ma_info, flag: -802. Fills
** flag. */
VQ_API int vq_morph_analyzer_info_num_check_flag_get(vq_session* handle, vq_morph_analyzer_info* ma_info, uint32_t index, uint32_t* flag);
/* ======== vq_exports_parse.def ======== */
/* Solution rules: walking the tree of a parse solution. A rule object is the caller's; the
** solution it walks stays the parse info's. */
/* vq_solution_rule_cat_count_get: Gives the number of categories of one rule of a parse solution
** (a rule comes from vq_parse_info_solution_rule_get or vq_solution_rule_child_rule_get). Any
** handle, no lock. Null rule, count: -802. Fills count. */
VQ_API int vq_solution_rule_cat_count_get(vq_session* handle, vq_solution_rule* rule, uint32_t* count);
/* vq_solution_rule_cat_abbr_get: Writes the abbreviation of category index of the solution rule
** into abbr (VQ_SHORT_TEXT_SIZE bytes); -800 beyond its categories. Any handle, no lock. Null
** rule, abbr: -802. Fills abbr. */
VQ_API int vq_solution_rule_cat_abbr_get(vq_session* handle, vq_solution_rule* rule, uint32_t index, char* abbr);
/* vq_solution_rule_cat_get_likelihood: Writes the likelihood of the solution rule's category
** into likelihood. Any handle, no lock. Null rule, likelihood: -802. Fills likelihood. */
VQ_API int vq_solution_rule_cat_get_likelihood(vq_session* handle, vq_solution_rule* rule, uint32_t* likelihood);
/* vq_solution_rule_priority_get: Writes the grammar priority of the solution rule into priority.
** Any handle, no lock. Null rule, priority: -802. Fills priority. */
VQ_API int vq_solution_rule_priority_get(vq_session* handle, vq_solution_rule* rule, uint32_t* priority);
/* vq_solution_rule_is_terminal: Sets terminal to 1 when the solution rule is a leaf of the
** solution tree, else 0. Any handle, no lock. Null rule, terminal: -802. Fills terminal. */
VQ_API int vq_solution_rule_is_terminal(vq_session* handle, vq_solution_rule* rule, uint32_t* terminal);
/* vq_solution_rule_child_rule_count_get: Writes the number of child rules of the solution rule
** into count. Any handle, no lock. Null rule, count: -802. Fills count. */
VQ_API int vq_solution_rule_child_rule_count_get(vq_session* handle, vq_solution_rule* rule, uint32_t* count);
/* vq_solution_rule_child_rule_get: Makes a new rule object for child index of the solution rule,
** in the same solution, which the caller frees with vq_solution_rule_free before the parse info;
** on any failure child is null (-1 for a rule of an unknown kind, -800 beyond the children). Any
** handle, no lock. Null rule, child: -802. Fills child. */
VQ_API int vq_solution_rule_child_rule_get(vq_session* handle, vq_solution_rule* rule, uint32_t index, vq_solution_rule** child);
/* vq_solution_rule_parent_abbr_get: Writes into abbr (VQ_SHORT_TEXT_SIZE bytes) the abbreviation
** of the category the solution rule derives. Any handle, no lock. Null rule, abbr: -802. Fills
** abbr. */
VQ_API int vq_solution_rule_parent_abbr_get(vq_session* handle, vq_solution_rule* rule, char* abbr);
/* vq_solution_rule_free: Frees a rule object of vq_parse_info_solution_rule_get or
** vq_solution_rule_child_rule_get (the solution stays); a rule of an unknown kind stays and
** gives -1. Any handle, no lock. Null rule: -802. */
VQ_API int vq_solution_rule_free(vq_session* handle, vq_solution_rule* rule);
/* ======== vq_exports_parse.def ======== */
/* Parsing a value into the tokens of a parse definition. Every variant fills the same outputs
** and fails as vq_parse does. */
/* vq_parse: Splits data into the tokens of the surfaced parse definition of that name in the
** current locale. The 32 slots of tokens and *num_tokens are emptied first; on success slot i
** holds the text of token i with i as its index and *num_tokens the definition's token count (at
** most 32). -801 when no surfaced definition bears the name, -301 when the definition lacks a
** part its run needs, the conversion's code when data cannot be read in the session encoding; a
** positive warning when the search was abandoned at its limit and the best solution found so far
** was kept. Any handle, shared lock. Null parse_defn, data, tokens, num_tokens: -802. Fills
** tokens, num_tokens. */
VQ_API int vq_parse(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_parse_by_index: Parses data as vq_parse does with the parse definition at index of the
** current locale; -800 for an index that names none. Any handle, shared lock. Null data, tokens,
** num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_parse_by_index(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_parse_nonsurfaced: Parses data as vq_parse does with the parse definition of that name,
** surfaced or not; -801 when none bears the name. Any handle, shared lock. Null parse_defn,
** data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_parse_nonsurfaced(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_parse_with_info: Parses data as vq_parse does and, when parse_info is given, fills it with
** what the parse did (read by the vq_parse_info getters). Any handle, shared lock. Null
** parse_defn, data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_parse_with_info(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_parse_info* parse_info);
/* vq_parse_with_info_by_index: Parses data as vq_parse_by_index does and, when parse_info is
** given, fills it with what the parse did; -800 for an index that names none. Any handle, shared
** lock. Null data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_parse_with_info_by_index(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_parse_info* parse_info);
/* vq_parse_with_info_nonsurfaced: Parses data as vq_parse_nonsurfaced does and, when parse_info
** is given, fills it with what the parse did; -801 when none bears the name. Any handle, shared
** lock. Null parse_defn, data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_parse_with_info_nonsurfaced(vq_session* handle, const char* parse_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_parse_info* parse_info);
/* ======== vq_exports_parse.def ======== */
/* The parse info: a record of the caller's, made by _init and freed by _free, that a _with_info
** parse fills. Each getter reads one part of the last parse into its out-parameters and changes
** nothing: numbers as they are, texts emptied first and then written in the session encoding (at
** most 1028 bytes). */
/* vq_parse_info_init: Makes an empty parse info, which a _with_info parse fills and the caller
** frees with vq_parse_info_free; -600 with parse_info null without memory. Any handle, no lock.
** Null parse_info: -802. Fills parse_info. */
VQ_API int vq_parse_info_init(vq_session* handle, vq_parse_info** parse_info);
/* vq_parse_info_free: Frees the parse info with all it holds (the rule objects handed out must
** be freed first); null is accepted. Any handle, no lock. */
VQ_API int vq_parse_info_free(vq_session* handle, vq_parse_info* parse_info);
/* vq_parse_info_abandoned_flag_get: Sets abandoned to 1 when the last parse ended at its
** resource limit and kept the best solution found so far, else 0. Any handle, no lock. Null
** parse_info, abandoned: -802. Fills abandoned. */
VQ_API int vq_parse_info_abandoned_flag_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* abandoned);
/* vq_parse_info_any_preprocessing_regexlib_matched_get: Sets matched to 1 when a preprocessing
** regex library matched in the last parse, else 0. Any handle, no lock. Null parse_info,
** matched: -802. Fills matched. */
VQ_API int vq_parse_info_any_preprocessing_regexlib_matched_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* matched);
/* vq_parse_info_preprocessed_string_get: Writes the value after preprocessing into
** preprocessed_string (VQ_SHORT_TEXT_SIZE bytes). Any handle, no lock. Null parse_info,
** preprocessed_string: -802. Fills preprocessed_string. */
VQ_API int vq_parse_info_preprocessed_string_get(vq_session* handle, vq_parse_info* parse_info, char* preprocessed_string);
/* vq_parse_info_preprocessed_info_get: Writes the text after preprocessing step index into
** preprocessed_string and sets matched to 1 when its library matched; empty and 0 for index 0 of
** an info without steps, -800 past the steps. Any handle, no lock. Null parse_info,
** preprocessed_string, matched: -802. Fills preprocessed_string, matched. */
VQ_API int vq_parse_info_preprocessed_info_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, char* preprocessed_string, uint32_t* matched);
/* vq_parse_info_chopped_word_list_count_get: Writes the number of words the last parse chopped
** into count. Any handle, no lock. Null parse_info, count: -802. Fills count. */
VQ_API int vq_parse_info_chopped_word_list_count_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* count);
/* vq_parse_info_chopped_word_get: Writes chopped word index of the last parse into word
** (VQ_SHORT_TEXT_SIZE bytes); -800 past the words. Any handle, no lock. Null parse_info, word:
** -802. Fills word. */
VQ_API int vq_parse_info_chopped_word_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, char* word);
/* vq_parse_info_morph_analyzer_info_get: Hands out the morphological analysis of the last parse,
** for the vq_morph_analyzer_info getters; it stays the parse info's and lives as long as it. Any
** handle, no lock. Null parse_info, morph_info: -802. Fills morph_info. */
VQ_API int vq_parse_info_morph_analyzer_info_get(vq_session* handle, vq_parse_info* parse_info, vq_morph_analyzer_info** morph_info);
/* vq_parse_info_solution_list_count_get: Writes the number of solutions of the last parse into
** count. Any handle, no lock. Null parse_info, count: -802. Fills count. */
VQ_API int vq_parse_info_solution_list_count_get(vq_session* handle, vq_parse_info* parse_info, uint32_t* count);
/* vq_parse_info_solution_score_get: Writes the score of solution index of the last parse into
** score; -800 past the solutions. Any handle, no lock. Null parse_info, score: -802. Fills
** score. */
VQ_API int vq_parse_info_solution_score_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, int32_t* score);
/* vq_parse_info_solution_rule_get: Makes a new rule object for the root of solution index of the
** last parse, which the caller frees with vq_solution_rule_free before the info; -800 past the
** solutions, rule null then. Any handle, no lock. Null parse_info, rule: -802. Fills rule. */
VQ_API int vq_parse_info_solution_rule_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, vq_solution_rule** rule);
/* vq_parse_info_best_solution_index_get: Writes the position of the best solution of the last
** parse into index, -1 without one. Any handle, no lock. Null parse_info, index: -802. Fills
** index. */
VQ_API int vq_parse_info_best_solution_index_get(vq_session* handle, vq_parse_info* parse_info, int32_t* index);
/* vq_parse_info_best_solution_score_get: Writes the score of the best solution of the last parse
** into score, 0 without one. Any handle, no lock. Null parse_info, score: -802. Fills score. */
VQ_API int vq_parse_info_best_solution_score_get(vq_session* handle, vq_parse_info* parse_info, int32_t* score);
/* vq_parse_info_best_solution_rule_get: Makes a new rule object for the root of the best
** solution of the last parse, which the caller frees with vq_solution_rule_free; null and 0
** without one. Any handle, no lock. Null parse_info, rule: -802. Fills rule. */
VQ_API int vq_parse_info_best_solution_rule_get(vq_session* handle, vq_parse_info* parse_info, vq_solution_rule** rule);
/* vq_parse_info_token_name_get: Writes the data-type token name of token index of the parse
** definition into name (VQ_SHORT_TEXT_SIZE bytes); -800 past the tokens. Any handle, no lock.
** Null parse_info, name: -802. Fills name. */
VQ_API int vq_parse_info_token_name_get(vq_session* handle, vq_parse_info* parse_info, uint32_t index, char* name);
/* vq_parse_solution_rule_string_get: Writes into rule_string (VQ_SHORT_TEXT_SIZE bytes) the
** words of the info's chop result that the solution rule covers; the export's warnings are not
** returned. Any handle, no lock. Null parse_info, rule, rule_string: -802. Fills rule_string. */
VQ_API int vq_parse_solution_rule_string_get(vq_session* handle, vq_parse_info* parse_info, vq_solution_rule* rule, char* rule_string);
/* ======== vq_exports_parsedefn.def ======== */
/* The parse definition family's own rows: the rows every kind has are in vq_exports_defn.def.
** Output buffers (whole sizes): category abbreviations 128 bytes, definition and token names
** 324, separators 68, default categories, grammar and root names, data-type token texts and
** metadata file and object names 1028, library and chopper names 4100. The edits of settings
** that configuration reads clear the definition's configured state. */
/* vq_parse_defn_automatic_uppercasing_get: Sets auto_upper to 1 when values are upper-cased
** before the parse definition at index runs on them, else 0 (1 when the lookup fails); -800 for
** an index that names none. Any handle, shared lock. Null auto_upper: -802. Fills auto_upper. */
VQ_API int vq_parse_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_parse_defn_automatic_uppercasing_set: Sets whether values are upper-cased before the parse
** definition at index runs on them; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_parse_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t auto_upper);
/* vq_parse_defn_chopper_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of the
** chopper the parse definition at index names, empty without one; -800 for an index that names
** none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_chopper_name_set: Makes the chopper of that name the one of the parse definition
** at index, the old one unloaded (the same name keeps it, an empty name removes it); the
** registration's failure leaves it as it was, -800 for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_comments_get: Hands out the comments document of the parse definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_parse_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_parse_defn_comments_set: Makes comments the comments document of the parse definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_parse_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_parse_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the parse definition at index; -800 for an index that names none. Any handle,
** shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_parse_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_parse_defn_datatype_index_set: Stores dtype_index as the data-type index of the parse
** definition at index, as given without a check; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_parse_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_parse_defn_deprecated_info_get: Sets deprecated to 1 when the parse definition at index is
** deprecated and then writes the name of its replacement into replacement (324 bytes); -800 for
** an index that names none. Any handle, shared lock. Null deprecated, replacement: -802. Fills
** deprecated, replacement. */
VQ_API int vq_parse_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_parse_defn_deprecated_info_set: Stores the deprecated flag of the parse definition at index
** and, when deprecated and given, the name of its replacement, then raises its version text to
** at least "9.0"; -800 for an index that names none. Edit handles only (-501), shared lock. Null
** replacement: -802. */
VQ_API int vq_parse_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_parse_defn_editable_flag_get: Sets flag to 1 when the parse definition at index may be
** edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag: -802.
** Fills flag. */
VQ_API int vq_parse_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_parse_defn_incomplete_get: Sets incomplete to 1 when the parse definition at index is
** marked incomplete, else 0; -800 for an index that names none. Any handle, shared lock. Null
** incomplete: -802. Fills incomplete. */
VQ_API int vq_parse_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_parse_defn_incomplete_set: Stores the incomplete flag of the parse definition at index;
** clearing it also clears the mark of a definition read as incomplete, so that its file is
** written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_parse_defn_normalization_regexlib_name_set: Empties the normalization list of the parse
** definition at index, then adds the one regex library of that name (an empty name leaves the
** list empty); the registration's failure, -800 for an index that names none. Edit handles only
** (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_normalization_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_default_category_count_get: Writes the number of default categories of the parse
** definition at index into count; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_parse_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_default_category_info_get: Writes the abbreviation (128 bytes) and likelihood of
** the default category at position of the parse definition at index; -800 with message 179 out
** of range. Any handle, shared lock. Null category, likelihood: -802. Fills category,
** likelihood. */
VQ_API int vq_parse_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_parse_defn_default_categories_delete_all: Empties the default-category list of the parse
** definition at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_default_category_add: Appends a default category without abbreviation and with
** likelihood 50 to the parse definition at index and gives its position in cat_index; -600 when
** the list cannot grow, -800 for an index that names none. Edit handles only (-501), shared
** lock. Null cat_index: -802. Fills cat_index. */
VQ_API int vq_parse_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_parse_defn_default_category_delete: Removes the default category at position of the parse
** definition at index; -800 with message 179 out of range. Edit handles only (-501), shared
** lock. */
VQ_API int vq_parse_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_default_category_info_set: Sets the abbreviation and likelihood of the default
** category at position of the parse definition at index; -802 for an empty abbreviation or a
** likelihood outside 10 to 90, -800 with message 179 out of range. Edit handles only (-501),
** shared lock. Null category: -802. */
VQ_API int vq_parse_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_parse_defn_fuzzy_vocab_lookup_params_get: Writes into enabled and threshold the
** fuzzy-lookup switch and threshold of the first vocabulary of the parse definition at index (80
** while disabled); -800 without a vocabulary or for an index that names none. Any handle, shared
** lock. Null enabled, threshold: -802. Fills enabled, threshold. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_parse_defn_fuzzy_vocab_lookup_params_set: Stores the fuzzy-lookup switch of the first
** vocabulary of the parse definition at index and, when enabled, its threshold; -800 without a
** vocabulary or for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* vq_parse_defn_token_info_get: Writes the name of token token of the parse definition at index
** into name (324 bytes) and its number of categories into num_cats; -800 for a token or index
** that names none. Any handle, shared lock. Null name, num_cats: -802. Fills name, num_cats. */
VQ_API int vq_parse_defn_token_info_get(vq_session* handle, uint32_t index, uint32_t token, char* name, uint32_t* num_cats);
/* vq_parse_defn_token_cat_abbr_get: Writes the abbreviation of category position of token token
** of the parse definition at index into abbr (128 bytes); -800 beyond its categories. Any
** handle, shared lock. Null abbr: -802. Fills abbr. */
VQ_API int vq_parse_defn_token_cat_abbr_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t position, char* abbr);
/* vq_parse_defn_token_cat_add: Appends the category abbr, as given (configuring checks it
** against the grammar), to token token of the parse definition at index; -601 with message 1473
** for a 33rd category, -800 for a token or index that names none. Edit handles only (-501),
** shared lock. Null abbr: -802. */
VQ_API int vq_parse_defn_token_cat_add(vq_session* handle, uint32_t index, uint32_t token, const char* abbr);
/* vq_parse_defn_token_cat_list_clear: Empties the category list of token token of the parse
** definition at index; -800 for a token or index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_parse_defn_token_cat_list_clear(vq_session* handle, uint32_t index, uint32_t token);
/* vq_parse_defn_token_sep_get: Writes the separator of token token of the parse definition at
** index into sep (68 bytes; emptied first); -800 for a token or index that names none. Any
** handle, shared lock. Null sep: -802. Fills sep. */
VQ_API int vq_parse_defn_token_sep_get(vq_session* handle, uint32_t index, uint32_t token, char* sep);
/* vq_parse_defn_token_sep_set: Sets the separator of token token of the parse definition at
** index, the token taken for change; -800 for a token or index that names none, the conversion's
** code for a text that cannot be read. Edit handles only (-501), shared lock. Null sep: -802. */
VQ_API int vq_parse_defn_token_sep_set(vq_session* handle, uint32_t index, uint32_t token, const char* sep);
/* vq_parse_defn_token_use_sep_flag_get: Sets use_sep to 1 when token token of the parse
** definition at index uses its separator, else 0; -800 for a token or index that names none. Any
** handle, shared lock. Null use_sep: -802. Fills use_sep. */
VQ_API int vq_parse_defn_token_use_sep_flag_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* use_sep);
/* vq_parse_defn_token_use_sep_flag_set: Sets whether token token of the parse definition at
** index uses its separator; -800 for a token or index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_parse_defn_token_use_sep_flag_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t flag);
/* vq_parse_defn_grammar_name_get: Writes the name of the grammar of the parse definition at
** index into name (VQ_SHORT_TEXT_SIZE bytes), empty without one; -800 for an index that names
** none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_grammar_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_grammar_name_set: Registers the grammar of that name (at most 1024 characters,
** else -805) for the parse definition at index and gives the old one back; when that fails the
** new registration is given back too and the failure returned. The root category name is kept,
** to be looked up in the new grammar. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_parse_defn_grammar_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_parse_defn_root_category_index_set: Makes category category of the grammar of the parse
** definition at index (loaded for the purpose) its root category; -1 clears it. -800 for an
** index that names no category of the grammar. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_root_category_index_set(vq_session* handle, uint32_t index, uint32_t category);
/* vq_parse_defn_root_category_name_get: Writes the name of the root category of the parse
** definition at index into name (VQ_SHORT_TEXT_SIZE bytes), empty without one; a conversion
** warning is not passed on. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_parse_defn_root_category_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_parse_defn_cat_regexlib_add: Appends a categorization item to the parse definition at
** index: the regex library rlib_name gives the category cat_abbr with that likelihood and stop
** switch; -600 without memory, the registration's failure, -800 for an index that names none.
** Edit handles only (-501), shared lock. Null rlib_name, cat_abbr: -802. */
VQ_API int vq_parse_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* rlib_name, uint32_t likelihood, const char* cat_abbr, uint32_t stop);
/* vq_parse_defn_cat_regexlib_count_get: Writes the number of categorization items of the parse
** definition at index into count; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_parse_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_cat_regexlib_delete: Removes categorization item position of the parse
** definition at index, giving its library back; -800 beyond the items. Edit handles only (-501),
** shared lock. */
VQ_API int vq_parse_defn_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_cat_regexlib_info_get: Writes the regex library name (4100 bytes), category (128
** bytes), likelihood (50 first) and stop switch (0 first) of categorization item position of the
** parse definition at index; -800 beyond the items. Any handle, shared lock. Null filename,
** category, likelihood, stop: -802. Fills filename, category, likelihood, stop. */
VQ_API int vq_parse_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* filename, char* category, uint32_t* likelihood, uint32_t* stop);
/* vq_parse_defn_cat_regexlib_info_set: Replaces the regex library, category, likelihood and stop
** switch of categorization item position of the parse definition at index; -800 beyond the
** items, the registration's failure. Edit handles only (-501), shared lock. Null filename,
** category: -802. */
VQ_API int vq_parse_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* filename, const char* category, uint32_t likelihood, uint32_t stop);
/* vq_parse_defn_cat_regexlibs_delete_all: Drops every categorization item of the parse
** definition at index, giving their libraries back; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_parse_defn_cat_regexlibs_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_opt_params_override_get: Sets override_on to 1 when the parse definition at
** index runs with optimisation values of its own, else 0; -800 for an index that names none. Any
** handle, shared lock. Null override_on: -802. Fills override_on. */
VQ_API int vq_parse_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t* override_on);
/* vq_parse_defn_opt_params_override_set: Turns the optimisation override of the parse definition
** at index on (copying the handle's defaults in when it was off) or off; -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t override_on);
/* vq_parse_defn_opt_params_scoring_levels_get: Writes into levels the scoring levels in effect
** for the parse definition at index: its own while its override is on, else the handle's
** default; -800 for an index that names none. Any handle, shared lock. Null levels: -802. Fills
** levels. */
VQ_API int vq_parse_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t* levels);
/* vq_parse_defn_opt_params_scoring_levels_set: Turns the optimisation override of the parse
** definition at index on and stores levels as given, without a range check; -800 for an index
** that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t levels);
/* vq_parse_defn_opt_params_resource_limit_get: Writes into limit the resource limit in effect
** for the parse definition at index: its own while its override is on, else the handle's
** default; -800 for an index that names none. Any handle, shared lock. Null limit: -802. Fills
** limit. */
VQ_API int vq_parse_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t* limit);
/* vq_parse_defn_opt_params_resource_limit_set: Turns the optimisation override of the parse
** definition at index on and stores limit as given, without a check; -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t limit);
/* vq_parse_defn_opt_params_input_length_get: Writes into length the input length class in effect
** for the parse definition at index (0 short, 1 long, 2 automatic): its own while its override
** is on, else the handle's default; -800 for an index that names none. Any handle, shared lock.
** Null length: -802. Fills length. */
VQ_API int vq_parse_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t* length);
/* vq_parse_defn_opt_params_input_length_set: Turns the optimisation override of the parse
** definition at index on and stores length as given, without a check; -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t length);
/* ======== vq_exports_parsedefn.def ======== */
/* No-solution handling of the parse definition at index: what a parse without a solution gives
** each token. Each definition token may have an entry with the categories (and the largest
** number of words of each) that go to it; a token named by name that the definition lacks: -802
** (message 1472). Configuring does not read these settings. */
/* vq_parse_defn_nosol_token_add: Gives the token named name of the parse definition at index its
** no-solution entry (the list made first, one entry per token) and writes the entry's position
** into token_index; -802 with message 1472 when the definition has no such token, -600 without
** memory. Edit handles only (-501), shared lock. Null name, token_index: -802. Fills
** token_index. */
VQ_API int vq_parse_defn_nosol_token_add(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_parse_defn_nosol_token_delete: Gives the no-solution entry of token tok_name of the parse
** definition at index back to no token, without categories (the whole list goes when it was the
** only one with categories); -802 with message 1472 when the definition has no such token. Edit
** handles only (-501), shared lock. Null tok_name: -802. */
VQ_API int vq_parse_defn_nosol_token_delete(vq_session* handle, uint32_t index, const char* tok_name);
/* vq_parse_defn_nosol_token_count_get: Writes the number of no-solution entries of the parse
** definition at index into count; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_parse_defn_nosol_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_nosol_token_info_get: Writes into name (VQ_SHORT_TEXT_SIZE bytes) the data-type
** token text of no-solution entry entry of the parse definition at index (empty for an entry
** given to none) and its number of categories into num_cats; -800 beyond the entries. Any
** handle, shared lock. Null name, num_cats: -802. Fills name, num_cats. */
VQ_API int vq_parse_defn_nosol_token_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* name, uint32_t* num_cats);
/* vq_parse_defn_nosol_category_add: Appends category cname with max_words to the no-solution
** entry of token tname of the parse definition at index and writes its position into cidx; -802
** for an empty category or a token the definition lacks (message 1472), -601 when the token's
** categories are full. Edit handles only (-501), shared lock. Null tname, cname, cidx: -802.
** Fills cidx. */
VQ_API int vq_parse_defn_nosol_category_add(vq_session* handle, uint32_t index, const char* tname, const char* cname, uint32_t max_words, uint32_t* cidx);
/* vq_parse_defn_nosol_category_delete: Takes category position out of the no-solution entry of
** token tname of the parse definition at index; -800 beyond its categories, -802 with message
** 1472 for a token the definition lacks. Edit handles only (-501), shared lock. Null tname:
** -802. */
VQ_API int vq_parse_defn_nosol_category_delete(vq_session* handle, uint32_t index, const char* tname, uint32_t position);
/* vq_parse_defn_nosol_token_cat_info_get: Writes the abbreviation (128 bytes) and max_words of
** category position of no-solution entry entry of the parse definition at index; -800 beyond
** either. Any handle, shared lock. Null abbr, max_words: -802. Fills abbr, max_words. */
VQ_API int vq_parse_defn_nosol_token_cat_info_get(vq_session* handle, uint32_t index, uint32_t entry, uint32_t position, char* abbr, uint32_t* max_words);
/* vq_parse_defn_nosol_unknown_token_set: Names the token of the parse definition at index that
** takes the unknown words of a parse without a solution and writes its index into token_index;
** -802 with message 1472 when the definition has no such token. Edit handles only (-501), shared
** lock. Null name, token_index: -802. Fills token_index. */
VQ_API int vq_parse_defn_nosol_unknown_token_set(vq_session* handle, uint32_t index, const char* name, uint32_t* token_index);
/* vq_parse_defn_nosol_unknown_token_info_get: Writes the name (324 bytes) and index of the token
** that takes the unknown words of the parse definition at index; empty and 0 without one. Any
** handle, shared lock. Null name, tidx: -802. Fills name, tidx. */
VQ_API int vq_parse_defn_nosol_unknown_token_info_get(vq_session* handle, uint32_t index, char* name, uint32_t* tidx);
/* vq_parse_defn_nosol_xcat_add: Appends the category cname to those a parse without a solution
** excludes for the parse definition at index and writes its position into cidx; -802 for an
** empty category, -600 without memory. Edit handles only (-501), shared lock. Null cname, cidx:
** -802. Fills cidx. */
VQ_API int vq_parse_defn_nosol_xcat_add(vq_session* handle, uint32_t index, const char* cname, uint32_t* cidx);
/* vq_parse_defn_nosol_xcat_count_get: Writes the number of excluded categories of the parse
** definition at index into count; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_parse_defn_nosol_xcat_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_parse_defn_nosol_xcat_delete: Takes excluded category position out of the parse definition
** at index; -800 beyond the excluded categories. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_nosol_xcat_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_parse_defn_nosol_xcat_delete_all: Empties the excluded categories of the parse definition
** at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_nosol_xcat_delete_all(vq_session* handle, uint32_t index);
/* vq_parse_defn_nosol_xcat_info_get: Writes the abbreviation (128 bytes) of excluded category
** position of the parse definition at index into abbr; -800 beyond the excluded categories. Any
** handle, shared lock. Null abbr: -802. Fills abbr. */
VQ_API int vq_parse_defn_nosol_xcat_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbr);
/* vq_parse_defn_nosol_delete_all: Drops the whole no-solution setting of the parse definition at
** index: its entries, the unknown token and the excluded categories; -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_parse_defn_nosol_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_parsedefn.def ======== */
/* Between two knowledge bases. The item arrays are not null-checked (a null array is taken as no
** items). Compare and prereqs_free take no knowledge-base lock (the host keeps both knowledge
** bases unchanged while compare runs); the file and object names are single-handle reads under
** the shared lock. */
/* vq_parse_defn_zmei_prereqs_get: Hands out in arr and sz the objects the parse definition at
** index needs in another knowledge base, as metadata items: its data type, each preprocessing
** regex library, its chopper, each normalization regex library, each vocabulary, the regex
** library of each categorization item and its grammar. The array is the caller's, freed with
** vq_parse_defn_zmei_prereqs_free; -600 when it cannot be made, -800 for an index that names
** none. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_parse_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_parse_defn_zmei_prereqs_free: Frees an array of vq_parse_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
VQ_API int vq_parse_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_parse_defn_zmei_copy: Copies the parse definition at source_index of the current locale of
** the handle source into this handle's current locale as a new definition named obj (empty: the
** source's name), carrying its data type over and naming the objects the items rename, and gives
** its index in index_dst (-1 on failure; file is not used): 105 when its load noted problems,
** else the load's failure; -100 for a null source, -800 for an index that names none. Edit
** handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_parse_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_parse_defn_zmei_replace: Reads the parse definition at source_index of the current locale
** of the handle source into the existing definition at index in place (nothing renamed). -100
** for a null source, -807 with message 181 when another definition of the locale has the
** source's name, -800 for an index that names none. Edit handles only (-501), shared lock. Fills
** items. */
VQ_API int vq_parse_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_parse_defn_zmei_compare: Compares the parse definition at index with the one at other_index
** of the handle other, each in its handle's current locale, and sets result to 0 (the same), 1
** (different settings or lists) or 2 (a different structure or a referenced object that differs,
** the items taken into account; a null item array counts as none); -100 for a null other, -800
** for an index that names none. Any handle, no lock. Null result: -802. Fills items, result. */
VQ_API int vq_parse_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_parse_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the parse definition at index; -800 for an index that names none. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_parse_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_parse_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** parse definition at index; -800 for an index that names none. Any handle, shared lock. Null
** buf: -802. Fills buf. */
VQ_API int vq_parse_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_stdzn.def ======== */
/* Standardize run time and stand info. The eleven standardize calls: by name (surfaced only, or
** surfaced and not), by index, each with and without a stand info (which may be none), for a
** string or for parsed input (at most 32 vq_parse_result_token records). The standard form comes
** back in the caller's 1028 bytes, in the session encoding. The stand info is the caller's; its
** getters read the record of the last run made with it (texts emptied first, then in the session
** encoding). */
/* vq_standardize: Standardizes data under the surfaced standardization definition of that name
** in the current locale and writes the standard form into standard (1028 bytes, session
** encoding). -801 when no surfaced definition bears the name, -301 when the definition lacks a
** part its run needs (its parse definition, a scheme), the conversion's code when data cannot be
** read; a positive warning when a text was converted or cut. Any handle, shared lock. Null
** stdzn_defn, data, standard: -802. Fills standard. */
VQ_API int vq_standardize(vq_session* handle, const char* stdzn_defn, const char* data, char* standard);
/* vq_standardize_nonsurfaced: Standardizes data as vq_standardize does with the standardization
** definition of that name, surfaced or not; -801 when none bears the name. Any handle, shared
** lock. Null stdzn_defn, data, standard: -802. Fills standard. */
VQ_API int vq_standardize_nonsurfaced(vq_session* handle, const char* stdzn_defn, const char* data, char* standard);
/* vq_standardize_by_index: Standardizes data as vq_standardize does with the standardization
** definition at index of the current locale; -800 for an index that names none. Any handle,
** shared lock. Null data, standard: -802. Fills standard. */
VQ_API int vq_standardize_by_index(vq_session* handle, uint32_t index, const char* data, char* standard);
/* vq_standardize_with_info: Standardizes data as vq_standardize does and, when stand_info is
** given, records each stage of the run in it for the vq_stand_info getters. Any handle, shared
** lock. Null stdzn_defn, data, standard: -802. Fills standard. */
VQ_API int vq_standardize_with_info(vq_session* handle, const char* stdzn_defn, const char* data, char* standard, vq_stand_info* stand_info);
/* vq_standardize_with_info_nonsurfaced: Standardizes data as vq_standardize_nonsurfaced does
** and, when stand_info is given, records each stage of the run in it. Any handle, shared lock.
** Null stdzn_defn, data, standard: -802. Fills standard. */
VQ_API int vq_standardize_with_info_nonsurfaced(vq_session* handle, const char* stdzn_defn, const char* data, char* standard, vq_stand_info* stand_info);
/* vq_standardize_by_index_with_info: Standardizes data as vq_standardize_by_index does and, when
** stand_info is given, records each stage of the run in it. Any handle, shared lock. Null data,
** standard: -802. Fills standard. */
VQ_API int vq_standardize_by_index_with_info(vq_session* handle, uint32_t index, const char* data, char* standard, vq_stand_info* stand_info);
/* vq_standardize_parsed: Standardizes parsed input (count records of input_array, at most 32,
** each a token index and its text) with the surfaced standardization definition of that name,
** writing the standard form into standard (1028 bytes); -802 for more than 32 records or a token
** index of 32 or more, the failures of vq_standardize. Any handle, shared lock. Null stdzn_defn,
** input_array, standard: -802. Fills standard. */
VQ_API int vq_standardize_parsed(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard);
/* vq_standardize_parsed_nonsurfaced: Standardizes parsed input as vq_standardize_parsed does
** with the standardization definition of that name, surfaced or not; -801 when none bears the
** name. Any handle, shared lock. Null stdzn_defn, input_array, standard: -802. Fills standard. */
VQ_API int vq_standardize_parsed_nonsurfaced(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard);
/* vq_standardize_parsed_by_index: Standardizes parsed input as vq_standardize_parsed does with
** the standardization definition at index; -800 for an index that names none. Any handle, shared
** lock. Null input_array, standard: -802. Fills standard. */
VQ_API int vq_standardize_parsed_by_index(vq_session* handle, uint32_t index, const vq_parse_result_token* input_array, uint32_t count, char* standard);
/* vq_standardize_parsed_with_info: Standardizes parsed input as vq_standardize_parsed does and,
** when stand_info is given, records each stage of the run in it. Any handle, shared lock. Null
** stdzn_defn, input_array, standard: -802. Fills standard. */
VQ_API int vq_standardize_parsed_with_info(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard, vq_stand_info* stand_info);
/* vq_standardize_parsed_with_info_nonsurfaced: Standardizes parsed input as
** vq_standardize_parsed_nonsurfaced does and, when stand_info is given, records each stage of
** the run in it. Any handle, shared lock. Null stdzn_defn, input_array, standard: -802. Fills
** standard. */
VQ_API int vq_standardize_parsed_with_info_nonsurfaced(vq_session* handle, const char* stdzn_defn, const vq_parse_result_token* input_array, uint32_t count, char* standard, vq_stand_info* stand_info);
/* vq_stand_info_init: Makes an empty stand info, which a _with_info standardization fills and
** the caller frees with vq_stand_info_free; -600 with stand_info null without memory. Any
** handle, no lock. Null stand_info: -802. Fills stand_info. */
VQ_API int vq_stand_info_init(vq_session* handle, vq_stand_info** stand_info);
/* vq_stand_info_free: Frees the stand info with everything it holds; null is accepted. Any
** handle, no lock. */
VQ_API int vq_stand_info_free(vq_session* handle, vq_stand_info* stand_info);
/* vq_stand_info_token_count_get: Writes the number of tokens the last run standardized into
** count. Any handle, no lock. Null stand_info, count: -802. Fills count. */
VQ_API int vq_stand_info_token_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t* count);
/* vq_stand_info_tokenize_token_count_get: Writes the number of tokens the tokenizing definition
** gave in the last run into count. Any handle, no lock. Null stand_info, count: -802. Fills
** count. */
VQ_API int vq_stand_info_tokenize_token_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t* count);
/* vq_stand_info_token_name_get: Writes the name of token index of the last run into name; -800
** at or past the token count. Any handle, no lock. Null stand_info, name: -802. Fills name. */
VQ_API int vq_stand_info_token_name_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* name);
/* vq_stand_info_token_get: Writes the text of token index of the last run into val; -800 at or
** past the token count. Any handle, no lock. Null stand_info, val: -802. Fills val. */
VQ_API int vq_stand_info_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* val);
/* vq_stand_info_trimmed_token_get: Writes the trimmed text of token index of the last run into
** buf; -800 at or past the token count. Any handle, no lock. Null stand_info, buf: -802. Fills
** buf. */
VQ_API int vq_stand_info_trimmed_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* buf);
/* vq_stand_info_uppercased_token_get: Writes the upper-cased text of token index of the last run
** into buf; -800 at or past the token count. Any handle, no lock. Null stand_info, buf: -802.
** Fills buf. */
VQ_API int vq_stand_info_uppercased_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* buf);
/* vq_stand_info_regexlib_count_get: Writes into count the number of regex libraries that
** normalized token index in the last run; -800 at or past the token count. Any handle, no lock.
** Null stand_info, count: -802. Fills count. */
VQ_API int vq_stand_info_regexlib_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* count);
/* vq_stand_info_norm_token_get_per_regexlib: Writes the text of token index after regex library
** regexlib_index into norm and sets matched to 1 when that library matched it; -800 at or past
** either count. Any handle, no lock. Null stand_info, matched, norm: -802. Fills matched, norm. */
VQ_API int vq_stand_info_norm_token_get_per_regexlib(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t regexlib_index, uint32_t* matched, char* norm);
/* vq_stand_info_token_any_regexlib_matched_get: Sets matched to 1 when any regex library matched
** token index in the last run, else 0; -800 at or past the token count. Any handle, no lock.
** Null stand_info, matched: -802. Fills matched. */
VQ_API int vq_stand_info_token_any_regexlib_matched_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* matched);
/* vq_stand_info_norm_token_get: Writes the normalized text of token index of the last run into
** norm; -800 at or past the token count. Any handle, no lock. Null stand_info, norm: -802. Fills
** norm. */
VQ_API int vq_stand_info_norm_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* norm);
/* vq_stand_info_scheme_count_get: Writes into count the number of schemes that standardized
** token index in the last run; -800 at or past the token count. Any handle, no lock. Null
** stand_info, count: -802. Fills count. */
VQ_API int vq_stand_info_scheme_count_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* count);
/* vq_stand_info_stdz_token_get_per_scheme: Writes the text of token index after scheme
** scheme_index into norm and sets matched to 1 when that scheme held it; -800 at or past either
** count. Any handle, no lock. Null stand_info, matched, norm: -802. Fills matched, norm. */
VQ_API int vq_stand_info_stdz_token_get_per_scheme(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t scheme_index, uint32_t* matched, char* norm);
/* vq_stand_info_token_any_scheme_matched_get: Sets matched to 1 when any scheme held token index
** in the last run, else 0; -800 at or past the token count. Any handle, no lock. Null
** stand_info, matched: -802. Fills matched. */
VQ_API int vq_stand_info_token_any_scheme_matched_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* matched);
/* vq_stand_info_stdz_token_get: Writes the standardized text of token index of the last run into
** standard; -800 at or past the token count. Any handle, no lock. Null stand_info, standard:
** -802. Fills standard. */
VQ_API int vq_stand_info_stdz_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* standard);
/* vq_stand_info_token_trans_regex_count_get: Writes into count the number of transformation
** regex libraries of token index in the last run; -800 at or past the token count. Any handle,
** no lock. Null stdzn_info, count: -802. Fills count. */
VQ_API int vq_stand_info_token_trans_regex_count_get(vq_session* handle, vq_stand_info* stdzn_info, uint32_t index, uint32_t* count);
/* vq_stand_info_trans_token_value_get_per_regex: Writes the text of token index after
** transformation library trans_index into value and sets matched to 1 when it matched; -800 at
** or past either count. Any handle, no lock. Null stand_info, matched, value: -802. Fills
** matched, value. */
VQ_API int vq_stand_info_trans_token_value_get_per_regex(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t trans_index, uint32_t* matched, char* value);
/* vq_stand_info_token_any_trans_regex_matched_get: Sets value to 1 when any transformation regex
** library matched token index in the last run, else 0; -800 at or past the token count. Any
** handle, no lock. Null stdzn_info, value: -802. Fills value. */
VQ_API int vq_stand_info_token_any_trans_regex_matched_get(vq_session* handle, vq_stand_info* stdzn_info, uint32_t index, uint32_t* value);
/* vq_stand_info_trans_token_get: Writes the transformed text of token index of the last run into
** trans; -800 at or past the token count. Any handle, no lock. Null stand_info, trans: -802.
** Fills trans. */
VQ_API int vq_stand_info_trans_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, char* trans);
/* vq_stand_info_cased_token_get: Writes the cased text of token index of the last run into cased
** and sets applied to 1 when casing was applied; -800 at or past the token count. Any handle, no
** lock. Null stand_info, applied, cased: -802. Fills applied, cased. */
VQ_API int vq_stand_info_cased_token_get(vq_session* handle, vq_stand_info* stand_info, uint32_t index, uint32_t* applied, char* cased);
/* vq_stand_info_precased_get: Writes the whole standard form before casing into val. Any handle,
** no lock. Null stand_info, val: -802. Fills val. */
VQ_API int vq_stand_info_precased_get(vq_session* handle, vq_stand_info* stand_info, char* val);
/* vq_stand_info_postproc_rgx_output_get: Writes the postprocessing regex library's output into
** val and sets matched to 1 when it matched. Any handle, no lock. Null stand_info, val, matched:
** -802. Fills val, matched. */
VQ_API int vq_stand_info_postproc_rgx_output_get(vq_session* handle, vq_stand_info* stand_info, char* val, uint32_t* matched);
/* vq_stand_info_pre_postcased_get: Writes the whole standard form before post-casing into val.
** Any handle, no lock. Null stand_info, val: -802. Fills val. */
VQ_API int vq_stand_info_pre_postcased_get(vq_session* handle, vq_stand_info* stand_info, char* val);
/* vq_stand_info_whole_string_stdzn_flag_get: Sets flag to 1 when the last run standardized the
** whole string at once, else 0. Any handle, no lock. Null info, flag: -802. Fills flag. */
VQ_API int vq_stand_info_whole_string_stdzn_flag_get(vq_session* handle, vq_stand_info* info, uint32_t* flag);
/* ======== vq_exports_stdzn.def ======== */
/* Standardization definitions: the family's own rows (the rows every kind has are in
** vq_exports_defn.def). Output buffers (whole sizes): names 324 bytes, separators 68, library
** names 4100, metadata file and object names 1028. The item arrays of the zmei rows are not
** null-checked (a null array is taken as no items); compare and prereqs_free take no
** knowledge-base lock (the host keeps both knowledge bases unchanged while compare runs); the
** file and object names are single-handle reads under the shared lock. */
/* vq_stdzn_defn_case_get: Writes into scase the case type applied to the standard form of the
** standardization definition at index; -800 for an index that names none. Any handle, shared
** lock. Null scase: -802. Fills scase. */
VQ_API int vq_stdzn_defn_case_get(vq_session* handle, uint32_t index, uint32_t* scase);
/* vq_stdzn_defn_case_set: Sets the case type applied to the standard form of the standardization
** definition at index; -802 for an unknown case type, -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_case_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_stdzn_defn_case_defn_index_get: Writes into cdefn_index the index of the case definition
** that cases the standard form of the standardization definition at index (-1 for none); -800
** for an index that names none. Any handle, shared lock. Null cdefn_index: -802. Fills
** cdefn_index. */
VQ_API int vq_stdzn_defn_case_defn_index_get(vq_session* handle, uint32_t index, uint32_t* cdefn_index);
/* vq_stdzn_defn_case_defn_index_set: Names the case definition that cases the standard form of
** the standardization definition at index: -1 for none, another index must name a case
** definition of the current locale (its target case is not compared); -800 otherwise. Edit
** handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_case_defn_index_set(vq_session* handle, uint32_t index, uint32_t cdefn_index);
/* vq_stdzn_defn_case_defn_name_get: Writes into name (324 bytes) the name of the case definition
** that cases the standard form of the standardization definition at index, empty for none. Any
** handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_case_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_post_case_get: Writes into scase the case type applied after postprocessing by
** the standardization definition at index; the caller's value stays on failure (-800 for an
** index that names none). Any handle, shared lock. Null scase: -802. Fills scase. */
VQ_API int vq_stdzn_defn_post_case_get(vq_session* handle, uint32_t index, uint32_t* scase);
/* vq_stdzn_defn_post_case_set: Sets the case type applied after postprocessing by the
** standardization definition at index; -802 for an unknown case type, -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_post_case_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_stdzn_defn_post_case_defn_index_get: Writes into cdefn_index the index of the case
** definition applied after postprocessing by the standardization definition at index (-1 for
** none); -800 for an index that names none. Any handle, shared lock. Null cdefn_index: -802.
** Fills cdefn_index. */
VQ_API int vq_stdzn_defn_post_case_defn_index_get(vq_session* handle, uint32_t index, uint32_t* cdefn_index);
/* vq_stdzn_defn_post_case_defn_index_set: Names the case definition applied after postprocessing
** by the standardization definition at index: -1 for none, another index must name a case
** definition of the current locale; -800 otherwise. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_post_case_defn_index_set(vq_session* handle, uint32_t index, uint32_t cdefn_index);
/* vq_stdzn_defn_post_case_defn_name_get: Writes into name (324 bytes) the name of the case
** definition applied after postprocessing by the standardization definition at index, empty for
** none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_stdzn_defn_post_case_defn_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_stdzn_defn_token_case_get: Writes the case type of token token of the standardization
** definition at index into scase; -800 for a token or index that names none. Any handle, shared
** lock. Null scase: -802. Fills scase. */
VQ_API int vq_stdzn_defn_token_case_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* scase);
/* vq_stdzn_defn_token_case_set: Stores the case type of token token of the standardization
** definition at index as given; the token has its own case afterwards and keeps its case
** definition. -800 for a token or index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_token_case_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t value);
/* vq_stdzn_defn_token_case_defn_index_get: Writes into cdefn_index the index of the case
** definition of token token of the standardization definition at index (-1 for none); -800 for a
** token or index that names none. Any handle, shared lock. Null cdefn_index: -802. Fills
** cdefn_index. */
VQ_API int vq_stdzn_defn_token_case_defn_index_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* cdefn_index);
/* vq_stdzn_defn_token_case_defn_index_set: Names the case definition of token token of the
** standardization definition at index: -1 as is, another index must name a case definition of
** the current locale whose target case is the token's case type, else -802; nothing changes on
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_token_case_defn_index_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t cdefn_index);
/* vq_stdzn_defn_token_trim_get: Sets trim to 1 when token token of the standardization
** definition at index is trimmed, else 0; -800 for a token or index that names none. Any handle,
** shared lock. Null trim: -802. Fills trim. */
VQ_API int vq_stdzn_defn_token_trim_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* trim);
/* vq_stdzn_defn_token_trim_set: Stores the trim switch of token token of the standardization
** definition at index as given (the version is not raised); -800 for a token or index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_token_trim_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t value);
/* vq_stdzn_defn_token_trans_regexlib_add: Registers the regex library of that name and appends
** it to the transformation libraries of token token of the standardization definition at index;
** a failure leaves the list as it was, -800 for a token or index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_add(vq_session* handle, uint32_t index, uint32_t token, const char* name);
/* vq_stdzn_defn_token_trans_regexlib_count_get: Writes into count the number of transformation
** regex libraries of token token of the standardization definition at index; -800 for a token or
** index that names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* count);
/* vq_stdzn_defn_token_trans_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the
** name of transformation library position of token token of the standardization definition at
** index (an entry of none writes nothing); -800 beyond the list. Any handle, shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_name_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t position, char* name);
/* vq_stdzn_defn_token_trans_regexlib_name_set: Replaces transformation library position of token
** token of the standardization definition at index with the one of that name; -800 beyond the
** list, the registration's failure. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_stdzn_defn_token_trans_regexlib_name_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t position, const char* name);
/* vq_stdzn_defn_token_trans_regexlibs_delete_all: Gives back every transformation regex library
** of token token of the standardization definition at index, empties the list and raises the
** definition's version; -800 for a token or index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_stdzn_defn_token_trans_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token);
/* vq_stdzn_defn_comments_get: Hands out the comments document of the standardization definition
** at index (null without one); it is the record's own, not a copy, and must not be freed. -800
** for an index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_stdzn_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_stdzn_defn_comments_set: Makes comments the comments document of the standardization
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_stdzn_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_stdzn_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the standardization definition at index; -800 for an index that names none.
** Any handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_stdzn_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_stdzn_defn_datatype_index_set: Stores dtype_index as the data-type index of the
** standardization definition at index, as given without a check; -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_stdzn_defn_deprecated_info_get: Sets deprecated to 1 when the standardization definition at
** index is deprecated and then writes the name of its replacement into replacement (324 bytes);
** -800 for an index that names none. Any handle, shared lock. Null deprecated, replacement:
** -802. Fills deprecated, replacement. */
VQ_API int vq_stdzn_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_stdzn_defn_deprecated_info_set: Stores the deprecated flag of the standardization
** definition at index and, when deprecated and given, the name of its replacement, then raises
** its version text to at least "9.0"; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null replacement: -802. */
VQ_API int vq_stdzn_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_stdzn_defn_editable_flag_get: Sets flag to 1 when the standardization definition at index
** may be edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag:
** -802. Fills flag. */
VQ_API int vq_stdzn_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_stdzn_defn_incomplete_get: Sets incomplete to 1 when the standardization definition at
** index is marked incomplete, else 0; -800 for an index that names none. Any handle, shared
** lock. Null incomplete: -802. Fills incomplete. */
VQ_API int vq_stdzn_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_stdzn_defn_incomplete_set: Stores the incomplete flag of the standardization definition at
** index; clearing it also clears the mark of a definition read as incomplete, so that its file
** is written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_stdzn_defn_incoming_tokenize_defn_index_get: Writes into tok_def_idx the index of the
** definition whose tokens parsed input to the standardization definition at index carries: the
** parse remapping's source parse definition when the remapping has items, else its tokenizing
** definition, and sets is_extract to 1 when that is an extraction definition; -800 for an index
** that names none. Any handle, shared lock. Null is_extract, tok_def_idx: -802. Fills
** is_extract, tok_def_idx. */
VQ_API int vq_stdzn_defn_incoming_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* tok_def_idx);
/* vq_stdzn_defn_parse_defn_token_count_get: Writes into count the number of tokens of the parse
** definition that parsed input to the standardization definition at index carries (the
** remapping's source, else its tokenizing definition), in the definition's own locale; -708
** without one, -800 for an index that names none. Any handle, shared lock. Null count: -802.
** Fills count. */
VQ_API int vq_stdzn_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_stdzn_defn_parse_defn_token_key_get_by_name: Writes into key the key of the token of that
** name of the parse definition that parsed input to the standardization definition at index
** carries, in the definition's own locale; -708 without one, -802 with message 86 when no token
** bears the name. Any handle, shared lock. Null name, key: -802. Fills key. */
VQ_API int vq_stdzn_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* vq_stdzn_defn_token_sep_get: Writes the separator of token token of the standardization
** definition at index into sep (68 bytes; emptied first); -800 for a token or index that names
** none. Any handle, shared lock. Null sep: -802. Fills sep. */
VQ_API int vq_stdzn_defn_token_sep_get(vq_session* handle, uint32_t index, uint32_t token, char* sep);
/* vq_stdzn_defn_token_sep_set: Sets the separator of token token of the standardization
** definition at index, the token taken for change; -800 for a token or index that names none,
** the conversion's code for a text that cannot be read. Edit handles only (-501), shared lock.
** Null sep: -802. */
VQ_API int vq_stdzn_defn_token_sep_set(vq_session* handle, uint32_t index, uint32_t token, const char* sep);
/* vq_stdzn_defn_token_use_sep_flag_get: Sets use_sep to 1 when token token of the
** standardization definition at index uses its separator, else 0; -800 for a token or index that
** names none. Any handle, shared lock. Null use_sep: -802. Fills use_sep. */
VQ_API int vq_stdzn_defn_token_use_sep_flag_get(vq_session* handle, uint32_t index, uint32_t token, uint32_t* use_sep);
/* vq_stdzn_defn_token_use_sep_flag_set: Sets whether token token of the standardization
** definition at index uses its separator; -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_stdzn_defn_token_use_sep_flag_set(vq_session* handle, uint32_t index, uint32_t token, uint32_t flag);
/* vq_stdzn_defn_zmei_compare: Compares the standardization definition at index with the one at
** other_index of the handle other, each in its handle's current locale, and sets result to 0
** (the same), 1 (different settings or lists) or 2 (a different structure or a referenced object
** that differs, the items taken into account; a null item array counts as none); -100 for a null
** other, -800 for an index that names none. Any handle, no lock. Null result: -802. Fills items,
** result. */
VQ_API int vq_stdzn_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_stdzn_defn_zmei_copy: Copies the standardization definition at source_index of the current
** locale of the handle source into this handle's current locale as a new definition named obj
** (empty: the source's name), carrying its data type over and naming the objects the items
** rename, and gives its index in index_dst (-1 on failure; file is not used): 105 when its load
** noted problems, else the load's failure; -100 for a null source, -800 for an index that names
** none. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_stdzn_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_stdzn_defn_zmei_replace: Reads the standardization definition at source_index of the
** current locale of the handle source into the existing definition at index in place (nothing
** renamed). -100 for a null source, -807 with message 181 when another definition of the locale
** has the source's name, -800 for an index that names none. Edit handles only (-501), shared
** lock. Fills items. */
VQ_API int vq_stdzn_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_stdzn_defn_zmei_prereqs_get: Hands out in arr and sz the objects the standardization
** definition at index needs in another knowledge base, as metadata items: its data type, parse
** definition and case definition, then per token its regex libraries, schemes, transformation
** regex libraries and own case definition, then the post-case definition, the parse definitions
** of its remapping and the postprocessing regex library. The array is the caller's, freed with
** vq_stdzn_defn_zmei_prereqs_free; -600 when it cannot be made, -800 for an index that names
** none. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_stdzn_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_stdzn_defn_zmei_prereqs_free: Frees an array of vq_stdzn_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
VQ_API int vq_stdzn_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_stdzn_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the standardization definition at index; -800 for an index that names
** none. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_stdzn_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_stdzn_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** standardization definition at index; -800 for an index that names none. Any handle, shared
** lock. Null buf: -802. Fills buf. */
VQ_API int vq_stdzn_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_patrn.def ======== */
/* Export rows of the family: Pattern analysis. Row format: vq_exports.def. The definition
** family's common operations (add, copy, delete, names, owner, flags, layouts, locks, reload,
** save, unload, write, counts and look-ups) are the per-kind rows of vq_exports_defn.def; the
** rows here are the common settings (comments, data type, deprecation, editable and incomplete
** flags) and the ones that do more than forward with the type number: the regex library of a
** definition, the metadata-item calls, the analysis calls and the info object. */
/* vq_patrn_defn_comments_get: Hands out the comments document of the pattern-analysis definition
** at index (null without one); it is the record's own, not a copy, and must not be freed. -800
** for an index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_patrn_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_patrn_defn_comments_set: Makes comments the comments document of the pattern-analysis
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_patrn_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_patrn_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the pattern-analysis definition at index; -800 for an index that names none.
** Any handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_patrn_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_patrn_defn_datatype_index_set: Stores dtype_index as the data-type index of the
** pattern-analysis definition at index, as given without a check; -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_patrn_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_patrn_defn_deprecated_info_get: Sets deprecated to 1 when the pattern-analysis definition
** at index is deprecated and then writes the name of its replacement into replacement (324
** bytes); -800 for an index that names none. Any handle, shared lock. Null deprecated,
** replacement: -802. Fills deprecated, replacement. */
VQ_API int vq_patrn_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_patrn_defn_deprecated_info_set: Stores the deprecated flag of the pattern-analysis
** definition at index and, when deprecated and given, the name of its replacement, then raises
** its version text to at least "9.0"; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null replacement: -802. */
VQ_API int vq_patrn_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_patrn_defn_editable_flag_get: Sets flag to 1 when the pattern-analysis definition at index
** may be edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag:
** -802. Fills flag. */
VQ_API int vq_patrn_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_patrn_defn_incomplete_get: Sets incomplete to 1 when the pattern-analysis definition at
** index is marked incomplete, else 0; -800 for an index that names none. Any handle, shared
** lock. Null incomplete: -802. Fills incomplete. */
VQ_API int vq_patrn_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_patrn_defn_incomplete_set: Stores the incomplete flag of the pattern-analysis definition at
** index; clearing it also clears the mark of a definition read as incomplete, so that its file
** is written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_patrn_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_patrn_defn_regexlib_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes; emptied first) the
** name of the regex library the pattern-analysis definition at index names, empty without one;
** -800 for an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_patrn_defn_regexlib_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_patrn_defn_regexlib_name_set: Gives the regex library of the pattern-analysis definition at
** index back and registers the one of that name in its place; the registration's failure leaves
** the definition without a library (a library registered before counts as success). -800 for an
** index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_patrn_defn_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_patrn_defn_zmei_compare: Compares the pattern-analysis definition at index with the one at
** other_index of the handle other, each in its handle's current locale, and sets result to 0
** (the same), 1 (different settings or lists) or 2 (a different structure or a referenced object
** that differs, the items taken into account; a null item array counts as none); -100 for a null
** other, -800 for an index that names none. Any handle, no lock. Null result: -802. Fills items,
** result. */
VQ_API int vq_patrn_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_patrn_defn_zmei_copy: Copies the pattern-analysis definition at source_index of the current
** locale of the handle source into this handle's current locale as a new definition named obj
** (empty: the source's name), carrying its data type over and naming the objects the items
** rename, and gives its index in index_dst (-1 on failure; file is not used): 105 when its load
** noted problems, else the load's failure; -100 for a null source, -800 for an index that names
** none. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_patrn_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_patrn_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the pattern-analysis definition at index; -800 for an index that names
** none. Any handle, no lock. Null buf: -802. Fills buf. */
VQ_API int vq_patrn_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_patrn_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** pattern-analysis definition at index; -800 for an index that names none. Any handle, no lock.
** Null buf: -802. Fills buf. */
VQ_API int vq_patrn_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_patrn_defn_zmei_prereqs_free: Frees an array of vq_patrn_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
VQ_API int vq_patrn_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_patrn_defn_zmei_prereqs_get: Hands out in arr and sz the objects the pattern-analysis
** definition at index needs in another knowledge base, as metadata items: its data type when it
** has one, then its regex library. The array is the caller's, freed with
** vq_patrn_defn_zmei_prereqs_free; -600 when it cannot be made, -800 for an index that names
** none. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_patrn_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_patrn_defn_zmei_replace: Reads the pattern-analysis definition at source_index of the
** current locale of the handle source into the existing definition at index in place (nothing
** renamed). -100 for a null source, -807 with message 181 when another definition of the locale
** has the source's name, -800 for an index that names none. Edit handles only (-501), shared
** lock. Fills items. */
VQ_API int vq_patrn_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* ======== vq_exports_patrn.def ======== */
/* The analysis: by name (surfaced only, or surfaced and not), by index, and by index with the
** info object (which may be none). The pattern comes back in the caller's 1028 bytes, in the
** session encoding. */
/* vq_pattern_analyze: Analyzes data under the surfaced pattern-analysis definition of that name
** and writes its character pattern into pattern (1028 bytes); -801 when no definition bears the
** name, -701 for one that is not surfaced, the conversion's code when data cannot be read. Any
** handle, shared lock. Null patrn_defn, data, pattern: -802. Fills pattern. */
VQ_API int vq_pattern_analyze(vq_session* handle, const char* patrn_defn, const char* data, char* pattern);
/* vq_pattern_analyze_nonsurfaced: Analyzes data as vq_pattern_analyze does under the
** pattern-analysis definition of that name, surfaced or not; -801 when none bears the name. Any
** handle, shared lock. Null patrn_defn, data, pattern: -802. Fills pattern. */
VQ_API int vq_pattern_analyze_nonsurfaced(vq_session* handle, const char* patrn_defn, const char* data, char* pattern);
/* vq_pattern_analyze_by_index: Analyzes data as vq_pattern_analyze does under the
** pattern-analysis definition at index; -800 for an index that names none. Any handle, shared
** lock. Null data, pattern: -802. Fills pattern. */
VQ_API int vq_pattern_analyze_by_index(vq_session* handle, uint32_t index, const char* data, char* pattern);
/* vq_pattern_analyze_by_index_with_info: Analyzes data as vq_pattern_analyze_by_index does and,
** when info is given and the definition names a regex library, sets the info's matched flag. Any
** handle, shared lock. Null data, pattern: -802. Fills pattern. */
VQ_API int vq_pattern_analyze_by_index_with_info(vq_session* handle, uint32_t index, const char* data, char* pattern, vq_patrn_info* info);
/* vq_patrn_info_init: Makes a pattern info object with matched 0, which the caller frees with
** vq_patrn_info_free; -600 with patrn_info null without memory. Any handle, no lock. Null
** patrn_info: -802. Fills patrn_info. */
VQ_API int vq_patrn_info_init(vq_session* handle, vq_patrn_info** patrn_info);
/* vq_patrn_info_matched_get: Writes into matched the matched flag of the last analysis made with
** the info: 1 when the definition's regex library matched. Any handle, no lock. Null info,
** matched: -802. Fills matched. */
VQ_API int vq_patrn_info_matched_get(vq_session* handle, vq_patrn_info* info, uint32_t* matched);
/* vq_patrn_info_free: Frees the pattern info; null is accepted. Any handle, no lock. */
VQ_API int vq_patrn_info_free(vq_session* handle, vq_patrn_info* info);
/* ======== vq_exports_match.def ======== */
/* Speller settings of match tokens. The definition and the token are addressed by index in the
** current locale; scheme names come back in the caller's 4100 bytes, in the session encoding.
** Preset levels are 0 High, 1 Medium, 2 Low and 3 Custom. The setters refuse a run-time handle
** and raise the definition's version to at least "9.1". */
/* vq_match_defn_speller_allowed_get: Sets value to 1 when the encoding of the handle's current
** locale has a speller character set, so that a token's speller can be built (else a build fails
** with -603), and 0 when it has none; the first argument is not used. Any handle, shared lock.
** Null value: -802. Fills value. */
VQ_API int vq_match_defn_speller_allowed_get(vq_session* handle, uint32_t unused, uint32_t* value);
/* vq_match_defn_token_speller_case_insensitive_get: Sets value to 1 when the speller of token
** token_index of the match definition at index ignores letter case, else 0; -603 for a token
** without speller settings. Any handle, shared lock. Null value: -802. Fills value. */
VQ_API int vq_match_defn_token_speller_case_insensitive_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* value);
/* vq_match_defn_token_speller_case_insensitive_set: Sets whether the speller of token
** token_index of the match definition at index ignores letter case; the definition configures
** again. -603 for a token without speller settings. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_speller_case_insensitive_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t value);
/* vq_match_defn_token_speller_disable_rezizuz_get: Sets value to 1 when the phonetics libraries
** are skipped on a word the speller of token token_index of the match definition at index
** corrected, else 0; -603 for a token without speller settings. Any handle, shared lock. Null
** value: -802. Fills value. */
VQ_API int vq_match_defn_token_speller_disable_rezizuz_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* value);
/* vq_match_defn_token_speller_disable_rezizuz_set: Sets whether the phonetics libraries are
** skipped on a word the speller of token token_index of the match definition at index corrected;
** -603 for a token without speller settings. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_speller_disable_rezizuz_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t value);
/* vq_match_defn_token_speller_known_words_scheme_get: Writes into sch_name the name of the
** known-words scheme of the speller of token token_index of the match definition at index, empty
** without one; -603 for a token without speller settings. Any handle, shared lock. Null
** sch_name: -802. Fills sch_name. */
VQ_API int vq_match_defn_token_speller_known_words_scheme_get(vq_session* handle, uint32_t index, uint32_t token_index, char* sch_name);
/* vq_match_defn_token_speller_known_words_scheme_set: Registers the scheme of that name as the
** known-words scheme of the speller of token token_index of the match definition at index,
** giving the previous one back; -805 for a name past 1024 characters, the registration's
** failure. Edit handles only (-501), shared lock. Null sch_name: -802. */
VQ_API int vq_match_defn_token_speller_known_words_scheme_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* sch_name);
/* vq_match_defn_token_speller_phonetic_model_scheme_get: Writes into sch_name the name of the
** phonetic-model scheme of the speller of token token_index of the match definition at index,
** empty without one; -603 for a token without speller settings. Any handle, shared lock. Null
** sch_name: -802. Fills sch_name. */
VQ_API int vq_match_defn_token_speller_phonetic_model_scheme_get(vq_session* handle, uint32_t index, uint32_t token_index, char* sch_name);
/* vq_match_defn_token_speller_phonetic_model_scheme_set: Registers the scheme of that name as
** the phonetic-model scheme of the speller of token token_index of the match definition at index
** (an empty name clears it), giving the previous one back; the registration's failure. Edit
** handles only (-501), shared lock. Null sch_name: -802. */
VQ_API int vq_match_defn_token_speller_phonetic_model_scheme_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* sch_name);
/* vq_match_defn_token_speller_preset_params_create: Makes a speller preset record with the
** Medium defaults and phase_count phases, which the caller frees with
** vq_match_defn_token_speller_preset_params_free; -600 with its message, p null, without memory.
** Edit handles only (-501), shared lock. Null p: -802. Fills p. */
VQ_API int vq_match_defn_token_speller_preset_params_create(vq_session* handle, uint32_t phase_count, vq_speller_preset_params** p);
/* vq_match_defn_token_speller_preset_params_free: Frees a speller preset record with its phases.
** Edit handles only (-501), shared lock. Null p: -802. */
VQ_API int vq_match_defn_token_speller_preset_params_free(vq_session* handle, vq_speller_preset_params* p);
/* vq_match_defn_token_speller_preset_params_get: Fills params with the speller preset of level
** (0 High, 1 Medium, 2 Low, 3 Custom) of token token_index of the match definition at index, its
** phases array grown as needed; -800 for a level outside 0 to 3, -603 for a token without
** speller settings, -600 without memory. Any handle, shared lock. Null params: -802. Fills
** params. */
VQ_API int vq_match_defn_token_speller_preset_params_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t level, vq_speller_preset_params* params);
/* vq_match_defn_token_speller_preset_params_set: Stores params as the speller preset of level of
** token token_index of the match definition at index; -800 for a level outside 0 to 3, -802 for
** params with phases counted and none given, -603 for a token without speller settings. Edit
** handles only (-501), shared lock. Null params: -802. */
VQ_API int vq_match_defn_token_speller_preset_params_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t level, const vq_speller_preset_params* params);
/* vq_match_defn_token_speller_selected_preset_level_get: Writes into level the preset level the
** speller of token token_index of the match definition at index uses (3, Custom, on failure);
** -603 for a token without speller settings. Any handle, shared lock. Null level: -802. Fills
** level. */
VQ_API int vq_match_defn_token_speller_selected_preset_level_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* level);
/* vq_match_defn_token_speller_selected_preset_level_set: Selects the preset level (0 to 3) the
** speller of token token_index of the match definition at index uses; -800 for a level outside 0
** to 3, -603 for a token without speller settings. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_speller_selected_preset_level_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t level);
/* vq_match_defn_token_speller_sens_range_get: Writes into low and high the sensitivity range in
** which the speller of token token_index of the match definition at index is used (0 and 0 on
** failure); -603 for a token without speller settings. Any handle, shared lock. Null low, high:
** -802. Fills low, high. */
VQ_API int vq_match_defn_token_speller_sens_range_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* low, uint32_t* high);
/* vq_match_defn_token_speller_sens_range_set: Sets the sensitivity range low to high in which
** the speller of token token_index of the match definition at index is used, as given; -603 for
** a token without speller settings. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_speller_sens_range_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t low, uint32_t high);
/* vq_match_defn_token_speller_used_get: Sets value to 1 when token token_index of the match
** definition at index is spelled, else 0; -800 for a token or index that names none. Any handle,
** shared lock. Null value: -802. Fills value. */
VQ_API int vq_match_defn_token_speller_used_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* value);
/* vq_match_defn_token_speller_used_set: Sets whether token token_index of the match definition
** at index is spelled: turning it on makes the token's speller settings, off frees them; the
** definition configures again. -600 without memory, -800 for a token or index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_speller_used_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t value);
/* ======== vq_exports_match.def ======== */
/* The match info object: made by match_info_init, filled by the runs with info, read by the
** getters below and freed by match_info_free. No knowledge-base lock is taken. A getter first
** writes its start value, then gives -800 at the first index out of range. Texts come back in
** the caller's 1028 bytes (the two code texts: 1024), in the session encoding. */
/* vq_match_info_init: Makes an empty match info, which the runs with info fill and the caller
** frees with vq_match_info_free; -600 with match_info null without memory. Any handle, no lock.
** Null match_info: -802. Fills match_info. */
VQ_API int vq_match_info_init(vq_session* handle, vq_match_info** match_info);
/* vq_match_info_free: Frees the match info with everything it holds; null gives 0. Any handle,
** no lock. */
VQ_API int vq_match_info_free(vq_session* handle, vq_match_info* match_info);
/* vq_match_info_preproc_string_get: Writes the value after preprocessing of the last run into
** value. Any handle, no lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_preproc_string_get(vq_session* handle, vq_match_info* match_info, char* value);
/* vq_match_info_preproc_rgx_info_get: Writes the value after preprocessing regex library
** regexlib into preprocessed_string and sets matched to 1 when it matched; -800 beyond the
** libraries. Any handle, no lock. Null match_info, preprocessed_string, matched: -802. Fills
** preprocessed_string, matched. */
VQ_API int vq_match_info_preproc_rgx_info_get(vq_session* handle, vq_match_info* match_info, uint32_t regexlib, char* preprocessed_string, uint32_t* matched);
/* vq_match_info_any_preproc_rgx_matched_get: Sets matched to 1 when any preprocessing regex
** library matched in the last run, else 0. Any handle, no lock. Null match_info, matched: -802.
** Fills matched. */
VQ_API int vq_match_info_any_preproc_rgx_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* matched);
/* vq_match_info_preproc_scheme_count_get: Writes the number of preprocessing schemes of the last
** run into count. Any handle, no lock. Null match_info, count: -802. Fills count. */
VQ_API int vq_match_info_preproc_scheme_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_preproc_string_get_per_scheme: Writes the value after preprocessing scheme
** scheme into value and sets matched to 1 when it held the value; -800 beyond the schemes. Any
** handle, no lock. Null match_info, matched, value: -802. Fills matched, value. */
VQ_API int vq_match_info_preproc_string_get_per_scheme(vq_session* handle, vq_match_info* match_info, uint32_t scheme, uint32_t* matched, char* value);
/* vq_match_info_any_preproc_scheme_matched_get: Sets value to 1 when any preprocessing scheme
** held the value in the last run, else 0. Any handle, no lock. Null match_info, value: -802.
** Fills value. */
VQ_API int vq_match_info_any_preproc_scheme_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* value);
/* vq_match_info_exact_match_flag_get: Sets flag to 1 when the last run fell back to the exact
** match code, else 0. Any handle, no lock. Null info, flag: -802. Fills flag. */
VQ_API int vq_match_info_exact_match_flag_get(vq_session* handle, vq_match_info* info, uint32_t* flag);
/* vq_match_info_no_solution_flag_get: Sets flag to 1 when the value of the last run had no parse
** solution, else 0. Any handle, no lock. Null info, flag: -802. Fills flag. */
VQ_API int vq_match_info_no_solution_flag_get(vq_session* handle, vq_match_info* info, uint32_t* flag);
/* vq_match_info_token_count_get: Writes the number of tokens the last run's tokenizing gave into
** count. Any handle, no lock. Null match_info, count: -802. Fills count. */
VQ_API int vq_match_info_token_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_token_name_get: Writes the name of token token of the last run into name; -800
** beyond the tokens. Any handle, no lock. Null match_info, name: -802. Fills name. */
VQ_API int vq_match_info_token_name_get(vq_session* handle, vq_match_info* match_info, uint32_t token, char* name);
/* vq_match_info_token_value_get: Writes the text of token token of the last run into value; -800
** beyond the tokens. Any handle, no lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t token, char* value);
/* vq_match_info_sig_token_count_get: Writes into count the number of the definition's tokens
** (significant tokens) the last run coded. Any handle, no lock. Null match_info, count: -802.
** Fills count. */
VQ_API int vq_match_info_sig_token_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_sig_token_name_get: Writes the name of significant token sig_token into name;
** -800 beyond them. Any handle, no lock. Null match_info, name: -802. Fills name. */
VQ_API int vq_match_info_sig_token_name_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* name);
/* vq_match_info_sig_token_value_get: Writes the text of significant token sig_token into value;
** -800 beyond them. Any handle, no lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_sig_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_normal_token_value_get: Writes the normalized text of significant token
** sig_token into value; -800 beyond them. Any handle, no lock. Null match_info, value: -802.
** Fills value. */
VQ_API int vq_match_info_normal_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_noise_token_value_get: Writes the text of significant token sig_token after its
** noise vocabularies into value; -800 beyond them. Any handle, no lock. Null match_info, value:
** -802. Fills value. */
VQ_API int vq_match_info_noise_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_token_all_noise_flag_get: Sets flag to 1 when every word of significant token
** sig_token was noise, else 0; -800 beyond them. Any handle, no lock. Null match_info, flag:
** -802. Fills flag. */
VQ_API int vq_match_info_token_all_noise_flag_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* flag);
/* vq_match_info_stdz_token_value_get: Writes the standardized text of significant token
** sig_token into value; -800 beyond them. Any handle, no lock. Null match_info, value: -802.
** Fills value. */
VQ_API int vq_match_info_stdz_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_trans_token_value_get: Writes the transformed text of significant token
** sig_token into value; -800 beyond them. Any handle, no lock. Null match_info, value: -802.
** Fills value. */
VQ_API int vq_match_info_trans_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_phtx_token_value_get: Writes the phonetic text of significant token sig_token
** into value; -800 beyond them. Any handle, no lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_phtx_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, char* value);
/* vq_match_info_morph_analyzer_info_get: Hands out the morphological analysis of significant
** token sig_token, which stays the match info's; -800 beyond them. Any handle, no lock. Null
** match_info, info: -802. Fills info. */
VQ_API int vq_match_info_morph_analyzer_info_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, vq_morph_analyzer_info** info);
/* vq_match_info_token_norm_regex_count_get: Writes into count the number of normalization regex
** libraries of significant token sig_token; -800 beyond them. Any handle, no lock. Null
** match_info, count: -802. Fills count. */
VQ_API int vq_match_info_token_norm_regex_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_noise_vocab_count_get: Writes into count the number of noise vocabularies
** of significant token sig_token; -800 beyond them. Any handle, no lock. Null match_info, count:
** -802. Fills count. */
VQ_API int vq_match_info_token_noise_vocab_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_stdz_scheme_count_get: Writes into count the number of standardization
** schemes of significant token sig_token; -800 beyond them. Any handle, no lock. Null
** match_info, count: -802. Fills count. */
VQ_API int vq_match_info_token_stdz_scheme_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_trans_regex_count_get: Writes into count the number of transformation
** regex libraries of significant token sig_token; -800 beyond them. Any handle, no lock. Null
** match_info, count: -802. Fills count. */
VQ_API int vq_match_info_token_trans_regex_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_token_rezizuz_count_get: Writes into count the number of phonetics libraries of
** significant token sig_token; -800 beyond them. Any handle, no lock. Null match_info, count:
** -802. Fills count. */
VQ_API int vq_match_info_token_rezizuz_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* count);
/* vq_match_info_spell_suggestion_count_get: Writes into count the number of speller suggestions
** of significant token sig_token under rule slot rule_slot; -800 beyond either. Any handle, no
** lock. Null match_info, count: -802. Fills count. */
VQ_API int vq_match_info_spell_suggestion_count_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t* count);
/* vq_match_info_spell_token_value_get: Writes speller candidate candidate of significant token
** sig_token under rule slot rule_slot into value, with its weight before scoring and its score;
** -800 beyond any of them. Any handle, no lock. Null match_info, value, prewt, score: -802.
** Fills value, prewt, score. */
VQ_API int vq_match_info_spell_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t candidate, char* value, double* prewt, double* score);
/* vq_match_info_match_uppercased_token_value_get: Writes the upper-cased text of candidate
** candidate of significant token sig_token under rule slot rule_slot into value, with its score;
** -800 beyond any of them. Any handle, no lock. Null match_info, value, score: -802. Fills
** value, score. */
VQ_API int vq_match_info_match_uppercased_token_value_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t candidate, char* value, double* score);
/* vq_match_info_token_rezizuz_skipped_get: Sets value to 1 when the phonetics libraries were
** skipped on candidate candidate of significant token sig_token under rule slot rule_slot, else
** 0; -800 beyond any of them. Any handle, no lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_token_rezizuz_skipped_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t rule_slot, uint32_t candidate, uint32_t* value);
/* vq_match_info_normal_token_value_get_per_regex: Writes the text of candidate candidate of
** significant token sig_token after normalization library regexlib under rule slot rule_slot
** into value, whether it matched and the score; -800 beyond any of them. Any handle, no lock.
** Null match_info, matched, value, score: -802. Fills matched, value, score. */
VQ_API int vq_match_info_normal_token_value_get_per_regex(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t regexlib, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_noise_token_value_get_per_vocab: Writes the text of candidate candidate of
** significant token sig_token after noise vocabulary vocab under rule slot rule_slot into value,
** whether it matched and the score; -800 beyond any of them. Any handle, no lock. Null
** match_info, matched, value, score: -802. Fills matched, value, score. */
VQ_API int vq_match_info_noise_token_value_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_token_all_noise_flag_get_per_vocab: Sets flag to 1 when noise vocabulary vocab
** found every word of candidate candidate of significant token sig_token under rule slot
** rule_slot, else 0; -800 beyond any of them. Any handle, no lock. Null match_info, flag: -802.
** Fills flag. */
VQ_API int vq_match_info_token_all_noise_flag_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t* flag);
/* vq_match_info_filtered_word_count_get_per_vocab: Writes into value the number of words noise
** vocabulary vocab filtered out of candidate candidate of significant token sig_token under rule
** slot rule_slot; -800 beyond any of them. Any handle, no lock. Null match_info, value: -802.
** Fills value. */
VQ_API int vq_match_info_filtered_word_count_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t* value);
/* vq_match_info_filtered_word_get_per_vocab: Writes filtered word word of noise vocabulary vocab
** for candidate candidate of significant token sig_token under rule slot rule_slot into value;
** -800 beyond any of them. Any handle, no lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_filtered_word_get_per_vocab(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t vocab, uint32_t rule_slot, uint32_t candidate, uint32_t word, char* value);
/* vq_match_info_stdz_token_value_get_per_scheme: Writes the text of candidate candidate of
** significant token sig_token after standardization scheme scheme under rule slot rule_slot into
** value, whether it matched and the score; -800 beyond any of them. Any handle, no lock. Null
** match_info, matched, value, score: -802. Fills matched, value, score. */
VQ_API int vq_match_info_stdz_token_value_get_per_scheme(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t scheme, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_trans_token_value_get_per_regex: Writes the text of candidate candidate of
** significant token sig_token after transformation library regexlib under rule slot rule_slot
** into value, whether it matched and the score; -800 beyond any of them. Any handle, no lock.
** Null match_info, matched, value, score: -802. Fills matched, value, score. */
VQ_API int vq_match_info_trans_token_value_get_per_regex(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t regexlib, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_phtx_token_value_get_per_rezizuz: Writes the text of candidate candidate of
** significant token sig_token after phonetics library library under rule slot rule_slot into
** value, whether it matched and the score; -800 beyond any of them. Any handle, no lock. Null
** match_info, matched, value, score: -802. Fills matched, value, score. */
VQ_API int vq_match_info_phtx_token_value_get_per_rezizuz(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t library, uint32_t rule_slot, uint32_t candidate, uint32_t* matched, char* value, double* score);
/* vq_match_info_any_regex_matched_per_token_get: Sets value to 1 when any normalization regex
** library matched significant token sig_token, else 0; -800 beyond them. Any handle, no lock.
** Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_any_regex_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_noise_vocab_matched_per_token_get: Sets value to 1 when any noise vocabulary
** matched significant token sig_token, else 0; -800 beyond them. Any handle, no lock. Null
** match_info, value: -802. Fills value. */
VQ_API int vq_match_info_any_noise_vocab_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_stdz_scheme_matched_per_token_get: Sets value to 1 when any standardization
** scheme held significant token sig_token, else 0; -800 beyond them. Any handle, no lock. Null
** match_info, value: -802. Fills value. */
VQ_API int vq_match_info_any_stdz_scheme_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_trans_regex_matched_per_token_get: Sets value to 1 when any transformation
** regex library matched significant token sig_token, else 0; -800 beyond them. Any handle, no
** lock. Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_any_trans_regex_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_any_phtx_matched_per_token_get: Sets value to 1 when any phonetics library
** rewrote significant token sig_token, else 0; -800 beyond them. Any handle, no lock. Null
** match_info, value: -802. Fills value. */
VQ_API int vq_match_info_any_phtx_matched_per_token_get(vq_session* handle, vq_match_info* match_info, uint32_t sig_token, uint32_t* value);
/* vq_match_info_token_rule_count_get: Writes into count the number of rule slots of the last
** run: the combination rules and the default combination. Any handle, no lock. Null match_info,
** count: -802. Fills count. */
VQ_API int vq_match_info_token_rule_count_get(vq_session* handle, vq_match_info* match_info, uint32_t* count);
/* vq_match_info_token_rule_info_get: Sets matched to 1 when the combination in rule slot
** rule_slot matched and writes its score; -800 beyond the rule slots. Any handle, no lock. Null
** match_info, matched, score: -802. Fills matched, score. */
VQ_API int vq_match_info_token_rule_info_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t* matched, double* score);
/* vq_match_info_any_token_rule_matched_get: Sets nondefault_matched to 1 when any combination
** rule matched and default_matched when the default combination did. Any handle, no lock. Null
** match_info, nondefault_matched, default_matched: -802. Fills nondefault_matched,
** default_matched. */
VQ_API int vq_match_info_any_token_rule_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* nondefault_matched, uint32_t* default_matched);
/* vq_match_info_token_default_rule_matched_get: Sets matched to 1 when the default combination
** matched in the last run, else 0. Any handle, no lock. Null match_info, matched: -802. Fills
** matched. */
VQ_API int vq_match_info_token_default_rule_matched_get(vq_session* handle, vq_match_info* match_info, uint32_t* matched);
/* vq_match_info_position_get: Writes into replace the token that rule slot rule_slot put at the
** position of significant token sig_token (-1 for none); -800 beyond either. Any handle, no
** lock. Null match_info, replace: -802. Fills replace. */
VQ_API int vq_match_info_position_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t sig_token, int32_t* replace);
/* vq_match_info_output_suggestion_count_get: Writes into count the number of output entries of
** rule slot rule_slot; -800 beyond the rule slots. Any handle, no lock. Null match_info, count:
** -802. Fills count. */
VQ_API int vq_match_info_output_suggestion_count_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t* count);
/* vq_match_info_unencoded_string_get: Writes output entry entry of rule slot rule_slot before
** encoding into value (1024 bytes); -800 beyond either. Any handle, no lock. Null match_info,
** value: -802. Fills value. */
VQ_API int vq_match_info_unencoded_string_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, char* value);
/* vq_match_info_encoded_string_get: Writes output entry entry of rule slot rule_slot, encoded,
** into value (1024 bytes); -800 beyond either. Any handle, no lock. Null match_info, value:
** -802. Fills value. */
VQ_API int vq_match_info_encoded_string_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, char* value);
/* vq_match_info_encoded_string_isdup_get: Sets value to 1 when output entry entry of rule slot
** rule_slot duplicates an earlier code, else 0; -800 beyond either. Any handle, no lock. Null
** match_info, value: -802. Fills value. */
VQ_API int vq_match_info_encoded_string_isdup_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, uint32_t* value);
/* vq_match_info_match_string_passed_get: Sets value to 1 when output entry entry of rule slot
** rule_slot passed the final score threshold, else 0; -800 beyond either. Any handle, no lock.
** Null match_info, value: -802. Fills value. */
VQ_API int vq_match_info_match_string_passed_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, uint32_t* value);
/* vq_match_info_string_score_get: Writes the score of output entry entry of rule slot rule_slot
** into value; -800 beyond either. Any handle, no lock. Null match_info, value: -802. Fills
** value. */
VQ_API int vq_match_info_string_score_get(vq_session* handle, vq_match_info* match_info, uint32_t rule_slot, uint32_t entry, double* value);
/* ======== vq_exports_match.def ======== */
/* Match codes: the encoding of a code in place, and the caller's multicode output of a
** definition found by name, surfaced or not. */
/* vq_match_encode: Encodes the match code in matchcode in place through the engine's
** substitution table and answers the length in bytes of the result (0 for an empty code); no
** failure code. Any handle, shared lock. Null matchcode: -802. Fills matchcode. */
VQ_API int vq_match_encode(vq_session* handle, char* matchcode);
/* vq_match_multicode_output_create: Makes a multicode output with room for every entry the match
** definition named match_defn (surfaced or not) can give, which the caller frees with
** vq_match_multicode_output_destroy; -600 with its message without memory, the definition's
** look-up failure otherwise. Any handle, shared lock. Null match_defn, output: -802. Fills
** output. */
VQ_API int vq_match_multicode_output_create(vq_session* handle, const char* match_defn, vq_match_multicode_output* output);
/* vq_match_multicode_output_destroy: Frees a multicode output of
** vq_match_multicode_output_create; none gives 0. Any handle, shared lock. */
VQ_API int vq_match_multicode_output_destroy(vq_session* handle, vq_match_multicode_output output);
/* ======== vq_exports_match.def ======== */
/* Editing of match definitions: the common settings, the threshold, the code length and the
** sort-words flag, the tokens' sensitivity table, category upper-casing and default categories
** (abbreviations in the caller's 128 bytes), and the combination rules (texts in and out through
** 1028 bytes). Of the match definition at index (-800 for an index, token, rule, condition or
** entry that names none): each _get fills its value (texts emptied first), each _set stores it
** under the definition's write lock and raises its version as the setting needs (a failed raise
** leaves the value as it was). */
/* vq_match_defn_comments_get: Hands out the comments document of the match definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_match_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_match_defn_comments_set: Makes comments the comments document of the match definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_match_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_match_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the match definition at index; -800 for an index that names none. Any handle,
** shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_match_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_match_defn_datatype_index_set: Stores dtype_index as the data-type index of the match
** definition at index, as given without a check; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_match_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_match_defn_deprecated_info_get: Sets deprecated to 1 when the match definition at index is
** deprecated and then writes the name of its replacement into replacement (324 bytes); -800 for
** an index that names none. Any handle, shared lock. Null deprecated, replacement: -802. Fills
** deprecated, replacement. */
VQ_API int vq_match_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_match_defn_deprecated_info_set: Stores the deprecated flag of the match definition at index
** and, when deprecated and given, the name of its replacement, then raises its version text to
** at least "9.0"; -800 for an index that names none. Edit handles only (-501), shared lock. Null
** replacement: -802. */
VQ_API int vq_match_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_match_defn_editable_flag_get: Sets flag to 1 when the match definition at index may be
** edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag: -802.
** Fills flag. */
VQ_API int vq_match_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_match_defn_incomplete_get: Sets incomplete to 1 when the match definition at index is
** marked incomplete, else 0; -800 for an index that names none. Any handle, shared lock. Null
** incomplete: -802. Fills incomplete. */
VQ_API int vq_match_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_match_defn_incomplete_set: Stores the incomplete flag of the match definition at index;
** clearing it also clears the mark of a definition read as incomplete, so that its file is
** written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_match_defn_incoming_tokenize_defn_index_get: Writes into tok_def_idx the index of the
** definition whose tokens parsed input to the match definition at index carries: the parse
** remapping's source parse definition when the remapping has items, else its tokenizing
** definition, and sets is_extract to 1 when that is an extraction definition; -800 for an index
** that names none. Any handle, shared lock. Null is_extract, tok_def_idx: -802. Fills
** is_extract, tok_def_idx. */
VQ_API int vq_match_defn_incoming_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* tok_def_idx);
/* vq_match_defn_final_score_threshold_get: Writes into thresh the final score a candidate code
** needs under the match definition at index; -800 for an index that names none. Any handle,
** shared lock. Null thresh: -802. Fills thresh. */
VQ_API int vq_match_defn_final_score_threshold_get(vq_session* handle, uint32_t index, double* thresh);
/* vq_match_defn_final_score_threshold_set: Sets the final score threshold of the match
** definition at index, raising its version first (a failed raise leaves the threshold as it
** was); -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_final_score_threshold_set(vq_session* handle, uint32_t index, double thresh);
/* vq_match_defn_matchcode_length_get: Writes into len the code length of the match definition at
** index: four times the definition's length in characters; -800 for an index that names none.
** Any handle, shared lock. Null len: -802. Fills len. */
VQ_API int vq_match_defn_matchcode_length_get(vq_session* handle, uint32_t index, uint32_t* len);
/* vq_match_defn_sort_words_flag_get: Sets sort_words to 1 when the words of token token_index of
** the match definition at index are sorted before coding, else 0; -800 for a token or index that
** names none. Any handle, shared lock. Null sort_words: -802. Fills sort_words. */
VQ_API int vq_match_defn_sort_words_flag_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* sort_words);
/* vq_match_defn_sort_words_flag_set: Sets whether the words of token token_index of the match
** definition at index are sorted before coding; the flag stays stored when the version raise
** fails. -800 for a token or index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_sort_words_flag_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t flag);
/* vq_match_defn_weight_score_by_sensitivity_get: Writes into val whether the candidates' scores
** of the match definition at index are weighted by sensitivity; -800 for an index that names
** none. Any handle, shared lock. Null val: -802. Fills val. */
VQ_API int vq_match_defn_weight_score_by_sensitivity_get(vq_session* handle, uint32_t index, uint32_t* val);
/* vq_match_defn_weight_score_by_sensitivity_set: Sets whether the candidates' scores of the
** match definition at index are weighted by sensitivity; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_weight_score_by_sensitivity_set(vq_session* handle, uint32_t index, uint32_t val);
/* vq_match_defn_token_sensitivity_info_get: Writes the sensitivity, start and stop of row
** sens_index of the sensitivity table of token token_index of the match definition at index;
** -800 for a row, token or index that names none. Any handle, shared lock. Null sense, start,
** stop: -802. Fills sense, start, stop. */
VQ_API int vq_match_defn_token_sensitivity_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t sens_index, uint32_t* sense, uint32_t* start, uint32_t* stop);
/* vq_match_defn_token_sensitivity_info_set: Sets the start and stop of row sens_index of the
** sensitivity table of token token_index of the match definition at index; the code length then
** follows the largest stop of every active token, never below the default. -800 for a row, token
** or index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_sensitivity_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t sens_index, uint32_t start, uint32_t stop);
/* vq_match_defn_token_cat_automatic_uppercasing_get: Sets auto_upper to 1 when the categories of
** token token_index of the match definition at index are upper-cased, else 0; -800 for a token
** or index that names none. Any handle, shared lock. Null auto_upper: -802. Fills auto_upper. */
VQ_API int vq_match_defn_token_cat_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* auto_upper);
/* vq_match_defn_token_cat_automatic_uppercasing_set: Sets whether the categories of token
** token_index of the match definition at index are upper-cased; -800 for a token or index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_cat_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t auto_upper);
/* vq_match_defn_token_default_category_add: Appends a default category with the default
** likelihood and no abbreviation yet to token token_index of the match definition at index and
** gives its position in cat_idx; -800 for a token or index that names none. Edit handles only
** (-501), shared lock. Null cat_idx: -802. Fills cat_idx. */
VQ_API int vq_match_defn_token_default_category_add(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* cat_idx);
/* vq_match_defn_token_default_category_count_get: Writes into count the number of default
** categories of token token_index of the match definition at index; -800 for a token or index
** that names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_default_category_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_default_category_delete: Removes default category position of token
** token_index of the match definition at index; -800 beyond the list. Edit handles only (-501),
** shared lock. */
VQ_API int vq_match_defn_token_default_category_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_default_category_info_get: Writes the abbreviation (128 bytes) and
** likelihood of default category position of token token_index of the match definition at index;
** -800 beyond the list. Any handle, shared lock. Null abbrev, like: -802. Fills abbrev, like. */
VQ_API int vq_match_defn_token_default_category_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* abbrev, uint32_t* like);
/* vq_match_defn_token_default_category_info_set: Sets the abbreviation and likelihood of default
** category position of token token_index of the match definition at index; -802 for a likelihood
** refused, -800 beyond the list. Edit handles only (-501), shared lock. Null abbrev: -802. */
VQ_API int vq_match_defn_token_default_category_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* abbrev, uint32_t like);
/* vq_match_defn_token_default_categories_delete_all: Empties the default categories of token
** token_index of the match definition at index; -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_default_categories_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_combination_rule_add: Appends an empty token combination rule to the match
** definition at index and gives its position in rule_index, raising the definition's version to
** "9.0"; -600 without memory, -800 for an index that names none. Edit handles only (-501),
** shared lock. Null rule_index: -802. Fills rule_index. */
VQ_API int vq_match_defn_token_combination_rule_add(vq_session* handle, uint32_t index, uint32_t* rule_index);
/* vq_match_defn_token_combination_rule_count_get: Writes into count the number of token
** combination rules of the match definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_combination_rule_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_token_combination_rules_delete_all: Drops every token combination rule of the
** match definition at index; -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_match_defn_token_combination_rules_delete_all(vq_session* handle, uint32_t index);
/* vq_match_defn_token_combination_rule_condition_add: Appends a condition (token, category,
** likelihood, negate switch) to rule rule_index of the match definition at index and gives its
** position in cond_index; -800 for a rule that names none, -600 without memory, else the first
** conversion warning. Edit handles only (-501), shared lock. Null token, cat, cond_index: -802.
** Fills cond_index. */
VQ_API int vq_match_defn_token_combination_rule_condition_add(vq_session* handle, uint32_t index, uint32_t rule_index, const char* token, const char* cat, uint32_t like, uint32_t negate, uint32_t* cond_index);
/* vq_match_defn_token_combination_rule_condition_get: Writes the token and category (1028 bytes
** each), likelihood and negate switch of condition cond_index of rule rule_index of the match
** definition at index; -800 for a condition or rule that names none. Any handle, shared lock.
** Null token, cat, like, negate: -802. Fills token, cat, like, negate. */
VQ_API int vq_match_defn_token_combination_rule_condition_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t cond_index, char* token, char* cat, uint32_t* like, uint32_t* negate);
/* vq_match_defn_token_combination_rule_condition_set: Replaces the token, category, likelihood
** and negate switch of condition cond_index of rule rule_index of the match definition at index;
** -800 for a condition or rule that names none. Edit handles only (-501), shared lock. Null
** token, cat: -802. */
VQ_API int vq_match_defn_token_combination_rule_condition_set(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t cond_index, const char* token, const char* cat, uint32_t like, uint32_t negate);
/* vq_match_defn_token_combination_rule_conditions_count_get: Writes into count the number of
** conditions of rule rule_index of the match definition at index; -800 for a rule that names
** none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_combination_rule_conditions_count_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t* count);
/* vq_match_defn_token_combination_rule_conditions_delete_all: Drops every condition of rule
** rule_index of the match definition at index; -800 for a rule that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_match_defn_token_combination_rule_conditions_delete_all(vq_session* handle, uint32_t index, uint32_t rule_index);
/* vq_match_defn_token_combination_rule_position_get: Writes into token (1028 bytes) the token
** that rule rule_index of the match definition at index puts at position; -802 for a position
** without an entry, -800 for a rule that names none. Any handle, shared lock. Null position,
** token: -802. Fills token. */
VQ_API int vq_match_defn_token_combination_rule_position_get(vq_session* handle, uint32_t index, uint32_t rule_index, const char* position, char* token);
/* vq_match_defn_token_combination_rule_position_set: Sets the token that rule rule_index of the
** match definition at index puts at position; an index out of range, a position without an entry
** or a text that cannot be read changes nothing and still gives 0. Edit handles only (-501),
** shared lock. Null position, token: -802. */
VQ_API int vq_match_defn_token_combination_rule_position_set(vq_session* handle, uint32_t index, uint32_t rule_index, const char* position, const char* token);
/* vq_match_defn_token_combination_rule_sensitivities_get: Writes into sens_lo and sens_hi the
** sensitivity range in which rule rule_index of the match definition at index applies; -800 for
** a rule that names none. Any handle, shared lock. Null sens_lo, sens_hi: -802. Fills sens_lo,
** sens_hi. */
VQ_API int vq_match_defn_token_combination_rule_sensitivities_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t* sens_lo, uint32_t* sens_hi);
/* vq_match_defn_token_combination_rule_sensitivities_set: Sets the sensitivity range sens_lo to
** sens_hi in which rule rule_index of the match definition at index applies; -800 for a rule
** that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_combination_rule_sensitivities_set(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t sens_lo, uint32_t sens_hi);
/* vq_match_defn_token_combination_rule_used_get: Writes into val whether rule rule_index of the
** match definition at index is used; -800 for a rule that names none. Any handle, shared lock.
** Null val: -802. Fills val. */
VQ_API int vq_match_defn_token_combination_rule_used_get(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t* val);
/* vq_match_defn_token_combination_rule_used_set: Sets whether rule rule_index of the match
** definition at index is used (also on a run-time handle), raising its version to "9.1"; -800
** for a rule that names none. Any handle, shared lock. */
VQ_API int vq_match_defn_token_combination_rule_used_set(vq_session* handle, uint32_t index, uint32_t rule_index, uint32_t val);
/* vq_match_defn_token_combination_rule_weight_get: Writes into wt the weight of rule rule_index
** of the match definition at index; -800 for a rule that names none. Any handle, shared lock.
** Null wt: -802. Fills wt. */
VQ_API int vq_match_defn_token_combination_rule_weight_get(vq_session* handle, uint32_t index, uint32_t rule_index, double* wt);
/* vq_match_defn_token_combination_rule_weight_set: Sets the weight of rule rule_index of the
** match definition at index (also on a run-time handle); -800 for a rule that names none. Any
** handle, shared lock. */
VQ_API int vq_match_defn_token_combination_rule_weight_set(vq_session* handle, uint32_t index, uint32_t rule_index, double wt);
/* vq_match_defn_token_combination_default_rule_weight_get: Writes into val the weight of the
** default combination of the match definition at index; -800 for an index that names none. Any
** handle, shared lock. Null val: -802. Fills val. */
VQ_API int vq_match_defn_token_combination_default_rule_weight_get(vq_session* handle, uint32_t index, uint32_t* val);
/* vq_match_defn_token_combination_default_rule_weight_set: Sets the weight of the default
** combination of the match definition at index; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_match_defn_token_combination_default_rule_weight_set(vq_session* handle, uint32_t index, uint32_t val);
/* vq_match_defn_token_combination_skip_default_app_get: Writes into def whether the match
** definition at index skips the default combination when a rule applied; -800 for an index that
** names none. Any handle, shared lock. Null def: -802. Fills def. */
VQ_API int vq_match_defn_token_combination_skip_default_app_get(vq_session* handle, uint32_t index, uint32_t* def);
/* vq_match_defn_token_combination_skip_default_app_set: Sets whether the match definition at
** index skips the default combination when a rule applied; -800 for an index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_combination_skip_default_app_set(vq_session* handle, uint32_t index, uint32_t def);
/* vq_match_defn_token_combination_skip_default_def_get: Writes into def whether the match
** definition at index skips the default combination when rules are defined; -800 for an index
** that names none. Any handle, shared lock. Null def: -802. Fills def. */
VQ_API int vq_match_defn_token_combination_skip_default_def_get(vq_session* handle, uint32_t index, uint32_t* def);
/* vq_match_defn_token_combination_skip_default_def_set: Sets whether the match definition at
** index skips the default combination when rules are defined; -800 for an index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_combination_skip_default_def_set(vq_session* handle, uint32_t index, uint32_t def);
/* ======== vq_exports_match.def ======== */
/* Match-code runs. Each computes the match codes of a text (or of parsed token records) under a
** match definition named surfaced, by any name or by index in the current locale, at one or more
** sensitivities; codes come back encoded in the session encoding in buffers of (code length + 1)
** x 4 bytes, or as candidate lists in multicode outputs. Also the exact code of a text and the
** highest sensitivity at which two texts share a code. */
/* vq_match: Writes the match code of data at one sensitivity under the surfaced match definition
** of that name into matchcode (1028 bytes hold any definition's code), after filling it with the
** placeholder. -801 when no surfaced definition bears the name, -301 when the definition lacks a
** part its run needs, -800 when the code does not fit, the conversion's code when data cannot be
** read. Any handle, shared lock. Null match_defn, data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode);
/* vq_match_nonsurfaced: Computes the match code of data at sensitivity under the match
** definition of that name, surfaced or not, and writes the code into matchcode (1028 bytes).
** -801 when none bears the name, -301 when the definition lacks a part its run needs, 101 when
** the text had no parse solution. Any handle, shared lock. Null match_defn, data, matchcode:
** -802. Fills matchcode. */
VQ_API int vq_match_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode);
/* vq_match_by_index: Computes the match code of data at sensitivity under the match definition
** at defn_index and writes the code into matchcode (1028 bytes). -800 for an index that names
** none, -301 when the definition lacks a part its run needs, 101 when the text had no parse
** solution. Any handle, shared lock. Null data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_by_index(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, char* matchcode);
/* vq_match_with_info: Computes the match code of data at sensitivity under the surfaced match
** definition of that name and writes the code into matchcode (1028 bytes); when match_info is
** given it records each stage of the run. -801 when no definition bears the name, -701 for one
** that is not surfaced, -301 when the definition lacks a part its run needs, 101 when the text
** had no parse solution. Any handle, shared lock. Null match_defn, data, matchcode: -802. Fills
** matchcode. */
VQ_API int vq_match_with_info(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode, vq_match_info* match_info);
/* vq_match_with_info_nonsurfaced: Computes the match code of data at sensitivity under the match
** definition of that name, surfaced or not, and writes the code into matchcode (1028 bytes);
** when match_info is given it records each stage of the run. -801 when none bears the name, -301
** when the definition lacks a part its run needs, 101 when the text had no parse solution. Any
** handle, shared lock. Null match_defn, data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_with_info_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, char* matchcode, vq_match_info* match_info);
/* vq_match_by_index_with_info: Computes the match code of data at sensitivity under the match
** definition at defn_index and writes the code into matchcode (1028 bytes); when match_info is
** given it records each stage of the run. -800 for an index that names none, -301 when the
** definition lacks a part its run needs, 101 when the text had no parse solution. Any handle,
** shared lock. Null data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_by_index_with_info(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, char* matchcode, vq_match_info* match_info);
/* vq_match_multiple_sens: Computes the match codes of data at each of the num_sens sensitivities
** under the surfaced match definition of that name and writes one code per sensitivity into the
** caller's buffers matchcodes. -801 when no definition bears the name, -701 for one that is not
** surfaced, -301 when the definition lacks a part its run needs, 101 when the text had no parse
** solution. Any handle, shared lock. Null match_defn, sensitivities, data, matchcodes: -802.
** Fills matchcodes. */
VQ_API int vq_match_multiple_sens(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const char* data, char** matchcodes);
/* vq_match_multiple_sens_by_index: Computes the match codes of data at each of the num_sens
** sensitivities under the match definition at defn_index and writes one code per sensitivity
** into the caller's buffers matchcodes. -800 for an index that names none, -301 when the
** definition lacks a part its run needs, 101 when the text had no parse solution. Any handle,
** shared lock. Null sensitivities, data, matchcodes: -802. Fills matchcodes. */
VQ_API int vq_match_multiple_sens_by_index(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const char* data, char** matchcodes);
/* vq_match_multicode: As vq_match, giving every code the definition's rules make (one per
** combination of token candidates) in the output made by vq_match_multicode_output_create, *num
** the entries written. -802 when the output is smaller than the definition's entries in use; the
** failures of vq_match otherwise. Any handle, shared lock. Null match_defn, data, matchcodes,
** num: -802. Fills matchcodes, num. */
VQ_API int vq_match_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_multicode_nonsurfaced: Computes the match codes of data at sensitivity under the
** match definition of that name, surfaced or not, and writes the candidate codes into the
** multicode output matchcodes (made by vq_match_multicode_output_create) and the entries written
** into num. -801 when none bears the name, -802 when the output is smaller than the definition's
** entries in use, -301 when the definition lacks a part its run needs, 101 when the text had no
** parse solution. Any handle, shared lock. Null match_defn, data, matchcodes, num: -802. Fills
** matchcodes, num. */
VQ_API int vq_match_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_by_index_multicode: Computes the match codes of data at sensitivity under the match
** definition at defn_index and writes the candidate codes into the multicode output matchcodes
** (made by vq_match_multicode_output_create) and the entries written into num. -800 for an index
** that names none, -802 when the output is smaller than the definition's entries in use, -301
** when the definition lacks a part its run needs, 101 when the text had no parse solution. Any
** handle, shared lock. Null data, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_by_index_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_with_info_multicode: Computes the match codes of data at sensitivity under the
** surfaced match definition of that name and writes the candidate codes into the multicode
** output matchcodes (made by vq_match_multicode_output_create) and the entries written into num;
** when match_info is given it records each stage of the run. -801 when no definition bears the
** name, -701 for one that is not surfaced, -802 when the output is smaller than the definition's
** entries in use, -301 when the definition lacks a part its run needs, 101 when the text had no
** parse solution. Any handle, shared lock. Null match_defn, data, matchcodes, num: -802. Fills
** matchcodes, num. */
VQ_API int vq_match_with_info_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_with_info_multicode_nonsurfaced: Computes the match codes of data at sensitivity
** under the match definition of that name, surfaced or not, and writes the candidate codes into
** the multicode output matchcodes (made by vq_match_multicode_output_create) and the entries
** written into num; when match_info is given it records each stage of the run. -801 when none
** bears the name, -802 when the output is smaller than the definition's entries in use, -301
** when the definition lacks a part its run needs, 101 when the text had no parse solution. Any
** handle, shared lock. Null match_defn, data, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_with_info_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_by_index_with_info_multicode: Computes the match codes of data at sensitivity under
** the match definition at defn_index and writes the candidate codes into the multicode output
** matchcodes (made by vq_match_multicode_output_create) and the entries written into num; when
** match_info is given it records each stage of the run. -800 for an index that names none, -802
** when the output is smaller than the definition's entries in use, -301 when the definition
** lacks a part its run needs, 101 when the text had no parse solution. Any handle, shared lock.
** Null data, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_by_index_with_info_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_multiple_sens_multicode: Computes the match codes of data at each of the num_sens
** sensitivities under the surfaced match definition of that name and writes the candidate codes
** into the multicode output matchcodes (made by vq_match_multicode_output_create) and the
** entries written into num. -801 when no definition bears the name, -701 for one that is not
** surfaced, -802 when the output is smaller than the definition's entries in use, -301 when the
** definition lacks a part its run needs, 101 when the text had no parse solution. Any handle,
** shared lock. Null match_defn, sensitivities, data, matchcodes, num: -802. Fills matchcodes,
** num. */
VQ_API int vq_match_multiple_sens_multicode(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_multiple_sens_by_index_multicode: Computes the match codes of data at each of the
** num_sens sensitivities under the match definition at defn_index and writes the candidate codes
** into the multicode output matchcodes (made by vq_match_multicode_output_create) and the
** entries written into num. -800 for an index that names none, -802 when the output is smaller
** than the definition's entries in use, -301 when the definition lacks a part its run needs, 101
** when the text had no parse solution. Any handle, shared lock. Null sensitivities, data,
** matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_multiple_sens_by_index_multicode(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const char* data, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed: Computes the match code of the token records input_array (token_count of
** them) at sensitivity under the surfaced match definition of that name and writes the code into
** matchcode (1028 bytes). -801 when no definition bears the name, -701 for one that is not
** surfaced, -301 when the definition lacks a part its run needs, no warning is passed on. Any
** handle, shared lock. Null match_defn, input_array, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_parsed(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode);
/* vq_match_parsed_nonsurfaced: Computes the match code of the token records input_array
** (token_count of them) at sensitivity under the match definition of that name, surfaced or not,
** and writes the code into matchcode (1028 bytes). -801 when none bears the name, -301 when the
** definition lacks a part its run needs, no warning is passed on. Any handle, shared lock. Null
** match_defn, input_array, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_parsed_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode);
/* vq_match_parsed_by_index: Computes the match code of the token records input_array
** (token_count of them) at sensitivity under the match definition at defn_index and writes the
** code into matchcode (1028 bytes). -800 for an index that names none, -301 when the definition
** lacks a part its run needs. Any handle, shared lock. Null input_array, matchcode: -802. Fills
** matchcode. */
VQ_API int vq_match_parsed_by_index(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode);
/* vq_match_parsed_with_info: Computes the match code of the token records input_array
** (token_count of them) at sensitivity under the surfaced match definition of that name and
** writes the code into matchcode (1028 bytes); when match_info is given it records each stage of
** the run. -801 when no definition bears the name, -701 for one that is not surfaced, -301 when
** the definition lacks a part its run needs, no warning is passed on. Any handle, shared lock.
** Null match_defn, input_array, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_parsed_with_info(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode, vq_match_info* match_info);
/* vq_match_parsed_with_info_nonsurfaced: Computes the match code of the token records
** input_array (token_count of them) at sensitivity under the match definition of that name,
** surfaced or not, and writes the code into matchcode (1028 bytes); when match_info is given it
** records each stage of the run. -801 when none bears the name, -301 when the definition lacks a
** part its run needs, no warning is passed on. Any handle, shared lock. Null match_defn,
** input_array, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_parsed_with_info_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, char* matchcode, vq_match_info* match_info);
/* vq_match_parsed_multicode: Computes the match codes of the token records input_array
** (token_count of them) at sensitivity under the surfaced match definition of that name and
** writes the candidate codes into the multicode output matchcodes (made by
** vq_match_multicode_output_create) and the entries written into num. -801 when no definition
** bears the name, -701 for one that is not surfaced, -802 when the output is smaller than the
** definition's entries in use, -301 when the definition lacks a part its run needs, no warning
** is passed on. Any handle, shared lock. Null match_defn, input_array, matchcodes, num: -802.
** Fills matchcodes, num. */
VQ_API int vq_match_parsed_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed_multicode_nonsurfaced: Computes the match codes of the token records
** input_array (token_count of them) at sensitivity under the match definition of that name,
** surfaced or not, and writes the candidate codes into the multicode output matchcodes (made by
** vq_match_multicode_output_create) and the entries written into num. -801 when none bears the
** name, -802 when the output is smaller than the definition's entries in use, -301 when the
** definition lacks a part its run needs, no warning is passed on. Any handle, shared lock. Null
** match_defn, input_array, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_parsed_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed_by_index_multicode: Computes the match codes of the token records input_array
** (token_count of them) at sensitivity under the match definition at defn_index and writes the
** candidate codes into the multicode output matchcodes (made by
** vq_match_multicode_output_create) and the entries written into num. -800 for an index that
** names none, -802 when the output is smaller than the definition's entries in use, -301 when
** the definition lacks a part its run needs. Any handle, shared lock. Null input_array,
** matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_parsed_by_index_multicode(vq_session* handle, uint32_t defn_index, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_parsed_with_info_multicode: Computes the match codes of the token records input_array
** (token_count of them) at sensitivity under the surfaced match definition of that name and
** writes the candidate codes into the multicode output matchcodes (made by
** vq_match_multicode_output_create) and the entries written into num; when match_info is given
** it records each stage of the run. -801 when no definition bears the name, -701 for one that is
** not surfaced, -802 when the output is smaller than the definition's entries in use, -301 when
** the definition lacks a part its run needs, no warning is passed on. Any handle, shared lock.
** Null match_defn, input_array, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_parsed_with_info_multicode(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_parsed_with_info_multicode_nonsurfaced: Computes the match codes of the token records
** input_array (token_count of them) at sensitivity under the match definition of that name,
** surfaced or not, and writes the candidate codes into the multicode output matchcodes (made by
** vq_match_multicode_output_create) and the entries written into num; when match_info is given
** it records each stage of the run. -801 when none bears the name, -802 when the output is
** smaller than the definition's entries in use, -301 when the definition lacks a part its run
** needs, no warning is passed on. Any handle, shared lock. Null match_defn, input_array,
** matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_parsed_with_info_multicode_nonsurfaced(vq_session* handle, const char* match_defn, uint32_t sensitivity, const vq_match_token_record* input_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num, vq_match_info* match_info);
/* vq_match_multiple_sens_parsed: Computes the match codes of the token records token_array
** (token_count of them) at each of the num_sens sensitivities under the surfaced match
** definition of that name and writes one code per sensitivity into the caller's buffers
** matchcodes. -801 when no definition bears the name, -701 for one that is not surfaced, -301
** when the definition lacks a part its run needs, no warning is passed on. Any handle, shared
** lock. Null match_defn, sensitivities, token_array, matchcodes: -802. Fills matchcodes. */
VQ_API int vq_match_multiple_sens_parsed(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, char** matchcodes);
/* vq_match_multiple_sens_parsed_by_index: Computes the match codes of the token records
** token_array (token_count of them) at each of the num_sens sensitivities under the match
** definition at defn_index and writes one code per sensitivity into the caller's buffers
** matchcodes. -800 for an index that names none, -301 when the definition lacks a part its run
** needs. Any handle, shared lock. Null sensitivities, token_array, matchcodes: -802. Fills
** matchcodes. */
VQ_API int vq_match_multiple_sens_parsed_by_index(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, char** matchcodes);
/* vq_match_multiple_sens_parsed_multicode: Computes the match codes of the token records
** token_array (token_count of them) at each of the num_sens sensitivities under the surfaced
** match definition of that name and writes the candidate codes into the multicode output
** matchcodes (made by vq_match_multicode_output_create) and the entries written into num. -801
** when no definition bears the name, -701 for one that is not surfaced, -802 when the output is
** smaller than the definition's entries in use, -301 when the definition lacks a part its run
** needs, no warning is passed on. Any handle, shared lock. Null match_defn, sensitivities,
** token_array, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_multiple_sens_parsed_multicode(vq_session* handle, const char* match_defn, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_multiple_sens_parsed_by_index_multicode: Computes the match codes of the token
** records token_array (token_count of them) at each of the num_sens sensitivities under the
** match definition at defn_index and writes the candidate codes into the multicode output
** matchcodes (made by vq_match_multicode_output_create) and the entries written into num. -800
** for an index that names none, -802 when the output is smaller than the definition's entries in
** use, -301 when the definition lacks a part its run needs. Any handle, shared lock. Null
** sensitivities, token_array, matchcodes, num: -802. Fills matchcodes, num. */
VQ_API int vq_match_multiple_sens_parsed_by_index_multicode(vq_session* handle, uint32_t defn_index, const uint32_t* sensitivities, uint32_t num_sens, const vq_match_token_record* token_array, uint32_t token_count, vq_match_multicode_output* matchcodes, uint32_t* num);
/* vq_match_exact: Writes into matchcode the exact match code of data, cut or padded to
** code_length; the conversion's code when data cannot be read. Any handle, shared lock. Null
** data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_exact(vq_session* handle, const char* data, uint32_t code_length, char* matchcode);
/* vq_match_exact_no_pad: Writes into matchcode the exact match code of data, cut to code_length
** and not padded; the conversion's code when data cannot be read. Any handle, shared lock. Null
** data, matchcode: -802. Fills matchcode. */
VQ_API int vq_match_exact_no_pad(vq_session* handle, const char* data, uint32_t code_length, char* matchcode);
/* vq_match_sensitivity_threshold_get: Sets sens to the highest sensitivity from 95 down to 50 in
** steps of 5 at which data1 and data2 get the same code under the match definition at defn_index
** (with wildcard, codes equal but for wildcard positions), 0 when none, and writes that code
** into matchcode when one is given; -800 for an index that names none, the runs' failures. Any
** handle, shared lock. Null data1, data2, sens: -802. Fills sens, matchcode. */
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
/* vq_match_defn_token_noise_vocab_add: Registers the noise vocabulary of that name and appends
** it to token token_index of the match definition at index with the sensitivity range sens_hi to
** sens_lo; -400 for an unknown library, -805 for a name past 1024 characters, -800 for a token
** or index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_noise_vocab_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_noise_vocab_count_get: Writes into count the number of noise vocabularies
** of token token_index of the match definition at index; -800 for a token or index that names
** none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_noise_vocab_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_noise_vocab_info_get: Writes the name (4100 bytes) and sensitivity range
** (100 and 0 where there is none) of noise vocabulary position of token token_index of the match
** definition at index; -800 beyond the list. Any handle, shared lock. Null name, sens_hi,
** sens_lo: -802. Fills name, sens_hi, sens_lo. */
VQ_API int vq_match_defn_token_noise_vocab_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_noise_vocab_info_set: Replaces noise vocabulary position of token
** token_index of the match definition at index with the one of that name and the range sens_hi
** to sens_lo; -800 beyond the list, -400 for an unknown library. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_noise_vocab_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_noise_vocabs_delete_all: Gives back and drops every noise vocabulary of
** token token_index of the match definition at index; -800 for a token or index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_noise_vocabs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_rezizuz_lib_add: Registers the phonetics library of that name and appends
** it to token token_index of the match definition at index with the sensitivity range sens_hi to
** sens_lo; -400 for an unknown library, -805 for a name past 1024 characters, -800 for a token
** or index that names none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_rezizuz_lib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_rezizuz_lib_count_get: Writes into count the number of phonetics libraries
** of token token_index of the match definition at index; -800 for a token or index that names
** none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_rezizuz_lib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_rezizuz_lib_info_get: Writes the name (4100 bytes) and sensitivity range
** (100 and 0 where there is none) of phonetics library position of token token_index of the
** match definition at index; -800 beyond the list. Any handle, shared lock. Null name, sens_hi,
** sens_lo: -802. Fills name, sens_hi, sens_lo. */
VQ_API int vq_match_defn_token_rezizuz_lib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_rezizuz_lib_info_set: Replaces phonetics library position of token
** token_index of the match definition at index with the one of that name and the range sens_hi
** to sens_lo; -800 beyond the list, -400 for an unknown library. Edit handles only (-501),
** shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_rezizuz_lib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_rezizuz_libs_delete_all: Gives back and drops every phonetics library of
** token token_index of the match definition at index; -800 for a token or index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_rezizuz_libs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_regexlib_info_get: Writes the name (4100 bytes) and the sensitivity range
** (100 and 0 where there is none) of regex library position of token token_index of the match
** definition at index; -800 beyond the list. Any handle, shared lock. Null name, sens_hi,
** sens_lo: -802. Fills name, sens_hi, sens_lo. */
VQ_API int vq_match_defn_token_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_trans_regexlib_add: Registers the transformation regex library of that
** name and appends it to token token_index of the match definition at index with the sensitivity
** range sens_hi to sens_lo; -400 for an unknown library, -805 for a name past 1024 characters,
** -800 for a token or index that names none. Edit handles only (-501), shared lock. Null name:
** -802. */
VQ_API int vq_match_defn_token_trans_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_trans_regexlib_count_get: Writes into count the number of transformation
** regex libraries of token token_index of the match definition at index; -800 for a token or
** index that names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_trans_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_trans_regexlib_info_get: Writes the name (4100 bytes) and sensitivity
** range (100 and 0 where there is none) of transformation regex library position of token
** token_index of the match definition at index; -800 beyond the list. Any handle, shared lock.
** Null name, sens_hi, sens_lo: -802. Fills name, sens_hi, sens_lo. */
VQ_API int vq_match_defn_token_trans_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_trans_regexlib_info_set: Replaces transformation regex library position of
** token token_index of the match definition at index with the one of that name and the range
** sens_hi to sens_lo; -800 beyond the list, -400 for an unknown library. Edit handles only
** (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_trans_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_trans_regexlib_delete_all: Gives back and drops every transformation regex
** library of token token_index of the match definition at index; -800 for a token or index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_trans_regexlib_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_stdz_scheme_add: Registers the standardization scheme of that name with
** its options and appends it to token token_index of the match definition at index with the
** phonetics switch disable_phtx and the range sens_hi to sens_lo; -400 for an unknown scheme.
** Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_stdz_scheme_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t options, uint32_t disable_phtx, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_stdz_scheme_count_get: Writes into count the number of standardization
** schemes of token token_index of the match definition at index; -800 for a token or index that
** names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_stdz_scheme_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_stdz_scheme_info_get: Writes the name (4100 bytes), effective options,
** phonetics switch and range of standardization scheme position of token token_index of the
** match definition at index; -800 beyond the list. Any handle, shared lock. Null name, options,
** disable_phtx, sens_hi, sens_lo: -802. Fills name, options, disable_phtx, sens_hi, sens_lo. */
VQ_API int vq_match_defn_token_stdz_scheme_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* options, uint32_t* disable_phtx, uint32_t* sens_hi, uint32_t* sens_lo);
/* vq_match_defn_token_stdz_scheme_info_set: Replaces standardization scheme position of token
** token_index of the match definition at index (a new instance when the name or options differ;
** a change of the element bit raises the definition to "9.6"), with its switch and range; -800
** beyond the list, -400 for an unknown scheme. Edit handles only (-501), shared lock. Null name:
** -802. */
VQ_API int vq_match_defn_token_stdz_scheme_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t options, uint32_t disable_phtx, uint32_t sens_hi, uint32_t sens_lo);
/* vq_match_defn_token_stdz_schemes_delete_all: Gives back and drops every standardization scheme
** of token token_index of the match definition at index; -800 for a token or index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_stdz_schemes_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_vocabulary_add: Registers the vocabulary of that name and appends it to
** token token_index of the match definition at index with its stop flag and fuzzy-lookup switch
** and threshold; -400 for an unknown vocabulary, -800 for a token or index that names none. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_match_defn_token_vocabulary_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t stop, uint32_t fuzzy_enabled, uint32_t fuzzy_threshold);
/* vq_match_defn_token_vocabulary_count_get: Writes into count the number of vocabularies of
** token token_index of the match definition at index; -800 for a token or index that names none.
** Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_vocabulary_info_get: Writes the name (4100 bytes), stop flag and
** fuzzy-lookup switch and threshold of vocabulary position of token token_index of the match
** definition at index; -800 beyond the list. Any handle, shared lock. Null name, stop,
** fuzzy_enabled, fuzzy_threshold: -802. Fills name, stop, fuzzy_enabled, fuzzy_threshold. */
VQ_API int vq_match_defn_token_vocabulary_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, uint32_t* stop, uint32_t* fuzzy_enabled, uint32_t* fuzzy_threshold);
/* vq_match_defn_token_vocabulary_info_set: Replaces vocabulary position of token token_index of
** the match definition at index (the same name keeps its library) with its stop flag and fuzzy
** parameters; a name that cannot be taken is refused with message 133 and leaves the entry
** without a library. -800 beyond the list. Edit handles only (-501), shared lock. Null name:
** -802. */
VQ_API int vq_match_defn_token_vocabulary_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name, uint32_t stop, uint32_t fuzzy_enabled, uint32_t fuzzy_threshold);
/* vq_match_defn_token_vocabulary_delete: Removes vocabulary position of token token_index of the
** match definition at index, giving it back; -800 beyond the list. Edit handles only (-501),
** shared lock. */
VQ_API int vq_match_defn_token_vocabulary_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_vocabulary_delete_all: Gives back and drops every vocabulary of token
** token_index of the match definition at index; -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_vocabulary_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add: Appends the category abbr to those a
** fuzzy lookup of vocabulary vocab_index of token token_index of the match definition at index
** keeps to; -800 beyond the vocabularies. Edit handles only (-501), shared lock. Null abbr:
** -802. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index, const char* abbr);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get: Writes into count the number of
** categories a fuzzy lookup of vocabulary vocab_index of token token_index keeps to; -800 beyond
** the vocabularies. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index, uint32_t* count);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get: Writes into abbr (1028 bytes) category
** cat_index of those a fuzzy lookup of vocabulary vocab_index of token token_index keeps to;
** -800 beyond either list. Any handle, shared lock. Null abbr: -802. Fills abbr. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index, uint32_t cat_index, char* abbr);
/* vq_match_defn_token_fuzzy_vocab_lookup_params_cats_delete_all: Drops the categories a fuzzy
** lookup of vocabulary vocab_index of token token_index of the match definition at index keeps
** to; -800 beyond the vocabularies. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t vocab_index);
/* vq_match_defn_token_cat_regexlib_add: Appends a categorization item to token token_index of
** the match definition at index: the regex library name gives the category abbrev with
** likelihood like and the stop switch; -400 for an unknown library, -802 for a likelihood
** refused. Edit handles only (-501), shared lock. Null abbrev, name: -802. */
VQ_API int vq_match_defn_token_cat_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* abbrev, uint32_t like, const char* name, uint32_t stop);
/* vq_match_defn_token_cat_regexlib_count_get: Writes into count the number of categorization
** items of token token_index of the match definition at index; -800 for a token or index that
** names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_match_defn_token_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_cat_regexlib_info_get: Writes the library name (16385 bytes), category
** (128 bytes), likelihood and stop switch of categorization item position of token token_index
** of the match definition at index; -800 beyond the items. Any handle, shared lock. Null name,
** abbrev, like, stop: -802. Fills name, abbrev, like, stop. */
VQ_API int vq_match_defn_token_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name, char* abbrev, uint32_t* like, uint32_t* stop);
/* vq_match_defn_token_cat_regexlib_info_set: Replaces categorization item position of token
** token_index of the match definition at index, the new item filled before the old one goes, so
** a refused fill (likelihood, unknown library) leaves the item as it was; -800 beyond the items.
** Edit handles only (-501), shared lock. Null abbrev, name: -802. */
VQ_API int vq_match_defn_token_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* abbrev, uint32_t like, const char* name, uint32_t stop);
/* vq_match_defn_token_cat_regexlib_delete: Removes categorization item position of token
** token_index of the match definition at index; -800 beyond the items. Edit handles only (-501),
** shared lock. */
VQ_API int vq_match_defn_token_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_cat_regexlibs_delete_all: Drops every categorization item of token
** token_index of the match definition at index; -800 for a token or index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_cat_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_match_defn_token_cat_norm_regexlib_add: Registers the regex library of that name and
** appends it to the categorization-normalization libraries of token token_index of the match
** definition at index; -400 for an unknown library. Edit handles only (-501), shared lock. Null
** name: -802. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_match_defn_token_cat_norm_regexlib_count_get: Writes into count the number of
** categorization-normalization libraries of token token_index of the match definition at index;
** -800 for a token or index that names none. Any handle, shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_match_defn_token_cat_norm_regexlib_info_get: Writes into name (4100 bytes) the name of
** categorization-normalization library position of token token_index of the match definition at
** index; -800 beyond the list. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, char* name);
/* vq_match_defn_token_cat_norm_regexlib_info_set: Replaces categorization-normalization library
** position of token token_index of the match definition at index, the new library taken first (a
** refused index gives it back again); -800 beyond the list. Edit handles only (-501), shared
** lock. Null name: -802. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position, const char* name);
/* vq_match_defn_token_cat_norm_regexlib_delete: Removes categorization-normalization library
** position of token token_index of the match definition at index; -800 beyond the list. Edit
** handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_cat_norm_regexlib_delete(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t position);
/* vq_match_defn_token_cat_norm_regexlibs_delete_all: Drops every categorization-normalization
** library of token token_index of the match definition at index; -800 for a token or index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_match_defn_token_cat_norm_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* ======== vq_exports_match.def ======== */
/* The pre-processing schemes of a match definition: each registered by name with its options
** word (bit 0 element scheme, bit 1 case-insensitive) when added; names come back in the
** caller's 4100 bytes, in the session encoding. An index past the list gives -800. */
/* vq_match_defn_scheme_add: Registers the preprocessing scheme of that name with options (bit 0
** element scheme, bit 1 case-insensitive) and appends it to the match definition at index; the
** registration's failure, -800 for an index that names none. Edit handles only (-501), shared
** lock. Null name: -802. */
VQ_API int vq_match_defn_scheme_add(vq_session* handle, uint32_t index, const char* name, uint32_t options);
/* vq_match_defn_scheme_count_get: Writes into count the number of preprocessing schemes of the
** match definition at index; -800 for an index that names none. Any handle, shared lock. Null
** count: -802. Fills count. */
VQ_API int vq_match_defn_scheme_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_match_defn_scheme_info_get: Writes the name (4100 bytes) and effective options of
** preprocessing scheme position of the match definition at index, loading it on first use; -800
** beyond the list. Any handle, shared lock. Null name, options: -802. Fills name, options. */
VQ_API int vq_match_defn_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position, char* name, uint32_t* options);
/* vq_match_defn_scheme_info_set: Replaces preprocessing scheme position of the match definition
** at index, the new scheme registered before the old one is given back, so a failed set leaves
** the entry as it was; -800 beyond the list. Edit handles only (-501), shared lock. Null name:
** -802. */
VQ_API int vq_match_defn_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* name, uint32_t options);
/* vq_match_defn_schemes_delete_all: Gives back and drops every preprocessing scheme of the match
** definition at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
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
/* vq_match_defn_zmei_prereqs_get: Hands out in arr and sz the objects the match definition at
** index needs in another knowledge base, as metadata items: its data type, tokenizing
** definition, first preprocessing regex library, preprocessing schemes, each token's libraries
** and the definitions of its parse remapping; on failure nothing is handed out. The array is the
** caller's, freed with vq_match_defn_zmei_prereqs_free; -600 when it cannot be made, -800 for an
** index that names none. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_match_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_match_defn_zmei_prereqs_free: Frees an array of vq_match_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
VQ_API int vq_match_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_match_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the match definition at index; -800 for an index that names none. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_match_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_match_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** match definition at index; -800 for an index that names none. Any handle, shared lock. Null
** buf: -802. Fills buf. */
VQ_API int vq_match_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_match_defn_zmei_copy: Copies the match definition at source_index of the current locale of
** the handle source into this handle's current locale as a new definition named obj, carrying
** its data type over and naming the objects the items rename, and gives its index in index_dst
** (-1 on failure; file is not used). Load problems that are not critical leave the copy marked
** not valid, with the problems in the error list, and give 0. Edit handles only (-501), shared
** lock. Null source, file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_match_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_match_defn_zmei_replace: Reads the match definition at source_index of the current locale
** of the handle source into the existing definition at index in place (nothing renamed); load
** problems that are not critical leave it marked not valid and give 0. -807 with message 181
** when another definition of the locale has the source's name. Edit handles only (-501), shared
** lock. Null source: -802. Fills items. */
VQ_API int vq_match_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_match_defn_zmei_compare: Compares the match definition at index with the one at other_index
** of the handle other, each in its handle's current locale, and sets result to 0 (the same), 1
** (different settings or lists) or 2 (a different structure or a referenced object that differs,
** the items taken into account; a null item array counts as none); -800 for an index that names
** none. Any handle, no lock. Null other, result: -802. Fills items, result. */
VQ_API int vq_match_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* ======== vq_exports_ident.def ======== */
/* Identification: one entity value for a whole input. Every variant fills the same outputs and
** fails as the first row does, the _with_info ones filling the caller's info object (none
** accepted). */
/* vq_identify: Gives the identity of data (the category text, such as a personal or an
** organization name) under the surfaced identification definition of that name, in result (1028
** bytes). result is emptied first. -801 when no surfaced definition bears the name, -301 when
** the definition lacks its vocabularies or grammar, the conversion's code when data cannot be
** read. Any handle, shared lock. Null ident_defn, data, result: -802. Fills result. */
VQ_API int vq_identify(vq_session* handle, const char* ident_defn, const char* data, char* result);
/* vq_identify_by_index: Identifies data as vq_identify does under the identification definition
** at index of the current locale; -800 for an index that names none. Any handle, shared lock.
** Null data, result: -802. Fills result. */
VQ_API int vq_identify_by_index(vq_session* handle, uint32_t index, const char* data, char* result);
/* vq_identify_nonsurfaced: Identifies data as vq_identify does under the identification
** definition of that name, surfaced or not; -801 when none bears the name. Any handle, shared
** lock. Null ident_defn, data, result: -802. Fills result. */
VQ_API int vq_identify_nonsurfaced(vq_session* handle, const char* ident_defn, const char* data, char* result);
/* vq_identify_with_info: Identifies data as vq_identify does and, when ident_info is given,
** records in it what the run went through for the vq_ident_info getters. Any handle, shared
** lock. Null ident_defn, data, result, ident_info: -802. Fills result. */
VQ_API int vq_identify_with_info(vq_session* handle, const char* ident_defn, const char* data, char* result, vq_ident_info* ident_info);
/* vq_identify_with_info_nonsurfaced: Identifies data as vq_identify_nonsurfaced does and, when
** ident_info is given, records in it what the run went through. Any handle, shared lock. Null
** ident_defn, data, result, ident_info: -802. Fills result. */
VQ_API int vq_identify_with_info_nonsurfaced(vq_session* handle, const char* ident_defn, const char* data, char* result, vq_ident_info* ident_info);
/* ======== vq_exports_ident.def ======== */
/* The identification info: a record of the caller's, made by _init and freed by _free, that a
** _with_info identification fills. Each getter reads one part of the last identification into
** its out-parameters and changes nothing: numbers as they are, texts emptied first and then
** written in the session encoding (at most 1028 bytes). */
/* vq_ident_info_init: Makes an empty identification info, which a _with_info identification
** fills and the caller frees with vq_ident_info_free; -600 with ident_info null without memory.
** Any handle, no lock. Null ident_info: -802. Fills ident_info. */
VQ_API int vq_ident_info_init(vq_session* handle, vq_ident_info** ident_info);
/* vq_ident_info_free: Frees the identification info with all it holds (the rule objects handed
** out must be freed first); the info is invalid afterwards. Any handle, no lock. Null
** ident_info: -802. */
VQ_API int vq_ident_info_free(vq_session* handle, vq_ident_info* ident_info);
/* vq_ident_info_known_identity_get: Writes into value the known identity the last identification
** found (empty when none). Any handle, no lock. Null ident_info, value: -802. Fills value. */
VQ_API int vq_ident_info_known_identity_get(vq_session* handle, vq_ident_info* ident_info, char* value);
/* vq_ident_info_known_identity_index_get: Writes into idx the index among the definition's known
** identities of the one the last identification found. Any handle, no lock. Null ident_info,
** idx: -802. Fills idx. */
VQ_API int vq_ident_info_known_identity_index_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* idx);
/* vq_ident_info_any_preprocessing_regexlib_matched_get: Sets matched to 1 when a preprocessing
** regex library matched in the last identification, else 0. Any handle, no lock. Null
** ident_info, matched: -802. Fills matched. */
VQ_API int vq_ident_info_any_preprocessing_regexlib_matched_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* matched);
/* vq_ident_info_preprocessed_info_get: Writes the value after preprocessing step index into
** preprocessed_string and sets matched to 1 when its library matched; -800 past the steps. Any
** handle, no lock. Null ident_info, preprocessed_string, matched: -802. Fills
** preprocessed_string, matched. */
VQ_API int vq_ident_info_preprocessed_info_get(vq_session* handle, vq_ident_info* ident_info, uint32_t index, char* preprocessed_string, uint32_t* matched);
/* vq_ident_info_chopped_word_list_count_get: Writes the number of words the last identification
** chopped into count. Any handle, no lock. Null ident_info, count: -802. Fills count. */
VQ_API int vq_ident_info_chopped_word_list_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* count);
/* vq_ident_info_chopped_word_get: Writes chopped word index of the last identification into
** word; -800 past the words. Any handle, no lock. Null ident_info, word: -802. Fills word. */
VQ_API int vq_ident_info_chopped_word_get(vq_session* handle, vq_ident_info* ident_info, uint32_t index, char* word);
/* vq_ident_info_morph_analyzer_info_get: Hands out the morphological analysis of the last
** identification, which stays the info's and lives as long as it. Any handle, no lock. Null
** ident_info, morph_info: -802. Fills morph_info. */
VQ_API int vq_ident_info_morph_analyzer_info_get(vq_session* handle, vq_ident_info* ident_info, vq_morph_analyzer_info** morph_info);
/* vq_ident_info_pat_parse_abandoned_get: Sets value to 1 when the parse of pattern index was
** abandoned at its resource limit in the last identification, else 0; -800 past the patterns.
** Any handle, no lock. Null ident_info, value: -802. Fills value. */
VQ_API int vq_ident_info_pat_parse_abandoned_get(vq_session* handle, vq_ident_info* ident_info, uint32_t index, uint32_t* value);
/* vq_ident_info_id_count_get: Writes into count the number of identified entities (entity
** records whose score is not 0) of the last identification. Any handle, no lock. Null
** ident_info, count: -802. Fills count. */
VQ_API int vq_ident_info_id_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* count);
/* vq_ident_info_snapshot_count_get: Writes into count the number of snapshots of the last
** identification, one after each evaluated pattern. Any handle, no lock. Null ident_info, count:
** -802. Fills count. */
VQ_API int vq_ident_info_snapshot_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t* count);
/* ======== vq_exports_ident.def ======== */
/* Identified entities of the last run given ident_info: the entity records whose score is not 0,
** id_index k naming the (k+1)-th of them in definition order. Outputs are cleared first; an
** entity, pattern or solution index out of range: -800 (checked in that order). */
/* vq_ident_info_id_value_get: Writes into value (at most 128 bytes) the entity value of
** identified entity id_index; -800 past the entities. Any handle, no lock. Null ident_info,
** value: -802. Fills value. */
VQ_API int vq_ident_info_id_value_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, char* value);
/* vq_ident_info_id_score_get: Writes the score of identified entity id_index into score; -800
** past the entities. Any handle, no lock. Null ident_info, score: -802. Fills score. */
VQ_API int vq_ident_info_id_score_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, int32_t* score);
/* vq_ident_info_id_stop_flag_get: Writes the stop flag of identified entity id_index into
** stop_flag; -800 past the entities. Any handle, no lock. Null ident_info, stop_flag: -802.
** Fills stop_flag. */
VQ_API int vq_ident_info_id_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t* stop_flag);
/* vq_ident_info_id_pattern_count_get: Writes into count the number of evaluated patterns of
** identified entity id_index; -800 past the entities. Any handle, no lock. Null ident_info,
** count: -802. Fills count. */
VQ_API int vq_ident_info_id_pattern_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t* count);
/* vq_ident_info_id_pattern_root_cat_get: Writes into cat (128 bytes) the root category of
** pattern pattern_index of identified entity id_index; -800 past the entities or patterns. Any
** handle, no lock. Null ident_info, cat: -802. Fills cat. */
VQ_API int vq_ident_info_id_pattern_root_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_id_pattern_sought_cat_get: Writes into cat (128 bytes) the sought category of
** pattern pattern_index of identified entity id_index; -800 past the entities or patterns. Any
** handle, no lock. Null ident_info, cat: -802. Fills cat. */
VQ_API int vq_ident_info_id_pattern_sought_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_id_pattern_string_get: Writes into pat_string (1028 bytes) the text of pattern
** pattern_index of identified entity id_index; -800 past the entities or patterns. Any handle,
** no lock. Null ident_info, pat_string: -802. Fills pat_string. */
VQ_API int vq_ident_info_id_pattern_string_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, char* pat_string);
/* vq_ident_info_id_pattern_weight_get: Writes into weight the weight of pattern pattern_index of
** identified entity id_index; -800 past the entities or patterns. Any handle, no lock. Null
** ident_info, weight: -802. Fills weight. */
VQ_API int vq_ident_info_id_pattern_weight_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, int32_t* weight);
/* vq_ident_info_id_pattern_stop_flag_get: Writes into stop_flag the stop flag of pattern
** pattern_index of identified entity id_index; -800 past the entities or patterns. Any handle,
** no lock. Null ident_info, stop_flag: -802. Fills stop_flag. */
VQ_API int vq_ident_info_id_pattern_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, uint32_t* stop_flag);
/* vq_ident_info_id_pattern_solution_count_get: Writes into count the number of parse solutions
** of pattern pattern_index of identified entity id_index; -800 past the entities or patterns.
** Any handle, no lock. Null ident_info, count: -802. Fills count. */
VQ_API int vq_ident_info_id_pattern_solution_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, uint32_t* count);
/* vq_ident_info_id_pattern_solution_score_get: Writes into score the score of solution
** solution_index of pattern pattern_index of identified entity id_index; -800 past the entities,
** patterns or solutions. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_ident_info_id_pattern_solution_score_get(vq_session* handle, vq_ident_info* info, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, int32_t* score);
/* vq_ident_info_id_pattern_solution_rule_get: Makes the solution rule of solution solution_index
** of pattern pattern_index of identified entity id_index, which the caller frees with
** vq_solution_rule_free before the info; -800 past the entities, patterns or solutions. Any
** handle, no lock. Null ident_info, rule: -802. Fills rule. */
VQ_API int vq_ident_info_id_pattern_solution_rule_get(vq_session* handle, vq_ident_info* ident_info, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, vq_solution_rule** rule);
/* vq_ident_info_id_pattern_solution_rule_string_get: Writes into rule_string the text that the
** solution rule covers in the last identification's chopped words, empty when it chopped
** nothing. Any handle, no lock. Null ident_info, rule, rule_string: -802. Fills rule_string. */
VQ_API int vq_ident_info_id_pattern_solution_rule_string_get(vq_session* handle, vq_ident_info* ident_info, vq_solution_rule* rule, char* rule_string);
/* ======== vq_exports_ident.def ======== */
/* Snapshots of the last run given ident_info: a copy of the entity records taken after each
** evaluated pattern, each read as its identified-entities twin above within snapshot
** snapshot_index. Index checks run snapshot, entity, pattern, solution, each giving -800. */
/* vq_ident_info_snapshot_id_count_get: Writes into count the number of identified entities in
** snapshot snapshot_index; -800 past the snapshots. Any handle, no lock. Null ident_info, count:
** -802. Fills count. */
VQ_API int vq_ident_info_snapshot_id_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t* count);
/* vq_ident_info_snapshot_id_value_get: Writes the entity value of identified entity id_index of
** snapshot snapshot_index into value; -800 past the snapshots or entities. Any handle, no lock.
** Null ident_info, value: -802. Fills value. */
VQ_API int vq_ident_info_snapshot_id_value_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, char* value);
/* vq_ident_info_snapshot_id_score_get: Writes the score of identified entity id_index of
** snapshot snapshot_index into score; -800 past the snapshots or entities. Any handle, no lock.
** Null ident_info, score: -802. Fills score. */
VQ_API int vq_ident_info_snapshot_id_score_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, int32_t* score);
/* vq_ident_info_snapshot_id_stop_flag_get: Writes the stop flag of identified entity id_index of
** snapshot snapshot_index into stop_flag; -800 past the snapshots or entities. Any handle, no
** lock. Null ident_info, stop_flag: -802. Fills stop_flag. */
VQ_API int vq_ident_info_snapshot_id_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t* stop_flag);
/* vq_ident_info_snapshot_id_pattern_count_get: Writes into count the number of evaluated
** patterns of identified entity id_index of snapshot snapshot_index (left as it was on failure);
** -800 past the snapshots or entities. Any handle, no lock. Null ident_info, count: -802. Fills
** count. */
VQ_API int vq_ident_info_snapshot_id_pattern_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t* count);
/* vq_ident_info_snapshot_id_pattern_pat_index_in_defn_get: Writes into pat_ind_defn the
** definition's index of pattern pattern_index of identified entity id_index of snapshot
** snapshot_index (left as it was on failure); -800 past the snapshots, entities or patterns. Any
** handle, no lock. Null ident_info, pat_ind_defn: -802. Fills pat_ind_defn. */
VQ_API int vq_ident_info_snapshot_id_pattern_pat_index_in_defn_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t* pat_ind_defn);
/* vq_ident_info_snapshot_id_pattern_root_cat_get: Writes into cat the root category of pattern
** pattern_index of identified entity id_index of snapshot snapshot_index; -800 past any of them.
** Any handle, no lock. Null ident_info, cat: -802. Fills cat. */
VQ_API int vq_ident_info_snapshot_id_pattern_root_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_snapshot_id_pattern_sought_cat_get: Writes into cat the sought category of
** pattern pattern_index of identified entity id_index of snapshot snapshot_index; -800 past any
** of them. Any handle, no lock. Null ident_info, cat: -802. Fills cat. */
VQ_API int vq_ident_info_snapshot_id_pattern_sought_cat_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, char* cat);
/* vq_ident_info_snapshot_id_pattern_string_get: Writes into pat_string the text of pattern
** pattern_index of identified entity id_index of snapshot snapshot_index; -800 past any of them.
** Any handle, no lock. Null ident_info, pat_string: -802. Fills pat_string. */
VQ_API int vq_ident_info_snapshot_id_pattern_string_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, char* pat_string);
/* vq_ident_info_snapshot_id_pattern_weight_get: Writes into weight the weight of pattern
** pattern_index of identified entity id_index of snapshot snapshot_index; -800 past any of them.
** Any handle, no lock. Null ident_info, weight: -802. Fills weight. */
VQ_API int vq_ident_info_snapshot_id_pattern_weight_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, int32_t* weight);
/* vq_ident_info_snapshot_id_pattern_stop_flag_get: Writes into stop_flag the stop flag of
** pattern pattern_index of identified entity id_index of snapshot snapshot_index; -800 past any
** of them. Any handle, no lock. Null ident_info, stop_flag: -802. Fills stop_flag. */
VQ_API int vq_ident_info_snapshot_id_pattern_stop_flag_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t* stop_flag);
/* vq_ident_info_snapshot_id_pattern_solution_count_get: Writes into count the number of
** solutions of pattern pattern_index of identified entity id_index of snapshot snapshot_index;
** -800 past any of them. Any handle, no lock. Null ident_info, count: -802. Fills count. */
VQ_API int vq_ident_info_snapshot_id_pattern_solution_count_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t* count);
/* vq_ident_info_snapshot_id_pattern_solution_score_get: Writes into score the score of solution
** solution_index of pattern pattern_index of identified entity id_index of snapshot
** snapshot_index; -800 past any of them. Any handle, no lock. Null ident_info, score: -802.
** Fills score. */
VQ_API int vq_ident_info_snapshot_id_pattern_solution_score_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, int32_t* score);
/* vq_ident_info_snapshot_id_pattern_solution_rule_get: Makes the solution rule of solution
** solution_index of pattern pattern_index of identified entity id_index of snapshot
** snapshot_index, which the caller frees with vq_solution_rule_free; -800 past any of them. Any
** handle, no lock. Null ident_info, rule: -802. Fills rule. */
VQ_API int vq_ident_info_snapshot_id_pattern_solution_rule_get(vq_session* handle, vq_ident_info* ident_info, uint32_t snapshot_index, uint32_t id_index, uint32_t pattern_index, uint32_t solution_index, vq_solution_rule** rule);
/* ======== vq_exports_gender.def ======== */
/* Gender analysis: a gender value of at most 4 bytes for a name, or for the values of an already
** parsed name (the _parsed rows). Every variant fills the same outputs and fails as the first
** row does, the _with_info ones filling the caller's info object (none accepted). */
/* vq_gender_determine: Gives the gender code of a name under the gender definition defn_name
** (null or empty: the locale's default definition) in gender. gender is emptied first. -801 when
** no surfaced definition bears the name, -301 when the definition lacks a part its run needs,
** the conversion's code when the name cannot be read. Any handle, shared lock. Null name,
** gender: -802. Fills gender. */
VQ_API int vq_gender_determine(vq_session* handle, const char* defn_name, const char* name, char* gender);
/* vq_gender_determine_nonsurfaced: Determines the gender of name as vq_gender_determine does
** under the gender definition of that name, surfaced or not; -801 when none bears the name. Any
** handle, shared lock. Null name, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_nonsurfaced(vq_session* handle, const char* defn_name, const char* name, char* gender);
/* vq_gender_determine_by_index: Determines the gender of name as vq_gender_determine does under
** the gender definition at index of the current locale; -800 for an index that names none. Any
** handle, shared lock. Null name, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_by_index(vq_session* handle, uint32_t defn_index, const char* name, char* gender);
/* vq_gender_determine_with_info: Determines the gender of name as vq_gender_determine does and,
** when gender_info is given, records in it what the run went through for the vq_gender_info
** getters. Any handle, shared lock. Null name, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_with_info(vq_session* handle, const char* defn_name, const char* name, char* gender, vq_gender_info* gender_info);
/* vq_gender_determine_with_info_nonsurfaced: Determines the gender as
** vq_gender_determine_nonsurfaced does and, when gender_info is given, records in it what the
** run went through. Any handle, shared lock. Null name, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_with_info_nonsurfaced(vq_session* handle, const char* defn_name, const char* name, char* gender, vq_gender_info* gender_info);
/* vq_gender_determine_parsed: As vq_gender_determine on a value already parsed: tokens carries
** up to 32 token values keyed by the parse definition's token numbers. More than 32 tokens are
** refused with -802 before anything is read. Any handle, shared lock. Null tokens, gender: -802.
** Fills gender. */
VQ_API int vq_gender_determine_parsed(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender);
/* vq_gender_determine_parsed_nonsurfaced: Determines the gender of a parsed name as
** vq_gender_determine_parsed does under the gender definition of that name, surfaced or not;
** -801 when none bears the name. Any handle, shared lock. Null tokens, gender: -802. Fills
** gender. */
VQ_API int vq_gender_determine_parsed_nonsurfaced(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender);
/* vq_gender_determine_parsed_by_index: Determines the gender of a parsed name as
** vq_gender_determine_parsed does under the gender definition at index; -800 for an index that
** names none. Any handle, shared lock. Null tokens, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_parsed_by_index(vq_session* handle, uint32_t defn_index, const vq_token_value* tokens, uint32_t num_tokens, char* gender);
/* vq_gender_determine_parsed_with_info: Determines the gender of a parsed name as
** vq_gender_determine_parsed does and, when gender_info is given, records what the run went
** through. Any handle, shared lock. Null tokens, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_parsed_with_info(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender, vq_gender_info* gender_info);
/* vq_gender_determine_parsed_with_info_nonsurfaced: Determines the gender of a parsed name as
** vq_gender_determine_parsed_nonsurfaced does and, when gender_info is given, records what the
** run went through. Any handle, shared lock. Null tokens, gender: -802. Fills gender. */
VQ_API int vq_gender_determine_parsed_with_info_nonsurfaced(vq_session* handle, const char* defn_name, const vq_token_value* tokens, uint32_t num_tokens, char* gender, vq_gender_info* gender_info);
/* ======== vq_exports_gender.def ======== */
/* The gender info: a record of the caller's, made by _init and freed by _free, that a _with_info
** run fills with what the run went through. Each getter reads one part of the last run into its
** out-parameters and changes nothing: numbers and flags as they are, texts emptied first and
** then written in the session encoding (at most 1028 bytes; a gender value at most 4). A text
** that cannot be converted: the conversion's code. */
/* vq_gender_info_init: Makes an empty gender info, which a _with_info run fills and the caller
** frees with vq_gender_info_free; -600 with gender_info null without memory. Any handle, no
** lock. Null gender_info: -802. Fills gender_info. */
VQ_API int vq_gender_info_init(vq_session* handle, vq_gender_info** gender_info);
/* vq_gender_info_free: Frees the gender info with all it holds; the info is invalid afterwards.
** Any handle, no lock. */
VQ_API int vq_gender_info_free(vq_session* handle, vq_gender_info* gender_info);
/* vq_gender_info_stop_flag_get: Sets flag to 1 when the last run stopped at a stop token, else
** 0. Any handle, no lock. Null gender_info, flag: -802. Fills flag. */
VQ_API int vq_gender_info_stop_flag_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* flag);
/* vq_gender_info_no_solution_flag_get: Sets flag to 1 when the name of the last run had no parse
** solution, else 0. Any handle, no lock. Null gender_info, flag: -802. Fills flag. */
VQ_API int vq_gender_info_no_solution_flag_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* flag);
/* vq_gender_info_token_count_get: Writes the number of parsed tokens of the last run into count.
** Any handle, no lock. Null gender_info, count: -802. Fills count. */
VQ_API int vq_gender_info_token_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_token_info_get: Writes the name and value of parsed token index of the last run
** into name and value; -800 past the tokens. Any handle, no lock. Null gender_info, name, value:
** -802. Fills name, value. */
VQ_API int vq_gender_info_token_info_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, char* name, char* value);
/* vq_gender_info_token_skipped_flag_get: Sets skipped to 1 when token token_index was skipped in
** the last run, else 0; -800 past the tokens. Any handle, no lock. Null gender_info, skipped:
** -802. Fills skipped. */
VQ_API int vq_gender_info_token_skipped_flag_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* skipped);
/* vq_gender_info_sig_token_count_get: Writes the number of significant tokens of the last run
** into count. Any handle, no lock. Null gender_info, count: -802. Fills count. */
VQ_API int vq_gender_info_sig_token_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_sig_token_info_get: Writes the name and value of significant token index into
** name and value; -800 past them. Any handle, no lock. Null gender_info, name, value: -802.
** Fills name, value. */
VQ_API int vq_gender_info_sig_token_info_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, char* name, char* value);
/* vq_gender_info_word_count_get: Writes the number of words of the last run into count. Any
** handle, no lock. Null gender_info, count: -802. Fills count. */
VQ_API int vq_gender_info_word_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_word_info_get: Writes the text, normalized text, fuzzy match and gender value
** (4 bytes) of word index of the last run; -800 past the words. Any handle, no lock. Null
** gender_info, value, norm, fuzzy, gender: -802. Fills value, norm, fuzzy, gender. */
VQ_API int vq_gender_info_word_info_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, char* value, char* norm, char* fuzzy, char* gender);
/* vq_gender_info_word_count_per_token_get: Writes into count the number of words of token
** token_index; -800 past the tokens. Any handle, no lock. Null gender_info, count: -802. Fills
** count. */
VQ_API int vq_gender_info_word_count_per_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* count);
/* vq_gender_info_word_get_by_token: Writes word word_index of token token_index into word; -800
** past the tokens or words. Any handle, no lock. Null gender_info, word: -802. Fills word. */
VQ_API int vq_gender_info_word_get_by_token(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, char* word);
/* vq_gender_info_word_uppercased_get_by_token: Writes the upper-cased form of word word_index of
** token token_index into value; -800 past the tokens or words. Any handle, no lock. Null
** gender_info, value: -802. Fills value. */
VQ_API int vq_gender_info_word_uppercased_get_by_token(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, char* value);
/* vq_gender_info_norm_regexlib_count_get: Writes into count the number of normalization regex
** libraries of token token_index; -800 past the tokens. Any handle, no lock. Null gender_info,
** count: -802. Fills count. */
VQ_API int vq_gender_info_norm_regexlib_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* count);
/* vq_gender_info_any_norm_regexlib_matched_get: Sets matched to 1 when any normalization regex
** library matched a word of token token_index, else 0; -800 past the tokens. Any handle, no
** lock. Null gender_info, matched: -802. Fills matched. */
VQ_API int vq_gender_info_any_norm_regexlib_matched_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* matched);
/* vq_gender_info_word_norm_get_by_token: Writes the text of word word_index of token token_index
** after normalization library norm_index into word and sets matched to 1 when it matched; -800
** past any of them. Any handle, no lock. Null gender_info, word, matched: -802. Fills word,
** matched. */
VQ_API int vq_gender_info_word_norm_get_by_token(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t norm_index, char* word, uint32_t* matched);
/* vq_gender_info_normalized_string_get: Writes the normalized name of the last run into value.
** Any handle, no lock. Null gender_info, value: -802. Fills value. */
VQ_API int vq_gender_info_normalized_string_get(vq_session* handle, vq_gender_info* gender_info, char* value);
/* vq_gender_info_vocab_count_get: Writes into count the number of vocabularies of token
** token_index; -800 past the tokens. Any handle, no lock. Null gender_info, count: -802. Fills
** count. */
VQ_API int vq_gender_info_vocab_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* count);
/* vq_gender_info_vocab_cat_by_token_count_get: Writes into count the number of category records
** that vocabulary vocab_index gave word word_index of token token_index; -800 past any of them.
** Any handle, no lock. Null gender_info, count: -802. Fills count. */
VQ_API int vq_gender_info_vocab_cat_by_token_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t vocab_index, uint32_t* count);
/* vq_gender_info_vocab_cat_by_token_get: Writes the category and gender value of category record
** record_index that vocabulary vocab_index gave word word_index of token token_index; -800 past
** any of them. Any handle, no lock. Null gender_info, cat, gender: -802. Fills cat, gender. */
VQ_API int vq_gender_info_vocab_cat_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t record_index, uint32_t vocab_index, char* cat, char* gender);
/* vq_gender_info_fuzzy_match_by_token_get: Writes into value the fuzzy match that vocabulary
** vocab_index found for word word_index of token token_index (empty when none); -800 past any of
** them. Any handle, no lock. Null gender_info, value: -802. Fills value. */
VQ_API int vq_gender_info_fuzzy_match_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t vocab_index, char* value);
/* vq_gender_info_cat_regexlib_info_by_token_get: Writes into value what categorization regex
** library regexlib_index gave word word_index of token token_index; -800 past any of them. Any
** handle, no lock. Null gender_info, value: -802. Fills value. */
VQ_API int vq_gender_info_cat_regexlib_info_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t word_index, uint32_t regexlib_index, char* value);
/* vq_gender_info_any_cat_regexlib_matched_by_token_get: Sets matched to 1 when any
** categorization regex library matched a word of token token_index, else 0; -800 past the
** tokens. Any handle, no lock. Null gender_info, matched: -802. Fills matched. */
VQ_API int vq_gender_info_any_cat_regexlib_matched_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* matched);
/* vq_gender_info_cat_regexlibs_skipped_by_token_get: Sets skipped to 1 when the categorization
** regex libraries were skipped for token token_index, else 0; -800 past the tokens. Any handle,
** no lock. Null gender_info, skipped: -802. Fills skipped. */
VQ_API int vq_gender_info_cat_regexlibs_skipped_by_token_get(vq_session* handle, vq_gender_info* gender_info, uint32_t token_index, uint32_t* skipped);
/* vq_gender_info_gender_value_count_get: Writes into count the number of gender values the last
** run scored. Any handle, no lock. Null gender_info, count: -802. Fills count. */
VQ_API int vq_gender_info_gender_value_count_get(vq_session* handle, vq_gender_info* gender_info, uint32_t* count);
/* vq_gender_info_score_get: Writes into score the score of gender value index of the last run;
** -800 past the gender values. Any handle, no lock. Null gender_info, score: -802. Fills score. */
VQ_API int vq_gender_info_score_get(vq_session* handle, vq_gender_info* gender_info, uint32_t index, int32_t* score);
/* ======== vq_exports_gender_defn.def ======== */
/* Settings answered through the definitions store for the gender definition at index of the
** current locale (-800 for an index that names none): each _get fills its value (texts emptied
** first), each _set stores it under the definition's write lock. */
/* vq_gender_defn_comments_get: Hands out the comments document of the gender definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_gender_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_gender_defn_comments_set: Makes comments the comments document of the gender definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_gender_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_gender_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the gender definition at index; -800 for an index that names none. Any
** handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_gender_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_gender_defn_datatype_index_set: Stores dtype_index as the data-type index of the gender
** definition at index, as given without a check; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_gender_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_gender_defn_deprecated_info_get: Sets deprecated to 1 when the gender definition at index
** is deprecated and then writes the name of its replacement into replacement (324 bytes); -800
** for an index that names none. Any handle, shared lock. Null deprecated, replacement: -802.
** Fills deprecated, replacement. */
VQ_API int vq_gender_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_gender_defn_deprecated_info_set: Stores the deprecated flag of the gender definition at
** index and, when deprecated and given, the name of its replacement, then raises its version
** text to at least "9.0"; -800 for an index that names none. Edit handles only (-501), shared
** lock. Null replacement: -802. */
VQ_API int vq_gender_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_gender_defn_editable_flag_get: Sets flag to 1 when the gender definition at index may be
** edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag: -802.
** Fills flag. */
VQ_API int vq_gender_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_gender_defn_incomplete_get: Sets incomplete to 1 when the gender definition at index is
** marked incomplete, else 0; -800 for an index that names none. Any handle, shared lock. Null
** incomplete: -802. Fills incomplete. */
VQ_API int vq_gender_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_gender_defn_incomplete_set: Stores the incomplete flag of the gender definition at index;
** clearing it also clears the mark of a definition read as incomplete, so that its file is
** written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_gender_defn_incoming_tokenize_defn_index_get: Writes into tok_def_idx the index of the
** definition whose tokens parsed input to the gender definition at index carries: the parse
** remapping's source parse definition when the remapping has items, else its tokenizing
** definition, and sets is_extract to 1 when that is an extraction definition; -800 for an index
** that names none. Any handle, shared lock. Null is_extract, tok_def_idx: -802. Fills
** is_extract, tok_def_idx. */
VQ_API int vq_gender_defn_incoming_tokenize_defn_index_get(vq_session* handle, uint32_t index, uint32_t* is_extract, uint32_t* tok_def_idx);
/* vq_gender_defn_index_get_default: Writes into index the index of the gender definition named
** "Name" in the current locale, else of the one named "Gender"; -801 when there is neither. Any
** handle, shared lock. Null index: -802. Fills index. */
VQ_API int vq_gender_defn_index_get_default(vq_session* handle, uint32_t* index);
/* vq_gender_defn_parse_defn_token_count_get: Writes into count the number of tokens of the parse
** definition that parsed input to the gender definition at index carries (the remapping's
** source, else its tokenizing definition), in the definition's own locale; -708 without one,
** -800 for an index that names none. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_parse_defn_token_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_parse_defn_token_key_get_by_name: Writes into key the key of the token of that
** name of the parse definition that parsed input to the gender definition at index carries, in
** the definition's own locale; -708 without one, -802 with message 86 when no token bears the
** name. Any handle, shared lock. Null name, key: -802. Fills key. */
VQ_API int vq_gender_defn_parse_defn_token_key_get_by_name(vq_session* handle, uint32_t index, const char* name, uint32_t* key);
/* ======== vq_exports_gender_defn.def ======== */
/* The gender values of the gender definition at index. */
/* vq_gender_defn_value_add: Appends a gender value (at most 4 bytes, cut on a character
** boundary) with its description and default flag to the gender definition at index; -802 for an
** empty value, a positive warning when a text was cut. Edit handles only (-501), shared lock.
** Null value, desc: -802. */
VQ_API int vq_gender_defn_value_add(vq_session* handle, uint32_t index, const char* value, const char* desc, uint32_t dflt_flag);
/* vq_gender_defn_value_count_get: Writes the number of gender values of the gender definition at
** index into count; -800 for an index that names none. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_gender_defn_value_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_gender_defn_value_info_get: Writes the value (4 bytes), description and default flag of
** gender value entry of the gender definition at index; -800 at or past the count. Any handle,
** shared lock. Null value, desc, dflt_flag: -802. Fills value, desc, dflt_flag. */
VQ_API int vq_gender_defn_value_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* value, char* desc, uint32_t* dflt_flag);
/* vq_gender_defn_values_delete_all: Empties the gender values of the gender definition at index;
** -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_values_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_gender_defn.def ======== */
/* Of token token_index of the gender definition at index (-800 for a token out of range):
** substring categories, chopper and stop flag. A successful change of the chopper, the
** vocabularies or the regex libraries moves an old definition to the per-token layout. */
/* vq_gender_defn_token_category_add: Appends a substring category (abbreviation and the gender
** value it gives) to token token_index of the gender definition at index; -802 for an empty
** abbreviation or value, -800 for a token out of range. Edit handles only (-501), shared lock.
** Null abbrev, value: -802. */
VQ_API int vq_gender_defn_token_category_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* abbrev, const char* value);
/* vq_gender_defn_token_category_count_get: Writes into count the number of substring categories
** of token token_index of the gender definition at index; -800 for a token out of range. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_token_category_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_category_info_get: Writes the abbreviation and gender value of substring
** category entry of token token_index of the gender definition at index; -800 beyond. Any
** handle, shared lock. Null abbrev, value: -802. Fills abbrev, value. */
VQ_API int vq_gender_defn_token_category_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, char* abbrev, char* value);
/* vq_gender_defn_token_categories_delete_all: Empties the substring categories of token
** token_index of the gender definition at index; -800 for a token out of range. Edit handles
** only (-501), shared lock. */
VQ_API int vq_gender_defn_token_categories_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_chopper_name_get: Writes into name the name of the chopper of token
** token_index of the gender definition at index, empty without one; -800 for a token out of
** range. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_gender_defn_token_chopper_name_get(vq_session* handle, uint32_t index, uint32_t token_index, char* name);
/* vq_gender_defn_token_chopper_name_set: Registers the chopper of that name for token
** token_index of the gender definition at index and moves an old definition to the per-token
** layout; the registration's failure leaves the old chopper, -800 for a token out of range. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_token_chopper_name_set(vq_session* handle, uint32_t index, uint32_t token_index, const char* name);
/* vq_gender_defn_token_stop_flag_get: Writes the stop flag of token token_index of the gender
** definition at index into stop_flag; -800 for a token out of range. Any handle, shared lock.
** Null stop_flag: -802. Fills stop_flag. */
VQ_API int vq_gender_defn_token_stop_flag_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* stop_flag);
/* vq_gender_defn_token_stop_flag_set: Sets the stop flag of token token_index of the gender
** definition at index; -800 for a token out of range. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_token_stop_flag_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t stop_flag);
/* ======== vq_exports_gender_defn.def ======== */
/* Vocabularies of token token_index of the gender definition at index, each with its stop flag
** and fuzzy-lookup parameters (entry: the vocabulary's position; -800 at or past the count). */
/* vq_gender_defn_token_vocabulary_add: Registers the vocabulary of that name and appends it with
** its stop flag and fuzzy lookup off to token token_index of the gender definition at index (the
** definition moving to the per-token layout); message 192 with the registration's failure, -800
** for a token out of range. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_token_vocabulary_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, uint32_t stop);
/* vq_gender_defn_token_vocabulary_count_get: Writes into count the number of vocabularies of
** token token_index of the gender definition at index; -800 for a token out of range. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_token_vocabulary_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_vocabulary_info_get_by_index: Writes the name (4100 bytes) and stop flag
** of vocabulary entry of token token_index of the gender definition at index; -800 at or past
** the count. Any handle, shared lock. Null name, stop: -802. Fills name, stop. */
VQ_API int vq_gender_defn_token_vocabulary_info_get_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, char* name, uint32_t* stop);
/* vq_gender_defn_token_vocabulary_info_set_by_index: Registers another vocabulary name for entry
** of token token_index of the gender definition at index, or sets its stop flag; -800 at or past
** the count, the registration's failure. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_gender_defn_token_vocabulary_info_set_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, const char* name, uint32_t stop);
/* vq_gender_defn_token_vocabulary_delete_all: Gives back and drops every vocabulary of token
** token_index of the gender definition at index; -800 for a token out of range. Edit handles
** only (-501), shared lock. */
VQ_API int vq_gender_defn_token_vocabulary_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index: Writes the fuzzy-lookup switch
** and threshold of vocabulary entry of token token_index of the gender definition at index; -800
** at or past the count. Any handle, shared lock. Null enabled, threshold: -802. Fills enabled,
** threshold. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_get_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t* enabled, uint32_t* threshold);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index: Stores the fuzzy-lookup switch
** and threshold of vocabulary entry of token token_index of the gender definition at index; -800
** at or past the count. Edit handles only (-501), shared lock. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_set_by_index(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t enabled, uint32_t threshold);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_add: Appends the category abbr to those a
** fuzzy lookup of vocabulary entry of token token_index keeps to; -802 for an abbreviation
** longer than a vocabulary category's, -800 at or past the count. Edit handles only (-501),
** shared lock. Null abbr: -802. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_add(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, const char* abbr);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get: Writes into count the number of
** categories a fuzzy lookup of vocabulary entry of token token_index keeps to; -800 at or past
** the count. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t* count);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_get: Writes into abbr the abbreviation of
** category category of those a fuzzy lookup of vocabulary entry of token token_index keeps to;
** -800 beyond either list. Any handle, shared lock. Null abbr: -802. Fills abbr. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cat_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, uint32_t category, char* abbr);
/* vq_gender_defn_token_fuzzy_vocab_lookup_params_cats_delete_all: Drops the categories a fuzzy
** lookup of vocabulary entry of token token_index keeps to; -800 at or past the count. Edit
** handles only (-501), shared lock. */
VQ_API int vq_gender_defn_token_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry);
/* ======== vq_exports_gender_defn.def ======== */
/* Match regex libraries of token token_index of the gender definition at index, each with the
** gender value a match gives. */
/* vq_gender_defn_token_regexlib_add: Registers the match regex library of that name and appends
** it with the gender value a match gives to token token_index of the gender definition at index;
** -802 for an empty name or value, 100 when the library was registered already, -800 for a token
** out of range. Edit handles only (-501), shared lock. Null name, value: -802. */
VQ_API int vq_gender_defn_token_regexlib_add(vq_session* handle, uint32_t index, uint32_t token_index, const char* name, const char* value);
/* vq_gender_defn_token_regexlib_count_get: Writes into count the number of match regex libraries
** of token token_index of the gender definition at index; -800 for a token out of range. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_gender_defn_token_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t* count);
/* vq_gender_defn_token_regexlib_info_get: Writes the library name (16385 bytes) and gender value
** of match regex library entry of token token_index of the gender definition at index; -800
** beyond. Any handle, shared lock. Null name, value: -802. Fills name, value. */
VQ_API int vq_gender_defn_token_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, char* name, char* value);
/* vq_gender_defn_token_regexlib_info_set: Replaces the library and gender value of match regex
** library entry of token token_index of the gender definition at index; -800 beyond, the
** registration's failure. Edit handles only (-501), shared lock. Null name, value: -802. */
VQ_API int vq_gender_defn_token_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t token_index, uint32_t entry, const char* name, const char* value);
/* vq_gender_defn_token_regexlibs_delete_all: Gives back and drops every match regex library of
** token token_index of the gender definition at index; -800 for a token out of range. Edit
** handles only (-501), shared lock. */
VQ_API int vq_gender_defn_token_regexlibs_delete_all(vq_session* handle, uint32_t index, uint32_t token_index);
/* ======== vq_exports_gender_defn.def ======== */
/* Metadata items of the gender definition at index between two knowledge bases. */
/* vq_gender_defn_zmei_compare: Compares the gender definition at index with the one at
** other_index of the handle other, each in its handle's current locale, and sets result to 0
** (the same), 1 (different settings or lists) or 2 (a different structure or a referenced object
** that differs, the items taken into account; a null item array counts as none); -800 for an
** index that names none. Any handle, no lock. Null other, result: -802. Fills arr, result. */
VQ_API int vq_gender_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** arr, uint32_t sz, uint32_t* result);
/* vq_gender_defn_zmei_copy: Copies the gender definition at source_index of the current locale
** of the handle source into this handle's current locale as a new definition named obj (empty:
** the source's name), carrying its data type over and naming the objects the items rename, and
** gives its index in index_dst (-1 on failure; file is not used): 105 when its load noted
** problems, else the load's failure; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null source, file, obj, index_dst: -802. Fills arr, index_dst. */
VQ_API int vq_gender_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** arr, uint32_t sz, uint32_t* index_dst);
/* vq_gender_defn_zmei_replace: Reads the gender definition at source_index of the current locale
** of the handle source into the existing definition at index in place (nothing renamed). -807
** with message 181 when another definition of the locale has the source's name, -800 for an
** index that names none. Edit handles only (-501), shared lock. Null source: -802. Fills arr. */
VQ_API int vq_gender_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** arr, uint32_t sz);
/* vq_gender_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the gender definition at index; -800 for an index that names none. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_gender_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_gender_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** gender definition at index; -800 for an index that names none. Any handle, shared lock. Null
** buf: -802. Fills buf. */
VQ_API int vq_gender_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_gender_defn_zmei_prereqs_get: Hands out in arr and sz the objects the gender definition at
** index needs in another knowledge base, as metadata items: its data type and parse definition,
** then per token its chopper, normalization regex libraries, vocabularies and match regex
** libraries, last the parse definitions of its remapping. The array is the caller's, freed with
** vq_gender_defn_zmei_prereqs_free; -600 when it cannot be made, -800 for an index that names
** none. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_gender_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_gender_defn_zmei_prereqs_free: Frees an array of vq_gender_defn_zmei_prereqs_get with its
** sz items; null is accepted. Any handle, no lock. */
VQ_API int vq_gender_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* ======== vq_exports_extract.def ======== */
/* Extraction: the named tokens of a free-form value. Every variant fills the same outputs and
** fails as the first row does, the _with_info ones filling the caller's info object (none
** accepted). */
/* vq_extract: Extracts the tokens of the surfaced extraction definition of that name from free
** text: *num_tokens is 0 first; on success the slots of tokens hold each token's words found in
** data, with the token number as index, and *num_tokens the definition's token count. -801 when
** no surfaced definition bears the name, -301 when the definition lacks its vocabularies or
** patterns, the conversion's code when data cannot be read. Any handle, shared lock. Null
** defn_name, data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_extract(vq_session* handle, const char* defn_name, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_extract_by_index: Extracts the tokens of data as vq_extract does under the extraction
** definition at index of the current locale; -800 for an index that names none. Any handle,
** shared lock. Null data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_extract_by_index(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens);
/* vq_extract_by_index_with_info: Extracts as vq_extract_by_index does and, when info is given,
** records in it what the run went through for the vq_extract_info getters. Any handle, shared
** lock. Null data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_extract_by_index_with_info(vq_session* handle, uint32_t index, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_extract_info* info);
/* vq_extract_with_info: Extracts as vq_extract does and, when info is given, records in it what
** the run went through. Any handle, shared lock. Null defn_name, data, tokens, num_tokens: -802.
** Fills tokens, num_tokens. */
VQ_API int vq_extract_with_info(vq_session* handle, const char* defn_name, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_extract_info* info);
/* vq_extract_with_info_nonsurfaced: Extracts as vq_extract_nonsurfaced does and, when info is
** given, records in it what the run went through. Any handle, shared lock. Null extract_defn,
** data, tokens, num_tokens: -802. Fills tokens, num_tokens. */
VQ_API int vq_extract_with_info_nonsurfaced(vq_session* handle, const char* extract_defn, const char* data, vq_parse_result_token* tokens, uint32_t* num_tokens, vq_extract_info* info);
/* ======== vq_exports_extract.def ======== */
/* The extraction info: a record of the caller's, made by _init and freed by _free, that a
** _with_info extraction fills. Each getter reads one part of the last extraction into its
** out-parameters and changes nothing: numbers as they are, texts emptied first and then written
** in the session encoding (at most 1028 bytes). */
/* vq_extract_info_init: Makes an empty extraction info, which a _with_info extraction fills and
** the caller frees with vq_extract_info_free; -600 with info null without memory. Any handle, no
** lock. Null info: -802. Fills info. */
VQ_API int vq_extract_info_init(vq_session* handle, vq_extract_info** info);
/* vq_extract_info_free: Frees the extraction info with all it holds (the rule objects handed out
** must be freed first); the info is invalid afterwards. Any handle, no lock. */
VQ_API int vq_extract_info_free(vq_session* handle, vq_extract_info* info);
/* vq_extract_info_preproc_rgx_count_get: Writes into count the number of preprocessing regex
** libraries of the last extraction. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_extract_info_preproc_rgx_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_preprocessed_info_get: Writes the value after preprocessing step index into
** preprocessed_string and sets matched to 1 when its library matched; -800 past the steps. Any
** handle, no lock. Null info, preprocessed_string, matched: -802. Fills preprocessed_string,
** matched. */
VQ_API int vq_extract_info_preprocessed_info_get(vq_session* handle, vq_extract_info* info, uint32_t index, char* preprocessed_string, uint32_t* matched);
/* vq_extract_info_any_preprocessing_regexlib_matched_get: Sets matched to 1 when a preprocessing
** regex library matched in the last extraction, else 0. Any handle, no lock. Null info, matched:
** -802. Fills matched. */
VQ_API int vq_extract_info_any_preprocessing_regexlib_matched_get(vq_session* handle, vq_extract_info* info, uint32_t* matched);
/* vq_extract_info_chopped_input_info_get: Writes the chopped input of the last extraction into
** chopped_input_string. Any handle, no lock. Null info, chopped_input_string: -802. Fills
** chopped_input_string. */
VQ_API int vq_extract_info_chopped_input_info_get(vq_session* handle, vq_extract_info* info, char* chopped_input_string);
/* vq_extract_info_chopped_word_count_get: Writes the number of chopped words of the last
** extraction into count. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_extract_info_chopped_word_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_chopped_word_list_count_get: Writes the number of entries of the chopped-word
** list of the last extraction into count. Any handle, no lock. Null info, count: -802. Fills
** count. */
VQ_API int vq_extract_info_chopped_word_list_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_chopped_word_get: Writes chopped word index of the last extraction into word;
** -800 past the words. Any handle, no lock. Null info, word: -802. Fills word. */
VQ_API int vq_extract_info_chopped_word_get(vq_session* handle, vq_extract_info* info, uint32_t index, char* word);
/* vq_extract_info_known_word_count_get: Writes into count the number of known words the schemes
** found in the last extraction. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_extract_info_known_word_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_known_word_used_count_get: Writes into count the number of known words the
** last extraction used. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_extract_info_known_word_used_count_get(vq_session* handle, vq_extract_info* info, uint32_t* count);
/* vq_extract_info_known_word_get: Writes known word index of the last extraction into word; -800
** past the known words. Any handle, no lock. Null info, word: -802. Fills word. */
VQ_API int vq_extract_info_known_word_get(vq_session* handle, vq_extract_info* info, uint32_t index, char* word);
/* vq_extract_info_known_word_info_get: Writes of known word index whether it was used, the name
** and index of the scheme that found it, the token it went to and its first and last word; -800
** past the known words. Any handle, no lock. Null info, used, scheme_name, scheme_idx,
** token_index, start_index, end_index: -802. Fills used, scheme_name, scheme_idx, token_index,
** start_index, end_index. */
VQ_API int vq_extract_info_known_word_info_get(vq_session* handle, vq_extract_info* info, uint32_t index, uint32_t* used, char* scheme_name, uint32_t* scheme_idx, uint32_t* token_index, uint32_t* start_index, uint32_t* end_index);
/* ======== vq_exports_extract.def ======== */
/* Iterations: one per run of the pattern search, then a final one. Each iteration is addressed
** by its index (it), a pattern of it (p), a match of that pattern (k) and a solution of that
** match (s), every index outside what the iteration recorded giving -800. */
/* vq_extract_info_iteration_count_get: Writes into count the number of iterations of the last
** extraction: one per run of the pattern search, then a final one. Any handle, no lock. Null
** extract_info, count: -802. Fills count. */
VQ_API int vq_extract_info_iteration_count_get(vq_session* handle, vq_extract_info* extract_info, uint32_t* count);
/* vq_extract_info_iteration_morph_analyzer_info_get: Hands out the morphological analysis of
** iteration it, which stays the info's; -800 past the iterations. Any handle, no lock. Null
** extract_info, ma_info: -802. Fills ma_info. */
VQ_API int vq_extract_info_iteration_morph_analyzer_info_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, vq_morph_analyzer_info** ma_info);
/* vq_extract_info_iteration_matched_count_get: Writes into count the number of patterns that
** matched in iteration it; -800 past the iterations. Any handle, no lock. Null extract_info,
** count: -802. Fills count. */
VQ_API int vq_extract_info_iteration_matched_count_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t* count);
/* vq_extract_info_iteration_pattern_index_get_by_winner: Writes into pat_idx the definition's
** index of winning pattern w of iteration it; -800 past the iterations or winners. Any handle,
** no lock. Null info, pat_idx: -802. Fills pat_idx. */
VQ_API int vq_extract_info_iteration_pattern_index_get_by_winner(vq_session* handle, vq_extract_info* info, uint32_t it, uint32_t w, uint32_t* pat_idx);
/* vq_extract_info_iteration_matched_soln_set_count_get: Writes into count the number of matches
** of pattern p in iteration it; -800 past the iterations or patterns. Any handle, no lock. Null
** info, count: -802. Fills count. */
VQ_API int vq_extract_info_iteration_matched_soln_set_count_get(vq_session* handle, vq_extract_info* info, uint32_t it, uint32_t p, uint32_t* count);
/* vq_extract_info_iteration_matched_info_get: Writes the phrase, the solution type and the
** number of solutions of match k of pattern p in iteration it; -800 past any of them. Any
** handle, no lock. Null extract_info, phrase, sol_type, sol_count: -802. Fills phrase, sol_type,
** sol_count. */
VQ_API int vq_extract_info_iteration_matched_info_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, char* phrase, uint32_t* sol_type, uint32_t* sol_count);
/* vq_extract_info_iteration_pattern_best_solution_rule_get: Makes the rule of the best solution
** of match k of pattern p in iteration it (s is not used for the choice), which the caller frees
** with vq_solution_rule_free; null when the match has no solutions, -700 for a match that is not
** a parse match, -800 past any index. Any handle, no lock. Null extract_info, rule: -802. Fills
** rule. */
VQ_API int vq_extract_info_iteration_pattern_best_solution_rule_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, uint32_t s, vq_solution_rule** rule);
/* vq_extract_info_iteration_pattern_solution_rule_get: Makes the rule of solution s of match k
** of pattern p in iteration it, which the caller frees with vq_solution_rule_free; null when the
** match has no solutions, -700 for a match that is not a parse match, -800 past any index. Any
** handle, no lock. Null extract_info, rule: -802. Fills rule. */
VQ_API int vq_extract_info_iteration_pattern_solution_rule_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, uint32_t s, vq_solution_rule** rule);
/* vq_extract_info_iteration_pattern_solution_score_get: Writes into score the score of solution
** s of match k of pattern p in iteration it; -800 past any index. Any handle, no lock. Null
** extract_info, score: -802. Fills score. */
VQ_API int vq_extract_info_iteration_pattern_solution_score_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t p, uint32_t k, uint32_t s, int32_t* score);
/* vq_extract_info_iteration_pattern_solution_rule_string_get: Writes into str the text that the
** solution rule covers in the words of iteration it; -800 past the iterations. Any handle, no
** lock. Null extract_info, rule, str: -802. Fills str. */
VQ_API int vq_extract_info_iteration_pattern_solution_rule_string_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, vq_solution_rule* rule, char* str);
/* vq_extract_info_iteration_state_string_get: Writes into result the state of the words after
** iteration it; -800 past the iterations. Any handle, no lock. Null extract_info, result: -802.
** Fills result. */
VQ_API int vq_extract_info_iteration_state_string_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, char* result);
/* vq_extract_info_iteration_state_word_count_get: Writes into count the number of words of the
** state of iteration it; -800 past the iterations. Any handle, no lock. Null extract_info,
** count: -802. Fills count. */
VQ_API int vq_extract_info_iteration_state_word_count_get(vq_session* handle, vq_extract_info* extract_info, uint32_t it, uint32_t* count);
/* vq_extract_info_iteration_state_word_info_get: Writes the status and the first and last word
** of word w of the state of iteration it; -800 past the iterations or words. Any handle, no
** lock. Null extract_info, status, begin_idx, end_idx: -802. Fills status, begin_idx, end_idx. */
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
** stores the new one under the definition's write lock, given back on every path. */
/* vq_extraction_defn_parser_enabled_get: Sets enabled to 1 when the extraction definition at
** index runs the parser over its patterns, else 0; -800 for an index that names none. Any
** handle, shared lock. Null enabled: -802. Fills enabled. */
VQ_API int vq_extraction_defn_parser_enabled_get(vq_session* handle, uint32_t index, uint32_t* enabled);
/* vq_extraction_defn_parser_enabled_set: Sets whether the extraction definition at index runs
** the parser over its patterns; the next extraction configures again. -800 for an index that
** names none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_parser_enabled_set(vq_session* handle, uint32_t index, uint32_t enabled);
/* vq_extraction_defn_multi_token_enabled_get: Sets enabled to 1 when the extraction definition
** at index lets a token take several matches, else 0; -800 for an index that names none. Any
** handle, shared lock. Null enabled: -802. Fills enabled. */
VQ_API int vq_extraction_defn_multi_token_enabled_get(vq_session* handle, uint32_t index, uint32_t* enabled);
/* vq_extraction_defn_multi_token_enabled_set: Sets whether the extraction definition at index
** lets a token take several matches; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_extraction_defn_multi_token_enabled_set(vq_session* handle, uint32_t index, uint32_t enabled);
/* vq_extraction_defn_separator_get: Writes the separator that joins a token's matches of the
** extraction definition at index into separator (emptied first); -800 for an index that names
** none. Any handle, shared lock. Null separator: -802. Fills separator. */
VQ_API int vq_extraction_defn_separator_get(vq_session* handle, uint32_t index, char* separator);
/* vq_extraction_defn_separator_set: Stores the separator of the extraction definition at index,
** cut at a whole character to its buffer (a positive warning when cut); -800 for an index that
** names none. Edit handles only (-501), shared lock. Null separator: -802. */
VQ_API int vq_extraction_defn_separator_set(vq_session* handle, uint32_t index, const char* separator);
/* vq_extraction_defn_default_token_get: Writes into tok_idx the default token of the extraction
** definition at index (-1 for none); -800 for an index that names none. Any handle, shared lock.
** Null tok_idx: -802. Fills tok_idx. */
VQ_API int vq_extraction_defn_default_token_get(vq_session* handle, uint32_t index, uint32_t* tok_idx);
/* vq_extraction_defn_default_token_set: Sets the default token of the extraction definition at
** index: -1 clears it, else a token of the data type (-800 beyond its tokens); raises the
** version text to "9.0". Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_default_token_set(vq_session* handle, uint32_t index, uint32_t tok_idx);
/* ======== vq_exports_extdefn.def ======== */
/* Categorization items of the extraction definition at index: a category abbreviation with its
** likelihood, the regex library that finds it and its stop switch. Texts are in the session
** encoding. */
/* vq_extraction_defn_cat_regexlib_add: Appends a categorization item (category cat_abbr with its
** likelihood, the regex library rlib_name that finds it, the stop switch) to the extraction
** definition at index; its category is bound when the definition is next configured, which the
** add asks for even when refused. The registration's failure. Edit handles only (-501), shared
** lock. Null cat_abbr, rlib_name: -802. */
VQ_API int vq_extraction_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_extraction_defn_cat_regexlib_count_get: Writes into count the number of categorization
** items of the extraction definition at index; -800 for an index that names none. Any handle,
** shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_cat_regexlib_info_get: Writes the abbreviation, likelihood, library name
** and stop switch of categorization item position of the extraction definition at index; -800 at
** or past the count. Any handle, shared lock. Null abbrev, likelihood, rlib_name, stop: -802.
** Fills abbrev, likelihood, rlib_name, stop. */
VQ_API int vq_extraction_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbrev, uint32_t* likelihood, char* rlib_name, uint32_t* stop);
/* vq_extraction_defn_cat_regexlib_info_set: Replaces categorization item position of the
** extraction definition at index; -800 at or past the count, the registration's failure. The
** next extraction configures again. Edit handles only (-501), shared lock. Null cat_abbr,
** rlib_name: -802. */
VQ_API int vq_extraction_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_extraction_defn_cat_regexlib_delete: Takes categorization item position out of the
** extraction definition at index; past the end nothing changes and the result is 0. Edit handles
** only (-501), shared lock. */
VQ_API int vq_extraction_defn_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_extraction_defn_cat_regexlib_delete_all: Empties the categorization items of the extraction
** definition at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_cat_regexlib_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_extdefn.def ======== */
/* Patterns of the extraction definition at index: a grammar with its root category, a mode (0 or
** 1), a weight and a largest number of matches, each with the categories it seeks and the token
** each fills. Every change makes the next extraction configure again; a pattern index out of
** range gives -800. */
/* vq_extraction_defn_pattern_add: Registers the grammar grammar_name, looks root_cat up in it
** and appends a pattern with mode, weight and max_matches to the extraction definition at index,
** giving its position in pat_idx; -802 when the grammar lacks the category, for a mode above 1
** or max_matches 0, -601 past the largest number of patterns. Edit handles only (-501), shared
** lock. Null grammar_name, root_cat, pat_idx: -802. Fills pat_idx. */
VQ_API int vq_extraction_defn_pattern_add(vq_session* handle, uint32_t index, const char* grammar_name, const char* root_cat, uint32_t mode, uint32_t weight, uint32_t max_matches, uint32_t* pat_idx);
/* vq_extraction_defn_pattern_count_get: Writes into count the number of patterns of the
** extraction definition at index; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_pattern_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_pattern_info_get: Writes the root category, mode, weight and max_matches of
** pattern pattern of the extraction definition at index; -800 for a pattern out of range. Any
** handle, shared lock. Null root_cat, mode, weight, max_matches: -802. Fills root_cat, mode,
** weight, max_matches. */
VQ_API int vq_extraction_defn_pattern_info_get(vq_session* handle, uint32_t index, uint32_t pattern, char* root_cat, uint32_t* mode, uint32_t* weight, uint32_t* max_matches);
/* vq_extraction_defn_pattern_info_set: Replaces the grammar and values of pattern pattern of the
** extraction definition at index, dropping its sought categories; -802 as for
** vq_extraction_defn_pattern_add, -800 for a pattern out of range. Edit handles only (-501),
** shared lock. Null grammar_name, root_cat: -802. */
VQ_API int vq_extraction_defn_pattern_info_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* grammar_name, const char* root_cat, uint32_t mode, uint32_t weight, uint32_t max_matches);
/* vq_extraction_defn_grammar_name_get: Writes the grammar name of pattern pattern of the
** extraction definition at index into name; -800 for a pattern out of range. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_grammar_name_get(vq_session* handle, uint32_t index, uint32_t pattern, char* name);
/* vq_extraction_defn_grammar_name_set: Registers the grammar of that name for pattern pattern of
** the extraction definition at index; -800 for a pattern out of range, the registration's
** failure. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_grammar_name_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* name);
/* vq_extraction_defn_pattern_sought_cat_add: Appends the category cat_abbr, with the data-type
** token tok_idx it fills, to those pattern pattern of the extraction definition at index seeks;
** -800 for a pattern or token out of range, -601 past the largest number, -802 for a category
** the grammar lacks. Edit handles only (-501), shared lock. Null cat_abbr: -802. */
VQ_API int vq_extraction_defn_pattern_sought_cat_add(vq_session* handle, uint32_t index, uint32_t pattern, const char* cat_abbr, uint32_t tok_idx);
/* vq_extraction_defn_pattern_sought_cat_count_get: Writes into count the number of categories
** pattern pattern seeks; -800 for a pattern out of range. Any handle, shared lock. Null count:
** -802. Fills count. */
VQ_API int vq_extraction_defn_pattern_sought_cat_count_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* count);
/* vq_extraction_defn_pattern_sought_cat_info_get: Writes the abbreviation and token of sought
** category position of pattern pattern of the extraction definition at index; -800 beyond
** either. Any handle, shared lock. Null cat_abbr, tok_idx: -802. Fills cat_abbr, tok_idx. */
VQ_API int vq_extraction_defn_pattern_sought_cat_info_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t position, char* cat_abbr, uint32_t* tok_idx);
/* vq_extraction_defn_pattern_sought_cats_clear: Empties the sought categories of pattern pattern
** of the extraction definition at index; -800 for a pattern out of range. Edit handles only
** (-501), shared lock. */
VQ_API int vq_extraction_defn_pattern_sought_cats_clear(vq_session* handle, uint32_t index, uint32_t pattern);
/* vq_extraction_defn_patterns_delete_all: Drops every pattern of the extraction definition at
** index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_patterns_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_extdefn.def ======== */
/* The parse values of pattern of the extraction definition at index: whether the pattern
** overrides the handle's values, and the scoring levels, resource limit and input length. Each
** change makes the next extraction configure again. */
/* vq_extraction_defn_opt_params_override_get: Sets override to 1 when pattern pattern of the
** extraction definition at index parses with values of its own, else 0; -800 for a pattern out
** of range. Any handle, shared lock. Null override: -802. Fills override. */
VQ_API int vq_extraction_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* override);
/* vq_extraction_defn_opt_params_override_set: Turns the parse-value override of pattern pattern
** of the extraction definition at index on or off; the next extraction configures again. -800
** for a pattern out of range. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t override);
/* vq_extraction_defn_opt_params_scoring_levels_get: Writes into levels the scoring levels in
** effect for pattern pattern (its own with its override on, else the handle's); -800 for a
** pattern out of range. Any handle, shared lock. Null levels: -802. Fills levels. */
VQ_API int vq_extraction_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* levels);
/* vq_extraction_defn_opt_params_scoring_levels_set: Turns the override of pattern pattern on and
** stores its scoring levels; -800 for a pattern out of range. Edit handles only (-501), shared
** lock. */
VQ_API int vq_extraction_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t levels);
/* vq_extraction_defn_opt_params_resource_limit_get: Writes into limit the resource limit in
** effect for pattern pattern (its own with its override on, else the handle's); -800 for a
** pattern out of range. Any handle, shared lock. Null limit: -802. Fills limit. */
VQ_API int vq_extraction_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* limit);
/* vq_extraction_defn_opt_params_resource_limit_set: Turns the override of pattern pattern on and
** stores its resource limit; -800 for a pattern out of range. Edit handles only (-501), shared
** lock. */
VQ_API int vq_extraction_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t limit);
/* vq_extraction_defn_opt_params_input_length_get: Writes into length the input length class in
** effect for pattern pattern (its own with its override on, else the handle's); -800 for a
** pattern out of range. Any handle, shared lock. Null length: -802. Fills length. */
VQ_API int vq_extraction_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* length);
/* vq_extraction_defn_opt_params_input_length_set: Turns the override of pattern pattern on and
** stores its input length class; -800 for a pattern out of range. Edit handles only (-501),
** shared lock. */
VQ_API int vq_extraction_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t length);
/* ======== vq_exports_extdefn.def ======== */
/* Known-word schemes of the extraction definition at index: a scheme (by name) with the token it
** fills and its sensitivity. */
/* vq_extraction_defn_scheme_add: Registers the known-word scheme sch_name with the options of
** extraction_sens and appends it with the token tok_index it fills; -802 for an empty name, -805
** for one past 1024 characters, -800 for a token beyond the data type's, the registration's
** failure with message 148. Edit handles only (-501), shared lock. Null sch_name: -802. */
VQ_API int vq_extraction_defn_scheme_add(vq_session* handle, uint32_t index, uint32_t tok_index, const char* sch_name, uint32_t extraction_sens);
/* vq_extraction_defn_scheme_count_get: Writes into count the number of known-word schemes of the
** extraction definition at index; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_scheme_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_scheme_info_get: Writes the token, scheme name and sensitivity of
** known-word scheme position of the extraction definition at index; -800 beyond the list. Any
** handle, shared lock. Null tok_index, sch_name, extraction_sens: -802. Fills tok_index,
** sch_name, extraction_sens. */
VQ_API int vq_extraction_defn_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* tok_index, char* sch_name, uint32_t* extraction_sens);
/* vq_extraction_defn_scheme_info_set: Replaces known-word scheme position of the extraction
** definition at index (the same scheme and sensitivity only move it to the new token; a failed
** registration leaves the entry as it was); -800 beyond the list. Edit handles only (-501),
** shared lock. Null sch_name: -802. */
VQ_API int vq_extraction_defn_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position, uint32_t tok_index, const char* sch_name, uint32_t extraction_sens);
/* vq_extraction_defn_schemes_delete_all: Unloads and drops every known-word scheme of the
** extraction definition at index; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_extraction_defn_schemes_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_extdefn.def ======== */
/* Settings that every definition has, answered by the definitions store for the extraction
** definition at index (-800 for an index that names none). The settings the analyzer reads make
** the next extraction configure again. */
/* vq_extraction_defn_automatic_uppercasing_get: Sets auto_upper to 1 when values are upper-cased
** before the extraction definition at index runs on them, else 0 (1 when the lookup fails); -800
** for an index that names none. Any handle, shared lock. Null auto_upper: -802. Fills
** auto_upper. */
VQ_API int vq_extraction_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_extraction_defn_automatic_uppercasing_set: Sets whether values are upper-cased before the
** extraction definition at index runs on them; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_extraction_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_extraction_defn_chopper_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of
** the chopper the extraction definition at index names, empty without one; -800 for an index
** that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_extraction_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_extraction_defn_chopper_name_set: Makes the chopper of that name the one of the extraction
** definition at index, the old one unloaded (the same name keeps it, an empty name removes it);
** the registration's failure leaves it as it was, -800 for an index that names none. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_extraction_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_extraction_defn_comments_get: Hands out the comments document of the extraction definition
** at index (null without one); it is the record's own, not a copy, and must not be freed. -800
** for an index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_extraction_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_extraction_defn_comments_set: Makes comments the comments document of the extraction
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_extraction_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_extraction_defn_datatype_index_get: Writes into dtype_index the index in the current locale
** of the data type of the extraction definition at index; -800 for an index that names none. Any
** handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_extraction_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_extraction_defn_datatype_index_set: Stores dtype_index as the data-type index of the
** extraction definition at index, as given without a check; -800 for an index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_extraction_defn_deprecated_info_get: Sets deprecated to 1 when the extraction definition at
** index is deprecated and then writes the name of its replacement into replacement (324 bytes);
** -800 for an index that names none. Any handle, shared lock. Null deprecated, replacement:
** -802. Fills deprecated, replacement. */
VQ_API int vq_extraction_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_extraction_defn_deprecated_info_set: Stores the deprecated flag of the extraction
** definition at index and, when deprecated and given, the name of its replacement, then raises
** its version text to at least "9.0"; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null replacement: -802. */
VQ_API int vq_extraction_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_extraction_defn_editable_flag_get: Sets flag to 1 when the extraction definition at index
** may be edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag:
** -802. Fills flag. */
VQ_API int vq_extraction_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_extraction_defn_incomplete_get: Sets incomplete to 1 when the extraction definition at
** index is marked incomplete, else 0; -800 for an index that names none. Any handle, shared
** lock. Null incomplete: -802. Fills incomplete. */
VQ_API int vq_extraction_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_extraction_defn_incomplete_set: Stores the incomplete flag of the extraction definition at
** index; clearing it also clears the mark of a definition read as incomplete, so that its file
** is written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_extraction_defn_default_category_add: Appends a default category without abbreviation and
** with likelihood 50 to the extraction definition at index and gives its position in cat_index;
** -600 when the list cannot grow, -800 for an index that names none. Edit handles only (-501),
** shared lock. Null cat_index: -802. Fills cat_index. */
VQ_API int vq_extraction_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_extraction_defn_default_category_count_get: Writes the number of default categories of the
** extraction definition at index into count; -800 for an index that names none. Any handle,
** shared lock. Null count: -802. Fills count. */
VQ_API int vq_extraction_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_extraction_defn_default_category_delete: Removes the default category at position of the
** extraction definition at index; -800 with message 179 out of range. Edit handles only (-501),
** shared lock. */
VQ_API int vq_extraction_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_extraction_defn_default_categories_delete_all: Empties the default-category list of the
** extraction definition at index; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_extraction_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_extraction_defn_default_category_info_get: Writes the abbreviation (128 bytes) and
** likelihood of the default category at position of the extraction definition at index; -800
** with message 179 out of range. Any handle, shared lock. Null category, likelihood: -802. Fills
** category, likelihood. */
VQ_API int vq_extraction_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_extraction_defn_default_category_info_set: Sets the abbreviation and likelihood of the
** default category at position of the extraction definition at index; -802 for an empty
** abbreviation or a likelihood outside 10 to 90, -800 with message 179 out of range. Edit
** handles only (-501), shared lock. Null category: -802. */
VQ_API int vq_extraction_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_get: Writes into enabled and threshold the
** fuzzy-lookup switch and threshold of the first vocabulary of the extraction definition at
** index (80 while disabled); -800 without a vocabulary or for an index that names none. Any
** handle, shared lock. Null enabled, threshold: -802. Fills enabled, threshold. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_extraction_defn_fuzzy_vocab_lookup_params_set: Stores the fuzzy-lookup switch of the first
** vocabulary of the extraction definition at index and, when enabled, its threshold; -800
** without a vocabulary or for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_extraction_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* ======== vq_exports_extdefn.def ======== */
/* Metadata items of the extraction definition at index between two knowledge bases. */
/* vq_extraction_defn_zmei_compare: Compares the extraction definition at index with the one at
** other_index of the handle other, each in its handle's current locale, and sets result to 0
** (the same), 1 (different settings or lists) or 2 (a different structure or a referenced object
** that differs, the items taken into account; a null item array counts as none); -800 for an
** index that names none. Any handle, no lock. Null other, result: -802. Fills items, result. */
VQ_API int vq_extraction_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_extraction_defn_zmei_copy: Copies the extraction definition at source_index of the current
** locale of the handle source into this handle's current locale as a new definition named obj
** (empty: the source's name), carrying its data type over and naming the objects the items
** rename, and gives its index in index_dst (-1 on failure; file is not used): 105 when its load
** noted problems, else the load's failure; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null source, file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_extraction_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_extraction_defn_zmei_replace: Reads the extraction definition at source_index of the
** current locale of the handle source into the existing definition at index in place (nothing
** renamed). -807 with message 181 when another definition of the locale has the source's name,
** -800 for an index that names none. Edit handles only (-501), shared lock. Null source: -802.
** Fills items. */
VQ_API int vq_extraction_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_extraction_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name
** of the locale that holds the extraction definition at index; -800 for an index that names
** none. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_extraction_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_extraction_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of
** the extraction definition at index; -800 for an index that names none. Any handle, shared
** lock. Null buf: -802. Fills buf. */
VQ_API int vq_extraction_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_extraction_defn_zmei_prereqs_get: Hands out in arr and sz the objects the extraction
** definition at index needs in another knowledge base, as metadata items: its data type,
** schemes, regex libraries, chopper, vocabularies and grammars, entries without a library
** skipped. The array is the caller's, freed with vq_extraction_defn_zmei_prereqs_free; -600 when
** it cannot be made, -800 for an index that names none. Any handle, shared lock. Null arr, sz:
** -802. Fills arr, sz. */
VQ_API int vq_extraction_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_extraction_defn_zmei_prereqs_free: Frees an array of vq_extraction_defn_zmei_prereqs_get
** with its sz items; null is accepted. Any handle, no lock. */
VQ_API int vq_extraction_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* ======== vq_exports_identdefn.def ======== */
/* The format level. Every changing row below takes the identification definition at index of the
** current locale for change and gives it back on every path (an index that names none: the
** lookup's failure, -800 out of range). A successful edit raises the definition's format level
** to 8 and makes the next identification configure again; a failed edit leaves level and state
** as they were. */
/* vq_identification_defn_version_get: Writes into value the format level of the identification
** definition at index (0 on failure); -800 for an index out of range. Any handle, shared lock.
** Null value: -802. Fills value. */
VQ_API int vq_identification_defn_version_get(vq_session* handle, uint32_t index, int32_t* value);
/* vq_identification_defn_touch: Raises the format level of the identification definition at
** index to 8 and nothing else; only a failure is returned (-800 for an index out of range). Edit
** handles only (-501), shared lock. */
VQ_API int vq_identification_defn_touch(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Settings every definition has, answered by the definitions store for the identification
** definition at index; each _set raises the format level. */
/* vq_identification_defn_automatic_uppercasing_get: Sets auto_upper to 1 when values are
** upper-cased before the identification definition at index runs on them, else 0 (1 when the
** lookup fails); -800 for an index that names none. Any handle, shared lock. Null auto_upper:
** -802. Fills auto_upper. */
VQ_API int vq_identification_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_identification_defn_automatic_uppercasing_set: Sets whether values are upper-cased before
** the identification definition at index runs on them; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_identification_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_identification_defn_chopper_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name
** of the chopper the identification definition at index names, empty without one; -800 for an
** index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_identification_defn_chopper_name_set: Makes the chopper of that name the one of the
** identification definition at index, the old one unloaded (the same name keeps it, an empty
** name removes it); the registration's failure leaves it as it was, -800 for an index that names
** none. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_comments_get: Hands out the comments document of the identification
** definition at index (null without one); it is the record's own, not a copy, and must not be
** freed. -800 for an index that names none. Any handle, shared lock. Null comments: -802. Fills
** comments. */
VQ_API int vq_identification_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_identification_defn_comments_set: Makes comments the comments document of the
** identification definition at index, freeing the old one: the record keeps the document (and
** frees it later) when it has an include, else holds none and the caller keeps it. -800 for an
** index that names none. Edit handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_identification_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_identification_defn_datatype_index_get: Writes into dtype_index the index in the current
** locale of the data type of the identification definition at index; -800 for an index that
** names none. Any handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_identification_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_identification_defn_datatype_index_set: Stores dtype_index as the data-type index of the
** identification definition at index, as given without a check; -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_identification_defn_datatype_index_set_no_upcast: Stores the data-type index of the
** identification definition at index as given, without raising its format level; -800 for an
** index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_datatype_index_set_no_upcast(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_identification_defn_deprecated_info_get: Sets deprecated to 1 when the identification
** definition at index is deprecated and then writes the name of its replacement into replacement
** (324 bytes); -800 for an index that names none. Any handle, shared lock. Null deprecated,
** replacement: -802. Fills deprecated, replacement. */
VQ_API int vq_identification_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_identification_defn_deprecated_info_set: Stores the deprecated flag of the identification
** definition at index and, when deprecated and given, the name of its replacement, then raises
** its version text to at least "9.0"; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null replacement: -802. */
VQ_API int vq_identification_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_identification_defn_editable_flag_get: Sets flag to 1 when the identification definition at
** index may be edited, else 0; -800 for an index that names none. Any handle, shared lock. Null
** flag: -802. Fills flag. */
VQ_API int vq_identification_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_identification_defn_incomplete_get: Sets incomplete to 1 when the identification definition
** at index is marked incomplete, else 0; -800 for an index that names none. Any handle, shared
** lock. Null incomplete: -802. Fills incomplete. */
VQ_API int vq_identification_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_identification_defn_incomplete_set: Stores the incomplete flag of the identification
** definition at index; clearing it also clears the mark of a definition read as incomplete, so
** that its file is written complete. -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* ======== vq_exports_identdefn.def ======== */
/* Default categories and the first vocabulary's fuzzy lookup of the identification definition at
** index. */
/* vq_identification_defn_default_category_add: Appends a default category without abbreviation
** and with likelihood 50 to the identification definition at index and gives its position in
** cat_index; -600 when the list cannot grow, -800 for an index that names none. Edit handles
** only (-501), shared lock. Null cat_index: -802. Fills cat_index. */
VQ_API int vq_identification_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_identification_defn_default_category_count_get: Writes the number of default categories of
** the identification definition at index into count; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_default_category_delete: Removes the default category at position of
** the identification definition at index; -800 with message 179 out of range. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_identification_defn_default_categories_delete_all: Empties the default-category list of the
** identification definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_default_category_info_get: Writes the abbreviation (128 bytes) and
** likelihood of the default category at position of the identification definition at index; -800
** with message 179 out of range. Any handle, shared lock. Null category, likelihood: -802. Fills
** category, likelihood. */
VQ_API int vq_identification_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_identification_defn_default_category_info_set: Sets the abbreviation and likelihood of the
** default category at position of the identification definition at index; -802 for an empty
** abbreviation or a likelihood outside 10 to 90, -800 with message 179 out of range. Edit
** handles only (-501), shared lock. Null category: -802. */
VQ_API int vq_identification_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_identification_defn_fuzzy_vocab_lookup_params_get: Writes into enabled and threshold the
** fuzzy-lookup switch and threshold of the first vocabulary of the identification definition at
** index (80 while disabled); -800 without a vocabulary or for an index that names none. Any
** handle, shared lock. Null enabled, threshold: -802. Fills enabled, threshold. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_identification_defn_fuzzy_vocab_lookup_params_set: Stores the fuzzy-lookup switch of the
** first vocabulary of the identification definition at index and, when enabled, its threshold;
** -800 without a vocabulary or for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_identification_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* ======== vq_exports_identdefn.def ======== */
/* Below format level 6 a definition keeps its preprocessing library in the normalization list. */
/* vq_identification_defn_normalization_regexlib_name_set: Leaves the normalization list of the
** identification definition at index holding just the library of that name; the registration's
** failure, -800 for an index that names none. Edit handles only (-501), shared lock. Null name:
** -802. */
VQ_API int vq_identification_defn_normalization_regexlib_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_identification_defn_preprocessing_regexlib_count_get: Writes into count the number of
** preprocessing libraries of the identification definition at index, read from the normalization
** list below format level 6. Any handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_preprocessing_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* ======== vq_exports_identdefn.def ======== */
/* Entity values of the identification definition at index. */
/* vq_identification_defn_value_add: Appends an entity value (at most 128 bytes) with its
** description and default flag to the identification definition at index; -802 for an empty
** value, a positive warning when a text was cut. Edit handles only (-501), shared lock. Null
** value, desc: -802. */
VQ_API int vq_identification_defn_value_add(vq_session* handle, uint32_t index, const char* value, const char* desc, uint32_t dflt_flag);
/* vq_identification_defn_value_count_get: Writes into count the number of entity values of the
** identification definition at index; -800 for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_value_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_value_info_get: Writes the value, description and default flag of
** entity value entry of the identification definition at index; -800 at or past the count. Any
** handle, shared lock. Null value, desc, dflt_flag: -802. Fills value, desc, dflt_flag. */
VQ_API int vq_identification_defn_value_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* value, char* desc, uint32_t* dflt_flag);
/* vq_identification_defn_values_delete_all: Empties the entity values of the identification
** definition at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_values_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Known identities of the identification definition at index: a scheme with its options and the
** entity value its entries identify. */
/* vq_identification_defn_known_identity_add: Registers the scheme with its options and appends a
** known identity giving the entity value identity to the identification definition at index; a
** scheme that cannot be registered takes the entry out again with the failure, an entity value
** the definition lacks gives -1; an Element scheme raises the version text to "9.6". Edit
** handles only (-501), shared lock. Null scheme, identity: -802. */
VQ_API int vq_identification_defn_known_identity_add(vq_session* handle, uint32_t index, const char* scheme, uint32_t options, const char* identity);
/* vq_identification_defn_known_identity_count_get: Writes into count the number of known
** identities of the identification definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_known_identity_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_known_identity_info_get: Writes the scheme, options and entity value of
** known identity entry of the identification definition at index; -800 at or past the count. Any
** handle, shared lock. Null scheme, options, value: -802. Fills scheme, options, value. */
VQ_API int vq_identification_defn_known_identity_info_get(vq_session* handle, uint32_t index, uint32_t entry, char* scheme, uint32_t* options, char* value);
/* vq_identification_defn_known_identity_info_set: Replaces known identity entry of the
** identification definition at index, the new scheme registered before the old one is released
** (when that fails the entry keeps its old scheme and options); -800 at or past the count. Edit
** handles only (-501), shared lock. Null scheme, identity: -802. */
VQ_API int vq_identification_defn_known_identity_info_set(vq_session* handle, uint32_t index, uint32_t entry, const char* scheme, uint32_t options, const char* identity);
/* vq_identification_defn_known_identities_delete_all: Releases and drops every known identity of
** the identification definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_known_identities_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Patterns of the identification definition at index: a grammar with root and sought categories,
** options, the entity value it gives, a weight and a stop switch, with its parse values. A
** pattern out of range: -800. */
/* vq_identification_defn_pattern_add: Registers the grammar grammar_name, looks root_cat and
** sought_cat up in it and appends a pattern (options, entity value id_val, weight, stop switch)
** to the identification definition at index; -802 when the grammar lacks a category, -1 for an
** entity value the definition lacks. Edit handles only (-501), shared lock. Null grammar_name,
** root_cat, sought_cat, id_val: -802. */
VQ_API int vq_identification_defn_pattern_add(vq_session* handle, uint32_t index, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t options, const char* id_val, uint32_t weight, uint32_t stop);
/* vq_identification_defn_pattern_count_get: Writes into count the number of patterns of the
** identification definition at index; -800 for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_pattern_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_pattern_info_get: Writes the root and sought categories, options,
** entity value, weight and stop switch of pattern pattern of the identification definition at
** index; -800 for a pattern out of range. Any handle, shared lock. Null root_cat, sought_cat,
** options, id_val, weight, stop: -802. Fills root_cat, sought_cat, options, id_val, weight,
** stop. */
VQ_API int vq_identification_defn_pattern_info_get(vq_session* handle, uint32_t index, uint32_t pattern, char* root_cat, char* sought_cat, uint32_t* options, char* id_val, uint32_t* weight, uint32_t* stop);
/* vq_identification_defn_pattern_info_set: Replaces the grammar and values of pattern pattern of
** the identification definition at index (once a grammar of another name is released the
** definition configures again, also when a later step fails); -800 for a pattern out of range.
** Edit handles only (-501), shared lock. Null grammar_name, root_cat, sought_cat, id_val: -802. */
VQ_API int vq_identification_defn_pattern_info_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t options, const char* id_val, uint32_t weight, uint32_t stop);
/* vq_identification_defn_patterns_delete_all: Drops every pattern of the identification
** definition at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_patterns_delete_all(vq_session* handle, uint32_t index);
/* vq_identification_defn_grammar_name_get: Writes the grammar name of pattern pattern of the
** identification definition at index into name; -800 for a pattern out of range. Any handle,
** shared lock. Null name: -802. Fills name. */
VQ_API int vq_identification_defn_grammar_name_get(vq_session* handle, uint32_t index, uint32_t pattern, char* name);
/* vq_identification_defn_grammar_name_set: Registers the grammar of that name for pattern
** pattern of the identification definition at index; -800 for a pattern out of range, the
** registration's failure. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_identification_defn_grammar_name_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* name);
/* vq_identification_defn_opt_params_override_get: Sets override to 1 when pattern pattern of the
** identification definition at index parses with values of its own, else 0; -800 for a pattern
** out of range. Any handle, shared lock. Null override: -802. Fills override. */
VQ_API int vq_identification_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* override);
/* vq_identification_defn_opt_params_override_set: Turns the parse-value override of pattern
** pattern of the identification definition at index on or off; -800 for a pattern out of range.
** Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t override);
/* vq_identification_defn_opt_params_scoring_levels_get: Writes into levels the scoring levels in
** effect for pattern pattern (its own with its override on, else the handle's); -800 for a
** pattern out of range. Any handle, shared lock. Null levels: -802. Fills levels. */
VQ_API int vq_identification_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* levels);
/* vq_identification_defn_opt_params_scoring_levels_set: Turns the override of pattern pattern on
** and stores its scoring levels; -800 for a pattern out of range. Edit handles only (-501),
** shared lock. */
VQ_API int vq_identification_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t levels);
/* vq_identification_defn_opt_params_resource_limit_get: Writes into limit the resource limit in
** effect for pattern pattern (its own with its override on, else the handle's); -800 for a
** pattern out of range. Any handle, shared lock. Null limit: -802. Fills limit. */
VQ_API int vq_identification_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* limit);
/* vq_identification_defn_opt_params_resource_limit_set: Turns the override of pattern pattern on
** and stores its resource limit; -800 for a pattern out of range. Edit handles only (-501),
** shared lock. */
VQ_API int vq_identification_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t limit);
/* vq_identification_defn_opt_params_input_length_get: Writes into length the input length class
** in effect for pattern pattern (its own with its override on, else the handle's); -800 for a
** pattern out of range. Any handle, shared lock. Null length: -802. Fills length. */
VQ_API int vq_identification_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* length);
/* vq_identification_defn_opt_params_input_length_set: Turns the override of pattern pattern on
** and stores its input length class; -800 for a pattern out of range. Edit handles only (-501),
** shared lock. */
VQ_API int vq_identification_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t length);
/* ======== vq_exports_identdefn.def ======== */
/* Categorization items of the identification definition at index: a category abbreviation with
** its likelihood, the regex library that finds it and a stop switch. */
/* vq_identification_defn_cat_regexlib_add: Appends a categorization item (category cat_abbr with
** its likelihood, the regex library rlib_name that finds it, the stop switch) to the
** identification definition at index; the registration's failure. Edit handles only (-501),
** shared lock. Null cat_abbr, rlib_name: -802. */
VQ_API int vq_identification_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_identification_defn_cat_regexlib_count_get: Writes into count the number of categorization
** items of the identification definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_identification_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_identification_defn_cat_regexlib_info_get: Writes the abbreviation, likelihood, library
** name and stop switch of categorization item position of the identification definition at
** index; -800 at or past the count. Any handle, shared lock. Null abbrev, likelihood, rlib_name,
** stop: -802. Fills abbrev, likelihood, rlib_name, stop. */
VQ_API int vq_identification_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbrev, uint32_t* likelihood, char* rlib_name, uint32_t* stop);
/* vq_identification_defn_cat_regexlib_info_set: Replaces categorization item position of the
** identification definition at index; -800 at or past the count (the level is raised also after
** a failed set). Edit handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. */
VQ_API int vq_identification_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_identification_defn_cat_identification_delete: Takes categorization item position out of
** the identification definition at index, the later ones moving down; -800 beyond the items.
** Edit handles only (-501), shared lock. */
VQ_API int vq_identification_defn_cat_identification_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_identification_defn_cat_regexlib_delete_all: Empties the categorization items of the
** identification definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_identification_defn_cat_regexlib_delete_all(vq_session* handle, uint32_t index);
/* ======== vq_exports_identdefn.def ======== */
/* Metadata items of the identification definition at index between two knowledge bases. */
/* vq_identification_defn_zmei_compare: Compares the identification definition at index with the
** one at other_index of the handle other, each in its handle's current locale, and sets result
** to 0 (the same), 1 (different settings or lists) or 2 (a different structure or a referenced
** object that differs, the items taken into account; a null item array counts as none); -800 for
** an index that names none. Any handle, no lock. Null other, result: -802. Fills items, result. */
VQ_API int vq_identification_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_identification_defn_zmei_copy: Copies the identification definition at source_index of the
** current locale of the handle source into this handle's current locale as a new definition
** named obj (empty: the source's name), carrying its data type over and naming the objects the
** items rename, and gives its index in index_dst (-1 on failure; file is not used): 105 when its
** load noted problems, else the load's failure; -800 for an index that names none. Edit handles
** only (-501), shared lock. Null source, file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_identification_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_identification_defn_zmei_replace: Reads the identification definition at source_index of
** the current locale of the handle source into the existing definition at index in place
** (nothing renamed). -807 with message 181 when another definition of the locale has the
** source's name, -800 for an index that names none. Edit handles only (-501), shared lock. Null
** source: -802. Fills items. */
VQ_API int vq_identification_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_identification_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file
** name of the locale that holds the identification definition at index; -800 for an index that
** names none. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_identification_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_identification_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name
** of the identification definition at index; -800 for an index that names none. Any handle,
** shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_identification_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_identification_defn_zmei_prereqs_get: Hands out in arr and sz the objects the
** identification definition at index needs in another knowledge base, as metadata items: its
** data type, the known identities' schemes, its preprocessing regex libraries, chopper,
** normalization regex libraries, vocabularies, categorization regex libraries and the patterns'
** grammars. The array is the caller's, freed with vq_identification_defn_zmei_prereqs_free; -600
** when it cannot be made, -800 for an index that names none. Any handle, shared lock. Null arr,
** sz: -802. Fills arr, sz. */
VQ_API int vq_identification_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_identification_defn_zmei_prereqs_free: Frees an array of
** vq_identification_defn_zmei_prereqs_get with its sz items; null is accepted. Any handle, no
** lock. */
VQ_API int vq_identification_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* ======== vq_exports_identdefn.def ======== */
/* The entity values of the identification definition surfaced at position (run-time handles): as
** _value_count_get and _value_info_get of the definition it maps to; -800 for a position at or
** past the number of surfaced identification definitions (outputs cleared). */
/* vq_surfaced_identification_defn_value_count_get: Writes into count the number of entity values
** of the surfaced identification definition at position; -800 at or past the surfaced count.
** Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_identification_defn_value_count_get(vq_session* handle, uint32_t position, uint32_t* count);
/* vq_surfaced_identification_defn_value_info_get: Writes the value, description and default flag
** of entity value entry of the surfaced identification definition at position; -800 at or past
** either count. Run-time handles only (-500), shared lock. Null value, desc, dflt_flag: -802.
** Fills value, desc, dflt_flag. */
VQ_API int vq_surfaced_identification_defn_value_info_get(vq_session* handle, uint32_t position, uint32_t entry, char* value, char* desc, uint32_t* dflt_flag);
/* ======== vq_exports_lang.def ======== */
/* Character n-gram profiles counted from the caller's texts: every call but the iterator's
** allocation and release runs on edit handles only. Texts go in, and n-grams come back in the
** caller's 1028 bytes, in the session encoding; an exported profile stays in count form.
** Profiles and iterators are the caller's. */
/* vq_ngram_profile_create: Makes an empty n-gram profile for training a language-guess
** definition; free it with vq_ngram_profile_free. -600 when memory runs out. Edit handles only
** (-501), shared lock. Null profile: -802. Fills profile. */
VQ_API int vq_ngram_profile_create(vq_session* handle, vq_ngram_profile** profile);
/* vq_ngram_profile_free: Frees an n-gram profile with all its entries; null is accepted. Edit
** handles only (-501), shared lock. Null profile: -802. */
VQ_API int vq_ngram_profile_free(vq_session* handle, vq_ngram_profile* profile);
/* vq_ngram_profile_clear: Removes every entry of the n-gram profile (total 0); its options and
** window size stay. Edit handles only (-501), shared lock. Null profile: -802. */
VQ_API int vq_ngram_profile_clear(vq_session* handle, vq_ngram_profile* profile);
/* vq_ngram_profile_options_get: Writes the options of the n-gram profile into options: 0x1
** case-sensitive, 0x2 bookends, 0x4 squashed white space. Edit handles only (-501), shared lock.
** Null profile, options: -802. Fills options. */
VQ_API int vq_ngram_profile_options_get(vq_session* handle, vq_ngram_profile* profile, uint32_t* options);
/* vq_ngram_profile_options_set: Sets the options of the n-gram profile (0x1 case-sensitive, 0x2
** bookends, 0x4 squashed white space), applied to the texts counted from then on. Edit handles
** only (-501), shared lock. Null profile: -802. */
VQ_API int vq_ngram_profile_options_set(vq_session* handle, vq_ngram_profile* profile, uint32_t options);
/* vq_ngram_profile_window_size_set: Sets the n-gram length that the n-gram profile counts. Edit
** handles only (-501), shared lock. Null profile: -802. */
VQ_API int vq_ngram_profile_window_size_set(vq_session* handle, vq_ngram_profile* profile, uint32_t window_size);
/* vq_ngram_profile_total_count_get: Writes the number of n-grams counted into the profile into
** count. Edit handles only (-501), shared lock. Null profile, count: -802. Fills count. */
VQ_API int vq_ngram_profile_total_count_get(vq_session* handle, vq_ngram_profile* profile, uint32_t* count);
/* vq_ngram_profile_unique_count_get: Writes the number of distinct n-grams of the profile into
** count. Edit handles only (-501), shared lock. Null profile, count: -802. Fills count. */
VQ_API int vq_ngram_profile_unique_count_get(vq_session* handle, vq_ngram_profile* profile, uint32_t* count);
/* vq_ngram_profile_update: Counts every n-gram of data into the profile with weight; -10000,
** nothing added, for a text that does not convert, -1 when an n-gram cannot be inserted. Edit
** handles only (-501), shared lock. Null profile, data: -802. */
VQ_API int vq_ngram_profile_update(vq_session* handle, vq_ngram_profile* profile, const char* data, uint32_t weight);
/* vq_ngram_iterator_create: Makes an n-gram iterator, which the caller frees with
** vq_ngram_iterator_free; -600 with iter null without memory. Any handle, shared lock. Null
** iter: -802. Fills iter. */
VQ_API int vq_ngram_iterator_create(vq_session* handle, vq_ngram_iterator** iter);
/* vq_ngram_iterator_free: Frees an n-gram iterator; the profile it walked stays. Any handle,
** shared lock. Null iter: -802. */
VQ_API int vq_ngram_iterator_free(vq_session* handle, vq_ngram_iterator* iter);
/* vq_ngram_iterator_init: Sets the iterator on the first entry of the profile, which must
** outlive the walk. Edit handles only (-501), shared lock. Null profile, iter: -802. */
VQ_API int vq_ngram_iterator_init(vq_session* handle, vq_ngram_profile* profile, vq_ngram_iterator* iter);
/* vq_ngram_iterator_done: Sets done to 1 when the iterator stands past the last entry, else 0.
** Edit handles only (-501), shared lock. Null iter, done: -802. Fills done. */
VQ_API int vq_ngram_iterator_done(vq_session* handle, vq_ngram_iterator* iter, uint32_t* done);
/* vq_ngram_iterator_next: Writes the current n-gram (in count form, 1028 bytes) and its count
** into ngram and data and steps on; -1 at the end. Edit handles only (-501), shared lock. Null
** iter, ngram, data: -802. Fills ngram, data. */
VQ_API int vq_ngram_iterator_next(vq_session* handle, vq_ngram_iterator* iter, char* ngram, uint32_t* data);
/* ======== vq_exports_lang.def ======== */
/* Language-guess scores from 0 to 1000 of a text under one definition of the current locale, by
** name (unsurfaced definitions found alike by the plain and the nonsurfaced calls) or by index;
** the text is imported from the session encoding. The info calls fill a caller's info object
** (which may be null). Any handle, shared lock. */
/* vq_language_guess_score: Scores how well data fits the language profile of the language-guess
** definition of that name (surfaced or not), 0 to 1000, in *score. -801 when no definition bears
** the name, -301 when the definition has no profile, the conversion's code when data cannot be
** read. Any handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_language_guess_score(vq_session* handle, const char* name, const char* data, uint32_t* score);
/* vq_language_guess_score_nonsurfaced: Scores data as vq_language_guess_score does under the
** language-guess definition of that name; the plain call finds unsurfaced definitions alike. Any
** handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_language_guess_score_nonsurfaced(vq_session* handle, const char* name, const char* data, uint32_t* score);
/* vq_language_guess_score_with_info: Scores data as vq_language_guess_score does and, when info
** is given, records in it what the score was made of for the vq_language_guess_info getters. Any
** handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_language_guess_score_with_info(vq_session* handle, const char* name, const char* data, uint32_t* score, vq_language_guess_info* info);
/* vq_language_guess_score_with_info_nonsurfaced: Scores data as
** vq_language_guess_score_with_info does, under the language-guess definition of that name,
** surfaced or not. Any handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_language_guess_score_with_info_nonsurfaced(vq_session* handle, const char* name, const char* data, uint32_t* score, vq_language_guess_info* info);
/* vq_language_guess_score_by_index: Scores data as vq_language_guess_score does under the
** language-guess definition at index of the current locale; -800 for an index that names none.
** Any handle, shared lock. Null data, score: -802. Fills score. */
VQ_API int vq_language_guess_score_by_index(vq_session* handle, uint32_t index, const char* data, uint32_t* score);
/* vq_language_guess_score_by_index_with_info: Scores data as vq_language_guess_score_by_index
** does and, when info is given, records in it what the score was made of. Any handle, shared
** lock. Null data, score: -802. Fills score. */
VQ_API int vq_language_guess_score_by_index_with_info(vq_session* handle, uint32_t index, const char* data, uint32_t* score, vq_language_guess_info* info);
/* ======== vq_exports_lang.def ======== */
/* The info object of one score: made zeroed, freed with all it holds (null accepted), and read
** without the knowledge-base lock, except the two input n-gram details. Texts come back in the
** caller's 1028 bytes, in the session encoding; an index not below its count gives -800. */
/* vq_language_guess_info_init: Makes a zeroed language-guess info, which the _with_info scores
** fill and the caller frees with vq_language_guess_info_free; -600 with info null without
** memory. Any handle, no lock. Null info: -802. Fills info. */
VQ_API int vq_language_guess_info_init(vq_session* handle, vq_language_guess_info** info);
/* vq_language_guess_info_free: Frees the language-guess info with all it holds; null is
** accepted. Any handle, no lock. */
VQ_API int vq_language_guess_info_free(vq_session* handle, vq_language_guess_info* info);
/* vq_language_guess_info_preproc_regexlibs_count_get: Writes into count the number of
** preprocessing regex libraries of the last score. Any handle, no lock. Null info, count: -802.
** Fills count. */
VQ_API int vq_language_guess_info_preproc_regexlibs_count_get(vq_session* handle, vq_language_guess_info* info, uint32_t* count);
/* vq_language_guess_info_preproc_info_get: Writes the text after preprocessing library index
** into result and sets matched to 1 when it matched; -800 past the libraries. Any handle, no
** lock. Null info, result, matched: -802. Fills result, matched. */
VQ_API int vq_language_guess_info_preproc_info_get(vq_session* handle, vq_language_guess_info* info, uint32_t index, char* result, uint32_t* matched);
/* vq_language_guess_info_any_preproc_regexlib_matched_get: Sets matched to 1 when any
** preprocessing regex library matched in the last score, else 0. Any handle, no lock. Null info,
** matched: -802. Fills matched. */
VQ_API int vq_language_guess_info_any_preproc_regexlib_matched_get(vq_session* handle, vq_language_guess_info* info, uint32_t* matched);
/* vq_language_guess_info_cased_string_get: Writes into result the text as cased for the n-gram
** count of the last score. Any handle, no lock. Null info, result: -802. Fills result. */
VQ_API int vq_language_guess_info_cased_string_get(vq_session* handle, vq_language_guess_info* info, char* result);
/* vq_language_guess_info_ngram_count_get: Writes into count the number of input n-grams of the
** last score. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_language_guess_info_ngram_count_get(vq_session* handle, vq_language_guess_info* info, uint32_t* count);
/* vq_language_guess_info_input_ngram_info_get: Writes input n-gram index, its first position,
** frequency and weight; reads the definition under the shared lock. -800 past the n-grams. Any
** handle, shared lock. Null info, ngram, first_pos, frequency, weight: -802. Fills ngram,
** first_pos, frequency, weight. */
VQ_API int vq_language_guess_info_input_ngram_info_get(vq_session* handle, vq_language_guess_info* info, uint32_t index, char* ngram, uint32_t* first_pos, uint32_t* frequency, uint32_t* weight);
/* vq_language_guess_info_input_ngram_info_get_by_lib: Writes input n-gram index as seen by
** training scheme lib_index, its first position, frequency and weight; reads the definition's
** training schemes under the shared lock. -800 past either. Any handle, shared lock. Null info,
** ngram, first_pos, freq, weight: -802. Fills ngram, first_pos, freq, weight. */
VQ_API int vq_language_guess_info_input_ngram_info_get_by_lib(vq_session* handle, vq_language_guess_info* info, uint32_t index, uint32_t lib_index, char* ngram, uint32_t* first_pos, uint32_t* freq, uint32_t* weight);
/* vq_language_guess_info_known_regexlib_count_get: Writes into count the number of known-pattern
** regex libraries of the last score. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_language_guess_info_known_regexlib_count_get(vq_session* handle, vq_language_guess_info* info, uint32_t* count);
/* vq_language_guess_info_known_regexlib_info_get: Writes the name, likelihood, number of matches
** and score of known-pattern regex library index of the last score; -800 past the libraries. Any
** handle, no lock. Null info, regexlib, likelihood, num_matches, score: -802. Fills regexlib,
** likelihood, num_matches, score. */
VQ_API int vq_language_guess_info_known_regexlib_info_get(vq_session* handle, vq_language_guess_info* info, uint32_t index, char* regexlib, uint32_t* likelihood, uint32_t* num_matches, double* score);
/* vq_language_guess_info_ngram_raw_score_get: Writes the raw n-gram score of the last score into
** score. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_language_guess_info_ngram_raw_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_ngram_weighted_score_get: Writes the weighted n-gram score of the last
** score into score. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_language_guess_info_ngram_weighted_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_ngram_bias_get: Writes the n-gram bias of the last score into bias. Any
** handle, no lock. Null info, bias: -802. Fills bias. */
VQ_API int vq_language_guess_info_ngram_bias_get(vq_session* handle, vq_language_guess_info* info, double* bias);
/* vq_language_guess_info_regex_raw_score_get: Writes the raw known-pattern score of the last
** score into score. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_language_guess_info_regex_raw_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_regex_weighted_score_get: Writes the weighted known-pattern score of
** the last score into score. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_language_guess_info_regex_weighted_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* vq_language_guess_info_regex_bias_get: Writes the known-pattern bias of the last score into
** bias. Any handle, no lock. Null info, bias: -802. Fills bias. */
VQ_API int vq_language_guess_info_regex_bias_get(vq_session* handle, vq_language_guess_info* info, double* bias);
/* vq_language_guess_info_regex_final_score_get: Writes the final score of the last score into
** score. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_language_guess_info_regex_final_score_get(vq_session* handle, vq_language_guess_info* info, double* score);
/* ======== vq_exports_lang.def ======== */
/* The type part of language-guess definitions: the known-pattern regex libraries with their
** likelihoods, the training schemes, the window size (2 to 4), the scoring bias, the options and
** training; positions count from 0. Library names go in and come back in the caller's 4100
** bytes, in the session encoding; likelihoods and biases are stored as given. */
/* vq_lang_defn_known_ptrn_rgx_add: Registers the regex library rlib_name and appends it with its
** likelihood (stored as given) to the known-pattern libraries of the language-guess definition
** at index; the registration's failure, -800 for an index that names none. Edit handles only
** (-501), shared lock. Null rlib_name: -802. */
VQ_API int vq_lang_defn_known_ptrn_rgx_add(vq_session* handle, uint32_t index, uint32_t likelihood, const char* rlib_name);
/* vq_lang_defn_known_ptrn_rgx_count_get: Writes into count the number of known-pattern regex
** libraries of the language-guess definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_lang_defn_known_ptrn_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_lang_defn_known_ptrn_rgx_delete: Takes known-pattern library position out of the
** language-guess definition at index, giving it back; -800 beyond the list. Edit handles only
** (-501), shared lock. */
VQ_API int vq_lang_defn_known_ptrn_rgx_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_lang_defn_known_ptrn_rgx_delete_all: Gives back and drops every known-pattern library of
** the language-guess definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_lang_defn_known_ptrn_rgx_delete_all(vq_session* handle, uint32_t index);
/* vq_lang_defn_known_ptrn_rgx_info_get: Writes the likelihood and library name (4100 bytes) of
** known-pattern library position of the language-guess definition at index; -800 beyond the
** list. Any handle, shared lock. Null likelihood, rlib_name: -802. Fills likelihood, rlib_name. */
VQ_API int vq_lang_defn_known_ptrn_rgx_info_get(vq_session* handle, uint32_t index, uint32_t position, uint32_t* likelihood, char* rlib_name);
/* vq_lang_defn_known_ptrn_rgx_info_set: Replaces the likelihood and library of known-pattern
** library position of the language-guess definition at index; -800 beyond the list, the
** registration's failure. Edit handles only (-501), shared lock. Null rlib_name: -802. */
VQ_API int vq_lang_defn_known_ptrn_rgx_info_set(vq_session* handle, uint32_t index, uint32_t position, uint32_t likelihood, const char* rlib_name);
/* vq_lang_defn_options_get: Writes the options of the language-guess definition at index into
** options; -800 for an index that names none. Any handle, shared lock. Null options: -802. Fills
** options. */
VQ_API int vq_lang_defn_options_get(vq_session* handle, uint32_t index, uint32_t* options);
/* vq_lang_defn_options_set: Sets the options of the language-guess definition at index; -800 for
** an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_options_set(vq_session* handle, uint32_t index, uint32_t options);
/* vq_lang_defn_scoring_bias_get: Writes the scoring bias of the language-guess definition at
** index into bias; -800 for an index that names none. Any handle, shared lock. Null bias: -802.
** Fills bias. */
VQ_API int vq_lang_defn_scoring_bias_get(vq_session* handle, uint32_t index, uint32_t* bias);
/* vq_lang_defn_scoring_bias_set: Stores the scoring bias of the language-guess definition at
** index as given; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_scoring_bias_set(vq_session* handle, uint32_t index, uint32_t bias);
/* vq_lang_defn_train: Builds the n-gram profile of the language-guess definition at index from
** its training schemes; -800 for an index that names none, a scheme's load failure. Edit handles
** only (-501), shared lock. */
VQ_API int vq_lang_defn_train(vq_session* handle, uint32_t index);
/* vq_lang_defn_training_scheme_add: Registers the scheme sch_name and appends it to the training
** schemes of the language-guess definition at index; the registration's failure. Edit handles
** only (-501), shared lock. Null sch_name: -802. */
VQ_API int vq_lang_defn_training_scheme_add(vq_session* handle, uint32_t index, const char* sch_name);
/* vq_lang_defn_training_scheme_count_get: Writes into count the number of training schemes of
** the language-guess definition at index; -800 for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_lang_defn_training_scheme_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_lang_defn_training_scheme_info_get: Writes the name (4100 bytes) of training scheme
** position of the language-guess definition at index; -800 beyond the list. Any handle, shared
** lock. Null sch_name: -802. Fills sch_name. */
VQ_API int vq_lang_defn_training_scheme_info_get(vq_session* handle, uint32_t index, uint32_t position, char* sch_name);
/* vq_lang_defn_training_scheme_info_set: Replaces training scheme position of the language-guess
** definition at index with the one of that name; -800 beyond the list. Edit handles only (-501),
** shared lock. Null sch_name: -802. */
VQ_API int vq_lang_defn_training_scheme_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* sch_name);
/* vq_lang_defn_training_schemes_delete_all: Gives back and drops every training scheme of the
** language-guess definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_lang_defn_training_schemes_delete_all(vq_session* handle, uint32_t index);
/* vq_lang_defn_window_size_get: Writes the n-gram window size (2 to 4) of the language-guess
** definition at index into size; -800 for an index that names none. Any handle, shared lock.
** Null size: -802. Fills size. */
VQ_API int vq_lang_defn_window_size_get(vq_session* handle, uint32_t index, uint32_t* size);
/* vq_lang_defn_window_size_set: Sets the n-gram window size of the language-guess definition at
** index; -802 outside 2 to 4, -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_lang_defn_window_size_set(vq_session* handle, uint32_t index, uint32_t size);
/* ======== vq_exports_lang.def ======== */
/* The common settings of language-guess definitions, forwarded to the definitions store. */
/* vq_lang_defn_comments_get: Hands out the comments document of the language-guess definition at
** index (null without one); it is the record's own, not a copy, and must not be freed. -800 for
** an index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_lang_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_lang_defn_comments_set: Makes comments the comments document of the language-guess
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_lang_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_lang_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the language-guess definition at index; -800 for an index that names none.
** Any handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_lang_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_lang_defn_datatype_index_set: Stores dtype_index as the data-type index of the
** language-guess definition at index, as given without a check; -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_lang_defn_deprecated_info_get: Sets deprecated to 1 when the language-guess definition at
** index is deprecated and then writes the name of its replacement into replacement (324 bytes);
** -800 for an index that names none. Any handle, shared lock. Null deprecated, replacement:
** -802. Fills deprecated, replacement. */
VQ_API int vq_lang_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_lang_defn_deprecated_info_set: Stores the deprecated flag of the language-guess definition
** at index and, when deprecated and given, the name of its replacement, then raises its version
** text to at least "9.0"; -800 for an index that names none. Edit handles only (-501), shared
** lock. Null replacement: -802. */
VQ_API int vq_lang_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_lang_defn_editable_flag_get: Sets flag to 1 when the language-guess definition at index may
** be edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag:
** -802. Fills flag. */
VQ_API int vq_lang_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_lang_defn_incomplete_get: Sets incomplete to 1 when the language-guess definition at index
** is marked incomplete, else 0; -800 for an index that names none. Any handle, shared lock. Null
** incomplete: -802. Fills incomplete. */
VQ_API int vq_lang_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_lang_defn_incomplete_set: Stores the incomplete flag of the language-guess definition at
** index; clearing it also clears the mark of a definition read as incomplete, so that its file
** is written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* ======== vq_exports_lang.def ======== */
/* Between two knowledge bases. Item arrays are not null-checked (a null array is taken as no
** items). Compare and prereqs_free take no knowledge-base lock; the file and object names are
** single-handle reads under the shared lock; names come back in the caller's 1028 bytes. */
/* vq_lang_defn_zmei_prereqs_get: Hands out in arr and sz the objects the language-guess
** definition at index needs in another knowledge base, as metadata items: its data type,
** preprocessing regex libraries, training schemes and known-pattern regex libraries, entries of
** none skipped. The array is the caller's, freed with vq_lang_defn_zmei_prereqs_free; -600 when
** it cannot be made, -800 for an index that names none. Any handle, shared lock. Null arr, sz:
** -802. Fills arr, sz. */
VQ_API int vq_lang_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_lang_defn_zmei_prereqs_free: Frees an array of vq_lang_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
VQ_API int vq_lang_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_lang_defn_zmei_copy: Copies the language-guess definition at other_index of the current
** locale of the handle other into this handle's current locale as a new definition named obj
** (empty: the source's name), carrying its data type over and naming the objects the items
** rename, and gives its index in index_dst (-1 on failure; file is not used): 105 when its load
** noted problems, else the load's failure; -802 for a null other, -800 for an index that names
** none. Edit handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items,
** index_dst. */
VQ_API int vq_lang_defn_zmei_copy(vq_session* handle, vq_session* other, uint32_t other_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_lang_defn_zmei_replace: Reads the language-guess definition at other_index of the current
** locale of the handle other into the existing definition at index in place (nothing renamed).
** -802 for a null other, -807 with message 181 when another definition of the locale has the
** source's name, -800 for an index that names none. Edit handles only (-501), shared lock. Fills
** items. */
VQ_API int vq_lang_defn_zmei_replace(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count);
/* vq_lang_defn_zmei_compare: Compares the language-guess definition at index with the one at
** other_index of the handle other, each in its handle's current locale, and sets result to 0
** (the same), 1 (different settings or lists) or 2 (a different structure or a referenced object
** that differs, the items taken into account; a null item array counts as none); -802 for a null
** other, -800 for an index that names none. Any handle, no lock. Null result: -802. Fills items,
** result. */
VQ_API int vq_lang_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_lang_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the language-guess definition at index; -800 for an index that names
** none. Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_lang_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_lang_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** language-guess definition at index; -800 for an index that names none. Any handle, shared
** lock. Null buf: -802. Fills buf. */
VQ_API int vq_lang_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_lang.def ======== */
/* Editing and attributes of language-guess definitions as every kind has them (copy, delete,
** names, owner, flags, layouts, the surfaced family), with the copy's own argument names; the
** back ends are the generic ones of the definitions store. */
/* vq_lang_defn_copy: Copies the language-guess definition named sname (the locale's own or
** inherited) into a new own one named dname (trimmed) and gives its index: library references
** counted again, layouts and comments duplicated. dname is refused as by vq_lang_defn_add, -801
** when no language-guess definition bears sname; on failure index is -1 and the copy is removed.
** Edit handles only (-501), shared lock. Null sname, dname, index: -802. Fills index. */
VQ_API int vq_lang_defn_copy(vq_session* handle, const char* sname, const char* dname, uint32_t* index);
/* vq_lang_defn_delete: Removes the language-guess definition at index from its locale's file as
** one change of that file under its lock; the record stays loaded and its own file on disk. -800
** for an index that names none, -401 when another holder has the locale file locked, the write's
** failure. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_delete(vq_session* handle, uint32_t index);
/* vq_lang_defn_name_check: Answers 0 when a new language-guess definition of the current locale
** may take the name, changing nothing: -805 past 80 characters, -806 when empty after trimming,
** -801 for a comma, '/' or '\', -807 when a language-guess definition bears it already. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_lang_defn_name_check(vq_session* handle, const char* name);
/* vq_lang_defn_name_get_by_index: Writes the name of the language-guess definition at index into
** name (324 bytes); -701 with message 175 for a definition that is not surfaced, -800 for an
** index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_lang_defn_name_get_by_index(vq_session* handle, uint32_t index, char* name);
/* vq_lang_defn_name_get_by_index_ex: Writes the name of the language-guess definition at index
** into name (324 bytes), surfaced or not; -800 for an index that names none. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_lang_defn_name_get_by_index_ex(vq_session* handle, uint32_t index, char* name);
/* vq_lang_defn_name_set: Renames the language-guess definition at index (the name trimmed; the
** same name changes nothing) under the rules of vq_lang_defn_add: -802 for an empty name, -807
** when it is taken, -801 for a comma, '/' or '\'. -800 for an index that names none, -603 with
** message 172 for an unloaded slot. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_lang_defn_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_lang_defn_owner_get: Writes the owner text of the language-guess definition at index into
** owner (324 bytes); -800 for an index that names none. Any handle, shared lock. Null owner:
** -802. Fills owner. */
VQ_API int vq_lang_defn_owner_get(vq_session* handle, uint32_t index, char* owner);
/* vq_lang_defn_owner_set: Stores the owner text of the language-guess definition at index,
** trimmed and cut to 320 bytes, and raises its version text to "9.0"; -800 for an index that
** names none, -603 with message 172 for an unloaded slot. Edit handles only (-501), shared lock.
** Null owner: -802. */
VQ_API int vq_lang_defn_owner_set(vq_session* handle, uint32_t index, const char* owner);
/* vq_lang_defn_valid_get: Sets valid to the valid flag of the language-guess definition at index
** (1: its load found it usable); -800 for an index that names none. Any handle, shared lock.
** Null valid: -802. Fills valid. */
VQ_API int vq_lang_defn_valid_get(vq_session* handle, uint32_t index, uint32_t* valid);
/* vq_lang_defn_valid_set: Sets the valid flag of the language-guess definition at index; -800
** for an index that names none, -603 with message 172 for an unloaded slot. Edit handles only
** (-501), shared lock. */
VQ_API int vq_lang_defn_valid_set(vq_session* handle, uint32_t index, uint32_t valid);
/* vq_lang_defn_valid_flag_info_get: Writes into valid_info the word of notes that the load of
** the language-guess definition at index left (0 for none); -800 for an index that names none.
** Any handle, shared lock. Null valid_info: -802. Fills valid_info. */
VQ_API int vq_lang_defn_valid_flag_info_get(vq_session* handle, uint32_t index, uint32_t* valid_info);
/* vq_lang_defn_valid_flag_info_set: Sets the word of load notes of the language-guess definition
** at index to value; -800 for an index that names none, -603 with message 172 for an unloaded
** slot. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_valid_flag_info_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_lang_defn_surface_flag_get: Sets flag to 1 when the language-guess definition at index is
** offered to run-time handles (surfaced), else 0; -800 for an index that names none. Any handle,
** shared lock. Null flag: -802. Fills flag. */
VQ_API int vq_lang_defn_surface_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_lang_defn_surface_flag_set: Sets whether the language-guess definition at index is offered
** to run-time handles (surfaced); -800 for an index that names none, -603 with message 172 for
** an unloaded slot. Edit handles only (-501), shared lock. */
VQ_API int vq_lang_defn_surface_flag_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_lang_defn_layouts_get: Hands out the layouts document of the language-guess definition at
** index (null without one); it is the record's own, not a copy, and must not be freed. -800 for
** an index that names none. Any handle, shared lock. Null layouts: -802. Fills layouts. */
VQ_API int vq_lang_defn_layouts_get(vq_session* handle, uint32_t index, vq_xml** layouts);
/* vq_lang_defn_layouts_set: Makes layouts the layouts document of the language-guess definition
** at index, freeing the old one: the record keeps the document (and frees it later) when it has
** an include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null layouts: -802. */
VQ_API int vq_lang_defn_layouts_set(vq_session* handle, uint32_t index, vq_xml* layouts);
/* vq_lang_defn_layout_user_modified_get: Sets modified to 1 when a user changed the layouts of
** the language-guess definition at index, else 0; -800 for an index that names none. Any handle,
** shared lock. Null modified: -802. Fills modified. */
VQ_API int vq_lang_defn_layout_user_modified_get(vq_session* handle, uint32_t index, uint32_t* modified);
/* vq_lang_defn_layout_user_modified_set: Sets the flag that a user changed the layouts of the
** language-guess definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_lang_defn_layout_user_modified_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_surfaced_lang_defn_count_get: Writes into count the number of surfaced and valid
** language-guess definitions of the current locale, the positions that
** vq_surfaced_lang_defn_name_get takes; -500 on an edit handle, -707 without a current locale.
** Run-time handles only (-500), shared lock. Null count: -802. Fills count. */
VQ_API int vq_surfaced_lang_defn_count_get(vq_session* handle, uint32_t* count);
/* vq_surfaced_lang_defn_count_get_by_locale: Writes into count the number of surfaced and valid
** language-guess definitions of the loaded locale of that code; the lookup's failure for a
** locale that is not loaded. Run-time handles only (-500), shared lock. Null count: -802. Fills
** count. */
VQ_API int vq_surfaced_lang_defn_count_get_by_locale(vq_session* handle, uint32_t locale, uint32_t* count);
/* vq_surfaced_lang_defn_name_get: Writes into name (324 bytes) the name of the surfaced
** language-guess definition at position of the current locale; -800 at or past
** vq_surfaced_lang_defn_count_get's count. Run-time handles only (-500), shared lock. Null name:
** -802. Fills name. */
VQ_API int vq_surfaced_lang_defn_name_get(vq_session* handle, uint32_t position, char* name);
/* vq_nonsurfaced_lang_defn_index_get_by_name: Writes into index the index of the language-guess
** definition of that name in the current locale, surfaced or not, its own first, then inherited;
** -801 for an empty name or when none bears it. Any handle, shared lock. Null name, index: -802.
** Fills index. */
VQ_API int vq_nonsurfaced_lang_defn_index_get_by_name(vq_session* handle, const char* name, uint32_t* index);
/* ======== vq_exports_guess.def ======== */
/* The locale of a caller's list of locale codes that a text belongs to, by the locale-guess
** definition of a name or of an index of the current locale, with optional minimum scores (one
** per locale, may be null) and an optional info object; and the score from 0 to 1000 of one
** locale alone. The guessed locale is all bits set when none is chosen. Outputs are written on
** success only. */
/* vq_guess_locale: Guesses which of num_locales locales (locales; a minimum score for each in
** min_scores, or none) data is written in, under the surfaced locale-guess definition of that
** name. On success *guessed holds the chosen locale, or the definition's choice when none
** reaches its minimum; nothing is written on failure. -701 when no surfaced definition bears the
** name, the conversion's code when data cannot be read. Any handle, shared lock. Null name,
** data, locales, guessed: -802. Fills locales, min_scores, guessed. */
VQ_API int vq_guess_locale(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed);
/* vq_guess_locale_nonsurfaced: Guesses the locale as vq_guess_locale does under the locale-guess
** definition of that name, surfaced or not; -701 when none bears the name. Any handle, shared
** lock. Null name, data, locales, guessed: -802. Fills locales, min_scores, guessed. */
VQ_API int vq_guess_locale_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed);
/* vq_guess_locale_with_info: Guesses the locale as vq_guess_locale does and, when info is given,
** records one entry per candidate locale for the vq_guess_info getters. Any handle, shared lock.
** Null name, data, locales, guessed: -802. Fills locales, min_scores, guessed. */
VQ_API int vq_guess_locale_with_info(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed, vq_guess_info* info);
/* vq_guess_locale_with_info_nonsurfaced: Guesses the locale as vq_guess_locale_nonsurfaced does
** and, when info is given, records one entry per candidate locale. Any handle, shared lock. Null
** name, data, locales, guessed: -802. Fills locales, min_scores, guessed. */
VQ_API int vq_guess_locale_with_info_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t* locales, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed, vq_guess_info* info);
/* vq_guess_locale_by_index: Guesses which of the num_locales locales of locale_set data is
** written in, as vq_guess_locale does, under the locale-guess definition at index; -800 for an
** index that names none; guessed is written on success only. Any handle, shared lock. Null data,
** locale_set, guessed: -802. Fills locale_set, min_scores, guessed. */
VQ_API int vq_guess_locale_by_index(vq_session* handle, uint32_t index, const char* data, int32_t* locale_set, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed);
/* vq_guess_locale_by_index_with_info: Guesses the locale as vq_guess_locale_by_index does into
** guessed_locale and, when info is given, records one entry per candidate locale. Any handle,
** shared lock. Null data, locale_set, guessed_locale: -802. Fills locale_set, min_scores,
** guessed_locale. */
VQ_API int vq_guess_locale_by_index_with_info(vq_session* handle, uint32_t index, const char* data, int32_t* locale_set, uint32_t* min_scores, uint32_t num_locales, int32_t* guessed_locale, vq_guess_info* info);
/* vq_guess_locale_score: Writes into score (0 to 1000) how well data fits the one locale under
** the surfaced locale-guess definition of that name; -701 when no surfaced definition bears the
** name; score is written on success only. Any handle, shared lock. Null name, data, score: -802.
** Fills score. */
VQ_API int vq_guess_locale_score(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score);
/* vq_guess_locale_score_nonsurfaced: Scores data for the one locale as vq_guess_locale_score
** does under the locale-guess definition of that name, surfaced or not; -701 when none bears the
** name. Any handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_guess_locale_score_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score);
/* vq_guess_locale_score_with_info: Scores data for the one locale as vq_guess_locale_score does
** and, when info is given, records what the score was made of. Any handle, shared lock. Null
** name, data, score: -802. Fills score. */
VQ_API int vq_guess_locale_score_with_info(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score, vq_guess_info* info);
/* vq_guess_locale_score_with_info_nonsurfaced: Scores data for the one locale as
** vq_guess_locale_score_nonsurfaced does and, when info is given, records what the score was
** made of. Any handle, shared lock. Null name, data, score: -802. Fills score. */
VQ_API int vq_guess_locale_score_with_info_nonsurfaced(vq_session* handle, const char* name, const char* data, int32_t locale, int32_t* score, vq_guess_info* info);
/* vq_guess_locale_score_by_index: Scores data for the one locale as vq_guess_locale_score does
** under the locale-guess definition at index; -800 for an index that names none. Any handle,
** shared lock. Null data, score: -802. Fills score. */
VQ_API int vq_guess_locale_score_by_index(vq_session* handle, uint32_t index, const char* data, int32_t locale, int32_t* score);
/* vq_guess_locale_score_by_index_with_info: Scores data for the one locale as
** vq_guess_locale_score_by_index does and, when info is given, records what the score was made
** of. Any handle, shared lock. Null data, score: -802. Fills score. */
VQ_API int vq_guess_locale_score_by_index_with_info(vq_session* handle, uint32_t index, const char* data, int32_t locale, int32_t* score, vq_guess_info* info);
/* ======== vq_exports_guess.def ======== */
/* The handle's force-choice override: set to a value (0 off, else on) for every definition, or
** removed so that each definition's own switch decides again. No lock. Both answer 0. */
/* vq_guess_locale_force_choice_override_set: Overrides the force-choice switch of every
** locale-guess definition for this handle (value 0 off, else on); always 0. Any handle, no lock. */
VQ_API int vq_guess_locale_force_choice_override_set(vq_session* handle, uint32_t value);
/* vq_guess_locale_force_choice_override_remove: Removes the handle's force-choice override, so
** that each definition's own switch decides again; always 0. Any handle, no lock. */
VQ_API int vq_guess_locale_force_choice_override_remove(vq_session* handle);
/* ======== vq_exports_guess.def ======== */
/* The info object of a locale guess: made empty, freed with all it holds (null accepted), and
** read without the knowledge-base lock; one record per candidate locale that was not pruned, in
** the caller's order. Texts come back in the caller's 1028 bytes, in the session encoding; an
** index not below its count gives -800. */
/* vq_guess_info_init: Makes an empty locale-guess info, which the _with_info guesses fill and
** the caller frees with vq_guess_info_free; -600 with info null without memory. Any handle, no
** lock. Null info: -802. Fills info. */
VQ_API int vq_guess_info_init(vq_session* handle, vq_guess_info** info);
/* vq_guess_info_free: Frees the locale-guess info with all it holds (solution rules handed out
** must be freed first); null is accepted. Any handle, no lock. */
VQ_API int vq_guess_info_free(vq_session* handle, vq_guess_info* info);
/* vq_guess_info_pruned_locales_count_get: Writes into num_locales the number of candidate
** locales the last guess kept (not pruned). Any handle, no lock. Null info, num_locales: -802.
** Fills num_locales. */
VQ_API int vq_guess_info_pruned_locales_count_get(vq_session* handle, vq_guess_info* info, uint32_t* num_locales);
/* vq_guess_info_pruned_locale_get: Writes the code of kept candidate locale_index into locale;
** -800 past the candidates. Any handle, no lock. Null info, locale: -802. Fills locale. */
VQ_API int vq_guess_info_pruned_locale_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, int32_t* locale);
/* vq_guess_info_score_get: Writes the score of candidate locale_index into score; -800 past the
** candidates. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_guess_info_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score);
/* vq_guess_info_language_guess_score_get: Writes the language-guess score of candidate
** locale_index and its weighted score; -800 past the candidates. Any handle, no lock. Null info,
** score, wt_score: -802. Fills score, wt_score. */
VQ_API int vq_guess_info_language_guess_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_language_guess_info_get: Hands out the language-guess info of candidate
** locale_index, which stays the locale-guess info's; -800 past the candidates. Any handle, no
** lock. Null info, lang_info: -802. Fills lang_info. */
VQ_API int vq_guess_info_language_guess_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, vq_language_guess_info** lang_info);
/* vq_guess_info_known_regexlib_score_get: Writes the known-pattern score of candidate
** locale_index and its weighted score; -800 past the candidates. Any handle, no lock. Null info,
** score, wt_score: -802. Fills score, wt_score. */
VQ_API int vq_guess_info_known_regexlib_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_known_regexlib_count_get: Writes into count the number of known-pattern regex
** libraries of candidate locale_index; -800 past the candidates. Any handle, no lock. Null info,
** count: -802. Fills count. */
VQ_API int vq_guess_info_known_regexlib_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* count);
/* vq_guess_info_known_regexlib_info_get: Writes the name, likelihood, number of matches and
** score of known-pattern library known_regexlib_index of candidate locale_index; -800 past
** either. Any handle, no lock. Null info, name, likelihood, num_matches, score: -802. Fills
** name, likelihood, num_matches, score. */
VQ_API int vq_guess_info_known_regexlib_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t known_regexlib_index, char* name, uint32_t* likelihood, uint32_t* num_matches, double* score);
/* vq_guess_info_known_vocab_score_get: Writes the known-word vocabulary score of candidate
** locale_index and its weighted score; -800 past the candidates. Any handle, no lock. Null info,
** score, wt_score: -802. Fills score, wt_score. */
VQ_API int vq_guess_info_known_vocab_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_discarded_get: Sets discarded to 1 when candidate locale_index was discarded,
** else 0; -800 past the candidates. Any handle, no lock. Null info, discarded: -802. Fills
** discarded. */
VQ_API int vq_guess_info_discarded_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* discarded);
/* vq_guess_info_morph_analyzer_info_get: Hands out the morphological analysis of candidate
** locale_index, which stays the info's; -800 past the candidates. Any handle, no lock. Null
** info, ma_info: -802. Fills ma_info. */
VQ_API int vq_guess_info_morph_analyzer_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, vq_morph_analyzer_info** ma_info);
/* vq_guess_info_chopped_word_list_count_get: Writes into count the number of chopped words of
** candidate locale_index; -800 past the candidates. Any handle, no lock. Null info, count: -802.
** Fills count. */
VQ_API int vq_guess_info_chopped_word_list_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* count);
/* vq_guess_info_chopped_word_get: Writes chopped word word_index of candidate locale_index into
** word; -800 past either. Any handle, no lock. Null info, word: -802. Fills word. */
VQ_API int vq_guess_info_chopped_word_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t word_index, char* word);
/* vq_guess_info_pattern_score_get: Writes the pattern score of candidate locale_index and its
** weighted score; -800 past the candidates. Any handle, no lock. Null info, score, wt_score:
** -802. Fills score, wt_score. */
VQ_API int vq_guess_info_pattern_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, double* score, double* wt_score);
/* vq_guess_info_pattern_count_get: Writes into count the number of guess patterns of candidate
** locale_index; -800 past the candidates. Any handle, no lock. Null info, count: -802. Fills
** count. */
VQ_API int vq_guess_info_pattern_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t* count);
/* vq_guess_info_pattern_info_get: Writes whether pattern pattern_index of candidate locale_index
** matched, its stop switch, solution type and score; -800 past either. Any handle, no lock. Null
** info, matched, stop, sol_type, score: -802. Fills matched, stop, sol_type, score. */
VQ_API int vq_guess_info_pattern_info_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t* matched, uint32_t* stop, uint32_t* sol_type, double* score);
/* vq_guess_info_pattern_phrase_count_get: Writes into count the number of phrase matches of
** pattern pattern_index of candidate locale_index; -700 for a pattern record without phrase
** matches, -800 past either. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_guess_info_pattern_phrase_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t* count);
/* vq_guess_info_pattern_phrase_string_get: Writes the text of phrase match phrase_index of
** pattern pattern_index of candidate locale_index into str; -700 for a pattern record without
** phrase matches, -800 past any index. Any handle, no lock. Null info, str: -802. Fills str. */
VQ_API int vq_guess_info_pattern_phrase_string_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, char* str);
/* vq_guess_info_pattern_phrase_solution_count_get: Writes into count the number of solutions of
** phrase match phrase_index of pattern pattern_index of candidate locale_index; -700 or -800 as
** above. Any handle, no lock. Null info, count: -802. Fills count. */
VQ_API int vq_guess_info_pattern_phrase_solution_count_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, uint32_t* count);
/* vq_guess_info_pattern_phrase_solution_score_get: Writes into score the score of solution
** solution_index of phrase match phrase_index of pattern pattern_index of candidate
** locale_index; -700 or -800 as above. Any handle, no lock. Null info, score: -802. Fills score. */
VQ_API int vq_guess_info_pattern_phrase_solution_score_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, uint32_t solution_index, uint32_t* score);
/* vq_guess_info_pattern_phrase_solution_rule_get: Makes the rule of solution solution_index of
** phrase match phrase_index of pattern pattern_index of candidate locale_index, which the caller
** frees with vq_solution_rule_free before the info; -700 or -800 as above. Any handle, no lock.
** Null info, rule: -802. Fills rule. */
VQ_API int vq_guess_info_pattern_phrase_solution_rule_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, uint32_t solution_index, vq_solution_rule** rule);
/* vq_guess_info_pattern_best_phrase_solution_rule_get: Makes the rule of the best solution of
** phrase match phrase_index of pattern pattern_index of candidate locale_index, which the caller
** frees with vq_solution_rule_free before the info; -700 or -800 as above. Any handle, no lock.
** Null info, rule: -802. Fills rule. */
VQ_API int vq_guess_info_pattern_best_phrase_solution_rule_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, uint32_t pattern_index, uint32_t phrase_index, vq_solution_rule** rule);
/* vq_guess_info_pattern_phrase_solution_rule_string_get: Writes into rule_string the text that
** the solution rule covers in the chopped words of candidate locale_index; -800 past the
** candidates. Any handle, no lock. Null info, rule, rule_string: -802. Fills rule_string. */
VQ_API int vq_guess_info_pattern_phrase_solution_rule_string_get(vq_session* handle, vq_guess_info* info, uint32_t locale_index, vq_solution_rule* rule, char* rule_string);
/* ======== vq_exports_guess.def ======== */
/* Locale-guess definitions: the settings every definition has, forwarded to the definitions
** store (the kind rows, copy, names, flags, layouts, the normalization and parse-vocabulary
** lists and the fuzzy lookup are with the other kinds'). Library names come back in the caller's
** 4100 bytes, category texts in 1028, in the session encoding. An edit that changes what
** configuring prepares makes the next guess configure the definition again; most edits raise its
** format level to 8. */
/* vq_guess_defn_automatic_uppercasing_get: Sets auto_upper to 1 when values are upper-cased
** before the locale-guess definition at index runs on them, else 0 (1 when the lookup fails);
** -800 for an index that names none. Any handle, shared lock. Null auto_upper: -802. Fills
** auto_upper. */
VQ_API int vq_guess_defn_automatic_uppercasing_get(vq_session* handle, uint32_t index, uint32_t* auto_upper);
/* vq_guess_defn_automatic_uppercasing_set: Sets whether values are upper-cased before the
** locale-guess definition at index runs on them; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_guess_defn_automatic_uppercasing_set(vq_session* handle, uint32_t index, uint32_t flag);
/* vq_guess_defn_chopper_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of the
** chopper the locale-guess definition at index names, empty without one; -800 for an index that
** names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_guess_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_guess_defn_chopper_name_set: Makes the chopper of that name the one of the locale-guess
** definition at index, the old one unloaded (the same name keeps it, an empty name removes it);
** the registration's failure leaves it as it was, -800 for an index that names none. Edit
** handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_comments_get: Hands out the comments document of the locale-guess definition at
** index (null without one); it is the record's own, not a copy, and must not be freed. -800 for
** an index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_guess_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_guess_defn_comments_set: Makes comments the comments document of the locale-guess
** definition at index, freeing the old one: the record keeps the document (and frees it later)
** when it has an include, else holds none and the caller keeps it. -800 for an index that names
** none. Edit handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_guess_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_guess_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the locale-guess definition at index; -800 for an index that names none. Any
** handle, shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_guess_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_guess_defn_datatype_index_set: Stores dtype_index as the data-type index of the
** locale-guess definition at index, as given without a check; -800 for an index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_guess_defn_default_category_add: Appends a default category without abbreviation and with
** likelihood 50 to the locale-guess definition at index and gives its position in cat_index;
** -600 when the list cannot grow, -800 for an index that names none. Edit handles only (-501),
** shared lock. Null cat_index: -802. Fills cat_index. */
VQ_API int vq_guess_defn_default_category_add(vq_session* handle, uint32_t index, uint32_t* cat_index);
/* vq_guess_defn_default_category_count_get: Writes the number of default categories of the
** locale-guess definition at index into count; -800 for an index that names none. Any handle,
** shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_default_category_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_default_category_delete: Removes the default category at position of the
** locale-guess definition at index; -800 with message 179 out of range. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_default_category_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_default_categories_delete_all: Empties the default-category list of the
** locale-guess definition at index; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_guess_defn_default_categories_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_default_category_info_get: Writes the abbreviation (128 bytes) and likelihood of
** the default category at position of the locale-guess definition at index; -800 with message
** 179 out of range. Any handle, shared lock. Null category, likelihood: -802. Fills category,
** likelihood. */
VQ_API int vq_guess_defn_default_category_info_get(vq_session* handle, uint32_t index, uint32_t position, char* category, uint32_t* likelihood);
/* vq_guess_defn_default_category_info_set: Sets the abbreviation and likelihood of the default
** category at position of the locale-guess definition at index; -802 for an empty abbreviation
** or a likelihood outside 10 to 90, -800 with message 179 out of range. Edit handles only
** (-501), shared lock. Null category: -802. */
VQ_API int vq_guess_defn_default_category_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* category, uint32_t likelihood);
/* vq_guess_defn_deprecated_info_get: Sets deprecated to 1 when the locale-guess definition at
** index is deprecated and then writes the name of its replacement into replacement (324 bytes);
** -800 for an index that names none. Any handle, shared lock. Null deprecated, replacement:
** -802. Fills deprecated, replacement. */
VQ_API int vq_guess_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_guess_defn_deprecated_info_set: Stores the deprecated flag of the locale-guess definition
** at index and, when deprecated and given, the name of its replacement, then raises its version
** text to at least "9.0"; -800 for an index that names none. Edit handles only (-501), shared
** lock. Null replacement: -802. */
VQ_API int vq_guess_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_guess_defn_editable_flag_get: Sets flag to 1 when the locale-guess definition at index may
** be edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag:
** -802. Fills flag. */
VQ_API int vq_guess_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_guess_defn_incomplete_get: Sets incomplete to 1 when the locale-guess definition at index
** is marked incomplete, else 0; -800 for an index that names none. Any handle, shared lock. Null
** incomplete: -802. Fills incomplete. */
VQ_API int vq_guess_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_guess_defn_incomplete_set: Stores the incomplete flag of the locale-guess definition at
** index; clearing it also clears the mark of a definition read as incomplete, so that its file
** is written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* vq_guess_defn_norm_rgx_name_set: Empties the normalization list of the locale-guess definition
** at index, then adds the one regex library of that name; the definition configures again and
** its format level is raised. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_norm_rgx_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_parse_vocab_count_get: Writes into count the number of parse vocabularies of the
** locale-guess definition at index; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_guess_defn_parse_vocab_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_fuzzy_vocab_lookup_params_get: Writes the fuzzy-lookup switch and threshold of
** the first parse vocabulary of the locale-guess definition at index; -800 without a vocabulary.
** Any handle, shared lock. Null enabled, threshold: -802. Fills enabled, threshold. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_get(vq_session* handle, uint32_t index, uint32_t* enabled, uint32_t* threshold);
/* vq_guess_defn_fuzzy_vocab_lookup_params_set: Stores the fuzzy-lookup switch and threshold of
** the first parse vocabulary of the locale-guess definition at index; -800 without a vocabulary.
** Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_fuzzy_vocab_lookup_params_set(vq_session* handle, uint32_t index, uint32_t enabled, uint32_t threshold);
/* ======== vq_exports_guess.def ======== */
/* The type part of locale-guess definitions: the format level, word analysis and force guess
** choice, the language-guess definition, the known-word vocabularies, the known-pattern regex
** libraries, the categorization items and the guess patterns with their parse values. Positions
** count from 0; one at or past its list's count gives -800. */
/* vq_guess_defn_version_get: Writes into value the format level of the locale-guess definition
** at index (0 or 8); -800 for an index that names none. Any handle, shared lock. Null value:
** -802. Fills value. */
VQ_API int vq_guess_defn_version_get(vq_session* handle, uint32_t index, uint32_t* value);
/* vq_guess_defn_touch: Raises the format level of the locale-guess definition at index to 8 and
** nothing else; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_touch(vq_session* handle, uint32_t index);
/* vq_guess_defn_word_analysis_enabled_get: Sets enabled to 1 when the locale-guess definition at
** index analyzes the words of a value, else 0; -800 for an index that names none. Any handle,
** shared lock. Null enabled: -802. Fills enabled. */
VQ_API int vq_guess_defn_word_analysis_enabled_get(vq_session* handle, uint32_t index, uint32_t* enabled);
/* vq_guess_defn_word_analysis_enabled_set: Sets whether the locale-guess definition at index
** analyzes the words of a value; -800 for an index that names none. Edit handles only (-501),
** shared lock. */
VQ_API int vq_guess_defn_word_analysis_enabled_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_force_guess_choice_get: Sets force to 1 when the locale-guess definition at
** index chooses a locale even when none reaches its minimum, else 0; -800 for an index that
** names none. Any handle, shared lock. Null force: -802. Fills force. */
VQ_API int vq_guess_defn_force_guess_choice_get(vq_session* handle, uint32_t index, uint32_t* force);
/* vq_guess_defn_force_guess_choice_set: Sets whether the locale-guess definition at index
** chooses a locale even when none reaches its minimum; -800 for an index that names none. Edit
** handles only (-501), shared lock. */
VQ_API int vq_guess_defn_force_guess_choice_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_lang_defn_index_get: Writes into lang_idx the index of the language-guess
** definition the locale-guess definition at index scores with (-1 for none); -800 for an index
** that names none. Any handle, shared lock. Null lang_idx: -802. Fills lang_idx. */
VQ_API int vq_guess_defn_lang_defn_index_get(vq_session* handle, uint32_t index, uint32_t* lang_idx);
/* vq_guess_defn_lang_defn_index_set: Names the language-guess definition (an index of the store,
** -1 for none) the locale-guess definition at index scores with; -800 for an index that names
** none. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_lang_defn_index_set(vq_session* handle, uint32_t index, uint32_t value);
/* vq_guess_defn_known_word_vocab_count_get: Writes into count the number of known-word
** vocabularies of the locale-guess definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_known_word_vocab_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_known_word_vocab_add: Registers the vocabulary of that name and appends it to
** the known-word vocabularies of the locale-guess definition at index; the registration's
** failure. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_known_word_vocab_add(vq_session* handle, uint32_t index, const char* name);
/* vq_guess_defn_known_word_vocab_name_get: Writes the name (4100 bytes) of known-word vocabulary
** position of the locale-guess definition at index; -800 beyond the list. Any handle, shared
** lock. Null name: -802. Fills name. */
VQ_API int vq_guess_defn_known_word_vocab_name_get(vq_session* handle, uint32_t index, uint32_t position, char* name);
/* vq_guess_defn_known_word_vocab_name_set: Replaces known-word vocabulary position of the
** locale-guess definition at index with the one of that name (at most 1024 characters, else
** -805); -800 beyond the list. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_known_word_vocab_name_set(vq_session* handle, uint32_t index, uint32_t position, const char* name);
/* vq_guess_defn_known_word_vocab_delete: Takes known-word vocabulary position out of the
** locale-guess definition at index, giving it back; -800 beyond the list. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_known_word_vocab_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_known_word_vocab_delete_all: Gives back and drops every known-word vocabulary of
** the locale-guess definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_known_word_vocab_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_known_ptrn_rgx_count_get: Writes into count the number of known-pattern regex
** libraries of the locale-guess definition at index; -800 for an index that names none. Any
** handle, shared lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_known_ptrn_rgx_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_known_ptrn_rgx_add: Registers the regex library rlib_name and appends it with
** its likelihood (0 "Very High" to 5 "Never", stored as given) to the locale-guess definition at
** index; the registration's failure. Edit handles only (-501), shared lock. Null rlib_name:
** -802. */
VQ_API int vq_guess_defn_known_ptrn_rgx_add(vq_session* handle, uint32_t index, uint32_t likelihood, const char* rlib_name);
/* vq_guess_defn_known_ptrn_rgx_info_get: Writes the library name (4100 bytes) and likelihood of
** known-pattern library position of the locale-guess definition at index; -800 beyond the list.
** Any handle, shared lock. Null rlib_name, likelihood: -802. Fills rlib_name, likelihood. */
VQ_API int vq_guess_defn_known_ptrn_rgx_info_get(vq_session* handle, uint32_t index, uint32_t position, char* rlib_name, uint32_t* likelihood);
/* vq_guess_defn_known_ptrn_rgx_info_set: Replaces the library and likelihood of known-pattern
** library position of the locale-guess definition at index; -800 beyond the list. Edit handles
** only (-501), shared lock. Null rlib_name: -802. */
VQ_API int vq_guess_defn_known_ptrn_rgx_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* rlib_name, uint32_t likelihood);
/* vq_guess_defn_known_ptrn_rgx_delete: Takes known-pattern library position out of the
** locale-guess definition at index; -800 beyond the list. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_known_ptrn_rgx_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_known_ptrn_rgx_delete_all: Gives back and drops every known-pattern library of
** the locale-guess definition at index; -800 for an index that names none. Edit handles only
** (-501), shared lock. */
VQ_API int vq_guess_defn_known_ptrn_rgx_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_cat_regexlib_count_get: Writes into count the number of categorization items of
** the locale-guess definition at index; -800 for an index that names none. Any handle, shared
** lock. Null count: -802. Fills count. */
VQ_API int vq_guess_defn_cat_regexlib_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_cat_regexlib_add: Appends a categorization item (category cat_abbr, likelihood
** 10 to 90, the regex library rlib_name, the stop switch) to the locale-guess definition at
** index; -802 for a likelihood outside 10 to 90, the registration's failure. Edit handles only
** (-501), shared lock. Null cat_abbr, rlib_name: -802. */
VQ_API int vq_guess_defn_cat_regexlib_add(vq_session* handle, uint32_t index, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_guess_defn_cat_regexlib_info_get: Writes the abbreviation (132 bytes), likelihood, library
** name and stop switch of categorization item position of the locale-guess definition at index;
** -800 beyond the list. Any handle, shared lock. Null abbrev, likelihood, rlib_name, stop: -802.
** Fills abbrev, likelihood, rlib_name, stop. */
VQ_API int vq_guess_defn_cat_regexlib_info_get(vq_session* handle, uint32_t index, uint32_t position, char* abbrev, uint32_t* likelihood, char* rlib_name, uint32_t* stop);
/* vq_guess_defn_cat_regexlib_info_set: Replaces categorization item position of the locale-guess
** definition at index; -802 for a likelihood outside 10 to 90, -800 beyond the list. Edit
** handles only (-501), shared lock. Null cat_abbr, rlib_name: -802. */
VQ_API int vq_guess_defn_cat_regexlib_info_set(vq_session* handle, uint32_t index, uint32_t position, const char* cat_abbr, uint32_t likelihood, const char* rlib_name, uint32_t stop);
/* vq_guess_defn_cat_regexlib_delete: Takes categorization item position out of the locale-guess
** definition at index; -800 beyond the list. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_cat_regexlib_delete(vq_session* handle, uint32_t index, uint32_t position);
/* vq_guess_defn_cat_regexlib_delete_all: Empties the categorization items of the locale-guess
** definition at index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_cat_regexlib_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_pattern_count_get: Writes into count the number of guess patterns of the
** locale-guess definition at index; -800 for an index that names none. Any handle, shared lock.
** Null count: -802. Fills count. */
VQ_API int vq_guess_defn_pattern_count_get(vq_session* handle, uint32_t index, uint32_t* count);
/* vq_guess_defn_pattern_add: Registers the grammar grammar_name and appends a guess pattern
** (root and sought category, mode 0 Element or 1 Phrase, likelihood 0 "Always" to 6 "Never",
** stop switch) to the locale-guess definition at index; -802 for another mode or a category the
** grammar lacks. Edit handles only (-501), shared lock. Null grammar_name, root_cat, sought_cat:
** -802. */
VQ_API int vq_guess_defn_pattern_add(vq_session* handle, uint32_t index, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t mode, uint32_t likelihood, uint32_t stop);
/* vq_guess_defn_pattern_info_get: Writes the root and sought categories (132 bytes), mode,
** likelihood and stop switch of guess pattern pattern of the locale-guess definition at index;
** -800 beyond the list. Any handle, shared lock. Null root_cat, sought_cat, mode, likelihood,
** stop: -802. Fills root_cat, sought_cat, mode, likelihood, stop. */
VQ_API int vq_guess_defn_pattern_info_get(vq_session* handle, uint32_t index, uint32_t pattern, char* root_cat, char* sought_cat, uint32_t* mode, uint32_t* likelihood, uint32_t* stop);
/* vq_guess_defn_pattern_info_set: Replaces the grammar and values of guess pattern pattern of
** the locale-guess definition at index; -802 as for vq_guess_defn_pattern_add, -800 beyond the
** list. Edit handles only (-501), shared lock. Null grammar_name, root_cat, sought_cat: -802. */
VQ_API int vq_guess_defn_pattern_info_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* grammar_name, const char* root_cat, const char* sought_cat, uint32_t mode, uint32_t likelihood, uint32_t stop);
/* vq_guess_defn_patterns_delete_all: Drops every guess pattern of the locale-guess definition at
** index; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_patterns_delete_all(vq_session* handle, uint32_t index);
/* vq_guess_defn_grammar_name_get: Writes the grammar name (1028 bytes) of guess pattern pattern
** of the locale-guess definition at index; -800 beyond the list. Any handle, shared lock. Null
** name: -802. Fills name. */
VQ_API int vq_guess_defn_grammar_name_get(vq_session* handle, uint32_t index, uint32_t pattern, char* name);
/* vq_guess_defn_grammar_name_set: Registers the grammar of that name (at most 1024 characters,
** else -805) for guess pattern pattern of the locale-guess definition at index; -800 beyond the
** list. Edit handles only (-501), shared lock. Null name: -802. */
VQ_API int vq_guess_defn_grammar_name_set(vq_session* handle, uint32_t index, uint32_t pattern, const char* name);
/* vq_guess_defn_opt_params_override_get: Sets override to 1 when guess pattern pattern parses
** with values of its own, else 0; -800 beyond the list. Any handle, shared lock. Null override:
** -802. Fills override. */
VQ_API int vq_guess_defn_opt_params_override_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* override);
/* vq_guess_defn_opt_params_override_set: Turns the parse-value override of guess pattern pattern
** on or off; -800 beyond the list. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_opt_params_override_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t flag);
/* vq_guess_defn_opt_params_scoring_levels_get: Writes into levels the scoring levels in effect
** for guess pattern pattern (its own with its override on, else the handle's); -800 beyond the
** list. Any handle, shared lock. Null levels: -802. Fills levels. */
VQ_API int vq_guess_defn_opt_params_scoring_levels_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* levels);
/* vq_guess_defn_opt_params_scoring_levels_set: Turns the override of guess pattern pattern on
** and stores its scoring levels; -800 beyond the list. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_opt_params_scoring_levels_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t value);
/* vq_guess_defn_opt_params_resource_limit_get: Writes into limit the resource limit in effect
** for guess pattern pattern; -800 beyond the list. Any handle, shared lock. Null limit: -802.
** Fills limit. */
VQ_API int vq_guess_defn_opt_params_resource_limit_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* limit);
/* vq_guess_defn_opt_params_resource_limit_set: Turns the override of guess pattern pattern on
** and stores its resource limit; -800 beyond the list. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_opt_params_resource_limit_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t value);
/* vq_guess_defn_opt_params_input_length_get: Writes into length the input length class in effect
** for guess pattern pattern; -800 beyond the list. Any handle, shared lock. Null length: -802.
** Fills length. */
VQ_API int vq_guess_defn_opt_params_input_length_get(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t* length);
/* vq_guess_defn_opt_params_input_length_set: Turns the override of guess pattern pattern on and
** stores its input length class; -800 beyond the list. Edit handles only (-501), shared lock. */
VQ_API int vq_guess_defn_opt_params_input_length_set(vq_session* handle, uint32_t index, uint32_t pattern, uint32_t value);
/* ======== vq_exports_guess.def ======== */
/* Between two knowledge bases. Item arrays are not null-checked (a null array is taken as no
** items). Compare and prereqs_free take no knowledge-base lock; the file and object names are
** single-handle reads under the shared lock, in the caller's 1028 bytes. A copy whose
** language-guess definition is among the items under a new name names the new one; the copy is
** the last definition of the handle's current locale. */
/* vq_guess_defn_zmei_prereqs_get: Hands out in arr and sz the objects the locale-guess
** definition at index needs in another knowledge base, as metadata items: its data type,
** language-guess definition, known-pattern regex libraries, chopper, normalization regex
** libraries, vocabularies, known-word vocabularies, the categorization items' regex libraries
** and the pattern grammars, entries of none skipped. The array is the caller's, freed with
** vq_guess_defn_zmei_prereqs_free; -600 when it cannot be made, -800 for an index that names
** none. Any handle, shared lock. Null arr, sz: -802. Fills arr, sz. */
VQ_API int vq_guess_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_guess_defn_zmei_prereqs_free: Frees an array of vq_guess_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
VQ_API int vq_guess_defn_zmei_prereqs_free(vq_session* handle, vq_zmei_item** arr, uint32_t sz);
/* vq_guess_defn_zmei_copy: Copies the locale-guess definition at source_index of the current
** locale of the handle source into this handle's current locale as a new definition named obj
** (empty: the source's name), carrying its data type over and naming the objects the items
** rename, and gives its index in index_dst (-1 on failure; file is not used): 105 when its load
** noted problems, else the load's failure; -800 for an index that names none. Edit handles only
** (-501), shared lock. Null source, file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_guess_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_guess_defn_zmei_replace: Reads the locale-guess definition at source_index of the current
** locale of the handle source into the existing definition at index in place (nothing renamed).
** -807 with message 181 when another definition of the locale has the source's name, -800 for an
** index that names none. Edit handles only (-501), shared lock. Null source: -802. Fills items. */
VQ_API int vq_guess_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_guess_defn_zmei_compare: Compares the locale-guess definition at index with the one at
** other_index of the handle other, each in its handle's current locale, and sets result to 0
** (the same), 1 (different settings or lists) or 2 (a different structure or a referenced object
** that differs, the items taken into account; a null item array counts as none); -800 for an
** index that names none. Any handle, no lock. Null other, result: -802. Fills items, result. */
VQ_API int vq_guess_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_guess_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the locale-guess definition at index; -800 for an index that names none.
** Any handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_guess_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_guess_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the
** locale-guess definition at index; -800 for an index that names none. Any handle, shared lock.
** Null buf: -802. Fills buf. */
VQ_API int vq_guess_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* ======== vq_exports_case.def ======== */
/* Export rows of the family: casing. Row format: vq_exports.def. The uppercasing, lowercasing
** and propercasing calls and the calls that case with a case definition's own target case run on
** both kinds of handle under the shared knowledge-base lock; the definition name, index and info
** record may be null or none. Outputs hold at most max_len bytes (1024 at most) and are emptied
** first. The output parameter of the nonsurfaced calls is named "up_str" whatever the case type. */
/* vq_uppercase: Upper-cases in_str under the surfaced case definition of that name (a null or
** empty name: no definition, the current locale's special casing), writing at most max_len bytes
** (1024 at most) into up_str. -801 when no definition bears the name, -701 for one that is not
** surfaced, -300 when the definition's target case is another one, -704 or -705 when it fails
** its run-time check, -802 for a max_len of 0, the conversion's code when in_str cannot be read.
** Any handle, shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_uppercase(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_uppercase_by_index: Upper-cases in_str as vq_uppercase does under the case definition at
** case_defn_index of the current locale (-1: no definition); -800 for an index that names none.
** Any handle, shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_uppercase_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* up_str, uint32_t max_len);
/* vq_uppercase_nonsurfaced: Upper-cases in_str as vq_uppercase does under the case definition of
** that name, surfaced or not; -801 when no definition bears the name. Any handle, shared lock.
** Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_uppercase_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_uppercase_with_info: Upper-cases in_str as vq_uppercase does and, when info is given, fills
** it with the stages of the run for the vq_ucase_info getters; -801 when no definition bears the
** name, -701 for one that is not surfaced. Any handle, shared lock. Null in_str, up_str: -802.
** Fills up_str. */
VQ_API int vq_uppercase_with_info(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* vq_uppercase_with_info_nonsurfaced: Upper-cases in_str as vq_uppercase_with_info does under
** the case definition of that name, surfaced or not; -801 when no definition bears the name. Any
** handle, shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_uppercase_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* vq_lowercase: Lower-cases in_str under the surfaced case definition of that name (a null or
** empty name: no definition), writing at most max_len bytes (1024 at most) into low_str. -801
** when no definition bears the name, -701 for one that is not surfaced, -300 when the
** definition's target case is another one, -802 for a max_len of 0, the conversion's code when
** in_str cannot be read. Any handle, shared lock. Null in_str, low_str: -802. Fills low_str. */
VQ_API int vq_lowercase(vq_session* handle, const char* case_defn, const char* in_str, char* low_str, uint32_t max_len);
/* vq_lowercase_by_index: Lower-cases in_str as vq_lowercase does under the case definition at
** case_defn_index (-1: no definition), after the definition's run-time check (-704, -705); -800
** for an index that names none. Any handle, shared lock. Null in_str, low_str: -802. Fills
** low_str. */
VQ_API int vq_lowercase_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* low_str, uint32_t max_len);
/* vq_lowercase_nonsurfaced: Lower-cases in_str as vq_lowercase does under the case definition of
** that name, surfaced or not, into up_str; -801 when no definition bears the name. Any handle,
** shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_lowercase_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_lowercase_with_info: Lower-cases in_str as vq_lowercase does and, when info is given, fills
** it with the stages of the run for the vq_lcase_info getters; -801 when no definition bears the
** name, -701 for one that is not surfaced. Any handle, shared lock. Null in_str, low_str: -802.
** Fills low_str. */
VQ_API int vq_lowercase_with_info(vq_session* handle, const char* case_defn, const char* in_str, char* low_str, uint32_t max_len, vq_case_info* info);
/* vq_lowercase_with_info_nonsurfaced: Lower-cases in_str as vq_lowercase_with_info does under
** the case definition of that name, surfaced or not, into up_str; -801 when no definition bears
** the name. Any handle, shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_lowercase_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* vq_propercase: Proper-cases in_str under the surfaced case definition of that name (a null or
** empty name: no definition), its known-word scheme, known-pattern and postprocessing libraries
** applied, writing at most max_len bytes into prop_str. -801 when no definition bears the name,
** -701 for one that is not surfaced, -300 when the definition's target case is another one, -704
** or -705 when it fails its run-time check, -706 while its known-word scheme failed its check,
** -802 with message 57 for a max_len of 0. Any handle, shared lock. Null in_str, prop_str: -802.
** Fills prop_str. */
VQ_API int vq_propercase(vq_session* handle, const char* case_defn, const char* in_str, char* prop_str, uint32_t max_len);
/* vq_propercase_by_index: Proper-cases in_str as vq_propercase does under the case definition at
** case_defn_index (-1: no definition); -800 for an index that names none. Any handle, shared
** lock. Null in_str, prop_str: -802. Fills prop_str. */
VQ_API int vq_propercase_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* prop_str, uint32_t max_len);
/* vq_propercase_nonsurfaced: Proper-cases in_str as vq_propercase does under the case definition
** of that name, surfaced or not, into up_str; -801 when no definition bears the name. Any
** handle, shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_propercase_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_propercase_with_info: Proper-cases in_str as vq_propercase does and, when info is given,
** fills it with the stages of the run for the vq_case_info getters; -801 when no definition
** bears the name, -701 for one that is not surfaced. Any handle, shared lock. Null in_str,
** prop_str: -802. Fills prop_str. */
VQ_API int vq_propercase_with_info(vq_session* handle, const char* case_defn, const char* in_str, char* prop_str, uint32_t max_len, vq_case_info* info);
/* vq_propercase_with_info_nonsurfaced: Proper-cases in_str as vq_propercase_with_info does under
** the case definition of that name, surfaced or not, into up_str; -801 when no definition bears
** the name. Any handle, shared lock. Null in_str, up_str: -802. Fills up_str. */
VQ_API int vq_propercase_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* ======== vq_exports_case.def ======== */
/* Casing with the definition's own target case, or with a given case type and no definition. */
/* vq_case: Cases in_str under the surfaced case definition of that name into its target case,
** writing at most max_len bytes (1024 at most) into out_str, the text cut to fit. -701 when no
** surfaced definition bears the name, the conversion's code when in_str cannot be read. Any
** handle, shared lock. Null case_defn, in_str, out_str: -802. Fills out_str. */
VQ_API int vq_case(vq_session* handle, const char* case_defn, const char* in_str, char* out_str, uint32_t max_len);
/* vq_case_by_index: Cases in_str as vq_case does under the case definition at case_defn_index
** into its target case; -800, nothing cased, for an index that names none (-1 among them). Any
** handle, shared lock. Null in_str, out_str: -802. Fills out_str. */
VQ_API int vq_case_by_index(vq_session* handle, uint32_t case_defn_index, const char* in_str, char* out_str, uint32_t max_len);
/* vq_case_no_defn: Cases in_str into case_type (upper, lower or proper) without a definition,
** writing at most max_len bytes (1024 at most) into out_str; the conversion's code when in_str
** cannot be read. Any handle, shared lock. Null in_str, out_str: -802. Fills out_str. */
VQ_API int vq_case_no_defn(vq_session* handle, uint32_t case_type, const char* in_str, char* out_str, uint32_t max_len);
/* vq_case_nonsurfaced: Cases in_str as vq_case does under the case definition of that name,
** surfaced or not, into up_str; -801 when no definition bears the name. Any handle, shared lock.
** Null case_defn, in_str, up_str: -802. Fills up_str. */
VQ_API int vq_case_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len);
/* vq_case_with_info_nonsurfaced: Cases in_str as vq_case_nonsurfaced does and, when info is
** given, fills it with the stages of the run; -801 when no definition bears the name. Any
** handle, shared lock. Null case_defn, in_str, up_str: -802. Fills up_str. */
VQ_API int vq_case_with_info_nonsurfaced(vq_session* handle, const char* case_defn, const char* in_str, char* up_str, uint32_t max_len, vq_case_info* info);
/* ======== vq_exports_case.def ======== */
/* The info records of casing runs: three families over one record type, which differ in the
** names their null checks report. No lock: the record is the caller's. A casing call given the
** record fills it with the stages of its last run, which the getters read (texts emptied first,
** then exported into the caller's 1028 bytes in the session encoding). */
/* vq_case_info_init: Makes an empty info record, which a casing call given it fills with the
** stages of its run and the caller frees with vq_case_info_free; -600 with case_info null
** without memory. Any handle, no lock. Null case_info: -802. Fills case_info. */
VQ_API int vq_case_info_init(vq_session* handle, vq_case_info** case_info);
/* vq_case_info_free: Frees the info record with every text it holds; the record is invalid
** afterwards. Any handle, no lock. Null case_info: -802. */
VQ_API int vq_case_info_free(vq_session* handle, vq_case_info* case_info);
/* vq_case_info_chop_word_count_get: Writes into count the number of words the chopper gave in
** the last run that filled the record. Any handle, no lock. Null case_info, count: -802. Fills
** count. */
VQ_API int vq_case_info_chop_word_count_get(vq_session* handle, vq_case_info* case_info, uint32_t* count);
/* vq_case_info_chop_word_get: Writes chopped word index of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes; emptied first); -800 at or past the chopped-word count. Any handle,
** no lock. Null case_info, value: -802. Fills value. */
VQ_API int vq_case_info_chop_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_case_info_concat_string_get: Writes the joined result of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes). Any handle, no lock. Null case_info, value: -802. Fills value. */
VQ_API int vq_case_info_concat_string_get(vq_session* handle, vq_case_info* case_info, char* value);
/* vq_case_info_default_casing_used_get: Sets value to 1 when the last run used default casing,
** else 0. Any handle, no lock. Null case_info, value: -802. Fills value. */
VQ_API int vq_case_info_default_casing_used_get(vq_session* handle, vq_case_info* case_info, uint32_t* value);
/* vq_case_info_final_word_get: Writes the final text of cased word index of the last run into
** value (VQ_SHORT_TEXT_SIZE bytes; emptied first); -800 at or past the word count. Any handle,
** no lock. Null case_info, value: -802. Fills value. */
VQ_API int vq_case_info_final_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_case_info_known_pattern_regex_matched_get: Sets matched to 1 when a known-pattern regex
** library matched any word of the last run, else 0. Any handle, no lock. Null case_info,
** matched: -802. Fills matched. */
VQ_API int vq_case_info_known_pattern_regex_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_case_info_known_pattern_regex_word_get: Writes the regex-rewritten text of cased word index
** into value (VQ_SHORT_TEXT_SIZE bytes) and sets matched to 1 when a known-pattern library
** matched it; -800 at or past the word count. Any handle, no lock. Null case_info, value,
** matched: -802. Fills value, matched. */
VQ_API int vq_case_info_known_pattern_regex_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, uint32_t* matched);
/* vq_case_info_known_word_scheme_matched_get: Sets matched to 1 when the known-word scheme held
** any word of the last run, else 0. Any handle, no lock. Null case_info, matched: -802. Fills
** matched. */
VQ_API int vq_case_info_known_word_scheme_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_case_info_known_word_scheme_word_get: Writes the input of cased word index into input and
** the known-word scheme's standard of it into value (VQ_SHORT_TEXT_SIZE bytes each); -800 at or
** past the word count. Any handle, no lock. Null case_info, input, value: -802. Fills input,
** value. */
VQ_API int vq_case_info_known_word_scheme_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* input, char* value);
/* vq_case_info_known_word_scheme_word_matched_get: Sets value to 1 when the known-word scheme
** held cased word index, else 0; -800 at or past the word count. Any handle, no lock. Null
** case_info, value: -802. Fills value. */
VQ_API int vq_case_info_known_word_scheme_word_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t index, uint32_t* value);
/* vq_case_info_postprocessed_matched_get: Sets matched to 1 when a postprocessing regex library
** matched in the last run, else 0. Any handle, no lock. Null case_info, matched: -802. Fills
** matched. */
VQ_API int vq_case_info_postprocessed_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_case_info_preprocessed_info_get: Writes the preprocessed text of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes) and sets matched to 1 when a preprocessing regex library matched.
** Any handle, no lock. Null case_info, value, matched: -802. Fills value, matched. */
VQ_API int vq_case_info_preprocessed_info_get(vq_session* handle, vq_case_info* case_info, char* value, uint32_t* matched);
/* vq_case_info_word_count_get: Writes into count the number of cased words of the last run that
** filled the record. Any handle, no lock. Null case_info, count: -802. Fills count. */
VQ_API int vq_case_info_word_count_get(vq_session* handle, vq_case_info* case_info, uint32_t* count);
/* vq_case_info_word_info_get: Writes the input, the scheme's standard, the regex-rewritten and
** the final text of cased word index into value, standard, regexed and final (VQ_SHORT_TEXT_SIZE
** bytes each; emptied first); -800 at or past the word count, the first positive warning of the
** four exports. Any handle, no lock. Null case_info, value, standard, regexed, final: -802.
** Fills value, standard, regexed, final. */
VQ_API int vq_case_info_word_info_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, char* standard, char* regexed, char* final);
/* vq_ucase_info_init: Makes an empty info record, which a casing call given it fills with the
** stages of its run and the caller frees with vq_ucase_info_free; -600 with ucase_info null
** without memory. Any handle, no lock. Null ucase_info: -802. Fills ucase_info. */
VQ_API int vq_ucase_info_init(vq_session* handle, vq_case_info** ucase_info);
/* vq_ucase_info_free: Frees the info record (null gives 0) with every text it holds; the record
** is invalid afterwards. Any handle, no lock. */
VQ_API int vq_ucase_info_free(vq_session* handle, vq_case_info* ucase_info);
/* vq_ucase_info_chop_word_count_get: Writes into count the number of words the chopper gave in
** the last run that filled the record. Any handle, no lock. Null ucase_info, count: -802. Fills
** count. */
VQ_API int vq_ucase_info_chop_word_count_get(vq_session* handle, vq_case_info* ucase_info, uint32_t* count);
/* vq_ucase_info_chop_word_get: Writes chopped word index of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes; emptied first); -800 at or past the chopped-word count. Any handle,
** no lock. Null case_info, value: -802. Fills value. */
VQ_API int vq_ucase_info_chop_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_ucase_info_concat_string_get: Writes the joined result of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes). Any handle, no lock. Null ucase_info, value: -802. Fills value. */
VQ_API int vq_ucase_info_concat_string_get(vq_session* handle, vq_case_info* ucase_info, char* value);
/* vq_ucase_info_default_casing_used_get: Sets value to 1 when the last run used default casing,
** else 0. Any handle, no lock. Null ucase_info, value: -802. Fills value. */
VQ_API int vq_ucase_info_default_casing_used_get(vq_session* handle, vq_case_info* ucase_info, uint32_t* value);
/* vq_ucase_info_final_word_get: Writes the final text of cased word index of the last run into
** value (VQ_SHORT_TEXT_SIZE bytes; emptied first); -800 at or past the word count. Any handle,
** no lock. Null ucase_info, value: -802. Fills value. */
VQ_API int vq_ucase_info_final_word_get(vq_session* handle, vq_case_info* ucase_info, uint32_t index, char* value);
/* vq_ucase_info_known_pattern_regex_matched_get: Sets matched to 1 when a known-pattern regex
** library matched any word of the last run, else 0. Any handle, no lock. Null case_info,
** matched: -802. Fills matched. */
VQ_API int vq_ucase_info_known_pattern_regex_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_ucase_info_known_pattern_regex_word_get: Writes the regex-rewritten text of cased word
** index into value (VQ_SHORT_TEXT_SIZE bytes) and sets matched to 1 when a known-pattern library
** matched it; -800 at or past the word count. Any handle, no lock. Null case_info, value,
** matched: -802. Fills value, matched. */
VQ_API int vq_ucase_info_known_pattern_regex_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, uint32_t* matched);
/* vq_ucase_info_known_word_scheme_matched_get: Sets matched to 1 when the known-word scheme held
** any word of the last run, else 0. Any handle, no lock. Null case_info, matched: -802. Fills
** matched. */
VQ_API int vq_ucase_info_known_word_scheme_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_ucase_info_known_word_scheme_word_get: Writes the input of cased word index into input and
** the known-word scheme's standard of it into value (VQ_SHORT_TEXT_SIZE bytes each); -800 at or
** past the word count. Any handle, no lock. Null case_info, input, value: -802. Fills input,
** value. */
VQ_API int vq_ucase_info_known_word_scheme_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* input, char* value);
/* vq_ucase_info_known_word_scheme_word_matched_get: Sets value to 1 when the known-word scheme
** held cased word index, else 0; -800 at or past the word count. Any handle, no lock. Null
** ucase_info, value: -802. Fills value. */
VQ_API int vq_ucase_info_known_word_scheme_word_matched_get(vq_session* handle, vq_case_info* ucase_info, uint32_t index, uint32_t* value);
/* vq_ucase_info_postprocessed_matched_get: Sets matched to 1 when a postprocessing regex library
** matched in the last run, else 0. Any handle, no lock. Null case_info, matched: -802. Fills
** matched. */
VQ_API int vq_ucase_info_postprocessed_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_ucase_info_preprocessed_info_get: Writes the preprocessed text of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes) and sets matched to 1 when a preprocessing regex library matched.
** Any handle, no lock. Null case_info, value, matched: -802. Fills value, matched. */
VQ_API int vq_ucase_info_preprocessed_info_get(vq_session* handle, vq_case_info* case_info, char* value, uint32_t* matched);
/* vq_ucase_info_preprocessed_string_get: Writes the preprocessed text of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes). Any handle, no lock. Null ucase_info, value: -802. Fills value. */
VQ_API int vq_ucase_info_preprocessed_string_get(vq_session* handle, vq_case_info* ucase_info, char* value);
/* vq_ucase_info_word_count_get: Writes into count the number of cased words of the last run that
** filled the record. Any handle, no lock. Null ucase_info, count: -802. Fills count. */
VQ_API int vq_ucase_info_word_count_get(vq_session* handle, vq_case_info* ucase_info, uint32_t* count);
/* vq_ucase_info_word_info_get: Writes the input, the scheme's standard, the regex-rewritten and
** the final text of cased word index into value, standard, regexed and final (VQ_SHORT_TEXT_SIZE
** bytes each; emptied first); -800 at or past the word count, the first positive warning of the
** four exports. Any handle, no lock. Null ucase_info, value, standard, regexed, final: -802.
** Fills value, standard, regexed, final. */
VQ_API int vq_ucase_info_word_info_get(vq_session* handle, vq_case_info* ucase_info, uint32_t index, char* value, char* standard, char* regexed, char* final);
/* vq_lcase_info_init: Makes an empty info record, which a casing call given it fills with the
** stages of its run and the caller frees with vq_lcase_info_free; -600 with lcase_info null
** without memory. Any handle, no lock. Null lcase_info: -802. Fills lcase_info. */
VQ_API int vq_lcase_info_init(vq_session* handle, vq_case_info** lcase_info);
/* vq_lcase_info_free: Frees the info record (null gives 0) with every text it holds; the record
** is invalid afterwards. Any handle, no lock. */
VQ_API int vq_lcase_info_free(vq_session* handle, vq_case_info* lcase_info);
/* vq_lcase_info_chop_word_count_get: Writes into count the number of words the chopper gave in
** the last run that filled the record. Any handle, no lock. Null lcase_info, count: -802. Fills
** count. */
VQ_API int vq_lcase_info_chop_word_count_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* count);
/* vq_lcase_info_chop_word_get: Writes chopped word index of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes; emptied first); -800 at or past the chopped-word count. Any handle,
** no lock. Null case_info, value: -802. Fills value. */
VQ_API int vq_lcase_info_chop_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value);
/* vq_lcase_info_concat_string_get: Writes the joined result of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes). Any handle, no lock. Null lcase_info, value: -802. Fills value. */
VQ_API int vq_lcase_info_concat_string_get(vq_session* handle, vq_case_info* lcase_info, char* value);
/* vq_lcase_info_default_casing_used_get: Sets value to 1 when the last run used default casing,
** else 0. Any handle, no lock. Null lcase_info, value: -802. Fills value. */
VQ_API int vq_lcase_info_default_casing_used_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* value);
/* vq_lcase_info_final_word_get: Writes the final text of cased word index of the last run into
** value (VQ_SHORT_TEXT_SIZE bytes; emptied first); -800 at or past the word count. Any handle,
** no lock. Null lcase_info, value: -802. Fills value. */
VQ_API int vq_lcase_info_final_word_get(vq_session* handle, vq_case_info* lcase_info, uint32_t index, char* value);
/* vq_lcase_info_known_pattern_regex_matched_get: Sets matched to 1 when a known-pattern regex
** library matched any word of the last run, else 0. Any handle, no lock. Null case_info,
** matched: -802. Fills matched. */
VQ_API int vq_lcase_info_known_pattern_regex_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_lcase_info_known_pattern_regex_word_get: Writes the regex-rewritten text of cased word
** index into value (VQ_SHORT_TEXT_SIZE bytes) and sets matched to 1 when a known-pattern library
** matched it; -800 at or past the word count. Any handle, no lock. Null case_info, value,
** matched: -802. Fills value, matched. */
VQ_API int vq_lcase_info_known_pattern_regex_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* value, uint32_t* matched);
/* vq_lcase_info_known_word_scheme_matched_get: Sets matched to 1 when the known-word scheme held
** any word of the last run, else 0. Any handle, no lock. Null lcase_info, matched: -802. Fills
** matched. */
VQ_API int vq_lcase_info_known_word_scheme_matched_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* matched);
/* vq_lcase_info_known_word_scheme_word_get: Writes the input of cased word index into input and
** the known-word scheme's standard of it into value (VQ_SHORT_TEXT_SIZE bytes each); -800 at or
** past the word count. Any handle, no lock. Null case_info, input, value: -802. Fills input,
** value. */
VQ_API int vq_lcase_info_known_word_scheme_word_get(vq_session* handle, vq_case_info* case_info, uint32_t index, char* input, char* value);
/* vq_lcase_info_known_word_scheme_word_matched_get: Sets value to 1 when the known-word scheme
** held cased word index, else 0; -800 at or past the word count. Any handle, no lock. Null
** case_info, value: -802. Fills value. */
VQ_API int vq_lcase_info_known_word_scheme_word_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t index, uint32_t* value);
/* vq_lcase_info_postprocessed_matched_get: Sets matched to 1 when a postprocessing regex library
** matched in the last run, else 0. Any handle, no lock. Null case_info, matched: -802. Fills
** matched. */
VQ_API int vq_lcase_info_postprocessed_matched_get(vq_session* handle, vq_case_info* case_info, uint32_t* matched);
/* vq_lcase_info_preprocessed_info_get: Writes the preprocessed text of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes) and sets matched to 1 when a preprocessing regex library matched.
** Any handle, no lock. Null case_info, value, matched: -802. Fills value, matched. */
VQ_API int vq_lcase_info_preprocessed_info_get(vq_session* handle, vq_case_info* case_info, char* value, uint32_t* matched);
/* vq_lcase_info_preprocessed_string_get: Writes the preprocessed text of the last run into value
** (VQ_SHORT_TEXT_SIZE bytes). Any handle, no lock. Null lcase_info, value: -802. Fills value. */
VQ_API int vq_lcase_info_preprocessed_string_get(vq_session* handle, vq_case_info* lcase_info, char* value);
/* vq_lcase_info_word_count_get: Writes into count the number of cased words of the last run that
** filled the record. Any handle, no lock. Null lcase_info, count: -802. Fills count. */
VQ_API int vq_lcase_info_word_count_get(vq_session* handle, vq_case_info* lcase_info, uint32_t* count);
/* vq_lcase_info_word_info_get: Writes the input, the scheme's standard, the regex-rewritten and
** the final text of cased word index into value, standard, regexed and final (VQ_SHORT_TEXT_SIZE
** bytes each; emptied first); -800 at or past the word count, the first positive warning of the
** four exports. Any handle, no lock. Null lcase_info, value, standard, regexed, final: -802.
** Fills value, standard, regexed, final. */
VQ_API int vq_lcase_info_word_info_get(vq_session* handle, vq_case_info* lcase_info, uint32_t index, char* value, char* standard, char* regexed, char* final);
/* ======== vq_exports_case.def ======== */
/* The settings every case definition keeps, answered through the definitions store: each _get
** fills its value (texts emptied first, then in the session encoding), each _set stores it under
** the definition's write lock. */
/* vq_case_defn_chopper_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of the
** chopper the case definition at index names, empty without one; -800 for an index that names
** none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_case_defn_chopper_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_chopper_name_set: Makes the chopper of that name the one of the case definition
** at index, the old one unloaded (the same name keeps it, an empty name removes it); the
** registration's failure leaves it as it was, -800 for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_case_defn_chopper_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_comments_get: Hands out the comments document of the case definition at index
** (null without one); it is the record's own, not a copy, and must not be freed. -800 for an
** index that names none. Any handle, shared lock. Null comments: -802. Fills comments. */
VQ_API int vq_case_defn_comments_get(vq_session* handle, uint32_t index, vq_xml** comments);
/* vq_case_defn_comments_set: Makes comments the comments document of the case definition at
** index, freeing the old one: the record keeps the document (and frees it later) when it has an
** include, else holds none and the caller keeps it. -800 for an index that names none. Edit
** handles only (-501), shared lock. Null comments: -802. */
VQ_API int vq_case_defn_comments_set(vq_session* handle, uint32_t index, vq_xml* comments);
/* vq_case_defn_datatype_index_get: Writes into dtype_index the index in the current locale of
** the data type of the case definition at index; -800 for an index that names none. Any handle,
** shared lock. Null dtype_index: -802. Fills dtype_index. */
VQ_API int vq_case_defn_datatype_index_get(vq_session* handle, uint32_t index, uint32_t* dtype_index);
/* vq_case_defn_datatype_index_set: Stores dtype_index as the data-type index of the case
** definition at index, as given without a check; -800 for an index that names none. Edit handles
** only (-501), shared lock. */
VQ_API int vq_case_defn_datatype_index_set(vq_session* handle, uint32_t index, uint32_t dtype_index);
/* vq_case_defn_deprecated_info_get: Sets deprecated to 1 when the case definition at index is
** deprecated and then writes the name of its replacement into replacement (324 bytes); -800 for
** an index that names none. Any handle, shared lock. Null deprecated, replacement: -802. Fills
** deprecated, replacement. */
VQ_API int vq_case_defn_deprecated_info_get(vq_session* handle, uint32_t index, uint32_t* deprecated, char* replacement);
/* vq_case_defn_deprecated_info_set: Stores the deprecated flag of the case definition at index
** and, when deprecated and given, the name of its replacement, then raises its version text to
** at least "9.0"; -800 for an index that names none. Edit handles only (-501), shared lock. Null
** replacement: -802. */
VQ_API int vq_case_defn_deprecated_info_set(vq_session* handle, uint32_t index, uint32_t deprecated, const char* replacement);
/* vq_case_defn_editable_flag_get: Sets flag to 1 when the case definition at index may be
** edited, else 0; -800 for an index that names none. Any handle, shared lock. Null flag: -802.
** Fills flag. */
VQ_API int vq_case_defn_editable_flag_get(vq_session* handle, uint32_t index, uint32_t* flag);
/* vq_case_defn_incomplete_get: Sets incomplete to 1 when the case definition at index is marked
** incomplete, else 0; -800 for an index that names none. Any handle, shared lock. Null
** incomplete: -802. Fills incomplete. */
VQ_API int vq_case_defn_incomplete_get(vq_session* handle, uint32_t index, uint32_t* incomplete);
/* vq_case_defn_incomplete_set: Stores the incomplete flag of the case definition at index;
** clearing it also clears the mark of a definition read as incomplete, so that its file is
** written complete. -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_case_defn_incomplete_set(vq_session* handle, uint32_t index, uint32_t incomplete);
/* ======== vq_exports_case.def ======== */
/* The case part of case definitions: the target case, the switches and the known-pattern and
** known-word libraries. Names are exported in 4100 bytes. */
/* vq_case_defn_target_case_get: Writes into target_case the case type the case definition at
** index gives (none, upper, lower or proper); -800 for an index that names none. Any handle,
** shared lock. Null target_case: -802. Fills target_case. */
VQ_API int vq_case_defn_target_case_get(vq_session* handle, uint32_t index, uint32_t* target_case);
/* vq_case_defn_target_case_set: Sets the case type the case definition at index gives; -802 for
** an unknown case type, -800 for an index that names none. Edit handles only (-501), shared
** lock. */
VQ_API int vq_case_defn_target_case_set(vq_session* handle, uint32_t index, uint32_t target_case);
/* vq_case_defn_skip_regexlib_flag_get: Sets skip_regexlib_flag to 1 when the case definition at
** index skips its regex libraries on a word that the known-word scheme rewrote, else 0; -800 for
** an index that names none. Any handle, shared lock. Null skip_regexlib_flag: -802. Fills
** skip_regexlib_flag. */
VQ_API int vq_case_defn_skip_regexlib_flag_get(vq_session* handle, uint32_t index, uint32_t* skip_regexlib_flag);
/* vq_case_defn_skip_regexlib_flag_set: Sets whether the case definition at index skips its regex
** libraries on a word that the known-word scheme rewrote; -800 for an index that names none.
** Edit handles only (-501), shared lock. */
VQ_API int vq_case_defn_skip_regexlib_flag_set(vq_session* handle, uint32_t index, uint32_t skip_regexlib_flag);
/* vq_case_defn_unicode_casing_flag_get: Sets unicode_casing_flag to 1 when the case definition
** at index cases by the full Unicode rules, else 0; -800 for an index that names none. Any
** handle, shared lock. Null unicode_casing_flag: -802. Fills unicode_casing_flag. */
VQ_API int vq_case_defn_unicode_casing_flag_get(vq_session* handle, uint32_t index, uint32_t* unicode_casing_flag);
/* vq_case_defn_unicode_casing_flag_set: Sets whether the case definition at index cases by the
** full Unicode rules; -800 for an index that names none. Edit handles only (-501), shared lock. */
VQ_API int vq_case_defn_unicode_casing_flag_set(vq_session* handle, uint32_t index, uint32_t unicode_casing_flag);
/* vq_case_defn_known_patrn_rgx_name_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) the name of
** the known-pattern regex library of the case definition at index, empty without one; -800 for
** an index that names none. Any handle, shared lock. Null name: -802. Fills name. */
VQ_API int vq_case_defn_known_patrn_rgx_name_get(vq_session* handle, uint32_t index, char* name);
/* vq_case_defn_known_patrn_rgx_name_set: Gives the known-pattern regex library of the case
** definition at index back and registers the one of that name in its place (an empty name leaves
** none); the registration's failure leaves none, -800 for an index that names none. Edit handles
** only (-501), shared lock. Null name: -802. */
VQ_API int vq_case_defn_known_patrn_rgx_name_set(vq_session* handle, uint32_t index, const char* name);
/* vq_case_defn_known_word_scheme_info_get: Writes into name (VQ_NAME_TEXT_SIZE bytes) and
** options the name and options in effect of the known-word scheme of the case definition at
** index (empty without one); -800 for an index that names none. Any handle, shared lock. Null
** name, options: -802. Fills name, options. */
VQ_API int vq_case_defn_known_word_scheme_info_get(vq_session* handle, uint32_t index, char* name, uint32_t* options);
/* vq_case_defn_known_word_scheme_info_set: Gives the known-word scheme of the case definition at
** index back, registers the one of that name with options and checks it: when the check fails
** the scheme stays set and every run gives -706 until it is replaced. -800 for an index that
** names none, the registration's failure. Edit handles only (-501), shared lock. Null name:
** -802. */
VQ_API int vq_case_defn_known_word_scheme_info_set(vq_session* handle, uint32_t index, const char* name, uint32_t options);
/* vq_case_defn_check_scheme_legal: Loads the scheme file filename and sets legal to 1 when every
** entry's standard has as many characters as its data, else legal 0 with -706, the first entry
** that differs written into standard and data (VQ_SHORT_TEXT_SIZE bytes each); the load's
** failure. Edit handles only (-501), shared lock. Null filename, legal, standard, data: -802.
** Fills legal, standard, data. */
VQ_API int vq_case_defn_check_scheme_legal(vq_session* handle, const char* filename, uint32_t* legal, char* standard, char* data);
/* ======== vq_exports_case.def ======== */
/* Between two knowledge bases. Compare and prereqs_free take no lock, the file and object names
** are read under the shared lock. */
/* vq_case_defn_zmei_compare: Compares the case definition at index with the one at other_index
** of the handle other, each in its handle's current locale, and sets result to 0 (the same), 1
** (different settings or lists) or 2 (a different structure or a referenced object that differs,
** the items taken into account; a null item array counts as none); -802 for a null other, -800
** for an index that names none. Any handle, no lock. Null result: -802. Fills items, result. */
VQ_API int vq_case_defn_zmei_compare(vq_session* handle, vq_session* other, uint32_t index, uint32_t other_index, vq_zmei_item** items, uint32_t item_count, uint32_t* result);
/* vq_case_defn_zmei_copy: Copies the case definition at source_index of the current locale of
** the handle source into this handle's current locale as a new definition named obj (empty: the
** source's name), carrying its data type over and naming the objects the items rename, and gives
** its index in index_dst (-1 on failure; file is not used): 105 when its load noted problems,
** else the load's failure; -802 for a null source, -800 for an index that names none. Edit
** handles only (-501), shared lock. Null file, obj, index_dst: -802. Fills items, index_dst. */
VQ_API int vq_case_defn_zmei_copy(vq_session* handle, vq_session* source, uint32_t source_index, const char* file, const char* obj, vq_zmei_item** items, uint32_t item_count, uint32_t* index_dst);
/* vq_case_defn_zmei_replace: Reads the case definition at source_index of the current locale of
** the handle source into the existing definition at index in place (nothing renamed). -802 for a
** null source, -807 with message 181 when another definition of the locale has the source's
** name, -800 for an index that names none. Edit handles only (-501), shared lock. Fills items. */
VQ_API int vq_case_defn_zmei_replace(vq_session* handle, vq_session* source, uint32_t index, uint32_t source_index, vq_zmei_item** items, uint32_t item_count);
/* vq_case_defn_zmei_filename_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the file name of
** the locale that holds the case definition at index; -800 for an index that names none. Any
** handle, shared lock. Null buf: -802. Fills buf. */
VQ_API int vq_case_defn_zmei_filename_get(vq_session* handle, uint32_t index, char* buf);
/* vq_case_defn_zmei_objname_get: Writes into buf (VQ_SHORT_TEXT_SIZE bytes) the name of the case
** definition at index; -800 for an index that names none. Any handle, shared lock. Null buf:
** -802. Fills buf. */
VQ_API int vq_case_defn_zmei_objname_get(vq_session* handle, uint32_t index, char* buf);
/* vq_case_defn_zmei_prereqs_get: Hands out in arr and sz the objects the case definition at
** index needs in another knowledge base, as metadata items: its data type, preprocessing,
** known-pattern and postprocessing regex libraries, chopper and known-word scheme, each that is
** set, in that order. The array is the caller's, freed with vq_case_defn_zmei_prereqs_free; -600
** when it cannot be made, -800 for an index that names none. Any handle, shared lock. Null arr,
** sz: -802. Fills arr, sz. */
VQ_API int vq_case_defn_zmei_prereqs_get(vq_session* handle, uint32_t index, vq_zmei_item*** arr, uint32_t* sz);
/* vq_case_defn_zmei_prereqs_free: Frees an array of vq_case_defn_zmei_prereqs_get with its sz
** items; null is accepted. Any handle, no lock. */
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
