/*
** File access: the one layer through which the engine reaches its files.
** A file kind gives the extension of a name, a relative name is looked up
** in the directories of the handle's search path in order, an absolute one
** is used as given, and the bytes move through the file library
** (sysfileio). Also here: the path helpers (join, base name, known
** extensions, path class) and the search path of a handle, which is the
** only state this layer keeps.
**
** Every length is checked against its buffer: a name or path that does not
** fit gives an error and an empty output, never a cut path.
**
** Tested by file_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "sysfileio.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_session.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmfile";

#define VQ_SEARCH_PATH_SEPARATOR ';'

struct vq_file {
  np_fio_file* fio;   /* the open file of the file library */
  char* path;         /* the path it was opened by (heap); a replacement's target */
  /* A replacement (VQ_FMODE_REPLACE) only: */
  char* temp;         /* the file written, beside the target, until it takes its place */
  char* target;       /* the file whose place it takes (path with its links followed) */
  np_fio_file* guard; /* the target held open as a plain open would hold it; or none */
  vq_session* h;      /* the handle whose error list hears of failures; or none */
  int failed;         /* a write failed: the replacement never takes the target's place */
};

/* Messages of failed writes and replacements: the target's path. */
#define VQ_MSG_FILE_NO_SPACE 2041
#define VQ_MSG_FILE_TOO_LARGE 2042
#define VQ_MSG_FILE_READ_ONLY 2043
#define VQ_MSG_FILE_WRITE 2044
#define VQ_MSG_FILE_REPLACE 2045

/* Extensions of the file kinds 0..8. */
static const char* const kind_ext[VQ_FILE_KIND_LAST + 1] = {"dat", "sch", "mct", "xml", "tmd",
                                                             "lck", "tmv", "mrl", "mrv"};

/* Extensions that the library manager and the scans cut from names. */
static const char* const known_ext[] = {"xml", "tmd", "tmv", "mrl", "mrv"};

/* The file names that mark the engine's own directory. */
static const char* const own_file_names[] = {"libtamsl98.so"};

/* ======================================================================
** Names and paths
*/

static int is_separator(char c) { return c == '/' || c == '\\'; }

