/* The sample node plug-in in job runs: STANDARDIZE runs in a node process
** (vqwfnode) over the sample knowledge base, reads its input work table and
** writes an output table that the parent reads, each value standardized as
** the engine standardizes it when called directly; the inputs it refuses;
** and the sample home's workflow job, whose fork loop splits the names
** between two branches. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exec_fixture.h"

namespace {

/* The engine called directly, the peer the node's results are checked
** against. */
class DirectEngine {
 public:
  // Each failed step returns early and leaves ready_ false. standardize() calls through
  // standardize_ without a null check, so a test must assert ready() first.
  DirectEngine() {
    so_ = dlopen(VQ_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (so_ == nullptr) return;
    auto init = reinterpret_cast<int (*)(void**, const char*)>(dlsym(so_, "vq_init"));
    auto load = reinterpret_cast<int (*)(void*, uint32_t, uint32_t)>(dlsym(so_, "vq_mrl_locale_load"));
    standardize_ = reinterpret_cast<int (*)(void*, const char*, const char*, char*)>(dlsym(so_, "vq_standardize"));
    if (init == nullptr || load == nullptr || standardize_ == nullptr) return;
    // The knowledge base goes straight to vq_init here, whereas the node passes null and then
    // calls vq_mrl_path_set. Negative codes are failures and anything from 0 up counts as success.
    // The && keeps the locale load from running on a handle that was not made.
    ready_ = init(&handle_, VQ_SAMPLE_KB) >= 0 && load(handle_, 29840, 0xFFFFFFFFu) >= 0;
  }
  bool ready() const { return ready_; }
  // The handle is closed even when ready_ is false, since vq_init may have made one before the
  // locale load failed.
  ~DirectEngine() {
    auto term = so_ != nullptr ? reinterpret_cast<int (*)(void*)>(dlsym(so_, "vq_close")) : nullptr;
    if (term != nullptr && handle_ != nullptr) term(handle_);
  }
  // A refused value gives the empty text, which is also what the node writes for it, so the two
  // sides compare equal for refused values too. The buffer has the size of the node's
  // k_standard_size.
  std::string standardize(const char* definition, const char* value) {
    char out[1028] = "";
    return standardize_(handle_, definition, value, out) < 0 ? "" : out;
  }

 private:
  void* so_ = nullptr;
  void* handle_ = nullptr;
  int (*standardize_)(void*, const char*, const char*, char*) = nullptr;
  bool ready_ = false;
};

// Gives each test an initialised engine with the plug-in added, plus an empty job and its exec. A
// test that replaces job must fetch exec again, because runJob() runs whatever exec points to.
class Sample : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    setenv("VQEXEC_HOME", VQ_NODE_HOME, 1);
    addPlugins({"wpnsample"});
    set("FLOWRUN/WORKTYPE", "op");
    set("MRL/PATH", VQ_SAMPLE_KB);
    vq_log_set_level(vq_log_get_logger("VQ.WorkFlow.Exec"), 2);
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr) << ctx.message.c_str();
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  }
  // GoogleTest calls this even after a fatal failure in SetUp, so job may still be null. The job
  // is released before the base fixture is torn down. The option and the environment variable are
  // process-wide and would otherwise carry over into later tests.
  void TearDown() override {
    if (job != nullptr) job->release();
    vqb_cfg_unset(vqbGetConfigOptions(), "MRL/PATH");
    unsetenv("VQEXEC_HOME");
    EngineFixture::TearDown();
  }
  /* A STANDARDIZE node after the root with these single-value inputs and
  ** the table input INPUT_TABLE of one column NAME. */
  WEJobNodeImpl* standardizeNode(const std::vector<std::pair<const char*, const char*>>& inputs,
                                 const std::vector<std::string>& names) {
    // The checks here are EXPECT rather than ASSERT because GoogleTest's ASSERT macros need a
    // function that returns void.
    WEJobNodeImpl* node = job->createNode(&ctx, "STANDARDIZE", "stnd");
    EXPECT_NE(node, nullptr) << ctx.message.c_str();
    int index = 0;
    EXPECT_TRUE(job->rootNode()->addNext(&ctx, node, &index)) << ctx.message.c_str();
    for (const auto& [name, text] : inputs) {
      ImplWEJobNodeDefaultValue* value = node->createDefaultValue(&ctx, name);
      value->table.setType(0);
      value->table.setValue(&ctx, text, 0, 0);
    }
    ImplWEJobNodeDefaultValue* table = node->createDefaultValue(&ctx, "INPUT_TABLE");
    table->setType(&ctx, 1);
    table->addColumn(&ctx, "NAME");
    // With no names the table keeps its NAME column and has zero rows.
    for (size_t r = 0; r < names.size(); r++) {
      table->addRow(&ctx);
      table->setValue(&ctx, names[r].c_str(), 0, (int)r);
    }
    return node;
  }
  /* Runs the job to its end; the run's outcome. */
  bool runJob() {
    // The outcome arrives through done, so success is read only after wait() has returned.
    RunDone done;
    WECallCtx call;
    EXPECT_TRUE(exec->run(&call, &done)) << call.message.c_str();
    EXPECT_TRUE(done.wait()) << "the run did not end";
    return done.success;
  }

  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  WECallCtx ctx;
};

