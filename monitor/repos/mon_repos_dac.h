/*
** The data-source back end of the repository: MonReposDAC over a
** connection of the data-access layer (platform/dataaccess.h), obtained
** from the repository administration with the data source's resource
** manager; its statement MonReposStmtDAC, its forward cursor MrDacCursor
** and the cursor MrDacLongStringCursor that gives long texts back whole.
** Tested by mon_repos_dac_test.cc.
*/
#ifndef MONITOR_REPOS_MON_REPOS_DAC_H
#define MONITOR_REPOS_MON_REPOS_DAC_H

#include <string>

#include "dataaccess.h"
#include "mon_repos.h"

/* The prefix of a long-text marker "_~_velquorRef_<n>_~_". */
#define MR_DAC_MARKER_PREFIX "_~_velquorRef_"
#define MR_DAC_MARKER_END "_~_"
/* The protection of a chunk's white-space edges on kind 9. */
#define MR_DAC_PROTECT "_@_"

/* Cuts the next chunk of a long text from rest (byte limit longest): the
** chunk to store and the number of bytes of rest it takes, at least one
** character. protect: the chunk edges of data-source kind 9. */
size_t mrDacCutChunk(const std::string& rest, int longest, bool protect, std::string* chunk);
/* The text a stored chunk stands for: on kind 9 without its leading and
** its trailing protection. */
std::string mrDacChunkText(const std::string& stored, bool protect);
/* The reference number of a marker text; false for any other text. */
bool mrDacParseMarker(const char* text, int* reference);

class MrDacBulkConnection;

class MonReposDAC final : public MonitorRepository {
 public:
  MonReposDAC() = default;
  ~MonReposDAC() override;

  /* Opens the monitoring tables of the data source with the qualifier
  ** (flag 1). */
  bool open(const VqbString& dataSource, const VqbString& qualifier);
  /* Declares and binds one parameter; long texts move to BIGSTR. */
  bool bindParameter(DacStatement* statement, const VqbDatavar& value, int index, bool longTexts);
  /* Stores a text longer than the longest column text in chunks of BIGSTR
  ** under a new reference number. */
  bool writeLongText(const VqbString& text, int& reference);
  /* The text of a reference, its chunks joined in order. */
  bool readLongText(int reference, VqbString& text);
  /* Sets the index flag of column i after checking its name. */
  bool markIndexColumn(DacTableDefinition* definition, int column, const VqbString& expected);

  void close() override;
  VqbString qualifyName(const char* table, bool quoted) override;
  VqbString getSchema() override;
  bool beginTransaction() override;
  bool endTransaction(bool commit) override;
  DmonCursor* openQuery(bool longTexts, const VqbString& sql, int count, ...) override;
  bool execute(bool longTexts, const VqbString& sql, int* rows, int count, ...) override;
  bool queryInt(bool longTexts, const VqbString& sql, int* out, int count, ...) override;
  MonitorRepositoryStatement* prepare(const VqbString& sql) override;
  bool prepareExecutionInsert() override { return true; }
  void abandonExecutionInsert() override {}
  bool needsJoinParentheses() override;
  int getSchemaVersion() override { return schemaVersion_; }
  VqbString getIdentifierQuote() override;
  /* The connection's bulk facilities (an MrDataConnection), or none. */
  void* getConnection() override;
  /* The data-access connection itself. */
  DacConnection* getDataConnection() { return connection_; }
  bool createStandardMetricTable(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                                 const int* metricTypes, const int* metricSizes) override;
  bool createCustomMetricTable(int n, int g, const int* groupTypes, const int* groupSizes, int m,
                               const int* metricTypes, const int* metricSizes) override;
  bool createStandardMetricIndexes(int n, int g) override;
  bool createCustomMetricIndexes(int n, int g) override;
  bool dropStandardMetricIndexes(int n) override;
  bool dropCustomMetricIndexes(int n) override;
  bool dropStandardMetricTable(int n) override;
  bool dropCustomMetricTable(int n) override;

