/*
** Job nodes: values and mappings, the link model (containers, successors
** with slots, predecessors), the searches over the traversal marks, the
** exec nodes and the copy used by loading and pasting.
**
** Every search keeps its own list of nodes still to visit and visits them
** in the order a depth-first search in list order would (a node's entries
** are pushed in reverse, a node is marked when it is visited), so the
** first head or target found is the one the recursive form finds, without
** its stack depth.
*/
#include "impl_we_jobnode.h"

#include <stdint.h>

#include <algorithm>
#include <new>
#include <unordered_map>

#include "flowbase.h"
#include "impl_we_job.h"
#include "logcore.h"
#include "owned_entries.h"
#include "wf_upper.h"
#include "wfcall.h"

namespace {

WEJobNodeImpl* impl(WEJobNode* node) { return static_cast<WEJobNodeImpl*>(node); }

/* A bound for walks up the chain of containers: more steps than the job
** has nodes means the chain returned to a container already seen. */
size_t container_walk_limit(const WEJobImpl* job) { return job->nodes().size() + 2; }

}  // namespace

bool wfTypeIs(const VqbString& type, const char* name) { return type.compare(VqbString(name), false) == 0; }

// The owner must not be null, since its mark epochs are addressed here, and it must outlive the
// node, which keeps pointers to both. Null type or id is accepted.
WEJobNodeImpl::WEJobNodeImpl(WEJobImpl* owner, const char* type, const char* id)
    : logger_(vq_log_get_logger("VQ.WorkFlow.JobNode")),
      epochs_(&owner->markEpochs()),
      owner_(owner),
      id_(id == nullptr ? "" : id),
      type_(type == nullptr ? "" : type),
      properties_(createPropertySet()),
      discoveryId_("") {}

// Frees what the node owns: properties, discoveries, values, mappings and exec nodes. Links are
// not touched, so neighbours, a container or contained nodes still pointing here have to be
// unlinked by whoever deletes the node. Entries of execNodes may be null, because getExecNode
// treats an empty slot as a normal state.
WEJobNodeImpl::~WEJobNodeImpl() {
  if (properties_ != nullptr) properties_->release();
  releaseDiscoveries();
  destroyValuesAndMappings();
  for (WEExecNodeImpl* exec : execNodes)
    if (exec != nullptr) wfExecNodeDestroy(exec);
  execNodes.clear();
  for (WEExecNodeImpl* exec : spareExecNodes) wfExecNodeDestroy(exec);
  spareExecNodes.clear();
}

void WEJobNodeImpl::clearDefaultValuesNoGuard() { owned_clear(defaults_); }

void WEJobNodeImpl::destroyValuesAndMappings() {
  owned_clear(defaults_);
  owned_clear(mappings_);
}

/* ---- plain settings ---------------------------------------------------------- */

VqbString WEJobNodeImpl::getId(WECallCtx*) {
  JobLockScope hold(owner_);
  return id_;
}

VqbString WEJobNodeImpl::getType(WECallCtx*) {
  JobLockScope hold(owner_);
  return type_;
}

// Both macros return from the enclosing method, so they have to be its whole body. They take the
// job's lock but not the change guard that edits of links, values and mappings need. The getter
// accepts a null out pointer and still returns true.
#define NODE_LOCKED_SET(field, value) \
  do {                                \
    JobLockScope hold(owner_);        \
    field = value;                    \
    return true;                      \
  } while (0)
#define NODE_LOCKED_GET(field, out) \
  do {                              \
    JobLockScope hold(owner_);      \
    if (out) *(out) = field;        \
    return true;                    \
  } while (0)

