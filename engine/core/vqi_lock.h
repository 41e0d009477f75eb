/*
** Lock objects and file locks. A file being edited is marked by its
** companion: the file's full path with ".lck" appended, created at the
** first lock, held open for writing without sharing while it is locked and
** deleted at the last release. Inside one handle the file locks are shared
** by path and counted (the handle's file-lock table, vqi_session.h), so two
** lock objects of one handle may hold the same file; other handles and other
** processes are kept out by the file layer's refusal to open the companion
** a second time without sharing. Implemented in tmlock.cc.
*/
#ifndef VQI_LOCK_H
#define VQI_LOCK_H

#include <stdint.h>

#include "vqi_file.h"
#include "vqi_session.h"

/* A lock object holds its primary file lock and at most this many more. */
#define VQ_LOCK_MAX_FURTHER 10

/* Bytes of a locked path without its terminator; out paths hold one more. */
#define VQ_LOCK_PATH_SIZE 16384
#define VQ_LOCK_PATH_BUFFER (VQ_LOCK_PATH_SIZE + 1)

/* Catalogue messages; each takes one path. */
#define VQ_MSG_LOCK_UNLOCKED 1492    /* the object's primary path */
#define VQ_MSG_LOCK_FOREIGN 1493     /* the object's primary path */
#define VQ_MSG_LOCK_IN_USE 1503      /* the locked file's path */
#define VQ_MSG_LOCK_ACCESS 1830      /* the locked file's path */
#define VQ_MSG_LOCK_OPEN 1583        /* the locked file's path */

/* One locked path of a handle: a block of the handle's file-lock pool. */
typedef struct vq_file_lock {
  char path[VQ_LOCK_PATH_BUFFER]; /* the locked file (not its companion); empty when idle */
  vq_file* file;                  /* the open companion; none when idle */
  uint32_t ref_count;             /* lock objects holding the record */
  void* block;                    /* the pool block that holds the record */
} vq_file_lock;

/* The public lock object: zeroed when made, used only with its owner. */
struct vq_lock {
  uint32_t locked;                               /* 1 while it holds its primary lock */
  vq_session* owner;                             /* the handle that made it */
  vq_file_lock* primary;                         /* its path is the object's path */
  uint32_t further_count;                        /* at most VQ_LOCK_MAX_FURTHER */
  vq_file_lock* further[VQ_LOCK_MAX_FURTHER];    /* in the order they were added */
};

/* Out paths below are buffers of VQ_LOCK_PATH_BUFFER bytes, or none; they
** receive the resolved path as it is stored (UTF-8, not converted). */
int vqi_lock_acquire(vq_session* h, const char* name, uint32_t kind, vq_lock* lock, char* path);
int vqi_lock_add(vq_session* h, const char* name, uint32_t kind, vq_lock* lock, char* path);
int vqi_lock_release(vq_session* h, vq_lock* lock);
int vqi_lock_covers(vq_session* h, const char* name, uint32_t kind, vq_lock* lock, uint32_t* flag,
                    char* path);
int vqi_lock_path_get(vq_session* h, vq_lock* lock, char* path);
int vqi_lock_holds_path(const char* path, const vq_lock* lock);

/* The handle's file-lock records (the table itself: vqi_session.h). */
int vqi_file_lock_get(vq_session* h, const char* path, vq_file_lock** out);
void vqi_file_lock_unref(vq_file_lock* record);
void vqi_file_lock_close(vq_file_lock* record);

#endif /* VQI_LOCK_H */
