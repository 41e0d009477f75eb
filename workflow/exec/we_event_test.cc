/* The workflow event object: a new event, its values and their cursor. */
#include "we_event.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks on a bare event, with no execution behind it, that it starts unnumbered and without rows,
// and that setting a key again changes its value but not its place.
TEST(WorkflowEvent, ValuesKeepTheirFirstPosition) {
  WEEventImpl event;
  EXPECT_EQ(event.eventId, -1);
  WECursor* rows = event.getValuesCursor();
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->getColumnCount(), 2);
  EXPECT_EQ(rows->next(), 0);
  rows->release();
  event.setValue("k", "1");
  event.setValue("j", "2");
  // Replaces the value in k's entry, so the rows read k=3, j=2 and k does not move behind j.
  event.setValue("k", "3");
  rows = event.getValuesCursor();
  std::vector<std::string> seen;
  while (rows->next() == 1) {
    VqbString key, value;
    rows->getValue(key, 0);
    rows->getValue(value, 1);
    seen.push_back(key.str() + "=" + value.str());
  }
  rows->release();
  EXPECT_EQ(seen, (std::vector<std::string>{"k=3", "j=2"}));
  EXPECT_FALSE(event.raise()) << "no execution to raise it into";
}

}  // namespace
