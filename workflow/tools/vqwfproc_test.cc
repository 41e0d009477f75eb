/* The job runner vqwfproc with workflow job documents, driven through the
** job-process calls and a real process pool as the server drives it: runs
** that succeed, fail and are cancelled, input table rows reaching the run
** and its output table, the work-table stores removed with the job, the
** job's parameters from its variable definitions, its description, a
** completed run's log without error text, and a text that is no job
** document, a link to a node the document lacks logged at the load; a
** request longer than a line of the control channel, refused while the
** runner goes on; and the runner started without its channel, which
** prints its usage. The runner's own "#vqwfproc" jobs are tested by
** platform/jobproc_test.cc. */
#include <stdlib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../testing/engine_fixture.h"
#include "flowbase.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "impl_we_jobnode_mapping.h"
#include "impl_we_variable_definition.h"
#include "jobproc.h"
#include "procpool.h"

namespace {

using Inputs = std::map<std::string, std::string>;

/* A variable definition: name, scope, table columns (none: a text). */
struct Definition {
  const char* name;
  int scope;
  std::vector<const char*> columns;
  bool table;
};

class WorkflowJobs : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    addPlugins({"wpntest"});
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    vqb_cfg* cfg = vqb_cfg_create();
    vqb_cfg_set(cfg, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
    char err[256];
    ASSERT_EQ(pp_pool_create(cfg, nullptr, &pool, err, sizeof err), 0) << err;
    vqb_cfg_free(cfg);
    pp_pool_set_program_dir(pool, VQ_RUNNER_DIR);
  }
  void TearDown() override {
    pp_pool_destroy(pool);
    EngineFixture::TearDown();
  }
  /* A job document of one test node with its inputs as default values. */
  std::string saveJob(const char* name, const Inputs& inputs, const std::vector<Definition>& definitions = {},
                      const char* description = nullptr) {
    WECallCtx ctx;
    WEJobImpl* job = engine->newJob(&ctx);
    EXPECT_NE(job, nullptr) << ctx.message.c_str();
    WEJobNodeImpl* node = job->createNode(&ctx, "TEST_DEFAULT", "n1");
    EXPECT_NE(node, nullptr) << ctx.message.c_str();
    for (const auto& [key, value] : inputs) {
      auto* v = node->createDefaultValue(&ctx, key.c_str());
      v->addColumn(&ctx, "V");
      v->addRow(&ctx);
      v->setValue(&ctx, value.c_str(), 0, 0);
    }
    int index = 0;
    EXPECT_TRUE(job->rootNode()->addNext(&ctx, node, &index)) << ctx.message.c_str();
    for (const Definition& d : definitions) {
      WEJobVariableDefinition* made = job->createVariableDefinition(&ctx, d.name);
      EXPECT_NE(made, nullptr) << ctx.message.c_str();
      made->setScope(&ctx, d.scope);
      made->setType(&ctx, d.table ? 1 : 0);
      for (const char* column : d.columns) made->addColumn(&ctx, column);
    }
    if (description != nullptr)
      job->getPropertySet(&ctx)->getProperty(VqbString("description"))->setValue(VqbString(description), 0);
    std::string path = home + "/" + name;
    EXPECT_TRUE(job->saveToFile(&ctx, path.c_str())) << ctx.message.c_str();
    job->release();
    return path;
  }
  /* A job process bound to a runner, with the options the server gives. */
  jp_job* bound() {
    jp_job* job = jp_create(nullptr);
    jp_set_pool_option(job, "PUDDLE", "FLOWRUNJOB");
    jp_set_pool_option(job, "POOLING/LOG", (home + "/job.log").c_str());
    jp_set_pool_option(job, "LOG_THRESHOLD", "info");
    for (const char* key : {"BASE/TEMP", "BASE/PLUGIN_PATH"}) {
      char value[1024];
      vqb_cfg_get(vqbGetConfigOptions(), key, value, sizeof value);
      jp_set_config(job, key, value);
    }
    int code = -1;
    char err[256];
    EXPECT_EQ(jp_obtain(job, pool, &code, err, sizeof err), 1) << err;
    return job;
  }
  /* Runs a loaded job to its end (bounded); answers the end state. */
  static int runToEnd(jp_job* job) {
    EXPECT_EQ(jp_run(job), 1) << jp_last_error(job);
    for (int i = 0; i < 300 && jp_run_check(job, 100); i++) {
    }
    return jp_state(job);
  }
  std::string jobLog() {
    std::ifstream in(home + "/job.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  /* The work-table stores in a directory. */
  static std::set<std::string> stores(const std::string& directory) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
      if (entry.path().extension() == ".vqwt") out.insert(entry.path().filename().string());
    return out;
  }

  pp_pool* pool = nullptr;
};

TEST_F(WorkflowJobs, RunsEndInTheExecutionsState) {
  struct {
    const char* what;
    Inputs inputs;
    int state;
    const char* logged;
  } cases[] = {
      {"success", {{"SET", "A=1"}}, 3, "Setting Execution State: COMPLETED"},
      {"a node that fails", {{"RESULT", "fail"}, {"ERROR_TEXT", "it broke"}}, 4, "it broke"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = saveJob("job.vjf", c.inputs);
    jp_job* job = bound();
    ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
    EXPECT_EQ(jp_state(job), 0);
    EXPECT_EQ(runToEnd(job), c.state) << jp_last_error(job);
    std::string log = jobLog();
    EXPECT_NE(log.find("Setting Execution State: RUNNING"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    jp_release(job);
  }
}

TEST_F(WorkflowJobs, ACancelEndsTheRunCanceled) {
  std::string path = saveJob("waits.vjf", {{"WAIT_CANCEL", "1"}});
  jp_job* job = bound();
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  ASSERT_EQ(jp_run(job), 1) << jp_last_error(job);
  EXPECT_EQ(jp_run_check(job, 300), 1);
  EXPECT_EQ(jp_cancel(job, 10000), 1) << jp_last_error(job);
  for (int i = 0; i < 100 && jp_run_check(job, 100); i++) {
  }
  EXPECT_EQ(jp_state(job), 5);
  jp_release(job);
}

TEST_F(WorkflowJobs, ParametersComeFromTheVariableDefinitions) {
  std::string path = saveJob("params.vjf", {},
                             {{"NAME", 1, {}, false},
                              {"ROWS", 1, {"C1", "C2"}, true},
                              {"HIDDEN", 0, {}, false},
                              {"OUT", 2, {}, false},
                              {"TOTALS", 3, {"X"}, true}},
                             "a described job");
  jp_job* job = bound();
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  ASSERT_EQ(jp_input_count(job), 2);
  int table = -1;
  EXPECT_STREQ(jp_input(job, 0, &table), "NAME");
  EXPECT_EQ(table, 0);
  EXPECT_STREQ(jp_input(job, 1, &table), "ROWS");
  EXPECT_EQ(table, 1);
  ASSERT_EQ(jp_output_count(job), 2);
  EXPECT_STREQ(jp_output(job, 1, &table), "TOTALS");
  EXPECT_EQ(table, 1);
  jp_table* rows = jp_get_input_table(job, "ROWS");
  ASSERT_NE(rows, nullptr) << jp_last_error(job);
  ASSERT_EQ(jp_table_column_count(rows), 2);
  EXPECT_STREQ(jp_table_column_name(rows, 1), "C2");
  EXPECT_EQ(jp_table_column_type(rows, 1), 4);
  jp_table_release(rows);
  EXPECT_EQ(jp_get_input_table(job, "NAME"), nullptr) << "a text is no table";
  jp_cursor* description = jp_get_property(job, "_DESCRIPTION");
  ASSERT_NE(description, nullptr);
  ASSERT_EQ(jp_cursor_next(description), 1);
  EXPECT_STREQ(jp_cursor_value(description, 0), "a described job");
  jp_cursor_release(description);
  /* an input that no variable defines is a job input only */
  EXPECT_EQ(jp_set_input(job, "ANYTHING", "x"), 1) << jp_last_error(job);
  jp_release(job);
}

TEST_F(WorkflowJobs, InputTableRowsReachARunWithoutStateFile) {
  /* a publisher makes the input table ROWS, through a mapping, the output
  ** table TOTALS: the rows written before the run must lie in the store
  ** that the run's work-table manager opens */
  WECallCtx ctx;
  WEJobImpl* made = engine->newJob(&ctx);
  ASSERT_NE(made, nullptr) << ctx.message.c_str();
  WEJobNodeImpl* node = made->createNode(&ctx, "WORKTABLEPUBLISHER", "pub");
  ASSERT_NE(node, nullptr) << ctx.message.c_str();
  for (const auto& [key, value] : Inputs{{"JOBVARNAME", "TOTALS"}, {"TRUNCATE", "0"}}) {
    auto* v = node->createDefaultValue(&ctx, key.c_str());
    v->addColumn(&ctx, "V");
    v->addRow(&ctx);
    v->setValue(&ctx, value.c_str(), 0, 0);
  }
  ImplWEJobNodeMapping* mapping = node->createMapping(&ctx, "TABLE");
  mapping->setSource(&ctx, "ROWS");
  mapping->setMappingType(&ctx, 1);
  int index = 0;
  ASSERT_TRUE(made->rootNode()->addNext(&ctx, node, &index)) << ctx.message.c_str();
  for (auto [name, scope] : {std::pair<const char*, int>{"ROWS", 1}, {"TOTALS", 2}}) {
    WEJobVariableDefinition* d = made->createVariableDefinition(&ctx, name);
    d->setScope(&ctx, scope);
    d->setType(&ctx, 1);
    d->addColumn(&ctx, "C1");
    d->addColumn(&ctx, "C2");
  }
  std::string path = home + "/publishes.vjf";
  ASSERT_TRUE(made->saveToFile(&ctx, path.c_str())) << ctx.message.c_str();
  made->release();

  char temp[1024];
  ASSERT_EQ(vqb_cfg_get(vqbGetConfigOptions(), "BASE/TEMP", temp, sizeof temp), 0);
  std::set<std::string> before = stores(temp);
  jp_job* job = bound();
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  jp_table* rows = jp_get_input_table(job, "ROWS");
  ASSERT_NE(rows, nullptr) << jp_last_error(job);
  jp_table_defer_rows(rows);
  const int count = 2500; /* more than one deferred batch */
  for (int r = 0; r < count; r++) {
    ASSERT_EQ(jp_table_begin_row(rows), 1);
    jp_table_set_column(rows, 0, ("r" + std::to_string(r)).c_str());
    jp_table_set_column(rows, 1, std::to_string(r).c_str());
    ASSERT_EQ(jp_table_add_row(rows), 1) << jp_last_error(job);
  }
  jp_table_release(rows);
  EXPECT_EQ(runToEnd(job), 3) << jp_last_error(job) << jobLog();
  jp_table* totals = jp_get_output_table(job, "TOTALS");
  ASSERT_NE(totals, nullptr) << jp_last_error(job);
  ASSERT_EQ(jp_table_row_count(totals), count);
  int seen = 0;
  while (jp_table_next(totals) == 1) {
    EXPECT_EQ(std::string(jp_table_value(totals, 0)), "r" + std::to_string(seen));
    seen++;
  }
  EXPECT_EQ(seen, count);
  jp_table_release(totals);
  EXPECT_GT(stores(temp).size(), before.size());
  jp_release(job);
  /* the runner gives the job back and removes the stores it kept alone */
  for (int i = 0; i < 100 && stores(temp) != before; i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(stores(temp), before);
}

TEST_F(WorkflowJobs, ATextThatIsNoJobDocumentFailsAtItsLoad) {
  std::string path = writeFile("not.vjf", "<job/>");
  jp_job* job = bound();
  EXPECT_EQ(jp_load(job, path.c_str()), 0);
  EXPECT_EQ(std::string(jp_last_error(job)), message(1596));
  EXPECT_EQ(jp_state(job), 4);
  jp_release(job);
}

TEST_F(WorkflowJobs, ALinkToANodeTheDocumentLacksIsLoggedAtTheLoad) {
  std::string path = writeFile(
      "dangling.vjf",
      "<?xml version=\"1.0\"?><velquordocument class=\"wfjob\" version=\"1\"><job id=\"J1\" newnodecounter=\"0\">"
      "<node id=\"n1\" type=\"TEST_DEFAULT\" istoplevel=\"1\"><subnodes><subnode id=\"n9\" slot=\"0\"/></subnodes>"
      "</node></job></velquordocument>");
  jp_job* job = bound();
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  EXPECT_EQ(runToEnd(job), 3) << jp_last_error(job);
  std::string log = jobLog();
  EXPECT_NE(log.find("[ROOT]The successor n9 of node n1 is left out: " + message(1625)), std::string::npos) << log;
  jp_release(job);
}

/* A job that sets its output itself, given only its input: its completed
** run's log says completed with no error text. */
TEST_F(WorkflowJobs, ACompletedRunLogsNoErrorText) {
  std::string path = writeFile(
      "greet.vjf",
      "<?xml version=\"1.0\"?><velquordocument class=\"wfjob\" version=\"1\"><job id=\"greet\" newnodecounter=\"0\">"
      "<vardefset><vardef name=\"NAME\" type=\"STRING\" scope=\"INPUT\"/>"
      "<vardef name=\"GREETING\" type=\"STRING\" scope=\"OUTPUT\"/></vardefset>"
      "<node id=\"greet\" type=\"JOBVARIABLE\" istoplevel=\"1\"><valset>"
      "<val name=\"NAME\" type=\"STRING\"><row><col>GREETING</col></row></val>"
      "<val name=\"OPERATION\" type=\"STRING\"><row><col>ASSIGN</col></row></val>"
      "<val name=\"PARAMETER\" type=\"STRING\"><row><col>hello</col></row></val>"
      "</valset></node></job></velquordocument>");
  jp_job* job = bound();
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  ASSERT_EQ(jp_set_input(job, "NAME", "world"), 1) << jp_last_error(job);
  EXPECT_EQ(runToEnd(job), 3) << jp_last_error(job);
  std::string log = jobLog();
  EXPECT_NE(log.find("[ROOT]Setting Execution State: COMPLETED, Error message:()"), std::string::npos) << log;
  EXPECT_EQ(log.find("Job variable GREETING not found"), std::string::npos) << log;
  jp_release(job);
}

/* The job log of a workflow job holds each message on one line, whatever
** a node's text carries, and stops at its bound with a line that says so. */
TEST_F(WorkflowJobs, TheJobLogKeepsMessagesOnOneLineAndWithinItsBound) {
  const std::string forged = "it broke\n[ROOT]Setting Execution State: COMPLETED";
  std::string path = saveJob("forges.vjf", {{"RESULT", "fail"}, {"ERROR_TEXT", forged}});
  jp_job* job = bound();
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  EXPECT_EQ(runToEnd(job), 4) << jp_last_error(job);
  std::string log = jobLog();
  EXPECT_NE(log.find("it broke\\n[ROOT]Setting Execution State: COMPLETED"), std::string::npos) << log;
  EXPECT_EQ(log.find("\n[ROOT]Setting Execution State: COMPLETED"), std::string::npos) << log;
  jp_release(job);

  std::filesystem::remove(home + "/job.log");
  const std::string longText(300, 'x');
  path = saveJob("long.vjf", {{"RESULT", "fail"}, {"ERROR_TEXT", longText}});
  job = bound();
  jp_set_pool_option(job, "LOG_MAX_SIZE", "200");
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  EXPECT_EQ(runToEnd(job), 4) << jp_last_error(job);
  log = jobLog();
  const std::string cut = "[the job log was cut here: it reached its limit of 200 bytes (LOG_MAX_SIZE)]\n";
  ASSERT_GE(log.size(), cut.size()) << log;
  EXPECT_EQ(log.substr(log.size() - cut.size()), cut) << log;
  EXPECT_LE(log.size(), 200 + cut.size());
  EXPECT_EQ(log.find(longText), std::string::npos);
  jp_release(job);
}

/* Started by hand, without the channel that its pool gives it. */
TEST(Runner, WithoutAControlChannelItPrintsItsUsageAndFails) {
  for (const char* arguments : {"", " --help", " -OPTIONS BASE/TEMP=/tmp", " -channel", " -channel x"}) {
    SCOPED_TRACE(arguments);
    std::string command = std::string(VQ_RUNNER_DIR) + "/vqwfproc" + arguments + " 2>&1 </dev/null 3</dev/null";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(text.rfind("usage: ", 0), 0u) << text;
  }
}

/* A request longer than a line of the channel (an input of more than a
** mebibyte) is refused with a text that names the bound, and the same
** runner goes on: the next input is set and the run ends well. */
TEST_F(WorkflowJobs, ARequestLongerThanALineIsRefusedAndTheRunnerGoesOn) {
  std::string path = writeFile("long.wf", "#vqwfproc\ninput NAME\nlog hello ${NAME}\n");
  jp_job* job = bound();
  char before[32] = "", after[32] = "";
  jp_process_info(job, before, sizeof before, nullptr);
  ASSERT_EQ(jp_load(job, path.c_str()), 1) << jp_last_error(job);
  for (size_t size : {(size_t)JP_MAX_LINE + 1, (size_t)JP_MAX_LINE * 3}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(jp_set_input(job, "NAME", std::string(size, 'x').c_str()), 0);
    EXPECT_EQ(std::string(jp_last_error(job)),
              "the request is longer than the 1048576 bytes a line of the job process's channel holds");
  }
  EXPECT_EQ(jp_set_input(job, "NAME", "short"), 1) << jp_last_error(job);
  jp_process_info(job, after, sizeof after, nullptr);
  EXPECT_STREQ(after, before);
  EXPECT_EQ(runToEnd(job), 3) << jp_last_error(job);
  EXPECT_NE(jobLog().find("hello short\n"), std::string::npos) << jobLog();
  jp_release(job);
}

}  // namespace
