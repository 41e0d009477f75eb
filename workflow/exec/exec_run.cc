/*
** A run of a job: WEExec::run queues one task on the job's single-thread
** run pool; the task's run loop puts a first context on the root node when
** none is left, activates the contexts, and alternates dispatch passes and
** event-sink matching passes with waits on the wake-up event (at most
** FLOWRUN/CANCEL_TIMEOUT milliseconds) until no context is left or a pass
** fails; then it drains the node tasks, releases the node plug-ins and
** settles the state: 3 completed, 4 failed, 5 cancelled. The task gives
** back the job lock, the change guard that run took and the job reference,
** and calls the completion callback last, so that the callback may start a
** change-guarded operation (or another run).
**
** A write that the state file does not take, on any thread of the run,
** stops the file's writes: the run's next step then fails, everything is
** cancelled and the run ends failed with message 1760 naming the reason,
** never completed, and the file is marked so (endOnStateFailure).
**
** Also here: terminate, the root context (addNode), reset, the release of
** kept node plug-ins, and the reading of the run inputs. Tested by
** exec_run_test.cc.
*/
#include <algorithm>
#include <string>
#include <vector>

#include "exec_context.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "plugin_registrar.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wf_upper.h"
#include "wfcall.h"

namespace {

/* The task of one run on the job's run pool. */
struct ExecRunTask {
  vqTPTask base; /* first: the pool reads the table through it */
  WEExecImpl* exec;
};

void run_task_entry(vqTPTask* base, void*, vqTPDone* done) {
  auto* task = reinterpret_cast<ExecRunTask*>(base);
  WEExecImpl* exec = task->exec;
  WEJobImpl* job = exec->getJob();
  exec->runLoop(); /* returns holding the job lock */
  unsigned final = exec->state;
  VqbString message = final == 4 ? exec->error.message : VqbString("");
  WEExecCompleteCB* callback = exec->completeCallback;
  done->table->complete(done);
  delete task;
  job->endChange();
  job->unlockJob(true);
  job->release();
  if (callback != nullptr) callback->onComplete(final == 3, message);
}

const vqTPTaskTable k_run_task_table = {nullptr, run_task_entry};

/* How many dispatch passes follow a pass that moved contexts before the
** run loop gives the job lock back. */
constexpr int k_passes_followed = 16;

/* The steps of a run as transactions of its state file (nothing without
** one): begin opens a step, commit writes it. A step the file refuses is
** logged and becomes the run's error; the caller ends the run. */
class RunSteps {
 public:
  explicit RunSteps(WEExecImpl* exec) : exec_(exec), file_(exec->stateFile) {}
  ~RunSteps() { commit(); }
  RunSteps(const RunSteps&) = delete;
  RunSteps& operator=(const RunSteps&) = delete;
  void begin() {
    if (file_ == nullptr || open_) return;
    file_->beginBatch();
    open_ = true;
  }
  bool commit() {
    if (!open_) return true;
    open_ = false;
    VqbString failure;
    /* a write that any thread of the run had refused stopped the file */
    if (file_->commitBatch(&failure) == 0 && !file_->writeFailed(&failure)) return true;
    vq_log_write(exec_->logger, 5, __FILE__, __LINE__, "%sThe state file did not take a step of the run: %s",
                 exec_->getJob()->getLogName().c_str(), failure.c_str());
    if (!exec_->error.failed) exec_->error.failed = 1, exec_->error.message = failure;
    return false;
  }

 private:
  WEExecImpl* exec_;
  WorkFlowState* file_;
  bool open_ = false;
};

}  // namespace

/* ---- the run inputs -------------------------------------------------------------------------- */

unsigned wfStateModeOf(const char* text) {
  VqbString mode(text == nullptr ? "" : text);
  if (mode.compare(VqbString("FULL"), false) == 0) return 0;
  if (mode.compare(VqbString("LAST"), false) == 0) return 1;
  return 2; /* "STATS" */
}

VqbString wfJobFileNameOf(const char* text) {
  std::string name = text == nullptr ? "Job" : text;
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".vjf") == 0) name.resize(name.size() - 4);
  return VqbString(name);
}

/* ---- run --------------------------------------------------------------------------------------- */

