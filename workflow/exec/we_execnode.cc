/*
** Exec nodes: construction, init and destruction, the variables through
** both views, inputs, status values, the state and its callback, cancel
** and reset, the plug-in object's life and the completion processing of a
** run. The node mutex is a base-library lock taken exclusively; no
** operation here calls another that takes it while holding it, and host
** callbacks are called after it is given back.
*/
#include "we_execnode.h"

#include <stdarg.h>
#include <stdio.h>

#include <chrono>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_wt_cursor.h"
#include "logcore.h"
#include "wf_state.h"
#include "engine_exec.h"
#include "exec_context.h"
#include "impl_we_jobnode.h"
#include "we_event.h"
#include "we_exec.h"
#include "wf_upper.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

/* Holds the node mutex for a scope. A scope whose thread already holds it
** (a plug-in that reads its inputs from getStatus or cancel, which run
** under the mutex) nests: the outer scope keeps it to its end. */
class NodeMutex {
 public:
  // The lock is null until init() has made it; a scope over a null lock holds nothing, so such a
  // node must still be in the hands of one thread.
  explicit NodeMutex(std::recursive_mutex* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->lock();
  }
  ~NodeMutex() {
    if (lock_ != nullptr) lock_->unlock();
  }
  // A copied scope would unlock a second time for one lock, so copying is ruled out.
  NodeMutex(const NodeMutex&) = delete;
  NodeMutex& operator=(const NodeMutex&) = delete;

 private:
  std::recursive_mutex* lock_;
};

const char* flag_text(bool on) { return on ? "TRUE" : "FALSE"; }

// A null text becomes an empty one here, so the records built from it don't tell null and ""
// apart.
VqbString text_of(const char* text) { return VqbString(text == nullptr ? "" : text); }

/* The names of the job of exec (a node made without one has names of its
** own, which it never uses). */
WENames* names_of(WEExecImpl* exec) {
  // Made on first use, shared by the nodes without a job and kept to the end of the process. It
  // lets names_of() answer a usable table in every case, so callers need no null check.
  static WENames* detached = new WENames;
  return exec != nullptr && exec->getJob() != nullptr ? &exec->getJob()->names() : detached;
}

/* A variable record of a run: a text, or a time kept as microseconds. */
WEExecNodeVariable text_variable(const char* value, bool isPublic, bool metric) {
  // setThisRun = 1 marks the record as written in the current run; complete() erases the variables
  // whose mark is still 0. The type stays at its default, and callers that need another one set it
  // afterwards.
  WEExecNodeVariable v;
  v.value = text_of(value);
  v.isPublic = isPublic;
  v.metric = metric;
  v.setThisRun = 1;
  return v;
}

// Keeps just the number and its form. Making the text is put off until someone reads the variable,
// which spares the date conversion for values that nobody looks at.
WEExecNodeVariable time_variable(int form, int64_t micros) {
  WEExecNodeVariable v;
  v.form = (uint8_t)form;
  v.micros = micros;
  v.isPublic = 1;
  v.metric = 1;
  v.setThisRun = 1;
  return v;
}

/* The digits of value (at least width of them, zeros in front) at out;
** answers the end. */
char* put_digits(char* out, int64_t value, int width) {
  // A 64-bit value has at most 20 decimal digits, so 24 places are enough.
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  // The sign is taken off in unsigned arithmetic, because negating the smallest int64_t as a
  // signed value would overflow.
  uint64_t v = negative ? (uint64_t)0 - (uint64_t)value : (uint64_t)value;
  do {
    // Digits come out lowest first and are copied backwards at the end. The do-while makes sure
    // that 0 still gives one digit.
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *out++ = '-';
  // Width is a minimum for the digits, not counting the sign: 7 with width 3 gives "007", while
  // 1234 with width 3 stays "1234".
  for (int pad = n; pad < width; pad++) *out++ = '0';
  while (n > 0) *out++ = digits[--n];
  return out;
}

}  // namespace

// Makes the text of a time variable in one of two forms. WE_VALUE_STAMP gives seconds with six
// decimals and suits both points in time and durations; other forms give a local date and time.
// For example, a stamp of 5042 microseconds becomes "0.005042".
VqbString wfTimeText(int form, int64_t micros) {
  char text[64];
  char* at = text;
  if (form == WE_VALUE_STAMP) {
    /* "%d.%03d%03d" of the seconds (as an int), milliseconds, microseconds */
    at = put_digits(at, (int)(micros / 1000000), 1);
    *at++ = '.';
    // Milliseconds and microseconds are written as two groups of three digits, and the leading
    // zeros matter: 1005042 microseconds gives 1, 005 and 042, so "1.005042".
    at = put_digits(at, (int)(micros / 1000 % 1000), 3);
    at = put_digits(at, (int)(micros % 1000), 3);
    return VqbString(text, (size_t)(at - text));
  }
  /* VqbDate's text: the local time of the whole second */
  int64_t ms = micros / 1000;
  // Negative milliseconds round down to the earlier second, where plain division would go towards
  // zero: -1500 gives -((1500 + 999) / 1000) = -2, and -1000 gives -1.
  int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  time_t t = (time_t)secs;
  struct tm local;
  // A time that the platform can't convert to local time gives an empty text.
  if (localtime_r(&t, &local) == nullptr) return VqbString("");
  const int fields[] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec};
  // The separator that follows each of the six fields; the 0 after the seconds means none. The
  // result looks like "2024-03-05 07:08:09".
  const char after[] = {'-', '-', ' ', ':', ':', 0};
  for (int i = 0; i < 6; i++) {
    at = put_digits(at, fields[i], i == 0 ? 4 : 2);
    if (after[i] != 0) *at++ = after[i];
  }
  return VqbString(text, (size_t)(at - text));
}

// The three tables are given the same names as names_, so a slot number got from names_ addresses
// an entry in each of them. The mutex isn't made here but in init(), where a failure can be
// answered with a message.
WEExecNodeImpl::WEExecNodeImpl(WEExecImpl* exec)
    : statusValues(names_of(exec)),
      inputs(names_of(exec)),
      inputSources(names_of(exec)),
      exec_(exec),
      names_(names_of(exec)) {}

// The instance number is the count of exec nodes that the job node has at this moment: with two
// already listed, this one becomes instance 2. A null node is passed on so that the longer form
// answers the message.
bool WEExecNodeImpl::init(WECallCtx* ctx, WEJobNodeImpl* node) {
  return init(ctx, node, node == nullptr ? 0 : (unsigned)node->execNodes.size());
}

// Ties the node to its job node and must succeed before the other methods are used, since many of
// them read exec_, jobNode_ and the mutex without a check. It answers 1612 for a missing exec or
// job node and 1585 when the mutex can't be made.
bool WEExecNodeImpl::init(WECallCtx* ctx, WEJobNodeImpl* node, unsigned instance) {
  if (exec_ == nullptr || node == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1612);
    return false;
  }
  logger_ = vq_log_get_logger("VQ.WorkFlow.Exec");
  jobNode_ = node;
  instance_ = instance;
  completionSet = success = 0;
  cancelledFlag = 0;
  // An existing mutex is kept, since retire() leaves it in place. The nothrow form turns lack of
  // memory into a message instead of an exception.
  if (mutex == nullptr && (mutex = new (std::nothrow) std::recursive_mutex()) == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "mutex");
    return false;
  }
  return true;
}

