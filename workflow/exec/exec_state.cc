/*
** The state file and work-table manager of an execution: creating a state
** file for a run, copying it, opening an existing one and restoring the
** execution from it (restart), sharing a parent's state file with a
** sub-job, the snapshot document of the job with its execution, and the
** listing and deletion of a job's state files that the job and the engine
** ask for (wf_upper.h).
**
** Every file of a run's state lies in the state file's own directory: the
** work-table manager made with a state file takes that directory and the
** state id as key, so that a restart finds the run's tables again.
**
** Restore. The state file's writes are suspended while the saved records
** are replayed, so that nothing is written twice. Each exec node gets the
** keys of its newest checkpoint interval back: its variables, its resolved
** inputs and its state. A node saved as running (2) comes back ready (0):
** the run that wrote it was cut off while the node ran, and a node left
** running would never be started again. Contexts come back where the
** execution pointers left them, without a state file until their first
** move.
**
** A file that stopped taking writes (wf_state.h) holds the last step its
** run took, as a kill there would have left it; the run marked it so when
** the file took that much, and a restore of a marked file says that the
** run stopped and why (the execution failed, with message 1761) and lets
** the next run go on from that step. Tested by exec_state_test.cc.
*/
#include <time.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "domxml.h"
#include "exec_context.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "plugin_wfjob.h"
#include "serialization.h"
#include "we_event.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wf_upper.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

/* The id of the root node in state-file records and snapshots. */
const char k_root_id[] = "__TLF";

void fail_text(WECallCtx* ctx, const VqbString& text) {
  if (ctx == nullptr) return;
  ctx->failed = 1;
  ctx->message = text.isNull() ? VqbString("") : text;
}

/* The directory part of path ("" when it has none). */
std::string directory_of(const VqbString& path) {
  size_t at = path.str().rfind('/');
  return at == std::string::npos ? std::string() : path.str().substr(0, at);
}

/* A job input as text, "" when the job has none. */
VqbString input_of(WEJobImpl* job, const char* name) {
  const VqbString* value = job->findInputNoLock(name);
  return value != nullptr ? *value : VqbString("");
}

}  // namespace

/* ---- making, copying and opening state files -------------------------------------------------- */

bool WEExecImpl::makeStateTables(WECallCtx* ctx) {
  stateFilePath = stateFile->getPath();
  VqbString key = stateFile->getStateId();
  std::string directory = directory_of(stateFilePath);
  workTableManager = makeWorkTableManager(key.c_str(), directory.c_str());
  ownsWorkTableStore = false; /* the state file's tables outlive the execution */
  if (workTableManager == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "WorkTable Manager");
    return false;
  }
  return true;
}

void WEExecImpl::dropWorkTableManager() {
  if (workTableManager == nullptr) return;
  VqbString key = workTableManager->key(), dirs = workTableManager->directories();
  bool files = ownsWorkTableStore && workTableManager->leavesFiles();
  workTableManager->release();
  workTableManager = nullptr;
  VqbString failure;
  if (files && !vqwtRemoveStore(key.c_str(), dirs.c_str(), &failure))
    vq_log_write(logger, 4, __FILE__, __LINE__, "%s", failure.c_str());
  ownsWorkTableStore = false;
}

