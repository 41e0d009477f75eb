/*
** File library stand-in (sysfileio) over POSIX: open files with their
** sharing locks, buffered reads and line reads, writes, seeks, truncation,
** file status, deletion and renaming, path classes, directories and their
** listings. Every call returns one of the NP_FIO_* codes of sysfileio.h;
** operating-system errors are mapped in one place, np_fio_code_from_errno.
**
** Sharing rests on flock(2): an open file holds LOCK_SH (shared open) or
** LOCK_EX (any other open), taken with LOCK_NB right after open(2) and kept
** until close. flock locks belong to the open file description, so they
** separate two opens inside one process as well as two processes; the
** descriptors are made close-on-exec so that started programs do not keep
** them. A file that was deleted or replaced between the open and the lock
** is opened again, so a lock is never held on a name that no longer leads
** to the file.
*/
#include "sysfileio.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

/* Bytes of the read buffer of an open file. */
#define FIO_BUFFER_SIZE 4096
/* How often an open is tried again when the file changed under it. */
#define FIO_OPEN_TRIES 4
/* Formatted writes up to this size are made on the stack. */
#define FIO_FORMAT_STACK 1024

struct np_fio_file {
  int fd;              /* the descriptor; it holds the sharing lock */
  uint32_t mode;       /* NP_FIO_MODE_* bits of the open */
  char* buffer;        /* read buffer of FIO_BUFFER_SIZE bytes, or none yet */
  size_t pos;          /* next unread byte of buffer */
  size_t len;          /* bytes held in buffer */
  int64_t end_left;    /* bytes from the descriptor's position to the end of the
                       ** file as its open saw it: a regular file open only for
                       ** reading, while reads alone have moved the position;
                       ** -1 otherwise */
};

struct np_dir {
  DIR* dir;
};

/* ======================================================================
** Error codes
*/

/* The NP_FIO_* code for an errno value. */
extern "C" int np_fio_code_from_errno(int err) {
  switch (err) {
    case 0: return NP_FIO_OK;
    case ENOMEM: return NP_FIO_NOMEM;
    case ENOENT: return NP_FIO_NOTFOUND;
    case ENOTDIR: return NP_FIO_NOPATH;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return NP_FIO_ACCESS;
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
    case EDQUOT:
    case EFBIG: return NP_FIO_WRITE;
    case EEXIST:
    case ENOTEMPTY: return NP_FIO_EXISTS;
    case ENAMETOOLONG:
    case ELOOP: return NP_FIO_BADNAME;
    default: return NP_FIO_FAIL;
  }
}

/* The cause of this thread's last failure (np_fio_last_cause). */
static thread_local int last_cause = NP_FIO_CAUSE_NONE;

/* Notes the cause an errno value tells, when it tells one. */
static void cause_note(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: last_cause = NP_FIO_CAUSE_NOSPACE; break;
    case EFBIG: last_cause = NP_FIO_CAUSE_TOOLARGE; break;
    case EROFS: last_cause = NP_FIO_CAUSE_READONLY; break;
    default: last_cause = NP_FIO_CAUSE_NONE; break;
  }
}

extern "C" int np_fio_last_cause(void) { return last_cause; }

/* The code of the errno left by a failed system call; never NP_FIO_OK.
** The cause is noted on the way. */
static int last_error_code(void) {
  cause_note(errno);
  int code = np_fio_code_from_errno(errno);
  return code == NP_FIO_OK ? NP_FIO_FAIL : code;
}

/* ======================================================================
** The fault hook (tests only)
*/

static std::atomic<int> fault_action{NP_FIO_FAULT_OFF};
static std::atomic<int64_t> fault_countdown{0};
static std::atomic<int> fault_errno{0};

extern "C" void np_fio_fault_set(int action, uint64_t after, int err) {
  fault_action.store(NP_FIO_FAULT_OFF);
  fault_countdown.store((int64_t)after);
  fault_errno.store(err);
  fault_action.store(action);
}

/* Called before each write (is_write 1) and rename: 0 to go on, or the
** errno the write is to fail with. The kill never returns. */
static int fault_check(int is_write) {
  int action = fault_action.load(std::memory_order_relaxed);
  if (action == NP_FIO_FAULT_OFF) return 0;
  if (action == NP_FIO_FAULT_ERRNO && !is_write) return 0;
  if (fault_countdown.fetch_sub(1) > 0) return 0;
  if (action == NP_FIO_FAULT_KILL) raise(SIGKILL);
  return fault_errno.load();
}

/* ======================================================================
** Paths and file status
*/

