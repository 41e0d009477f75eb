/*
** The writes of a running execution: the locked forms of the record
** writes, the batches that make each step of a run one transaction of the
** state file, and the stop of all writes at the first one the file does
** not take. A run cut off at any moment must leave all of a step or none
** of it, and a restore must never find a later step without an earlier
** one; so a thread keeps the writes of its step, folded where they leave
** the same rows, and the outermost commit applies them in order between
** BEGIN and COMMIT under the state lock, with the record bodies of
** wf_state_records.cc. Every commit is counted for the log's write-back
** (wf_state_writeback.cc). Once a transaction fails, every later write
** answers that failure, and the file keeps its last whole step with, when
** the run records it, the mark of why it stopped.
**
** Tested by wf_state_test.cc, exec_state_test.cc and
** workflow/testing/restart_kill_test.cc.
*/
#include <stdint.h>
#include <string.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sqlitewrap.h"
#include "wf_state.h"
#include "wf_state_schema.h"

/* One locked write, kept or applied (the texts copied: callers pass
** temporaries). The fields each kind uses are those of its operation, in
** order: texts a, b, c, d after the job log id, numbers n0..n4. */
struct WorkFlowStateWrite {
  enum Kind { PUT_KEY, STAMP, ADD_PTR, MOVE_PTR, DELETE_PTR, PTR_STATE, ADD_EVENT, SET_JOB_VAR };
  explicit WorkFlowStateWrite(Kind of) : kind(of) {}
  Kind kind;
  bool evenSuspended = false;
  std::string jobLogId, a, b, c, d;
  bool dNull = false; /* a null value text (setJobVar) */
  int n0 = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  int64_t id = 0;
};

