/*
** Execution contexts: the threads of control of a run. A context stands at
** one exec node at a time and moves through the job's node graph as nodes
** complete (exec_move.cc); a run starts with one root context at the job's
** root node, and fork and fork-loop nodes make one child context per
** branch, completing themselves when their last branch has ended
** (endBranch counts down their variable CONTEXT_COUNT).
**
** The execution owns every context (WEExecImpl::contexts); a parent lists
** its children without owning them. A context with a state file keeps its
** execution pointer there current: setNode adds, moves or deletes it, the
** state and move-type setters update it. Every operation runs under the
** job lock. Tested by exec_run_test.cc.
*/
#ifndef WORKFLOW_EXEC_EXEC_CONTEXT_H
#define WORKFLOW_EXEC_EXEC_CONTEXT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "baseclass.h"

class WEExecImpl;
class WEExecNodeImpl;
class WorkFlowState;

/* Context states and move types. */
enum {
  WE_CONTEXT_NEW = 0,
  WE_CONTEXT_ACTIVE = 1,
  WE_CONTEXT_HELD = 2,
};
enum {
  WE_MOVE_RUN_ON = 0, /* move to the next node and start it */
  WE_MOVE_STEP = 1,   /* move to the next node and hold there */
  WE_MOVE_KILL = 2,   /* end the context at its next move */
};

class ExecContext {
 public:
  ExecContext(ExecContext* parent, WEExecNodeImpl* owner, unsigned moveType, unsigned childMoveType);
  /* Leaves the parent's children; the children lose their parent. */
  ~ExecContext();
  ExecContext(const ExecContext&) = delete;
  ExecContext& operator=(const ExecContext&) = delete;

  /* Stores state file and makes newNode (or none) the context's node,
  ** recording the change in the state file first: add (no node before),
  ** move, or delete (none). A failed record answers false (its text into
  ** err) and changes nothing else. */
  bool setNode(WEExecNodeImpl* newNode, WorkFlowState* state, VqbString* err);
  /* 1: the node is reset for a run; 2: the node waits (state 1). Then the
  ** state is stored and recorded (an assertion when that fails). */
  void setState(unsigned newState);
  void setMoveType(unsigned type);
  void setChildMoveType(unsigned type);
  /* Whether the context must wait before its node for a step or resume:
  ** single step, the node's hold flag, or move type 1 on a node that runs.
  ** A held context's node waits (state 1), the context has state 2. */
  bool holdIfNeeded();
  /* One branch less on the owning fork; the last one completes it. A
  ** branch of a fork loop with branches left to make makes the next one,
  ** unless makeNext is off or the run was terminated (everything cancelled):
  ** then those left are made never and counted no more; and it lets its
  ** exec nodes go (WEExecImpl::endLoopBranch). false with the text in err
  ** when the next branch cannot be made. */
  bool endBranch(bool makeNext, VqbString* err);

  ExecContext* parent;
  std::vector<ExecContext*> children;
  WEExecNodeImpl* owner;
  WEExecNodeImpl* node = nullptr;
  WorkFlowState* stateFile = nullptr;
  unsigned state = WE_CONTEXT_NEW;
  unsigned moveType;
  unsigned childMoveType;
  /* Restored from a state file: at its first activation a node that had
  ** ended (completed or failed) moves on instead of running again. */
  bool resumeAsSaved = false;

  /* Where the execution keeps the context (WEExecImpl, ContextList): its
  ** number in the order of making, its neighbours in the list, and the
  ** container exec node it is registered as waiting at, if any. */
  WEExecImpl* execution = nullptr;
  /* For a branch of a fork loop, its number (the instance it runs), else -1. */
  int64_t branch = -1;
  uint64_t seq = 0;
  ExecContext* listPrev = nullptr;
  ExecContext* listNext = nullptr;
  bool listed = false;
  WEExecNodeImpl* waitingAt = nullptr;

 private:
  /* Writes state and move types to the execution pointer; an assertion
  ** (source exec_context) when that fails. */
  void recordState();
};

/* The contexts of an execution in the order they were made: a list through
** the contexts themselves, so that a context leaves it in constant time
** however many there are. A context is in at most one list. */
class ContextList {
 public:
  class iterator {
   public:
    explicit iterator(ExecContext* at) : at_(at) {}
    ExecContext* operator*() const { return at_; }
    iterator& operator++() {
      at_ = at_->listNext;
      return *this;
    }
    bool operator!=(const iterator& other) const { return at_ != other.at_; }

   private:
    ExecContext* at_;
  };
  iterator begin() const { return iterator(first_); }
  iterator end() const { return iterator(nullptr); }
  bool empty() const { return first_ == nullptr; }
  size_t size() const { return count_; }
  ExecContext* front() const { return first_; }
  /* The context at a position, found by walking the list. */
  ExecContext* operator[](size_t index) const;
  /* Appends ctx, which is in no list. */
  void push_back(ExecContext* ctx);
  /* Takes ctx out; false when it is not listed. */
  bool erase(ExecContext* ctx);
  /* The contexts in order, for a walk that changes the list. */
  std::vector<ExecContext*> copy() const;

 private:
  ExecContext* first_ = nullptr;
  ExecContext* last_ = nullptr;
  size_t count_ = 0;
};

#endif /* WORKFLOW_EXEC_EXEC_CONTEXT_H */
