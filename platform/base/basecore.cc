/*
** Base library stand-in (basecore): library start and stop counting,
** morphed calls, reader/writer locks with per-thread reader slots, events,
** atomic counters, thread pools over C++ threads, thread ids and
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
#include <chrono>
#include <thread>
#include <cassert>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <vector>

namespace {

std::atomic<int> g_active_starts{0};     /* starts not yet stopped */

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

/* A reader/writer lock whose shared holds do not contend: each thread
** counts its shared holds in one of kReaderSlots cache lines, chosen once
** per thread, and a writer raises its flag and waits for every slot to
** drain. Writers are serialised by a mutex that the exclusive holder keeps.
** A reader that meets a raised flag steps back and waits, unless its thread
** already holds the lock shared (a nested hold must not wait for a writer
** that waits for it). What each thread holds is kept in the thread itself,
** so a release needs no shared bookkeeping either.
**
** The first kOwnedSlots slots belong to one thread each while it lives (the
** thread claims a free one on its first get and gives it back when it
** ends), so only that thread writes the slot's count: a release is a plain
** store, and a get's atomic addition, which also orders the count before
** the look at the writer's flag, meets no other thread on its line.
** Threads that find no free slot share the remaining ones and count there
** with atomic additions and subtractions. */
namespace {

constexpr int kReaderSlots = 64;
constexpr int kOwnedSlots = 56; /* the rest are shared by the other threads */
constexpr int kHeldLocks = 16;  /* locks one thread can hold at once */

struct alignas(64) ReaderSlot {
  std::atomic<int> count{0};
};

struct Hold {
  vqLock* lock;
  int shared;    /* shared holds of this thread */
  int exclusive; /* 1 while this thread holds it exclusive */
};

/* Which owned slots a living thread has claimed. */
std::atomic<bool> g_slot_claimed[kOwnedSlots];
std::atomic<unsigned> g_next_slot{0};

/* What one thread knows of its locks, without a constructor or destructor
** so that reaching it needs no guard: its slot and the holds in use,
** holds[0 .. held). */
struct ThreadLocks {
  int slot;  /* -1 until the first get */
  int owner; /* 1 when the slot is this thread's alone */
  int held;
  uint64_t gets;
  Hold holds[kHeldLocks];
};
thread_local ThreadLocks t_locks = {-1, 0, 0, 0, {}};

/* Gives the thread's owned slot back when the thread ends holding nothing;
** a get after that (from a later destructor of the thread) counts in a
** shared slot. A thread that ends holding a lock keeps its slot, so that
** the count stays where a writer sees it. */
struct SlotReturn {
  ~SlotReturn() {
    ThreadLocks& t = t_locks;
    if (!t.owner || t.held > 0) return;
    g_slot_claimed[t.slot].store(false, std::memory_order_release);
    t.owner = 0;
    t.slot = kOwnedSlots;
  }
};

/* Claims a free owned slot for the thread, else picks a shared one. The
** claim's acquire order lets the thread see the count as the slot's last
** owner left it. */
void slot_choose(ThreadLocks& t) {
  unsigned start = g_next_slot.fetch_add(1, std::memory_order_relaxed);
  for (int i = 0; i < kOwnedSlots; i++) {
    int slot = (int)((start + (unsigned)i) % kOwnedSlots);
    bool free_slot = false;
    if (g_slot_claimed[slot].compare_exchange_strong(free_slot, true, std::memory_order_acquire)) {
      thread_local SlotReturn give_back;
      (void)give_back;
      t.slot = slot;
      t.owner = 1;
      return;
    }
  }
  t.slot = kOwnedSlots + (int)(start % (kReaderSlots - kOwnedSlots));
  t.owner = 0;
}

Hold* hold_find(ThreadLocks& t, vqLock* lock) {
  for (int i = 0; i < t.held; i++)
    if (t.holds[i].lock == lock) return &t.holds[i];
  return nullptr;
}

/* A new empty hold of the lock; none when the thread holds too many. */
Hold* hold_add(ThreadLocks& t, vqLock* lock) {
  if (t.held == kHeldLocks) return nullptr;
  Hold* h = &t.holds[t.held++];
  *h = Hold{lock, 0, 0};
  return h;
}

/* Drops a hold that holds nothing any more; the last hold takes its place. */
void hold_drop(ThreadLocks& t, Hold* h) {
  Hold* last = &t.holds[--t.held];
  if (h != last) *h = *last;
}

/* Waits a little: spins first, then yields, then sleeps briefly. */
void backoff(int* round) {
  if (++*round < 64) return;
  if (*round < 256)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

}  // namespace

struct vqLock {
  ReaderSlot slots[kReaderSlots];
  std::atomic<int> writer{0}; /* raised while a writer holds or drains */
  std::mutex writers;         /* held by the exclusive holder */
};

/* Makes a lock; flags and kind are not used. Returns null on failure. */
extern "C" vqLock* vqLockCreate(int flags, int kind) {
  (void)flags;
  (void)kind;
  return new (std::nothrow) vqLock;
}

/* One shared count more in the thread's slot, ordered before whatever the
** thread reads next. */
static void count_up(std::atomic<int>& count) { count.fetch_add(1, std::memory_order_seq_cst); }

/* One shared count less, after everything the thread did under it. */
static void count_down(const ThreadLocks& t, std::atomic<int>& count) {
  if (t.owner)
    count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_release);
  else
    count.fetch_sub(1, std::memory_order_seq_cst);
}

