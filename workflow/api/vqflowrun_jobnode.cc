/*
** The job node table of the plain-function interface over WEJobNode, the
** one maker of job node handles (the parent is always the job handle,
** however the node was reached) and the node callback adapter
** VQWFProcessNodeCB, which carries the check-point, log, status and
** variable callbacks of every exec node of the node to the host's records.
**
** Bounds. A handle keeps two listings read cell by cell (the discovery
** result and the requirements), each one cursor and one row position, and
** one buffer per text it hands out.
**
** The model keeps the adapter's views and copies them into every exec node
** it makes afterwards, so an adapter that was handed to the model outlives
** its handle: released with the handle, it is kept by the job handle and
** deleted after the job. Error chain: own sink, job, engine. Tested by
** vqflowrun_node_test.cc and workflow/testing/vqwf_c_host.c.
*/
#include "vqflowrun_impl.h"

namespace {

VqwfJobNodeHandle* N(vqwf_handle* h) { return reinterpret_cast<VqwfJobNodeHandle*>(h); }
vqwf_handle* out(void* h) { return reinterpret_cast<vqwf_handle*>(h); }
const int kChain = VQWF_CHAIN_JOBCHILD;

template <class R, class F>
R forward(vqwf_handle* h, R empty, R failure, F&& call) {
  return vqwf_forward<WEJobNode>(N(h), kChain, empty, failure, call);
}

/* The model call of an entry that reports nothing: empty for an empty
** handle, else call(node, ctx). */
template <class R, class F>
R quiet(vqwf_handle* h, R empty, F&& call) {
  if (h == nullptr || h->object == nullptr) return empty;
  WECallCtx ctx;
  return call(N(h)->node(), &ctx);
}

/* The node of another job node handle, or null. */
WEJobNode* nodeOf(vqwf_handle* other) { return other != nullptr ? static_cast<WEJobNode*>(other->object) : nullptr; }

/* The entries with another node: nothing happens and 0 is answered when
** either handle wraps nothing. */
template <class F>
int withOther(vqwf_handle* h, vqwf_handle* other, F&& call) {
  if (h == nullptr || h->object == nullptr || nodeOf(other) == nullptr) return 0;
  WECallCtx ctx;
  return call(N(h)->node(), &ctx, nodeOf(other));
}

vqwf_handle* value(vqwf_handle* h, WEJobNodeDefaultValue* object) {
  return out(vqwf_make_child<VqwfDefaultValueHandle>(__FILE__, vqwf_nodedefaultvalue_table, N(h), kChain, object,
                                                     "(Process Job Wrapper)"));
}
vqwf_handle* mapping(vqwf_handle* h, WEJobNodeMapping* object) {
  return out(
      vqwf_make_child<VqwfMappingHandle>(__FILE__, vqwf_mapping_table, N(h), kChain, object, "(Process Job Wrapper)"));
}
/* A job node handle for node (may be null) under this handle's job handle. */
vqwf_handle* sibling(vqwf_handle* h, WEJobNode* node) { return out(vqwf_jobnode_make(N(h)->jobHandle(), node)); }

/* ---- links ---- */

int addNext(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other, [](WEJobNode* n, WECallCtx* c, WEJobNode* o) {
    int index = -1;
    return n->addNext(c, o, &index) ? index : -1;
  });
}
int addSubnode(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other, [](WEJobNode* n, WECallCtx* c, WEJobNode* o) {
    int index = -1;
    return n->addSubnode(c, o, &index) ? index : -1;
  });
}
int removeNext(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other, [](WEJobNode* n, WECallCtx* c, WEJobNode* o) {
    int count = 0;
    return n->removeNext(c, o, &count) ? count : -1;
  });
}
int removeNextAt(vqwf_handle* h, int index) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) {
    int count = 0;
    return n->removeNextAt(c, index, &count) ? count : -1;
  });
}
int removeSubnode(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other, [](WEJobNode* n, WECallCtx* c, WEJobNode* o) {
    int count = 0;
    return n->removeSubnode(c, o, &count) ? count : -1;
  });
}
int removeSubnodeAt(vqwf_handle* h, int index) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) {
    int count = 0;
    return n->removeSubnodeAt(c, index, &count) ? count : -1;
  });
}

