/* The built-in node-type table, the discovery objects of the control nodes
** and the work-table nodes, and what job-node discovery and the plug-in
** catalogue make of them. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/engine_fixture.h"
#include "builtin_nodes.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "plugin_registrar.h"
#include "plugin_wt.h"

namespace {

/* A discovery cursor that writes what it gets as text: the columns joined
** by "|", then ";" and each row the same way. */
class TextCursor final : public WPDiscoveryCursor {
 public:
  // The answer is the position in columns, so the first column is 0. Columns have to be complete
  // before the first addRow, because a row gets its width when it is added.
  int addColumn(const VqbString& name) override {
    columns.push_back(name.str());
    return (int)columns.size() - 1;
  }
  // The new row starts with one empty cell per column known at this moment, so a cell that is
  // never set prints the same as one set to empty text.
  int addRow() override {
    rows.emplace_back(columns.size());
    return (int)rows.size() - 1;
  }
  // An index outside the table is refused with false and changes nothing; the range test has to
  // come before the casts, which would turn a negative index into a huge one.
  bool setValue(int column, int row, const VqbString& text) override {
    if (row < 0 || (size_t)row >= rows.size() || column < 0 || (size_t)column >= columns.size()) return false;
    rows[(size_t)row][(size_t)column] = text.str();
    return true;
  }
  // The header and each row end with ";", so a table without rows is still its header and one ";",
  // as in "Slot number|Label;".
  std::string text() const {
    std::string out = join(columns) + ";";
    for (const auto& row : rows) out += join(row) + ";";
    return out;
  }
  // The bar goes before each cell but the first, so empty cells stay visible: the cells "0" and ""
  // give "0|", and a single cell gives no bar.
  static std::string join(const std::vector<std::string>& cells) {
    std::string out;
    for (size_t i = 0; i < cells.size(); i++) out += (i ? "|" : "") + cells[i];
    return out;
  }
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// Walks to the end row, whose typeId is null. The comparison here is exact, unlike the
// registrar's, so callers pass the id in upper case as the table has it; null means there is no
// such row.
const BuiltinNodeType* row_of(const char* type) {
  for (const BuiltinNodeType* row = k_builtinNodeTypes; row->typeId != nullptr; row++)
    if (std::string(row->typeId) == type) return row;
  return nullptr;
}

/* The discovery object of a built-in type, released at the end of the scope. */
struct Discovery {
  // The type must be in the table, since the row is used without a null test.
  explicit Discovery(const char* type) : object(row_of(type)->discoveryFactory()) {}
  // The object is given back through release, which for a BuiltinDiscovery deletes it. A copy of
  // this struct would release the same object again, so keep it as a plain local.
  ~Discovery() {
    if (object != nullptr) object->release();
  }
  WPDiscovery* object;
};

// This is also the complete text of a property table with no rows, which is what "__OUTPUTS" of
// TERMINATE has to give.
const std::string k_props = "Name|Type|Description|Needs Encoding;";

// The rows are compared by position, so a new or moved type needs the same change in expected and
// in both counts of nine below.
TEST(BuiltinTypes, TheTableHasNineRowsInOrderAndOnlyJobIsDynamic) {
  struct Row {
    const char* type;
    const char* description;
    bool exec;
    int flags;
  } expected[] = {
      {"FORK", "Fork container", false, 1},
      {"FORKLOOP", "Parallelizing container", false, 1},
      {"EVENTSINK", "Event sink", false, 1},
      {"JOBVARIABLE", "Global variable", false, 1},
      {"JOB", "Job", true, 9},
      {"TERMINATE", "Terminate", false, 1},
      {"WORKTABLEPUBLISHER", "Work Table Publisher", true, 1},
      {"WORKTABLEAPPENDER", "Work Table Appender", true, 1},
      {"JOBVARIABLEMULTI", "Global variable multi", false, 1},
  };
  size_t n = 0;
  for (const BuiltinNodeType* row = k_builtinNodeTypes; row->typeId != nullptr; row++, n++) {
    // Has to be an ASSERT: with a tenth row the test ends here instead of reading past the end of
    // expected.
    ASSERT_LT(n, 9u) << row->typeId;
    EXPECT_STREQ(row->typeId, expected[n].type);
    EXPECT_STREQ(row->description, expected[n].description);
    EXPECT_EQ(row->execFactory != nullptr, expected[n].exec) << row->typeId;
    EXPECT_NE(row->discoveryFactory, nullptr) << row->typeId;
    EXPECT_EQ(row->flags, expected[n].flags) << row->typeId;
  }
  // Catches a table that is too short: eight matching rows would pass the loop and fail only here.
  EXPECT_EQ(n, 9u);
  /* the two work-table nodes make their objects, the control nodes have none */
  for (const char* type : {"WORKTABLEPUBLISHER", "WORKTABLEAPPENDER"}) {
    WPNode* node = row_of(type)->execFactory();
    ASSERT_NE(node, nullptr) << type;
    node->release();
  }
  PluginRegistrar registrar;
  // From here the same table is seen through a registrar, without an engine.
  registrar.registerBuiltinTypes();
  ASSERT_EQ(registrar.typeCount(), 9u);
  // FORK is registered, but its row has no execFactory, so no execution object can come of it.
  EXPECT_EQ(registrar.createExecNode("FORK"), nullptr);
  WPDiscovery* made = registrar.createDiscovery("fork");
  ASSERT_NE(made, nullptr) << "type ids compare without regard to case";
  made->release();
}

TEST(BuiltinTypes, ControlNodeDiscoveryTablesHoldTheirRows) {
  const std::string sinkIn = k_props + "NAME|STRING|Event name filter|FALSE;SOURCE|STRING|Event source filter|FALSE;"
                                       "SOURCETYPE|STRING|Event source type filter|FALSE;";
  const std::string sinkOut = k_props +
                              "_LAST_SEEN|STRING|ID of the event that was last seen by the node|FALSE;"
                              "_NAME|STRING|Name of triggered event|FALSE;_SOURCE|STRING|Source node of triggered "
                              "event|FALSE;_SOURCETYPE|STRING|Source node type|FALSE;";
  const std::string forkOut = k_props + "CONTEXT_COUNT|STRING|Count of execution contexts that were created|FALSE;";
  const std::string forkSlots = "Slot number|Label;0|;";
  struct Case {
    const char* type;
    const char* id;
    std::string table;
  } cases[] = {
      {"EVENTSINK", "__INPUTS", sinkIn},
      {"EVENTSINK", "__OUTPUTS", sinkOut},
      {"EVENTSINK", "__OUTPUT_SLOTS", "Slot number|Label;1|Event received;"},
      {"FORK", "__OUTPUTS", forkOut},
      {"FORK", "__OUTPUT_SLOTS", forkSlots},
      {"FORKLOOP", "__INPUTS", k_props + "BRANCH_COUNT|STRING|Number of branches to create|FALSE;"},
      {"FORKLOOP", "__OUTPUTS", forkOut},
      {"FORKLOOP", "__OUTPUT_SLOTS", forkSlots},
      {"JOBVARIABLE", "__INPUTS",
       k_props + "NAME|STRING|Name of global variable|FALSE;OPERATION|STRING|Operation performed|FALSE;"
                 "PARAMETER|STRING|Argument to operation|FALSE;"},
      {"JOBVARIABLE", "__OUTPUTS", k_props + "VALUE|STRING|Result of operation|FALSE;"},
      {"JOBVARIABLEMULTI", "__INPUTS", k_props + "VARIABLES|TABLE|Table of global variable and operations|FALSE;"},
      {"JOBVARIABLEMULTI", "__OUTPUTS",
       k_props + "VALUES|TABLE|Table of global variable, operations and results|FALSE;"},
      {"JOBVARIABLEMULTI", "__INPUTS_TABLE", "Column Name;NAME;OPERATION;PARAMETER;"},
      {"JOBVARIABLEMULTI", "__OUTPUTS_TABLE", "Column Name;NAME;OPERATION;PARAMETER;VALUE;"},
      {"TERMINATE", "__INPUTS",
       k_props + "TYPE|STRING|Type of terminate operation (NICE - stop after running nodes finish, KILL - cancel "
                 "running nodes)|FALSE;"},
      {"TERMINATE", "__OUTPUTS", k_props},
      {"TERMINATE", "__OUTPUT_SLOTS", "Slot number|Label;"},
      {"WORKTABLEAPPENDER", "__INPUTS",
       k_props + "JOBVARNAME|STRING|Job variable containing the destination table|FALSE;"
                 "SOURCETABLE|TABLE|Table to appended to the end of the destination table|FALSE;"},
      {"WORKTABLEAPPENDER", "__OUTPUTS", k_props},
      {"WORKTABLEPUBLISHER", "__INPUTS",
       k_props + "JOBVARNAME|STRING|Job variable to contain the global table|FALSE;TABLE|TABLE|Table to "
                 "create|FALSE;TRUNCATE|STRING|Create the table truncated (Value = 1) the table for meta data only "
                 "or entire table|FALSE;"},
      {"WORKTABLEPUBLISHER", "__OUTPUTS", k_props + "JOBVAR|STRING|Job variable name|FALSE;"},
  };
  // Each case takes a new object through selection and then filling. The whole text is compared,
  // so the order of columns and rows counts as well as their content.
  for (const Case& c : cases) {
    Discovery d(c.type);
    ASSERT_NE(d.object, nullptr) << c.type;
    bool ready = false;
    // A null node is enough because a fill function gets only the cursor. The ASSERT stops before
    // executeDiscovery, which needs a selected entry.
    ASSERT_EQ(d.object->initDiscovery(nullptr, c.id, &ready), 1) << c.type << " " << c.id;
    EXPECT_TRUE(ready);
    TextCursor cursor;
    EXPECT_TRUE(d.object->executeDiscovery(&cursor)) << c.type << " " << c.id;
    EXPECT_EQ(cursor.text(), c.table) << c.type << " " << c.id;
  }
}

TEST(BuiltinTypes, UnknownIdsAreRefusedAndNothingIsRequired) {
  WECallCtx expected;
  // The expected text comes from the same message call with number 257, so the test does not
  // depend on the catalogue's wording.
  wf_message(&expected, __FILE__, __LINE__, 257);
  struct Case {
    const char* type;
    const char* id;
  } refused[] = {{"FORK", "__INPUTS"},          {"FORK", "__EVENTS"},           {"FORKLOOP", "EXPCLASSES"},
                 {"EVENTSINK", "EXPFUNCS"},     {"JOBVARIABLE", "__OUTPUT_SLOTS"}, {"JOBVARIABLEMULTI", "__inputs"},
                 {"TERMINATE", "__LINEAGE"},    {"WORKTABLEPUBLISHER", "__OUTPUT_SLOTS"},
                 {"WORKTABLEAPPENDER", "__INPUTS_TABLE"}, {"WORKTABLEAPPENDER", ""}};
  // Some of these ids are valid for another type, such as "__INPUTS", which FORKLOOP answers and
  // FORK does not; "__inputs" differs from a valid id only in case.
  for (const Case& c : refused) {
    Discovery d(c.type);
    bool ready = false;
    EXPECT_EQ(d.object->initDiscovery(nullptr, c.id, &ready), 2) << c.type << " " << c.id;
    EXPECT_FALSE(ready);
    VqbString error;
    d.object->getLastError(error);
    // rfind with position 0 can match only at the start: it gives 0 for "WORKTABLEAPPENDER" and
    // npos for "JOBVARIABLE", which makes the latter a control node.
    bool control = std::string(c.type).rfind("WORKTABLE", 0) != 0;
    EXPECT_EQ(error.str(), control ? expected.message.str() : "") << c.type << " " << c.id;
    TextCursor cursor;
    EXPECT_FALSE(d.object->executeDiscovery(&cursor)) << "nothing is selected";
  }
  /* nothing is required; only the work-table nodes may be reused */
  for (const BuiltinNodeType* row = k_builtinNodeTypes; row->typeId != nullptr; row++) {
    if (std::string(row->typeId) == "JOB") continue;
    Discovery d(row->typeId);
    TextCursor cursor;
    EXPECT_TRUE(d.object->getRequirements(&cursor));
    EXPECT_EQ(cursor.text(), "Name|Scope|Type|Description;") << row->typeId;
    // With JOB skipped, the rows that have an execFactory are the two work-table nodes, so the
    // factory decides between 1 and 0 here.
    EXPECT_EQ(d.object->getFlags(), row->execFactory != nullptr ? 1 : 0) << row->typeId;
  }
  /* a refusal after a selection leaves nothing selected */
  Discovery fork("FORK");
  bool ready = false;
  ASSERT_EQ(fork.object->initDiscovery(nullptr, "__OUTPUTS", &ready), 1);
  // The refusal must clear the entry chosen one line earlier; if it stayed, executeDiscovery would
  // write the "__OUTPUTS" table for a refused id.
  ASSERT_EQ(fork.object->initDiscovery(nullptr, "__INPUTS", &ready), 2);
  TextCursor cursor;
  EXPECT_FALSE(fork.object->executeDiscovery(&cursor));
}

class BuiltinDiscoveryThroughTheEngine : public EngineFixture {};

TEST_F(BuiltinDiscoveryThroughTheEngine, JobNodesAndTheCatalogueCarryTheBuiltInLists) {
  VqbString error;
  ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
  WECallCtx ctx;
  WEJobImpl* job = engine->newJob(&ctx);
  ASSERT_NE(job, nullptr) << ctx.message.c_str();
  WEJobNodeImpl* fork = job->createNode(&ctx, "FORK", "f");
  ASSERT_NE(fork, nullptr);
  WECallCtx call;
  EXPECT_EQ(fork->initDiscovery(&call, "__INPUTS"), 2);
  EXPECT_EQ(fork->initDiscovery(&call, "__OUTPUTS"), 1);
  // Starts as true so that the check below proves executeDiscovery cleared it.
  bool failed = true;
  WECursor* outputs = fork->executeDiscovery(&call, &failed);
  ASSERT_NE(outputs, nullptr);
  EXPECT_FALSE(failed) << call.message.c_str();
  int rows = 0;
  ASSERT_TRUE(outputs->getRowCount(rows));
  EXPECT_EQ(rows, 8) << "CONTEXT_COUNT and the seven rows every node has";
  ASSERT_EQ(outputs->next(), 1);
  VqbString first;
  outputs->getValue(first, 0);
  // The type's own row comes ahead of the rows common to all nodes.
  EXPECT_EQ(first.str(), "CONTEXT_COUNT");
  outputs->release();

  WEJobNodeImpl* multi = job->createNode(&ctx, "JOBVARIABLEMULTI", "m");
  VqbString document;
  ASSERT_TRUE(multi->discoverNode(&call, document)) << call.message.c_str();
  const std::string text = document.str();
  // Among this type's own tables, "OPERATION" in capitals is found only in the column lists, so it
  // stands for "__INPUTS_TABLE" and "__OUTPUTS_TABLE" reaching the document, not just the property
  // rows.
  for (const char* part : {"VARIABLES", "Table of global variable and operations", "VALUES", "OPERATION"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  EXPECT_EQ(text.find("inputsError"), std::string::npos) << text;
  // The nodes fork and multi are not to be used after this.
  job->release();

  VqbString catalogue = engine->writePluginCatalogue(true, error);
  ASSERT_FALSE(catalogue.isEmpty()) << error.c_str();
  const std::string all = catalogue.str();
  // The samples are spread over the types: "BRANCH_COUNT" is from FORKLOOP, "Job variable name"
  // from the publisher. "Event received" is a slot label, so it shows that slot tables get into
  // the catalogue too.
  for (const char* part : {"Event name filter", "Count of execution contexts that were created", "BRANCH_COUNT",
                           "Result of operation", "Type of terminate operation", "Job variable name",
                           "Event received", "Table to appended to the end of the destination table"})
    EXPECT_NE(all.find(part), std::string::npos) << part;
  // The closing quote ties the search to a name that ends in Error, such as "inputsError" above.
  EXPECT_EQ(all.find("Error'"), std::string::npos) << "no built-in bean carries an error property";
}

}  // namespace
