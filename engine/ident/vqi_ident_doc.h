/*
** What the definition types of this folder share (tmiddoc.cc): columns and
** cells of the list documents embedded in a definition element, the fields
** of the records they write, the names of the libraries those records
** hold, the categorization items' read, the one-time configure under the
** knowledge-base write lock, and the whole-string regex libraries of a run.
*/
#ifndef VQI_IDENT_DOC_H
#define VQI_IDENT_DOC_H

#include <stdint.h>

#include "vqi_category.h"
#include "vqi_defn.h"
#include "vqi_morph.h"
#include "vqi_parse.h"
#include "vqi_parser.h"
#include "vqi_xml.h"

/* Column index of name in doc, -1 when absent. */
int32_t vqi_ident_doc_column(const vq_xml* doc, const char* name);
/* Text cell (r, c), "" for none. */
const char* vqi_ident_doc_text(const vq_xml* doc, int32_t r, int32_t c);
/* Number cell (r, c) as a u32 (a text cell is read as a decimal number,
** wrapping as a u32 does), 0 for none. */
uint32_t vqi_ident_doc_u32(const vq_xml* doc, int32_t r, int32_t c);
/* 1 when cell (r, c) exists and holds a value. */
int vqi_ident_doc_has_cell(const vq_xml* doc, int32_t r, int32_t c);
/* The first embedded document of that file type (with records when
** need_records), or none. */
const vq_xml* vqi_ident_doc_list(const vq_xml* element, const char* type, int need_records);
/* -600 with message 29 and the text format filled with the definition's
** name. */
int vqi_ident_doc_memory_error(vq_session* h, const char* format, const vq_defn* defn);
/* Record fields that point at the caller's text or hold a number. */
vq_xml_field vqi_ident_doc_text_field(const char* text);
vq_xml_field vqi_ident_doc_int_field(int32_t number);
/* Embeds doc into element under the include name (none: its file type),
** or frees it when rc is a failure. rc or the embedding's result. */
int vqi_ident_doc_embed(vq_session* h, vq_xml* element, const char* include, vq_xml* doc, int rc);
/* The library's name, "" for none. */
const char* vqi_ident_doc_library_name(vq_session* h, uint32_t type, uint32_t index);

/* The "Categorization Regexlibs" list of element into *items (one item per
** record, each read noted on defn, *any set when one gave a result).
** memory_list and memory_item: the texts of message 29. 0 or a critical
** code. */
int vqi_ident_doc_cat_regexlibs_read(vq_session* h, const vq_xml* element, vq_defn* defn,
                                     vq_cat_regexlib*** items, uint32_t* count,
                                     const char* memory_list, const char* memory_item, int* any,
                                     int* noted);

/* Notes one read step's result rc on defn (the store's note; *any set for
** a non-zero result). The critical code that ends the read, else 0. */
int vqi_ident_note(vq_session* h, vq_defn* defn, int rc, int* any, int* noted);
/* The same inside a read step function of h and defn: returns the critical
** code. */
#define VQI_IDENT_NOTE(any, noted, expr)                             \
  do {                                                               \
    int note_crit_ = vqi_ident_note(h, defn, (expr), (any), (noted)); \
    if (note_crit_ < 0) return note_crit_;                           \
  } while (0)

/* A new initialised analyzer record, or -600 and none. */
int vqi_ident_analyzer_new(vq_session* h, vq_morph_analyzer** out);

/* Runs step once for defn: nothing when *configured is 1; else under the
** knowledge-base write lock, testing *configured again, and on success
** *configured 1 and *runs counted up. 0 or the first failure. */
int vqi_ident_configure_once(vq_session* h, vq_defn* defn, uint32_t* configured, uint32_t* runs,
                             int (*step)(vq_session* h, vq_defn* defn));

/* Configure's analyzer step: every categorization item's category bound
** (without a grammar), then the analyzer set over defn's lists with the
** first normalization_count normalization libraries. 0 or the first
** failure. */
int vqi_ident_analyzer_configure(vq_session* h, const vq_defn* defn, vq_morph_analyzer* analyzer,
                                 uint32_t normalization_count, vq_cat_regexlib* const* items,
                                 uint32_t item_count);
/* Configure's parser step of a pattern: the parser of (grammar, root
** category, effective parse values) from the cache into *slot, the one it
** held released after. 0 or the first failure. */
int vqi_ident_parser_take(vq_session* h, uint32_t grammar_index, uint32_t root_cat_id,
                          const vq_parse_opt_params* params, vq_parser** slot);

/* One applied whole-string regex library: its output and whether a rule
** matched. */
typedef struct vq_preproc_result {
  char text[1028];
  uint32_t matched;
} vq_preproc_result;