/* ---- default values and mappings ---- */

vqwf_handle* createDefaultValue(vqwf_handle* h, const char* name) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJobNode* node, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNodeDefaultValue* made = node->createDefaultValue(ctx, name);
    if (made == nullptr) return false;
    r = value(h, made);
    return true;
  });
}

vqwf_handle* createMapping(vqwf_handle* h, const char* name) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJobNode* node, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNodeMapping* made = node->createMapping(ctx, name);
    if (made == nullptr) return false;
    r = mapping(h, made);
    return true;
  });
}

int deleteDefaultValue(vqwf_handle* h, const char* name) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->deleteDefaultValue(c, name) ? 0 : -1; });
}
int deleteDefaultValueAt(vqwf_handle* h, int index) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->deleteDefaultValueAt(c, index) ? 0 : -1; });
}
int deleteMapping(vqwf_handle* h, const char* name) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->deleteMapping(c, name) ? 0 : -1; });
}
int deleteMappingAt(vqwf_handle* h, int index) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->deleteMappingAt(c, index) ? 0 : -1; });
}

/* Always a handle; no report. */
vqwf_handle* findDefaultValue(vqwf_handle* h, const char* name, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  WEJobNodeDefaultValue* found =
      quiet(h, (WEJobNodeDefaultValue*)nullptr, [&](WEJobNode* n, WECallCtx* c) { return n->findDefaultValue(c, name); });
  *notFound = found == nullptr ? 1 : 0;
  return value(h, found);
}

vqwf_handle* getDefaultValueAt(vqwf_handle* h, int index) {
  WEJobNodeDefaultValue* found = quiet(
      h, (WEJobNodeDefaultValue*)nullptr, [&](WEJobNode* n, WECallCtx* c) { return n->getDefaultValueAt(c, index); });
  return found != nullptr ? value(h, found) : nullptr;
}

int getDefaultValueCount(vqwf_handle* h) {
  return quiet(h, 0, [](WEJobNode* n, WECallCtx* c) {
    int count = 0;
    return n->getDefaultValueCount(c, &count) ? count : 0;
  });
}

/* Always a handle; the context's message (empty) goes along the chain when
** nothing is found. */
vqwf_handle* findMapping(vqwf_handle* h, const char* name, int* notFound) {
  if (h == nullptr || notFound == nullptr) return nullptr;
  WEJobNodeMapping* found = nullptr;
  if (h->object != nullptr) {
    WECallCtx ctx;
    found = N(h)->node()->findMapping(&ctx, name);
    if (found == nullptr) vqwf_report(N(h), kChain, ctx.message);
  }
  *notFound = found == nullptr ? 1 : 0;
  return mapping(h, found);
}

vqwf_handle* getMappingAt(vqwf_handle* h, int index) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJobNode* node, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNodeMapping* found = node->getMappingAt(ctx, index);
    if (found == nullptr) return false;
    r = mapping(h, found);
    return true;
  });
}

/* ---- counts and nodes ---- */

/* The counts as the model gives them; a failure is reported. */
template <class F>
int countOf(vqwf_handle* h, int failure, F&& call) {
  return forward<int>(h, 0, failure, [&](WEJobNode* n, WECallCtx* c, int& r) { return call(n, c, &r); });
}

int getNextCount(vqwf_handle* h) {
  return countOf(h, -1, [](WEJobNode* n, WECallCtx* c, int* r) { return n->getNextCount(c, r); });
}
/* The count as it stands, also when the model fails (then reported). */
int getMappingCount(vqwf_handle* h) {
  int count = 0;
  countOf(h, 0, [&](WEJobNode* n, WECallCtx* c, int*) { return n->getMappingCount(c, &count); });
  return count;
}
int getPreviousCount(vqwf_handle* h) {
  int count = 0;
  countOf(h, 0, [&](WEJobNode* n, WECallCtx* c, int*) { return n->getPreviousCount(c, &count); });
  return count;
}
int getSubnodeCount(vqwf_handle* h) {
  int count = 0;
  countOf(h, 0, [&](WEJobNode* n, WECallCtx* c, int*) { return n->getSubnodeCount(c, &count); });
  return count;
}

