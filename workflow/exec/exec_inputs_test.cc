/* Node inputs from default values and mappings, the macros of default
** values, the job-variable store and operations, and the JOBVARIABLE and
** JOBVARIABLEMULTI nodes in real runs. */
#include <string>

#include <gtest/gtest.h>

#include "../testing/exec_fixture.h"
#include "flowbase.h"
#include "sqlitewrap.h"
#include "wf_state.h"

namespace {

using Done = RunDone;

// Resolves inputs directly on an exec node, without a run, so that the error text and the input
// types can be checked one by one.
class Inputs : public ExecFixture {
 protected:
  bool resolve(WEJobNodeImpl* n, WECallCtx* call) {
    // resolveInputs looks nodes up without locking, so the helper takes the job lock as its
    // caller.
    JobLockScope hold(job);
    return exec->resolveInputs(call, execOf(n));
  }
  static std::string input(WEExecNodeImpl* e, const char* name, unsigned* type = nullptr) {
    // 99 is no type used in these tests, so a lookup that leaves the type alone shows up in the
    // comparison.
    unsigned t = 99;
    VqbString value;
    WECallCtx call;
    // A missing input gives the text "(none)", which makes a failed comparison readable and keeps
    // it apart from an empty value.
    if (!e->getInput(&call, name, &t, &value)) return "(none)";
    if (type != nullptr) *type = t;
    return value.str();
  }
};

TEST_F(Inputs, MacrosOfATextDefaultComeFromTheJobInputsAndFailWithoutAValue) {
  ASSERT_TRUE(job->setInput(&ctx, "A", "1"));
  WEJobNodeImpl* n = node("TEST_INPROC", "n");
  // A has a value and B has none, so the expansion stops at B and the message must name B, not A.
  single(n, "X", "%%A%%-%%B%%");
  WECallCtx call;
  EXPECT_FALSE(resolve(n, &call));
  EXPECT_EQ(call.message.str(), message(1619, "B"));

  WEJobNodeImpl* m = node("TEST_INPROC", "m");
  // The same text with the null macro flag: B becomes empty instead of failing, which leaves "1-".
  single(m, "X", "%%A%%-%%B%%", 0, true);
  WECallCtx ok;
  ASSERT_TRUE(resolve(m, &ok)) << ok.message.c_str();
  unsigned type = 9;
  EXPECT_EQ(input(execOf(m), "X", &type), "1-");
  EXPECT_EQ(type, 0u);
}

TEST_F(Inputs, MacroExpansionCases) {
  ASSERT_TRUE(job->setInput(&ctx, "A", "x"));
  ASSERT_TRUE(job->setInput(&ctx, "B", "y"));
  // The value contains its own macro, so each replacement brings a new one and the expansion has
  // to be cut off with an error.
  ASSERT_TRUE(job->setInput(&ctx, "SELF", "<%%SELF%%>"));
  ASSERT_TRUE(job->setInput(&ctx, "NEST", "%%A%%%%B%%"));
  ASSERT_TRUE(job->setInput(&ctx, "P", "%"));
  // Macros are also looked up in the configuration options. These are shared beyond this test,
  // which is why the entry is unset at the end.
  vqb_cfg_set(vqbGetConfigOptions(), "TEST/MACRO", "conf", nullptr, 0);
  // Replaced text is scanned again together with what follows it. With P = "%", the text
  // "%%P%%%A%%" becomes "%" and "%A%%", which join to "%%A%%" and give "x". In "%%A%%B%%" the
  // first pair closes around A and the rest has no opening mark left, so "B%%" stays. Marks
  // without a partner, as in "100%% sure", are plain text.
  struct Case {
    const char* text;
    bool nullMacro;
    bool ok;
    const char* out;
  } cases[] = {
      {"%%A%%%%B%%", false, true, "xy"},     {"100%% sure", false, true, "100%% sure"},
      {"%%", false, true, "%%"},             {"%%%%", true, true, ""},
      {"%%NEST%%!", false, true, "xy!"},     {"%%TEST/MACRO%%", false, true, "conf"},
      {"%%A%%B%%", false, true, "xB%%"},     {"%%Z%%", true, true, ""},
      {"%%SELF%%", false, false, nullptr},   {"%%Z%%", false, false, nullptr},
      {"%%P%%%A%%", false, true, "x"},      {"1%%P%%%A%%B%%", false, true, "1xB%%"},
  };
  for (const Case& c : cases) {
    WECallCtx call;
    VqbString out;
    // The lock is taken anew for each case and released at the end of the loop body.
    JobLockScope hold(job);
    EXPECT_EQ(exec->expandMacros(&call, VqbString(c.text), c.nullMacro, &out), c.ok) << c.text;
    if (c.ok) { EXPECT_EQ(out.str(), c.out) << c.text; }
  }
  WECallCtx call;
  VqbString out;
  EXPECT_FALSE(exec->expandMacros(&call, VqbString("%%SELF%%"), false, &out));
  EXPECT_EQ(call.message.str(), "macro expansion of '%%SELF%%' does not end");
  // A name of 4096 characters without a value must come back as a plain failure.
  std::string name(4096, 'N');
  EXPECT_FALSE(exec->expandMacros(&call, VqbString(("%%" + name + "%%").c_str()), false, &out));
  vqb_cfg_unset(vqbGetConfigOptions(), "TEST/MACRO");
}

TEST_F(Inputs, DefaultValueTypesGiveTheirInputTypes) {
  ASSERT_TRUE(job->setInput(&ctx, "A", "1"));
  // Two resources with a macro in the location: the DataFlow one keeps it unexpanded and gives
  // type 4, the FILE one is expanded to "1.txt" and gives type 0.
  WEResourceImpl* flow = job->createResource(&ctx, "DataFlow", "flow");
  ASSERT_NE(flow, nullptr) << ctx.message.c_str();
  flow->setLocation(&ctx, "%%A%%.flow");
  WEResourceImpl* file = job->createResource(&ctx, "FILE", "file");
  file->setLocation(&ctx, "%%A%%.txt");
  WEJobNodeImpl* n = node("TEST_INPROC", "n");
  single(n, "R1", "flow", 2);
  single(n, "R2", "file", 2);
  // Type 5 turns into input type 1 with the URI untouched. The table does not have to exist for
  // this, since the value is passed on without being opened.
  single(n, "T5", "vqwt:WT_x", 5);
  // Type 6 has no branch of its own in resolveInputs, so value and type both pass through and the
  // macro stays as written.
  single(n, "T6", "%%A%%", 6);
  WECallCtx call;
  ASSERT_TRUE(resolve(n, &call)) << call.message.c_str();
  struct Case {
    const char* name;
    const char* value;
    unsigned type;
  } cases[] = {{"R1", "%%A%%.flow", 4}, {"R2", "1.txt", 0}, {"T5", "vqwt:WT_x", 1}, {"T6", "%%A%%", 6}};
  for (const Case& c : cases) {
    unsigned type = 99;
    EXPECT_EQ(input(execOf(n), c.name, &type), c.value) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  WEJobNodeImpl* m = node("TEST_INPROC", "m");
  // The default names a resource the job does not have; the message carries the input's name R,
  // not the resource's.
  single(m, "R", "nothing", 2);
  EXPECT_FALSE(resolve(m, &call));
  EXPECT_EQ(call.message.str(), message(1610, "R"));
}

TEST_F(Inputs, ATableDefaultGivesTwoWorkTablesWithItsMacrosExpanded) {
  ASSERT_TRUE(job->setInput(&ctx, "H", "head"));
  WEJobNodeImpl* n = node("TEST_INPROC", "n");
  ImplWEJobNodeDefaultValue* v = n->createDefaultValue(&ctx, "T");
  ASSERT_TRUE(v->setType(&ctx, 1));
  // The macro in the column name has a value, the one in the cell has none and becomes empty
  // through the null macro flag. Both places must be expanded.
  v->addColumn(&ctx, "%%H%%");
  v->addRow(&ctx);
  v->setValue(&ctx, "%%MISSING%%", 0, 0);
  v->setNullMacro(true);
  WECallCtx call;
  ASSERT_TRUE(resolve(n, &call)) << call.message.c_str();
  WEExecNodeImpl* e = execOf(n);
  unsigned type = 0;
  std::string uri = input(e, "T", &type);
  EXPECT_EQ(type, 1u);
  // One column called head and one row with an empty cell: the column names come first and each
  // line ends with a semicolon.
  EXPECT_EQ(tableText(uri), "head;;");
  // The first table holds the default as configured, the second the expanded one that the node
  // gets as input. The order matters to the checks below.
  ASSERT_EQ(e->generatedTables.size(), 2u);
  EXPECT_EQ(tableText(e->generatedTables[0].str()), "%%H%%;%%MISSING%%;");
  EXPECT_EQ(e->generatedTables[1].str(), uri);
}

TEST_F(Inputs, MappingsReadJobVariablesAndOtherNodesAndTheirTypesMustMatch) {
  ASSERT_TRUE(exec->setJobVariable(&ctx, "V", "text", 0));
  WEJobNodeImpl* a = node("TEST_INPROC", "a");
  WEJobNodeImpl* b = job->createNode(&ctx, "TEST_INPROC", "b");
  int index = 0;
  ASSERT_TRUE(a->addSubnode(&ctx, b, &index));
  // The output is set by hand, so node a need not run. The table behind the URI does not exist,
  // which is enough here because a mapping changes the text of the URI and does not open it.
  execOf(a)->setPluginVariable("OUT", "vqwt:WT_0123456789abcdef0123456789abcdef", 1, true, false);
  // X is given both a mapping and a default, to show which wins and, further down, what happens
  // when the mapping is skipped.
  ImplWEJobNodeMapping* fromVar = b->createMapping(&ctx, "X");
  fromVar->setSource(&ctx, "V");
  ImplWEJobNodeMapping* fromNode = b->createMapping(&ctx, "Y");
  fromNode->setSource(&ctx, "a.OUT");
  fromNode->setMappingType(&ctx, 1);
  fromNode->addColumnMapping(&ctx, "src", "dst");
  single(b, "X", "from the default");
  WECallCtx call;
  ASSERT_TRUE(resolve(b, &call)) << call.message.c_str();
  WEExecNodeImpl* e = execOf(b);
  EXPECT_EQ(input(e, "X"), "text") << "a mapped name is not taken from a default";
  EXPECT_EQ(input(e, "Y"), "vqwt:WT_0123456789abcdef0123456789abcdef?map=dst:src")
      << "the pair is added target first";

  /* a type that differs: fails with map-fail 1, is skipped with 2 */
  fromVar->setMappingType(&ctx, 1);
  // V is a text variable (type 0) while the mapping now asks for a table (type 1).
  EXPECT_FALSE(resolve(b, &call));
  EXPECT_EQ(call.message.str(), "Mapping types are different for X");
  ASSERT_TRUE(b->setMapFailBehavior(&ctx, 2));
  WECallCtx skipped;
  ASSERT_TRUE(resolve(b, &skipped)) << skipped.message.c_str();
  // With the mapping of X skipped, the name has no input when the defaults are read, so the
  // default steps in.
  EXPECT_EQ(input(e, "X"), "from the default");

  /* references that cannot be read */
  struct Case {
    const char* source;
    std::string text;
  } cases[] = {{"nope.OUT", message(1606, "nope")},
               {"MISSINGVAR", "Job level variable MISSINGVAR was not found"},
               {"a.NOTSET", message(1609, "NOTSET").substr(0, 10)}};
  // Back to failing at the first bad mapping, and back to the matching type, so that the cases
  // below fail for their reference and not for the type.
  ASSERT_TRUE(b->setMapFailBehavior(&ctx, 1));
  fromVar->setMappingType(&ctx, 0);
  for (const Case& c : cases) {
    fromVar->setSource(&ctx, c.source);
    WECallCtx failed;
    EXPECT_FALSE(resolve(b, &failed)) << c.source;
    EXPECT_EQ(failed.message.str().substr(0, c.text.size()), c.text) << c.source;
  }

  /* the host's lookup gives the mapped URI as well */
  VqbString value;
  unsigned type = 0;
  WECallCtx host;
  ASSERT_TRUE(exec->getNodeOutputTable(&host, "a.OUT", &value, &type, b, true, 0)) << host.message.c_str();
  EXPECT_EQ(value.str(), "vqwt:WT_0123456789abcdef0123456789abcdef?map=dst:src");
  // Without applyMapping the same call gives the plain URI, although the mapping with its pair is
  // still there.
  ASSERT_TRUE(exec->getNodeOutputTable(&host, "a.OUT", &value, &type, b, false, 0));
  EXPECT_EQ(value.str(), "vqwt:WT_0123456789abcdef0123456789abcdef");
  // Without a node there is nothing to check the access against, and the call is refused.
  EXPECT_FALSE(exec->getNodeOutputTable(&host, "a.OUT", &value, &type, nullptr, false, 0));
}

TEST_F(Inputs, JobVariableOperations) {
  // The cases share the variable V and build on each other: it does not exist at first, so ADD 5
  // gives 5, SUB 2 gives 3 and noop leaves 3. The two ASSIGN cases then put V at each end of the
  // signed 64-bit range, where ADD 1 and SUB 1 must be refused. In the last case V itself is no
  // number. Lower-case operations are accepted too.
  struct Case {
    const char* op;
    const char* param;
    bool ok;
    const char* result;
    int failure;
  } cases[] = {
      {"ADD", "5", true, "5", 0},      {"SUB", "2", true, "3", 0},        {"noop", "", true, "3", 0},
      {"ADD", "x", false, nullptr, 1604}, {"MUL", "2", false, nullptr, 1603}, {"assign", "9223372036854775807", true, "9223372036854775807", 0},
      {"ADD", "1", false, nullptr, 1604}, {"ASSIGN", "-9223372036854775808", true, "-9223372036854775808", 0},
      {"SUB", "1", false, nullptr, 1604}, {"ASSIGN", "text", true, "text", 0}, {"SUB", "1", false, nullptr, 1604},
  };
  for (const Case& c : cases) {
    VqbString param(c.param), err;
    EXPECT_EQ(exec->applyJobVariableOperation("V", c.op, &param, &err), c.ok) << c.op << " " << c.param;
    if (c.ok) {
      EXPECT_EQ(param.str(), c.result);
      VqbString value;
      unsigned type = 9;
      ASSERT_TRUE(exec->getJobVariable(&ctx, "V", &value, &type));
      EXPECT_EQ(value.str(), c.result);
      EXPECT_EQ(type, 0u);
    } else {
      // Both messages name the operation as it was passed in, not the parameter or the variable.
      EXPECT_EQ(err.str(), message(c.failure, c.op)) << c.op;
    }
  }
}

TEST_F(Inputs, TheJobVariableStore) {
  VqbString value;
  unsigned type = 0;
  WECallCtx call;
  // The out value must be null after a failed read, not just empty.
  EXPECT_FALSE(exec->getJobVariable(&call, "none", &value, &type));
  EXPECT_EQ(call.message.str(), "Job variable none not found");
  EXPECT_TRUE(value.isNull());

  // B is set before A, so the row text below shows that the cursor follows the order of insertion
  // and does not sort by name.
  ASSERT_TRUE(exec->setJobVariable(&ctx, "B", "2", 0));
  ASSERT_TRUE(exec->setJobVariable(&ctx, "A", "1", 0));
  WECursor* cursor = exec->getVariablesCursor(&ctx);
  ASSERT_NE(cursor, nullptr);
  ASSERT_EQ(cursor->getColumnCount(), 3);
  const char* columns[] = {"NAME", "VALUE", "TYPE"};
  for (int i = 0; i < 3; i++) {
    VqbString name;
    cursor->getColumnName(name, i);
    EXPECT_EQ(name.str(), columns[i]);
  }
  std::string rows;
  while (cursor->next() == 1) {
    VqbString cells[3];
    for (int i = 0; i < 3; i++) cursor->getValue(cells[i], i);
    rows += cells[0].str() + "=" + cells[1].str() + ":" + cells[2].str() + ";";
  }
  cursor->release();
  EXPECT_EQ(rows, std::string("B=2:") + variableTypeToString(0) + ";A=1:" + variableTypeToString(0) + ";");

  /* a table variable not owned: kept with the keep flag, dropped without it */
  VqWorkTableManager* manager = exec->getWorkTableManager();
  // Makes an empty one-column table in the store of the run's manager and returns its URI, copied
  // before the handle is released.
  auto newTable = [&] {
    VqWorkTable* t = manager->createTable(1);
    t->setColumn(0, "C", 4);
    std::string uri = t->uri().str();
    t->finish();
    t->release();
    return uri;
  };
  std::string kept = newTable(), dropped = newTable();
  ASSERT_TRUE(exec->setKeepWorkTables(&ctx, true));
  ASSERT_TRUE(exec->setJobVariable(&ctx, "T", kept.c_str(), 1));
  ASSERT_TRUE(exec->removeGlobalWorkTable(&ctx, "T"));
  EXPECT_TRUE(tableExists(kept));
  ASSERT_TRUE(exec->setKeepWorkTables(&ctx, false));
  ASSERT_TRUE(exec->setJobVariable(&ctx, "T", dropped.c_str(), 1));
  // The keep flag is off again and the variable changes from a table to a text, so its old table
  // has nothing left that refers to it and goes.
  ASSERT_TRUE(exec->setJobVariable(&ctx, "T", "replaced", 0));
  EXPECT_FALSE(tableExists(dropped)) << "replacing the variable dropped its table";

  /* initialisation: an owned table from a table default, the option 4 keeps a value */
  define("TAB", 1);
  ImplWEJobDefaultValue* d = job->createDefaultValue(&ctx, "TAB");
  ASSERT_NE(d, nullptr) << ctx.message.c_str();
  d->setType(&ctx, 1);
  d->addColumn(&ctx, "C");
  d->addRow(&ctx);
  d->setValue(&ctx, "cell", 0, 0);
  ASSERT_TRUE(exec->initJobVariable(&ctx, "TAB")) << ctx.message.c_str();
  ASSERT_TRUE(exec->getJobVariable(&ctx, "TAB", &value, &type));
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(tableText(value.str()), "C;cell;");
  std::string owned = value.str();
  // The keep flag is set to show that it does not protect a table the variable owns.
  ASSERT_TRUE(exec->setKeepWorkTables(&ctx, true));
  ASSERT_TRUE(exec->removeGlobalWorkTable(&ctx, "TAB"));
  EXPECT_FALSE(tableExists(owned)) << "an owned table goes with its variable";

  define("KEEP");
  ImplWEJobDefaultValue* k = job->createDefaultValue(&ctx, "KEEP");
  k->setValue(&ctx, "default", 0, 0);
  ASSERT_TRUE(exec->setJobVariable(&ctx, "KEEP", "current", 0));
  // With option 4 the initialisation leaves "current" in place; with 0 it goes back to the
  // default.
  ASSERT_TRUE(exec->setOptions(&ctx, 4));
  ASSERT_TRUE(exec->initJobVariable(&ctx, "KEEP"));
  ASSERT_TRUE(exec->getJobVariable(&ctx, "KEEP", &value, &type));
  EXPECT_EQ(value.str(), "current");
  ASSERT_TRUE(exec->setOptions(&ctx, 0));
  ASSERT_TRUE(exec->initJobVariable(&ctx, "KEEP"));
  ASSERT_TRUE(exec->getJobVariable(&ctx, "KEEP", &value, &type));
  EXPECT_EQ(value.str(), "default");
  WECallCtx undefined;
  EXPECT_FALSE(exec->initJobVariable(&undefined, "UNDEFINED"));
  EXPECT_EQ(undefined.message.str(), message(1602, "UNDEFINED"));

  /* a cursor's rows become a table variable, read back through the host's cursor */
  WECursor* three = exec->getVariablesCursor(&ctx);
  ASSERT_NE(three, nullptr);
  ASSERT_TRUE(exec->setJobVariables(&ctx, "ROWS", three)) << ctx.message.c_str();
  three->release();
  ASSERT_TRUE(exec->getJobVariable(&ctx, "ROWS", &value, &type));
  EXPECT_EQ(type, 1u);
  WECursor* back = exec->openWorkTableCursor(&ctx, value.c_str(), 1);
  ASSERT_NE(back, nullptr) << ctx.message.c_str();
  int count = 0;
  ASSERT_TRUE(back->getRowCount(count));
  // TAB was removed above and ROWS did not exist when the cursor was opened, so neither is
  // counted. T is still there, as the text that replaced its table.
  EXPECT_EQ(count, 4) << "B, A, T and KEEP";
  back->release();
  WECallCtx http;
  EXPECT_EQ(exec->openWorkTableCursor(&http, "http://x", 1), nullptr);
  EXPECT_EQ(http.message.str(), message(1598, "http://x"));

  ASSERT_TRUE(exec->removeAllGlobalWorkTables(&ctx));
  // In spite of the name, the call removes text variables as well: KEEP held "default" until now.
  EXPECT_FALSE(exec->getJobVariable(&call, "KEEP", &value, &type));
}

TEST_F(Inputs, JobVariableNodesRunAndCompleteTheirNodes) {
  define("COUNT");
  define("COPY");
  define("TABLE", 1);
  ImplWEJobDefaultValue* d = job->createDefaultValue(&ctx, "COUNT");
  // The default is a macro, so the run's initialisation has to expand it before the first node can
  // add to it: 10 + 5 = 15.
  d->setValue(&ctx, "%%START%%", 0, 0);
  ASSERT_TRUE(job->setInput(&ctx, "START", "10"));
  WEJobNodeImpl* add = node("JOBVARIABLE", "add");
  single(add, "NAME", "COUNT");
  single(add, "OPERATION", "add");
  single(add, "PARAMETER", "5");
  WEJobNodeImpl* multi = job->createNode(&ctx, "JOBVARIABLEMULTI", "multi");
  int index = 0;
  ASSERT_TRUE(add->addSubnode(&ctx, multi, &index));
  ImplWEJobNodeDefaultValue* rows = multi->createDefaultValue(&ctx, "VARIABLES");
  rows->setType(&ctx, 1);
  for (const char* column : {"N", "O", "P"}) rows->addColumn(&ctx, column);
  // The three rows act on one variable in turn: 15 - 3 = 12, the NOOP row reports 12 and does not
  // use its parameter, and ASSIGN sets x.
  const char* cells[3][3] = {{"COUNT", "SUB", "3"}, {"COUNT", "NOOP", "ignored"}, {"COUNT", "ASSIGN", "x"}};
  for (int r = 0; r < 3; r++) {
    rows->addRow(&ctx);
    for (int c = 0; c < 3; c++) rows->setValue(&ctx, cells[r][c], c, r);
  }
  /* a later node takes the first node's VALUE through a mapping */
  WEJobNodeImpl* copy = job->createNode(&ctx, "JOBVARIABLE", "copy");
  ASSERT_TRUE(multi->addSubnode(&ctx, copy, &index));
  single(copy, "NAME", "COPY");
  single(copy, "OPERATION", "ASSIGN");
  ImplWEJobNodeMapping* mapped = copy->createMapping(&ctx, "PARAMETER");
  mapped->setSource(&ctx, "add.VALUE");
  Done done;
  ASSERT_TRUE(runToEnd(&done));
  EXPECT_TRUE(done.success) << done.message;
  EXPECT_EQ(execOf(add)->getPluginVariable("VALUE", nullptr, nullptr).str(), "15");
  // COUNT is x by the time this node runs, but the mapping reads the output of node add, which
  // still holds 15.
  EXPECT_EQ(execOf(copy)->getPluginVariable("VALUE", nullptr, nullptr).str(), "15");
  unsigned type = 0;
  VqbString uri = execOf(multi)->getPluginVariable("VALUES", &type, nullptr);
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(tableText(uri.str()),
            "NAME|OPERATION|PARAMETER|VALUE;COUNT|SUB|3|12;COUNT|NOOP|ignored|12;COUNT|ASSIGN|x|x;");
  VqbString value;
  ASSERT_TRUE(exec->getJobVariable(&ctx, "COUNT", &value, &type));
  EXPECT_EQ(value.str(), "x");
}

TEST_F(Inputs, JobVariableNodeFailures) {
  // A defined variable of the wrong type: it must be refused like one that is not defined.
  define("TABLE", 1);
  struct Case {
    const char* type;
    const char* name;
    const char* op;
    std::string failure;
  } cases[] = {
      {"JOBVARIABLE", "", "ADD", message(1586)},
      {"JOBVARIABLE", "TABLE", "ADD", message(1602, "TABLE")},
      {"JOBVARIABLE", "UNDEFINED", "ADD", message(1602, "UNDEFINED")},
      {"JOBVARIABLEMULTI", nullptr, nullptr, "Source worktable columns do not match the required number of columns"},
      {"JOBVARIABLEMULTI", "", nullptr, message(1586)},
  };
  for (const Case& c : cases) {
    WEJobNodeImpl* n = node(c.type, "failing");
    // A case with an operation sets up the single node. A null name builds a two-column table
    // without rows, which is refused before a row is read. An empty name leaves VARIABLES unset,
    // so the node finds no table.
    if (c.op != nullptr) {
      single(n, "NAME", c.name);
      single(n, "OPERATION", c.op);
      single(n, "PARAMETER", "1");
    } else if (c.name == nullptr) {
      ImplWEJobNodeDefaultValue* rows = n->createDefaultValue(&ctx, "VARIABLES");
      rows->setType(&ctx, 1);
      rows->addColumn(&ctx, "A");
      rows->addColumn(&ctx, "B");
    }
    Done done;
    ASSERT_TRUE(runToEnd(&done));
    EXPECT_FALSE(done.success) << c.type;
    // The run's message may hold more than the node's text, so the test looks for it inside.
    EXPECT_NE(done.message.find(c.failure), std::string::npos) << c.type << ": " << done.message;
    WECallCtx call;
    // The node goes and the execution is reset, because the next case uses the same node name and
    // starts a new run.
    ASSERT_TRUE(job->deleteNode(&call, "failing")) << call.message.c_str();
    ASSERT_TRUE(exec->reset(&call)) << call.message.c_str();
  }
}

TEST_F(Inputs, JobVariableMultiOverBadAndLargeSources) {
  define("COUNT");
  /* the run's manager has the store of the one the test writes into */
  ASSERT_TRUE(job->setInput(&ctx, "WTMGR_KEY", "multirows"));
  ASSERT_TRUE(exec->createWorkTableManager(&ctx)) << ctx.message.c_str();
  auto makeRows = [&](std::vector<std::string> columns, int count, const char* op) {
    /* every run makes a new manager object */
    VqWorkTable* t = exec->getWorkTableManager()->createTable((int)columns.size());
    for (size_t i = 0; i < columns.size(); i++) t->setColumn((int)i, columns[i].c_str(), 4);
    std::vector<VqbDatavar> row(columns.size());
    for (int r = 0; r < count; r++) {
      row[0] = VqbDatavar("COUNT"), row[1] = VqbDatavar(op), row[2] = VqbDatavar("1");
      for (size_t c = 3; c < columns.size(); c++) row[c] = VqbDatavar("extra");
      t->appendRow(row.data());
    }
    t->finish();
    // The bare table name is returned, not the URI, so the node has to open its source from that
    // form.
    std::string name = t->name().str();
    t->release();
    return name;
  };
  // One column too many, an unknown operation in the first row, and a large table: 100000 rows
  // that each add 1 take COUNT from 0 to 100000, with one output row for each.
  struct Case {
    std::vector<std::string> columns;
    int rows;
    const char* op;
    std::string failure; /* empty: success */
  } cases[] = {
      {{"N", "O", "P", "X"}, 1, "ADD", "Source worktable columns do not match the required number of columns"},
      {{"N", "O", "P"}, 2, "MUL", message(1603, "MUL")},
      {{"N", "O", "P"}, 100000, "ADD", ""},
  };
  for (const Case& c : cases) {
    // Set again for each case, so that the final count depends on this case's rows alone.
    ASSERT_TRUE(exec->setJobVariable(&ctx, "COUNT", "0", 0));
    ASSERT_TRUE(exec->setJobVariable(&ctx, "ROWS", makeRows(c.columns, c.rows, c.op).c_str(), 1));
    WEJobNodeImpl* multi = node("JOBVARIABLEMULTI", "multi");
    ImplWEJobNodeMapping* mapping = multi->createMapping(&ctx, "VARIABLES");
    mapping->setSource(&ctx, "ROWS");
    // The variable ROWS is a table, and a mapping of another type would fail before the node
    // starts.
    mapping->setMappingType(&ctx, 1);
    Done done;
    ASSERT_TRUE(runToEnd(&done));
    if (c.failure.empty()) {
      EXPECT_TRUE(done.success) << done.message;
      VqbString value;
      unsigned type = 0;
      ASSERT_TRUE(exec->getJobVariable(&ctx, "COUNT", &value, &type));
      EXPECT_EQ(value.str(), std::to_string(c.rows));
      WECursor* out = exec->openWorkTableCursor(&ctx, execOf(multi)->getPluginVariable("VALUES", nullptr, nullptr).c_str(), 0);
      ASSERT_NE(out, nullptr) << ctx.message.c_str();
      int count = 0;
      ASSERT_TRUE(out->getRowCount(count));
      EXPECT_EQ(count, c.rows);
      out->release();
    } else {
      EXPECT_FALSE(done.success);
      EXPECT_NE(done.message.find(c.failure), std::string::npos) << done.message;
    }
    WECallCtx call;
    ASSERT_TRUE(job->deleteNode(&call, "multi")) << call.message.c_str();
    ASSERT_TRUE(exec->reset(&call)) << call.message.c_str();
  }
}

TEST_F(Inputs, ANodeDefaultValueBecomesANewWorkTableForTheHost) {
  WEJobNodeImpl* n = node("TEST_INPROC", "n");
  // Column names and rows are copied as configured. Unlike the inputs of a node, a default fetched
  // by the host keeps its macros.
  table(n, "T", {"A", "B"}, {{"1", "%%NOT_EXPANDED%%"}});
  single(n, "S", "text");
  struct Case {
    const char* name;
    bool ok;
    // A text default comes back as a table too, with one row and a column without a name, so the
    // part before the first semicolon is empty.
    const char* table;
  } cases[] = {{"T", true, "A|B;1|%%NOT_EXPANDED%%;"}, {"S", true, ";text;"}, {"MISSING", false, nullptr}};
  for (const Case& c : cases) {
    VqbString uri;
    WECallCtx call;
    EXPECT_EQ(exec->resolveNodeDefaultValue(&call, n, c.name, &uri), c.ok) << c.name;
    if (c.ok) { EXPECT_EQ(tableText(uri.str()), c.table) << c.name; }
  }
  /* a node of another job is not this execution's */
  WECallCtx call;
  WEJobImpl* other = engine->newJob(&call);
  ASSERT_NE(other, nullptr);
  // The other job's node has the same id and a default of the same name, so a lookup by name alone
  // would wrongly succeed.
  WEJobNodeImpl* foreign = other->createNode(&call, "TEST_INPROC", "n");
  ASSERT_NE(foreign->createDefaultValue(&call, "T"), nullptr);
  VqbString uri;
  EXPECT_FALSE(exec->resolveNodeDefaultValue(&call, foreign, "T", &uri));
  EXPECT_FALSE(exec->resolveNodeDefaultValue(&call, nullptr, "T", &uri));
  other->release();
}

TEST_F(Inputs, AVariableTheStateFileRefusesFailsItsInitialisation) {
  define("FIRST");
  job->createDefaultValue(&ctx, "FIRST")->setValue(&ctx, "one", 0, 0);
  WorkFlowState state;
  VqbString error;
  ASSERT_EQ(state.create(home.c_str(), "Job", job->idNoLock().c_str(), "", 0, "Main", true, &error), 0)
      << error.c_str();
  ASSERT_TRUE(exec->attachStateFile(nullptr, &state));
  SqlwDatabase* db = openSqliteDatabase(state.getPath().c_str(), &error);
  ASSERT_NE(db, nullptr) << error.c_str();
  // The trigger makes SQLite refuse the row of this one variable, which gives a write error with a
  // known text while the file itself stays usable.
  ASSERT_TRUE(db->execute("CREATE TRIGGER refuse BEFORE INSERT ON wfs_jobvars WHEN NEW.KEY = 'FIRST' "
                          "BEGIN SELECT RAISE(ABORT, 'variable refused'); END"));
  db->close();
  WECallCtx call;
  EXPECT_FALSE(exec->initJobVariables(&call));
  // The text raised by the trigger has to reach the caller's context through the state file and
  // the initialisation.
  EXPECT_NE(call.message.str().find("variable refused"), std::string::npos) << call.message.c_str();
  /* the file took no write since: a run cannot even record its start, and
  ** is refused at once with the text */
  node("TEST_INPROC", "n");
  Done done;
  WECallCtx started;
  EXPECT_FALSE(exec->run(&started, &done));
  EXPECT_NE(started.message.str().find("variable refused"), std::string::npos) << started.message.c_str();
  // No exec node exists for n, so the refusal came before the run reached its first node.
  EXPECT_EQ(job->findNodeNoLock("n")->execNodes.size(), 0u) << "no node ran";
  unsigned now = 9;
  VqbString text;
  exec->getState(&started, &now, &text);
  EXPECT_NE(now, 1u) << "a run that did not start is not running";
  // state is a local of this test and exec outlives it, so the file is detached before state is
  // destroyed.
  exec->attachStateFile(nullptr, nullptr);
}

}  // namespace
