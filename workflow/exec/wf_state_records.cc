/*
** The records of a state file: node keys and checkpoint stamps, the
** execution pointers of the contexts, events, job variables and the job
** documents they refer to, each written and read through the statements
** of wf_state_schema.cc. These are the unlocked bodies: the run reaches
** them only through the locked forms and batches of wf_state_batch.cc
** (which apply them under the state lock), copy (wf_state.cc) writes a
** new state with them directly, and a restore and the job model read
** with them while no run writes. A key write is one statement because the
** state keeps what it knows of a node instance's rows and of where the
** pointers stand, and forgets it on any failure: the batches roll a
** failed transaction back, so that what is known never outlives the rows.
**
** Tested by wf_state_test.cc, exec_state_test.cc and fuzz/fuzz_wf_state.cc.
*/
#include <stdint.h>
#include <string.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sqlitewrap.h"
#include "wf_state.h"
#include "wf_state_schema.h"

// Reads and writes rows kept per job log id in SQLite and reports a status: 0 for done or found, 1
// for a failure with its text in lastError, -1 when a lookup or a move finds no row, 2 when a new
// pointer or event would be a duplicate. Key and stamp writes consult instanceRows, which loads a
// node instance's rows into known on first need; adding or moving a pointer consults pointersOf in
// the same way. Row ids carry the order of events: a key row with an id above the last stamp's has
// not been stamped yet. A job document lives in its own table, and a job variable holds its row
// id.
int WorkFlowState::getLastStamp(const char* jobLogId, const char* nodeId, int instance, int* count, int64_t* rowId,
                                int* flag) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_STAMP_SELECT];
  WfsBinder b{s};
  if (!b.text(jobLogId).text(nodeId).i32(instance).ok) return lastError = s->lastError(), 1;
  int64_t rows = 0;
  SqlwCursor* c = s->queryAll(&rows);
  if (c == nullptr) return lastError = s->lastError(), 1;
  if (rows == 0) return c->release(), -1;
  int step = c->next();
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  if (count != nullptr) *count = (int)rows;
  if (rowId != nullptr) *rowId = c->int64(0);
  if (flag != nullptr) *flag = c->int32(1);
  c->release();
  return 0;
}

namespace {

/* The key of a node instance and of a key of it in what the object knows. */
std::string instance_key(const char* jobLogId, const char* nodeId, int instance) {
  // The zero bytes keep neighbouring parts apart. Without them node "n1" with instance 2 and node
  // "n" with instance 12 would both end in "n12" and share one entry.
  std::string key = text_or_empty(jobLogId);
  key += '\0';
  key += text_or_empty(nodeId);
  key += '\0';
  key += std::to_string(instance);
  return key;
}
// The use type is part of the key because the same key text under two use types is two separate
// rows, as in the lookup of findKey.
std::string row_key(const char* key, int useType) { return text_or_empty(key) + '\0' + std::to_string(useType); }

/* Forgets what is known of the rows when it grows past this many instances. */
constexpr size_t k_max_known_instances = 100000;

std::string pointer_key(const char* nodeId, int instance) {
  return text_or_empty(nodeId) + '\0' + std::to_string(instance);
}

}  // namespace

// Returns the set of node and instance pairs that hold a pointer for this job log, reading the
// table on the first call and answering from memory afterwards. An empty set is kept too, so a job
// log without pointers is not queried again. A null result means the read failed; nothing is kept
// then, and the next call tries again.
std::unordered_set<std::string>* WorkFlowState::pointersOf(const char* jobLogId) {
  std::string id = text_or_empty(jobLogId);
  auto found = pointers.find(id);
  if (found != pointers.end()) return &found->second;
  VqbString sql;
  sql.format("SELECT NID, NINST FROM \"%s\" WHERE JLID = ?", k_exeptr);
  std::unordered_set<std::string> standing;
  if (eachRow(
          sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
          [&](SqlwCursor* c) { standing.insert(pointer_key(c->text(0), c->int32(1))); }) != 0)
    return nullptr;
  return &pointers.emplace(id, std::move(standing)).first->second;
}

