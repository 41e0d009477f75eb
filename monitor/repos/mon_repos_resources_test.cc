/* The forwarders to the resource manager on a repository double with a
** manager double: the messages without a manager, the copy of a list, a
** list without columns, the order of the member arguments, and the
** manager's own text after none or false. */
#include <stdarg.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mon_repos_double_test.h"

namespace {

/* A manager cursor of fixed columns and rows of texts. */
class TextCursor final : public RepositoryCursor {
 public:
  // Each row needs as many texts as there are columns, since getValue indexes a row without a
  // check. Empty columns make a list that MrCacheCursor does not load.
  TextCursor(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}
  // The row number starts at -1 and is raised first, so two rows answer 1, 1, 0. There is no way
  // back in this cursor, which is why a second reading in the tests proves that the rows were
  // copied.
  int next() override { return ++row_ < (int)rows_.size() ? 1 : 0; }
  int getColumnCount() override { return (int)columns_.size(); }
  VqbString getColumnName(int i) override { return VqbString(columns_[(size_t)i].c_str()); }
  // Valid only after next() has answered 1; before the first call row_ is still -1.
  VqbDatavar getValue(int i) override { return VqbDatavar::owning(rows_[(size_t)row_][(size_t)i].c_str()); }
  // The cursor deletes itself, so it must be made with new and released once. The private
  // destructor keeps a test from putting one on the stack.
  void release() override { delete this; }

