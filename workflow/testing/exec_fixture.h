/*
** What the tests of node inputs, job variables and the built-in nodes
** share: an engine with the test plug-in, a job with its execution and
** work-table manager, nodes with single-value and table defaults, a run
** waited for (bounded) through its completion callback, and the cells of a
** work table as text.
*/
#ifndef WORKFLOW_TESTING_EXEC_FIXTURE_H
#define WORKFLOW_TESTING_EXEC_FIXTURE_H

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "run_done.h"
#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "job_locks.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "worktable.h"

class ExecFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    addPlugins({"wpntest"});
    VqbString error;
    ASSERT_TRUE(makeEngine()->init(error)) << error.c_str();
    job = engine->newJob(&ctx);
    ASSERT_NE(job, nullptr) << ctx.message.c_str();
    exec = job->getExecImpl(&ctx);
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
    ASSERT_TRUE(exec->createWorkTableManager(&ctx)) << ctx.message.c_str();
  }
  void TearDown() override {
    if (job != nullptr) job->release();
    EngineFixture::TearDown();
  }
  /* A node of the job, next of container (the root when none is given). */
  WEJobNodeImpl* node(const char* type, const char* id, WEJobNodeImpl* container = nullptr) {
    WEJobNodeImpl* made = job->createNode(&ctx, type, id);
    EXPECT_NE(made, nullptr) << ctx.message.c_str();
    int index = 0;
    EXPECT_TRUE((container != nullptr ? container : job->rootNode())->addNext(&ctx, made, &index))
        << ctx.message.c_str();
    return made;
  }
  /* A successor link from a to b. */
  void link(WEJobNodeImpl* a, WEJobNodeImpl* b) {
    int index = 0;
    EXPECT_TRUE(a->addSubnode(&ctx, b, &index)) << ctx.message.c_str();
  }
  /* A single-value default of type. */
  ImplWEJobNodeDefaultValue* single(WEJobNodeImpl* n, const char* name, const char* text, int type = 0,
                                    bool nullMacro = false) {
    ImplWEJobNodeDefaultValue* v = n->createDefaultValue(&ctx, name);
    v->table.setType(type);
    v->table.setValue(&ctx, text, 0, 0);
    v->setNullMacro(nullMacro);
    return v;
  }
  /* A table default with these columns and rows of cells. */
  ImplWEJobNodeDefaultValue* table(WEJobNodeImpl* n, const char* name, const std::vector<std::string>& columns,
                                   const std::vector<std::vector<std::string>>& rows) {
    ImplWEJobNodeDefaultValue* v = n->createDefaultValue(&ctx, name);
    v->setType(&ctx, 1);
    for (const std::string& column : columns) v->addColumn(&ctx, column.c_str());
    for (size_t r = 0; r < rows.size(); r++) {
      v->addRow(&ctx);
      for (size_t c = 0; c < rows[r].size(); c++) v->setValue(&ctx, rows[r][c].c_str(), (int)c, (int)r);
    }
    return v;
  }
  WEExecNodeImpl* execOf(WEJobNodeImpl* n) {
    if (n->execNodes.empty()) { EXPECT_TRUE(exec->createExecNodes(&ctx, n, 1)) << ctx.message.c_str(); }
    return n->execNodes[0];
  }
  /* The cells of a table, row by row, "|" between cells and ";" after rows. */
  std::string tableText(const std::string& uri) {
    VqbString error;
    VqWorkTableCursor* cursor = exec->getWorkTableManager()->openCursor(uri.c_str(), 0, &error);
    if (cursor == nullptr) return "(" + error.str() + ")";
    std::string text;
    for (int i = 0; i < cursor->columnCount(); i++) {
      VqbString name;
      int type = 0;
      cursor->describeColumn(i, &name, &type);
      text += (i ? "|" : "") + name.str();
    }
    text += ";";
    std::vector<VqbDatavar> row((size_t)cursor->columnCount());
    while (cursor->fetch(row.data()) == 1) {
      for (size_t i = 0; i < row.size(); i++) text += std::string(i ? "|" : "") + (row[i].text() ? row[i].text() : "");
      text += ";";
    }
    cursor->close();
    return text;
  }
  /* Whether the manager has the table (by name or URI). */
  bool tableExists(const std::string& table) {
    VqWorkTable* t = exec->getWorkTableManager()->openTable(table.c_str(), 0);
    if (t != nullptr) t->release();
    return t != nullptr;
  }
  /* Runs the job; false when it did not end in time. */
  bool runToEnd(RunDone* done) {
    WECallCtx call;
    EXPECT_TRUE(exec->run(&call, done)) << call.message.c_str();
    return done->wait();
  }
  void define(const char* name, int type = 0) {
    WEJobVariableDefinitionImpl* d = job->createVariableDefinition(&ctx, name);
    ASSERT_NE(d, nullptr) << ctx.message.c_str();
    ASSERT_TRUE(d->setType(&ctx, type)) << ctx.message.c_str();
  }

  WEJobImpl* job = nullptr;
  WEExecImpl* exec = nullptr;
  WECallCtx ctx;
};

#endif /* WORKFLOW_TESTING_EXEC_FIXTURE_H */