/* ASCII comparison without regard to case; 1 when equal. */
static int ext_equal(const char* a, const char* b) {
  for (;; a++, b++) {
    char x = (*a >= 'A' && *a <= 'Z') ? (char)(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? (char)(*b + 32) : *b;
    if (x != y) return 0;
    if (x == '\0') return 1;
  }
}

/* Where the extension of name starts: the byte after the last '.' of its
** last component, or null when that component has no '.'. */
static const char* name_ext(const char* name) {
  const char* dot = nullptr;
  for (const char* p = name; *p; p++) {
    if (*p == '.') dot = p;
    else if (is_separator(*p)) dot = nullptr;
  }
  return dot ? dot + 1 : nullptr;
}

/* Copies len bytes of text and a terminator into out (size bytes): 0, or
** -1 with out emptied when they do not fit. */
static int copy_bounded(char* out, uint32_t size, const char* text, size_t len) {
  if (len >= size) {
    out[0] = '\0';
    return VQ_E_GENERIC;
  }
  memmove(out, text, len);
  out[len] = '\0';
  return 0;
}

/* The extension of a file kind 0..8, without a leading '.'; null for any
** other kind. */
const char* vqi_file_kind_ext(uint32_t kind) {
  return kind <= VQ_FILE_KIND_LAST ? kind_ext[kind] : nullptr;
}

/* Makes the file name of name for a kind 0..8 into out (size bytes). With
** VQ_FMODE_COMPLETE in mode the name is copied as it is. Otherwise a name
** that already has the kind's extension (compared without regard to ASCII
** case) stays as it is, ".tmd" asked for as kind 7 becomes ".mrl", ".tmv"
** asked for as kind 8 becomes ".mrv", and every other name gets '.' and
** the extension appended. 0; -1 for another kind or a result that does not
** fit; -802 for a missing or empty name or no output. */
int vqi_file_name_make(vq_session* h, uint32_t kind, uint32_t mode, const char* name, char* out,
                       uint32_t size) {
  (void)h;
  if (!out || size == 0) return VQ_E_ARG;
  out[0] = '\0';
  if (!name || !*name) return VQ_E_ARG;
  if (kind > VQ_FILE_KIND_LAST) return VQ_E_GENERIC;
  size_t len = strlen(name);
  if (mode & VQ_FMODE_COMPLETE) return copy_bounded(out, size, name, len);

  const char* wanted = kind_ext[kind];
  const char* ext = name_ext(name);
  if (ext && ext_equal(ext, wanted)) return copy_bounded(out, size, name, len);
  size_t stem = len; /* bytes of name kept before the '.' and the extension */
  if (ext && ((ext_equal(ext, "tmd") && kind == VQ_FILE_MRL) ||
              (ext_equal(ext, "tmv") && kind == VQ_FILE_MRV)))
    stem = (size_t)(ext - name) - 1;
  size_t ext_len = strlen(wanted);
  if (stem + 1 + ext_len >= size) return VQ_E_GENERIC;
  memcpy(out, name, stem);
  out[stem] = '.';
  memcpy(out + stem + 1, wanted, ext_len + 1);
  return 0;
}

/* The class of a path: VQ_PATH_RELATIVE, VQ_PATH_ABSOLUTE or
** VQ_PATH_NETWORK (both absolute), VQ_PATH_UNKNOWN for a missing or empty
** path. */
int vqi_path_type(const char* path) {
  switch (np_fio_path_type(path)) {
    case NP_FIO_PATH_RELATIVE: return VQ_PATH_RELATIVE;
    case NP_FIO_PATH_ABSOLUTE: return VQ_PATH_ABSOLUTE;
    case NP_FIO_PATH_NETWORK: return VQ_PATH_NETWORK;
    default: return VQ_PATH_UNKNOWN;
  }
}

/* Joins dir and name into out (size bytes): dir, a '/' unless dir ends in
** '/' or '\', then name. A missing or empty dir gives name alone. Returns
** the length of the joined text; when that is size or more, nothing fitted
** and out is empty (when size > 0). */
uint32_t vqi_path_join(const char* dir, const char* name, char* out, uint32_t size) {
  if (!dir) dir = "";
  if (!name) name = "";
  size_t dlen = strlen(dir), nlen = strlen(name);
  size_t sep = (dlen > 0 && !is_separator(dir[dlen - 1])) ? 1 : 0;
  size_t total = dlen + sep + nlen;
  if (total > UINT32_MAX - 1) total = UINT32_MAX - 1;
  if (!out || size == 0) return (uint32_t)total;
  if (total >= size) {
    out[0] = '\0';
    return (uint32_t)total;
  }
  memmove(out, dir, dlen);
  if (sep) out[dlen] = '/';
  memmove(out + dlen + sep, name, nlen);
  out[total] = '\0';
  return (uint32_t)total;
}

/* The last component of path into out (size bytes): the text after the
** last '/' or '\'; one separator at the very end is passed over ("a/b/"
** gives "b"). 0; -1 when it does not fit; -802 for missing arguments. */
int vqi_path_basename(const char* path, char* out, uint32_t size) {
  if (!out || size == 0) return VQ_E_ARG;
  out[0] = '\0';
  if (!path) return VQ_E_ARG;
  size_t end = strlen(path);
  if (end > 0 && is_separator(path[end - 1])) end--;
  size_t start = end;
  while (start > 0 && !is_separator(path[start - 1])) start--;
  return copy_bounded(out, size, path + start, end - start);
}

/* The name into out (size bytes) with its last extension cut when that is
** one of the known extensions "xml", "tmd", "tmv", "mrl", "mrv" (compared
** without regard to ASCII case). 0; -1 when it does not fit; -802 for
** missing arguments. */
int vqi_name_known_ext_cut(const char* name, char* out, uint32_t size) {
  if (!out || size == 0) return VQ_E_ARG;
  out[0] = '\0';
  if (!name) return VQ_E_ARG;
  size_t len = strlen(name);
  const char* ext = name_ext(name);
  if (ext) {
    for (const char* known : known_ext) {
      if (ext_equal(ext, known)) {
        len = (size_t)(ext - name) - 1;
        break;
      }
    }
  }
  return copy_bounded(out, size, name, len);
}

/* The file names by which the home search recognises the engine's own
** directory: one name, the engine library's file. 0. */
int vqi_own_file_names_get(const char* const** names, uint32_t* count) {
  if (!names || !count) return VQ_E_ARG;
  *names = own_file_names;
  *count = (uint32_t)(sizeof own_file_names / sizeof own_file_names[0]);
  return 0;
}

/* ======================================================================
** Opening and locating
*/

/* Opens path with the file library's mode bits into a new file record. 0,
** or the engine code of the failure (nothing is left open then). */
static int file_open_path(const char* path, uint32_t fio_mode, vq_file** out) {
  /* The path is kept right behind the record, in the same block. */
  size_t length = strlen(path);
  vq_file* file = static_cast<vq_file*>(malloc(sizeof(vq_file) + length + 1));
  if (!file) return VQ_E_MEMORY;
  memset(file, 0, sizeof *file);
  file->path = reinterpret_cast<char*>(file + 1);
  memcpy(file->path, path, length + 1);
  int rc = np_fio_open(path, fio_mode, &file->fio);
  if (rc != NP_FIO_OK) {
    free(file);
    return vqi_error_from_file_rc(rc);
  }
  *out = file;
  return 0;
}

/* ======================================================================
** Replacements: a file is rewritten by writing a new file beside it and
** renaming that over it, so that a failure or a kill at any point leaves
** either the old content or the new one, never a mixture.
*/

/* Records why writing the file at path failed, with the message that names
** the cause the file library gave; code stays the result. */
static int file_failure_record(vq_session* h, int code, const char* path) {
  if (!h) return code;
  int message = VQ_MSG_FILE_WRITE;
  switch (np_fio_last_cause()) {
    case NP_FIO_CAUSE_NOSPACE: message = VQ_MSG_FILE_NO_SPACE; break;
    case NP_FIO_CAUSE_TOOLARGE: message = VQ_MSG_FILE_TOO_LARGE; break;
    case NP_FIO_CAUSE_READONLY: message = VQ_MSG_FILE_READ_ONLY; break;
    default: break;
  }
  return VQI_ERROR(h, code, message, path);
}

/* Opens the replacement of the file at path: the target held open with
** fio_mode (without create) when it exists, so that its sharing rules hold
** as for a plain open, and a new file beside it for the content. 0 with
** *out, or the engine code (a failure that says its cause is recorded). */
static int file_open_replacement(vq_session* h, const char* path, uint32_t fio_mode,
                                 vq_file** out) {
  vq_file* file = static_cast<vq_file*>(calloc(1, sizeof *file));
  if (!file) return VQ_E_MEMORY;
  file->h = h;
  file->path = vqi_strdup(path);
  /* A file reached through a symbolic link is replaced where it lies: the
  ** link stays a link. */
  file->target = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER));
  file->temp = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER + 16));
  if (!file->path || !file->temp || !file->target) {
    free(file->path);
    free(file->temp);
    free(file->target);
    free(file);
    return VQ_E_MEMORY;
  }
  if (np_fio_real_path(path, file->target, VQ_FILE_PATH_BUFFER) != NP_FIO_OK)
    vqi_strlcpy(file->target, path, VQ_FILE_PATH_BUFFER);
  const char* target = file->target;
  int code = np_fio_open_replacement(target, &file->fio, file->temp, VQ_FILE_PATH_BUFFER + 16);
  if (code == NP_FIO_OK) {
    code = np_fio_open(target, fio_mode & ~(uint32_t)NP_FIO_MODE_CREATE, &file->guard);
    if (code == NP_FIO_NOTFOUND) code = NP_FIO_OK;
  }
  if (code != NP_FIO_OK) {
    int cause = np_fio_last_cause();
    int rc = vqi_error_from_file_rc(code);
    /* A missing directory only means the next one of the search path. */
    if (rc != VQ_E_NOT_FOUND_FILE && cause != NP_FIO_CAUSE_NONE) (void)file_failure_record(h, rc, path);
    if (file->fio) {
      np_fio_close(file->fio);
      (void)np_fio_delete(file->temp);
    }
    np_fio_close(file->guard);
    free(file->path);
    free(file->temp);
    free(file->target);
    free(file);
    return rc;
  }
  *out = file;
  return 0;
}

