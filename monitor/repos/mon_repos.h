/*
** The monitoring library's one door to its stored data: MonitorRepository
** with its virtual operations in slot order (implemented by the back ends),
** the prepared statement MonitorRepositoryStatement, the in-memory cursor
** MrCacheCursor that makes the back ends' cursors re-readable, the factory
** MonitorRepository::open and getOsUserName. The non-virtual operations
** hold the SQL of the schema and are written once against the virtual ones,
** one file per object of the schema: mon_repos_rules.cc (rules, fields and
** their sets), mon_repos_tasks.cc, mon_repos_executions.cc (with the row
** log), mon_repos_metrics.cc (custom and historic metrics), beside
** mon_repos_ids.cc (the id counters), mon_repos_bulk.cc (the bulk
** inserter) and mon_repos_resources.cc (the resource manager's objects).
**
** "params" in an operation is a parameter count followed by that many
** pointers to VqbDatavar values, bound to the statement's "?" markers in
** order. Every operation that fails leaves its reason in the last error.
** Tested by mon_repos_test.cc.
*/
#ifndef MONITOR_REPOS_MON_REPOS_H
#define MONITOR_REPOS_MON_REPOS_H

#include <stdarg.h>

#include <set>
#include <vector>

#include "baseclass.h"
#include "repoadmin.h"
#include "vqmon.h"

/* The catalogue component of the repository's messages. */
#define MON_REPOS_COMPONENT "Monitor Repository"

/* Flags of MonitorRepository::open. */
#define MON_OPEN_DATA_SOURCE 1   /* a data source: location and qualifier */
#define MON_OPEN_FILE 2          /* a SQLite file at the location */
#define MON_OPEN_CREATE_FILE 4   /* create the SQLite file first, then open it */
#define MON_OPEN_SKIP_VERSION 8  /* accept any schema version */

/* The schema version this library reads and writes. */
#define MON_SCHEMA_VERSION 8

class MrBulkInsert;
class MonitorRepositoryStatement;
class MrCacheCursor;
class MonitorRepository;

/* One level of a threshold: bounds on the scale 0 to 100, each inclusive
** or not, and the level's value. */
struct ThresholdLevel {
  VqbString name;
  int low = 0;
  bool lowInclusive = false;
  int high = 0;
  bool highInclusive = false;
  int value = 0;
};

/* ---- the bulk facilities of a data-access connection. A data-access back
** end's getConnection answers an MrDataConnection; bulk kind 1 has a
** statement inserter, kind 2 a result-set inserter, any other kind none. */
class MrBatchInserter {
 public:
  virtual bool declareColumn(int column, int type, int size, int flags) = 0;
  virtual bool setValue(int row, int column, const VqbDatavar& value) = 0;
  virtual bool executeBatch() = 0;
  virtual VqbString getLastError() = 0;
  virtual void release() = 0;

 protected:
  virtual ~MrBatchInserter() = default;
};

class MrResultSetInserter {
 public:
  virtual bool setValue(int column, const VqbDatavar& value) = 0;
  virtual bool addRow() = 0;
  virtual bool flush() = 0;
  virtual VqbString getLastError() = 0;
  virtual void release() = 0;

 protected:
  virtual ~MrResultSetInserter() = default;
};

class MrDataConnection {
 public:
  virtual int getBulkKind() = 0;
  /* The inserter of an INSERT statement, rowsPerBatch rows a batch; none
  ** with the connection's error text. */
  virtual MrBatchInserter* createBatchInserter(const VqbString& insert, int rowsPerBatch) = 0;
  /* The inserter over the result set of an empty query of the columns. */
  virtual MrResultSetInserter* createResultSetInserter(const VqbString& query, int rowsPerBatch) = 0;
  virtual VqbString getLastError() = 0;

 protected:
  virtual ~MrDataConnection() = default;
};

