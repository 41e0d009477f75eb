/*
** The inside of the plain-function interface (vqflowrun.h): the handle
** records of every kind, the forwarding template that nearly every entry
** is built from, the error chain, child handle creation and the code
** conventions. The tables live in the vqflowrun_<kind>.cc units.
**
** Every entry follows one recipe (vqwf_forward): a null handle or a handle
** that wraps nothing answers the entry's empty result; a fresh WECallCtx
** goes to the model; a failure is reported along the error chain with the
** context's message and answers the failure result. Entries that differ say
** so beside their code. Tested by vqflowrun_test.cc and
** workflow/testing/vqwf_c_host.c.
*/
#ifndef WORKFLOW_API_VQFLOWRUN_IMPL_H
#define WORKFLOW_API_VQFLOWRUN_IMPL_H

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "flowbase.h"
#include "flowrun.h"
#include "vqflowrun.h"
#include "wfcall.h"

/* Depth of a kind's error chain: how many parents follow its own sink. */
enum VqwfChain { VQWF_CHAIN_ENGINE = 0, VQWF_CHAIN_JOB = 1, VQWF_CHAIN_JOBCHILD = 2, VQWF_CHAIN_NODECHILD = 3 };

struct VqwfEngineHandle;
struct VqwfJobHandle;
class VQWFExecComplete;
class VQWFExecEvent;
class VQWFExecStateCB;
class VQWFProcessNodeCB;

/* The common header; the field order is vqwf_handle's. */
struct VqwfHandle {
  const vqwf_entry* table = nullptr;
  vqwf_error_sink* sink = nullptr;
  void* parent = nullptr;
  void* object = nullptr;
};

/* A listing read row by row: the cursor and the position of its last row. */
struct VqwfRows {
  WECursor* cursor = nullptr;
  int position = -1;
  void drop() {
    if (cursor != nullptr) cursor->release();
    cursor = nullptr;
    position = -1;
  }
};

struct VqwfEngineHandle : VqwfHandle { /* object: unused; parent: the WEEngine */
  VqbString catalogue, pluginType, pluginDescription, stateFile, timeStamp;
  VqwfRows plugins, stateFiles;
  WEEngine* engine() const { return static_cast<WEEngine*>(parent); }
};

/* The execution handle, embedded in its job handle. The adapters carry the
** execution's callbacks to the host's records; each record is null until
** the host sets it. An adapter is made at the first set and stays until the
** job handle is released, since a run's threads may be in it; the records
** are atomic, since a host may set one while a run's thread reads it. */
struct VqwfExecHandle : VqwfHandle {
  VqbString snapshot, stateText;
  VqwfRows nodeVariables;
  VqbString nodeId, execId, nodeVariableName, nodeVariableValue;
  VqwfRows jobVariables;
  VqbString jobVariableName, jobVariableValue;
  VqbString jobVariable, outputTable, stateFileText, lastError, workTable;
  /* The completion adapters: one for each run whose end is still to come
  ** (a run that ended and the next one can overlap), reused once their run
  ** has called its record; the first is made with the handle. */
  std::vector<VQWFExecComplete*> completes;
  std::mutex completesLock;
  VQWFExecEvent* event = nullptr;
  std::atomic<vqwf_callback*> eventRecord{nullptr};
  VQWFExecStateCB* state = nullptr;
  std::atomic<vqwf_callback*> stateRecord{nullptr};
  WEExec* exec() const { return static_cast<WEExec*>(object); }
};

struct VqwfJobHandle : VqwfHandle {
  bool converted = false;
  VqbString setIdText, id, xml, input, inputName, inputValue, stateFile, timeStamp, definitions, lineage;
  VqwfRows stateFiles;
  VqwfExecHandle exec;
  /* Node callback adapters whose job node handle was released while the
  ** model still held their views; deleted after the job is released. */
  std::vector<VQWFProcessNodeCB*> retiredCallbacks;
  WEJob* job() const { return static_cast<WEJob*>(object); }
  VqwfEngineHandle* engineHandle() const { return static_cast<VqwfEngineHandle*>(parent); }
};

struct VqwfJobNodeHandle : VqwfHandle {
  VQWFProcessNodeCB* callbacks = nullptr;
  VqbString discoverText, id, type, discoveryCell, requirementCell;
  VqwfRows discovery, requirements;
  WEJobNode* node() const { return static_cast<WEJobNode*>(object); }
  VqwfJobHandle* jobHandle() const { return static_cast<VqwfJobHandle*>(parent); }
};

