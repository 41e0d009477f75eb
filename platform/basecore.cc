/*
** Base library stand-in (basecore): library start and stop counting,
** morphed calls, reader/writer locks over pthread_rwlock, thread ids and
** memory pools that free every piece still allocated when they are
** destroyed.
*/
#include "basecore.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cassert>
#include <cstddef>
#include <mutex>

namespace {

std::atomic<int> g_active_starts{0};     /* starts not yet stopped */
std::atomic<uint64_t> g_lock_gets{0};    /* vqLockGet calls, process-wide */

/* Writes a message into msg (msg_size bytes) when there is room. */
void set_message(char* msg, size_t msg_size, const char* format, const char* arg) {
  if (msg == nullptr || msg_size == 0) return;
  snprintf(msg, msg_size, format, arg);
}

}  // namespace

/* ======================================================================
** Start and stop
*/

/*
** Starts the library for a home path. The path must name an existing file
** or directory. Returns 0 (msg emptied) and counts one start; otherwise 1
** with the reason in msg, and nothing is counted.
*/
extern "C" int vqbbInitialize(const char* home, char* msg, size_t msg_size) {
  if (home == nullptr || home[0] == '\0') {
    set_message(msg, msg_size, "%s", "The base library needs a home path; none was given.");
    return 1;
  }
  struct stat st;
  if (stat(home, &st) != 0) {
    set_message(msg, msg_size, "The home path \"%s\" does not exist.", home);
    return 1;
  }
  set_message(msg, msg_size, "%s", "");
  g_active_starts.fetch_add(1);
  return 0;
}

/* Counts one stop; the count of active starts never goes below 0. */
extern "C" void vqbbTerminate(void) {
  int n = g_active_starts.load();
  while (n > 0 && !g_active_starts.compare_exchange_weak(n, n - 1)) {
  }
}

/* Number of starts not yet stopped. */
extern "C" int vqbbActiveCount(void) { return g_active_starts.load(); }

/* ======================================================================
** Morphed calls
*/

/* Runs the record's worker with the record on this thread. Returns 0, or
** -1 for a null record or worker (nothing runs). flags is not used. */
extern "C" int vqThreadMorphedCall(int flags, void* record) {
  (void)flags;
  if (record == nullptr) return -1;
  vqMorphedRecord* r = static_cast<vqMorphedRecord*>(record);
  if (r->worker == nullptr) return -1;
  r->worker(record);
  return 0;
}

/* ======================================================================
** Reader/writer locks
*/

/* The lock and what it is held as: `exclusive` is set while the exclusive
** holder has it, `shared` counts the shared holders. A release uses these to
** give up the right kind of hold and refuses when nothing is held. */
struct vqLock {
  pthread_rwlock_t rw;
  std::atomic<int> exclusive{0};
  std::atomic<int> shared{0};
};

/* Makes a lock; flags and kind are not used. Returns null on failure. */
extern "C" vqLock* vqLockCreate(int flags, int kind) {
  (void)flags;
  (void)kind;
  vqLock* lock = new (std::nothrow) vqLock;
  if (lock == nullptr) return nullptr;
  pthread_rwlockattr_t attr;
  if (pthread_rwlockattr_init(&attr) != 0) {
    delete lock;
    return nullptr;
  }
  /* Shared holds may nest on a thread while a writer waits. */
  pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_READER_NP);
  int rc = pthread_rwlock_init(&lock->rw, &attr);
  pthread_rwlockattr_destroy(&attr);
  if (rc != 0) {
    delete lock;
    return nullptr;
  }
  return lock;
}

/*
** Takes the lock shared (mode 0) or exclusive (mode 1). With wait 1 the call
** blocks until the lock is granted; with wait 0 it returns non-zero at once
** when the lock is busy. Returns 0 when the lock is held, non-zero on a bad
** argument, when busy, or when the thread already holds it exclusive.
** Every call is counted.
*/
extern "C" int vqLockGet(vqLock* lock, int mode, int wait) {
  g_lock_gets.fetch_add(1, std::memory_order_relaxed);
  if (lock == nullptr || (mode != VQ_LOCK_SHARED && mode != VQ_LOCK_EXCLUSIVE)) return -1;
  int rc;
  if (mode == VQ_LOCK_EXCLUSIVE)
    rc = wait ? pthread_rwlock_wrlock(&lock->rw) : pthread_rwlock_trywrlock(&lock->rw);
  else
    rc = wait ? pthread_rwlock_rdlock(&lock->rw) : pthread_rwlock_tryrdlock(&lock->rw);
  if (rc != 0) return rc;
  if (mode == VQ_LOCK_EXCLUSIVE)
    lock->exclusive.store(1);
  else
    lock->shared.fetch_add(1);
  return 0;
}

/* Gives up the hold the calling thread has (exclusive or one shared hold).
** Returns 0, or -1 for a null lock or a lock that nobody holds. */
extern "C" int vqLockRelease(vqLock* lock) {
  if (lock == nullptr) return -1;
  if (lock->exclusive.load()) {
    lock->exclusive.store(0);
  } else {
    int n = lock->shared.load();
    do {
      if (n <= 0) return -1;
    } while (!lock->shared.compare_exchange_weak(n, n - 1));
  }
  return pthread_rwlock_unlock(&lock->rw) == 0 ? 0 : -1;
}

/* Frees a lock that nobody holds; null is ignored. */
extern "C" void vqLockDestroy(vqLock* lock) {
  if (lock == nullptr) return;
  pthread_rwlock_destroy(&lock->rw);
  delete lock;
}