/* Applies the regex libraries (count indexes; a position without a loaded
** library is skipped) to text (1025-byte buffer) in place, each output cut
** to 1024 bytes on a character boundary. With results: room for count is
** made there and each applied library appended (*result_count), and
** *any_matched becomes 1 when one matched. 0 or the first failure. */
int vqi_ident_preprocess(vq_session* h, uint32_t count, const uint32_t* regexlibs, char* text,
                         vq_preproc_result** results, uint32_t* result_count,
                         uint32_t* any_matched);

/* The post-steps of an edit, taken when the definition is given back:
** none, "clear" (the type's configured flag cleared, so that the next
** run configures again) or "raise" (an identification definition's format
** level raised to 8 as well). */
#define VQ_IDENT_POST_NONE 0u
#define VQ_IDENT_POST_CLEAR 1u
#define VQ_IDENT_POST_RAISE 2u

/* One parse value of a pattern: VQ_PARSE_OPT_OVERRIDE the override flag as
** stored, the others the effective value (the pattern's own with its
** override on, else the handle's global one). The setter of a value turns
** the override on first (the global values copied in when it was off). */
#define VQ_PARSE_OPT_OVERRIDE 0
#define VQ_PARSE_OPT_LEVELS 1
#define VQ_PARSE_OPT_LIMIT 2
#define VQ_PARSE_OPT_LENGTH 3
uint32_t vqi_parse_opt_params_value_get(vq_session* h, const vq_parse_opt_params* params,
                                        int which);
int vqi_parse_opt_params_value_set(vq_session* h, vq_parse_opt_params* params, int which,
                                   uint32_t value);

/* The prerequisite items of an identification or extraction definition:
** the data type, then the schemes before (schemes_first) or after the
** preprocessing regex libraries, the chopper, the normalization regex
** libraries, the vocabularies, the categorization items' regex libraries
** and the grammars. Entries without a library are skipped; repeats are
** kept. -600 when the array cannot be made. */
int vqi_ident_prereqs_make(vq_session* h, const vq_defn* defn, uint32_t schemes_first,
                           const uint32_t* schemes, uint32_t scheme_count,
                           vq_cat_regexlib* const* items, uint32_t item_count,
                           const uint32_t* grammars, uint32_t grammar_count,
                           struct vq_zmei_item*** arr, uint32_t* sz);

/* The grammar of a pattern replaced by the one named name (already
** imported): the new one registered first, then the old one released
** (when that fails the new one goes too and the pattern keeps the old). */
int vqi_ident_grammar_swap(vq_session* h, uint32_t* grammar_index, const char* name);

/* The caller's outs of categorization item position of the list (outs
** cleared first, likelihood 50); -800 out of range. */
int vqi_ident_cat_regexlib_out(vq_session* h, vq_cat_regexlib* const* items, uint32_t count,
                               uint32_t position, char* abbrev, uint32_t* likelihood,
                               char* rlib_name, uint32_t* stop);

/* The metadata-item copy, replace and prerequisite free of a family with
** its type: the copy's file argument is checked by the frame and not used;
** the replace does not use the items. */
#define VQI_IDENT_ZMEI_EXPORTS(prefix, TYPE)                                                     \
  int vqx_##prefix##_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {         \
    return vqi_defx_prereqs_free(h, arr, sz);                                                    \
  }                                                                                              \
  int vqx_##prefix##_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,         \
                               const char* file, const char* obj, vq_zmei_item** items,          \
                               uint32_t item_count, uint32_t* index_dst) {                       \
    (void)file;                                                                                  \
    *index_dst = VQ_DEFN_NONE;                                                                   \
    if (!items) item_count = 0;                                                                  \
    return vqi_defn_zmei_copy(h, source, TYPE, source_index, obj, items, item_count, index_dst); \
  }                                                                                              \
  int vqx_##prefix##_zmei_replace(vq_session* h, vq_session* source, uint32_t index,             \
                                  uint32_t source_index, vq_zmei_item** items,                   \
                                  uint32_t item_count) {                                         \
    (void)items;                                                                                 \
    (void)item_count;                                                                            \
    return vqi_defn_zmei_replace(h, source, TYPE, index, source_index);                          \
  }

/* Appends a categorization item made from the caller's texts (abbreviation
** in 128 bytes, library name of path size, session encoding) to the list;
** the first import warning, or the failure with nothing appended. */
int vqi_ident_cat_regexlib_append(vq_session* h, vq_cat_regexlib*** items, uint32_t* count,
                                  const char* cat_abbr, uint32_t likelihood,
                                  const char* rlib_name, uint32_t stop);
/* Gives the change of defn back (vqi_defx_release) after its post-step;
** the earlier result rc wins when it is a failure or a warning. */
int vqi_ident_defn_release(vq_session* h, vq_defn* defn, uint32_t post, int rc);

#endif /* VQI_IDENT_DOC_H */