TEST_F(Sample, StandardizesAColumnInANodeProcessAsTheEngineDoes) {
  DirectEngine direct;
  ASSERT_TRUE(direct.ready()) << "the engine does not open " << VQ_SAMPLE_KB;
  // The empty last name must still produce an output row, which is why ROWS is expected to be 4
  // and not 3.
  std::vector<std::string> names = {"mr john q smith jr", "DR. MARY-ANN O'NEIL", "Bob Jones", ""};
  // The column is given as "name" while the table has "NAME", which covers the node's
  // case-insensitive lookup. DEFINITION is left out, so the node falls back to "Name", the
  // definition the direct engine is asked for below.
  WEJobNodeImpl* node = standardizeNode({{"COLUMN", "name"}, {"KB", "%%MRL/PATH%%"}}, names);
  // Discards what was logged so far, so that the search below sees only this run. The call
  // streamed into the ASSERT is evaluated only on failure and takes no lines from a successful
  // run.
  newLogLines();
  ASSERT_TRUE(runJob()) << newLogLines();
  std::string log = newLogLines();
  EXPECT_NE(log.find("Type: STANDARDIZE out of process"), std::string::npos) << log;
  WEExecNodeImpl* ran = node->execNodes.at(0);
  unsigned type = 0;
  std::string uri = ran->getPluginVariable("OUTPUT_TABLE", &type, nullptr).str();
  EXPECT_EQ(type, 1u);
  VqbString error;
  VqWorkTableCursor* rows = exec->getWorkTableManager()->openCursor(uri.c_str(), 0, &error);
  ASSERT_NE(rows, nullptr) << uri << ": " << error.c_str();
  ASSERT_EQ(rows->columnCount(), 2);
  VqbString column;
  int columnType = 0;
  rows->describeColumn(1, &column, &columnType);
  EXPECT_EQ(column.str(), "STANDARDIZED");
  std::vector<VqbDatavar> row(2);
  size_t read = 0, changed = 0;
  for (; rows->fetch(row.data()) == 1; read++) {
    // Stops before names[read] would be read past its end if the output had surplus rows.
    ASSERT_LT(read, names.size());
    EXPECT_EQ(std::string(row[0].text()), names[read]);
    std::string expected = direct.standardize("Name", names[read].c_str());
    EXPECT_EQ(std::string(row[1].text()), expected) << names[read];
    // Without this count the test would also pass if the definition returned every name unchanged
    // on both sides.
    if (expected != names[read]) changed++;
  }
  rows->close();
  EXPECT_EQ(read, names.size());
  EXPECT_GT(changed, 0u) << "the definition changed none of the names";
  VqbString written;
  WECallCtx ignored;
  ran->getStatusValue(&ignored, "ROWS", &written);
  EXPECT_EQ(written.str(), "4");
}

