/*
** Stand-in for the outside file library (sysfileio): open files with
** sharing rules, byte and line reads, writes, seeks, truncation, deletion,
** renaming, file status, path classes and directory listings, over POSIX.
**
** It stays on the POSIX calls rather than std::filesystem: the sharing
** locks (flock), the durable replacement (fsync of the file and of its
** directory) and the result codes below, read from errno, have no
** counterpart there, and the listings and paths are single calls that
** std::filesystem would only wrap.
**
** Result codes (every function that returns an int returns one of these):
**   0  NP_FIO_OK        success
**   1  NP_FIO_FAIL      any other failure
**   2  NP_FIO_NOMEM     out of memory
**   3  NP_FIO_NOTFOUND  the file does not exist
**   4  NP_FIO_ACCESS    access denied (also: a directory where a file is wanted)
**   5  NP_FIO_NOPATH    a directory of the path does not exist or is a file
**   6  NP_FIO_IO        input/output error
**   7  NP_FIO_INUSE     another holder has the file open (share conflict)
**   8  NP_FIO_READ      read failure
**   9  NP_FIO_BADARG    bad argument (null pointer, bad mode, closed file)
**   10 NP_FIO_TOOMANY   too many open files
**   11 NP_FIO_WRITE     write failure (disk full, file too large)
**   12 NP_FIO_EXISTS    the file or directory exists already
**   13 NP_FIO_BADNAME   bad name (too long, loops, does not fit the buffer)
**
** Sharing. Every open file holds an advisory lock on its file for as long
** as it is open: a shared open (NP_FIO_MODE_SHARE) a shared lock, any other
** open an exclusive one, both taken without waiting. So an open without the
** share flag fails with NP_FIO_INUSE while any other holder has the file
** open, and a shared open fails while a holder has it open without sharing.
** Holders are open files, not processes: two opens of one file in one
** process conflict like opens in two processes. Only opens through this
** library take part; other programs that ignore advisory locks do not.
*/
#ifndef PLATFORM_SYSFILEIO_H
#define PLATFORM_SYSFILEIO_H

#include <stdarg.h>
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

/* The NP_FIO_* code of an errno value (0 gives NP_FIO_OK); the one place
** where operating-system errors become codes of this library. */
int np_fio_code_from_errno(int err);

/* A short English description of a code ("the file does not exist"); an
** unknown code gives "unknown error". */
const char* np_fio_code_text(int code);

/* The portable library's name for np_fio_code_text. */
const char* np_fio_errdesc(int code);

/* ---- paths ------------------------------------------------------------ */

/* Path classes of np_fio_path_type. */
#define NP_FIO_PATH_UNKNOWN  (-1) /* null or empty */
#define NP_FIO_PATH_RELATIVE 0
#define NP_FIO_PATH_ABSOLUTE 1    /* begins with one '/' */
#define NP_FIO_PATH_NETWORK  2    /* begins with "//": absolute as well */

int np_fio_path_type(const char* path);

/* Size of each buffer of np_fio_pparse. */
#define NP_FIO_PPARSE_SIZE 260
/* Splits a path at its last '/' into its directory part and its file-name
** part, each into a buffer of NP_FIO_PPARSE_SIZE bytes: "/a/b/c.so" gives
** "/a/b" and "c.so", "/c.so" gives "/" and "c.so", "c.so" gives "" and
** "c.so". NP_FIO_BADARG for a null argument; NP_FIO_BADNAME, both buffers
** emptied, when either part does not fit. */
int np_fio_pparse(const char* path, char* dir, char* file);

/* Joins a directory and a file name into out (size bytes) with one '/'
** between them: ("/a/b", "c.so") and ("/a/b/", "c.so") give "/a/b/c.so",
** ("/", "c.so") "/c.so". An empty directory is the working directory, so
** ("", "c.so") gives "./c.so": the joined path always holds a '/', and a
** loader never searches its library path for it. NP_FIO_BADARG for a null
** argument or size 0; NP_FIO_BADNAME, out emptied, when the path does not
** fit. */
int np_fio_pcat(const char* dir, const char* file, char* out, size_t size);

/* ---- file status ------------------------------------------------------ */

typedef struct np_fio_statbuf {
  uint64_t size;
  int64_t mtime;
  int is_dir;
} np_fio_statbuf;
/* 0 when the path exists (details into st when given). */
int np_fio_stat(const char* path, np_fio_statbuf* st);
/* The owner's user id and the permission bits (the low 12 bits of the
** mode) of a file or directory, following symbolic links: 0 with both (each
** out-parameter may be null), or the code of the failure. */
int np_fio_owner(const char* path, unsigned* uid, unsigned* mode);

/* ---- open files ------------------------------------------------------- */