int getRequiredExecNodeCount(vqwf_handle* h) {
  return quiet(h, 0, [](WEJobNode* n, WECallCtx* c) {
    unsigned count = 0;
    return n->getRequiredExecNodeCount(c, &count) ? (int)count : -1;
  });
}
int getBreakFlags(vqwf_handle* h) {
  return quiet(h, 0, [](WEJobNode* n, WECallCtx* c) {
    unsigned flags = 0;
    return n->getBreakFlags(c, &flags) ? (int)flags : -1;
  });
}

vqwf_handle* getNext(vqwf_handle* h, int index) {
  return forward<vqwf_handle*>(h, nullptr, nullptr, [&](WEJobNode* node, WECallCtx* ctx, vqwf_handle*& r) {
    WEJobNode* next = node->getNext(ctx, index);
    if (next == nullptr) return false;
    r = sibling(h, next);
    return true;
  });
}

vqwf_handle* getParent(vqwf_handle* h) {
  WEJobNode* found = quiet(h, (WEJobNode*)nullptr, [](WEJobNode* n, WECallCtx* c) { return n->getParent(c); });
  return found != nullptr ? sibling(h, found) : nullptr;
}
vqwf_handle* getPrevious(vqwf_handle* h, int index) {
  WEJobNode* found =
      quiet(h, (WEJobNode*)nullptr, [&](WEJobNode* n, WECallCtx* c) { return n->getPrevious(c, index); });
  return found != nullptr ? sibling(h, found) : nullptr;
}
/* The slot goes straight into the host's variable. */
vqwf_handle* getSubnode(vqwf_handle* h, int index, int* slot) {
  if (slot == nullptr) return nullptr;
  WEJobNode* found =
      quiet(h, (WEJobNode*)nullptr, [&](WEJobNode* n, WECallCtx* c) { return n->getSubnode(c, index, slot); });
  return found != nullptr ? sibling(h, found) : nullptr;
}

/* A handle, also for no head (it then wraps nothing). */
int findBranchHead(vqwf_handle* h, vqwf_handle** head) {
  if (head == nullptr) return -1;
  return forward<int>(h, 0, -1, [&](WEJobNode* node, WECallCtx* ctx, int&) {
    WEJobNode* found = nullptr;
    if (!node->findBranchHead(ctx, &found)) return false;
    vqwf_handle* made = sibling(h, found);
    if (made == nullptr) return false;
    *head = made;
    return true;
  });
}

vqwf_handle* getExecNode(vqwf_handle* h, int index) {
  WEExecNode* found =
      quiet(h, (WEExecNode*)nullptr, [&](WEJobNode* n, WECallCtx* c) { return n->getExecNode(c, index); });
  return found != nullptr ? out(vqwf_execnode_make(N(h), found)) : nullptr;
}
int getExecNodeCount(vqwf_handle* h) {
  return quiet(h, 0, [](WEJobNode* n, WECallCtx* c) {
    int count = 0;
    return n->getExecNodeCount(c, &count) ? count : 0;
  });
}

/* 0 yes, 1 no; 1 also for an empty handle. */
int isTopLevel(vqwf_handle* h) {
  return quiet(h, 1, [](WEJobNode* n, WECallCtx* c) { return n->isTopLevel(c) ? 0 : 1; });
}

const char* getId(vqwf_handle* h) {
  if (h == nullptr || h->object == nullptr) return vqwf_empty();
  WECallCtx ctx;
  return vqwf_keep(N(h)->id, N(h)->node()->getId(&ctx));
}

const char* getType(vqwf_handle* h) {
  if (h == nullptr || h->object == nullptr) return vqwf_empty();
  WECallCtx ctx;
  return vqwf_keep(N(h)->type, N(h)->node()->getType(&ctx));
}

