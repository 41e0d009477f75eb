/*
** The SQLite back end. Statements without parameters go straight to the
** database; statements with parameters are prepared per call and their
** values bound by type. Table names come from qualifyName (double quotes)
** and, for the historic tables, from the grouping id, an int: no outside
** text ever becomes part of a statement. Literal texts of the back end's
** own queries are bound too, so that a SQLite built without double-quoted
** string literals runs them.
**
** Tested by mon_repos_sqlite_test.cc and mon_repos_open_test.cc.
*/
#include "mon_repos_sqlite.h"

#include <limits.h>
#include <string.h>

#include <string>

#include "mon_trace.h"

/* ======================================================================
** Open, create and close
*/

MonReposSqlite::~MonReposSqlite() {
  // The kept statements go before the database they were prepared on. Closing the cache also marks
  // it closed, so a statement that a cursor hands back later is released and not kept.
  statements_->close();
  if (database_ != nullptr) database_->close();
}

bool MonReposSqlite::open(const VqbString& path) {
  // Two things are opened for the one path: the repository object, which the admin opens and
  // adoptRepositoryObject takes over, and database_, the connection on which the statements of
  // this class run. The admin is needed for the first only and is released on both ways out.
  RepositoryAdmin* admin = createRepositoryAdmin(1, nullptr);
  if (admin == nullptr) {
    lastError_ = getRepositoryAdminError();
    return false;
  }
  RepositoryObject* object = admin->openFileRepository(path, nullptr);
  if (object == nullptr) {
    // The text is fetched while the admin still exists; after release it must not be asked.
    lastError_ = admin->getLastError();
    admin->release();
    return false;
  }
  adoptRepositoryObject(object);
  admin->release();
  lastError_ = "";
  vqmon_trace_open();

  database_ = openSqliteDatabase(path.c_str());
  if (database_ == nullptr) {
    setMessage(1057, path, getSqliteErrorMessage());
    return false;
  }
  /* The version, bound rather than quoted in the text. */
  int rc = SQLW_FAIL;
  double version = 0.0;
  // rc starts as SQLW_FAIL, so a failed prepare or query ends in message 1058 without a branch of
  // its own. A table that lacks the row gives SQLW_END and message 1059. Markers and columns are
  // both counted from 0 here.
  if (SqlwStatement* statement = database_->prepare("SELECT i_vers from INFO WHERE i_type=?")) {
    statement->bindText(0, "VQREPOSITORY");
    if (SqlwCursor* results = statement->query()) {
      rc = results->next();
      /* A version that is no number cannot be read. */
      int type = rc == SQLW_ROW ? results->columnType(0) : 0;
      // Types 1 and 2 are the integer and real columns, as in getValue. Another type is read as a
      // text and parsed: "12" passes as 12.0, while a text that is no number turns the found row
      // into a failure.
      if (rc == SQLW_ROW && type != 1 && type != 2) {
        VqbDatavar text(results->text(0));
        if (!text.asReal(&version)) rc = SQLW_FAIL;
      } else if (rc == SQLW_ROW) {
        version = results->real(0);
      }
      results->release();
    }
    statement->release();
  }
  if (rc != SQLW_ROW) {
    setMessage(rc == SQLW_END ? 1059 : 1058);
    database_->close();
    database_ = nullptr;
    return false;
  }
  /* Truncated to an integer, held within the range of int. */
  schemaVersion_ = version >= 2147483647.0 ? INT_MAX : version <= -2147483648.0 ? INT_MIN : (int)version;
  // A newer schema is refused and the connection closed. An older one is opened: open answers true
  // but leaves message 1061 as the last error, so callers must judge success by the answer and not
  // by an empty text. With skipVersionCheck_ set, neither message is given.
  if (!skipVersionCheck_) {
    if (schemaVersion_ > MON_SCHEMA_VERSION) {
      setMessage(1060);
      database_->close();
      database_ = nullptr;
      return false;
    }
    if (schemaVersion_ < MON_SCHEMA_VERSION) setMessage(1061);
  }
  /* A file made before an index joined its form gets it now; a file that
  ** cannot be written is read as it is. */
  if (schemaVersion_ == MON_SCHEMA_VERSION) {
    char why[512] = "";
    // A failure here goes to the trace only; it changes neither the answer of open nor the last
    // error.
    if (raUpgradeMonitorFile(database_, why, sizeof why) < 0) {
      VqbString text;
      text.format("The indexes of %s stay as they are: %s", path.c_str(), why);
      vqmon_trace_write(text, -1, false);
    }
  }
  return true;
}

