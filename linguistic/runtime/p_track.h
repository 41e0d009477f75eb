/*
** Tracked allocation and the library's recursive mutex. Every block of the
** linguistic library carries a 16-byte header naming its stripe, its slot
** in that stripe's table and the thread that allocated it, so that a tool
** run can free everything its thread allocated in one sweep (also after the
** tool was ended by an error) and an exported call can keep what it built
** by marking its thread's blocks ownerless. The tracking is split into
** stripes, each with its own table and lock; a thread takes its stripe on
** its first allocation, the threads in turn, so that threads allocating at
** once seldom meet on a lock. A thread's blocks all stand in its stripe,
** where its sweeps find them; a block freed by another thread goes back to
** the stripe it came from. The stripes exist from the speller subsystem's
** first start to its last stop.
*/
#ifndef PM_P_TRACK_H
#define PM_P_TRACK_H

#include <stddef.h>
#include <stdint.h>

#include "syscore.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Owner mark of a block that belongs to no thread any more. */
#define TRACK_ORPHAN 0xFFFFFFFFu
/* The stripes of the tracking. */
#define TRACK_STRIPES 64u

/* The header in front of every tracked block (16 bytes, so that blocks
** keep the C heap's 16-byte alignment). */
typedef struct track_header {
  uint32_t slot;    /* index in its stripe's table */
  uint32_t owner;   /* allocating thread, or TRACK_ORPHAN */
  uint32_t stripe;  /* the stripe whose table holds it */
  uint32_t unused;
} track_header;

/* One stripe's table and lock. Both arrays grow by 256 entries at a time. */
typedef struct track_tab {
  uint32_t busy;          /* the lock: 1 while a thread reads or changes the table */
  track_header** blocks;  /* live blocks by slot, NULL in a free slot */
  uint32_t* free_slots;   /* stack of slots free for reuse */
  uint32_t free_count;
  uint32_t free_capacity;
  uint32_t slot_count;    /* slots ever used */
  uint32_t slot_capacity;
  char apart[64];         /* keeps the next stripe's fields off this one's cache line */
} track_tab;

/* The stripes. */
typedef struct track_set {
  track_tab stripes[TRACK_STRIPES];
} track_set;

/* A mutex that its holder may take again; only the holder releases it. */
typedef struct rmutex {
  np_mutex* outer;  /* held by the owner while it owns the rmutex */
  np_mutex* guard;  /* held briefly around reads and changes of the fields */
  uint32_t depth;   /* nested locks of the owner */
  uint32_t owner;   /* thread id; 0 never owned, 0xFFFFFFFF after the last unlock */
} rmutex;

/* The stripes and the lock of their start and stop, made by the speller
** subsystem's first start. */
extern track_set* track_table;
extern rmutex* track_lock;

/* The calling thread's stripe (where its blocks stand), NULL when the
** tracking is not running. */
track_tab* track_stripe_of_thread(void);
/* The live blocks of every stripe, of owner only unless owner is 0. The
** caller makes sure no thread allocates or frees meanwhile. */
uint32_t track_live_count(uint32_t owner);

/* n bytes, not zeroed; NULL for n = 0. Never NULL otherwise: a failure is
** written to the thread's standard error and ends the protected call. */
void* p_alloc(uint32_t n);
/* p_alloc followed by zero-filling. */
void* p_calloc(uint32_t n);
/* Releases a tracked block (NULL accepted). When the lock cannot be taken
** or the free stack cannot grow the block stays allocated. */
void p_free(void* block);
#define P_ALLOC(n) p_alloc((uint32_t)(n))

/* The tracked allocation itself: NULL when memory or the lock fails. */
void* track_alloc(uint32_t n);
/* p_free of a block known to be non-NULL. */
void track_free(void* block);
/* Pushes a slot on the free stack of stripe t (the caller holds its lock):
** 0, or -100 when the stack cannot grow. */
int track_push_slot(track_tab* t, uint32_t slot);
/* Frees every live block of the calling thread: 0, -101 when the lock
** cannot be taken, -100 (the sweep stops) when the free stack cannot grow. */
int track_free_thread(void);
/* Marks every live block of the calling thread ownerless: 0 or -101. */
int track_orphan_thread(void);

/* Empty stripes (plain C heap), NULL without memory. */
track_set* init_track_table(void);
/* Frees every block still in the stripes, their arrays and locks, and the
** stripes (NULL accepted). */
void rm_track_table(track_set* table);

/* A new rmutex in *out: 0, -100 out of memory, -101 a platform mutex could
** not be made (nothing is left behind). */
int p_rmutex_create(rmutex** out);
/* 0, or -101 when a platform lock failed. */
int p_rmutex_lock(rmutex* m);
/* 0; -101 when the guard cannot be taken; -201 when the calling thread does
** not own the mutex (nothing changes). */
int p_rmutex_unlock(rmutex* m);
/* Destroys both platform mutexes and frees the record (NULL accepted). */
void p_rmutex_destroy(rmutex* m);

/* The calling thread's id as the library records it (never 0 or
** 0xFFFFFFFF for a live thread). */
uint32_t p_thread_id(void);

#ifdef __cplusplus
}
#endif
#endif /* PM_P_TRACK_H */
