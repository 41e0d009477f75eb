/* The workflow engine: its configuration keys, embedded-job counts, job
** files and their inputs, the step engine, init over the registry, state
** files, job file names and the life cycle. */
#include "we_engine.h"

#include <string>

#include "../testing/engine_fixture.h"
#include "impl_we_job.h"
#include "stepengine.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

const char k_designer[] =
    "<?xml version=\"1.0\"?><velquordocument class=\"tolvernjob\" version=\"1.0\">"
    "<property name=\"AUTHOR\"><value>ann</value></property><page name=\"p1\"/></velquordocument>";

using EngineTest = EngineFixture;

TEST_F(EngineTest, TheWorkTypeKey) {
  const struct {
    const char* value;
    int type;
  } cases[] = {{"OP", 2}, {"op", 2}, {"tp", 1}, {"Tp", 1}, {"xx", 0}, {"", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    if (c.value) set("FLOWRUN/WORKTYPE", c.value);
    else vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/WORKTYPE");
    WEEngineImpl* made = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    EXPECT_EQ(made->getWorkType(), c.type) << (c.value ? c.value : "(none)");
    made->setWorkType(7);
    EXPECT_EQ(made->getWorkType(), 7);
    made->release();
  }
}

TEST_F(EngineTest, TheEmbeddedJobLimit) {
  const struct {
    const char* value;
    int limit;
  } cases[] = {{"abc", 100}, {"0", 0}, {"-3", -3}, {"2", 2}, {"", 100}, {nullptr, 100}};
  for (const auto& c : cases) {
    if (c.value) set("FLOWRUN/MAX_EMBED_COUNT", c.value);
    else vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/MAX_EMBED_COUNT");
    WEEngineImpl* made = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    EXPECT_EQ(made->getEmbedLimit(), c.limit) << (c.value ? c.value : "(none)");
    VqbString error;
    if (c.limit < 1) {
      for (int i = 0; i < 5; i++) EXPECT_TRUE(made->acquireEmbeddedJob("J", error)) << "no limit";
    }
    made->release();
  }
}

TEST_F(EngineTest, EmbeddedJobsAreCountedPerJobId) {
  set("FLOWRUN/MAX_EMBED_COUNT", "2");
  makeEngine();
  VqbString error;
  EXPECT_TRUE(engine->acquireEmbeddedJob("J1", error));
  EXPECT_FALSE(engine->acquireEmbeddedJob("J1", error));
  EXPECT_EQ(error.str(), "Failure to create embedded job. Max job count 2 reached.");
  EXPECT_TRUE(engine->acquireEmbeddedJob("J2", error)) << "another job id counts apart";
  engine->releaseEmbeddedJob("J1");
  engine->releaseEmbeddedJob("J1");
  engine->releaseEmbeddedJob("unknown");
  EXPECT_TRUE(engine->acquireEmbeddedJob("J1", error)) << "after the release";

  set("FLOWRUN/MAX_EMBED_COUNT", "1");
  WEEngineImpl* one = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
  EXPECT_TRUE(one->acquireEmbeddedJob("J1", error)) << "the first run of a job id is always accepted";
  EXPECT_FALSE(one->acquireEmbeddedJob("J1", error));
  one->release();
}

TEST_F(EngineTest, JobFilesThatAreNotJobDocuments) {
  makeEngine();
  const struct {
    const char* name;
    std::string content;
    int number;
  } cases[] = {{"bom.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", 1596},
               {"blank.xml", " <?xml version=\"1.0\"?><a/>", 1596},
               {"line.wf", "#vqwfproc 1\n", 1596},
               {"empty.xml", "", 473}};
  for (const auto& c : cases) {
    std::string path = writeFile(c.name, c.content);
    EXPECT_EQ(engine->loadJob(path.c_str(), nullptr), nullptr) << c.name;
    if (c.number == 473) EXPECT_EQ(engine->getLastError().str(), message(473, path.c_str())) << c.name;
    else EXPECT_EQ(engine->getLastError().str(), message(c.number)) << c.name;
  }
  EXPECT_EQ(engine->loadJob((home + "/missing.xml").c_str(), nullptr), nullptr);
  EXPECT_EQ(engine->getLastError().str().rfind(message(472, (home + "/missing.xml").c_str()).substr(0, 20), 0), 0u);
  EXPECT_NE(engine->getLastError().str().find("missing.xml"), std::string::npos);
  EXPECT_EQ(engine->loadJob(home.c_str(), nullptr), nullptr) << "a directory";
  EXPECT_NE(engine->getLastError().str().find(home), std::string::npos);
  EXPECT_EQ(engine->loadJob(writeFile("other.xml", "<?xml version=\"1.0\"?><other/>").c_str(), nullptr), nullptr);
  EXPECT_EQ(engine->getLastError().str(), message(288));
}

TEST_F(EngineTest, ALoadedJobKnowsWhereItCameFrom) {
  makeEngine();
  WEJob* made = engine->createJob();
  ASSERT_NE(made, nullptr);
  WECallCtx ctx;
  VqbString text;
  ASSERT_TRUE(made->toXml(&ctx, text)) << ctx.message.c_str();
  VqbString id;
  made->getId(&ctx, id);
  made->release();
  std::string path = writeFile("job.xml", text.str());
  bool converted = true;
  WEJob* job = engine->loadJob(path.c_str(), &converted);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  EXPECT_FALSE(converted);
  VqbString value, loadedId;
  job->getId(&ctx, loadedId);
  EXPECT_EQ(loadedId.str(), id.str());
  EXPECT_TRUE(job->getInput(&ctx, "JOBPATH", value));
  EXPECT_EQ(value.str(), home);
  job->getInput(&ctx, "JOBFILENAME", value);
  EXPECT_EQ(value.str(), "job.xml");
  job->getInput(&ctx, "FILENAME", value);
  EXPECT_EQ(value.str(), path);
  job->release();

  /* a designer document */
  std::string designer = writeFile("designer.xml", k_designer);
  converted = false;
  job = engine->loadJob(designer.c_str(), &converted);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  EXPECT_TRUE(converted);
  int count = 0;
  job->getInputCount(&ctx, &count);
  EXPECT_EQ(count, 3);
  job->getInput(&ctx, "JOBFILENAME", value);
  EXPECT_EQ(value.str(), "designer.xml");
  job->release();

  /* a directory name longer than the path parser's buffers */
  std::string deep = home + "/" + std::string(200, 'd') + "/" + std::string(100, 'e');
  std::filesystem::create_directories(deep);
  std::string far = deep + "/job.xml";
  std::filesystem::copy_file(path, far);
  job = engine->loadJob(far.c_str(), nullptr);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  job->getInputCount(&ctx, &count);
  EXPECT_EQ(count, 1);
  job->getInput(&ctx, "FILENAME", value);
  EXPECT_EQ(value.str(), far);
  job->release();
}

TEST_F(EngineTest, TheStepEngineWithAndWithoutDeferral) {
  WEEngineImpl* deferred = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
  VqbString error;
  stepengineTestFailNextCreate();
  EXPECT_TRUE(deferred->init(error)) << "init makes no step engine";
  EXPECT_EQ(deferred->getStepEngine(), nullptr) << "the failing create is met here";
  EXPECT_EQ(deferred->getLastError().str(), message(1103));
  EXPECT_NE(deferred->getStepEngine(), nullptr) << "made on the next call";
  deferred->release();

  makeEngine(0);
  stepengineTestFailNextCreate();
  EXPECT_FALSE(engine->init(error));
  EXPECT_EQ(error.str(), message(1103));
  EXPECT_EQ(engine->getLastError().str(), message(1103));
  EXPECT_EQ(engine->getStepEngine(), nullptr) << "not deferred: not made later";

  WEEngineImpl* failing = static_cast<WEEngineImpl*>(createWorkflowEngine(0));
  stepengineTestFailNextInitialize("the steps are tired");
  EXPECT_FALSE(failing->init(error));
  EXPECT_EQ(error.str(), "the steps are tired");
  failing->release();

  WEEngineImpl* plain = static_cast<WEEngineImpl*>(createWorkflowEngine(0));
  EXPECT_TRUE(plain->init(error)) << error.c_str();
  EXPECT_NE(plain->getStepEngine(), nullptr);
  plain->release();
}

TEST_F(EngineTest, InitWithoutThePluginPathKnowsNoTypes) {
  vqb_cfg_unset(vqbGetConfigOptions(), "BASE/PLUGIN_PATH");
  makeEngine();
  VqbString error;
  EXPECT_FALSE(engine->init(error));
  EXPECT_EQ(error.str(), message(468));
  WECursor* cursor = engine->getPluginCursor();
  int rows = -1;
  cursor->getRowCount(rows);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();
}

TEST_F(EngineTest, StateFilesOfAJob) {
  makeEngine();
  WECursor* cursor = nullptr;
  ASSERT_TRUE(engine->getStateFilesCursor("J1", home.c_str(), &cursor)) << engine->getLastError().c_str();
  EXPECT_EQ(cursor->getColumnCount(), 2);
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();

  WorkFlowState state;
  VqbString error;
  ASSERT_EQ(state.create(home.c_str(), "Run", "J1", "a run", 0, "Main", false, &error), 0) << error.c_str();
  WEJob* job = engine->createJob();
  WECallCtx ctx;
  VqbString text;
  ASSERT_TRUE(job->setId(&ctx, text, "J1"));
  ASSERT_TRUE(job->toXml(&ctx, text));
  VqbString jobId;
  job->getId(&ctx, jobId);
  job->release();
  ASSERT_EQ(state.setJobVar("[ROOT]", "J1", WFS_JOB_KEY, text.c_str(), 0), 0) << state.getLastError().c_str();
  std::string path = state.getPath().str();

  ASSERT_TRUE(engine->getStateFilesCursor("J1", home.c_str(), &cursor)) << engine->getLastError().c_str();
  ASSERT_EQ(cursor->next(), 1);
  VqbString value;
  cursor->getValue(value, 0);
  EXPECT_EQ(value.str(), path);
  cursor->release();

  WEJob* restored = engine->loadJobFromStateFile(path.c_str());
  ASSERT_NE(restored, nullptr) << engine->getLastError().c_str();
  restored->getId(&ctx, value);
  EXPECT_EQ(value.str(), jobId.str());
  ASSERT_TRUE(restored->getInput(&ctx, "REPOSITORY", value));
  EXPECT_EQ(value.str(), "Main");
  restored->release();
  EXPECT_EQ(engine->loadJobFromStateFile((home + "/none.wfs").c_str()), nullptr);
  EXPECT_EQ(engine->getLastError().str().rfind(message(1597, "").substr(0, 30), 0), 0u) << engine->getLastError().c_str();

  EXPECT_FALSE(engine->deleteStateFile("J2", path.c_str()));
  EXPECT_FALSE(engine->getLastError().isEmpty());
  EXPECT_TRUE(std::filesystem::exists(path)) << "another job's file is kept";
  EXPECT_TRUE(engine->deleteStateFile("J1", path.c_str())) << engine->getLastError().c_str();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(EngineTest, ContentRepositoryJobsOnlyInBatchProcesses) {
  VqbString name, error;
  bool relative = false;
  EXPECT_FALSE(WEEngineImpl::resolveJobFileName("https://host/jobs/a.xml", "Main", &name, &relative, &error));
  EXPECT_EQ(error.str(), "Execution of content repository job is not permitted.");
  error = "";
  EXPECT_FALSE(WEEngineImpl::resolveJobFileName("HTTP://host/a.xml", "Main", &name, &relative, &error));
  EXPECT_EQ(error.str(), "Execution of content repository job is not permitted.");
  for (const char* key : {"VQINTL_ZNS_BATCH", "METAUSER"}) {
    set(key, "1");
    error = "";
    EXPECT_FALSE(WEEngineImpl::resolveJobFileName("https://host/jobs/a.xml", "Main", &name, &relative, &error));
    EXPECT_NE(error.str(), "Execution of content repository job is not permitted.") << key;
    EXPECT_FALSE(error.isEmpty()) << key << ": the repository resources answer";
    vqb_cfg_unset(vqbGetConfigOptions(), key);
  }
  error = "";
  EXPECT_FALSE(WEEngineImpl::resolveJobFileName("plain/job.xml", "Main", &name, &relative, &error));
  EXPECT_TRUE(error.isEmpty()) << "a plain file name";
}

TEST_F(EngineTest, JobsKeepTheEngineUntilTheyAreReleased) {
  addPlugins({"wpntest"});
  WEEngine* made = createWorkflowEngine(1);
  VqbString error;
  ASSERT_TRUE(made->init(error)) << error.c_str();
  auto* impl = static_cast<WEEngineImpl*>(made);
  bool failed = false;
  ASSERT_NE(impl->registrar().getNodeTypeInfo("TEST_INPROC", &failed), nullptr);
  WEJob* job = made->createJob();
  ASSERT_NE(job, nullptr);
  made->release();
  /* the job still reaches its engine */
  WEJobImpl* inner = static_cast<WEJobImpl*>(job);
  EXPECT_EQ(inner->getEngine()->registrar().typeCount(), 14u);
  job->release(); /* frees the registrar, the library and the engine */
}

}  // namespace
