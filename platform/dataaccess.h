/*
** Stand-in for the outside data-access library (dataaccess): named data
** sources, their connections, statements with bound parameters, forward
** result sets, table definitions, the two bulk inserters and the data
** source object that resolves connect texts. Behind every data source is a
** SQLite file; the definition of a data source says which file, which
** data-source kind and identifier quote the connection reports, which bulk
** kind it offers, whether it switches catalogs and which further files it
** attaches under a schema name (so that a schema qualifier reaches a table).
**
** Definitions. The file named by DAC/DATA_SOURCES holds one data source a
** line: "name = file=<path>;kind=<n>;quote=<text>;bulk=<0|1|2>;
** catalog=<yes|no>;attach=<schema>:<path>,...". Empty lines and lines that
** begin with '#' are skipped; every key but file may be left out. An
** unknown key or a malformed line refuses the whole file with a text that
** names the line.
**
** Statement log. When DAC/STATEMENT_LOG names a file, every connection
** appends each statement text it prepares or runs, as the caller gave it,
** one per line (a line end inside it written as a blank), to that file
** (mode 0600). Bound values never reach it.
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

struct sqlite3;
struct sqlite3_stmt;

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

/* One data source of the definitions file. */
struct DacSourceDefinition {
  std::string name;
  std::string file;
  int kind = 0;
  std::string quote = "\"";
  int bulk = DAC_BULK_NONE;
  bool catalog = false;
  std::vector<std::pair<std::string, std::string>> attach; /* schema, path */
};

/* Reads a definitions text; false with *error naming the first bad line
** (out is then empty). */
bool dacParseDefinitions(const char* text, size_t size, std::vector<DacSourceDefinition>* out,
                         std::string* error);
/* The definition of a data source in the file of DAC/DATA_SOURCES; false
** with *error when the key, the file or the name is missing. */
bool dacFindDefinition(const char* name, DacSourceDefinition* out, std::string* error);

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
  explicit DacResultSet(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  ~DacResultSet();
  std::shared_ptr<Handle> handle_;
  bool done_ = false;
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
  DacStatement(DacConnection* connection, std::shared_ptr<DacResultSet::Handle> handle)
      : connection_(connection), handle_(std::move(handle)) {}
  ~DacStatement();
  bool failed(const char* what);
  DacConnection* connection_;
  std::shared_ptr<DacResultSet::Handle> handle_;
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
  /* The SQL type of a type code; false for another code. */
  static bool sqlTypeOf(int type, VqbString* text);

 private:
  friend class DacConnection;
  explicit DacTableDefinition(const std::string& quote) : quote_(quote) {}
  ~DacTableDefinition();
  std::string quoted(const std::string& name) const;
  std::string tableName() const;
  DacColumn* indexColumn(int index);
  std::string quote_;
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
  /* Opens the data source of the definition: its file (which must be a
  ** SQLite database) and its attachments; none with *error. */
  static DacConnection* open(const DacSourceDefinition& definition, std::string* error);
  void release() { delete this; }
  VqbString getLastError() { return VqbString(error_); }
  VqbString getIdentifierQuote() { return VqbString(definition_.quote); }
  int getDataSourceKind() { return definition_.kind; }
  int getBulkKind() { return definition_.bulk; }
  const DacSourceDefinition& getDefinition() const { return definition_; }
  bool beginTransaction();
  bool commit();
  bool rollback();
  DacStatement* prepare(const VqbString& sql);
  /* Runs a query text directly. */
  DacResultSet* openResultSet(const VqbString& sql);
  /* With three empty texts a new empty definition; otherwise the
  ** definition of the existing table name in schema (empty: the main
  ** one), read from the catalogue, or none when there is no such table. */
  DacTableDefinition* getTableDefinition(const VqbString& name, const VqbString& schema,
                                         const VqbString& third);
  /* Information item 8: catalog switching, as a boolean. */
  bool getInfo(int item, VqbDatavar* value);
  /* Switches the catalog; a data source has one, so it is only logged. */
  bool setCatalog(const VqbString& catalog);
  /* The statement inserter of an INSERT text "INSERT INTO t (cols) VALUES
  ** (...)"; none with the last error. */
  DacBatchInserter* createBatchInserter(const VqbString& insert, int rowsPerBatch);
  /* The result-set inserter of a query "SELECT cols FROM t WHERE 1=0". */
  DacResultSetInserter* createResultSetInserter(const VqbString& query, int rowsPerBatch);

 private:
  friend class DacStatement;
  friend class DacBatchInserter;
  friend class DacResultSetInserter;
  DacConnection() = default;
  ~DacConnection();
  /* Appends a statement text to the statement log, when there is one. */
  void log(const std::string& sql);
  /* The text SQLite runs for a caller's text (kind 14's two constructs). */
  std::string dialect(const std::string& sql) const;
  bool runPlain(const char* sql);
  /* Writes rows into table (columns) with multi-row inserts in one
  ** transaction (a savepoint inside an open one); false with *error. */
  bool writeRows(const std::string& table, const std::string& columns, int columnCount,
                 const std::vector<std::vector<VqbDatavar>>& rows, std::string* error);

  DacSourceDefinition definition_;
  sqlite3* db_ = nullptr;
  int logFd_ = -1;
  std::string error_;
};

/* The data source object: resolves connect texts and connects. */
class DacDataSource {
 public:
  /* "DSN=<name>" (a further ";key=value" is ignored) or the name alone
  ** into the connection string "DSN=<name>"; false with the last error for
  ** an empty or unknown name. */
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
/* Connects the data source of that name; none with *error. */
DacConnection* dacConnect(const char* name, std::string* error);

#endif /* PLATFORM_DATAACCESS_H */