// Returns what is known of a node instance: the newest row id of each key and use type, the number
// of stamps and the last stamp's row id. The result points into known, so it must not be used
// after forgetRows or after a later call that clears the map.
WorkFlowState::InstanceRows* WorkFlowState::instanceRows(const char* jobLogId, const char* nodeId, int instance) {
  std::string id = instance_key(jobLogId, nodeId, instance);
  auto found = known.find(id);
  if (found != known.end()) return &found->second;
  // Dropping everything at the limit costs no data, since an instance needed again is read back
  // from the table. It happens before the new entry is added, so the entry returned below
  // survives.
  if (known.size() >= k_max_known_instances) known.clear();
  // Prepared on first use and kept for later instances; releaseStatements releases it and sets it
  // back to null.
  if (instanceSelect == nullptr) {
    VqbString sql;
    sql.format("SELECT ID, KEY, UTYPE FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? ORDER BY ID", k_keyval);
    instanceSelect = database->prepare(sql.c_str());
    if (instanceSelect == nullptr) return lastError = database->lastError(), nullptr;
  }
  WfsBinder b{instanceSelect};
  SqlwCursor* c = nullptr;
  if (!b.text(jobLogId).text(nodeId).i32(instance).ok || (c = instanceSelect->query()) == nullptr)
    return lastError = instanceSelect->lastError(), nullptr;
  InstanceRows rows;
  int step;
  while ((step = c->next()) == SQLW_ROW) {
    int64_t rowId = c->int64(0);
    const char* key = c->text(1);
    int useType = c->int32(2);
    // Rows arrive in ascending id, so a later row replaces an earlier one. With key a in row 4, a
    // stamp in row 6 and a again in row 8, the result is a at 8, one stamp, and stampRowId 6.
    if (useType == 3 && key != nullptr && strcmp(key, WFS_STAMP_KEY) == 0) {
      rows.stamps++;
      rows.stampRowId = rowId;
    } else {
      rows.keys[row_key(key, useType)] = rowId;
    }
  }
  // A read that stops early is not stored, because putKey would take the keys it missed for new
  // ones and insert them a second time.
  if (step != SQLW_END) {
    lastError = c->lastError();
    c->release();
    return nullptr;
  }
  c->release();
  return &known.emplace(id, std::move(rows)).first->second;
}

// Finds the newest row of a key: the statement sorts by descending id and one row is taken. The
// checkpoint is -1 while no stamp follows the row, otherwise the number of the last stamp. With
// stamps in rows 3 and 5, a key in row 6 gives -1 and a key in row 4 gives 2; a key in row 2 also
// gives 2, as the count of stamps is returned and not the first stamp after the row.
int WorkFlowState::findKey(const char* jobLogId, const char* nodeId, int instance, const char* key, int useType,
                           VqbString* value, int* valueType, int* checkpoint, int64_t* rowId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_KEY_SELECT];
  WfsBinder b{s};
  if (!b.text(jobLogId).text(nodeId).i32(instance).text(key).i32(useType).ok) return lastError = s->lastError(), 1;
  SqlwCursor* c = s->query();
  if (c == nullptr) return lastError = s->lastError(), 1;
  int step = c->next();
  if (step == SQLW_END) return c->release(), -1;
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  if (value != nullptr) *value = c->text(KV_VAL);
  if (valueType != nullptr) *valueType = c->int32(KV_VTYPE);
  int64_t id = c->int64(KV_ID);
  if (rowId != nullptr) *rowId = id;
  // The row's columns have been read out by now, and the cursor is closed before getLastStamp runs
  // a query of its own.
  c->release();
  if (checkpoint != nullptr) {
    int count = 0;
    int64_t stamp = 0;
    int rc = getLastStamp(jobLogId, nodeId, instance, &count, &stamp, nullptr);
    if (rc == 1) return 1;
    *checkpoint = (rc == -1 || stamp < id) ? -1 : count;
  }
  return 0;
}