bool MonReposSqlite::create(const VqbString& path, const VqbString& configuration) {
  lastError_ = "";
  vqmon_trace_open();
  RepositoryAdmin* admin = createRepositoryAdmin(0, configuration.c_str());
  if (admin == nullptr) {
    lastError_ = getRepositoryAdminError();
    return false;
  }
  // The callback is set before the creation starts, as that is the work it is to report on.
  admin->setStatusCallback(this);
  if (!admin->createFileRepository(path)) {
    lastError_ = admin->getLastError();
    admin->release();
    return false;
  }
  // This admin is done once the file exists; open makes one of its own. Going through open gives a
  // new file the same version check and index step as an old one.
  admin->release();
  return open(path);
}

void MonReposSqlite::close() {
  // Same order as in the destructor: statements first, then their database. The pointer is cleared
  // so that the destructor does not close the database a second time.
  statements_->close();
  if (database_ != nullptr) database_->close();
  database_ = nullptr;
  MonitorRepository::close();
}

void MonReposSqlite::diagnostic(const char* text) { vqmon_trace_write(VqbString(text), -1, false); }

VqbString MonReposSqlite::qualifyName(const char* table, bool quoted) {
  // RULE becomes "RULE" with its quotes when quoted is true, and stays bare otherwise. The name
  // goes between the quotes unchanged, so it must hold no double quote itself.
  VqbString name;
  if (quoted)
    name = std::string("\"") + (table != nullptr ? table : "") + "\""; /* every statement names tables */
  else
    name = table != nullptr ? table : "";
  return name;
}

/* ======================================================================
** Transactions
*/

/* Inside a batch the outermost level of a transaction is a savepoint of
** the batch's transaction, so that its end keeps or undoes its own work
** alone. */
bool MonReposSqlite::beginTransaction() {
  lastError_ = "";
  // SQLite refuses a BEGIN inside a transaction, so a statement is sent only when transactionBegin
  // asks for one; otherwise the call succeeds without touching the database. If the statement
  // fails, transactionBeginFailed gets the same depth, to keep the count in step with the
  // database.
  if (!transactionBegin(transactionDepth_)) return true;
  if (runKept(batch_ ? "SAVEPOINT vq_transaction" : "BEGIN TRANSACTION", nullptr)) return true;
  transactionBeginFailed(transactionDepth_);
  return false;
}

bool MonReposSqlite::endTransaction(bool commit) {
  bool rollback = false, innerRolledBack = false;
  int end = transactionEnd(transactionDepth_, commit, &rollback, &innerRolledBack);
  // Zero means that this level needs no statement and has ended well, a negative number that the
  // end is refused. Only a positive one goes on to the database, with rollback saying which way.
  if (end <= 0) return end == 0;
  const char* sql = rollback ? "ROLLBACK TRANSACTION" : "COMMIT TRANSACTION";
  if (batch_) sql = rollback ? "ROLLBACK TO vq_transaction" : "RELEASE vq_transaction";
  // The error that led to a rollback is often still in lastError_, and a failing runKept
  // overwrites it. It is kept aside so that message 1066 can give both texts; 1067 serves when
  // there was none before.
  VqbString earlier = lastError_;
  bool ended = runKept(sql, nullptr);
  // ROLLBACK TO undoes the work but leaves the savepoint itself open, so it has to be released as
  // well. Otherwise it would stay on the stack of the batch's transaction.
  if (ended && batch_ && rollback) ended = runKept("RELEASE vq_transaction", nullptr);
  if (!ended) {
    VqbString reason = lastError_;
    lastError_ = earlier;
    if (!earlier.isEmpty())
      setMessage(1066, earlier, reason);
    else
      setMessage(1067, reason);
    return false;
  }
  // The database did what it was told, yet the caller asked for a commit and its work is gone. The
  // answer is therefore false, though the statement succeeded.
  if (commit && innerRolledBack) {
    setMessage(1067, "an inner level of the transaction rolled back, so all of it was rolled back");
    return false;
  }
  return true;
}

