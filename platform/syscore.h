/*
** Stand-in for the outside system library (syscore): environment, recursive
** mutexes and time stamps.
*/
#ifndef PLATFORM_SYSCORE_H
#define PLATFORM_SYSCORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when the variable exists (its value, cut to size - 1, is copied); else -1. */
int np_env_get(const char* name, char* buffer, size_t size);

/* Recursive mutex: the holder may take it again. 0 on success. */
typedef struct np_mutex np_mutex;
int np_mutex_create(np_mutex** out);
int np_mutex_lock(np_mutex* m);
int np_mutex_unlock(np_mutex* m);
int np_mutex_destroy(np_mutex* m);

/* Writes the current local time as "YYYY-MM-DD hh:mm:ss.mmm" into buffer. */
int np_tix_write(int format, int flags, char* buffer, size_t size);

/* A positive number that no other call in this process returns. */
int64_t np_uniq_s64(void);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SYSCORE_H */