namespace {

/* The batches open on this thread, one per state. */
struct OpenBatch {
  const WorkFlowState* state;
  int depth;
  std::vector<WorkFlowStateWrite> writes;
};
thread_local std::vector<OpenBatch> t_batches;

OpenBatch* open_batch(const WorkFlowState* state) {
  for (OpenBatch& b : t_batches)
    if (b.state == state) return &b;
  return nullptr;
}

/* Folds write into a kept one when the rows it leaves are those the kept
** one then leaves; true when it was folded. */
bool fold(std::vector<WorkFlowStateWrite>& kept, const WorkFlowStateWrite& w) {
  typedef WorkFlowStateWrite W;
  for (size_t i = kept.size(); i > 0; i--) {
    W& e = kept[i - 1];
    switch (w.kind) {
      case W::PUT_KEY:
        /* the same key of the same node instance, no stamp between */
        if (e.jobLogId != w.jobLogId || e.a != w.a || e.n0 != w.n0) continue;
        if (e.kind == W::STAMP) return false;
        if (e.kind == W::PUT_KEY && e.b == w.b && e.n2 == w.n2) {
          e.c = w.c;  /* the value; the first value type stays, as an update keeps it */
          e.n3 = w.n3; /* the metric */
          return true;
        }
        continue;
      case W::PTR_STATE: {
        bool pointer = e.kind == W::ADD_PTR || e.kind == W::MOVE_PTR || e.kind == W::DELETE_PTR || e.kind == W::PTR_STATE;
        if (!pointer) continue;
        bool same = e.jobLogId == w.jobLogId && e.a == w.a && e.n0 == w.n0;
        bool movedOnto = e.kind == W::MOVE_PTR && e.jobLogId == w.jobLogId && e.b == w.a && e.n1 == w.n0;
        if (!same && !movedOnto) continue;
        if (e.kind == W::PTR_STATE && same) {
          e.n1 = w.n1, e.n2 = w.n2, e.n3 = w.n3;
          return true;
        }
        return false; /* the pointer was added, moved or deleted since */
      }
      case W::SET_JOB_VAR:
        if (e.kind != W::SET_JOB_VAR || e.jobLogId != w.jobLogId || e.b != w.b) continue;
        if (w.b == WFS_JOB_KEY) return false;
        e.d = w.d, e.dNull = w.dNull; /* the job id and type of the first stay, as an update keeps them */
        return true;
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

int WorkFlowState::apply(const WorkFlowStateWrite& w) {
  typedef WorkFlowStateWrite W;
  const char* jl = w.jobLogId.c_str();
  switch (w.kind) {
    case W::PUT_KEY: return putKey(jl, w.a.c_str(), w.n0, w.b.c_str(), w.c.c_str(), w.n1, w.n2, w.n3);
    case W::STAMP: return putCheckpointStamp(jl, w.a.c_str(), w.n0, w.n1);
    case W::ADD_PTR: return addExecPtr(jl, w.a.c_str(), w.n0, w.b.c_str(), w.n1, w.n2, w.n3, w.n4);
    case W::MOVE_PTR: return moveExecPtr(jl, w.a.c_str(), w.n0, w.b.c_str(), w.n1);
    case W::DELETE_PTR: return deleteExecPtr(jl, w.a.c_str(), w.n0);
    case W::PTR_STATE: return updateExecPtrState(jl, w.a.c_str(), w.n0, w.n1, w.n2, w.n3);
    case W::ADD_EVENT: return addEvent(jl, w.a.c_str(), w.n0, w.b.c_str(), w.c.c_str(), w.d.c_str(), w.id);
    case W::SET_JOB_VAR: return setJobVar(jl, w.a.c_str(), w.b.c_str(), w.dNull ? nullptr : w.d.c_str(), w.n1);
  }
  return 1;
}

int WorkFlowState::submit(WorkFlowStateWrite&& write, VqbString* errorText) {
  if (!lock) {
    lastError = "WorkFlow State was not initialized";
    if (errorText != nullptr) *errorText = lastError;
    return 1;
  }
  if (OpenBatch* batch = open_batch(this)) {
    if (!fold(batch->writes, write)) batch->writes.push_back(std::move(write));
    return 0;
  }
  std::lock_guard<std::mutex> hold(*lock);
  std::vector<WorkFlowStateWrite> one;
  one.push_back(std::move(write));
  int rc = writeBatch(one);
  if (errorText != nullptr && rc != 0) *errorText = lastError;
  return rc;
}

void WorkFlowState::stopWrites(const VqbString& text) {
  if (writesStopped_) return;
  writesStopped_ = true;
  writeFailure_ = text.isEmpty() ? VqbString("a write of the state file failed") : text;
}

int WorkFlowState::refusedWrite() {
  lastError = writeFailure_;
  return 1;
}

bool WorkFlowState::writeFailed(VqbString* reason) const {
  if (!lock) return false;
  std::lock_guard<std::mutex> hold(*lock);
  if (writesStopped_ && reason != nullptr) *reason = writeFailure_;
  return writesStopped_;
}

int WorkFlowState::writeBatch(std::vector<WorkFlowStateWrite>& writes) {
  std::vector<const WorkFlowStateWrite*> due;
  due.reserve(writes.size());
  for (const WorkFlowStateWrite& w : writes)
    if (suspendCount == 0 || w.evenSuspended) due.push_back(&w);
  if (due.empty()) return 0;
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  if (writesStopped_) return refusedWrite();
  /* Every write is a transaction, one alone too (some writes are more
  ** than one statement); a transaction the file does not take is rolled
  ** back whole, and stops the writes. */
  auto failed = [&](const VqbString& text) {
    database->execute("ROLLBACK");
    forgetRows(); /* the rows it knew of may have gone with the transaction */
    lastError = text;
    stopWrites(text);
    return 1;
  };
  if (beginStatement == nullptr && (beginStatement = database->prepare("BEGIN")) == nullptr)
    return failed(VqbString(database->lastError()));
  if (commitStatement == nullptr && (commitStatement = database->prepare("COMMIT")) == nullptr)
    return failed(VqbString(database->lastError()));
  if (!beginStatement->execute()) return failed(VqbString(beginStatement->lastError()));
  int first = 0;
  VqbString firstText;
  for (const WorkFlowStateWrite* w : due) {
    int rc = apply(*w);
    if (rc == 1) return failed(lastError);
    if (rc != 0 && first == 0) first = rc, firstText = lastError;
  }
  if (!commitStatement->execute()) return failed(VqbString(commitStatement->lastError()));
  committed();
  if (first != 0) lastError = firstText;
  return first;
}

int WorkFlowState::markFailed(const char* reason, VqbString* errorText) {
  if (!lock || database == nullptr) return fail(errorText, "WorkFlow State was not initialized");
  std::lock_guard<std::mutex> hold(*lock);
  std::string text = reason == nullptr ? "" : reason;
  if (text.size() > 1000) text.resize(1000);
  /* a transaction of its own of two small statements on the one page of
  ** the private keys: a file that stopped on a full disk most often takes
  ** it in the room its last failed transaction left */
  VqbString failure;
  bool ok = database->execute("BEGIN");
  if (ok) ok = database->execute("DELETE FROM \"wfs_priv\" WHERE KEY = 'failed'");
  if (!ok) failure = database->lastError();
  if (ok && reason != nullptr) {
    SqlwStatement* s = statements[S_PRIV_INSERT];
    ok = s->bindInt64(0, now_seconds()) && s->bindNull(1) && s->bindText(2, "failed") &&
         s->bindText(3, text.c_str()) && s->execute();
    if (!ok) failure = s->lastError();
  }
  if (ok && !(ok = database->execute("COMMIT"))) failure = database->lastError();
  if (!ok) {
    database->execute("ROLLBACK");
    if (failure.isEmpty()) failure = "the mark could not be written";
    return fail(errorText, failure.c_str());
  }
  if (reason == nullptr) failedMark_.setNull();
  else failedMark_ = text;
  return 0;
}

void WorkFlowState::beginBatch() {
  if (OpenBatch* batch = open_batch(this)) {
    batch->depth++;
    return;
  }
  t_batches.push_back(OpenBatch{this, 1, {}});
}

int WorkFlowState::flushBatch(VqbString* errorText) {
  OpenBatch* batch = open_batch(this);
  if (batch == nullptr || batch->writes.empty()) return 0;
  std::vector<WorkFlowStateWrite> writes;
  writes.swap(batch->writes);
  if (!lock) return fail(errorText, "WorkFlow State was not initialized");
  std::lock_guard<std::mutex> hold(*lock);
  int rc = writeBatch(writes);
  if (rc != 0 && errorText != nullptr) *errorText = lastError;
  return rc;
}

int WorkFlowState::commitBatch(VqbString* errorText) {
  OpenBatch* batch = open_batch(this);
  if (batch == nullptr) return 0;
  if (--batch->depth > 0) return 0;
  int rc = flushBatch(errorText);
  for (size_t i = 0; i < t_batches.size(); i++)
    if (t_batches[i].state == this) {
      t_batches.erase(t_batches.begin() + (long)i);
      break;
    }
  return rc;
}

bool WorkFlowState::inBatch() const { return open_batch(this) != nullptr; }

int WorkFlowState::putKeyLocked(const char* jobLogId, const char* nodeId, int instance, const char* key,
                                const char* value, int valueType, int useType, int metric, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::PUT_KEY);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.b = text_or_empty(key), w.c = text_or_empty(value), w.n1 = valueType, w.n2 = useType, w.n3 = metric;
  return submit(std::move(w), errorText);
}

int WorkFlowState::putCheckpointStampLocked(const char* jobLogId, const char* nodeId, int instance, int flag,
                                            VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::STAMP);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance, w.n1 = flag;
  return submit(std::move(w), errorText);
}

int WorkFlowState::addExecPtrLocked(const char* jobLogId, const char* nodeId, int instance,
                                    const char* parentNodeId, int parentInstance, int state, int moveType,
                                    int childMoveType, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::ADD_PTR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.b = text_or_empty(parentNodeId), w.n1 = parentInstance, w.n2 = state, w.n3 = moveType, w.n4 = childMoveType;
  return submit(std::move(w), errorText);
}

int WorkFlowState::moveExecPtrLocked(const char* jobLogId, const char* fromNodeId, int fromInstance,
                                     const char* toNodeId, int toInstance, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::MOVE_PTR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(fromNodeId), w.n0 = fromInstance;
  w.b = text_or_empty(toNodeId), w.n1 = toInstance;
  return submit(std::move(w), errorText);
}

int WorkFlowState::deleteExecPtrLocked(const char* jobLogId, const char* nodeId, int instance,
                                       VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::DELETE_PTR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  return submit(std::move(w), errorText);
}

int WorkFlowState::updateExecPtrStateLocked(const char* jobLogId, const char* nodeId, int instance, int state,
                                            int moveType, int childMoveType, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::PTR_STATE);
  w.evenSuspended = true;
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.n1 = state, w.n2 = moveType, w.n3 = childMoveType;
  return submit(std::move(w), errorText);
}

int WorkFlowState::addEventLocked(const char* jobLogId, const char* nodeId, int instance, const char* nodeType,
                                  const char* name, const char* data, int64_t eventId, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::ADD_EVENT);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(nodeId), w.n0 = instance;
  w.b = text_or_empty(nodeType), w.c = text_or_empty(name), w.d = text_or_empty(data), w.id = eventId;
  return submit(std::move(w), errorText);
}

int WorkFlowState::setJobVarLocked(const char* jobLogId, const char* jobIdIn, const char* key, const char* value,
                                   int valueType, VqbString* errorText) {
  WorkFlowStateWrite w(WorkFlowStateWrite::SET_JOB_VAR);
  w.jobLogId = text_or_empty(jobLogId), w.a = text_or_empty(jobIdIn), w.b = text_or_empty(key);
  w.dNull = value == nullptr, w.d = text_or_empty(value), w.n1 = valueType;
  return submit(std::move(w), errorText);
}

int WorkFlowState::readValue(const char* jobLogId, const char* key, VqbString* value, int* valueType) {
  if (!lock) return lastError = "WorkFlow State was not initialized", 1;
  std::lock_guard<std::mutex> hold(*lock);
  return getJobVar(jobLogId, key, value, valueType);
}
