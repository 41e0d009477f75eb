/*
** wfjob_run: runs a workflow job file to its end with a state file, as a
** host does, so that a test can kill the process at any moment of the run
** and restore the run from what the state file kept:
**
**   wfjob_run <job file> <state directory> [<plug-in directory>]
**
** The run keeps every checkpoint (STATE_MODE "FULL") in a new state file
** inside the state directory. The program prints (each line flushed)
** "starting" before it starts the run, "node <id>" whenever an exec node of
** that node has completed, and "ended <execution state>" when the run has. With a plug-in directory the engine is initialised over
** it (BASE/PLUGIN_PATH). BASE/TEMP, when unset, is TMPDIR or the system's
** temporary directory. Exit status 0, or 1 with the reason on the standard
** error. Used by restart_kill_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>

#include <mutex>

#include "cfgfile.h"
#include "flowrun.h"
#include "run_done.h"

namespace {

/* A line per completed exec node, so that a test can cut the run off after
** any number of them. */
class Completions final : public WEExecNodeStateCB {
 public:
  bool onStateChange(const VqbString& nodeId, unsigned, unsigned state, const VqbString&) override {
    if (state != 4) return true;
    std::lock_guard<std::mutex> hold(mutex_);
    printf("node %s\n", nodeId.c_str());
    fflush(stdout);
    return true;
  }

 private:
  std::mutex mutex_;
};

int fail(const char* what, const char* why) {
  fprintf(stderr, "wfjob_run: %s: %s\n", what, why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: wfjob_run <job file> <state directory> [<plug-in directory>]\n");
    return 1;
  }
  char temp[4096];
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/TEMP", temp, sizeof temp) != 0 || temp[0] == '\0') {
    const char* tmp = getenv("TMPDIR");
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", tmp != nullptr && tmp[0] != '\0' ? tmp : P_tmpdir, nullptr, 0);
  }
  WEEngine* engine = createWorkflowEngine(1);
  if (engine == nullptr) return fail("engine", "the workflow engine could not be made");
  if (argc == 4) {
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", argv[3], nullptr, 0);
    VqbString why;
    if (!engine->init(why)) return fail("init", why.c_str());
  }
  WEJob* job = engine->loadJob(argv[1], nullptr);
  if (job == nullptr) return fail(argv[1], engine->getLastError().c_str());
  WECallCtx ctx;
  WEExec* exec = job->getExec(&ctx);
  if (exec == nullptr || !job->setInput(&ctx, "STATE_DIR", argv[2]) || !job->setInput(&ctx, "STATE_MODE", "FULL"))
    return fail("set-up", ctx.message.c_str());
  Completions completions;
  int count = 0;
  job->getNodeCount(&ctx, &count);
  for (int i = 0; i < count; i++)
    if (WEJobNode* node = job->getNodeAt(&ctx, i)) node->setStateCallback(&ctx, &completions);
  RunDone ended;
  printf("starting\n");
  fflush(stdout);
  if (!exec->run(&ctx, &ended)) return fail("run", ctx.message.c_str());
  while (!ended.wait()) {
  }
  unsigned state = 0;
  exec->getState(&ctx, &state, nullptr);
  printf("ended %u\n", state);
  job->release();
  engine->release();
  return 0;
}
