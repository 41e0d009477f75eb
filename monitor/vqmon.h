/*
** The public interface of the monitoring library libvqmon99.so: its
** interface classes, each with its virtual operations in slot order, and
** the library's exported functions (C linkage). Hosts build against this
** header alone; the base class types it uses (VqbString, VqbDatavar,
** VqbDate) are defined inline in platform/baseclass.h, so that a host needs
** no symbol beyond the exports. The interfaces and exports are added here
** as the library gains them.
**
** Threads. The library starts no thread, and of its own takes two locks:
** the mutex of the connection pool that the table-write event actions of
** a process share, and that of the trace log's switch. A session and everything made from it (its facade,
** executor and view, and the monitoring objects, validators and cursors
** they hand out) share the session's one repository and are used by one
** thread at a time; a host that hands them to another thread orders the
** hand-over itself. Separate sessions keep no state of the library in
** common but that pool and the trace log, and may be used on separate
** threads at once; the trace log's lines from several threads may
** interleave, and its switch and file name are set, at the first open of
** a SQLite repository that finds them, under the switch's mutex, which
** the writing of a line does not take. An import or an
** export owns the two sessions it opens and is used as they are. The
** library calls its host only on the thread of the call that caused it,
** before that call returns: DmonExecHost from the executor's start,
** processRow and finish, through the rule engine and the event actions,
** which run on that thread too; DmonImportCallback from DmonImport::run.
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
  /* Moves to the next row: 1 when a row is current, 0 past the last one, 2 when the read failed. */
  virtual int next() = 0;                                    /* slot 1 */
  /* The number of columns of each row. */
  virtual int getColumnCount() = 0;                          /* slot 2 */
  /* The name of column index; an empty text outside the columns. */
  virtual VqbString getColumnName(int index) = 0;            /* slot 3 */
  /* The text of column index in the current row (the null or empty text without one). */
  virtual VqbString getString(int index) = 0;                /* slot 4 */
  /* The value of column index in the current row as a 32-bit integer; 0 without one. */
  virtual int getInt(int index) = 0;                         /* slot 5 */
  /* The value of column index in the current row as a real number; 0.0 without one. */
  virtual double getDouble(int index) = 0;                   /* slot 6 */
  /* Whether column index of the current row holds no value; true without a current row. */
  virtual bool isNull(int index) = 0;                        /* slot 7 */
  /* A copy of the typed value of column index in the current row; a null value without one. */
  virtual VqbDatavar getValue(int index) = 0;                /* slot 8 */
  /* Reads the remaining rows into memory, so that reset works and other statements may run
  ** meanwhile; true at once for a cursor held in memory, false with the read's failure. */
  virtual bool cacheRows() = 0;                              /* slot 9 */
  /* Deletes the cursor; it must not be used again. */
  virtual void release() = 0;                                /* slot 10 */
  /* Puts the cursor before its first row again (caching the rows first); false when they cannot
  ** be read, or for a cursor that cannot be reset. */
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
  /* Resolves repository name among the registrations of the configuration (a directory; empty:
  ** BASE/REPOS_SYS_PATH) and opens it as openSqliteFile or connectDataSource does. False with
  ** the registry's text, or "Monitor Exec" 503 on a connected session. */
  virtual bool connect(const VqbString& configuration, const VqbString& name) = 0;       /* slot 0 */
  /* Opens the repository behind a data source, its tables qualified by qualifier; false with the
  ** open's text (unreachable, a schema version refused) or "Monitor Exec" 503 on a connected
  ** session, the session staying unconnected. */
  virtual bool connectDataSource(const VqbString& dataSource, const VqbString& qualifier) = 0; /* 1 */
  /* Creates the SQLite repository file at path with the schema of the configuration and opens
  ** it; false with the open's text, or "Monitor Exec" 503 on a connected session. */
  virtual bool createSqliteFile(const VqbString& path, const VqbString& configuration) = 0; /* 2 */
  /* Opens the SQLite repository file at path; false with the open's text (missing, unreadable, a
  ** schema version refused) or "Monitor Exec" 503 on a connected session. */
  virtual bool openSqliteFile(const VqbString& path) = 0;                                /* slot 3 */
  /* The session's administration facade, made on first request and owned by the session until
  ** close; none with "Monitor Exec" 504 before a connect. */
  virtual DmonAdmin* getAdmin() = 0;                                                     /* slot 4 */
  /* The session's task executor, made on first request and owned by the session until close;
  ** none with "Monitor Exec" 504 before a connect. */
  virtual DmonExec* getExec() = 0;                                                       /* slot 5 */
  /* The session's reporting view, made on first request and owned by the session until close;
  ** none with "Monitor Exec" 504 before a connect. */
  virtual DmonView* getView() = 0;                                                       /* slot 6 */
  /* Destroys the facade, the view and the executor, closes the repository and deletes the
  ** session; every object made through it is released first. */
  virtual void close() = 0;                                                              /* slot 7 */
  /* A copy of the text of the last failure of the session, its facade, its view or the saves of
  ** its objects. */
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
  /* A copy of the text of the field's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the field object; the stored field is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the field (keyed by name; a rename renames it wherever it is used): 0 saved or
  ** unchanged, 1 failed ("Monitor Admin" 304 for a null or blank name, or the repository's text,
  ** also in the session), 2 when without overwrite the stored field changed, was removed or the
  ** new name is taken. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* A copy of the field's name. */
  virtual VqbString getName() = 0;                                                       /* slot 4 */
  /* Sets the name in memory; false with "Monitor Admin" 1820 (longer than 32 characters) or 1821
  ** (a NUL character), the name unchanged. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 5 */
  /* A copy of the field's description. */
  virtual VqbString getDescription() = 0;                                                /* slot 6 */
  /* Sets the description in memory; always true. */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 7 */
};

/* A named, ordered list of field names. getFieldAt throws
** std::out_of_range outside 0 to count - 1. */
class DmonFieldSet {
 public:
  virtual ~DmonFieldSet() = default;                                                     /* slot 0 */
  /* A copy of the text of the field set's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the field set object; the stored set is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the set's name (inserting a new set) and then its member list: 0 saved or unchanged,
  ** 1 failed ("Monitor Repository" 1079 for a member that is no field, or the repository's text,
  ** also in the session), 2 when without overwrite the stored set changed or was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The set's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the set's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* The number of member field names. */
  virtual int getFieldCount() = 0;                                                       /* slot 7 */
  /* A copy of member field name index, in list order; throws std::out_of_range outside 0 to
  ** count - 1. */
  virtual VqbString getFieldAt(int index) = 0;                                           /* slot 8 */
  /* Empties the member list in memory. */
  virtual void clearFields() = 0;                                                        /* slot 9 */
  /* Appends a member field name as given (duplicates kept); always true. */
  virtual bool addField(const VqbString& name) = 0;                                      /* slot 10 */
};

/* Binds fields of a rule to the fields of one custom metric used by the
** rule. The rule owns it; duplicates are kept. */
class DmonCustomMetricMapper {
 public:
  virtual ~DmonCustomMetricMapper() = default;                                           /* slot 0 */
  /* Binds rule field ruleField to input field metricField of the custom metric; the rule's save
  ** writes it. */
  virtual void addInputMapping(const VqbString& ruleField, const VqbString& metricField) = 0;  /* 1 */
  /* Binds rule field ruleField to output field metricField of the custom metric; the rule's save
  ** writes it. */
  virtual void addOutputMapping(const VqbString& ruleField, const VqbString& metricField) = 0; /* 2 */
};

