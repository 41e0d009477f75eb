/*
** Tests of the work-table helpers on a real work-table manager: cursors,
** value tables and mappings into work tables and back, the column type,
** and what a failure leaves in the manager.
*/
#include <gtest/gtest.h>

#include "base_defval.h"
#include "flowbase.h"
#include "../testing/job_fixture.h"
#include "we_exec.h"
#include "worktable.h"
#include "wt_helpers.h"

namespace {

// Each test builds a source (a resident cursor, a value table or a mapping), hands it to a helper
// with the shared manager and call context, and passes the URI or name it gets back to rowsOf.
// That reads the table through the manager's own cursor, so the checks cover the stored columns,
// type codes and rows, not just the helper's answer. Calls expected to fail get a WECallCtx of
// their own, which keeps their failure out of the shared ctx that later calls use.
class WtHelpersTest : public JobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    manager = makeWorkTableManager("wthelpers", nullptr);
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp has failed, so manager can still be null
    // here.
    if (manager != nullptr) manager->release();
    JobFixture::TearDown();
  }
  /* The rows of a table as "a|b;c|d". */
  std::string rowsOf(const VqbString& uri) {
    VqbString error;
    VqWorkTableCursor* rows = manager->openCursor(uri.c_str(), 0, &error);
    // The error text equals no expected table, so a failed open shows its reason in the failing
    // comparison.
    if (rows == nullptr) return "<none: " + error.str() + ">";
    std::string out;
    for (int i = 0; i < rows->columnCount(); i++) {
      VqbString name;
      int type = 0;
      rows->describeColumn(i, &name, &type);
      // The header comes before the rows: columns A and B of type code 4 give "A/4,B/4".
      out += (i ? "," : "") + name.str() + "/" + std::to_string(type);
    }
    std::vector<VqbDatavar> cells((size_t)rows->columnCount());
    // Any answer but 1 stops the loop, so a read error shows up as missing rows.
    while (rows->fetch(cells.data()) == 1) {
      out += ";";
      // A cell with null text prints as nothing, so null and empty cells look the same here.
      for (size_t i = 0; i < cells.size(); i++) out += (i ? "|" : "") + std::string(cells[i].text() ? cells[i].text() : "");
    }
    rows->close();
    return out;
  }
  ResidentCursor* cursor(std::initializer_list<const char*> columns) {
    ResidentCursor* made = createResidentCursor();
    for (const char* c : columns) made->addColumn(VqbString(c));
    return made;
  }

  VqWorkTableManager* manager = nullptr;
};

/* A cursor whose next fails after the given number of rows. */
class FailingCursor final : public WECursor {
 public:
  // The private destructor forces instances onto the heap, to be ended by release.
  explicit FailingCursor(int rows) : rows_(rows) {}
  void getLastError(VqbString& text) override { text = "broken"; }
  void release() override { delete this; }
  // With rows_ at 2, the calls answer 1, 1 and then 2; at_ is then also the number of the current
  // row, counted from 1.
  int next() override { return ++at_ <= rows_ ? 1 : 2; }
  int getColumnCount() override { return 1; }
  void getColumnName(VqbString& text, int) override { text = "N"; }
  void getValue(VqbString& text, int) override { text.format("r%d", at_); }
  bool getRowCount(int&) override { return false; }
  bool reserved7() override { return true; }
  bool reset() override { return false; }

 private:
  ~FailingCursor() = default;
  int rows_;
  int at_ = 0;
};

TEST_F(WtHelpersTest, CursorsBecomeWorkTables) {
  ResidentCursor* empty = cursor({"A", "B"});
  VqbString uri;
  ASSERT_TRUE(copyCursorToWorkTable(&ctx, manager, empty, uri)) << ctx.message.c_str();
  EXPECT_EQ(rowsOf(uri), "A/4,B/4");
  ResidentCursor* full = cursor({"A", "B"});
  for (int r = 0; r < 3; r++) {
    int row = full->addRow();
    full->setValue(0, row, VqbString(std::to_string(r).c_str()));
    // Row 1 leaves its second cell unset, which must come back as "1|" without shifting the other
    // cells.
    if (r != 1) full->setValue(1, row, VqbString("x"));
  }
  ASSERT_TRUE(copyCursorToWorkTable(&ctx, manager, full, uri));
  EXPECT_EQ(rowsOf(uri), "A/4,B/4;0|x;1|;2|x");
  // The helper leaves the cursors to the caller, so they are released here, after the copies.
  empty->release();
  full->release();
  /* a failing next ends the rows as the end does */
  FailingCursor* failing = new FailingCursor(2);
  ASSERT_TRUE(copyCursorToWorkTable(&ctx, manager, failing, uri));
  EXPECT_EQ(rowsOf(uri), "N/4;r1;r2");
  failing->release();
}

