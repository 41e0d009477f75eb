/* Exec nodes: the variables through the plug-in's view and the engine's,
** their cursors, clearing with and without the timing variables, the
** variable callback, the state query and the job's cursor over every exec
** node's variables. */
#include "we_execnode.h"
#include "we_event.h"

#include <string>

#include <gtest/gtest.h>

#include "../testing/job_fixture.h"
#include "wf_state.h"
#include "we_exec.h"
#include "worktable.h"

namespace {

// Runs one exec node of a job through its variables, inputs, callbacks, state changes, cancel,
// reset and completion, comparing what the plug-in's view and the engine's view return. SetUp
// makes a fresh job node "Node_3" for each test and asks it for an exec node with instance -1; the
// expected texts show that this yields instance 0. Tests write through one view and read back
// through the other, through a cursor flattened by rows(), or straight from the node's fields.
// Output variables are preset to values such as 9, true or "x", so a call that leaves them
// untouched fails the check.
class ExecNode : public JobFixture {
 protected:
  void SetUp() override {
    JobFixture::SetUp();
    jobNode = node("T", "Node_3");
    exec = static_cast<WEExecNodeImpl*>(jobNode->getExecNode(&ctx, -1));
    ASSERT_NE(exec, nullptr) << ctx.message.c_str();
  }
  /* The rows of a cursor as "a|b|c;" texts; the cursor is released. */
  static std::string rows(WECursor* cursor) {
    std::string out;
    // Anything but 1 ends the loop, so a failing cursor reads like one that has run out; a test
    // sees this as missing rows.
    while (cursor->next() == 1) {
      for (int c = 0; c < cursor->getColumnCount(); c++) {
        VqbString cell;
        cursor->getValue(cell, c);
        out += (c ? "|" : "") + cell.str();
      }
      out += ";";
    }
    // The cursor is used up here: callers pass a new one straight in and must not keep it.
    cursor->release();
    return out;
  }
  WEJobNodeImpl* jobNode = nullptr;
  WEExecNodeImpl* exec = nullptr;
};

TEST_F(ExecNode, VariablesThroughBothViews) {
  WPExecNode* plugin = exec->asPlugin();
  EXPECT_EQ(plugin->getNodeId().str(), "Node_3");
  plugin->setVariable("out", "1", 0, true, true);
  plugin->setVariable("hidden", "2", 1, false, false);
  // Names match without regard to case: "OUT" overwrites "out", which keeps its first spelling and
  // its place ahead of "hidden". The last two arguments are public and metric, while the cursor
  // lists metric before public, so (true, false) reads back as FALSE|TRUE.
  plugin->setVariable("OUT", "3", 0, true, false);
  unsigned type = 9;
  bool isPublic = true;
  EXPECT_EQ(plugin->getVariable("hidden", &type, &isPublic).str(), "2");
  EXPECT_EQ(type, 1u);
  EXPECT_FALSE(isPublic);
  EXPECT_TRUE(plugin->getVariable("none", &type, &isPublic).isNull());
  EXPECT_EQ(rows(plugin->getVariablesCursor()), "out|3|STRING|FALSE|TRUE;hidden|2|TABLE|FALSE|FALSE;");

  VqbString value;
  bool metric = true;
  // The engine's view treats a variable that is not public as absent: the call returns false and
  // resets type to 0 and value to null, although the plug-in has just read "2" from it.
  EXPECT_FALSE(exec->getVariable(&ctx, "hidden", &type, &value, &metric));
  EXPECT_EQ(type, 0u);
  EXPECT_TRUE(value.isNull());
  EXPECT_TRUE(exec->getVariable(&ctx, "out", &type, &value, &metric));
  EXPECT_EQ(value.str(), "3");
  EXPECT_EQ(rows(exec->getOutputsCursor(&ctx)), "out|3|STRING|FALSE;");
  // Unlike the outputs cursor, the job's cursor also lists the variable that is not public; its
  // rows are node id, instance, name and value.
  EXPECT_EQ(rows(job->getVariablesCursor(&ctx, 0)), "Node_3|0|out|3;Node_3|0|hidden|2;");
}

TEST_F(ExecNode, ClearingKeepsTheTimingVariablesWhenAsked) {
  WPExecNode* plugin = exec->asPlugin();
  for (const char* name : {"__START_TIME", "a", "__START_TIX", "b"}) plugin->setVariable(name, "v", 0, true, false);
  // With 1, the two timing variables survive in the order they were set, while "a" and "b" go;
  // with 0 nothing is left.
  plugin->clearVariables(1);
  EXPECT_EQ(rows(plugin->getVariablesCursor()), "__START_TIME|v|STRING|FALSE|TRUE;__START_TIX|v|STRING|FALSE|TRUE;");
  plugin->clearVariables(0);
  EXPECT_EQ(rows(plugin->getVariablesCursor()), "");
}

TEST_F(ExecNode, ClearingEraseTheWorkTablesOfTableVariablesUnlessKept) {
  VqWorkTableManager* manager = exec->getWorkTableManager();
  ASSERT_NE(manager, nullptr);
  VqWorkTable* table = manager->createTable(1);
  ASSERT_NE(table, nullptr);
  table->setColumn(0, "c", 4);
  // The URI is copied as text before the handle is released, because the variable and the later
  // openTable calls need it.
  std::string uri = table->uri().str();
  table->release();
  exec->asPlugin()->setVariable("t", uri.c_str(), 1, true, false);
  ASSERT_TRUE(job->getExec(&ctx)->setKeepWorkTables(&ctx, true));
  exec->clearVariables(false);
  VqWorkTable* kept = manager->openTable(uri.c_str(), 0);
  ASSERT_NE(kept, nullptr);
  kept->release();
  ASSERT_TRUE(job->getExec(&ctx)->setKeepWorkTables(&ctx, false));
  // The first clear took the variable away but left its table. It has to be set again, since
  // clearing finds the tables to erase through the variables of type 1.
  exec->asPlugin()->setVariable("t", uri.c_str(), 1, true, false);
  exec->clearVariables(false);
  EXPECT_EQ(manager->openTable(uri.c_str(), 0), nullptr);
}

TEST_F(ExecNode, TheVariableCallbackHearsEveryPluginVariableAndMayCancel) {
  struct Heard : WEExecNodeVariableCB {
    bool onVariable(const VqbString& nodeId, unsigned instance, const VqbString& name, const VqbString& value,
                    unsigned, bool, bool) override {
      text += nodeId.str() + std::to_string(instance) + name.str() + value.str() + ";";
      // Returning false is what asks for the cancel, so "a" passes and "stop" cancels the node.
      return name.str() != "stop";
    }
    std::string text;
  } heard;
  ASSERT_TRUE(exec->setVariableCallback(&ctx, &heard));
  exec->asPlugin()->setVariable("a", "1", 0, true, false);
  // Set on the engine's side, this variable does not reach the callback, so "quiet" is missing
  // from the heard text. "Node_30a1;" there is node "Node_3", instance 0, name "a", value "1".
  exec->setVariable("quiet", "2", 0, true, false);
  EXPECT_FALSE(exec->asPlugin()->isCancelled());
  exec->asPlugin()->setVariable("stop", "3", 0, true, false);
  EXPECT_EQ(heard.text, "Node_30a1;Node_30stop3;");
  EXPECT_TRUE(exec->asPlugin()->isCancelled());
}

TEST_F(ExecNode, StateAndErrorText) {
  unsigned state = 9;
  VqbString text("x");
  ASSERT_TRUE(exec->getState(&ctx, &state, &text));
  EXPECT_EQ(state, 0u);
  EXPECT_TRUE(text.isNull());
  exec->asPlugin()->setError("bad input");
  // Writing the field directly gives a failed state without going through setState and its
  // callback and wake-up.
  exec->state = 3;
  ASSERT_TRUE(exec->getState(&ctx, &state, &text));
  EXPECT_EQ(text.str(), "bad input");
  int slot = 0;
  exec->getChildSlot(&ctx, &slot);
  EXPECT_EQ(slot, -1);
  bool has = true;
  exec->hasContext(&ctx, &has);
  EXPECT_FALSE(has);
  // A call context of its own keeps the refusal's message apart from the fixture's ctx.
  WECallCtx none;
  EXPECT_FALSE(exec->setMoveType(&none, 1));
  EXPECT_EQ(none.message.str(), message(1623));
  EXPECT_EQ(exec->getJobNode(&ctx), jobNode);
  EXPECT_EQ(exec->getLogPrefix().str(), "[ROOT][Node_3_0]");
}

TEST_F(ExecNode, JobInputsAndInputsAsThePluginReadsThem) {
  job->setInput(&ctx, "WHERE", "here");
  EXPECT_EQ(exec->asPlugin()->getJobInput("WHERE").str(), "here");
  EXPECT_EQ(exec->asPlugin()->getJobInput("NONE").str(), "");
  WEExecNodeInput input;
  input.value = "v";
  input.type = 4;
  // Inserted straight into the map with type 4, the input shows two faces: the plug-in is told
  // type 0, the engine gets 4.
  exec->inputs.insert(VqbString("in"), input);
  unsigned type = 9;
  EXPECT_EQ(exec->asPlugin()->getInput("in", &type).str(), "v");
  EXPECT_EQ(type, 0u);
  exec->asInputs()->setInputValue("in", "w");
  // Setting a value changes an existing input and keeps its type; an unknown name is ignored, not
  // added, as the failed lookup below shows.
  exec->asInputs()->setInputValue("absent", "w");
  VqbString value;
  ASSERT_TRUE(exec->getInput(&ctx, "in", &type, &value));
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(value.str(), "w");
  EXPECT_FALSE(exec->getInput(&ctx, "absent", &type, &value));
  EXPECT_EQ(rows(exec->asInputs()->getInputsCursor()), "in|w|STRINGNORESOLVE;");
}

/* Records what the state callback hears. */
struct StateLog : WEExecNodeStateCB {
  bool onStateChange(const VqbString& id, unsigned instance, unsigned state, const VqbString& text) override {
    seen += id.str() + "(" + std::to_string(instance) + ")" + std::to_string(state) + ":" + text.str() + ";";
    return answer;
  }
  bool answer = true;
  std::string seen;
};

TEST_F(ExecNode, StatesReachTheCallbackOnlyWhenTheyChange) {
  StateLog log;
  ASSERT_TRUE(exec->setStateCallback(&ctx, &log));
  WEExecImpl* execution = job->getExecIfMade();
  // The event is cleared first so that a value other than 0 afterwards can come from setState
  // alone.
  vqbEventClear(execution->wakeUpEvent);
  exec->setState(2, "");
  EXPECT_NE(vqbEventValue(execution->wakeUpEvent), 0);
  vqbEventClear(execution->wakeUpEvent);
  // Repeating state 2 neither wakes the execution nor adds a second entry to the log.
  exec->setState(2, "");
  EXPECT_EQ(vqbEventValue(execution->wakeUpEvent), 0);
  exec->setState(5, "skipped");
  unsigned state = 9;
  VqbString text;
  exec->getState(&ctx, &state, &text);
  EXPECT_EQ(state, 2u); /* 5 is only told */
  EXPECT_EQ(log.seen, "Node_3(0)2:;Node_3(0)5:skipped;");
  log.answer = false;
  exec->setState(4, "");
  EXPECT_EQ(exec->cancelledFlag, 1u); /* a refusing callback cancels */
  // The log is a local of this test, so it is detached before it goes out of scope.
  exec->setStateCallback(&ctx, nullptr);
}

TEST_F(ExecNode, CancelResetAndResume) {
  /* an event sink without a plug-in completes at once, with success */
  WEJobNodeImpl* sinkNode = node("EVENTSINK", "sink");
  auto* sink = static_cast<WEExecNodeImpl*>(sinkNode->getExecNode(&ctx, -1));
  ASSERT_NE(sink, nullptr);
  sink->setState(1, "");
  sink->cancel();
  EXPECT_EQ(sink->state, 4u);
  EXPECT_EQ(sink->childSlot, 0);
  EXPECT_EQ(sink->getPluginVariable("__ERRORMSG", nullptr, nullptr).str(), "");
  /* other nodes keep the flag only, once */
  exec->cancel();
  exec->cancel();
  EXPECT_EQ(exec->cancelledFlag, 1u);
  EXPECT_EQ(exec->state, 0u);

  exec->setStatusValue("k", "v");
  exec->setState(2, "");
  // In state 2 reset leaves the cancel flag at 1; once the node is in state 3 the same call clears
  // the flag, the child slot, the state and the status values.
  exec->reset(); /* skipped while running */
  EXPECT_EQ(exec->cancelledFlag, 1u);
  exec->setState(3, "failed");
  exec->reset();
  EXPECT_EQ(exec->cancelledFlag, 0u);
  EXPECT_EQ(exec->childSlot, -1);
  EXPECT_EQ(exec->state, 0u);
  VqbString value("x");
  exec->getStatusValue(&ctx, "k", &value);
  EXPECT_TRUE(value.isNull());

  WECallCtx refused;
  EXPECT_FALSE(exec->resume(&refused));
  EXPECT_EQ(refused.message.str(), message(1622));
}

TEST_F(ExecNode, AFailedCompletionWithoutAPlugin) {
  // A leftover from an earlier run, which must be gone once the new run has begun its variables
  // and completed.
  exec->setVariable("left", "over", 0, true, false);
  exec->beginVariables();
  exec->setError("bad input");
  // Failure ends in state 3 and keeps the text given to setError, which then appears in three
  // places: the state text, the variable __ERRORMSG and the MESSAGE of an ERROR event.
  exec->completeWith(false, 0);
  unsigned state = 0;
  VqbString text;
  exec->getState(&ctx, &state, &text);
  EXPECT_EQ(state, 3u);
  EXPECT_EQ(text.str(), "bad input");
  EXPECT_TRUE(exec->getPluginVariable("left", nullptr, nullptr).isNull());
  EXPECT_EQ(exec->getPluginVariable("__ERRORMSG", nullptr, nullptr).str(), "bad input");
  EXPECT_EQ(exec->getPluginVariable("__PLUGIN_LOADED", nullptr, nullptr).str(), "0");
  WEExecImpl* execution = job->getExecIfMade();
  execution->eventDispatcher.lockEvents();
  int64_t at = execution->eventDispatcher.lastId;
  WEEventImpl* raised = execution->eventDispatcher.findEvent(&at, "ERROR", nullptr, nullptr);
  // The message is copied while the events are still locked, because raised points at an event the
  // dispatcher holds. If no event is found, "(none)" makes the comparison fail.
  VqbString message = raised != nullptr ? *raised->values.find(VqbString("MESSAGE")) : VqbString("(none)");
  execution->eventDispatcher.unlockEvents();
  EXPECT_EQ(message.str(), "bad input");
}

TEST_F(ExecNode, ClearingTheRunInfo) {
  WEExecNodeInput input;
  input.value = "v";
  exec->addInput("IN", input);
  exec->addInputSource("IN", input);
  exec->setVariable("__START_TIME", "t", 0, true, true);
  exec->state = 4;
  // This goes further than clearing with the timing variables kept: even __START_TIME is removed,
  // along with the inputs, their sources and the state.
  exec->clearRunInfo();
  EXPECT_EQ(exec->state, 0u);
  EXPECT_EQ(exec->inputs.count(), 0u);
  EXPECT_EQ(exec->inputSources.count(), 0u);
  EXPECT_EQ(exec->variables().count(), 0u);
}

TEST_F(ExecNode, StateChangesAreWrittenToTheStateFile) {
  WorkFlowState file;
  VqbString failure, jobId;
  ASSERT_TRUE(job->getId(&ctx, jobId));
  // Mode 0 means closing the file drops no work tables. The false leaves the shared output path
  // unprotected, so create also points BASE/SHARED_OUTPUT_PATH at the new state directory.
  ASSERT_EQ(file.create(home.c_str(), "n", jobId.c_str(), "test", 0, "", false, &failure), 0) << failure.c_str();
  WEExecImpl* execution = job->getExecIfMade();
  ASSERT_TRUE(execution->attachStateFile(&ctx, &file));
  exec->setState(2, "");
  VqbString value;
  // The state is stored as text under the job's log id, the node id and the instance; 0 means the
  // key was found.
  EXPECT_EQ(file.findKey("[ROOT]", "Node_3", 0, "__WFS_STATE__", 3, &value), 0);
  EXPECT_EQ(value.str(), "2");
  // Detached while file still exists, since its destructor closes the database the execution would
  // write to.
  execution->attachStateFile(&ctx, nullptr);
}

}  // namespace
