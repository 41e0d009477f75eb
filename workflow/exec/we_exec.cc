/*
** The execution's object, its initialisation and destruction, the node
** runner's and event dispatcher's set-up, exec-node creation and the
** WEExec operations whose bodies are short. The run, contexts, job
** variables, state files and snapshots have units of their own.
*/
#include "we_exec.h"

#include <algorithm>

#include <stdlib.h>

#include <new>
#include <string>

#include "cfgfile.h"
#include "exec_context.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_wt_cursor.h"
#include "logcore.h"
#include "procpool.h"
#include "serialization.h"
#include "wf_upper.h"
#include "wf_state.h"
#include "we_execnode.h"
#include "wfcall.h"
#include "worktable.h"

// Makes and tears down a job's execution, supplies the job's nodes with exec nodes, and carries
// the short settings, state and work-table operations. wfExecCreate runs init, which acquires the
// events, the lock, the work-table manager, the node runner and the dispatcher in that order; a
// failure there undoes only the events and the lock, and the destructor frees the rest. Settings
// that a run must not see change go through JobChangeScope, which can refuse; the others wait on
// JobLockScope. Exec nodes come from takeExecNode, then need init and prepareExecNode before use.
bool wfReadOption(const char* key, std::string* value) {
  char buffer[1024];
  // A failed look-up returns before value is touched, which readIntOption relies on to keep its
  // default text.
  if (vqb_cfg_get(vqbGetConfigOptions(), key, buffer, sizeof buffer) != 0) return false;
  *value = buffer;
  return true;
}

namespace {

bool read_option(const char* key, std::string* value) { return wfReadOption(key, value); }

bool to_int32(const std::string& text, int32_t* out) { return wfParseInt32(text.c_str(), out); }

}  // namespace

// Parses in 64 bits first, so that 2147483648 is seen as out of range and refused instead of
// wrapping to a negative number. On failure out keeps its old value.
bool wfParseInt32(const char* text, int32_t* out) {
  int64_t value = 0;
  if (text == nullptr || !VqbDatavar(text).asInt64(&value) || value < INT32_MIN || value > INT32_MAX) return false;
  *out = (int32_t)value;
  return true;
}

/* ---- what the job model asks of its execution (wf_upper.h) ------------------------------ */

WEExecImpl* wfExecCreate(WECallCtx* ctx, WEJobImpl* job) {
  WEExecImpl* exec = new (std::nothrow) WEExecImpl();
  if (exec == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "execution");
    return nullptr;
  }
  // After a failed init the delete is still needed: undoInit leaves a work-table manager or node
  // runner already made to the destructor.
  if (!exec->init(ctx, job)) {
    delete exec;
    return nullptr;
  }
  return exec;
}

void wfExecShutdown(WEExecImpl* exec) {
  if (exec->engineExec != nullptr) exec->engineExec->shutdown();
}

void wfExecDestroy(WEExecImpl* exec) { delete exec; }

WEExec* wfExecInterface(WEExecImpl* exec) { return exec; }

unsigned wfExecOptions(const WEExecImpl* exec) { return exec->options; }

// Compares the fields with the values a new execution has, under one hold of the job lock; a
// single context, job variable, event or option is enough for false.
bool wfExecAsMade(WEExecImpl* exec) {
  JobLockScope hold(exec->getJob());
  return exec->state == 0 && !exec->error.failed && exec->error.message.isEmpty() && !exec->singleStep &&
         !exec->subJobSingleStep && !exec->restoredRunning && !exec->restoredStopped && exec->contexts.empty() &&
         exec->jobVariables.count() == 0 && exec->eventDispatcher.eventCount == 0 && exec->options == 0 &&
         exec->stateFile == nullptr;
}

bool wfExecCreateNodes(WEExecImpl* exec, WECallCtx* ctx, WEJobNodeImpl* node, unsigned n) {
  return exec->createExecNodes(ctx, node, n);
}

bool wfExecResetNode(WEExecImpl* exec, WECallCtx* ctx, WEJobNodeImpl* node) { return exec->resetNode(ctx, node); }

/* ---- construction, init, destruction ---------------------------------------------------- */

WEExecImpl::WEExecImpl() : logger(vq_log_get_logger("VQ.WorkFlow.Exec")) {}

