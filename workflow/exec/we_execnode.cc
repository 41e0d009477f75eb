/*
** Exec nodes: construction, init and destruction, the variables through
** both views, the inputs as read, the state query and the callback
** setters. The node mutex is a base-library lock taken exclusively; no
** operation here calls another that takes it, and callbacks are called
** after it is given back.
*/
#include "we_execnode.h"

#include <new>

#include "flowbase.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "wf_state.h"
#include "we_exec.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

/* Holds the node mutex for a scope. */
class NodeMutex {
 public:
  explicit NodeMutex(vqLock* lock) : lock_(lock) {
    if (lock_) vqLockGet(lock_, VQ_LOCK_EXCLUSIVE, 1);
  }
  ~NodeMutex() {
    if (lock_) vqLockRelease(lock_);
  }
  NodeMutex(const NodeMutex&) = delete;
  NodeMutex& operator=(const NodeMutex&) = delete;

 private:
  vqLock* lock_;
};

const char* flag_text(bool on) { return on ? "TRUE" : "FALSE"; }

VqbString text_of(const char* text) { return VqbString(text == nullptr ? "" : text); }

}  // namespace

WEExecNodeImpl::WEExecNodeImpl(WEExecImpl* exec) : exec_(exec) {}

bool WEExecNodeImpl::init(WECallCtx* ctx, WEJobNodeImpl* node) {
  if (exec_ == nullptr || node == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1612);
    return false;
  }
  logger_ = vq_log_get_logger("VQ.WorkFlow.Exec");
  jobNode_ = node;
  instance_ = (unsigned)node->execNodes.size();
  completionSet = success = 0;
  cancelledFlag = 0;
  if (mutex == nullptr && (mutex = vqLockCreate(0, 0)) == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "mutex");
    return false;
  }
  return true;
}

WEExecNodeImpl::~WEExecNodeImpl() {
  VqWorkTableManager* manager = getWorkTableManager();
  inputs.clear();
  inputSources.clear();
  if (manager != nullptr)
    for (const VqbString& table : generatedTables) manager->removeTable(table.c_str());
  generatedTables.clear();
  if (!keepsWorkTables()) eraseTableVariables();
  variables_.clear();
  if (plugin != nullptr) plugin->release();
  plugin = nullptr;
  if (mutex != nullptr) vqLockDestroy(mutex);
}

bool WEExecNodeImpl::keepsWorkTables() const {
  return exec_ == nullptr || exec_->stateFile != nullptr || exec_->keepWorkTables;
}

void WEExecNodeImpl::eraseTableVariables() {
  VqWorkTableManager* manager = getWorkTableManager();
  if (manager == nullptr) return;
  for (size_t i = 0; i < variables_.count(); i++) {
    const WEExecNodeVariable& v = variables_.valueAt(i);
    if (v.type != 1 || v.value.isEmpty()) continue;
    vq_log_write(logger_, 2, __FILE__, __LINE__, "%sErasing worktable %s", getLogPrefix().c_str(), v.value.c_str());
    manager->removeTable(v.value.c_str());
  }
}

VqbString WEExecNodeImpl::getLogPrefix() const {
  VqbString prefix;
  prefix.format("%s[%s_%u]", exec_ ? exec_->getJob()->getLogName().c_str() : "", jobNode_ ? jobNode_->id().c_str() : "",
                instance_);
  return prefix;
}

/* ---- WEExecNode ------------------------------------------------------------------ */

#define EXEC_NODE_GUARDED_SET(field, value)       \
  do {                                            \
    JobChangeScope guard(exec_->getJob(), ctx);   \
    if (!guard.held()) return false;              \
    field = value;                                \
    return true;                                  \
  } while (0)