// The mutex is deleted last: releasing the plug-in object inside dropHeld() can still bring a
// callback that locks it.
WEExecNodeImpl::~WEExecNodeImpl() {
  dropHeld();
  delete mutex;
}

// Gives up what the node holds, for both the destructor and retire(). It doesn't take the node
// mutex, so no other thread may be using the node by now. It needs exec_ for the work tables and
// the plug-in count, so exec_ must still be set.
void WEExecNodeImpl::dropHeld() {
  if (exec_ != nullptr) exec_->forgetChanged(this); /* a change not yet taken names it no more */
  VqWorkTableManager* manager = getWorkTableManager();
  inputs.clear();
  inputSources.clear();
  if (manager != nullptr)
    for (const VqbString& table : generatedTables) manager->removeTable(table.c_str());
  generatedTables.clear();
  // The tables have to go before variables_ is cleared, because their names are read from those
  // variables.
  if (!keepsWorkTables()) eraseTableVariables();
  variables_.clear();
  statusValues.clear();
  if (plugin != nullptr) {
    // A counted plug-in takes up a place in the exec's number of loaded plug-ins; that place is
    // handed back before the object goes.
    if (counted && exec_ != nullptr) exec_->giveBackLoadedPlugin();
    plugin->release();
  }
  plugin = nullptr;
  delete draft_;
  draft_ = nullptr;
}

// Brings the node back to its state after construction so that the object can stay allocated. The
// mutex and names_ are left as they are.
void WEExecNodeImpl::retire() {
  dropHeld();
  /* as the constructor leaves it */
  childSlot = -1;
  stateCallback = nullptr;
  logCallback = nullptr;
  statusCallback = nullptr;
  variableCallback = nullptr;
  checkPointCallback = nullptr;
  errorContext = WECallCtx();
  state = 0;
  completionSet = success = 0;
  completionSlot = -1;
  cancelledFlag = 0;
  workType = 0;
  remote = counted = 0;
  runsSinceLoad = 0;
  context = nullptr;
  startSeconds = 0;
  startMilliseconds = startMicroseconds = 0;
  startTime = WERunTime();
  endToTell_ = false;
  endState_ = 0;
  endText_ = VqbString();
  jobNode_ = nullptr;
  instance_ = 0;
  // Cleared last, since dropHeld() above reaches the work table manager and the plug-in count
  // through it.
  exec_ = nullptr;
}

// With a state file the variables are saved there, and the saved values still name their work
// tables, so those tables must outlive the node's own records. A node without an exec has no
// manager to remove tables with and answers true as well.
bool WEExecNodeImpl::keepsWorkTables() const {
  return exec_ == nullptr || exec_->stateFile != nullptr || exec_->keepWorkTables;
}

// A variable of type 1 holds the name of a work table as its text. This removes the tables but
// leaves the records, which then name tables that are gone, so callers erase the records right
// afterwards.
void WEExecNodeImpl::eraseTableVariables() {
  VqWorkTableManager* manager = getWorkTableManager();
  if (manager == nullptr) return;
  for (size_t i = 0; i < variables_.count(); i++) {
    const WEExecNodeVariable& v = variables_.valueAt(i);
    if (v.type != 1 || v.text().isEmpty()) continue;
    vq_log_write(logger_, 2, __FILE__, __LINE__, "%sErasing worktable %s", getLogPrefix().c_str(), v.text().c_str());
    manager->removeTable(v.text().c_str());
  }
}

// Spares building the prefix when the logger would drop the line. Lower numbers are the more
// detailed levels: with the logger at 3, a prefix for level 2 comes back empty and one for level 5
// is built.
VqbString WEExecNodeImpl::logPrefixAt(const vq_logger* logger, int level) const {
  return vq_log_level(logger) <= level ? getLogPrefix() : VqbString("");
}

// For a job whose log name is "nightly", node id "A" and instance 0, this gives "nightly[A_0]".
VqbString WEExecNodeImpl::getLogPrefix() const {
  VqbString prefix;
  prefix.format("%s[%s_%u]", exec_ ? exec_->getJob()->getLogName().c_str() : "", jobNode_ ? jobNode_->id().c_str() : "",
                instance_);
  return prefix;
}

/* ---- what the job model asks of its exec nodes (wf_upper.h) ------------------------------ */

WEExecNode* wfExecNodeInterface(WEExecNodeImpl* node) { return node; }

void wfExecNodeDestroy(WEExecNodeImpl* node) { delete node; }

void wfExecNodeRetire(WEExecNodeImpl* node) { node->retire(); }

WECursor* wfExecNodeVariables(WEExecNodeImpl* node) { return node->asPlugin()->getVariablesCursor(); }

// The cast is unchecked, so the interface pointer must belong to a WEExecNodeImpl.
void wfExecNodeClearVariables(WEExecNode* node, unsigned flags) {
  static_cast<WEExecNodeImpl*>(node)->asPlugin()->clearVariables(flags);
}

/* ---- WEExecNode ------------------------------------------------------------------ */

#define EXEC_NODE_GUARDED_SET(field, value)       \
  do {                                            \
    JobChangeScope guard(exec_->getJob(), ctx);   \
    if (!guard.held()) return false;              \
    field = value;                                \
    return true;                                  \
  } while (0)

// This setter and the callback setters below write their field while a JobChangeScope is held on
// the job. If the scope isn't granted, the field keeps its old value and the answer is false.
bool WEExecNodeImpl::setWorkType(WECallCtx* ctx, unsigned type) { EXEC_NODE_GUARDED_SET(workType, type); }
// The node keeps the bare pointer and doesn't own it: retire() sets it to null without deleting
// it. The callback object therefore has to live as long as it is set here.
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

// The text is the stored error message in state 3, which complete() uses for a failed end, and
// null in the other states. An older message left in errorContext is thus not shown for a node
// that has moved on.
bool WEExecNodeImpl::getState(WECallCtx*, unsigned* out, VqbString* text) {
  JobLockScope hold(exec_->getJob());
  if (out) *out = state;
  if (text) {
    text->setNull();
    if (state == 3) *text = errorContext.message;
  }
  return true;
}

// This is the slot that complete() stored, or -1 after reset() and retire().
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

// Answers true for an unknown key too; the caller sees that in the value, which is then a default
// VqbString. The plug-in isn't asked here, so its newer rows appear after getStatusCursor() has
// merged them.
bool WEExecNodeImpl::getStatusValue(WECallCtx*, const char* key, VqbString* value) {
  NodeMutex hold(mutex);
  const VqbString* found = statusValues.find(slotOf(key));
  if (value) *value = found ? *found : VqbString();
  return true;
}