/* The replacements a batch has finished and that wait for its end, and the
** files it made new. One batch per thread: a handle's calls run on one
** thread, and a batch lives inside one call. */
typedef struct batch_item {
  char* temp;         /* the finished replacement, or none for a file made new */
  char* target;
  np_fio_file* guard; /* the target, held open until the end */
  np_fio_file* held;  /* the replacement, held (and so kept) until it is in place */
} batch_item;

static thread_local struct {
  uint32_t depth;
  uint32_t count;
  uint32_t capacity;
  batch_item* items;
  vq_session* h;
} batch;

/* Appends an item to the open batch. 0 or -600. */
static int batch_add(char* temp, char* target, np_fio_file* guard, np_fio_file* held) {
  if (batch.count == batch.capacity) {
    uint32_t room = batch.capacity ? 2 * batch.capacity : 4;
    batch_item* grown = static_cast<batch_item*>(realloc(batch.items, room * sizeof *grown));
    if (!grown) return VQ_E_MEMORY;
    batch.items = grown;
    batch.capacity = room;
  }
  batch.items[batch.count++] = {temp, target, guard, held};
  return 0;
}

/* Puts the finished replacement temp in target's place. 0, or the code,
** recorded; the replacement is then still there. */
static int replacement_install(vq_session* h, const char* temp, const char* target) {
  int code = np_fio_replace(temp, target);
  if (code == NP_FIO_OK) return 0;
  int rc = vqi_error_from_file_rc(code);
  return h ? VQI_ERROR(h, rc, VQ_MSG_FILE_REPLACE, target) : rc;
}