/* Writes many rows of one table in batches of MONITOR/BULK_ROW_SIZE rows:
** through the connection's inserters when it has them, otherwise through a
** prepared statement whose buffered rows are written in one repository
** transaction per batch. Texts longer than their column's declared size
** (in characters) are cut at the last whole character.
**
** Groups. Table rows that must reach the table together (the pieces of
** one logged row) are set between beginGroup and endGroup: a batch ends
** only between groups, so a kill leaves whole groups or none. The fallback
** path's buffer grows for a group longer than a batch; a connection's
** inserter holds at most a batch, so a group longer than that is written
** in batches of its own. */
class MrBulkInsert {
 public:
  MrBulkInsert() = default;
  /* Opens the inserter for the qualified table and its column list; false
  ** with the reason in getLastError (the record is then destroyed by the
  ** caller). */
  bool open(const VqbString& table, const VqbString& columns, MonitorRepository* repository,
            int columnCount);
  bool declareColumn(int column, int type, int size);
  /* Sets a value of the row being filled; a column outside the declared
  ** ones is refused. */
  bool setValue(int column, const VqbDatavar& value);
  /* Ends the row being filled; between groups a full batch is written. */
  bool endRow();
  /* Opens a group of rows; the rows of a group still open are dropped
  ** (they belong to a group whose writer gave up). */
  void beginGroup();
  /* Closes the open group: its rows join the batch, which is written when
  ** it is full. false with the reason in getLastError; the rows stay
  ** buffered then and the next write tries them again. */
  bool endGroup();
  VqbString getLastError() const { return lastError_; }
  /* Frees the record and everything it owns. */
  void destroy();

 private:
  friend class MonitorRepository;
  ~MrBulkInsert();

  MonitorRepositoryStatement* statement_ = nullptr; /* the fallback's prepared INSERT */
  int rowCount_ = 0;                                /* rows set since the last batch */
  int columnCount_ = 0;
  int rowsPerBatch_ = 0;
  std::vector<VqbDatavar> values_;                  /* fallback: rowsPerBatch x columnCount */
  VqbString lastError_ = "";
  MonitorRepository* repository_ = nullptr;         /* not owned */
  std::vector<int> columnSizes_;                    /* declared sizes, 0 until declared */
  MrBatchInserter* batchInserter_ = nullptr;        /* kind 1 */
  MrResultSetInserter* resultSetInserter_ = nullptr; /* kind 2 */
  bool grouping_ = false;                           /* a group is open */
  int groupRows_ = 0;                               /* rows ended in the open group */
  std::vector<VqbDatavar> staged_;                  /* an inserter's open group, row after row */
  int batchRows_ = 0;                               /* rows in the result-set inserter's batch */

  /* Hands the open group's staged rows to the connection's inserter. */
  bool passStagedRows();
  /* Hands the staged rows of a group to the connection's inserter, a
  ** batch written whenever it is full. */
  bool passRows();
  bool stagesGroups() const { return batchInserter_ != nullptr || resultSetInserter_ != nullptr; }
};

/* The rows per batch of a bulk insert: MONITOR/BULK_ROW_SIZE, 1000 when it
** is absent or no number, at least 1 and at most 1 000 000 (the buffer of a
** batch is allocated whole). */
int mrBulkRowsPerBatch();

/* A prepared statement of one repository; the caller owns it and gives it
** back with release. */
class MonitorRepositoryStatement {
 public:
  /* Declares the type and size of a parameter (index from 0). */
  virtual bool declareParameter(int index, int type, int size) = 0;  /* slot 0 */
  virtual bool bind(int index, const VqbDatavar& value) = 0;        /* slot 1 */
  /* Runs the statement once with the bound values. */
  virtual bool execute() = 0;                                       /* slot 2 */
  virtual VqbString getLastError() = 0;                             /* slot 3 */
  virtual void release() = 0;                                       /* slot 4 */

 protected:
  virtual ~MonitorRepositoryStatement() = default;
};

class MonitorRepository {
 public:
  /* Opens a repository by flags (MON_OPEN_*): none with error on failure. */
  static MonitorRepository* open(int flags, const VqbString& location, const VqbString& text,
                                 VqbString& error);

