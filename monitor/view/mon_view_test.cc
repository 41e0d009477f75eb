/* Tests of the view's forwarding operations: each answers its repository
** operation's cursor, or none with the repository's text in the session;
** the deletion of an execution; the object type names; and the view's
** life in its session. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"
#include "mon_repos_double_test.h"

namespace {

using V = std::vector<std::string>;

// Seeds one task with two executions and holds both the view and the repository behind it, so a
// test can put the same question to each and compare the answers.
class View : public AdminFile {
 protected:
  void SetUp() override {
    AdminFile::SetUp();
    view_ = session_->getView();
    ASSERT_NE(view_, nullptr);
    repo_ = session_->getRepository();
    // The clock is not replaced here; the two executions are dated one and two days before the
    // real time.
    double now = VqbDate().asDouble();
    // Each list in k_slots must find at least one row here, so removing an insert can break the
    // test of the lists. Only execution 10 has row log lines, a property and a resource entry;
    // execution 11 has just its trigger count.
    sql("INSERT INTO MJOB (JB_ID, JB_DESC, JB_CODE) VALUES (1, 'task', 'T1');"
        "INSERT INTO RULE (RU_ID, RU_DESC, RU_TYPE) VALUES (2, 'rule', 'ROW');"
        "INSERT INTO JBRUME (JB_ID, RU_ID, DIM_ID, THR_ID, WGHT) VALUES (1, 2, 2, 1, 1.0);"
        "INSERT INTO EXSRC (ES_ID, ES_DESC, ES_NAME) VALUES (6, 'src', 'S');"
        "INSERT INTO EXEC (EX_ID, JB_ID, EX_DATE, EX_DESC, ES_ID, EX_USER, GRP_ID, EX_RESLT, EX_NROWS) VALUES"
        " (10, 1, " + std::to_string(now - 1) + ", 'one', 6, 'u', 1, 'ok', 10),"
        " (11, 1, " + std::to_string(now - 2) + ", 'two', 6, 'u', 1, 'ok', 20);"
        "INSERT INTO TRIG (EX_ID, RU_ID, TR_CNT) VALUES (10, 2, 3), (11, 2, 4);"
        "INSERT INTO ROWLOG (RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA) VALUES (2, 10, 0, 0, 'a'), (2, 10, 1, 0, 'b');"
        "INSERT INTO EXPROP (EX_ID, RU_ID, PR_NAME, PR_VALUE) VALUES (10, 2, 'p', 'v');"
        "INSERT INTO EXRES (EX_ID, RS_ID, RS_KEY, RS_VALUE, RS_FLAG) VALUES (10, 1, 'k', 'v', 0);");
  }
  DmonView* view_ = nullptr;
  MonitorRepository* repo_ = nullptr;
};

// One operation of the view beside the repository call it must equal. The members are plain
// function pointers, so the lambdas cannot capture and their arguments are fixed in the table.
struct Slot {
  const char* name;
  DmonCursor* (*view)(DmonView*);
  DmonCursor* (*repository)(MonitorRepository*);
};

// Wide bounds, so that the executions dated from the real time fall between them. They stand at
// namespace scope because the lambdas of the table pass their addresses.
const VqbDate k_from(1.0), k_to(2958000.0);

// The table records how the view's names map to fewer repository operations. The "All" lists pass
// null for both dates, and the two history lists share one call whose last flag is false without a
// range and true with one. The plain lists of dashboards, dimensions and thresholds pass -1 and an
// empty name.
const Slot k_slots[] = {
    {"listExecutions", [](DmonView* v) { return v->listExecutions(&k_from, &k_to, 1, true); },
     [](MonitorRepository* r) { return r->listExecutions(&k_from, &k_to, 1, true); }},
    {"listAllExecutions", [](DmonView* v) { return v->listAllExecutions(-1, false); },
     [](MonitorRepository* r) { return r->listExecutions(nullptr, nullptr, -1, false); }},
    {"listExecutionsBySource", [](DmonView* v) { return v->listExecutionsBySource(6, &k_from, nullptr); },
     [](MonitorRepository* r) { return r->listExecutionsOfExecSource(6, &k_from, nullptr); }},
    {"listAllExecutionsBySource", [](DmonView* v) { return v->listAllExecutionsBySource(6); },
     [](MonitorRepository* r) { return r->listExecutionsOfExecSource(6, nullptr, nullptr); }},
    {"listExecutionsByGroup", [](DmonView* v) { return v->listExecutionsByGroup(1, nullptr, &k_to); },
     [](MonitorRepository* r) { return r->listExecutionsOfReportGroup(1, nullptr, &k_to); }},
    {"listTriggerCounts", [](DmonView* v) { return v->listTriggerCounts(10); },
     [](MonitorRepository* r) { return r->listTriggerCounts(10); }},
    {"listExecutionHistory", [](DmonView* v) { return v->listExecutionHistory(true); },
     [](MonitorRepository* r) { return r->listExecutionHistory(nullptr, nullptr, true, false); }},
    {"listExecutionHistoryInRange", [](DmonView* v) { return v->listExecutionHistoryInRange(&k_from, &k_to, false); },
     [](MonitorRepository* r) { return r->listExecutionHistory(&k_from, &k_to, false, true); }},
    {"listExecutionEntries", [](DmonView* v) { return v->listExecutionEntries(10, -1); },
     [](MonitorRepository* r) { return r->openExecutionResourceCursor(10, -1); }},
    {"listReportGroups", [](DmonView* v) { return v->listReportGroups(); },
     [](MonitorRepository* r) { return r->selectReportGroup(-1, VqbString("")); }},
    {"listDimensions", [](DmonView* v) { return v->listDimensions(); },
     [](MonitorRepository* r) { return r->listDimensionRows(-1, VqbString("")); }},
    {"listThresholds", [](DmonView* v) { return v->listThresholds(); },
     [](MonitorRepository* r) { return r->selectThreshold(-1, VqbString("")); }},
    {"listTasksOfThreshold", [](DmonView* v) { return v->listTasksOfThreshold(1); },
     [](MonitorRepository* r) { return r->listTasksOfThreshold(1); }},
    {"listResourceEntries", [](DmonView* v) { return v->listResourceEntries(); },
     [](MonitorRepository* r) { return r->openAllResourceCursor(); }},
    {"listTasksOfDimension", [](DmonView* v) { return v->listTasksOfDimension(2); },
     [](MonitorRepository* r) { return r->listTasksOfDimension(2); }},
    {"listRulesOfDimension", [](DmonView* v) { return v->listRulesOfDimension(2); },
     [](MonitorRepository* r) { return r->listRulesOfDimension(2); }},
};

TEST_F(View, EveryListAnswersItsRepositoryCursor) {
  for (const Slot& slot : k_slots) {
    DmonCursor* mine = slot.view(view_);
    ASSERT_NE(mine, nullptr) << slot.name << ": " << session_->getLastError().c_str();
    // The column names are copied before read() is given the cursor, and the repository's own
    // cursor is opened only after the view's has been read.
    V header;
    for (int i = 0; i < mine->getColumnCount(); i++) header.push_back(mine->getColumnName(i).str());
    V got = read(mine);
    DmonCursor* theirs = slot.repository(repo_);
    ASSERT_NE(theirs, nullptr) << slot.name;
    V expected;
    for (int i = 0; i < theirs->getColumnCount(); i++) expected.push_back(theirs->getColumnName(i).str());
    EXPECT_EQ(header, expected) << slot.name;
    EXPECT_EQ(got, read(theirs)) << slot.name;
    // Two empty lists would compare equal, so without this check a slot could pass without having
    // compared a single row.
    EXPECT_FALSE(got.empty()) << slot.name << " has rows in this repository";
  }
}

/* A repository whose every statement fails with a text, and which has no
** resource manager. */
class FailingRepository final : public MonReposDouble {
 public:
  DmonCursor* openQuery(bool, const VqbString&, int, ...) override {
    lastError_ = "the statement failed";
    return nullptr;
  }
  bool execute(bool, const VqbString&, int*, int, ...) override {
    lastError_ = "the statement failed";
    return false;
  }
  bool queryInt(bool, const VqbString&, int*, int, ...) override {
    lastError_ = "the statement failed";
    return false;
  }
};