/* Lets go of what an item holds open. */
static void item_let_go(batch_item* item) {
  np_fio_close(item->held);
  np_fio_close(item->guard);
  item->held = item->guard = nullptr;
}

/* See vqi_file.h. */
void vqi_file_batch_begin(vq_session* h) {
  if (batch.depth++ == 0) {
    batch.count = 0;
    batch.h = h;
  }
}

/* See vqi_file.h. */
int vqi_file_batch_end(vq_session* h, int rc) {
  (void)h;
  if (batch.depth == 0 || --batch.depth > 0) return rc;
  uint32_t i = 0;
  for (; rc >= 0 && i < batch.count; i++) {
    batch_item* item = &batch.items[i];
    if (item->temp && (rc = replacement_install(batch.h, item->temp, item->target)) < 0) break;
    item_let_go(item);
  }
  if (rc < 0) {
    /* The operation failed: every replacement not in place yet and every
    ** file made new goes, so every old file stays as it was. What is held
    ** is let go first, so that nothing holds a file to be deleted. */
    for (uint32_t k = i; k < batch.count; k++) item_let_go(&batch.items[k]);
    for (uint32_t k = i; k < batch.count; k++)
      (void)np_fio_delete(batch.items[k].temp ? batch.items[k].temp : batch.items[k].target);
  }
  for (uint32_t k = 0; k < batch.count; k++) {
    free(batch.items[k].temp);
    free(batch.items[k].target);
  }
  batch.count = 0;
  batch.h = nullptr;
  free(batch.items);
  batch.items = nullptr;
  batch.capacity = 0;
  return rc;
}

/* Notes a file that did not exist and was just made, to be deleted when
** the open batch fails; nothing outside a batch. 0 or -600. */
static int batch_created(const char* path) {
  if (batch.depth == 0) return 0;
  char* target = vqi_strdup(path);
  if (!target) return VQ_E_MEMORY;
  int rc = batch_add(nullptr, target, nullptr, nullptr);
  if (rc != 0) free(target);
  return rc;
}

/* See vqi_file.h. */
int vqi_file_open_empty(vq_session* h, const char* path, uint32_t kind, vq_file** out) {
  if (!out) return VQ_E_ARG;
  *out = nullptr;
  char* found = static_cast<char*>(malloc(VQ_FILE_PATH_BUFFER));
  if (!found) return VQ_E_MEMORY;
  int exists = vqi_file_locate(h, path, kind, found, VQ_FILE_PATH_BUFFER) == 0;
  free(found);
  uint32_t mode = VQ_FMODE_WRITE | VQ_FMODE_CREATE | (exists ? VQ_FMODE_REPLACE : 0);
  int rc = vqi_file_open(h, path, kind, mode, out);
  if (rc == 0 && !exists && (rc = batch_created(vqi_file_path(*out))) != 0) {
    (void)vqi_file_close(*out);
    *out = nullptr;
  }
  return rc;
}

/* See vqi_file.h. */
int vqi_file_commit(vq_file* file) {
  if (!file) return 0;
  if (!file->temp) return vqi_file_close(file);
  int rc = file->failed ? VQ_E_FILE_402 : 0;
  if (rc == 0 && np_fio_flush(file->fio) != NP_FIO_OK)
    rc = file_failure_record(file->h, VQ_E_FILE_402, file->path);
  /* The replacement stays open, and so locked, until it is in place: no
  ** one takes it for a leftover meanwhile. */
  batch_item* earlier = nullptr; /* a replacement of the same file that waits already */
  for (uint32_t i = 0; rc == 0 && batch.depth > 0 && i < batch.count; i++)
    if (batch.items[i].temp && strcmp(batch.items[i].target, file->target) == 0)
      earlier = &batch.items[i];
  if (earlier) {
    /* The later content wins; the file changes once. */
    np_fio_close(earlier->held);
    (void)np_fio_delete(earlier->temp);
    free(earlier->temp);
    earlier->temp = file->temp;
    earlier->held = file->fio;
    file->temp = nullptr;
    file->fio = nullptr;
  } else if (rc == 0 && batch.depth > 0) {
    rc = batch_add(file->temp, file->target, file->guard, file->fio);
    if (rc == 0) {
      /* The batch owns them now. */
      file->temp = file->target = nullptr;
      file->guard = nullptr;
      file->fio = nullptr;
    }
  } else if (rc == 0 && (rc = replacement_install(file->h, file->temp, file->target)) == 0) {
    free(file->temp);
    file->temp = nullptr; /* in place: the close keeps it */
  }
  int closed = vqi_file_close(file);
  return rc != 0 ? rc : closed;
}

