/*
** The workflow job: initialisation and destruction, the change guard and
** the job lock, nodes with generated ids, resources, variable definitions,
** default values, inputs with the repository variables, sub-jobs, the
** execution, the state-file listing and the loop marks of a run.
*/
#include "impl_we_job.h"

#include <time.h>

#include <algorithm>
#include <mutex>
#include <new>

#include "flowbase.h"
#include "owned_entries.h"
#include "repoassets.h"
#include "serialization.h"
#include "wf_pools.h"
#include "domxml.h"
#include "wf_upper.h"
#include "wfcall.h"
#include "wt_helpers.h"
#include "worktable.h"

namespace {

/* The lock of the reference counts of jobs without an engine (the engine's
** lock serves the jobs it creates). */
std::mutex g_reference_lock;

/* Puts a lower layer's error text into ctx. */
void fail_with_text(WECallCtx* ctx, const VqbString& text) {
  // Without a context the text is dropped, and the caller's return value alone tells of the
  // failure.
  if (ctx == nullptr) return;
  ctx->failed = 1;
  ctx->message = text;
}

// Maps null to the empty string, so a null name and "" share one key in the maps that are filled
// through it.
VqbString text_of(const char* text) { return VqbString(text == nullptr ? "" : text); }

/* The job's run pool: one thread, kept from job to job (wf_pools.h). */
const vqTPCreateRecord k_run_pool = {1, 1, 0, 0, 0x40000000};

}  // namespace

/* ---- lock and guard scopes ----------------------------------------------------- */

JobLockScope::JobLockScope(WEJobImpl* job) : job_(job), taken_(job != nullptr && job->lockJob()) {}
// taken_ is false when this thread already held the job lock on entry. The unlock then does
// nothing, and the outer scope keeps the lock until it ends itself.
JobLockScope::~JobLockScope() {
  if (job_ != nullptr) job_->unlockJob(taken_);
}

// A null job or a refused guard leaves held_ false. Callers must test held() before they change
// anything, since the constructor has no other way to report the refusal.
JobChangeScope::JobChangeScope(WEJobImpl* job, WECallCtx* ctx)
    : job_(job), held_(job != nullptr && job->beginChange(ctx)) {}
JobChangeScope::~JobChangeScope() {
  if (held_) job_->endChange();
}

// Entry is by count: the caller that raises the guard from 0 to 1 gets in, and one that finds it
// at 1 makes it 2, takes its own step back and fails with message 1624. Nothing waits here. The
// guard knows no owner, so a second call from the same thread is refused too; code that already
// holds it must call the NoGuard methods.
bool WEJobImpl::beginChange(WECallCtx* ctx) {
  if (vqAtomAdd(&changeGuard_) == 1) return true;
  vqAtomSub(&changeGuard_);
  wf_message(ctx, __FILE__, __LINE__, 1624);
  return false;
}

// Must be called once for each beginChange that returned true, and not after a refused one, which
// has already taken its step back.
void WEJobImpl::endChange() { vqAtomSub(&changeGuard_); }

// Makes the plain lock usable in nested calls: a thread that finds its own id in lockOwner_ goes
// on without locking. The result says whether this call took the lock, not whether the lock is
// held, and must be handed to unlockJob.
bool WEJobImpl::lockJob() {
  uint32_t self = vqThreadID();
  // Reading the owner without the lock is enough, because only this thread stores its own id here.
  // Another thread's id, even an outdated one, just leads to the normal wait below.
  if (lockOwner_.load(std::memory_order_acquire) == self) return false;
  vqLockGet(runLock_, VQ_LOCK_EXCLUSIVE, 1);
  lockOwner_.store(self, std::memory_order_release);
  return true;
}

// False has two meanings here: the calling thread already holds the lock, or someone else does and
// the attempt did not wait. A caller that must tell them apart cannot do so from the result.
bool WEJobImpl::tryLockJob() {
  uint32_t self = vqThreadID();
  if (lockOwner_.load(std::memory_order_acquire) == self) return false;
  if (vqLockGet(runLock_, VQ_LOCK_EXCLUSIVE, 0) != 0) return false;
  lockOwner_.store(self, std::memory_order_release);
  return true;
}

void WEJobImpl::unlockJob(bool taken) {
  if (!taken) return;
  // The owner is cleared while the lock is still held. After the release another thread could
  // already have stored its id, and a late 0 would wipe it out, so that thread's next nested
  // lockJob would wait for itself.
  lockOwner_.store(0, std::memory_order_release);
  vqLockRelease(runLock_);
}

/* ---- life cycle ------------------------------------------------------------------ */

WEJobImpl::WEJobImpl() : properties_(createPropertySet()) { fillLineageHandlers(); }

// Second stage of construction, which can fail, unlike the constructor. It creates the locks, the
// run pool, the id, the root node and the work table manager. The engine reference is taken first
// and given back on failure.
bool WEJobImpl::init(WECallCtx* ctx, WEEngineImpl* engine) {
  if (engine != nullptr) wfEngineAddRef(engine);
  vqAtomSet(&changeGuard_, 0);
  const char* failed = nullptr;
  if ((runLock_ = vqLockCreate(0, 0)) == nullptr)
    failed = "run lock";
  else if ((subJobLock_ = vqLockCreate(0, 0)) == nullptr)
    failed = "sub job lock";
  else {
    // The pool comes last of the three, so when any of them fails there are only locks to undo and
    // no pool to give back.
    if ((runPool_ = wfTakePool(k_run_pool)) == nullptr) failed = "execute run thread";
  }
  if (failed != nullptr) {
    if (runLock_) vqLockDestroy(runLock_), runLock_ = nullptr;
    if (subJobLock_) vqLockDestroy(subJobLock_), subJobLock_ = nullptr;
    wf_message(ctx, __FILE__, __LINE__, 1585, failed);
    // engine_ has not been set at this point, so the destructor that follows a failed init will
    // not release the engine a second time.
    if (engine != nullptr) wfEngineInterface(engine)->release();
    return false;
  }
  repository_.clear();
  VqbString out;
  // A null id asks for a generated one. setId takes the job lock, so this call has to come after
  // runLock_ has been created.
  setId(ctx, out, nullptr);
  engine_ = engine;
  // The root stays out of nodes_ and nodeIndex_. Counts, indexes and id lookups therefore miss it,
  // and loops that must cover the whole job have to add root_ themselves.
  root_ = new WEJobNodeImpl(this, "FORK", "__TLF");
  VqbString key;
  // Without a UUID the job simply has no work table manager and init still succeeds, so users of
  // workTables_ must allow for null.
  if (vqbGetUUID(&key)) workTables_ = makeWorkTableManager(key.c_str(), nullptr, nullptr, true);
  logName_ = "[ROOT]";
  return true;
}

