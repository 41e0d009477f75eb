/*
** Tracked allocation and the library's recursive mutex. Every block of the
** linguistic library carries an 8-byte header naming its slot in one
** process-wide table and the thread that allocated it, so that a tool run
** can free everything its thread allocated in one sweep (also after the tool
** was ended by an error) and an exported call can keep what it built by
** marking its thread's blocks ownerless. The table exists from the speller
** subsystem's first start to its last stop.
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

/* The header in front of every tracked block. */
typedef struct track_header {
  uint32_t slot;   /* index in the tracking table */
  uint32_t owner;  /* allocating thread, or TRACK_ORPHAN */
} track_header;

/* The tracking table. Both arrays grow by 256 entries at a time. */
typedef struct track_tab {
  track_header** blocks;  /* live blocks by slot, NULL in a free slot */
  uint32_t* free_slots;   /* stack of slots free for reuse */
  uint32_t free_count;
  uint32_t free_capacity;
  uint32_t slot_count;    /* slots ever used */
  uint32_t slot_capacity;
} track_tab;

/* A mutex that its holder may take again; only the holder releases it. */
typedef struct rmutex {
  np_mutex* outer;  /* held by the owner while it owns the rmutex */
  np_mutex* guard;  /* held briefly around reads and changes of the fields */
  uint32_t depth;   /* nested locks of the owner */
  uint32_t owner;   /* thread id; 0 never owned, 0xFFFFFFFF after the last unlock */
} rmutex;

/* The table and its lock, made by the speller subsystem's first start. */
extern track_tab* track_table;
extern rmutex* track_lock;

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
/* Pushes a slot on the free stack (the caller holds track_lock): 0, or -100
** when the stack cannot grow. */
int track_push_slot(uint32_t slot);
/* Frees every live block of the calling thread: 0, -101 when the lock
** cannot be taken, -100 (the sweep stops) when the free stack cannot grow. */
int track_free_thread(void);
/* Marks every live block of the calling thread ownerless: 0 or -101. */
int track_orphan_thread(void);

/* An empty tracking table (plain C heap), NULL without memory. */
track_tab* init_track_table(void);
/* Frees every block still in the table, its arrays and the table. */
void rm_track_table(track_tab* table);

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
