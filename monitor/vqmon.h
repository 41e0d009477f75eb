/*
** The public interface of the monitoring library libvqmon99.so: its
** interface classes, each with its virtual operations in slot order, and
** the library's exported functions (C linkage). Hosts build against this
** header alone; the base class types it uses (VqbString, VqbDatavar,
** VqbDate) are defined inline in platform/baseclass.h, so that a host needs
** no symbol beyond the exports. The interfaces and exports are added here
** as the library gains them.
*/
#ifndef MONITOR_VQMON_H
#define MONITOR_VQMON_H

#include "baseclass.h"

/* A row cursor of the monitoring library. next answers 1 when a row is
** current, 0 at the end and 2 on an error; columns are numbered from 0.
** Without a current row getString gives a null text, getInt 0, getDouble
** 0.0, isNull true and getValue a null value. The caller gives a cursor
** back with release, which deletes it. */
class DmonCursor {
 public:
  virtual ~DmonCursor() = default;                           /* slot 0 */
  virtual int next() = 0;                                    /* slot 1 */
  virtual int getColumnCount() = 0;                          /* slot 2 */
  virtual VqbString getColumnName(int index) = 0;            /* slot 3 */
  virtual VqbString getString(int index) = 0;                /* slot 4 */
  virtual int getInt(int index) = 0;                         /* slot 5 */
  virtual double getDouble(int index) = 0;                   /* slot 6 */
  virtual bool isNull(int index) = 0;                        /* slot 7 */
  virtual VqbDatavar getValue(int index) = 0;                /* slot 8 */
  /* Copies the remaining rows into memory: the cursor can then be reset. */
  virtual bool cacheRows() = 0;                              /* slot 9 */
  virtual void release() = 0;                                /* slot 10 */
  /* Puts the cursor before its first cached row (caching first). */
  virtual bool reset() = 0;                                  /* slot 11 */
};

/* Interfaces that the session and the facade hand out, declared here and
** defined by the parts of the library that build them. */
class DmonAdmin;
class DmonExec;
class DmonView;
class DmonImport;
class DmonExport;
class DmonRule;
class DmonRuleSet;
class DmonJob;
class DmonCustomMetric;
class DmonExecSource;
class DmonReportGroup;
class DmonDimension;
class DmonThreshold;
class DmonExpressionValidator;

/* The entry object of the library: connected to one repository, it hands
** out the facade, the executor and the view over it, each made on first
** request and alive until close. Failures leave their text behind
** getLastError ("Monitor Exec" 503 for a second connect, 504 for a service
** object asked for before a connect). */
class DmonSession {
 public:
  /* Resolves the repository name among the registrations that the
  ** configuration names (a directory; empty: BASE/REPOS_SYS_PATH) and opens
  ** it as openSqliteFile or connectDataSource does. */
  virtual bool connect(const VqbString& configuration, const VqbString& name) = 0;       /* slot 0 */
  virtual bool connectDataSource(const VqbString& dataSource, const VqbString& qualifier) = 0; /* 1 */
  virtual bool createSqliteFile(const VqbString& path, const VqbString& configuration) = 0; /* 2 */
  virtual bool openSqliteFile(const VqbString& path) = 0;                                /* slot 3 */
  virtual DmonAdmin* getAdmin() = 0;                                                     /* slot 4 */
  virtual DmonExec* getExec() = 0;                                                       /* slot 5 */
  virtual DmonView* getView() = 0;                                                       /* slot 6 */
  /* Destroys the service objects, closes the repository and deletes the
  ** session. */
  virtual void close() = 0;                                                              /* slot 7 */
  virtual VqbString getLastError() = 0;                                                  /* slot 8 */

 protected:
  virtual ~DmonSession() = default;                                                      /* slot 9 */
};

/* A field, keyed by its name (at most 32 characters). save answers 0 saved
** or nothing to write, 1 failed (text here and in the session), 2 conflict
** (changed or removed by another program, or the new name is taken). */
class DmonField {
 public:
  virtual ~DmonField() = default;                                                        /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual VqbString getName() = 0;                                                       /* slot 4 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 5 */
  virtual VqbString getDescription() = 0;                                                /* slot 6 */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 7 */
};

/* A named, ordered list of field names. getFieldAt throws
** std::out_of_range outside 0 to count - 1. */
class DmonFieldSet {
 public:
  virtual ~DmonFieldSet() = default;                                                     /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual int getFieldCount() = 0;                                                       /* slot 7 */
  virtual VqbString getFieldAt(int index) = 0;                                           /* slot 8 */
  virtual void clearFields() = 0;                                                        /* slot 9 */
  virtual bool addField(const VqbString& name) = 0;                                      /* slot 10 */
};

/* Binds fields of a rule to the fields of one custom metric used by the
** rule. The rule owns it; duplicates are kept. */
class DmonCustomMetricMapper {
 public:
  virtual ~DmonCustomMetricMapper() = default;                                           /* slot 0 */
  virtual void addInputMapping(const VqbString& ruleField, const VqbString& metricField) = 0;  /* 1 */
  virtual void addOutputMapping(const VqbString& ruleField, const VqbString& metricField) = 0; /* 2 */
};

