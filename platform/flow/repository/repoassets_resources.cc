/*
** The resource manager of a monitoring repository: dimensions, dashboards,
** their members, thresholds and execution results, kept in tables of its
** own beside the monitoring tables (made with the repository by
** repoadmin_monitor.cc). It exists twice over one set of statements: over
** a repository file through SQLite, and over the data-access connection of
** a data-source repository (borrowed from the repository object), so that
** the same SQL runs on SQLite and on a database server.
**
** SQL. Every statement is a fixed text that every supported database
** takes: plain "?" markers bound in order (a value used twice is bound
** twice), names compared without regard to case through UPPER on both
** sides, every quoted name a table name (qualified with the repository's
** schema and prefix by raQualifyQuotedNames). Every value is bound.
**
** Transactions. A write runs in one transaction of its store; on a
** connection whose transaction the repository opened already, it runs
** inside that one and leaves its end to the repository.
** Tested by repoassets_test.cc and repoadmin_test.cc.
*/
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "dataaccess.h"
#include "repoadmin.h"
#include "repoadmin_internal.h"
#include "repoassets.h"
#include "sqlitewrap.h"

namespace {

/* One bound value of a manager statement. */
struct ResourceValue {
  // Says which one of the members below holds the value; the rv_ helpers fill the other two with
  // zero or null, and both stores pick the bind call by this kind.
  enum { INT, REAL, TEXT } kind;
  int64_t i;
  double r;
  // Borrowed, not copied: the string behind it has to outlive the call that binds it. That is why
  // the callers pass c_str() of their own parameters rather than of strings built for the purpose.
  const char* t;
};
// Takes 64 bits so that the id drawn by create, which is held as int64_t, passes through without
// narrowing; int arguments widen.
ResourceValue rv_int(int64_t v) { return {ResourceValue::INT, v, 0.0, nullptr}; }
ResourceValue rv_real(double v) { return {ResourceValue::REAL, 0, v, nullptr}; }
ResourceValue rv_text(const char* v) { return {ResourceValue::TEXT, 0, 0.0, v}; }
// NULL has no kind of its own: it is a TEXT value without a pointer, and each prepare tests or
// passes on that null pointer. A new store has to handle it as well.
ResourceValue rv_null() { return {ResourceValue::TEXT, 0, 0.0, nullptr}; }
typedef std::vector<ResourceValue> Values;

/* Where the manager's tables are: statements with bound values, their rows
** as cursors, and transactions. Every failure leaves the store's own text
** in *error. */
class ResourceStore {
 public:
  // Virtual because the manager deletes its store through this base type.
  virtual ~ResourceStore() = default;
  // Null on failure with *error set; otherwise a cursor that the caller releases, which also
  // releases the statement behind it.
  virtual RepositoryCursor* query(const std::string& sql, const Values& values, std::string* error) = 0;
  /* Runs a change; *changed (may be none) receives the rows changed. */
  virtual bool change(const std::string& sql, const Values& values, int* changed, std::string* error) = 0;
  /* begin answers whether it began a transaction of its own (*own). */
  virtual bool begin(bool* own, std::string* error) = 0;
  // To be called only after a begin that set *own to true; inTransaction keeps this pairing for
  // commit and rollback alike.
  virtual bool commit(std::string* error) = 0;
  // Returns nothing, so a failure here cannot replace the message of the change that made the
  // rollback necessary.
  virtual void rollback() = 0;
};

/* ---- a repository file through SQLite ------------------------------------ */

class SqliteCursor final : public RepositoryCursor {
 public:
  /* Steps the rows of stmt, which it owns. */
  explicit SqliteCursor(SqlwStatement* stmt) : stmt_(stmt), rows_(stmt->query()) {}
  // Translates the wrapper's codes into those of RepositoryCursor: 1 a row, 0 the end, 2 a
  // failure. A loop that tests only for non-zero would take a failure for another row.
  int next() override {
    int rc = rows_->next();
    if (rc == SQLW_ROW) return 1;
    return rc == SQLW_END ? 0 : 2;
  }
  int getColumnCount() override { return rows_->columnCount(); }
  VqbString getColumnName(int index) override {
    // The column name may come back as a null pointer; the caller gets a string in either case.
    const char* name = rows_->columnName(index);
    return VqbString(name != nullptr ? name : "");
  }
  VqbDatavar getValue(int index) override {
    VqbDatavar value;
    // An index outside the row gives the value as constructed and never reaches the SQLite
    // wrapper. With three columns, 0 to 2 are read, while -1 and 3 end here.
    if (index < 0 || index >= rows_->columnCount()) return value;
    switch (rows_->columnType(index)) {
      case SQLW_INTEGER: value.setInt(rows_->int64(index)); break;
      case SQLW_REAL: value.setReal(rows_->real(index)); break;
      case SQLW_NULL: break;
      // Every remaining column type is read as text, so a blob takes this path too.
      default: value.assign(rows_->text(index)); break;
    }
    return value;
  }
  // The destructor is private, which makes this the one way to end a cursor; it must not be used
  // afterwards.
  void release() override { delete this; }

