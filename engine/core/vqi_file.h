/*
** File access of the engine (tmfile.cc): every knowledge-base file is
** reached through this layer. A file kind gives the extension, a relative
** name is looked up in the directories of the handle's search path in order,
** an absolute name is opened as given, and the bytes move through the file
** library (platform/sysfileio.h). The layer also gives the path helpers of
** the engine (join, base name, known extensions) and the search path.
**
** Names and paths are UTF-8 texts of at most VQ_FILE_PATH_MAX bytes; every
** output buffer is given with its whole size, terminator included, and is
** left empty (or unchanged where said) on failure. Joins put '/' between a
** directory and a name; base names accept '/' and '\' as separators.
*/
#ifndef VQI_FILE_H
#define VQI_FILE_H

#include <stdarg.h>
#include <stdint.h>

#include "tamsel.h"

/* Longest name or path in bytes; buffers hold one byte more. */
#define VQ_FILE_PATH_MAX 16384
#define VQ_FILE_PATH_BUFFER (VQ_FILE_PATH_MAX + 1)

/* File kinds: the extension each one appends. */
enum {
  VQ_FILE_DAT = 0,   /* "dat" */
  VQ_FILE_SCH = 1,   /* "sch" */
  VQ_FILE_MCT = 2,   /* "mct" */
  VQ_FILE_XML = 3,   /* "xml": plain document of the engine's XML format */
  VQ_FILE_TMD = 4,   /* "tmd": plain knowledge-base document */
  VQ_FILE_LCK = 5,   /* "lck": lock companion file */
  VQ_FILE_TMV = 6,   /* "tmv": compiled vocabulary */
  VQ_FILE_MRL = 7,   /* "mrl": scrambled knowledge-base document */
  VQ_FILE_MRV = 8,   /* "mrv": compiled vocabulary, scrambled */
  /* Combined kinds, for vqi_file_locate only. */
  VQ_FILE_DOC = 9,   /* kind 7, else kind 4 */
  VQ_FILE_VOCAB = 10 /* kind 8, else kind 6 */
};
#define VQ_FILE_KIND_LAST 8

/* Open-mode bits of vqi_file_open and vqi_file_name_make. */
#define VQ_FMODE_READ 0x01u     /* reading */
#define VQ_FMODE_WRITE 0x02u    /* writing */
#define VQ_FMODE_CREATE 0x04u   /* create the file when it is missing */
#define VQ_FMODE_SYNC 0x08u     /* passed on: each write reaches the disk before it returns */
#define VQ_FMODE_NO_SHARE 0x10u /* hold the file alone: other opens fail with -401 */
#define VQ_FMODE_COMPLETE 0x20u /* the name is complete: no extension is appended */
/* With VQ_FMODE_WRITE: write the file's new content whole into a file of
** its own beside it, which takes the file's place at vqi_file_commit (and
** goes at vqi_file_close). */
#define VQ_FMODE_REPLACE 0x40u

/* Options-word bits of a handle that change how its files are opened. */
#define VQ_OPT_FILE_SYNC 0x00010000u     /* adds VQ_FMODE_SYNC to every open */
#define VQ_OPT_FILE_NO_SHARE 0x00020000u /* adds VQ_FMODE_NO_SHARE to every open */

/* Path classes of vqi_path_type. */
#define VQ_PATH_UNKNOWN (-1)
#define VQ_PATH_RELATIVE 0
#define VQ_PATH_ABSOLUTE 1
#define VQ_PATH_NETWORK 2 /* absolute as well */

/* Seek origins of vqi_file_seek. */
#define VQ_SEEK_SET 0
#define VQ_SEEK_CUR 1
#define VQ_SEEK_END 2

/* An open file of this layer. */
typedef struct vq_file vq_file;

/* The search path of a handle: the directories searched for relative file
** names, in order. text is null when the handle has no search path; an
** empty list (set from an empty text) has text "" and count 0. The
** directories point into text, which the list owns. */
typedef struct vq_search_path {
  char* text;     /* the directories, each zero-terminated, one after another */
  char** dirs;    /* count pointers into text */
  uint32_t count;
} vq_search_path;

