/* The JOB node and its discovery: sub-jobs loaded from files, their
** behaviours, variables passed both ways, failures, the embedded-job
** count, the rows of a sub-job in a shared state file, and the discovery
** handlers. */
#include "plugin_wfjob.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/run_fixture.h"
#include "wf_state.h"
#include "worktable.h"

namespace {

class SubJob : public RunFixture {
 protected:
  /* A job file of one test node (its inputs given) with the variable
  ** definitions (name, scope, type, default value or "" for none). */
  struct Var {
    const char* name;
    // Scope 1 is an input, 2 an output and 3 an output that is a metric. Type 0 is a string and 1
    // a table.
    int scope, type;
    const char* initial;
  };
  std::string subJobFile(const char* file, Inputs inputs, std::vector<Var> vars = {}, int errorBehavior = 0,
                         const char* id = "SUB") {
    WEJobImpl* sub = newJob();
    WECallCtx call;
    VqbString out;
    // The id matters beyond the name: the embedded count is kept under it and the node returns it
    // as JOBID.
    sub->setId(&call, out, id);
    node("TEST_INPROC", "inner", inputs, sub);
    for (const Var& v : vars) {
      WEJobVariableDefinitionImpl* d = sub->createVariableDefinition(&call, v.name);
      d->setScope(&call, v.scope);
      d->setType(&call, v.type);
      if (v.type == 1) d->addColumn(&call, "C");
      // An empty text leaves the variable defined but without a default, which is how the tests
      // get a variable the sub-job cannot deliver.
      if (v.initial[0] != '\0') {
        ImplWEJobDefaultValue* value = sub->createDefaultValue(&call, v.name);
        value->setType(&call, v.type);
        if (v.type == 1) {
          // The default of a table is itself a table, so it needs its column and a row before cell
          // 0, 0 can be set.
          value->addColumn(&call, "C");
          value->addRow(&call);
        }
        value->setValue(&call, v.initial, 0, 0);
      }
    }
    // Zero is left unset in the file, so that the sub-job takes the parent's behaviour.
    if (errorBehavior != 0) sub->setErrorBehavior(&call, errorBehavior);
    std::string path = home + "/" + file;
    // EXPECT and not ASSERT: the function goes on after a failed save, so the job is still
    // released and a path returned.
    EXPECT_TRUE(sub->saveToFile(&call, path.c_str())) << call.message.c_str();
    sub->release();
    return path;
  }
  /* A new engine that reads FLOWRUN/MAX_EMBED_COUNT as limit, and a new
  ** job of it. */
  void restartWithEmbedLimit(const char* limit) {
    set("FLOWRUN/MAX_EMBED_COUNT", limit);
    VqbString error;
    // The setting has to be in place before the new engine is made. The pointer is cleared so that
    // it does not name a released engine in between.
    engine->release();
    engine = nullptr;
    // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job->release();
    job = newJob();
  }
  WEExecNodeImpl* execOf(WEJobNodeImpl* n) { return n->execNodes.empty() ? nullptr : n->execNodes[0]; }
  static std::string var(WEExecNodeImpl* exec, const char* name, bool* metric = nullptr) {
    unsigned type = 0;
    VqbString value;
    bool isMetric = false;
    WECallCtx call;
    // This text keeps a variable that was never set apart from one that was set without a value,
    // which reads as an empty string.
    if (!exec->getVariable(&call, name, &type, &value, &isMetric)) return "(none)";
    if (metric != nullptr) *metric = isMetric;
    return value.str();
  }
  using RunFixture::execOf;
};

TEST_F(SubJob, AMissingFileNameFailsTheNodeOnSlotZero) {
  WEJobNodeImpl* runner = node("JOB", "run");
  // The two sets of numbers run opposite ways in these tests: a job ends with 4 on failure and 3
  // on success, while an exec node's state is 3 on failure and 4 on success.
  EXPECT_EQ(runToEnd(), 4u);
  WEExecNodeImpl* exec = execOf(runner);
  ASSERT_NE(exec, nullptr);
  EXPECT_EQ(exec->state, 3u);
  EXPECT_EQ(exec->errorContext.message.str(), message(443));
  EXPECT_EQ(exec->childSlot, 0);
}

TEST_F(SubJob, ARelativeNameGoesAfterJobPathOnlyWhenThereIsOne) {
  subJobFile("inner.vjf", {});
  WEJobNodeImpl* runner = node("JOB", "run", {{"FILENAME", "inner.vjf"}});
  // With no JOBPATH the name stands alone and the load fails, and the engine's text names the
  // file.
  EXPECT_EQ(runToEnd(), 4u);
  EXPECT_NE(execOf(runner)->errorContext.message.str().find("inner.vjf"), std::string::npos)
      << execOf(runner)->errorContext.message.c_str();
  WECallCtx call;
  ASSERT_TRUE(job->setInput(&call, "JOBPATH", home.c_str()));
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  // One run in all, because the first attempt failed before it had a sub-job to start.
  EXPECT_EQ(runsOf("inner"), 1);
  EXPECT_EQ(var(execOf(runner), "JOBID"), "SUB");
}

TEST_F(SubJob, ASubJobWithoutItsOwnErrorBehaviourTakesTheParents) {
  // Both sub-jobs fail in the same way and differ only in their own behaviour: 0 for the first, 1
  // for the second.
  std::string inherits = subJobFile("inherits.vjf", {{"RESULT", "fail"}}, {}, 0, "A");
  std::string own = subJobFile("own.vjf", {{"RESULT", "fail"}}, {}, 1, "B");
  WECallCtx call;
  job->setErrorBehavior(&call, 2); /* ignore failures */
  WEJobNodeImpl* first = node("JOB", "first", {{"FILENAME", inherits}});
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  EXPECT_EQ(execOf(first)->state, 4u) << "the sub-job ignored its failing node";
  // The same node is pointed at the second file: its old default goes, and the new one needs a
  // column and a row before its value.
  first->deleteDefaultValue(&call, "FILENAME");
  ImplWEJobNodeDefaultValue* v = first->createDefaultValue(&call, "FILENAME");
  v->addColumn(&call, "V");
  v->addRow(&call);
  v->setValue(&call, own.c_str(), 0, 0);
  // The job's result is not checked, since the parent ignores failures; the node's state is what
  // tells the two cases apart.
  runToEnd();
  EXPECT_EQ(execOf(first)->state, 3u) << "the sub-job kept its own behaviour and failed";
}

TEST_F(SubJob, VariablesGoInAndComeBackByScope) {
  // There is one variable for each way through the copying: an input, a text output, a metric, a
  // table, and an output without a value.
  std::string path = subJobFile("vars.vjf", {}, {{"IN", 1, 0, ""}, {"OUT", 2, 0, "o"}, {"MET", 3, 0, "m"},
                                                 {"TOUT", 2, 1, "cell"}, {"GONE", 2, 0, ""}});
  WEJobNodeImpl* runner = node("JOB", "run", {{"FILENAME", path}, {"IN", "given"}});
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  WEExecNodeImpl* exec = execOf(runner);
  // Starts as true so that the false expected for OUT must have been written by the read.
  bool metric = true;
  EXPECT_EQ(var(exec, "OUT", &metric), "o");
  EXPECT_FALSE(metric);
  EXPECT_EQ(var(exec, "MET", &metric), "m");
  EXPECT_TRUE(metric);
  EXPECT_EQ(var(exec, "IN"), "(none)") << "input variables are not copied back";
  EXPECT_EQ(var(exec, "GONE"), "") << "a variable the sub-job lacks comes back without a value";
  std::string uri = var(exec, "TOUT");
  // Finding the prefix at position 0 means that the value starts with it, so the node holds a
  // table's URI and not the cell's text.
  EXPECT_EQ(uri.rfind("vqwt:", 0), 0u) << uri;
  WECallCtx opened;
  // Opening through the parent's execution is the point: a URI of a table known only to the
  // sub-job would not prove the copy.
  WECursor* rows = execOf(job)->openWorkTableCursor(&opened, uri.c_str(), 0);
  ASSERT_NE(rows, nullptr) << opened.message.c_str() << " the copy is in the parent's manager";
  ASSERT_EQ(rows->next(), 1);
  VqbString cell;
  rows->getValue(cell, 0);
  EXPECT_EQ(cell.str(), "cell");
  rows->release();
}

TEST_F(SubJob, AFailedSubJobFailsTheNodeWithItsText) {
  // The sub-job carries behaviour 1 of its own, so its failure counts whatever the parent is set
  // to.
  std::string path = subJobFile("fails.vjf", {{"RESULT", "fail"}, {"ERROR_TEXT", "inner trouble"}},
                                {{"OUT", 2, 0, "o"}}, 1);
  WEJobNodeImpl* runner = node("JOB", "run", {{"FILENAME", path}});
  EXPECT_EQ(runToEnd(), 4u);
  WEExecNodeImpl* exec = execOf(runner);
  EXPECT_EQ(exec->state, 3u);
  EXPECT_NE(exec->errorContext.message.str().find("inner trouble"), std::string::npos)
      << exec->errorContext.message.c_str();
  // JOBID is set before the sub-job starts and survives the failure, while outputs are copied only
  // after a success.
  EXPECT_EQ(var(exec, "JOBID"), "SUB");
  EXPECT_EQ(var(exec, "OUT"), "(none)");
}

TEST_F(SubJob, ARefusedEmbeddedJobGivesNoCountBack) {
  ASSERT_NO_FATAL_FAILURE(restartWithEmbedLimit("2"));
  // The sleep keeps the first sub-job running while the second asks for its count; without it the
  // two might not overlap.
  std::string path = subJobFile("count.vjf", {{"SLEEP_MS", "400"}});
  WECallCtx call;
  // Failures are ignored so that the refusal of one node does not end the run of the other.
  job->setErrorBehavior(&call, 2);
  /* two JOB nodes side by side: their sub-jobs run at once */
  WEJobNodeImpl* a = node("JOB", "a", {{"FILENAME", path}});
  WEJobNodeImpl* b = node("JOB", "b", {{"FILENAME", path}});
  const std::string refused = "Failure to create embedded job. Max job count 2 reached.";
  // Repeating the run shows both kinds of miscount. If a refused node gave back a count it never
  // took, a later round would admit both; if the admitted one kept its count, a later round would
  // refuse both.
  for (int round = 0; round < 3; round++) {
    runToEnd();
    int failed = 0;
    for (WEJobNodeImpl* n : {a, b})
      if (execOf(n)->state == 3) {
        failed++;
        EXPECT_EQ(execOf(n)->errorContext.message.str(), refused) << round;
      }
    // A limit of 2 admits one sub-job beside which the second is refused. Which node loses depends
    // on timing, so only the number is checked.
    EXPECT_EQ(failed, 1) << "round " << round << ": one of the two is refused every time";
  }
}

TEST_F(SubJob, AJobThatRunsItselfIsBoundedByTheEmbeddedCount) {
  ASSERT_NO_FATAL_FAILURE(restartWithEmbedLimit("3"));
  std::string path = home + "/self.vjf";
  WECallCtx call;
  VqbString out;
  job->setId(&call, out, "SELF");
  // The node names the file its own job is saved to, so it has to be added before the save and the
  // save has to come before the run.
  node("JOB", "again", {{"FILENAME", path}});
  ASSERT_TRUE(job->saveToFile(&call, path.c_str()));
  EXPECT_EQ(runToEnd(), 4u);
  // The refusal arises in the innermost run and becomes the error of one enclosing node after
  // another, until it shows in the outermost job's message.
  EXPECT_NE(lastMessage.find("Max job count 3 reached"), std::string::npos) << lastMessage;
}

/* A fork loop of 1,000 branches, each running the sub-job: every branch's
** sub-job runs once and each JOB exec node ends with the sub-job's
** outputs. Every embedded count comes back: with a limit that admits
** exactly 1,000 at once, one more run of the same sub-job is not refused. */
TEST_F(SubJob, AThousandSubJobsInAForkLoop) {
  // As a limit of 2 admits one, 1001 admits the thousand that may run side by side.
  ASSERT_NO_FATAL_FAILURE(restartWithEmbedLimit("1001"));
  std::string path = subJobFile("many.vjf", {}, {{"OUT", 2, 0, "o"}});
  WEJobNodeImpl* loop = node("FORKLOOP", "loop", {{"BRANCH_COUNT", "1000"}});
  WEJobNodeImpl* runner = node("JOB", "run", {{"FILENAME", path}});
  WECallCtx call;
  int index = 0;
  // The helper has linked the new node below the root, so it is taken off there before it becomes
  // the loop's next node. The same is done for the node that follows it.
  ASSERT_TRUE(job->rootNode()->removeNext(&call, runner, nullptr));
  ASSERT_TRUE(loop->addNext(&call, runner, &index)) << call.message.c_str();
  /* each branch's sub-job ran and gave its output back, seen by the node
  ** that follows in the branch; the loop holds no branch once it ended,
  ** as it has more than run at once */
  WEJobNodeImpl* after = node("TEST_INPROC", "after");
  WECallCtx linked;
  ASSERT_TRUE(job->rootNode()->removeNext(&linked, after, nullptr));
  ASSERT_TRUE(runner->addSubnode(&linked, after, &index)) << linked.message.c_str();
  WEJobNodeMapping* seen = after->createMapping(&linked, "INSTANCE"); /* logged as the instance */
  ASSERT_NE(seen, nullptr) << linked.message.c_str();
  // The sub-job's output becomes the INSTANCE input of the following node, so its value o turns up
  // in that node's log lines.
  seen->setSource(&linked, "run.OUT");
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  EXPECT_EQ(runsOf("inner"), 1000);
  int withOutput = 0;
  std::ifstream log(runLog);
  // A comparison that holds adds 1, so this counts the lines that start with the node's name and
  // the output's value.
  for (std::string line; std::getline(log, line);) withOutput += line.rfind("after o ", 0) == 0;
  EXPECT_EQ(withOutput, 1000);
  EXPECT_TRUE(runner->execNodes.empty());
  EXPECT_TRUE(after->execNodes.empty());

  // The count belongs to the engine and the sub-job's id, not to the parent job. A new job on the
  // same engine therefore meets whatever the loop left: had all thousand counts stayed taken, this
  // run would be refused.
  WEJobImpl* once = newJob();
  WEJobNodeImpl* single = node("JOB", "single", {{"FILENAME", path}}, once);
  EXPECT_EQ(runToEnd(once), 3u) << lastMessage;
  EXPECT_EQ(execOf(single)->state, 4u) << execOf(single)->errorContext.message.c_str();
  once->release();
}

TEST_F(SubJob, TheSubJobsRowsCarryItsLogNameInTheSharedStateFile) {
  std::string path = subJobFile("logged.vjf", {});
  node("JOB", "run", {{"FILENAME", path}});
  WECallCtx call;
  // The directory is made before the run, which is told to keep its state file there.
  std::filesystem::create_directories(home + "/state");
  job->setInput(&call, "STATE_DIR", (home + "/state").c_str());
  EXPECT_EQ(runToEnd(), 3u) << lastMessage;
  VqbString statePath;
  // The path comes from the parent's execution; finding the sub-job's rows in that file shows that
  // the two share it.
  execOf(job)->getStateFilePath(&call, &statePath);
  WorkFlowState file;
  VqbString error;
  ASSERT_EQ(file.open(statePath.c_str(), nullptr, &error), 0) << error.c_str();
  // The name is built from the parent job's id, the node's id and the node's instance, here run
  // and 0.
  std::string logName = "[ROOT][" + job->idNoLock().str() + "_run_0]";
  VqbString document;
  EXPECT_EQ(file.getJobVar(logName.c_str(), WFS_JOB_KEY, &document), 0) << logName;
  EXPECT_NE(document.str().find("SUB"), std::string::npos);
  // Starts at -1, so that the 0 expected below must come from the file: one run of the inner node,
  // numbered from 0.
  int instance = -1;
  EXPECT_EQ(file.getMaxInstance(logName.c_str(), "inner", &instance), 0);
  EXPECT_EQ(instance, 0);
}

/* ---- discovery ---- */

/* The node under discovery: its inputs and job inputs from maps. */
class Discovered final : public WPDiscoveryNode {
 public:
  void getLastError(VqbString& text) override { text = ""; }
  WECursor* getInputsCursor() override { return nullptr; }
  // A name that is not in the map answers with an empty text, which the discovery takes as no file
  // name given.
  VqbString getInput(const char* name, int* type) override {
    if (type != nullptr) *type = 0;
    auto found = inputs.find(name);
    return found == inputs.end() ? VqbString("") : VqbString(found->second);
  }
  WECursor* openWorkTableCursor(const char*) override { return nullptr; }
  VqbString getJobInput(const char* name) override {
    auto found = jobInputs.find(name);
    return found == jobInputs.end() ? VqbString("") : VqbString(found->second);
  }
  VqbString getNodeType() override { return "JOB"; }
  std::map<std::string, std::string> inputs, jobInputs;
};

/* A table of texts that a discovery fills. */
class Table final : public WPDiscoveryCursor {
 public:
  int addColumn(const VqbString& name) override {
    columns.push_back(name.str());
    return (int)columns.size() - 1;
  }
  int addRow() override {
    // A row gets as many cells as there are columns at this moment; columns added later do not
    // widen it.
    rows.emplace_back(columns.size());
    return (int)rows.size() - 1;
  }
  bool setValue(int column, int row, const VqbString& text) override {
    // A cell outside the table is refused and its text dropped, so a handler that adds rows before
    // columns would show up as missing texts.
    if (row < 0 || row >= (int)rows.size() || column < 0 || column >= (int)rows[row].size()) return false;
    rows[row][column] = text.str();
    return true;
  }
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

class SubJobDiscovery : public SubJob {
 protected:
  /* Runs the handler of id; answers its result, the error into failure. */
  bool discover(const char* id, Table* table, std::string* failure = nullptr,
                std::map<std::string, std::string> parameters = {}) {
    // Each call makes a new discovery, so no handler, parameter or error text carries over from
    // one case to the next.
    WPDiscovery* discovery = createWfjobDiscovery();
    // setObject casts the void pointer back to WEEngine, so it must be made from exactly that
    // type.
    discovery->setObject("__WE_ENGINE__", static_cast<WEEngine*>(engine));
    bool ready = false;
    EXPECT_EQ(discovery->initDiscovery(&discovered, id, &ready), 1) << id;
    for (const auto& [name, value] : parameters) discovery->setParameter(name.c_str(), value.c_str());
    bool ok = discovery->executeDiscovery(table);
    VqbString text;
    // The text is read before the release, which deletes the discovery. After a success it is
    // empty, as nothing has failed on this object.
    discovery->getLastError(text);
    if (failure != nullptr) *failure = text.str();
    discovery->release();
    return ok;
  }
  Discovered discovered;
};

TEST_F(SubJobDiscovery, RequirementsNameTheFileAndTheTable) {
  WPDiscovery* discovery = createWfjobDiscovery();
  bool ready = false;
  // An unknown id does not spoil the object: the next call with a known one succeeds. No engine is
  // set, because the requirements load no job.
  EXPECT_EQ(discovery->initDiscovery(&discovered, "__UNKNOWN", &ready), 2);
  EXPECT_EQ(discovery->initDiscovery(&discovered, "__INPUTS_TABLE", &ready), 1);
  Table table;
  ASSERT_TRUE(discovery->getRequirements(&table));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0][0], "FILENAME");
  EXPECT_EQ(table.rows[1][0], "TABLE");
  discovery->release();
}

