/* The monitor-info dump of an execution and the table bean text. */
#include "exec_monitor.h"

#include <string>

#include <gtest/gtest.h>

#include "../testing/run_fixture.h"
#include "flowbase.h"

namespace {

/* A resident cursor with the columns and rows given (row-major cells). */
ResidentCursor* tableOf(std::initializer_list<const char*> columns,
                        std::initializer_list<std::initializer_list<const char*>> rows) {
  // Cells are given row by row, but setValue takes the column first. A nullptr cell is allowed and
  // shows up as an empty value in the bean text.
  ResidentCursor* cursor = createResidentCursor();
  for (const char* c : columns) cursor->addColumn(c);
  for (auto& row : rows) {
    int r = cursor->addRow();
    int c = 0;
    for (const char* cell : row) cursor->setValue(c++, r, cell);
  }
  return cursor;
}

const std::string kBeanHead =
    "<bean id='Table' factory-bean='TableFactoryBean' factory-method='createInstance'>"
    "<constructor-arg index='0'><value>";

/* The part of a bean text after the prolog. */
std::string body(const VqbString& text) {
  // The space matters: "<bean " skips the enclosing "<beans" element of the prolog and finds the
  // Table bean.
  size_t at = text.str().find("<bean ");
  return at == std::string::npos ? std::string() : text.str().substr(at);
}

TEST(TableBean, WritesColumnsAndAtMostTheMaximumOfRows) {
  // The table has two rows. Limits of 0 and -3 give an empty row list, 1 cuts after the first row,
  // 2 fits exactly, and 50 stops at the end of the cursor.
  struct {
    int maxRows;
    const char* rows;  /* the row list expected */
  } cases[] = {
      {0, ""},
      {-3, ""},
      {1, "<list><value>1</value><value>a</value></list>"},
      {2, "<list><value>1</value><value>a</value></list><list><value>2</value><value></value></list>"},
      {50, "<list><value>1</value><value>a</value></list><list><value>2</value><value></value></list>"},
  };
  for (auto& c : cases) {
    // Made anew for each case, because the writer reads from where the cursor stands and leaves it
    // moved.
    ResidentCursor* cursor = tableOf({"ID", "NAME"}, {{"1", "a"}, {"2", nullptr}});
    WECallCtx ctx;
    VqbString text;
    EXPECT_TRUE(cursorToTableBeanXml(false, &ctx, "T1", cursor, c.maxRows, text)) << c.maxRows;
    EXPECT_EQ(ctx.failed, 0);
    // rfind with position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(text.str().rfind("<?xml version='1.0' encoding='UTF-8'?><beans xmlns='http://www.springframework.org/schema/beans'", 0), 0u);
    EXPECT_EQ(body(text), kBeanHead + "T1</value></constructor-arg><constructor-arg index='1'><list>"
                                      "<value>ID</value><value>NAME</value></list></constructor-arg>"
                                      "<constructor-arg index='2'><list>" +
                              c.rows + "</list></constructor-arg></bean></beans>")
        << c.maxRows;
    cursor->release();
  }
}

TEST(TableBean, EscapesCellsOnceAndNamesAlike) {
  // The cell holds plain special characters as well as a ready-made "&lt;". The latter is data
  // like the rest and has to come out as "&amp;lt;", so that a host reads back the original text.
  ResidentCursor* cursor = tableOf({"A<B"}, {{"x<y & 'z' &lt;"}});
  WECallCtx ctx;
  VqbString text;
  ASSERT_TRUE(cursorToTableBeanXml(false, &ctx, "T&'", cursor, 10, text));
  EXPECT_NE(text.str().find("<value>x&lt;y &amp; &apos;z&apos; &amp;lt;</value>"), std::string::npos);
  EXPECT_NE(text.str().find("<value>A&lt;B</value>"), std::string::npos);
  EXPECT_NE(text.str().find("<value>T&amp;&apos;</value>"), std::string::npos);
  // This text would appear if "&" were escaped a second time, or after the other characters.
  EXPECT_EQ(text.str().find("&amp;amp;"), std::string::npos);
  cursor->release();
}

/* A cursor whose second step fails. */
class FailingCursor final : public WECursor {
 public:
  void getLastError(VqbString& text) override { text = "row 2 cannot be read"; }
  // Deletes itself, so it has to be created with new and not used after release().
  void release() override { delete this; }
  // Answers 1 (a row) once and 2 (an error) from then on.
  int next() override { return ++steps == 1 ? 1 : 2; }
  int getColumnCount() override { return 1; }
  void getColumnName(VqbString& text, int) override { text = "C"; }
  void getValue(VqbString& text, int) override { text = "v"; }
  bool getRowCount(int&) override { return false; }
  bool reserved7() override { return true; }
  bool reset() override { return false; }
  int steps = 0;
};

TEST(TableBean, ACursorErrorOrAnEarlierFailureAnswersFalse) {
  FailingCursor* cursor = new FailingCursor;
  WECallCtx ctx;
  VqbString text;
  // The limit has to be above 1 here: with a maximum of 1 the writer would stop after the first
  // row and not reach the failing step.
  EXPECT_FALSE(cursorToTableBeanXml(false, &ctx, "T", cursor, 10, text));
  EXPECT_EQ(ctx.failed, 1);
  EXPECT_EQ(ctx.message.str(), "row 2 cannot be read");
  // The row read before the error stays in the text.
  EXPECT_NE(text.str().find("<list><value>v</value></list>"), std::string::npos);
  cursor->release();

  ResidentCursor* table = tableOf({"C"}, {});
  WECallCtx earlier;
  // Nothing goes wrong in this call. The answer is false only because true was passed as the
  // earlier failure, and the document is still written to its end.
  EXPECT_FALSE(cursorToTableBeanXml(true, &earlier, "T", table, 10, text));
  EXPECT_NE(text.str().find("</beans>"), std::string::npos);
  table->release();
}

}  // namespace