/* A custom metric: a name, three expressions and an ordered list of input
** ("I") and output ("O") fields. The indexed field getters answer an empty
** text outside the fields of their kind. */
class DmonCustomMetric {
 public:
  virtual ~DmonCustomMetric() = default;                                                 /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual void setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual VqbString getPreExpression() = 0;                                              /* slot 7 */
  virtual void setPreExpression(const VqbString& text) = 0;                              /* slot 8 */
  virtual VqbString getExpression() = 0;                                                 /* slot 9 */
  virtual void setExpression(const VqbString& text) = 0;                                 /* slot 10 */
  virtual VqbString getPostExpression() = 0;                                             /* slot 11 */
  virtual void setPostExpression(const VqbString& text) = 0;                             /* slot 12 */
  virtual void clearFields() = 0;                                                        /* slot 13 */
  virtual void addInputField(const VqbString& name) = 0;                                 /* slot 14 */
  virtual void addOutputField(const VqbString& name) = 0;                                /* slot 15 */
  virtual int getInputFieldCount() = 0;                                                  /* slot 16 */
  virtual VqbString getInputField(int index) = 0;                                        /* slot 17 */
  virtual int getOutputFieldCount() = 0;                                                 /* slot 18 */
  virtual VqbString getOutputField(int index) = 0;                                       /* slot 19 */
  virtual VqbString getUuid() = 0;                                                       /* slot 20 */
};

/* A rule: eight editable texts, the fields it reads and the custom metrics
** it computes. getField throws std::out_of_range ("invalid vector<T>
** subscript") outside 0 to count - 1. The mapper addCustomMetric answers
** belongs to the rule and stays valid until clearCustomMetrics or release;
** only the one returned last is to be filled. */
class DmonRule {
 public:
  virtual ~DmonRule() = default;                                                         /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 5 */
  virtual VqbString getName() = 0;                                                       /* slot 6 */
  virtual bool setType(const VqbString& type) = 0;                                       /* slot 7 */
  virtual VqbString getType() = 0;                                                       /* slot 8 */
  virtual bool setExpression(const VqbString& expression) = 0;                           /* slot 9 */
  virtual VqbString getExpression() = 0;                                                 /* slot 10 */
  virtual bool setGroupBy(const VqbString& groupBy) = 0;                                 /* slot 11 */
  virtual VqbString getGroupBy() = 0;                                                    /* slot 12 */
  virtual bool setMeta(const VqbString& meta) = 0;                                       /* slot 13 */
  virtual VqbString getMeta() = 0;                                                       /* slot 14 */
  virtual bool setUser(const VqbString& user) = 0;                                       /* slot 15 */
  virtual VqbString getUser() = 0;                                                       /* slot 16 */
  virtual VqbDate getCreateDate() = 0;                                                   /* slot 17 */
  virtual VqbDate getEditDate() = 0;                                                     /* slot 18 */
  virtual VqbString getCreateUser() = 0;                                                 /* slot 19 */
  virtual bool setComment(const VqbString& comment) = 0;                                 /* slot 20 */
  virtual VqbString getComment() = 0;                                                    /* slot 21 */
  virtual bool setDisplayName(const VqbString& name) = 0;                                /* slot 22 */
  virtual VqbString getDisplayName() = 0;                                                /* slot 23 */
  virtual int getFieldCount() = 0;                                                       /* slot 24 */
  virtual VqbString getField(int index) = 0;                                             /* slot 25 */
  virtual void clearFields() = 0;                                                        /* slot 26 */
  virtual void addField(const VqbString& name) = 0;                                      /* slot 27 */
  virtual void clearCustomMetrics() = 0;                                                 /* slot 28 */
  virtual DmonCustomMetricMapper* addCustomMetric(unsigned int metric) = 0;              /* slot 29 */
  virtual unsigned int getFolderId() = 0;                                                /* slot 30 */
  virtual void setFolderId(unsigned int folder) = 0;                                     /* slot 31 */
  virtual VqbString getUuid() = 0;                                                       /* slot 32 */
};

/* A named, ordered list of rule ids. getRuleAt throws std::out_of_range
** ("invalid vector<T> subscript") outside 0 to count - 1. */
class DmonRuleSet {
 public:
  virtual ~DmonRuleSet() = default;                                                      /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual int getRuleCount() = 0;                                                        /* slot 7 */
  virtual unsigned int getRuleAt(int index) = 0;                                         /* slot 8 */
  virtual void clearRules() = 0;                                                         /* slot 9 */
  virtual bool addRule(unsigned int rule) = 0;                                           /* slot 10 */
};

/* A threshold: named levels on the scale 0 to 100. addLevel refuses a
** bound outside the scale, a name used twice and overlapping bounds
** ("Monitor Admin" 1527); the indexed getters and removeLevel answer 1420
** outside 0 to count - 1. */
class DmonThreshold {
 public:
  virtual ~DmonThreshold() = default;                                                    /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual VqbString getDescription() = 0;                                                /* slot 7 */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 8 */
  virtual bool addLevel(const VqbString& name, int low, bool lowInclusive, int high,
                        bool highInclusive, int value) = 0;                              /* slot 9 */
  virtual int getLevelCount() = 0;                                                       /* slot 10 */
  virtual VqbString getLevelName(int index) = 0;                                         /* slot 11 */
  virtual int getLevelLow(int index) = 0;                                                /* slot 12 */
  virtual bool getLevelLowInclusive(int index) = 0;                                      /* slot 13 */
  virtual int getLevelHigh(int index) = 0;                                               /* slot 14 */
  virtual bool getLevelHighInclusive(int index) = 0;                                     /* slot 15 */
  virtual int getLevelValue(int index) = 0;                                              /* slot 16 */
  virtual bool removeLevel(int index) = 0;                                               /* slot 17 */
  virtual bool clearLevels() = 0;                                                        /* slot 18 */
  virtual int getFolderId() = 0;                                                         /* slot 19 */
  /* The folder is kept as read: the value is ignored. */
  virtual bool setFolderId(int folder) = 0;                                              /* slot 20 */
  /* "name,description,count|" then "name,[low-high),value|" per level. */
  virtual VqbString toString() = 0;                                                      /* slot 21 */
};