bool WEExecImpl::createStateFileNoGuard(WECallCtx* ctx, const char* directory, const char* jobFileName,
                                        const char* description, unsigned mode, bool reset) {
  if (reset && !clearExecution(ctx)) return false;
  dropStateFile();
  dropWorkTableManager();
  WorkFlowState* fresh = new (std::nothrow) WorkFlowState();
  if (fresh == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    return false;
  }
  VqbString failure;
  VqbString repository = input_of(job, "REPOSITORY");
  /* the job document goes into the file as it is made, so that a file
  ** that exists can be restored */
  VqbString prefix = job->getLogName();
  VqbString document;
  WECallCtx written;
  bool haveDocument = jobToXml(&written, job, document, false);
  if (!haveDocument)
    vq_log_write(logger, 4, __FILE__, __LINE__, "%sThe state file holds no job document: %s", prefix.c_str(),
                 written.message.c_str());
  WorkFlowStateDocument saved{prefix.c_str(), document.c_str()};
  if (fresh->create(directory, jobFileName, job->idNoLock().c_str(), description, (int)mode, repository.c_str(), false,
                    &failure, haveDocument ? &saved : nullptr) != 0) {
    VqbString text = fresh->getLastError();
    delete fresh;
    WECallCtx created;
    wf_message(&created, __FILE__, __LINE__, 1618);
    created.message.append(text.isEmpty() ? failure : text);
    fail_text(ctx, created.message);
    return false;
  }
  stateFile = fresh;
  stateFileNotOwned = false;
  vq_log_write(logger, 3, __FILE__, __LINE__, "%sNew state file:(%s)", prefix.c_str(), fresh->getPath().c_str());
  if (!makeStateTables(ctx)) {
    fresh->remove(nullptr);
    dropStateFile();
    return false;
  }
  return true;
}

bool WEExecImpl::createStateFile(WECallCtx* ctx, const char* directory, const char* jobFileName,
                                 const char* description, unsigned mode, bool reset) {
  JobChangeScope guard(job, ctx);
  return guard.held() && createStateFileNoGuard(ctx, directory, jobFileName, description, mode, reset);
}

bool WEExecImpl::openStateFile(WECallCtx* ctx, const char* directory, const char* directoryTag,
                               const char* description, unsigned mode, VqbString* path) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  if (stateFile == nullptr) {
    fail_text(ctx, VqbString("State file not loaded"));
    return false;
  }
  VqbString failure;
  VqbString repository = input_of(job, "REPOSITORY");
  WorkFlowState* copied = stateFile->copy(directory, directoryTag, description, (int)mode, repository.c_str(), &failure);
  if (copied == nullptr) {
    fail_text(ctx, failure.isEmpty() ? stateFile->getLastError() : failure);
    return false;
  }
  if (path != nullptr) *path = copied->getPath();
  delete copied;
  return true;
}

bool WEExecImpl::initWorkTableManager(WECallCtx* ctx, const char* path, unsigned flags) {
  JobChangeScope guard(job, ctx);
  if (!guard.held()) return false;
  dropStateFile();
  dropWorkTableManager();
  WorkFlowState* opened = new (std::nothrow) WorkFlowState();
  if (opened == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    return false;
  }
  VqbString failure;
  if (opened->open(path == nullptr ? "" : path, job->idNoLock().c_str(), &failure) != 0) {
    VqbString text = opened->getLastError();
    delete opened;
    if (text.isEmpty()) text = failure;
    if (text.isEmpty()) text = "its database cannot be opened";
    wf_message(ctx, __FILE__, __LINE__, 1597, text.c_str());
    return false;
  }
  stateFile = opened;
  stateFileNotOwned = false;
  if (!makeStateTables(ctx)) {
    dropStateFile();
    return false;
  }
  JobLockScope hold(job);
  opened->suspendWrites();
  bool restored = restoreFromStateFile(ctx, "[ROOT]", flags);
  opened->resumeWrites();
  if (!restored) dropStateFile();
  return restored;
}

bool WEExecImpl::attachStateFile(WECallCtx* ctx, WorkFlowState* given) {
  dropStateFile();
  stateFileNotOwned = true;
  stateFile = given;
  if (stateFile == nullptr) return false;
  VqbString document, failure;
  WECallCtx local; /* for a caller that passes no context */
  if (!jobToXml(ctx != nullptr ? ctx : &local, job, document, false)) return false;
  VqbString logName = job->getLogName();
  if (stateFile->setJobVarLocked(logName.c_str(), job->idNoLock().c_str(), WFS_JOB_KEY, document.c_str(), 0,
                                 &failure) != 0) {
    fail_text(ctx, failure);
    return false;
  }
  return true;
}

