/*
** Stand-in for the outside SQLite wrapper (sqlitewrap): the database,
** statement and cursor operations through which the workflow library's state
** file, its event overflow store, the work tables, the repositories (their
** administration, the monitoring repository files and the resource manager)
** and the server's job run history reach SQLite3.
**
** Every database is opened with a busy time-out of 10 seconds, so that two
** processes sharing a file wait for each other instead of failing, unless
** the caller of openSqliteFile names a wait of its own. The
** wrapper logs nothing: each object keeps its own last error text, and the
** opening calls answer theirs through an out text, or for the open without
** one, in a per-thread text read with getSqliteErrorMessage.
**
** Parameters are numbered from 0 and columns from 0. A statement and its
** cursors belong to the database they were prepared on, and must be
** released before it is closed; one cursor of a statement at a time. Objects
** of one database are used by one thread at a time. Tested by
** sqlitewrap_test.cc.
*/
#ifndef PLATFORM_SQLITEWRAP_H
#define PLATFORM_SQLITEWRAP_H

#include <stdint.h>

#include <string>
#include <vector>

#include "baseclass.h"

struct sqlite3;
struct sqlite3_stmt;

/* The wait of a database for a lock that another connection holds. */
#define SQLW_BUSY_TIMEOUT_MS 10000

/* The ways openSqliteFile opens a file. */
#define SQLW_OPEN_READWRITE 0 /* an existing file, read and written */
#define SQLW_OPEN_READONLY 1  /* an existing file, read only: every write fails */
#define SQLW_OPEN_CREATE 2    /* an existing file, else a new one of SQLite's mode (0644 less the umask) */
#define SQLW_OPEN_NEW 3       /* a new file of mode 0600, made exclusively; fails on an existing file */

/* The storage classes of SqlwCursor::columnType. */
#define SQLW_INTEGER 1
#define SQLW_REAL 2
#define SQLW_TEXT 3
#define SQLW_BLOB 4
#define SQLW_NULL 5

/* Answers of SqlwCursor::next. */
#define SQLW_ROW 1  /* the cursor now stands on a row */
#define SQLW_END 0  /* no more rows */
#define SQLW_FAIL 2 /* the step failed; lastError tells why */

class SqlwStatement;

/* The result of a query: a stepping cursor over a live statement, or the
** all-rows form that holds every row of the result with its count. */
class SqlwCursor {
 public:
  /* Puts the cursor before its first row again; false with the error text
  ** when the query cannot be run again. */
  bool rewind();
  /* SQLW_ROW, SQLW_END or SQLW_FAIL. */
  int next();
  /* The number of rows of the all-rows form; -1 for a stepping cursor. */
  int64_t rowCount() const { return all_ ? (int64_t)rows_.size() : -1; }
  /* A column of the current row: the text (null for a NULL value or a
  ** column out of range; valid until the next step), or the integer (0 for
  ** those). */
  const char* text(int column);
  int32_t int32(int column);
  int64_t int64(int column);
  /* The real of a column (0.0 for a NULL value or a column out of range). */
  double real(int column);
  /* The bytes of a column with their number in size (null with 0 for a
  ** NULL value or a column out of range; a zero-length value may answer
  ** null too). Valid until the next step. */
  const void* blob(int column, int64_t* size);
  /* True for a NULL value, and for a column out of range or no current row. */
  bool isNull(int column);
  /* The result's columns: their number, a name (null out of range) and the
  ** storage class of a column of the current row: 1 integer, 2 real, 3 text,
  ** 4 blob, 5 NULL (also out of range). The all-rows form keeps texts only
  ** and answers 3 or 5. */
  int columnCount();
  const char* columnName(int column);
  int columnType(int column);
  const char* lastError() const { return error_.c_str(); }
  /* Frees the cursor (a statement's cursor leaves the statement reset). */
  void release();

 private:
  friend class SqlwDatabase;
  friend class SqlwStatement;
  SqlwCursor() = default;
  ~SqlwCursor();
  /* Reads every row of stmt_ into rows_; false with error_ on a failure. */
  bool loadAll();
  /* Turns a new stepping cursor into the all-rows form with its count;
  ** null, with error and the cursor released, on a failure. */
  static SqlwCursor* allRows(SqlwCursor* cursor, int64_t* count, std::string* error);