/* A dimension: a named axis of data quality that every dashboard weighs. */
class DmonDimension {
 public:
  virtual ~DmonDimension() = default;                                                    /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual VqbString getDescription() = 0;                                                /* slot 7 */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 8 */
  virtual int getFolderId() = 0;                                                         /* slot 9 */
  /* The value is not stored. */
  virtual bool setFolderId(int folder) = 0;                                              /* slot 10 */
};

/* Where an execution came from. A loaded source reports folder 0 and an
** empty UUID. */
class DmonExecSource {
 public:
  virtual ~DmonExecSource() = default;                                                   /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getDescription() = 0;                                                /* slot 5 */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 6 */
  virtual VqbString getName() = 0;                                                       /* slot 7 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 8 */
  virtual int getFolderId() = 0;                                                         /* slot 9 */
  virtual void setFolderId(int folder) = 0;                                              /* slot 10 */
  virtual VqbString getUuid() = 0;                                                       /* slot 11 */
};

/* Checks expressions against symbols before they are stored. Symbols added
** here live in the facade's one expression engine, which every validator
** shares; releasing any validator erases all of them. compile keeps the
** engine's text behind getLastError ("Monitor Admin" 482) and the line and
** column of the failing token behind getErrorPosition. */
class DmonExpressionValidator {
 public:
  virtual ~DmonExpressionValidator() = default;                                          /* slot 0 */
  /* With historic columns: the SM and HSM column of name for every standard
  ** metric instead of name itself. */
  virtual void addSymbol(const VqbString& name, bool historicColumns) = 0;               /* slot 1 */
  /* flag: the expression must be a condition. */
  virtual bool compile(const VqbString& expression, bool flag) = 0;                      /* slot 2 */
  /* The one column "sym_name": the symbols of the engine that a caller
  ** added; none on a failure (text behind getLastError). */
  virtual DmonCursor* listSymbols() = 0;                                                 /* slot 3 */
  virtual VqbString getLastError() = 0;                                                  /* slot 4 */
  virtual void getErrorPosition(int& first, int& second) = 0;                            /* slot 5 */
  /* Frees the compiled code, erases the engine's symbols, deletes the
  ** validator. */
  virtual void release() = 0;                                                            /* slot 6 */
};

/* A task: a named, coded list of rules, each scored along a dimension
** against a threshold with a weight, and the events of each rule. Events
** are not read at load: a loaded task writes its stored events again only
** after clearEvents or addEvent. getRuleId throws std::out_of_range outside
** 0 to count - 1. The per-rule operations work on the task's entry of the
** rule: without one the setters and clearers answer false, getRuleWeight
** 1.0 and the object getters none. */
class DmonJob {
 public:
  virtual ~DmonJob() = default;                                                          /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual bool setCode(const VqbString& code) = 0;                                       /* slot 7 */
  virtual VqbString getCode() = 0;                                                       /* slot 8 */
  virtual bool setComment(const VqbString& comment) = 0;                                 /* slot 9 */
  virtual VqbString getComment() = 0;                                                    /* slot 10 */
  virtual bool setDisplayName(const VqbString& name) = 0;                                /* slot 11 */
  virtual VqbString getDisplayName() = 0;                                                /* slot 12 */
  virtual int getRuleCount() = 0;                                                        /* slot 13 */
  virtual int getRuleId(int index) = 0;                                                  /* slot 14 */
  virtual void clearRules() = 0;                                                         /* slot 15 */
  /* Refuses a rule already in the task ("Monitor Admin" 483). */
  virtual bool addRule(int rule) = 0;                                                    /* slot 16 */
  virtual void clearEvents() = 0;                                                        /* slot 17 */
  virtual bool addEvent(int rule, const VqbString& code, const VqbString& data) = 0;     /* slot 18 */
  virtual int getFolderId() = 0;                                                         /* slot 19 */
  virtual void setFolderId(int folder) = 0;                                              /* slot 20 */
  virtual VqbDate getCreateDate() = 0;                                                   /* slot 21 */
  virtual VqbDate getModifyDate() = 0;                                                   /* slot 22 */
  virtual VqbString getCreateUser() = 0;                                                 /* slot 23 */
  virtual VqbString getModifyUser() = 0;                                                 /* slot 24 */
  /* A new dimension object loaded by the entry's id; the caller releases it. */
  virtual DmonDimension* getRuleDimension(int rule) = 0;                                 /* slot 25 */
  virtual bool setRuleDimension(int rule, int dimension) = 0;                            /* slot 26 */
  virtual bool clearRuleDimension(int rule) = 0;                                         /* slot 27 */
  virtual double getRuleWeight(int rule) = 0;                                            /* slot 28 */
  virtual bool setRuleWeight(int rule, double weight) = 0;                               /* slot 29 */
  virtual bool clearRuleWeight(int rule) = 0;                                            /* slot 30 */
  /* A new threshold object loaded by the entry's id; the caller releases it. */
  virtual DmonThreshold* getRuleThreshold(int rule) = 0;                                 /* slot 31 */
  virtual bool setRuleThreshold(int rule, int threshold) = 0;                            /* slot 32 */
  virtual bool clearRuleThreshold(int rule) = 0;                                         /* slot 33 */
};