// The count is guarded by the engine's lock or, without an engine, by the file-wide mutex. engine_
// is set once in init, before the job is handed out, so addRef and release pick the same lock
// throughout.
void WEJobImpl::addRef() {
  if (engine_ != nullptr) {
    wfEngineLock(engine_);
    refs_++;
    wfEngineUnlock(engine_);
    return;
  }
  std::lock_guard<std::mutex> hold(g_reference_lock);
  refs_++;
}

void WEJobImpl::release() {
  // The new count is copied out under the lock, because refs_ may change again, or the whole job
  // be gone, once the lock is let go.
  unsigned left;
  if (engine_ != nullptr) {
    wfEngineLock(engine_);
    left = --refs_;
    wfEngineUnlock(engine_);
  } else {
    std::lock_guard<std::mutex> hold(g_reference_lock);
    left = --refs_;
  }
  // Deletion runs outside the lock, as the destructor itself releases the engine and sub-jobs, and
  // a sub-job's release takes a reference lock again.
  if (left == 0) delete this;
}

// The order matters: running tasks stop first, then nodes and sub-jobs go, then the execution
// object, the work tables and the owned entries. The pool and the locks follow once nothing above
// needs them, and the engine reference is dropped last.
WEJobImpl::~WEJobImpl() {
  /* Node tasks still queued or running end before their exec nodes go. */
  if (exec_ != nullptr) wfExecShutdown(exec_);
  if (properties_ != nullptr) properties_->release();
  for (WEJobNodeImpl* node : nodes_) delete node;
  nodes_.clear();
  nodeIndex_.clear();
  delete root_;
  /* the registry owns the sub-jobs still entered (a JOB node's plug-in
  ** object takes its own out when the nodes go) */
  releaseSubJobs();
  if (exec_ != nullptr) wfExecDestroy(exec_);
  if (workTables_ != nullptr) {
    /* the store of the job's discovery tables, under the key the job made,
    ** is the job's alone */
    VqbString key = workTables_->key(), dirs = workTables_->directories(), failure;
    // Key, directories and the file flag are read before the release, since the manager may no
    // longer exist afterwards. The store is removed only after the manager has let go of it.
    bool files = workTables_->leavesFiles();
    workTables_->release();
    if (files) vqwtRemoveStore(key.c_str(), dirs.c_str(), &failure);
  }
  destroyOwnedEntries();
  if (runPool_) wfGivePool(runPool_, k_run_pool);
  if (runLock_) vqLockDestroy(runLock_);
  if (subJobLock_) vqLockDestroy(subJobLock_);
  if (engine_ != nullptr) wfEngineInterface(engine_)->release();
}

void WEJobImpl::destroyOwnedEntries() {
  owned_clear(resources_);
  owned_clear(definitions_);
  owned_clear(defaults_);
}

/* ---- id and settings ---------------------------------------------------------------- */

bool WEJobImpl::getId(WECallCtx*, VqbString& id) {
  JobLockScope hold(this);
  id = id_;
  return true;
}

bool WEJobImpl::setId(WECallCtx*, VqbString& out, const char* id) {
  JobLockScope hold(this);
  // Null means "make a new id", while an empty string is taken as it stands. The id in force is
  // returned through out in both cases.
  if (id == nullptr) {
    VqbString fresh;
    vqbGetUUID(&fresh);
    id_ = fresh;
  } else {
    id_ = id;
  }
  out = id_;
  return true;
}

bool WEJobImpl::setErrorBehavior(WECallCtx*, int value) {
  JobLockScope hold(this);
  errorBehavior_ = value;
  return true;
}

bool WEJobImpl::getErrorBehavior(WECallCtx*, int* value) {
  JobLockScope hold(this);
  if (value) *value = errorBehavior_;
  return true;
}

bool WEJobImpl::setMapFailBehavior(WECallCtx*, int value) {
  JobLockScope hold(this);
  mapFailBehavior_ = value;
  return true;
}

bool WEJobImpl::getMapFailBehavior(WECallCtx*, int* value) {
  JobLockScope hold(this);
  if (value) *value = mapFailBehavior_;
  return true;
}

// Hands out the job's own set without adding a reference. The pointer is good only as long as the
// job lives.
FlowPropertySet* WEJobImpl::getPropertySet(WECallCtx*) {
  JobLockScope hold(this);
  return properties_;
}

VqbString WEJobImpl::getLogName() { return logName_; }

/* ---- nodes ---------------------------------------------------------------------------- */

WEJobNodeImpl* WEJobImpl::findNodeNoLock(const char* id) const {
  auto found = nodeIndex_.find(id == nullptr ? "" : id);
  return found == nodeIndex_.end() ? nullptr : found->second;
}

bool WEJobImpl::getNodeCount(WECallCtx*, int* count) {
  JobLockScope hold(this);
  if (count) *count = (int)nodes_.size();
  return true;
}