// Writes a key without disturbing a value that a stamp already covers. A row written since the
// last stamp is updated in place; a row older than the stamp is left alone and a new one is
// inserted, or, in mode 1, the instance's old rows are deleted first. A key without a row yet is
// inserted.
int WorkFlowState::putKey(const char* jobLogId, const char* nodeId, int instance, const char* key,
                          const char* value, int valueType, int useType, int metric) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  /* the instance's rows as known: one statement per key write */
  InstanceRows* rows = instanceRows(jobLogId, nodeId, instance);
  if (rows == nullptr) return 1;
  /* a stamp row written as a key (a copy replays the rows): a stamp */
  bool stamp = useType == 3 && key != nullptr && strcmp(key, WFS_STAMP_KEY) == 0;
  std::string k = row_key(key, useType);
  // A stamp skips the lookup and is inserted, so that each stamp keeps a row of its own and the
  // count stays right.
  auto found = stamp ? rows->keys.end() : rows->keys.find(k);
  if (found != rows->keys.end()) {
    // With key a in row 5 and the last stamp in row 7, 5 is not above 7 and the update is skipped.
    // The insert then gives a row such as 8, and the next write of a updates row 8, since 8 is
    // above 7.
    if (rows->stamps == 0 || found->second > rows->stampRowId) {
      SqlwStatement* s = statements[S_KEY_UPDATE];
      WfsBinder b{s};
      // The number of changed rows shows whether the remembered row id still exists in the table.
      int64_t changed = 0;
      if (!b.i64(now_seconds()).text(value).i32(metric).i64(found->second).ok || !s->execute(&changed))
        return forgetRows(), lastError = s->lastError(), 1;
      if (changed == 1) return 0;
      /* the row went behind this object's back: look again */
      forgetRows();
      return putKey(jobLogId, nodeId, instance, key, value, valueType, useType, metric);
    }
    // In mode 1 the stamped state is given up once one of its keys is written again. The delete
    // takes the stamps along with the keys, so the memory is reset to match and the next stamp is
    // number 1 again.
    if (mode == 1) {
      SqlwStatement* d = statements[S_KEY_DELETE_INSTANCE];
      WfsBinder b{d};
      if (!b.text(jobLogId).text(nodeId).i32(instance).ok || !d->execute())
        return forgetRows(), lastError = d->lastError(), 1;
      rows->keys.clear();
      rows->stamps = 0;
      rows->stampRowId = 0;
    }
  }
  SqlwStatement* s = statements[S_KEY_INSERT];
  WfsBinder b{s};
  if (!b.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(key).text(value).i32(valueType)
           .i32(useType).i32(metric).ok ||
      !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  // The id has to be read straight after the insert, as SQLite reports the latest insert of the
  // connection. SQLite hands out an id above the largest in the table, which is what places the
  // new row after the last stamp.
  if (stamp) rows->stamps++, rows->stampRowId = database->lastInsertRowId();
  else rows->keys[k] = database->lastInsertRowId();
  return 0;
}

// Closes the keys written so far by inserting a row with the stamp key and use type 3. Its value
// is the stamp's number, by which findStampId finds it, and its value type column carries the flag
// that getLastStamp returns.
int WorkFlowState::putCheckpointStamp(const char* jobLogId, const char* nodeId, int instance, int flag) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  InstanceRows* rows = instanceRows(jobLogId, nodeId, instance);
  if (rows == nullptr) return 1;
  SqlwStatement* s = statements[S_KEY_INSERT];
  WfsBinder b{s};
  // Stamps are numbered from 1 without gaps: with two known stamps the new one gets the value 3.
  // getCheckpointKeys relies on this when it looks for the stamp before the last as count - 1.
  if (!b.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(WFS_STAMP_KEY)
           .i64((int64_t)rows->stamps + 1).i32(flag).i32(3).i32(0).ok ||
      !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  // Counted after the insert has succeeded, so a failed stamp does not use up a number.
  rows->stamps++;
  rows->stampRowId = database->lastInsertRowId();
  return 0;
}