bool MonReposSqlite::beginBatch() {
  lastError_ = "";
  // A batch begun inside another batch or inside a transaction is only counted. In the second case
  // batch_ stays false, so the surrounding transaction still ends with a plain COMMIT or ROLLBACK.
  if (batch_ || transactionDepth_ > 0) {
    batchesInside_++;
    return true;
  }
  if (!database_->execute("BEGIN TRANSACTION")) {
    lastError_ = database_->lastError();
    return false;
  }
  batch_ = true;
  return true;
}

bool MonReposSqlite::endBatch() {
  lastError_ = "";
  // Inner batches are paired off first. For begin, begin, end, end the counter goes 0, 1, 0 and
  // only the last end commits. An end without a batch succeeds and does nothing.
  if (batchesInside_ > 0) {
    batchesInside_--;
    return true;
  }
  if (!batch_) return true;
  // Cleared before the commit, so that the object is out of the batch whichever way it ends and
  // the next transaction starts with BEGIN and not with a savepoint.
  batch_ = false;
  if (database_->execute("COMMIT TRANSACTION")) return true;
  // The message is built before the rollback, which could replace the database's error text. The
  // rollback is needed because SQLite can leave the transaction open after a failed COMMIT, and
  // the next BEGIN would then be refused.
  setMessage(1067, database_->lastError());
  database_->execute("ROLLBACK TRANSACTION");
  return false;
}

/* ======================================================================
** Statements
*/

bool MonReposSqlite::bindValue(SqlwStatement* statement, const VqbDatavar& value, int index) {
  // The type of the value, not that of the column, decides the binding: booleans go as texts and
  // dates as reals, matching the column words of sqlTypeOf. A value without a type passes only
  // when it is null. For an unknown type nothing is bound, and the caller reports message 687.
  switch (value.type()) {
    case VQB_TYPE_NONE:
      if (!value.isNull()) return false;
      statement->bindNull(index);
      return true;
    case VQB_TYPE_BOOL:
    case VQB_TYPE_TEXT:
      if (value.isNull()) statement->bindNull(index);
      else statement->bindText(index, value.text());
      return true;
    case VQB_TYPE_INT:
      if (value.isNull()) statement->bindNull(index);
      else statement->bindInt64(index, value.toInt64());
      return true;
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE:
      if (value.isNull()) statement->bindNull(index);
      else statement->bindReal(index, value.toReal());
      return true;
    default:
      return false;
  }
}

// The statement leaves the cache, so it has one user at a time: two open cursors with the same
// text run on two statements. A null answer tells the caller to prepare one. Lists that run empty
// stay in the map, hence the test for empty.
SqlwStatement* MrStatementCache::take(const std::string& sql) {
  auto found = idle_.find(sql);
  if (found == idle_.end() || found->second.empty()) return nullptr;
  SqlwStatement* statement = found->second.back();
  found->second.pop_back();
  count_--;
  return statement;
}

// Ends the caller's ownership in each case: the statement is either kept under its text or
// released. The limit k_idle counts the idle statements of all texts together, not those of one
// text. The text must be the one the statement was prepared from, or take would hand out a wrong
// statement.
void MrStatementCache::give(const std::string& sql, SqlwStatement* statement) {
  if (statement == nullptr) return;
  if (closed_ || count_ >= k_idle) return statement->release();
  idle_[sql].push_back(statement);
  count_++;
}