bool WEJobNodeImpl::setSkipExec(WECallCtx*, int value) { NODE_LOCKED_SET(skipExec, value); }
bool WEJobNodeImpl::getSkipExec(WECallCtx*, int* value) { NODE_LOCKED_GET(skipExec, value); }
bool WEJobNodeImpl::setBreakFlags(WECallCtx*, unsigned value) { NODE_LOCKED_SET(breakFlags, value); }
bool WEJobNodeImpl::getBreakFlags(WECallCtx*, unsigned* value) { NODE_LOCKED_GET(breakFlags, value); }
bool WEJobNodeImpl::setErrorBehavior(WECallCtx*, int value) { NODE_LOCKED_SET(errorBehavior, value); }
bool WEJobNodeImpl::getErrorBehavior(WECallCtx*, int* value) { NODE_LOCKED_GET(errorBehavior, value); }
bool WEJobNodeImpl::setMapFailBehavior(WECallCtx*, int value) { NODE_LOCKED_SET(mapFailBehavior, value); }
bool WEJobNodeImpl::getMapFailBehavior(WECallCtx*, int* value) { NODE_LOCKED_GET(mapFailBehavior, value); }
bool WEJobNodeImpl::setWorkType(WECallCtx*, int value) { NODE_LOCKED_SET(workType, value); }
bool WEJobNodeImpl::getWorkType(WECallCtx*, int* value) { NODE_LOCKED_GET(workType, value); }
bool WEJobNodeImpl::setStateCallback(WECallCtx*, WEExecNodeStateCB* cb) { NODE_LOCKED_SET(stateCallback, cb); }
bool WEJobNodeImpl::setLogCallback(WECallCtx*, WEExecNodeLogCB* cb) { NODE_LOCKED_SET(logCallback, cb); }
bool WEJobNodeImpl::setStatusCallback(WECallCtx*, WEExecNodeStatusCB* cb) { NODE_LOCKED_SET(statusCallback, cb); }
bool WEJobNodeImpl::setVariableCallback(WECallCtx*, WEExecNodeVariableCB* cb) {
  NODE_LOCKED_SET(variableCallback, cb);
}
bool WEJobNodeImpl::setCheckPointCallback(WECallCtx*, WEExecNodeCheckPointCB* cb) {
  NODE_LOCKED_SET(checkPointCallback, cb);
}
bool WEJobNodeImpl::getExecNodeCount(WECallCtx*, int* count) { NODE_LOCKED_GET((int)execNodes.size(), count); }
bool WEJobNodeImpl::getRequiredExecNodeCount(WECallCtx*, unsigned* count) {
  NODE_LOCKED_GET(requiredExecNodes, count);
}
bool WEJobNodeImpl::getDefaultValueCount(WECallCtx*, int* count) { NODE_LOCKED_GET((int)defaults_.count(), count); }
bool WEJobNodeImpl::getMappingCount(WECallCtx*, int* count) { NODE_LOCKED_GET((int)mappings_.count(), count); }
bool WEJobNodeImpl::getPreviousCount(WECallCtx*, int* count) { NODE_LOCKED_GET((int)predecessors_.size(), count); }
// The public names run across the fields: the "subnode" calls work on successors_, the "next"
// calls on contained_, and the "previous" calls on predecessors_. Mixing up the first two confuses
// the flow between nodes with the nesting inside a fork.
bool WEJobNodeImpl::getSubnodeCount(WECallCtx*, int* count) { NODE_LOCKED_GET((int)successors_.size(), count); }
bool WEJobNodeImpl::getNextCount(WECallCtx*, int* count) { NODE_LOCKED_GET((int)contained_.size(), count); }

FlowPropertySet* WEJobNodeImpl::getPropertySet(WECallCtx*) { return properties_; }

// Gives the text for messages: a node N1 whose description property is "Load" becomes "N1 (Load)",
// and one without a description is just its id. It takes no lock of its own.
VqbString WEJobNodeImpl::describe() const {
  FlowProperty* name = properties_ != nullptr ? properties_->findProperty(VqbString("description")) : nullptr;
  VqbString text = name != nullptr && name->getValueCount() > 0 ? name->getValue(0) : VqbString();
  if (text.isEmpty()) return id_;
  VqbString both;
  both.format("%s (%s)", id_.c_str(), text.c_str());
  return both;
}

VqbString WEJobNodeImpl::getLogPrefix() const {
  VqbString prefix;
  prefix.format("%s[%s]", owner_->getLogName().c_str(), id_.c_str());
  return prefix;
}

/* ---- default values and mappings -------------------------------------------- */

ImplWEJobNodeDefaultValue* WEJobNodeImpl::findDefaultValue(WECallCtx*, const char* name) {
  JobLockScope hold(owner_);
  return owned_find(defaults_, name);
}

ImplWEJobNodeDefaultValue* WEJobNodeImpl::getDefaultValueAt(WECallCtx*, int index) {
  JobLockScope hold(owner_);
  return owned_at(defaults_, index);
}

// Pairs with createDefaultValueNoGuard, as the other guarded edits do with theirs: this one opens
// the change and returns null when it is not granted, the other expects the caller to hold the
// change already.
ImplWEJobNodeDefaultValue* WEJobNodeImpl::createDefaultValue(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(owner_, ctx);
  return guard.held() ? createDefaultValueNoGuard(ctx, name) : nullptr;
}

ImplWEJobNodeDefaultValue* WEJobNodeImpl::createDefaultValueNoGuard(WECallCtx* ctx, const char* name) {
  VqbString key(name == nullptr ? "" : name);
  return owned_replace(defaults_, key, ctx, "Default Value",
                       [&] { return new (std::nothrow) ImplWEJobNodeDefaultValue(this, key.c_str()); });
}

// The result tells whether the change was granted, not whether an entry was removed, so deleting a
// name that is not there also returns true.
bool WEJobNodeImpl::deleteDefaultValue(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(owner_, ctx);
  if (guard.held()) owned_erase(defaults_, VqbString(name == nullptr ? "" : name));
  return guard.held();
}

bool WEJobNodeImpl::deleteDefaultValueAt(WECallCtx* ctx, int index) {
  JobChangeScope guard(owner_, ctx);
  if (guard.held() && !owned_erase_at(defaults_, index)) owned_at(defaults_, index);
  return guard.held();
}

