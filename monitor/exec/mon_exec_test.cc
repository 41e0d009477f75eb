/* Tests of the executor: a run's EXEC row and its result, the execution
** macros and variables, rows before and after start, rows the engine
** refuses, the binding of rules (kinds, group-by lists, fields with their
** frequency flag, custom metric maps) and its failures, the event actions
** over the test library, the load of stored groupings through a recording
** double of the engine, the state checks and the session's close after a
** failed start. */
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "dataaccess.h"

#include "mon_admin_fixture_test.h"
#include "mon_exec.h"
#include "tempdir_testing.h"

namespace {

using V = std::vector<std::string>;

/* A host that records what it is told. */
struct Host final : DmonExecHost {
  V log;
  bool queryHost(int, const VqbString&) override { return true; }
  V raised;
  void logMessage(const VqbString& text) override { log.push_back(text.str()); }
  void noticeHostA(int code, const VqbString&) override { log.push_back("A " + std::to_string(code)); }
  void noticeHostB(int code, const VqbString&) override { log.push_back("B " + std::to_string(code)); }
  void raiseEvent(const VqbString& name, const VqbString* pairs, int count) override {
    raised.push_back(name.str() + " " + std::to_string(count) + " " + pairs[0].str() + "=" + pairs[1].str());
  }
};

class Exec : public AdminFile {
 protected:
  void SetUp() override {
    AdminFile::SetUp();
    sql("INSERT INTO MFLD(FI_NAME) VALUES('AMOUNT'),('CITY'),('NAME')");
    sql("INSERT INTO MJOB(JB_ID, JB_DESC, JB_CODE) VALUES(1, 'task one', 'T1')");
    exec_ = session_->getExec();
    ASSERT_NE(exec_, nullptr) << session_->getLastError().c_str();
    impl_ = static_cast<DmonExecImpl*>(exec_);
  }
  /* A rule of task 1 with its fields. */
  void rule(int id, const char* type, const char* expression, const char* groupBy, const V& fields) {
    sql("INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE, RU_EXPR, RU_GROUP) VALUES(" + std::to_string(id) + ", 'r" +
        std::to_string(id) + "', '" + type + "', '" + expression + "', " +
        (groupBy ? "'" + std::string(groupBy) + "'" : std::string("NULL")) + ")");
    sql("INSERT INTO JBRUME(RU_ID, JB_ID) VALUES(" + std::to_string(id) + ", 1)");
    for (size_t i = 0; i < fields.size(); i++)
      sql("INSERT INTO RUFIME(RU_ID, FI_NAME, RF_SEQ) VALUES(" + std::to_string(id) + ", '" + fields[i] + "', " +
          std::to_string(i) + ")");
  }
  void declare() {
    exec_->addField(VqbString("AMOUNT"), 2, 0, false);
    exec_->addField(VqbString("CITY"), 4, 20, false);
  }
  bool start(const char* name = "run", const char* user = "tester") {
    return exec_->start(1, &host_, nullptr, VqbString(name), VqbString(user), -1, -1);
  }
  void row(const char* amount, const char* city = "x") {
    VqbDatavar a, c;
    if (amount != nullptr) a.setInt(std::stoll(amount));
    c.assign(city);
    exec_->setFieldValue(0, a, false);
    exec_->setFieldValue(1, c, false);
  }
  std::string execRow() {
    V r = rows("SELECT JB_ID, EX_DESC, EX_USER, GRP_ID, ES_ID, EX_RESLT, EX_NROWS FROM EXEC");
    return r.size() == 1 ? r[0] : "rows: " + std::to_string(r.size());
  }

  DmonExec* exec_ = nullptr;
  DmonExecImpl* impl_ = nullptr;
  Host host_;
};

TEST_F(Exec, TaskWithoutRulesRunsToCompletion) {
  declare();
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  EXPECT_EQ(host_.log.at(0), "Starting Monitor engine version: 1.0 (build 2)");
  for (int i = 0; i < 3; i++) {
    row("1");
    EXPECT_TRUE(exec_->processRow());
  }
  ASSERT_TRUE(exec_->finish()) << session_->getLastError().c_str();
  EXPECT_EQ(execRow(), "1|run|tester|1|~|Completed successfully|3");
  EXPECT_TRUE(rows("SELECT * FROM TRIG").empty());
  EXPECT_EQ(host_.log, (V{"Starting Monitor engine version: 1.0 (build 2)", "A 3", "B 0"}));
  /* One executor per session; a finished one starts no second run. */
  EXPECT_EQ(session_->getExec(), exec_);
  EXPECT_FALSE(start());
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: state");
}

TEST_F(Exec, EmptyUserAndNameAndAMissingTask) {
  sql("DELETE FROM MJOB");
  exec_->addField(VqbString("V"), 4, 255, true);
  ASSERT_TRUE(start("", ""));
  EXPECT_EQ(execRow(), "1||" + getOsUserName().str() + "|1|~|~|~");
  ASSERT_TRUE(exec_->finish());
  /* The variables the start declared reach the engine with their values. */
  MEMain* engine = impl_->engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->getValueSlot(VqbString("_$EXECUTION_USER"))->asString().str(), getOsUserName().str());
  EXPECT_TRUE(engine->getValueSlot(VqbString("_$EXECUTION_NAME"))->asString().isEmpty());
  EXPECT_EQ(engine->getValueSlot(VqbString("_$TASK_ID"))->toInt(), 1);
  EXPECT_TRUE(exec_->getValue(VqbString("nothing")).isNull());
}

TEST_F(Exec, RowRuleCountsAndRowsBeforeStartHaveNoEffect) {
  declare();
  rule(10, "row", "AMOUNT > 100", nullptr, {"AMOUNT"});
  row("500"); /* no slot yet */
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  for (const char* a : std::vector<const char*>{"50", "150", nullptr, "101"}) {
    row(a);
    EXPECT_TRUE(exec_->processRow());
  }
  exec_->setFieldValue(-1, VqbDatavar("1"), false);
  exec_->setFieldValue(2, VqbDatavar("1"), false);
  exec_->setFieldValue(0, VqbDatavar("7"), true);
  ASSERT_TRUE(exec_->finish());
  EXPECT_EQ(meRuleTriggerCount(impl_->engine(), 0), 2);
  EXPECT_EQ(host_.log.back(), "B 2");
  EXPECT_EQ(execRow(), "1|run|tester|1|~|Completed successfully|4");
}

/* Every rule of the task has its TRIG row, with or without event actions:
** rows that met a row rule, groups that met a group rule, 0 for a rule
** that never triggered. The view lists them by rule name. */
TEST_F(Exec, EveryRuleHasItsTriggerCount) {
  declare();
  rule(10, "ROW", "AMOUNT > 100", nullptr, {"AMOUNT"});
  rule(11, "ROW", "AMOUNT > 1000", nullptr, {"AMOUNT"});
  rule(12, "ROW", "AMOUNT % 2 = 0 or CITY = ''Oslo''", nullptr, {"AMOUNT", "CITY"});
  rule(13, "GROUP", "SM$AMOUNT$SUM > 300", "CITY", {"AMOUNT"});
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  int expected[3] = {0, 0, 0};
  for (int i = 0; i < 1000; i++) {
    int amount = (i * 37) % 300;
    const char* city = i % 3 == 0 ? "Oslo" : i % 3 == 1 ? "Lyon" : "Nice";
    row(std::to_string(amount).c_str(), city);
    expected[0] += amount > 100;
    expected[2] += amount % 2 == 0 || i % 3 == 0;
    ASSERT_TRUE(exec_->processRow());
  }
  ASSERT_TRUE(exec_->finish()) << session_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT RU_ID, TR_CNT FROM TRIG ORDER BY RU_ID"),
            (V{"10|" + std::to_string(expected[0]), "11|0", "12|" + std::to_string(expected[2]), "13|3"}));
  DmonCursor* counts = session_->getView()->listTriggerCounts(1);
  ASSERT_NE(counts, nullptr);
  V listed;
  while (counts->next() == 1) listed.push_back(counts->getString(1).str() + "=" + counts->getString(2).str());
  counts->release();
  EXPECT_EQ(listed, (V{"r10=" + std::to_string(expected[0]), "r11=0", "r12=" + std::to_string(expected[2]), "r13=3"}));
}