/* A dashboard: one member per dimension with a weight and a threshold, its
** own threshold, and the number and length (hours) of the intervals its
** scores are computed over. The dimension and threshold objects it hands
** out belong to it. The indexed member operations answer "Monitor Admin"
** 1516 and their failure value (none, false or 0) outside 0 to count - 1.
** save answers 0, 1 or 2 as every object's save does; it always writes,
** and checks a stored dashboard against the values read at load. */
class DmonReportGroup {
 public:
  virtual ~DmonReportGroup() = default;                                                  /* slot 0 */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  virtual void release() = 0;                                                            /* slot 2 */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  virtual int getId() = 0;                                                               /* slot 4 */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  virtual VqbString getDescription() = 0;                                                /* slot 7 */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 8 */
  virtual int getIntervalCount() = 0;                                                    /* slot 9 */
  virtual bool setIntervalCount(int count) = 0;                                          /* slot 10 */
  virtual int getIntervalHours() = 0;                                                    /* slot 11 */
  virtual bool setIntervalHours(int hours) = 0;                                          /* slot 12 */
  /* The dashboard's threshold, or none after a failed setThreshold. */
  virtual DmonThreshold* getThreshold() = 0;                                             /* slot 13 */
  virtual bool setThreshold(int threshold) = 0;                                          /* slot 14 */
  virtual VqbDate getDate() = 0;                                                         /* slot 15 */
  virtual bool setDate(const VqbDate& date) = 0;                                         /* slot 16 */
  virtual int getMemberCount() = 0;                                                      /* slot 17 */
  virtual DmonDimension* getMemberDimension(int index) = 0;                              /* slot 18 */
  virtual DmonThreshold* getMemberThreshold(int index) = 0;                              /* slot 19 */
  virtual bool setMemberThreshold(int index, int threshold) = 0;                         /* slot 20 */
  virtual double getMemberWeight(int index) = 0;                                         /* slot 21 */
  virtual bool setMemberWeight(int index, double weight) = 0;                            /* slot 22 */
  virtual int getFolderId() = 0;                                                         /* slot 23 */
  virtual bool setFolderId(int folder) = 0;                                              /* slot 24 */
};

/* The reporting side of a connected session: executions, trigger counts,
** the row log, the execution history, the lists of dashboards, dimensions
** and thresholds, and the dashboard scores. Every cursor belongs to the
** caller (release); a failure answers none (or false, or 0) and leaves its
** text in the session's last error. A date given as none is no bound; ids
** of -1 mean all. */
class DmonView {
 public:
  virtual ~DmonView() = default;                                                         /* slot 0 */
  virtual DmonCursor* listExecutions(const VqbDate* from, const VqbDate* to, int task,
                                     bool descending) = 0;                               /* slot 1 */
  virtual DmonCursor* listAllExecutions(int task, bool descending) = 0;                  /* slot 2 */
  virtual DmonCursor* listExecutionsBySource(int source, const VqbDate* from,
                                             const VqbDate* to) = 0;                     /* slot 3 */
  virtual DmonCursor* listAllExecutionsBySource(int source) = 0;                         /* slot 4 */
  virtual DmonCursor* listExecutionsByGroup(int dashboard, const VqbDate* from,
                                            const VqbDate* to) = 0;                      /* slot 5 */
  /* The logged rows of an execution (rule -1: every rule) with row ids
  ** from first to last (-1: no bound), row 0 of each rule when asked: the
  ** columns RU_ID, RL_ROWID, DATA1, DATA2, ... One stored row may span
  ** several pieces; it arrives whole. The cursor cannot be reset. */
  virtual DmonCursor* getRowLog(int execution, int rule, int first, int last,
                                bool withRowZero) = 0;                                   /* slot 6 */
  virtual DmonCursor* listTriggerCounts(int execution) = 0;                              /* slot 7 */
  /* The row log, trigger counts and row of the execution: 1, or 0. */
  virtual int deleteExecution(int execution) = 0;                                        /* slot 8 */
  virtual DmonCursor* listExecutionHistory(bool descending) = 0;                         /* slot 9 */
  virtual DmonCursor* listExecutionHistoryInRange(const VqbDate* from, const VqbDate* to,
                                                  bool descending) = 0;                  /* slot 10 */
  virtual DmonCursor* listExecutionEntries(int execution, int id) = 0;                   /* slot 11 */
  virtual bool writeExecutionEntry(int execution, int id, const VqbString& key,
                                   const VqbString& value, bool flag) = 0;               /* slot 12 */
  virtual bool removeExecutionEntry(int execution, int id, const VqbString& key) = 0;    /* slot 13 */
  virtual DmonCursor* listReportGroups() = 0;                                            /* slot 14 */
  virtual DmonCursor* listDimensions() = 0;                                              /* slot 15 */
  virtual DmonCursor* listThresholds() = 0;                                              /* slot 16 */
  virtual DmonCursor* listTasksOfThreshold(int threshold) = 0;                           /* slot 17 */
  virtual DmonCursor* listResourceEntries() = 0;                                         /* slot 18 */
  virtual DmonCursor* listTasksOfDimension(int dimension) = 0;                           /* slot 19 */
  virtual DmonCursor* listRulesOfDimension(int dimension) = 0;                           /* slot 20 */
  /* The scores of a dashboard over intervals ending now: a rule row (TYPE
  ** 2), a dimension row (1) and a dashboard row (0) per interval, in an
  ** in-memory cursor of 24 columns. threshold, hours and intervals of -1
  ** take each row's own threshold and the dashboard's settings. */
  virtual DmonCursor* listReportGroupData(int dashboard, int threshold, int hours, int intervals,
                                          bool allRules) = 0;                            /* slot 21 */
  /* "Dashboard", "Dimension", "Task" for 0, 1, 2; else the empty text. */
  virtual VqbString getObjectTypeName(int type) = 0;                                     /* slot 22 */
};

