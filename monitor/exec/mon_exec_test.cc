/* Tests of the executor: a run's EXEC row and its result, the execution
** macros and variables, rows before and after start, rows the engine
** refuses, the binding of rules (kinds, group-by lists, fields with their
** frequency flag, custom metric maps) and its failures, the state checks
** and the session's close after a failed start. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"
#include "mon_exec.h"

namespace {

using V = std::vector<std::string>;

/* A host that records what it is told. */
struct Host final : DmonExecHost {
  V log;
  bool queryHost(int, const VqbString&) override { return true; }
  void logMessage(const VqbString& text) override { log.push_back(text.str()); }
  void noticeHostA(int code, const VqbString&) override { log.push_back("A " + std::to_string(code)); }
  void noticeHostB(int code, const VqbString&) override { log.push_back("B " + std::to_string(code)); }
  void raiseEvent(const VqbString&, const VqbString*, int) override {}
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

TEST_F(Exec, ARefusedRowIsRecordedAtOnceAndFinishOverwritesIt) {
  declare();
  ASSERT_TRUE(start());
  row("1");
  EXPECT_TRUE(exec_->processRow());
  meTestRefuseNextRow("the row is refused");
  EXPECT_FALSE(exec_->processRow());
  EXPECT_EQ(session_->getLastError().str(), "the row is refused");
  EXPECT_EQ(execRow(), "1|run|tester|1|~|the row is refused|1");
  EXPECT_TRUE(exec_->processRow());
  ASSERT_TRUE(exec_->finish());
  EXPECT_EQ(execRow(), "1|run|tester|1|~|Completed successfully|2");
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
  /* An event of the rule: no event action is registered for its code. */
  sql("DELETE FROM RULE; DELETE FROM JBRUME; DELETE FROM RUFIME");
  rule(10, "ROW", "true", nullptr, {});
  sql("INSERT INTO RULEVT(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES(1, 10, 0, 'LOGFILE', '<a/>')");
  EXPECT_FALSE(start());
  EXPECT_TRUE(errorIs("Monitor Exec", 486)) << session_->getLastError().c_str();
  EXPECT_NE(session_->getLastError().str().find("LOGFILE"), std::string::npos);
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
    for (const VqbString& p : DmonExecImpl::splitGroupBy(VqbString(c.text))) got.push_back(p.str());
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

}  // namespace
