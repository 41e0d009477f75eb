/*
** The out-of-process node: the plug-in object that the node runner gives an
** exec node whose work type places it in a child process. It never loads
** the node's own type here; it hands a node execution process (jobproc.h)
** the job's inputs, the work-table manager's directories and key, the
** node's resolved inputs and public variables, has the child load and run
** the real plug-in, and turns what the child reports (variables, status
** values, logs, events, checkpoints, the completion, its death) into
** operations on the exec node.
**
** Threads. run blocks on a pool thread in its wait loop; cancel (the
** engine's cancel path) only sets a flag and posts the wake-up event;
** getStatus (host threads, under the exec node's mutex) meets the run loop
** through the run-state word and the status event. The callbacks come on
** the process's reader thread.
**
** Status on request with FLOWRUN/STATUS_FREQUENCY -1 (no polling): the
** request posts the wake-up event and the run loop asks the child once and
** hands the rows over. At the end of a run a waiting request is answered
** first (with the last poll's rows), before the last status values go to
** the exec node, so a requester holding the node mutex is never waited for.
** Tested by exec_node_remote_test.cc.
*/
#ifndef WORKFLOW_EXEC_EXEC_NODE_REMOTE_H
#define WORKFLOW_EXEC_EXEC_NODE_REMOTE_H

#include <stdint.h>

#include <atomic>

#include "basecore.h"
#include "flowrun.h"
#include "jobproc.h"

class EngineExec;
class WEExecNodeImpl;
struct vq_logger;

/* Bits of the run-state word. */
enum { REMOTE_RUNNING = 1, REMOTE_STATUS_REQUESTED = 2, REMOTE_STATUS_IN_PROGRESS = 4 };

class ExecNodeRemote final : public WPNode {
 public:
  /* An object bound to the runner and the exec node it serves. */
  ExecNodeRemote(EngineExec* runner, WEExecNodeImpl* node);

  bool init(WPExecNode* node) override;
  int reinit() override;
  bool isReusable() override { return true; }
  void release() override;
  void run() override;
  WECursor* getStatus(bool clear) override;
  void cancel() override;
  void setObject(const char*, void*) override {}

  NodeExecProc* process = nullptr;
  std::atomic<uint8_t> released{0};
  vq_logger* logger = nullptr;
  VqbString errorText;
  vqAtom runState = {0};
  vqbEvent* runEvent = nullptr;
  vqbEvent* wakeUpEvent = nullptr;
  vqbEvent* statusEvent = nullptr;
  std::atomic<uint8_t> cancelRequested{0};
  std::atomic<int64_t> statusFrequency{250};
  NodeExecStatus* handedOverStatus = nullptr;
  EngineExec* runner = nullptr;
  WEExecNodeImpl* execNode = nullptr;

 private:
  ~ExecNodeRemote() = default;
  /* Hands the job inputs, the manager, the inputs and variables to the
  ** process and has it load the node; false with the exec node's error. */
  bool loadNode(bool reinit);
  /* Keeps text as the error text (when none is kept yet) and gives it to
  ** the exec node. */
  void keepError(const VqbString& text);
  /* Every row of a status answer becomes a status value; the rows are
  ** released. */
  void forwardStatus(NodeExecStatus* rows);
  /* Asks the child for its status and either forwards it or hands it to a
  ** waiting request; a failed poll starts a cancel. */
  void pollStatus();
  VqbString prefix() const;
};

#endif /* WORKFLOW_EXEC_EXEC_NODE_REMOTE_H */
