/*
** Base library stand-in (basecore): library start and stop counting,
** morphed calls, reader/writer locks with per-thread reader slots, thread ids and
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
#include <mutex>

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
** ends), so only that thread writes the slot's count: a shared get is one
** atomic exchange, which also orders the count before the look at the
** writer's flag, and a release is a plain store. Threads that find no free
** slot share the remaining ones and count there with atomic additions. */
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
static void count_up(const ThreadLocks& t, std::atomic<int>& count) {
  if (t.owner)
    (void)count.exchange(count.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
  else
    count.fetch_add(1, std::memory_order_seq_cst);
}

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
    count_up(t, count);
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
** pointer) owned by the pool, its bytes left unset with VQMP_UNZEROED; null
** for a null pool or when memory runs out. */
extern "C" void* vqmpAlloc(vqMemPool* pool, size_t size, int flags) {
  if (pool == nullptr || size > SIZE_MAX - sizeof(PieceHeader)) return nullptr;
  const size_t bytes = sizeof(PieceHeader) + size;
  PieceHeader* h =
      static_cast<PieceHeader*>((flags & VQMP_UNZEROED) ? malloc(bytes) : calloc(1, bytes));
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

extern "C" int vqbEventValue(vqbEvent* event) {
  return event != nullptr ? event->value.load() : 0;
}

/* A posted event or a zero time-out answers without a lock or a system
** call: the server's loop tests its stop event on every tick. */
extern "C" int vqbEventWait(vqbEvent* event, int timeout_ms) {
  if (event == nullptr) return 0;
  int posted = event->value.load();
  if (posted != 0 || timeout_ms <= 0) return posted;
  std::unique_lock<std::mutex> hold(event->mutex);
  event->posted.wait_for(hold, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                         [event] { return event->value.load() != 0; });
  return event->value.load();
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