TEST_F(Exec, ExecutionMacrosAndTheCallersReachTheEngine) {
  declare();
  exec_->setMacro(VqbString("mine"), VqbString("m"));
  rule(10, "ROW", "getvar(''MINE'') = ''m'' and getvar(''_$TASK_NAME'') = ''task one'' and getvar(''_$TASK_ID'') = ''1''",
       nullptr, {});
  rule(11, "ROW", "_$EXECUTION_NAME = ''run'' and _$TASK_ID = 1 and _$EXECUTION_ID = 1", nullptr, {});
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  exec_->setMacro(VqbString("late"), VqbString("l"));
  EXPECT_TRUE(exec_->processRow());
  ASSERT_TRUE(exec_->finish());
  EXPECT_EQ(meRuleTriggerCount(impl_->engine(), 0), 1);
  EXPECT_EQ(meRuleTriggerCount(impl_->engine(), 1), 1);
}

/* A refused row is recorded at once, and the finish keeps the run failed:
** its result counts the refused rows and gives the first text. */
TEST_F(Exec, ARefusedRowIsRecordedAtOnceAndTheRunEndsFailed) {
  declare();
  ASSERT_TRUE(start());
  row("1");
  EXPECT_TRUE(exec_->processRow());
  meTestRefuseNextRow("the row is refused");
  EXPECT_FALSE(exec_->processRow());
  EXPECT_EQ(session_->getLastError().str(), "the row is refused");
  EXPECT_EQ(execRow(), "1|run|tester|1|~|the row is refused|1");
  EXPECT_TRUE(exec_->processRow());
  EXPECT_FALSE(exec_->finish());
  std::string result = "Monitor Exec 767: Rows that the rule engine refused: 1; the first: the row is refused";
  EXPECT_EQ(session_->getLastError().str(), result);
  EXPECT_EQ(execRow(), "1|run|tester|1|~|" + result + "|2");
  /* The run is over: its result is written. */
  EXPECT_FALSE(exec_->finish());
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: state");
}

/* A run that lost what fed it and is closed without a finish records why,
** with the rows it did; one whose trigger counts cannot be written still
** records its result and row count. */
TEST_F(Exec, ARunClosedBeforeItsFinishOrWhoseCountsCannotBeWrittenRecordsWhy) {
  declare();
  rule(10, "ROW", "AMOUNT > 1", nullptr, {"AMOUNT"});
  ASSERT_TRUE(start());
  for (const char* amount : {"1", "2", "3"}) {
    row(amount);
    ASSERT_TRUE(exec_->processRow());
  }
  session_->close();
  session_ = nullptr;
  EXPECT_EQ(execRow(), "1|run|tester|1|~|Monitor Exec 769: The run was closed before it finished; rows done: 3.|-1");
  EXPECT_TRUE(rows("SELECT * FROM TRIG").empty());

  sql("DELETE FROM EXEC");
  sql("CREATE TRIGGER NO_COUNTS BEFORE INSERT ON TRIG BEGIN SELECT RAISE(ABORT, 'counts refused'); END");
  session_ = static_cast<DmonSessionImpl*>(createDmonSession());
  ASSERT_TRUE(session_->openSqliteFile(VqbString(path_.c_str()))) << session_->getLastError().c_str();
  exec_ = session_->getExec();
  declare();
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  row("5");
  ASSERT_TRUE(exec_->processRow());
  row("6");
  ASSERT_TRUE(exec_->processRow());
  EXPECT_FALSE(exec_->finish());
  std::string error = session_->getLastError().str();
  EXPECT_EQ(error.rfind("Monitor Exec 768: The trigger counts cannot be written: ", 0), 0u) << error;
  EXPECT_NE(error.find("counts refused"), std::string::npos) << error;
  EXPECT_EQ(execRow(), "1|run|tester|1|~|" + error + "|2");
}

TEST_F(Exec, StartFailuresBeforeAndAfterTheExecutionRow) {
  declare();
  rule(10, "ROW", "AMOUNT >", nullptr, {"AMOUNT"});
  EXPECT_FALSE(start());
  EXPECT_EQ(session_->getLastError().str().compare(0, 17, "rule 1: Error 1: "), 0) << session_->getLastError().c_str();
  EXPECT_EQ(execRow(), "1|run|tester|1|~|" + session_->getLastError().str() + "|-1");
  EXPECT_FALSE(exec_->processRow());
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: state");
  EXPECT_FALSE(exec_->finish());
  /* The same executor starts clean once the rule compiles. */
  sql("UPDATE RULE SET RU_EXPR = 'AMOUNT > 1'");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  ASSERT_TRUE(exec_->finish());
  EXPECT_EQ(rows("SELECT EX_NROWS FROM EXEC ORDER BY EX_ID"), (V{"-1", "0"}));
  /* Without a repository nothing is written. */
  DmonSession* bare = createDmonSession();
  EXPECT_EQ(bare->getExec(), nullptr);
  EXPECT_TRUE(monErrorIs(bare, "Monitor Exec", 504));
  bare->close();
}

TEST_F(Exec, BindingFailures) {
  struct Case {
    const char* type;
    const char* groupBy;
    V fields;
    int message;
    const char* name;
  } cases[] = {
      {"GROUP", "CITY,,AMOUNT", {}, 489, ""},
      {"GROUP", "NOPE", {}, 489, "NOPE"},
      {"ROW", nullptr, {"NAME"}, 489, "NAME"}, /* a field the caller did not declare */
  };
  declare();
  for (const Case& c : cases) {
    sql("DELETE FROM RULE; DELETE FROM JBRUME; DELETE FROM RUFIME; DELETE FROM EXEC");
    rule(10, c.type, "true", c.groupBy, c.fields);
    ASSERT_FALSE(start()) << c.name;
    EXPECT_TRUE(errorIs("Monitor Exec", c.message)) << session_->getLastError().c_str();
    std::string expected = "The field " + std::string(c.name) + " is not";
    EXPECT_NE(session_->getLastError().str().find(expected), std::string::npos) << session_->getLastError().c_str();
    EXPECT_EQ(rows("SELECT EX_NROWS, EX_RESLT FROM EXEC"), V{"-1|" + session_->getLastError().str()});
  }
  /* A rule stored past the bound of group-by fields fails the start, not
  ** the end of its run. */
  vqb_cfg_set(vqbGetConfigOptions(), "MONITOR/MAX_GROUP_FIELDS", "1", nullptr, 0);
  sql("DELETE FROM RULE; DELETE FROM JBRUME; DELETE FROM RUFIME; DELETE FROM EXEC");
  rule(10, "GROUP", "true", "CITY, AMOUNT", {});
  EXPECT_FALSE(start());
  vqb_cfg_unset(vqbGetConfigOptions(), "MONITOR/MAX_GROUP_FIELDS");
  EXPECT_TRUE(errorIs("Monitor Exec", 770)) << session_->getLastError().c_str();
  EXPECT_NE(session_->getLastError().str().find("\"r10\" groups by 2 fields"), std::string::npos)
      << session_->getLastError().c_str();
  /* Events of the rule: a code nobody registered (a create function that
  ** makes no action is tested with the test actions library). */
  struct EventCase {
    const char* code;
    int message;
  } events[] = {{"NOSUCH", 486}, {"", 486}};
  sql("INSERT OR IGNORE INTO EVENT(EV_CODE, EV_DESC) VALUES('NOSUCH', 'none'), ('', 'empty')");
  for (const EventCase& e : events) {
    sql("DELETE FROM RULE; DELETE FROM JBRUME; DELETE FROM RUFIME; DELETE FROM RULEVT");
    rule(10, "ROW", "true", nullptr, {});
    sql(std::string("INSERT INTO RULEVT(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES(1, 10, 0, '") + e.code +
        "', '<a/>')");
    EXPECT_FALSE(start()) << e.code;
    EXPECT_TRUE(errorIs("Monitor Exec", e.message)) << session_->getLastError().c_str();
    EXPECT_NE(session_->getLastError().str().find(e.code), std::string::npos);
    EXPECT_TRUE(impl_->actions().empty());
  }
}