/* Opens a file: the name gets the extension of kind (0..8) unless mode has
** VQ_FMODE_COMPLETE; the handle's options bits VQ_OPT_FILE_SYNC and
** VQ_OPT_FILE_NO_SHARE add their mode bits. An absolute name, or a relative
** one without a handle or whose handle has no search path, is opened as it
** is; a relative name with a search path is joined with each directory in
** order and the first that opens wins. When none opens, the result is the
** first failure other than -404 (a file that is there but cannot be
** opened), else -404; an empty search path gives -404 at once. Codes: 0
** with *out; -1 for a kind above 8 or a name that does not fit; -802; the
** file library's codes mapped (-404 missing, -401 in use, -405 refused,
** -400, -600). With VQ_FMODE_REPLACE the file opened is the target's
** replacement (see vqi_file.h); the directory chosen is the same. */
int vqi_file_open(vq_session* h, const char* name, uint32_t kind, uint32_t mode, vq_file** out) {
  if (!out) return VQ_E_ARG;
  *out = nullptr;
  if (!name) return VQ_E_ARG;
  if (kind > VQ_FILE_KIND_LAST) return VQ_E_GENERIC;
  if (h && (h->options & VQ_OPT_FILE_SYNC)) mode |= VQ_FMODE_SYNC;
  if (h && (h->options & VQ_OPT_FILE_NO_SHARE)) mode |= VQ_FMODE_NO_SHARE;

  uint32_t fio_mode = 0;
  if (mode & VQ_FMODE_READ) fio_mode |= NP_FIO_MODE_READ;
  if (mode & VQ_FMODE_WRITE) fio_mode |= NP_FIO_MODE_WRITE;
  if (mode & VQ_FMODE_CREATE) fio_mode |= NP_FIO_MODE_CREATE;
  if (mode & VQ_FMODE_SYNC) fio_mode |= NP_FIO_MODE_SYNC;
  if (!(mode & VQ_FMODE_NO_SHARE)) fio_mode |= NP_FIO_MODE_SHARE;

  /* A complete name that is not looked up in the search path is opened as
  ** it is: no name to make, no path to join. */
  if ((mode & VQ_FMODE_COMPLETE) && name[0] != '\0' &&
      (vqi_path_type(name) != VQ_PATH_RELATIVE || !h || !h->search_path.text) &&
      strnlen(name, VQ_FILE_PATH_BUFFER) < VQ_FILE_PATH_BUFFER)
    return (mode & VQ_FMODE_REPLACE) ? file_open_replacement(h, name, fio_mode, out)
                                     : file_open_path(name, fio_mode, out);

  char* made = static_cast<char*>(malloc(2 * VQ_FILE_PATH_BUFFER));
  if (!made) return VQ_E_MEMORY;
  char* joined = made + VQ_FILE_PATH_BUFFER;
  int rc = vqi_file_name_make(h, kind, mode, name, made, VQ_FILE_PATH_BUFFER);
  if (rc == 0) {
    int type = vqi_path_type(made);
    const vq_search_path* sp = h ? &h->search_path : nullptr;
    if (type == VQ_PATH_UNKNOWN) {
      rc = VQ_E_NOT_FOUND_FILE;
    } else if (type != VQ_PATH_RELATIVE || !sp || !sp->text) {
      rc = (mode & VQ_FMODE_REPLACE) ? file_open_replacement(h, made, fio_mode, out)
                                     : file_open_path(made, fio_mode, out);
    } else {
      int found = VQ_E_NOT_FOUND_FILE; /* the result when no directory opens */
      uint32_t errors = h->error_count; /* a directory that opens forgets earlier failures */
      rc = VQ_E_NOT_FOUND_FILE;
      for (uint32_t i = 0; i < sp->count; i++) {
        if (vqi_path_join(sp->dirs[i], made, joined, VQ_FILE_PATH_BUFFER) >= VQ_FILE_PATH_BUFFER) {
          if (found == VQ_E_NOT_FOUND_FILE) found = VQ_E_GENERIC;
          continue;
        }
        rc = (mode & VQ_FMODE_REPLACE) ? file_open_replacement(h, joined, fio_mode, out)
                                       : file_open_path(joined, fio_mode, out);
        if (rc == 0) break;
        if (rc != VQ_E_NOT_FOUND_FILE && found == VQ_E_NOT_FOUND_FILE) found = rc;
      }
      if (rc != 0) rc = found;
      if (rc == 0 && h->error_count > errors) {
        h->error_count = errors;
        h->last_error = errors ? &h->errors[errors - 1] : &vqi_error_empty_record;
      }
    }
  }
  free(made);
  return rc;
}