/* A custom metric: a name, three expressions and an ordered list of input
** ("I") and output ("O") fields. The indexed field getters answer an empty
** text outside the fields of their kind. */
class DmonCustomMetric {
 public:
  virtual ~DmonCustomMetric() = default;                                                 /* slot 0 */
  /* A copy of the text of the metric's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the metric object; the stored metric is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the metric's name and three expressions (a new one is inserted) and then its field
  ** list: 0 saved or only the fields rewritten, 1 failed with the repository's text (also in the
  ** session), 2 when without overwrite the stored metric changed or was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The metric's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the metric's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the name in memory. */
  virtual void setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* A copy of the expression the executor runs before the first row. */
  virtual VqbString getPreExpression() = 0;                                              /* slot 7 */
  /* Sets, in memory, the expression run before the first row. */
  virtual void setPreExpression(const VqbString& text) = 0;                              /* slot 8 */
  /* A copy of the expression the executor runs for each row. */
  virtual VqbString getExpression() = 0;                                                 /* slot 9 */
  /* Sets, in memory, the expression run for each row. */
  virtual void setExpression(const VqbString& text) = 0;                                 /* slot 10 */
  /* A copy of the expression the executor runs after the last row. */
  virtual VqbString getPostExpression() = 0;                                             /* slot 11 */
  /* Sets, in memory, the expression run after the last row. */
  virtual void setPostExpression(const VqbString& text) = 0;                             /* slot 12 */
  /* Empties the list of input and output fields in memory. */
  virtual void clearFields() = 0;                                                        /* slot 13 */
  /* Appends an input field ("I") of that name to the list in memory. */
  virtual void addInputField(const VqbString& name) = 0;                                 /* slot 14 */
  /* Appends an output field ("O") of that name to the list in memory. */
  virtual void addOutputField(const VqbString& name) = 0;                                /* slot 15 */
  /* The number of input fields ("I", any letter case). */
  virtual int getInputFieldCount() = 0;                                                  /* slot 16 */
  /* The name of input field index in list order; an empty text when there is none. */
  virtual VqbString getInputField(int index) = 0;                                        /* slot 17 */
  /* The number of output fields ("O", any letter case). */
  virtual int getOutputFieldCount() = 0;                                                 /* slot 18 */
  /* The name of output field index in list order; an empty text when there is none. */
  virtual VqbString getOutputField(int index) = 0;                                       /* slot 19 */
  /* A copy of the metric's UUID, made at creation or read at load; never changed. */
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
  /* A copy of the text of the rule's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the rule object with its mappers; the stored rule is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the eight texts (a new rule is inserted with its UUID, folder and, for a null user,
  ** the operating-system user), then the field list and the custom metrics when they changed,
  ** and tells the repository's event manager. 0 saved, 1 failed ("Monitor Admin" 1385 for a name
  ** another rule bears, 1822 for a type other than "ROW", "GROUP" and "SET" in any letter case,
  ** 1823 for a "GROUP" rule of more group-by fields than MONITOR/MAX_GROUP_FIELDS (default 100),
  ** each naming the rule and the value, nothing written then; or the repository's text, also in
  ** the session), 2 when without overwrite the stored rule changed or was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The rule's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* Sets the rule's name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 5 */
  /* A copy of the rule's name. */
  virtual VqbString getName() = 0;                                                       /* slot 6 */
  /* Sets the rule type in memory; always true (save checks it). The executor knows "ROW" (the
  ** expression is evaluated for each row), "GROUP" (over the groups of rows that the group-by
  ** fields form) and "SET" (over all the rows of a run without groups), in any letter case; a
  ** rule without a type is a "SET" rule. */
  virtual bool setType(const VqbString& type) = 0;                                       /* slot 7 */
  /* A copy of the rule type: "ROW" a row rule, "GROUP" a group rule over the group-by fields,
  ** "SET" or none a rule over all the rows of a run (see setType). */
  virtual VqbString getType() = 0;                                                       /* slot 8 */
  /* Sets, in memory, the expression the rule engine evaluates; always true. */
  virtual bool setExpression(const VqbString& expression) = 0;                           /* slot 9 */
  /* A copy of the rule's expression. */
  virtual VqbString getExpression() = 0;                                                 /* slot 10 */
  /* Sets, in memory, the group-by fields of a "GROUP" rule: task field names separated by
  ** commas, blanks around them ignored; always true. */
  virtual bool setGroupBy(const VqbString& groupBy) = 0;                                 /* slot 11 */
  /* A copy of the group-by text. */
  virtual VqbString getGroupBy() = 0;                                                    /* slot 12 */
  /* Sets the rule's meta text in memory; always true. */
  virtual bool setMeta(const VqbString& meta) = 0;                                       /* slot 13 */
  /* A copy of the rule's meta text. */
  virtual VqbString getMeta() = 0;                                                       /* slot 14 */
  /* Sets the rule's user in memory (null: the operating-system user at the first save); always
  ** true. */
  virtual bool setUser(const VqbString& user) = 0;                                       /* slot 15 */
  /* A copy of the rule's user. */
  virtual VqbString getUser() = 0;                                                       /* slot 16 */
  /* The date the rule was first stored, as read at load; a null date for a new rule. */
  virtual VqbDate getCreateDate() = 0;                                                   /* slot 17 */
  /* The date the rule was last written, as read at load; a null date for a new rule. */
  virtual VqbDate getEditDate() = 0;                                                     /* slot 18 */
  /* The user who first stored the rule, as read at load. */
  virtual VqbString getCreateUser() = 0;                                                 /* slot 19 */
  /* Sets the rule's comment in memory; always true. */
  virtual bool setComment(const VqbString& comment) = 0;                                 /* slot 20 */
  /* A copy of the rule's comment. */
  virtual VqbString getComment() = 0;                                                    /* slot 21 */
  /* Sets the name the rule is shown by, in memory; always true. */
  virtual bool setDisplayName(const VqbString& name) = 0;                                /* slot 22 */
  /* A copy of the rule's display name. */
  virtual VqbString getDisplayName() = 0;                                                /* slot 23 */
  /* The number of field names the rule reads. */
  virtual int getFieldCount() = 0;                                                       /* slot 24 */
  /* A copy of field name index, in list order; throws std::out_of_range ("invalid vector<T>
  ** subscript") outside 0 to count - 1. */
  virtual VqbString getField(int index) = 0;                                             /* slot 25 */
  /* Empties the field list in memory; the next save rewrites it. */
  virtual void clearFields() = 0;                                                        /* slot 26 */
  /* Appends a field name (duplicates kept) to the list in memory; the next save rewrites it. */
  virtual void addField(const VqbString& name) = 0;                                      /* slot 27 */
  /* Destroys every mapper, so that the pointers addCustomMetric gave are invalid; the next save
  ** rewrites the rule's custom metrics. */
  virtual void clearCustomMetrics() = 0;                                                 /* slot 28 */
  /* A new mapper, owned by the rule, for one use of the custom metric; the caller fills its
  ** bindings. The pointer is valid until the next addCustomMetric, clearCustomMetrics or
  ** release; the next save writes the uses in their order. */
  virtual DmonCustomMetricMapper* addCustomMetric(unsigned int metric) = 0;              /* slot 29 */
  /* The rule's folder: 0 for a new rule, the stored folder for a loaded one. */
  virtual unsigned int getFolderId() = 0;                                                /* slot 30 */
  /* Sets the folder a new rule is inserted in; an update does not write it. */
  virtual void setFolderId(unsigned int folder) = 0;                                     /* slot 31 */
  /* A copy of the rule's UUID, made at creation or read at load. */
  virtual VqbString getUuid() = 0;                                                       /* slot 32 */
};

/* A named, ordered list of rule ids. getRuleAt throws std::out_of_range
** ("invalid vector<T> subscript") outside 0 to count - 1. */
class DmonRuleSet {
 public:
  virtual ~DmonRuleSet() = default;                                                      /* slot 0 */
  /* A copy of the text of the rule set's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the rule set object; the stored set is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the set's name (a new set is inserted) and always rewrites its members: 0 saved, 1
  ** failed ("Monitor Repository" 1083 for a member that is no rule, or the repository's text,
  ** also in the session), 2 when without overwrite the stored set changed or was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The set's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the set's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* The number of member rule ids. */
  virtual int getRuleCount() = 0;                                                        /* slot 7 */
  /* Member rule id index, in list order; throws std::out_of_range ("invalid vector<T>
  ** subscript") outside 0 to count - 1. */
  virtual unsigned int getRuleAt(int index) = 0;                                         /* slot 8 */
  /* Empties the member list in memory. */
  virtual void clearRules() = 0;                                                         /* slot 9 */
  /* Appends a member rule id (duplicates kept) to the list in memory; always true. */
  virtual bool addRule(unsigned int rule) = 0;                                           /* slot 10 */
};

/* A threshold: named levels on the scale 0 to 100. addLevel refuses a
** bound outside the scale, a name used twice and overlapping bounds
** ("Monitor Admin" 1527) and a level that holds no value (1824); the
** indexed getters and removeLevel answer 1420
** outside 0 to count - 1. */
class DmonThreshold {
 public:
  virtual ~DmonThreshold() = default;                                                    /* slot 0 */
  /* A copy of the text of the threshold's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the threshold object; the stored threshold is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the threshold with its levels (at most seven are read back) through the repository's
  ** resource manager; a stored one is always written. 0 saved, 1 failed with the repository's
  ** text (also in the session), 2 when without overwrite the stored one (its name, description,
  ** folder or levels) differs from what was read at load or was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The threshold's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the threshold's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* A copy of the threshold's description. */
  virtual VqbString getDescription() = 0;                                                /* slot 7 */
  /* Sets the description in memory; always true. */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 8 */
  /* Adds level name from low to high with its value, each bound inclusive or not; the bounds of
  ** an existing level replace that level's name and value instead. False with "Monitor Admin"
  ** 1527 for a bound outside 0 to 100, a name used already or a bound strictly inside another
  ** level, and 1824 (naming the level, its bounds and the threshold) for a level that holds no
  ** value: a low bound above the high one, or equal bounds that are not both inclusive. */
  virtual bool addLevel(const VqbString& name, int low, bool lowInclusive, int high,
                        bool highInclusive, int value) = 0;                              /* slot 9 */
  /* The number of levels. */
  virtual int getLevelCount() = 0;                                                       /* slot 10 */
  /* The name of level index; an empty text with "Monitor Admin" 1420 outside the levels. */
  virtual VqbString getLevelName(int index) = 0;                                         /* slot 11 */
  /* The low bound of level index; -1 with "Monitor Admin" 1420 outside the levels. */
  virtual int getLevelLow(int index) = 0;                                                /* slot 12 */
  /* Whether the low bound of level index belongs to it; false with "Monitor Admin" 1420 outside
  ** the levels. */
  virtual bool getLevelLowInclusive(int index) = 0;                                      /* slot 13 */
  /* The high bound of level index; 0 with "Monitor Admin" 1420 outside the levels. */
  virtual int getLevelHigh(int index) = 0;                                               /* slot 14 */
  /* Whether the high bound of level index belongs to it; false with "Monitor Admin" 1420 outside
  ** the levels. */
  virtual bool getLevelHighInclusive(int index) = 0;                                     /* slot 15 */
  /* The value of level index; 0 with "Monitor Admin" 1420 outside the levels. */
  virtual int getLevelValue(int index) = 0;                                              /* slot 16 */
  /* Removes level index, the later ones moving up; false with "Monitor Admin" 1420 outside the
  ** levels. */
  virtual bool removeLevel(int index) = 0;                                               /* slot 17 */
  /* Removes every level in memory; always true. */
  virtual bool clearLevels() = 0;                                                        /* slot 18 */
  /* The threshold's folder: 0 for a new one, the stored folder for a loaded one. */
  virtual int getFolderId() = 0;                                                         /* slot 19 */
  /* Keeps nothing: the folder stays as it was read. Always true. */
  virtual bool setFolderId(int folder) = 0;                                              /* slot 20 */
  /* The one-line form "name,description,count|" then "name,[low-high),value|" per level in
  ** order, "[" and "]" marking inclusive bounds; commas and bars in names are not escaped. */
  virtual VqbString toString() = 0;                                                      /* slot 21 */
};

/* A dimension: a named axis of data quality that every dashboard weighs. */
class DmonDimension {
 public:
  virtual ~DmonDimension() = default;                                                    /* slot 0 */
  /* A copy of the text of the dimension's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the dimension object; the stored dimension is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the dimension through the repository's resource manager; a new one also joins every
  ** dashboard (threshold 1, weight 1.0) in the same transaction. 0 saved, 1 failed with the
  ** repository's text (also in the session), 2 when without overwrite the stored one changed or
  ** was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The dimension's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the dimension's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* A copy of the dimension's description. */
  virtual VqbString getDescription() = 0;                                                /* slot 7 */
  /* Sets the description in memory; always true. */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 8 */
  /* The dimension's folder: 0 for a new one, the stored folder for a loaded one. */
  virtual int getFolderId() = 0;                                                         /* slot 9 */
  /* Keeps nothing: the folder stays as it was read. Always true. */
  virtual bool setFolderId(int folder) = 0;                                              /* slot 10 */
};