  virtual ~MonitorRepository();                                                   /* slot 0 */
  /* Releases the connection and deletes the repository. */
  virtual void close();                                                           /* slot 1 */
  virtual VqbString qualifyName(const char* table, bool quoted) = 0;              /* slot 2 */
  virtual VqbString getSchema() = 0;                                              /* slot 3 */
  virtual bool beginTransaction() = 0;                                            /* slot 4 */
  virtual bool endTransaction(bool commit) = 0;                                   /* slot 5 */
  /* The next id of the counter (a table name): 1 for a new counter. */
  virtual bool nextUniqueId(const char* counter, VqbDatavar* id);                 /* slot 6 */
  virtual DmonCursor* openQuery(bool longTexts, const VqbString& sql, int count, ...) = 0;  /* 7 */
  virtual bool execute(bool longTexts, const VqbString& sql, int* rows, int count, ...) = 0; /* 8 */
  virtual bool queryInt(bool longTexts, const VqbString& sql, int* out, int count, ...) = 0; /* 9 */
  virtual MonitorRepositoryStatement* prepare(const VqbString& sql) = 0;          /* slot 10 */
  virtual bool prepareExecutionInsert() = 0;                                      /* slot 11 */
  virtual void abandonExecutionInsert() = 0;                                      /* slot 12 */
  virtual bool needsJoinParentheses() = 0;                                        /* slot 13 */
  virtual int getSchemaVersion() = 0;                                             /* slot 14 */
  virtual VqbString getIdentifierQuote() = 0;                                     /* slot 15 */
  /* The data-access connection, or none. */
  virtual void* getConnection() = 0;                                              /* slot 16 */
  virtual bool createStandardMetricTable(int n, int g, const int* groupTypes, const int* groupSizes,
                                         int m, const int* metricTypes, const int* metricSizes) = 0;
  virtual bool createCustomMetricTable(int n, int g, const int* groupTypes, const int* groupSizes,
                                       int m, const int* metricTypes, const int* metricSizes) = 0;
  virtual bool createStandardMetricIndexes(int n, int g) = 0;                     /* slot 19 */
  virtual bool createCustomMetricIndexes(int n, int g) = 0;                       /* slot 20 */
  virtual bool dropStandardMetricIndexes(int n);                                  /* slot 21 */
  virtual bool dropCustomMetricIndexes(int n);                                    /* slot 22 */
  virtual bool dropStandardMetricTable(int n) = 0;                                /* slot 23 */
  virtual bool dropCustomMetricTable(int n) = 0;                                  /* slot 24 */
  /* A batch: the writes until endBatch reach the database in one physical
  ** transaction, while each transaction begun inside keeps its own meaning
  ** (its end commits or rolls back its own work, and only that). A batch is
  ** begun when no transaction is open; otherwise, and on a back end without
  ** batches, begin and end do nothing. endBatch commits; false with the
  ** reason in the last error, nothing of the batch written then. */
  virtual bool beginBatch() { return true; }                                      /* slot 25 */
  virtual bool endBatch() { return true; }                                        /* slot 26 */

  /* ---- small operations ---- */
  VqbString getLastError() const { return lastError_; }
  int getMaxTextLength() const { return maxTextLength_; }
  /* Where the repository is: its file, or its data source. */
  VqbString getLocation() const;
  void setSkipVersionCheck(bool skip) { skipVersionCheck_ = skip; }
  /* True for a data-access connection of data-source kind 17. */
  bool usesLowerCaseNames();
  /* The type text of a type code and size ("B", "I", "R", "S<size>", "D");
  ** false with text emptied for another code. */
  static bool formatHistoricType(int type, int size, VqbString& text);
  /* Reads a type text back (upper-cased first); false for another text. */
  static bool parseHistoricType(const VqbString& text, int* type, int* size);
  /* The grouping's HGMETA row. */
  DmonCursor* selectHistoricMeta(int grouping);
  /* The number of leading non-null GRP1..GRP5 of the grouping (0 without a
  ** row); false with message 1096 when the row cannot be read. */
  bool countHistoricGroupFields(int grouping, int* count);