WEJobNodeImpl* WEJobImpl::findNode(WECallCtx* ctx, const char* id) {
  JobLockScope hold(this);
  // A null id is turned away here, because findNodeNoLock would treat it as "" and could find a
  // node created with an empty id.
  WEJobNodeImpl* node = id == nullptr ? nullptr : findNodeNoLock(id);
  if (node == nullptr) wf_message(ctx, __FILE__, __LINE__, 1625);
  return node;
}

WEJobNodeImpl* WEJobImpl::getNodeAt(WECallCtx* ctx, int index) {
  JobLockScope hold(this);
  if (index < 0 || (size_t)index >= nodes_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return nullptr;
  }
  return nodes_[(size_t)index];
}

WEJobNodeImpl* WEJobImpl::getRootNode(WECallCtx*) {
  JobLockScope hold(this);
  return root_;
}

WEJobNodeImpl* WEJobImpl::createNode(WECallCtx* ctx, const char* type, const char* id) {
  JobChangeScope guard(this, ctx);
  return guard.held() ? createNodeNoGuard(ctx, type, id) : nullptr;
}

// The caller must hold the change guard. The new node belongs to the job, which deletes it in
// deleteNodeNoGuard or in the destructor; the caller gets a borrowed pointer.
WEJobNodeImpl* WEJobImpl::createNodeNoGuard(WECallCtx* ctx, const char* type, const char* id) {
  const char* kind = type == nullptr ? "" : type;
  std::string nodeId;
  if (id == nullptr) {
    // With type "FORK" and the counter at 0 the id is "FORK_0". If a caller has already used that
    // id, the counter moves on and "FORK_1" is tried. The counter is not turned back when nodes
    // are deleted, so generated numbers are not reused.
    do nodeId = std::string(kind) + "_" + std::to_string(nodeCounter_++);
    while (nodeIndex_.count(nodeId) != 0);
  } else {
    nodeId = id;
  }
  if (nodeIndex_.count(nodeId) != 0) {
    wf_message(ctx, __FILE__, __LINE__, 1626, nodeId.c_str());
    return nullptr;
  }
  auto* node = new WEJobNodeImpl(this, kind, nodeId.c_str());
  // List and index must change together: nodes_ gives the order and positions, nodeIndex_ the
  // lookup by id.
  nodes_.push_back(node);
  nodeIndex_.emplace(nodeId, node);
  return node;
}

bool WEJobImpl::deleteNode(WECallCtx* ctx, const char* id) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  WEJobNodeImpl* node = id == nullptr ? nullptr : findNodeNoLock(id);
  if (node == nullptr) {
    /* the root is in neither list, but its id names it */
    if (id != nullptr && root_->id() == VqbString(id)) node = root_;
    else {
      wf_message(ctx, __FILE__, __LINE__, 1625);
      return false;
    }
  }
  return deleteNodeNoGuard(ctx, node);
}

bool WEJobImpl::deleteNodeAt(WECallCtx* ctx, int index) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  if (index < 0 || (size_t)index >= nodes_.size()) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return false;
  }
  return deleteNodeNoGuard(ctx, nodes_[(size_t)index]);
}

// The node is found by pointer, so a pointer that is not in the list is refused before it is
// followed. Erasing shifts the positions of all later nodes, so indexes kept by a caller are out
// of date afterwards.
bool WEJobImpl::deleteNodeNoGuard(WECallCtx* ctx, WEJobNodeImpl* node) {
  if (node == root_) {
    wf_message(ctx, __FILE__, __LINE__, 1627);
    return false;
  }
  auto at = nodes_.begin();
  while (at != nodes_.end() && *at != node) ++at;
  if (at == nodes_.end()) {
    wf_message(ctx, __FILE__, __LINE__, 1625);
    return false;
  }
  nodes_.erase(at);
  // The index entry has to go while the node still exists, as its key is read from the node.
  nodeIndex_.erase(node->id().str());
  JobLockScope hold(this);
  // Links in both directions must be cut before the delete; otherwise successors, predecessors,
  // the container or contained nodes would keep pointers to freed memory.
  unlinkNode(node);
  delete node;
  return true;
}

// Cuts each of the four kinds of link. The successor and predecessor loops take the front entry
// again and again, because each removal changes the list and an iterator over it would not
// survive. Contained nodes are not deleted; they stay in the job without a container.
void WEJobImpl::unlinkNode(WEJobNodeImpl* node) {
  while (!node->successors().empty()) node->removeSubnodeNoGuard(node->successors().front().node, nullptr);
  if (WEJobNodeImpl* container = node->container()) container->removeNextNoGuard(node, nullptr);
  /* each removal drops one predecessor entry of node, found or not */
  while (!node->predecessors().empty()) {
    WEJobNodeImpl* previous = node->predecessors().front();
    if (!previous->removeSubnodeNoGuard(node, nullptr))
      vqbAssertFailure("did not clear subnode both ways", __FILE__, __LINE__);
  }
  for (WEJobNodeImpl* contained : node->containedNodes()) contained->setContainer(nullptr);
  componentsChanged();
}

// Clears marks in constant time: raising the epoch makes all stamps written under the old one
// count as unset. Only at the wrap are the nodes visited: from 4294967295 the epoch goes to 0, all
// stamps are zeroed, and the epoch starts again at 1.
void WEJobImpl::clearMarks(bool first, bool second) {
  /* a stamp of 0 is never an epoch; after 2^32 - 1 clears the stamps go
  ** back to 0 once */
  if (first && ++markEpochs_.first == 0) {
    for (WEJobNodeImpl* node : nodes_) node->clearStamp1();
    root_->clearStamp1();
    markEpochs_.first = 1;
  }
  if (second && ++markEpochs_.second == 0) {
    for (WEJobNodeImpl* node : nodes_) node->clearStamp2();
    root_->clearStamp2();
    markEpochs_.second = 1;
  }
}

