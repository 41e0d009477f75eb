/*
** Fuzzy-lookup parameters of a vocabulary reference (tmfuzzy.cc): the
** settings with which a definition asks for fuzzy lookups in one of its
** vocabularies. The definitions store keeps one record per vocabulary of a
** definition and reads and writes them with the definition; the
** vocabulary module reads them when it looks a word up.
*/
#ifndef VQI_FUZZY_H
#define VQI_FUZZY_H

#include <stdint.h>

#include "vqi_session.h"

struct vq_xml;
struct vq_xml_field;

/* Bytes of a category abbreviation, here and in vocabularies. */
#define VQ_VOCAB_ABBREV_MAX 128

#define VQ_FUZZY_VOCAB_THRESHOLD_DEFAULT 80u
typedef struct vq_fuzzy_vocab_lookup_params {
  uint32_t enabled;
  uint32_t threshold;
  char** categories;        /* category_count heap texts, or none */
  uint32_t category_count;
} vq_fuzzy_vocab_lookup_params;

/* Column and property names of the four file forms. */
#define VQ_FUZZY_COL_ENABLED "Fuzzy Vocab Enabled"
#define VQ_FUZZY_COL_THRESHOLD "Fuzzy Vocab Threshold"
#define VQ_FUZZY_COL_CATS "Fuzzy Vocab Category List"

/* Record forms (handle first where the engine's convention has one). */
int vqi_fuzzy_vocab_lookup_params_init(vq_session* h, vq_fuzzy_vocab_lookup_params* params);
int vqi_fuzzy_vocab_lookup_params_free(vq_session* h, vq_fuzzy_vocab_lookup_params* params);
int vqi_fuzzy_vocab_lookup_params_reset(vq_session* h, vq_fuzzy_vocab_lookup_params* params);
int vqi_fuzzy_vocab_lookup_params_get(vq_session* h, const vq_fuzzy_vocab_lookup_params* params,
                                      uint32_t* enabled, uint32_t* threshold);
int vqi_fuzzy_vocab_lookup_params_set(vq_session* h, vq_fuzzy_vocab_lookup_params* params,
                                      uint32_t enabled, uint32_t threshold);
int vqi_fuzzy_vocab_lookup_params_cat_add(vq_session* h, vq_fuzzy_vocab_lookup_params* params,
                                          const char* name);
int vqi_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h,
                                                const vq_fuzzy_vocab_lookup_params* params,
                                                uint32_t* count);
/* Copies name position into buffer of size bytes (always terminated;
** -805 when the name does not fit, -800 for a position at or past the
** count). */
int vqi_fuzzy_vocab_lookup_params_cat_get(vq_session* h,
                                          const vq_fuzzy_vocab_lookup_params* params,
                                          uint32_t position, char* buffer, uint32_t size);
int vqi_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h,
                                                  vq_fuzzy_vocab_lookup_params* params);
/* The target's earlier names are released first (it must be initialised). */
int vqi_fuzzy_vocab_lookup_params_copy(vq_session* h, const vq_fuzzy_vocab_lookup_params* source,
                                       vq_fuzzy_vocab_lookup_params* target);
int vqi_fuzzy_vocab_lookup_params_compare(const vq_fuzzy_vocab_lookup_params* a,
                                          const vq_fuzzy_vocab_lookup_params* b,
                                          uint32_t* differs);

/* Form 1 ("Fuzzy Vocab Enabled", "Fuzzy Vocab Threshold" of a record):
** -1 when the document lacks either column. Form 2 ("Fuzzy Vocab Category
** List"): read only into enabled parameters; -1 without the column.
** record_read_all is form 3 (all three columns of one record). */
int vqi_fuzzy_vocab_lookup_params_record_read(vq_session* h, const struct vq_xml* doc,
                                              int32_t record, vq_fuzzy_vocab_lookup_params* params);
int vqi_fuzzy_vocab_lookup_params_cats_record_read(vq_session* h, const struct vq_xml* doc,
                                                   int32_t record,
                                                   vq_fuzzy_vocab_lookup_params* params);
int vqi_fuzzy_vocab_lookup_params_record_read_all(vq_session* h, const struct vq_xml* doc,
                                                  int32_t record,
                                                  vq_fuzzy_vocab_lookup_params* params);
/* Form 4: the property "Fuzzy Vocab Threshold" and the embedded element
** "Fuzzy Vocab Category List" of a definition element. */
int vqi_fuzzy_vocab_lookup_params_props_read(vq_session* h, const struct vq_xml* element,
                                             vq_fuzzy_vocab_lookup_params* params);
int vqi_fuzzy_vocab_lookup_params_props_write(vq_session* h, struct vq_xml* element,
                                              const vq_fuzzy_vocab_lookup_params* params);
/* Layouts: the columns are appended to doc; *count (when given) receives
** the number of columns added (2, 1, 3). */
int vqi_fuzzy_vocab_lookup_params_layout_add(vq_session* h, struct vq_xml* doc, uint32_t* count);
int vqi_fuzzy_vocab_lookup_params_cats_layout_add(vq_session* h, struct vq_xml* doc,
                                                  uint32_t* count);
int vqi_fuzzy_vocab_lookup_params_layout_add_all(vq_session* h, struct vq_xml* doc,
                                                 uint32_t* count);
/* Fills fields[first], fields[first + 1] (form 1), fields[first] (form 2)
** or the three (form 3) of a record about to be added to doc. The joined
** category text is made in doc's string pool, so it lives as long as doc. */
int vqi_fuzzy_vocab_lookup_params_record_fill(vq_session* h, struct vq_xml* doc,
                                              const vq_fuzzy_vocab_lookup_params* params,
                                              uint32_t first, struct vq_xml_field* fields);
int vqi_fuzzy_vocab_lookup_params_cats_record_fill(vq_session* h, struct vq_xml* doc,
                                                   const vq_fuzzy_vocab_lookup_params* params,
                                                   uint32_t first, struct vq_xml_field* fields);
int vqi_fuzzy_vocab_lookup_params_record_fill_all(vq_session* h, struct vq_xml* doc,
                                                  const vq_fuzzy_vocab_lookup_params* params,
                                                  uint32_t first, struct vq_xml_field* fields);

#endif /* VQI_FUZZY_H */