/* Always a handle; its parent is the job handle. */
vqwf_handle* getPropertySet(vqwf_handle* h) {
  if (h == nullptr || h->object == nullptr) return nullptr;
  WECallCtx ctx;
  return out(vqwf_propertyset_make(N(h)->jobHandle(), N(h)->node()->getPropertySet(&ctx)));
}

/* ---- behaviours: the getters convert whatever the model answers ---- */

template <class F>
int code(vqwf_handle* h, int top, F&& get) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) {
    int value = 0;
    get(n, c, &value);
    return vqwf_code(value, top);
  });
}
int getErrorBehavior(vqwf_handle* h) {
  return code(h, 3, [](WEJobNode* n, WECallCtx* c, int* v) { n->getErrorBehavior(c, v); });
}
int getMapFailBehavior(vqwf_handle* h) {
  return code(h, 2, [](WEJobNode* n, WECallCtx* c, int* v) { n->getMapFailBehavior(c, v); });
}
int getSkipExec(vqwf_handle* h) {
  return code(h, 2, [](WEJobNode* n, WECallCtx* c, int* v) { n->getSkipExec(c, v); });
}
int getWorkType(vqwf_handle* h) {
  return code(h, 2, [](WEJobNode* n, WECallCtx* c, int* v) { n->getWorkType(c, v); });
}

int setErrorBehavior(vqwf_handle* h, int value) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->setErrorBehavior(c, vqwf_code(value, 3)) ? 0 : -1; });
}
int setMapFailBehavior(vqwf_handle* h, int value) {
  return quiet(h, 0,
               [&](WEJobNode* n, WECallCtx* c) { return n->setMapFailBehavior(c, vqwf_code(value, 2)) ? 0 : -1; });
}
/* The model's answer is not looked at. */
int setSkipExec(vqwf_handle* h, int value) {
  return quiet(h, -1, [&](WEJobNode* n, WECallCtx* c) {
    n->setSkipExec(c, vqwf_code(value, 2));
    return 0;
  });
}
int setWorkType(vqwf_handle* h, int value) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->setWorkType(c, vqwf_code(value, 2)) ? 0 : -1; });
}
int setBreakFlags(vqwf_handle* h, unsigned flags) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->setBreakFlags(c, flags) ? 0 : -1; });
}
int setSubnodeSlot(vqwf_handle* h, int index, int slot) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->setSubnodeSlot(c, index, slot) ? 0 : -1; });
}
int forwardValue(vqwf_handle* h, const char* name, const char* text) {
  return quiet(h, 0, [&](WEJobNode* n, WECallCtx* c) { return n->forward(c, name, text) ? 0 : -1; });
}

int checkAddNext(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other, [](WEJobNode* n, WECallCtx* c, WEJobNode* o) { return n->checkAddNext(c, o) ? 0 : -1; });
}
int checkNodeAccess(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other,
                   [](WEJobNode* n, WECallCtx* c, WEJobNode* o) { return n->checkNodeAccess(c, o) ? 0 : -1; });
}
int checkSameContainer(vqwf_handle* h, vqwf_handle* other) {
  return withOther(h, other,
                   [](WEJobNode* n, WECallCtx* c, WEJobNode* o) { return n->checkSameContainer(c, o) ? 0 : -1; });
}

/* ---- discovery ---- */

/* A new listing of the handle: the previous cursor goes, the new one is
** kept before its first row; rows and columns when there is one. */
void keepRows(VqwfRows& rows, WECursor* cursor, int* rowCount, int* columnCount) {
  rows.drop();
  rows.cursor = cursor;
  if (cursor == nullptr) return;
  int count = 0;
  if (cursor->getRowCount(count)) *rowCount = count;
  *columnCount = cursor->getColumnCount();
}

int executeDiscovery(vqwf_handle* h, int* rows, int* columns) {
  if (!rows || !columns) return -1;
  *rows = *columns = 0;
  if (h == nullptr || h->object == nullptr) return 0;
  WECallCtx ctx;
  bool failed = false;
  keepRows(N(h)->discovery, N(h)->node()->executeDiscovery(&ctx, &failed), rows, columns);
  if (failed) {
    vqwf_report(N(h), kChain, ctx.message);
    return -1;
  }
  return 0;
}

