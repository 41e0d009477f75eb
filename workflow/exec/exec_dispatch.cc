/*
** The dispatch pass of a run: a walk over the contexts in list order that
** starts ready nodes, leaves running ones alone, moves contexts on from
** completed nodes and applies the error behaviour of failed ones; then the
** contexts left without a node end their branch and are removed. A failed
** start, a failed move or a failure under the terminate behaviour cancels
** every running node and removes every context (cancelAll), and the pass
** answers false so that the run ends failed.
**
** What a pass walks. A visit changes something only at a context that
** stands at a ready, completed or failed node (or one that is skipped), and
** after every visit that acts, the node or the context changes again. So a
** pass visits only the contexts that are due: those whose node changed
** state (on any thread: the exec node tells its execution, nodeChanged)
** or that changed themselves (a new node, a new state) since their last
** visit, in list order as the whole walk would meet them. A context that
** becomes due during the pass is visited in this pass when the walk has not
** reached it yet, else in the next one, as in a walk of the list. The
** contexts left without a node are kept the same way (contextIdle). A pass
** so costs what is due, not what is running or waiting: a run of many
** branches, or of containers nested deep, dispatches in time linear in its
** nodes.
**
** The pass runs on the job's run thread under the job lock and never
** waits; it posts the wake-up event at most once, after its first move, so
** that the run loop passes again at once. Tested by exec_run_test.cc.
*/
#include <string.h>

#include <algorithm>
#include <mutex>

#include "exec_context.h"
#include "engine_exec.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

/* Error behaviours of jobs and nodes. */
enum { WE_ERROR_NOT_SET = 0, WE_ERROR_TERMINATE = 1, WE_ERROR_IGNORE = 2, WE_ERROR_ABORT_CONTEXT = 3 };

}  // namespace

void WEExecImpl::registerContainer(ExecContext* ctx) {
  WEExecNodeImpl* node = ctx->node;
  if (node == nullptr) return;
  VqbString type = node->asPlugin()->getNodeType();
  if ((type == VqbString("FORK") || type == VqbString("FORKLOOP")) && waitingContainers.emplace(node, ctx).second)
    ctx->waitingAt = node;
}

void WEExecImpl::forgetWaiting(ExecContext* ctx) {
  if (ctx == nullptr || ctx->waitingAt == nullptr) return;
  auto entry = waitingContainers.find(ctx->waitingAt);
  if (entry != waitingContainers.end() && entry->second == ctx) waitingContainers.erase(entry);
  ctx->waitingAt = nullptr;
}

/* ---- what is due ------------------------------------------------------------------------------- */

void WEExecImpl::markDue(ExecContext* ctx) {
  if (!ctx->listed) return;
  if (inPass && ctx->seq > passAt) dueNow.emplace(ctx->seq, ctx);
  else dueNext.emplace(ctx->seq, ctx);
}

void WEExecImpl::contextIdle(ExecContext* ctx) {
  if (ctx->listed) idleContexts.emplace(ctx->seq, ctx);
}

void WEExecImpl::forgetDue(ExecContext* ctx) {
  dueNow.erase({ctx->seq, ctx});
  dueNext.erase({ctx->seq, ctx});
  idleContexts.erase({ctx->seq, ctx});
}

void WEExecImpl::nodeChanged(WEExecNodeImpl* node) {
  std::lock_guard<std::mutex> hold(changedLock);
  changedNodes.push_back(node);
}

void WEExecImpl::forgetChanged(WEExecNodeImpl* node) {
  std::lock_guard<std::mutex> hold(changedLock);
  changedNodes.erase(std::remove(changedNodes.begin(), changedNodes.end(), node), changedNodes.end());
}

void WEExecImpl::takeChanged() {
  std::vector<WEExecNodeImpl*> changed;
  {
    std::lock_guard<std::mutex> hold(changedLock);
    changed.swap(changedNodes);
  }
  for (WEExecNodeImpl* node : changed)
    if (node->context != nullptr) markDue(node->context);
}

void WEExecImpl::markAllDue() {
  for (ExecContext* context : contexts) {
    if (context->node == nullptr) contextIdle(context);
    else markDue(context);
  }
}