/* Open mode bits of np_fio_open. At least one of READ and WRITE is needed. */
#define NP_FIO_MODE_READ     0x01u /* reading */
#define NP_FIO_MODE_WRITE    0x02u /* writing */
#define NP_FIO_MODE_CREATE   0x04u /* create the file when it is missing */
#define NP_FIO_MODE_SYNC     0x08u /* each write reaches the disk before it returns */
#define NP_FIO_MODE_SHARE    0x10u /* others may hold the file open at the same time */
#define NP_FIO_MODE_TRUNCATE 0x20u /* with WRITE: empty the file once it is held */
#define NP_FIO_MODE_APPEND   0x40u /* with WRITE: every write goes to the end */
#define NP_FIO_MODE_NOFOLLOW 0x80u /* a symbolic link as the last component is refused */
#define NP_FIO_MODE_PRIVATE  0x100u /* with CREATE: a new file gets mode 0600 */
/* A new file only: NP_FIO_EXISTS when a file (or a symbolic link) of that
** name exists already. Implies CREATE and NOFOLLOW; the new file gets mode
** 0640 (0600 with PRIVATE). */
#define NP_FIO_MODE_EXCL     0x200u

typedef struct np_fio_file np_fio_file;

/* Opens path. 0 with *out set; otherwise *out is null and the code says
** why (NP_FIO_INUSE for a share conflict, NP_FIO_NOTFOUND, NP_FIO_ACCESS
** also for a directory, ...). The caller closes the file with np_fio_close. */
int np_fio_open(const char* path, uint32_t mode, np_fio_file** out);
/* Closes the file, gives up its lock and frees it; null is accepted. */
int np_fio_close(np_fio_file* file);

/* Reads at most size bytes; *count gets the bytes read (0 at the end). */
int np_fio_read(np_fio_file* file, void* buffer, size_t size, size_t* count);
/* Reads one line into buffer (size bytes, at least 2): the bytes up to and
** including the next '\n' ("\r" is kept), at most size - 1 of them, and a
** terminating zero. *length gets the bytes stored, the '\n' included, so an
** empty line gives 1 and the end of the file 0. A line longer than size - 1
** bytes comes in pieces: each call gives the next size - 1 bytes, the last
** piece ends with its '\n'. A piece without '\n' that is shorter than
** size - 1 bytes is the last line of a file that does not end in '\n'.
** Zero bytes inside a line are stored as they are. */
int np_fio_read_line(np_fio_file* file, char* buffer, size_t size, size_t* length);