 private:
  ~SqliteCursor() override {
    // The rows are stepped from the statement, so they are given up before it.
    rows_->release();
    stmt_->release();
  }
  SqlwStatement* stmt_;
  SqlwCursor* rows_;
};

// Owns its SQLite connection, which is opened by the first statement or transaction and kept until
// the store is deleted.
class SqliteStore final : public ResourceStore {
 public:
  explicit SqliteStore(const VqbString& path) : path_(path) {}
  ~SqliteStore() override {
    // Null when no call ever needed the file or when it could not be opened.
    if (db_ != nullptr) db_->close();
  }
  RepositoryCursor* query(const std::string& sql, const Values& values, std::string* error) override {
    SqlwStatement* stmt = prepare(sql, values, error);
    // The cursor takes over the statement, so it is not released here, unlike in change.
    return stmt != nullptr ? new SqliteCursor(stmt) : nullptr;
  }
  bool change(const std::string& sql, const Values& values, int* changed, std::string* error) override {
    SqlwStatement* stmt = prepare(sql, values, error);
    if (stmt == nullptr) return false;
    int64_t rows = 0;
    bool ok = stmt->execute(&rows);
    // The error text is fetched before the release, while the statement that holds it still
    // exists.
    if (!ok) *error = stmt->lastError();
    stmt->release();
    // *changed is written only on success; a caller that reads it must set its own starting value
    // for the other case.
    if (ok && changed != nullptr) *changed = (int)rows;
    return ok;
  }
  // The connection belongs to this store alone, so the transaction is always its own. SQLite
  // refuses a BEGIN inside an open transaction, hence work run by inTransaction must not call
  // inTransaction again.
  bool begin(bool* own, std::string* error) override {
    *own = true;
    // IMMEDIATE takes the write lock at once instead of at the first write. What the work reads
    // first, such as the largest id or a member count, therefore still holds when it writes, even
    // with other processes on the same file.
    return connect(error) && exec("BEGIN IMMEDIATE", error);
  }
  bool commit(std::string* error) override { return exec("COMMIT", error); }
  void rollback() override {
    // Dropped on purpose: the manager already holds the text of the failure that led to the
    // rollback.
    std::string ignored;
    exec("ROLLBACK", &ignored);
  }

 private:
  // Uses db_ without opening it, so connect must have succeeded before. begin sees to that, and
  // commit and rollback follow a successful begin.
  bool exec(const char* sql, std::string* error) {
    if (db_->execute(sql)) return true;
    *error = db_->lastError();
    return false;
  }
  // Opens the file on first use and does nothing later. After a failed attempt db_ stays null, so
  // the next call tries again rather than remembering the failure.
  bool connect(std::string* error) {
    if (db_ != nullptr) return true;
    std::string reason;
    db_ = openSqliteFile(path_.c_str(), SQLW_OPEN_READWRITE, RA_BUSY_TIMEOUT_MS, &reason);
    if (db_ == nullptr) {
      *error = std::string("the repository ") + path_.c_str() + " cannot be opened: " + reason;
      return false;
    }
    return true;
  }
  SqlwStatement* prepare(const std::string& sql, const Values& values, std::string* error) {
    // Lets a plain query or change work without a begin before it; in SQLite such a single
    // statement commits by itself.
    if (!connect(error)) return nullptr;
    SqlwStatement* stmt = db_->prepare(sql.c_str());
    if (stmt == nullptr) {
      *error = db_->lastError();
      return nullptr;
    }
    // Markers are numbered from 0 here, in the order of the values. The list must follow the order
    // of the "?" in the text, with a value repeated wherever its marker is.
    int i = 0;
    for (const ResourceValue& v : values) {
      if (v.kind == ResourceValue::INT)
        stmt->bindInt64(i, v.i);
      else if (v.kind == ResourceValue::REAL)
        stmt->bindReal(i, v.r);
      else
        stmt->bindText(i, v.t); /* a null text binds NULL */
      i++;
    }
    return stmt;
  }

  VqbString path_;
  SqlwDatabase* db_ = nullptr;
};

/* ---- a data source through its connection -------------------------------- */

class DacCursor final : public RepositoryCursor {
 public:
  DacCursor(DacStatement* statement, DacResultSet* rows) : statement_(statement), rows_(rows) {}
  int next() override {
    int rc = rows_->next();
    // The same three answers as SqliteCursor gives, so the manager need not know which store it
    // reads from.
    return rc == DAC_ROW ? 1 : rc == DAC_END ? 0 : 2;
  }
  int getColumnCount() override { return rows_->getColumnCount(); }
  VqbString getColumnName(int index) override { return rows_->getColumnName(index); }
  VqbDatavar getValue(int index) override { return rows_->getValue(index); }
  void release() override { delete this; }