void WEExecImpl::cancelAll() {
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sCancel all running nodes due to error", job->getLogName().c_str());
  /* a copy: a branch end completes its fork, which changes no list */
  std::vector<ExecContext*> walk = contexts.copy();
  for (ExecContext* ctx : walk) {
    if (ctx->node == nullptr) continue;
    if (ctx->node->state == 2) ctx->node->cancel();
    ctx->endBranch(false, nullptr);
  }
  while (!contexts.empty()) {
    ExecContext* first = contexts.front();
    VqbString failure;
    if (!first->setNode(nullptr, first->stateFile, &failure)) {
      /* the record could not be deleted: the context goes all the same */
      if (first->node != nullptr) first->node->context = nullptr;
      first->node = nullptr;
    }
    removeContext(first);
  }
}

bool WEExecImpl::dispatchPass(WECallCtx* ctx) {
  bool woken = false;
  passMoved = false;
  if (carryFailed) {
    /* a start carried on a pool thread failed and cancelled everything */
    carryFailed = false;
    if (ctx) *ctx = carryError;
    return false;
  }
  /* the contexts due from before the pass, then those made or changed in
  ** it (fork branches among them) further on in the list */
  takeChanged();
  dueNow.swap(dueNext); /* dueNow is empty between passes */
  inPass = true;
  passAt = 0;
  struct PassEnd {
    WEExecImpl* exec;
    ~PassEnd() {
      exec->inPass = false;
      exec->dueNext.insert(exec->dueNow.begin(), exec->dueNow.end());
      exec->dueNow.clear();
    }
  } end{this};
  while (!dueNow.empty()) {
    ExecContext* context = dueNow.begin()->second;
    passAt = context->seq;
    dueNow.erase(dueNow.begin());
    bool ok = visit(ctx, context, &woken);
    takeChanged();
    if (!ok) return false;
  }
  inPass = false;
  retireDeferred();
  while (!idleContexts.empty()) {
    ExecContext* idle = idleContexts.begin()->second;
    idleContexts.erase(idleContexts.begin());
    if (!idle->listed || idle->node != nullptr) continue;
    VqbString failure;
    bool ended = idle->endBranch(true, &failure);
    removeContext(idle);
    takeChanged();
    if (!ended) {
      if (ctx) ctx->failed = 1, ctx->message = failure;
      cancelAll();
      return false;
    }
  }
  return true;
}

bool WEExecImpl::visit(WECallCtx* ctx, ExecContext* context, bool* woken) {
  if (context->state == WE_CONTEXT_HELD) return true;
  WEExecNodeImpl* node = context->node;
  if (node == nullptr) return true;
  WEJobNodeImpl* jobNode = node->jobNode();
  VqbString prefix = node->logPrefixAt(logger, 2);
  const char* id = jobNode->id().c_str();
  int instance = (int)node->getInstance();
  bool move = jobNode->skipExec == 2; /* never started: leaves on slot 0 */
  if (!move) {
    unsigned state = node->state;
    switch (state) {
      case 0:
        vq_log_write(logger, 2, __FILE__, __LINE__, "%sSubmit %s(%d)", prefix.c_str(), id, instance);
        if (!startExecNode(ctx, context)) {
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sSubmit node %s failed: %s", prefix.c_str(), id,
                       ctx != nullptr ? ctx->message.c_str() : "");
          cancelAll();
          return false;
        }
        registerContainer(context);
        return true;
      case 2:
        return true;
      case 3: {
        VqbString failure = node->errorContext.message;
        if (jobNode->breakFlags & 2) {
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sTerminate breakpoint set on node (%s), killing context",
                       prefix.c_str(), id);
          context->setMoveType(WE_MOVE_KILL);
        }
        int behaviour = jobNode->errorBehavior;
        if (behaviour == WE_ERROR_NOT_SET) job->getErrorBehavior(nullptr, &behaviour);
        if (behaviour == WE_ERROR_NOT_SET) behaviour = WE_ERROR_TERMINATE;
        if (behaviour == WE_ERROR_IGNORE) {
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sIgnoring error in node %s(%d)", prefix.c_str(), id,
                       instance);
        } else if (behaviour == WE_ERROR_ABORT_CONTEXT) {
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sAborting context with error on node %s(%d)",
                       prefix.c_str(), id, instance);
          context->setMoveType(WE_MOVE_KILL);
        } else {
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sTerminating due to error in node %s(%d) - %s",
                       prefix.c_str(), id, instance, failure.c_str());
          wf_message(ctx, __FILE__, __LINE__, 1757, id, instance, failure.c_str());
          cancelAll();
          return false;
        }
        move = true;
        break;
      }
      case 4:
        if (jobNode->breakFlags & 2) {
          vq_log_write(logger, 2, __FILE__, __LINE__, "%sTerminate breakpoint set on node (%s), killing context",
                       prefix.c_str(), id);
          context->setMoveType(WE_MOVE_KILL);
        }
        move = true;
        break;
      default:
        return false;
    }
  }
  if (!moveContext(ctx, context)) {
    cancelAll();
    return false;
  }
  passMoved = true;
  if (!*woken) {
    *woken = true;
    vqbEventPost(wakeUpEvent, 1);
  }
  return true;
}