/* The class of a path: NP_FIO_PATH_UNKNOWN for null or empty, ABSOLUTE for
** one leading '/', NETWORK for "//", RELATIVE otherwise. */
extern "C" int np_fio_path_type(const char* path) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_PATH_UNKNOWN;
  if (path[0] != '/') return NP_FIO_PATH_RELATIVE;
  return path[1] == '/' ? NP_FIO_PATH_NETWORK : NP_FIO_PATH_ABSOLUTE;
}

extern "C" int np_fio_pparse(const char* path, char* dir, char* file) {
  if (path == nullptr || dir == nullptr || file == nullptr) return NP_FIO_BADARG;
  dir[0] = file[0] = '\0';
  const char* slash = strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  size_t dir_len = slash == nullptr ? 0 : (slash == path ? 1 : (size_t)(slash - path));
  size_t name_len = strlen(name);
  if (dir_len >= NP_FIO_PPARSE_SIZE || name_len >= NP_FIO_PPARSE_SIZE) return NP_FIO_BADNAME;
  memcpy(dir, path, dir_len);
  dir[dir_len] = '\0';
  memcpy(file, name, name_len + 1);
  return NP_FIO_OK;
}

extern "C" int np_fio_pcat(const char* dir, const char* file, char* out, size_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  if (dir == nullptr || file == nullptr || out == nullptr || size == 0) return NP_FIO_BADARG;
  if (dir[0] == '\0') dir = ".";
  size_t dir_len = strlen(dir);
  size_t file_len = strlen(file);
  int slash = dir[dir_len - 1] == '/' ? 0 : 1;
  if (dir_len + slash + file_len + 1 > size) return NP_FIO_BADNAME;
  memcpy(out, dir, dir_len);
  if (slash) out[dir_len] = '/';
  memcpy(out + dir_len + slash, file, file_len + 1);
  return NP_FIO_OK;
}

/* 0 when path names an existing file or directory, with its size, modification
** time (seconds since 1970) and kind in *st when st is given. NP_FIO_BADARG
** for a null or empty path; NP_FIO_NOTFOUND (or NP_FIO_NOPATH when a
** directory of the path is a file) when it does not exist. */
extern "C" int np_fio_stat(const char* path, np_fio_statbuf* st) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  struct stat sb;
  if (stat(path, &sb) != 0) return last_error_code();
  if (st != nullptr) {
    st->size = (uint64_t)sb.st_size;
    st->mtime = (int64_t)sb.st_mtime;
    st->is_dir = S_ISDIR(sb.st_mode) ? 1 : 0;
  }
  return NP_FIO_OK;
}

extern "C" int np_fio_owner(const char* path, unsigned* uid, unsigned* mode) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  struct stat sb;
  if (stat(path, &sb) != 0) return last_error_code();
  if (uid != nullptr) *uid = (unsigned)sb.st_uid;
  if (mode != nullptr) *mode = (unsigned)(sb.st_mode & 07777);
  return NP_FIO_OK;
}

/* ======================================================================
** Opening and closing
*/

/* The open(2) flags of a mode; -1 when the mode asks for neither reading
** nor writing or carries unknown bits. */
static int open_flags(uint32_t mode) {
  const uint32_t known = NP_FIO_MODE_READ | NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_SYNC |
                         NP_FIO_MODE_SHARE | NP_FIO_MODE_TRUNCATE | NP_FIO_MODE_APPEND |
                         NP_FIO_MODE_NOFOLLOW | NP_FIO_MODE_PRIVATE | NP_FIO_MODE_EXCL;
  if ((mode & ~known) != 0) return -1;
  int flags;
  bool read = (mode & NP_FIO_MODE_READ) != 0, write = (mode & NP_FIO_MODE_WRITE) != 0;
  if (read && write)
    flags = O_RDWR;
  else if (write)
    flags = O_WRONLY;
  else if (read)
    flags = O_RDONLY;
  else
    return -1;
  /* O_NONBLOCK keeps a FIFO from hanging the open; it is cleared again for
  ** the files that are accepted. O_TRUNC is never passed: the file is
  ** emptied only once its lock is held. */
  flags |= O_CLOEXEC | O_NONBLOCK;
  if (mode & NP_FIO_MODE_CREATE) flags |= O_CREAT;
  if (mode & NP_FIO_MODE_EXCL) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  if (write && (mode & NP_FIO_MODE_APPEND)) flags |= O_APPEND;
  if (write && (mode & NP_FIO_MODE_SYNC)) flags |= O_SYNC;
  if (mode & NP_FIO_MODE_NOFOLLOW) flags |= O_NOFOLLOW;
  return flags;
}

