/*
** Lock objects and the file locks of a handle. A lock object groups the file
** locks of one piece of editing work: its primary lock, whose path is the
** object's path, and up to ten further ones. A file lock is a record of the
** handle's file-lock table, one per resolved path, counted by the lock
** objects that hold it; while its count is above 0 it holds the file's
** companion ("<path>.lck") open for writing without sharing, which keeps
** every other handle and process from locking the same file. The last
** release closes and deletes the companion.
**
** The lock exports run without the knowledge-base lock; editing calls that
** take file locks do so while they hold it.
**
** Tested by lock_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_containers.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_lock.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmlock";

static_assert(sizeof(vq_lock) == 112, "the lock object keeps its published size");

/* Room of a companion's path: the locked path, ".lck" and the terminator. */
#define VQ_LOCK_COMPANION_BUFFER (VQ_LOCK_PATH_BUFFER + 4)

/* ---- the handle's table ------------------------------------------------- */

/* Makes the table's record pool and its hash table from path to record;
** a table already made is left as it is. 0 or -600 (nothing stays made). */
int vqi_file_lock_table_create(vq_file_lock_table* table) {
  if (table->records) return 0;
  vq_pool* records = vqi_pool_create((uint32_t)sizeof(vq_file_lock));
  vq_hash* paths = static_cast<vq_hash*>(calloc(1, sizeof(vq_hash)));
  if (!records || !paths || vqi_hash_init(paths, VQ_HASH_BYTES, 1, 0) != 0) {
    vqi_pool_destroy(records);
    free(paths);
    return VQ_E_MEMORY;
  }
  table->records = records;
  table->paths = paths;
  return 0;
}

/* Closes every record still in use, which deletes its companion, gives
** every record back to the pool and frees the pool and the hash table. Lock
** objects that still refer to records of the table must not be used
** afterwards. 0; a table never made is accepted. */
int vqi_file_lock_table_destroy(vq_file_lock_table* table) {
  if (table->paths) {
    for (vq_hash_entry* entry = table->paths->head; entry; entry = entry->next) {
      vq_file_lock* record = static_cast<vq_file_lock*>(entry->value);
      if (record->ref_count > 0) vqi_file_lock_close(record);
      vqi_pool_free(table->records, record->block);
    }
    vqi_hash_destroy(table->paths);
    free(table->paths);
  }
  vqi_pool_destroy(table->records);
  table->records = nullptr;
  table->paths = nullptr;
  return 0;
}

/* The handle's record of a resolved path, made idle (count 0, no file) when
** there is none; the table is made at the first call. 0; -600 when no
** record can be made; -802 for a path too long to be locked. */
int vqi_file_lock_get(vq_session* h, const char* path, vq_file_lock** out) {
  *out = nullptr;
  size_t length = strlen(path) + 1; /* the terminator is part of the key */
  if (length > VQ_LOCK_PATH_BUFFER) return VQ_E_ARG;
  int rc = vqi_file_lock_table_create(&h->file_locks);
  if (rc != 0) return rc;
  void* found = nullptr;
  if (vqi_hash_lookup(h->file_locks.paths, path, (int32_t)length, &found)) {
    *out = static_cast<vq_file_lock*>(found);
    return 0;
  }
  vq_file_lock* record = static_cast<vq_file_lock*>(vqi_pool_alloc(h->file_locks.records));
  if (!record) return VQ_E_MEMORY;
  memset(record, 0, sizeof *record);
  record->block = record;
  if (vqi_hash_put_ex(h->file_locks.paths, path, (int32_t)length, record, nullptr) != 0) {
    vqi_pool_free(h->file_locks.records, record);
    return VQ_E_MEMORY;
  }
  *out = record;
  return 0;
}

/* The companion's path of a locked path into buffer (VQ_LOCK_COMPANION_BUFFER
** bytes). */
static void companion_path(const char* path, char* buffer) {
  vqi_format(buffer, VQ_LOCK_COMPANION_BUFFER, "%s.lck", path);
}

/* Closes the record's companion, deletes it and resets the record to idle
** (empty path, no file, count 0). The record stays in the table. */
void vqi_file_lock_close(vq_file_lock* record) {
  if (!record) return;
  if (record->file) vqi_file_close(record->file);
  record->file = nullptr;
  if (record->path[0]) {
    char companion[VQ_LOCK_COMPANION_BUFFER];
    companion_path(record->path, companion);
    (void)vqi_file_delete(companion);
  }
  record->path[0] = '\0';
  record->ref_count = 0;
}

/* One reference less; the last one closes the record. None, or a record
** not in use: nothing. */
void vqi_file_lock_unref(vq_file_lock* record) {
  if (!record || record->ref_count < 1) return;
  if (--record->ref_count == 0) vqi_file_lock_close(record);
}