/* ---- components of successor links -------------------------------------------------------- */

namespace {

// Finds the top of a union-find set in two passes: the first walks up to the node that is its own
// parent, the second hangs each node on the way directly under it. For A under B under C under D,
// A and B end up directly under D, so later lookups are short.
WEJobNodeImpl* find_representative(WEJobNodeImpl* node) {
  WEJobNodeImpl* top = node;
  while (top->ufParent != top) top = top->ufParent;
  while (node->ufParent != top) { /* the path points at the top from now on */
    WEJobNodeImpl* next = node->ufParent;
    node->ufParent = top;
    node = next;
  }
  return top;
}

// Merges two sets by rank: the swap makes a the higher one, and b is hung below it, which keeps
// the trees flat. The rank grows only for equals, so 1 and 1 give 2, while 2 and 1 stay at 2.
void unite(WEJobNodeImpl* a, WEJobNodeImpl* b) {
  a = find_representative(a);
  b = find_representative(b);
  if (a == b) return;
  if (a->ufRank < b->ufRank) std::swap(a, b);
  b->ufParent = a;
  if (a->ufRank == b->ufRank) a->ufRank++;
  // The count of heads stops at 2, which stands for "two or more": 1 + 0 gives 1, 1 + 1 gives 2,
  // and 2 + 1 stays 2. Only the value at the top of a set is kept up to date.
  a->ufHeads = (uint8_t)std::min(2, a->ufHeads + b->ufHeads);
}

}  // namespace

// Union-find can merge sets but not split them, so after a link is removed the sets are built anew
// from the successor links. Every node, the root included, must be made fresh before the first
// unite, or old parents would leak into the new sets.
void WEJobImpl::rebuildComponents() {
  auto fresh = [](WEJobNodeImpl* node) {
    node->ufParent = node;
    node->ufRank = 0;
    // A node inside a container starts as one head of its set. unite then adds up the heads of the
    // sets it joins.
    node->ufHeads = node->container() != nullptr ? 1 : 0;
  };
  for (WEJobNodeImpl* node : nodes_) fresh(node);
  fresh(root_);
  for (WEJobNodeImpl* node : nodes_)
    for (const WEJobNodeImpl::Successor& link : node->successors()) unite(node, link.node);
  for (const WEJobNodeImpl::Successor& link : root_->successors()) unite(root_, link.node);
  componentsValid_ = true;
}

// Rebuilds on demand, so a series of removals costs one rebuild at the next question. The returned
// node stands for its set only until the next change of links.
WEJobNodeImpl* WEJobImpl::componentOf(WEJobNodeImpl* node) {
  if (!componentsValid_) rebuildComponents();
  return find_representative(node);
}

void WEJobImpl::componentsJoined(WEJobNodeImpl* a, WEJobNodeImpl* b) {
  // An invalid structure is left alone, because the later rebuild reads the new link from the node
  // lists anyway.
  if (componentsValid_) unite(a, b);
}

void WEJobImpl::containerGiven(WEJobNodeImpl* node) {
  if (!componentsValid_) return;
  WEJobNodeImpl* top = find_representative(node);
  // Mirrors what rebuildComponents counts for a contained node, so that adding a container needs
  // no rebuild. Call it once per node that gains one, or the set's count is too high.
  top->ufHeads = (uint8_t)std::min(2, top->ufHeads + 1);
}

/* ---- resources, definitions, default values ------------------------------------------- */

bool WEJobImpl::getResourceCount(WECallCtx*, int* count) {
  JobLockScope hold(this);
  if (count) *count = (int)resources_.count();
  return true;
}

WEResourceImpl* WEJobImpl::findResource(WECallCtx*, const char* id) {
  JobLockScope hold(this);
  return owned_find(resources_, id);
}

WEResourceImpl* WEJobImpl::getResourceAt(WECallCtx*, int index) {
  JobLockScope hold(this);
  return owned_at(resources_, index);
}

WEResourceImpl* WEJobImpl::createResource(WECallCtx* ctx, const char* type, const char* id) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return nullptr;
  VqbString key;
  if (id == nullptr) vqbGetUUID(&key);
  else key = id;
  // An id in use is an error here (message 1509) and the existing resource stays. The test comes
  // before the allocation, so nothing has to be undone.
  if (resources_.find(key) != nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1509);
    return nullptr;
  }
  auto* resource = new (std::nothrow) WEResourceImpl(this, type, key.c_str());
  if (resource == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "resource");
    return nullptr;
  }
  resources_.insert(key, resource);
  return resource;
}

bool WEJobImpl::deleteResource(WECallCtx* ctx, const char* id) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  // The result of the erase is not passed on: true means that the guard was held, not that a
  // resource with this id existed. The other delete methods for resources, definitions and default
  // values work the same way.
  owned_erase(resources_, VqbString(id));
  return true;
}

bool WEJobImpl::deleteResourceAt(WECallCtx* ctx, int index) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  owned_erase_at(resources_, index);
  return true;
}

bool WEJobImpl::getVariableDefinitionCount(WECallCtx*, int* count) {
  JobLockScope hold(this);
  if (count) *count = (int)definitions_.count();
  return true;
}

WEJobVariableDefinitionImpl* WEJobImpl::findVariableDefinition(WECallCtx*, const char* name) {
  JobLockScope hold(this);
  return owned_find(definitions_, name);
}

WEJobVariableDefinitionImpl* WEJobImpl::getVariableDefinitionAt(WECallCtx*, int index) {
  JobLockScope hold(this);
  return owned_at(definitions_, index);
}

WEJobVariableDefinitionImpl* WEJobImpl::createVariableDefinition(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return nullptr;
  VqbString key = text_of(name);
  return owned_replace(definitions_, key, ctx, "variable",
                       [&] { return new (std::nothrow) WEJobVariableDefinitionImpl(this, key.c_str()); });
}