bool WEExecNodeImpl::setWorkType(WECallCtx* ctx, unsigned type) { EXEC_NODE_GUARDED_SET(workType, type); }
bool WEExecNodeImpl::setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* cb) { EXEC_NODE_GUARDED_SET(stateCallback, cb); }
bool WEExecNodeImpl::setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* cb) { EXEC_NODE_GUARDED_SET(logCallback, cb); }
bool WEExecNodeImpl::setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* cb) {
  EXEC_NODE_GUARDED_SET(statusCallback, cb);
}
bool WEExecNodeImpl::setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* cb) {
  EXEC_NODE_GUARDED_SET(variableCallback, cb);
}
bool WEExecNodeImpl::setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* cb) {
  EXEC_NODE_GUARDED_SET(checkPointCallback, cb);
}

WEJobNode* WEExecNodeImpl::getJobNode(WECallCtx*) {
  JobLockScope hold(exec_->getJob());
  return jobNode_;
}

bool WEExecNodeImpl::getState(WECallCtx*, unsigned* out, VqbString* text) {
  JobLockScope hold(exec_->getJob());
  if (out) *out = state;
  if (text) {
    text->setNull();
    if (state == 3) *text = errorContext.message;
  }
  return true;
}

bool WEExecNodeImpl::getChildSlot(WECallCtx*, int* slot) {
  JobLockScope hold(exec_->getJob());
  if (slot) *slot = childSlot;
  return true;
}

bool WEExecNodeImpl::hasContext(WECallCtx*, bool* yes) {
  JobLockScope hold(exec_->getJob());
  if (yes) *yes = context != nullptr;
  return true;
}

bool WEExecNodeImpl::getStatusValue(WECallCtx*, const char* key, VqbString* value) {
  NodeMutex hold(mutex);
  const VqbString* found = statusValues.find(text_of(key));
  if (value) *value = found ? *found : VqbString();
  return true;
}

WECursor* WEExecNodeImpl::getInputsCursor(WECallCtx*) {
  JobLockScope hold(exec_->getJob());
  return pluginView_.getInputsCursor();
}

bool WEExecNodeImpl::getInput(WECallCtx*, const char* name, unsigned* type, VqbString* value) {
  JobLockScope hold(exec_->getJob());
  NodeMutex lock(mutex);
  const WEExecNodeInput* input = inputs.find(text_of(name));
  if (input == nullptr) return false;
  if (type) *type = input->type;
  if (value) *value = input->value;
  return true;
}

WECursor* WEExecNodeImpl::getOutputsCursor(WECallCtx* ctx) {
  JobLockScope hold(exec_->getJob());
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "output values cursor");
    return nullptr;
  }
  for (const char* column : {"NAME", "VALUE", "TYPE", "METRIC"}) cursor->addColumn(VqbString(column));
  NodeMutex lock(mutex);
  for (size_t i = 0; i < variables_.count(); i++) {
    const WEExecNodeVariable& v = variables_.valueAt(i);
    if (!v.isPublic) continue;
    int row = cursor->addRow();
    cursor->setValue(0, row, variables_.keyAt(i));
    cursor->setValue(1, row, v.value);
    cursor->setValue(2, row, VqbString(variableTypeToString((int)v.type)));
    cursor->setValue(3, row, VqbString(flag_text(v.metric)));
  }
  return cursor;
}

bool WEExecNodeImpl::getVariable(WECallCtx*, const char* name, unsigned* type, VqbString* value, bool* metric) {
  JobLockScope hold(exec_->getJob());
  if (type) *type = 0;
  if (metric) *metric = false;
  if (value) value->setNull();
  NodeMutex lock(mutex);
  const WEExecNodeVariable* v = variables_.find(text_of(name));
  if (v == nullptr || !v->isPublic) return false;
  if (type) *type = v->type;
  if (value) *value = v->value;
  if (metric) *metric = v->metric != 0;
  return true;
}

void WEExecNodeImpl::setVariable(const char* name, const char* value, unsigned type, bool isPublic, bool metric) {
  WEExecNodeVariable record;
  record.value = text_of(value);
  record.type = type;
  record.isPublic = isPublic;
  record.metric = metric;
  record.setThisRun = 1;
  NodeMutex hold(mutex);
  variables_.insert(text_of(name), record);
}