/* Writes all size bytes; *count (when given) gets the bytes written. */
int np_fio_write(np_fio_file* file, const void* data, size_t size, size_t* count);
/* Writes the zero-terminated text as it is (no line end is added). */
int np_fio_puts(np_fio_file* file, const char* text);
/* Writes the printf-formatted text; *count (when given) gets its length. */
int np_fio_printf(np_fio_file* file, size_t* count, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int np_fio_vprintf(np_fio_file* file, size_t* count, const char* format, va_list args);

/* Seek origins. */
#define NP_FIO_SEEK_SET 0
#define NP_FIO_SEEK_CUR 1
#define NP_FIO_SEEK_END 2
/* Moves the position; *position (when given) gets the new one. */
int np_fio_seek(np_fio_file* file, int64_t offset, int origin, uint64_t* position);
/* The current position. */
int np_fio_tell(np_fio_file* file, uint64_t* position);
/* Cuts the file at the current position (which stays). */
int np_fio_truncate(np_fio_file* file);
/* Forces written bytes to the disk. */
int np_fio_flush(np_fio_file* file);

/* ---- mapped files ------------------------------------------------------ */

/* Maps the whole of an open file for reading: 0 with *bytes and *size (the
** file's length when it was mapped; a file of length 0 gives a null *bytes
** and *size 0), NP_FIO_BADARG, or the code of the failed status or map.
** The bytes stay readable after the file is closed, until np_fio_unmap,
** and the map keeps the open's sharing lock until then as well; a
** read past *size is the caller's fault, and so is reading a page that a
** writer cut off the file after the map (the process faults): map only
** files that no one shortens while they are mapped. */
int np_fio_map(np_fio_file* file, const void** bytes, uint64_t* size);
/* Releases a mapping that np_fio_map gave; null bytes are accepted. */
int np_fio_unmap(const void* bytes, uint64_t size);

/* ---- files by name ---------------------------------------------------- */

/* Deletes a file. NP_FIO_INUSE while a holder has it open through this
** library; NP_FIO_NOTFOUND when it does not exist; NP_FIO_ACCESS for a
** directory. */
int np_fio_delete(const char* path);
/* Renames from to to. With replace 0 an existing to gives NP_FIO_EXISTS;
** with replace 1 it is replaced. */
int np_fio_rename(const char* from, const char* to, int replace);

/* ---- replacing a file whole ------------------------------------------ */

/* What made the last failed call of this thread fail, where the code alone
** does not say it (NP_FIO_WRITE and NP_FIO_ACCESS cover several causes):
** set by every call that fails for a reason of the system (NONE when the
** reason is none of these), left as it is by calls that succeed. Ask it
** right after the failure. */
#define NP_FIO_CAUSE_NONE     0
#define NP_FIO_CAUSE_NOSPACE  1 /* no space left on the device (or the quota is spent) */
#define NP_FIO_CAUSE_TOOLARGE 2 /* the file would grow beyond the file size limit */
#define NP_FIO_CAUSE_READONLY 3 /* the file or its file system is read-only */
int np_fio_last_cause(void);

/* Opens a new, empty file beside target, in target's directory, under a
** name of its own (target's name, a '.', six random characters and
** ".tmp"), for writing the content that is to replace target; it is held
** alone like an open without NP_FIO_MODE_SHARE. The path made goes into
** temp (size bytes). When target exists, the new file gets its permission
** bits; a target marked read-only (no write permission for anyone) gives
** NP_FIO_ACCESS with the cause NP_FIO_CAUSE_READONLY and makes nothing.
** Replacements of target that earlier writers left unfinished and that no
** one holds are deleted first.
** The caller writes the file, np_fio_flush-es and closes it, and then
** puts it in target's place with np_fio_replace, or deletes it. */
int np_fio_open_replacement(const char* target, np_fio_file** out, char* temp, size_t size);

/* ---- temporary files --------------------------------------------------- */

/* Makes a new, empty file of mode 0600 in dir (the empty text: the working
** directory) under a unique name: prefix followed by six characters that
** mkstemp chooses, created exclusively, so no one else's file is ever
** opened and the name cannot be guessed beforehand. The file is open for
** reading and writing and held alone like an open without
** NP_FIO_MODE_SHARE. The path made goes into path (size bytes). A prefix
** holding '/' gives NP_FIO_BADARG; a path that does not fit into size gives
** NP_FIO_BADNAME; nothing is made then. The caller closes the file and
** deletes it with np_fio_delete when it is done with it. Tested by
** sysfileio_test.cc. */
int np_fio_open_temp(const char* dir, const char* prefix, np_fio_file** out, char* path, size_t size);
/* The portable library's form of np_fio_open_temp: a null dir is the
** working directory and a null prefix none; the path made goes into path
** (size bytes). Tested by sysfileio_test.cc. */
int np_fio_tmpfile(const char* dir, const char* prefix, char* path, size_t size, np_fio_file** out);
/* The path of the file that path leads to once its symbolic links are
** followed (absolute), into out (size bytes): so that a replacement takes
** the place of the file a link names, not of the link. NP_FIO_NOTFOUND
** when it does not exist; NP_FIO_BADNAME when out is too small. */
int np_fio_real_path(const char* path, char* out, size_t size);
/* Renames from over to (replacing it) and forces the directory of to to
** the disk, so that the new name survives a crash. The result is the
** rename's. */
int np_fio_replace(const char* from, const char* to);

/* Test hook for faults that are hard to bring about: after `after` more
** writes (np_fio_write) and renames (np_fio_rename) of any thread pass,
** NP_FIO_FAULT_ERRNO makes every following write fail as with errno err
** (ENOSPC, EFBIG, ...), and NP_FIO_FAULT_KILL ends the process with
** SIGKILL instead of the next write or rename. NP_FIO_FAULT_OFF ends the
** fault. */
#define NP_FIO_FAULT_OFF   0
#define NP_FIO_FAULT_ERRNO 1
#define NP_FIO_FAULT_KILL  2
void np_fio_fault_set(int action, uint64_t after, int err);

/* ---- directories ------------------------------------------------------ */

/* Current directory into buffer; 0 or a code above. */
int np_dir_getcwd(char* buffer, size_t size);
/* Makes one directory (its parent must exist); NP_FIO_EXISTS when the path
** exists already. */
int np_dir_make(const char* path);
/* Removes an empty directory. */
int np_dir_remove(const char* path);
/* Makes a new directory of mode 0700 inside base whose name is prefix
** followed by count random letters and digits (count 1..64), with an
** exclusive mkdir retried on a name that exists; the path made goes into
** out (size bytes). NP_FIO_BADNAME when the path does not fit out. */
int np_dir_make_temp(const char* base, const char* prefix, int count, char* out, size_t size);
/* Forces the directory's entries (names made, renamed or deleted in it)
** to the disk. */
int np_dir_sync(const char* path);

typedef struct np_dir np_dir;
/* The longest path, terminator included, that the directory calls take. */
size_t np_dir_pathlen(void);
/* Opens a directory listing; the caller closes it with np_dir_close. */
int np_dir_open(const char* path, np_dir** out);
/* The next entry's name (no directory part; "." and ".." are skipped) into
** name (size bytes); *is_dir (when given) is 1 for a directory. 0 with an
** entry, NP_FIO_NOTFOUND at the end of the listing, NP_FIO_BADNAME for an
** entry whose name does not fit (the entry is passed over and name is
** emptied; the next call goes on with the following entry). */
int np_dir_next(np_dir* dir, char* name, size_t size, int* is_dir);
/* Closes the listing; null is accepted. */
int np_dir_close(np_dir* dir);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_SYSFILEIO_H */
