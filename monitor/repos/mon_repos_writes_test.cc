/* The repository's writes on a real repository file: the inserts with
** their ids and refusals, executions and historic metadata, the deletes
** with their dependent rows and refusals (each refusal leaving every table
** as it was), the notifications to a recording event manager and to the
** event-log file, and the dimensions, dashboards and thresholds through
** the file's resource manager. */
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mon_repos_file_test.h"
#include "repoassets.h"

namespace {

using V = std::vector<std::string>;

/* Records the notifications, one line each. */
class RecordingEvents final : public RepositoryEventManager {
 public:
  std::vector<std::string> lines;
  bool objectChanged(const VqbString& r, int change, const char* kind, int id, const VqbString& name) override {
    lines.push_back("changed|" + std::string(r.isEmpty() ? "" : "uuid") + "|" + std::to_string(change) + "|" + kind + "|" +
                    std::to_string(id) + "|" + name.str());
    return false; /* never read */
  }
  bool objectRenamed(const VqbString&, const char* kind, int id, const VqbString& name, const VqbString& o,
                     const VqbString& n) override {
    lines.push_back("renamed|" + std::string(kind) + "|" + std::to_string(id) + "|" + name.str() + "|" + o.str() + "|" + n.str());
    return false;
  }
};

class ReposWrites : public ReposBackend {
 protected:
  void SetUp() override {
    ReposBackend::SetUp();
    repoassetsTestSetEventManager(&events_);
  }
  void TearDown() override {
    repoassetsTestSetEventManager(nullptr);
    ReposFile::TearDown();
  }
  int addRule(const char* name, const char* type = "ROW", const char* groupBy = "") {
    int id = -1;
    EXPECT_TRUE(repo_->insertRule(VqbString(name), VqbString(type), VqbString("x > 1"), VqbString(groupBy),
                                  VqbString(""), VqbString("ann"), VqbString("uuid"), VqbString("c"), VqbString("d"), 0,
                                  &id))
        << repo_->getLastError().c_str();
    return id;
  }
  int addTask(const char* code) {
    int id = -1;
    EXPECT_TRUE(repo_->insertTask(VqbString("task"), VqbString(code), VqbString("ann"), 0, VqbString(""),
                                  VqbString(""), &id))
        << repo_->getLastError().c_str();
    return id;
  }
  RecordingEvents events_;
};

TEST_P(ReposWrites, InsertsDrawTheirIdsFromTheirCounters) {
  int set = -1, rules = -1, metric = -1, source = -1;
  ASSERT_TRUE(repo_->insertField(VqbString("City"), VqbString("the city")));
  ASSERT_TRUE(repo_->insertFieldSet(VqbString("Address"), &set));
  ASSERT_TRUE(repo_->insertRuleSet(VqbString("Checks"), &rules));
  ASSERT_TRUE(repo_->insertCustomMetric(VqbString("m"), VqbString("p"), VqbString("e"), VqbString("q"),
                                        VqbString("u"), &metric));
  ASSERT_TRUE(repo_->insertExecSource(3, VqbString("u"), VqbString("ann"), VqbString("desc"), VqbString("O'Feed"), &source));
  EXPECT_EQ(set, 1);
  EXPECT_EQ(rules, 1);
  EXPECT_EQ(metric, 1);
  EXPECT_EQ(source, 1);
  EXPECT_EQ(rows("SELECT ES_NAME, ES_CRUSR, ES_EDUSR, ES_CRDAT = ES_EDDAT FROM EXSRC"), V{"O'Feed|ann|ann|1"});
  EXPECT_EQ(rows("SELECT NI_KEY, NI_VAL FROM UCURID ORDER BY NI_KEY"),
            (V{"CUSTM|1", "EXSRC|1", "FLDSET|1", "RULSET|1"}));
  /* a null name breaks MFLD's key */
  EXPECT_FALSE(repo_->insertField(VqbString(), VqbString("x")));
  EXPECT_FALSE(repo_->getLastError().isEmpty());
  /* quotes, long texts and invalid UTF-8 (where the database takes it)
  ** are stored as given */
  std::string odd = std::string(10000, 'n') + "'\"" + (keepsAnyBytes() ? "\xff" : "f");
  ASSERT_TRUE(repo_->insertField(VqbString(odd.c_str()), VqbString(""))) << repo_->getLastError().c_str();
  EXPECT_EQ(number(postgres_ ? "SELECT COUNT(*) FROM MFLD WHERE octet_length(FI_NAME) = 10003"
                             : "SELECT COUNT(*) FROM MFLD WHERE length(CAST(FI_NAME AS BLOB)) = 10003"),
            1);
  ASSERT_TRUE(repo_->insertRuleCustomMetric(1, 5, 2));
  ASSERT_TRUE(repo_->insertRuleCustomMetricFieldMap(1, 5, 2, VqbString("in"), VqbString("I"), VqbString("City")));
  EXPECT_EQ(rows("SELECT * FROM RUCMME"), V{"5|1|2"});
  EXPECT_EQ(rows("SELECT * FROM CMFMAP"), V{"1|5|2|in|I|City"});
}

TEST_P(ReposWrites, ARuleNameIsTakenOnce) {
  EXPECT_EQ(addRule("Zip present"), 1);
  int id = -1;
  EXPECT_FALSE(repo_->insertRule(VqbString("Zip present"), VqbString("ROW"), VqbString(""), VqbString(""),
                                 VqbString(""), VqbString(""), VqbString(""), VqbString(""), VqbString(""), 0, &id));
  EXPECT_TRUE(lastErrorIs("Monitor Admin", 1385)) << repo_->getLastError().c_str();
  EXPECT_EQ(id, -1);
  EXPECT_EQ(number("SELECT NI_VAL FROM UCURID WHERE NI_KEY = 'RULE'"), 1); /* no id drawn */
  EXPECT_EQ(addRule("zip present"), 2);                                    /* SQLite compares exactly */
}

TEST_P(ReposWrites, ATaskCodeIsTakenOnceAndNewTasksAreAnnounced) {
  EXPECT_EQ(addTask("T1"), 1);
  EXPECT_EQ(events_.lines, V{"changed|uuid|0|Task|1|T1"});
  std::string before = snapshot();
  int id = -1;
  EXPECT_FALSE(repo_->insertTask(VqbString("other"), VqbString("T1"), VqbString(""), 0, VqbString(""), VqbString(""), &id));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1085));
  EXPECT_EQ(id, -1);
  EXPECT_EQ(events_.lines.size(), 1u);
  /* the id is used up; nothing else changed */
  EXPECT_EQ(number("SELECT NI_VAL FROM UCURID WHERE NI_KEY = 'MJOB'"), 2);
  sql("UPDATE UCURID SET NI_VAL = 1 WHERE NI_KEY = 'MJOB'");
  EXPECT_EQ(snapshot(), before);
}

