/*
** The state file of a workflow run: one SQLite database in a state
** directory of its own, holding the node keys and checkpoint stamps, the
** execution pointers, the events, the job variables and the job documents of
** a run and of its embedded sub-jobs (each row keyed by the job log id).
**
** Results: 0 success, 1 failure (the text in lastError and, where one is
** taken, in the caller's error text), -1 not found, 2 already exists. The
** "Locked" forms take the state lock, do nothing and answer 0 while writes
** are suspended, and copy lastError into the caller's text.
**
** Batches. What one step of a run writes (a node's start, its completion,
** a context's move) is one transaction of the file, so that a run cut off
** at any moment leaves either all of a step or none of it: a thread opens
** a batch (beginBatch, WorkFlowStateBatch), its locked writes are kept in
** order, and the outermost commit writes them under the state lock between
** BEGIN and COMMIT. Kept writes of one key of one node instance between two
** of its stamps fold into one, as putKey would leave the rows; so do
** repeated writes of a context's state and of a job variable. The file is
** in WAL mode with synchronous NORMAL: a process killed at any moment
** leaves every committed transaction in it (the kill test restores runs cut
** off anywhere); only a crash of the system may lose the last ones, never
** half of one. The log is written back into the database (with the two
** syncs that costs) mostly by a thread of the state's own, beside the
** writes, once a run has committed a few hundred transactions.
**
** The state is written in files by concept: the file as a whole
** (wf_state.cc), its schema and statements (wf_state_schema.cc, with
** wf_state_schema.h shared by these files alone), the records of its
** tables (wf_state_records.cc), the locked forms and batches
** (wf_state_batch.cc) and the log's write-back (wf_state_writeback.cc).
** Tested by wf_state_test.cc.
*/
#ifndef WORKFLOW_EXEC_WF_STATE_H
#define WORKFLOW_EXEC_WF_STATE_H

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <mutex>
#include <vector>

#include "baseclass.h"

class SqlwDatabase;
class SqlwStatement;
class SqlwCursor;
class VqWorkTableManager;
struct WorkFlowStateWrite;
class WfsLogWriteBack;
struct WfsBinder;

/* Stops a state's write-back thread and deletes it (wf_state_writeback.cc). */
struct WfsLogWriteBackEnd {
  void operator()(WfsLogWriteBack* writeBack) const;
};

/* The number of prepared statements of a state. */
#define WFS_STATEMENT_COUNT 20

/* The key of a checkpoint stamp row, of the job document variable and of
** the node key that counts started instances. */
#define WFS_STAMP_KEY "_CStamp_"
#define WFS_JOB_KEY "__WFS_JOB__"
#define WFS_START_TIME_KEY "__START_TIME"
/* The engine's row (use type 3) of an ended exec node's child slot: the
** link its context leaves on, which a restore that finds the node ended
** and its context still there follows. */
#define WFS_SLOT_KEY "__WFS_SLOT__"

/* The name a new state file is made under before it is renamed to its
** own (the state file's name with this after it). */
#define WFS_NEW_SUFFIX ".new"

/* The size of the log, in pages, at which the writer writes it back itself
** (its automatic checkpoint) and the log then starts again from its head. */
#define WFS_LOG_CHECKPOINT_PAGES 4096

/* The job document that create writes into a new state file, under the
** job variable "__WFS_JOB__" of the job log id. */
struct WorkFlowStateDocument {
  const char* jobLogId;
  const char* text;
};

/* A node key (getCheckpointKeys). */
struct WorkFlowStateKeyVal {
  VqbString jobLogId;
  VqbString nodeId;
  int instance = 0;
  VqbString key;
  VqbString value;
  int valueType = 0;
  int useType = 0;
  int metric = 0;
  int checkpoint = -1;
  int64_t time = 0;
};

/* An execution pointer (listExecPtrs). */
struct WorkFlowStateExecPtr {
  VqbString jobLogId;
  VqbString nodeId;
  int instance = 0;
  VqbString parentNodeId;
  int parentInstance = 0;
  int state = 0;
  int moveType = 0;
  int childMoveType = 0;
  int64_t time = 0;
};

/* A recorded event (listEvents); id and time are 64-bit as stored. */
struct WorkFlowStateEvent {
  VqbString jobLogId;
  int64_t eventId = 0;
  VqbString nodeId;
  int instance = 0;
  VqbString nodeType;
  VqbString name;
  VqbString data;
  int64_t time = 0;
};

