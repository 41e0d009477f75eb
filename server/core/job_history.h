/*
** The job run history database (table JobRunHistory_v2 in the file
** "jobrunhist2.db" of the work root). It holds the row of every job from
** its acceptance until it ends, and with ZMSERVER/JOBS_KEEP_HISTORY the
** final rows of finished jobs. Without a database (a core without its
** path) every entry does nothing and succeeds.
*/
#ifndef SERVER_CORE_JOB_HISTORY_H
#define SERVER_CORE_JOB_HISTORY_H

#include <stdint.h>

#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

struct done_job;
struct run_job;
struct job_input;

/* Creates the database and its table; 0 or -1. */
int history_create(zns_core* core);
/* Opens the database and appends its rows to the finished list (without a
** kept history only the rows of jobs that had not ended); 0 or -1. */
int history_load(zns_core* core);
/* Stores the row of a job the server has just accepted, before its answer
** goes out: the row of a job that has not ended (state 0, finish time 0).
** 0 or -1. */
int history_accept(job_mgr* mgr, struct run_job* job);
/* Stores the row of a finished job in place of its row of acceptance;
** without a kept history the row of acceptance goes instead. 0 or -1. */
int history_insert(job_mgr* mgr, struct done_job* done);
/* Writes the finish time and final state of an entry to its row; 0 or -1. */
int history_mark_ended(job_mgr* mgr, struct done_job* done);
/* Deletes the rows of a job; 0 or -1. */
int history_delete(job_mgr* mgr, struct done_job* done, uint32_t rid);
/* Closes the database when one is open. */
void history_close(job_mgr* mgr);
/* Prepares the insert and delete statements on the database (a sqlite3);
** 0 or -1, keeping what was prepared. */
int history_prepare(job_mgr* mgr, void* database);
/* The META_LENS and META_VALS texts of count pairs, heap texts the caller
** frees (null when memory ran out). */
void history_meta_build(int32_t count, const struct job_input* pairs, char** lens, char** vals);
/* Restores the pairs of a job from the two texts: 0, -1 (malformed; a
** length running past the values is malformed) or -2 (out of memory). The
** pairs made so far stay in the job, which frees them. */
int history_meta_parse(const char* lens, const char* vals, struct run_job* job);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_JOB_HISTORY_H */