WECursor* WEExecNodeImpl::getInputsCursor(WECallCtx*) {
  JobLockScope hold(exec_->getJob());
  return pluginView_.getInputsCursor();
}

// Gives the host the stored type as it is, while the plug-in's own getInput() turns type 4 into 0.
// When the name is missing, the answer is false and the out parameters stay untouched.
bool WEExecNodeImpl::getInput(WECallCtx*, const char* name, unsigned* type, VqbString* value) {
  JobLockScope hold(exec_->getJob());
  // The job lock comes first and the node mutex second, as in getVariable() and
  // getOutputsCursor(). Taking them the other way round could deadlock against those methods.
  NodeMutex lock(mutex);
  const WEExecNodeInput* input = inputs.find(slotOf(name));
  if (input == nullptr) return false;
  if (type) *type = input->type;
  if (value) *value = input->value;
  return true;
}

// Fills a cursor with copies of the public variables, so the caller can walk it after both locks
// are given back while the run goes on changing variables.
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
    // Private variables are left out for the host. getPluginVariablesCursor() lists them too, with
    // a PUBLIC column to tell them apart.
    if (!v.isPublic) continue;
    int row = cursor->addRow();
    cursor->setValue(0, row, variables_.keyAt(i));
    cursor->setValue(1, row, v.text());
    cursor->setValue(2, row, VqbString(variableTypeToString((int)v.type)));
    cursor->setValue(3, row, VqbString(flag_text(v.metric)));
  }
  return cursor;
}

bool WEExecNodeImpl::getVariable(WECallCtx*, const char* name, unsigned* type, VqbString* value, bool* metric) {
  JobLockScope hold(exec_->getJob());
  // The out parameters get their defaults before the lookup, so they hold 0, false and null when
  // the answer is false. A private variable is answered just like a missing one.
  if (type) *type = 0;
  if (metric) *metric = false;
  if (value) value->setNull();
  NodeMutex lock(mutex);
  const WEExecNodeVariable* v = variables_.find(slotOf(name));
  if (v == nullptr || !v->isPublic) return false;
  if (type) *type = v->type;
  if (value) *value = v->text();
  if (metric) *metric = v->metric != 0;
  return true;
}

// Stores the variable quietly: unlike setPluginVariable(), it calls neither the variable callback
// nor the state file, and a null name becomes the empty name instead of being refused.
void WEExecNodeImpl::setVariable(const char* name, const char* value, unsigned type, bool isPublic, bool metric) {
  WEExecNodeVariable record = text_variable(value, isPublic, metric);
  record.type = type;
  VqbString key = text_of(name);
  uint32_t slot = names_->slot(key);
  NodeMutex hold(mutex);
  variables_.put(slot, key, record);
}

// Bit 1 of the flags is the one that keeps the two start time variables.
void WEExecNodeImpl::clearVariables(bool keepTiming) { clearPluginVariables(keepTiming ? 1 : 0); }

VqWorkTableManager* WEExecNodeImpl::getWorkTableManager() { return exec_ ? exec_->workTableManager : nullptr; }

WECursor* WEExecNodeImpl::openWorkTableCursor(const char* table, unsigned options) {
  return wtCursorOpen(nullptr, getWorkTableManager(), table, options);
}


/* The move types belong to the context standing at the node; a node
** without one answers message 1623. */
#define EXEC_NODE_CONTEXT_OR_FAIL()                 \
  JobLockScope hold(exec_->getJob());               \
  if (context == nullptr) {                         \
    wf_message(ctx, __FILE__, __LINE__, 1623);      \
    return false;                                   \
  }

// The macro opens no block of its own, so its job lock lasts to the end of the method and covers
// the use of context as well as the check. The same holds for the three methods below.
bool WEExecNodeImpl::setMoveType(WECallCtx* ctx, unsigned type) {
  EXEC_NODE_CONTEXT_OR_FAIL();
  context->setMoveType(type);
  return true;
}
bool WEExecNodeImpl::getMoveType(WECallCtx* ctx, unsigned* type) {
  EXEC_NODE_CONTEXT_OR_FAIL();
  if (type) *type = context->moveType;
  return true;
}
bool WEExecNodeImpl::setChildMoveType(WECallCtx* ctx, unsigned type) {
  EXEC_NODE_CONTEXT_OR_FAIL();
  context->setChildMoveType(type);
  return true;
}
bool WEExecNodeImpl::getChildMoveType(WECallCtx* ctx, unsigned* type) {
  EXEC_NODE_CONTEXT_OR_FAIL();
  if (type) *type = context->childMoveType;
  return true;
}

/* ---- the plug-in's variables ------------------------------------------------------------ */

void WEExecNodeImpl::setPluginVariable(const char* name, const char* value, unsigned type, bool isPublic,
                                       bool metric) {
  // Without a name there is no slot to store under, so the value is logged and dropped, and the
  // run goes on.
  if (name == nullptr) {
    vq_log_write(logger_, 4, __FILE__, __LINE__, "%sA variable without a name was refused (value '%s')",
                 getLogPrefix().c_str(), text_of(value).c_str());
    return;
  }
  WEExecNodeVariable record = text_variable(value, isPublic, metric);
  record.type = type;
  VqbString key(name);
  setSlotVariable(names_->slot(key), key, record);
}

// Decides between two ways of writing in beginRun() and complete(): one variable at a time with
// each change passed on, or all of them under one hold of the mutex. It reads exec_ unchecked, so
// the node must have been through init().
bool WEExecNodeImpl::variablesTold() const { return variableCallback != nullptr || exec_->stateFile != nullptr; }

// The common path for variables that others hear about: store under the mutex, give it back, then
// tell the callback and the state file. Those two are told from record, not from the table, so
// they get the value stored here even if another thread replaces it in between.
void WEExecNodeImpl::setSlotVariable(uint32_t slot, const VqbString& name, const WEExecNodeVariable& record) {
  {
    NodeMutex hold(mutex);
    variables_.put(slot, name, record);
  }
  if (!variablesTold()) return;
  const VqbString& value = record.text();
  VqbString id = jobNode_->id();
  bool isPublic = record.isPublic != 0, metric = record.metric != 0;
  // A false answer from the callback cancels the node. The value is already stored by then and
  // still goes to the state file below.
  if (variableCallback != nullptr)
    onCallbackAnswer(variableCallback->onVariable(id, instance_, name, value, record.type, isPublic, metric));
  if (exec_->stateFile != nullptr) {
    VqbString error;
    if (exec_->stateFile->putKeyLocked(exec_->getJob()->getLogName().c_str(), id.c_str(), (int)instance_,
                                       name.c_str(), value.c_str(), (int)record.type, isPublic ? 1 : 0,
                                       metric ? 1 : 0, &error) != 0)
      vq_log_write(logger_, 5, __FILE__, __LINE__, "%sputKey failed trying to save key/value: %s/%s. Error: %s",
                   getLogPrefix().c_str(), name.c_str(), value.c_str(), error.c_str());
  }
}