/* Closes the file and frees its record; null gives 0. The file library's
** failure to close is returned mapped (the record is freed all the same). */
int vqi_file_close(vq_file* file) {
  if (!file) return 0;
  int rc = np_fio_close(file->fio);
  if (file->temp) {
    /* A replacement closed without its commit: the target stays as it was. */
    (void)np_fio_delete(file->temp);
    rc = NP_FIO_OK;
  }
  np_fio_close(file->guard);
  free(file->temp);
  free(file->target);
  if (file->path != reinterpret_cast<char*>(file + 1)) free(file->path);
  free(file);
  return vqi_error_from_file_rc(rc);
}

/* The path by which the file was opened ("" for none). */
const char* vqi_file_path(const vq_file* file) { return file ? file->path : ""; }

/* 0 and a copy of path in out (size bytes, cut to size - 1 bytes) when a
** file (not a directory) of that path exists; -404 when not (out empty);
** -802 for missing arguments. out may be null to ask only. */
int vqi_file_exists(const char* path, char* out, uint32_t size) {
  if (out && size > 0) out[0] = '\0';
  if (!path) return VQ_E_ARG;
  np_fio_statbuf st;
  if (!*path || np_fio_stat(path, &st) != NP_FIO_OK || st.is_dir) return VQ_E_NOT_FOUND_FILE;
  if (out && size > 0) vqi_strlcpy(out, path, size);
  return 0;
}

/* Locates one kind 0..8 (see vqi_file_locate). */
static int file_locate_kind(vq_session* h, const char* name, uint32_t kind, char* path, uint32_t size) {
  char* made = static_cast<char*>(malloc(2 * VQ_FILE_PATH_BUFFER));
  if (!made) return VQ_E_MEMORY;
  char* joined = made + VQ_FILE_PATH_BUFFER;
  int rc = vqi_file_name_make(h, kind, 0, name, made, VQ_FILE_PATH_BUFFER);
  if (rc == 0) {
    int type = vqi_path_type(made);
    const vq_search_path* sp = &h->search_path;
    if (type == VQ_PATH_UNKNOWN) {
      rc = VQ_E_GENERIC;
    } else if (type != VQ_PATH_RELATIVE) {
      rc = vqi_file_exists(made, nullptr, 0);
      if (rc == 0) rc = copy_bounded(path, size, made, strlen(made));
    } else if (!sp->text || sp->count == 0) {
      rc = VQ_E_GENERIC;
    } else {
      rc = VQ_E_NOT_FOUND_FILE;
      for (uint32_t i = 0; i < sp->count && rc == VQ_E_NOT_FOUND_FILE; i++) {
        uint32_t n = vqi_path_join(sp->dirs[i], made, joined, VQ_FILE_PATH_BUFFER);
        if (n >= VQ_FILE_PATH_BUFFER || vqi_file_exists(joined, nullptr, 0) != 0) continue;
        rc = copy_bounded(path, size, joined, n);
      }
    }
  }
  free(made);
  return rc;
}

