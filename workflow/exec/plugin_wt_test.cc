/* The work-table publisher and appender in real runs: what they copy and
** append, the job variable and output they leave, their status values,
** their failures, two publishers to one name at once, and a job that
** publishes, appends and reads the table through a mapping. */
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/exec_fixture.h"

namespace {

/* The status values a node reports, in order, as "key=value". */
class StatusLog final : public WEExecNodeStatusCB {
 public:
  bool onStatus(const VqbString&, unsigned, const VqbString& key, const VqbString& value) override {
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(key.str() + "=" + value.str());
    return true;
  }
  std::mutex lock;
  std::vector<std::string> seen;
};

class WorkTableNodes : public ExecFixture {
 protected:
  /* A run makes its own manager; with a key of the job's the new one has
  ** the store of the one the test writes into. */
  void SetUp() override {
    ExecFixture::SetUp();
    ASSERT_TRUE(job->setInput(&ctx, "WTMGR_KEY", "wtnodes"));
    ASSERT_TRUE(exec->createWorkTableManager(&ctx)) << ctx.message.c_str();
  }
  /* A work table of the manager with columns and rows; answers its name. */
  std::string makeTable(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    VqWorkTable* t = exec->getWorkTableManager()->createTable((int)columns.size());
    for (size_t i = 0; i < columns.size(); i++) t->setColumn((int)i, columns[i].c_str(), 4);
    for (const auto& row : rows) {
      std::vector<VqbDatavar> values;
      for (const std::string& cell : row) values.emplace_back(cell.c_str());
      t->appendRow(values.data());
    }
    t->finish();
    std::string name = t->name().str();
    t->release();
    return name;
  }
  /* A publisher of TABLE into JOBVARNAME. */
  WEJobNodeImpl* publisher(const char* id, const char* variable, const char* truncate,
                           WEJobNodeImpl* container = nullptr) {
    WEJobNodeImpl* n = node("WORKTABLEPUBLISHER", id, container);
    single(n, "JOBVARNAME", variable);
    single(n, "TRUNCATE", truncate);
    return n;
  }
  /* Runs, answers the completion's text ("" on success). */
  std::string run() {
    RunDone done;
    EXPECT_TRUE(runToEnd(&done)) << "the run did not end";
    return done.success ? "" : done.message;
  }
  /* The job variable's value and type. */
  std::string variable(const char* name, unsigned* type = nullptr) {
    VqbString value;
    unsigned t = 99;
    WECallCtx call;
    if (!exec->getJobVariable(&call, name, &value, &t)) return "(none)";
    if (type != nullptr) *type = t;
    return value.str();
  }
  /* Deletes a node and readies the execution for the next run. */
  void drop(const char* id) {
    WECallCtx call;
    ASSERT_TRUE(job->deleteNode(&call, id)) << call.message.c_str();
    ASSERT_TRUE(exec->reset(&call)) << call.message.c_str();
  }
  static std::string message2(int number, const char* a, const char* b) {
    WECallCtx expected;
    wf_message(&expected, __FILE__, __LINE__, number, a, b);
    return expected.message.str();
  }
};

TEST_F(WorkTableNodes, ThePublisherCopiesTheTableOrItsColumnsIntoAnOwnedVariable) {
  struct Case {
    const char* truncate;
    const char* copied;
  } cases[] = {{"0", "A|B;1|2;3|4;"}, {"1", "A|B;"}, {"yes", "A|B;1|2;3|4;"}};
  for (const Case& c : cases) {
    WEJobNodeImpl* n = publisher("pub", "GT", c.truncate);
    table(n, "TABLE", {"A", "B"}, {{"1", "2"}, {"3", "4"}});
    StatusLog status;
    ASSERT_TRUE(n->setStatusCallback(&ctx, &status));
    EXPECT_EQ(run(), "") << c.truncate;
    unsigned type = 0;
    std::string value = variable("GT", &type);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(value.rfind("WT_", 0), 0u) << "the variable names the table: " << value;
    EXPECT_EQ(tableText(value), c.copied) << c.truncate;
    EXPECT_EQ(execOf(n)->getPluginVariable("JOBVAR", &type, nullptr).str(), "GT");
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(status.seen, (std::vector<std::string>{"__OVERALL=Creating table", "__PCT_COMPLETE=0",
                                                     "__OVERALL=Global table published", "__PCT_COMPLETE=100",
                                                     "__OVERALL=", "__PCT_COMPLETE="}));
    /* owned: it goes with the variable even when work tables are kept */
    ASSERT_TRUE(exec->setKeepWorkTables(&ctx, true));
    ASSERT_TRUE(exec->removeGlobalWorkTable(&ctx, "GT"));
    EXPECT_FALSE(tableExists(value));
    ASSERT_TRUE(exec->setKeepWorkTables(&ctx, false));
    drop("pub");
  }
}

TEST_F(WorkTableNodes, ThePublisherReadsAWorkTableURIOrOpensANameThroughTheManager) {
  std::string source = makeTable({"C", "D"}, {{"x", "y"}});
  struct Case {
    std::string table;
    std::string copied; /* or the start of the failure */
    bool ok;
  } cases[] = {
      {source, "C|D;x|y;", true},
      {"vqwt:" + source + "?map=E:D", "E;y;", true},
      {"vqwt:" + source + "?count=0", "C|D;", true},
      {"http://x", "URI scheme http is not a work table scheme", false},
      {"WT_missing", "work table WT_missing does not exist", false},
  };
  for (const Case& c : cases) {
    WEJobNodeImpl* n = publisher("pub", "GT", "0");
    single(n, "TABLE", c.table.c_str(), 5); /* a type-5 value is taken as it is, as a table */
    std::string failure = run();
    if (c.ok) {
      EXPECT_EQ(failure, "") << c.table;
      EXPECT_EQ(tableText(variable("GT")), c.copied) << c.table;
    } else {
      EXPECT_NE(failure.find(c.copied), std::string::npos) << c.table << ": " << failure;
      EXPECT_EQ(variable("GT"), "(none)");
    }
    ASSERT_TRUE(exec->removeAllGlobalWorkTables(&ctx));
    drop("pub");
  }
  EXPECT_EQ(tableText(source), "C|D;x|y;") << "the source stays";
}

TEST_F(WorkTableNodes, InputsMissingOrOfTheWrongTypeFailTheRun) {
  std::string rows = makeTable({"A"}, {{"1"}});
  struct Case {
    const char* type;
    const char* jobvarname;  /* null: none */
    int jobvarType;
    const char* source;      /* TABLE or SOURCETABLE; null: none */
    int sourceType;
    const char* truncate;    /* publisher only; null: none */
    std::string failure;
  } cases[] = {
      {"WORKTABLEPUBLISHER", nullptr, 0, rows.c_str(), 5, "0", message(1663, "JOBVARNAME")},
      {"WORKTABLEPUBLISHER", "", 0, rows.c_str(), 5, "0", message(1663, "JOBVARNAME")},
      {"WORKTABLEPUBLISHER", rows.c_str(), 5, rows.c_str(), 5, "0", message2(1681, "JOBVARNAME", "String")},
      {"WORKTABLEPUBLISHER", "GT", 0, nullptr, 0, "0", message(1663, "TABLE")},
      {"WORKTABLEPUBLISHER", "GT", 0, rows.c_str(), 0, "0", message2(1681, "TABLE", "Table")},
      {"WORKTABLEPUBLISHER", "GT", 0, rows.c_str(), 5, "", message(1663, "TRUNCATE")},
      {"WORKTABLEPUBLISHER", "GT", 0, rows.c_str(), 5, nullptr, message(1663, "TRUNCATE")},
      {"WORKTABLEPUBLISHER", "GT", 0, rows.c_str(), 5, rows.c_str(), message2(1681, "TRUNCATE", "String")},
      {"WORKTABLEPUBLISHER", "a b", 0, rows.c_str(), 5, "0", "lock name"},
      {"WORKTABLEAPPENDER", nullptr, 0, rows.c_str(), 5, nullptr, message(1663, "JOBVARNAME")},
      {"WORKTABLEAPPENDER", rows.c_str(), 5, rows.c_str(), 5, nullptr, message2(1681, "JOBVARNAME", "String")},
      {"WORKTABLEAPPENDER", "GT", 0, nullptr, 0, nullptr, message(1663, "SOURCETABLE")},
      {"WORKTABLEAPPENDER", "GT", 0, "text", 0, nullptr, message2(1681, "SOURCETABLE", "Table")},
      {"WORKTABLEAPPENDER", "GT", 0, rows.c_str(), 5, nullptr, "Job variable GT not found"},
  };
  for (const Case& c : cases) {
    bool publishing = std::string(c.type) == "WORKTABLEPUBLISHER";
    WEJobNodeImpl* n = node(c.type, "wt");
    if (c.jobvarname != nullptr) single(n, "JOBVARNAME", c.jobvarname, c.jobvarType);
    if (c.source != nullptr) single(n, publishing ? "TABLE" : "SOURCETABLE", c.source, c.sourceType);
    if (c.truncate != nullptr) single(n, "TRUNCATE", c.truncate, c.truncate == rows.c_str() ? 5 : 0);
    std::string failure = run();
    EXPECT_NE(failure.find(c.failure), std::string::npos) << c.type << " expected " << c.failure << ": " << failure;
    EXPECT_EQ(execOf(n)->childSlot, 0);
    EXPECT_FALSE(exec->getWorkTableManager()->unlockName("GT")) << "the name is not left locked";
    drop("wt");
  }
}

TEST_F(WorkTableNodes, TheAppenderAddsRowsByColumnNameAndRefusesUnknownColumns) {
  std::string destination = makeTable({"A", "B"}, {{"1", "2"}});
  ASSERT_TRUE(exec->setJobVariable(&ctx, "GT", destination.c_str(), 1));
  WEJobNodeImpl* n = node("WORKTABLEAPPENDER", "app");
  single(n, "JOBVARNAME", "GT");
  table(n, "SOURCETABLE", {"B"}, {{"3"}});
  StatusLog status;
  ASSERT_TRUE(n->setStatusCallback(&ctx, &status));
  EXPECT_EQ(run(), "");
  EXPECT_EQ(tableText(destination), "A|B;1|2;|3;");
  EXPECT_EQ(status.seen, (std::vector<std::string>{"__OVERALL=Appending table", "__PCT_COMPLETE=0",
                                                   "__OVERALL=Data appended", "__PCT_COMPLETE=100",
                                                   "__OVERALL=", "__PCT_COMPLETE="}));
  drop("app");
  WEJobNodeImpl* bad = node("WORKTABLEAPPENDER", "app");
  single(bad, "JOBVARNAME", "GT");
  table(bad, "SOURCETABLE", {"Z"}, {{"9"}});
  EXPECT_NE(run().find("column Z is not in table " + destination), std::string::npos);
  EXPECT_EQ(tableText(destination), "A|B;1|2;|3;") << "nothing of a refused table is appended";
}

TEST_F(WorkTableNodes, TwoPublishersToOneNameInTwoBranchesBothSucceed) {
  vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 3);
  newLogLines();
  WEJobNodeImpl* fork = node("FORK", "fork");
  WEJobNodeImpl* first = publisher("first", "GT", "0", fork);
  table(first, "TABLE", {"FROM"}, {{"first"}});
  WEJobNodeImpl* second = publisher("second", "GT", "0", fork);
  table(second, "TABLE", {"FROM"}, {{"second"}});
  EXPECT_EQ(run(), "");
  for (WEJobNodeImpl* n : {first, second}) EXPECT_EQ(execOf(n)->state, 4u) << n->id().str();
  /* both stored the variable, one after the other: the later one replaced
  ** the earlier one and dropped its table */
  std::vector<std::string> stored;
  std::string lines = newLogLines();
  const std::string mark = "Setting job level variable: GT = ";
  for (size_t at = lines.find(mark); at != std::string::npos; at = lines.find(mark, at + 1)) {
    size_t end = lines.find_first_of("\r\n", at);
    stored.push_back(lines.substr(at + mark.size(), end - at - mark.size()));
  }
  ASSERT_EQ(stored.size(), 2u) << lines;
  EXPECT_NE(stored[0], stored[1]);
  EXPECT_FALSE(tableExists(stored[0]));
  EXPECT_EQ(variable("GT"), stored[1]);
  std::string text = tableText(stored[1]);
  EXPECT_TRUE(text == "FROM;first;" || text == "FROM;second;") << text;
  EXPECT_FALSE(exec->getWorkTableManager()->unlockName("GT"));
}