/* ---- names and paths -------------------------------------------------- */

/* The extension of a kind 0..8 without '.', or null. */
const char* vqi_file_kind_ext(uint32_t kind);
int vqi_file_name_make(vq_session* h, uint32_t kind, uint32_t mode, const char* name, char* out,
                       uint32_t size);
int vqi_path_type(const char* path);
uint32_t vqi_path_join(const char* dir, const char* name, char* out, uint32_t size);
int vqi_path_basename(const char* path, char* out, uint32_t size);
int vqi_name_known_ext_cut(const char* name, char* out, uint32_t size);
int vqi_own_file_names_get(const char* const** names, uint32_t* count);

/* ---- files ------------------------------------------------------------ */

int vqi_file_open(vq_session* h, const char* name, uint32_t kind, uint32_t mode, vq_file** out);
int vqi_file_close(vq_file* file);
/* The path the file was opened by. */
const char* vqi_file_path(const vq_file* file);
int vqi_file_locate(vq_session* h, const char* name, uint32_t kind, char* path, uint32_t size);
int vqi_file_exists(const char* path, char* out, uint32_t size);
int vqi_file_delete(const char* path);

int32_t vqi_file_read(vq_file* file, void* buffer, uint32_t size);
int32_t vqi_file_read_line(vq_file* file, char* buffer, uint32_t size);
int32_t vqi_file_write(vq_file* file, const void* bytes, uint32_t size);
int32_t vqi_file_write_text(vq_file* file, const char* text);
int32_t vqi_file_write_format(vq_file* file, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int32_t vqi_file_write_vformat(vq_file* file, const char* format, va_list args);
int vqi_file_seek(vq_file* file, int64_t offset, int origin);
int vqi_file_tell(vq_file* file, uint64_t* position);
int vqi_file_truncate(vq_file* file);

/* ---- replacing files whole -------------------------------------------- */

/* Ends the writing of a file opened with VQ_FMODE_REPLACE: its content is
** forced to the disk and renamed over the old file, or, inside a batch,
** held until the batch ends. The file is closed and freed in any case.
** After a failed write, or when the content cannot reach the disk, the old
** file stays as it was and the failure is the result (-402, recorded on the
** handle's error list with its cause: no space, too large, read-only). For
** a file opened without VQ_FMODE_REPLACE it is vqi_file_close. */
int vqi_file_commit(vq_file* file);
/* A batch makes the files that one operation rewrites change together:
** every replacement committed inside it waits, and the batch's end puts
** them all in place, in the order of their commits, when the operation
** succeeded (rc >= 0), and else deletes them, and every file made new in
** the batch (vqi_file_batch_created), so that every old file stays whole.
** Batches nest; the outermost end acts. The result is rc, or the failure
** of putting a replacement in place. One batch per thread. */
void vqi_file_batch_begin(vq_session* h);
int vqi_file_batch_end(vq_session* h, int rc);
/* Opens the file of path and kind (an absolute path, or a name looked up
** as vqi_file_open does) to be made empty: an existing file through an
** empty replacement, which empties it at vqi_file_commit; a missing one is
** made at once, and deleted again when the open batch fails. Closing
** without the commit leaves an existing file as it was. */
int vqi_file_open_empty(vq_session* h, const char* path, uint32_t kind, vq_file** out);

/* ---- the search path -------------------------------------------------- */

int vqi_search_path_set(vq_session* h, const char* text);
int vqi_search_path_get(vq_session* h, char* out, uint32_t size);
int vqi_search_path_copy(const vq_search_path* src, vq_search_path* dst);
void vqi_search_path_free(vq_search_path* path);
/* The directories of path joined with ';' into buffer (at most size - 1
** bytes and a terminator). */
void vqi_search_path_text(const vq_search_path* path, char* buffer, uint32_t size);

#endif /* VQI_FILE_H */