TEST_F(SubJobDiscovery, InputsOutputsAndTablesComeFromTheJobsDefinitions) {
  std::string path = subJobFile("designed.vjf", {}, {{"IN", 1, 0, ""}, {"TIN", 1, 1, ""}, {"OUT", 2, 0, ""},
                                                      {"MET", 3, 0, ""}});
  discovered.inputs["FILENAME"] = path;
  Table in;
  ASSERT_TRUE(discover("__INPUTS", &in));
  // Two fixed rows of the node plus IN and TIN make four, so the job's own inputs start at index
  // 2.
  ASSERT_EQ(in.rows.size(), 4u);
  EXPECT_EQ(in.rows[2], (std::vector<std::string>{"IN", "STRING", "Job input parameter", "FALSE"}));
  EXPECT_EQ(in.rows[3][1], "TABLE");
  Table out;
  ASSERT_TRUE(discover("__OUTPUTS", &out));
  // JOBID comes first, followed by the two outputs; the inputs of the job are left out.
  ASSERT_EQ(out.rows.size(), 3u);
  EXPECT_EQ(out.rows[0][0], "JOBID");
  EXPECT_EQ(out.rows[2][2], "Job output parameter (metric)");
  struct {
    const char* id;
    std::map<std::string, std::string> parameters;
    bool ok;
    std::string failure;
  } cases[] = {
      {"__INPUTS_TABLE", {}, false, message(1586)},
      {"__OUTPUTS_TABLE", {}, false, message(1589)},
      {"__INPUTS_TABLE", {{"TABLE", "NONE"}}, false, message(1587, "NONE")},
      {"__OUTPUTS_TABLE", {{"TABLE", "NONE"}}, false, message(1590, "NONE")},
      {"__INPUTS_TABLE", {{"TABLE", "OUT"}}, false, message(1588, "OUT")},
      {"__OUTPUTS_TABLE", {{"TABLE", "TIN"}}, false, message(1588, "TIN")},
      {"__INPUTS_TABLE", {{"TABLE", "TIN"}}, true, ""},
      {"__VALIDATE", {}, false, message(1397)},
  };
  // Each case gets an empty table, since the handlers add to what the cursor already holds.
  for (auto& c : cases) {
    Table table;
    std::string failure;
    EXPECT_EQ(discover(c.id, &table, &failure, c.parameters), c.ok) << c.id;
    EXPECT_EQ(failure, c.failure) << c.id;
    // The single row is the column C that subJobFile gives to each table variable.
    if (c.ok) { EXPECT_EQ(table.rows, (std::vector<std::vector<std::string>>{{"C"}})); }
  }
  discovered.inputs.erase("FILENAME");
  Table none;
  std::string failure;
  // TABLE is given and valid, so the failure can only come from the missing file name, which is
  // checked first.
  EXPECT_FALSE(discover("__INPUTS_TABLE", &none, &failure, {{"TABLE", "TIN"}}));
  EXPECT_EQ(failure, message(443));
}

TEST_F(SubJobDiscovery, LineageNamesTheFileOrTheFolder) {
  // No such file is made: lineage only repeats the node's inputs.
  discovered.inputs["FILENAME"] = "/jobs/a.vjf";
  Table plain;
  ASSERT_TRUE(discover("__LINEAGE", &plain));
  EXPECT_EQ(plain.rows, (std::vector<std::vector<std::string>>{{"FILE", "/jobs/a.vjf", "", "", "", ""}}));
  discovered.inputs["ORVANE_FOLDER_PATH"] = "/folder";
  Table folder;
  ASSERT_TRUE(discover("__LINEAGE", &folder));
  // With a folder the row changes its type, and the file moves from the first parameter to the
  // second to leave the third for the folder.
  EXPECT_EQ(folder.rows, (std::vector<std::vector<std::string>>{{"ORVANEFILE", "", "/jobs/a.vjf", "/folder", "", ""}}));
}

}  // namespace
