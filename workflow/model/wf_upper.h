/*
** The calls the lower layers of the workflow library make up into the
** layers above them. The job model makes and drops a job's execution and
** its exec nodes, lists and deletes state files, writes and reads the
** execution state in the job document, and reads the one built-in table of
** node types; the job model and the execution reach the engine
** object that made their job (its reference, lock, plug-in registry,
** process pool, work type and embedded-job counts). Neither includes a
** header of the layers above it, so the few calls they need are declared
** here, each beside the file that defines it; the upper layers' own files
** include this header where they define them.
** Tested by the tests of those files (../exec/we_exec_test.cc,
** ../exec/we_execnode_test.cc, ../exec/exec_state_test.cc,
** ../exec/serialization_exec_test.cc, ../api/we_engine_test.cc).
*/
#ifndef WORKFLOW_MODEL_WF_UPPER_H
#define WORKFLOW_MODEL_WF_UPPER_H

#include <utility>
#include <vector>

#include "basecore.h"
#include "domxml.h"
#include "flowrun.h"

class PluginRegistrar;
class WEEngineImpl;
class WEExecImpl;
class WEExecNodeImpl;
class WEJobImpl;
class WEJobNodeImpl;
struct BuiltinNodeType;

/* ---- the execution (exec/) ------------------------------------------------------------ */

/* A new execution of job, initialised; null with ctx's message (1585 when
** it cannot be made) (we_exec.cc). */
WEExecImpl* wfExecCreate(WECallCtx* ctx, WEJobImpl* job);
/* Ends the node tasks still queued or running of an execution (we_exec.cc). */
void wfExecShutdown(WEExecImpl* exec);
/* Deletes an execution made by wfExecCreate (we_exec.cc). */
void wfExecDestroy(WEExecImpl* exec);
/* The interface of an execution (we_exec.cc). */
WEExec* wfExecInterface(WEExecImpl* exec);
/* The execution's option bits (we_exec.cc). */
unsigned wfExecOptions(const WEExecImpl* exec);
/* n more exec nodes of node; false with ctx's message (we_exec.cc). */
bool wfExecCreateNodes(WEExecImpl* exec, WECallCtx* ctx, WEJobNodeImpl* node, unsigned n);
/* Resets node's exec nodes in the execution (we_exec.cc). */
bool wfExecResetNode(WEExecImpl* exec, WECallCtx* ctx, WEJobNodeImpl* node);

/* The interface of an exec node (we_execnode.cc). */
WEExecNode* wfExecNodeInterface(WEExecNodeImpl* node);
/* Deletes an exec node (we_execnode.cc). */
void wfExecNodeDestroy(WEExecNodeImpl* node);
/* Resets an exec node and lets its execution go, for the job node's spares
** (WEExecNodeImpl::retire, we_execnode.cc). */
void wfExecNodeRetire(WEExecNodeImpl* node);
/* Whether an execution is as init made it: idle (state 0, no failure text,
** neither single-step flag), no context, job variable or event, not
** restored (we_exec.cc). */
bool wfExecAsMade(WEExecImpl* exec);
/* The cursor of an exec node's variables as its plug-in sees them, or null
** (we_execnode.cc). */
WECursor* wfExecNodeVariables(WEExecNodeImpl* node);
/* Clears an exec node's variables as its plug-in does with flags
** (we_execnode.cc). */
void wfExecNodeClearVariables(WEExecNode* node, unsigned flags);

/* The state files of jobId in directory as a cursor of STATEFILE and
** TIMESTAMP; false with ctx's message (exec_state.cc). */
bool wfStateFilesCursor(WECallCtx* ctx, const char* directory, const char* jobId, WECursor** cursor);
/* Deletes the state file at path when it is jobId's; false with ctx's
** message (exec_state.cc). */
bool wfDeleteStateFile(WECallCtx* ctx, const char* jobId, const char* path);

/* The built-in node types in registration order, ended by a row without a
** type id (builtin_nodes.cc). */
extern const BuiltinNodeType k_builtinNodeTypes[];

