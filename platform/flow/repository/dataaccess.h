/*
** The data-access layer over ODBC (unixODBC and its drivers): data sources,
** their connections, statements with bound parameters, forward result
** sets, table definitions, the two bulk inserters and the data source
** object that resolves connect texts. SQLite files are reached through the
** SQLite ODBC driver, servers such as PostgreSQL through theirs.
**
** Connect texts. A connect text is a data source name, "DSN=<name>" (a
** further ";key=value" is kept), or a full ODBC connection string
** ("DRIVER={...};Database=...", "FILEDSN=<path>"). A name is looked up
** first in the DSN directory (DAC/DSN, by default etc/vqtkdsn of the
** installation home VQEXEC_HOME, as the server lists it): the file
** "<name>" or "<name>.dsn"
** there is an odbc.ini-style file whose [ODBC] section describes the data
** source, handed to unixODBC as FILEDSN=<path>; a name without such a file
** is a data source of unixODBC's own odbc.ini files. Names hold no '/' and
** do not begin with '.'.
**
** Data-source attributes of this layer, read from the DSN file, the odbc.ini
** section or the connection string (and never passed to a driver):
** "DataSourceKind" (the kind the connection reports instead of its
** database's), "BulkKind" (0, 1 or 2 instead of 1), "IdentifierQuote" and
** "Catalogs" (yes or no) instead of the driver's SQL_IDENTIFIER_QUOTE_CHAR
** and SQL_CATALOG_NAME, and, for SQLite, "Attach" ("<schema>:<path>,...":
** further files attached under a schema name, so that a qualified name
** "S"."T" reaches table T of that file).
**
** Dialects. What differs between databases (the kind a connection reports,
** the SQL types of type codes, the catalogue query of table definitions,
** how result-set column names are cased) is decided from SQL_DBMS_NAME in
** one table of dataaccess.cc.
**
** Credentials. The values of password attributes (PWD, Password and every
** key holding "PWD" or "PASS") of a connect text never reach a message or
** the statement log: dacMaskConnectText writes them as "*****".
**
** Errors. Every failure of a driver call leaves the driver's SQLSTATE and
** message text in the object's last error: "SQLSTATE <s>: <text>".
**
** Statement log. When DAC/STATEMENT_LOG names a file, every connection
** appends each statement text it prepares or runs, as the caller gave it,
** one per line (a line end inside it written as a blank), to that file
** (mode 0600). Bound values never reach it.
**
** Lost connections. A statement that fails because its connection was lost
** (SQLSTATE class 08, PostgreSQL's 57P01 to 57P03, or a connection the
** driver reports dead) connects again, outside a transaction, and runs once
** more: up to DAC/RECONNECT_TRIES connects (default 5; 0 never), the first
** at once, each further one after a wait that doubles from 0.25 s up to
** 2 s. Every statement of the connection is then prepared again, with its
** bound values, when it next runs; the attachments and the catalog are
** set again. A batch of an inserter is written again whole. Inside a
** transaction nothing is run again: the statement and the transaction's
** end fail, and the first statement after it connects again. Once all the
** tries failed, a statement within the next second fails at once, and
** later ones try one connect each, so a server that stays away costs one
** connect a second, and one that comes back is used again.
**
** Statement timeout. DAC/STATEMENT_TIMEOUT (seconds, default 300; 0 none)
** bounds every statement's run (SQL_ATTR_QUERY_TIMEOUT; for the SQLite
** driver, which waits for a lock instead, its "Timeout" unless the data
** source gives one), so that a lock held elsewhere fails a statement
** instead of holding it for as long as the lock is held.
**
** Results. DacResultSet::next answers 0 with a row, 1 after the last row
** and 2 on an error. Parameters and columns are numbered from 0. Objects
** of one connection are used by one thread at a time and released before
** it. Tested by dataaccess_test.cc.
*/
#ifndef PLATFORM_DATAACCESS_H
#define PLATFORM_DATAACCESS_H