bool WEJobImpl::deleteVariableDefinition(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  owned_erase(definitions_, VqbString(name));
  return true;
}

bool WEJobImpl::deleteVariableDefinitionAt(WECallCtx* ctx, int index) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  owned_erase_at(definitions_, index);
  return true;
}

bool WEJobImpl::getDefaultValueCount(WECallCtx*, int* count) {
  JobLockScope hold(this);
  if (count) *count = (int)defaults_.count();
  return true;
}

ImplWEJobDefaultValue* WEJobImpl::findDefaultValue(WECallCtx*, const char* name) {
  JobLockScope hold(this);
  return owned_find(defaults_, name);
}

ImplWEJobDefaultValue* WEJobImpl::getDefaultValueAt(WECallCtx*, int index) {
  JobLockScope hold(this);
  return owned_at(defaults_, index);
}

ImplWEJobDefaultValue* WEJobImpl::createDefaultValue(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return nullptr;
  VqbString key = text_of(name);
  return owned_replace(defaults_, key, ctx, "Default Value",
                       [&] { return new (std::nothrow) ImplWEJobDefaultValue(this, key.c_str()); });
}

bool WEJobImpl::deleteDefaultValue(WECallCtx* ctx, const char* name) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  owned_erase(defaults_, VqbString(name));
  return true;
}

bool WEJobImpl::deleteDefaultValueAt(WECallCtx* ctx, int index) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  owned_erase_at(defaults_, index);
  return true;
}

bool WEJobImpl::writeVariableDefinitionBeans(WECallCtx* ctx, VqbString& text) {
  JobLockScope hold(this);
  std::vector<const WEJobVariableDefinitionImpl*> list;
  // The list borrows the definitions from the map, so the job lock has to stay held until the text
  // has been written.
  for (size_t i = 0; i < definitions_.count(); i++) list.push_back(definitions_.valueAt(i));
  return writeVariableDefinitionBeanList(ctx, list, text);
}

// Replaces this job's settings, definitions, default values and resources with deep copies whose
// owner is this job, so the source can be released afterwards. Inputs, named objects and nodes are
// not touched. The caller must hold this job's change guard. A false result can leave the copy
// half done.
bool WEJobImpl::copyJobSettingsFrom(WECallCtx* ctx, WEJobImpl* other) {
  id_ = other->id_;
  // Taking over the counter lets generated node ids go on from where the source job stopped.
  nodeCounter_ = other->nodeCounter_;
  errorBehavior_ = other->errorBehavior_;
  mapFailBehavior_ = other->mapFailBehavior_;
  if (properties_ != nullptr) properties_->copyFrom(other->properties_);
  owned_clear(definitions_);
  for (size_t i = 0; i < other->definitions_.count(); i++) {
    // The object is made with an empty name and filled by copyFrom; the map key is therefore taken
    // from the source map and not from the new object.
    auto* copy = new (std::nothrow) WEJobVariableDefinitionImpl(this, "");
    if (copy == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1585, "variable");
      return false;
    }
    copy->copyFrom(*other->definitions_.valueAt(i));
    definitions_.insert(other->definitions_.keyAt(i), copy);
  }
  owned_clear(defaults_);
  for (size_t i = 0; i < other->defaults_.count(); i++) {
    const ImplWEJobDefaultValue* from = other->defaults_.valueAt(i);
    auto* copy = new (std::nothrow) ImplWEJobDefaultValue(this, from->table.getName().c_str());
    if (copy == nullptr) break;
    copy->copyFrom(*from);
    defaults_.insert(other->defaults_.keyAt(i), copy);
  }
  owned_clear(resources_);
  for (size_t i = 0; i < other->resources_.count(); i++) {
    auto* copy = new (std::nothrow) WEResourceImpl(this, "", "");
    if (copy == nullptr) {
      wf_message(ctx, __FILE__, __LINE__, 1585, "resource");
      return false;
    }
    copy->copyFrom(*other->resources_.valueAt(i));
    resources_.insert(other->resources_.keyAt(i), copy);
  }
  return true;
}

/* ---- inputs ------------------------------------------------------------------------------ */

bool WEJobImpl::setInput(WECallCtx* ctx, const char* name, const char* value) {
  JobChangeScope guard(this, ctx);
  return guard.held() && setInputNoGuard(ctx, name, value);
}

// The input is stored first, so it is kept and the call succeeds even when there is no repository
// manager or the value names no known repository. For the REPOSITORY input, the connection, schema
// and prefixes are also put into repository_ under the _CURRENT_ names.
bool WEJobImpl::setInputNoGuard(WECallCtx*, const char* name, const char* value) {
  VqbString key = text_of(name);
  inputs_.insert(key, text_of(value));
  if (!key.equals(VqbString("REPOSITORY"), false)) return true;
  RepositoryConfigurationManager* manager = getRepositoryConfigurationManager();
  if (manager == nullptr) return true;
  if (RepositoryConfiguration* repository = manager->getRepository(text_of(value).c_str())) {
    repository_.insert(VqbString("_CURRENT_REPOSITORY"), text_of(value));
    repository_.insert(VqbString("_CURRENT_REPOS_CONN"), repository->getConnection());
    repository_.insert(VqbString("_CURRENT_REPOS_FULL_PREFIX"), repository->getFullTablePrefix());
    repository_.insert(VqbString("_CURRENT_REPOS_SCHEMA"), repository->getSchema());
    repository_.insert(VqbString("_CURRENT_REPOS_PREFIX"), repository->getPrefix());
    // The repository and the manager are each released once their values have been copied into the
    // map.
    repository->release();
  }
  manager->release();
  return true;
}

