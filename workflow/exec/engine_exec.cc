/*
** The node runner: where a node runs, the start of its plug-in object on
** the engine thread pool, the task of one run and the pending counter.
** See engine_exec.h for the rules; the completion processing itself is the
** exec node's (we_execnode.cc).
*/
#include "engine_exec.h"

#include <new>

#include "exec_node_remote.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "plugin_registrar.h"
#include "procpool.h"
#include "wf_pools.h"
#include "wf_upper.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

/* One queued run of an exec node on the engine thread pool. */
struct ExecNodeTask {
  vqTPTask base; /* first: the pool reads the table through it */
  WEExecNodeImpl* node;
};

/* The pending counter lost one task; the last after the drain flag posts. */
void task_ended(WEExecImpl* exec) {
  if (vqAtomSub(&exec->pendingNodeTasks) == WE_DRAIN_FLAG) vqbEventPost(exec->completeEvent, 0);
}

/* The carry of the calling thread, or null. */
thread_local EngineCarry* t_carry = nullptr;

/* The run entry of a task, on an engine-pool thread: the node's run and,
** while its context is carried on here, the runs of the nodes after it. */
void run_exec_node_task(vqTPTask* base, void*, vqTPDone* done) {
  auto* task = reinterpret_cast<ExecNodeTask*>(base);
  WEExecNodeImpl* node = task->node;
  WEExecImpl* exec = node->execution();
  vq_logger* logger = exec->engineExec->logger;
  while (node != nullptr) {
    if (vq_log_level(logger) <= 2)
      vq_log_write(logger, 2, __FILE__, __LINE__, "%sStarted Execution", node->getLogPrefix().c_str());
    {
      /* what the run writes goes to the state file with its end, as one
      ** transaction (the completion commits it) */
      WorkFlowStateBatch batch(exec->stateFile);
      node->runPlugin();
      bool release = node->mustReleasePlugin();
      bool kept = !release && node->plugin != nullptr;
      if (release) node->releasePlugin();
      node->complete(kept, false);
    }
    /* the next node's run is counted before this one ends: the drain never
    ** sees the counter empty between the two */
    WEExecNodeImpl* next = exec->carryOn(node); /* the last touch of the node */
    task_ended(exec);
    node = next;
  }
  done->table->complete(done);
  delete task;
}

const vqTPTaskTable k_exec_node_task_table = {nullptr, run_exec_node_task};

}  // namespace

EngineCarry::EngineCarry() : outer_(t_carry) { t_carry = this; }

EngineCarry::~EngineCarry() { t_carry = outer_; }

int chooseWorkType(int typeFlags, unsigned execOptions, unsigned nodeWorkType, int engineWorkType) {
  if (typeFlags & WE_NODE_FLAG_THREAD_POOL) return 1;
  if (typeFlags & WE_NODE_FLAG_POOL_OPTION) return (execOptions & 2) ? 1 : 2;
  if (nodeWorkType != 0) return (int)nodeWorkType;
  if (engineWorkType != 0) return engineWorkType;
  if (typeFlags & WE_NODE_FLAG_POOL_DEFAULT) return 1;
  return 2;
}

bool EngineExec::init(WECallCtx* ctx, int maxThreads, PluginRegistrar* types, WEExecImpl* owner) {
  if (initialised) return true;
  logger = vq_log_get_logger("VQ.WorkFlow.Exec");
  registrar = types;
  exec = owner;
  WEEngineImpl* engine = exec != nullptr ? exec->getJob()->getEngine() : nullptr;
  if (engine != nullptr) {
    processPool = wfEngineProcessPool(engine);
    if (processPool == nullptr) {
      VqbString reason = wfEngineInterface(engine)->getLastError();
      if (reason.isEmpty()) wf_message(ctx, __FILE__, __LINE__, 1585, "process pool");
      else if (ctx) ctx->failed = 1, ctx->message = reason;
      return false;
    }
  } else if (processPool == nullptr) {
    /* A job without an engine keeps the process pool with its runner. */
    processPool = vqppGetProcessPool();
    ownsProcessPool_ = processPool != nullptr;
    if (processPool == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1585, "process pool");
      return false;
    }
  }
  poolRecord_ = {1, maxThreads < 0 ? 0u : (uint32_t)maxThreads, 0, 5000000, 0x40000000};
  threadPool = wfTakePool(poolRecord_);
  if (threadPool == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "engine exec thread pool");
    return false;
  }
  initialised = true;
  return true;
}

void EngineExec::shutdown() {
  if (threadPool != nullptr) wfGivePool(threadPool, poolRecord_);
  threadPool = nullptr;
  if (ownsProcessPool_ && processPool != nullptr) processPool->release();
  ownsProcessPool_ = false;
  processPool = nullptr;
}

bool EngineExec::failStart(WEExecNodeImpl* node) {
  node->completeWith(false, 0);
  return true;
}