ImplWEJobNodeMapping* WEJobNodeImpl::getMappingAt(WECallCtx*, int index) {
  JobLockScope hold(owner_);
  return owned_at(mappings_, index);
}

ImplWEJobNodeMapping* WEJobNodeImpl::findMapping(WECallCtx*, const char* name) {
  JobLockScope hold(owner_);
  return owned_find(mappings_, name);
}

ImplWEJobNodeMapping* WEJobNodeImpl::createMapping(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(owner_, ctx);
  return guard.held() ? createMappingNoGuard(ctx, name) : nullptr;
}

ImplWEJobNodeMapping* WEJobNodeImpl::createMappingNoGuard(WECallCtx* ctx, const char* name) {
  VqbString key(name == nullptr ? "" : name);
  return owned_replace(mappings_, key, ctx, "Mapping",
                       [&] { return new (std::nothrow) ImplWEJobNodeMapping(this, key.c_str()); });
}

bool WEJobNodeImpl::deleteMappingAt(WECallCtx* ctx, int index) {
  JobChangeScope guard(owner_, ctx);
  /* an index outside the list reports the container's assertion */
  if (guard.held() && !owned_erase_at(mappings_, index)) owned_at(mappings_, index);
  return guard.held();
}

bool WEJobNodeImpl::deleteMapping(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(owner_, ctx);
  if (guard.held()) owned_erase(mappings_, VqbString(name == nullptr ? "" : name));
  return guard.held();
}

/* ---- head searches ------------------------------------------------------------- */

WEJobNodeImpl* WEJobNodeImpl::headByPredecessors(WEJobNodeImpl* from) {
  std::vector<WEJobNodeImpl*> todo{from};
  while (!todo.empty()) {
    WEJobNodeImpl* n = todo.back();
    todo.pop_back();
    if (n->marked1()) continue;
    n->setMark1();
    if (n->container_ != nullptr) return n;
    for (auto p = n->predecessors_.rbegin(); p != n->predecessors_.rend(); ++p) todo.push_back(*p);
  }
  return nullptr;
}

// Widens the search: for each node reached along successors it tries the predecessors too. With X
// to Y and Z to Y, and only Z in a container, a start at X finds nothing behind X, moves on to Y
// and returns Z. The outer walk uses mark2, while mark1 is shared by all the inner walks, so no
// node is expanded twice by them.
WEJobNodeImpl* WEJobNodeImpl::headWide(WEJobNodeImpl* from) {
  std::vector<WEJobNodeImpl*> todo{from};
  while (!todo.empty()) {
    WEJobNodeImpl* n = todo.back();
    todo.pop_back();
    if (n->marked2()) continue;
    n->setMark2();
    if (WEJobNodeImpl* head = headByPredecessors(n)) return head;
    for (auto s = n->successors_.rbegin(); s != n->successors_.rend(); ++s) todo.push_back(s->node);
  }
  return nullptr;
}

// A node with a container is its own head and leaves the marks alone; otherwise both marks are
// cleared, which ends any search the caller had under way. The result either is null or has a
// container, and checkNodeAccessNoGuard relies on that when it reads head->container_.
WEJobNodeImpl* WEJobNodeImpl::branchHeadOf(WEJobNodeImpl* node) {
  if (node->container_ != nullptr) return node;
  node->owner_->clearMarks(true, true);
  return headWide(node);
}

// Looks at predecessors only, while findBranchHead also goes along successors. A node that merely
// leads into a branch, without being reached from its head, gets null here but a head there.
WEJobNodeImpl* WEJobNodeImpl::getBranchHead(WECallCtx*) {
  JobLockScope hold(owner_);
  owner_->clearMarks(true, false);
  return headByPredecessors(this);
}

bool WEJobNodeImpl::findBranchHead(WECallCtx*, WEJobNode** head) {
  JobLockScope hold(owner_);
  WEJobNodeImpl* found = branchHeadOf(this);
  if (head) *head = found;
  return true;
}

bool WEJobNodeImpl::checkSameContainer(WECallCtx* ctx, WEJobNode* node) {
  JobLockScope hold(owner_);
  if (node == nullptr) return true;
  return checkSameContainerLocked(ctx, impl(node));
}

bool WEJobNodeImpl::checkSameContainerLocked(WECallCtx* ctx, WEJobNodeImpl* node) {
  /* A head search stays in its component: one without a node that has a
  ** container finds no head, and two searches in one component with one
  ** such node find it or nothing (the second walks what the first left
  ** unmarked). The searches decide the rest. */
  WEJobNodeImpl* mine = owner_->componentOf(this);
  WEJobNodeImpl* theirs = owner_->componentOf(node);
  // ufHeads is read on the node that stands for the component and counts its nodes with a
  // container. These tests only spare the search; with two or more such nodes the answer depends
  // on which head each search meets first, so the search has to run.
  if (mine->ufHeads == 0 || theirs->ufHeads == 0 || (mine == theirs && mine->ufHeads == 1)) return true;
  return checkSameContainerBySearch(ctx, node);
}