/* The exec node handle: three listings, each with a name and a value
** buffer (the value buffer is also that of the listing's single-value
** entry), the state text and the work-table text. */
struct VqwfExecNodeHandle : VqwfHandle {
  VqwfRows outputs;
  VqbString outputName, outputValue;
  VqwfRows variables;
  VqbString variableName, variableValue;
  VqbString stateText;
  VqwfRows status;
  VqbString statusName, statusValue;
  VqbString workTable;
  WEExecNode* execNode() const { return static_cast<WEExecNode*>(object); }
};

struct VqwfDefaultValueHandle : VqwfHandle {
  VqbString name, value, header;
};

struct VqwfMappingHandle : VqwfHandle {
  VqbString source, target;
};

struct VqwfVariableDefinitionHandle : VqwfHandle {
  VqbString name, description, column, xml;
};

struct VqwfResourceHandle : VqwfHandle {
  VqbString id, extra, type, location;
};

struct VqwfPropertySetHandle : VqwfHandle {};

struct VqwfPropertyHandle : VqwfHandle {
  VqbString name, value;
};

/* The cursor handle: its table, the owned cursor and one text buffer
** shared by getColumnName, getLastError and getValue. */
struct VqwfCursorHandle {
  const vqwf_entry* table = nullptr;
  WECursor* cursor = nullptr;
  VqbString text;
};

/* The tables (each defined in its unit). */
extern const vqwf_entry vqwf_engine_table[VQWF_ENGINE_ENTRIES];
extern const vqwf_entry vqwf_job_table[VQWF_JOB_ENTRIES];
extern const vqwf_entry vqwf_exec_table[VQWF_EXEC_ENTRIES];
extern const vqwf_entry vqwf_jobnode_table[VQWF_JOBNODE_ENTRIES];
extern const vqwf_entry vqwf_jobdefaultvalue_table[VQWF_JOBDEFAULTVALUE_ENTRIES];
extern const vqwf_entry vqwf_nodedefaultvalue_table[VQWF_NODEDEFAULTVALUE_ENTRIES];
extern const vqwf_entry vqwf_mapping_table[VQWF_MAPPING_ENTRIES];
extern const vqwf_entry vqwf_variabledefinition_table[VQWF_VARIABLEDEFINITION_ENTRIES];
extern const vqwf_entry vqwf_resource_table[VQWF_RESOURCE_ENTRIES];
extern const vqwf_entry vqwf_propertyset_table[VQWF_PROPERTYSET_ENTRIES];
extern const vqwf_entry vqwf_property_table[VQWF_PROPERTY_ENTRIES];
extern const vqwf_entry vqwf_cursor_table[VQWF_CURSOR_ENTRIES];
extern const vqwf_entry vqwf_event_table[VQWF_EVENT_ENTRIES];
extern const vqwf_entry vqwf_execnode_table[VQWF_EXECNODE_ENTRIES];

/* A C++ exception that reached an entry (an allocation that failed, most
** likely): the handle's error chain gets catalogue message 444 for a
** failed allocation, else the exception's text. Handles without sinks
** (cursor and event handles) are told nothing. Never throws. */
void vqwf_report_fault(vqwf_handle* handle, bool memory, const char* what);

/* The answer of an entry that an exception ended: -1, null or the empty
** text by its result type (nothing for void). */
template <class R>
R vqwf_fault_result() {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, const char*>) {
    return "";
  } else if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else if constexpr (std::is_same_v<R, bool>) {
    return false;
  } else {
    static_assert(std::is_integral_v<R>, "an entry answers a number, a pointer or nothing");
    return (R)-1;
  }
}

/* Every entry runs inside this frame: no exception leaves the library
** through a table, whatever the model below it throws; it becomes the
** entry's failure and a report along the handle's error chain. */
template <auto F>
struct VqwfGuarded;
template <class R, class... A, R (*F)(A...)>
struct VqwfGuarded<F> {
  static R call(A... args) noexcept {
    try {
      return F(args...);
    } catch (const std::bad_alloc&) {
      fault(true, "", args...);
    } catch (const std::exception& e) {
      fault(false, e.what(), args...);
    } catch (...) {
      fault(false, "an unknown exception", args...);
    }
    return vqwf_fault_result<R>();
  }

 private:
  static void fault(bool memory, const char* what) {
    (void)memory;
    (void)what;
  }
  template <class First, class... Rest>
  static void fault(bool memory, const char* what, First first, Rest...) {
    if constexpr (std::is_same_v<First, vqwf_handle*>) vqwf_report_fault(first, memory, what);
  }
};

/* An entry as a table slot, inside the frame that catches exceptions. */
#define VQWF_ENTRY(fn) reinterpret_cast<vqwf_entry>(&VqwfGuarded<&fn>::call)