/* Where an execution came from. A loaded source reports folder 0 and an
** empty UUID. */
class DmonExecSource {
 public:
  virtual ~DmonExecSource() = default;                                                   /* slot 0 */
  /* A copy of the text of the source's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the source object; the stored source is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the source's name and description (a new one is inserted with its folder and UUID): 0
  ** saved or unchanged, 1 failed with the repository's text (also in the session), 2 when
  ** without overwrite the stored source changed or was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The source's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the source's description. */
  virtual VqbString getDescription() = 0;                                                /* slot 5 */
  /* Sets the description in memory; always true. */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 6 */
  /* A copy of the source's name. */
  virtual VqbString getName() = 0;                                                       /* slot 7 */
  /* Sets the name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 8 */
  /* The folder the source is inserted in; 0 for a loaded source. */
  virtual int getFolderId() = 0;                                                         /* slot 9 */
  /* Sets, in memory, the folder a new source is inserted in; a stored source keeps its own. */
  virtual void setFolderId(int folder) = 0;                                              /* slot 10 */
  /* A copy of the UUID a new source is inserted with; empty for a loaded source. */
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
  /* Adds name to the facade's expression engine as a text symbol; with historic columns the
  ** "SM$name$metric" and "HSM$name$metric" columns of every offered standard metric instead. The
  ** symbol stays in the shared engine until some validator is released. */
  virtual void addSymbol(const VqbString& name, bool historicColumns) = 0;               /* slot 1 */
  /* Compiles expression against the engine's symbols (flag: it must be a condition) and keeps
  ** the code until release; false with "Monitor Admin" 482 (the engine's code and text) behind
  ** getLastError and the failing token's line and column behind getErrorPosition. */
  virtual bool compile(const VqbString& expression, bool flag) = 0;                      /* slot 2 */
  /* A new cursor, which the caller releases, of the one column "sym_name": the symbols that
  ** callers added to the engine; none with "Monitor Admin" 482 behind getLastError. */
  virtual DmonCursor* listSymbols() = 0;                                                 /* slot 3 */
  /* A copy of the text of the validator's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 4 */
  /* Writes the line and column of the token at which the last compile failed; 0 and 0 before a
  ** failure. */
  virtual void getErrorPosition(int& first, int& second) = 0;                            /* slot 5 */
  /* Frees the code it compiled, erases every symbol of the shared engine (also those another
  ** open validator added) and deletes the validator. */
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
  /* A copy of the text of the task's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the task object; the stored task is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the name, code, comment and display name when one changed (a new task is inserted),
  ** then always rewrites the rule entries and, after clearEvents or addEvent, every event; a
  ** changed stored task is told to the repository's event manager. 0 saved, 1 failed ("Monitor
  ** Repository" 1085 for a code another task has, 1084 for an entry that is no rule, or the
  ** repository's text, also in the session), 2 when without overwrite the stored task changed or
  ** was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The task's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the task's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the task's name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* Sets, in memory, the code by which hosts find and run the task; always true. */
  virtual bool setCode(const VqbString& code) = 0;                                       /* slot 7 */
  /* A copy of the task's code; a new UUID for a new task until it is set. */
  virtual VqbString getCode() = 0;                                                       /* slot 8 */
  /* Sets the task's comment in memory; always true. */
  virtual bool setComment(const VqbString& comment) = 0;                                 /* slot 9 */
  /* A copy of the task's comment. */
  virtual VqbString getComment() = 0;                                                    /* slot 10 */
  /* Sets the name the task is shown by, in memory; always true. */
  virtual bool setDisplayName(const VqbString& name) = 0;                                /* slot 11 */
  /* A copy of the task's display name. */
  virtual VqbString getDisplayName() = 0;                                                /* slot 12 */
  /* The number of rule entries of the task. */
  virtual int getRuleCount() = 0;                                                        /* slot 13 */
  /* The rule id of entry index, in list order; throws std::out_of_range outside 0 to count - 1. */
  virtual int getRuleId(int index) = 0;                                                  /* slot 14 */
  /* Removes every rule entry in memory; the next save writes the empty list. */
  virtual void clearRules() = 0;                                                         /* slot 15 */
  /* Appends an entry for the rule with dimension 1, threshold 1 and weight 1.0; false with
  ** "Monitor Admin" 483 behind getLastError (not in the session) when the rule is in the task
  ** already. */
  virtual bool addRule(int rule) = 0;                                                    /* slot 16 */
  /* Empties the event list in memory; the next save replaces every stored event of the task,
  ** also by none. */
  virtual void clearEvents() = 0;                                                        /* slot 17 */
  /* Appends an event of rule with code and data (not checked here) to the list in memory; the
  ** next save replaces every stored event of the task with the list, so a caller first clears
  ** and then adds the events of every rule. Always true. The data is an XML document whose root
  ** depends on the code (element names in any letter case; texts may name %%FIELD%%, executor
  ** macros and configuration options). "EMAIL": "email" with "to" (required), "from", "subject",
  ** "message". "LOGFILE": "filelog" with "path" (the directory), "name" (required unless its
  ** attribute "force_unique" is set), "header", "footer", "message". "LOGREPOS": "reposlog"
  ** whose first child "fields" holds "field" elements naming the event fields to log.
  ** "TABLEWRITE": "tablewrite" with "table" and "connect" (required), "schema", "catalog" and
  ** "fields" of "field" elements, each with the column as its attribute "name" and the event
  ** field as its text. "TOLVCONF": "tolvconf" with "pair" elements of a "key" and a "value" to
  ** set in the executor. "RAISEEVENT": "raiseevent" with "eventname" (default "monitorEvent")
  ** and "pair" elements of "key" and "value". "EXEC": "progexec" with "prog" or "path" (one
  ** required), "type" ("shell" only when MONITOR/EXEC_SHELL is "yes"), "runmode" ("SYNC" waits)
  ** and "cmdl_opts" of "opt" elements. "TOLVERN" and "PROFILE": "tolvern" or "profile" with
  ** "prog" (required), "logdir", "logfile", "varfile", "report", "description", "appendflag" and
  ** "macros" of "macro" elements (attribute "key", the value as text). "TOLVJOB": "tolvjob" with
  ** "znshost", "znsport" and "jobname" (required), "znstimeout", "uname", "passwd" (the
  ** encrypted form of vqmon_encryptString) and "macros" as for "TOLVERN". "TOLVSVC": "tolvsvc"
  ** with "znshost", "znsport" and "svcname" (required), "znstimeout", "uname", "passwd" and
  ** "fields" of "fieldmap" elements, each with the service field as its attribute "to_name" and
  ** the event field as its text. A plug-in library defines the data of its own codes. A document
  ** that does not fit makes the action's start fail with its "Event Plugin" message. */
  virtual bool addEvent(int rule, const VqbString& code, const VqbString& data) = 0;     /* slot 18 */
  /* The task's folder: 0 for a new task, the stored folder for a loaded one. */
  virtual int getFolderId() = 0;                                                         /* slot 19 */
  /* Sets the task's folder in memory. */
  virtual void setFolderId(int folder) = 0;                                              /* slot 20 */
  /* The date the task was first stored, as read at load. */
  virtual VqbDate getCreateDate() = 0;                                                   /* slot 21 */
  /* The date the task was last written, as read at load. */
  virtual VqbDate getModifyDate() = 0;                                                   /* slot 22 */
  /* The user who first stored the task (the operating-system user for a new one). */
  virtual VqbString getCreateUser() = 0;                                                 /* slot 23 */
  /* The user who last wrote the task, as read at load or set by the last save. */
  virtual VqbString getModifyUser() = 0;                                                 /* slot 24 */
  /* A new dimension object, which the caller releases, loaded by the id of the rule's entry;
  ** none without an entry or with the load's failure in the session. */
  virtual DmonDimension* getRuleDimension(int rule) = 0;                                 /* slot 25 */
  /* Sets the dimension the rule is scored along; false when the task has no entry for the rule. */
  virtual bool setRuleDimension(int rule, int dimension) = 0;                            /* slot 26 */
  /* Puts the rule's dimension back to 1; false when the task has no entry for the rule. */
  virtual bool clearRuleDimension(int rule) = 0;                                         /* slot 27 */
  /* The weight of the rule's entry; 1.0 without an entry. */
  virtual double getRuleWeight(int rule) = 0;                                            /* slot 28 */
  /* Sets the weight of the rule's entry; false when the task has no entry for the rule. */
  virtual bool setRuleWeight(int rule, double weight) = 0;                               /* slot 29 */
  /* Puts the rule's weight back to 1.0; false when the task has no entry for the rule. */
  virtual bool clearRuleWeight(int rule) = 0;                                            /* slot 30 */
  /* A new threshold object, which the caller releases, loaded by the id of the rule's entry;
  ** none without an entry or with the load's failure in the session. */
  virtual DmonThreshold* getRuleThreshold(int rule) = 0;                                 /* slot 31 */
  /* Sets the threshold the rule is scored against; false when the task has no entry for the
  ** rule. */
  virtual bool setRuleThreshold(int rule, int threshold) = 0;                            /* slot 32 */
  /* Puts the rule's threshold back to 1; false when the task has no entry for the rule. */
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
  /* A copy of the text of the dashboard's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 1 */
  /* Deletes the dashboard object with the threshold and member objects it owns; the stored
  ** dashboard is not touched. */
  virtual void release() = 0;                                                            /* slot 2 */
  /* Writes the dashboard and each member through the repository's resource manager (a new one
  ** with a new UUID, refused with "Monitor Repository" 1211 for a name in use): 0 saved, 1
  ** failed with the repository's text (also in the session), 2 when without overwrite the stored
  ** dashboard or its members differ from what was read at load or it was removed. */
  virtual int save(bool overwrite) = 0;                                                  /* slot 3 */
  /* The dashboard's repository id; -1 before its first save. */
  virtual int getId() = 0;                                                               /* slot 4 */
  /* A copy of the dashboard's name. */
  virtual VqbString getName() = 0;                                                       /* slot 5 */
  /* Sets the name in memory; always true. */
  virtual bool setName(const VqbString& name) = 0;                                       /* slot 6 */
  /* A copy of the dashboard's description. */
  virtual VqbString getDescription() = 0;                                                /* slot 7 */
  /* Sets the description in memory; always true. */
  virtual bool setDescription(const VqbString& description) = 0;                         /* slot 8 */
  /* The number of intervals the scores are computed over; 7 for a new dashboard. */
  virtual int getIntervalCount() = 0;                                                    /* slot 9 */
  /* Sets the number of intervals in memory; always true. */
  virtual bool setIntervalCount(int count) = 0;                                          /* slot 10 */
  /* The length of one interval in hours; 24 for a new dashboard. */
  virtual int getIntervalHours() = 0;                                                    /* slot 11 */
  /* Sets the interval length in hours in memory; always true. */
  virtual bool setIntervalHours(int hours) = 0;                                          /* slot 12 */
  /* The dashboard's own threshold object, owned by the dashboard (threshold 1 for a new one);
  ** none after a failed setThreshold. */
  virtual DmonThreshold* getThreshold() = 0;                                             /* slot 13 */
  /* Loads the threshold of that id as the dashboard's own (nothing when it is the one held);
  ** false with the threshold's load failure behind getLastError, the dashboard then without
  ** threshold. */
  virtual bool setThreshold(int threshold) = 0;                                          /* slot 14 */
  /* The dashboard's date; one year ahead of its creation for a new dashboard. */
  virtual VqbDate getDate() = 0;                                                         /* slot 15 */
  /* Sets the dashboard's date in memory; always true. */
  virtual bool setDate(const VqbDate& date) = 0;                                         /* slot 16 */
  /* The number of members, one per dimension. */
  virtual int getMemberCount() = 0;                                                      /* slot 17 */
  /* The dimension object of member index, owned by the dashboard; none with "Monitor Admin" 1516
  ** outside the members. */
  virtual DmonDimension* getMemberDimension(int index) = 0;                              /* slot 18 */
  /* The threshold object of member index, owned by the dashboard; none with "Monitor Admin" 1516
  ** outside the members. */
  virtual DmonThreshold* getMemberThreshold(int index) = 0;                              /* slot 19 */
  /* Loads the threshold of that id for member index (nothing when it is the one held); false
  ** with "Monitor Admin" 1516 outside the members or the threshold's load failure. */
  virtual bool setMemberThreshold(int index, int threshold) = 0;                         /* slot 20 */
  /* The weight of member index in the dashboard score; 0 with "Monitor Admin" 1516 outside the
  ** members. */
  virtual double getMemberWeight(int index) = 0;                                         /* slot 21 */
  /* Sets the weight of member index in memory; false with "Monitor Admin" 1516 outside the
  ** members. */
  virtual bool setMemberWeight(int index, double weight) = 0;                            /* slot 22 */
  /* The dashboard's folder: 0 for a new one, the stored folder for a loaded one. */
  virtual int getFolderId() = 0;                                                         /* slot 23 */
  /* Sets the dashboard's folder in memory; always true. */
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
  /* A new cursor of the executions of task (-1: every task) dated from from to to (EX_ID, JB_ID,
  ** EX_DATE, EX_DESC, EX_RESLT, ES_NAME, EX_NROWS, EX_USER, ES_ID, GRP_ID) by date, newest first
  ** when descending; none with the repository's text in the session. */
  virtual DmonCursor* listExecutions(const VqbDate* from, const VqbDate* to, int task,
                                     bool descending) = 0;                               /* slot 1 */
  /* The executions of task (-1: every task) of every date, as listExecutions. */
  virtual DmonCursor* listAllExecutions(int task, bool descending) = 0;                  /* slot 2 */
  /* A new cursor of the executions of the execution source dated from from to to (EX_ID, JB_ID,
  ** JB_DESC, EX_DATE, EX_DESC, EX_RESLT, EX_NROWS, EX_USER, JB_CODE, GRP_ID) by task name,
  ** newest first; none with the repository's text in the session. */
  virtual DmonCursor* listExecutionsBySource(int source, const VqbDate* from,
                                             const VqbDate* to) = 0;                     /* slot 3 */
  /* The executions of the execution source of every date, as listExecutionsBySource. */
  virtual DmonCursor* listAllExecutionsBySource(int source) = 0;                         /* slot 4 */
  /* A new cursor of the executions that fed the dashboard dated from from to to, the columns of
  ** listExecutionsBySource; none with the repository's text in the session. */
  virtual DmonCursor* listExecutionsByGroup(int dashboard, const VqbDate* from,
                                            const VqbDate* to) = 0;                      /* slot 5 */
  /* A new cursor of the logged rows of execution, whole however many pieces they were stored in
  ** (RU_ID, RL_ROWID, DATA1, ...), for rule (-1: every rule) with row ids from first to last
  ** (-1: no bound), row 0 of each rule only with withRowZero; a row some of whose pieces are
  ** missing (a run killed as it wrote them) is left out. It cannot be cached or reset. None
  ** with the repository's text or "Monitor View" 517 (the log cannot be read or split) in the
  ** session. */
  virtual DmonCursor* getRowLog(int execution, int rule, int first, int last,
                                bool withRowZero) = 0;                                   /* slot 6 */
  /* A new cursor of the trigger count of each rule of the execution (RU_ID, RU_DESC, TR_CNT,
  ** RU_TYPE) by rule name; none with the repository's text in the session. */
  virtual DmonCursor* listTriggerCounts(int execution) = 0;                              /* slot 7 */
  /* Deletes the execution with its row log, trigger counts and historic metrics: 1, or 0 with
  ** the repository's text in the session. */
  virtual int deleteExecution(int execution) = 0;                                        /* slot 8 */
  /* A new cursor of every execution with each rule's trigger count, its dimension, dashboard and
  ** source (EX_ID, JB_ID, RU_ID, EX_DATE, JB_DESC, EX_DESC, RU_DESC, TR_CNT, ...) by date,
  ** newest first when descending; none with the repository's text in the session. */
  virtual DmonCursor* listExecutionHistory(bool descending) = 0;                         /* slot 9 */
  /* The execution history as listExecutionHistory, dated after from and before to (none: no
  ** bound), with each row's execution properties (PR_NAME, PR_VALUE) added. */
  virtual DmonCursor* listExecutionHistoryInRange(const VqbDate* from, const VqbDate* to,
                                                  bool descending) = 0;                  /* slot 10 */
  /* A new cursor of the resource manager's entries id of the execution; none with "Monitor
  ** Repository" 497 without the manager's service or its own text, in the session. */
  virtual DmonCursor* listExecutionEntries(int execution, int id) = 0;                   /* slot 11 */
  /* Stores key and value as entry id of the execution through the resource manager; false with
  ** "Monitor Repository" 497 or the manager's text in the session. */
  virtual bool writeExecutionEntry(int execution, int id, const VqbString& key,
                                   const VqbString& value, bool flag) = 0;               /* slot 12 */
  /* Removes key of entry id of the execution through the resource manager; false with "Monitor
  ** Repository" 497 or the manager's text in the session. */
  virtual bool removeExecutionEntry(int execution, int id, const VqbString& key) = 0;    /* slot 13 */
  /* A new cursor of every dashboard, as DmonAdmin::listReportGroups(-1). */
  virtual DmonCursor* listReportGroups() = 0;                                            /* slot 14 */
  /* A new cursor of every dimension, as DmonAdmin::listDimensions(-1). */
  virtual DmonCursor* listDimensions() = 0;                                              /* slot 15 */
  /* A new cursor of every threshold, as DmonAdmin::listThresholds(-1). */
  virtual DmonCursor* listThresholds() = 0;                                              /* slot 16 */
  /* A new cursor of the tasks whose rules are scored against the threshold, each with the rule
  ** (the task columns, RU_ID, RU_DESC, RU_DISP, RU_COMM) by task name; none with the
  ** repository's text in the session. */
  virtual DmonCursor* listTasksOfThreshold(int threshold) = 0;                           /* slot 17 */
  /* A new cursor of every entry of the resource manager; none with "Monitor Repository" 497 or
  ** the manager's text in the session. */
  virtual DmonCursor* listResourceEntries() = 0;                                         /* slot 18 */
  /* A new cursor of the tasks whose rules are scored along the dimension, the columns of
  ** listTasksOfThreshold; none with the repository's text in the session. */
  virtual DmonCursor* listTasksOfDimension(int dimension) = 0;                           /* slot 19 */
  /* A new cursor of the rules scored along the dimension with their task entry (the rule columns
  ** with DIM_ID, THR_ID, WGHT); none with the repository's text in the session. */
  virtual DmonCursor* listRulesOfDimension(int dimension) = 0;                           /* slot 20 */
  /* The scores of dashboard over intervals ending now, each row with its threshold as toString
  ** text and its type (TYPE 2 a rule row, 1 a dimension, 0 the dashboard; 24 columns from TYPE
  ** to DIMENSION_ID); threshold, hours and intervals of -1 take each row's own threshold and the
  ** dashboard's settings; allRules gives each execution of a rule its own row instead of one row
  ** per rule and task in an interval. A new in-memory cursor, or none with "Monitor View" 1527
  ** (a dashboard id below 1), 29 or the load's text in the session. */
  virtual DmonCursor* listReportGroupData(int dashboard, int threshold, int hours, int intervals,
                                          bool allRules) = 0;                            /* slot 21 */
  /* "Dashboard", "Dimension", "Task" for 0, 1, 2 (the TYPE of listReportGroupData rows, 2 a
  ** task's rule); else the empty text. */
  virtual VqbString getObjectTypeName(int type) = 0;                                     /* slot 22 */
};