/* Opens path, takes the sharing lock and checks that the name still leads
** to the locked file. 0 with *fd_out and the size of a regular file in
** *size_out (-1 for a device), 1 when the file changed and the open is to
** be tried again, or a code. */
static int open_once(const char* path, int flags, uint32_t mode, int* fd_out, int64_t* size_out) {
  int fd;
  mode_t perms = (mode & NP_FIO_MODE_PRIVATE) ? 0600 : (mode & NP_FIO_MODE_EXCL) ? 0640 : 0666;
  do fd = open(path, flags, perms);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return -last_error_code();
  int lock = (mode & NP_FIO_MODE_SHARE) ? LOCK_SH : LOCK_EX;
  int rc;
  do rc = flock(fd, lock | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int code = (errno == EWOULDBLOCK) ? NP_FIO_INUSE : last_error_code();
    close(fd);
    return -code;
  }
  /* The status of the file as it is once locked: its kind, and how many
  ** names lead to it. */
  struct stat held;
  if (fstat(fd, &held) != 0) {
    int code = last_error_code();
    close(fd);
    return -code;
  }
  if (S_ISDIR(held.st_mode) || !(S_ISREG(held.st_mode) || S_ISCHR(held.st_mode))) {
    close(fd);
    return S_ISDIR(held.st_mode) ? -NP_FIO_ACCESS : -NP_FIO_FAIL;
  }
  /* Between open and flock the previous holder may have deleted or
  ** replaced the file: then this lock guards nothing. Both take the name
  ** away from the file (a replacement is renamed over it), so a file that
  ** still has its one name was left alone; one with no name was deleted or
  ** replaced, and one with several names is looked up by path. */
  if (held.st_nlink == 0) {
    close(fd);
    return 1;
  }
  if (held.st_nlink > 1) {
    struct stat named;
    if (stat(path, &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
      close(fd);
      return 1;
    }
  }
  /* Reads and writes of a regular file never wait on O_NONBLOCK; only a
  ** device's are cleared of it. */
  if (!S_ISREG(held.st_mode)) {
    int fl = fcntl(fd, F_GETFL);
    if (fl != -1) (void)fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  *fd_out = fd;
  *size_out = S_ISREG(held.st_mode) ? (int64_t)held.st_size : -1;
  return 0;
}

/* A new file record, not yet open; null when memory is short. Its read
** buffer is made by the first read that needs it: a file read only in
** large pieces never has one. */
static np_fio_file* file_new(void) {
  np_fio_file* file = static_cast<np_fio_file*>(calloc(1, sizeof(np_fio_file)));
  if (file != nullptr) file->end_left = -1;
  return file;
}

/* Opens path with the NP_FIO_MODE_* bits of mode (see sysfileio.h). 0 and a
** new file in *out, or a code and *out null. */
extern "C" int np_fio_open(const char* path, uint32_t mode, np_fio_file** out) {
  if (out == nullptr) return NP_FIO_BADARG;
  *out = nullptr;
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  int flags = open_flags(mode);
  if (flags < 0) return NP_FIO_BADARG;

  np_fio_file* file = file_new();
  if (file == nullptr) return NP_FIO_NOMEM;
  int fd = -1;
  int rc = 1;
  int64_t size = -1;
  for (int attempt = 0; rc == 1 && attempt < FIO_OPEN_TRIES; attempt++)
    rc = open_once(path, flags, mode, &fd, &size);
  if (rc == 1) rc = -NP_FIO_INUSE; /* the file keeps changing under us */
  if (rc == 0 && (mode & NP_FIO_MODE_WRITE) && (mode & NP_FIO_MODE_TRUNCATE)) {
    int t;
    do t = ftruncate(fd, 0);
    while (t != 0 && errno == EINTR);
    if (t != 0) {
      rc = -last_error_code();
      close(fd);
    }
  }
  if (rc != 0) {
    free(file->buffer);
    free(file);
    return -rc;
  }
  file->fd = fd;
  file->mode = mode;
  if (!(mode & NP_FIO_MODE_WRITE)) file->end_left = size;
  *out = file;
  return NP_FIO_OK;
}

/* Closes the file (which gives up its lock) and frees it. 0, or the close
** failure's code (the file is freed all the same); null gives 0. */
extern "C" int np_fio_close(np_fio_file* file) {
  if (file == nullptr) return NP_FIO_OK;
  int rc = close(file->fd) == 0 || errno == EINTR ? NP_FIO_OK : last_error_code();
  free(file->buffer);
  free(file);
  return rc;
}

/* ======================================================================
** Mapping
*/

/* Maps the whole file read-only; the map does not depend on the descriptor,
** which may be closed at once. */
extern "C" int np_fio_map(np_fio_file* file, const void** bytes, uint64_t* size) {
  if (bytes != nullptr) *bytes = nullptr;
  if (size != nullptr) *size = 0;
  if (file == nullptr || bytes == nullptr || size == nullptr) return NP_FIO_BADARG;
  struct stat sb;
  if (fstat(file->fd, &sb) != 0) return last_error_code();
  if (!S_ISREG(sb.st_mode)) return NP_FIO_BADARG;
  if (sb.st_size == 0) return NP_FIO_OK;
  void* at = mmap(nullptr, (size_t)sb.st_size, PROT_READ, MAP_SHARED, file->fd, 0);
  if (at == MAP_FAILED) return errno == ENOMEM ? NP_FIO_NOMEM : last_error_code();
  *bytes = at;
  *size = (uint64_t)sb.st_size;
  return NP_FIO_OK;
}

extern "C" int np_fio_unmap(const void* bytes, uint64_t size) {
  if (bytes == nullptr) return NP_FIO_OK;
  return munmap(const_cast<void*>(bytes), (size_t)size) == 0 ? NP_FIO_OK : last_error_code();
}

/* ======================================================================
** Reading
*/

/* Drops what the read buffer holds unread and moves the descriptor back
** to the file's logical position. Used before writes and seeks. */
static int buffer_discard(np_fio_file* file) {
  file->end_left = -1; /* the position is no longer where reads left it */
  if (file->len > file->pos) {
    off_t back = -(off_t)(file->len - file->pos);
    if (lseek(file->fd, back, SEEK_CUR) < 0) return last_error_code();
  }
  file->pos = file->len = 0;
  return NP_FIO_OK;
}

/* Counts n bytes that a read of asked bytes gave against the end the open
** saw. 1 when the read came short right at that end: the file ends there,
** and a further read would only give 0. A file that grew since its open
** is read on as before, to a read that gives 0. */
static int read_ended(np_fio_file* file, size_t n, size_t asked) {
  if (file->end_left < 0) return 0;
  if ((uint64_t)n > (uint64_t)file->end_left) {
    file->end_left = -1;
    return 0;
  }
  file->end_left -= (int64_t)n;
  return n < asked && file->end_left == 0;
}

/* Refills the empty read buffer. 0 with file->len bytes (0 at the end);
** *ended as read_ended gives it. */
static int buffer_fill(np_fio_file* file, int* ended) {
  file->pos = file->len = 0;
  if (file->buffer == nullptr && (file->buffer = static_cast<char*>(malloc(FIO_BUFFER_SIZE))) == nullptr)
    return NP_FIO_NOMEM;
  ssize_t n;
  do n = read(file->fd, file->buffer, FIO_BUFFER_SIZE);
  while (n < 0 && errno == EINTR);
  if (n < 0) return errno == EIO ? NP_FIO_IO : (errno == EBADF ? NP_FIO_BADARG : NP_FIO_READ);
  file->len = (size_t)n;
  *ended = read_ended(file, (size_t)n, FIO_BUFFER_SIZE);
  return NP_FIO_OK;
}

/* Reads at most size bytes into buffer; *count gets how many were read, 0
** at the end of the file. A short count means the end was reached. */
extern "C" int np_fio_read(np_fio_file* file, void* buffer, size_t size, size_t* count) {
  if (count != nullptr) *count = 0;
  if (file == nullptr || count == nullptr || (buffer == nullptr && size > 0)) return NP_FIO_BADARG;
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  int ended = 0; /* a read of this call came short at the file's end */
  while (done < size) {
    if (file->pos == file->len) {
      if (ended) break;
      if (size - done >= FIO_BUFFER_SIZE) {
        /* Large reads go past the buffer. */
        ssize_t n;
        do n = read(file->fd, out + done, size - done);
        while (n < 0 && errno == EINTR);
        if (n < 0) return errno == EBADF ? NP_FIO_BADARG : (errno == EIO ? NP_FIO_IO : NP_FIO_READ);
        if (n == 0) break;
        ended = read_ended(file, (size_t)n, size - done);
        done += (size_t)n;
        *count = done;
        continue;
      }
      int rc = buffer_fill(file, &ended);
      if (rc != NP_FIO_OK) return rc;
      if (file->len == 0) break;
    }
    size_t n = file->len - file->pos;
    if (n > size - done) n = size - done;
    memcpy(out + done, file->buffer + file->pos, n);
    file->pos += n;
    done += n;
    *count = done;
  }
  return NP_FIO_OK;
}

/* Reads one line or the next piece of a long one; see sysfileio.h. */
extern "C" int np_fio_read_line(np_fio_file* file, char* buffer, size_t size, size_t* length) {
  if (length != nullptr) *length = 0;
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (file == nullptr || buffer == nullptr || length == nullptr || size < 2) return NP_FIO_BADARG;
  size_t stored = 0;
  const size_t room = size - 1;
  int ended = 0; /* a read of this call came short at the file's end */
  while (stored < room) {
    if (file->pos == file->len) {
      if (ended) break;
      int rc = buffer_fill(file, &ended);
      if (rc != NP_FIO_OK) {
        buffer[stored] = '\0';
        *length = stored;
        return rc;
      }
      if (file->len == 0) break;
    }
    const char* start = file->buffer + file->pos;
    size_t avail = file->len - file->pos;
    if (avail > room - stored) avail = room - stored;
    const char* nl = static_cast<const char*>(memchr(start, '\n', avail));
    size_t n = nl ? (size_t)(nl - start) + 1 : avail;
    memcpy(buffer + stored, start, n);
    file->pos += n;
    stored += n;
    if (nl) break;
  }
  buffer[stored] = '\0';
  *length = stored;
  return NP_FIO_OK;
}

/* ======================================================================
** Writing, seeking, truncating
*/

/* Writes all size bytes of data; *count (when given) gets the bytes that
** were written, also on failure. */
extern "C" int np_fio_write(np_fio_file* file, const void* data, size_t size, size_t* count) {
  if (count != nullptr) *count = 0;
  if (file == nullptr || (data == nullptr && size > 0)) return NP_FIO_BADARG;
  int rc = buffer_discard(file);
  if (rc != NP_FIO_OK) return rc;
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  int injected = fault_check(1);
  while (done < size) {
    ssize_t n = injected ? -1 : write(file->fd, p + done, size - done);
    if (injected) errno = injected;
    if (n < 0) {
      if (errno == EINTR) continue;
      cause_note(errno);
      return errno == EBADF ? NP_FIO_BADARG : (errno == EIO ? NP_FIO_IO : NP_FIO_WRITE);
    }
    done += (size_t)n;
    if (count != nullptr) *count = done;
  }
  return NP_FIO_OK;
}

/* Writes a zero-terminated text. */
extern "C" int np_fio_puts(np_fio_file* file, const char* text) {
  if (text == nullptr) return NP_FIO_BADARG;
  return np_fio_write(file, text, strlen(text), nullptr);
}

/* Formats with vsnprintf and writes the text; *count (when given) gets the
** bytes written. */
extern "C" int np_fio_vprintf(np_fio_file* file, size_t* count, const char* format, va_list args) {
  if (count != nullptr) *count = 0;
  if (file == nullptr || format == nullptr) return NP_FIO_BADARG;
  char small[FIO_FORMAT_STACK];
  va_list copy;
  va_copy(copy, args);
  int needed = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return NP_FIO_BADARG;
  if ((size_t)needed < sizeof small) return np_fio_write(file, small, (size_t)needed, count);
  char* big = static_cast<char*>(malloc((size_t)needed + 1));
  if (big == nullptr) return NP_FIO_NOMEM;
  vsnprintf(big, (size_t)needed + 1, format, args);
  int rc = np_fio_write(file, big, (size_t)needed, count);
  free(big);
  return rc;
}

extern "C" int np_fio_printf(np_fio_file* file, size_t* count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int rc = np_fio_vprintf(file, count, format, args);
  va_end(args);
  return rc;
}

/* Moves the position to offset from the start, the current position or the
** end (NP_FIO_SEEK_*). A position before the start gives NP_FIO_BADARG. */
extern "C" int np_fio_seek(np_fio_file* file, int64_t offset, int origin, uint64_t* position) {
  if (file == nullptr) return NP_FIO_BADARG;
  int whence = origin == NP_FIO_SEEK_SET ? SEEK_SET : origin == NP_FIO_SEEK_CUR ? SEEK_CUR
             : origin == NP_FIO_SEEK_END ? SEEK_END : -1;
  if (whence < 0) return NP_FIO_BADARG;
  int rc = buffer_discard(file);
  if (rc != NP_FIO_OK) return rc;
  off_t at = lseek(file->fd, (off_t)offset, whence);
  if (at < 0) return last_error_code();
  if (position != nullptr) *position = (uint64_t)at;
  return NP_FIO_OK;
}

/* The current position, what was read through the buffer counted. */
extern "C" int np_fio_tell(np_fio_file* file, uint64_t* position) {
  if (file == nullptr || position == nullptr) return NP_FIO_BADARG;
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0) return last_error_code();
  *position = (uint64_t)at - (uint64_t)(file->len - file->pos);
  return NP_FIO_OK;
}

/* Cuts the file at its current position; the position stays. */
extern "C" int np_fio_truncate(np_fio_file* file) {
  if (file == nullptr) return NP_FIO_BADARG;
  int rc = buffer_discard(file);
  if (rc != NP_FIO_OK) return rc;
  off_t at = lseek(file->fd, 0, SEEK_CUR);
  if (at < 0) return last_error_code();
  int t;
  do t = ftruncate(file->fd, at);
  while (t != 0 && errno == EINTR);
  return t == 0 ? NP_FIO_OK : last_error_code();
}

/* Forces what was written to the disk. */
extern "C" int np_fio_flush(np_fio_file* file) {
  if (file == nullptr) return NP_FIO_BADARG;
  return fsync(file->fd) == 0 || errno == EINVAL ? NP_FIO_OK : last_error_code();
}

/* ======================================================================
** Files by name
*/

/* Deletes the file at path unless a holder of this library has it open:
** the exclusive lock is taken first (without waiting) and held while the
** name is removed, so no one can lock the file in between. */
extern "C" int np_fio_delete(const char* path) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  struct stat sb;
  if (lstat(path, &sb) != 0) return last_error_code();
  if (S_ISDIR(sb.st_mode)) return NP_FIO_ACCESS;
  int fd = -1;
  if (S_ISREG(sb.st_mode)) {
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int code = (errno == EWOULDBLOCK) ? NP_FIO_INUSE : last_error_code();
      close(fd);
      return code;
    }
    /* A file that cannot be opened for reading may still be deletable. */
  }
  int rc = unlink(path) == 0 ? NP_FIO_OK : last_error_code();
  if (fd >= 0) close(fd);
  return rc;
}