 private:
  ~DacCursor() override {
    // Rows first, then the statement that produced them, as in SqliteCursor.
    rows_->release();
    statement_->release();
  }
  DacStatement* statement_;
  DacResultSet* rows_;
};

// Works on a connection that others use and may have put into a transaction. It has no destructor
// of its own, so deleting the store leaves the connection open.
class DacStore final : public ResourceStore {
 public:
  explicit DacStore(DacConnection* connection) : connection_(connection) {}
  RepositoryCursor* query(const std::string& sql, const Values& values, std::string* error) override {
    DacStatement* statement = prepare(sql, values, error);
    if (statement == nullptr) return nullptr;
    DacResultSet* rows = statement->executeQuery();
    // A statement can be prepared and bound and still fail to run. The message is then copied out
    // of the statement before it is released, and no cursor takes it over.
    if (rows == nullptr) {
      *error = statement->getLastError().str();
      statement->release();
      return nullptr;
    }
    return new DacCursor(statement, rows);
  }
  bool change(const std::string& sql, const Values& values, int* changed, std::string* error) override {
    DacStatement* statement = prepare(sql, values, error);
    if (statement == nullptr) return false;
    int rows = 0;
    bool ok = statement->execute(&rows);
    // The message is taken from the statement, not the connection, and before the release below.
    if (!ok) *error = statement->getLastError().str();
    statement->release();
    if (ok && changed != nullptr) *changed = rows;
    return ok;
  }
  // Asks the connection first: inside a transaction that is already open, *own becomes false,
  // nothing is begun and the call still succeeds. The caller must then neither commit nor roll
  // back, or it would end work that is not its own.
  bool begin(bool* own, std::string* error) override {
    *own = !connection_->inTransaction();
    if (*own && !connection_->beginTransaction()) {
      *error = connection_->getLastError().str();
      return false;
    }
    return true;
  }
  bool commit(std::string* error) override {
    if (connection_->commit()) return true;
    *error = connection_->getLastError().str();
    return false;
  }
  // Ends the connection's whole transaction, so it may run only when begin answered that this
  // store started it.
  void rollback() override { connection_->rollback(); }

 private:
  DacStatement* prepare(const std::string& sql, const Values& values, std::string* error) {
    DacStatement* statement = connection_->prepare(VqbString(sql.c_str()));
    if (statement == nullptr) {
      *error = connection_->getLastError().str();
      return nullptr;
    }
    int i = 0;
    for (const ResourceValue& v : values) {
      // A fresh value for each marker. A null text passes all three branches and leaves it as
      // constructed, which is how the unused level slots made by rv_null reach the statement.
      VqbDatavar value;
      if (v.kind == ResourceValue::INT)
        value.setInt(v.i);
      else if (v.kind == ResourceValue::REAL)
        value.setReal(v.r);
      else if (v.t != nullptr)
        value = VqbDatavar::owning(v.t);
      // Stops at the first value the statement does not take. The statement is released here
      // because the caller gets null and has nothing to release.
      if (!statement->bind(i++, value)) {
        *error = statement->getLastError().str();
        statement->release();
        return nullptr;
      }
    }
    return statement;
  }

  DacConnection* connection_; /* borrowed from the repository object */
};

/* ---- the manager ----------------------------------------------------------- */

const char k_threshold_columns[] =
    "THR_ID, THR_NAME, THR_DESC, THR_UUID, THR_CRDAT, THR_EDDAT, THR_CRUSR, THR_EDUSR, FLDR_ID,"
    " LV1_NAME, LV1_LOW, LV1_HIGH, LV1_VAL, LV2_NAME, LV2_LOW, LV2_HIGH, LV2_VAL,"
    " LV3_NAME, LV3_LOW, LV3_HIGH, LV3_VAL, LV4_NAME, LV4_LOW, LV4_HIGH, LV4_VAL,"
    " LV5_NAME, LV5_LOW, LV5_HIGH, LV5_VAL, LV6_NAME, LV6_LOW, LV6_HIGH, LV6_VAL,"
    " LV7_NAME, LV7_LOW, LV7_HIGH, LV7_VAL";

// Read methods hand their SQL to query and return its cursor. Create, update and remove build on
// inTransaction, whose work reports a failure by setting error_ and answering false. Success does
// not clear error_, so getLastError tells something only right after a failed call.
class RepositoryResources final : public RepositoryResourceManager {
 public:
  // Takes ownership of the store and deletes it in the destructor. The schema and the prefix are
  // kept as given and applied to each statement by text.
  RepositoryResources(ResourceStore* store, const VqbString& schema, const VqbString& prefix)
      : store_(store), schema_(schema.str()), prefix_(prefix.str()) {}
  void release() override { delete this; }
  VqbString getLastError() override { return error_; }