bool WEExecImpl::run(WECallCtx* ctx, WEExecCompleteCB* callback) {
  bool resuming = false; /* a restored run that had not ended goes on */
  {
    JobLockScope hold(job);
    if ((state == 1 || state == 2) && !restoredRunning) {
      wf_message(ctx, __FILE__, __LINE__, 1614);
      return false;
    }
    /* a restored run that had not ended, or that stopped on its state file */
    resuming = restoredRunning;
  }
  if (!job->beginChange(ctx)) return false;
  if (resuming) restoredRunning = false;
  resumingRun = resuming;
  if (restoredStopped && stateFile != nullptr) {
    /* the run goes on: the file's mark of the stopped run goes */
    VqbString failure;
    if (stateFile->markFailed(nullptr, &failure) != 0)
      vq_log_write(logger, 4, __FILE__, __LINE__, "%sThe mark of the stopped run stays in the state file: %s",
                   job->getLogName().c_str(), failure.c_str());
  }
  restoredStopped = false;
  /* what the calling thread keeps of a shared state file (a sub-job's
  ** parent node) goes to the file before the run's thread writes into it */
  if (stateFile != nullptr) stateFile->flushBatch(nullptr);
  completeCallback = callback;
  const VqbString* given = job->findInputNoLock("STATE_DIR");
  VqbString directory = given != nullptr ? *given : VqbString(""); /* a copy: the input goes */
  if (!directory.isEmpty()) {
    const VqbString* modeText = job->findInputNoLock("STATE_MODE");
    unsigned mode = wfStateModeOf(modeText != nullptr ? modeText->c_str() : "FULL");
    job->eraseInputNoLock("STATE_DIR");
    job->eraseInputNoLock("STATE_MODE");
    const VqbString* fileName = job->findInputNoLock("JOBFILENAME");
    VqbString name = wfJobFileNameOf(fileName != nullptr ? fileName->c_str() : nullptr);
    if (!createStateFileNoGuard(ctx, directory.c_str(), name.c_str(), "", mode, false)) {
      job->endChange();
      return false;
    }
  }
  if (stateFile == nullptr) {
    WECallCtx ignored;
    createWorkTableManagerNoGuard(&ignored);
  }
  {
    JobLockScope hold(job); /* the state is read under the job lock (getState) */
    unsigned before = state;
    if (!setExecutionState(ctx, 1, nullptr)) {
      state = before; /* the run did not start: it is not running */
      VqbString reason;
      if (ctx != nullptr && stateFile != nullptr && stateFile->writeFailed(&reason))
        wf_message(ctx, __FILE__, __LINE__, 1760, reason.c_str());
      job->endChange();
      return false;
    }
  }
  auto* task = new (std::nothrow) ExecRunTask{{&k_run_task_table}, this};
  if (task == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    JobLockScope hold(job);
    setExecutionState(nullptr, 4, nullptr);
    job->endChange();
    return false;
  }
  vqbEventClear(runStartEvent);
  job->addRef();
  if (vqTPEnqueue(runPool, &task->base, 0) != 0) {
    job->release();
    delete task;
    wf_message(ctx, __FILE__, __LINE__, 1615);
    JobLockScope hold(job);
    setExecutionState(nullptr, 4, nullptr);
    job->endChange();
    return false;
  }
  /* the task owns the guard and the reference from here on */
  return vqbEventWait(runStartEvent, -1) != 0;
}