/* ---- restore ----------------------------------------------------------------------------------- */

namespace {

/* The job node of a saved node id: "__TLF" (any case) is the root. */
WEJobNodeImpl* saved_node(WEJobImpl* job, const VqbString& id) {
  if (id.compare(VqbString(k_root_id), false) == 0) return job->rootNode();
  return id.isNull() ? nullptr : job->findNodeNoLock(id.c_str());
}

WEExecNodeImpl* saved_exec_node(WEJobNodeImpl* node, int instance) {
  if (node == nullptr || instance < 0 || (size_t)instance >= node->execNodes.size()) return nullptr;
  return node->execNodes[(size_t)instance];
}

}  // namespace

bool WEExecImpl::restoreSubJob(WECallCtx* ctx, const char* logName, WEJobNodeImpl* node, int instance,
                               unsigned flags) {
  WEExecNodeImpl* exec = execNodeOf(ctx, node, (unsigned)instance);
  if (exec == nullptr) return false;
  VqbString embedded;
  embedded.format("%s[%s_%s_%d]", logName, job->idNoLock().c_str(), node->id().c_str(), instance);
  WEEngine* engine = wfEngineInterface(job->getEngine());
  if (engine == nullptr) {
    fail_text(ctx, VqbString("The job has no engine to load its sub-job."));
    return false;
  }
  WEJob* loaded = nullptr;
  if (flags & 1) {
    VqbString document;
    if (stateFile->getJobVar(embedded.c_str(), WFS_JOB_KEY, &document) != 0) {
      fail_text(ctx, stateFile->getLastError().isEmpty() ? VqbString("The sub-job's document is not in the state file.")
                                                         : stateFile->getLastError());
      return false;
    }
    loaded = engine->convertJob(document.c_str(), nullptr);
  } else {
    VqbString name, file, failure;
    if (!exec->findInput("FILENAME", &name)) {
      wf_message(ctx, __FILE__, __LINE__, 443);
      return false;
    }
    if (!wfjobResolvePath(name, input_of(job, "REPOSITORY"), input_of(job, "JOBPATH"), true, &file, &failure)) {
      fail_text(ctx, failure);
      return false;
    }
    if (file.isNull()) {
      wf_message(ctx, __FILE__, __LINE__, 443);
      return false;
    }
    loaded = engine->loadJob(file.c_str(), nullptr);
  }
  if (loaded == nullptr) {
    fail_text(ctx, engine->getLastError());
    return false;
  }
  WEJobImpl* sub = static_cast<WEJobImpl*>(loaded);
  job->registerSubJob(node->id().c_str(), instance, sub);
  WEExecImpl* subExec = sub->getExecImpl(ctx);
  if (subExec == nullptr) return false;
  if (!subExec->attachStateFile(ctx, stateFile)) return false;
  VqbString subLog = sub->getLogName();
  return subExec->restoreFromStateFile(ctx, subLog.c_str(), flags);
}

