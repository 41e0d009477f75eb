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
** none, or "clear" (the type's configured flag cleared, so that the next
** run configures again). */
#define VQ_IDENT_POST_NONE 0u
#define VQ_IDENT_POST_CLEAR 1u
/* Gives the change of defn back (vqi_defx_release) after its post-step;
** the earlier result rc wins when it is a failure or a warning. */
int vqi_ident_defn_release(vq_session* h, vq_defn* defn, uint32_t post, int rc);

#endif /* VQI_IDENT_DOC_H */