/* Renames from to to; with replace 0 an existing to is refused with
** NP_FIO_EXISTS. */
extern "C" int np_fio_rename(const char* from, const char* to, int replace) {
  if (from == nullptr || to == nullptr || from[0] == '\0' || to[0] == '\0') return NP_FIO_BADARG;
  (void)fault_check(0);
  if (replace) return rename(from, to) == 0 ? NP_FIO_OK : last_error_code();
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return NP_FIO_OK;
  if (errno != EINVAL && errno != ENOSYS) return last_error_code();
  /* The file system cannot refuse by itself: check, then rename. */
  struct stat sb;
  if (lstat(to, &sb) == 0) return NP_FIO_EXISTS;
  return rename(from, to) == 0 ? NP_FIO_OK : last_error_code();
}

/* The directory part of path into dir (size bytes): "." for a bare name,
** "/" for a name in the root. 0, or NP_FIO_BADNAME when it does not fit. */
static int dir_of(const char* path, char* dir, size_t size) {
  const char* slash = strrchr(path, '/');
  size_t len = slash == nullptr ? 0 : (slash == path ? 1 : (size_t)(slash - path));
  const char* from = slash == nullptr ? "." : path;
  if (slash == nullptr) len = 1;
  if (len >= size) return NP_FIO_BADNAME;
  memcpy(dir, from, len);
  dir[len] = '\0';
  return NP_FIO_OK;
}