/* ---- a context carried on by the thread that ran its node -------------------------------------- */

namespace {

/* The context whose moves the calling thread makes (carryOn), or null. */
thread_local const ExecContext* t_carried = nullptr;

class CarryScope {
 public:
  explicit CarryScope(const ExecContext* context) : saved_(t_carried) { t_carried = context; }
  ~CarryScope() { t_carried = saved_; }
  CarryScope(const CarryScope&) = delete;
  CarryScope& operator=(const CarryScope&) = delete;

 private:
  const ExecContext* saved_;
};

}  // namespace

bool WEExecImpl::carriedHere(const ExecContext* context) { return context != nullptr && context == t_carried; }

WEExecNodeImpl* WEExecImpl::carryOn(WEExecNodeImpl* node) {
  unsigned ended = 0;
  VqbString text;
  if (!node->takeEnd(&ended, &text)) {
    node->tasksOut--;
    return nullptr;
  }
  if (ended != 4) {
    /* a failure's behaviour is the pass's */
    node->publishState(ended, text.c_str());
    node->tasksOut--;
    return nullptr;
  }
  node->publishState(ended, "", false);
  if (!job->tryLockJob()) {
    /* the run loop (or a host) holds the job: the loop takes the move, as
    ** after any end */
    nodeChanged(node);
    vqbEventPost(wakeUpEvent, 1);
    node->tasksOut--;
    return nullptr;
  }
  struct Unlock {
    WEJobImpl* job;
    ~Unlock() { job->unlockJob(true); }
  } unlock{job};
  /* the task's last touch of the node, under the job lock: a pass that the
  ** loop makes of it afterwards finds it free (a fork loop lets it go) */
  node->tasksOut--;
  /* the run loop's part, when the move is not a plain one */
  auto tell = [this](WEExecNodeImpl* changed) -> WEExecNodeImpl* {
    if (changed != nullptr) nodeChanged(changed);
    vqbEventPost(wakeUpEvent, 1);
    return nullptr;
  };
  ExecContext* context = node->context;
  if (context == nullptr || context->node != node || !context->listed || context->state != WE_CONTEXT_ACTIVE ||
      context->moveType != WE_MOVE_RUN_ON || node->state != 4 || cancelled || state != 1 || singleStep ||
      carryFailed || (stateFile != nullptr && stateFile->writeFailed()))
    return tell(node);
  WEJobNodeImpl* jobNode = node->jobNode();
  WEJobNodeImpl* next = nullptr;
  for (const auto& link : jobNode->successors())
    if (link.slot == node->childSlot) {
      next = link.node;
      break;
    }
  if ((jobNode->breakFlags & 2) != 0 || next == nullptr || next->skipExec == 2 || (next->breakFlags & 1) != 0 ||
      wfControlTypeOf(next->type()) != WfControlType::none) /* their starts stay with the run loop */
    return tell(node);

  /* the move and the start as one step of the state file, written before
  ** the next node's run can write */
  WorkFlowStateBatch step(stateFile);
  CarryScope carrying(context);
  bool moved = passMoved;
  bool woken = true; /* the loop is not woken for it */
  WECallCtx call;
  WEExecNodeImpl* taken = nullptr;
  bool ok = visit(&call, context, &woken);
  if (ok && context->node != nullptr && context->node->jobNode() == next && context->state == WE_CONTEXT_ACTIVE &&
      context->node->state == 0) {
    EngineCarry carry;
    ok = visit(&call, context, &woken);
    taken = carry.taken();
  }
  passMoved = moved;
  if (!ok) {
    /* everything is cancelled (the visit's cancelAll): the run fails */
    carryFailed = true;
    carryError = call;
    return tell(nullptr);
  }
  if (taken == nullptr) return tell(context->node);
  /* started: nothing of it is due for a pass */
  dueNext.erase({context->seq, context});
  if (step.commit(nullptr) != 0 || (stateFile != nullptr && stateFile->writeFailed()))
    tell(nullptr); /* the loop's next step fails the run; the node started runs as a queued one would */
  return taken;
}