// The plug-in sees private variables too. For an unknown name, type and isPublic are left as the
// caller set them, so the caller should give them a start value.
VqbString WEExecNodeImpl::getPluginVariable(const char* name, unsigned* type, bool* isPublic) {
  uint32_t slot = slotOf(name);
  NodeMutex hold(mutex);
  const WEExecNodeVariable* v = variables_.find(slot);
  if (v == nullptr) return VqbString();
  if (type) *type = v->type;
  if (isPublic) *isPublic = v->isPublic != 0;
  return v->text();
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
    cursor->setValue(1, row, v.text());
    cursor->setValue(2, row, VqbString(variableTypeToString((int)v.type)));
    cursor->setValue(3, row, VqbString(flag_text(v.metric)));
    cursor->setValue(4, row, VqbString(flag_text(v.isPublic)));
  }
  return cursor;
}

// Removes the work tables that the variables name, unless they are to be kept, then erases the
// variables. The mutex stays held throughout, so other threads don't find a variable that names a
// removed table.
void WEExecNodeImpl::clearPluginVariables(unsigned flags) {
  NodeMutex hold(mutex);
  if (!keepsWorkTables()) eraseTableVariables();
  bool keepTiming = (flags & 1) != 0;
  if (!keepTiming) {
    variables_.clear();
    return;
  }
  // Goes from the last entry to the first, because erasing an entry moves the later ones down.
  // Going upwards, the entry after each erased one would be skipped.
  for (size_t i = variables_.count(); i > 0; i--) {
    const VqbString& name = variables_.keyAt(i - 1);
    // These two survive with bit 1 set, so clearing variables in the middle of a run doesn't lose
    // its start time.
    if (keepTiming && (name == VqbString("__START_TIME") || name == VqbString("__START_TIX"))) continue;
    variables_.eraseAt(i - 1);
  }
}

/* ---- the plug-in's view ------------------------------------------------------------------- */

VqbString WEExecNodeImpl::PluginView::getNodeId() { return owner_->jobNode_->getIdNoLock(); }
// The variant without the job lock is needed here: a plug-in may ask from getStatus or cancel,
// which run under the node mutex, and taking the job lock at that point would reverse the order
// used elsewhere.
VqbString WEExecNodeImpl::PluginView::getNodeType() { return owner_->jobNode_->getTypeNoLock(); }

// The rows are copies taken under the node mutex. The host's getInputsCursor() uses this method as
// well, with the job lock already held.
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

// An unknown name gives a default VqbString and leaves type untouched.
VqbString WEExecNodeImpl::PluginView::getInput(const char* name, unsigned* type) {
  uint32_t slot = owner_->slotOf(name);
  NodeMutex hold(owner_->mutex);
  const WEExecNodeInput* input = owner_->inputs.find(slot);
  if (input == nullptr) return VqbString();
  // The plug-in gets type 4 as 0. The TYPE column of the inputs cursor is made from the stored
  // type instead.
  if (type) *type = input->type == 4 ? 0 : input->type;
  return input->value;
}

// For a plug-in to ask during its run. cancel() sets the flag before it calls the plug-in's own
// cancel, so the answer is already true inside that call.
bool WEExecNodeImpl::PluginView::isCancelled() {
  NodeMutex hold(owner_->mutex);
  return owner_->cancelledFlag != 0;
}

// Uses the lookup without the job lock for the same reason as getNodeType(). The value is copied
// before the scope ends, and an unknown name gives an empty text.
VqbString WEExecNodeImpl::PluginView::getJobInput(const char* name) {
  NodeMutex hold(owner_->mutex);
  const VqbString* value = owner_->exec_->getJob()->findInputNoLock(name == nullptr ? "" : name);
  return value ? *value : VqbString("");
}

/* ---- the input-resolution view ------------------------------------------------------------- */

VqbString WEExecNodeImpl::InputView::getNodeId() { return owner_->jobNode_->getIdNoLock(); }

FlowPropertySet* WEExecNodeImpl::InputView::getPropertySet() { return owner_->jobNode_->getPropertySet(nullptr); }

// Changes the value of an input that is already there and keeps its type. A name that isn't among
// the inputs is ignored; new inputs come in through addInput().
void WEExecNodeImpl::InputView::setInputValue(const char* name, const char* value) {
  uint32_t slot = owner_->slotOf(name);
  NodeMutex hold(owner_->mutex);
  if (WEExecNodeInput* input = owner_->inputs.find(slot)) input->value = text_of(value);
}

/* ---- inputs of a run ------------------------------------------------------------------------ */

void WEExecNodeImpl::addInput(const char* name, const WEExecNodeInput& input) {
  VqbString key = text_of(name);
  uint32_t slot = names_->slot(key);
  NodeMutex hold(mutex);
  inputs.put(slot, key, input);
}

// Sources are kept in a table of their own, so a change to a value in inputs leaves them as they
// were. Both tables are emptied together.
void WEExecNodeImpl::addInputSource(const char* name, const WEExecNodeInput& input) {
  VqbString key = text_of(name);
  uint32_t slot = names_->slot(key);
  NodeMutex hold(mutex);
  inputSources.put(slot, key, input);
}

void WEExecNodeImpl::addInputValue(const char* name, unsigned type, const char* value) {
  WEExecNodeInput input;
  input.type = type;
  input.value = text_of(value);
  addInput(name, input);
}

// Clears both input tables and removes the work tables generated for the run. keepsWorkTables()
// has no say here: it covers tables named by variables, not these.
void WEExecNodeImpl::clearRunData() {
  VqWorkTableManager* manager = getWorkTableManager();
  std::vector<VqbString> tables;
  {
    NodeMutex hold(mutex);
    inputs.clear();
    inputSources.clear();
    // Swapping takes the whole list under the mutex and leaves an empty one behind. The removal
    // can then run without the mutex, and a second call doesn't remove the same tables again.
    tables.swap(generatedTables);
  }
  if (manager == nullptr) return;
  for (const VqbString& table : tables) {
    vq_log_write(logger_, 2, __FILE__, __LINE__, "%sErasing generated worktable '%s' on node %s",
                 getLogPrefix().c_str(), table.c_str(), jobNode_->id().c_str());
    manager->removeTable(table.c_str());
  }
}

/* ---- variables and status values of a run ------------------------------------------------------ */

void WEExecNodeImpl::beginVariables() {
  // Marks the variables as left over from earlier runs. They stay readable during the new run; a
  // write sets the mark again, and complete() erases those still at 0.
  NodeMutex hold(mutex);
  for (size_t i = 0; i < variables_.count(); i++) variables_.valueAt(i).setThisRun = 0;
}

// Keeps one clock reading in two ways, whole in startTime and split into parts: 1700000000123456
// microseconds gives 1700000000 seconds, 123 milliseconds and 456 microseconds. Both come from a
// single reading, so they can't disagree.
void WEExecNodeImpl::takeStartStamp() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  startSeconds = (uint32_t)(micros / 1000000);
  startMilliseconds = (int16_t)(micros / 1000 % 1000);
  startMicroseconds = (int16_t)(micros % 1000);
  startTime.set(micros);
}

