/*
** The exec node table of the plain-function interface over WEExecNode: one
** running instance of a job node, its state, the inputs its plug-in was
** given, its output values with their metric flag, its status values, its
** work tables, its move types and work type, and single-step resumption.
**
** The plug-in outputs of slots 4 to 6 are what the node's plug-in works
** with: the exec node's resolved inputs (getInput and getInputsCursor,
** columns NAME, VALUE, TYPE), the only per-plug-in listing WEExecNode has
** besides the output values of slots 8 to 10.
**
** Bounds. Three listings (plug-in outputs, output values, status), each one
** cursor, one row position, a name and a value buffer; the value buffer is
** also the buffer of the listing's single-value entry. Error chain: own
** sink, job node, job, engine. Tested by vqflowrun_node_test.cc.
*/
#include "vqflowrun_impl.h"
#include "we_execnode.h"

namespace {

VqwfExecNodeHandle* E(vqwf_handle* h) { return reinterpret_cast<VqwfExecNodeHandle*>(h); }
const int kChain = VQWF_CHAIN_NODECHILD;

/* 0/-1 operations with a fresh context and the chain's report. */
template <class F>
int operation(vqwf_handle* h, F&& call) {
  return vqwf_forward<WEExecNode>(E(h), kChain, 0, -1, [&](WEExecNode* n, WECallCtx* c, int&) { return call(n, c); });
}

/* Move types and work types: 1 or 2 kept, anything else 0. */
unsigned moveCode(unsigned code) { return code == 1 || code == 2 ? code : 0u; }

/* Slot 0: reserved, does nothing. */
void reserved(vqwf_handle*) {}

int getChildMoveType(vqwf_handle* h, int* code) {
  if (!code) return -1;
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    unsigned value = 0;
    if (!n->getChildMoveType(c, &value)) return false;
    *code = (int)moveCode(value);
    return true;
  });
}

/* The move type of the node's context, which slot 20 sets. */
int getMoveType(vqwf_handle* h, int* code) {
  if (!code) return -1;
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    unsigned value = 0;
    if (!n->getMoveType(c, &value)) return false;
    *code = (int)moveCode(value);
    return true;
  });
}

/* Presets -1; 0 when the node has a run context. */
int hasContext(vqwf_handle* h, int* yes) {
  if (!yes) return -1;
  *yes = -1;
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    bool has = false;
    if (!n->hasContext(c, &has)) return false;
    *yes = has ? 0 : -1;
    return true;
  });
}

/* A listing's count entry: the previous cursor goes, the new one is kept
** and its row count handed out (count preset 0). */
template <class F>
int countRows(vqwf_handle* h, VqwfRows& rows, int* count, F&& make) {
  if (!count) return -1;
  *count = 0;
  rows.drop();
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    rows.cursor = make(n, c);
    if (rows.cursor == nullptr) return false;
    if (!rows.cursor->getRowCount(*count)) {
      rows.cursor->getLastError(c->message);
      return false;
    }
    return true;
  });
}

/* Row i of a listing into the name buffer (column 0), the value buffer
** (column 1) and, when wanted, the type code (column 2) and the metric
** flag (column 3: 0 for "TRUE", else -1). */
int row(vqwf_handle* h, VqwfRows& rows, int index, VqbString& nameBuffer, VqbString& valueBuffer, const char** name,
        const char** value, int* type, int* metric) {
  if (!vqwf_seek_row(E(h), kChain, rows, index)) return -1;
  VqbString cell;
  rows.cursor->getValue(cell, 0);
  *name = vqwf_keep(nameBuffer, cell);
  rows.cursor->getValue(cell, 1);
  *value = vqwf_keep(valueBuffer, cell);
  if (type != nullptr) {
    rows.cursor->getValue(cell, 2);
    *type = vqwf_type_code_of_text(cell);
  }
  if (metric != nullptr) {
    rows.cursor->getValue(cell, 3);
    *metric = cell.str() == "TRUE" ? 0 : -1;
  }
  return 0;
}

