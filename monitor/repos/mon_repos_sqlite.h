/*
** The SQLite back end of the repository: MonReposSqlite over one SQLite
** file reached through the SQLite wrapper, registered with and created by
** the repository administration, its statement MonReposStmtSqlite and its
** cursor MrSqliteCursor. Tested by mon_repos_sqlite_test.cc.
*/
#ifndef MONITOR_REPOS_MON_REPOS_SQLITE_H
#define MONITOR_REPOS_MON_REPOS_SQLITE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mon_repos.h"
#include "repoadmin.h"
#include "sqlitewrap.h"

/* Prepared statements kept for their texts. A statement whose run or
** cursor has ended goes back (reset, its values to be bound again) and the
** next use of its text takes it, so a text the repository runs again is
** prepared once. Bounds: at most k_idle statements are kept; a text is
** kept once per cursor open on it at the same time. Closing the repository
** finalizes the kept ones; a cursor still open then finalizes its own. */
class MrStatementCache {
 public:
  static constexpr size_t k_idle = 256;
  ~MrStatementCache() { close(); }
  /* A kept statement of the text, or none. */
  SqlwStatement* take(const std::string& sql);
  /* Keeps the statement for its text, or releases it (closed, or full). */
  void give(const std::string& sql, SqlwStatement* statement);
  void close();

 private:
  std::unordered_map<std::string, std::vector<SqlwStatement*>> idle_;
  size_t count_ = 0;
  bool closed_ = false;
};

/* Receives a diagnostic text of the database. */
class SqliteDiagnosticsCallback {
 public:
  virtual void diagnostic(const char* text) = 0;

 protected:
  ~SqliteDiagnosticsCallback() = default;
};

class MonReposSqlite final : public MonitorRepository,
                             public SqliteDiagnosticsCallback,
                             public RepositoryStatusCallback {
 public:
  MonReposSqlite() = default;
  ~MonReposSqlite() override;

  /* Opens the repository file at path (flag 2). */
  bool open(const VqbString& path);
  /* Has the repository administration create the file, then opens it
  ** (flag 4). */
  bool create(const VqbString& path, const VqbString& configuration);
  /* The SQL type word of a type code; false with message 1062. */
  bool sqlTypeOf(int type, VqbString& word);
  /* Binds one value at index (from 0): null as NULL, 1 and 4 as the text
  ** form, 2 as an integer, 3 and 5 as a real; false for another code. */
  static bool bindValue(SqlwStatement* statement, const VqbDatavar& value, int index);
  bool createIndex(const VqbString& table, const VqbString& column);

  void close() override;
  VqbString qualifyName(const char* table, bool quoted) override;
  VqbString getSchema() override { return VqbString(""); }
  bool beginTransaction() override;
  bool endTransaction(bool commit) override;
  DmonCursor* openQuery(bool longTexts, const VqbString& sql, int count, ...) override;
  bool execute(bool longTexts, const VqbString& sql, int* rows, int count, ...) override;
  bool queryInt(bool longTexts, const VqbString& sql, int* out, int count, ...) override;
  MonitorRepositoryStatement* prepare(const VqbString& sql) override;
  bool prepareExecutionInsert() override { return true; }
  void abandonExecutionInsert() override {}
  bool needsJoinParentheses() override { return false; }
  int getSchemaVersion() override { return schemaVersion_; }
  VqbString getIdentifierQuote() override { return VqbString("\""); }
  void* getConnection() override { return nullptr; }
  bool createStandardMetricTable(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                                 const int* metricTypes, const int* metricSizes) override;
  bool createCustomMetricTable(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                               const int* metricTypes, const int* metricSizes) override;
  bool createStandardMetricIndexes(int n, int g) override;
  bool createCustomMetricIndexes(int n, int g) override;
  bool dropStandardMetricTable(int n) override;
  bool dropCustomMetricTable(int n) override;
  bool beginBatch() override;
  bool endBatch() override;

  /* SqliteDiagnosticsCallback: one line of the trace log. */
  void diagnostic(const char* text) override;
  /* RepositoryStatusCallback: go on; progress is not shown. */
  bool start() override { return true; }
  void progress(const char*) override {}

 private:
  /* Prepares sql (or takes it from the cache) and binds the count
  ** parameters of args; none with the last error (the database's, or
  ** message 687). */
  SqlwStatement* prepareBound(const VqbString& sql, int count, va_list args);
  /* Runs one statement without parameters, kept prepared; false with the
  ** statement's text in the last error. */
  bool runKept(const char* sql, int64_t* changed);
  /* The result set of sql (with its statement when it has parameters). */
  SqlwCursor* querySet(const VqbString& sql, int count, va_list args, SqlwStatement** statement);
  bool dropTable(const char* prefix, int n);
  bool createTable(const char* prefix, bool standard, int n, int g, const int* groupTypes, int m,
                   const int* metricTypes);

  SqlwDatabase* database_ = nullptr; /* the open file; owned */
  int schemaVersion_ = -1;           /* I_VERS read at open; -1 unset */
  int transactionDepth_ = 0;         /* begins not yet ended */
  std::shared_ptr<MrStatementCache> statements_ = std::make_shared<MrStatementCache>();
  bool batch_ = false;               /* a batch is open: transactions are savepoints */
  int batchesInside_ = 0;            /* begins of a batch that found one open, or a transaction */
};

/* A prepared statement of the SQLite back end. */
class MonReposStmtSqlite final : public MonitorRepositoryStatement {
 public:
  explicit MonReposStmtSqlite(SqlwStatement* statement) : statement_(statement) {}
  bool declareParameter(int, int, int) override { return true; }
  bool bind(int index, const VqbDatavar& value) override;
  bool execute() override;
  VqbString getLastError() override { return lastError_; }
  void release() override;

 private:
  ~MonReposStmtSqlite() override = default;
  SqlwStatement* statement_; /* owned */
  VqbString lastError_ = "";
};

/* A forward-only cursor over a result set, re-readable once cached. */
class MrSqliteCursor final : public DmonCursor {
 public:
  /* Takes the result set and, when the query had parameters, its statement,
  ** which goes back to the cache for its text at the end. */
  MrSqliteCursor(SqlwCursor* results, SqlwStatement* statement, std::shared_ptr<MrStatementCache> cache = nullptr,
                 std::string sql = std::string())
      : results_(results), statement_(statement), statements_(std::move(cache)), sql_(std::move(sql)) {}
  int next() override;
  int getColumnCount() override;
  VqbString getColumnName(int index) override;
  VqbString getString(int index) override;
  int getInt(int index) override;
  double getDouble(int index) override;
  bool isNull(int index) override;
  VqbDatavar getValue(int index) override;
  bool cacheRows() override;
  void release() override;
  bool reset() override;

 private:
  ~MrSqliteCursor() override;
  void forget();

  MrCacheCursor* cache_ = nullptr;   /* none until cacheRows */
  SqlwCursor* results_;              /* owned; none after the end */
  SqlwStatement* statement_;         /* owned; none without parameters */
  std::shared_ptr<MrStatementCache> statements_; /* where statement_ goes back, or none */
  std::string sql_;                  /* statement_'s text */
};

#endif /* MONITOR_REPOS_MON_REPOS_SQLITE_H */