/* The administration facade of a connected session: creates, loads, lists
** and deletes the monitoring objects. Every cursor and object it returns
** belongs to the caller (release); failures leave their text in the
** session's last error. Ids are 32-bit; -1 is no object or all objects. */
class DmonAdmin {
 public:
  virtual ~DmonAdmin() = default;                                                        /* slot 0 */
  virtual DmonCursor* findRulesByName(const VqbString& name) = 0;                        /* slot 1 */
  virtual DmonCursor* listRulesOfRuleSet(int ruleSet) = 0;                               /* slot 2 */
  virtual DmonCursor* listRulesOfField(const VqbString& field) = 0;                      /* slot 3 */
  virtual DmonCursor* listRulesOfCustomMetric(int metric) = 0;                           /* slot 4 */
  virtual DmonRule* createRule(int folder) = 0;                                          /* slot 5 */
  virtual DmonRule* createRule2() = 0;                                                   /* slot 6 */
  virtual bool deleteRule(int rule, bool force) = 0;                                     /* slot 7 */
  virtual DmonRule* getRule(int rule) = 0;                                               /* slot 8 */
  virtual DmonCursor* listFieldsOfFieldSet(int fieldSet) = 0;                            /* slot 9 */
  virtual DmonCursor* listStandardMetrics() = 0;                                         /* slot 10 */
  virtual void makeHistoricMetricColumnNames(const VqbString& field, const VqbString& metric,
                                             VqbString& standardName, VqbString& historicName) = 0; /* 11 */
  virtual bool parseHistoricMetricColumnName(const VqbString& column, VqbString& field,
                                             VqbString& metric, bool& historic) = 0;     /* slot 12 */
  virtual DmonCursor* listFieldsOfRule(int rule) = 0;                                    /* slot 13 */
  virtual DmonField* createField() = 0;                                                  /* slot 14 */
  virtual DmonField* getField(const VqbString& name) = 0;                                /* slot 15 */
  virtual bool deleteField(const VqbString& name, bool force) = 0;                       /* slot 16 */
  virtual DmonCursor* listFieldSets() = 0;                                               /* slot 17 */
  virtual DmonCursor* listFieldSetMembers(int fieldSet) = 0;                             /* slot 18 */
  virtual DmonFieldSet* createFieldSet() = 0;                                            /* slot 19 */
  virtual DmonFieldSet* getFieldSet(int fieldSet) = 0;                                   /* slot 20 */
  virtual bool deleteFieldSet(int fieldSet) = 0;                                         /* slot 21 */
  virtual DmonCursor* listRuleSets() = 0;                                                /* slot 22 */
  virtual DmonCursor* listRuleSetMembers(int ruleSet) = 0;                               /* slot 23 */
  virtual DmonRuleSet* createRuleSet() = 0;                                              /* slot 24 */
  virtual DmonRuleSet* getRuleSet(int ruleSet) = 0;                                      /* slot 25 */
  virtual bool deleteRuleSet(int ruleSet) = 0;                                           /* slot 26 */
  virtual DmonCursor* findTasksByName(const VqbString& name) = 0;                        /* slot 27 */
  virtual DmonCursor* listTasks() = 0;                                                   /* slot 28 */
  virtual DmonCursor* listTasksOfRule(int rule) = 0;                                     /* slot 29 */
  virtual DmonCursor* listTasksOfField(const VqbString& field) = 0;                      /* slot 30 */
  virtual DmonCursor* listTasksOfCustomMetric(int metric) = 0;                           /* slot 31 */
  virtual DmonCursor* getTaskDetails(int task) = 0;                                      /* slot 32 */
  virtual DmonJob* createTask(int folder) = 0;                                           /* slot 33 */
  virtual DmonJob* createTask2() = 0;                                                    /* slot 34 */
  virtual DmonJob* getTask(int task) = 0;                                                /* slot 35 */
  virtual bool deleteTask(int task) = 0;                                                 /* slot 36 */
  virtual DmonCursor* listRulesOfTask(int task) = 0;                                     /* slot 37 */
  virtual DmonCursor* listEventTypes() = 0;                                              /* slot 38 */
  virtual DmonCursor* listTaskEvents(int task, int rule) = 0;                            /* slot 39 */
  virtual DmonCursor* getRuleDetails(int rule) = 0;                                      /* slot 40 */
  virtual DmonCursor* listRepositoryLogFields(int task, int rule) = 0;                   /* slot 41 */
  virtual DmonCursor* listExpressionSymbols(const VqbString& expression) = 0;            /* slot 42 */
  virtual DmonCursor* listExpressionFunctions() = 0;                                     /* slot 43 */
  virtual DmonExpressionValidator* createExpressionValidator() = 0;                      /* slot 44 */
  virtual DmonCursor* findCustomMetricsByName(const VqbString& name) = 0;                /* slot 45 */
  virtual DmonCursor* listCustomMetrics() = 0;                                           /* slot 46 */
  virtual DmonCursor* listCustomMetricsForRule(int rule) = 0;                            /* slot 47 */
  virtual DmonCursor* getCustomMetricDetails(int metric) = 0;                            /* slot 48 */
  virtual DmonCursor* listFieldMapForCustomMetricRule(int rule, int metric, int sequence) = 0; /* 49 */
  virtual bool deleteCustomMetric(int metric, bool force) = 0;                           /* slot 50 */
  virtual DmonCustomMetric* createCustomMetric() = 0;                                    /* slot 51 */
  virtual DmonCustomMetric* getCustomMetric(int metric) = 0;                             /* slot 52 */
  virtual DmonCursor* findExecSourcesByName(const VqbString& name) = 0;                  /* slot 53 */
  virtual DmonCursor* listExecSources(int source) = 0;                                   /* slot 54 */
  virtual bool deleteExecSource(int source) = 0;                                         /* slot 55 */
  virtual DmonExecSource* createExecSource(int folder) = 0;                              /* slot 56 */
  virtual DmonExecSource* createExecSource2() = 0;                                       /* slot 57 */
  virtual DmonExecSource* getExecSource(int source) = 0;                                 /* slot 58 */
  virtual int reserved59() = 0;                                                          /* slot 59 */
  virtual bool findTaskIdByCode(const VqbString& code, int& task) = 0;                   /* slot 60 */
  virtual DmonCursor* listReportGroups(int dashboard) = 0;                               /* slot 61 */
  virtual DmonReportGroup* createReportGroup() = 0;                                      /* slot 62 */
  virtual DmonReportGroup* getReportGroup(int dashboard) = 0;                            /* slot 63 */
  virtual bool deleteReportGroup(int dashboard, int refuseInUse, int reserved) = 0;      /* slot 64 */
  virtual DmonCursor* listDimensions(int dimension) = 0;                                 /* slot 65 */
  virtual DmonDimension* createDimension() = 0;                                          /* slot 66 */
  virtual DmonDimension* getDimension(int dimension) = 0;                                /* slot 67 */
  virtual bool deleteDimension(int dimension, int refuseInUse, int reserved) = 0;        /* slot 68 */
  virtual DmonCursor* listThresholds(int threshold) = 0;                                 /* slot 69 */
  virtual DmonThreshold* createThreshold() = 0;                                          /* slot 70 */
  virtual DmonThreshold* getThreshold(int threshold) = 0;                                /* slot 71 */
  virtual bool deleteThreshold(int threshold, int refuseInUse, int reserved) = 0;        /* slot 72 */
  virtual DmonCursor* listRulesOfRuleSet2(int ruleSet) = 0;                              /* slot 73 */
};