// Also runs after a failed or partial init, so each step copes with a member that was never made.
// The order matters: variables go while the work-table manager still exists, and the lock goes
// last.
WEExecImpl::~WEExecImpl() {
  /* the job variables go first, with the global work tables the rule drops */
  while (job != nullptr && jobVariables.count() > 0) {
    // The name is held in a local, so the removal does not read its argument out of the entry it
    // takes away.
    VqbString name = jobVariables.keyAt(0);
    WECallCtx ignored;
    removeJobVariableLocked(&ignored, name.c_str());
  }
  if (engineExec != nullptr) {
    engineExec->shutdown();
    delete engineExec;
  }
  runPool = nullptr;
  dropWorkTableManager();
  stateFilePath.setNull();
  // A file attached from elsewhere stays with its owner; only an own one is freed here.
  if (!stateFileNotOwned) delete stateFile;
  stateFile = nullptr;
  while (!contexts.empty()) { /* not expected: a run ends without any */
    ExecContext* context = contexts.front();
    // Out of the list before it is freed, so that the list never holds a dead context.
    contexts.erase(context);
    delete context;
  }
  undoInit(); /* the events, the counters and the lock */
}

// May run twice, in a failed init and again in the destructor: each pointer is checked, destroyed
// and set to null. If the second event cannot be made, only the first is destroyed here.
void WEExecImpl::undoInit() {
  for (vqbEvent** event : {&runStartEvent, &completeEvent, &wakeUpEvent}) {
    if (*event != nullptr) vqbEventDestroy(*event);
    *event = nullptr;
  }
  if (lock != nullptr) vqLockDestroy(lock);
  lock = nullptr;
  vqAtomSet(&pendingNodeTasks, 0);
  vqAtomSet(&cachedRemoteCount, 0);
}

// An unset option parses the default text itself and so logs nothing. A value below floor is not
// raised to the floor but replaced by the default: with default 250 and floor 0, "-3" gives 250,
// while "0" is accepted as 0.
int32_t WEExecImpl::readIntOption(const char* key, const char* defaultText, int32_t floor) {
  int32_t fallback = (int32_t)atoi(defaultText);
  std::string text = defaultText;
  read_option(key, &text);
  int32_t value = 0;
  if (!to_int32(text, &value)) {
    vq_log_write(logger, 4, __FILE__, __LINE__,
                 "%sFailed to convert '%s' option value '%s' to an integer.  Using the default value '%s'.",
                 job->getLogName().c_str(), key, text.c_str(), defaultText);
    return fallback;
  }
  return value < floor ? fallback : value;
}

// job is stored first because the work-table manager and the option warnings below read it. Each
// failure puts its reason in ctx and leaves the object fit only for deletion.
bool WEExecImpl::init(WECallCtx* ctx, WEJobImpl* owner) {
  job = owner;
  const char* failedEvent = nullptr;
  // The chain stops at the first event that fails; those after it stay null, which undoInit skips.
  if ((runStartEvent = vqbEventCreate()) == nullptr) failedEvent = "run start event";
  else if ((completeEvent = vqbEventCreate()) == nullptr) failedEvent = "complete event";
  else if ((wakeUpEvent = vqbEventCreate()) == nullptr) failedEvent = "wake up event";
  if (failedEvent != nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, failedEvent);
    undoInit();
    return false;
  }
  vqAtomSet(&pendingNodeTasks, 0);
  vqAtomSet(&cachedRemoteCount, 0);
  if ((lock = vqLockCreate(0, 0)) == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "mutex");
    undoInit();
    return false;
  }
  // The pool belongs to the job; the destructor only forgets the pointer.
  runPool = job->getRunPool();
  if (!createWorkTableManagerNoGuard(ctx)) {
    undoInit();
    return false;
  }
  engineExec = new (std::nothrow) EngineExec();
  if (engineExec == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "execute engine");
    undoInit();
    return false;
  }
  int32_t threads = readIntOption("FLOWRUN/ENGINE_THREAD_LIMIT", "250", 0);
  // A limit of 0 passes the floor and reaches the node runner as 0, but the branch window needs a
  // positive size and takes 250 instead.
  branchWindow = threads > 0 ? (unsigned)threads : 250u;
  maxBranchCount = readIntOption("FLOWRUN/MAX_BRANCH_COUNT", "1000000", 0);
  // The floor of -1 lets the default through; anything lower, such as -2, also becomes -1.
  nodeReinitCount = readIntOption("FLOWRUN/NODE_REINIT_COUNT", "-1", -1);
  remoteCacheCount = readIntOption("FLOWRUN/REMOTE_CACHE_COUNT", "5", 0);
  /* The plug-in registrar is the engine's; a job without an engine has none. */
  WEEngineImpl* engine = job->getEngine();
  if (!engineExec->init(ctx, threads, engine != nullptr ? &wfEngineRegistrar(engine) : nullptr, this)) {
    undoInit();
    return false;
  }
  if (!eventDispatcher.init(this)) {
    if (ctx) ctx->failed = 1, ctx->message = eventDispatcher.error;
    undoInit();
    return false;
  }
  return true;
}