void MrStatementCache::close() {
  for (auto& kept : idle_)
    for (SqlwStatement* statement : kept.second) statement->release();
  idle_.clear();
  count_ = 0;
  // From here on give releases what it gets, so a cursor that ends after the close leaves nothing
  // behind in the cache.
  closed_ = true;
}

SqlwStatement* MonReposSqlite::prepareBound(const VqbString& sql, int count, va_list args) {
  // A kept statement may last have run with other values, so all count values are bound anew on
  // each call. The arguments must be exactly count pointers to VqbDatavar; a null pointer is
  // reported like an unknown type, with its position counted from 0. After such a failure the
  // statement goes back to the cache and the caller owns nothing.
  SqlwStatement* statement = statements_->take(sql.str());
  if (statement == nullptr) statement = database_->prepare(sql.c_str());
  if (statement == nullptr) {
    lastError_ = database_->lastError();
    return nullptr;
  }
  for (int i = 0; i < count; i++) {
    const VqbDatavar* value = va_arg(args, const VqbDatavar*);
    if (value == nullptr || !bindValue(statement, *value, i)) {
      setMessage(687, i, "Invalid/unknown data type");
      statements_->give(sql.str(), statement);
      return nullptr;
    }
  }
  return statement;
}

bool MonReposSqlite::runKept(const char* sql, int64_t* changed) {
  std::string text(sql);
  SqlwStatement* statement = statements_->take(text);
  if (statement == nullptr) statement = database_->prepare(sql);
  if (statement == nullptr) {
    lastError_ = database_->lastError();
    return false;
  }
  bool ok = statement->execute(changed);
  // The error text is read before give, which may release the statement. The same order holds in
  // execute and querySet.
  if (!ok) lastError_ = statement->lastError();
  statements_->give(text, statement);
  return ok;
}

bool MonReposSqlite::execute(bool, const VqbString& sql, int* rows, int count, ...) {
  lastError_ = "";
  if (count <= 0) {
    int64_t changed = 0;
    /* One statement is kept prepared; a text of several runs as it is. */
    bool one = strchr(sql.c_str(), ';') == nullptr;
    // Preparing a text compiles its first statement only, so a text with a semicolon is run
    // directly by the database. The test is a plain search: a semicolon at the end or inside a
    // literal also takes the direct way, which costs the caching but not the result.
    if (one ? !runKept(sql.c_str(), &changed) : !database_->execute(sql.c_str(), &changed)) {
      if (!one) lastError_ = database_->lastError();
      return false;
    }
    if (rows != nullptr) *rows = (int)changed;
    return true;
  }
  va_list args;
  va_start(args, count);
  SqlwStatement* statement = prepareBound(sql, count, args);
  va_end(args);
  if (statement == nullptr) return false;
  int64_t changed = 0;
  bool ok = statement->execute(&changed);
  // rows is written on success only; after a failure the caller's variable keeps its old value.
  if (ok && rows != nullptr) *rows = (int)changed;
  if (!ok) lastError_ = statement->lastError();
  statements_->give(sql.str(), statement);
  return ok;
}

SqlwCursor* MonReposSqlite::querySet(const VqbString& sql, int count, va_list args,
                                     SqlwStatement** statement) {
  lastError_ = "";
  *statement = nullptr;
  // Without values the database runs the text itself and *statement stays null, which tells the
  // callers that there is nothing to give back. With values the caller gets both the results and
  // the statement and must end the results first.
  if (count <= 0) {
    SqlwCursor* results = database_->query(sql.c_str());
    if (results == nullptr) lastError_ = database_->lastError();
    return results;
  }
  *statement = prepareBound(sql, count, args);
  if (*statement == nullptr) return nullptr;
  SqlwCursor* results = (*statement)->query();
  if (results == nullptr) {
    lastError_ = (*statement)->lastError();
    statements_->give(sql.str(), *statement);
    *statement = nullptr;
  }
  return results;
}