/* Renames from over to and forces to's directory to the disk, so that
** the new name survives a crash; see sysfileio.h. */
extern "C" int np_fio_replace(const char* from, const char* to) {
  int rc = np_fio_rename(from, to, 1);
  if (rc != NP_FIO_OK) return rc;
  /* The rename has taken place: forcing the directory is the best that
  ** can be done, and its failure does not undo it. */
  char* dir = static_cast<char*>(malloc(strlen(to) + 2));
  if (dir != nullptr && dir_of(to, dir, strlen(to) + 2) == NP_FIO_OK) (void)np_dir_sync(dir);
  free(dir);
  return NP_FIO_OK;
}

/* See sysfileio.h. */
extern "C" int np_fio_real_path(const char* path, char* out, size_t size) {
  if (out != nullptr && size > 0) out[0] = '\0';
  if (path == nullptr || path[0] == '\0' || out == nullptr) return NP_FIO_BADARG;
  char* real = realpath(path, nullptr);
  if (real == nullptr) return last_error_code();
  size_t n = strlen(real);
  int rc = n < size ? NP_FIO_OK : NP_FIO_BADNAME;
  if (rc == NP_FIO_OK) memcpy(out, real, n + 1);
  free(real);
  return rc;
}

/* Deletes the replacements of target that a writer left when it ended
** before it finished (killed, or the machine stopped): the files
** "<target>.XXXXXX.tmp" that no one holds. A writer holds its replacement
** locked while it writes, so a file that can be locked is left over. */
static void leftovers_delete(const char* target) {
  const char* slash = strrchr(target, '/');
  std::string dir = slash == nullptr ? "." : (slash == target ? "/" : std::string(target, slash));
  std::string base = slash == nullptr ? target : slash + 1;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  const size_t tail = 1 + 6 + 4; /* ".XXXXXX.tmp" */
  while (struct dirent* e = readdir(d)) {
    size_t n = strlen(e->d_name);
    if (n != base.size() + tail || strncmp(e->d_name, base.c_str(), base.size()) != 0 ||
        e->d_name[base.size()] != '.' || strcmp(e->d_name + n - 4, ".tmp") != 0)
      continue;
    std::string path = dir + "/" + e->d_name;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(d);
}

/* Opens the replacement of target; see sysfileio.h. The name is made of
** the process id, a counter and the clock, and created exclusively, so two
** writers never share one. */
extern "C" int np_fio_open_replacement(const char* target, np_fio_file** out, char* temp,
                                       size_t size) {
  if (out == nullptr) return NP_FIO_BADARG;
  *out = nullptr;
  if (temp != nullptr && size > 0) temp[0] = '\0';
  if (target == nullptr || target[0] == '\0' || temp == nullptr) return NP_FIO_BADARG;
  struct stat old;
  mode_t perms = 0666;
  bool exists = stat(target, &old) == 0;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return NP_FIO_ACCESS;
    if ((old.st_mode & 0222) == 0) {
      last_cause = NP_FIO_CAUSE_READONLY;
      return NP_FIO_ACCESS;
    }
    perms = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    return last_error_code();
  }
  leftovers_delete(target);
  static std::atomic<uint32_t> counter{0};
  static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  np_fio_file* file = file_new();
  if (file == nullptr) return NP_FIO_NOMEM;
  int fd = -1;
  int code = NP_FIO_EXISTS;
  for (int attempt = 0; fd < 0 && code == NP_FIO_EXISTS && attempt < 64; attempt++) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = ((uint64_t)getpid() << 32) ^ ((uint64_t)counter.fetch_add(1) << 20) ^
                    (uint64_t)now.tv_nsec ^ (uint64_t)now.tv_sec;
    char tag[7];
    for (int i = 0; i < 6; i++, seed /= 36) tag[i] = digits[seed % 36];
    tag[6] = '\0';
    if ((size_t)snprintf(temp, size, "%s.%s.tmp", target, tag) >= size) {
      code = NP_FIO_BADNAME;
      break;
    }
    do fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    code = fd >= 0 ? NP_FIO_OK : last_error_code();
  }
  if (fd >= 0 && exists && fchmod(fd, perms) != 0) code = last_error_code();
  if (fd >= 0 && code == NP_FIO_OK && flock(fd, LOCK_EX | LOCK_NB) != 0) code = last_error_code();
  if (code != NP_FIO_OK) {
    if (fd >= 0) {
      close(fd);
      unlink(temp);
    }
    temp[0] = '\0';
    free(file->buffer);
    free(file);
    return code;
  }
  file->fd = fd;
  file->mode = NP_FIO_MODE_WRITE;
  *out = file;
  return NP_FIO_OK;
}