/* The administration facade of a connected session: creates, loads, lists
** and deletes the monitoring objects. Every cursor and object it returns
** belongs to the caller (release); failures leave their text in the
** session's last error. Ids are 32-bit; -1 is no object or all objects. */
class DmonAdmin {
 public:
  virtual ~DmonAdmin() = default;                                                        /* slot 0 */
  /* A new cursor of the rules of exactly that name (RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP,
  ** RU_META, ... RU_DISP) by id; none with the repository's text in the session. */
  virtual DmonCursor* findRulesByName(const VqbString& name) = 0;                        /* slot 1 */
  /* A new cursor of the rules of the rule set (-1: every rule), the rule columns of
  ** findRulesByName ordered by name; none with the repository's text in the session. */
  virtual DmonCursor* listRulesOfRuleSet(int ruleSet) = 0;                               /* slot 2 */
  /* A new cursor of the rules that read the field, the rule columns of findRulesByName ordered
  ** by name; none with the repository's text in the session. */
  virtual DmonCursor* listRulesOfField(const VqbString& field) = 0;                      /* slot 3 */
  /* A new cursor of the rules that compute the custom metric, the rule columns of
  ** findRulesByName ordered by name; none with the repository's text in the session. */
  virtual DmonCursor* listRulesOfCustomMetric(int metric) = 0;                           /* slot 4 */
  /* A new rule, not stored until its save, in folder, with a new UUID; the caller releases it.
  ** None with the preparation's text in the session. */
  virtual DmonRule* createRule(int folder) = 0;                                          /* slot 5 */
  /* A new rule in folder 0, as createRule(0). */
  virtual DmonRule* createRule2() = 0;                                                   /* slot 6 */
  /* Deletes the rule with its members, events, trigger counts and row log; without force refused
  ** while a task holds it ("Monitor Repository" 1077). False with the repository's text in the
  ** session. */
  virtual bool deleteRule(int rule, bool force) = 0;                                     /* slot 7 */
  /* A new rule object loaded by id, which the caller releases; none with "Monitor Admin" 511 for
  ** an unknown id or the repository's text, in the session. */
  virtual DmonRule* getRule(int rule) = 0;                                               /* slot 8 */
  /* A new cursor of the fields (FI_NAME, FI_DESC) of the field set (-1: every field) ordered by
  ** name; none with the repository's text in the session. */
  virtual DmonCursor* listFieldsOfFieldSet(int fieldSet) = 0;                            /* slot 9 */
  /* A new in-memory cursor (NAME, DESCRIPTION) of the rule engine's standard metrics in its
  ** order, "MEDIAN" left out; the caller releases it. */
  virtual DmonCursor* listStandardMetrics() = 0;                                         /* slot 10 */
  /* Writes the column names of metric of field in the historic metric tables: "SM$field$metric"
  ** into standardName and "HSM$field$metric" into historicName. */
  virtual void makeHistoricMetricColumnNames(const VqbString& field, const VqbString& metric,
                                             VqbString& standardName, VqbString& historicName) = 0; /* 11 */
  /* Splits "SM$field$metric" or "HSM$field$metric" (prefix and metric in any letter case; a
  ** field may hold "$"), historic telling which; false with "Monitor Admin" 479 (a missing "$",
  ** field or metric), 476 (another prefix), 478 (no standard metric) or 477 (no such field) in
  ** the session, the outputs empty. */
  virtual bool parseHistoricMetricColumnName(const VqbString& column, VqbString& field,
                                             VqbString& metric, bool& historic) = 0;     /* slot 12 */
  /* A new cursor of the fields (FI_NAME, FI_DESC) that the rule reads, ordered by name; none
  ** with the repository's text in the session. */
  virtual DmonCursor* listFieldsOfRule(int rule) = 0;                                    /* slot 13 */
  /* A new field without name, not stored until its save; the caller releases it. */
  virtual DmonField* createField() = 0;                                                  /* slot 14 */
  /* A new field object loaded by exact name, which the caller releases; none with "Monitor
  ** Admin" 1023 for an unknown name or the repository's text, in the session. */
  virtual DmonField* getField(const VqbString& name) = 0;                                /* slot 15 */
  /* Deletes the field; without force refused while a rule reads it or a group rule groups by it
  ** ("Monitor Repository" 1076) or a field set holds it (1078). False with the repository's text
  ** in the session. */
  virtual bool deleteField(const VqbString& name, bool force) = 0;                       /* slot 16 */
  /* A new cursor of every field set (FS_ID, FS_DESC); none with the repository's text in the
  ** session. */
  virtual DmonCursor* listFieldSets() = 0;                                               /* slot 17 */
  /* A new cursor of the field set (-1: every set) with its fields (FS_ID, FS_DESC, FI_NAME,
  ** FI_DESC); none with the repository's text in the session. */
  virtual DmonCursor* listFieldSetMembers(int fieldSet) = 0;                             /* slot 18 */
  /* A new empty field set, not stored until its save; the caller releases it. */
  virtual DmonFieldSet* createFieldSet() = 0;                                            /* slot 19 */
  /* A new field set object loaded by id with its members, which the caller releases; none with
  ** "Monitor Admin" 1357 for an unknown id or the repository's text, in the session. */
  virtual DmonFieldSet* getFieldSet(int fieldSet) = 0;                                   /* slot 20 */
  /* Deletes the field set with its member rows; the fields stay. False with the repository's
  ** text in the session. */
  virtual bool deleteFieldSet(int fieldSet) = 0;                                         /* slot 21 */
  /* A new cursor of every rule set (RS_ID, RS_DESC); none with the repository's text in the
  ** session. */
  virtual DmonCursor* listRuleSets() = 0;                                                /* slot 22 */
  /* A new cursor of the rule set (-1: every set) with its rules (RS_ID, RS_DESC, RU_ID, RU_DESC,
  ** ...); none with the repository's text in the session. */
  virtual DmonCursor* listRuleSetMembers(int ruleSet) = 0;                               /* slot 23 */
  /* A new empty rule set, not stored until its save; the caller releases it. */
  virtual DmonRuleSet* createRuleSet() = 0;                                              /* slot 24 */
  /* A new rule set object loaded by id with its rule ids, which the caller releases; none with
  ** "Monitor Admin" 1358 for an unknown id or the repository's text, in the session. */
  virtual DmonRuleSet* getRuleSet(int ruleSet) = 0;                                      /* slot 25 */
  /* Deletes the rule set with its member rows; the rules stay. False with the repository's text
  ** in the session. */
  virtual bool deleteRuleSet(int ruleSet) = 0;                                           /* slot 26 */
  /* A new cursor of the tasks of exactly that name (JB_ID, JB_DESC, JB_CODE, JB_CRDAT, JB_EDDAT,
  ** JB_CRUSR, JB_EDUSR, FLDR_ID, JB_COMM, JB_DISP); none with the repository's text in the
  ** session. */
  virtual DmonCursor* findTasksByName(const VqbString& name) = 0;                        /* slot 27 */
  /* A new cursor of every task, the task columns of findTasksByName ordered by name; none with
  ** the repository's text in the session. */
  virtual DmonCursor* listTasks() = 0;                                                   /* slot 28 */
  /* A new cursor of the tasks that hold the rule, the task columns of findTasksByName; none with
  ** the repository's text in the session. */
  virtual DmonCursor* listTasksOfRule(int rule) = 0;                                     /* slot 29 */
  /* A new cursor of the tasks whose rules read the field, the task columns of findTasksByName;
  ** none with the repository's text in the session. */
  virtual DmonCursor* listTasksOfField(const VqbString& field) = 0;                      /* slot 30 */
  /* A new cursor of the tasks whose rules compute the custom metric, the task columns of
  ** findTasksByName; none with the repository's text in the session. */
  virtual DmonCursor* listTasksOfCustomMetric(int metric) = 0;                           /* slot 31 */
  /* A new cursor of the task (-1: every task) with each of its rules and each event of a rule
  ** (task columns, rule columns, EV_RU_ID, EV_CODE, EV_DESC, EV_DATA); none with the
  ** repository's text in the session. */
  virtual DmonCursor* getTaskDetails(int task) = 0;                                      /* slot 32 */
  /* A new task in folder with a new code, not stored until its save; the caller releases it.
  ** None with the preparation's text in the session. */
  virtual DmonJob* createTask(int folder) = 0;                                           /* slot 33 */
  /* A new task in folder 0, as createTask(0). */
  virtual DmonJob* createTask2() = 0;                                                    /* slot 34 */
  /* A new task object loaded by id with its rule entries, which the caller releases; none with
  ** "Monitor Admin" 1147 for an unknown id or the repository's text, in the session. */
  virtual DmonJob* getTask(int task) = 0;                                                /* slot 35 */
  /* Deletes the task with its rule entries and events; refused while executions of it exist
  ** ("Monitor Repository" 1088). False with the repository's text in the session. */
  virtual bool deleteTask(int task) = 0;                                                 /* slot 36 */
  /* A new cursor of the rules of the task with their entry (RU_ID, RU_DESC, RU_TYPE, RU_EXPR,
  ** RU_GROUP, RU_META, RU_USER, RU_CRDAT, RU_EDDAT, DIM_ID, THR_ID, WGHT, ...); none with the
  ** repository's text in the session. */
  virtual DmonCursor* listRulesOfTask(int task) = 0;                                     /* slot 37 */
  /* A new cursor of the event codes the repository knows (EV_CODE, EV_DESC, EV_ISDEF) ordered by
  ** description; none with the repository's text in the session. */
  virtual DmonCursor* listEventTypes() = 0;                                              /* slot 38 */
  /* A new cursor of the events of rule in task (EV_CODE, EV_DESC, EV_DATA, EV_SEQ) in their
  ** order; none with the repository's text in the session. */
  virtual DmonCursor* listTaskEvents(int task, int rule) = 0;                            /* slot 39 */
  /* A new cursor of the rule (-1: every rule), one row per field it reads and task that holds it
  ** (rule columns, FI_NAME, FI_DESC, task columns); none with the repository's text in the
  ** session. */
  virtual DmonCursor* getRuleDetails(int rule) = 0;                                      /* slot 40 */
  /* A new in-memory cursor of the one column "field": the field names that the "LOGREPOS" events
  ** of rule in task list, once each whatever their letter case. None with the repository's or
  ** the XML reader's text, or "Monitor Admin" 381 (not a "reposlog" document) or 382 (an element
  ** in "fields" other than "field"), in the session. */
  virtual DmonCursor* listRepositoryLogFields(int task, int rule) = 0;                   /* slot 41 */
  /* A new in-memory cursor of the one column "sym_name": the symbols expression needs, in the
  ** engine's order. None with "Error %d: %s" (the engine's code and text), or "Monitor Admin"
  ** 480 or 481 when the engine cannot be set up, in the session. */
  virtual DmonCursor* listExpressionSymbols(const VqbString& expression) = 0;            /* slot 42 */
  /* A new in-memory cursor of the expression functions (NAME, PARMS, RETURN, DESC, MINP, MAXP),
  ** "getvar" and "setvar" among them; none with "Monitor Admin" 480 or 481 in the session when
  ** the engine cannot be set up. */
  virtual DmonCursor* listExpressionFunctions() = 0;                                     /* slot 43 */
  /* A new validator over the facade's one expression engine, which the caller releases; none
  ** with "Monitor Admin" 480 or 481 in the session when the engine cannot be set up. */
  virtual DmonExpressionValidator* createExpressionValidator() = 0;                      /* slot 44 */
  /* A new cursor of the custom metrics of exactly that name (CM_ID, CM_DESC, CM_PREXP, CM_EXP,
  ** CM_POSTXP, CM_UUID); none with the repository's text in the session. */
  virtual DmonCursor* findCustomMetricsByName(const VqbString& name) = 0;                /* slot 45 */
  /* A new cursor of every custom metric, the columns of findCustomMetricsByName ordered by name;
  ** none with the repository's text in the session. */
  virtual DmonCursor* listCustomMetrics() = 0;                                           /* slot 46 */
  /* A new cursor of each use of a custom metric by the rule (the columns of
  ** findCustomMetricsByName and RM_SEQ); none with the repository's text in the session. */
  virtual DmonCursor* listCustomMetricsForRule(int rule) = 0;                            /* slot 47 */
  /* A new cursor of the custom metric (-1: every metric) with its fields (CM_ID, CM_DESC,
  ** CM_PREXP, CM_EXP, CM_POSTXP, CM_FLDNM, CM_TYPE); none with the repository's text in the
  ** session. */
  virtual DmonCursor* getCustomMetricDetails(int metric) = 0;                            /* slot 48 */
  /* A new cursor of the field bindings of use sequence of metric in rule (CM_FLDNM, CM_TYPE "I"
  ** or "O", FI_NAME) ordered by metric field; none with the repository's text in the session. */
  virtual DmonCursor* listFieldMapForCustomMetricRule(int rule, int metric, int sequence) = 0; /* 49 */
  /* Deletes the custom metric with its fields and its uses; without force refused while a rule
  ** uses it ("Monitor Repository" 1091) or a table does (1561). False with the repository's text
  ** in the session. */
  virtual bool deleteCustomMetric(int metric, bool force) = 0;                           /* slot 50 */
  /* A new custom metric with a new UUID, not stored until its save; the caller releases it. */
  virtual DmonCustomMetric* createCustomMetric() = 0;                                    /* slot 51 */
  /* A new custom metric object loaded by id with its fields, which the caller releases; none
  ** with "Monitor Admin" 1356 for an unknown id or the repository's text, in the session. */
  virtual DmonCustomMetric* getCustomMetric(int metric) = 0;                             /* slot 52 */
  /* A new cursor of the execution sources of exactly that name (ES_DESC, ES_ID, ES_NAME); none
  ** with the repository's text in the session. */
  virtual DmonCursor* findExecSourcesByName(const VqbString& name) = 0;                  /* slot 53 */
  /* A new cursor of the execution source (-1: every source; ES_DESC, ES_ID, ES_NAME) ordered by
  ** name; none with the repository's text in the session. */
  virtual DmonCursor* listExecSources(int source) = 0;                                   /* slot 54 */
  /* Deletes the execution source; false with the repository's text in the session. */
  virtual bool deleteExecSource(int source) = 0;                                         /* slot 55 */
  /* A new execution source in folder with a new UUID, not stored until its save; the caller
  ** releases it. */
  virtual DmonExecSource* createExecSource(int folder) = 0;                              /* slot 56 */
  /* A new execution source in folder 0, as createExecSource(0). */
  virtual DmonExecSource* createExecSource2() = 0;                                       /* slot 57 */
  /* A new execution source object loaded by id, which the caller releases; none with "Monitor
  ** Admin" 1095 for an unknown id or the repository's text, in the session. */
  virtual DmonExecSource* getExecSource(int source) = 0;                                 /* slot 58 */
  /* Kept free so that the later slots keep their places; answers 0 and does nothing. */
  virtual int reserved59() = 0;                                                          /* slot 59 */
  /* Writes into task the id of the task of that code; false when there is none or with the
  ** repository's text in the session. */
  virtual bool findTaskIdByCode(const VqbString& code, int& task) = 0;                   /* slot 60 */
  /* A new cursor of the dashboard (-1: every one): id, name, description, interval count, hours
  ** per interval, threshold id and date as a real number; none with "Monitor Exec" 3 without a
  ** resource manager or the manager's text, in the session. */
  virtual DmonCursor* listReportGroups(int dashboard) = 0;                               /* slot 61 */
  /* A new dashboard, not stored until its save, with the default threshold and every existing
  ** dimension as a member; the caller releases it. None with the text of the failed read in the
  ** session. */
  virtual DmonReportGroup* createReportGroup() = 0;                                      /* slot 62 */
  /* A new dashboard object loaded by id with its members, which the caller releases; none with
  ** "Monitor Admin" 1779 for an unknown id or the repository's text, in the session. */
  virtual DmonReportGroup* getReportGroup(int dashboard) = 0;                            /* slot 63 */
  /* Deletes the dashboard through the resource manager, which gives refuseInUse and reserved
  ** their meaning; false with the manager's text (or "Monitor Exec" 3) left in the repository
  ** only, not in the session. */
  virtual bool deleteReportGroup(int dashboard, int refuseInUse, int reserved) = 0;      /* slot 64 */
  /* A new cursor of the dimension (-1: every one): id, name, description and the resource
  ** manager's further columns; none with "Monitor Exec" 3 or the manager's text in the session. */
  virtual DmonCursor* listDimensions(int dimension) = 0;                                 /* slot 65 */
  /* A new dimension in folder 0 with a new UUID, not stored until its save; the caller releases
  ** it. */
  virtual DmonDimension* createDimension() = 0;                                          /* slot 66 */
  /* A new dimension object loaded by id, which the caller releases; none with "Monitor Admin"
  ** 1779 for an unknown id or the repository's text, in the session. */
  virtual DmonDimension* getDimension(int dimension) = 0;                                /* slot 67 */
  /* Deletes the dimension through the resource manager, which gives refuseInUse and reserved
  ** their meaning; false with the manager's text (or "Monitor Exec" 3) left in the repository
  ** only, not in the session. */
  virtual bool deleteDimension(int dimension, int refuseInUse, int reserved) = 0;        /* slot 68 */
  /* A new cursor of the threshold (-1: every one): id, name, description and the resource
  ** manager's further columns; none with "Monitor Exec" 3 or the manager's text in the session. */
  virtual DmonCursor* listThresholds(int threshold) = 0;                                 /* slot 69 */
  /* A new threshold without levels, not stored until its save; the caller releases it. */
  virtual DmonThreshold* createThreshold() = 0;                                          /* slot 70 */
  /* A new threshold object loaded by id with its levels, which the caller releases; none with
  ** "Monitor Admin" 1779 for an unknown id or the repository's text, in the session. */
  virtual DmonThreshold* getThreshold(int threshold) = 0;                                /* slot 71 */
  /* Deletes the threshold through the resource manager, which gives refuseInUse and reserved
  ** their meaning; false with the manager's text (or "Monitor Exec" 3) left in the repository
  ** only, not in the session. */
  virtual bool deleteThreshold(int threshold, int refuseInUse, int reserved) = 0;        /* slot 72 */
  /* The same as listRulesOfRuleSet. */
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
  /* Asked by the rule engine: (0, "start") before the first row; the answer goes back to the
  ** engine. Called on the thread that drives the executor. */
  virtual bool queryHost(int code, const VqbString& text) = 0;                           /* slot 0 */
  /* Receives each log line of the run ("Starting Monitor engine version: %s", the event plug-in
  ** notices, "Row error", the event actions' lines, ...); the text is valid during the call. */
  virtual void logMessage(const VqbString& text) = 0;                                    /* slot 1 */
  /* Told by the rule engine at the finish: the number of rows, with an empty text. */
  virtual void noticeHostA(int code, const VqbString& text) = 0;                         /* slot 2 */
  /* Told by the rule engine at the finish: the number of triggers, with an empty text. */
  virtual void noticeHostB(int code, const VqbString& text) = 0;                         /* slot 3 */
  /* Receives a "RAISEEVENT" action's event: its name and pairCount name and value pairs (2 x
  ** pairCount texts, valid during the call). */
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
  /* Stores execution option text index (0 to 4; 0 and 1 are read as integers, 2 to 4 as
  ** switches) for the rule engine at start; only while idle, else reported as an assertion and
  ** nothing stored. */
  virtual void setExecutionInfo(int index, const VqbString& text) = 0;                   /* slot 0 */
  /* Registers an option (kind, value) handed to every event action of code made afterwards (a
  ** null code: every code), in registration order; value stays the caller's. */
  virtual void addPluginOption(const VqbString& eventCode, int kind, void* value) = 0;    /* slot 1 */
  /* Declares a field of the rows (variable false) or a variable (true) with its value type (1
  ** boolean, 2 integer, 3 real, 4 text, 5 date) and length; only while idle. Its position in its
  ** list is the index of setFieldValue. */
  virtual void addField(const VqbString& name, int type, int length, bool variable) = 0;  /* slot 2 */
  /* Records a new execution of the task (the source -1 stored as none, the group -1 as 1; an
  ** empty user: the operating-system user), loads the event plug-ins of BASE/PLUGIN_PATH, binds
  ** the task's rules and their events and loads the last historic metrics; host (may be null)
  ** stays the caller's until finish. False with the text in the session ("Monitor Exec" 484 to
  ** 492, 763, 764 naming the event action whose data was refused, its rule and why, or the
  ** repository's or rule engine's text); a recorded execution then keeps the text and -1 rows. */
  virtual bool start(int taskId, DmonExecHost* host, void* engineContext, const VqbString& executionName,
                     const VqbString& user, int sourceId, int groupId) = 0;              /* slot 3 */
  /* Sets the value of field (or variable) index for the next processRow; nothing before start or
  ** outside the list. */
  virtual void setFieldValue(int index, const VqbDatavar& value, bool variable) = 0;     /* slot 4 */
  /* Evaluates the current row through the rule engine, running the events that fire; false with
  ** the engine's text in the session and in the execution record, the row not counted (later
  ** rows are still accepted). An event action that fails does not stop the row: every rule
  ** checks it and it counts, and the answer is false with "Monitor Exec" 495 (the action's code,
  ** its rule and its text) in the session and the execution record. */
  virtual bool processRow() = 0;                                                         /* slot 5 */
  /* Lets the rule engine finish, writes each rule's trigger count and the result with the row
  ** count into the execution. The result is "Completed successfully" only when nothing of the
  ** run failed; otherwise it joins with "; " the engine's text, "Monitor Exec" 767 (how many rows
  ** the engine refused and the first text), 766 (how many firings of event actions failed and
  ** the first, as 495 names it) and 768 (a trigger count that cannot be written), and the answer
  ** is false with that text in the session. When the execution record itself cannot be
  ** written, false with the repository's text and the run stays started; DmonSession::close then
  ** records the result, as it records for a run closed before its finish "Monitor Exec" 769 with
  ** the rows done and -1 rows. */
  virtual bool finish() = 0;                                                             /* slot 6 */
  /* A new cursor of the custom metric (-1: every one), as DmonAdmin::listCustomMetrics; none
  ** with the repository's text in the session. */
  virtual DmonCursor* listCustomMetrics(int id) = 0;                                     /* slot 7 */
  /* A new cursor of the "ROW" rules (id -1: every one) with the rule columns of
  ** DmonAdmin::findRulesByName; none with the repository's text in the session. */
  virtual DmonCursor* listRowRules(int id) = 0;                                          /* slot 8 */
  /* Writes into id the id of the task of that code; false when there is none or with the
  ** repository's text in the session. */
  virtual bool findTaskIdByCode(const VqbString& code, int* id) = 0;                     /* slot 9 */
  /* Sets macro name for the rule engine at start (when set before it) and for the event actions
  ** ("_$TASK_NAME", "_$EXECUTION_ID" and the others are set by start). */
  virtual void setMacro(const VqbString& name, const VqbString& value) = 0;              /* slot 10 */
  /* The value that an event action (among the built-ins "TOLVCONF") set under name, in any
  ** letter case; a null text when none did. */
  virtual VqbString getValue(const VqbString& name) = 0;                                 /* slot 11 */
  /* A new cursor of the kinds the repository's resource manager keeps; none with "Monitor
  ** Repository" 497 (no resource manager) or its text in the session. */
  virtual DmonCursor* serviceCursorA() = 0;                                              /* slot 12 */
  /* Whether the repository's resource manager holds its built-in rows; false also with "Monitor
  ** Repository" 497 or its text in the session. */
  virtual bool serviceFlagA() = 0;                                                       /* slot 13 */
  /* Whether the repository has a resource manager; false with "Monitor Repository" 497 in the
  ** session. */
  virtual bool serviceFlagB() = 0;                                                       /* slot 14 */
  /* A new cursor of the resource manager's entries id of the current execution; none with
  ** "Monitor Repository" 497 or its text in the session. */
  virtual DmonCursor* executionServiceCursor(int id) = 0;                                /* slot 15 */
  /* Stores key and value as entry id of the current execution through the resource manager;
  ** false with "Monitor Repository" 497 or its text in the session. */
  virtual bool executionServiceFlagA(int id, const VqbString& key, const VqbString& value, bool flag) = 0; /* 16 */
  /* Removes key of entry id of the current execution through the resource manager; false with
  ** "Monitor Repository" 497 or its text in the session. */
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
  /* Always the null text: the field's name is getFieldName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per rule of
  ** the export that reads the field. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* Always 0: fields are not checked against the target; the copy updates a field of the same
  ** name. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* The field's exact name, as the caller or a rule gave it. */
  virtual VqbString getFieldName() = 0;                                                  /* slot 4 */
  /* A copy of the description of the field loaded from the source. */
  virtual VqbString getSourceDescription() = 0;                                          /* slot 5 */
  virtual ~DmonFieldEx() = default;                                                      /* slot 6 */
};

