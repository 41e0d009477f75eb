/* Node mappings: the mapping type and its column table, the pairs, and the
** rewriting of a source to another node id. */
#include "impl_we_jobnode_mapping.h"

#include <string>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"

namespace {

using Mappings = JobFixture;

// Takes one mapping through the types 1, 2, 1 and 0 and looks at the column table after the
// changes, since the table's shape depends on the type.
TEST_F(Mappings, TheMappingTypeSetsUpItsColumnTable) {
  WEJobNodeMapping* m = node("DATAFLOW", "N")->createMapping(&ctx, "IN1");
  ASSERT_NE(m, nullptr);
  VqbString text;
  m->getName(text);
  EXPECT_EQ(text.str(), "IN1");
  m->getTarget(text);
  EXPECT_EQ(text.str(), "IN1");

  ASSERT_TRUE(m->setMappingType(&ctx, 1));
  auto* impl = static_cast<ImplWEJobNodeMapping*>(m);
  EXPECT_EQ(m->getColumnMappingCount(), 0);
  EXPECT_EQ(impl->columnTable().getColumnCount(), 2);
  EXPECT_EQ(impl->columnTable().getColumnHeader(0).str(), "SRC");
  EXPECT_EQ(impl->columnTable().getColumnHeader(1).str(), "TARGET");
  ASSERT_TRUE(m->addColumnMapping(&ctx, "A", "B"));
  VqbString source, target;
  m->getColumnMapping(0, source, target);
  EXPECT_EQ(source.str() + target.str(), "AB");
  // Row 7 does not exist. Both texts still hold "A" and "B" from the call before, so this shows
  // that they are overwritten with empty text.
  m->getColumnMapping(7, source, target);
  EXPECT_EQ(source.str() + target.str(), "");

  // A context of its own keeps the expected failure out of the shared one.
  WECallCtx refused;
  EXPECT_FALSE(m->setMappingType(&refused, 2));
  EXPECT_EQ(refused.message.str(), message(1640));
  // Because 2 is now the stored type, the next change to 1 is a real one and resets the table.
  EXPECT_EQ(m->getMappingType(), 2);

  ASSERT_TRUE(m->setMappingType(&ctx, 1));
  // The pair gives the change to type 0 something to drop.
  m->addColumnMapping(&ctx, "A", "B");
  ASSERT_TRUE(m->setMappingType(&ctx, 0));
  EXPECT_EQ(m->getColumnMappingCount(), 0);
}

TEST_F(Mappings, PairsAreDeletedInRangeAndClearedToTheTwoColumns) {
  WEJobNodeMapping* m = node("DATAFLOW", "N")->createMapping(&ctx, "IN1");
  // The mapping is still of type 0 here; adding pairs does not depend on the type.
  for (const char* s : {"a", "b", "c"}) m->addColumnMapping(&ctx, s, s);
  EXPECT_TRUE(m->deleteColumnMapping(&ctx, -1));
  EXPECT_TRUE(m->deleteColumnMapping(&ctx, 3));
  // Removing "b" moves "c" from index 2 to index 1, where it is read next.
  EXPECT_TRUE(m->deleteColumnMapping(&ctx, 1));
  VqbString source, target;
  m->getColumnMapping(1, source, target);
  EXPECT_EQ(source.str(), "c");
  EXPECT_TRUE(m->clearColumnMappings(&ctx));
  EXPECT_EQ(m->getColumnMappingCount(), 0);
  // The job's change is now held under ctx, so a setter called with another context is refused
  // with 1624 and must not wait for it.
  ASSERT_TRUE(job->beginChange(&ctx));
  WECallCtx refused;
  EXPECT_FALSE(m->setSource(&refused, "X.Y"));
  EXPECT_EQ(refused.message.str(), message(1624));
  job->endChange();
}

TEST(MappingSource, RewritingKeepsTheOutputName) {
  // The rows cover a plain replacement, a source without a dot, an empty new id, a source with two
  // dots, where only the text before the first is replaced, and a source that begins with its dot.
  struct {
    const char* source;
    const char* nodeId;
    const char* rewritten;
    const char* id;
  } cases[] = {
      {"Node_3.OUT1", "Node_7", "Node_7.OUT1", "Node_3"},
      {"OUT1", "Node_7", "OUT1", ""},
      {"Node_3.OUT1", "", "Node_3.OUT1", "Node_3"},
      {"A.B.C", "Z", "Z.B.C", "A"},
      {".X", "Z", "Z.X", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(mappingSourceWithNodeId(VqbString(c.source), c.nodeId).str(), c.rewritten);
    EXPECT_EQ(mappingSourceNodeId(VqbString(c.source)).str(), c.id);
  }
}

}  // namespace