 private:
  ~TextCursor() override = default;
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
  int row_ = -1;
};

/* Records the calls; answers what the test sets. */
class ManagerDouble final : public RepositoryResourceManager {
 public:
  // One string for all calls, each ended by a semicolon. Comparing it whole checks the order of
  // calls and the absence of extra ones along with the arguments.
  std::string calls;
  // The three switches steer list() in a fixed order of precedence: fail, then noColumns, then
  // emptyLists. Only fail also turns the bool operations to false.
  bool noColumns = false;
  bool fail = false;
  bool emptyLists = false;
  // Does nothing because the tests keep the manager as a local variable; deleting it here would
  // end an object that was not made with new.
  void release() override {}
  // A text that no message number produces, so a test can tell the manager's reason from one of
  // the repository's own.
  VqbString getLastError() override { return VqbString("the manager's own reason"); }
  // The call is recorded before the switches are read, so a failing operation shows up in calls as
  // well.
  RepositoryCursor* list(const std::string& call) {
    calls += call + ";";
    if (fail) return nullptr;
    if (noColumns) return new TextCursor({}, {});
    if (emptyLists) return new TextCursor({"ID", "NAME"}, {});
    // The default answer has two rows whatever the filter was. Every name thus looks taken to an
    // insert, which is why the tests of successful inserts set emptyLists.
    return new TextCursor({"ID", "NAME"}, {{"1", "one"}, {"2", "two"}});
  }
  // The number in front of each recorded call is a fixed tag that tells the operations apart in
  // the expected strings.
  RepositoryCursor* listKinds() override { return list("26"); }
  RepositoryCursor* listExecutionResults(int e, int id) override {
    return list("27(" + std::to_string(e) + "," + std::to_string(id) + ")");
  }
  RepositoryCursor* listDashboards(int id, const VqbString& f) override {
    return list("28(" + std::to_string(id) + "," + f.str() + ")");
  }
  RepositoryCursor* listDimensions(int id, const VqbString& f) override {
    return list("31(" + std::to_string(id) + "," + f.str() + ")");
  }
  RepositoryCursor* listThresholds(int id, const VqbString& f) override {
    return list("33(" + std::to_string(id) + "," + f.str() + ")");
  }
  RepositoryCursor* listAllExecutionResults() override { return list("29"); }
  // The two dates are cut to whole numbers to keep the expected text short, so 10.0 and 17.0 are
  // recorded as 10 and 17.
  RepositoryCursor* listRuleResults(int d, double s, double e) override {
    return list("30(" + std::to_string(d) + "," + std::to_string((int)s) + "," + std::to_string((int)e) + ")");
  }
  // The parameters are recorded in the order received. A swap in listReportGroupMembers would
  // therefore turn 32(-1,4) into 32(4,-1).
  RepositoryCursor* listMembers(int a, int b) override {
    return list("32(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  bool writeExecutionResult(int e, int id, const VqbString& k, const VqbString& v, int f) override {
    calls += "42(" + std::to_string(e) + "," + std::to_string(id) + "," + k.str() + "," + v.str() + "," +
             std::to_string(f) + ");";
    return !fail;
  }
  bool removeExecutionResult(int e, int id, const VqbString& k) override {
    calls += "43(" + std::to_string(e) + "," + std::to_string(id) + "," + k.str() + ");";
    return !fail;
  }
  bool hasBuiltInRows() override {
    calls += "44;";
    return !fail;
  }
  bool checkTables() override {
    calls += "11;";
    return !fail;
  }
  // Shared by the create, update and delete operations: records the finished text and answers
  // false only while fail is set.
  bool answer(const std::string& call) {
    calls += call + ";";
    return !fail;
  }
  // Writes the count and then every level as name[low-high]value. Two levels give
  // 2,low[10.1-20]1,high[20-40.1]2, where the added 0.1 of an inclusive bound can be seen
  // directly.
  static std::string levels(int n, const VqbString* names, const double* lows, const double* highs,
                            const int* values) {
    std::string out = std::to_string(n);
    char buf[64];
    for (int k = 0; k < n; k++) {
      // The %g form drops trailing zeros, so the bound 20.0 appears as 20. The buffer bounds each
      // level to 63 characters, enough for the short names used here.
      snprintf(buf, sizeof buf, ",%s[%g-%g]%d", names[k].c_str(), lows[k], highs[k], values[k]);
      out += buf;
    }
    return out;
  }
  bool createDashboard(const VqbString& n, const VqbString& d, int i, int h, int t, double date,
                       const VqbString& u, const VqbString& uu, int f, int* id) override {
    // Each create gives back an id of its own, 40, 41 or 42, so a test sees which operation filled
    // the variable. An id that stayed at -1 shows that no create was reached.
    if (id != nullptr) *id = 40;
    char buf[64];
    snprintf(buf, sizeof buf, "%g", date);
    return answer("12(" + n.str() + "," + d.str() + "," + std::to_string(i) + "," + std::to_string(h) + "," +
                  std::to_string(t) + "," + buf + "," + u.str() + "," + uu.str() + "," + std::to_string(f) + ")");
  }
  bool createDimension(const VqbString& n, const VqbString& d, const VqbString& u, const VqbString& uu, int f,
                       int* id) override {
    if (id != nullptr) *id = 41;
    return answer("13(" + n.str() + "," + d.str() + "," + u.str() + "," + uu.str() + "," + std::to_string(f) + ")");
  }
  bool createMember(int g, int d, int t, double w) override {
    char buf[32];
    // The weight is formatted with %g, so 0.25 is recorded as it is written in the test.
    snprintf(buf, sizeof buf, "%g", w);
    return answer("14(" + std::to_string(g) + "," + std::to_string(d) + "," + std::to_string(t) + "," + buf + ")");
  }
  // Only the name and the levels are recorded; description, user, uuid and folder are left unnamed
  // and no test can see them in this call.
  bool createThreshold(const VqbString& n, const VqbString&, const VqbString&, const VqbString&, int, int count,
                       const VqbString* names, const double* lows, const double* highs, const int* values,
                       int* id) override {
    if (id != nullptr) *id = 42;
    return answer("15(" + n.str() + "," + levels(count, names, lows, highs, values) + ")");
  }
  // Records the id and the name alone, so the expected string says nothing about the remaining
  // arguments of a dashboard update.
  bool updateDashboard(int id, const VqbString& n, const VqbString&, int, int, int, double, const VqbString&,
                       int) override {
    return answer("45(" + std::to_string(id) + "," + n.str() + ")");
  }
  bool updateDimension(int id, const VqbString& n, const VqbString& d, const VqbString& u, int f) override {
    return answer("47(" + std::to_string(id) + "," + n.str() + "," + d.str() + "," + u.str() + "," +
                  std::to_string(f) + ")");
  }
  // Uses the same level text as the create, which lets one pair of levels prove the conversion on
  // both paths.
  bool updateThreshold(int id, const VqbString& n, const VqbString&, const VqbString&, int, int count,
                       const VqbString* names, const double* lows, const double* highs, const int* values) override {
    return answer("51(" + std::to_string(id) + "," + n.str() + "," + levels(count, names, lows, highs, values) + ")");
  }
  bool deleteDashboard(int id, int a, int b) override {
    return answer("46(" + std::to_string(id) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  bool deleteDimension(int id, int a, int b) override {
    return answer("48(" + std::to_string(id) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  bool deleteThreshold(int id, int a, int b) override {
    return answer("52(" + std::to_string(id) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  bool deleteMember(int g, int d) override { return answer("50(" + std::to_string(g) + "," + std::to_string(d) + ")"); }
};

class ObjectDouble final : public RepositoryObject {
 public:
  // The manager is borrowed: release() deletes this object and leaves the manager alone. A null
  // manager is allowed and produces the case without a manager.
  explicit ObjectDouble(RepositoryResourceManager* manager) : manager_(manager) {}
  const VqbString& getPath() override { return path_; }
  RepositoryResourceManager* getResourceManager() override { return manager_; }
  int getMaxTextLength() override { return 100; }
  void release() override { delete this; }

 private:
  ~ObjectDouble() override = default;
  RepositoryResourceManager* manager_;
  VqbString path_ = "";
};

/* A repository without SQL that adopts a repository object double. */
class RepositoryDouble final : public MonReposDouble {
 public:
  // The object is made with new because it ends itself in release(). In the tests the manager
  // double is declared before the repository, so it is destroyed after it and the pointer stays
  // valid throughout.
  explicit RepositoryDouble(RepositoryResourceManager* manager) { adoptRepositoryObject(new ObjectDouble(manager)); }
};

// Expected texts come from the same lookup as the real ones, so the tests compare component and
// number without repeating any wording. File and line differ from those in the repository, hence
// the comparison needs texts that do not contain them.
std::string text(const char* component, int number) {
  return vqb_get_message(component, number, __FILE__, __LINE__).str();
}

TEST(ReposResources, WithoutAManagerEachFamilyGivesItsMessage) {
  RepositoryDouble r(nullptr);
  // The date only fills the arguments of listReportGroupResults; without a manager it is not used.
  VqbDate d(1.0);
  // Every entry reduces its call to a bool, so cursor and bool methods run through the same loop.
  // For a cursor, true would mean that a list came back.
  struct {
    std::function<bool()> call;
    const char* component;
    int number;
  } cases[] = {
      {[&] { return r.listDimensionRows(-1, VqbString("")) != nullptr; }, "Monitor Exec", 3},
      {[&] { return r.selectReportGroup(-1, VqbString("")) != nullptr; }, "Monitor Exec", 3},
      {[&] { return r.selectThreshold(-1, VqbString("")) != nullptr; }, "Monitor Exec", 3},
      {[&] { return r.listReportGroupMembers(1, -1) != nullptr; }, "Monitor Exec", 3},
      {[&] { return r.listReportGroupResults(1, d, d) != nullptr; }, "Monitor Exec", 3},
      {[&] { return r.openAllResourceCursor() != nullptr; }, "Monitor Exec", 3},
      {[&] { return r.openExecutionResourceCursor(1, -1) != nullptr; }, MON_REPOS_COMPONENT, 497},
      {[&] { return r.openResourceCursor() != nullptr; }, MON_REPOS_COMPONENT, 497},
      {[&] { return r.callExecutionResourceEx(1, 2, VqbString("k"), VqbString("v"), 0); }, MON_REPOS_COMPONENT, 497},
      {[&] { return r.callExecutionResource(1, 2, VqbString("k")); }, MON_REPOS_COMPONENT, 497},
      {[&] { return r.callResource(); }, MON_REPOS_COMPONENT, 497},
  };
  for (auto& c : cases) {
    // Adds the expected message number to a failure, because the loop reports the same source line
    // for all entries.
    SCOPED_TRACE(c.number);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(r.getLastError().str(), text(c.component, c.number));
  }
  // Both sides of the loop's comparison come from one lookup, which would also agree on a useless
  // text. This line makes sure that message 3 really speaks of the resource manager.
  EXPECT_NE(text("Monitor Exec", 3).find("resource manager"), std::string::npos);
}

TEST(ReposResources, ListsAreCopiedAndArgumentsPassedInTheManagersOrder) {
  ManagerDouble m;
  RepositoryDouble r(&m);
  // The first call is made apart from the others, as its rows are read in detail.
  DmonCursor* c = r.listDimensionRows(-1, VqbString("accuracy"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getColumnName(1).str(), "NAME");
  ASSERT_EQ(c->next(), 1);
  EXPECT_EQ(c->getString(1).str(), "one");
  ASSERT_EQ(c->next(), 1);
  EXPECT_EQ(c->next(), 0);
  // The manager's cursor was released inside the call and cannot rewind, so rows after a reset can
  // only come from the copy.
  c->reset();
  EXPECT_EQ(c->next(), 1); /* a copy, read again */
  c->release();
  VqbDate from(10.0), to(17.0);
  // A braced list is evaluated from left to right, so the calls reach the manager in the order
  // written and the expected string can rely on it.
  for (DmonCursor* d : {r.listReportGroupMembers(4, -1), r.selectReportGroup(2, VqbString("")),
                        r.selectThreshold(-1, VqbString("x")), r.listReportGroupResults(1, from, to),
                        r.openAllResourceCursor(), r.openExecutionResourceCursor(9, -1), r.openResourceCursor()}) {
    ASSERT_NE(d, nullptr);
    // Each cursor belongs to the caller, even one whose rows are not read.
    d->release();
  }
  EXPECT_TRUE(r.callExecutionResourceEx(9, 3, VqbString("key"), VqbString("value"), 1));
  EXPECT_TRUE(r.callExecutionResource(9, 3, VqbString("key")));
  EXPECT_TRUE(r.callResource());
  // 32(-1,4) is the point of interest: the repository was called with dashboard 4 and dimension
  // -1, and the manager gets them reversed.
  EXPECT_EQ(m.calls, "31(-1,accuracy);32(-1,4);28(2,);33(-1,x);30(1,10,17);29;27(9,-1);26;"
                     "42(9,3,key,value,1);43(9,3,key);44;");
}

TEST(ReposResources, FailuresOfTheManagerAndOfTheCopy) {
  ManagerDouble m;
  RepositoryDouble r(&m);
  // The list exists but has no columns, so the manager succeeds and the copy fails. This separates
  // 484 from the manager's own reason.
  m.noColumns = true;
  EXPECT_EQ(r.selectThreshold(1, VqbString("")), nullptr);
  EXPECT_EQ(r.getLastError().str(), text("Monitor Exec", 484));
  /* the execution lists set no text on a failed copy */
  r.listDimensionRows(1, VqbString("")); /* sets 484 again */
  // Null comes back but the text is still the 484 of the call before. An execution list that wrote
  // a text of its own would change the next comparison.
  EXPECT_EQ(r.openExecutionResourceCursor(1, -1), nullptr);
  EXPECT_EQ(r.getLastError().str(), text("Monitor Exec", 484));
  m.noColumns = false;
  // From here the manager gives no list at all, and its text must replace the 484 that is still
  // set.
  m.fail = true;
  EXPECT_EQ(r.listDimensionRows(1, VqbString("")), nullptr);
  EXPECT_EQ(r.getLastError().str(), "the manager's own reason");
  // The result is dropped on purpose: with fail set it is null, so there is nothing to release.
  r.openResourceCursor();
  EXPECT_FALSE(r.callResource());
  EXPECT_EQ(r.getLastError().str(), "the manager's own reason");
}

TEST(ReposResources, WritesWithoutAManagerGiveMessageThree) {
  RepositoryDouble r(nullptr);
  VqbString n("n");
  VqbDate d(1.0);
  int id = -1;
  // All eleven writes go through resourceManagerOrFail, so one loop can expect the same number
  // from each.
  std::function<bool()> calls[] = {
      [&] { return r.insertDimension(n, n, n, n, 0, &id); },
      [&] { return r.insertReportGroup(n, n, 1, 1, 1, d, n, n, 0, &id); },
      [&] { return r.insertReportGroupMember(1, 2, 1, VqbReal(1.0)); },
      [&] { return r.insertThreshold(n, n, n, n, 0, {}, &id); },
      [&] { return r.deleteDimension(2, 0, 0); },
      [&] { return r.deleteReportGroup(2, 0, 0); },
      [&] { return r.deleteReportGroupMember(2, 3); },
      [&] { return r.deleteThreshold(2, 0, 0); },
      [&] { return r.updateDimension(2, n, n, n, 0); },
      [&] { return r.updateReportGroup(2, n, n, 1, 1, 1, d, n, 0); },
      [&] { return r.updateThreshold(2, n, n, n, 0, {}); },
  };
  for (auto& call : calls) {
    EXPECT_FALSE(call());
    EXPECT_EQ(r.getLastError().str(), text("Monitor Exec", 3));
  }
  // Three of the calls got the address of this variable; none may write to it when there is no
  // manager.
  EXPECT_EQ(id, -1);
  // The check of the tables stands outside the loop because it reports 497 where the writes report
  // 3.
  EXPECT_FALSE(r.checkResourceManager());
  EXPECT_EQ(r.getLastError().str(), text(MON_REPOS_COMPONENT, 497));
}

TEST(ReposResources, WritesReachTheManagerWithTheirValues) {
  ManagerDouble m;
  // Without rows each name is free. With the default two rows the inserts would stop at 1211
  // before reaching the manager.
  m.emptyLists = true;
  RepositoryDouble r(&m);
  std::vector<ThresholdLevel> levels(2);
  // The flags follow their bounds: 10 inclusive, 20 exclusive, then the level's value. The pair of
  // levels covers an inclusive and an exclusive case for both the low and the high bound.
  levels[0] = {VqbString("low"), 10, true, 20, false, 1};
  levels[1] = {VqbString("high"), 20, false, 40, true, 2};
  int id = -1;
  // The id is checked after this call and again after the dimension, where 42 has to change to 41
  // in the same variable.
  ASSERT_TRUE(r.insertThreshold(VqbString("t"), VqbString(""), VqbString(""), VqbString(""), 0, levels, &id));
  EXPECT_EQ(id, 42);
  ASSERT_TRUE(r.updateThreshold(5, VqbString("t"), VqbString(""), VqbString(""), 0, levels));
  ASSERT_TRUE(r.insertDimension(VqbString("d"), VqbString("desc"), VqbString("ann"), VqbString("u"), 3, &id));
  EXPECT_EQ(id, 41);
  ASSERT_TRUE(r.insertReportGroup(VqbString("g"), VqbString("x"), 7, 24, 1, VqbDate(2.5), VqbString("ann"),
                                  VqbString("u"), 0, &id));
  ASSERT_TRUE(r.insertReportGroupMember(40, 41, 1, VqbReal(0.25)));
  ASSERT_TRUE(r.updateDimension(41, VqbString("d"), VqbString("e"), VqbString("bob"), 3));
  ASSERT_TRUE(r.updateReportGroup(40, VqbString("g"), VqbString("x"), 7, 24, 1, VqbDate(2.5), VqbString("ann"), 0));
  ASSERT_TRUE(r.deleteDimension(41, 1, 9));
  ASSERT_TRUE(r.deleteReportGroup(40, 0, 9));
  ASSERT_TRUE(r.deleteThreshold(42, 1, 0));
  ASSERT_TRUE(r.deleteReportGroupMember(40, 41));
  ASSERT_TRUE(r.checkResourceManager());
  // Each insert or update of a named object is preceded by its listing with -1 and the name.
  // Members, deletes and the check of the tables have none, so a new listing on those paths would
  // break this comparison.
  EXPECT_EQ(m.calls,
            "33(-1,t);15(t,2,low[10.1-20]1,high[20-40.1]2);33(-1,t);51(5,t,2,low[10.1-20]1,high[20-40.1]2);"
            "31(-1,d);13(d,desc,ann,u,3);28(-1,g);12(g,x,7,24,1,2.5,ann,u,0);14(40,41,1,0.25);"
            "31(-1,d);47(41,d,e,bob,3);28(-1,g);45(40,g);48(41,1,9);46(40,0,9);52(42,1,0);50(40,41);11;");
  /* a manager that says no: its own text */
  m.fail = true;
  EXPECT_FALSE(r.deleteDimension(41, 1, 9));
  EXPECT_EQ(r.getLastError().str(), "the manager's own reason");
  EXPECT_FALSE(r.checkResourceManager());
  EXPECT_EQ(r.getLastError().str(), "the manager's own reason");
}

TEST(ReposResources, AnUpdateMayKeepItsOwnNameButNotTakeAnother) {
  ManagerDouble m; /* lists rows 1 "one" and 2 "two" */
  RepositoryDouble r(&m);
  // Row 1 matches "ONE" without regard to case but has the id being updated, and row 2 has another
  // name. The name is therefore free.
  EXPECT_TRUE(r.updateDimension(1, VqbString("ONE"), VqbString(""), VqbString(""), 0));
  // Row 2 matches "Two" and its id is not 1, so the name is taken.
  EXPECT_FALSE(r.updateDimension(1, VqbString("Two"), VqbString(""), VqbString(""), 0));
  EXPECT_EQ(r.getLastError().str(), text(MON_REPOS_COMPONENT, 1211));
  // The match is now in the first row, and the loop stops there. It also shows that thresholds
  // follow the same rule.
  EXPECT_FALSE(r.updateThreshold(2, VqbString("one"), VqbString(""), VqbString(""), 0, {}));
  EXPECT_EQ(r.getLastError().str(), text(MON_REPOS_COMPONENT, 1211));
  int id = -1;
  // An insert has no id to except, so any returned row refuses the name. The id then keeps its -1,
  // as the create is not called.
  EXPECT_FALSE(r.insertDimension(VqbString("one"), VqbString(""), VqbString(""), VqbString(""), 0, &id));
  EXPECT_EQ(r.getLastError().str(), text(MON_REPOS_COMPONENT, 1211));
  EXPECT_EQ(id, -1);
}

}  // namespace