// A missing input gives an empty value and still returns true, so the caller cannot tell it from
// an input that was set to "".
bool WEJobImpl::getInput(WECallCtx*, const char* name, VqbString& value) {
  JobLockScope hold(this);
  const VqbString* found = inputs_.find(text_of(name));
  value = found ? *found : VqbString("");
  return true;
}

bool WEJobImpl::getInputCount(WECallCtx*, int* count) {
  JobLockScope hold(this);
  if (count) *count = (int)inputs_.count();
  return true;
}

bool WEJobImpl::getInputAt(WECallCtx* ctx, int index, VqbString& name, VqbString& value) {
  JobLockScope hold(this);
  if (index < 0 || (size_t)index >= inputs_.count()) {
    wf_message(ctx, __FILE__, __LINE__, 1516);
    return false;
  }
  name = inputs_.keyAt((size_t)index);
  value = inputs_.valueAt((size_t)index);
  return true;
}

/* ---- sub-jobs and named objects ------------------------------------------------------------ */

namespace {

// One node can have a sub-job per instance, so both go into the key: node "N1" with instance 2
// gives "<N1><2>".
std::string sub_job_key(const char* nodeId, int instance) {
  VqbString key;
  key.format("<%s><%d>", nodeId == nullptr ? "" : nodeId, instance);
  return key.str();
}

}  // namespace

WEJobImpl* WEJobImpl::getSubJob(WECallCtx* ctx, const char* nodeId, int instance) {
  JobLockScope hold(this);
  vqLockGet(subJobLock_, VQ_LOCK_EXCLUSIVE, 1);
  auto found = subJobs_.find(sub_job_key(nodeId, instance));
  WEJobImpl* sub = found == subJobs_.end() ? nullptr : found->second;
  // The reference is added while the sub-job lock is held. Otherwise releaseSubJobs on another
  // thread could drop the last reference between the lookup and the addRef. The caller owns this
  // reference and must release it.
  if (sub != nullptr) sub->addRef();
  vqLockRelease(subJobLock_);
  if (sub == nullptr) wf_message(ctx, __FILE__, __LINE__, 1628, nodeId == nullptr ? "" : nodeId);
  return sub;
}

// Adds no reference: the entry takes over one that releaseSubJobs will later release. The lock
// order is job lock first, then sub-job lock, as in getSubJob.
void WEJobImpl::registerSubJob(const char* nodeId, int instance, WEJobImpl* sub) {
  if (sub == nullptr) return;
  vqLockGet(subJobLock_, VQ_LOCK_EXCLUSIVE, 1);
  subJobs_[sub_job_key(nodeId, instance)] = sub;
  sub->parentJob_ = this;
  /* The exec node is read directly: the job lock is never taken under the
  ** sub-job lock. */
  WEJobNodeImpl* node = findNodeNoLock(nodeId);
  if (node == nullptr) {
    vqbAssertFailure("Failed to acquire job node", __FILE__, __LINE__);
  } else if (instance < 0 || (size_t)instance >= node->execNodes.size() || node->execNodes[(size_t)instance] == nullptr) {
    vqbAssertFailure("Failed to acquire exec node", __FILE__, __LINE__);
  } else {
    sub->parentExecNode_ = node->execNodes[(size_t)instance];
    // Log names grow with the nesting: under "[ROOT]", a job with id "J" and node "N1", instance
    // 0, names its sub-job "[ROOT][J_N1_0]".
    sub->logName_.format("%s[%s_%s_%d]", logName_.c_str(), id_.c_str(), nodeId, instance);
  }
  vqLockRelease(subJobLock_);
}

// Searches by pointer, as the sub-job does not know its key, and stops at the first match because
// erase ends the iterator. No reference is released, so the caller is again responsible for it.
// The links to the parent are cleared even if no entry was found.
void WEJobImpl::unregisterSubJob(WEJobImpl* sub) {
  if (sub == nullptr) return;
  vqLockGet(subJobLock_, VQ_LOCK_EXCLUSIVE, 1);
  for (auto entry = subJobs_.begin(); entry != subJobs_.end(); ++entry)
    if (entry->second == sub) {
      subJobs_.erase(entry);
      break;
    }
  sub->parentJob_ = nullptr;
  sub->parentExecNode_ = nullptr;
  sub->logName_.setNull();
  vqLockRelease(subJobLock_);
}

void WEJobImpl::releaseSubJobs() {
  vqLockGet(subJobLock_, VQ_LOCK_EXCLUSIVE, 1);
  std::map<std::string, WEJobImpl*> entries;
  // The entries are moved out under the lock and released after it. A release can destroy a whole
  // sub-job, and that work must not run while other threads wait for this lock or come back to it.
  entries.swap(subJobs_);
  vqLockRelease(subJobLock_);
  for (auto& entry : entries) entry.second->release();
}

void WEJobImpl::setObject(const char* name, void* pointer) {
  JobChangeScope guard(this, nullptr);
  // The pointer is only stored; the job does not free it. With the guard taken elsewhere the call
  // has no effect, and no message is given because there is no context.
  if (guard.held()) objects_[name == nullptr ? "" : name] = pointer;
}

void WEJobImpl::passObjectsToNode(WPNode* node) {
  if (node == nullptr) return;
  for (const auto& object : objects_) node->setObject(object.first.c_str(), object.second);
}

/* ---- execution ---------------------------------------------------------------------------- */

WEExecImpl* WEJobImpl::getExecImpl(WECallCtx* ctx) {
  JobLockScope hold(this);
  // The execution object is made on first use and then kept; the job lock stops two threads from
  // each making one. After dropExec or resetToLoaded the next call makes a new one.
  if (exec_ == nullptr) exec_ = wfExecCreate(ctx, this);
  return exec_;
}

WEExec* WEJobImpl::getExec(WECallCtx* ctx) {
  WEExecImpl* exec = getExecImpl(ctx);
  return exec != nullptr ? wfExecInterface(exec) : nullptr;
}