/* Makes a unique temporary file of mode 0600 in dir; see sysfileio.h. */
extern "C" int np_fio_open_temp(const char* dir, const char* prefix, np_fio_file** out, char* path,
                                size_t size) {
  if (out == nullptr) return NP_FIO_BADARG;
  *out = nullptr;
  if (path != nullptr && size > 0) path[0] = '\0';
  if (dir == nullptr || prefix == nullptr || path == nullptr || size == 0 || strchr(prefix, '/') != nullptr)
    return NP_FIO_BADARG;
  std::string name = std::string(prefix) + "XXXXXX";
  if (np_fio_pcat(dir, name.c_str(), path, size) != NP_FIO_OK) {
    path[0] = '\0';
    return NP_FIO_BADNAME;
  }
  np_fio_file* file = file_new();
  if (file == nullptr) return path[0] = '\0', NP_FIO_NOMEM;
  int fd;
  do fd = mkostemp(path, O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  int code = fd >= 0 ? NP_FIO_OK : last_error_code();
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) code = last_error_code();
  if (code != NP_FIO_OK) {
    if (fd >= 0) {
      close(fd);
      unlink(path);
    }
    path[0] = '\0';
    free(file);
    return code;
  }
  file->fd = fd;
  file->mode = NP_FIO_MODE_READ | NP_FIO_MODE_WRITE;
  *out = file;
  return NP_FIO_OK;
}