// Looks a stamp up by its number and gives its row id; -1 means there is no such stamp. The number
// is bound as text because the value column is a text column.
int WorkFlowState::findStampId(const char* jobLogId, const char* nodeId, int instance, int stampNumber,
                               int64_t* rowId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT ID FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND KEY = '%s' AND VAL = ?", k_keyval,
             WFS_STAMP_KEY);
  // Borrows the statement from the cache by its text, which is the same on each call, and hands it
  // back when prepared goes out of scope. The cursor is therefore released before the function
  // returns.
  Prepared prepared(this, sql);
  SqlwStatement* s = prepared.get();
  if (s == nullptr) return 1;
  WfsBinder b{s};
  // Failure is the starting value, so the error branches below just set the text.
  int rc = 1;
  if (b.text(jobLogId).text(nodeId).i32(instance).text(std::to_string(stampNumber).c_str()).ok) {
    SqlwCursor* c = s->query();
    if (c == nullptr) {
      lastError = s->lastError();
    } else {
      int step = c->next();
      if (step == SQLW_ROW) {
        if (rowId != nullptr) *rowId = c->int64(0);
        rc = 0;
      } else if (step == SQLW_END) {
        rc = -1;
      } else {
        lastError = c->lastError();
      }
      c->release();
    }
  } else {
    lastError = s->lastError();
  }
  return rc;
}

// Gives the current keys of a node instance: the rows after the last stamp if there are any,
// reported as checkpoint -1, otherwise the rows between the last two stamps, reported with the
// last stamp's number. With keys in rows 1, 2 and 4 and stamps in 3 and 5, nothing follows row 5,
// so row 4 is returned with checkpoint 2. The rows are appended to keys, and a failed read may
// leave some there.
int WorkFlowState::getCheckpointKeys(const char* jobLogId, const char* nodeId, int instance,
                                     std::vector<WorkFlowStateKeyVal>* keys, int* checkpoint) {
  // Cleared so that an empty text after a failed read below means no cause was recorded, and the
  // general message is set instead.
  lastError.setNull();
  int count = 0;
  int64_t stampId = -1;
  int rc = getLastStamp(jobLogId, nodeId, instance, &count, &stampId, nullptr);
  if (rc == 1) return 1;
  // With -1 the range of the first read starts at 0, which takes in the instance's rows from the
  // beginning.
  if (rc == -1) stampId = -1, count = 0;
  /* Reads the rows of the node instance with ID in [low, high]. */
  auto read = [&](int64_t low, int64_t high, int mark, int64_t* rows) -> int {
    VqbString sql;
    sql.format("SELECT " WFS_KEYVAL_COLUMNS
               " FROM \"%s\" WHERE JLID = ? AND NID = ? AND NINST = ? AND ID >= ? AND ID <= ? ORDER BY ID",
               k_keyval);
    *rows = 0;
    return eachRow(
        sql,
        [&](WfsBinder& b) { return b.text(jobLogId).text(nodeId).i32(instance).i64(low).i64(high).ok; },
        [&](SqlwCursor* c) {
          WorkFlowStateKeyVal k;
          k.jobLogId = jobLogId;
          k.nodeId = nodeId;
          k.instance = instance;
          k.key = c->text(KV_KEY);
          k.value = c->text(KV_VAL);
          k.valueType = c->int32(KV_VTYPE);
          k.useType = c->int32(KV_UTYPE);
          k.metric = c->int32(KV_METRIC);
          k.checkpoint = mark;
          k.time = c->int64(KV_TIME);
          keys->push_back(k);
          ++*rows;
        });
  };
  int64_t rows = 0;
  // The bounds leave the stamps themselves out: this range starts just after the last stamp, and
  // the second one runs from just after the previous stamp to just before the last.
  if (read(stampId + 1, INT64_MAX, -1, &rows) != 0) {
    if (lastError.isEmpty()) setMessage(444);
    return 1;
  }
  if (rows > 0) {
    if (checkpoint != nullptr) *checkpoint = -1;
    return 0;
  }
  // No stamp and no rows: the instance has no keys at all. From here on there is at least one
  // stamp.
  if (stampId == -1) return -1;
  // For the first stamp there is no earlier one to look up, so its range starts at 0.
  int64_t low = 0;
  if (count > 1) {
    int64_t previous = 0;
    rc = findStampId(jobLogId, nodeId, instance, count - 1, &previous);
    if (rc != 0) return rc;
    low = previous + 1;
  }
  if (read(low, stampId - 1, count, &rows) != 0) {
    if (lastError.isEmpty()) setMessage(444);
    return 1;
  }
  // Reached even if no row lies between the two stamps; the result is then 0 with no keys added.
  if (checkpoint != nullptr) *checkpoint = count;
  return 0;
}