bool WEJobNodeImpl::checkSameContainerBySearch(WECallCtx* ctx, WEJobNodeImpl* node) {
  // Cleared once for both searches on purpose: the second sees what the first has visited, and a
  // null from it counts as no conflict. The heads themselves are compared, not their containers,
  // so two branches of the same fork clash as well and give message 1633.
  owner_->clearMarks(true, true);
  WEJobNodeImpl* mine = headWide(this);
  WEJobNodeImpl* theirs = headWide(node);
  if (mine != nullptr && theirs != nullptr && mine != theirs) {
    wf_message(ctx, __FILE__, __LINE__, 1633, describe().c_str(), node->describe().c_str());
    return false;
  }
  return true;
}

bool WEJobNodeImpl::headFoundBySearch(WEJobNodeImpl* node) {
  node->owner_->clearMarks(true, true);
  return headWide(node) != nullptr;
}

/* ---- the access check ---------------------------------------------------------- */

int WEJobNodeImpl::accessSearch(WEJobNodeImpl* target) {
  struct Visit {
    WEJobNodeImpl* node;
    int mode;
    bool descend; /* reached along the flow rather than from a contained node */
  };
  std::vector<Visit> todo{{this, 1, true}};
  while (!todo.empty()) {
    Visit v = todo.back();
    todo.pop_back();
    WEJobNodeImpl* n = v.node;
    if (n == target) return v.mode;
    if (n->marked1()) continue;
    n->setMark1();
    /* pushed in reverse: container, contained, predecessors, successors */
    for (auto s = n->successors_.rbegin(); s != n->successors_.rend(); ++s) todo.push_back({s->node, v.mode, true});
    for (auto p = n->predecessors_.rbegin(); p != n->predecessors_.rend(); ++p) todo.push_back({*p, v.mode, true});
    // Entering a container along the flow keeps mode 1 unless it is a FORKLOOP. Coming up from a
    // contained node clears descend, so the container's other branches get mode 2. With fork F
    // containing A and C, a search from A goes up to F and meets C in mode 2, while a node
    // following F sees both in mode 1.
    int inner = (v.mode == 1 && v.descend && !wfTypeIs(n->type_, "FORKLOOP")) ? 1 : 2;
    for (auto c = n->contained_.rbegin(); c != n->contained_.rend(); ++c) todo.push_back({*c, inner, true});
    if (n->container_ != nullptr) todo.push_back({n->container_, v.mode, false});
  }
  return 0;
}

bool WEJobNodeImpl::checkNodeAccess(WECallCtx* ctx, WEJobNode* node) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  return checkNodeAccessNoGuard(ctx, node == nullptr ? nullptr : impl(node));
}

// A null target passes. The marks belong to the job, so the lock is held from clearing them to the
// last step, and the caller must already hold the change.
bool WEJobNodeImpl::checkNodeAccessNoGuard(WECallCtx* ctx, WEJobNodeImpl* target) {
  if (target == nullptr) return true;
  JobLockScope hold(owner_);
  owner_->clearMarks(true, true);
  int found = accessSearch(target);
  if (found == 1) return true;
  if (found == 2) {
    wf_message(ctx, __FILE__, __LINE__, 1630);
    return false;
  }
  /* Not connected: refused only when an enclosing container of the target
  ** is a fork loop. */
  WEJobNodeImpl* n = target;
  // Climbs from the target to its branch head, then to that head's container, and repeats from
  // there. A branch without a head ends the climb with access granted, as does running out of
  // steps.
  for (size_t steps = container_walk_limit(owner_); steps > 0; steps--) {
    WEJobNodeImpl* head = branchHeadOf(n);
    if (head == nullptr) return true;
    WEJobNodeImpl* container = head->container_;
    if (wfTypeIs(container->type_, "FORKLOOP")) {
      wf_message(ctx, __FILE__, __LINE__, 1630);
      return false;
    }
    n = container;
  }
  return true;
}

/* ---- simple graph reads ---------------------------------------------------------- */

bool WEJobNodeImpl::isTopLevel(WECallCtx*) {
  JobLockScope hold(owner_);
  return container_ != nullptr && container_ == owner_->rootNode();
}

WEJobNodeImpl* WEJobNodeImpl::getParent(WECallCtx*) {
  JobLockScope hold(owner_);
  return container_;
}

WEJobNodeImpl* WEJobNodeImpl::getPrevious(WECallCtx* ctx, int index) {
  JobLockScope hold(owner_);
  if (index < 0 || (size_t)index >= predecessors_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return nullptr;
  }
  return predecessors_[(size_t)index];
}

