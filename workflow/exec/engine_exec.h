/*
** The node runner of an execution, EngineExec: it decides whether an exec
** node runs in this process, on the execution's engine thread pool, or in a
** child process; makes or reuses the node's plug-in object; and queues one
** task per run on the pool, counted in the execution's pending-task
** counter that the end of a run drains.
**
** Where a node runs is decided by chooseWorkType, one table over the node
** type's flags, the execution's option 2, the exec node's and the engine's
** work types. A failure that belongs to the node (no type, no object, a
** refused init, a refused re-initialisation) completes the exec node
** unsuccessfully and still answers true; a failure of the call (an unknown
** work type, a task that cannot be queued) is reported in the call context.
**
** Drain. The run loop ors WE_DRAIN_FLAG into the pending counter when it
** has finished dispatching; the task whose decrement leaves exactly the
** flag posts the execution's complete event. Because the flag is far above
** any real number of tasks, no decrement before the flag was set can post.
**
** Carrying on. The task of a run that ends on a pool thread hands its
** context on itself when the context just moves to the next node (the
** run loop's own move, made by WEExecImpl::carryOn under the job lock):
** the next node's start then queues nothing, its run is taken by the same
** task (EngineCarry), and the run loop is neither woken nor passes. A
** chain of nodes so runs on one thread, as one task after the other would.
**
** Exceptions. A C++ exception that leaves a plug-in's init, reinit, run,
** cancel or getStatus is caught where the call is made (callPlugin): the
** node fails with the exception's text, and the pool thread lives on.
** Tested by engine_exec_test.cc.
*/
#ifndef WORKFLOW_EXEC_ENGINE_EXEC_H
#define WORKFLOW_EXEC_ENGINE_EXEC_H

#include <stdint.h>

#include <exception>

#include "basecore.h"
#include "flowrun.h"

class PluginRegistrar;
class VQPool;
class WEEngineImpl;
class WEExecImpl;
class WEExecNodeImpl;
struct vq_logger;

/* The flag the run loop ors into the pending counter to wait for the drain. */
#define WE_DRAIN_FLAG 0x40000000

/* The text of a plug-in failure that is not a std::exception. */
#define WE_UNKNOWN_PLUGIN_EXCEPTION "unknown exception in node plug-in"

/* Where a node runs: 1 the engine thread pool, 2 a child process, or the
** deciding work type when that is neither (the caller reports 1593).
** typeFlags are the node type's flags, execOptions the execution's option
** bits, nodeWorkType and engineWorkType 0 when not chosen. */
int chooseWorkType(int typeFlags, unsigned execOptions, unsigned nodeWorkType, int engineWorkType);

/* Calls body, a call into a node plug-in; when a C++ exception leaves it,
** error receives the exception's text and the answer is false. */
template <typename Body>
bool callPlugin(Body body, VqbString* error) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    *error = e.what();
  } catch (...) {
    *error = WE_UNKNOWN_PLUGIN_EXCEPTION;
  }
  return false;
}

/* While one lives, on a pool thread that carries a context on: the one run
** that a node start of the thread queues (enqueue) is kept for the thread
** instead of going to the pool, counted as queued all the same. */
class EngineCarry {
 public:
  EngineCarry();
  ~EngineCarry();
  EngineCarry(const EngineCarry&) = delete;
  EngineCarry& operator=(const EngineCarry&) = delete;
  /* The exec node whose run was kept, or null. */
  WEExecNodeImpl* taken() const { return taken_; }

 private:
  friend class EngineExec;
  WEExecNodeImpl* taken_ = nullptr;
  EngineCarry* outer_;
};

class EngineExec {
 public:
  EngineExec() = default;
  ~EngineExec() { shutdown(); }
  EngineExec(const EngineExec&) = delete;
  EngineExec& operator=(const EngineExec&) = delete;

  /* Prepares the runner once (a second call answers true): the logger, the
  ** registrar, the engine's process pool (fetched under the engine lock and
  ** kept in the engine) and a thread pool of at most maxThreads threads.
  ** false with the engine's last error when there is no process pool, or
  ** message 1585 "engine exec thread pool". */
  bool init(WECallCtx* ctx, int maxThreads, PluginRegistrar* registrar, WEExecImpl* exec);
  /* Gives the thread pool back (once its tasks have ended: kept for the
  ** next execution, wf_pools.h) and forgets it; the engine's process pool
  ** is not touched. */
  void shutdown();

  /* Starts node where chooseWorkType says. true when the node was queued or
  ** its failure was reported through the node (message 1592 for a type the
  ** registrar does not know); false with message 1593 for a work type that
  ** is neither 1 nor 2, or with enqueue's message. Called under the job
  ** lock. */
  bool startNode(WECallCtx* ctx, WEExecNodeImpl* node);
  /* Runs node on the engine thread pool: state 2, the plug-in object
  ** re-initialised or made (init, the job's named objects, "__WE_ENGINE__",
  ** "__WE_JOB__"), then enqueue. Answers as startNode. */
  bool startInThread(WECallCtx* ctx, WEExecNodeImpl* node);
  /* Runs node in a child process: as startInThread, with an out-of-process
  ** node (ExecNodeRemote) as the plug-in object instead of one of the
  ** registrar (message 1595 when it cannot be made). */
  bool startOutOfProcess(WECallCtx* ctx, WEExecNodeImpl* node);
  /* Queues one run of node (or keeps it for the thread of a live
  ** EngineCarry that keeps none yet). false with message 444 (no task) or
  ** 1594 (the pool refused it); the node is then completed unsuccessfully
  ** and the counter is as it was. */
  bool enqueue(WECallCtx* ctx, WEExecNodeImpl* node);

  VQPool* processPool = nullptr;
  bool initialised = false;
  vq_logger* logger = nullptr;
  vqTPool* threadPool = nullptr;
  PluginRegistrar* registrar = nullptr;
  WEExecImpl* exec = nullptr;

 private:
  /* Step 3 of a start: re-initialises a kept plug-in object. 0 a new object
  ** is needed, 1 the kept one is reused, -1 the start failed (the node's
  ** error is set). */
  int reinitKept(WEExecNodeImpl* node);
  /* Fails a start that belongs to the node: completion false on slot 0. */
  static bool failStart(WEExecNodeImpl* node);
  /* The common part of both starts: state 2, the kept object re-initialised
  ** or a new one made (remote: an out-of-process node) and initialised,
  ** then enqueue. */
  bool startObject(WECallCtx* ctx, WEExecNodeImpl* node, bool remote);

  bool ownsProcessPool_ = false; /* taken without an engine to keep it */
  vqTPCreateRecord poolRecord_ = {}; /* the shape of threadPool, given back with it */
};

#endif /* WORKFLOW_EXEC_ENGINE_EXEC_H */