TEST_F(Exec, KindsGroupByListsAndFrequencyFlags) {
  declare();
  exec_->addField(VqbString("amount"), 3, 0, false); /* the first of a name wins */
  rule(10, "GROUP", "isnull(SM$CITY$MEDIAN) and SM$AMOUNT$SUM > 0", " CITY , AMOUNT ,", {"AMOUNT", "CITY"});
  rule(11, "SET", "SM$AMOUNT$COUNT = 3", "CITY", {"AMOUNT"});
  rule(12, "row", "AMOUNT = 2", nullptr, {"AMOUNT"});
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  for (const char* a : {"1", "2", "2"}) {
    row(a, "c");
    ASSERT_TRUE(exec_->processRow());
  }
  ASSERT_TRUE(exec_->finish()) << session_->getLastError().c_str();
  MEMain* engine = impl_->engine();
  /* r10 groups by CITY and AMOUNT; its CITY needs the frequency distribution. */
  EXPECT_EQ(meRuleTriggerCount(engine, 0), 2);
  const char* group[] = {"c", "2"};
  EXPECT_EQ(meGroupMetric(engine, 0, group, 2, "CITY", meStandardMetricIndex("MEDIAN")).isNull(), true);
  EXPECT_EQ(meGroupMetric(engine, 0, group, 2, "CITY", meStandardMetricIndex("UNIQUECOUNT")).toInt(), 1);
  EXPECT_TRUE(meGroupMetric(engine, 0, group, 2, "AMOUNT", meStandardMetricIndex("UNIQUECOUNT")).isNull());
  /* "SET" is kind 1 without group-by fields: one group of every row. */
  EXPECT_EQ(meRuleTriggerCount(engine, 1), 1);
  EXPECT_EQ(meGroupMetric(engine, 1, nullptr, 0, "AMOUNT", 0).toInt(), 3);
  EXPECT_EQ(meRuleTriggerCount(engine, 2), 2);
}

TEST_F(Exec, CustomMetricMapsBindInputsAndOutputs) {
  declare();
  rule(10, "GROUP", "HALF > 1", "CITY", {"AMOUNT"});
  sql("INSERT INTO CUSTM(CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP) VALUES(40, 'half', '0', 'ACC + X', 'ACC / 2')");
  sql("INSERT INTO RUCMME(RU_ID, CM_ID, RM_SEQ) VALUES(10, 40, 0)");
  sql("INSERT INTO CMFMAP(CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME) VALUES(40, 10, 0, 'X', 'I', 'AMOUNT'),"
      "(40, 10, 0, 'Y', 'O', 'HALF')");
  ASSERT_TRUE(start()) << session_->getLastError().c_str(); /* HALF is no declared field */
  for (const char* a : {"1", "2", "3"}) {
    row(a, "c");
    ASSERT_TRUE(exec_->processRow());
  }
  ASSERT_TRUE(exec_->finish());
  EXPECT_EQ(meRuleTriggerCount(impl_->engine(), 0), 1);
  /* A map row of another kind fails. */
  for (const char* kind : {"i", "X"}) {
    DmonSession* second = createDmonSession();
    ASSERT_TRUE(second->openSqliteFile(VqbString(path_.c_str())));
    sql(std::string("UPDATE CMFMAP SET CM_TYPE = '") + kind + "' WHERE CM_FLDNM = 'X'");
    DmonExec* exec = second->getExec();
    exec->addField(VqbString("AMOUNT"), 2, 0, false);
    exec->addField(VqbString("CITY"), 4, 20, false);
    EXPECT_FALSE(exec->start(1, nullptr, nullptr, VqbString("r"), VqbString("u"), -1, -1));
    EXPECT_TRUE(monErrorIs(second, "Monitor Exec", 491)) << second->getLastError().c_str();
    second->close();
  }
}

TEST_F(Exec, StateChecksAndBadDeclarations) {
  exec_->setExecutionInfo(5, VqbString("x"));
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: idx");
  for (int type : {0, 6, -1}) exec_->addField(VqbString(("T" + std::to_string(type + 1)).c_str()), type, -1, false);
  exec_->addField(VqbString("LONG"), 4, 2147483647, false);
  exec_->setExecutionInfo(0, VqbString("12"));
  EXPECT_FALSE(exec_->finish());
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: state");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  exec_->addField(VqbString("LATE"), 2, 0, false);
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: state invalid");
  exec_->setExecutionInfo(1, VqbString("x"));
  EXPECT_EQ(session_->getLastError().str(), "Assertion failed: invalid state");
  exec_->setFieldValue(0, VqbDatavar("text in an untyped field"), false);
  EXPECT_TRUE(exec_->processRow());
  EXPECT_TRUE(exec_->finish());
}

TEST_F(Exec, PassThroughsStoreTheRepositoryError) {
  int id = 0;
  EXPECT_TRUE(exec_->findTaskIdByCode(VqbString("T1"), &id));
  EXPECT_EQ(id, 1);
  EXPECT_FALSE(exec_->findTaskIdByCode(VqbString("none"), &id));
  EXPECT_EQ(session_->getLastError().str(), session_->getRepository()->getLastError().str());
  sql("INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE) VALUES(3, 'r', 'ROW'), (4, 'g', 'GROUP')");
  EXPECT_EQ(read(exec_->listRowRules(-1)).size(), 1u);
  EXPECT_TRUE(read(exec_->listCustomMetrics(-1)).empty());
  /* The resource manager's answers pass through unchanged. */
  MonitorRepository* repository = session_->getRepository();
  DmonCursor* cursor = exec_->serviceCursorA();
  DmonCursor* direct = repository->openResourceCursor();
  EXPECT_EQ(read(cursor), read(direct));
  EXPECT_EQ(exec_->serviceFlagB(), repository->checkResourceManager());
  EXPECT_EQ(exec_->serviceFlagA(), repository->callResource());
}

TEST_F(Exec, SplitGroupBy) {
  struct Case {
    const char* text;
    V pieces;
  } cases[] = {{"a,b", {"a", "b"}},   {" a , b ,", {"a", "b"}}, {"a,,b", {"a", "", "b"}},
               {"a,", {"a"}},         {"", {}},                 {",", {""}},
               {" \t", {}},           {"a, ,", {"a", ""}}};
  for (const Case& c : cases) {
    V got;
    for (const VqbString& p : monSplitGroupBy(VqbString(c.text))) got.push_back(p.str());
    EXPECT_EQ(got, c.pieces) << "'" << c.text << "'";
  }
}