/* Presets type 0, the empty text and failed 0; failed 1 on failure. */
int getOutput(vqwf_handle* h, const char* name, int* type, const char** value, int* failed) {
  if (!type || !value || !failed) return -1;
  *type = 0;
  *value = vqwf_empty();
  *failed = 0;
  int rc = operation(h, [&](WEExecNode* n, WECallCtx* c) {
    unsigned modelType = 0;
    VqbString found;
    if (!n->getInput(c, name, &modelType, &found)) return false;
    *type = vqwf_type_from_model((int)modelType);
    *value = vqwf_keep(E(h)->outputValue, found);
    return true;
  });
  if (rc != 0) *failed = 1;
  return rc;
}

int getOutputCount(vqwf_handle* h, int* count) {
  if (h == nullptr) return -1;
  return countRows(h, E(h)->outputs, count, [](WEExecNode* n, WECallCtx* c) { return n->getInputsCursor(c); });
}

int getOutputAt(vqwf_handle* h, int index, const char** name, int* type, const char** value) {
  if (h == nullptr || !name || !type || !value) return -1;
  return row(h, E(h)->outputs, index, E(h)->outputName, E(h)->outputValue, name, value, type, nullptr);
}

/* The job node handle's parent is the job handle. */
vqwf_handle* getJobNode(vqwf_handle* h) {
  return vqwf_forward<WEExecNode>(E(h), kChain, (vqwf_handle*)nullptr, (vqwf_handle*)nullptr,
                                  [&](WEExecNode* n, WECallCtx* c, vqwf_handle*& r) {
                                    WEJobNode* node = n->getJobNode(c);
                                    if (node == nullptr) return false;
                                    auto* parent = static_cast<VqwfJobNodeHandle*>(E(h)->parent);
                                    r = reinterpret_cast<vqwf_handle*>(vqwf_jobnode_make(parent->jobHandle(), node));
                                    return r != nullptr;
                                  });
}

/* Presets type 0, the empty text, metric -1 and failed 0. */
int getVariable(vqwf_handle* h, const char* name, int* type, const char** value, int* metric, int* failed) {
  if (!type || !value || !metric || !failed) return -1;
  *type = 0;
  *value = vqwf_empty();
  *metric = -1;
  *failed = 0;
  int rc = operation(h, [&](WEExecNode* n, WECallCtx* c) {
    unsigned modelType = 0;
    VqbString found;
    bool isMetric = false;
    if (!n->getVariable(c, name, &modelType, &found, &isMetric)) return false;
    *type = vqwf_type_from_model((int)modelType);
    *value = vqwf_keep(E(h)->variableValue, found);
    *metric = isMetric ? 0 : -1;
    return true;
  });
  if (rc != 0) *failed = 1;
  return rc;
}

int getVariableCount(vqwf_handle* h, int* count) {
  if (h == nullptr) return -1;
  return countRows(h, E(h)->variables, count, [](WEExecNode* n, WECallCtx* c) { return n->getOutputsCursor(c); });
}

/* Presets the metric -1. */
int getVariableAt(vqwf_handle* h, int index, const char** name, int* type, const char** value, int* metric) {
  if (h == nullptr || !name || !type || !value || !metric) return -1;
  *metric = -1;
  return row(h, E(h)->variables, index, E(h)->variableName, E(h)->variableValue, name, value, type, metric);
}

/* States 1 to 5 kept, any other 0. */
int getState(vqwf_handle* h, int* state, const char** text) {
  if (!state || !text) return -1;
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    unsigned value = 0;
    VqbString error;
    if (!n->getState(c, &value, &error)) return false;
    *state = value >= 1 && value <= 5 ? (int)value : 0;
    *text = vqwf_keep(E(h)->stateText, error);
    return true;
  });
}

/* Presets the empty text. */
int getStatusValue(vqwf_handle* h, const char* name, const char** value) {
  if (!value) return -1;
  *value = vqwf_empty();
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    VqbString found;
    if (!n->getStatusValue(c, name, &found)) return false;
    *value = vqwf_keep(E(h)->statusValue, found);
    return true;
  });
}