/* No report. */
int getRequirements(vqwf_handle* h, int* rows, int* columns) {
  if (!rows || !columns) return -1;
  *rows = *columns = 0;
  if (h == nullptr || h->object == nullptr) return 0;
  WECallCtx ctx;
  keepRows(N(h)->requirements, N(h)->node()->getRequirements(&ctx), rows, columns);
  return N(h)->requirements.cursor != nullptr ? 0 : -1;
}

/* Cell (row, column) of a listing, walked to from its start when the
** cursor stands elsewhere; null after a report. */
const char* cell(vqwf_handle* h, VqwfRows& rows, VqbString& buffer, int row, int column) {
  VqbString report;
  if (rows.cursor == nullptr) {
    report = "No discovery initalized";
  } else if (int columns = rows.cursor->getColumnCount(); column < 0 || column >= columns) {
    report.format("Invalid column %d, Max column %d", column, columns - 1);
  } else if (int count = 0; !rows.cursor->getRowCount(count) || row < 0 || row >= count) {
    report.format("Invalid row %d, Max row %d", row, count - 1);
  } else {
    bool onRow = true;
    if (rows.position != row) {
      rows.cursor->reset();
      rows.position = -1;
      while (onRow && rows.position < row) {
        rows.position++;
        int step = rows.cursor->next();
        if (step == 1) continue;
        if (step == 0) report = "Reach cursor eof";
        else rows.cursor->getLastError(report);
        rows.position = -2; /* on no row: the next read walks from the start */
        onRow = false;
      }
    }
    if (onRow) {
      VqbString text;
      rows.cursor->getValue(text, column);
      return vqwf_keep(buffer, text);
    }
  }
  vqwf_report(N(h), kChain, report);
  return nullptr;
}

const char* getDiscoveryValue(vqwf_handle* h, int row, int column) {
  if (h == nullptr || h->object == nullptr) return nullptr;
  return cell(h, N(h)->discovery, N(h)->discoveryCell, row, column);
}
const char* getRequirementValue(vqwf_handle* h, int row, int column) {
  if (h == nullptr || h->object == nullptr) return nullptr;
  return cell(h, N(h)->requirements, N(h)->requirementCell, row, column);
}

/* 0 or 1 (reported). */
int discoverNode(vqwf_handle* h, const char** text, int* length) {
  if (!text || !length) return 1;
  return forward<int>(h, 0, 1, [&](WEJobNode* node, WECallCtx* ctx, int&) {
    VqbString beans;
    if (!node->discoverNode(ctx, beans)) return false;
    *text = vqwf_keep(N(h)->discoverText, beans);
    *length = (int)N(h)->discoverText.length();
    return true;
  });
}

/* The model's 0 (failure, reported), 1 (started) and 2 (unknown id) as 1,
** 0 and -1; -1 for an empty handle. */
int initDiscovery(vqwf_handle* h, const char* id) {
  if (h == nullptr || h->object == nullptr) return -1;
  WECallCtx ctx;
  int answer = N(h)->node()->initDiscovery(&ctx, id);
  if (answer == 1) return 0;
  if (answer == 2) return -1;
  vqwf_report(N(h), kChain, ctx.message);
  return 1;
}

/* ---- callbacks, release, sink ---- */