/* The path of an existing file of name and kind into path (size bytes):
** kinds 0..8 as vqi_file_open names them, 9 kind 7 and, when that gives
** -404, kind 4, 10 kind 8 and then kind 6. An absolute name is checked as
** it is; a relative one in each search directory in order, the first
** existing path wins. 0; -404 when none exists; -1 for another kind, a
** relative name without a search path or with an empty one, a path of
** unknown class or a path that does not fit; -802 for missing arguments.
** path is empty on failure. */
int vqi_file_locate(vq_session* h, const char* name, uint32_t kind, char* path, uint32_t size) {
  if (!path || size == 0) return VQ_E_ARG;
  path[0] = '\0';
  if (!h || !name) return VQ_E_ARG;
  if (kind == VQ_FILE_DOC || kind == VQ_FILE_VOCAB) {
    int rc = file_locate_kind(h, name, kind == VQ_FILE_DOC ? VQ_FILE_MRL : VQ_FILE_MRV, path, size);
    if (rc != VQ_E_NOT_FOUND_FILE) return rc;
    return file_locate_kind(h, name, kind == VQ_FILE_DOC ? VQ_FILE_TMD : VQ_FILE_TMV, path, size);
  }
  if (kind > VQ_FILE_KIND_LAST) return VQ_E_GENERIC;
  return file_locate_kind(h, name, kind, path, size);
}

/* Deletes the file at path. 0; -400 on any failure (missing, held open by
** another holder, a directory); -802 for a missing path. */
int vqi_file_delete(const char* path) {
  if (!path) return VQ_E_ARG;
  return np_fio_delete(path) == NP_FIO_OK ? 0 : VQ_E_FILE;
}

/* ======================================================================
** Reading and writing
*/

/* Reads at most size bytes (at most 2^31 - 1 per call). The bytes read, 0
** at the end of the file, or a negative engine code. */
int32_t vqi_file_read(vq_file* file, void* buffer, uint32_t size) {
  if (!file || (!buffer && size > 0)) return VQ_E_ARG;
  if (size > INT32_MAX) size = INT32_MAX;
  size_t count = 0;
  int rc = np_fio_read(file->fio, buffer, size, &count);
  return rc == NP_FIO_OK ? (int32_t)count : vqi_error_from_file_rc(rc);
}

/* Reads one line into buffer (size bytes, at least 2; at most 2^31 - 1
** used): its bytes with the '\n' that ends it and a terminator. Returns the
** bytes stored, the '\n' included (an empty line gives 1), 0 at the end of
** the file, or a negative engine code. A line longer than size - 1 bytes
** comes in pieces of size - 1 bytes; only its last piece ends in '\n'. */
int32_t vqi_file_read_line(vq_file* file, char* buffer, uint32_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!file || !buffer || size < 2) return VQ_E_ARG;
  if (size > INT32_MAX) size = INT32_MAX;
  size_t length = 0;
  int rc = np_fio_read_line(file->fio, buffer, size, &length);
  return rc == NP_FIO_OK ? (int32_t)length : vqi_error_from_file_rc(rc);
}

/* A write to the file failed: the first failure is recorded with its
** cause; a replacement is marked so that it never takes its target's
** place. -402. */
static int32_t file_write_failed(vq_file* file) {
  if (!file->failed) {
    file->failed = 1;
    (void)file_failure_record(file->h, VQ_E_FILE_402, file->path);
  }
  return VQ_E_FILE_402;
}

/* Writes size bytes (at most 2^31 - 1). The count written, or -402. */
int32_t vqi_file_write(vq_file* file, const void* bytes, uint32_t size) {
  if (!file || (!bytes && size > 0)) return VQ_E_ARG;
  if (size > INT32_MAX) return VQ_E_FILE_WRITE;
  size_t count = 0;
  return np_fio_write(file->fio, bytes, size, &count) == NP_FIO_OK ? (int32_t)count
                                                                  : file_write_failed(file);
}

/* Writes the text without its terminator. The count written, or -402. */
int32_t vqi_file_write_text(vq_file* file, const char* text) {
  if (!file || !text) return VQ_E_ARG;
  size_t len = strlen(text);
  if (len > INT32_MAX) return VQ_E_FILE_WRITE;
  return vqi_file_write(file, text, (uint32_t)len);
}

/* Writes the printf-formatted text. The count written, or -402. */
int32_t vqi_file_write_vformat(vq_file* file, const char* format, va_list args) {
  if (!file || !format) return VQ_E_ARG;
  size_t count = 0;
  if (np_fio_vprintf(file->fio, &count, format, args) != NP_FIO_OK || count > INT32_MAX)
    return file_write_failed(file);
  return (int32_t)count;
}

int32_t vqi_file_write_format(vq_file* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int32_t rc = vqi_file_write_vformat(file, format, args);
  va_end(args);
  return rc;
}