/* A job variable (listJobVars). */
struct WorkFlowStateJobVar {
  VqbString jobLogId;
  VqbString key;
  VqbString value;
  int valueType = 0;
  int64_t time = 0;
};

class WorkFlowState {
 public:
  WorkFlowState();
  ~WorkFlowState();
  WorkFlowState(const WorkFlowState&) = delete;
  WorkFlowState& operator=(const WorkFlowState&) = delete;

  /* A new state directory inside baseDir and a new state file in it, with
  ** the job document when one is given. The file is made whole under
  ** another name and renamed: a kill leaves it whole or leaves none. On a
  ** failure nothing is left and the text (never empty) tells why. */
  int create(const char* baseDir, const char* dirTag, const char* jobId, const char* description, int mode,
             const char* repository, bool keepSharedOutputPath, VqbString* errorText,
             const WorkFlowStateDocument* document = nullptr);
  /* Opens and checks a state file; a null expectedJobId accepts any job. */
  int open(const char* path, const char* expectedJobId, VqbString* errorText);
  /* A new state in a new directory with this state's content; null on a
  ** failure. The caller owns the result. */
  WorkFlowState* copy(const char* baseDir, const char* dirTag, const char* description, int mode,
                      const char* repository, VqbString* errorText);
  /* Drops the work tables, closes and deletes the state's files. */
  int remove(VqbString* errorText);

  VqbString getPath() const { return path; }
  VqbString getStateId() const { return stateId; }
  VqbString getJobId() const { return jobId; }
  VqbString getRepository() const { return repository; }
  VqbString getLastError() const { return lastError; }
  int getMode() const { return mode; }

  void suspendWrites();
  void resumeWrites();

  /* Failed writes. The first write that the file does not take (a failed
  ** statement or commit, a full disk) stops the state's writes: from then
  ** on every write answers 1 with that failure's text and the file keeps
  ** the last step it took, as a kill would have left it, so that a
  ** restore never finds a later step without an earlier one. writeFailed
  ** tells whether it happened, with its text. */
  bool writeFailed(VqbString* reason = nullptr) const;
  /* Records in the file that its run stopped because a write failed, the
  ** reason (at most 1000 bytes), as one small transaction even after the
  ** writes stopped; a restore reads it back (failedMark). Null clears the
  ** mark (a restored run that goes on). 0, or 1 with the text. */
  int markFailed(const char* reason, VqbString* errorText);
  /* The mark that open read, or the null text when the file has none. */
  VqbString failedMark() const { return failedMark_; }

  /* Opens a batch on the calling thread (nested calls count). While it is
  ** open this thread's locked writes answer 0 at once and are kept. */
  void beginBatch();
  /* Closes one level; the outermost writes what was kept as one
  ** transaction. 0, or the first failure with its text in errorText (when
  ** given) and lastError: a SQL failure rolls the whole transaction back,
  ** a refused write (2, -1) leaves out only itself. */
  int commitBatch(VqbString* errorText);
  /* Writes what the thread keeps so far as one transaction and keeps the
  ** batch open: called before a thread hands work on to another, so that
  ** the other's writes come after these in the file. Answers as
  ** commitBatch; 0 when no batch is open. */
  int flushBatch(VqbString* errorText);
  /* Whether the calling thread keeps a batch of this state open. */
  bool inBatch() const;

  /* Node keys and checkpoint stamps. */
  int putKey(const char* jobLogId, const char* nodeId, int instance, const char* key, const char* value,
             int valueType, int useType, int metric);
  int putCheckpointStamp(const char* jobLogId, const char* nodeId, int instance, int flag);
  int findKey(const char* jobLogId, const char* nodeId, int instance, const char* key, int useType,
              VqbString* value, int* valueType = nullptr, int* checkpoint = nullptr, int64_t* rowId = nullptr);
  int getLastStamp(const char* jobLogId, const char* nodeId, int instance, int* count = nullptr,
                   int64_t* rowId = nullptr, int* flag = nullptr);
  int findStampId(const char* jobLogId, const char* nodeId, int instance, int stampNumber, int64_t* rowId);
  int getCheckpointKeys(const char* jobLogId, const char* nodeId, int instance,
                        std::vector<WorkFlowStateKeyVal>* keys, int* checkpoint);
  int getMaxInstance(const char* jobLogId, const char* nodeId, int* instance);