bool WEExecImpl::restoreFromStateFile(WECallCtx* ctx, const char* logName, unsigned flags) {
  if (!clearExecution(ctx)) return false;
  VqbString savedState, savedError;
  if (stateFile->getJobVar(logName, "__WFS_STATE__", &savedState) == 0 &&
      stateFile->getJobVar(logName, "__WFS_STATE_ERROR__", &savedError) == 0) {
    int value = savedState.asInt();
    if (value == 1 || value == 2) restoredRunning = true;
    setExecutionState(nullptr, (unsigned)value, savedError.isEmpty() ? nullptr : savedError.c_str());
  }
  /* A run that stopped because the file did not take a write: the file
  ** holds its last step, as if the run had been killed there. The restore
  ** says so (the state failed, with the reason) and the next run goes on
  ** from that step. */
  VqbString stopped = stateFile->failedMark();
  if (!stopped.isNull() && !stateFileNotOwned) {
    WECallCtx said;
    wf_message(&said, __FILE__, __LINE__, 1761, stopped.c_str());
    vq_log_write(logger, 4, __FILE__, __LINE__, "%s%s", logName, said.message.c_str());
    restoredRunning = true;
    restoredStopped = true;
    setExecutionState(nullptr, 4, said.message.c_str());
  }
  std::vector<WorkFlowStateJobVar> variables;
  if (stateFile->listJobVars(logName, &variables) != 0) {
    fail_text(ctx, stateFile->getLastError());
    return false;
  }
  for (const WorkFlowStateJobVar& variable : variables) {
    if (variable.key.str().compare(0, 6, "__WFS_") == 0) continue;
    if (!storeJobVariable(ctx, variable.key.c_str(), variable.value.c_str(), (unsigned)variable.valueType, 0, false))
      return false;
  }
  /* The contexts are read first: a context may stand at (or wait for) an
  ** instance that never started, which has no keys but needs its exec node. */
  std::vector<WorkFlowStateExecPtr> pointers;
  if (stateFile->listExecPtrs(logName, &pointers) != 0) {
    fail_text(ctx, stateFile->getLastError());
    return false;
  }
  std::map<std::string, int> pointed; /* the highest instance a context names, by node id */
  for (const WorkFlowStateExecPtr& pointer : pointers) {
    for (const auto& [id, instance] : {std::make_pair(pointer.nodeId, pointer.instance),
                                       std::make_pair(pointer.parentNodeId, pointer.parentInstance)}) {
      WEJobNodeImpl* named = id.isEmpty() ? nullptr : saved_node(job, id);
      if (named == nullptr || instance < 0) continue;
      int& highest = pointed[named->id().str()];
      highest = std::max(highest, instance);
    }
  }
  std::vector<WEJobNodeImpl*> nodes;
  nodes.push_back(job->rootNode());
  nodes.insert(nodes.end(), job->nodes().begin(), job->nodes().end());
  for (WEJobNodeImpl* node : nodes) {
    const char* id = node->id().c_str();
    int highest = -1;
    int rc = stateFile->getMaxInstance(logName, id, &highest);
    if (rc == 1) {
      fail_text(ctx, stateFile->getLastError());
      return false;
    }
    if (rc != 0) highest = -1;
    auto named = pointed.find(node->id().str());
    if (named != pointed.end()) highest = std::max(highest, named->second);
    if (highest < 0) continue;
    unsigned n = (unsigned)highest + 1;
    if (node->execNodes.size() < n && !createExecNodes(ctx, node, n)) return false;
    for (unsigned i = 0; i < n; i++) {
      WEExecNodeImpl* exec = execNodeOf(ctx, node, i);
      if (exec == nullptr) return false;
      std::vector<WorkFlowStateKeyVal> keys;
      int checkpoint = -1;
      rc = stateFile->getCheckpointKeys(logName, id, (int)i, &keys, &checkpoint);
      if (rc == 1) {
        fail_text(ctx, stateFile->getLastError());
        return false;
      }
      int saved = 0;
      for (const WorkFlowStateKeyVal& key : keys) {
        if (key.useType == 0 || key.useType == 1)
          exec->setPluginVariable(key.key.c_str(), key.value.c_str(), (unsigned)key.valueType, key.useType == 1,
                                  key.metric != 0);
        else if (key.useType == 2)
          exec->addInputValue(key.key.c_str(), (unsigned)key.valueType, key.value.c_str());
        else if (key.useType == 3 && key.key == VqbString("__WFS_STATE__"))
          saved = key.value.asInt();
        else if (key.useType == 3 && key.key == VqbString(WFS_SLOT_KEY))
          exec->childSlot = key.value.asInt();
      }
      int stamps = 0;
      if (checkpoint != -1 && stateFile->getLastStamp(logName, id, (int)i, &stamps) == 0 && checkpoint != stamps)
        saved = 0;
      /* cut off while it ran: it runs again, but for a fork or fork loop,
      ** whose branches run on (its count of them is made again below) */
      bool container = node->type() == VqbString("FORK") || node->type() == VqbString("FORKLOOP");
      if (saved == 2 && !container) saved = 0;
      if (saved < 0 || saved > 5) saved = 0;
      VqbString message = exec->getPluginVariable("__ERRORMSG", nullptr, nullptr);
      if (saved == 3) exec->errorContext.failed = 1, exec->errorContext.message = message;
      exec->setState((unsigned)saved, message.c_str());
      if (node->type().compare(VqbString("JOB"), false) == 0 && !restoreSubJob(ctx, logName, node, (int)i, flags))
        return false;
    }
  }
  std::vector<WorkFlowStateEvent> events;
  if (stateFile->listEvents(logName, &events) != 0) {
    fail_text(ctx, stateFile->getLastError());
    return false;
  }
  for (const WorkFlowStateEvent& saved : events) {
    WEEventImpl* event = newEvent(saved.name.c_str(), saved.nodeId.c_str(), (unsigned)saved.instance,
                                  saved.nodeType.c_str());
    event->jobLogName = logName;
    event->eventId = saved.eventId;
    for (const auto& value : decodeEventData(saved.data.c_str())) event->setValue(value.first.c_str(), value.second.c_str());
    eventDispatcher.postEvent(event);
  }
  for (const WorkFlowStateExecPtr& pointer : pointers) {
    WEExecNodeImpl* at = saved_exec_node(saved_node(job, pointer.nodeId), pointer.instance);
    if (at == nullptr) {
      VqbString text;
      text.format("The state file names an exec node that the job lacks: %s(%d).", pointer.nodeId.c_str(),
                  pointer.instance);
      fail_text(ctx, text);
      return false;
    }
    ExecContext* parent = nullptr;
    WEExecNodeImpl* parentExec = nullptr;
    if (!pointer.parentNodeId.isEmpty()) {
      parentExec = saved_exec_node(saved_node(job, pointer.parentNodeId), pointer.parentInstance);
      if (parentExec == nullptr || parentExec->context == nullptr) {
        VqbString text;
        text.format("The state file names a parent exec node without a context: %s(%d).",
                    pointer.parentNodeId.c_str(), pointer.parentInstance);
        fail_text(ctx, text);
        return false;
      }
      parent = parentExec->context;
    }
    ExecContext* context = createContext(parent, parentExec, (unsigned)pointer.moveType, (unsigned)pointer.childMoveType);
    if (context == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1585, "execution context");
      return false;
    }
    if (parentExec != nullptr && wfTypeIs(parentExec->jobNode()->type(), "FORKLOOP")) context->branch = pointer.instance;
    if (at->context != nullptr || !context->setNode(at, nullptr, nullptr)) {
      removeContext(context);
      VqbString text;
      text.format("Two execution contexts stand at %s(%d).", pointer.nodeId.c_str(), pointer.instance);
      fail_text(ctx, text);
      return false;
    }
    /* an active context keeps its node as the node's keys left it (setState
    ** would make a node that had ended ready to run again); a held one waits */
    if (pointer.state == WE_CONTEXT_HELD) context->setState(WE_CONTEXT_HELD);
    else context->state = (unsigned)pointer.state;
    context->resumeAsSaved = true;
  }
  /* A fork or fork loop that was running counts the branch contexts that
  ** were saved with it (a branch that ended may have left before its count
  ** was written); one without a context of its own runs again. */
  for (WEJobNodeImpl* node : nodes) {
    if (node->type() != VqbString("FORK") && node->type() != VqbString("FORKLOOP")) continue;
    for (WEExecNodeImpl* exec : node->execNodes) {
      if (exec == nullptr || exec->state != 2) continue;
      if (exec->context == nullptr) {
        exec->setState(0, "");
        continue;
      }
      /* a fork loop's branches not yet made count too */
      int64_t left = (int64_t)exec->context->children.size();
      if (node->type() == VqbString("FORKLOOP")) left += loopBranchesToMake(exec);
      VqbString count;
      count.format("%lld", (long long)left);
      exec->setPluginVariable("CONTEXT_COUNT", count.c_str(), 0, true, false);
    }
  }
  return true;
}

