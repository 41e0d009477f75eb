/*
** The shared knowledge-base object, vq_mrl: loaded locales, the library
** tables, the category registry and the parser cache, behind one
** reader/writer lock. Every handle made by vq_init* makes one; its clones
** share it.
*/
#ifndef VQI_MRL_H
#define VQI_MRL_H

#include "basecore.h"
#include "vqi_containers.h"
#include "vqi_session.h"
#include "vqi_trace.h"

struct vqLock;
struct vq_library_stub;
struct vq_mrl_locale;

/* Library types, also the index of their table in vq_mrl. */
enum {
  VQ_LIB_CHOPPER = 0,
  VQ_LIB_GRAMMAR = 1,
  VQ_LIB_REZIZUZ = 2,
  VQ_LIB_REGEX = 3,
  VQ_LIB_SCHEME = 4,
  VQ_LIB_VOCAB = 5,
  VQ_LIB_TYPE_COUNT = 6
};

/* The stubs of one library type (tmlib.cc). Each stub is an allocation of
** its own, so its address stays valid while the table grows; a stub stays
** in its table for the life of the object. */
typedef struct vq_library_table {
  struct vq_library_stub** stubs;
  uint32_t count;     /* stubs in use; the next stub's index */
  uint32_t capacity;  /* slots of stubs */
} vq_library_table;

typedef struct vq_mrl {
  struct vqLock* rw_lock;
  struct vq_mrl_locale* locales;
  uint32_t locale_count;
  vq_library_table libraries[VQ_LIB_TYPE_COUNT]; /* indexed by library type */
  vq_hash category_registry;
  void* parser_cache;
  uint32_t ref_count;
  uint32_t speller_started;
  /* The memory pool of every handle that shares the object: documents kept
  ** in the shared tables must outlive the handle that read them. */
  struct vqi_mempool* mem_pool;
} vq_mrl;

int vqi_mrl_create(vq_session* h, vq_mrl** out);
int vqi_mrl_destroy(vq_session* h, vq_mrl* mrl);
int vqi_mrl_lock_create(struct vqLock** out);
int vqi_mrl_lock_destroy(struct vqLock* lock);

/* The shared lock. Only the outermost acquisition of a handle takes the
** real lock, nested ones count read_depth; the release at depth 0 gives
** -603 and changes nothing. Every public call that reads shared state runs
** both, so with tracing off they are written out here; with tracing on the
** _traced forms (tmmrl.cc) do the same with their trace lines. */
int vqi_mrl_read_lock_acquire_traced(vq_session* h, vq_mrl* mrl);
int vqi_mrl_read_lock_release_traced(vq_session* h, vq_mrl* mrl);

/* Takes or gives up the real lock, unless the handle runs without locking. */
static inline void vqi_mrl_lock_get(const vq_session* h, vq_mrl* mrl, int mode) {
  if (!(h->options & VQ_OPT_NO_LOCKING) && mrl && mrl->rw_lock) vqLockGet(mrl->rw_lock, mode, 1);
}
static inline void vqi_mrl_lock_give(const vq_session* h, vq_mrl* mrl) {
  if (!(h->options & VQ_OPT_NO_LOCKING) && mrl && mrl->rw_lock) vqLockRelease(mrl->rw_lock);
}

static inline int vqi_mrl_read_lock_acquire(vq_session* h, vq_mrl* mrl) {
  if (VQI_TRACING(h)) return vqi_mrl_read_lock_acquire_traced(h, mrl);
  if (h->read_depth == 0) vqi_mrl_lock_get(h, mrl, VQ_LOCK_SHARED);
  h->read_depth++;
  return 0;
}

static inline int vqi_mrl_read_lock_release(vq_session* h, vq_mrl* mrl) {
  if (VQI_TRACING(h)) return vqi_mrl_read_lock_release_traced(h, mrl);
  if (h->read_depth == 0) return VQ_E_STATE;
  if (h->read_depth == 1) vqi_mrl_lock_give(h, mrl);
  h->read_depth--;
  return 0;
}

int vqi_mrl_write_lock_acquire(vq_session* h, vq_mrl* mrl);
int vqi_mrl_write_lock_release(vq_session* h, vq_mrl* mrl);
/* Adds a clone's reference under the object's exclusive lock. */
int vqi_mrl_share(vq_session* h, vq_mrl* mrl);

int vqi_category_registry_get(vq_session* h, vq_hash** out);
int vqi_category_registry_release(vq_session* h);
int vqi_mrl_parser_cache_request(vq_session* h, void** out);
int vqi_mrl_parser_cache_release(vq_session* h);
int vqi_mrl_parser_cache_get(vq_session* h, void** out);

/* 0 when a library table of any type holds a library of that name (loaded
** or not, referenced or not), else -1. */
int vqi_mrl_file_is_loaded(vq_session* h, const char* name);

#endif /* VQI_MRL_H */