/* The items of six kinds share one set of operations, in this slot order.
** check answers false when the target holds a like object (a conflict);
** setSourceName renames the loaded object in memory only, the source
** repository is not changed. */
class DmonCustomMetricEx {
 public:
  /* Always the null text: the name of the custom metric is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per object
  ** that needs this custom metric. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a custom metric of the same name in the target. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's custom metrics of exactly the
  ** source name; none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* True when the target holds no custom metric of the source name or the item has its target
  ** id; false for a conflict (state 1, "Monitor Import" 505, the like object kept for a copy
  ** that replaces it) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 5 */
  /* The custom metric's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  /* A copy of the name of the custom metric loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  /* Renames the loaded custom metric in memory only, so that the copy takes the new name; the
  ** source repository is not changed. False when the object refuses the name. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  /* The custom metric's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  /* Sets the custom metric's target id, which the copies of the objects that refer to it use; a
  ** positive id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonCustomMetricEx() = default;                                               /* slot 11 */
};

class DmonDimensionEx {
 public:
  /* Always the null text: the name of the dimension is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per object
  ** that needs this dimension. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a dimension of the same name in the target. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's dimensions of exactly the source
  ** name; none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* True when the target holds no dimension of the source name or the item has its target id;
  ** false for a conflict (state 1, "Monitor Import" 1806, the like object kept for a copy that
  ** replaces it) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 5 */
  /* The dimension's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  /* A copy of the name of the dimension loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  /* Renames the loaded dimension in memory only, so that the copy takes the new name; the source
  ** repository is not changed. False when the object refuses the name. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  /* The dimension's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  /* Sets the dimension's target id, which the copies of the objects that refer to it use; a
  ** positive id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonDimensionEx() = default;                                                  /* slot 11 */
};