/* ---- snapshots and sub-jobs --------------------------------------------------------------------- */

bool WEExecImpl::snapshotToXml(WECallCtx* ctx, VqbString* text) {
  JobLockScope hold(job);
  VqbString document;
  if (!jobToXml(ctx, job, document, true)) return false;
  if (text != nullptr) *text = document;
  return true;
}

bool WEExecImpl::saveSnapshot(WECallCtx* ctx, const char* path) {
  JobLockScope hold(job);
  VqbString document;
  if (!jobToXml(ctx, job, document, true)) return false;
  VqDom dom;
  if (!dom.loadXML(document.c_str()) || !dom.createFile(path == nullptr ? "" : path, true, dom.getRoot())) {
    fail_text(ctx, dom.getErrorMessage());
    return false;
  }
  return true;
}

WECursor* WEExecImpl::getSubJobsCursor(WECallCtx* ctx, unsigned) {
  JobLockScope hold(job);
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "sub-jobs cursor");
    return nullptr;
  }
  cursor->addColumn(VqbString("NODE_ID"));
  cursor->addColumn(VqbString("EXEC_ID"));
  cursor->addColumn(VqbString("NAME"));
  job->forEachSubJob([&](WEJobImpl* sub) {
    WEExecNodeImpl* at = sub->getParentExecNode();
    int row = cursor->addRow();
    VqbString instance;
    instance.format("%d", at != nullptr ? (int)at->getInstance() : -1);
    cursor->setValue(0, row, at != nullptr ? at->jobNode()->id() : VqbString(""));
    cursor->setValue(1, row, instance);
    cursor->setValue(2, row, sub->idNoLock());
  });
  return cursor;
}