TEST_P(ReposWrites, ExecutionsCheckTheirSourceAndDashboard) {
  int task = addTask("T1"), id = -1;
  VqbDate start(45000.5);
  ASSERT_TRUE(repo_->insertExecution(task, start, VqbString("run"), -1, VqbString("ann"), -1, &id)) << repo_->getLastError().c_str();
  EXPECT_EQ(id, 1);
  EXPECT_EQ(rows("SELECT EX_ID, JB_ID, EX_DATE, ES_ID, GRP_ID FROM EXEC"), V{"1|1|45000.5|~|1"});
  id = -1;
  EXPECT_FALSE(repo_->insertExecution(task, start, VqbString("run"), 99, VqbString("ann"), -1, &id));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1095));
  EXPECT_NE(repo_->getLastError().str().find("99"), std::string::npos);
  EXPECT_EQ(number("SELECT NI_VAL FROM UCURID WHERE NI_KEY = 'EXEC'"), 1);
  EXPECT_FALSE(repo_->insertExecution(task, start, VqbString("run"), -1, VqbString("ann"), 77, &id));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1532)) << repo_->getLastError().c_str();
  EXPECT_EQ(id, -1);
  int source = -1;
  ASSERT_TRUE(repo_->insertExecSource(0, VqbString(""), VqbString(""), VqbString(""), VqbString("s"), &source));
  ASSERT_TRUE(repo_->insertExecution(task, start, VqbString("run"), source, VqbString("ann"), 1, &id));
  EXPECT_EQ(rows("SELECT ES_ID, GRP_ID FROM EXEC WHERE EX_ID = 2"), V{"1|1"});
}