DmonCursor* MonReposSqlite::openQuery(bool, const VqbString& sql, int count, ...) {
  va_list args;
  va_start(args, count);
  SqlwStatement* statement = nullptr;
  SqlwCursor* results = querySet(sql, count, args, &statement);
  va_end(args);
  if (results == nullptr) return nullptr;
  // The cursor now owns the results. When there is a statement, it also gets the cache and the
  // text, so that it can hand the statement back by itself; until then the statement is in use and
  // take cannot find it.
  if (statement == nullptr) return new MrSqliteCursor(results, nullptr);
  return new MrSqliteCursor(results, statement, statements_, sql.str());
}

bool MonReposSqlite::queryInt(bool, const VqbString& sql, int* out, int count, ...) {
  va_list args;
  va_start(args, count);
  SqlwStatement* statement = nullptr;
  SqlwCursor* results = querySet(sql, count, args, &statement);
  va_end(args);
  if (results == nullptr) return false;
  bool ok = false;
  // A result without a row is a failure here, with message 1053, and *out is left untouched. A
  // SELECT COUNT(*) gives a row even for an empty table, so counts of 0 arrive as a success.
  switch (results->next()) {
    case SQLW_ROW:
      *out = results->int32(0);
      ok = true;
      break;
    case SQLW_END: setMessage(1053); break;
    case SQLW_FAIL: lastError_ = results->lastError(); break;
    default: break;
  }
  // Releasing the results resets the statement, so this comes before give: the next user of the
  // text must get a statement that is no longer running.
  results->release();
  if (statement != nullptr) statements_->give(sql.str(), statement);
  return ok;
}

MonitorRepositoryStatement* MonReposSqlite::prepare(const VqbString& sql) {
  SqlwStatement* statement = database_->prepare(sql.c_str());
  if (statement == nullptr) {
    lastError_ = database_->lastError();
    return nullptr;
  }
  // This statement bypasses the cache. The new object owns it for as long as the caller binds and
  // executes, until its release.
  return new MonReposStmtSqlite(statement);
}

bool MonReposStmtSqlite::bind(int index, const VqbDatavar& value) {
  if (MonReposSqlite::bindValue(statement_, value, index)) return true;
  lastError_ = vqb_get_message(MON_REPOS_COMPONENT, 687, __FILE__, __LINE__, index,
                               "Invalid/unknown data type");
  return false;
}

bool MonReposStmtSqlite::execute() {
  if (statement_->execute()) return true;
  lastError_ = statement_->lastError();
  return false;
}

void MonReposStmtSqlite::release() {
  // The object deletes itself, so the caller's pointer is dead after this call.
  statement_->release();
  delete this;
}

/* ======================================================================
** Historic metric tables
*/

bool MonReposSqlite::sqlTypeOf(int type, VqbString& word) {
  /* Texts and booleans are TEXT, not STRING: a column declared STRING has
  ** numeric affinity, which would store the group value "007" as 7. */
  switch (type) {
    case VQB_TYPE_BOOL:
    case VQB_TYPE_TEXT: word = "TEXT"; return true;
    case VQB_TYPE_INT: word = "INTEGER"; return true;
    case VQB_TYPE_REAL:
    case VQB_TYPE_DATE: word = "FLOAT"; return true;
    default:
      setMessage(1062);
      return false;
  }
}

