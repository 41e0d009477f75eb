/*
** The self-test driver of the workflow library, WETestImpl behind the
** export createWorkflowTest: a developer's check of two pieces in
** isolation, the node plug-in registry with the node runner, and the
** containers and value tables of the job model. Its progress goes to the
** logger "VQ.WorkFlow.Test" at level 2. Tested by we_selftest_test.cc.
*/
#ifndef WORKFLOW_API_WE_SELFTEST_H
#define WORKFLOW_API_WE_SELFTEST_H

#include "flowrun.h"

class WETestImpl final : public WETest {
 public:
  VqbString getLastError() override { return lastError_; }
  void release() override { delete this; }
  /* Registers the plug-ins of BASE/PLUGIN_PATH in a registry of its own
  ** and runs two exec nodes of the first plug-in type that has an
  ** execution creator ("JOB" when none has) on a node runner of at most 2
  ** threads, in a temporary job of a temporary engine; true once both have
  ** ended. false with the reason in the last error. */
  bool testPluginExecution() override;
  /* Fills and reads an insertion-ordered map, a map of lists and a value
  ** table of 3 columns and 2 rows, logging the headers and cells; true. */
  bool testContainers() override;

 private:
  ~WETestImpl() = default;
  VqbString lastError_ = "";
};

#endif /* WORKFLOW_API_WE_SELFTEST_H */
