/*
** Job run history: no database is kept yet, so every entry succeeds
** without doing anything.
*/
#include "job_history.h"

extern "C" int history_create(zns_core* core) {
  (void)core;
  return 0;
}

extern "C" int history_load(zns_core* core) {
  (void)core;
  return 0;
}

extern "C" int history_insert(job_mgr* mgr, struct done_job* done) {
  (void)mgr;
  (void)done;
  return 0;
}

extern "C" int history_delete(job_mgr* mgr, struct done_job* done, uint32_t rid) {
  (void)mgr;
  (void)done;
  (void)rid;
  return 0;
}

extern "C" void history_close(job_mgr* mgr) { (void)mgr; }