/* ---- the execution state in the job document (exec/serialization_exec.cc) ------------- */

/* The execution-state sections of the job document: the writer that
** jobToXml uses with execution state and the reader that jobFromXml uses in
** a non-zero mode. Both work on the job's execution, which the caller has
** made; neither is used on its own. Tested by ../exec/serialization_exec_test.cc. */

/* The highest exec-node id a snapshot may name. */
#define WF_SNAPSHOT_MAX_EXEC_NODE 100000

/* Writes the sections in the document's order; each step answers false
** with the failure in ctx. resources() are the WORKFLOW resource elements
** (id, document) that the sub-jobs' FILENAME inputs name. */
class ExecStateWriter {
 public:
  ExecStateWriter(WECallCtx* ctx, WEJobImpl* job, WEExecImpl* exec) : ctx_(ctx), job_(job), exec_(exec) {}
  bool writeJobAttributes(VqDomNode job);
  bool writeVariables(VqDomNode job);
  bool writeRoot(VqDomNode job);
  bool writeExecNodes(VqDomNode element, WEJobNodeImpl* node);
  bool writeContextsAndEvents(VqDomNode job);
  const std::vector<std::pair<VqbString, VqbString>>& resources() const { return resources_; }

 private:
  bool writeSubJobInput(VqDomNode input, WEJobNodeImpl* node, int instance, const VqbString& type);
  WECallCtx* ctx_;
  WEJobImpl* job_;
  WEExecImpl* exec_;
  std::vector<std::pair<VqbString, VqbString>> resources_;
};

/* Restores the sections into the job's execution. Mode 2 keeps a state of
** 1 or 2 and marks the execution as a loaded snapshot; another non-zero
** mode reads such a state as 3. */
class ExecStateReader {
 public:
  ExecStateReader(WECallCtx* ctx, WEJobImpl* job, WEExecImpl* exec, int mode);
  bool readJobAttributes(const VqDomNode& job);
  void readVariables(const VqDomNode& list);
  bool readRoot(const VqDomNode& element);
  bool readExecNodes(WEJobNodeImpl* node, const VqDomNode& element);
  void readEvents(const VqDomNode& element);
  /* The contexts of a "contexts" element, parents before their children. */
  bool readContexts(const VqDomNode& element);

 private:
  bool readExecNode(WEJobNodeImpl* node, const VqDomNode& item);
  bool readSubJob(WEJobNodeImpl* node, int instance, const VqbString& value, int type);
  WECallCtx* ctx_;
  WEJobImpl* job_;
  WEExecImpl* exec_;
  int mode_;
};

/* ---- the engine object (api/we_engine.cc) ------------------------------------------------ */

/* The interface of an engine, and the engine of an interface that an
** engine of this library answers. */
WEEngine* wfEngineInterface(WEEngineImpl* engine);
WEEngineImpl* wfEngineImpl(WEEngine* engine);
/* One more reference; it changes under wfEngineLock. */
void wfEngineAddRef(WEEngineImpl* engine);
void wfEngineLock(WEEngineImpl* engine);
void wfEngineUnlock(WEEngineImpl* engine);
/* The engine's node plug-in registry. */
PluginRegistrar& wfEngineRegistrar(WEEngineImpl* engine);
/* The engine's process pool, kept by the engine; null when there is none. */
VQPool* wfEngineProcessPool(WEEngineImpl* engine);
/* The work type the engine was set to. */
int wfEngineWorkType(WEEngineImpl* engine);
/* Counts one more running embedded job of jobId in the engine of this
** library behind engine; false with error once the limit is reached. */
bool wfEngineAcquireEmbeddedJob(WEEngine* engine, const char* jobId, VqbString& error);
void wfEngineReleaseEmbeddedJob(WEEngine* engine, const char* jobId);
/* A job reference as a local file name through the repository resources. */
bool wfEngineResolveJobFileName(const char* uri, const char* repository, VqbString* fileName, bool* relative,
                                VqbString* error);

#endif /* WORKFLOW_MODEL_WF_UPPER_H */