// Stamps the start and gives the reserved variables their first values. Error, warning, summary
// and end time are emptied, so texts of the previous run don't show during this one.
void WEExecNodeImpl::beginRun() {
  takeStartStamp();
  // Puts the parts back together: 1700000000 * 1000000 + 123 * 1000 + 456 gives 1700000000123456
  // again.
  int64_t start = (int64_t)startSeconds * 1000000 + (int64_t)startMilliseconds * 1000 + startMicroseconds;
  struct Start {
    uint32_t slot;
    WEExecNodeVariable record;
  } const values[] = {
      {WE_SLOT_START_TIME, time_variable(WE_VALUE_DATE, startTime.micros())},
      {WE_SLOT_START_TIX, time_variable(WE_VALUE_STAMP, start)},
      {WE_SLOT_ERRORMSG, text_variable("", true, false)},
      {WE_SLOT_WARNING, text_variable("", true, false)},
      {WE_SLOT_SUMMARY, text_variable("", true, false)},
      {WE_SLOT_END_TIME, text_variable("", true, true)},
  };
  if (variablesTold()) {
    // The old marks must be cleared before the new values are written. The other way round, the
    // fresh start values would look like leftovers and be erased at the end.
    beginVariables();
    for (const Start& v : values) setSlotVariable(v.slot, VqbString(WENames::reservedName(v.slot)), v.record);
    return;
  }
  /* no one is told: the same changes under one hold of the mutex */
  NodeMutex hold(mutex);
  for (size_t i = 0; i < variables_.count(); i++) variables_.valueAt(i).setThisRun = 0;
  for (const Start& v : values) variables_.put(v.slot, VqbString(WENames::reservedName(v.slot)), v.record);
}

// Stores the value, logs it and then tells the status callback, which runs after the mutex is
// given back. A false answer from it cancels the node.
void WEExecNodeImpl::setStatusValue(const char* key, const char* value) {
  VqbString k = text_of(key), v = text_of(value);
  uint32_t slot = names_->slot(k);
  {
    NodeMutex hold(mutex);
    statusValues.put(slot, k, v);
  }
  int level = vq_log_level(logger_);
  // At level 2 the line for the key "JOB" leaves out the value. At more detailed levels the value
  // is written for this key too.
  if (level <= 2 && k == VqbString("JOB") && level > 1)
    vq_log_write(logger_, 2, __FILE__, __LINE__, "%sNODE: %s(%d), KEY: %s", getLogPrefix().c_str(),
                 jobNode_->id().c_str(), (int)instance_, k.c_str());
  else if (level <= 2)
    vq_log_write(logger_, 2, __FILE__, __LINE__, "%sNODE: %s(%d), KEY: %s, VALUE: %s", getLogPrefix().c_str(),
                 jobNode_->id().c_str(), (int)instance_, k.c_str(), v.c_str());
  if (statusCallback != nullptr) onCallbackAnswer(statusCallback->onStatus(jobNode_->id(), instance_, k, v));
}

// Merges the plug-in's current rows into the stored status values and returns a copy of the
// result. With clear set, the plug-in is told so and the stored values are emptied, but after the
// copy, so the caller still gets them.
WECursor* WEExecNodeImpl::getStatusCursor(WECallCtx* ctx, bool clear) {
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "status cursor");
    return nullptr;
  }
  cursor->addColumn(VqbString("key"));
  cursor->addColumn(VqbString("value"));
  NodeMutex hold(mutex);
  // The plug-in is called with the mutex held, which keeps releasePlugin() from taking the object
  // away during the call. If the plug-in faults, the node is marked as failed and the cursor still
  // carries the values stored before.
  if (plugin != nullptr) {
    WECursor* rows = nullptr;
    VqbString fault;
    if (!callPlugin([&] { rows = plugin->getStatus(clear); }, &fault)) setError(fault.c_str()), setCompletion(false, 0);
    if (rows != nullptr) {
      while (rows->next() == 1) {
        VqbString key, value;
        rows->getValue(key, 0);
        rows->getValue(value, 1);
        statusValues.put(names_->slot(key), key, value);
      }
      rows->release();
    }
  }
  for (size_t i = 0; i < statusValues.count(); i++) {
    int row = cursor->addRow();
    cursor->setValue(0, row, statusValues.keyAt(i));
    cursor->setValue(1, row, statusValues.valueAt(i));
  }
  if (clear) statusValues.clear();
  return cursor;
}

// Offers the variables to the checkpoint callback and then saves them to the state file. True also
// stands for nothing to save or no one to tell; false means that the callback refused or a write
// failed.
bool WEExecNodeImpl::checkPoint() {
  /* A copy taken under the mutex: the callback may read the node, and the
  ** state file is written without the mutex. */
  std::vector<std::pair<VqbString, WEExecNodeVariable>> copy;
  {
    NodeMutex hold(mutex);
    if (variables_.count() == 0) return true;
    if (checkPointCallback == nullptr && exec_->stateFile == nullptr) return true; /* no one to tell */
    copy.reserve(variables_.count());
    for (size_t i = 0; i < variables_.count(); i++) copy.emplace_back(variables_.keyAt(i), variables_.valueAt(i));
  }
  // A refusal cancels the node and skips the state file. The mutex was given back above, as
  // cancel() may go on to completion and its host callbacks.
  if (checkPointCallback != nullptr && !checkPointCallback->onCheckPoint(jobNode_->id(), instance_)) {
    cancel();
    return false;
  }
  WorkFlowState* file = exec_->stateFile;
  if (file == nullptr) return true;
  VqbString logName = exec_->getJob()->getLogName();
  for (const auto& entry : copy) {
    const WEExecNodeVariable& v = entry.second;
    VqbString error;
    if (file->putKeyLocked(logName.c_str(), jobNode_->id().c_str(), (int)instance_, entry.first.c_str(),
                           v.text().c_str(), (int)v.type, v.isPublic, v.metric, &error) != 0) {
      // The first failed write ends the checkpoint, and the variables after it are not written by
      // this call.
      vq_log_write(logger_, 2, __FILE__, __LINE__, "%sCheckPoint failed trying to save key/value: %s/%s. Error: %s",
                   getLogPrefix().c_str(), entry.first.c_str(), v.text().c_str(), error.c_str());
      return false;
    }
  }
  return true;
}

/* ---- state, cancel, reset ------------------------------------------------------------------------ */

void WEExecNodeImpl::onCallbackAnswer(bool answer) {
  // Host callbacks answer false to ask for the node to stop. cancel() acts once per run, so
  // several refusals do no more than one.
  if (!answer) cancel();
}

void WEExecNodeImpl::setState(unsigned newState, const char* text) {
  // State 5 is passed to the callback but not stored: state keeps its value, nothing goes to the
  // state file, and the callback's answer has no effect.
  if (newState == 5) {
    if (stateCallback != nullptr) stateCallback->onStateChange(jobNode_->id(), instance_, 5, text_of(text));
    return;
  }
  // Setting the state that already stands is no change, so it is neither told nor written again.
  if (state == newState) return;
  publishState(newState, text);
  recordState(newState);
}

