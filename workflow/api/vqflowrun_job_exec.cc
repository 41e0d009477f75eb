/*
** The execution table of the plain-function interface: the execution
** handle embedded in each job handle carries the job's WEExec to the host
** (runs, single steps, job variables, global work tables, snapshots, state
** files), and three adapters carry the execution's completion, event and
** state callbacks, on the execution's threads, to the host's records. The
** event handle lets the host read the event of a running event callback.
**
** Bounds. The handle keeps two listings (node variables, job variables),
** each one cursor and one row position, and one buffer per text it hands
** out. One event handle per event adapter, reused for every event.
**
** An adapter replaced by a later setEventCallback or setStateCallback is
** deleted once its successor is registered: hosts change callbacks only
** while no run is going, so nothing calls the old one any more. Tested by
** vqflowrun_exec_test.cc and workflow/testing/vqwf_c_host.c.
*/
#include "impl_we_job.h"
#include "job_locks.h"
#include "vqflowrun_impl.h"
#include "we_exec.h"
#include "wf_state.h"
#include "worktable.h"

namespace {

VqwfExecHandle* X(vqwf_handle* h) { return reinterpret_cast<VqwfExecHandle*>(h); }
const int kChain = VQWF_CHAIN_JOBCHILD;

template <class R, class F>
R forward(vqwf_handle* h, R empty, R failure, F&& call) {
  return vqwf_forward<WEExec>(X(h), kChain, empty, failure, call);
}

/* The operations without outputs: 0/-1. */
template <class F>
int operation(vqwf_handle* h, F&& call) {
  return forward<int>(h, 0, -1, [&](WEExec* exec, WECallCtx* ctx, int&) { return call(exec, ctx); });
}

/* The node of a job node handle given as an argument (null for none). */
WEJobNode* nodeOf(vqwf_handle* node) { return node != nullptr ? static_cast<WEJobNode*>(node->object) : nullptr; }

/* Open and state-file modes: 0 and 1 kept, any other 2. */
unsigned modeOf(int mode) { return mode == 0 || mode == 1 ? (unsigned)mode : 2u; }

int reset(vqwf_handle* h) { return operation(h, [](WEExec* e, WECallCtx* c) { return e->reset(c); }); }
int removeAllGlobalWorkTables(vqwf_handle* h) {
  return operation(h, [](WEExec* e, WECallCtx* c) { return e->removeAllGlobalWorkTables(c); });
}
/* Slot 2: reserved, does nothing. */
void reserved(vqwf_handle*) {}
int removeGlobalWorkTable(vqwf_handle* h, const char* name) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->removeGlobalWorkTable(c, name); });
}
int dumpMonitorInfo(vqwf_handle* h, const char* text) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->dumpMonitorInfo(c, text, 0); });
}

/* Presets null and 0. */
int snapshotToXml(vqwf_handle* h, const char** text, int* length) {
  if (!text || !length) return -1;
  *text = nullptr;
  *length = 0;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    VqbString snapshot;
    if (!e->snapshotToXml(c, &snapshot)) return false;
    *text = vqwf_keep(X(h)->snapshot, snapshot);
    *length = (int)X(h)->snapshot.length();
    return true;
  });
}

/* The option bits as the execution keeps them (1, 2, 4). */
int getOptions(vqwf_handle* h, unsigned* options) {
  if (!options) return -1;
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->getOptions(c, options); });
}

/* Presets -1; 0 yes, -1 no. */
int getKeepWorkTables(vqwf_handle* h, int* yes) {
  if (!yes) return -1;
  *yes = -1;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    bool on = false;
    if (!e->getKeepWorkTables(c, &on)) return false;
    *yes = on ? 0 : -1;
    return true;
  });
}

int getSingleStepMode(vqwf_handle* h, int* step, int* subJobStep) {
  if (!step || !subJobStep) return -1;
  *step = *subJobStep = -1;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    bool a = false, b = false;
    if (!e->getSingleStepMode(c, &a, &b)) return false;
    *step = a ? 0 : -1;
    *subJobStep = b ? 0 : -1;
    return true;
  });
}

/* Presets the state 0; states outside 0 to 4 are given as 5. */
int getState(vqwf_handle* h, int* state, const char** text) {
  if (!state || !text) return -1;
  *state = 0;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    unsigned value = 0;
    VqbString error;
    if (!e->getState(c, &value, &error)) return false;
    *state = value <= 4 ? (int)value : 5;
    *text = vqwf_keep(X(h)->stateText, error);
    return true;
  });
}