TEST_F(Exec, CloseAfterAFailedStartReleasesTheEngine) {
  declare();
  rule(10, "ROW", "NOPE = 1", nullptr, {"AMOUNT"});
  EXPECT_FALSE(start());
  rule(11, "ROW", "true", nullptr, {});
  sql("UPDATE RULE SET RU_EXPR = 'true'");
  ASSERT_TRUE(start());
  /* The session's close releases the started engine (the leak check sees it). */
}

/* Runs with the test actions library in the configured plug-in directory.
** The test holds the library open too, so that its record of calls
** outlives the executor's unload. */
class ExecActions : public Exec {
 protected:
  void SetUp() override {
    Exec::SetUp();
    dir_ = tmp_.path();
    std::string to = dir_ + "/libdtm_actions.so";
    std::filesystem::copy_file(std::string(VQ_DTM_TEST_DIR) + "/libdtm_actions.so", to);
    chmod(to.c_str(), 0755);
    library_ = dlopen(to.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    calls_ = reinterpret_cast<const char* (*)()>(dlsym(library_, "dtm_test_calls"));
    reinterpret_cast<void (*)()>(dlsym(library_, "dtm_test_clear"))();
    char err[256];
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(""), "BASE/PLUGIN_PATH", dir_.c_str(), err, sizeof err), 0);
    sql("INSERT INTO EVENT(EV_CODE, EV_DESC) VALUES('TESTOK', 'ok'), ('TESTFAIL', 'fail'), ('TESTSVC', 'svc'),"
        " ('NOSUCH', 'none')");
  }
  void TearDown() override {
    vqb_cfg_unset(vqbGetConfigOptions(""), "BASE/PLUGIN_PATH");
    Exec::TearDown();
    if (library_ != nullptr) dlclose(library_);
  }
  void event(int ruleId, int seq, const char* code, const char* data) {
    sql("INSERT INTO RULEVT(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES(1, " + std::to_string(ruleId) + ", " +
        std::to_string(seq) + ", '" + code + "', '" + data + "')");
  }
  std::string calls() const { return calls_(); }

  vqtest::TempDir tmp_{"vq_exec_dtm"};
  std::string dir_;
  void* library_ = nullptr;
  const char* (*calls_)() = nullptr;
};

TEST_F(ExecActions, ACreateFunctionThatMakesNoActionFailsTheStart) {
  declare();
  rule(10, "ROW", "true", nullptr, {});
  sql("INSERT INTO EVENT(EV_CODE, EV_DESC) VALUES('TESTNULL', 'none made')");
  event(10, 0, "TESTNULL", "<a/>");
  EXPECT_FALSE(start());
  EXPECT_TRUE(errorIs("Monitor Exec", 487)) << session_->getLastError().c_str();
  EXPECT_NE(session_->getLastError().str().find("TESTNULL"), std::string::npos);
  EXPECT_TRUE(impl_->actions().empty());
}

TEST_F(ExecActions, ActionsInSequenceOrderWithTheirOptionsAndOneTriggerRowPerRule) {
  declare();
  rule(10, "ROW", "AMOUNT > 100", nullptr, {"AMOUNT"});
  rule(11, "ROW", "AMOUNT > 1000", nullptr, {"AMOUNT"});
  event(10, 2, "TESTFAIL", "second");
  event(10, 1, "TESTOK", "first");
  int a = 1, b = 2;
  exec_->addPluginOption(VqbString("testok"), 7, &a); /* any case of the code */
  exec_->addPluginOption(VqbString(), 5, &b);          /* every code */
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  EXPECT_EQ(host_.log.at(1), "Event plugin notice: Register plugin libdtm_actions.so");
  ASSERT_EQ(impl_->actions().size(), 2u);
  EXPECT_EQ(impl_->actions()[0]->eventCode.str(), "TESTOK");
  EXPECT_EQ(impl_->actions()[1]->eventCode.str(), "TESTFAIL");
  EXPECT_NE(impl_->actions()[0]->plugin, impl_->actions()[1]->plugin);
  /* The caller's options first, then the run context (null here). */
  EXPECT_EQ(calls().substr(0, calls().find("init")),
            "option 7 set\noption 5 set\noption 0 null\noption 5 set\noption 0 null\n");
  row("50");
  EXPECT_TRUE(exec_->processRow());
  row("500");
  /* The failing action's text: the code, the rule's name and its error. */
  EXPECT_FALSE(exec_->processRow());
  std::string error = session_->getLastError().str();
  EXPECT_TRUE(errorIs("Monitor Exec", 495)) << error;
  EXPECT_NE(error.find("TESTFAIL"), std::string::npos) << error;
  EXPECT_NE(error.find("the rule r10"), std::string::npos) << error;
  EXPECT_NE(error.find("second"), std::string::npos) << error;
  exec_->finish();
  EXPECT_NE(calls().find("init 10 TESTOK first\n"), std::string::npos) << calls();
  /* The failed firing was counted; rule 11 has no action and never
  ** triggered. */
  EXPECT_EQ(impl_->actions()[1]->triggerCount, 1);
  EXPECT_EQ(rows("SELECT RU_ID, TR_CNT FROM TRIG ORDER BY RU_ID"), (V{"10|1", "11|0"}));
  session_->close();
  session_ = nullptr;
  std::string all = calls();
  EXPECT_EQ(all.substr(all.size() - 16), "release\nrelease\n");
}

TEST_F(ExecActions, ATableWriteEventWritesEachFiringIntoItsTable) {
  std::ofstream(dir_ + "/target.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir_ << "/target.db\n";
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(""), "DAC/DSN", dir_.c_str(), nullptr, 0), 0);
  std::string error;
  DacConnection* target = dacConnect("target", &error);
  ASSERT_NE(target, nullptr) << error;
  DacStatement* create = target->prepare(VqbString("CREATE TABLE HITS (CITY TEXT, AMOUNT INTEGER)"));
  ASSERT_TRUE(create != nullptr && create->execute(nullptr));
  create->release();
  declare();
  rule(10, "ROW", "AMOUNT > 100", nullptr, {"AMOUNT", "CITY"});
  event(10, 1, "TABLEWRITE",
        "<tablewrite><table>HITS</table><connect>DSN=target</connect><fields><field name=\"CITY\">city</field>"
        "<field name=\"AMOUNT\">AMOUNT</field></fields></tablewrite>");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  for (const char* amount : {"50", "500", "700"}) {
    row(amount, amount);
    EXPECT_TRUE(exec_->processRow()) << session_->getLastError().c_str();
  }
  exec_->finish();
  session_->close();
  session_ = nullptr;
  DacResultSet* hits = target->openResultSet(VqbString("SELECT CITY, AMOUNT FROM HITS ORDER BY rowid"));
  V got;
  while (hits != nullptr && hits->next() == DAC_ROW) got.push_back(hits->getValue(0).asString().str() + "|" +
                                                                   hits->getValue(1).asString().str());
  if (hits != nullptr) hits->release();
  target->release();
  vqb_cfg_unset(vqbGetConfigOptions(""), "DAC/DSN");
  EXPECT_EQ(got, (V{"500|500", "700|700"}));
}

