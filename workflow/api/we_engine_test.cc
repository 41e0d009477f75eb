/* The workflow engine: its configuration keys, embedded-job counts, job
** files and their inputs, the step engine, init over the registry, state
** files, job file names and the life cycle. */
#include "we_engine.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "../testing/engine_fixture.h"
#include "impl_we_job.h"
#include "stepengine.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

// A document of another class than the "wfjob" one that one_node_document writes. loadJob has to
// convert it, so it serves the tests that expect the converted flag to be set and no document to
// be kept.
const char k_designer[] =
    "<?xml version=\"1.0\"?><velquordocument class=\"tolvernjob\" version=\"1.0\">"
    "<property name=\"AUTHOR\"><value>ann</value></property><page name=\"p1\"/></velquordocument>";

using EngineTest = EngineFixture;

// Each case makes its own engine after the key is changed, so an engine is checked against the
// value in force when it was made. The match ignores case: "op" and "OP" both give 2, "Tp" gives
// 1, and an unknown, empty or unset value gives 0.
TEST_F(EngineTest, TheWorkTypeKey) {
  const struct {
    const char* value;
    int type;
  } cases[] = {{"OP", 2}, {"op", 2}, {"tp", 1}, {"Tp", 1}, {"xx", 0}, {"", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    // A null value stands for a key that is not set at all, which is a different case from a key
    // set to the empty string, so the key is removed here.
    if (c.value) set("FLOWRUN/WORKTYPE", c.value);
    else vqb_cfg_unset(vqbGetConfigOptions(), "FLOWRUN/WORKTYPE");
    WEEngineImpl* made = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
    EXPECT_EQ(made->getWorkType(), c.type) << (c.value ? c.value : "(none)");
    // 7 is none of the values the key can give (0, 1 or 2), so reading it back shows that the
    // setter replaces the configured type without checking it against them.
    made->setWorkType(7);
    EXPECT_EQ(made->getWorkType(), 7);
    made->release();
  }
}

// Text that is no number, an empty value and a missing key all fall back to 100, while a number is
// taken as it stands, even 0 or -3. A limit below 1 switches the counting limit off.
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
      // The same job id is acquired five times without a release. With a limit of 0 or -3 none of
      // these may be refused.
      for (int i = 0; i < 5; i++) EXPECT_TRUE(made->acquireEmbeddedJob("J", error)) << "no limit";
    }
    made->release();
  }
}

// Under a limit of 2 the first acquire of "J1" is accepted and the second, which would bring its
// count to 2, is refused with the limit in the message. "J2" has a count of its own and is still
// accepted.
TEST_F(EngineTest, EmbeddedJobsAreCountedPerJobId) {
  set("FLOWRUN/MAX_EMBED_COUNT", "2");
  makeEngine();
  VqbString error;
  EXPECT_TRUE(engine->acquireEmbeddedJob("J1", error));
  EXPECT_FALSE(engine->acquireEmbeddedJob("J1", error));
  EXPECT_EQ(error.str(), "Failure to create embedded job. Max job count 2 reached.");
  EXPECT_TRUE(engine->acquireEmbeddedJob("J2", error)) << "another job id counts apart";
  engine->releaseEmbeddedJob("J1");
  // A release beyond the last acquire and a release of an id never acquired must both do no harm:
  // the acquire that follows has to succeed just as if "J1" had been released once.
  engine->releaseEmbeddedJob("J1");
  engine->releaseEmbeddedJob("unknown");
  EXPECT_TRUE(engine->acquireEmbeddedJob("J1", error)) << "after the release";

  set("FLOWRUN/MAX_EMBED_COUNT", "1");
  // The new limit is tested on a second engine made after the key was changed. With 1 the first
  // acquire already reaches the limit and is accepted all the same; the refusals begin with the
  // second.
  WEEngineImpl* one = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
  EXPECT_TRUE(one->acquireEmbeddedJob("J1", error)) << "the first run of a job id is always accepted";
  EXPECT_FALSE(one->acquireEmbeddedJob("J1", error));
  one->release();
}