// Only ever grows the list. With 2 exec nodes present and n = 5 it makes three, then prepares
// positions 2 to 4; the two older ones are left as they are.
bool WEExecImpl::createExecNodes(WECallCtx* ctx, WEJobNodeImpl* node, unsigned n) {
  VqbString prefix = job->getLogName();
  const char* id = node->id().c_str();
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sNode %s, requires %d exec nodes", prefix.c_str(), id, (int)n);
  // Overwritten even when n is lower than before; execNodeOf saves the old count around its call
  // for this reason.
  node->requiredExecNodes = n;
  size_t old = node->execNodes.size();
  int made = 0;
  while (node->execNodes.size() < n) {
    WEExecNodeImpl* exec = takeExecNode(node);
    if (exec == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1585, "exec node");
      return false;
    }
    vq_log_write(logger, 1, __FILE__, __LINE__, "exec node init %d on %s", made, id);
    if (!exec->init(ctx, node)) {
      // Not yet in the node's list, so nothing else would free it.
      delete exec;
      return false;
    }
    node->execNodes.push_back(exec);
    made++;
  }
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sDone create/init %d exec nodes for Node %s", prefix.c_str(), made, id);
  int again = 0;
  for (size_t i = old; i < node->execNodes.size(); i++, again++) {
    vq_log_write(logger, 1, __FILE__, __LINE__, "exec node reinit %d on %s", (int)i, id);
    prepareExecNode(node->execNodes[i], node);
  }
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sDone Reinit %d exec nodes for Node %s", prefix.c_str(), again, id);
  return true;
}

// A spare is taken from the back of the list and bound to this execution by adopt; a new one gets
// the execution through its constructor. Either way the caller owns it until it is placed in the
// node's list.
WEExecNodeImpl* WEExecImpl::takeExecNode(WEJobNodeImpl* node) {
  if (node->spareExecNodes.empty()) return new (std::nothrow) WEExecNodeImpl(this);
  WEExecNodeImpl* exec = node->spareExecNodes.back();
  node->spareExecNodes.pop_back();
  exec->adopt(this);
  return exec;
}

// Sets the flags outright because the exec node may be a recycled spare. The callbacks and work
// type are copied as they stand now; a later change on node does not reach exec through this
// method.
void WEExecImpl::prepareExecNode(WEExecNodeImpl* exec, WEJobNodeImpl* node) {
  exec->completionSet = 0;
  exec->success = 0;
  exec->cancelledFlag = 0;
  exec->context = nullptr;
  exec->stateCallback = node->stateCallback;
  exec->logCallback = node->logCallback;
  exec->statusCallback = node->statusCallback;
  exec->variableCallback = node->variableCallback;
  exec->checkPointCallback = node->checkPointCallback;
  exec->workType = (unsigned)node->workType;
}

// Three cases. A present exec node is returned. One past the end but inside branchWindow is made
// with its predecessors: 3 present and instance 5 makes 3, 4 and 5. Otherwise it is made alone:
// with 250 present and a window of 250, instance 300 leaves 250 to 299 null.
WEExecNodeImpl* WEExecImpl::execNodeOf(WECallCtx* ctx, WEJobNodeImpl* node, unsigned instance) {
  if (instance < node->execNodes.size() && node->execNodes[instance] != nullptr) return node->execNodes[instance];
  if (instance >= node->execNodes.size() && instance < branchWindow) {
    unsigned required = node->requiredExecNodes;
    if (!createExecNodes(ctx, node, instance + 1)) return nullptr;
    // createExecNodes has just set the count to instance + 1. If 8 were required and instance is
    // 5, it would have dropped to 6; the maximum restores 8.
    node->requiredExecNodes = std::max(required, instance + 1);
    return node->execNodes[instance];
  }
  /* a branch of a fork loop beyond those that run at once: its exec node
  ** alone, so that the loop holds only the branches it runs */
  if (instance >= node->execNodes.size()) node->execNodes.resize((size_t)instance + 1, nullptr);
  WEExecNodeImpl* exec = takeExecNode(node);
  if (exec == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "exec node");
    return nullptr;
  }
  // The instance is passed explicitly, since the list is already sized and its length does not
  // tell the position being filled.
  if (!exec->init(ctx, node, instance)) {
    // The place in the list stays null, so a later call treats the instance as missing and tries
    // again.
    delete exec;
    return nullptr;
  }
  prepareExecNode(exec, node);
  node->execNodes[instance] = exec;
  return exec;
}