  sqlite3_stmt* stmt_ = nullptr; /* the query */
  bool ownsStmt_ = false;        /* prepared by the cursor (database query) */
  bool all_ = false;             /* the all-rows form */
  bool done_ = false;            /* a stepping cursor reached the end */
  /* All-rows form: each cell's text and whether it is NULL. */
  std::vector<std::vector<std::pair<bool, std::string>>> rows_;
  int64_t at_ = -1; /* the current row of the all-rows form */
  std::string error_;
};

/* A prepared statement. */
class SqlwStatement {
 public:
  /* Binds parameter index (from 0); false with the error text. */
  bool bindNull(int index);
  bool bindInt32(int index, int32_t value);
  bool bindInt64(int index, int64_t value);
  bool bindReal(int index, double value);
  /* A null text binds NULL. */
  bool bindText(int index, const char* text);
  /* size bytes of data, copied; null data with size 0 binds an empty value,
  ** not NULL. */
  bool bindBlob(int index, const void* data, int64_t size);
  /* Runs the statement to its end and resets it; the bound values stay.
  ** changed, when given, receives the number of rows it changed. */
  bool execute(int64_t* changed = nullptr);
  /* Runs it as a query: a stepping cursor, or with count all rows and their
  ** number. null with the error text. */
  SqlwCursor* query();
  SqlwCursor* queryAll(int64_t* count);
  const char* lastError() const { return error_.c_str(); }
  void release();

 private:
  friend class SqlwDatabase;
  SqlwStatement() = default;
  ~SqlwStatement();
  bool bound(int rc);

  sqlite3_stmt* stmt_ = nullptr;
  std::string error_;
};

/* An open database file. */
class SqlwDatabase {
 public:
  /* Runs a text of one or more statements; false with the error text. */
  bool execute(const char* sql);
  /* The same; changed, when given, receives the rows the last statement of
  ** the text changed. */
  bool execute(const char* sql, int64_t* changed);
  /* The real of the first column of the first row of a query text: 1 with
  ** the value, 0 when there is no row, 2 on an error (the error text). */
  int singleReal(const char* sql, double* value);
  /* Runs a query text: a stepping cursor, or with count all rows and their
  ** number. null with the error text. */
  SqlwCursor* query(const char* sql);
  SqlwCursor* queryAll(const char* sql, int64_t* count);
  /* Prepares one statement; null with the error text. */
  SqlwStatement* prepare(const char* sql);
  int64_t lastInsertRowId();
  const char* lastError() const { return error_.c_str(); }
  /* Closes the database and frees the object; discard also deletes the
  ** file with its journal, WAL and shared-memory files. */
  void close(bool discard = false);

 private:
  friend SqlwDatabase* openSqliteDatabase(const char* path, VqbString* error);
  friend SqlwDatabase* createSqliteDatabase(const char* path, int flags, VqbString* error);
  friend SqlwDatabase* openSqliteFile(const char* path, int mode, int busyMs, std::string* reason);
  SqlwDatabase() = default;
  ~SqlwDatabase();

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string error_;
};

/* Opens an existing database file; null with the error text. */
SqlwDatabase* openSqliteDatabase(const char* path, VqbString* error);
/* The same without an error argument: the reason of the last failed open
** of the calling thread is kept for getSqliteErrorMessage (the one piece of
** state of the wrapper, per thread). */
SqlwDatabase* openSqliteDatabase(const char* path);
/* The reason the calling thread's last openSqliteDatabase (path) failed;
** empty after a successful one. */
VqbString getSqliteErrorMessage();
/* Creates a new database file of mode 0600; fails when the file exists.
** flags: 0 (no other value is defined). null with the error text. */
SqlwDatabase* createSqliteDatabase(const char* path, int flags, VqbString* error);
/* Opens path as mode (SQLW_OPEN_*) says, waiting up to busyMs milliseconds
** for a lock that another connection holds (0: failing at once). null with
** the bare reason in reason: SQLite's own text, or for the file that
** SQLW_OPEN_NEW makes the system's; a new file that SQLite cannot open is
** removed again. */
SqlwDatabase* openSqliteFile(const char* path, int mode, int busyMs, std::string* reason);

#endif /* PLATFORM_SQLITEWRAP_H */