/* Number of vqLockGet calls made so far in this process. */
extern "C" uint64_t vqLockGetCount(void) { return g_lock_gets.load(); }

/* ======================================================================
** Thread ids
*/

/* The kernel id of the calling thread. */
extern "C" uint32_t vqThreadID(void) { return (uint32_t)gettid(); }

/* ======================================================================
** Memory pools
**
** Every piece carries a header that links it into its pool's list, so that
** vqMemPoolDestroy can free whatever is still allocated. Pieces are zeroed
** when allocated, and the grown tail is zeroed on reallocation.
*/

namespace {

constexpr uint64_t kPieceMagic = 0x7671706965636521ull; /* marks a live piece */

struct alignas(std::max_align_t) PieceHeader {
  PieceHeader* prev;
  PieceHeader* next;
  vqMemPool* pool; /* owner, checked on release and reallocation */
  size_t size;     /* bytes the caller asked for */
  uint64_t magic;
};

PieceHeader* header_of(void* piece) {
  return reinterpret_cast<PieceHeader*>(static_cast<char*>(piece) - sizeof(PieceHeader));
}

void* piece_of(PieceHeader* h) { return reinterpret_cast<char*>(h) + sizeof(PieceHeader); }

}  // namespace

struct vqMemPool {
  std::mutex mutex;
  PieceHeader* pieces = nullptr; /* live pieces, most recent first */
  uint32_t flags = 0;
  uint64_t size_hint = 0;
};

namespace {

/* Links h at the head of the pool's list; the pool mutex is held. */
void link_piece(vqMemPool* pool, PieceHeader* h) {
  h->prev = nullptr;
  h->next = pool->pieces;
  if (pool->pieces) pool->pieces->prev = h;
  pool->pieces = h;
}

/* Unlinks h from the pool's list; the pool mutex is held. */
void unlink_piece(vqMemPool* pool, PieceHeader* h) {
  if (h->prev)
    h->prev->next = h->next;
  else
    pool->pieces = h->next;
  if (h->next) h->next->prev = h->prev;
}

/* The header of a live piece of this pool, or null when piece is not one. */
PieceHeader* checked_header(vqMemPool* pool, void* piece) {
  PieceHeader* h = header_of(piece);
  if (h->magic != kPieceMagic || h->pool != pool) return nullptr;
  return h;
}

}  // namespace

/* Makes a pool from params ({flags, size}; the size is a hint only).
** Returns null for null params or when memory runs out. */
extern "C" vqMemPool* vqMemPoolCreate(const vqMemPoolParams* params) {
  if (params == nullptr) return nullptr;
  vqMemPool* pool = new (std::nothrow) vqMemPool;
  if (pool == nullptr) return nullptr;
  pool->flags = params->flags;
  pool->size_hint = params->size;
  return pool;
}

/* Frees the pool and every piece still allocated from it; null is ignored. */
extern "C" void vqMemPoolDestroy(vqMemPool* pool) {
  if (pool == nullptr) return;
  PieceHeader* h = pool->pieces;
  while (h) {
    PieceHeader* next = h->next;
    h->magic = 0;
    free(h);
    h = next;
  }
  delete pool;
}

/* A zeroed piece of size bytes (a piece of 0 bytes is a valid unique
** pointer) owned by the pool; null for a null pool or when memory runs out. */
extern "C" void* vqmpAlloc(vqMemPool* pool, size_t size, int flags) {
  (void)flags;
  if (pool == nullptr || size > SIZE_MAX - sizeof(PieceHeader)) return nullptr;
  PieceHeader* h = static_cast<PieceHeader*>(calloc(1, sizeof(PieceHeader) + size));
  if (h == nullptr) return nullptr;
  h->pool = pool;
  h->size = size;
  h->magic = kPieceMagic;
  std::lock_guard<std::mutex> guard(pool->mutex);
  link_piece(pool, h);
  return piece_of(h);
}

/* Resizes a piece of the pool, keeping its contents up to the smaller size
** and zeroing any new tail. A null piece allocates. Returns the (possibly
** moved) piece, or null when memory runs out or piece is not a live piece
** of this pool; the old piece then stays valid. */
extern "C" void* vqmpRealloc(vqMemPool* pool, void* piece, size_t size, int flags) {
  if (piece == nullptr) return vqmpAlloc(pool, size, flags);
  if (pool == nullptr || size > SIZE_MAX - sizeof(PieceHeader)) return nullptr;
  std::lock_guard<std::mutex> guard(pool->mutex);
  PieceHeader* h = checked_header(pool, piece);
  if (h == nullptr) return nullptr;
  size_t old_size = h->size;
  unlink_piece(pool, h);
  PieceHeader* moved = static_cast<PieceHeader*>(realloc(h, sizeof(PieceHeader) + size));
  if (moved == nullptr) {
    link_piece(pool, h);
    return nullptr;
  }
  if (size > old_size) memset(reinterpret_cast<char*>(piece_of(moved)) + old_size, 0, size - old_size);
  moved->size = size;
  link_piece(pool, moved);
  return piece_of(moved);
}

/* Frees one piece of the pool. Null, or a pointer that is not a live piece
** of this pool, is ignored. */
extern "C" void vqmpRelease(vqMemPool* pool, void* piece) {
  if (pool == nullptr || piece == nullptr) return;
  std::lock_guard<std::mutex> guard(pool->mutex);
  PieceHeader* h = checked_header(pool, piece);
  if (h == nullptr) return;
  unlink_piece(pool, h);
  h->magic = 0;
  free(h);
}
