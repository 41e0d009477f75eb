/*
** The out-of-process node (see exec_node_remote.h): init, loading the
** node into the child, the run loop with its status polls, cancel and kill,
** the status on request and the callbacks of the node process.
** Tested by exec_node_remote_test.cc.
*/
#include "exec_node_remote.h"

#include <string>

#include "engine_exec.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wfcall.h"
#include "worktable.h"

namespace {

/* How long one wait of the run loop looks at the wake-up event between
** looks at the run event, in milliseconds. */
constexpr int k_wait_slice_ms = 20;

// context is the pointer init registered with setCallbackContext, so the cast holds only while
// that call passes an ExecNodeRemote.
ExecNodeRemote* self_of(void* context) { return static_cast<ExecNodeRemote*>(context); }

/* A FLOWRUN time option: missing gives fallback; a text that is not an
** integer logs the conversion warning and gives fallback; below -1 is -1. */
int64_t time_option(vq_logger* logger, const VqbString& prefix, const char* key, int32_t fallback) {
  std::string text;
  // A missing option is normal and gives the fallback silently; only a text that fails to parse is
  // logged.
  if (!wfReadOption(key, &text)) return fallback;
  int32_t value = 0;
  if (!wfParseInt32(text.c_str(), &value)) {
    vq_log_write(logger, 4, __FILE__, __LINE__,
                 "%sREMOTE NODE: Failed to convert '%s' option value '%s' to an integer.  Using the default value '%d'.",
                 prefix.c_str(), key, text.c_str(), (int)fallback);
    return fallback;
  }
  // Collapsing every negative value to -1 lets run test for "no limit" with a plain comparison: -7
  // comes back as -1, while 0 and above pass unchanged.
  return value < -1 ? -1 : value;
}

/* Clears bits of the run-state word. */
void clear_bits(vqAtom* word, int32_t bits) {
  // Other threads change other bits of the same word, so a plain read and write could lose their
  // update. The swap succeeds only if the word still holds what was read; otherwise the loop reads
  // again. With the word at 7 and bits 3, the result is 4.
  for (;;) {
    int32_t before = vqAtomGet(word);
    if (vqAtomCompareSet(word, before, before & ~bits) == before) return;
  }
}

// Any type other than 0 and 4 is sent as TABLE.
const char* input_type_text(unsigned type) {
  return type == 0 ? "STRING" : type == 4 ? "STRINGNORESOLVE" : "TABLE";
}

const char* input_source_text(unsigned source) {
  return source == 1 ? "SOURCEDEFAULTVALUE" : source == 2 ? "SOURCEGLOBALMAPPING" : "SOURCENODEMAPPING";
}

/* ---- the callbacks of the node process ---- */

void on_death(void* context) {
  // Runs on the reader thread, so it can arrive while release is under way; the released flag
  // makes it leave the exec node alone.
  ExecNodeRemote* self = self_of(context);
  if (self->released) return;
  WPExecNode* view = self->execNode->asPlugin();
  view->setStatusValue("__DEATHCB", "Death CallBack Fired");
  /* a child killed for an invalid message says why */
  VqbString why = self->process->getLastError();
  // Only this one reason is passed on, and only when no error is kept yet, so an earlier and more
  // specific text survives.
  if (self->errorText.isEmpty() && why == VqbString("node process sent an invalid message")) {
    self->errorText = why;
    view->setError(why.c_str());
  }
  view->setCompletion(false, 0);
}

void on_key_value(void* context, const VqbString& key, const VqbString& value) {
  ExecNodeRemote* self = self_of(context);
  if (!self->released) self->execNode->asPlugin()->setStatusValue(key.c_str(), value.c_str());
}

// State 4 is the only one passed on as success; the slot goes through unchanged in either case.
void on_completion(void* context, int state, int slot) {
  ExecNodeRemote* self = self_of(context);
  if (!self->released) self->execNode->asPlugin()->setCompletion(state == 4, slot);
}

void on_variable(void* context, const VqbString& name, const VqbString& value, unsigned type, bool isPublic,
                 bool metric) {
  ExecNodeRemote* self = self_of(context);
  if (self->released) return;
  WEExecNodeImpl* node = self->execNode;
  VqbString prefix = node->getLogPrefix(), id = node->jobNode()->getIdNoLock();
  // An error message is diverted before the variable is set. It replaces whatever errorText held,
  // so after a cancel run reports this text instead of its default one.
  if (name == VqbString("__ERRORMSG")) {
    self->errorText = value;
    node->asPlugin()->setError(value.c_str());
    vq_log_write(self->logger, 2, __FILE__, __LINE__, "%sREMOTE NODE(%s): Set __ERRORMSG=%s", prefix.c_str(),
                 id.c_str(), value.c_str());
    return;
  }
  // The child's own timing values stop here and are not set on the exec node; they only leave a
  // log line.
  for (const char* timing : {"__ELAPSED", "__START_TIME", "__START_TIX", "__END_TIME"}) {
    if (name == VqbString(timing)) {
      vq_log_write(self->logger, 2, __FILE__, __LINE__,
                   "%sREMOTE NODE(%s): Skipping remote timing variable (%s=%s (type=%d, public=%d, metric=%d)",
                   prefix.c_str(), id.c_str(), name.c_str(), value.c_str(), (int)type, (int)isPublic, (int)metric);
      return;
    }
  }
  node->asPlugin()->setVariable(name.c_str(), value.c_str(), type, isPublic, metric);
  // File data is logged without its value unless the logger's level is 1 or lower; other variables
  // are logged in full.
  if (name == VqbString("__FILE_DATA") && vq_log_level(self->logger) > 1)
    vq_log_write(self->logger, 2, __FILE__, __LINE__,
                 "%sREMOTE NODE(%s): Set a variable (%s (type=%d, public=%d, metric=%d)", prefix.c_str(), id.c_str(),
                 name.c_str(), (int)type, (int)isPublic, (int)metric);
  else
    vq_log_write(self->logger, 2, __FILE__, __LINE__,
                 "%sREMOTE NODE(%s): Set a variable (%s=%s (type=%d, public=%d, metric=%d)", prefix.c_str(),
                 id.c_str(), name.c_str(), value.c_str(), (int)type, (int)isPublic, (int)metric);
}

void on_log(void* context, const VqbString& text) {
  ExecNodeRemote* self = self_of(context);
  if (self->released) return;
  WEExecNodeImpl* node = self->execNode;
  VqbString id = node->jobNode()->getIdNoLock();
  vq_log_write(self->logger, 2, __FILE__, __LINE__, "%sREMOTE LOG: NODE: %s, LOG: %s", node->getLogPrefix().c_str(),
               id.c_str(), text.c_str());
  if (node->logCallback != nullptr) node->logCallback->onLog(id, node->getInstance(), text);
}

void on_checkpoint(void* context) {
  ExecNodeRemote* self = self_of(context);
  self->execNode->asPlugin()->checkPoint();
  vq_log_write(self->logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: called checkpoint",
               self->execNode->getLogPrefix().c_str());
}

// Turns the rows, key in column 0 and value in column 1, into values of one event. With null rows
// the event is still raised, just without values.
void on_event(void* context, const VqbString& name, const VqbString&, const VqbString&, WECursor* rows) {
  ExecNodeRemote* self = self_of(context);
  WEEventMake* event = self->execNode->asPlugin()->raiseEvent(name.c_str());
  if (event == nullptr) return;
  VqbString prefix = self->execNode->getLogPrefix();
  for (int r = rows != nullptr ? rows->next() : 0; r != 0; r = rows->next()) {
    // next gives 1 for a row and 0 at the end; anything else is a read error. That ends the loop
    // but not the event, which is raised with the values read so far.
    if (r != 1) {
      VqbString error;
      rows->getLastError(error);
      vq_log_write(self->logger, 5, __FILE__, __LINE__, "%sFailed to access event data row (%s)", prefix.c_str(),
                   error.c_str());
      break;
    }
    VqbString key, value;
    rows->getValue(key, 0);
    rows->getValue(value, 1);
    event->setValue(key.c_str(), value.c_str());
  }
  event->raise();
  vq_log_write(self->logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: raised an event", prefix.c_str());
}

}  // namespace

// Only binds the object; the events and the child process do not exist until init has run.
ExecNodeRemote::ExecNodeRemote(EngineExec* owner, WEExecNodeImpl* node)
    : logger(vq_log_get_logger("VQ.WorkFlow.Plugin.Remote")), runner(owner), execNode(node) {}

VqbString ExecNodeRemote::prefix() const { return execNode->getLogPrefix(); }

// The first error wins: a later text is dropped, and the exec node is given the kept text again.
void ExecNodeRemote::keepError(const VqbString& text) {
  if (errorText.isEmpty()) errorText = text;
  execNode->asPlugin()->setError(errorText.c_str());
}

// Each step runs only if the ones before it succeeded, so failure holds the first error. Whatever
// was created by then stays in the fields, and release copes with the ones still null.
bool ExecNodeRemote::init(WPExecNode* view) {
  WECallCtx failure;
  const char* names[] = {"run wait event", "wake up wait event", "status wait event"};
  vqbEvent** events[] = {&runEvent, &wakeUpEvent, &statusEvent};
  for (int i = 0; i < 3 && !failure.failed; i++) {
    *events[i] = vqbEventCreate();
    if (*events[i] == nullptr) wf_message(&failure, __FILE__, __LINE__, 1585, names[i]);
  }
  if (!failure.failed) {
    process = createNodeExecProc(0);
    if (process == nullptr) wf_message(&failure, __FILE__, __LINE__, 1585, "remote node support");
  }
  if (!failure.failed && !process->init(0)) {
    failure.failed = 1;
    failure.message = process->getLastError();
  }
  if (failure.failed) {
    errorText = failure.message;
    vq_log_write(logger, 5, __FILE__, __LINE__, "%s", errorText.c_str());
    view->setError(errorText.c_str());
    return false;
  }
  // The context and the callbacks are registered before the node is loaded, so that anything the
  // child reports during loading already finds its handler.
  process->setCallbackContext(this);
  process->setDeathCallback(on_death);
  process->setKeyValueCallback(on_key_value);
  process->setCompletionCallback(on_completion);
  process->setVariableCallback(on_variable);
  process->setLogCallback(on_log);
  process->setCheckPointCallback(on_checkpoint);
  process->setEventCallback(on_event);
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Loading Node", prefix().c_str());
  return loadNode(false);
}

// Reuses the process, events and callbacks made by init and only loads the node again. The result
// is 0 for success and 1 for failure, the reverse of loadNode's bool.
int ExecNodeRemote::reinit() {
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Loading Node", prefix().c_str());
  return loadNode(true) ? 0 : 1;
}

// The order matters: job inputs, work-table settings, node inputs and variables are handed over
// first, and load comes last because the child's node is to start from them. The first refusal
// sets the exec node's error and stops.
bool ExecNodeRemote::loadNode(bool again) {
  WPExecNode* view = execNode->asPlugin();
  auto failed = [&](const VqbString& text) {
    view->setError(text.c_str());
    return false;
  };
  WEExecImpl* exec = execNode->execution();
  WEJobImpl* job = exec->getJob();
  std::vector<std::pair<VqbString, VqbString>> jobInputs;
  {
    // The inputs are copied under the job lock and sent after it is given back, so no call to the
    // child process is made while the lock is held.
    JobLockScope hold(job);
    const multi_container<VqbString, VqbString>& all = job->inputs();
    for (size_t i = 0; i < all.count(); i++) jobInputs.emplace_back(all.keyAt(i), all.valueAt(i));
  }
  for (const auto& [name, value] : jobInputs)
    if (!process->addValue(name.c_str(), value.c_str())) return failed(process->getLastError());
  // Without a work-table manager the two values are simply not sent; that is no error.
  if (VqWorkTableManager* manager = exec->getWorkTableManager()) {
    if (!process->addValue("WTMGR_DIRS", manager->directories().c_str()) ||
        !process->addValue("WTMGR_KEY", manager->key().c_str()))
      return failed(process->getLastError());
  }
  ResidentCursor* inputs = createResidentCursor();
  if (inputs == nullptr) {
    WECallCtx text;
    wf_message(&text, __FILE__, __LINE__, 1585, "input values cursor");
    return failed(text.message);
  }
  for (const char* column : {"NAME", "VALUE", "TYPE", "NULLMACRO", "INPUTSOURCE"}) inputs->addColumn(VqbString(column));
  /* The inputs as resolved, with their sources: the child's node must see
  ** what a node of this process sees, and the child cannot substitute the
  ** macros again (the run's repository variables and generated tables are
  ** this process's). */
  for (const auto& [name, input] : execNode->inputsCopy()) {
    int row = inputs->addRow();
    inputs->setValue(0, row, name);
    inputs->setValue(1, row, input.value);
    inputs->setValue(2, row, VqbString(input_type_text(input.type)));
    inputs->setValue(3, row, VqbString(input.nullMacro ? "TRUE" : "FALSE"));
    inputs->setValue(4, row, VqbString(input_source_text(input.source)));
  }
  if (!process->setInputs(inputs)) return failed(process->getLastError());
  WECallCtx ctx;
  WECursor* variables = execNode->getOutputsCursor(&ctx);
  if (variables == nullptr) {
    WECallCtx text;
    wf_message(&text, __FILE__, __LINE__, 1585, "variables cursor");
    return failed(text.message);
  }
  if (!process->setVariables(variables)) return failed(process->getLastError());
  VqbString id = execNode->jobNode()->getIdNoLock(), type = execNode->jobNode()->getTypeNoLock();
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Loading Node", prefix().c_str());
  if (!process->load(id.c_str(), type.c_str(), again)) return failed(process->getLastError());
  return true;
}

void ExecNodeRemote::release() {
  // The flag is set first so that callbacks testing it return early. The process goes before the
  // events, because run gave it runEvent to post. After the final delete the caller must not touch
  // the object.
  released = 1;
  if (process != nullptr) process->release();
  process = nullptr;
  if (handedOverStatus != nullptr) handedOverStatus->release();
  for (vqbEvent* event : {runEvent, wakeUpEvent, statusEvent})
    if (event != nullptr) vqbEventDestroy(event);
  delete this;
}

// Takes over the rows: they are released here, so the caller must not use them again.
void ExecNodeRemote::forwardStatus(NodeExecStatus* rows) {
  WPExecNode* view = execNode->asPlugin();
  while (rows->next() == 1) view->setStatusValue(rows->getValue(0).c_str(), rows->getValue(1).c_str());
  rows->release();
}

void ExecNodeRemote::pollStatus() {
  NodeExecStatus* rows = process->getStatus();
  if (rows == nullptr) {
    // A failed poll starts the cancel only once; later failures return silently. A status request
    // waiting at this point stays marked, and the end of run answers it.
    if (!cancelRequested) {
      vq_log_write(logger, 4, __FILE__, __LINE__, "%sREMOTE NODE: Initiating cancel due to getStatus() error.",
                   prefix().c_str());
      keepError(process->getLastError());
      cancelRequested = 1;
      // Wakes the run loop itself, which then takes the same path as a cancel from outside.
      vqbEventPost(wakeUpEvent, 1);
    }
    return;
  }
  if ((vqAtomGet(&runState) & REMOTE_STATUS_REQUESTED) == 0) {
    forwardStatus(rows);
    return;
  }
  // Only the requested bit goes. The in-progress bit stays until getStatus has taken the rows,
  // which keeps a second request out. The rows are stored before the post, since the requester
  // reads them as soon as it wakes.
  clear_bits(&runState, REMOTE_STATUS_REQUESTED);
  handedOverStatus = rows;
  vqbEventPost(statusEvent, 1);
}

void ExecNodeRemote::run() {
  WPExecNode* view = execNode->asPlugin();
  VqbString id = execNode->jobNode()->getIdNoLock(), where = process->describe(), lead = prefix();
  if (vq_log_level(logger) <= 3) {
    WECallCtx text;
    wf_message(&text, __FILE__, __LINE__, 1692, id.c_str(), where.c_str());
    vq_log_write(logger, 3, __FILE__, __LINE__, "%s%s", lead.c_str(), text.message.c_str());
  }
  // A frequency of -1 turns periodic polling off, and getStatus relies on that value to decide
  // whether it asks the child.
  statusFrequency = time_option(logger, lead, "FLOWRUN/STATUS_FREQUENCY", 250);
  int64_t cancelTimeout = time_option(logger, lead, "FLOWRUN/CANCEL_TIMEOUT", 3000);
  int64_t frequency = statusFrequency;
  // The object is reusable, so a post left from an earlier run would otherwise end the loop below
  // at once.
  vqbEventClear(runEvent);
  vqbEventClear(wakeUpEvent);
  vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Calling run", lead.c_str());
  // On failure the running bit has not been set yet, so getStatus turns requests away instead of
  // waiting for a loop that never starts.
  if (!process->run(runEvent)) {
    view->setError(process->getLastError().c_str());
    view->setCompletion(false, 0);
    return;
  }
  vqAtomOr(&runState, REMOTE_RUNNING);
  int64_t waitTime = frequency, cancelTime = cancelTimeout;
  bool cancelling = false, kill = false, ended = false;
  while (!ended && !kill) {
    /* the run event, or the wake-up event, at most waitTime */
    int64_t waited = 0;
    bool woken = false;
    // One wait is cut into slices because two events are watched. With waitTime 250 there are
    // twelve slices of 20 ms and one of 10, then the wait is over. With -1 the slices go on until
    // an event is posted.
    for (;;) {
      int slice = k_wait_slice_ms;
      if (waitTime >= 0 && waitTime - waited < slice) slice = (int)(waitTime - waited);
      // The run event is looked at first, so a child that has finished ends the loop normally even
      // if a wake-up is pending too.
      if (vqbEventWait(runEvent, slice) != 0) {
        ended = true;
        break;
      }
      if (vqbEventValue(wakeUpEvent) != 0) {
        woken = true;
        break;
      }
      waited += slice;
      if (waitTime >= 0 && waited >= waitTime) break;
    }
    if (ended) break;
    if (!woken) {
      // cancelTime is 0 once the cancel branch below has moved it into waitTime. With frequency -1
      // and a timeout of 3000, waitTime becomes 3000, and when that wait passes without an event
      // the child is killed.
      if (cancelling && cancelTime == 0) {
        vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Cancel did not complete before timeout.",
                     lead.c_str());
        kill = true;
        break;
      }
      pollStatus();
      continue;
    }
    // Cleared before cancelRequested is read: a cancel that arrives after this line posts the
    // event again and is seen in the next round.
    vqbEventClear(wakeUpEvent);
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: WakeUp event posted", lead.c_str());
    if (cancelRequested) {
      // A cancel repeated while the first is still pending kills the child without waiting out the
      // timeout.
      if (cancelling) {
        vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Subsequent cancel request.", lead.c_str());
        kill = true;
        break;
      }
      vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Cancel request.", lead.c_str());
      process->cancel();
      cancelling = true;
      if (cancelTime >= 0 && (cancelTime < frequency || frequency == -1)) {
        waitTime = cancelTime;
        cancelTime = 0;
      }
    } else if (vqAtomGet(&runState) & REMOTE_STATUS_REQUESTED) {
      pollStatus(); /* a status request while nothing polls */
    }
  }
  NodeExecStatus* last = nullptr;
  // Only a child that ended by itself is asked for its last rows; after a kill, last stays null.
  if (ended) {
    process->finish(true);
    last = process->getStatus();
  }
  /* a waiting request is answered before the last rows go to the node */
  WECursor* copy = nullptr;
  if (vqAtomGet(&runState) & REMOTE_STATUS_REQUESTED) {
    // The requester releases the rows it is handed, so a copy is made first for the values this
    // thread still has to set on the exec node.
    if (last != nullptr) copy = last->toCursor(false);
    // Both bits go in one step, so no new request can slip in between: getStatus needs the running
    // bit to start one.
    clear_bits(&runState, REMOTE_RUNNING | REMOTE_STATUS_REQUESTED);
    handedOverStatus = last;
    last = nullptr;
    vqbEventPost(statusEvent, 1);
  } else {
    clear_bits(&runState, REMOTE_RUNNING);
  }
  if (last != nullptr) forwardStatus(last);
  if (copy != nullptr) {
    while (copy->next() == 1) {
      VqbString key, value;
      copy->getValue(key, 0);
      copy->getValue(value, 1);
      view->setStatusValue(key.c_str(), value.c_str());
    }
    copy->release();
  }
  if (kill) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sREMOTE NODE: Killing the child process", lead.c_str());
    process->kill();
    /* the death comes through the reader; wait for it (bounded) */
    vqbEventWait(runEvent, NODE_EXEC_CALL_TIMEOUT_MS);
    process->finish(true);
  }
  // Without a cancel there is nothing to add, since the completion was reported through the
  // callbacks. A kill always comes with cancelRequested set, so it continues below.
  if (!cancelRequested) return;
  // An error kept earlier, such as that of a failed poll, explains the cancel better and is not
  // replaced.
  if (errorText.isEmpty()) errorText = "User initiated cancel.";
  view->setError(errorText.c_str());
  view->setCompletion(false, 0);
}

