/*
** The workflow job: the in-memory model of one workflow, with its job nodes
** under a hidden root node (type "FORK", id "__TLF"), resources, variable
** definitions, default values, inputs, repository variables, named
** objects, registered sub-jobs and the one execution that runs it.
**
** Locks. Readers hold the job lock for the whole call (job_locks.h: the
** outermost scope of a thread takes it); changers take the change guard,
** which refuses a second changer at once with message 1624; the sub-job
** lock guards the sub-job table and is taken after the job lock, never the
** other way round. Reference counts change under the engine's lock (under
** a process lock while jobs have no engine).
**
** toXml, saveToFile, loadXml and loadJob go through the job document
** (serialization.h); paste lives in impl_we_jobfragment.cc, lineage in
** job_lineage.cc and node XML in job_inputs.cc.
** Tested by impl_we_job_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WE_JOB_H
#define WORKFLOW_MODEL_IMPL_WE_JOB_H

#include <atomic>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base_defval.h"
#include "basecore.h"
#include "flowrun.h"
#include "impl_we_jobnode.h"
#include "impl_we_resource.h"
#include "impl_we_variable_definition.h"
#include "wf_names.h"

class LineageContext;
class LineageObjectFactory;
class LineageResourceManager;
class ResidentCursor;
class VqDomNode;
class WEEngineImpl;
class WEExecImpl;
class WEExecNodeImpl;
class WEJobImpl;
struct WECopyPlan;

/* The handler of one lineage type: checks the type text against its own
** and passes the row's parameters (cursor columns 1 to 5) to the resource
** manager's operation of that type (job_lineage.cc). */
typedef void (*WELineageHandler)(WEJobImpl* job, LineageResourceManager* manager, LineageObjectFactory* factory,
                                 LineageContext* context, const VqbString& type, WECursor* row);

class WEJobImpl final : public WEJob {
 public:
  /* Empty containers, reference count 1; init must follow. */
  WEJobImpl();

  /* Initialisation with the creating engine or null; false with the
  ** context's message, after which the creator destroys the job. */
  bool init(WECallCtx* ctx, WEEngineImpl* engine);
  /* A new job made and initialised with engine (or null), or null with
  ** ctx's message. */
  static WEJobImpl* makeInitialised(WECallCtx* ctx, WEEngineImpl* engine);