#include <stddef.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baseclass.h"

/* Answers of DacResultSet::next. */
#define DAC_ROW 0   /* a row is current */
#define DAC_END 1   /* no more rows */
#define DAC_FAIL 2  /* the step failed; getLastError tells why */

/* Bulk kinds of a data source. */
#define DAC_BULK_NONE 0       /* no bulk support */
#define DAC_BULK_STATEMENT 1  /* a statement inserter: values by row and column */
#define DAC_BULK_RESULT_SET 2 /* a result-set inserter: values by column, row by row */

/* Information item of DacConnection::getInfo: catalog switching. */
#define DAC_INFO_CATALOG 8

/* The pairs of an ODBC connection string ("key=value;...", a value may be
** braced "{...}" with "}}" for a '}'); false with *error for a text that
** does not read. Keys keep their case; spaces around keys and unbraced
** values are dropped. */
bool dacParseConnectText(const std::string& text, std::vector<std::pair<std::string, std::string>>* out,
                         std::string* error);
/* The pairs of the [ODBC] section of a DSN file's text (odbc.ini style:
** "[section]" lines, "key = value" lines, ';' and '#' comment lines); false
** with *error naming the line for a text that does not read or has no such
** section. */
bool dacParseDsnFile(const char* text, size_t size, std::vector<std::pair<std::string, std::string>>* out,
                     std::string* error);
/* A connect text with the value of every password attribute replaced by
** "*****"; a text that does not read as pairs is written as "(a connect
** text)" when it holds a '='. */
std::string dacMaskConnectText(const std::string& text);
/* Whether a connect text gives a password attribute a value (the keys
** dacMaskConnectText masks); a text that does not read holds none. */
bool dacConnectTextHasSecret(const std::string& text);
/* Resolves a connect text into the connection string handed to unixODBC
** (the DSN directory's file as FILEDSN=, this layer's own attributes
** left out); false with *error (credentials masked). */
bool dacResolveConnectText(const std::string& text, std::string* connection, std::string* error);

class DacConnection;

/* A forward-only result set. */
class DacResultSet {
 public:
  int next();
  int getColumnCount();
  VqbString getColumnName(int index);
  /* The column of the current row: integer, real, text or null. */
  VqbDatavar getValue(int index);
  VqbString getLastError() { return VqbString(error_); }
  void release() { delete this; }

 private:
  friend class DacStatement;
  friend class DacConnection;
  struct Handle;
  explicit DacResultSet(std::shared_ptr<Handle> handle);
  ~DacResultSet();
  std::shared_ptr<Handle> handle_;
  unsigned generation_ = 0; /* the run of the statement this result set reads */
  bool done_ = false;
  std::vector<VqbDatavar> row_; /* the current row, read whole at the fetch */
  std::string error_;
};

/* A prepared statement. */
class DacStatement {
 public:
  /* Declares the type code (VqbDatavar's) and size of a parameter. */
  bool declareParameter(int index, int type, int size, int flags);
  /* Binds a value by its type: null, boolean and text as text, integer,
  ** real and date as numbers. */
  bool bind(int index, const VqbDatavar& value);
  /* Runs it once; rows (may be none) receives the rows it changed. */
  bool execute(int* rows);
  /* Runs it as a query; the result set outlives the statement. */
  DacResultSet* executeQuery();
  VqbString getLastError() { return VqbString(error_); }
  void release() { delete this; }

 private:
  friend class DacConnection;
  struct Parameters;
  explicit DacStatement(std::shared_ptr<DacResultSet::Handle> handle);
  ~DacStatement();
  /* Runs the prepared statement with the bound values; false with the
  ** driver's text in error_. */
  bool run();
  std::shared_ptr<DacResultSet::Handle> handle_;
  std::unique_ptr<Parameters> params_;
  std::string error_;
};