WECursor* ExecNodeRemote::getStatus(bool) {
  // While polling is on, the rows reach the exec node through forwardStatus, so there is nothing
  // to fetch here.
  if (statusFrequency != -1) return nullptr;
  // Succeeds only if the word is exactly REMOTE_RUNNING, taking it from 1 to 7. A run that is not
  // active, or another request still in progress, gives null.
  if (vqAtomCompareSet(&runState, REMOTE_RUNNING,
                       REMOTE_RUNNING | REMOTE_STATUS_REQUESTED | REMOTE_STATUS_IN_PROGRESS) != REMOTE_RUNNING)
    return nullptr;
  vqbEventPost(wakeUpEvent, 1);
  // Waits without limit, so it depends on the run loop posting the event, either from pollStatus
  // or at the end of the run.
  vqbEventWait(statusEvent, -1);
  vqbEventClear(statusEvent);
  WECursor* answer = nullptr;
  // No rows are handed over when the run ended in a kill; the answer is then null.
  if (handedOverStatus != nullptr) {
    answer = handedOverStatus->toCursor(true);
    handedOverStatus->release();
    handedOverStatus = nullptr;
  }
  // Cleared last, when the event is reset and the handed-over rows are taken, so the next request
  // cannot pick up this one's leftovers.
  clear_bits(&runState, REMOTE_STATUS_IN_PROGRESS);
  return answer;
}

void ExecNodeRemote::cancel() {
  // The flag is set before the post because the run loop reads it on waking. The call returns at
  // once; run does the actual cancelling.
  cancelRequested = 1;
  vqbEventPost(wakeUpEvent, 1);
}