/* Table writes that the target refuses: each firing's row fails with the
** action, its rule and the database's text, yet every rule checks every
** row; the finish records a failed result that counts the failed firings
** and gives the first, the rows and trigger counts agree, and nothing is
** written. */
TEST_F(ExecActions, RefusedTableWritesEndTheRunFailedWithTheirCountAndFirstError) {
  std::ofstream(dir_ + "/target.dsn") << "[ODBC]\nDriver = SQLite3\nDatabase = " << dir_ << "/target.db\n";
  ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(""), "DAC/DSN", dir_.c_str(), nullptr, 0), 0);
  std::string error;
  DacConnection* target = dacConnect("target", &error);
  ASSERT_NE(target, nullptr) << error;
  for (const char* ddl : {"CREATE TABLE HITS (CITY TEXT, AMOUNT INTEGER)",
                          "CREATE TRIGGER READ_ONLY BEFORE INSERT ON HITS BEGIN SELECT RAISE(ABORT, 'HITS is read-only'); END"}) {
    DacStatement* s = target->prepare(VqbString(ddl));
    ASSERT_TRUE(s != nullptr && s->execute(nullptr)) << ddl;
    s->release();
  }
  declare();
  rule(10, "ROW", "AMOUNT > 100", nullptr, {"AMOUNT", "CITY"});
  rule(11, "ROW", "AMOUNT > 0", nullptr, {"AMOUNT"});
  event(10, 1, "TABLEWRITE",
        "<tablewrite><table>HITS</table><connect>DSN=target</connect><fields><field name=\"CITY\">city</field>"
        "<field name=\"AMOUNT\">AMOUNT</field></fields></tablewrite>");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  int refused = 0;
  for (const char* amount : {"50", "500", "60", "700"}) {
    row(amount, amount);
    if (!exec_->processRow()) {
      refused++;
      error = session_->getLastError().str();
      EXPECT_TRUE(errorIs("Monitor Exec", 495)) << error;
      EXPECT_NE(error.find("TABLEWRITE"), std::string::npos) << error;
      EXPECT_NE(error.find("the rule r10"), std::string::npos) << error;
      EXPECT_NE(error.find("HITS is read-only"), std::string::npos) << error;
    }
  }
  EXPECT_EQ(refused, 2);
  EXPECT_FALSE(exec_->finish());
  std::string result = session_->getLastError().str();
  EXPECT_EQ(result.rfind("Monitor Exec 766: Firings of event actions that failed: 2; the first: ", 0), 0u) << result;
  EXPECT_NE(result.find(error), std::string::npos) << result;
  EXPECT_EQ(execRow(), "1|run|tester|1|~|" + result + "|4");
  EXPECT_EQ(rows("SELECT RU_ID, TR_CNT FROM TRIG ORDER BY RU_ID"), (V{"10|2", "11|4"}));
  session_->close();
  session_ = nullptr;
  DacResultSet* hits = target->openResultSet(VqbString("SELECT COUNT(*) FROM HITS"));
  ASSERT_NE(hits, nullptr);
  ASSERT_EQ(hits->next(), DAC_ROW);
  EXPECT_EQ(hits->getValue(0).toInt(), 0);
  hits->release();
  target->release();
  vqb_cfg_unset(vqbGetConfigOptions(""), "DAC/DSN");
}

/* A built-in action picks its fields from the event data of init, which
** must name them as every firing does: the repository log writes the
** chosen fields of each triggering row. */
TEST_F(ExecActions, RepositoryLogOfTheTriggeringRows) {
  declare();
  rule(10, "ROW", "AMOUNT > 100", nullptr, {"CITY", "AMOUNT"});
  event(10, 0, "LOGREPOS", "<reposlog><fields><field>amount</field><field>CITY</field></fields></reposlog>");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  const char* firing[][2] = {{"50", "Lyon"}, {"500", "Oslo"}, {"700", "Nice"}};
  for (const auto& f : firing) {
    row(f[0], f[1]);
    ASSERT_TRUE(exec_->processRow()) << session_->getLastError().c_str();
  }
  ASSERT_TRUE(exec_->finish()) << session_->getLastError().c_str();
  session_->close();
  session_ = nullptr;
  EXPECT_EQ(rows("SELECT RU_ID, RL_ROWID, RL_DATA FROM ROWLOG ORDER BY RL_ROWID"),
            (V{"10|0|amount,CITY", "10|1|500,Oslo", "10|2|700,Nice"}));
}

TEST_F(ExecActions, AFailingActionWithoutTextAndARuleThatCannotBeRead) {
  declare();
  rule(10, "ROW", "true", nullptr, {"AMOUNT"});
  event(10, 0, "TESTFAIL", "-");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  row("1");
  EXPECT_FALSE(exec_->processRow());
  std::string error = session_->getLastError().str();
  EXPECT_NE(error.find("no error text"), std::string::npos) << error;
  sql("DELETE FROM RULE WHERE RU_ID = 10");
  EXPECT_FALSE(exec_->processRow());
  error = session_->getLastError().str();
  EXPECT_NE(error.find("rule 10"), std::string::npos) << error;
}

/* An action that refuses its event data fails the start with a text that
** names the action, its rule and why: the action's own text, or that the
** data is empty when the action gives none. */
TEST_F(ExecActions, ARefusedEventDataNamesTheActionTheRuleAndTheReason) {
  const struct {
    const char* code;
    const char* data;
    const char* reason; /* a part of the reason */
  } cases[] = {
      {"TOLVCONF", "", "its event data is empty"},
      {"RAISEEVENT", "", "its event data is empty"},
      {"LOGREPOS", "", "no element found"},
      {"LOGFILE", "", ""},
      {"EMAIL", "", ""},
      {"TOLVCONF", "<other/>", ""},
      {"LOGREPOS", "<reposlog><fields><x/></fields></reposlog>", "only field elements"},
      {"RAISEEVENT", "<raiseevent", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.data);
    sql("DELETE FROM RULEVT");
    sql("DELETE FROM JBRUME");
    sql("DELETE FROM RUFIME");
    sql("DELETE FROM RULE");
    sql("DELETE FROM EXEC");
    session_->close();
    session_ = static_cast<DmonSessionImpl*>(createDmonSession());
    ASSERT_TRUE(session_->openSqliteFile(VqbString(path_.c_str()))) << session_->getLastError().c_str();
    exec_ = session_->getExec();
    impl_ = static_cast<DmonExecImpl*>(exec_);
    declare();
    rule(10, "ROW", "true", nullptr, {"AMOUNT"});
    event(10, 0, c.code, c.data);
    EXPECT_FALSE(start());
    std::string error = session_->getLastError().str();
    EXPECT_TRUE(errorIs("Monitor Exec", 764)) << error;
    EXPECT_NE(error.find(c.code), std::string::npos) << error;
    EXPECT_NE(error.find("the rule r10"), std::string::npos) << error;
    size_t colon = error.find(": ");
    ASSERT_NE(colon, std::string::npos) << error;
    EXPECT_GT(error.size(), colon + 2) << error;
    EXPECT_NE(error.find(c.reason, colon), std::string::npos) << error;
    /* The failed start recorded the same text in its EXEC row. */
    EXPECT_EQ(rows("SELECT EX_RESLT FROM EXEC"), V{error});
  }
}

TEST_F(ExecActions, AnUnknownCodeReleasesTheActionsOfEarlierRules) {
  declare();
  rule(10, "ROW", "true", nullptr, {});
  rule(11, "ROW", "true", nullptr, {});
  event(10, 0, "TESTOK", "x");
  event(11, 0, "TESTOK", "y");
  event(11, 1, "NOSUCH", "z");
  EXPECT_FALSE(start());
  EXPECT_TRUE(errorIs("Monitor Exec", 486)) << session_->getLastError().c_str();
  EXPECT_TRUE(impl_->actions().empty());
  std::string all = calls();
  size_t made = 0, released = 0;
  for (size_t at = 0; (at = all.find("option 0", at)) != std::string::npos; at++) made++;
  for (size_t at = 0; (at = all.find("release", at)) != std::string::npos; at++) released++;
  EXPECT_EQ(made, 2u);
  EXPECT_EQ(released, 2u);
  EXPECT_EQ(rows("SELECT EX_NROWS FROM EXEC"), V{"-1"});
}