// A job file has to start with the XML declaration at its very first byte: a byte order mark, a
// leading blank or another kind of first line gives 1596. An empty file has its own message, 473,
// which names the path.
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
  // Finding the text with rfind at position 0 is a test for a prefix. Only the first 20 characters
  // of message 472 are compared, so the rest of the text is left open; the next check asks only
  // that it names the file.
  EXPECT_EQ(engine->getLastError().str().rfind(message(472, (home + "/missing.xml").c_str()).substr(0, 20), 0), 0u);
  EXPECT_NE(engine->getLastError().str().find("missing.xml"), std::string::npos);
  EXPECT_EQ(engine->loadJob(home.c_str(), nullptr), nullptr) << "a directory";
  EXPECT_NE(engine->getLastError().str().find(home), std::string::npos);
  // This file passes the check of its first bytes and parses as XML, so the refusal comes from its
  // root element and has a different number, 288.
  EXPECT_EQ(engine->loadJob(writeFile("other.xml", "<?xml version=\"1.0\"?><other/>").c_str(), nullptr), nullptr);
  EXPECT_EQ(engine->getLastError().str(), message(288));
}

// Covers the inputs a load adds to a job to tell its source, for a document in the engine's own
// form, for a converted one, and for a path too long to be split into directory and name.
TEST_F(EngineTest, ALoadedJobKnowsWhereItCameFrom) {
  makeEngine();
  WEJob* made = engine->createJob();
  ASSERT_NE(made, nullptr);
  WECallCtx ctx;
  VqbString text;
  // The file is made from the engine's own output, so the test follows changes of the document
  // format, and the load must not report a conversion.
  ASSERT_TRUE(made->toXml(&ctx, text)) << ctx.message.c_str();
  VqbString id;
  made->getId(&ctx, id);
  made->release();
  std::string path = writeFile("job.xml", text.str());
  // The flag starts with the opposite of the expected value, here and again for the designer
  // document, so the checks fail if loadJob leaves it unwritten.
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
  // The two directory names have 200 and 100 characters, each below the usual 255 limit for one
  // name but above 300 together. The load still succeeds, and the job then has FILENAME as its
  // single input, without JOBPATH and JOBFILENAME.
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

/* A job document of one node whose id is id (ids of one length make texts
** of one size). */
std::string one_node_document(const char* id) {
  // The node is of the built-in type FORK, so the document loads without a plug-in library. The id
  // is the sole variable part: "AAAA" and "BBBB" give files that differ in content but not in
  // size.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><velquordocument class=\"wfjob\" version=\"1\">"
                     "<job id=\"5f0c8c1e-2b7d-4a35-9d0e-6a1f3b2c4d5e\" newnodecounter=\"0\" errbehavior=\"0\""
                     " mapfailbehavior=\"0\"><node id=\"") +
         id + "\" type=\"FORK\" errbehavior=\"0\" mapfailbehavior=\"0\" worktype=\"0\" skipexecflag=\"0\""
              " istoplevel=\"1\"/></job></velquordocument>\n";
}

/* The ids of the nodes of the job loaded from path, or "refused". */
std::string loaded_ids(WEEngineImpl* engine, const std::string& path, uint64_t* document = nullptr) {
  WEJob* job = engine->loadJob(path.c_str(), nullptr);
  if (job == nullptr) return "refused";
  /* the kept document the job was made from */
  if (document != nullptr) *document = static_cast<WEJobImpl*>(job)->loadedFrom;
  WECallCtx ctx;
  int count = 0;
  job->getNodeCount(&ctx, &count);
  std::string ids;
  for (int i = 0; i < count; i++) {
    ids += (i ? "," : "") + job->getNodeAt(&ctx, i)->getId(&ctx).str();
  }
  // The job is released and not handed to keepForReuse, so that the next load of the path
  // exercises the kept document and not a spare job.
  job->release();
  return ids;
}

/* Sets both time stamps of the file at path seconds back from now. */
void age_file(const std::string& path, int seconds) {
  auto then = std::filesystem::last_write_time(path) - std::chrono::seconds(seconds);
  std::filesystem::last_write_time(path, then);
}

