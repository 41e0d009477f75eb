/*
** The recycling pools of automata that pool_set2 keeps in its slots 1 and
** 2, and their releases, which the automaton layer registers there.
*/
#ifndef PM_FSO_POOL_H
#define PM_FSO_POOL_H

#include <stdint.h>

#include "containers.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct fso_pool {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t count;
  parr* items;    /* FSOBJECTs */
  dstr* in_use;   /* one mark per item */
  dstr* second;
  parr* blocks;   /* blocks freed with the pool */
  parr* spare;
} fso_pool;

fso_pool* init_fso_pool(void);
void rm_fso_pool(void* pool);
void rm_fso9997_pool(void* pool);
/* Puts both releases into pool_set2's table. */
void register_fso_pools(void);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSO_POOL_H */
