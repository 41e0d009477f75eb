/*
** The built-in node type "JOB": a node that runs another workflow job as
** an embedded job of the running execution. WPNWfjob loads the job that
** the input "FILENAME" names, gives it the parent's work-table manager,
** state file, behaviours and named objects, sets its input variables from
** the node's inputs, runs it and blocks its thread of the parent's pool
** until the sub-job reports completion; then it copies the sub-job's
** output variables into the node. WPNWfjobDisc tells a designer the node's
** inputs, outputs, table columns and lineage from the named job's variable
** definitions (plugin_wfjob_discovery.cc).
**
** Bounds. At most FLOWRUN/MAX_EMBED_COUNT sub-jobs of one job id run at
** once (the engine's count), so a job that names itself, or a fork loop of
** sub-jobs, cannot grow without limit. Tested by plugin_wfjob_test.cc.
*/
#ifndef WORKFLOW_EXEC_PLUGIN_WFJOB_H
#define WORKFLOW_EXEC_PLUGIN_WFJOB_H

#include <map>
#include <string>

#include "basecore.h"
#include "flowrun.h"

class WEJobImpl;

/* The file of the job that name (a job file name, path or repository object
** name) resolves to in repository: a relative result goes after jobPath
** when useJobPath is set and jobPath is not empty, else name itself stands.
** false with the resolver's text in error when it failed with one; a null
** path (no name at all) answers true with the null text. The one place
** where the JOB node, its discovery and the restore of a sub-job find the
** job to load. */
bool wfjobResolvePath(const VqbString& name, const VqbString& repository, const VqbString& jobPath,
                      bool useJobPath, VqbString* path, VqbString* error);

class WPNWfjob final : public WPNode, public WEExecCompleteCB {
 public:
  WPNWfjob() = default;
  bool init(WPExecNode* node) override;
  int reinit() override { return -1; }
  bool isReusable() override { return false; }
  void release() override;
  void run() override;
  WECursor* getStatus(bool) override { return nullptr; }
  void cancel() override {}
  void setObject(const char* name, void* pointer) override;
  bool onComplete(bool success, const VqbString& message) override;

 private:
  ~WPNWfjob() override = default;
  /* The failure of run: the node's error, the sub-job given back. */
  void fail(const VqbString& text);
  /* Drops a held sub-job: out of the registry, its count given back. */
  void dropSubJob();
  /* A copy of the table value names in the parent execution's manager;
  ** the copy's URI into uri, or false with the manager's text in error. */
  bool copyTable(const VqbString& value, VqbString* uri, VqbString* error);

  WPExecNode* execNode = nullptr;
  WEEngine* engine = nullptr;
  WEJobImpl* parentJob = nullptr;
  WEJobImpl* subJob = nullptr;
  WEExec* subExec = nullptr;
  vqbEvent* completeEvent = nullptr;
  VqbString embedKey;
  bool counted = false;    /* the engine's count of embedKey was taken */
  bool registered = false; /* subJob is in the parent's registry */
  std::map<std::string, void*> namedObjects;
};

/* The creators of the JOB row of the built-in type table. */
WPNode* createWfjobNode();
WPDiscovery* createWfjobDiscovery();

#endif /* WORKFLOW_EXEC_PLUGIN_WFJOB_H */
