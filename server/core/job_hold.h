/*
** Scopes over the job manager's bjl and a run_job's reference count, for
** the job manager and the request back ends on top of it (C++ only). A
** hold releases its lock and a reference drops its count on every path
** out of the scope.
*/
#ifndef SERVER_CORE_JOB_HOLD_H
#define SERVER_CORE_JOB_HOLD_H

#include "job_mgr.h"

/* Holds the bjl in one mode for a scope. */
class bjl_hold {
 public:
  bjl_hold(vqLock* lock, int mode) : lock_(lock) { vqLockGet(lock_, mode, 1); }
  ~bjl_hold() { release(); }
  void release() {
    if (lock_ != nullptr) vqLockRelease(lock_);
    lock_ = nullptr;
  }
  bjl_hold(const bjl_hold&) = delete;
  bjl_hold& operator=(const bjl_hold&) = delete;

 private:
  vqLock* lock_;
};

/* A reference on a run_job, dropped on every path out of the scope. */
class job_ref {
 public:
  job_ref() = default;
  ~job_ref() { reset(); }
  void take(run_job* job) {
    reset();
    job_ref_take(job);
    job_ = job;
  }
  void reset() {
    if (job_ != nullptr) job_ref_drop(job_);
    job_ = nullptr;
  }
  run_job* get() const { return job_; }
  job_ref(const job_ref&) = delete;
  job_ref& operator=(const job_ref&) = delete;

 private:
  run_job* job_ = nullptr;
};

#endif /* SERVER_CORE_JOB_HOLD_H */