/* ---- work-table manager and state file ------------------------------------------------------ */

void WEExecImpl::dropStateFile() {
  stateFilePath.setNull();
  // Must read the ownership flag before it is reset below, or a borrowed file would be deleted.
  if (stateFile != nullptr && !stateFileNotOwned) delete stateFile;
  stateFile = nullptr;
  stateFileNotOwned = false;
}

// Any state file is dropped along with the old manager, even if making the new one then fails.
// Callers either hold the change guard or are still in init.
bool WEExecImpl::createWorkTableManagerNoGuard(WECallCtx* ctx) {
  dropStateFile();
  dropWorkTableManager();
  const VqbString* dirs = job->findInputNoLock("WTMGR_DIRS");
  const VqbString* given = job->findInputNoLock("WTMGR_KEY");
  VqbString key = given != nullptr ? *given : VqbString("");
  // A UUID is generated only when WTMGR_KEY is missing or empty. The input "abc" is used as it is,
  // with made false.
  bool made = key.isEmpty() && vqbGetUUID(&key);
  if (key.isEmpty() && !made) key = "";
  workTableManager = makeWorkTableManager(key.c_str(), dirs != nullptr ? dirs->c_str() : nullptr, nullptr, made);
  if (workTableManager == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "WorkTable Manager");
    return false;
  }
  // Decided by the input, not by made: a store under a key the host named must outlive this
  // execution's manager.
  ownsWorkTableStore = given == nullptr || given->isEmpty();
  return true;
}

bool WEExecImpl::createWorkTableManager(WECallCtx* ctx) {
  JobChangeScope guard(job, ctx);
  // When the guard is refused, the right side is not evaluated and the present manager and state
  // file stay in place.
  return guard.held() && createWorkTableManagerNoGuard(ctx);
}

/* ---- short bodies ------------------------------------------------------------------------------ */

bool WEExecImpl::getOptions(WECallCtx* ctx, unsigned* out) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  if (out) *out = options;
  return true;
}

bool WEExecImpl::setOptions(WECallCtx* ctx, unsigned value) {
  JobChangeScope guard(job, ctx);
  // A refusal leaves the options as they were.
  if (!guard.held()) return false;
  options = value;
  return true;
}

bool WEExecImpl::getSingleStepMode(WECallCtx*, bool* step, bool* subJobStep) {
  // Takes the job lock rather than the change guard, so the mode can also be read during a run.
  // Either output may be null.
  JobLockScope hold(job);
  if (step) *step = singleStep;
  if (subJobStep) *subJobStep = subJobSingleStep;
  return true;
}

bool WEExecImpl::setKeepWorkTables(WECallCtx* ctx, bool on) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  keepWorkTables = on;
  return true;
}

bool WEExecImpl::getKeepWorkTables(WECallCtx*, bool* on) {
  JobLockScope hold(job);
  if (on) *on = keepWorkTables;
  return true;
}

bool WEExecImpl::getState(WECallCtx*, unsigned* out, VqbString* text) {
  JobLockScope hold(job);
  if (text) {
    // Emptied first, so that a caller's earlier text does not survive; the error message is given
    // in state 4 only, even if one is stored in another state.
    text->setNull();
    if (state == 4) *text = error.message;
  }
  if (out) *out = state;
  return true;
}

// The execution keeps ownership. The pointer is good only until the manager is replaced or
// dropped, as createWorkTableManager does.
VqWorkTableManager* WEExecImpl::getWorkTableManager() {
  JobLockScope hold(job);
  return workTableManager;
}

bool WEExecImpl::setEventCallback(WECallCtx*, WEExecEventCB* callback) {
  JobLockScope hold(job);
  eventCallback = callback;
  return true;
}