/* ---- the monitor dump ---- */

namespace {

// Runs a dump into a cursor and a logger at once, so that a test can compare the rows with the log
// lines made from the same state.
class Monitor : public RunFixture {
 protected:
  void SetUp() override {
    RunFixture::SetUp();
    // The rows and the "Skipping:" lines are logged at level 1, the "JobMon:" lines at level 3;
    // the tests look for both kinds.
    vq_log_set_level(vq_log_get_logger("VQ.Test.Monitor"), 1);
  }
  /* The rows of a dump as "node|instance|key=value" lines, and its log. */
  std::vector<std::string> dump(std::string* log = nullptr) {
    // The result is dropped on purpose: it takes away the lines logged so far, so that the second
    // call below returns those of this dump.
    newLogLines();
    WECallCtx call;
    WECursor* rows = nullptr;
    EXPECT_TRUE(execOf(job)->dumpMonitorRows(&call, "VQ.Test.Monitor", &rows));
    EXPECT_EQ(call.failed, 0) << call.message.c_str();
    std::vector<std::string> out;
    while (rows != nullptr && rows->next() == 1) {
      VqbString cells[5];
      for (int c = 0; c < 5; c++) rows->getValue(cells[c], c);
      // Column 0, the job's log name, is the same for each row of the fixture's job; it is checked
      // here and left out of the result lines.
      EXPECT_EQ(cells[0].str(), "[ROOT]");
      out.push_back(cells[1].str() + "|" + cells[2].str() + "|" + cells[3].str() + "=" + cells[4].str());
    }
    if (rows != nullptr) rows->release();
    if (log != nullptr) *log = newLogLines();
    return out;
  }
  static bool has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  /* n with one exec node in state, started at "2026-01-01 10:00:00.000". */
  WEExecNodeImpl* started(const char* id, unsigned state) {
    WEJobNodeImpl* n = node("TEST_INPROC", id);
    WECallCtx call;
    EXPECT_TRUE(execOf(job)->createExecNodes(&call, n, 1));
    WEExecNodeImpl* exec = n->execNodes[0];
    // The start time is what makes the dump write a PROC line for this exec node.
    exec->setPluginVariable("__START_TIME", "2026-01-01 10:00:00.000", 0, true, true);
    exec->setState(state, "");
    return exec;
  }
};

// The exec node exists but has no start time, so its rows appear with an empty NODE_START_TIME
// while the log gets no PROC line.
TEST_F(Monitor, ANodeNeverStartedIsReadyAndLogsNoProcLine) {
  WEJobNodeImpl* n = node("TEST_INPROC", "idle");
  FlowPropertySet* set = n->getPropertySet(nullptr);
  set->getProperty(VqbString("description"))->setValue(VqbString("Idle node"), 0);
  WECallCtx call;
  ASSERT_TRUE(execOf(job)->createExecNodes(&call, n, 1));
  std::string log;
  auto rows = dump(&log);
  EXPECT_TRUE(has(rows, "idle|-1|NODE_TYPE=TEST_INPROC"));
  EXPECT_TRUE(has(rows, "idle|-1|NODE_NAME=Idle node"));
  EXPECT_TRUE(has(rows, "idle|0|NODE_STATE=READY"));
  EXPECT_TRUE(has(rows, "idle|0|NODE_START_TIME="));
  EXPECT_NE(log.find("...Begin JobMon Block..."), std::string::npos);
  EXPECT_EQ(log.find("JobMon: PROC"), std::string::npos);
  EXPECT_NE(log.find("WE_DUMPMONITORINFO_KEY: NODE_STATE, WE_DUMPMONITORINFO_VALUE: READY"), std::string::npos);
}

TEST_F(Monitor, ProcLinesOfRunningAndFailedNodes) {
  WEExecNodeImpl* running = started("run", 2);
  // An end time on a node still in state 2 (RUNNING): the PROC line expected below shows 23 spaces
  // in its place.
  running->setPluginVariable("__END_TIME", "2026-01-01 10:00:05.000", 0, true, true);
  running->setStatusValue("__PCT_COMPLETE", "40");
  WEExecNodeImpl* failed = started("bad", 3);
  failed->errorContext.failed = 1;
  // Both kinds of line break are used: the row keeps them as they are, and the log line has a
  // space for each.
  failed->errorContext.message = "first line\nsecond\rthird";
  std::string log;
  auto rows = dump(&log);
  EXPECT_TRUE(has(rows, "run|0|NODE_STATE=RUNNING"));
  EXPECT_TRUE(has(rows, "run|0|NODE_PERCENT_COMPLETE=40"));
  EXPECT_TRUE(has(rows, "bad|0|NODE_ERROR_STR=first line\nsecond\rthird"));
  // "0:" is the length of the empty description, and the percentage follows it directly.
  EXPECT_NE(log.find("JobMon: PROC | 0 | 2026-01-01 10:00:00.000 | " + std::string(23, ' ') + " | RUNNING | run | 0:40%, "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("| FAILED | bad | 0:first line second third. "), std::string::npos) << log;
}

TEST_F(Monitor, InnerStatusKeysBecomeRowsAndDataLines) {
  WEExecNodeImpl* exec = started("flow", 2);
  // Name and status are set ahead of the percentage, as the DATA line is built from what was read
  // before the percentage row.
  exec->setStatusValue("inner.__TOLV_NODE_NAME", "Sort step");
  exec->setStatusValue("inner.__TOLV_NODE_STATUS", "sorting\nrows");
  exec->setStatusValue("inner.__PCT_COMPLETE", "75");
  // A key with none of the known parts: it is expected in the log as skipped.
  exec->setStatusValue("other", "x");
  std::string log;
  auto rows = dump(&log);
  EXPECT_TRUE(has(rows, "flow|0|inner.NODE_NAME=Sort step"));
  EXPECT_TRUE(has(rows, "flow|0|inner.TOLV_NODE_STATUS=sorting\nrows"));
  EXPECT_TRUE(has(rows, "flow|0|inner.TOLV_PERCENT_COMPLETE=75"));
  EXPECT_NE(log.find("JobMon: DATA | inner | 75%, sorting rows | Sort step"), std::string::npos) << log;
  EXPECT_NE(log.find("Skipping: other=x"), std::string::npos);
}

// Covers an empty and a null logger name, one through each entry point. The answer is true in both
// cases, so only the message in the call context tells of the error.
TEST_F(Monitor, WithoutATargetTheCallSaysSoAndStillAnswersTrue) {
  WECallCtx call;
  EXPECT_TRUE(execOf(job)->dumpMonitorRows(&call, "", nullptr));
  EXPECT_EQ(call.message.str(), "Missing output target");
  WECallCtx slot;
  EXPECT_TRUE(execOf(job)->dumpMonitorInfo(&slot, nullptr, 0));
  EXPECT_EQ(slot.message.str(), "Missing output target");
}

}  // namespace