// Finds the highest instance of a node among its start time rows; -1 means the node has none.
int WorkFlowState::getMaxInstance(const char* jobLogId, const char* nodeId, int* instance) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT MAX(\"NINST\") FROM \"%s\" WHERE JLID = ? AND NID = ? AND KEY = \"%s\"", k_keyval,
             WFS_START_TIME_KEY);
  Prepared prepared(this, sql);
  SqlwStatement* s = prepared.get();
  if (s == nullptr) return 1;
  WfsBinder b{s};
  int rc = 1;
  SqlwCursor* c = nullptr;
  if (!b.text(jobLogId).text(nodeId).ok || (c = s->query()) == nullptr) {
    lastError = s->lastError();
  } else {
    int step = c->next();
    // MAX over no rows still yields one row, holding NULL. Testing the text for null tells that
    // case from a real instance 0, which int32 alone could not.
    if (step == SQLW_ROW && c->text(0) != nullptr) {
      if (instance != nullptr) *instance = c->int32(0);
      rc = 0;
    } else if (step == SQLW_ROW || step == SQLW_END) {
      rc = -1;
    } else {
      lastError = c->lastError();
    }
    c->release();
  }
  return rc;
}

// Adds a pointer unless one already stands at the node and instance, in which case it returns 2.
// The index on the pointer table is not unique, so the check rests on the remembered set agreeing
// with the table.
int WorkFlowState::addExecPtr(const char* jobLogId, const char* nodeId, int instance, const char* parentNodeId,
                              int parentInstance, int state, int moveType, int childMoveType) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  std::unordered_set<std::string>* standing = pointersOf(jobLogId);
  if (standing == nullptr) return 1;
  std::string at = pointer_key(nodeId, instance);
  if (standing->count(at) > 0) return setMessage(1660, nodeId == nullptr ? "" : nodeId), 2;
  SqlwStatement* s = statements[S_PTR_INSERT];
  WfsBinder i{s};
  if (!i.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(parentNodeId).i32(parentInstance)
           .i32(state).i32(moveType).i32(childMoveType).ok ||
      !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  // Recorded after the insert has succeeded; a pointer noted too early would block a later attempt
  // to add it.
  standing->insert(at);
  return 0;
}

// Moves a pointer by changing the node, instance and time of its row. The row id, parent and state
// stay, so the pointer keeps its place in listExecPtrs. A target that is already taken gives 2,
// and that includes moving a standing pointer onto its own place.
int WorkFlowState::moveExecPtr(const char* jobLogId, const char* fromNodeId, int fromInstance,
                               const char* toNodeId, int toInstance) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  std::unordered_set<std::string>* standing = pointersOf(jobLogId);
  if (standing == nullptr) return 1;
  std::string to = pointer_key(toNodeId, toInstance);
  if (standing->count(to) > 0) {
    lastError.format("New exec ptr for node ID %s(%d) already exists", toNodeId == nullptr ? "" : toNodeId,
                     toInstance);
    return 2;
  }
  SqlwStatement* s = statements[S_PTR_MOVE];
  WfsBinder m{s};
  int64_t changed = 0;
  if (!m.i64(now_seconds()).text(toNodeId).i32(toInstance).text(jobLogId).text(fromNodeId).i32(fromInstance).ok ||
      !s->execute(&changed))
    return forgetRows(), lastError = s->lastError(), 1;
  // Whether the row moved or was never there, no pointer stands at the old place now, so it is
  // removed before the count is looked at. The target is added only if a row did move.
  standing->erase(pointer_key(fromNodeId, fromInstance));
  if (changed == 0) return -1;
  standing->insert(to);
  return 0;
}

