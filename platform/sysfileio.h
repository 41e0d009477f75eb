/*
** Stand-in for the outside file library (sysfileio). Result codes: 0 success,
** 2 out of memory, 3 and 5 not found, 4 access denied, 6, 8, 11 I/O error,
** 7 in use (share conflict), 9 and 13 bad argument, 10 too many open files,
** 12 already exists, 1 any other failure.
*/
#ifndef PLATFORM_SYSFILEIO_H
#define PLATFORM_SYSFILEIO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  NP_FIO_OK = 0, NP_FIO_FAIL = 1, NP_FIO_NOMEM = 2, NP_FIO_NOTFOUND = 3, NP_FIO_ACCESS = 4,
  NP_FIO_NOPATH = 5, NP_FIO_IO = 6, NP_FIO_INUSE = 7, NP_FIO_READ = 8, NP_FIO_BADARG = 9,
  NP_FIO_TOOMANY = 10, NP_FIO_WRITE = 11, NP_FIO_EXISTS = 12, NP_FIO_BADNAME = 13
};

/* Current directory into buffer; 0 or a code above. */
int np_dir_getcwd(char* buffer, size_t size);

typedef struct np_fio_statbuf {
  uint64_t size;
  int64_t mtime;
  int is_dir;
} np_fio_statbuf;
/* 0 when the path exists (details into st when given). */
int np_fio_stat(const char* path, np_fio_statbuf* st);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SYSFILEIO_H */