  void release() override;
  bool getId(WECallCtx* ctx, VqbString& id) override;
  bool setId(WECallCtx* ctx, VqbString& out, const char* id) override;
  bool pasteXml(WECallCtx* ctx, const char* text, WECursor** pasted) override;
  bool pasteJob(WECallCtx* ctx, WEJob* other, WECursor** pasted) override;
  bool getNodeCount(WECallCtx* ctx, int* count) override;
  WEJobNodeImpl* findNode(WECallCtx* ctx, const char* id) override;
  WEJobNodeImpl* getNodeAt(WECallCtx* ctx, int index) override;
  WEJobNodeImpl* createNode(WECallCtx* ctx, const char* type, const char* id) override;
  bool deleteNode(WECallCtx* ctx, const char* id) override;
  bool deleteNodeAt(WECallCtx* ctx, int index) override;
  bool getResourceCount(WECallCtx* ctx, int* count) override;
  WEResourceImpl* findResource(WECallCtx* ctx, const char* id) override;
  WEResourceImpl* getResourceAt(WECallCtx* ctx, int index) override;
  WEResourceImpl* createResource(WECallCtx* ctx, const char* type, const char* id) override;
  bool deleteResource(WECallCtx* ctx, const char* id) override;
  bool deleteResourceAt(WECallCtx* ctx, int index) override;
  WEJobNodeImpl* getRootNode(WECallCtx* ctx) override;
  WEExec* getExec(WECallCtx* ctx) override;
  FlowPropertySet* getPropertySet(WECallCtx* ctx) override;
  bool toXml(WECallCtx* ctx, VqbString& text) override;
  bool saveToFile(WECallCtx* ctx, const char* path) override;
  bool getStateFilesCursor(WECallCtx* ctx, const char* directory, WECursor** cursor) override;
  bool deleteStateFile(WECallCtx* ctx, const char* path) override;
  bool getVariableDefinitionCount(WECallCtx* ctx, int* count) override;
  WEJobVariableDefinitionImpl* findVariableDefinition(WECallCtx* ctx, const char* name) override;
  WEJobVariableDefinitionImpl* getVariableDefinitionAt(WECallCtx* ctx, int index) override;
  WEJobVariableDefinitionImpl* createVariableDefinition(WECallCtx* ctx, const char* name) override;
  bool deleteVariableDefinition(WECallCtx* ctx, const char* name) override;
  bool deleteVariableDefinitionAt(WECallCtx* ctx, int index) override;
  bool setErrorBehavior(WECallCtx* ctx, int value) override;
  bool getErrorBehavior(WECallCtx* ctx, int* value) override;
  bool setMapFailBehavior(WECallCtx* ctx, int value) override;
  bool getMapFailBehavior(WECallCtx* ctx, int* value) override;
  bool loadXml(WECallCtx* ctx, const char* text) override;
  bool loadJob(WECallCtx* ctx, WEJob* other) override;
  bool setInput(WECallCtx* ctx, const char* name, const char* value) override;
  bool getInput(WECallCtx* ctx, const char* name, VqbString& value) override;
  bool getInputCount(WECallCtx* ctx, int* count) override;
  bool getInputAt(WECallCtx* ctx, int index, VqbString& name, VqbString& value) override;
  WEJobImpl* getSubJob(WECallCtx* ctx, const char* nodeId, int instance) override;
  bool getDefaultValueCount(WECallCtx* ctx, int* count) override;
  ImplWEJobDefaultValue* findDefaultValue(WECallCtx* ctx, const char* name) override;
  ImplWEJobDefaultValue* getDefaultValueAt(WECallCtx* ctx, int index) override;
  ImplWEJobDefaultValue* createDefaultValue(WECallCtx* ctx, const char* name) override;
  bool deleteDefaultValue(WECallCtx* ctx, const char* name) override;
  bool deleteDefaultValueAt(WECallCtx* ctx, int index) override;
  bool analyzeLineage(WECallCtx* ctx, const char* jobPath, VqbString& text) override;
  bool getLineageCursor(WECallCtx* ctx, WECursor** cursor) override;
  bool loadNodeXml(WECallCtx* ctx, const char* text, WEJobNode** node) override;
  void setObject(const char* name, void* pointer) override;
  /* Only through release and by a creator whose init failed. */
  ~WEJobImpl() override;

  /* ---- for the execution side ---- */

  /* Enters sub under "<node id><instance>" (replacing), with this job as its
  ** parent, the exec node of that node and instance, and the log name
  ** "<log name>[<id>_<node id>_<instance>]"; under the sub-job lock. */
  void registerSubJob(const char* nodeId, int instance, WEJobImpl* sub);
  /* Removes the first entry holding sub and clears its parent, exec node
  ** and log name; nothing for a null sub. */
  void unregisterSubJob(WEJobImpl* sub);
  /* Releases every registered sub-job and empties the registry, under the
  ** sub-job lock (terminate of a restored execution). */
  void releaseSubJobs();
  VqbString getLogName();
  /* Calls visit with every registered sub-job, under the sub-job lock. */
  template <class Visit>
  void forEachSubJob(Visit visit) {
    vqLockGet(subJobLock_, VQ_LOCK_EXCLUSIVE, 1);
    for (auto& entry : subJobs_) visit(entry.second);
    vqLockRelease(subJobLock_);
  }
  /* Hands every named object, in name order, to the plug-in's setObject. */
  void passObjectsToNode(WPNode* node);
  /* "NODE_ID", "EXEC_ID", "NAME", "VALUE": the variables of every exec node
  ** of every node; message 1585 "cursor" when it cannot be made. */
  WECursor* getVariablesCursor(WECallCtx* ctx, unsigned options);
  /* Sets the loop-member marks before a run (see impl_we_job.cc). */
  void markLoopNodes(WEExecImpl* exec);
  /* The bean text of the variable definitions, under the job lock. */
  bool writeVariableDefinitionBeans(WECallCtx* ctx, VqbString& text);
  /* Takes the id, node counter, behaviours, properties, variable
  ** definitions, default values and resources of other (used by loading). */
  bool copyJobSettingsFrom(WECallCtx* ctx, WEJobImpl* other);