/* A job file loaded again is made from its kept document while the file is
** as it was, and read again whenever it may have changed: a rewrite of the
** same size in the same second, and a rewrite whose content time was set
** back (its status time tells it). */
TEST_F(EngineTest, AJobFileIsParsedOnceWhileItIsUnchanged) {
  makeEngine();
  std::string path = writeFile("kept.vjf", one_node_document("AAAA"));
  uint64_t first = 0, again = 0;
  EXPECT_EQ(loaded_ids(engine, path, &first), "AAAA");
  EXPECT_EQ(engine->documents().count(), 1u);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(loaded_ids(engine, path, &again), "AAAA") << "the kept document, its text read again (a fresh file)";
  EXPECT_EQ(again, first) << "the unchanged file was parsed again";
  /* rewritten at once with a text of the same size: the stamp may not tell */
  writeFile("kept.vjf", one_node_document("BBBB"));
  // The size is unchanged and the rewrite follows at once, so the engine must notice the new text
  // itself. A stale kept document would show up here as "AAAA".
  EXPECT_EQ(loaded_ids(engine, path, &again), "BBBB");
  EXPECT_NE(again, first);
  /* an old file is trusted on its stamp, and any change gives another */
  age_file(path, 60);
  EXPECT_EQ(loaded_ids(engine, path, &first), "BBBB");
  EXPECT_EQ(loaded_ids(engine, path, &again), "BBBB");
  EXPECT_EQ(again, first) << "the file trusted on its stamp was parsed again";
  auto then = std::filesystem::last_write_time(path);
  writeFile("kept.vjf", one_node_document("CCCC"));
  std::filesystem::last_write_time(path, then); /* the same content time, a new status time */
  EXPECT_EQ(loaded_ids(engine, path), "CCCC");
  /* a file replaced by another of the same size and times */
  age_file(path, 60);
  EXPECT_EQ(loaded_ids(engine, path), "CCCC");
  std::string other = writeFile("other.vjf", one_node_document("DDDD"));
  std::filesystem::last_write_time(other, std::filesystem::last_write_time(path));
  // The rename puts a different inode under the old path. Size and content time were made equal
  // beforehand, so a check that looked at those two alone would return "CCCC".
  std::filesystem::rename(other, path);
  EXPECT_EQ(loaded_ids(engine, path), "DDDD");
  /* a file that is gone, or no longer a job, is refused as on its first load */
  std::filesystem::remove(path);
  // The document of this path was kept by the loads before, so the refusal shows that a kept
  // document does not stand in for a file that has been removed.
  EXPECT_EQ(loaded_ids(engine, path), "refused");
  writeFile("kept.vjf", "#vqwfproc 1\n");
  EXPECT_EQ(loaded_ids(engine, path), "refused");
  EXPECT_EQ(engine->getLastError().str(), message(1596));
}

/* The rule of a stamp taken too soon after a change: the document is used
** only with the same text, until a reading a second after the stamp. */
TEST(JobDocumentsRule, AStampIsTrustedOnlyASecondAfterItsChange) {
  // Times are nanoseconds in 64 bits: 1.7e18 is well below the limit of about 9.2e18, so adding a
  // few seconds cannot overflow.
  const int64_t t = 1700000000LL * 1000000000LL, second = 1000000000LL;
  WEFileStamp stamp;
  stamp.size = 10, stamp.mtimeNs = t, stamp.ctimeNs = t, stamp.device = 1, stamp.inode = 2;
  // Each call makes a separate document. Its text has ten characters to agree with the size of 10
  // in the stamp.
  auto made = [] {
    auto d = std::make_shared<WEKeptDocument>();
    d->text = "0123456789";
    return d;
  };
  JobDocuments kept;
  // The reading time is half a second after the change in the stamp. The document is stored, but a
  // later write within the same second might leave the stamp as it is, so the stamp alone may not
  // vouch for it.
  kept.keep("a", stamp, t + second / 2, made());
  EXPECT_EQ(kept.trusted("a", stamp), nullptr) << "read within the second of its change";
  EXPECT_EQ(kept.sameText("a", stamp, "9876543210", t + second / 2), nullptr) << "another text";
  EXPECT_NE(kept.sameText("a", stamp, "0123456789", t + second / 2), nullptr);
  // The match just before was made with a reading time still within the second, so it must not
  // have raised the document to trusted.
  EXPECT_EQ(kept.trusted("a", stamp), nullptr);
  // This reading is two seconds after the change and finds the same text, which settles the doubt.
  // From here on the stamp is enough, as the next check shows without passing any text.
  EXPECT_NE(kept.sameText("a", stamp, "0123456789", t + 2 * second), nullptr);
  EXPECT_NE(kept.trusted("a", stamp), nullptr) << "the same text a second later: its stamp tells from now on";
  // The loop has to come after the stamp became trusted; before that, trusted would return null
  // for any stamp and prove nothing. Each round changes one field by one, so every field is shown
  // to count by itself.
  for (int field = 0; field < 5; field++) {
    WEFileStamp other = stamp;
    if (field == 0) other.size++;
    if (field == 1) other.mtimeNs++;
    if (field == 2) other.ctimeNs++;
    if (field == 3) other.device++;
    if (field == 4) other.inode++;
    EXPECT_EQ(kept.trusted("a", other), nullptr) << "field " << field;
    // Even an identical text read late enough does not help when the stamp differs: sameText
    // confirms a document under its own stamp and does not move it to a new one.
    EXPECT_EQ(kept.sameText("a", other, "0123456789", t + 2 * second), nullptr) << "field " << field;
  }
  kept.keep("b", stamp, t + 2 * second, made());
  EXPECT_NE(kept.trusted("b", stamp), nullptr) << "read a second after its change";
  EXPECT_EQ(kept.trusted("c", stamp), nullptr);
}