/* ---- the state files of a job ------------------------------------------------------------------- */

namespace {

/* A modification time as the state-file cursor shows it: the local time
** re-read as a date in its default text form. */
VqbString time_text(int64_t seconds) {
  char buffer[256];
  time_t when = (time_t)seconds;
  struct tm local;
  if (localtime_r(&when, &local) == nullptr || strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0)
    return VqbString("");
  VqbDate date;
  return date.assign(buffer) ? date.asString() : VqbString(buffer);
}

}  // namespace

bool wfStateFilesCursor(WECallCtx* ctx, const char* directory, const char* jobId, WECursor** cursor) {
  if (cursor) *cursor = nullptr;
  std::vector<VqbString> paths;
  std::vector<int64_t> times;
  VqbString error;
  if (listStateFiles(directory == nullptr ? "" : directory, jobId == nullptr ? "" : jobId, &paths, &times, &error) != 0) {
    fail_text(ctx, error);
    return false;
  }
  ResidentCursor* rows = createResidentCursor();
  if (rows == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "state files cursor");
    return false;
  }
  rows->addColumn(VqbString("STATEFILE"));
  rows->addColumn(VqbString("TIMESTAMP"));
  for (size_t i = 0; i < paths.size(); i++) {
    int row = rows->addRow();
    rows->setValue(0, row, paths[i]);
    rows->setValue(1, row, time_text(times[i]));
  }
  if (cursor) *cursor = rows;
  else rows->release();
  return true;
}

bool wfDeleteStateFile(WECallCtx* ctx, const char* jobId, const char* path) {
  WorkFlowState state;
  VqbString error;
  if (state.open(path == nullptr ? "" : path, jobId == nullptr ? "" : jobId, &error) != 0 || state.remove(&error) != 0) {
    fail_text(ctx, error);
    return false;
  }
  return true;
}
