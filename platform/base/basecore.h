/*
** Stand-in for the outside base library (basecore): library start and stop,
** morphed calls, reader/writer locks, events, atomic counters, thread
** pools, thread ids and memory pools.
**
** Everything stands on the C++ standard library: events on a mutex and a
** condition, counters on std::atomic_ref, and one thread pool on
** std::thread, which the workflow's node runner and the server's global
** pool (wirelaunch.h) share. The reader/writer lock stays hand-made over
** std::atomic: its shared holds count in per-thread slots so that readers
** never meet on one cache line, which std::shared_mutex does not give.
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
/* vqmpAlloc flag: the piece's bytes are left as they are, not zeroed. */
#define VQMP_UNZEROED 0x1
void* vqmpAlloc(vqMemPool* pool, size_t size, int flags);
void* vqmpRealloc(vqMemPool* pool, void* piece, size_t size, int flags);
void vqmpRelease(vqMemPool* pool, void* piece);


/* ----------------------------------------------------------------------
** Server start and stop of the base library, events and the process's
** exception and signal handler.
*/

/* Starts the base library for a server whose program directory is
** program_dir (it must exist). 0, or non-zero with the reason in msg. */
int vqbInitialize(const char* program_dir, char* msg, size_t msg_size);
/* Ends one vqbInitialize. */
void vqbShutdown(void);
/* The start-up user path of the process (VQB_USER_PATH of the
** environment, "" when unset). */
const char* vqbStartupUserPath(void);
/* Records a configuration file name of the process; 0, or -1 for an empty
** name (msg tells why). */
int vqbRegisterConfigFile(const char* name, char* msg, size_t msg_size);
/* The library's own start-up after the configuration is known; 0, or -1
** with msg when vqbInitialize has not run. */
int vqbStartup(char* msg, size_t msg_size);

/* An event that one thread posts with a value and others test or wait for.
** A posted event stays posted, waking every waiter, until it is cleared. */
typedef struct vqbEvent vqbEvent;
vqbEvent* vqbEventCreate(void);
void vqbEventDestroy(vqbEvent* event);
/* Posts the event with a value and wakes every waiter. A post of 0 counts
** as posted too: the event then holds the value 1. */
void vqbEventPost(vqbEvent* event, int value);
/* Makes the event unposted again. */
void vqbEventClear(vqbEvent* event);
/* The posted value, or 0 while the event is not posted. */
int vqbEventValue(vqbEvent* event);
/* Waits for the event: at most timeout_ms milliseconds, without limit for a
** negative time-out; 0 only looks. The posted value, or 0 on time-out. */
int vqbEventWait(vqbEvent* event, int timeout_ms);

/* Atomic 32-bit counters, shared by threads without a lock. Every call is a
** sequentially consistent operation on counter->value. */
typedef struct vqAtom {
  int32_t value;
} vqAtom;
/* Adds one; the new value. */
int32_t vqAtomAdd(vqAtom* counter);
/* Subtracts one; the new value. */
int32_t vqAtomSub(vqAtom* counter);
/* The current value. */
int32_t vqAtomGet(vqAtom* counter);
/* Stores value; the value before. */
int32_t vqAtomSet(vqAtom* counter, int32_t value);
/* Stores desired when the counter holds expected; the value before (equal
** to expected when the store took place). */
int32_t vqAtomCompareSet(vqAtom* counter, int32_t expected, int32_t desired);
/* Sets the bits of mask; the new value. */
int32_t vqAtomOr(vqAtom* counter, int32_t mask);

/* Thread pools. The creation record: the minimum threads start at
** creation; another starts while tasks wait and fewer than the maximum run;
** a thread above the minimum ends after idle_usec microseconds without a
** task (0: never). reserved and flags are accepted and not used. */
typedef struct vqTPCreateRecord {
  uint32_t min_threads;
  uint32_t max_threads;
  uint32_t reserved;
  uint64_t idle_usec;
  uint32_t flags;
} vqTPCreateRecord;
typedef struct vqTPool vqTPool;
typedef struct vqTPTask vqTPTask;
typedef struct vqTPDone vqTPDone;
/* A task is a record whose first member points to its table: an unused
** first entry, then the run entry, called once on a pool thread with the
** task, a second argument to ignore and the pool's completion handle. The
** task signals the completion handle when it is done (done->table->
** complete(done)) and may free itself afterwards: the pool does not touch
** the task once the run entry has been called. */
typedef struct vqTPTaskTable {
  void (*unused)(void);
  void (*run)(vqTPTask* task, void* arg, vqTPDone* done);
} vqTPTaskTable;
struct vqTPTask {
  const vqTPTaskTable* table;
};
typedef struct vqTPDoneTable {
  void (*complete)(vqTPDone* done);
} vqTPDoneTable;
struct vqTPDone {
  const vqTPDoneTable* table;
};
/* A pool, or null for a null record, a maximum of 0 or below the minimum,
** or when the minimum threads cannot start. */
vqTPool* vqTPCreate(const vqTPCreateRecord* record);
/* Queues a task (flags 0); 0, or -1 for a null pool or task, a pool being
** destroyed, or when no thread can run it. */
int vqTPEnqueue(vqTPool* pool, vqTPTask* task, int flags);
/* Takes no more tasks, lets the queued and running tasks finish, joins the
** threads and frees the pool. Not to be called from a task of the pool. */
void vqTPDestroy(vqTPool* pool);
/* Completion signals the pool has received (for tests). */
uint64_t vqTPCompletedCount(vqTPool* pool);
/* Waits until the pool has no task queued or running, then ends its
** threads above the minimum at once; the pool stays usable, as made. A
** task that a running one queues is waited for too. Not to be called from
** a task of the pool. */
void vqTPQuiesce(vqTPool* pool);
/* Queues a call of fn(arg) tagged with an owner (any pointer, null for
** none) by which it can be withdrawn while it waits; the call sends no
** completion signal. 0, or -1 as vqTPEnqueue (also for a null fn). */
int vqTPEnqueueCall(vqTPool* pool, void (*fn)(void* arg), void* arg, const void* owner);
/* Withdraws the queued calls of owner (every queued call for a null owner)
** and waits until the running calls of owner (of any owner for null) have
** returned. Not to be called from a call of that owner. */
void vqTPCancel(vqTPool* pool, const void* owner);
/* Keeps at most idle_max threads above the minimum waiting: a thread that
** waits beside idle_max others ends after idle_usec (0, the default: every
** thread above the minimum may end so). */
void vqTPSetIdleMax(vqTPool* pool, uint32_t idle_max);

/* Installs the handler of fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGABRT):
** it calls on_fatal with the signal number, restores the default action and
** raises the signal again. SIGPIPE is ignored for the whole process from
** then on. stop_event is kept for vqbHandlerStopEvent. 0, or errno. */
int vqbInstallHandler(vqbEvent* stop_event, void (*on_fatal)(int signo));
/* Restores the actions that vqbInstallHandler replaced. */
void vqbRemoveHandler(void);
/* The stop event given to the installed handler, or null. */
vqbEvent* vqbHandlerStopEvent(void);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_BASECORE_H */