bool MonReposSqlite::createTable(const char* prefix, bool standard, int n, int g,
                                 const int* groupTypes, int m, const int* metricTypes) {
  // A table without metrics is not made at all, and that counts as success, whatever the number of
  // groups.
  if (m <= 0) return true;
  VqbString columns(standard ? "(FIELDIDX integer " : "(");
  VqbString word, column;
  int total = g + m;
  for (int i = 0; i < total; i++) {
    // Groups come first, then metrics, each numbered from 1. For n = 7, two groups (text, int) and
    // one real metric, the standard form is "HSM7" with FIELDIDX, GRPFLD1 TEXT, GRPFLD2 INTEGER,
    // SM1 FLOAT; at i = 2 the metric gets k = 2 - 2 + 1 = 1. The custom form has CM1 and no
    // FIELDIDX.
    bool group = i < g;
    if (!sqlTypeOf(group ? groupTypes[i] : metricTypes[i - g], word)) return false;
    int k = group ? i + 1 : i - g + 1;
    const char* name = group ? "GRPFLD" : (standard ? "SM" : "CM");
    // In the standard form FIELDIDX stands before the loop's columns, so each of them brings a
    // comma in front. The custom form has nothing before its first column and puts the comma
    // behind all but the last.
    if (standard)
      column.format(", %s%d %s", name, k, word.c_str());
    else
      column.format("%s%d %s%s", name, k, word.c_str(), i + 1 < total ? "," : "");
    columns.append(column);
  }
  columns.append(")");
  VqbString table, sql;
  table.format("%s%d", prefix, n);
  sql.format("CREATE TABLE %s %s", qualifyName(table.c_str(), true).c_str(), columns.c_str());
  return execute(false, sql, nullptr, 0);
}

bool MonReposSqlite::createStandardMetricTable(int n, int g, const int* groupTypes, const int*, int m,
                                               const int* metricTypes, const int*) {
  return createTable("HSM", true, n, g, groupTypes, m, metricTypes);
}

bool MonReposSqlite::createCustomMetricTable(int n, int g, const int* groupTypes, const int*, int m,
                                             const int* metricTypes, const int*) {
  return createTable("HCM", false, n, g, groupTypes, m, metricTypes);
}

bool MonReposSqlite::createIndex(const VqbString& table, const VqbString& column) {
  VqbString sql;
  // Gives names such as HSM7_GRPFLD1_idx. The names stand unquoted, which fits the plain
  // identifiers that the two callers build.
  sql.format("CREATE INDEX %s_%s_idx ON %s(%s)", table.c_str(), column.c_str(), table.c_str(),
             column.c_str());
  if (database_->execute(sql.c_str())) return true;
  setMessage(1063, table, database_->lastError());
  return false;
}

bool MonReposSqlite::createStandardMetricIndexes(int n, int g) {
  VqbString table, column;
  table.format("HSM%d", n);
  if (!createIndex(table, VqbString("FIELDIDX"))) return false;
  // One index per group column, besides that on FIELDIDX. The first failure ends the loop; the
  // indexes made before it stay unless the caller's transaction is rolled back.
  for (int i = 1; i <= g; i++)
    if (!createIndex(table, column.format("GRPFLD%d", i))) return false;
  return true;
}

bool MonReposSqlite::createCustomMetricIndexes(int n, int g) {
  VqbString table, column;
  table.format("HCM%d", n);
  // With g = 0 there is nothing to index, and the answer is true.
  for (int i = 1; i <= g; i++)
    if (!createIndex(table, column.format("GRPFLD%d", i))) return false;
  return true;
}

bool MonReposSqlite::dropTable(const char* prefix, int n) {
  VqbString table;
  table.format("%s%d", prefix, n);
  /* The name is bound: no column has it, so it is compared as a text. */
  int count = 0;
  VqbDatavar name = VqbDatavar::owning(table.c_str());
  queryInt(false, VqbString("SELECT count(name) FROM sqlite_master WHERE name=?"), &count, 1, &name);
  // A table that is not there counts as dropped, so dropping twice does no harm and skips the
  // costly VACUUM.
  if (count == 0) return true;
  VqbString sql;
  sql.format("DROP TABLE %s", qualifyName(table.c_str(), true).c_str());
  if (!execute(false, sql, nullptr, 0)) return false;
  // VACUUM rebuilds the file to give back the freed space. SQLite refuses it inside a transaction,
  // so a caller with a transaction or batch open gets false here although the DROP itself has run.
  return execute(false, VqbString("VACUUM"), nullptr, 0);
}