bool WEExecImpl::setPreExecuteCallback(WECallCtx*, WEExecPreExecuteCB* callback) {
  JobLockScope hold(job);
  preExecuteCallback = callback;
  return true;
}

// Null turns the notice off; setExecutionState checks the pointer before it calls.
bool WEExecImpl::setStateCallback(WECallCtx*, WEExecStateCB* callback) {
  JobLockScope hold(job);
  stateCallback = callback;
  return true;
}

bool WEExecImpl::getStateFilePath(WECallCtx*, VqbString* path) {
  JobLockScope hold(job);
  // An attached file's own path takes precedence over the stored one.
  if (path) *path = stateFile != nullptr ? stateFile->getPath() : stateFilePath;
  return true;
}

bool WEExecImpl::setSnapshotCompleteCallback(WECallCtx* ctx, WEExecCompleteCB* callback) {
  // clearExecution resets this flag, so the callback has to be set between the restore and any
  // clearing.
  if (!restoredRunning) {
    if (ctx) ctx->failed = 1, ctx->message = "set complete callback only valid on a loaded a snapshot";
    return false;
  }
  completeCallback = callback;
  return true;
}

bool WEExecImpl::setSingleStepMode(WECallCtx* ctx, bool step, bool subJobStep) {
  JobLockScope hold(job);
  singleStep = step;
  subJobSingleStep = subJobStep;
  // The sub-jobs get both flags and pass them on to their own sub-jobs in the same way. With
  // subJobStep false they keep the mode they had.
  if (subJobStep)
    job->forEachSubJob([&](WEJobImpl* sub) {
      if (WEExecImpl* exec = sub->getExecImpl(ctx)) exec->setSingleStepMode(ctx, step, subJobStep);
    });
  return true;
}

namespace {

/* A context stands at one of the node's exec nodes. */
bool holds_context(const WEJobNodeImpl* node) {
  // Places can be null: execNodeOf makes a late fork-loop branch alone and leaves gaps before it.
  for (const WEExecNodeImpl* exec : node->execNodes)
    if (exec != nullptr && exec->context != nullptr) return true;
  return false;
}

}  // namespace

// Two depth-first walks with an explicit stack, one down and one up. For A to B to C, with A also
// leading to D, asking about B looks at C and A but not at D, since the upward walk never turns
// down again.
bool WEExecImpl::isNodeBusy(WEJobNodeImpl* node) {
  // Marks left by an earlier traversal would make nodes look visited, and a context standing there
  // would be missed.
  job->clearMarks(true, false);
  node->setMark1();
  if (holds_context(node)) return true;
  /* each walk goes on in its own direction only */
  for (bool downstream : {true, false}) {
    std::vector<WEJobNodeImpl*> todo;
    auto push_from = [&](WEJobNodeImpl* n) {
      if (downstream) {
        // Pushed in reverse, so each list is popped from its first node on, with contained nodes
        // before successors.
        for (auto s = n->successors().rbegin(); s != n->successors().rend(); ++s) todo.push_back(s->node);
        for (auto c = n->containedNodes().rbegin(); c != n->containedNodes().rend(); ++c) todo.push_back(*c);
      } else {
        for (auto p = n->predecessors().rbegin(); p != n->predecessors().rend(); ++p) todo.push_back(*p);
        if (n->container() != nullptr) todo.push_back(n->container());
      }
    };
    push_from(node);
    while (!todo.empty()) {
      WEJobNodeImpl* n = todo.back();
      todo.pop_back();
      // A node reached by two paths is on the stack twice; testing the mark when it is popped
      // visits it once and ends the walk on a cycle.
      if (n->marked1()) continue;
      n->setMark1();
      if (holds_context(n)) return true;
      push_from(n);
    }
  }
  return false;
}

bool WEExecImpl::checkNodeIdle(WECallCtx* ctx, WEJobNode* node) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  // A null node still has to pass the guard, so the answer then tells only whether the job can be
  // changed now.
  if (node == nullptr) return true;
  // The walk writes marks on the job's nodes, so it needs the lock as well as the guard.
  JobLockScope hold(job);
  if (isNodeBusy(static_cast<WEJobNodeImpl*>(node))) {
    wf_message(ctx, __FILE__, __LINE__, 1601);
    return false;
  }
  return true;
}

/* ---- work tables ---------------------------------------------------------------------------- */

