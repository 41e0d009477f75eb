/*
** Internals of the engine proxy: the context of a handle, the table of
** platform calls the proxy makes (a seam that the tests replace to make
** loads, locks and allocations fail) and the two routines that open an
** engine. Included by the proxy's sources and its tests, never by a host.
*/
#ifndef PROXY_CONTEXT_H
#define PROXY_CONTEXT_H

#include <stddef.h>
#include <stdint.h>

#include "proxy_entries.h"
#include "syscore.h"
#include "tmproxy.h"

/* Sizes of the proxy's texts. */
#define PROXY_ENGINE_DIR_SIZE 16385 /* engine_dir: 16384 characters and a terminator */
#define PROXY_PATH_SIZE 16384       /* a joined path, terminator included */
#define PROXY_FILE_NAME_SIZE 1024   /* the engine's file name */
#define PROXY_LOADER_TEXT_SIZE 1001 /* the loader's description: 1000 bytes */
/* np_dso_load's mode for an engine file: resolve every symbol at once and
** keep the engine's symbols to itself (RTLD_NOW | RTLD_LOCAL). */
#define PROXY_LOAD_MODE 7

struct vq_proxy_context {
  int32_t version_index;                /* 0 to 9; only 0 is serialised */
  np_dso* library;                      /* this context's load of the engine file */
  char engine_dir[PROXY_ENGINE_DIR_SIZE]; /* as given at init, cut to 16384 */
  np_mutex* call_mutex;                 /* the family's lock; version 0 only */
  int32_t* use_count;                   /* live handles of the family; version 0 only */
  void* entries[PROXY_ENTRY_COUNT];     /* resolved entry points, null until first use */
};

/* The platform calls of the proxy. proxy_sys holds the platform's own;
** a test may replace members and must put them back. */
struct proxy_platform {
  int (*dso_load)(const char* path, int mode, np_dso** out);
  int (*dso_getsym)(np_dso* dso, const char* name, void** out);
  int (*dso_unload)(np_dso* dso);
  const char* (*dso_error)(char* buffer, size_t size);
  int (*mutex_create)(np_mutex** out);
  int (*mutex_lock)(np_mutex* m);
  int (*mutex_unlock)(np_mutex* m);
  int (*mutex_destroy)(np_mutex* m);
  void* (*alloc_zeroed)(size_t size); /* null when memory runs out */
  void (*release)(void* block);
};
extern proxy_platform proxy_sys;

/* The file suffix of each version index ("82", "90" to "98"). */
extern const char* const proxy_version_suffixes[10];

/* Loads the engine file of version index version from engine_dir into
** *library. 0; or -1, with "Could not find \"<path>\": <description>" in
** error_text when it is not null (also when the joined path would not
** fit: nothing is loaded then). */
int proxy_engine_load(int32_t version, const char* engine_dir, np_dso** library,
                      char* error_text);
/* The common body of vq_proxy_init and vq_proxy_init_edit. */
int proxy_engine_open(vq_proxy** out, int edit, const char* engine_dir, int32_t version,
                      char* error_text);
/* The cache entry of the engine function name (the first of a
** version-dependent function's two), or -1 when no entry is its own. For
** the tests; the library does not export it. */
int proxy_cache_index_of(const char* name);
/* The address of name in library, or null when it does not export it. */
void* proxy_symbol(np_dso* library, const char* name);

#endif /* PROXY_CONTEXT_H */