  /* ---- reads: one statement each; none on failure with the reason in the
  ** last error. An id of -1 lists every row where the operation says so.
  ** Dates may be null (no condition); names and codes are bound. ---- */
  /* INFO's UUID, or the empty text. */
  VqbString& getRepositoryUuid(VqbString& uuid);
  /* Fills the field-name set with every FI_NAME. */
  bool loadFieldNames();
  /* Whether MFLD has a field of that name (compared exactly): what the
  ** list rewrites check each name with, one lookup of the name's key in
  ** place of loading every name; false with the reason in the last error. */
  bool fieldKnown(const VqbString& name, bool* known);
  /* Message 1087 when no task has the code. */
  bool findTaskIdByCode(const VqbString& code, int* id);
  /* The grouping of an execution, or -1. */
  int findHistoricMetaOfExecution(int execution);
  /* The grouping of the task's newest execution, -1 without one. */
  bool findLatestHistoricMetaOfTask(int task, int* grouping);
  DmonCursor* selectRule(int rule);
  DmonCursor* listRowRulesOfType(int rule);
  DmonCursor* findRulesByName(const VqbString& name);
  DmonCursor* listRulesOfRuleSet(int ruleSet);
  DmonCursor* listRulesOfCustomMetric(int metric);
  DmonCursor* listRulesOfField(const VqbString& field);
  DmonCursor* listRulesOfTask(int task);
  DmonCursor* listRulesOfDimension(int dimension);
  DmonCursor* getRuleDetails(int rule);
  DmonCursor* selectFieldDescription(const VqbString& field);
  DmonCursor* listFieldsOfFieldSet(int fieldSet);
  DmonCursor* listRuleFields(int rule);
  DmonCursor* listFieldSets(int fieldSet);
  DmonCursor* getFieldSetDetails(int fieldSet);
  DmonCursor* selectRuleSet(int ruleSet);
  DmonCursor* getRuleSetDetails(int ruleSet);
  DmonCursor* findCustomMetricsByName(const VqbString& name);
  DmonCursor* listCustomMetrics(int metric);
  DmonCursor* listCustomMetricsOfRule(int rule);
  DmonCursor* getCustomMetricDetails(int metric);
  DmonCursor* listCustomMetricFields(int metric);
  DmonCursor* listCustomMetricFieldMap(int metric, int rule, int place);
  DmonCursor* findTasksByName(const VqbString& name);
  DmonCursor* listTasks(int task);
  DmonCursor* listTasksOfRule(int rule);
  DmonCursor* listTasksOfCustomMetric(int metric);
  DmonCursor* listTasksOfField(const VqbString& field);
  DmonCursor* listTasksOfDimension(int dimension);
  DmonCursor* listTasksOfThreshold(int threshold);
  DmonCursor* getTaskDetails(int task);
  DmonCursor* listEventTypes();
  /* Every event of the task's rule, or those of one code (code not null). */
  DmonCursor* listTaskEvents(int task, int rule, const char* code);
  DmonCursor* findExecSourcesByName(const VqbString& name);
  DmonCursor* listExecSources(int source);
  DmonCursor* listExecutions(const VqbDate* start, const VqbDate* end, int task, bool descending);
  DmonCursor* listExecutionsOfReportGroup(int dashboard, const VqbDate* start, const VqbDate* end);
  DmonCursor* listExecutionsOfExecSource(int source, const VqbDate* start, const VqbDate* end);
  /* One row per rule with a trigger count of every finished execution. */
  DmonCursor* listExecutionHistory(const VqbDate* start, const VqbDate* end, bool descending,
                                   bool properties);
  DmonCursor* listTriggerCounts(int execution);
  /* The row log of an execution (rule -1: every rule) between the row ids
  ** first and last (-1: no bound), row 0 added or left out. */
  DmonCursor* listRowLog(int execution, int rule, int first, int last, bool includeRowZero);
  /* The last row id of every rule in the row log of an execution that has
  ** not ended (EX_NROWS null): RU_ID, MAX(RL_ROWID); no rows once it has. */
  DmonCursor* listOpenRowLogEnds(int execution);
  DmonCursor* listHistoricStandardMetricMap(int grouping);
  DmonCursor* listHistoricCustomMetricMap(int grouping);
  /* HSM<n> with g group and m metric columns, ordered by the groups. */
  DmonCursor* openHistoricStandardMetricData(int n, int g, int m);
  /* HCM<n> likewise; with g = 0 and m = 0 none without an error text. */
  DmonCursor* openHistoricCustomMetricData(int n, int g, int m);

