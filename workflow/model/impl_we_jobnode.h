/*
** The job node: one step of a workflow job, an instance of a node plug-in
** type with an id, its default values and input mappings, a property set,
** its place in the job's graph and the exec nodes that run it.
**
** The graph. A node may contain other nodes (only FORK and FORKLOOP nodes,
** a FORKLOOP at most one; the job's root node contains the top-level
** nodes) and links to successor nodes, each link with an output slot. Every
** successor link is mirrored by a predecessor entry. The searches (head
** searches, the access check, the loop queries) use two traversal marks on
** every node of the job; they run under the job lock, taken by the
** outermost call only, so that two searches never share the marks at once
** (also when the calling operation runs under the change guard, which does
** not exclude readers).
**
** Bounds. Every search walks with a list of its own, never the call stack,
** so a chain or cycle of any length is searched without recursion; walks up
** the chain of containers stop after as many steps as the job has nodes, so
** a container that (through others) contains itself ends the walk.
**
** The node has no lock of its own: readers hold the job lock, changers the
** job's change guard. Tested by impl_we_jobnode_test.cc.
*/
#ifndef WORKFLOW_MODEL_IMPL_WE_JOBNODE_H
#define WORKFLOW_MODEL_IMPL_WE_JOBNODE_H

#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base_defval.h"
#include "flowrun.h"
#include "impl_we_jobnode_mapping.h"
#include "impl_wp_discoverynode.h"

class WEJobImpl;
class WEExecNodeImpl;
class WPDiscovery;
struct WENodeTypeInfo;
struct vq_logger;

/* The current epochs of a job's two traversal marks (held by the job). */
struct WEJobMarkEpochs {
  uint32_t first = 1;
  uint32_t second = 1;
};

class WEJobNodeImpl final : public WEJobNode {
 public:
  /* One successor link. */
  struct Successor {
    WEJobNodeImpl* node;
    int32_t slot;
  };

  WEJobNodeImpl(WEJobImpl* owner, const char* type, const char* id);
  /* Only through the job, after it removed every link to the node. */
  ~WEJobNodeImpl() override;