  RepositoryCursor* listKinds() override {
    return query("SELECT 'Dimension' AS KIND, (SELECT COUNT(*) FROM \"DIMENS\") AS COUNT UNION ALL "
                 "SELECT 'Dashboard', (SELECT COUNT(*) FROM \"RPTGRP\") UNION ALL "
                 "SELECT 'Threshold', (SELECT COUNT(*) FROM \"THRESH\")",
                 {});
  }
  RepositoryCursor* listExecutionResults(int execution, int id) override {
    // The id -1 stands for all ids: with -1 the first half of the OR is true for every row, with 7
    // only rows with RS_ID 7 remain. The id is bound twice because each marker takes one value.
    return query("SELECT EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG FROM \"EXRES\" WHERE EX_ID = ?"
                 " AND (? = -1 OR RS_ID = ?) ORDER BY RS_ID, RS_KEY",
                 {rv_int(execution), rv_int(id), rv_int(id)});
  }
  RepositoryCursor* listAllExecutionResults() override {
    return query("SELECT EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG FROM \"EXRES\" ORDER BY EX_ID, RS_ID, RS_KEY",
                 {});
  }
  RepositoryCursor* listDashboards(int id, const VqbString& filter) override {
    // An id and a filter narrow the list together: a row must meet both conditions. An id that
    // does not exist gives a cursor without rows, not a failure.
    return query("SELECT GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID, GRP_DATE, GRP_UUID,"
                 " GRP_CRDAT, GRP_EDDAT, GRP_CRUSR, GRP_EDUSR, FLDR_ID FROM \"RPTGRP\""
                 " WHERE (? = -1 OR GRP_ID = ?) AND (? = '' OR UPPER(GRP_NAME) = UPPER(?)) ORDER BY GRP_ID",
                 {rv_int(id), rv_int(id), rv_text(filter.c_str()), rv_text(filter.c_str())});
  }
  RepositoryCursor* listDimensions(int id, const VqbString& filter) override {
    return query("SELECT DIM_ID, DIM_NAME, DIM_DESC, DIM_UUID, DIM_CRDAT, DIM_EDDAT, DIM_CRUSR, DIM_EDUSR,"
                 " FLDR_ID FROM \"DIMENS\""
                 " WHERE (? = -1 OR DIM_ID = ?) AND (? = '' OR UPPER(DIM_NAME) = UPPER(?)) ORDER BY DIM_ID",
                 {rv_int(id), rv_int(id), rv_text(filter.c_str()), rv_text(filter.c_str())});
  }
  RepositoryCursor* listThresholds(int id, const VqbString& filter) override {
    // The columns come from the same list as the INSERT of createThreshold, so the order read and
    // the order written cannot drift apart. Readers that fetch by index depend on this order.
    std::string sql = std::string("SELECT ") + k_threshold_columns +
                      " FROM \"THRESH\" WHERE (? = -1 OR THR_ID = ?)"
                      " AND (? = '' OR UPPER(THR_NAME) = UPPER(?)) ORDER BY THR_ID";
    return query(sql.c_str(), {rv_int(id), rv_int(id), rv_text(filter.c_str()), rv_text(filter.c_str())});
  }
  RepositoryCursor* listRuleResults(int dashboard, double start, double end) override {
    // The start is excluded and the end included, so periods laid end to end count an execution
    // once: with 10 to 20 and 20 to 30, one dated 20 falls in the first only. The outer join keeps
    // results whose job and rule have no "JBRUME" row; their dimension, weight and threshold are
    // then NULL.
    return query("SELECT A.EX_NROWS, B.TR_CNT, G.DIM_ID, G.WGHT, G.THR_ID, D.RU_ID, D.RU_DESC, D.RU_COMM,"
                 " D.RU_DISP, C.JB_ID, C.JB_DESC, C.JB_COMM, C.JB_DISP, C.JB_CODE, A.EX_ID, A.EX_DATE"
                 " FROM \"EXEC\" A INNER JOIN \"TRIG\" B ON A.EX_ID = B.EX_ID"
                 " INNER JOIN \"RULE\" D ON B.RU_ID = D.RU_ID"
                 " INNER JOIN \"MJOB\" C ON A.JB_ID = C.JB_ID"
                 " LEFT OUTER JOIN \"JBRUME\" G ON A.JB_ID = G.JB_ID AND B.RU_ID = G.RU_ID"
                 " WHERE A.GRP_ID = ? AND A.EX_DATE > ? AND A.EX_DATE <= ? ORDER BY A.EX_DATE, D.RU_ID",
                 {rv_int(dashboard), rv_real(start), rv_real(end)});
  }
  RepositoryCursor* listMembers(int dimension, int dashboard) override {
    // Only the dimension can be left open with -1; the dashboard is matched as it is, so -1 there
    // does not mean all dashboards.
    return query("SELECT DIM_ID, GRP_ID, THR_ID, WGHT FROM \"RGMEMB\" WHERE (? = -1 OR DIM_ID = ?)"
                 " AND GRP_ID = ? ORDER BY DIM_ID",
                 {rv_int(dimension), rv_int(dimension), rv_int(dashboard)});
  }
  bool writeExecutionResult(int execution, int id, const VqbString& key, const VqbString& value,
                            int flag) override {
    // Replaces a result by deleting and inserting, which needs no upsert syntax that differs
    // between databases. The delete accepts finding no row, since a new key has none; if it fails,
    // the insert is not tried.
    return change("DELETE FROM \"EXRES\" WHERE EX_ID = ? AND RS_ID = ? AND RS_KEY = ?",
                  {rv_int(execution), rv_int(id), rv_text(key.c_str())}, true) &&
           change("INSERT INTO \"EXRES\"(EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG) VALUES(?,?,?,?,?)",
                  {rv_int(execution), rv_int(id), rv_text(key.c_str()), rv_text(value.c_str()), rv_int(flag)},
                  false);
  }
  bool removeExecutionResult(int execution, int id, const VqbString& key) override {
    // Here a missing row is a failure, unlike in the delete of writeExecutionResult: the caller
    // named a result that has to exist.
    return change("DELETE FROM \"EXRES\" WHERE EX_ID = ? AND RS_ID = ? AND RS_KEY = ?",
                  {rv_int(execution), rv_int(id), rv_text(key.c_str())}, false);
  }
  bool hasBuiltInRows() override {
    RepositoryCursor* cursor = query(
        "SELECT (SELECT COUNT(*) FROM \"THRESH\" WHERE THR_ID = 1) + (SELECT COUNT(*) FROM \"RPTGRP\" WHERE GRP_ID = 1)",
        {});
    if (cursor == nullptr) return false;
    // One threshold and one dashboard with id 1 give 1 + 1 = 2; if either is absent the sum is 1
    // and the check fails. The value is read only after next has delivered the row.
    bool ok = cursor->next() == 1 && cursor->getValue(0).toInt() == 2;
    cursor->release();
    if (!ok) error_ = "The built-in threshold or dashboard of the repository is missing.";
    return ok;
  }
  bool checkTables() override {
    // The counts themselves do not matter. The statement names the five tables so that one that is
    // missing or unreadable makes it fail; empty tables pass.
    RepositoryCursor* cursor = query(
        "SELECT (SELECT COUNT(*) FROM \"DIMENS\") + (SELECT COUNT(*) FROM \"RPTGRP\") +"
        " (SELECT COUNT(*) FROM \"RGMEMB\") + (SELECT COUNT(*) FROM \"THRESH\") +"
        " (SELECT COUNT(*) FROM \"EXRES\")",
        {});
    if (cursor == nullptr) return false;
    // A sum always yields one row, so anything but 1 means the read broke off.
    bool ok = cursor->next() == 1;
    if (!ok) error_ = "The resources of the repository cannot be read.";
    cursor->release();
    return ok;
  }

