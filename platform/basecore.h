/*
** Stand-in for the outside base library (basecore): library start and stop,
** morphed calls, reader/writer locks, thread ids and memory pools.
*/
#ifndef PLATFORM_BASECORE_H
#define PLATFORM_BASECORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the library for a home path (an existing file or directory). Returns
** 0 on success; otherwise non-zero with a message in msg. Starts are counted;
** each successful start is matched by one vqbbTerminate. */
int vqbbInitialize(const char* home, char* msg, size_t msg_size);
void vqbbTerminate(void);
/* Number of starts not yet stopped (for tests and diagnostics). */
int vqbbActiveCount(void);

/* Runs record->worker(record) on the calling thread before returning. The
** record's first member must be the worker. Returns 0. */
typedef struct vqMorphedRecord {
  void (*worker)(void* record);
} vqMorphedRecord;
int vqThreadMorphedCall(int flags, void* record);

/* Reader/writer lock: any number of shared holders or one exclusive holder. */
typedef struct vqLock vqLock;
enum { VQ_LOCK_SHARED = 0, VQ_LOCK_EXCLUSIVE = 1 };
vqLock* vqLockCreate(int flags, int kind);
int vqLockGet(vqLock* lock, int mode, int wait);
int vqLockRelease(vqLock* lock);
void vqLockDestroy(vqLock* lock);
/* Number of vqLockGet calls the calling thread has made (for tests). */
uint64_t vqLockGetCount(void);

uint32_t vqThreadID(void);

/* Memory pools: params points at { uint32_t flags; uint64_t size; }. */
typedef struct vqMemPool vqMemPool;
typedef struct vqMemPoolParams {
  uint32_t flags;
  uint64_t size;
} vqMemPoolParams;
vqMemPool* vqMemPoolCreate(const vqMemPoolParams* params);
void vqMemPoolDestroy(vqMemPool* pool);
void* vqmpAlloc(vqMemPool* pool, size_t size, int flags);
void* vqmpRealloc(vqMemPool* pool, void* piece, size_t size, int flags);
void vqmpRelease(vqMemPool* pool, void* piece);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_BASECORE_H */