bool MonReposSqlite::dropStandardMetricTable(int n) { return dropTable("HSM", n); }

bool MonReposSqlite::dropCustomMetricTable(int n) { return dropTable("HCM", n); }

/* ======================================================================
** Cursor
*/

MrSqliteCursor::~MrSqliteCursor() {
  if (cache_ != nullptr) cache_->release();
  forget();
}

void MrSqliteCursor::forget() {
  // The results go first, since the statement must be reset before another user can take it. Both
  // pointers are cleared afterwards, so a second call, as from the destructor after the last row,
  // does nothing.
  if (results_ != nullptr) results_->release(); /* resets the statement */
  if (statement_ != nullptr) {
    if (statements_ != nullptr) statements_->give(sql_, statement_);
    else statement_->release();
  }
  results_ = nullptr;
  statement_ = nullptr;
}

void MrSqliteCursor::release() { delete this; }

int MrSqliteCursor::next() {
  if (cache_ != nullptr) return cache_->next();
  // Answers 1 for a row, 0 at the end and 2 for a failure. The end is told once: it calls forget,
  // so without cached rows a further call finds no results and answers 2.
  if (results_ == nullptr) return 2;
  switch (results_->next()) {
    case SQLW_ROW: return 1;
    // The statement returns to the cache as soon as the rows run out, not only when the cursor is
    // released. From then on, without cached rows, the column methods answer with their defaults:
    // 0, an empty string or null.
    case SQLW_END: forget(); return 0;
    default: return 2;
  }
}

int MrSqliteCursor::getColumnCount() {
  if (cache_ != nullptr) return cache_->getColumnCount();
  return results_ != nullptr ? results_->columnCount() : 0;
}

VqbString MrSqliteCursor::getColumnName(int index) {
  if (cache_ != nullptr) return cache_->getColumnName(index);
  return results_ != nullptr ? VqbString(results_->columnName(index)) : VqbString();
}

VqbString MrSqliteCursor::getString(int index) {
  if (cache_ != nullptr) return cache_->getString(index);
  return results_ != nullptr ? VqbString(results_->text(index)) : VqbString();
}

int MrSqliteCursor::getInt(int index) {
  if (cache_ != nullptr) return cache_->getInt(index);
  return results_ != nullptr ? results_->int32(index) : 0;
}

double MrSqliteCursor::getDouble(int index) {
  if (cache_ != nullptr) return cache_->getDouble(index);
  return results_ != nullptr ? results_->real(index) : 0.0;
}

bool MrSqliteCursor::isNull(int index) {
  if (cache_ != nullptr) return cache_->isNull(index);
  return results_ == nullptr || results_->isNull(index);
}

VqbDatavar MrSqliteCursor::getValue(int index) {
  if (cache_ != nullptr) return cache_->getValue(index);
  VqbDatavar value;
  if (results_ == nullptr) return value;
  // A date written through bindValue comes back as a real and a boolean as a text, since the type
  // is that of the stored value. NULL columns also take the default branch; isNull is the way to
  // tell them apart.
  switch (results_->columnType(index)) {
    case 1: value.setInt(results_->int64(index)); break;
    case 2: value.setReal(results_->real(index)); break;
    default: value.assign(results_->text(index)); break;
  }
  return value;
}

bool MrSqliteCursor::cacheRows() {
  if (cache_ != nullptr) return true;
  MrCacheCursor* cache = new MrCacheCursor();
  // load reads from this very cursor, so cache_ is set only after it has finished. Set earlier,
  // next and the column methods would already turn to the cache that is still being filled.
  if (!cache->load(this)) {
    cache->release();
    return false;
  }
  cache_ = cache;
  return true;
}

bool MrSqliteCursor::reset() {
  // The first reset pays for reading the rows into memory; later ones only rewind the cache. If
  // the rows cannot be cached, cache_ stays null and the answer is false.
  if (cache_ == nullptr && !cacheRows()) return false;
  return cache_->reset();
}