void WEExecNodeImpl::clearVariables(bool keepTiming) { clearPluginVariables(keepTiming ? 1 : 0); }

VqWorkTableManager* WEExecNodeImpl::getWorkTableManager() { return exec_ ? exec_->workTableManager : nullptr; }

WECursor* WEExecNodeImpl::openWorkTableCursor(const char*, unsigned) {
  /* The work-table cursor comes with the runner. */
  return nullptr;
}

WECursor* WEExecNodeImpl::getStatusCursor(WECallCtx* ctx, bool) {
  wf_not_available(ctx);
  return nullptr;
}

bool WEExecNodeImpl::resume(WECallCtx* ctx) { return wf_not_available(ctx); }

/* The move types belong to the context standing at the node. */
#define EXEC_NODE_NEEDS_CONTEXT()                   \
  do {                                              \
    JobLockScope hold(exec_->getJob());             \
    if (context == nullptr) {                       \
      wf_message(ctx, __FILE__, __LINE__, 1623);    \
      return false;                                 \
    }                                               \
    return wf_not_available(ctx);                   \
  } while (0)

bool WEExecNodeImpl::setMoveType(WECallCtx* ctx, unsigned) { EXEC_NODE_NEEDS_CONTEXT(); }
bool WEExecNodeImpl::getMoveType(WECallCtx* ctx, unsigned*) { EXEC_NODE_NEEDS_CONTEXT(); }
bool WEExecNodeImpl::setChildMoveType(WECallCtx* ctx, unsigned) { EXEC_NODE_NEEDS_CONTEXT(); }
bool WEExecNodeImpl::getChildMoveType(WECallCtx* ctx, unsigned*) { EXEC_NODE_NEEDS_CONTEXT(); }

/* ---- the plug-in's variables ------------------------------------------------------------ */

void WEExecNodeImpl::setPluginVariable(const char* name, const char* value, unsigned type, bool isPublic,
                                       bool metric) {
  setVariable(name, value, type, isPublic, metric);
  VqbString id = jobNode_->id();
  if (variableCallback != nullptr &&
      !variableCallback->onVariable(id, instance_, text_of(name), text_of(value), type, isPublic, metric)) {
    /* a refusing callback cancels the node */
    NodeMutex hold(mutex);
    if (cancelledFlag == 0) {
      cancelledFlag = 1;
      if (plugin != nullptr) plugin->cancel();
    }
  }
  if (exec_->stateFile != nullptr) {
    VqbString error;
    if (exec_->stateFile->putKeyLocked(exec_->getJob()->getLogName().c_str(), id.c_str(), (int)instance_,
                                       text_of(name).c_str(), text_of(value).c_str(), (int)type, isPublic ? 1 : 0,
                                       metric ? 1 : 0, &error) != 0)
      vq_log_write(logger_, 5, __FILE__, __LINE__, "%sputKey failed trying to save key/value: %s/%s. Error: %s",
                   getLogPrefix().c_str(), text_of(name).c_str(), text_of(value).c_str(), error.c_str());
  }
}

VqbString WEExecNodeImpl::getPluginVariable(const char* name, unsigned* type, bool* isPublic) {
  NodeMutex hold(mutex);
  const WEExecNodeVariable* v = variables_.find(text_of(name));
  if (v == nullptr) return VqbString();
  if (type) *type = v->type;
  if (isPublic) *isPublic = v->isPublic != 0;
  return v->value;
}

