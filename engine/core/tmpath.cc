/*
** The search path of a handle: the directories in which relative
** knowledge-base file names are looked up, kept as a list and given and
** taken as one text of directories separated by ';'. Also the path join
** every module uses.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_session.h"
#include "vqi_util.h"

#define VQ_PATH_SEPARATOR ';'

/* Joins dir and name with one '/' (none when dir already ends in '/' or
** '\') into buffer of size bytes; returns the length it needed. */
uint32_t vqi_path_join(const char* dir, const char* name, char* buffer, uint32_t size) {
  size_t n = strlen(dir);
  const char* separator = (n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\')) ? "" : "/";
  return (uint32_t)vqi_format(buffer, size, "%s%s%s", dir, separator, name);
}

void vqi_search_path_free(vq_search_path* path) {
  for (uint32_t i = 0; i < path->count; i++) free(path->dirs[i]);
  free(path->dirs);
  path->dirs = nullptr;
  path->count = 0;
}

/* Replaces the handle's search path with the ';'-separated directories of
** text; empty pieces are skipped. -600 leaves the path empty. */
int vqi_search_path_set(vq_session* h, const char* text) {
  vqi_search_path_free(&h->search_path);
  uint32_t pieces = 1;
  for (const char* p = text; *p; p++)
    if (*p == VQ_PATH_SEPARATOR) pieces++;
  char** dirs = static_cast<char**>(calloc(pieces, sizeof(char*)));
  if (!dirs) return VQ_E_MEMORY;
  uint32_t count = 0;
  const char* start = text;
  for (;;) {
    const char* end = strchr(start, VQ_PATH_SEPARATOR);
    size_t len = end ? (size_t)(end - start) : strlen(start);
    if (len > 0) {
      char* dir = static_cast<char*>(malloc(len + 1));
      if (!dir) {
        h->search_path.dirs = dirs;
        h->search_path.count = count;
        vqi_search_path_free(&h->search_path);
        return VQ_E_MEMORY;
      }
      memcpy(dir, start, len);
      dir[len] = '\0';
      dirs[count++] = dir;
    }
    if (!end) break;
    start = end + 1;
  }
  h->search_path.dirs = dirs;
  h->search_path.count = count;
  return 0;
}

/* Makes dst a copy of src; -600 leaves dst empty. */
int vqi_search_path_copy(const vq_search_path* src, vq_search_path* dst) {
  vqi_search_path_free(dst);
  if (src->count == 0) return 0;
  dst->dirs = static_cast<char**>(calloc(src->count, sizeof(char*)));
  if (!dst->dirs) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < src->count; i++) {
    dst->dirs[i] = vqi_strdup(src->dirs[i]);
    if (!dst->dirs[i]) {
      dst->count = i;
      vqi_search_path_free(dst);
      return VQ_E_MEMORY;
    }
  }
  dst->count = src->count;
  return 0;
}

/* The directories joined by ';', cut to size - 1 bytes and terminated. */
void vqi_search_path_text(const vq_search_path* path, char* buffer, uint32_t size) {
  if (size == 0) return;
  uint32_t used = 0;
  buffer[0] = '\0';
  for (uint32_t i = 0; i < path->count && used + 1 < size; i++) {
    if (i > 0) buffer[used++] = VQ_PATH_SEPARATOR;
    buffer[used] = '\0';
    if (used + 1 < size) used += (uint32_t)vqi_strlcpy(buffer + used, path->dirs[i], size - used);
    if (used >= size) used = size - 1;
  }
  buffer[used] = '\0';
}
