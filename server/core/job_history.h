/*
** The job run history database's entries as the job manager calls them.
** Until the history is stored they do nothing and succeed, which is also
** what they do when no history is kept (ZMSERVER/JOBS_KEEP_HISTORY off).
*/
#ifndef SERVER_CORE_JOB_HISTORY_H
#define SERVER_CORE_JOB_HISTORY_H

#include <stdint.h>

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

struct done_job;

/* Creates the database and its table; 0 or -1. */
int history_create(zns_core* core);
/* Opens the database and appends its rows to the finished list; 0 or -1. */
int history_load(zns_core* core);
/* Stores the row of a finished job; 0 or -1. */
int history_insert(job_mgr* mgr, struct done_job* done);
/* Deletes the rows of a finished job; 0 or -1. */
int history_delete(job_mgr* mgr, struct done_job* done, uint32_t rid);
/* Closes the database when one is open. */
void history_close(job_mgr* mgr);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOB_HISTORY_H */