TEST_P(ReposWrites, HistoricMetadataKeepsFiveGroupFields) {
  VqbString names[6] = {VqbString("a"), VqbString("b"), VqbString("c"), VqbString("d"), VqbString("e"), VqbString("f")};
  int types[6] = {VQB_TYPE_TEXT, VQB_TYPE_INT, VQB_TYPE_REAL, VQB_TYPE_DATE, VQB_TYPE_BOOL, VQB_TYPE_INT};
  int sizes[6] = {40, 0, 0, 0, 0, 0};
  int grouping = -1;
  ASSERT_TRUE(repo_->insertHistoricMeta(7, &grouping, 6, names, types, sizes)) << repo_->getLastError().c_str();
  EXPECT_EQ(grouping, 1);
  EXPECT_EQ(rows("SELECT * FROM HGMETA"), V{"1|7|a|b|c|d|e|S40|I|R|D|B"});
  ASSERT_TRUE(repo_->insertHistoricMeta(7, &grouping, 2, names, types, sizes));
  EXPECT_EQ(rows("SELECT GRP3, TYPE3 FROM HGMETA WHERE HGM_ID = 2"), V{"~|~"});
  int bad[1] = {9};
  grouping = -1;
  EXPECT_FALSE(repo_->insertHistoricMeta(7, &grouping, 1, names, bad, sizes));
  EXPECT_EQ(grouping, -1);
  EXPECT_EQ(number("SELECT NI_VAL FROM UCURID WHERE NI_KEY = 'HGMETA'"), 2);
  EXPECT_EQ(number("SELECT COUNT(*) FROM HGMETA"), 2);
  ASSERT_TRUE(repo_->insertHistoricStandardMetricMap(1, 0, VqbString("City"), VQB_TYPE_TEXT, 255));
  EXPECT_FALSE(repo_->insertHistoricStandardMetricMap(1, 1, VqbString("Zip"), 9, 0));
  ASSERT_TRUE(repo_->insertHistoricCustomMetricMap(1, 1, VqbString("out"), VQB_TYPE_REAL, 0, 3));
  EXPECT_EQ(rows("SELECT HGM_ID, FLDIDIX, FLDNAME, \"TYPE\" FROM HSMMAP"), V{"1|0|City|S255"});
  EXPECT_EQ(rows("SELECT HGM_ID, METFLDNUM, RU_ID, OUTNAME, \"TYPE\" FROM HCMMAP"), V{"1|1|3|out|R"});
}

TEST_P(ReposWrites, FieldDeletesAreRefusedWhileTheFieldIsUsed) {
  for (const char* f : {"FIELD", "Other", "Free"}) ASSERT_TRUE(repo_->insertField(VqbString(f), VqbString("")));
  int group = addRule("grouped", "GROUP", " a, field , b");
  addRule("row grouped", "ROW", "Other");
  EXPECT_FALSE(repo_->deleteField(VqbString("FIELD"), false));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1076));
  EXPECT_TRUE(repo_->deleteField(VqbString("Other"), false)); /* a row rule's group-by does not hold it */
  sql("INSERT INTO FIFSME VALUES (1, 'Free'); INSERT INTO RUFIME VALUES (9, 'Gone', 0)");
  EXPECT_FALSE(repo_->deleteField(VqbString("Free"), false));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1078));
  EXPECT_TRUE(repo_->deleteField(VqbString("never there"), false));
  /* a forced delete takes the references and the input mappings only */
  sql("INSERT INTO RUFIME VALUES (" + std::to_string(group) + ", 'Free', 0);"
      "INSERT INTO CMFMAP VALUES (1, 1, 0, 'in', 'I', 'Free'), (1, 1, 0, 'out', 'O', 'Free')");
  ASSERT_TRUE(repo_->deleteField(VqbString("Free"), true)) << repo_->getLastError().c_str();
  EXPECT_EQ(number("SELECT COUNT(*) FROM RUFIME WHERE FI_NAME = 'Free'") + number("SELECT COUNT(*) FROM FIFSME") +
                number("SELECT COUNT(*) FROM MFLD WHERE FI_NAME = 'Free'"),
            0);
  EXPECT_EQ(rows("SELECT CM_FLDNM FROM CMFMAP"), V{"out"});
  /* when the rules cannot be read, the field is kept */
  ASSERT_TRUE(repo_->insertField(VqbString("Kept"), VqbString("")));
  sql("DROP TABLE RULE");
  EXPECT_FALSE(repo_->deleteField(VqbString("Kept"), false));
  EXPECT_NE(repo_->getLastError().str().find("RULE"), std::string::npos) << repo_->getLastError().c_str();
  EXPECT_EQ(number("SELECT COUNT(*) FROM MFLD WHERE FI_NAME = 'Kept'"), 1);
}