/* The node type tells its inputs and its output through its discovery. */
TEST_F(Sample, TheDiscoveryListsTheInputsAndTheOutput) {
  WEJobNodeImpl* node = standardizeNode({}, {});
  const struct {
    const char* id;
    const char* names;
  } cases[] = {{"__INPUTS", "INPUT_TABLE,COLUMN,DEFINITION,KB,OUTPUT_COLUMN,PART,PARTS,"},
               {"__OUTPUTS", "OUTPUT_TABLE,"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(node->initDiscovery(&ctx, c.id), 1) << ctx.message.c_str();
    // Starts as true so that the call has to clear it.
    bool failed = true;
    WECursor* rows = node->executeDiscovery(&ctx, &failed);
    ASSERT_NE(rows, nullptr);
    EXPECT_FALSE(failed) << ctx.message.c_str();
    std::string names;
    while (rows->next() == 1) {
      VqbString name;
      rows->getValue(name, 0);
      // rfind with position 0 is a prefix test. Rows starting with "__" are not in the plug-in's
      // own tables and are left out. The rest must match in order, so a change to k_inputs or
      // k_outputs needs the same change in cases.
      if (name.str().rfind("__", 0) != 0) names += name.str() + ",";
    }
    rows->release();
    EXPECT_EQ(names, c.names);
  }
}

// The cases depend on the order of the node's checks: COLUMN, then KB, then opening the base and
// probing the definition, and only then the column lookup. The CITY case therefore needs a valid
// KB to reach its error.
TEST_F(Sample, RefusedInputsFailTheNodeWithTheirReason) {
  struct {
    std::vector<std::pair<const char*, const char*>> inputs;
    const char* error;
  } cases[] = {
      {{{"KB", "%%MRL/PATH%%"}}, "the input COLUMN names no column"},
      {{{"COLUMN", "CITY"}, {"KB", "%%MRL/PATH%%"}}, "the work table has no column CITY"},
      {{{"COLUMN", "NAME"}}, "the input KB names no knowledge base"},
      {{{"COLUMN", "NAME"}, {"KB", "/nonexistent/kb"}}, "cannot open the knowledge base /nonexistent/kb"},
      /* a misspelt definition: not a run that leaves every value empty */
      {{{"COLUMN", "NAME"}, {"KB", "%%MRL/PATH%%"}, {"DEFINITION", "Nmae"}},
       "has no standardization definition \"Nmae\" (DEFINITION)"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh job, so execNodes[0] belongs to that case's run. The last job is left
    // for TearDown to release.
    if (job != nullptr) job->release();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr);
    exec = job->getExecImpl(&ctx);
    WEJobNodeImpl* node = standardizeNode(c.inputs, {"Ann Lee"});
    EXPECT_FALSE(runJob()) << c.error;
    std::string text = node->execNodes.empty() ? "" : node->execNodes[0]->errorContext.message.str();
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
  }
}

/* A node process whose engine finds no home ($VQEXEC_HOME/bin without the
** engine, PATH without its folder) says that, not that the knowledge base
** cannot be opened. */
TEST_F(Sample, AnEngineWithoutItsHomeSaysSo) {
  std::string fake = home + "/fake-home";
  std::filesystem::create_directories(fake + "/bin");
  // /proc/self/exe resolves the link, so the plug-in still looks for the engine library beside the
  // real vqwfnode. Loading it works, and it is vq_init that fails with -708.
  std::filesystem::create_symlink(std::string(VQ_NODE_HOME) + "/bin/vqwfnode", fake + "/bin/vqwfnode");
  const char* path = getenv("PATH");
  // Copied, because the pointer from getenv may not survive the setenv below.
  std::string saved = path != nullptr ? path : "";
  setenv("VQEXEC_HOME", fake.c_str(), 1);
  setenv("PATH", "/usr/bin:/bin", 1);
  WEJobNodeImpl* node = standardizeNode({{"COLUMN", "NAME"}, {"KB", "%%MRL/PATH%%"}}, {"Ann Lee"});
  bool ran = runJob();
  setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(ran);
  std::string text = node->execNodes.empty() ? "" : node->execNodes[0]->errorContext.message.str();
  EXPECT_NE(text.find("the engine's home was not found"), std::string::npos) << text;
  // Holds because open_base makes the handle before it touches the knowledge base and returns a
  // separate text for a missing home.
  EXPECT_EQ(text.find("knowledge base"), std::string::npos) << text;
}

/* The sample home's workflow job: a fork loop of two branches, each
** standardizing its half of the names, appended to the global table RESULT
** that a publisher made first. */
TEST_F(Sample, TheSampleJobStandardizesEachHalfInABranch) {
  DirectEngine direct;
  ASSERT_TRUE(direct.ready());
  job->release();
  bool converted = false;
  job = static_cast<WEJobImpl*>(engine->loadJob(VQ_SAMPLE_JOB, &converted));
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  exec = job->getExecImpl(&ctx);
  ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  ASSERT_TRUE(runJob()) << newLogLines();
  VqbString uri;
  unsigned type = 0;
  ASSERT_TRUE(exec->getJobVariable(&ctx, "RESULT", &uri, &type)) << ctx.message.c_str();
  EXPECT_EQ(type, 1u);
  VqbString error;
  VqWorkTableCursor* rows = exec->getWorkTableManager()->openCursor(uri.c_str(), 0, &error);
  ASSERT_NE(rows, nullptr) << uri.c_str() << ": " << error.c_str();
  std::vector<VqbDatavar> row(2);
  std::vector<std::string> seen;
  while (rows->fetch(row.data()) == 1) {
    seen.push_back(row[0].text());
    EXPECT_EQ(std::string(row[1].text()), direct.standardize("Name", row[0].text())) << row[0].text();
  }
  rows->close();
  // The branches may append in either order, so the names are sorted before comparing. The order
  // is by byte: capitals come before lower case, and "mr john" before "mrs jane" because a space
  // sorts below "s".
  std::sort(seen.begin(), seen.end());
  std::vector<std::string> all = {"Bob Jones", "DR. MARY-ANN O'NEIL", "JOSE GARCIA LOPEZ", "Prof. Karl Weber",
                                  "William H. Gates III", "mr john q smith jr", "mrs jane doe-brown", "ms ann lee"};
  EXPECT_EQ(seen, all) << "each name once, from the two halves";
  /* as the job runner reads a job's output table */
  WECursor* output = exec->openWorkTableCursor(&ctx, uri.c_str(), 0);
  ASSERT_NE(output, nullptr) << ctx.message.c_str();
  int count = 0;
  while (output->next() == 1) count++;
  output->release();
  EXPECT_EQ(count, 8);
  WEJobNodeImpl* node = job->findNodeNoLock("standardize");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->execNodes.size(), 2u) << "one exec node per branch";
  for (WEExecNodeImpl* branch : node->execNodes) {
    VqbString written;
    WECallCtx ignored;
    branch->getStatusValue(&ignored, "ROWS", &written);
    // With 8 names and PARTS 2, part 1 takes rows 0 to 3 (8*0/2 up to 8*1/2) and part 2 rows 4 to
    // 7, so each branch writes 4.
    EXPECT_EQ(written.str(), "4") << "instance " << branch->getInstance();
  }
}

}  // namespace