  VqbString getId(WECallCtx* ctx) override;
  VqbString getType(WECallCtx* ctx) override;
  bool setSkipExec(WECallCtx* ctx, int value) override;
  bool getSkipExec(WECallCtx* ctx, int* value) override;
  bool setBreakFlags(WECallCtx* ctx, unsigned value) override;
  bool getBreakFlags(WECallCtx* ctx, unsigned* value) override;
  bool getDefaultValueCount(WECallCtx* ctx, int* count) override;
  ImplWEJobNodeDefaultValue* findDefaultValue(WECallCtx* ctx, const char* name) override;
  ImplWEJobNodeDefaultValue* getDefaultValueAt(WECallCtx* ctx, int index) override;
  ImplWEJobNodeDefaultValue* createDefaultValue(WECallCtx* ctx, const char* name) override;
  bool deleteDefaultValue(WECallCtx* ctx, const char* name) override;
  bool deleteDefaultValueAt(WECallCtx* ctx, int index) override;
  bool getMappingCount(WECallCtx* ctx, int* count) override;
  ImplWEJobNodeMapping* getMappingAt(WECallCtx* ctx, int index) override;
  ImplWEJobNodeMapping* findMapping(WECallCtx* ctx, const char* name) override;
  ImplWEJobNodeMapping* createMapping(WECallCtx* ctx, const char* name) override;
  bool deleteMappingAt(WECallCtx* ctx, int index) override;
  bool deleteMapping(WECallCtx* ctx, const char* name) override;
  bool checkNodeAccess(WECallCtx* ctx, WEJobNode* node) override;
  bool isTopLevel(WECallCtx* ctx) override;
  WEJobNodeImpl* getParent(WECallCtx* ctx) override;
  WEJobNodeImpl* getBranchHead(WECallCtx* ctx) override;
  bool getPreviousCount(WECallCtx* ctx, int* count) override;
  WEJobNodeImpl* getPrevious(WECallCtx* ctx, int index) override;
  bool getSubnodeCount(WECallCtx* ctx, int* count) override;
  WEJobNodeImpl* getSubnode(WECallCtx* ctx, int index, int* slot) override;
  bool addSubnode(WECallCtx* ctx, WEJobNode* node, int* index) override;
  bool setSubnodeSlot(WECallCtx* ctx, int index, int slot) override;
  bool removeSubnode(WECallCtx* ctx, WEJobNode* node, int* count) override;
  bool removeSubnodeAt(WECallCtx* ctx, int index, int* count) override;
  bool checkSameContainer(WECallCtx* ctx, WEJobNode* node) override;
  bool getNextCount(WECallCtx* ctx, int* count) override;
  WEJobNodeImpl* getNext(WECallCtx* ctx, int index) override;
  bool addNext(WECallCtx* ctx, WEJobNode* node, int* index) override;
  bool removeNext(WECallCtx* ctx, WEJobNode* node, int* count) override;
  bool removeNextAt(WECallCtx* ctx, int index, int* count) override;
  bool checkAddNext(WECallCtx* ctx, WEJobNode* node) override;
  bool getExecNodeCount(WECallCtx* ctx, int* count) override;
  bool getRequiredExecNodeCount(WECallCtx* ctx, unsigned* count) override;
  WEExecNode* getExecNode(WECallCtx* ctx, int index) override;
  FlowPropertySet* getPropertySet(WECallCtx* ctx) override;
  bool setErrorBehavior(WECallCtx* ctx, int value) override;
  bool getErrorBehavior(WECallCtx* ctx, int* value) override;
  bool setMapFailBehavior(WECallCtx* ctx, int value) override;
  bool getMapFailBehavior(WECallCtx* ctx, int* value) override;
  bool setWorkType(WECallCtx* ctx, int value) override;
  bool getWorkType(WECallCtx* ctx, int* value) override;
  bool setStateCallback(WECallCtx* ctx, WEExecNodeStateCB* callback) override;
  bool setLogCallback(WECallCtx* ctx, WEExecNodeLogCB* callback) override;
  bool setStatusCallback(WECallCtx* ctx, WEExecNodeStatusCB* callback) override;
  bool setVariableCallback(WECallCtx* ctx, WEExecNodeVariableCB* callback) override;
  bool setCheckPointCallback(WECallCtx* ctx, WEExecNodeCheckPointCB* callback) override;
  bool findBranchHead(WECallCtx* ctx, WEJobNode** head) override;
  int initDiscovery(WECallCtx* ctx, const char* discoveryId) override;
  WECursor* getRequirements(WECallCtx* ctx) override;
  bool forward(WECallCtx* ctx, const char* name, const char* value) override;
  WECursor* executeDiscovery(WECallCtx* ctx, bool* failed) override;
  bool resetExec(WECallCtx* ctx) override;
  bool discoverNode(WECallCtx* ctx, VqbString& text) override;

  /* ---- for the job, the job document and the execution ---- */

  /* Copies of the id and the type without the job lock. */
  VqbString getIdNoLock() const { return id_; }
  VqbString getTypeNoLock() const { return type_; }
  const VqbString& id() const { return id_; }
  const VqbString& type() const { return type_; }
  WEJobImpl* getOwnerJob() const { return owner_; }
  /* Takes the other node's type, flags, behaviours, work type, default
  ** values, mappings and properties (id, links, callbacks, break flags and
  ** exec nodes stay). */
  void copyFrom(const WEJobNodeImpl* other);
  /* The node as messages name it: its id, followed by its name (the
  ** property "description") in parentheses when it has one. */
  VqbString describe() const;
  /* "<job log name>[<node id>]", the start of every log line of the node. */
  VqbString getLogPrefix() const;
  /* Whether target is reached from n through one or more successor links
  ** (second mark; the caller clears the marks). */
  static bool isOnSuccessorCycle(WEJobNodeImpl* n, WEJobNodeImpl* target);
  /* Whether the container of node's branch lies on a successor cycle, or is
  ** itself in such a container. */
  static bool isInLoopContainer(WEJobNodeImpl* node);
  /* Sets the loop-member mark of every node of nodes (the job's, without
  ** the root) as isOnSuccessorCycle(node, node) || isInLoopContainer(node)
  ** would, in time linear in the nodes and links; uses the first mark. */
  static void markLoops(const std::vector<WEJobNodeImpl*>& nodes, WEJobNodeImpl* root);

