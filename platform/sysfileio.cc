/*
** File library stand-in (sysfileio): directories, file status and, later,
** file handles over POSIX calls. Every call returns one of the NP_FIO_*
** codes of sysfileio.h; operating-system errors are mapped in one place,
** fio_code_from_errno.
*/
#include "sysfileio.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* ======================================================================
** Error codes
*/

namespace {

/* The NP_FIO_* code for an errno value. */
int fio_code_from_errno(int err) {
  switch (err) {
    case 0: return NP_FIO_OK;
    case ENOMEM: return NP_FIO_NOMEM;
    case ENOENT: return NP_FIO_NOTFOUND;
    case ENOTDIR: return NP_FIO_NOPATH;
    case EACCES:
    case EPERM:
    case EROFS: return NP_FIO_ACCESS;
    case EIO: return NP_FIO_IO;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return NP_FIO_INUSE;
    case EINVAL:
    case EFAULT:
    case ERANGE:
    case EBADF: return NP_FIO_BADARG;
    case EMFILE:
    case ENFILE: return NP_FIO_TOOMANY;
    case ENOSPC:
    case EFBIG: return NP_FIO_WRITE;
    case EEXIST: return NP_FIO_EXISTS;
    case ENAMETOOLONG:
    case ELOOP: return NP_FIO_BADNAME;
    default: return NP_FIO_FAIL;
  }
}

}  // namespace

/* ======================================================================
** Directories
*/

/* Writes the current directory into buffer (size bytes). Returns 0;
** NP_FIO_BADARG for a null buffer, a size of 0 or a buffer too small (the
** buffer is then emptied); another code when the system call fails. */
extern "C" int np_dir_getcwd(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return NP_FIO_BADARG;
  if (getcwd(buffer, size) == nullptr) {
    int code = fio_code_from_errno(errno);
    buffer[0] = '\0';
    return code == NP_FIO_OK ? NP_FIO_FAIL : code;
  }
  return NP_FIO_OK;
}

/* ======================================================================
** File status
*/

/* 0 when path names an existing file or directory, with its size, modification
** time (seconds since 1970) and kind in *st when st is given. NP_FIO_BADARG
** for a null or empty path; NP_FIO_NOTFOUND (or NP_FIO_NOPATH when a
** directory of the path is a file) when it does not exist. */
extern "C" int np_fio_stat(const char* path, np_fio_statbuf* st) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  struct stat sb;
  if (stat(path, &sb) != 0) {
    int code = fio_code_from_errno(errno);
    return code == NP_FIO_OK ? NP_FIO_FAIL : code;
  }
  if (st != nullptr) {
    st->size = (uint64_t)sb.st_size;
    st->mtime = (int64_t)sb.st_mtime;
    st->is_dir = S_ISDIR(sb.st_mode) ? 1 : 0;
  }
  return NP_FIO_OK;
}