class DmonReportGroupEx {
 public:
  /* Always the null text: the name of the dashboard is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per object
  ** that needs this dashboard. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a dashboard of the same name in the target. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's dashboards of exactly the source
  ** name; none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* True when the target holds no dashboard of the source name or the item has its target id;
  ** false for a conflict (state 1, "Monitor Import" 1807, the like object kept for a copy that
  ** replaces it) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 5 */
  /* The dashboard's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  /* A copy of the name of the dashboard loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  /* Renames the loaded dashboard in memory only, so that the copy takes the new name; the source
  ** repository is not changed. False when the object refuses the name. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  /* The dashboard's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  /* Sets the dashboard's target id, which the copies of the objects that refer to it use; a
  ** positive id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonReportGroupEx() = default;                                                /* slot 11 */
};

class DmonRuleEx {
 public:
  /* Always the null text: the name of the rule is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per object
  ** that needs this rule. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a rule of the same name in the target. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's rules of exactly the source name;
  ** none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* True when the target holds no rule of the source name or the item has its target id; false
  ** for a conflict (state 1, "Monitor Import" 515, the like object kept for a copy that replaces
  ** it) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 5 */
  /* The rule's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  /* A copy of the name of the rule loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  /* Renames the loaded rule in memory only, so that the copy takes the new name; the source
  ** repository is not changed. False when the object refuses the name. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  /* The rule's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  /* Sets the rule's target id, which the copies of the objects that refer to it use; a positive
  ** id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonRuleEx() = default;                                                       /* slot 11 */
};

