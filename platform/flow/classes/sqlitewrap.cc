/*
** The SQLite wrapper over the SQLite3 C library. A database is one
** connection with the busy time-out set; a statement is one prepared
** statement; a cursor either steps its statement live or, in the all-rows
** form, copies every row out first so that the caller has the count and may
** rewind without running the query again. Nothing here logs; the one state outside
** the objects is the per-thread reason of the last open without an error
** argument. Tested by sqlitewrap_test.cc.
*/
#include "sqlitewrap.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sqlite3.h>

// Opens database files and runs SQL through three linked objects whose failures come back as null,
// false or SQLW_FAIL, with the reason kept in an error_ field or handed to the caller. Opening
// goes through openSqliteFile; from there prepare makes a statement, and query makes one too but
// moves its SQLite handle into a cursor that then owns it. A cursor made by a statement only
// borrows the handle, so it must be released before the statement is released, rebound or
// executed. The objects live on the heap and end through release or close, which delete them.
static_assert(SQLW_INTEGER == SQLITE_INTEGER && SQLW_REAL == SQLITE_FLOAT && SQLW_TEXT == SQLITE_TEXT &&
                  SQLW_BLOB == SQLITE_BLOB && SQLW_NULL == SQLITE_NULL,
              "the wrapper's storage classes are SQLite's");

/* ======================================================================
** Cursor
*/

SqlwCursor::~SqlwCursor() {
  if (stmt_ == nullptr) return;
  // An owned handle came from SqlwDatabase::query. A borrowed one is only reset, so that its
  // statement can take new values and run again.
  if (ownsStmt_)
    sqlite3_finalize(stmt_);
  else
    sqlite3_reset(stmt_);
}

void SqlwCursor::release() { delete this; }

// Steps the statement from where it stands, so the handle must be fresh or reset, as both query
// methods leave it.
bool SqlwCursor::loadAll() {
  rows_.clear();
  at_ = -1;
  for (;;) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      error_ = sqlite3_errmsg(sqlite3_db_handle(stmt_));
      sqlite3_reset(stmt_);
      return false;
    }
    int n = sqlite3_column_count(stmt_);
    std::vector<std::pair<bool, std::string>> row((size_t)n);
    for (int i = 0; i < n; i++) {
      // The bool tells SQL NULL from an empty text. Other types are kept in SQLite's text form,
      // the integer 42 as "42", and int64 and real parse it back. The text is fetched before the
      // byte count, so the count is that of the converted text.
      const unsigned char* t = sqlite3_column_text(stmt_, i);
      if (t != nullptr) row[(size_t)i] = {true, std::string((const char*)t, (size_t)sqlite3_column_bytes(stmt_, i))};
    }
    rows_.push_back(std::move(row));
  }
  // The rows are copies by now, so the reset lets SQLite end the read instead of holding it for
  // the cursor's life.
  sqlite3_reset(stmt_);
  return true;
}

// Takes over the cursor: on failure it is released here, after its error text is copied out, and
// count is left as it was.
SqlwCursor* SqlwCursor::allRows(SqlwCursor* cursor, int64_t* count, std::string* error) {
  cursor->all_ = true;
  if (!cursor->loadAll()) {
    *error = cursor->error_;
    cursor->release();
    return nullptr;
  }
  if (count != nullptr) *count = cursor->rowCount();
  return cursor;
}

bool SqlwCursor::rewind() {
  if (all_) {
    at_ = -1;
    return true;
  }
  done_ = false;
  // sqlite3_reset repeats the error of a failed last step, so a rewind after such a failure
  // returns false.
  if (sqlite3_reset(stmt_) != SQLITE_OK) {
    error_ = sqlite3_errmsg(sqlite3_db_handle(stmt_));
    return false;
  }
  return true;
}

int SqlwCursor::next() {
  if (all_) {
    // at_ runs from -1, before the first row, to the row count, past the last. With two rows it
    // goes -1, 0, 1, 2 and stays at 2, where text gives null.
    if (at_ + 1 >= (int64_t)rows_.size()) {
      at_ = (int64_t)rows_.size();
      return SQLW_END;
    }
    at_++;
    return SQLW_ROW;
  }
  // Without this flag a further sqlite3_step would run the finished statement again from its first
  // row.
  if (done_) return SQLW_END;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return SQLW_ROW;
  if (rc == SQLITE_DONE) {
    done_ = true;
    return SQLW_END;
  }
  error_ = sqlite3_errmsg(sqlite3_db_handle(stmt_));
  return SQLW_FAIL;
}