/* ======================================================================
** Directories
*/

/* Forces the directory's entries to the disk. */
extern "C" int np_dir_sync(const char* path) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  int fd;
  do fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return last_error_code();
  int rc = fsync(fd) == 0 || errno == EINVAL ? NP_FIO_OK : last_error_code();
  close(fd);
  return rc;
}

/* Writes the current directory into buffer (size bytes). Returns 0;
** NP_FIO_BADARG for a null buffer, a size of 0 or a buffer too small (the
** buffer is then emptied); another code when the system call fails. */
extern "C" int np_dir_getcwd(char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return NP_FIO_BADARG;
  if (getcwd(buffer, size) == nullptr) {
    int code = last_error_code();
    buffer[0] = '\0';
    return code;
  }
  return NP_FIO_OK;
}

/* Makes the directory path (mode 0777 before the umask). */
extern "C" int np_dir_make(const char* path) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  return mkdir(path, 0777) == 0 ? NP_FIO_OK : last_error_code();
}

/* Makes base/prefix<count random characters> with mode 0700. */
extern "C" int np_dir_make_temp(const char* base, const char* prefix, int count, char* out, size_t size) {
  static const char k_chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  if (base == nullptr || base[0] == '\0' || prefix == nullptr || out == nullptr || size == 0 || count < 1 ||
      count > 64)
    return NP_FIO_BADARG;
  out[0] = '\0';
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[64];
    size_t got = 0;
    while (got < (size_t)count) {
      ssize_t n = getrandom(bytes + got, (size_t)count - got, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return last_error_code();
      }
      got += (size_t)n;
    }
    std::string path = std::string(base) + "/" + prefix;
    for (int i = 0; i < count; ++i) path += k_chars[bytes[i] % (sizeof k_chars - 1)];
    if (path.size() + 1 > size) return NP_FIO_BADNAME;
    if (mkdir(path.c_str(), 0700) == 0) {
      memcpy(out, path.c_str(), path.size() + 1);
      return NP_FIO_OK;
    }
    if (errno != EEXIST) return last_error_code();
  }
  return NP_FIO_EXISTS;
}