  bool createDashboard(const VqbString& name, const VqbString& description, int intervals, int hours,
                       int threshold, double date, const VqbString& user, const VqbString& uuid,
                       int folder, int* id) override {
    // Taken once and bound to both GRP_CRDAT and GRP_EDDAT, so a new row starts with equal stamps.
    // The date parameter is a separate value and goes to GRP_DATE.
    double now = VqbDate().asDouble();
    return create(k_dashboards, id, [&](int64_t next) {
      return change("INSERT INTO \"RPTGRP\"(GRP_ID, GRP_NAME, GRP_DESC, GRP_NINT, GRP_HOURS, THR_ID,"
                    " GRP_DATE, GRP_UUID, GRP_CRDAT, GRP_EDDAT, GRP_CRUSR, GRP_EDUSR, FLDR_ID)"
                    " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {rv_int(next), rv_text(name.c_str()), rv_text(description.c_str()), rv_int(intervals),
                     rv_int(hours), rv_int(threshold), rv_real(date), rv_text(uuid.c_str()), rv_real(now),
                     rv_real(now), rv_text(user.c_str()), rv_text(user.c_str()), rv_int(folder)},
                    true);
    });
  }
  bool createDimension(const VqbString& name, const VqbString& description, const VqbString& user,
                       const VqbString& uuid, int folder, int* id) override {
    double now = VqbDate().asDouble();
    // create draws the id and calls this function with it inside the open transaction, so it may
    // only run plain changes.
    return create(k_dimensions, id, [&](int64_t next) {
      return change("INSERT INTO \"DIMENS\"(DIM_ID, DIM_NAME, DIM_DESC, DIM_UUID, DIM_CRDAT, DIM_EDDAT,"
                    " DIM_CRUSR, DIM_EDUSR, FLDR_ID) VALUES(?,?,?,?,?,?,?,?,?)",
                    {rv_int(next), rv_text(name.c_str()), rv_text(description.c_str()), rv_text(uuid.c_str()),
                     rv_real(now), rv_real(now), rv_text(user.c_str()), rv_text(user.c_str()), rv_int(folder)},
                    true);
    });
  }
  bool createMember(int dashboard, int dimension, int threshold, double weight) override {
    return inTransaction([&] {
      // Both lookups leave their own message naming the kind and the id that was not found. They
      // run within the transaction, so on SQLite neither object can be deleted by another
      // connection before the insert.
      if (!exists(k_dashboards, dashboard) || !exists(k_dimensions, dimension)) return false;
      int64_t members = 0;
      if (!count("SELECT COUNT(*) FROM \"RGMEMB\" WHERE GRP_ID = ? AND DIM_ID = ?",
                 {rv_int(dashboard), rv_int(dimension)}, &members))
        return false;
      // A dimension belongs to a dashboard at most once. The check gives a message with both ids
      // instead of a second row.
      if (members > 0) {
        error_.format("The dimension %d is already a member of the dashboard %d.", dimension, dashboard);
        return false;
      }
      return change("INSERT INTO \"RGMEMB\"(GRP_ID, DIM_ID, THR_ID, WGHT) VALUES(?,?,?,?)",
                    {rv_int(dashboard), rv_int(dimension), rv_int(threshold), rv_real(weight)}, true);
    });
  }
  bool createThreshold(const VqbString& name, const VqbString& description, const VqbString& user,
                       const VqbString& uuid, int folder, int levels, const VqbString* names,
                       const double* lows, const double* highs, const int* values, int* id) override {
    // Must come before addLevels, which would silently leave out levels beyond the slots: with 8
    // levels the last would be lost.
    if (!levelsFit(levels)) return false;
    double now = VqbDate().asDouble();
    return create(k_thresholds, id, [&](int64_t next) {
      // Nine values for THR_ID to FLDR_ID, in the order of k_threshold_columns; addLevels appends
      // 7 x 4 = 28 more, which makes 37, one for each column.
      Values row = {rv_int(next), rv_text(name.c_str()), rv_text(description.c_str()), rv_text(uuid.c_str()),
                    rv_real(now), rv_real(now), rv_text(user.c_str()), rv_text(user.c_str()), rv_int(folder)};
      addLevels(row, levels, names, lows, highs, values);
      std::string sql = std::string("INSERT INTO \"THRESH\"(") + k_threshold_columns + ") VALUES(?";
      // Starts at 1 because the text already holds the first marker; 36 more follow for the 37
      // values.
      for (size_t i = 1; i < row.size(); i++) sql += ",?";
      sql += ")";
      return change(sql.c_str(), row, true);
    });
  }