// Stores the state and tells the run loop and the host, without writing to the state file.
// setState() and complete() do that writing themselves, each in its own order.
void WEExecNodeImpl::publishState(unsigned newState, const char* text, bool tellRunLoop) {
  state = newState;
  if (tellRunLoop && !exec_->carriedHere(context)) {
    exec_->nodeChanged(this); /* after the store: the pass that takes it sees the state */
    // Posted after the node is listed as changed, so a loop woken by the event finds the change
    // waiting.
    if (exec_->wakeUpEvent != nullptr) vqbEventPost(exec_->wakeUpEvent, 0);
  }
  if (stateCallback != nullptr)
    onCallbackAnswer(stateCallback->onStateChange(jobNode_->id(), instance_, newState, text_of(text)));
}

// Hands the gathered writes to the state file. A failure is logged here and not returned.
void WEExecNodeImpl::flushStateWrites() {
  WorkFlowState* file = exec_->stateFile;
  VqbString failure;
  if (file != nullptr && file->flushBatch(&failure) != 0)
    vq_log_write(logger_, 5, __FILE__, __LINE__, "%sThe state file did not take the writes of node %s(%d): %s",
                 logPrefixAt(logger_, 5).c_str(), jobNode_->id().c_str(), (int)instance_, failure.c_str());
}

void WEExecNodeImpl::recordState(unsigned newState) {
  if (exec_->stateFile == nullptr) return;
  // An unsigned 32-bit state has at most 10 digits, so 16 bytes hold it with its end zero.
  char value[16];
  snprintf(value, sizeof value, "%u", newState);
  VqbString error;
  if (exec_->stateFile->putKeyLocked(exec_->getJob()->getLogName().c_str(), jobNode_->id().c_str(), (int)instance_,
                                     "__WFS_STATE__", value, 0, 3, 0, &error) != 0) {
    vq_log_write(logger_, 5, __FILE__, __LINE__, "%sputKey failed trying to save key/value: %s/%d. Error: %s",
                 getLogPrefix().c_str(), "__WFS_STATE__", (int)newState, error.c_str());
    /* a file that stopped taking writes is the run's failure, no fault here */
    if (!exec_->stateFile->writeFailed()) vqbAssertFailure("putKey of the node state failed", __FILE__, __LINE__);
  }
}

// Takes effect once until reset() or clearRunInfo() lowers the flag. That also stops a loop:
// completing an event sink calls host callbacks, and one that answers false comes back here and
// finds the flag set.
void WEExecNodeImpl::cancel() {
  bool completeSink = false;
  {
    NodeMutex hold(mutex);
    if (cancelledFlag != 0) return;
    cancelledFlag = 1;
    // Called under the mutex so that the object can't be released meanwhile. A fault in the
    // plug-in's cancel is recorded as a failed completion.
    if (plugin != nullptr) {
      VqbString fault;
      if (!callPlugin([&] { plugin->cancel(); }, &fault)) setError(fault.c_str()), setCompletion(false, 0);
    } else {
      // An event sink without a plug-in object has no plug-in run to report its end, so the cancel
      // itself completes it, with success and slot 0.
      completeSink = jobNode_->getTypeNoLock() == VqbString("EVENTSINK");
    }
  }
  // Done after the mutex is given back, because completion calls host callbacks and writes the
  // state file.
  if (completeSink) completeWith(true, 0);
}

void WEExecNodeImpl::reset() {
  // A node in state 2, or one whose job node has skipExec at 2, is left entirely as it is.
  if (state == 2 || jobNode_->skipExec == 2) return;
  {
    NodeMutex hold(mutex);
    cancelledFlag = 0;
    childSlot = -1;
    statusValues.clear();
  }
  // Goes through setState(), so the host and the state file learn of the change. Inputs and
  // variables are kept; clearRunInfo() is the one that drops those.
  setState(0, "");
}

// Drops the traces of a run without telling anyone: state is set directly, so no callback is
// called and nothing is written to the state file. The context is forgotten here, not deleted.
void WEExecNodeImpl::clearRunInfo() {
  vq_log_write(logger_, 2, __FILE__, __LINE__, "%sClearing run info: %s(%d)", logPrefixAt(logger_, 2).c_str(),
               jobNode_->id().c_str(), (int)instance_);
  {
    NodeMutex hold(mutex);
    cancelledFlag = 0;
  }
  context = nullptr;
  state = 0;
  clearRunData();
  clearPluginVariables(0);
}

/* ---- the plug-in object ------------------------------------------------------------------------ */

void WEExecNodeImpl::setPlugin(WPNode* object, bool isRemote) {
  // The old object goes first, and before the mutex is taken, since its release may wait for a
  // callback that needs this mutex. From here on the node is the one to release the new object.
  releasePlugin();
  NodeMutex hold(mutex);
  plugin = object;
  remote = isRemote ? 1 : 0;
}

// Takes the pointer out under the mutex, so that cancel() and getStatusCursor() on other threads
// find no object, and releases it afterwards. The place in the exec's count and the number of runs
// belong to the object and are cleared with it.
void WEExecNodeImpl::releasePlugin() {
  WPNode* object = nullptr;
  {
    NodeMutex hold(mutex);
    if (plugin == nullptr) return;
    if (counted) {
      exec_->giveBackLoadedPlugin();
      counted = 0;
    }
    object = plugin;
    plugin = nullptr;
    runsSinceLoad = 0;
  }
  /* outside the mutex: an out-of-process node waits for its process's
  ** last callback, which may change this node */
  object->release();
}

// Just notes the result; nothing is told or written until complete() reads these fields.
void WEExecNodeImpl::setCompletion(bool ok, int slot) {
  completionSet = 1;
  success = ok ? 1 : 0;
  completionSlot = slot;
}

void WEExecNodeImpl::setError(const char* text) {
  errorContext.failed = 1;
  errorContext.message = text_of(text);
}

// Builds the numbered message in a context of its own and keeps the text as the node's error.
void WEExecNodeImpl::setErrorMessage(int number, ...) {
  WECallCtx message;
  va_list args;
  va_start(args, number);
  wf_message_v(&message, __FILE__, __LINE__, number, args);
  va_end(args);
  setError(message.message.c_str());
}

// Runs the plug-in object and makes sure that a result stands afterwards. The object runs without
// the mutex, so that cancel() and getStatusCursor() can reach it from other threads during a long
// run.
void WEExecNodeImpl::runPlugin() {
  completionSet = 0;
  success = 0;
  completionSlot = -1;
  WPNode* object = nullptr;
  {
    NodeMutex hold(mutex);
    runsSinceLoad++;
    if (remote && counted) {
      /* taken again after the run when the object stays */
      exec_->giveBackLoadedPlugin();
      counted = 0;
    }
    object = plugin;
  }
  VqbString fault;
  // A fault becomes a failed completion with its own text. As completionSet is then 1, the check
  // for a missing result below doesn't replace that text.
  if (object != nullptr && !callPlugin([&] { object->run(); }, &fault)) {
    setError(fault.c_str());
    setCompletion(false, 0);
  }
  bool cancelled = false;
  {
    NodeMutex hold(mutex);
    cancelled = cancelledFlag != 0;
  }
  // A cancel outweighs whatever the plug-in reported, even success: the result becomes a failure
  // with message 1620 and slot 0.
  if (cancelled) {
    setErrorMessage(1620);
    setCompletion(false, 0);
  } else if (!completionSet) {
    // The run ended without a result, or there was no object to run; both count as a failure with
    // message 1621.
    setErrorMessage(1621);
    setCompletion(false, 0);
  }
}