/* Moves the position by offset from the start (0), the current position (1)
** or the end (2). 0; -1 for another origin; the mapped code of the file
** library (-802 for a position before the start). */
int vqi_file_seek(vq_file* file, int64_t offset, int origin) {
  if (!file) return VQ_E_ARG;
  if (origin < VQ_SEEK_SET || origin > VQ_SEEK_END) return VQ_E_GENERIC;
  return vqi_error_from_file_rc(np_fio_seek(file->fio, offset, origin, nullptr));
}

/* The current position into *position. 0 or a mapped code. */
int vqi_file_tell(vq_file* file, uint64_t* position) {
  if (!file || !position) return VQ_E_ARG;
  return vqi_error_from_file_rc(np_fio_tell(file->fio, position));
}

/* Cuts the file at its current position. 0, or -400. */
int vqi_file_truncate(vq_file* file) {
  if (!file) return VQ_E_ARG;
  return np_fio_truncate(file->fio) == NP_FIO_OK ? 0 : VQ_E_FILE;
}

/* ======================================================================
** The search path
*/

/* Frees the list; it then is no search path (text null). */
void vqi_search_path_free(vq_search_path* path) {
  if (!path) return;
  free(path->text);
  free(path->dirs);
  path->text = nullptr;
  path->dirs = nullptr;
  path->count = 0;
}

/* Makes path a list of the count texts of dirs (none empty), in one text
** buffer. 0 or -600 (path is then no search path). path is empty on entry. */
static int search_path_build(vq_search_path* path, const char* const* dirs, uint32_t count) {
  size_t total = 1;
  for (uint32_t i = 0; i < count; i++) total += strlen(dirs[i]) + 1;
  path->text = static_cast<char*>(malloc(total));
  path->dirs = count ? static_cast<char**>(malloc(count * sizeof(char*))) : nullptr;
  if (!path->text || (count && !path->dirs)) {
    vqi_search_path_free(path);
    return VQ_E_MEMORY;
  }
  char* p = path->text;
  *p = '\0';
  for (uint32_t i = 0; i < count; i++) {
    size_t n = strlen(dirs[i]);
    memcpy(p, dirs[i], n + 1);
    path->dirs[i] = p;
    p += n + 1;
  }
  path->count = count;
  return 0;
}

/* Replaces the handle's search path with the ';'-separated directories of
** text, in order; empty elements (leading, doubled or trailing ';') are
** dropped. A missing or empty text gives an empty list. 0 or -600 (the
** handle then has no search path). */
int vqi_search_path_set(vq_session* h, const char* text) {
  if (!h) return VQ_E_ARG;
  vqi_search_path_free(&h->search_path);
  if (!text) text = "";
  char* copy = vqi_strdup(text);
  if (!copy) return VQ_E_MEMORY;
  uint32_t pieces = 1;
  for (const char* p = copy; *p; p++)
    if (*p == VQ_SEARCH_PATH_SEPARATOR) pieces++;
  char** dirs = static_cast<char**>(malloc(pieces * sizeof(char*)));
  if (!dirs) {
    free(copy);
    return VQ_E_MEMORY;
  }
  uint32_t count = 0;
  for (char* start = copy;;) {
    char* end = strchr(start, VQ_SEARCH_PATH_SEPARATOR);
    if (end) *end = '\0';
    if (*start) dirs[count++] = start;
    if (!end) break;
    start = end + 1;
  }
  int rc = search_path_build(&h->search_path, dirs, count);
  free(dirs);
  free(copy);
  return rc;
}

/* Makes dst a copy of src (no search path stays none). 0 or -600 (dst is
** then no search path). */
int vqi_search_path_copy(const vq_search_path* src, vq_search_path* dst) {
  if (!src || !dst) return VQ_E_ARG;
  if (src == dst) return 0;
  vqi_search_path_free(dst);
  if (!src->text) return 0;
  return search_path_build(dst, src->dirs, src->count);
}

/* The directories joined by ';' (no trailing ';'), cut to size - 1 bytes
** and terminated; nothing is written when size is 0. */
void vqi_search_path_text(const vq_search_path* path, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return;
  uint32_t used = 0;
  for (uint32_t i = 0; path && i < path->count && used < size - 1; i++) {
    if (i > 0) buffer[used++] = VQ_SEARCH_PATH_SEPARATOR;
    for (const char* p = path->dirs[i]; *p && used < size - 1; p++) buffer[used++] = *p;
  }
  buffer[used] = '\0';
}

/* The handle's search path as text (see vqi_search_path_text). 0; -802. */
int vqi_search_path_get(vq_session* h, char* out, uint32_t size) {
  if (!h || !out) return VQ_E_ARG;
  vqi_search_path_text(&h->search_path, out, size);
  return 0;
}
