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
  TextCursor(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}
  int next() override { return ++row_ < (int)rows_.size() ? 1 : 0; }
  int getColumnCount() override { return (int)columns_.size(); }
  VqbString getColumnName(int i) override { return VqbString(columns_[(size_t)i].c_str()); }
  VqbDatavar getValue(int i) override { return VqbDatavar::owning(rows_[(size_t)row_][(size_t)i].c_str()); }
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
  std::string calls;
  bool noColumns = false;
  bool fail = false;
  void release() override {}
  VqbString getLastError() override { return VqbString("the manager's own reason"); }
  RepositoryCursor* list(const std::string& call) {
    calls += call + ";";
    if (fail) return nullptr;
    if (noColumns) return new TextCursor({}, {});
    return new TextCursor({"ID", "NAME"}, {{"1", "one"}, {"2", "two"}});
  }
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
  RepositoryCursor* listRuleResults(int d, double s, double e) override {
    return list("30(" + std::to_string(d) + "," + std::to_string((int)s) + "," + std::to_string((int)e) + ")");
  }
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
};

class ObjectDouble final : public RepositoryObject {
 public:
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
  explicit RepositoryDouble(RepositoryResourceManager* manager) { adoptRepositoryObject(new ObjectDouble(manager)); }
};

std::string text(const char* component, int number) {
  return vqb_get_message(component, number, __FILE__, __LINE__).str();
}

TEST(ReposResources, WithoutAManagerEachFamilyGivesItsMessage) {
  RepositoryDouble r(nullptr);
  VqbDate d(1.0);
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
    SCOPED_TRACE(c.number);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(r.getLastError().str(), text(c.component, c.number));
  }
  EXPECT_NE(text("Monitor Exec", 3).find("resource manager"), std::string::npos);
}

TEST(ReposResources, ListsAreCopiedAndArgumentsPassedInTheManagersOrder) {
  ManagerDouble m;
  RepositoryDouble r(&m);
  DmonCursor* c = r.listDimensionRows(-1, VqbString("accuracy"));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getColumnName(1).str(), "NAME");
  ASSERT_EQ(c->next(), 1);
  EXPECT_EQ(c->getString(1).str(), "one");
  ASSERT_EQ(c->next(), 1);
  EXPECT_EQ(c->next(), 0);
  c->reset();
  EXPECT_EQ(c->next(), 1); /* a copy, read again */
  c->release();
  VqbDate from(10.0), to(17.0);
  for (DmonCursor* d : {r.listReportGroupMembers(4, -1), r.selectReportGroup(2, VqbString("")),
                        r.selectThreshold(-1, VqbString("x")), r.listReportGroupResults(1, from, to),
                        r.openAllResourceCursor(), r.openExecutionResourceCursor(9, -1), r.openResourceCursor()}) {
    ASSERT_NE(d, nullptr);
    d->release();
  }
  EXPECT_TRUE(r.callExecutionResourceEx(9, 3, VqbString("key"), VqbString("value"), 1));
  EXPECT_TRUE(r.callExecutionResource(9, 3, VqbString("key")));
  EXPECT_TRUE(r.callResource());
  EXPECT_EQ(m.calls, "31(-1,accuracy);32(-1,4);28(2,);33(-1,x);30(1,10,17);29;27(9,-1);26;"
                     "42(9,3,key,value,1);43(9,3,key);44;");
}

TEST(ReposResources, FailuresOfTheManagerAndOfTheCopy) {
  ManagerDouble m;
  RepositoryDouble r(&m);
  m.noColumns = true;
  EXPECT_EQ(r.selectThreshold(1, VqbString("")), nullptr);
  EXPECT_EQ(r.getLastError().str(), text("Monitor Exec", 484));
  /* the execution lists set no text on a failed copy */
  r.listDimensionRows(1, VqbString("")); /* sets 484 again */
  EXPECT_EQ(r.openExecutionResourceCursor(1, -1), nullptr);
  EXPECT_EQ(r.getLastError().str(), text("Monitor Exec", 484));
  m.noColumns = false;
  m.fail = true;
  EXPECT_EQ(r.listDimensionRows(1, VqbString("")), nullptr);
  EXPECT_EQ(r.getLastError().str(), "the manager's own reason");
  r.openResourceCursor();
  EXPECT_FALSE(r.callResource());
  EXPECT_EQ(r.getLastError().str(), "the manager's own reason");
}

}  // namespace
