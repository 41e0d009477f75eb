/*
** Tests of the discovery node (the inputs and their cursor, job inputs,
** work-table cursors) and of the discovery cursor's two sides.
*/
#include <gtest/gtest.h>

#include "flowbase.h"
#include "impl_wp_discoverynode.h"

namespace {

// Exercises the discovery node as a plain object on the stack and the discovery cursor on the
// heap. The node tests fill inputs directly, then read them by name and through the node's cursor,
// where the answers of repeated next calls show how the end is reached. The cursor test writes
// through one interface, reads through the other and then frees the pair in both permitted ways.
std::vector<int> nexts(WECursor* cursor, int times) {
  std::vector<int> out;
  for (int i = 0; i < times; i++) out.push_back(cursor->next());
  return out;
}

TEST(DiscoveryNode, EmptyInputs) {
  WPDiscoveryNodeImpl node;
  WECursor* inputs = node.getInputsCursor();
  int rows = -1;
  EXPECT_EQ(inputs->next(), 0);
  EXPECT_TRUE(inputs->getRowCount(rows));
  EXPECT_EQ(rows, 0);
  // The node lives on the stack, so a release that deleted it would be fatal. The same pointer
  // must come back afterwards.
  inputs->release(); /* does nothing */
  EXPECT_EQ(node.getInputsCursor(), inputs);
}

TEST(DiscoveryNode, TwoInputsWalkedAndReset) {
  WPDiscoveryNodeImpl node;
  node.reset(nullptr, VqbString("TEST_INPROC"));
  node.setInput(VqbString("A"), VqbString("1"), 0);
  node.setInput(VqbString("T"), VqbString("WT_x"), 1);
  // The second A overwrites the value and type of the first without adding a row. The list stays
  // at A, T, with A now holding "2" and type 4.
  node.setInput(VqbString("A"), VqbString("2"), 4); /* replaces */
  WECursor* inputs = node.getInputsCursor();
  EXPECT_EQ(inputs->getColumnCount(), 3);
  // Two rows give 1 twice, and further calls keep answering 0.
  EXPECT_EQ(nexts(inputs, 4), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_TRUE(inputs->reset());
  // After the rewind the first next lands on A again, which the column checks below read.
  EXPECT_EQ(inputs->next(), 1);
  const char* expected[][3] = {{"NAME", "A", "2"}, {"VALUE", "2", ""}, {"TYPE", "STRINGNORESOLVE", ""}};
  for (int c = 0; c < 3; c++) {
    VqbString name, value;
    inputs->getColumnName(name, c);
    inputs->getValue(value, c);
    EXPECT_EQ(name.str(), expected[c][0]);
    if (c == 0) { EXPECT_EQ(value.str(), "A"); }
    if (c == 1) { EXPECT_EQ(value.str(), "2"); }
    if (c == 2) { EXPECT_EQ(value.str(), "STRINGNORESOLVE"); }
  }
  VqbString name, value;
  // Column 3 is one past the last; both the name and the value come back empty, without an error.
  inputs->getColumnName(name, 3);
  inputs->getValue(value, 3);
  EXPECT_TRUE(name.isEmpty());
  EXPECT_TRUE(value.isEmpty());
  EXPECT_EQ(node.getNodeType().str(), "TEST_INPROC");
  /* reset of the node empties the inputs and puts the cursor back */
  node.reset(nullptr, VqbString("OTHER"));
  EXPECT_EQ(node.inputCount(), 0u);
  EXPECT_EQ(node.getInputsCursor()->next(), 0);
}

TEST(DiscoveryNode, InputLookupsAndJobInputs) {
  WPDiscoveryNodeImpl node;
  node.setInput(VqbString("Name"), VqbString("v"), 1);
  // The value 42 is a marker: it must survive the failed lookup and be replaced only by the
  // successful one.
  int type = 42;
  EXPECT_TRUE(node.getInput("name", &type).isEmpty()); /* names are exact */
  EXPECT_EQ(type, 42);
  EXPECT_EQ(node.getInput("Name", &type).str(), "v");
  EXPECT_EQ(type, 1);
  // The type pointer is optional; a null one still gives the value.
  EXPECT_EQ(node.getInput("Name", nullptr).str(), "v");
  multi_container<VqbString, VqbString> jobInputs;
  jobInputs.insert(VqbString("JOBPATH"), VqbString("/jobs"));
  node.setJobInputs(jobInputs);
  EXPECT_EQ(node.getJobInput("JOBPATH").str(), "/jobs");
  EXPECT_TRUE(node.getJobInput("jobpath").isEmpty());
  // A null name is looked up as an empty name, which is not among the job inputs.
  EXPECT_TRUE(node.getJobInput(nullptr).isEmpty());
}

TEST(DiscoveryNode, AWorkTableCursorWithoutAManagerFailsWithItsReason) {
  WPDiscoveryNodeImpl node;
  // The node was never reset, so its manager is still null and the open has to fail.
  EXPECT_EQ(node.openWorkTableCursor("WT_1"), nullptr);
  VqbString error;
  node.getLastError(error);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_NE(error.str(), "not available yet");
}

TEST(DiscoveryCursor, WrittenThroughOneSideReadThroughTheOther) {
  ImplWPDiscoveryCursor* cursor = ImplWPDiscoveryCursor::make();
  ASSERT_NE(cursor, nullptr);
  WPDiscoveryCursor* writer = cursor->writer();
  EXPECT_EQ(writer->addColumn(VqbString("Name")), 0);
  EXPECT_EQ(writer->addColumn(VqbString("Type")), 1);
  int row = writer->addRow();
  EXPECT_TRUE(writer->setValue(1, row, VqbString("STRING")));
  // Only columns 0 and 1 exist, so writing to column 5 is refused.
  EXPECT_FALSE(writer->setValue(5, row, VqbString("x")));
  WECursor* reader = cursor->reader();
  int rows = 0;
  EXPECT_TRUE(reader->getRowCount(rows));
  EXPECT_EQ(rows, 1);
  // The reader starts before the first row, so one next is needed before a value can be read.
  EXPECT_EQ(reader->next(), 1);
  VqbString text;
  reader->getValue(text, 1);
  EXPECT_EQ(text.str(), "STRING");
  reader->getColumnName(text, 0);
  EXPECT_EQ(text.str(), "Name");
  EXPECT_EQ(reader->next(), 0);
  EXPECT_TRUE(reader->reset());
  EXPECT_TRUE(reader->reserved7());
  reader->release(); /* frees both the adapter and the resident cursor */
  /* the writing side's destructor frees them as well */
  ImplWPDiscoveryCursor* other = ImplWPDiscoveryCursor::make();
  other->writer()->addColumn(VqbString("A"));
  // Deleting through the writer interface reaches the adapter's destructor because that destructor
  // is virtual. After the release above, the first adapter must not be touched again.
  delete other->writer();
}

}  // namespace