// Records inputs, repository values and named objects as the state to which resetToLoaded returns.
// It works only before a run has left traces: an execution object that is no longer as made, or a
// node with exec nodes, refuses it.
bool WEJobImpl::keepLoaded() {
  JobLockScope hold(this);
  // Cleared first, so a refused call also cancels an earlier record and resetToLoaded will then
  // fail.
  loadedKept_ = false;
  if (exec_ != nullptr && !wfExecAsMade(exec_)) return false;
  std::vector<WEJobNodeImpl*> all(nodes_);
  all.push_back(root_);
  for (WEJobNodeImpl* node : all)
    if (!node->execNodes.empty() || node->requiredExecNodes != 0) return false;
  loadedInputs_ = inputs_;
  loadedRepository_ = repository_;
  loadedObjects_ = objects_;
  loadedKept_ = true;
  return true;
}

bool WEJobImpl::resetToLoaded() {
  /* no run and no change while the job is made again */
  WECallCtx refused;
  // loadedKept_ is tested first, so the guard is not taken when there is nothing to return to. The
  // guard is held by hand from here, and any new early return below would need its own endChange.
  if (!loadedKept_ || !beginChange(&refused)) return false;
  // Sub-jobs are released before the job lock is taken, so their destruction does not run under
  // it.
  releaseSubJobs();
  JobLockScope hold(this);
  /* node tasks end before their exec nodes are kept */
  if (exec_ != nullptr) wfExecShutdown(exec_);
  std::vector<WEJobNodeImpl*> all(nodes_);
  all.push_back(root_);
  for (WEJobNodeImpl* node : all) {
    for (WEExecNodeImpl* exec : node->execNodes)
      if (exec != nullptr) {
        wfExecNodeRetire(exec);
        // Exec nodes are retired and set aside on the node instead of being destroyed. This has to
        // happen after the shutdown, when no task uses them any more, and before the execution
        // object is destroyed.
        node->spareExecNodes.push_back(exec);
      }
    node->execNodes.clear();
    node->requiredExecNodes = 0;
  }
  if (exec_ != nullptr) wfExecDestroy(exec_);
  exec_ = nullptr;
  inputs_ = loadedInputs_;
  repository_ = loadedRepository_;
  objects_ = loadedObjects_;
  if (workTables_ != nullptr && workTables_->leavesFiles()) {
    /* tables a new job would not have: a store of a new key */
    VqbString key = workTables_->key(), dirs = workTables_->directories(), failure;
    workTables_->release();
    // Null makes the test below create a manager with a new key. A manager that leaves no files is
    // kept with its old key.
    workTables_ = nullptr;
    vqwtRemoveStore(key.c_str(), dirs.c_str(), &failure);
  }
  VqbString key;
  if (workTables_ == nullptr && vqbGetUUID(&key))
    workTables_ = makeWorkTableManager(key.c_str(), nullptr, nullptr, true);
  endChange();
  return true;
}

void WEJobImpl::dropExec() {
  JobLockScope hold(this);
  if (exec_ == nullptr) return;
  // Shutdown ends the tasks before the object they work with is destroyed.
  wfExecShutdown(exec_);
  wfExecDestroy(exec_);
  exec_ = nullptr;
}

// Gathers the variables of all exec nodes into one in-memory cursor, one row per variable. The
// second exec node of node "N1" gives rows such as N1, 1, name, value, since EXEC_ID is the
// position in execNodes. The root is not included. The caller gets the cursor and must release it.
WECursor* WEJobImpl::getVariablesCursor(WECallCtx* ctx, unsigned options) {
  (void)options; /* the exec node's variable cursor has no options */
  JobLockScope hold(this);
  ResidentCursor* cursor = createResidentCursor();
  if (cursor == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 1585, "cursor");
    return nullptr;
  }
  for (const char* column : {"NODE_ID", "EXEC_ID", "NAME", "VALUE"}) cursor->addColumn(VqbString(column));
  for (WEJobNodeImpl* node : nodes_) {
    for (size_t i = 0; i < node->execNodes.size(); i++) {
      if (node->execNodes[i] == nullptr) continue; /* let go with its branch of a fork loop */
      WECursor* variables = wfExecNodeVariables(node->execNodes[i]);
      if (variables == nullptr) continue;
      VqbString index;
      index.assignInt((int64_t)i);
      while (variables->next() == 1) {
        int row = cursor->addRow();
        VqbString name, value;
        variables->getValue(name, 0);
        variables->getValue(value, 1);
        cursor->setValue(0, row, node->id());
        cursor->setValue(1, row, index);
        cursor->setValue(2, row, name);
        cursor->setValue(3, row, value);
      }
      variables->release();
    }
  }
  return cursor;
}

void WEJobImpl::markLoopNodes(WEExecImpl* exec) {
  JobLockScope hold(this);
  // With the lowest option bit set, every node counts as a loop member and the links are not
  // searched.
  if (exec != nullptr && (wfExecOptions(exec) & 1) != 0) {
    for (WEJobNodeImpl* node : nodes_) node->loopMember = 1;
    root_->loopMember = 1;
    return;
  }
  root_->loopMember = 0;
  WEJobNodeImpl::markLoops(nodes_, root_);
}

/* ---- state files ------------------------------------------------------------------------------ */

bool WEJobImpl::getStateFilesCursor(WECallCtx* ctx, const char* directory, WECursor** cursor) {
  // Set before the guard is tried, so a refused call leaves null and not an old pointer in the
  // caller's variable.
  if (cursor) *cursor = nullptr;
  JobChangeScope guard(this, ctx);
  return guard.held() && wfStateFilesCursor(ctx, directory, id_.c_str(), cursor);
}