// Removes a pointer; removing one that does not exist also returns 0.
int WorkFlowState::deleteExecPtr(const char* jobLogId, const char* nodeId, int instance) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_PTR_DELETE];
  WfsBinder b{s};
  if (!b.text(jobLogId).text(nodeId).i32(instance).ok || !s->execute())
    return forgetRows(), lastError = s->lastError(), 1;
  // Looks in the map directly instead of calling pointersOf: if the job log's set has not been
  // loaded, there is nothing to correct, and a later load reads the table without this row.
  auto standing = pointers.find(text_or_empty(jobLogId));
  if (standing != pointers.end()) standing->second.erase(pointer_key(nodeId, instance));
  return 0;
}

// Changes the state and move types only. The node and instance stay the same, so the remembered
// set needs no change, and the row keeps the time of its insert or last move. An update that
// matches no row still returns 0.
int WorkFlowState::updateExecPtrState(const char* jobLogId, const char* nodeId, int instance, int state,
                                      int moveType, int childMoveType) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* s = statements[S_PTR_STATE];
  WfsBinder b{s};
  if (!b.i32(state).i32(moveType).i32(childMoveType).text(jobLogId).text(nodeId).i32(instance).ok ||
      !s->execute())
    return lastError = s->lastError(), 1;
  return 0;
}

// Appends the pointers of a job log to ptrs in the order they were added, by row id.
int WorkFlowState::listExecPtrs(const char* jobLogId, std::vector<WorkFlowStateExecPtr>* ptrs) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT " WFS_EXEPTR_COLUMNS " FROM \"%s\" WHERE JLID = ? ORDER BY ID", k_exeptr);
  return eachRow(
      sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
      [&](SqlwCursor* c) {
        WorkFlowStateExecPtr p;
        p.jobLogId = jobLogId;
        p.nodeId = c->text(PTR_NID);
        p.instance = c->int32(PTR_NINST);
        p.parentNodeId = c->text(PTR_PNID);
        p.parentInstance = c->int32(PTR_PNINST);
        p.state = c->int32(PTR_STATE);
        p.moveType = c->int32(PTR_MTYPE);
        p.childMoveType = c->int32(PTR_CLDMTYPE);
        p.time = c->int64(PTR_TIME);
        ptrs->push_back(p);
      });
}

// Adds an event unless the job log already has one with this event id, which gives 2. The same id
// under another job log is no duplicate. Unlike the pointers, events are checked with a query on
// each call.
int WorkFlowState::addEvent(const char* jobLogId, const char* nodeId, int instance, const char* nodeType,
                            const char* name, const char* data, int64_t eventId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_EVENT_SELECT];
  WfsBinder b{q};
  if (!b.text(jobLogId).i64(eventId).ok) return lastError = q->lastError(), 1;
  int64_t rows = 0;
  SqlwCursor* c = q->queryAll(&rows);
  if (c == nullptr) return lastError = q->lastError(), 1;
  // The number of rows is enough for the check, so the cursor is closed before the insert.
  c->release();
  if (rows > 0) {
    setMessage(1661, name == nullptr ? "" : name, (long long)eventId, nodeId == nullptr ? "" : nodeId, instance);
    return 2;
  }
  SqlwStatement* s = statements[S_EVENT_INSERT];
  WfsBinder i{s};
  // The values follow the column order of the event table, where the event id comes before the
  // node type.
  if (!i.i64(now_seconds()).text(jobLogId).text(nodeId).i32(instance).text(name).text(data).i64(eventId)
           .text(nodeType).ok ||
      !s->execute())
    return lastError = s->lastError(), 1;
  return 0;
}

