/* Tests of opening a repository made in an older form: a repository file
** or the tables of a data source (SQLite, and PostgreSQL) that lack an
** index of the current form get it when they are opened, and one that
** cannot be written opens as it is. */
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "mon_repos_file_test.h"

namespace {

using V = std::vector<std::string>;

class ReposOpen : public ReposBackend {
 protected:
  /* The indexes that the repository's tables have, by name, without the
  ** database's own indexes of primary keys. */
  V indexes() {
    if (postgres_)
      return rows("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"
                  " AND indexname NOT LIKE '%pkey' ORDER BY indexname");
    return rows("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite%' ORDER BY name");
  }
  /* The columns of an index, in their order, upper-cased. */
  std::string indexColumns(const std::string& index) {
    std::string out;
    if (postgres_) {
      V def = rows("SELECT indexdef FROM pg_indexes WHERE indexname = '" + index + "'");
      if (def.empty()) return out;
      size_t open = def[0].rfind('('), close = def[0].rfind(')');
      out = def[0].substr(open + 1, close - open - 1);
    } else {
      for (const std::string& column : rows("SELECT name FROM pragma_index_info('" + index + "') ORDER BY seqno"))
        out += (out.empty() ? "" : ", ") + column;
    }
    for (char& c : out) c = (char)toupper((unsigned char)c);
    return out;
  }
  void closeRepository() {
    repo_->close();
    repo_ = nullptr;
  }
};

TEST_P(ReposOpen, AnOlderRepositoryGetsTheIndexesOfTheCurrentFormWhenItIsOpened) {
  const V current = indexes();
  ASSERT_EQ(indexColumns("JBRUME_TASK_RULE"), "JB_ID, RU_ID");
  closeRepository();
  std::string drop_all;
  for (const std::string& index : current) drop_all += "DROP INDEX \"" + index + "\";";
  /* The older forms: before the repository had indexes, and with the task
  ** rule entries indexed by task alone. */
  const struct {
    const char* form;
    std::string sql;
  } k_forms[] = {
      {"no index", drop_all},
      {"task rule entries by task", "DROP INDEX \"JBRUME_TASK_RULE\"; CREATE INDEX \"JBRUME_TASK\" ON JBRUME (JB_ID)"},
  };
  for (const auto& older : k_forms) {
    SCOPED_TRACE(older.form);
    sql(older.sql);
    ASSERT_NE(indexes(), current);
    for (int open = 0; open < 2; open++) { /* the second open finds nothing to do */
      VqbString error;
      MonitorRepository* again = openAgain(error);
      ASSERT_NE(again, nullptr) << error.c_str();
      EXPECT_EQ(again->getLastError().str(), "");
      again->close();
      EXPECT_EQ(indexes(), current);
      EXPECT_EQ(indexColumns("JBRUME_TASK_RULE"), "JB_ID, RU_ID");
    }
  }
}

TEST_P(ReposOpen, ARepositoryThatCannotBeWrittenOpensAsItIs) {
  sql("DROP INDEX \"JBRUME_TASK_RULE\"; CREATE INDEX \"JBRUME_TASK\" ON JBRUME (JB_ID)");
  const V older = indexes();
  closeRepository();
  std::string database;
  if (postgres_) {
    /* As a standby server or a read-only account: every transaction of a
    ** new connection is read-only. */
    database = rows("SELECT current_database()").at(0);
    sql("ALTER DATABASE \"" + database + "\" SET default_transaction_read_only = on");
  } else if (!dataSource_) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only files";
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  } else {
    GTEST_SKIP() << "the data source's file is written through its driver";
  }
  VqbString error;
  MonitorRepository* again = openAgain(error);
  ASSERT_NE(again, nullptr) << error.c_str();
  DmonCursor* tasks = again->listTasks(-1);
  EXPECT_NE(tasks, nullptr) << again->getLastError().c_str();
  if (tasks != nullptr) tasks->release();
  again->close();
  EXPECT_EQ(indexes(), older);
  if (postgres_) sql("ALTER DATABASE \"" + database + "\" RESET default_transaction_read_only");
  else chmod(path_.c_str(), 0600);
}

MON_REPOS_ON_BOTH_BACKENDS(ReposOpen);

}  // namespace