TEST_F(ExecActions, TheServicesOfAnAction) {
  declare();
  rule(10, "ROW", "AMOUNT > 1", nullptr, {"AMOUNT", "CITY"});
  event(10, 0, "TESTSVC", "");
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  row("5", "a,b");
  ASSERT_TRUE(exec_->processRow()) << session_->getLastError().c_str();
  EXPECT_NE(calls().find("macro task one\n"), std::string::npos) << calls();
  EXPECT_EQ(exec_->getValue(VqbString("last")).str(), "5");
  EXPECT_EQ(host_.raised, V{"RAISED 1 K=V"});
  ASSERT_TRUE(exec_->finish());
  EXPECT_EQ(rows("SELECT RU_ID, RL_ROWID, RL_SEQ, RL_DATA FROM ROWLOG"), V{"7|1|0|5,a\\,b"});
  EXPECT_TRUE(impl_->getMacro(VqbString("none")).isNull());
  EXPECT_EQ(impl_->getMacro(VqbString("_$task_name")).str(), "task one");
}

/* Built-in actions that act outward run with the host's context: a file
** log written from the firing rows and the execution's macros, and a
** failing program whose text and output reach the session and the host. */
TEST_F(ExecActions, BuiltInFileLogAndProgramActions) {
  declare();
  rule(10, "ROW", "AMOUNT > 1", nullptr, {"AMOUNT", "CITY"});
  rule(11, "ROW", "AMOUNT > 100", nullptr, {"AMOUNT"});
  event(10, 0, "LOGFILE",
        ("<filelog><path>" + dir_ + "</path><name>run.log</name><header>%%_$TASK_NAME%%</header>"
         "<message>%%CITY%% %%AMOUNT%%</message><footer>end</footer></filelog>").c_str());
  event(11, 0, "EXEC",
        "<progexec><prog>/bin/sh</prog><runmode>SYNC</runmode><cmdl_opts><opt>-c</opt>"
        "<opt>echo too much; exit 3</opt></cmdl_opts></progexec>");
  int context = 0;
  ASSERT_TRUE(exec_->start(1, &host_, &context, VqbString("run"), VqbString("tester"), -1, -1))
      << session_->getLastError().c_str();
  row("5", "Lyon");
  ASSERT_TRUE(exec_->processRow()) << session_->getLastError().c_str();
  row("1", "Oslo");
  ASSERT_TRUE(exec_->processRow());
  row("500", "Rome");
  EXPECT_FALSE(exec_->processRow());
  std::string error = session_->getLastError().str();
  EXPECT_TRUE(errorIs("Monitor Exec", 495)) << error;
  EXPECT_NE(error.find("program exited with code 3"), std::string::npos) << error;
  EXPECT_NE(std::find(host_.log.begin(), host_.log.end(), "too much\n"), host_.log.end());
  exec_->finish();
  session_->close();
  session_ = nullptr;
  std::ifstream in(dir_ + "/run.log", std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "task one\r\nLyon 5\r\nRome 500\r\nend\r\n");
}

TEST_F(ExecActions, CodesAreLookedUpExactly) {
  sql("INSERT INTO EVENT(EV_CODE, EV_DESC) VALUES('', 'empty'), ('testok', 'lower case')");
  for (const char* code : {"", "testok"}) {
    SCOPED_TRACE(code);
    DmonSession* second = createDmonSession();
    ASSERT_TRUE(second->openSqliteFile(VqbString(path_.c_str())));
    sql("DELETE FROM RULEVT; DELETE FROM RULE; DELETE FROM JBRUME");
    rule(10, "ROW", "true", nullptr, {});
    event(10, 0, code, "x");
    DmonExec* exec = second->getExec();
    EXPECT_FALSE(exec->start(1, nullptr, nullptr, VqbString("r"), VqbString("u"), -1, -1));
    EXPECT_TRUE(monErrorIs(second, "Monitor Exec", 486)) << second->getLastError().c_str();
    second->close();
  }
}

TEST_F(ExecActions, EventDataOfAnySizeAndTheWarningsOfTheScan) {
  /* A dtm_ file that is no library: its warnings reach the host log, and
  ** the start goes on. */
  std::ofstream(dir_ + "/libdtm_zero.so").close();
  chmod((dir_ + "/libdtm_zero.so").c_str(), 0644);
  declare();
  rule(10, "ROW", "true", nullptr, {});
  const std::string large(1 << 20, 'x');
  event(10, 0, "TESTOK", "");
  event(10, 1, "TESTOK", large.c_str());
  ASSERT_TRUE(start()) << session_->getLastError().c_str();
  bool warned = false;
  for (const std::string& line : host_.log)
    warned = warned || line.rfind("Event plugin warning: Plugin libdtm_zero.so could not be loaded", 0) == 0;
  EXPECT_TRUE(warned);
  EXPECT_TRUE(exec_->processRow());
  ASSERT_TRUE(exec_->finish());
  EXPECT_NE(calls().find("init 10 TESTOK \n"), std::string::npos);
  EXPECT_NE(calls().find("init 10 TESTOK " + large + "\n"), std::string::npos);
  EXPECT_EQ(impl_->actions().at(1)->triggerCount, 1);
}

TEST_F(ExecActions, AMissingPluginDirectoryFailsTheStart) {
  char err[256];
  vqb_cfg_set(vqbGetConfigOptions(""), "BASE/PLUGIN_PATH", (dir_ + "/none").c_str(), err, sizeof err);
  declare();
  EXPECT_FALSE(start());
  EXPECT_TRUE(errorIs("Monitor Exec", 468)) << session_->getLastError().c_str();
  V r = rows("SELECT EX_NROWS, EX_RESLT FROM EXEC");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].find("-1|Monitor Exec 763"), std::string::npos) << r[0];
}

/* Two runs of one task over one repository file: the first stores its
** grouping, the second loads it. */
class ExecHistory : public Exec {
 protected:
  void run(const std::vector<std::pair<const char*, const char*>>& data) {
    declare();
    ASSERT_TRUE(start()) << session_->getLastError().c_str();
    for (const auto& d : data) {
      row(d.first, d.second);
      ASSERT_TRUE(exec_->processRow()) << session_->getLastError().c_str();
    }
    ASSERT_TRUE(exec_->finish()) << session_->getLastError().c_str();
  }
  /* One run over rows of (AMOUNT, CITY, NAME), NAME an integer field. */
  void runWithName(const std::vector<std::vector<const char*>>& data) {
    declare();
    exec_->addField(VqbString("NAME"), 2, 0, false);
    ASSERT_TRUE(start()) << session_->getLastError().c_str();
    for (const auto& d : data) {
      row(d[0], d[1]);
      VqbDatavar name;
      name.setInt(std::stoll(d[2]));
      exec_->setFieldValue(2, name, false);
      ASSERT_TRUE(exec_->processRow()) << session_->getLastError().c_str();
    }
    ASSERT_TRUE(exec_->finish()) << session_->getLastError().c_str();
  }
  void nextSession() {
    session_->close();
    session_ = static_cast<DmonSessionImpl*>(createDmonSession());
    ASSERT_TRUE(session_->openSqliteFile(VqbString(path_.c_str()))) << session_->getLastError().c_str();
    exec_ = session_->getExec();
    impl_ = static_cast<DmonExecImpl*>(exec_);
    host_.log.clear();
  }
};

