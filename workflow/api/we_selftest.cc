/*
** The self-test driver (we_selftest.h). testPluginExecution needs an execution
** for the node runner and job nodes for the exec nodes, so it makes them:
** a temporary engine made with flag bit 0 (no step engine) whose registry
** is the one the test fills, one job of that engine with one node of the
** chosen type, and the node runner of the test over that registry with at
** most 2 threads. The chosen type is the first type of a plug-in library,
** in registration order, that has an execution creator; without one it is
** "JOB", whose node ends at once. The test waits until no exec node of its
** two has the running state 2. Tested by we_selftest_test.cc.
*/
#include "we_selftest.h"

#include <vector>

#include "base_defval.h"
#include "engine_exec.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "logcore.h"
#include "we_engine.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wfcall.h"

namespace {

vq_logger* testLogger() { return vq_log_get_logger("VQ.WorkFlow.Test"); }

#define TEST_LOG(...) vq_log_write(testLogger(), 2, __FILE__, __LINE__, __VA_ARGS__)

/* The type the exec nodes run. */
VqbString chosenType(PluginRegistrar& registrar) {
  for (size_t i = 0; i < registrar.typeCount(); i++) {
    const WENodeTypeInfo& type = registrar.typeAt(i);
    if (type.pluginIndex >= 0 && type.haveExec) return type.typeId;
  }
  return VqbString("JOB");
}

/* Whether one of the exec nodes still runs (state 2). */
bool anyRunning(WEJobImpl* job, const std::vector<WEExecNodeImpl*>& nodes) {
  JobLockScope hold(job);
  for (WEExecNodeImpl* node : nodes)
    if (node->state == 2) return true;
  return false;
}

}  // namespace

bool WETestImpl::testPluginExecution() {
  WEEngineImpl* engine = static_cast<WEEngineImpl*>(createWorkflowEngine(1));
  if (engine == nullptr) {
    WECallCtx ctx;
    wf_message(&ctx, __FILE__, __LINE__, 1585, "engine");
    lastError_ = ctx.message;
    return false;
  }
  PluginRegistrar& registrar = engine->registrar();
  EngineExec runner;
  WEJobImpl* job = nullptr;
  bool ok = false;
  WECallCtx ctx;
  TEST_LOG("Calling registerPlugins");
  if (!registrar.registerPlugins(lastError_)) goto done;
  TEST_LOG("Initializing ExecEngine");
  {
    job = engine->newJob(&ctx);
    WEExecImpl* exec = job != nullptr ? static_cast<WEExecImpl*>(job->getExec(&ctx)) : nullptr;
    WEJobNodeImpl* node = exec != nullptr ? job->createNode(&ctx, chosenType(registrar).c_str(), nullptr) : nullptr;
    if (node == nullptr || !runner.init(&ctx, 2, &registrar, exec)) {
      lastError_ = ctx.message;
      goto done;
    }
    std::vector<WEExecNodeImpl*> nodes;
    for (int i = 0; i < 2; i++) {
      TEST_LOG("Initializing ExecNode");
      auto* made = new (std::nothrow) WEExecNodeImpl(exec);
      JobLockScope hold(job);
      if (made == nullptr || !made->init(&ctx, node)) {
        if (made == nullptr) wf_message(&ctx, __FILE__, __LINE__, 1585, "exec node");
        delete made;
        lastError_ = ctx.message;
        goto done;
      }
      node->execNodes.push_back(made); /* the node owns its exec nodes */
      nodes.push_back(made);
    }
    for (WEExecNodeImpl* made : nodes) {
      TEST_LOG("Adding Node to exec engine");
      JobLockScope hold(job);
      if (!runner.startNode(&ctx, made)) {
        lastError_ = ctx.message;
        goto done;
      }
    }
    vqbEvent* tick = vqbEventCreate();
    while (anyRunning(job, nodes)) {
      if (tick != nullptr) vqbEventWait(tick, 1);
    }
    if (tick != nullptr) vqbEventDestroy(tick);
    ok = true;
  }
done:
  runner.shutdown();
  if (job != nullptr) job->release();
  registrar.clear();
  engine->release();
  return ok;
}

bool WETestImpl::testContainers() {
  multi_container<VqbString, VqbString> texts;
  texts.insert(VqbString("key1"), VqbString("val1"));
  texts.insert(VqbString("key2"), VqbString("val2"));
  texts.insert(VqbString("key3"), VqbString("val3"));
  (void)texts.find(VqbString("key3"));
  if (texts.find(VqbString("key2")) != nullptr) texts.erase(VqbString("key2"));
  texts.clear();

  multi_container<VqbString, std::vector<VqbString>> lists;
  lists.insert(VqbString("row 1"), std::vector<VqbString>{VqbString("first val")});

  BaseDefaultValue table;
  table.setType(1); /* a table: single values have no columns */
  WECallCtx ctx;
  const char* headers[3] = {"COL A", "COL B", "COL C"};
  for (const char* header : headers) table.addColumn(&ctx, header);
  for (int i = 0; i < table.getColumnCount(); i++) TEST_LOG("Col %d: %s", i, table.getColumnHeader(i).c_str());
  /* the rows "first row" and "second row" */
  for (int row = 0; row < 2; row++) {
    int at = table.addRow(&ctx);
    for (int column = 0; column < 3; column++) {
      VqbString cell;
      cell.format("%d,%d", column, row);
      table.setValue(&ctx, cell.c_str(), column, at);
    }
  }
  for (int row = 0; row < table.getRowCount(); row++)
    for (int column = 0; column < 3; column++) TEST_LOG("[%s]", table.getValue(column, row).c_str());
  return true;
}

extern "C" __attribute__((visibility("default"))) WETest* createWorkflowTest() {
  try {
    return new (std::nothrow) WETestImpl();
  } catch (...) {
    return nullptr; /* no exception leaves an export */
  }
}