  bool updateDashboard(int id, const VqbString& name, const VqbString& description, int intervals,
                       int hours, int threshold, double date, const VqbString& user, int folder) override {
    // GRP_UUID, GRP_CRDAT and GRP_CRUSR are left out, so an update keeps the identity and the
    // creation data of the row. The id is bound last, for the WHERE.
    return update(k_dashboards, id,
                  "UPDATE \"RPTGRP\" SET GRP_NAME = ?, GRP_DESC = ?, GRP_NINT = ?, GRP_HOURS = ?,"
                  " THR_ID = ?, GRP_DATE = ?, GRP_EDDAT = ?, GRP_EDUSR = ?, FLDR_ID = ?"
                  " WHERE GRP_ID = ?",
                  {rv_text(name.c_str()), rv_text(description.c_str()), rv_int(intervals), rv_int(hours),
                   rv_int(threshold), rv_real(date), rv_real(VqbDate().asDouble()), rv_text(user.c_str()),
                   rv_int(folder), rv_int(id)});
  }
  bool updateDimension(int id, const VqbString& name, const VqbString& description, const VqbString& user,
                       int folder) override {
    return update(k_dimensions, id,
                  "UPDATE \"DIMENS\" SET DIM_NAME = ?, DIM_DESC = ?, DIM_EDDAT = ?, DIM_EDUSR = ?,"
                  " FLDR_ID = ? WHERE DIM_ID = ?",
                  {rv_text(name.c_str()), rv_text(description.c_str()), rv_real(VqbDate().asDouble()),
                   rv_text(user.c_str()), rv_int(folder), rv_int(id)});
  }
  bool updateThreshold(int id, const VqbString& name, const VqbString& description, const VqbString& user,
                       int folder, int levels, const VqbString* names, const double* lows,
                       const double* highs, const int* values) override {
    // Refused before anything is bound or begun, so a bad count leaves the stored threshold as it
    // was.
    if (!levelsFit(levels)) return false;
    Values row = {rv_text(name.c_str()), rv_text(description.c_str()), rv_real(VqbDate().asDouble()),
                  rv_text(user.c_str()), rv_int(folder)};
    // Writes every slot, not just those given: going from five levels to two sets the slots of
    // levels 3 to 5 to NULL, so no old level survives.
    addLevels(row, levels, names, lows, highs, values);
    // Has to be added after the levels, since the marker of the WHERE is the last in the text.
    row.push_back(rv_int(id));
    std::string sql = "UPDATE \"THRESH\" SET THR_NAME = ?, THR_DESC = ?, THR_EDDAT = ?, THR_EDUSR = ?, FLDR_ID = ?";
    // Gives ", LV1_NAME = ?, LV1_LOW = ?, LV1_HIGH = ?, LV1_VAL = ?" and so on up to the last
    // level. The order of the parts must match the order in which addLevels appends, or values
    // would land in the wrong columns.
    for (int k = 1; k <= RA_THRESHOLD_LEVELS; k++)
      for (const char* part : {"NAME", "LOW", "HIGH", "VAL"}) sql += ", LV" + std::to_string(k) + "_" + part + " = ?";
    sql += " WHERE THR_ID = ?";
    return update(k_thresholds, id, sql.c_str(), row);
  }