/* The count entry of a listing: the previous cursor goes, make() gives the
** new one (null with the context's message), its row count is handed out.
** Presets the count 0. */
template <class F>
int countRows(vqwf_handle* h, VqwfRows& rows, int* count, F&& make) {
  if (!count) return -1;
  *count = 0;
  rows.drop();
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    rows.cursor = make(e, c);
    if (rows.cursor == nullptr) return false;
    if (!rows.cursor->getRowCount(*count)) {
      rows.cursor->getLastError(c->message);
      return false;
    }
    return true;
  });
}

int getNodeVariableCount(vqwf_handle* h, int* count) {
  if (h == nullptr) return -1;
  return countRows(h, X(h)->nodeVariables, count, [](WEExec* e, WECallCtx* c) {
    return static_cast<WEExecImpl*>(e)->getJob()->getVariablesCursor(c, 1);
  });
}

/* Columns 0 to 3 as they stand. */
int getNodeVariableAt(vqwf_handle* h, int index, const char** nodeId, const char** execId, const char** name,
                      const char** value) {
  if (h == nullptr || !nodeId || !execId || !name || !value) return -1;
  VqwfExecHandle* x = X(h);
  if (!vqwf_seek_row(x, kChain, x->nodeVariables, index)) return -1;
  WECursor* rows = x->nodeVariables.cursor;
  VqbString cell;
  VqbString* buffers[4] = {&x->nodeId, &x->execId, &x->nodeVariableName, &x->nodeVariableValue};
  const char** outs[4] = {nodeId, execId, name, value};
  for (int column = 0; column < 4; column++) {
    rows->getValue(cell, column);
    *outs[column] = vqwf_keep(*buffers[column], cell);
  }
  return 0;
}

int openWorkTableText(vqwf_handle* h, const char* uri, int option, int maximum, const char** text, int* length) {
  if (!text || !length) return -1;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    WECursor* cursor = e->openWorkTableCursor(c, uri, (unsigned)option);
    if (cursor == nullptr) return false;
    VqbString beans;
    bool written = vqwf_table_text(c, uri, cursor, maximum, beans);
    cursor->release();
    if (!written) return false;
    *text = vqwf_keep(X(h)->workTable, beans);
    *length = (int)X(h)->workTable.length();
    return true;
  });
}

/* failed is set to 1 on failure and left alone on success. */
int getJobVariable(vqwf_handle* h, const char* name, const char** value, int* type, int* failed) {
  if (!value || !type || !failed) return -1;
  int rc = operation(h, [&](WEExec* e, WECallCtx* c) {
    VqbString found;
    unsigned modelType = 0;
    if (!e->getJobVariable(c, name, &found, &modelType)) return false;
    *value = vqwf_keep(X(h)->jobVariable, found);
    *type = vqwf_type_from_model((int)modelType);
    return true;
  });
  if (rc != 0) *failed = 1;
  return rc;
}

int getJobVariableCount(vqwf_handle* h, int* count) {
  if (h == nullptr) return -1;
  return countRows(h, X(h)->jobVariables, count, [](WEExec* e, WECallCtx* c) { return e->getVariablesCursor(c); });
}

/* Columns 0 (name) and 1 (value) in their own buffers, 2 (type) as code. */
int getJobVariableAt(vqwf_handle* h, int index, const char** name, const char** value, int* type) {
  if (h == nullptr || !name || !value || !type) return -1;
  VqwfExecHandle* x = X(h);
  if (!vqwf_seek_row(x, kChain, x->jobVariables, index)) return -1;
  VqbString cell;
  x->jobVariables.cursor->getValue(cell, 0);
  *name = vqwf_keep(x->jobVariableName, cell);
  x->jobVariables.cursor->getValue(cell, 1);
  *value = vqwf_keep(x->jobVariableValue, cell);
  x->jobVariables.cursor->getValue(cell, 2);
  *type = vqwf_type_code_of_text(cell);
  return 0;
}

int initJobVariable(vqwf_handle* h, const char* name) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->initJobVariable(c, name); });
}
int initJobVariables(vqwf_handle* h) {
  return operation(h, [](WEExec* e, WECallCtx* c) { return e->initJobVariables(c); });
}