/* What the host of a task run implements; the executor only calls it. The
** arguments of queryHost and the two notices are the rule engine's: it asks
** queryHost(0, "start") before the first row, and at its finish tells
** noticeHostA the number of rows and noticeHostB the number of triggers,
** each with an empty text. logMessage is the run's only log output;
** raiseEvent receives pairCount name and value pairs (2 x pairCount texts). */
class DmonExecHost {
 public:
  virtual bool queryHost(int code, const VqbString& text) = 0;                           /* slot 0 */
  virtual void logMessage(const VqbString& text) = 0;                                    /* slot 1 */
  virtual void noticeHostA(int code, const VqbString& text) = 0;                         /* slot 2 */
  virtual void noticeHostB(int code, const VqbString& text) = 0;                         /* slot 3 */
  virtual void raiseEvent(const VqbString& name, const VqbString* pairs, int pairCount) = 0; /* 4 */

 protected:
  virtual ~DmonExecHost() = default;
};

/* The executor of monitoring tasks, one per session (DmonSession::getExec).
** A run: addField for the row's fields (variable false) and variables
** (true), start, then per row setFieldValue and processRow, then finish.
** Failures leave their text as the session's last error. Cursors belong to
** the caller. */
class DmonExec {
 public:
  /* Execution option text index (0 to 4), only while idle. */
  virtual void setExecutionInfo(int index, const VqbString& text) = 0;                   /* slot 0 */
  /* An option for the event actions of code (null: every code). */
  virtual void addPluginOption(const VqbString& eventCode, int kind, void* value) = 0;    /* slot 1 */
  /* Declares a field or a variable, only while idle; its position in its
  ** list is the index of setFieldValue. */
  virtual void addField(const VqbString& name, int type, int length, bool variable) = 0;  /* slot 2 */
  virtual bool start(int taskId, DmonExecHost* host, void* engineContext, const VqbString& executionName,
                     const VqbString& user, int sourceId, int groupId) = 0;              /* slot 3 */
  /* Sets the value of field (or variable) index for the next row; nothing
  ** before start or outside the list. */
  virtual void setFieldValue(int index, const VqbDatavar& value, bool variable) = 0;     /* slot 4 */
  virtual bool processRow() = 0;                                                         /* slot 5 */
  virtual bool finish() = 0;                                                             /* slot 6 */
  virtual DmonCursor* listCustomMetrics(int id) = 0;                                     /* slot 7 */
  virtual DmonCursor* listRowRules(int id) = 0;                                          /* slot 8 */
  virtual bool findTaskIdByCode(const VqbString& code, int* id) = 0;                     /* slot 9 */
  virtual void setMacro(const VqbString& name, const VqbString& value) = 0;              /* slot 10 */
  /* A value an event action set, or a null text. */
  virtual VqbString getValue(const VqbString& name) = 0;                                 /* slot 11 */
  /* Pass-throughs to the repository's resource manager; the execution ones
  ** put the current execution id first. */
  virtual DmonCursor* serviceCursorA() = 0;                                              /* slot 12 */
  virtual bool serviceFlagA() = 0;                                                       /* slot 13 */
  virtual bool serviceFlagB() = 0;                                                       /* slot 14 */
  virtual DmonCursor* executionServiceCursor(int id) = 0;                                /* slot 15 */
  virtual bool executionServiceFlagA(int id, const VqbString& key, const VqbString& value, bool flag) = 0; /* 16 */
  virtual bool executionServiceFlagB(int id, const VqbString& key) = 0;                  /* slot 17 */

 protected:
  virtual ~DmonExec() = default;                                                         /* slot 18 */
};

/* ---- the selective export ----
** An export keeps one item per object it holds. Items belong to their
** export: the pointers it hands out stay valid until the item leaves the
** set or the export is released. getName answers the null text. The
** state is 0 when the last check found no conflict, 1 when the target
** holds an object of the same name, 2 (tasks) when it holds a task with
** the same code. findInTarget gives a cursor the caller releases, or none
** with the reason in the target session's last error. */