  bool deleteDashboard(int id, int, int) override {
    // The memberships go first, then the dashboard itself, both in one transaction. The two
    // unnamed arguments have no effect.
    return remove(k_dashboards, id, false,
                  {"DELETE FROM \"RGMEMB\" WHERE GRP_ID = ?", "DELETE FROM \"RPTGRP\" WHERE GRP_ID = ?"});
  }
  bool deleteDimension(int id, int refuseInUse, int) override {
    // Only the value 1 asks for the refusal; any other value deletes the dimension together with
    // its memberships.
    return remove(k_dimensions, id, refuseInUse == 1,
                  {"DELETE FROM \"RGMEMB\" WHERE DIM_ID = ?", "DELETE FROM \"DIMENS\" WHERE DIM_ID = ?"});
  }
  bool deleteThreshold(int id, int refuseInUse, int) override {
    return remove(k_thresholds, id, refuseInUse == 1,
                  {"DELETE FROM \"RGMEMB\" WHERE THR_ID = ?", "DELETE FROM \"THRESH\" WHERE THR_ID = ?"});
  }
  bool deleteMember(int dashboard, int dimension) override {
    return change("DELETE FROM \"RGMEMB\" WHERE GRP_ID = ? AND DIM_ID = ?", {rv_int(dashboard), rv_int(dimension)},
                  true);
  }

 private:
  ~RepositoryResources() override { delete store_; }

  /* The statement with its quoted names qualified. */
  std::string text(const char* sql) const {
    // Because every double-quoted name gets qualified, new statements may use double quotes for
    // tables only; column names and aliases stay unquoted, and text constants take single quotes.
    return schema_.empty() && prefix_.empty() ? std::string(sql)
                                              : raQualifyQuotedNames(sql, schema_.c_str(), prefix_.c_str());
  }
  RepositoryCursor* query(const char* sql, const Values& values) {
    std::string why;
    RepositoryCursor* cursor = store_->query(text(sql), values, &why);
    // Puts the store's own reason behind a general sentence. The callers of query pass on the null
    // and need not set a message.
    if (cursor == nullptr) error_.format("The resources of the repository cannot be read: %s", why.c_str());
    return cursor;
  }
  /* Runs a change; with noneIsFine false, a change of no row fails. */
  bool change(const char* sql, const Values& values, bool noneIsFine) {
    std::string why;
    int changed = 0;
    if (!store_->change(text(sql), values, &changed, &why)) {
      error_.format("The resources of the repository cannot be written: %s", why.c_str());
      return false;
    }
    // Reached only when the statement itself ran, so this tells "nothing matched" apart from a
    // database failure. The message speaks of execution results: another kind of object that
    // passes false would need its own text.
    if (!noneIsFine && changed == 0) {
      error_ = "No execution result has this execution, id and key.";
      return false;
    }
    return true;
  }

  /* One kind of object of the manager: its table, id column, the word of
  ** its messages and the statement that counts the uses by tasks and
  ** dashboards with the number of its markers (none: nothing uses it). */
  struct Kind {
    // Constants joined into the SQL text, because a marker can stand for a value but not for a
    // table or column name.
    const char* table;
    const char* idColumn;
    const char* word;
    // Null switches the in-use check of remove off, as for dashboards.
    const char* uses;
    // Must equal the number of "?" in uses: remove binds the id exactly this many times.
    int useMarkers;
  };
  static constexpr Kind k_dashboards = {"RPTGRP", "GRP_ID", "dashboard", nullptr, 0};
  static constexpr Kind k_dimensions = {
      "DIMENS", "DIM_ID", "dimension",
      "SELECT (SELECT COUNT(*) FROM \"JBRUME\" WHERE DIM_ID = ?) +"
      " (SELECT COUNT(*) FROM \"RGMEMB\" WHERE DIM_ID = ?)",
      2};
  static constexpr Kind k_thresholds = {
      "THRESH", "THR_ID", "threshold",
      "SELECT (SELECT COUNT(*) FROM \"JBRUME\" WHERE THR_ID = ?) +"
      " (SELECT COUNT(*) FROM \"RGMEMB\" WHERE THR_ID = ?) +"
      " (SELECT COUNT(*) FROM \"RPTGRP\" WHERE THR_ID = ?)",
      3};

