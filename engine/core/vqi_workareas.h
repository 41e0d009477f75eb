/*
** The per-handle work areas of the run-time modules and the knowledge
** base's parser cache, as the handle and the knowledge-base object make and
** free them. Each module defines its own in its folder; a module that does
** not run yet keeps an empty area.
*/
#ifndef VQI_WORKAREAS_H
#define VQI_WORKAREAS_H

#include <stddef.h>

#include "vqi_session.h"

/* Text libraries. */
int vqi_morph_context_create(void** area);
int vqi_morph_context_free(void* area);
int vqi_scheme_context_create(void** area);
int vqi_scheme_context_free(void* area);
int vqi_scheme_options_stack_create(void** table);
int vqi_scheme_options_stack_copy(const void* source, void* target);
int vqi_scheme_options_stack_free(void* table);
int vqi_rezizuz_context_create(void** area);
int vqi_rezizuz_context_free(void* area);
int vqi_rezizuz_edit_cache_create(void** cache);
int vqi_rezizuz_edit_cache_free(void* cache);
int vqi_chop_context_create(void** area);
int vqi_chop_context_free(void* area);
/* Built-in choppers: -1 and -2 whitespace only, -3 whitespace and CJK. */
int vqi_chopper_builtin_create(int32_t index, struct vq_chopper** out);
int vqi_chopper_builtin_get(vq_session* h, int32_t index, struct vq_chopper** out);
int vqi_chopper_builtin_free(struct vq_chopper* chopper);

/* Parsing and standardization. */
int vqi_parse_context_create(void** area);
int vqi_parse_context_free(void* area);
int vqi_stand_context_create(void** area);
int vqi_stand_context_free(void* area);
int vqi_parse_opt_params_create(void** params);
int vqi_parse_opt_params_copy(const void* source, void* target);
int vqi_parse_opt_params_free(void* params);
int vqi_parser_kind_cache_create(uint32_t kind, void** cache);
int vqi_parser_kind_cache_free(void* cache);
int vqi_parser_cache_create(vq_session* h, void** cache);
int vqi_parser_cache_destroy(vq_session* h, void* cache);

/* Match codes. */
int vqi_match_context_create(void** area);
int vqi_match_context_free(void* area);

/* Casing, language guess and locale guess. */
int vqi_case_context_create(void** area);
int vqi_case_context_free(void* area);
int vqi_guess_context_create(void** area);
int vqi_guess_context_free(void* area);
int vqi_language_guess_context_create(void** area);
int vqi_language_guess_context_free(void* area);

/* Identification, extraction and gender. */
int vqi_ident_context_create(void** area);
int vqi_ident_context_free(void* area);
int vqi_gender_context_create(void** area);
int vqi_gender_context_free(void* area);
int vqi_extract_context_create(void** area);
int vqi_extract_context_free(void* area);

/* A work area whose module keeps no state yet: an empty record, so that
** making it can fail like any allocation and freeing accepts none. */
int vqi_empty_area_create(size_t size, void** area);
int vqi_empty_area_free(void* area);
#define VQI_EMPTY_WORK_AREA(prefix, record)                                   \
  int prefix##_create(void** area) { return vqi_empty_area_create(sizeof(record), area); } \
  int prefix##_free(void* area) { return vqi_empty_area_free(area); }

#endif /* VQI_WORKAREAS_H */