  /* ---- inserts: an out id is set only after the row was written ---- */
  bool insertField(const VqbString& name, const VqbString& description);
  bool insertFieldSet(const VqbString& name, int* id);
  bool insertRuleSet(const VqbString& name, int* id);
  /* Refused with "Monitor Admin" 1385 when another rule has the name. */
  bool insertRule(const VqbString& name, const VqbString& type, const VqbString& expression,
                  const VqbString& groupBy, const VqbString& meta, const VqbString& user,
                  const VqbString& uuid, const VqbString& comment, const VqbString& display,
                  int folder, int* id);
  bool insertRuleCustomMetric(int metric, int rule, int place);
  bool insertRuleCustomMetricFieldMap(int metric, int rule, int place, const VqbString& metricField,
                                      const VqbString& kind, const VqbString& field);
  bool insertCustomMetric(const VqbString& name, const VqbString& preExpression,
                          const VqbString& expression, const VqbString& postExpression,
                          const VqbString& uuid, int* id);
  /* In a transaction of its own; refused with 1085 when another task has
  ** the code; tells the event manager of the new task. */
  bool insertTask(const VqbString& name, const VqbString& code, const VqbString& user, int folder,
                  const VqbString& comment, const VqbString& display, int* id);
  bool insertExecSource(int folder, const VqbString& uuid, const VqbString& user,
                        const VqbString& description, const VqbString& name, int* id);
  /* source and dashboard -1: none (the dashboard is then 1). */
  bool insertExecution(int task, const VqbDate& start, const VqbString& description, int source,
                       const VqbString& user, int dashboard, int* id);
  /* The grouping of g group fields (five at most are stored). */
  bool insertHistoricMeta(int execution, int* grouping, int g, const VqbString* names,
                          const int* types, const int* sizes);
  bool insertHistoricStandardMetricMap(int grouping, int fieldIndex, const VqbString& name, int type,
                                       int size);
  bool insertHistoricCustomMetricMap(int grouping, int column, const VqbString& outputName, int type,
                                     int size, int rule);

  /* ---- deletes with their dependent rows; each chain stops at its first
  ** failure and, where it has a transaction, rolls it back ---- */
  bool deleteField(const VqbString& name, bool force);
  bool deleteFieldSet(int fieldSet);
  bool deleteRule(int rule, bool force);
  bool deleteRuleSet(int ruleSet);
  bool deleteCustomMetric(int metric, bool force);
  bool deleteTask(int task);
  bool deleteExecSource(int source);
  /* The execution's rows, then its historic grouping and tables. */
  bool deleteExecution(int execution);
  bool deleteHistoricMeta(int grouping);
  bool deleteHistoricStandardMetricMap(int grouping);
  bool deleteHistoricCustomMetricMap(int grouping);
  bool deleteHistoricStandardMetrics(int grouping);
  bool deleteHistoricCustomMetrics(int grouping);

  /* ---- single-row updates (in the caller's transaction) ---- */
  bool updateRule(int rule, const VqbString& name, const VqbString& type, const VqbString& expression,
                  const VqbString& groupBy, const VqbString& meta, const VqbString& user,
                  const VqbString& comment, const VqbString& display);
  bool updateRuleSet(int ruleSet, const VqbString& name);
  bool updateFieldSet(int fieldSet, const VqbString& name);
  bool updateCustomMetric(int metric, const VqbString& name, const VqbString& preExpression,
                          const VqbString& expression, const VqbString& postExpression);
  bool updateExecSource(int source, const VqbString& description, const VqbString& name,
                        const VqbString& user);
  bool updateExecution(int execution, const VqbString& result, int rows);
  bool insertTriggerCount(int execution, int rule, int count);
  bool deleteRuleCustomMetricFieldMaps(int rule);
  bool deleteRuleCustomMetrics(int rule);

  /* ---- updates and list rewrites, each one transaction ---- */
  bool updateTask(int task, const VqbString& name, const VqbString& code, const VqbString& user,
                  const VqbString& comment, const VqbString& display);
  /* Renames the field and every reference to it. */
  bool updateField(const VqbString& oldName, const VqbString& newName, const VqbString& description);
  struct TaskRule {
    int rule, dimension, threshold;
    double weight;
  };
  struct TaskEvent {
    int rule;
    VqbString code, data;
  };
  struct MetricField {
    VqbString name, kind;
  };
  bool replaceTaskRules(int task, const std::vector<TaskRule>& rules);
  bool replaceTaskEvents(int task, const std::vector<TaskEvent>& events);
  bool replaceRuleSetMembers(int ruleSet, const std::vector<int>& rules);
  bool replaceFieldSetMembers(int fieldSet, const std::vector<VqbString>& fields);
  bool replaceRuleFields(int rule, const std::vector<VqbString>& fields);
  bool replaceCustomMetricFields(int metric, const std::vector<MetricField>& fields);