/* Stores the record and hands the adapter's view to the model. */
template <class F>
void setCallback(vqwf_handle* h, std::atomic<vqwf_callback*> VQWFProcessNodeCB::*field, vqwf_callback* record,
                 F&& hand) {
  if (h == nullptr || h->object == nullptr) return;
  VQWFProcessNodeCB* adapter = N(h)->callbacks;
  (adapter->*field).store(record);
  adapter->registered = true;
  WECallCtx ctx;
  hand(N(h)->node(), &ctx, adapter);
}
void setCheckPointCallback(vqwf_handle* h, vqwf_callback* record) {
  setCallback(h, &VQWFProcessNodeCB::checkPoint, record, [](WEJobNode* n, WECallCtx* c, VQWFProcessNodeCB* a) {
    n->setCheckPointCallback(c, static_cast<WEExecNodeCheckPointCB*>(a));
  });
}
void setLogCallback(vqwf_handle* h, vqwf_callback* record) {
  setCallback(h, &VQWFProcessNodeCB::log, record, [](WEJobNode* n, WECallCtx* c, VQWFProcessNodeCB* a) {
    n->setLogCallback(c, static_cast<WEExecNodeLogCB*>(a));
  });
}
void setStatusCallback(vqwf_handle* h, vqwf_callback* record) {
  setCallback(h, &VQWFProcessNodeCB::status, record, [](WEJobNode* n, WECallCtx* c, VQWFProcessNodeCB* a) {
    n->setStatusCallback(c, static_cast<WEExecNodeStatusCB*>(a));
  });
}
void setVariableCallback(vqwf_handle* h, vqwf_callback* record) {
  setCallback(h, &VQWFProcessNodeCB::variable, record, [](WEJobNode* n, WECallCtx* c, VQWFProcessNodeCB* a) {
    n->setVariableCallback(c, static_cast<WEExecNodeVariableCB*>(a));
  });
}

/* The node stays with its job. */
void release(vqwf_handle* h) {
  if (h == nullptr) return;
  N(h)->discovery.drop();
  N(h)->requirements.drop();
  vqwf_nodecallbacks_retire(N(h));
  delete N(h);
}

void setErrorSink(vqwf_handle* h, vqwf_error_sink* sink) {
  if (h != nullptr) h->sink = sink;
}

}  // namespace

const vqwf_entry vqwf_jobnode_table[VQWF_JOBNODE_ENTRIES] = {
    VQWF_ENTRY(addNext),
    VQWF_ENTRY(addSubnode),
    VQWF_ENTRY(removeNext),
    VQWF_ENTRY(removeNextAt),
    VQWF_ENTRY(removeSubnode),
    VQWF_ENTRY(removeSubnodeAt),
    VQWF_ENTRY(createDefaultValue),
    VQWF_ENTRY(createMapping),
    VQWF_ENTRY(deleteDefaultValue),
    VQWF_ENTRY(deleteDefaultValueAt),
    VQWF_ENTRY(deleteMapping),
    VQWF_ENTRY(deleteMappingAt),
    VQWF_ENTRY(executeDiscovery),
    VQWF_ENTRY(discoverNode),
    VQWF_ENTRY(findBranchHead),
    VQWF_ENTRY(getRequiredExecNodeCount),
    VQWF_ENTRY(getBreakFlags),
    VQWF_ENTRY(getNext),
    VQWF_ENTRY(getNextCount),
    VQWF_ENTRY(findDefaultValue),
    VQWF_ENTRY(getDefaultValueAt),
    VQWF_ENTRY(getDefaultValueCount),
    VQWF_ENTRY(getDiscoveryValue),
    VQWF_ENTRY(getErrorBehavior),
    VQWF_ENTRY(getExecNode),
    VQWF_ENTRY(getExecNodeCount),
    VQWF_ENTRY(isTopLevel),
    VQWF_ENTRY(getMapFailBehavior),
    VQWF_ENTRY(findMapping),
    VQWF_ENTRY(getMappingAt),
    VQWF_ENTRY(getMappingCount),
    VQWF_ENTRY(getId),
    VQWF_ENTRY(getParent),
    VQWF_ENTRY(getPrevious),
    VQWF_ENTRY(getPreviousCount),
    VQWF_ENTRY(getPropertySet),
    VQWF_ENTRY(getRequirements),
    VQWF_ENTRY(getRequirementValue),
    VQWF_ENTRY(getSkipExec),
    VQWF_ENTRY(getSubnode),
    VQWF_ENTRY(getSubnodeCount),
    VQWF_ENTRY(getType),
    VQWF_ENTRY(getWorkType),
    VQWF_ENTRY(initDiscovery),
    VQWF_ENTRY(release),
    VQWF_ENTRY(setBreakFlags),
    VQWF_ENTRY(setCheckPointCallback),
    VQWF_ENTRY(forwardValue),
    VQWF_ENTRY(setErrorBehavior),
    VQWF_ENTRY(setErrorSink),
    VQWF_ENTRY(setLogCallback),
    VQWF_ENTRY(setMapFailBehavior),
    VQWF_ENTRY(setSkipExec),
    VQWF_ENTRY(setStatusCallback),
    VQWF_ENTRY(setSubnodeSlot),
    VQWF_ENTRY(setVariableCallback),
    VQWF_ENTRY(setWorkType),
    VQWF_ENTRY(checkAddNext),
    VQWF_ENTRY(checkNodeAccess),
    VQWF_ENTRY(checkSameContainer),
};