WECursor* WEExecImpl::openWorkTableCursor(WECallCtx* ctx, const char* uri, unsigned option) {
  JobLockScope hold(job);
  return wtCursorOpen(ctx, workTableManager, uri, option);
}

bool WEExecImpl::removeWorkTable(WECallCtx* ctx, const char* uri) {
  JobLockScope hold(job);
  VqbString failure;
  // The manager is tested first, so removeTable is not called without one; a null uri is passed as
  // an empty string.
  if (workTableManager == nullptr || !workTableManager->removeTable(uri == nullptr ? "" : uri, &failure)) {
    if (ctx) ctx->failed = 1, ctx->message = failure;
    return false;
  }
  return true;
}


/* ---- execution state, clearing, state file of a parent ------------------------------------------- */

bool WEExecImpl::setExecutionState(WECallCtx* ctx, unsigned newState, const char* errorText) {
  state = newState;
  // Without a text the earlier error stays, and it is logged, written to the file and given to the
  // callback again with the new state.
  if (errorText != nullptr) {
    error.failed = 1;
    error.message = errorText;
  }
  VqbString prefix = job->getLogName();
  vq_log_write(logger, 3, __FILE__, __LINE__, "%sSetting Execution State: %s, Error message:(%s)", prefix.c_str(),
               execStateToString((int)newState), error.message.c_str());
  if (stateFile != nullptr) {
    /* the state and its error text go to the file together */
    WorkFlowStateBatch both(stateFile);
    VqbString value, failure;
    value.format("%u", newState);
    const char* jobId = job->idNoLock().c_str();
    int rc = stateFile->setJobVarLocked(prefix.c_str(), jobId, "__WFS_STATE__", value.c_str(), 0, &failure);
    if (rc == 0)
      rc = stateFile->setJobVarLocked(prefix.c_str(), jobId, "__WFS_STATE_ERROR__", error.message.c_str(), 0, &failure);
    // Commits only when both writes returned 0; the first failure is the one reported.
    if (rc == 0) rc = both.commit(&failure);
    if (rc != 0) {
      if (ctx) ctx->failed = 1, ctx->message = failure;
      // Leaves before the callback, which therefore hears only of states the file has taken.
      return false;
    }
  }
  if (stateCallback != nullptr && !stateCallback->onStateChange(newState, error.message)) {
    const char* text = "Execution State callback returned false";
    if (ctx) ctx->failed = 1, ctx->message = text;
    vq_log_write(logger, 5, __FILE__, __LINE__, "%s%s", prefix.c_str(), text);
    return false;
  }
  return true;
}

bool WEExecImpl::clearExecution(WECallCtx*) {
  state = 0;
  cancelled = 0;
  restoredRunning = false;
  waitingContainers.clear();
  // The sink list is guarded by the dispatcher's lock, released again before the execution lock is
  // taken below, so the two are never nested here.
  eventDispatcher.lockEvents();
  eventSinks.clear();
  eventDispatcher.unlockEvents();
  /* every job variable goes, with the global work tables the rule drops */
  vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
  while (jobVariables.count() > 0) {
    VqbString name = jobVariables.keyAt(0);
    WECallCtx ignored;
    removeJobVariableLocked(&ignored, name.c_str());
  }
  vqLockRelease(lock);
  // Contexts come off their exec nodes before the run information of those nodes is cleared.
  removeAllContexts();
  // The root node's exec nodes are cleared separately from those of the nodes in job->nodes().
  for (WEExecNodeImpl* node : job->rootNode()->execNodes)
    if (node != nullptr) node->clearRunInfo();
  for (WEJobNodeImpl* jobNode : job->nodes())
    for (WEExecNodeImpl* node : jobNode->execNodes)
      if (node != nullptr) node->clearRunInfo();
  return true;
}

// Test and increment share one hold of the lock. Otherwise two callers could both see 4 of 5 taken
// and bring the count to 6. A limit of 0 grants nothing.
bool WEExecImpl::reserveLoadedPlugin() {
  vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
  bool granted = vqAtomGet(&cachedRemoteCount) < remoteCacheCount;
  if (granted) vqAtomAdd(&cachedRemoteCount);
  vqLockRelease(lock);
  return granted;
}

// Needs no lock: a decrement between the test and the increment above only lowers the count. Call
// it once for each place granted, or the limit drifts.
void WEExecImpl::giveBackLoadedPlugin() { vqAtomSub(&cachedRemoteCount); }