/* Calls one sink. */
void vqwf_sink_report(vqwf_error_sink* sink, const VqbString& text);
/* Reports text to the handle's sink and then to the sinks of `levels`
** parents upwards, each that is set. */
void vqwf_report(VqwfHandle* handle, int levels, const VqbString& text);
/* Catalogue message 29 with the wrapper's name, as a text. */
VqbString vqwf_no_memory(const char* source, int line, const char* wrapper);

/* A new child handle of type H with table, parent and object, or null with
** message 29 naming wrapper reported to the parent's chain (levels above
** the parent). The handle is zero-filled apart from the fields set. */
template <class H>
H* vqwf_make_child(const char* source, const vqwf_entry* table, VqwfHandle* parent, int levels, void* object, const char* wrapper) {
  H* made = new (std::nothrow) H();
  if (made == nullptr) {
    if (parent != nullptr) vqwf_report(parent, levels, vqwf_no_memory(source, 0, wrapper));
    return nullptr;
  }
  made->table = table;
  made->parent = parent;
  made->object = object;
  return made;
}

/* The forwarding recipe: a null handle or an empty handle answers empty
** without a report; otherwise call(object, ctx, result) runs with a fresh
** context and, when it answers false, the context's message goes along the
** chain of `levels` and the entry answers failure. */
template <class O, class R, class H, class F>
R vqwf_forward(H* handle, int levels, R empty, R failure, F&& call) {
  if (handle == nullptr || handle->object == nullptr) return empty;
  WECallCtx ctx;
  R result = empty;
  if (!call(static_cast<O*>(handle->object), &ctx, result)) {
    vqwf_report(handle, levels, ctx.message);
    return failure;
  }
  return result;
}

/* A text into a handle's buffer, handed out. */
inline const char* vqwf_keep(VqbString& buffer, const VqbString& text) {
  buffer = text.str();
  return buffer.c_str();
}
inline const char* vqwf_empty() { return ""; }

/* The row entry of a listing (count entry first): steps rows to index i;
** false without report when there is no cursor or the index is negative,
** with the cursor's last error reported along the chain when a step fails. */
bool vqwf_seek_row(VqwfHandle* handle, int levels, VqwfRows& rows, int index);

/* Code conventions between host codes and model values. */
int vqwf_type_to_model(int code);   /* 1 <-> 2, others 0 */
int vqwf_type_from_model(int type); /* 2 -> 1, 1 -> 2, others 0 */
/* A code kept when it lies in 0..top, else 0. */
inline int vqwf_code(int code, int top) { return code >= 0 && code <= top ? code : 0; }

/* A new property set handle for set under the job handle, or null. */
VqwfPropertySetHandle* vqwf_propertyset_make(VqwfHandle* job, FlowPropertySet* set);
/* A new job node handle for node (may be null) under the job handle. */
VqwfJobNodeHandle* vqwf_jobnode_make(VqwfJobHandle* job, WEJobNode* node);
/* A new job handle for job (one reference handed over) under the engine
** handle, or null (the job is then released). */
VqwfJobHandle* vqwf_job_make(VqwfEngineHandle* engine, WEJob* job, bool converted);
/* A new cursor handle that owns cursor, or null (the cursor is then
** released). */
VqwfCursorHandle* vqwf_cursor_make(WECursor* cursor);
/* A new exec node handle for node under the job node handle, or null. */
VqwfExecNodeHandle* vqwf_execnode_make(VqwfJobNodeHandle* parent, WEExecNode* node);
/* The node callback adapter of a job node handle given back when the
** handle goes (deleted, or kept by the job handle while the model holds
** its views). */
void vqwf_nodecallbacks_retire(VqwfJobNodeHandle* handle);

/* The work-table bean text of at most maximum rows of cursor, the table
** named name, into text; false with the context's message. The one place
** the execution and exec node tables write it. */
bool vqwf_table_text(WECallCtx* ctx, const char* name, WECursor* cursor, int maximum, VqbString& text);
/* The attributes of a host's option text (VqbParse), in order, each handed
** to set(ctx, name, value) with an empty name making the value the name and
** the value null. A text that does not parse reports parseFailed; a set
** that fails reports setFailed filled with the name and the context's
** message. Answers 0, or -1 after the report; what was set stays set. */
template <class F>
int vqwf_set_attributes(VqwfHandle* handle, int levels, const char* text, const char* parseFailed,
                        const char* setFailed, F&& set) {
  VqbParse parser;
  if (!parser.parse(text)) {
    vqwf_report(handle, levels, VqbString(parseFailed));
    return -1;
  }
  for (size_t i = 0; i < parser.count(); i++) {
    VqbString name = parser.name(i), value = parser.value(i);
    if (name.isEmpty()) {
      name = value;
      value.setNull();
    }
    WECallCtx ctx;
    if (!set(&ctx, name.c_str(), value.isNull() ? nullptr : value.c_str())) {
      VqbString report;
      report.format(setFailed, name.c_str(), ctx.message.c_str());
      vqwf_report(handle, levels, report);
      return -1;
    }
  }
  return 0;
}