// Answers whether the object has to go after a run. The order matters: an object that can't be
// reused goes in any case, then the limit of runs decides, and after that staying is open just to
// members of a loop.
bool WEExecNodeImpl::mustReleasePlugin() {
  // 11 is the length of the name and has to change along with it.
  uint32_t maxReuseSlot = names_->slot("__MAX_REUSE", 11);
  NodeMutex hold(mutex);
  const WEExecNodeVariable* loaded = variables_.find(WE_SLOT_PLUGIN_LOADED);
  bool remoteKeptBefore = remote && loaded != nullptr && loaded->text() == VqbString("1");
  if (plugin != nullptr && !plugin->isReusable()) return true;
  int32_t limit = exec_->nodeReinitCount;
  const WEExecNodeInput* maxReuse = inputs.find(maxReuseSlot);
  int32_t given = 0;
  // The input replaces the exec's limit when it holds a number; an empty or unreadable one leaves
  // that limit in force.
  if (maxReuse != nullptr && !maxReuse->value.isEmpty() && wfParseInt32(maxReuse->value.c_str(), &given)) limit = given;
  // With a limit of 3 the object stays after runs 1 and 2 and goes after run 3. A limit of 0
  // releases it after every run, and a negative one sets no limit.
  if (limit >= 0 && runsSinceLoad >= (unsigned)limit) return true;
  if (jobNode_->loopMember) {
    if (!remote) return false;
    // A remote object stays if the variable from the last completion says "1" and the exec grants
    // a place. counted records that place, which runPlugin() or releasePlugin() hands back later.
    if (remoteKeptBefore && exec_->reserveLoadedPlugin()) {
      counted = 1;
      return false;
    }
  }
  return true;
}

// The node holds one event draft at a time: a draft still held from an earlier call is deleted
// first, so callers mustn't use an old pointer after calling this again.
WEEventMake* WEExecNodeImpl::raiseEvent(const char* name) {
  delete draft_;
  draft_ = exec_->newEvent(text_of(name).c_str(), jobNode_->id().c_str(), instance_, jobNode_->type().c_str());
  // Gives the event the address of the node's own pointer to it, which ties the two together for
  // as long as the draft exists.
  draft_->holder = &draft_;
  return draft_;
}

// Unlike clearRunData(), this leaves the generated work tables and their list alone.
void WEExecNodeImpl::clearInputs() {
  NodeMutex hold(mutex);
  inputs.clear();
  inputSources.clear();
}

// Takes the node mutex but not the job lock, unlike getInput(), so it suits callers inside the run
// that need just the value.
bool WEExecNodeImpl::findInput(const char* name, VqbString* value) {
  uint32_t slot = slotOf(name);
  NodeMutex hold(mutex);
  const WEExecNodeInput* input = inputs.find(slot);
  if (input == nullptr) return false;
  if (value) *value = input->value;
  return true;
}

// Callers get pairs of their own and can work through them without holding the mutex while inputs
// change.
std::vector<std::pair<VqbString, WEExecNodeInput>> WEExecNodeImpl::inputsCopy() {
  NodeMutex hold(mutex);
  std::vector<std::pair<VqbString, WEExecNodeInput>> copy;
  for (size_t i = 0; i < inputs.count(); i++) copy.emplace_back(inputs.keyAt(i), inputs.valueAt(i));
  return copy;
}

std::vector<std::pair<VqbString, WEExecNodeInput>> WEExecNodeImpl::inputSourcesCopy() {
  NodeMutex hold(mutex);
  std::vector<std::pair<VqbString, WEExecNodeInput>> copy;
  for (size_t i = 0; i < inputSources.count(); i++) copy.emplace_back(inputSources.keyAt(i), inputSources.valueAt(i));
  return copy;
}

/* ---- completion ------------------------------------------------------------------------------- */

void WEExecNodeImpl::completeWith(bool ok, int slot) {
  // Passing false says that no plug-in object is kept, so the loaded variable of this completion
  // becomes "0".
  setCompletion(ok, slot);
  complete(false);
}

// Hands over an end that complete() was asked not to tell. It answers true once per such end;
// until the caller publishes it, state still shows the old value.
bool WEExecNodeImpl::takeEnd(unsigned* ended, VqbString* text) {
  if (!endToTell_) return false;
  endToTell_ = false;
  *ended = endState_;
  *text = endText_;
  endText_ = VqbString();
  return true;
}