// The slot is written only on success; with a bad index the caller's variable keeps its old value
// and message 1420 is reported.
WEJobNodeImpl* WEJobNodeImpl::getSubnode(WECallCtx* ctx, int index, int* slot) {
  JobLockScope hold(owner_);
  if (index < 0 || (size_t)index >= successors_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return nullptr;
  }
  if (slot) *slot = successors_[(size_t)index].slot;
  return successors_[(size_t)index].node;
}

WEJobNodeImpl* WEJobNodeImpl::getNext(WECallCtx* ctx, int index) {
  JobLockScope hold(owner_);
  if (index < 0 || (size_t)index >= contained_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return nullptr;
  }
  return contained_[(size_t)index];
}

/* ---- successors -------------------------------------------------------------------- */

bool WEJobNodeImpl::addSubnode(WECallCtx* ctx, WEJobNode* node, int* index) {
  // Set before the guard is tried, so that index is -1 after each kind of failure, a refused
  // change included.
  if (index) *index = -1;
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  if (node == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return false;
  }
  return addSubnodeNoGuard(ctx, impl(node), index);
}

// Links this node to a new successor; the caller holds the change. The root cannot have successors
// (1631), and a node can follow this one just once (1632), which lets the remove calls find a link
// by its node alone.
bool WEJobNodeImpl::addSubnodeNoGuard(WECallCtx* ctx, WEJobNodeImpl* node, int* index) {
  if (index) *index = -1;
  if (this == owner_->rootNode()) {
    wf_message(ctx, __FILE__, __LINE__, 1631);
    return false;
  }
  // The new link goes after the highest slot, not into a gap: existing slots 0 and 3 give 4.
  // Starting at -1 makes the first link slot 0.
  int32_t largest = -1;
  for (const Successor& s : successors_) {
    if (s.node == node) {
      wf_message(ctx, __FILE__, __LINE__, 1632);
      return false;
    }
    if (s.slot > largest) largest = s.slot;
  }
  JobLockScope hold(owner_);
  if (!checkSameContainerLocked(ctx, node)) return false;
  // Each link is stored at both ends, here and in the other node's predecessors_. The searches
  // walk both lists and markLoops counts on them mirroring each other, so the two must change
  // together, and the owner then merges the components.
  successors_.push_back({node, largest + 1});
  node->predecessors_.push_back(this);
  owner_->componentsJoined(this, node);
  if (index) *index = (int)successors_.size() - 1;
  return true;
}

bool WEJobNodeImpl::setSubnodeSlot(WECallCtx* ctx, int index, int slot) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  if (index < 0 || (size_t)index >= successors_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return false;
  }
  // Any number is taken, including one that another successor already has. Slots need not be
  // dense, and the position in the list does not change.
  successors_[(size_t)index].slot = slot;
  return true;
}

bool WEJobNodeImpl::removeSubnode(WECallCtx* ctx, WEJobNode* node, int* count) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  if (node == nullptr) {
    vqbAssertFailure("failed to clear subnode", __FILE__, __LINE__);
    return false;
  }
  return removeSubnodeNoGuard(impl(node), count);
}

// Removes both ends of the link; the caller holds the change. A missing end is reported as an
// assertion, and count is written only when the forward entry was found.
bool WEJobNodeImpl::removeSubnodeNoGuard(WEJobNodeImpl* node, int* count) {
  // Adding a link merges two components, but a merged set cannot be split again by itself, so a
  // removal reports that the components changed instead of adjusting them.
  owner_->componentsChanged();
  auto& back = node->predecessors_;
  bool unlinked = false;
  for (auto p = back.begin(); p != back.end(); ++p)
    if (*p == this) {
      back.erase(p);
      unlinked = true;
      break;
    }
  if (!unlinked) vqbAssertFailure("failed to remove previous node", __FILE__, __LINE__);
  for (auto s = successors_.begin(); s != successors_.end(); ++s)
    if (s->node == node) {
      successors_.erase(s);
      if (count) *count = (int)successors_.size();
      return true;
    }
  vqbAssertFailure("failed to clear subnode", __FILE__, __LINE__);
  return false;
}

bool WEJobNodeImpl::removeSubnodeAt(WECallCtx* ctx, int index, int* count) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  if (index < 0 || (size_t)index >= successors_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return false;
  }
  // Removing by node hits exactly this entry, because addSubnodeNoGuard lets a node appear only
  // once among the successors.
  WEJobNodeImpl* node = successors_[(size_t)index].node;
  if (node == nullptr) return false;
  return removeSubnodeNoGuard(node, count);
}

/* ---- contained nodes --------------------------------------------------------------- */

bool WEJobNodeImpl::checkAddNext(WECallCtx* ctx, WEJobNode* node) {
  JobLockScope hold(owner_);
  if (node == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return false;
  }
  return checkAddNextLocked(ctx, impl(node));
}