class DmonSourceEx {
 public:
  /* Always the null text: the name of the execution source is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per object
  ** that needs this execution source. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a execution source of the same name in the
  ** target. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's execution sources of exactly the
  ** source name; none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* True when the target holds no execution source of the source name or the item has its target
  ** id; false for a conflict (state 1, "Monitor Import" 759, the like object kept for a copy
  ** that replaces it) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 5 */
  /* The execution source's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  /* A copy of the name of the execution source loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  /* Renames the loaded execution source in memory only, so that the copy takes the new name; the
  ** source repository is not changed. False when the object refuses the name. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  /* The execution source's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  /* Sets the execution source's target id, which the copies of the objects that refer to it use;
  ** a positive id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonSourceEx() = default;                                                     /* slot 11 */
};

class DmonThresholdEx {
 public:
  /* Always the null text: the name of the threshold is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once and one per object
  ** that needs this threshold. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a threshold of the same name in the target. */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's thresholds of exactly the source
  ** name; none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* True when the target holds no threshold of the source name or the item has its target id;
  ** false for a conflict (state 1, "Monitor Import" 1805, the like object kept for a copy that
  ** replaces it) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 5 */
  /* The threshold's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 6 */
  /* A copy of the name of the threshold loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 7 */
  /* Renames the loaded threshold in memory only, so that the copy takes the new name; the source
  ** repository is not changed. False when the object refuses the name. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 8 */
  /* The threshold's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 9 */
  /* Sets the threshold's target id, which the copies of the objects that refer to it use; a
  ** positive id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 10 */
  virtual ~DmonThresholdEx() = default;                                                  /* slot 11 */
};