// Turns the noted result into the node's end. Variables, status values and the error event come
// first, then the state, slot and stamp go to the state file, and the new state is published last.
// Whoever reacts to the published state can thus rely on the results being there.
void WEExecNodeImpl::complete(bool pluginKept, bool tell) {
  WorkFlowStateBatch batch(exec_->stateFile);
  // Result and slot are read once, up front. A callback further down may answer false and lead to
  // cancel(), which can note another completion; this end still goes out with the values taken
  // here.
  bool ok = success != 0;
  int slot = completionSlot;
  VqbString id = jobNode_->id();
  VqbString prefix = logPrefixAt(logger_, ok ? 2 : 5);

  int64_t start = (int64_t)startSeconds * 1000000 + (int64_t)startMilliseconds * 1000 + startMicroseconds;
  int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::system_clock::now().time_since_epoch()).count();
  /* the times as numbers, made into texts when they are read */
  WEExecNodeVariable startText = startTime.isSet() ? time_variable(WE_VALUE_DATE, startTime.micros())
                                                   : text_variable(startTime.c_str(), true, true);
  WEExecNodeVariable loaded = text_variable(pluginKept ? "1" : "0", true, false);
  struct End {
    uint32_t slot;
    const WEExecNodeVariable& record;
  };
  WEExecNodeVariable stampText = time_variable(WE_VALUE_STAMP, start);
  WEExecNodeVariable endText = time_variable(WE_VALUE_DATE, now);
  // The system clock can be set back during a run, and the elapsed time is then 0 instead of
  // negative. A run of one and a half seconds reads "1.500000".
  WEExecNodeVariable elapsedText = time_variable(WE_VALUE_STAMP, now > start ? now - start : 0);
  const End values[] = {{WE_SLOT_START_TIME, startText},
                        {WE_SLOT_START_TIX, stampText},
                        {WE_SLOT_END_TIME, endText},
                        {WE_SLOT_ELAPSED, elapsedText},
                        {WE_SLOT_PLUGIN_LOADED, loaded}};
  // These texts belong to the plug-in, so completion leaves the values it finds alone and adds an
  // empty one where none exists.
  static const uint32_t k_kept[] = {WE_SLOT_ERRORMSG, WE_SLOT_WARNING, WE_SLOT_SUMMARY};
  WEExecNodeVariable empty = text_variable("", true, false);
  if (variablesTold()) {
    for (const End& v : values) setSlotVariable(v.slot, VqbString(WENames::reservedName(v.slot)), v.record);
    for (uint32_t slot : k_kept) {
      bool present = false;
      {
        NodeMutex hold(mutex);
        // Setting the mark keeps the text through the sweep below, even if it wasn't written in
        // this run.
        if (WEExecNodeVariable* v = variables_.find(slot)) v->setThisRun = 1, present = true;
      }
      if (!present) setSlotVariable(slot, VqbString(WENames::reservedName(slot)), empty);
    }
    NodeMutex hold(mutex);
    // Erases what earlier runs left and this one didn't write again, from the end backwards so
    // that the positions still to be visited don't move.
    for (size_t i = variables_.count(); i > 0; i--)
      if (!variables_.valueAt(i - 1).setThisRun) variables_.eraseAt(i - 1);
  } else {
    /* no one is told: the same changes under one hold of the mutex */
    NodeMutex hold(mutex);
    for (const End& v : values) variables_.put(v.slot, VqbString(WENames::reservedName(v.slot)), v.record);
    for (uint32_t slot : k_kept) {
      if (WEExecNodeVariable* v = variables_.find(slot)) v->setThisRun = 1;
      else variables_.put(slot, VqbString(WENames::reservedName(slot)), empty);
    }
    for (size_t i = variables_.count(); i > 0; i--)
      if (!variables_.valueAt(i - 1).setThisRun) variables_.eraseAt(i - 1);
  }

  int level = vq_log_level(logger_);
  // The end of the node with id "__TLF" is logged at the more detailed level 2, other nodes at 3.
  int endLevel = id == VqbString("__TLF") ? 2 : 3;
  if (level <= endLevel) {
    WECallCtx done;
    wf_message(&done, __FILE__, __LINE__, ok ? 1689 : 1690, id.c_str(), (int)instance_);
    vq_log_write(logger_, endLevel, __FILE__, __LINE__, "%s", done.message.c_str());
  }
  if (level <= 2) {
    if (WECursor* rows = getPluginVariablesCursor()) {
      while (rows->next() == 1) {
        VqbString name, type, value;
        rows->getValue(name, 0);
        rows->getValue(value, 1);
        rows->getValue(type, 2);
        // At level 2 long file data is cut to 25 characters plus "...". The cut goes by
        // characters, not bytes, so a multi-byte character isn't split; more detailed levels log
        // the whole value.
        if (name == VqbString("__FILE_DATA") && level > 1 && value.charLength() > 25)
          value = VqbString(value.c_str(), value.charOffset(25)).str() + "...";
        vq_log_write(logger_, 2, __FILE__, __LINE__, "%sOut: %s (%s): %s", prefix.c_str(), name.c_str(), type.c_str(),
                     value.c_str());
      }
      rows->release();
    }
  }
  vq_log_write(logger_, 2, __FILE__, __LINE__, "%sChild slot: %d", prefix.c_str(), slot);
  childSlot = slot;
  // Empties the two progress values, so the status callback doesn't keep showing progress for a
  // node that has ended.
  setStatusValue("__OVERALL", "");
  setStatusValue("__PCT_COMPLETE", "");

  unsigned ended = ok ? 4 : 3;
  VqbString error;
  if (ok) {
    checkPoint();
  } else {
    // Copied, so that the log, the variable, the event and the published state all carry the same
    // text.
    error = errorContext.message;
    vq_log_write(logger_, 5, __FILE__, __LINE__, "%sNode %s error: %s", prefix.c_str(), id.c_str(), error.c_str());
    // Replaces the __ERRORMSG value kept above, and goes through setPluginVariable() so that the
    // callback and the state file get the error as well.
    setPluginVariable("__ERRORMSG", error.c_str(), 0, true, false);
    WEEventMake* event = raiseEvent("ERROR");
    event->setValue("MESSAGE", error.c_str());
    event->raise();
  }
  // When the node already stands in this end state, the results are still saved, but the state is
  // neither written nor told a second time.
  bool changes = state != ended;
  if (changes) recordState(ended);
  if (exec_->stateFile != nullptr) {
    /* the slot its context leaves on, for a restore that finds the node ended */
    char text[16];
    snprintf(text, sizeof text, "%d", slot);
    VqbString failure;
    if (exec_->stateFile->putKeyLocked(exec_->getJob()->getLogName().c_str(), id.c_str(), (int)instance_,
                                       WFS_SLOT_KEY, text, 0, 3, 0, &failure) != 0)
      vq_log_write(logger_, 5, __FILE__, __LINE__, "%sputKey failed trying to save key/value: %s/%d. Error: %s",
                   logPrefixAt(logger_, 5).c_str(), WFS_SLOT_KEY, slot, failure.c_str());
  }
  if (exec_->stateFile != nullptr) {
    VqbString failure;
    if (exec_->stateFile->putCheckpointStampLocked(exec_->getJob()->getLogName().c_str(), id.c_str(), (int)instance_,
                                                   ok ? 1 : 0, &failure) != 0) {
      vq_log_write(logger_, 2, __FILE__, __LINE__, "%ssetComplete failed for val %d. Error: %s", prefix.c_str(),
                   ok ? 1 : 0, failure.c_str());
      if (!exec_->stateFile->writeFailed())
        vqbAssertFailure("putCheckpointStamp of a completion failed", __FILE__, __LINE__);
    }
  }
  /* the results and the end are one transaction of the state file (with
  ** what the thread kept before them: the run's own writes, or the steps of
  ** a dispatch pass), in it before anyone sees the node ended and acts on it */
  VqbString failure;
  if (exec_->stateFile != nullptr && exec_->stateFile->flushBatch(&failure) != 0) {
    vq_log_write(logger_, 5, __FILE__, __LINE__, "%sThe state file did not take the end of node %s(%d): %s",
                 logPrefixAt(logger_, 5).c_str(), id.c_str(), (int)instance_, failure.c_str());
    if (!exec_->stateFile->writeFailed()) vqbAssertFailure("the state file refused a completion", __FILE__, __LINE__);
  }
  if (!changes) return;
  if (tell) {
    publishState(ended, ok ? "" : error.c_str());
    return;
  }
  // With tell false the state stays unpublished, and the caller picks the end up with takeEnd()
  // when it is ready to pass it on.
  endToTell_ = true;
  endState_ = ended;
  endText_ = ok ? VqbString("") : error;
}

/* ---- resume ------------------------------------------------------------------------------------- */

bool WEExecNodeImpl::resume(WECallCtx* ctx) {
  // The job lock covers both the check and the release, so the context can't leave the node
  // between them. Without a context there is nothing to resume, and message 1622 is answered.
  JobLockScope hold(exec_->getJob());
  if (context == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1622);
    return false;
  }
  exec_->releaseHeld(context);
  return true;
}
