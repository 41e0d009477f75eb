/*
** wfstate_load: loads a workflow job back from a state file, as a host
** resuming a run does, and prints what came back: one line "job <id>",
** "state <execution state>", a line "node <id> <type>" per top-level job
** node and "variable <name> = <value>" per variable definition whose job
** variable has a value in the restored execution. The server's tests run
** it on the state file a job process left behind; the kill tests, with
** --run, on the state file of a run they cut off: a restored run that had
** not ended is run to its end first, and what it ended with is printed.
**
**   wfstate_load [--run] <file.wfs> [<plug-in directory>]
**
** With a plug-in directory the engine is initialised over it (BASE/PLUGIN_PATH),
** so that node types of plug-ins are known. BASE/TEMP, when unset, is TMPDIR
** or the system's temporary directory. Exit status 0, or 1 with the
** engine's message when the job cannot be loaded.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cfgfile.h"
#include "flowbase.h"
#include "flowrun.h"
#include "run_done.h"

int main(int argc, char** argv) {
  bool run = argc > 1 && strcmp(argv[1], "--run") == 0;
  if (run) argv++, argc--;
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: wfstate_load [--run] <file.wfs> [<plug-in directory>]\n");
    return 1;
  }
  WEEngine* engine = createWorkflowEngine(1);
  if (engine == nullptr) {
    fprintf(stderr, "wfstate_load: the workflow engine could not be made\n");
    return 1;
  }
  /* the job's execution makes a work-table manager, which needs a directory */
  char temp[4096];
  if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/TEMP", temp, sizeof temp) != 0 || temp[0] == '\0') {
    const char* tmp = getenv("TMPDIR");
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", tmp != nullptr && tmp[0] != '\0' ? tmp : P_tmpdir, nullptr, 0);
  }
  if (argc == 3) {
    vqb_cfg_set(vqbGetConfigOptions(), "BASE/PLUGIN_PATH", argv[2], nullptr, 0);
    VqbString why;
    if (!engine->init(why)) {
      fprintf(stderr, "wfstate_load: %s\n", why.c_str());
      engine->release();
      return 1;
    }
  }
  WEJob* job = engine->loadJobFromStateFile(argv[1]);
  if (job == nullptr) {
    fprintf(stderr, "wfstate_load: %s\n", engine->getLastError().c_str());
    engine->release();
    return 1;
  }
  WECallCtx ctx;
  VqbString id;
  job->getId(&ctx, id);
  printf("job %s\n", id.c_str());
  WEExec* exec = job->getExec(&ctx);
  unsigned state = 0;
  if (exec != nullptr) exec->getState(&ctx, &state, nullptr);
  if (run && exec != nullptr && (state == 1 || state == 2)) {
    printf("restored %u\n", state);
    RunDone ended;
    if (!exec->run(&ctx, &ended)) {
      fprintf(stderr, "wfstate_load: %s\n", ctx.message.c_str());
      job->release();
      engine->release();
      return 1;
    }
    while (!ended.wait()) {
  }
    VqbString error;
    exec->getState(&ctx, &state, &error);
    if (state == 4) printf("error %s\n", error.c_str());
  }
  printf("state %u\n", state);
  int count = 0;
  job->getNodeCount(&ctx, &count);
  for (int i = 0; i < count; i++) {
    WEJobNode* node = job->getNodeAt(&ctx, i);
    if (node != nullptr) printf("node %s %s\n", node->getId(&ctx).c_str(), node->getType(&ctx).c_str());
  }
  int definitions = 0;
  job->getVariableDefinitionCount(&ctx, &definitions);
  for (int i = 0; i < definitions && exec != nullptr; i++) {
    WEJobVariableDefinition* d = job->getVariableDefinitionAt(&ctx, i);
    if (d == nullptr) continue;
    VqbString name, value;
    d->getName(name);
    unsigned type = 0;
    if (exec->getJobVariable(&ctx, name.c_str(), &value, &type) && !value.isNull())
      printf("variable %s = %s\n", name.c_str(), value.c_str());
  }
  job->release();
  engine->release();
  return 0;
}
