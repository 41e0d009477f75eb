/* Default values of jobs and nodes: the value table's rules for each value
** type, as a table of cases, and the guard around the holders' changes. */
#include "base_defval.h"

#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"

namespace {

using DefaultValues = JobFixture;

// Reads through the interface, where an absent cell and a cell holding the empty text look the
// same. Cases that care about the difference check the counts too.
std::string value_at(WEJobDefaultValue* v, int column, int row) {
  VqbString text;
  v->getValue(column, row, text);
  return text.str();
}

TEST_F(DefaultValues, TheTableFollowsItsTypeRules) {
  // act and check get the same value and the same call context, so check can look at the message
  // that the last failing call of act left. An ASSERT that fails inside act leaves only that
  // function; check still runs.
  struct Case {
    const char* what;
    std::function<void(WEJobDefaultValue*, WECallCtx*)> act;
    std::function<void(WEJobDefaultValue*, WECallCtx*)> check;
  };
  const Case cases[] = {
      {"a new value takes a text at (0, 0)",
       [](WEJobDefaultValue* v, WECallCtx* c) { EXPECT_TRUE(v->setValue(c, "x", 0, 0)); },
       [](WEJobDefaultValue* v, WECallCtx*) {
         EXPECT_EQ(v->getColumnCount(), 1);
         EXPECT_EQ(v->getRowCount(), 1);
         EXPECT_EQ(value_at(v, 0, 0), "x");
       }},
      {"(1, 0) and (0, 1) on type 0 give 1639",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         EXPECT_FALSE(v->setValue(c, "x", 1, 0));
         EXPECT_EQ(c->message.str(), message(1639));
         *c = WECallCtx();
         // The context was emptied before this call, so the 1639 seen in check comes from the row
         // position and not from the column position above.
         EXPECT_FALSE(v->setValue(c, "x", 0, 1));
       },
       [](WEJobDefaultValue* v, WECallCtx* c) {
         EXPECT_EQ(c->message.str(), message(1639));
         VqbString last;
         v->getLastError(last);
         EXPECT_EQ(last.str(), message(1639));
         // A refused write must not leave a row behind, as the on-demand row belongs to (0, 0)
         // alone.
         EXPECT_EQ(v->getRowCount(), 0);
       }},
      {"type 1 refuses (0, 0) until a column and a row are added",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         ASSERT_TRUE(v->setType(c, 1));
         EXPECT_FALSE(v->setValue(c, "x", 0, 0));
         EXPECT_EQ(c->message.str(), message(1639));
         // Both calls return index 0, which makes (0, 0) a position inside the counts; the same
         // write that failed above now passes.
         EXPECT_EQ(v->addColumn(c, "H"), 0);
         EXPECT_EQ(v->addRow(c), 0);
         EXPECT_TRUE(v->setValue(c, "x", 0, 0));
       },
       [](WEJobDefaultValue* v, WECallCtx*) { EXPECT_EQ(value_at(v, 0, 0), "x"); }},
      {"type 3 without rows takes (0, 0) and gets its first row",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         ASSERT_TRUE(v->setType(c, 3));
         EXPECT_TRUE(v->setValue(c, "x", 0, 0));
       },
       [](WEJobDefaultValue* v, WECallCtx*) { EXPECT_EQ(v->getRowCount(), 1); }},
      {"addColumn on type 4 gives -1 with 1637, on type 5 0 then 1",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         ASSERT_TRUE(v->setType(c, 4));
         EXPECT_EQ(v->addColumn(c, "A"), -1);
         EXPECT_EQ(c->message.str(), message(1637));
         EXPECT_EQ(v->addRow(c), -1);
         // The refused calls on type 4 used up no index, so the first column added under type 5 is
         // 0.
         ASSERT_TRUE(v->setType(c, 5));
         EXPECT_EQ(v->addColumn(c, "A"), 0);
         EXPECT_EQ(v->addColumn(c, "B"), 1);
       },
       [](WEJobDefaultValue* v, WECallCtx*) { EXPECT_EQ(v->getColumnCount(), 2); }},
      {"a one-cell row reads empty past its cell while there are 3 columns",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         ASSERT_TRUE(v->setType(c, 1));
         for (const char* h : {"A", "B", "C"}) v->addColumn(c, h);
         v->addRow(c);
         // The row now holds one cell while the column count is 3, the state that the reads in
         // check need.
         EXPECT_TRUE(v->setValue(c, "x", 0, 0));
       },
       [](WEJobDefaultValue* v, WECallCtx*) {
         EXPECT_EQ(v->getColumnCount(), 3);
         // Column 2 is inside the column count but past the row's only cell. The two reads below
         // lie outside the table, and reading gives the empty text there without any message.
         EXPECT_EQ(value_at(v, 2, 0), "");
         EXPECT_EQ(value_at(v, -1, -1), "");
         EXPECT_EQ(value_at(v, 0, INT_MAX), "");
       }},
      {"clear keeps the headers",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         ASSERT_TRUE(v->setType(c, 1));
         v->addColumn(c, "H");
         v->addRow(c);
         EXPECT_TRUE(v->clear(c));
       },
       [](WEJobDefaultValue* v, WECallCtx*) {
         VqbString header;
         v->getColumnHeader(0, header);
         // The header is still readable at index 0 although the column count is 0, since the
         // lookup goes by the header list alone.
         EXPECT_EQ(header.str(), "H");
         EXPECT_EQ(v->getColumnCount(), 0);
         EXPECT_EQ(v->getRowCount(), 0);
       }},
      {"positions outside: (-1, -1) and (0, 2^31 - 1) give 1639",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         EXPECT_FALSE(v->setValue(c, "x", -1, -1));
         // The largest int must be refused by comparison with the row count, before it can size or
         // index a list.
         EXPECT_FALSE(v->setValue(c, "x", 0, INT_MAX));
       },
       [](WEJobDefaultValue* v, WECallCtx* c) {
         EXPECT_EQ(c->message.str(), message(1639));
         EXPECT_EQ(v->getRowCount(), 0);
       }},
      {"deleteRow on a scalar gives 1638; outside the rows 1420",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         // The table has no rows here either, so 1638 shows that the type is looked at first. The
         // same index under type 1 then gives 1420.
         EXPECT_FALSE(v->deleteRow(c, 0));
         EXPECT_EQ(c->message.str(), message(1638));
         ASSERT_TRUE(v->setType(c, 1));
         *c = WECallCtx();
         EXPECT_FALSE(v->deleteRow(c, 0));
       },
       [](WEJobDefaultValue*, WECallCtx* c) { EXPECT_EQ(c->message.str(), message(1420)); }},
      {"types 6 and -1 are stored as they are",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         EXPECT_TRUE(v->setType(c, 6));
         EXPECT_EQ(v->getType(), 6);
         EXPECT_TRUE(v->setType(c, -1));
       },
       [](WEJobDefaultValue* v, WECallCtx* c) {
         EXPECT_EQ(v->getType(), -1);
         // Only types 0 and 4 refuse columns, so an unlisted type such as -1 behaves like a table.
         EXPECT_EQ(v->addColumn(c, "A"), 0);
       }},
      {"deleteColumn removes the header and the cells; outside it changes nothing",
       [](WEJobDefaultValue* v, WECallCtx* c) {
         ASSERT_TRUE(v->setType(c, 1));
         for (const char* h : {"A", "B"}) v->addColumn(c, h);
         v->addRow(c);
         v->setValue(c, "a", 0, 0);
         v->setValue(c, "b", 1, 0);
         // An index outside still returns true: the holder's result tells whether the guard was
         // held, not whether a column went.
         EXPECT_TRUE(v->deleteColumn(c, 5));
         EXPECT_TRUE(v->deleteColumn(c, 0));
       },
       [](WEJobDefaultValue* v, WECallCtx*) {
         VqbString header;
         v->getColumnHeader(0, header);
         EXPECT_EQ(header.str(), "B");
         EXPECT_EQ(v->getColumnCount(), 1);
         // The cell of B moved from column 1 to column 0 together with its header.
         EXPECT_EQ(value_at(v, 0, 0), "b");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WECallCtx call;
    // The cases count on a value of type 0 with an empty table, so one is created in each pass,
    // under the same name.
    WEJobDefaultValue* value = job->createDefaultValue(&call, "V");
    ASSERT_NE(value, nullptr);
    c.act(value, &call);
    c.check(value, &call);
  }
}