  /* Execution pointers. */
  int addExecPtr(const char* jobLogId, const char* nodeId, int instance, const char* parentNodeId,
                 int parentInstance, int state, int moveType, int childMoveType);
  int moveExecPtr(const char* jobLogId, const char* fromNodeId, int fromInstance, const char* toNodeId,
                  int toInstance);
  int deleteExecPtr(const char* jobLogId, const char* nodeId, int instance);
  int updateExecPtrState(const char* jobLogId, const char* nodeId, int instance, int state, int moveType,
                         int childMoveType);
  int listExecPtrs(const char* jobLogId, std::vector<WorkFlowStateExecPtr>* ptrs);

  /* Events. */
  int addEvent(const char* jobLogId, const char* nodeId, int instance, const char* nodeType, const char* name,
               const char* data, int64_t eventId);
  int listEvents(const char* jobLogId, std::vector<WorkFlowStateEvent>* events);

  /* Job variables and job documents. */
  int setJobVar(const char* jobLogId, const char* jobId, const char* key, const char* value, int valueType);
  int getJobVar(const char* jobLogId, const char* key, VqbString* value, int* valueType = nullptr);
  int listJobVars(const char* jobLogId, std::vector<WorkFlowStateJobVar>* vars);
  int storeJobFile(const char* jobId, const char* text, int64_t* rowId);
  int getJobFile(int64_t rowId, VqbString* text);
  /* getJobVar under the state lock. */
  int readValue(const char* jobLogId, const char* key, VqbString* value, int* valueType = nullptr);

  /* The locked forms of the writing operations. */
  int putKeyLocked(const char* jobLogId, const char* nodeId, int instance, const char* key, const char* value,
                   int valueType, int useType, int metric, VqbString* errorText);
  int putCheckpointStampLocked(const char* jobLogId, const char* nodeId, int instance, int flag,
                               VqbString* errorText);
  int addExecPtrLocked(const char* jobLogId, const char* nodeId, int instance, const char* parentNodeId,
                       int parentInstance, int state, int moveType, int childMoveType, VqbString* errorText);
  int moveExecPtrLocked(const char* jobLogId, const char* fromNodeId, int fromInstance, const char* toNodeId,
                        int toInstance, VqbString* errorText);
  int deleteExecPtrLocked(const char* jobLogId, const char* nodeId, int instance, VqbString* errorText);
  /* Writes while writes are suspended too. */
  int updateExecPtrStateLocked(const char* jobLogId, const char* nodeId, int instance, int state, int moveType,
                               int childMoveType, VqbString* errorText);
  int addEventLocked(const char* jobLogId, const char* nodeId, int instance, const char* nodeType,
                     const char* name, const char* data, int64_t eventId, VqbString* errorText);
  int setJobVarLocked(const char* jobLogId, const char* jobId, const char* key, const char* value, int valueType,
                      VqbString* errorText);

 private:
  bool createTables();
  bool prepareStatements();
  void releaseStatements();

  int queryPriv(const char* condition, SqlwCursor** cursor);
  void dropWorkTables();
  bool copyWorkTable(VqWorkTableManager* oldManager, const char* value, VqWorkTableManager* newManager,
                     VqbString* newValue, VqbString* errorText);
  /* The state directory: the parent directory of path. */
  VqbString directory() const;
  /* A locked write: kept when the thread has a batch open, else applied
  ** under the lock unless writes are suspended (always when it writes even
  ** then), copying lastError into errorText. */
  int submit(WorkFlowStateWrite&& write, VqbString* errorText);
  /* One write through its unlocked body; the lock is held. */
  int apply(const WorkFlowStateWrite& write);
  /* Writes kept writes as one transaction; the lock is held. */
  int writeBatch(std::vector<WorkFlowStateWrite>& writes);
  /* lastError = text, into errorText when given; answers 1. */
  int fail(VqbString* errorText, const char* text);
  /* Catalogue message number into lastError and errorText; answers 1. */
  int failMessage(VqbString* errorText, int number, ...);
  void setMessage(int number, ...);

