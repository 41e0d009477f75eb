/* Tests of the in-memory result cursor. */
#include "mon_memcursor.h"

#include <gtest/gtest.h>

namespace {

// Each cell holds its own index, so row r, column c reads r * 2 + c. Five cells make the rows 0, 1
// and 2, 3 and leave 4 over.
DmonMemCursorImpl* twoColumns(int cells) {
  DmonMemCursorImpl* cursor = new DmonMemCursorImpl();
  cursor->setColumnCount(2);
  cursor->addColumn(VqbString("A"));
  cursor->addColumn(VqbString("B"));
  for (int i = 0; i < cells; i++) {
    VqbDatavar value;
    value.setInt(i);
    cursor->addValue(value);
  }
  return cursor;
}

TEST(MemCursor, CompleteRowsOnlyAndResetGoesBack) {
  DmonMemCursorImpl* cursor = twoColumns(5);
  // The cursor starts at row -1, where each getter falls back to its empty value.
  EXPECT_TRUE(cursor->isNull(0)) << "no row is current before the first next";
  EXPECT_EQ(cursor->getString(0), VqbString(""));
  EXPECT_EQ(cursor->getInt(0), 0);
  EXPECT_EQ(cursor->getDouble(0), 0.0);
  EXPECT_TRUE(cursor->getValue(0).isNull());
  ASSERT_EQ(cursor->next(), 1);
  EXPECT_EQ(cursor->getInt(1), 1);
  ASSERT_EQ(cursor->next(), 1);
  EXPECT_EQ(cursor->getString(0), VqbString("2"));
  EXPECT_DOUBLE_EQ(cursor->getDouble(1), 3.0);
  EXPECT_TRUE(cursor->isNull(2)) << "a column outside the count";
  EXPECT_TRUE(cursor->isNull(-1));
  // 5 / 2 is 2 complete rows, so cell 4 is never reached. The further next only moves the row on.
  EXPECT_EQ(cursor->next(), 0) << "the fifth cell is no row";
  EXPECT_EQ(cursor->next(), 0);
  EXPECT_TRUE(cursor->isNull(0));
  EXPECT_TRUE(cursor->reset());
  ASSERT_EQ(cursor->next(), 1);
  EXPECT_EQ(cursor->getInt(0), 0);
  EXPECT_TRUE(cursor->cacheRows());
  // The destructor is private, so release is the way to delete a cursor.
  cursor->release();
}

TEST(MemCursor, NamesAndNoColumns) {
  DmonMemCursorImpl* cursor = twoColumns(0);
  EXPECT_EQ(cursor->getColumnCount(), 2);
  EXPECT_EQ(cursor->getColumnName(1), VqbString("B"));
  // Index 5 is past the two names and -1 is before them; both give the empty text instead of
  // throwing.
  EXPECT_EQ(cursor->getColumnName(5), VqbString(""));
  EXPECT_EQ(cursor->getColumnName(-1), VqbString(""));
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();
  DmonMemCursorImpl* none = new DmonMemCursorImpl();
  none->setColumnCount(0);
  // A cell without a column belongs to no row, and next must answer 0 before it divides by the
  // column count.
  none->addValue(VqbDatavar::owning("x"));
  EXPECT_EQ(none->next(), 0);
  none->release();
}

}  // namespace