/* A read-only text cursor of the work-table library over the execution's
** manager, holding the global work table of that name. */
vqwf_cursor* openGlobalWorkTable(vqwf_handle* h, const char* name) {
  if (h == nullptr || h->object == nullptr) return nullptr;
  VqWorkTableManager* manager = X(h)->exec()->getWorkTableManager();
  VqwtTextCursor* cursor = vqwtCreateStringVQWFCursor(manager);
  if (cursor == nullptr) {
    vqwf_report(X(h), kChain, VqbString("Out of memory."));
    return nullptr;
  }
  VqbString error;
  if (!cursor->open(name, &error)) {
    vqwf_report(X(h), kChain, error);
    cursor->release();
    return nullptr;
  }
  return static_cast<vqwf_cursor*>(cursor->getVQWFCursor());
}

int getNodeOutputTable(vqwf_handle* h, const char* name, vqwf_handle* node, int applyMapping, int number,
                       const char** value, int* type) {
  if (!value || !type) return -1;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    VqbString found;
    unsigned modelType = 0;
    if (!e->getNodeOutputTable(c, name, &found, &modelType, nodeOf(node), applyMapping != 0, (unsigned)number))
      return false;
    *value = vqwf_keep(X(h)->outputTable, found);
    *type = vqwf_type_from_model((int)modelType);
    return true;
  });
}

int resumeAll(vqwf_handle* h) { return operation(h, [](WEExec* e, WECallCtx* c) { return e->resume(c); }); }

/* The run gets a completion adapter of its own with the record, so that a
** run already going, or ending meanwhile, keeps its own record; a refused
** run's adapter is free again at once. */
int run(vqwf_handle* h, vqwf_callback* record) {
  if (h == nullptr || h->object == nullptr) return 0;
  VqwfExecHandle* x = X(h);
  VQWFExecComplete* adapter = vqwfTakeCompletion(x, record);
  if (adapter == nullptr) {
    vqwf_report(x, kChain, vqwf_no_memory(__FILE__, __LINE__, "(Process Job Wrapper callbacks)"));
    return -1;
  }
  int rc = operation(h, [&](WEExec* e, WECallCtx* c) { return e->run(c, adapter); });
  if (rc != 0) adapter->busy = false;
  return rc;
}

int saveSnapshot(vqwf_handle* h, const char* path) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->saveSnapshot(c, path); });
}

void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}

/* The record is stored before the adapter goes to the model, so that a
** run's first call sees it. */
void setEventCallback(vqwf_handle* h, vqwf_callback* record) {
  if (h == nullptr || h->object == nullptr) return;
  VqwfExecHandle* x = X(h);
  x->eventRecord = record;
  if (x->event == nullptr && (x->event = new (std::nothrow) VQWFExecEvent(x)) == nullptr) {
    vqwf_report(x, kChain, VqbString("Failed to create event callback wrapper."));
    return;
  }
  WECallCtx ctx;
  x->exec()->setEventCallback(&ctx, x->event);
}

/* The execution's answer is not looked at. */
void setStateCallback(vqwf_handle* h, vqwf_callback* record) {
  if (h == nullptr || h->object == nullptr) return;
  VqwfExecHandle* x = X(h);
  x->stateRecord = record;
  if (x->state == nullptr && (x->state = new (std::nothrow) VQWFExecStateCB(x)) == nullptr) {
    vqwf_report(x, kChain, VqbString("Failed to create state callback wrapper."));
    return;
  }
  WECallCtx ctx;
  x->exec()->setStateCallback(&ctx, x->state);
}

int addNode(vqwf_handle* h, vqwf_handle* node, int moveType, int childMoveType) {
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    return e->addNode(c, nodeOf(node), (unsigned)vqwf_code(moveType, 2), (unsigned)vqwf_code(childMoveType, 2));
  });
}

int setMoveTypes(vqwf_handle* h, int moveType, int childMoveType) {
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    return e->setMoveTypes(c, (unsigned)vqwf_code(moveType, 2), (unsigned)vqwf_code(childMoveType, 2));
  });
}

/* The host's bits 30, 29 and 28 are the options 1, 2 and 4. */
int setOptions(vqwf_handle* h, unsigned flags) {
  unsigned options = ((flags & 0x40000000u) ? 1u : 0u) | ((flags & 0x20000000u) ? 2u : 0u) |
                     ((flags & 0x10000000u) ? 4u : 0u);
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->setOptions(c, options); });
}

int setKeepWorkTables(vqwf_handle* h, int on) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->setKeepWorkTables(c, on != 0); });
}