  /* The one number of a counting statement into *out. */
  bool count(const char* sql, const Values& values, int64_t* out) {
    RepositoryCursor* cursor = query(sql, values);
    if (cursor == nullptr) return false;
    // A counting statement gives one row, so an end without a row is treated like a read error.
    // *out is then left untouched.
    bool ok = cursor->next() == 1;
    if (ok)
      *out = cursor->getValue(0).toInt64();
    else
      error_ = "The resources of the repository cannot be read.";
    cursor->release();
    return ok;
  }
  /* True when the kind has a row of the id; false with a text otherwise. */
  bool exists(const Kind& kind, int id) {
    std::string sql = std::string("SELECT COUNT(*) FROM \"") + kind.table + "\" WHERE " + kind.idColumn + " = ?";
    int64_t n = 0;
    // A failed count has set its own message already; the "has the id" text is only for a count
    // that ran and found 0.
    if (!count(sql.c_str(), {rv_int(id)}, &n)) return false;
    if (n == 0) error_.format("No %s of the repository has the id %d.", kind.word, id);
    return n > 0;
  }
  /* Runs work in one write transaction of the store: committed when work
  ** answers true, rolled back otherwise (inside a transaction of the
  ** repository: left to its end). */
  template <class Work>
  bool inTransaction(Work work) {
    std::string why;
    bool own = false;
    // Nothing is to be undone when begin fails, so work is not called and no rollback follows.
    if (!store_->begin(&own, &why)) {
      error_.format("The resources of the repository cannot be written: %s", why.c_str());
      return false;
    }
    // When the transaction belongs to the repository, a failure only answers false. Changes
    // already made by work stay pending there, and whoever opened the transaction decides their
    // fate.
    if (!work()) {
      if (own) store_->rollback();
      return false;
    }
    if (own && !store_->commit(&why)) {
      error_.format("The resources of the repository cannot be written: %s", why.c_str());
      return false;
    }
    return true;
  }
  /* A new row of the kind: the id after the largest, drawn and written in
  ** one transaction; *id is set once it is committed. */
  template <class Insert>
  bool create(const Kind& kind, int* id, Insert insert) {
    int64_t next = 0;
    // With ids 1, 2 and 5 the next is 6; an empty table gives MAX of NULL, which COALESCE turns
    // into 0, so the first id is 1. Gaps are not filled, but the id of a deleted last row is given
    // out again.
    std::string sql = std::string("SELECT COALESCE(MAX(") + kind.idColumn + "), 0) + 1 FROM \"" + kind.table + "\"";
    bool ok = inTransaction([&] {
      if (!count(sql.c_str(), {}, &next)) return false;
      // Ids are int for the callers. The sum is kept in 64 bits so that 2147483647 + 1 can be seen
      // and refused here instead of wrapping in the cast below.
      if (next > INT32_MAX) {
        error_.format("The repository has no free %s id.", kind.word);
        return false;
      }
      return insert(next);
    });
    // Set after the commit, so the caller never receives the id of a row that was rolled back.
    if (ok && id != nullptr) *id = (int)next;
    return ok;
  }
  bool update(const Kind& kind, int id, const char* sql, const Values& values) {
    // The lookup is what detects an unknown id: the UPDATE alone would change no row and still
    // count as success, since it is run with noneIsFine true.
    return inTransaction([&] { return exists(kind, id) && change(sql, values, true); });
  }
  /* Deletes the object with the statements in order (each binds the id);
  ** refused for id 1 and, when asked, for an object in use. */
  bool remove(const Kind& kind, int id, bool refuseInUse, std::initializer_list<const char*> statements) {
    // Checked before the transaction and whatever refuseInUse says. hasBuiltInRows relies on the
    // threshold and the dashboard with id 1 staying in place.
    if (id == 1) {
      error_.format("The built-in %s (id 1) cannot be deleted.", kind.word);
      return false;
    }
    return inTransaction([&] {
      if (refuseInUse && kind.uses != nullptr) {
        int64_t uses = 0;
        // The vector holds the same id useMarkers times, for example three times for a threshold,
        // whose statement counts uses in three tables. Counting inside the transaction ties the
        // answer to the deletes that follow.
        if (!count(kind.uses, Values((size_t)kind.useMarkers, rv_int(id)), &uses)) return false;
        if (uses > 0) {
          error_.format("The %s %d is still used by tasks or dashboards.", kind.word, id);
          return false;
        }
      }
      // Stops at the first failure, and answering false makes inTransaction roll back what it
      // owns. Deletes that find no row are accepted, so an object without members, or an unknown
      // id, does not fail.
      for (const char* sql : statements)
        if (!change(sql, {rv_int(id)}, true)) return false;
      return true;
    });
  }
  bool levelsFit(int levels) {
    // Zero is allowed and gives a threshold whose slots are all NULL; a negative count is refused
    // with the same message.
    if (levels >= 0 && levels <= RA_THRESHOLD_LEVELS) return true;
    error_.format("A threshold has at most %d levels, not %d.", RA_THRESHOLD_LEVELS, levels);
    return false;
  }
  /* Appends the seven level slots (name, low, high, value); slots beyond
  ** the count are null. */
  static void addLevels(Values& row, int levels, const VqbString* names, const double* lows, const double* highs,
                        const int* values) {
    for (int k = 0; k < RA_THRESHOLD_LEVELS; k++) {
      // The four arrays are read only below levels, so they need just that many elements and are
      // not touched at all for 0. With levels 2, eight values are taken from them and the other
      // five slots add twenty nulls.
      if (k < levels) {
        row.push_back(rv_text(names[k].c_str()));
        row.push_back(rv_real(lows[k]));
        row.push_back(rv_real(highs[k]));
        row.push_back(rv_int(values[k]));
      } else {
        for (int i = 0; i < 4; i++) row.push_back(rv_null());
      }
    }
  }

  // Owned; deleted with the manager.
  ResourceStore* store_;
  // Used by text alone, and only for a store whose tables carry them in their names.
  std::string schema_, prefix_;
  VqbString error_ = "";
};

}  // namespace

RepositoryResourceManager* createRepositoryResourceManager(const VqbString& path) {
  // The file is not opened yet. A wrong path therefore shows up as an error of the first call that
  // reads or writes, not here.
  return new RepositoryResources(new SqliteStore(path), VqbString(""), VqbString(""));
}

RepositoryResourceManager* createDataSourceResourceManager(DacConnection* connection, const VqbString& schema,
                                                           const VqbString& prefix) {
  // The manager owns the new DacStore but not the connection inside it, so releasing the manager
  // leaves the connection usable for its owner.
  return new RepositoryResources(new DacStore(connection), schema, prefix);
}