  /* The first failed write, after which no write is made (the lock
  ** guards it), and the mark read at open. */
  bool writesStopped_ = false;
  VqbString writeFailure_;
  VqbString failedMark_;
  /* Stops the writes with text as the reason (the lock is held). */
  void stopWrites(const VqbString& text);
  /* A write refused after the writes stopped: 1 with the reason. */
  int refusedWrite();
  int mode;
  VqbString path;
  VqbString lastError;
  VqbString stateId;
  VqbString jobId;
  VqbString repository;
  SqlwDatabase* database;
  SqlwStatement* statements[WFS_STATEMENT_COUNT];
  std::unique_ptr<std::mutex> lock;
  int suspendCount;
  /* What the object knows of a node instance's key rows, read once and
  ** then kept as it writes them, so that a key write is one statement: the
  ** newest row of each key and use type, and the instance's stamps. It is
  ** forgotten on any failure (and when it has grown large); an update that
  ** finds its row gone behind the object's back reads the rows again. */
  struct InstanceRows {
    std::unordered_map<std::string, int64_t> keys; /* key, '\0', use type -> newest row id */
    int stamps = 0;
    int64_t stampRowId = 0;
  };
  /* The rows of a node instance, read from the file the first time; null
  ** with lastError on a failure. */
  InstanceRows* instanceRows(const char* jobLogId, const char* nodeId, int instance);
  void forgetRows() { known.clear(), pointers.clear(); }
  std::unordered_map<std::string, InstanceRows> known;
  /* The node instances at which execution pointers stand, by job log id,
  ** read once per job log id and kept as the object writes them. */
  std::unordered_set<std::string>* pointersOf(const char* jobLogId);
  std::unordered_map<std::string, std::unordered_set<std::string>> pointers;
  SqlwStatement* instanceSelect = nullptr;
  /* The transaction statements of a batch, prepared at its first commit. */
  SqlwStatement* beginStatement = nullptr;
  SqlwStatement* commitStatement = nullptr;
  /* Counts a committed transaction; every so many, the log is written
  ** back beside the writes. */
  void committed();
  /* Stops the write-back (before the database closes). */
  void stopWriteBack();
  std::unique_ptr<WfsLogWriteBack, WfsLogWriteBackEnd> writeBack;
  /* The statements of the reads, prepared once by their text: a statement
  ** in use when its text is asked for again is prepared anew for the time
  ** of the use (a read inside a read). */
  struct PreparedEntry {
    SqlwStatement* statement;
    bool inUse;
  };
  std::unordered_map<std::string, PreparedEntry> preparedBySql;
  class Prepared {
   public:
    Prepared(WorkFlowState* owner, const VqbString& sql); /* null get() with lastError */
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    SqlwStatement* get() const { return statement_; }

   private:
    SqlwStatement* statement_ = nullptr;
    PreparedEntry* entry_ = nullptr;
  };
  /* Runs the query sql bound by bind and hands every row to row; 0, or 1
  ** with lastError. */
  int eachRow(const VqbString& sql, const std::function<bool(WfsBinder&)>& bind,
              const std::function<void(SqlwCursor*)>& row);
};

/* A batch of state for one scope; a null state makes none. commit ends it
** early with commitBatch's answer, the end of the scope otherwise. */
class WorkFlowStateBatch {
 public:
  explicit WorkFlowStateBatch(WorkFlowState* state) : state_(state) {
    if (state_ != nullptr) state_->beginBatch();
  }
  ~WorkFlowStateBatch() { commit(nullptr); }
  WorkFlowStateBatch(const WorkFlowStateBatch&) = delete;
  WorkFlowStateBatch& operator=(const WorkFlowStateBatch&) = delete;
  int commit(VqbString* errorText) {
    WorkFlowState* state = state_;
    state_ = nullptr;
    return state != nullptr ? state->commitBatch(errorText) : 0;
  }

 private:
  WorkFlowState* state_;
};

/* Every file named name + ".wfs" in the direct sub-directories of baseDir,
** with its modification time (0 when it cannot be had). 0, or the file
** library's code with its description in errorText when a directory cannot
** be opened. */
int listStateFiles(const char* baseDir, const char* name, std::vector<VqbString>* paths,
                   std::vector<int64_t>* times, VqbString* errorText);

/* The event table "wfs_event" with its index, as the state file has it,
** made in db: the event dispatcher's overflow store is one such table.
** false with the database's error text. WFS_EVENT_INSERT and
** WFS_EVENT_RANGE_SELECT are its insert (TIME, JLID, NID, NINST, NAME,
** DATA, EVID, NTYPE) and its select of an id range (EVID >= ? AND
** EVID <= ?). */
bool wfsCreateEventTable(SqlwDatabase* db);
#define WFS_EVENT_INSERT "INSERT INTO \"wfs_event\" VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)"
#define WFS_EVENT_RANGE_SELECT "SELECT * FROM \"wfs_event\" WHERE EVID >= ? AND EVID <= ?"

#endif /* WORKFLOW_EXEC_WF_STATE_H */
