/* A repository for tests that runs no SQL: every virtual operation has a
** neutral answer, openQuery records nothing and gives none. Tests derive
** from it to record statements or to adopt a repository object double. */
#ifndef MONITOR_REPOS_MON_REPOS_DOUBLE_TEST_H
#define MONITOR_REPOS_MON_REPOS_DOUBLE_TEST_H

#include "mon_repos.h"

class MonReposDouble : public MonitorRepository {
 public:
  VqbString qualifyName(const char* table, bool) override { return VqbString(table); }
  VqbString getSchema() override { return VqbString(""); }
  bool beginTransaction() override { return true; }
  bool endTransaction(bool) override { return true; }
  DmonCursor* openQuery(bool, const VqbString&, int, ...) override { return nullptr; }
  bool execute(bool, const VqbString&, int*, int, ...) override { return false; }
  bool queryInt(bool, const VqbString&, int*, int, ...) override { return false; }
  MonitorRepositoryStatement* prepare(const VqbString&) override { return nullptr; }
  bool prepareExecutionInsert() override { return false; }
  void abandonExecutionInsert() override {}
  bool needsJoinParentheses() override { return false; }
  int getSchemaVersion() override { return MON_SCHEMA_VERSION; }
  VqbString getIdentifierQuote() override { return VqbString("\""); }
  void* getConnection() override { return nullptr; }
  bool createStandardMetricTable(int, int, const int*, const int*, int, const int*, const int*) override {
    return false;
  }
  bool createCustomMetricTable(int, int, const int*, const int*, int, const int*, const int*) override {
    return false;
  }
  bool createStandardMetricIndexes(int, int) override { return false; }
  bool createCustomMetricIndexes(int, int) override { return false; }
  bool dropStandardMetricTable(int) override { return false; }
  bool dropCustomMetricTable(int) override { return false; }
  using MonitorRepository::adoptRepositoryObject;
};

#endif /* MONITOR_REPOS_MON_REPOS_DOUBLE_TEST_H */