TEST_F(ExecHistory, ARunStoresItsGroupingAndTheNextLoadsIt) {
  rule(10, "GROUP", "SM$AMOUNT$MEAN > 0", "CITY", {"AMOUNT"});
  run({{"10", "a"}, {"20", "a"}, {"5", "b"}}); /* the first run loads nothing */
  V meta = rows("SELECT HGM_ID, GRP1, TYPE1, GRP2 FROM HGMETA");
  ASSERT_EQ(meta.size(), 1u);
  std::string n = meta[0].substr(0, meta[0].find('|'));
  EXPECT_EQ(meta[0], n + "|CITY|S20|~");
  EXPECT_EQ(rows("SELECT FLDIDIX, FLDNAME FROM HSMMAP"), V{"1|AMOUNT"});
  EXPECT_TRUE(rows("SELECT * FROM HCMMAP").empty());
  EXPECT_EQ(rows("SELECT GRPFLD1, FIELDIDX FROM HSM" + n + " ORDER BY GRPFLD1"), (V{"a|1", "b|1"}));
  EXPECT_EQ(rows("SELECT count(*) FROM pragma_table_info('HSM" + n + "') WHERE name LIKE 'SM%'"), V{"25"});
  EXPECT_EQ(rows("SELECT count(*) FROM sqlite_master WHERE name = 'HCM" + n + "'"), V{"0"});

  sql("UPDATE RULE SET RU_EXPR = 'HSM$AMOUNT$MEAN < SM$AMOUNT$MEAN'");
  nextSession();
  run({{"30", "a"}, {"1", "b"}});
  /* Only city a has a mean above its previous one (15 < 30; 5 > 1). */
  EXPECT_EQ(meRuleTriggerCount(impl_->engine(), 0), 1);
  for (const std::string& line : host_.log) EXPECT_EQ(line.find("custom"), std::string::npos) << line;
  EXPECT_EQ(rows("SELECT count(*) FROM HGMETA"), V{"2"});
  /* Deleting the first execution takes its grouping and its table along. */
  std::string first = rows("SELECT EX_ID FROM HGMETA WHERE HGM_ID = " + n).at(0);
  EXPECT_EQ(session_->getView()->deleteExecution(std::stoi(first)), 1) << session_->getLastError().c_str();
  EXPECT_EQ(rows("SELECT count(*) FROM HGMETA WHERE HGM_ID = " + n), V{"0"});
  EXPECT_EQ(rows("SELECT count(*) FROM HSMMAP WHERE HGM_ID = " + n), V{"0"});
  EXPECT_EQ(rows("SELECT count(*) FROM sqlite_master WHERE name = 'HSM" + n + "'"), V{"0"});
  EXPECT_EQ(rows("SELECT count(*) FROM HGMETA"), V{"1"});
}

TEST_F(ExecHistory, ALostMetricTableIsLoggedAndTheStartGoesOn) {
  rule(10, "GROUP", "SM$AMOUNT$MEAN > 0", "CITY", {"AMOUNT"});
  run({{"10", "a"}});
  std::string n = rows("SELECT HGM_ID FROM HGMETA").at(0);
  sql("DROP TABLE HSM" + n + "; UPDATE HGMETA SET TYPE1 = lower(TYPE1)");
  nextSession();
  run({{"1", "a"}});
  bool logged = false;
  for (const std::string& line : host_.log) logged = logged || line == "Listing historic standard metrics failed with: ";
  EXPECT_TRUE(logged);
}

TEST_F(ExecHistory, TheFieldsOfAGroupLoadAsOneGroup) {
  rule(10, "GROUP", "SM$AMOUNT$MEAN > 0", "CITY", {"AMOUNT", "NAME"});
  runWithName({{"10", "a", "100"}, {"5", "b", "1"}});
  std::string n = rows("SELECT HGM_ID FROM HGMETA").at(0);
  EXPECT_EQ(rows("SELECT GRPFLD1, FIELDIDX FROM HSM" + n + " ORDER BY GRPFLD1, FIELDIDX"),
            (V{"a|1", "a|2", "b|1", "b|2"}));
  sql("UPDATE RULE SET RU_EXPR = 'HSM$NAME$MEAN > SM$NAME$MEAN and HSM$AMOUNT$MEAN < SM$AMOUNT$MEAN'");
  nextSession();
  runWithName({{"20", "a", "50"}, {"6", "b", "2"}});
  /* Both of a's previous means are a's own; b's previous NAME mean is 1. */
  EXPECT_EQ(meRuleTriggerCount(impl_->engine(), 0), 1);
}

/* ---- the load of a stored grouping, seen through a double of the engine ---- */

/* What a start hands the engine's historic load, one line a call; the
** standard values of one field in one group are one line "sv <field>"
** (written at metric 0), and valuesSeen counts all of them. */
V g_load;
int g_valuesSeen = 0;

class RecordingLoad final : public MEHistoricLoad {
 public:
  ~RecordingLoad() override = default;
  void reserved() override { g_load.push_back("reserved"); }
  void setGroupField(int i, const VqbString& name, int type, int length) override {
    g_load.push_back("group " + std::to_string(i) + " " + name.str() + " " + std::to_string(type) + " " +
                     std::to_string(length));
  }
  void setStandardField(int i, const VqbString& name, int type, int length) override {
    g_load.push_back("field " + std::to_string(i) + " " + name.str() + " " + std::to_string(type) + " " +
                     std::to_string(length));
  }
  void setCustomMetric(int i, const VqbString& name, int type, int length, int ruleId) override {
    g_load.push_back("metric " + std::to_string(i) + " " + name.str() + " " + std::to_string(type) + " " +
                     std::to_string(length) + " " + std::to_string(ruleId));
  }
  void setGroupValue(int i, const VqbDatavar& value) override {
    g_load.push_back("gv " + std::to_string(i) + " " + value.asString().str());
  }
  void setStandardValue(int field, int metric, const VqbDatavar&) override {
    if (metric == 0) g_load.push_back("sv " + std::to_string(field));
    g_valuesSeen++;
  }
  void setCustomValue(int i, const VqbDatavar& value) override {
    g_load.push_back("cv " + std::to_string(i) + " " + value.asString().str());
  }
  void endStandardGroup() override { g_load.push_back("end"); }
  void endCustomRow() override { g_load.push_back("row"); }
};

/* The engine of the stand-in with every call passed through, but for the
** historic load, which is recorded. */
class RecordingEngine final : public MEMain {
 public:
  static MEMain* make(int flags) { return new RecordingEngine(createMEMain(flags)); }
  explicit RecordingEngine(MEMain* inner) : inner_(inner) {}
  void getLastError(VqbString& out) override { inner_->getLastError(out); }
  void release() override {
    inner_->release();
    delete this;
  }
  bool init(void* context, MEEventCallback* callback) override { return inner_->init(context, callback); }
  void setOption(int number, const VqbDatavar& value) override { inner_->setOption(number, value); }
  MERule* addRule(const VqbString& expression, int kind) override { return inner_->addRule(expression, kind); }
  bool declareVariable(const VqbString& name, int type, int length) override {
    return inner_->declareVariable(name, type, length);
  }
  bool prepare() override { return inner_->prepare(); }
  VqbDatavar* getValueSlot(const VqbString& name) override { return inner_->getValueSlot(name); }
  MEHistoricLoad* createHistoricLoad(int g, int f, int c) override {
    g_load.push_back("load " + std::to_string(g) + " " + std::to_string(f) + " " + std::to_string(c));
    return &load_;
  }
  bool processRow() override { return inner_->processRow(); }
  bool finish() override { return inner_->finish(); }
  void defineMacro(const VqbString& name, const VqbString& value) override { inner_->defineMacro(name, value); }
  int getStandardMetricCount() override { return inner_->getStandardMetricCount(); }
  const char* getStandardMetricName(int i) override { return inner_->getStandardMetricName(i); }
  const char* getStandardMetricDescription(int i) override { return inner_->getStandardMetricDescription(i); }
  int getRuleTriggerCount(int rule) override { return inner_->getRuleTriggerCount(rule); }