 private:
  /* Prepares sql and binds the count values of args; none with the last
  ** error. */
  DacStatement* prepareBound(const VqbString& sql, bool longTexts, int count, va_list args);
  /* The text of a reference and the number of its chunks. */
  bool readChunks(int reference, VqbString& text, int* chunks);
  bool createTable(bool standard, int n, int g, const int* groupTypes, const int* groupSizes, int m,
                   const int* metricTypes, const int* metricSizes);
  /* The definition of an existing HSM<n> or HCM<n>, none when absent. */
  DacTableDefinition* existingTable(bool standard, int n, VqbString* name);
  friend class MrDacLongStringCursor;
  /* Marks the index columns of the historic table (g groups). */
  bool markHistoricIndexes(DacTableDefinition* definition, bool standard, int g);
  VqbString indexName(bool standard, int n, int j);
  bool indexes(bool standard, int n, int g);
  bool dropIndexes(bool standard, int n);
  bool dropTable(bool standard, int n);
  bool protects() const { return kind_ == 9; }

  DacConnection* connection_ = nullptr;  /* the repository object's; none after close */
  int schemaVersion_ = -1;               /* I_VERS read at open; -1 unset */
  int transactionDepth_ = 0;             /* begins not yet ended */
  VqbString qualifier_ = "";             /* [schema "."] prefix, cased at open */
  VqbString schema_ = "", prefix_ = "";
  int kind_ = 0;                         /* the connection's data-source kind */
  MrDacBulkConnection* bulk_ = nullptr;  /* the bulk facilities handed to MrBulkInsert */
};

/* A prepared statement of the data-source back end. */
class MonReposStmtDAC final : public MonitorRepositoryStatement {
 public:
  explicit MonReposStmtDAC(DacStatement* statement) : statement_(statement) {}
  bool declareParameter(int index, int type, int size) override;
  bool bind(int index, const VqbDatavar& value) override;
  bool execute() override;
  VqbString getLastError() override { return lastError_; }
  void release() override;

 private:
  ~MonReposStmtDAC() override = default;
  DacStatement* statement_; /* owned */
  VqbString lastError_ = "";
};

/* A forward-only cursor over a result set, re-readable once cached. */
class MrDacCursor final : public DmonCursor {
 public:
  explicit MrDacCursor(DacResultSet* results) : results_(results) {}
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
  /* Hands the cache over to the caller (none when there is none). */
  MrCacheCursor* takeCache() {
    MrCacheCursor* cache = cache_;
    cache_ = nullptr;
    return cache;
  }

 private:
  ~MrDacCursor() override;
  MrCacheCursor* cache_ = nullptr; /* none until cacheRows */
  DacResultSet* results_;          /* owned; none after the end */
};

/* Every row in memory before the first is read, so that markers are read
** back on the same connection while the caller reads. */
class MrDacLongStringCursor final : public DmonCursor {
 public:
  MrDacLongStringCursor() = default;
  bool init(MonReposDAC* repository, DacResultSet* results);
  int next() override { return cache_ != nullptr ? cache_->next() : 2; }
  int getColumnCount() override { return cache_ != nullptr ? cache_->getColumnCount() : 0; }
  VqbString getColumnName(int index) override {
    return cache_ != nullptr ? cache_->getColumnName(index) : VqbString();
  }
  /* A marker is replaced by the text it refers to. */
  VqbString getString(int index) override;
  int getInt(int index) override { return cache_ != nullptr ? cache_->getInt(index) : 0; }
  double getDouble(int index) override { return cache_ != nullptr ? cache_->getDouble(index) : 0.0; }
  bool isNull(int index) override { return cache_ == nullptr || cache_->isNull(index); }
  VqbDatavar getValue(int index) override { return cache_ != nullptr ? cache_->getValue(index) : VqbDatavar(); }
  bool cacheRows() override { return true; }
  void release() override { delete this; }
  bool reset() override { return cache_ != nullptr && cache_->reset(); }

 private:
  ~MrDacLongStringCursor() override;
  MrCacheCursor* cache_ = nullptr;
  MonReposDAC* repository_ = nullptr; /* not owned */
};

#endif /* MONITOR_REPOS_MON_REPOS_DAC_H */