  /* ---- ids, bulk inserts and the writers of an execution ---- */
  bool flushBulkInsert(MrBulkInsert* insert);
  bool beginHistoricStandardMetrics(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                                    const int* metricTypes, const int* metricSizes);
  bool beginHistoricCustomMetrics(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                                  const int* metricTypes, const int* metricSizes);
  bool endHistoricStandardMetrics();
  bool endHistoricCustomMetrics();
  bool writeHistoricStandardMetricRow(int fieldIndex, int g, const VqbDatavar* groups, int m,
                                      const VqbDatavar* metrics);
  bool writeHistoricCustomMetricRow(int g, const VqbDatavar* groups, int m, const VqbDatavar* metrics);
  /* Opens the row log of the execution; *longest receives the longest
  ** RL_DATA text in characters. */
  bool beginRowLog(int execution, int* longest);
  /* One piece of a logged row: chunk 0 opens the row, lastChunk closes it,
  ** and the pieces of one row are written in one batch. */
  bool writeRowLog(int rule, int row, int chunk, const VqbString& text, bool lastChunk = true);
  bool endRowLog();

  /* ---- dimensions, dashboards and thresholds through the resource
  ** manager ("Monitor Exec" 3 without one) ---- */
  bool insertDimension(const VqbString& name, const VqbString& description, const VqbString& user,
                       const VqbString& uuid, int folder, int* id);
  bool insertReportGroup(const VqbString& name, const VqbString& description, int intervals, int hours,
                         int threshold, const VqbDate& date, const VqbString& user,
                         const VqbString& uuid, int folder, int* id);
  bool insertReportGroupMember(int dashboard, int dimension, int threshold, const VqbReal& weight);
  bool insertThreshold(const VqbString& name, const VqbString& description, const VqbString& user,
                       const VqbString& uuid, int folder, std::vector<ThresholdLevel> levels, int* id);
  bool deleteDimension(int dimension, int refuseInUse, int reserved);
  bool deleteReportGroup(int dashboard, int refuseInUse, int reserved);
  bool deleteReportGroupMember(int dashboard, int dimension);
  bool deleteThreshold(int threshold, int refuseInUse, int reserved);
  /* The manager's check; 497 without a manager. */
  bool checkResourceManager();
  bool updateDimension(int dimension, const VqbString& name, const VqbString& description,
                       const VqbString& user, int folder);
  bool updateReportGroup(int dashboard, const VqbString& name, const VqbString& description,
                         int intervals, int hours, int threshold, const VqbDate& date,
                         const VqbString& user, int folder);
  bool updateThreshold(int threshold, const VqbString& name, const VqbString& description,
                       const VqbString& user, int folder, const std::vector<ThresholdLevel>& levels);

  /* ---- the resource manager: each list is copied into an MrCacheCursor;
  ** none with the reason in the last error (the manager's own text when it
  ** answered none or false). ---- */
  DmonCursor* listDimensionRows(int dimension, const VqbString& filter);
  DmonCursor* selectReportGroup(int dashboard, const VqbString& filter);
  DmonCursor* selectThreshold(int threshold, const VqbString& filter);
  /* Callers pass the dashboard first and -1 second. */
  DmonCursor* listReportGroupMembers(int dashboard, int dimension);
  DmonCursor* listReportGroupResults(int dashboard, const VqbDate& start, const VqbDate& end);
  DmonCursor* openAllResourceCursor();
  DmonCursor* openExecutionResourceCursor(int execution, int id);
  DmonCursor* openResourceCursor();
  bool callExecutionResourceEx(int execution, int id, const VqbString& key, const VqbString& value, int flag);
  bool callExecutionResource(int execution, int id, const VqbString& key);
  bool callResource();

 protected:
  MonitorRepository() = default;
  /* Sets the last error to a catalogue message of the repository. */
  template <class... A>
  void setMessage(int number, const A&... args) {
    lastError_ = vqb_get_message(MON_REPOS_COMPONENT, number, __FILE__, __LINE__, args...);
  }
  /* Takes what an opened repository object gives: the object itself, its
  ** resource manager and its longest column text. */
  void adoptRepositoryObject(RepositoryObject* object);
  /* The counter's next id as an int into *id; false when it fails or
  ** gives null. */
  bool drawId(const char* counter, int* id);
  /* The manager, or none with "Monitor Exec" 3. */
  RepositoryResourceManager* resourceManagerOrFail();
  /* A historic writer's begin and end (standard or custom metrics). */
  bool beginMetricWriter(bool standard, int n, int g, const int* groupTypes, const int* groupSizes, int m,
                         const int* metricTypes, const int* metricSizes);
  bool endMetricWriter(bool standard);
  /* The name-taken check of the resource updates. */
  template <class List>
  bool resourceNameFree(List list, int id, const VqbString& name);

