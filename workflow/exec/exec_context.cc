/*
** Execution contexts and their place in the execution: making and
** removing them, the hold rule, the branch count of forks, the reset of
** the exec nodes a branch runs again, and the start of fork and fork-loop
** nodes.
**
** Branches. The branches of a fork or fork loop are its contained nodes
** (the document's children); each branch head goes on along its successor
** links. The root node "__TLF" contains the top-level nodes and is started
** as a fork. Branch k of a fork loop runs instance k of every node it
** reaches, and a fork inside it runs its branches with instance k too.
**
** Bounds. A fork loop makes its branches as they run: as many as the
** engine's threads run at once (branchWindow), then the next each time one
** ends, in the same step of the run (so that a state file always tells how
** many were made, __BRANCHES_MADE). A loop of more branches than that lets
** the exec nodes of an ended branch go (retireBranch), so that it holds the
** memory of the branches it runs, whatever its BRANCH_COUNT; a count above
** FLOWRUN/MAX_BRANCH_COUNT fails the loop before anything is made. An exec
** node let go is reset and kept among its job node's spares, and the
** branch made next takes it, so that a loop makes the exec nodes of the
** branches that run at once and no more.
*/
#include "exec_context.h"

#include <assert.h>

#include <algorithm>
#include <set>

#include "impl_we_job.h"
#include "impl_we_jobnode.h"
#include "logcore.h"
#include "we_exec.h"
#include "we_execnode.h"
#include "wf_state.h"
#include "wfcall.h"

namespace {

/* The job log name under which node's execution records its rows. */
VqbString log_name_of(WEExecNodeImpl* node) { return node->execution()->getJob()->getLogName(); }

/* An exec node's variable as a whole number; empty or not a number is 0. */
int64_t whole_variable(WEExecNodeImpl* node, const char* name) {
  VqbString text = node->getPluginVariable(name, nullptr, nullptr);
  int64_t value = 0;
  if (text.isEmpty() || !VqbDatavar(text.c_str()).asInt64(&value)) return 0;
  return value;
}

void set_made(WEExecNodeImpl* node, int64_t made) {
  VqbString text;
  text.format("%lld", (long long)made);
  node->setPluginVariable("__BRANCHES_MADE", text.c_str(), 0, false, false);
}

void set_count(WEExecNodeImpl* node, int64_t count) {
  VqbString text;
  text.format("%lld", (long long)count);
  node->setPluginVariable("CONTEXT_COUNT", text.c_str(), 0, true, false);
}

bool is_top_level_flow(WEExecNodeImpl* node) { return node->jobNode()->id().compare(VqbString("__TLF"), false) == 0; }

}  // namespace

/* ---- the context record --------------------------------------------------------------- */

ExecContext::ExecContext(ExecContext* from, WEExecNodeImpl* fork, unsigned move, unsigned childMove)
    : parent(from), owner(fork), moveType(move), childMoveType(childMove) {}

