/*
** Stand-in for the file cache of the outside repository resources library.
** There is no network: a location "scheme://host/path" is served from the
** mirror directory as <mirror>/<host>/<path>, and the local copy is that
** file. A location whose host or path holds an empty, "." or ".."
** component is refused, so nothing outside the mirror is ever served.
*/
#ifndef PLATFORM_FILECACHE_H
#define PLATFORM_FILECACHE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Failure kinds of fc_fetch. */
enum { FC_OK = 0, FC_NOT_FOUND = 1, FC_FAILED = 2 };

typedef struct fc_cache fc_cache;

/* The cache over a mirror directory; null when none is configured. */
fc_cache* fc_acquire(const char* mirror);
void fc_release(fc_cache* cache);
/* Fetches the location for the subject (none for no security) into a local
** copy whose path goes into path (size bytes); FC_OK or a failure kind with
** the reason in err. */
int fc_fetch(fc_cache* cache, const char* location, const void* subject, char* path, size_t size,
             char* err, size_t err_size);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_FILECACHE_H */