bool WEExecImpl::runLoop() {
  cancelled = 0;
  std::string text = "3000";
  wfReadOption("FLOWRUN/CANCEL_TIMEOUT", &text);
  int32_t timeout = 3000;
  if (!wfParseInt32(text.c_str(), &timeout)) {
    vq_log_write(logger, 4, __FILE__, __LINE__,
                 "%sFailed to convert '%s' option value '%s' to an integer.  Using the default value '%s'.",
                 job->getLogName().c_str(), "FLOWRUN/CANCEL_TIMEOUT", text.c_str(), "3000");
    timeout = 3000;
  }
  if (timeout < -1) timeout = -1;

  job->markLoopNodes(this);
  job->lockJob();
  error = WECallCtx();
  for (int32_t seen = vqAtomGet(&pendingNodeTasks); vqAtomCompareSet(&pendingNodeTasks, seen, 0) != seen;)
    seen = vqAtomGet(&pendingNodeTasks);
  vqbEventClear(completeEvent);
  waitingContainers.clear();
  eventDispatcher.lockEvents();
  eventSinks.clear();
  eventDispatcher.unlockEvents();
  vqbEventPost(runStartEvent, 1);

  /* Each step of the run (the start, a dispatch pass with its matching
  ** pass, the end) is one transaction of the state file; a step the file
  ** refuses ends the run as failed, for a restart could not find it. */
  RunSteps steps(this);
  steps.begin();
  bool completed = false;
  bool ok = checkNodeTypes(&error);
  bool nothingLeft = false;
  if (ok && contexts.empty()) {
    WEJobNodeImpl* root = job->rootNode();
    if (root == nullptr) {
      wf_message(&error, __FILE__, __LINE__, 1616);
      ok = false;
    } else if (resumingRun && !root->execNodes.empty() &&
               (root->execNodes[0]->state == 3 || root->execNodes[0]->state == 4)) {
      /* restored after its last node ended: the run only ends */
      nothingLeft = true;
    } else if (!addNodeNoGuard(&error, root, 0, 0)) {
      ok = false;
    }
  }
  resumingRun = false;
  bool fresh = ok && contexts.size() == 1 && contexts.front()->node != nullptr &&
               contexts.front()->node->jobNode() == job->rootNode();
  beginRunValues(fresh);
  if (fresh) {
    /* a fresh run: the job variables from their definitions (the run holds
    ** the change guard). An initialisation that goes on leaves a note in
    ** its call context (a variable the host kept none of); only one that
    ** fails becomes the run's error. */
    int count = 0;
    job->getVariableDefinitionCount(nullptr, &count);
    for (int i = 0; ok && i < count; i++) {
      WEJobVariableDefinitionImpl* definition = job->getVariableDefinitionAt(nullptr, i);
      if (definition == nullptr) continue;
      VqbString name;
      definition->getName(name);
      WECallCtx init;
      ok = initJobVariableNoGuard(&init, name.c_str());
      if (!ok) error = init;
    }
  }
  if (ok && nothingLeft) {
    completed = true;
  } else if (ok) {
    for (ExecContext* context : contexts) {
      WEExecNodeImpl* node = context->node;
      if (node != nullptr) {
        WEJobNodeImpl* jobNode = node->jobNode();
        node->stateCallback = jobNode->stateCallback;
        node->logCallback = jobNode->logCallback;
        node->statusCallback = jobNode->statusCallback;
        node->variableCallback = jobNode->variableCallback;
        node->checkPointCallback = jobNode->checkPointCallback;
      }
      bool ended = node != nullptr && (node->state == 3 || node->state == 4);
      if (context->holdIfNeeded()) {
      } else if (context->resumeAsSaved && ended) {
        /* restored at a node that had ended: it moves on, it does not run again */
        context->state = WE_CONTEXT_ACTIVE;
      } else {
        context->setState(WE_CONTEXT_ACTIVE);
      }
      context->resumeAsSaved = false;
    }
    resumeContainers();
    markAllDue();
    ok = steps.commit();
    if (ok) {
      job->unlockJob(true);
      vqbEventClear(wakeUpEvent);
      job->lockJob();
      steps.begin();
      ok = dispatchPass(&error);
    }
    int followed = 0; /* passes run on from a pass that moved contexts */
    while (ok) {
      WECallCtx matching;
      matchEvents(&matching);
      if (contexts.empty()) {
        completed = true;
        break;
      }
      /* a pass that moved contexts leaves work for the next one at once:
      ** it goes on in the same step (a few times, then the lock is given
      ** back to whoever waits for it) */
      if (passMoved && ++followed < k_passes_followed) {
        vqbEventClear(wakeUpEvent);
        ok = dispatchPass(&error);
        continue;
      }
      followed = 0;
      if (!steps.commit()) {
        cancelAll();
        ok = false;
        break;
      }
      job->unlockJob(true);
      vqbEventWait(wakeUpEvent, timeout);
      vqbEventClear(wakeUpEvent);
      job->lockJob();
      steps.begin();
      ok = dispatchPass(&error);
    }
  }
  if (!steps.commit()) completed = false; /* a failed pass's cancel, or the start */

  steps.begin();
  if (state != 2 && !setExecutionState(nullptr, 2, nullptr)) completed = false;
  std::vector<WEExecNodeImpl*> sinks;
  eventDispatcher.lockEvents();
  sinks.swap(eventSinks);
  eventDispatcher.unlockEvents();
  for (WEExecNodeImpl* sink : sinks)
    if (sink->state == 2) sink->completeWith(true, 0);
  if (!steps.commit()) completed = false;
  if (vqAtomOr(&pendingNodeTasks, WE_DRAIN_FLAG) != WE_DRAIN_FLAG) {
    job->unlockJob(true);
    vqbEventWait(completeEvent, -1);
    job->lockJob();
  }
  retireDeferred(); /* no task of the run is left to hold them */
  trimReleasedExecNodes();
  if ((options & 1) == 0) releaseNodePlugins();
  VqbString prefix = job->getLogName();
  if (cancelled) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sJob cancelled", prefix.c_str());
    wf_message(&error, __FILE__, __LINE__, 1579);
    setExecutionState(nullptr, 5, nullptr);
  } else {
    WECallCtx line;
    wf_message(&line, __FILE__, __LINE__, completed ? 1687 : 1613);
    vq_log_write(logger, 3, __FILE__, __LINE__, "%s%s", prefix.c_str(), line.message.c_str());
    if (!completed && !error.failed) error = line;
    setExecutionState(nullptr, completed ? 3 : 4, nullptr);
  }
  endOnStateFailure();
  endRunValues();
  if (options & 8) {
    if (!stateFileNotOwned) delete stateFile;
    stateFile = nullptr;
    stateFileNotOwned = false;
  }
  return completed;
}