// In the all-rows form the pointer lasts as long as the cursor; live, it lasts only until the next
// step, reset or converting read of that column.
const char* SqlwCursor::text(int column) {
  if (all_) {
    if (at_ < 0 || at_ >= (int64_t)rows_.size() || column < 0 || (size_t)column >= rows_[(size_t)at_].size())
      return nullptr;
    const auto& cell = rows_[(size_t)at_][(size_t)column];
    return cell.first ? cell.second.c_str() : nullptr;
  }
  // sqlite3_data_count is 0 while no row is current, so a read before the first next or after the
  // end gives null.
  if (column < 0 || column >= sqlite3_data_count(stmt_)) return nullptr;
  return (const char*)sqlite3_column_text(stmt_, column);
}

int64_t SqlwCursor::int64(int column) {
  if (all_) {
    const char* t = text(column);
    // Parsing stops at the first character that does not fit, so a kept "3.9" reads as 3.
    return t == nullptr ? 0 : (int64_t)strtoll(t, nullptr, 10);
  }
  if (column < 0 || column >= sqlite3_data_count(stmt_)) return 0;
  return (int64_t)sqlite3_column_int64(stmt_, column);
}

int32_t SqlwCursor::int32(int column) { return (int32_t)int64(column); }

double SqlwCursor::real(int column) {
  if (all_) {
    const char* t = text(column);
    // A real has gone through SQLite's text form here, so its last digits can differ from those of
    // a live read.
    return t == nullptr ? 0.0 : strtod(t, nullptr);
  }
  if (column < 0 || column >= sqlite3_data_count(stmt_)) return 0.0;
  return sqlite3_column_double(stmt_, column);
}

const void* SqlwCursor::blob(int column, int64_t* size) {
  *size = 0;
  if (all_) {
    const char* t = text(column);
    // The size comes from the stored string, not from a search for its end, so zero bytes inside
    // the value are counted.
    if (t != nullptr) *size = (int64_t)rows_[(size_t)at_][(size_t)column].second.size();
    return t;
  }
  if (column < 0 || column >= sqlite3_data_count(stmt_)) return nullptr;
  const void* data = sqlite3_column_blob(stmt_, column);
  *size = (int64_t)sqlite3_column_bytes(stmt_, column);
  return data;
}

int SqlwCursor::columnType(int column) {
  // The original types are not kept with the copied rows, so an integer column reports text here
  // and its own type only in a live cursor.
  if (all_) return text(column) == nullptr ? SQLITE_NULL : SQLITE_TEXT;
  if (column < 0 || column >= sqlite3_data_count(stmt_)) return SQLITE_NULL;
  return sqlite3_column_type(stmt_, column);
}

bool SqlwCursor::isNull(int column) { return columnType(column) == SQLITE_NULL; }

int SqlwCursor::columnCount() { return stmt_ == nullptr ? 0 : sqlite3_column_count(stmt_); }

const char* SqlwCursor::columnName(int column) {
  if (stmt_ == nullptr || column < 0 || column >= sqlite3_column_count(stmt_)) return nullptr;
  return sqlite3_column_name(stmt_, column);
}

/* ======================================================================
** Statement
*/

SqlwStatement::~SqlwStatement() { sqlite3_finalize(stmt_); }

void SqlwStatement::release() { delete this; }

// The bind methods end here. Their index counts from 0 and SQLite's from 1, hence the index + 1 in
// each: index 0 fills the first parameter.
bool SqlwStatement::bound(int rc) {
  if (rc == SQLITE_OK) return true;
  error_ = sqlite3_errmsg(sqlite3_db_handle(stmt_));
  return false;
}

bool SqlwStatement::bindNull(int index) { return bound(sqlite3_bind_null(stmt_, index + 1)); }

bool SqlwStatement::bindInt32(int index, int32_t value) { return bound(sqlite3_bind_int(stmt_, index + 1, value)); }