  /* The change guard: true when the caller alone holds it, else false with
  ** message 1624. endChange gives it back. */
  bool beginChange(WECallCtx* ctx);
  void endChange();
  /* The job lock, taken unless the calling thread holds it; answers
  ** whether it was taken (pass that to unlockJob). */
  bool lockJob();
  void unlockJob(bool taken);
  /* The job lock when no one holds it now: true when this call took it
  ** (give it back with unlockJob(true)); false, without waiting, when
  ** another thread or the calling one holds it. */
  bool tryLockJob();
  /* One more reference (under the engine's lock). */
  void addRef();

  /* Destroys the execution (getExec makes a new one); a JOB node does this
  ** before it runs the job it loaded. */
  void dropExec();
  /* Remembers the job as a load has just made it (its inputs, repository
  ** variables and named objects), for resetToLoaded. false, nothing kept,
  ** when the document also gave execution state (a snapshot), which only a
  ** new load gives back. */
  bool keepLoaded();
  /* Makes the job again as keepLoaded saw it, for a host that runs the
  ** same document again: the sub-jobs released, the execution made anew
  ** (the old one shut down, its exec nodes reset and kept as the nodes'
  ** spares, so that the next runs take them instead of making new ones),
  ** the nodes' required exec-node counts as loaded, the kept inputs,
  ** repository variables and named objects, a work-table manager of a new
  ** key. false, the job untouched, while a run or a change holds it or
  ** when nothing was kept. */
  bool resetToLoaded();
  /* The kept document the job was built from (the engine's number for it,
  ** 0 for none), for the engine that keeps it for the next load. */
  uint64_t loadedFrom = 0;
  /* The execution, made on the first call (getExec answers its interface);
  ** null with ctx's message. */
  WEExecImpl* getExecImpl(WECallCtx* ctx);
  /* The execution when it was made, without making it. */
  WEExecImpl* getExecIfMade() const { return exec_; }
  vqTPool* getRunPool() const { return runPool_; }
  WEEngineImpl* getEngine() const { return engine_; }
  WEJobImpl* getParentJob() const { return parentJob_; }
  WEExecNodeImpl* getParentExecNode() const { return parentExecNode_; }
  VqWorkTableManager* getWorkTableManagerNoLock() const { return workTables_; }
  /* The slots of the job's names (wf_names.h), for its exec nodes.
  ** internNames enters the names the job's document gives: its nodes'
  ** default values and mappings and its variable definitions (a load does
  ** it, so that a run finds them without folding case). */
  WENames& names() { return names_; }
  void internNames();
  const VqbString& idNoLock() const { return id_; }
  unsigned getNodeCounter() const { return nodeCounter_; }
  void setNodeCounter(unsigned counter) { nodeCounter_ = counter; }
  const multi_container<VqbString, ImplWEJobDefaultValue*>& defaultValues() const { return defaults_; }
  /* The nodes in creation order (the root excluded), the root, a node by
  ** id (compared exactly) without locks. */
  const std::vector<WEJobNodeImpl*>& nodes() const { return nodes_; }
  WEJobNodeImpl* rootNode() const { return root_; }
  WEJobNodeImpl* findNodeNoLock(const char* id) const;
  /* The input of that name, or null; without locks. */
  const VqbString* findInputNoLock(const char* name) const { return inputs_.find(VqbString(name)); }
  /* Removes the input of that name (the run's "STATE_DIR" and "STATE_MODE"
  ** once read); without locks. */
  void eraseInputNoLock(const char* name) { inputs_.erase(VqbString(name)); }
  const multi_container<VqbString, VqbString>& inputs() const { return inputs_; }
  const multi_container<VqbString, VqbString>& repositoryVariables() const { return repository_; }
  /* Clears the chosen traversal marks on every node and the root: a new
  ** epoch of each, so that a search costs what it walks, not the job. */
  void clearMarks(bool first, bool second);
  const WEJobMarkEpochs& markEpochs() const { return markEpochs_; }

  /* Components. The nodes (and the root) joined by successor links fall
  ** into components, kept as a union-find with, at each representative,
  ** the count of its nodes that have a container (at most 2 kept). The
  ** link checks decide from them what the head searches would answer
  ** whenever a component holds at most one such node (the rule the checks
  ** keep), so that making a job's links costs no search: loading a job is
  ** linear in its nodes. A link made joins two components and a container
  ** given counts one more; a link or a container taken away makes the
  ** next question rebuild them all (linear), as nothing simpler undoes a
  ** union. */
  WEJobNodeImpl* componentOf(WEJobNodeImpl* node);
  void componentsJoined(WEJobNodeImpl* a, WEJobNodeImpl* b);
  void containerGiven(WEJobNodeImpl* node);
  void componentsChanged() { componentsValid_ = false; }

