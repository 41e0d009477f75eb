/*
** Context moves after a node has finished, the move types that hosts and
** terminate set, and the operations that let held contexts go on.
**
** A context leaves its node on the link whose slot is the node's child
** slot (slot 0 for a skipped node), to the exec node of the same instance
** in the next node; with no such link, or with move type kill, it ends.
** Everything here runs under the job lock; sub-jobs are reached under the
** job's sub-job lock, which is given back before this execution's
** contexts are touched. Tested by exec_run_test.cc.
*/
#include <algorithm>

#include "exec_context.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wfcall.h"

namespace {

/* The execution of every registered sub-job, made when missing. */
std::vector<WEExecImpl*> sub_job_executions(WEJobImpl* job) {
  std::vector<WEExecImpl*> found;
  job->forEachSubJob([&](WEJobImpl* sub) {
    WECallCtx ignored;
    if (WEExecImpl* exec = sub->getExecImpl(&ignored)) found.push_back(exec);
  });
  return found;
}

}  // namespace

bool WEExecImpl::detachContext(WECallCtx* ctx, ExecContext* context) {
  VqbString failure;
  if (!context->setNode(nullptr, stateFile, &failure)) {
    if (ctx) ctx->failed = 1, ctx->message = failure;
    return false;
  }
  return true;
}

bool WEExecImpl::moveContext(WECallCtx* ctx, ExecContext* context) {
  WEExecNodeImpl* node = context->node;
  WEJobNodeImpl* jobNode = node->jobNode();
  VqbString prefix = node->logPrefixAt(logger, 2);
  const char* id = jobNode->id().c_str();
  int instance = (int)node->getInstance();
  int slot = node->childSlot;
  if (jobNode->skipExec == 2) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sSkip node %s(%d) (slot 0)", prefix.c_str(), id, instance);
    node->setState(5, "");
    slot = 0;
  }
  if (context->moveType == WE_MOVE_KILL) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sKill context on node %s(%d)", prefix.c_str(), id, instance);
    return detachContext(ctx, context);
  }
  WEJobNodeImpl* next = nullptr;
  for (const auto& link : jobNode->successors())
    if (link.slot == slot) {
      next = link.node;
      break;
    }
  if (next == nullptr) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sNode %s(%d) moves to empty slot %d. Kill context.", prefix.c_str(),
                 id, instance, slot);
    return detachContext(ctx, context);
  }
  waitingContainers.erase(node);
  forgetWaiting(context);
  /* the next node gets the exec nodes this one has (a fork loop's branches
  ** beyond those that run at once only the one each reaches it with) */
  unsigned count = std::min((unsigned)jobNode->execNodes.size(), branchWindow);
  if (next->execNodes.size() < count && !createExecNodes(ctx, next, count)) return false;
  vq_log_write(logger, 1, __FILE__, __LINE__, "Move context on node %s", id);
  WEExecNodeImpl* target = execNodeOf(ctx, next, (unsigned)instance);
  if (target == nullptr) return false;
  VqbString failure;
  if (!context->setNode(target, stateFile, &failure)) {
    if (ctx) ctx->failed = 1, ctx->message = failure;
    vqbAssertFailure("failed to set context node", __FILE__, __LINE__);
    return false;
  }
  vq_log_write(logger, 1, __FILE__, __LINE__, "Context has moved from %s to %s", id, next->id().c_str());
  if (!context->holdIfNeeded()) context->setState(WE_CONTEXT_ACTIVE);
  return true;
}

bool WEExecImpl::setMoveTypes(WECallCtx* ctx, unsigned moveType, unsigned childMoveType) {
  JobLockScope hold(job);
  for (WEExecImpl* sub : sub_job_executions(job)) sub->setMoveTypes(ctx, moveType, childMoveType);
  for (ExecContext* context : contexts) {
    context->setMoveType(moveType);
    context->setChildMoveType(childMoveType);
  }
  return true;
}

bool WEExecImpl::releaseHeld(ExecContext* context) {
  if (context->state != WE_CONTEXT_HELD) return false;
  if (context->node != nullptr) context->node->reset();
  context->setState(WE_CONTEXT_ACTIVE);
  return true;
}

bool WEExecImpl::step(WECallCtx*) {
  JobLockScope hold(job);
  for (ExecContext* context : contexts)
    if (releaseHeld(context)) return true;
  return false;
}

bool WEExecImpl::resume(WECallCtx* ctx) {
  JobLockScope hold(job);
  for (WEExecImpl* sub : sub_job_executions(job)) sub->resume(ctx);
  for (ExecContext* context : contexts) releaseHeld(context);
  return true;
}