// Uses a session of its own and not the View fixture, because the repository has to be replaced
// before the session opens it.
TEST(ViewFailures, EveryOperationAnswersNoneWithTheRepositorysText) {
  MonRepositoryOpener kept = DmonSessionImpl::opener;
  // The opener ignores its arguments, so the file name "any" is never looked at. It is a static
  // pointer shared by all sessions, which is why the old one goes back as soon as the session is
  // open.
  DmonSessionImpl::opener = [](int, const VqbString&, const VqbString&, VqbString&) -> MonitorRepository* {
    return new FailingRepository();
  };
  DmonSessionImpl* session = static_cast<DmonSessionImpl*>(createDmonSession());
  ASSERT_TRUE(session->openSqliteFile(VqbString("any")));
  DmonSessionImpl::opener = kept;
  DmonView* view = session->getView();
  ASSERT_NE(view, nullptr);
  MonitorRepository* repo = session->getRepository();
  for (const Slot& slot : k_slots) {
    // With the text emptied first, what is found afterwards must come from this call; it has to be
    // the repository's text, word for word.
    session->setLastError(VqbString(""));
    EXPECT_EQ(slot.view(view), nullptr) << slot.name;
    EXPECT_FALSE(session->getLastError().isEmpty()) << slot.name;
    EXPECT_EQ(session->getLastError(), repo->getLastError()) << slot.name;
  }
  // These operations report failure in different ways: false, a null cursor or a count of 0. Each
  // lambda turns its own way into one bool, true when the call failed.
  struct Call {
    const char* name;
    bool (*failed)(DmonView*);
  } calls[] = {
      {"writeExecutionEntry",
       [](DmonView* v) { return !v->writeExecutionEntry(10, 1, VqbString("k"), VqbString("v"), true); }},
      {"removeExecutionEntry", [](DmonView* v) { return !v->removeExecutionEntry(10, 1, VqbString("k")); }},
      {"getRowLog", [](DmonView* v) { return v->getRowLog(10, -1, -1, -1, true) == nullptr; }},
      {"deleteExecution", [](DmonView* v) { return v->deleteExecution(10) == 0; }},
      {"listReportGroupData", [](DmonView* v) { return v->listReportGroupData(1, -1, -1, -1, false) == nullptr; }},
  };
  for (const Call& call : calls) {
    session->setLastError(VqbString(""));
    EXPECT_TRUE(call.failed(view)) << call.name;
    // Looser than for the lists above: some text must be there, but it need not equal the
    // repository's.
    EXPECT_FALSE(session->getLastError().isEmpty()) << call.name;
  }
  session->close();
}