TEST_F(DefaultValues, AddColumnTenThousandTimes) {
  WEJobDefaultValue* value = job->createDefaultValue(&ctx, "Wide");
  ASSERT_TRUE(value->setType(&ctx, 1));
  for (int i = 0; i < 10000; i++) ASSERT_EQ(value->addColumn(&ctx, "C"), i);
  EXPECT_EQ(value->getColumnCount(), 10000);
  // addRow runs while the arguments are evaluated, so its row 0 exists before setValue checks the
  // position. Column 9999 is the last of 10000, and the empty row grows to 10000 cells in one
  // step.
  EXPECT_TRUE(value->setValue(&ctx, "x", 9999, value->addRow(&ctx)));
}

TEST_F(DefaultValues, ChangesWaitForNoOneButSetNullMacroPassesTheGuard) {
  WEJobNode* node = this->node("DATAFLOW", "N");
  WEJobNodeDefaultValue* value = node->createDefaultValue(&ctx, "In");
  ASSERT_NE(value, nullptr);
  // With the change open, the holder's own guard is not obtained, and its changes return at once
  // with 1624 instead of waiting.
  ASSERT_TRUE(job->beginChange(&ctx));
  WECallCtx refused;
  EXPECT_FALSE(value->setValue(&refused, "x", 0, 0));
  EXPECT_EQ(refused.message.str(), message(1624));
  // This 0 is the holder's answer when the guard is not held, where the table itself would give -1
  // for type 0. The row count at the end shows that it is not the index of a new row.
  EXPECT_EQ(value->addColumn(&refused, "A"), 0);
  EXPECT_EQ(value->addRow(&refused), 0);
  // Takes no guard, so it works while the change is still open.
  value->setNullMacro(true);
  job->endChange();
  EXPECT_TRUE(value->getNullMacro());
  EXPECT_EQ(value->getRowCount(), 0);
}

}  // namespace