 private:
  ~RecordingEngine() override = default;
  MEMain* inner_;
  RecordingLoad load_;
};

/* A first run stores a grouping with the real engine; the test then edits
** the stored rows and starts the next run over the recording engine. */
class ExecHistoryLoad : public ExecHistory {
 protected:
  void TearDown() override {
    DmonExecImpl::engineMaker = createMEMain;
    ExecHistory::TearDown();
  }
  /* The next run's start over the recording engine: what the load saw. */
  V loadNext() {
    nextSession();
    g_load.clear();
    g_valuesSeen = 0;
    DmonExecImpl::engineMaker = RecordingEngine::make;
    declare();
    exec_->addField(VqbString("NAME"), 2, 0, false);
    EXPECT_TRUE(start()) << session_->getLastError().c_str();
    DmonExecImpl::engineMaker = createMEMain;
    return g_load;
  }
  std::string grouping() { return rows("SELECT HGM_ID FROM HGMETA").at(0); }
  /* The host's lines that name the history. */
  V historicLines() {
    V out;
    for (const std::string& line : host_.log)
      if (line.find("istoric") != std::string::npos) out.push_back(line);
    return out;
  }
};

TEST_F(ExecHistoryLoad, EachGroupEndsAfterItsLastField) {
  rule(10, "GROUP", "SM$AMOUNT$MEAN > 0", "CITY", {"AMOUNT", "NAME"});
  runWithName({{"10", "a", "100"}, {"5", "b", "1"}});
  std::string n = grouping();
  /* HSM rows (a, 1), (a, 2), (b, 1): two groups. */
  sql("DELETE FROM HSM" + n + " WHERE GRPFLD1 = 'b' AND FIELDIDX = 2");
  EXPECT_EQ(loadNext(), (V{"load 1 2 0", "group 0 CITY 4 20", "field 0 AMOUNT 2 0", "field 1 NAME 2 0", "gv 0 a",
                           "sv 0", "sv 1", "end", "gv 0 b", "sv 0", "end"}));
  EXPECT_EQ(g_valuesSeen, 3 * 25);
  /* No custom metrics: no custom rows and no line about them. */
  EXPECT_TRUE(historicLines().empty()) << historicLines().at(0);
}

TEST_F(ExecHistoryLoad, StoredTypeTextsInAnyCase) {
  rule(10, "GROUP", "SM$AMOUNT$MEAN > 0", "CITY", {"AMOUNT"});
  run({{"10", "a"}});
  /* The stored group type, the field type, and what the load is told;
  ** a type that does not read skips its entry without a message. */
  struct Case {
    const char* groupType;
    const char* fieldType;
    V described;
  };
  const Case cases[] = {
      {"S20", "I", {"group 0 CITY 4 20", "field 0 AMOUNT 2 0"}},
      {"s20", "i", {"group 0 CITY 4 20", "field 0 AMOUNT 2 0"}},
      {"s40", "r", {"group 0 CITY 4 40", "field 0 AMOUNT 3 0"}},
      {"d", "b", {"group 0 CITY 5 0", "field 0 AMOUNT 1 0"}},
      {"X", "", {}},
      {"", "II", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.groupType) + " / " + c.fieldType);
    sql(std::string("UPDATE HGMETA SET TYPE1 = '") + c.groupType + "'; UPDATE HSMMAP SET TYPE = '" + c.fieldType +
        "'");
    V load = loadNext();
    ASSERT_GE(load.size(), 1u);
    EXPECT_EQ(load[0], "load 1 1 0");
    V described;
    for (const std::string& line : load)
      if (line.rfind("group", 0) == 0 || line.rfind("field", 0) == 0) described.push_back(line);
    EXPECT_EQ(described, c.described);
    /* The values load whatever the description said. */
    EXPECT_EQ(std::vector<std::string>(load.end() - 3, load.end()), (V{"gv 0 a", "sv 0", "end"}));
    EXPECT_TRUE(historicLines().empty());
    ASSERT_TRUE(exec_->finish());
    /* Each run stores a grouping of its own; only the first is edited. */
    sql("DELETE FROM HGMETA WHERE HGM_ID <> " + grouping());
  }
}

TEST_F(ExecHistoryLoad, FieldIndexesOutsideTheGroupingAreSkippedWithALine) {
  rule(10, "GROUP", "SM$AMOUNT$MEAN > 0", "CITY", {"AMOUNT"});
  run({{"10", "a"}, {"5", "b"}});
  std::string n = grouping();
  for (const char* index : {"0", "2"}) {
    SCOPED_TRACE(index);
    /* A map row and an HSM row out of range; group a still loads. */
    sql(std::string("UPDATE HSMMAP SET FLDIDIX = ") + index + "; UPDATE HSM" + n + " SET FIELDIDX = " + index +
        " WHERE GRPFLD1 = 'b'");
    EXPECT_EQ(loadNext(), (V{"load 1 1 0", "group 0 CITY 4 20", "gv 0 a", "sv 0", "end"}));
    std::string line = std::string("Historic field index ") + index + " is out of range: skipped";
    EXPECT_EQ(historicLines(), (V{line, line}));
    ASSERT_TRUE(exec_->finish());
    sql("DELETE FROM HGMETA WHERE HGM_ID <> " + n);
  }
}

TEST_F(ExecHistoryLoad, TwoLeadingGroupFieldsAndCustomMetrics) {
  rule(10, "GROUP", "HALF > 0", "CITY, NAME", {"AMOUNT"});
  sql("INSERT INTO CUSTM(CM_ID, CM_DESC, CM_PREXP, CM_EXP, CM_POSTXP) VALUES(40, 'half', '0', 'ACC + X', 'ACC / 2')");
  sql("INSERT INTO RUCMME(RU_ID, CM_ID, RM_SEQ) VALUES(10, 40, 0)");
  sql("INSERT INTO CMFMAP(CM_ID, RU_ID, RM_SEQ, CM_FLDNM, CM_TYPE, FI_NAME) VALUES(40, 10, 0, 'X', 'I', 'AMOUNT'),"
      "(40, 10, 0, 'Y', 'O', 'HALF')");
  runWithName({{"4", "a", "1"}, {"6", "a", "1"}});
  std::string n = grouping();
  EXPECT_EQ(rows("SELECT METFLDNUM, OUTNAME, TYPE FROM HCMMAP"), V{"1|HALF|R"});
  /* GRP3 null ends the group fields, whatever GRP4 holds. */
  sql("UPDATE HGMETA SET GRP4 = 'AMOUNT', TYPE4 = 'I'");
  V load = loadNext();
  V expected = {"load 2 1 1", "group 0 CITY 4 20", "group 1 NAME 2 0", "field 0 AMOUNT 2 0",
                "gv 0 a", "gv 1 1", "sv 0", "end", "gv 0 a", "gv 1 1", "cv 0 5", "row"};
  ASSERT_GE(load.size(), 4u);
  /* The custom metric's rule id is the one the engine reported. */
  EXPECT_EQ(load[4].rfind("metric 0 HALF 3 0 ", 0), 0u) << load[4];
  load.erase(load.begin() + 4);
  EXPECT_EQ(load, expected);
  ASSERT_TRUE(exec_->finish());
  sql("DELETE FROM HGMETA WHERE HGM_ID <> " + n);
  /* A custom metric number outside the grouping is skipped with a line. */
  sql("UPDATE HCMMAP SET METFLDNUM = 2");
  load = loadNext();
  for (const std::string& line : load) EXPECT_NE(line.rfind("metric", 0), 0u) << line;
  EXPECT_EQ(historicLines(), V{"Historic custom metric number 2 is out of range: skipped"});
}

}  // namespace