  /* The nesting rule of transactions that both back ends share. A begin:
  ** true when it is the outermost, which the back end then runs on its
  ** database (calling transactionBeginFailed when that fails). */
  bool transactionBegin(int& depth);
  void transactionBeginFailed(int& depth);
  /* An end: 1 for the outermost end, with *rollback set when it must roll
  ** back (asked for, or an inner level rolled back; *innerRolledBack says
  ** the latter); 0 for an inner end, which has nothing to run; -1 for an end
  ** without a begin (message 1065 or 1068 set, the depth stays 0). */
  int transactionEnd(int& depth, bool commit, bool* rollback, bool* innerRolledBack);

  /* ---- the state common to both back ends, in this order ---- */
  MrBulkInsert* rowLogInserter_ = nullptr;
  int rowLogNesting_ = 0;
  MrBulkInsert* standardMetricInserter_ = nullptr;
  int standardMetricNesting_ = 0;
  MrBulkInsert* customMetricInserter_ = nullptr;
  int customMetricNesting_ = 0;
  int rowLogExecution_ = 0;
  VqbString lastError_ = "";
  bool skipVersionCheck_ = false;
  int maxTextLength_ = 0;
  RepositoryObject* repositoryObject_ = nullptr;
  RepositoryResourceManager* resourceManager_ = nullptr;
  std::set<VqbString, bool (*)(const VqbString&, const VqbString&)> fieldNames_{
      [](const VqbString& a, const VqbString& b) { return a.compare(b, true) < 0; }};
  int dataSourceKind_ = 0; /* the data-access connection's kind; 0 on SQLite */
  VqbString counterSql_[3];  /* nextUniqueId's SELECT, UPDATE and INSERT, once made */

 private:
  bool innerRolledBack_ = false; /* an inner end rolled back the open transaction */
};

/* A complete in-memory copy of the rows of another cursor. */
class MrCacheCursor final : public DmonCursor {
 public:
  MrCacheCursor() = default;
  /* Copies the source's columns and its rows from its next one on: true at
  ** the source's end, false for a source without columns or on its error. */
  bool load(DmonCursor* source);
  bool load(RepositoryCursor* source);

  int next() override;
  int getColumnCount() override { return columnCount_; }
  VqbString getColumnName(int index) override;
  VqbString getString(int index) override;
  int getInt(int index) override;
  double getDouble(int index) override;
  bool isNull(int index) override;
  VqbDatavar getValue(int index) override;
  bool cacheRows() override { return true; }
  void release() override;
  bool reset() override {
    current_ = nullptr;
    return true;
  }

 private:
  struct Row {
    std::vector<VqbDatavar> values;
    Row* next = nullptr;
  };
  ~MrCacheCursor() override;
  template <class Source>
  bool loadFrom(Source* source);
  const VqbDatavar* cell(int index) const;

  Row* first_ = nullptr;                 /* head of the rows */
  Row* current_ = nullptr;               /* none before the first row and after the last */
  std::vector<VqbString> columnNames_;   /* one per column */
  int columnCount_ = 0;
  Row* last_ = nullptr;                  /* tail, for appending */
};

/* The name of the operating-system user of the process (effective user),
** the same on every call: looked up once per effective user, the empty
** text while no name is found. */
VqbString getOsUserName();

/* Splits a rule's group-by text at commas, each piece trimmed of blanks;
** an empty piece after the last comma ends the list, an empty piece
** before another one stays (and names no field). */
std::vector<VqbString> monSplitGroupBy(const VqbString& text);
/* An integer setting: its default when it is not set or is no number,
** else the number brought into [lowest, highest]. */
int monIntSetting(const char* key, int fallback, int lowest, int highest);
/* The most group-by fields a rule takes: MONITOR/MAX_GROUP_FIELDS
** (default 100), each a column of the historic tables of its runs. */
int monMaxGroupFields();

#endif /* MONITOR_REPOS_MON_REPOS_H */