TEST_P(ReposWrites, CustomMetricDeletesCountTheirUses) {
  int metric = -1;
  ASSERT_TRUE(repo_->insertCustomMetric(VqbString("m"), VqbString(""), VqbString(""), VqbString(""), VqbString(""), &metric));
  sql("INSERT INTO RUCMME VALUES (1, 1, 0), (2, 1, 0); INSERT INTO CMFLD VALUES (1, 'in', 'I');"
      "INSERT INTO CMFMAP VALUES (1, 1, 0, 'in', 'I', 'City')");
  std::string before = snapshot();
  EXPECT_FALSE(repo_->deleteCustomMetric(metric, false));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1091));
  EXPECT_NE(repo_->getLastError().str().find("2"), std::string::npos);
  sql("DELETE FROM RUCMME; INSERT INTO JTBLME VALUES (1)");
  EXPECT_FALSE(repo_->deleteCustomMetric(metric, false));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1561));
  sql("INSERT INTO RUCMME VALUES (1, 1, 0), (2, 1, 0); DELETE FROM JTBLME");
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(repo_->deleteCustomMetric(metric, true));
  for (const char* table : {"CMFMAP", "RUCMME", "CMFLD", "CUSTM"})
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

TEST_P(ReposWrites, RuleAndTaskDeletesTakeTheirRowsAndAreAnnouncedAfterTheCommit) {
  int used = addRule("used"), free = addRule("free");
  int task = addTask("T1");
  events_.lines.clear();
  sql("INSERT INTO JBRUME VALUES (" + std::to_string(used) + ", 1, 1, 1, 1.0)");
  std::string before = snapshot();
  EXPECT_FALSE(repo_->deleteRule(used, false));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1077));
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(events_.lines.empty());
  std::string r = std::to_string(free);
  sql("INSERT INTO RURSME VALUES (" + r + ", 1); INSERT INTO TRIG VALUES (1, " + r + ", 3);"
      "INSERT INTO ROWLOG VALUES (" + r + ", 1, 1, 0, 'x'); INSERT INTO JBRUME VALUES (" + r + ", 2, 1, 1, 1.0);"
      "INSERT INTO RULEVT VALUES (2, " + r + ", 0, 'EMAIL', ''); INSERT INTO RUFIME VALUES (" + r + ", 'City', 0);"
      "INSERT INTO RUCMME VALUES (" + r + ", 1, 0); INSERT INTO CMFMAP VALUES (1, " + r + ", 0, 'in', 'I', 'City')");
  ASSERT_TRUE(repo_->deleteRule(free, true)) << repo_->getLastError().c_str();
  for (const char* table : {"RURSME", "TRIG", "ROWLOG", "RULEVT", "RUFIME", "RUCMME", "CMFMAP"})
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  EXPECT_EQ(rows("SELECT RU_ID FROM RULE"), V{std::to_string(used)});
  EXPECT_EQ(events_.lines, V{"changed|uuid|1|Rule|" + r + "|"});

  VqbDate start(1.0);
  int execution = -1;
  ASSERT_TRUE(repo_->insertExecution(task, start, VqbString(""), -1, VqbString(""), -1, &execution));
  before = snapshot();
  EXPECT_FALSE(repo_->deleteTask(task));
  EXPECT_TRUE(lastErrorIs("Monitor Repository", 1088));
  EXPECT_EQ(snapshot(), before);
  ASSERT_TRUE(repo_->deleteExecution(execution));
  ASSERT_TRUE(repo_->deleteTask(task));
  EXPECT_EQ(number("SELECT COUNT(*) FROM MJOB") + number("SELECT COUNT(*) FROM JBRUME WHERE JB_ID = 1"), 0);
  EXPECT_EQ(events_.lines.back(), "changed|uuid|1|Task|" + std::to_string(task) + "|");
  /* ids that name nothing, and -1 */
  for (int id : {-1, 12345}) {
    EXPECT_TRUE(repo_->deleteRule(id, false));
    EXPECT_TRUE(repo_->deleteTask(id));
    EXPECT_TRUE(repo_->deleteFieldSet(id));
    EXPECT_TRUE(repo_->deleteRuleSet(id));
    EXPECT_TRUE(repo_->deleteExecSource(id));
    EXPECT_TRUE(repo_->deleteExecution(id));
  }
}

