/*
** Inside the run time: the process-wide thread registry and its lock, which
** the speller subsystem's start makes and its last stop frees.
*/
#ifndef PM_RUNTIME_STATE_H
#define PM_RUNTIME_STATE_H

#include <atomic>

#include "htab.h"
#include "p_track.h"

/* Thread id in "%d" -> thread_instance, plus "<ref_count>" -> u32 count. */
extern std::atomic<htab*> instance_registry;
extern rmutex* registry_lock;

/* Key of the start count in the registry. */
#define P_REF_COUNT_KEY "<ref_count>"

#endif /* PM_RUNTIME_STATE_H */
