/*
** The batch and profile job manager: start, the monitor tick's reaping of
** ended and expired jobs, shutdown, and the renaming aside of an old file.
*/
#ifndef SERVER_CORE_JOB_MGR_H
#define SERVER_CORE_JOB_MGR_H

#include "server_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Starts the job manager; 0 or a negative server code. */
int job_mgr_init(job_mgr* mgr, zns_core* core);
/* Finishes at most one ended job or purges one expired finished job. */
void job_reap(job_mgr* mgr);
/* Empties the queue and ends running jobs; accepts a zero-filled record. */
void job_mgr_shutdown(job_mgr* mgr);

/* Gives dir + name, when it exists, a new unique name in dir. 0 (also when
** there is nothing to rename) or a negative code, each failure logged. */
int file_backup_rename(const char* dir, const char* name);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOB_MGR_H */