// Checks in order: only a FORK or FORKLOOP can contain nodes (1635), a node has at most one
// container (1634), a FORKLOOP holds a single contained node (1636), and the node's branch must
// not have a head yet (1633). The caller holds the lock, since the last step uses the job's marks.
bool WEJobNodeImpl::checkAddNextLocked(WECallCtx* ctx, WEJobNodeImpl* node) {
  bool loop = wfTypeIs(type_, "FORKLOOP");
  if (!loop && !wfTypeIs(type_, "FORK")) {
    wf_message(ctx, __FILE__, __LINE__, 1635, describe().c_str(), node->describe().c_str(), type_.c_str());
    return false;
  }
  if (node->container_ != nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1634);
    return false;
  }
  if (loop && !contained_.empty()) {
    wf_message(ctx, __FILE__, __LINE__, 1636);
    return false;
  }
  if (owner_->componentOf(node)->ufHeads == 0) return true; /* no head to find */
  // A node without a container can still belong to a branch. If A lies in fork F and is followed
  // by B, adding B to any fork, even F, is refused here with a message naming B and A.
  node->owner_->clearMarks(true, true);
  if (WEJobNodeImpl* head = headWide(node)) {
    /* linked into the branch of head's container, the node cannot lie in this one's */
    wf_message(ctx, __FILE__, __LINE__, 1633, node->describe().c_str(), head->describe().c_str());
    return false;
  }
  return true;
}

bool WEJobNodeImpl::addNext(WECallCtx* ctx, WEJobNode* node, int* index) {
  if (index) *index = -1;
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  if (node == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return false;
  }
  return addNextNoGuard(ctx, impl(node), index);
}

bool WEJobNodeImpl::addNextNoGuard(WECallCtx* ctx, WEJobNodeImpl* node, int* index) {
  if (index) *index = -1;
  for (WEJobNodeImpl* c : contained_)
    if (c == node) {
      wf_message(ctx, __FILE__, __LINE__, 1634);
      return false;
    }
  JobLockScope hold(owner_);
  if (!checkAddNextLocked(ctx, node)) return false;
  // The contained_ entry and the node's container_ describe one relation and are set together. The
  // owner hears of it last, when the node already counts as one with a container, which the
  // shortcuts on ufHeads depend on.
  contained_.push_back(node);
  node->container_ = this;
  owner_->containerGiven(node);
  if (index) *index = (int)contained_.size() - 1;
  return true;
}

bool WEJobNodeImpl::removeNext(WECallCtx* ctx, WEJobNode* node, int* count) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  // A null node is no error here, unlike in addNext: nothing is removed, count is not written and
  // the result is true.
  if (node != nullptr) removeNextNoGuard(impl(node), count);
  return true;
}

// The node must be one contained here, because its container_ is cleared before the list is
// searched. Afterwards it is a node without a container, so the components are reported as
// changed.
void WEJobNodeImpl::removeNextNoGuard(WEJobNodeImpl* node, int* count) {
  node->container_ = nullptr;
  owner_->componentsChanged();
  for (auto c = contained_.begin(); c != contained_.end(); ++c)
    if (*c == node) {
      contained_.erase(c);
      break;
    }
  if (count) *count = (int)contained_.size();
}

bool WEJobNodeImpl::removeNextAt(WECallCtx* ctx, int index, int* count) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  if (index < 0 || (size_t)index >= contained_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return false;
  }
  removeNextNoGuard(contained_[(size_t)index], count);
  return true;
}

/* ---- exec nodes ---------------------------------------------------------------------- */

WEExecNode* WEJobNodeImpl::getExecNode(WECallCtx* ctx, int index) {
  JobLockScope hold(owner_);
  // A negative index asks for an exec node to be made if need be: the job's execution is fetched,
  // one node is requested and the first is returned. Any other index only looks up what exists,
  // and 1420 reports one outside the list.
  if (index < 0) {
    WEExecImpl* exec = owner_->getExecImpl(ctx);
    if (exec == nullptr || !wfExecCreateNodes(exec, ctx, this, 1)) return nullptr;
    index = 0;
  }
  if ((size_t)index >= execNodes.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1420);
    return nullptr;
  }
  if (execNodes[(size_t)index] == nullptr) { /* let go when its branch of a fork loop ended */
    wf_message(ctx, __FILE__, __LINE__, 1759, id_.c_str(), index);
    return nullptr;
  }
  return wfExecNodeInterface(execNodes[(size_t)index]);
}

bool WEJobNodeImpl::resetExec(WECallCtx* ctx) {
  JobChangeScope guard(owner_, ctx);
  if (!guard.held()) return false;
  JobLockScope hold(owner_);
  /* the execution is looked at, never made here */
  WEExecImpl* exec = owner_->getExecIfMade();
  if (exec == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1612);
    return false;
  }
  return wfExecResetNode(exec, ctx, this);
}

/* ---- loop queries ----------------------------------------------------------------------- */