void WEExecImpl::endOnStateFailure() {
  VqbString reason;
  if (stateFile == nullptr || !stateFile->writeFailed(&reason)) return;
  /* a run whose file did not take a write never ends completed: the file
  ** holds only its steps up to the failure */
  WECallCtx line;
  wf_message(&line, __FILE__, __LINE__, 1760, reason.c_str());
  vq_log_write(logger, 5, __FILE__, __LINE__, "%s%s", job->getLogName().c_str(), line.message.c_str());
  error = line;
  state = 4;
  if (stateCallback != nullptr) stateCallback->onStateChange(4, error.message);
  if (stateFileNotOwned) return; /* the run that owns the file marks it */
  VqbString failure;
  if (stateFile->markFailed(reason.c_str(), &failure) != 0)
    vq_log_write(logger, 5, __FILE__, __LINE__, "%sThe state file could not be marked as stopped: %s",
                 job->getLogName().c_str(), failure.c_str());
}

bool WEExecImpl::checkNodeTypes(WECallCtx* ctx) {
  PluginRegistrar* types = engineExec != nullptr ? engineExec->registrar : nullptr;
  if (types == nullptr) return true; /* a job without engine: its starts report it */
  /* the types the execution carries out itself (the built-in rows without
  ** an execution factory) never meet the registry; a type is asked once */
  std::vector<const VqbString*> known;
  for (WEJobNodeImpl* node : job->nodes()) {
    if (std::find_if(known.begin(), known.end(), [&](const VqbString* t) { return *t == node->type(); }) !=
        known.end())
      continue;
    bool own = false;
    for (const BuiltinNodeType* row = k_builtinNodeTypes; row->typeId != nullptr && !own; row++)
      own = row->execFactory == nullptr && node->type() == VqbString(row->typeId);
    if (!own && types->findType(node->type().c_str()) == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1592, node->type().c_str(), node->describe().c_str());
      vq_log_write(logger, 5, __FILE__, __LINE__, "%s%s", job->getLogName().c_str(), ctx->message.c_str());
      return false;
    }
    known.push_back(&node->type());
  }
  return true;
}

void WEExecImpl::releaseNodePlugins() {
  auto release = [](WEJobNodeImpl* node) {
    for (WEExecNodeImpl* exec : node->execNodes)
      if (exec != nullptr && exec->plugin != nullptr) exec->releasePlugin();
  };
  release(job->rootNode());
  for (WEJobNodeImpl* node : job->nodes()) release(node);
}