TEST_P(ReposWrites, SetDeletesTakeTheirMembers) {
  int fs = -1, rs = -1;
  ASSERT_TRUE(repo_->insertFieldSet(VqbString("f"), &fs));
  ASSERT_TRUE(repo_->insertRuleSet(VqbString("r"), &rs));
  sql("INSERT INTO FIFSME VALUES (1, 'City'), (2, 'City'); INSERT INTO RURSME VALUES (4, 1), (4, 2)");
  ASSERT_TRUE(repo_->deleteFieldSet(fs));
  ASSERT_TRUE(repo_->deleteRuleSet(rs));
  EXPECT_EQ(rows("SELECT FS_ID FROM FIFSME"), V{"2"});
  EXPECT_EQ(rows("SELECT RS_ID FROM RURSME"), V{"2"});
  EXPECT_EQ(number("SELECT COUNT(*) FROM FLDSET") + number("SELECT COUNT(*) FROM RULSET"), 0);
}

TEST_P(ReposWrites, AnExecutionGoesWithItsHistoricTables) {
  int task = addTask("T1"), plain = -1, historic = -1, grouping = -1;
  VqbDate start(2.0);
  ASSERT_TRUE(repo_->insertExecution(task, start, VqbString(""), -1, VqbString(""), -1, &plain));
  ASSERT_TRUE(repo_->insertExecution(task, start, VqbString(""), -1, VqbString(""), -1, &historic));
  VqbString names[1] = {VqbString("City")};
  int types[1] = {VQB_TYPE_TEXT}, sizes[1] = {20}, mt[1] = {VQB_TYPE_INT}, ms[1] = {0};
  ASSERT_TRUE(repo_->insertHistoricMeta(historic, &grouping, 1, names, types, sizes));
  ASSERT_TRUE(repo_->createStandardMetricTable(grouping, 1, types, sizes, 1, mt, ms));
  ASSERT_TRUE(repo_->createCustomMetricTable(grouping, 1, types, sizes, 1, mt, ms));
  ASSERT_TRUE(repo_->insertHistoricStandardMetricMap(grouping, 0, VqbString("City"), VQB_TYPE_TEXT, 20));
  ASSERT_TRUE(repo_->insertHistoricCustomMetricMap(grouping, 1, VqbString("o"), VQB_TYPE_INT, 0, 1));
  ASSERT_TRUE(repo_->insertTriggerCount(plain, 1, 4));
  ASSERT_TRUE(repo_->deleteExecution(plain)) << repo_->getLastError().c_str();
  EXPECT_EQ(number("SELECT COUNT(*) FROM TRIG"), 0);
  EXPECT_EQ(tablesLike("H_M" + std::to_string(grouping)), 2);
  ASSERT_TRUE(repo_->deleteExecution(historic)) << repo_->getLastError().c_str();
  EXPECT_EQ(tablesLike("H_M" + std::to_string(grouping)), 0);
  for (const char* table : {"EXEC", "HGMETA", "HSMMAP", "HCMMAP"})
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
}