TEST_F(View, ExecutionEntriesAreWrittenAndRemoved) {
  ASSERT_TRUE(view_->writeExecutionEntry(11, 2, VqbString("key"), VqbString("value"), true));
  // The flag passed as true comes back as the 1 in the last column.
  EXPECT_EQ(read(view_->listExecutionEntries(11, 2)), V{"11|2|key|value|1"});
  ASSERT_TRUE(view_->removeExecutionEntry(11, 2, VqbString("key")));
  // SetUp gives execution 11 no entries, so the list is empty again once this one is gone.
  EXPECT_EQ(read(view_->listExecutionEntries(11, 2)), V{});
}

TEST_F(View, DeletingAnExecutionRemovesItsRowLogTriggerCountsAndRow) {
  // Here 1 means deleted, where the failing repository above gets 0.
  EXPECT_EQ(view_->deleteExecution(10), 1) << session_->getLastError().c_str();
  // ROWLOG can be counted as a whole because only execution 10 had lines in it. The trigger counts
  // are narrowed to execution 10, since execution 11 keeps its own, and the final 1 is execution
  // 11 still in EXEC.
  EXPECT_EQ(rows("SELECT (SELECT COUNT(*) FROM ROWLOG), (SELECT COUNT(*) FROM TRIG WHERE EX_ID = 10),"
                 " (SELECT COUNT(*) FROM EXEC WHERE EX_ID = 10), (SELECT COUNT(*) FROM EXEC)"),
            V{"0|0|0|1"});
}

// A number outside 0 to 2, on either side, gives an empty name and not a failure.
TEST_F(View, ObjectTypeNames) {
  struct Case {
    int type;
    const char* name;
  } cases[] = {{0, "Dashboard"}, {1, "Dimension"}, {2, "Task"}, {3, ""}, {-1, ""}};
  for (const Case& c : cases) EXPECT_EQ(view_->getObjectTypeName(c.type).str(), c.name) << c.type;
}

TEST_F(View, TheViewLivesAsLongAsItsSession) {
  // Asking again returns the same object as in SetUp; the session does not make a new view for
  // each call.
  EXPECT_EQ(session_->getView(), view_);
  /* closing with the view and the facade alive takes both down (the leak
  ** check of the sanitizers sees the rest) */
  session_->close();
  // The pointer is dead after close(), and view_ with it, so the fixture must not be left holding
  // a session that is gone.
  session_ = nullptr;
}

}  // namespace