bool SqlwStatement::bindInt64(int index, int64_t value) {
  return bound(sqlite3_bind_int64(stmt_, index + 1, (sqlite3_int64)value));
}

bool SqlwStatement::bindReal(int index, double value) {
  return bound(sqlite3_bind_double(stmt_, index + 1, value));
}

bool SqlwStatement::bindText(int index, const char* text) {
  if (text == nullptr) return bindNull(index);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go once the call
  // returns.
  return bound(sqlite3_bind_text(stmt_, index + 1, text, -1, SQLITE_TRANSIENT));
}

bool SqlwStatement::bindBlob(int index, const void* data, int64_t size) {
  // Null data binds an empty blob, not SQL NULL as bindText does; SQLite would bind NULL for a
  // null pointer, so another pointer is passed with size 0.
  if (data == nullptr || size < 0) size = 0;
  return bound(sqlite3_bind_blob64(stmt_, index + 1, data != nullptr ? data : "", (sqlite3_uint64)size,
                                   SQLITE_TRANSIENT));
}

// Rows the statement yields are stepped over and dropped. The reset keeps the bound values, so a
// later run reuses those not bound again.
bool SqlwStatement::execute(int64_t* changed) {
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    error_ = sqlite3_errmsg(sqlite3_db_handle(stmt_));
    sqlite3_reset(stmt_);
    return false;
  }
  if (changed != nullptr) *changed = (int64_t)sqlite3_changes64(sqlite3_db_handle(stmt_));
  sqlite3_reset(stmt_);
  return true;
}

SqlwCursor* SqlwStatement::query() {
  // The handle is shared, so an earlier live cursor of this statement loses its place.
  sqlite3_reset(stmt_);
  SqlwCursor* cursor = new SqlwCursor();
  cursor->stmt_ = stmt_;
  return cursor;
}

SqlwCursor* SqlwStatement::queryAll(int64_t* count) { return SqlwCursor::allRows(query(), count, &error_); }

/* ======================================================================
** Database
*/

SqlwDatabase::~SqlwDatabase() { sqlite3_close_v2(db_); }

namespace {

/* Opens path with flags and the busy time-out; null with SQLite's reason. */
sqlite3* open_connection(const char* path, int flags, int busyMs, std::string* reason) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path, &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, busyMs);
  // A failed open can still leave a handle, which holds the reason and has to be closed after that
  // is read.
  if (rc != SQLITE_OK) {
    *reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 0);
  return db;
}

/* Makes path exclusively and private, so that the making fails on an
** existing file and SQLite's files inherit mode 0600; false with the
** system's reason. */
bool make_new_file(const char* path, std::string* reason) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *reason = strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

SqlwDatabase* openSqliteFile(const char* path, int mode, int busyMs, std::string* reason) {
  std::string ignored;
  if (reason == nullptr) reason = &ignored;
  if (path == nullptr || *path == '\0') {
    *reason = "no file name";
    return nullptr;
  }
  int flags;
  switch (mode) {
    case SQLW_OPEN_READWRITE: flags = SQLITE_OPEN_READWRITE; break;
    case SQLW_OPEN_READONLY: flags = SQLITE_OPEN_READONLY; break;
    case SQLW_OPEN_CREATE: flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case SQLW_OPEN_NEW:
      if (!make_new_file(path, reason)) return nullptr;
      // SQLite takes the empty file just made as a new database, so its own create flag is not
      // needed.
      flags = SQLITE_OPEN_READWRITE;
      break;
    default: *reason = "no such way of opening a database"; return nullptr;
  }
  sqlite3* db = open_connection(path, flags, busyMs, reason);
  if (db == nullptr) {
    // Only in this mode is the file surely one this call made; with SQLW_OPEN_CREATE it may have
    // existed before.
    if (mode == SQLW_OPEN_NEW) unlink(path);
    return nullptr;
  }
  SqlwDatabase* database = new SqlwDatabase();
  database->db_ = db;
  database->path_ = path;
  return database;
}

SqlwDatabase* openSqliteDatabase(const char* path, VqbString* error) {
  if (path == nullptr || *path == '\0') {
    if (error != nullptr) *error = "cannot open database: no file name";
    return nullptr;
  }
  std::string reason;
  SqlwDatabase* database = openSqliteFile(path, SQLW_OPEN_READWRITE, SQLW_BUSY_TIMEOUT_MS, &reason);
  if (database == nullptr && error != nullptr) error->format("cannot open database %s: %s", path, reason.c_str());
  return database;
}