TEST_P(ReposWrites, ResourcesGoThroughTheManager) {
  int dim = -1, dash = -1, thr = -1;
  ASSERT_TRUE(repo_->insertDimension(VqbString("Timeliness"), VqbString(""), VqbString("ann"), VqbString("u"), 0, &dim))
      << repo_->getLastError().c_str();
  EXPECT_EQ(dim, 8);
  struct {
    const char* name;
    std::function<bool()> insert;
  } taken[] = {
      {"dimension", [&] { return repo_->insertDimension(VqbString("ACCURACY"), VqbString(""), VqbString(""), VqbString(""), 0, &dim); }},
      {"dashboard", [&] { return repo_->insertReportGroup(VqbString("default"), VqbString(""), 1, 1, 1, VqbDate(1.0), VqbString(""), VqbString(""), 0, &dash); }},
      {"threshold", [&] { return repo_->insertThreshold(VqbString("Default"), VqbString(""), VqbString(""), VqbString(""), 0, {}, &thr); }},
      {"dimension update", [&] { return repo_->updateDimension(8, VqbString("consistency"), VqbString(""), VqbString(""), 0); }},
      {"dashboard update", [&] {
         int other = -1;
         repo_->insertReportGroup(VqbString("Weekly"), VqbString(""), 1, 1, 1, VqbDate(1.0), VqbString(""), VqbString(""), 0, &other);
         return repo_->updateReportGroup(other, VqbString("DEFAULT"), VqbString(""), 1, 1, 1, VqbDate(1.0), VqbString(""), 0);
       }},
  };
  for (auto& t : taken) {
    SCOPED_TRACE(t.name);
    EXPECT_FALSE(t.insert());
    EXPECT_TRUE(lastErrorIs("Monitor Repository", 1211)) << repo_->getLastError().c_str();
  }
  EXPECT_TRUE(repo_->updateDimension(8, VqbString("TIMELINESS"), VqbString(""), VqbString(""), 0));
  std::vector<ThresholdLevel> levels(1);
  levels[0].name = "Mid";
  levels[0].low = 10;
  levels[0].lowInclusive = true;
  levels[0].high = 20;
  ASSERT_TRUE(repo_->insertThreshold(VqbString("Tens"), VqbString(""), VqbString(""), VqbString(""), 0, levels, &thr));
  EXPECT_EQ(rows("SELECT THR_ID, LV1_NAME, LV1_LOW, LV1_HIGH FROM THRESH WHERE THR_ID = 2"), V{"2|Mid|10.1|20"});
  EXPECT_FALSE(repo_->insertThreshold(VqbString("Eight"), VqbString(""), VqbString(""), VqbString(""), 0,
                                      std::vector<ThresholdLevel>(8), &thr));
  EXPECT_NE(repo_->getLastError().str().find("at most 7"), std::string::npos);
  ASSERT_TRUE(repo_->insertReportGroupMember(1, 8, 2, VqbReal(0.5)));
  ASSERT_TRUE(repo_->deleteReportGroupMember(1, 8));
  EXPECT_FALSE(repo_->deleteThreshold(1, 0, 0));
  EXPECT_FALSE(repo_->getLastError().isEmpty());
  ASSERT_TRUE(repo_->deleteDimension(8, 1, 0));
  ASSERT_TRUE(repo_->checkResourceManager());
}

/* The repository with the real event manager. */
class ReposEvents : public ReposBackend {};

TEST_P(ReposEvents, TheEventLogFileGetsOneLinePerNotification) {
  std::string log = dir_ + "/events.log";
  setOption("BASE/REPOS_EVENT_LOG", log.c_str());
  int id = -1, rule = -1;
  ASSERT_TRUE(repo_->insertTask(VqbString("t"), VqbString("C\tODE"), VqbString(""), 0, VqbString(""), VqbString(""), &id));
  ASSERT_TRUE(repo_->insertRule(VqbString("r"), VqbString("ROW"), VqbString(""), VqbString(""), VqbString(""),
                                VqbString(""), VqbString(""), VqbString(""), VqbString(""), 0, &rule));
  ASSERT_TRUE(repo_->deleteRule(rule, false));
  ASSERT_TRUE(repo_->deleteTask(id));
  RepositoryEventManager* events = getRepositoryEventManager();
  ASSERT_NE(events, nullptr);
  events->objectRenamed(VqbString("U"), "Task", 1, VqbString("c"), VqbString("old\nname"), VqbString("new"));
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/REPOS_EVENT_LOG");
  EXPECT_EQ(getRepositoryEventManager(), nullptr);
  VqbString uuid;
  std::string u = repo_->getRepositoryUuid(uuid).str();
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "objectChanged\t" + u + "\t0\tTask\t1\tC ODE\n"
                        "objectChanged\t" + u + "\t1\tRule\t1\t\n"
                        "objectChanged\t" + u + "\t1\tTask\t1\t\n"
                        "objectRenamed\tU\tTask\t1\tc\told name\tnew\n");
  struct stat st;
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

MON_REPOS_ON_BOTH_BACKENDS(ReposWrites);
MON_REPOS_ON_BOTH_BACKENDS(ReposEvents);

}  // namespace