bool EngineExec::startNode(WECallCtx* ctx, WEExecNodeImpl* node) {
  WEEngineImpl* engine = exec->getJob()->getEngine();
  int engineWorkType = engine != nullptr ? wfEngineWorkType(engine) : 0;
  VqbString type = node->jobNode()->getTypeNoLock();
  WENodeTypeInfo* info = registrar != nullptr ? registrar->findType(type.c_str()) : nullptr;
  if (info == nullptr) {
    node->setErrorMessage(1592, type.c_str(), node->jobNode()->describe().c_str());
    return failStart(node);
  }
  switch (chooseWorkType(info->flags, exec->options, node->workType, engineWorkType)) {
    case 1:
      return startInThread(ctx, node);
    case 2:
      return startOutOfProcess(ctx, node);
    default:
      wf_message(ctx, __FILE__, __LINE__, 1593);
      return false;
  }
}

int EngineExec::reinitKept(WEExecNodeImpl* node) {
  if (node->plugin == nullptr) return 0;
  int answer = 0;
  VqbString fault;
  if (!callPlugin([&] { answer = node->plugin->reinit(); }, &fault)) {
    node->setError(fault.c_str());
    return -1;
  }
  if (answer == 1) return -1;
  if (answer == -1) {
    node->releasePlugin();
    return 0;
  }
  return 1;
}

bool EngineExec::startInThread(WECallCtx* ctx, WEExecNodeImpl* node) {
  VqbString prefix = exec->getJob()->getLogName();
  VqbString id = node->jobNode()->getIdNoLock(), type = node->jobNode()->getTypeNoLock();
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sRunning Node: %s Type: %s in thread pool", prefix.c_str(), id.c_str(),
               type.c_str());
  if (vq_log_level(logger) <= 3) {
    WECallCtx starting;
    wf_message(&starting, __FILE__, __LINE__, 1691, id.c_str());
    vq_log_write(logger, 3, __FILE__, __LINE__, "%s%s", prefix.c_str(), starting.message.c_str());
  }
  return startObject(ctx, node, false);
}

bool EngineExec::startOutOfProcess(WECallCtx* ctx, WEExecNodeImpl* node) {
  VqbString prefix = exec->getJob()->getLogName();
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sRunning Node: %s Type: %s out of process", prefix.c_str(),
               node->jobNode()->getIdNoLock().c_str(), node->jobNode()->getTypeNoLock().c_str());
  return startObject(ctx, node, true);
}

bool EngineExec::startObject(WECallCtx* ctx, WEExecNodeImpl* node, bool remote) {
  node->setState(2, "");
  int kept = reinitKept(node);
  if (kept < 0) return failStart(node);
  if (kept == 0) {
    WPNode* object = nullptr;
    if (remote) {
      object = new (std::nothrow) ExecNodeRemote(this, node);
      if (object == nullptr) {
        node->setErrorMessage(1595);
        return failStart(node);
      }
    } else {
      VqbString type = node->jobNode()->getTypeNoLock();
      object = registrar != nullptr ? registrar->createExecNode(type.c_str()) : nullptr;
      if (object == nullptr) {
        node->setError(registrar != nullptr ? registrar->getLastError().c_str() : "");
        return failStart(node);
      }
    }
    node->setPlugin(object, remote);
    bool started = false;
    VqbString fault;
    if (!callPlugin([&] { started = object->init(node->asPlugin()); }, &fault)) node->setError(fault.c_str());
    if (!started) {
      /* an object whose init failed is never run nor re-initialised */
      node->releasePlugin();
      return failStart(node);
    }
    WEJobImpl* job = exec->getJob();
    job->passObjectsToNode(object);
    object->setObject("__WE_ENGINE__", wfEngineInterface(job->getEngine()));
    object->setObject("__WE_JOB__", static_cast<WEJob*>(job));
  }
  return enqueue(ctx, node);
}

bool EngineExec::enqueue(WECallCtx* ctx, WEExecNodeImpl* node) {
  bool carried = t_carry != nullptr && t_carry->taken_ == nullptr;
  ExecNodeTask* task = nullptr;
  if (!carried && (task = new (std::nothrow) ExecNodeTask{{&k_exec_node_task_table}, node}) == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    node->completeWith(false, 0);
    return false;
  }
  /* the node's start (and whatever the thread wrote before it) goes to the
  ** state file before the node's own writes can */
  VqbString failure;
  if (exec->stateFile != nullptr && exec->stateFile->flushBatch(&failure) != 0) {
    delete task;
    node->setError(failure.c_str());
    node->completeWith(false, 0);
    if (ctx) ctx->failed = 1, ctx->message = failure;
    return false;
  }
  vqAtomAdd(&exec->pendingNodeTasks);
  node->tasksOut++;
  if (carried) {
    /* the thread that carries the context runs it next */
    t_carry->taken_ = node;
    return true;
  }
  if (vqTPEnqueue(threadPool, &task->base, 0) == 0) return true;
  node->tasksOut--;
  delete task;
  task_ended(exec);
  node->completeWith(false, 0);
  wf_message(ctx, __FILE__, __LINE__, 1594);
  return false;
}
