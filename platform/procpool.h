/*
** Stand-in for the outside process pool (procpool), start only: the pool
** and its puddles as the POOLING options describe them, with the command
** arguments that each puddle's processes get. Lending processes is not part
** of it yet.
*/
#ifndef PLATFORM_PROCPOOL_H
#define PLATFORM_PROCPOOL_H

#include <stddef.h>

#include "cfgfile.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct pp_pool pp_pool;

/* Creates a pool from the options: POOLING/POOLS names the puddles
** (separated by blanks); POOLING/<puddle>/MAXIMUM_PROCESSES and
** MINIMUM_PROCESSES, when set, are counts of 0 or more; EXE_NAME, when set,
** is a program name without '/'. subject is the account the processes run
** as (null: the server's own). 0 with *out, or -1 with the reason in err. */
int pp_pool_create(vqb_cfg* options, void* subject, pp_pool** out, char* err, size_t err_size);
/* Adds an option and its value to the command arguments of a puddle's
** processes; -1 with err for an unknown puddle or empty option. */
int pp_puddle_add_args(pp_pool* pool, const char* puddle, const char* option, const char* value,
                       char* err, size_t err_size);
/* The command arguments of a puddle joined by blanks; 0, or -1 for an
** unknown puddle. */
int pp_puddle_args(pp_pool* pool, const char* puddle, char* buffer, size_t size);
/* Number of puddles. */
size_t pp_pool_puddle_count(pp_pool* pool);
void pp_pool_destroy(pp_pool* pool);

#ifdef __cplusplus
}
#endif
#endif /* PLATFORM_PROCPOOL_H */