int setSingleStepMode(vqwf_handle* h, int step, int subJobStep) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->setSingleStepMode(c, step != 0, subJobStep != 0); });
}

int setJobVariable(vqwf_handle* h, const char* name, const char* value, int type) {
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    return e->setJobVariable(c, name, value, (unsigned)vqwf_type_to_model(type));
  });
}

/* Each attribute becomes a job variable of type 0. */
int setJobInputsText(vqwf_handle* h, const char* text) {
  if (h == nullptr || h->object == nullptr) return 0;
  return vqwf_set_attributes(X(h), kChain, text, "Failed to parse job inputs.", "Failed to set job input '%s' (%s).",
                             [&](WECallCtx* ctx, const char* name, const char* value) {
                               return X(h)->exec()->setJobVariable(ctx, name, value, 0);
                             });
}

/* The host cursor is read during the call only and stays the host's. */
int setJobVariables(vqwf_handle* h, const char* name, vqwf_host_cursor* host) {
  if (host == nullptr || host->table == nullptr) return h != nullptr && h->object != nullptr ? -1 : 0;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    WECursorVQWF* rows = new (std::nothrow) WECursorVQWF(host);
    if (rows == nullptr) {
      c->message = vqwf_no_memory(__FILE__, __LINE__, "(Process Job Wrapper)");
      return false;
    }
    bool ok = e->setJobVariables(c, name, rows);
    rows->release();
    return ok;
  });
}

int stepOne(vqwf_handle* h) { return operation(h, [](WEExec* e, WECallCtx* c) { return e->step(c); }); }

/* Mode 1 cancels the running nodes; any other mode is passed as 0. */
int terminate(vqwf_handle* h, int mode) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->terminate(c, mode == 1 ? 1u : 0u); });
}

/* The execution's operation on a node of its slot 3 (checkNodeIdle): it
** fails with the execution's message while a context stands on or around
** the node. */
int removeNode(vqwf_handle* h, vqwf_handle* node) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->checkNodeIdle(c, nodeOf(node)); });
}

int openStateFile(vqwf_handle* h, const char* text1, const char* text2, const char* text3, int mode,
                  const char** text) {
  if (!text) return -1;
  return operation(h, [&](WEExec* e, WECallCtx* c) {
    VqbString path;
    if (!e->openStateFile(c, text1, text2, text3, modeOf(mode), &path)) return false;
    *text = vqwf_keep(X(h)->stateFileText, path);
    return true;
  });
}

/* The job's own deleteStateFile. */
int deleteStateFile(vqwf_handle* h, const char* path) {
  return operation(h, [&](WEExec*, WECallCtx* c) {
    return static_cast<VqwfJobHandle*>(X(h)->parent)->job()->deleteStateFile(c, path);
  });
}

int createWorkTableManager(vqwf_handle* h) {
  return operation(h, [](WEExec* e, WECallCtx* c) { return e->createWorkTableManager(c); });
}

/* The open state file's last error, else the execution's own, read under
** the job lock. */
int getLastError(vqwf_handle* h, const char** text) {
  if (!text) return -1;
  return operation(h, [&](WEExec* e, WECallCtx*) {
    WEExecImpl* exec = static_cast<WEExecImpl*>(e);
    JobLockScope hold(exec->getJob());
    *text = vqwf_keep(X(h)->lastError, exec->stateFile != nullptr ? exec->stateFile->getLastError() : exec->error.message);
    return true;
  });
}

int initWorkTableManager(vqwf_handle* h, const char* name, int number) {
  return operation(h, [&](WEExec* e, WECallCtx* c) { return e->initWorkTableManager(c, name, (unsigned)number); });
}

int createStateFile(vqwf_handle* h, const char* text1, const char* text2, const char* text3, int mode) {
  return operation(h,
                   [&](WEExec* e, WECallCtx* c) { return e->createStateFile(c, text1, text2, text3, modeOf(mode), false); });
}

}  // namespace

