/*
** The thread pools of workflow runs, made once per process: the one-thread
** run pool of each job and the engine thread pool of each execution are
** taken from the pools that earlier jobs gave back, idle, of the same
** shape (the same creation record), and given back when the job or the
** execution goes. A host that loads, runs and releases job after job (the
** job runner) so makes its execution threads once, not for every job.
**
** A pool given back is first quiesced (vqTPQuiesce: no task queued or
** running, the threads above its minimum ended), so the next taker finds
** it as new. Bounds: at most WF_POOLS_KEPT pools of one shape are kept;
** one more given back is destroyed. Tested by wf_pools_test.cc.
*/
#ifndef WORKFLOW_MODEL_WF_POOLS_H
#define WORKFLOW_MODEL_WF_POOLS_H

#include "basecore.h"

/* Idle pools of one shape kept for the next takers at most. */
#define WF_POOLS_KEPT 8

/* A pool of the record's shape: a kept one, else vqTPCreate's (null when
** that fails). */
vqTPool* wfTakePool(const vqTPCreateRecord& record);
/* Gives a pool that wfTakePool made for record back: quiesced and kept, or
** destroyed beyond WF_POOLS_KEPT. Not from a task of the pool. */
void wfGivePool(vqTPool* pool, const vqTPCreateRecord& record);
/* The pools kept idle now (for tests). */
size_t wfKeptPools();

#endif /* WORKFLOW_MODEL_WF_POOLS_H */
