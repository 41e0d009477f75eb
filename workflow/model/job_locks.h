/*
** The two ways an operation of the job model holds its job, as scopes:
**   - JobLockScope: the job lock ("run lock") for the whole call. The lock is
**     taken by the outermost scope of a thread only, so an operation that
**     holds it may call others that take it again (the graph walks of a
**     change-guarded call, the execution reading the job from inside a
**     locked call).
**   - JobChangeScope: the change guard, which admits one changer and
**     refuses any other at once with message 1624. It is not re-entrant: a
**     call that holds it changes the model through the unguarded forms.
** Both are defined in impl_we_job.cc beside the job.
*/
#ifndef WORKFLOW_MODEL_JOB_LOCKS_H
#define WORKFLOW_MODEL_JOB_LOCKS_H

#include "wecursor.h"

class WEJobImpl;

/* Holds the job lock of job (null: nothing) until the scope ends. */
class JobLockScope {
 public:
  explicit JobLockScope(WEJobImpl* job);
  ~JobLockScope();
  JobLockScope(const JobLockScope&) = delete;
  JobLockScope& operator=(const JobLockScope&) = delete;

 private:
  WEJobImpl* job_;
  bool taken_; /* this scope took the lock (it was not held by the thread) */
};

/* Takes the change guard of job; held() tells whether it was granted (ctx
** has message 1624 otherwise). A null job grants nothing and reports
** nothing. The guard is given back when the scope ends. */
class JobChangeScope {
 public:
  JobChangeScope(WEJobImpl* job, WECallCtx* ctx);
  ~JobChangeScope();
  JobChangeScope(const JobChangeScope&) = delete;
  JobChangeScope& operator=(const JobChangeScope&) = delete;
  bool held() const { return held_; }

 private:
  WEJobImpl* job_;
  bool held_;
};

#endif /* WORKFLOW_MODEL_JOB_LOCKS_H */
