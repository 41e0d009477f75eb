/* The work-table cursor on a real work-table manager: the URI rules of its
** opening, rows, reset and the row count, with a stand-in source for a
** count beyond 32 bits. */
#include <string>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "impl_wt_cursor.h"
#include "we_exec.h"
#include "worktable.h"

namespace {

// Runs the cursor against tables created in a real manager, and against a substitute row source
// for cases a small table can't produce. The fixture makes a manager for each test; one helper
// builds a finished one-column table and returns its name, the other drains a cursor into one
// string. Cursors must be released before the test ends, because teardown releases the manager
// they depend on.
class WtCursor : public JobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    manager = makeWorkTableManager("wtcursor", nullptr);
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    // Teardown also runs when the setup assertion failed, so the manager may be null here.
    if (manager != nullptr) manager->release();
    JobFixture::TearDown();
  }
  /* A table of one column "C" with the given rows; its name. */
  std::string table(std::initializer_list<const char*> rows) {
    VqWorkTable* t = manager->createTable(1);
    t->setColumn(0, "C", 4);
    for (const char* row : rows) {
      VqbDatavar value(row);
      t->appendRow(&value);
    }
    t->finish();
    // The name is copied into a string first, because the table handle is released on the next
    // line. The table is later opened by this name alone.
    std::string name = t->name().str();
    t->release();
    return name;
  }
  static std::string rows(WECursor* cursor) {
    std::string text;
    // Any answer other than 1 ends the loop, so an error looks like the end of the rows here.
    while (cursor->next() == 1) {
      VqbString value;
      cursor->getValue(value, 0);
      text += value.str() + ";";
    }
    return text;
  }
  VqWorkTableManager* manager = nullptr;
};

TEST_F(WtCursor, OpensByTheUriRules) {
  std::string name = table({"a", "b"});
  // Each case pairs a text and number with the expected outcome. An empty failure text for a
  // refused case means only that some message must be present, not which one. The parameter "map"
  // has no value and gives message 29, while "color=red" has one and is refused later.
  struct Case {
    std::string text;
    unsigned number;
    bool opens;
    std::string failure;
  } cases[] = {
      {name, 0, true, ""},
      {"vqwt:" + name, 0, true, ""},
      {"vqwt:" + name, 1, true, ""},
      {"http://x", 1, false, message(1598, "http://x")},
      {"vqwt:" + name + "?map", 1, false, message(29, "Work table URI column")},
      {"vqwt:" + name + "?color=red", 1, false, ""},
      {"nothing", 0, false, ""},
  };
  for (const Case& c : cases) {
    WECallCtx ctx;
    WECursor* cursor = wtCursorOpen(&ctx, manager, c.text.c_str(), c.number);
    EXPECT_EQ(cursor != nullptr, c.opens) << c.text << " " << c.number;
    if (cursor != nullptr) {
      EXPECT_EQ(cursor->getColumnCount(), 1);
      VqbString column;
      cursor->getColumnName(column, 0);
      EXPECT_EQ(column.str(), "C");
      // Draining the cursor shows that the right table was opened, not just that some cursor came
      // back.
      EXPECT_EQ(rows(cursor), "a;b;");
      cursor->release();
    } else {
      EXPECT_FALSE(ctx.message.isEmpty()) << c.text;
      if (!c.failure.empty()) { EXPECT_EQ(ctx.message.str(), c.failure) << c.text; }
    }
  }
  /* N = 0 takes even another scheme as a bare name: the manager's refusal, not 1598 */
  WECallCtx ctx;
  EXPECT_EQ(wtCursorOpen(&ctx, manager, "http://x", 0), nullptr);
  EXPECT_NE(ctx.message.str(), message(1598, "http://x"));
}

TEST_F(WtCursor, RowsResetAndCount) {
  WECallCtx ctx;
  WECursor* empty = wtCursorOpen(&ctx, manager, table({}).c_str(), 0);
  ASSERT_NE(empty, nullptr) << ctx.message.c_str();
  EXPECT_EQ(empty->next(), 0);
  empty->release();

  WECursor* cursor = wtCursorOpen(&ctx, manager, table({"x", "y", "z"}).c_str(), 0);
  ASSERT_NE(cursor, nullptr);
  int count = -1;
  // Counting doesn't consume rows: all three are still read afterwards.
  ASSERT_TRUE(cursor->getRowCount(count));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(rows(cursor), "x;y;z;");
  // Once the end is reached, a further next stays at 0 until the reset.
  EXPECT_EQ(cursor->next(), 0);
  ASSERT_TRUE(cursor->reset());
  EXPECT_EQ(cursor->next(), 1);
  VqbString value;
  cursor->getValue(value, 0);
  EXPECT_EQ(value.str(), "x");
  // Column 5 doesn't exist in this one-column table; the value is empty and nothing fails.
  cursor->getValue(value, 5);
  EXPECT_EQ(value.str(), "");
  EXPECT_TRUE(cursor->reserved7());
  cursor->release();
}

// Reports whatever row count the test sets and fails each fetch, so the count limit and the error
// path can be reached without a huge table.
class HugeSource final : public WTRowSource {
 public:
  int columnCount() override { return 1; }
  bool describeColumn(int, VqbString* name) override { return *name = "C", true; }
  bool rowCount(int64_t* count) override { return *count = rows, true; }
  int fetch(VqbDatavar*) override { return 2; }
  VqbString lastError() override { return VqbString("fetch failed"); }
  int64_t rows = 0;
};

TEST_F(WtCursor, ARowCountBeyond32BitsIsRefusedAndAFetchErrorIsKept) {
  WECallCtx ctx;
  // The cast down is valid because wtCursorOpen creates this very class; useSource is not part of
  // the general cursor interface.
  auto* cursor = static_cast<ImplWTCursor*>(wtCursorOpen(&ctx, manager, table({}).c_str(), 0));
  ASSERT_NE(cursor, nullptr);
  auto* source = new HugeSource();
  source->rows = 2147483648LL;
  // The cursor owns the source from here on and closes the real table's source. The test's pointer
  // stays usable for changing the count until the cursor is released.
  cursor->useSource(source);
  int count = 7;
  EXPECT_FALSE(cursor->getRowCount(count));
  // One row fewer is the largest count that fits, so the two checks sit on either side of the
  // limit.
  source->rows = 2147483647LL;
  EXPECT_TRUE(cursor->getRowCount(count));
  EXPECT_EQ(count, 2147483647);
  // The failed fetch copies the source's error into the cursor, where getLastError finds it.
  EXPECT_EQ(cursor->next(), 2);
  VqbString error;
  cursor->getLastError(error);
  EXPECT_EQ(error.str(), "fetch failed");
  cursor->release();
}

}  // namespace