const vqwf_entry vqwf_exec_table[VQWF_EXEC_ENTRIES] = {
    VQWF_ENTRY(reset),
    VQWF_ENTRY(removeAllGlobalWorkTables),
    VQWF_ENTRY(reserved),
    VQWF_ENTRY(removeGlobalWorkTable),
    VQWF_ENTRY(dumpMonitorInfo),
    VQWF_ENTRY(snapshotToXml),
    VQWF_ENTRY(getOptions),
    VQWF_ENTRY(getKeepWorkTables),
    VQWF_ENTRY(getSingleStepMode),
    VQWF_ENTRY(getState),
    VQWF_ENTRY(getNodeVariableAt),
    VQWF_ENTRY(getNodeVariableCount),
    VQWF_ENTRY(openWorkTableText),
    VQWF_ENTRY(getJobVariable),
    VQWF_ENTRY(getJobVariableAt),
    VQWF_ENTRY(getJobVariableCount),
    VQWF_ENTRY(initJobVariable),
    VQWF_ENTRY(initJobVariables),
    VQWF_ENTRY(openGlobalWorkTable),
    VQWF_ENTRY(getNodeOutputTable),
    VQWF_ENTRY(resumeAll),
    VQWF_ENTRY(run),
    VQWF_ENTRY(saveSnapshot),
    VQWF_ENTRY(setErrorSink),
    VQWF_ENTRY(setEventCallback),
    VQWF_ENTRY(addNode),
    VQWF_ENTRY(setMoveTypes),
    VQWF_ENTRY(setOptions),
    VQWF_ENTRY(setKeepWorkTables),
    VQWF_ENTRY(setSingleStepMode),
    VQWF_ENTRY(setStateCallback),
    VQWF_ENTRY(setJobVariable),
    VQWF_ENTRY(setJobInputsText),
    VQWF_ENTRY(setJobVariables),
    VQWF_ENTRY(stepOne),
    VQWF_ENTRY(terminate),
    VQWF_ENTRY(removeNode),
    VQWF_ENTRY(openStateFile),
    VQWF_ENTRY(deleteStateFile),
    VQWF_ENTRY(createWorkTableManager),
    VQWF_ENTRY(getLastError),
    VQWF_ENTRY(initWorkTableManager),
    VQWF_ENTRY(createStateFile),
};

/* ---- the event handle and the adapters ------------------------------------ */

namespace {

VqwfEventHandle* V(vqwf_cursor* h) { return reinterpret_cast<VqwfEventHandle*>(h); }

/* A cursor handle over the event's values; the host releases it. */
vqwf_cursor* eventValuesCursor(vqwf_cursor* h) {
  if (h == nullptr || V(h)->event == nullptr) return nullptr;
  WECursor* values = V(h)->event->getValuesCursor();
  if (values == nullptr) return nullptr;
  return reinterpret_cast<vqwf_cursor*>(vqwf_cursor_make(values));
}
const char* eventName(vqwf_cursor* h) { return h != nullptr ? V(h)->name.c_str() : vqwf_empty(); }
const char* eventSource(vqwf_cursor* h) { return h != nullptr ? V(h)->source.c_str() : vqwf_empty(); }
const char* eventSourceType(vqwf_cursor* h) { return h != nullptr ? V(h)->sourceType.c_str() : vqwf_empty(); }

}  // namespace

const vqwf_entry vqwf_event_table[VQWF_EVENT_ENTRIES] = {
    VQWF_ENTRY(eventValuesCursor),
    VQWF_ENTRY(eventName),
    VQWF_ENTRY(eventSource),
    VQWF_ENTRY(eventSourceType),
};

/* event(record, event handle); true when no record is set or no event. */
bool VQWFExecEvent::onEvent(WEEvent* event) {
  typedef int (*Fn)(vqwf_callback*, vqwf_cursor*);
  vqwf_callback* record = exec_->eventRecord.load();
  Fn call = vqwf_record_entry<Fn>(record);
  if (call == nullptr || event == nullptr) return true;
  VqwfEventHandle handle; /* the event's, for this call only */
  handle.table = vqwf_event_table;
  handle.event = event;
  handle.name = event->getName().str();
  handle.source = event->getSource().str();
  handle.sourceType = event->getSourceType().str();
  return call(record, reinterpret_cast<vqwf_cursor*>(&handle)) == 0;
}

/* state(record, code 0 to 5, text); true when no record is set. */
bool VQWFExecStateCB::onStateChange(unsigned state, const VqbString& error) {
  typedef int (*Fn)(vqwf_callback*, int, const char*);
  vqwf_callback* record = exec_->stateRecord.load();
  Fn call = vqwf_record_entry<Fn>(record);
  if (call == nullptr) return true;
  return call(record, state <= 4 ? (int)state : 5, error.c_str()) == 0;
}