/* A field of the set, keyed by its exact name. */
class DmonFieldEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual VqbString getFieldName() = 0;                                                  /* slot 4 */
  virtual VqbString getSourceDescription() = 0;                                          /* slot 5 */
  virtual ~DmonFieldEx() = default;                                                      /* slot 6 */
};

/* The items of six kinds share one set of operations, in this slot order.
** check answers false when the target holds a like object (a conflict);
** setSourceName renames the loaded object in memory only, the source
** repository is not changed. */
class DmonCustomMetricEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual bool check() = 0;                                                              /* slot 5 */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonCustomMetricEx() = default;                                               /* slot 11 */
};

class DmonDimensionEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual bool check() = 0;                                                              /* slot 5 */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonDimensionEx() = default;                                                  /* slot 11 */
};

class DmonReportGroupEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual bool check() = 0;                                                              /* slot 5 */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonReportGroupEx() = default;                                                /* slot 11 */
};

class DmonRuleEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual bool check() = 0;                                                              /* slot 5 */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonRuleEx() = default;                                                       /* slot 11 */
};

class DmonSourceEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual bool check() = 0;                                                              /* slot 5 */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonSourceEx() = default;                                                     /* slot 11 */
};

class DmonThresholdEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual bool check() = 0;                                                              /* slot 5 */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonThresholdEx() = default;                                                  /* slot 11 */
};

/* A task of the set. findCodeInTarget answers the id of the target task
** with the source task's code, -1 when there is none. setNewCode refuses a
** code the target uses ("Monitor Import" 513) and then clears the new
** code; a new code is checked and copied in place of the source's. */
class DmonJobEx {
 public:
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  virtual int getState() = 0;                                                            /* slot 3 */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  virtual int findCodeInTarget() = 0;                                                    /* slot 5 */
  virtual bool check() = 0;                                                              /* slot 6 */
  virtual int getSourceId() = 0;                                                         /* slot 7 */
  virtual VqbString getSourceName() = 0;                                                 /* slot 8 */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 9 */
  virtual int getNewId() = 0;                                                            /* slot 10 */
  virtual void setNewId(int id) = 0;                                                     /* slot 11 */
  virtual VqbString getNewCode() = 0;                                                    /* slot 12 */
  virtual bool setNewCode(const VqbString& code) = 0;                                    /* slot 13 */
  virtual ~DmonJobEx() = default;                                                        /* slot 14 */
};

/* A selective export: objects picked in a source repository, with all
** they depend on, to be checked against and copied to a target repository
** or written as XML files. side 0 is the source, 1 the target; any other
** side does nothing and answers true. Every add and remove is explicit
** (the caller's own reference, counted once); what an object needs comes
** in with it and leaves when nothing holds it any more. Ids are those of
** the source repository; the item accessors throw std::out_of_range
** outside 0 to count - 1. Failures answer false and leave their text
** behind getLastError ("Monitor Import" 506 to 512, 758, or the failing
** session's text). End an export with release. */
class DmonExport {
 public:
  virtual bool connect(int side, const VqbString& configuration, const VqbString& name) = 0;   /* 0 */
  virtual bool connectDataSource(int side, const VqbString& dataSource,
                                 const VqbString& qualifier) = 0;                        /* slot 1 */
  virtual bool createSqliteFile(int side, const VqbString& path,
                                const VqbString& configuration) = 0;                     /* slot 2 */
  virtual bool openSqliteFile(int side, const VqbString& path) = 0;                      /* slot 3 */
  virtual bool addExecSource(int id) = 0;                                                /* slot 4 */
  virtual bool removeExecSource(int id) = 0;                                             /* slot 5 */
  virtual int getExecSourceCount() = 0;                                                  /* slot 6 */
  virtual DmonSourceEx* getExecSourceAt(int index) = 0;                                  /* slot 7 */
  virtual bool addField(const VqbString& name) = 0;                                      /* slot 8 */
  virtual bool removeField(const VqbString& name) = 0;                                   /* slot 9 */
  virtual DmonCursor* listTargetTasksOfField(const VqbString& name) = 0;                 /* slot 10 */
  virtual DmonCursor* listTargetRulesOfField(const VqbString& name) = 0;                 /* slot 11 */
  virtual int getFieldCount() = 0;                                                       /* slot 12 */
  virtual DmonFieldEx* getFieldAt(int index) = 0;                                        /* slot 13 */
  virtual bool addCustomMetric(int id) = 0;                                              /* slot 14 */
  virtual bool removeCustomMetric(int id) = 0;                                           /* slot 15 */
  virtual DmonCursor* listTargetTasksOfCustomMetric(int id) = 0;                         /* slot 16 */
  virtual DmonCursor* listTargetRulesOfCustomMetric(int id) = 0;                         /* slot 17 */
  virtual int getCustomMetricCount() = 0;                                                /* slot 18 */
  virtual DmonCustomMetricEx* getCustomMetricAt(int index) = 0;                          /* slot 19 */
  virtual bool addRule(int id) = 0;                                                      /* slot 20 */
  virtual bool removeRule(int id) = 0;                                                   /* slot 21 */
  virtual DmonCursor* listTargetTasksOfRule(int id) = 0;                                 /* slot 22 */
  virtual int getRuleCount() = 0;                                                        /* slot 23 */
  virtual DmonRuleEx* getRuleAt(int index) = 0;                                          /* slot 24 */
  virtual bool addTask(int id) = 0;                                                      /* slot 25 */
  virtual bool removeTask(int id) = 0;                                                   /* slot 26 */
  virtual int getTaskCount() = 0;                                                        /* slot 27 */
  virtual DmonJobEx* getTaskAt(int index) = 0;                                           /* slot 28 */
  virtual bool addThreshold(int id) = 0;                                                 /* slot 29 */
  virtual bool removeThreshold(int id) = 0;                                              /* slot 30 */
  virtual int getThresholdCount() = 0;                                                   /* slot 31 */
  virtual DmonThresholdEx* getThresholdAt(int index) = 0;                                /* slot 32 */
  virtual bool addDimension(int id) = 0;                                                 /* slot 33 */
  virtual bool removeDimension(int id) = 0;                                              /* slot 34 */
  virtual int getDimensionCount() = 0;                                                   /* slot 35 */
  virtual DmonDimensionEx* getDimensionAt(int index) = 0;                                /* slot 36 */
  virtual bool addReportGroup(int id) = 0;                                               /* slot 37 */
  virtual bool removeReportGroup(int id) = 0;                                            /* slot 38 */
  virtual int getReportGroupCount() = 0;                                                 /* slot 39 */
  virtual DmonReportGroupEx* getReportGroupAt(int index) = 0;                            /* slot 40 */
  virtual bool checkTarget() = 0;                                                        /* slot 41 */
  virtual int getCustomMetricConflictCount() = 0;                                        /* slot 42 */
  virtual DmonCustomMetricEx* getCustomMetricConflictAt(int index) = 0;                  /* slot 43 */
  virtual int getRuleConflictCount() = 0;                                                /* slot 44 */
  virtual DmonRuleEx* getRuleConflictAt(int index) = 0;                                  /* slot 45 */
  virtual int getTaskConflictCount() = 0;                                                /* slot 46 */
  virtual DmonJobEx* getTaskConflictAt(int index) = 0;                                   /* slot 47 */
  virtual int getExecSourceConflictCount() = 0;                                          /* slot 48 */
  virtual DmonSourceEx* getExecSourceConflictAt(int index) = 0;                          /* slot 49 */
  virtual int getThresholdConflictCount() = 0;                                           /* slot 50 */
  virtual DmonThresholdEx* getThresholdConflictAt(int index) = 0;                        /* slot 51 */
  virtual int getDimensionConflictCount() = 0;                                           /* slot 52 */
  virtual DmonDimensionEx* getDimensionConflictAt(int index) = 0;                        /* slot 53 */
  virtual int getReportGroupConflictCount() = 0;                                         /* slot 54 */
  virtual DmonReportGroupEx* getReportGroupConflictAt(int index) = 0;                    /* slot 55 */
  virtual bool copyToTarget() = 0;                                                       /* slot 56 */
  virtual bool writeXmlFiles(const VqbString& directory) = 0;                            /* slot 57 */
  virtual VqbString getLastError() = 0;                                                  /* slot 58 */
  /* Destroys every item, closes both sessions and deletes the export. */
  virtual void release() = 0;                                                            /* slot 59 */
  virtual ~DmonExport() = default;                                                       /* slot 60 */
};