void WEExecImpl::resumeContainers() {
  /* a copy: a completion ends no context here, but keeps the walk plain */
  std::vector<ExecContext*> walk = contexts.copy();
  for (ExecContext* context : walk) {
    WEExecNodeImpl* node = context->node;
    if (node == nullptr || node->state != 2) continue;
    VqbString type = node->jobNode()->getTypeNoLock();
    if (type != VqbString("FORK") && type != VqbString("FORKLOOP")) continue;
    if (type == VqbString("FORKLOOP") && loopBranchesToMake(node) > 0) {
      WECallCtx made; /* a failed branch start fails its node: the pass takes it */
      if (!fillLoopWindow(&made, context)) {
        node->setError(made.message.c_str());
        node->completeWith(false, 0);
      } else {
        registerContainer(context);
      }
    } else if (context->children.empty()) {
      node->completeWith(true, 0); /* its branches all ended: it moves on */
    } else {
      registerContainer(context);
    }
  }
}

/* ---- terminate --------------------------------------------------------------------------------- */

bool WEExecImpl::terminate(WECallCtx* ctx, unsigned mode) {
  JobLockScope hold(job);
  WorkFlowStateBatch step(stateFile); /* written before the job lock is given back */
  cancelled = 1;
  if (state == 1) setExecutionState(ctx, 2, nullptr);
  std::vector<WEJobImpl*> subs;
  job->forEachSubJob([&](WEJobImpl* sub) { subs.push_back(sub); });
  for (WEJobImpl* sub : subs) {
    WECallCtx ignored;
    if (WEExecImpl* exec = sub->getExecImpl(&ignored)) exec->terminate(&ignored, mode);
  }
  if (!setMoveTypes(ctx, WE_MOVE_KILL, WE_MOVE_KILL)) return false;
  for (ExecContext* context : contexts) {
    if (context->node == nullptr) continue;
    if (context->state == WE_CONTEXT_NEW) {
      detachContext(nullptr, context);
    } else if (context->state == WE_CONTEXT_HELD) {
      context->node->setState(0, "");
      detachContext(nullptr, context);
    } else if (mode == 1) {
      context->node->cancel();
    }
  }
  vqbEventPost(wakeUpEvent, 1); /* the loop removes the detached contexts */
  if (restoredRunning) {
    restoredRunning = false;
    setExecutionState(ctx, 5, nullptr);
    for (ExecContext* context : contexts) {
      context->state = WE_CONTEXT_NEW;
      if (context->node != nullptr) context->node->setState(0, "");
    }
    job->releaseSubJobs();
    if (completeCallback != nullptr && !completeCallback->onComplete(false, VqbString(""))) return false;
  }
  return true;
}

/* ---- root context and reset --------------------------------------------------------------------- */

bool WEExecImpl::addNodeNoGuard(WECallCtx* ctx, WEJobNodeImpl* node, unsigned moveType, unsigned childMoveType) {
  if (isNodeBusy(node)) {
    wf_message(ctx, __FILE__, __LINE__, 1601);
    return false;
  }
  ExecContext* context = createContext(nullptr, nullptr, moveType, childMoveType);
  if (node->execNodes.empty() && !createExecNodes(ctx, node, 1)) {
    removeContext(context);
    return false;
  }
  VqbString failure;
  if (!context->setNode(node->execNodes[0], stateFile, &failure)) {
    if (ctx) ctx->failed = 1, ctx->message = failure;
    removeContext(context);
    return false;
  }
  return true;
}

bool WEExecImpl::addNode(WECallCtx* ctx, WEJobNode* node, unsigned moveType, unsigned childMoveType) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  if (node == nullptr) return false;
  JobLockScope hold(job);
  return addNodeNoGuard(ctx, static_cast<WEJobNodeImpl*>(node), moveType, childMoveType);
}

void WEExecImpl::removeAllContexts() {
  while (!contexts.empty()) {
    ExecContext* first = contexts.front();
    if (!first->setNode(nullptr, stateFile, nullptr)) {
      first->node->context = nullptr;
      first->node = nullptr;
    }
    removeContext(first);
  }
}

bool WEExecImpl::reset(WECallCtx* ctx) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  JobLockScope hold(job);
  removeAllContexts();
  return true;
}