bool WEJobImpl::deleteStateFile(WECallCtx* ctx, const char* path) {
  JobChangeScope guard(this, ctx);
  return guard.held() && wfDeleteStateFile(ctx, id_.c_str(), path);
}

/* ---- the job document ---------------------------------- */

bool WEJobImpl::toXml(WECallCtx* ctx, VqbString& text) {
  JobLockScope hold(this);
  text.setNull();
  return jobToXml(ctx, this, text, false);
}

bool WEJobImpl::saveToFile(WECallCtx* ctx, const char* path) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  VqbString text;
  {
    // The job lock covers only the writing of the text, so the parsing and the file access below
    // do not hold up readers. The change guard stays held throughout.
    JobLockScope hold(this);
    if (!jobToXml(ctx, this, text, false)) return false;
  }
  VqDom document;
  if (!document.loadXML(text.c_str()) || !document.createFile(path == nullptr ? "" : path, true)) {
    fail_with_text(ctx, document.getErrorMessage());
    return false;
  }
  return true;
}

bool WEJobImpl::loadXml(WECallCtx* ctx, const char* text) {
  JobChangeScope guard(this, ctx);
  return guard.held() && loadText(ctx, text);
}

bool WEJobImpl::loadJob(WECallCtx* ctx, WEJob* other) {
  JobChangeScope guard(this, ctx);
  if (!guard.held()) return false;
  VqbString text;
  // Works through the other job's text, so nothing but its public toXml is needed. That call
  // finishes before this job is changed.
  if (other == nullptr || !other->toXml(ctx, text)) return false;
  return loadText(ctx, text.c_str());
}

WEJobImpl* WEJobImpl::makeInitialised(WECallCtx* ctx, WEEngineImpl* engine) {
  auto* job = new (std::nothrow) WEJobImpl();
  if (job == nullptr) {
    wf_message(ctx, __FILE__, __LINE__, 444);
    return nullptr;
  }
  if (!job->init(ctx, engine)) {
    // The job has not been handed out yet, so it is deleted directly and not through its reference
    // count.
    delete job;
    return nullptr;
  }
  return job;
}

// Loads into a temporary job first, so text that cannot be read leaves this job as it was. Nodes
// are then matched by id: with A and B here and B and C in the text, A is deleted, B is updated in
// place and C is created. Pointers to B stay good. The caller must hold the change guard.
bool WEJobImpl::loadText(WECallCtx* ctx, const char* text) {
  WEJobImpl* temp = makeInitialised(ctx, engine_);
  if (temp == nullptr) return false;
  if (!jobFromXml(ctx, temp, text, 0)) {
    temp->release();
    return false;
  }
  // Nodes to delete are collected first, because deleteNodeNoGuard erases from nodes_ and would
  // break a loop over it.
  std::vector<WEJobNodeImpl*> gone;
  for (WEJobNodeImpl* node : nodes_)
    if (temp->findNodeNoLock(node->id().c_str()) == nullptr) gone.push_back(node);
  for (WEJobNodeImpl* node : gone) deleteNodeNoGuard(ctx, node);
  for (WEJobNodeImpl* from : temp->nodes()) {
    WEJobNodeImpl* mine = findNodeNoLock(from->id().c_str());
    if (mine == nullptr) mine = createNodeNoGuard(ctx, from->type().c_str(), from->id().c_str());
    if (mine != nullptr) mine->copyFrom(from);
  }
  std::vector<WEJobNodeImpl*> all(nodes_);
  all.push_back(root_);
  // All links are cut before any is made again, so no old link survives beside the new ones and
  // their order follows the text.
  for (WEJobNodeImpl* node : all) {
    while (!node->successors().empty()) node->removeSubnodeNoGuard(node->successors().front().node, nullptr);
    while (!node->containedNodes().empty()) node->removeNextNoGuard(node->containedNodes().front(), nullptr);
  }
  // Linking needs a pass of its own, since a link may lead to a node that the first pass had not
  // created yet. Targets are looked up by id because the pointers in temp belong to the temporary
  // job.
  for (WEJobNodeImpl* node : all) {
    WEJobNodeImpl* from = node == root_ ? temp->rootNode() : temp->findNodeNoLock(node->id().c_str());
    if (from == nullptr) continue;
    WECallCtx local;
    for (WEJobNodeImpl* child : from->containedNodes())
      if (WEJobNodeImpl* mine = findNodeNoLock(child->id().c_str())) node->addNextNoGuard(&local, mine, nullptr);
    for (const WEJobNodeImpl::Successor& s : from->successors()) {
      WEJobNodeImpl* mine = findNodeNoLock(s.node->id().c_str());
      int index = -1;
      // The slot is set at the position that addSubnodeNoGuard reports, and only if the link was
      // made; index stays unused otherwise.
      if (mine != nullptr && node->addSubnodeNoGuard(&local, mine, &index)) node->setSubnodeSlotNoGuard((size_t)index, s.slot);
    }
  }
  bool copied = copyJobSettingsFrom(ctx, temp);
  // Released only now, as the loops and the settings copy above read from it. This also deletes
  // its nodes.
  temp->release();
  internNames();
  return copied;
}

// Enters the names of node default values, mappings and variable definitions into names_. The
// returned slots are not used here. It runs at the end of a load, when nodes and definitions are
// complete.
void WEJobImpl::internNames() {
  auto node_names = [this](WEJobNodeImpl* node) {
    for (size_t i = 0; i < node->defaultValues().count(); i++) names_.slot(node->defaultValues().keyAt(i));
    for (size_t i = 0; i < node->mappings().count(); i++) names_.slot(node->mappings().keyAt(i));
  };
  node_names(root_);
  for (WEJobNodeImpl* node : nodes_) node_names(node);
  for (size_t i = 0; i < definitions_.count(); i++) names_.slot(definitions_.keyAt(i));
}