/* What a repository import tells its caller: onStep once before each of
** its ten steps (the result is not looked at), onMessage with the name of
** each object copied and with the text of a failed step. */
class DmonImportCallback {
 public:
  virtual bool onStep(VqbString& step) = 0;                                              /* slot 0 */
  virtual void onMessage(VqbString& text) = 0;                                           /* slot 1 */
};

/* The copy of a whole repository into another. Side 0 is the source, 1 the
** target; another side does nothing and answers true. Each side's session
** is made on its first connect. run copies fields, field sets, custom
** metrics, rules, rule sets, tasks, exec sources, thresholds, dimensions
** and dashboards as new objects, and answers false at the first failed
** step with its text behind getLastError. The callback stays the caller's
** and alive until release. */
class DmonImport {
 public:
  virtual bool connect(int side, const VqbString& configuration, const VqbString& name) = 0;   /* slot 0 */
  virtual bool connectDataSource(int side, const VqbString& dataSource, const VqbString& qualifier) = 0; /* 1 */
  virtual bool createSqliteFile(int side, const VqbString& path, const VqbString& configuration) = 0;    /* 2 */
  virtual bool openSqliteFile(int side, const VqbString& path) = 0;                      /* slot 3 */
  virtual bool run() = 0;                                                                /* slot 4 */
  /* Closes both sessions and deletes the import. */
  virtual void release() = 0;                                                            /* slot 5 */
  virtual VqbString getLastError() = 0;                                                  /* slot 6 */
  virtual void setCallback(DmonImportCallback* callback) = 0;                            /* slot 7 */
  virtual ~DmonImport() = default;                                                       /* slot 8 */
};

/* ---- the exports of libvqmon99.so (C linkage) ---- */
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
/* A new unconnected session; the caller ends it with close. */
DmonSession* createDmonSession();
/* A new, unconnected import, freed with its own release. */
DmonImport* createDmonImport();
/* A new, empty export; bit 0 of flags is the switch that lets a copy
** replace like objects of the target. The caller ends it with release. */
DmonExport* createDmonExport(int flags);
/* The base class library's encrypted form of a text; the null text without
** a usable key file (the reason goes to the logger "VQ.Monitor"). */
VqbString vqmon_encryptString(const VqbString& text);
/* The clear text of an encrypted form; the null text when it is not one or
** does not verify. */
VqbString vqmon_decryptString(const VqbString& text);
/* The developer harness: exercises a session on the repository file
** "vqmon_tester.vqrepo" of the current directory and logs what it does to
** "vqmon_tester.log" there. */
void tester();
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

#endif /* MONITOR_VQMON_H */