bool WEJobNodeImpl::isOnSuccessorCycle(WEJobNodeImpl* n, WEJobNodeImpl* target) {
  std::vector<WEJobNodeImpl*> todo;
  for (auto s = n->successors_.rbegin(); s != n->successors_.rend(); ++s) todo.push_back(s->node);
  while (!todo.empty()) {
    WEJobNodeImpl* m = todo.back();
    todo.pop_back();
    if (m == target) return true;
    if (m->marked2()) continue;
    m->setMark2();
    for (auto s = m->successors_.rbegin(); s != m->successors_.rend(); ++s) todo.push_back(s->node);
  }
  return false;
}

// Answers for the containers around the node, not for the node itself: it climbs from branch head
// to container and stops at the first container on a successor cycle. Both marks are cleared in
// each round, since the head search uses one and the cycle search the other.
bool WEJobNodeImpl::isInLoopContainer(WEJobNodeImpl* node) {
  WEJobImpl* job = node->owner_;
  for (size_t steps = container_walk_limit(job); steps > 0; steps--) {
    job->clearMarks(true, true);
    WEJobNodeImpl* head = headByPredecessors(node);
    if (head == nullptr) return false;
    WEJobNodeImpl* container = head->container_;
    if (isOnSuccessorCycle(container, container)) return true;
    node = container;
  }
  return false;
}

