/*
** Work areas of the text libraries: morphological analysis, scheme lookup,
** phonetic rewriting and chopping, and the two built-in choppers every handle
** owns. The library modules fill these records as they arrive.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_workareas.h"

namespace {
struct morph_area { void* words; };
struct scheme_area { void* pools[2]; };
struct scheme_options_table { void* stacks; uint32_t count; };
struct rezizuz_area { void* buffers[5]; };
struct rezizuz_edit_cache { void* table; };
struct chop_area { void* piece_pool; };
}  // namespace

VQI_EMPTY_WORK_AREA(vqi_morph_context, morph_area)
VQI_EMPTY_WORK_AREA(vqi_scheme_context, scheme_area)
VQI_EMPTY_WORK_AREA(vqi_scheme_options_stack, scheme_options_table)
VQI_EMPTY_WORK_AREA(vqi_rezizuz_context, rezizuz_area)
VQI_EMPTY_WORK_AREA(vqi_rezizuz_edit_cache, rezizuz_edit_cache)
VQI_EMPTY_WORK_AREA(vqi_chop_context, chop_area)

/* Gives the target the source's per-scheme option stacks (none yet). */
int vqi_scheme_options_stack_copy(const void* source, void* target) {
  (void)source;
  (void)target;
  return 0;
}

/* The built-in choppers. */
struct vq_chopper {
  int32_t index;
  char name[64];
};

int vqi_chopper_builtin_create(int32_t index, vq_chopper** out) {
  *out = nullptr;
  const char* name;
  if (index == -1 || index == -2)
    name = "Velquor Whitespace-Only Chopper";
  else if (index == -3)
    name = "Velquor Whitespace and CJK Chopper";
  else
    return VQ_E_ARG;
  vq_chopper* chopper = static_cast<vq_chopper*>(calloc(1, sizeof(vq_chopper)));
  if (!chopper) return VQ_E_MEMORY;
  chopper->index = index == -1 ? -2 : index;
  strncpy(chopper->name, name, sizeof chopper->name - 1);
  *out = chopper;
  return 0;
}

int vqi_chopper_builtin_get(vq_session* h, int32_t index, vq_chopper** out) {
  *out = nullptr;
  if (index == -1 || index == -2)
    *out = h->chopper_ws_only;
  else if (index == -3)
    *out = h->chopper_ws_cjk;
  else
    return VQ_E_ARG;
  return 0;
}

int vqi_chopper_builtin_free(vq_chopper* chopper) {
  free(chopper);
  return 0;
}
