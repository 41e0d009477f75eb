/*
** What the tests of runs with state files, snapshots and sub-jobs share: an
** engine with the test node plug-in in a temporary home, a job with its
** execution, helpers that build nodes (their inputs as default values) and
** chains, a completion callback that the test waits for (bounded), and the
** run log that test nodes append to.
*/
#ifndef WORKFLOW_TESTING_RUN_FIXTURE_H
#define WORKFLOW_TESTING_RUN_FIXTURE_H

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "run_done.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "we_exec.h"
#include "we_execnode.h"

class RunFixture : public EngineFixture {
 protected:
  using Inputs = std::map<std::string, std::string>;

  void SetUp() override {
    EngineFixture::SetUp();
    addPlugins({"wpntest"});
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = newJob();
    runLog = home + "/runs.log";
  }
  void TearDown() override {
    if (job != nullptr) job->release();
    EngineFixture::TearDown();
  }
  /* A new job of the engine with its execution made. */
  WEJobImpl* newJob() {
    WECallCtx call;
    WEJobImpl* made = engine->newJob(&call);
    EXPECT_NE(made, nullptr) << call.message.c_str();
    EXPECT_NE(made->getExec(&call), nullptr) << call.message.c_str();
    return made;
  }
  static WEExecImpl* execOf(WEJobImpl* of) {
    WECallCtx call;
    return of->getExecImpl(&call);
  }
  /* A node of of (job when null) with its inputs as default values, a top
  ** node unless linked later; test nodes write the run log. */
  WEJobNodeImpl* node(const char* type, const char* id, Inputs inputs = {}, WEJobImpl* of = nullptr) {
    WEJobImpl* in = of != nullptr ? of : job;
    WECallCtx call;
    WEJobNodeImpl* made = in->createNode(&call, type, id);
    EXPECT_NE(made, nullptr) << call.message.c_str();
    if (made == nullptr) return nullptr;
    if (std::string(type).rfind("TEST_", 0) == 0 && !inputs.count("RUN_LOG")) inputs["RUN_LOG"] = runLog;
    for (const auto& [name, value] : inputs) {
      ImplWEJobNodeDefaultValue* v = made->createDefaultValue(&call, name.c_str());
      v->addColumn(&call, "V");
      v->addRow(&call);
      v->setValue(&call, value.c_str(), 0, 0);
    }
    int index = 0;
    EXPECT_TRUE(in->rootNode()->addNext(&call, made, &index)) << call.message.c_str();
    return made;
  }
  /* Makes b follow a on slot 0 (b is no longer a top node). */
  void link(WEJobNodeImpl* a, WEJobNodeImpl* b) {
    WECallCtx call;
    WEJobImpl* in = a->getOwnerJob();
    in->rootNode()->removeNext(&call, b, nullptr);
    int index = 0;
    ASSERT_TRUE(a->addSubnode(&call, b, &index)) << call.message.c_str();
    ASSERT_TRUE(a->setSubnodeSlot(&call, index, 0)) << call.message.c_str();
  }
  /* Runs of to its end (job when null); answers the final state. */
  unsigned runToEnd(WEJobImpl* of = nullptr, RunDone* done = nullptr) {
    WEExecImpl* exec = execOf(of != nullptr ? of : job);
    RunDone local;
    RunDone* waiting = done != nullptr ? done : &local;
    WECallCtx call;
    EXPECT_TRUE(exec->run(&call, waiting)) << call.message.c_str();
    EXPECT_TRUE(waiting->wait()) << "the run did not end";
    lastMessage = waiting->message;
    unsigned state = 0;
    VqbString text;
    exec->getState(&call, &state, &text);
    return state;
  }
  /* The node ids of the run log in order. */
  std::vector<std::string> runLines() {
    std::ifstream in(runLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(' ')));
    return lines;
  }
  int runsOf(const std::string& id) {
    auto lines = runLines();
    return (int)std::count(lines.begin(), lines.end(), id);
  }

  WEJobImpl* job = nullptr;
  std::string runLog, lastMessage;
};

#endif /* WORKFLOW_TESTING_RUN_FIXTURE_H */