// Sorted by event id and not by arrival: events added as 7 and then 3 are listed as 3, 7.
int WorkFlowState::listEvents(const char* jobLogId, std::vector<WorkFlowStateEvent>* events) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT " WFS_EVENT_COLUMNS " FROM \"%s\" WHERE JLID = ? ORDER BY EVID", k_event);
  return eachRow(
      sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
      [&](SqlwCursor* c) {
        WorkFlowStateEvent e;
        e.jobLogId = jobLogId;
        e.eventId = c->int64(EV_EVID);
        e.nodeId = c->text(EV_NID);
        e.instance = c->int32(EV_NINST);
        e.nodeType = c->text(EV_NTYPE);
        e.name = c->text(EV_NAME);
        e.data = c->text(EV_DATA);
        e.time = c->int64(EV_TIME);
        events->push_back(e);
      });
}

// Stores a job document once per job id and text and gives its row id. A second call with the same
// pair returns the existing row, so several job logs can share it; a changed text gets a new row
// and the old one stays.
int WorkFlowState::storeJobFile(const char* jobIdIn, const char* text, int64_t* rowId) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_JOBFILE_SELECT];
  WfsBinder b{q};
  if (!b.text(jobIdIn).text(text).ok) return lastError = q->lastError(), 1;
  SqlwCursor* c = q->query();
  if (c == nullptr) return lastError = q->lastError(), 1;
  int step = c->next();
  if (step == SQLW_ROW) {
    if (rowId != nullptr) *rowId = c->int64(JF_ID);
    c->release();
    return 0;
  }
  if (step != SQLW_END) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  c->release();
  SqlwStatement* s = statements[S_JOBFILE_INSERT];
  WfsBinder i{s};
  if (!i.text(jobIdIn).text(text).ok || !s->execute()) return lastError = s->lastError(), 1;
  if (rowId != nullptr) *rowId = database->lastInsertRowId();
  return 0;
}

int WorkFlowState::getJobFile(int64_t rowId, VqbString* text) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_JOBFILE_SELECT_ID];
  // Parameters are counted from 0 here, while SQLite's own bind functions count from 1.
  if (!q->bindInt64(0, rowId)) return lastError = q->lastError(), 1;
  SqlwCursor* c = q->query();
  if (c == nullptr) return lastError = q->lastError(), 1;
  int step = c->next();
  int rc = 0;
  if (step == SQLW_ROW) {
    if (text != nullptr) *text = c->text(JF_JOB);
  } else if (step == SQLW_END) {
    rc = -1;
  } else {
    lastError = c->lastError(), rc = 1;
  }
  c->release();
  return rc;
}

// Reads a job variable. Under WFS_JOB_KEY the stored value is the row id of a job document, and
// the caller gets the document's text in its place: a stored "12" returns the text of row 12.
int WorkFlowState::getJobVar(const char* jobLogId, const char* key, VqbString* value, int* valueType) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  SqlwStatement* q = statements[S_JOBVAR_SELECT];
  WfsBinder b{q};
  if (!b.text(jobLogId).text(key).ok) return lastError = q->lastError(), 1;
  SqlwCursor* c = q->query();
  if (c == nullptr) return lastError = q->lastError(), 1;
  int step = c->next();
  if (step == SQLW_END) return c->release(), -1;
  if (step != SQLW_ROW) {
    lastError = c->lastError();
    c->release();
    return 1;
  }
  VqbString val = c->text(JV_VAL);
  int type = c->int32(JV_VTYPE);
  c->release();
  if (key != nullptr && strcmp(key, WFS_JOB_KEY) == 0) {
    int64_t id = 0;
    if (!job_row_id(val.c_str(), &id)) return lastError.format("job document reference '%s' is not a row id", val.c_str()), 1;
    VqbString doc;
    int rc = getJobFile(id, &doc);
    // A missing document is turned into the error 1. Passing on -1 would say that the variable
    // does not exist, and setJobVar would then insert a second row for it.
    if (rc == -1) lastError.format("job document %lld is missing", (long long)id);
    if (rc != 0) return 1;
    val = doc;
  }
  if (value != nullptr) *value = val;
  if (valueType != nullptr) *valueType = type;
  return 0;
}