/* Removes the empty directory path; NP_FIO_EXISTS when it is not empty. */
extern "C" int np_dir_remove(const char* path) {
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  return rmdir(path) == 0 ? NP_FIO_OK : last_error_code();
}

/* Opens a listing of the directory path. */
extern "C" size_t np_dir_pathlen(void) { return PATH_MAX; }

extern "C" int np_dir_open(const char* path, np_dir** out) {
  if (out == nullptr) return NP_FIO_BADARG;
  *out = nullptr;
  if (path == nullptr || path[0] == '\0') return NP_FIO_BADARG;
  np_dir* d = static_cast<np_dir*>(calloc(1, sizeof *d));
  if (d == nullptr) return NP_FIO_NOMEM;
  d->dir = opendir(path);
  if (d->dir == nullptr) {
    int code = last_error_code();
    free(d);
    return code;
  }
  *out = d;
  return NP_FIO_OK;
}

/* The next entry of the listing; see sysfileio.h. */
extern "C" int np_dir_next(np_dir* d, char* name, size_t size, int* is_dir) {
  if (name != nullptr && size > 0) name[0] = '\0';
  if (is_dir != nullptr) *is_dir = 0;
  if (d == nullptr || name == nullptr || size == 0) return NP_FIO_BADARG;
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(d->dir);
    if (e == nullptr) return errno == 0 ? NP_FIO_NOTFOUND : last_error_code();
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    size_t n = strlen(e->d_name);
    if (n >= size) return NP_FIO_BADNAME;
    memcpy(name, e->d_name, n + 1);
    if (is_dir != nullptr) {
      if (e->d_type == DT_DIR) {
        *is_dir = 1;
      } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
        struct stat sb;
        if (fstatat(dirfd(d->dir), e->d_name, &sb, 0) == 0) *is_dir = S_ISDIR(sb.st_mode) ? 1 : 0;
      }
    }
    return NP_FIO_OK;
  }
}

/* Closes the listing. */
extern "C" int np_dir_close(np_dir* d) {
  if (d == nullptr) return NP_FIO_OK;
  closedir(d->dir);
  free(d);
  return NP_FIO_OK;
}

/* The descriptions of the result codes, in code order. */
extern "C" int np_fio_tmpfile(const char* dir, const char* prefix, char* path, size_t size, np_fio_file** out) {
  return np_fio_open_temp(dir != nullptr ? dir : "", prefix != nullptr ? prefix : "", out, path, size);
}

extern "C" const char* np_fio_errdesc(int code) { return np_fio_code_text(code); }

extern "C" const char* np_fio_code_text(int code) {
  static const char* const texts[] = {
      "success", "the operation failed", "out of memory", "the file does not exist", "access denied",
      "a directory of the path does not exist", "input/output error", "the file is in use",
      "the file could not be read", "bad argument", "too many open files", "the file could not be written",
      "the file exists already", "bad name"};
  return code >= 0 && code < (int)(sizeof texts / sizeof texts[0]) ? texts[code] : "unknown error";
}
