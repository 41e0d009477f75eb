/*
** Work areas of parsing and standardization, the handle's parse optimisation
** records, the parser-kind caches and the knowledge base's parser cache. The
** parser modules fill these records as they arrive.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_workareas.h"

namespace {
struct parse_area { void* arena; };
struct stand_area { void* arena; };
struct parser_cache { void* table; };
}  // namespace

/* Parse optimisation values: "Levels To Score", "Resource Limit", "Input Length". */
struct vq_parse_opt_params {
  uint32_t levels_to_score;
  uint32_t resource_limit;
  uint32_t input_length;
};

VQI_EMPTY_WORK_AREA(vqi_parse_context, parse_area)
VQI_EMPTY_WORK_AREA(vqi_stand_context, stand_area)

int vqi_parse_opt_params_create(void** params) {
  vq_parse_opt_params* p = static_cast<vq_parse_opt_params*>(malloc(sizeof(vq_parse_opt_params)));
  *params = p;
  if (!p) return VQ_E_MEMORY;
  p->levels_to_score = 6;
  p->resource_limit = 2800;
  p->input_length = 0;
  return 0;
}

int vqi_parse_opt_params_copy(const void* source, void* target) {
  if (source && target) memcpy(target, source, sizeof(vq_parse_opt_params));
  return 0;
}

int vqi_parse_opt_params_free(void* params) {
  free(params);
  return 0;
}

/* One work cache per parser kind 0, 1 and 2. */
int vqi_parser_kind_cache_create(uint32_t kind, void** cache) {
  if (kind > 2) return VQ_E_ARG;
  return vqi_empty_area_create(sizeof(parser_cache), cache);
}

int vqi_parser_kind_cache_free(void* cache) { return vqi_empty_area_free(cache); }

/* The parser cache shared through the knowledge-base object. */
int vqi_parser_cache_create(vq_session* h, void** cache) {
  (void)h;
  return vqi_empty_area_create(sizeof(parser_cache), cache);
}

int vqi_parser_cache_destroy(vq_session* h, void* cache) {
  (void)h;
  return vqi_empty_area_free(cache);
}
