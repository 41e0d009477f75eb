/*
** The knowledge-base metadata of a handle: the record read from the root's
** metadata file, cleared and copied with the handle.
*/
#include <stdlib.h>

#include "vqi_session.h"
#include "vqi_util.h"

void vqi_mrl_meta_clear(vq_mrl_meta* meta) {
  free(meta->name);
  free(meta->description);
  free(meta->version);
  free(meta->revision);
  free(meta->build);
  free(meta->date);
  free(meta->expires);
  *meta = vq_mrl_meta{};
}

/* Makes dst a copy of src; -600 leaves dst cleared. */
int vqi_mrl_meta_copy(const vq_mrl_meta* src, vq_mrl_meta* dst) {
  vqi_mrl_meta_clear(dst);
  dst->loaded = src->loaded;
  char* const* from[] = {&src->name, &src->description, &src->version, &src->revision,
                         &src->build, &src->date, &src->expires};
  char** to[] = {&dst->name, &dst->description, &dst->version, &dst->revision,
                 &dst->build, &dst->date, &dst->expires};
  for (size_t i = 0; i < sizeof from / sizeof from[0]; i++) {
    if (!*from[i]) continue;
    *to[i] = vqi_strdup(*from[i]);
    if (!*to[i]) {
      vqi_mrl_meta_clear(dst);
      return VQ_E_MEMORY;
    }
  }
  return 0;
}

/* Reads the root's metadata file into the handle's record. The file format
** arrives with the knowledge-base files; until then a root carries no
** metadata and the record stays cleared. */
int vqi_mrl_meta_read(vq_session* h, const char* root) {
  (void)root;
  vqi_mrl_meta_clear(&h->meta);
  return 0;
}