/* A column of a table definition. */
class DacColumn {
 public:
  const VqbString& getName() const { return name_; }
  int getType() const { return type_; }
  int getSize() const { return size_; }
  bool isIndex() const { return index_; }
  void setIndex(bool on) { index_ = on; }
  /* The SQL type text written for the column; the caller may replace it. */
  const VqbString& getSqlType() const { return sqlType_; }
  void setSqlType(const VqbString& text) { sqlType_ = text; }

 private:
  friend class DacTableDefinition;
  VqbString name_;
  int type_ = 0;
  int size_ = 0;
  bool index_ = false;
  VqbString sqlType_;
};

/* The definition of a table: its columns, and the statements that create
** and drop it and its indexes, with the connection's identifier quote.
** Index j is the j-th column whose index flag is set. */
class DacTableDefinition {
 public:
  void setName(const VqbString& name) { name_ = name; }
  void setSchema(const VqbString& schema) { schema_ = schema; }
  /* Adds a column; none with the last error for a type code that has no
  ** SQL type (1 and 2 INTEGER, 3 and 5 REAL, 4 TEXT) or an empty name. */
  DacColumn* addColumn(const VqbString& name, int type, int size);
  int getColumnCount() const { return (int)columns_.size(); }
  /* Column index, or none with the last error. */
  DacColumn* getColumn(int index);
  VqbString getLastError() { return VqbString(error_); }
  VqbString getCreateTableStatement();
  int getIndexCount();
  /* An index name "schema.name" is placed in that schema. */
  VqbString getCreateIndexStatement(int index, const VqbString& indexName);
  VqbString getDropIndexStatement(int index, const VqbString& indexName);
  VqbString getDropTableStatement();
  void release() { delete this; }
  /* The SQL type of a type code in SQL that every supported database takes
  ** (INTEGER, REAL, TEXT); false for another code. A table definition of a
  ** connection takes its database's types instead. */
  static bool sqlTypeOf(int type, VqbString* text);

 private:
  friend class DacConnection;
  DacTableDefinition(const std::string& quote, const struct DacDialect* dialect) : quote_(quote), dialect_(dialect) {}
  ~DacTableDefinition();
  std::string quoted(const std::string& name) const;
  std::string tableName() const;
  DacColumn* indexColumn(int index);
  std::string quote_;
  const struct DacDialect* dialect_;
  VqbString name_ = "";
  VqbString schema_ = "";
  std::vector<DacColumn*> columns_;
  std::string error_;
};

/* Bulk kind 1: values set by row (from 0) and column, written a batch at
** a time. */
class DacBatchInserter {
 public:
  bool declareColumn(int column, int type, int size, int flags);
  bool setValue(int row, int column, const VqbDatavar& value);
  /* Writes the rows set since the last batch in one transaction. */
  bool executeBatch();
  VqbString getLastError() { return VqbString(error_); }
  void release() { delete this; }

 private:
  friend class DacConnection;
  DacBatchInserter(DacConnection* connection, std::string table, std::string columns, int columnCount,
                   int rowsPerBatch);
  DacConnection* connection_;
  std::string table_, columns_;
  int columnCount_;
  int rowsPerBatch_;
  std::vector<std::vector<VqbDatavar>> rows_;
  std::string error_;
};

/* Bulk kind 2: values set by column, a row added at a time, written a
** batch at a time and at the flush. */
class DacResultSetInserter {
 public:
  bool setValue(int column, const VqbDatavar& value);
  bool addRow();
  bool flush();
  VqbString getLastError() { return VqbString(error_); }
  void release() { delete this; }

 private:
  friend class DacConnection;
  DacResultSetInserter(DacConnection* connection, std::string table, std::string columns,
                       int columnCount, int rowsPerBatch);
  DacConnection* connection_;
  std::string table_, columns_;
  int columnCount_;
  int rowsPerBatch_;
  std::vector<VqbDatavar> current_;
  std::vector<std::vector<VqbDatavar>> rows_;
  std::string error_;
};