/* A job given back to the engine is the next load of its unchanged file,
** made again as loaded: its inputs as the load set them, no execution
** state, and the spares of its exec nodes; another file, or the file
** changed, gives a new job. */
TEST_F(EngineTest, AJobKeptForReuseIsTheNextLoadOfItsFile) {
  makeEngine();
  std::string path = writeFile("again.vjf", one_node_document("AAAA"));
  WEJob* first = engine->loadJob(path.c_str(), nullptr);
  ASSERT_NE(first, nullptr) << engine->getLastError().c_str();
  auto* impl = static_cast<WEJobImpl*>(first);
  WECallCtx ctx;
  // The input, the job variable and the two exec nodes are the traces of a run. All must be gone
  // when the job comes back, the exec nodes moving to the spares of their node.
  ASSERT_TRUE(first->setInput(&ctx, "RUN_INPUT", "x"));
  WEExec* exec = first->getExec(&ctx);
  ASSERT_NE(exec, nullptr);
  ASSERT_TRUE(exec->setJobVariable(&ctx, "V", "1", 0));
  // This pointer is used again after the job was given back and reloaded. That works because the
  // same job object returns with its nodes in place.
  WEJobNodeImpl* node = impl->findNodeNoLock("AAAA");
  ASSERT_TRUE(impl->getExecImpl(&ctx)->createExecNodes(&ctx, node, 2));
  // From here the engine owns the job. The test does not release it, and may use it again only
  // because the next load hands the same object out.
  engine->keepForReuse(first);
  EXPECT_EQ(engine->spareJobs(), 1u);
  WEJob* again = engine->loadJob(path.c_str(), nullptr);
  EXPECT_EQ(again, first) << "the job kept is taken";
  EXPECT_EQ(engine->spareJobs(), 0u);
  VqbString value;
  EXPECT_TRUE(again->getInput(&ctx, "RUN_INPUT", value));
  // getInput returns true here although the input was set by the earlier run and not by the load,
  // so the empty value is what shows that it was dropped.
  EXPECT_TRUE(value.isEmpty()) << "the inputs are those the load set";
  EXPECT_TRUE(again->getInput(&ctx, "FILENAME", value));
  EXPECT_EQ(value.str(), path);
  EXPECT_TRUE(node->execNodes.empty());
  EXPECT_EQ(node->spareExecNodes.size(), 2u) << "the exec nodes kept for the next runs";
  WEExec* fresh = again->getExec(&ctx);
  unsigned type = 0;
  EXPECT_FALSE(fresh->getJobVariable(&ctx, "V", &value, &type)) << "a new execution";
  ASSERT_TRUE(impl->getExecImpl(&ctx)->createExecNodes(&ctx, node, 1));
  // Two spares existed, one was asked for, so one is left. The exec node taken must be numbered
  // from 0 again and not carry on from its former run.
  EXPECT_EQ(node->spareExecNodes.size(), 1u) << "an exec node is taken from the spares";
  EXPECT_EQ(node->execNodes[0]->getInstance(), 0u);
  engine->keepForReuse(again);
  /* the file changed: a new job, and the one kept goes with its document */
  writeFile("again.vjf", one_node_document("BBBB"));
  WEJob* other = engine->loadJob(path.c_str(), nullptr);
  ASSERT_NE(other, nullptr);
  // The job in other is still held during this load, so the engine cannot hand it out twice and
  // has to make another one from the new content.
  EXPECT_EQ(loaded_ids(engine, path), "BBBB");
  other->release();
  /* the engine released by its host takes the jobs it keeps with it */
  std::string third = writeFile("third.vjf", one_node_document("CCCC"));
  // This spare is left with the engine on purpose, so that the fixture's release of the engine has
  // a kept job to dispose of.
  engine->keepForReuse(engine->loadJob(third.c_str(), nullptr));
  EXPECT_EQ(engine->spareJobs(), 1u);
}