/* The handle and its adapter are made together; without the adapter there
** is no handle. */
VqwfJobNodeHandle* vqwf_jobnode_make(VqwfJobHandle* job, WEJobNode* node) {
  VqwfJobNodeHandle* made = vqwf_make_child<VqwfJobNodeHandle>(__FILE__, vqwf_jobnode_table, job, VQWF_CHAIN_JOB,
                                                               node, "(Process Job Wrapper)");
  if (made == nullptr) return nullptr;
  made->callbacks = new (std::nothrow) VQWFProcessNodeCB();
  if (made->callbacks == nullptr) {
    delete made;
    vqwf_report(job, VQWF_CHAIN_JOB, vqwf_no_memory(__FILE__, __LINE__, "(Process Job Wrapper callbacks)"));
    return nullptr;
  }
  return made;
}

void vqwf_nodecallbacks_retire(VqwfJobNodeHandle* handle) {
  VQWFProcessNodeCB* adapter = handle->callbacks;
  handle->callbacks = nullptr;
  if (adapter == nullptr) return;
  VqwfJobHandle* job = handle->jobHandle();
  if (adapter->registered && job != nullptr) {
    try {
      job->retiredCallbacks.push_back(adapter);
      return;
    } catch (const std::bad_alloc&) {
      /* kept alive rather than freed under the model's feet */
      return;
    }
  }
  delete adapter;
}

/* ---- VQWFProcessNodeCB ----------------------------------------------------- */

bool VQWFProcessNodeCB::onCheckPoint(const VqbString& nodeId, unsigned instance) {
  typedef int (*Fn)(vqwf_callback*, const char*, int);
  vqwf_callback* record = checkPoint.load();
  Fn call = vqwf_record_entry<Fn>(record);
  return call == nullptr || call(record, nodeId.c_str(), (int)instance) == 0;
}

bool VQWFProcessNodeCB::onLog(const VqbString& nodeId, unsigned instance, const VqbString& text) {
  typedef int (*Fn)(vqwf_callback*, const char*, int, const char*);
  vqwf_callback* record = log.load();
  Fn call = vqwf_record_entry<Fn>(record);
  return call == nullptr || call(record, nodeId.c_str(), (int)instance, text.c_str()) == 0;
}

bool VQWFProcessNodeCB::onStatus(const VqbString& nodeId, unsigned instance, const VqbString& key,
                                 const VqbString& value) {
  typedef int (*Fn)(vqwf_callback*, const char*, int, const char*, const char*);
  vqwf_callback* record = status.load();
  Fn call = vqwf_record_entry<Fn>(record);
  return call == nullptr || call(record, nodeId.c_str(), (int)instance, key.c_str(), value.c_str()) == 0;
}

/* The type as a host code, metric and public as 1 or 0. */
bool VQWFProcessNodeCB::onVariable(const VqbString& nodeId, unsigned instance, const VqbString& name,
                                   const VqbString& value, unsigned type, bool isPublic, bool metric) {
  typedef int (*Fn)(vqwf_callback*, const char*, int, const char*, const char*, int, int, int);
  vqwf_callback* record = variable.load();
  Fn call = vqwf_record_entry<Fn>(record);
  return call == nullptr || call(record, nodeId.c_str(), (int)instance, name.c_str(), value.c_str(),
                                 vqwf_type_from_model((int)type), metric ? 1 : 0, isPublic ? 1 : 0) == 0;
}