TEST_F(WorkTableNodes, AJobPublishesAppendsAndReadsTheTableThroughAMapping) {
  define("COUNT");
  WEJobNodeImpl* pub = publisher("pub", "GT", "0");
  table(pub, "TABLE", {"NAME", "OPERATION", "PARAMETER"}, {{"COUNT", "ASSIGN", "1"}});
  WEJobNodeImpl* app = job->createNode(&ctx, "WORKTABLEAPPENDER", "app");
  link(pub, app);
  single(app, "JOBVARNAME", "GT");
  table(app, "SOURCETABLE", {"NAME", "OPERATION", "PARAMETER"}, {{"COUNT", "ADD", "2"}, {"COUNT", "NOOP", ""}});
  WEJobNodeImpl* read = job->createNode(&ctx, "JOBVARIABLEMULTI", "read");
  link(app, read);
  ImplWEJobNodeMapping* mapping = read->createMapping(&ctx, "VARIABLES");
  mapping->setSource(&ctx, "GT");
  mapping->setMappingType(&ctx, 1);
  EXPECT_EQ(run(), "");
  unsigned type = 0;
  VqbString values = execOf(read)->getPluginVariable("VALUES", &type, nullptr);
  EXPECT_EQ(tableText(values.str()),
            "NAME|OPERATION|PARAMETER|VALUE;COUNT|ASSIGN|1|1;COUNT|ADD|2|3;COUNT|NOOP||3;");
  EXPECT_EQ(variable("COUNT"), "3");

  /* the host reads the final table through the execution */
  WECallCtx call;
  WECursor* cursor = exec->openWorkTableCursor(&call, variable("GT").c_str(), 0);
  ASSERT_NE(cursor, nullptr) << call.message.c_str();
  int rows = 0;
  ASSERT_TRUE(cursor->getRowCount(rows));
  EXPECT_EQ(rows, 3);
  std::string operations;
  while (cursor->next() == 1) {
    VqbString cell;
    cursor->getValue(cell, 1);
    operations += cell.str() + ";";
  }
  cursor->release();
  EXPECT_EQ(operations, "ASSIGN;ADD;NOOP;");
}

}  // namespace