  /* The link operations without the change guard (the job holds it). */
  bool addSubnodeNoGuard(WECallCtx* ctx, WEJobNodeImpl* node, int* index);
  bool removeSubnodeNoGuard(WEJobNodeImpl* node, int* count);
  bool addNextNoGuard(WECallCtx* ctx, WEJobNodeImpl* node, int* index);
  void removeNextNoGuard(WEJobNodeImpl* node, int* count);
  void setSubnodeSlotNoGuard(size_t index, int32_t slot) {
    if (index < successors_.size()) successors_[index].slot = slot;
  }
  /* The link checks by the head searches alone, as the components would
  ** answer them: whether a link from this node to node passes (message
  ** 1633 when not), and whether a wide head search from node finds a
  ** head. Under the job lock. */
  bool checkSameContainerBySearch(WECallCtx* ctx, WEJobNodeImpl* node);
  static bool headFoundBySearch(WEJobNodeImpl* node);
  /* checkNodeAccess without the change guard (a run holds it while it
  ** resolves the inputs of its nodes). */
  bool checkNodeAccessNoGuard(WECallCtx* ctx, WEJobNodeImpl* target);
  /* Default values and mappings without the change guard. */
  ImplWEJobNodeDefaultValue* createDefaultValueNoGuard(WECallCtx* ctx, const char* name);
  ImplWEJobNodeMapping* createMappingNoGuard(WECallCtx* ctx, const char* name);
  /* Destroys every default value, without the change guard. */
  void clearDefaultValuesNoGuard();

  const std::vector<WEJobNodeImpl*>& containedNodes() const { return contained_; }
  const std::vector<WEJobNodeImpl*>& predecessors() const { return predecessors_; }
  const std::vector<Successor>& successors() const { return successors_; }
  WEJobNodeImpl* container() const { return container_; }
  /* Only the job's unlinking calls it, which rebuilds the components. */
  void setContainer(WEJobNodeImpl* node) { container_ = node; }
  const multi_container<VqbString, ImplWEJobNodeDefaultValue*>& defaultValues() const { return defaults_; }
  const multi_container<VqbString, ImplWEJobNodeMapping*>& mappings() const { return mappings_; }

  /* Node discovery (impl_we_jobnode_discovery.cc). discoverNodeIn appends
  ** the node's content to text; with a node-type record it writes a whole
  ** node bean of the plug-in catalogue. false with ctx's message. */
  bool discoverNodeIn(WECallCtx* ctx, const WENodeTypeInfo* record, std::string& text);
  /* How one discovery id is rendered (the table of discoverId). */
  struct Descriptor;
  WPDiscoveryNodeImpl& discoveryNode() { return discoveryNode_; }

  /* The two traversal marks of the searches: a node is marked when its
  ** stamp is the job's current epoch of that mark (WEJobMarkEpochs), so
  ** that the job clears every mark of a search at once. */
  bool marked1() const { return mark1_ == epochs_->first; }
  bool marked2() const { return mark2_ == epochs_->second; }
  void setMark1() { mark1_ = epochs_->first; }
  void setMark2() { mark2_ = epochs_->second; }
  void clearStamp1() { mark1_ = 0; }
  void clearStamp2() { mark2_ = 0; }
  /* The loop-member mark that the job sets before a run. */
  uint8_t loopMember = 0;

  /* The node's component of successor links (the job's union-find, see
  ** WEJobImpl::componentOf): the parent link, the rank and, at a
  ** component's representative, how many of its nodes have a container
  ** (2 standing for two or more). */
  WEJobNodeImpl* ufParent = this;
  uint32_t ufRank = 0;
  uint8_t ufHeads = 0;