/* Opens the companion of a resolved path for writing, created when
** missing, without sharing. The path is complete: no extension is added and
** it is not looked up again through the search path. 0 or the file
** layer's code (-401 while another holder has it open). */
static int companion_open(vq_session* h, const char* path, vq_file** file) {
  char companion[VQ_LOCK_COMPANION_BUFFER];
  if (strlen(path) + 4 >= VQ_LOCK_PATH_BUFFER) return VQ_E_ARG;
  companion_path(path, companion);
  /* A relative path was found through the search path already: it is
  ** opened as it is, not looked up again. */
  vq_session* opener = vqi_path_type(companion) == VQ_PATH_RELATIVE ? nullptr : h;
  uint32_t mode = VQ_FMODE_WRITE | VQ_FMODE_CREATE | VQ_FMODE_NO_SHARE | VQ_FMODE_COMPLETE;
  return vqi_file_open(opener, companion, VQ_FILE_LCK, mode, file);
}

/* Takes one reference to the handle's record of path, opening the
** companion when the handle does not hold the file yet (the record then
** gets the path and the file). 0, or the open's failure (the record stays
** idle; nothing is recorded here). */
static int record_hold(vq_session* h, vq_file_lock* record, const char* path) {
  if (record->ref_count > 0) {
    record->ref_count++;
    return 0;
  }
  vq_file* file = nullptr;
  int rc = companion_open(h, path, &file);
  if (rc != 0) return rc;
  vqi_strlcpy(record->path, path, sizeof record->path);
  record->file = file;
  record->ref_count = 1;
  return 0;
}

/* ---- lock objects -------------------------------------------------------- */

/* The object's path for its messages: the primary path, or empty. */
static const char* lock_path_text(const vq_lock* lock) {
  return lock->primary ? lock->primary->path : "";
}

/* -802 with message 1493 for an object of another handle, else 0. */
static int owner_check(vq_session* h, const vq_lock* lock) {
  if (lock->owner == h) return 0;
  return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_LOCK_FOREIGN, lock_path_text(lock));
}

static void path_out(char* out, const char* path) {
  if (out) vqi_strlcpy(out, path, VQ_LOCK_PATH_BUFFER);
}

/* 1 when path is the object's primary path or one of its further paths. */
int vqi_lock_holds_path(const char* path, const vq_lock* lock) {
  if (lock->primary && strcmp(lock->primary->path, path) == 0) return 1;
  for (uint32_t i = 0; i < lock->further_count; i++)
    if (lock->further[i] && strcmp(lock->further[i]->path, path) == 0) return 1;
  return 0;
}

/*
** Locks the file that name and kind give through the handle's search path
** into the object: its primary lock when the object is unlocked, else a
** further one (vqi_lock_add). A file this handle holds already, through any
** of its lock objects, is shared at once. The companion's open failures are
** recorded: -400 and -401 as -401 (message 1503), -405 (message 1830),
** others (message 1583). 0 with the resolved path copied out when asked;
** -802 for another handle's object (message 1493); the file's lookup
** failure (-404 ...); -600.
*/
int vqi_lock_acquire(vq_session* h, const char* name, uint32_t kind, vq_lock* lock, char* path) {
  if (!lock || !name) return VQ_E_ARG;
  int rc = owner_check(h, lock);
  if (rc != 0) return rc;
  if (lock->locked) return vqi_lock_add(h, name, kind, lock, path);
  char found[VQ_LOCK_PATH_BUFFER];
  if ((rc = vqi_file_locate(h, name, kind, found, sizeof found)) != 0) return rc;
  vq_file_lock* record = nullptr;
  if ((rc = vqi_file_lock_get(h, found, &record)) != 0) return rc;
  rc = record_hold(h, record, found);
  if (rc == VQ_E_FILE || rc == VQ_E_FILE_IN_USE)
    return VQI_ERROR(h, VQ_E_FILE_IN_USE, VQ_MSG_LOCK_IN_USE, found);
  if (rc == VQ_E_FILE_ACCESS) return VQI_ERROR(h, VQ_E_FILE_ACCESS, VQ_MSG_LOCK_ACCESS, found);
  if (rc != 0) return VQI_ERROR(h, rc, VQ_MSG_LOCK_OPEN, found);
  lock->primary = record;
  lock->locked = 1;
  path_out(path, found);
  return 0;
}