TEST_F(EngineTest, KeptDocumentsAreBounded) {
  makeEngine();
  // Five more files are loaded than the engine keeps. Every load must still succeed, and the count
  // must stop at WF_DOCUMENTS_KEPT and not grow with the number of files.
  for (int i = 0; i < WF_DOCUMENTS_KEPT + 5; i++) {
    char id[8];
    snprintf(id, sizeof id, "N%03d", i);
    std::string path = writeFile(std::string(id) + ".vjf", one_node_document(id));
    EXPECT_EQ(loaded_ids(engine, path), id);
  }
  EXPECT_EQ(engine->documents().count(), (size_t)WF_DOCUMENTS_KEPT);
  std::string large = one_node_document("LARGE");
  // Blanks before the closing job tag leave the document valid but push it over
  // WF_DOCUMENT_MAX_BYTES. The job loads as usual; the bound decides on keeping, not on loading.
  large.insert(large.find("</job>"), std::string(WF_DOCUMENT_MAX_BYTES, ' '));
  EXPECT_EQ(loaded_ids(engine, writeFile("large.vjf", large)), "LARGE");
  EXPECT_EQ(engine->documents().count(), (size_t)WF_DOCUMENTS_KEPT) << "a document above the bound is not kept";
  /* a designer document is converted every time, and never kept */
  engine->documents().clear();
  bool converted = false;
  WEJob* job = engine->loadJob(writeFile("designer.xml", k_designer).c_str(), &converted);
  ASSERT_NE(job, nullptr) << engine->getLastError().c_str();
  EXPECT_TRUE(converted);
  job->release();
  EXPECT_EQ(engine->documents().count(), 0u);
}

// The argument 1 puts off making the step engine until it is first asked for, and 0 makes it in
// init. The difference decides where a failure is reported and whether it can be tried again.
TEST_F(EngineTest, TheStepEngineWithAndWithoutDeferral) {
  WEEngineImpl* deferred = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
  VqbString error;
  // Arms a failure for the next create only. init must leave it unused, the first getStepEngine
  // meets it, and the second call succeeds, so a failed attempt is not remembered.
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
  // Here the step engine is created but fails to initialize, and its own text must reach the
  // caller unchanged, not be replaced by message 1103.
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
  // Starts at -1 so that a row count that was never written cannot pass for the expected 0. The
  // cursor itself must be usable even though init failed.
  int rows = -1;
  cursor->getRowCount(rows);
  EXPECT_EQ(rows, 0);
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();
}

TEST_F(EngineTest, StateFilesOfAJob) {
  makeEngine();
  WECursor* cursor = nullptr;
  // Finding no state file is a success: the caller gets a cursor with its two columns and no row,
  // and has to release it like any other.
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
  // Stores the job's document in the state file under the root entry and WFS_JOB_KEY. The state
  // calls return 0 on success, unlike the engine calls around them, which return true.
  // loadJobFromStateFile below rebuilds the job from this file.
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
  // "Main" was given to state.create and is not part of the job document saved there, so the
  // restored job takes this input from the state file itself.
  EXPECT_EQ(value.str(), "Main");
  restored->release();
  EXPECT_EQ(engine->loadJobFromStateFile((home + "/none.wfs").c_str()), nullptr);
  EXPECT_EQ(engine->getLastError().str().rfind(message(1597, "").substr(0, 30), 0), 0u) << engine->getLastError().c_str();

  // The job id has to match the one in the file before anything is deleted. The wrong id is tried
  // first, while the file still exists to prove it was spared.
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
  // Either key alone lifts the refusal. The call still returns false, now for a different reason,
  // so the test compares the reason and not the result. Each key is unset at the end of its round,
  // or the second would be tested with the first still in force.
  for (const char* key : {"VQINTL_ZNS_BATCH", "METAUSER"}) {
    set(key, "1");
    error = "";
    EXPECT_FALSE(WEEngineImpl::resolveJobFileName("https://host/jobs/a.xml", "Main", &name, &relative, &error));
    EXPECT_NE(error.str(), "Execution of content repository job is not permitted.") << key;
    EXPECT_FALSE(error.isEmpty()) << key << ": the repository resources answer";
    vqb_cfg_unset(vqbGetConfigOptions(), key);
  }
  error = "";
  // False with an empty error means that the name is no repository address and nothing went wrong,
  // so a caller has to look at the error to tell this from a refusal.
  EXPECT_FALSE(WEEngineImpl::resolveJobFileName("plain/job.xml", "Main", &name, &relative, &error));
  EXPECT_TRUE(error.isEmpty()) << "a plain file name";
}

// The host lets go of the engine before the job is released. The job must hold the engine and its
// registrar alive until then, which reading the type count through the job confirms.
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