TEST_F(WtHelpersTest, ValueTablesBothWays) {
  ImplWEJobDefaultValue* jobValue = job->createDefaultValue(&ctx, "JV");
  jobValue->setType(&ctx, 1);
  jobValue->addColumn(&ctx, "K");
  jobValue->addColumn(&ctx, "V");
  jobValue->addRow(&ctx);
  jobValue->setValue(&ctx, "k1", 0, 0);
  // The column index comes before the row index: "v1" goes to column 1 of row 0.
  jobValue->setValue(&ctx, "v1", 1, 0);
  VqbString uri;
  ASSERT_TRUE(copyValueTableToWorkTable(&ctx, manager, jobValue, uri));
  EXPECT_EQ(rowsOf(uri), "K/4,V/4;k1|v1");
  WEJobNodeImpl* n = node("DATAFLOW", "N1");
  ImplWEJobNodeDefaultValue* nodeValue = n->createDefaultValue(&ctx, "NV");
  nodeValue->setType(&ctx, 1);
  // The target starts with a column and a row of its own, so the copy must replace them and not
  // append.
  nodeValue->addColumn(&ctx, "OLD");
  nodeValue->addRow(&ctx);
  ASSERT_TRUE(copyWorkTableToValueTable(&ctx, manager, uri.c_str(), nodeValue->table));
  EXPECT_EQ(nodeValue->getColumnCount(), 2);
  EXPECT_EQ(nodeValue->table.getColumnHeader(1).str(), "V");
  EXPECT_EQ(nodeValue->getRowCount(), 1);
  EXPECT_EQ(nodeValue->table.getValue(1, 0).str(), "v1");
  /* a table without rows gives the columns only */
  ImplWEJobNodeDefaultValue* columnsOnly = n->createDefaultValue(&ctx, "CO");
  columnsOnly->setType(&ctx, 1);
  columnsOnly->addColumn(&ctx, "ONLY");
  ASSERT_TRUE(copyValueTableToWorkTable(&ctx, manager, columnsOnly, uri));
  // nodeValue still holds K, V and one row; a source without rows must clear that row too.
  ASSERT_TRUE(copyWorkTableToValueTable(&ctx, manager, uri.c_str(), nodeValue->table));
  EXPECT_EQ(nodeValue->getColumnCount(), 1);
  EXPECT_EQ(nodeValue->getRowCount(), 0);
  /* a table that is not there */
  WECallCtx missing;
  EXPECT_FALSE(copyWorkTableToValueTable(&missing, manager, "WT_nothere", nodeValue->table));
  EXPECT_TRUE(missing.failed);
}

TEST_F(WtHelpersTest, MappingsAndTheDiscoveryForms) {
  WEJobNodeImpl* n = node("DATAFLOW", "N1");
  ImplWEJobNodeMapping* mapping = n->createMapping(&ctx, "M");
  mapping->setMappingType(&ctx, 1);
  mapping->addColumnMapping(&ctx, "s1", "t1");
  mapping->addColumnMapping(&ctx, "s2", "t2");
  VqbString uri, name;
  ASSERT_TRUE(createMappedWorkTable(&ctx, manager, mapping, uri));
  EXPECT_EQ(rowsOf(uri), "t1/4,t2/4");
  ASSERT_TRUE(makeWorkTableFromMapping(&ctx, manager, mapping, name));
  // Only the prefix of the generated name is compared.
  EXPECT_EQ(name.str().substr(0, 3), "WT_");
  ImplWEJobNodeDefaultValue* value = n->createDefaultValue(&ctx, "T");
  value->setType(&ctx, 1);
  value->addColumn(&ctx, "C");
  ASSERT_TRUE(makeWorkTableFromValue(&ctx, manager, value, name));
  // openCursor is given the bare name here, where the other checks give it a URI.
  EXPECT_EQ(rowsOf(name), "C/4");
}

TEST_F(WtHelpersTest, FailuresReportThroughTheContext) {
  VqbString uri, name;
  ResidentCursor* rows = cursor({"A"});
  WECallCtx noManager;
  EXPECT_FALSE(copyCursorToWorkTable(&noManager, nullptr, rows, uri));
  EXPECT_TRUE(noManager.failed);
  rows->release();
  WECallCtx noCursor;
  EXPECT_FALSE(copyCursorToWorkTable(&noCursor, manager, nullptr, uri));
  EXPECT_TRUE(noCursor.failed);
  WEJobNodeImpl* n = node("DATAFLOW", "N1");
  ImplWEJobNodeDefaultValue* value = n->createDefaultValue(&ctx, "T");
  WECallCtx discovery;
  EXPECT_FALSE(makeWorkTableFromValue(&discovery, nullptr, value, name));
  // The expected text is built from the message number, so the test holds no copy of the wording.
  EXPECT_EQ(discovery.message.str(), message(1512));
  WECallCtx badUri;
  EXPECT_FALSE(copyWorkTableToValueTable(&badUri, manager, "other:x", value->table));
  EXPECT_TRUE(badUri.failed);
}

}  // namespace