/* An open connection to one data source. */
class DacConnection {
 public:
  /* Connects the connect text (resolved by dacResolveConnectText); none
  ** with *error naming the connect text with its credentials masked and
  ** carrying the driver's SQLSTATE and text. */
  static DacConnection* open(const std::string& connectText, std::string* error);
  void release() { delete this; }
  VqbString getLastError() { return VqbString(error_); }
  /* The identifier quote (SQL_IDENTIFIER_QUOTE_CHAR, or the data source's
  ** IdentifierQuote); empty when the database has none. */
  VqbString getIdentifierQuote() { return VqbString(quote_); }
  /* The data-source kind: the dialect's (0 SQLite, 17 PostgreSQL), or the
  ** data source's DataSourceKind. */
  int getDataSourceKind() { return kind_; }
  /* The bulk kind: 1, or the data source's BulkKind. */
  int getBulkKind() { return bulk_; }
  /* The database's name as SQL_DBMS_NAME gives it. */
  const std::string& getDbmsName() const { return dbms_; }
  /* The SQL type of a type code in this database (for a REAL column on
  ** PostgreSQL "DOUBLE PRECISION"), or none for a code without one. */
  const char* getSqlType(int type) const;
  /* The connect text with its credentials masked, for messages. */
  const std::string& getDisplayName() const { return display_; }
  /* True between beginTransaction and its commit or rollback. */
  bool inTransaction() const { return inTransaction_; }
  /* Turns auto-commit off until commit or rollback, which turn it on
  ** again; false when a transaction is open already. */
  bool beginTransaction();
  bool commit();
  bool rollback();
  DacStatement* prepare(const VqbString& sql);
  /* Runs a query text directly. */
  DacResultSet* openResultSet(const VqbString& sql);
  /* With three empty texts a new empty definition; otherwise the
  ** definition of the existing table name in schema (empty: the
  ** connection's own), read from the catalogue, or none when there is no
  ** such table. */
  DacTableDefinition* getTableDefinition(const VqbString& name, const VqbString& schema,
                                         const VqbString& third);
  /* Information item 8: catalog switching (SQL_CATALOG_NAME, or the data
  ** source's Catalogs), as a boolean. */
  bool getInfo(int item, VqbDatavar* value);
  /* Switches the catalog (SQL_ATTR_CURRENT_CATALOG); false with the
  ** driver's text when it refuses, and when the connection stays in
  ** another catalog (read back). */
  bool setCatalog(const VqbString& catalog);
  /* The statement inserter of an INSERT text "INSERT INTO t (cols) VALUES
  ** (...)"; none with the last error. */
  DacBatchInserter* createBatchInserter(const VqbString& insert, int rowsPerBatch);
  /* The result-set inserter of a query "SELECT cols FROM t WHERE 1=0". */
  DacResultSetInserter* createResultSetInserter(const VqbString& query, int rowsPerBatch);
  /* True when the driver takes arrays of parameters
  ** (SQL_PARAM_ARRAY_ROW_COUNTS): the inserters then write a batch with
  ** one execution, and otherwise row by row. */
  bool bindsArrays() const { return arrays_; }
  /* The number of times the connection was made again after it was lost. */
  int getReconnectCount() const { return reconnects_; }