/* A task of the set. findCodeInTarget answers the id of the target task
** with the source task's code, -1 when there is none. setNewCode refuses a
** code the target uses ("Monitor Import" 513) and then clears the new
** code; a new code is checked and copied in place of the source's. */
class DmonJobEx {
 public:
  /* Always the null text: the name of the task is getSourceName. */
  virtual VqbString getName() = 0;                                                       /* slot 0 */
  /* Whether the caller's own add is the only reference that keeps the item in the export. */
  virtual bool isExplicitOnly() = 0;                                                     /* slot 1 */
  /* The references that keep the item in the export: the caller's add once. */
  virtual int getReferenceCount() = 0;                                                   /* slot 2 */
  /* What the last check found: 0 no conflict, 1 a task of the same name in the target, 2 a task
  ** with the same code (the new code when one is set). */
  virtual int getState() = 0;                                                            /* slot 3 */
  /* A new cursor, which the caller releases, of the target's tasks of exactly the source name;
  ** none with the reason in the target session's last error. */
  virtual DmonCursor* findInTarget() = 0;                                                /* slot 4 */
  /* The id of the target task that has the source task's code; -1 when there is none or the
  ** target cannot be asked. */
  virtual int findCodeInTarget() = 0;                                                    /* slot 5 */
  /* True when the target has no task of the code (the new code when set) nor, without a new
  ** code, of the source name; false for a conflict (state 2 with "Monitor Import" 513, or 1 with
  ** 514) or when the target cannot be asked. */
  virtual bool check() = 0;                                                              /* slot 6 */
  /* The task's id in the source repository. */
  virtual int getSourceId() = 0;                                                         /* slot 7 */
  /* A copy of the name of the task loaded from the source. */
  virtual VqbString getSourceName() = 0;                                                 /* slot 8 */
  /* Renames the loaded task in memory only, so that the copy takes the new name; the source
  ** repository is not changed. */
  virtual bool setSourceName(const VqbString& name) = 0;                                 /* slot 9 */
  /* The task's id in the target once the copy made or updated it; 0 before. */
  virtual int getNewId() = 0;                                                            /* slot 10 */
  /* Sets the task's target id; a positive id makes check pass without asking the target. */
  virtual void setNewId(int id) = 0;                                                     /* slot 11 */
  /* The code the copy gives the task instead of the source's; the null text when none is set. */
  virtual VqbString getNewCode() = 0;                                                    /* slot 12 */
  /* Sets the code the copy gives the task; false with "Monitor Import" 513 when the target uses
  ** it, the new code then cleared. */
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
  /* On side 0 (the source) or 1 (the target) resolves repository name among the registrations of
  ** configuration and opens it, as the session operation does, the schema-version check off; the
  ** side's session is made on first need. False with the session's text behind getLastError;
  ** another side does nothing and answers true. */
  virtual bool connect(int side, const VqbString& configuration, const VqbString& name) = 0;   /* 0 */
  /* On side 0 (the source) or 1 (the target) opens the repository behind a data source with its
  ** qualifier, as the session operation does, the schema-version check off; the side's session
  ** is made on first need. False with the session's text behind getLastError; another side does
  ** nothing and answers true. */
  virtual bool connectDataSource(int side, const VqbString& dataSource,
                                 const VqbString& qualifier) = 0;                        /* slot 1 */
  /* On side 0 (the source) or 1 (the target) creates the SQLite repository file at path and
  ** opens it, as the session operation does, the schema-version check off; the side's session is
  ** made on first need. False with the session's text behind getLastError; another side does
  ** nothing and answers true. */
  virtual bool createSqliteFile(int side, const VqbString& path,
                                const VqbString& configuration) = 0;                     /* slot 2 */
  /* On side 0 (the source) or 1 (the target) opens the SQLite repository file at path, as the
  ** session operation does, the schema-version check off; the side's session is made on first
  ** need. False with the session's text behind getLastError; another side does nothing and
  ** answers true. */
  virtual bool openSqliteFile(int side, const VqbString& path) = 0;                      /* slot 3 */
  /* Adds the source execution source of that id, counting the caller's add once; false with
  ** "Monitor Import" 758 for an id below 1, 506 or 508 for a missing or unfit source, or the
  ** source session's text when it cannot be loaded. */
  virtual bool addExecSource(int id) = 0;                                                /* slot 4 */
  /* Takes back the caller's add of the execution source; it leaves the set, with what it brought
  ** in, when nothing else needs it. Always true. */
  virtual bool removeExecSource(int id) = 0;                                             /* slot 5 */
  /* The number of execution source items in the set, dependencies included. */
  virtual int getExecSourceCount() = 0;                                                  /* slot 6 */
  /* The execution source item index in the order of first addition, owned by the export until it
  ** leaves the set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonSourceEx* getExecSourceAt(int index) = 0;                                  /* slot 7 */
  /* Adds the source field of that exact name (a null name does nothing), counting the caller's
  ** add once; false with "Monitor Import" 506 or 508 for a missing or unfit source, or the
  ** source session's text when the field cannot be loaded. */
  virtual bool addField(const VqbString& name) = 0;                                      /* slot 8 */
  /* Takes back the caller's add of the field; it leaves the set when no rule of the set reads
  ** it. Always true. */
  virtual bool removeField(const VqbString& name) = 0;                                   /* slot 9 */
  /* A new cursor of the target's tasks whose rules read a field of that name, as
  ** DmonAdmin::listTasksOfField; none without a target or with the reason in its session. */
  virtual DmonCursor* listTargetTasksOfField(const VqbString& name) = 0;                 /* slot 10 */
  /* A new cursor of the target's rules that read a field of that name, as
  ** DmonAdmin::listRulesOfField; none without a target or with the reason in its session. */
  virtual DmonCursor* listTargetRulesOfField(const VqbString& name) = 0;                 /* slot 11 */
  /* The number of field items in the set, the fields of its rules included. */
  virtual int getFieldCount() = 0;                                                       /* slot 12 */
  /* The field item index in the order of first addition, owned by the export until it leaves the
  ** set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonFieldEx* getFieldAt(int index) = 0;                                        /* slot 13 */
  /* Adds the source custom metric of that id, counting the caller's add once; false with
  ** "Monitor Import" 510 for an id below 1, 506 or 508 for a missing or unfit source, or the
  ** source session's text when it cannot be loaded. */
  virtual bool addCustomMetric(int id) = 0;                                              /* slot 14 */
  /* Takes back the caller's add of the custom metric; it leaves the set, with what it brought
  ** in, when nothing else needs it. Always true. */
  virtual bool removeCustomMetric(int id) = 0;                                           /* slot 15 */
  /* A new cursor of the target's tasks whose rules compute custom metric id, as
  ** DmonAdmin::listTasksOfCustomMetric; none without a target or with the reason in its session. */
  virtual DmonCursor* listTargetTasksOfCustomMetric(int id) = 0;                         /* slot 16 */
  /* A new cursor of the target's rules that compute custom metric id, as
  ** DmonAdmin::listRulesOfCustomMetric; none without a target or with the reason in its session. */
  virtual DmonCursor* listTargetRulesOfCustomMetric(int id) = 0;                         /* slot 17 */
  /* The number of custom metric items in the set, dependencies included. */
  virtual int getCustomMetricCount() = 0;                                                /* slot 18 */
  /* The custom metric item index in the order of first addition, owned by the export until it
  ** leaves the set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonCustomMetricEx* getCustomMetricAt(int index) = 0;                          /* slot 19 */
  /* Adds the source rule of that id with its custom metrics and its fields, counting the
  ** caller's add once; false with "Monitor Import" 511 for an id below 1, 506 or 508 for a
  ** missing or unfit source, or the source session's text when it cannot be loaded. */
  virtual bool addRule(int id) = 0;                                                      /* slot 20 */
  /* Takes back the caller's add of the rule; it leaves the set, with what it brought in, when
  ** nothing else needs it. Always true. */
  virtual bool removeRule(int id) = 0;                                                   /* slot 21 */
  /* A new cursor of the target's tasks that hold rule id, as DmonAdmin::listTasksOfRule; none
  ** without a target or with the reason in its session. */
  virtual DmonCursor* listTargetTasksOfRule(int id) = 0;                                 /* slot 22 */
  /* The number of rule items in the set, dependencies included. */
  virtual int getRuleCount() = 0;                                                        /* slot 23 */
  /* The rule item index in the order of first addition, owned by the export until it leaves the
  ** set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonRuleEx* getRuleAt(int index) = 0;                                          /* slot 24 */
  /* Adds the source task of that id with its rules (and theirs), thresholds and dimensions,
  ** counting the caller's add once; false with "Monitor Import" 512 for an id below 1, 506 or
  ** 508 for a missing or unfit source, or the source session's text when it cannot be loaded. */
  virtual bool addTask(int id) = 0;                                                      /* slot 25 */
  /* Takes back the caller's add of the task; it leaves the set, with what it brought in, when
  ** nothing else needs it. Always true. */
  virtual bool removeTask(int id) = 0;                                                   /* slot 26 */
  /* The number of task items in the set, dependencies included. */
  virtual int getTaskCount() = 0;                                                        /* slot 27 */
  /* The task item index in the order of first addition, owned by the export until it leaves the
  ** set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonJobEx* getTaskAt(int index) = 0;                                           /* slot 28 */
  /* Adds the source threshold of that id, counting the caller's add once; false with "Monitor
  ** Import" 512 for an id below 1, 506 or 508 for a missing or unfit source, or the source
  ** session's text when it cannot be loaded. */
  virtual bool addThreshold(int id) = 0;                                                 /* slot 29 */
  /* Takes back the caller's add of the threshold; it leaves the set, with what it brought in,
  ** when nothing else needs it. Always true. */
  virtual bool removeThreshold(int id) = 0;                                              /* slot 30 */
  /* The number of threshold items in the set, dependencies included. */
  virtual int getThresholdCount() = 0;                                                   /* slot 31 */
  /* The threshold item index in the order of first addition, owned by the export until it leaves
  ** the set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonThresholdEx* getThresholdAt(int index) = 0;                                /* slot 32 */
  /* Adds the source dimension of that id, counting the caller's add once; false with "Monitor
  ** Import" 512 for an id below 1, 506 or 508 for a missing or unfit source, or the source
  ** session's text when it cannot be loaded. */
  virtual bool addDimension(int id) = 0;                                                 /* slot 33 */
  /* Takes back the caller's add of the dimension; it leaves the set, with what it brought in,
  ** when nothing else needs it. Always true. */
  virtual bool removeDimension(int id) = 0;                                              /* slot 34 */
  /* The number of dimension items in the set, dependencies included. */
  virtual int getDimensionCount() = 0;                                                   /* slot 35 */
  /* The dimension item index in the order of first addition, owned by the export until it leaves
  ** the set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonDimensionEx* getDimensionAt(int index) = 0;                                /* slot 36 */
  /* Adds the source dashboard of that id, counting the caller's add once; false with "Monitor
  ** Import" 512 for an id below 1, 506 or 508 for a missing or unfit source, or the source
  ** session's text when it cannot be loaded. */
  virtual bool addReportGroup(int id) = 0;                                               /* slot 37 */
  /* Takes back the caller's add of the dashboard; it leaves the set, with what it brought in,
  ** when nothing else needs it. Always true. */
  virtual bool removeReportGroup(int id) = 0;                                            /* slot 38 */
  /* The number of dashboard items in the set, dependencies included. */
  virtual int getReportGroupCount() = 0;                                                 /* slot 39 */
  /* The dashboard item index in the order of first addition, owned by the export until it leaves
  ** the set; throws std::out_of_range outside 0 to count - 1. */
  virtual DmonReportGroupEx* getReportGroupAt(int index) = 0;                            /* slot 40 */
  /* Checks every item of every kind against the target and fills the conflict lists; false when
  ** one holds an item (a threshold's, dimension's or dashboard's conflict text behind
  ** getLastError). */
  virtual bool checkTarget() = 0;                                                        /* slot 41 */
  /* The number of custom metric items that the last checkTarget found in conflict. */
  virtual int getCustomMetricConflictCount() = 0;                                        /* slot 42 */
  /* The custom metric item in conflict index, owned by the export; throws std::out_of_range
  ** outside 0 to count - 1. */
  virtual DmonCustomMetricEx* getCustomMetricConflictAt(int index) = 0;                  /* slot 43 */
  /* The number of rule items that the last checkTarget found in conflict. */
  virtual int getRuleConflictCount() = 0;                                                /* slot 44 */
  /* The rule item in conflict index, owned by the export; throws std::out_of_range outside 0 to
  ** count - 1. */
  virtual DmonRuleEx* getRuleConflictAt(int index) = 0;                                  /* slot 45 */
  /* The number of task items that the last checkTarget found in conflict. */
  virtual int getTaskConflictCount() = 0;                                                /* slot 46 */
  /* The task item in conflict index, owned by the export; throws std::out_of_range outside 0 to
  ** count - 1. */
  virtual DmonJobEx* getTaskConflictAt(int index) = 0;                                   /* slot 47 */
  /* The number of execution source items that the last checkTarget found in conflict. */
  virtual int getExecSourceConflictCount() = 0;                                          /* slot 48 */
  /* The execution source item in conflict index, owned by the export; throws std::out_of_range
  ** outside 0 to count - 1. */
  virtual DmonSourceEx* getExecSourceConflictAt(int index) = 0;                          /* slot 49 */
  /* The number of threshold items that the last checkTarget found in conflict. */
  virtual int getThresholdConflictCount() = 0;                                           /* slot 50 */
  /* The threshold item in conflict index, owned by the export; throws std::out_of_range outside
  ** 0 to count - 1. */
  virtual DmonThresholdEx* getThresholdConflictAt(int index) = 0;                        /* slot 51 */
  /* The number of dimension items that the last checkTarget found in conflict. */
  virtual int getDimensionConflictCount() = 0;                                           /* slot 52 */
  /* The dimension item in conflict index, owned by the export; throws std::out_of_range outside
  ** 0 to count - 1. */
  virtual DmonDimensionEx* getDimensionConflictAt(int index) = 0;                        /* slot 53 */
  /* The number of dashboard items that the last checkTarget found in conflict. */
  virtual int getReportGroupConflictCount() = 0;                                         /* slot 54 */
  /* The dashboard item in conflict index, owned by the export; throws std::out_of_range outside
  ** 0 to count - 1. */
  virtual DmonReportGroupEx* getReportGroupConflictAt(int index) = 0;                    /* slot 55 */
  /* Checks the target and copies the set into it, every object after those it refers to
  ** (thresholds, dimensions, fields, custom metrics, rules, tasks, sources, dashboards); a
  ** conflict stops it unless the export replaces like objects. False with "Monitor Import" 506
  ** to 509 or the failing item's text behind getLastError; what was written before a failure
  ** stays. */
  virtual bool copyToTarget() = 0;                                                       /* slot 56 */
  /* Writes the set's custom metrics, rules and tasks as the XML files
  ** "custom_metric_<uuid>.xml", "rule_<uuid>.xml" and "task_<code>.xml" into directory; false
  ** with "Monitor Import" 506 or 508 or the first failing file's text behind getLastError. */
  virtual bool writeXmlFiles(const VqbString& directory) = 0;                            /* slot 57 */
  /* A copy of the text of the export's last failure. */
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
  /* Told of each of the import's ten steps before it runs, with the step's name; the answer is
  ** not looked at. */
  virtual bool onStep(VqbString& step) = 0;                                              /* slot 0 */
  /* Told the name of each object the import copied and the text of a failed step. */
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
  /* On side 0 (the source) or 1 (the target) resolves repository name among the registrations of
  ** configuration and opens it, as the session operation does; the side's session is made on its
  ** first connect. False with the session's text behind getLastError; another side does nothing
  ** and answers true. */
  virtual bool connect(int side, const VqbString& configuration, const VqbString& name) = 0;   /* slot 0 */
  /* On side 0 (the source) or 1 (the target) opens the repository behind a data source with its
  ** qualifier, as the session operation does; the side's session is made on its first connect.
  ** False with the session's text behind getLastError; another side does nothing and answers
  ** true. */
  virtual bool connectDataSource(int side, const VqbString& dataSource, const VqbString& qualifier) = 0; /* 1 */
  /* On side 0 (the source) or 1 (the target) creates the SQLite repository file at path and
  ** opens it, as the session operation does; the side's session is made on its first connect.
  ** False with the session's text behind getLastError; another side does nothing and answers
  ** true. */
  virtual bool createSqliteFile(int side, const VqbString& path, const VqbString& configuration) = 0;    /* 2 */
  /* On side 0 (the source) or 1 (the target) opens the SQLite repository file at path, as the
  ** session operation does; the side's session is made on its first connect. False with the
  ** session's text behind getLastError; another side does nothing and answers true. */
  virtual bool openSqliteFile(int side, const VqbString& path) = 0;                      /* slot 3 */
  /* Copies fields, field sets, custom metrics, rules, rule sets, tasks, exec sources,
  ** thresholds, dimensions and dashboards of the source into the target as new objects, telling
  ** the callback; false with "Monitor Import" 506 to 509 (a side missing or of an unfit version)
  ** or at the first failed step with its text behind getLastError, the steps before it kept. */
  virtual bool run() = 0;                                                                /* slot 4 */
  /* Closes both sessions and deletes the import. */
  virtual void release() = 0;                                                            /* slot 5 */
  /* A copy of the text of the import's last failure. */
  virtual VqbString getLastError() = 0;                                                  /* slot 6 */
  /* Sets the callback told of the steps and messages of run instead of the one that ignores
  ** them; it stays the caller's, must not be null and must live until release. */
  virtual void setCallback(DmonImportCallback* callback) = 0;                            /* slot 7 */
  virtual ~DmonImport() = default;                                                       /* slot 8 */
};

/* ---- the exports of libvqmon99.so (C linkage) ---- */
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" {
/* A new unconnected session, which the caller ends with close. */
DmonSession* createDmonSession();
/* A new import without sessions, which the caller ends with its own release. */
DmonImport* createDmonImport();
/* A new, empty export without sessions; bit 0 of flags lets a copy replace like objects of the
** target. The caller ends it with release. */
DmonExport* createDmonExport(int flags);
/* The base class library's encrypted form of text; the null text without a usable key file, the
** reason going to the logger "VQ.Monitor" (never the clear text). */
VqbString vqmon_encryptString(const VqbString& text);
/* The clear text of an encrypted form; the null text when it is not one or does not verify. */
VqbString vqmon_decryptString(const VqbString& text);
/* The developer harness: exercises a session on the repository file "vqmon_tester.vqrepo" of the
** current directory and logs what it does to "vqmon_tester.log" there. */
void tester();
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

#endif /* MONITOR_VQMON_H */