// Uses getJobVar to choose between insert and update, which also covers the check for an open
// database. As that call resolves the job document as well, a reference that cannot be followed
// stops the write with 1.
int WorkFlowState::setJobVar(const char* jobLogId, const char* jobIdIn, const char* key, const char* value,
                             int valueType) {
  int rc = getJobVar(jobLogId, key, nullptr, nullptr);
  if (rc == 1) return 1;
  VqbString written = value;
  if (key != nullptr && strcmp(key, WFS_JOB_KEY) == 0) {
    int64_t id = 0;
    // The document is stored first, because the variable's row needs its id. If the document lands
    // in row 12, the variable is written as "12".
    if (storeJobFile(jobIdIn, value, &id) != 0) return 1;
    written.assignInt(id);
  }
  if (rc == -1) {
    SqlwStatement* s = statements[S_JOBVAR_INSERT];
    WfsBinder b{s};
    // A null value is passed on as a null pointer, which keeps it distinct from an empty text.
    if (!b.i64(now_seconds()).text(jobLogId).text(jobIdIn).text(key).text(written.isNull() ? nullptr : written.c_str())
             .i32(valueType).ok ||
        !s->execute())
      return lastError = s->lastError(), 1;
    return 0;
  }
  SqlwStatement* s = statements[S_JOBVAR_UPDATE];
  WfsBinder b{s};
  if (!b.i64(now_seconds()).text(written.isNull() ? nullptr : written.c_str()).text(jobLogId).text(key).ok ||
      !s->execute())
    return lastError = s->lastError(), 1;
  return 0;
}

// Lists the variables of a job log by row id, with the job document's text in place of its
// reference, as getJobVar does for one variable.
int WorkFlowState::listJobVars(const char* jobLogId, std::vector<WorkFlowStateJobVar>* vars) {
  if (database == nullptr) return lastError = "WorkFlow State was not initialized", 1;
  VqbString sql;
  sql.format("SELECT " WFS_JOBVARS_COLUMNS " FROM \"%s\" WHERE JLID = ? ORDER BY ID", k_jobvars);
  /* The rows first, so that reading a job document does not run inside
  ** this query. */
  std::vector<WorkFlowStateJobVar> rows;
  int rc = eachRow(
      sql, [&](WfsBinder& b) { return b.text(jobLogId).ok; },
      [&](SqlwCursor* c) {
        WorkFlowStateJobVar v;
        v.jobLogId = jobLogId;
        v.key = c->text(JV_KEY);
        v.value = c->text(JV_VAL);
        v.valueType = c->int32(JV_VTYPE);
        v.time = c->int64(JV_TIME);
        rows.push_back(v);
      });
  if (rc != 0) return rc;
  // The variables are handed over one at a time, so if a document cannot be read, those before it
  // are already in vars when 1 is returned.
  for (WorkFlowStateJobVar& v : rows) {
    if (v.key.str() == WFS_JOB_KEY) {
      int64_t id = 0;
      VqbString doc;
      if (!job_row_id(v.value.c_str(), &id))
        return lastError.format("job document reference '%s' is not a row id", v.value.c_str()), 1;
      int found = getJobFile(id, &doc);
      if (found == -1) lastError.format("job document %lld is missing", (long long)id);
      if (found != 0) return 1;
      v.value = doc;
    }
    vars->push_back(v);
  }
  return 0;
}