 private:
  friend class DacStatement;
  friend class DacResultSet;
  friend class DacBatchInserter;
  friend class DacResultSetInserter;
  friend struct DacResultSet::Handle;
  DacConnection() = default;
  ~DacConnection();
  /* Connects dbc_ with connection_ and sets what the session needs (the
  ** attachments, the catalog); false with *error. */
  bool connectHandle(std::string* error);
  /* Whether a failure with this SQLSTATE means that the connection is
  ** lost; it is then marked lost. */
  bool noteFailure(const std::string& state);
  /* Makes the lost connection again (see Lost connections); false with
  ** *why. Every statement handle of the old connection is freed first. */
  bool reconnect(std::string* why);
  /* Before a statement runs: a lost connection outside a transaction is
  ** made again, and a handle prepared on an older connection is prepared
  ** again (*prepared then true); false with *error. */
  bool ready(DacResultSet::Handle* handle, bool* prepared, std::string* error);
  /* Allocates and prepares a handle's statement of its text; false with
  ** *error and the SQLSTATE in *state. */
  bool prepareHandle(DacResultSet::Handle* handle, std::string* error, std::string* state);
  /* Appends a statement text to the statement log, when there is one. */
  void log(const std::string& sql);
  /* The text the database runs for a caller's text (kind 14's two
  ** constructs on SQLite). */
  std::string dialect(const std::string& sql) const;
  /* Runs a text without parameters; false with the driver's text in
  ** *error. */
  bool runPlain(const std::string& sql, std::string* error);
  /* Writes rows into table (columns) in one transaction (a savepoint
  ** inside an open one); false with *error. */
  bool writeRows(const std::string& table, const std::string& columns, int columnCount,
                 const std::vector<std::vector<VqbDatavar>>& rows, std::string* error);
  bool writeRowsOnce(const std::string& table, const std::string& columns, int columnCount,
                     const std::vector<std::vector<VqbDatavar>>& rows, std::string* error);
  /* Attaches the data source's further SQLite files; false with *error. */
  bool attachAll(std::string* error);
  /* Ends the open transaction; false with the driver's text. */
  bool endTransaction(bool commit);

  void* dbc_ = nullptr; /* the ODBC connection handle */
  std::string connection_; /* the connection string handed to the driver */
  std::vector<std::pair<std::string, std::string>> attach_; /* SQLite attachments (schema, file) */
  std::string catalogSet_; /* the catalog last switched to, empty for none */
  int tries_ = 5;           /* DAC/RECONNECT_TRIES */
  int timeout_ = 300;       /* DAC/STATEMENT_TIMEOUT, seconds */
  unsigned epoch_ = 0;      /* raised by every connect again */
  bool lost_ = false;       /* a failure said the connection is lost */
  bool reconnecting_ = false;
  bool failedRound_ = false;   /* the last connect again failed all its tries */
  long long retryAfter_ = 0;   /* then no connect before this (ms of the monotonic clock) */
  int reconnects_ = 0;
  std::vector<DacResultSet::Handle*> handles_; /* the live statement handles */
  const struct DacDialect* dialect_ = nullptr;
  std::string dbms_, quote_, display_;
  int kind_ = 0;
  int bulk_ = DAC_BULK_STATEMENT;
  bool catalog_ = false;
  bool arrays_ = false;
  bool inTransaction_ = false;
  int logFd_ = -1;
  std::string error_;
};

/* The data source object: resolves connect texts and connects. */
class DacDataSource {
 public:
  /* A connect text into the connection string of dacResolveConnectText;
  ** false with the last error for an empty text, a text that does not read,
  ** or a name of the DSN directory that is not a file. */
  bool resolveConnectText(const VqbString& text, VqbString* connection, int reserved1, int reserved2);
  /* A connection for a resolved connection string, or none. */
  DacConnection* connect(const VqbString& connection, int reserved1, int reserved2);
  VqbString getLastError() { return VqbString(error_); }
  void release() { delete this; }

 private:
  friend DacDataSource* dacCreateDataSource(int flags);
  DacDataSource() = default;
  ~DacDataSource() = default;
  std::string error_;
};

/* A new data source object (flags 0), or none for other flags. */
DacDataSource* dacCreateDataSource(int flags);
/* Resolves and connects a connect text; none with *error. */
DacConnection* dacConnect(const char* text, std::string* error);

#endif /* PLATFORM_DATAACCESS_H */