static int lock_shared(vqLock* lock, ThreadLocks& t, Hold* hold, int wait) {
  std::atomic<int>& count = lock->slots[t.slot].count;
  for (int round = 0;; backoff(&round)) {
    count_up(count);
    if (hold->shared > 0 || lock->writer.load(std::memory_order_seq_cst) == 0) break;
    count_down(t, count);
    if (!wait) return 1;
    while (lock->writer.load(std::memory_order_acquire) != 0) backoff(&round);
  }
  hold->shared++;
  return 0;
}

static int lock_exclusive(vqLock* lock, Hold* hold, int wait) {
  if (hold->shared > 0) return 1; /* no upgrade in place */
  if (wait)
    lock->writers.lock();
  else if (!lock->writers.try_lock())
    return 1;
  lock->writer.store(1, std::memory_order_seq_cst);
  for (ReaderSlot& slot : lock->slots) {
    for (int round = 0; slot.count.load(std::memory_order_seq_cst) != 0; backoff(&round)) {
      if (!wait) {
        lock->writer.store(0, std::memory_order_seq_cst);
        lock->writers.unlock();
        return 1;
      }
    }
  }
  hold->exclusive = 1;
  return 0;
}

/*
** Takes the lock shared (mode 0) or exclusive (mode 1). With wait 1 the call
** blocks until the lock is granted; with wait 0 it returns non-zero at once
** when the lock is busy. Returns 0 when the lock is held; non-zero on a bad
** argument, when busy, when the thread already holds it exclusive, when a
** thread holding it shared asks for it exclusive, or when the thread holds
** too many locks. Every call is counted for the calling thread.
*/
extern "C" int vqLockGet(vqLock* lock, int mode, int wait) {
  ThreadLocks& t = t_locks;
  t.gets++;
  if (lock == nullptr || (mode != VQ_LOCK_SHARED && mode != VQ_LOCK_EXCLUSIVE)) return -1;
  if (t.slot < 0) slot_choose(t);
  Hold* hold = hold_find(t, lock);
  if (hold && hold->exclusive) return -1;
  if (!hold && !(hold = hold_add(t, lock))) return -1;
  int rc = mode == VQ_LOCK_EXCLUSIVE ? lock_exclusive(lock, hold, wait)
                                     : lock_shared(lock, t, hold, wait);
  if (rc != 0 && hold->shared == 0 && !hold->exclusive) hold_drop(t, hold);
  return rc;
}

/* Gives up the hold the calling thread has (its exclusive hold or one
** shared hold). Returns 0, or -1 for a null lock or one the thread does
** not hold. */
extern "C" int vqLockRelease(vqLock* lock) {
  if (lock == nullptr) return -1;
  ThreadLocks& t = t_locks;
  Hold* hold = hold_find(t, lock);
  if (!hold) return -1;
  /* A hold is shared or exclusive, never both. */
  if (hold->exclusive) {
    hold->exclusive = 0;
    lock->writer.store(0, std::memory_order_seq_cst);
    lock->writers.unlock();
    hold_drop(t, hold);
  } else {
    count_down(t, lock->slots[t.slot].count);
    if (--hold->shared == 0) hold_drop(t, hold);
  }
  return 0;
}

/* Frees a lock that nobody holds; null is ignored. */
extern "C" void vqLockDestroy(vqLock* lock) { delete lock; }

/* Number of vqLockGet calls the calling thread has made so far. */
extern "C" uint64_t vqLockGetCount(void) { return t_locks.gets; }

/* ======================================================================
** Thread ids
*/

/* The kernel id of the calling thread, asked of the kernel once per thread:
** locks ask for it on every call. A forked child's thread has an id of its
** own, so the child forgets the one its parent's thread had cached. */
static thread_local uint32_t t_thread_id = 0;

static void forget_thread_id() { t_thread_id = 0; }

static const int k_thread_id_atfork = pthread_atfork(nullptr, nullptr, forget_thread_id);

extern "C" uint32_t vqThreadID(void) {
  (void)k_thread_id_atfork;
  if (t_thread_id == 0) t_thread_id = (uint32_t)gettid();
  return t_thread_id;
}