ExecContext::~ExecContext() {
  if (parent != nullptr) {
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  for (ExecContext* child : children) child->parent = nullptr;
  children.clear();
}

bool ExecContext::setNode(WEExecNodeImpl* newNode, WorkFlowState* state, VqbString* err) {
  stateFile = state;
  if (state != nullptr && newNode != node) {
    VqbString failure;
    int rc = 0;
    if (node == nullptr) {
      VqbString parentId = owner != nullptr ? owner->jobNode()->id() : VqbString("");
      int parentInstance = owner != nullptr ? (int)owner->getInstance() : 0;
      rc = state->addExecPtrLocked(log_name_of(newNode).c_str(), newNode->jobNode()->id().c_str(),
                                   (int)newNode->getInstance(), parentId.c_str(), parentInstance, (int)this->state,
                                   (int)moveType, (int)childMoveType, &failure);
    } else if (newNode != nullptr) {
      rc = state->moveExecPtrLocked(log_name_of(node).c_str(), node->jobNode()->id().c_str(),
                                    (int)node->getInstance(), newNode->jobNode()->id().c_str(),
                                    (int)newNode->getInstance(), &failure);
    } else {
      rc = state->deleteExecPtrLocked(log_name_of(node).c_str(), node->jobNode()->id().c_str(),
                                      (int)node->getInstance(), &failure);
    }
    if (rc != 0) {
      if (err != nullptr) *err = failure;
      return false;
    }
  }
  if (node != nullptr) node->context = nullptr;
  node = newNode;
  if (node != nullptr) node->context = this;
  if (execution != nullptr) {
    if (node == nullptr) execution->contextIdle(this);
    else execution->markDue(this);
  }
  return true;
}

void ExecContext::recordState() {
  if (stateFile == nullptr || node == nullptr) return;
  VqbString failure;
  if (stateFile->updateExecPtrStateLocked(log_name_of(node).c_str(), node->jobNode()->id().c_str(),
                                          (int)node->getInstance(), (int)state, (int)moveType, (int)childMoveType,
                                          &failure) != 0 &&
      !stateFile->writeFailed()) /* a file that stopped taking writes fails the run */
    vqbAssertFailure("updateExecPtrState failed", "exec_context", __LINE__);
}

void ExecContext::setState(unsigned newState) {
  if (node != nullptr) {
    if (newState == WE_CONTEXT_ACTIVE) node->reset();
    else if (newState == WE_CONTEXT_HELD) node->setState(1, "");
  }
  state = newState;
  recordState();
  if (execution != nullptr) execution->markDue(this);
}

void ExecContext::setMoveType(unsigned type) {
  moveType = type;
  recordState();
}

void ExecContext::setChildMoveType(unsigned type) {
  childMoveType = type;
  recordState();
}

bool ExecContext::holdIfNeeded() {
  if (node == nullptr || is_top_level_flow(node)) return false;
  WEJobNodeImpl* jobNode = node->jobNode();
  bool hold = (node->context != nullptr && (node->execution()->singleStep || (jobNode->breakFlags & 1) != 0)) ||
              (moveType == WE_MOVE_STEP && jobNode->skipExec != 2);
  if (!hold) return false;
  node->setState(1, "");
  state = WE_CONTEXT_HELD;
  recordState();
  if (execution != nullptr) execution->markDue(this);
  return true;
}

bool ExecContext::endBranch(bool makeNext, VqbString* err) {
  if (owner == nullptr) return true;
  /* a fork loop's next branch, or, when none is made any more, the count
  ** without those never made */
  if (branch >= 0 && execution != nullptr && !execution->endLoopBranch(this, makeNext, err)) return false;
  int64_t count = whole_variable(owner, "CONTEXT_COUNT");
  set_count(owner, count - 1);
  if (count == 1) owner->completeWith(true, 0);
  return true;
}

/* ---- contexts of the execution ------------------------------------------------------------ */

void ContextList::push_back(ExecContext* ctx) {
  assert(!ctx->listed);
  ctx->listPrev = last_;
  ctx->listNext = nullptr;
  if (last_ != nullptr) last_->listNext = ctx;
  else first_ = ctx;
  last_ = ctx;
  ctx->listed = true;
  count_++;
}

bool ContextList::erase(ExecContext* ctx) {
  if (ctx == nullptr || !ctx->listed) return false;
  if (ctx->listPrev != nullptr) ctx->listPrev->listNext = ctx->listNext;
  else first_ = ctx->listNext;
  if (ctx->listNext != nullptr) ctx->listNext->listPrev = ctx->listPrev;
  else last_ = ctx->listPrev;
  ctx->listPrev = ctx->listNext = nullptr;
  ctx->listed = false;
  count_--;
  return true;
}

ExecContext* ContextList::operator[](size_t index) const {
  ExecContext* at = first_;
  while (at != nullptr && index-- > 0) at = at->listNext;
  return at;
}

std::vector<ExecContext*> ContextList::copy() const {
  std::vector<ExecContext*> all;
  all.reserve(count_);
  for (ExecContext* at = first_; at != nullptr; at = at->listNext) all.push_back(at);
  return all;
}

ExecContext* WEExecImpl::createContext(ExecContext* parent, WEExecNodeImpl* owner, unsigned moveType,
                                       unsigned childMoveType) {
  auto* made = new ExecContext(parent, owner, moveType, childMoveType);
  made->execution = this;
  made->seq = ++contextsMade;
  if (parent != nullptr) parent->children.push_back(made);
  contexts.push_back(made);
  return made;
}

bool WEExecImpl::removeContext(ExecContext* ctx) {
  forgetWaiting(ctx);
  if (ctx == nullptr || !ctx->listed) {
    vqbAssertFailure("attempted to remove a context that didn't exist", "exec_context", __LINE__);
    return false;
  }
  if (ctx->node != nullptr) {
    vqbAssertFailure("removed context with an assigned node", "exec_context", __LINE__);
    ctx->node->context = nullptr;
  }
  forgetDue(ctx);
  contexts.erase(ctx);
  delete ctx;
  return true;
}

/* ---- branch resets -------------------------------------------------------------------------- */

void WEExecImpl::resetNodeGraph(WECallCtx* ctx, std::set<WEExecNodeImpl*>* done, WEJobNodeImpl* node, int instance,
                                bool includeSkipped, bool followSubnodes) {
  if (node == nullptr || node->marked1()) return;
  node->setMark1();
  if (includeSkipped || node->skipExec != 2) {
    vq_log_write(logger, 2, __FILE__, __LINE__, "%sReset node %s(%d)", job->getLogName().c_str(), node->id().c_str(),
                 instance);
    if (instance < 0) {
      bool any = false, some = false;
      for (WEExecNodeImpl* exec : node->execNodes) {
        if (exec == nullptr) continue; /* let go with its loop branch */
        some = true;
        if (done->insert(exec).second) {
          exec->clearRunInfo();
          any = true;
        }
      }
      if (!any && some) return; /* reached before, through another way */
    } else {
      if ((size_t)instance >= node->execNodes.size() || node->execNodes[(size_t)instance] == nullptr) return;
      WEExecNodeImpl* exec = node->execNodes[(size_t)instance];
      if (!done->insert(exec).second) return;
      exec->clearRunInfo();
    }
  }
  (void)ctx; /* positions come from the job's own lists and are never out of range */
  for (WEJobNodeImpl* next : node->containedNodes()) resetNodeGraph(ctx, done, next, instance, false, true);
  if (followSubnodes)
    for (const auto& link : node->successors()) resetNodeGraph(ctx, done, link.node, instance, false, true);
}

bool WEExecImpl::resetFromNode(WECallCtx* ctx, WEJobNodeImpl* node) {
  job->clearMarks(true, false);
  std::set<WEExecNodeImpl*> done;
  resetNodeGraph(ctx, &done, node, -1, true, false);
  return true;
}

bool WEExecImpl::resetNode(WECallCtx* ctx, WEJobNodeImpl* node) {
  /* a context that stands at a node of the walk would lose its node */
  if (isNodeBusy(node)) {
    wf_message(ctx, __FILE__, __LINE__, 1601);
    return false;
  }
  job->clearMarks(true, false);
  std::set<WEExecNodeImpl*> done;
  resetNodeGraph(ctx, &done, node, -1, true, true);
  return true;
}

/* ---- fork and fork loop ----------------------------------------------------------------------- */

bool WEExecImpl::activateBranch(WECallCtx* ctx, ExecContext* parent, WEExecNodeImpl* owner, WEExecNodeImpl* head,
                                unsigned moveType, unsigned childMoveType, int64_t loopBranch) {
  ExecContext* branch = createContext(parent, owner, moveType, childMoveType);
  branch->branch = loopBranch;
  VqbString failure;
  if (!branch->setNode(head, stateFile, &failure)) {
    if (ctx) ctx->failed = 1, ctx->message = failure;
    vqbAssertFailure("failed to set context node", "exec_context", __LINE__);
    return false;
  }
  if (!branch->holdIfNeeded()) branch->setState(WE_CONTEXT_ACTIVE);
  return true;
}

bool WEExecImpl::startFork(WECallCtx* ctx, ExecContext* forkCtx) {
  WEExecNodeImpl* fork = forkCtx->node;
  WEJobNodeImpl* forkNode = fork->jobNode();
  if (whole_variable(fork, "CONTEXT_COUNT") >= 1) {
    fork->setState(2, "");
    return true;
  }
  unsigned branchMove = forkCtx->childMoveType;
  if (is_top_level_flow(fork)) {
    eventDispatcher.lockEvents();
    eventDispatcher.clear();
    eventDispatcher.unlockEvents();
    branchMove = forkCtx->moveType;
  }
  const std::vector<WEJobNodeImpl*> branches = forkNode->containedNodes();
  unsigned required = std::max<unsigned>(forkNode->requiredExecNodes, fork->getInstance() + 1);
  int instance = (int)fork->getInstance();
  job->clearMarks(true, false);
  std::set<WEExecNodeImpl*> done;
  for (WEJobNodeImpl* head : branches) resetNodeGraph(ctx, &done, head, instance, false, true);
  if (branches.empty()) {
    set_count(fork, 0);
    fork->completeWith(true, 0);
    return true;
  }
  for (WEJobNodeImpl* head : branches) {
    if (head->execNodes.size() < required && !createExecNodes(ctx, head, required)) return false;
    WEExecNodeImpl* at = execNodeOf(ctx, head, (unsigned)instance);
    if (at == nullptr || !activateBranch(ctx, forkCtx, fork, at, branchMove, forkCtx->childMoveType)) return false;
  }
  set_count(fork, (int64_t)branches.size());
  fork->setState(2, "");
  return true;
}

bool WEExecImpl::startForkLoop(WECallCtx* ctx, ExecContext* loopCtx) {
  WEExecNodeImpl* loop = loopCtx->node;
  WEJobNodeImpl* loopNode = loop->jobNode();
  if (whole_variable(loop, "CONTEXT_COUNT") >= 1) {
    loop->setState(2, "");
    return true;
  }
  const std::vector<WEJobNodeImpl*> branches = loopNode->containedNodes();
  unsigned type = 0;
  VqbString text = loop->asPlugin()->getInput("BRANCH_COUNT", &type);
  int64_t count = 0;
  if (!text.isEmpty() && !VqbDatavar(text.c_str()).asInt64(&count)) count = 0;
  /* refused before anything is made for it */
  if (count > maxBranchCount) {
    WECallCtx refused;
    wf_message(&refused, __FILE__, __LINE__, 1758, loopNode->describe().c_str(), (long long)count,
               (int)maxBranchCount);
    loop->setError(refused.message.c_str());
    loop->completeWith(false, 0);
    return true;
  }
  job->clearMarks(true, false);
  std::set<WEExecNodeImpl*> done;
  for (WEJobNodeImpl* head : branches) resetNodeGraph(ctx, &done, head, -1, false, true);
  /* A loop has one body (a FORKLOOP contains one node). Its branches are
  ** made as they run: as many as the engine's threads can run at once,
  ** then one more each time one ends (endLoopBranch). CONTEXT_COUNT counts
  ** the branches not yet ended, made or not; __BRANCHES_MADE how many were
  ** made, so that a restore knows those still to make. */
  if (count <= 0 || branches.empty()) {
    set_count(loop, 0);
    loop->completeWith(true, 0);
    return true;
  }
  set_count(loop, count);
  set_made(loop, 0);
  branches.front()->requiredExecNodes = (unsigned)count;
  if (!fillLoopWindow(ctx, loopCtx)) return false;
  loop->setState(2, "");
  return true;
}

bool WEExecImpl::fillLoopWindow(WECallCtx* ctx, ExecContext* loopCtx) {
  WEExecNodeImpl* loop = loopCtx->node;
  const std::vector<WEJobNodeImpl*>& branches = loop->jobNode()->containedNodes();
  if (branches.empty()) return true;
  WEJobNodeImpl* head = branches.front();
  int64_t made = whole_variable(loop, "__BRANCHES_MADE");
  int64_t left = loopBranchesToMake(loop);
  for (size_t live = loopCtx->children.size(); left > 0 && live < branchWindow; live++, left--, made++) {
    WEExecNodeImpl* exec = execNodeOf(ctx, head, (unsigned)made);
    if (exec == nullptr || !activateLoopBranch(ctx, loopCtx, exec, made)) return false;
    set_made(loop, made + 1);
  }
  return true;
}

bool WEExecImpl::activateLoopBranch(WECallCtx* ctx, ExecContext* loopCtx, WEExecNodeImpl* head, int64_t k) {
  return activateBranch(ctx, loopCtx, loopCtx->node, head, loopCtx->childMoveType, loopCtx->childMoveType, k);
}

bool WEExecImpl::endLoopBranch(ExecContext* ended, bool makeNext, VqbString* err) {
  WEExecNodeImpl* loop = ended->owner;
  ExecContext* loopCtx = ended->parent;
  const std::vector<WEJobNodeImpl*>& branches = loop->jobNode()->containedNodes();
  if (branches.empty()) return true;
  WEJobNodeImpl* head = branches.front();
  unsigned type = 0;
  int64_t total = 0;
  VqbDatavar(loop->asPlugin()->getInput("BRANCH_COUNT", &type).c_str()).asInt64(&total);
  /* a loop of more branches than run at once keeps only those it runs */
  if (total > (int64_t)branchWindow) retireBranch(head, (unsigned)ended->branch);
  int64_t made = whole_variable(loop, "__BRANCHES_MADE");
  int64_t left = loopBranchesToMake(loop);
  if (left <= 0) return true;
  if (!makeNext || loopCtx == nullptr || cancelled) {
    /* a cancelled or terminated run makes none of them: the loop ends with
    ** the branches it runs */
    set_count(loop, whole_variable(loop, "CONTEXT_COUNT") - left);
    set_made(loop, made + left);
    return true;
  }
  WECallCtx call;
  WEExecNodeImpl* exec = execNodeOf(&call, head, (unsigned)made);
  if (exec == nullptr || !activateLoopBranch(&call, loopCtx, exec, made)) {
    if (err != nullptr) *err = call.message;
    return false;
  }
  set_made(loop, made + 1);
  return true;
}

int64_t WEExecImpl::loopBranchesToMake(WEExecNodeImpl* loop) {
  unsigned type = 0;
  int64_t total = 0;
  VqbDatavar(loop->asPlugin()->getInput("BRANCH_COUNT", &type).c_str()).asInt64(&total);
  VqbString made = loop->getPluginVariable("__BRANCHES_MADE", nullptr, nullptr);
  if (made.isEmpty()) return 0; /* made all at its start */
  return std::max<int64_t>(0, total - whole_variable(loop, "__BRANCHES_MADE"));
}

void WEExecImpl::retireBranch(WEJobNodeImpl* head, unsigned instance) {
  /* the nodes the branch can reach: its head, what follows, what they contain */
  std::vector<WEJobNodeImpl*> body, todo{head};
  job->clearMarks(true, false);
  while (!todo.empty()) {
    WEJobNodeImpl* n = todo.back();
    todo.pop_back();
    if (n->marked1()) continue;
    n->setMark1();
    body.push_back(n);
    for (WEJobNodeImpl* c : n->containedNodes()) todo.push_back(c);
    for (const auto& link : n->successors()) todo.push_back(link.node);
  }
  auto busy = [&](WEExecNodeImpl* exec) {
    return exec->tasksOut.load() != 0 || exec->context != nullptr ||
           std::find(eventSinks.begin(), eventSinks.end(), exec) != eventSinks.end();
  };
  for (WEJobNodeImpl* n : body)
    if (instance < n->execNodes.size() && n->execNodes[instance] != nullptr && busy(n->execNodes[instance])) {
      retiring.emplace_back(head, instance); /* a task still ends: taken at a later pass */
      return;
    }
  for (WEJobNodeImpl* n : body) {
    if (instance >= n->execNodes.size() || n->execNodes[instance] == nullptr) continue;
    WEExecNodeImpl* exec = n->execNodes[instance];
    exec->releasePlugin();
    n->execNodes[instance] = nullptr;
    /* reset and kept for the branch made next, not freed and made again */
    exec->retire();
    n->spareExecNodes.push_back(exec);
  }
}

void WEExecImpl::trimReleasedExecNodes() {
  auto trim = [](WEJobNodeImpl* n) {
    size_t before = n->execNodes.size();
    while (!n->execNodes.empty() && n->execNodes.back() == nullptr) n->execNodes.pop_back();
    if (n->execNodes.size() != before) n->execNodes.shrink_to_fit();
  };
  trim(job->rootNode());
  for (WEJobNodeImpl* n : job->nodes()) trim(n);
}

void WEExecImpl::retireDeferred() {
  std::vector<std::pair<WEJobNodeImpl*, unsigned>> waiting;
  waiting.swap(retiring);
  for (const auto& [head, instance] : waiting) retireBranch(head, instance);
}