  /* The unguarded forms of the changes. */
  WEJobNodeImpl* createNodeNoGuard(WECallCtx* ctx, const char* type, const char* id);
  bool deleteNodeNoGuard(WECallCtx* ctx, WEJobNodeImpl* node);
  bool setInputNoGuard(WECallCtx* ctx, const char* name, const char* value);
  /* Adds copies of the plan's resources and nodes (impl_we_jobfragment.cc)
  ** with the plan's ids, their containers and successor links among the
  ** copied nodes; a copy that cannot be made is skipped. */
  void addCopiesNoGuard(const WECopyPlan& plan);

 private:
  void unlinkNode(WEJobNodeImpl* node);
  /* loadXml's body under the change guard: reads text into a temporary job
  ** and takes it over, keeping the node objects whose ids survive. */
  bool loadText(WECallCtx* ctx, const char* text);
  /* Destroys every resource, definition and default value. */
  void destroyOwnedEntries();

  /* Paste (impl_we_jobfragment.cc): the body of pasteXml and pasteJob
  ** under the change guard. */
  bool pasteText(WECallCtx* ctx, const char* text, WECursor** pasted);

  /* Lineage (job_lineage.cc): the nine handlers entered at construction,
  ** and the cursor of every node's lineage rows. */
  void fillLineageHandlers();
  bool buildLineageCursor(WECallCtx* ctx, ResidentCursor** cursor);

  /* Node XML (job_inputs.cc): the readers of a "paramset" into the job
  ** inputs or a node's default values, and of a "variableset" into an exec
  ** node's variables. */
  bool loadNodeXmlNoGuard(WECallCtx* ctx, const char* text, WEJobNode** node);
  bool loadJobInputs(WECallCtx* ctx, const VqDomNode& element);
  bool loadNodeInputs(WECallCtx* ctx, WEJobNodeImpl* node, const VqDomNode& element);
  bool loadNodeVariables(WECallCtx* ctx, WEExecNode* exec, const VqDomNode& element);

  WENames names_; /* first: it outlives everything of the job that holds slots */
  VqbString id_;
  int errorBehavior_ = 0;
  int mapFailBehavior_ = 0;
  vqTPool* runPool_ = nullptr;
  unsigned nodeCounter_ = 0;
  std::vector<WEJobNodeImpl*> nodes_;
  std::unordered_map<std::string, WEJobNodeImpl*> nodeIndex_;
  multi_container<VqbString, WEResourceImpl*> resources_;
  multi_container<VqbString, WEJobVariableDefinitionImpl*> definitions_;
  FlowPropertySet* properties_ = nullptr;
  multi_container<VqbString, ImplWEJobDefaultValue*> defaults_;
  vqLock* runLock_ = nullptr;
  vqLock* subJobLock_ = nullptr;
  vqAtom changeGuard_{0};
  std::atomic<uint32_t> lockOwner_{0}; /* thread id of the job lock's holder, 0 for none */
  unsigned refs_ = 1;
  WEJobImpl* parentJob_ = nullptr;
  WEExecNodeImpl* parentExecNode_ = nullptr;
  VqbString logName_;
  multi_container<VqbString, VqbString> repository_;
  std::map<std::string, void*> objects_;
  WEExecImpl* exec_ = nullptr;
  std::map<std::string, WEJobImpl*> subJobs_;
  WEEngineImpl* engine_ = nullptr;
  WEJobNodeImpl* root_ = nullptr;
  WEJobMarkEpochs markEpochs_;
  bool componentsValid_ = true;
  /* Rebuilds the components from the links and containers. */
  void rebuildComponents();
  multi_container<VqbString, VqbString> inputs_;
  VqWorkTableManager* workTables_ = nullptr;
  /* What keepLoaded saw. */
  bool loadedKept_ = false;
  multi_container<VqbString, VqbString> loadedInputs_, loadedRepository_;
  std::map<std::string, void*> loadedObjects_;
  std::map<std::string, WELineageHandler> lineageHandlers_;
};

#endif /* WORKFLOW_MODEL_IMPL_WE_JOB_H */