// Sets loopMember on all the given nodes in one go: first the cycles, then the branch heads, then
// the containers, each step using the result of the one before. It uses the marks of the root's
// job but takes no lock itself, so the caller has to keep other searches out.
void WEJobNodeImpl::markLoops(const std::vector<WEJobNodeImpl*>& nodes, WEJobNodeImpl* root) {
  /* Every node by number; the root last. */
  std::vector<WEJobNodeImpl*> all(nodes);
  all.push_back(root);
  const size_t n = all.size();
  std::unordered_map<const WEJobNodeImpl*, size_t> number;
  number.reserve(n);
  for (size_t i = 0; i < n; i++) number.emplace(all[i], i);
  auto id_of = [&](const WEJobNodeImpl* node) {
    auto found = number.find(node);
    // n stands for a node outside the list. The loops below test for it before using a number as
    // an index; the valid ones run from 0 to n - 1.
    return found == number.end() ? n : found->second;
  };

  /* Nodes on a cycle of successor links: the strongly connected
  ** components of the links (Tarjan's, with a stack of its own), a node
  ** being on a cycle when its component has more than one node or it is
  ** its own successor. */
  std::vector<size_t> index(n, SIZE_MAX), low(n, 0), component(n, SIZE_MAX), sizes;
  std::vector<char> stacked(n, 0), cyclic(n, 0);
  std::vector<size_t> stack;
  struct Frame {
    size_t node;
    size_t edge;
  };
  std::vector<Frame> frames;
  size_t counter = 0;
  for (size_t start = 0; start < n; start++) {
    if (index[start] != SIZE_MAX) continue;
    frames.push_back({start, 0});
    index[start] = low[start] = counter++;
    stack.push_back(start);
    stacked[start] = 1;
    while (!frames.empty()) {
      // The reference is good only until the next push_back, which may move the frames. That is
      // why v is copied out, the edge is advanced before the push, and the loop starts over right
      // after it.
      Frame& frame = frames.back();
      size_t v = frame.node;
      const std::vector<Successor>& links = all[v]->successors_;
      if (frame.edge < links.size()) {
        size_t w = id_of(links[frame.edge++].node);
        if (w == n) continue;
        // A self link has to be noted here: its component may have just one member, and the size
        // test after the search would miss it.
        if (w == v) cyclic[v] = 1;
        if (index[w] == SIZE_MAX) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          stacked[w] = 1;
          frames.push_back({w, 0});
        } else if (stacked[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      // Here v is the first visited node of its component, and everything above it on the stack
      // belongs to it. For links 0 to 1 to 2 to 0 and 2 to 3, node 3 closes alone with size 1;
      // then low falls back to 0 through 2 and 1, and node 0 closes with size 3, so 0, 1 and 2 are
      // cyclic and 3 is not.
      if (low[v] == index[v]) {
        size_t members = 0, w;
        do {
          w = stack.back();
          stack.pop_back();
          stacked[w] = 0;
          component[w] = sizes.size();
          members++;
        } while (w != v);
        sizes.push_back(members);
      }
      frames.pop_back();
      // Hands the lowest index reached on to the node that led here. If v has just closed its own
      // component, its low is greater than the parent's index and the minimum changes nothing.
      if (!frames.empty()) low[frames.back().node] = std::min(low[frames.back().node], low[v]);
    }
  }
  for (size_t v = 0; v < n; v++)
    if (sizes[component[v]] > 1) cyclic[v] = 1;

  /* The branch head of each node through its predecessors, as
  ** headByPredecessors finds it: the node itself when it has a container,
  ** else the first head found among its predecessors in order. A node on a
  ** cycle is searched as headByPredecessors searches; any other cannot be
  ** reached from its predecessors, so their heads serve it. */
  std::vector<WEJobNodeImpl*> head(n, nullptr);
  // Kept apart from head, because null is a valid final answer: it means that no head exists, not
  // that the search is still to be done.
  std::vector<char> known(n, 0);
  for (size_t start = 0; start < n; start++) {
    if (known[start]) continue;
    std::vector<Frame> todo{{start, 0}};
    while (!todo.empty()) {
      Frame& frame = todo.back();
      size_t v = frame.node;
      WEJobNodeImpl* node = all[v];
      // Tested at the first visit only, with edge 0. Nodes on a cycle must not go through the
      // stack below: each would wait for another that is still unfinished. They get a search of
      // their own with fresh marks.
      if (frame.edge == 0 && (node->container_ != nullptr || cyclic[v])) {
        if (node->container_ != nullptr) {
          head[v] = node;
        } else {
          root->owner_->clearMarks(true, false);
          head[v] = headByPredecessors(node);
        }
        known[v] = 1;
        todo.pop_back();
        continue;
      }
      /* the predecessor before frame.edge is known: its head serves */
      if (frame.edge > 0) {
        // Reached again after the predecessor at edge - 1 was settled. With predecessors A and B,
        // where A has no head and B has a container, A is tried first and gives nothing, then B
        // gives the head. The order of the list decides, as in the plain search.
        size_t before = id_of(node->predecessors_[frame.edge - 1]);
        if (before < n && head[before] != nullptr) {
          head[v] = head[before];
          known[v] = 1;
          todo.pop_back();
          continue;
        }
      }
      if (frame.edge == node->predecessors_.size()) {
        known[v] = 1;
        todo.pop_back();
        continue;
      }
      // A predecessor already known is not pushed; the next round reads its head directly. The
      // frame reference is not used after the push, which may move it.
      size_t p = id_of(node->predecessors_[frame.edge++]);
      if (p < n && !known[p]) todo.push_back({p, 0});
    }
  }

  /* A node lies in a loop container when the container of its branch lies
  ** on a cycle, or is itself in such a container (the chain of containers
  ** walked at most as far as the job has nodes). */
  std::vector<signed char> inLoop(n, -1);
  for (size_t v = 0; v < n; v++) {
    std::vector<size_t> chain;
    size_t at = v;
    signed char answer = 0;
    for (size_t steps = n + 2; steps > 0; steps--) {
      if (inLoop[at] >= 0) {
        answer = inLoop[at];
        break;
      }
      chain.push_back(at);
      if (head[at] == nullptr) break;
      size_t container = id_of(head[at]->container_);
      if (container == n) break;
      if (cyclic[container]) {
        answer = 1;
        break;
      }
      at = container;
    }
    // All nodes on the chain share the answer. If A lies in G, G in F, and only F is on a cycle,
    // the walk from A passes G, finds F cyclic and stores 1 for both A and G. F itself gets its
    // answer from its own containers.
    for (size_t c : chain) inLoop[c] = answer;
  }
  // The bound v + 1 < n leaves out the root, which was appended last and gets no loopMember here.
  // A node counts when it is on a cycle itself or inside a container that is.
  for (size_t v = 0; v + 1 < n; v++) all[v]->loopMember = (cyclic[v] || inLoop[v] == 1) ? 1 : 0;
}

/* ---- copying ----------------------------------------------------------------------------- */

void WEJobNodeImpl::copyFrom(const WEJobNodeImpl* other) {
  // Compared before type_ is overwritten on the next line; afterwards the two would always be
  // equal and discoveries of the former type would survive.
  if (other->type_ != type_) releaseDiscoveries();
  type_ = other->type_;
  skipExec = other->skipExec;
  errorBehavior = other->errorBehavior;
  mapFailBehavior = other->mapFailBehavior;
  workType = other->workType;
  // The node's own entries go first, so other must be a different node: copying from itself would
  // destroy the values and mappings about to be read.
  destroyValuesAndMappings();
  for (size_t i = 0; i < other->defaults_.count(); i++) {
    const ImplWEJobNodeDefaultValue* from = other->defaults_.valueAt(i);
    // Each entry is made anew with this node as its parent and then filled from the source. Both
    // nodes thus own separate entries, and either can be destroyed without touching the other's.
    auto* value = new (std::nothrow) ImplWEJobNodeDefaultValue(this, from->table.getName().c_str());
    if (value == nullptr) return;
    value->copyFrom(*from);
    defaults_.insert(other->defaults_.keyAt(i), value);
  }
  for (size_t i = 0; i < other->mappings_.count(); i++) {
    const ImplWEJobNodeMapping* from = other->mappings_.valueAt(i);
    VqbString name;
    const_cast<ImplWEJobNodeMapping*>(from)->getName(name);
    auto* mapping = new (std::nothrow) ImplWEJobNodeMapping(this, name.c_str());
    if (mapping == nullptr) return;
    mapping->copyFrom(*from);
    mappings_.insert(other->mappings_.keyAt(i), mapping);
  }
  if (properties_ != nullptr) properties_->copyFrom(other->properties_);
}
