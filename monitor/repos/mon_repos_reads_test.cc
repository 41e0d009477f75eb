/* The repository's reads on a real repository file seeded with plain SQL
** (testdata/monitor/reads_seed.sql): every query as a table of cases with
** its columns and rows, the execution filters, the execution history, the
** row-log window, the historic reads and the small lookups; and, on a
** recording double of the back end, the built texts and bound values. */
#include <limits.h>
#include <stdarg.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "cfgfile.h"
#include "dataaccess_testing.h"
#include "mon_repos_double_test.h"
#include "mon_repos_sql.h"
#include "repoadmin.h"
#include "tempdir_testing.h"

namespace {

namespace fs = std::filesystem;

/* The columns of a cursor joined by ",", then its rows with cells joined
** by "|" (NULL as "~"). A whole real is written without its ".0": SQLite's
** text of a real keeps it, the value class's does not. */
struct Dump {
  std::string columns;
  std::vector<std::string> rows;
};

// Takes over the cursor: it is read to its end and released here, so a caller must not touch it
// again. A null cursor gives an empty Dump, whose rows look like those of an empty result; tests
// that must tell the two apart check for null first.
Dump dump(DmonCursor* cursor, int maxColumns = 1000) {
  Dump d;
  if (cursor == nullptr) return d;
  // The width cuts the header and the cells alike. With a width of 0 a row becomes an empty
  // string, so a list of empty strings compares nothing but the number of rows.
  int n = std::min(cursor->getColumnCount(), maxColumns);
  for (int i = 0; i < n; i++) d.columns += (i ? "," : "") + cursor->getColumnName(i).str();
  // Whatever next() returns other than 1 ends the loop, so a read that breaks off shows up as
  // missing rows rather than as an error.
  while (cursor->next() == 1) {
    std::string row;
    for (int i = 0; i < n; i++) {
      std::string cell = cursor->isNull(i) ? std::string("~") : cursor->getString(i).str();
      // The first character that is neither a digit nor a minus must be the dot of the ending
      // ".0": "25.0" becomes "25", while "2.50", "1.2.0" and "v1.0" stay as they are. Text cells
      // go through the same test, as the cursor's type is not asked.
      if (cell.size() > 2 && cell.compare(cell.size() - 2, 2, ".0") == 0 &&
          cell.find_first_not_of("-0123456789", 0) == cell.size() - 2)
        cell.resize(cell.size() - 2);
      row += (i ? "|" : "") + cell;
    }
    d.rows.push_back(row);
  }
  cursor->release();
  return d;
}

/* Column 0 of every row. */
std::vector<std::string> firsts(DmonCursor* cursor) {
  // A width of 1 leaves no "|" in the row, so the row string is the bare cell.
  Dump d = dump(cursor, 1);
  return d.rows;
}

/* Every read runs on both back ends: the repository file, and a data
** source of kind 0 whose tables carry the qualifier "S.P_" (schema S
** attached from a file of its own), seeded with the same rows. */
class ReposReads : public ::testing::TestWithParam<bool> {
 protected:
  // Runs once for both back ends, since both parameter values belong to one instantiated suite.
  // The file and the data source made here are shared by the tests of the fixture, so a test that
  // wrote to them would change the rows the others expect.
  static void SetUpTestSuite() {
    tmp_ = new vqtest::TempDir("vqmonreads");
    dir_ = new std::string(tmp_->path());
    // Set before a repository is opened or a data source is made, so that configuration looked up
    // under this variable is found in the test's own directory and not in the user's. The final 1
    // replaces a value already set.
    setenv("XDG_CONFIG_HOME", dir_->c_str(), 1);
    path_ = new std::string(*dir_ + "/reads.vqrepo");
    VqbString error;
    // The repository code makes the file itself, and the seed is then run on it through plain
    // SQLite. The repository is closed first, so the two do not hold the file at the same time.
    MonitorRepository* r = MonitorRepository::open(MON_OPEN_CREATE_FILE, VqbString(path_->c_str()), VqbString(""), error);
    ASSERT_NE(r, nullptr) << error.c_str();
    r->close();
    std::ifstream in(std::string(VQ_TESTDATA_DIR) + "/monitor/reads_seed.sql");
    std::stringstream seed;
    seed << in.rdbuf();
    // A seed file that cannot be opened reads as empty text, which SQLite would run without
    // complaint; the tests would then fail far from the cause.
    ASSERT_FALSE(seed.str().empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_->c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    // Runs the seed's statements in one call and stops at the first that fails. The check below is
    // an EXPECT, so the message and the handle are still freed after a failure; sqlite3_free
    // accepts a null message.
    int rc = sqlite3_exec(db, seed.str().c_str(), nullptr, nullptr, &msg);
    EXPECT_EQ(rc, SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);

    /* The data source: SQLite files, or a database of the tests'
    ** PostgreSQL server with the schema S. */
    dbs_ = new DacTestDatabases(*dir_);
    std::string why;
    bool pg = DacTestDatabases::onPostgres();
    // On SQLite the schema S is a second file attached by the data source's own definition. On
    // PostgreSQL nothing is attached and the schema is created by a statement below.
    ASSERT_TRUE(dbs_->make("ds", pg ? "" : "Attach = S:" + *dir_ + "/s.db\n", &why)) << why;
    DacConnection* c = dacConnect("ds", &why);
    ASSERT_NE(c, nullptr) << why;
    if (pg) {
      // Must come before the repository's tables are created, because their qualifier "S.P_"
      // places them in this schema.
      ASSERT_TRUE(DacTestDatabases::run(c, "CREATE SCHEMA \"S\"", &why)) << why;
    }
    char err[1024] = "";
    // Returns 0 on success and otherwise leaves its reason in err, which the failed assertion
    // prints.
    ASSERT_EQ(ra_create_monitor_data_source("ds", "S.P_", "u-ds", err, sizeof err), 0) << err;
    /* The seed's quoted names are its tables, but for the column "TYPE";
    ** its statements end a line with ';'. */
    std::string text = seed.str();
    // Has to run before the names are qualified, or the column would be given the schema and
    // prefix of a table. The search restarts at the beginning each time and still ends, because
    // the replacement has no quotes; 6 is the length of the word with its two quotes.
    for (size_t at; (at = text.find("\"TYPE\"")) != std::string::npos;) text.replace(at, 6, "TYPE");
    text = raQualifyQuotedNames(text.c_str(), "S", "P_");
    // Cuts the text at a ';' that ends a line, so a ';' within a line does not split a statement.
    // The terminator is left out of the piece. A last piece without one runs to the end of the
    // text, and the step of 2 then takes the position past the end and stops the loop.
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find(";\n", at);
      if (end == std::string::npos) end = text.size();
      std::string one = text.substr(at, end - at);
      at = end + 2;
      /* Without its comment lines (a driver takes one statement, and
      ** reads a ';' inside a comment as the end of one). */
      std::string statement;
      std::istringstream lines(one);
      for (std::string line; std::getline(lines, line);) {
        size_t first = line.find_first_not_of(" \t");
        // Drops blank lines and lines whose first visible characters are "--". A "--" that follows
        // SQL on the same line is kept, so a ';' in such a comment would still reach the driver.
        if (first != std::string::npos && line.compare(first, 2, "--") != 0) statement += line + "\n";
      }
      // A piece made up of comments or blank lines, such as the end of the file, leaves nothing to
      // run.
      if (statement.empty()) continue;
      one = statement;
      // An EXPECT, so a failing statement is named with its reason and the following ones still
      // run.
      EXPECT_TRUE(DacTestDatabases::run(c, one, &why)) << one << ": " << why;
    }
    c->release();
  }
  // Also runs after a set-up that stopped halfway; the pointers it had not reached are still null,
  // and deleting null does nothing. The databases go first, as they were made with the directory
  // that tmp_ stands for.
  static void TearDownTestSuite() {
    delete dbs_;
    // The options outlive this suite in the process, so the entry is taken out by hand.
    vqb_cfg_unset(vqbGetConfigOptions(), "DAC/DSN");
    delete dir_;
    delete tmp_;
    delete path_;
  }
  // A test gets a repository of its own. True opens the data source with the qualifier its tables
  // were created under; false opens the file, whose tables have plain names and so an empty
  // qualifier.
  void SetUp() override {
    VqbString error;
    repo_ = GetParam() ? MonitorRepository::open(MON_OPEN_DATA_SOURCE, VqbString("ds"), VqbString("S.P_"), error)
                       : MonitorRepository::open(MON_OPEN_FILE, VqbString(path_->c_str()), VqbString(""), error);
    ASSERT_NE(repo_, nullptr) << error.c_str();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when an assertion in SetUp failed, and repo_ is then null.
    if (repo_ != nullptr) repo_->close();
  }
  // Static because SetUpTestSuite has no fixture object to store into. They are pointers so that
  // they can be made and deleted at the suite's start and end.
  static vqtest::TempDir* tmp_;
  static std::string* dir_;
  static std::string* path_;
  static DacTestDatabases* dbs_;
  MonitorRepository* repo_ = nullptr;
};

DacTestDatabases* ReposReads::dbs_ = nullptr;
vqtest::TempDir* ReposReads::tmp_ = nullptr;
std::string* ReposReads::dir_ = nullptr;
std::string* ReposReads::path_ = nullptr;

// The full 14 columns of a rule list, for the case that compares with a width of 14. The order is
// part of what is checked.
const char k_rule_cols[] =
    "RU_ID,RU_DESC,RU_TYPE,RU_EXPR,RU_GROUP,RU_META,RU_USER,RU_CRDAT,RU_EDDAT,RU_CRUSR,FLDR_ID,RU_UUID,RU_COMM,RU_DISP";
// The 10 columns of a task list. listTasksOfDimension starts with the same ten and appends four of
// the rule.
const char k_task_cols[] = "JB_ID,JB_DESC,JB_CODE,JB_CRDAT,JB_EDDAT,JB_CRUSR,JB_EDUSR,FLDR_ID,JB_COMM,JB_DISP";

/* Every query on the seeded file: its columns and its rows, where the
** first `width` columns of each row are compared. */
TEST_P(ReposReads, EveryQueryGivesItsColumnsAndRows) {
  struct Case {
    const char* name;
    // Takes the repository as an argument, so the table does not depend on which back end the test
    // was opened on.
    std::function<DmonCursor*(MonitorRepository*)> query;
    // Passed to dump() as its column limit; 0 goes together with null columns and checks the row
    // count alone.
    int width;
    const char* columns; /* the first `width` columns, or null to skip */
    // Compared as an ordered list, so a case also pins the sort order and the duplicates of its
    // query.
    std::vector<std::string> rows;
  };
  // The apostrophes would end an SQL literal if the name were written into the statement as it is.
  const std::string q = "O'Brien's feed";
  // In these lists -1 stands for no restriction and 0 for an id that is not there. Order follows
  // the description in the rule lists of a set or task: "City count" (3) comes before "Name's
  // case" (2) and "Zip present" (1), while listRowRulesOfType gives 1 before 2. Sets without
  // members stay as a row with "~" cells, but getCustomMetricDetails drops a metric without
  // fields. listTasksOfThreshold repeats a task, so its two tasks make four rows.
  const Case cases[] = {
      {"selectRule", [](MonitorRepository* r) { return r->selectRule(3); }, 3, "RU_DESC,RU_TYPE,RU_EXPR",
       {"City count|GROUP|count(CITY)"}},
      {"selectRule unknown", [](MonitorRepository* r) { return r->selectRule(0); }, 1, "RU_DESC", {}},
      {"listRowRulesOfType all", [](MonitorRepository* r) { return r->listRowRulesOfType(-1); }, 3,
       "RU_ID,RU_DESC,RU_TYPE", {"1|Zip present|ROW", "2|Name's case|ROW"}},
      {"listRowRulesOfType group rule", [](MonitorRepository* r) { return r->listRowRulesOfType(3); }, 1,
       "RU_ID", {}},
      {"findRulesByName quote", [](MonitorRepository* r) { return r->findRulesByName(VqbString("Name's case")); },
       2, "RU_ID,RU_DESC", {"2|Name's case"}},
      {"findRulesByName pattern is literal", [](MonitorRepository* r) { return r->findRulesByName(VqbString("%")); },
       1, "RU_ID", {}},
      {"listRulesOfRuleSet all", [](MonitorRepository* r) { return r->listRulesOfRuleSet(-1); }, 1, "RU_ID",
       {"3", "4", "2", "5", "1"}},
      {"listRulesOfRuleSet 1", [](MonitorRepository* r) { return r->listRulesOfRuleSet(1); }, 14, k_rule_cols,
       {"3|City count|GROUP|count(CITY)|~|~|~|~|~|~|~|u-3|c3|d3", "1|Zip present|ROW|ZIP <> ''|~|~|~|~|~|~|~|u-1|c1|d1"}},
      {"listRulesOfCustomMetric", [](MonitorRepository* r) { return r->listRulesOfCustomMetric(1); }, 2,
       "RU_ID,RU_DESC", {"3|City count"}},
      {"listRulesOfField", [](MonitorRepository* r) { return r->listRulesOfField(VqbString("NAME")); }, 2,
       "RU_ID,RU_DESC", {"2|Name's case", "5|Set rule"}},
      {"listRulesOfTask", [](MonitorRepository* r) { return r->listRulesOfTask(2); }, 11,
       "RU_ID,RU_DESC,RU_TYPE,RU_EXPR,RU_GROUP,RU_META,RU_USER,RU_CRDAT,RU_EDDAT,DIM_ID,THR_ID",
       {"2|Name's case|ROW|NAME = upper(NAME)|~|~|~|~|~|6|1", "1|Zip present|ROW|ZIP <> ''|~|~|~|~|~|2|1"}},
      {"listRulesOfDimension", [](MonitorRepository* r) { return r->listRulesOfDimension(7); }, 2,
       "RU_ID,RU_DESC", {"3|City count"}},
      /* rule 4 and 5: 4 has no fields */
      {"getRuleDetails all", [](MonitorRepository* r) { return r->getRuleDetails(-1); }, 1, "RU_ID",
       {"3", "2", "5", "1", "1", "1", "1"}},
      {"getRuleDetails 1", [](MonitorRepository* r) { return r->getRuleDetails(1); }, 0, nullptr,
       {"", "", "", ""}},
      {"getRuleDetails without fields", [](MonitorRepository* r) { return r->getRuleDetails(4); }, 1, "RU_ID", {}},
      {"selectFieldDescription", [](MonitorRepository* r) { return r->selectFieldDescription(VqbString("ZIP")); },
       1, "FI_DESC", {"Postal code"}},
      {"listFieldsOfFieldSet all", [](MonitorRepository* r) { return r->listFieldsOfFieldSet(-1); }, 2,
       "FI_NAME,FI_DESC", {"CITY|City name", "NAME|Customer name", "ZIP|Postal code"}},
      {"listFieldsOfFieldSet empty", [](MonitorRepository* r) { return r->listFieldsOfFieldSet(2); }, 1,
       "FI_NAME", {}},
      {"listRuleFields by name", [](MonitorRepository* r) { return r->listRuleFields(1); }, 2, "FI_NAME,FI_DESC",
       {"CITY|City name", "ZIP|Postal code"}},
      {"listFieldSets all", [](MonitorRepository* r) { return r->listFieldSets(-1); }, 2, "FS_ID,FS_DESC",
       {"1|Address", "2|Empty set"}},
      {"listFieldSets one", [](MonitorRepository* r) { return r->listFieldSets(2); }, 2, "FS_ID,FS_DESC",
       {"2|Empty set"}},
      {"getFieldSetDetails keeps the empty set", [](MonitorRepository* r) { return r->getFieldSetDetails(-1); },
       4, "FS_ID,FS_DESC,FI_NAME,FI_DESC", {"1|Address|CITY|City name", "1|Address|ZIP|Postal code", "2|Empty set|~|~"}},
      {"getFieldSetDetails one", [](MonitorRepository* r) { return r->getFieldSetDetails(2); }, 3,
       "FS_ID,FS_DESC,FI_NAME", {"2|Empty set|~"}},
      {"selectRuleSet all", [](MonitorRepository* r) { return r->selectRuleSet(-1); }, 2, "RS_ID,RS_DESC",
       {"1|Addresses", "2|Empty rules"}},
      {"getRuleSetDetails keeps the empty set", [](MonitorRepository* r) { return r->getRuleSetDetails(-1); }, 4,
       "RS_ID,RS_DESC,RU_ID,RU_DESC", {"1|Addresses|3|City count", "1|Addresses|1|Zip present", "2|Empty rules|~|~"}},
      {"findCustomMetricsByName", [](MonitorRepository* r) { return r->findCustomMetricsByName(VqbString("No fields")); },
       6, "CM_ID,CM_DESC,CM_PREXP,CM_EXP,CM_POSTXP,CM_UUID", {"2|No fields|p|count(*)|q|m-2"}},
      {"listCustomMetrics all", [](MonitorRepository* r) { return r->listCustomMetrics(-1); }, 2, "CM_ID,CM_DESC",
       {"1|Average length", "2|No fields"}},
      {"listCustomMetricsOfRule", [](MonitorRepository* r) { return r->listCustomMetricsOfRule(3); }, 7,
       "CM_ID,CM_DESC,CM_PREXP,CM_EXP,CM_POSTXP,CM_UUID,RM_SEQ", {"1|Average length|p|avg(len(X))|q|m-1|1"}},
      {"getCustomMetricDetails leaves out the metric without fields",
       [](MonitorRepository* r) { return r->getCustomMetricDetails(-1); }, 7,
       "CM_ID,CM_DESC,CM_PREXP,CM_EXP,CM_POSTXP,CM_FLDNM,CM_TYPE", {"1|Average length|p|avg(len(X))|q|X|S"}},
      {"getCustomMetricDetails without fields", [](MonitorRepository* r) { return r->getCustomMetricDetails(2); },
       1, "CM_ID", {}},
      {"listCustomMetricFields", [](MonitorRepository* r) { return r->listCustomMetricFields(1); }, 2,
       "CM_FLDNM,CM_TYPE", {"X|S"}},
      {"listCustomMetricFieldMap", [](MonitorRepository* r) { return r->listCustomMetricFieldMap(1, 3, 1); }, 3,
       "CM_FLDNM,CM_TYPE,FI_NAME", {"X|S|CITY"}},
      {"listCustomMetricFieldMap other place", [](MonitorRepository* r) { return r->listCustomMetricFieldMap(1, 3, 2); },
       1, "CM_FLDNM", {}},
      {"findTasksByName", [](MonitorRepository* r) { return r->findTasksByName(VqbString("Customer check")); }, 10,
       k_task_cols, {"2|Customer check|CUST|~|~|~|~|0|tc2|td2"}},
      {"listTasks all", [](MonitorRepository* r) { return r->listTasks(-1); }, 3, "JB_ID,JB_DESC,JB_CODE",
       {"1|Address check|ADDR", "2|Customer check|CUST"}},
      {"listTasks one", [](MonitorRepository* r) { return r->listTasks(2); }, 1, "JB_ID", {"2"}},
      {"listTasksOfRule shared", [](MonitorRepository* r) { return r->listTasksOfRule(1); }, 10, k_task_cols,
       {"1|Address check|ADDR|~|~|~|~|0|tc1|td1", "2|Customer check|CUST|~|~|~|~|0|tc2|td2"}},
      {"listTasksOfCustomMetric", [](MonitorRepository* r) { return r->listTasksOfCustomMetric(1); }, 2,
       "JB_ID,JB_DESC", {"1|Address check"}},
      {"listTasksOfField", [](MonitorRepository* r) { return r->listTasksOfField(VqbString("ZIP")); }, 2,
       "JB_ID,JB_DESC", {"1|Address check", "2|Customer check"}},
      {"listTasksOfDimension", [](MonitorRepository* r) { return r->listTasksOfDimension(2); }, 14,
       "JB_ID,JB_DESC,JB_CODE,JB_CRDAT,JB_EDDAT,JB_CRUSR,JB_EDUSR,FLDR_ID,JB_COMM,JB_DISP,RU_ID,RU_DESC,RU_DISP,RU_COMM",
       {"1|Address check|ADDR|~|~|~|~|0|tc1|td1|1|Zip present|d1|c1", "2|Customer check|CUST|~|~|~|~|0|tc2|td2|1|Zip present|d1|c1"}},
      {"listTasksOfThreshold", [](MonitorRepository* r) { return r->listTasksOfThreshold(1); }, 2, "JB_ID,JB_DESC",
       {"1|Address check", "1|Address check", "2|Customer check", "2|Customer check"}},
      {"getTaskDetails", [](MonitorRepository* r) { return r->getTaskDetails(1); }, 0, nullptr, {"", "", "", ""}},
      {"listEventTypes", [](MonitorRepository* r) { return r->listEventTypes(); }, 0, nullptr,
       {"", "", "", "", "", "", "", "", "", "", ""}},
      {"listTaskEvents every code", [](MonitorRepository* r) { return r->listTaskEvents(1, 1, nullptr); }, 4,
       "EV_CODE,EV_DESC,EV_DATA,EV_SEQ",
       {"LOGREPOS|Write the event into the repository log|first|0", "EMAIL|Send an e-mail|second|1",
        "LOGREPOS|Write the event into the repository log|third|2"}},
      {"listTaskEvents one code", [](MonitorRepository* r) { return r->listTaskEvents(1, 1, "LOGREPOS"); }, 1,
       "EV_CODE", {"LOGREPOS", "LOGREPOS"}},
      {"listTaskEvents quoted code", [](MonitorRepository* r) { return r->listTaskEvents(1, 1, "LOGREPOS' OR '1'='1"); },
       1, "EV_CODE", {}},
      {"findExecSourcesByName quote", [q](MonitorRepository* r) { return r->findExecSourcesByName(VqbString(q.c_str())); },
       3, "ES_DESC,ES_ID,ES_NAME", {"Night run|1|O'Brien's feed"}},
      {"listExecSources all", [](MonitorRepository* r) { return r->listExecSources(-1); }, 3, "ES_DESC,ES_ID,ES_NAME",
       {"Day run|2|O", "Night run|1|O'Brien's feed"}},
      {"listExecSources one", [](MonitorRepository* r) { return r->listExecSources(2); }, 2, "ES_DESC,ES_ID",
       {"Day run|2"}},
      {"listTriggerCounts", [](MonitorRepository* r) { return r->listTriggerCounts(1); }, 4,
       "RU_ID,RU_DESC,TR_CNT,RU_TYPE", {"3|City count|1|GROUP", "1|Zip present|3|ROW"}},
      {"listHistoricStandardMetricMap", [](MonitorRepository* r) { return r->listHistoricStandardMetricMap(5); }, 4,
       "HGM_ID,FLDIDIX,FLDNAME,TYPE", {"5|0|NAME|S30"}},
      {"listHistoricCustomMetricMap", [](MonitorRepository* r) { return r->listHistoricCustomMetricMap(5); }, 5,
       "HGM_ID,METFLDNUM,RU_ID,OUTNAME,TYPE", {"5|1|3|AVG|R"}},
      {"openHistoricStandardMetricData", [](MonitorRepository* r) { return r->openHistoricStandardMetricData(5, 2, 1); },
       4, "FIELDIDX,GRPFLD1,GRPFLD2,SM1", {"0|A|x|4", "0|A|y|3", "0|B|x|2", "1|B|x|1"}},
      {"openHistoricCustomMetricData", [](MonitorRepository* r) { return r->openHistoricCustomMetricData(5, 2, 1); },
       2, "GRPFLD1,GRPFLD2", {"A|x", "B|x"}},
      {"openHistoricCustomMetricData no groups", [](MonitorRepository* r) { return r->openHistoricCustomMetricData(5, 0, 1); },
       1, "CM1", {"1", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DmonCursor* cursor = c.query(repo_);
    // Null means the statement could not be opened; an empty result is a cursor without rows. The
    // assertion ends the whole test, so later cases are not run after such a failure.
    ASSERT_NE(cursor, nullptr) << repo_->getLastError().c_str();
    // Releases the cursor as well, before the next case opens its own.
    Dump d = dump(cursor, c.width);
    if (c.columns != nullptr) {
      EXPECT_EQ(d.columns, c.columns);
    }
    EXPECT_EQ(d.rows, c.rows);
  }
}

/* Ids that match nothing, and names with the characters SQL and LIKE
** treat specially, give empty lists rather than failures or other rows. */
TEST_P(ReposReads, BadIdsAndOddNamesGiveEmptyListsAndLiteralMatches) {
  // -1 is left out because it means "all" to several of these reads. -2 shows that other negative
  // numbers do not, and INT_MAX that the largest int passes through as an ordinary id.
  for (int id : {-2, 0, INT_MAX}) {
    SCOPED_TRACE(id);
    // The list is built in full before the loop body runs, so ten cursors are open on one
    // repository at the same time, and reading one must not disturb the others.
    for (DmonCursor* c : {repo_->selectRule(id), repo_->listRulesOfRuleSet(id), repo_->listTasks(id),
                          repo_->getRuleDetails(id), repo_->listCustomMetrics(id), repo_->listExecSources(id),
                          repo_->listTriggerCounts(id), repo_->listRowLog(id, -1, -1, -1, true),
                          repo_->listTasksOfDimension(id), repo_->getTaskDetails(id)}) {
      ASSERT_NE(c, nullptr) << repo_->getLastError().c_str();
      EXPECT_TRUE(dump(c).rows.empty());
    }
  }
  // "Name" is the beginning of the seeded "Name's case", and "Name%" would match it under LIKE, so
  // both must find nothing. "Name" must not find the field NAME either, which fixes the field
  // lookups as case sensitive. The last entry tries a name of 10000 characters.
  const std::string names[] = {"", "'", "\"", "%", "_", "\\", "Name", "Name%", std::string(10000, 'x')};
  for (const std::string& name : names) {
    // Keeps the failure output short for the long name.
    SCOPED_TRACE(name.substr(0, 10));
    VqbString text(name.c_str());
    for (DmonCursor* c : {repo_->findRulesByName(text), repo_->findTasksByName(text),
                          repo_->findCustomMetricsByName(text), repo_->findExecSourcesByName(text),
                          repo_->listRulesOfField(text), repo_->listTasksOfField(text)}) {
      ASSERT_NE(c, nullptr) << repo_->getLastError().c_str();
      EXPECT_TRUE(dump(c).rows.empty());
    }
  }
  /* "O" is a source of its own: the quoted name finds only its row */
  EXPECT_EQ(firsts(repo_->findExecSourcesByName(VqbString("O"))), std::vector<std::string>{"Day run"});
}

TEST_P(ReposReads, ExecutionListsFilterByDateTaskAndOrder) {
  // The seed dates executions 1 to 5 with the days 100 to 104. Executions 1, 2 and 5 belong to
  // task 1, and 3 and 4 to task 2.
  VqbDate d101(101.0), d103(103.0), d102(102.0);
  using V = std::vector<std::string>;
  EXPECT_EQ(firsts(repo_->listExecutions(nullptr, nullptr, -1, false)), (V{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(firsts(repo_->listExecutions(nullptr, nullptr, -1, true)), (V{"5", "4", "3", "2", "1"}));
  // Both bounds are inclusive: 101 to 103 takes in execution 2 on the first day and execution 4 on
  // the last.
  EXPECT_EQ(firsts(repo_->listExecutions(&d101, &d103, -1, false)), (V{"2", "3", "4"}));
  EXPECT_EQ(firsts(repo_->listExecutions(nullptr, &d101, -1, false)), (V{"1", "2"}));
  // The filters combine: from day 101 on leaves 2, 3, 4 and 5, task 1 keeps 2 and 5, and the true
  // flag puts the newest first.
  EXPECT_EQ(firsts(repo_->listExecutions(&d101, nullptr, 1, true)), (V{"5", "2"}));
  /* a start after the end: no rows, no failure */
  EXPECT_EQ(firsts(repo_->listExecutions(&d103, &d101, -1, false)), V{});
  // Not-a-number and infinity have no agreed place among the dates, so the test asks for a cursor
  // and does not look at its rows. The cursor does not pass through dump() and must be released by
  // hand.
  VqbDate nan(std::nan("")), inf(HUGE_VAL);
  DmonCursor* odd = repo_->listExecutions(&nan, &inf, -1, false);
  ASSERT_NE(odd, nullptr) << repo_->getLastError().c_str();
  odd->release();
  /* by task name, then newest first */
  EXPECT_EQ(firsts(repo_->listExecutionsOfReportGroup(1, nullptr, nullptr)), (V{"5", "2", "1", "4", "3"}));
  EXPECT_EQ(firsts(repo_->listExecutionsOfReportGroup(1, &d102, &d103)), (V{"4", "3"}));
  EXPECT_EQ(firsts(repo_->listExecutionsOfReportGroup(2, nullptr, nullptr)), V{});
  EXPECT_EQ(firsts(repo_->listExecutionsOfExecSource(1, nullptr, &d101)), (V{"2", "1"}));
  // Source 2 is read for its column list; the rows are not compared.
  Dump d = dump(repo_->listExecutionsOfExecSource(2, nullptr, nullptr));
  EXPECT_EQ(d.columns, "EX_ID,JB_ID,JB_DESC,EX_DATE,EX_DESC,EX_RESLT,EX_NROWS,EX_USER,JB_CODE,GRP_ID");
}

TEST_P(ReposReads, ExecutionHistoryShowsFinishedExecutionsOncePerRule) {
  // Ten columns are enough to tell the rows apart. Execution 1 has counts for two rules and gives
  // two rows; 3 and 5 have no counts and give one row each with "~" in the rule's cells. Execution
  // 2 does not appear.
  Dump d = dump(repo_->listExecutionHistory(nullptr, nullptr, false, false), 10);
  /* 2 is still running (counts, no row count); 5 has neither, 3 has -1 */
  EXPECT_EQ(d.rows, (std::vector<std::string>{"1|1|1|100|Address check|first|Zip present|3|ok|25",
                                              "1|1|3|100|Address check|first|City count|1|ok|25",
                                              "3|2|~|102|Customer check|failed|~|~|failed|-1",
                                              "4|2|2|103|Customer check|second|Name's case|4|ok|10",
                                              "5|1|~|104|Address check|never|~|~|~|~"}));
  Dump all = dump(repo_->listExecutionHistory(nullptr, nullptr, true, true));
  // 16 is the length of "PR_NAME,PR_VALUE", so this checks that the two columns come last.
  EXPECT_EQ(all.columns.substr(all.columns.size() - 16), "PR_NAME,PR_VALUE");
  ASSERT_EQ(all.rows.size(), 5u);
  EXPECT_EQ(all.rows[0].substr(0, 2), "5|");
  // Newest first the rows are 5, 4, 3, 1, 1, so index 3 is the first of the two rows of execution
  // 1, whose row count is 25.
  EXPECT_NE(all.rows[3].find("|rows|25"), std::string::npos) << all.rows[3];
  /* dimension and dashboard names through the task's rule entry */
  EXPECT_NE(all.rows[3].find("|1|Default||2|Accuracy||ROW|"), std::string::npos) << all.rows[3];
  /* strict bounds */
  VqbDate d100(100.0), d103(103.0);
  // Unlike listExecutions, a bound's own day is excluded: 100 and 103 drop executions 1 and 4, and
  // 2 on day 101 is left out as still running, which leaves 3.
  EXPECT_EQ(firsts(repo_->listExecutionHistory(&d100, &d103, false, false)), std::vector<std::string>{"3"});
  EXPECT_EQ(firsts(repo_->listExecutionHistory(nullptr, &d103, false, false)), (std::vector<std::string>{"1", "1", "3"}));
}

TEST_P(ReposReads, RowLogWindows) {
  // Reduces the log to its row numbers. The number is the second column, so the text after the
  // first "|" goes to atoi, which stops at the next one: "1|7|0|row 7" gives 7. A row stored in
  // several pieces appears once per piece.
  auto rows = [this](int rule, int first, int last, bool zero) {
    std::vector<int> ids;
    for (const std::string& row : dump(repo_->listRowLog(1, rule, first, last, zero)).rows)
      ids.push_back(atoi(row.substr(row.find('|') + 1).c_str()));
    return ids;
  };
  // Appends from..to, both included, to the given head; when from is above to the head comes back
  // unchanged. range(10, 20, {0}) is 0, 10, 11 and so on up to 20.
  auto range = [](int from, int to, std::vector<int> head = {}) {
    for (int i = from; i <= to; i++) head.push_back(i);
    return head;
  };
  std::vector<int> all = range(0, 25);
  // Index 7 holds the first 7, so the two further pieces go in at index 8, and the 26 numbers
  // become 28 entries.
  all.insert(all.begin() + 8, {7, 7}); /* row 7 in three pieces */
  std::vector<int> window = range(10, 20);
  EXPECT_EQ(rows(1, 10, 20, false), window);
  // The last argument asks for row 0 in addition to the window, even when the window does not
  // reach it.
  EXPECT_EQ(rows(1, 10, 20, true), range(10, 20, {0}));
  EXPECT_EQ(rows(1, -1, -1, true), all);
  // Row 0 stands at the front, so leaving out the first element gives the log without it.
  std::vector<int> no_zero(all.begin() + 1, all.end());
  EXPECT_EQ(rows(1, -1, -1, false), no_zero);
  // A bound of -1 is open: from 24 on gives 24 and 25, and up to 2 gives 0, 1, 2, with row 0
  // listed once although the flag and the window both cover it.
  EXPECT_EQ(rows(1, 24, -1, false), range(24, 25));
  EXPECT_EQ(rows(1, -1, 2, true), range(0, 2));
  EXPECT_EQ(rows(1, 20, 10, false), std::vector<int>{});
  // A window whose start lies after its end is empty, yet row 0 still comes when asked for.
  EXPECT_EQ(rows(1, 20, 10, true), std::vector<int>{0});
  // Row 0 depends on the flag alone: -5 to 1 includes 0 as a number, but without the flag row 1 is
  // the single result.
  EXPECT_EQ(rows(1, -5, 1, false), std::vector<int>{1});
  EXPECT_EQ(rows(1, 0, 0, false), std::vector<int>{});
  EXPECT_EQ(rows(1, 0, 0, true), std::vector<int>{0});
  /* rule -1 takes every rule's rows, ordered by rule */
  std::vector<int> every = rows(-1, 1, 1, false);
  EXPECT_EQ(every, (std::vector<int>{1, 1}));
  /* the pieces of a row come in order */
  Dump seven = dump(repo_->listRowLog(1, 1, 7, 7, false));
  EXPECT_EQ(seven.rows, (std::vector<std::string>{"1|7|0|row 7", "1|7|1| more", "1|7|2| end"}));
  EXPECT_EQ(seven.columns, "RU_ID,RL_ROWID,RL_SEQ,RL_DATA");
}

TEST_P(ReposReads, HistoricReadsAndSmallLookups) {
  /* no group and no metric: no statement, the last error as it was */
  DmonCursor* failed = repo_->openQuery(false, VqbString("SELECT * FROM NO_SUCH_TABLE"), 0);
  EXPECT_EQ(failed, nullptr);
  VqbString before = repo_->getLastError();
  EXPECT_FALSE(before.isEmpty());
  // Here null does not mean that a statement failed, and the last error still belongs to an
  // earlier call. A caller must not take that text as the reason.
  EXPECT_EQ(repo_->openHistoricCustomMetricData(5, 0, 0), nullptr);
  EXPECT_EQ(repo_->getLastError().str(), before.str());
  /* a grouping without its table fails with SQLite's text */
  EXPECT_EQ(repo_->openHistoricStandardMetricData(99, 1, 1), nullptr);
  EXPECT_NE(repo_->getLastError().str().find("HSM99"), std::string::npos) << repo_->getLastError().c_str();

  EXPECT_EQ(repo_->findHistoricMetaOfExecution(1), 5);
  // Returned directly, with -1 for an execution that has no grouping.
  EXPECT_EQ(repo_->findHistoricMetaOfExecution(2), -1);
  int grouping = 0;
  EXPECT_TRUE(repo_->findLatestHistoricMetaOfTask(2, &grouping));
  EXPECT_EQ(grouping, 6);
  EXPECT_TRUE(repo_->findLatestHistoricMetaOfTask(1, &grouping));
  EXPECT_EQ(grouping, 5);
  // Finding nothing is still a success: the call returns true and stores -1. The variable held 5
  // from the call before, so this also shows that it is overwritten.
  EXPECT_TRUE(repo_->findLatestHistoricMetaOfTask(9, &grouping));
  EXPECT_EQ(grouping, -1);

  // Starts with a wrong value, so a call that left the string alone could not pass.
  VqbString uuid("stale");
  repo_->getRepositoryUuid(uuid);
  if (GetParam()) {
    std::string why;
    // Reads the id over a connection of its own, so the comparison does not rest on the
    // repository's reading code.
    DacConnection* c = dacConnect("ds", &why);
    ASSERT_NE(c, nullptr) << why;
    // Qualifier and table name written out as the database has them. The quotes matter on
    // PostgreSQL, which folds unquoted names to lower case.
    DacResultSet* r = c->openResultSet(VqbString("SELECT I_UUID FROM \"S\".\"P_INFO\""));
    ASSERT_NE(r, nullptr) << c->getLastError().c_str();
    ASSERT_EQ(r->next(), DAC_ROW);
    EXPECT_EQ(uuid.str(), r->getValue(0).asString().str());
    r->release();
    c->release();
  } else {
    // A second handle on the file that repo_ has open; it reads one row and is closed again.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_->c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT I_UUID FROM INFO", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_EQ(uuid.str(), (const char*)sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
  }

  int id = 0;
  EXPECT_TRUE(repo_->findTaskIdByCode(VqbString("CUST"), &id));
  EXPECT_EQ(id, 2);
  // An unknown code is a failure, unlike the -1 results above, and sets the last error. The
  // expected text is fetched by its number, so a change of the message's wording does not break
  // the test.
  EXPECT_FALSE(repo_->findTaskIdByCode(VqbString("NONE"), &id));
  EXPECT_EQ(repo_->getLastError().str(),
            vqb_get_message(MON_REPOS_COMPONENT, 1087, __FILE__, __LINE__).str());
  EXPECT_TRUE(repo_->loadFieldNames());
}

/* A back end that records the statements it is given and runs none. */
class RecordingRepository final : public MonReposDouble {
 public:
  explicit RecordingRepository(bool parens) : parens_(parens) {}
  // Holds the last statement alone: text and values are replaced at each openQuery, so a test must
  // look at them before its next call.
  std::string sql;
  std::vector<std::string> params;
  // The variable arguments are read as exactly `count` pointers to VqbDatavar; another type or a
  // smaller number would be undefined behaviour. Values are copied to text at once, with "~" for
  // null, so they may go away after the call. The null result looks like a failed open to the read
  // methods, and the tests ignore what those return.
  DmonCursor* openQuery(bool, const VqbString& text, int count, ...) override {
    sql = text.str();
    params.clear();
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; i++) {
      const VqbDatavar* v = va_arg(args, const VqbDatavar*);
      params.push_back(v->isNull() ? "~" : v->asString().str());
    }
    va_end(args);
    return nullptr;
  }
  // Lets a test choose the join syntax that the read methods ask the back end about.
  bool needsJoinParentheses() override { return parens_; }

 private:
  bool parens_;
};

// The length is checked first, because the subtraction of unsigned sizes would wrap around for a
// tail longer than the text.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives the fixture's tests a File and a DataSource run. The name function replaces the default
// index, and GoogleTest allows letters, digits and underscores in what it returns.
INSTANTIATE_TEST_SUITE_P(Backends, ReposReads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "DataSource" : "File");
                         });

TEST(ReposReadsText, ExecutionFiltersBindDatesInTheirOrder) {
  RecordingRepository r(false);
  VqbDate start(100.0), end(200.0);
  r.listExecutions(nullptr, &end, -1, false);
  // With the start missing, the end's condition follows WHERE directly and is the one marker in
  // the text.
  EXPECT_TRUE(ends_with(r.sql, " B ON A.ES_ID=B.ES_ID WHERE A.EX_DATE <= ? ORDER BY EX_DATE")) << r.sql;
  ASSERT_EQ(r.params.size(), 1u);
  // Compared as a number, since the text of a real may or may not carry a ".0".
  EXPECT_EQ(atof(r.params[0].c_str()), 200.0);
  r.listExecutions(&start, &end, 5, false);
  // The task id is written into the text and the dates are bound, start before end, so two values
  // match two markers.
  EXPECT_TRUE(ends_with(r.sql, "WHERE A.JB_ID = 5 AND A.EX_DATE >= ? AND A.EX_DATE <= ? ORDER BY EX_DATE")) << r.sql;
  EXPECT_EQ(r.params.size(), 2u);
  r.listExecutions(nullptr, nullptr, -1, true);
  EXPECT_TRUE(ends_with(r.sql, "ORDER BY EX_DATE DESC")) << r.sql;
  // Without filters the word WHERE must go too, or the statement would end in an empty condition.
  EXPECT_EQ(r.sql.find("WHERE"), std::string::npos);
  r.listExecutionsOfReportGroup(3, nullptr, &end);
  EXPECT_TRUE(ends_with(r.sql, "WHERE A.GRP_ID = 3 AND A.EX_DATE <= ? ORDER BY B.JB_DESC ASC, A.EX_DATE DESC")) << r.sql;
  r.listExecutionHistory(nullptr, &end, false, false);
  // The history's own condition on finished executions is always present here, so a date filter is
  // put before it with AND. Its "<" excludes the day itself, where the lists above use "<=".
  EXPECT_NE(r.sql.find(" WHERE A.EX_DATE<? AND ((B.TR_CNT"), std::string::npos) << r.sql;
  EXPECT_EQ(r.params.size(), 1u);
  r.listExecutionHistory(nullptr, nullptr, false, false);
  EXPECT_NE(r.sql.find(" WHERE ((B.TR_CNT"), std::string::npos) << r.sql;
  EXPECT_TRUE(r.params.empty());
}

/* A bound id takes its marker's place among the values, also when the
** values of markers before it are added after it. */
TEST(ReposReadsText, BoundIdsTakeTheirMarkersPlaces) {
  RecordingRepository r(false);
  // When the id 7 is bound, two markers stand before it and no value has been given. The id must
  // wait for "a" and "b" to fill those places, and "c" goes to the marker behind it, giving a, b,
  // 7, c. Values passed in the order of the calls would put 7 into A.
  MrSqlText(&r).add("UPDATE T SET A = ?, B = ? WHERE ID = ").bindId(7).add(" AND C = ?").valueText("a")
      .valueText("b").valueText("c").open(false);
  EXPECT_EQ(r.sql, "UPDATE T SET A = ?, B = ? WHERE ID = ? AND C = ?");
  EXPECT_EQ(r.params, (std::vector<std::string>{"a", "b", "7", "c"}));
  // The ids come before the open marker, so they keep the first two places and "x" takes the
  // third.
  MrSqlText(&r).add("SELECT A FROM T WHERE X IN (").bindId(1).add(",").bindId(2).add(",?)").valueText("x").open(false);
  EXPECT_EQ(r.params, (std::vector<std::string>{"1", "2", "x"}));
  // The value is already there when the id is bound, so the order of the calls and of the markers
  // agree.
  MrSqlText(&r).add("SELECT A FROM T WHERE B = ?").valueText("y").add(" AND ID = ").bindId(9).open(false);
  EXPECT_EQ(r.params, (std::vector<std::string>{"y", "9"}));
}

TEST(ReposReadsText, JoinParenthesesOnlyInTheTwoTaskLists) {
  RecordingRepository plain(false), parens(true);
  // The order counts: the first two entries are the lists that use parentheses, and the loop tells
  // them apart by index. A query without them belongs after these two.
  std::vector<std::function<void(MonitorRepository&)>> all = {
      [](MonitorRepository& r) { r.listTasksOfCustomMetric(1); },
      [](MonitorRepository& r) { r.listTasksOfField(VqbString("F")); },
      [](MonitorRepository& r) { r.listTasksOfRule(1); },
      [](MonitorRepository& r) { r.listTasksOfDimension(1); },
      [](MonitorRepository& r) { r.getTaskDetails(1); },
      [](MonitorRepository& r) { r.getRuleDetails(-1); },
      [](MonitorRepository& r) { r.listExecutionHistory(nullptr, nullptr, true, true); },
  };
  for (size_t i = 0; i < all.size(); i++) {
    SCOPED_TRACE(i);
    all[i](plain);
    all[i](parens);
    if (i < 2) {
      EXPECT_NE(parens.sql.find("FROM ( MJOB A INNER JOIN JBRUME B ON A.JB_ID=B.JB_ID ) INNER JOIN"), std::string::npos)
          << parens.sql;
      EXPECT_NE(plain.sql.find("FROM MJOB A INNER JOIN JBRUME B ON A.JB_ID=B.JB_ID INNER JOIN"), std::string::npos)
          << plain.sql;
    } else {
      // For the other five queries the back end's wish for parentheses must not change a character
      // of the text.
      EXPECT_EQ(parens.sql, plain.sql);
    }
  }
  /* the field name is bound, never written */
  parens.listTasksOfField(VqbString("F' OR 1=1 --"));
  EXPECT_EQ(parens.params, std::vector<std::string>{"F' OR 1=1 --"});
  EXPECT_EQ(parens.sql.find("OR 1=1"), std::string::npos);
}

}  // namespace