/* ======================================================================
** Memory pools
**
** A pool cuts its small pieces (up to kSmallMax bytes) from blocks of its
** own, in size classes: a released piece goes onto its class's list and is
** handed out again by the next allocation of that class, so that reading
** and freeing a document takes no call of the heap once the pool has grown
** to its working size. Larger pieces are allocations of their own, linked
** into the pool's list. vqMemPoolDestroy frees the blocks and the large
** pieces, so whatever is still allocated goes with the pool. Every piece
** carries a header naming its pool, so that a piece of another pool is
** refused. Pieces are zeroed when allocated (unless VQMP_UNZEROED), and
** the grown tail is zeroed on reallocation. All of a pool's lists are
** guarded by its lock (clones share pools), held for a few instructions at
** a time.
**
** Under AddressSanitizer the bytes of a block that are not handed out (the
** free room, released pieces, the rest of a piece's class beyond the size
** asked for and a red zone before every header) are poisoned, so that a
** stray access or a second release is reported as for the heap's pieces.
*/

#include <sanitizer/asan_interface.h>

namespace {

/* The red zone before each small piece's header, under AddressSanitizer. */
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = 16;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kRedZone = 16;
#else
constexpr size_t kRedZone = 0;
#endif
#else
constexpr size_t kRedZone = 0;
#endif

constexpr uint32_t kSmallMagic = 0x76717073u; /* a live small piece */
constexpr uint32_t kLargeMagic = 0x7671706cu; /* a live large piece */
constexpr size_t kSmallMax = 8192;            /* the largest small piece */
constexpr uint32_t kClassCount = 36;          /* 16 classes of 16 bytes, then 4 per doubling */
constexpr size_t kFirstBlock = 16384;         /* bytes of a pool's first block */
constexpr size_t kLastBlock = 262144;         /* blocks double up to this */

/* Sits right before every piece's bytes. */
struct alignas(16) PieceHeader {
  vqMemPool* pool; /* owner, checked on release and reallocation */
  uint32_t magic;  /* kSmallMagic or kLargeMagic while handed out, else 0 */
  uint16_t size;   /* small pieces: bytes the caller asked for */
  uint16_t cls;    /* small pieces: the size class */
};
static_assert(sizeof(PieceHeader) == 16, "a header keeps pieces 16-byte aligned");

/* Before the header of a large piece: its place in the pool's list. */
struct alignas(16) LargeHeader {
  LargeHeader* prev;
  LargeHeader* next;
  size_t size; /* bytes the caller asked for */
  PieceHeader head;
};

/* A block of small pieces; the pieces follow it. */
struct alignas(16) Block {
  Block* next;
  size_t bytes; /* of the whole block, this record included */
};

/* The class of a small piece of size bytes: steps of 16 up to 256, then
** four steps per doubling up to kSmallMax. */
inline uint32_t class_of(size_t size) {
  if (size <= 256) return size == 0 ? 0 : (uint32_t)((size - 1) >> 4);
  size_t s = size - 1;
  uint32_t bit = 63 - (uint32_t)__builtin_clzll((unsigned long long)s); /* 8 and up */
  uint32_t step = (uint32_t)(s >> (bit - 2)) & 3u;
  return 16 + (bit - 8) * 4 + step;
}

/* Bytes a piece of class cls can hold. */
inline size_t class_bytes(uint32_t cls) {
  if (cls < 16) return (size_t)(cls + 1) << 4;
  uint32_t bit = 8 + (cls - 16) / 4;
  return (size_t)(5 + (cls - 16) % 4) << (bit - 2);
}

/* Bytes of a block that one piece of class cls takes. */
inline size_t class_stride(uint32_t cls) {
  return kRedZone + sizeof(PieceHeader) + class_bytes(cls);
}

PieceHeader* header_of(void* piece) {
  return reinterpret_cast<PieceHeader*>(static_cast<char*>(piece) - sizeof(PieceHeader));
}

void* piece_of(PieceHeader* h) { return reinterpret_cast<char*>(h) + sizeof(PieceHeader); }

LargeHeader* large_of(PieceHeader* h) {
  return reinterpret_cast<LargeHeader*>(reinterpret_cast<char*>(h) - offsetof(LargeHeader, head));
}

/* A released small piece keeps the next one of its class's list in its
** first bytes. */
PieceHeader*& free_link(PieceHeader* h) { return *static_cast<PieceHeader**>(piece_of(h)); }

/* The lock of a pool's lists. It is held only while a list's head moves
** (and while a new block is made), so a waiter spins on it, yielding after
** a while, rather than going to sleep: taking and giving it back are then
** one atomic exchange and one store. */
class PoolLock {
 public:
  void lock() {
    int spins = 0;
    while (held_.exchange(true, std::memory_order_acquire))
      while (held_.load(std::memory_order_relaxed))
        if (++spins > 100) std::this_thread::yield();
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace

struct vqMemPool {
  PoolLock lock;
  PieceHeader* free_lists[kClassCount] = {}; /* released small pieces by class */
  char* room = nullptr;                      /* the unused bytes of the newest block */
  char* room_end = nullptr;
  Block* blocks = nullptr;                   /* blocks of small pieces, newest first */
  size_t next_block = kFirstBlock;           /* bytes of the next block */
  LargeHeader* large = nullptr;              /* live large pieces, most recent first */
  uint32_t flags = 0;
  uint64_t size_hint = 0;
};

namespace {

/* Links a large piece at the head of the pool's list; the lock is held. */
void link_large(vqMemPool* pool, LargeHeader* l) {
  l->prev = nullptr;
  l->next = pool->large;
  if (pool->large) pool->large->prev = l;
  pool->large = l;
}

/* Unlinks a large piece from the pool's list; the lock is held. */
void unlink_large(vqMemPool* pool, LargeHeader* l) {
  if (l->prev)
    l->prev->next = l->next;
  else
    pool->large = l->next;
  if (l->next) l->next->prev = l->prev;
}

/* The header of a live piece of this pool, or null when piece is not one. */
PieceHeader* checked_header(vqMemPool* pool, void* piece) {
  PieceHeader* h = header_of(piece);
  if ((h->magic != kSmallMagic && h->magic != kLargeMagic) || h->pool != pool) return nullptr;
  return h;
}

/* The bytes a live piece was asked for. */
size_t piece_size(PieceHeader* h) { return h->magic == kSmallMagic ? h->size : large_of(h)->size; }

/* A small piece of class cls, its header not yet filled: a released one of
** the class, or one cut from the newest block (a new block when it has no
** room). Null when memory runs out. */
PieceHeader* small_take(vqMemPool* pool, uint32_t cls) {
  const size_t stride = class_stride(cls);
  std::lock_guard<PoolLock> guard(pool->lock);
  PieceHeader* h = pool->free_lists[cls];
  if (h) {
    ASAN_UNPOISON_MEMORY_REGION(h, stride - kRedZone);
    pool->free_lists[cls] = free_link(h);
    return h;
  }
  if ((size_t)(pool->room_end - pool->room) < stride) {
    size_t bytes = pool->next_block;
    Block* block = static_cast<Block*>(malloc(bytes));
    if (block == nullptr) return nullptr;
    block->next = pool->blocks;
    block->bytes = bytes;
    pool->blocks = block;
    if (pool->next_block < kLastBlock) pool->next_block *= 2;
    pool->room = reinterpret_cast<char*>(block + 1);
    pool->room_end = reinterpret_cast<char*>(block) + bytes;
    ASAN_POISON_MEMORY_REGION(pool->room, (size_t)(pool->room_end - pool->room));
  }
  h = reinterpret_cast<PieceHeader*>(pool->room + kRedZone);
  pool->room += stride;
  ASAN_UNPOISON_MEMORY_REGION(h, stride - kRedZone);
  return h;
}

/* Hands out a small piece of size bytes; the bytes of its class beyond
** size stay out of reach under the sanitizer. */
void* small_alloc(vqMemPool* pool, size_t size, int flags) {
  uint32_t cls = class_of(size);
  PieceHeader* h = small_take(pool, cls);
  if (h == nullptr) return nullptr;
  h->pool = pool;
  h->magic = kSmallMagic;
  h->size = (uint16_t)size;
  h->cls = (uint16_t)cls;
  void* piece = piece_of(h);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(piece) + size, class_bytes(cls) - size);
  if (!(flags & VQMP_UNZEROED)) memset(piece, 0, size);
  return piece;
}

/* Puts a live small piece onto its class's list. */
void small_release(vqMemPool* pool, PieceHeader* h) {
  const uint32_t cls = h->cls;
  ASAN_UNPOISON_MEMORY_REGION(piece_of(h), class_bytes(cls));
  h->magic = 0;
  std::lock_guard<PoolLock> guard(pool->lock);
  free_link(h) = pool->free_lists[cls];
  pool->free_lists[cls] = h;
  ASAN_POISON_MEMORY_REGION(h, class_stride(cls) - kRedZone);
}

/* Hands out a large piece of size bytes, an allocation of its own. */
void* large_alloc(vqMemPool* pool, size_t size, int flags) {
  if (size > SIZE_MAX - sizeof(LargeHeader)) return nullptr;
  const size_t bytes = sizeof(LargeHeader) + size;
  LargeHeader* l =
      static_cast<LargeHeader*>((flags & VQMP_UNZEROED) ? malloc(bytes) : calloc(1, bytes));
  if (l == nullptr) return nullptr;
  l->size = size;
  l->head.pool = pool;
  l->head.magic = kLargeMagic;
  l->head.size = 0;
  l->head.cls = 0;
  std::lock_guard<PoolLock> guard(pool->lock);
  link_large(pool, l);
  return piece_of(&l->head);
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
  for (LargeHeader* l = pool->large; l;) {
    LargeHeader* next = l->next;
    l->head.magic = 0;
    free(l);
    l = next;
  }
  for (Block* b = pool->blocks; b;) {
    Block* next = b->next;
    ASAN_UNPOISON_MEMORY_REGION(b, b->bytes);
    free(b);
    b = next;
  }
  delete pool;
}

/* A zeroed piece of size bytes (a piece of 0 bytes is a valid unique
** pointer) owned by the pool, its bytes left unset with VQMP_UNZEROED; null
** for a null pool or when memory runs out. */
extern "C" void* vqmpAlloc(vqMemPool* pool, size_t size, int flags) {
  if (pool == nullptr) return nullptr;
  return size <= kSmallMax ? small_alloc(pool, size, flags) : large_alloc(pool, size, flags);
}

/* Frees one piece of the pool. Null, or a pointer that is not a live piece
** of this pool, is ignored. */
extern "C" void vqmpRelease(vqMemPool* pool, void* piece) {
  if (pool == nullptr || piece == nullptr) return;
  PieceHeader* h = checked_header(pool, piece);
  if (h == nullptr) return;
  if (h->magic == kSmallMagic) {
    small_release(pool, h);
    return;
  }
  LargeHeader* l = large_of(h);
  {
    std::lock_guard<PoolLock> guard(pool->lock);
    unlink_large(pool, l);
  }
  l->head.magic = 0;
  free(l);
}

/* Resizes a piece of the pool, keeping its contents up to the smaller size
** and zeroing any new tail. A null piece allocates. Returns the (possibly
** moved) piece, or null when memory runs out or piece is not a live piece
** of this pool; the old piece then stays valid. A small piece stays in
** place while its class holds the new size, a large one while it stays
** large; otherwise the contents move to a new piece. */
extern "C" void* vqmpRealloc(vqMemPool* pool, void* piece, size_t size, int flags) {
  if (piece == nullptr) return vqmpAlloc(pool, size, flags);
  if (pool == nullptr) return nullptr;
  PieceHeader* h = checked_header(pool, piece);
  if (h == nullptr) return nullptr;
  const size_t old_size = piece_size(h);
  char* bytes = static_cast<char*>(piece);
  if (h->magic == kSmallMagic && size <= class_bytes(h->cls)) {
    const size_t room = class_bytes(h->cls);
    ASAN_UNPOISON_MEMORY_REGION(bytes, room);
    if (size > old_size) memset(bytes + old_size, 0, size - old_size);
    ASAN_POISON_MEMORY_REGION(bytes + size, room - size);
    h->size = (uint16_t)size;
    return piece;
  }
  if (h->magic == kLargeMagic && size > kSmallMax) {
    if (size > SIZE_MAX - sizeof(LargeHeader)) return nullptr;
    /* The piece is out of the list while it moves: the heap's copy is
    ** made without the lock. */
    LargeHeader* l = large_of(h);
    {
      std::lock_guard<PoolLock> guard(pool->lock);
      unlink_large(pool, l);
    }
    LargeHeader* moved = static_cast<LargeHeader*>(realloc(l, sizeof(LargeHeader) + size));
    if (moved != nullptr) {
      char* bytes_moved = static_cast<char*>(piece_of(&moved->head));
      if (size > old_size) memset(bytes_moved + old_size, 0, size - old_size);
      moved->size = size;
    }
    std::lock_guard<PoolLock> guard(pool->lock);
    link_large(pool, moved != nullptr ? moved : l);
    return moved != nullptr ? piece_of(&moved->head) : nullptr;
  }
  void* fresh = vqmpAlloc(pool, size, VQMP_UNZEROED);
  if (fresh == nullptr) return nullptr;
  const size_t kept = size < old_size ? size : old_size;
  memcpy(fresh, piece, kept);
  if (size > kept) memset(static_cast<char*>(fresh) + kept, 0, size - kept);
  vqmpRelease(pool, piece);
  return fresh;
}

/* ======================================================================
** Server start and stop, events, fatal-signal handler
*/

#include <errno.h>
#include <signal.h>

#include <new>

#include <condition_variable>

/* Starts the library for the program directory; see vqbbInitialize. */
extern "C" int vqbInitialize(const char* program_dir, char* msg, size_t msg_size) {
  return vqbbInitialize(program_dir, msg, msg_size);
}

extern "C" void vqbShutdown(void) { vqbbTerminate(); }

extern "C" int vqbRegisterConfigFile(const char* name, char* msg, size_t msg_size) {
  if (name == nullptr || name[0] == '\0') {
    set_message(msg, msg_size, "%s", "A configuration file needs a name.");
    return -1;
  }
  set_message(msg, msg_size, "%s", "");
  return 0;
}

extern "C" int vqbStartup(char* msg, size_t msg_size) {
  if (vqbbActiveCount() <= 0) {
    set_message(msg, msg_size, "%s", "The base library has not been initialized.");
    return -1;
  }
  set_message(msg, msg_size, "%s", "");
  return 0;
}

struct vqbEvent {
  std::mutex mutex;
  std::condition_variable posted;
  std::atomic<int> value{0};
};

extern "C" vqbEvent* vqbEventCreate(void) { return new (std::nothrow) vqbEvent; }

extern "C" void vqbEventDestroy(vqbEvent* event) { delete event; }

extern "C" void vqbEventPost(vqbEvent* event, int value) {
  if (event == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(event->mutex);
    event->value.store(value != 0 ? value : 1);
  }
  event->posted.notify_all();
}

extern "C" void vqbEventClear(vqbEvent* event) {
  if (event == nullptr) return;
  std::lock_guard<std::mutex> hold(event->mutex);
  event->value.store(0);
}

extern "C" int vqbEventValue(vqbEvent* event) {
  return event != nullptr ? event->value.load() : 0;
}

/* A posted event or a zero time-out answers without a lock or a system
** call: the server's loop tests its stop event on every tick. */
extern "C" int vqbEventWait(vqbEvent* event, int timeout_ms) {
  if (event == nullptr) return 0;
  int posted = event->value.load();
  if (posted != 0 || timeout_ms == 0) return posted;
  std::unique_lock<std::mutex> hold(event->mutex);
  auto is_posted = [event] { return event->value.load() != 0; };
  if (timeout_ms < 0)
    event->posted.wait(hold, is_posted);
  else
    event->posted.wait_for(hold, std::chrono::milliseconds(timeout_ms), is_posted);
  return event->value.load();
}

/* ======================================================================
** Atomic counters
*/

/* The counters are plain 32-bit integers of the C interface, reached
** through std::atomic_ref (sequentially consistent). */
namespace {
std::atomic_ref<int32_t> atom(vqAtom* counter) { return std::atomic_ref<int32_t>(counter->value); }
}  // namespace

/* The new values wrap as the counter does (no signed overflow). */
extern "C" int32_t vqAtomAdd(vqAtom* counter) {
  return (int32_t)((uint32_t)atom(counter).fetch_add(1) + 1u);
}

extern "C" int32_t vqAtomSub(vqAtom* counter) {
  return (int32_t)((uint32_t)atom(counter).fetch_sub(1) - 1u);
}

extern "C" int32_t vqAtomGet(vqAtom* counter) { return atom(counter).load(); }

extern "C" int32_t vqAtomSet(vqAtom* counter, int32_t value) { return atom(counter).exchange(value); }

extern "C" int32_t vqAtomCompareSet(vqAtom* counter, int32_t expected, int32_t desired) {
  atom(counter).compare_exchange_strong(expected, desired);
  return expected; /* the value found, whether or not it was replaced */
}

extern "C" int32_t vqAtomOr(vqAtom* counter, int32_t mask) { return atom(counter).fetch_or(mask) | mask; }

/* ======================================================================
** Thread pools
**
** One queue under one mutex, over C++ threads: the workflow's node runner
** and the server's global pool both run here. Threads wait on a condition
** for tasks; a thread above the minimum that waited idle_usec without a
** task (beside more than idle_max others, when that is set) ends and leaves
** its std::thread on the finished list, which the next enqueue or the
** destruction joins. Destruction sets stopping: the threads drain the queue
** and end when it is empty, so no queued task is dropped. Calls queued with
** an owner are counted while they run, so that a cancel can wait for them.
*/

/* The completion handle: the interface record first, then the counter it
** adds to. */
struct vqTPDoneImpl {
  vqTPDone base;
  std::atomic<uint64_t>* completed;
};

/* A queued call: a task record of its own (k_call_table), freed once it
** has run or been withdrawn. */
struct vqTPCall {
  vqTPTask base;
  void (*fn)(void* arg);
  void* arg;
  const void* owner;
};

struct vqTPool {
  vqTPDoneImpl done;               /* the completion handle given to tasks */
  std::mutex mutex;
  std::condition_variable work;    /* a task was queued, or stopping */
  std::condition_variable returned; /* a call returned (for cancels) */
  std::deque<vqTPTask*> queue;
  std::map<uint64_t, std::thread> threads; /* running threads by number */
  std::vector<std::thread> finished;       /* ended threads not yet joined */
  std::map<const void*, uint32_t> running_calls; /* by owner */
  uint64_t next_id = 0;
  uint32_t min_threads = 0, max_threads = 0;
  uint32_t idle_max = 0;           /* 0: no bound */
  uint64_t idle_usec = 0;
  uint32_t idle = 0;               /* threads waiting for a task */
  uint32_t running = 0;            /* tasks and calls being run */
  bool stopping = false;
  bool trimming = false;           /* threads above the minimum end (vqTPQuiesce) */
  std::atomic<uint64_t> completed{0};
};

namespace {

void tp_complete(vqTPDone* done) {
  reinterpret_cast<vqTPDoneImpl*>(done)->completed->fetch_add(1);
}

const vqTPDoneTable k_tp_done_table = {tp_complete};

/* The run entry of a call: runs it and frees the record. */
void tp_call_run(vqTPTask* task, void*, vqTPDone*) {
  vqTPCall* call = reinterpret_cast<vqTPCall*>(task);
  call->fn(call->arg);
  delete call;
}

const vqTPTaskTable k_call_table = {nullptr, tp_call_run};

void tp_worker(vqTPool* pool, uint64_t id);

/* Starts one thread; false when the system refuses. Called with the
** pool's mutex held. */
bool tp_start_thread(vqTPool* pool) {
  uint64_t id = pool->next_id++;
  try {
    pool->threads.emplace(id, std::thread(tp_worker, pool, id));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

/* Whether a waiting thread may end on its time-out. Called with the mutex
** held, the thread counted among the idle ones. */
bool tp_may_end(const vqTPool* pool) {
  return pool->idle_usec != 0 && pool->threads.size() > pool->min_threads &&
         (pool->idle_max == 0 || pool->idle > pool->idle_max);
}

/* Whether a waiting thread is to end now: the pool is trimmed to its
** minimum. Called with the mutex held. */
bool tp_trimmed(const vqTPool* pool) { return pool->trimming && pool->threads.size() > pool->min_threads; }

void tp_worker(vqTPool* pool, uint64_t id) {
  std::unique_lock<std::mutex> hold(pool->mutex);
  for (;;) {
    if (pool->queue.empty()) {
      if (pool->stopping || tp_trimmed(pool)) break;
      pool->idle++;
      bool timed_out = false;
      auto woken = [pool] { return !pool->queue.empty() || pool->stopping || tp_trimmed(pool); };
      if (tp_may_end(pool))
        timed_out = !pool->work.wait_for(hold, std::chrono::microseconds(pool->idle_usec), woken);
      else
        pool->work.wait(hold, woken);
      bool end = (timed_out && tp_may_end(pool)) || (pool->queue.empty() && tp_trimmed(pool));
      pool->idle--;
      if (end) break;
      continue;
    }
    vqTPTask* task = pool->queue.front();
    pool->queue.pop_front();
    pool->running++;
    if (task->table != &k_call_table) {
      hold.unlock();
      task->table->run(task, nullptr, &pool->done.base);
      hold.lock();
      pool->running--;
      pool->returned.notify_all();
      continue;
    }
    /* A call counts as running from the moment it leaves the queue. */
    const void* owner = reinterpret_cast<vqTPCall*>(task)->owner;
    pool->running_calls[owner]++;
    hold.unlock();
    tp_call_run(task, nullptr, nullptr);
    hold.lock();
    pool->running--;
    auto it = pool->running_calls.find(owner);
    if (--it->second == 0) pool->running_calls.erase(it);
    pool->returned.notify_all();
  }
  /* Leave the thread object for a later join; the destruction waits until
  ** every thread has left the running map. */
  auto it = pool->threads.find(id);
  pool->finished.push_back(std::move(it->second));
  pool->threads.erase(it);
  pool->work.notify_all();
}

/* Joins the threads that have ended. Called without the mutex. */
void tp_join(std::vector<std::thread>& ended) {
  for (auto& t : ended)
    if (t.joinable()) t.join();
  ended.clear();
}

/* Queues a task; 0, or -1 when the pool is stopping or no thread at all
** could take it. */
int tp_enqueue(vqTPool* pool, vqTPTask* item) {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> hold(pool->mutex);
    if (pool->stopping) return -1;
    pool->queue.push_back(item);
    if (pool->queue.size() > pool->idle && pool->threads.size() < pool->max_threads &&
        !tp_start_thread(pool) && pool->threads.empty()) {
      pool->queue.pop_back(); /* no thread at all could take it */
      return -1;
    }
    ended.swap(pool->finished);
  }
  pool->work.notify_one();
  tp_join(ended);
  return 0;
}

}  // namespace

extern "C" vqTPool* vqTPCreate(const vqTPCreateRecord* record) {
  if (record == nullptr || record->max_threads == 0 || record->max_threads < record->min_threads)
    return nullptr;
  vqTPool* pool = new (std::nothrow) vqTPool;
  if (pool == nullptr) return nullptr;
  pool->done.base.table = &k_tp_done_table;
  pool->done.completed = &pool->completed;
  pool->min_threads = record->min_threads;
  pool->max_threads = record->max_threads;
  pool->idle_usec = record->idle_usec;
  bool ok = true;
  {
    std::lock_guard<std::mutex> hold(pool->mutex);
    for (uint32_t i = 0; ok && i < record->min_threads; i++) ok = tp_start_thread(pool);
  }
  if (!ok) {
    vqTPDestroy(pool);
    return nullptr;
  }
  return pool;
}

extern "C" int vqTPEnqueue(vqTPool* pool, vqTPTask* task, int flags) {
  (void)flags;
  if (pool == nullptr || task == nullptr || task->table == nullptr || task->table->run == nullptr)
    return -1;
  return tp_enqueue(pool, task);
}

extern "C" int vqTPEnqueueCall(vqTPool* pool, void (*fn)(void* arg), void* arg, const void* owner) {
  if (pool == nullptr || fn == nullptr) return -1;
  vqTPCall* call = new (std::nothrow) vqTPCall{{&k_call_table}, fn, arg, owner};
  if (call == nullptr) return -1;
  int rc = tp_enqueue(pool, &call->base);
  if (rc != 0) delete call;
  return rc;
}

extern "C" void vqTPCancel(vqTPool* pool, const void* owner) {
  if (pool == nullptr) return;
  std::unique_lock<std::mutex> hold(pool->mutex);
  for (auto it = pool->queue.begin(); it != pool->queue.end();) {
    vqTPCall* call = (*it)->table == &k_call_table ? reinterpret_cast<vqTPCall*>(*it) : nullptr;
    if (call != nullptr && (owner == nullptr || call->owner == owner)) {
      delete call;
      it = pool->queue.erase(it);
    } else {
      ++it;
    }
  }
  pool->returned.wait(hold, [pool, owner] {
    return owner == nullptr ? pool->running_calls.empty() : pool->running_calls.count(owner) == 0;
  });
}

extern "C" void vqTPSetIdleMax(vqTPool* pool, uint32_t idle_max) {
  if (pool == nullptr) return;
  std::lock_guard<std::mutex> hold(pool->mutex);
  pool->idle_max = idle_max;
}

extern "C" void vqTPDestroy(vqTPool* pool) {
  if (pool == nullptr) return;
  std::vector<std::thread> ended;
  {
    std::unique_lock<std::mutex> hold(pool->mutex);
    pool->stopping = true;
    pool->work.notify_all();
    pool->work.wait(hold, [pool] { return pool->threads.empty(); });
    ended.swap(pool->finished);
  }
  tp_join(ended);
  delete pool;
}

extern "C" void vqTPQuiesce(vqTPool* pool) {
  if (pool == nullptr) return;
  std::vector<std::thread> ended;
  {
    std::unique_lock<std::mutex> hold(pool->mutex);
    pool->returned.wait(hold, [pool] { return pool->queue.empty() && pool->running == 0; });
    pool->trimming = true;
    pool->work.notify_all();
    pool->work.wait(hold, [pool] { return pool->threads.size() <= pool->min_threads || !pool->queue.empty(); });
    pool->trimming = false;
    ended.swap(pool->finished);
  }
  tp_join(ended);
}

extern "C" uint64_t vqTPCompletedCount(vqTPool* pool) {
  return pool != nullptr ? pool->completed.load() : 0;
}

namespace {

const int k_fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
constexpr int k_fatal_count = sizeof k_fatal_signals / sizeof k_fatal_signals[0];

struct sigaction g_saved_fatal[k_fatal_count]; /* actions before the install */
struct sigaction g_saved_pipe;
std::atomic<bool> g_handler_installed{false};
std::atomic<vqbEvent*> g_handler_event{nullptr};
void (*volatile g_on_fatal)(int) = nullptr;

/* Tells the owner, then lets the signal take its default course. */
void fatal_signal(int signo) {
  void (*report)(int) = g_on_fatal;
  if (report != nullptr) report(signo);
  signal(signo, SIG_DFL);
  raise(signo);
}

}  // namespace

extern "C" int vqbInstallHandler(vqbEvent* stop_event, void (*on_fatal)(int signo)) {
  if (g_handler_installed.exchange(true)) return EBUSY;
  g_on_fatal = on_fatal;
  g_handler_event.store(stop_event);
  struct sigaction act;
  memset(&act, 0, sizeof act);
  act.sa_handler = fatal_signal;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESETHAND;
  for (int i = 0; i < k_fatal_count; i++) {
    if (sigaction(k_fatal_signals[i], &act, &g_saved_fatal[i]) != 0) {
      int err = errno;
      while (--i >= 0) sigaction(k_fatal_signals[i], &g_saved_fatal[i], nullptr);
      g_handler_installed.store(false);
      return err;
    }
  }
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &g_saved_pipe);
  return 0;
}

/* SIGPIPE stays ignored: the process may still hold sockets. */
extern "C" void vqbRemoveHandler(void) {
  if (!g_handler_installed.exchange(false)) return;
  for (int i = 0; i < k_fatal_count; i++) sigaction(k_fatal_signals[i], &g_saved_fatal[i], nullptr);
  g_on_fatal = nullptr;
  g_handler_event.store(nullptr);
}

extern "C" vqbEvent* vqbHandlerStopEvent(void) { return g_handler_event.load(); }

extern "C" const char* vqbStartupUserPath(void) {
  const char* path = getenv("VQB_USER_PATH");
  return path != nullptr ? path : "";
}