/* The variable type code of a type text (the text forms of WEVariableType). */
int vqwf_type_code_of_text(const VqbString& text);

/* The host cursor as a WECursor (for the execution's setJobVariables);
** the host record stays the host's. */
class WECursorVQWF final : public WECursor {
 public:
  explicit WECursorVQWF(vqwf_host_cursor* host) : host_(host) {}
  void getLastError(VqbString& text) override;
  void release() override { delete this; }
  int next() override;
  int getColumnCount() override;
  void getColumnName(VqbString& text, int index) override;
  void getValue(VqbString& text, int column) override;
  bool getRowCount(int& count) override;
  bool reserved7() override { return true; }
  bool reset() override;

 private:
  ~WECursorVQWF() = default;
  vqwf_host_cursor* host_;
};

/* A completion adapter of an execution handle: calls the host's completion
** record that the execution table's run gave it when that run ends. Each run
** has one of its own, so that a run that ends while the host asks for the
** next one calls the record it was started with. */
class VQWFExecComplete final : public WEExecCompleteCB {
 public:
  bool onComplete(bool success, const VqbString& message) override;
  std::atomic<vqwf_callback*> record{nullptr};
  /* true from the run's start until its record has been called */
  std::atomic<bool> busy{false};
};

/* A completion adapter of x for a run with record, not busy and marked
** busy: a free one of x's or a new one; null when none can be made. */
VQWFExecComplete* vqwfTakeCompletion(VqwfExecHandle* x, vqwf_callback* record);

/* The event handle: the event table first, then the event of the running
** callback and copies of its three texts. */
struct VqwfEventHandle {
  const vqwf_entry* table = nullptr;
  WEEvent* event = nullptr;
  VqbString name, source, sourceType;
};

/* The event adapter: hands each event to the host's event record through
** an event handle of that call's own, since events of nodes that run side
** by side come on several threads at once. */
class VQWFExecEvent final : public WEExecEventCB {
 public:
  explicit VQWFExecEvent(VqwfExecHandle* exec) : exec_(exec) {}
  bool onEvent(WEEvent* event) override;

 private:
  VqwfExecHandle* exec_;
};

/* The state adapter: the execution's state, as a code 0 to 5, to the
** host's state record. */
class VQWFExecStateCB final : public WEExecStateCB {
 public:
  explicit VQWFExecStateCB(VqwfExecHandle* exec) : exec_(exec) {}
  bool onStateChange(unsigned state, const VqbString& error) override;

 private:
  VqwfExecHandle* exec_;
};

/* The node callback adapter of a job node handle: one view per exec node
** callback interface, each calling its host record (true when none is
** set). */
class VQWFProcessNodeCB final : public WEExecNodeCheckPointCB,
                                public WEExecNodeLogCB,
                                public WEExecNodeStatusCB,
                                public WEExecNodeVariableCB {
 public:
  bool onCheckPoint(const VqbString& nodeId, unsigned instance) override;
  bool onLog(const VqbString& nodeId, unsigned instance, const VqbString& text) override;
  bool onStatus(const VqbString& nodeId, unsigned instance, const VqbString& key, const VqbString& value) override;
  bool onVariable(const VqbString& nodeId, unsigned instance, const VqbString& name, const VqbString& value,
                  unsigned type, bool isPublic, bool metric) override;
  /* Atomic: a host may set one while an exec node's thread calls it. */
  std::atomic<vqwf_callback*> checkPoint{nullptr};
  std::atomic<vqwf_callback*> log{nullptr};
  std::atomic<vqwf_callback*> status{nullptr};
  std::atomic<vqwf_callback*> variable{nullptr};
  /* Whether a setter handed one of the views to the model. */
  bool registered = false;
};

/* Entry 0 of a host callback record, as type F; null when there is none. */
template <class F>
F vqwf_record_entry(vqwf_callback* record) {
  if (record == nullptr || record->table == nullptr) return nullptr;
  return reinterpret_cast<F>(record->table[0]);
}

/* For tests: the number of completion adapters made in the process. */
int vqwfTestCompletionAdapters();

#endif /* WORKFLOW_API_VQFLOWRUN_IMPL_H */