WECursor* WEExecNodeImpl::getPluginVariablesCursor() {
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) return nullptr;
  for (const char* column : {"NAME", "VALUE", "TYPE", "METRIC", "PUBLIC"}) cursor->addColumn(VqbString(column));
  NodeMutex hold(mutex);
  for (size_t i = 0; i < variables_.count(); i++) {
    const WEExecNodeVariable& v = variables_.valueAt(i);
    int row = cursor->addRow();
    cursor->setValue(0, row, variables_.keyAt(i));
    cursor->setValue(1, row, v.value);
    cursor->setValue(2, row, VqbString(variableTypeToString((int)v.type)));
    cursor->setValue(3, row, VqbString(flag_text(v.metric)));
    cursor->setValue(4, row, VqbString(flag_text(v.isPublic)));
  }
  return cursor;
}

void WEExecNodeImpl::clearPluginVariables(unsigned flags) {
  NodeMutex hold(mutex);
  if (!keepsWorkTables()) eraseTableVariables();
  bool keepTiming = (flags & 1) != 0;
  for (size_t i = variables_.count(); i > 0; i--) {
    const VqbString& name = variables_.keyAt(i - 1);
    if (keepTiming && (name == VqbString("__START_TIME") || name == VqbString("__START_TIX"))) continue;
    variables_.eraseAt(i - 1);
  }
}

/* ---- the plug-in's view ------------------------------------------------------------------- */

VqbString WEExecNodeImpl::PluginView::getNodeId() { return owner_->jobNode_->getIdNoLock(); }
VqbString WEExecNodeImpl::PluginView::getNodeType() { return owner_->jobNode_->getTypeNoLock(); }

WECursor* WEExecNodeImpl::PluginView::getInputsCursor() {
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) return nullptr;
  for (const char* column : {"NAME", "VALUE", "TYPE"}) cursor->addColumn(VqbString(column));
  NodeMutex hold(owner_->mutex);
  for (size_t i = 0; i < owner_->inputs.count(); i++) {
    const WEExecNodeInput& input = owner_->inputs.valueAt(i);
    int row = cursor->addRow();
    cursor->setValue(0, row, owner_->inputs.keyAt(i));
    cursor->setValue(1, row, input.value);
    cursor->setValue(2, row, VqbString(variableTypeToString((int)input.type)));
  }
  return cursor;
}

VqbString WEExecNodeImpl::PluginView::getInput(const char* name, unsigned* type) {
  NodeMutex hold(owner_->mutex);
  const WEExecNodeInput* input = owner_->inputs.find(text_of(name));
  if (input == nullptr) return VqbString();
  if (type) *type = input->type == 4 ? 0 : input->type;
  return input->value;
}

void WEExecNodeImpl::PluginView::setCompletion(bool ok, int slot) {
  owner_->completionSet = 1;
  owner_->success = ok ? 1 : 0;
  owner_->completionSlot = slot;
}

void WEExecNodeImpl::PluginView::setError(const char* text) {
  owner_->errorContext.failed = 1;
  owner_->errorContext.message = text_of(text);
}

void WEExecNodeImpl::PluginView::setStatusValue(const char*, const char*) {
  /* Status values, their log line and callback come with the runner. */
}

bool WEExecNodeImpl::PluginView::isCancelled() {
  NodeMutex hold(owner_->mutex);
  return owner_->cancelledFlag != 0;
}

WEEventMake* WEExecNodeImpl::PluginView::raiseEvent(const char*) { return nullptr; }

VqbString WEExecNodeImpl::PluginView::getJobInput(const char* name) {
  NodeMutex hold(owner_->mutex);
  const VqbString* value = owner_->exec_->getJob()->findInputNoLock(name == nullptr ? "" : name);
  return value ? *value : VqbString("");
}

/* ---- the input-resolution view ------------------------------------------------------------- */

VqbString WEExecNodeImpl::InputView::getNodeId() { return owner_->jobNode_->getIdNoLock(); }

FlowPropertySet* WEExecNodeImpl::InputView::getPropertySet() { return owner_->jobNode_->getPropertySet(nullptr); }

void WEExecNodeImpl::InputView::setInputValue(const char* name, const char* value) {
  NodeMutex hold(owner_->mutex);
  if (WEExecNodeInput* input = owner_->inputs.find(text_of(name))) input->value = text_of(value);
}