namespace {
thread_local std::string t_open_error; /* reason of the thread's last failed open */
}  // namespace

SqlwDatabase* openSqliteDatabase(const char* path) {
  VqbString error;
  SqlwDatabase* database = openSqliteDatabase(path, &error);
  // A success clears the reason, so getSqliteErrorMessage, called on the same thread, speaks of
  // the latest open made through this form only.
  t_open_error = database == nullptr ? error.str() : std::string();
  return database;
}

VqbString getSqliteErrorMessage() { return VqbString(t_open_error); }

SqlwDatabase* createSqliteDatabase(const char* path, int flags, VqbString* error) {
  (void)flags;
  if (path == nullptr || *path == '\0') {
    if (error != nullptr) *error = "cannot create database: no file name";
    return nullptr;
  }
  std::string reason;
  // Making the file apart from opening it lets the message tell which of the two failed.
  if (!make_new_file(path, &reason)) {
    if (error != nullptr) error->format("cannot create database %s: %s", path, reason.c_str());
    return nullptr;
  }
  SqlwDatabase* database = openSqliteFile(path, SQLW_OPEN_READWRITE, SQLW_BUSY_TIMEOUT_MS, &reason);
  if (database == nullptr) {
    if (error != nullptr) error->format("cannot open database %s: %s", path, reason.c_str());
    unlink(path);
  }
  return database;
}

bool SqlwDatabase::execute(const char* sql) {
  char* message = nullptr;
  // sqlite3_exec runs each statement in sql up to the first failure; earlier ones keep their
  // effect unless a transaction is rolled back.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

bool SqlwDatabase::execute(const char* sql, int64_t* changed) {
  if (!execute(sql)) return false;
  // SQLite counts only the last completed insert, update or delete: updates of 3 and then 2 rows
  // give 2.
  if (changed != nullptr) *changed = (int64_t)sqlite3_changes64(db_);
  return true;
}

int SqlwDatabase::singleReal(const char* sql, double* value) {
  SqlwCursor* cursor = query(sql);
  if (cursor == nullptr) return SQLW_FAIL;
  int rc = cursor->next();
  // value is written only when there is a row, and SQL NULL gives 0.0; on SQLW_END the caller's
  // value stays.
  if (rc == SQLW_ROW) *value = cursor->real(0);
  if (rc == SQLW_FAIL) error_ = cursor->lastError();
  cursor->release();
  return rc;
}

SqlwStatement* SqlwDatabase::prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  // Text with only blanks or comments compiles without error to a null statement, which counts as
  // a failure here. Only the first statement of sql is compiled.
  if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK || stmt == nullptr) {
    error_ = stmt == nullptr && sqlite3_errcode(db_) == SQLITE_OK ? "empty statement" : sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  SqlwStatement* statement = new SqlwStatement();
  statement->stmt_ = stmt;
  return statement;
}

SqlwCursor* SqlwDatabase::query(const char* sql) {
  SqlwStatement* statement = prepare(sql);
  if (statement == nullptr) return nullptr;
  SqlwCursor* cursor = new SqlwCursor();
  cursor->stmt_ = statement->stmt_;
  cursor->ownsStmt_ = true;
  // The cursor owns the handle now; cleared here, the statement's destructor finalizes nothing.
  statement->stmt_ = nullptr;
  statement->release();
  return cursor;
}

SqlwCursor* SqlwDatabase::queryAll(const char* sql, int64_t* count) {
  SqlwCursor* cursor = query(sql);
  return cursor == nullptr ? nullptr : SqlwCursor::allRows(cursor, count, &error_);
}

int64_t SqlwDatabase::lastInsertRowId() { return (int64_t)sqlite3_last_insert_rowid(db_); }

void SqlwDatabase::close(bool discard) {
  std::string path = path_;
  // The path is copied first because path_ goes with the object. The connection is closed before
  // the files are removed, and a companion file that does not exist is passed over.
  delete this;
  if (!discard) return;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((path + suffix).c_str());
}