  /* What the execution sets and reads: the required exec-node count, the
  ** exec nodes (owned; an exec node's index is its instance number) and the
  ** five callbacks copied into exec nodes it creates afterwards. */
  unsigned requiredExecNodes = 0;
  std::vector<WEExecNodeImpl*> execNodes;
  /* Exec nodes that an execution let go (a fork loop's ended branch, an
  ** execution made anew for a job run again), reset and bound to no
  ** execution: the next exec node the node needs is one of them, not a new
  ** one. Owned; as many as the node ever had at once. */
  std::vector<WEExecNodeImpl*> spareExecNodes;
  WEExecNodeStateCB* stateCallback = nullptr;
  WEExecNodeLogCB* logCallback = nullptr;
  WEExecNodeStatusCB* statusCallback = nullptr;
  WEExecNodeVariableCB* variableCallback = nullptr;
  WEExecNodeCheckPointCB* checkPointCallback = nullptr;
  int32_t errorBehavior = 0;
  int32_t mapFailBehavior = 0;
  int32_t workType = 0;
  int32_t skipExec = 0;
  uint32_t breakFlags = 0;

 private:
  /* The head searches over the marks (cleared by the caller). */
  static WEJobNodeImpl* headByPredecessors(WEJobNodeImpl* from);
  static WEJobNodeImpl* headWide(WEJobNodeImpl* from);
  /* The access search of checkNodeAccess: 0, 1 or 2. */
  int accessSearch(WEJobNodeImpl* target);
  /* The branch head of node: node itself when it has a container, else the
  ** wide search after clearing both marks. */
  static WEJobNodeImpl* branchHeadOf(WEJobNodeImpl* node);
  bool checkSameContainerLocked(WECallCtx* ctx, WEJobNodeImpl* node);

  bool checkAddNextLocked(WECallCtx* ctx, WEJobNodeImpl* node);
  void destroyValuesAndMappings();

  /* ---- discovery (impl_we_jobnode_discovery.cc) ---- */
  /* Names of default values already written by one discoverNodeIn call,
  ** compared without regard to case. */
  typedef std::set<std::string> HandledSet;
  int initDiscoveryLocked(WECallCtx* ctx, const char* discoveryId);
  bool prepareDiscoveryInputs(WECallCtx* ctx);
  void dropTemporaryTables();
  /* Releases the current discovery object unless it is cached. */
  void dropCurrentDiscovery();
  void releaseDiscoveries();
  bool discoverId(WECallCtx* ctx, const char* id, const char* parameterName, const char* parameterValue,
                  HandledSet& handled, std::string& text);
  void writeDefaultValue(const ImplWEJobNodeDefaultValue* value, std::string& text);
  void writeMappings(std::string& text);
  void writeProperties(std::string& text);
  void logLine(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

  vq_logger* logger_;
  const WEJobMarkEpochs* epochs_;
  uint32_t mark1_ = 0, mark2_ = 0;
  std::vector<VqbString> tempTables_; /* work tables made while preparing a discovery */
  WEJobImpl* owner_;
  VqbString id_;
  VqbString type_;
  WEJobNodeImpl* container_ = nullptr;
  std::vector<WEJobNodeImpl*> contained_;
  std::vector<WEJobNodeImpl*> predecessors_;
  std::vector<Successor> successors_;
  multi_container<VqbString, ImplWEJobNodeDefaultValue*> defaults_;
  multi_container<VqbString, ImplWEJobNodeMapping*> mappings_;
  FlowPropertySet* properties_;
  /* Discovery state: the cached discovery objects by discovery id (exact),
  ** the current one and its id, and the view handed to plug-ins. */
  std::map<std::string, WPDiscovery*> discoveries_;
  WPDiscoveryNodeImpl discoveryNode_;
  WPDiscovery* discovery_ = nullptr;
  VqbString discoveryId_;
};

/* Type ids compare without regard to case ("fork" is a FORK). */
bool wfTypeIs(const VqbString& type, const char* name);

#endif /* WORKFLOW_MODEL_IMPL_WE_JOBNODE_H */