/*
** Adds a further file lock to a locked object. A path the object holds
** already is not added again (0, the path copied out). -802 for another
** handle's object (message 1493); -603 for an unlocked one (message 1492);
** -401 without a message when the object holds ten further locks; the
** lookup's or the companion's failure as it is, without a message.
*/
int vqi_lock_add(vq_session* h, const char* name, uint32_t kind, vq_lock* lock, char* path) {
  if (!lock || !name) return VQ_E_ARG;
  int rc = owner_check(h, lock);
  if (rc != 0) return rc;
  if (!lock->locked) return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_LOCK_UNLOCKED, lock_path_text(lock));
  if (lock->further_count >= VQ_LOCK_MAX_FURTHER) return VQ_E_FILE_IN_USE;
  char found[VQ_LOCK_PATH_BUFFER];
  if ((rc = vqi_file_locate(h, name, kind, found, sizeof found)) != 0) return rc;
  if (vqi_lock_holds_path(found, lock)) {
    path_out(path, found);
    return 0;
  }
  vq_file_lock* record = nullptr;
  if ((rc = vqi_file_lock_get(h, found, &record)) != 0) return rc;
  if ((rc = record_hold(h, record, found)) != 0) return rc;
  lock->further[lock->further_count++] = record;
  path_out(path, found);
  return 0;
}

/* Gives up every file lock of the object, the further ones from the last
** to the first and then the primary; the object is unlocked and may be
** locked again. 0; -802 (message 1493); -603 for an unlocked object
** (message 1492). */
int vqi_lock_release(vq_session* h, vq_lock* lock) {
  if (!lock) return VQ_E_ARG;
  int rc = owner_check(h, lock);
  if (rc != 0) return rc;
  if (!lock->locked) return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_LOCK_UNLOCKED, lock_path_text(lock));
  while (lock->further_count > 0) {
    uint32_t last = --lock->further_count;
    vqi_file_lock_unref(lock->further[last]);
    lock->further[last] = nullptr;
  }
  vqi_file_lock_unref(lock->primary);
  lock->primary = nullptr;
  lock->locked = 0;
  return 0;
}

/* *flag = 1 and the resolved path when the object holds the file that name
** and kind give; else 0 and an empty path. -802 (message 1493); the
** lookup's failure. */
int vqi_lock_covers(vq_session* h, const char* name, uint32_t kind, vq_lock* lock, uint32_t* flag,
                    char* path) {
  *flag = 0;
  if (path) path[0] = '\0';
  if (!lock || !name) return VQ_E_ARG;
  int rc = owner_check(h, lock);
  if (rc != 0) return rc;
  char found[VQ_LOCK_PATH_BUFFER];
  if ((rc = vqi_file_locate(h, name, kind, found, sizeof found)) != 0) return rc;
  if (vqi_lock_holds_path(found, lock)) {
    *flag = 1;
    path_out(path, found);
  }
  return 0;
}

/* The object's primary path. -802 (message 1493); -603 for an unlocked
** object (message 1492). */
int vqi_lock_path_get(vq_session* h, vq_lock* lock, char* path) {
  if (path) path[0] = '\0';
  if (!lock) return VQ_E_ARG;
  int rc = owner_check(h, lock);
  if (rc != 0) return rc;
  if (!lock->locked) return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_LOCK_UNLOCKED, lock_path_text(lock));
  path_out(path, lock->primary->path);
  return 0;
}

/* ---- exports ---------------------------------------------------------------- */

/* vq_lock_init: a new unlocked lock object owned by the handle; -600. */
int vqx_lock_init(vq_session* handle, vq_lock** lock) {
  *lock = nullptr;
  vq_lock* made = static_cast<vq_lock*>(calloc(1, sizeof(vq_lock)));
  if (!made) return VQ_E_MEMORY;
  made->owner = handle;
  *lock = made;
  return 0;
}

/* vq_lock_create: imports the name (path class, session encoding) and
** locks the file it gives with the kind into the object. The lock's result,
** or the import's warning when the lock succeeded. */
int vqx_lock_create(vq_session* handle, const char* fname, uint32_t kind, vq_lock* lock,
                    char* path_out) {
  if (path_out) path_out[0] = '\0';
  char* name = static_cast<char*>(malloc(VQ_IMPORT_PATH_BUFFER));
  if (!name) return VQ_E_MEMORY;
  int imported = vqi_string_import_path(handle, fname, name, VQ_STR_CONVERT);
  int rc = imported < 0 ? imported : vqi_lock_acquire(handle, name, kind, lock, path_out);
  free(name);
  return rc == 0 && imported > 0 ? imported : rc;
}

/* vq_lock_free: none gives 0; another handle's object -802 (message 1493);
** a locked object is released first; then it is freed. */
int vqx_lock_free(vq_session* handle, vq_lock* lock) {
  if (!lock) return 0;
  int rc = owner_check(handle, lock);
  if (rc != 0) return rc;
  if (lock->locked) (void)vqi_lock_release(handle, lock);
  free(lock);
  return 0;
}