int getStatusCount(vqwf_handle* h, int* count) {
  if (h == nullptr) return -1;
  return countRows(h, E(h)->status, count, [](WEExecNode* n, WECallCtx* c) { return n->getStatusCursor(c, true); });
}

int getStatusAt(vqwf_handle* h, int index, const char** name, const char** value) {
  if (h == nullptr || !name || !value) return -1;
  return row(h, E(h)->status, index, E(h)->statusName, E(h)->statusValue, name, value, nullptr, nullptr);
}

/* Straight into the host's variable. */
int getInstance(vqwf_handle* h, int* instance) {
  if (!instance) return -1;
  return operation(h, [&](WEExecNode* n, WECallCtx*) {
    *instance = (int)static_cast<WEExecNodeImpl*>(n)->getInstance();
    return true;
  });
}

int openWorkTableText(vqwf_handle* h, const char* uri, int option, int maximum, const char** text, int* length) {
  if (!text || !length) return -1;
  return operation(h, [&](WEExecNode* n, WECallCtx* c) {
    WECursor* cursor = n->openWorkTableCursor(uri, (unsigned)option);
    if (cursor == nullptr) {
      c->message = "Failed to get table.";
      return false;
    }
    VqbString beans;
    bool written = vqwf_table_text(c, uri, cursor, maximum, beans);
    cursor->release();
    if (!written) return false;
    *text = vqwf_keep(E(h)->workTable, beans);
    *length = (int)E(h)->workTable.length();
    return true;
  });
}

/* The exec node stays with its job node. */
void release(vqwf_handle* h) {
  if (h == nullptr) return;
  E(h)->outputs.drop();
  E(h)->variables.drop();
  E(h)->status.drop();
  delete E(h);
}

int resume(vqwf_handle* h) { return operation(h, [](WEExecNode* n, WECallCtx* c) { return n->resume(c); }); }

int setChildMoveType(vqwf_handle* h, int code) {
  return operation(h, [&](WEExecNode* n, WECallCtx* c) { return n->setChildMoveType(c, moveCode((unsigned)code)); });
}
int setMoveType(vqwf_handle* h, int code) {
  return operation(h, [&](WEExecNode* n, WECallCtx* c) { return n->setMoveType(c, moveCode((unsigned)code)); });
}
void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}
int setWorkType(vqwf_handle* h, int code) {
  return operation(h, [&](WEExecNode* n, WECallCtx* c) { return n->setWorkType(c, moveCode((unsigned)code)); });
}

}  // namespace

const vqwf_entry vqwf_execnode_table[VQWF_EXECNODE_ENTRIES] = {
    VQWF_ENTRY(reserved),
    VQWF_ENTRY(getChildMoveType),
    VQWF_ENTRY(hasContext),
    VQWF_ENTRY(getMoveType),
    VQWF_ENTRY(getOutput),
    VQWF_ENTRY(getOutputAt),
    VQWF_ENTRY(getOutputCount),
    VQWF_ENTRY(getJobNode),
    VQWF_ENTRY(getVariable),
    VQWF_ENTRY(getVariableAt),
    VQWF_ENTRY(getVariableCount),
    VQWF_ENTRY(getState),
    VQWF_ENTRY(getStatusValue),
    VQWF_ENTRY(getStatusAt),
    VQWF_ENTRY(getStatusCount),
    VQWF_ENTRY(getInstance),
    VQWF_ENTRY(openWorkTableText),
    VQWF_ENTRY(release),
    VQWF_ENTRY(resume),
    VQWF_ENTRY(setChildMoveType),
    VQWF_ENTRY(setMoveType),
    VQWF_ENTRY(setErrorSink),
    VQWF_ENTRY(setWorkType),
};

VqwfExecNodeHandle* vqwf_execnode_make(VqwfJobNodeHandle* parent, WEExecNode* node) {
  return vqwf_make_child<VqwfExecNodeHandle>(__FILE__, vqwf_execnode_table, parent, VQWF_CHAIN_JOBCHILD, node,
                                             "(Process Exec Node Wrapper)");
}
